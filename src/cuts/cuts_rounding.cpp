// The CG/MIR generator's roundings of a standard-form row (every column non-negative): Gomory
// mixed-integer, mixed-integer rounding, Chvátal-Gomory and strengthened Chvátal-Gomory.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>

#include "cuts/cuts.h"
#include "cuts/cuts_rowdata.h"
#include "tools/param.h"

namespace tvo {

namespace {

// A negative integer entry within the tolerance of 0 is rounded as the negative entry it is (as
// a continuous one is), not taken as 0: its rounded coefficient, a / (1 - f0) for MIR and k1 a
// for GMI, is what the substitution of the slack of the row it came from cancels. Taken as 0,
// the slack's share of the column stays behind, and where the row's other columns cancel it is
// the whole cut: 1.6e-8 x <= 6.9e-6, which the scaling made x <= 431 and which cut off the point
// x = 434 of an optimum.
bool CgMirNegativeNearZero(double a, double tolInt) {
    return a < 0 && a + tolInt >= 0;
}

// The floor of an integer entry in the CG rounding. An entry within the tolerance below an
// integer takes that integer, except a negative one near 0, which takes its floor -1: taken as 0,
// its term leaves the cut while its column still lowers the row's activity, and a row that reaches
// its side only through such terms loses the points that use them. The row x0 - 8e-7 x1 - 8e-7 x2
// <= 1 - 1.2e-6 over binaries, met at x = 1, became x0 <= 0.
double CgFloor(double a, double tolInt) {
    return CgMirNegativeNearZero(a, tolInt) ? std::floor(a) : std::floor(a + tolInt);
}

// An integer entry within the tolerance below an integer n is rounded as n, where the exact MIR
// and GMI functions give a little less: the cut gains rounded - exact on a column of the given
// range. The side takes that gain times the range, so the cut stays valid where its later
// scaling and substitutions multiply the gain: the entry -1.0000003 of a row built from big-M
// rows, taken as -1, became x <= 27 + 0.99999 y on an integer x and a binary y, which cut off an
// exact optimum at x = 28, y = 1.
template <class Round>
double RoundingGain(double a, double tol, double range, Round&& round) {
    if (!(tol > 0) || std::floor(a + tol) == std::floor(a)) return 0;
    return std::max(round(tol) - round(0.0), 0.0) * range;
}

// The CG rounding's counterpart: an entry a rounded up to u raises the row's side by (u - a)
// times the column's range, before the side's floor. The floor's own tolerance covers what one
// such entry moves, not three: binaries at 1 - 6e-7 under the side 3 - 1.79e-6 gave x0 + x1 + x2
// <= 2, which cuts off x = (1, 1, 1), a point of the row.
double CgRoundingGain(double a, double u, double range) {
    return u > a ? (u - a) * range : 0;
}

}  // namespace

template <class CutReal>
const char* CutsCgMirGenerator<CutReal>::RoundingTypes() {
    return (intPrm[2] == 1 ? worker.GetLpVars() : worker.GetLocalVars()).GetTypes();
}

template <class CutReal>
CutReal CutsCgMirGenerator<CutReal>::TolInt() {
    return worker.GetDbParam().GetElem(TvoPrmDbMipTolInt).Get(1);
}

template <class CutReal>
CutReal CutsCgMirGenerator<CutReal>::StCgRound(CutReal a, CutReal f0, CutReal tolRow) const {
    // k and m belong to the row, not to the entry: a range-dependent tolerance, finer for wide
    // columns, would give entries of one cut different k when 1 / f0 lies near an integer, and
    // a row rounded with two k is no valid cut.
    const double k = std::ceil(1 / f0 - tolRow) - 1;
    const double m = k / (1 - f0);
    // The step above the floor jumps by 1 / (k + 1) where f passes f0, and f0 carries the
    // rounding of a right-hand side summed from terms near 1e6: the row's tolerance keeps an
    // entry whose f lies that little above f0 on the lower step, the side a valid cut may always
    // take.
    //
    // The floor takes no tolerance: the rounding climbs to n - 1 / (k + 1) as a nears n from
    // below and reaches n only at n, so an entry taken as n within the tolerance rises by
    // 1 / (k + 1), not by its distance to n. A variable bound's share of 8e-7 made a binary's
    // entry -2.0000008 and moved the side with it, so that the other binary's fraction lay 8e-7
    // above f0 = 1.4e-3 (k = 700); with the entry taken as -2 that one's step alone made the cut
    // -2 x + 2.0014 y' <= 0, which cut off the point x = y' = 1 of an optimum by 1.4e-3.
    const double fl = std::floor(a);
    const double f = std::max(a - fl, 0.0);
    if (f <= f0 + dbPrm[3]) return fl;
    return fl + std::ceil((f - f0) * m - tolRow) / (k + 1);
}

// An integer entry just above an integer, as a slack's weight of -1e-5 is above -1, rounds to
// a value near the integer above it. Taken through the fraction (fl + (fa - f0) / (1 - f0), or
// 1 - f) that value cancels down from 1 and keeps only the last digits of its size; both
// roundings take it from the integer above the entry instead, where ce - a is exact. The slack
// substitution multiplies the coefficient by the row's entries (9e4 on a big-M row) and the
// cut pool's scaling by as much again: an error of 1e-17 became the cut x <= 667.9999999 y of
// the valid x <= 668 y, which cut off the point x = 668, y = 1 of an optimum.
template <class CutReal>
CutReal CutsCgMirGenerator<CutReal>::MirRound(CutReal a, CutReal f0, CutReal tolInt, bool integer) const {
    if (!integer || CgMirNegativeNearZero(a, tolInt)) return a < 0 ? a / (1 - f0) : 0;
    const double fl = std::floor(a + tolInt);
    const double fa = std::max(a - fl, 0.0);
    if (!(fa > f0 + dbPrm[3])) return fl;
    // fl + (fa - f0) / (1 - f0), from the integer above a.
    const double ce = fl + 1;
    return ce - (ce - a) / (1 - f0);
}

template <class CutReal>
CutReal CutsCgMirGenerator<CutReal>::GmiRound(CutReal a, CutReal f0, CutReal tolInt, bool integer) const {
    const double k1 = f0 / (1 - f0);
    if (!integer) return a > 0 ? -a : a * k1;
    if (CgMirNegativeNearZero(a, tolInt)) return a * k1;
    const double f = CgMirFraction(a, tolInt);
    if (f <= f0 + dbPrm[3]) return -f;
    // -k1 (1 - f), the distance 1 - f taken from the integer above a.
    return -k1 * (std::floor(a + tolInt) + 1 - a);
}

template <class CutReal>
void CutsCgMirGenerator<CutReal>::RoundRecord(CutsCgMirGeneratorCut kind) {
    CutRecord& rec = *Record(kind);
    const double tolInt = TolInt();
    const double eps = dbPrm[3];
    const char* types = RoundingTypes();
    bool unusedLocal = false;
    const bool needsF0 = kind != CutsCgMirGeneratorCutCg;
    const double f0 = CgMirFraction(rec.up, tolInt);
    if (needsF0) {
        if (f0 <= 0) TVO_THROW(TvoRetPosBug);
        rec.f0 = f0;
    }
    TvoVector<int>& removal = roundRemoval;
    removal.clear();
    double gain = 0;
    // One loop per kind, so that each runs without the kind's switch.
    auto roundEntries = [&](auto kindConstant) {
        constexpr CutsCgMirGeneratorCut k = decltype(kindConstant)::value;
        SparseVector<double, false>& vec = rec.vec;
        for (int p = 0; p < vec.size_; ++p) {
            const int j = vec.items_[p].idx;
            const double a = vec.items_[p].val;
            const bool integer = IsIntegerType(types[j]);
            const double range = integer ? CgMirColumnRange(Column(j, unusedLocal)) : DBL_MAX;
            const double tolJ = integer ? CgMirRangeTolInt(tolInt, range) : tolInt;
            double u = 0;
            double zero = eps;
            if constexpr (k == CutsCgMirGeneratorCutGmi) {
                u = GmiRound(a, f0, tolJ, integer);
                if (integer)
                    gain += RoundingGain(a, tolJ, range, [&](double t) { return GmiRound(a, f0, t, true); });
            } else if constexpr (k == CutsCgMirGeneratorCutMir) {
                u = MirRound(a, f0, tolJ, integer);
                if (integer)
                    gain += RoundingGain(a, tolJ, range, [&](double t) { return MirRound(a, f0, t, true); });
            } else if constexpr (k == CutsCgMirGeneratorCutCg) {
                if (!integer && a < 0) return CutGeneratorRetContNeg;
                u = integer ? CgFloor(a, tolJ) : 0;
                gain += CgRoundingGain(a, u, range);
                zero = integer ? tolInt : 1;
            } else {
                if (!integer && a < 0) return CutGeneratorRetContNeg;
                u = integer ? StCgRound(a, f0, tolInt) : 0;
                zero = integer ? eps : 1;
            }
            if (std::fabs(u) < zero)
                removal.push_back(j);
            else
                vec.items_[p].val = u;
        }
        return CutGeneratorRetOk;
    };
    if (ret[kind] == CutGeneratorRetOk) {
        switch (kind) {
            case CutsCgMirGeneratorCutGmi:
                ret[kind] =
                    roundEntries(std::integral_constant<CutsCgMirGeneratorCut, CutsCgMirGeneratorCutGmi>{});
                break;
            case CutsCgMirGeneratorCutMir:
                ret[kind] =
                    roundEntries(std::integral_constant<CutsCgMirGeneratorCut, CutsCgMirGeneratorCutMir>{});
                break;
            case CutsCgMirGeneratorCutCg:
                ret[kind] =
                    roundEntries(std::integral_constant<CutsCgMirGeneratorCut, CutsCgMirGeneratorCutCg>{});
                break;
            default:
                ret[kind] =
                    roundEntries(std::integral_constant<CutsCgMirGeneratorCut, CutsCgMirGeneratorCutStCg>{});
                break;
        }
    }
    rec.key = TvoBndUp;
    rec.lo = -DBL_MAX;
    if (kind == CutsCgMirGeneratorCutGmi) {
        rec.up = -f0 + gain;
    } else if (kind == CutsCgMirGeneratorCutCg) {
        // The row with its entries rounded up holds with the side raised by their gains; its CG
        // cut floors that side.
        const double side = rec.up + gain + tolInt;
        rec.up = std::floor(side);
        rec.floorSlack = side - rec.up;
    } else {
        rec.up = std::floor(rec.up + tolInt) + gain;
    }
    if (ret[kind] != CutGeneratorRetOk) return;
    for (int j : removal) rec.vec.RemoveIdx(j);
}

template <class CutReal>
void CutsCgMirGenerator<CutReal>::DoGmiRounding() {
    RoundRecord(CutsCgMirGeneratorCutGmi);
}
template <class CutReal>
void CutsCgMirGenerator<CutReal>::DoMirRounding() {
    RoundRecord(CutsCgMirGeneratorCutMir);
}
template <class CutReal>
void CutsCgMirGenerator<CutReal>::DoCgRounding() {
    RoundRecord(CutsCgMirGeneratorCutCg);
}
template <class CutReal>
void CutsCgMirGenerator<CutReal>::DoStCgRounding() {
    RoundRecord(CutsCgMirGeneratorCutStCg);
}

template <class CutReal>
int CutsCgMirGenerator<CutReal>::RowMemoOf(int r, bool lpSpace, double tolInt) {
    if (static_cast<std::size_t>(r) < rowMemoSlot.size() && rowMemoSlot[r] >= 0) return rowMemoSlot[r];
    if (static_cast<std::size_t>(r) >= rowMemoSlot.size()) rowMemoSlot.resize(r + 1, -1);
    const int s = static_cast<int>(rowMemo.size());
    rowMemo.emplace_back();
    RowMemo& m = rowMemo.back();
    m.r = r;
    m.row = CgMirRowOf(worker, r, lpSpace);
    CgMirRoundRowSides(m.row, tolInt);
    rowMemoSlot[r] = s;
    return s;
}

template <class CutReal>
void CutsCgMirGenerator<CutReal>::ConvertSlacks(CutsCgMirGeneratorCut kind) {
    CutRecord& rec = *Record(kind);
    const double tolInt = TolInt();
    const double eps = dbPrm[3];
    const bool lpSpace = intPrm[2] == 1;
    const bool integerBase = kind == CutsCgMirGeneratorCutCg || kind == CutsCgMirGeneratorCutStCg;
    const double f0 = rec.f0;
    if (kind != CutsCgMirGeneratorCutCg && f0 <= 0) TVO_THROW(TvoRetPosBug);
    const IntVector& rows = integerBase ? aggrRows1 : aggrRows0;
    const SparseVector<int, false>& sides = integerBase ? aggrSide1 : aggrSide0;
    const SparseVector<double, false>& rowMult = *mult[integerBase ? 1 : 0];
    SparseVector<double, false>& vec = rec.vec;
    CutGeneratorRet outcome = CutGeneratorRetOk;
    bool unusedLocal = false;
    double cgGain = 0;
    UseMemoSpace(lpSpace);
    for (int p = 0; p < rows.size_ && outcome == CutGeneratorRetOk; ++p) {
        const int r = rows.items_[p];
        const double w = rowMult.Get(r) * scale;
        const int side = sides.Get(r);
        RowMemo& rm = rowMemo[RowMemoOf(r, lpSpace, tolInt)];
        const CgMirRow& row = rm.row;
        const double s = side < 0 ? -w : w;
        double tolS = tolInt;
        double slackRange = DBL_MAX;
        if (row.integral) {
            double& range = rm.slackRange[side < 0 ? 1 : 0];
            if (range < 0)
                range = CgMirSlackRange(row, side < 0, [&](int j) { return Column(j, unusedLocal); });
            slackRange = range;
            tolS = CgMirRangeTolInt(tolInt, range);
        }
        // The slack's coefficient in the rounded cut.
        double u = 0;
        double gain = 0;
        switch (kind) {
            case CutsCgMirGeneratorCutGmi:
                u = GmiRound(s, f0, tolS, row.integral);
                if (row.integral)
                    gain =
                        RoundingGain(s, tolS, slackRange, [&](double t) { return GmiRound(s, f0, t, true); });
                break;
            case CutsCgMirGeneratorCutMir:
                u = MirRound(s, f0, tolS, row.integral);
                if (row.integral)
                    gain =
                        RoundingGain(s, tolS, slackRange, [&](double t) { return MirRound(s, f0, t, true); });
                break;
            default:
                if (!row.integral && s < 0) outcome = CutGeneratorRetContSlackNeg;
                u = !row.integral                     ? 0
                    : kind == CutsCgMirGeneratorCutCg ? CgFloor(s, tolS)
                                                      : StCgRound(s, f0, tolInt);
                if (kind == CutsCgMirGeneratorCutCg && row.integral)
                    cgGain += CgRoundingGain(s, u, slackRange);
                break;
        }
        if (outcome != CutGeneratorRetOk) break;
        rec.up += gain;
        if (std::fabs(u) < eps) continue;
        // The slack of a row at its upper side is rowUp - row, at its lower side row - rowLo.
        const double c = side > 0 ? -u : u;
        bool failed = false;
        for (int e = 0; e < row.len; ++e) {
            const int j = row.idx[e];
            const double old = vec.Get(j);
            const double value = row.val[e] * c + old;
            const CgMirColumn col = Column(j, unusedLocal);
            if (lpSpace && col.key == TvoBndFx) {
                if (HasLoBound(rec.key)) rec.lo -= value * col.lo;
                if (HasUpBound(rec.key)) rec.up -= value * col.up;
                vec.RemoveIdx(j);
            } else {
                failed = SetCoefClean(vec, rec.key, rec.lo, rec.up, j, value, old, col.lo, col.up, eps,
                                      dbPrm[0], dbPrm[1], col.key) ||
                         failed;
            }
        }
        if (side < 0)
            rec.up += u * row.lo;
        else
            rec.up -= row.up * u;
        if (failed && row.len > 0) outcome = CutGeneratorRetNoBound;
    }
    // The slacks' gains lift the CG side's floor where they reach past what it dropped.
    if (cgGain > 0) rec.up += std::floor(rec.floorSlack + cgGain);
    if (std::fabs(rec.up) < eps) rec.up = 0;
    ret[kind] = outcome;
}

template <class CutReal>
void CutsCgMirGenerator<CutReal>::ConvertGmiSlacks() {
    ConvertSlacks(CutsCgMirGeneratorCutGmi);
}
template <class CutReal>
void CutsCgMirGenerator<CutReal>::ConvertMirSlacks() {
    ConvertSlacks(CutsCgMirGeneratorCutMir);
}
template <class CutReal>
void CutsCgMirGenerator<CutReal>::ConvertCgSlacks() {
    ConvertSlacks(CutsCgMirGeneratorCutCg);
}
template <class CutReal>
void CutsCgMirGenerator<CutReal>::ConvertStCgSlacks() {
    ConvertSlacks(CutsCgMirGeneratorCutStCg);
}

template const char* CutsCgMirGenerator<double>::RoundingTypes();
template double CutsCgMirGenerator<double>::TolInt();
template double CutsCgMirGenerator<double>::GmiRound(double, double, double, bool) const;
template double CutsCgMirGenerator<double>::MirRound(double, double, double, bool) const;
template double CutsCgMirGenerator<double>::StCgRound(double, double, double) const;
template void CutsCgMirGenerator<double>::RoundRecord(CutsCgMirGeneratorCut);
template int CutsCgMirGenerator<double>::RowMemoOf(int, bool, double);
template void CutsCgMirGenerator<double>::ConvertSlacks(CutsCgMirGeneratorCut);
template void CutsCgMirGenerator<double>::DoGmiRounding();
template void CutsCgMirGenerator<double>::DoMirRounding();
template void CutsCgMirGenerator<double>::DoCgRounding();
template void CutsCgMirGenerator<double>::DoStCgRounding();
template void CutsCgMirGenerator<double>::ConvertGmiSlacks();
template void CutsCgMirGenerator<double>::ConvertMirSlacks();
template void CutsCgMirGenerator<double>::ConvertCgSlacks();
template void CutsCgMirGenerator<double>::ConvertStCgSlacks();

}  // namespace tvo

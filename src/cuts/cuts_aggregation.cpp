// The CG/MIR generator's base rows: a weighted sum of node-LP rows, each entering at the side whose
// slack the cut conversions later substitute, with multipliers nudged away from values that leave
// tiny coefficients, and the two-sided range of the same sum (the knapsack form).
#include <cfloat>
#include <cmath>
#include <utility>

#include "cuts/cuts.h"
#include "cuts/cuts_rowdata.h"
#include "memmanager/memman.h"
#include "solution/sol.h"
#include "tools/param.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// A sum loses its lower side once one term has none: a range or fixed key becomes upper only, a
// lower-only key becomes free, and the other keys stay.
char CgMirLoseLower(char key) {
    if (key == TvoBndLo) return TvoBndFr;
    if (key == TvoBndRa || key == TvoBndFx) return TvoBndUp;
    return key;
}
char CgMirLoseUpper(char key) {
    if (key == TvoBndUp) return TvoBndFr;
    if (key == TvoBndRa || key == TvoBndFx) return TvoBndLo;
    return key;
}

}  // namespace

// Base 0 serves the GMI and MIR kinds and base 1 the two CG kinds. The outcome is left in ret[b],
// which Generate copies to the kind before it builds anything.
template <class CutReal>
void CutsCgMirGenerator<CutReal>::CreateBase(int b) {
    if (b != 0 && b != 1) return;
    // The kept standard form was derived from the old base rows; if it stayed valid, Generate
    // could reuse it for a row that no longer exists.
    standardFormKeep.valid = false;
    ret[b] = CutGeneratorRetOk;
    BaseRecord& base = Base(b);
    const bool integer = b == 1;
    // The integer flag is passed twice: once to choose row sides by the sign of the weight, and
    // once to drop rows whose continuous slack would get a negative coefficient.
    CreateAggregationCon(base.vec, base.key, base.lo, base.up, base.knapKey, base.knapLo, base.knapUp,
                         *mult[b], integer ? aggrRows1 : aggrRows0, integer ? aggrSide1 : aggrSide0,
                         base.flag0, base.flag1, ret[b], local[b], integer, integer);
    const auto slot = static_cast<CutsCgMirGeneratorCut>(b);
    CalcCutStats(slot, base.vec, base.key, base.lo, base.up);
    if (dbStat[slot][CgMirStatDbMinCoeff] < dbPrm[4])
        ret[b] = CutGeneratorRetSmallCoef;
    else if (dbStat[slot][CgMirStatDbMaxCoeff] > dbPrm[5])
        ret[b] = CutGeneratorRetLargeCoef;
}

// Builds the sum in three stages: select the rows, add them one by one with adjusted weights, then
// remove the dropped rows and substitute fixed columns. The caller's rowMult is edited along the
// way, so afterwards it holds the multipliers really used.
template <class CutReal>
void CutsCgMirGenerator<CutReal>::CreateAggregationCon(
    SparseVector<double, false>& vec, char& key, CutReal& lo, CutReal& up, char& knapKey, CutReal& knapLo,
    CutReal& knapUp, SparseVector<double, false>& rowMult, IntVector& aggrRows,
    SparseVector<int, false>& aggrSide, bool& contSlackPos, bool& contSlackNeg, CutGeneratorRet& result,
    bool& isLocal, bool integer, bool dropNegSlack) {
    contSlackPos = contSlackNeg = false;
    key = TvoBndUp;
    lo = up = 0;
    // An empty sum has the range 0 to 0, so the key starts with both sides, and rows that lack a
    // side take it away below.
    knapKey = TvoBndRa;
    knapLo = knapUp = 0;
    vec.Clear();
    aggrRows.Clear();
    aggrSide.Clear();
    const bool lpSpace = intPrm[2] == 1;
    const TvoVector<int>& permCons = worker.GetLpPermCons();
    const Matrix& problemRows = worker.GetMatrixByRow();
    MemStl<int> intAlloc(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers);
    TvoVector<int> dropped(intAlloc);

    // The rows that enter, in the multipliers' order.
    long long total = 0;
    // Unwanted rows are collected first and removed after the loop, since removing them here would
    // disturb the positions being walked.
    for (int p = 0; p < rowMult.size_; ++p) {
        const int i = rowMult.items_[p].idx;
        const double u = rowMult.items_[p].val;
        const int h = permCons[i];
        if (std::fabs(scale * u) < dbPrm[1]) {
            dropped.push_back(i);
        } else if (lpSpace) {
            aggrRows.AddIdx(i);
            const int len = worker.GetLpMatrixByRow().GetVecLen(i);
            total += len;
            // A row that is not one of the problem's own, or whose length differs from its problem
            // row, makes the result valid for this node only.
            if (h >= numCons || len != problemRows.GetVecLen(h)) isLocal = true;
        } else if (h < numCons) {
            aggrRows.AddIdx(i);
            total += problemRows.GetVecLen(h);
        } else {
            dropped.push_back(i);
        }
    }
    for (int i : dropped) rowMult.RemoveIdx(i);
    dropped.clear();
    // The summed lengths bound the fill before any merging. With intPrm[0] = 1000, a total of 6000
    // passes and 6001 is too long; the long long arithmetic keeps the product from overflowing.
    if (total > 6LL * intPrm[0]) result = CutGeneratorRetTooLong;
    if (result != CutGeneratorRetOk) return;

    const char* rowStatus = worker.GetLpSol().GetKs();
    const double tolInt = worker.GetDbParam().GetElem(TvoPrmDbMipTolInt).Get(1);
    bool stopped = false;
    for (int p = 0; p < aggrRows.size_ && !stopped; ++p) {
        const int i = aggrRows.items_[p];
        CgMirRow row = CgMirRowOf(worker, i, lpSpace);
        if (row.differs) isLocal = true;
        // An integral row enters with the sides its slack substitution uses: a fractional side
        // would make its slack non-integral and the rounded cuts invalid.
        CgMirRoundRowSides(row, tolInt);
        // w includes the generator's scale while rowMult stays unscaled, which is why an adjusted
        // weight is stored as t / scale.
        double w = scale * rowMult.Get(i);

        // Multiplier adjustment: the candidates are the multipliers that would cancel a
        // coefficient the sum would leave tiny; a column without the bound that absorbs it
        // weighs three times.
        bool skip = false;
        // The first pass moves w to the weighted mean of the cancelling multipliers, the second
        // checks what is still tiny. With a = 2, old = -1 and w = 0.5000001 the coefficient is
        // 2e-7, and the candidate 0.5 makes it 0. Candidates 0.5 with weight 3 and 0.6 with weight
        // 1 give 0.525.
        for (int pass = 0; pass < 2; ++pass) {
            double sumW = 0, sumT = 0;
            bool heavy = false;
            for (int e = 0; e < row.len; ++e) {
                const double a = row.val[e];
                if (a == 0) continue;
                const int k = row.idx[e];
                const double old = vec.Get(k);
                const double c = w * a + old;
                const double absC = std::fabs(c);
                if (absC < dbPrm[0] || absC >= dbPrm[1] || absC < dbPrm[3]) continue;
                const CgMirColumn col = Column(k, isLocal);
                // In a <= row a term with c > 0 can be removed by charging c times the column's
                // lower bound to the side; without that bound there is nothing to charge, and c <
                // 0 needs the upper bound likewise.
                const bool missing = c > 0 ? !HasLoBound(col.key) : !HasUpBound(col.key);
                const double weight = missing ? 3 : 1;
                heavy = heavy || missing;
                sumW += weight;
                sumT += weight * (-old / a);
            }
            if (sumW == 0) break;
            // Tiny coefficients left after the adjustment cost the row its place only if one of
            // them lacks its bound.
            if (pass == 1) {
                skip = heavy;
                break;
            }
            const double t = sumT / sumW;
            if (t == w) {
                skip = heavy;
                break;
            }
            w = t;
            rowMult.ChangeIdx(i, t / scale);
        }

        bool lower;
        // A row with both sides takes the one that gives its slack a positive coefficient: the
        // lower side for w < 0, the upper one otherwise. A one-sided row has no choice.
        if (integer) {
            lower = !HasUpBound(row.key) || (HasLoBound(row.key) && w < 0);
        } else {
            // Here the LP status decides first, so a row resting on a side enters with that side
            // and its slack is zero at the LP point. The sign of w matters only when the status
            // names neither side.
            const char status = rowStatus[i];
            lower = !HasUpBound(row.key) ||
                    (HasLoBound(row.key) && (status == TvoStaLo || (status != TvoStaUp && w > 0)));
        }
        // The slack is nonnegative: the lower side reads ax - s = lo and the upper side ax + s =
        // up, so its coefficient in the sum is -w or w.
        const bool negSlack = lower ? w > 0 : w < 0;
        // A nonnegative slack with a positive coefficient can be left out of a <= row, but one
        // with a negative coefficient cannot, so such a continuous slack keeps the row out.
        if (dropNegSlack && !row.integral && negSlack) skip = true;
        if (row.key == TvoBndFr || skip) {
            dropped.push_back(i);
            continue;
        }
        aggrSide.AddIdx(i, lower ? -1 : 1);
        if (!row.integral) (negSlack ? contSlackNeg : contSlackPos) = true;
        // The right side grows by the weight times the chosen side: w = -2 on a lower side of 3
        // adds -6, matching -2ax <= -6.
        up += w * (lower ? row.lo : row.up);

        // Knapsack form: the sum's range over the rows' own ranges.
        double kl = HasLoBound(row.key) ? w * row.lo : 0;
        double ku = HasUpBound(row.key) ? w * row.up : 0;
        bool hasLo = HasLoBound(row.key), hasUp = HasUpBound(row.key);
        // A negative weight turns the range around: 1 to 4 times -2 becomes -8 to -2, and a
        // missing side changes places as well.
        if (w < 0) std::swap(kl, ku), std::swap(hasLo, hasUp);
        if (!hasLo)
            knapKey = CgMirLoseLower(knapKey);
        else if (HasLoBound(knapKey))
            knapLo += kl;
        if (!hasUp)
            knapKey = CgMirLoseUpper(knapKey);
        else if (HasUpBound(knapKey))
            knapUp += ku;

        for (int e = 0; e < row.len; ++e) {
            const double a = row.val[e];
            if (a == 0) continue;
            const int k = row.idx[e];
            const double old = vec.Get(k);
            const CgMirColumn col = Column(k, isLocal);
            if (SetCoefClean(vec, key, lo, up, k, w * a + old, old, col.lo, col.up, dbPrm[3], dbPrm[0],
                             dbPrm[1], col.key)) {
                // Without a bound to absorb a coefficient the sum is given up half built. The
                // clean-up below is then skipped, so vec and the row lists are not usable as a
                // base.
                result = CutGeneratorRetNoBound;
                stopped = true;
                break;
            }
        }
    }

    if (!stopped) {
        for (int i : dropped) {
            aggrRows.RemoveIdx(i);
            rowMult.RemoveIdx(i);
        }
        if (vec.size_ > intPrm[0]) result = CutGeneratorRetTooLong;
        if (lpSpace) {
            const RowColData& vars = worker.GetLpVars();
            // Walking from the end keeps the positions still to be visited intact when an entry is
            // removed. A fixed column becomes a constant: 3x with x fixed at 2 turns a side of 10
            // into 4.
            for (int p = vec.size_ - 1; p >= 0; --p) {
                const int j = vec.items_[p].idx;
                if (vars.GetKeys()[j] != TvoBndFx) continue;
                const double c = vec.items_[p].val;
                up -= c * vars.GetUps()[j];
                if (HasLoBound(knapKey)) knapLo -= c * vars.GetLos()[j];
                if (HasUpBound(knapKey)) knapUp -= c * vars.GetUps()[j];
                vec.RemovePos(p);
            }
        }
    }
    // A sum made of equality rows has equal ends apart from rounding, so it is marked as fixed.
    if (knapKey == TvoBndRa && std::fabs(knapUp - knapLo) < dbPrm[3]) knapKey = TvoBndFx;
}

// The member bodies live in this source file, so users of the double generator elsewhere link
// against these instantiations.
template void CutsCgMirGenerator<double>::CreateBase(int);
template void CutsCgMirGenerator<double>::CreateAggregationCon(SparseVector<double, false>&, char&, double&,
                                                               double&, char&, double&, double&,
                                                               SparseVector<double, false>&, IntVector&,
                                                               SparseVector<int, false>&, bool&, bool&,
                                                               CutGeneratorRet&, bool&, bool, bool);

}  // namespace tvo

// The aggregation of one CG/MIR start row: partner rows that cancel interior continuous columns,
// the CG/MIR generator on every level in both orientations over a list of scaling factors, and
// the refinement around the best factor.
#include <algorithm>
#include <cmath>
#include <vector>

#include "cuts/mir.h"
#include "matrix/matrix.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/randomgenerator.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// The interior test of a continuous column and the cancellation threshold of the aggregated row.
constexpr double CgMirInterior = 1e-6;
constexpr double CgMirZero = 1e-12;

// Compares with an absolute tolerance of 1e-10, so that factors 0.25 and 0.25 + 1e-12 count as one
// and the same trials do not run twice.
bool NearAny(const std::vector<double>& list, double d) {
    for (double e : list)
        if (std::fabs(e - d) < 1e-10) return true;
    return false;
}

void CopyVec(SparseVector<double, false>& to, const SparseVector<double, false>& from) {
    to.Clear();
    for (int p = 0; p < from.size_; ++p) to.AddIdx(from.items_[p].idx, from.items_[p].val);
}

}  // namespace

double CgMirRound::Draw() {
    return tools.GetGenerator()();
}

// Flips the multipliers only; aggrRow keeps its sign. CutTrials therefore returns to orientation 1
// before PartnerStep adds a multiplier computed from aggrRow.
void CgMirRound::NegateRowMult() {
    for (int p = 0; p < rowMult.size_; ++p) rowMult.items_[p].val = -rowMult.items_[p].val;
}

// mult0 and mult1 are copies and do not follow later changes of rowMult, so the bases are built
// again after a sign change or a new partner row, before the next trials.
void CgMirRound::BuildBases() {
    CopyVec(mult0, rowMult);
    CopyVec(mult1, rowMult);
    gen.CreateBase(CutsCgMirGeneratorCutBaseCg);
    gen.CreateBase(CutsCgMirGeneratorCutBase);
}

void CgMirRound::CompactPropagate(CutsCgMirGeneratorCut kind) {
    int count = 0;
    gen.Compact(kind, count);
    int n = 0;
    gen.Propagate(kind, n);
    bounds += n;
}

// Picks the more violated of two generated cuts and keeps it only if it beats the best of the
// start row so far. With violations 0.02 and 0.05 the second becomes best and the first is only
// compacted and propagated; on a tie the first stays best. A cut whose generation failed takes no
// part.
void CgMirRound::Judge(CutsCgMirGeneratorCut first, CutsCgMirGeneratorCut second, double signedFactor,
                       bool inOrientationLoop) {
    CutsCgMirGeneratorCut best = first;
    CutsCgMirGeneratorCut other = second;
    const bool firstOk = gen.GetRet(first) == CutGeneratorRetOk;
    const bool secondOk = gen.GetRet(second) == CutGeneratorRetOk;
    if ((!firstOk && secondOk) ||
        (firstOk && secondOk &&
         gen.GetDbStat(first, CgMirStatDbRelViol) < gen.GetDbStat(second, CgMirStatDbRelViol)))
        std::swap(best, other);
    if (gen.GetRet(other) == CutGeneratorRetOk) CompactPropagate(other);
    if (gen.GetRet(best) != CutGeneratorRetOk) return;
    const double viol = gen.GetDbStat(best, CgMirStatDbRelViol);
    if (viol > bestViol) {
        bestViol = viol;
        gen.GetBounds(best, bestKey, bestLo, bestUp);
        bestLocal = gen.GetLocal(best);
        CopyVec(bestCut, gen.GetCut(best));
        // The refinement computes its factors from bestDelta while it loops, so its trials must
        // leave the value alone.
        if (inOrientationLoop) bestDelta = signedFactor;
    } else {
        CompactPropagate(best);
    }
}

// Runs both cut families at one scaling factor. Attempt 1 depends on what GetConvOut reports after
// attempt 0 has generated its cuts, so the order of the two attempts within a family must stay.
void CgMirRound::Trials(double factor, double signedFactor, bool inOrientationLoop) {
    auto mirTrial = [&](int attempt) {
        if (gen.GetRet(CutsCgMirGeneratorCutBase) != CutGeneratorRetOk ||
            (attempt == 1 && !gen.GetConvOut(CutsCgMirGeneratorCutGmi)))
            return;
        gen.Generate(CutsCgMirGeneratorCutMir, attempt == 1, factor);
        gen.Generate(CutsCgMirGeneratorCutGmi, attempt == 1, factor);
        Judge(CutsCgMirGeneratorCutMir, CutsCgMirGeneratorCutGmi, signedFactor, inOrientationLoop);
    };
    auto cgTrial = [&](int attempt) {
        if (gen.GetRet(CutsCgMirGeneratorCutBaseCg) != CutGeneratorRetOk ||
            (attempt == 1 && !gen.GetConvOut(CutsCgMirGeneratorCutCg)))
            return;
        gen.Generate(CutsCgMirGeneratorCutCg, attempt == 1, factor);
        gen.Generate(CutsCgMirGeneratorCutStCg, attempt == 1, factor);
        Judge(CutsCgMirGeneratorCutStCg, CutsCgMirGeneratorCutCg, signedFactor, inOrientationLoop);
    };
    if (inOrientationLoop) {
        // Per attempt both families.
        for (int attempt = 0; attempt < 2; ++attempt) {
            mirTrial(attempt);
            cgTrial(attempt);
        }
    } else {
        // Refinement: both attempts of one family, then the other's.
        mirTrial(0);
        mirTrial(1);
        cgTrial(0);
        cgTrial(1);
    }
}

// Besides 1, the reciprocals of up to five coefficient sizes are listed, since scaling by 1 / a
// turns a coefficient of size a into 1. With sizes 4 and 2.5 the list becomes 1, 0.25, 0.4; then 1
// / 4 is already there, and 1 / (4 + 1) = 0.2 is added if it passes the range test.
void CgMirRound::BuildFactors(std::vector<double>& factors, double minAbs, double maxAbs) {
    factors.assign(1, 1.0);
    if (intCols.size_ == 0) {
        factors = {1.0, 0.5, 2.0, 4.0, 8.0};
        return;
    }
    // The loop below stops at six factors, so the shuffle decides which columns supply them when
    // there are many.
    intCols.Shuffle();
    double maxA = 0;
    for (int p = 0; p < intCols.size_ && factors.size() < 6; ++p) {
        const int c = intCols.items_[p];
        // intCols has to stay a subset of aggrRow; PartnerStep takes an integer column out when it
        // cancels.
        if (!aggrRow.IsInVec(c)) TVO_THROW(TvoRetPosBug);
        const double a = std::fabs(aggrRow.Get(c));
        if (!(a > 1e-5)) continue;
        maxA = std::max(maxA, a);
        if (!NearAny(factors, 1 / a)) factors.push_back(1 / a);
    }
    if (!(maxA > 1e-5)) return;
    const double lowLim = std::min(minAbs, 0.001);
    const double highLim = std::max(maxAbs, 1000.0);
    for (double d : {1 / maxA, 1 / (maxA + 1)}) {
        if (factors.size() >= 8) break;
        if (minAbs * d > lowLim && maxAbs * d < highLim && !NearAny(factors, d)) factors.push_back(d);
    }
}

// Tries the current aggregation in both orientations, then refines around the best factor. orient
// holds the sign of rowMult and changes with each flip; on return it is 1 again.
void CgMirRound::CutTrials(int& orient) {
    double minAbs = CgMirInf;
    double maxAbs = 0;
    for (int p = 0; p < aggrRow.size_; ++p) {
        const double a = std::fabs(aggrRow.items_[p].val);
        if (!(a > 1e-10)) continue;
        minAbs = std::min(minAbs, a);
        maxAbs = std::max(maxAbs, a);
    }
    std::vector<double> factors;
    // Only the records go between orientations: no bound moves within a round without the
    // generator forgetting its columns (Propagate and the cut's exit in CgMir see to that), so the
    // remembered column data and bound choices still hold.
    for (int p = 0; p < 2; ++p) {
        const int wanted = p == 0 ? 1 : -1;
        gen.ResetRecords();
        if (orient != wanted) {
            NegateRowMult();
            orient = wanted;
        }
        BuildBases();
        if (gen.GetRet(CutsCgMirGeneratorCutBase) != CutGeneratorRetOk &&
            gen.GetRet(CutsCgMirGeneratorCutBaseCg) != CutGeneratorRetOk)
            break;
        BuildFactors(factors, minAbs, maxAbs);
        for (double delta : factors) {
            if (delta == 0) continue;
            Trials(delta, p == 0 ? delta : -delta, true);
        }
    }
    // The sign of bestDelta carries the orientation: a factor 0.5 from the second pass is stored
    // as -0.5, and the refinement then tries 0.25, 1, 2 and 4 in that orientation. The value is
    // reset per start row, not per level, so it may stem from an earlier level of the aggregation.
    if (bestDelta != 0) {
        if (bestDelta * orient < 0) {
            gen.ResetRecords();
            NegateRowMult();
            orient = -orient;
            BuildBases();
        }
        if (gen.GetRet(CutsCgMirGeneratorCutBase) == CutGeneratorRetOk ||
            gen.GetRet(CutsCgMirGeneratorCutBaseCg) == CutGeneratorRetOk)
            for (double m : {0.5, 2.0, 4.0, 8.0}) Trials(m * std::fabs(bestDelta), 0, false);
    }
    if (orient == -1) {
        NegateRowMult();
        orient = 1;
    }
}

// Adds one partner row to the aggregation and tells whether it found one. It walks the continuous,
// non-fixed columns of aggrRow, picks a row by randomly varied column and row scores, and keeps
// nCont, nInterior and intCols in step with the new aggregated row.
bool CgMirRound::PartnerStep(int& lastLen, int& nCont, int& nInterior) {
    if (aggrRow.size_ == 0) return false;
    const Matrix& byCol = worker.GetLpMatrixByCol();
    const Matrix& byRow = worker.GetLpMatrixByRow();
    const char* colKeys = worker.GetLpVars().GetKeys();
    // With 25 entries in aggrRow the search ends once more than 250 column entries are scanned and
    // a partner is known; without a partner it goes on.
    const int limitScan = std::max(100, 10 * aggrRow.size_);
    double bestScore = CgMirNoScore;
    double bestColScore = CgMirNoScore;
    long long scanned = 0;
    int partnerRow = -1;
    double partnerA = 0, colA = 0;
    for (int p = 0; p < aggrRow.size_; ++p) {
        const int c = aggrRow.items_[p].idx;
        const double a = aggrRow.items_[p].val;
        if (!(std::fabs(a) > 1e-5) || IsInt(c) || colKeys[c] == TvoBndFx) continue;
        const double colScore = Dist(c) / colNorm[c] * (0.1 * Draw() + 1);
        if (!(lastLen > 1 && colScore > bestColScore)) continue;
        int len = 0;
        const int* idx = nullptr;
        const double* val = nullptr;
        byCol.GetVecPtr(c, len, idx, val);
        for (int q = 0; q < len; ++q) {
            const int r2 = idx[q];
            if (!(std::fabs(val[q]) > 1e-5)) continue;
            const int l2 = RowLen(r2);
            if (!(l2 > 0 && l2 < maxNz) || rowScore[r2] == CgMirNoScore || rowMult.IsInVec(r2)) continue;
            const double rs = rowScore[r2] * (0.1 * Draw() + 1);
            if (rs > bestScore) {
                partnerRow = r2;
                partnerA = val[q];
                colA = a;
                bestScore = rs;
                bestColScore = colScore;
            }
        }
        scanned += len;
        if (partnerRow >= 0 && (scanned > limitScan || nCont == 0)) break;
    }
    if (partnerRow < 0) return false;

    // Chosen so that the column cancels: with colA 3 and partnerA -1.5, lambda is 2 and 3 + 2 *
    // -1.5 = 0. The scan admitted only entries above 1e-5 in size, so the divisor is not zero.
    const double lambda = -colA / partnerA;
    rowMult.AddIdx(partnerRow, lambda);
    int len = 0;
    const int* idx = nullptr;
    const double* val = nullptr;
    byRow.GetVecPtr(partnerRow, len, idx, val);
    lastLen = len;
    for (int q = 0; q < len; ++q) {
        const int c = idx[q];
        const bool was = aggrRow.IsInVec(c);
        aggrRow.AddEps(c, lambda * val[q], CgMirZero);
        const bool is = aggrRow.IsInVec(c);
        if (was == is) continue;
        const bool integer = IsInt(c);
        if (is) {
            if (integer) {
                if (IsFrac(c)) intCols.AddIfAbsent(c);
            } else {
                ++nCont;
                if (Dist(c) > CgMirInterior) ++nInterior;
            }
        } else if (integer) {
            intCols.RemoveIdx(c);
        } else {
            --nCont;
            if (Dist(c) > CgMirInterior) --nInterior;
        }
    }
    // A positive score shrinks with each use, from 1 to 0.8 to 0.64, which makes the row less
    // attractive as a partner for later start rows too, since Aggregate does not reset rowScore.
    rowScore[partnerRow] *= 0.8;
    return true;
}

// bestKey, bestLo and bestUp are not reset here, so they describe a cut of this start row only
// when bestViol ends above 0.
void CgMirRound::Aggregate(int r) {
    rowMult.Clear();
    aggrRow.Clear();
    intCols.Clear();
    bestCut.Clear();
    bestViol = 0;
    bestDelta = 0;
    bestLocal = false;
    int nCont = 0, nInterior = 0, nIntFrac = 0, nAggr = 0;
    int orient = 1;

    const RowColData& cons = worker.GetLpCons();
    const char key = cons.GetKeys()[r];
    const double lo = cons.GetLos()[r];
    const double up = cons.GetUps()[r];
    const double t = worker.GetLpSol().GetXs()[r];
    const double y = worker.GetLpSol().GetDualCons()[r];
    // A ranged row is oriented by its nearer side: with bounds 0 and 10, activity 8 gives 1 and
    // activity 3 gives -1. A fixed row goes by the sign of its dual value, or by a random draw
    // when that is close to zero.
    double lambda0 = 1;
    if (key == TvoBndFx)
        lambda0 = std::fabs(y) < 1e-5 ? (Draw() >= 0.5 ? 1 : -1) : (y <= 0 ? 1 : -1);
    else if (key == TvoBndLo)
        lambda0 = -1;
    else if (key == TvoBndRa)
        lambda0 = std::fabs(up - t) <= std::fabs(t - lo) ? 1 : -1;
    rowMult.AddIdx(r, lambda0);

    int len = 0;
    const int* idx = nullptr;
    const double* val = nullptr;
    worker.GetLpMatrixByRow().GetVecPtr(r, len, idx, val);
    for (int q = 0; q < len; ++q) {
        if (!(std::fabs(val[q]) > CgMirZero)) continue;
        const int c = idx[q];
        aggrRow.AddEps(c, lambda0 * val[q], CgMirZero);
        if (IsInt(c)) {
            if (IsFrac(c)) {
                ++nIntFrac;
                intCols.AddIfAbsent(c);
            }
        } else {
            ++nCont;
            if (Dist(c) > CgMirInterior) ++nInterior;
        }
    }
    int lastLen = len;
    // This is the same limit as nInterior > 15 in the loop. When many is set, a start row without
    // a fractional integer column is given up as well.
    if (nInterior >= 16 || (many && nIntFrac == 0)) return;
    while (true) {
        // maxAggr limits the levels that get trials: with 2 these are the start row alone and its
        // sum with one partner.
        if (nAggr >= maxAggr || aggrRow.size_ > maxNz || nInterior > 15) break;
        if (aggrRow.size_ > 0) CutTrials(orient);
        if (!PartnerStep(lastLen, nCont, nInterior)) break;
        ++nAggr;
    }
}

}  // namespace tvo

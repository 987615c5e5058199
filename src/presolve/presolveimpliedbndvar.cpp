// Implied bounds of columns: a bound that a column's rows already enforce is dropped by a key
// change, and a column left with no bound of its own is recorded as implied free.
#include <algorithm>
#include <cmath>

#include "matrix/matrix.h"
#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolveimpliedfree.h"
#include "presolve/presolvenested.h"
#include "presolve/presolveterms.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"

namespace tvo {

// Drops one side of a two-sided item by changing its key; the bound values stay stored. The index
// counts rows first, then columns: with 10 rows, index 12 is column 2. Passing lower as true
// removes the lower side and leaves an upper-bounded item.
void PresolveImpliedBndVar::Presolve(int index_, bool lower, PresolveStats& stats, PresolveWorkWrapper& work,
                                     bool updateSums) {
    TVO_TRY {
        const int m = *work.numCons_;
        const bool isRow = index_ < m;
        const int item = isRow ? index_ : index_ - m;
        RowColData& data = isRow ? *work.consData_ : *work.varsData_;
        const char key = data.GetKeys()[item];
        // Only a two-sided key can lose one side here; everything is checked before any change.
        if (!HasLoBound(key) || !HasUpBound(key)) TVO_THROW(TvoRetPosBug);
        Sol<double>& s = *work.sol_;
        s.ModifyKs();
        s.ModifyXs();
        s.ModifyXx();
        s.ModifyKx();
        s.ModifyDualCons();
        s.ModifyY();
        s.ModifyRc();
        index = index_;
        oldKey = key;
        oldLo = data.GetLos()[item];
        oldUp = data.GetUps()[item];
        const char newKey = lower ? TvoBndUp : TvoBndLo;
        InternPresolve& p = *work.presolve_;
        if (isRow) {
            // A row's sides are not part of any activity sum, so the key and its statistics are
            // all that change here.
            work.UpdateBoundStatsCon(item, oldKey, newKey, stats, false, 0, 0);
            data.SetKeyI(item, newKey);
        } else {
            work.UpdateBoundStatsVar(item, oldKey, newKey, stats, false, 0, 0);
            // A binary column that loses a side no longer has the range 0 to 1 its type promises,
            // so it becomes a general integer first. The conversion is an action of its own, and
            // Postsolve below does not undo it.
            if (data.GetTypes()[item] == TvoVarTypeBin)
                RunAndPush<PresolveConvert2Int>(
                    p, [&](PresolveConvert2Int& c) { c.Presolve(item, TvoVarTypeInt, false, stats, work); });
            data.SetKeyI(item, newKey);
            const int pass = *work.pass_;
            *work.lastRowChangePass_ = pass;
            *work.lastColChangePass_ = pass;
            work.varsStamp_[item] = pass;
            ++work.varsChangeCount_[item];
            if (updateSums) {
                const Matrix& a = *work.matrix_;
                for (int q = 0; q < a.GetVecLen(item); ++q) {
                    const int i = a.GetVecIdx(item)[q];
                    const double v = a.GetVecVal(item)[q];
                    work.consStamp_[i] = pass;
                    ++work.consChangeCount_[i];
                    // The terms go out under the old key and come back under the new one, both
                    // with the unchanged bound values. For entry 2 and bounds [1, 5], dropping the
                    // lower side takes 2 out of the minimum activity and counts one more infinite
                    // term there, while the maximum keeps its 10. The saved key is needed because
                    // the live one has already changed.
                    MoveActivityTerms(work.actMin_[i], work.actMax_[i], work.actMinInf_[i],
                                      work.actMaxInf_[i], v, oldKey, oldLo, oldUp, -1);
                    MoveActivityTerms(work.actMin_[i], work.actMax_[i], work.actMinInf_[i],
                                      work.actMaxInf_[i], v, newKey, oldLo, oldUp, 1);
                }
            }
        }
        work.ForEachSol([this, &work](Sol<double>& so) { PresolveSol(so, work); });
        p.CountAction(ActImpliedBndVar);
    }
    TVO_CATCH
}

void PresolveImpliedBndVar::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& /*work*/) {
    sol.ModifyKs();
    sol.ModifyXs();
    sol.ModifyXx();
    sol.ModifyKx();
}

// Restores the data alone. Solutions stay as they are, since the rows already hold the column
// within the dropped bound, up to the allowance used when it was dropped.
void PresolveImpliedBndVar::Postsolve(PresolveStats& /*stats*/, PostsolveWorkWrapper& post) {
    TVO_TRY {
        const bool isRow = index < *post.numCons_;
        RowColData& data = isRow ? *post.cons_ : *post.vars_;
        const int item = isRow ? index : index - *post.numCons_;
        data.SetKeyI(item, oldKey);
        data.SetLoI(item, oldLo);
        data.SetUpI(item, oldUp);
    }
    TVO_CATCH
}

// Tests the non-integer columns whose entry count lies between minCount and maxCount, both
// included. Columns whose rows enforce every bound they have may become implied free; otherwise
// one enforced side is dropped. noRow is the row number that means no row implies the side. With
// doReduce false the tests run but nothing is changed or counted.
void InternPresolve::ImpliedPrimalFree(int& numImpliedFree, int& unused, int minCount, int maxCount,
                                       long double* rowMin, long double* rowMax, int* minInf, int* maxInf,
                                       int noRow, PresolveWorkWrapper& work, PresolveStats& stats,
                                       bool signRule, bool doReduce) {
    TVO_TRY {
        Sol<double>& s = *work.sol_;
        s.ModifyKs();
        s.ModifyDualCons();
        s.ModifyY();
        s.ModifyKx();
        s.ModifyXx();
        s.ModifyRc();
        numImpliedFree = 0;
        unused = 0;
        const RowColData& vars = *work.varsData_;
        const double tolP = work.tolPrim_, tolD = work.tolDual_;
        for (int j = 0; j < *work.numVars_ && IsUndecided(); ++j) {
            // The count first: it turns most columns away.
            const int count = work.varsCount_[j];
            if (count < minCount || count > maxCount) continue;
            const char type = vars.GetTypes()[j];
            const char k = vars.GetKeys()[j];
            if (type == TvoVarTypeInt || type == TvoVarTypeBin || type == TvoVarTypeSemiInt) continue;
            if (k == TvoBndFx || k == TvoBndFr) continue;
            int loRow, upRow;
            double iLo, iUp;
            // A side's implied bound is read only where the column has that bound.
            const bool hasLo = HasLoBound(k), hasUp = HasUpBound(k);
            GetImpliedVarBounds(j, rowMin, rowMax, minInf, maxInf, loRow, upRow, iLo, iUp, stats, work, false,
                                hasLo, hasUp);
            // A side is redundant when the rows enforce at least as much: for lower bound 0, an
            // implied 0.5 qualifies and an implied -3 does not.
            const double lo = vars.GetLos()[j], up = vars.GetUps()[j];
            // In a MIP the column's cost would carry a move past a dropped bound into the objective.
            bool l = hasLo && loRow != noRow && iLo >= lo - work.ImpliedAllowance(isMip_, lo);
            bool u = hasUp && upRow != noRow && iUp <= up + work.ImpliedAllowance(isMip_, up);
            // A start basis keeps the bound its column rests on; without it the column would be
            // nonbasic at a bound that no longer exists.
            if (warmStartFull_) {
                if (s.GetKx()[j] == TvoStaLo) l = false;
                if (s.GetKx()[j] == TvoStaUp) u = false;
            }
            // A clearly positive reduced cost is dual feasible only at a lower bound, a negative
            // one only at an upper, so that bound stays. The negated comparisons also keep both
            // bounds when the reduced cost is not a number.
            if (warmStartDual_) {
                if (!(s.GetRc()[j] <= tolD)) l = false;
                if (!(s.GetRc()[j] >= -tolD)) u = false;
            }
            if ((!l && !u) || !doReduce) continue;
            // True when the implied bounds keep the column on one side of zero, within the
            // tolerance.
            const bool oneSide = (hasLo && iLo > -tolP) || (hasUp && iUp < tolP);
            bool implFree = false, dropLower = false;
            // With both sides implied, the column is freed outright only under the sign rule.
            // Otherwise the bound of smaller magnitude goes, the lower one on a tie: for [-1, 4]
            // the lower bound is dropped and 4 remains.
            if (l && u) {
                if (signRule && oneSide)
                    implFree = true;
                else
                    dropLower = std::fabs(lo) <= std::fabs(up);
            } else if (l) {
                // If the lower bound was the column's only one, nothing is left and it is implied
                // free. A range column just loses that side, which gives PresolveImpliedBndVar the
                // two-sided key it insists on.
                implFree = k == TvoBndLo;
                dropLower = true;
            } else {
                implFree = k == TvoBndUp;
                dropLower = false;
            }
            if (implFree) {
                RunAndPush<PresolveImpliedFreeVar>(
                    *this, [&](PresolveImpliedFreeVar& f) { f.Presolve(j, stats, work, true); });
                // Columns that lost a single side of a range are not included in this count.
                ++numImpliedFree;
            } else {
                RunAndPush<PresolveImpliedBndVar>(*this, [&](PresolveImpliedBndVar& b) {
                    b.Presolve(*work.numCons_ + j, dropLower, stats, work, true);
                });
            }
        }
        CountAction(59);
    }
    TVO_CATCH
}

// Runs the general test on columns with exactly one remaining entry, with the sign rule on and -1
// as the number for no row. The count returned is therefore that of freed singletons, and it stays
// 0 when doReduce is false.
void InternPresolve::ImpliedFreeSingletons(int& numImpliedFree, int& unused, long double* rowMin,
                                           long double* rowMax, int* minInf, int* maxInf,
                                           PresolveWorkWrapper& work, PresolveStats& stats, bool doReduce) {
    TVO_TRY {
        numImpliedFree = 0;
        unused = 0;
        ImpliedPrimalFree(numImpliedFree, unused, 1, 1, rowMin, rowMax, minInf, maxInf, -1, work, stats, true,
                          doReduce);
        CountAction(60);
    }
    TVO_CATCH
}

}  // namespace tvo

// Lock rounding: a candidate moves only in a direction in which no row can be violated.
#include <cmath>

#include "heuristic/heuristics.h"
#include "heuristic/roundingdata.h"
#include "matrix/matrix.h"
#include "mip/domainpropagation.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"

namespace tvo {

// Counts the locks of column j once and keeps them: a negative upLockCounts[j] means not counted
// yet, so the caller has to start that array with negative values. The down count has no marker of
// its own and is valid as soon as the up count is, because both are written together at the end.
void RoundingColumnLocks(const DomainPropagation& dp, int propRows, const int* permCons, const int* permVars,
                         const RowColData& cons, const Matrix& colMatrix, int j, int* upLockCounts,
                         int* downLockCounts) {
    TVO_TRY {
        if (upLockCounts[j] >= 0) return;
        int upLocks = 0;
        int downLocks = 0;
        const int pj = permVars[j];
        if (pj >= 0) dp.CalcLocksVarsI(pj, upLocks, downLocks);
        const char* keys = cons.GetKeys();
        int len = 0;
        const int* idx = nullptr;
        const double* val = nullptr;
        colMatrix.GetVecPtr(j, len, idx, val);
        for (int k = 0; k < len; ++k) {
            const int i = idx[k];
            // A negative index, or one from propRows on, marks a row that is counted here even
            // when the propagation knows the column. Counting a row in both places would show its
            // locks twice.
            const int pi = permCons[i];
            // The propagation counted the rows it holds for a column it knows.
            if (pj >= 0 && pi >= 0 && pi < propRows) continue;
            const double a = val[k];
            // A stored zero cannot change the activity and so locks nothing; without this test it
            // would be handled as a negative entry.
            if (a == 0.0) continue;
            const bool hasUp = RoundKeyHasUp(keys[i]);
            const bool hasLo = RoundKeyHasLo(keys[i]);
            // Raising the column raises the activity when a > 0, so an upper bound locks the way
            // up and a lower bound the way down; a negative entry swaps the two. For example, -2
            // in a row with just an upper bound gives one down lock.
            if (a > 0.0) {
                if (hasUp) ++upLocks;
                if (hasLo) ++downLocks;
            } else {
                if (hasUp) ++downLocks;
                if (hasLo) ++upLocks;
            }
        }
        upLockCounts[j] = upLocks;
        downLockCounts[j] = downLocks;
    }
    TVO_CATCH
}

// Rounding all listed positions gives HeuRetSolved or HeuRetFound, rounding some gives
// HeuRetImproved or HeuRetPartial. The first of each pair needs that no row had to leave its bound
// status and that the objective passes its test.
HeuristicRet LockRounding(Tools& /*tools*/, int propRows, int m, int /*n*/, int count, const int* positions,
                          const double* /*fractions*/, const int* permCons, const int* permVars,
                          const RowColData& cons, const RowColData& vars, const Matrix& colMatrix,
                          Sol<double>& work, const DomainPropagation& dp, int* upLocks, int* downLocks) {
    TVO_TRY {
        if (count <= 0) return HeuRetNone;
        const int* head = work.GetBasisHead();
        const double* obj = vars.GetObj();
        char* ks = nullptr;
        double* xs = nullptr;
        double* xx = nullptr;
        double* xb = nullptr;
        int rounded = 0;
        int moved = 0;
        double objChange = 0.0;
        for (int c = 0; c < count; ++c) {
            const int p = positions[c];
            if (head[p] < m) continue;  // a slack is never rounded here
            // Head entries from m on stand for columns: with m = 10, entry 13 is column 3.
            const int j = head[p] - m;
            RoundingColumnLocks(dp, propRows, permCons, permVars, cons, colMatrix, j, upLocks, downLocks);
            const int up = upLocks[j];
            const int down = downLocks[j];
            // The listed fractional part is measured towards zero; the shifts need the distance
            // above the floor, which differs for negative values.
            const double v = work.GetXx()[j];
            // For v = -1.3 the floor is -2 and f is 0.7, so the way up is 0.3 (to -1) and the way
            // down is -0.7 (to -2).
            const double f = v - std::floor(v);
            double shift;
            // Up is taken when both directions are free; the cost plays no part in the choice. A
            // column locked both ways keeps its value.
            if (up == 0)
                shift = 1.0 - f;
            else if (down == 0)
                shift = -f;
            else
                continue;
            if (shift == 0.0) continue;
            // The writable arrays are requested at the first real move, so a call that rounds
            // nothing leaves work as it was.
            if (xx == nullptr) {
                ks = work.ModifyKs();
                xs = work.ModifyXs();
                xx = work.ModifyXx();
                xb = work.ModifyXb();
            }
            // The value of a basic column is held by column in xx and by basis position in xb, so
            // both take the same shift.
            xx[j] += shift;
            xb[p] += shift;
            int len = 0;
            const int* idx = nullptr;
            const double* val = nullptr;
            colMatrix.GetVecPtr(j, len, idx, val);
            for (int k = 0; k < len; ++k) {
                const int i = idx[k];
                xs[i] += shift * val[k];
                // The shift can take the row off the bound its status names, so the status changes
                // to TvoStaSb. It no longer matches this test afterwards, so a row touched by
                // several columns is counted once in moved.
                if (ks[i] == TvoStaLo || ks[i] == TvoStaUp) {
                    ks[i] = TvoStaSb;
                    ++moved;
                }
            }
            if (obj[j] != 0.0) objChange += shift * obj[j];
            ++rounded;
        }
        if (rounded == 0) return HeuRetNone;
        HeuristicRet result;
        if (rounded == count)
            result = moved == 0 && objChange < 1e-12 ? HeuRetSolved : HeuRetFound;
        else
            result = moved == 0 && objChange == 0.0 ? HeuRetImproved : HeuRetPartial;
        RoundRefreshBasicValues(work, m);
        return result;
    }
    TVO_CATCH
}

}  // namespace tvo

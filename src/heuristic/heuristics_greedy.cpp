// Greedy rounding: round one candidate at a time; while rows are violated, the next rounding is
// chosen among the columns of the most promising violated row to repair it.
#include <algorithm>
#include <cmath>

#include "heuristic/heuristics.h"
#include "heuristic/roundingdata.h"
#include "matrix/matrix.h"
#include "mip/domainpropagation.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/binheap.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Two heaps drive the rounding: this one holds the columns not yet rounded, the other the rows
// currently violated, each keyed by how many unrounded candidates still have an entry in it.
typedef BinaryHeap<int, double, BinCmpMax<double>> GreedyCandidateHeap;
typedef BinaryHeap<int, int, BinCmpMax<int>> GreedyRowHeap;

// The distance above the floor, whatever the sign of the value.
double GreedyFraction(double v) {
    // For -1.25 the floor is -2 and the result 0.75, so rounding up adds 0.25 to reach -1 and
    // rounding down subtracts 0.75 to reach -2.
    return v - std::floor(v);
}

// Puts the rows that xs violates beyond tau into rows, keyed by their counters. Nearly every row
// holds: the scan is a function of its own so that its arrays stay in registers, and the key is
// asked only for an activity beyond a bound.
[[gnu::noinline]] void HeapViolatedRows(int m, const char* keys, const double* lo, const double* up,
                                        const double* xs, double tau, const int* counter,
                                        GreedyRowHeap& rows) {
    for (int i = NextRowOutside(0, m, lo, up, xs, tau); i < m;
         i = NextRowOutside(i + 1, m, lo, up, xs, tau)) {
        const double r = xs[i];
        // The bound test is repeated together with the key because a value beyond lo or up counts
        // only if the row's key has that side.
        if ((r < lo[i] - tau && RoundKeyHasLo(keys[i])) || (r > up[i] + tau && RoundKeyHasUp(keys[i])))
            rows.Update(i, counter[i]);
    }
}

}  // namespace

// Each pass of the main loop rounds exactly one column and then updates the activities, counters
// and violated rows along that column, so both heaps match the point before the next choice.
// Success needs every candidate rounded and no violated row left.
HeuristicRet GreedyRounding(double objValue, double cutoff, Param<double>& dbParams, const Matrix& rowMatrix,
                            Tools& tools, int propRows, int m, int /*n*/, int count, const int* positions,
                            const double* /*fractions*/, const int* permCons, const int* permVars,
                            const RowColData& cons, const RowColData& vars, const Matrix& colMatrix,
                            Sol<double>& work, const DomainPropagation& dp, int* upLocks, int* downLocks) {
    // A listed position whose basic item is a row (head below m) ends the call before anything in
    // work changes, since only columns are rounded here.
    TVO_TRY {
        const int* head = work.GetBasisHead();
        for (int c = 0; c < count; ++c)
            if (head[positions[c]] < m) return HeuRetNone;
        if (count <= 0) return HeuRetNone;
        const double tau = dbParams.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
        const double tolInt = dbParams.GetElem(TvoPrmDbMipTolInt).Get(ParamCur);
        const char* rowKeys = cons.GetKeys();
        const double* rowLo = cons.GetLos();
        const double* rowUp = cons.GetUps();
        const char* types = vars.GetTypes();
        const double* obj = vars.GetObj();

        SmartPtrPool<int> counterPool(&tools, 0, __FILE__, __LINE__);
        int* counter = counterPool.GetPtr();
        for (int i = 0; i < m; ++i) counter[i] = 0;
        auto locksOf = [&](int j) {
            RoundingColumnLocks(dp, propRows, permCons, permVars, cons, colMatrix, j, upLocks, downLocks);
        };

        char* ks = work.ModifyKs();
        double* xs = work.ModifyXs();
        double* xx = work.ModifyXx();
        auto violated = [&](int i) {
            // Must stay the same test as in HeapViolatedRows, or the row heap would mix two
            // notions of violation.
            return (RoundKeyHasLo(rowKeys[i]) && xs[i] < rowLo[i] - tau) ||
                   (RoundKeyHasUp(rowKeys[i]) && xs[i] > rowUp[i] + tau);
        };

        GreedyCandidateHeap candidates(&tools, false, 1);
        GreedyRowHeap rows(&tools, false, 0);
        candidates.Init();
        rows.Init();
        for (int c = 0; c < count; ++c) {
            const int j = head[positions[c]] - m;
            locksOf(j);
            const double f = GreedyFraction(work.GetXx()[j]);  // above the floor, also when negative
            // The key is the cheaper direction's distance times its locks: f = 0.25 with 2 up
            // locks and 4 down locks gives min(1.5, 1.0) = 1.0. A direction without locks makes it
            // 0.
            candidates.Update(j, std::min((1.0 - f) * upLocks[j], f * downLocks[j]));
            int len = 0;
            const int* idx = nullptr;
            const double* val = nullptr;
            colMatrix.GetVecPtr(j, len, idx, val);
            for (int k = 0; k < len; ++k) ++counter[idx[k]];
        }
        HeapViolatedRows(m, rowKeys, rowLo, rowUp, xs, tau, counter, rows);

        double objective = objValue;
        bool failed = false;
        while (candidates.Size() > 0) {
            // Stays -1 until a column is chosen, which the repair scan below uses to recognise its
            // first usable column and to detect that there was none.
            int j = -1;
            double shift = 0.0;
            if (rows.Size() == 0) {
                double key;
                candidates.Pop(j, key);
                locksOf(j);
                const double phi = GreedyFraction(xx[j]);
                bool up;
                if (downLocks[j] != upLocks[j])
                    up = downLocks[j] < upLocks[j];
                else if (obj[j] != 0.0)
                    up = obj[j] < 0.0;
                else
                    up = 1.0 - phi < phi;
                // With phi = 0.3 the shift is +0.7 or -0.3, so the column lands on an integer
                // either way. A tie in both locks and objective goes to the nearer integer, and
                // down at exactly 0.5.
                shift = up ? 1.0 - phi : -phi;
            } else {
                int i;
                int rowKey;
                // The row is only read, not taken out: it leaves the heap in the update loop once
                // its activity is back within bounds.
                rows.Top(i, rowKey);
                // Signed by the direction the activity must move: lower bound 10 with activity 7
                // gives 3, upper bound 5 with activity 8 gives -3.
                const double viol =
                    RoundKeyHasLo(rowKeys[i]) && xs[i] < rowLo[i] - tau ? rowLo[i] - xs[i] : rowUp[i] - xs[i];
                int len = 0;
                const int* idx = nullptr;
                const double* val = nullptr;
                rowMatrix.GetVecPtr(i, len, idx, val);
                int bestLocks = 0;
                double bestCost = 0.0;
                for (int k = 0; k < len; ++k) {
                    const int col = idx[k];
                    if (!RoundIsIntType(types[col]) || !candidates.Contains(col)) continue;
                    const double phi = GreedyFraction(xx[col]);
                    // Columns already integral within tolInt are passed over, as moving them would
                    // shift by nearly a whole unit or by almost nothing.
                    if (!(phi > tolInt && 1.0 - phi > tolInt)) continue;
                    const double product = val[k] * viol;
                    if (product == 0.0) continue;
                    locksOf(col);
                    // With viol = -3 and coefficient -2 the product is 6, so the column goes up,
                    // which lowers the activity as needed.
                    const bool up = product > 0.0;
                    const int locks = up ? upLocks[col] : downLocks[col];
                    const double cost = (up ? 1.0 - phi : -phi) * obj[col];
                    // Fewer locks in the repairing direction win, and equal locks are decided by
                    // the smaller objective change, which may be negative.
                    if (j < 0 || locks < bestLocks || (locks == bestLocks && cost < bestCost)) {
                        j = col;
                        bestLocks = locks;
                        bestCost = cost;
                        shift = up ? 1.0 - phi : -phi;
                    }
                }
                // No remaining candidate can move this row the right way, so the whole attempt
                // ends even if other violated rows could still be repaired.
                if (j < 0) {
                    failed = true;
                    break;
                }
                // Pop already took the column out in the other branch; here it was found by
                // scanning the row and has to be removed by index.
                candidates.Remove(j);
            }
            xx[j] += shift;
            objective += shift * obj[j];
            // Reaching the cutoff exactly also fails.
            if (objective >= cutoff) {
                failed = true;
                break;
            }
            int len = 0;
            const int* idx = nullptr;
            const double* val = nullptr;
            colMatrix.GetVecPtr(j, len, idx, val);
            for (int k = 0; k < len; ++k) {
                const int i = idx[k];
                // The activity is about to leave the bound that the status records.
                if (ks[i] == TvoStaLo || ks[i] == TvoStaUp) ks[i] = TvoStaSb;
                xs[i] += shift * val[k];
                // Lowered before the heap update so that a row still violated is filed under its
                // new count.
                --counter[i];
                // One shift can repair some rows and break others, so every row of the column is
                // tested again, whether or not it was in the heap.
                if (violated(i))
                    rows.Update(i, counter[i]);
                else
                    rows.Remove(i);
            }
        }
        const bool success = !failed && rows.Size() == 0;
        candidates.Clear();
        rows.Clear();
        if (!success) return HeuRetNone;
        RoundRefreshBasicValues(work, m);
        return HeuRetFound;
    }
    TVO_CATCH
}

}  // namespace tvo

// Pair-shift improvement: every move shifts two integer columns by one unit, so that the rows one
// shift breaks are repaired by the other.
#include "heuristic/heurtools.h"

#include <cmath>
#include <utility>

#include "heuristic/roundingdata.h"
#include "matrix/matrix.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// The two directions are separate bits, so one mask can hold both, one or neither.
constexpr int kMayGoDown = 1;
constexpr int kMayGoUp = 2;

// The margin of one half keeps the comparison clear of small errors in the bounds. With x integral
// and bounds 0 and 1, x = 0 gives kMayGoUp and x = 1 gives kMayGoDown.
int PairShiftMask(double x, double lo, double up) {
    return (lo + 0.5 < x ? kMayGoDown : 0) | (x < up - 0.5 ? kMayGoUp : 0);
}

// The moving point of one search with its work counter.
struct PairShiftSearch {
    int m;
    const Matrix& cols;
    const double* lo;  // stored row bounds, read whatever the key
    const double* up;
    double tol;
    double* act;
    // Activities from before the running trial, valid just for the rows of the trial column.
    double* saved;
    // 1 for a row the running trial breaks. Repairs relies on zeros in the rows outside the trial
    // column, so the array has to start zeroed and Restore has to clear it after a trial.
    int* flagged;
    // Grows by one for a column visited and for a matrix entry touched, except in a trial that is
    // not counted.
    long long work;

    bool Outside(int r, double a) const { return a < lo[r] - tol || a > up[r] + tol; }

    // Shifts column j by dir on trial; gives the number of rows it breaks.
    int Trial(int j, double dir, bool counted) {
        int len = 0;
        const int* idx = nullptr;
        const double* val = nullptr;
        cols.GetVecPtr(j, len, idx, val);
        int broken = 0;
        for (int k = 0; k < len; ++k) {
            const int r = idx[k];
            if (counted) ++work;
            // The old activity is stored instead of being recovered by subtraction, so Restore
            // brings it back exactly, without rounding error. This needs a row to occur at most
            // once in a column: a second entry would save the value already shifted.
            saved[r] = act[r];
            act[r] += dir * val[k];
            flagged[r] = Outside(r, act[r]) ? 1 : 0;
            broken += flagged[r];
        }
        return broken;
    }
    // Undoes Trial for the same column j. It has to run before the next Trial and before Apply,
    // both of which start from the unshifted activities.
    void Restore(int j) {
        int len = 0;
        const int* idx = nullptr;
        const double* val = nullptr;
        cols.GetVecPtr(j, len, idx, val);
        for (int k = 0; k < len; ++k) {
            ++work;
            act[idx[k]] = saved[idx[k]];
            flagged[idx[k]] = 0;
        }
    }
    // Whether shifting column j by dir on top of the trial keeps every row in range and repairs
    // exactly the broken rows.
    bool Repairs(int j, double dir, int broken) {
        int len = 0;
        const int* idx = nullptr;
        const double* val = nullptr;
        cols.GetVecPtr(j, len, idx, val);
        int repaired = 0;
        for (int k = 0; k < len; ++k) {
            ++work;
            const int r = idx[k];
            // Tests the partner's rows on top of the trial without writing to act. One row out of
            // range is enough to reject the partner, whether or not the trial broke it.
            if (Outside(r, act[r] + dir * val[k])) return false;
            repaired += flagged[r];
        }
        // A broken row the partner does not touch is missing from the count: if the trial broke
        // rows 2 and 5 and the partner has an entry in row 2 alone, 1 differs from 2 and the pair
        // fails. With no broken rows, staying in range is enough.
        return repaired == broken;
    }
    void Apply(int j, double dir, double* x) {
        int len = 0;
        const int* idx = nullptr;
        const double* val = nullptr;
        cols.GetVecPtr(j, len, idx, val);
        for (int k = 0; k < len; ++k) {
            ++work;
            act[idx[k]] += dir * val[k];
        }
        x[j] += dir;
    }
};

// Sums the activities from scratch. The search starts from such a sum, and a second one at the end
// replaces the values updated move by move before the final row check.
void PairShiftActivities(const Matrix& cols, int m, int n, const double* x, double* act) {
    for (int i = 0; i < m; ++i) act[i] = 0.0;
    for (int j = 0; j < n; ++j) {
        if (x[j] == 0.0) continue;
        int len = 0;
        const int* idx = nullptr;
        const double* val = nullptr;
        cols.GetVecPtr(j, len, idx, val);
        for (int k = 0; k < len; ++k) act[idx[k]] += val[k] * x[j];
    }
}

}  // namespace

// Gives true when the pair moves lower the objective and the recomputed activities keep the rows
// within tol. colOut and rowOut are the working arrays of the search, so after false they may hold
// a partly changed point and must not be used as a result.
bool PairShiftImprove(Tools& tools, int m, int n, const RowColData& cons, const RowColData& vars,
                      const Matrix& colMatrix, double tol, const Matrix& /*rowMatrix*/,
                      const Sol<double>& sol, double* rowOut, double* colOut, long long workLimit) {
    TVO_TRY {
        const double* obj = vars.GetObj();
        const double* solX = sol.GetXx();
        double z0 = 0.0;
        for (int j = 0; j < n; ++j) z0 += obj[j] * solX[j];

        SmartPtrPool<int> listPool(&tools, 1, __FILE__, __LINE__);
        SmartPtrPool<int> maskPool(&tools, 1, __FILE__, __LINE__);
        SmartPtrPool<double> costPool(&tools, 1, __FILE__, __LINE__);
        SmartPtrPoolZero<int> flagPool(&tools, 0, __FILE__, __LINE__);
        SmartPtrPool<double> savedPool(&tools, 0, __FILE__, __LINE__);
        int* list = listPool.GetPtr();
        int* mask = maskPool.GetPtr();
        double* cost = costPool.GetPtr();

        const char* keys = vars.GetKeys();
        const char* types = vars.GetTypes();
        const double* colLo = vars.GetLos();
        const double* colUp = vars.GetUps();
        int count = 0;
        for (int j = 0; j < n; ++j)
            if (keys[j] != TvoBndFx && RoundIsIntType(types[j])) list[count++] = j;
        if (count == 0) return false;
        for (int p = count - 1; p >= 1; --p) std::swap(list[p], list[tools.Uniform(p + 1)]);

        for (int j = 0; j < n; ++j) colOut[j] = solX[j];
        for (int p = 0; p < count; ++p) {
            // list, cost and mask go by position in the shuffled list, while colOut, keys and
            // bounds go by column index j.
            const int j = list[p];
            double x = colOut[j];
            if (RoundKeyHasLo(keys[j]) && x < colLo[j]) x = colLo[j];
            if (RoundKeyHasUp(keys[j]) && x > colUp[j]) x = colUp[j];
            // Halves go up: 2.5 becomes 3 and -2.5 becomes -2. The unit shifts that follow keep
            // the value integral.
            x = std::floor(x + 0.5);
            colOut[j] = x;
            cost[p] = obj[j];
            mask[p] = PairShiftMask(x, RoundLower(keys[j], colLo[j]), RoundUpper(keys[j], colUp[j]));
        }

        PairShiftActivities(colMatrix, m, n, colOut, rowOut);
        const char* rowKeys = cons.GetKeys();
        const double* rowLo = cons.GetLos();
        const double* rowUp = cons.GetUps();
        for (int i = 0; i < m; ++i) {
            const char key = rowKeys[i];
            bool below = false;
            if (RoundKeyHasLo(key) && rowOut[i] < rowLo[i]) {
                // A miss within tol is moved onto the bound, a larger one ends the call, since the
                // search needs a feasible start. With bound 4 and tol 1e-6, an activity of
                // 3.9999995 becomes 4, while 3.9 gives false.
                if (rowOut[i] < rowLo[i] - tol) return false;
                rowOut[i] = rowLo[i];
                below = true;
            }
            // An activity just lifted to its lower bound is not tested against the upper one.
            if (RoundKeyHasUp(key) && !(below && key != TvoBndUp) && rowOut[i] > rowUp[i]) {
                if (rowOut[i] > rowUp[i] + tol) return false;
                rowOut[i] = rowUp[i];
            }
        }

        PairShiftSearch s{m, colMatrix, rowLo, rowUp, tol, rowOut, savedPool.GetPtr(), flagPool.GetPtr(), 0};
        double total = 0.0;
        for (int p = 0; p < count; ++p) {
            const int j = list[p];
            const double c = cost[p];
            // Running out of work ends the search but keeps the pairs already applied; they still
            // go through the objective and row checks below.
            if (++s.work > workLimit) break;
            // Starting at zero admits strictly improving pairs alone. The value carries over from
            // the down scan to the up scan, so an up move has to beat the best down move.
            double best = 0.0;
            int partner = -1;
            double partnerDir = 0.0;
            double ownDir = 0.0;
            bool exhausted = false;
            if (mask[p] & kMayGoDown) {
                const int broken = s.Trial(j, -1.0, false);
                // Partners are taken from later positions, so a pair of columns is not examined
                // twice.
                for (int q = p + 1; q < count; ++q) {
                    if (++s.work > workLimit) {
                        exhausted = true;
                        break;
                    }
                    const double c2 = cost[q];
                    // The mask and cost tests come first because Repairs walks a whole column.
                    // With c = 3 and c2 = -1, both down changes the objective by -2, and the test
                    // below then prefers down with up at -4, if the rows allow it.
                    if ((mask[q] & kMayGoDown) && -(c + c2) < best && s.Repairs(list[q], -1.0, broken)) {
                        best = -(c + c2);
                        partner = q;
                        partnerDir = -1.0;
                        ownDir = -1.0;
                    }
                    if ((mask[q] & kMayGoUp) && c2 - c < best && s.Repairs(list[q], 1.0, broken)) {
                        best = c2 - c;
                        partner = q;
                        partnerDir = 1.0;
                        ownDir = -1.0;
                    }
                }
                s.Restore(j);
            }
            // Leaving here drops the pair found for this column, as it has not been applied yet.
            if (exhausted || s.work > workLimit) break;
            if (mask[p] & kMayGoUp) {
                const int broken = s.Trial(j, 1.0, true);
                for (int q = p + 1; q < count; ++q) {
                    // This scan counts its work without testing the limit; the test follows at the
                    // next column.
                    ++s.work;
                    const double c2 = cost[q];
                    if ((mask[q] & kMayGoDown) && c - c2 < best && s.Repairs(list[q], -1.0, broken)) {
                        best = c - c2;
                        partner = q;
                        partnerDir = -1.0;
                        ownDir = 1.0;
                    }
                    if ((mask[q] & kMayGoUp) && c + c2 < best && s.Repairs(list[q], 1.0, broken)) {
                        best = c + c2;
                        partner = q;
                        partnerDir = 1.0;
                        ownDir = 1.0;
                    }
                }
                s.Restore(j);
            }
            if (partner >= 0) {
                const int j2 = list[partner];
                // Both trials have been restored by now, so the two shifts are added to clean
                // activities.
                s.Apply(j, ownDir, colOut);
                s.Apply(j2, partnerDir, colOut);
                total += best;
                // The partner comes later in the list and will be visited again, so its directions
                // must match its new value. Column j is not looked at again and keeps its old
                // mask.
                mask[partner] = PairShiftMask(colOut[j2], RoundLower(keys[j2], colLo[j2]),
                                              RoundUpper(keys[j2], colUp[j2]));
            }
        }

        if (!(z0 + total < z0)) return false;
        PairShiftActivities(colMatrix, m, n, colOut, rowOut);
        for (int i = 0; i < m; ++i)
            if (s.Outside(i, rowOut[i])) return false;
        return true;
    }
    TVO_CATCH
}

}  // namespace tvo

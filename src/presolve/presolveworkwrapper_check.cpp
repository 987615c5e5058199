// Invariant checker of the presolve work state: everything the reductions keep incrementally,
// compared against a recount from the matrices and keys. Costly; tests and debug builds only.
#include <cmath>
#include <vector>

#include "matrix/matrix.h"
#include "presolve/presolveterms.h"
#include "presolve/presolvevecreader.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "tools/exc.h"

namespace tvo {

namespace {

void Expect(bool ok) {
    if (!ok) TVO_THROW(TvoRetPosBug);
}

// The exact list of one count: every item of that count listed, and nothing else.
void CheckCountList(const IntVector& list, const std::vector<int>& counts, int count) {
    int expected = 0;
    for (std::size_t k = 0; k < counts.size(); ++k)
        if (counts[k] == count) {
            ++expected;
            Expect(list.IsInVec(static_cast<int>(k)));
        }
    Expect(list.size_ == expected);
}

// A kept sum is updated step by step between recomputations: a row scaling multiplies it while the
// entries it scales are rounded, and each product carries the rounding of its size. Its error is
// therefore a few units in the last place of the largest terms the row has held, which a later
// bound tightening does not shrink: a sum of terms near 1e9 that shrink to units keeps an error
// near 1e-8. Kept and fresh agree when they are the same sum as the recomputation judges one
// unmoved, with room for the rounding of the present terms (magnitude: the sum of their sizes).
bool CloseSum(long double kept, long double fresh, long double magnitude) {
    return std::fabs(kept - fresh) <= kActivityMoveTol + 1e-12L * magnitude;
}

}  // namespace

void CheckPresolveWork(PresolveWorkWrapper& work, const PresolveStats& stats, bool sums) {
    TVO_TRY {
        const int m = *work.numCons_;
        const int n = *work.numVars_;
        const char* consKeys = work.consData_->GetKeys();
        const char* varsKeys = work.varsData_->GetKeys();
        const double* lo = work.varsData_->GetLos();
        const double* up = work.varsData_->GetUps();

        PresolveProStats fresh = PresolveProStats();
        std::vector<int> consCount(static_cast<std::size_t>(m), 0);
        std::vector<int> varsCount(static_cast<std::size_t>(n), 0);
        long long nz = 0;
        int active = 0;
        if (m > 0) {
            PresolveVecReader cols(work.tools_, 1);
            for (int i = 0; i < m; ++i) {
                Expect(fresh.ConsKeyCounter(consKeys[i]) != nullptr);
                ++*fresh.ConsKeyCounter(consKeys[i]);
                if (consKeys[i] == TvoBndFr) continue;
                cols.Read(*work.matrixT_, i);
                long double minFin = 0, maxFin = 0;
                int minInf = 0, maxInf = 0;
                // The sizes of the present finite terms, both sides.
                long double magnitude = 0;
                for (int t = 0; t < cols.Size(); ++t) {
                    const int j = cols.Idx(t);
                    const double a = cols.Val(t);
                    const char key = varsKeys[j];
                    if (key != TvoBndFx) ++consCount[static_cast<std::size_t>(i)];
                    MoveActivityTerms(minFin, maxFin, minInf, maxInf, a, key, lo[j], up[j], 1);
                    if (HasLoBound(key)) magnitude += std::fabs(a * lo[j]);
                    if (HasUpBound(key)) magnitude += std::fabs(a * up[j]);
                }
                const int c = consCount[static_cast<std::size_t>(i)];
                nz += c;
                if (c > 0) ++active;
                fresh.emptyCons += c == 0;
                fresh.singletonCons += c == 1;
                fresh.doubletonCons += c == 2;
                fresh.tripletonCons += c == 3;
                if (sums) {
                    Expect(work.actMinInf_[i] == minInf && work.actMaxInf_[i] == maxInf);
                    Expect(CloseSum(work.actMin_[i], minFin, magnitude) &&
                           CloseSum(work.actMax_[i], maxFin, magnitude));
                }
            }
        }
        Expect(active == work.activeCons_);
        Expect(nz == *work.numNz_);

        active = 0;
        if (n > 0) {
            PresolveVecReader rows(work.tools_, 0);
            for (int j = 0; j < n; ++j) {
                Expect(fresh.VarsKeyCounter(varsKeys[j]) != nullptr);
                ++*fresh.VarsKeyCounter(varsKeys[j]);
                if (varsKeys[j] == TvoBndFx) continue;
                rows.Read(*work.matrix_, j);
                int c = 0;
                for (int t = 0; t < rows.Size(); ++t) c += consKeys[rows.Idx(t)] != TvoBndFr;
                varsCount[static_cast<std::size_t>(j)] = c;
                if (c > 0) ++active;
                fresh.emptyVars += c == 0;
                fresh.singletonVars += c == 1;
                fresh.doubletonVars += c == 2;
            }
        }
        Expect(active == work.activeVars_);

        for (int i = 0; i < m; ++i) Expect(work.consCount_[i] == consCount[static_cast<std::size_t>(i)]);
        for (int j = 0; j < n; ++j) Expect(work.varsCount_[j] == varsCount[static_cast<std::size_t>(j)]);
        if (m > 0) {
            CheckCountList(work.singletonCons_, consCount, 1);
            CheckCountList(work.doubletonCons_, consCount, 2);
            CheckCountList(work.tripletonCons_, consCount, 3);
        }
        if (n > 0) {
            CheckCountList(work.singletonVars_, varsCount, 1);
            CheckCountList(work.doubletonVars_, varsCount, 2);
            // Every listed free singleton is one; the cheap pass takes off those it cannot use.
            const IntVector& free = work.freeSingletonVars_;
            for (int k = 0; k < free.size_; ++k)
                Expect(varsKeys[free.items_[k]] == TvoBndFr &&
                       varsCount[static_cast<std::size_t>(free.items_[k])] == 1);
        }

        // The empty counters are left out: the count updates count an item that reaches 0 by being
        // removed (a free row, a fixed column), which a recount does not.
        const PresolveProStats& cur = stats.current;
        Expect(cur.consLo == fresh.consLo && cur.consUp == fresh.consUp && cur.consRa == fresh.consRa &&
               cur.consFr == fresh.consFr && cur.consFx == fresh.consFx);
        Expect(cur.varsLo == fresh.varsLo && cur.varsUp == fresh.varsUp && cur.varsRa == fresh.varsRa &&
               cur.varsFr == fresh.varsFr && cur.varsFx == fresh.varsFx);
        Expect(cur.singletonCons == fresh.singletonCons && cur.doubletonCons == fresh.doubletonCons &&
               cur.tripletonCons == fresh.tripletonCons);
        Expect(cur.singletonVars == fresh.singletonVars && cur.doubletonVars == fresh.doubletonVars);
    }
    TVO_CATCH
}

}  // namespace tvo

// Solution pool: construction, admission, objective updates and order, removal, clearing and
// exchange.
#include "solution/solutionpool.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <utility>

#include "rowcol/rowcoldata.h"
#include "solution/solutionpool_lock.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/generation.h"

namespace tvo {

namespace {

// A copy of every entry's solution, built on the given context.
SolutionPoolCopies SolPoolRebuild(const std::vector<SolutionPoolEntry>& entries, Tools* tools) {
    SolutionPoolCopies copies;
    copies.reserve(entries.size());
    for (const SolutionPoolEntry& e : entries) {
        std::unique_ptr<Sol<double>> copy(new Sol<double>(tools));
        *copy = *e.sol_;
        copies.push_back(std::move(copy));
    }
    return copies;
}

// Whether every |a[j] - b[j]| is within tol (a NaN is not). Blocks of eight are tested without a
// branch between their entries; with SSE2 two entries at a time, each difference, its magnitude
// and its comparison rounded as the scalar ones are.
bool SameValues(const double* a, const double* b, int n, double tol) {
    int j = 0;
#if defined(__SSE2__)
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
    const __m128d limit = _mm_set1_pd(tol);
    auto within = [&](int k) {
        const __m128d d = _mm_sub_pd(_mm_loadu_pd(a + k), _mm_loadu_pd(b + k));
        return _mm_cmple_pd(_mm_and_pd(d, magnitude), limit);
    };
    for (; j + 8 <= n; j += 8) {
        const __m128d same =
            _mm_and_pd(_mm_and_pd(within(j), within(j + 2)), _mm_and_pd(within(j + 4), within(j + 6)));
        if (_mm_movemask_pd(same) != 3) return false;
    }
#endif
    for (; j + 4 <= n; j += 4) {
        const bool same = (std::fabs(a[j] - b[j]) <= tol) & (std::fabs(a[j + 1] - b[j + 1]) <= tol) &
                          (std::fabs(a[j + 2] - b[j + 2]) <= tol) & (std::fabs(a[j + 3] - b[j + 3]) <= tol);
        if (!same) return false;
    }
    for (; j < n; ++j)
        if (!(std::fabs(a[j] - b[j]) <= tol)) return false;
    return true;
}

}  // namespace

SolutionPool::SolutionPool(Tools* tools)
    : tools_(tools),
      solStatus_(TvoSolStatUnk),
      nextSolId_(0),
      useLocking_(false),
      numSol_(0),
      maxSol_(1),
      tolRelObj_(0.03),
      tolImprove_(1e-12),
      tolValue_(1e-06),
      generation_(NextGeneration()),
      mutex_(new PoolMutex()) {}

void SolutionPool::Changed() {
    generation_ = NextGeneration();
}

SolutionPool::~SolutionPool() {
    try {
        Exclusive([this] { ClearST(); });
    } catch (...) {
        TvoAssertionFailedNoThrow("solution pool cleared", __PRETTY_FUNCTION__, __FILE__, __LINE__);
    }
}

void SolutionPool::Swap(SolutionPool& other) {
    TVO_TRY {
        Exclusive([&] { SwapST(other); });
    }
    TVO_CATCH
}

// Every copy is rebuilt before anything is exchanged, so running out of memory leaves both pools
// as they were.
void SolutionPool::SwapST(SolutionPool& other) {
    TVO_TRY {
        if (&other == this) return;
        SolutionPoolCopies toThis = other.CopySolutionsST(tools_);
        SolutionPoolCopies toOther = CopySolutionsST(other.tools_);
        SwapWithCopiesST(other, toThis, toOther);
    }
    TVO_CATCH
}

SolutionPoolCopies SolutionPool::CopySolutions(Tools* tools) const {
    return Shared([&] { return CopySolutionsST(tools); });
}

SolutionPoolCopies SolutionPool::CopySolutionsST(Tools* tools) const {
    TVO_TRY {
        return SolPoolRebuild(entries_, tools);
    }
    TVO_CATCH
}

void SolutionPool::SwapWithCopies(SolutionPool& other, SolutionPoolCopies& toThis,
                                  SolutionPoolCopies& toOther) {
    Exclusive([&] { SwapWithCopiesST(other, toThis, toOther); });
}

void SolutionPool::SwapWithCopiesST(SolutionPool& other, SolutionPoolCopies& toThis,
                                    SolutionPoolCopies& toOther) noexcept {
    TVO_ASSERT_NOTHROW(toThis.size() == other.entries_.size() && toOther.size() == entries_.size());
    Changed();
    other.Changed();
    std::swap(solStatus_, other.solStatus_);
    std::swap(nextSolId_, other.nextSolId_);
    std::swap(useLocking_, other.useLocking_);
    std::swap(numSol_, other.numSol_);
    std::swap(maxSol_, other.maxSol_);
    entries_.swap(other.entries_);
    // The copies replace the solutions that came from the other context; those are freed here.
    for (std::size_t k = 0; k < entries_.size(); ++k) entries_[k].sol_ = std::move(toThis[k]);
    for (std::size_t k = 0; k < other.entries_.size(); ++k) other.entries_[k].sol_ = std::move(toOther[k]);
    std::swap(tolRelObj_, other.tolRelObj_);
    std::swap(tolImprove_, other.tolImprove_);
    std::swap(tolValue_, other.tolValue_);
}

bool SolutionPool::Add(const Sol<double>& sol, const RowColData& cons, const RowColData& vars,
                       double objConst, long long nodeId, long long nodeProcessId, SolFound found,
                       bool screen) {
    return Exclusive([&] { return AddST(sol, cons, vars, objConst, nodeId, nodeProcessId, found, screen); });
}

bool SolutionPool::AddST(const Sol<double>& sol, const RowColData& cons, const RowColData& vars,
                         double objConst, long long nodeId, long long nodeProcessId, SolFound found,
                         bool screen) {
    TVO_TRY {
        const int m = sol.GetNumCons();
        const int n = sol.GetNumVars();
        TVO_DEBUG_ASSERT(cons.n_ >= m && vars.n_ >= n);
        const double obj = Objective(cons, vars, objConst, m, sol.GetXs(), n, sol.GetXx());
        if (RefusesST(sol.GetXx(), n, obj, screen)) return false;

        std::unique_ptr<Sol<double>> copy(new Sol<double>(tools_));
        *copy = sol;
        entries_.push_back(SolutionPoolEntry{obj, nextSolId_, nodeId, nodeProcessId, found, std::move(copy)});
        ++nextSolId_;
        SortObjST();
        if (numSol_ + 1 < maxSol_) {
            ++numSol_;
        } else {
            numSol_ = maxSol_;
            entries_.erase(entries_.begin() + maxSol_, entries_.end());
        }
        return true;
    }
    TVO_CATCH
}

double SolutionPool::Objective(const RowColData& cons, const RowColData& vars, double objConst, int m,
                               const double* xs, int n, const double* xx) {
    double obj = objConst;
    const double* slackCost = cons.GetObj();
    const double* cost = vars.GetObj();
    // Unrolled only: the terms are still added one after the other.
#pragma GCC unroll 4
    for (int i = 0; i < m; ++i) obj += slackCost[i] * xs[i];
#pragma GCC unroll 4
    for (int j = 0; j < n; ++j) obj += cost[j] * xx[j];
    return obj;
}

bool SolutionPool::Refuses(const double* xx, int n, double obj, bool screen) const {
    return Shared([&] { return RefusesST(xx, n, obj, screen); });
}

// Both tests only read the pool, so the one that costs a single comparison goes first.
bool SolutionPool::RefusesST(const double* xx, int n, double obj, bool screen) const {
    return !PassesObjTest(obj) || (screen && numSol_ > 0 && IsDuplicate(xx, n, obj));
}

// From the worst entry towards the best, up to the first entry whose objective is clearly below
// obj.
bool SolutionPool::IsDuplicate(const double* xx, int n, double obj) const {
    for (int k = numSol_ - 1; k >= 0; --k) {
        const SolutionPoolEntry& e = entries_[k];
        const double mag = std::max(std::fabs(obj), std::fabs(e.obj_));
        if (mag >= 0.001 && std::fabs(obj - e.obj_) / mag >= tolRelObj_) {
            if (obj > e.obj_) return false;
            continue;
        }
        // A pooled solution with fewer variables cannot be the same solution.
        if (e.sol_->GetNumVars() < n) continue;
        if (SameValues(xx, e.sol_->GetXx(), n, tolValue_)) return true;
    }
    return false;
}

bool SolutionPool::PassesObjTest(double v) const {
    if (numSol_ > 0 && entries_[numSol_ - 1].obj_ > v + tolImprove_) return true;
    return numSol_ < maxSol_;
}

void SolutionPool::UpdateObj(int i, double obj, bool sort) {
    Exclusive([&] { UpdateObjST(i, obj, sort); });
}

void SolutionPool::UpdateObjST(int i, double obj, bool sort) {
    TVO_TRY {
        if (i < 0 || i >= numSol_) TVO_THROW(TvoRetPosBug);
        if (entries_[i].obj_ == obj) return;
        Changed();
        entries_[i].obj_ = obj;
        if (sort) SortObjST();
    }
    TVO_CATCH
}

void SolutionPool::SortObj() {
    Exclusive([this] { SortObjST(); });
}

// Stable, so an entry appended with the objective of others ends up behind them. Moving entries
// cannot fail; a stable sort that finds no spare memory sorts in place.
void SolutionPool::SortObjST() {
    TVO_TRY {
        Changed();
        std::stable_sort(entries_.begin(), entries_.end(), &SolutionPool::CompareObj);
    }
    TVO_CATCH
}

void SolutionPool::Clear() {
    Exclusive([this] { ClearST(); });
}

void SolutionPool::ClearST() {
    TVO_TRY {
        Changed();
        solStatus_ = TvoSolStatUnk;
        entries_.clear();
        numSol_ = 0;
        nextSolId_ = 0;
    }
    TVO_CATCH
}

void SolutionPool::Del(int i) {
    Exclusive([&] { DelST(i); });
}

void SolutionPool::DelST(int i) {
    TVO_TRY {
        if (i < 0 || i >= numSol_) TVO_THROW(TvoRetPosBug);
        Changed();
        entries_.erase(entries_.begin() + i);
        --numSol_;
    }
    TVO_CATCH
}

}  // namespace tvo

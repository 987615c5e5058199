// Solution record: status with its rays, sign change of the duals after a maximization, and the
// per-key statistics. Included by sol.cpp only.
#include <cmath>
#include <cstddef>

#include "solution/sol.h"
#include "solution/solhelpers.h"
#include "tools/exc.h"
#include "tools/trim.h"

namespace tvo {

// Rays exist exactly while the status says primal or dual infeasible.
template <class SolReal>
void Sol<SolReal>::SetSolStatus(TvoSolStatus status) {
    TVO_TRY {
        if (status == TvoSolStatPrimInf || status == TvoSolStatDualInf) {
            AllocRays();
        } else {
            FreeRays();
        }
        solStatus_ = status;
    }
    TVO_CATCH
}

// Sizes the rays to the present m and n; entries that stay keep their values, new ones are 0.
// All room is taken first, so a failure leaves the four rays as they were.
template <class SolReal>
void Sol<SolReal>::AllocRays() {
    TVO_TRY {
        const std::size_t m = static_cast<std::size_t>(numCons_);
        const std::size_t n = static_cast<std::size_t>(numVars_);
        rayCons1_.reserve(m);
        rayCons2_.reserve(m);
        rayVars1_.reserve(n);
        rayVars2_.reserve(n);
        rayCons1_.resize(m, 0);
        rayCons2_.resize(m, 0);
        rayVars1_.resize(n, 0);
        rayVars2_.resize(n, 0);
    }
    TVO_CATCH
}

// Empties the rays and gives their storage back unless the record keeps it; nothing when all four
// are empty already.
template <class SolReal>
void Sol<SolReal>::FreeRays() {
    TVO_TRY {
        if (rayCons1_.empty() && rayCons2_.empty() && rayVars1_.empty() && rayVars2_.empty()) return;
        RealVec* rays[] = {&rayCons1_, &rayCons2_, &rayVars1_, &rayVars2_};
        for (RealVec* ray : rays) {
            ray->clear();
            if (!keepRayStorage_) TrimVectorCapacity(*ray, 0, kSolTrimTrigger, kSolTrimTarget, SolReal(0));
        }
    }
    TVO_CATCH
}

// The duals of a maximization solved as the minimization of the negated objective. 0 - v rather
// than -v, so that zeros of either sign come out as +0.
template <class SolReal>
void Sol<SolReal>::Maximization() {
    TVO_TRY {
        const std::size_t m = static_cast<std::size_t>(numCons_);
        const std::size_t n = static_cast<std::size_t>(numVars_);
        if (dualCons_.size() < m || y_.size() < m) TVO_THROW(TvoRetPosBug);
        const SolReal zero = 0;
        for (std::size_t i = 0; i < m; ++i) {
            dualCons_[i] = zero - dualCons_[i];
            y_[i] = zero - y_[i];
        }
        if (rc_.size() < n) TVO_THROW(TvoRetPosBug);
        for (std::size_t j = 0; j < n; ++j) rc_[j] = zero - rc_[j];
        InvalidateCaches();
    }
    TVO_CATCH
}

namespace {

// Per group: smallest and largest nonzero |primal|, smallest and largest nonzero |dual|. Zeros
// and NaN leave a group as it is.
template <class Stats, class Keys, class Vals>
void SolFoldStats(Stats& stats, int count, const Keys& keys, const Vals& primal, const Vals& dual) {
    typedef typename Stats::value_type Real;
    for (std::size_t k = 0; k < stats.size(); k += 2) {
        stats[k] = static_cast<Real>(1.7976931348623157e308);
        stats[k + 1] = 0;
    }
    for (int i = 0; i < count; ++i) {
        const int group = SolKeyGroup(keys[i]);
        if (group < 0) continue;
        Real* g = &stats[4 * group];
        const Real a = std::fabs(primal[i]);
        if (a > 0) {
            if (a < g[0]) g[0] = a;
            if (a > g[1]) g[1] = a;
        }
        const Real b = std::fabs(dual[i]);
        if (b > 0) {
            if (b < g[2]) g[2] = b;
            if (b > g[3]) g[3] = b;
        }
    }
}

}  // namespace

template <class SolReal>
void Sol<SolReal>::SetUpStats() {
    TVO_TRY {
        SolFoldStats(statCons_, numCons_, ks_, xs_, y_);
        SolFoldStats(statVars_, numVars_, kx_, xx_, rc_);
        statsValid_ = true;
    }
    TVO_CATCH
}

}  // namespace tvo

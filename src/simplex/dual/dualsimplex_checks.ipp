// Cross-checks of one dual iteration: the pivot from both sides, the entering dual slack three
// ways and the leaving basic value against its recomputation. They only raise command flags
// (and DoubleCheckXb restores x_B[r] when it forbids the pivot).
#include <algorithm>
#include <cmath>
#include <ostream>

#include "simplex/dual/dualsimplex.h"
#include "tools/exc.h"
#include "tools/helperarray.h"

namespace tvo {

namespace dualchecks {

// Agreeing digits, with 0 when either value is not finite so that garbage never looks accurate.
template <class R>
int Digits(R a, R b) {
    if (!std::isfinite(a) || !std::isfinite(b)) return 0;
    return AgreeingDigits(a, b);
}

// Iterations between periodic recomputations: a tenth of m + n, kept within [100, 5000].
inline int RecomputePeriod(int m, int n) {
    const int p = static_cast<int>(0.1 * (static_cast<double>(m) + n));
    return std::min(std::max(p, 100), 5000);
}

}  // namespace dualchecks

template <class SimReal>
bool DualSimplex<SimReal>::DoubleCheckPivot(int /*leaving*/, SimReal rowSelf, SimReal colPivot,
                                            SimReal rowPivot) {
    TVO_TRY {
        const int u = this->lu_->GetNumUpdates();
        bool ok = true;
        bool refactor = false;
        if (!std::isfinite(rowSelf) || !std::isfinite(colPivot) || !std::isfinite(rowPivot)) {
            // A broken solve: never let such a pivot reach the factor update.
            ok = false;
            refactor = true;
        } else {
            if (std::fabs(colPivot) > 0.001) {
                const int d = dualchecks::Digits(colPivot, rowPivot);
                refactor = (d < 8 && u > 65) || (d < 6 && u > 42) || (d < 5 && u > 21) || (d < 3 && u > 10);
            } else if (std::fabs(colPivot) < 1e-12) {
                ok = false;
                refactor = true;
            }
            if (std::fabs(rowSelf) <= 0.001) {
                ok = false;
                refactor = true;
            } else {
                const int d =
                    dualchecks::Digits(static_cast<SimReal>(std::fabs(rowSelf)), static_cast<SimReal>(1));
                if ((d < 6 && u > 65) || (d < 5 && u > 42) || (d < 4 && u > 21) || (d < 3 && u > 10))
                    refactor = true;
            }
        }
        if (refactor) simcmd_.Set(SimCmdRefac);
        return ok;
    }
    TVO_CATCH
}

template <class SimReal>
void DualSimplex<SimReal>::DoubleCheckS(SimReal fromDuals, SimReal stored, SimReal fromColumn) {
    TVO_TRY {
        if (std::fabs(fromDuals) <= 0.1) return;
        const double since =
            static_cast<double>(simcmd_.iteration_) - simhistory_->GetLastSet(SimCmdCalcDualSlacks);
        const double p = dualchecks::RecomputePeriod(cons_, vars_);
        const double u = this->lu_->GetNumUpdates();
        const double bigU = std::max(this->lu_->GetMaxUpdates(), 100);
        const int d1 = dualchecks::Digits(fromDuals, stored);
        if ((d1 <= 3 && since > 0.5 * p) || (d1 <= 2 && since > 0.3 * p) || (d1 <= 1 && since > 0.1 * p))
            simcmd_.Set(SimCmdCalcDualSlacks);
        const int d2 = dualchecks::Digits(fromDuals, fromColumn);
        if ((d2 <= 3 && u > 0.5 * bigU) || (d2 <= 2 && u > 0.3 * bigU) || (d2 <= 1 && u > 0.2 * bigU))
            simcmd_.Set(SimCmdRefac);
    }
    TVO_CATCH
}

template <class SimReal>
bool DualSimplex<SimReal>::DoubleCheckXb(bool toLower, int r, SimReal x) {
    TVO_TRY {
        const SimReal tol = static_cast<SimReal>(
            prmdb_->GetElem(simcmd_.IsSet(SimCmdIsPhaseOne) ? TvoPrmDbSimTolDual : TvoPrmDbSimTolPrim)
                .Get(ParamCur));
        SimReal* xb = sol_->ModifyXb();
        const SimReal bigV = xb[r];
        const double u = this->lu_->GetNumUpdates();
        const double bigU = this->lu_->GetMaxUpdates();
        const int iter = simcmd_.iteration_;
        const double s = static_cast<double>(iter) - simhistory_->GetLastSet(SimCmdCalcPrimal);
        const double bigL = dualchecks::RecomputePeriod(cons_, vars_);
        bool ok = true;
        bool recompute = false;
        bool refactor = false;

        if (std::fabs(x) > tol) {
            const int d = dualchecks::Digits(x, bigV);
            if (d < 2) {
                recompute = s > 0.1 * bigL || s > 20;
                refactor = u > 10 || (s <= 0.1 * bigL && u > 0.1 * bigU);
                if (refactor && u > 10) ok = false;
            } else if (d <= 4) {
                const double f = d == 2 ? 0.2 : d == 3 ? 0.3 : 0.5;
                if (s > f * bigL)
                    recompute = true;
                else
                    refactor = u > f * bigU;
            }
        }

        if (!std::isfinite(x)) ok = false;  // a broken recomputation never pivots

        if (ok) {
            const int w = LeavingItem();
            TVO_ASSERT(w >= 0 && w < cons_ + vars_);
            const bool isCons = w < cons_;
            const int k = isCons ? w : w - cons_;
            const FakeRowColData& view = isCons ? *fakecons_ : *fakevars_;
            const int key = view.GetKeys()[k];
            if (toLower) {
                if (key != TvoBndLo && key != TvoBndRa && key != TvoBndFx) {
                    ShowLeavingItem(isCons, k);
                    TVO_THROW(TvoRetPosBug);
                }
                const SimReal lo = view.GetLos()[k];
                const SimReal v = lo - x;
                if (!(v > 0)) {
                    ok = false;
                } else {
                    SimReal t = tol;
                    if (bigV < lo) t = std::min(t, (lo - bigV) / 100);
                    ok = t <= v;
                }
            } else {
                if (key != TvoBndUp && key != TvoBndRa && key != TvoBndFx) TVO_THROW(TvoRetPosBug);
                const SimReal up = view.GetUps()[k];
                const SimReal v = x - up;
                if (!(v > 0)) {
                    ok = false;
                } else {
                    SimReal t = tol;
                    if (bigV > up) t = std::min(t, (bigV - up) / 100);
                    ok = t <= v;
                }
            }
        }

        if (!ok) {
            if (s > 0.05 * bigL)
                recompute = true;
            else if (u > 0.05 * bigU)
                refactor = true;
            if (simhistory_->GetLastSet(SimCmdFailedStability) == iter && u > 10) refactor = true;
            if (std::isfinite(x)) {
                xb[r] = x;
                UpdateXbI(r, tol);
            } else {
                // A broken recomputation never replaces the basic value; recompute them all.
                recompute = true;
            }
        }
        if (recompute) simcmd_.Set(SimCmdCalcPrimal);
        if (refactor) simcmd_.Set(SimCmdRefac);

        const int lastFailed = simhistory_->GetLastSet(SimCmdFailedStability);
        if (simhistory_->Size() == SimHistory::kCapacity &&
            lastFailed > simhistory_->GetLastSet(SimCmdImproveNumerics) &&
            (simhistory_->GetPeriodCount(SimCmdFailedStability) > 50 || iter - lastFailed < 5))
            simcmd_.Set(SimCmdImproveNumerics);
        return ok;
    }
    TVO_CATCH
}

template <class SimReal>
void DualSimplex<SimReal>::ShowLeavingItem(bool isCons, int k) {
    TVO_TRY {
        Log& log = *this->log_;
        if (isCons) {
            log.Logs(TvoStrDebug, LogSrcDualSimplex, __FILE__, __LINE__, false)
                << L"Info on slack :" << std::endl;
            sol_->DisplayConsI(TvoStrDebug, k, nullptr);
            fakecons_->DisplayI(TvoStrDebug, k);
            log.Logs(TvoStrDebug, LogSrcDualSimplex, __FILE__, __LINE__, false)
                << L"Info on slack in price module :" << std::endl;
            steepEdgeSelector_.DisplayConsI(k);
        } else {
            log.Logs(TvoStrDebug, LogSrcDualSimplex, __FILE__, __LINE__, false)
                << L"Info on org :" << std::endl;
            sol_->DisplayVarsI(TvoStrDebug, k, nullptr);
            fakevars_->DisplayI(TvoStrDebug, k);
            log.Logs(TvoStrDebug, LogSrcDualSimplex, __FILE__, __LINE__, false)
                << L"Info on org in price module :" << std::endl;
            steepEdgeSelector_.DisplayVarsI(k);
        }
    }
    TVO_CATCH
}

}  // namespace tvo

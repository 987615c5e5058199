// DualSimplex: the factor inside the dual loop. Refactorization with the repair of a singular
// basis by slacks and the Markowitz-threshold ladders for singular and badly conditioned bases,
// the reordering of the active selector after a factorization, and the numerical analysis that
// decides on raising the threshold or asking for the long double re-solve. Included by
// dualsimplex.cpp only.
#include <algorithm>
#include <cmath>
#include <ostream>

#include "logging/log.h"
#include "simplex/dual/dualsimplex.h"
#include "simplex/simplexinternal.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/param.h"

namespace tvo {

namespace dualrefac {

// How many attempts (factorization plus conditioning check) one refactorization may make.
constexpr int kMaxAttempts = 5;
// At or above this condition estimate the factor counts as badly conditioned.
constexpr double kCondBad = 1e10;

// Depth changes of a ladder rung: keep it, max(20, min(cap, int(share * m))), int(share * m), m.
enum class DepthRule { Keep, Floored, Share, All };

// One rung: below `below` the threshold becomes `to`; dropFactor 0 keeps the drop tolerance,
// otherwise it becomes dropFactor times the tolerance the call started with.
struct Rung {
    double below;
    long double belowL;
    double to;
    long double toL;
    DepthRule depth;
    int cap;
    double share;
    double dropFactor;
};

#define TVO_RUNG(b, t, rule, cap, share, drop) {b, b##L, t, t##L, DepthRule::rule, cap, share, drop}

constexpr Rung kSingularLadder[] = {
    TVO_RUNG(0.01, 0.01, Keep, 0, 0, 0),         TVO_RUNG(0.015, 0.015, Keep, 0, 0, 0),
    TVO_RUNG(0.02, 0.02, Keep, 0, 0, 0),         TVO_RUNG(0.05, 0.05, Floored, 100, 0.1, 0),
    TVO_RUNG(0.08, 0.08, Floored, 150, 0.15, 0), TVO_RUNG(0.12, 0.12, Floored, 200, 0.2, 0),
    TVO_RUNG(0.2, 0.2, Floored, 250, 0.2, 0),    TVO_RUNG(0.25, 0.25, Floored, 300, 0.2, 0),
    TVO_RUNG(0.35, 0.35, Floored, 400, 0.2, 0),  TVO_RUNG(0.45, 0.45, All, 0, 0, 0),
    TVO_RUNG(0.55, 0.55, All, 0, 0, 0),          TVO_RUNG(0.65, 0.65, All, 0, 0, 10),
    TVO_RUNG(0.75, 0.75, All, 0, 0, 100),        TVO_RUNG(0.9, 0.9, All, 0, 0, 1000),
};

constexpr Rung kConditioningLadder[] = {
    TVO_RUNG(0.01, 0.01, Keep, 0, 0, 0),        TVO_RUNG(0.04, 0.04, Keep, 0, 0, 0),
    TVO_RUNG(0.08, 0.08, Floored, 100, 0.1, 0), TVO_RUNG(0.1, 0.1, Floored, 150, 0.15, 0),
    TVO_RUNG(0.2, 0.2, Floored, 200, 0.2, 0),   TVO_RUNG(0.3, 0.3, Share, 0, 0.2, 0),
    TVO_RUNG(0.5, 0.5, Share, 0, 0.2, 0),       TVO_RUNG(0.6, 0.6, Keep, 0, 0, 10),
    TVO_RUNG(0.7, 0.7, Keep, 0, 0, 100),        TVO_RUNG(0.8, 0.8, Keep, 0, 0, 1000),
};

#undef TVO_RUNG

template <class SimReal>
SimReal Below(const Rung& r) {
    return simplexinternal::SimConstOf<SimReal>(r.below, r.belowL);
}

template <class SimReal>
SimReal To(const Rung& r) {
    return simplexinternal::SimConstOf<SimReal>(r.to, r.toL);
}

// Applies the first rung whose bound lies above the threshold; false when none does.
template <class SimReal, std::size_t N>
bool ClimbLadder(Lu<SimReal>& lu, const Rung (&ladder)[N], int m, SimReal t0) {
    const SimReal t = lu.GetMarkoTol();
    for (const Rung& rung : ladder) {
        if (!(t < Below<SimReal>(rung))) continue;
        lu.SetMarkoTol(To<SimReal>(rung));
        const int share = static_cast<int>(rung.share * m);
        switch (rung.depth) {
            case DepthRule::Keep:
                break;
            case DepthRule::Floored:
                lu.SetSearchDepth(std::max(20, std::min(rung.cap, share)));
                break;
            case DepthRule::Share:
                lu.SetSearchDepth(share);
                break;
            case DepthRule::All:
                lu.SetSearchDepth(m);
                break;
        }
        if (rung.dropFactor != 0) lu.SetDropTol(static_cast<SimReal>(rung.dropFactor) * t0);
        return true;
    }
    return false;
}

}  // namespace dualrefac

template <class SimReal>
bool DualSimplex<SimReal>::NoteMarkoRaise(SimReal old) {
    TVO_TRY {
        const SimReal now = this->lu_->GetMarkoTol();
        if (!(now > old)) return false;
        simcmd_.Set(SimCmdRaiseMarko);
        this->log_->Logs(TvoStrInfo, LogSrcDualSimplex, false)
            << L"Increased marko tol from " << old << L" to " << now << std::endl;
        return true;
    }
    TVO_CATCH
}

template <class SimReal>
bool DualSimplex<SimReal>::RaiseMarkoSingular(SimReal t0) {
    TVO_TRY {
        const SimReal old = this->lu_->GetMarkoTol();
        if (!dualrefac::ClimbLadder(*this->lu_, dualrefac::kSingularLadder, cons_, t0)) return false;
        NoteMarkoRaise(old);
        return true;
    }
    TVO_CATCH
}

template <class SimReal>
void DualSimplex<SimReal>::RaiseMarkoConditioning(SimReal t0) {
    TVO_TRY {
        const SimReal old = this->lu_->GetMarkoTol();
        if (dualrefac::ClimbLadder(*this->lu_, dualrefac::kConditioningLadder, cons_, t0))
            NoteMarkoRaise(old);
    }
    TVO_CATCH
}

template <class SimReal>
LuRes DualSimplex<SimReal>::DualLuRefac(bool /*unused*/) {
    TVO_TRY {
        Lu<SimReal>& lu = *this->lu_;
        const SimReal t0 = lu.GetDropTol();
        bool metSingular = false;
        LuRes res = 0;
        // A factorization, the reordering that follows a successful one and the status check.
        // False when the call must return 2.
        auto factorize = [&]() {
            res = this->SimLuRefac(false, false, false, false, nullptr, false);
            if (res == 0) ReOrderBasis();
            const int status = this->GetStatus();
            if (status == TvoRetNumerical) return false;
            if (status != 0) TVO_THROW(status);
            return true;
        };
        for (int attempt = 1;; ++attempt) {
            if (!factorize()) return 2;
            while (res == 1) {
                metSingular = true;
                if (!RaiseMarkoSingular(t0)) {
                    this->SetStatus(TvoRetNumerical);
                    return 2;
                }
                // Each dependent column gives its position to the slack the factor names.
                const int numSing = lu.GetNumSing();
                const IdxPair<int>* sing = lu.GetSing();
                for (int s = 0; s < numSing; ++s) this->RepairSingularPair(sing[s].idx, sing[s].val);
                lu.SetIsFactorized(false);
                if (!factorize()) return 2;
            }

            const SimReal est = lu.GetCondEst();
            const SimReal f = lu.GetMarkoTol();
            bool again = false;
            if (!(est < dualrefac::kCondBad)) {
                if (f < TVO_SIM_CONST(SimReal, 0.8)) {
                    RaiseMarkoConditioning(t0);
                    again = true;
                }
            } else {
                SimReal target = 0;
                if (est > 1e9)
                    target = TVO_SIM_CONST(SimReal, 0.02);
                else if (est > 1e8)
                    target = TVO_SIM_CONST(SimReal, 0.015);
                else if (est > 1e7)
                    target = TVO_SIM_CONST(SimReal, 0.01);
                if (f < target) {
                    lu.SetMarkoTol(target);
                    again = NoteMarkoRaise(f);
                }
            }
            if (!again || attempt >= dualrefac::kMaxAttempts) break;
        }

        if (metSingular) {
            simcmd_.Set(SimCmdCalcObj);
            simcmd_.Set(SimCmdCalcPrimal);
            simcmd_.Set(SimCmdCalcDual);
            simcmd_.Set(SimCmdCalcDualSlacks);
            simcmd_.Set(SimCmdCheckDualFeas);
            simcmd_.Set(SimCmdImproveNumerics);
        }
        lu.SetDropTol(t0);
        return res;
    }
    TVO_CATCH
}

template <class SimReal>
void DualSimplex<SimReal>::ReOrderBasis() {
    TVO_TRY {
        const int* perm = this->lu_->GetBasisPerm();
        if (AppSteepEdgeActive())
            appSteepEdgeSelector_.ReOrder(perm);
        else
            steepEdgeSelector_.ReOrder(perm);
    }
    TVO_CATCH
}

template <class SimReal>
void DualSimplex<SimReal>::AskForQuad() {
    if (!this->GetIsQuad()) simcmd_.Set(SimCmdSwitchToQuad);
}

template <class SimReal>
bool DualSimplex<SimReal>::AnalyzeNumerical(int a) {
    TVO_TRY {
        const SimHistory& h = *simhistory_;
        Lu<SimReal>& lu = *this->lu_;
        const int iter = simcmd_.iteration_;
        const bool isQuad = this->GetIsQuad();
        bool result = false;

        // 1. Trouble beyond saving in this precision. Rejected factor updates count too: a run
        //    whose every pivot is rejected by the factor makes no progress and, since a rejected
        //    update still counts as an iteration, would otherwise never get here.
        bool hopeless = a > 200;
        const double totalLimit = std::max(500.0, 0.1 * iter);
        for (int f : {SimCmdFailedFeasibility, SimCmdSingular, SimCmdFailedPivotStability, SimCmdFailedRay,
                      SimCmdFailedRatio, SimCmdLuReject})
            if (h.GetTotalCount(f) > totalLimit) hopeless = true;
        if (hopeless) {
            if (isQuad)
                result = true;
            else
                AskForQuad();
        }

        // 2. Much recent factor trouble: the re-solve is the remedy while there is one.
        const int bigP = h.GetPeriodCount(SimCmdSingular) + h.GetPeriodCount(SimCmdFailedRatio) +
                         h.GetPeriodCount(SimCmdLuReject) + h.GetPeriodCount(SimCmdFailedRay) + a;
        const int bigT = h.GetTotalCount(SimCmdSingular) + h.GetTotalCount(SimCmdFailedRatio) +
                         h.GetTotalCount(SimCmdLuReject) + h.GetTotalCount(SimCmdFailedRay);
        if ((bigP > 60 || bigT > 100) && !isQuad) {
            AskForQuad();
            return result;
        }

        // 3. Whether to raise the threshold, and how urgently.
        SimReal markoTol = lu.GetMarkoTol();
        bool raise = false;
        bool urgent = false;
        if (simcmd_.IsSet(SimCmdLuReject) && (simcmd_.IsSet(SimCmdSingular) || a > 5)) {
            raise = true;
        } else if (simcmd_.IsSet(SimCmdFailedRay)) {
            raise = true;
            urgent = markoTol < TVO_SIM_CONST(SimReal, 0.3);
        } else if (simcmd_.IsSet(SimCmdLuReject)) {
            if (!(lu.GetNumUpdates() >= 5 && a <= 5)) {
                raise = true;
                urgent = markoTol < TVO_SIM_CONST(SimReal, 0.1);
            }
        }

        // 4. Long runs of failed checks.
        const int stability[] = {SimCmdFailedFeasibility, SimCmdFailedPivotStability, SimCmdFailedStability};
        if (markoTol < TVO_SIM_CONST(SimReal, 0.5)) {
            const int limit = markoTol < TVO_SIM_CONST(SimReal, 0.08) ? 10 : 50;
            for (int f : stability)
                if (iter - h.GetLastUnset(f) > limit && h.GetPeriodCount(f) > limit) raise = true;
        }

        // 5. Many failed checks in the period.
        int periodSum = 0;
        for (int f : stability) periodSum += h.GetPeriodCount(f);
        if (periodSum > 250) {
            if (markoTol <= TVO_SIM_CONST(SimReal, 0.3) || isQuad)
                raise = true;
            else
                AskForQuad();
        }

        // 6. Raises that can wait are spaced out.
        if (!raise) return result;
        if (!urgent &&
            (h.GetPeriodCount(SimCmdRaiseMarko) >= 3 || iter - h.GetLastSet(SimCmdRaiseMarko) <= 100))
            return result;

        // 7. The raise; from 0.1 on the re-solve is asked for as well.
        markoTol = lu.GetMarkoTol();
        if (markoTol >= TVO_SIM_CONST(SimReal, 0.1)) AskForQuad();
        if (markoTol >= TVO_SIM_CONST(SimReal, 0.4)) return result;
        if (markoTol < TVO_SIM_CONST(SimReal, 0.05)) {
            lu.SetMarkoTol(TVO_SIM_CONST(SimReal, 0.05));
        } else if (markoTol < TVO_SIM_CONST(SimReal, 0.1)) {
            lu.SetMarkoTol(TVO_SIM_CONST(SimReal, 0.1));
        } else if (markoTol < TVO_SIM_CONST(SimReal, 0.2)) {
            lu.SetMarkoTol(TVO_SIM_CONST(SimReal, 0.2));
            lu.SetSearchDepth(lu.GetSearchDepth() + 5);
        } else if (markoTol < TVO_SIM_CONST(SimReal, 0.3)) {
            lu.SetMarkoTol(TVO_SIM_CONST(SimReal, 0.3));
            lu.SetSearchDepth(lu.GetSearchDepth() + 5);
        } else {
            lu.SetMarkoTol(TVO_SIM_CONST(SimReal, 0.4));
            lu.SetSearchDepth(lu.GetSearchDepth() + 10);
        }

        // 8. What a raise asks of the main loop.
        if (NoteMarkoRaise(markoTol)) {
            simcmd_.Set(SimCmdCalcObj);
            simcmd_.Set(SimCmdCalcPrimal);
            simcmd_.Set(SimCmdCalcDual);
            simcmd_.Set(SimCmdRefac);
        }
        return result;
    }
    TVO_CATCH
}

}  // namespace tvo

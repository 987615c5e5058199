// DualSimplex: how a run ends. The tests at the end of phase one and at a phase-two point without
// a leaving row, the proof of primal infeasibility when no column enters, the objective cut-off,
// the hand-back of the result after the loop, and the clean-up when an exception passes.
// Included by dualsimplex.cpp only.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "logging/log.h"
#include "matrix/matrix.h"
#include "rowcol/fakerowcoldata.h"
#include "simplex/dual/dualsimplex.h"
#include "simplex/simplexinternal.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/info.h"
#include "tools/param.h"
#include "tools/tools.h"
#include "transform/lptransform.h"

namespace tvo {

namespace {
// How far the primal residual of a point accepted after its optimality tests kept failing may lie
// beyond the widened primal tolerance (accepted points of hard models stay below 100 times), and
// beyond that, what share of the point's largest value it may reach, for the rounding of rows
// whose activities are far above 1e12.
constexpr double kAcceptedResidualFactor = 1e4;
constexpr double kAcceptedResidualShare = 1e-3;

template <class SimReal>
SimReal LargestMagnitude(int count, const SimReal* values) {
    SimReal largest = 0;
    for (int i = 0; i < count; ++i) largest = std::max(largest, std::fabs(values[i]));
    return largest;
}
}  // namespace

template <class SimReal>
bool DualSimplex<SimReal>::HasRemovable() const {
    return this->GetIsShifted() || this->GetIsBoundTight() || this->GetIsPerturbed();
}

template <class SimReal>
void DualSimplex<SimReal>::DropIfOften() {
    if (simhistory_->GetTotalCount(SimCmdRemovePerturb) > 3) this->ClearPerturbLevel();
    if (simhistory_->GetTotalCount(SimCmdRemoveShifts) > 5) this->ClearUseShifting();
}

template <class SimReal>
typename DualSimplex<SimReal>::PassStep DualSimplex<SimReal>::NoLeavingRowPhaseOne(LoopState& st) {
    TVO_TRY {
        const int it = st.it;
        const SimHistory& h = *simhistory_;
        st.troubleCount = 0;
        const bool stale = it - h.GetLastSet(SimCmdCalcDual) > 10 ||
                           it - h.GetLastSet(SimCmdCalcDualSlacks) > 10 ||
                           it - h.GetLastSet(SimCmdCalcPrimal) > 10;

        SimReal d1 = 0, d2 = 0, d3 = 0, d4 = 0, p1 = 0, p2 = 0, p3 = 0, p4 = 0;
        this->SimCheckSolQuality(d1, d2, d3, d4, p1, p2, p3, p4);

        const double tolD = st.tolD;
        const double tolP = st.tolP;
        if (d4 > 0.1 * tolD || d3 > tolD) {
            if (it - h.GetLastSet(SimCmdRefac) > 30) {
                simcmd_.Set(SimCmdRefac);
            } else if (it - h.GetLastSet(SimCmdCalcDual) > 29) {
                simcmd_.Set(SimCmdCalcDual);
                simcmd_.Set(SimCmdCalcDualSlacks);
            } else {
                simcmd_.Set(SimCmdImproveNumerics);
                RaiseMarkoTol(d1 + d2);
            }
        }

        const int k = h.GetPeriodCount(SimCmdFailedRay);
        const double scale = k < 4 ? 0.01 : (k <= 10 ? 0.1 : 1.0);
        const double t1 = scale * st.mx;
        const double t2 = 100.0 * scale * st.mx;
        const bool fails =
            d1 > tolD || d2 > tolD || d3 > t2 || d4 > t1 || p1 > tolP || p2 > tolP || p3 > tolP || p4 > t1;
        if (fails) {
            if (stale) {
                simcmd_.Set(SimCmdCalcDual);
                simcmd_.Set(SimCmdCalcDualSlacks);
                simcmd_.Set(SimCmdCalcPrimal);
            } else {
                simcmd_.Set(SimCmdFailedRay);
                if (it - h.GetLastSet(SimCmdRefac) >= 11) {
                    simcmd_.Set(SimCmdRefac);
                } else if (h.GetPeriodCount(SimCmdFailedRay) > 5 &&
                           (this->GetIsShifted() || this->GetIsPerturbed())) {
                    const bool wasP = this->GetIsPerturbed();
                    const bool wasBT = this->GetIsBoundTight();
                    const bool rp = RemovePerturb(false, 1e-10);
                    if (!wasBT && !wasP && rp) {
                        this->ClearPerturbLevel();
                        this->ClearUseShifting();
                    } else {
                        DropIfOften();
                    }
                } else if (h.GetPeriodCount(SimCmdFailedRay) > 49) {
                    this->status_ = TvoRetNumerical;
                    return PassStep::Leave;
                } else {
                    simcmd_.Set(SimCmdImproveNumerics);
                }
            }
            return PassStep::NextPass;
        }

        int count = 0;
        SimReal sum = 0, max = 0;
        CheckDualFeasible(count, sum, max, false);
        if (count == 0) {
            ScaleTolerances(st, 1.0);
            simcmd_.Set(SimCmdCheckDualFeas);
            SetupPhaseTwo(true);
            simcmd_.Unset(SimCmdIsPhaseOne);
            return PassStep::NextPass;
        }
        // The phase-one optimum keeps dual infeasibilities of the problem's own keys.
        if (!HasRemovable()) {
            if (!st.dualInfChecked) {
                // On badly scaled data phase one can stop with its rows just inside the
                // tolerance while reduced costs stay a few tolerances wrong. The verdict stands
                // only when phase one, continued from this basis with tolerances ten times
                // tighter, ends the same way.
                st.dualInfChecked = true;
                ScaleTolerances(st, 0.1);
                simcmd_.Set(SimCmdRefac);
                simcmd_.Set(SimCmdCalcDual);
                simcmd_.Set(SimCmdCalcDualSlacks);
                simcmd_.Set(SimCmdCalcPrimal);
                return PassStep::NextPass;
            }
            ScaleTolerances(st, 1.0);
            st.solStatus = TvoSolStatDualInf;
            return PassStep::Leave;
        }
        const bool wasP = this->GetIsPerturbed();
        RemovePerturb(true, 1e-10);
        if (this->GetIsBoundTight() && !wasP) RemoveBoundTight(true);
        if (!this->GetIsShifted() && !this->GetIsPerturbed()) DropIfOften();
        return PassStep::NextPass;
    }
    TVO_CATCH
}

template <class SimReal>
void DualSimplex<SimReal>::ScaleTolerances(LoopState& st, double scale) {
    st.tolP = scale * st.tolPRun;
    st.tolD = scale * st.tolDRun;
    st.mx = std::max(st.tolD, st.tolP);
    prmdb_->GetElem(TvoPrmDbSimTolPrim).Get(ParamCur) = st.tolP;
    prmdb_->GetElem(TvoPrmDbSimTolDual).Get(ParamCur) = st.tolD;
}

template <class SimReal>
typename DualSimplex<SimReal>::PassStep DualSimplex<SimReal>::NoLeavingRowPhaseTwo(LoopState& st) {
    TVO_TRY {
        if (!simcmd_.IsSet(SimCmdIsDualFeas)) TVO_THROW(TvoRetPosBug);
        const int it = st.it;
        const SimHistory& h = *simhistory_;
        const bool hot = this->GetHotStart();
        const int limit = hot ? 80 : 50;
        bool stale = false;
        if (it - h.GetLastSet(SimCmdCalcDual) > limit || it - h.GetLastSet(SimCmdCalcDualSlacks) > limit ||
            it - h.GetLastSet(SimCmdCalcPrimal) > limit) {
            simcmd_.Set(SimCmdCalcDual);
            simcmd_.Set(SimCmdCalcDualSlacks);
            simcmd_.Set(SimCmdCalcPrimal);
            stale = true;
        }
        if (this->GetRemovePerturbAtOpt() && HasRemovable()) {
            const bool wasP = this->GetIsPerturbed();
            const bool wasBT = this->GetIsBoundTight();
            RemovePerturb(true, 1e-10);
            prmint_->GetElem(TvoPrmIntSimPerturbLevel).Get(ParamCur) = 0;
            if (wasBT && !wasP) RemoveBoundTight(false);
            if (!wasBT && !wasP) DropIfOften();
            stale = true;
        }
        if (stale) {
            if (!hot) {
                simcmd_.Set(SimCmdCalcDual);
                simcmd_.Set(SimCmdCalcDualSlacks);
                simcmd_.Set(SimCmdCalcPrimal);
            }
            if (this->lu_->GetNumUpdates() > (hot ? 100 : 20)) simcmd_.Set(SimCmdRefac);
            simcmd_.Set(SimCmdFailedOpt);
            return PassStep::NextPass;
        }

        const int u = this->lu_->GetNumUpdates();
        SimReal d1 = 0, d2 = 0, d3 = 0, d4 = 0, p1 = 0, p2 = 0, p3 = 0, p4 = 0;
        this->SimCheckSolQuality(d1, d2, d3, d4, p1, p2, p3, p4);

        const double tolD = st.tolD;
        const double tolP = st.tolP;
        const bool exact = !(d1 > tolD || d2 > tolD || d3 > tolD || d4 > 0.01 * tolD || p1 > tolP ||
                             p2 > tolP || p3 > tolP || p4 > 0.01 * tolP);
        double aP = tolP;
        double aD = tolD;
        // The threshold first: the estimate is a pass over the factor's pivots.
        if (u < 10 && this->lu_->GetMarkoTol() > 0.5 && this->lu_->GetCondEst() > 1e10) {
            aP = 10 * tolP;
            aD = 10 * tolD;
        }
        if (h.GetTotalCount(SimCmdFailedOpt) >= 5) {
            aP *= 10;
            aD *= 10;
        }
        const bool relaxed = d1 <= tolD && d2 <= tolD &&
                             !(d3 > tolD || d4 > aD || p1 > tolP || p2 > tolP || p3 > tolP || p4 > aP);
        if (exact || relaxed) {
            st.solStatus = TvoSolStatOpt;
            this->xbinsol_ = true;
            return PassStep::Leave;
        }

        simcmd_.Set(SimCmdFailedOpt);
        const int failed = h.GetTotalCount(SimCmdFailedOpt);
        if (failed > 19) {
            // After twenty tries the point stands with the figures its basis gives, unless its
            // basic values miss their rows by far more than any tolerance or rounding: then the
            // basis's solves are beyond its precision (a row near 1e9 missed by 1.4e14 through
            // every refactoring, in both precisions) and the point is no point of the LP.
            if (p4 > kAcceptedResidualFactor * aP &&
                p4 > kAcceptedResidualShare * std::max(LargestMagnitude(this->cons_, sol_->GetXs()),
                                                       LargestMagnitude(this->vars_, sol_->GetXx()))) {
                this->status_ = TvoRetNumerical;
                return PassStep::Leave;
            }
            st.solStatus = TvoSolStatOpt;
            this->xbinsol_ = true;
            return PassStep::Leave;
        }
        if (failed > 9) simcmd_.Set(this->GetIsQuad() ? SimCmdImproveNumerics : SimCmdSwitchToQuad);
        simcmd_.Set(SimCmdCheckDualFeas);
        simcmd_.Set(SimCmdCalcPrimal);
        if (u > 5) simcmd_.Set(SimCmdRefac);
        return PassStep::NextPass;
    }
    TVO_CATCH
}

template <class SimReal>
bool DualSimplex<SimReal>::CutOffReachedBy(double v) const {
    TVO_TRY {
        double up = prmdb_->GetElem(TvoPrmDbSimObjUpCut).Get(ParamCur);
        double lo = -DBL_MAX;
        // The value in the host's terms, as the objective items report it: the host hands a
        // maximization over with costs and constant negated, so only the sign turns back.
        const double c0 = this->objconst_;
        double z = v - c0;
        if (this->lptransform_ != nullptr) z /= this->lptransform_->GetObjScale();
        z += c0;
        if (prmint_->GetElem(TvoPrmIntObjSense).Get(ParamCur) == TvoObjSenseMax) z = -z;
        if (this->infoint_->Item(TvoInfoIntIsDualized).Value() != 0) {
            z = -z;
            up = DBL_MAX;
            lo = prmdb_->GetElem(TvoPrmDbSimObjLoCut).Get(ParamCur);
        }
        return !(z + 1e-15 < up && lo < z - 1e-15);
    }
    TVO_CATCH
}

template <class SimReal>
double DualSimplex<SimReal>::DualBoundOf(double v) const {
    TVO_TRY {
        double bound = v;
        auto deduct = [&](int count, const char* status, const SimReal* x, const SimReal* d,
                          const FakeRowColData& view) {
            const char* keys = view.GetKeys();
            const double* los = view.GetLos();
            const double* ups = view.GetUps();
            for (int i = 0; i < count && std::isfinite(bound); ++i) {
                const char s = status[i];
                if (s == TvoStaBa || s == TvoStaFx) continue;
                const double di = static_cast<double>(d[i]);
                const bool wrong = s == TvoStaLo ? di < 0.0 : s == TvoStaUp ? di > 0.0 : di != 0.0;
                if (!wrong) continue;
                // A positive reduced cost gains at the lower bound, a negative one at the upper.
                const bool toLower = di > 0;
                if (toLower ? !simplexinternal::HasLower(keys[i]) : !simplexinternal::HasUpper(keys[i])) {
                    bound = -std::numeric_limits<double>::infinity();
                    return;
                }
                const double xi = static_cast<double>(x[i]);
                bound -= toLower ? di * (xi - los[i]) : -di * (ups[i] - xi);
            }
        };
        deduct(cons_, sol_->GetKs(), sol_->GetXs(), sol_->GetY(), *fakecons_);
        deduct(vars_, sol_->GetKx(), sol_->GetXx(), sol_->GetRc(), *fakevars_);
        return bound;
    }
    TVO_CATCH
}

template <class SimReal>
double DualSimplex<SimReal>::DualObjective(bool noconst, double& magnitude) const {
    TVO_TRY {
        // At any point of the rows c'x = d'x for d = c - A'y: with the basic items' reduced costs
        // zero, the nonbasic items' terms give the basis's value without its basic values.
        long double sum = noconst ? 0.0L : static_cast<long double>(this->objconst_);
        long double size = std::fabs(sum);
        auto add = [&](int count, const char* status, const SimReal* x, const SimReal* d) {
            for (int i = 0; i < count; ++i) {
                if (status[i] == TvoStaBa) continue;
                const long double term = static_cast<long double>(d[i]) * static_cast<long double>(x[i]);
                sum += term;
                size += std::fabs(term);
            }
        };
        add(cons_, sol_->GetKs(), sol_->GetXs(), sol_->GetY());
        add(vars_, sol_->GetKx(), sol_->GetXx(), sol_->GetRc());
        magnitude = static_cast<double>(size);
        return static_cast<double>(sum);
    }
    TVO_CATCH
}

template <class SimReal>
typename DualSimplex<SimReal>::CutOff DualSimplex<SimReal>::CutOffConfirmed(bool phaseOne, LoopState* st) {
    TVO_TRY {
        if (!CutOffReachedBy(simcmd_.value_)) return CutOff::NotReached;
        // The running value may have drifted: the cut-off counts only on a fresh one.
        const double fresh = static_cast<double>(this->SimCalcObj(phaseOne));
        if (!CutOffReachedBy(fresh)) return CutOff::NotReached;
        // Shifted or perturbed costs make the value the modified problem's: its reduced costs
        // have the right sign for those costs only, and the true costs' value may lie below the
        // cut-off by far more than any gap (shifts near 1e2 on costs of rows near 1e8).
        if (this->GetIsShifted() || this->GetIsPerturbed()) return CutOff::Unproven;
        // A ratio test that leaves a small pivot-row entry out still moves its reduced cost by
        // the step: with costs near 1e5 and entries near 1e-8 the sign turns by far more than
        // the tolerance, and the basis value of items far from their better bound is no bound.
        // The basic values and the duals are updated by each pivot and drift: a warm-started
        // trial on a big-M program held rows 1e9 off their activities and a basic column's reduced
        // cost at 0.7, its c'x 1e3 above the node LP's optimum. The two values agree only where the
        // basis's values and duals do; the proof takes the lower one less their disagreement, and
        // where that misses the cut-off both are recomputed (at most every tenth iteration) and
        // the test is taken again.
        double magnitude = 0.0;
        const double dualValue = DualObjective(phaseOne, magnitude);
        const double disagreement = std::fabs(fresh - dualValue);
        double value = std::min(fresh, dualValue);
        if (disagreement > 1e-9 * std::max({1.0, std::fabs(fresh), magnitude})) value -= disagreement;
        if (!CutOffReachedBy(value)) {
            if (st == nullptr || (st->cutOffFreshIt >= 0 && st->it - st->cutOffFreshIt < 10))
                return CutOff::Unproven;
            st->cutOffFreshIt = st->it;
            simcmd_.Set(SimCmdCalcDual);
            simcmd_.Set(SimCmdCalcPrimal);
            simcmd_.Set(SimCmdCalcObj);
            return CutOff::Stale;
        }
        const double bound = DualBoundOf(value);
        return std::isfinite(bound) && CutOffReachedBy(bound) ? CutOff::Proven : CutOff::Unproven;
    }
    TVO_CATCH
}

template <class SimReal>
typename DualSimplex<SimReal>::PassStep DualSimplex<SimReal>::CutOffTest(LoopState& st) {
    TVO_TRY {
        const CutOff cutOff = CutOffConfirmed(false, &st);
        if (cutOff == CutOff::NotReached) return PassStep::Go;
        if (cutOff == CutOff::Stale) return PassStep::NextPassNoAdd;
        if (!HasRemovable()) {
            // Not a result yet: the loop goes on until the duals prove it or the run ends.
            if (cutOff == CutOff::Unproven) return PassStep::Go;
            this->status_ = TvoRetObjLimit;
            return PassStep::Leave;
        }
        const bool wasP = this->GetIsPerturbed();
        const bool wasBT = this->GetIsBoundTight();
        const bool rp = RemovePerturb(false, 1e-10);
        if (wasBT) {
            if (!wasP) RemoveBoundTight(true);
            return PassStep::NextPassNoAdd;
        }
        if (wasP) return PassStep::NextPassNoAdd;
        DropIfOften();
        if (rp && prmint_->GetElem(TvoPrmIntSimObjCutNoSol).Get(ParamCur) == 1) {
            // The in-place correction looks only at the shifted entries, and the value that
            // reached the cut-off is the shifted problem's: with large coefficients the basis can
            // be dual infeasible for the true costs, its value then no bound at all. With no new
            // shifts allowed, the next pass confirms the cut-off on fresh, checked duals.
            this->ClearPerturbLevel();
            this->ClearUseShifting();
            simcmd_.Set(SimCmdCalcDual);
            simcmd_.Set(SimCmdCheckDualFeas);
            simcmd_.Set(SimCmdCalcObj);
        }
        return PassStep::NextPassNoAdd;
    }
    TVO_CATCH
}

template <class SimReal>
typename DualSimplex<SimReal>::PassStep DualSimplex<SimReal>::FailedRatio(LoopState& st) {
    TVO_TRY {
        const int total = simhistory_->GetTotalCount(SimCmdFailedRatio);
        const double tolD = st.tolD;
        if (simcmd_.IsSet(SimCmdIsPhaseOne)) {
            simcmd_.Set(SimCmdImproveNumerics);
            simcmd_.Set(SimCmdCalcPrimal);
            simcmd_.Set(SimCmdCalcDual);
            simcmd_.Set(SimCmdRefac);
            if (total > 50) {
                this->status_ = TvoRetNumerical;
                return PassStep::Leave;
            }
            return PassStep::Go;
        }

        SimReal d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        int i1 = 0, i2 = 0, flips = 0;
        this->SimCheckDualSolQuality(d1, d2, d3, d4, i1, i2, flips, false, nullptr);
        if (d1 > tolD || d2 > tolD || d3 > tolD || d4 > 0.1 * tolD) {
            simcmd_.Set(SimCmdCalcPrimal);
            simcmd_.Set(SimCmdCalcDual);
            simcmd_.Set(SimCmdRefac);
            if (total > 5) {
                simcmd_.Set(SimCmdImproveNumerics);
                if (total > 50) {
                    this->status_ = TvoRetNumerical;
                    return PassStep::Leave;
                }
            }
            return PassStep::Go;
        }

        // In long double a proof the pivot row misses may still stand on the ray's full form.
        if (!PivotRowProvesInfeasible(tolD) && !(this->GetIsQuad() && FullRayProvesInfeasible(tolD))) {
            simcmd_.Set(SimCmdCalcPrimal);
            simcmd_.Set(SimCmdCalcDual);
            simcmd_.Set(SimCmdRefac);
            if (this->GetIsQuad()) {
                smallPivotItem_ = LeavingItem();
                simcmd_.Set(SimCmdImproveNumerics);
                if (total > 50) {
                    this->status_ = TvoRetNumerical;
                    return PassStep::Leave;
                }
            } else {
                simcmd_.Set(SimCmdSwitchToQuad);
            }
            return PassStep::Go;
        }

        if (!HasRemovable()) {
            st.solStatus = TvoSolStatPrimInf;
            return PassStep::Leave;
        }
        const bool wasP = this->GetIsPerturbed();
        const bool wasBT = this->GetIsBoundTight();
        const bool rp = RemovePerturb(true, 1e-10);
        if (wasBT && !wasP) RemoveBoundTight(false);
        if (!wasBT && !wasP) {
            if (rp) {
                this->ClearPerturbLevel();
                this->ClearUseShifting();
            }
            DropIfOften();
        }
        return PassStep::Go;
    }
    TVO_CATCH
}

template <class SimReal>
void DualSimplex<SimReal>::EndRun(LoopState& st) {
    TVO_TRY {
        ScaleTolerances(st, 1.0);
        if (this->status_ == 0 && (st.solStatus == TvoSolStatOpt || st.solStatus == TvoSolStatDualFeas) &&
            CutOffConfirmed(simcmd_.IsSet(SimCmdIsPhaseOne), nullptr) == CutOff::Proven)
            this->status_ = TvoRetObjLimit;

        // An infeasibility found in double is confirmed by the long double re-solve.
        if (!this->GetIsQuad() && prmint_->GetElem(TvoPrmIntSimUseQuadInf).Get(ParamCur) == 1 &&
            (st.solStatus == TvoSolStatPrimInf || st.solStatus == TvoSolStatDualInf)) {
            this->SetSwitchToQuad();
            simcmd_.Unset(SimCmdSwitchToQuad);
            if (!this->GetIsPerturbed()) this->SetHotStart(true);
            st.solStatus = TvoSolStatUnk;
        }

        alphaQ_.size_ = 0;
        rhoR_.size_ = 0;
        alphaR_.size_ = 0;
        spikeColumn_.size_ = 0;
        boundSwapColumn_.size_ = 0;
        sol_->SetSolStatus(st.solStatus);
        UpdateInfo(st.solStatus, st.it);

        if (!this->GetSwitchToQuad()) {
            Log& log = *this->log_;
            Info<long long>& ii = *this->infoint_;
            Info<double>& id = *this->infodb_;
            if (!this->noendlog_) {
                log.Logs(TvoStrLog, LogSrcDualSimplex, TvoWhereOptSimDualStatus, *prmint_, *prmdb_, ii, id,
                         false)
                    << L"" << std::endl;
                const bool nomodule = prmint_->GetElem(TvoPrmIntLogNoModuleMessage).Get(ParamCur) != 0;
                std::wostream& os = log.Logs(TvoStrLog, LogSrcDualSimplex, TvoWhereOptSimDualEnd, *prmint_,
                                             *prmdb_, ii, id, nomodule);
                if (!nomodule) os << L"" << std::endl;
            } else {
                log.Logs(TvoStrLog, LogSrcDualSimplex, TvoWhereOptSimDualEnd, *prmint_, *prmdb_, ii, id,
                         true);
            }
        }
    }
    TVO_CATCH
}

template <class SimReal>
void DualSimplex<SimReal>::HandBack(LoopState& /*st*/) {
    TVO_TRY {
        const int status = this->status_;
        const bool phaseOneSeen = simcmd_.WasSet(SimCmdIsPhaseOne);
        // The end of the run reads the basic values but writes none: they are still in the
        // solution unless the phase change or a removal below moves them.
        bool xbInSol = this->xbinsol_;
        this->xbinsol_ = false;
        if (status == 0) {
            if (!this->GetSwitchToQuad()) {
                if (!phaseOneSeen) this->SetPrimValid(true);
                this->SetDualValid(true);
                this->SetLuValid(true);
            }
        } else {
            if (!phaseOneSeen && !this->GetIsBoundTight()) this->SetPrimValid(true);
            if (!this->GetIsPerturbed() && !this->GetIsShifted()) this->SetDualValid(true);
            if (status != TvoRetNumerical) {
                if (status == TvoRetObjLimit &&
                    prmint_->GetElem(TvoPrmIntSimObjCutNoSol).Get(ParamCur) == 1) {
                    this->infoint_->Item(TvoInfoIntBasSolSta).Value() = 0;
                    this->SetPrimValid(false);
                    this->SetDualValid(false);
                    this->SetLuValid(false);
                } else {
                    this->SetLuValid(true);
                }
            }
            fakecons_->RevertFakes();
            fakevars_->RevertFakes();
            objCopiesDue_ = false;
        }

        if (phaseOneSeen) {
            SetupPhaseTwo(true);
            xbInSol = false;
        }

        if (!this->GetSwitchToQuad() || this->GetIsQuad()) {
            const bool perturbed = this->GetIsPerturbed();
            const bool boundTight = this->GetIsBoundTight();
            const bool shifted = this->GetIsShifted();
            if (boundTight) RemoveBoundTight(true);
            if (perturbed || shifted) {
                RemoveBoundTight(false);
                RemovePerturb(true, 1e-10);
            }
            if (boundTight || perturbed || shifted) xbInSol = false;
        }

        fakecons_->RevertFakes();
        fakevars_->RevertFakes();
        objCopiesDue_ = false;
        if (xbInSol) {
            // The copy's record on the solution without the copy itself.
            (void)sol_->ModifyXs();
            (void)sol_->ModifyXx();
        } else {
            this->SimCopyXbToSol();
        }

        if (status == TvoRetUserTerm) Tools::ResetCtrlC();

        // The final weights seed the next run's selector of the same kind.
        if (cons_ > 0) {
            const int price = this->GetHotStart()
                                  ? prmint_->GetElem(TvoPrmIntSimDualPriceHotstart).Get(ParamCur)
                                  : prmint_->GetElem(TvoPrmIntSimDualPrice).Get(ParamCur);
            if (price == TvoSimPriceAppSteep)
                this->lu_->SaveDualWeights(appSteepEdgeSelector_.GetWeights(), 2);
            else if ((price == TvoSimPriceFree || price == TvoSimPriceSteep) &&
                     !steepEdgeSelector_.StoredWeightsCurrent())
                this->lu_->SaveDualWeights(steepEdgeSelector_.GetWeights(), 1);
        }

        sol_->SetDefined();
        sol_->SetSolStatus(static_cast<TvoSolStatus>(this->infoint_->Item(TvoInfoIntBasSolSta).Value()));
    }
    TVO_CATCH
}

namespace dualterminate {

// Runs one step of the clean-up; its failure is dropped so that the failure on its way out stays
// the one reported. Thread cancellation and interruption pass.
template <class F>
void Quietly(F step) {
    try {
        step();
    } catch (...) {
        ExcCurrentCode();
    }
}

}  // namespace dualterminate

template <class SimReal>
void DualSimplex<SimReal>::CleanUpAfterFailure(LoopState& st) {
    using dualterminate::Quietly;
    this->xbinsol_ = false;
    ScaleTolerances(st, 1.0);
    Quietly([&] { RemovePerturb(false, 1e-10); });
    Quietly([&] {
        if (simcmd_.WasSet(SimCmdIsPhaseOne)) SetupPhaseTwo(true);
    });
    // Only phase one installs temporary keys and bounds; none may outlive the run.
    for (FakeRowColData* view : {fakecons_, fakevars_}) {
        Quietly([&] {
            view->RevertFakesLo();
            view->RevertFakesUp();
            view->RevertFakesKeys();
        });
    }
    if (this->orgcons_ != nullptr) fakecons_->SetRowColData(this->orgcons_);
    if (this->orgvars_ != nullptr) fakevars_->SetRowColData(this->orgvars_);
    Quietly([&] { UpdateInfo(st.solStatus, st.it); });
    for (TvoWhere where : {TvoWhereOptSimDualStatus, TvoWhereOptSimDualEnd}) {
        Quietly([&] {
            this->log_->Logs(TvoStrLog, LogSrcDualSimplex, where, *prmint_, *prmdb_, *this->infoint_,
                             *this->infodb_, false)
                << L"" << std::endl;
        });
    }
}

}  // namespace tvo

// DualSimplex: the main loop. Work is requested by raising flags in the command record; every
// pass carries out the pending requests in a fixed order, checks dual feasibility when asked,
// logs and tests the limits, then runs one iteration whose outcome raises new requests.
// Included by dualsimplex.cpp only.
#include <algorithm>
#include <cmath>

#include "logging/log.h"
#include "rowcol/fakerowcoldata.h"
#include "simplex/dual/dualsimplex.h"
#include "simplex/dualcheckmemo.h"
#include "simplex/simplexinternal.h"
#include "simplex/solfeas.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/info.h"
#include "tools/param.h"
#include "tools/tools.h"
#include "transform/lptransform.h"

namespace tvo {

namespace dualloop {
constexpr int kMaxIdlePasses = 10000;
}  // namespace dualloop

template <class SimReal>
void DualSimplex<SimReal>::Optimize(bool /*unused*/) {
    TVO_TRY {
        LoopState st{};
        StartRun(st);
        try {
            StartRequests(st);
            // Passes that end without a pivot: phase changes and checks that undo each other
            // (seen under a dual tolerance far below what the rows' scale holds) would otherwise
            // run without end, as they count no iteration against the limit.
            int idle = 0;
            int lastIt = st.it;
            while (this->status_ == 0) {
                const PassStep step = RunPass(st);
                if (step == PassStep::Leave) break;
                if (step == PassStep::NextPass) simhistory_->Add(simcmd_);
                idle = st.it == lastIt ? idle + 1 : 0;
                lastIt = st.it;
                if (idle > dualloop::kMaxIdlePasses) this->status_ = TvoRetNumerical;
            }
            EndRun(st);
        } catch (const std::exception&) {
            // The views must read the problem's data again and the end events be written before
            // the failure travels on; a failure of the clean-up never replaces this one.
            CleanUpAfterFailure(st);
            throw;
        }
        HandBack(st);
    }
    TVO_CATCH
}

template <class SimReal>
void DualSimplex<SimReal>::StartRun(LoopState& st) {
    TVO_TRY {
        st.it = static_cast<int>(this->infoint_->Item(TvoInfoIntSimDualIter).Value());
        st.troubleCount = 0;
        st.changed = false;
        st.firstPass = true;
        st.deferPerturb = false;
        st.noShiftYet = false;
        st.solStatus = TvoSolStatUnk;
        st.refacDone = false;
        st.dualDone = false;
        st.cutOffFreshIt = -1;
        st.primalPeriod = std::min(5000, std::max(500, static_cast<int>(0.3 * cons_)));
        st.dualPeriod = std::min(10000, std::max(1000, static_cast<int>(0.1 * vars_)));
        st.nInfBefore = 0;
        st.tolP = prmdb_->GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
        st.tolD = prmdb_->GetElem(TvoPrmDbSimTolDual).Get(ParamCur);
        st.mx = std::max(st.tolD, st.tolP);
        st.tolPRun = st.tolP;
        st.tolDRun = st.tolD;
        st.dualInfChecked = false;
        this->lu_->ResetSolveStats();
        simhistory_->Reset(true);
        // A check kept by an earlier run was measured over that run's matrix.
        this->dualcheckrun_ = this->dualcheckmemo_ != nullptr ? this->dualcheckmemo_->Begin() : 0;

        const bool nomodule = prmint_->GetElem(TvoPrmIntLogNoModuleMessage).Get(ParamCur) != 0;
        const bool silent = this->nostartlog_ || nomodule;
        std::wostream& os = this->log_->Logs(TvoStrLog, LogSrcDualSimplex, TvoWhereOptSimDualStart, *prmint_,
                                             *prmdb_, *this->infoint_, *this->infodb_, silent);
        if (!silent) os << L"" << std::endl;

        InitSelector();
    }
    TVO_CATCH
}

template <class SimReal>
void DualSimplex<SimReal>::StartRequests(LoopState& st) {
    TVO_TRY {
        simcmd_.Set(SimCmdCalcObj);
        if (!this->GetPrimValid())
            simcmd_.Set(SimCmdCalcPrimal);
        else
            simcmd_.Unset(SimCmdCalcPrimal);
        if (!this->GetDualValid()) {
            simcmd_.Set(SimCmdCalcDual);
            simcmd_.Set(SimCmdCalcDualSlacks);
        } else {
            simcmd_.Unset(SimCmdCalcDual);
            simcmd_.Unset(SimCmdCalcDualSlacks);
        }
        simcmd_.Set(SimCmdCheckDualFeasLight);
        if (!this->GetLuValid())
            simcmd_.Set(SimCmdRefac);
        else
            simcmd_.Unset(SimCmdRefac);
        this->SetPrimValid(false);
        this->SetDualValid(false);
        this->SetLuValid(false);

        if (this->GetUseBoundTight())
            EnterBoundTight();
        else
            this->ClearIsBoundTight();

        if (!this->GetIsPerturbed()) {
            const PerturbTiming timing = PerturbTimingAtStart(this->GetHotStart(), this->GetPerturbLevel());
            if (timing == PerturbTiming::Now) Perturb();
            st.deferPerturb = timing == PerturbTiming::Deferred;
        }

        st.noShiftYet = !this->GetHotStart();
        steepEdgeSelector_.SetFlag(useLengthFactors_);
        if (!simcmd_.IsSet(SimCmdCalcPrimal)) RecalcQueue();
        this->lu_->SetMaxUpdates(std::min(2000, static_cast<int>(cons_ / 200.0 + 100)));
        st.troubleCount = 0;
    }
    TVO_CATCH
}

template <class SimReal>
typename DualSimplex<SimReal>::PassStep DualSimplex<SimReal>::RunPass(LoopState& st) {
    TVO_TRY {
        simcmd_.iteration_ = st.it;

        if (prmint_->GetElem(TvoPrmIntUseCtrlC).Get(ParamCur) == 1 && Tools::GetCtrlC() != 0) {
            this->status_ = TvoRetUserTerm;
            return PassStep::Leave;
        }
        RemoveNearIterLimit(st.it);
        if (st.it >= prmint_->GetElem(TvoPrmIntSimMaxIter).Get(ParamCur)) {
            this->log_->Logs(TvoStrInfo, LogSrcDualSimplex, false)
                << L"Aborting dual simplex optimizer due to maximum iteration limit reached" << std::endl;
            this->status_ = TvoRetSimIterLimit;
            return PassStep::Leave;
        }

        simcmd_.state_ = 2;
        alphaQ_.size_ = 0;
        rhoR_.size_ = 0;
        alphaR_.size_ = 0;
        spikeColumn_.size_ = 0;
        boundSwapColumn_.size_ = 0;
        st.refacDone = false;
        st.dualDone = false;
        st.changed = false;

        if (st.troubleCount > 10 || simcmd_.IsSet(SimCmdSingular) || simcmd_.IsSet(SimCmdFailedFeasibility) ||
            simcmd_.IsSet(SimCmdFailedPivotStability) || simcmd_.IsSet(SimCmdLuReject))
            simcmd_.Set(SimCmdImproveNumerics);
        if (simcmd_.IsSet(SimCmdImproveNumerics)) {
            if (AnalyzeNumerical(st.troubleCount) && this->status_ == 0) {
                this->status_ = TvoRetNumerical;
                return PassStep::Leave;
            }
            simcmd_.Unset(SimCmdImproveNumerics);
            st.changed = true;
        }
        if (simcmd_.IsSet(SimCmdRefac)) {
            DualLuRefac(false);
            if (this->status_ != 0) return PassStep::Leave;
            simcmd_.Unset(SimCmdRefac);
            st.changed = true;
            st.refacDone = true;
        }
        if (!this->GetIsQuad() && simcmd_.IsSet(SimCmdSwitchToQuad)) {
            this->SetUseShifting();
            this->SetSwitchToQuad();
            simcmd_.Unset(SimCmdSwitchToQuad);
            if (!this->GetIsPerturbed()) this->SetHotStart(true);
            return PassStep::Leave;
        }
        if (simcmd_.IsSet(SimCmdSwitchToPrimal)) return PassStep::Leave;

        if (st.deferPerturb && DeferredPerturbDue(st.it)) {
            if (!this->GetIsPerturbed()) Perturb();
            st.deferPerturb = false;
        }
        if (st.noShiftYet && st.it > 10) st.noShiftYet = false;

        RecomputeRequested(st);

        if (simcmd_.IsSet(SimCmdCheckDualFeas) || simcmd_.IsSet(SimCmdCheckDualFeasLight)) {
            const PassStep step = DualCheck(st);
            if (step != PassStep::Go) return step;
        }

        if (simcmd_.IsSet(SimCmdDoPhaseOne)) {
            SetupPhaseOne();
            simcmd_.Set(SimCmdCalcDual);
            simcmd_.Set(SimCmdCalcDualSlacks);
            simcmd_.Set(SimCmdCalcPrimal);
            SimReal* xb = sol_->ModifyXb();
            for (int p = 0; p < cons_; ++p) xb[p] = 0;
            simcmd_.Set(SimCmdCalcObj);
            simcmd_.Unset(SimCmdDoPhaseOne);
            simcmd_.Set(SimCmdIsPhaseOne);
            st.solStatus = TvoSolStatUnk;
            return PassStep::NextPass;
        }

        const PassStep logged = LogPoint(st);
        if (logged != PassStep::Go) return logged;

        st.nInfBefore = GetNumberPrimalInf();
        const int r = SelectRow();
        if (r < 0)
            return simcmd_.IsSet(SimCmdIsPhaseOne) ? NoLeavingRowPhaseOne(st) : NoLeavingRowPhaseTwo(st);
        return Iterate(st, r);
    }
    TVO_CATCH
}

template <class SimReal>
void DualSimplex<SimReal>::RemoveNearIterLimit(int it) {
    TVO_TRY {
        if (it + 5 != prmint_->GetElem(TvoPrmIntSimMaxIter).Get(ParamCur) || !HasRemovable()) return;
        const bool rp = RemovePerturb(false, 1e-10);
        bool recheck = !rp;
        if (this->GetIsBoundTight()) {
            const int rb = RemoveBoundTight(true);
            recheck = !rp || rb != 0;
        }
        if (recheck) {
            simcmd_.Set(SimCmdCheckDualFeas);
            simcmd_.Set(SimCmdCalcObj);
        }
        this->ClearPerturbLevel();
        this->ClearUseShifting();
    }
    TVO_CATCH
}

template <class SimReal>
void DualSimplex<SimReal>::RecomputeRequested(LoopState& st) {
    TVO_TRY {
        const int it = st.it;
        if ((it - simhistory_->GetLastSet(SimCmdCalcDual) + 2) % st.dualPeriod == 0)
            simcmd_.Set(SimCmdCalcDual);
        if (simcmd_.IsSet(SimCmdCalcDual)) {
            this->SimCalcDual(simplexinternal::SolveDropTol<SimReal>());
            st.dualDone = true;
            simcmd_.Set(SimCmdCalcDualSlacks);
            simcmd_.Set(SimCmdCalcObj);
            simcmd_.Set(SimCmdCheckDualFeasLight);
            simcmd_.Unset(SimCmdCalcDual);
            st.changed = true;
            CheckCutOffBoundTights();
        }

        if (simcmd_.IsSet(SimCmdCalcDualSlacks)) {
            this->SimCalcDualSlacks();
            simcmd_.Set(SimCmdCalcObj);
            if (!simcmd_.IsSet(SimCmdCheckDualFeasLight)) simcmd_.Set(SimCmdCheckDualFeas);
            simcmd_.Unset(SimCmdCalcDualSlacks);
            st.changed = true;
        }

        if ((it - simhistory_->GetLastSet(SimCmdCalcPrimal) + 2) % st.primalPeriod == 0)
            simcmd_.Set(SimCmdCalcPrimal);
        if (simcmd_.IsSet(SimCmdCalcPrimal)) {
            st.changed = true;
            if (simcmd_.IsSet(SimCmdIsPhaseOne)) TidyPhaseOneNonbasics(st.tolD);
            this->SimCalcPrimal(simplexinternal::SolveDropTol<SimReal>());
            RecalcQueue();
            simcmd_.Unset(SimCmdCalcPrimal);
        }

        const bool phaseOne = simcmd_.IsSet(SimCmdIsPhaseOne);
        const int sinceObj = it - simhistory_->GetLastSet(SimCmdCalcObj);
        if (sinceObj > std::max(cons_, 10000) || (phaseOne && simcmd_.value_ < 0 && sinceObj > 400))
            simcmd_.Set(SimCmdCalcObj);
        if (simcmd_.IsSet(SimCmdCheckDualFeas) || simcmd_.IsSet(SimCmdCheckDualFeasLight) ||
            simcmd_.IsSet(SimCmdCalcObj)) {
            simcmd_.value_ = static_cast<double>(this->SimCalcObj(phaseOne));
            simcmd_.Unset(SimCmdCalcObj);
            st.changed = true;
        }
    }
    TVO_CATCH
}

template <class SimReal>
void DualSimplex<SimReal>::TidyPhaseOneNonbasics(double tolD) {
    TVO_TRY {
        const SimReal half = static_cast<SimReal>(0.5 * tolD);
        int nonzero = 0;
        // One side: status keys, primal values and dual slacks against the view's phase-one bounds.
        auto tidy = [&](int count, char* status, SimReal* x, const SimReal* d, const FakeRowColData& view) {
            const char* keys = view.GetKeys();
            const double* los = view.GetLos();
            const double* ups = view.GetUps();
            for (int k = 0; k < count; ++k) {
                if (status[k] == TvoStaBa) continue;
                if (x[k] != 0) ++nonzero;
                if (!(std::fabs(d[k]) < half) || keys[k] != TvoBndRa) continue;
                if (status[k] == TvoStaLo && los[k] != 0 && ups[k] == 0) {
                    status[k] = TvoStaUp;
                    x[k] = static_cast<SimReal>(ups[k]);
                } else if (status[k] == TvoStaUp && ups[k] != 0 && los[k] == 0) {
                    status[k] = TvoStaLo;
                    x[k] = static_cast<SimReal>(los[k]);
                }
            }
        };
        tidy(cons_, sol_->ModifyKs(), sol_->ModifyXs(), sol_->GetY(), *fakecons_);
        tidy(vars_, sol_->ModifyKx(), sol_->ModifyXx(), sol_->GetRc(), *fakevars_);
        if (nonzero == 0) {
            SimReal* xb = sol_->ModifyXb();
            for (int p = 0; p < cons_; ++p) xb[p] = 0;
        }
    }
    TVO_CATCH
}

template <class SimReal>
typename DualSimplex<SimReal>::PassStep DualSimplex<SimReal>::DualCheck(LoopState& st) {
    TVO_TRY {
        const bool wasDualFeas = simcmd_.IsSet(SimCmdIsDualFeas);
        SimReal objAdj = 0;
        SimReal d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        int flips = 0;
        if (simcmd_.IsSet(SimCmdCheckDualFeas)) {
            int i1 = 0, i2 = 0;
            this->SimCheckDualSolQuality(d1, d2, d3, d4, i1, i2, flips, true, &objAdj);
        } else {
            int count = 0;
            CalcSolDualFeas<SimReal>(tools_, cons_, vars_, *fakecons_, *fakevars_, amatrix_,
                                     static_cast<SimReal>(st.tolD), *sol_, d1, d2, count, flips, true,
                                     &objAdj);
        }
        simcmd_.value_ += static_cast<double>(objAdj);
        simcmd_.Unset(SimCmdCheckDualFeas);
        simcmd_.Unset(SimCmdCheckDualFeasLight);
        this->infoint_->Item(TvoInfoIntSimDualFeas).Value() = wasDualFeas ? 1 : 0;
        this->infodb_->Item(TvoInfoDbDualBndInf).Value() = static_cast<double>(d2);
        this->infodb_->Item(TvoInfoDbDualEqInf).Value() = static_cast<double>(d4);

        // Accuracy: residuals of the dual equations or basic reduced costs too large.
        const int k = simhistory_->GetPeriodCount(SimCmdFailedRay);
        const double scale = k < 4 ? 0.01 : (k <= 10 ? 0.1 : 1.0);
        const double t1 = scale * st.mx;
        const double t2 = 100.0 * scale * st.mx;
        if (d4 > 0.1 * t1 || d3 > t2) {
            simcmd_.Set(SimCmdImproveNumerics);
            const int sinceRefac = st.refacDone ? 0 : st.it - simhistory_->GetLastSet(SimCmdRefac);
            if (sinceRefac <= 30)
                RaiseMarkoTol(d1 + d2);
            else
                simcmd_.Set(SimCmdRefac);
        }

        const bool phaseOne = simcmd_.IsSet(SimCmdIsPhaseOne);
        if (d1 > st.tolD || d2 > st.tolD) {
            simcmd_.Unset(SimCmdIsDualFeas);
            simcmd_.Set(SimCmdDoPhaseOne);
        } else {
            const int lastDual = st.dualDone ? st.it : simhistory_->GetLastSet(SimCmdCalcDual);
            if (d3 > 0.001 * st.tolD && !simcmd_.WasSet(SimCmdCalcDual) && st.it - lastDual > 50) {
                simcmd_.Set(SimCmdCalcDual);
                simhistory_->Add(simcmd_);
                if (flips > 0) {
                    simcmd_.Set(SimCmdCalcPrimal);
                    simcmd_.Set(SimCmdCalcObj);
                }
                return PassStep::NextPassNoAdd;
            }
            if (!phaseOne) {
                simcmd_.Set(SimCmdIsDualFeas);
                st.solStatus = TvoSolStatDualFeas;
            }
        }

        if (!simcmd_.IsSet(SimCmdIsDualFeas) && wasDualFeas && flips == 0) {
            // Dual feasibility lost without a flip to explain it: more stable pivots.
            simcmd_.Set(SimCmdCheckDualFeas);
            RaiseMarkoTol(d1 + d2);
            st.changed = true;
            return PassStep::Go;
        }
        if (flips > 0) {
            simcmd_.Set(SimCmdCalcPrimal);
            simcmd_.Set(SimCmdCalcObj);
        }
        if (simcmd_.IsSet(SimCmdCalcDual) || simcmd_.IsSet(SimCmdCalcDualSlacks) ||
            simcmd_.IsSet(SimCmdCalcPrimal) || simcmd_.IsSet(SimCmdCalcObj) || simcmd_.IsSet(SimCmdRefac))
            return PassStep::NextPass;
        st.changed = true;
        return PassStep::Go;
    }
    TVO_CATCH
}

template <class SimReal>
void DualSimplex<SimReal>::RaiseMarkoTol(SimReal s) {
    TVO_TRY {
        const SimReal old = this->lu_->GetMarkoTol();
        SimReal target = old;
        if (old < TVO_SIM_CONST(SimReal, 0.01))
            target = TVO_SIM_CONST(SimReal, 0.01);
        else if (old < TVO_SIM_CONST(SimReal, 0.02)) {
            if (s >= TVO_SIM_CONST(SimReal, 1e-4)) target = TVO_SIM_CONST(SimReal, 0.02);
        } else if (old < TVO_SIM_CONST(SimReal, 0.05)) {
            if (s >= 10) target = TVO_SIM_CONST(SimReal, 0.05);
        }
        if (target == old) return;
        this->lu_->SetMarkoTol(target);
        const SimReal now = this->lu_->GetMarkoTol();
        if (now > old) {
            simcmd_.Set(SimCmdRaiseMarko);
            simcmd_.Set(SimCmdCalcObj);
            simcmd_.Set(SimCmdRefac);
            this->log_->Logs(TvoStrInfo, LogSrcDualSimplex, false)
                << L"Increased marko tol from " << static_cast<double>(old) << L" to "
                << static_cast<double>(now) << std::endl;
        }
    }
    TVO_CATCH
}

template <class SimReal>
typename DualSimplex<SimReal>::PassStep DualSimplex<SimReal>::LogPoint(LoopState& st) {
    TVO_TRY {
        const int lvl = prmint_->GetElem(TvoPrmIntSimLogLevel).Get(ParamCur);
        const int it = st.it;
        if (st.firstPass) {
            if (!simcmd_.IsSet(SimCmdIsPhaseOne)) {
                const PassStep step = CutOffTest(st);
                if (step != PassStep::Go) return step;
            }
        } else {
            const bool reached = (simcmd_.WasSet(SimCmdRefac) && lvl <= 5) || (lvl == 6 && it % 50 == 0) ||
                                 (lvl == 7 && it % 30 == 0) || (lvl == 8 && it % 20 == 0) ||
                                 (lvl == 9 && it % 10 == 0) || lvl == 10;
            if (!reached) return PassStep::Go;
        }

        Info<long long>& ii = *this->infoint_;
        Info<double>& id = *this->infodb_;
        if (ii.Item(TvoInfoIntSimDualIter).Value() == it && !st.firstPass) return PassStep::Go;
        st.firstPass = false;
        const bool phaseOne = simcmd_.IsSet(SimCmdIsPhaseOne);
        ii.Item(TvoInfoIntPrimNumInf).Value() = GetNumberPrimalInf();
        ii.Item(TvoInfoIntSimDualIter).Value() = it;
        ii.Item(TvoInfoIntSimIter).Value() =
            ii.Item(TvoInfoIntSimDualIter).Value() + ii.Item(TvoInfoIntSimPrimIter).Value();
        ii.Item(TvoInfoIntBasSolSta).Value() = st.solStatus;
        WriteObjectiveInfo();
        ii.Item(TvoInfoIntSimDualFeas).Value() = phaseOne ? 0 : 1;

        std::wostream& os = this->log_->Logs(TvoStrLog, LogSrcDualSimplex, TvoWhereOptSimDualLog, *prmint_,
                                             *prmdb_, ii, id, lvl < 1);
        if (lvl >= 1) os << L"" << std::endl;

        if (id.Item(TvoInfoDbSimTime).Value() > prmdb_->GetElem(TvoPrmDbSimTimeLimit).Get(ParamCur)) {
            this->log_->Logs(TvoStrInfo, LogSrcDualSimplex, false)
                << L"Aborting dual simplex optimizer due to simplex maximum time limit reached" << std::endl;
            this->status_ = TvoRetTimeLimit;
            return PassStep::Leave;
        }
        if (id.Item(TvoInfoDbOptTime).Value() > prmdb_->GetElem(TvoPrmDbOptTimeLimit).Get(ParamCur)) {
            this->log_->Logs(TvoStrInfo, LogSrcDualSimplex, false)
                << L"Aborting dual simplex optimizer due to optimizer maximum time limit reached"
                << std::endl;
            this->status_ = TvoRetTimeLimit;
            return PassStep::Leave;
        }
        if (lvl > 0 && this->callback_ != nullptr &&
            this->callback_(TvoWhereOptSimDualLog, this->callbackhandle_, this->callbackuser_) != 0) {
            this->status_ = TvoRetUserTerm;
            return PassStep::Leave;
        }
        return PassStep::Go;
    }
    TVO_CATCH
}

template <class SimReal>
void DualSimplex<SimReal>::WriteObjectiveInfo() {
    TVO_TRY {
        Info<double>& id = *this->infodb_;
        if (simcmd_.IsSet(SimCmdIsPhaseOne)) {
            id.Item(TvoInfoDbPrimObj).Value() = 0;
            id.Item(TvoInfoDbDualObj).Value() = 0;
            id.Item(TvoInfoDbDualBndInf).Value() = -simcmd_.value_;
            return;
        }
        const double c0 = this->objconst_;
        double z = simcmd_.value_ - c0;
        if (this->lptransform_ != nullptr) z /= this->lptransform_->GetObjScale();
        z += c0;
        if (this->lptransform_ != nullptr) z /= this->lptransform_->GetObjFactor();
        if (this->infoint_->Item(TvoInfoIntIsDualized).Value() != 0) z = -z;
        if (prmint_->GetElem(TvoPrmIntObjSense).Get(ParamCur) == TvoObjSenseMax) z = -z;
        id.Item(TvoInfoDbPrimObj).Value() = z;
        id.Item(TvoInfoDbDualObj).Value() = z;
        id.Item(TvoInfoDbDualBndInf).Value() = 0;
    }
    TVO_CATCH
}

template <class SimReal>
typename DualSimplex<SimReal>::PassStep DualSimplex<SimReal>::Iterate(LoopState& st, int r) {
    TVO_TRY {
        const int m = cons_;
        const int p = sol_->GetBasisHead()[r];
        simcmd_.index2_ = p;

        // Leave at the upper bound only when the value lies above it.
        bool toLower = true;
        const FakeRowColData& view = p < m ? *fakecons_ : *fakevars_;
        const int k = p < m ? p : p - m;
        const char key = view.GetKeys()[k];
        if (simplexinternal::HasUpper(key) && static_cast<SimReal>(view.GetUps()[k]) < sol_->GetXb()[r])
            toLower = false;

        const bool dualFeas = simcmd_.IsSet(SimCmdIsDualFeas);
        const bool phaseOne = simcmd_.IsSet(SimCmdIsPhaseOne);
        if (st.changed) simhistory_->Add(simcmd_);
        simcmd_.ClearFlags();
        if (dualFeas) simcmd_.Set(SimCmdIsDualFeas);
        if (phaseOne) simcmd_.Set(SimCmdIsPhaseOne);

        simcmd_.iteration_ = st.it;
        const double objBefore = simcmd_.value_;
        // Which selector prices is settled for the pass, so one test serves the prefetch and the log.
        const bool appSteep = AppSteepEdgeActive();
        if (appSteep)
            appSteepEdgeSelector_.PrefetchLogRow(r);
        else
            steepEdgeSelector_.PrefetchLogRow(r);
        DoOneIter(r, toLower, st.noShiftYet);

        const int infDecrease = st.nInfBefore - GetNumberPrimalInf();
        const int nonzeros = alphaQ_.size_ + rhoR_.size_ + alphaR_.size_;
        const double gain = simcmd_.value_ - objBefore;
        const SimReal objIncrease = gain > 0 ? static_cast<SimReal>(gain) : SimReal(0);
        if (appSteep)
            appSteepEdgeSelector_.LogPivot(r, toLower, infDecrease, nonzeros, objIncrease);
        else
            steepEdgeSelector_.LogPivot(r, toLower, infDecrease, nonzeros, objIncrease);

        if (simcmd_.IsSet(SimCmdFailedFeasibility)) {
            simcmd_.Set(SimCmdCheckDualFeas);
            simcmd_.Set(SimCmdCalcDualSlacks);
            simcmd_.Set(SimCmdImproveNumerics);
            simhistory_->Add(simcmd_);
            st.troubleCount += 1;
            return PassStep::NextPassNoAdd;
        }
        if (simcmd_.IsSet(SimCmdFailedRatio)) {
            const PassStep step = FailedRatio(st);
            if (step == PassStep::Leave) return step;
            simhistory_->Add(simcmd_);
            st.troubleCount += 2;
            return PassStep::NextPassNoAdd;
        }
        if (simcmd_.IsSet(SimCmdFailedStability)) {
            if (st.it - simhistory_->GetLastSet(SimCmdFailedStability) < 30 &&
                st.it - simhistory_->GetLastSet(SimCmdCalcPrimal) > 50)
                simcmd_.Set(SimCmdCalcPrimal);
            simhistory_->Add(simcmd_);
            st.troubleCount += 1;
            return PassStep::NextPassNoAdd;
        }

        st.it += 1;
        st.troubleCount = 0;
        WriteObjectiveInfo();
        simhistory_->Add(simcmd_);
        st.firstPass = false;
        if (!simcmd_.IsSet(SimCmdIsPhaseOne)) {
            const PassStep step = CutOffTest(st);
            if (step == PassStep::Leave) return step;
        }
        return PassStep::NextPassNoAdd;
    }
    TVO_CATCH
}

}  // namespace tvo

// The simplex driver: size items, start event, optimizer choice, factor settings, start basis
// with one restart after numerical trouble, the main pass and a clean-up pass, end event.
//
// The passes are objects derived from Simplex, given as template arguments so that the driver's
// control flow stands apart from the dual simplex: MainPass is built from this object's inputs
// with (nostartlog_, false) for its two log flags, CleanupPass with (false) for its one.
// Include this file where OptimizeWith is instantiated.
#ifndef TVO_SIMPLEX_SIMPLEXDRIVER_H
#define TVO_SIMPLEX_SIMPLEXDRIVER_H

#include "logging/log.h"
#include "simplex/simplex.h"
#include "simplex/storedvectors.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/info.h"
#include "tools/param.h"

namespace tvo {

template <class SimReal>
void Simplex<SimReal>::WriteSimEvent(TvoWhere where) {
    TVO_TRY {
        const bool nomodule = prmint_->GetElem(TvoPrmIntLogNoModuleMessage).Get(ParamCur) != 0;
        std::wostream& os =
            log_->Logs(TvoStrLog, LogSrcSimplex, where, *prmint_, *prmdb_, *infoint_, *infodb_, nomodule);
        if (!nomodule) os << L"" << std::endl;
    }
    TVO_CATCH
}

template <class SimReal>
template <class MainPass, class CleanupPass>
void Simplex<SimReal>::OptimizeWith() {
    TVO_TRY {
        infoint_->Item(TvoInfoIntOptSizeCons).Value() = cons_;
        infoint_->Item(TvoInfoIntOptSizeVars).Value() = vars_;
        infoint_->Item(TvoInfoIntOptSizeAnz).Value() =
            amatrix_ != nullptr ? ReadStoredVectors(*amatrix_).nz : 0;
        if (!nostartlog_) WriteSimEvent(TvoWhereOptSimStart);
        try {
            // Every accepted value runs the dual simplex: a primal pass that only kept the start
            // basis would report an unsolved problem as solved.
            const int choice = prmint_->GetElem(TvoPrmIntOptimizer).Get(ParamCur);
            if (choice != TvoOptFree && choice != TvoOptPrim && choice != TvoOptDual) TVO_THROW(TvoRetPosBug);
            TvoOptimizer optimizer = choice == TvoOptFree ? TvoOptDual : static_cast<TvoOptimizer>(choice);

            lu_->ResetParams();
            lu_->SetMarkoTol(static_cast<SimReal>(prmdb_->GetElem(TvoPrmDbSimTolMarko).Get(ParamCur)));

            InitSolution(optimizer);
            if (status_ != 0) {
                if (status_ != TvoRetNumerical) return;
                sol_->Undefine();
                log_->Logs(TvoStrInfo, LogSrcSimplex, false)
                    << L"Dumping the solution and restart due to numerical issues, this is highly unexpected "
                       L"please contact support."
                    << std::endl;
                status_ = 0;
                InitSolution(optimizer);
                if (status_ != 0) return;
            }

            {
                MainPass pass(tools_, log_, cons_, vars_, prmint_, prmdb_, fakecons_, fakevars_, objconst_,
                              amatrix_, rowmatrix_, simhistory_, lu_, sol_, infoint_, infodb_, lptransform_,
                              callback_, callbackhandle_, callbackuser_, nostartlog_, false);
                pass.SimUpdateNonInputs(*this);
                pass.Optimize(false);
                if (pass.GetStatus() != 0) {
                    status_ = pass.GetStatus();
                } else {
                    SimUpdateNonInputs(pass);
                    const bool cleanup =
                        (!switchtoquad_ || isquad_) && (isperturbed_ || isshifted_ || isboundtight_);
                    if (cleanup) {
                        prmint_->GetElem(TvoPrmIntSimPerturbLevel).Get(ParamCur) = 0;
                        CleanupPass clean(tools_, log_, cons_, vars_, prmint_, prmdb_, fakecons_, fakevars_,
                                          objconst_, amatrix_, rowmatrix_, simhistory_, lu_, sol_, infoint_,
                                          infodb_, lptransform_, callback_, callbackhandle_, callbackuser_,
                                          false);
                        clean.SetRemovePerturbAtOpt();
                        isperturbed_ = false;
                        isshifted_ = false;
                        isboundtight_ = false;
                        clean.SimUpdateNonInputs(*this);
                        clean.SetHotStart(false);
                        clean.Optimize(false);
                        if (clean.GetStatus() != 0) status_ = clean.GetStatus();
                    }
                }
            }
        } catch (...) {
            // The end event is written on every way out; a failure to write it must not replace
            // the failure that is on its way.
            try {
                WriteSimEvent(TvoWhereOptSimEnd);
            } catch (...) {
            }
            throw;
        }
        if (!switchtoquad_ && !noendlog_) WriteSimEvent(TvoWhereOptSimEnd);
    }
    TVO_CATCH
}

}  // namespace tvo

#endif  // TVO_SIMPLEX_SIMPLEXDRIVER_H

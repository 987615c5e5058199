// DualSimplex: the information items a run leaves in the model's tables. Included by
// dualsimplex.cpp only.
#include "logging/log.h"
#include "simplex/dual/dualsimplex.h"
#include "tools/exc.h"
#include "tools/info.h"
#include "tools/param.h"
#include "transform/lptransform.h"

namespace tvo {

template <class SimReal>
void DualSimplex<SimReal>::UpdateInfo(TvoSolStatus status, long long iterations) {
    TVO_TRY {
        Info<long long>& infoInt = *this->infoint_;
        Info<double>& infoDb = *this->infodb_;
        infoInt.Item(TvoInfoIntSimDualIter).Value() = iterations;
        infoInt.Item(TvoInfoIntSimIter).Value() =
            infoInt.Item(TvoInfoIntSimDualIter).Value() + infoInt.Item(TvoInfoIntSimPrimIter).Value();
        infoInt.Item(TvoInfoIntBasSolSta).Value() = status;

        const bool phaseOne = simcmd_.IsSet(SimCmdIsPhaseOne);
        if (!phaseOne) {
            // The record's value is that of the problem the run works on: undo the objective
            // scaling and factor, then the dualization and the sense.
            const double c0 = this->objconst_;
            double obj = simcmd_.value_;
            if (this->lptransform_ != nullptr) {
                obj = c0 + (obj - c0) / this->lptransform_->GetObjScale();
                obj /= this->lptransform_->GetObjFactor();
            }
            if (infoInt.Item(TvoInfoIntIsDualized).Value() != 0) obj = -obj;
            if (prmint_->GetElem(TvoPrmIntObjSense).Get(ParamCur) == TvoObjSenseMax) obj = -obj;
            infoDb.Item(TvoInfoDbPrimObj).Value() = obj;
            infoDb.Item(TvoInfoDbDualObj).Value() = obj;
            infoDb.Item(TvoInfoDbDualBndInf).Value() = 0;
        } else {
            infoDb.Item(TvoInfoDbPrimObj).Value() = 0;
            infoDb.Item(TvoInfoDbDualObj).Value() = 0;
            infoDb.Item(TvoInfoDbDualBndInf).Value() = -simcmd_.value_;
        }
        infoDb.Item(TvoInfoDbSimDualTime).Value() = this->log_->GetTime(TvoInfoDbSimDualTime);
        infoInt.Item(TvoInfoIntSimDualFeas).Value() = phaseOne ? 0 : 1;
    }
    TVO_CATCH
}

}  // namespace tvo

// The MIP frame: the solve handed to one MIP solver between the frame's prologue and epilogue.
#include <memory>
#include <ostream>

#include "logging/log.h"
#include "mip/mipsolver.h"
#include "model/callbackhandle.h"
#include "optimize/frameguards.h"
#include "optimize/optimize.h"
#include "tools/exc.h"
#include "tools/param.h"
#include "tools/tools.h"

namespace tvo {

// A maximization problem is flipped for the length of the solve, solution pool included, and
// flipped back before the frame is closed. The inner block destroys the solver before
// ConfirmUnboundedMIP runs, while the callback handle it points to is still alive.
// ConfirmUnboundedMIP comes before the flip is undone, so it sees the problem in the form the
// solver had. If something throws, the guards are destroyed in reverse order, flip before close,
// which matches the order of the normal path.
void Optimizer::OptimizeMIP() {
    TVO_TRY {
        FramePrologue(true);
        FrameClose close(*this);

        const bool maximize = IntParam(TvoPrmIntObjSense) == TvoObjSenseMax;
        {
            MaximizationFlip flip(*this, maximize, &solPool_);
            tools_.Logs(TvoStrInfo, LogSrcOptimizer, false)
                << (maximize ? L"Solving MIP problem as a maximization problem."
                             : L"Solving MIP problem as a minimization problem.")
                << std::endl;

            CallbackHandle handle = {};
            handle.intInfo = &intInfo_;
            handle.dbInfo = &dbInfo_;
            handle.tools = &tools_;
            const MipSetup setup{objConst_, tools_,           numCons_,    numVars_,    intParams_,
                                 dbParams_, consData_,        varsData_,   matrixCols_, numSos_,
                                 sosTypes_, sosMatrix_,       mipHistory_, sol_,        solPool_,
                                 intInfo_,  dbInfo_,          0,           debugSol_,   callback_,
                                 &handle,   callbackUserData_};
            {
                std::unique_ptr<MipSolver> mip = mipFactory_(setup);
                mip->SetRestartLevel(restartLevel_);
                mip->Optimize();
                RecordStatus(mip->GetReturnCode());
            }
            ConfirmUnboundedMIP();

            flip.Undo();
        }
        close.Close();
    }
    TVO_CATCH
}

}  // namespace tvo

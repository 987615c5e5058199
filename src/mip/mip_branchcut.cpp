// The branch-and-cut stage of a MIP solve: the hot-start pool, the shared cut pools, the tree and
// the driver over the presolved problem, the run, the statistics brought back and, when the run
// asks for it, the restart.
#include "cuts/cutpool/cutpool.h"
#include "mip/mip.h"
#include "mip/mip_searchhook.h"
#include "mip/mipstatsmove.h"
#include "presolve/internpresolve.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tools/exc.h"
#include "tree/tree.h"

namespace tvo {

void Mip::BranchCutStage(InternPresolve& presolve) {
    TVO_TRY {
        Tools& tools = *presolve.GetTools();
        CheckWorkSizes(tools, presolve.GetNumCons(), presolve.GetNumVars());

        tools_.SetLogLevel(intParams_.GetElem(TvoPrmIntSimLogLevel).Get(ParamCur));
        history_.Clear(false);

        const int maxSol = intParams_.GetElem(TvoPrmIntMipMaxSol).Get(ParamCur);
        SolutionPool hotPool(&tools);
        hotPool.SetMaxSol(maxSol);
        SolutionPool& pool = presolve.GetSolPool();
        if (intParams_.GetElem(TvoPrmIntPresolveHotstart).Get(ParamCur) == TvoPreOff) {
            pool.Clear();
        } else if (pool.GetSize() > 0) {
            SetUpHotSolutionPool(presolve, hotPool);
        }
        pool.SetMaxSol(maxSol);

        bool restart = false;
        RunDriver(presolve, hotPool, restart);
        // The driver, tree and cut pools are gone; the presolve and the hot-start pool are not.
        if (restart) DoRestart();
    }
    TVO_CATCH
}

void Mip::RunDriver(InternPresolve& presolve, SolutionPool& hotPool, bool& restart) {
    TVO_TRY {
        Tools& tools = *presolve.GetTools();
        const int n = presolve.GetNumVars();
        CutPool cutPoolA(tools, 0, n);
        CutPool cutPoolB(tools, 0, n);
        Tree tree(tools, nullptr, cutPoolA, cutPoolB);
        BranchCut driver(tools, tools, presolve.GetNumCons(), n, *presolve.GetIntParams(),
                         presolve.GetObjConst(), *presolve.GetDbParams(), *presolve.GetConsData(),
                         *presolve.GetVarsData(), *presolve.GetMatrix(), *presolve.GetMatrixTranspose(),
                         history_, *presolve.GetLpSol(), presolve.GetSolPool(), hotPool, tree, cutPoolA,
                         cutPoolB, *presolve.GetIntInfo(), *presolve.GetDbInfo(), subMipLevel_,
                         presolve.GetDebugSol(), callback_, callbackContext_, userData_);
        driver.SetRestartCount(restartCount_);
        driver.SetNodesSolvedBefore(statInt_[BranchCutStatIntNodesSolved]);
        // Outside its driver a Mip keeps its pseudo-costs in the units of the objective it was
        // given; the driver works on that objective times the presolve's scale.
        MoveStatsIfHeld(driver.GetPseudoCost(), presolve.GetPseudoCost());
        driver.GetPseudoCost().RescaleGains(presolve.GetObjScale());
        MoveStatsIfHeld(driver.GetInference(), presolve.GetInference());
        MoveStatsIfHeld(driver.GetBranchLog(), presolve.GetBranchLog());
        if (Logics* logics = presolve.GetLogics()) {
            driver.AddLogics(*logics);
            logics->Clear();
        }
        ReverseUpdateStats(driver, presolve.GetObjScale() * objFactor_);

        try {
            RunMipSearch(driver);
            driver.GetPseudoCost().RescaleGains(1.0 / presolve.GetObjScale());
            MoveStatsIfHeld(presolve.GetPseudoCost(), driver.GetPseudoCost());
            MoveStatsIfHeld(presolve.GetInference(), driver.GetInference());
            MoveStatsIfHeld(presolve.GetBranchLog(), driver.GetBranchLog());
            // A stopped search is never restarted and its solve's stores are dropped, so the merge
            // (costly on large models) would feed nothing: the stop skips it.
            if (presolve.GetLogics() != nullptr && driver.GetStopCode() == 0) {
                presolve.MergeLogics(driver.GetLogics());
                driver.GetLogics().Clear();
            }
        } catch (...) {
            returnCode_ = driver.GetStopCode();
            throw;
        }

        // A run that stopped with a code never restarts.
        if (driver.GetStopCode() == 0 && driver.GetRestartFlag()) {
            SetUpRestart(driver);
            restart = true;
        }
        UpdateStats(driver);
        CopyBranchInfo(driver);
        if (driver.GetStopCode() != 0) returnCode_ = driver.GetStopCode();
    }
    TVO_CATCH
}

}  // namespace tvo

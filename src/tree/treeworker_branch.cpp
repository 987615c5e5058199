// Tree worker: the branching step of a node, handed to the worker's branching engine, with its
// strong-branching iterations, time and root progress lines.
#include "branchselect/branch.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// DoBranch hands this same timer number to both StartTimer and StopTimer, so the two calls must
// change together.
constexpr int kTimerBranch = 2;

}  // namespace

// The branching rule comes from the current parameter value, and one outside Auto to PseudoHybrid
// throws before the engine is called. The three vectors are passed on by reference, so what the
// engine changes in them reaches the caller. strongIter is an output: the engine's running
// iteration total after the call less the total before it, so 500 before and 620 after give 120.
BranchRet TreeWorker::DoBranch(TvoVector<int>& vars, TvoVector<double>& fractions, TvoVector<double>& widths,
                               TvoVector<double>& scores, double sumFrac, long long& strongIter,
                               int numNumerical, int numInfeasible, int numCutOff, long long zero, bool a,
                               bool b, int attempts, int level) {
    // rootLines is settled once, before the engine runs, so the start and completion lines appear
    // as a pair or not at all; the log level must be 9 or more.
    TVO_TRY {
        StartTimer(kTimerBranch);
        LogUpdateInfos();
        const int rule = intParam_.GetElem(TvoPrmIntMipBranchSelect).Get(ParamCur);
        if (rule < TvoMipBranchAuto || rule > TvoMipBranchPseudoHybrid) TVO_THROW(TvoRetPosBug);
        const long long itersBefore = branch_->GetTotalIters();
        const bool rootLines = IsRootNode() && intParam_.GetElem(TvoPrmIntMipLogLevel).Get(ParamCur) > 8;
        if (rootLines)
            tools_->GetLog().Logs(TvoStrInfo, LogSrcMip, false)
                << L"Starting time consuming branching at root" << std::endl;
        // The engine may write into these; the caller keeps its own values.
        double sumCopy = sumFrac;
        int numericalCopy = numNumerical;
        int infeasibleCopy = numInfeasible;
        int cutOffCopy = numCutOff;
        long long zeroCopy = zero;
        const BranchRet result =
            branch_->DoBranch(rule, vars, fractions, widths, scores, sumCopy, numericalCopy, infeasibleCopy,
                              cutOffCopy, zeroCopy, a, b, attempts, level);
        if (rootLines)
            tools_->GetLog().Logs(TvoStrInfo, LogSrcMip, false)
                << (result == BranchRetReduced ? L"Completed branching at root, doing more work on root."
                                               : L"Completed branching at root.")
                << std::endl;
        strongIter = branch_->GetTotalIters() - itersBefore;
        StopTimer(kTimerBranch);
        return result;
    }
    // A throw before the engine returns leaves strongIter at the value the caller passed in.
    TVO_CATCH
}

}  // namespace tvo

// Running a nested sub-MIP for RINS and RENS: its settings, the failure policy, and what a run
// hands back to the worker.
#include <algorithm>
#include <cfloat>
#include <ostream>

#include "heuristic/heurtools_phase.h"
#include "heuristic/heurtools_submip.h"
#include "mip/mip.h"
#include "tools/exc.h"
#include "tools/excinfo.h"
#include "tools/helpernum.h"
#include "tools/info.h"
#include "tools/param.h"
#include "tree/nodesequence_phase.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// Covers the nested solve from its settings to the hand-over of its solutions. SetNestedParameters
// must come before RunNested, which leaves the outcome in the Mip's return code for
// NestedRunAccepted to judge. RecordNestedRun and HandOverSolutions then read the finished Mip and
// update the worker's statistics, solution pool and incumbent. Limits and objective values pass
// between the two searches, so their scaling has to agree.
constexpr int kTimerSubMip = 12;

// Returns a reference to the current value, so the same call serves for reading and for
// assignment.
int& IntOf(Param<int>& p, TvoParamInt item) {
    return p.GetElem(item).Get(ParamCur);
}
double& DbOf(Param<double>& p, TvoParamDb item) {
    return p.GetElem(item).Get(ParamCur);
}

}  // namespace

void SetNestedParameters(TreeWorker& worker, Mip& mip, double c, bool noDiving, long long simIterLimit,
                         long long nodeLimit, long long stallLimit) {
    Param<int>& own = worker.GetIntParam();
    Param<double>& ownDb = worker.GetDbParam();
    Param<int>& ip = mip.GetIntParams();
    Param<double>& dp = mip.GetDbParams();
    // The nested solve is silenced unless the outer one logs at MIP level 7 or more with logging
    // on; in that case its log settings are left as they are.
    if (!(IntOf(own, TvoPrmIntMipLogLevel) > 6 && IntOf(own, TvoPrmIntLogLevel) > 0)) {
        for (TvoParamInt item :
             {TvoPrmIntLogLevel, TvoPrmIntLogPrefix, TvoPrmIntSimLogLevel, TvoPrmIntMipLogLevel})
            IntOf(ip, item) = 0;
        IntOf(ip, TvoPrmIntLogNoModuleMessage) = 1;
    }
    IntOf(ip, TvoPrmIntPresolve) = TvoPreEasy;
    // A nested solve runs on the heuristic's thread and starts none of its own.
    IntOf(ip, TvoPrmIntNumThreads) = 1;
    IntOf(ip, TvoPrmIntMipDeterministic) = IntOf(own, TvoPrmIntMipDeterministic);
    IntOf(ip, TvoPrmIntMipBranchSelect) = TvoMipBranchPseudoCost;
    // The RINS and RENS switches are among these, so the nested search is not asked to start
    // sub-MIPs of its own.
    for (TvoParamInt item :
         {TvoPrmIntMipStrongInit, TvoPrmIntMipCuts, TvoPrmIntMipLocalNodeProbing,
          TvoPrmIntMipPresolveRootProbing, TvoPrmIntMipRootHeuristicRens, TvoPrmIntMipRootHeuristicRins,
          TvoPrmIntMipRootHeuristicSins, TvoPrmIntMipLocalNodeHeuristicRens,
          TvoPrmIntMipLocalNodeHeuristicRins, TvoPrmIntMipLocalNodeHeuristicSins,
          TvoPrmIntMipRootNodeHeuristicPump, TvoPrmIntMipLocalNodeHeuristicPump})
        IntOf(ip, item) = 0;
    // When noDiving is false, the Mip's existing diving setting stays in force.
    if (noDiving) IntOf(ip, TvoPrmIntMipLocalNodeHeuristicDiving) = 0;
    const double scale = worker.StatGetDb(TreeWorkerStatItemDbObjScale);
    // The cut-off sits 100 tolerances below c, so that only clearly better solutions qualify, and
    // is divided by the factor passed to SetObjFactor below. With c = 1000, tolerance 1e-6 and
    // scale 2 it is 999.9999 / 2 = 499.99995. DBL_MAX means there is no cut-off to set.
    if (c < DBL_MAX) DbOf(dp, TvoPrmDbMipCutOff) = (c - 100 * DbOf(ownDb, TvoPrmDbSimTolPrim)) / scale;
    const double timeLimit = DbOf(ownDb, TvoPrmDbMipTimeLimit);
    // A limit of 3600 with 3500 already used leaves 100. Once the limit is passed the result is 0,
    // not a negative time.
    if (timeLimit < DBL_MAX) {
        // The nested solve's clocks start at zero: both its limits are what is left of this one's.
        const double left = std::max(0.0, timeLimit - worker.MipTime());
        DbOf(dp, TvoPrmDbOptTimeLimit) = left;
        DbOf(dp, TvoPrmDbMipTimeLimit) = left;
    }
    // The limits arrive as long long but the parameters are int, hence the saturating cast instead
    // of a plain one that could wrap.
    IntOf(ip, TvoPrmIntMipMaxNodes) = SaturatingIntCast(static_cast<double>(nodeLimit));
    IntOf(ip, TvoPrmIntMipMaxSimIter) = SaturatingIntCast(static_cast<double>(simIterLimit));
    IntOf(ip, TvoPrmIntMipStallLimit) = SaturatingIntCast(static_cast<double>(stallLimit));
    mip.SetObjFactor(scale);
    mip.GetSol()->Undefine();
}

void RunNested(Mip& mip) {
    try {
        // Both scope objects end with the try block, so the thread's earlier phase is back before
        // the handler runs, also after an exception.
        const SubMipPhaseScope phase(SubMipPhase::Nested);
        const NodeSequenceMark outside(false);
        mip.Optimize();
    } catch (const Exc& e) {
        // These three codes must end the outer search too. Any other Exc only becomes the nested
        // solve's return code, and the outer search can go on without this sub-MIP. Exceptions of
        // other types pass through.
        if (e.code_ == TvoRetSpace || e.code_ == TvoRetUserTerm || e.code_ == TvoRetPosBug) throw;
        mip.SetReturnCode(e.code_);
    }
    // The host's callback also serves the nested search: a stop it asked for there (returned as
    // the nested solve's code) ends the outer search as well.
    if (mip.GetReturnCode() == TvoRetUserTerm) TVO_THROW(TvoRetUserTerm);
}

// Stopping at one of the listed limits is accepted like a normal end, because the pool may already
// hold solutions. Any other code gives false.
bool NestedRunAccepted(int code) {
    return code == TvoRetOk || code == TvoRetObjLimit || code == TvoRetMaxNodes || code == TvoRetMipGap ||
           code == TvoRetMipMaxNumSol || code == TvoRetSimIterLimit;
}

void RecordNestedRun(TreeWorker& worker, HeuristicMethod method, Mip& mip, int numCons, int numVars,
                     int numInt, int numBin) {
    worker.HeurStatSetInt(method, HeuStatLastRunNodes,
                          worker.StatGetInt(TreeWorkerStatItemIntNodesSolved, true));
    Info<long long>& info = *mip.GetIntInfo();
    auto item = [&](TvoInfoInt i) { return static_cast<double>(info.Item(i).Value()); };
    // The first four figures are shares of the sizes passed in: 300 rows left of 1200 give 0.25.
    // The lower limit of 1 avoids dividing by zero when a kind is absent, and item() returns a
    // double, so the division keeps its fraction.
    const double figures[7] = {item(TvoInfoIntOptSizeCons) / std::max(numCons, 1),
                               item(TvoInfoIntOptSizeVars) / std::max(numVars, 1),
                               item(TvoInfoIntOptSizeInt) / std::max(numInt, 1),
                               item(TvoInfoIntOptSizeBin) / std::max(numBin, 1),
                               item(TvoInfoIntMipNodesSolved),
                               item(TvoInfoIntMipSimIter),
                               item(TvoInfoIntMipNodesSolvedLP)};
    // The figures go to statistics 2 to 8 by position, so their order must match that enum. They
    // are added up over runs, while the node count above is overwritten.
    for (int k = 0; k < 7; ++k)
        worker.HeurStatIncDb(method, static_cast<HeuristicMethodStatDb>(2 + k), figures[k]);
}

// Returns how many solutions the nested pool held, not how many the worker's pool kept. An empty
// nested pool gives 0 and leaves all statistics untouched.
int HandOverSolutions(TreeWorker& worker, HeuristicMethod method, Mip& mip,
                      const std::function<Sol<double>(const Sol<double>&)>& convert, SolFound found,
                      bool local, bool improve) {
    SolutionPool& nested = *mip.GetSolPool();
    const int n = nested.GetSize();
    if (n < 1) return 0;
    const long long nodes = worker.StatGetInt(TreeWorkerStatItemIntNodesSolved, true);
    worker.HeurStatIncDb(method, HeuStatDbFoundObj, nested.GetObj(0));
    worker.HeurStatIncInt(method, HeuStatFound, 1);
    worker.HeurStatSetInt(method, HeuStatLastFoundNodes, nodes);
    // Runs from the last entry to the first, so entry 0, whose objective was recorded above, is
    // added last. Each solution goes through convert first, because the worker's pool needs it in
    // the worker's own space.
    for (int i = n - 1; i >= 0; --i) {
        Sol<double> sol = convert(nested.GetSolution(i));
        worker.AddSol2Pool(sol, found, nested.GetObj(i), false, local, true, improve);
    }
    SolutionPool& pool = worker.GetSolutionPool();
    const double best = pool.GetSize() > 0 ? pool.GetObj(0) : DBL_MAX;
    // The comparison is strict: with an incumbent of 120, a pool value of 115 counts as an
    // improvement and another 120 does not. An empty pool gives DBL_MAX and so never does.
    if (worker.StatGetDb(TreeWorkerStatItemDbIncumbent) > best) {
        worker.StatSetDb(TreeWorkerStatItemDbIncumbent, best);
        worker.HeurStatIncDb(method, HeuStatDbBestObj, best);
        worker.HeurStatIncInt(method, HeuStatImproved, 1);
        worker.HeurStatSetInt(method, HeuStatLastImprovedNodes, nodes);
    }
    return n;
}

void LogSubMip(TreeWorker& worker, const wchar_t* text) {
    if (worker.GetIntParam().GetElem(TvoPrmIntMipLogLevel).Get(ParamCur) < 9) return;
    worker.GetTools().GetLog().Logs(TvoStrInfo, LogSrcMip, false) << text << std::endl;
}

SubMipTimer::SubMipTimer(TreeWorker& worker) : worker_(worker) {
    worker_.StartTimer(kTimerSubMip);
}

// A destructor that lets an exception out ends the program, so errors from stopping the timer are
// dropped here. The timer also stops when the scope is left by an exception.
SubMipTimer::~SubMipTimer() {
    try {
        worker_.StopTimer(kTimerSubMip);
    } catch (...) {
    }
}

}  // namespace tvo

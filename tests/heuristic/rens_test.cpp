// The RENS entry with the nested solve stood in for: root-only and one completed run per worker,
// the timer of every call, the nested settings, and solutions handed over in node-LP numbering.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "heuristic/heurworker.h"
#include "heuristic/nestedmip.h"
#include "tree/heuristicentries.h"

namespace tvo {
namespace {

constexpr int kTimerSubMip = 12;

// Thirty paired binaries: the filter fixes all but ten of them and accepts.
struct RensSetup {
    explicit RensSetup(bool atRoot = true)
        : p(std::vector<HeurCol>(30, HeurCol{0, 1, 1, TvoVarTypeBin})), r(p, atRoot) {}
    TreeWorker& w() { return *r.w; }
    HeuristicRet Call() { return Rens(w(), 0, 6, 0.6, 0.3, 0.2, DBL_MAX, 5000, 500, 30); }
    long long Stat(HeuristicMethodStatInt item) { return w().HeurStatGetInt(HeuMethodRens, item); }
    PairedProblem p;
    HeurWorker r;
};

TEST(Rens, AwayFromTheRootNothingRunsButTheTimer) {
    RensSetup s(false);
    TreeWorkerTestPeer::SetTiming(s.w(), true);
    const std::int64_t mark = TreeWorkerTestPeer::TimerMark(s.w(), kTimerSubMip);
    EXPECT_EQ(s.Call(), HeuRetNone);
    EXPECT_NE(TreeWorkerTestPeer::TimerMark(s.w(), kTimerSubMip), mark);
    EXPECT_EQ(s.Stat(HeuStatCalls), 0);
}

TEST(Rens, APooledSolutionStopsIt) {
    RensSetup s;
    std::vector<double> zeros(30, 0.0);
    SetReferences(s.w(), zeros, zeros);
    EXPECT_EQ(s.Call(), HeuRetNone);
    EXPECT_EQ(s.Stat(HeuStatCalls), 0);
}

// A completed run without solutions is not repeated; a run stopped by its time limit may be.
TEST(Rens, OneCompletedRunPerWorker) {
    for (int code : {TvoRetOk, TvoRetTimeLimit}) {
        RensSetup s;
        const NestedSolveScope scope([&](Mip& mip) { mip.SetReturnCode(code); });
        EXPECT_EQ(s.Call(), HeuRetNone);
        EXPECT_EQ(s.Stat(HeuStatCalls), 1);
        EXPECT_EQ(s.Stat(HeuStatRuns), code == TvoRetOk ? 1 : 0);
        s.Call();
        EXPECT_EQ(s.Stat(HeuStatCalls), code == TvoRetOk ? 1 : 2) << code;
    }
}

// The nested solve takes the cut-off given to the search and no node diving; its solution reaches
// the worker's pool labelled RENS.
TEST(Rens, NestedSettingsAndSolutions) {
    RensSetup s;
    TreeWorker& w = s.w();
    w.StatSetDb(TreeWorkerStatItemDbCutOffUser, 50.0);
    w.StatSetDb(TreeWorkerStatItemDbObjScale, 2.0);
    const double tol = w.GetDbParam().GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
    double cutoff = 0.0;
    int diving = -1;
    const NestedSolveScope scope([&](Mip& mip) {
        cutoff = mip.GetDbParams().GetElem(TvoPrmDbMipCutOff).Get(ParamCur);
        diving = mip.GetIntParams().GetElem(TvoPrmIntMipLocalNodeHeuristicDiving).Get(ParamCur);
        mip.GetSolPool()->SetMaxSol(10);
        AddToNestedPool(
            mip, NestedPoint(mip, std::vector<double>(static_cast<std::size_t>(mip.GetNumVars()), 0.0)));
    });
    EXPECT_EQ(s.Call(), HeuRetFound);
    EXPECT_DOUBLE_EQ(cutoff, (50.0 - 100 * tol) / 2.0);
    EXPECT_EQ(diving, 0);
    EXPECT_EQ(s.Stat(HeuStatRuns), 1);
    EXPECT_EQ(s.Stat(HeuStatFound), 1);
    ASSERT_GE(w.GetSolutionPool().GetSize(), 1);
    EXPECT_EQ(w.GetSolutionPool().GetFoundMethod(0), SolFoundRens);
}

}  // namespace
}  // namespace tvo

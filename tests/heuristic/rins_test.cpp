// The RINS entry with the nested solve stood in for: its gates and effort rule, what a declined
// filter, an empty or stopped nested run and found solutions leave in the statistics, the order
// in which solutions reach the worker, and the nested solve's settings.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "heuristic/heurworker.h"
#include "heuristic/nestedmip.h"
#include "heuristic/rins.h"
#include "tree/heuristicentries.h"

namespace tvo {
namespace {

constexpr int kTimerSubMip = 12;
constexpr int kBinaries = 60;

void CaptureLog(TvoStream, const wchar_t* text, void* handle) {
    *static_cast<std::wstring*>(handle) += text;
}

// Sixty paired binaries; the node LP and the pooled solution agree on all but the first two (the
// filter then accepts with those two free), or on none of the first twenty (it declines). Every
// point of the problem has objective 0; the pooled one counts 10, and it is the incumbent.
struct RinsSetup {
    explicit RinsSetup(int disagree = 2, bool atRoot = true) : p(Columns()) {
        p.intParams.GetElem(TvoPrmIntMipLogLevel).Get(ParamCur) = 9;
        p.tools.SetConsole(false);
        p.tools.SetCallbackW(&CaptureLog, &log);
        r = std::make_unique<HeurWorker>(p, atRoot);
        std::vector<double> node(kBinaries);
        std::vector<double> pooled(kBinaries);
        for (int j = 0; j < kBinaries; ++j) {
            node[static_cast<std::size_t>(j)] = j % 2;
            pooled[static_cast<std::size_t>(j)] = j < disagree ? 1 - j % 2 : j % 2;
        }
        SetReferences(w(), node, pooled, 10.0);
        w().StatSetDb(TreeWorkerStatItemDbIncumbent, 10.0);
    }
    static std::vector<HeurCol> Columns() {
        return std::vector<HeurCol>(kBinaries, HeurCol{0, 1, 1, TvoVarTypeBin});
    }
    TreeWorker& w() { return *r->w; }
    HeuristicRet Call(HeuristicMethod method = HeuMethodRins, int level = 6) {
        return Rins(w(), method, 0, level, 0.6, 0.4, 0.3, DBL_MAX, 1000, 800, 100);
    }
    long long Stat(HeuristicMethod m, HeuristicMethodStatInt item) { return w().HeurStatGetInt(m, item); }
    PairedProblem p;
    std::wstring log;
    std::unique_ptr<HeurWorker> r;
};

std::vector<long long> HeurRows(TreeWorker& w) {
    std::vector<long long> all;
    for (HeuristicMethod m : {HeuMethodRins, HeuMethodRinsIncumbent})
        for (int i = 0; i < 10; ++i)
            all.push_back(w.HeurStatGetInt(m, static_cast<HeuristicMethodStatInt>(i)));
    return all;
}

TEST(Rins, GatesLeaveEverythingUntouched) {
    RinsSetup s;
    TreeWorker& w = s.w();
    TreeWorkerTestPeer::SetTiming(w, true);
    const std::int64_t mark = TreeWorkerTestPeer::TimerMark(w, kTimerSubMip);
    const std::vector<long long> before = HeurRows(w);
    bool called = false;
    const NestedSolveScope scope([&](Mip&) { called = true; });
    EXPECT_EQ(s.Call(HeuMethodRins, 0), HeuRetNone);
    w.StatSetInt(TreeWorkerStatItemIntSubMipLevel,
                 w.GetIntParam().GetElem(TvoPrmIntMipSubMippingLevel).Get(ParamCur));
    EXPECT_EQ(s.Call(), HeuRetNone);
    w.StatSetInt(TreeWorkerStatItemIntSubMipLevel, 0);
    w.GetIntParam().GetElem(TvoPrmIntMipRootHeuristicRins).Get(ParamCur) = 0;
    EXPECT_EQ(s.Call(), HeuRetNone);
    EXPECT_EQ(TreeWorkerTestPeer::TimerMark(w, kTimerSubMip), mark);
    EXPECT_EQ(HeurRows(w), before);
    EXPECT_FALSE(called);
}

TEST(Rins, IncumbentRuleNeedsLevelFour) {
    for (bool atRoot : {true, false}) {
        RinsSetup s(2, atRoot);
        for (int level : {2, 3}) EXPECT_EQ(s.Call(HeuMethodRinsIncumbent, level), HeuRetNone);
        EXPECT_EQ(s.Stat(HeuMethodRinsIncumbent, HeuStatCalls), 0) << atRoot;
    }
}

TEST(Rins, ADeclinedFilterCountsACallOnly) {
    RinsSetup s(20);
    bool called = false;
    const NestedSolveScope scope([&](Mip&) { called = true; });
    EXPECT_EQ(s.Call(), HeuRetNone);
    EXPECT_FALSE(called);
    EXPECT_EQ(s.Stat(HeuMethodRins, HeuStatCalls), 1);
    EXPECT_EQ(s.Stat(HeuMethodRins, HeuStatRuns), 0);
    EXPECT_EQ(s.log.find(L"sub-mip"), std::wstring::npos);
    EXPECT_EQ(s.Stat(HeuMethodRins, HeuStatLastPass), 0);  // stamped before the filter
}

TEST(Rins, AnEmptyNestedRunCountsAsARun) {
    RinsSetup s;
    TreeWorker& w = s.w();
    const NestedSolveScope scope([](Mip& mip) { mip.GetSolPool()->Clear(); });
    const long long subMips = w.StatGetInt(TreeWorkerStatItemIntHeurSubMipping, false);
    EXPECT_EQ(s.Call(), HeuRetNone);
    EXPECT_EQ(s.Stat(HeuMethodRins, HeuStatCalls), 1);
    EXPECT_EQ(s.Stat(HeuMethodRins, HeuStatRuns), 1);
    EXPECT_EQ(s.Stat(HeuMethodRins, HeuStatFound), 0);
    EXPECT_EQ(w.StatGetInt(TreeWorkerStatItemIntHeurSubMipping, false), subMips + 1);
    EXPECT_NE(s.log.find(L"Starting sub-mip root improvement heuristic"), std::wstring::npos);
    EXPECT_NE(s.log.find(L"- heuristic found 0 solutions(s)."), std::wstring::npos);
    EXPECT_NE(s.log.find(L"Ending sub-mip improvement heuristic, continue working on root node.."),
              std::wstring::npos);
}

TEST(Rins, AStoppedNestedRunRecordsNothing) {
    RinsSetup s;
    TreeWorker& w = s.w();
    const long long subMips = w.StatGetInt(TreeWorkerStatItemIntHeurSubMipping, false);
    const NestedSolveScope scope([&](Mip& mip) {
        AddToNestedPool(
            mip, NestedPoint(mip, std::vector<double>(static_cast<std::size_t>(mip.GetNumVars()), 0.0)));
        mip.SetReturnCode(TvoRetTimeLimit);
    });
    EXPECT_EQ(s.Call(), HeuRetNone);
    EXPECT_EQ(s.Stat(HeuMethodRins, HeuStatCalls), 1);
    EXPECT_EQ(s.Stat(HeuMethodRins, HeuStatRuns), 0);
    EXPECT_EQ(s.Stat(HeuMethodRins, HeuStatFound), 0);
    EXPECT_EQ(w.StatGetInt(TreeWorkerStatItemIntHeurSubMipping, false), subMips);
    EXPECT_EQ(w.GetSolutionPool().GetSize(), 1);
}

// Codes 2, 32 and 33 of the nested run leave RINS; any other becomes the nested return code.
TEST(Rins, NestedFailures) {
    for (int code : {TvoRetSpace, TvoRetUserTerm, TvoRetPosBug, TvoRetNumerical}) {
        RinsSetup s;
        const NestedSolveScope scope([&](Mip&) { TVO_THROW(code); });
        if (code == TvoRetNumerical) {
            EXPECT_EQ(s.Call(), HeuRetNone);
            EXPECT_EQ(s.Stat(HeuMethodRins, HeuStatRuns), 0);
            EXPECT_EQ(s.Stat(HeuMethodRins, HeuStatCalls), 1);
            continue;
        }
        try {
            s.Call();
            ADD_FAILURE() << code;
        } catch (const Exc& e) {
            EXPECT_EQ(e.code_, code);
        }
    }
}

// Two nested solutions of equal objective (the worker's pool keeps such entries in the order they
// came): the free binaries at 1 (partners at -1) first, then at 0. They reach the worker worst
// first, so the second leads the worker's pool.
TEST(Rins, NestedSolutionsReachThePoolWorstFirst) {
    RinsSetup s;
    TreeWorker& w = s.w();
    const NestedSolveScope scope([&](Mip& mip) {
        const auto n = static_cast<std::size_t>(mip.GetNumVars());
        const RowColData& vars = MipTestPeer::Vars(mip);
        std::vector<double> ones(n, 0.0);
        for (std::size_t k = 0; k < n; ++k) ones[k] = vars.GetTypes()[k] == TvoVarTypeBin ? 1.0 : -1.0;
        mip.GetSolPool()->Clear();
        mip.GetSolPool()->SetMaxSol(10);
        AddToNestedPool(mip, NestedPoint(mip, ones));
        AddToNestedPool(mip, NestedPoint(mip, std::vector<double>(n, 0.0)));
    });
    const int before = w.GetSolutionPool().GetSize();
    EXPECT_EQ(s.Call(), HeuRetFound);
    EXPECT_EQ(s.Stat(HeuMethodRins, HeuStatFound), 1);
    EXPECT_EQ(s.Stat(HeuMethodRins, HeuStatRuns), 1);
    EXPECT_EQ(w.StatGetDb(TreeWorkerStatItemDbIncumbent), 0.0);
    ASSERT_EQ(w.GetSolutionPool().GetSize(), before + 2);
    for (int k = 0; k < 2; ++k) {
        const Sol<double>& entry = w.GetSolutionPool().GetSolution(k);
        EXPECT_EQ(entry.GetXx()[0], k == 0 ? 0.0 : 1.0) << k;
        EXPECT_EQ(entry.GetXx()[1], k == 0 ? 0.0 : 1.0) << k;
        EXPECT_EQ(w.GetSolutionPool().GetFoundMethod(k), SolFoundRins);
    }
}

TEST(Rins, ARefusedSolutionStillCountsAsAFind) {
    RinsSetup s;
    const NestedSolveScope scope([&](Mip& mip) {
        // Binaries at 1 with partners at 0: every pair row is violated.
        const auto n = static_cast<std::size_t>(mip.GetNumVars());
        std::vector<double> x(n, 0.0);
        for (std::size_t k = 0; k < n; ++k)
            if (MipTestPeer::Vars(mip).GetTypes()[k] == TvoVarTypeBin) x[k] = 1.0;
        mip.GetSolPool()->Clear();
        AddToNestedPool(mip, NestedPoint(mip, x));
    });
    const int before = s.w().GetSolutionPool().GetSize();
    EXPECT_EQ(s.Call(), HeuRetFound);
    EXPECT_EQ(s.w().GetSolutionPool().GetSize(), before);
    EXPECT_EQ(s.Stat(HeuMethodRins, HeuStatFound), 1);
    EXPECT_EQ(s.Stat(HeuMethodRins, HeuStatImproved), 0);
}

// Without an incumbent the nested cut-off stays the worker's; a time limit still running gives
// the nested solve what is left of it under both its limits; limits are saturated to 32 bits.
TEST(Rins, NestedSettings) {
    RinsSetup s;
    TreeWorker& w = s.w();
    const double limit = 1e6;
    w.GetDbParam().GetElem(TvoPrmDbMipTimeLimit).Get(ParamCur) = limit;
    const double cutoff = w.GetDbParam().GetElem(TvoPrmDbMipCutOff).Get(ParamCur);
    double nestedCutoff = 0.0;
    double nestedTime = -1.0;
    double nestedMipTime = -1.0;
    int nestedIter = 0;
    int threads = 0;
    int level = 0;
    const NestedSolveScope scope([&](Mip& mip) {
        nestedCutoff = mip.GetDbParams().GetElem(TvoPrmDbMipCutOff).Get(ParamCur);
        nestedTime = mip.GetDbParams().GetElem(TvoPrmDbOptTimeLimit).Get(ParamCur);
        nestedMipTime = mip.GetDbParams().GetElem(TvoPrmDbMipTimeLimit).Get(ParamCur);
        nestedIter = mip.GetIntParams().GetElem(TvoPrmIntMipMaxSimIter).Get(ParamCur);
        threads = mip.GetIntParams().GetElem(TvoPrmIntNumThreads).Get(ParamCur);
        level = MipTestPeer::SubMipLevel(mip);
    });
    w.StatSetDb(TreeWorkerStatItemDbIncumbent, DBL_MAX);
    Rins(w, HeuMethodRins, 0, 6, 0.6, 0.4, 0.3, DBL_MAX, 1LL << 40, 800, 100);
    EXPECT_EQ(nestedCutoff, cutoff);
    EXPECT_LE(nestedTime, limit - w.MipTime() + 1.0);
    EXPECT_GT(nestedTime, 0.0);
    EXPECT_EQ(nestedMipTime, nestedTime);
    EXPECT_EQ(nestedIter, 2147483647);
    EXPECT_EQ(threads, 1);
    EXPECT_EQ(level, 1);
}

// With the time limit used up the filter stops: no nested solve, and the heuristic ends with
// the limit.
TEST(Rins, AUsedUpTimeLimitStartsNoNestedSolve) {
    RinsSetup s;
    TreeWorker& w = s.w();
    w.GetDbParam().GetElem(TvoPrmDbMipTimeLimit).Get(ParamCur) = 0.0;
    int nestedRuns = 0;
    const NestedSolveScope scope([&](Mip&) { ++nestedRuns; });
    w.StatSetDb(TreeWorkerStatItemDbIncumbent, DBL_MAX);
    EXPECT_EQ(Rins(w, HeuMethodRins, 0, 6, 0.6, 0.4, 0.3, DBL_MAX, 1LL << 40, 800, 100), HeuRetTimeLimit);
    EXPECT_EQ(nestedRuns, 0);
}

}  // namespace
}  // namespace tvo

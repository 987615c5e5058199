// A whole MIP solve around a scripted search: the decided path, the module events, the hot-start
// rule, the return codes and the handlers that decide what is mapped back after a failure.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mip/mipdriverfixture.h"
#include "mip/mipsolvefixture.h"
#include "mip/pseudocost.h"
#include "support/testsupport.h"
#include "tools/exc.h"

namespace tvo {
namespace {

// Runs Mip::Optimize on problems of two or three columns with a scripted callback in place of the
// branch-and-cut search. The callback, installed before Optimize, records what the search is
// given, sets a stop code, throws, or asks for a restart. Outcomes are read from the return code,
// the script's run counter, the log events counted by the texts below, and the information arrays.
// A restart calls the same callback again for the nested problem, so a callback that wants one
// restart must keep track of its own runs.
const std::wstring kStart = L"Starting Mixed Integer Optimizer";
const std::wstring kEnd = L"Completed Mixed Integer Optimizer";
const std::wstring kPostsolve = L"Starting postsolve";

// Two integer columns in [0, 10] under x0 + x1 >= lo and x0 - x1 <= 3; minimize x0 + 2 x1.
// With lo above 20 the rows cannot hold.
struct TwoColumns : public MipSolveProblem {
    explicit TwoColumns(double lo) {
        Build({{TvoBndLo, lo, 0, 0}, {TvoBndUp, 0, 3, 0}}, {{TvoBndRa, 0, 10, 1}, {TvoBndRa, 0, 10, 2}},
              {{1, 1}, {1, -1}});
        SetTypes({TvoVarTypeInt, TvoVarTypeInt});
    }
    // The point (x0, x1) with its row activities.
    Sol<double> Point(double x0, double x1) {
        Sol<double> point(&tools);
        point.ExpandCons(m);
        point.ExpandVars(n);
        point.ModifyXx()[0] = x0;
        point.ModifyXx()[1] = x1;
        // The activities repeat the matrix rows {1, 1} and {1, -1} given to Build and must change
        // with them. The point (3, 2) gets 5 and 1, which is feasible for lo = 4.
        point.ModifyXs()[0] = x0 + x1;
        point.ModifyXs()[1] = x0 - x1;
        point.SetDefined();
        return point;
    }
};

// Looks at each double item, whether set or not; DBL_MAX passes, infinity and NaN do not.
bool AllInfoFinite(const TwoColumns& p) {
    for (std::size_t i = 0; i < p.dbInfo.Size(); ++i)
        if (!std::isfinite(const_cast<Info<double>&>(p.dbInfo).Item(i).Value())) return false;
    return true;
}

// Two columns of at most 10 reach 20, never 25, so the presolve settles the problem alone. That is
// a regular outcome: the return code stays 0, the result is in the solution status, which the pool
// must share, and the postsolve still brings the solution to the caller's dimensions.
TEST(MipOptimizeTest, ProblemThePresolveDecidesSkipsTheSearch) {
    TwoColumns p(25.0);
    auto mip = p.MakeMip();
    mip->Optimize();
    EXPECT_EQ(CurrentBranchAndCutScript().runs, 0);
    EXPECT_EQ(mip->GetReturnCode(), 0);
    EXPECT_EQ(p.pool.GetSize(), 0);
    EXPECT_EQ(p.pool.GetSolStatus(), p.sol.GetSolStatus());
    EXPECT_EQ(p.Count(kStart), 1);
    EXPECT_EQ(p.Count(kEnd), 1);
    EXPECT_EQ(p.Count(kPostsolve), 1) << "the only postsolve of the run";
    EXPECT_TRUE(AllInfoFinite(p));
    EXPECT_EQ(p.sol.GetNumCons(), p.m);
    EXPECT_EQ(p.sol.GetNumVars(), p.n);
}

TEST(MipOptimizeTest, QuietModuleEvents) {
    struct Case {
        int restartCount;
        int noModuleMessage;
    };
    // Either reason is enough to silence the events: a nested run (restart count 1), the parameter
    // (second case), or both together.
    for (const Case& c : {Case{1, 0}, Case{0, 1}, Case{2, 1}}) {
        TwoColumns p(25.0);
        p.IntParam(TvoPrmIntLogNoModuleMessage) = c.noModuleMessage;
        auto mip = p.MakeMip();
        mip->SetRestartCount(c.restartCount);
        mip->Optimize();
        EXPECT_EQ(p.Count(kStart), 0) << c.restartCount << c.noModuleMessage;
        EXPECT_EQ(p.Count(kEnd), 0) << c.restartCount << c.noModuleMessage;
        EXPECT_GE(p.dbInfo.Item(TvoInfoDbMipTime).Value(), 0.0) << "the clock still runs";
    }
}

TEST(MipOptimizeTest, InconsistentMipFailsBeforeTheReformulation) {
    {
        TwoColumns p(1.0);
        auto mip = p.MakeMip();
        // Only the Mip's own row data changes size, so it no longer agrees with the rest of the
        // problem.
        MipTestPeer::ConsData(*mip).Expand(1);
        EXPECT_EQ(test::ExcCodeOf([&] { mip->Optimize(); }), TvoRetPosBug);
        EXPECT_EQ(p.Count(kStart), 1);
        // Start without end marks a failure ahead of the solve proper; a failure inside the search
        // does write the end event, as FailuresInsideTheSearch checks.
        EXPECT_EQ(p.Count(kEnd), 0) << "no end event";
    }
    {
        TwoColumns p(1.0);
        auto mip = p.MakeMip();
        // Here the problem data stay intact and the sizes held by the memory manager are made to
        // disagree with them.
        mip->GetTools().GetMem()->SetSize(2, 1, 3);
        EXPECT_EQ(test::ExcCodeOf([&] { mip->Optimize(); }), TvoRetPosBug);
        EXPECT_EQ(p.Count(kEnd), 0);
    }
}

// What the presolve's log callback saw of the incoming pool and solution.
struct PresolveView {
    SolutionPool* pool;
    Sol<double>* sol;
    int calls = 0;
    // No pool has size -1, so a callback that never ran cannot pass for one that saw an empty
    // pool.
    int poolSize = -1;
    bool solDefined = true;
};

int SeeIncoming(TvoWhere where, void*, void* user) {
    auto* v = static_cast<PresolveView*>(user);
    // The location is tested first, so calls counts presolve log events alone. Only the first one
    // takes the picture, before later steps of the solve can change pool or solution.
    if (where == TvoWhereOptSimPreLog && v->calls++ == 0) {
        v->poolSize = v->pool->GetSize();
        v->solDefined = v->sol->IsDefined();
    }
    return 0;
}

TEST(MipOptimizeTest, WithoutHotStartThePresolveSeesNoIncomingSolution) {
    for (int hotstart : {0, 1}) {
        TwoColumns p(4.0);
        const Sol<double> point = p.Point(3, 2);
        // The point goes both into the pool and into the caller's solution, because the hot-start
        // rule covers both: with the parameter at 0 both must be cleared before the presolve logs,
        // with 1 both must still be there.
        ASSERT_TRUE(p.pool.Add(point, p.cons, p.vars, 0.0, 0, 0, SolFoundGiven, false));
        p.sol = point;
        p.IntParam(TvoPrmIntMipHotstart) = hotstart;
        PresolveView view{&p.pool, &p.sol};
        auto mip = p.MakeMip(&SeeIncoming, &view);
        mip->Optimize();
        ASSERT_GT(view.calls, 0);
        EXPECT_EQ(view.poolSize, hotstart == 0 ? 0 : 1) << hotstart;
        EXPECT_EQ(view.solDefined, hotstart != 0) << hotstart;
    }
}

TEST(MipOptimizeTest, PresolveHotstartOffStartsTheSearchWithAnEmptyPool) {
    TwoColumns p(4.0);
    const Sol<double> point = p.Point(3, 2);
    ASSERT_TRUE(p.pool.Add(point, p.cons, p.vars, 0.0, 0, 0, SolFoundGiven, false));
    p.IntParam(TvoPrmIntMipHotstart) = 1;
    // The hot start itself is on, and only its presolve part is off. The point satisfies both rows
    // (5 >= 4 and 1 <= 3), so an empty pool at the search is due to this parameter and not to
    // infeasibility.
    p.IntParam(TvoPrmIntPresolveHotstart) = TvoPreOff;
    int poolAtSearch = -1;
    CurrentBranchAndCutScript().run = [&](BranchCut& b) { poolAtSearch = b.GetSolutionPool()->GetSize(); };
    p.MakeMip()->Optimize();
    ASSERT_EQ(CurrentBranchAndCutScript().runs, 1);
    EXPECT_EQ(poolAtSearch, 0);
}

TEST(MipOptimizeTest, ReturnCodeOfTheSearch) {
    struct Case {
        int stopCode;
        bool restartFlag;
        int runs;
    };
    // The third case sets a limit code and the restart flag together: the limit wins and the
    // search runs once.
    for (const Case& c :
         {Case{0, false, 1}, Case{TvoRetMaxNodes, false, 1}, Case{TvoRetTimeLimit, true, 1}}) {
        TwoColumns p(4.0);
        double scale = 0.0;
        CurrentBranchAndCutScript().run = [&](BranchCut& b) {
            scale = b.StatGetDb(BranchCutStatDbObjScale);
            BranchCutTestPeer::SetStopCode(b, c.stopCode);
            BranchCutTestPeer::SetRestartFlag(b, c.restartFlag);
        };
        auto mip = p.MakeMip();
        mip->Optimize();
        EXPECT_EQ(mip->GetReturnCode(), c.stopCode);
        EXPECT_EQ(CurrentBranchAndCutScript().runs, c.runs) << "a limit stop never restarts";
        // The costs 1 and 2 have no common divisor above 1, so there is nothing to divide out.
        EXPECT_EQ(scale, 1.0) << "an unscaled model solve";
        EXPECT_EQ(p.Count(kEnd), 1);
        EXPECT_EQ(p.Count(kPostsolve), 1);
    }
}

TEST(MipOptimizeTest, FailuresInsideTheSearch) {
    struct Case {
        int code;
        bool mapsBack;
    };
    // In each case the exception reaches the caller with its own code, which is also kept as the
    // return code, and end event and items are written. They differ in the postsolve: after
    // running out of space or an internal error nothing is mapped back, while an iteration limit
    // still yields a solution in the caller's dimensions.
    for (const Case& c :
         {Case{TvoRetSpace, false}, Case{TvoRetPosBug, false}, Case{TvoRetSimIterLimit, true}}) {
        TwoColumns p(4.0);
        CurrentBranchAndCutScript().run = [&](BranchCut&) { TVO_THROW(c.code); };
        auto mip = p.MakeMip();
        EXPECT_EQ(test::ExcCodeOf([&] { mip->Optimize(); }), c.code);
        EXPECT_EQ(mip->GetReturnCode(), c.code);
        EXPECT_EQ(p.Count(kEnd), 1) << c.code << ": the end event is written";
        EXPECT_EQ(p.Count(kPostsolve), c.mapsBack ? 1 : 0) << c.code;
        EXPECT_TRUE(p.intInfo.IsSet(TvoInfoIntMipNodes)) << c.code << ": the items are written";
        if (c.mapsBack) {
            EXPECT_EQ(p.sol.GetNumCons(), p.m);
            EXPECT_EQ(p.sol.GetNumVars(), p.n);
        }
    }
}

TEST(MipOptimizeTest, DebugSolutionPointerEndsWhereItStarted) {
    TwoColumns p(4.0);
    Sol<double> debug = p.Point(2, 2);
    auto mip = p.MakeMip();
    MipTestPeer::SetDebugSol(*mip, &debug);
    Sol<double>* seen = nullptr;
    // During the search the pointer may lead to a converted copy that does not outlive Optimize,
    // so it is only compared with null. Afterwards it must hold the caller's address again, or it
    // would dangle.
    CurrentBranchAndCutScript().run = [&](BranchCut&) { seen = MipTestPeer::DebugSol(*mip); };
    mip->Optimize();
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(MipTestPeer::DebugSol(*mip), &debug);
}

TEST(MipOptimizeTest, RestartRunsANestedSolveOnce) {
    TwoColumns p(4.0);
    std::vector<int> restartCounts;
    CurrentBranchAndCutScript().run = [&](BranchCut& b) {
        restartCounts.push_back(BranchCutTestPeer::RestartCount(b));
        // True in the first run only, when the vector has just received its first entry; a
        // constant true would ask for a restart from the nested run too.
        BranchCutTestPeer::SetRestartFlag(b, restartCounts.size() == 1);
    };
    auto mip = p.MakeMip();
    mip->Optimize();
    EXPECT_EQ(mip->GetReturnCode(), 0);
    EXPECT_EQ(restartCounts, (std::vector<int>{0, 1}));
    EXPECT_EQ(mip->StatGetInt(static_cast<BranchCutStatItemInt>(1), false), 1) << "one restart";
    // The restart model is gone once the nested solve has returned, and no pointer to it remains.
    EXPECT_EQ(MipTestPeer::RestartModel(*mip), nullptr);
    EXPECT_EQ(p.Count(kStart), 1) << "the nested run is quiet";
    EXPECT_EQ(p.Count(kEnd), 1);
}

// The first run records pseudo-costs in its own units and fixes the column of cost 6 before it
// asks for a restart: the first presolve divides the costs by their common divisor 2, the nested
// one the restart problem's costs 4 and 8 by 4. The nested run starts from the gains in its units,
// and the solve hands them back in the units of its given objective, also for a Mip whose given
// objective is a multiple of the user's (a sub-MIP's: the restart problem is in the user's units).
TEST(MipOptimizeTest, RestartHandsThePseudoCostsOverInTheNestedRunsUnits) {
    struct ThreeColumns : public MipSolveProblem {
        ThreeColumns() {
            Build({{TvoBndLo, 4, 0, 0}, {TvoBndUp, 0, 7, 0}},
                  {{TvoBndRa, 0, 10, 4}, {TvoBndRa, 0, 10, 6}, {TvoBndRa, 0, 10, 8}},
                  {{1, 1, 1}, {1, -1, 2}});
            SetTypes({TvoVarTypeInt, TvoVarTypeInt, TvoVarTypeInt});
        }
    };
    for (double objFactor : {1.0, 0.5}) {
        ThreeColumns p;
        std::vector<double> scales;
        std::vector<double> startGains;
        CurrentBranchAndCutScript().run = [&](BranchCut& b) {
            PseudoCost& pc = b.GetPseudoCost();
            scales.push_back(b.StatGetDb(BranchCutStatDbObjScale));
            // Read before the updates below, so it shows what the run was handed and not what it
            // recorded.
            startGains.push_back(pc.GetAvgPseudoCostDown());
            // The nested run only observes: it adds no gains and asks for no further restart, so
            // the averages handed back rest on the first run alone.
            if (scales.size() > 1) return;
            const int m = b.GetNumCons();
            // A failed ASSERT leaves just this callback, not the test. The restart flag is then
            // never raised, and the check for two scales after Optimize reports it.
            ASSERT_EQ(b.GetNumVars(), 3);
            // Column j has index m + j, after the rows. The down gains 8 and 4 average to 6, and
            // the single up gain is 2. Column 1 gets none, so the averages stay the same when it
            // drops out of the restart problem.
            pc.UpdatePseudoCostDownI(m + 0, 8.0, 0.5, 1, false, 1.0);
            pc.UpdatePseudoCostDownI(m + 2, 4.0, 0.5, 2, false, 1.0);
            pc.UpdatePseudoCostUpI(m + 2, 2.0, 0.5, 3, false, 1.0);
            RowColData& v = b.GetVarsCopy();
            // The bounds are stored twice, in separate arrays and in the element records, and both
            // must agree. Fixing column 1 at 0 still leaves points such as x0 = 4, x2 = 0, so the
            // nested run has a problem to search.
            v.GetKeysRW()[1] = TvoBndFx;
            v.GetUpsRW()[1] = 0.0;
            v.GetElemsRW()[1].key = TvoBndFx;
            v.GetElemsRW()[1].up = 0.0;
            BranchCutTestPeer::SetRestartFlag(b, true);
        };
        auto mip = p.MakeMip();
        mip->SetObjFactor(objFactor);
        mip->Optimize();
        ASSERT_EQ(mip->GetReturnCode(), 0) << objFactor;
        ASSERT_EQ(scales.size(), 2u) << objFactor;
        EXPECT_EQ(startGains[0], 1.0) << objFactor << ": a first run starts without data";
        // With equal scales the next check would hold even if no conversion took place.
        ASSERT_NE(scales[0], scales[1]) << objFactor << ": the passes are meant to scale differently";
        // Dividing by a run's scale gives the user's units, multiplying by it gives the run's. For
        // example, with scales 0.5 and 0.25 a gain of 6 is 12 for the user and 3 in the nested
        // run.
        EXPECT_NEAR_REL(startGains[1], 6.0 * scales[1] / scales[0], 1e-12) << objFactor;
        // Back through both drivers' scales and the presolve maps.
        const PseudoCost& given = mip->GetPseudoCost();
        // The factor leads from the user's units to those of the given objective: at a scale of
        // 0.5 the gain 6 comes back as 12 with factor 1 and as 6 with factor 0.5.
        EXPECT_NEAR_REL(given.GetAvgPseudoCostDown(), 6.0 * objFactor / scales[0], 1e-12) << objFactor;
        EXPECT_NEAR_REL(given.GetAvgPseudoCostUp(), 2.0 * objFactor / scales[0], 1e-12) << objFactor;
    }
}

// Without a solution found first the restart problem still gains the root cut's row: the debug
// solution goes over converted, as it does with one, rather than being dropped unchecked.
TEST(MipOptimizeTest, DebugSolutionIsCarriedIntoTheRestartProblem) {
    for (bool withCut : {false, true}) {
        TwoColumns p(4.0);
        // The point carries activities for the two given rows only, so a restart problem with the
        // cut as a further row needs one more activity for it.
        Sol<double> debug = p.Point(2, 2);
        auto mip = p.MakeMip();
        MipTestPeer::SetDebugSol(*mip, &debug);
        std::vector<bool> debugSeen;
        CurrentBranchAndCutScript().run = [&](BranchCut& b) {
            debugSeen.push_back(BranchCutTestPeer::DebugSol(b) != nullptr);
            if (debugSeen.size() > 1) return;
            if (withCut) {
                // A root cut over every column: the restart problem gets one row more.
                std::vector<int> idx;
                std::vector<double> val;
                // The column count is taken from the search's own problem, which the presolve may
                // have made smaller than p.
                for (int j = 0; j < b.GetNumVars(); ++j) {
                    idx.push_back(j);
                    val.push_back(1.0);
                }
                // The right-hand side of 100 is far above what two columns of at most 10 can sum
                // to, so the cut adds a row without excluding the debug point.
                ASSERT_TRUE(BranchCutTestPeer::FirstCutPool(b).Append(
                    CutMethodGomory, TvoBndUp, 0.0, 100.0, static_cast<int>(idx.size()), idx.data(),
                    val.data(), 5, true, 1e-16, 1e-8, 1e-6));
                BranchCutTestPeer::AddRootCut(b, 5, true);
            }
            BranchCutTestPeer::SetRestartFlag(b, true);
        };
        mip->Optimize();
        // Both runs must have happened before the entries are read: without the restart there
        // would be no debugSeen[1].
        ASSERT_EQ(debugSeen.size(), 2u) << withCut;
        EXPECT_TRUE(debugSeen[0]) << withCut;
        EXPECT_TRUE(debugSeen[1]) << withCut;
        EXPECT_EQ(MipTestPeer::DebugSol(*mip), &debug) << withCut;
    }
}

}  // namespace
}  // namespace tvo

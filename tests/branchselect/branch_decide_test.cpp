// The branching decision: limits of strong branching, ranking, the strong-branching loop over a
// scripted worker, the host's callback, the children and the determinism of a decision.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "branchselect/branchlimits.h"
#include "branchselect/branchworker.h"
#include "memmanager/memalloc.h"
#include "support/testsupport.h"
#include "tools/randomgenerator.h"

namespace tvo {
namespace {

// Candidates (column, LP value) of a decision over d: the fractional list with unit widths and
// scores, their means appended.
void SetDecisionCandidates(BranchWorkerData& d, const std::vector<std::pair<int, double>>& cands) {
    d.fracVars.clear();
    d.fracWidths.clear();
    d.fracScores.clear();
    for (const auto& [j, x] : cands) {
        d.X()[j] = x;
        d.fracVars.push_back(d.m + j);
        d.fracWidths.push_back(1.0);
        d.fracScores.push_back(0.5);
    }
    d.fracWidths.push_back(1.0);
    d.fracScores.push_back(0.5);
}

struct DecisionRun {
    BranchRet Run(BranchWorkerData& d, int rule = 0, bool noLookahead = false, bool stopOnFixings = false,
                  int branchCall = 0) {
        fractions.clear();
        for (std::size_t p = 0; p + 1 < d.fracWidths.size(); ++p) {
            const int c = d.fracVars[p];
            const double x = c < d.m ? d.Activities()[c] : d.X()[c - d.m];
            fractions.push_back(x - std::floor(x));
        }
        TvoVector<double> fr(fractions.begin(), fractions.end(), d.fracWidths.get_allocator());
        double spare1 = 0;
        int spare2 = 0;
        return d.branch->DoBranch(rule, d.fracVars, fr, d.fracWidths, d.fracScores, spare1, spare2,
                                  numInfeasible, numCutOff, sbIters, stopOnFixings, noLookahead, branchCall,
                                  0);
    }
    std::vector<double> fractions;
    int numInfeasible = 0;
    int numCutOff = 0;
    long long sbIters = 0;
};

int CallsOn(const BranchWorkerData& d, const std::string& what, int idx) {
    int n = 0;
    for (const WorkerCall& c : d.calls) n += c.what == what && c.idx == idx ? 1 : 0;
    return n;
}

// --- limits -----------------------------------------------------------------------------------

TEST(StrongBranchLimitsTest, CandidateCountsShrinkWithRepeatedCalls) {
    StrongBranchStats s;  // away from the root, budget not used up
    s.nodeClock = 1;
    struct Case {
        int rule, call, root, sb;
    } cases[] = {{0, 0, 80, 25}, {0, 1, 32, 10}, {3, 0, 400, 125}, {3, 1, 160, 50}, {5, 0, 80, 25}};
    for (const Case& c : cases) {
        const StrongBranchLimits lim = ComputeStrongBranchLimits(c.rule, c.call, 10, s);
        EXPECT_EQ(lim.rootCands, c.root) << c.rule << " " << c.call;
        EXPECT_EQ(lim.sbCandsBase, c.sb) << c.rule << " " << c.call;
        EXPECT_EQ(lim.sbCands, c.sb) << c.rule << " " << c.call;
        EXPECT_EQ(lim.patience, c.rule == 3 ? 30 : 6);
        EXPECT_EQ(lim.staleAge, 30);
    }
}

TEST(StrongBranchLimitsTest, RulesThinStrongBranching) {
    StrongBranchStats node;
    node.nodeClock = 5;
    StrongBranchStats root = node;
    root.isRoot = true;
    for (int rule : {1, 2}) {
        EXPECT_EQ(ComputeStrongBranchLimits(rule, 0, 10, node).sbCands, 0);
        EXPECT_EQ(ComputeStrongBranchLimits(rule, 0, 10, root).sbCands, 80);
    }
    EXPECT_EQ(ComputeStrongBranchLimits(4, 0, 10, node).sbCands, 0);
    EXPECT_EQ(ComputeStrongBranchLimits(4, 0, 10, root).sbCands, 80);
    root.strongInit = 0;
    EXPECT_EQ(ComputeStrongBranchLimits(4, 0, 10, root).sbCands, 0);
    EXPECT_EQ(ComputeStrongBranchLimits(4, 0, 10, root).lpIterLimit, 20);
    // A used-up budget: rule 4 stops, rules 0 and 5 keep two candidates every fourth clock tick.
    StrongBranchStats spent = node;
    spent.sbItersTotal = 1000000;
    spent.nodeClock = 8;
    EXPECT_EQ(ComputeStrongBranchLimits(0, 0, 10, spent).sbCands, 2);
    spent.nodeClock = 9;
    EXPECT_EQ(ComputeStrongBranchLimits(5, 0, 10, spent).sbCands, 25);
    EXPECT_EQ(ComputeStrongBranchLimits(3, 0, 10, spent).sbCands, 125);
}

TEST(StrongBranchLimitsTest, ChildIterationLimitStaysInRange) {
    const long long big = 4000000000000000000LL;
    const long long values[] = {-big, -5, 0, 3, 99, 1000, 123456, big};
    for (long long a : values)
        for (long long clock : {-1LL, 0LL, 9LL, 10LL, 500LL, big})
            for (long long depth : {0LL, 6LL, 1000LL})
                for (bool isRoot : {false, true})
                    for (int rule = 0; rule <= 5; ++rule) {
                        StrongBranchStats s;
                        s.rootLpIters = a;
                        s.nodeLpIters = a / 8 * 7;
                        s.allLpIters = a;
                        s.sbItersTotal = a / 2;
                        s.nodeClock = clock;
                        s.depth = depth;
                        s.depthRef = a / 5;
                        s.isRoot = isRoot;
                        const StrongBranchLimits lim = ComputeStrongBranchLimits(rule, 0, 7, s);
                        EXPECT_GE(lim.lpIterLimit, 20);
                        EXPECT_LE(lim.lpIterLimit, 500);
                        EXPECT_GE(lim.relThreshold, 0);
                    }
}

TEST(StrongBranchLimitsTest, ReliabilityThresholdAndNodeBudget) {
    StrongBranchStats s;  // nothing spent: the full threshold
    EXPECT_EQ(ComputeStrongBranchLimits(0, 0, 5, s).relThreshold, 6);
    EXPECT_EQ(ComputeStrongBranchLimits(3, 0, 5, s).relThreshold, 240);
    s.sbItersTotal = 1000000;  // far beyond the budget: one observation suffices
    s.allLpIters = 1000000;
    EXPECT_EQ(ComputeStrongBranchLimits(0, 0, 5, s).relThreshold, 1);
    StrongBranchLimits lim;
    lim.sbCands = 10;
    lim.lpIterLimit = 500;
    EXPECT_EQ(StrongBranchNodeBudget(lim, 0, 0), 100);
    EXPECT_EQ(StrongBranchNodeBudget(lim, 0, 3), 899);  // 0.6 * 3 * 500 truncated in doubles
    EXPECT_EQ(StrongBranchNodeBudget(lim, 0, 50), 1000);
    EXPECT_EQ(StrongBranchNodeBudget(lim, 400, 50), 3000);
    EXPECT_TRUE(BranchScoresTie(1.0, 1.00005));
    EXPECT_FALSE(BranchScoresTie(1.0, 1.001));
    EXPECT_TRUE(BranchScoresTie(1e6, 1e6 + 5));
}

// --- bookkeeping ----------------------------------------------------------------------------------

TEST(BranchDecisionTest, ImplicationReportsAreCheckedAgainstTheRecord) {
    BranchWorkerData d(1, 3);
    Branch& b = *d.branch;
    OptimizeRet ret = static_cast<OptimizeRet>(5);
    double obj = 0;
    b.AddSbImplication(2, ret, obj, false, true, 1, 0, 1, 0.5, false);  // no record: passes
    b.AddStrongBranchElem(2);
    b.AddSbImplication(2, ret, obj, false, true, 1, 0, 1, 0.5, false);
    BranchTestPeer::SbElems(b).back().var = 3;  // the record names another candidate
    EXPECT_EQ(test::ExcCodeOf([&] { b.AddSbImplication(2, ret, obj, false, false, 1, 0, 1, 0.5, false); }),
              TvoRetPosBug);
    BranchTestPeer::SbPos(b).ChangeIdx(3, -1);  // listed without a record
    EXPECT_EQ(test::ExcCodeOf([&] { b.AddSbImplication(3, ret, obj, false, false, 1, 0, 1, 0.5, false); }),
              TvoRetPosBug);
}

TEST(BranchDecisionTest, StrongBranchingIterationsAccumulatePerNode) {
    BranchWorkerData d(0, 4);
    SetDecisionCandidates(d, {{0, 0.5}, {1, 0.4}});
    DecisionRun run;
    ASSERT_EQ(run.Run(d, 0, true), BranchRetBranched);  // no strong branching
    EXPECT_EQ(d.branch->GetTotalIters(), 0);
    ASSERT_EQ(run.Run(d), BranchRetBranched);
    const long long first = d.branch->GetTotalIters();
    EXPECT_EQ(first, 40);  // two candidates, two trials of 10 iterations
    EXPECT_EQ(run.sbIters, 40);
    ASSERT_EQ(run.Run(d), BranchRetBranched);
    EXPECT_EQ(d.branch->GetTotalIters(), first + 40);
    d.branch->ResetHistory();
    EXPECT_EQ(d.branch->GetTotalIters(), 0);
}

// --- children -------------------------------------------------------------------------------------

TEST(BranchDecisionTest, EmptyCandidateListMakesNoChildren) {
    BranchWorkerData d(1, 2);
    SetDecisionCandidates(d, {});
    DecisionRun run;
    EXPECT_EQ(run.Run(d), BranchRetBranched);
    EXPECT_EQ(d.branch->GetNumBranchVars(), 0);
    EXPECT_EQ(d.Count("strong"), 0);
}

TEST(BranchDecisionTest, ChildrenOfRangedAndFreeCandidates) {
    {
        BranchWorkerData d(0, 2);
        d.vars.GetTypesRW()[0] = TvoVarTypeInt;
        d.vars.SetLoI(0, 2);
        d.vars.SetUpI(0, 3);
        SetDecisionCandidates(d, {{0, 2.5}});
        DecisionRun run;
        ASSERT_EQ(run.Run(d, 0, true), BranchRetBranched);
        ASSERT_EQ(d.branch->GetNumBranchVars(), 2);
        const BranchVar& down = d.branch->GetBranchVar(0);
        const BranchVar& up = d.branch->GetBranchVar(1);
        EXPECT_TRUE(down.IsDown());
        EXPECT_EQ(down.GetNewKey(), TvoBndFx);
        EXPECT_EQ(down.GetNewLo(), 2);
        EXPECT_EQ(down.GetNewUp(), 2);
        EXPECT_FALSE(up.IsDown());
        EXPECT_EQ(up.GetNewKey(), TvoBndFx);
        EXPECT_EQ(up.GetNewLo(), 3);
        EXPECT_EQ(up.GetNewUp(), 3);
        EXPECT_EQ(down.GetVar(), 0);
        EXPECT_EQ(down.GetX(), 2.5);
    }
    {
        // A free integer whose stored bounds sit next to the value: the children add one bound each.
        BranchWorkerData d(0, 2);
        d.vars.GetTypesRW()[1] = TvoVarTypeInt;
        d.vars.SetKeyI(1, TvoBndFr);
        d.vars.SetLoI(1, 0);
        d.vars.SetUpI(1, 1);
        SetDecisionCandidates(d, {{1, 0.5}});
        DecisionRun run;
        ASSERT_EQ(run.Run(d, 0, true), BranchRetBranched);
        ASSERT_EQ(d.branch->GetNumBranchVars(), 2);
        EXPECT_EQ(d.branch->GetBranchVar(0).GetNewKey(), TvoBndUp);
        EXPECT_EQ(d.branch->GetBranchVar(0).GetNewUp(), 0);
        EXPECT_EQ(d.branch->GetBranchVar(1).GetNewKey(), TvoBndLo);
        EXPECT_EQ(d.branch->GetBranchVar(1).GetNewLo(), 1);
    }
}

TEST(BranchDecisionTest, ChildrenSplitTheCurrentDomainWhenTheLpValueLiesOutsideIt) {
    // Bounds tightened after the LP solve leave x outside the column's domain: the child on the
    // far side crosses, the other keeps the domain, and a fixed column keeps its one value.
    struct Side {
        TvoBoundKey key;
        double lo, up;
    };
    struct Case {
        TvoBoundKey key;
        double lo, up, x;
        Side downChild, upChild;
    };
    const Case cases[] = {
        {TvoBndFx, 18, 18, 19.5, {TvoBndFx, 18, 18}, {TvoBndFx, 20, 18}},
        {TvoBndFx, 18, 18, 17.5, {TvoBndFx, 18, 17}, {TvoBndFx, 18, 18}},
        {TvoBndRa, 19, 22, 18.5, {TvoBndRa, 19, 18}, {TvoBndRa, 19, 22}},
        {TvoBndRa, 15, 18, 18.5, {TvoBndRa, 15, 18}, {TvoBndRa, 19, 18}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "key " << int(k.key) << " [" << k.lo << ", " << k.up << "] x " << k.x);
        BranchWorkerData d(0, 2);
        d.vars.GetTypesRW()[0] = TvoVarTypeInt;
        d.vars.SetKeyI(0, k.key);
        d.vars.SetLoI(0, k.lo);
        d.vars.SetUpI(0, k.up);
        SetDecisionCandidates(d, {{0, k.x}});
        DecisionRun run;
        ASSERT_EQ(run.Run(d, 0, true), BranchRetBranched);
        ASSERT_EQ(d.branch->GetNumBranchVars(), 2);
        const BranchVar& down = d.branch->GetBranchVar(0);
        const BranchVar& up = d.branch->GetBranchVar(1);
        EXPECT_EQ(down.GetNewKey(), k.downChild.key);
        EXPECT_EQ(down.GetNewLo(), k.downChild.lo);
        EXPECT_EQ(down.GetNewUp(), k.downChild.up);
        EXPECT_EQ(up.GetNewKey(), k.upChild.key);
        EXPECT_EQ(up.GetNewLo(), k.upChild.lo);
        EXPECT_EQ(up.GetNewUp(), k.upChild.up);
    }
}

TEST(BranchDecisionTest, WithoutLookaheadNoProbeAndNoStrongBranching) {
    BranchWorkerData d(0, 3);
    SetDecisionCandidates(d, {{0, 0.5}, {1, 0.3}, {2, 0.6}});
    d.trials[{d.m + 0, false}] = StrongTrial{6, 0, false};
    d.trials[{d.m + 0, true}] = StrongTrial{6, 0, false};
    DecisionRun run;
    EXPECT_EQ(run.Run(d, 0, true), BranchRetBranched);
    EXPECT_EQ(d.Count("strong"), 0);
    EXPECT_EQ(d.Count("begin"), 0);
    EXPECT_EQ(d.Count("lo") + d.Count("up"), 0);
    EXPECT_EQ(d.branch->GetNumBranchVars(), 2);
}

TEST(BranchDecisionTest, SingleCandidateIsNotStrongBranched) {
    BranchWorkerData d(0, 3);
    SetDecisionCandidates(d, {{1, 0.5}});
    DecisionRun run;
    EXPECT_EQ(run.Run(d), BranchRetBranched);
    EXPECT_EQ(d.Count("strong"), 0);
    ASSERT_EQ(d.branch->GetNumBranchVars(), 2);
    EXPECT_EQ(d.branch->GetBranchVar(0).GetVar(), d.m + 1);
}

// --- strong branching -----------------------------------------------------------------------------

TEST(BranchDecisionTest, InfeasibleDownSideFixesTheCandidateUp) {
    BranchWorkerData d(0, 3);
    SetDecisionCandidates(d, {{0, 0.5}, {1, 0.4}, {2, 0.7}});
    const int c = d.m + 1;
    d.trials[{c, false}] = StrongTrial{6, 0, false};
    d.trials[{c, true}] = StrongTrial{5, 2.0, true, 1};
    DecisionRun run;
    EXPECT_EQ(run.Run(d), BranchRetReduced);
    EXPECT_EQ(d.vars.GetLos()[1], 1);  // ceil(0.4 - tolInt)
    EXPECT_EQ(d.vars.GetKeys()[1], TvoBndFx);
    EXPECT_EQ(CallsOn(d, "pcUp", c), 1);
    EXPECT_EQ(CallsOn(d, "pcDown", c), 0);
    EXPECT_EQ(run.numInfeasible, 1);
    EXPECT_EQ(d.Count("end"), 1);
    EXPECT_EQ(d.statInt[103], 1);
    EXPECT_EQ(d.statInt[105], 1);
}

TEST(BranchDecisionTest, BothSidesCutOffClosesTheNodeAtOnce) {
    BranchWorkerData d(0, 3);
    SetDecisionCandidates(d, {{0, 0.5}, {1, 0.4}, {2, 0.7}});
    for (int j = 0; j < 3; ++j) {
        d.trials[{d.m + j, false}] = StrongTrial{8, 9.0, true};
        d.trials[{d.m + j, true}] = StrongTrial{8, 9.0, true};
    }
    DecisionRun run;
    EXPECT_EQ(run.Run(d), BranchRetCutOff);
    EXPECT_EQ(d.Count("strong"), 1);
    EXPECT_EQ(run.numCutOff, 2);
    EXPECT_EQ(d.Count("pcDown") + d.Count("pcUp"), 2);  // result 6 feeds the record
}

TEST(BranchDecisionTest, IntegralDownSideAndInfeasibleUpSideSolveTheNode) {
    BranchWorkerData d(0, 3);
    SetDecisionCandidates(d, {{0, 0.5}, {1, 0.4}});
    d.statDb[8] = 3.5;  // incumbent
    for (int j = 0; j < 2; ++j) {
        d.trials[{d.m + j, false}] = StrongTrial{1, 3.0, true};
        d.trials[{d.m + j, true}] = StrongTrial{6, 0, false};
    }
    DecisionRun run;
    EXPECT_EQ(run.Run(d), BranchRetSolved);
    EXPECT_GE(d.node->GetLPBound(), 3.5);
    EXPECT_EQ(d.Count("strong"), 1);
}

TEST(BranchDecisionTest, StopOnFixingsEndsAfterTheFourthFixing) {
    BranchWorkerData d(0, 8);
    std::vector<std::pair<int, double>> cands;
    for (int j = 0; j < 8; ++j) {
        cands.push_back({j, 0.5});
        d.trials[{d.m + j, false}] = StrongTrial{6, 0, false};
    }
    SetDecisionCandidates(d, cands);
    DecisionRun run;
    EXPECT_EQ(run.Run(d, 0, false, true), BranchRetReduced);
    EXPECT_EQ(d.Count("strong"), 4);
}

TEST(BranchDecisionTest, CandidateFixedByCoverPropagationIsSkipped) {
    BranchWorkerData d(0, 2);
    SetDecisionCandidates(d, {{0, 0.5}, {1, 0.5}});
    for (int j = 0; j < 2; ++j) d.trials[{d.m + j, false}] = StrongTrial{6, 0, false};
    d.coverAction = [&d](int& fixed) {
        for (int j = 0; j < 2; ++j)
            if (d.vars.GetKeys()[j] != TvoBndFx) {
                d.vars.SetKeyI(j, TvoBndFx);
                ++fixed;
            }
    };
    DecisionRun run;
    EXPECT_EQ(run.Run(d), BranchRetReduced);
    EXPECT_EQ(d.Count("strong"), 1);
    EXPECT_EQ(d.Count("cover"), 1);
}

TEST(BranchDecisionTest, StoppingResultsLeaveThePseudoCostsAlone) {
    struct Case {
        int trialRet;
        BranchRet expected;
    } cases[] = {{2, BranchRetStopped}, {3, BranchRetTimeLimit}, {7, BranchRetUnbounded}};
    for (const Case& c : cases) {
        BranchWorkerData d(0, 3);
        SetDecisionCandidates(d, {{0, 0.5}, {1, 0.4}, {2, 0.3}});
        for (int j = 0; j < 3; ++j) d.trials[{d.m + j, true}] = StrongTrial{c.trialRet, 1.0, true};
        DecisionRun run;
        EXPECT_EQ(run.Run(d), c.expected) << c.trialRet;
        EXPECT_EQ(d.Count("pcDown") + d.Count("pcUp"), 0) << c.trialRet;
        EXPECT_EQ(d.Count("end"), 1);
    }
    BranchWorkerData d(0, 3);
    SetDecisionCandidates(d, {{0, 0.5}, {1, 0.4}});
    d.node->SetType(5);  // pruned by another thread
    d.intParams.GetElem(TvoPrmIntMipDeterministic).Get(ParamCur) = 0;
    DecisionRun run;
    EXPECT_EQ(run.Run(d), BranchRetPruned);
    EXPECT_EQ(d.Count("strong"), 0);
    EXPECT_EQ(d.Count("pcDown") + d.Count("pcUp"), 0);
}

TEST(BranchDecisionTest, StrongBranchingRaisesTheNodeBoundAndTheChildBounds) {
    BranchWorkerData d(0, 2);
    SetDecisionCandidates(d, {{0, 0.5}, {1, 0.5}});
    d.trials[{d.m + 0, false}] = StrongTrial{5, 2.0, true};
    d.trials[{d.m + 0, true}] = StrongTrial{5, 4.0, true};
    d.trials[{d.m + 1, false}] = StrongTrial{5, 1.0, true};
    d.trials[{d.m + 1, true}] = StrongTrial{5, 1.5, true};
    DecisionRun run;
    ASSERT_EQ(run.Run(d), BranchRetBranched);
    EXPECT_EQ(d.node->GetLPBound(), 2.0);
    ASSERT_EQ(d.branch->GetNumBranchVars(), 2);
    const BranchVar& down = d.branch->GetBranchVar(0);
    const BranchVar& up = d.branch->GetBranchVar(1);
    EXPECT_GE(down.GetChildBound(), 2.0);
    EXPECT_GE(up.GetChildBound(), down.GetVar() == d.m ? 4.0 : 2.0);
    EXPECT_EQ(d.Count("pcDown"), 2);
    EXPECT_EQ(d.Count("pcUp"), 2);
}

// --- the host's callback --------------------------------------------------------------------------

struct CallbackScript {
    int choose = -1;
    int ret = 0;
    int result = 0;
    int calls = 0;
};

int ChoosingCallback(TvoWhere where, void* handle, void* user) {
    auto* s = static_cast<CallbackScript*>(user);
    auto* h = static_cast<CallbackHandle*>(handle);
    ++s->calls;
    EXPECT_EQ(where, TvoWhereOptMipBranchDecision);
    if (s->choose != -1) h->branch->SetUserBranchVar(s->choose);
    h->branchResult = s->result;
    return s->ret;
}

TEST(BranchDecisionTest, CallbackChoiceIsTakenOnlyForFractionalIntegers) {
    struct Case {
        int choose;
        bool taken;
        bool warned;
    } cases[] = {{-5, false, false}, {7, false, false}, {2, true, false},
                 {3, false, true},   {4, false, true},  {5, false, true}};
    for (const Case& c : cases) {
        BranchWorkerData d(0, 6);
        SetDecisionCandidates(d, {{0, 0.5}});
        d.X()[2] = 0.3;  // a fractional binary that is not a candidate
        d.vars.GetTypesRW()[3] = TvoVarTypeCont;
        d.X()[3] = 0.3;
        d.X()[4] = 1.0;  // integral
        d.FixVar(5, 1.0);
        d.X()[5] = 0.5;
        std::vector<std::wstring> warnings;
        d.tools.SetCallbackW(
            [](TvoStream s, const wchar_t* text, void* h) {
                if (s == TvoStrWarning) static_cast<std::vector<std::wstring>*>(h)->push_back(text);
            },
            &warnings);
        CallbackScript script;
        script.choose = c.choose;
        d.callback = ChoosingCallback;
        d.callbackUser = &script;
        DecisionRun run;
        ASSERT_EQ(run.Run(d, 0, true), BranchRetBranched);
        EXPECT_EQ(script.calls, 1);
        ASSERT_EQ(d.branch->GetNumBranchVars(), 2);
        EXPECT_EQ(d.branch->GetBranchVar(0).GetVar(), d.m + (c.taken ? c.choose : 0)) << c.choose;
        ASSERT_EQ(warnings.size(), c.warned ? 1u : 0u) << c.choose;
        if (c.warned) {
            EXPECT_NE(warnings[0].find(L"Branching variable " + std::to_wstring(c.choose) +
                                       L" chosen in the callback is ignored: it is not a fractional integer "
                                       L"variable"),
                      std::wstring::npos);
        }
    }
}

TEST(BranchDecisionTest, CallbackReturnAndResultEndTheDecision) {
    BranchWorkerData d(0, 3);
    SetDecisionCandidates(d, {{0, 0.5}, {1, 0.5}});
    CallbackScript script;
    d.callback = ChoosingCallback;
    d.callbackUser = &script;
    DecisionRun run;
    script.ret = 1;
    EXPECT_EQ(run.Run(d, 0, true), BranchRetStopped);
    EXPECT_EQ(d.branch->GetNumBranchVars(), 0);
    script.ret = 0;
    script.result = BranchRetPruned;
    EXPECT_EQ(run.Run(d, 0, true), BranchRetPruned);
    // Without candidates the choice changes nothing.
    script.result = 0;
    script.choose = 1;
    SetDecisionCandidates(d, {});
    EXPECT_EQ(run.Run(d, 0, true), BranchRetBranched);
    EXPECT_EQ(d.branch->GetNumBranchVars(), 0);
}

// --- determinism ----------------------------------------------------------------------------------

std::vector<double> CandidateScoresOf(Branch& b) {
    std::vector<double> v;
    for (const IdxPair<double>& e : BranchTestPeer::CandScores(b)) {
        v.push_back(e.idx);
        v.push_back(e.val);
    }
    return v;
}

TEST(BranchDecisionTest, WeightsComeBackAndRunsRepeat) {
    std::vector<double> scores[2];
    std::vector<int> vars[2];
    double next[2];
    for (int r = 0; r < 2; ++r) {
        BranchWorkerData d(0, 5, 11);
        SetDecisionCandidates(d, {{0, 0.5}, {1, 0.3}, {2, 0.8}, {4, 0.45}});
        d.trials[{d.m + 2, false}] = StrongTrial{5, 1.0, true, 2};
        d.trials[{d.m + 2, true}] = StrongTrial{5, 3.0, true, 1};
        const BranchWeights before = d.branch->GetWeights();
        DecisionRun run;
        ASSERT_EQ(run.Run(d), BranchRetBranched);
        EXPECT_EQ(d.branch->GetWeights(), before);
        scores[r] = CandidateScoresOf(*d.branch);
        for (int k = 0; k < d.branch->GetNumBranchVars(); ++k)
            vars[r].push_back(d.branch->GetBranchVar(k).GetVar());
        next[r] = d.tools.GetGenerator()();
        // An exception in the middle of the call still restores the weights.
        d.solveTrial = [](int, bool) -> StrongTrial { TVO_THROW(TvoRetPosBug); };
        EXPECT_EQ(test::ExcCodeOf([&] { run.Run(d); }), TvoRetPosBug);
        EXPECT_EQ(d.branch->GetWeights(), before);
        EXPECT_EQ(d.Count("end"), 1);  // the failed call skipped its EndStrongBranch
    }
    EXPECT_EQ(scores[0], scores[1]);
    EXPECT_EQ(vars[0], vars[1]);
    EXPECT_EQ(next[0], next[1]);
}

TEST(BranchDecisionTest, RuleOutsideTheRangeIsAnInternalError) {
    BranchWorkerData d(0, 2);
    SetDecisionCandidates(d, {{0, 0.5}});
    DecisionRun run;
    EXPECT_EQ(test::ExcCodeOf([&] { run.Run(d, 6); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { run.Run(d, -1); }), TvoRetPosBug);
    EXPECT_EQ(d.branch->GetWeights(), DefaultBranchWeights());
}

}  // namespace
}  // namespace tvo

namespace tvo {
namespace {

// --- the rounding probe -----------------------------------------------------------------------------

// A row over the first columns of a 30-column problem: the probe's effort, a tenth of the
// larger dimension, must exceed the column lengths for it to look at the rows.
std::vector<double> ProbeRow(std::vector<double> head) {
    head.resize(30, 0.0);
    return head;
}

TEST(BranchProbeTest, OneFailingSideFixesTheOtherAndTheProbeGoesOn) {
    // x0 + x1 >= 1.5 over binaries: rounding either down leaves the row unsatisfiable.
    BranchWorkerData d({{TvoBndLo, 1.5, 0, 0}}, 30, {ProbeRow({1, 1})});
    SetDecisionCandidates(d, {{0, 0.75}, {1, 0.75}});
    DecisionRun run;
    EXPECT_EQ(run.Run(d), BranchRetReduced);
    EXPECT_EQ(d.vars.GetLos()[0], 1);
    EXPECT_EQ(d.vars.GetLos()[1], 1);
    EXPECT_EQ(d.Count("lo"), 2);
    EXPECT_EQ(d.Count("begin"), 0);  // the decision ends with the probe
    EXPECT_EQ(d.branch->GetWeights(), DefaultBranchWeights());
}

TEST(BranchProbeTest, BothSidesFailingStopAtTheFirstSuchCandidate) {
    // x0 + x1 >= 1.5 and x1 + x2 <= 0.5: x1 fails both ways; x0 and x2 come after it.
    BranchWorkerData d({{TvoBndLo, 1.5, 0, 0}, {TvoBndUp, 0, 0.5, 0}}, 30,
                       {ProbeRow({1, 1}), ProbeRow({0, 1, 1})});
    SetDecisionCandidates(d, {{1, 0.5}, {0, 0.5}, {2, 0.5}});
    DecisionRun run;
    EXPECT_EQ(run.Run(d), BranchRetInfeasible);
    EXPECT_EQ(d.Count("lo") + d.Count("up"), 0);
}

}  // namespace
}  // namespace tvo

namespace tvo {
namespace {

// --- ranking ----------------------------------------------------------------------------------------

void AddStrongObservations(BranchWorkerData& d, int c, int n) {
    for (int k = 0; k < n; ++k) {
        d.pseudoCost.UpdatePseudoCostDownI(c, 1.0, 0.0, 0, true, 1.0);
        d.pseudoCost.UpdatePseudoCostUpI(c, 1.0, 0.0, 0, true, 1.0);
    }
}

bool Listed(const TvoVector<IdxPair<double>>& list, int pos) {
    for (const IdxPair<double>& e : list)
        if (e.idx == pos) return true;
    return false;
}

TEST(BranchRankTest, TiesGoToTheSmallerCeilingThenToTheFirstSeen) {
    struct Case {
        std::vector<std::pair<int, double>> cands;
        int chosen;  // column
    } cases[] = {{{{0, 2.5}, {1, 0.5}}, 1},
                 {{{1, 0.5}, {0, 2.5}}, 1},
                 {{{0, 0.5}, {1, 0.5}}, 0},
                 {{{1, 0.5}, {0, 0.5}}, 1},
                 {{{0, -1.5}, {1, 1.5}}, 0}};
    for (const Case& c : cases) {
        BranchWorkerData d(0, 2);
        for (int j = 0; j < 2; ++j) {
            d.vars.GetTypesRW()[j] = TvoVarTypeInt;
            d.vars.SetLoI(j, -5);
            d.vars.SetUpI(j, 5);
        }
        BranchTestPeer::Weights(*d.branch).fill(0.0);  // every score is 0: all candidates tie
        SetDecisionCandidates(d, c.cands);
        DecisionRun run;
        ASSERT_EQ(run.Run(d, 0, true), BranchRetBranched);
        ASSERT_EQ(d.branch->GetNumBranchVars(), 2);
        EXPECT_EQ(d.branch->GetBranchVar(0).GetVar(), c.chosen) << c.cands[0].second;
    }
}

TEST(BranchRankTest, BothSidesBlockedTriplesTheScoreAndAsksForStrongBranching) {
    BranchWorkerData d(0, 2);
    d.statInt[72] = 100;  // the observations below are 100 ticks old
    for (int j = 0; j < 2; ++j) AddStrongObservations(d, j, 10);
    d.intervals[0] = LpItem{TvoBndRa, 1, 0, 0};  // both sides of column 0 blocked
    SetDecisionCandidates(d, {{0, 0.5}, {1, 0.5}});
    DecisionRun run;
    ASSERT_EQ(run.Run(d, 0, true), BranchRetBranched);
    const TvoVector<IdxPair<double>>& scores = BranchTestPeer::CandScores(*d.branch);
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_NEAR(scores[0].val / scores[1].val, 3.0, 0.1);  // up to the per-score draws
    EXPECT_TRUE(Listed(BranchTestPeer::SbListUnreliable(*d.branch), 0));
    EXPECT_FALSE(Listed(BranchTestPeer::SbListUnreliable(*d.branch), 1));
    EXPECT_EQ(d.branch->GetBranchVar(0).GetVar(), 0);
}

TEST(BranchRankTest, ReliableBestTwoAreCheckedByStrongBranching) {
    for (bool diving : {false, true}) {
        BranchWorkerData d(0, 3);
        d.diving = diving;
        for (int j = 0; j < 3; ++j) AddStrongObservations(d, j, 10);
        SetDecisionCandidates(d, {{0, 0.5}, {1, 0.4}, {2, 0.3}});
        DecisionRun run;
        ASSERT_EQ(run.Run(d, 0, true), BranchRetBranched);
        EXPECT_TRUE(BranchTestPeer::SbListUnreliable(*d.branch).empty());
        // Diving with nothing unreliable: no strong branching for the reliable ones either.
        EXPECT_EQ(BranchTestPeer::SbListNoData(*d.branch).size(), diving ? 0u : 2u);
    }
}

// --- a new incumbent during strong branching ------------------------------------------------------

TEST(BranchDecisionTest, NewIncumbentRunsTheHeuristicsAndRechecks) {
    struct Case {
        int heuristicRet;
        double incumbent;
        BranchRet expected;
        int heuristicCalls;  // none at the root once the node bound reaches the cutoff
    } cases[] = {{0, 10.0, BranchRetBranched, 1},
                 {6, 10.0, BranchRetCutOff, 1},
                 {9, 10.0, BranchRetStopped, 1},
                 {1, 10.0, BranchRetSolved, 1},
                 {0, 0.0, BranchRetCutOff, 0}};
    for (const Case& c : cases) {
        BranchWorkerData d(0, 3);
        SetDecisionCandidates(d, {{0, 0.5}, {1, 0.5}});
        for (int j = 0; j < 2; ++j) {
            d.trials[{d.m + j, false}] = StrongTrial{5, 1.0, true};
            d.trials[{d.m + j, true}] = StrongTrial{5, 2.0, true};
        }
        d.heuristicRet = c.heuristicRet;
        d.afterTrial = [&d, &c](int) { d.statDb[8] = std::min(d.statDb[8], c.incumbent); };
        DecisionRun run;
        EXPECT_EQ(run.Run(d), c.expected) << c.heuristicRet << " " << c.incumbent;
        EXPECT_EQ(d.Count("heur"), c.heuristicCalls);
    }
}

}  // namespace
}  // namespace tvo

namespace tvo {
namespace {

TEST(BranchDecisionTest, OutOfMemoryFailsWithSpaceAndRestoresTheWeights) {
    bool decided = false;
    for (int k = 1; k < 400 && !decided; ++k) {
        BranchWorkerData d(0, 4);
        SetDecisionCandidates(d, {{0, 0.5}, {1, 0.3}, {2, 0.6}});
        d.trials[{d.m + 1, false}] = StrongTrial{6, 0, false};
        DecisionRun run;
        FailCountedAllocation(k);
        const int code = test::ExcCodeOf([&] { run.Run(d); }, 0);
        FailCountedAllocation(0);
        EXPECT_EQ(d.branch->GetWeights(), DefaultBranchWeights());
        if (code == 0) {
            decided = true;
        } else {
            EXPECT_EQ(code, TvoRetSpace) << "allocation " << k;
        }
    }
    EXPECT_TRUE(decided);
}

}  // namespace
}  // namespace tvo

namespace tvo {
namespace {

TEST(BranchDecisionTest, NotANumberScoreIsAnInternalError) {
    BranchWorkerData d(0, 3);
    SetDecisionCandidates(d, {{0, 0.5}, {1, 0.5}});
    d.tightDown[static_cast<std::size_t>(d.m + 1)] = std::nan("");
    DecisionRun run;
    EXPECT_EQ(test::ExcCodeOf([&] { run.Run(d, 0, true); }), TvoRetPosBug);
    EXPECT_EQ(d.branch->GetWeights(), DefaultBranchWeights());
}

}  // namespace
}  // namespace tvo

// Tree worker heuristics dispatch and fractional list: which heuristics run at each point, what
// their results become, how a new incumbent is reported, and the fractional list of a node LP.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "simplex/lu/lu.h"
#include "support/testsupport.h"
#include "tools/exc.h"
#include "tools/randomgenerator.h"
#include "tree/node.h"
#include "tree/treeworkerfixture.h"

namespace tvo {
namespace {

// Steers the heuristic entries for its lifetime: each returns its scripted value (0 when not
// scripted) and every call is recorded; onCall runs before the result is returned.
// The worker stands on a root node while the host's callback is reached (the information items
// the callback reads include the node's number).
struct OnRootNode {
    OnRootNode(LpTestProblem& p, TreeWorker& w)
        : root(p.tools, 0, TvoNodeTypeProcess, nullptr, 0.0, false), worker(w) {
        w.SetNode(&root);
    }
    // This body runs before root is destroyed, so the worker is not left pointing at a dead node.
    // An object of this type must be declared after the worker, so that it goes first.
    ~OnRootNode() { worker.SetNode(nullptr); }
    Node root;
    TreeWorker& worker;
};

struct HeuristicScript {
    HeuristicScript() {
        // The hook keeps a pointer to this object, which is why copying is deleted below. There is
        // one hook for all, so a second live script would replace this one, and whichever is
        // destroyed first clears it.
        HeuristicHook() = [this](const HeuristicHookCall& c) {
            calls.push_back(c);
            if (onCall) onCall(c);
            // Looked up with find, so that asking for an unscripted name adds no entry to results.
            const auto it = results.find(c.name);
            return it == results.end() ? 0 : it->second;
        };
    }
    ~HeuristicScript() { HeuristicHook() = nullptr; }
    HeuristicScript(const HeuristicScript&) = delete;
    HeuristicScript& operator=(const HeuristicScript&) = delete;

    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& c : calls) out.push_back(c.name);
        return out;
    }

    std::map<std::string, int> results;
    std::vector<HeuristicHookCall> calls;
    // Runs after the call is recorded; tests use it to put a solution into the pool as if the
    // heuristic had found it.
    std::function<void(const HeuristicHookCall&)> onCall;
};

// A callback that records its where codes, answers with result and writes heuristicRequest
// into the handle's heuristic slot.
struct CallbackScript {
    // Static, so that it can be passed as a plain function pointer; the object itself comes back
    // through user.
    static int Call(TvoWhere where, void* handle, void* user) {
        auto* self = static_cast<CallbackScript*>(user);
        self->wheres.push_back(where);
        auto* h = static_cast<CallbackHandle*>(handle);
        EXPECT_EQ(h->where, where);
        EXPECT_NE(h->worker, nullptr);
        // Written on each call, so the default of 0 also replaces whatever the slot held.
        h->heuristicResult = self->heuristicRequest;
        return self->result;
    }
    std::vector<TvoWhere> wheres;
    int result = 0;
    int heuristicRequest = 0;
};

// Appends instead of assigning, so that the handle, a std::wstring, gathers the whole log for a
// later search.
void CaptureWorkerLog(TvoStream, const wchar_t* text, void* handle) {
    *static_cast<std::wstring*>(handle) += text;
}

// Offers the all-zero point with the given objective constant (its objective) to the worker's pool.
void OfferZeroPoint(WorkerProblem& p, TreeWorker& w, double obj, SolFound found = SolFoundNodeLp) {
    // A failed assertion leaves only this helper: the calling test goes on, with the failure
    // recorded.
    ASSERT_TRUE(w.GetSolutionPool().Add(p.Point({0, 0, 0}), p.cons, p.vars, obj, 0, 0, found, false));
}

// In the order of running; tests compare whole sequences of names, so the order is part of what
// they check.
const std::vector<std::string> kFullChain = {"Sins", "Diving", "TightFractional", "Rins", "Rens", "PumpFeas"};

TEST(TreeWorkerHeuristicsTest, PointsWithoutHeuristicsRunNothing) {
    WorkerProblem p;
    auto w = p.Make();
    HeuristicScript script;
    // With a cut-off scripted everywhere, a heuristic that ran by mistake would show in the result
    // as well as in the recorded calls.
    for (const auto& kv : kFullChain) script.results[kv] = HeuRetCutoff;
    for (int where : {0, 4, 5, 7, 8, 9, 10, 11, -1}) {
        EXPECT_EQ(w->DoHeuristics(static_cast<HeuristicWhere>(where), 0, 6), HeuRetNone) << where;
    }
    EXPECT_TRUE(script.calls.empty());
}

// The chain after a node LP: which results are kept, which end the chain.
TEST(TreeWorkerHeuristicsTest, ChainAfterNodeSolveKeepsAndStopsByResult) {
    struct Case {
        std::map<std::string, int> results;
        HeuristicRet expected;
        std::vector<std::string> ran;
    };
    // The numbers are result codes, and the rows pair them with their names: 4 is HeuRetFound, 5
    // HeuRetTightened, 6 HeuRetCutoff, 7 HeuRetInfeasible, 8 HeuRetTimeLimit and 9 HeuRetUserTerm.
    // In the row with Diving at 6, Sins is not scripted and gives 0, Diving gives the cut-off, and
    // the chain ends after two calls. A found solution does not end the chain, but it is kept as
    // the result.
    const std::vector<Case> cases = {
        {{}, HeuRetNone, kFullChain},
        // Bounds changes count only from fractional tightening, where they end the chain.
        {{{"Sins", 5}, {"Diving", 5}, {"Rins", 5}, {"Rens", 5}}, HeuRetNone, kFullChain},
        {{{"TightFractional", 5}}, HeuRetTightened, {"Sins", "Diving", "TightFractional"}},
        {{{"Sins", 4}}, HeuRetFound, kFullChain},
        {{{"Sins", 1}, {"Diving", 2}, {"TightFractional", 3}}, HeuRetNone, kFullChain},
        {{{"Diving", 6}}, HeuRetCutoff, {"Sins", "Diving"}},
        {{{"Sins", 7}}, HeuRetInfeasible, {"Sins"}},
        {{{"Rins", 8}}, HeuRetTimeLimit, {"Sins", "Diving", "TightFractional", "Rins"}},
        {{{"PumpFeas", 9}}, HeuRetUserTerm, kFullChain},
        // A new incumbent from RENS runs RINS once more.
        {{{"Rens", 4}},
         HeuRetFound,
         {"Sins", "Diving", "TightFractional", "Rins", "Rens", "Rins", "PumpFeas"}},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        WorkerProblem p;
        auto w = p.Make();
        HeuristicScript script;
        script.results = cases[k].results;
        EXPECT_EQ(w->DoHeuristics(HeuristicWhereAfterSolve, 3, 6), cases[k].expected) << k;
        EXPECT_EQ(script.Names(), cases[k].ran) << k;
        // Only the recorded calls are cleared; the scripted results stay for the second dispatch
        // on the same worker.
        script.calls.clear();
        // After a cut round's re-solve the same chain runs.
        EXPECT_EQ(w->DoHeuristics(HeuristicWhereAfterResolve, 3, 6), cases[k].expected) << k;
        EXPECT_EQ(script.Names(), cases[k].ran) << k;
    }
}

TEST(TreeWorkerHeuristicsTest, ArgumentsAndBudgetsFollowTheRootIterations) {
    // The values lie around the point where 50 times the count passes 100: 2 gives exactly 100 and
    // 3 gives 150.
    for (long long rootIter : {0LL, 1LL, 2LL, 3LL, 500LL}) {
        WorkerProblem p;
        auto w = p.Make();
        w->StatSetInt(TreeWorkerStatItemIntRootFirstLpIter, rootIter);
        HeuristicScript script;
        // A find by RENS repeats RINS, so the six heuristics make seven calls: index 3 is the
        // first RINS, index 5 the repeat and index 6 the pump.
        script.results["Rens"] = HeuRetFound;
        w->DoHeuristics(HeuristicWhereAfterSolve, 4, 6);
        ASSERT_EQ(script.calls.size(), 7u);
        const long long atLeast100 = std::max(rootIter, 100LL);
        // Here the floor of 100 applies to the product, while for Sins and RENS it applies to the
        // count before multiplying. With 3 root iterations RINS gets 150, but Sins gets 30 * 100 =
        // 3000 and RENS 50 * 100 = 5000.
        const long long rinsIter = 50 * rootIter <= 100 ? 100 : 50 * rootIter;
        for (const auto& c : script.calls) {
            EXPECT_EQ(c.a, 4);
            EXPECT_EQ(c.b, 6);
        }
        EXPECT_EQ(script.calls[0].limits, (std::vector<long long>{30 * atLeast100, 1000, 100}));
        EXPECT_EQ(script.calls[1].method, HeuMethodDiving);
        EXPECT_EQ(script.calls[3].method, HeuMethodRins);
        EXPECT_EQ(script.calls[3].ratios, (std::vector<double>{0.6, 0.4, 0.3, DBL_MAX}));
        EXPECT_EQ(script.calls[3].limits, (std::vector<long long>{rinsIter, 800, 100}));
        EXPECT_EQ(script.calls[4].ratios, (std::vector<double>{0.6, 0.3, 0.2, DBL_MAX}));
        EXPECT_EQ(script.calls[4].limits, (std::vector<long long>{50 * atLeast100, 500, 30}));
        // The repeated RINS gets the same budget as the first, not what the first left over.
        EXPECT_EQ(script.calls[5].limits, script.calls[3].limits);
    }
}

TEST(TreeWorkerHeuristicsTest, BeforeBranchingRunsSinsOnly) {
    WorkerProblem p;
    auto w = p.Make();
    HeuristicScript script;
    // Tightening reported by Sins is dropped here, just as in the chain after a node solve, while
    // infeasibility is passed on.
    script.results["Sins"] = HeuRetTightened;
    EXPECT_EQ(w->DoHeuristics(HeuristicWhereBeforeBranching, 1, 2), HeuRetNone);
    script.results["Sins"] = HeuRetInfeasible;
    EXPECT_EQ(w->DoHeuristics(HeuristicWhereBeforeBranching, 1, 2), HeuRetInfeasible);
    // The calls were not cleared in between, so the two names stand for one run per dispatch.
    EXPECT_EQ(script.Names(), (std::vector<std::string>{"Sins", "Sins"}));
}

TEST(TreeWorkerHeuristicsTest, NewIncumbentHeuristicDependsOnHowTheBestWasFound) {
    WorkerProblem p;
    auto w = p.Make();
    HeuristicScript script;
    // Scripted as a cut-off so that a run can be told from no run by the returned value.
    script.results["Rins"] = HeuRetCutoff;
    // No solution at all is an internal fault.
    EXPECT_EQ(test::ExcCodeOf([&] { w->DoHeuristicsNewIncumbent(0, 6); }, 0), TvoRetPosBug);

    struct Case {
        SolFound found;
        bool root;
        bool runs;
    };
    // A solution from strong branching starts the heuristic only while the worker stands on the
    // root; one from RINS does not start it even there.
    const std::vector<Case> cases = {
        {SolFoundNodeLp, false, true},         {SolFoundLockRounding, false, true},
        {SolFoundGreedyRounding, false, true}, {SolFoundShiftRounding, false, true},
        {SolFoundDiving, false, true},         {SolFoundRens, false, true},
        {SolFoundStrongBranch, false, false},  {SolFoundStrongBranch, true, true},
        {SolFoundRins, true, false},           {SolFoundGiven, false, false},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        // Emptied so that the point offered below is the only solution and its source is the one
        // that decides.
        w->GetSolutionPool().Clear();
        Node root(p.tools, 0, 0, nullptr, 0.0, false);
        w->SetNode(cases[k].root ? &root : nullptr);
        OfferZeroPoint(p, *w, 1.0, cases[k].found);
        script.calls.clear();
        EXPECT_EQ(w->DoHeuristicsNewIncumbent(2, 6), cases[k].runs ? HeuRetCutoff : HeuRetNone) << k;
        // Fatal, because the checks below index calls[0].
        ASSERT_EQ(script.calls.size(), cases[k].runs ? 1u : 0u) << k;
        if (cases[k].runs) {
            EXPECT_EQ(script.calls[0].method, HeuMethodRinsIncumbent);
            EXPECT_EQ(script.calls[0].ratios, (std::vector<double>{0.7, 0.7, 0.7, DBL_MAX}));
            EXPECT_EQ(script.calls[0].limits, (std::vector<long long>{100, 1000, 100}));
        }
        // The node lives only for this pass of the loop, so the worker must let go of it before
        // the pass ends.
        w->SetNode(nullptr);
    }
}

TEST(TreeWorkerHeuristicsTest, NewIncumbentPointAsksTheCallbackFirst) {
    struct Case {
        int cbResult;
        int request;
        HeuristicRet expected;
        bool rinsRuns;
    };
    // A nonzero return and a request of HeuRetUserTerm each end the dispatch before RINS runs.
    const std::vector<Case> cases = {
        {1, 0, HeuRetUserTerm, false},
        {0, HeuRetUserTerm, HeuRetUserTerm, false},
        // Any other request is overwritten by the heuristic's result.
        {0, HeuRetInfeasible, HeuRetCutoff, true},
        {0, 0, HeuRetCutoff, true},
    };
    for (const Case& c : cases) {
        WorkerProblem p;
        CallbackScript cb;
        cb.result = c.cbResult;
        cb.heuristicRequest = c.request;
        auto w = p.Make(nullptr, &CallbackScript::Call, &cb);
        OnRootNode onRoot(p, *w);
        // The pool must hold a solution, since the new-incumbent heuristic throws without one; the
        // default source, a node LP, is one that lets RINS run.
        OfferZeroPoint(p, *w, 1.0);
        HeuristicScript script;
        script.results["Rins"] = HeuRetCutoff;
        EXPECT_EQ(w->DoHeuristics(HeuristicWhereNewIncumbent, 0, 6), c.expected);
        EXPECT_EQ(script.calls.size(), c.rinsRuns ? 1u : 0u);
        EXPECT_EQ(cb.wheres, std::vector<TvoWhere>{TvoWhereOptMipBetterIntSolFound});
    }
}

// A heuristic that improves the pool makes the dispatch run the new-incumbent heuristic and tell
// the callback; an improvement of exactly the tolerance does neither.
TEST(TreeWorkerHeuristicsTest, ImprovementBeyondToleranceIsReported) {
    struct Case {
        double newObj;
        bool reported;
    };
    // Measured against the incumbent of 0.0 offered below: -1e-6 is better by just the tolerance
    // and stays unreported, -2e-6 is beyond it.
    for (const Case& c : {Case{-1e-6, false}, Case{-2e-6, true}, Case{-5.0, true}}) {
        WorkerProblem p;
        CallbackScript cb;
        auto w = p.Make(nullptr, &CallbackScript::Call, &cb);
        OnRootNode onRoot(p, *w);
        OfferZeroPoint(p, *w, 0.0);
        HeuristicScript script;
        script.onCall = [&](const HeuristicHookCall& call) {
            // Limited to Sins, because the hook is also reached by the RINS run that follows an
            // improvement.
            if (call.name == "Sins") OfferZeroPoint(p, *w, c.newObj);
        };
        script.results["Sins"] = HeuRetFound;
        // The find reported by Sins is the result in each case, even where the improvement is too
        // small to be reported.
        EXPECT_EQ(w->DoHeuristics(HeuristicWhereBeforeBranching, 0, 6), HeuRetFound);
        const bool rinsIncumbent =
            std::any_of(script.calls.begin(), script.calls.end(),
                        [](const auto& call) { return call.method == HeuMethodRinsIncumbent; });
        EXPECT_EQ(rinsIncumbent, c.reported) << c.newObj;
        EXPECT_EQ(cb.wheres.size(), c.reported ? 1u : 0u) << c.newObj;
    }
}

TEST(TreeWorkerHeuristicsTest, ImprovementTurnsCallbackStopAndRequestsIntoResults) {
    struct Case {
        int cbResult;
        int request;
        int rinsResult;
        HeuristicRet expected;
    };
    // In the last row Sins finds a solution and the RINS that follows returns infeasible; that is
    // dropped and HeuRetFound stays. A request of HeuRetInfeasible from the callback does become
    // the result here, unlike at the new-incumbent point, where RINS overwrites it.
    const std::vector<Case> cases = {
        {1, 0, 0, HeuRetUserTerm},
        {0, HeuRetInfeasible, 0, HeuRetInfeasible},
        // Only a cut-off of the new-incumbent heuristic replaces the chain's result.
        {0, 0, HeuRetCutoff, HeuRetCutoff},
        {0, 0, HeuRetInfeasible, HeuRetFound},
    };
    for (const Case& c : cases) {
        WorkerProblem p;
        CallbackScript cb;
        cb.result = c.cbResult;
        cb.heuristicRequest = c.request;
        auto w = p.Make(nullptr, &CallbackScript::Call, &cb);
        OnRootNode onRoot(p, *w);
        // No solution is offered beforehand, so the first one, with objective 3.0, already counts
        // as an improvement over the empty pool.
        HeuristicScript script;
        script.onCall = [&](const HeuristicHookCall& call) {
            if (call.name == "Sins") OfferZeroPoint(p, *w, 3.0);
        };
        script.results["Sins"] = HeuRetFound;
        script.results["Rins"] = c.rinsResult;
        EXPECT_EQ(w->DoHeuristics(HeuristicWhereBeforeBranching, 0, 6), c.expected);
    }
}

TEST(TreeWorkerHeuristicsTest, RootWritesTheNewIncumbentInUserUnits) {
    // Level 8 must stay silent and level 9 must write the line, so the pair pins the threshold.
    for (int level : {8, 9}) {
        for (int sense : {0, 1}) {
            WorkerProblem p;
            std::wstring log;
            p.tools.SetConsole(false);
            p.tools.SetCallbackW(&CaptureWorkerLog, &log);
            p.intParams.GetElem(TvoPrmIntMipLogLevel).Get(ParamCur) = level;
            p.intParams.GetElem(TvoPrmIntObjSense).Get(ParamCur) = sense;
            auto w = p.Make();
            w->StatSetDb(TreeWorkerStatItemDbObjScale, 2.0);
            Node root(p.tools, 0, 0, nullptr, 0.0, false);
            w->SetNode(&root);
            HeuristicScript script;
            script.onCall = [&](const HeuristicHookCall& call) {
                if (call.name == "Sins") OfferZeroPoint(p, *w, 3.0);
            };
            // Sins has no scripted result and returns 0, yet the message is expected: the better
            // solution in the pool triggers it, not the returned code.
            w->DoHeuristics(HeuristicWhereBeforeBranching, 0, 6);
            // The pool's objective 3.0 divided by the scale 2.0 gives 1.5, and sense 1 turns the
            // sign, giving -1.5.
            const std::wstring line = std::wstring(L"Heuristics found a new incumbent with objective ") +
                                      (sense == 1 ? L"-1.5000000e+00" : L"1.5000000e+00");
            if (level < 9) {
                EXPECT_EQ(log.find(L"Heuristics found"), std::wstring::npos);
            } else {
                EXPECT_NE(log.find(line), std::wstring::npos) << std::string(log.begin(), log.end());
            }
            w->SetNode(nullptr);
        }
    }
}

// min x0 + x1 - x2 with 2 x0 >= 1, 2 x1 >= 3, x2 <= -2.3; all integer, x2 in [-10, 10]:
// the LP point (0.5, 1.5, -2.3) has three fractional basic columns.
struct FracProblem : public LpTestProblem {
    FracProblem() {
        // The costs push each column against its own row: x0 down to 1/2, x1 down to 3/2 and x2,
        // with cost -1, up to -2.3. No column rests on a bound of its own, so all three are basic.
        Build({{TvoBndLo, 1, 0, 0}, {TvoBndLo, 3, 0, 0}, {TvoBndUp, 0, -2.3, 0}},
              {{TvoBndRa, 0, 10, 1}, {TvoBndRa, 0, 10, 1}, {TvoBndRa, -10, 10, -1}},
              {{2, 0, 0}, {0, 2, 0}, {0, 0, 1}});
        // The integer types make these values count as fractional; the LP relaxation itself does
        // not enforce them.
        for (int j = 0; j < 3; ++j) vars.GetTypesRW()[j] = TvoVarTypeInt;
    }
    NotificationQueue queue;
};

// The vectors draw on the allocator behind the worker's tools, so a list must be destroyed while
// those tools still exist.
struct FracLists {
    explicit FracLists(TreeWorker& w)
        : vars(MemStl<int>(&w.GetTools().GetMem()->GetMemAlloc(), MemStatMipTreeWorkers)),
          pos(MemStl<int>(&w.GetTools().GetMem()->GetMemAlloc(), MemStatMipTreeWorkers)),
          fracs(MemStl<double>(&w.GetTools().GetMem()->GetMemAlloc(), MemStatMipTreeWorkers)),
          widths(MemStl<double>(&w.GetTools().GetMem()->GetMemAlloc(), MemStatMipTreeWorkers)),
          scores(MemStl<double>(&w.GetTools().GetMem()->GetMemAlloc(), MemStatMipTreeWorkers)) {}
    void Fill(TreeWorker& w, bool shuffle) { w.GetFracList(vars, pos, fracs, widths, scores, sum, shuffle); }
    // The entries of the fractional variables, one tuple each, sorted.
    std::vector<std::tuple<int, int, double, double, double>> Entries() const {
        std::vector<std::tuple<int, int, double, double, double>> out;
        // Stops at vars.size(), because widths and scores carry one more entry at the end, the
        // mean, which belongs to no variable.
        for (std::size_t k = 0; k < vars.size(); ++k)
            out.emplace_back(vars[k], pos[k], fracs[k], widths[k], scores[k]);
        // Sorting removes the order of the list, so that a shuffled and a plain list compare equal
        // when they hold the same entries.
        std::sort(out.begin(), out.end());
        return out;
    }
    TvoVector<int> vars;
    TvoVector<int> pos;
    TvoVector<double> fracs;
    TvoVector<double> widths;
    TvoVector<double> scores;
    // A sum of distances cannot be negative, so -1 shows when Fill has not written it.
    double sum = -1.0;
};

TEST(TreeWorkerFracListTest, IntegralPointLeavesOnlyTheZeroMeans) {
    WorkerProblem p;
    auto w = p.Make();
    ASSERT_EQ(SolveWorkerNodeLp(*w), OptimizeRetOptimal);
    FracLists l(*w);
    // A leftover entry, to check that the lists are emptied before they are filled.
    l.vars.push_back(7);
    l.Fill(*w, false);
    EXPECT_TRUE(l.vars.empty());
    EXPECT_TRUE(l.pos.empty());
    EXPECT_TRUE(l.fracs.empty());
    // Even with nothing to average the mean entry is there, as 0.0, so a reader may take back()
    // without checking for an empty list.
    EXPECT_EQ(std::vector<double>(l.widths.begin(), l.widths.end()), std::vector<double>{0.0});
    EXPECT_EQ(std::vector<double>(l.scores.begin(), l.scores.end()), std::vector<double>{0.0});
    EXPECT_EQ(l.sum, 0.0);
}

TEST(TreeWorkerFracListTest, FractionalColumnsInBasisOrderWithWidthsAndScores) {
    FracProblem p;
    auto w = MakeWorker(p, p.queue);
    ASSERT_EQ(SolveWorkerNodeLp(*w), OptimizeRetOptimal);
    FracLists l(*w);
    l.Fill(*w, false);
    ASSERT_EQ(l.vars.size(), 3u);
    ASSERT_EQ(l.widths.size(), 4u);
    ASSERT_EQ(l.scores.size(), 4u);
    EXPECT_TRUE(std::is_sorted(l.pos.begin(), l.pos.end()));
    const double* weights = w->GetLu().GetDualWeights();
    double scoreSum = 0.0;
    for (std::size_t k = 0; k < 3; ++k) {
        // The list holds shifted indices; taking off p.m gives the column number, which must not
        // be negative before it is used as an index.
        const int j = l.vars[k] - p.m;
        ASSERT_GE(j, 0);
        const double x = std::vector<double>{0.5, 1.5, -2.3}[static_cast<std::size_t>(j)];
        // The fractional part is x - floor(x): 0.7 for -2.3.
        EXPECT_NEAR(l.fracs[k], x - std::floor(x), 1e-9);
        EXPECT_DOUBLE_EQ(l.widths[k], j == 2 ? 20.0 : 10.0);
        // Distance to the nearest integer: a fractional part of 0.7 gives 0.3, while 0.5 stays
        // 0.5.
        const double d = std::min(l.fracs[k], 1.0 - l.fracs[k]);
        const double wgt = weights != nullptr ? weights[l.pos[k]] : 1.0;
        // Before the division by the weight's root this is 0.7 * 0.7 = 0.49 for x2 and 0.25 for
        // the other two, so columns nearer to an integer score higher. The floor of 1e-6 keeps a
        // tiny weight from blowing up the score.
        EXPECT_NEAR(l.scores[k], (1 - d) * (1 - d) / std::sqrt(std::max(1e-6, wgt)), 1e-12);
        scoreSum += l.scores[k];
    }
    // The mean of the widths 10, 10 and 20.
    EXPECT_NEAR(l.widths[3], 40.0 / 3.0, 1e-12);
    EXPECT_NEAR(l.scores[3], scoreSum / 3.0, 1e-12);
    // Adds the distances to the nearest integer, not the fractional parts, so x2 contributes 0.3
    // and not 0.7.
    EXPECT_NEAR(l.sum, 0.5 + 0.5 + 0.3, 1e-9);
}

TEST(TreeWorkerFracListTest, ShuffleChangesOnlyTheOrder) {
    FracProblem p;
    auto w = MakeWorker(p, p.queue);
    ASSERT_EQ(SolveWorkerNodeLp(*w), OptimizeRetOptimal);
    FracLists plain(*w);
    plain.Fill(*w, false);
    bool reordered = false;
    // One shuffle may by chance keep the plain order, as three entries have only six orders; over
    // twenty draws that is practically ruled out.
    for (int draw = 0; draw < 20; ++draw) {
        FracLists mixed(*w);
        mixed.Fill(*w, true);
        EXPECT_EQ(mixed.Entries(), plain.Entries());
        // The means are compared with a tolerance because adding in another order can round
        // differently; the single entries do not depend on the order and must match exactly.
        EXPECT_NEAR(mixed.widths.back(), plain.widths.back(), 1e-12);
        EXPECT_NEAR(mixed.scores.back(), plain.scores.back(), 1e-12);
        EXPECT_NEAR(mixed.sum, plain.sum, 1e-12);
        reordered = reordered || !std::equal(mixed.pos.begin(), mixed.pos.end(), plain.pos.begin());
    }
    EXPECT_TRUE(reordered);
}

// The shuffled list visits the basis positions in the order of the generator's Fisher-Yates
// shuffle of all of them (one Below draw per position from the back), keeping the listed ones.
TEST(TreeWorkerFracListTest, ShuffleVisitsThePositionsInTheGeneratorsOrder) {
    FracProblem p;
    auto w = MakeWorker(p, p.queue);
    ASSERT_EQ(SolveWorkerNodeLp(*w), OptimizeRetOptimal);
    FracLists plain(*w);
    plain.Fill(*w, false);
    const int numPos = w->GetNumConsLp();
    for (std::uint32_t seed : {1u, 7u, 12345u, 987654321u}) {
        // Seeded just before the fill, so that the shuffle starts from the same state as replay
        // below.
        w->GetTools().GetGenerator().Seed(seed);
        FracLists mixed(*w);
        mixed.Fill(*w, true);
        RandomGenerator replay;
        replay.Seed(seed);
        std::vector<int> order(static_cast<std::size_t>(numPos));
        for (int k = 0; k < numPos; ++k) order[static_cast<std::size_t>(k)] = k;
        // Below(k + 1) yields an index from 0 to k, so a position may stay where it is. Three
        // positions take two draws, Below(3) and then Below(2); another range or direction would
        // give another order for the same seed.
        for (int k = numPos - 1; k >= 1; --k)
            std::swap(order[static_cast<std::size_t>(k)],
                      order[static_cast<std::size_t>(replay.Below(k + 1))]);
        // Positions whose variable is not fractional take part in the shuffle and are dropped only
        // here, so they still use up draws.
        std::vector<int> expected;
        for (int pos : order)
            if (std::find(plain.pos.begin(), plain.pos.end(), pos) != plain.pos.end())
                expected.push_back(pos);
        EXPECT_EQ(std::vector<int>(mixed.pos.begin(), mixed.pos.end()), expected) << seed;
        // As many draws as the shuffle makes, no more.
        EXPECT_EQ(w->GetTools().GetGenerator().Below(1000000), replay.Below(1000000)) << seed;
    }
}

}  // namespace
}  // namespace tvo

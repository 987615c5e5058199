// Tree worker generation rounds: which families run, how their results merge, the statistics
// and log line of a round, and the check that asks for a round.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/testsupport.h"
#include "tree/node.h"
#include "tree/treeworker_cutfamilies.h"
#include "tree/treeworkerfixture.h"

namespace tvo {
namespace {

const TvoParamInt kFamilyParams[] = {
    TvoPrmIntMipCoeffCuts,         TvoPrmIntMipImpliedBoundCuts, TvoPrmIntMipGomoryFractionalCuts,
    TvoPrmIntMipGomoryCuts,        TvoPrmIntMipMIRCuts,          TvoPrmIntMipTwoMIRCuts,
    TvoPrmIntMipKnapsackCoverCuts, TvoPrmIntMipCliqueCuts,       TvoPrmIntMipZeroHalfCuts,
    TvoPrmIntMipFlowCoverCuts,
};

void CaptureGenerateLog(TvoStream, const wchar_t* text, void* handle) {
    *static_cast<std::wstring*>(handle) += text;
}

// Installs itself as the families' stand-in: family k returns results[k] (0 when absent) and
// reports cuts[k] appended cuts and bounds[k] bound changes; the families called are recorded, with the name
// each ran under for the debug checks.
struct FamilyScript {
    // The address of this object is registered as the user pointer, so the object must stay where
    // it is. That is why copying is deleted below and the destructor clears the registration.
    FamilyScript() { SetCutFamilyStandIn(&FamilyScript::Call, this); }
    ~FamilyScript() { SetCutFamilyStandIn(nullptr, nullptr); }
    FamilyScript(const FamilyScript&) = delete;
    FamilyScript& operator=(const FamilyScript&) = delete;
    static CutRet Call(int family, TreeWorker& worker, int, int, int budget, int& added, int& bounds,
                       void* user) {
        // The user pointer is the one given at registration, since a static function has no object
        // of its own.
        auto* self = static_cast<FamilyScript*>(user);
        self->called.push_back(family);
        const wchar_t* source = worker.GetDebugSource();
        // A null source is stored as an empty string: a std::wstring cannot be built from a null
        // pointer, and the name test can then detect it as empty.
        self->sources.push_back(source != nullptr ? source : L"");
        self->budgets.push_back(budget);
        // Families past the end of the script count as silent, so a test lists leading entries
        // only. With cuts = {2, 0, 3}, family 2 reports 3 cuts and family 3 reports 0.
        added =
            family < static_cast<int>(self->cuts.size()) ? self->cuts[static_cast<std::size_t>(family)] : 0;
        bounds = family < static_cast<int>(self->bounds.size())
                     ? self->bounds[static_cast<std::size_t>(family)]
                     : 0;
        const auto& r = self->results;
        return family < static_cast<int>(r.size()) ? r[static_cast<std::size_t>(family)] : CutRetNone;
    }
    std::vector<CutRet> results;
    std::vector<int> cuts;
    std::vector<int> bounds;
    std::vector<int> called;
    std::vector<int> budgets;
    std::vector<std::wstring> sources;
};

struct GenerateFixture : public ::testing::Test {
    WorkerProblem p;
    std::wstring log;
    std::unique_ptr<TreeWorker> w;
    Node root{p.tools, 0, 0, nullptr, 0.0, false};

    // Members are destroyed in reverse order, so root goes before the worker. Detaching first
    // keeps the worker from holding a pointer to a dead node.
    ~GenerateFixture() override {
        if (w) w->SetNode(nullptr);
    }
    // Families with a non-zero entry in on are switched on (positions of kFamilyParams).
    void Make(const std::vector<int>& on, bool atRoot = true, int logLevel = 9) {
        p.tools.SetConsole(false);
        p.tools.SetCallbackW(&CaptureGenerateLog, &log);
        p.intParams.GetElem(TvoPrmIntMipLogLevel).Get(ParamCur) = logLevel;
        // A list shorter than the table switches the remaining parameters off, so Make({}) runs no
        // family at all.
        for (std::size_t k = 0; k < sizeof(kFamilyParams) / sizeof(kFamilyParams[0]); ++k)
            p.intParams.GetElem(kFamilyParams[k]).Get(ParamCur) = k < on.size() ? on[k] : 0;
        w = p.Make();
        if (atRoot) w->SetNode(&root);
    }
};

TEST_F(GenerateFixture, NoFamilyOnStillCountsTheRoundAndLogsThePool) {
    Make({});
    FamilyScript script;
    // A non-zero start value shows that the round itself resets the count to 0.
    w->StatSetInt(TreeWorkerStatItemIntLastGenerateCuts, 7);
    EXPECT_EQ(w->DoGenerateCuts(3, 5), CutRetNone);
    EXPECT_TRUE(script.called.empty());
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntGenerateRounds, false), 1);
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntGenerateRoundsDelta, false), 1);
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntLastGenerateCuts, false), 0);
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntLastGenerateRound, false), 3);
    EXPECT_NE(log.find(L"Cut generation found no cuts for addition to cut pool ( size 0 ) \n"),
              std::wstring::npos);
}

TEST_F(GenerateFixture, EitherGomoryParameterCallsGomory) {
    // Positions 2 and 3 of kFamilyParams are the two Gomory switches. Both lead to family 2, and
    // comparing the whole list also proves that no other family ran.
    for (int which : {2, 3}) {
        std::vector<int> on(10, 0);
        on[static_cast<std::size_t>(which)] = 1;
        Make(on);
        FamilyScript script;
        w->DoGenerateCuts(0, 5);
        EXPECT_EQ(script.called, std::vector<int>{2}) << which;
    }
}

TEST_F(GenerateFixture, EachFamilyRunsUnderItsOwnNameForTheDebugChecks) {
    Make(std::vector<int>(10, 1), true, 5);
    FamilyScript script;
    w->DoGenerateCuts(1, 5);
    // Ten switches give nine calls because the two Gomory switches share one family. Families
    // after it therefore sit one below their switch: knapsack cover is position 6 but family 5.
    ASSERT_EQ(script.sources.size(), 9u);
    EXPECT_EQ(script.sources[5], L"knapsack cover cut round");
    for (std::size_t k = 0; k < script.sources.size(); ++k) {
        EXPECT_FALSE(script.sources[k].empty()) << k;
        for (std::size_t q = 0; q < k; ++q) EXPECT_NE(script.sources[k], script.sources[q]) << k;
    }
    // The name must not outlast the round, or later debug checks would report a family that is no
    // longer running.
    EXPECT_EQ(w->GetDebugSource(), nullptr);
}

TEST_F(GenerateFixture, ResultsMergeAndInfeasibleEndsTheRound) {
    struct Case {
        std::vector<CutRet> results;
        CutRet expected;
        std::size_t calls;
        // The default lets the cases without bound changes leave this list out.
        std::vector<int> bounds = {};
    };
    // Bound changes win over added cuts in either order, and requests to filter or generate do not
    // displace them. Infeasible and stop end the round at the family that returned them, hence 2
    // and 3 calls instead of 9.
    const std::vector<Case> cases = {
        {{CutRetAdded, CutRetLpChanged}, CutRetLpChanged, 9},
        {{CutRetLpChanged, CutRetAdded}, CutRetLpChanged, 9},
        {{CutRetBounds, CutRetAdded}, CutRetBounds, 9},
        {{CutRetAdded, CutRetBounds}, CutRetBounds, 9},
        // A family that added cuts and changed bounds reports the cuts; the node must still solve
        // again, its point may lie outside the tightened domain.
        {{CutRetAdded, CutRetNone}, CutRetBounds, 9, {1}},
        {{CutRetBounds, CutRetDoFilter, CutRetDoGenerate}, CutRetBounds, 9},
        {{CutRetAdded, CutRetInfeasible, CutRetAdded}, CutRetInfeasible, 2},
        {{CutRetNone, CutRetNone, CutRetStop}, CutRetStop, 3},
    };
    for (const Case& c : cases) {
        Make(std::vector<int>(10, 1), true, 5);
        FamilyScript script;
        script.results = c.results;
        script.bounds = c.bounds;
        EXPECT_EQ(w->DoGenerateCuts(1, 5), c.expected);
        EXPECT_EQ(script.called.size(), c.calls);
    }
}

TEST_F(GenerateFixture, AddedCutsAreCountedAndEveryRoundAsksEveryFamily) {
    Make(std::vector<int>(10, 1));
    FamilyScript script;
    script.results = {CutRetAdded, CutRetNone, CutRetAdded};
    script.cuts = {2, 0, 3};
    EXPECT_EQ(w->DoGenerateCuts(1, 5), CutRetAdded);
    // The statistic sums what the families report: 2 + 0 + 3.
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntLastGenerateCuts, false), 5);
    // Each family's budget is reduced by the cuts reported before it. Family 0 reported 2, so
    // family 1 sees INT_MAX - 2.
    EXPECT_EQ(script.budgets[1], INT_MAX - 2);
    EXPECT_NE(log.find(L"Cut generation added 0 cuts to pool ( size 0 ) \n"), std::wstring::npos);
    script.called.clear();
    EXPECT_EQ(w->DoGenerateCuts(2, 5), CutRetAdded);
    EXPECT_EQ(script.called, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(GenerateFixture, CheckAtTheRootAndWithFullPools) {
    Make({});
    EXPECT_EQ(w->CheckDoGenerateCuts(0, 0), CutRetNone);
    EXPECT_EQ(w->CheckDoGenerateCuts(0, 5), CutRetDoGenerate);
    w->StatSetInt(TreeWorkerStatItemIntGenerateRoundsDelta, 1);
    EXPECT_EQ(w->CheckDoGenerateCuts(0, 5), CutRetNone);
    w->StatSetInt(TreeWorkerStatItemIntGenerateRoundsDelta, 0);
    // 500 pool cuts for a problem of fewer rows: no round.
    for (int k = 0; k < 500; ++k) {
        int idx[3] = {0, 1, 2};
        // The first coefficient stays 1 while the second differs for each k, so no two cuts are
        // parallel and each append succeeds. The first two are (1, 1, 2) and (1, 2, 2.5).
        double val[3] = {1.0, 1.0 + k, 2.0 + 0.5 * k * k};
        std::uint64_t id = 0;
        ASSERT_TRUE(w->CutsAppend(TreeWorkerCutMethodValidGlobal, CutMethodMir, id, TvoBndUp, -1e30,
                                  1000.0 + k, 3, idx, val, false));
    }
    EXPECT_EQ(w->CheckDoGenerateCuts(0, 5), CutRetNone);
}

// Off the root: effort, depth, nodes since the last round, diving and the bound gap.
TEST_F(GenerateFixture, CheckOffTheRoot) {
    struct Case {
        int maxRounds;
        int depth;
        long long since;
        double bound;  // the global bound is 95: a bound of 100 lies exactly 5 percent above it
        bool diving;
        CutRet expected;
    };
    // The pairs sit on either side of a limit. With 5 rounds, depth 7 needs 6 nodes since the last
    // round, while depth 3 needs none; with 2 rounds, 11 nodes pass and 10 do not. With 10 rounds,
    // neither the wide gap nor diving holds the round back.
    const Case cases[] = {
        {5, 3, 0, 99.0, false, CutRetDoGenerate}, {5, 3, 0, 100.0, false, CutRetNone},
        {5, 7, 5, 99.0, false, CutRetNone},       {5, 7, 6, 99.0, false, CutRetDoGenerate},
        {5, 3, 0, 99.0, true, CutRetNone},        {2, 3, 11, 99.0, false, CutRetDoGenerate},
        {2, 3, 11, 99.0, true, CutRetNone},       {2, 3, 10, 99.0, false, CutRetNone},
        {1, 1, 50, 99.0, false, CutRetNone},      {10, 9, 0, 500.0, true, CutRetDoGenerate},
    };
    for (const Case& c : cases) {
        Make({}, false);
        std::vector<std::unique_ptr<Node>> path;
        Node* parent = &root;
        // Nodes are created from the root downwards because each constructor takes its parent; a
        // depth of 3 makes three nodes below the root.
        for (int d = 0; d < c.depth; ++d) {
            path.push_back(std::make_unique<Node>(p.tools, d + 1, 0, parent, 0.0, true));
            parent = path.back().get();
        }
        parent->SetLPBound(c.bound);
        w->SetNode(parent);
        w->SetDiving(c.diving);
        w->StatSetDb(TreeWorkerStatItemDbBoundLp, 95.0);
        w->StatSetInt(TreeWorkerStatItemIntNodesSolved, 50);
        // The check sees the difference of the two statistics: for since = 6 the last round was at
        // node 44 of 50.
        w->StatSetInt(TreeWorkerStatItemIntNodesAtLastGenerate, 50 - c.since);
        EXPECT_EQ(w->CheckDoGenerateCuts(0, c.maxRounds), c.expected)
            << c.maxRounds << " " << c.depth << " " << c.since << " " << c.bound << " " << c.diving;
        w->SetNode(nullptr);
        // Nodes leave the tree from the deepest upwards, so that each still has a living parent
        // when it is removed. The worker was detached first because path dies at the end of this
        // pass.
        for (auto it = path.rbegin(); it != path.rend(); ++it) (*it)->RemoveFromParent(false);
    }
}

}  // namespace
}  // namespace tvo

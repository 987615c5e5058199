// Tree worker: taking over the root worker's node-LP state and cuts, and merging logic found by
// other workers.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <vector>

#include "mip/logics.h"
#include "support/testsupport.h"
#include "tree/node.h"
#include "tree/treeworkerfixture.h"

namespace tvo {
namespace {

// The root worker has solved its node LP; the other worker (index 1) has not and gets the root's
// column order. A pending insertion into this worker's node LP shows whether it was compressed.
struct TwoWorkers {
    TwoWorkers() : root(p.Make()), w(p.Make()) {
        w->SetWorkerIdx(1);
        root->GetIntParam().GetElem(TvoPrmIntSimLogLevel).Get(1) = 0;
        node = Node::Create(p.tools, MemStatMipTreeNode, 0, TvoNodeTypeLeaf, nullptr, -DBL_MAX, true);
        root->SetNode(node);
        root->StatSetDb(TreeWorkerStatItemDbIncumbent, DBL_MAX);
        root->StatSetDb(TreeWorkerStatItemDbCutOffUser, DBL_MAX);
        long long it = 0;
        double obj = 0.0;
        bool pf = false, df = false;
        EXPECT_EQ(root->Optimize(LLONG_MAX, DBL_MAX, it, obj, pf, df, true, false, false, false, false, true,
                                 -1, true, -1, -1, 0, true, 5, true),
                  OptimizeRetOptimal);
        root->SetNode(nullptr);
        TvoVector<int>& perm = TreeWorkerTestPeer::ShufflePerm(*root);
        for (std::size_t k = 0; k < perm.size(); ++k) perm[k] = static_cast<int>(perm.size() - 1 - k);
        TreeWorkerTestPeer::CompressCounts(*w)[0] = 1;
    }
    ~TwoWorkers() { Node::Free(node, MemStatMipTreeNode); }
    TwoWorkers(const TwoWorkers&) = delete;
    TwoWorkers& operator=(const TwoWorkers&) = delete;
    // The root's solutions (x1 = 1, the LP optimum) and column order are this worker's now.
    void ExpectRootStateCopied() {
        for (int j = 0; j < p.n; ++j) {
            EXPECT_NEAR(w->GetSolNodeLp().GetXx()[j], root->GetSolNodeLp().GetXx()[j], 1e-9) << j;
            EXPECT_NEAR(w->GetSolNodeLp().GetXx()[j], j == 1 ? 1.0 : 0.0, 1e-9) << j;
        }
        for (int j = 0; j < w->GetNumVarsLp(); ++j) {
            const int col = w->GetLpPermVars()[static_cast<std::size_t>(j)];
            EXPECT_NEAR(w->GetLpSol().GetXx()[j], col == 1 ? 1.0 : 0.0, 1e-9) << j;
        }
        EXPECT_EQ(std::vector<int>(w->GetShufflePerm().begin(), w->GetShufflePerm().end()),
                  std::vector<int>(root->GetShufflePerm().begin(), root->GetShufflePerm().end()));
    }
    bool Compressed() {
        for (long long c : TreeWorkerTestPeer::CompressCounts(*w))
            if (c != 0) return false;
        return true;
    }
    // A cut x_j + c x_k <= rhs in this worker's pool, not in its node LP.
    std::uint64_t Append(int j, int k, double c, double rhs) {
        int idx[2] = {j, k};
        double val[2] = {1.0, c};
        std::uint64_t id = 0;
        EXPECT_TRUE(w->CutsAppend(TreeWorkerCutMethodValidGlobal, CutMethodMir, id, TvoBndUp, -1e30, rhs, 2,
                                  idx, val, false));
        return id;
    }
    WorkerProblem p;
    std::unique_ptr<TreeWorker> root;
    std::unique_ptr<TreeWorker> w;
    Node* node = nullptr;
};

TEST(TreeWorkerRootTest, RootWorkerKeepsItsState) {
    TwoWorkers t;
    t.w->SetWorkerIdx(0);
    const double x1 = t.w->GetSolNodeLp().GetXx()[1];
    t.w->UpdateFromRoot(*t.root);
    EXPECT_EQ(t.w->GetSolNodeLp().GetXx()[1], x1);
    EXPECT_NE(t.w->GetShufflePerm()[0], t.root->GetShufflePerm()[0]);
    EXPECT_FALSE(t.Compressed());
}

TEST(TreeWorkerRootTest, CopiesStateActivatesMissingCutsAndCompresses) {
    TwoWorkers t;
    // Both cuts hold at the root's optimum (x0 + x1 = 1, x1 + 1.25 x2 = 1).
    const std::uint64_t a = t.Append(0, 1, 1.0, 3.0);
    const std::uint64_t b = t.Append(1, 2, 1.25, 5.0);
    t.w->CutsActivate(a, false);
    TreeWorkerTestPeer::AddCut(*t.root, a, true);
    TreeWorkerTestPeer::AddCut(*t.root, b, true);
    t.w->UpdateFromRoot(*t.root);
    t.ExpectRootStateCopied();
    EXPECT_TRUE(t.w->IsCutActive(a));
    EXPECT_TRUE(t.w->IsCutActive(b));
    EXPECT_TRUE(t.Compressed());
    // Each cut has one row in the rebuilt node LP: cut a was active already.
    EXPECT_EQ(t.w->GetNumLpCuts(), 2);
    EXPECT_EQ(t.w->GetNumConsLp(), t.p.m + 2);
}

TEST(TreeWorkerRootTest, WithoutRootCutsStillCopiesAndCompresses) {
    TwoWorkers t;
    t.w->UpdateFromRoot(*t.root);
    t.ExpectRootStateCopied();
    EXPECT_EQ(t.w->GetNumLpCuts(), 0);
    EXPECT_TRUE(t.Compressed());
}

TEST(TreeWorkerRootTest, RootCutUnknownHereIsAnError) {
    TwoWorkers t;
    TreeWorkerTestPeer::AddCut(*t.root, 5, true);
    EXPECT_EQ(test::ExcCodeOf([&] { t.w->UpdateFromRoot(*t.root); }), TvoRetPosBug);
    EXPECT_FALSE(t.Compressed());
}

// x0, x1 binary; what x0 at its lower bound implies for x1 (the store of x0 at its lower bound).
double ImpliedUpOfX1(TreeWorker& w, WorkerProblem& p) {
    return w.GetLogics().GetImpliedBound(p.m + 0, TvoBndLo, 1, p.m + 1);
}

TEST(TreeWorkerRootTest, AppendLogicsMergesTheCachedStore) {
    WorkerProblem p;
    for (int j : {0, 1}) {
        p.vars.GetTypesRW()[j] = TvoVarTypeBin;
        p.vars.SetUpI(j, 1.0);
    }
    auto w = p.Make();
    const char* types = w->GetLocalVars().GetTypes();
    const char* keys = w->GetLocalVars().GetKeys();
    const double* los = w->GetLocalVars().GetLos();
    const double* ups = w->GetLocalVars().GetUps();
    const double before = ImpliedUpOfX1(*w, p);

    Logics empty(&w->GetTools(), p.m, p.n);
    w->AppendLogics(empty);
    EXPECT_EQ(ImpliedUpOfX1(*w, p), before);

    Logics cached(&w->GetTools(), p.m, p.n);
    cached.AddImplicationLo(p.m + 0, 1, p.m + 1, types[1], keys[1], los[1], ups[1], 0.0, true, nullptr);
    w->AppendLogics(cached);
    EXPECT_NE(before, 0.0);
    EXPECT_EQ(ImpliedUpOfX1(*w, p), 0.0);
}

}  // namespace
}  // namespace tvo

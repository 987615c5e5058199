// Tree worker: taking over the root worker's node-LP state and cuts, and merging logic found by
// other workers.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "mip/logics.h"
#include "support/testsupport.h"
#include "tree/treeworkerfixture.h"
#include "tree/treeworkerpending.h"

namespace tvo {
namespace {

struct TwoWorkers {
    TwoWorkers() : root(p.Make()), w(p.Make()) {
        w->SetWorkerIdx(1);
        PendingCalls() = PendingWorkerCalls();
        // The root's node-LP solutions and permutation differ from this worker's.
        for (int j = 0; j < p.n; ++j) {
            root->GetSolNodeLp().ModifyXx()[j] = 1.0 + j;
            root->GetLpSol().ModifyXx()[j] = 2.0 + j;
        }
        TvoVector<int>& perm = TreeWorkerTestPeer::ShufflePerm(*root);
        for (std::size_t k = 0; k < perm.size(); ++k) perm[k] = static_cast<int>(perm.size() - 1 - k);
    }
    void ExpectRootStateCopied() {
        for (int j = 0; j < p.n; ++j) {
            EXPECT_EQ(w->GetSolNodeLp().GetXx()[j], 1.0 + j);
            EXPECT_EQ(w->GetLpSol().GetXx()[j], 2.0 + j);
        }
        EXPECT_EQ(std::vector<int>(w->GetShufflePerm().begin(), w->GetShufflePerm().end()),
                  std::vector<int>(root->GetShufflePerm().begin(), root->GetShufflePerm().end()));
    }
    WorkerProblem p;
    std::unique_ptr<TreeWorker> root;
    std::unique_ptr<TreeWorker> w;
};

TEST(TreeWorkerRootTest, RootWorkerKeepsItsState) {
    TwoWorkers t;
    t.w->SetWorkerIdx(0);
    const double x0 = t.w->GetSolNodeLp().GetXx()[0];
    t.w->UpdateFromRoot(*t.root);
    EXPECT_EQ(t.w->GetSolNodeLp().GetXx()[0], x0);
    EXPECT_EQ(PendingCalls().compress, 0);
}

TEST(TreeWorkerRootTest, CopiesStateActivatesMissingCutsAndCompresses) {
    TwoWorkers t;
    TreeWorkerTestPeer::AddCut(*t.root, 5, true);
    TreeWorkerTestPeer::AddCut(*t.root, 9, true);
    TreeWorkerTestPeer::AddCut(*t.w, 5, true);
    TreeWorkerTestPeer::AddCut(*t.w, 9, false);
    t.w->UpdateFromRoot(*t.root);
    t.ExpectRootStateCopied();
    EXPECT_EQ(PendingCalls().activate, 1);  // cut 5 was active already
    EXPECT_TRUE(TreeWorkerTestPeer::CutActive(*t.w, 9));
    EXPECT_EQ(PendingCalls().compress, 1);
}

TEST(TreeWorkerRootTest, WithoutRootCutsStillCopiesAndCompresses) {
    TwoWorkers t;
    t.w->UpdateFromRoot(*t.root);
    t.ExpectRootStateCopied();
    EXPECT_EQ(PendingCalls().activate, 0);
    EXPECT_EQ(PendingCalls().compress, 1);
}

TEST(TreeWorkerRootTest, RootCutUnknownHereIsAnError) {
    TwoWorkers t;
    TreeWorkerTestPeer::AddCut(*t.root, 5, true);
    EXPECT_EQ(test::ExcCodeOf([&] { t.w->UpdateFromRoot(*t.root); }), TvoRetPosBug);
    EXPECT_EQ(PendingCalls().compress, 0);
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

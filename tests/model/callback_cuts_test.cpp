// Callback queries on a tree worker: the host's cuts, the worker's cut pools, pruning and the
// branching choice.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "branchselect/branch.h"
#include "model/callbackworkerfixture.h"

namespace tvo {
namespace {

using CallbackCutsTest = CallbackWorkerFixture;

// Drives the cut, prune and branching-choice queries directly on the fixture's handle. Each test
// sets up the handle's worker, location or branching object, makes its calls, and checks the
// return code together with the state behind it: the worker's cut pool, its local and global
// bounds, or the handle's result fields. PoolCuts reads the pool size between steps, starting from
// -1 so that a query which succeeds without writing does not pass for an empty pool.
int PoolCuts(void* handle) {
    int num = -1;
    EXPECT_EQ(TvoCallbackGetNumPoolCuts(handle, &num), 0);
    return num;
}

TEST_F(CallbackCutsTest, CutsAreCheckedThenPooledOrTurnedIntoBounds) {
    const int idx[] = {0, 1};
    const double val[] = {1.0, 1.0};
    // Nothing to add, null arrays, indices outside the variables, a count below 0, a NaN side.
    EXPECT_EQ(TvoCallbackAddCut(H(), 1, 0, TvoBndLo, 0, idx, 1.0, 0.0, val), 0);
    // A null array is refused even with a count of 0, so the pointer check does not depend on the
    // count.
    EXPECT_EQ(TvoCallbackAddCut(H(), 1, 0, TvoBndLo, 0, nullptr, 1.0, 0.0, val), TvoRetNullPtr);
    EXPECT_EQ(TvoCallbackAddCut(H(), 1, 0, TvoBndLo, 2, idx, 1.0, 0.0, nullptr), TvoRetNullPtr);
    // The bad index stands second in one array and first in the other, so a check of a single
    // position would miss one of them.
    const int outside[] = {0, 3};
    const int negative[] = {-1, 0};
    EXPECT_EQ(TvoCallbackAddCut(H(), 1, 0, TvoBndLo, 2, outside, 1.0, 0.0, val), TvoRetIndexLarge);
    EXPECT_EQ(TvoCallbackAddCut(H(), 1, 0, TvoBndLo, 2, negative, 1.0, 0.0, val), TvoRetIndexSmall);
    EXPECT_EQ(TvoCallbackAddCut(H(), 1, 0, TvoBndLo, -1, idx, 1.0, 0.0, val), TvoRetIndexSmall);
    EXPECT_EQ(TvoCallbackAddCut(H(), 1, 0, static_cast<TvoBoundKey>(5), 2, idx, 1.0, 0.0, val),
              TvoRetIndexLarge);
    EXPECT_EQ(TvoCallbackAddCut(H(), 1, 0, TvoBndLo, 2, idx, std::nan(""), 0.0, val), TvoRetNan);
    // Neither the empty offer nor a refused one leaves a row behind.
    EXPECT_EQ(PoolCuts(H()), 0);

    // Two non-zeros: a row in the worker's pool; the host's arrays stay as they were.
    int twoIdx[] = {0, 1};
    double twoVal[] = {2.0, 2.0};
    EXPECT_EQ(TvoCallbackAddCut(H(), 1, 12345, TvoBndLo, 2, twoIdx, 1.0, 0.0, twoVal), 0);
    EXPECT_EQ(twoVal[0], 2.0);
    ASSERT_EQ(PoolCuts(H()), 1);
    // The starting values differ from the answers expected below (active -1 against 0, nz -1
    // against 2, a free key against a lower one), so a passing check means the call wrote them.
    int first = -1, active = -1, nz = -1;
    unsigned long long id = 0;
    TvoBoundKey key = TvoBndFr;
    double lo = 0, up = 0;
    std::vector<int> cutIdx(static_cast<std::size_t>(p.n), -1);
    std::vector<double> cutVal(static_cast<std::size_t>(p.n), 0.0);
    ASSERT_EQ(
        TvoCallbackGetCut(H(), 0, &first, &active, &id, &key, &lo, &up, &nz, cutIdx.data(), cutVal.data()),
        0);
    EXPECT_EQ(nz, 2);
    EXPECT_EQ(key, TvoBndLo);
    EXPECT_TRUE(first == 0 || first == 1);
    EXPECT_EQ(active, 0);
    // The pooled row is the offered one scaled, and over integers 2 x0 + 2 x1 >= 1 is x0 + x1 >= 1.
    ASSERT_GT(cutVal[0], 0.0);
    EXPECT_NEAR(cutVal[1] / cutVal[0], 1.0, 1e-12);
    // Dividing by 2 turns the side 1 into 0.5, and an integer sum of at least 0.5 is at least 1.
    // Comparing ratios leaves the scaling factor open.
    EXPECT_NEAR(lo / cutVal[0], 1.0, 1e-12);
    EXPECT_EQ(
        TvoCallbackGetCut(H(), 1, &first, &active, &id, &key, &lo, &up, &nz, cutIdx.data(), cutVal.data()),
        TvoRetIndexLarge);
    EXPECT_EQ(
        TvoCallbackGetCut(H(), -1, &first, &active, &id, &key, &lo, &up, &nz, cutIdx.data(), cutVal.data()),
        TvoRetIndexSmall);
    EXPECT_EQ(TvoCallbackGetCut(H(), 0, &first, &active, nullptr, &key, &lo, &up, &nz, cutIdx.data(),
                                cutVal.data()),
              TvoRetNullPtr);

    // One non-zero at the node: 2 x1 <= 7 becomes x1 <= 3 there and adds no row.
    const int one[] = {1};
    const double two[] = {2.0};
    // 7 / 2 = 3.5 rounds down to 3. The second argument is 0 here, so only the local bound moves
    // and the global one stays at 10.
    EXPECT_EQ(TvoCallbackAddCut(H(), 0, 0, TvoBndUp, 1, one, 0.0, 7.0, two), 0);
    EXPECT_EQ(PoolCuts(H()), 1);
    EXPECT_EQ(w->GetLocalVars().GetUps()[1], 3.0);
    EXPECT_EQ(w->GetGlobalVars().GetUps()[1], 10.0);
}

TEST_F(CallbackCutsTest, WithoutAWorkerCutsAreIgnoredAndPruningIsMisplaced) {
    h.worker = nullptr;
    h.where = TvoWhereOptSimDualLog;
    const int idx[] = {0, 1};
    const double val[] = {1.0, 1.0};
    EXPECT_EQ(TvoCallbackAddCut(H(), 1, 0, TvoBndLo, 2, idx, 1.0, 0.0, val), 0);
    // The arguments are checked before the missing worker makes the call a no-op.
    EXPECT_EQ(TvoCallbackAddCut(H(), 1, 0, TvoBndLo, 0, nullptr, 1.0, 0.0, val), TvoRetNullPtr);
    EXPECT_EQ(PoolCuts(H()), 0);
    int num = -1;
    EXPECT_EQ(TvoCallbackGetNumLpCuts(H(), &num), 0);
    EXPECT_EQ(num, 0);
    EXPECT_EQ(TvoCallbackPruneNode(H()), TvoRetUserMisplacedCallback);
    EXPECT_EQ(h.nodeResult, 0);
    EXPECT_EQ(TvoCallbackSetBranchVar(H(), 0), TvoRetUserMisplacedCallback);
    // The pool size of 0 read above could come from the missing worker alone. With the worker back
    // on the handle, the count shows that its pool really got nothing.
    h.worker = w.get();
    EXPECT_EQ(PoolCuts(H()), 0);
}

TEST_F(CallbackCutsTest, PruningWritesTheResultEachLocationReads) {
    EXPECT_EQ(TvoCallbackPruneNode(H()), 0);
    EXPECT_EQ(h.nodeResult, BasisSelectRetInfeasible);
    EXPECT_EQ(h.heuristicResult, HeuRetInfeasible);
    EXPECT_EQ(h.lpResult, OptimizeRetPrimInf);
    // The branch result is written only at the branching location, as the next test shows.
    EXPECT_EQ(h.branchResult, 0);
    // Without a branching object the choice of a variable is misplaced.
    int count = 0;
    std::vector<int> vars(3);
    std::vector<double> scores(3);
    EXPECT_EQ(TvoCallbackGetBranchList(H(), &count, vars.data(), scores.data()), TvoRetUserMisplacedCallback);
    EXPECT_EQ(TvoCallbackSetBranchVar(H(), 0), TvoRetUserMisplacedCallback);
}

TEST_F(CallbackCutsTest, TheBranchingChoiceIsCheckedAndYieldsToAPrune) {
    Branch branch(w->GetTools(), *w);
    h.where = TvoWhereOptMipBranchDecision;
    h.branch = &branch;
    branch.SetUserBranchVar(-1);
    EXPECT_EQ(TvoCallbackSetBranchVar(H(), p.n), TvoRetIndexLarge);
    EXPECT_EQ(TvoCallbackSetBranchVar(H(), -1), TvoRetIndexSmall);
    EXPECT_EQ(branch.GetUserBranchVar(), -1);
    EXPECT_EQ(TvoCallbackSetBranchVar(H(), 1), 0);
    EXPECT_EQ(branch.GetUserBranchVar(), 1);
    // Cleared again so that a choice recorded after the prune would show.
    branch.SetUserBranchVar(-1);
    EXPECT_EQ(TvoCallbackPruneNode(H()), 0);
    EXPECT_EQ(h.branchResult, BranchRetInfeasible);
    EXPECT_EQ(h.nodeResult, 0);
    // Once the node is pruned, a valid choice is still answered with 0 but is not recorded.
    EXPECT_EQ(TvoCallbackSetBranchVar(H(), 1), 0);
    EXPECT_EQ(branch.GetUserBranchVar(), -1);
    int count = -1;
    EXPECT_EQ(TvoCallbackGetBranchList(H(), &count, nullptr, nullptr), TvoRetNullPtr);
}

}  // namespace
}  // namespace tvo

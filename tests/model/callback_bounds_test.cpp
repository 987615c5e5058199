// Callback queries on a tree worker: global and node bounds, their tightening, and the node LP's
// permutations.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "model/callbackworkerfixture.h"

namespace tvo {
namespace {

using CallbackBoundsTest = CallbackWorkerFixture;
using Peer = TreeWorkerTestPeer;

struct Bounds {
    std::vector<TvoBoundKey> keys;
    std::vector<double> lo, up;
    // The members are initialized in the order of their declaration, so keys must stay declared
    // before lo and up, which take their size from it.
    explicit Bounds(int count) : keys(static_cast<std::size_t>(count)), lo(keys.size()), up(keys.size()) {}
};

TEST_F(CallbackBoundsTest, NodeBoundsLieWithinTheGlobalOnes) {
    // Narrows x0 at the node only, from [0, 10] to [2, 5], so that local and global bounds differ
    // in at least one place.
    Peer::SetLocalColBounds(*w, 0, 2.0, 5.0);
    Bounds global(p.n), local(p.n);
    ASSERT_EQ(TvoCallbackGetGlobalBoundsVars(H(), global.keys.data(), global.lo.data(), global.up.data()), 0);
    ASSERT_EQ(TvoCallbackGetLocalBoundsVars(H(), local.keys.data(), local.lo.data(), local.up.data()), 0);
    EXPECT_EQ(local.lo[0], 2.0);
    EXPECT_EQ(local.up[0], 5.0);
    for (int j = 0; j < p.n; ++j) {
        EXPECT_GE(local.lo[j], global.lo[j]) << j;
        EXPECT_LE(local.up[j], global.up[j]) << j;
    }
    Bounds rows(p.m);
    ASSERT_EQ(TvoCallbackGetGlobalBoundsCons(H(), rows.keys.data(), rows.lo.data(), rows.up.data()), 0);
    EXPECT_EQ(rows.keys[1], TvoBndLo);
    EXPECT_EQ(rows.lo[1], 1.0);
    // A missing key array is refused even though both bound arrays are valid.
    EXPECT_EQ(TvoCallbackGetLocalBoundsCons(H(), nullptr, rows.lo.data(), rows.up.data()), TvoRetNullPtr);
}

// x0 is integer in [0, 10] under TvoBndRa.
TEST_F(CallbackBoundsTest, IntegerLowerBoundsRoundUpAndKeepTheKey) {
    // 2.3 rounds up to 3 because x0 is integer. The 0.0 passed as upper bound is ignored under
    // TvoBndLo, so the upper bound of 10 remains and the key stays TvoBndRa.
    EXPECT_EQ(TvoCallbackSetLocalBoundsVarsI(H(), 0, TvoBndLo, 2.3, 0.0), 0);
    EXPECT_EQ(w->GetLocalVars().GetLos()[0], 3.0);
    EXPECT_EQ(w->GetLocalVars().GetKeys()[0], TvoBndRa);
    // Below the current bound after rounding: nothing changes.
    EXPECT_EQ(TvoCallbackSetLocalBoundsVarsI(H(), 1, TvoBndLo, 0.0000005, 0.0), 0);
    EXPECT_EQ(w->GetLocalVars().GetLos()[1], 0.0);
    // A looser bound changes nothing either; the global bounds stay as they were.
    EXPECT_EQ(TvoCallbackSetLocalBoundsVarsI(H(), 0, TvoBndLo, 1.0, 0.0), 0);
    EXPECT_EQ(w->GetLocalVars().GetLos()[0], 3.0);
    EXPECT_EQ(w->GetGlobalVars().GetLos()[0], 0.0);
    // Not the branching decision: the result field stays untouched.
    EXPECT_EQ(h.branchResult, 0);
}

TEST_F(CallbackBoundsTest, ALowerBoundAtTheUpperOneFixesTheItem) {
    // x2 is continuous in [0, 10].
    EXPECT_EQ(TvoCallbackSetGlobalBoundsVarsI(H(), 2, TvoBndLo, 10.0 - 5e-7, 0.0), 0);
    EXPECT_EQ(w->GetGlobalVars().GetKeys()[2], TvoBndFx);
    // Constraint 0 (x0 + x1 <= 4) gains a lower bound at the node.
    EXPECT_EQ(TvoCallbackSetLocalBoundsConsI(H(), 0, TvoBndLo, 1.0, 0.0), 0);
    // The row had only an upper bound; with a finite lower one as well, its key changes from
    // TvoBndUp to TvoBndRa.
    EXPECT_EQ(w->GetLocalCons().GetKeys()[0], TvoBndRa);
    EXPECT_EQ(w->GetLocalCons().GetLos()[0], 1.0);
}

TEST_F(CallbackBoundsTest, RefusedIndicesKeysAndValuesLeaveTheWorkerAsItWas) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        bool vars;
        int k;
        int key;
        double lo, up;
        int code;
    };
    // The lower bound 5 in the refused variable cases would tighten x0 if it were applied, so the
    // checks at the end would notice it. A NaN is placed in a bound that the given key reads.
    const Case cases[] = {
        {true, 3, TvoBndLo, 5, 0, TvoRetIndexLarge},  {true, -1, TvoBndLo, 5, 0, TvoRetIndexSmall},
        {true, 0, 5, 5, 0, TvoRetIndexLarge},         {true, 0, -1, 5, 0, TvoRetIndexSmall},
        {true, 0, TvoBndRa, nan, 5, TvoRetNan},       {true, 0, TvoBndUp, 0, nan, TvoRetNan},
        {false, 4, TvoBndLo, 1, 0, TvoRetIndexLarge}, {false, -2, TvoBndUp, 0, 1, TvoRetIndexSmall},
        {false, 0, TvoBndFx, nan, nan, TvoRetNan},
    };
    using Setter = int (*)(void*, int, TvoBoundKey, double, double);
    const Setter varSetters[] = {TvoCallbackSetGlobalBoundsVarsI, TvoCallbackSetLocalBoundsVarsI};
    const Setter conSetters[] = {TvoCallbackSetGlobalBoundsConsI, TvoCallbackSetLocalBoundsConsI};
    for (const Case& c : cases)
        for (int s = 0; s < 2; ++s) {
            const Setter set = c.vars ? varSetters[s] : conSetters[s];
            // The cast lets key values outside the enumeration, 5 and -1, reach the setters' own
            // range check.
            EXPECT_EQ(set(H(), c.k, static_cast<TvoBoundKey>(c.key), c.lo, c.up), c.code)
                << c.k << " " << c.key;
        }
    // A bound the key does not offer is not read.
    EXPECT_EQ(TvoCallbackSetLocalBoundsVarsI(H(), 1, TvoBndUp, nan, 7.0), 0);
    EXPECT_EQ(w->GetLocalVars().GetUps()[1], 7.0);
    for (int j = 0; j < p.n; ++j) {
        EXPECT_EQ(w->GetGlobalVars().GetLos()[j], 0.0);
        EXPECT_EQ(w->GetGlobalVars().GetUps()[j], 10.0);
    }
    EXPECT_EQ(w->GetLocalVars().GetLos()[0], 0.0);
}

TEST_F(CallbackBoundsTest, AtTheBranchingDecisionAChangeMeansNoChildrenUnlessPruned) {
    Branch branch(w->GetTools(), *w);
    // The place of the callback and the branch object are set together, so the setters below act
    // as if called from the branching decision.
    h.where = TvoWhereOptMipBranchDecision;
    h.branch = &branch;
    // A bound that changes nothing leaves the decision alone.
    EXPECT_EQ(TvoCallbackSetLocalBoundsVarsI(H(), 0, TvoBndUp, 0, 20.0), 0);
    EXPECT_EQ(h.branchResult, 0);
    EXPECT_EQ(TvoCallbackSetLocalBoundsVarsI(H(), 0, TvoBndUp, 0, 4.0), 0);
    EXPECT_EQ(h.branchResult, 10);
    // A prune request before it keeps its result.
    h.branchResult = 0;
    EXPECT_EQ(TvoCallbackPruneNode(H()), 0);
    EXPECT_EQ(TvoCallbackSetGlobalBoundsVarsI(H(), 1, TvoBndUp, 0, 4.0), 0);
    // The tighter bound on x1 would set 10 by itself; after a prune request the result must not be
    // overwritten.
    EXPECT_EQ(h.branchResult, BranchRetInfeasible);
}

TEST_F(CallbackBoundsTest, PermutationsMarkCutRowsAndReadNothingBeyond) {
    Peer::ActivateCut(*w, {{1, 1, 0}, TvoBndUp, -1e30, 8.0});
    // Brings the active cut into the node LP; the row count and the permutation read below depend
    // on it.
    w->DoLocalCompress();
    ASSERT_EQ(w->GetNumLpCuts(), 1);
    int rows = 0, cols = 0;
    ASSERT_EQ(TvoCallbackGetCons(H(), 1, &rows), 0);
    ASSERT_EQ(TvoCallbackGetVars(H(), 1, &cols), 0);
    ASSERT_EQ(rows, w->GetNumConsLp());
    // Filled with 99, so an entry the call fails to write does not match the expected value.
    std::vector<int> perm(static_cast<std::size_t>(rows), 99);
    ASSERT_EQ(TvoCallbackGetNodeLpPermCons(H(), perm.data()), 0);
    for (int k = 0; k < rows; ++k) {
        // Model rows come first in the node LP and cut rows after them. A cut has no model row to
        // point to and is reported as -1, and the worker's own permutation is consulted only for
        // the rows before the cuts.
        const int expected =
            k < w->GetNumConsLpNoCuts() ? w->GetLpPermCons()[static_cast<std::size_t>(k)] : -1;
        EXPECT_EQ(perm[static_cast<std::size_t>(k)], expected) << k;
    }
    std::vector<int> permVars(static_cast<std::size_t>(cols), 99);
    // Cuts add rows but no columns, so every column maps through the worker's permutation and no
    // -1 is expected.
    ASSERT_EQ(TvoCallbackGetNodeLpPermVars(H(), permVars.data()), 0);
    for (int k = 0; k < cols; ++k)
        EXPECT_EQ(permVars[static_cast<std::size_t>(k)], w->GetLpPermVars()[static_cast<std::size_t>(k)]);
    EXPECT_EQ(TvoCallbackGetNodeLpPermCons(H(), nullptr), TvoRetNullPtr);
}

}  // namespace
}  // namespace tvo

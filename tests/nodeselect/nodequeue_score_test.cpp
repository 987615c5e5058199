// Node scores: the five scores under each rule for a small hand-computed case, the weights of the
// degradation estimate by variable kind, the root and the empty fractional list.
#include <cmath>
#include <vector>

#include "nodeselect/nodequeuefixture.h"

namespace tvo {
namespace {

class NodeScoreTest : public NodeQueueFixture {
protected:
    static constexpr int kVar = kCons;  // combined index of variable 0

    NodeScoreTest() {
        // Variable 0: pseudo-costs 2 down and 4 up, one observation each.
        w.pseudoCost.UpdatePseudoCostDownI(kVar, 2.0, 0.0, 0, false, 1.0);
        w.pseudoCost.UpdatePseudoCostUpI(kVar, 4.0, 0.0, 0, false, 1.0);
        w.SetVar(0, TvoVarTypeBin, TvoBndRa, 0.0, 1.0);
        w.nodeLp.ModifyXx()[0] = 0.5;
        w.rootLp.ModifyXx()[0] = 0.5;
    }
    // Node id 7 at depth 3, a down child branched on variable 0 at 0.5, LP bound 10.
    Node& DeepNode() {
        Node& root = Root();
        Node& a = Fork(root, 10.0);
        Node& b = Fork(a, 10.0);
        nextId = 7;
        return Leaf(b, 10.0, true, kVar, 0.5);
    }
    struct Scores {
        double s[5];
    };
    Scores Score(int rule, Node& n) {
        NodeQueue q(w.tools, w.worker);
        q.SetSelectRule(rule);
        Scores r{};
        q.CalcNodeScore(w.worker, n, r.s[0], r.s[1], r.s[2], r.s[3], r.s[4]);
        return r;
    }
};

TEST_F(NodeScoreTest, HandComputedScoresUnderEveryRule) {
    long long down = 0;
    double mean = 0.0;
    w.pseudoCost.GetPseudoCostDownIdx(1, &kVar, &down, nullptr, &mean, nullptr, nullptr, 1);
    ASSERT_EQ(mean, 2.0);
    Node& n = DeepNode();
    ASSERT_EQ(n.GetId(), 7);
    ASSERT_EQ(n.GetDepth(), 3);
    const double hybrid[5] = {0.999999 * 10.799998 + 1e-6, 10.8, 10, 1, 7};
    for (int rule : {TvoMipNodeAuto, TvoMipNodeHybrid, TvoMipNodeAdaptive, TvoMipNodeDepthFirst}) {
        const Scores r = Score(rule, n);
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR_REL(r.s[k], hybrid[k], 1e-12) << "rule " << rule << " score " << k;
    }
    EXPECT_NEAR(Score(TvoMipNodeHybrid, n).s[0], 10.7999882, 1e-7);
    const Scores best = Score(TvoMipNodeBestFirst, n);
    EXPECT_NEAR_REL(best.s[0], hybrid[1], 1e-12);
    EXPECT_NEAR_REL(best.s[1], hybrid[0], 1e-12);
    const Scores pc = Score(TvoMipNodePseudoCost, n);
    const double pseudo[5] = {10.99999, 10, 1, 0, 0};
    for (int k = 0; k < 5; ++k) EXPECT_NEAR_REL(pc.s[k], pseudo[k], 1e-12) << "score " << k;
    // Scoring reuses the worker's scratch arrays and lists the fractional variables each time
    // (a variable that stops being fractional leaves the list the worker serves).
    EXPECT_EQ(w.worker.GetScoreVars().size(), 1u);
    EXPECT_EQ(w.worker.GetScoreValues().size(), 2u);
    EXPECT_EQ(w.FracVars(), std::vector<int>{kVar});
    w.nodeLp.ModifyXx()[0] = 0.0;
    Score(TvoMipNodeHybrid, n);
    EXPECT_TRUE(w.FracVars().empty());
}

TEST_F(NodeScoreTest, DisagreeingChildAndRootGetNoAdjustment) {
    Node& n = DeepNode();
    w.rootLp.ModifyXx()[0] = 0.3;  // x = 0.5 lies above the root value: the up direction agrees
    EXPECT_NEAR_REL(Score(TvoMipNodeHybrid, n).s[0], 10.8 + 1e-6 - 3e-6, 1e-12);
    EXPECT_NEAR_REL(Score(TvoMipNodePseudoCost, n).s[0], 11.0, 1e-12);
    Node& root = Root(10.0);
    EXPECT_NEAR_REL(Score(TvoMipNodeHybrid, root).s[0], 10.8 + 1e-6, 1e-12);
    EXPECT_EQ(Score(TvoMipNodePseudoCost, root).s[0], 11.0);
}

TEST_F(NodeScoreTest, EmptyFractionalListGivesZerosUnderEveryRule) {
    // Variable 0 continuous: no variable is fractional.
    w.SetVar(0, TvoVarTypeCont, TvoBndRa, 0.0, 1.0);
    Node& n = DeepNode();
    for (Node* node : {&n, nodes.front()})
        for (int rule = TvoMipNodeAuto; rule <= TvoMipNodeAdaptive; ++rule) {
            const Scores r = Score(rule, *node);
            for (int k = 0; k < 5; ++k) EXPECT_EQ(r.s[k], 0.0) << "rule " << rule << " score " << k;
        }
}

TEST_F(NodeScoreTest, DegradationWeightByVariableKind) {
    struct Case {
        char type;
        double lo, up, x, weight;
    };
    const Case cases[] = {
        {TvoVarTypeInt, 0, 10, 2.5, 1.2},
        {TvoVarTypeInt, 0, 10, 0.5, 1.0},
        {TvoVarTypeInt, 0, 1, 0.5, 0.8},
        {TvoVarTypeBin, 0, 1, 0.5, 0.8},
    };
    Node& n = DeepNode();
    for (const Case& c : cases) {
        w.SetVar(0, c.type, TvoBndRa, c.lo, c.up);
        w.nodeLp.ModifyXx()[0] = c.x;
        // d = min(2 * 0.5, 4 * 0.5) = 1, so the estimate is the weight.
        EXPECT_NEAR_REL(Score(TvoMipNodeHybrid, n).s[1], 10.0 + c.weight, 1e-12)
            << "x " << c.x << " up " << c.up;
    }
}

TEST_F(NodeScoreTest, UnsetRuleZeroesTheResultsThenFails) {
    Node& n = DeepNode();
    double s[5] = {9, 9, 9, 9, 9};
    EXPECT_EQ(Code([&] { queue->CalcNodeScore(w.worker, n, s[0], s[1], s[2], s[3], s[4]); }), TvoRetPosBug);
    for (double v : s) EXPECT_EQ(v, 0.0);
}

}  // namespace
}  // namespace tvo

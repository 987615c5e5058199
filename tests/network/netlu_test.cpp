// The tree factor: building the tree from a basis head (with repair), and tree flows.
#include "network/netlu.h"

#include <gtest/gtest.h>

#include <vector>

#include "memmanager/memman.h"
#include "tools/tools.h"

namespace tvo {
namespace {

class NetLuTest : public ::testing::Test {
protected:
    // m slack arcs (positions 0..m-1) followed by the given arcs.
    void Network(int m, const std::vector<NetEdge<double>>& extra) {
        m_ = m;
        tools_.GetMem()->SetSize(m + 1, extra.size(), m + extra.size() + 1);
        arcs_.clear();
        for (int i = 0; i < m; ++i) arcs_.push_back(Arc(TvoBndRa, i, m));
        arcs_.insert(arcs_.end(), extra.begin(), extra.end());
        slackArcOf_.resize(m);
        for (int i = 0; i < m; ++i) slackArcOf_[i] = i;
        lu_.SetDim(m);
    }

    static NetEdge<double> Arc(TvoBoundKey key, int from, int to) {
        NetEdge<double> e{};
        e.boundKey = key;
        e.status = TvoStaUn;
        e.lo = -1;
        e.up = 1;
        e.from = from;
        e.to = to;
        return e;
    }

    void Factor(std::vector<int>& head) {
        for (int p : head) arcs_[p].status = TvoStaBa;
        lu_.Factor(head.data(), nullptr, slackArcOf_.data(), arcs_.data());
    }

    // Every node's tree arc joins it to its parent with the recorded orientation, and the sizes count
    // the descendants.
    ::testing::AssertionResult TreeConsistent() {
        std::vector<int> size(m_ + 1, 0);
        for (int v = 0; v < m_; ++v) {
            const BasEdge<double>* e = lu_.nodeEdge_[v];
            const bool up = e->from == v && e->to == lu_.pred_[v];
            const bool down = e->to == v && e->from == lu_.pred_[v];
            if (!(up || down) || lu_.orient_[v] != (up ? 1 : 0))
                return ::testing::AssertionFailure() << "tree arc of node " << v;
            for (int w = lu_.pred_[v];; w = lu_.pred_[w]) {
                ++size[w];
                if (w == m_) break;
            }
        }
        for (int v = 0; v <= m_; ++v)
            if (size[v] != lu_.subtreeSize_[v]) return ::testing::AssertionFailure() << "size of node " << v;
        return ::testing::AssertionSuccess();
    }

    Tools tools_{nullptr};
    NetLu<double> lu_{tools_, tools_.GetLog()};
    int m_ = 0;
    std::vector<NetEdge<double>> arcs_;
    std::vector<int> slackArcOf_;
};

TEST_F(NetLuTest, SlackBasisIsAStarInAdjacencyOrder) {
    Network(4, {});
    std::vector<int> head = {0, 1, 2, 3};
    Factor(head);
    EXPECT_EQ(lu_.firstChild_[4], 0);
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(lu_.pred_[v], 4);
        EXPECT_EQ(lu_.orient_[v], 1);
        EXPECT_EQ(lu_.subtreeSize_[v], 0);
        EXPECT_EQ(lu_.nodeEdge_[v]->pos, v);
        EXPECT_EQ(lu_.nextSibling_[v], v == 3 ? 4 : v + 1);
        EXPECT_EQ(lu_.prevSibling_[v], v == 0 ? 4 : v - 1);
        EXPECT_EQ(arcs_[v].status, TvoStaBa);
    }
    EXPECT_EQ(lu_.subtreeSize_[4], 4);
    EXPECT_EQ(head, (std::vector<int>{0, 1, 2, 3}));
}

// Arcs 3 (0->1) and 4 (1->0) close a cycle; node 2 is reached by no basic arc. The arc met with
// both ends visited leaves the basis by its key and node 2's slack takes its position.
TEST_F(NetLuTest, CycleIsRepairedWithTheSlackOfTheUnreachedNode) {
    const TvoBoundKey keys[] = {TvoBndUp, TvoBndFx, TvoBndRa, TvoBndFr};
    const TvoStatusKey expected[] = {TvoStaUp, TvoStaFx, TvoStaLo, TvoStaSb};
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        Network(3, {Arc(TvoBndLo, 0, 1), Arc(keys[c], 1, 0)});
        std::vector<int> head = {0, 3, 4};
        Factor(head);
        EXPECT_EQ(head, (std::vector<int>{0, 3, 2}));
        EXPECT_EQ(arcs_[4].status, expected[c]);
        EXPECT_EQ(arcs_[2].status, TvoStaBa);
        EXPECT_EQ(lu_.pred_[2], 3);
        EXPECT_EQ(lu_.orient_[2], 1);
        EXPECT_EQ(lu_.firstChild_[3], 2);  // hung in front of the root's other children
        EXPECT_EQ(lu_.nextSibling_[2], 0);
        EXPECT_EQ(lu_.nodeEdge_[2], &lu_.edges_[2]);
        EXPECT_EQ(lu_.edges_[2].from, 2);
        EXPECT_EQ(lu_.edges_[2].pos, 2);
        EXPECT_EQ(lu_.pred_[1], 0);
        EXPECT_TRUE(TreeConsistent());
    }
}

// A path root <- 0 <- 1 -> 2 (the arc between 1 and 2 points down to 2) and a second branch 3.
class NetLuFtranTest : public NetLuTest {
protected:
    void SetUp() override {
        Network(4, {Arc(TvoBndLo, 1, 0), Arc(TvoBndLo, 1, 2), Arc(TvoBndLo, 3, 0)});
        head_ = {0, 4, 5, 6};
        Factor(head_);
        ASSERT_TRUE(TreeConsistent());
        ASSERT_EQ(lu_.pred_[2], 1);
        ASSERT_EQ(lu_.orient_[2], 0);
    }

    // Solves for the given node imbalances; returns the flows by basis position.
    std::vector<double> Solve(std::vector<int> nodes, std::vector<double> imbalance, int& outCount) {
        int inCount = static_cast<int>(nodes.size());
        imbalance.resize(5, 0);
        outValues_.assign(5, 0);
        outMark_.assign(5, 0);
        outPos_.assign(5, -1);
        lu_.SparseFtran(inCount, nodes.data(), imbalance.data(), outCount, outPos_.data(), outMark_.data(),
                        outValues_.data());
        for (double v : imbalance) EXPECT_EQ(v, 0);
        return outValues_;
    }

    std::vector<int> head_;
    std::vector<double> outValues_;
    std::vector<int> outMark_;
    std::vector<int> outPos_;
};

TEST_F(NetLuFtranTest, FlowsBalanceEveryNode) {
    int outCount = 0;
    // Node 2 receives 5 and node 3 loses 2 through nonbasic arcs.
    std::vector<double> flow = Solve({2, 3}, {0, 0, 5, -2}, outCount);
    const double imbalance[4] = {0, 0, 5, -2};
    EXPECT_EQ(outCount, 4);
    for (int v = 0; v < 4; ++v) {
        double net = imbalance[v];
        for (int k = 0; k < 4; ++k) {
            const NetEdge<double>& a = arcs_[head_[k]];
            if (a.to == v) net += flow[k];
            if (a.from == v) net -= flow[k];
        }
        EXPECT_DOUBLE_EQ(net, 0) << "node " << v;
        EXPECT_EQ(outMark_[lu_.nodeEdge_[v]->pos], 1);
    }
    EXPECT_DOUBLE_EQ(flow[4], 3);  // the root collects the sum
}

TEST_F(NetLuFtranTest, CancellingImbalancesStopInsideTheSubtree) {
    int outCount = 0;
    std::vector<double> flow = Solve({2, 1}, {0, -5, 5, 0}, outCount);
    EXPECT_EQ(outCount, 2);
    EXPECT_EQ(flow[2], -5);  // node 2's arc points down: the flow runs against it
    EXPECT_EQ(flow[1], 0);
    EXPECT_EQ(outMark_[0], 0);
    EXPECT_EQ(flow[4], 0);
}

TEST_F(NetLuFtranTest, NoInputGivesNoOutput) {
    int outCount = -1;
    std::vector<double> flow = Solve({}, {}, outCount);
    EXPECT_EQ(outCount, 0);
    EXPECT_EQ(flow, std::vector<double>(5, 0));
    EXPECT_EQ(outMark_, std::vector<int>(5, 0));
}

TEST_F(NetLuTest, SetDimKeepsArraysWhenShrinkingByAtMostHalf) {
    lu_.SetDim(10);
    int* pred = lu_.pred_;
    lu_.SetDim(5);
    EXPECT_EQ(lu_.pred_, pred);
    EXPECT_EQ(lu_.GetDim(), 5);
    lu_.SetDim(8);  // growing reallocates
    EXPECT_EQ(lu_.GetDim(), 8);
    const long long bytes = tools_.GetMem()->GetMemAlloc().GetStats().GetCurBytes(MemStatLuFactor);
    lu_.Clear();
    EXPECT_GT(bytes, 0);
    EXPECT_EQ(tools_.GetMem()->GetMemAlloc().GetStats().GetCurBytes(MemStatLuFactor), 0);
}

}  // namespace
}  // namespace tvo

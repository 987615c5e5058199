// Start basis, penalties and single steps of the network simplex.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "netpeer.h"
#include "tools/excinfo.h"
#include "tools/randomgenerator.h"

namespace tvo {
namespace {

class NetSetUpTest : public NetObjectFixture {};

TEST_F(NetSetUpTest, ColdStartInsideEveryRangeNeedsNoPhaseOne) {
    NetProblem p;
    p.cons = {Ra(-1, 1), Fx(0), Lo(-2)};
    p.AddVar(0, 1, Fx(0), 3);
    p.AddVar(1, 2, Ra(0, 0), -2);
    p.AddVar(2, 0, Lo(0), 1);
    StartUp(p);
    EXPECT_EQ(Peer::Status(*net_), TvoSolStatPrimFeas);
    EXPECT_EQ(penalty_, 0);
    EXPECT_EQ(level_, 0);
    EXPECT_EQ(minCost_, -2);
    EXPECT_EQ(maxCost_, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(arcs_[i].status, TvoStaBa);
        EXPECT_EQ(sol_.GetBasisHead()[i], i);
    }
}

TEST_F(NetSetUpTest, ColdStartPutsEachColumnAtTheBoundItsKeyGives) {
    NetProblem p;
    p.cons = {Fr(), Fr()};
    p.AddVar(0, 1, Ra(-5, 3), 0);
    p.AddVar(0, 1, Ra(-3, 5), 0);
    p.AddVar(0, 1, Ra(-4, 4), 0);
    p.AddVar(0, 1, Fr(), 0);
    p.AddVar(0, 1, Up(2), 0);
    p.AddVar(0, 1, Lo(1), 0);
    p.AddVar(0, 1, Fx(7), 0);
    StartUp(p);
    const TvoStatusKey expected[] = {TvoStaUp, TvoStaLo, TvoStaUp, TvoStaSb, TvoStaUp, TvoStaLo, TvoStaFx};
    for (int j = 0; j < 7; ++j) EXPECT_EQ(arcs_[2 + j].status, expected[j]) << j;
    EXPECT_EQ(sol_.GetXx()[3], 0);
    // Start flows: 3 - 3 + 4 + 0 + 2 + 1 + 7 = 14 units from node 0 to node 1.
    EXPECT_DOUBLE_EQ(sol_.GetXb()[0], -14);
    EXPECT_DOUBLE_EQ(sol_.GetXb()[1], 14);
}

// Rows are walked after the columns: a slack marked basic beyond the row count turns superbasic
// at its value; too few basic keys are completed with slacks in row order.
TEST_F(NetSetUpTest, WarmStartTakesBasicKeysUpToTheRowCount) {
    NetProblem p;
    p.cons = {Ra(-9, 9), Ra(-9, 9)};
    p.AddVar(0, 1, Ra(0, 4), 1);
    sol_.ExpandCons(2);
    sol_.ExpandVars(1);
    sol_.ModifyKx()[0] = TvoStaBa;
    sol_.ModifyKs()[0] = sol_.ModifyKs()[1] = TvoStaBa;
    sol_.ModifyXs()[1] = 2.5;
    StartUp(p);
    EXPECT_EQ(arcs_[1].status, TvoStaSb);
    EXPECT_EQ(sol_.GetBasisHead()[0], 2);
    EXPECT_EQ(sol_.GetBasisHead()[1], 0);
    // Node 1 sends 2.5 to the root through its slack, which the tree brings from the root.
    EXPECT_DOUBLE_EQ(sol_.GetXb()[0], 2.5);
    EXPECT_DOUBLE_EQ(sol_.GetXb()[1], -2.5);
    EXPECT_EQ(Peer::Status(*net_), TvoSolStatPrimFeas);
}

TEST_F(NetSetUpTest, WarmStartWithTooFewBasicKeysTakesSlacksInRowOrder) {
    NetProblem p;
    p.cons = {Ra(-9, 9), Ra(-9, 9)};
    p.AddVar(0, 1, Ra(0, 4), 1);
    sol_.ExpandCons(2);
    sol_.ExpandVars(1);
    sol_.ModifyKx()[0] = TvoStaBa;
    sol_.ModifyKs()[0] = sol_.ModifyKs()[1] = TvoStaLo;
    StartUp(p);
    EXPECT_EQ(arcs_[0].status, TvoStaBa);
    EXPECT_EQ(arcs_[1].status, TvoStaLo);
    EXPECT_EQ(sol_.GetBasisHead()[0], 2);
    EXPECT_EQ(sol_.GetBasisHead()[1], 0);
}

// The basic columns 0->1 and 1->0 close a cycle and reach no root: node 0 is hung on the root with
// its slack, and the free column leaves as superbasic at its value.
TEST_F(NetSetUpTest, WarmStartRepairsACycleAndKeepsAFreeColumnAtItsValue) {
    NetProblem p;
    p.cons = {Ra(-9, 9), Ra(-9, 9)};
    p.AddVar(0, 1, Ra(0, 4), 1);
    p.AddVar(1, 0, Fr(), 1);
    sol_.ExpandCons(2);
    sol_.ExpandVars(2);
    sol_.ModifyKx()[0] = sol_.ModifyKx()[1] = TvoStaBa;
    sol_.ModifyKs()[0] = sol_.ModifyKs()[1] = TvoStaLo;
    sol_.ModifyXx()[1] = 1.5;
    StartUp(p);
    EXPECT_EQ(arcs_[3].status, TvoStaSb);
    EXPECT_EQ(sol_.GetXx()[1], 1.5);
    EXPECT_EQ(arcs_[0].status, TvoStaBa);
    EXPECT_EQ(sol_.GetBasisHead()[1], 0);
    // Node 1 gets 9 from its slack at -9 and loses 1.5 through the free column.
    EXPECT_DOUBLE_EQ(sol_.GetXb()[0], -7.5);
    EXPECT_DOUBLE_EQ(sol_.GetXb()[1], 9);
    // The objective counts the superbasic column: -7.5 + 1.5.
    EXPECT_DOUBLE_EQ(Peer::CalcPrimalObj(*net_), -6);
}

// A superbasic value that the start point does not know counts as 0.
TEST_F(NetSetUpTest, SuperbasicColumnWithoutAValueRestsAtZero) {
    NetProblem p;
    p.cons = {Ra(-9, 9), Ra(-9, 9)};
    p.AddVar(0, 1, Fr(), 1);
    sol_.ExpandCons(2);
    sol_.ExpandVars(1);
    sol_.ModifyKx()[0] = TvoStaSb;
    sol_.ModifyKs()[0] = sol_.ModifyKs()[1] = TvoStaBa;
    sol_.ModifyXx()[0] = std::nan("");
    StartUp(p);
    EXPECT_EQ(arcs_[2].status, TvoStaSb);
    EXPECT_EQ(sol_.GetXx()[0], 0);
    EXPECT_EQ(sol_.GetXb()[0], 0);
    EXPECT_EQ(sol_.GetXb()[1], 0);
}

// One fixed row that no flow can serve, all costs 0 (base 1): the penalty grows by the levels.
TEST_F(NetSetUpTest, PenaltySequenceUntilTheCap) {
    NetProblem p;
    p.cons = {Fx(-5)};
    StartUp(p);
    EXPECT_EQ(Peer::Status(*net_), TvoSolStatUnk);
    EXPECT_DOUBLE_EQ(penalty_, 0.7);
    EXPECT_EQ(level_, 2);
    // Above its upper bound the slack arc costs +P, so y[0] = -P.
    EXPECT_DOUBLE_EQ(lu_->edges_[0].cost, 0.7);
    EXPECT_EQ(lu_->edges_[0].boundKey, TvoBndLo);
    EXPECT_DOUBLE_EQ(sol_.GetDualCons()[0], -0.7);
    const double expected[] = {0.98, 2.68912, 152.456734, 1.575042668e9};
    for (double e : expected) {
        EXPECT_EQ(Peer::DoPenalty(*net_, minCost_, maxCost_, level_, penalty_), 1);
        EXPECT_NEAR(penalty_, e, e * 1e-8);
        EXPECT_DOUBLE_EQ(lu_->edges_[0].cost, penalty_);
    }
    EXPECT_EQ(level_, 10);
    EXPECT_EQ(Peer::DoPenalty(*net_, minCost_, maxCost_, level_, penalty_), 2);
    EXPECT_GT(penalty_, 1e10);  // stored, but put on no arc
    EXPECT_LT(lu_->edges_[0].cost, 1e10);
    EXPECT_EQ(level_, 10);
}

TEST_F(NetSetUpTest, FirstPenaltyThatPenalisesNothingCannotBeRaised) {
    NetProblem p;
    p.cons = {Ra(-1, 1)};
    StartUp(p);
    int level = 0;
    double penalty = 0;
    EXPECT_EQ(Peer::DoPenalty(*net_, -3, 5, level, penalty), 0);
    EXPECT_EQ(level, 1);
    EXPECT_DOUBLE_EQ(penalty, 0.7 * 11);
    EXPECT_EQ(Peer::DoPenalty(*net_, -3, 5, level, penalty), 2);
}

TEST_F(NetSetUpTest, EmptyNetworkPricesNothingAndDrawsNothing) {
    NetProblem p;
    StartUp(p);
    int entering = -1;
    double dj = 0;
    int start = 0;
    Peer::SelectColumn(*net_, entering, dj, start);
    EXPECT_EQ(entering, 0);
    EXPECT_EQ(dj, -DbPrm(TvoPrmDbSimTolDual));
    Tools fresh(nullptr);
    EXPECT_EQ(tools_.GetGenerator()(), fresh.GetGenerator()());
}

// Three equally attractive columns: the first in scan order enters, the others stay listed.
TEST_F(NetSetUpTest, PricingTiesGoToTheFirstSeen) {
    NetProblem p;
    p.cons = {Ra(-9, 9), Ra(-9, 9)};
    p.AddVar(0, 1, Lo(0), 1);
    for (int j = 0; j < 3; ++j) p.AddVar(0, 1, Lo(0), -2);
    StartUp(p);
    int entering = -1;
    double dj = 0;
    int start = 0;
    Peer::SelectColumn(*net_, entering, dj, start);
    EXPECT_EQ(entering, 3);
    EXPECT_EQ(dj, -2);
    EXPECT_EQ(start, 0);  // one full pass
    EXPECT_EQ(Peer::HeapSize(*net_), 2);
}

TEST_F(NetSetUpTest, NothingAttractiveLeavesTheScanWhereItStarted) {
    NetProblem p;
    p.cons = {Ra(-9, 9), Ra(-9, 9)};
    for (int j = 0; j < 4; ++j) p.AddVar(0, 1, Lo(0), 1);
    StartUp(p);
    int entering = -1;
    double dj = 0;
    int start = 3;
    Peer::SelectColumn(*net_, entering, dj, start);
    EXPECT_EQ(entering, 6);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(Peer::HeapSize(*net_), 0);
}

// Free rows do not block: a ranged column moves to its other bound, any other one is unbounded.
TEST_F(NetSetUpTest, RangedColumnWithoutBlockingArcStepsToItsOtherBound) {
    NetProblem p;
    p.cons = {Fr(), Fr()};
    p.AddVar(0, 1, Ra(0, 4), -1);
    StartUp(p);
    double theta = 0;
    char leaveStatus = 0;
    int leaveNode = -1;
    Peer::SelectRow(*net_, 2, -1, theta, leaveStatus, leaveNode);
    EXPECT_EQ(theta, 1e30);
    EXPECT_EQ(leaveStatus, 5);
}

TEST_F(NetSetUpTest, RatioTestTakesTheFirstOfEqualSlacks) {
    NetProblem p;
    p.cons = {Ra(-3, 3), Ra(-3, 3)};
    p.AddVar(0, 1, Lo(0), -1);
    StartUp(p);
    double theta = 0;
    char leaveStatus = 0;
    int leaveNode = -1;
    Peer::SelectRow(*net_, 2, -1, theta, leaveStatus, leaveNode);
    // Both slacks allow 3 more units; the walk visits node 1 (the `to` side) first.
    EXPECT_EQ(theta, 3);
    EXPECT_EQ(leaveNode, 1);
    EXPECT_EQ(leaveStatus, 1);
}

// Numerical trouble at the end is reported as such (code 4), not as an internal error: an optimal
// status whose reduced costs have the wrong sign, and a phase one without a blocking arc.
TEST_F(NetSetUpTest, InconsistentEndsAreNumericalTrouble) {
    NetProblem p;
    p.cons = {Fr(), Fr()};
    p.AddVar(0, 1, Lo(0), -5);
    StartUp(p);
    Peer::SetStatus(*net_, TvoSolStatPrimFeas);
    Peer::SetUpSolution(*net_);  // a feasible, not optimal end keeps its values
    EXPECT_EQ(sol_.GetRc()[0], -5);
    Peer::SetStatus(*net_, TvoSolStatOpt);
    try {
        Peer::SetUpSolution(*net_);
        ADD_FAILURE() << "accepted";
    } catch (const Exc& e) {
        EXPECT_EQ(e.code_, TvoRetNumerical);
    }

    Peer::SetStatus(*net_, TvoSolStatUnk);
    double theta = 0;
    char leaveStatus = 0;
    int leaveNode = 0;
    try {
        Peer::SelectRow(*net_, 2, -1, theta, leaveStatus, leaveNode, TvoNetPhaseOneSumInf);
        ADD_FAILURE() << "no blocking arc accepted";
    } catch (const Exc& e) {
        EXPECT_EQ(e.code_, TvoRetNumerical);
    }
}

// A network with a known feasible flow of 0 to 4 on random arcs, so that the optimal tree carries
// few slacks and has deep, uneven subtrees.
NetProblem DeepTreeProblem(int m, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> node(0, m - 1);
    std::uniform_int_distribution<int> flow(0, 4);
    std::uniform_int_distribution<int> cost(-10, 10);
    NetProblem p;
    std::vector<double> balance(m, 0);
    for (int j = 0; j < 4 * m; ++j) {
        const int from = j < m - 1 ? j : node(rng);  // a path first keeps the graph connected
        int to = j < m - 1 ? j + 1 : node(rng);
        while (to == from) to = node(rng);
        const int x = flow(rng);
        balance[from] -= x;
        balance[to] += x;
        p.AddVar(from, to, Ra(0, 4), cost(rng));
    }
    for (int i = 0; i < m; ++i) p.cons.push_back(Fx(balance[i]));
    return p;
}

// Whether u lies in the subtree of v (v itself included).
bool InSubtree(const NetLu<double>& lu, int m, int u, int v) {
    for (int w = u; w != m; w = lu.pred_[w])
        if (w == v) return true;
    return u == v;
}

// The potential shift of a pivot moves one side of a node's cut exactly once: the node's subtree
// up, or, when that is more than half the nodes, every other node and the root down. A subtree's
// phase-one potentials come back from the parents whatever the subtree held before.
TEST_F(NetSetUpTest, PotentialWalksReachEveryNodeOfTheirSideOnce) {
    const double shift = 0.375;
    const int m = 60;
    const NetProblem p = DeepTreeProblem(m, 7);
    Build(p).Optimize();
    ASSERT_EQ(net_->GetStatus(), TvoSolStatOpt);
    const NetLu<double>& lu = *lu_;
    double* y = sol_.ModifyDualCons();
    Peer::CalcDuals(*net_);
    const std::vector<double> base(y, y + m + 1);
    int largeSides = 0;
    int smallSides = 0;
    for (int v = 0; v < m; ++v) {
        const bool large = static_cast<double>(lu.subtreeSize_[v]) > 0.5 * m;
        ++(large ? largeSides : smallSides);
        Peer::UpdateDuals(*net_, v, shift);
        for (int u = 0; u <= m; ++u) {
            const bool inside = u != m && InSubtree(lu, m, u, v);
            const double want =
                large ? (inside ? base[u] : base[u] - shift) : (inside ? base[u] + shift : base[u]);
            ASSERT_EQ(y[u], want) << "node " << v << " at " << u;
        }
        std::copy(base.begin(), base.end(), y);
    }
    for (int v = 0; v <= m; ++v) {
        for (int u = 0; u < m; ++u)
            if (v == m || InSubtree(lu, m, u, v)) y[u] = 1e300;
        Peer::CalcDualsPhaseOneNode(*net_, v);
        for (int u = 0; u <= m; ++u) ASSERT_EQ(y[u], base[u]) << "node " << v << " at " << u;
    }
    EXPECT_GT(largeSides, 0);
    EXPECT_GT(smallSides, 0);
}

}  // namespace
}  // namespace tvo

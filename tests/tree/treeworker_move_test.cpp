// Moving a worker between nodes of the tree, its node queue, and finishing a node.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "simplex/lu/lu.h"
#include "support/testsupport.h"
#include "tree/node.h"
#include "tree/nodediff.h"
#include "tree/treeworkerfixture.h"

namespace tvo {
namespace {

using Peer = TreeWorkerTestPeer;

// root -> a (x0 <= 2) -> c (x1 >= 3) -> e (x0 <= 1)
//      -> b (x0 >= 3)
// Items are combined indices: x0 is m + 0, x1 is m + 1.
struct MoveFixture : public ::testing::Test {
    WorkerProblem p;
    std::unique_ptr<TreeWorker> w = p.Make();
    const int x0 = p.m + 0;
    const int x1 = p.m + 1;
    Node root{p.tools, 0, TvoNodeTypeProcess, nullptr, 0.0, false};
    Node a{p.tools, 1, TvoNodeTypeProcess, &root, 0.0, true};
    Node b{p.tools, 2, TvoNodeTypeProcess, &root, 0.0, false};
    Node c{p.tools, 3, TvoNodeTypeProcess, &a, 0.0, false};
    Node e{p.tools, 4, TvoNodeTypeProcess, &c, 0.0, true};
    MoveFixture() {
        a.SetBranchInfo(x0, 2.5, TvoBndRa, 0, 10, TvoBndRa, 0, 2);
        b.SetBranchInfo(x0, 2.5, TvoBndRa, 0, 10, TvoBndRa, 3, 10);
        c.SetBranchInfo(x1, 2.5, TvoBndRa, 0, 10, TvoBndRa, 3, 10);
        e.SetBranchInfo(x0, 1.5, TvoBndRa, 0, 2, TvoBndRa, 0, 1);
        w->SetNode(&root);
    }
    ~MoveFixture() override {
        w->SetNode(nullptr);
        for (Node* n : {&e, &c, &b, &a}) n->RemoveFromParent(true);
    }
    double Up(int j) { return w->GetLocalVars().GetUps()[j]; }
    double Lo(int j) { return w->GetLocalVars().GetLos()[j]; }
    std::vector<std::pair<int, int>> Path() {
        auto path = Peer::RootPath(*w);
        std::sort(path.begin(), path.end());
        return path;
    }
};

TEST_F(MoveFixture, DownAndUpAgainRestoresTheBounds) {
    w->MoveSerial(&e, true, false);
    EXPECT_EQ(w->GetNode(), &e);
    EXPECT_EQ(Up(0), 1.0);
    EXPECT_EQ(Lo(1), 3.0);
    // x0 was branched on at depths 1 and 3: the entry keeps the shallower depth.
    EXPECT_EQ(Path(), (std::vector<std::pair<int, int>>{{x0, 1}, {x1, 2}}));

    // Up to an ancestor: nodes are only left; the target's item stays recorded.
    w->MoveSerial(&c, false, false);
    EXPECT_EQ(Peer::DownPathSize(*w), 0u);
    EXPECT_EQ(Peer::UpPathSize(*w), 1u);
    EXPECT_EQ(Up(0), 2.0);
    EXPECT_EQ(Path(), (std::vector<std::pair<int, int>>{{x0, 1}, {x1, 2}}));

    // Over to the sibling of a: a and c are left (removing x0 and x1), b is entered.
    w->MoveSerial(&b, true, false);
    EXPECT_EQ(Up(0), 10.0);
    EXPECT_EQ(Lo(0), 3.0);
    EXPECT_EQ(Lo(1), 0.0);
    EXPECT_EQ(Path(), (std::vector<std::pair<int, int>>{{x0, 1}}));

    w->MoveSerial(&root, true, false);
    EXPECT_EQ(Lo(0), 0.0);
    EXPECT_TRUE(Path().empty());
}

TEST_F(MoveFixture, SiblingsMeetAtTheirParentAfterOneStepEach) {
    w->MoveSerial(&a, true, false);
    w->MoveSerial(&b, true, false);
    EXPECT_EQ(Peer::UpPathSize(*w), 1u);
    EXPECT_EQ(Peer::DownPathSize(*w), 1u);
}

TEST_F(MoveFixture, TargetBranchIsAppliedUnlessItHasNoDifferencesAndIsNotAsked) {
    w->MoveSerial(&a, false, false);
    EXPECT_EQ(Up(0), 10.0);  // not processed yet, branch not asked
    w->MoveSerial(&root, true, false);
    a.CreateNodeDiff(p.m, p.n);
    w->MoveSerial(&a, false, false);
    EXPECT_EQ(Up(0), 2.0);  // processed: its change always comes with it
}

TEST_F(MoveFixture, MovingToItselfOrOutOfTheTree) {
    w->MoveSerial(&root, true, false);
    EXPECT_EQ(w->GetNode(), &root);
    WorkerProblem q;
    Node stranger(q.tools, 9, TvoNodeTypeProcess, nullptr, 0.0, false);
    Node strangerChild(q.tools, 10, TvoNodeTypeProcess, &stranger, 0.0, true);
    strangerChild.SetBranchInfo(x0, 0.5, TvoBndRa, 0, 10, TvoBndRa, 0, 0);
    EXPECT_EQ(test::ExcCodeOf([&] { w->MoveSerial(&strangerChild, true, false); }, 0), TvoRetPosBug);
    strangerChild.RemoveFromParent(true);
}

TEST_F(MoveFixture, QueueHoldsWhatIsInsertedAndIgnoresAbsentNodes) {
    EXPECT_EQ(w->GetQueueSize(), 0);
    EXPECT_EQ(w->SelectNode(false), nullptr);
    w->RemoveFromQueue(a);
    w->InsertNodeScoreSerial(a, 1, 2, 3, 4, 5);
    EXPECT_EQ(w->GetQueueSize(), 1);
    w->RemoveFromQueue(b);
    EXPECT_EQ(w->GetQueueSize(), 1);
    w->RemoveFromQueue(a);
    EXPECT_EQ(w->GetQueueSize(), 0);
}

struct FinalizeFixture : public MoveFixture {
    FinalizeFixture() {
        w->MoveSerial(&a, true, false);
        Peer::StartCons(*w).Assign(w->GetLocalCons());
        Peer::StartVars(*w).Assign(w->GetLocalVars());
        for (int i = 0; i < p.m; ++i) Peer::StartKeysCons(*w)[static_cast<std::size_t>(i)] = TvoStaBa;
        for (int j = 0; j < p.n; ++j) Peer::StartKeysVars(*w)[static_cast<std::size_t>(j)] = TvoStaLo;
        Sol<double>& s = w->GetSolNodeLp();
        for (int i = 0; i < p.m; ++i) s.ModifyKs()[i] = TvoStaBa;
        for (int j = 0; j < p.n; ++j) s.ModifyKx()[j] = TvoStaLo;
    }
    // The node LP's basis head holds rows 0, 1 and node-LP columns 0, 2; the factor has the rows'
    // dimension. Returns the stored dual weights, for the caller to fill.
    TvoVector<double>& HeadOfTwoRowsAndTwoColumns() {
        Sol<double>& lp = w->GetLpSol();
        if (lp.GetNumCons() < p.m) lp.ExpandCons(p.m - lp.GetNumCons());
        int* head = lp.ModifyBasisHead();
        head[0] = 0;
        head[1] = 1;
        head[2] = p.m + 0;
        head[3] = p.m + 2;
        Lu<double>& lu = w->GetLu();
        if (lu.GetDim() != p.m) lu.SetDim(p.m);
        return w->GetDualWeights();
    }
    // One cut x0 + x1 <= 3 in the node LP's only cut row.
    void OneCutRow() {
        int idx[2] = {0, 1};
        double val[2] = {1.0, 1.0};
        std::uint64_t id = 0;
        ASSERT_TRUE(w->CutsAppend(TreeWorkerCutMethodValidGlobal, CutMethodMir, id, TvoBndUp, -1e30, 3.0, 2,
                                  idx, val, true));
        w->CutsActivate(id, true);
        w->CutsSetUpCutMatrix(w->GetNumVarsLp());
        ASSERT_EQ(w->GetNumLpCuts(), 1);
    }
};

TEST_F(FinalizeFixture, KeyChangesCountWithTheirNumbersOnly) {
    RowColData& rows = w->GetLocalCons();
    // Row 1 (Lo, [1, inf)) becomes Up with the same numbers: recorded.
    rows.GetKeysRW()[1] = TvoBndUp;
    // Row 0 (Up) changes its lower bound, which it does not use: not recorded.
    rows.GetLosRW()[0] = -7.0;
    w->GetSolNodeLp().ModifyKx()[2] = TvoStaBa;
    w->FinalizeNodeSerial(BasisSelectRetInfeasible);
    const BoundDiff& cons = a.GetNodeDiff().GetBndCons();
    ASSERT_EQ(cons.GetNum(), 1);
    EXPECT_EQ(cons.GetIdx()[0], 1);
    EXPECT_EQ(cons.GetOldKey()[0], TvoBndLo);
    EXPECT_EQ(cons.GetNewKey()[0], TvoBndUp);
    // Infeasible: no key records, the keys go back to the start keys.
    EXPECT_TRUE(a.GetNodeDiff().GetSolDiff().GetKeyIdx().empty());
    EXPECT_EQ(w->GetSolNodeLp().GetKx()[2], TvoStaLo);
}

// Which moved bounds of an item with an unchanged key are recorded: those its key carries, a NaN
// on either side counting as moved.
struct BoundRuleCase {
    char key;
    double newLo;
    double newUp;
    bool recorded;
};

struct FinalizeBoundRuleFixture : public FinalizeFixture,
                                  public ::testing::WithParamInterface<BoundRuleCase> {};

TEST_P(FinalizeBoundRuleFixture, RecordsTheMovedBoundsTheKeyCarries) {
    const BoundRuleCase& c = GetParam();
    RowColData& rows = w->GetLocalCons();
    rows.GetKeysRW()[0] = c.key;
    rows.GetLosRW()[0] = -1.0;
    rows.GetUpsRW()[0] = c.key == TvoBndFx ? -1.0 : 1.0;
    Peer::StartCons(*w).Assign(rows);
    rows.GetLosRW()[0] = c.newLo;
    rows.GetUpsRW()[0] = c.newUp;
    w->FinalizeNodeSerial(BasisSelectRetInfeasible);
    const BoundDiff& cons = a.GetNodeDiff().GetBndCons();
    ASSERT_EQ(cons.GetNum(), c.recorded ? 1 : 0);
    if (c.recorded) {
        EXPECT_EQ(cons.GetIdx()[0], 0);
    }
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
INSTANTIATE_TEST_SUITE_P(
    KeysAndSides, FinalizeBoundRuleFixture,
    ::testing::Values(BoundRuleCase{TvoBndLo, -2.0, 1.0, true}, BoundRuleCase{TvoBndLo, -1.0, 2.0, false},
                      BoundRuleCase{TvoBndUp, -2.0, 1.0, false}, BoundRuleCase{TvoBndUp, -1.0, 2.0, true},
                      BoundRuleCase{TvoBndRa, -2.0, 1.0, true}, BoundRuleCase{TvoBndRa, -1.0, 2.0, true},
                      BoundRuleCase{TvoBndRa, -1.0, 1.0, false}, BoundRuleCase{TvoBndFx, -2.0, -1.0, true},
                      BoundRuleCase{TvoBndFx, -1.0, 0.0, true}, BoundRuleCase{TvoBndFr, -2.0, 2.0, false},
                      BoundRuleCase{TvoBndLo, kNaN, 1.0, true}, BoundRuleCase{TvoBndUp, -1.0, kNaN, true},
                      BoundRuleCase{TvoBndLo, -1.0, kNaN, false}));

TEST_F(FinalizeFixture, BranchedNodeRecordsEachChangedItemOnceInIndexOrder) {
    RowColData& rows = w->GetLocalCons();
    RowColData& cols = w->GetLocalVars();
    rows.GetUpsRW()[0] = 3.0;                    // row 0 (Up): recorded
    rows.GetUpsRW()[1] = 8.0;                    // row 1 (Lo): a side it does not use, not recorded
    rows.GetLosRW()[2] = -4.0;                   // row 2 (Ra): recorded
    cols.GetUpsRW()[0] = 1.0;                    // column 0 (at a: [0, 2]): recorded
    cols.GetLosRW()[2] = 1.0;                    // column 2: recorded
    cols.GetTypesRW()[2] = TvoVarTypeInt;        // column 2 (continuous): type recorded
    w->GetSolNodeLp().ModifyKs()[2] = TvoStaLo;  // status keys of row 2, columns 0 and 2
    w->GetSolNodeLp().ModifyKx()[0] = TvoStaBa;
    w->GetSolNodeLp().ModifyKx()[2] = TvoStaUp;
    Sol<double>& lp = w->GetLpSol();
    if (lp.GetNumCons() < p.m) lp.ExpandCons(p.m - lp.GetNumCons());
    int* head = lp.ModifyBasisHead();
    for (int i = 0; i < p.m; ++i) head[i] = i;
    Lu<double>& lu = w->GetLu();
    if (lu.GetDim() != p.m) lu.SetDim(p.m);
    w->FinalizeNodeSerial(BasisSelectRetBranched);

    const NodeDiff& diff = a.GetNodeDiff();
    struct Case {
        const BoundDiff& bounds;
        std::vector<int> idx;
        std::vector<double> oldLo, newLo, oldUp, newUp;
    };
    const Case cases[] = {{diff.GetBndCons(), {0, 2}, {0, -5}, {0, -4}, {4, 5}, {3, 5}},
                          {diff.GetBndVars(), {0, 2}, {0, 0}, {0, 1}, {2, 10}, {1, 10}}};
    for (const Case& c : cases) {
        const BoundDiff& d = c.bounds;
        ASSERT_EQ(d.GetNum(), static_cast<long long>(c.idx.size()));
        for (std::size_t k = 0; k < c.idx.size(); ++k) {
            EXPECT_EQ(d.GetIdx()[k], c.idx[k]);
            EXPECT_EQ(d.GetOldLo()[k], c.oldLo[k]);
            EXPECT_EQ(d.GetNewLo()[k], c.newLo[k]);
            EXPECT_EQ(d.GetOldUp()[k], c.oldUp[k]);
            EXPECT_EQ(d.GetNewUp()[k], c.newUp[k]);
        }
    }
    EXPECT_TRUE(diff.GetTypeCons().GetIdx().empty());
    ASSERT_EQ(diff.GetTypeVars().GetIdx().size(), 1u);
    EXPECT_EQ(diff.GetTypeVars().GetIdx()[0], 2);
    EXPECT_EQ(diff.GetTypeVars().GetNewType()[0], TvoVarTypeInt);
    const SolDiff& sd = diff.GetSolDiff();
    const std::vector<int> keyIdx(sd.GetKeyIdx().begin(), sd.GetKeyIdx().end());
    EXPECT_EQ(keyIdx, (std::vector<int>{2, p.m + 0, p.m + 2}));
    const char newKeys[] = {TvoStaLo, TvoStaBa, TvoStaUp};
    for (int k = 0; k < 3; ++k) EXPECT_EQ(sd.GetFullSolKeys(2 * k + 1), newKeys[k]);
}

TEST_F(FinalizeFixture, BranchedNodeRecordsKeysAndWeightsAboveTheThreshold) {
    w->GetSolNodeLp().ModifyKx()[2] = TvoStaBa;
    // Node LP: rows 0..3, columns 0..2, no cut rows.
    TvoVector<double>& stored = HeadOfTwoRowsAndTwoColumns();
    stored[0] = 1.0;
    stored[1] = 1.0;
    stored[static_cast<std::size_t>(p.m + 0)] = 1.0;
    stored[static_cast<std::size_t>(p.m + 2)] = 1.0;
    const double fresh[4] = {1.001, 1.5, 1.0, 0.25};
    w->GetLu().SetDualWeights(fresh);
    w->FinalizeNodeSerial(BasisSelectRetBranched);
    const SolDiff& sd = a.GetNodeDiff().GetSolDiff();
    EXPECT_FALSE(sd.GetKeyIdx().empty());
    // Weight 0 moved by 0.001 only (not recorded, still copied); 1 and m + 2 are recorded.
    std::vector<int> recorded(sd.GetWtIdx().begin(), sd.GetWtIdx().end());
    std::sort(recorded.begin(), recorded.end());
    EXPECT_EQ(recorded, (std::vector<int>{1, p.m + 2}));
    EXPECT_EQ(stored[0], 1.001);
    EXPECT_EQ(stored[1], 1.5);
    EXPECT_EQ(stored[static_cast<std::size_t>(p.m + 2)], 0.25);
}

// A worker moved from the root to child a, branched on column 3 (down [0, downUp], up
// [0, upUp]), with the node's start data taken from its local tables and every row basic and
// every column at its lower bound, in the start keys and in the node-LP solution alike.
std::unique_ptr<TreeWorker> WorkerAtChildStart(LpTestProblem& q, NotificationQueue& queue, Node& root,
                                               Node& a, int cols, double downUp, double upUp) {
    auto w = MakeWorker(q, queue);
    a.SetBranchInfo(q.m + 3, 0.5, TvoBndRa, 0, downUp, TvoBndRa, 0, upUp);
    w->SetNode(&root);
    w->MoveSerial(&a, true, false);
    Peer::StartCons(*w).Assign(w->GetLocalCons());
    Peer::StartVars(*w).Assign(w->GetLocalVars());
    Sol<double>& s = w->GetSolNodeLp();
    for (int i = 0; i < q.m; ++i)
        Peer::StartKeysCons(*w)[static_cast<std::size_t>(i)] = s.ModifyKs()[i] = TvoStaBa;
    for (int j = 0; j < cols; ++j)
        Peer::StartKeysVars(*w)[static_cast<std::size_t>(j)] = s.ModifyKx()[j] = TvoStaLo;
    return w;
}

// A node over 2 rows and 21 columns (two groups of eight keys and a tail of five): a changed
// status key is found wherever it lies, at a group's edges and in the tail. A branched node
// records it; an infeasible one sets it back to its start key.
TEST(FinalizeKeyRecordsTest, ChangedKeysAreFoundInEveryGroupAndTheTail) {
    constexpr int kCols = 21;
    struct Problem : public LpTestProblem {
        Problem() {
            std::vector<LpItem> colItems(kCols, LpItem{TvoBndRa, 0, 1, 1.0});
            Build({{TvoBndLo, 1, 0, 0}, {TvoBndUp, 0, 40, 0}}, colItems,
                  Dense(2, std::vector<double>(kCols, 1.0)));
        }
        NotificationQueue queue;
    };
    const std::vector<int> changedCols = {0, 7, 8, 15, 16, 20};
    for (const BasisSelectRet result : {BasisSelectRetBranched, BasisSelectRetInfeasible}) {
        SCOPED_TRACE(result == BasisSelectRetBranched ? "branched" : "infeasible");
        Problem q;
        Node root{q.tools, 0, TvoNodeTypeProcess, nullptr, 0.0, false};
        Node a{q.tools, 1, TvoNodeTypeProcess, &root, 0.0, true};
        auto w = WorkerAtChildStart(q, q.queue, root, a, kCols, 1, 0);
        Sol<double>& s = w->GetSolNodeLp();
        for (int j : changedCols) s.ModifyKx()[j] = TvoStaUp;
        s.ModifyKs()[1] = TvoStaUp;
        Sol<double>& lp = w->GetLpSol();
        int* head = lp.ModifyBasisHead();
        head[0] = 0;
        head[1] = 1;
        Lu<double>& lu = w->GetLu();
        if (lu.GetDim() != q.m) lu.SetDim(q.m);
        w->FinalizeNodeSerial(result);

        const SolDiff& sd = a.GetNodeDiff().GetSolDiff();
        if (result == BasisSelectRetBranched) {
            std::vector<int> expected = {1};
            for (int j : changedCols) expected.push_back(q.m + j);
            EXPECT_EQ(std::vector<int>(sd.GetKeyIdx().begin(), sd.GetKeyIdx().end()), expected);
        } else {
            EXPECT_TRUE(sd.GetKeyIdx().empty());
            EXPECT_EQ(s.GetKs()[1], TvoStaBa);
            for (int j = 0; j < kCols; ++j) EXPECT_EQ(s.GetKx()[j], TvoStaLo) << "column " << j;
        }
        w->SetNode(nullptr);
        a.RemoveFromParent(true);
    }
}

// A node over 2 rows and 41 columns (ten blocks of four and a tail of one): a changed bound or key
// is recorded wherever it lies, each in a block of its own, in every position of a block and in the
// tail; a bound moved from 0 to -0 is no change (bounds compare as numbers) and one that became NaN
// is.
TEST(FinalizeBoundRecordsTest, ChangedBoundsAreFoundInEveryBlockPositionAndTheTail) {
    constexpr int kCols = 41;
    struct Problem : public LpTestProblem {
        Problem() {
            std::vector<LpItem> colItems(kCols, LpItem{TvoBndRa, 0, 4, 1.0});
            Build({{TvoBndLo, 1, 0, 0}, {TvoBndUp, 0, 200, 0}}, colItems,
                  Dense(2, std::vector<double>(kCols, 1.0)));
        }
        NotificationQueue queue;
    };
    enum What { kLo, kUp, kKey };
    struct Change {
        int col;
        What what;
        double value;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Change changes[] = {
        {0, kLo, 1.0},  {5, kLo, 1.0},  {10, kLo, nan}, {15, kLo, 1.0},  {16, kUp, 2.0}, {21, kUp, 2.0},
        {26, kUp, 2.0}, {31, kUp, 2.0}, {34, kKey, 0},  {37, kLo, -0.0}, {40, kUp, 3.0},
    };
    const std::vector<int> expected = {0, 5, 10, 15, 16, 21, 26, 31, 34, 40};

    Problem q;
    Node root{q.tools, 0, TvoNodeTypeProcess, nullptr, 0.0, false};
    Node a{q.tools, 1, TvoNodeTypeProcess, &root, 0.0, true};
    auto w = WorkerAtChildStart(q, q.queue, root, a, kCols, 4, 4);
    RowColData& cols = w->GetLocalVars();
    for (const Change& c : changes) {
        if (c.what == kLo) cols.GetLosRW()[c.col] = c.value;
        if (c.what == kUp) cols.GetUpsRW()[c.col] = c.value;
        if (c.what == kKey) cols.GetKeysRW()[c.col] = TvoBndLo;
    }
    w->FinalizeNodeSerial(BasisSelectRetInfeasible);

    const BoundColumn<int> recorded = a.GetNodeDiff().GetBndVars().GetIdx();
    EXPECT_EQ(std::vector<int>(recorded.begin(), recorded.end()), expected);
    EXPECT_EQ(a.GetNodeDiff().GetBndCons().GetNum(), 0);
    w->SetNode(nullptr);
    a.RemoveFromParent(true);
}

// The weights of basic node-LP columns are recorded and kept under the problem columns the column
// map names, whether the map runs in order or not; node-LP column k is problem column perm[k].
struct FinalizeColumnMapFixture : public FinalizeFixture,
                                  public ::testing::WithParamInterface<std::vector<int>> {};

TEST_P(FinalizeColumnMapFixture, BranchedNodeKeepsColumnWeightsUnderTheColumnsTheMapNames) {
    const std::vector<int>& perm = GetParam();
    Peer::SetLpCols(*w, p.n, perm);
    TvoVector<double>& stored = HeadOfTwoRowsAndTwoColumns();
    for (int i = 0; i < p.m + p.n; ++i) stored[static_cast<std::size_t>(i)] = 1.0;
    const double fresh[4] = {1.0, 1.0, 1.5, 0.25};
    w->GetLu().SetDualWeights(fresh);
    w->FinalizeNodeSerial(BasisSelectRetBranched);

    const int first = p.m + perm[0];
    const int third = p.m + perm[2];
    const SolDiff& sd = a.GetNodeDiff().GetSolDiff();
    std::vector<int> recorded(sd.GetWtIdx().begin(), sd.GetWtIdx().end());
    std::sort(recorded.begin(), recorded.end());
    EXPECT_EQ(recorded, (std::vector<int>{std::min(first, third), std::max(first, third)}));
    EXPECT_EQ(stored[static_cast<std::size_t>(first)], 1.5);
    EXPECT_EQ(stored[static_cast<std::size_t>(third)], 0.25);
    EXPECT_EQ(stored[static_cast<std::size_t>(p.m + perm[1])], 1.0);
}

INSTANTIATE_TEST_SUITE_P(InOrderOrNot, FinalizeColumnMapFixture,
                         ::testing::Values(std::vector<int>{0, 1, 2}, std::vector<int>{2, 0, 1}));

TEST_F(FinalizeFixture, RootKeepsTheWeightsOfEveryBasicItemCutRowsIncluded) {
    w->MoveSerial(&root, true, false);
    // Node LP: rows 0..3, one cut row (index 4), columns after them; basis: cut row, column 2,
    // rows 1, 2 and 3.
    OneCutRow();
    const int rows = p.m + 1;
    Sol<double>& lp = w->GetLpSol();
    if (lp.GetNumCons() < rows) lp.ExpandCons(rows - lp.GetNumCons());
    int* head = lp.ModifyBasisHead();
    head[0] = p.m;
    head[1] = rows + 2;
    head[2] = 1;
    head[3] = 2;
    head[4] = 3;
    Lu<double>& lu = w->GetLu();
    if (lu.GetDim() != rows) lu.SetDim(rows);
    const double fresh[5] = {4.0, 5.0, 6.0, 7.0, 8.0};
    lu.SetDualWeights(fresh);
    w->FinalizeNodeSerial(BasisSelectRetBranched);
    const TvoVector<double>& stored = w->GetDualWeights();
    EXPECT_EQ(stored[static_cast<std::size_t>(p.m + p.n)], 4.0);
    EXPECT_EQ(stored[static_cast<std::size_t>(p.m + 2)], 5.0);
    EXPECT_EQ(stored[1], 6.0);
    EXPECT_EQ(stored[3], 8.0);
    EXPECT_TRUE(root.GetNodeDiff().GetSolDiff().GetWtIdx().empty());
}

TEST_F(FinalizeFixture, NonRootRecordsNoWeightForCutRows) {
    OneCutRow();
    const int rows = p.m + 1;
    Sol<double>& lp = w->GetLpSol();
    if (lp.GetNumCons() < rows) lp.ExpandCons(rows - lp.GetNumCons());
    int* head = lp.ModifyBasisHead();
    for (int i = 0; i < rows; ++i) head[i] = i;
    Lu<double>& lu = w->GetLu();
    if (lu.GetDim() != rows) lu.SetDim(rows);
    const double fresh[5] = {1.0, 1.0, 1.0, 1.0, 9.0};
    lu.SetDualWeights(fresh);
    w->FinalizeNodeSerial(BasisSelectRetIntegral);
    EXPECT_TRUE(a.GetNodeDiff().GetSolDiff().GetWtIdx().empty());
    EXPECT_EQ(w->GetDualWeights()[static_cast<std::size_t>(p.m + p.n)], 1.0);
}

TEST_F(MoveFixture, DebugSolutionLeavesThePathByMoreThanTheTolerance) {
    Sol<double> debug = p.Point({2.0, 4.0, 0.0});
    w->SetDebugSol(&debug);
    // Below b (x0 >= 3, which the debug point violates) the flag would clear anyway, so the
    // list nodes hang below c (x1 >= 3, kept by x1 = 4) and a (x0 <= 2, kept by x0 = 2).
    const int idx[1] = {x0};
    const double x[1] = {2.0};
    const char oldKey[1] = {TvoBndRa};
    const double oldLo[1] = {0.0};
    const double oldUp[1] = {10.0};
    const char newKey[1] = {TvoBndRa};
    const double newUp[1] = {10.0};
    // The tolerance is 1e-6 relative to the value 2.
    const double cases[2][2] = {{2.0 + 5e-7, 1.0}, {2.0 + 3e-6, 0.0}};
    long long id = 20;
    for (const auto& kase : cases) {
        Node d{p.tools, ++id, TvoNodeTypeProcess, &c, 0.0, false};
        const double newLo[1] = {kase[0]};
        d.SetBranchList(1, idx, x, oldKey, oldLo, oldUp, newKey, newLo, newUp);
        w->SetNode(&d);
        w->UpdateDebugSolOnPath();
        EXPECT_EQ(Peer::DebugOnPath(*w), kase[1] == 1.0) << kase[0];
        w->SetNode(&root);
        d.RemoveFromParent(true);
    }
    w->SetDebugSol(nullptr);
}

}  // namespace
}  // namespace tvo

// The worker's cut record, its cut rows and their hand-over to the node.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "memmanager/memalloc.h"
#include "support/testsupport.h"
#include "tree/node.h"
#include "tree/nodediff.h"
#include "tree/treeworkerfixture.h"

namespace tvo {
namespace {

using Peer = TreeWorkerTestPeer;

// Follows cuts through a tree worker: appended to a pool, activated, turned into LP rows by
// CutsSetUpCutMatrix, and handed over to the node when it is finalized. Activation and
// inactivation are pending changes until the matrix is set up again, so many tests look at the
// state on both sides of that call. Row order, row statistics and the id-to-row map have to agree
// after each rebuild. Other tests cover refused operations, the check against a debug solution and
// failing allocations. A test that puts the worker on a local node detaches it before the node
// dies.
struct CutRecordFixture : public ::testing::Test {
    WorkerProblem p;
    std::unique_ptr<TreeWorker> w = p.Make();
    int appended = 0;
    // A cut x_j + c x_k <= rhs appended as valid; returns its id. Each cut gets its own c, so
    // that no two are parallel (the pool refuses those).
    std::uint64_t Append(int j, int k, double rhs,
                         TreeWorkerCutMethodValid valid = TreeWorkerCutMethodValidGlobal,
                         CutMethod method = CutMethodMir) {
        int idx[2] = {j, k};
        // The counter gives second coefficients 1, 1.25, 1.5 and so on, so the first cut of a test
        // is exactly x_j + x_k.
        double val[2] = {1.0, 1.0 + 0.25 * appended++};
        std::uint64_t id = 0;
        EXPECT_TRUE(w->CutsAppend(valid, method, id, TvoBndUp, -1e30, rhs, 2, idx, val, true));
        return id;
    }
    // The upper bound of a global cut as its pool stores it (the pool may scale it).
    double PoolUp(std::uint64_t id) {
        // Looks the cut up by id and reads its stored form. Three entries are enough room, as the
        // cuts made here have at most two terms.
        CutPool& pool = Peer::GlobalPool(*w);
        char key = 0;
        double lo = 0.0;
        double up = 0.0;
        int nz = 0;
        int idx[3];
        double val[3];
        pool.GetCutI(pool.GetCutIdx(id), key, lo, up, nz, idx, val);
        return up;
    }
};

TEST_F(CutRecordFixture, AppendAtTheRootMakesALocalCutGlobalAndHandsItOver) {
    Node root(p.tools, 0, TvoNodeTypeProcess, nullptr, 0.0, false);
    w->SetNode(&root);
    const std::uint64_t id = Append(0, 1, 3.0, TreeWorkerCutMethodValidLocal);
    // GetCutIdx returns -1 for a cut the pool does not hold, so the two checks together show that
    // the cut moved to the global pool instead of being stored twice.
    EXPECT_GE(Peer::GlobalPool(*w).GetCutIdx(id), 0);
    EXPECT_EQ(Peer::LocalPool(*w).GetCutIdx(id), -1);
    EXPECT_EQ(Peer::NewCutValue(*w, id), 0);
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntCutsAppended, false), 1);

    // A duplicate is refused and leaves statistics and maps as they were.
    int idx[2] = {0, 1};
    double val[2] = {1.0, 1.0};  // the first cut's coefficients
    std::uint64_t dup = 0;
    EXPECT_FALSE(w->CutsAppend(TreeWorkerCutMethodValidGlobal, CutMethodMir, dup, TvoBndUp, -1e30, 3.0, 2,
                               idx, val, true));
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntCutsAppended, false), 1);
    EXPECT_EQ(Peer::NumNewCuts(*w), 1u);
    EXPECT_EQ(w->GetNumPoolCuts(), 1);

    // Finalizing the node moves the new cut's id to the list of new global cuts and empties the
    // record of new cuts.
    w->FinalizeNodeSerial(BasisSelectRetPruned);
    ASSERT_EQ(w->GetNewGlobalCuts().size(), 1u);
    EXPECT_EQ(w->GetNewGlobalCuts()[0], id);
    EXPECT_EQ(Peer::NumNewCuts(*w), 0u);
    // The node is local to the test while the worker belongs to the fixture and lives longer, so
    // the pointer has to be dropped here.
    w->SetNode(nullptr);
}

TEST_F(CutRecordFixture, ReactivationBeforeTheRebuildKeepsTheRowAndTheCounts) {
    const std::uint64_t a = Append(0, 1, 3.0);
    const std::uint64_t b = Append(1, 2, 5.0);
    w->CutsActivate(a, false);
    w->CutsActivate(b, false);
    // The pending activations become rows 0 and 1 here; what follows happens between this rebuild
    // and the next one.
    w->CutsSetUpCutMatrix(w->GetNumVarsLp());
    ASSERT_EQ(Peer::NumLpCuts(*w), 2);

    const long long inLp = w->StatGetInt(TreeWorkerStatItemIntCutsInLp, false);
    // The row is marked free at once, but it stays in the matrix until a rebuild. That is what
    // allows the cut to take its old row back.
    w->CutsInActivate(a, true);
    EXPECT_TRUE(Peer::IsFreeRow(*w, 0));
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntCutsInLp, false), inLp - 1);
    w->CutsActivate(a, true);
    EXPECT_FALSE(Peer::IsFreeRow(*w, 0));
    EXPECT_EQ(Peer::RowOf(*w, a), 0);
    // Both pending lists must be empty. An entry left over would make the next rebuild move a row
    // whose cut never really left.
    EXPECT_TRUE(Peer::Activated(*w).empty());
    EXPECT_TRUE(Peer::InActivated(*w).empty());
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntCutsInLp, false), 2);
    EXPECT_TRUE(w->IsCutsInLpValid());
}

TEST_F(CutRecordFixture, RefusedOperationsRaiseCode33) {
    const int cap = Peer::MaxCuts(*w);
    std::vector<std::uint64_t> ids;
    // One cut more than the LP may hold is appended; the pool accepts it, and the limit applies on
    // activation.
    for (int k = 0; k <= cap; ++k) ids.push_back(Append(0, 2, 10.0 + k));
    for (int k = 0; k < cap; ++k) w->CutsActivate(ids[static_cast<std::size_t>(k)], false);
    // The LP is full at this point, so the extra cut is refused. The next check shows that the
    // refusal did not leave it marked as active.
    EXPECT_EQ(test::ExcCodeOf([&] { w->CutsActivate(ids.back(), false); }, 0), TvoRetPosBug);
    EXPECT_FALSE(w->IsCutActive(ids.back()));
    EXPECT_EQ(test::ExcCodeOf([&] { w->CutsActivate(ids[0], false); }, 0), TvoRetPosBug);
    // The extra cut never became active, so taking it out is refused as well.
    EXPECT_EQ(test::ExcCodeOf([&] { w->CutsInActivate(ids.back(), false); }, 0), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { w->CutsActivate(987654321u, false); }, 0), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { w->CutsReOrder(-1, 0, 5); }, 0), TvoRetPosBug);
}

TEST_F(CutRecordFixture, ValidationAndInvalidation) {
    const std::uint64_t a = Append(0, 1, 3.0);
    w->CutsActivate(a, false);
    // Invalidating a cut that is active also ends its activity, as the two checks below show.
    w->CutsInValidate(TreeWorkerCutMethodValidGlobal, a);
    EXPECT_TRUE(w->IsCutInValid(a));
    EXPECT_FALSE(w->IsCutActive(a));
    EXPECT_EQ(test::ExcCodeOf([&] { w->CutsInValidate(TreeWorkerCutMethodValidGlobal, a); }, 0),
              TvoRetPosBug);

    int idx[1] = {2};
    double val[1] = {1.0};
    // An invalid cut becomes valid again without entering a pool; an unknown one is added.
    EXPECT_FALSE(
        w->CutsValidate(TreeWorkerCutMethodValidGlobal, CutMethodMir, a, TvoBndUp, -1e30, 3.0, 2, idx, val));
    EXPECT_FALSE(w->IsCutInValid(a));
    // An unknown id enters the pool named by the validity argument and keeps the id it came with.
    EXPECT_TRUE(w->CutsValidate(TreeWorkerCutMethodValidLocal, CutMethodGomory, 4242u, TvoBndLo, 1.0, 1e30, 1,
                                idx, val));
    EXPECT_GE(Peer::LocalPool(*w).GetCutIdx(4242u), 0);
    // The cut is valid by now, so validating it a second time is an error.
    EXPECT_EQ(test::ExcCodeOf(
                  [&] {
                      w->CutsValidate(TreeWorkerCutMethodValidLocal, CutMethodGomory, 4242u, TvoBndLo, 1.0,
                                      1e30, 1, idx, val);
                  },
                  0),
              TvoRetPosBug);

    WorkerProblem q;
    CutPool empty(q.tools, 0UL, q.n);
    w->CutsInValidate(TreeWorkerCutMethodValidLocal, empty);
    // Invalidating with an empty pool touches nothing: the count is still one global cut and one
    // local cut.
    EXPECT_EQ(w->GetNumPoolCuts(), 2);
}

TEST_F(CutRecordFixture, DualAtTheToleranceCountsAsInactive) {
    const std::uint64_t a = Append(0, 1, 3.0);
    w->CutsActivate(a, false);
    w->CutsSetUpCutMatrix(w->GetNumVarsLp());
    const double tol = w->GetDbParam().GetElem(TvoPrmDbSimTolDual).Get(1);
    Sol<double>& lp = w->GetLpSol();
    // Cut rows follow the ordinary rows, so the dual value of the first cut has the number of rows
    // without cuts as its index.
    const int row = w->GetNumConsLpNoCuts();
    // No LP was solved here, so the solution may have too few rows. It grows by just what is
    // missing: for row 2 and two rows present, 2 + 1 - 2 = 1.
    if (lp.GetNumCons() <= row) lp.ExpandCons(row + 1 - lp.GetNumCons());
    // The first update sees a dual exactly at the tolerance, which counts as idle. The second sees
    // -2 times the tolerance, which is active because the size matters and not the sign.
    lp.ModifyDualCons()[row] = tol;
    w->CutsUpdateAfterSolve();
    lp.ModifyDualCons()[row] = -2 * tol;
    w->CutsUpdateAfterSolve();
    const CutRowStat& s = Peer::RowStat(*w, 0);
    EXPECT_EQ(s.inactiveCount, 1);
    EXPECT_EQ(s.activeCount, 1);
    // The last activity is the number of the update, here the second. The idle count stays at 1,
    // so becoming active does not reset it.
    EXPECT_EQ(s.lastActive, 2);
}

// Copies the ids in row order into a standard vector, so that a test can compare the whole layout
// at once.
std::vector<std::uint64_t> RowIds(const TreeWorker& w) {
    const auto& ids = Peer::LpCutIds(w);
    return std::vector<std::uint64_t>(ids.begin(), ids.end());
}

TEST_F(CutRecordFixture, FreedRowsAreReusedThenClosedFromTheEnd) {
    // A rebuild without cuts has to leave an empty layout and a matrix with no rows.
    w->CutsSetUpCutMatrix(w->GetNumVarsLp());
    EXPECT_EQ(Peer::NumLpCuts(*w), 0);
    EXPECT_EQ(Peer::NumCutRowStats(*w), 0u);
    EXPECT_EQ(Peer::CutMatrix(*w).GetCons(), 0);

    const std::uint64_t a = Append(0, 1, 3.0);
    const std::uint64_t b = Append(1, 2, 5.0);
    const std::uint64_t c = Append(0, 2, 7.0);
    // This cut uses the same columns as the first, but its second coefficient is 1.75 instead of
    // 1, so the pool takes it.
    const std::uint64_t d = Append(0, 1, 9.5);
    for (std::uint64_t id : {a, b, c}) w->CutsActivate(id, false);
    w->CutsSetUpCutMatrix(w->GetNumVarsLp());
    ASSERT_EQ(RowIds(*w), (std::vector<std::uint64_t>{a, b, c}));

    // Two rows freed, one cut added: the new cut takes row 0, row 1 is closed by the last row.
    w->CutsInActivate(a, false);
    w->CutsInActivate(b, false);
    w->CutsActivate(d, false);
    w->CutsSetUpCutMatrix(w->GetNumVarsLp());
    // The rows were a, b, c. The new cut d fills row 0, then c moves from row 2 into the gap at
    // row 1 and the count drops to 2.
    EXPECT_EQ(RowIds(*w), (std::vector<std::uint64_t>{d, c}));
    EXPECT_EQ(Peer::NumLpCuts(*w), 2);
    EXPECT_EQ(Peer::RowOf(*w, c), 1);
    EXPECT_EQ(Peer::RowOf(*w, a), -1);
    EXPECT_EQ(Peer::RowOf(*w, b), -1);
    EXPECT_EQ(Peer::FreeRows(*w), 0);
    // Bounds must travel with their cut. A row that moved without them would put one cut's limit
    // on another cut's terms.
    EXPECT_EQ(Peer::CutRows(*w).GetUps()[0], PoolUp(d));
    EXPECT_EQ(Peer::CutRows(*w).GetUps()[1], PoolUp(c));

    // A freed last row is dropped.
    w->CutsInActivate(c, false);
    w->CutsSetUpCutMatrix(w->GetNumVarsLp());
    EXPECT_EQ(RowIds(*w), (std::vector<std::uint64_t>{d}));
    EXPECT_TRUE(w->IsCutsInLpValid());
}

TEST_F(CutRecordFixture, ColumnsOutsideTheLpMoveIntoTheBounds) {
    int idx[2] = {1, 2};
    double val[2] = {1.0, 2.0};
    std::uint64_t lo = 0;
    std::uint64_t fr = 0;
    ASSERT_TRUE(w->CutsAppend(TreeWorkerCutMethodValidGlobal, CutMethodMir, lo, TvoBndLo, 3.0, 1e30, 2, idx,
                              val, false));
    double val2[2] = {1.0, -1.0};
    ASSERT_TRUE(w->CutsAppend(TreeWorkerCutMethodValidGlobal, CutMethodMir, fr, TvoBndFr, -1e30, 1e30, 2, idx,
                              val2, false));
    // Columns 1 and 2 get non-zero lower bounds, because at zero bounds a missing shift would go
    // unnoticed.
    w->GetLocalVars().GetLosRW()[1] = 1.0;
    w->GetLocalVars().GetLosRW()[2] = 0.5;
    // With column 0 alone in the LP, x1 and x2 count at their lower bounds. Before scaling, the
    // limit of the first cut becomes 3 - (1 * 1.0 + 2 * 0.5) = 1.
    Peer::SetLpCols(*w, 1, {0, 1, 2});
    w->CutsActivate(lo, false);
    w->CutsActivate(fr, false);
    w->CutsSetUpCutMatrix(1);
    const int rowLo = Peer::RowOf(*w, lo);
    const int rowFr = Peer::RowOf(*w, fr);
    // The pool may scale the cut: the expected bound comes from the stored form.
    CutPool& pool = Peer::GlobalPool(*w);
    char key = 0;
    double plo = 0.0;
    double pup = 0.0;
    int nz = 0;
    int pidx[3];
    double pval[3];
    pool.GetCutI(pool.GetCutIdx(lo), key, plo, pup, nz, pidx, pval);
    double shift = 0.0;
    // The factors repeat the lower bounds set above: 1.0 for column 1 and 0.5 for the other
    // column.
    for (int k = 0; k < nz; ++k) shift += pval[k] * (pidx[k] == 1 ? 1.0 : 0.5);
    EXPECT_DOUBLE_EQ(Peer::CutRows(*w).GetLos()[rowLo], plo - shift);
    // Guards the comparison above, which would prove nothing if the shift were zero.
    EXPECT_NE(shift, 0.0);
    EXPECT_EQ(Peer::CutRows(*w).GetLos()[rowFr], -1e30);
    EXPECT_EQ(Peer::CutRows(*w).GetUps()[rowFr], 1e30);
    // Both terms went into the bound, so the row itself has no entries left.
    EXPECT_EQ(Peer::CutMatrix(*w).GetVecLen(rowLo), 0);
}

TEST_F(CutRecordFixture, ReplayedOrderWithFewerCutsDropsTheRowsBeyond) {
    const std::uint64_t a = Append(0, 1, 3.0);
    const std::uint64_t b = Append(1, 2, 5.0);
    const std::uint64_t c = Append(0, 2, 7.0);
    for (std::uint64_t id : {a, b, c}) w->CutsActivate(id, false);
    w->CutsSetUpCutMatrix(w->GetNumVarsLp());
    // Replay: only c stays, in row 0.
    w->CutsInActivate(a, false);
    w->CutsInActivate(b, false);
    // The arguments are the row, the id it held and the id it gets, where 0 stands for no cut. Row
    // 0 changes from a to c, and rows 1 and 2 become empty.
    w->CutsReOrder(0, a, c);
    w->CutsReOrder(1, b, 0);
    w->CutsReOrder(2, c, 0);
    EXPECT_TRUE(Peer::Dirty(*w));
    w->CutsSetUpCutMatrix(w->GetNumVarsLp());
    EXPECT_EQ(RowIds(*w), (std::vector<std::uint64_t>{c}));
    // The map must lose the entries of a and b as well; a stale one would point to a row that no
    // longer exists.
    EXPECT_EQ(Peer::RowOfSize(*w), 1u);
    EXPECT_EQ(Peer::RowOf(*w, c), 0);
    EXPECT_EQ(Peer::FreeRows(*w), 0);

    // Replay with more rows than the LP had: the added rows carry the current node's id.
    Node root(p.tools, 0, TvoNodeTypeProcess, nullptr, 0.0, false);
    Node child(p.tools, 7, TvoNodeTypeProcess, &root, 0.0, true);
    w->SetNode(&child);
    w->CutsActivate(a, false);
    w->CutsActivate(b, false);
    // The LP has one row now, so rows 1 and 2 are new and their old id is 0.
    w->CutsReOrder(1, 0, a);
    w->CutsReOrder(2, 0, b);
    w->CutsSetUpCutMatrix(w->GetNumVarsLp());
    EXPECT_EQ(RowIds(*w), (std::vector<std::uint64_t>{c, a, b}));
    EXPECT_EQ(Peer::RowStat(*w, 2).nodeId, 7);
    EXPECT_EQ(Peer::RowStat(*w, 2).rootRow, -1);
    w->SetNode(nullptr);
    child.RemoveFromParent(true);
}

TEST_F(CutRecordFixture, ReOrderMarksTheLayoutDirtyBeyondTheLpRows) {
    Peer::SetDirty(*w, false);
    // No row 3 exists and the new id is 0 as well, so nothing changes. Id 17 in the same row is a
    // change, although no pool holds such a cut.
    w->CutsReOrder(3, 0, 0);
    EXPECT_FALSE(Peer::Dirty(*w));
    w->CutsReOrder(3, 0, 17);
    EXPECT_TRUE(Peer::Dirty(*w));
}

TEST_F(CutRecordFixture, HandOverItemsFollowTheMethodTable) {
    struct Case {
        CutMethod method;
        TreeWorkerStatItemInt root;
        TreeWorkerStatItemInt node;
    };
    const Case cases[] = {
        {CutMethodFlow, TreeWorkerStatItemIntRootCutFlowCover, TreeWorkerStatItemIntNodeCutFlowCover},
        {CutMethodZeroHalf, TreeWorkerStatItemIntRootCutZeroHalf, TreeWorkerStatItemIntNodeCutZeroHalf},
        {CutMethodKnapsackCover, TreeWorkerStatItemIntRootCutKnapsackCover,
         TreeWorkerStatItemIntNodeCutKnapsackCover},
        {CutMethodClique, TreeWorkerStatItemIntRootCutClique, TreeWorkerStatItemIntNodeCutClique},
        {CutMethodDantzig, TreeWorkerStatItemIntRootCutDantzig, TreeWorkerStatItemIntNodeCutDantzig},
    };
    Node root(p.tools, 0, TvoNodeTypeProcess, nullptr, 0.0, false);
    Node child(p.tools, 1, TvoNodeTypeProcess, &root, 0.0, true);
    double rhs = 3.0;
    for (const Case& c : cases) {
        for (Node* at : {&root, &child}) {
            w->SetNode(at);
            // The right-hand side rises with each append, and the counter in Append changes the
            // coefficient too, so all ten cuts are accepted.
            const std::uint64_t id = Append(0, 1, rhs += 1.0, TreeWorkerCutMethodValidGlobal, c.method);
            w->CutsActivate(id, true);
            w->CutsFinalizeNodeSerial();
            // The cut is taken out after the hand-over, so it is not active when the next method
            // is counted.
            w->CutsInActivate(id, false);
            const auto item = at == &root ? c.root : c.node;
            // Each method is used once at the root and once at the child, so either counter must
            // read exactly 1.
            EXPECT_EQ(w->StatGetInt(item, false), 1) << "method " << c.method;
            if (at == &child) {
                // A cut made off the root also raises the item 54 positions after its node item.
                // This ties the test to the order of the enumeration: an item inserted between the
                // two groups breaks it.
                EXPECT_EQ(w->StatGetInt(static_cast<TreeWorkerStatItemInt>(item + 54), false), 1)
                    << "method " << c.method;
            }
        }
    }
    w->SetNode(nullptr);
    child.RemoveFromParent(true);
}

TEST_F(CutRecordFixture, NodeThatOnlyTookACutOutStoresOneInActivation) {
    Node root(p.tools, 0, TvoNodeTypeProcess, nullptr, 0.0, false);
    Node child(p.tools, 1, TvoNodeTypeProcess, &root, 0.0, true);
    w->SetNode(&root);
    const std::uint64_t a = Append(0, 1, 3.0);
    const std::uint64_t b = Append(1, 2, 5.0);
    w->CutsActivate(a, true);
    w->CutsActivate(b, true);
    w->CutsSetUpCutMatrix(w->GetNumVarsLp());
    // The root is finalized with a and b in the LP, which gives the child a parent layout of two
    // rows to differ from.
    w->FinalizeNodeSerial(BasisSelectRetPruned);
    // Clears the ids of a and b, so that the list checked at the end can hold nothing but the cut
    // made at the child.
    w->ClearNewGlobalCuts();
    w->SetNode(&child);
    w->CutsInActivate(b, true);
    // Activated and taken out again at the same node: no record of its own.
    const std::uint64_t c = Append(0, 2, 7.0);
    w->CutsActivate(c, true);
    w->CutsInActivate(c, true);
    w->CutsSetUpCutMatrix(w->GetNumVarsLp());
    w->FinalizeNodeSerial(BasisSelectRetPruned);
    NodeDiff& diff = child.GetNodeDiff();
    ASSERT_TRUE(diff.HasCutActivateVec());
    const auto& acts = diff.GetCutActivateVec();
    // The one record belongs to b. Cut c was activated and taken out at the same node, so the two
    // steps cancel out.
    ASSERT_EQ(acts.size(), 1u);
    // A value below 1 in the first member marks the cut as taken out.
    EXPECT_LT(acts[0].first, 1);
    EXPECT_EQ(acts[0].second, b);
    EXPECT_FALSE(diff.HasCutPool());
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntNodeNumCuts, false), 0);
    ASSERT_EQ(w->GetNewGlobalCuts().size(), 1u);  // c was made here, but no local cut is stored
    // Fewer cut rows than the parent: the rows beyond are stored with id 0 and key unknown.
    EXPECT_EQ(Peer::CutOrder(*w)[1], 0u);
    EXPECT_EQ(Peer::CutSol2(*w).GetKs()[1], TvoStaUn);
    EXPECT_EQ(Peer::CutOrder(*w)[0], a);
    w->SetNode(nullptr);
    child.RemoveFromParent(true);
}

TEST_F(CutRecordFixture, StoreCutOrderCopiesTheLpRowsAndClearsTheRest) {
    const std::uint64_t a = Append(0, 1, 3.0);
    const std::uint64_t b = Append(1, 2, 5.0);
    const std::uint64_t c = Append(0, 2, 7.0);
    for (std::uint64_t id : {a, b, c}) w->CutsActivate(id, false);
    w->CutsSetUpCutMatrix(w->GetNumVarsLp());
    TvoVector<std::uint64_t>& order = Peer::CutOrder(*w);
    // The marker 99 tells the entries that StoreCutOrder wrote from those it left alone.
    for (auto& id : order) id = 99;
    w->StoreCutOrder();
    EXPECT_EQ(std::vector<std::uint64_t>(order.begin(), order.begin() + 3),
              (std::vector<std::uint64_t>{a, b, c}));
    for (int k = 3; k < Peer::MaxCuts(*w); ++k) EXPECT_EQ(order[static_cast<std::size_t>(k)], 0u) << k;
    // Active cuts and cut rows that disagree in number: nothing is copied.
    w->CutsInActivate(c, false);
    order[0] = 99;
    EXPECT_EQ(test::ExcCodeOf([&] { w->StoreCutOrder(); }, 0), TvoRetPosBug);
    // The marker is still there, so the numbers are compared before the first id is copied.
    EXPECT_EQ(order[0], 99u);
}

TEST_F(CutRecordFixture, DebugSolutionCutOffByACutIsAnInternalError) {
    // At this point x0 + x1 is 2 + 1 = 3, the value that the limits below are placed around.
    Sol<double> debug = p.Point({2.0, 1.0, 0.0});
    w->SetDebugSol(&debug);
    std::wstring log;
    // A lambda without captures converts to the plain function pointer the callback needs, so the
    // log is reached through the handle.
    w->GetTools().SetCallbackW([](TvoStream, const wchar_t* text,
                                  void* handle) { static_cast<std::wstring*>(handle)->append(text); },
                               &log);
    int idx[2] = {0, 1};
    double val[2] = {1.0, 1.0};
    // Activity 3; the tolerance is 1e-6 times the largest term, 2.
    EXPECT_EQ(test::ExcCodeOf(
                  [&] { w->DebugSolCheckCut(CutMethodMir, 2, idx, val, TvoBndUp, -1e30, 3.0 - 3e-6); }, 0),
              TvoRetPosBug);
    EXPECT_NE(log.find(L"Cut is violating debug solution : MIR cut with 2 terms"), std::wstring::npos) << log;
    // For a range the lower limit counts too: 3 lies 3e-6 below it, while the upper limit of 9
    // holds.
    EXPECT_EQ(test::ExcCodeOf(
                  [&] { w->DebugSolCheckCut(CutMethodGomory, 2, idx, val, TvoBndRa, 3.0 + 3e-6, 9.0); }, 0),
              TvoRetPosBug);
    EXPECT_NE(log.find(L"Gomory cut with 2 terms"), std::wstring::npos) << log;
    // An excess of 5e-7 is within the tolerance of 2e-6, so nothing is raised.
    EXPECT_EQ(test::ExcCodeOf(
                  [&] { w->DebugSolCheckCut(CutMethodMir, 2, idx, val, TvoBndUp, -1e30, 3.0 - 5e-7); }, 0),
              0);
    // A free row has no limits to violate, so its bounds are ignored even though 3 lies outside
    // both of them.
    EXPECT_EQ(
        test::ExcCodeOf([&] { w->DebugSolCheckCut(CutMethodMir, 2, idx, val, TvoBndFr, 100.0, -100.0); }, 0),
        0);
    // Terms near 1e9 (activity 3e9) carry rounding far above 1e-6: the tolerance follows them.
    double big[2] = {1e9, 1e9};
    // The largest term is 1e9 * 2 = 2e9, which gives a tolerance of 2000. An excess of 1e-3
    // passes, and the excess of 1e4 in the next check does not.
    EXPECT_EQ(test::ExcCodeOf(
                  [&] { w->DebugSolCheckCut(CutMethodMir, 2, idx, big, TvoBndUp, -1e30, 3e9 - 1e-3); }, 0),
              0);
    EXPECT_EQ(test::ExcCodeOf(
                  [&] { w->DebugSolCheckCut(CutMethodMir, 2, idx, big, TvoBndUp, -1e30, 3e9 - 1e4); }, 0),
              TvoRetPosBug);
    // A global cut is checked on its way into the pool.
    std::uint64_t id = 0;
    EXPECT_EQ(test::ExcCodeOf(
                  [&] {
                      w->CutsAppend(TreeWorkerCutMethodValidGlobal, CutMethodMir, id, TvoBndUp, -1e30, 2.0, 2,
                                    idx, val, true);
                  },
                  0),
              TvoRetPosBug);
    // The check raises before the cut is stored, so the pool stays empty.
    EXPECT_EQ(w->GetNumPoolCuts(), 0);
    // The log and the debug point are locals of this test, so both pointers are cleared before
    // they go out of scope.
    w->GetTools().SetCallbackW(nullptr, nullptr);
    w->SetDebugSol(nullptr);
}

TEST(TreeWorkerCutsMemory, EveryFailingAllocationOfACutRoundTripRaisesCode2) {
    int failures = 0;
    // Pass k makes the k-th counted allocation fail. The loop ends with the first pass that
    // completes, which means k has gone past the last allocation of the round trip.
    for (long long k = 1; k < 10000; ++k) {
        // Problem, worker and nodes are built anew in each pass, so that a failed pass leaves
        // nothing behind that could shift the count of the next.
        WorkerProblem p;
        std::unique_ptr<TreeWorker> w = p.Make();
        Node root(p.tools, 0, TvoNodeTypeProcess, nullptr, 0.0, false);
        Node child(p.tools, 1, TvoNodeTypeProcess, &root, 0.0, true);
        // The worker stands on the child because a local cut appended at the root would become
        // global, and the local pool would stay out of the test.
        w->SetNode(&child);
        int idx[2] = {0, 2};
        double val[2] = {1.0, 3.0};
        // The counter is armed after the set-up, so the failures fall into the round trip itself.
        FailCountedAllocation(k);
        const int code = test::ExcCodeOf(
            [&] {
                std::uint64_t id = 0;
                w->CutsAppend(TreeWorkerCutMethodValidLocal, CutMethodGomory, id, TvoBndUp, -1e30, 4.0, 2,
                              idx, val, true);
                w->CutsActivate(id, true);
                w->CutsSetUpCutMatrix(w->GetNumVarsLp());
                w->FinalizeNodeSerial(BasisSelectRetPruned);
            },
            0);
        // Switched off before the clean-up, which must not run into the planned failure.
        FailCountedAllocation(0);
        w->SetNode(nullptr);
        child.RemoveFromParent(true);
        if (code == 0) break;
        // Running out of memory must surface as this code at whichever step it happens; another
        // code would mean the failure was turned into a different error on its way.
        ASSERT_EQ(code, TvoRetSpace) << k;
        ++failures;
    }
    // Without this check the test would also pass if no allocation had ever been made to fail.
    EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace tvo

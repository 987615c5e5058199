// Moving a tree worker through a node difference: every kind of change down and its reversal up,
// the branching checks, the weight floor and the restoring of the parent's state.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "memmanager/memman.h"
#include "support/testsupport.h"
#include "tools/helperbounds.h"
#include "transform/lptestproblem.h"
#include "tree/nodediff.h"
#include "tree/treeworkerfixture.h"

namespace tvo {
namespace {

constexpr int kCons = 3;
constexpr int kVars = 4;

// A tree worker over rows x0 + x1 + x2 + x3 <= 10, x0 + x1 <= 5, x2 + x3 >= 1 and columns x0
// integer in [0, 8], x1 continuous in [0, 2], x2 continuous in [0, 1], x3 integer >= 0, and a
// node difference over its problem. The worker keeps its global bounds, which are wide enough
// that every change below stands as asked.
struct MoveFixture : public LpTestProblem {
    MoveFixture() {
        Build({{TvoBndUp, 0, 10, 0}, {TvoBndUp, 0, 5, 0}, {TvoBndLo, 1, 0, 0}},
              {{TvoBndRa, 0, 8, 0}, {TvoBndRa, 0, 2, 0}, {TvoBndRa, 0, 1, 0}, {TvoBndLo, 0, 0, 0}},
              {{1, 1, 1, 1}, {1, 1, 0, 0}, {0, 0, 1, 1}});
        vars.GetTypesRW()[0] = TvoVarTypeInt;
        vars.GetTypesRW()[3] = TvoVarTypeInt;
        worker = MakeWorker(*this, queue);
        diff = std::make_unique<NodeDiff>(&tools, kCons, kVars);
    }
    ~MoveFixture() {
        diff.reset();
        worker.reset();
    }
    TreeWorker& W() { return *worker; }

    void Down(int var, char key, double lo, double up) {
        diff->UpdateNodeDown(W(), var, key, lo, up, 0, nullptr, nullptr, nullptr, nullptr);
    }
    void Up(int var, char key, double lo, double up) {
        diff->UpdateNodeUp(W(), var, key, lo, up, 0, nullptr, nullptr, nullptr, nullptr);
    }

    // Key and bounds of every item at the node (a side the key lacks as 0), then the types and the
    // node solution's status keys.
    struct State {
        std::vector<char> keys;
        std::vector<double> los;
        std::vector<double> ups;
        std::vector<char> types;
        std::vector<char> statusKeys;
        bool operator==(const State& o) const {
            return keys == o.keys && los == o.los && ups == o.ups && types == o.types &&
                   statusKeys == o.statusKeys;
        }
    };
    State Node() {
        State st;
        for (int k = 0; k < kCons + kVars; ++k) {
            const bool row = k < kCons;
            const RowColData& d = row ? W().GetLocalCons() : W().GetLocalVars();
            const int i = row ? k : k - kCons;
            st.keys.push_back(d.GetKeys()[i]);
            st.los.push_back(HasLoBound(d.GetKeys()[i]) ? d.GetLos()[i] : 0.0);
            st.ups.push_back(HasUpBound(d.GetKeys()[i]) ? d.GetUps()[i] : 0.0);
            st.types.push_back(d.GetTypes()[i]);
            const Sol<double>& sol = W().GetSolNodeLp();
            st.statusKeys.push_back(row ? sol.GetKs()[i] : sol.GetKx()[i]);
        }
        return st;
    }
    void ExpectItem(int k, char key, double lo, double up) {
        const State st = Node();
        EXPECT_EQ(st.keys[k], key) << "item " << k;
        EXPECT_EQ(st.los[k], HasLoBound(key) ? lo : 0.0) << "item " << k;
        EXPECT_EQ(st.ups[k], HasUpBound(key) ? up : 0.0) << "item " << k;
    }
    char StatusKey(int k) { return Node().statusKeys[k]; }
    char Type(int k) { return Node().types[k]; }

    NotificationQueue queue;
    std::unique_ptr<TreeWorker> worker;
    std::unique_ptr<NodeDiff> diff;
};

// One change of every kind, each node cut pool holding one cut; a cut of the parent (its id
// returned) stands in its node LP at cut position 0, and entry 5 is basic there.
std::uint64_t FillEveryKind(MoveFixture& f) {
    const std::uint64_t parentCut =
        TreeWorkerTestPeer::ActivateCut(f.W(), DenseCut{{0, 0, 0, 1}, TvoBndUp, 0, 5});
    EXPECT_NE(parentCut, 0u);
    TreeWorkerTestPeer::CutOrder(f.W())[0] = parentCut;
    f.W().SetSolution(5, TvoStaBa, 0.5, 0);
    f.W().SetSolution(8, TvoStaLo, 0, 0);
    NodeDiff& d = *f.diff;
    d.AddChangesBndCons(1, TvoBndUp, TvoBndUp, 0, 0, 5, 4, 0);
    d.AddChangesBndVars(2, TvoBndRa, TvoBndFx, 0, 1, 1, 1, 0);
    d.AddChangesTypeCons(0, TvoVarTypeCont, TvoVarTypeInt);
    d.AddChangesTypeVars(3, TvoVarTypeInt, TvoVarTypeBin);
    d.AddChangesStatKey(5, TvoStaBa, TvoStaUp);
    d.AddChangesStatKey(8, TvoStaLo, TvoStaBa);
    d.AddWeights(2, 0.25);
    const int ind21[] = {1};
    const int ind22[] = {2};
    const double val[] = {1.0};
    d.CutsAppend(4, kVars, TreeWorkerCutMethodValidLocal, CutMethodMir, 21, 0, 1, TvoBndRa, 1, ind21, val);
    d.CutsAppend(4, kVars, TreeWorkerCutMethodValidLocalUser, CutMethodUser, 22, 0, 1, TvoBndRa, 1, ind22,
                 val);
    d.AddChangesCutActivate(0, 21);
    d.AddChangesCutInActivate(0, parentCut);
    d.AddChangesCutOrder(0, parentCut, 21);
    d.AddChangesCutOrder(1, 0, 22);
    return parentCut;
}

TEST(NodeDiffMove, DownAppliesTheBranchingAndEveryRecordedChange) {
    MoveFixture f;
    const std::uint64_t parentCut = FillEveryKind(f);
    f.Down(6, TvoBndLo, 1, 9);
    f.ExpectItem(6, TvoBndLo, 1, 0);  // the branching entry
    f.ExpectItem(1, TvoBndUp, 0, 4);
    f.ExpectItem(5, TvoBndFx, 1, 1);
    EXPECT_EQ(f.Type(0), TvoVarTypeInt);
    EXPECT_EQ(f.Type(6), TvoVarTypeBin);
    EXPECT_EQ(f.StatusKey(5), TvoStaUp);
    EXPECT_EQ(TreeWorkerTestPeer::CutSol2(f.W()).GetKs()[8 - kCons - kVars], TvoStaBa);  // cut row 1
    // The node's cuts are known to the worker; 21 replaces the parent's cut in the node LP and the
    // cut order.
    EXPECT_TRUE(f.W().IsCutKnown(21));
    EXPECT_TRUE(f.W().IsCutKnown(22));
    EXPECT_FALSE(f.W().IsCutInValid(21));
    EXPECT_TRUE(TreeWorkerTestPeer::CutActive(f.W(), 21));
    EXPECT_FALSE(TreeWorkerTestPeer::CutActive(f.W(), parentCut));
    EXPECT_EQ(TreeWorkerTestPeer::CutOrder(f.W())[0], 21u);
    EXPECT_EQ(TreeWorkerTestPeer::CutOrder(f.W())[1], 22u);
    EXPECT_DOUBLE_EQ(f.W().GetDualWeights()[2], 0.75);
}

TEST(NodeDiffMove, UpRevertsEveryChangeThenRestoresTheBranchingEntry) {
    MoveFixture f;
    const std::uint64_t parentCut = FillEveryKind(f);
    const MoveFixture::State parent = f.Node();
    f.Down(6, TvoBndLo, 1, 9);
    f.Up(6, TvoBndLo, 0, 0);
    EXPECT_TRUE(f.Node() == parent);
    EXPECT_TRUE(TreeWorkerTestPeer::CutActive(f.W(), parentCut));
    EXPECT_FALSE(TreeWorkerTestPeer::CutActive(f.W(), 21));
    EXPECT_EQ(TreeWorkerTestPeer::CutOrder(f.W())[0], parentCut);
    EXPECT_EQ(TreeWorkerTestPeer::CutOrder(f.W())[1], 0u);
    EXPECT_DOUBLE_EQ(f.W().GetDualWeights()[2], 1.0);
    // The node's cuts are no longer valid at the parent.
    EXPECT_TRUE(f.W().IsCutInValid(21));
    EXPECT_TRUE(f.W().IsCutInValid(22));
}

TEST(NodeDiffMove, EmptyDifferenceAppliesOnlyTheBranchingChange) {
    MoveFixture f;
    const MoveFixture::State before = f.Node();
    f.Down(0, TvoBndFx, 2, 2);
    MoveFixture::State want = before;
    want.keys[0] = TvoBndFx;
    want.los[0] = want.ups[0] = 2;
    EXPECT_TRUE(f.Node() == want);
    f.Up(0, TvoBndRa, 0, 3);
    want.keys[0] = TvoBndRa;
    want.los[0] = 0;
    want.ups[0] = 3;
    EXPECT_TRUE(f.Node() == want);
}

TEST(NodeDiffMove, BranchListEntriesAreCheckedOneByOne) {
    const int entries = kCons + kVars;
    const char keys[] = {TvoBndLo, TvoBndUp, TvoBndFx};
    const double los[] = {1, 2, 3};
    const double ups[] = {4, 5, 6};
    {
        // The last entry of the range is applied; the one at the entry count is refused after the
        // entries before it.
        MoveFixture f;
        MoveFixture::State want = f.Node();
        const int idx[] = {entries - 1, 0, entries};
        EXPECT_EQ(test::ExcCodeOf([&] { f.diff->UpdateNodeDown(f.W(), 0, 0, 0, 0, 3, idx, keys, los, ups); }),
                  TvoRetPosBug);
        want.keys[entries - 1] = TvoBndLo;
        want.los[entries - 1] = 1;
        want.ups[0] = 5;
        EXPECT_TRUE(f.Node() == want);
    }
    {
        MoveFixture f;
        const MoveFixture::State before = f.Node();
        const int idx[] = {-1};
        EXPECT_EQ(test::ExcCodeOf([&] { f.diff->UpdateNodeDown(f.W(), 0, 0, 0, 0, 1, idx, keys, los, ups); }),
                  TvoRetPosBug);
        EXPECT_TRUE(f.Node() == before);
    }
    {
        // An empty list applies nothing and does not look at var.
        MoveFixture f;
        const MoveFixture::State before = f.Node();
        const int idx[] = {0};
        f.diff->UpdateNodeDown(f.W(), 999, 0, 0, 0, 0, idx, keys, los, ups);
        f.diff->UpdateNodeUp(f.W(), -5, 0, 0, 0, 0, idx, keys, los, ups);
        EXPECT_TRUE(f.Node() == before);
    }
    for (int bad : {entries, -1}) {
        // A single entry: moving down applies nothing of the node; moving up has reverted it all.
        MoveFixture f;
        const MoveFixture::State before = f.Node();
        f.diff->AddChangesBndCons(0, TvoBndRa, TvoBndUp, 0, 0, 5, 4, 0);
        EXPECT_EQ(test::ExcCodeOf([&] { f.Down(bad, TvoBndLo, 0, 0); }), TvoRetPosBug);
        EXPECT_TRUE(f.Node() == before);
        EXPECT_EQ(test::ExcCodeOf([&] { f.Up(bad, TvoBndLo, 0, 0); }), TvoRetPosBug);
        f.ExpectItem(0, TvoBndRa, 0, 5);
    }
}

TEST(NodeDiffMove, WeightsAreFlooredBothWays) {
    MoveFixture f;
    f.W().GetDualWeights()[4] = 0.5;
    f.diff->AddWeights(4, 0.8);
    f.Down(0, TvoBndUp, 0, 10);
    EXPECT_EQ(f.W().GetDualWeights()[4], 1e-10);
    f.Up(0, TvoBndUp, 0, 10);
    EXPECT_EQ(f.W().GetDualWeights()[4], 1e-10 + 0.8);
    EXPECT_NEAR_REL(f.W().GetDualWeights()[4], 0.8000000001, 1e-15);
    // A weight index outside the worker's vector is refused.
    MoveFixture g;
    g.diff->AddWeights(static_cast<int>(g.W().GetDualWeights().size()), 0.1);
    EXPECT_EQ(test::ExcCodeOf([&] { g.Down(0, TvoBndUp, 0, 10); }), TvoRetPosBug);
}

// Down and back up restores bounds, types, keys and the cut order, also for entries changed more
// than once (their first old value).
TEST(NodeDiffMove, DownThenUpRestoresTheParentState) {
    MoveFixture f;
    NodeDiff& d = *f.diff;
    d.AddChangesBndVars(0, TvoBndRa, TvoBndUp, 0, 0, 8, 6, 0);
    d.AddChangesBndVars(0, TvoBndUp, TvoBndFx, 0, 6, 6, 6, 0);
    d.AddChangesBndCons(2, TvoBndLo, TvoBndRa, 1, 1, 0, 3, 0);
    d.AddChangesTypeVars(1, TvoVarTypeCont, TvoVarTypeInt);
    d.AddChangesTypeVars(1, TvoVarTypeInt, TvoVarTypeBin);
    d.AddChangesStatKey(4, TvoStaBa, TvoStaLo);
    d.AddChangesStatKey(4, TvoStaLo, TvoStaUp);
    // Cut row 0: A (7) to B (8), then B to C (9).
    d.AddChangesCutOrder(0, 7, 8);
    d.AddChangesCutOrder(0, 8, 9);

    f.W().SetSolution(4, TvoStaBa, 1.0, 0);
    TreeWorkerTestPeer::CutOrder(f.W())[0] = 7;
    const MoveFixture::State parent = f.Node();

    f.Down(kCons + 1, TvoBndUp, 0, 1);
    f.ExpectItem(kCons + 0, TvoBndFx, 6, 6);
    f.ExpectItem(2, TvoBndRa, 1, 3);
    EXPECT_EQ(f.Type(kCons + 1), TvoVarTypeBin);
    EXPECT_EQ(f.StatusKey(4), TvoStaUp);
    EXPECT_EQ(TreeWorkerTestPeer::CutOrder(f.W())[0], 9u);

    f.Up(kCons + 1, TvoBndRa, 0, 2);
    EXPECT_TRUE(f.Node() == parent);
    EXPECT_EQ(TreeWorkerTestPeer::CutOrder(f.W())[0], 7u);
}

}  // namespace
}  // namespace tvo

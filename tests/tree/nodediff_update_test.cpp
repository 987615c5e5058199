// Moving a tree worker through a node difference, on a worker that records every call: the exact
// call sequences and fixed flags down and up, the branching checks, the weight floor and the
// restoring of the parent's state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memmanager/memman.h"
#include "support/testsupport.h"
#include "tree/nodediff.h"
#include "tree/nodediffworker.h"

namespace tvo {
namespace {

constexpr int kCons = 3;
constexpr int kVars = 4;

// A recording worker and a node difference over its problem.
struct MoveFixture {
    MoveFixture() : w(kCons, kVars, 2), diff(&w.tools, kCons, kVars) {
        w.tools.GetMem()->SetSize(kCons, kVars, 7);
    }
    NodeDiffWorkerData w;
    NodeDiff diff;

    void Down(int var, char key, double lo, double up) {
        diff.UpdateNodeDown(w.worker, var, key, lo, up, 0, nullptr, nullptr, nullptr, nullptr);
    }
    void Up(int var, char key, double lo, double up) {
        diff.UpdateNodeUp(w.worker, var, key, lo, up, 0, nullptr, nullptr, nullptr, nullptr);
    }
};

// One change of every kind, each node cut pool holding one cut.
void FillEveryKind(MoveFixture& f) {
    NodeDiff& d = f.diff;
    d.AddChangesBndCons(1, TvoBndRa, TvoBndUp, 0, 0, 5, 4, 0);
    d.AddChangesBndVars(2, TvoBndRa, TvoBndFx, 0, 1, 1, 1, 0);
    d.AddChangesTypeCons(0, TvoVarTypeCont, TvoVarTypeInt);
    d.AddChangesTypeVars(3, TvoVarTypeInt, TvoVarTypeBin);
    d.AddChangesStatKey(5, TvoStaBa, TvoStaUp);
    d.AddChangesStatKey(8, TvoStaLo, TvoStaBa);
    d.AddWeights(2, 0.25);
    const int ind[] = {1};
    const double val[] = {1.0};
    d.CutsAppend(4, kVars, TreeWorkerCutMethodValidLocal, CutMethodMir, 21, 0, 1, TvoBndRa, 1, ind, val);
    d.CutsAppend(4, kVars, TreeWorkerCutMethodValidLocalUser, CutMethodUser, 22, 0, 1, TvoBndRa, 1, ind, val);
    d.AddChangesCutActivate(0, 21);
    d.AddChangesCutInActivate(0, 30);
    d.AddChangesCutOrder(0, 30, 21);
    d.AddChangesCutOrder(1, 0, 22);
}

TEST(NodeDiffMove, DownCallsInOrderWithFixedFlags) {
    MoveFixture f;
    FillEveryKind(f);
    f.Down(6, TvoBndLo, 1, 9);
    const std::vector<std::string> want = {
        "SetLocalBnd 6 0 1 9 01111", "SetLocalBnd 1 1 0 4 01111", "SetLocalBnd 5 3 1 1 01111",
        "SetLocalType 0 1 011",      "SetLocalType 6 2 011",      "SetSolution 5 1 0 0",
        "SetSolution 8 2 0 0",       "CutsValidate 2 1",          "CutsValidate 3 1",
        "CutsActivate 21 0",         "CutsInActivate 30 0",       "CutsReOrder 0 30 21",
        "CutsReOrder 1 0 22",
    };
    EXPECT_EQ(f.w.calls, want);
    EXPECT_DOUBLE_EQ(f.w.weights[2], 0.75);
}

TEST(NodeDiffMove, UpRevertsLastFirstThenRestoresTheBranchingEntry) {
    MoveFixture f;
    FillEveryKind(f);
    f.Up(6, TvoBndRa, 0, 10);
    const std::vector<std::string> want = {
        "SetLocalBnd 1 2 0 5 01111",  "SetLocalBnd 5 2 0 1 01111", "SetLocalType 0 0 011",
        "SetLocalType 6 1 011",       "SetSolution 8 0 0 0",       "SetSolution 5 2 0 0",
        "CutsActivate 30 0",          "CutsInActivate 21 0",       "CutsInValidate 2 1",
        "CutsInValidate 2 1",         "CutsReOrder 1 22 0",        "CutsReOrder 0 21 30",
        "SetLocalBnd 6 2 0 10 01111",
    };
    EXPECT_EQ(f.w.calls, want);
    EXPECT_DOUBLE_EQ(f.w.weights[2], 1.25);
}

TEST(NodeDiffMove, EmptyDifferenceAppliesOnlyTheBranchingChange) {
    MoveFixture f;
    f.Down(0, TvoBndFx, 2, 2);
    f.Up(0, TvoBndRa, 0, 3);
    EXPECT_EQ(f.w.calls,
              (std::vector<std::string>{"SetLocalBnd 0 3 2 2 01111", "SetLocalBnd 0 2 0 3 01111"}));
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
        const int idx[] = {entries - 1, 0, entries};
        EXPECT_EQ(
            test::ExcCodeOf([&] { f.diff.UpdateNodeDown(f.w.worker, 0, 0, 0, 0, 3, idx, keys, los, ups); }),
            TvoRetPosBug);
        EXPECT_EQ(f.w.calls,
                  (std::vector<std::string>{"SetLocalBnd 6 0 1 4 01111", "SetLocalBnd 0 1 2 5 01111"}));
    }
    {
        MoveFixture f;
        const int idx[] = {-1};
        EXPECT_EQ(
            test::ExcCodeOf([&] { f.diff.UpdateNodeDown(f.w.worker, 0, 0, 0, 0, 1, idx, keys, los, ups); }),
            TvoRetPosBug);
        EXPECT_TRUE(f.w.calls.empty());
    }
    {
        // An empty list applies nothing and does not look at var.
        MoveFixture f;
        const int idx[] = {0};
        f.diff.UpdateNodeDown(f.w.worker, 999, 0, 0, 0, 0, idx, keys, los, ups);
        f.diff.UpdateNodeUp(f.w.worker, -5, 0, 0, 0, 0, idx, keys, los, ups);
        EXPECT_TRUE(f.w.calls.empty());
    }
    for (int bad : {entries, -1}) {
        // A single entry: moving down applies nothing of the node; moving up has reverted it all.
        MoveFixture f;
        f.diff.AddChangesBndCons(0, TvoBndRa, TvoBndUp, 0, 0, 5, 4, 0);
        EXPECT_EQ(test::ExcCodeOf([&] { f.Down(bad, TvoBndLo, 0, 0); }), TvoRetPosBug);
        EXPECT_TRUE(f.w.calls.empty());
        EXPECT_EQ(test::ExcCodeOf([&] { f.Up(bad, TvoBndLo, 0, 0); }), TvoRetPosBug);
        EXPECT_EQ(f.w.calls, (std::vector<std::string>{"SetLocalBnd 0 2 0 5 01111"}));
    }
}

TEST(NodeDiffMove, WeightsAreFlooredBothWays) {
    MoveFixture f;
    f.w.weights[4] = 0.5;
    f.diff.AddWeights(4, 0.8);
    f.Down(0, TvoBndLo, 0, 0);
    EXPECT_EQ(f.w.weights[4], 1e-10);
    f.Up(0, TvoBndLo, 0, 0);
    EXPECT_EQ(f.w.weights[4], 1e-10 + 0.8);
    EXPECT_NEAR_REL(f.w.weights[4], 0.8000000001, 1e-15);
    // A weight index outside the worker's vector is refused.
    MoveFixture g;
    g.diff.AddWeights(kCons + kVars + 2, 0.1);
    EXPECT_EQ(test::ExcCodeOf([&] { g.Down(0, TvoBndLo, 0, 0); }), TvoRetPosBug);
}

// Down and back up restores bounds, types, keys and the cut order, also for entries changed more
// than once (their first old value).
TEST(NodeDiffMove, DownThenUpRestoresTheParentState) {
    MoveFixture f;
    NodeDiff& d = f.diff;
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

    f.w.bounds[kCons + 0] = std::make_tuple(char(TvoBndRa), 0.0, 8.0);
    f.w.bounds[2] = std::make_tuple(char(TvoBndLo), 1.0, 0.0);
    f.w.bounds[kCons + 1] = std::make_tuple(char(TvoBndRa), 0.0, 2.0);
    f.w.types[kCons + 1] = TvoVarTypeCont;
    f.w.keys[4] = TvoStaBa;
    f.w.cutOrder[0] = 7;
    const auto bounds = f.w.bounds;
    const auto types = f.w.types;
    const auto keys = f.w.keys;

    f.Down(kCons + 1, TvoBndUp, 0, 1);
    EXPECT_EQ(f.w.bounds[kCons + 0], std::make_tuple(char(TvoBndFx), 6.0, 6.0));
    EXPECT_EQ(f.w.types[kCons + 1], TvoVarTypeBin);
    EXPECT_EQ(f.w.keys[4], TvoStaUp);
    EXPECT_EQ(f.w.cutOrder[0], 9u);

    f.Up(kCons + 1, TvoBndRa, 0, 2);
    EXPECT_EQ(f.w.bounds, bounds);
    EXPECT_EQ(f.w.types, types);
    EXPECT_EQ(f.w.keys, keys);
    EXPECT_EQ(f.w.cutOrder[0], 7u);
}

}  // namespace
}  // namespace tvo

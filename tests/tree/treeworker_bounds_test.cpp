// Tree worker local bounds and types: replacing and tightening a node's bounds, the mirror into the
// node LP, the kept-solution flags, the list forms, the single-side updates and the crossing tests.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "support/testsupport.h"
#include "tree/tree.h"
#include "tree/treeworkerfixture.h"
#include "vector/sparsevector.h"

namespace tvo {
namespace {

// Checks how a tree worker changes the bounds and types of rows and columns, and how those changes
// reach the node LP, the kept solution and the lists of relevant rows and columns. Rows and
// columns share one item index with the rows first, so column j is item m + j. A test lays down a
// starting state with SetGlobal, SetPlain or SetSolution, calls the worker, and reads the outcome
// through LocalOf, the worker's getters or the test peer. The update calls take their bounds by
// reference and hand back the merged bound when they report a change.
struct LocalBounds {
    char key;
    double lo;
    double up;
};

// The result is a copy, so a test has to call this again after a later change to see the new
// bound.
LocalBounds LocalOf(TreeWorker& w, int item) {
    LocalBounds b{};
    w.GetLocalBnd(item, b.key, b.lo, b.up);
    return b;
}

// Writes straight into the global tables, past the worker's own update calls, so no rounding,
// local tightening or list upkeep runs. Items below m are rows; with m = 3, item 5 would be column
// 2.
void SetGlobal(TreeWorker& w, int item, char key, double lo, double up) {
    const int m = w.GetNumCons();
    RowColData& d = item < m ? w.GetGlobalCons() : w.GetGlobalVars();
    const int k = item < m ? item : item - m;
    d.SetKeyI(k, key);
    d.SetLoI(k, lo);
    d.SetUpI(k, up);
}

// Replaces the local bound without any side effect but the node-LP mirror.
void SetPlain(TreeWorker& w, int item, char key, double lo, double up) {
    w.SetLocalBnd(item, key, lo, up, false, false, false, false, false);
}

// Read from the worker's own parameters, so that the half-tolerance cases keep their meaning if
// the setting changes.
double TolPrim(TreeWorker& w) {
    return w.GetDbParam().GetElem(TvoPrmDbSimTolPrim).Get(1);
}

// GoogleTest builds a new fixture for each test, so bounds, flags and lists never carry over
// between tests. The problem is declared before the worker and is therefore destroyed after it.
class TreeWorkerBoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        w_ = p_.Make();
        m_ = p_.m;
    }
    // Turns a column number into the item index that the bound calls expect.
    int X(int j) const { return m_ + j; }

    WorkerProblem p_;
    std::unique_ptr<TreeWorker> w_;
    int m_ = 0;
};

TEST_F(TreeWorkerBoundsTest, SetLocalBndTightensByTheGlobalBound) {
    TreeWorker& w = *w_;
    const double tol = TolPrim(w);
    // Integer: rounded inwards without tolerance.
    SetGlobal(w, X(0), TvoBndRa, 0.4, 3.7);
    // The request is free, so the result comes from the global bound alone: 0.4 goes up to 1 and
    // 3.7 goes down to 3.
    w.SetLocalBnd(X(0), TvoBndFr, 0, 0, false, false, false, true, false);
    LocalBounds b = LocalOf(w, X(0));
    EXPECT_EQ(b.key, TvoBndRa);
    EXPECT_EQ(b.lo, 1.0);
    EXPECT_EQ(b.up, 3.0);
    // Continuous: a range closing within the primal tolerance becomes fixed at its lower bound.
    SetGlobal(w, X(2), TvoBndRa, 2.0, 2.0 + tol / 2);
    // A gap of half the tolerance counts as closed. Both sides take the lower value, so the fixed
    // pair is exactly equal.
    w.SetLocalBnd(X(2), TvoBndFr, 0, 0, false, false, false, true, false);
    b = LocalOf(w, X(2));
    EXPECT_EQ(b.key, TvoBndFx);
    EXPECT_EQ(b.lo, 2.0);
    EXPECT_EQ(b.up, 2.0);
    // A constraint free in the whole tree stays free at the node, with the global bounds.
    SetGlobal(w, 1, TvoBndFr, -7.0, 7.0);
    // The requested range 2 to 5 is dropped: the row takes over the key and both values of the
    // free global bound.
    w.SetLocalBnd(1, TvoBndRa, 2, 5, false, false, false, true, false);
    b = LocalOf(w, 1);
    EXPECT_EQ(b.key, TvoBndFr);
    EXPECT_EQ(b.lo, -7.0);
    EXPECT_EQ(b.up, 7.0);
    // The node LP follows, with the row's shift taken off.
    TreeWorkerTestPeer::Compress(w, 3, {0, 1, 2}, 2.0);
    // The shift of 2 handed to Compress comes off both sides, so the range 1 to 3 reads -1 to 1 in
    // the node LP.
    w.SetLocalBnd(0, TvoBndRa, 1, 3, false, false, false, false, false);
    EXPECT_EQ(w.GetLpCons().GetKeys()[0], TvoBndRa);
    EXPECT_EQ(w.GetLpCons().GetLos()[0], -1.0);
    EXPECT_EQ(w.GetLpCons().GetUps()[0], 1.0);
    // Column 2 was fixed before the compression, and its fixing still stands in the node LP
    // afterwards.
    EXPECT_EQ(w.GetLpVars().GetKeys()[2], TvoBndFx);
}

TEST_F(TreeWorkerBoundsTest, CrossingPairSetsLocalInfeasibleBeyondTolerance) {
    TreeWorker& w = *w_;
    const double tol = TolPrim(w);
    // Starts from a cleared flag, so that a set flag further down can only come from the crossing
    // pair.
    TreeWorkerTestPeer::SetLocalInfeasible(w, false);
    w.SetLocalBnd(X(2), TvoBndRa, 5, 5 - tol / 2, false, false, true, false, false);
    EXPECT_FALSE(TreeWorkerTestPeer::LocalInfeasible(w));
    // CheckInfBounds answers Branched when no pair crosses beyond the tolerance. The upper side
    // lies half a tolerance below 5 here and passes; with 4 the gap is 1 and the node is
    // infeasible.
    EXPECT_EQ(w.CheckInfBounds(), BasisSelectRetBranched);
    w.SetLocalBnd(X(2), TvoBndRa, 5, 4, false, false, true, false, false);
    EXPECT_TRUE(TreeWorkerTestPeer::LocalInfeasible(w));
    EXPECT_EQ(w.CheckInfBounds(), BasisSelectRetInfeasible);
}

// Covers two rules of UpdateLocalBnd: an integer bound is rounded with a tolerance before it is
// compared with the old one, and a fixed item keeps its key even when the new side contradicts it.
TEST_F(TreeWorkerBoundsTest, UpdateLocalBndRoundsIntegersAndNeverRelaxesAFixing) {
    TreeWorker& w = *w_;
    struct Case {
        double localLo;
        double request;
        bool changed;
        double lo;
    };
    // The request 2.0000005 rounds to 2, not 3, because it exceeds 2 by less than the tolerance,
    // while 2.5 rounds up to 3. In the last case the local bound is 2 already, so the rounded
    // request gains nothing.
    for (const Case& c : {Case{1, 2.0000005, true, 2}, Case{1, 2.5, true, 3}, Case{2, 2.0000005, false, 2}}) {
        SetPlain(w, X(0), TvoBndRa, c.localLo, 10);
        char key = TvoBndLo;
        double lo = c.request;
        // A value that the lower-side request does not use. It shows whether the call wrote to the
        // argument: 10 after a change, still -1 without one.
        double up = -1.0;
        EXPECT_EQ(w.UpdateLocalBnd(X(0), key, lo, up, false, false, false, true, false), c.changed)
            << c.request;
        EXPECT_EQ(LocalOf(w, X(0)).lo, c.lo) << c.request;
        if (c.changed) {
            EXPECT_EQ(std::make_tuple(key, lo, up), std::make_tuple(char(TvoBndRa), c.lo, 10.0));
        } else {
            // Without a change the caller's arguments stay as they were, even the unrounded
            // request.
            EXPECT_EQ(std::make_tuple(key, lo, up), std::make_tuple(char(TvoBndLo), c.request, -1.0));
        }
    }
    SetPlain(w, X(0), TvoBndFx, 4, 4);
    char key = TvoBndUp;
    double lo = 0;
    double up = 3;
    // The upper side 3 lies below the fixing at 4. The call stores the crossed pair 4 and 3 under
    // the fixed key instead of moving the lower side, which keeps the contradiction visible to a
    // later crossing test.
    EXPECT_TRUE(w.UpdateLocalBnd(X(0), key, lo, up, false, false, false, false, false));
    const LocalBounds b = LocalOf(w, X(0));
    EXPECT_EQ(b.key, TvoBndFx);
    EXPECT_EQ(b.lo, 4.0);
    EXPECT_EQ(b.up, 3.0);
}

TEST_F(TreeWorkerBoundsTest, PrimalValidFlagFollowsNonBasicValuesOnly) {
    TreeWorker& w = *w_;
    // The value 123 is ignored: a status at the lower bound makes the worker store that bound,
    // here 0.
    w.SetSolution(X(0), TvoStaLo, 123.0, 0.5);
    EXPECT_EQ(w.GetSolNodeLp().GetXx()[0], 0.0) << "a value at the lower bound";
    w.SetSolution(X(1), TvoStaBa, 0.5, 0.0);
    // Must come after the SetSolution calls, since SetSolution clears the valid flags itself.
    TreeWorkerTestPeer::SetValidFlags(w, true);
    w.SetLocalBnd(X(1), TvoBndRa, 0.25, 10, false, false, false, false, false);
    EXPECT_TRUE(w.GetPrimValid()) << "a basic variable's bounds may move";
    // Only the upper side moves, so the stored value 0 is still the lower bound. The next call
    // raises the lower side to 1 and the stored value no longer matches it.
    w.SetLocalBnd(X(0), TvoBndRa, 0, 5, false, false, false, false, false);
    EXPECT_TRUE(w.GetPrimValid()) << "still at its lower bound";
    w.SetLocalBnd(X(0), TvoBndRa, 1, 5, false, false, false, false, false);
    EXPECT_FALSE(w.GetPrimValid());

    // The single-side updates: an upper move keeps a value at its lower bound, a lower move
    // away from it does not.
    w.SetSolution(X(2), TvoStaLo, 9.0, 0.0);
    // Raised again because the calls above left the primal flag down and SetSolution clears it
    // too.
    TreeWorkerTestPeer::SetValidFlags(w, true);
    double up = 5;
    EXPECT_TRUE(w.UpdateLocalUpBnd(X(2), up, false, false, false, false));
    EXPECT_TRUE(w.GetPrimValid());
    double lo = 1;
    EXPECT_TRUE(w.UpdateLocalLoBnd(X(2), lo, false, false, false, false));
    EXPECT_FALSE(w.GetPrimValid());
}

// A non-basic row takes its value from its bound: the caller passes 1.0, but the row's upper bound
// 4.0 is stored, in the node record as well as in the LP's solution. The dual value is kept as
// passed and shows up in both dual arrays.
TEST_F(TreeWorkerBoundsTest, SetSolutionStoresTheBoundOfANonBasicRow) {
    TreeWorker& w = *w_;
    TreeWorkerTestPeer::SetValidFlags(w, true);
    w.SetSolution(0, TvoStaUp, 1.0, -2.0);
    const Sol<double>& s = w.GetSolNodeLp();
    EXPECT_EQ(s.GetKs()[0], TvoStaUp);
    EXPECT_EQ(s.GetXs()[0], 4.0);
    EXPECT_EQ(s.GetDualCons()[0], -2.0);
    EXPECT_EQ(s.GetY()[0], -2.0);
    EXPECT_EQ(w.GetLpSol().GetXs()[0], 4.0);
    // A new status makes the basis differ from the one the values and the factorization belong to,
    // so all three flags must drop.
    EXPECT_FALSE(w.GetPrimValid());
    EXPECT_FALSE(w.GetDualValid());
    EXPECT_FALSE(w.GetLuValid());
    // SetSolution also accepts the slots reserved for cuts, so the first bad index lies behind
    // rows, columns and the cut maximum, not just behind the columns.
    const int total = w.GetNumCons() + w.GetNumVars() + TreeWorkerTestPeer::MaxCuts(w);
    for (int bad : {-1, total})
        EXPECT_EQ(test::ExcCodeOf([&] { w.SetSolution(bad, TvoStaBa, 0, 0); }), TvoRetPosBug) << bad;
}

// A local type may not lose the integrality of the global one. A global integer asked to become
// semi-continuous stays integer, while semi-integer is accepted because it is still integral.
TEST_F(TreeWorkerBoundsTest, SetLocalTypeKeepsGlobalIntegrality) {
    TreeWorker& w = *w_;
    struct Case {
        char global;
        char requested;
        char expected;
    };
    for (const Case& c : {Case{TvoVarTypeBin, TvoVarTypeCont, TvoVarTypeBin},
                          Case{TvoVarTypeInt, TvoVarTypeSemiInt, TvoVarTypeSemiInt},
                          Case{TvoVarTypeInt, TvoVarTypeSemiCont, TvoVarTypeInt},
                          Case{TvoVarTypeCont, TvoVarTypeSemiCont, TvoVarTypeSemiCont}}) {
        // Only the global type is overwritten between cases; the local type still comes from the
        // case before, so the expected result must depend on the global type and the request
        // alone.
        w.GetGlobalVars().GetTypesRW()[0] = c.global;
        w.SetLocalType(X(0), c.requested, false, false, true);
        EXPECT_EQ(w.GetLocalVars().GetTypes()[0], c.expected) << int(c.global) << " " << int(c.requested);
        EXPECT_EQ(w.GetLpVars().GetTypes()[0], c.expected);
    }
}

// The cases run on one worker and build on each other: the second raises the lower side of column
// 2 to 2, and the third starts from that range.
TEST_F(TreeWorkerBoundsTest, ListFormCountsSidesTighteningsAndFixings) {
    TreeWorker& w = *w_;
    SetPlain(w, X(0), TvoBndLo, 0, 0);
    SetPlain(w, X(2), TvoBndRa, 0, 10);
    struct Case {
        int var;
        char key;
        double lo;
        double up;
        std::vector<long long> counts;  // items, tightened, new sides, new fixed, new fixed integer
    };
    // Fixing the lower-bounded column at 0 leaves its lower side alone, so it counts no tightening
    // but one new side, one fixing and one integer fixing. Moving 0 to 2 is a plain tightening,
    // and 10.0000005 against 10 counts as none.
    const std::vector<Case> cases = {{0, TvoBndFx, 0, 0, {1, 0, 1, 1, 1}},
                                     {2, TvoBndRa, 2, 10, {1, 1, 0, 0, 0}},
                                     {2, TvoBndRa, 2, 10.0000005, {1, 0, 0, 0, 0}}};
    for (const Case& c : cases) {
        // Fresh counters for each case, so the expected numbers describe a single call.
        std::vector<long long> n(5, 0);
        int var = c.var;
        char type = w.GetLocalVars().GetTypes()[c.var];
        char key = c.key;
        double lo = c.lo;
        double up = c.up;
        w.SetLocalOrgBndIdx(1, &var, &type, &key, &lo, &up, n[0], n[1], n[2], n[3], n[4], false, false,
                            false);
        EXPECT_EQ(n, c.counts) << c.var << " " << c.up;
        EXPECT_EQ(LocalOf(w, X(c.var)).key, c.key);
    }
    // Index 3 is one past the last column. The list form takes column numbers, not item indexes,
    // so no row offset is added.
    int badVar = 3;
    char t = TvoVarTypeCont, k = TvoBndLo;
    double l = 0, u = 0;
    long long a = 0, b = 0, c = 0, d = 0, e = 0;
    EXPECT_EQ(test::ExcCodeOf([&] {
                  w.SetLocalOrgBndIdx(1, &badVar, &t, &k, &l, &u, a, b, c, d, e, false, false, false);
              }),
              TvoRetPosBug);
}

TEST_F(TreeWorkerBoundsTest, SingleSideUpdatesFollowTheTighteningRule) {
    TreeWorker& w = *w_;
    // Integer column [0, 10].
    double up = 3.7;
    // The value is rounded down before it is stored and is handed back to the caller, so argument,
    // local bound and node LP agree on 3.
    EXPECT_TRUE(w.UpdateLocalUpBnd(X(0), up, false, false, true, false));
    EXPECT_EQ(up, 3.0);
    EXPECT_EQ(LocalOf(w, X(0)).up, 3.0);
    EXPECT_EQ(w.GetLpVars().GetUps()[0], 3.0);
    up = 10.0000005;
    // A looser upper side is refused, and the argument keeps its unrounded value.
    EXPECT_FALSE(w.UpdateLocalUpBnd(X(1), up, false, false, true, false));
    EXPECT_EQ(up, 10.0000005);
    // A continuous lower-bounded column closing within 1e-6 is fixed.
    SetPlain(w, X(2), TvoBndLo, 2, 0);
    up = 2.0000004;
    // The gap of 0.0000004 is below 0.000001, so the key turns from lower to fixed and both sides
    // become 2.0, not 2.0000004.
    EXPECT_TRUE(w.UpdateLocalUpBnd(X(2), up, false, false, false, false));
    LocalBounds b = LocalOf(w, X(2));
    EXPECT_EQ(std::make_tuple(b.key, b.lo, b.up), std::make_tuple(char(TvoBndFx), 2.0, 2.0));
    // A free row gains the side it is given.
    SetPlain(w, 1, TvoBndFr, 0, 0);
    up = 3;
    EXPECT_TRUE(w.UpdateLocalUpBnd(1, up, false, false, false, false));
    EXPECT_EQ(LocalOf(w, 1).key, TvoBndUp);
    // Made free again, so that the lower side is tested without the upper side just added.
    SetPlain(w, 1, TvoBndFr, 0, 0);
    double lo = -3;
    EXPECT_TRUE(w.UpdateLocalLoBnd(1, lo, false, false, false, false));
    EXPECT_EQ(LocalOf(w, 1).key, TvoBndLo);
    // A fixing is never relaxed: the pair crosses and the node start test finds it.
    SetPlain(w, X(2), TvoBndFx, 1, 1);
    EXPECT_EQ(w.CheckInfBounds(), BasisSelectRetBranched);
    up = 0;
    // The key stays fixed and only the upper value drops to 0, leaving the crossed pair 1 and 0
    // for CheckInfBounds to find.
    EXPECT_TRUE(w.UpdateLocalUpBnd(X(2), up, false, false, false, false));
    b = LocalOf(w, X(2));
    EXPECT_EQ(std::make_tuple(b.key, b.lo, b.up), std::make_tuple(char(TvoBndFx), 1.0, 0.0));
    EXPECT_EQ(w.CheckInfBounds(), BasisSelectRetInfeasible);
    // The node-LP row follows without its shift.
    TreeWorkerTestPeer::Compress(w, 3, {0, 1, 2}, 2.0);
    up = 3;
    // The row's upper side 3 less the shift 2 gives the 1 expected in the node LP.
    EXPECT_TRUE(w.UpdateLocalUpBnd(0, up, false, false, true, false));
    EXPECT_EQ(w.GetLpCons().GetUps()[0], 1.0);
}

TEST_F(TreeWorkerBoundsTest, ApplyOrgBoundsClipsAtTheOtherBound) {
    TreeWorker& w = *w_;
    SetPlain(w, X(2), TvoBndRa, 0, 3);
    SparseVector<char, false> keys(&w.GetTools(), w.GetNumVars(), 1);
    SparseVector<double, false> los(&w.GetTools(), w.GetNumVars(), 1);
    SparseVector<double, false> ups(&w.GetTools(), w.GetNumVars(), 1);
    keys.AddIdx(2, TvoBndLo);
    los.AddIdx(2, 5.0);
    // The keys say which columns change and which side is meant; the upper list may stay empty for
    // a lower-side request. The requested 5 is above the upper bound 3, so the lower side stops at
    // 3 and the pair does not cross.
    w.ApplyOrgBounds(keys, los, ups, false);
    EXPECT_EQ(LocalOf(w, X(2)).lo, 3.0);
    // An upper side asked for without a value, and a column outside the node LP.
    keys.Clear();
    keys.AddIdx(0, TvoBndUp);
    EXPECT_EQ(test::ExcCodeOf([&] { w.ApplyOrgBounds(keys, los, ups, false); }), TvoRetPosBug);
    // Keeps only the first two columns in the node LP. The value for column 2 is still in the
    // lower list, so the error below comes from the column's place and not from a missing value.
    TreeWorkerTestPeer::Compress(w, 2, {0, 1, 2}, 0.0);
    keys.Clear();
    keys.AddIdx(2, TvoBndLo);
    EXPECT_EQ(test::ExcCodeOf([&] { w.ApplyOrgBounds(keys, los, ups, false); }), TvoRetPosBug);
}

TEST_F(TreeWorkerBoundsTest, GlobalCrossingTestOfABranchingBound) {
    TreeWorker& w = *w_;
    SetGlobal(w, X(2), TvoBndRa, 2, 5);
    // The new lower side 6 passes the global upper bound 5 by 1. In the next call it passes by
    // only 0.0000005, which is inside the given tolerance.
    EXPECT_TRUE(w.CheckBranchInfGlobal(X(2), TvoBndLo, 6, 0, 1e-6));
    EXPECT_FALSE(w.CheckBranchInfGlobal(X(2), TvoBndLo, 5.0000005, 0, 1e-6));
    EXPECT_TRUE(w.CheckBranchInfGlobal(X(2), TvoBndUp, 0, 1, 1e-6));
    EXPECT_FALSE(w.CheckBranchInfGlobal(X(2), TvoBndUp, 0, 2, 1e-6));
    SetGlobal(w, X(2), TvoBndFr, 0, 0);
    // A free global bound has nothing to cross, and the request's own sides, 100 above -100, are
    // not held against each other.
    EXPECT_FALSE(w.CheckBranchInfGlobal(X(2), TvoBndFx, 100, -100, 1e-6));
}

TEST_F(TreeWorkerBoundsTest, PendingGlobalChangesWaitForTheEndOfADive) {
    TreeWorker& w = *w_;
    SetPlain(w, X(2), TvoBndFx, 1, 1);
    TvoVector<TvoBoundSet> list(
        MemStl<TvoBoundSet>(&w.GetTools().GetMem()->GetMemAlloc(), MemStatMipTreeWorkers));
    // The first record puts a global lower side of 5 against a local fixing at 1, which makes the
    // node infeasible. The second is harmless and shows whether the pass goes on after the
    // conflict.
    list.push_back(TvoBoundSet{X(2), TvoVarTypeCont, TvoBndLo, 5.0, 0.0});
    list.push_back(TvoBoundSet{X(0), TvoVarTypeBin, TvoBndUp, 0.0, 1.0});
    w.AddGlobalBnd(list);
    w.SetInDive(true);
    // During a dive the call reports no conflict and leaves both records in the cache; they are
    // applied once the dive is over.
    EXPECT_EQ(w.ApplyGlobalBndCache(), BasisSelectRetBranched);
    EXPECT_EQ(TreeWorkerTestPeer::BndCacheSize(w), 2u);
    w.SetInDive(false);
    EXPECT_EQ(w.ApplyGlobalBndCache(), BasisSelectRetInfeasible);
    EXPECT_EQ(TreeWorkerTestPeer::BndCacheSize(w), 0u);
    // Every record was applied after the crossing one: the type first, then the bound.
    EXPECT_EQ(w.GetGlobalVars().GetTypes()[0], TvoVarTypeBin);
    EXPECT_EQ(w.GetLocalVars().GetTypes()[0], TvoVarTypeBin);
    EXPECT_EQ(LocalOf(w, X(0)).up, 1.0);
    EXPECT_EQ(w.GetGlobalVars().GetLos()[2], 5.0);
}

TEST_F(TreeWorkerBoundsTest, TrackingListsFollowFixedNonBasicVariables) {
    TreeWorker& w = *w_;
    w.SetSolution(X(2), TvoStaLo, 0, 0);
    SetPlain(w, X(2), TvoBndFx, 0, 0);
    w.UpdateActivityAndSol(X(2));
    EXPECT_EQ(w.GetSolNodeLp().GetKx()[2], TvoStaLo) << "not fixed globally";
    // The counters keep running, so the test compares snapshots instead of absolute values.
    const std::array<long long, 8> before = TreeWorkerTestPeer::CompressCounts(w);
    // Setting the status to fixed takes the column off the local list at once, with no call to
    // UpdateActivityAndSol.
    w.SetSolution(X(2), TvoStaFx, 0, 0);
    std::array<long long, 8> after = TreeWorkerTestPeer::CompressCounts(w);
    EXPECT_EQ(after[7] - before[7], 1) << "one removal from the local column list";
    EXPECT_EQ(after[5], before[5]) << "still relevant globally";
    // Relevant again: inserted, outside the node LP after a compression without it.
    TreeWorkerTestPeer::Compress(w, 2, {0, 1, 2}, 0.0);
    SetPlain(w, X(2), TvoBndRa, 0, 1);
    // The column returns to the local list although the compression left it out of the node LP:
    // list membership and a place in the LP are separate.
    w.UpdateActivityAndSol(X(2));
    const std::array<long long, 8> last = TreeWorkerTestPeer::CompressCounts(w);
    EXPECT_EQ(last[6] - after[6], 1);
}

// The whole-table pass gives every column the status and list places the fixing rules ask for,
// whether its lists were right before (nothing to do) or not: a non-basic column fixed in the
// whole tree stands fixed and leaves both lists; one fixed at the node only stands fixed in the
// node LP's record and leaves the local list once its status is fixed; a basic one stays.
TEST_F(TreeWorkerBoundsTest, WholeTablePassFollowsTheFixingRules) {
    struct Case {
        bool globalFix, localFix;
        char status;
        bool dropLocal;  // the local list loses the column before the pass
        char nodeKx, lpKx;
        bool inGlobal, inLocal;
    };
    const Case cases[] = {
        {false, false, TvoStaLo, false, TvoStaLo, TvoStaLo, true, true},
        {false, false, TvoStaLo, true, TvoStaLo, TvoStaLo, true, true},
        {false, true, TvoStaLo, false, TvoStaLo, TvoStaFx, true, true},
        {false, true, TvoStaFx, false, TvoStaFx, TvoStaFx, true, false},
        {false, true, TvoStaFx, true, TvoStaFx, TvoStaFx, true, false},
        {true, true, TvoStaLo, false, TvoStaFx, TvoStaFx, false, false},
        {true, true, TvoStaBa, true, TvoStaBa, TvoStaBa, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.globalFix << c.localFix << static_cast<int>(c.status) << c.dropLocal);
        // A new worker for each case, because the lists and statuses of one case would change the
        // start of the next.
        std::unique_ptr<TreeWorker> w = p_.Make();
        const int j = 2;
        if (c.globalFix) SetGlobal(*w, X(j), TvoBndFx, 1, 1);
        if (c.localFix) SetPlain(*w, X(j), TvoBndFx, 1, 1);
        // Follows the bound changes because a non-basic status stores the bound's value, which
        // must already be the fixed one.
        w->SetSolution(X(j), c.status, 1, 0);
        // A locally fixed column whose status was set to fixed may already be off the list, so it
        // is removed only if it is still there.
        if (c.dropLocal && TreeWorkerTestPeer::InLocalColList(*w, j))
            TreeWorkerTestPeer::RemoveLocalCol(*w, j);
        w->UpdateTracking();
        EXPECT_EQ(w->GetSolNodeLp().GetKx()[j], c.nodeKx);
        EXPECT_EQ(w->GetLpSol().GetKx()[j], c.lpKx);
        EXPECT_EQ(TreeWorkerTestPeer::InGlobalColList(*w, j), c.inGlobal);
        EXPECT_EQ(TreeWorkerTestPeer::InLocalColList(*w, j), c.inLocal);
        // The other two columns were not touched, so the pass must leave them on both lists.
        for (int k = 0; k < 2; ++k) {
            EXPECT_TRUE(TreeWorkerTestPeer::InGlobalColList(*w, k)) << k;
            EXPECT_TRUE(TreeWorkerTestPeer::InLocalColList(*w, k)) << k;
        }
    }
}

// Removals early in a pass move other entries of the lists; the columns after them still find
// their places: both globally fixed non-basic columns leave both lists, the one between stays.
TEST_F(TreeWorkerBoundsTest, WholeTablePassRemovesSeveralColumnsAtOnce) {
    TreeWorker& w = *w_;
    // Columns 0 and 2 are removed around column 1, so an entry that moves during the first removal
    // must still be found later in the same pass.
    for (int j : {0, 2}) {
        SetGlobal(w, X(j), TvoBndFx, 1, 1);
        SetPlain(w, X(j), TvoBndFx, 1, 1);
        w.SetSolution(X(j), TvoStaLo, 1, 0);
    }
    w.SetSolution(X(1), TvoStaLo, 0, 0);
    w.UpdateTracking();
    for (int j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        const bool stays = j == 1;
        EXPECT_EQ(w.GetSolNodeLp().GetKx()[j], stays ? TvoStaLo : TvoStaFx);
        EXPECT_EQ(TreeWorkerTestPeer::InGlobalColList(w, j), stays);
        EXPECT_EQ(TreeWorkerTestPeer::InLocalColList(w, j), stays);
    }
}

// Rows: a basic continuous row without objective entry that is free on a side leaves that side's
// list; any other row is on both lists after the pass, also when it had been taken off one.
TEST_F(TreeWorkerBoundsTest, WholeTablePassFollowsTheFreeRowRule) {
    struct Case {
        bool globalFree, localFree;
        char status;
        bool dropLocal;  // the local list loses the row before the pass
        bool inGlobal, inLocal;
    };
    // In the last case the row is free but non-basic, so the pass puts it back on the local list.
    const Case cases[] = {
        {false, false, TvoStaBa, false, true, true}, {false, false, TvoStaBa, true, true, true},
        {false, true, TvoStaBa, false, true, false}, {true, true, TvoStaBa, false, false, false},
        {true, true, TvoStaUp, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.globalFree << c.localFree << static_cast<int>(c.status) << c.dropLocal);
        std::unique_ptr<TreeWorker> w = p_.Make();
        const int i = 0;
        if (c.globalFree) SetGlobal(*w, i, TvoBndFr, 0, 0);
        if (c.localFree) SetPlain(*w, i, TvoBndFr, 0, 0);
        // The status decides as much as the bound: a free row leaves a list only while it is
        // basic.
        w->SetSolution(i, c.status, 0.5, 0);
        if (c.dropLocal && TreeWorkerTestPeer::InLocalRowList(*w, i))
            TreeWorkerTestPeer::RemoveLocalRow(*w, i);
        w->UpdateTracking();
        EXPECT_EQ(TreeWorkerTestPeer::InGlobalRowList(*w, i), c.inGlobal);
        EXPECT_EQ(TreeWorkerTestPeer::InLocalRowList(*w, i), c.inLocal);
        for (int k = 1; k < m_; ++k) {
            EXPECT_TRUE(TreeWorkerTestPeer::InGlobalRowList(*w, k)) << k;
            EXPECT_TRUE(TreeWorkerTestPeer::InLocalRowList(*w, k)) << k;
        }
    }
}

// Each call must check the index before it writes anything. The bad indexes are -1 and the first
// one behind the last column; no cut slots are counted, unlike in SetSolution.
TEST_F(TreeWorkerBoundsTest, IndexOutOfRangeRaises33WithTheWorkerUnchanged) {
    TreeWorker& w = *w_;
    const int total = w.GetNumCons() + w.GetNumVars();
    Sol<double> debug = p_.Point({1, 0, 1});
    w.SetDebugSol(&debug);
    w.SetDebugOnPath(true);
    w.StatSetDb(TreeWorkerStatItemDbIncumbent, 1e30);
    // Copied out of the worker, since comparing its live array with itself at the end would show
    // nothing.
    const std::vector<double> los(w.GetLocalVars().GetLos(), w.GetLocalVars().GetLos() + w.GetNumVars());
    for (int bad : {-1, total}) {
        char key = TvoBndLo;
        double lo = 1, up = 2;
        double v = 1;
        EXPECT_EQ(test::ExcCodeOf([&] { w.SetLocalBnd(bad, TvoBndLo, 1, 2, false, true, true, true, true); }),
                  TvoRetPosBug);
        EXPECT_EQ(test::ExcCodeOf([&] { w.SetLocalType(bad, TvoVarTypeInt, false, true, true); }),
                  TvoRetPosBug);
        EXPECT_EQ(test::ExcCodeOf([&] { w.UpdateLocalBnd(bad, key, lo, up, true, false, true, true, true); }),
                  TvoRetPosBug);
        EXPECT_EQ(test::ExcCodeOf([&] { w.UpdateLocalUpBnd(bad, v, true, false, true, true); }),
                  TvoRetPosBug);
        EXPECT_EQ(test::ExcCodeOf([&] { w.UpdateLocalLoBnd(bad, v, true, false, true, true); }),
                  TvoRetPosBug);
        EXPECT_EQ(test::ExcCodeOf([&] { w.UpdateGlobalBnd(bad, TvoBndLo, 1, 2, true); }), TvoRetPosBug);
        EXPECT_EQ(test::ExcCodeOf([&] { w.UpdateGlobalUpBnd(bad, v, true); }), TvoRetPosBug);
        EXPECT_EQ(test::ExcCodeOf([&] { w.UpdateGlobalLoBnd(bad, v, true); }), TvoRetPosBug);
        EXPECT_EQ(test::ExcCodeOf([&] { w.SetGlobalType(bad, TvoVarTypeInt); }), TvoRetPosBug);
    }
    EXPECT_EQ(std::vector<double>(w.GetLocalVars().GetLos(), w.GetLocalVars().GetLos() + w.GetNumVars()),
              los);
    // Probing does not hide an impossible index.
    w.SetInDive(true);
    // Global changes wait while the worker is in a dive, but the index check still comes first.
    EXPECT_EQ(test::ExcCodeOf([&] { w.UpdateGlobalBnd(total, TvoBndLo, 1, 2, true); }), TvoRetPosBug);
    w.SetInDive(false);
    // The debug solution is a local of this test and the worker outlives it, so the worker must
    // let go of it here.
    w.SetDebugSol(nullptr);
}

}  // namespace
}  // namespace tvo

// LP postsolve: the log events, the status, the basis head, the check and restore of objective
// entries and bounds, the bounds presolve removed, the clean-up verdict and the debug copy.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "presolvefixture.h"

namespace tvo {
namespace {

// Rows: 0 Lo (>= 1), 1 Ra [0, 5], 2 Up (<= 4). Columns: 0 Lo (>= 0, cost 1), 1 Ra [0, 10] (cost 1000).
class PostsolveTest : public PresolveFixture {
protected:
    // The rows read x0 + x1 >= 1, x0 in [0, 5] and x1 <= 4. The all-zero point therefore misses
    // row 0 by 1 and fits the rest, which the clean-up test relies on. The objective constant 3 is
    // what postsolve is expected to bring back once it has a record to undo.
    void SetUp() override {
        Build({{TvoBndLo, 1, 0, 0}, {TvoBndRa, 0, 5, 0}, {TvoBndUp, 0, 4, 0}},
              {{TvoBndLo, 0, 0, 1}, {TvoBndRa, 0, 10, 1000}}, {{1, 1}, {1, 0}, {0, 1}});
        objConst = 3.0;
    }
    // Writes just the keys passed in, so the vectors may hold at most three row keys and two
    // column keys.
    void SetKeys(const std::vector<char>& ks, const std::vector<char>& kx) {
        for (std::size_t i = 0; i < ks.size(); ++i) sol.ModifyKs()[i] = ks[i];
        for (std::size_t j = 0; j < kx.size(); ++j) sol.ModifyKx()[j] = kx[j];
    }
    // Something for postsolve to undo.
    void PushRecord() { presolve->PushAction(presolve->TakeAction<PresolveCompact>()); }
    // The head has one entry per row. Copying it lets a test compare the whole head with one
    // vector.
    std::vector<int> Head() const { return std::vector<int>(sol.GetBasisHead(), sol.GetBasisHead() + 3); }
};

TEST_F(PostsolveTest, EmptyStackLogsAndKeepsEverything) {
    SetKeys({TvoStaBa, TvoStaLo, TvoStaBa}, {TvoStaLo, TvoStaBa});
    int* head = sol.ModifyBasisHead();
    // The values 7, 8 and 9 lie outside the item numbers 0 to 4. Rebuilding the head from the keys
    // above would give 0, 2, 4, so any rewrite shows.
    head[0] = 7;
    head[1] = 8;
    head[2] = 9;
    sol.SetSolStatus(TvoSolStatOpt);
    InternPresolve& p = Make();
    p.PreSolveLP();
    // This differs from the problem's constant 3, so finding 11 afterwards shows that an empty
    // stack leaves the constant alone. The next test, with records on the stack, expects 3.
    p.objConst_ = 11.0;
    p.PostSolveLP();
    EXPECT_NE(logText.find(L"Starting postsolve"), std::wstring::npos);
    EXPECT_NE(logText.find(L"Completed postsolve"), std::wstring::npos);
    EXPECT_EQ(Head(), (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(sol.GetSolStatus(), TvoSolStatOpt);
    EXPECT_EQ(p.objConst_, 11.0);
    EXPECT_FALSE(p.NeedsCleanup());

    // Module messages off: nothing is written.
    logText.clear();
    intParams.GetElem(TvoPrmIntLogNoModuleMessage).Get(ParamCur) = 1;
    Make().PostSolveLP();
    EXPECT_EQ(logText, L"");
}

// Items are numbered rows first, then columns, so column j is item 3 + j. With rows 0 and 2 and
// column 1 basic the head is 0, 2, 4. Too few basic items leave the tail filled with a marker;
// with five basic items the first three win and both columns are left out.
TEST_F(PostsolveTest, BasisHeadTakesBasicItemsInOrder) {
    struct Case {
        std::vector<char> ks, kx;
        std::vector<int> head;
    };
    // Rows plus columns is 5, one past the last item number, so it cannot be mistaken for an item.
    const int none = 3 + 2;
    const Case cases[] = {
        {{TvoStaBa, TvoStaLo, TvoStaBa}, {TvoStaLo, TvoStaBa}, {0, 2, 4}},
        {{TvoStaLo, TvoStaLo, TvoStaBa}, {TvoStaLo, TvoStaUp}, {2, none, none}},
        {{TvoStaLo, TvoStaUp, TvoStaLo}, {TvoStaLo, TvoStaUp}, {none, none, none}},
        {{TvoStaBa, TvoStaBa, TvoStaBa}, {TvoStaBa, TvoStaBa}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SetKeys(c.ks, c.kx);
        InternPresolve& p = Make();
        p.PreSolveLP();
        // Both members get values that postsolve has to change: the flag goes back to false and
        // the constant from 42 to 3.
        p.presolveOn_ = true;
        p.objConst_ = 42.0;
        // Two records are pushed, so undoing just the top one would leave the stack non-empty and
        // fail below.
        PushRecord();
        PushRecord();
        p.PostSolveLP();
        EXPECT_EQ(Head(), c.head);
        EXPECT_TRUE(p.stack_.empty());
        EXPECT_FALSE(p.ActionsHandedOut());
        EXPECT_FALSE(p.presolveOn_);
        EXPECT_EQ(p.objConst_, 3.0);
    }
}

TEST_F(PostsolveTest, DriftWithinAllowanceIsRestoredExactly) {
    InternPresolve& p = Make();
    p.PreSolveLP();
    // The copies must be taken before the entries below are disturbed, or the drifted values would
    // count as the originals.
    p.SaveOrigData();
    PushRecord();
    vars.GetObjRW()[1] = 1000 + 1e-7;  // allowance max(1e-6, 1e-5)
    cons.GetLosRW()[0] = 1 + 5e-7;     // allowance 1e-6
    cons.GetUpsRW()[0] = 77;           // not a bound of a Lo row: not checked
    p.PostSolveLP();
    EXPECT_EQ(vars.GetObj()[1], 1000.0);
    // Each bound and cost is readable both through its own array and through the element view.
    // Restoring one and not the other would leave the two in disagreement.
    EXPECT_EQ(vars.GetElems()[1].c, 1000.0);
    EXPECT_EQ(cons.GetLos()[0], 1.0);
    EXPECT_EQ(cons.GetElems()[0].lo, 1.0);
    // The inactive bound is put back as well: 77 raises no error although it is far from the saved
    // 0, and 0 returns.
    EXPECT_EQ(cons.GetUps()[0], 0.0);
}

TEST_F(PostsolveTest, DriftBeyondAllowanceIsAnInternalError) {
    struct Case {
        double* entry;
        double value;
    };
    // One presolve object and one set of saved copies serve all cases, so each entry must be back
    // at its kept value before the next case starts.
    InternPresolve& p = Make();
    p.PreSolveLP();
    p.SaveOrigData();
    // Each value lies just outside its allowance: 2e-5 against 1e-5 for the cost of 1000, 2e-6
    // against 1e-6 for the bound 5, and 1e-5 against 1e-6 for the bound 0.
    const Case cases[] = {
        {&vars.GetObjRW()[1], 1000 + 2e-5}, {&cons.GetUpsRW()[1], 5 + 2e-6}, {&vars.GetLosRW()[0], -1e-5}};
    for (const Case& c : cases) {
        const double kept = *c.entry;
        *c.entry = c.value;
        // The comparison runs when there is something to undo, so each case needs a record of its
        // own.
        PushRecord();
        EXPECT_EQ(RaisedCode([&] { p.PostSolveLP(); }), TvoRetPosBug);
        *c.entry = kept;
        p.PostSolveLP();  // nothing left to undo, nothing checked
    }
}

// An active bound at infinity is its copy when both are the same infinity, and drift otherwise.
TEST_F(PostsolveTest, EqualInfinitiesAreNoDriftAndAnInfinityIsNoOtherValue) {
    // A plain difference cannot settle these cases: inf - inf is NaN, and an allowance scaled by
    // an infinite copy would be infinite itself and let 1.0 pass.
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double* entry;
        double copy;
        double current;
        int code;
    };
    const Case cases[] = {
        {&cons.GetLosRW()[0], inf, inf, TvoRetOk},      {&cons.GetUpsRW()[2], -inf, -inf, TvoRetOk},
        {&cons.GetLosRW()[0], inf, 1.0, TvoRetPosBug},  {&cons.GetLosRW()[0], 1.0, inf, TvoRetPosBug},
        {&cons.GetUpsRW()[2], -inf, inf, TvoRetPosBug},
    };
    for (const Case& c : cases) {
        const double kept = *c.entry;
        *c.entry = c.copy;
        // The order matters: the entry holds the copy's value while SaveOrigData runs, and gets
        // the current value only afterwards.
        InternPresolve& p = Make();
        p.PreSolveLP();
        p.SaveOrigData();
        PushRecord();
        *c.entry = c.current;
        EXPECT_EQ(RaisedCode([&] { p.PostSolveLP(); }), c.code) << c.copy << " / " << c.current;
        if (c.code == TvoRetOk) {
            EXPECT_EQ(*c.entry, c.copy);
        }
        *c.entry = kept;
    }
}

// An item merged into an equality has the fixed key, which does not fit once its range is back, so
// the sign of its dual picks the side. A dual of -1 means the upper bound and 2 the lower; -1e-7
// is small enough to count as zero and also gives the lower.
TEST_F(PostsolveTest, MergedRangesComeBackWithKeysFromTheirDuals) {
    struct Case {
        double dual;
        char key;
    };
    for (const Case& c : {Case{-1.0, TvoStaUp}, Case{-1e-7, TvoStaLo}, Case{2.0, TvoStaLo}}) {
        // Presolve had merged row 1 and column 1 into equalities at their lower bounds and dropped
        // row 0's lower bound.
        cons.SetKeyI(1, TvoBndFx);
        // Zero equals the lower bound of row 1 and, below, of column 1, so both really are
        // equalities.
        cons.SetUpI(1, 0);
        vars.SetKeyI(1, TvoBndFx);
        vars.SetUpI(1, 0);
        cons.SetKeyI(0, TvoBndFr);
        cons.SetLoI(0, -1e30);
        SetKeys({TvoStaBa, TvoStaFx, TvoStaBa}, {TvoStaBa, TvoStaFx});
        sol.ModifyY()[1] = c.dual;
        sol.ModifyRc()[1] = c.dual;
        sol.SetSolStatus(TvoSolStatOpt);
        InternPresolve& p = Make();
        p.PreSolveLP();
        // Index, key and value are parallel lists and need one push each. The complement marks the
        // merged items: ~1 is -2, and since ~0 is -1, even index 0 can be told from its plain
        // form. Row 0's dropped bound is stored plain.
        p.savedConsUpIdx_.push_back(~1);
        p.savedConsUpKey_.push_back(TvoBndRa);
        p.savedConsUpVal_.push_back(5);
        p.savedVarsUpIdx_.push_back(~1);
        p.savedVarsUpKey_.push_back(TvoBndRa);
        p.savedVarsUpVal_.push_back(10);
        p.savedConsLoIdx_.push_back(0);
        p.savedConsLoKey_.push_back(TvoBndLo);
        p.savedConsLoVal_.push_back(1);
        p.isMip_ = true;  // no clean-up verdict on this made-up solution
        PushRecord();
        p.PostSolveLP();
        EXPECT_EQ(sol.GetKs()[1], c.key) << c.dual;
        EXPECT_EQ(sol.GetKx()[1], c.key) << c.dual;
        EXPECT_EQ(cons.GetKeys()[1], TvoBndRa);
        EXPECT_EQ(cons.GetUps()[1], 5.0);
        EXPECT_EQ(cons.GetElems()[1].up, 5.0);
        EXPECT_EQ(vars.GetKeys()[1], TvoBndRa);
        EXPECT_EQ(vars.GetUps()[1], 10.0);
        EXPECT_EQ(cons.GetKeys()[0], TvoBndLo);
        EXPECT_EQ(cons.GetLos()[0], 1.0);
        EXPECT_EQ(cons.GetElems()[0].key, TvoBndLo);
        EXPECT_EQ(sol.GetSolStatus(), TvoSolStatOpt);
    }
}

TEST_F(PostsolveTest, CleanUpOnlyForAnInaccurateOptimalLp) {
    struct Case {
        bool mip;
        TvoSolStatus status;
        bool cleanUp;
    };
    // All-zero values with every item at its lower bound: row 0 misses its bound 1.
    for (const Case& c : {Case{false, TvoSolStatOpt, true}, Case{true, TvoSolStatOpt, false},
                          Case{false, TvoSolStatPrimInf, false}, Case{false, TvoSolStatUnk, false}}) {
        // No item is basic here.
        SetKeys({TvoStaLo, TvoStaLo, TvoStaUp}, {TvoStaLo, TvoStaLo});
        sol.SetSolStatus(c.status);
        InternPresolve& p = Make();
        p.PreSolveLP();
        p.isMip_ = c.mip;
        PushRecord();
        p.PostSolveLP();
        // The first case asks for clean-up, and each other case changes just one property of it,
        // the MIP flag or the status. The verdict is kept apart from the status, which stays as it
        // was set even when clean-up is wanted.
        EXPECT_EQ(p.NeedsCleanup(), c.cleanUp) << c.mip << " " << c.status;
        EXPECT_EQ(sol.GetSolStatus(), c.status);
    }
}

TEST_F(PostsolveTest, DebugCopyIsMappedAlongAndDroppedAtTheEnd) {
    Sol<double> debug(&tools);
    debug.ExpandCons(3);
    debug.ExpandVars(2);
    SolutionPool pool(&tools);
    pool.SetMaxSol(5);
    // The two points differ in their first value, so neither is a duplicate of the other.
    for (double x : {1.0, 2.0}) {
        Sol<double> s(&tools);
        s.ExpandCons(3);
        s.ExpandVars(2);
        s.ModifyXx()[0] = x;
        ASSERT_TRUE(pool.Add(s, cons, vars, 0.0, 0, 0, SolFoundGiven, false));
    }
    InternPresolve& p = Make(&pool, &debug);
    p.isMip_ = true;
    p.PreSolveLP();
    EXPECT_EQ(p.GetDebugSol(), &debug);
    // Until this call GetDebugSol returns the caller's object; afterwards it returns a separate
    // copy, so mapping need not touch the caller's.
    p.MapDebugSolCopy();
    Sol<double>* copy = p.GetDebugSol();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &debug);

    std::vector<const Sol<double>*> visited;
    // The visit order is the main solution, the pool by index, then the copy. The caller's own
    // debug solution is not visited.
    p.ForEachSol([&visited](Sol<double>& s) { visited.push_back(&s); });
    EXPECT_EQ(visited,
              (std::vector<const Sol<double>*>{&sol, &pool.GetSolution(0), &pool.GetSolution(1), copy}));

    PushRecord();
    p.PostSolveLP();
    EXPECT_EQ(p.GetDebugSol(), &debug);
    EXPECT_EQ(pool.GetSize(), 2);
    visited.clear();
    p.ForEachSol([&visited](Sol<double>& s) { visited.push_back(&s); });
    // With the copy gone three remain, the main solution and the two pool entries, although
    // GetDebugSol again returns the caller's object.
    EXPECT_EQ(visited.size(), 3u);
}

}  // namespace
}  // namespace tvo

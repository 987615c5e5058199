// Knapsack reductions: row sides over binaries tightened by a knapsack solve and by the cliques and
// covers of the logic store, redundant equality rows freed, and the logic bound on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "memmanager/memalloc.h"
#include "mip/logics.h"
#include "presolve/presolveknapsack.h"
#include "presolvemipfixture.h"
#include "tools/param.h"

namespace tvo {
namespace {

// Adds "at most rhs of the literals are 1" to a graph: columns cols with flags (1: the complement),
// derived from row (-1: from no row), in a store of numRows rows.
void AddLogic(CoverGraph& g, Tools& tools, int numRows, const std::vector<int>& cols,
              const std::vector<int>& flags, int rhs, int row) {
    // The cover is built for the graph's own dimension. The index shift used for members below
    // assumes that dimension spans the rows first and the columns after them.
    Cover c(&tools, g.GetDimension());
    std::vector<int> members, dirs;
    for (std::size_t k = 0; k < cols.size(); ++k) {
        // Column j is stored as index numRows + j. In a store of 3 rows, column 1 becomes 4, so
        // passing the wrong row count would silently name another row or column.
        members.push_back(numRows + cols[k]);
        dirs.push_back(1 - flags[k]);  // the store counts literals at 0
    }
    // Init gets an empty pair vector, tied to the presolve memory pool, and takes the literals
    // from the two parallel arrays. The last two arguments are the limit and the source row, which
    // later decides for which rows the logic may be used.
    c.Init(Cover::PairVec(MemStl<std::pair<int, int>>(&tools.GetMem()->GetMemAlloc(), MemStatPresolve)),
           static_cast<int>(members.size()), members.data(), dirs.data(), rhs, row);
    g.AddCover(c);
}

// Fixture for whole runs of KnapsackAdvanced: a test calls SetUp with its rows, optionally
// WithLogics, then Run, and reads the tightened sides straight from cons. UndoAll then shows
// whether the recorded actions restore the rows.
class KnapsackTest : public ::testing::Test, public MipPresolveProblem {
protected:
    // Rows over columns that are binary unless listed in continuous (bounds [0, 1] unless given).
    void SetUp(const std::vector<LpItem>& rowItems, const Dense& a, std::vector<LpItem> colItems = {},
               std::vector<char> types = {}) {
        // This overload does not override gtest's parameterless SetUp, so nothing is built until
        // the test calls it. The column count comes from the first row of the matrix, and the
        // other rows are expected to have the same length.
        const std::size_t n = a.empty() ? 0 : a[0].size();
        if (colItems.empty()) colItems.assign(n, LpItem{TvoBndRa, 0, 1, 0});
        if (types.empty()) types.assign(n, TvoVarTypeBin);
        SetUpMip(rowItems, colItems, a, types, false);
    }

    // Must follow SetUp, since the store is sized from m and n, and must precede Store(), which
    // dereferences the pointer. The fixture hands the new object to presolve and does not delete
    // it.
    void WithLogics() { presolve->SetLogics(new Logics(&tools, m, n)); }
    Logics& Store() { return *presolve->GetLogics(); }

    // check: the work state's invariants afterwards (not while a fixed column is still counted).
    void Run(bool check = true) {
        // Cleared on each call, so the counters describe the latest run only and not a sum over
        // several runs.
        c1 = c2 = c3 = c4 = c5 = 0;
        presolve->KnapsackAdvanced(*work, presolve->stats_, c1, c2, c3, c4, c5);
        if (check) CheckPresolveWork(*work, presolve->stats_, true);
    }

    // In the tests below c1 goes up with each tightened lower side and c3 with each tightened
    // upper side.
    int c1 = 0, c2 = 0, c3 = 0, c4 = 0, c5 = 0;
};

// Row 0 can reach 0, 3, 5, 7, 8, 10, 12 or 15, so the largest value within 14 is 12. Row 1 is 4x -
// 3y <= 2; with y replaced by 1 - z it becomes 4x + 3z <= 5, whose best value is 4, and taking the
// 3 off again gives the side 1.
TEST_F(KnapsackTest, UpperBoundFromKnapsackSolve) {
    SetUp({{TvoBndUp, 0, 14, 0}, {TvoBndUp, 0, 2, 0}}, {{3, 5, 7, 0, 0}, {0, 0, 0, 4, -3}});
    Run();
    EXPECT_EQ(cons.GetKeys()[0], TvoBndUp);
    EXPECT_DOUBLE_EQ(cons.GetUps()[0], 12);
    // Items 4 and 3 (the complement of the second), capacity 5: only the first fits.
    EXPECT_DOUBLE_EQ(cons.GetUps()[1], 1);
    EXPECT_EQ(c3, 2);
    EXPECT_EQ(c1, 0);
    EXPECT_EQ(c2 + c4 + c5, 0);
    EXPECT_EQ(StackTypes(), (std::vector<int>{ActTightBounds, ActTightBounds}));
    // One per call, although two rows were tightened and two actions lie on the stack.
    EXPECT_EQ(presolve->actionCount_[kKnapsackKind], 1);
    UndoAll();
    EXPECT_DOUBLE_EQ(cons.GetUps()[0], 14);
    EXPECT_DOUBLE_EQ(cons.GetUps()[1], 2);
}

// Negating the row turns its lower side into the upper side of a knapsack with capacity 14. The
// best value 12 comes back as -12 and is counted in c1, not c3.
TEST_F(KnapsackTest, LowerBoundFromKnapsackSolve) {
    // -3x1 - 5x2 - 7x3 >= -14 is the first row above, negated.
    SetUp({{TvoBndLo, -14, 0, 0}}, {{-3, -5, -7}});
    Run();
    EXPECT_DOUBLE_EQ(cons.GetLos()[0], -12);
    EXPECT_EQ(c1, 1);
    EXPECT_EQ(c3, 0);
}

// Pairs of cases sit on either side of each limit: 500 items are still solved and 501 are not,
// 999999 nonzeros are still accepted and 1000000 are not.
TEST_F(KnapsackTest, RowsNotExamined) {
    struct Case {
        const char* name;
        int items;            // binaries with coefficient 2 under the upper bound 4.5
        bool unboundedRest;   // plus a continuous column with no upper bound
        long long fakeCount;  // the row's count as the work state holds it (0: as counted)
        char key;
        bool tightened;
    };
    // With coefficients of 2 the row takes even values only, so a row that is examined drops from
    // 4.5 to 4. A single binary reaches at most 2. With the unbounded column, two binaries at 1
    // plus 0.5 from that column reach 4.5 exactly, so no smaller side would be valid.
    const Case cases[] = {
        {"three items", 3, false, 0, TvoBndUp, true},
        {"single binary", 1, false, 0, TvoBndUp, false},
        {"500 items", 500, false, 0, TvoBndUp, true},
        {"501 items", 501, false, 0, TvoBndUp, false},
        {"999999 nonzeros", 3, false, 999999, TvoBndUp, true},
        {"1000000 nonzeros", 3, false, 1000000, TvoBndUp, false},
        {"free row", 3, false, 0, TvoBndFr, false},
        {"unbounded rest", 3, true, 0, TvoBndUp, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh problem for each case, as the fixture's own members would carry actions and
        // tightened sides from one case to the next.
        MipPresolveProblem t;
        const int n = c.items + (c.unboundedRest ? 1 : 0);
        std::vector<LpItem> colItems(static_cast<std::size_t>(c.items), LpItem{TvoBndRa, 0, 1, 0});
        std::vector<char> types(static_cast<std::size_t>(c.items), TvoVarTypeBin);
        Dense a(1, std::vector<double>(static_cast<std::size_t>(n), 2.0));
        if (c.unboundedRest) {
            colItems.push_back({TvoBndLo, 0, 0, 0});
            types.push_back(TvoVarTypeCont);
            // Has to come before the row is padded below; afterwards back() would be one of the
            // empty columns.
            a[0].back() = 1.0;
        }
        // Empty columns raise the solver's work limit, which grows with the problem, above what
        // 500 items take.
        colItems.resize(colItems.size() + 5000, LpItem{TvoBndRa, 0, 1, 0});
        types.resize(types.size() + 5000, TvoVarTypeCont);
        // The padding entries are zero, so the padded columns stay out of the row and the number
        // of items is unchanged.
        a[0].resize(a[0].size() + 5000, 0.0);
        t.SetUpMip({{static_cast<TvoBoundKey>(c.key), 0, 4.5, 0}}, colItems, a, types, false);
        // Overwrites only the count in the work state, after setup has filled it. The matrix keeps
        // its three entries, which spares building a row of a million nonzeros.
        if (c.fakeCount > 0) t.work->consCount_[0] = static_cast<int>(c.fakeCount);
        int c1 = 0, c2 = 0, c3 = 0, c4 = 0, c5 = 0;
        t.presolve->KnapsackAdvanced(*t.work, t.presolve->stats_, c1, c2, c3, c4, c5);
        EXPECT_EQ(t.presolve->stack_.size(), c.tightened ? 1u : 0u);
        EXPECT_DOUBLE_EQ(t.cons.GetUps()[0], c.tightened ? 4.0 : 4.5);
        EXPECT_EQ(c3, c.tightened ? 1 : 0);
    }
}

// Column 3 adds a constant 2, leaving capacity 14 for 3, 5 and 7. Their best value is 12, so the
// side becomes 12 + 2 = 14. Treated as a free item, the 2 could be left out and 3 + 5 + 7 = 15
// would fit under 16.
TEST_F(KnapsackTest, FixedBinaryIsPartOfTheRest) {
    SetUp({{TvoBndUp, 0, 16, 0}}, {{3, 5, 7, 2}});
    // Fixed at 1 by a reduction, not removed yet: as an item the bound would be 15.
    PresolveTightBounds* fix = presolve->TakeAction<PresolveTightBounds>();
    fix->Presolve(3, TvoBndFx, 1, 1, false, presolve->stats_, *work, true);
    presolve->PushAction(fix);
    // Guards the premise: the column must still have entries counted in the work state, or the run
    // would not meet a fixed binary at all.
    ASSERT_GT(work->varsCount_[3], 0);
    Run(false);
    EXPECT_DOUBLE_EQ(cons.GetUps()[0], 14);
}

// The upper side drops from 14 to 12 and meets the lower side, so the key has to change from range
// to fixed as well. Undoing must bring back the key along with the value.
TEST_F(KnapsackTest, RangedRowMeetingItsLowerBoundBecomesFixed) {
    SetUp({{TvoBndRa, 12, 14, 0}}, {{3, 5, 7}});
    Run();
    EXPECT_EQ(cons.GetKeys()[0], TvoBndFx);
    EXPECT_DOUBLE_EQ(cons.GetLos()[0], 12);
    EXPECT_DOUBLE_EQ(cons.GetUps()[0], 12);
    UndoAll();
    EXPECT_EQ(cons.GetKeys()[0], TvoBndRa);
    EXPECT_DOUBLE_EQ(cons.GetLos()[0], 12);
    EXPECT_DOUBLE_EQ(cons.GetUps()[0], 14);
}

// The row values jump from 12 to 15, so none lies in [13, 14] and row 1 would get an upper side of
// 12 below its lower side of 13.
TEST_F(KnapsackTest, CrossingBoundsEndTheRun) {
    SetUp({{TvoBndUp, 0, 14, 0}, {TvoBndRa, 13, 14, 0}, {TvoBndUp, 0, 14, 0}},
          {{3, 5, 7}, {3, 5, 7}, {3, 5, 7}});
    Run();
    EXPECT_EQ(presolve->status_, TvoSolStatIntInf);
    EXPECT_DOUBLE_EQ(cons.GetUps()[0], 12);  // recorded before the failure
    // The failing row keeps its side and row 2 is not reached, so the stack holds the action of
    // row 0 alone.
    EXPECT_DOUBLE_EQ(cons.GetUps()[1], 14);
    EXPECT_DOUBLE_EQ(cons.GetUps()[2], 14);
    EXPECT_EQ(presolve->stack_.size(), 1u);
    // The count and the last round are still recorded when the run ends early with a verdict.
    EXPECT_EQ(presolve->actionCount_[kKnapsackKind], 1);
    EXPECT_EQ(presolve->actionLastRound_[kKnapsackKind], presolve->pass_);
}

// The stamp of a row is what decides: row 0 could be tightened from 14 to 12 again, but it stays
// at 14 because its stamp is older than the current pass.
TEST_F(KnapsackTest, SecondCallExaminesOnlyChangedRows) {
    SetUp({{TvoBndUp, 0, 14, 0}, {TvoBndUp, 0, 14, 0}}, {{3, 5, 7}, {3, 5, 7}});
    Run();
    ASSERT_DOUBLE_EQ(cons.GetUps()[0], 12);
    ASSERT_DOUBLE_EQ(cons.GetUps()[1], 12);
    // Both loosened again; only the second marked changed in a later pass.
    presolve->pass_ = 3;
    // Written directly into the row data, without an action, so nothing on the stack or in the
    // stamps tells presolve of the change.
    cons.SetUpI(0, 14);
    cons.SetUpI(1, 14);
    // Equal to the pass set above, which makes row 1 count as changed.
    work->consStamp_[1] = 3;
    presolve->CalcPrimalImpliedSums(work->actMin_, work->actMax_, work->actMinInf_, work->actMaxInf_, *work,
                                    vars, false, false);
    Run();
    EXPECT_DOUBLE_EQ(cons.GetUps()[0], 14);
    EXPECT_DOUBLE_EQ(cons.GetUps()[1], 12);
    EXPECT_EQ(presolve->actionCount_[kKnapsackKind], 2);
}

// Row 4: x1 + x2 = 1, whose sides the cliques of rows 0 and 1 already imply.
class RedundantRowTest : public KnapsackTest {
protected:
    // Rows 2 and 3 touch other columns and their side 2 is reached with both at 1, so they give
    // the run nothing to tighten. Row 4 is the one candidate.
    void Build(bool logics, int logLevel) {
        SetUp({{TvoBndUp, 0, 1, 0},
               {TvoBndLo, 1, 0, 0},
               {TvoBndUp, 0, 2, 0},
               {TvoBndUp, 0, 2, 0},
               {TvoBndFx, 1, 1, 0}},
              {{1, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, 1, 1}, {1, 1, 0, 0}});
        intParams.GetElem(TvoPrmIntLogLevel).Get(ParamCur) = logLevel;
        // Leaves before a store is created, so the run sees no logics at all rather than an empty
        // store.
        if (!logics) return;
        WithLogics();
        AddLogic(Store().GetCliqueGraph(), tools, m, {0, 1}, {0, 0}, 1, 0);  // x1 + x2 <= 1
        // Complemented literals turn a lower side into a clique: (1 - x1) + (1 - x2) <= 1 is the
        // same as x1 + x2 >= 1.
        AddLogic(Store().GetCliqueGraph(), tools, m, {0, 1}, {1, 1}, 1, 1);  // x1 + x2 >= 1
    }

    std::string RunCaptured() {
        ::testing::internal::CaptureStdout();
        Run();
        return ::testing::internal::GetCapturedStdout();
    }
};

// The two cliques come from rows 0 and 1, not from row 4 itself, so they may be used to prove row
// 4 redundant. Freeing it leaves two actions on the stack and a nonzero count of 0, and undoing
// them restores the equality.
TEST_F(RedundantRowTest, FreedWithOneLineAtLogLevelOne) {
    Build(true, 1);
    EXPECT_EQ(RunCaptured(), "Row is redundant => free 4\n");
    EXPECT_EQ(cons.GetKeys()[4], TvoBndFr);
    EXPECT_EQ(work->consCount_[4], 0);
    EXPECT_EQ(StackTypes(), (std::vector<int>{ActFreeRow, ActImpliedFreeRow}));
    EXPECT_EQ(c1 + c3, 0);
    UndoAll();
    EXPECT_EQ(cons.GetKeys()[4], TvoBndFx);
}

// The log level governs the message only; the row is freed all the same.
TEST_F(RedundantRowTest, SilentAtLogLevelZero) {
    Build(true, 0);
    EXPECT_EQ(RunCaptured(), "");
    EXPECT_EQ(cons.GetKeys()[4], TvoBndFr);
}

// A knapsack solve on row 4 alone reaches 1 on both sides, so without the cliques there is neither
// a tighter side nor a proof of redundancy.
TEST_F(RedundantRowTest, KeptWithoutLogicStore) {
    Build(false, 1);
    EXPECT_EQ(RunCaptured(), "");
    EXPECT_TRUE(presolve->stack_.empty());
    EXPECT_EQ(cons.GetKeys()[4], TvoBndFx);
}

// The knapsack solve alone would find nothing, as two of the three binaries give exactly 2. The
// clique comes from row 0, which allows its use on row 1 and lowers the reachable maximum below
// the required 2.
TEST_F(KnapsackTest, EqualityRowTightenedByLogicIsInfeasible) {
    // x1 + x2 + x3 = 2 under a clique on all three: at most 1 can be reached.
    SetUp({{TvoBndUp, 0, 1, 0}, {TvoBndFx, 2, 2, 0}}, {{1, 1, 1}, {1, 1, 1}});
    WithLogics();
    AddLogic(Store().GetCliqueGraph(), tools, m, {0, 1, 2}, {0, 0, 0}, 1, 0);
    Run();
    EXPECT_EQ(presolve->status_, TvoSolStatIntInf);
}

// The logic bound on its own, over a store of 3 rows and 6 columns.
class LogicBoundTest : public ::testing::Test, public MipPresolveProblem {
protected:
    // Here gtest's own hook is overridden, so problem and store exist before each test body. Row 0
    // is the row being bounded; rows 1 and 2 serve as sources for logic of other rows.
    void SetUp() override {
        SetUpMip({{TvoBndUp, 0, 1, 0}, {TvoBndUp, 0, 1, 0}, {TvoBndUp, 0, 1, 0}},
                 std::vector<LpItem>(6, LpItem{TvoBndRa, 0, 1, 0}), Dense(3, std::vector<double>(6, 1.0)),
                 std::vector<char>(6, TvoVarTypeBin), false);
        presolve->SetLogics(new Logics(&tools, m, n));
    }
    CoverGraph& Cliques() { return presolve->GetLogics()->GetCliqueGraph(); }
    CoverGraph& Covers() { return presolve->GetLogics()->GetCoverGraph(); }

    // Item k is column k with weight w[k], and without flags each item counts when its column is
    // 1. Row 0 is passed as the row under examination, so logic added with row 0 is its own.
    double Bound(const std::vector<double>& w, double cap, bool upper, std::vector<int> flags = {}) {
        std::vector<int> cols;
        for (std::size_t k = 0; k < w.size(); ++k) cols.push_back(static_cast<int>(k));
        if (flags.empty()) flags.assign(w.size(), 0);
        // New for each call, so that marks left by one bound cannot affect the next.
        KnapsackLogicScratch scratch(&tools);
        return KnapsackLogicBound(scratch, Cliques(), Covers(), 0, m, static_cast<int>(w.size()), cols.data(),
                                  flags.data(), w.data(), 100, cap, 1e-6, upper);
    }
};

// Only the larger of items 0 and 1 can count, which gives 5, and item 2 adds its full 3.
TEST_F(LogicBoundTest, CliqueOfAnotherRow) {
    AddLogic(Cliques(), tools, m, {0, 1}, {0, 0}, 1, 2);
    EXPECT_DOUBLE_EQ(Bound({5, 4, 3}, 0, true), 8);
    // Cliques of the row itself are not used.
    AddLogic(Cliques(), tools, m, {1, 2}, {0, 0}, 1, 0);
    EXPECT_DOUBLE_EQ(Bound({5, 4, 3}, 0, true), 8);
}

// At most two of the three can be 1, so the two largest weights, 6 + 5, remain of the total 12. A
// cover tied to no row applies on both sides, even with a capacity far above the total.
TEST_F(LogicBoundTest, CoverWithoutRow) {
    AddLogic(Covers(), tools, m, {0, 1, 2}, {0, 0, 0}, 2, -1);
    EXPECT_DOUBLE_EQ(Bound({6, 5, 1}, 100, true), 11);
    EXPECT_DOUBLE_EQ(Bound({6, 5, 1}, 100, false), 11);
}

// The clique takes 5 for items 0 and 1, and item 2 adds 3 once. The cover with limit 0 forces
// items 1 and 2 to 0, so the true maximum is 5; the bound 8 is valid without being the smallest
// possible.
TEST_F(LogicBoundTest, ItemCountedOnceAcrossStages) {
    AddLogic(Cliques(), tools, m, {0, 1}, {0, 0}, 1, 2);   // stage 1 counts items 0 and 1
    AddLogic(Cliques(), tools, m, {0, 2}, {0, 0}, 1, -1);  // stage 3 sees item 2 alone
    AddLogic(Covers(), tools, m, {1, 2}, {0, 0}, 0, -1);   // stage 4 sees item 2 alone
    EXPECT_DOUBLE_EQ(Bound({5, 4, 3}, 0, true), 8);
}

// With capacity 0 the total 12 lies above it, so the cover of row 2 is applied and leaves the
// largest weight, 5. With capacity 12 the total is not above it, and on the lower side such covers
// are not used, so both give 12.
TEST_F(LogicBoundTest, CoversOfOtherRowsOnlyOnTheUpperSideAboveCapacity) {
    AddLogic(Covers(), tools, m, {0, 1, 2}, {0, 0, 0}, 1, 2);
    EXPECT_DOUBLE_EQ(Bound({5, 4, 3}, 0, true), 5);
    EXPECT_DOUBLE_EQ(Bound({5, 4, 3}, 12, true), 12);  // the cliques already reach the capacity
    EXPECT_DOUBLE_EQ(Bound({5, 4, 3}, 0, false), 12);
}

TEST_F(LogicBoundTest, ComplementedLiterals) {
    // At most one of 1 - x0, 1 - x1 is 1: matches items of flag 1 only.
    AddLogic(Cliques(), tools, m, {0, 1}, {1, 1}, 1, 2);
    EXPECT_DOUBLE_EQ(Bound({5, 4}, 0, true, {1, 1}), 5);
    // The clique means x0 + x1 >= 1, which allows both columns at 1, so items counted at 1 keep
    // their full 5 + 4.
    EXPECT_DOUBLE_EQ(Bound({5, 4}, 0, true, {0, 0}), 9);
}

// With an empty store no item is restricted, and the bound falls back to the plain sum of the
// weights.
TEST_F(LogicBoundTest, NothingReturnedGivesTotalWeight) {
    EXPECT_DOUBLE_EQ(Bound({5, 4, 3}, 0, true), 12);
}

// The largest weighted sum over the 0/1 points of n items that keep every logic row
// (cols, flags, rhs): at most rhs of the literals are 1.
struct LogicRow {
    // Parallel vectors: flags[k] is 1 where the literal is the complement of column cols[k].
    std::vector<int> cols, flags;
    int rhs;
};

// Bit j of point is the value of column j. An empty list of rows accepts every point, which the
// tests rely on when no logic was added.
bool Keeps(const std::vector<LogicRow>& logic, unsigned point) {
    for (const LogicRow& l : logic) {
        int ones = 0;
        for (std::size_t k = 0; k < l.cols.size(); ++k) {
            const int x = (point >> l.cols[k]) & 1;
            ones += l.flags[k] == 0 ? x : 1 - x;
        }
        if (ones > l.rhs) return false;
    }
    return true;
}

// Compares the bound with full enumeration: whatever stages and logic were used, it must not fall
// below the weight of a 0/1 point that satisfies all the logic.
TEST(KnapsackLogicValidityTest, BoundAtLeastEveryFeasiblePoint) {
    std::mt19937 rng(4211);
    for (int trial = 0; trial < 150; ++trial) {
        SCOPED_TRACE(trial);
        // Between 2 and 14 columns, so at most 16384 points are enumerated in a trial.
        const int n = 2 + static_cast<int>(rng() % 13);
        MipPresolveProblem t;
        t.SetUpMip({{TvoBndUp, 0, 1, 0}, {TvoBndUp, 0, 1, 0}, {TvoBndUp, 0, 1, 0}},
                   std::vector<LpItem>(static_cast<std::size_t>(n), LpItem{TvoBndRa, 0, 1, 0}),
                   Dense(3, std::vector<double>(static_cast<std::size_t>(n), 1.0)),
                   std::vector<char>(static_cast<std::size_t>(n), TvoVarTypeBin), false);
        t.presolve->SetLogics(new Logics(&t.tools, t.m, t.n));
        Logics& store = *t.presolve->GetLogics();
        std::vector<LogicRow> logic;
        const int numLogic = 1 + static_cast<int>(rng() % 6);
        for (int l = 0; l < numLogic; ++l) {
            LogicRow r;
            for (int j = 0; j < n; ++j)
                if (rng() % 3 == 0) {
                    r.cols.push_back(j);
                    r.flags.push_back(static_cast<int>(rng() % 4 == 0));
                }
            // Also protects the modulus below: with two literals or more, size - 1 is at least 1.
            if (r.cols.size() < 2) continue;
            const bool clique = rng() % 2 == 0;
            // A cover's limit runs from 0 to size - 2, so it excludes some points of its columns.
            // With five literals it is 0 to 3.
            r.rhs = clique ? 1 : static_cast<int>(rng() % (r.cols.size() - 1));
            const int row = static_cast<int>(rng() % 3) - 1;  // -1: derived from no row
            // The drawn values -1, 0 and 1 become -1, 1 and 2. Row 0, the row being bounded, is
            // left out as a source.
            AddLogic(clique ? store.GetCliqueGraph() : store.GetCoverGraph(), t.tools, t.m, r.cols, r.flags,
                     r.rhs, row < 0 ? -1 : row + 1);
            logic.push_back(r);
        }
        std::vector<int> cols, flags;
        std::vector<double> w;
        for (int j = 0; j < n; ++j) {
            cols.push_back(j);
            flags.push_back(static_cast<int>(rng() % 3 == 0));
            // Mixes whole weights from 1 to 9 with fractional ones from 0.25 to 10.24.
            w.push_back(rng() % 2 == 0 ? 1.0 + rng() % 9 : 0.25 + (rng() % 1000) / 100.0);
        }
        KnapsackLogicScratch scratch(&t.tools);
        const bool upper = rng() % 2 == 0;
        const double bound =
            KnapsackLogicBound(scratch, store.GetCliqueGraph(), store.GetCoverGraph(), 0, t.m, n, cols.data(),
                               flags.data(), w.data(), 100, static_cast<double>(rng() % 20), 1e-6, upper);
        // Stays 0 if the drawn logic admits no point, and the bound must then merely be
        // non-negative. The capacity plays no part in the enumeration, since the bound has to hold
        // for any capacity.
        double best = 0;
        for (unsigned p = 0; p < (1u << n); ++p) {
            if (!Keeps(logic, p)) continue;
            double s = 0;
            for (int k = 0; k < n; ++k) {
                const int x = (p >> k) & 1;
                if ((flags[static_cast<std::size_t>(k)] == 0 ? x : 1 - x) == 1)
                    s += w[static_cast<std::size_t>(k)];
            }
            best = std::max(best, s);
        }
        EXPECT_GE(bound, best - 1e-9);
    }
}

// Enumerates the points that satisfy the old row and the logic. Each of them must satisfy the new
// sides too, and one such point is enough to refute an infeasible verdict.
TEST(KnapsackLogicValidityTest, TightenedRowsKeepEveryFeasiblePoint) {
    std::mt19937 rng(4212);
    int tightened = 0;
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        const int n = 2 + static_cast<int>(rng() % 11);
        const bool fractional = trial % 2 == 1;
        std::vector<double> a(static_cast<std::size_t>(n));
        double pos = 0, neg = 0;
        for (double& v : a) {
            // Even trials draw whole coefficients from -10 to 10, odd ones hundredths from -10.00
            // to 10.00.
            v = fractional ? (static_cast<int>(rng() % 2001) - 1000) / 100.0
                           : static_cast<int>(rng() % 21) - 10;
            // A zero would drop the column from the row, so each column keeps a nonzero entry.
            if (v == 0) v = 1.5;
            (v > 0 ? pos : neg) += v;
        }
        const TvoBoundKey keys[] = {TvoBndUp, TvoBndLo, TvoBndRa, TvoBndFx};
        const TvoBoundKey key = keys[rng() % 4];
        // neg and pos are the smallest and largest value of the row over 0/1 points. The lower
        // side falls inside that span, while the upper side may lie beyond it and then restricts
        // nothing.
        double lo = neg + (pos - neg) * (rng() % 100) / 100.0;
        double up = lo + (pos - neg) * (rng() % 60) / 100.0;
        if (key == TvoBndFx) {
            // An equality through a point of the row.
            lo = 0;
            // Summing a random subset makes the equality reachable; an arbitrary right side would
            // rarely be hit by fractional coefficients.
            for (int k = 0; k < n; ++k)
                if (rng() % 2) lo += a[static_cast<std::size_t>(k)];
            up = lo;
        }
        const bool withLogic = rng() % 2 == 0;
        MipPresolveProblem t;
        // Row 0 has no entries and serves as the source of the clique, so that the clique belongs
        // to another row than the one examined, row 1.
        t.SetUpMip({{TvoBndUp, 0, 1, 0}, {key, lo, up, 0}},
                   std::vector<LpItem>(static_cast<std::size_t>(n), LpItem{TvoBndRa, 0, 1, 0}),
                   {std::vector<double>(static_cast<std::size_t>(n), 0.0), a},
                   std::vector<char>(static_cast<std::size_t>(n), TvoVarTypeBin), false);
        std::vector<LogicRow> logic;
        if (withLogic) {
            t.presolve->SetLogics(new Logics(&t.tools, t.m, t.n));
            LogicRow r;
            for (int j = 0; j < n; ++j)
                if (rng() % 2 == 0) {
                    r.cols.push_back(j);
                    r.flags.push_back(static_cast<int>(rng() % 4 == 0));
                }
            r.rhs = 1;
            if (r.cols.size() >= 2) {
                AddLogic(t.presolve->GetLogics()->GetCliqueGraph(), t.tools, t.m, r.cols, r.flags, 1, 0);
                // Recorded only when it was added to the store, so the enumeration and the run
                // work with the same restrictions.
                logic.push_back(r);
            }
        }
        int c1 = 0, c2 = 0, c3 = 0, c4 = 0, c5 = 0;
        t.presolve->KnapsackAdvanced(*t.work, t.presolve->stats_, c1, c2, c3, c4, c5);
        tightened += c1 + c3;
        const bool infeasible = !t.presolve->IsUndecided();
        // Read again after the run because the key can change: a range may become fixed and a
        // redundant row free, which leaves no side to check.
        const char newKey = t.cons.GetKeys()[1];
        for (unsigned p = 0; p < (1u << n); ++p) {
            if (!Keeps(logic, p)) continue;
            double s = 0;
            for (int k = 0; k < n; ++k) s += a[static_cast<std::size_t>(k)] * ((p >> k) & 1);
            const double tol = 1e-9 * (1 + std::fabs(s));
            // The small relative tolerance keeps points lying on a side, such as the one that
            // defined an equality, from being skipped through rounding.
            if ((HasLoBound(key) && s < lo - tol) || (HasUpBound(key) && s > up + tol)) continue;
            EXPECT_FALSE(infeasible) << "point " << p;
            if (HasLoBound(newKey)) {
                EXPECT_GE(s, t.cons.GetLos()[1] - 1e-6) << "point " << p;
            }
            if (HasUpBound(newKey)) {
                EXPECT_LE(s, t.cons.GetUps()[1] + 1e-6) << "point " << p;
            }
        }
    }
    // Without this count the loop would also pass if the reduction did nothing at all.
    EXPECT_GT(tightened, 40);
}

// Every allocation of a run failing in turn: the run raises code 2 and leaves nothing behind (the
// sanitizer build checks the leaks), until it has memory enough to finish.
TEST(KnapsackOutOfMemoryTest, EachFailingAllocationRaisesTwo) {
    bool finished = false;
    // Each round lets one later allocation fail, until k exceeds the number the run makes.
    for (long long k = 1; k <= 400 && !finished; ++k) {
        SCOPED_TRACE(k);
        MipPresolveProblem t;
        t.SetUpMip({{TvoBndUp, 0, 1, 0}, {TvoBndLo, 1, 0, 0}, {TvoBndUp, 0, 14, 0}, {TvoBndFx, 1, 1, 0}},
                   std::vector<LpItem>(5, LpItem{TvoBndRa, 0, 1, 0}),
                   {{1, 1, 0, 0, 0}, {1, 1, 0, 0, 0}, {0, 0, 3, 5, 7}, {1, 1, 0, 0, 0}},
                   std::vector<char>(5, TvoVarTypeBin), false);
        // Store and cliques are built before the failure is armed, so only allocations inside the
        // run are counted.
        t.presolve->SetLogics(new Logics(&t.tools, t.m, t.n));
        AddLogic(t.presolve->GetLogics()->GetCliqueGraph(), t.tools, t.m, {0, 1}, {0, 0}, 1, 0);
        AddLogic(t.presolve->GetLogics()->GetCliqueGraph(), t.tools, t.m, {0, 1}, {1, 1}, 1, 1);
        int c1 = 0, c2 = 0, c3 = 0, c4 = 0, c5 = 0;
        FailCountedAllocation(k);
        const int code = RaisedCode(
            [&] { t.presolve->KnapsackAdvanced(*t.work, t.presolve->stats_, c1, c2, c3, c4, c5); });
        // Disarmed at once, so that neither the checks nor the destruction of the problem can meet
        // the failure.
        FailCountedAllocation(0);
        if (code == 0) {
            finished = true;
            // The finishing run must do the full work: row 3 is freed through the two cliques, and
            // row 2 drops from 14 to 12.
            EXPECT_EQ(t.cons.GetKeys()[3], TvoBndFr);
            EXPECT_DOUBLE_EQ(t.cons.GetUps()[2], 12);
        } else {
            EXPECT_EQ(code, TvoRetSpace);
        }
    }
    // Fails if 400 rounds were not enough to get past the last allocation, in which case some of
    // them would have gone untried.
    EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace tvo

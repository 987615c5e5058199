// Coefficient strengthening and its tight-coefficient record: changed rows keep their integer
// points, and postsolve brings back the coefficients, bounds and activities in both matrices.
#include <gtest/gtest.h>

#include <vector>

#include "presolve/presolvenested.h"
#include "presolve/presolvetightcoeff.h"
#include "presolvemipfixture.h"

namespace tvo {
namespace {

// The tests strengthen coefficients of small rows, check the new row in the row-wise and the
// column-wise matrix, and undo the records to get the old row back. They work on three levels: the
// full scan, the knapsack step called alone, and the tight-coefficient record fed by hand. The
// scan changes the rows and pushes the records that postsolve later reverses, so most tests run
// set-up, strengthening, checks and UndoAll in that order. Tests on all-binary rows size the work
// memory before strengthening.
constexpr char kBin = TvoVarTypeBin;
constexpr char kCont = TvoVarTypeCont;
constexpr double kInfBound = 1e30;

class StrengthenProblem : public MipPresolveProblem {
public:
    // Returns the number of changed coefficients, removed ones included; a scan that finds nothing
    // returns 0.
    int Strengthen() { return presolve->PresolveDoCoeffStrengthen(*work, presolve->stats_, true); }
    std::vector<double> ColWiseRow(int i) { return DenseOf(cols)[static_cast<std::size_t>(i)]; }
    // The dense form of the row-wise matrix has the column as its outer index, so row i is
    // gathered across the outer vectors instead of being taken as one of them.
    std::vector<double> RowWiseRow(int i) {
        const Dense d = DenseOf(rows);
        std::vector<double> r;
        for (const auto& col : d) r.push_back(col[static_cast<std::size_t>(i)]);
        return r;
    }
    // Both copies must agree, so a change that reached only one matrix fails here. That rules this
    // check out right after the bare knapsack step, which changes the row-wise copy alone.
    void ExpectRow(int i, const std::vector<double>& expected) {
        EXPECT_EQ(ColWiseRow(i), expected);
        EXPECT_EQ(RowWiseRow(i), expected);
    }
};

class CoeffStrengthenTest : public ::testing::Test, public StrengthenProblem {};

TEST_F(CoeffStrengthenTest, UpperCaseShrinksBinaryCoefficientAndPostsolveRestoresIt) {
    // 5x + y <= 3, x binary, y in [0, 1]: 3x + y <= 1 has the same points.
    SetUpMip({{TvoBndUp, -kInfBound, 3, 0}}, {{TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}}, {{5, 1}},
             {kBin, kCont});
    const double xs0 = sol.GetXs()[0];
    const double x0 = sol.GetXx()[0];
    // With x = 0 the row reaches at most 1 against a side of 3, which leaves a slack of 2.
    // Coefficient and side both drop by it: 5 - 2 = 3 and 3 - 2 = 1. At x = 1 both forms ask for y
    // <= -2, and at x = 0 neither one binds.
    EXPECT_EQ(Strengthen(), 1);
    ExpectRow(0, {3, 1});
    EXPECT_DOUBLE_EQ(cons.GetUps()[0], 1.0);
    // The row activity contains 5x and now 3x, so the stored value must fall by 2 * x0 to keep
    // matching the matrix. The pooled solution needs the same shift.
    EXPECT_DOUBLE_EQ(sol.GetXs()[0], xs0 - 2 * x0);
    EXPECT_DOUBLE_EQ(pool.GetSolution(0).GetXs()[0], xs0 - 2 * x0);
    EXPECT_EQ(StackTypes(), std::vector<int>{ActTightCoeff});
    EXPECT_EQ(presolve->numTightCoeff_, 1);
    ExpectSumsFresh();
    CheckPresolveWork(*work, presolve->stats_, true);

    EXPECT_EQ(Strengthen(), 0);  // nothing left to move
    EXPECT_EQ(StackTypes(), std::vector<int>{ActTightCoeff});
    EXPECT_EQ(presolve->actionCount_[ActTightCoeff], 3);  // the record and both scans

    UndoAll();
    ExpectRow(0, {5, 1});
    EXPECT_DOUBLE_EQ(cons.GetUps()[0], 3.0);
    EXPECT_DOUBLE_EQ(sol.GetXs()[0], xs0);
    EXPECT_DOUBLE_EQ(pool.GetSolution(0).GetXs()[0], xs0);
}

TEST(CoeffStrengthenCases, IntegerColumnWithAFractionalBoundKeepsItsCoefficient) {
    // a·x + s·y against a one-sided bound, x integer, y in [0, 1]. The row side moves by the change
    // times x's bound, which must be a value x reaches: with x <= 1.5 the change would give
    // x + y <= 1.5 (or -x - y >= -1.5) and cut off (1, 1), which meets the row.
    struct Case {
        const char* what;
        LpItem row;
        double a, s;
        double up;  // x's upper bound
        int changes;
        double coef, side;  // x's coefficient and the row's side afterwards
    };
    // In the last case the row can reach 2 * 2 + 1 = 5, and one unit of x less gives 3, which is
    // 1.5 under the side. The coefficient becomes 2 - 1.5 = 0.5, and the side moves by 1.5 times
    // the bound 2, from 4.5 to 1.5. At x = 2 both forms leave y <= 0.5.
    const Case cases[] = {
        {"upper side, fractional bound", {TvoBndUp, -kInfBound, 3, 0}, 2, 1, 1.5, 0, 2, 3},
        {"lower side, fractional bound", {TvoBndLo, -3, kInfBound, 0}, -2, -1, 1.5, 0, -2, -3},
        {"upper side, integral bound", {TvoBndUp, -kInfBound, 4.5, 0}, 2, 1, 2, 1, 0.5, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StrengthenProblem t;
        t.SetUpMip({c.row}, {{TvoBndRa, 0, c.up, 0}, {TvoBndRa, 0, 1, 0}}, {{c.a, c.s}},
                   {TvoVarTypeInt, kCont});
        EXPECT_EQ(t.Strengthen(), c.changes);
        EXPECT_EQ(t.RowWiseRow(0)[0], c.coef);
        EXPECT_DOUBLE_EQ(c.row.key == TvoBndUp ? t.cons.GetUps()[0] : t.cons.GetLos()[0], c.side);
        t.ExpectSumsFresh();
    }
}

TEST_F(CoeffStrengthenTest, KnapsackStepAloneCutsTheLargestItem) {
    // 7x1 + 3x2 + 2x3 <= 8 on binaries: 4x1 + 3x2 + 2x3 <= 5.
    SetUpMip({{TvoBndUp, -kInfBound, 8, 0}}, {{TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}},
             {{7, 3, 2}}, {kBin, kBin, kBin});
    tools.GetMem()->SetSize(static_cast<unsigned long>(m), static_cast<unsigned long>(n),
                            static_cast<unsigned long>(m + n));
    // These buffers receive the old and new values, positions and sides of each change, in the
    // form the tight-coefficient record takes them. The copies made from oldV and rs share their
    // allocator.
    InternPresolve::Vec<double> oldV(MemStl<double>(&tools.GetMem()->GetMemAlloc(), MemStatPresolve));
    InternPresolve::Vec<double> newV(oldV), los(oldV), ups(oldV);
    InternPresolve::Vec<int> rs(MemStl<int>(&tools.GetMem()->GetMemAlloc(), MemStatPresolve));
    InternPresolve::Vec<int> cs(rs);
    long long removed = 0;
    const int before = presolve->actionCount_[41];
    // The other two items weigh 5 together, so the side of 8 has a slack of 3 when x1 = 0. Taking
    // 3 from both gives 7 - 3 = 4 and 8 - 3 = 5. Afterwards the slack is 5 - 5 = 0, and the second
    // call finds nothing to cut.
    EXPECT_EQ(presolve->DoEasyKnapsackTight(0, oldV, newV, rs, cs, los, ups, removed, *work, presolve->stats_,
                                            true),
              1);
    EXPECT_EQ(RowWiseRow(0), (std::vector<double>{4, 3, 2}));
    EXPECT_DOUBLE_EQ(cons.GetUps()[0], 5.0);
    EXPECT_EQ(oldV, (InternPresolve::Vec<double>(1, 7.0, oldV.get_allocator())));
    EXPECT_EQ(newV[0], 4.0);
    // The buffer keeps the side from before the cut, 8, while the row already has 5; an undo needs
    // the old one.
    EXPECT_EQ(ups[0], 8.0);
    EXPECT_EQ(removed, 0);
    // The column-wise copy follows only with the record, so the sums are checked by value.
    EXPECT_DOUBLE_EQ(static_cast<double>(work->actMax_[0]), 9.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(work->actMin_[0]), 0.0);
    // Nothing more to cut, still counted.
    EXPECT_EQ(presolve->DoEasyKnapsackTight(0, oldV, newV, rs, cs, los, ups, removed, *work, presolve->stats_,
                                            true),
              0);
    EXPECT_EQ(presolve->actionCount_[41], before + 2);
}

TEST_F(CoeffStrengthenTest, FullScanOnKnapsackRowMatchesKnapsackStep) {
    SetUpMip({{TvoBndUp, -kInfBound, 8, 0}}, {{TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}},
             {{7, 3, 2}}, {kBin, kBin, kBin});
    tools.GetMem()->SetSize(static_cast<unsigned long>(m), static_cast<unsigned long>(n),
                            static_cast<unsigned long>(m + n));
    // One change, not two: once x1 is cut to 4, neither the scan nor the knapsack step may cut the
    // row again.
    EXPECT_EQ(Strengthen(), 1);
    ExpectRow(0, {4, 3, 2});
    EXPECT_DOUBLE_EQ(cons.GetUps()[0], 5.0);
    UndoAll();
    ExpectRow(0, {7, 3, 2});
    EXPECT_DOUBLE_EQ(cons.GetUps()[0], 8.0);
}

TEST_F(CoeffStrengthenTest, RedundantSideIsDroppedBeforeTheCoefficientChanges) {
    // -10 <= 5x + y <= 3: the lower side never binds; the upper case gives 3x + y <= 1.
    SetUpMip({{TvoBndRa, -10, 3, 0}}, {{TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}}, {{5, 1}}, {kBin, kCont});
    EXPECT_EQ(Strengthen(), 1);
    // The lower side has to go first. Lowering 5 to 3 would change what that side demands at x =
    // 1, so only a one-sided row can take the new coefficient. The dropped side gets a record of
    // its own below the coefficient record.
    EXPECT_EQ(StackTypes(), (std::vector<int>{ActImpliedBndVar, ActTightCoeff}));
    EXPECT_EQ(cons.GetKeys()[0], TvoBndUp);
    ExpectRow(0, {3, 1});
    EXPECT_DOUBLE_EQ(cons.GetUps()[0], 1.0);
    ExpectSumsFresh();
    CheckPresolveWork(*work, presolve->stats_, true);
    UndoAll();
    ExpectRow(0, {5, 1});
    EXPECT_EQ(cons.GetKeys()[0], TvoBndRa);
    EXPECT_DOUBLE_EQ(cons.GetLos()[0], -10.0);
    EXPECT_DOUBLE_EQ(cons.GetUps()[0], 3.0);
}

TEST_F(CoeffStrengthenTest, KnapsackStepRemovesItemsThatAlwaysFit) {
    // 3x1 + 2x2 <= 6 on binaries never binds: both entries go, the row keeps 0 <= 1.
    SetUpMip({{TvoBndUp, -kInfBound, 6, 0}}, {{TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}}, {{3, 2}},
             {kBin, kBin});
    tools.GetMem()->SetSize(static_cast<unsigned long>(m), static_cast<unsigned long>(n),
                            static_cast<unsigned long>(m + n));
    // All items together weigh 5 and fit under 6, so each coefficient can drop to zero. The side
    // falls with them, 6 - 3 - 2 = 1, and both removals are counted.
    EXPECT_EQ(Strengthen(), 2);
    ExpectRow(0, {0, 0});
    EXPECT_DOUBLE_EQ(cons.GetUps()[0], 1.0);
    EXPECT_EQ(work->consCount_[0], 0);
    EXPECT_EQ(work->varsCount_[0], 0);
    EXPECT_EQ(work->varsCount_[1], 0);
    EXPECT_EQ(rows.ApiGetNz(), 0);
    EXPECT_EQ(cols.ApiGetNz(), 0);
    ExpectSumsFresh();
    UndoAll();
    ExpectRow(0, {3, 2});
    EXPECT_DOUBLE_EQ(cons.GetUps()[0], 6.0);
}

TEST_F(CoeffStrengthenTest, SmallCandidateRejectedByScanButKeptByKnapsackStep) {
    // 3x1 + 2x2 <= 4.99995: the scan's candidates are 5e-5 (rejected); the knapsack step keeps them.
    SetUpMip({{TvoBndUp, -kInfBound, 4.99995, 0}}, {{TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}}, {{3, 2}},
             {kBin, kBin});
    tools.GetMem()->SetSize(static_cast<unsigned long>(m), static_cast<unsigned long>(n),
                            static_cast<unsigned long>(m + n));
    // For x1 the slack is 4.99995 - 2 = 2.99995, which leaves 5e-5 and a side of 2. For x2 it is
    // then 2 - 5e-5 = 1.99995, which leaves 5e-5 again. The row still excludes just the point (1,
    // 1), as before.
    EXPECT_EQ(Strengthen(), 2);
    const std::vector<double> r = RowWiseRow(0);
    // The values are differences of much larger numbers, so they carry rounding and are compared
    // with a tolerance.
    EXPECT_NEAR(r[0], 5e-5, 1e-12);
    EXPECT_NEAR(r[1], 5e-5, 1e-12);
    EXPECT_EQ(work->consCount_[0], 2);
    UndoAll();
    ExpectRow(0, {3, 2});
    EXPECT_DOUBLE_EQ(cons.GetUps()[0], 4.99995);
}

TEST_F(CoeffStrengthenTest, SmallNonzeroCandidateIsRejected) {
    SetUpMip({{TvoBndRa, 5e-5, 5, 0}}, {{TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}}, {{2, 1}}, {kBin, kCont});
    const int before = presolve->actionCount_[ActTightCoeff];
    // At x = 1 a coefficient of 5e-5 would already meet the lower side, but a candidate that small
    // is refused. The upper side is redundant (3 against 5) and still stays, because without a
    // coefficient change no record is pushed at all.
    EXPECT_EQ(Strengthen(), 0);
    EXPECT_TRUE(StackTypes().empty());
    EXPECT_EQ(presolve->actionCount_[ActTightCoeff], before + 1);
    ExpectRow(0, {2, 1});
}

struct UnchangedCase {
    const char* name;
    char type;
    LpItem col;
    double coef;
};

TEST(CoeffStrengthenCases, ContinuousFixedAndTinyEntriesNeverChange) {
    // The row 5x + y <= 3 of the upper case, with y fixed near 0, would otherwise change.
    const UnchangedCase cases[] = {
        {"continuous", TvoVarTypeCont, {TvoBndRa, 0, 1, 0}, 5},
        {"semi-continuous", TvoVarTypeSemiCont, {TvoBndRa, 0, 1, 0}, 5},
        {"fixed", TvoVarTypeInt, {TvoBndFx, 1, 1, 0}, 5},
        {"tiny", TvoVarTypeInt, {TvoBndRa, 0, 1, 0}, 1e-10},
    };
    for (const UnchangedCase& c : cases) {
        SCOPED_TRACE(c.name);
        MipPresolveProblem p;
        // The side scales with the coefficient, 3 for 5 and 6e-11 for 1e-10, so the tiny entry
        // keeps the same proportion to its side as the others.
        p.SetUpMip({{TvoBndUp, -kInfBound, 3 * c.coef / 5, 0}}, {c.col, {TvoBndRa, 0, 1, 0}}, {{c.coef, 1}},
                   {c.type, kCont});
        EXPECT_EQ(p.presolve->PresolveDoCoeffStrengthen(*p.work, p.presolve->stats_, true), 0);
        EXPECT_TRUE(p.StackTypes().empty());
    }
}

// The record by itself: changes as the strengthening hands them over.
class TightCoeffTest : public ::testing::Test, public MipPresolveProblem {
public:
    void SetUpRow() {
        // x + y + 5z >= 1 (row 0) and x + z <= 4 (row 1).
        SetUpMip({{TvoBndLo, 1, kInfBound, 0}, {TvoBndUp, -kInfBound, 4, 0}},
                 {{TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}}, {{1, 1, 5}, {1, 0, 1}},
                 {kBin, kBin, kBin}, false);
        tools.GetMem()->SetSize(static_cast<unsigned long>(m), static_cast<unsigned long>(n),
                                static_cast<unsigned long>(m + n));
    }
    // Takes (i, j) out of the row-wise matrix as the strengthening does.
    void RemoveFromRow(int i, int j) {
        // The entry must be present, since the search has no other end. Only the row-wise copy
        // loses it; the column-wise copy is left for the record to change. Swapping it to the end
        // before dropping it changes the order of the row.
        const int* idx = rows.GetVecIdx(i);
        int t = 0;
        while (idx[t] != j) ++t;
        rows.SwapVecEntries(i, t, rows.GetVecLen(i) - 1);
        rows.DropLastVecEntry(i);
        rows.AddStoredNz(-1);
    }
    // The vectors run in parallel, one position per change: row, column, old value, new value and
    // the row's sides from before that change. UndoAll puts these sides back, so they must not be
    // the current ones.
    void Apply(std::vector<int> r, std::vector<int> c, std::vector<double> o, std::vector<double> nv,
               std::vector<double> lo, std::vector<double> up) {
        RunAndPush<PresolveTightCoeff>(*presolve, [&](PresolveTightCoeff& a) {
            a.Presolve(static_cast<int>(r.size()), r.data(), c.data(), o.data(), nv.data(), lo.data(),
                       up.data(), presolve->stats_, *work);
        });
    }
    std::vector<double> Col(int j) {
        const Dense d = DenseOf(cols);
        std::vector<double> v;
        for (const auto& row : d) v.push_back(row[static_cast<std::size_t>(j)]);
        return v;
    }
    std::vector<double> RowWise(int i) {
        const Dense d = DenseOf(rows);
        std::vector<double> r;
        for (const auto& col : d) r.push_back(col[static_cast<std::size_t>(i)]);
        return r;
    }
};

TEST_F(TightCoeffTest, RemovedEntryIsSwappedOutAndReinsertedInBothMatrices) {
    SetUpRow();
    RemoveFromRow(0, 2);
    // The row now has 0.5 while the record is given 1, so the final check proves that the bound
    // comes from the record.
    cons.SetLoI(0, 0.5);
    Apply({0}, {2}, {5}, {0}, {1}, {kInfBound});
    // Column 2 held rows 0 and 1. With row 0 gone, the entry of row 1 moves to the front and the
    // stored count drops from 5 to 4.
    EXPECT_EQ(cols.GetVecLen(2), 1);
    EXPECT_EQ(cols.GetVecIdx(2)[0], 1);
    EXPECT_EQ(cols.ApiGetNz(), 4);
    EXPECT_EQ(presolve->numTightCoeff_, 1);
    UndoAll();
    EXPECT_EQ(Col(2), (std::vector<double>{5, 1}));
    EXPECT_EQ(RowWise(0), (std::vector<double>{1, 1, 5}));
    EXPECT_DOUBLE_EQ(cons.GetLos()[0], 1.0);
}

TEST_F(TightCoeffTest, ChainOfChangesOnOneEntryRestoresTheFirstValue) {
    SetUpRow();
    RemoveFromRow(0, 2);
    // The entry goes from 5 to 3 to 0, with sides 1 and then 0.9. The undo has to run from the
    // last change to the first; the other way round it would end at 3 and 0.9.
    Apply({0, 0}, {2, 2}, {5, 3}, {3, 0}, {1, 0.9}, {kInfBound, kInfBound});
    UndoAll();
    EXPECT_EQ(Col(2), (std::vector<double>{5, 1}));
    EXPECT_EQ(RowWise(0), (std::vector<double>{1, 1, 5}));
    EXPECT_DOUBLE_EQ(cons.GetLos()[0], 1.0);
}

TEST_F(TightCoeffTest, NonzeroChangeIsUndoneInPlaceAndRowKeysFollowTheActivity) {
    SetUpRow();
    rows.ModifyVecVal(0)[2] = 3;  // the row-wise copy as the strengthening leaves it
    Apply({0, 1}, {2, 2}, {5, 1}, {3, 2}, {1, -kInfBound}, {kInfBound, 4});
    EXPECT_EQ(Col(2), (std::vector<double>{3, 2}));
    // Row 0 nonbasic at its bound before; row 1 basic.
    sol.ModifyXx()[2] = 1;
    sol.ModifyXs()[0] = 1;
    sol.ModifyKs()[0] = TvoStaLo;
    sol.ModifyXs()[1] = 3;
    sol.ModifyKs()[1] = TvoStaBa;
    UndoAll();
    EXPECT_EQ(Col(2), (std::vector<double>{5, 1}));
    EXPECT_EQ(RowWise(0), (std::vector<double>{1, 1, 5}));
    EXPECT_EQ(cols.GetVecIdx(2)[0], 0);  // kept its position
    // Postsolve adds (old - new) * x to the activities: 1 + (5 - 3) * 1 = 3 for row 0 and 3 + (1 -
    // 2) * 1 = 2 for row 1. Row 0 has thereby left its lower bound of 1 and can't stay keyed at
    // it, so it becomes superbasic. A basic row needs no such change.
    EXPECT_DOUBLE_EQ(sol.GetXs()[0], 3.0);
    EXPECT_EQ(sol.GetKs()[0], TvoStaSb);
    EXPECT_DOUBLE_EQ(sol.GetXs()[1], 2.0);
    EXPECT_EQ(sol.GetKs()[1], TvoStaBa);
    EXPECT_DOUBLE_EQ(sol.GetXx()[2], 1.0);
}

TEST_F(TightCoeffTest, NonbasicRowAtItsBoundKeepsItsKey) {
    SetUpRow();
    rows.ModifyVecVal(0)[2] = 3;
    Apply({0}, {2}, {5}, {3}, {1}, {kInfBound});
    // With x at 0 the restored coefficient adds nothing, so the activity stays at the bound 1 and
    // the nonbasic key remains right.
    sol.ModifyXx()[2] = 0;
    sol.ModifyXs()[0] = 1;
    sol.ModifyKs()[0] = TvoStaLo;
    UndoAll();
    EXPECT_EQ(sol.GetKs()[0], TvoStaLo);
}

TEST(StrengthSortTest, FirstIntDescPutsLargerKeyFirst) {
    // The comparison gets plain pointers and goes by the leading int, so a record type of any
    // other layout after that int will do.
    struct Rec {
        int key;
        int pad;
        double v;
    };
    const Rec a{7, 0, 0}, b{3, 0, 0};
    EXPECT_TRUE(FirstIntDesc(&a, &b));
    EXPECT_FALSE(FirstIntDesc(&b, &a));
    // Equal keys must compare false in both directions, as a strict ordering for sorting requires.
    EXPECT_FALSE(FirstIntDesc(&a, &a));
    // The two records tie in the second field and differ in the first (0 and 1) and the third (2
    // and 1), so the position order and the other two orders put them in opposite sequence.
    StrengthSortStruct x{0, 1, 2, 0, 0, 0, 0}, y{1, 1, 1, 0, 0, 0, 0};
    EXPECT_TRUE(StrengthSortByCol(y, x));
    EXPECT_TRUE(StrengthSortByRow(y, x));
    EXPECT_TRUE(StrengthSortByPos(x, y));
}

}  // namespace
}  // namespace tvo

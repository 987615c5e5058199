// Adding constraints and variables, replacing the whole problem, whole-family attribute setters.
#include <cmath>
#include <functional>
#include <limits>

#include "build_testutil.h"

namespace tvo {
namespace {

// Bounds are given as IEEE infinities, and tests expect them back unchanged.
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Covers calls that add rows and columns or replace the whole problem. Tests pass compressed
// arrays (begin, index, value), then look at the matrix, the item data, the working solution and
// the pool through ModelPeer. Refusals are judged by comparing snapshots, since a failed call must
// leave no partial addition.
class AddTest : public BuildTest {};

TEST_P(AddTest, IntBeginArrayAddsTheSameRowsAsTheWideOne) {
    // The variables must exist first: a row may only name existing columns, and these rows use 0
    // to 4.
    ASSERT_EQ(TvoAddEmptyVars(model_, 5), TvoRetOk);
    const TvoBoundKey keys[] = {TvoBndUp, TvoBndFx};
    const double lo[] = {-kInf, 2.0};
    const double up[] = {4.0, 2.0};
    const int idx[] = {0, 4, 1, 2, 3};
    const double val[] = {1.5, -2.0, 3.0, 4.0, 5.0};
    // One entry more than there are rows: row 0 owns entries 0 and 1, row 1 owns entries 2 to 4,
    // and the final 5 closes the last row.
    const int begin32[] = {0, 2, 5};
    ASSERT_EQ(TvoAddConsEx(model_, 2, keys, lo, up, begin32, idx, val), TvoRetOk);
    const long long begin64[] = {0, 2, 5};
    ASSERT_EQ(TvoAddConsEx64(model_, 2, keys, lo, up, begin64, idx, val), TvoRetOk);

    int m = 0;
    ASSERT_EQ(TvoGetCons(model_, &m), TvoRetOk);
    ASSERT_EQ(m, 4);
    const Entries row0 = {{0, 1.5}, {4, -2.0}};
    const Entries row1 = {{1, 3.0}, {2, 4.0}, {3, 5.0}};
    // Rows 0 and 1 came from the int array, rows 2 and 3 from the long long one; both pairs must
    // be identical.
    for (int base : {0, 2}) {
        EXPECT_EQ(RowOf(ModelPeer::A(M()), base), row0);
        EXPECT_EQ(RowOf(ModelPeer::A(M()), base + 1), row1);
        EXPECT_EQ(ItemOf(ModelPeer::ConsData(M()), base),
                  (ItemData{TvoVarTypeCont, TvoBndUp, 0.0, -kInf, 4.0, 1.0}));
        EXPECT_EQ(ItemOf(ModelPeer::ConsData(M()), base + 1),
                  (ItemData{TvoVarTypeCont, TvoBndFx, 0.0, 2.0, 2.0, 1.0}));
    }
}

TEST_P(AddTest, BoundsAreStoredAsGivenWhateverTheKey) {
    // Even an item without entries needs non-null index and value arrays, because the single-item
    // calls refuse null with a count of 0.
    const int none[1] = {0};
    const double noval[1] = {0.0};
    // The lower bound lies above the upper one, and the key names only the lower; both numbers are
    // stored all the same.
    ASSERT_EQ(TvoAddCon(model_, TvoBndLo, 5.0, -3.0, 0, none, noval), TvoRetOk);
    // A free variable with its infinities reversed is neither refused nor normalised.
    ASSERT_EQ(TvoAddVar(model_, 2.5, TvoBndFr, kInf, -kInf, 0, none, noval), TvoRetOk);
    EXPECT_EQ(ItemOf(ModelPeer::ConsData(M()), 0), (ItemData{TvoVarTypeCont, TvoBndLo, 0.0, 5.0, -3.0, 1.0}));
    EXPECT_EQ(ItemOf(ModelPeer::VarsData(M()), 0),
              (ItemData{TvoVarTypeCont, TvoBndFr, 2.5, kInf, -kInf, 1.0}));
    // The compact per-item record agrees with the arrays.
    const RowColElem& e = ModelPeer::VarsData(M()).GetElems()[0];
    EXPECT_EQ(e.key, TvoBndFr);
    EXPECT_EQ(e.c, 2.5);
    EXPECT_EQ(e.lo, kInf);
}

TEST_P(AddTest, ItemsWithoutDataGetTheDefaults) {
    // Starts with two constraints and no variables, so the added columns have indices 0 to 2 and
    // may use rows 0 and 1.
    Build(2, 0);
    // Column 0 takes one entry, 7.0 in row 1. Column 1 takes the next two, 8.0 in row 0 and 9.0 in
    // row 1.
    const long long begin[] = {0, 1, 3};
    const int idx[] = {1, 0, 1};
    const double val[] = {7.0, 8.0, 9.0};
    // Objective, keys and both bounds are all null together, which asks for defaults; leaving out
    // just the objective is refused in the next test.
    ASSERT_EQ(TvoAddVarsEx64(model_, 2, nullptr, nullptr, nullptr, nullptr, begin, idx, val), TvoRetOk);
    ASSERT_EQ(TvoAddEmptyVars(model_, 1), TvoRetOk);
    ASSERT_EQ(TvoAddEmptyCons(model_, 1), TvoRetOk);
    // By default an item is continuous with a lower-bound key, and its objective and both bounds
    // are 0. Empty items and items added with null data must agree on this.
    const ItemData byDefault{TvoVarTypeCont, TvoBndLo, 0.0, 0.0, 0.0, 1.0};
    for (int j = 0; j < 3; ++j) EXPECT_EQ(ItemOf(ModelPeer::VarsData(M()), j), byDefault);
    // Index 2 is the constraint added by TvoAddEmptyCons, after the two from Build.
    EXPECT_EQ(ItemOf(ModelPeer::ConsData(M()), 2), byDefault);
    EXPECT_EQ(ColOf(ModelPeer::A(M()), 0), (Entries{{1, 7.0}}));
    EXPECT_EQ(ColOf(ModelPeer::A(M()), 1), (Entries{{0, 8.0}, {1, 9.0}}));
    EXPECT_TRUE(ColOf(ModelPeer::A(M()), 2).empty());
    EXPECT_TRUE(RowOf(ModelPeer::A(M()), 2).empty());
    // New items are unnamed.
    int len = -1;
    EXPECT_EQ(TvoGetNameLengthVarsIW(model_, 2, &len), TvoRetOk);
    EXPECT_EQ(len, 0);
}

TEST_P(AddTest, RefusedCallsLeaveTheModelAsItWas) {
    // Fixes the limits used by the bad arrays below: column indices run from 0 to 2 and row
    // indices from 0 to 1.
    Build(2, 3);
    const TvoBoundKey lo5[] = {static_cast<TvoBoundKey>(5), TvoBndLo};
    const TvoBoundKey loNeg[] = {static_cast<TvoBoundKey>(-1), TvoBndLo};
    const TvoBoundKey keys[] = {TvoBndLo, TvoBndLo};
    const double b[] = {0.0, 0.0};
    const double bNaN[] = {0.0, kNaN};
    const int idx[] = {0, 1, 2, 0, 1};
    const int idxTooLarge[] = {0, 3, 2, 0, 1};
    const int idxNegative[] = {0, -1, 2, 0, 1};
    // Both entries of row 0 name column 0; row 1 is valid.
    const int idxRepeated[] = {0, 0, 2, 0, 1};
    const double val[] = {1, 2, 3, 4, 5};
    // The NaN belongs to the second row, so the first would already have been added if rows were
    // checked one by one.
    const double valNaN[] = {1, 2, 3, kNaN, 5};
    const long long ok[] = {0, 2, 5};
    // The first begin must be 0; a matrix starting at entry 1 is refused even though the rest
    // increases.
    const long long first1[] = {0 + 1, 2, 5};
    // The start of the second row is negative, which gives the index code rather than the begin
    // code.
    const long long negative[] = {0, -5, 3};
    const long long decreasing[] = {0, 3, 1};
    // With a single row, -5 is the closing end and not the start of a row, so the result is the
    // begin code, unlike the two-row case above.
    const long long oneNegative[] = {0, -5};
    const int ok32[] = {0, 2, 5};
    const double obj[] = {1.0, 1.0};
    const double obj3[] = {1, 2, 3};
    const TvoBoundKey keys3[] = {TvoBndLo, TvoBndLo, TvoBndLo};
    const double b3[] = {0, 0, 0};
    const long long colsBegin[] = {0, 1, 2};
    // Row 2 equals the number of constraints and is therefore just out of range.
    const int colsIdx[] = {0, 2};
    const int none[1] = {0};
    struct Case {
        const char* what;
        std::function<int()> call;
        int code;
        // Marks faults that are looked for only in debug mode. Without it the call would succeed
        // and change the model.
        bool debugOnly;
    };
    TvoModel h = model_;
    const Case cases[] = {
        {"key 5", [&] { return TvoAddConsEx64(h, 2, lo5, b, b, ok, idx, val); }, TvoRetIndexLarge, false},
        {"key -1", [&] { return TvoAddConsEx64(h, 2, loNeg, b, b, ok, idx, val); }, TvoRetIndexSmall, false},
        {"begin[0] = 1", [&] { return TvoAddConsEx64(h, 2, keys, b, b, first1, idx, val); }, TvoRetBeginWrong,
         false},
        {"negative begin", [&] { return TvoAddConsEx64(h, 2, keys, b, b, negative, idx, val); },
         TvoRetIndexSmall, false},
        {"decreasing begin", [&] { return TvoAddConsEx64(h, 2, keys, b, b, decreasing, idx, val); },
         TvoRetBeginWrong, false},
        {"one item ending below 0", [&] { return TvoAddConsEx64(h, 1, keys, b, b, oneNegative, idx, val); },
         TvoRetBeginWrong, false},
        {"index = number of variables",
         [&] { return TvoAddConsEx64(h, 2, keys, b, b, ok, idxTooLarge, val); }, TvoRetIndexLarge, false},
        {"negative index", [&] { return TvoAddConsEx64(h, 2, keys, b, b, ok, idxNegative, val); },
         TvoRetIndexSmall, false},
        {"negative count", [&] { return TvoAddConsEx64(h, -1, keys, b, b, ok, idx, val); }, TvoRetIndexSmall,
         false},
        {"null bounds", [&] { return TvoAddConsEx64(h, 2, keys, nullptr, b, ok, idx, val); }, TvoRetNullPtr,
         false},
        {"null int begin", [&] { return TvoAddConsEx(h, 2, keys, b, b, nullptr, idx, val); }, TvoRetNullPtr,
         false},
        {"negative count, int begin", [&] { return TvoAddConsEx(h, -2, keys, b, b, ok32, idx, val); },
         TvoRetIndexSmall, false},
        {"AddCon, nz 0, null idx", [&] { return TvoAddCon(h, TvoBndLo, 0, 0, 0, nullptr, nullptr); },
         TvoRetNullPtr, false},
        {"AddCon, negative nz", [&] { return TvoAddCon(h, TvoBndLo, 0, 0, -1, none, b); }, TvoRetBeginWrong,
         false},
        {"AddVar, key 5", [&] { return TvoAddVar(h, 0, static_cast<TvoBoundKey>(5), 0, 0, 0, none, b); },
         TvoRetIndexLarge, false},
        {"AddVarsEx64, only obj null",
         [&] { return TvoAddVarsEx64(h, 2, nullptr, keys, b, b, colsBegin, colsIdx, val); }, TvoRetNullPtr,
         false},
        {"AddVarsEx64, index = number of constraints",
         [&] { return TvoAddVarsEx64(h, 2, obj, keys, b, b, colsBegin, colsIdx, val); }, TvoRetIndexLarge,
         false},
        {"AddEmptyCons(-1)", [&] { return TvoAddEmptyCons(h, -1); }, TvoRetIndexSmall, false},
        {"AddEmptyVars(-1)", [&] { return TvoAddEmptyVars(h, -1); }, TvoRetIndexSmall, false},
        {"SetAllData, m < 0",
         [&] { return TvoSetAllData(h, -1, 3, 0, keys, b, b, keys3, obj3, b3, b3, 0, ok32, idx, val); },
         TvoRetIndexSmall, false},
        {"SetAllData64, key -1",
         [&] { return TvoSetAllData64(h, 2, 3, 0, loNeg, b, b, keys3, obj3, b3, b3, 0, ok, idx, val); },
         TvoRetIndexSmall, false},
        {"SetAllData64, repeated index in a row",
         [&] {
             // Replacing the whole problem refuses a repeated index in both modes, while adding
             // rows does so only in debug mode, as the entry further down shows.
             return TvoSetAllData64(h, 2, 3, 0, keys, b, b, keys3, obj3, b3, b3, 0, ok, idxRepeated, val);
         },
         TvoRetIndexDup, false},
        {"NaN bound", [&] { return TvoAddConsEx64(h, 2, keys, bNaN, b, ok, idx, val); }, TvoRetNan, true},
        {"NaN coefficient", [&] { return TvoAddConsEx64(h, 2, keys, b, b, ok, idx, valNaN); }, TvoRetNan,
         true},
        {"repeated index in a row", [&] { return TvoAddConsEx64(h, 2, keys, b, b, ok, idxRepeated, val); },
         TvoRetIndexDup, true},
        {"SetAllData, NaN objective",
         [&] {
             const double objNaN[] = {1, kNaN, 3};
             return TvoSetAllData(h, 2, 3, 0, keys, b, b, keys3, objNaN, b3, b3, 0, ok32, idx, val);
         },
         TvoRetNan, true},
    };
    // Taken once for all cases: every call must fail, so the model has to equal this same snapshot
    // after each of them.
    const Snapshot before = Snap(M());
    for (const Case& c : cases) {
        // Running such a case without debug mode would store the data and spoil the snapshot
        // comparison for all later cases.
        if (c.debugOnly && !Debug()) continue;
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), c.code);
        EXPECT_TRUE(Snap(M()) == before);
        // A refused SetAllData must not have thrown the old problem away first, so its arguments
        // are checked before anything is cleared.
        EXPECT_FALSE(ModelPeer::Cleared(M()));
    }
}

// The NaN and repeated-index scans cost a pass over the data, so only debug mode runs them; without
// it the row is stored as given.
TEST_P(AddTest, NaNAndRepeatedIndicesAreRefusedOnlyInDebugMode) {
    ASSERT_EQ(TvoAddEmptyVars(model_, 2), TvoRetOk);
    // The row has two faults, a repeated index and a NaN lower bound; debug mode reports the NaN.
    const int idx[] = {1, 1};
    const double val[] = {1.0, 2.0};
    if (Debug()) {
        EXPECT_EQ(TvoAddCon(model_, TvoBndLo, kNaN, 0.0, 2, idx, val), TvoRetNan);
        // The refusal comes before the row is appended, so the count is still 0.
        EXPECT_EQ(ModelPeer::NumCons(M()), 0);
        return;
    }
    EXPECT_EQ(TvoAddCon(model_, TvoBndLo, kNaN, 0.0, 2, idx, val), TvoRetOk);
    EXPECT_TRUE(std::isnan(ModelPeer::ConsData(M()).GetLos()[0]));
}

TEST_P(AddTest, EmptyAdditionsReadNoArrayAndMarkThePoolUnknown) {
    // Given a known status first, so that the change to unknown is visible.
    ModelPeer::Pool(M()).SetSolStatus(TvoSolStatOpt);
    EXPECT_EQ(TvoAddEmptyCons(model_, 0), TvoRetOk);
    // With a count of 0 even the begin array may be null, although it is required as soon as there
    // is one row.
    EXPECT_EQ(TvoAddConsEx(model_, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), TvoRetOk);
    EXPECT_EQ(TvoAddVarsEx64(model_, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              TvoRetOk);
    // Adding nothing still counts as a change for the pool: its optimal status is gone after these
    // calls.
    EXPECT_EQ(ModelPeer::Pool(M()).GetSolStatus(), TvoSolStatUnk);
    EXPECT_EQ(ModelPeer::NumCons(M()), 0);
    EXPECT_EQ(ModelPeer::NumVars(M()), 0);
}

TEST_P(AddTest, AddingToASolvedModelKeepsItsStatusAndMakesNewRowsBasic) {
    Build(2, 3);
    // The reference is used again after rows and columns are added, so the checks below see the
    // same solution object after it has grown.
    Sol<double>& sol = ModelPeer::GetSol(M());
    // Gives the variables 0.5, 1.5 and 2.5, distinct values that show whether old entries survive
    // the resizing.
    for (int j = 0; j < 3; ++j) sol.ModifyXx()[j] = j + 0.5;
    sol.SetSolStatus(TvoSolStatOpt);
    // Stores a solution in the pool, so that the test can follow both it and the working solution
    // through the additions.
    ASSERT_TRUE(ModelPeer::Pool(M()).Add(sol, ModelPeer::ConsData(M()), ModelPeer::VarsData(M()), 0.0, 0, 0,
                                         SolFoundGiven, false));
    ModelPeer::Pool(M()).SetSolStatus(TvoSolStatOpt);

    const int idx[] = {0, 2};
    const double val[] = {1.0, 1.0};
    ASSERT_EQ(TvoAddCon(model_, TvoBndUp, 0.0, 4.0, 2, idx, val), TvoRetOk);
    // The working solution keeps its optimal status, whereas the pool and the solution stored in
    // it fall back to unknown.
    EXPECT_EQ(sol.GetSolStatus(), TvoSolStatOpt);
    EXPECT_EQ(sol.GetNumCons(), 3);
    // The new row gets index 2 and enters as basic with zero activity and zero dual value, so the
    // old part of the solution needs no change.
    EXPECT_EQ(sol.GetKs()[2], TvoStaBa);
    EXPECT_EQ(sol.GetXs()[2], 0.0);
    EXPECT_EQ(sol.GetY()[2], 0.0);
    EXPECT_EQ(sol.GetXx()[1], 1.5);
    SolutionPool& pool = ModelPeer::Pool(M());
    EXPECT_EQ(pool.GetSolStatus(), TvoSolStatUnk);
    // The pooled solution is not dropped; it is extended to the new number of constraints.
    ASSERT_EQ(pool.GetSize(), 1);
    EXPECT_EQ(pool.GetSolution(0).GetSolStatus(), TvoSolStatUnk);
    EXPECT_EQ(pool.GetSolution(0).GetNumCons(), 3);

    // Only the first index and value are read, as the count is 1: the new column has 1.0 in row 0.
    ASSERT_EQ(TvoAddVar(model_, 1.0, TvoBndLo, 0.0, 0.0, 1, idx, val), TvoRetOk);
    EXPECT_EQ(pool.GetSolution(0).GetNumVars(), 4);
    EXPECT_EQ(sol.GetXx()[3], 0.0);
}

TEST_P(AddTest, SetAllDataTakesRowsOrColumnsAndLeavesNothingElse) {
    // The matrix [[1 0 2] [0 3 4]] by rows and by columns.
    const TvoBoundKey conkeys[] = {TvoBndUp, TvoBndFx};
    const double conlo[] = {-kInf, 1.0};
    const double conup[] = {5.0, 1.0};
    const TvoBoundKey varkeys[] = {TvoBndLo, TvoBndRa, TvoBndFr};
    const double obj[] = {1.0, -2.0, 3.0};
    const double varlo[] = {0.0, -1.0, -kInf};
    const double varup[] = {0.0, 1.0, kInf};
    // By rows there are 2 + 1 begins and the indices are columns: row 0 has columns 0 and 2, row 1
    // has columns 1 and 2.
    const int rowBegin[] = {0, 2, 4};
    const int rowIdx[] = {0, 2, 1, 2};
    const double rowVal[] = {1.0, 2.0, 3.0, 4.0};
    // By columns there are 3 + 1 begins and the indices are rows. Column 2 owns entries 2 and 3,
    // the values 2.0 and 4.0.
    const int colBegin[] = {0, 1, 2, 4};
    const int colIdx[] = {0, 1, 0, 1};
    const double colVal[] = {1.0, 3.0, 2.0, 4.0};

    for (int orientation : {0, 1}) {
        SCOPED_TRACE(orientation);
        // Names, sets and a pooled solution that the call must not leave behind.
        Build(1, 4);
        ASSERT_EQ(TvoSetNameVarsI(model_, 0, "old"), TvoRetOk);
        ASSERT_EQ(TvoSetNameProb(model_, "old problem"), TvoRetOk);
        // Creates a set matrix, so the null check on it below is not met from the start.
        ASSERT_EQ(TvoAddEmptySos(model_, 2), TvoRetOk);
        ModelPeer::Pool(M()).Add(ModelPeer::GetSol(M()), ModelPeer::ConsData(M()), ModelPeer::VarsData(M()),
                                 0.0, 0, 0, SolFoundGiven, false);
        // The argument after the bounds of the variables gives the orientation: 0 reads the arrays
        // by rows, 1 by columns.
        const int r = orientation == 0 ? TvoSetAllData(model_, 2, 3, 7.5, conkeys, conlo, conup, varkeys, obj,
                                                       varlo, varup, 0, rowBegin, rowIdx, rowVal)
                                       : TvoSetAllData(model_, 2, 3, 7.5, conkeys, conlo, conup, varkeys, obj,
                                                       varlo, varup, 1, colBegin, colIdx, colVal);
        ASSERT_EQ(r, TvoRetOk);
        // The expected rows are the same in both passes, which proves that the column form is
        // transposed correctly.
        EXPECT_EQ(RowOf(ModelPeer::A(M()), 0), (Entries{{0, 1.0}, {2, 2.0}}));
        EXPECT_EQ(RowOf(ModelPeer::A(M()), 1), (Entries{{1, 3.0}, {2, 4.0}}));
        EXPECT_EQ(ModelPeer::ObjFix(M()), 7.5);
        EXPECT_EQ(ItemOf(ModelPeer::ConsData(M()), 0),
                  (ItemData{TvoVarTypeCont, TvoBndUp, 0.0, -kInf, 5.0, 1.0}));
        EXPECT_EQ(ItemOf(ModelPeer::VarsData(M()), 1),
                  (ItemData{TvoVarTypeCont, TvoBndRa, -2.0, -1.0, 1.0, 1.0}));
        EXPECT_EQ(ItemOf(ModelPeer::VarsData(M()), 2),
                  (ItemData{TvoVarTypeCont, TvoBndFr, 3.0, -kInf, kInf, 1.0}));
        EXPECT_EQ(ModelPeer::NumSos(M()), 0);
        // The set matrix itself must be gone, not merely hold no sets, because its width belonged
        // to the old 4 variables.
        EXPECT_EQ(ModelPeer::SosMat(M()), nullptr);
        EXPECT_EQ(ModelPeer::Pool(M()).GetSize(), 0);
        // The old problem name is replaced by the default name, not by an empty one.
        EXPECT_EQ(ModelPeer::ProbName(M()), L"TARVO_PROBLEM");
        EXPECT_EQ(NameOf(ModelPeer::VarsNames(M()), 0), L"");
        // Lets Build start the second orientation from an empty model.
        ASSERT_EQ(TvoClear(model_), TvoRetOk);
    }
}

TEST_P(AddTest, AddedVariablesWidenTheSetMatrix) {
    Build(1, 2);
    ASSERT_EQ(TvoAddEmptySos(model_, 1), TvoRetOk);
    ASSERT_EQ(TvoAddEmptyVars(model_, 2), TvoRetOk);
    const int none[1] = {0};
    const double noval[1] = {0.0};
    ASSERT_EQ(TvoAddVar(model_, 0.0, TvoBndLo, 0.0, 1.0, 0, none, noval), TvoRetOk);
    // The set matrix has one column per variable and must grow with each addition: 2 from Build, 2
    // empty ones and 1 with data make 5.
    EXPECT_EQ(ModelPeer::SosMat(M())->GetVars(), 5);
    // A set may name the new variables at once.
    const int members[] = {4, 3};
    const double weights[] = {1.0, 2.0};
    EXPECT_EQ(TvoSetSosI(model_, 0, 2, 1, members, weights), TvoRetOk);
}

INSTANTIATE_TEST_SUITE_P(DebugOffOn, AddTest, ::testing::Values(0, 1));

// Checks setters that write a whole family, or a range of rows or columns, on models from Build.
// An attribute must arrive both in its array and in the per-item record, since the two are stored
// separately and code may read either.
class AttrSetTest : public BuildTest {};

TEST_P(AttrSetTest, WholeFamilySettersWriteDataAndRecords) {
    Build(2, 2);
    const TvoBoundKey keys[] = {TvoBndFx, TvoBndFr};
    // Used for the constraints and the variables alike; item 0 gets a finite bound and item 1 an
    // infinite one.
    const double lo[] = {1.0, -kInf};
    const double up[] = {1.0, kInf};
    ASSERT_EQ(TvoSetKeyCons(model_, keys), TvoRetOk);
    ASSERT_EQ(TvoSetLoCons(model_, lo), TvoRetOk);
    ASSERT_EQ(TvoSetUpCons(model_, up), TvoRetOk);
    ASSERT_EQ(TvoSetLoVars(model_, lo), TvoRetOk);
    ASSERT_EQ(TvoSetObjFix(model_, -4.0), TvoRetOk);
    for (int i = 0; i < 2; ++i) {
        // Reads the record rather than the arrays, which would be out of step if a setter updated
        // only one of them.
        const RowColElem& e = ModelPeer::ConsData(M()).GetElems()[i];
        EXPECT_EQ(e.key, keys[i]);
        EXPECT_EQ(e.lo, lo[i]);
        EXPECT_EQ(e.up, up[i]);
        EXPECT_EQ(ModelPeer::ConsData(M()).GetKeys()[i], keys[i]);
        EXPECT_EQ(ModelPeer::VarsData(M()).GetElems()[i].lo, lo[i]);
    }
    EXPECT_EQ(ModelPeer::ObjFix(M()), -4.0);
}

TEST_P(AttrSetTest, RefusalsDependOnTheFamilySize) {
    // An empty family reads no array.
    EXPECT_EQ(TvoSetObjVars(model_, nullptr), TvoRetOk);
    EXPECT_EQ(TvoSetKeyCons(model_, nullptr), TvoRetOk);
    // From here on the families have 2 items, so the null arrays accepted above are refused.
    Build(2, 2);
    const Snapshot before = Snap(M());
    // The valid key at item 0 would be written if the array were not checked completely first.
    const TvoBoundKey bad[] = {TvoBndLo, static_cast<TvoBoundKey>(5)};
    const double nan2[] = {0.0, kNaN};
    EXPECT_EQ(TvoSetObjVars(model_, nullptr), TvoRetNullPtr);
    EXPECT_EQ(TvoSetUpCons(model_, nullptr), TvoRetNullPtr);
    EXPECT_EQ(TvoSetKeyVars(model_, bad), TvoRetIndexLarge);
    // Without debug mode the NaN would be stored and the snapshot comparison below would fail, so
    // the call is made only here.
    if (Debug()) {
        EXPECT_EQ(TvoSetLoVars(model_, nan2), TvoRetNan);
    }
    EXPECT_TRUE(Snap(M()) == before);
}

TEST_P(AttrSetTest, ReplacingRowsOrColumnsByRange) {
    Build(3, 3);
    // Begins count from the start of the range: row 1 takes entries 0 and 1, and row 2 starts and
    // ends at 2, which empties it.
    const long long begin[] = {0, 2, 2};
    const int idx[] = {2, 0};
    const double val[] = {5.0, 6.0};
    ASSERT_EQ(TvoSetAConsFromTo64(model_, 1, 3, begin, idx, val), TvoRetOk);
    // The indices were passed as 2, 0; each value must stay with its own index, 5.0 in column 2
    // and 6.0 in column 0.
    EXPECT_EQ(RowOf(ModelPeer::A(M()), 1), (Entries{{0, 6.0}, {2, 5.0}}));
    EXPECT_TRUE(RowOf(ModelPeer::A(M()), 2).empty());
    // Row 0 lies outside the range and keeps the entry from Build.
    EXPECT_EQ(RowOf(ModelPeer::A(M()), 0), (Entries{{1, 2.0}}));
    const long long colBegin[] = {0, 1};
    const int colIdx[] = {2};
    const double colVal[] = {-1.0};
    ASSERT_EQ(TvoSetAVarsFromTo64(model_, 0, 1, colBegin, colIdx, colVal), TvoRetOk);
    // Replacing column 0 also removes the 6.0 just written to row 1, because the new column has a
    // single entry, in row 2.
    EXPECT_EQ(ColOf(ModelPeer::A(M()), 0), (Entries{{2, -1.0}}));

    const Snapshot before = Snap(M());
    const int twice[] = {1, 1};
    // A repeated index is refused here in both modes, as it is when the whole problem is replaced.
    EXPECT_EQ(TvoSetAConsFromTo64(model_, 0, 1, begin, twice, val), TvoRetIndexDup);
    EXPECT_EQ(TvoSetAConsFromTo64(model_, 2, 1, begin, idx, val), TvoRetFromToWrong);
    // The end 4 exceeds the 3 rows; begin has only 3 entries, so the range must be refused before
    // they are read.
    EXPECT_EQ(TvoSetAConsFromTo64(model_, 0, 4, begin, idx, val), TvoRetIndexLarge);
    EXPECT_EQ(TvoSetAVarsFromTo64(model_, 0, 1, nullptr, idx, val), TvoRetNullPtr);
    // An empty range needs no arrays, while the one-column range above is refused for its null
    // begin.
    EXPECT_EQ(TvoSetAConsFromTo64(model_, 1, 1, nullptr, nullptr, nullptr), TvoRetOk);
    EXPECT_TRUE(Snap(M()) == before);
}

INSTANTIATE_TEST_SUITE_P(DebugOffOn, AttrSetTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace tvo

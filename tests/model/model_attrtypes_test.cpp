// Variable types and branch weights in every form.
#include <cstring>
#include <vector>

#include "model/model_attr_testutil.h"

namespace tvo {
namespace {

// Sets and reads types and branch weights on a model with 10 variables, through the single, list,
// range and whole-family forms. Ten variables leave untouched neighbours around the written ones.
// Tests read back through the public getters, and use the snapshot and item helpers where a call
// must leave other data alone.
class AttrTypesTest : public AttrTest {
protected:
    void SetUp() override {
        AttrTest::SetUp();
        Build(2, 10);
    }
    std::vector<TvoVarType> AllTypes() {
        // The getter fills one entry per variable, so this size must match the variable count
        // given to Build.
        std::vector<TvoVarType> t(10);
        // ASSERT macros return without a value and do not compile in a function that returns one,
        // hence EXPECT.
        EXPECT_EQ(TvoGetTypeVars(model_, t.data()), TvoRetOk);
        return t;
    }
    TvoProType ProbType() {
        // Starts as the mixed-integer type, so a getter that wrote nothing would fail the checks
        // for a linear problem.
        TvoProType t = TvoProTypeMip;
        EXPECT_EQ(TvoGetProbType(model_, &t), TvoRetOk);
        return t;
    }
};

// With ==, NaN would differ from itself and -0.0 would equal 0.0; comparing the bytes avoids both.
bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_P(AttrTypesTest, NewVariablesAreContinuousWithWeightOne) {
    for (int j = 0; j < 10; ++j) {
        // Both starting values differ from the expected defaults, so they cannot pass by being
        // left alone.
        TvoVarType t = TvoVarTypeBin;
        double w = 0.0;
        ASSERT_EQ(TvoGetTypeVarsI(model_, j, &t), TvoRetOk);
        ASSERT_EQ(TvoGetBranchWeightVarsI(model_, j, &w), TvoRetOk);
        EXPECT_EQ(t, TvoVarTypeCont);
        EXPECT_EQ(w, 1.0);
    }
}

TEST_P(AttrTypesTest, EveryTypeReadsBackThroughEveryForm) {
    const TvoVarType types[] = {TvoVarTypeCont, TvoVarTypeInt, TvoVarTypeBin, TvoVarTypeSemiCont,
                                TvoVarTypeSemiInt};
    // The five types go to variables 1, 3, 5, 7 and 9. The even ones keep the default, which shows
    // whether a write spills into a neighbour.
    for (int k = 0; k < 5; ++k) ASSERT_EQ(TvoSetTypeVarsI(model_, 2 * k + 1, types[k]), TvoRetOk);
    const std::vector<TvoVarType> all = AllTypes();
    for (int k = 0; k < 5; ++k) {
        const int j = 2 * k + 1;
        TvoVarType one = TvoVarTypeCont, listed[2] = {}, ranged[1] = {};
        // The same variable listed twice must fill both output entries.
        const int list[] = {j, j};
        ASSERT_EQ(TvoGetTypeVarsI(model_, j, &one), TvoRetOk);
        ASSERT_EQ(TvoGetTypeVarsIdx(model_, 2, list, listed), TvoRetOk);
        ASSERT_EQ(TvoGetTypeVarsFromTo(model_, j, j + 1, ranged), TvoRetOk);
        EXPECT_EQ(one, types[k]);
        EXPECT_EQ(all[j], types[k]);
        EXPECT_EQ(listed[0], types[k]);
        EXPECT_EQ(listed[1], types[k]);
        EXPECT_EQ(ranged[0], types[k]);
        EXPECT_EQ(all[j - 1], TvoVarTypeCont);
    }
}

TEST_P(AttrTypesTest, SettersOfEveryFormWriteTheAddressedVariables) {
    std::vector<TvoVarType> expected(10, TvoVarTypeInt);
    ASSERT_EQ(TvoSetTypeVars(model_, expected.data()), TvoRetOk);
    // Variable 3 is listed twice and the later entry wins: it ends as binary, not integer.
    // Variable 0 takes the third type.
    const int list[] = {3, 3, 0};
    const TvoVarType listed[] = {TvoVarTypeInt, TvoVarTypeBin, TvoVarTypeSemiInt};
    ASSERT_EQ(TvoSetTypeVarsIdx(model_, 3, list, listed), TvoRetOk);
    expected[3] = TvoVarTypeBin;
    expected[0] = TvoVarTypeSemiInt;
    const TvoVarType ranged[] = {TvoVarTypeCont, TvoVarTypeSemiCont};
    // Covers variables 8 and 9; the end may equal the variable count because it is exclusive.
    ASSERT_EQ(TvoSetTypeVarsFromTo(model_, 8, 10, ranged), TvoRetOk);
    expected[8] = TvoVarTypeCont;
    expected[9] = TvoVarTypeSemiCont;
    EXPECT_EQ(AllTypes(), expected);

    std::vector<double> weights(10);
    for (int j = 0; j < 10; ++j) weights[j] = 0.5 * j;
    ASSERT_EQ(TvoSetBranchWeightVars(model_, weights.data()), TvoRetOk);
    const double some[] = {-3.0, 0.0, kAttrInf};
    // Only the first two entries of each array are used. Variable 3 gets -3.0 and then 0.0, and
    // variable 0 keeps its weight.
    ASSERT_EQ(TvoSetBranchWeightVarsIdx(model_, 2, list, some), TvoRetOk);
    weights[3] = 0.0;
    // Passes the third value, infinity, as a one-element array for variable 5.
    ASSERT_EQ(TvoSetBranchWeightVarsFromTo(model_, 5, 6, some + 2), TvoRetOk);
    weights[5] = kAttrInf;
    ASSERT_EQ(TvoSetBranchWeightVarsI(model_, 9, -3.0), TvoRetOk);
    weights[9] = -3.0;
    double out[3] = {7.0, 7.0, 7.0};
    // Reads variables 2, 3 and 4, so 1.0, 0.0 and 2.0 are expected.
    ASSERT_EQ(TvoGetBranchWeightVarsFromTo(model_, 2, 5, out), TvoRetOk);
    EXPECT_EQ(out[0], weights[2]);
    EXPECT_EQ(out[1], weights[3]);
    EXPECT_EQ(out[2], weights[4]);
    std::vector<double> all(10);
    ASSERT_EQ(TvoGetBranchWeightVars(model_, all.data()), TvoRetOk);
    EXPECT_EQ(all, weights);
}

TEST_P(AttrTypesTest, WeightsAreStoredBitForBit) {
    // Weights are not screened: NaN, negative infinity and negative zero are accepted in debug
    // mode too, unlike NaN in bounds and objective coefficients.
    const double odd[] = {-0.0, kAttrNaN, -kAttrInf};
    const int list[] = {0, 1, 2};
    ASSERT_EQ(TvoSetBranchWeightVarsIdx(model_, 3, list, odd), TvoRetOk);
    double back[3];
    ASSERT_EQ(TvoGetBranchWeightVarsIdx(model_, 3, list, back), TvoRetOk);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(SameBits(back[k], odd[k])) << k;
}

TEST_P(AttrTypesTest, ATypeChangesNoBoundAndNoKey) {
    // Bounds -5 and 7 fit neither a binary variable nor a semi-continuous one starting at zero, so
    // any adjustment by the type setter would show.
    ASSERT_EQ(TvoSetLoVarsI(model_, 4, -5.0), TvoRetOk);
    ASSERT_EQ(TvoSetUpVarsI(model_, 4, 7.0), TvoRetOk);
    const ItemData before = ItemOf(Vars(), 4);
    for (TvoVarType t : {TvoVarTypeBin, TvoVarTypeSemiCont, TvoVarTypeSemiInt}) {
        ASSERT_EQ(TvoSetTypeVarsI(model_, 4, t), TvoRetOk);
        ItemData now = ItemOf(Vars(), 4);
        // Putting the old type back makes the comparison cover every field except the type.
        now.type = before.type;
        EXPECT_TRUE(now == before);
        EXPECT_EQ(Vars().GetElems()[4].lo, -5.0);
    }
}

TEST_P(AttrTypesTest, ProblemTypeFollowsTheTypes) {
    EXPECT_EQ(ProbType(), TvoProTypeLp);
    ASSERT_EQ(TvoSetTypeVarsI(model_, 6, TvoVarTypeInt), TvoRetOk);
    EXPECT_EQ(ProbType(), TvoProTypeMip);
    // The answer follows the current types: once the only integer variable is continuous again,
    // the problem is linear again.
    ASSERT_EQ(TvoSetTypeVarsI(model_, 6, TvoVarTypeCont), TvoRetOk);
    EXPECT_EQ(ProbType(), TvoProTypeLp);
    ASSERT_EQ(TvoSetTypeVarsI(model_, 6, TvoVarTypeSemiCont), TvoRetOk);
    // A semi-continuous variable alone does not make the problem mixed-integer.
    EXPECT_EQ(ProbType(), TvoProTypeLp);
}

TEST_P(AttrTypesTest, WritersMarkDerivedDataStaleUnlessEmpty) {
    Refresh();
    // The range from 4 to 4 is empty, so the null array is never read and nothing becomes stale;
    // the same goes for the list of length 0 and for the getter below.
    ASSERT_EQ(TvoSetTypeVarsFromTo(model_, 4, 4, nullptr), TvoRetOk);
    ASSERT_EQ(TvoSetBranchWeightVarsIdx(model_, 0, nullptr, nullptr), TvoRetOk);
    TvoVarType t;
    ASSERT_EQ(TvoGetTypeVarsI(model_, 0, &t), TvoRetOk);
    EXPECT_TRUE(KeyListsValid(Vars()) && StatsValid(Vars()));
    ASSERT_EQ(TvoSetBranchWeightVarsI(model_, 0, 2.0), TvoRetOk);
    // Even a weight, which changes neither key nor bound, invalidates both the key lists and the
    // statistics.
    EXPECT_FALSE(KeyListsValid(Vars()));
    EXPECT_FALSE(StatsValid(Vars()));
    // Restores the valid state, so the type setter is tested separately from the weight setter.
    Refresh();
    ASSERT_EQ(TvoSetTypeVarsI(model_, 0, TvoVarTypeInt), TvoRetOk);
    EXPECT_FALSE(KeyListsValid(Vars()));
    EXPECT_FALSE(StatsValid(Vars()));
    ASSERT_EQ(TvoClear(model_), TvoRetOk);
    Refresh();
    // After the clear there are no variables, so this whole-family call writes nothing and the
    // refreshed state remains valid.
    ASSERT_EQ(TvoSetBranchWeightVars(model_, nullptr), TvoRetOk);
    EXPECT_TRUE(KeyListsValid(Vars()) && StatsValid(Vars()));
}

TEST_P(AttrTypesTest, SettersLeaveTheSolutionAndInformationItems) {
    FakeSolve();
    ASSERT_EQ(TvoSetTypeVarsI(model_, 1, TvoVarTypeBin), TvoRetOk);
    ASSERT_EQ(TvoSetBranchWeightVarsI(model_, 1, 3.0), TvoRetOk);
    // Neither a type nor a weight discards the solution that was put in place.
    EXPECT_TRUE(StillSolved());
}

TEST_P(AttrTypesTest, RefusalsInEveryModeLeaveTheVariablesAsTheyWere) {
    const Snapshot before = Snap(M());
    TvoVarType types[3] = {TvoVarTypeInt, TvoVarTypeInt, TvoVarTypeInt};
    double weights[3] = {2.0, 2.0, 2.0};
    // Start and end may both equal the variable count; that is an empty range, not an index error.
    EXPECT_EQ(TvoSetTypeVarsFromTo(model_, 10, 10, types), TvoRetOk);
    // The range would need 8 types and the array holds 3, so the bounds must be refused before the
    // array is read.
    EXPECT_EQ(TvoSetTypeVarsFromTo(model_, 3, 11, types), TvoRetIndexLarge);
    EXPECT_EQ(TvoGetBranchWeightVarsFromTo(model_, 5, 3, weights), TvoRetFromToWrong);
    // The length is tested before the pointers.
    EXPECT_EQ(TvoSetTypeVarsIdx(model_, -1, nullptr, nullptr), TvoRetIndexSmall);
    EXPECT_EQ(TvoGetBranchWeightVarsIdx(model_, -1, nullptr, nullptr), TvoRetIndexSmall);
    // Index 10 is out of range as well, but the null pointer is reported first.
    EXPECT_EQ(TvoGetTypeVarsI(model_, 10, nullptr), TvoRetNullPtr);
    EXPECT_EQ(TvoSetBranchWeightVarsI(model_, 10, 1.0), TvoRetIndexLarge);
    // The valid index 0 comes before the bad one, so the list must be checked completely before
    // variable 0 is written.
    const int list[] = {0, 10};
    EXPECT_EQ(TvoSetBranchWeightVarsIdx(model_, 2, list, weights), TvoRetIndexLarge);
    // A type outside the enumeration would index the solvers' tables.
    EXPECT_EQ(TvoSetTypeVarsI(model_, 0, static_cast<TvoVarType>(5)), TvoRetIndexLarge);
    EXPECT_EQ(TvoSetTypeVarsI(model_, 0, static_cast<TvoVarType>(-1)), TvoRetIndexSmall);
    types[2] = static_cast<TvoVarType>(7);
    EXPECT_EQ(TvoSetTypeVarsFromTo(model_, 0, 3, types), TvoRetIndexLarge);
    EXPECT_TRUE(Snap(M()) == before);
    // The refused getters must not have written into the caller's array.
    for (double w : weights) EXPECT_EQ(w, 2.0);
}

INSTANTIATE_TEST_SUITE_P(DebugOffOn, AttrTypesTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace tvo

// Attributes through one identifier: keys, bounds, objective and solution values.
#include <functional>
#include <vector>

#include "model/model_attr_testutil.h"

namespace tvo {
namespace {

// 3 constraints and 4 variables.
class AttrGenericTest : public AttrTest {
protected:
    void SetUp() override {
        AttrTest::SetUp();
        Build(3, 4);
    }
    // A bad identifier passed as the enumeration type, as a C host may.
    static TvoAttributeDb Db(int v) { return static_cast<TvoAttributeDb>(v); }
    static TvoAttributeInt Int(int v) { return static_cast<TvoAttributeInt>(v); }
    // The state after a solution value has been set by hand: there is a solution, but its status
    // is no longer vouched for by an optimization.
    bool SolutionUnknown() { return Solution().IsDefined() && Solution().GetSolStatus() == TvoSolStatUnk; }
};

// The generic forms read and write exactly what the per-attribute methods do.
TEST_P(AttrGenericTest, BoundsAndObjectiveMatchThePerAttributeMethods) {
    struct Case {
        TvoAttributeDb attr;
        int count;
        int (*get)(TvoModel, double*);
    };
    // The counts match the model of the fixture, 3 for constraints and 4 for variables, and size
    // the buffers below.
    const Case cases[] = {{TvoAttrDbLoCons, 3, TvoGetLoCons},
                          {TvoAttrDbUpCons, 3, TvoGetUpCons},
                          {TvoAttrDbLoVars, 4, TvoGetLoVars},
                          {TvoAttrDbUpVars, 4, TvoGetUpVars},
                          {TvoAttrDbObj, 4, TvoGetObjVars}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attr);
        std::vector<double> expected = {1.0, 2.0, 3.0, 4.0};
        expected.resize(c.count);
        ASSERT_EQ(TvoSetAttributeDb(model_, c.attr, expected.data()), TvoRetOk);
        ASSERT_EQ(TvoSetAttributeDbI(model_, c.attr, 0, -1.0), TvoRetOk);
        const int list[] = {2, 2};
        const double listed[] = {7.0, 8.0};
        // The index 2 is listed twice and the later value wins, so 7 is overwritten by 8.
        ASSERT_EQ(TvoSetAttributeDbIdx(model_, c.attr, 2, list, listed), TvoRetOk);
        // The range excludes its end: [1, 2) takes just the first value, 7, into item 1. With the
        // earlier writes the items become -1, 7, 8 and, for variables, 4.
        ASSERT_EQ(TvoSetAttributeDbFromTo(model_, c.attr, 1, 2, listed), TvoRetOk);
        expected[0] = -1.0;
        expected[2] = 8.0;
        expected[1] = 7.0;
        std::vector<double> direct(c.count), generic(c.count), one(1), ranged(c.count - 1);
        ASSERT_EQ(c.get(model_, direct.data()), TvoRetOk);
        ASSERT_EQ(TvoGetAttributeDb(model_, c.attr, generic.data()), TvoRetOk);
        // Item 2 exists in both families, because the smaller one has three members.
        ASSERT_EQ(TvoGetAttributeDbI(model_, c.attr, 2, one.data()), TvoRetOk);
        ASSERT_EQ(TvoGetAttributeDbFromTo(model_, c.attr, 1, c.count, ranged.data()), TvoRetOk);
        EXPECT_EQ(direct, expected);
        EXPECT_EQ(generic, expected);
        EXPECT_EQ(one[0], 8.0);
        EXPECT_EQ(ranged, std::vector<double>(expected.begin() + 1, expected.end()));
    }
    ExpectMirrored(Cons());
    ExpectMirrored(Vars());
}

TEST_P(AttrGenericTest, KeysOfItemsAndOfTheSolution) {
    const int consKeys[] = {TvoBndFx, TvoBndFr, TvoBndUp};
    ASSERT_EQ(TvoSetAttributeInt(model_, TvoAttrIntBndKeyCons, consKeys), TvoRetOk);
    // The range [2, 4) takes its values from the array's start, so variable 2 gets the free key
    // and variable 3 the upper one.
    ASSERT_EQ(TvoSetAttributeIntFromTo(model_, TvoAttrIntBndKeyVars, 2, 4, consKeys + 1), TvoRetOk);
    TvoBoundKey keys[4];
    ASSERT_EQ(TvoGetKeyCons(model_, keys), TvoRetOk);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(keys[i], consKeys[i]);
    ASSERT_EQ(TvoGetKeyVars(model_, keys), TvoRetOk);
    EXPECT_EQ(keys[2], TvoBndFr);
    EXPECT_EQ(keys[3], TvoBndUp);
    ExpectMirrored(Cons());
    ExpectMirrored(Vars());

    const int status[] = {TvoStaUp, TvoStaBa, TvoStaFx, TvoStaUn};
    ASSERT_EQ(TvoSetAttributeInt(model_, TvoAttrIntSolStaKeyVars, status), TvoRetOk);
    ASSERT_EQ(TvoSetAttributeIntI(model_, TvoAttrIntSolStaKeyCons, 1, TvoStaSb), TvoRetOk);
    // Writing status keys is enough to define a solution, though nothing has been optimized.
    EXPECT_TRUE(SolutionUnknown());
    int back[3] = {-1, -1, -1};
    ASSERT_EQ(TvoGetAttributeIntFromTo(model_, TvoAttrIntSolStaKeyVars, 1, 4, back), TvoRetOk);
    EXPECT_EQ(std::vector<int>(back, back + 3), (std::vector<int>{TvoStaBa, TvoStaFx, TvoStaUn}));
    const int list[] = {1, 1};
    // The buffer is used again; this call fills its first two entries, both with the key of
    // constraint 1.
    ASSERT_EQ(TvoGetAttributeIntIdx(model_, TvoAttrIntSolStaKeyCons, 2, list, back), TvoRetOk);
    EXPECT_EQ(back[0], TvoStaSb);
    EXPECT_EQ(back[1], TvoStaSb);
    EXPECT_EQ(Solution().GetKs()[1], TvoStaSb);
    EXPECT_EQ(Solution().GetKx()[3], TvoStaUn);
}

TEST_P(AttrGenericTest, ReadingStatusKeysOfAnUnsolvedModelChangesNothing) {
    int keys[3] = {-1, -1, -1};
    const int list[] = {0, 1, 2};
    ASSERT_EQ(TvoGetAttributeIntIdx(model_, TvoAttrIntSolStaKeyCons, 3, list, keys), TvoRetOk);
    // The keys read are those stored in the undefined solution, and reading them must not define
    // it.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(keys[i], Solution().GetKs()[i]);
    EXPECT_FALSE(Solution().IsDefined());
}

TEST_P(AttrGenericTest, SolutionValuesAreWrittenAndMarkTheSolutionUnknown) {
    // Starts from an optimal status, so the change to unknown can be seen.
    FakeSolve();
    const int twice[] = {3, 3};
    const double values[] = {1.0, 2.0};
    ASSERT_EQ(TvoSetAttributeDbIdx(model_, TvoAttrDbSolPrimVars, 2, twice, values), TvoRetOk);
    EXPECT_EQ(Solution().GetXx()[3], 2.0);
    EXPECT_TRUE(SolutionUnknown());
    double back[2];
    ASSERT_EQ(TvoGetAttributeDbIdx(model_, TvoAttrDbSolPrimVars, 2, twice, back), TvoRetOk);
    EXPECT_EQ(back[0], 2.0);
    EXPECT_EQ(back[1], 2.0);

    // The dual values of the constraints are written, their slack duals are not.
    double* y = Solution().ModifyY();
    // A mark in the slack duals: it would change if the setter wrote them along with the
    // constraint duals.
    y[0] = -4.0;
    // NaN is accepted as a solution value in both modes, while debug mode refuses it as a bound.
    const double duals[] = {0.5, kAttrNaN, -0.5};
    ASSERT_EQ(TvoSetAttributeDb(model_, TvoAttrDbSolDualCons, duals), TvoRetOk);
    EXPECT_EQ(Solution().GetDualCons()[0], 0.5);
    // NaN differs from itself, which is why the check compares the entry with itself.
    EXPECT_NE(Solution().GetDualCons()[1], Solution().GetDualCons()[1]);
    EXPECT_EQ(Solution().GetY()[0], -4.0);
    // The range [1, 2) receives the first value of the array passed, here the third dual, -0.5.
    ASSERT_EQ(TvoSetAttributeDbFromTo(model_, TvoAttrDbSolDualVars, 1, 2, duals + 2), TvoRetOk);
    EXPECT_EQ(Solution().GetRc()[1], -0.5);
    ASSERT_EQ(TvoGetAttributeDbFromTo(model_, TvoAttrDbSolPrimCons, 2, 3, back), TvoRetOk);
    EXPECT_EQ(back[0], Solution().GetXs()[2]);
}

TEST_P(AttrGenericTest, AnEmptySolutionWriteStillMarksTheSolutionUnknown) {
    FakeSolve();
    // The arrays are real although the count is 0, because debug mode tests the pointers even
    // then.
    const int none[] = {0};
    const double values[] = {9.0};
    ASSERT_EQ(TvoSetAttributeDbIdx(model_, TvoAttrDbSolPrimVars, 0, none, values), TvoRetOk);
    EXPECT_TRUE(SolutionUnknown());
    // Entry 0 still has the 0 + 0.5 that FakeSolve gave it; the 9 was not used.
    EXPECT_EQ(Solution().GetXx()[0], 0.5);
    // Needed again, since the first write has already turned the status to unknown.
    FakeSolve();
    ASSERT_EQ(TvoSetAttributeDbFromTo(model_, TvoAttrDbSolDualCons, 3, 3, values), TvoRetOk);
    EXPECT_TRUE(SolutionUnknown());
    // Bounds and keys leave the solution as the last optimization left it.
    FakeSolve();
    ASSERT_EQ(TvoSetAttributeDbI(model_, TvoAttrDbUpVars, 1, 3.0), TvoRetOk);
    ASSERT_EQ(TvoSetAttributeIntI(model_, TvoAttrIntBndKeyVars, 1, TvoBndFr), TvoRetOk);
    EXPECT_TRUE(StillSolved());
}

TEST_P(AttrGenericTest, IdentifiersOutsideTheEnumerationDoNothingOutsideDebugMode) {
    const Snapshot before = Snap(M());
    FakeSolve();
    // Serves as input and as output: the refused setter must not store the 5s, and the getter must
    // not overwrite them.
    double values[4] = {5.0, 5.0, 5.0, 5.0};
    const int ivalues[4] = {0, 0, 0, 0};
    const int idx[] = {0};
    // The first identifier past the end, one below the start and one far above cover both sides of
    // the range.
    const int set1 = TvoSetAttributeDb(model_, Db(TvoAttributeDbEnd), values);
    const int set2 = TvoSetAttributeInt(model_, Int(-1), ivalues);
    const int get = TvoGetAttributeDbIdx(model_, Db(12), 1, idx, values);
    if (Debug()) {
        EXPECT_EQ(set1, TvoRetIndexLarge);
        EXPECT_EQ(set2, TvoRetIndexSmall);
        EXPECT_EQ(get, TvoRetIndexLarge);
    } else {
        EXPECT_EQ(set1, TvoRetOk);
        EXPECT_EQ(set2, TvoRetOk);
        EXPECT_EQ(get, TvoRetOk);
    }
    EXPECT_EQ(values[0], 5.0);
    EXPECT_TRUE(Snap(M()) == before);
    // The ignored writes must not even mark the solution unknown, as an empty write with a good
    // identifier does.
    EXPECT_TRUE(StillSolved());
}

TEST_P(AttrGenericTest, GenericChecksComeFirstAndTestPointersWhateverTheCount) {
    // Debug mode tests the generic pointers even for an empty selection.
    const int empty = Debug() ? TvoRetNullPtr : TvoRetOk;
    EXPECT_EQ(TvoSetAttributeDbFromTo(model_, TvoAttrDbObj, 2, 2, nullptr), empty);
    // The per-attribute method takes a null array for an empty range in debug mode too; the
    // additional test belongs to the generic form.
    EXPECT_EQ(TvoSetObjVarsFromTo(model_, 2, 2, nullptr), TvoRetOk);
    EXPECT_EQ(TvoGetAttributeIntIdx(model_, TvoAttrIntBndKeyCons, 0, nullptr, nullptr), empty);
    // Reading status keys over an empty range passes in both modes, in contrast to the two generic
    // calls above that follow the debug rule.
    EXPECT_EQ(TvoGetAttributeIntFromTo(model_, TvoAttrIntSolStaKeyVars, 1, 1, nullptr), TvoRetOk);
    // A selection that is not empty needs its arrays in every mode.
    const int list[] = {0};
    EXPECT_EQ(TvoSetAttributeIntIdx(model_, TvoAttrIntBndKeyVars, 1, list, nullptr), TvoRetNullPtr);
    EXPECT_EQ(TvoGetAttributeIntFromTo(model_, TvoAttrIntSolStaKeyVars, 0, 1, nullptr), TvoRetNullPtr);
    // The list length of a generic getter is tested, unlike the per-attribute getters'.
    double v[2];
    EXPECT_EQ(TvoGetAttributeDbIdx(model_, TvoAttrDbLoCons, -1, list, v), TvoRetIndexSmall);
    EXPECT_EQ(TvoGetLoConsIdx(model_, -1, list, v), TvoRetOk);
    EXPECT_EQ(TvoSetAttributeDbI(model_, TvoAttrDbUpVars, 4, 1.0), TvoRetIndexLarge);
    int key = -1;
    EXPECT_EQ(TvoGetAttributeIntI(model_, TvoAttrIntSolStaKeyCons, 3, &key), TvoRetIndexLarge);
    // A refused index leaves the caller's variable as it was.
    EXPECT_EQ(key, -1);
}

// Calls with two faults: the first check of the method's own order decides the code. Outside
// debug mode a bad identifier makes the call do nothing, whatever else is wrong.
TEST_P(AttrGenericTest, TheOrderOfTheGenericChecksDecidesTheCode) {
    const int list[] = {0};
    const int ivalues[] = {0};
    double dv[1];
    struct Case {
        const char* what;
        int code;
        std::function<int()> call;
    };
    // The codes apply to debug mode. In the first case identifier 9 is too large and both arrays
    // are null: the null code shows that the pointers are tested before the identifier. The second
    // case passes real arrays, so the identifier decides before the length -1 is looked at.
    const Case cases[] = {
        {"db list: values before the list", TvoRetNullPtr,
         [&] { return TvoSetAttributeDbIdx(model_, Db(9), 1, nullptr, nullptr); }},
        {"db list: attribute before the length", TvoRetIndexLarge,
         [&] { return TvoGetAttributeDbIdx(model_, Db(9), -1, list, dv); }},
        {"db range: values before the attribute", TvoRetNullPtr,
         [&] { return TvoGetAttributeDbFromTo(model_, Db(-1), 0, 1, nullptr); }},
        {"int list: the list before the attribute", TvoRetNullPtr,
         [&] { return TvoSetAttributeIntIdx(model_, Int(-1), 1, nullptr, ivalues); }},
        {"int list: attribute before the values", TvoRetIndexLarge,
         [&] { return TvoSetAttributeIntIdx(model_, Int(4), 1, list, nullptr); }},
        {"int range: attribute before the range", TvoRetIndexLarge,
         [&] { return TvoSetAttributeIntFromTo(model_, Int(4), 5, 1, nullptr); }},
        {"int all: attribute before the values", TvoRetIndexSmall,
         [&] { return TvoGetAttributeInt(model_, Int(-2), nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With debug mode off each call returns success, null arrays and negative lengths
        // included, because the bad identifier ends it first.
        EXPECT_EQ(c.call(), Debug() ? c.code : TvoRetOk);
    }
}

TEST_P(AttrGenericTest, KeysOutsideTheirEnumerationAreRefusedInEveryMode) {
    const Snapshot before = Snap(M());
    EXPECT_EQ(TvoSetAttributeIntI(model_, TvoAttrIntBndKeyCons, 0, TvoBndEnd), TvoRetIndexLarge);
    EXPECT_EQ(TvoSetAttributeIntI(model_, TvoAttrIntSolStaKeyVars, 0, TvoStaEnd), TvoRetIndexLarge);
    EXPECT_EQ(TvoSetAttributeIntI(model_, TvoAttrIntSolStaKeyVars, 0, -1), TvoRetIndexSmall);
    // The bad key stands in the middle. The valid one before it must not be stored either, so the
    // keys have to be tested before the first write.
    const int keys[] = {TvoBndLo, 9, TvoBndLo};
    EXPECT_EQ(TvoSetAttributeInt(model_, TvoAttrIntBndKeyCons, keys), TvoRetIndexLarge);
    EXPECT_TRUE(Snap(M()) == before);
    // The refused status keys have not defined a solution, unlike accepted ones.
    EXPECT_FALSE(Solution().IsDefined());
}

TEST_P(AttrGenericTest, AnEmptyFamilyIsWrittenNothing) {
    ASSERT_EQ(TvoClear(model_), TvoRetOk);
    // One variable and no constraint: the model has content, but the family asked for is empty,
    // and the -3 must remain.
    ASSERT_EQ(TvoAddEmptyVars(model_, 1), TvoRetOk);
    int keys[1] = {-3};
    ASSERT_EQ(TvoGetAttributeInt(model_, TvoAttrIntBndKeyCons, keys), TvoRetOk);
    EXPECT_EQ(keys[0], -3);
}

// A failure deep in nested calls gives one report whose back-trace lists the innermost method
// first.
TEST_P(AttrGenericTest, NestedFailureListsTheInnermostMethodFirst) {
    const int code = TvoSetAttributeDbI(model_, TvoAttrDbUpVars, 0, kAttrNaN);
    if (!Debug()) {
        // With debug mode off NaN passes as a bound, so there is no failure to trace.
        EXPECT_EQ(code, TvoRetOk);
        return;
    }
    EXPECT_EQ(code, TvoRetNan);
    // Three nested methods pass the failure on, yet it is reported once.
    EXPECT_EQ(Count(L"Tarvo returned : 27"), 1);
    // The opening parenthesis belongs to the search text: "SetAttributeDbI" is also the beginning
    // of "SetAttributeDbIdx", and without it the outer method would be found at the middle one's
    // place.
    const std::size_t inner = log_.find(L"Model::SetUpVarsIdx(");
    const std::size_t middle = log_.find(L"Model::SetAttributeDbIdx(");
    const std::size_t outer = log_.find(L"Model::SetAttributeDbI(");
    // These checks must come before the comparisons, because npos is the largest value and a
    // missing outer name would count as the last one.
    ASSERT_NE(inner, std::wstring::npos);
    ASSERT_NE(middle, std::wstring::npos);
    ASSERT_NE(outer, std::wstring::npos);
    EXPECT_LT(inner, middle);
    EXPECT_LT(middle, outer);
    EXPECT_EQ(ModelPeer::NumVars(M()), 4);
    // The bound keeps the value from before the call.
    EXPECT_EQ(Vars().GetUps()[0], 1.0);
}

// Runs each test twice, with the parameter 0 for debug mode off and 1 for on; Debug() in the tests
// picks the expected codes.
INSTANTIATE_TEST_SUITE_P(DebugOffOn, AttrGenericTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace tvo

// Reading the objective constant, objective coefficients, bound keys and bounds in every form.
#include <vector>

#include "model/model_attr_testutil.h"

namespace tvo {
namespace {

// Stores known objective, key and bound data in a small model and reads it back through the C
// getters in their all, single, list and range forms. SetUp gives each test the same starting
// model, and the tests then look at results, refusals and side effects. Several outputs hold
// marker values beforehand, so a getter that writes after refusing a call is noticed. Each test
// runs with debug mode off and on, and only the size mismatch test expects different results for
// the two.
class AttrReadTest : public AttrTest {
protected:
    // 3 constraints and 5 variables whose keys and bounds all differ.
    void SetUp() override {
        AttrTest::SetUp();
        Build(3, 5);
        const TvoBoundKey consKeys[] = {TvoBndFx, TvoBndFr, TvoBndUp};
        const TvoBoundKey varsKeys[] = {TvoBndLo, TvoBndUp, TvoBndRa, TvoBndFx, TvoBndFr};
        // Variable j gets the lower bound -(j + 1). The upper bounds stay as Build made them, and
        // later tests rely on 1.0 for variable 0 and 5.0 for variable 4.
        const double varsLo[] = {-1.0, -2.0, -3.0, -4.0, -5.0};
        // A fatal failure inside SetUp keeps GoogleTest from running the test body, so no test
        // reads a half-prepared model.
        ASSERT_EQ(TvoSetKeyCons(model_, consKeys), TvoRetOk);
        ASSERT_EQ(TvoSetKeyVars(model_, varsKeys), TvoRetOk);
        ASSERT_EQ(TvoSetLoVars(model_, varsLo), TvoRetOk);
    }
};

std::vector<double> Doubles(const double* p, int n) {
    return std::vector<double>(p, p + n);
}
// The model keeps each key in one char, so every element is cast back to the enum before it can be
// compared with what the getters return.
std::vector<TvoBoundKey> Keys(const char* p, int n) {
    std::vector<TvoBoundKey> keys;
    for (int k = 0; k < n; ++k) keys.push_back(static_cast<TvoBoundKey>(p[k]));
    return keys;
}

TEST_P(AttrReadTest, EveryFormReadsTheAddressedItemsAsStored) {
    const GetForms<double> doubles[] = {
        {"obj", TvoGetObjVars, TvoGetObjVarsI, TvoGetObjVarsIdx, TvoGetObjVarsFromTo},
        {"lo cons", TvoGetLoCons, TvoGetLoConsI, TvoGetLoConsIdx, TvoGetLoConsFromTo},
        {"lo vars", TvoGetLoVars, TvoGetLoVarsI, TvoGetLoVarsIdx, TvoGetLoVarsFromTo},
        {"up cons", TvoGetUpCons, TvoGetUpConsI, TvoGetUpConsIdx, TvoGetUpConsFromTo},
        {"up vars", TvoGetUpVars, TvoGetUpVarsI, TvoGetUpVarsIdx, TvoGetUpVarsFromTo},
    };
    // The expected values come straight from the stored arrays, not from a getter. Their order
    // must match the rows of doubles, because the loop pairs both by the index a.
    const std::vector<double> stored[] = {Doubles(Vars().GetObj(), 5), Doubles(Cons().GetLos(), 3),
                                          Doubles(Vars().GetLos(), 5), Doubles(Cons().GetUps(), 3),
                                          Doubles(Vars().GetUps(), 5)};
    for (int a = 0; a < 5; ++a) {
        ExpectFormsRead(model_, doubles[a], stored[a], 1, static_cast<int>(stored[a].size()));
    }

    const GetForms<TvoBoundKey> keys[] = {
        {"keys cons", TvoGetKeyCons, TvoGetKeyConsI, TvoGetKeyConsIdx, TvoGetKeyConsFromTo},
        {"keys vars", TvoGetKeyVars, TvoGetKeyVarsI, TvoGetKeyVarsIdx, TvoGetKeyVarsFromTo},
    };
    ExpectFormsRead(model_, keys[0], {TvoBndFx, TvoBndFr, TvoBndUp}, 1, 3);
    ExpectFormsRead(model_, keys[1], Keys(Vars().GetKeys(), 5), 1, 5);
    // The check above compares the getters with storage only. This one ties storage to the
    // literals of SetUp, so a wrong store cannot pass by agreeing with itself.
    EXPECT_EQ(Keys(Vars().GetKeys(), 5),
              (std::vector<TvoBoundKey>{TvoBndLo, TvoBndUp, TvoBndRa, TvoBndFx, TvoBndFr}));
}

TEST_P(AttrReadTest, BoundsComeBackAsStoredWhateverTheKey) {
    // Variable 4 is free, variable 0 has only a lower bound: their stored bounds are returned.
    double lo[5], up[5];
    ASSERT_EQ(TvoGetLoVars(model_, lo), TvoRetOk);
    ASSERT_EQ(TvoGetUpVars(model_, up), TvoRetOk);
    EXPECT_EQ(lo[4], -5.0);
    EXPECT_EQ(up[4], 5.0);
    EXPECT_EQ(up[0], 1.0);
    TvoBoundKey key = TvoBndLo;
    ASSERT_EQ(TvoSetKeyConsI(model_, 2, TvoBndRa), TvoRetOk);
    ASSERT_EQ(TvoGetKeyConsI(model_, 2, &key), TvoRetOk);
    // Comparing with the plain number also pins the numeric value of TvoBndRa, not just the round
    // trip.
    EXPECT_EQ(static_cast<int>(key), 2);
}

TEST_P(AttrReadTest, RangesAndIndicesAreCheckedInEveryMode) {
    double out[8];
    for (double& v : out) v = 99.0;
    // With 5 variables, 5 to 5 is a valid empty range: the end is exclusive and may equal the
    // count. Nothing is written, so a null output is accepted too.
    EXPECT_EQ(TvoGetUpVarsFromTo(model_, 5, 5, out), TvoRetOk);
    EXPECT_EQ(TvoGetUpVarsFromTo(model_, 5, 5, nullptr), TvoRetOk);
    EXPECT_EQ(TvoGetUpVarsFromTo(model_, 0, 6, out), TvoRetIndexLarge);
    // Both ends lie inside 0 to 5 here, so only their order can cause the refusal.
    EXPECT_EQ(TvoGetUpVarsFromTo(model_, 3, 2, out), TvoRetFromToWrong);
    EXPECT_EQ(TvoGetUpVarsFromTo(model_, -1, 2, out), TvoRetIndexSmall);
    EXPECT_EQ(TvoGetLoConsI(model_, 3, out), TvoRetIndexLarge);
    TvoBoundKey key = TvoBndFr;
    EXPECT_EQ(TvoGetKeyVarsI(model_, -1, &key), TvoRetIndexSmall);
    EXPECT_EQ(key, TvoBndFr);
    // The first index is valid and the second is one past the end. The whole list has to be
    // checked before copying, or out[0] would already be overwritten.
    const int bad[] = {0, 5};
    EXPECT_EQ(TvoGetObjVarsIdx(model_, 2, bad, out), TvoRetIndexLarge);
    // The one output pointer is tested before the index.
    EXPECT_EQ(TvoGetObjVarsI(model_, 9, nullptr), TvoRetNullPtr);
    for (double v : out) EXPECT_EQ(v, 99.0);
}

TEST_P(AttrReadTest, ListsMayBeEmptyOrRepeatAndTheirLengthIsNotTested) {
    double lo[3] = {7.0, 7.0, 7.0};
    EXPECT_EQ(TvoGetLoConsIdx(model_, 0, nullptr, nullptr), TvoRetOk);
    // These list getters take a negative length as an empty list, unlike the matrix list forms,
    // which refuse it.
    EXPECT_EQ(TvoGetObjVarsIdx(model_, -1, nullptr, lo), TvoRetOk);
    const int twice[] = {2, 2};
    EXPECT_EQ(TvoGetLoConsIdx(model_, 2, nullptr, lo), TvoRetNullPtr);
    EXPECT_EQ(TvoGetLoConsIdx(model_, 2, twice, nullptr), TvoRetNullPtr);
    EXPECT_EQ(lo[0], 7.0);
    // Constraint 2 is listed twice, so its bound -2.0 lands in lo[0] and lo[1]. The third element
    // shows that nothing is written beyond the list length.
    ASSERT_EQ(TvoGetLoConsIdx(model_, 2, twice, lo), TvoRetOk);
    EXPECT_EQ(lo[0], -2.0);
    EXPECT_EQ(lo[1], -2.0);
    EXPECT_EQ(lo[2], 7.0);
}

TEST_P(AttrReadTest, GettersLeaveDerivedDataAndSolutionAlone) {
    // Derived data and a solution are put in place before any read, otherwise the checks at the
    // end would have nothing to lose.
    Refresh();
    FakeSolve();
    double v[5];
    TvoBoundKey k[5];
    const int list[] = {1};
    ASSERT_EQ(TvoGetObjVars(model_, v), TvoRetOk);
    ASSERT_EQ(TvoGetKeyConsIdx(model_, 1, list, k), TvoRetOk);
    ASSERT_EQ(TvoGetUpVarsFromTo(model_, 0, 5, v), TvoRetOk);
    ASSERT_EQ(TvoGetLoConsI(model_, 0, v), TvoRetOk);
    EXPECT_TRUE(KeyListsValid(Cons()) && StatsValid(Cons()));
    EXPECT_TRUE(KeyListsValid(Vars()) && StatsValid(Vars()));
    EXPECT_TRUE(StillSolved());
}

TEST_P(AttrReadTest, AnEmptyFamilyWritesNothingAndAcceptsNullArrays) {
    ASSERT_EQ(TvoClear(model_), TvoRetOk);
    double lo = 3.0;
    EXPECT_EQ(TvoGetKeyCons(model_, nullptr), TvoRetOk);
    EXPECT_EQ(TvoGetLoCons(model_, nullptr), TvoRetOk);
    EXPECT_EQ(TvoGetUpConsFromTo(model_, 0, 0, nullptr), TvoRetOk);
    EXPECT_EQ(TvoGetLoConsI(model_, -1, &lo), TvoRetIndexSmall);
    // With no constraints left, index 0 is already too large, while -1 is still reported as too
    // small.
    EXPECT_EQ(TvoGetLoConsI(model_, 0, &lo), TvoRetIndexLarge);
    EXPECT_EQ(lo, 3.0);
}

TEST_P(AttrReadTest, ObjectiveConstantStartsAtZeroAndClearResetsIt) {
    // Starting from 1.0 shows that the 0.0 below was written by the getter.
    double c = 1.0;
    EXPECT_EQ(TvoGetObjFix(model_, nullptr), TvoRetNullPtr);
    ASSERT_EQ(TvoGetObjFix(model_, &c), TvoRetOk);
    EXPECT_EQ(c, 0.0);
    ASSERT_EQ(TvoSetObjFix(model_, -2.5), TvoRetOk);
    ASSERT_EQ(TvoGetObjFix(model_, &c), TvoRetOk);
    EXPECT_EQ(c, -2.5);
    ASSERT_EQ(TvoClear(model_), TvoRetOk);
    ASSERT_EQ(TvoGetObjFix(model_, &c), TvoRetOk);
    EXPECT_EQ(c, 0.0);
}

// A size mismatch is looked for in debug mode only. There the all forms copy before their only
// (closing) size check, the other forms check before they copy; either way the model is cleared
// and keeps its parameters.
TEST_P(AttrReadTest, SizeMismatchIsFoundInDebugModeAndClearsTheModel) {
    // The recorded count now says 2 while the model was built with 3 constraints.
    ModelPeer::SetNumCons(M(), 2);
    double lo[3] = {9.0, 9.0, 9.0};
    if (!Debug()) {
        // Index 1 is below the falsified count too, so the read succeeds and returns the stored
        // bound -1.0.
        EXPECT_EQ(TvoGetLoConsI(model_, 1, lo), TvoRetOk);
        EXPECT_EQ(lo[0], -1.0);
        // Nothing cleared the model on this path, so the true count is put back before the fixture
        // ends.
        ModelPeer::SetNumCons(M(), 3);
        return;
    }
    EXPECT_EQ(TvoGetLoConsI(model_, 0, lo), TvoRetPosBug);
    EXPECT_EQ(lo[0], 9.0);
    EXPECT_EQ(ModelPeer::NumVars(M()), 0);
    EXPECT_TRUE(Has(L"due to a possible bug was detected"));
    int debug = 0;
    ASSERT_EQ(TvoGetIntParam(model_, TvoPrmIntDebug, &debug), TvoRetOk);
    EXPECT_EQ(debug, 1);

    // The refusal above emptied the model, so it is built again before the count is falsified a
    // second time.
    Build(3, 2);
    ModelPeer::SetNumCons(M(), 2);
    EXPECT_EQ(TvoGetLoCons(model_, lo), TvoRetPosBug);
    // The all form copies as many values as the falsified count says: 0.0 and -1.0 arrive, and
    // lo[2] keeps its marker although the call fails.
    EXPECT_EQ(lo[0], 0.0);
    EXPECT_EQ(lo[1], -1.0);
    EXPECT_EQ(lo[2], 9.0);
}

INSTANTIATE_TEST_SUITE_P(DebugOffOn, AttrReadTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace tvo

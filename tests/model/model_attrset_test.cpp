// Writing the objective constant, objective coefficients, bound keys and bounds in every form.
#include <functional>
#include <vector>

#include "model/model_attr_testutil.h"

namespace tvo {
namespace {

// Runs the setters on a small model of 3 constraints and 4 variables and compares the result with
// a snapshot taken beforehand and edited by hand. The two counts differ, so index 3 is valid for a
// variable and out of range for a constraint. Later tests rely on values that Build puts in, such
// as bounds -2 and 2 on constraint 2 and the range key on variable 1.
class AttrWriteTest : public AttrTest {
protected:
    void SetUp() override {
        AttrTest::SetUp();
        Build(3, 4);
    }
};

// The four setters of one double attribute and the item field they write.
struct RealSetForms {
    // Only used as the trace text, so a failure inside the shared loop tells which attribute it
    // belongs to.
    const char* name;
    int (*all)(TvoModel, const double*);
    int (*one)(TvoModel, int, double);
    int (*idx)(TvoModel, int, const int*, const double*);
    int (*range)(TvoModel, int, int, const double*);
    // Picks the family: it decides the item count (3 or 4), the half of the snapshot to edit and
    // the data object whose mirror is checked.
    bool cons;
    // A pointer to member lets one loop edit whichever field of the expected item the row is
    // about.
    double ItemData::* field;
};

// Key setters take TvoBoundKey instead of double and do not fit these signatures, so they have a
// test of their own. A row must pair its functions with the right flag and field, or the expected
// snapshot is edited in the wrong place.
const RealSetForms kRealSetters[] = {
    {"obj", TvoSetObjVars, TvoSetObjVarsI, TvoSetObjVarsIdx, TvoSetObjVarsFromTo, false, &ItemData::obj},
    {"lo cons", TvoSetLoCons, TvoSetLoConsI, TvoSetLoConsIdx, TvoSetLoConsFromTo, true, &ItemData::lo},
    {"up cons", TvoSetUpCons, TvoSetUpConsI, TvoSetUpConsIdx, TvoSetUpConsFromTo, true, &ItemData::up},
    {"lo vars", TvoSetLoVars, TvoSetLoVarsI, TvoSetLoVarsIdx, TvoSetLoVarsFromTo, false, &ItemData::lo},
    {"up vars", TvoSetUpVars, TvoSetUpVarsI, TvoSetUpVarsIdx, TvoSetUpVarsFromTo, false, &ItemData::up},
};

// Each form writes the addressed items, both in the arrays and in the per-item records, and
// changes nothing else of the model.
TEST_P(AttrWriteTest, EveryFormWritesTheAddressedItemsOnly) {
    for (const RealSetForms& f : kRealSetters) {
        SCOPED_TRACE(f.name);
        const int count = f.cons ? 3 : 4;
        // Taken anew for each attribute, because the model still carries what the previous rows
        // wrote.
        Snapshot expected = Snap(M());
        auto set = [&](int item, double v) {
            ((f.cons ? expected.cons : expected.vars)[item]).*(f.field) = v;
        };
        // Comparing the whole snapshot catches a stray write to any other recorded item or field.
        // The mirror check then covers the agreement of arrays and records for the family just
        // written.
        auto check = [&] {
            EXPECT_TRUE(Snap(M()) == expected);
            ExpectMirrored(f.cons ? Cons() : Vars());
        };

        // Holds enough values for the larger family; with the 3 constraints the last value, 13.5,
        // is expected nowhere.
        const double all[] = {10.5, 11.5, 12.5, 13.5};
        ASSERT_EQ(f.all(model_, all), TvoRetOk);
        for (int k = 0; k < count; ++k) set(k, all[k]);
        check();
        ASSERT_EQ(f.one(model_, 1, -kAttrInf), TvoRetOk);
        set(1, -kAttrInf);
        check();
        // The list runs from the last item to the first, so values must follow their position in
        // the list: for variables, 1e30 goes to item 3 and the zero to item 0.
        const int list[] = {count - 1, 0};
        const double listed[] = {1e30, -0.0};
        ASSERT_EQ(f.idx(model_, 2, list, listed), TvoRetOk);
        set(count - 1, 1e30);
        set(0, -0.0);
        check();
        const double range[] = {-7.0, -8.0};
        // The upper end is exclusive and the array starts at the range, not at item 0: range[0]
        // goes to item 1, range[1] to item 2, and item 3 stays.
        ASSERT_EQ(f.range(model_, 1, 3, range), TvoRetOk);
        set(1, -7.0);
        set(2, -8.0);
        check();
    }
}

TEST_P(AttrWriteTest, KeysAreWrittenInEveryFormAndLeaveTheBounds) {
    Snapshot expected = Snap(M());
    // The single-item call afterwards replaces the key of constraint 2, so Fx, Fr, Up ends as Fx,
    // Fr, Lo.
    const TvoBoundKey all[] = {TvoBndFx, TvoBndFr, TvoBndUp};
    ASSERT_EQ(TvoSetKeyCons(model_, all), TvoRetOk);
    ASSERT_EQ(TvoSetKeyConsI(model_, 2, TvoBndLo), TvoRetOk);
    // The list sets variables 3 and 0 and the range sets 1 and 2. Together they cover each
    // variable once, giving Up, Lo, Fx, Fr in index order.
    const int list[] = {3, 0};
    const TvoBoundKey listed[] = {TvoBndFr, TvoBndUp};
    ASSERT_EQ(TvoSetKeyVarsIdx(model_, 2, list, listed), TvoRetOk);
    const TvoBoundKey range[] = {TvoBndLo, TvoBndFx};
    ASSERT_EQ(TvoSetKeyVarsFromTo(model_, 1, 3, range), TvoRetOk);
    const int consKeys[] = {TvoBndFx, TvoBndFr, TvoBndLo};
    const int varsKeys[] = {TvoBndUp, TvoBndLo, TvoBndFx, TvoBndFr};
    // Only the key field of the expected items changes, so a setter that also adjusted a bound,
    // say for a fixed or free key, would fail the comparison.
    for (int i = 0; i < 3; ++i) expected.cons[i].key = consKeys[i];
    for (int j = 0; j < 4; ++j) expected.vars[j].key = varsKeys[j];
    EXPECT_TRUE(Snap(M()) == expected);
    ExpectMirrored(Cons());
    ExpectMirrored(Vars());
}

TEST_P(AttrWriteTest, RepeatedIndexKeepsTheLastValue) {
    // Entries are applied in list order and a repeated index is no error, even in debug mode: item
    // 2 first gets 1.0 and then 5.0.
    const int twice[] = {2, 2};
    const double obj[] = {1.0, 5.0};
    ASSERT_EQ(TvoSetObjVarsIdx(model_, 2, twice, obj), TvoRetOk);
    EXPECT_EQ(Vars().GetObj()[2], 5.0);
    EXPECT_EQ(Vars().GetElems()[2].c, 5.0);
    const TvoBoundKey keys[] = {TvoBndFx, TvoBndFr};
    ASSERT_EQ(TvoSetKeyConsIdx(model_, 2, twice, keys), TvoRetOk);
    EXPECT_EQ(Cons().GetKeys()[2], TvoBndFr);
}

TEST_P(AttrWriteTest, ValuesAreStoredAsGivenAndIndependently) {
    // A key leaves the bounds, a bound leaves the key and the other bound: lo 5 above up 3 stays.
    ASSERT_EQ(TvoSetKeyConsI(model_, 2, TvoBndFx), TvoRetOk);
    // The fixed key does not pull the bounds together; the -2 and 2 from Build remain.
    EXPECT_EQ(Cons().GetLos()[2], -2.0);
    EXPECT_EQ(Cons().GetUps()[2], 2.0);
    ASSERT_EQ(TvoSetLoVarsI(model_, 2, 5.0), TvoRetOk);
    EXPECT_EQ(Vars().GetUps()[2], 3.0);
    ASSERT_EQ(TvoSetUpVarsI(model_, 1, kAttrInf), TvoRetOk);
    // 1e30 is an ordinary finite value here and must not be turned into infinity.
    ASSERT_EQ(TvoSetUpVarsI(model_, 3, 1e30), TvoRetOk);
    EXPECT_EQ(Vars().GetUps()[1], kAttrInf);
    EXPECT_EQ(Vars().GetUps()[3], 1e30);
    // The key remains a range although the upper bound is now infinite.
    EXPECT_EQ(Vars().GetKeys()[1], TvoBndRa);
    // The objective constant takes any value, NaN included, in either mode.
    ASSERT_EQ(TvoSetObjFix(model_, kAttrNaN), TvoRetOk);
    // A value differs from itself only when it is NaN, so this proves that the NaN was stored.
    EXPECT_NE(ModelPeer::ObjFix(M()), ModelPeer::ObjFix(M()));
}

TEST_P(AttrWriteTest, NaNIsRefusedInDebugModeBeforeAnythingIsWritten) {
    const Snapshot before = Snap(M());
    // The NaN comes last on purpose: a setter that checked and wrote in one pass would already
    // have changed the earlier items.
    const double all[] = {1.0, 2.0, 3.0, kAttrNaN};
    const int list[] = {0, 1};
    const double listed[] = {4.0, kAttrNaN};
    const int expected = Debug() ? TvoRetNan : TvoRetOk;
    EXPECT_EQ(TvoSetObjVars(model_, all), expected);
    EXPECT_EQ(TvoSetLoConsIdx(model_, 2, list, listed), expected);
    EXPECT_EQ(TvoSetUpVarsFromTo(model_, 0, 2, listed), expected);
    EXPECT_EQ(TvoSetUpConsI(model_, 0, kAttrNaN), expected);
    if (Debug()) {
        EXPECT_TRUE(Snap(M()) == before);
    } else {
        // Outside debug mode the same calls succeed, and the values around the NaN are written as
        // well.
        EXPECT_EQ(Vars().GetObj()[0], 1.0);
        EXPECT_NE(Vars().GetObj()[3], Vars().GetObj()[3]);
        EXPECT_EQ(Cons().GetLos()[0], 4.0);
        EXPECT_NE(Cons().GetUps()[0], Cons().GetUps()[0]);
    }
}

TEST_P(AttrWriteTest, RefusalsInEveryModeLeaveTheModelAsItWas) {
    const Snapshot before = Snap(M());
    // Two valid keys precede the bad one, so the key array has to be checked in full before the
    // first write, in both modes.
    const TvoBoundKey badLast[] = {TvoBndLo, TvoBndUp, static_cast<TvoBoundKey>(5)};
    const double values[] = {1.0, 2.0, 3.0, 4.0, 5.0};
    const int list[] = {0, 1, 2};
    EXPECT_EQ(TvoSetKeyVarsI(model_, 0, static_cast<TvoBoundKey>(5)), TvoRetIndexLarge);
    EXPECT_EQ(TvoSetKeyVarsI(model_, 0, static_cast<TvoBoundKey>(-1)), TvoRetIndexSmall);
    EXPECT_EQ(TvoSetKeyConsIdx(model_, 3, list, badLast), TvoRetIndexLarge);
    EXPECT_EQ(TvoSetKeyConsFromTo(model_, 0, 3, badLast), TvoRetIndexLarge);
    // A negative length is reported ahead of the null arrays.
    EXPECT_EQ(TvoSetLoVarsIdx(model_, -1, nullptr, nullptr), TvoRetIndexSmall);
    EXPECT_EQ(TvoSetLoVarsIdx(model_, 1, nullptr, values), TvoRetNullPtr);
    // Equal to the number of variables, which is the first index out of range.
    const int outside[] = {4};
    EXPECT_EQ(TvoSetLoVarsIdx(model_, 1, outside, values), TvoRetIndexLarge);
    EXPECT_EQ(TvoSetLoConsFromTo(model_, 0, 4, values), TvoRetIndexLarge);
    // An end before the start has its own code; 3 as a start is not the problem, since the empty
    // range from 3 to 3 is accepted.
    EXPECT_EQ(TvoSetLoConsFromTo(model_, 3, 2, values), TvoRetFromToWrong);
    EXPECT_EQ(TvoSetUpConsI(model_, 3, 1.0), TvoRetIndexLarge);
    EXPECT_EQ(TvoSetObjVarsFromTo(model_, 1, 2, nullptr), TvoRetNullPtr);
    EXPECT_TRUE(Snap(M()) == before);
}

TEST_P(AttrWriteTest, EmptyCallsReadNothingAndMarkNothingStale) {
    // Brings the key lists and statistics up to date, so that a later invalid state can only come
    // from the calls under test.
    Refresh();
    EXPECT_EQ(TvoSetObjVarsIdx(model_, 0, nullptr, nullptr), TvoRetOk);
    EXPECT_EQ(TvoSetKeyConsFromTo(model_, 3, 3, nullptr), TvoRetOk);
    EXPECT_EQ(TvoSetUpVarsFromTo(model_, 0, 0, nullptr), TvoRetOk);
    EXPECT_TRUE(KeyListsValid(Cons()) && StatsValid(Cons()));
    EXPECT_TRUE(KeyListsValid(Vars()) && StatsValid(Vars()));
    // With no items left, the whole-family setters have nothing to read and accept null too.
    ASSERT_EQ(TvoClear(model_), TvoRetOk);
    EXPECT_EQ(TvoSetKeyCons(model_, nullptr), TvoRetOk);
    EXPECT_EQ(TvoSetLoVars(model_, nullptr), TvoRetOk);
}

TEST_P(AttrWriteTest, WritersMarkDerivedDataStale) {
    Refresh();
    ASSERT_EQ(TvoSetObjVarsI(model_, 1, 4.0), TvoRetOk);
    // An objective coefficient invalidates the statistics of the variables, while the constraint
    // side stays valid.
    EXPECT_FALSE(StatsValid(Vars()));
    EXPECT_TRUE(KeyListsValid(Cons()) && StatsValid(Cons()));
    struct Case {
        const char* what;
        std::function<int()> call;
    };
    const Case cases[] = {
        {"key", [&] { return TvoSetKeyVarsI(model_, 0, TvoBndFr); }},
        {"lower bound", [&] { return TvoSetLoVarsI(model_, 0, -1.0); }},
        {"upper bound", [&] { return TvoSetUpVarsI(model_, 0, 1.0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed before each case, otherwise the staleness left by the previous one would satisfy
        // the checks.
        Refresh();
        ASSERT_EQ(c.call(), TvoRetOk);
        EXPECT_FALSE(KeyListsValid(Vars()));
        EXPECT_FALSE(StatsValid(Vars()));
    }
}

TEST_P(AttrWriteTest, SettersLeaveTheSolutionAndInformationItems) {
    FakeSolve();
    const TvoBoundKey keys[] = {TvoBndFr, TvoBndFr, TvoBndFr};
    const double values[] = {1.0, 2.0, 3.0, 4.0};
    const int list[] = {1, 2};
    ASSERT_EQ(TvoSetObjVarsI(model_, 0, 3.0), TvoRetOk);
    ASSERT_EQ(TvoSetKeyCons(model_, keys), TvoRetOk);
    ASSERT_EQ(TvoSetLoVarsIdx(model_, 2, list, values), TvoRetOk);
    ASSERT_EQ(TvoSetUpConsFromTo(model_, 0, 3, values), TvoRetOk);
    ASSERT_EQ(TvoSetObjFix(model_, 6.0), TvoRetOk);
    // Covers every kind of write above at once: objective, keys, lower and upper bounds and the
    // constant all leave a solved state in place.
    EXPECT_TRUE(StillSolved());
}

// The parameter selects debug mode off or on, so each test above runs twice and branches on
// Debug() where the results differ.
INSTANTIATE_TEST_SUITE_P(DebugOffOn, AttrWriteTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace tvo

// Problem, objective, constraint and variable names, in wide and UTF-8 form.
#include <cstring>
#include <string>
#include <vector>

#include "build_testutil.h"

namespace tvo {
namespace {

// Sets names in wide or UTF-8 form and checks that both forms read them back with the right
// lengths, and that a lookup gives the index of the named item. Every test runs with the
// parameters 0 and 1, on a model that Build sizes as constraints first, then variables. Output
// arguments start at values that the call under test would not give, so a refused call can be seen
// to have left them alone. ModelPeer reads the stored state past the public functions, to show
// that a refusal did not clear the model.
class NamesTest : public BuildTest {
protected:
    // Asks for the length first, since the buffer must hold one element more than it for the
    // terminator.
    std::wstring WideVar(int j) {
        int len = -1;
        EXPECT_EQ(TvoGetNameLengthVarsIW(model_, j, &len), TvoRetOk);
        std::vector<wchar_t> buf(static_cast<std::size_t>(len) + 1, L'?');
        EXPECT_EQ(TvoGetNameVarsIW(model_, j, buf.data()), TvoRetOk);
        return std::wstring(buf.data());
    }
    // Expects success even for a name nobody has: that answer is index -1. The start value -7
    // tells an unwritten output from a missing name. A lookup that should fail must call the
    // function directly.
    int Lookup(const char* name) {
        int idx = -7;
        EXPECT_EQ(TvoGetIdxNameCons(model_, name, &idx), TvoRetOk);
        return idx;
    }
};

TEST_P(NamesTest, NewModelHasTheDefaultNames) {
    int len = -1;
    // Thirteen characters of the problem name plus the terminator fill the 14 elements exactly;
    // the objective name needs only 10.
    wchar_t wide[14];
    char narrow[14];
    EXPECT_EQ(TvoGetNameProbW(model_, wide), TvoRetOk);
    EXPECT_EQ(std::wstring(wide), L"TARVO_PROBLEM");
    EXPECT_EQ(TvoGetObjName(model_, narrow), TvoRetOk);
    EXPECT_STREQ(narrow, "TARVO_OBJ");
    // With no constraints and no variables, the overall maximum is the longer of the problem name
    // (13) and the objective name (9).
    const struct {
        int (*query)(TvoModel, int*);
        int expected;
    } lengths[] = {
        {TvoGetNameProbLengthW, 13},   {TvoGetNameProbLength, 13},   {TvoGetObjNameLengthW, 9},
        {TvoGetObjNameLength, 9},      {TvoGetMaxNameLengthW, 13},   {TvoGetMaxNameLength, 13},
        {TvoGetMaxNameLengthConsW, 0}, {TvoGetMaxNameLengthVars, 0},
    };
    for (const auto& q : lengths) {
        EXPECT_EQ(q.query(model_, &len), TvoRetOk);
        EXPECT_EQ(len, q.expected);
    }
}

TEST_P(NamesTest, UnnamedItemsReadEmptyAndAreNeverFound) {
    Build(1, 1);
    int len = -1;
    EXPECT_EQ(TvoGetNameLengthConsI(model_, 0, &len), TvoRetOk);
    EXPECT_EQ(len, 0);
    // An empty name still writes its terminator, and nothing after it: the second element must
    // stay '?'.
    char narrow[2] = {'?', '?'};
    wchar_t wide[2] = {L'?', L'?'};
    EXPECT_EQ(TvoGetNameConsI(model_, 0, narrow), TvoRetOk);
    EXPECT_EQ(TvoGetNameConsIW(model_, 0, wide), TvoRetOk);
    EXPECT_EQ(narrow[0], '\0');
    EXPECT_EQ(narrow[1], '?');
    EXPECT_EQ(wide[0], L'\0');
    // An unnamed constraint reads as an empty text, yet looking up the empty text does not find
    // it.
    EXPECT_EQ(Lookup(""), -1);
}

TEST_P(NamesTest, Utf8LengthsCountBytesAndTheGetFormFillsExactlyThem) {
    Build(0, 1);
    // The accented letter is one wide character but two bytes in UTF-8, so this name has length 2
    // in one form and 3 in the other.
    ASSERT_EQ(TvoSetNameVarsIW(model_, 0, L"x\u00e9"), TvoRetOk);
    int len = -1;
    EXPECT_EQ(TvoGetNameLengthVarsIW(model_, 0, &len), TvoRetOk);
    EXPECT_EQ(len, 2);
    EXPECT_EQ(TvoGetNameLengthVarsI(model_, 0, &len), TvoRetOk);
    EXPECT_EQ(len, 3);
    // Three bytes and the terminator take elements 0 to 3; element 4 is the guard that shows
    // nothing was written past them.
    char buf[5] = {'?', '?', '?', '?', '?'};
    EXPECT_EQ(TvoGetNameVarsI(model_, 0, buf), TvoRetOk);
    EXPECT_STREQ(buf, "x\xc3\xa9");
    EXPECT_EQ(buf[4], '?');
    EXPECT_EQ(TvoGetMaxNameLengthVarsW(model_, &len), TvoRetOk);
    EXPECT_EQ(len, 2);
    EXPECT_EQ(TvoGetMaxNameLengthVars(model_, &len), TvoRetOk);
    EXPECT_EQ(len, 3);

    // Three accented letters give 3 wide characters and 6 bytes. With the terminator at element 6,
    // element 7 of the buffer is the guard.
    ASSERT_EQ(TvoSetNameProb(model_, "\xc3\xa9\xc3\xa9\xc3\xa9"), TvoRetOk);
    EXPECT_EQ(TvoGetNameProbLengthW(model_, &len), TvoRetOk);
    EXPECT_EQ(len, 3);
    EXPECT_EQ(TvoGetNameProbLength(model_, &len), TvoRetOk);
    EXPECT_EQ(len, 6);
    char prob[8];
    std::memset(prob, '?', sizeof prob);
    EXPECT_EQ(TvoGetNameProb(model_, prob), TvoRetOk);
    EXPECT_EQ(std::string(prob), "\xc3\xa9\xc3\xa9\xc3\xa9");
    EXPECT_EQ(prob[7], '?');
}

TEST_P(NamesTest, TextWithoutUtf8FormIsRefusedAndChangesNothing) {
    Build(0, 1);
    ASSERT_EQ(TvoSetNameVarsI(model_, 0, "v"), TvoRetOk);
    // The byte 0xff occurs in no valid UTF-8 text, so setters and lookup must all refuse it and
    // leave names and index as they were.
    EXPECT_EQ(TvoSetNameProb(model_, "\xff"), TvoRetUtf8Conversion);
    EXPECT_EQ(TvoSetNameVarsI(model_, 0, "\xff"), TvoRetUtf8Conversion);
    int idx = 42;
    EXPECT_EQ(TvoGetIdxNameVars(model_, "\xff", &idx), TvoRetUtf8Conversion);
    EXPECT_EQ(idx, 42);
    EXPECT_EQ(ModelPeer::ProbName(M()), L"TARVO_PROBLEM");
    EXPECT_EQ(WideVar(0), L"v");

    // A wide name holding a surrogate is kept, but has no UTF-8 form.
    const wchar_t surrogate[] = {L'a', static_cast<wchar_t>(0xD800), L'\0'};
    ASSERT_EQ(TvoSetNameVarsIW(model_, 0, surrogate), TvoRetOk);
    EXPECT_EQ(WideVar(0), std::wstring(surrogate));
    int len = -1;
    char buf[16] = "untouched";
    EXPECT_EQ(TvoGetNameVarsI(model_, 0, buf), TvoRetUtf8Conversion);
    EXPECT_STREQ(buf, "untouched");
    EXPECT_EQ(TvoGetNameLengthVarsI(model_, 0, &len), TvoRetUtf8Conversion);
    // The overall maximum in UTF-8 has to convert every name, so one name without that form makes
    // it fail. The wide count needs no conversion and still finds the 13 of the problem name.
    EXPECT_EQ(TvoGetMaxNameLength(model_, &len), TvoRetUtf8Conversion);
    EXPECT_EQ(TvoGetMaxNameLengthW(model_, &len), TvoRetOk);
    EXPECT_EQ(len, 13);
    EXPECT_FALSE(ModelPeer::Cleared(M()));
}

TEST_P(NamesTest, NullNamesUnnameAndClearRestoresTheDefaults) {
    Build(2, 0);
    // In the first round no lookup comes before the unnaming. In the second the name has just been
    // found through the index, so unnaming must also take it out of there.
    for (bool indexed : {false, true}) {
        SCOPED_TRACE(indexed);
        ASSERT_EQ(TvoSetNameConsI(model_, 1, "row"), TvoRetOk);
        if (indexed) {
            ASSERT_EQ(Lookup("row"), 1);
        }
        ASSERT_EQ(TvoSetNameConsI(model_, 1, nullptr), TvoRetOk);
        EXPECT_EQ(Lookup("row"), -1);
    }
    int len = -1;
    // A null name means an empty one, with length 0, and not a return to the default; only the
    // clear below brings the defaults back.
    ASSERT_EQ(TvoSetObjName(model_, nullptr), TvoRetOk);
    ASSERT_EQ(TvoSetNameProbW(model_, nullptr), TvoRetOk);
    EXPECT_EQ(TvoGetObjNameLength(model_, &len), TvoRetOk);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(TvoGetNameProbLengthW(model_, &len), TvoRetOk);
    EXPECT_EQ(len, 0);
    char obj[1] = {'?'};
    EXPECT_EQ(TvoGetObjName(model_, obj), TvoRetOk);
    EXPECT_EQ(obj[0], '\0');
    ASSERT_EQ(TvoClear(model_), TvoRetOk);
    EXPECT_EQ(ModelPeer::ObjName(M()), L"TARVO_OBJ");
    EXPECT_EQ(ModelPeer::ProbName(M()), L"TARVO_PROBLEM");
}

TEST_P(NamesTest, DuplicatesAreFoundOnlyOnceTheIndexExists) {
    Build(3, 1);
    // Both rows may take the same name here because no lookup has yet succeeded; the clash comes
    // to light at the first lookup.
    ASSERT_EQ(TvoSetNameConsI(model_, 0, "a"), TvoRetOk);
    ASSERT_EQ(TvoSetNameConsI(model_, 1, "a"), TvoRetOk);
    ASSERT_EQ(TvoSetNameVarsI(model_, 0, "b"), TvoRetOk);
    int idx = -7;
    EXPECT_EQ(TvoGetIdxNameCons(model_, "a", &idx), TvoRetNameDup);
    EXPECT_EQ(idx, -7);
    EXPECT_EQ(Count(L"Tarvo found a duplicate name : a"), 1);
    // The failed lookup did not settle anything: the next one meets the same duplicate and logs it
    // again, hence the count of 2.
    EXPECT_EQ(TvoGetIdxNameConsW(model_, L"a", &idx), TvoRetNameDup);
    EXPECT_EQ(Count(L"Tarvo found a duplicate name : a"), 2);

    // Renaming one of the two rows removes the clash, and from then on lookups work.
    ASSERT_EQ(TvoSetNameConsI(model_, 1, "c"), TvoRetOk);
    EXPECT_EQ(Lookup("a"), 0);
    EXPECT_EQ(Lookup("c"), 1);
    EXPECT_EQ(Lookup("nobody"), -1);

    // The index now exists: a rename to another constraint's name is refused.
    EXPECT_EQ(TvoSetNameConsI(model_, 1, "a"), TvoRetNameDup);
    EXPECT_EQ(Lookup("c"), 1);
    EXPECT_EQ(Lookup("a"), 0);
    // Giving a constraint the name it already has is no duplicate, even with the index in place.
    EXPECT_EQ(TvoSetNameConsIW(model_, 0, L"a"), TvoRetOk);
    // A variable's name is no constraint's name.
    EXPECT_EQ(TvoSetNameConsI(model_, 2, "b"), TvoRetOk);
    EXPECT_EQ(Lookup("b"), 2);
    int var = -1;
    EXPECT_EQ(TvoGetIdxNameVars(model_, "b", &var), TvoRetOk);
    EXPECT_EQ(var, 0);
    EXPECT_FALSE(ModelPeer::Cleared(M()));
}

TEST_P(NamesTest, NestedFormsReportEachTheirOwnEntry) {
    Build(2, 0);
    ASSERT_EQ(TvoSetNameConsI(model_, 0, "a"), TvoRetOk);
    ASSERT_EQ(Lookup("a"), 0);
    // Drops the lines of the calls above, so that the counts below belong to the refused rename
    // alone.
    log_.clear();
    // The UTF-8 setter works through the wide one. Both leave their own entry in the log, but the
    // return code is reported once.
    EXPECT_EQ(TvoSetNameConsI(model_, 1, "a"), TvoRetNameDup);
    EXPECT_TRUE(Has(L"tvo::Model::SetNameConsIW(int, const wchar_t*)"));
    EXPECT_TRUE(Has(L"tvo::Model::SetNameConsI(int, const char*)"));
    EXPECT_EQ(Count(L"Tarvo returned : "), 1);
}

TEST_P(NamesTest, IndexChecks) {
    Build(2, 0);
    ASSERT_EQ(TvoSetNameConsI(model_, 1, "keep"), TvoRetOk);
    wchar_t buf[8];
    int len = 0;
    EXPECT_EQ(TvoGetNameConsIW(model_, 2, buf), TvoRetIndexLarge);
    EXPECT_EQ(TvoGetNameConsIW(model_, -1, buf), TvoRetIndexSmall);
    EXPECT_EQ(TvoGetNameConsIW(model_, 0, nullptr), TvoRetNullPtr);
    // With both arguments wrong, the index error wins: the index is checked before the pointer.
    EXPECT_EQ(TvoGetNameConsIW(model_, -1, nullptr), TvoRetIndexSmall);
    EXPECT_EQ(TvoSetNameConsI(model_, 2, "x"), TvoRetIndexLarge);
    EXPECT_EQ(TvoGetIdxNameConsW(model_, nullptr, &len), TvoRetNullPtr);
    // The name table's own refusal: an internal-error code, but the model keeps everything.
    EXPECT_EQ(TvoGetNameLengthConsIW(model_, 2, &len), TvoRetPosBug);
    EXPECT_EQ(TvoGetNameLengthConsI(model_, -1, &len), TvoRetPosBug);
    EXPECT_FALSE(ModelPeer::Cleared(M()));
    EXPECT_EQ(ModelPeer::NumCons(M()), 2);
    EXPECT_EQ(Lookup("keep"), 1);
}

TEST_P(NamesTest, LongNamesPassThroughTheUtf8Forms) {
    Build(1, 0);
    // 5000 letters and one two-byte letter make 5002 bytes, though only 5001 wide characters. The
    // buffer is sized from the byte count plus one.
    std::string longName(5000, 'n');
    longName += "\xc3\xa9";
    ASSERT_EQ(TvoSetNameConsI(model_, 0, longName.c_str()), TvoRetOk);
    int len = 0;
    ASSERT_EQ(TvoGetMaxNameLength(model_, &len), TvoRetOk);
    EXPECT_EQ(len, 5002);
    std::vector<char> buf(static_cast<std::size_t>(len) + 1);
    ASSERT_EQ(TvoGetNameConsI(model_, 0, buf.data()), TvoRetOk);
    EXPECT_EQ(std::string(buf.data()), longName);
    EXPECT_EQ(Lookup(longName.c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(DebugOffOn, NamesTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace tvo

// Parameter printing and the listings of constraints, variables, matrix and solution.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "model_testutil.h"

namespace tvo {
namespace {

// A label right-aligned in 30 characters after the Info prefix, then the value.
std::wstring Row(const std::wstring& label, const std::wstring& value) {
    // The label must not exceed 30 characters, because the subtraction is unsigned and would wrap.
    // "Parameter name     : " has 21 characters and gets 9 blanks. No newline is added, which
    // suits comparison with split lines.
    return L"<Info> " + std::wstring(30 - label.size(), L' ') + label + value;
}

class ParamPrintTest : public ModelTest {};

TEST_F(ParamPrintTest, PlainIntegerBlock) {
    // A plain integer parameter takes five lines, with its values printed as numbers. The expected
    // numbers are the defaults of an untouched model.
    ASSERT_EQ(TvoPrintIntParamI(model_, TvoPrmIntLogLevel, TvoStrInfo), TvoRetOk);
    const std::vector<std::wstring> expected = {
        Row(L"Parameter name     : ", L"TvoPrmIntLogLevel"), Row(L"--Default value   : ", L"5"),
        Row(L"--Current value   : ", L"5"), Row(L"--Minimum value   : ", L"0"),
        Row(L"--Maximum value   : ", L"10")};
    EXPECT_EQ(Lines(log_), expected);
}

TEST_F(ParamPrintTest, EnumerationBlockNamesItsGroupAndMembers) {
    // The parameter is addressed by position 0 through a cast. An enumeration block has six lines
    // instead of five: the group name is inserted after the parameter name, and default, current
    // and limits appear as member names.
    ASSERT_EQ(TvoPrintIntParamI(model_, static_cast<TvoParamInt>(0), TvoStrInfo), TvoRetOk);
    const std::vector<std::wstring> expected = {
        Row(L"Parameter name     : ", L"TvoPrmIntOptimizer"), Row(L"--Possible values : ", L"TvoOptimizer"),
        Row(L"--Default value   : ", L"TvoOptFree"),          Row(L"--Current value   : ", L"TvoOptFree"),
        Row(L"--Minimum value   : ", L"TvoOptFree"),          Row(L"--Maximum value   : ", L"TvoOptDual")};
    EXPECT_EQ(Lines(log_), expected);
}

TEST_F(ParamPrintTest, DoubleBlockInScientificNotation) {
    // Values of double parameters are printed with seven decimals and a two-digit exponent, so
    // 1e-6 reads 1.0000000e-06.
    ASSERT_EQ(TvoPrintDbParamI(model_, TvoPrmDbSimTolPrim, TvoStrInfo), TvoRetOk);
    const std::vector<std::wstring> expected = {
        Row(L"Parameter name     : ", L"TvoPrmDbSimTolPrim"), Row(L"--Default value   : ", L"1.0000000e-06"),
        Row(L"--Current value   : ", L"1.0000000e-06"), Row(L"--Minimum value   : ", L"1.0000000e-10"),
        Row(L"--Maximum value   : ", L"1.0000000e-04")};
    EXPECT_EQ(Lines(log_), expected);
}

// The full listings have one block per parameter: the unnamed slots get none.
TEST_F(ParamPrintTest, FullListingsCoverEveryParameterOnce) {
    ASSERT_EQ(TvoPrintIntParam(model_, TvoStrInfo), TvoRetOk);
    // The label occurs once per block, so counting it counts the parameters listed. These totals
    // have to follow when a named parameter is added or removed.
    EXPECT_EQ(Count(L"Parameter name     : "), 124);
    // The newline in the pattern ends the name, so a longer name with the same beginning is not
    // counted.
    EXPECT_EQ(Count(L"Parameter name     : TvoPrmIntMipBranchOnCliques\n"), 1);
    log_.clear();
    ASSERT_EQ(TvoPrintDbParam(model_, TvoStrInfo), TvoRetOk);
    EXPECT_EQ(Count(L"Parameter name     : "), 23);
    // An unnamed slot that was printed after all would show the label followed directly by a
    // newline.
    EXPECT_EQ(Count(L"Parameter name     : \n"), 0);
    const std::vector<std::wstring> lines = Lines(log_);
    ASSERT_EQ(lines.size(), 23u * 5u);
    // Each block has five lines, so index 12 * 5 = 60 is the name line of the thirteenth block.
    // This pins the order of the listing as well as its length.
    EXPECT_EQ(lines[12 * 5], Row(L"Parameter name     : ", L"TvoPrmDbOptTimeLimit"));
}

TEST_F(ParamPrintTest, NonDefaultListingFollowsTheCurrentValues) {
    const std::wstring headInt = L"<Info> Non default int param : \n";
    const std::wstring headDb = L"<Info> Non default double param : \n";
    // Both headings are written even when no parameter differs from its default.
    ASSERT_EQ(TvoPrintNonDefaultParam(model_, TvoStrInfo), TvoRetOk);
    EXPECT_EQ(log_, headInt + headDb);

    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntLogLevel, 7), TvoRetOk);
    // The log accumulates over calls, so it is cleared after the parameter change and only the
    // listing itself is compared.
    log_.clear();
    ASSERT_EQ(TvoPrintNonDefaultParam(model_, TvoStrInfo), TvoRetOk);
    // The expected block is joined with newlines because the whole log is compared here, not split
    // lines. It must stand between the two headings, as the changed parameter is an integer one.
    std::wstring block;
    for (const std::wstring& line : {Row(L"Parameter name     : ", L"TvoPrmIntLogLevel"),
                                     Row(L"--Default value   : ", L"5"), Row(L"--Current value   : ", L"7"),
                                     Row(L"--Minimum value   : ", L"0"), Row(L"--Maximum value   : ", L"10")})
        block += line + L"\n";
    EXPECT_EQ(log_, headInt + block + headDb);

    // Resetting the parameters empties the listing again, which shows that it compares current
    // values with defaults and does not remember that a parameter was once set.
    ASSERT_EQ(TvoSetParamDefault(model_), TvoRetOk);
    log_.clear();
    ASSERT_EQ(TvoPrintNonDefaultParam(model_, TvoStrInfo), TvoRetOk);
    EXPECT_EQ(log_, headInt + headDb);
}

// A listing that left left-adjustment on the stream does not shift the labels.
TEST_F(ParamPrintTest, AlignmentDoesNotDependOnEarlierListings) {
    ASSERT_EQ(TvoPrintVarsInfo(model_, TvoStrInfo), TvoRetOk);
    // Clearing drops the text of the variable listing but not the formatting state of the stream,
    // which is what this test is about. It also makes the first line of the log the first line of
    // the block.
    log_.clear();
    ASSERT_EQ(TvoPrintIntParamI(model_, TvoPrmIntLogLevel, TvoStrInfo), TvoRetOk);
    EXPECT_EQ(Lines(log_).front(), Row(L"Parameter name     : ", L"TvoPrmIntLogLevel"));
}

TEST_F(ParamPrintTest, SilentLogStillSucceeds) {
    // With level 0 the text is suppressed, yet printing still counts as success: callers get no
    // error for output nobody sees.
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntLogLevel, 0), TvoRetOk);
    EXPECT_EQ(TvoPrintIntParam(model_, TvoStrInfo), TvoRetOk);
    EXPECT_EQ(TvoPrintNonDefaultParam(model_, TvoStrInfo), TvoRetOk);
    EXPECT_EQ(log_, L"");
}

TEST_F(ParamPrintTest, RefusedArgumentsWriteNothingAndKeepTheModel) {
    // Two variables give the model content that could be lost, so a refused call that cleared it
    // would show in the count below.
    ASSERT_EQ(TvoAddEmptyVars(model_, 2), TvoRetOk);
    for (int debug = 0; debug <= 1; ++debug) {
        SetDebug(debug);
        log_.clear();
        // The two bad stream values get different codes: TvoStrAll is refused with TvoRetPosBug,
        // while TvoStrEnd is treated as an index beyond the range.
        EXPECT_EQ(TvoPrintIntParam(model_, TvoStrAll), TvoRetPosBug);
        EXPECT_EQ(TvoPrintNonDefaultParam(model_, TvoStrAll), TvoRetPosBug);
        EXPECT_EQ(TvoPrintDbParam(model_, TvoStrEnd), TvoRetIndexLarge);
        EXPECT_EQ(TvoPrintIntParamI(model_, TvoPrmIntEnd, TvoStrInfo), TvoRetIndexLarge);
        EXPECT_EQ(TvoPrintDbParamI(model_, static_cast<TvoParamDb>(-1), TvoStrInfo), TvoRetIndexSmall);
        EXPECT_FALSE(Has(L"Parameter name"));
        EXPECT_EQ(ModelPeer::NumVars(M()), 2);
        EXPECT_FALSE(ModelPeer::Cleared(M()));
    }
}

// ---- Listings ----

// Five constraints and four variables; constraint i holds (j, i + j + 1) for j = i % 4 and
// (i + 1) % 4; constraint 1 and variable 2 are named.
class ListingTest : public ModelTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        // The base fixture has to run first, since it provides the model that is filled here.
        ModelTest::SetUp();
        ASSERT_EQ(TvoAddEmptyVars(model_, 4), TvoRetOk);
        for (int i = 0; i < 5; ++i) {
            // The column pair wraps around, so its indices are not always ascending: constraint 3
            // holds columns 3 and 0 with values 7 and 4, and constraint 4 uses columns 0 and 1
            // with values 5 and 6.
            const int idx[2] = {i % 4, (i + 1) % 4};
            const double val[2] = {i + idx[0] + 1.0, i + idx[1] + 1.0};
            ASSERT_EQ(TvoAddCon(model_, TvoBndUp, 0.0, 10.0 + i, 2, idx, val), TvoRetOk);
        }
        ASSERT_EQ(TvoSetNameConsI(model_, 1, "row1"), TvoRetOk);
        ASSERT_EQ(TvoSetNameVarsI(model_, 2, "col2"), TvoRetOk);
        // The debug mode comes from the test parameter and is switched on only after the model is
        // built, so it affects the calls under test and not the setup.
        SetDebug(GetParam());
    }
    // The text one call writes.
    std::wstring Output(const std::function<int()>& call) {
        // Earlier text is dropped first and the log is returned as a copy, so results of several
        // calls can be kept and compared. A failing call is reported, but whatever it wrote is
        // still returned.
        log_.clear();
        EXPECT_EQ(call(), TvoRetOk);
        return log_;
    }
};

// The forms of one family agree: all = range over everything = list of every index = items one
// by one; a repeated index shows twice; an empty range or list shows nothing.
TEST_P(ListingTest, AccessFormsAgree) {
    TvoModel m = model_;
    // Wrapping the calls in one set of signatures lets the same checks run over all six families.
    // The count is the number of items, 5 for constraints and 4 for variables, and drives every
    // index below.
    struct Family {
        const char* name;
        int count;
        std::function<int(TvoStream)> all;
        std::function<int(int, TvoStream)> one;
        std::function<int(int, const int*, TvoStream)> list;
        std::function<int(int, int, TvoStream)> range;
    };
    const Family families[] = {
        {"Cons", 5, [m](TvoStream s) { return TvoPrintCons(m, s); },
         [m](int i, TvoStream s) { return TvoPrintConsI(m, i, s); },
         [m](int n, const int* l, TvoStream s) { return TvoPrintConsIdx(m, n, l, s); },
         [m](int f, int t, TvoStream s) { return TvoPrintConsFromTo(m, f, t, s); }},
        {"Vars", 4, [m](TvoStream s) { return TvoPrintVars(m, s); },
         [m](int i, TvoStream s) { return TvoPrintVarsI(m, i, s); },
         [m](int n, const int* l, TvoStream s) { return TvoPrintVarsIdx(m, n, l, s); },
         [m](int f, int t, TvoStream s) { return TvoPrintVarsFromTo(m, f, t, s); }},
        {"SolCons", 5, [m](TvoStream s) { return TvoPrintSolCons(m, s); },
         [m](int i, TvoStream s) { return TvoPrintSolConsI(m, i, s); },
         [m](int n, const int* l, TvoStream s) { return TvoPrintSolConsIdx(m, n, l, s); },
         [m](int f, int t, TvoStream s) { return TvoPrintSolConsFromTo(m, f, t, s); }},
        {"SolVars", 4, [m](TvoStream s) { return TvoPrintSolVars(m, s); },
         [m](int i, TvoStream s) { return TvoPrintSolVarsI(m, i, s); },
         [m](int n, const int* l, TvoStream s) { return TvoPrintSolVarsIdx(m, n, l, s); },
         [m](int f, int t, TvoStream s) { return TvoPrintSolVarsFromTo(m, f, t, s); }},
        {"ACons", 5, [m](TvoStream s) { return TvoPrintACons(m, s); },
         [m](int i, TvoStream s) { return TvoPrintAConsI(m, i, s); },
         [m](int n, const int* l, TvoStream s) { return TvoPrintAConsIdx(m, n, l, s); },
         [m](int f, int t, TvoStream s) { return TvoPrintAConsFromTo(m, f, t, s); }},
        {"AVars", 4, [m](TvoStream s) { return TvoPrintAVars(m, s); },
         [m](int i, TvoStream s) { return TvoPrintAVarsI(m, i, s); },
         [m](int n, const int* l, TvoStream s) { return TvoPrintAVarsIdx(m, n, l, s); },
         [m](int f, int t, TvoStream s) { return TvoPrintAVarsFromTo(m, f, t, s); }},
    };
    const TvoStream s = TvoStrLog;
    for (const Family& f : families) {
        SCOPED_TRACE(f.name);
        std::vector<int> every;
        std::wstring oneByOne;
        for (int i = 0; i < f.count; ++i) {
            // The index list and the text of the single-item calls grow together, so both describe
            // the same items in the same order.
            every.push_back(i);
            oneByOne += Output([&] { return f.one(i, s); });
        }
        const std::wstring all = Output([&] { return f.all(s); });
        // Without this check the comparisons that follow would also hold if every form wrote
        // nothing.
        EXPECT_FALSE(all.empty());
        EXPECT_EQ(all, oneByOne);
        // The end of a range is exclusive: 0 to count covers every item, and the last index
        // printed is count - 1.
        EXPECT_EQ(Output([&] { return f.range(0, f.count, s); }), all);
        EXPECT_EQ(Output([&] { return f.list(f.count, every.data(), s); }), all);
        const std::wstring last = Output([&] { return f.one(f.count - 1, s); });
        // The last item is listed twice to show that a list is followed entry by entry, without
        // removing duplicates.
        const int twice[2] = {f.count - 1, f.count - 1};
        EXPECT_EQ(Output([&] { return f.list(2, twice, s); }), last + last);
        // Equal ends give an empty range. Index 3 is valid in both sizes of family, and the next
        // check shows that starting at the count itself is accepted too.
        EXPECT_EQ(Output([&] { return f.range(3, 3, s); }), L"");
        EXPECT_EQ(Output([&] { return f.range(f.count, f.count, s); }), L"");
        // A null list is accepted when the count is 0; with a positive count it is refused, as the
        // refusal test shows.
        EXPECT_EQ(Output([&] { return f.list(0, nullptr, s); }), L"");
        // Every family names its items; unnamed ones show "unset".
        EXPECT_NE(all.find(L"unset"), std::wstring::npos);
    }
}

TEST_P(ListingTest, NamesAndEntriesAppear) {
    const std::wstring row = Output([&] { return TvoPrintAConsI(model_, 1, TvoStrInfo); });
    EXPECT_NE(row.find(L"Constraint : 1 name : row1"), std::wstring::npos);
    // Constraint 1 holds columns 1 and 2, and the entry in column 2 has the value 1 + 2 + 1 = 4.
    EXPECT_NE(row.find(L"idx : 2          val : 4.0000000e+00"), std::wstring::npos);
    const std::wstring var = Output([&] { return TvoPrintVarsI(model_, 2, TvoStrInfo); });
    EXPECT_NE(var.find(L"col2"), std::wstring::npos);
    // Variable 2 has a name, so the placeholder for unnamed items must not appear in its listing.
    EXPECT_EQ(var.find(L"unset"), std::wstring::npos);
    EXPECT_NE(Output([&] { return TvoPrintConsI(model_, 4, TvoStrInfo); }).find(L"Constraint"),
              std::wstring::npos);
}

TEST_P(ListingTest, MatrixListingsLeaveThePrintedOrder) {
    // The reference stays bound to the model's own matrix, so each check reads the order that the
    // latest listing left behind. Row and column listings alternate, so from the second call on
    // each one has to switch the order.
    Matrix& a = ModelPeer::A(M());
    ASSERT_EQ(TvoPrintACons(model_, TvoStrInfo), TvoRetOk);
    EXPECT_FALSE(a.IsColOrder());
    ASSERT_EQ(TvoPrintAVarsI(model_, 0, TvoStrInfo), TvoRetOk);
    EXPECT_TRUE(a.IsColOrder());
    // A listing of a single row is enough to change the order of the whole matrix, so code that
    // runs after a print call cannot count on the order it had before.
    ASSERT_EQ(TvoPrintAConsFromTo(model_, 0, 1, TvoStrInfo), TvoRetOk);
    EXPECT_FALSE(a.IsColOrder());
    ASSERT_EQ(TvoPrintAVars(model_, TvoStrInfo), TvoRetOk);
    EXPECT_TRUE(a.IsColOrder());
}

// Refusals in every mode, with the first failing check deciding; none clears the model.
TEST_P(ListingTest, RefusedArgumentsKeepTheModel) {
    // Static storage lets the lambdas use these arrays without capturing them. With five
    // constraints the last index is 4, so the 5 in the first array is just out of range while its
    // 0 is valid.
    static const int two[2] = {0, 5};
    static const int negative[1] = {-1};
    struct Case {
        const char* what;
        std::function<int()> call;
        int code;
    };
    TvoModel m = model_;
    // Cases with two bad arguments fix the order of checks. A null list wins over a bad stream.
    // For the range 5 to 2 with stream 9, the constraint listing reports the stream and the matrix
    // listing reports the range, so reordering the checks in either one changes its code.
    const Case cases[] = {
        {"index below", [m] { return TvoPrintConsI(m, -1, TvoStrInfo); }, TvoRetIndexSmall},
        {"index above", [m] { return TvoPrintSolVarsI(m, 4, TvoStrInfo); }, TvoRetIndexLarge},
        {"null list", [m] { return TvoPrintVarsIdx(m, 1, nullptr, TvoStrInfo); }, TvoRetNullPtr},
        {"null list, bad stream", [m] { return TvoPrintVarsIdx(m, 1, nullptr, TvoStrEnd); }, TvoRetNullPtr},
        {"negative count", [m] { return TvoPrintConsIdx(m, -1, two, TvoStrInfo); }, TvoRetIndexSmall},
        {"count INT_MAX", [m] { return TvoPrintConsIdx(m, INT_MAX, two, TvoStrInfo); }, TvoRetIndexLarge},
        {"entry above", [m] { return TvoPrintAConsIdx(m, 2, two, TvoStrInfo); }, TvoRetIndexLarge},
        {"entry below", [m] { return TvoPrintSolConsIdx(m, 1, negative, TvoStrInfo); }, TvoRetIndexSmall},
        {"range reversed", [m] { return TvoPrintVarsFromTo(m, 3, 2, TvoStrInfo); }, TvoRetFromToWrong},
        {"range beyond", [m] { return TvoPrintConsFromTo(m, 0, 6, TvoStrInfo); }, TvoRetIndexLarge},
        {"stream first", [m] { return TvoPrintConsFromTo(m, 5, 2, static_cast<TvoStream>(9)); },
         TvoRetIndexLarge},
        {"range first", [m] { return TvoPrintAConsFromTo(m, 5, 2, static_cast<TvoStream>(9)); },
         TvoRetFromToWrong},
        {"stream below", [m] { return TvoPrintAVars(m, static_cast<TvoStream>(-1)); }, TvoRetIndexSmall},
        {"stream all", [m] { return TvoPrintACons(m, TvoStrAll); }, TvoRetPosBug},
        {"stream all, one item", [m] { return TvoPrintSolConsI(m, 0, TvoStrAll); }, TvoRetPosBug},
        {"stream all, range", [m] { return TvoPrintVarsFromTo(m, 0, 1, TvoStrAll); }, TvoRetPosBug},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log_.clear();
        EXPECT_EQ(c.call(), c.code);
        // In the case with a valid entry before a bad one, nothing may be listed for the valid
        // entry either, so the list has to be checked before printing starts.
        EXPECT_EQ(log_.find(L"Constraint"), std::wstring::npos);
        EXPECT_EQ(ModelPeer::NumCons(M()), 5);
        EXPECT_FALSE(ModelPeer::Cleared(M()));
    }
}

// The parameterized tests run only through this instantiation, once with debug mode off and once
// with it on.
INSTANTIATE_TEST_SUITE_P(DebugOffOn, ListingTest, ::testing::Values(0, 1));

// An empty family writes nothing, so only the matrix listing, which selects its stream first,
// refuses a stream the log does not take.
class EmptyListingTest : public ModelTest {};

TEST_F(EmptyListingTest, EmptyFamiliesWriteNothing) {
    EXPECT_EQ(TvoPrintCons(model_, TvoStrAll), TvoRetOk);
    EXPECT_EQ(TvoPrintSolCons(model_, TvoStrAll), TvoRetOk);
    EXPECT_EQ(TvoPrintConsIdx(model_, 0, nullptr, TvoStrAll), TvoRetOk);
    // The log is checked before the matrix listing is called, so the check covers just the three
    // accepted calls.
    EXPECT_EQ(log_, L"");
    // The same stream on the same empty model is refused here, and the refusal must leave the
    // model uncleared.
    EXPECT_EQ(TvoPrintACons(model_, TvoStrAll), TvoRetPosBug);
    EXPECT_FALSE(ModelPeer::Cleared(M()));
}

}  // namespace
}  // namespace tvo

/*
 * Feeds short LP texts from wide string streams through ReadLpText into an in-memory LpFakeModel
 * and compares the rows, variables, objective, log and return code with literal expectations. Data
 * goes from Read or ReadRows to ReadFrom, which wraps the fixture's model in a target and turns
 * the outcome into an int code. The model and the captured log live for a whole test and the
 * helpers reset neither, so a test that reads several texts replaces the model itself, and clears
 * the log where it compares it. Most variations sit in case tables whose text is streamed into the
 * assertions, so a failure names its case.
 */
#include "read/lpreader.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "memmanager/memalloc.h"
#include "memmanager/memman.h"
#include "read/lpfakemodel.h"
#include "read/lpreadtarget.h"

namespace tvo {
namespace {

// Name and coefficient pairs compared as a vector, so order counts: {y, 2}, {x, 1} is not equal to
// {x, 1}, {y, 2}.
typedef std::vector<std::pair<std::wstring, double>> Terms;

class LpReaderTest : public ::testing::Test {
protected:
    // Gives 0 on success, otherwise the failure code. The stream is local, so a test that needs
    // the unread rest of the text must call ReadFrom with its own stream.
    int Read(const std::wstring& text, bool quiet = false) {
        std::wistringstream in(text);
        return ReadFrom(in, quiet);
    }
    // The target is built anew for each call but writes into the shared model_, which keeps
    // whatever an earlier read left there. The caller still owns the stream and can inspect its
    // position afterwards.
    int ReadFrom(std::wistream& in, bool quiet = false) {
        LpReadTargetOf<LpFakeModel> target(model_);
        return LpCodeOf([&] { ReadLpText(target, ctx_.tools, ctx_.tools, in, false, quiet); });
    }
    // Reads a one-section problem: the given constraint lines after a fixed objective.
    int ReadRows(const std::wstring& rows) {
        return Read(L"min\n obj: x + y + z\nsubject to\n" + rows + L"end\n");
    }
    // The reference points into model_.vars, so it is good only until model_ is replaced or read
    // into again.
    const LpFakeItem& Var(const wchar_t* name) { return model_.vars.at(model_.VarIndex(name)); }

    // Collects the reader's log in ctx_.log and supplies the tools, whose memory statistics one
    // test reads. Text left from an earlier read would break a comparison of the whole log.
    LpCapturedContext ctx_;
    LpFakeModel model_;
};

// Uses EXPECT and not ASSERT, so one wrong item reports key, lower and upper bound together. Sides
// without a finite bound are compared too, so callers pass the exact filler value such as -1e30.
void ExpectItem(const LpFakeItem& item, TvoBoundKey key, double lo, double up, const std::string& what) {
    EXPECT_EQ(item.key, key) << what;
    EXPECT_DOUBLE_EQ(item.lo, lo) << what;
    EXPECT_DOUBLE_EQ(item.up, up) << what;
}

TEST_F(LpReaderTest, ReadsTheSmallExampleModel) {
    ASSERT_EQ(Read(L"\\ a small model\n"
                   L"Maximize\n"
                   L" obj: 3 x + 2 y - z\n"
                   L"Subject To\n"
                   L" c1: x + y + z <= 10\n"
                   L" c2: -5 <= x - y <= 5\n"
                   L" + 2 x + 3 y >= 4\n"
                   L"Bounds\n"
                   L" 0 <= x <= 8\n"
                   L" z free\n"
                   L"Generals\n"
                   L" y\n"
                   L"End\n"),
              0)
        << ctx_.log;
    // The 7 is 3 + 2 + 2 terms from the three rows; the three objective terms are left out.
    EXPECT_EQ(ctx_.log, L"Reading LP file 3 cons 3 vars 7 non zeroes\n");
    EXPECT_EQ(model_.Param(TvoPrmIntObjSense), TvoObjSenseMax);
    EXPECT_EQ(model_.objName, L"obj");
    ASSERT_EQ(model_.vars.size(), 3u);
    const wchar_t* names[] = {L"x", L"y", L"z"};
    const double obj[] = {3.0, 2.0, -1.0};
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(model_.vars[j].name, names[j]);
        EXPECT_EQ(model_.vars[j].obj, obj[j]);
    }
    ASSERT_EQ(model_.cons.size(), 3u);
    EXPECT_EQ(model_.cons[0].name, L"c1");
    EXPECT_EQ(model_.cons[1].name, L"c2");
    // The third row starts with a sign and has no label, so its name stays empty and does not
    // repeat c2.
    EXPECT_EQ(model_.cons[2].name, L"");
    // For the one-sided rows only the finite side is checked here; the filler on the other side is
    // covered by ConstraintSidesGiveKeyAndBounds.
    EXPECT_EQ(model_.cons[0].key, TvoBndUp);
    EXPECT_EQ(model_.cons[0].up, 10.0);
    ExpectItem(model_.cons[1], TvoBndRa, -5.0, 5.0, "c2");
    EXPECT_EQ(model_.cons[2].key, TvoBndLo);
    EXPECT_EQ(model_.cons[2].lo, 4.0);
    EXPECT_EQ(model_.Row(0), (Terms{{L"x", 1.0}, {L"y", 1.0}, {L"z", 1.0}}));
    EXPECT_EQ(model_.Row(1), (Terms{{L"x", 1.0}, {L"y", -1.0}}));
    EXPECT_EQ(model_.Row(2), (Terms{{L"x", 2.0}, {L"y", 3.0}}));
    ExpectItem(Var(L"x"), TvoBndRa, 0.0, 8.0, "x");
    EXPECT_EQ(Var(L"z").key, TvoBndFr);
    // y has no bounds entry, so it keeps the lower bound 0 of a new variable, and being listed as
    // an integer changes only its type.
    EXPECT_EQ(Var(L"y").key, TvoBndLo);
    EXPECT_EQ(Var(L"y").lo, 0.0);
    EXPECT_EQ(Var(L"y").type, TvoVarTypeInt);
    EXPECT_EQ(Var(L"x").type, TvoVarTypeCont);
}

// None of these is an error: the read returns 0 and logs zero counts. In the third text "end"
// comes first, so the max after it is never applied and the sense stays minimize. In the last,
// "maximum gain" does not open an objective, so x and y create no variables.
TEST_F(LpReaderTest, TextsWithoutAModelGiveAnEmptyOne) {
    for (const wchar_t* text :
         {L"", L"\\ only\n\\ comments\n", L"end\nmax\n obj: x\n", L"maximum gain\n x y\n"}) {
        LpFakeModel fresh;
        model_ = fresh;
        ctx_.log.clear();
        EXPECT_EQ(Read(text), 0) << text;
        EXPECT_EQ(ctx_.log, L"Reading LP file 0 cons 0 vars 0 non zeroes\n") << text;
        EXPECT_TRUE(model_.cons.empty());
        EXPECT_TRUE(model_.vars.empty());
        EXPECT_EQ(model_.Param(TvoPrmIntObjSense), TvoObjSenseMin);
    }
}

// The keyword is matched in upper case as well. The stream must stand directly behind the END
// line, so a reader that took in more text than it needed would fail here.
TEST_F(LpReaderTest, StopsAfterTheEndLineAndHonoursQuiet) {
    std::wistringstream in(L"min\n obj: x\nEND\nnext line\n");
    ASSERT_EQ(ReadFrom(in, true), 0);
    // Quiet drops even the summary line that a successful read otherwise logs.
    EXPECT_EQ(ctx_.log, L"");
    std::wstring rest;
    std::getline(in, rest);
    EXPECT_EQ(rest, L"next line");
}

// One malformed text with its message. The whole log is compared, so a second message or a summary
// line also fails the case.
struct ErrorCase {
    const wchar_t* text;
    const wchar_t* line;  // the one error line, without its line feed
};

// Errors late in a text follow valid variables and rows, yet the model must hold neither
// afterwards.
TEST_F(LpReaderTest, FormatErrorsWriteOneLineAndFailWithTheReadCode) {
    const ErrorCase cases[] = {
        {L"max\n obj: x\n\nmin\n", L"The LP reader has detected more than one objective sense at line 4"},
        {L"subject to\n", L"The LP reader has detected missing objective at 1"},
        {L"max: 3 x\n\\ note\nsubject to\n", L"The LP reader has detected missing objective at 3"},
        {L"bounds\n", L"The LP reader has detected missing objective at 1"},
        {L"binaries\n", L"The LP reader has detected missing objective at 1"},
        {L"int x\n", L"The LP reader has detected missing objective at 1"},
        {L"min\n obj: x\ns.t.\n c1: x >= 1\nsuch that\n",
         L"The LP reader has detected more than one subject line at line 5"},
        {L"min\n obj: x\nbounds\n x <= 1\nbound\n",
         L"The LP reader has detected more than one bound section at line 5"},
        {L"min\n obj: 1-2 x\n", L"The LP reader can not read a coefficient at line 2"},
        {L"min\n obj: x\nbounds\n 3.5.2 <= x\n", L"The LP reader can not read a coefficient at line 4"},
        {L"min\n obj: x\nsubject to\n c1: x + 3\n 4 y <= 4\n",
         L"The LP reader detected wrong linebreak at line 5"},
        {L"min\n obj: x\nsubject to\n c1: x + 3\n\n\\ c\n <= 4\n",
         L"The LP reader detected wrong linebreak at line 7"},
        {L"min\n obj: x\n <= 3\n", L"The LP reader expected a coefficient at line 3"},
        {L"min\n obj: x + y\nst\n", L"The LP reader expected a coefficient at line 3"},
        {L"min\n obj: x\nsubject to\n c1: x + y <= 4\n x - y >= 1\n",
         L"The LP reader expected a either coefficient or equality marker at line 5"},
        {L"min\n obj: x\nsubject to\n c1: x <= y\n",
         L"The LP reader expected a coefficient as RHS at line 4"},
        {L"min\n obj: x\nbounds\n x <= inf\n", L"The LP reader expected a coefficient as RHS at line 4"},
        {L"min\n obj: x\nsubject to\n c1: x <=\n\n y >= 2\n",
         L"The LP reader expected a coefficient as RHS at line 6"},
        {L"min\n obj: x\nsubject to\n c1: x <=\n", L"The LP reader expected a coefficient as RHS at line 4"},
        {L"min\n obj: x\nsubject to\n c1: x <= 1-2\n",
         L"The LP reader could not read a coefficient as RHS at line 4"},
        {L"min\n obj: x\nbounds\n x >= 1e+999\n",
         L"The LP reader could not read a coefficient as RHS at line 4"},
        {L"min\n obj: x\nsubject to\n c3: 2 <= x + y >= 1\n",
         L"The LP reader detected invalid bounds at line 4"},
        {L"min\n obj: x\nbounds\n 2 = x <= 3\n", L"The LP reader detected invalid bounds at line 4"},
        {L"min\n obj: x +\n 3 <= 2\n",
         L"The LP reader can not read a variable name for coefficient 3.0000000e+00 at line 3"},
        {L"min\n obj: x\nsubject to\n c1: x -\n 2.5 >= 1\n",
         L"The LP reader can not read a variable name for coefficient -2.5000000e+00 at line 5"},
        {L"min\n obj: x\nbounds\n <= x\n", L"The LP reader expected a variable name at line 4"},
        {L"min\n obj: x\ngenerals\n x q\n",
         L"The LP reader detected unknown variable name \"q\" in integer section at line 4"},
        {L"min\n obj: x\nbinary\n X\n",
         L"The LP reader detected unknown variable name \"X\" in binary section at line 4"},
        {L"min\n obj: x\nbounds\n\n v free\n",
         L"The LP reader detected unknown variable name \"v\" in bounds section at line 5"},
        // Bounds before the constraints know only the objective's variables.
        {L"min\n obj: x\nbounds\n y <= 1\nsubject to\n c1: x + y >= 1\n",
         L"The LP reader detected unknown variable name \"y\" in bounds section at line 4"},
    };
    for (const ErrorCase& c : cases) {
        LpFakeModel fresh;
        model_ = fresh;
        ctx_.log.clear();
        EXPECT_EQ(Read(c.text), TvoRetReadLpFile) << c.text;
        EXPECT_EQ(ctx_.log, std::wstring(c.line) + L"\n") << c.text;
        // Sense and objective name are not checked, because they may already have been set when
        // the error occurs.
        EXPECT_TRUE(model_.cons.empty() && model_.vars.empty()) << c.text;
    }
}

// The limit covers variable, objective and row names alike, and a name of exactly 255 characters
// still passes.
TEST_F(LpReaderTest, NamesLongerThanTheLimitAreRefused) {
    const std::wstring longest(255, L'v');
    ASSERT_EQ(Read(L"min\n obj: " + longest + L"\nend\n"), 0) << ctx_.log;
    EXPECT_EQ(model_.vars.at(0).name, longest);

    // The first two names have 256 characters, one over the limit, and the row label has 300. Its
    // line number differs from the others, so the check below searches for the message without the
    // number.
    for (const std::wstring& text :
         {L"min\n obj: " + longest + L"w\n", L"min\n" + longest + L"w: x\n",
          L"min\n obj: x\nsubject to\n\n " + std::wstring(300, L'c') + L": x >= 1\n"}) {
        LpFakeModel fresh;
        model_ = fresh;
        ctx_.log.clear();
        EXPECT_EQ(Read(text), TvoRetReadLpFile);
        EXPECT_NE(ctx_.log.find(L"The LP reader detected a name longer than 255 characters at line "),
                  std::wstring::npos)
            << ctx_.log;
    }

    // The limit follows the name-length parameter above the default.
    LpFakeModel fresh;
    model_ = fresh;
    // The parameter is stored in the model, so it must be set after the assignment from fresh,
    // which would put the default back.
    model_.SetIntParam(TvoPrmIntWriteNameMaxLength, 400);
    EXPECT_EQ(Read(L"min\n obj: " + std::wstring(400, L'v') + L"\n"), 0);
    model_ = fresh;
    // With the largest 32-bit int as limit, adding one to it in int arithmetic would overflow; a
    // name of 1000 characters must still be accepted.
    model_.SetIntParam(TvoPrmIntWriteNameMaxLength, 2147483647);
    EXPECT_EQ(Read(L"min\n obj: " + std::wstring(1000, L'v') + L"\n"), 0);
}

// Text with the expected key and bounds, used for constraint rows and for bounds sections. The
// text may span several lines and ends with a line feed.
struct RowCase {
    const wchar_t* row;
    TvoBoundKey key;
    double lo;
    double up;
};

TEST_F(LpReaderTest, ConstraintSidesGiveKeyAndBounds) {
    // The key depends on which sides are finite, and the other side holds a filler that depends on
    // the spelling. "x + y <= 2" leaves the lower side at -1e30, "-inf <= x + y <= 5" leaves
    // -1e50, and "x + y >= 2" repeats 2 as the upper value. A written lower side of -1e+30 still
    // gives TvoBndLo, not a free row.
    const RowCase cases[] = {
        {L" c: -inf <= x + y <= +inf\n", TvoBndFr, -1e50, 1e50},
        {L" c: -infinity <= x + y <= +infinity\n", TvoBndFr, -1e50, 1e50},
        {L" c: -inf <= x + y <= 5\n", TvoBndUp, -1e50, 5.0},
        {L" c4: 3 <= x + y <= 3\n", TvoBndFx, 3.0, 3.0},
        {L" c5: 5 >= x >= 2\n", TvoBndRa, 2.0, 5.0},
        {L" c: x + y >= 2\n", TvoBndLo, 2.0, 2.0},
        {L" c: x + y =< 2\n", TvoBndUp, -1e30, 2.0},
        {L" c: x + y == 2\n", TvoBndFx, 2.0, 2.0},
        {L" c: 3 <= x + y\n <= +inf\n", TvoBndLo, 3.0, 1e50},
        {L" c: 3 >= x + y\n >= -inf\n", TvoBndUp, 3.0, 3.0},
        {L" c: 4 = x + y\n >= -1e+31\n", TvoBndFx, 4.0, 4.0},
        {L" c: x + y <=\n\n\\ c\n 4\n", TvoBndUp, -1e30, 4.0},
        {L" c: x + y >= -1e+30\n", TvoBndLo, -1e30, -1e30},
    };
    for (const RowCase& c : cases) {
        LpFakeModel fresh;
        model_ = fresh;
        // ASSERT is needed here and on the next line, because cons[0] is accessed afterwards. The
        // log is only printed on failure, so it may grow from case to case.
        ASSERT_EQ(ReadRows(c.row), 0) << c.row << ctx_.log;
        ASSERT_EQ(model_.cons.size(), 1u) << c.row;
        // Copies the wide text character by character into a narrow string, which is enough
        // because the cases are plain ASCII.
        ExpectItem(model_.cons[0], c.key, c.lo, c.up, std::string(c.row, c.row + std::wcslen(c.row)));
    }
}

// An entry sets both sides afresh and does not tighten the earlier one: "x >= 2" followed by "x <=
// 5" ends as an upper bound with -1e30 below, not as the range 2 to 5.
TEST_F(LpReaderTest, BoundEntriesReplaceTheVariablesBounds) {
    // A variable with no relation becomes free, and so does one followed by a word such as
    // "freedom". Several entries may share a line, with or without a semicolon between them.
    const RowCase cases[] = {
        {L" x <= 5\n", TvoBndUp, -1e30, 5.0},
        {L" x >= 2\n", TvoBndLo, 2.0, 2.0},
        {L" 0 <= x <= 5\n", TvoBndRa, 0.0, 5.0},
        {L" -inf <= x <= 5\n", TvoBndUp, -1e50, 5.0},
        {L" x = 3\n", TvoBndFx, 3.0, 3.0},
        {L" x\n", TvoBndFr, -1e30, 1e30},
        {L" x <= +inf\n", TvoBndFr, -1e30, 1e50},
        {L" x FREE y <= 4\n", TvoBndFr, -1e30, 1e30},
        {L" x freedom\n", TvoBndFr, -1e30, 1e30},
        {L" x >= 2\n x <= 5\n", TvoBndUp, -1e30, 5.0},
        {L" x >= 2 ; y <= 3 x <= 5\n", TvoBndUp, -1e30, 5.0},
    };
    for (const RowCase& c : cases) {
        LpFakeModel fresh;
        model_ = fresh;
        // The objective names both x and y because a bounds entry for a variable not yet known is
        // an error.
        ASSERT_EQ(Read(std::wstring(L"min\n obj: x + y\nbounds\n") + c.row), 0) << c.row << ctx_.log;
        ExpectItem(Var(L"x"), c.key, c.lo, c.up, std::string(c.row, c.row + std::wcslen(c.row)));
    }
    // 'free' ends its line: y keeps the bounds of a new variable.
    model_ = LpFakeModel();
    ASSERT_EQ(Read(L"min\n obj: x + y\nbounds\n x free y <= 4\n"), 0);
    // An upper bound still at kNewUpper shows that "y <= 4" was passed over, whereas after a
    // relation such as "y <= 3" the rest of the line is read.
    ExpectItem(Var(L"y"), TvoBndLo, 0.0, LpFakeModel::kNewUpper, "y");
}

// The result does not follow the order of the sections in the text. Binaries stand last here, yet
// b ends with its own range 0 to 3, so the 0 to 1 of a binary must be set before the bounds
// entries. Integers need the final bounds, because an integer limited to 0 to 1 is turned into a
// binary.
TEST_F(LpReaderTest, BinariesComeBeforeBoundsAndIntegersAfter) {
    ASSERT_EQ(Read(L"min\n obj: b + c + z + w + v\n"
                   L"bounds\n 0 <= b <= 3\n 0 <= z <= 1\n 0 <= w <= 2\n"
                   L"generals\n z w\n v\n"
                   L"binaries\n b c\n"),
              0)
        << ctx_.log;
    EXPECT_EQ(Var(L"b").type, TvoVarTypeBin);
    ExpectItem(Var(L"b"), TvoBndRa, 0.0, 3.0, "b");
    EXPECT_EQ(Var(L"c").type, TvoVarTypeBin);
    // c has no bounds entry, so the range 0 to 1 that comes with the binary section stays.
    ExpectItem(Var(L"c"), TvoBndRa, 0.0, 1.0, "c");
    EXPECT_EQ(Var(L"z").type, TvoVarTypeBin);  // an integer in [0, 1]
    EXPECT_EQ(Var(L"w").type, TvoVarTypeInt);
    EXPECT_EQ(Var(L"v").type, TvoVarTypeInt);  // default bounds stay integer
}

// A repeated objective variable keeps its last coefficient, so "x + 2 x" gives 2, while constants
// add up, so "2 - x + 0.5" gives 2.5. An exponent needs a sign: "1e+2 y" is 100 y, but "1e5" is 1
// times a variable named e5.
TEST_F(LpReaderTest, ObjectiveNameAndTerms) {
    // The terms list every variable of the model, so one that appears only in a constraint is
    // expected with the coefficient 0.
    struct {
        const wchar_t* text;
        const wchar_t* name;
        Terms terms;  // objective coefficients by variable, in variable order
        double constant;
        Terms row;  // row 0 when the text has one
    } const cases[] = {
        {L"Maximize\n obj: 3 x + 2 y\n", L"obj", {{L"x", 3.0}, {L"y", 2.0}}, 0.0, {}},
        {L"max obj: 3 x + 2 y\n", L"obj", {{L"x", 3.0}, {L"y", 2.0}}, 0.0, {}},
        // A first word without a colon is a term, not a name.
        {L"Minimize\n 3 x + 2 y\n", L"TARVO_OBJ", {{L"x", 3.0}, {L"y", 2.0}}, 0.0, {}},
        {L"Minimize\n x + 2 y\n", L"TARVO_OBJ", {{L"x", 1.0}, {L"y", 2.0}}, 0.0, {}},
        {L"max obj 3 x\n", L"TARVO_OBJ", {{L"obj", 1.0}, {L"x", 3.0}}, 0.0, {}},
        {L"min\n obj: x +\n 3 y + z\n", L"obj", {{L"x", 1.0}, {L"y", 3.0}, {L"z", 1.0}}, 0.0, {}},
        {L"min\n obj: x + 2 x\n", L"obj", {{L"x", 2.0}}, 0.0, {}},
        {L"min\n obj: 2.5 x - 1e+2 y -z\n", L"obj", {{L"x", 2.5}, {L"y", -100.0}, {L"z", -1.0}}, 0.0, {}},
        {L"min\n obj: 1e5 + x\n", L"obj", {{L"e5", 1.0}, {L"x", 1.0}}, 0.0, {}},
        {L"min\n obj: 2 x ; + 3*y\n", L"obj", {{L"x", 2.0}, {L"y", 3.0}}, 0.0, {}},
        {L"min\n obj:\nsubject to\n c1: x >= 1\n", L"obj", {{L"x", 0.0}}, 0.0, {{L"x", 1.0}}},
        // Constant terms: at the end, in the middle, first, after a broken sign; never a
        // coefficient of the constraint that follows.
        {L"Minimize\n obj: x + 3\nSubject To\n c1: x >= 1\nEnd\n", L"obj", {{L"x", 1.0}}, 3.0, {{L"x", 1.0}}},
        {L"min\n obj: x + 3\n c1: + x >= 1\n", L"obj", {{L"x", 1.0}}, 3.0, {{L"x", 1.0}}},
        {L"min\n obj: x + 3 + y\n", L"obj", {{L"x", 1.0}, {L"y", 1.0}}, 3.0, {}},
        {L"min\n obj: x - 1 - y\n", L"obj", {{L"x", 1.0}, {L"y", -1.0}}, -1.0, {}},
        {L"min\n obj: 2 - x + 0.5\n", L"obj", {{L"x", -1.0}}, 2.5, {}},
        {L"min\n obj: x -\n 3 + y\n", L"obj", {{L"x", 1.0}, {L"y", 1.0}}, -3.0, {}},
        {L"min\n obj: x + 3\n", L"obj", {{L"x", 1.0}}, 3.0, {}},
        // A number at the end of a line still waits for its variable on the next one.
        {L"min\n obj: x + 3\n y\n", L"obj", {{L"x", 1.0}, {L"y", 3.0}}, 0.0, {}},
        // A sign left at the end of the objective stands for nothing.
        {L"min\n obj: x +\nsubject to\n c1: y >= 1\n",
         L"obj",
         {{L"x", 1.0}, {L"y", 0.0}},
         0.0,
         {{L"y", 1.0}}},
    };
    for (const auto& c : cases) {
        LpFakeModel fresh;
        model_ = fresh;
        ASSERT_EQ(Read(c.text), 0) << c.text << ctx_.log;
        EXPECT_EQ(model_.objName, c.name) << c.text;
        Terms got;
        for (const LpFakeItem& v : model_.vars) got.emplace_back(v.name, v.obj);
        EXPECT_EQ(got, c.terms) << c.text;
        // Exact comparison works because each constant, 2.5 included, has an exact binary form.
        EXPECT_EQ(model_.objFix, c.constant) << c.text;
        // An empty row in the table means that no constraint is checked for this case.
        if (!c.row.empty()) {
            ASSERT_EQ(model_.cons.size(), 1u) << c.text;
            EXPECT_EQ(model_.Row(0), c.row) << c.text;
        }
    }
}

// The side rule reads a chain given in reverse order as the range between its values, and says so.
TEST_F(LpReaderTest, ReversedChainsAreReadAsRangesWithAWarning) {
    // The smaller value becomes the lower bound whichever way the relations point. Both relations
    // must point the same way; "2 <= x + y >= 1" is an error, not an exchange.
    const RowCase cases[] = {
        {L" c: 5 <= x + y <= 2\n", TvoBndRa, 2.0, 5.0},
        {L" c: 1 >= x + y >= 4\n", TvoBndRa, 1.0, 4.0},
    };
    for (const RowCase& c : cases) {
        model_ = LpFakeModel();
        ctx_.log.clear();
        ASSERT_EQ(ReadRows(c.row), 0) << ctx_.log;
        ExpectItem(model_.cons[0], c.key, c.lo, c.up, "row");
        // Searches for two fragments because the two values stand between them in the message.
        EXPECT_NE(ctx_.log.find(L"The LP reader exchanged the bounds"), std::wstring::npos) << ctx_.log;
        EXPECT_NE(ctx_.log.find(L"given in reverse order at line 4\n"), std::wstring::npos) << ctx_.log;
    }
    model_ = LpFakeModel();
    ctx_.log.clear();
    ASSERT_EQ(Read(L"min\n obj: x\nbounds\n 3 <= x <= 1\n"), 0);
    // Entries in the bounds section are exchanged as well, and the warning lists the values as
    // written, 3 before 1.
    ExpectItem(Var(L"x"), TvoBndRa, 1.0, 3.0, "x");
    EXPECT_NE(ctx_.log.find(L"The LP reader exchanged the bounds 3.0000000e+00 and 1.0000000e+00"),
              std::wstring::npos)
        << ctx_.log;
    // Chains in order, equal values and one-sided entries warn about nothing.
    model_ = LpFakeModel();
    ctx_.log.clear();
    ASSERT_EQ(Read(L"min\n obj: x + y\nsubject to\n c1: 2 <= x + y <= 5\n c2: 5 >= x >= 2\n"
                   L" c3: 3 <= y <= 3\nbounds\n 0 <= x <= 1\n y >= 4\n"),
              0);
    // The summary line is in the log too, so only the word of the warning is searched for. "5 >= x
    // >= 2" counts as in order, since its lower value is on the lower side.
    EXPECT_EQ(ctx_.log.find(L"exchanged"), std::wstring::npos) << ctx_.log;
}

// Repeated variables add up in a constraint, unlike in the objective: "x + y - 3 x" gives x the
// value 1 - 3 = -2. A sign or number at the end of a line carries over to the next, even past a
// blank line, so "x -" followed by "3 y" gives -3. A row without terms is still created under its
// label.
TEST_F(LpReaderTest, ConstraintTermsAndLineBreaks) {
    struct {
        const wchar_t* rows;
        Terms terms;  // row 0
    } const cases[] = {
        {L" c1: x +\n 3 y <= 4\n", {{L"x", 1.0}, {L"y", 3.0}}},
        {L" c1: x -\n\n 3 y <= 4\n", {{L"x", 1.0}, {L"y", -3.0}}},
        {L" c1: x + y - 3 x <= 1\n", {{L"x", -2.0}, {L"y", 1.0}}},
        {L" c1: 2 x\n - y\n >= 1\n", {{L"x", 2.0}, {L"y", -1.0}}},
        {L" c1: 3\n y <= 4\n", {{L"y", 3.0}}},
        {L" c1: <= 5\n", {}},
    };
    for (const auto& c : cases) {
        LpFakeModel fresh;
        model_ = fresh;
        ASSERT_EQ(ReadRows(c.rows), 0) << c.rows << ctx_.log;
        ASSERT_EQ(model_.cons.size(), 1u) << c.rows;
        EXPECT_EQ(model_.cons[0].name, L"c1") << c.rows;
        EXPECT_EQ(model_.Row(0), c.terms) << c.rows;
    }
    // Constraint terms are counted as read, objective terms are not.
    model_ = LpFakeModel();
    ctx_.log.clear();
    ASSERT_EQ(ReadRows(L" c1: x + x <= 1\n c2: y + x + y >= 2\n"), 0);
    // Here "x + x" counts 2 and "y + x + y" counts 3, although the merged rows hold only 1 + 2
    // entries.
    EXPECT_EQ(ctx_.log, L"Reading LP file 2 cons 3 vars 5 non zeroes\n");
    EXPECT_EQ(model_.Row(0), (Terms{{L"x", 2.0}}));
    // Merged terms keep the order of first appearance in the row, so y comes before x although x
    // is the older variable.
    EXPECT_EQ(model_.Row(1), (Terms{{L"y", 2.0}, {L"x", 1.0}}));
}

TEST_F(LpReaderTest, RowNames) {
    // First label after the constraints line, a later label, an unlabelled row, a repeated label.
    ASSERT_EQ(ReadRows(L" c1: x >= 1\n c2: y >= 1\n + z >= 1\n c2: x + z >= 3\n"), 0) << ctx_.log;
    ASSERT_EQ(model_.cons.size(), 4u);
    EXPECT_EQ(model_.cons[0].name, L"c1");
    EXPECT_EQ(model_.cons[1].name, L"c2");
    EXPECT_EQ(model_.cons[2].name, L"");
    // Row names need not be unique; the repeated label stays on both rows.
    EXPECT_EQ(model_.cons[3].name, L"c2");

    // A label that renames a constraint still waiting for its right side.
    model_ = LpFakeModel();
    ASSERT_EQ(ReadRows(L" c1: x >= 1\n c2: x + y\n c3: + z <= 2\n"), 0) << ctx_.log;
    ASSERT_EQ(model_.cons.size(), 2u);
    // c2 has no relation when the next label arrives, so c3 takes over the name and z joins x and
    // y in the same row.
    EXPECT_EQ(model_.cons[1].name, L"c3");
    EXPECT_EQ(model_.Row(1), (Terms{{L"x", 1.0}, {L"y", 1.0}, {L"z", 1.0}}));

    // A label in the objective opens a constraint without a constraints line.
    model_ = LpFakeModel();
    ASSERT_EQ(Read(L"min\n obj: x + y\n c1: + x >= 2\nend\n"), 0) << ctx_.log;
    ASSERT_EQ(model_.cons.size(), 1u);
    EXPECT_EQ(model_.cons[0].name, L"c1");
    // Only the term behind the label belongs to the row; the objective's x and y do not move into
    // it.
    EXPECT_EQ(model_.Row(0), (Terms{{L"x", 1.0}}));
    EXPECT_EQ(model_.vars.size(), 2u);
}

TEST_F(LpReaderTest, OpenConstraintsAtTheEndAreNotCreated) {
    // The first label is recorded at once, but its row never completes: the name is dropped.
    ASSERT_EQ(ReadRows(L" c1: x + y\n"), 0) << ctx_.log;
    EXPECT_TRUE(model_.cons.empty());

    model_ = LpFakeModel();
    // A new section drops the open row in the same way, and the complete c1 before it is kept.
    ASSERT_EQ(Read(L"min\n obj: x\nsubject to\n c1: x >= 1\n c2: 2 x\nbounds\n x <= 4\n"), 0) << ctx_.log;
    ASSERT_EQ(model_.cons.size(), 1u);
    EXPECT_EQ(model_.cons[0].name, L"c1");
}

TEST_F(LpReaderTest, ALeftSideAfterOpenTermsFlushesThemAsAFreeRow) {
    // When "c2:" arrives, row 0 still waits for a relation, so the label falls to that row. The "3
    // <=" then closes x + y without bounds and starts row 1 with z, which is left without a label.
    ASSERT_EQ(ReadRows(L" c1: x + y\n c2: 3 <= z <= 4\n"), 0) << ctx_.log;
    ASSERT_EQ(model_.cons.size(), 2u);
    EXPECT_EQ(model_.Row(0), (Terms{{L"x", 1.0}, {L"y", 1.0}}));
    EXPECT_EQ(model_.cons[0].key, TvoBndFr);
    EXPECT_EQ(model_.cons[0].name, L"c2");  // the later record for row 0 wins
    EXPECT_EQ(model_.Row(1), (Terms{{L"z", 1.0}}));
    ExpectItem(model_.cons[1], TvoBndRa, 3.0, 4.0, "row 1");
    EXPECT_EQ(model_.cons[1].name, L"");
}

TEST_F(LpReaderTest, EmptyRowsAndMemoryIsGivenBack) {
    // The reference stays live, so later calls show the state after the read. The two starting
    // values are kept because the context may already hold memory of its own.
    const MemStats& stats = ctx_.tools.GetMem()->GetMemAlloc().GetStats();
    const long long other = stats.GetCurBytes(MemStatOther);
    const long long names = stats.GetCurBytes(MemStatRowColData);
    ASSERT_EQ(Read(L"min\n obj:\nsubject to\n c6: <= 5\n c7: >= 1\n"), 0) << ctx_.log;
    EXPECT_EQ(model_.cons.size(), 2u);
    EXPECT_NE(model_.lastMatrixIdx, nullptr);  // the model refuses null arrays for a row selection
    // Both rows exist although neither has a term.
    EXPECT_TRUE(model_.rows[0].empty() && model_.rows[1].empty());
    // The peaks must rise above the starting values, otherwise the equal current values below
    // would also pass for a reader that never allocated in these two classes.
    EXPECT_GT(stats.GetMaxBytes(MemStatOther), other);
    EXPECT_GT(stats.GetMaxBytes(MemStatRowColData), names);
    EXPECT_EQ(stats.GetCurBytes(MemStatOther), other);
    EXPECT_EQ(stats.GetCurBytes(MemStatRowColData), names);
}

TEST_F(LpReaderTest, ObjectiveNameAndSenseReachTheModelBeforeAnError) {
    EXPECT_EQ(Read(L"maximize\n profit: x\nsubject to\n c1: x <= y\n"), TvoRetReadLpFile);
    EXPECT_EQ(model_.Param(TvoPrmIntObjSense), TvoObjSenseMax);
    EXPECT_EQ(model_.objName, L"profit");
    EXPECT_TRUE(model_.vars.empty());
}

// Truncated, garbled and random texts: the reader either reads them or fails with its own code.
TEST_F(LpReaderTest, MalformedTextsNeverCrash) {
    // Covers texts cut off in each section, carriage returns, long runs of signs and digits, and
    // null characters. The string with null characters passes its length, 38, because construction
    // from a pointer alone would stop at the first of them.
    std::vector<std::wstring> texts = {
        L"\n\n\n",
        L"Subject To",
        L"max",
        L"max\n obj: +",
        L"max\n obj: x -",
        L"max\n obj: x\nsubject to\n c1: 3 <=",
        L"max\n obj: x\nsubject to\n c1:",
        L"max\n obj: x\nsubject to\n :",
        L"max\n obj: x\nbounds\n -",
        L"max\n obj: x\nbounds\n x <=",
        L"max\n obj: x\nbounds\n 3",
        L"max\n obj: x\ngenerals\n ++--..",
        L"max\n obj: x\n;;;;\n",
        L"max\r\n obj: x\r\nsubject to\r\n c1: x >= 1\r\nend\r\n",
        std::wstring(L"max\n obj: x\0y\nsubject to\n c1: x\0 >= 1\n", 38),
        L"max\n obj: " + std::wstring(100000, L'+') + L" x\n",
        L"max\n obj: " + std::wstring(300, L'9') + L" x\n",
    };
    std::wstring garbage;
    // Steps through values below 0x110000, beginning with a null character at k = 0. The largest
    // product, 3999 * 7919, still fits a 32-bit int.
    for (int k = 0; k < 4000; ++k) garbage.push_back(static_cast<wchar_t>((k * 7919) % 0x110000));
    texts.push_back(garbage);
    // The same characters again behind a valid objective, so that they reach the constraint
    // parsing.
    texts.push_back(L"max\n obj: x\nsubject to\n" + garbage);

    // Random texts over the format's own tokens.
    const wchar_t* tokens[] = {L"max",  L"min", L"subject to", L"bounds", L"gen",  L"bin", L"end",  L"x",
                               L"y",    L"c1:", L"obj:",       L"+",      L"-",    L"3",   L"2.5",  L"1e+5",
                               L"-inf", L"<=",  L">=",         L"=",      L"free", L"\n",  L"\n",   L" ",
                               L";",    L"*",   L"\\",         L":",      L"1-2",  L"e",   L"\r\n", L"inf"};
    // The fixed seed makes a failure repeatable with the same standard library; the standard does
    // not fix how the distribution maps the generator's numbers, so another library may build
    // other texts.
    std::mt19937 rng(20240607);
    // The upper limit is inclusive, hence the minus one.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof(tokens) / sizeof(tokens[0])) - 1);
    std::uniform_int_distribution<int> length(1, 60);
    for (int t = 0; t < 3000; ++t) {
        std::wstring text;
        const int n = length(rng);
        for (int k = 0; k < n; ++k) {
            text += tokens[pick(rng)];
            // The blank keeps neighbouring tokens from merging, for example "3" and "x" into "3x".
            text += L' ';
        }
        texts.push_back(text);
    }
    for (const std::wstring& text : texts) {
        model_ = LpFakeModel();
        const int code = Read(text, true);
        // Any other code fails the test, so an error of a different kind cannot pass as a format
        // error.
        EXPECT_TRUE(code == 0 || code == TvoRetReadLpFile)
            << code << " for: " << std::string(text.begin(), text.end());
    }
}

}  // namespace
}  // namespace tvo

// MPS reader: the driver, the header sections, ROWS, and the reader's failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "read/mps_testutil.h"

namespace tvo {
namespace mpstest {
namespace {

using V = std::vector<std::wstring>;

// Takes over the fixture unchanged and gives these tests a suite name of their own.
class MpsReaderTest : public MpsReadTest {};

// A small model that uses every section.
std::wstring FullModel() {
    // The values are chosen so that the sections act on each other: LIM1 and MYEQN get both a
    // right-hand side and a range, YTWO gets two bounds, and WFOUR is integer through a marker and
    // then bounded. Tests that cut or garble the text also start from it.
    return Text({L"NAME          TESTLP",
                 L"OBJSENSE",
                 L"    MAX",
                 L"ROWS",
                 L" N  COST",
                 L" L  LIM1",
                 L" G  LIM2",
                 L" E  MYEQN",
                 L"COLUMNS",
                 Fixed(L"", L"XONE", L"COST", L"1.0", L"LIM1", L"1.0"),
                 Fixed(L"", L"XONE", L"LIM2", L"1.0"),
                 Fixed(L"", L"YTWO", L"COST", L"2.0", L"LIM1", L"1.0"),
                 Fixed(L"", L"YTWO", L"MYEQN", L"-1.0"),
                 Fixed(L"", L"ZTHREE", L"COST", L"-1.0", L"MYEQN", L"1.0"),
                 Fixed(L"", L"MARKER", L"'MARKER'", L"", L"'INTORG'"),
                 Fixed(L"", L"WFOUR", L"LIM2", L"3.0", L"COST", L"4.0"),
                 Fixed(L"", L"MARKER", L"'MARKER'", L"", L"'INTEND'"),
                 L"RHS",
                 Fixed(L"", L"RHS", L"COST", L"-2.5", L"LIM1", L"4.0"),
                 Fixed(L"", L"RHS", L"LIM2", L"1.0", L"MYEQN", L"7.0"),
                 L"RANGES",
                 Fixed(L"", L"RNG", L"LIM1", L"2.5", L"MYEQN", L"3.0"),
                 L"BOUNDS",
                 Fixed(L"UP", L"BND", L"XONE", L"4.0"),
                 Fixed(L"MI", L"BND", L"YTWO", L"1.0"),
                 Fixed(L"UP", L"BND", L"YTWO", L"1.0"),
                 Fixed(L"BV", L"BND", L"ZTHREE"),
                 Fixed(L"UI", L"BND", L"WFOUR", L"9.0"),
                 L"SOS",
                 L" S1 SOS",
                 Fixed(L"", L"s1", L"XONE", L"1"),
                 Fixed(L"", L"s1", L"YTWO", L"2"),
                 L" S2 SOS",
                 Fixed(L"", L"s2", L"ZTHREE", L"1"),
                 Fixed(L"", L"s2", L"WFOUR", L"2"),
                 L"ENDATA"});
}

// Compares the doubles exactly, which works because the values used here have exact binary forms.
// Both bounds are checked even where the key makes one of them meaningless.
void ExpectItem(const FakeItem& item, const wchar_t* name, TvoBoundKey key, double lo, double up) {
    SCOPED_TRACE(std::string(name, name + std::wcslen(name)));
    EXPECT_EQ(item.name, name);
    EXPECT_EQ(item.key, key);
    EXPECT_EQ(item.lo, lo);
    EXPECT_EQ(item.up, up);
}

TEST_F(MpsReaderTest, ReadsEverySectionIntoTheModel) {
    ASSERT_EQ(Read(FullModel(), false), 0);
    EXPECT_EQ(Errors(), V{});
    EXPECT_EQ(Warnings(), V{});
    // The objective is not counted as a constraint or as nonzeros: the columns hold 2 + 2 + 1 + 1
    // = 6 entries in the three remaining rows.
    EXPECT_EQ(Infos(),
              (V{L"Reading MPS file 3 cons 4 vars 6 non zeroes", L"SOS sets in MPS file 2 SOS 4 nz "}));
    EXPECT_EQ(M().ProbName(), L"TESTLP");
    EXPECT_EQ(M().ObjName(), L"COST");
    // Starts at a value the model does not hold, so the check depends on what GetIntParam writes.
    int sense = -1;
    M().GetIntParam(TvoPrmIntObjSense, &sense);
    EXPECT_EQ(sense, TvoObjSenseMax);
    // A right-hand side on the objective row enters the constant with its sign turned: -2.5
    // becomes 2.5.
    EXPECT_EQ(M().ObjFix(), 2.5);
    ASSERT_EQ(M().Cons().size(), 3u);
    // A range on an L row reaches downwards from the right-hand side: 4.0 - 2.5 = 1.5.
    ExpectItem(M().Cons()[0], L"LIM1", TvoBndRa, 1.5, 4.0);
    // A G row has no upper bound, so up still has the 0.0 it was created with.
    ExpectItem(M().Cons()[1], L"LIM2", TvoBndLo, 1.0, 0.0);
    // On an E row a positive range reaches upwards from the right-hand side: 7.0 + 3.0 = 10.0.
    ExpectItem(M().Cons()[2], L"MYEQN", TvoBndRa, 7.0, 10.0);
    ASSERT_EQ(M().Vars().size(), 4u);
    ExpectItem(M().Vars()[0], L"XONE", TvoBndRa, 0.0, 4.0);
    // MI removes the lower bound and its value 1.0 is not used; UP then sets 1.0. With key Up the
    // stored lower value 0.0 has no meaning.
    ExpectItem(M().Vars()[1], L"YTWO", TvoBndUp, 0.0, 1.0);
    // BV needs no value: it sets the range 0 to 1 and makes the column binary.
    ExpectItem(M().Vars()[2], L"ZTHREE", TvoBndRa, 0.0, 1.0);
    ExpectItem(M().Vars()[3], L"WFOUR", TvoBndRa, 0.0, 9.0);
    const TvoVarType types[] = {TvoVarTypeCont, TvoVarTypeCont, TvoVarTypeBin, TvoVarTypeInt};
    const double obj[] = {1.0, 2.0, -1.0, 4.0};
    // Pairs of row index and value. COST takes no index, so LIM1 is row 0, LIM2 row 1 and MYEQN
    // row 2.
    const std::vector<std::pair<int, double>> cols[] = {
        {{0, 1.0}, {1, 1.0}}, {{0, 1.0}, {2, -1.0}}, {{2, 1.0}}, {{1, 3.0}}};
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(M().Vars()[j].type, types[j]) << j;
        EXPECT_EQ(M().Vars()[j].obj, obj[j]) << j;
        EXPECT_EQ(M().Vars()[j].entries, cols[j]) << j;
    }
    ASSERT_EQ(M().Sos().size(), 2u);
    EXPECT_EQ(M().Sos()[0].type, 1);
    // Members are pairs of column index and weight, in the order of the text.
    EXPECT_EQ(M().Sos()[0].members, (std::vector<std::pair<int, double>>{{0, 1.0}, {1, 2.0}}));
    EXPECT_EQ(M().Sos()[1].type, 2);
    EXPECT_EQ(M().Sos()[1].members, (std::vector<std::pair<int, double>>{{2, 1.0}, {3, 2.0}}));
    EXPECT_EQ(M().FinishCalls(), 1);
}

TEST_F(MpsReaderTest, QuietReadWritesNoSummary) {
    ASSERT_EQ(Read(FullModel(), true), 0);
    EXPECT_EQ(Infos(), V{});
}

// The name ends at the first blank, so "my problem" gives "my". A NAME line without a name is
// valid and gets a default.
TEST_F(MpsReaderTest, ProblemNameIsTheFirstTokenOrADefault) {
    const std::wstring rest = Text({L"ROWS", L" N  obj", L"COLUMNS", L"RHS", L"ENDATA"});
    ASSERT_EQ(Read(L"NAME\n" + rest), 0);
    EXPECT_EQ(M().ProbName(), L"_MPS_");
    ASSERT_EQ(Read(L"NAME my problem\n" + rest), 0);
    EXPECT_EQ(M().ProbName(), L"my");
    EXPECT_EQ(M().ObjName(), L"obj");
    // Comments and empty lines anywhere, also before NAME.
    ASSERT_EQ(Read(L"* comment\n\nNAME p\n*\n" + rest), 0);
    EXPECT_EQ(M().ProbName(), L"p");
}

TEST_F(MpsReaderTest, SenseIsLeftAloneWithoutObjSense) {
    // Read() would replace the model and lose the parameter, so this test builds the model itself
    // and sets the parameter before reading.
    model_.reset(new TestModel(tools_));
    std::wistringstream in(Text({L"NAME", L"ROWS", L" N  obj", L"COLUMNS", L"RHS", L"ENDATA"}));
    M().SetIntParam(TvoPrmIntObjSense, TvoObjSenseMax);
    MpsHelperT<TestModel> mps(M(), tools_, in);
    // Called without the catch in Read(), so an Exc from the reader would leave the test body and
    // fail the test.
    ReadMpsFile(M(), mps, tools_, in, false, true);
    int sense = -1;
    M().GetIntParam(TvoPrmIntObjSense, &sense);
    EXPECT_EQ(sense, TvoObjSenseMax);
    // OBJSEN is enough to open the section; MIN sets the parameter.
    ASSERT_EQ(Read(Text({L"NAME", L"OBJSEN", L"    MIN", L"ROWS", L"COLUMNS", L"RHS", L"ENDATA"})), 0);
    M().GetIntParam(TvoPrmIntObjSense, &sense);
    EXPECT_EQ(sense, TvoObjSenseMin);
}

// errors holds the messages in the order they are logged. The line number in them is part of the
// check, as it tells at which line the reader gave up.
struct FailCase {
    const char* what;
    std::wstring text;
    V errors;  // before the closing "detected errors" line
};

// Each text breaks one rule on the order or form of the sections. Where the input simply ends, the
// number is that of the last line read: 1 after a lone NAME, 0 for empty input.
TEST_F(MpsReaderTest, HeaderAndStructureFailures) {
    const std::wstring allowed = L"Allowed sections ROWS,OBJSEN and OBJNAME violated in mps file at line  : ";
    const FailCase cases[] = {
        {"empty input", L"", {SyntaxLine(0)}},
        {"first line not NAME", L"ROWS\n", {SyntaxLine(1)}},
        {"lower-case NAME", L"name x\nROWS\n", {SyntaxLine(1)}},
        {"data line after NAME", L"NAME\n ROWS\n", {SyntaxLine(2)}},
        {"input ends after NAME", L"NAME\n", {SyntaxLine(1)}},
        {"other keyword after NAME", L"NAME\nCOLUMNS\n", {allowed + L"2", SyntaxLine(2)}},
        {"sense on the header line",
         L"NAME\nOBJSENSE MAX\nROWS\n",
         {L"Line should be OBJSEN in mps file at line  : 3", SyntaxLine(3)}},
        {"sense in lower case",
         L"NAME\nOBJSENSE\n    max\nROWS\n",
         {L"Allowed objective sense MIN and MAX violated in mps file at line  : 3", SyntaxLine(3)}},
        {"sense written out",
         L"NAME\nOBJSENSE\n    MAXIMIZE\nROWS\n",
         {L"Allowed objective sense MIN and MAX violated in mps file at line  : 3", SyntaxLine(3)}},
        {"COLUMNS after the sense",
         L"NAME\nOBJSENSE\n    MAX\nCOLUMNS\n",
         {L"Allowed sections ROWS and OBJNAME violated in mps file at line  : 4", SyntaxLine(4)}},
        {"data line after the sense",
         L"NAME\nOBJSENSE\n    MAX\n    MIN\n",
         {L"Line should be ROWS or OBJNAME in mps file at line  : 4", SyntaxLine(4)}},
        {"input ends after the sense",
         L"NAME\nOBJSENSE\n    MAX\n",
         {L"Line should be ROWS or OBJNAME in mps file at line  : 3", SyntaxLine(3)}},
        {"OBJNAME without a name", L"NAME\nOBJNAME\n", {allowed + L"2", SyntaxLine(2)}},
        {"OBJNAME before OBJSENSE",
         L"NAME\nOBJNAME\n    cost\nOBJSENSE\n    MAX\nROWS\n",
         {L"Missing ROWS section after OBJNAME section in mps file at line  : 4", SyntaxLine(4)}},
        {"data line after the objective name",
         L"NAME\nOBJNAME\n    cost\n    more\n",
         {L"Line should be ROWS in mps file at line  : 4", SyntaxLine(4)}},
        {"lower-case row type",
         L"NAME\nROWS\n N  obj\n l  r1\nCOLUMNS\n",
         {SyntaxLine(5), L"Allowed options G,E or L violated in mps file at line  : 5"}},
        {"ROWS closed by RHS",
         L"NAME\nROWS\n L  r1\nRHS\n",
         {L"Missing COLUMNS section after ROW section in mps file at line  : 4", SyntaxLine(4)}},
        {"ROWS line without a name", L"NAME\nROWS\n L\nCOLUMNS\n", {SyntaxLine(3)}},
        {"blank line in ROWS of a CRLF file", L"NAME\r\nROWS\r\n\r\n L  r1\r\nCOLUMNS\r\n", {SyntaxLine(3)}},
        {"input ends inside ROWS", L"NAME\nROWS\n L  r1\n", {SyntaxLine(3)}},
        {"BOUNDS directly after COLUMNS",
         L"NAME\nROWS\n L  r1\nCOLUMNS\nBOUNDS\n",
         {L"Missing RHS section after COLUMNS section in mps file at line  : 5", SyntaxLine(5)}},
        {"COLUMNS line without value",
         L"NAME\nROWS\n L  r1\nCOLUMNS\n    x         r1\nRHS\n",
         {SyntaxLine(5)}},
        {"COLUMNS second pair without value",
         L"NAME\nROWS\n L  r1\n L  r2\nCOLUMNS\n    x         r1        1.0            r2\nRHS\n",
         {SyntaxLine(6)}},
        {"value with a trailing letter",
         L"NAME\nROWS\n L  r1\nCOLUMNS\n    x         r1        1.5x\nRHS\n",
         {SyntaxLine(5)}},
        {"input ends without ENDATA", L"NAME\nROWS\n L  r1\nCOLUMNS\nRHS\n* last\n", {SyntaxLine(6)}},
        {"RHS header inside RHS", L"NAME\nROWS\nCOLUMNS\nRHS\nRHS\n", {SyntaxLine(5)}},
        {"RANGES after BOUNDS", L"NAME\nROWS\nCOLUMNS\nRHS\nBOUNDS\nRANGES\n", {SyntaxLine(6)}},
        {"unknown header in RANGES", L"NAME\nROWS\nCOLUMNS\nRHS\nRANGES\nEND\n", {SyntaxLine(6)}},
        {"RHS line of one token", L"NAME\nROWS\nCOLUMNS\nRHS\n    r1\n", {SyntaxLine(5)}},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Read(c.text), TvoRetReadMpsFile);
        // Read() clears the capture first, so Errors() holds the messages of this case alone. The
        // closing line is common to all cases and is added here instead of in the table.
        V expected = c.errors;
        expected.push_back(Failed());
        EXPECT_EQ(Errors(), expected);
    }
}

// A line is read whole whatever its length: here a column line of one 300-character token,
// which is the syntax error of its own line.
TEST_F(MpsReaderTest, LongLineIsReadWhole) {
    const std::wstring text =
        Text({L"NAME", L"ROWS", L" L  r1", L"COLUMNS", L" " + std::wstring(300, L'x'), L"RHS"});
    EXPECT_EQ(Read(text), TvoRetReadMpsFile);
    EXPECT_EQ(Errors(), (V{SyntaxLine(5), Failed()}));
}

// The first N row is the objective and later ones are free rows. Free rows are dropped with a
// warning, unless the parameter asks for them to be kept.
TEST_F(MpsReaderTest, RowTypesAndFreeRows) {
    // LE and GE are accepted like L and G. The entry of x in the free row stands before the one in
    // r1, which must still be read from the same line.
    const std::wstring rows =
        Text({L"NAME", L"ROWS", L" N  cost", L" LE r1", L" GE r2", L" E  r3", L" N  spare", L"COLUMNS",
              Fixed(L"", L"x", L"spare", L"2.0", L"r1", L"1.0"), L"RHS", L"ENDATA"});
    ASSERT_EQ(Read(rows), 0);
    EXPECT_EQ(Warnings(), V{L"Ignoring free row spare in ROW section in mps file at line  : 7"});
    // Neither cost nor spare becomes a constraint, so r1, r2 and r3 have the indices 0, 1 and 2.
    ASSERT_EQ(M().Cons().size(), 3u);
    EXPECT_EQ(M().Cons()[0].key, TvoBndUp);
    EXPECT_EQ(M().Cons()[1].key, TvoBndLo);
    EXPECT_EQ(M().Cons()[2].key, TvoBndFx);
    // The dropped row's entry is skipped without a warning.
    EXPECT_EQ(M().Vars()[0].entries, (std::vector<std::pair<int, double>>{{0, 1.0}}));

    // With OBJNAME every N row is free: dropped, or kept with the parameter.
    const std::wstring named =
        Text({L"NAME", L"OBJNAME", L"    cost", L"ROWS", L" N  first", L" L  r1", L"COLUMNS",
              Fixed(L"", L"x", L"cost", L"3.0", L"first", L"1.0"), L"RHS", L"ENDATA"});
    ASSERT_EQ(Read(named), 0);
    EXPECT_EQ(Warnings(), V{L"Ignoring free row first in ROW section in mps file at line  : 5"});
    EXPECT_EQ(M().ObjName(), L"cost");
    EXPECT_EQ(M().Cons().size(), 1u);
    // No row is called cost here: the name from OBJNAME alone sends the entry to the objective.
    EXPECT_EQ(M().Vars()[0].obj, 3.0);

    model_.reset(new TestModel(tools_));
    // Has to be set before the read, on a model that Read() does not replace.
    M().SetIntParam(TvoPrmIntMpsReadFreeCons, 1);
    std::wistringstream in(named);
    MpsHelperT<TestModel> mps(M(), tools_, in);
    ReadMpsFile(M(), mps, tools_, in, false, true);
    ASSERT_EQ(M().Cons().size(), 2u);
    EXPECT_EQ(M().Cons()[0].name, L"first");
    EXPECT_EQ(M().Cons()[0].key, TvoBndFr);
    // The kept free row takes index 0 and keeps the entry of x that was dropped above; r1 moves to
    // index 1.
    EXPECT_EQ(M().Vars()[0].entries, (std::vector<std::pair<int, double>>{{0, 1.0}}));
}

TEST_F(MpsReaderTest, WithoutAnyNRowThereIsNoObjective) {
    ASSERT_EQ(Read(Text({L"NAME", L"ROWS", L" L  r1", L"COLUMNS", Fixed(L"", L"x", L"r1", L"1.0"), L"RHS",
                         L"ENDATA"})),
              0);
    // The model starts with an objective name of its own, so this shows that the reader sets the
    // name even when there is no N row.
    EXPECT_EQ(M().ObjName(), L"");
    EXPECT_EQ(M().Vars()[0].obj, 0.0);
}

// Being in an integer block is not enough to be binary; the bounds decide. With upper bound 1
// column a covers 0 to 1 and becomes binary, while b with upper bound 2 stays integer.
TEST_F(MpsReaderTest, IntegerColumnOnZeroOneBecomesBinary) {
    const std::wstring text =
        Text({L"NAME", L"ROWS", L" L  r1", L"COLUMNS", Fixed(L"", L"M", L"'MARKER'", L"", L"'INTORG'"),
              Fixed(L"", L"a", L"r1", L"1.0"), Fixed(L"", L"b", L"r1", L"1.0"),
              Fixed(L"", L"c", L"r1", L"1.0"), Fixed(L"", L"M", L"'MARKER'", L"", L"'INTEND'"), L"RHS",
              L"BOUNDS", Fixed(L"UP", L"B", L"a", L"1"), Fixed(L"UP", L"B", L"b", L"2"), L"ENDATA"});
    ASSERT_EQ(Read(text), 0);
    EXPECT_EQ(M().Vars()[0].type, TvoVarTypeBin);
    EXPECT_EQ(M().Vars()[1].type, TvoVarTypeInt);
    // Without bounds an integer column keeps key Lo and lower bound 0.
    EXPECT_EQ(M().Vars()[2].type, TvoVarTypeInt);
    // Key Lo means that there is no upper bound, so a column without bounds is not limited to 0
    // and 1.
    EXPECT_EQ(M().Vars()[2].key, TvoBndLo);
    EXPECT_EQ(M().Vars()[2].lo, 0.0);
}

// Cutting a valid text anywhere, or garbling it, must end in success or a read error, never in
// an internal error or a crash.
TEST_F(MpsReaderTest, TruncatedAndGarbledTextsFailCleanly) {
    const std::wstring full = FullModel();
    // Steps of 4 keep the test short and still cut inside every section. The first cut leaves an
    // empty text.
    for (std::size_t cut = 0; cut < full.size(); cut += 4) {
        const int code = Read(full.substr(0, cut));
        // Both results are allowed, since some damage still leaves a valid text. Any other code
        // means that a failure got past the reader's own error handling.
        EXPECT_TRUE(code == 0 || code == TvoRetReadMpsFile) << cut << " " << code;
    }
    // A fixed start value makes the damage the same in each run. Unsigned arithmetic wraps around
    // without undefined behaviour, as this generator needs.
    unsigned state = 12345;
    const wchar_t junk[] = L" \t\r$*'-+.eE0123456789XYZ";
    for (int round = 0; round < 200; ++round) {
        // Starts from the full text again, so at most four characters are changed in a round.
        std::wstring garbled = full;
        for (int k = 0; k < 4; ++k) {
            state = state * 1103515245u + 12345u;
            // The low bits of such a generator repeat after a few steps, so they are shifted out
            // before the remainder is taken.
            const std::size_t at = (state >> 8) % garbled.size();
            state = state * 1103515245u + 12345u;
            // The array size includes the terminating NUL; the - 1 keeps it out of the choice.
            garbled[at] = junk[(state >> 8) % (sizeof(junk) / sizeof(junk[0]) - 1)];
        }
        const int code = Read(garbled);
        EXPECT_TRUE(code == 0 || code == TvoRetReadMpsFile) << round << " " << code;
    }
}

}  // namespace
}  // namespace mpstest
}  // namespace tvo

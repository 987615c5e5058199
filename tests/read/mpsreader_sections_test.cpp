// MPS reader: COLUMNS, RHS, RANGES, BOUNDS and SOS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "read/mps_testutil.h"

namespace tvo {
namespace mpstest {
namespace {

using V = std::vector<std::wstring>;
using Entries = std::vector<std::pair<int, double>>;

class MpsSectionsTest : public MpsReadTest {
protected:
    // NAME, ROWS with the objective "objective" and the given rows, then body (from COLUMNS
    // on). The objective's long name reaches a separator column, so every later line is read
    // as free format.
    static std::wstring Model(const std::wstring& rows, const std::wstring& body) {
        return L"NAME\nROWS\n N  objective\n" + rows + body;
    }
};

TEST_F(MpsSectionsTest, ColumnEntries) {
    const std::wstring text = Model(
        L" L  r1\n L  r2\n",
        Text({L"COLUMNS", Fixed(L"", L"x", L"r1", L"1.0", L"r2", L"2.0"),
              Fixed(L"", L"x", L"nope", L"0"),                           // zero: no look-up, no warning
              Fixed(L"", L"x", L"nope", L"5"),                           // undeclared row
              Fixed(L"", L"x", L"objective", L"7", L"objective", L"0"),  // the later objective entry wins
              Fixed(L"", L"y", L"r1", L"1e30", L"r1", L"-2"),            // a row twice: two entries
              Fixed(L"", L"x", L"r2", L"4"),                             // x again: a new variable
              L"RHS", L"ENDATA"}));
    ASSERT_EQ(Read(text), 0);
    EXPECT_EQ(Warnings(), V{L"Tarvo has ignored non declared con name in the mps file at line : 9"});
    ASSERT_EQ(M().Vars().size(), 3u);
    EXPECT_EQ(M().Vars()[0].name, L"x");
    EXPECT_EQ(M().Vars()[0].entries, (Entries{{0, 1.0}, {1, 2.0}}));
    // The objective was given as 7 and then 0 on one line, and the 0 replaces the 7 instead of
    // adding to it.
    EXPECT_EQ(M().Vars()[0].obj, 0.0);
    // Repeated rows are neither summed nor replaced; both entries stay, in file order.
    EXPECT_EQ(M().Vars()[1].entries, (Entries{{0, 1e30}, {0, -2.0}}));
    // Lines belong to one column while they follow each other. After y, the name x opens a third
    // variable with the same name, and the first x keeps its two entries.
    EXPECT_EQ(M().Vars()[2].name, L"x");
    EXPECT_EQ(M().Vars()[2].entries, (Entries{{1, 4.0}}));
}

// Covers what may stand after COLUMNS: an empty section followed by RHS is accepted, and so is
// SETS with no RHS before it, but ENDATA straight after COLUMNS fails the read.
TEST_F(MpsSectionsTest, ColumnsMayBeFollowedBySosOrEmpty) {
    ASSERT_EQ(Read(Model(L"", L"COLUMNS\nRHS\nENDATA\n")), 0);
    EXPECT_EQ(M().Vars().size(), 0u);
    ASSERT_EQ(Read(Model(L"", Text({L"COLUMNS", Fixed(L"", L"x", L"objective", L"1"), L"SETS", L" S1 SOS",
                                    Fixed(L"", L"s", L"x", L"1"), L"ENDATA"}))),
              0);
    ASSERT_EQ(M().Sos().size(), 1u);
    EXPECT_EQ(Read(Model(L"", L"COLUMNS\nENDATA\n")), TvoRetReadMpsFile);
}

// More columns than one batch holds give the same model as the file describes.
TEST_F(MpsSectionsTest, ManyColumnsTakeSeveralBatches) {
    // 45000 columns exceed the first batch of 20,000, and the 25,000 left over fit into the grown
    // room, which gives the two calls expected below.
    const int rows = 50;
    const int cols = 45000;
    std::wstring text = L"NAME\nROWS\n N  objective\n";
    for (int i = 0; i < rows; ++i) text += L" E  r" + std::to_wstring(i) + L"\n";
    text += L"COLUMNS\n";
    text += Fixed(L"", L"M", L"'MARKER'", L"", L"'INTORG'");
    for (int j = 0; j < cols; ++j) {
        const std::wstring name = L"c" + std::to_wstring(j);
        // The integer run ends before column 22500, inside the second batch, so the marker state
        // has to carry over from one batch to the next.
        if (j == cols / 2) text += Fixed(L"", L"M", L"'MARKER'", L"", L"'INTEND'");
        // The two rows of a column differ for every j: they would be equal only if 6j + 3 were a
        // multiple of 50, and an odd number cannot be. Every column therefore has exactly two
        // entries, and the total is 90000.
        text += L" " + name + L" r" + std::to_wstring(j % rows) + L" " + std::to_wstring(j % 7 + 1) + L" r" +
                std::to_wstring((j * 7 + 3) % rows) + L" -1\n";
        // Every third column gets a second line, so a column's data may also be spread over lines.
        // Where j % 5 is 0 the coefficient is an explicit zero.
        if (j % 3 == 0) text += L" " + name + L" objective " + std::to_wstring(j % 5) + L"\n";
    }
    text += L"RHS\nENDATA\n";
    ASSERT_EQ(Read(text, false), 0);
    // A batch of 20,000 columns, then the room grows to 80,000 and takes the rest.
    EXPECT_EQ(M().AddVarsCalls(), 2);
    ASSERT_EQ(M().Vars().size(), static_cast<std::size_t>(cols));
    long long nz = 0;
    for (int j = 0; j < cols; ++j) {
        const FakeItem& v = M().Vars()[j];
        ASSERT_EQ(v.name, L"c" + std::to_wstring(j));
        const int a = j % rows;
        const int b = (j * 7 + 3) % rows;
        Entries expected = {{a, double(j % 7 + 1)}, {b, -1.0}};
        // Entries are expected in rising row order, whatever the order in the text. Column 7 names
        // row 7 and then row 2, so its expected pair is swapped; column 8 names rows 8 and 9 and
        // stays as it is.
        if (b < a) std::swap(expected[0], expected[1]);
        ASSERT_EQ(v.entries, expected) << j;
        ASSERT_EQ(v.obj, j % 3 == 0 ? double(j % 5) : 0.0) << j;
        ASSERT_EQ(v.type, j < cols / 2 ? TvoVarTypeInt : TvoVarTypeCont) << j;
        nz += 2;
    }
    EXPECT_EQ(Infos()[0], L"Reading MPS file 50 cons 45000 vars " + std::to_wstring(nz) + L" non zeroes");
}

// A column naming one row more often than there are rows outgrows the room of one column.
TEST_F(MpsSectionsTest, ColumnWithRepeatedRowsGrowsItsStorage) {
    std::wstring text = L"NAME\nROWS\n N  objective\n L  r\nCOLUMNS\n";
    const int repeats = 200000;
    for (int k = 0; k < repeats; ++k) text += L" x r 1\n";
    text += L"RHS\nENDATA\n";
    ASSERT_EQ(Read(text), 0);
    // The repeats are kept one by one, although the model has a single row.
    EXPECT_EQ(M().Vars()[0].entries.size(), static_cast<std::size_t>(repeats));
}

// One row r with its expected key and bounds. A side that the key does not use is expected to be
// 0.
struct RowCase {
    const char* what;
    std::wstring type;
    std::wstring lines;  // RHS and RANGES lines for row r
    TvoBoundKey key;
    double lo;
    double up;
};

TEST_F(MpsSectionsTest, RightHandSidesAndRanges) {
    // With right-hand side 5, a range of 2 on an E row gives 5 to 7 and -2 gives 3 to 5, so the
    // sign picks the side. On L and G rows the sign is ignored: L extends down to 3, G up to 7. A
    // zero range fixes the row. A second range works from the bounds already set: 5 to 7 followed
    // by a range of 1 gives 6 to 7, measured down from the upper bound.
    const RowCase cases[] = {
        {"E rhs", L"E", L"RHS\n    S r 5\n", TvoBndFx, 5, 5},
        {"L rhs", L"L", L"RHS\n    S r 5\n", TvoBndUp, 0, 5},
        {"G rhs", L"G", L"RHS\n    S r 5\n", TvoBndLo, 5, 0},
        {"E range +2", L"E", L"RHS\n    S r 5\nRANGES\n    R r 2\n", TvoBndRa, 5, 7},
        {"E range -2", L"E", L"RHS\n    S r 5\nRANGES\n    R r -2\n", TvoBndRa, 3, 5},
        {"E range 0", L"E", L"RHS\n    S r 5\nRANGES\n    R r 0\n", TvoBndFx, 5, 5},
        {"L range +2", L"L", L"RHS\n    S r 5\nRANGES\n    R r 2\n", TvoBndRa, 3, 5},
        {"L range -2", L"L", L"RHS\n    S r 5\nRANGES\n    R r -2\n", TvoBndRa, 3, 5},
        {"G range +2", L"G", L"RHS\n    S r 5\nRANGES\n    R r 2\n", TvoBndRa, 5, 7},
        {"G range -2", L"G", L"RHS\n    S r 5\nRANGES\n    R r -2\n", TvoBndRa, 5, 7},
        {"L range 0", L"L", L"RHS\n    S r 5\nRANGES\n    R r 0\n", TvoBndFx, 5, 5},
        {"G range 0", L"G", L"RHS\n    S r 5\nRANGES\n    R r 0\n", TvoBndFx, 5, 5},
        {"second range on a ranged row", L"G", L"RHS\n    S r 5\nRANGES\n    R r 2\n    R r 1\n", TvoBndRa, 6,
         7},
        {"two tokens: default set", L"E", L"RHS\n    r 5\n", TvoBndFx, 5, 5},
        {"only the first set counts", L"E", L"RHS\n    r 5\n    S r 9\n", TvoBndFx, 5, 5},
        {"last entry wins", L"L", L"RHS\n    S r 5\n    S r 6\n", TvoBndUp, 0, 6},
        {"sections may come again after SOS", L"L", L"RHS\n    S r 5\nSOS\nRHS\n    T r 8\n", TvoBndUp, 0, 8},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The first set name seen in a section selects the set. In the last case the second RHS
        // section selects T afresh, so its 8 replaces the 5 from S.
        ASSERT_EQ(Read(Model(L" " + c.type + L"  r\n", L"COLUMNS\n" + c.lines + L"ENDATA\n")), 0);
        // Lines of a set that was not selected are dropped silently, so no case may leave a
        // warning.
        EXPECT_EQ(Warnings(), V{});
        ASSERT_EQ(M().Cons().size(), 1u);
        EXPECT_EQ(M().Cons()[0].key, c.key);
        EXPECT_EQ(M().Cons()[0].lo, c.lo);
        EXPECT_EQ(M().Cons()[0].up, c.up);
    }
}

TEST_F(MpsSectionsTest, ObjectiveConstantAndUndeclaredRows) {
    const std::wstring rows = L" E  a\n E  b\n";
    // Row, value, row, value: the default set, which the later lines name.
    ASSERT_EQ(
        Read(Model(rows, L"COLUMNS\nRHS\n a 1 b 2\n _RHS_ objective 4\n _RHS_ objective 3 nope 1\nENDATA\n")),
        0);
    // A right-hand side on the objective is the negated constant. The entry 4 is replaced by the
    // later 3, hence -3.
    EXPECT_EQ(M().ObjFix(), -3.0);
    EXPECT_EQ(M().Cons()[0].lo, 1.0);
    EXPECT_EQ(M().Cons()[0].up, 1.0);
    EXPECT_EQ(M().Cons()[1].lo, 2.0);
    EXPECT_EQ(Warnings(), V{L"Tarvo has ignored non declared con name in the mps file at line : 10"});
    // RANGES warns about the objective row too.
    ASSERT_EQ(Read(Model(rows, L"COLUMNS\nRHS\nRANGES\n R objective 4\nENDATA\n")), 0);
    EXPECT_EQ(Warnings(), V{L"Tarvo has ignored non declared con name in the mps file at line : 9"});
}

// Calls the reader directly because the parameter has to be set on the model before the read
// starts. With it set, the second N row f is kept as a constraint.
TEST_F(MpsSectionsTest, RangeOnKeptFreeRow) {
    model_.reset(new TestModel(tools_));
    M().SetIntParam(TvoPrmIntMpsReadFreeCons, 1);
    std::wistringstream in(
        L"NAME\nROWS\n N  objective\n N  f\nCOLUMNS\nRHS\n    S f 5\nRANGES\n    R f -3\nENDATA\n");
    MpsHelperT<TestModel> mps(M(), tools_, in);
    ReadMpsFile(M(), mps, tools_, in, false, true);
    EXPECT_EQ(M().Cons()[0].key, TvoBndRa);
    // The right-hand side 5 has no effect on the free row, so the range is measured from 0: -3
    // gives -3 to 0, not 2 to 5.
    EXPECT_EQ(M().Cons()[0].lo, -3.0);
    EXPECT_EQ(M().Cons()[0].up, 0.0);
}

// One or more bound lines on column x with the bounds and type they must leave behind. As in
// RowCase, an unused side is expected to be 0.
struct BoundCase {
    const char* what;
    std::wstring lines;  // BOUNDS lines for column x
    TvoBoundKey key;
    double lo;
    double up;
    TvoVarType type;
};

TEST_F(MpsSectionsTest, BoundTypes) {
    // The infinite case keeps the ranged key and stores this value as its upper bound, and
    // comparing equal infinities for equality works.
    const double inf = HUGE_VAL;
    // Column x starts continuous with lower bound 0, so UP 4 yields 0 to 4. MI removes the lower
    // bound: after UP 4 the key becomes upper only, with 4 kept. PL leaves a free column free. An
    // integer bound that results in 0 to 1 turns the type to binary, while 0 to 2 stays integer.
    // BOX followed by FREE shows that freeing a column does not undo its binary type.
    const BoundCase cases[] = {
        {"UP negative on an untouched column", L" UP B x -5\n", TvoBndRa, 0, -5, TvoVarTypeCont},
        {"UI 1 becomes binary", L" UI B x 1\n", TvoBndRa, 0, 1, TvoVarTypeBin},
        {"UI 2 stays integer", L" UI B x 2\n", TvoBndRa, 0, 2, TvoVarTypeInt},
        {"LI", L" LI B x 2\n", TvoBndLo, 2, 0, TvoVarTypeInt},
        {"MI then PL", L" MI B x 0\n PL B x 0\n", TvoBndFr, 0, 0, TvoVarTypeCont},
        {"FR then MI", L" FR B x\n MI B x 0\n", TvoBndFr, 0, 0, TvoVarTypeCont},
        {"UP then MI", L" UP B x 4\n MI B x 0\n", TvoBndUp, 0, 4, TvoVarTypeCont},
        {"MI with column and value", L" MI x 1\n", TvoBndFr, 0, 0, TvoVarTypeCont},
        {"MI of three tokens without value", L" MI B x\n", TvoBndFr, 0, 0, TvoVarTypeCont},
        {"UP then MI without value", L" UP B x 4\n MI B x\n", TvoBndUp, 0, 4, TvoVarTypeCont},
        {"LO then UP", L" LO B x -1\n UP B x 3\n", TvoBndRa, -1, 3, TvoVarTypeCont},
        {"UP then LO", L" UP B x 3\n LO B x -1\n", TvoBndRa, -1, 3, TvoVarTypeCont},
        {"FX", L" FX B x 2.5\n", TvoBndFx, 2.5, 2.5, TvoVarTypeCont},
        {"FR with two tokens", L" FR x\n", TvoBndFr, 0, 0, TvoVarTypeCont},
        {"BV with two tokens", L" BV x\n", TvoBndRa, 0, 1, TvoVarTypeBin},
        {"PL with two tokens", L" PL x\n", TvoBndLo, 0, 0, TvoVarTypeCont},
        {"infinite upper bound", L" UP B x Infinity\n", TvoBndRa, 0, inf, TvoVarTypeCont},
        {"a type acts by its first letter", L" BOX B x\n FREE B x\n", TvoBndFr, 0, 0, TvoVarTypeBin},
        {"only the first bound set counts", L" UP B x 3\n UP C x 9\n", TvoBndRa, 0, 3, TvoVarTypeCont},
    };
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The row and the single entry are the same for every case, so the differences come from
        // the bound lines alone.
        ASSERT_EQ(Read(Model(L" L  r\n", L"COLUMNS\n x r 1\nRHS\nBOUNDS\n" + c.lines + L"ENDATA\n")), 0);
        EXPECT_EQ(Warnings(), V{});
        const FakeItem& x = M().Vars().at(0);
        EXPECT_EQ(x.key, c.key);
        EXPECT_EQ(x.lo, c.lo);
        EXPECT_EQ(x.up, c.up);
        EXPECT_EQ(x.type, c.type);
    }
}

// Bound lines that move between columns, one name a prefix of another, one column undeclared.
TEST_F(MpsSectionsTest, BoundLinesMovingBetweenColumns) {
    // Later lines replace the same side and leave the other alone: the upper bound of x goes from
    // 4 to 6 and its lower bound becomes 2, while y ends with 3 and 5. Column xx keeps 0 to 7,
    // since the later lines for x must not match it by prefix.
    ASSERT_EQ(Read(Model(L" L  r\n",
                         L"COLUMNS\n x r 1\n xx r 1\n y r 1\nRHS\nBOUNDS\n"  // BOUNDS: line 10
                         L" UP B x 4\n UP B xx 7\n UP B y 5\n LO B y 1\n LO B z 2\n"
                         L" LO B y 3\n UP B x 6\n LO B x 2\nENDATA\n")),
              0);
    EXPECT_EQ(Warnings(), V{L"Tarvo has ignored non declared var name in the mps file at line : 15"});
    const struct {
        double lo, up;
    } expected[] = {{2, 6}, {0, 7}, {3, 5}};
    for (int j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        const FakeItem& v = M().Vars().at(static_cast<std::size_t>(j));
        EXPECT_EQ(v.key, TvoBndRa);
        EXPECT_EQ(v.lo, expected[j].lo);
        EXPECT_EQ(v.up, expected[j].up);
        EXPECT_EQ(v.type, TvoVarTypeCont);
    }
}

TEST_F(MpsSectionsTest, BoundLineFailures) {
    const std::wstring head =
        L"NAME\nROWS\n N  objective\n L  r\nCOLUMNS\n x r 1\nRHS\nBOUNDS\n";  // BOUNDS is line 8
    // The column is looked up before the type is judged: SC on the declared x is a syntax error,
    // while SC on the unknown y is just a warning and the read succeeds. For MI a last token that
    // is a number is taken as the value, so in "MI B 0" the B is read as the column.
    struct {
        const char* what;
        std::wstring line;
        int code;
        V errors;
        V warnings;
    } cases[] = {
        {"MI needs a value field", L" MI x\n", TvoRetReadMpsFile, {SyntaxLine(9), Failed()}, {}},
        {"MI of three tokens ending in a number takes the set as column",
         L" MI B 0\n",
         0,
         {},
         {L"Tarvo has ignored non declared var name in the mps file at line : 9"}},
        {"semi-continuous type", L" SC B x 5\n", TvoRetReadMpsFile, {SyntaxLine(9), Failed()}, {}},
        {"unknown type on an unknown column",
         L" SC B y 5\n",
         0,
         {},
         {L"Tarvo has ignored non declared var name in the mps file at line : 9"}},
        {"FR with a value that is not a number",
         L" FR B x abc\n",
         TvoRetReadMpsFile,
         {SyntaxLine(9), Failed()},
         {}},
        {"line of one token", L" UP\n", TvoRetReadMpsFile, {SyntaxLine(9), Failed()}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Read(head + c.line + L"ENDATA\n"), c.code);
        // A syntax error is reported as two messages, the line first and then the overall failure.
        EXPECT_EQ(Errors(), c.errors);
        EXPECT_EQ(Warnings(), c.warnings);
    }
}

TEST_F(MpsSectionsTest, SetsTakeTheTypeInForceAtTheirLastLine) {
    const std::wstring cols = L"COLUMNS\n x r 1\n y r 1\n z r 1\nRHS\n";
    // Set a is already complete when the S2 line arrives, so it keeps type 1 and the new type
    // applies to b.
    ASSERT_EQ(
        Read(Model(L" L  r\n", cols + L"SOS\n S1 SOS\n a x 1\n a y 2\n S2 SOS\n b y 3\n b z 4\nENDATA\n"),
             false),
        0);
    ASSERT_EQ(M().Sos().size(), 2u);
    EXPECT_EQ(M().Sos()[0].type, 1);
    EXPECT_EQ(M().Sos()[0].members, (Entries{{0, 1.0}, {1, 2.0}}));
    EXPECT_EQ(M().Sos()[1].type, 2);
    EXPECT_EQ(M().Sos()[1].members, (Entries{{1, 3.0}, {2, 4.0}}));
    EXPECT_EQ(Infos().at(1), L"SOS sets in MPS file 2 SOS 4 nz ");

    // A one-token line opens an empty set; a type line between lines of one set retypes it.
    ASSERT_EQ(Read(Model(L" L  r\n", cols + L"SOS\n a\n b x 1\n S2 SOS\n b y 2\nENDATA\n")), 0);
    ASSERT_EQ(M().Sos().size(), 2u);
    EXPECT_EQ(M().Sos()[0].type, 1);
    EXPECT_TRUE(M().Sos()[0].members.empty());
    EXPECT_EQ(M().Sos()[1].type, 2);
    EXPECT_EQ(M().Sos()[1].members, (Entries{{0, 1.0}, {1, 2.0}}));

    // Two SOS sections: the second's sets follow, and the counts cover both.
    ASSERT_EQ(Read(Model(L" L  r\n", cols + L"SOS\n a x 1\nBOUNDS\nSETS\n b y 1\n b z 1\nENDATA\n"), false),
              0);
    ASSERT_EQ(M().Sos().size(), 2u);
    EXPECT_EQ(M().Sos()[1].members, (Entries{{1, 1.0}, {2, 1.0}}));
    EXPECT_EQ(Infos().at(1), L"SOS sets in MPS file 2 SOS 3 nz ");
}

TEST_F(MpsSectionsTest, SosLineFailuresAndWarnings) {
    const std::wstring head =
        L"NAME\nROWS\n N  objective\n L  r\nCOLUMNS\n x r 1\nRHS\nSOS\n";  // SOS is line 8
    // The sets field is the number of sets the model must hold afterwards. A member with an
    // undeclared column is dropped with a warning while its set lives on, but its weight must
    // still be a number, or the read fails. An unknown header does not close the section, so the
    // set after MARKERS is counted as well.
    struct {
        const char* what;
        std::wstring lines;
        int code;
        V errors;
        V warnings;
        std::size_t sets;
    } cases[] = {
        {"unknown type line",
         L" S3 SOS\n",
         TvoRetReadMpsFile,
         {L"Unsupported SOS MPS format extensions  : S3", SyntaxLine(9), Failed()},
         {},
         0},
        {"set line with a priority is a member line",
         L" S1 SOS a 9\n",
         TvoRetReadMpsFile,
         {SyntaxLine(9), Failed()},
         {},
         0},
        {"unknown column with a weight that is not a number",
         L" a q w\n",
         TvoRetReadMpsFile,
         {SyntaxLine(9), Failed()},
         {},
         0},
        {"unknown column",
         L" a q 1\n a x 2\n",
         0,
         {},
         {L"Tarvo has ignored non declared SOS var name in the mps file at line : 9"},
         1},
        {"unknown header: its lines are read as SOS lines",
         L" a x 1\nMARKERS\n b x 2\n",
         0,
         {},
         {L"Unsupported keyword after SETS or SOS section : MARKERS"},
         2},
        {"sets of a failed section are not added",
         L" a x 1\n b x 1\n",
         TvoRetReadMpsFile,
         {SyntaxLine(10), Failed()},
         {},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool complete = c.code == 0;
        EXPECT_EQ(Read(head + c.lines + (complete ? L"ENDATA\n" : L"")), c.code);
        EXPECT_EQ(Errors(), c.errors);
        EXPECT_EQ(Warnings(), c.warnings);
        EXPECT_EQ(M().Sos().size(), c.sets);
        // The count kept by the fixture must agree with the model, and so be 0 after a failed
        // read.
        EXPECT_EQ(numSos_, static_cast<int>(c.sets));
    }
}

// More sets than one batch holds, and a set with more members than the member room.
TEST_F(MpsSectionsTest, LargeSetSections) {
    // The model has no constraints; x and y exist through their objective entries, as columns 0
    // and 1.
    std::wstring text = L"NAME\nROWS\n N  objective\nCOLUMNS\n x objective 1\n y objective 1\nRHS\nSOS\n";
    const int sets = 5000;
    for (int s = 0; s < sets; ++s) text += L" s" + std::to_wstring(s) + L" x 1\n";
    const int members = 20000;
    // Weights run from 0 to 19999. The member with weight 0 counts like the others, so 5000 single
    // members plus 20000 make the 25000 in the message.
    for (int k = 0; k < members; ++k) text += L" big y " + std::to_wstring(k) + L"\n";
    text += L"ENDATA\n";
    ASSERT_EQ(Read(text, false), 0);
    ASSERT_EQ(M().Sos().size(), static_cast<std::size_t>(sets + 1));
    // The last small set sits right before the big one and must come through its growth unchanged.
    EXPECT_EQ(M().Sos()[sets - 1].members, (Entries{{0, 1.0}}));
    ASSERT_EQ(M().Sos()[sets].members.size(), static_cast<std::size_t>(members));
    EXPECT_EQ(M().Sos()[sets].members.back(), (std::pair<int, double>{1, members - 1.0}));
    EXPECT_EQ(Infos().at(1), L"SOS sets in MPS file 5001 SOS 25000 nz ");
}

}  // namespace
}  // namespace mpstest
}  // namespace tvo

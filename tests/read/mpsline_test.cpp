// The MPS line reader: comments, headers, fixed and free columns, fields and marker lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "read/filelayers.h"
#include "read/mps_fakemodel.h"
#include "read/mpshelper.h"
#include "read/mpsnumber.h"
#include "tools/tools.h"

namespace tvo {
namespace {

// Opens the reader's section and format state to the tests.
class LineProbe : public MpsLineReader {
public:
    // A Tools object is passed as the log, so syntax errors reach the LogCapture attached to it.
    LineProbe(Log& log, std::wistream& in) : MpsLineReader(log, in) {}
    void SetSection(MpsSection s) { section_ = s; }
    // There is no setter back to fixed columns: a test that needs them makes a new probe.
    void SetFree() { freeFormat_ = true; }
    std::uint64_t GetLine() const { return line_; }
    bool IsFreeFormat() const { return freeFormat_; }
    bool InIntegerBlock() const { return intMarker_; }
    // Copies the six fields into strings, so the result stays valid after the next ReadLine. A
    // null field becomes "<null>", which keeps an absent field apart from an empty one.
    std::vector<std::wstring> Fields() const {
        std::vector<std::wstring> out;
        for (const wchar_t* f :
             {GetField1(), GetField2(), GetField3(), GetField4(), GetField5(), GetField6()})
            out.push_back(f != nullptr ? f : L"<null>");
        return out;
    }
};

// Pads the expected list to six entries, so a case names its fields up to the last one present:
// F({N, L"ROWS"}) stands for a null field 1, ROWS in field 2 and four more nulls.
std::vector<std::wstring> F(std::vector<std::wstring> f) {
    f.resize(6, L"<null>");
    return f;
}

const std::wstring N = L"<null>";

// A line with each text starting at its column (counted from 1).
std::wstring At(std::initializer_list<std::pair<int, std::wstring>> pieces) {
    std::wstring line;
    for (const auto& p : pieces) {
        const std::size_t at = static_cast<std::size_t>(p.first - 1);
        // Grows the line just when the piece reaches past its end. A piece {5, "X1"} on an empty
        // line gives four blanks and then X1 in columns 5 and 6.
        if (line.size() < at + p.second.size()) line.resize(at + p.second.size(), L' ');
        line.replace(at, p.second.size(), p.second);
    }
    return line;
}

// One line and what the reader makes of it. freeBefore and freeAfter frame the read: false then
// true means that this very line made the reader switch from fixed columns to free format.
struct LineCase {
    const char* what;
    MpsSection section;
    bool freeBefore;
    std::wstring text;  // one physical line, without its end
    std::vector<std::wstring> fields;
    bool freeAfter;
};

// tools_ is declared before capture_ and so is destroyed after it, which the destructor of
// LogCapture needs in order to unhook its callback.
class MpsLineTest : public ::testing::Test {
protected:
    Tools tools_{nullptr};
    mpstest::LogCapture capture_{tools_};
};

// Pairs of cases mark the borders of the format choice. " E  DEDO3 1R" is short and gives the one
// name DEDO3_1R, while the same text filled with blanks to 80 columns gives DEDO3 and 1R.
TEST_F(MpsLineTest, FieldsAndFormatSwitch) {
    // Added behind a text and cut with substr(0, 80), this makes a line of exactly 80 characters.
    const std::wstring pad80(80, L' ');
    const LineCase cases[] = {
        {"header with two tokens", MpsSecName, false, L"NAME my problem", F({L"NAME", L"my"}), false},
        {"lower-case header is still a header line", MpsSecName, false, L"rows", F({L"rows"}), false},
        {"indented keyword is a data line", MpsSecName, false, L" ROWS", F({N, L"ROWS"}), false},
        {"tab at the start makes a data line", MpsSecRows, false, L"\tE\tR1", F({N, L"E", L"R1"}), false},
        {"carriage return alone: data line without fields", MpsSecRows, false, L"\r", F({}), false},
        {"short fixed line joins a blank name", MpsSecRows, false, L" E  DEDO3 1R", F({N, L"E", L"DEDO3_1R"}),
         false},
        {"short test ignores the CR of a CRLF end", MpsSecRows, false, L" E  DEDO3 1R\r",
         F({N, L"E", L"DEDO3_1R"}), false},
        {"a NUL ends the text", MpsSecColumns, true, std::wstring(L" x1 r1 1.0") + L'\0' + L" r2 2.0",
         F({N, L"x1", L"r1", L"1.0"}), true},
        {"short test ignores a CR just before a NUL", MpsSecRows, false,
         std::wstring(L" E  DEDO3 1R\r") + L'\0' + L" a tail that is not read", F({N, L"E", L"DEDO3_1R"}),
         false},
        {"same line filled to 80 is split in ROWS", MpsSecRows, false,
         (L" E  DEDO3 1R" + pad80).substr(0, 80), F({N, L"E", L"DEDO3", L"1R"}), false},
        {"long row name in a separator column switches", MpsSecRows, false, L" L  VERYLONGROWNAME",
         F({N, L"L", L"VERYLONGROWNAME"}), true},
        {"fixed COLUMNS line with blanks in names", MpsSecColumns, false,
         At({{5, L"X 1"}, {15, L"R 1"}, {25, L"1.5"}, {40, L"R 2"}, {50, L"2.5"}}),
         F({N, L"X_1", L"R_1", L"1.5", L"R_2", L"2.5"}), false},
        {"eight-character free line is taken as fixed", MpsSecColumns, false, L" x rrr 5",
         F({N, L"x", L"rrr_5"}), false},
        {"free COLUMNS line switches", MpsSecColumns, false, L" x1 r1 1.0 r2 2.0",
         F({N, L"x1", L"r1", L"1.0", L"r2", L"2.0"}), true},
        {"no digit in the value columns switches in RHS", MpsSecRhs, false,
         At({{5, L"RHS"}, {15, L"R1"}, {50, L"5"}}), F({N, L"RHS", L"R1", L"5"}), true},
        {"no digit in the value columns does not switch in SOS", MpsSecSos, false,
         At({{5, L"SET1"}, {15, L"X1"}, {50, L"5"}}), F({N, L"SET1", L"X1", L"5"}), false},
        {"comment from column 15 (what is left has no value, so COLUMNS switches)", MpsSecColumns, false,
         At({{5, L"X1"}, {15, L"$ R1"}, {25, L"1.0"}}), F({N, L"X1"}), true},
        {"comment from column 40", MpsSecColumns, false,
         At({{5, L"X1"}, {15, L"R1"}, {25, L"1.0"}, {40, L"$R2"}, {50, L"2.0"}}),
         F({N, L"X1", L"R1", L"1.0"}), false},
        {"dollar token from the second on ends the line", MpsSecColumns, true, L" $x r1 $c 5",
         F({N, L"$x", L"r1"}), true},
        {"tokens after the fifth are ignored", MpsSecColumns, true, L" a b c d e f g",
         F({N, L"a", L"b", L"c", L"d", L"e"}), true},
        {"a name's blank is joined when a text touches the field", MpsSecColumns, false,
         At({{4, L"QA B"}, {15, L"R1"}, {25, L"1.5"}}), F({N, L"QA_B", L"R1", L"1.5"}), false},
        {"free tokens across column 64 and 65", MpsSecColumns, true,
         At({{2, L"x1"}, {10, L"r1"}, {20, L"1.0"}, {60, L"abcdefghij"}, {75, L"2.5"}}),
         F({N, L"x1", L"r1", L"1.0", L"abcdefghij", L"2.5"}), true},
        {"free token from column 65", MpsSecColumns, true, At({{2, L"x1"}, {64, L"r"}, {65, L"s"}}),
         F({N, L"x1", L"rs"}), true},
        {"free token ending in column 80", MpsSecColumns, true, At({{2, L"a"}, {70, L"0123456789X"}}),
         F({N, L"a", L"0123456789X"}), true},
        {"free token ending in column 81", MpsSecColumns, true, At({{2, L"a"}, {70, L"0123456789XY"}}),
         F({N, L"a", L"0123456789XY"}), true},
        {"free tokens after column 80", MpsSecColumns, true, At({{2, L"a"}, {79, L"bc d"}, {90, L"e"}}),
         F({N, L"a", L"bc", L"d", L"e"}), true},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        // From a string stream and, as files are read, from a conversion buffer scanned in place.
        const std::string bytes = std::string(c.text.begin(), c.text.end()) + "\n";  // the texts are ASCII
        // The size is passed along, so in the NUL cases the NUL and the tail behind it do reach
        // the reader. The text, input and buffer are declared before the stream that reads through
        // them and so outlive it.
        MemoryInput input(bytes.data(), bytes.size());
        WideFromBytesBuf direct(input);
        std::wistringstream plain(c.text + L"\n");
        std::wistream viaBuffer(&direct);
        // The cast gives both list elements the same pointer type; without it the type of the list
        // could not be deduced.
        for (std::wistream* in : {static_cast<std::wistream*>(&plain), &viaBuffer}) {
            // A new reader for each stream, since the first read may have switched the format.
            LineProbe r(tools_, *in);
            r.SetSection(c.section);
            if (c.freeBefore) r.SetFree();
            // Stops here on failure, because the fields say nothing about a line that was not
            // read.
            ASSERT_TRUE(r.ReadLine());
            EXPECT_EQ(r.Fields(), c.fields);
            EXPECT_EQ(r.IsFreeFormat(), c.freeAfter);
            EXPECT_EQ(r.GetLine(), 1u);
        }
    }
}

// Lines ended by LF or CRLF, one of them across the edge of the conversion buffer's first block,
// the last one without an end: the in-place scan reads them as std::getline does.
TEST_F(MpsLineTest, LineEndsAcrossTheConversionBlocks) {
    std::string bytes;
    std::vector<std::vector<std::wstring>> expected;
    // Builds more than 120000 bytes of short lines of varying length, so that line ends fall at
    // many different offsets in the buffer.
    for (int k = 0; bytes.size() < 120000; ++k) {
        const std::string n = std::to_string(k);
        // The separators and ends follow different cycles, so they meet in many combinations. For
        // k = 10 the line is " x10 r10 10 $c" with CRLF; for k = 3 it has a tab before the value,
        // the comment and a plain LF.
        bytes += " x" + n + " r" + n + (k % 3 == 0 ? "\t" : " ") + n;
        // The comment token ends the line's fields, so the expected fields are the same with and
        // without it.
        if (k % 7 == 3) bytes += " $c";
        bytes += k % 2 == 0 ? "\r\n" : "\n";
        const std::wstring w(n.begin(), n.end());
        expected.push_back(F({N, L"x" + w, L"r" + w, w}));
    }
    // No newline follows: the end of the input has to end this line as well.
    bytes += " last 1";
    expected.push_back(F({N, L"last", L"1"}));
    MemoryInput input(bytes.data(), bytes.size());
    WideFromBytesBuf direct(input);
    std::wistream in(&direct);
    LineProbe r(tools_, in);
    r.SetSection(MpsSecColumns);
    // Set before the first line, since lines this short could be taken as fixed columns, as the
    // eight-character case of the previous test shows.
    r.SetFree();
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(r.ReadLine());
        EXPECT_EQ(r.Fields(), expected[k]);
        // No line here is a comment, empty or a marker, so line numbers and reads advance
        // together.
        EXPECT_EQ(r.GetLine(), k + 1);
    }
    // The unterminated line must be delivered once, and not be followed by an extra empty one.
    EXPECT_FALSE(r.ReadLine());
}

TEST_F(MpsLineTest, CommentsAndEmptyLinesCountButAreSkipped) {
    std::wistringstream in(L"* first\n\n*\nNAME\n\n ROWS\n");
    LineProbe r(tools_, in);
    ASSERT_TRUE(r.ReadLine());
    EXPECT_EQ(r.Fields(), F({L"NAME"}));
    EXPECT_EQ(r.GetLine(), 4u);
    ASSERT_TRUE(r.ReadLine());
    EXPECT_EQ(r.Fields(), F({N, L"ROWS"}));
    EXPECT_EQ(r.GetLine(), 6u);
    EXPECT_FALSE(r.ReadLine());
    // A read that finds the end leaves the number at the last line, so an error about a missing
    // section still names a line that exists.
    EXPECT_EQ(r.GetLine(), 6u);
}

// Six physical lines yield three data lines. Each ReadLine passes over the marker in front and
// returns the line behind it, so the caller sees a marker's effect just through the integer block
// state.
TEST_F(MpsLineTest, MarkerLinesAreConsumedInEverySection) {
    const std::wstring text =
        L"    M1        'MARKER'                 'INTORG'\n"
        L" A\n"
        L" M2 'MARKER' 'SOSORG'\n"  // unknown marker: dropped without effect
        L" B\n"
        L" M3 X 'MARKER' 'INTEND'\n"  // the marker word may stand in field 4
        L" C\n";
    // The reader handles markers itself, so the result must not depend on the section, even where
    // integer blocks mean nothing.
    for (MpsSection s : {MpsSecRows, MpsSecColumns, MpsSecBounds}) {
        std::wistringstream in(text);
        LineProbe r(tools_, in);
        r.SetSection(s);
        ASSERT_TRUE(r.ReadLine());
        EXPECT_EQ(r.Fields(), F({N, L"A"}));
        EXPECT_TRUE(r.InIntegerBlock());
        EXPECT_EQ(r.GetLine(), 2u);
        ASSERT_TRUE(r.ReadLine());
        EXPECT_EQ(r.Fields(), F({N, L"B"}));
        // The unknown marker between A and B neither closes the integer block nor reaches the
        // caller.
        EXPECT_TRUE(r.InIntegerBlock());
        ASSERT_TRUE(r.ReadLine());
        EXPECT_EQ(r.Fields(), F({N, L"C"}));
        // INTEND is honoured although an extra token moved the marker word one field on.
        EXPECT_FALSE(r.InIntegerBlock());
        EXPECT_EQ(r.GetLine(), 6u);
    }
}

// Names of 300 characters go far beyond the 80 fixed columns. Free format is set so that they are
// split at blanks and not cut by column.
TEST_F(MpsLineTest, LinesOfAnyLengthAreRead) {
    const std::wstring longName(300, L'x');
    std::wistringstream in(L" " + longName + L" ROW1 1\n " + longName + L"y\n NEXT\n");
    LineProbe r(tools_, in);
    r.SetFree();
    ASSERT_TRUE(r.ReadLine());
    // The getters give pointers; making a string of them compares the text and not the addresses.
    EXPECT_EQ(std::wstring(r.GetField2()), longName);
    EXPECT_EQ(std::wstring(r.GetField3()), L"ROW1");
    ASSERT_TRUE(r.ReadLine());
    EXPECT_EQ(std::wstring(r.GetField2()), longName + L"y");
    ASSERT_TRUE(r.ReadLine());
    EXPECT_EQ(std::wstring(r.GetField2()), L"NEXT");
    // Three lines for three reads: no long line was delivered in pieces.
    EXPECT_EQ(r.GetLine(), 3u);
}

// A fixed-column line that is long and starts a "$" comment is cut at column 80, not before the
// buffer: the columns before 15 stay as they are.
TEST_F(MpsLineTest, FixedColumnCommentOnALongLine) {
    // The dollar sign stands in column 15, where field 3 starts, so the comment takes the whole
    // rest and leaves field 2 alone.
    std::wistringstream in(L"    X1        $ " + std::wstring(300, L'c') + L"\n");
    LineProbe r(tools_, in);
    ASSERT_TRUE(r.ReadLine());
    EXPECT_EQ(std::wstring(r.GetField2()), L"X1");
    EXPECT_EQ(r.GetField3(), nullptr);
}

// Reporting an error also moves the reader to the end section, which is how loops over a section
// come to a stop. The message names the line read last, here 2.
TEST_F(MpsLineTest, SyntaxErrorLineEndsTheRead) {
    std::wistringstream in(L"NAME\n X\n");
    LineProbe r(tools_, in);
    ASSERT_TRUE(r.ReadLine());
    ASSERT_TRUE(r.ReadLine());
    r.ReportSyntaxError();
    EXPECT_TRUE(r.HasError());
    EXPECT_EQ(r.GetSection(), MpsSecEnd);
    EXPECT_EQ(capture_.Lines(TvoStrError),
              std::vector<std::wstring>{L"Tarvo has detected syntax error in the mps file at line : 2"});
}

// The whole text has to be a number: "1.5x" and "nana" are refused for what follows the valid
// start. Range errors differ by direction: 1e-400 is accepted as 0, but 1e999 is refused, although
// INF written out is accepted.
TEST(MpsNumberTest, AcceptedAndRefusedTexts) {
    const struct {
        const wchar_t* text;
        double value;
    } accepted[] = {{L"1", 1},     {L"-2.", -2},     {L".5", 0.5},       {L"+1.5e-3", 1.5e-3},
                    {L"1E5", 1e5}, {L"1e+30", 1e30}, {L"INF", HUGE_VAL}, {L"-Infinity", -HUGE_VAL},
                    {L"1e-400", 0}};
    for (const auto& c : accepted) {
        // The start value equals none of the expected results, so a parser that returns true
        // without storing anything is caught.
        double v = -7;
        EXPECT_TRUE(MpsParseNumber(c.text, &v)) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    double v = 0;
    EXPECT_TRUE(MpsParseNumber(L"nan", &v));
    // NaN differs from itself, so it cannot stand in the table that is checked with EXPECT_EQ.
    EXPECT_TRUE(std::isnan(v));
    for (const wchar_t* text :
         {L"1.5x", L"", L".", L"e5", L"1e", L"--1", L"0x10", L"1,5", L"1e999", L"in", L"nana"}) {
        double w = -7;
        EXPECT_FALSE(MpsParseNumber(text, &w)) << text;
        // A refused text must leave the caller's variable as it was.
        EXPECT_EQ(w, -7) << text;
    }
}

// Plain decimals of every length around the exact limits (15 significant digits, 22 decimals),
// with signs, leading zeros and a point anywhere: bit for bit what strtod gives.
TEST(MpsNumberTest, PlainDecimalsMatchStrtodBitForBit) {
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    std::mt19937 random(20261218u);
    const char* signs[] = {"", "+", "-"};
    for (int n = 0; n < 200000; ++n) {
        std::string text = signs[random() % 3];
        // From 0 to 18 digits before the point and 0 to 25 behind it, so the texts lie on both
        // sides of the two limits.
        const int intDigits = static_cast<int>(random() % 19);
        // A quarter of the texts may get up to three leading zeros, which lengthen the text
        // without adding significant digits.
        const int zeros = random() % 4 == 0 ? static_cast<int>(random() % 4) : 0;
        text.append(static_cast<std::size_t>(zeros), '0');
        for (int d = 0; d < intDigits; ++d) text += static_cast<char>('0' + random() % 10);
        const bool point = random() % 2 == 0;
        const int fracDigits = point ? static_cast<int>(random() % 26) : 0;
        if (point) text += '.';
        for (int d = 0; d < fracDigits; ++d) text += static_cast<char>('0' + random() % 10);
        // Without a digit the text is empty, a sign or a point, which the parser refuses, so there
        // is nothing to compare.
        if (zeros + intDigits + fracDigits == 0) continue;
        const double expected = std::strtod(text.c_str(), nullptr);
        double got = 0;
        ASSERT_TRUE(MpsParseNumber(std::wstring(text.begin(), text.end()).c_str(), &got)) << text;
        // Comparing the bytes tells -0.0 from 0.0, which == treats as equal; a text such as "-0"
        // needs that.
        ASSERT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << text << " " << expected << " " << got;
    }
}

}  // namespace
}  // namespace tvo

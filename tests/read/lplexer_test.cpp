/*
 * Runs the LP lexer functions over tables of short texts, checking the result, the value read and
 * the place where the cursor ends. The functions take a pointer into a terminated wide string; the
 * LpIs ones only look, while the LpRead and LpSkip ones move the pointer. Where a read is refused,
 * the tables also fix what stays in the output and how far the cursor has gone, because that
 * differs between keywords, numbers, senses and labels. The last tests cover single characters,
 * token skipping and the cutting of comment lines in place.
 */
#include "read/lplexer.h"

#include <gtest/gtest.h>

#include <string>

namespace tvo {
namespace {

// The text from the cursor to the terminator, so that a position can be compared as a string.
std::wstring Rest(const wchar_t* cursor) {
    return std::wstring(cursor);
}

struct KeywordCase {
    const wchar_t* text;
    const wchar_t* const* group;  // the group that must match, or null for none
    std::size_t length;           // characters LpReadKeyword passes
};

TEST(LpLexerTest, KeywordGroups) {
    const wchar_t* const* groups[] = {LpKeysMax,      LpKeysMin,      LpKeysSubjectTo, LpKeysBounds,
                                      LpKeysGenerals, LpKeysIntegers, LpKeysBinaries,  LpKeysEnd};
    // Case is ignored, but the inside of a phrase must match exactly: two blanks or a tab in
    // "subject to" are refused. The keyword must also end there: a blank, a carriage return or the
    // end of the text will do, while "max:" and "max3" are not keywords and stay free for labels
    // and names.
    const KeywordCase cases[] = {
        {L"MAXIMIZE", LpKeysMax, 8},
        {L"Max", LpKeysMax, 3},
        {L"max obj: x", LpKeysMax, 3},
        {L"minimize", LpKeysMin, 8},
        {L"max:", nullptr, 0},
        {L"maximum", nullptr, 0},
        {L"max3", nullptr, 0},
        {L"s.t. c1: x >= 1", LpKeysSubjectTo, 4},
        {L"s.t", LpKeysSubjectTo, 3},
        {L"Subject To", LpKeysSubjectTo, 10},
        {L"subject  to", nullptr, 0},
        {L"subject\tto", nullptr, 0},
        {L"such that", LpKeysSubjectTo, 9},
        {L"lazy con", LpKeysSubjectTo, 8},
        {L"Lazy Constraints\r", LpKeysSubjectTo, 16},
        {L"st", nullptr, 0},
        {L"BOUNDS", LpKeysBounds, 6},
        {L"bound", LpKeysBounds, 5},
        {L"gen", LpKeysGenerals, 3},
        {L"generals", LpKeysGenerals, 8},
        {L"int", LpKeysIntegers, 3},
        {L"integer x", LpKeysIntegers, 7},
        {L"bin", LpKeysBinaries, 3},
        {L"binary", LpKeysBinaries, 6},
        {L"binaries", LpKeysBinaries, 8},
        {L"End", LpKeysEnd, 3},
        {L"endx", nullptr, 0},
        {L"", nullptr, 0},
    };
    for (const KeywordCase& c : cases) {
        for (const wchar_t* const* group : groups) {
            // Groups are compared by address, and null equals none of them, so a text with a null
            // group must be refused by all eight.
            const bool expected = group == c.group;
            EXPECT_EQ(LpIsKeyword(c.text, group), expected) << c.text;
            // Starts afresh for each group, because a successful read moves the cursor.
            const wchar_t* cursor = c.text;
            EXPECT_EQ(LpReadKeyword(cursor, group), expected) << c.text;
            // A refused keyword leaves the cursor where it was, so the caller can try the next
            // group.
            EXPECT_EQ(static_cast<std::size_t>(cursor - c.text), expected ? c.length : 0u) << c.text;
        }
    }
}

struct NumberCase {
    const wchar_t* text;
    bool ok;
    double value;
    const wchar_t* rest;  // what the cursor stands on afterwards
};

TEST(LpLexerTest, Numbers) {
    // A sign alone stands for 1 or -1, and two signs multiply, so "- -3" is 3. Infinity is 1e50
    // and needs a sign directly before it: "- inf" reads as -1 and leaves "inf". An exponent needs
    // a small e and a sign, so "1e50" reads as 1 and leaves "e50". Malformed text such as "1-2" is
    // passed over as a whole, while text that starts no number stays under the cursor.
    const NumberCase cases[] = {
        {L"3 x", true, 3.0, L"x"},
        {L"3*x", true, 3.0, L"x"},
        {L"3 * x", true, 3.0, L"x"},
        {L"  -x", true, -1.0, L"x"},
        {L"+", true, 1.0, L""},
        {L"+ x", true, 1.0, L"x"},
        {L"- 3", true, -3.0, L""},
        {L"- -3", true, 3.0, L""},
        {L"-inf", true, -1e50, L""},
        {L"+INFINITY y", true, 1e50, L"y"},
        {L"-Infinite<=", true, -1e50, L""},
        {L"- inf", true, -1.0, L"inf"},
        {L"1e+50", true, 1e50, L""},
        {L"1e50", true, 1.0, L"e50"},
        {L"1e5", true, 1.0, L"e5"},
        {L"2.5e-3", true, 0.0025, L""},
        {L"2.5E-3", true, 2.5, L"E-3"},
        {L".5", true, 0.5, L""},
        {L"7. <=", true, 7.0, L"<="},
        {L"+12.25e+1 y", true, 122.5, L"y"},
        {L"1e-400", true, 0.0, L""},
        {L"1-2", false, 0.0, L""},
        {L"3.5.2 x", false, 0.0, L" x"},
        {L"1e+999", false, 0.0, L""},
        {L"1e+ x", false, 0.0, L" x"},
        {L".", false, 0.0, L""},
        {L"inf", false, 0.0, L"inf"},
        {L"x", false, 0.0, L"x"},
        {L"  <= 3", false, 0.0, L"<= 3"},
    };
    for (const NumberCase& c : cases) {
        const wchar_t* cursor = c.text;
        // The 42 shows that a refused read also writes the value, setting it to 0.
        double value = 42.0;
        EXPECT_EQ(LpReadNumber(cursor, value), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        EXPECT_EQ(Rest(cursor), c.rest) << c.text;
    }
}

TEST(LpLexerTest, NumberTextLongerThanTheLimitIsRefused) {
    // Builds "0.00...05" of exactly the allowed length. The only digit that is not zero is the
    // last, so a value above 0 proves that the text was read to its end.
    std::wstring longest(kLpMaxNumberLength, L'0');
    longest[1] = L'.';
    longest.back() = L'5';
    const wchar_t* cursor = longest.c_str();
    double value = 0.0;
    EXPECT_TRUE(LpReadNumber(cursor, value));
    EXPECT_GT(value, 0.0);

    // One more character passes the limit and the number is refused, not shortened.
    const std::wstring tooLong = longest + L"0";
    cursor = tooLong.c_str();
    EXPECT_FALSE(LpReadNumber(cursor, value));
    EXPECT_EQ(value, 0.0);
}

struct SenseCase {
    const wchar_t* text;
    bool ok;
    TvoBoundKey sense;
    const wchar_t* rest;
};

TEST(LpLexerTest, Senses) {
    // The order of the two characters does not matter, so "=<" equals "<=", and the first of "<"
    // and ">" decides: "<>" is an upper bound. Blanks before the sense are skipped even when the
    // read then fails, as "  x" shows.
    const SenseCase cases[] = {
        {L"<= 4", true, TvoBndUp, L"4"},     {L"=< 4", true, TvoBndUp, L"4"},
        {L"<4", true, TvoBndUp, L"4"},       {L">= 4", true, TvoBndLo, L"4"},
        {L"=> 4", true, TvoBndLo, L"4"},     {L"> 4", true, TvoBndLo, L"4"},
        {L"= 4", true, TvoBndFx, L"4"},      {L"== 4", true, TvoBndFx, L"4"},
        {L"<> 4", true, TvoBndUp, L"4"},     {L"  >=\t-1", true, TvoBndLo, L"-1"},
        {L"!= 4", false, TvoBndFr, L"!= 4"}, {L"  x", false, TvoBndFr, L"x"},
    };
    for (const SenseCase& c : cases) {
        // LpIsSense looks at the first character only and skips no blanks, so it denies "  >="
        // although LpReadSense accepts it.
        EXPECT_EQ(LpIsSense(c.text), c.text[0] == L'<' || c.text[0] == L'>' || c.text[0] == L'=') << c.text;
        const wchar_t* cursor = c.text;
        TvoBoundKey sense = TvoBndFr;
        EXPECT_EQ(LpReadSense(cursor, sense), c.ok) << c.text;
        EXPECT_EQ(sense, c.sense) << c.text;
        EXPECT_EQ(Rest(cursor), c.rest) << c.text;
    }
}

TEST(LpLexerTest, Labels) {
    // The colon must touch the name, and a blank or the end must close the token, so "c1 : x" and
    // "c1:x" are no labels. In "a:b: x" the token does end in a colon, but reading stops at the
    // first one and leaves "b: x".
    struct {
        const wchar_t* text;
        bool isLabel;
        const wchar_t* label;
        const wchar_t* rest;
    } const cases[] = {
        {L"c1: 2 x", true, L"c1", L"2 x"},   {L"c1:", true, L"c1", L""},
        {L"a:b: x", true, L"a", L"b: x"},    {L"c1 : x", false, nullptr, nullptr},
        {L":c1 x", false, nullptr, nullptr}, {L"c1:x", false, nullptr, nullptr},
        {L"c1", false, nullptr, nullptr},    {L"1c: x", false, nullptr, nullptr},
        {L"", false, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LpIsLabel(c.text), c.isLabel) << c.text;
        if (!c.isLabel) continue;
        const wchar_t* cursor = c.text;
        std::wstring label = L"old";
        EXPECT_TRUE(LpReadLabel(cursor, label)) << c.text;
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(Rest(cursor), c.rest);
    }
    // A failed label read stops on the offending character.
    const wchar_t* text = L"c1 : x";
    const wchar_t* cursor = text;
    std::wstring label;
    EXPECT_FALSE(LpReadLabel(cursor, label));
    EXPECT_EQ(Rest(cursor), L" : x");
    // A name cannot start with a digit, so the cursor does not move at all.
    cursor = L"9a:";
    EXPECT_FALSE(LpReadLabel(cursor, label));
    EXPECT_EQ(Rest(cursor), L"9a:");
}

TEST(LpLexerTest, Names) {
    // A plus sign ends a name but "<" and "=" do not, so "x<=3" without blanks is one name. Blanks
    // and "*" after the name are skipped; those before it are not, and the read fails there with
    // an empty name.
    struct {
        const wchar_t* text;
        const wchar_t* name;
        const wchar_t* rest;
    } const cases[] = {
        {L"x+y", L"x", L"+y"}, {L"x<=3", L"x<=3", L""},  {L"x1.b[2] - y", L"x1.b[2]", L"- y"},
        {L"x*y", L"x", L"y"},  {L"x:\t z", L"x:", L"z"}, {L"+x", L"", L"+x"},
        {L" x", L"", L" x"},   {L"", L"", L""},
    };
    for (const auto& c : cases) {
        const wchar_t* cursor = c.text;
        std::wstring name = L"old";
        EXPECT_EQ(LpReadName(cursor, name), c.name[0] != L'\0') << c.text;
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(Rest(cursor), c.rest) << c.text;
    }
}

TEST(LpLexerTest, CharacterClasses) {
    const std::wstring nameStarts = L"AZaz!\"#$%&()/,;?@_|{}~";
    for (const wchar_t c : nameStarts) {
        // The functions take a string, so each character is given its own terminator.
        const wchar_t text[] = {c, 0};
        EXPECT_TRUE(LpIsNameStart(text)) << static_cast<int>(c);
    }
    // Digits, dots and square brackets may stand inside a name, as in "x1.b[2]", but cannot start
    // one. Letters beyond ASCII are refused too.
    const std::wstring others = L".09'`[]<>=:+-*\\ \x00e9\x0391";
    for (const wchar_t c : others) {
        const wchar_t text[] = {c, 0};
        EXPECT_FALSE(LpIsNameStart(text)) << static_cast<int>(c);
    }
    EXPECT_FALSE(LpIsNameStart(L""));

    // The "*" counts as a blank, which is why "3 * x" reads as a number followed by a name.
    for (const wchar_t c : std::wstring(L"\t\n\r *")) {
        const wchar_t text[] = {c, 0};
        EXPECT_TRUE(LpIsSpace(text)) << static_cast<int>(c);
    }
    for (const wchar_t c : std::wstring(L"\f\v\x00a0\x2003x;")) {
        const wchar_t text[] = {c, 0};
        EXPECT_FALSE(LpIsSpace(text)) << static_cast<int>(c);
    }
    // A negative wide character must be refused without being used as an index into a table.
    const wchar_t negative[] = {static_cast<wchar_t>(-23), 0};
    EXPECT_FALSE(LpIsSpace(negative));
    // The terminator is not a blank, so skipping blanks stops at the end of the text.
    EXPECT_FALSE(LpIsSpace(L""));

    for (const wchar_t c : std::wstring(L"+-.0123456789")) {
        const wchar_t text[] = {c, 0};
        EXPECT_TRUE(LpIsNumberStart(text)) << static_cast<int>(c);
    }
    // An exponent or an infinity cannot start a number by itself; "inf" needs its sign.
    EXPECT_FALSE(LpIsNumberStart(L"e"));
    EXPECT_FALSE(LpIsNumberStart(L"i"));
    EXPECT_TRUE(LpIsEnd(L""));
    EXPECT_FALSE(LpIsEnd(L" "));
}

TEST(LpLexerTest, FreeAndTokenSkip) {
    // Only the first four characters are compared, so "freedom" passes as well; leading blanks are
    // not skipped.
    for (const wchar_t* text : {L"free", L"FREE", L"Free", L"freedom y"}) EXPECT_TRUE(LpIsFree(text)) << text;
    for (const wchar_t* text : {L"fre", L"fre e", L" free", L""}) EXPECT_FALSE(LpIsFree(text)) << text;

    const wchar_t* cursor = L"maximize  \t obj";
    // Passes the token and the blanks after it, so the cursor stands on the next token or on the
    // end.
    LpSkipToken(cursor);
    EXPECT_EQ(Rest(cursor), L"obj");
    cursor = L"last";
    LpSkipToken(cursor);
    EXPECT_EQ(Rest(cursor), L"");
    cursor = L" * \r\nx";
    LpSkipSpace(cursor);
    EXPECT_EQ(Rest(cursor), L"x");
}

TEST(LpLexerTest, CommentLines) {
    std::wstring line = L"x + y >= 2 \\ note";
    // A backslash anywhere after the cursor drops everything from the cursor on, including the
    // text before the backslash.
    LpDropCommentLine(&line[0]);
    // The cut is a terminator written into the buffer; the size of line does not change, so the
    // result is read through c_str().
    EXPECT_EQ(std::wstring(line.c_str()), L"");

    line = L" c1: x >= 2";
    // Without a backslash the text stays as it is.
    LpDropCommentLine(&line[4]);
    EXPECT_EQ(std::wstring(line.c_str()), L" c1: x >= 2");

    line = L"ab\\";
    LpDropCommentLine(&line[1]);  // from the cursor on: the text before it stays
    EXPECT_EQ(std::wstring(line.c_str()), L"a");
}

}  // namespace
}  // namespace tvo

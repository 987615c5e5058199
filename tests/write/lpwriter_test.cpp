/*
 * Checks the LP text that WriteLpText makes from a model built in memory. A test fills model_
 * through AddVar and AddRow, whose row entries name variables by the indices AddVar returns, then
 * sets parameters and calls Write, which wraps the model in a source and returns the text. Section
 * cuts one part out of that text for comparison. Messages collect in ctx_.log over successive
 * writes, so a test clears the log before it checks a later write.
 */
#include "write/lpwriter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "memmanager/memalloc.h"
#include "memmanager/memman.h"
#include "read/lpfakemodel.h"
#include "write/lpwritesource.h"

namespace tvo {
namespace {

// Passed to the write source as its way to sort rows. Entries with the same index must keep their
// order, as NumbersStreamStateAndWorkMemory expects.
struct SortFakeRows {
    void operator()(LpFakeModel& m) const { m.SortRows(); }
};

const std::wstring kHeader = L"/* File written by Tarvo Optimization Tools */\n\n\n";

class LpWriterTest : public ::testing::Test {
protected:
    std::wstring Write(bool quiet = false) {
        std::wostringstream out;
        LpWriteSourceOf<LpFakeModel, SortFakeRows> source(model_, SortFakeRows());
        const int code = LpCodeOf([&] { WriteLpText(source, ctx_.tools, ctx_.tools, out, quiet); });
        EXPECT_EQ(code, 0) << ctx_.log;
        return out.str();
    }
    int AddVar(const std::wstring& name, double obj, TvoBoundKey key, double lo, double up,
               TvoVarType type = TvoVarTypeCont) {
        model_.AddEmptyVars(1);
        LpFakeItem& v = model_.vars.back();
        v.name = name;
        v.obj = obj;
        v.key = key;
        v.lo = lo;
        v.up = up;
        v.type = type;
        return static_cast<int>(model_.vars.size()) - 1;
    }
    // Entries are stored as given, zeros, repeats and disorder included. The key decides which of
    // lo and up is in force; the tests put filler in the other.
    int AddRow(const std::wstring& name, TvoBoundKey key, double lo, double up,
               const std::vector<std::pair<int, double>>& entries) {
        model_.AddEmptyCons(1);
        LpFakeItem& c = model_.cons.back();
        c.name = name;
        c.key = key;
        c.lo = lo;
        c.up = up;
        model_.rows.back() = entries;
        return static_cast<int>(model_.cons.size()) - 1;
    }
    // The lines of the text from the line that equals `from` up to the line before `to`.
    static std::wstring Section(const std::wstring& text, const std::wstring& from, const std::wstring& to) {
        // Both positions are those of the newline in front of a heading. With headings AB and CD
        // around one line x and a blank line, a is 0 and b is 6; the cut starts at 0 + 2 + 2 = 4
        // and takes 6 - 0 - 2 - 1 = 3 characters: x and two newlines.
        const std::size_t a = text.find(L"\n" + from + L"\n");
        // If the first heading is missing, a + 1 wraps to 0 and this search still runs, so both
        // results are checked afterwards.
        const std::size_t b = text.find(L"\n" + to + L"\n", a + 1);
        if (a == std::wstring::npos || b == std::wstring::npos) return L"<missing>";
        return text.substr(a + from.size() + 2, b - a - from.size() - 1);
    }

    LpCapturedContext ctx_;
    LpFakeModel model_;
};

TEST_F(LpWriterTest, EmptyModelWritesEverySectionHeader) {
    EXPECT_EQ(Write(),
              kHeader + L"Minimize\nTARVO_OBJ: \n\nSubject To\n\nBounds\n\nGenerals\n\nBinaries\nEnd\n");
    EXPECT_EQ(ctx_.log, L"Writing LP file 0 cons 0 vars 0 non zeroes\n");
    EXPECT_EQ(model_.prepared, 1);
}

TEST_F(LpWriterTest, SmallModelLayout) {
    const int x = AddVar(L"x", 1.0, TvoBndLo, 0.0, 1e30);
    const int y = AddVar(L"y", -2.0, TvoBndRa, -5.0, 5.0, TvoVarTypeInt);
    const int z = AddVar(L"z", 0.0, TvoBndRa, 0.0, 1.0, TvoVarTypeBin);
    // Stored as y, x, z: the line has x first, leaves out the zero for z and ignores the inactive
    // upper bound 9.
    AddRow(L"c1", TvoBndLo, 1.0, 9.0, {{y, 2.0}, {x, 1.0}, {z, 0.0}});
    AddRow(L"c2", TvoBndUp, 0.0, 4.0, {});
    AddRow(L"c3", TvoBndFr, -1e30, 1e30, {{x, 1.0}});
    model_.SetIntParam(TvoPrmIntObjSense, TvoObjSenseMax);
    const std::wstring text = Write();
    EXPECT_EQ(text, kHeader +
                        L"Maximize\n"
                        L"TARVO_OBJ: 1.0000e+00 x - 2.0000e+00 y + 0.0000e+00 z\n"
                        L"\n"
                        L"Subject To\n"
                        L" c1: + x + 2.0000e+00 y >= 1.0000e+00\n"
                        L" c2: <= 4.0000e+00\n"
                        L"\n"
                        L"Bounds\n"
                        L" -5.0000e+00 <= y <= 5.0000e+00\n"
                        L"\n"
                        L"Generals\n"
                        L"y\n"
                        L"\n"
                        L"Binaries\n"
                        L"z\n"
                        L"End\n");
    // The counts are the model's, not the text's: c3 is among the 3 constraints, and 3 + 0 + 1 = 4
    // entries include the zero of c1 and the one in c3.
    EXPECT_EQ(ctx_.log, L"Writing LP file 3 cons 3 vars 4 non zeroes\n");
}

TEST_F(LpWriterTest, ConstraintLines) {
    for (int j = 0; j < 7; ++j) AddVar(L"x" + std::to_wstring(j), 1.0, TvoBndLo, 0.0, 1e30);
    // 1 and -1 shrink to their signs; after the first term such a sign is followed by two spaces.
    AddRow(L"r0", TvoBndLo, 1.0, 0.0, {{0, -1.0}, {3, 1.0}, {4, -1.0}, {5, 2.0}});
    AddRow(L"r1", TvoBndRa, -1.0, 2.5, {{1, 3.0}, {2, -0.5}});
    AddRow(L"r2", TvoBndFx, 3.0, 3.0, {{2, 1.0}});
    AddRow(L"r3", TvoBndFr, -1e30, 1e30, {{0, 1.0}, {6, -1.0}});
    // Seven terms against five to a line: the break comes after x4, and the bound stays on the
    // last line.
    AddRow(L"r4", TvoBndUp, 0.0, 7.0, {{0, 1.0}, {1, 1.0}, {2, 1.0}, {3, 1.0}, {4, 1.0}, {5, 1.0}, {6, 1.0}});
    EXPECT_EQ(Section(Write(), L"Subject To", L"Bounds"),
              L" r0: - x0 +  x3 -  x4 + 2.0000e+00 x5 >= 1.0000e+00\n"
              L" r1: -1.0000e+00 <= + 3.0000e+00 x1 - 5.0000e-01 x2 <= 2.5000e+00\n"
              L" r2: + x2 = 3.0000e+00\n"
              L" r4: + x0 +  x1 +  x2 +  x3 +  x4\n\t +  x5 +  x6 <= 7.0000e+00\n\n");

    model_.SetIntParam(TvoPrmIntLpWriteFreeCons, 1);
    model_.SetIntParam(TvoPrmIntLpWriteNumOnLine, 1);
    const std::wstring text = Write();
    EXPECT_NE(text.find(L" r3: -infinity <= + x0\n\t -  x6 <= +infinity\n"), std::wstring::npos) << text;
    EXPECT_NE(text.find(L" r2: + x2 = 3.0000e+00\n"), std::wstring::npos) << text;
}

TEST_F(LpWriterTest, ObjectiveLine) {
    // A negative first term brings its own space and sign, hence two spaces after the colon; a
    // positive one has no sign at all. Unlike in rows, a coefficient of 1 is written out in full.
    AddVar(L"a", -1.5, TvoBndLo, 0.0, 1e30);
    AddVar(L"b", 0.0, TvoBndLo, 0.0, 1e30);
    AddVar(L"c", 1.0 / 3.0, TvoBndLo, 0.0, 1e30);
    AddVar(L"d", 2.0, TvoBndLo, 0.0, 1e30);
    model_.objName = L"cost";
    EXPECT_EQ(Section(Write(), L"Minimize", L"Subject To"),
              L"cost:  - 1.5000e+00 a + 0.0000e+00 b + 3.3333e-01 c + 2.0000e+00 d\n\n");

    // This setting drops zero terms. Breaks count the terms written: a and c fill the first line
    // of two, d starts the next.
    model_.SetIntParam(TvoPrmIntLpWriteVarOrder, 0);
    model_.SetIntParam(TvoPrmIntLpWriteNumOnLine, 2);
    model_.SetIntParam(TvoPrmIntLpWritePrecision, 2);
    EXPECT_EQ(Section(Write(), L"Minimize", L"Subject To"),
              L"cost:  - 1.50e+00 a + 3.33e-01 c\n\t + 2.00e+00 d\n\n");

    // An objective name that would not read back as a label gives way to "obj".
    model_.objName = L"my cost";
    // Only the label changes here; a bad variable or constraint name would replace all names.
    EXPECT_EQ(Section(Write(), L"Minimize", L"Subject To"),
              L"obj:  - 1.50e+00 a + 3.33e-01 c\n\t + 2.00e+00 d\n\n");
}

TEST_F(LpWriterTest, BoundLinesByKeyAndType) {
    AddVar(L"lo0", 1.0, TvoBndLo, 0.0, 1e30);                  // default: no line
    AddVar(L"int0", 1.0, TvoBndLo, 0.0, 1e30, TvoVarTypeInt);  // default: no line
    AddVar(L"lo", 1.0, TvoBndLo, -5.0, 1e30);
    AddVar(L"up", 1.0, TvoBndUp, -1e30, 3.0);
    AddVar(L"ra", 1.0, TvoBndRa, 1.0, 2.0);
    AddVar(L"fx", 1.0, TvoBndFx, 2.0, 2.0);
    AddVar(L"fr", 1.0, TvoBndFr, -1e30, 1e30);
    AddVar(L"bin01", 1.0, TvoBndRa, 0.0, 1.0, TvoVarTypeBin);  // no line
    // A binary whose bounds are not given as the range 0 to 1 gets a bound line and is still
    // listed under Binaries.
    AddVar(L"binlo", 1.0, TvoBndLo, 0.0, 1e30, TvoVarTypeBin);
    AddVar(L"sc", 1.0, TvoBndRa, 0.0, 4.0, TvoVarTypeSemiCont);
    AddVar(L"si", 1.0, TvoBndLo, 0.0, 1e30, TvoVarTypeSemiInt);
    const std::wstring text = Write();
    EXPECT_EQ(Section(text, L"Bounds", L"Generals"),
              L" -5.0000e+00 <= lo <= +inf\n"
              L" -inf <= up <= 3.0000e+00\n"
              L" 1.0000e+00 <= ra <= 2.0000e+00\n"
              L" fx = 2.0000e+00\n"
              L" fr free\n"
              L" 0.0000e+00 <= binlo <= +inf\n"
              L" 0.0000e+00 <= sc <= 4.0000e+00\n"
              L" 0.0000e+00 <= si <= +inf\n\n");
    EXPECT_EQ(Section(text, L"Generals", L"Binaries"), L"int0\n\n");
    // Taken up to the end of the text, so nothing may follow End.
    EXPECT_EQ(text.substr(text.find(L"\nBinaries\n")), L"\nBinaries\nbin01\nbinlo\nEnd\n");
}

TEST_F(LpWriterTest, NameProblemsSwitchEverythingToGenericNames) {
    // The kept names show that brackets, dots, # and the accented letter are fine after the first
    // character and that an underscore may lead. The rejected ones are empty, hold a separator or
    // operator, start with a digit, a dot, a semicolon or the accented letter, or equal a keyword
    // such as End, bin or s.t.
    struct {
        const wchar_t* varName;
        const wchar_t* reason;  // null: the names are kept
    } const cases[] = {
        {L"y", nullptr},      {L"x[1].b", nullptr},  {L"x\x00e9", nullptr},    {L"_a#", nullptr},
        {L"", L"unset"},      {L"a b", L"invalid"},  {L"a+b", L"invalid"},     {L"a-b", L"invalid"},
        {L"a:b", L"invalid"}, {L"a\\b", L"invalid"}, {L"a*b", L"invalid"},     {L"3x", L"invalid"},
        {L".x", L"invalid"},  {L";x", L"invalid"},   {L"\x00e9x", L"invalid"}, {L"End", L"invalid"},
        {L"bin", L"invalid"}, {L"s.t.", L"invalid"}, {L"a\tb", L"invalid"},
    };
    for (const auto& c : cases) {
        model_ = LpFakeModel();
        ctx_.log.clear();
        // x is free and v is an integer, so the names turn up in the Bounds and Generals sections
        // too, and a generic name missed in one of them shows.
        const int x = AddVar(L"x", 1.0, TvoBndFr, 0.0, 0.0);
        const int v = AddVar(c.varName, 2.0, TvoBndLo, 0.0, 1e30, TvoVarTypeInt);
        AddRow(L"row", TvoBndLo, 1.0, 0.0, {{x, 1.0}, {v, 1.0}});
        const std::wstring text = Write();
        if (c.reason == nullptr) {
            EXPECT_NE(text.find(std::wstring(L" row: + x +  ") + c.varName + L" >= 1"), std::wstring::npos)
                << text;
            EXPECT_EQ(ctx_.log.find(L"Reverting"), std::wstring::npos) << ctx_.log;
            continue;
        }
        EXPECT_EQ(text, kHeader +
                            L"Minimize\n obj: 1.0000e+00 x0 + 2.0000e+00 x1\n\n"
                            L"Subject To\n c0: + x0 +  x1 >= 1.0000e+00\n\n"
                            L"Bounds\n x0 free\n\nGenerals\nx1\n\nBinaries\nEnd\n")
            << c.varName;
        EXPECT_EQ(ctx_.log, std::wstring(L"Reverting to generic names due to ") + c.reason +
                                L" names\nWriting LP file 1 cons 2 vars 2 non zeroes\n")
            << c.varName;
    }
}

TEST_F(LpWriterTest, GenericNameRulesAndQuiet) {
    AddVar(L"x", 1.0, TvoBndLo, 0.0, 1e30);
    AddVar(L"", 1.0, TvoBndLo, 0.0, 1e30);
    AddRow(L"", TvoBndLo, 1.0, 0.0, {{0, 1.0}});
    const std::wstring loud = Write();
    EXPECT_EQ(ctx_.log,
              L"Reverting to generic names due to unset names\nWriting LP file 1 cons 2 vars 1 non zeroes\n");
    ctx_.log.clear();
    EXPECT_EQ(Write(true), loud);
    EXPECT_EQ(ctx_.log, L"");

    // The constraints are looked at first; the first offending item decides.
    model_.cons[0].name = std::wstring(256, L'c');
    ctx_.log.clear();
    Write();
    // The second variable is still unnamed, so "long" instead of "unset" proves that the
    // constraint was met first.
    EXPECT_EQ(ctx_.log.find(L"Reverting to generic names due to long names\n"), 0u) << ctx_.log;

    // A name of exactly the limit is kept; the limit may be the parameter's maximum.
    model_.vars[1].name = L"y";
    model_.cons[0].name = std::wstring(255, L'c');
    ctx_.log.clear();
    EXPECT_NE(Write().find(L" " + std::wstring(255, L'c') + L": + x >= "), std::wstring::npos);
    EXPECT_EQ(ctx_.log.find(L"Reverting"), std::wstring::npos);
    // The limit is inclusive: with 4, abcd stays and abcde brings generic names.
    model_.SetIntParam(TvoPrmIntWriteNameMaxLength, 4);
    model_.cons[0].name = L"abcd";
    EXPECT_NE(Write().find(L" abcd: + x >= "), std::wstring::npos);
    model_.cons[0].name = L"abcde";
    EXPECT_NE(Write().find(L" c0: + x0 >= "), std::wstring::npos);
    model_.SetIntParam(TvoPrmIntWriteNameMaxLength, 2147483647);
    EXPECT_NE(Write().find(L" abcde: + x >= "), std::wstring::npos);

    // Generic names on request, without a log line.
    model_.SetIntParam(TvoPrmIntLpWriteNames, 1);
    ctx_.log.clear();
    EXPECT_NE(Write().find(L"Minimize\n obj: 1.0000e+00 x0 + 1.0000e+00 x1\n"), std::wstring::npos);
    EXPECT_EQ(ctx_.log, L"Writing LP file 1 cons 2 vars 1 non zeroes\n");
}

TEST_F(LpWriterTest, NumbersStreamStateAndWorkMemory) {
    AddVar(L"x", 1.0 / 3.0, TvoBndRa, -1e300, 123456.789);
    // Work space sized by the dimensions, here 1 + 1 = 2, would be too small for these four
    // entries. Repeats of a variable are neither merged nor reordered.
    AddRow(L"r", TvoBndUp, 0.0, 2.5e-300, {{0, 1.0}, {0, -7.0}, {0, 1.0}, {0, 2.0}});  // longer than m + n
    model_.SetIntParam(TvoPrmIntLpWritePrecision, 2);
    const MemStats& stats = ctx_.tools.GetMem()->GetMemAlloc().GetStats();
    const long long before = stats.GetCurBytes(MemStatOther);

    std::wostringstream out;
    LpWriteSourceOf<LpFakeModel, SortFakeRows> source(model_, SortFakeRows());
    WriteLpText(source, ctx_.tools, ctx_.tools, out, true);
    const std::wstring text = out.str();
    EXPECT_NE(text.find(L"Minimize\nTARVO_OBJ: 3.33e-01 x\n"), std::wstring::npos) << text;
    EXPECT_NE(text.find(L" r: + x - 7.00e+00 x +  x + 2.00e+00 x <= 2.50e-300\n"), std::wstring::npos)
        << text;
    EXPECT_NE(text.find(L" -1.00e+300 <= x <= 1.23e+05\n"), std::wstring::npos) << text;
    // The writer leaves its number format set on the caller's stream.
    EXPECT_EQ(out.flags() & std::ios_base::floatfield, std::ios_base::scientific);
    EXPECT_EQ(out.precision(), 2);
    // Everything taken for the write is given back, while the higher maximum below shows that
    // memory was drawn from this manager.
    EXPECT_EQ(stats.GetCurBytes(MemStatOther), before);
    EXPECT_GT(stats.GetMaxBytes(MemStatOther), before);

    // With 20 digits the text shows the double nearest to 1/3, which departs from the fraction at
    // the 17th significant digit.
    model_.SetIntParam(TvoPrmIntLpWritePrecision, 20);
    EXPECT_NE(Write().find(L"TARVO_OBJ: 3.33333333333333314830e-01 x\n"), std::wstring::npos);
}

}  // namespace
}  // namespace tvo

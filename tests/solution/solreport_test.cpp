// Solution quality report and status-key statistics on a log stream.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "matrix/matrix.h"
#include "solution/sol.h"
#include "solution/soltestmodel.h"
#include "solution/soltestpeer.h"
#include "tools/tools.h"

namespace tvo {
namespace {

// Pads on the right with spaces up to the width. A string already that long comes back unchanged,
// never cut, so a label over the width would run straight into its value.
std::wstring Padded(std::wstring s, std::size_t width) {
    if (s.size() < width) s.resize(width, L' ');
    return s;
}

// A quality line: the label padded to 60, then the value.
std::wstring Q(const std::wstring& label, const std::wstring& value = L"") {
    // A heading passes no value but still gets its blanks up to column 60, so these trailing
    // spaces are part of the expected text.
    return Padded(label, 60) + value + L"\n";
}

// A statistics line: the label padded to 30, then the value.
std::wstring S(const std::wstring& label, const std::wstring& value) {
    return Padded(label, 30) + value + L"\n";
}

// Splits on newlines and drops them. Text ending in one newline gives no extra entry, while a
// closing empty line gives one entry "", which is why the line counts in the tests below end in +
// 1.
std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::wistringstream in(text);
    for (std::wstring line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Plain substring search, so the match may start in the middle of a line. Passing the result of Q
// ties down the end of the line, because Q closes with a newline; a bare fragment matches
// anywhere.
bool HasLine(const std::wstring& text, const std::wstring& line) {
    return text.find(line) != std::wstring::npos;
}

// Collects what the log callback receives in out_, so a test can compare the printed text. The
// text accumulates over calls: a test that reports twice clears out_ in between.
class SolReportTest : public ::testing::Test {
protected:
    SolReportTest() {
        // The callback gets the address of out_ as its handle, so the fixture must stay in place
        // while the callback is set.
        tools_.SetCallbackW(&SolTestCapture, &out_);
        tools_.SetPrefix(false);
    }
    // out_ is declared after tools_ and is therefore destroyed first. Taking the callback off
    // here, before any member goes, keeps tools_ from holding a pointer to a dead string.
    ~SolReportTest() override { tools_.SetCallbackW(nullptr, nullptr); }
    // Runs after the test body has returned, when its local solutions are already destroyed, so a
    // block still counted here was not given back.
    void TearDown() override { EXPECT_EQ(SolBlocks(tools_), 0); }

    void Report(SolTestModel& t, Sol<double>& s, bool mip, bool maximize = false, double objConst = 0,
                int* numSos = nullptr, int* sosTypes = nullptr, Matrix* sos = nullptr,
                TvoStream stream = TvoStrInfo) {
        // DisplayQuality takes mip before maximize, whereas UpdateQuality takes maximize first.
        // Both are bool, so swapped arguments would still compile. The three tolerances are 1e-6
        // in all these tests.
        s.DisplayQuality(stream, t.m, t.n, t.cons, t.vars, t.a, t.a, objConst, 1e-6, 1e-6, 1e-6, mip,
                         maximize, numSos, sosTypes, sos);
    }

    // min x0 + x1 subject to x0 + x1 >= 2, x >= 0, at its optimum x0 = 2 with dual 1.
    void BuildOptimal(SolTestModel& t, Sol<double>& s) {
        t.Build({Item(TvoBndLo, 2, 0)}, {Item(TvoBndLo, 0, 0, 1), Item(TvoBndLo, 0, 0, 1)}, {{1, 1}});
        s.ExpandCons(1);
        s.ExpandVars(2);
        SetCons(s, 0, TvoStaLo, 2.0, 1.0, 1.0);
        SetVar(s, 0, TvoStaBa, 2.0, 0.0);
        SetVar(s, 1, TvoStaLo, 0.0, 0.0);
        // With one constraint, basis-head entry 0 is the constraint and entry 1 is variable 0. The
        // basic item is thus x0, and its value 2 is repeated in xb.
        s.ModifyBasisHead()[0] = 1;
        s.ModifyXb()[0] = 2;
    }

    // A fixed constraint at TvoStaLo and a free variable super-basic at 1.
    void BuildFaults(SolTestModel& t, Sol<double>& s, double sbValue) {
        // The row is 0 * x0 + 2 * x1. With x1 = 1 it gives 2, the value stored for the constraint,
        // so there is no residual. The zero coefficient lets sbValue change without disturbing the
        // row.
        t.Build({Item(TvoBndFx, 2, 2)}, {Item(TvoBndFr, 0, 0), Item(TvoBndLo, 0, 0)}, {{0, 2}});
        s.ExpandCons(1);
        s.ExpandVars(2);
        SetCons(s, 0, TvoStaLo, 2.0);
        SetVar(s, 0, TvoStaSb, sbValue);
        SetVar(s, 1, TvoStaBa, 1.0);
    }

    Tools tools_{nullptr};
    std::wstring out_;
};

// Nothing marks this solution as defined, so the report stops after one heading and an empty line,
// with or without the MIP flag.
TEST_F(SolReportTest, UndefinedSolution) {
    SolTestModel t(tools_);
    Sol<double> s(&tools_);
    Report(t, s, false);
    EXPECT_EQ(out_, Q(L" Undefined solution") + L"\n");

    // Empty lines carry no prefix.
    out_.clear();
    tools_.SetPrefix(true);
    Report(t, s, true);
    EXPECT_EQ(out_.find(L"<Info>"), 0u);
    // The last 62 characters are the 60 padded ones and two newlines. A prefix on the closing
    // empty line would stand between those newlines and break the match.
    EXPECT_EQ(out_.substr(out_.size() - 62), Padded(L" Undefined solution", 60) + L"\n\n");
}

// Compares the whole text at once, so the order of lines, the padding and the number format are
// all fixed by this test. The itemized key lines are absent because this solution has no such
// fault.
TEST_F(SolReportTest, LinearProgramBlock) {
    SolTestModel t(tools_);
    Sol<double> s(&tools_);
    BuildOptimal(t, s);
    // The constant 0.5 goes into both objectives: 2 + 0 + 0.5 on the primal side and 2 * 1 + 0.5
    // on the dual side, so both print 2.5.
    Report(t, s, false, false, 0.5);
    const std::wstring zero = L"0.0000000e+00";
    const std::wstring want =
        L"\n" + Q(L" Primal solution") + Q(L" ---------------") +
        Q(L" Primal obj                                            : ", L"2.5000000e+00") +
        Q(L" Primal basic inf.                                     : ", zero) +
        Q(L" Primal basic num inf.                                 : ", L"0") +
        Q(L" Primal non basic bound inf.                           : ", zero) +
        Q(L" Primal max super basic                                : ", zero) +
        Q(L" Primal max eq. inf i.e ||Ax-s||                       : ", zero) +
        Q(L" Primal num eq. inf i.e ||Ax-s||                       : ", L"0") +
        Q(L" Primal invalid status keys                            : ", L"0") +
        Q(L" Primal num basic                                      : ", L"1 ( 1 ) ") +
        Q(L"   -slack basic                                        : ", L"0") +
        Q(L"   -variable basic                                     : ", L"1") + L"\n" + Q(L" Dual solution") +
        Q(L" -------------") +
        Q(L" Dual obj                                              : ", L"2.5000000e+00") +
        Q(L" Dual basic inf .                                      : ", zero) +
        Q(L" Dual basic num inf.                                   : ", L"0") +
        Q(L" Dual non basic bound inf.                             : ", zero) +
        Q(L" Dual max super basic                                  : ", zero) +
        Q(L" Dual max eq. inf i.e max(||c-yA-rc||,||y-cb*inv(B)||) : ", zero) +
        Q(L" Dual num eq. inf i.e max(||c-yA-rc||,||y-cb*inv(B)||) : ", L"0") + L"\n";
    EXPECT_EQ(out_, want);

    // Maximize: the objectives are printed negated.
    out_.clear();
    // The constant is added before the sign is turned: -(2 + 1) = -3.
    Report(t, s, false, true, 1);
    EXPECT_TRUE(
        HasLine(out_, Q(L" Primal obj                                            : ", L"-3.0000000e+00")));
    EXPECT_TRUE(
        HasLine(out_, Q(L" Dual obj                                              : ", L"-3.0000000e+00")));
}

// Itemized key faults follow their own rules, apart from the measure's total.
TEST_F(SolReportTest, ItemizedKeyFaults) {
    SolTestModel t(tools_);
    Sol<double> s(&tools_);
    BuildFaults(t, s, 1.0);
    Report(t, s, false);
    // The total stays 0 although two itemized lines follow it, so neither figure can be derived
    // from the other.
    EXPECT_TRUE(HasLine(out_, Q(L" Primal invalid status keys                            : ", L"0")));
    EXPECT_TRUE(HasLine(out_, Q(L"   -slack : TvoStaLo invalid                           : ", L"1")));
    EXPECT_TRUE(HasLine(out_, Q(L"   -variable : non zero TvoStaSb                       : ", L"1")));
    EXPECT_TRUE(
        HasLine(out_, Q(L" Primal max super basic                                : ", L"1.0000000e+00")));
    EXPECT_TRUE(HasLine(out_, Q(L" Primal num basic                                      : ", L"1 ( 1 ) ")));
    // Counts an empty line, 10 primal lines (two of heading, eight figures), 2 itemized faults, 3
    // basic counts, an empty line, 9 dual lines (two of heading, seven figures) and the closing
    // empty line.
    EXPECT_EQ(Lines(out_).size(), 1u + 10 + 2 + 3 + 1 + 9 + 1);

    // A free super-basic variable at 0 is counted nowhere.
    out_.clear();
    // A fresh model and solution are built, since Build and the Expand calls have already filled
    // the first pair.
    SolTestModel t0(tools_);
    Sol<double> s0(&tools_);
    BuildFaults(t0, s0, 0.0);
    Report(t0, s0, false);
    EXPECT_FALSE(HasLine(out_, L"non zero TvoStaSb"));
    // One itemized line fewer than above: the fixed constraint at TvoStaLo is still listed, the
    // super-basic variable is not.
    EXPECT_EQ(Lines(out_).size(), 1u + 10 + 1 + 3 + 1 + 9 + 1);
}

// The MIP block: no super-basic itemized lines, no basic counts, the integer and set figures.
TEST_F(SolReportTest, MixedIntegerBlockWithoutSets) {
    SolTestModel t(tools_);
    Sol<double> s(&tools_);
    BuildFaults(t, s, 1.0);
    Report(t, s, true);
    const std::vector<std::wstring> lines = Lines(out_);
    ASSERT_EQ(lines.size(), 1u + 10 + 1 + 1 + 4 + 1);
    // Lines has dropped the newline that Q appends, so it is put back before comparing.
    EXPECT_EQ(lines[11] + L"\n", Q(L"   -slack : TvoStaLo invalid                           : ", L"1"));
    EXPECT_EQ(lines[12], L"");
    EXPECT_EQ(lines[13] + L"\n", Q(L" Num Integer Infeasible                                : ", L"0"));
    EXPECT_EQ(lines[14] + L"\n",
              Q(L" Sum Integer Infeasible                                : ", L"0.0000000e+00"));
    // Report passed null for the set count, types and matrix; both set figures are still printed,
    // as 0.
    EXPECT_EQ(lines[15] + L"\n", Q(L" Num Infeasible SOS sets                               : ", L"0"));
    EXPECT_EQ(lines[16] + L"\n", Q(L" Num active SOS vars                                   : ", L"0"));
    EXPECT_EQ(lines[17], L"");
}

// Integer distance counts constraints too here; a set is infeasible with more active members than
// its type; the set matrix ends stored by columns whichever order it came in.
TEST_F(SolReportTest, IntegerAndSetFigures) {
    SolTestModel t(tools_);
    t.Build({Item(TvoBndFr, 0, 0, 0, TvoVarTypeInt)},
            {Item(TvoBndFr, 0, 0, 0, TvoVarTypeInt), Item(TvoBndFr, 0, 0, 0, TvoVarTypeBin),
             Item(TvoBndFr, 0, 0, 0, TvoVarTypeCont)},
            {{0, 0, 0}});
    Sol<double> s(&tools_);
    s.ExpandCons(1);
    s.ExpandVars(3);
    // Distances to the nearest integer are 0.25 here, 0 for x0 and 0.125 for x1, which gives 2
    // infeasible items with sum 0.375. These fractions are exact in binary, and x2 is continuous
    // and at 0.
    SetCons(s, 0, TvoStaBa, 0.25);
    SetVar(s, 0, TvoStaBa, 1.0);
    SetVar(s, 1, TvoStaBa, 1.0 - 0.125);
    SetVar(s, 2, TvoStaBa, 0.0);
    for (bool rowOrder : {false, true}) {
        SCOPED_TRACE(rowOrder);
        // Set 0 of type 1 holds x0, x1; set 1 of type 2 holds x0, x1, x2 (x2 at 0).
        Matrix sets(tools_, MemStatMatrix);
        // Rows are the sets and columns the variables, so each ApiAppendVar below lists the sets
        // that variable belongs to.
        sets.ApiAppendEmptyCons(2);
        const int c0[] = {0, 1}, c1[] = {0, 1}, c2[] = {1};
        const double ones[] = {1, 1};
        sets.ApiAppendVar(2, c0, ones);
        sets.ApiAppendVar(2, c1, ones);
        sets.ApiAppendVar(1, c2, ones);
        if (rowOrder) sets.ApiSetRowOrder();
        int numSos = 2;
        int types[] = {1, 2};
        out_.clear();
        // The matrix is built anew in each pass because the report may change its storage order.
        Report(t, s, true, false, 0, &numSos, types, &sets);
        EXPECT_TRUE(HasLine(out_, Q(L" Num Integer Infeasible                                : ", L"2")));
        EXPECT_TRUE(
            HasLine(out_, Q(L" Sum Integer Infeasible                                : ", L"3.7500000e-01")));
        // Set 0 has two active members, x0 and x1, against type 1, so it is infeasible. Set 1 also
        // has two, but its type is 2 and x2 is at 0, so it passes.
        EXPECT_TRUE(HasLine(out_, Q(L" Num Infeasible SOS sets                               : ", L"1")));
        // Active members are summed over the sets, so x0 and x1 count twice: 2 + 2 = 4.
        EXPECT_TRUE(HasLine(out_, Q(L" Num active SOS vars                                   : ", L"4")));
        // Stored by columns: one count per set (row).
        int perRow[3] = {-1, -1, -1};
        sets.GetSizeNz(perRow);
        EXPECT_EQ(perRow[0], 2);
        // This entry tells the two orders apart: the sets hold 2 and 3 entries, the variables 2, 2
        // and 1, so the first entry is 2 either way.
        EXPECT_EQ(perRow[1], 3);
    }
}

TEST_F(SolReportTest, StatusAndRaysComeBack) {
    SolTestModel t(tools_);
    Sol<double> s(&tools_);
    BuildOptimal(t, s);
    // The status is set before the ray is written, and it deliberately disagrees with the optimal
    // data. A report that kept its own measured status would show up here.
    s.SetSolStatus(TvoSolStatDualInf);
    // An arbitrary marker: finding 6 again after the report shows that the values of the ray
    // survive, not just its length.
    s.GetRayCons2()[0] = 6;
    Report(t, s, false);
    EXPECT_EQ(s.GetSolStatus(), TvoSolStatDualInf);
    ASSERT_EQ(SolTestPeer::RayCons2(s).size(), 1u);
    EXPECT_EQ(s.GetRayCons2()[0], 6);
    EXPECT_EQ(SolTestPeer::RayVars1(s).size(), 2u);
}

// The stream is checked before any text goes out. The solution is a complete one, so an empty out_
// comes from the refusal and not from a lack of things to print.
TEST_F(SolReportTest, RefusedStreamWritesNothing) {
    SolTestModel t(tools_);
    Sol<double> s(&tools_);
    BuildOptimal(t, s);
    EXPECT_EQ(SolCodeOf([&] { Report(t, s, false, false, 0, nullptr, nullptr, nullptr, TvoStrAll); }),
              TvoRetPosBug);
    EXPECT_EQ(SolCodeOf([&] { s.DisplayStatsCons(TvoStrAll); }), TvoRetPosBug);
    EXPECT_EQ(SolCodeOf([&] { s.DisplayStatsVars(TvoStrAll); }), TvoRetPosBug);
    EXPECT_EQ(out_, L"");
}

TEST_F(SolReportTest, StatisticsOfConstraints) {
    Sol<double> s(&tools_);
    s.ExpandCons(3);
    SetCons(s, 0, TvoStaBa, 0.0);
    // Min and max skip zeros: of the basic values 0 and 2, both figures come out as 2. A group
    // whose values are all zero prints "All zero" instead of a number.
    SetCons(s, 1, TvoStaBa, 2.0);
    // An item with key TvoStaUn is counted on the last line, but its value 5 enters no min or max.
    SetCons(s, 2, TvoStaUn, 5.0);
    s.DisplayStatsCons(TvoStrLog);
    const std::wstring two = L"2.0000000e+00";
    EXPECT_EQ(out_, S(L" Stats solution : ", L"Cons") + S(L" --Total size   : ", L"3") +
                        S(L" --Fixed        : ", L"0") + S(L" --Super Basic  : ", L"0") +
                        S(L" --Lower        : ", L"0") + S(L" --Upper        : ", L"0") +
                        S(L" --Basic        : ", L"2") + S(L"   --Min |xs|   : ", two) +
                        S(L"   --Max |xs|   : ", two) + S(L"   --Min |y|    : ", L"All zero") +
                        S(L"   --Max |y|    : ", L"All zero") + S(L" --Unkown       : ", L"1") + L"\n");
    // ExpandCons left both caches stale, so the display call itself has brought them up to date.
    EXPECT_TRUE(SolTestPeer::KeyListValid(s));
    EXPECT_TRUE(SolTestPeer::StatsValid(s));
}

TEST_F(SolReportTest, StatisticsOfVariables) {
    Sol<double> s(&tools_);
    s.ExpandVars(3);
    // Figures use absolute values: reduced costs -0.5 and 0.25 give min 0.25 and max 0.5. For xx
    // the zero of the next variable is skipped, so min and max are both 3.
    SetVar(s, 0, TvoStaLo, 3.0, -0.5);
    SetVar(s, 1, TvoStaLo, 0.0, 0.25);
    SetVar(s, 2, TvoStaFx, 0.0, 0.0);
    s.DisplayStatsVars(TvoStrInfo);
    // A group with no items prints its count alone, without min and max lines; the fixed group has
    // one item, so its four lines appear even though all are zero.
    EXPECT_EQ(out_, S(L" Stats solution : ", L"Vars") + S(L" --Total size   : ", L"3") +
                        S(L" --Fixed        : ", L"1") + S(L"   --Min |xx|   : ", L"All zero") +
                        S(L"   --Max |xx|   : ", L"All zero") + S(L"   --Min |rc|   : ", L"All zero") +
                        S(L"   --Max |rc|   : ", L"All zero") + S(L" --Super Basic  : ", L"0") +
                        S(L" --Lower        : ", L"2") + S(L"   --Min |xx|   : ", L"3.0000000e+00") +
                        S(L"   --Max |xx|   : ", L"3.0000000e+00") +
                        S(L"   --Min |rc|   : ", L"2.5000000e-01") +
                        S(L"   --Max |rc|   : ", L"5.0000000e-01") + S(L" --Upper        : ", L"0") +
                        S(L" --Basic        : ", L"0") + S(L" --Unkown       : ", L"0") + L"\n");
}

}  // namespace
}  // namespace tvo

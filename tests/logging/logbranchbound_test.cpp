/*
 * Pins the exact text that mixed-integer solver events produce in the log: the root and
 * branch-and-bound tables, the start and end messages, the cut summaries and the status line. A
 * test sets information items, raises an event, and compares the text taken from the log. StartMip
 * opens a solve and makes the titles due again, so tests call it before they look at table lines.
 * Line counts and the last shown objective carry over between events, which makes the order of
 * events part of what is checked. Running times cannot be predicted, so they are blanked or
 * checked within bounds.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "logging/eventfixture.h"

namespace tvo {
namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each pair of header lines is spelled out here on its own, so a change to the layout in the
// logger shows up as a failed comparison.
const std::wstring kRoot1 = L"        CUTS         |            BOUNDS             |SOL |    SPEED    ";
const std::wstring kRoot2 = L"   +       -     LP  | Relaxation     Integer    RGap|Num | Iter   Time ";
const std::wstring kTop1 = L"        NODES        |            BOUNDS             |SOL |    SPEED    ";
const std::wstring kTop2 = L" Done    Left   Depth| Relaxation     Integer    RGap|Num |ItPrN   Time ";

// Adds the steps shared by the table tests: start a solve, raise one progress event, and pick out
// its table line.
class MipLogTest : public EventLogTest {
protected:
    // Starts a mixed-integer solve whose time items begin at `mipTimeBase`, so the time column
    // shows that value (the few microseconds the test takes stay below its rounding).
    void StartMip(double mipTimeBase = 3.2455) {
        // The base has to be in place before the start event, because the running time counts on
        // from it. The default 3.2455 prints as 3.25 and would do so for about 9 milliseconds
        // more.
        D(TvoInfoDbMipTime) = mipTimeBase;
        // Raised silently, so no start message comes before the first table line.
        Raise(LogSrcMip, TvoWhereOptMipStart, true);
    }

    // One progress event; its output split into lines.
    std::vector<std::wstring> Progress(TvoWhere where = TvoWhereOptMipLog) {
        Raise(LogSrcMip, where);
        return Lines(Take());
    }

    // A table line with its time column (the last 8 characters) blanked: the column shows the
    // running clock, which no test can pin; TimeColumnFormats checks it on its own.
    static std::wstring WithoutTime(const std::wstring& line) {
        // The length check keeps the unsigned subtraction from wrapping round on a short line,
        // which is returned unchanged and so appears in full in the failure message. The
        // substitute is 8 characters long as well.
        return line.size() < 8 ? line : line.substr(0, line.size() - 8) + L"<time>  ";
    }

    // The table line of one progress event, without its prefix.
    std::wstring TableLine() {
        // The first event of a table also brings its title and header, so the table line is the
        // last one.
        const std::vector<std::wstring> lines = Progress();
        EXPECT_EQ(lines.back().substr(0, 6), L"<Log> ");
        return lines.back().substr(6);
    }
};

TEST_F(MipLogTest, HeadersAre72CharactersWithBarsInPlace) {
    for (const std::wstring& h : {kRoot1, kRoot2, kTop1, kTop2}) {
        ASSERT_EQ(h.size(), 72u);
        // Index 21 ends the three count columns, 53 ends the bounds and the gap, and 58 ends the
        // solution count. The bars separate the groups of columns in both tables.
        EXPECT_EQ(h[21], L'|');
        EXPECT_EQ(h[53], L'|');
        EXPECT_EQ(h[58], L'|');
    }
}

TEST_F(MipLogTest, RootTableTitleAndHeaderRhythm) {
    StartMip();
    std::vector<std::wstring> first = Progress();
    // Six lines: an empty one, the title, another empty one, two header lines and the first table
    // line.
    ASSERT_EQ(first.size(), 6u);
    EXPECT_EQ(first[0], L"<Log> ");
    EXPECT_EQ(first[1], L"<Log> Root node log : ");
    EXPECT_EQ(first[2], L"<Log> ");
    EXPECT_EQ(first[3], L"<Log> " + kRoot1);
    EXPECT_EQ(first[4], L"<Log> " + kRoot2);
    for (int k = 2; k <= 60; ++k) ASSERT_EQ(Progress().size(), 1u) << k;
    std::vector<std::wstring> sixtyFirst = Progress();
    // The header returns after 60 table lines, with events 61 and 121, this time without the title
    // but with an empty line ahead of it.
    ASSERT_EQ(sixtyFirst.size(), 4u);
    EXPECT_EQ(sixtyFirst[0], L"<Log> ");
    EXPECT_EQ(sixtyFirst[1], L"<Log> " + kRoot1);
    EXPECT_EQ(sixtyFirst[2], L"<Log> " + kRoot2);
    for (int k = 62; k <= 120; ++k) ASSERT_EQ(Progress().size(), 1u) << k;
    EXPECT_EQ(Progress().size(), 4u);
}

TEST_F(MipLogTest, BranchAndBoundTableTitleAndHeaderRhythm) {
    StartMip();
    Progress();  // a root line first: the tables count apart
    I(TvoInfoIntMipNodesSolved) = 1;
    std::vector<std::wstring> first = Progress(TvoWhereOptMipBetterIntSolFound);
    // This table opens with its title and no empty line before it, so the first event gives five
    // lines, not six. When the header repeats there is no empty line either, which makes three.
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(first[0], L"<Log> Branch and bound log : ");
    EXPECT_EQ(first[1], L"<Log> ");
    EXPECT_EQ(first[2], L"<Log> " + kTop1);
    EXPECT_EQ(first[3], L"<Log> " + kTop2);
    for (int k = 2; k <= 60; ++k) ASSERT_EQ(Progress().size(), 1u) << k;
    std::vector<std::wstring> sixtyFirst = Progress();
    ASSERT_EQ(sixtyFirst.size(), 3u);
    EXPECT_EQ(sixtyFirst[0], L"<Log> " + kTop1);
    EXPECT_EQ(sixtyFirst[1], L"<Log> " + kTop2);

    // A new solve starts both tables again with their titles.
    StartMip();
    EXPECT_EQ(Progress()[0], L"<Log> Branch and bound log : ");
    I(TvoInfoIntMipNodesSolved) = 0;
    EXPECT_EQ(Progress()[1], L"<Log> Root node log : ");
}

TEST_F(MipLogTest, TableIsChosenByCurrentNodeAndSolvedNodes) {
    struct Case {
        long long current, solved;
        bool root;
    };
    // The root table is used only while both numbers are 0; either one above 0 selects the other
    // table.
    const Case cases[] = {{0, 0, true}, {0, 2, false}, {3, 0, false}, {1, 1, false}};
    for (const Case& c : cases) {
        StartMip();
        I(TvoInfoIntMipCurrentNode) = c.current;
        I(TvoInfoIntMipNodesSolved) = c.solved;
        const std::vector<std::wstring> lines = Progress();
        // With the title due, the number of lines tells the tables apart: six for the root and
        // five for branch and bound.
        EXPECT_EQ(lines.size(), c.root ? 6u : 5u) << c.current << " " << c.solved;
    }
}

TEST_F(MipLogTest, SilentProgressCountsWithoutText) {
    StartMip();
    Raise(LogSrcMip, TvoWhereOptMipLog, true);
    // Pushes out whatever may be pending, so the empty result proves that nothing was written and
    // not merely that it had not arrived yet.
    log_.GetStream(TvoStrLog) << std::flush;
    EXPECT_EQ(Take(), L"");
    EXPECT_EQ(Progress().size(), 1u);  // the title was due with the silent line
}

// Inputs and expected text for one table line, used for both tables. In RootLines the first three
// fields hold the cuts added, the cuts removed and the number of root cuts, and nodeLps is not
// used.
struct LineCase {
    long long done, left, depth;
    double bound;
    long long intFeas;
    double objective;
    long long found;
    double gap;
    long long numSol, iterations, nodeLps;
    const wchar_t* line;
};

TEST_F(MipLogTest, BranchAndBoundLines) {
    // In order: the marker depends on the objective that the previous line with a solution showed.
    const LineCase cases[] = {
        {12, 5, 3, -12.5, 1, 10.0, 0, 25.0, 2, 150, 12,
         L"     12       5     3 -1.25000e+01 1.000000e+01* 25.0    2 12.5   3.25  "},
        {13, 4, 3, 1.5, 1, 10.0, 6, 10.0, 2, 150, 0,
         L"     13       4     3 1.500000e+00 1.000000e+01D 10.0    2   -    3.25  "},
        {14, 4, 3, -DBL_MAX, 0, 99.0, 6, 5.0, 2, 150, 15,
         L"     14       4     3           NA       -        -    -   10.0   3.25  "},
        {15, 3, 4, kNaN, 1, 10.0, 16, 100.0, 3, 1000, 10,
         L"     15       3     4           NA 1.000000e+01O  100    3 100    3.25  "},
        {16, 2, 4, -kInf, 1, -3.0, -1, kInf, 4, 19, 2,
         L"     16       2     4           NA -3.00000e+00*   NA    4 9.50   3.25  "},
        {17, 1, 5, -3.5, 1, -3.0, -1, 9.5, 4, 99, 1,
         L"     17       1     5 -3.50000e+00 -3.00000e+00O 9.50    4 99.0   3.25  "},
        {18, 0, 5, -3.5, 1, -3.0, 14, kNaN, 4, 999, 10,
         L"     18       0     5 -3.50000e+00 -3.00000e+00G   NA    4 99.9   3.25  "},
        {19, 0, 5, -3.5, 1, -3.0, 14, DBL_MAX, 4, 0, 10,
         L"     19       0     5 -3.50000e+00 -3.00000e+00G   NA    4 0.00   3.25  "},
    };
    StartMip();
    // A current node above 0 selects the branch-and-bound table already for the opening event,
    // while no solved nodes have been set.
    I(TvoInfoIntMipCurrentNode) = 1;
    Progress();  // title and header
    for (const LineCase& c : cases) {
        I(TvoInfoIntMipNodesSolved) = c.done;
        I(TvoInfoIntMipNodesLeaf) = c.left;
        I(TvoInfoIntMipTreeCurMaxDepth) = c.depth;
        D(TvoInfoDbMipBoundLP) = c.bound;
        I(TvoInfoIntMipIntFeas) = c.intFeas;
        D(TvoInfoDbMipBoundInt) = c.objective;
        I(TvoInfoIntMipIntBestFound) = c.found;
        D(TvoInfoDbMipGapRel) = c.gap;
        I(TvoInfoIntMipNumSol) = c.numSol;
        I(TvoInfoIntMipSimIter) = c.iterations;
        I(TvoInfoIntMipNodesSolvedLP) = c.nodeLps;
        EXPECT_EQ(WithoutTime(TableLine()), WithoutTime(c.line)) << "done " << c.done;
    }
}

TEST_F(MipLogTest, RootLines) {
    const LineCase cases[] = {
        {4, 1, 17, -12.5, 0, 0.0, 0, 0.0, 0, 321, 0,
         L"      4       1    17 -1.25000e+01       -        -    -   321    3.25  "},
        {0, 0, 17, -12.5, 1, 10.0, 0, 0.0, 1, 321, 0,
         L"      0       0    17 -1.25000e+01 1.000000e+01* 0.00    1 321    3.25  "},
        // The last value carries from one solve to the next.
        {1, 2, 3, 4.0, 1, 10.0, 0, 0.0, 1, 1234567, 0,
         L"      1       2     3 4.000000e+00 1.000000e+01B 0.00    1 1234567 3.25  "},
    };
    for (const LineCase& c : cases) {
        StartMip();
        // Uses up the title and header that StartMip made due.
        Progress();
        I(TvoInfoIntMipCutsAddedRound) = c.done;
        I(TvoInfoIntMipCutsRemovedRound) = c.left;
        I(TvoInfoIntMipRootNumCuts) = c.depth;
        D(TvoInfoDbMipBoundLP) = c.bound;
        I(TvoInfoIntMipIntFeas) = c.intFeas;
        D(TvoInfoDbMipBoundInt) = c.objective;
        I(TvoInfoIntMipIntBestFound) = c.found;
        D(TvoInfoDbMipGapRel) = c.gap;
        I(TvoInfoIntMipNumSol) = c.numSol;
        // The root table prints the iteration count itself, not a quotient. A count of seven
        // digits is written whole and moves the time one place to the right.
        I(TvoInfoIntMipSimIter) = c.iterations;
        EXPECT_EQ(WithoutTime(TableLine()), WithoutTime(c.line)) << "added " << c.done;
    }
}

TEST_F(MipLogTest, MarkerLetters) {
    // Indexed by TvoInfoIntMipIntBestFound, so 6 gives D and 14 gives G.
    const wchar_t letters[] = L"BSRAUTDFPWYIENGL";
    I(TvoInfoIntMipIntFeas) = 1;
    D(TvoInfoDbMipBoundInt) = 5.0;
    StartMip();
    // The first sight of objective 5 gives a star. It also makes 5 the last shown value, so the
    // loop below sees letters only.
    EXPECT_EQ(TableLine()[47], L'*');
    for (long long found = -1; found <= 17; ++found) {
        I(TvoInfoIntMipIntBestFound) = found;
        // Values from 0 to 15 have a letter of their own; -1, 16 and 17 lie outside the range and
        // fall back to O.
        const wchar_t expected = found >= 0 && found < 16 ? letters[found] : L'O';
        EXPECT_EQ(TableLine()[47], expected) << found;
    }
    // A NaN objective is never the same as the last one.
    D(TvoInfoDbMipBoundInt) = kNaN;
    EXPECT_EQ(TableLine()[47], L'*');
    EXPECT_EQ(TableLine()[47], L'*');
}

TEST_F(MipLogTest, TimeColumnFormats) {
    // The column shows the clock as it runs: each case checks the format of its magnitude and
    // that the value lies between the start value and one second later.
    struct Case {
        double base;
        const wchar_t* pattern;
    };
    // The field keeps six characters by giving up decimals as the value grows: 0.25 has two and
    // two spaces after it, 500.00 has two, 5000.0 has one, and 12345 has none.
    const Case cases[] = {{0.25, L"^[0-9]\\.[0-9]{2}  $"},
                          {500.0, L"^[0-9]{3}\\.[0-9]{2}$"},
                          {5000.0, L"^[0-9]{4}\\.[0-9]$"},
                          {12345.2, L"^[0-9]{5} $"}};
    for (const Case& c : cases) {
        StartMip(c.base);
        Progress();
        // A table line has 72 characters, so the last six start at index 66.
        const std::wstring field = TableLine().substr(66);
        EXPECT_TRUE(std::regex_match(field, std::wregex(c.pattern)))
            << c.base << " '" << field.c_str() << "'";
        const double shown = std::stod(field);
        // The half second below the base allows for rounding: 12345.2 is shown as 12345.
        EXPECT_GE(shown, c.base - 0.5) << c.base;
        EXPECT_LE(shown, c.base + 1.0) << c.base;
    }
}

TEST_F(MipLogTest, ProgressRefreshesRunningTimes) {
    D(TvoInfoDbOptTime) = 2.0;
    // The optimizer's timer is started first, with its own base of 2.0, so the mixed-integer solve
    // runs inside it.
    Raise(LogSrcOptimizer, TvoWhereOptStart, true);
    StartMip(1.0);
    Progress();
    EXPECT_GE(D(TvoInfoDbMipTime), 1.0);
    EXPECT_LT(D(TvoInfoDbMipTime), 2.0);
    // The outer time is its base plus the inner time, so an inner time of 1.001 goes with 3.001.
    // Comparing doubles exactly works only because both items rest on the same reading; two
    // separate looks at the clock would drift apart.
    EXPECT_EQ(D(TvoInfoDbOptTime), D(TvoInfoDbMipTime) + 2.0);

    Raise(LogSrcMip, TvoWhereOptMipEnd);
    EXPECT_EQ(Take(), L"<Log> Completed Mixed Integer Optimizer\n");
    // The end event must bring both items up to date as well, and with the same relation between
    // them.
    EXPECT_GE(D(TvoInfoDbMipTime), 1.0);
    EXPECT_EQ(D(TvoInfoDbOptTime), D(TvoInfoDbMipTime) + 2.0);
}

TEST_F(MipLogTest, StartTexts) {
    Raise(LogSrcMip, TvoWhereOptMipStart);
    Raise(LogSrcMip, TvoWhereOptMipBranchCutStart);
    Raise(LogSrcMip, TvoWhereOptSimPreStart);  // not a mixed-integer event
    EXPECT_EQ(Take(),
              L"<Log> Starting Mixed Integer Optimizer\n<Log> Starting Branch and Cut Optimizer\n<Log> \n");
    // An event that does not belong to this source must leave no text and must not create a time
    // item either.
    EXPECT_FALSE(infoDb_.IsSet(TvoInfoDbPreTime));
}

TEST_F(MipLogTest, RootOpeningLines) {
    I(TvoInfoIntOptSizeCons) = 5;
    I(TvoInfoIntOptSizeVars) = 7;
    I(TvoInfoIntOptSizeAnz) = 20;
    Raise(LogSrcMip, TvoWhereOptMipRootSolveStart);
    EXPECT_EQ(Take(),
              L"<Log> Starting solving the root relaxation\n<Log> \n"
              L"<Log> Root problem has 5 constraints 7 variables and 20 non zeroes.\n");
}

TEST_F(MipLogTest, RootSummary) {
    D(TvoInfoDbMipRootInitialBound) = -12.5;
    I(TvoInfoIntMipRootInitialNumInf) = 4;
    D(TvoInfoDbMipRootInitialSumInf) = 1.5;
    D(TvoInfoDbMipRootFinalBound) = DBL_MAX;
    I(TvoInfoIntMipRootNumCuts) = 12;
    I(TvoInfoIntMipRootCutMir) = 5;
    I(TvoInfoIntMipRootCutGomory) = 7;
    // A cut class is listed only when its count is positive, so -1 leaves no Clique line. The
    // integer infeasibility counts are not cut classes and are printed even when they are 0.
    I(TvoInfoIntMipRootCutClique) = -1;
    I(TvoInfoIntMipNodeCutUser) = 3;  // non-root counts stay out of the root summary
    I(TvoInfoIntMipRootFinalNumInf) = 0;
    D(TvoInfoDbMipRootFinalSumInf) = 0.0;
    Raise(LogSrcMip, TvoWhereOptMipRootSolveEnd);
    EXPECT_EQ(Take(),
              L"<Log> \n"
              L"<Log> Root Initial bound               : -1.2500000e+01\n"
              L"<Log>  -Initial number of integer inf. : 4\n"
              L"<Log>  -Initial sum of integer inf.    : 1.5000000e+00\n"
              L"<Log> Root final bound                 : NA\n"
              L"<Log> Root cuts added                  : 12\n"
              L"<Log>  -MIR cuts                       : 5\n"
              L"<Log>  -Gomory cuts                    : 7\n"
              L"<Log>  -Final number of integer inf.   : 0\n"
              L"<Log>  -Final sum of integer inf.      : 0.0000000e+00\n"
              L"<Log> \n"
              L"<Log> Completed solving the root relaxation\n"
              L"<Log> \n");

    struct BoundCase {
        double value;
        const wchar_t* text;
    };
    const BoundCase bounds[] = {{kInf, L"NA"}, {-kInf, L"NA"},          {-DBL_MAX, L"NA"},
                                {kNaN, L"NA"}, {0.0, L"0.0000000e+00"}, {1e300, L"1.0000000e+300"}};
    // Infinities, NaN and -DBL_MAX stand for a bound that is not available, while 0 and 1e300 are
    // ordinary values and are printed.
    for (const BoundCase& b : bounds) {
        D(TvoInfoDbMipRootInitialBound) = b.value;
        Raise(LogSrcMip, TvoWhereOptMipRootSolveEnd);
        // The summary begins with an empty line, so the initial bound is at index 1.
        EXPECT_EQ(Lines(Take())[1], L"<Log> Root Initial bound               : " + std::wstring(b.text));
    }
}

TEST_F(MipLogTest, CutSummaryAwayFromTheRoot) {
    // With no cuts counted, the summary is left out together with its empty lines, and only the
    // closing message remains.
    Raise(LogSrcMip, TvoWhereOptMipBranchCutEnd);
    EXPECT_EQ(Take(), L"<Log> Completed Branch and Cut Optimizer\n");

    // Every class with a positive count, in table order.
    const TvoInfoInt node[] = {TvoInfoIntMipNodeCutUser,
                               TvoInfoIntMipNodeCutImpliedBound,
                               TvoInfoIntMipNodeCutImpliedSlackBound,
                               TvoInfoIntMipNodeCutTightCoeff,
                               TvoInfoIntMipNodeCutGomoryFractional,
                               TvoInfoIntMipNodeCutMir,
                               TvoInfoIntMipNodeCutTwoMir,
                               TvoInfoIntMipNodeCutKnapsackCoverCuts,
                               TvoInfoIntMipNodeCutGomory,
                               TvoInfoIntMipNodeCutFlowCover,
                               TvoInfoIntMipNodeCutClique,
                               TvoInfoIntMipNodeCutZeroHalf,
                               TvoInfoIntMipNodeCutDantzig};
    // Each class gets a different count, so a swapped or wrongly labelled row shows. The total set
    // below is 1 + 2 + ... + 13 = 91.
    for (int k = 0; k < 13; ++k) I(node[k]) = k + 1;
    I(TvoInfoIntMipNodeNumCuts) = 91;
    Raise(LogSrcMip, TvoWhereOptMipBranchCutEnd);
    EXPECT_EQ(Take(),
              L"<Log> \n"
              L"<Log> Cuts added non-root              : 91\n"
              L"<Log>  -User cuts                      : 1\n"
              L"<Log>  -Implied bound cuts             : 2\n"
              L"<Log>  -Implied slack bound cuts       : 3\n"
              L"<Log>  -Coefficient cuts               : 4\n"
              L"<Log>  -Gomory fractional cuts         : 5\n"
              L"<Log>  -MIR cuts                       : 6\n"
              L"<Log>  -Two MIR cuts                   : 7\n"
              L"<Log>  -Knapsack cover cuts            : 8\n"
              L"<Log>  -Gomory cuts                    : 9\n"
              L"<Log>  -Flow cover cuts                : 10\n"
              L"<Log>  -Clique cuts                    : 11\n"
              L"<Log>  -Zero half cuts                 : 12\n"
              L"<Log>  -Dantzig cuts                   : 13\n"
              L"<Log> \n"
              L"<Log> Completed Branch and Cut Optimizer\n");

    // Silent: no text, but the part is still closed.
    D(TvoInfoDbMipBranchCutTime) = 50.0;
    Raise(LogSrcMip, TvoWhereOptMipBranchCutStart, true);
    Raise(LogSrcMip, TvoWhereOptMipBranchCutEnd, true);
    log_.GetStream(TvoStrLog) << std::flush;
    EXPECT_EQ(Take(), L"");
    // The time goes on from the 50 seconds already stored instead of starting again at 0, and the
    // silent end event still writes it back.
    EXPECT_GE(D(TvoInfoDbMipBranchCutTime), 50.0);
    EXPECT_LT(D(TvoInfoDbMipBranchCutTime), 51.0);
}

TEST_F(MipLogTest, StatusLine) {
    struct Case {
        long long status;
        const wchar_t* text;
    };
    // The objective appears only with the two statuses that mean a solution exists, 1 and 6. The
    // unlisted values 0 and 9 get the same general text as 2.
    const Case cases[] = {
        {1, L"Solution is proven integer feasible and optimal with objective -4.2000000e+01"},
        {6, L"Solution is integer feasible with objective -4.2000000e+01"},
        {7, L"Problem has been proven integer infeasible"},
        {8, L"Problem is either integer infeasible or unbounded"},
        {2, L"Solution is not feasible"},
        {0, L"Solution is not feasible"},
        {9, L"Solution is not feasible"},
    };
    // Set once for the whole table; the texts for the other statuses must leave it out.
    D(TvoInfoDbMipBoundInt) = -42.0;
    for (const Case& c : cases) {
        I(TvoInfoIntMipSolSta) = c.status;
        Raise(LogSrcMip, TvoWhereOptMipStatus);
        EXPECT_EQ(Take(), L"<Log> " + std::wstring(c.text) + L"\n");
    }
}

}  // namespace
}  // namespace tvo

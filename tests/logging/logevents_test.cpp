/*
 * Raises optimizer events and checks their two effects: the text on the log stream and the
 * durations and counts in the info database. A test passes Raise a source and an event, sometimes
 * with a silent flag or another stream, then compares the text from Take exactly or reads items
 * through D and I. Durations vary from run to run, so they are checked against bounds instead of
 * fixed values. The order of events matters, because a start event opens the part that a later end
 * event measures, and the count of iteration lines carries over from one Raise to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logging/eventfixture.h"
#include "tools/exc.h"

namespace tvo {
namespace {

// One event with the text it must give. The line is stored without its newline, which the loop
// adds before comparing.
struct TextCase {
    int source;
    TvoWhere where;
    const wchar_t* line;
};

TEST_F(EventLogTest, StartAndEndEventsWriteTheirLines) {
    const TextCase cases[] = {
        {LogSrcOptimizer, TvoWhereOptStart, L"<Log> Starting optimizer"},
        {LogSrcOptimizer, TvoWhereOptEnd, L"<Log> Completed optimizer"},
        {LogSrcNodeOptimizer, TvoWhereOptMipNodeOptStart, L"<Log> Starting node optimizer"},
        {LogSrcNodeOptimizer, TvoWhereOptMipNodeOptEnd, L"<Log> Completed node optimizer"},
        {LogSrcPresolve, TvoWhereOptSimPreStart, L"<Log> Starting presolve"},
        {LogSrcPresolve, TvoWhereOptSimPreLog, L"<Log> "},
        {LogSrcPresolve, TvoWhereOptSimPreEnd, L"<Log> Completed presolve"},
        {LogSrcPostsolve, TvoWhereOptSimPostStart, L"<Log> Starting postsolve"},
        {LogSrcPostsolve, TvoWhereOptSimPostLog, L"<Log> "},
        {LogSrcPostsolve, TvoWhereOptSimPostEnd, L"<Log> Completed postsolve"},
        {LogSrcSimplex, TvoWhereOptSimStart, L"<Log> Starting Simplex Optimizer"},
        {LogSrcSimplex, TvoWhereOptSimEnd, L"<Log> Completed Simplex Optimizer"},
        {LogSrcNetwork, TvoWhereOptSimNetStart, L"<Log> Starting Network Optimizer"},
        {LogSrcNetwork, TvoWhereOptSimNetEnd, L"<Log> Completed Network Optimizer"},
        {LogSrcDualSimplex, TvoWhereOptSimDualStart, L"<Log> Starting Dual Simplex Optimizer"},
        {LogSrcDualSimplex, TvoWhereOptSimDualEnd, L"<Log> Completed Dual Simplex Optimizer"},
        {LogSrcPrimNetwork, TvoWhereOptSimPrimNetStart, L"<Log> Starting Primal Network Optimizer"},
        {LogSrcPrimNetwork, TvoWhereOptSimPrimNetEnd, L"<Log> Completed Primal Network Optimizer"},
        // Events a formatter does not know, and source 6, leave the prefixed line empty.
        {LogSrcPresolve, TvoWhereOptStart, L"<Log> "},
        {LogSrcDualSimplex, TvoWhereOptSimPrimNetLog, L"<Log> "},
        {LogSrcOptimizer, TvoWhereOptMipStart, L"<Log> "},
        {6, TvoWhereOptStart, L"<Log> "},
    };
    for (const TextCase& c : cases) {
        Raise(c.source, c.where);
        // Take runs once per case, so each comparison sees the text of one event. An event with no
        // text of its own still ends its line, giving the prefix followed by a newline.
        EXPECT_EQ(Take(), std::wstring(c.line) + L"\n") << "source " << c.source << " event " << c.where;
    }
}

TEST_F(EventLogTest, SilentEventsWriteNothingAndStillTime) {
    // Four clock readings bracket the part. The span from started to ending lies inside the start
    // and end events and gives the lower bound; the span from before to after encloses both events
    // and gives the upper bound. Moving a reading to the other side of its Raise would make the
    // bound wrong.
    const double before = Seconds();
    Raise(LogSrcPresolve, TvoWhereOptSimPreStart, true);
    const double started = Seconds();
    Pause(20);
    const double ending = Seconds();
    Raise(LogSrcPresolve, TvoWhereOptSimPreEnd, true);
    const double after = Seconds();

    // The flush brings out text still held in the stream, so an empty result means that nothing
    // was written.
    log_.GetStream(TvoStrLog) << std::flush;
    EXPECT_EQ(Take(), L"");
    EXPECT_GE(D(TvoInfoDbPreTime), ending - started);
    EXPECT_LE(D(TvoInfoDbPreTime), after - before);
}

TEST_F(EventLogTest, PartOpenedTwiceInOneRunSumsItsDurations) {
    Raise(LogSrcPresolve, TvoWhereOptSimPreStart, true);
    Pause(10);
    Raise(LogSrcPresolve, TvoWhereOptSimPreEnd, true);
    // The first duration becomes the base for the second pair of bounds. If it were 0.010 and the
    // second run took 0.012, the item would have to read 0.022, not 0.012.
    const double first = D(TvoInfoDbPreTime);
    EXPECT_GT(first, 0.0);

    const double before = Seconds();
    Raise(LogSrcPresolve, TvoWhereOptSimPreStart, true);
    const double started = Seconds();
    Pause(10);
    const double ending = Seconds();
    Raise(LogSrcPresolve, TvoWhereOptSimPreEnd, true);
    const double after = Seconds();
    EXPECT_GE(D(TvoInfoDbPreTime), first + (ending - started));
    EXPECT_LE(D(TvoInfoDbPreTime), first + (after - before));
}

TEST_F(EventLogTest, EveryTimedPartWritesItsOwnItem) {
    // The open and close events delimit one timed part, and item receives its duration.
    struct Part {
        int source;
        TvoWhere open, close;
        TvoInfoDb item;
    };
    const Part parts[] = {
        {LogSrcOptimizer, TvoWhereOptStart, TvoWhereOptEnd, TvoInfoDbOptTime},
        {LogSrcSimplex, TvoWhereOptSimStart, TvoWhereOptSimEnd, TvoInfoDbSimTime},
        {LogSrcDualSimplex, TvoWhereOptSimDualStart, TvoWhereOptSimDualEnd, TvoInfoDbSimDualTime},
        {LogSrcPresolve, TvoWhereOptSimPreStart, TvoWhereOptSimPreEnd, TvoInfoDbPreTime},
        {LogSrcPostsolve, TvoWhereOptSimPostStart, TvoWhereOptSimPostEnd, TvoInfoDbPostTime},
        {LogSrcNetwork, TvoWhereOptSimNetStart, TvoWhereOptSimNetEnd, TvoInfoDbNetTime},
        {LogSrcPrimNetwork, TvoWhereOptSimPrimNetStart, TvoWhereOptSimPrimNetEnd, TvoInfoDbNetPrimTime},
        {LogSrcMip, TvoWhereOptMipStart, TvoWhereOptMipEnd, TvoInfoDbMipTime},
        {LogSrcMip, TvoWhereOptMipBranchCutStart, TvoWhereOptMipBranchCutEnd, TvoInfoDbMipBranchCutTime},
    };
    for (const Part& p : parts) {
        // The part starts from the value its item holds: 100 plus the part's own duration.
        infoDb_.Reset();
        // The database has just been reset, so an item found set further down was written during
        // this round. The 100 tells adding to the item apart from overwriting it: an overwrite
        // would leave a value far below 100.
        D(p.item) = 100.0;
        Raise(p.source, p.open, true);
        Raise(p.source, p.close, true);
        EXPECT_GE(D(p.item), 100.0) << p.item;
        EXPECT_LT(D(p.item), 101.0) << p.item;
        // Walks the item numbers from the optimizer time to the branch-and-cut time. Numbers in
        // between that are not in the table are skipped, so a new timed item is covered once it
        // has a row in the table and lies within this range.
        for (int other = TvoInfoDbOptTime; other <= TvoInfoDbMipBranchCutTime; ++other) {
            bool timed = false;
            for (const Part& q : parts) timed = timed || q.item == other;
            // The MIP part is the one exception: it may touch the optimizer time as well as its
            // own item. The branch-and-cut part gets no such allowance.
            if (other == p.item || !timed || (p.item == TvoInfoDbMipTime && other == TvoInfoDbOptTime))
                continue;
            EXPECT_FALSE(infoDb_.IsSet(other)) << "part " << p.item << " touched item " << other;
        }
    }
}

TEST_F(EventLogTest, OtherStreamsWritePrefixOnlyAndTimeNothing) {
    Raise(LogSrcPresolve, TvoWhereOptSimPreStart, false, TvoStrInfo);
    // The general source is accepted on the warning stream, while
    // PrefixSettingAndSilenceGovernTheText expects the same source to be refused on the log
    // stream.
    Raise(LogSrcGeneral, TvoWhereOptSimPreEnd, false, TvoStrWarning);
    EXPECT_EQ(Take(), L"<Info> \n<Warning> \n");
    EXPECT_FALSE(infoDb_.IsSet(TvoInfoDbPreTime));
}

TEST_F(EventLogTest, RefusedSourcesAndStreamsRaise33) {
    for (int source : {0, 10, 12, 15}) {
        // A try block is used because the code inside the exception is checked too. ADD_FAILURE
        // does not end the test, so the remaining values are still tried after an unexpected
        // success.
        try {
            Raise(source, TvoWhereOptStart);
            ADD_FAILURE() << "source " << source << " accepted";
        } catch (const Exc& e) {
            EXPECT_EQ(e.code_, TvoRetPosBug);
        }
        // A refused source is noticed after the prefix has been written and before the line is
        // ended, so the stream is flushed to bring out the unfinished line.
        log_.GetStream(TvoStrLog) << std::flush;
        EXPECT_EQ(Take(), L"<Log> ") << "source " << source;
    }
    // A refused stream, unlike a refused source, leaves no text at all on the log stream.
    for (int stream : {5, 6, 7}) {
        try {
            Raise(LogSrcOptimizer, TvoWhereOptStart, false, static_cast<TvoStream>(stream));
            ADD_FAILURE() << "stream " << stream << " accepted";
        } catch (const Exc& e) {
            EXPECT_EQ(e.code_, TvoRetPosBug);
        }
        log_.GetStream(TvoStrLog) << std::flush;
        EXPECT_EQ(Take(), L"");
    }
    // Most of these calls carried the event that opens the optimizer part, yet none of them wrote
    // its time.
    EXPECT_FALSE(infoDb_.IsSet(TvoInfoDbOptTime));
}

TEST_F(EventLogTest, PrefixSettingAndSilenceGovernTheText) {
    log_.SetPrefix(false);
    Raise(LogSrcSimplex, TvoWhereOptSimStart);
    EXPECT_EQ(Take(), L"Starting Simplex Optimizer\n");
    // The prefix is turned on again first, so that the empty text below is due to the silent flag
    // and not to a missing prefix.
    log_.SetPrefix(true);
    // A silent event that is refused still writes nothing.
    EXPECT_THROW(Raise(LogSrcGeneral, TvoWhereOptStart, true), Exc);
    log_.GetStream(TvoStrLog) << std::flush;
    EXPECT_EQ(Take(), L"");
}

TEST_F(EventLogTest, PresolveTimeLine) {
    // The time is set by hand, so the line can be compared exactly. It is printed with three
    // decimals and no padding: 2.5 gives 2.500 and 1234.0 gives 1234.000.
    D(TvoInfoDbPreTime) = 2.5;
    Raise(LogSrcPresolve, TvoWhereOptSimPreTime);
    D(TvoInfoDbPreTime) = 1234.0;
    Raise(LogSrcPresolve, TvoWhereOptSimPreTime);
    EXPECT_EQ(Take(), L"<Log> Presolve time : 2.500\n<Log> Presolve time : 1234.000\n");
}

TEST_F(EventLogTest, NodeOptimizerTimesOnlyWhenAskedTo) {
    D(TvoInfoDbOptTime) = 7.0;
    SetPrm(TvoPrmIntMipDoTiming, 0);
    Raise(LogSrcNodeOptimizer, TvoWhereOptMipNodeOptStart, true);
    Raise(LogSrcNodeOptimizer, TvoWhereOptMipNodeOptEnd, true);
    // With the parameter at 0 the pair of events discards the 7.0 and adds no duration, so the
    // comparison with zero can be exact.
    EXPECT_EQ(D(TvoInfoDbOptTime), 0.0);

    D(TvoInfoDbOptTime) = 7.0;
    SetPrm(TvoPrmIntMipDoTiming, 1);
    Raise(LogSrcNodeOptimizer, TvoWhereOptMipNodeOptStart, true);
    Raise(LogSrcNodeOptimizer, TvoWhereOptMipNodeOptEnd, true);
    // With the parameter at 1 the earlier 7.0 is kept and the short duration is added to it.
    EXPECT_GE(D(TvoInfoDbOptTime), 7.0);
    EXPECT_LT(D(TvoInfoDbOptTime), 8.0);
}

TEST_F(EventLogTest, DualSimplexIterationLine) {
    I(TvoInfoIntSimDualIter) = 10;
    I(TvoInfoIntSimDualFeas) = 1;
    I(TvoInfoIntIsDualized) = 0;
    D(TvoInfoDbDualObj) = 1.0;
    I(TvoInfoIntPrimNumInf) = 3;
    Raise(LogSrcDualSimplex, TvoWhereOptSimDualLog);
    // The count is left-aligned in 12 characters. The objective is padded so that the bracket
    // starts in a fixed column: 13 characters and 3 spaces here, 14 characters and 2 spaces for
    // the negative values below.
    EXPECT_EQ(Take(), L"<Log> Iters :  10          DObj :  1.0000000e+00   (3)\n");

    // The feasibility item chooses between objective and infeasibility, and the dualized item
    // swaps the D and P labels. Only the value 1 counts as feasible, so 2 gives the same line as
    // 0.
    struct Case {
        long long feasible, dualized;
        const wchar_t* line;
    };
    D(TvoInfoDbDualBndInf) = -2.5e-3;
    const Case cases[] = {
        {1, 1, L"<Log> Iters :  10          PObj :  1.0000000e+00   (3)\n"},
        {0, 0, L"<Log> Iters :  10          DInf :  -2.5000000e-03  (3)\n"},
        {0, 1, L"<Log> Iters :  10          PInf :  -2.5000000e-03  (3)\n"},
        {2, 0, L"<Log> Iters :  10          DInf :  -2.5000000e-03  (3)\n"},
    };
    for (const Case& c : cases) {
        I(TvoInfoIntSimDualFeas) = c.feasible;
        I(TvoInfoIntIsDualized) = c.dualized;
        Raise(LogSrcDualSimplex, TvoWhereOptSimDualStart, true);  // keeps the time column away
        // The optimizer start sets the line count back. Without it the line above and the four
        // cases would add up to five, and the last case would gain a time column.
        Raise(LogSrcOptimizer, TvoWhereOptStart, true);
        Raise(LogSrcDualSimplex, TvoWhereOptSimDualLog);
        EXPECT_EQ(Take(), c.line);
    }

    // A count wider than its field pushes the rest right.
    Raise(LogSrcOptimizer, TvoWhereOptStart, true);
    I(TvoInfoIntSimDualIter) = 1234567890123456LL;
    Raise(LogSrcDualSimplex, TvoWhereOptSimDualLog);
    // The 16 digits overrun the 12-character field, so the label follows with no space between.
    // The label is DInf because the last case left feasibility at 2 and dualized at 0.
    EXPECT_EQ(Take(), L"<Log> Iters :  1234567890123456DInf :  -2.5000000e-03  (3)\n");
}

TEST_F(EventLogTest, EveryFifthIterationLineShowsTheTime) {
    I(TvoInfoIntSimDualFeas) = 1;
    D(TvoInfoDbSimTime) = 4.0;
    Raise(LogSrcOptimizer, TvoWhereOptStart, true);
    Raise(LogSrcSimplex, TvoWhereOptSimStart, true);
    Raise(LogSrcDualSimplex, TvoWhereOptSimDualStart, true);
    Take();
    for (int k = 1; k <= 10; ++k) {
        const bool silent = k < 5 || (k > 5 && k < 10);
        Raise(LogSrcDualSimplex, TvoWhereOptSimDualLog, silent);
        if (silent) continue;
        const std::wstring line = Take();
        // " Time : " in 11, then the time fixed with 3 decimals, left in 12.
        const std::wstring::size_type at = line.find(L" Time :    ");
        // Assertions stop the test here, since the position is used in the arithmetic below and
        // would be meaningless if the label were not found.
        ASSERT_NE(at, std::wstring::npos) << k;
        // Skips the 11 characters of the label and drops the newline, hence 12 in all. A time such
        // as 0.003 then leaves 5 characters and 7 spaces.
        const std::wstring time = line.substr(at + 11, line.size() - at - 12);
        ASSERT_EQ(time.size(), 12u) << k;
        EXPECT_EQ(time.find(L'.'), 1u);
        EXPECT_EQ(time.substr(5), L"       ");
        EXPECT_EQ(line.back(), L'\n');
    }
    // The running times of the last line: dual time alone, simplex time from its start value.
    EXPECT_GE(D(TvoInfoDbSimTime), 4.0 + D(TvoInfoDbSimDualTime));
    EXPECT_LT(D(TvoInfoDbSimTime), 5.0);
    // No end event has been raised, so the log line itself refreshed these items. The optimizer
    // part was opened before the dual simplex part and must therefore show at least as much time.
    EXPECT_GE(D(TvoInfoDbOptTime), D(TvoInfoDbSimDualTime));
    EXPECT_LT(D(TvoInfoDbOptTime), 1.0);

    // The count restarts with the optimizer and with the node optimizer.
    for (TvoWhere reset : {TvoWhereOptStart, TvoWhereOptMipNodeOptStart}) {
        Raise(reset == TvoWhereOptStart ? LogSrcOptimizer : LogSrcNodeOptimizer, reset, true);
        for (int k = 1; k <= 4; ++k) Raise(LogSrcDualSimplex, TvoWhereOptSimDualLog, true);
        Raise(LogSrcPrimNetwork, TvoWhereOptSimPrimNetLog);  // the two modules share the count
        EXPECT_NE(Take().find(L" Time :    "), std::wstring::npos);
    }
}

TEST_F(EventLogTest, PrimalNetworkIterationLine) {
    I(TvoInfoIntSimPrimIter) = 42;
    I(TvoInfoIntSimPrimFeas) = 1;
    D(TvoInfoDbPrimObj) = -12.5;
    D(TvoInfoDbPrimBndInf) = 3.0;
    Raise(LogSrcPrimNetwork, TvoWhereOptSimPrimNetLog);
    I(TvoInfoIntSimPrimFeas) = 0;
    Raise(LogSrcPrimNetwork, TvoWhereOptSimPrimNetLog);
    // Both lines are taken together. Feasibility 1 shows the primal objective and 0 the bound
    // infeasibility; this module adds no bracketed count.
    EXPECT_EQ(Take(),
              L"<Log> Iters :  42          PObj :  -1.2500000e+01 \n"
              L"<Log> Iters :  42          PInf :  3.0000000e+00  \n");
    EXPECT_FALSE(infoDb_.IsSet(TvoInfoDbNetPrimTime));
}

TEST_F(EventLogTest, StatusTexts) {
    // Being dualized exchanges the texts of 2 with 3 and of 4 with 5. Status 1 reads the same
    // either way, and 0 and 6, just outside the known range, fall back to the not feasible text.
    struct Case {
        long long status;
        const wchar_t* network;  // also the dual simplex when not dualized
        const wchar_t* dualized;
    };
    const Case cases[] = {
        {1, L"Solution is optimal", L"Solution is optimal"},
        {2, L"Solution is primal feasible", L"Solution is dual feasible"},
        {3, L"Solution is dual feasible", L"Solution is primal feasible"},
        {4, L"Problem has been proven primal infeasible", L"Problem has been proven dual infeasible"},
        {5, L"Problem has been proven dual infeasible", L"Problem has been proven primal infeasible"},
        {0, L"Solution is not feasible", L"Solution is not feasible"},
        {6, L"Solution is not feasible", L"Solution is not feasible"},
    };
    for (const Case& c : cases) {
        I(TvoInfoIntBasSolSta) = c.status;
        // Each round ends with the item at 1, so it has to be put back before the plain texts are
        // checked.
        I(TvoInfoIntIsDualized) = 0;
        Raise(LogSrcPrimNetwork, TvoWhereOptSimNetStatus);
        EXPECT_EQ(Take(), L"<Log> " + std::wstring(c.network) + L"\n");
        Raise(LogSrcDualSimplex, TvoWhereOptSimDualStatus);
        EXPECT_EQ(Take(), L"<Log> " + std::wstring(c.network) + L"\n");
        I(TvoInfoIntIsDualized) = 1;
        Raise(LogSrcDualSimplex, TvoWhereOptSimDualStatus);
        EXPECT_EQ(Take(), L"<Log> " + std::wstring(c.dualized) + L"\n");
        // The network never exchanges the statements.
        Raise(LogSrcPrimNetwork, TvoWhereOptSimNetStatus);
        EXPECT_EQ(Take(), L"<Log> " + std::wstring(c.network) + L"\n");
    }
}

}  // namespace
}  // namespace tvo

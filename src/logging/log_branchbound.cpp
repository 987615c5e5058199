// The mixed-integer solve's log: start and completion lines, the root relaxation's opening lines
// and summary, the non-root cut summary, the final status line, and the progress tables (a root
// table while the root is solved, then the branch-and-bound table), each with a header every 60
// lines.
#include <cfloat>
#include <ostream>

#include "logging/log.h"
#include "logging/logformat.h"
#include "tools/exc.h"
#include "tools/info.h"
#include "tools/param.h"

namespace tvo {

using namespace logfmt;

namespace {

// Compared with a count of progress events, silent ones included. The root table and the
// branch-and-bound table keep separate counts, so each has its own header rhythm: events 0, 60,
// 120 and so on.
constexpr std::uint64_t kHeaderEvery = 60;

// Every header line is 72 characters, with bars in columns 22, 54 and 59.
const char* const kHeaderRoot1 = "        CUTS         |            BOUNDS             |SOL |    SPEED    ";
// The column widths of the line writers follow these headers: 7+1+7+1+5+1 = 22 characters for the
// first group, then 12+1+12+1+1+4+1 = 32 up to column 54, 4+1 up to 59 and 6+1+6 up to 72. The
// single spaces fall under the bars, so a width changed in one place has to change in the other.
const char* const kHeaderRoot2 = "   +       -     LP  | Relaxation     Integer    RGap|Num | Iter   Time ";
const char* const kHeader1 = "        NODES        |            BOUNDS             |SOL |    SPEED    ";
const char* const kHeader2 = " Done    Left   Depth| Relaxation     Integer    RGap|Num |ItPrN   Time ";

// Where the best solution came from, by its SolFound value; anything else is "O".
const char kFoundLetters[] = "BSRAUTDFPWYIENGL";

// The array has 16 letters and a closing zero byte, so subtracting 1 from sizeof limits the index
// to 0 through 15; 16 or a negative value gives 'O'. The cast keeps the comparison signed, and the
// test against 0 comes before the array is indexed.
char FoundLetter(long long found) {
    return found >= 0 && found < static_cast<long long>(sizeof(kFoundLetters) - 1) ? kFoundLetters[found]
                                                                                   : 'O';
}

// Pairs one label with two counters, so that the root summary and the non-root summary can walk
// the same table and differ only in which item they read.
struct CutClass {
    const char* label;
    TvoInfoInt root;
    TvoInfoInt node;
};

// The order here is the print order in both summaries. A class whose count is zero is skipped when
// printing, so a new entry changes the log only once its counter is positive. The labels are
// padded to put their colons under those of the summary lines around them.
const CutClass kCutClasses[] = {
    {" -User cuts                      : ", TvoInfoIntMipRootCutUser, TvoInfoIntMipNodeCutUser},
    {" -Implied bound cuts             : ", TvoInfoIntMipRootCutImpliedBound,
     TvoInfoIntMipNodeCutImpliedBound},
    {" -Implied slack bound cuts       : ", TvoInfoIntMipRootCutImpliedSlackBound,
     TvoInfoIntMipNodeCutImpliedSlackBound},
    {" -Coefficient cuts               : ", TvoInfoIntMipRootCutTightCoeff, TvoInfoIntMipNodeCutTightCoeff},
    {" -Gomory fractional cuts         : ", TvoInfoIntMipRootCutGomoryFractional,
     TvoInfoIntMipNodeCutGomoryFractional},
    {" -MIR cuts                       : ", TvoInfoIntMipRootCutMir, TvoInfoIntMipNodeCutMir},
    {" -Two MIR cuts                   : ", TvoInfoIntMipRootCutTwoMir, TvoInfoIntMipNodeCutTwoMir},
    {" -Knapsack cover cuts            : ", TvoInfoIntMipRootCutKnapsackCoverCuts,
     TvoInfoIntMipNodeCutKnapsackCoverCuts},
    {" -Gomory cuts                    : ", TvoInfoIntMipRootCutGomory, TvoInfoIntMipNodeCutGomory},
    {" -Flow cover cuts                : ", TvoInfoIntMipRootCutFlowCover, TvoInfoIntMipNodeCutFlowCover},
    {" -Clique cuts                    : ", TvoInfoIntMipRootCutClique, TvoInfoIntMipNodeCutClique},
    {" -Zero half cuts                 : ", TvoInfoIntMipRootCutZeroHalf, TvoInfoIntMipNodeCutZeroHalf},
    {" -Dantzig cuts                   : ", TvoInfoIntMipRootCutDantzig, TvoInfoIntMipNodeCutDantzig},
};

// A bound in the table: 5 digits when negative, 6 otherwise, so both fill 12 characters.
void TableBound(std::wostream& os, double value) {
    Scientific(os, value, value < 0.0 ? 5 : 6, 12, Right);
}

// Fewer decimals as the value grows: 2 below `two`, 1 below `one`, none from there on.
void Shrinking(std::wostream& os, double value, double two, double one, int width, Align align) {
    // With limits 10 and 100, 9.5 prints as 9.50, 42 as 42.0 and 150 as 150, which keeps them
    // within four characters. With limits 1000 and 10000 the same steps suit a six-character
    // column: 999.25, then 1234.5. A NaN fails both comparisons and gets no decimals.
    Fixed(os, value, value < two ? 2 : (value < one ? 1 : 0), width, align);
}

// A root summary bound: only finite values are shown.
void SummaryBound(std::wostream& os, double value) {
    // Both comparisons are strict, so DBL_MAX and -DBL_MAX themselves, the infinities and NaN all
    // end up as "NA".
    if (value > -DBL_MAX && value < DBL_MAX)
        Scientific(os, value, 7, 0, Left);
    else
        os << L"NA";
}

}  // namespace

// Ends the current line, flushing it, and at once writes the prefix of the next one. Callers can
// therefore put their text straight after the call, and two calls in a row leave a line that holds
// just the prefix. It has no silent flag, so callers must test that themselves before calling.
void Log::NewLogLine(std::wostream& os) {
    TVO_TRY {
        os << std::endl;
        WritePrefix(os, TvoStrLog, false, nullptr, 0);
    }
    TVO_CATCH
}

// Logs calls this for the MIP source with the prefix of the line already written, so the first
// text of an event continues that line. The silent flag holds back text only: timers, time items
// and line counts are handled either way, so later figures do not depend on what was printed.
void Log::LogFuncMip(std::wostream& os, const TvoWhere& where, const Param<int>& prmInt,
                     const Param<double>& prmDb, Info<long long>& infoInt, Info<double>& infoDb,
                     bool silent) {
    TVO_TRY {
        switch (where) {
            case TvoWhereOptMipStart:
                if (!silent) os << L"Starting Mixed Integer Optimizer";
                // Saves the time gathered so far and restarts the timer. The progress events and
                // the end event build on both, so this has to run before them.
                OpenPart(kPartMip, infoDb);
                // A count of zero is what makes a table print its title, so both are cleared here
                // to give a new solve its own titles and headers.
                mipRootLineCount_ = 0;
                mipLineCount_ = 0;
                break;
            // A better solution gets an ordinary table line. The progress code does not look at
            // which of the two events it was; the marker after the objective comes from comparing
            // values.
            case TvoWhereOptMipLog:
            case TvoWhereOptMipBetterIntSolFound:
                LogFuncMipProgress(os, where, prmInt, prmDb, infoInt, infoDb, silent);
                break;
            case TvoWhereOptMipEnd:
                if (!silent) os << L"Completed Mixed Integer Optimizer";
                ClosePart(kPartMip, infoDb);
                // The optimizer's total is rebuilt from its saved start value plus the MIP time.
                // With 2.0 saved and a MIP time of 3.5 it becomes 5.5. The item is read after
                // ClosePart so that it can hold the final figure and not that of the last progress
                // event.
                infoDb.Item(TvoInfoDbOptTime).Value() =
                    infoDb.Item(TvoInfoDbMipTime).Value() + timeBase_[kPartOptimizer.base];
                break;
            case TvoWhereOptMipStatus:
                if (!silent) LogFuncMipStatus(os, infoInt, infoDb);
                break;
            case TvoWhereOptMipBranchCutStart:
                if (!silent) os << L"Starting Branch and Cut Optimizer";
                OpenPart(kPartBranchCut, infoDb);
                break;
            case TvoWhereOptMipBranchCutEnd:
                // The summary writes the completion text itself, since the cut counts have to come
                // before it. Silence skips the text but not the closing of the timer below.
                if (!silent) LogFuncMipBranchCutEnd(os, infoInt);
                ClosePart(kPartBranchCut, infoDb);
                break;
            case TvoWhereOptMipRootSolveStart:
                // Neither root event touches a timer; the root's time simply runs on in the
                // surrounding parts. That is why the whole case can sit under the silent test.
                if (!silent) {
                    os << L"Starting solving the root relaxation";
                    // The first call ends the start line and the second leaves a prefix-only line
                    // between it and the problem size.
                    NewLogLine(os);
                    NewLogLine(os);
                    os << L"Root problem has " << infoInt.Item(TvoInfoIntOptSizeCons).Value()
                       << L" constraints " << infoInt.Item(TvoInfoIntOptSizeVars).Value()
                       << L" variables and " << infoInt.Item(TvoInfoIntOptSizeAnz).Value() << L" non zeroes.";
                }
                break;
            case TvoWhereOptMipRootSolveEnd:
                if (!silent) LogFuncMipRootSummary(os, infoInt, infoDb);
                break;
            // An event with no case here is ignored without an error, whereas Logs throws on an
            // unknown source.
            default:
                break;
        }
    }
    TVO_CATCH
}

// Stores the current MIP and optimizer times first, because the Time column is read back from the
// stored item. It then picks the table: an event belongs to the root while the current node and
// the number of solved nodes are both 0, and to branch and bound as soon as either differs.
// Header, if due, and line follow in that order.
void Log::LogFuncMipProgress(std::wostream& os, const TvoWhere& where, const Param<int>& prmInt,
                             const Param<double>& prmDb, Info<long long>& infoInt, Info<double>& infoDb,
                             bool silent) {
    TVO_TRY {
        const double mipTime = Elapsed(kPartMip.timer) + timeBase_[kPartMip.base];
        infoDb.Item(TvoInfoDbMipTime).Value() = mipTime;
        infoDb.Item(TvoInfoDbOptTime).Value() = mipTime + timeBase_[kPartOptimizer.base];

        const bool root = infoInt.Item(TvoInfoIntMipCurrentNode).Value() == 0 &&
                          infoInt.Item(TvoInfoIntMipNodesSolved).Value() == 0;
        // A silent progress event only counts: no title, header or line falls due in the text.
        if (root) {
            const std::uint64_t c = mipRootLineCount_;
            if (!silent) {
                // With c as the number of earlier root events, 0 prints title and header, 60 and
                // 120 print the header alone, and the rest print just the line.
                if (c == 0) {
                    // Logs has already begun a line with its prefix, so this leaves it empty and
                    // puts the title on the next one.
                    NewLogLine(os);
                    os << L"Root node log : ";
                    NewLogLine(os);
                    LogFuncMipWriteTopRoot(os, where, prmInt, prmDb, infoInt, infoDb, silent);
                } else if (c % kHeaderEvery == 0) {
                    LogFuncMipWriteTopRoot(os, where, prmInt, prmDb, infoInt, infoDb, silent);
                }
                // The header ends by starting a new prefixed line, which this row fills. The row
                // itself does not end its line.
                LogFuncMipWriteLogLineRoot(os, where, prmInt, prmDb, infoInt, infoDb, silent);
            }
            // Moves on for silent events too, so the header position depends on the number of
            // events and not on the number of printed lines.
            mipRootLineCount_ = c + 1;
        } else {
            // A separate count from the root's, so the first branch-and-bound event finds 0 and
            // prints its own title however long the root table was.
            const std::uint64_t c = mipLineCount_;
            if (!silent) {
                if (c == 0) {
                    os << L"Branch and bound log : ";
                    NewLogLine(os);
                    // The second call leaves the prefix-only line under the title. The root branch
                    // needs just one, because its header writer starts with a call of its own.
                    NewLogLine(os);
                    LogFuncMipWriteTop(os, where, prmInt, prmDb, infoInt, infoDb, silent);
                } else if (c % kHeaderEvery == 0) {
                    LogFuncMipWriteTop(os, where, prmInt, prmDb, infoInt, infoDb, silent);
                }
                LogFuncMipWriteLogLine(os, where, prmInt, prmDb, infoInt, infoDb, silent);
            }
            mipLineCount_ = c + 1;
        }
    }
    TVO_CATCH
}

// Begins with a new line, unlike the branch-and-bound header, so a header repeated within the root
// table is set off by a prefix-only line. It ends with a fresh prefix, ready for the row.
void Log::LogFuncMipWriteTopRoot(std::wostream& os, const TvoWhere&, const Param<int>&, const Param<double>&,
                                 Info<long long>&, Info<double>&, bool) {
    TVO_TRY {
        NewLogLine(os);
        LogPutNarrow(os, kHeaderRoot1);
        NewLogLine(os);
        LogPutNarrow(os, kHeaderRoot2);
        NewLogLine(os);
    }
    TVO_CATCH
}

// Writes its first header on the line already open, so the caller must have started one. It leaves
// a fresh prefixed line for the row.
void Log::LogFuncMipWriteTop(std::wostream& os, const TvoWhere&, const Param<int>&, const Param<double>&,
                             Info<long long>&, Info<double>&, bool) {
    TVO_TRY {
        LogPutNarrow(os, kHeader1);
        NewLogLine(os);
        LogPutNarrow(os, kHeader2);
        NewLogLine(os);
    }
    TVO_CATCH
}

// Fills the first 22 characters with the cut figures and leaves the rest to the shared tail. The
// final space matters: the tail expects to start at column 23.
void Log::LogFuncMipWriteLogLineRoot(std::wostream& os, const TvoWhere&, const Param<int>&,
                                     const Param<double>&, Info<long long>& infoInt, Info<double>& infoDb,
                                     bool silent) {
    TVO_TRY {
        if (silent) return;
        Integer(os, infoInt.Item(TvoInfoIntMipCutsAddedRound).Value(), 7, Right);
        os << ' ';
        Integer(os, infoInt.Item(TvoInfoIntMipCutsRemovedRound).Value(), 7, Right);
        os << ' ';
        Integer(os, infoInt.Item(TvoInfoIntMipRootNumCuts).Value(), 5, Right);
        os << ' ';
        LogFuncMipWriteLineTail(os, infoInt, infoDb, true);
    }
    TVO_CATCH
}

// Uses the same 7, 7 and 5 character columns as the root row, filled with node figures, so that
// one tail can serve both tables.
void Log::LogFuncMipWriteLogLine(std::wostream& os, const TvoWhere&, const Param<int>&, const Param<double>&,
                                 Info<long long>& infoInt, Info<double>& infoDb, bool silent) {
    TVO_TRY {
        if (silent) return;
        Integer(os, infoInt.Item(TvoInfoIntMipNodesSolved).Value(), 7, Right);
        os << ' ';
        Integer(os, infoInt.Item(TvoInfoIntMipNodesLeaf).Value(), 7, Right);
        os << ' ';
        Integer(os, infoInt.Item(TvoInfoIntMipTreeCurMaxDepth).Value(), 5, Right);
        os << ' ';
        LogFuncMipWriteLineTail(os, infoInt, infoDb, false);
    }
    TVO_CATCH
}

// Writes the 50 characters from column 23 to 72: bound, objective with marker, gap, solution
// count, iterations and time. The root flag changes just the iteration column. A bound of -DBL_MAX
// or NaN becomes "NA", padded to the usual 12 characters so that the later columns stay in place.
void Log::LogFuncMipWriteLineTail(std::wostream& os, Info<long long>& infoInt, Info<double>& infoDb,
                                  bool root) {
    TVO_TRY {
        const double bound = infoDb.Item(TvoInfoDbMipBoundLP).Value();
        if (bound > -DBL_MAX)  // false for NaN too
            TableBound(os, bound);
        else
            Text(os, "NA", 12, Right);
        os << ' ';

        if (infoInt.Item(TvoInfoIntMipIntFeas).Value() != 0) {
            // Objective, marker, gap and count take 12+1+1+4+1+4 = 23 characters. The dashes used
            // when there is no solution take 13+1+4+1+4, also 23, so the iteration column starts
            // at the same place either way.
            const double objective = infoDb.Item(TvoInfoDbMipBoundInt).Value();
            TableBound(os, objective);
            if (!(mipLastValue_ == objective))  // a NaN on either side counts as a change
                os << '*';
            else
                os << FoundLetter(infoInt.Item(TvoInfoIntMipIntBestFound).Value());
            // Stored after the comparison, and reached by printed rows only, so the star marks a
            // change since the last printed objective. For objectives 100, 100, 95 after some
            // other value, the markers are a star, the origin letter and a star.
            mipLastValue_ = objective;
            os << ' ';
            const double gap = infoDb.Item(TvoInfoDbMipGapRel).Value();
            // False for DBL_MAX, infinity and NaN, all of which show "NA". A gap of 0.05 prints as
            // 0.05 and one of 12.34 as 12.3.
            if (gap < DBL_MAX)
                Shrinking(os, gap, 10.0, 100.0, 4, Right);
            else
                Text(os, "NA", 4, Right);
            os << ' ';
            Integer(os, infoInt.Item(TvoInfoIntMipNumSol).Value(), 4, Right);
        } else {
            // No integer solution yet: dashes in place of objective and marker, gap and count.
            os << L"      -      " << ' ' << L" -  " << ' ' << L" -  ";
        }
        os << ' ';

        const long long iterations = infoInt.Item(TvoInfoIntMipSimIter).Value();
        if (root) {
            // The root table shows the plain iteration total, while the other table shows an
            // average per node LP.
            Integer(os, iterations, 6, Left);
        } else {
            const long long nodeLps = infoInt.Item(TvoInfoIntMipNodesSolvedLP).Value();
            // Guards the division, as no node LP may have been counted yet; a six-character dash
            // field is shown then. With 4500 iterations over 300 node LPs the column reads 15.0.
            if (nodeLps > 0)
                Shrinking(os, static_cast<double>(iterations) / static_cast<double>(nodeLps), 10.0, 100.0, 6,
                          Left);
            else
                Text(os, "  -   ", 6, Left);
        }
        os << ' ';
        Shrinking(os, infoDb.Item(TvoInfoDbMipTime).Value(), 1000.0, 10000.0, 6, Left);
    }
    TVO_CATCH
}

// Starts with a new line and so leaves the prefix written by Logs on a line of its own. The two
// bounds can come out as "NA", while the sums of infeasibilities are printed as they are.
void Log::LogFuncMipRootSummary(std::wostream& os, Info<long long>& infoInt, Info<double>& infoDb) {
    TVO_TRY {
        NewLogLine(os);
        os << L"Root Initial bound               : ";
        SummaryBound(os, infoDb.Item(TvoInfoDbMipRootInitialBound).Value());
        NewLogLine(os);
        os << L" -Initial number of integer inf. : " << infoInt.Item(TvoInfoIntMipRootInitialNumInf).Value();
        NewLogLine(os);
        os << L" -Initial sum of integer inf.    : ";
        Scientific(os, infoDb.Item(TvoInfoDbMipRootInitialSumInf).Value(), 7, 0, Left);
        NewLogLine(os);
        os << L"Root final bound                 : ";
        SummaryBound(os, infoDb.Item(TvoInfoDbMipRootFinalBound).Value());
        NewLogLine(os);
        os << L"Root cuts added                  : " << infoInt.Item(TvoInfoIntMipRootNumCuts).Value();
        NewLogLine(os);
        for (const CutClass& cut : kCutClasses) {
            const long long count = infoInt.Item(cut.root).Value();
            // Leaves out classes without cuts. The total above comes from its own item and is not
            // summed from these lines.
            if (count <= 0) continue;
            // The labels are narrow strings and the stream is wide. LogPutNarrow hands back the
            // stream, so the count can follow in the same statement.
            LogPutNarrow(os, cut.label) << count;
            NewLogLine(os);
        }
        os << L" -Final number of integer inf.   : " << infoInt.Item(TvoInfoIntMipRootFinalNumInf).Value();
        NewLogLine(os);
        os << L" -Final sum of integer inf.      : ";
        Scientific(os, infoDb.Item(TvoInfoDbMipRootFinalSumInf).Value(), 7, 0, Left);
        NewLogLine(os);
        NewLogLine(os);
        os << L"Completed solving the root relaxation";
        NewLogLine(os);
    }
    TVO_CATCH
}

// Without non-root cuts this writes just the completion text on the line already open. With cuts,
// the total and the classes come first, set off by prefix-only lines before and after.
void Log::LogFuncMipBranchCutEnd(std::wostream& os, Info<long long>& infoInt) {
    TVO_TRY {
        const long long cuts = infoInt.Item(TvoInfoIntMipNodeNumCuts).Value();
        if (cuts > 0) {
            NewLogLine(os);
            os << L"Cuts added non-root              : " << cuts;
            NewLogLine(os);
            for (const CutClass& cut : kCutClasses) {
                // Same table as the root summary, but read through the node item.
                const long long count = infoInt.Item(cut.node).Value();
                if (count <= 0) continue;
                LogPutNarrow(os, cut.label) << count;
                NewLogLine(os);
            }
            // The last printed line has already opened a new one, so this call leaves that one
            // empty and moves the completion text below it.
            NewLogLine(os);
        }
        os << L"Completed Branch and Cut Optimizer";
    }
    TVO_CATCH
}

// Completes the line Logs has begun and does not end it. The objective is read from the same item
// as the Integer column of the tables, here with 7 digits and no padding.
void Log::LogFuncMipStatus(std::wostream& os, Info<long long>& infoInt, Info<double>& infoDb) {
    TVO_TRY {
        switch (infoInt.Item(TvoInfoIntMipSolSta).Value()) {
            case TvoSolStatOpt:
                os << L"Solution is proven integer feasible and optimal with objective ";
                Scientific(os, infoDb.Item(TvoInfoDbMipBoundInt).Value(), 7, 0, Left);
                break;
            case TvoSolStatIntFeas:
                os << L"Solution is integer feasible with objective ";
                Scientific(os, infoDb.Item(TvoInfoDbMipBoundInt).Value(), 7, 0, Left);
                break;
            case TvoSolStatIntInf:
                os << L"Problem has been proven integer infeasible";
                break;
            case TvoSolStatIntUnBndInf:
                os << L"Problem is either integer infeasible or unbounded";
                break;
            // Takes in whatever status has no case above, so a newly added status value prints
            // this text until it gets its own case.
            default:
                os << L"Solution is not feasible";
                break;
        }
    }
    TVO_CATCH
}

}  // namespace tvo

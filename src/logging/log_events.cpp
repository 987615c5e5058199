// The event form of Log::Logs and the event lines of the LP modules: start and completion lines,
// status texts, the dual simplex and primal network iteration lines, and the timing of each part
// of a solve into its time item. Timing is done whether or not text is wanted.
#include <ostream>

#include "logging/log.h"
#include "logging/logformat.h"
#include "tools/exc.h"
#include "tools/info.h"
#include "tools/param.h"

namespace tvo {

using namespace logfmt;

namespace {

// Every this many iteration lines (silent ones counted) a line also shows the running time.
constexpr std::uint64_t kTimeColumnEvery = 5;

// The status text of a basic solution; `exchange` swaps the primal and dual statements (the dual
// simplex on a dualized problem).
const char* BasisStatusText(long long status, bool exchange) {
    // The results are string literals, so callers can keep the pointer and have nothing to free.
    // The exchange changes wording only; the status passed in stays as it was.
    switch (status) {
        // Needs no exchange, since optimality reads the same from the primal and the dual side. By
        // contrast, TvoSolStatPrimFeas with exchange set gives "Solution is dual feasible".
        case TvoSolStatOpt:
            return "Solution is optimal";
        case TvoSolStatPrimFeas:
            return exchange ? "Solution is dual feasible" : "Solution is primal feasible";
        case TvoSolStatDualFeas:
            return exchange ? "Solution is primal feasible" : "Solution is dual feasible";
        case TvoSolStatPrimInf:
            return exchange ? "Problem has been proven dual infeasible"
                            : "Problem has been proven primal infeasible";
        case TvoSolStatDualInf:
            return exchange ? "Problem has been proven primal infeasible"
                            : "Problem has been proven dual infeasible";
        // The wording names neither side, so it also needs no exchange.
        default:
            return "Solution is not feasible";
    }
}

}  // namespace

// Checks the stream number and that an output stream is set, writes the prefix unless silent, and
// returns at once for streams other than the log, so the caller can append its own text. For the
// log stream it passes the event to the one handler that belongs to the source. Silent events are
// passed on as well, because the handlers keep times and line counts. The returned stream is still
// in the middle of a line, which the handler leaves open.
std::wostream& Log::Logs(const TvoStream& s, const LogSource& source, const TvoWhere& where,
                         const Param<int>& prmInt, const Param<double>& prmDb, Info<long long>& infoInt,
                         Info<double>& infoDb, bool silent) {
    TVO_TRY {
        if (s < TvoStrError || s > TvoStrDebug || !outStream_) TVO_THROW(TvoRetPosBug);
        std::wostream& os = SelectStream(s);
        if (!silent) WritePrefix(os, s, false, nullptr, 0);
        if (s != TvoStrLog) return os;

        switch (static_cast<int>(source)) {
            // The switch works on an int so that the bare number 6 can stand among the named
            // sources. A new module needs a case here, or its events end in the default branch and
            // throw.
            case LogSrcOptimizer:
                LogFuncOptimizer(os, where, prmInt, prmDb, infoInt, infoDb, silent);
                break;
            case LogSrcNodeOptimizer:
                LogFuncNodeOptimizer(os, where, prmInt, prmDb, infoInt, infoDb, silent);
                break;
            case LogSrcPresolve:
                LogFuncPresolve(os, where, prmInt, prmDb, infoInt, infoDb, silent);
                break;
            case LogSrcPostsolve:
                LogFuncPostsolve(os, where, prmInt, prmDb, infoInt, infoDb, silent);
                break;
            case LogSrcSimplex:
                LogFuncSimplex(os, where, prmInt, prmDb, infoInt, infoDb, silent);
                break;
            case 6:  // accepted, raised by no module
                break;
            case LogSrcDualSimplex:
                LogFuncDualSimplex(os, where, prmInt, prmDb, infoInt, infoDb, silent);
                break;
            case LogSrcNetwork:
                LogFuncNetwork(os, where, prmInt, prmDb, infoInt, infoDb, silent);
                break;
            case LogSrcPrimNetwork:
                LogFuncPrimNetwork(os, where, prmInt, prmDb, infoInt, infoDb, silent);
                break;
            case LogSrcMip:
                LogFuncMip(os, where, prmInt, prmDb, infoInt, infoDb, silent);
                break;
            default:  // general messages, 10 and unknown sources have no event lines
                TVO_THROW(TvoRetPosBug);
        }
        return os;
    }
    TVO_CATCH
}

// Remembers the item's present value and restarts the part's timer, which lets repeated runs of a
// part add up. If the item holds 2.5 at the start and the run takes 1.0, ClosePart stores 3.5.
// Both calls must be given the same part, as they meet through its timer and its slot in
// timeBase_.
void Log::OpenPart(const LogTimedPart& part, Info<double>& infoDb) {
    TVO_TRY {
        timeBase_[part.base] = infoDb.Item(part.item).Value();
        RestartTimer(part.timer);
    }
    TVO_CATCH
}

// Replaces the item with saved value plus elapsed time and does not add to what is there. Progress
// events may therefore overwrite the item during the run without any time being counted twice. It
// relies on an earlier OpenPart for the same part.
void Log::ClosePart(const LogTimedPart& part, Info<double>& infoDb) {
    TVO_TRY {
        infoDb.Item(part.item).Value() = Elapsed(part.timer) + timeBase_[part.base];
    }
    TVO_CATCH
}

// Covers the outermost part of a solve. The value saved at its start is also what the MIP handlers
// add to their own time to obtain the optimizer's total.
void Log::LogFuncOptimizer(std::wostream& os, const TvoWhere& where, const Param<int>&, const Param<double>&,
                           Info<long long>&, Info<double>& infoDb, bool silent) {
    TVO_TRY {
        switch (where) {
            case TvoWhereOptStart:
                if (!silent) os << L"Starting optimizer";
                OpenPart(kPartOptimizer, infoDb);
                // The count is shared by the dual simplex and the primal network lines, so the
                // position of the time column is counted from here, across both.
                logLineCount_ = 0;
                break;
            case TvoWhereOptEnd:
                if (!silent) os << L"Completed optimizer";
                ClosePart(kPartOptimizer, infoDb);
                break;
            default:
                break;
        }
    }
    TVO_CATCH
}

// Unlike the other start and end pairs, this one does not use OpenPart and ClosePart, because the
// timer runs only on request and the saved value goes into a slot that belongs to another part.
void Log::LogFuncNodeOptimizer(std::wostream& os, const TvoWhere& where, const Param<int>& prmInt,
                               const Param<double>&, Info<long long>&, Info<double>& infoDb, bool silent) {
    TVO_TRY {
        // The node LP saves into the optimizer's slot and is measured only when timing is asked for.
        switch (where) {
            case TvoWhereOptMipNodeOptStart:
                if (!silent) os << L"Starting node optimizer";
                // Saved whether or not timing is on. It replaces the value that the optimizer's
                // own start put in this slot, so code that reads the slot afterwards works from
                // the time at the start of the node LP.
                timeBase_[kPartOptimizer.base] = infoDb.Item(TvoInfoDbOptTime).Value();
                if (prmInt.GetElem(TvoPrmIntMipDoTiming).Get(ParamCur) == 1)
                    RestartTimer(kTimerNodeOptimizer);
                // The iteration lines of a node LP start a new count, so their first time column
                // comes with the fifth line.
                logLineCount_ = 0;
                break;
            case TvoWhereOptMipNodeOptEnd:
                if (!silent) os << L"Completed node optimizer";
                // The parameter is read again here and must still have the value it had at the
                // start, since the timer was restarted only if it was 1. With 4.0 saved and 0.5
                // elapsed the item becomes 4.5; with timing off it is set to 0.0 and the saved
                // value is not put back.
                infoDb.Item(TvoInfoDbOptTime).Value() =
                    prmInt.GetElem(TvoPrmIntMipDoTiming).Get(ParamCur) == 1
                        ? Elapsed(kTimerNodeOptimizer) + timeBase_[kPartOptimizer.base]
                        : 0.0;
                break;
            default:
                break;
        }
    }
    TVO_CATCH
}

// Start and end keep the time, and a separate event reports it, so the time can be printed on a
// line of its own.
void Log::LogFuncPresolve(std::wostream& os, const TvoWhere& where, const Param<int>&, const Param<double>&,
                          Info<long long>&, Info<double>& infoDb, bool silent) {
    TVO_TRY {
        switch (where) {
            case TvoWhereOptSimPreStart:
                if (!silent) os << L"Starting presolve";
                OpenPart(kPartPresolve, infoDb);
                break;
            case TvoWhereOptSimPreEnd:
                if (!silent) os << L"Completed presolve";
                ClosePart(kPartPresolve, infoDb);
                break;
            // Prints the stored item and does not read the timer, so it shows whatever was last
            // written there. To report a finished run it has to follow the end event.
            case TvoWhereOptSimPreTime:
                if (!silent) {
                    os << L"Presolve time : ";
                    Fixed(os, infoDb.Item(TvoInfoDbPreTime).Value(), 3, 0, Left);
                }
                break;
            default:  // TvoWhereOptSimPreLog has no text
                break;
        }
    }
    TVO_CATCH
}

// Same scheme as presolve, but without an event that prints the time.
void Log::LogFuncPostsolve(std::wostream& os, const TvoWhere& where, const Param<int>&, const Param<double>&,
                           Info<long long>&, Info<double>& infoDb, bool silent) {
    TVO_TRY {
        switch (where) {
            case TvoWhereOptSimPostStart:
                if (!silent) os << L"Starting postsolve";
                OpenPart(kPartPostsolve, infoDb);
                break;
            case TvoWhereOptSimPostEnd:
                if (!silent) os << L"Completed postsolve";
                ClosePart(kPartPostsolve, infoDb);
                break;
            default:  // TvoWhereOptSimPostLog has no text
                break;
        }
    }
    TVO_CATCH
}

// Frames the simplex solve as a whole. The modules inside it report as sources of their own.
void Log::LogFuncSimplex(std::wostream& os, const TvoWhere& where, const Param<int>&, const Param<double>&,
                         Info<long long>&, Info<double>& infoDb, bool silent) {
    TVO_TRY {
        switch (where) {
            case TvoWhereOptSimStart:
                if (!silent) os << L"Starting Simplex Optimizer";
                // The value saved here is used again by the dual simplex iteration lines, which
                // add it to their own elapsed time to refresh the simplex item. This event
                // therefore has to come before them.
                OpenPart(kPartSimplex, infoDb);
                break;
            case TvoWhereOptSimEnd:
                if (!silent) os << L"Completed Simplex Optimizer";
                // Overwrites the figure those iteration lines left in the simplex item with one
                // taken from the simplex timer itself.
                ClosePart(kPartSimplex, infoDb);
                break;
            default:
                break;
        }
    }
    TVO_CATCH
}

// Times the network solve as a whole. Its status event is not handled here but by the primal
// network handler.
void Log::LogFuncNetwork(std::wostream& os, const TvoWhere& where, const Param<int>&, const Param<double>&,
                         Info<long long>&, Info<double>& infoDb, bool silent) {
    TVO_TRY {
        switch (where) {
            case TvoWhereOptSimNetStart:
                if (!silent) os << L"Starting Network Optimizer";
                OpenPart(kPartNetwork, infoDb);
                break;
            case TvoWhereOptSimNetEnd:
                if (!silent) os << L"Completed Network Optimizer";
                ClosePart(kPartNetwork, infoDb);
                break;
            default:
                break;
        }
    }
    TVO_CATCH
}

// Besides the start, status and end texts, this writes the iteration lines and refreshes three
// time items with each of them. A dualized problem swaps primal and dual in the wording, while the
// numbers come from the same items.
void Log::LogFuncDualSimplex(std::wostream& os, const TvoWhere& where, const Param<int>&,
                             const Param<double>&, Info<long long>& infoInt, Info<double>& infoDb,
                             bool silent) {
    TVO_TRY {
        switch (where) {
            case TvoWhereOptSimDualStart:
                if (!silent) os << L"Starting Dual Simplex Optimizer";
                OpenPart(kPartDualSimplex, infoDb);
                break;
            case TvoWhereOptSimDualStatus:
                if (!silent)
                    os << BasisStatusText(infoInt.Item(TvoInfoIntBasSolSta).Value(),
                                          infoInt.Item(TvoInfoIntIsDualized).Value() != 0);
                break;
            // The braces give the constants below their own scope; without them the later case
            // labels would jump past their initialization, which C++ rejects.
            case TvoWhereOptSimDualLog: {
                if (!silent) {
                    // Decides between objective and infeasibility. A feasible basis on a problem
                    // that is not dualized prints "DObj : " and the dual objective; an infeasible
                    // one on a dualized problem prints "PInf : " and the dual bound infeasibility.
                    const bool feasible = infoInt.Item(TvoInfoIntSimDualFeas).Value() == 1;
                    const bool dualized = infoInt.Item(TvoInfoIntIsDualized).Value() != 0;
                    Text(os, "Iters : ", 9, Left);
                    Integer(os, infoInt.Item(TvoInfoIntSimDualIter).Value(), 12, Left);
                    Text(os,
                         feasible ? (dualized ? "PObj : " : "DObj : ") : (dualized ? "PInf : " : "DInf : "),
                         8, Left);
                    // Chosen by feasibility alone: dualization changes the label in front but not
                    // the item that is read.
                    Scientific(os, infoDb.Item(feasible ? TvoInfoDbDualObj : TvoInfoDbDualBndInf).Value(), 7,
                               15, Left);
                    // The number of primal infeasibilities follows in brackets with no padding, so
                    // the line's length varies with its digits.
                    os << L" (";
                    Integer(os, infoInt.Item(TvoInfoIntPrimNumInf).Value(), 0, Left);
                    os << L")";
                }
                // The dual simplex's own timing: no start values added to its item or the optimizer's.
                const double dualTime = Elapsed(kPartDualSimplex.timer);
                // Stored for silent events too, so that code reading the items during the solve
                // finds current times. The end event later replaces this one with elapsed time
                // plus the saved start value.
                infoDb.Item(TvoInfoDbSimDualTime).Value() = dualTime;
                // Here the start value is added, but it is the simplex part's: with 1.0 saved
                // there and 0.4 elapsed in the dual simplex, the item becomes 1.4.
                infoDb.Item(TvoInfoDbSimTime).Value() = dualTime + timeBase_[kPartSimplex.base];
                const double optTime = Elapsed(kPartOptimizer.timer);
                infoDb.Item(TvoInfoDbOptTime).Value() = optTime;
                const std::uint64_t c = logLineCount_;
                // The count is still that of the earlier lines, so c = 4 is the fifth line and c =
                // 9 the tenth. If the fifth event is silent its time column is dropped, not moved
                // to the sixth.
                if (!silent && (c + 1) % kTimeColumnEvery == 0) {
                    Text(os, " Time : ", 11, Left);
                    Fixed(os, optTime, 3, 12, Left);
                }
                // Outside the silent test, which keeps the time column tied to the number of
                // iteration events.
                logLineCount_ = c + 1;
                break;
            }
            case TvoWhereOptSimDualEnd:
                if (!silent) os << L"Completed Dual Simplex Optimizer";
                ClosePart(kPartDualSimplex, infoDb);
                break;
            default:
                break;
        }
    }
    TVO_CATCH
}

// Handles the status event of the network optimizer along with the events of the primal network
// simplex. Its iteration events write text and count, but store no times; the time item is brought
// up to date at the end event.
void Log::LogFuncPrimNetwork(std::wostream& os, const TvoWhere& where, const Param<int>&,
                             const Param<double>&, Info<long long>& infoInt, Info<double>& infoDb,
                             bool silent) {
    TVO_TRY {
        switch (where) {
            case TvoWhereOptSimNetStatus:
                // Passes false because this handler has no dualized case, so primal and dual keep
                // their places in the text.
                if (!silent) os << BasisStatusText(infoInt.Item(TvoInfoIntBasSolSta).Value(), false);
                break;
            case TvoWhereOptSimPrimNetStart:
                if (!silent) os << L"Starting Primal Network Optimizer";
                OpenPart(kPartPrimNetwork, infoDb);
                break;
            case TvoWhereOptSimPrimNetLog: {
                if (!silent) {
                    // One flag picks both label and value: the primal objective once feasible, the
                    // primal bound infeasibility before that.
                    const bool feasible = infoInt.Item(TvoInfoIntSimPrimFeas).Value() == 1;
                    Text(os, "Iters : ", 9, Left);
                    Integer(os, infoInt.Item(TvoInfoIntSimPrimIter).Value(), 12, Left);
                    Text(os, feasible ? "PObj : " : "PInf : ", 8, Left);
                    Scientific(os, infoDb.Item(feasible ? TvoInfoDbPrimObj : TvoInfoDbPrimBndInf).Value(), 7,
                               15, Left);
                }
                const std::uint64_t c = logLineCount_;
                // Same rule as in the dual simplex lines, and on the same counter. Lines already
                // counted there since the last reset shift the position here: after three of them,
                // the second line of this module is the fifth and shows the time.
                if (!silent && (c + 1) % kTimeColumnEvery == 0) {
                    Text(os, " Time : ", 11, Left);
                    // Read directly from this part's timer, without the saved start value, so it
                    // shows the time since this run began. The dual simplex lines show the
                    // optimizer's timer in this column instead.
                    Fixed(os, Elapsed(kPartPrimNetwork.timer), 3, 12, Left);
                }
                logLineCount_ = c + 1;
                break;
            }
            case TvoWhereOptSimPrimNetEnd:
                if (!silent) os << L"Completed Primal Network Optimizer";
                // Adds the value saved at the start, so the stored time can be larger than the one
                // last shown in the iteration lines when the part has run before.
                ClosePart(kPartPrimNetwork, infoDb);
                break;
            default:
                break;
        }
    }
    TVO_CATCH
}

}  // namespace tvo

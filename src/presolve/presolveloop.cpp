// The body of a presolve run: the start pass, the round loop that calls every reduction in a fixed
// order under a round limit each, the empty rows and columns left over, and the verdict or the
// compression. Which reduction runs in which round is the contract: a stop check follows only a
// reduction that ran, and the end test comes after the dual phase.
#include <algorithm>

#include "logging/log.h"
#include "matrix/matrix.h"
#include "mip/logics.h"
#include "presolve/internpresolve.h"
#include "presolve/presolveeliminator.h"
#include "presolve/presolveknapsack.h"
#include "presolve/presolvenested.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/param.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Pool kind of the scratch lists that gather row indices; kColKind is the one for column indices.
// The lists are filled by list[n++] without a size test, so the kind must match the loop that
// fills the list.
constexpr int kRowKind = 0;
constexpr int kColKind = 1;
constexpr double kLogicTol = 1e-10;

// Round limits of the reductions of the loop; the two conversions share one.
struct RoundLimits {
    // A limit of 0 switches a reduction off, because the loop skips it once its count has reached
    // the limit. LimitsFor fills the fields by position, so their order here must match its lists.
    int knapsack;
    int normalization;
    int conversion;
    int primalPhase;
    int dualPhase;
    int colDuplicates;
    int rowDuplicates;
    int rowSparsify;
    int elimination;
    int logicExtraction;
};

// For an LP the level is ignored. For a MIP the level picks the list: TvoPrePrim gives {1, 2, 2,
// 10, 0, 2, 2, 1, 5, 5}, so the knapsack step may run once, the primal phase ten times and the
// dual phase not at all. A level without a case of its own gets the default limits.
RoundLimits LimitsFor(bool mip, int level) {
    if (!mip) return {0, 0, 0, 5, 5, 2, 2, 0, 3, 0};
    switch (level) {
        case TvoPreEasy:
            return {0, 1, 1, 5, 5, 1, 1, 1, 1, 0};
        case TvoPrePrim:
            return {1, 2, 2, 10, 0, 2, 2, 1, 5, 5};
        case TvoPreDual:
            return {0, 0, 1, 0, 5, 0, 0, 0, 0, 5};
        default:
            return {5, 10, 10, 10, 10, 10, 10, 5, 5, 5};
    }
}

bool IsFinalMipStatus(TvoSolStatus s) {
    return s == TvoSolStatIntInf || s == TvoSolStatIntUnBndInf;
}

bool IsFinalStatus(TvoSolStatus s) {
    return s == TvoSolStatPrimInf || s == TvoSolStatDualInf || IsFinalMipStatus(s);
}

}  // namespace

// Only records a stop in stopped_ and throws nothing for it itself. PreSolveLPInternal turns the
// flag into a return code at its very end, after the verdict or the compression has been dealt
// with.
void InternPresolve::PollStop() {
    TVO_TRY {
        if (callback_ != nullptr && callback_(TvoWhereOptSimPreLog, callbackHandle_, userData_) != 0)
            stopped_ = true;
        if (intParams_->GetElem(TvoPrmIntUseCtrlC).Get(ParamCur) == 1 && Tools::GetCtrlC() != 0) {
            // The key press is consumed here so that a later poll does not see it again; from now
            // on stopped_ carries it.
            Tools::ResetCtrlC();
            stopped_ = true;
        }
        // A verdict already reached is worth more than the stop.
        if (IsUndecided() && timeLimitTest_ && timeLimitTest_()) {
            stopped_ = true;
            // Set together with stopped_, and it decides which of the two return codes the run
            // ends with.
            stoppedByClock_ = true;
        }
    }
    TVO_CATCH
}

// Works in two passes: the candidates are listed first, then fixed one by one, so the scan never
// runs over columns that a fixing is changing.
void InternPresolve::PresolveDoFixedVars(PresolveWorkWrapper& work) {
    TVO_TRY {
        if (!IsUndecided() || numVars_ <= 0) return;
        auto qualifies = [this](int j) {
            const char key = vars_->GetKeys()[j];
            // The width test is strict: with tolBound_ = 1e-9, a range of width 5e-10 counts as
            // fixed and one of exactly 1e-9 does not. Only a column with both bounds gets this
            // test.
            return key == TvoBndFx ||
                   (key == TvoBndRa && vars_->GetUps()[j] - vars_->GetLos()[j] < tolBound_);
        };
        SmartPtrPool<int> buf(tools_, kColKind, __FILE__, __LINE__);
        int* list = buf.GetPtr();
        int n = 0;
        for (int j = 0; j < numVars_; ++j)
            if (qualifies(j)) list[n++] = j;
        for (int k = 0; k < n && IsUndecided(); ++k) {
            const int j = list[k];
            // The list was made before the first fixing, so the column is tested again on its
            // present key and bounds.
            if (!qualifies(j)) continue;
            // The counts never held an Fx column; a near-fixed range is still counted.
            const bool counted = vars_->GetKeys()[j] != TvoBndFx;
            RunAndPush<PresolveFixVariable>(*this, [&](PresolveFixVariable& fix) {
                fix.Presolve(j, stats_, work, counted, false, TvoBndLo, 0.0, 0.0, true, false, false);
            });
        }
    }
    TVO_CATCH
}

// The order matters: the status and the solution are settled first, then the counts are reset,
// since the reductions that follow work on them. Free rows and fixed columns go before the easy
// pass, which then sees the smaller problem.
void InternPresolve::PreSolveLPInit(PresolveWorkWrapper& work) {
    TVO_TRY {
        status_ = TvoSolStatUnk;
        if (work.hasSol_) {
            // A verdict of an earlier solve says nothing about the problem as it is now.
            if (!IsFinalStatus(sol_->GetSolStatus())) status_ = sol_->GetSolStatus();
        } else {
            // This default solution is only a placeholder for the run; PreSolveLPInternal
            // undefines it again when no verdict was reached.
            sol_->SetDefaultSolution(*cons_, *vars_);
        }
        work.ResetCounting(stats_, false);
        stats_.current = stats_.initial;

        if (IsUndecided()) PresolveDoInfeasibleBounds();
        if (isMip_) {
            // The two integer steps are held back only by a stop or by one of the two integer
            // verdicts, not by TvoSolStatPrimInf or TvoSolStatDualInf.
            if (!stopped_ && !IsFinalMipStatus(status_)) PresolveDoIntInfeasibleBounds(work, true, false);
            if (!stopped_ && !IsFinalMipStatus(status_)) PresolveDoConvert2Bin(work, stats_, true);
        }
        if (IsUndecided() && numCons_ > 0) {
            SmartPtrPool<int> buf(tools_, kRowKind, __FILE__, __LINE__);
            int* list = buf.GetPtr();
            int n = 0;
            for (int i = 0; i < numCons_; ++i)
                if (cons_->GetKeys()[i] == TvoBndFr) list[n++] = i;
            PresolveDoFreeCons(n, list, work, false);
        }
        PresolveDoFixedVars(work);
        EasyPresolve(work, false, true, true, false, true);
    }
    TVO_CATCH
}

// Does nothing for an LP, after a stop or after an integer verdict; such calls are not tallied.
// The tally here counts real extractions, unlike the loop's own counter, which is compared with
// the round limit.
void InternPresolve::ExtractLogics() {
    TVO_TRY {
        Logics* logics = GetLogics();
        if (stopped_ || IsFinalMipStatus(status_) || logics == nullptr || !isMip_) return;
        ++loopTally_.logicExtractionRuns;
        Tools& t = *tools_;
        // The row copy holds the rows as its vectors but is labelled column-wise; the store reads
        // it as a row-wise matrix, so it is relabelled for the extraction and back.
        struct RowLabel {
            Matrix& rows;
            explicit RowLabel(Matrix& m) : rows(m) { rows.ApiChangeOrder(false); }
            // Restores the label on every way out, also when an extraction throws. The inner catch
            // is needed because an exception leaving a destructor would end the program.
            ~RowLabel() {
                try {
                    rows.ApiChangeOrder(true);
                } catch (...) {
                }
            }
        } label(*matrixT_);
        logics->ExtractFromRows(t, numCons_, numVars_, *cons_, *vars_, *matrix_, *matrixT_, kLogicTol,
                                tolPrim_);
        logics->ExtractCoversMatrix(t, numCons_, numVars_, *cons_, *vars_, *matrix_, *matrixT_, kLogicTol,
                                    nullptr);
        logics->ExtractCoversKnapSack(t, numCons_, numVars_, *cons_, *vars_, *matrix_, *matrixT_, kLogicTol,
                                      tolPrim_, nullptr);
        if (debugSol_ != nullptr) logics->DebugSol(*debugSol_);
    }
    TVO_CATCH
}

void InternPresolve::PreSolveLPInternal() {
    TVO_TRY {
        PresolveWorkWrapper work(tools_, this, sol_->IsDefined(), numCons_, numVars_, tolPrim_, tolDual_,
                                 tolInt_, tolBound_, tolZero_, tolPivot_);
        struct DebugWorkScope {
            // Publishes the local work object through debugWork_ for the length of the run. It is
            // declared after work and so destroyed before it, which means the pointer is cleared
            // while its target still exists.
            InternPresolve& p;
            DebugWorkScope(InternPresolve& presolve, PresolveWorkWrapper& w) : p(presolve) {
                p.debugWork_ = &w;
                p.debugCandidate_ = DebugCutOff();
                p.debugFixing_ = DebugCutOff();
                p.debugStackMark_ = p.stack_.size();
            }
            ~DebugWorkScope() { p.debugWork_ = nullptr; }
        } debugWork(*this, work);
        loopTally_ = LoopTally();
        PreSolveLPInit(work);
        ConfirmDebugCopy();
        PollStop();
        if (IsUndecided()) {
            // The activity sums are computed once, before the loop, from the counts and bounds
            // that the start pass left. The flag is set only after the arrays have been filled.
            CalcPrimalImpliedSums(work.actMin_, work.actMax_, work.actMinInf_, work.actMaxInf_, work, *vars_,
                                  false, true);
            work.sumsKept_ = true;
        }

        if (IsUndecided() && (primalPhaseOn_ || dualPhaseOn_)) {
            const RoundLimits lim = LimitsFor(isMip_, level_);
            // An alias, not a copy: the counts stay readable in loopTally_ after the loop, and
            // they add up over all rounds of this run.
            LoopTally& cnt = loopTally_;
            bool impliedBounds = false;
            PollStop();
            // This extraction and the one after the loop are not charged to the limit. With a
            // limit of 5 there can be seven calls: one before, five in the rounds and one after.
            if (lim.logicExtraction >= 1) ExtractLogics();
            // One reduction of the loop: runs while undecided and under its limit, then the stop check.
            auto step = [&](int& count, int limit, bool on, auto&& reduce) {
                if (!on || count >= limit || !IsUndecided()) return;
                // Counted before the reduction runs, so a run that finds nothing uses up the limit
                // too.
                ++count;
                reduce();
                ConfirmDebugCopy();
                // A final verdict leaves the work state as the reduction stopped; nothing reads it.
                if (IsUndecided()) work.AfterAction(stats_);
                PollStop();
            };
            // False when the pass found nothing to do (and so changed nothing).
            auto easy = [&](bool zeroObj) {
                // Has no limit and no stop check of its own; a stop is noticed at the next poll.
                if (!IsUndecided()) return false;
                const bool called = EasyPresolve(work, true, true, true, zeroObj, true);
                ConfirmDebugCopy();
                if (IsUndecided()) work.AfterAction(stats_);
                return called;
            };
            // A record class that is pushed before its reduction runs.
            auto pushedPass = [&](auto* record) {
                // The record is on the stack before it runs, so whatever its reduction pushes
                // comes to lie above it. The inner block ends the RunningAction before the debug
                // check.
                PushAction(record);
                {
                    RunningAction running(*this);
                    record->Presolve(stats_, work);
                }
                CheckDebugCopy(record->type);
            };
            for (int r = 1; IsUndecided(); ++r) {
                cnt.rounds = r;
                step(cnt.knapsack, lim.knapsack, true, [&] {
                    // The counters exist only because the call requires them; their values are
                    // dropped.
                    int c1 = 0, c2 = 0, c3 = 0, c4 = 0, c5 = 0;
                    KnapsackAdvanced(work, stats_, c1, c2, c3, c4, c5);
                });
                step(cnt.normalization, lim.normalization, true,
                     [&] { PresolveDoNormalization(work, stats_, true); });
                step(cnt.convert2Bin, lim.conversion, true,
                     [&] { PresolveDoConvert2Bin(work, stats_, true); });
                // Shares the limit with the conversion above but has its own count, so with a
                // limit of 2 each of them may run twice.
                step(cnt.convert2Int, lim.conversion, true, [&] { PresolveDoConvert2Int(work, stats_); });
                step(cnt.primalPhase, lim.primalPhase, primalPhaseOn_, [&] {
                    int tightened = 0, strengthened = 0;
                    PrimalPhase(work, stats_, true, impliedBounds, false, tightened, strengthened, false);
                    // Later LP rounds read implied column bounds off the kept sums instead.
                    if (!isMip_) impliedBounds = true;
                });
                easy(false);
                bool dualRan = false;
                bool dualRepeatable = false;
                step(cnt.dualPhase, lim.dualPhase, dualPhaseOn_, [&] {
                    dualRepeatable = DualFixing(work, stats_);
                    dualRan = true;
                });
                // The second dual run belongs to the same step and is not counted, so a dual limit
                // of 5 allows up to ten runs. When the step was skipped, both the extra easy pass
                // and the second run fall away.
                if (dualRan) {
                    const bool easyChanged = easy(false);
                    if (IsUndecided()) {
                        // On the problem the first run left unchanged, a second run would rebuild
                        // the same dual bounds and again fix nothing: only its counts remain.
                        if (dualRepeatable && !easyChanged)
                            CountDualFixingWithoutFixes();
                        else
                            DualFixing(work, stats_);
                        ConfirmDebugCopy();
                        if (IsUndecided()) work.AfterAction(stats_);
                    }
                }
                easy(false);
                // The first three rounds always go past this test; later ones need a phase that is
                // switched on and still has runs left. For an LP with both phases on and limits of
                // 5, round 4 goes on as 4 < 5, and round 5 ends here after its dual phase, without
                // the duplicate, sparsify and elimination steps. An undecided round uses up one
                // run of each active phase, so the loop must end.
                if (!(r <= 3 || (primalPhaseOn_ && cnt.primalPhase < lim.primalPhase) ||
                      (dualPhaseOn_ && cnt.dualPhase < lim.dualPhase)))
                    break;
                // The record is taken inside the lambda, so a skipped step never creates one.
                step(cnt.colDuplicates, lim.colDuplicates, true,
                     [&] { pushedPass(TakeAction<PresolveColumnDuplicates>()); });
                step(cnt.rowDuplicates, lim.rowDuplicates, true,
                     [&] { pushedPass(TakeAction<PresolveRowDuplicates>()); });
                step(cnt.rowSparsify, lim.rowSparsify, true,
                     [&] { pushedPass(TakeAction<PresolveRowSparsify>()); });
                easy(false);
                step(cnt.elimination, lim.elimination, true,
                     [&] { pushedPass(TakeAction<PresolveEliminator>()); });
                easy(false);
                if (cnt.logicExtraction < lim.logicExtraction) {
                    ++cnt.logicExtraction;
                    ExtractLogics();
                }
                PollStop();
                // Counts only rounds that got past the end test; the round that breaks there is
                // left out.
                ++pass_;
                if (!IsUndecided()) break;
                if (r >= 3) {
                    ++cnt.zeroObjSingletonPasses;
                    // Zero means that no such pass has happened yet. In the LP case with limits of
                    // 5, rounds 3 and 4 reach this point, giving two passes and a first round of
                    // 3.
                    if (cnt.firstZeroObjRound == 0) cnt.firstZeroObjRound = r;
                    easy(true);
                }
            }
            if (lim.logicExtraction >= 1) ExtractLogics();
            PollStop();
        }

        if (IsUndecided() && numVars_ > 0) {
            SmartPtrPool<int> buf(tools_, kColKind, __FILE__, __LINE__);
            int* list = buf.GetPtr();
            int n = 0;
            // A fixed column without entries is still listed when it has a cost, because cost
            // times value remains part of the objective. One with zero cost has nothing left to
            // contribute.
            for (int j = 0; j < numVars_; ++j)
                if (work.varsCount_[j] == 0 && (vars_->GetKeys()[j] != TvoBndFx || vars_->GetObj()[j] != 0.0))
                    list[n++] = j;
            PresolveDoEmptyVars(n, list, work);
        }
        if (IsUndecided() && numCons_ > 0) {
            SmartPtrPool<int> buf(tools_, kRowKind, __FILE__, __LINE__);
            int* list = buf.GetPtr();
            int n = 0;
            // Read after the empty columns are done, so the row counts are the current ones. A
            // free empty row restricts nothing and is not listed.
            for (int i = 0; i < numCons_; ++i)
                if (work.consCount_[i] == 0 && cons_->GetKeys()[i] != TvoBndFr) list[n++] = i;
            PresolveDoEmptyCons(n, list, work);
        }
        ConfirmDebugCopy();
        if (!IsUndecided()) {
            // With a verdict there is no reduced problem to hand on, so the status goes to the
            // solution and compression is skipped.
            sol_->SetSolStatus(status_);
            WriteVerdictLine();
            CheckDebugVerdict();
        } else {
            const int compress =
                intParams_
                    ->GetElem(work.hasSol_ ? TvoPrmIntPresolveCompressHotstart : TvoPrmIntPresolveCompress)
                    .Get(ParamCur);
            if (compress != TvoPreCompressOff)
                RunAndPush<PresolveCompress>(
                    *this, [&](PresolveCompress& c) { c.Presolve(stats_, work, true, true); });
            if (!work.hasSol_) sol_->Undefine();
        }
        if (stoppedByClock_) {
            tools_->Logs(TvoStrInfo, LogSrcPresolve, false)
                << L"Abort presolve due to time limit reached" << std::endl;
            // PollStop sets both flags on a time limit, so this test must come first; otherwise
            // the run would be reported as stopped by the user.
            TVO_THROW(TvoRetTimeLimit);
        }
        if (stopped_) {
            // The user asked for the stop: it is reported whatever the log level.
            Log& log = tools_->GetLog();
            const int level = log.GetLogLevel();
            // The level is raised just for this one message and must be put back before the throw,
            // which leaves the method.
            if (level < 1) log.SetLogLevel(1);
            tools_->Logs(TvoStrInfo, LogSrcPresolve, false)
                << L"Abort presolve due to user request" << std::endl;
            if (level < 1) log.SetLogLevel(level);
            TVO_THROW(TvoRetUserTerm);
        }
    }
    TVO_CATCH
}

}  // namespace tvo

// The entry of a presolve run: the level decides whether and how far to presolve; huge bounds are
// dropped first, the size lines written, the record pools sized, the round loop run inside a
// protected section, and the presolved problem published through the views.
#include <algorithm>
#include <cmath>

#include "logging/log.h"
#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "mip/logiccounts.h"
#include "mip/logics.h"
#include "presolve/internpresolve.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/info.h"
#include "tools/param.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// The tests against this limit are strict, so a bound of exactly 1e20 or -1e20 stays and only
// magnitudes beyond it are dropped.
constexpr double kHugeBound = 1e20;

// Records a block of the pool of a class may hold: a tenth of the items, within 10 and 5000.
unsigned long PoolBlock(int items) {
    // Truncated, then clamped: 257 items give 25 records, 40 items give 4 and are raised to 10,
    // 80000 items give 8000 and are cut to 5000.
    const long tenth = static_cast<long>(std::trunc(0.1 * static_cast<double>(items)));
    return static_cast<unsigned long>(std::max(10L, std::min(5000L, tenth)));
}

// Binary (both counters) and integer columns among the columns that are not fixed.
void CountIntegerColumns(const RowColData& vars, int n, int& numBin, int& numInt) {
    // Both counters restart here, so anything the caller wants to add, such as integer rows, must
    // be added after the call.
    numBin = 0;
    numInt = 0;
    for (int j = 0; j < n; ++j) {
        if (vars.GetKeys()[j] == TvoBndFx) continue;
        const char type = vars.GetTypes()[j];
        if (type == TvoVarTypeBin) {
            // A binary raises both counters, so numBin cannot exceed numInt, and their difference
            // is the number of general and semi-integer columns.
            ++numBin;
            ++numInt;
        } else if (type == TvoVarTypeInt || type == TvoVarTypeSemiInt) {
            ++numInt;
        }
    }
}

}  // namespace

// Drops a bound by changing the item's key; the number itself stays in the bound array. The index,
// the key before the step and the value go into the saved lists, which hold what is needed to undo
// the change. PreSolveLP calls this before it reads the level, so it applies with presolve off
// too.
void InternPresolve::RemoveHugeBounds() {
    TVO_TRY {
        auto scan = [this](RowColData& data, int count, Vec<int>& loIdx, Vec<char>& loKey, Vec<double>& loVal,
                           Vec<int>& upIdx, Vec<char>& upKey, Vec<double>& upVal) {
            // Emptied first, so that the lists describe this run alone and hold no indices from an
            // earlier one.
            loIdx.clear();
            loKey.clear();
            loVal.clear();
            upIdx.clear();
            upKey.clear();
            upVal.clear();
            for (int i = 0; i < count; ++i) {
                // This local key follows each change, so a later test sees the result of the
                // earlier one. A range from -1e30 to 1e30 goes from TvoBndRa to TvoBndUp to
                // TvoBndFr, saving TvoBndRa in the lower list and TvoBndUp in the upper one.
                // Undoing such an item therefore has to take the upper entry before the lower one
                // to end at TvoBndRa.
                char key = data.GetKeys()[i];
                if (key == TvoBndFx) continue;
                const double lo = data.GetLos()[i];
                const double up = data.GetUps()[i];
                // The key decides whether a lower bound exists at all; the stored number is
                // considered only when it does.
                if ((key == TvoBndLo || key == TvoBndRa) && lo < -kHugeBound) {
                    loIdx.push_back(i);
                    loKey.push_back(key);
                    loVal.push_back(lo);
                    key = key == TvoBndLo ? TvoBndFr : TvoBndUp;
                    data.SetKeyI(i, key);
                }
                if ((key == TvoBndUp || key == TvoBndRa) && up > kHugeBound) {
                    upIdx.push_back(i);
                    upKey.push_back(key);
                    upVal.push_back(up);
                    key = key == TvoBndUp ? TvoBndFr : TvoBndLo;
                    data.SetKeyI(i, key);
                }
                // Still TvoBndRa here means that neither side was dropped, so an item enters the
                // upper list at most once. With a tolerance of 1e-6, the range 2 to 2.0000005
                // becomes an equality at 2. Sides crossed by less than the tolerance merge as
                // well. The index is stored as -i - 1 and not -i, so that item 0 gives -1 and can
                // be told from a dropped bound.
                if (key == TvoBndRa && std::fabs(up - lo) < tolPrim_) {
                    // The complemented index marks a range merged into an equality.
                    upIdx.push_back(-i - 1);
                    upKey.push_back(key);
                    upVal.push_back(up);
                    data.SetKeyI(i, TvoBndFx);
                    // Both sides of the equality must hold the same number; the old upper side has
                    // just been saved.
                    data.SetUpI(i, lo);
                }
            }
        };
        scan(*cons_, numCons_, savedConsLoIdx_, savedConsLoKey_, savedConsLoVal_, savedConsUpIdx_,
             savedConsUpKey_, savedConsUpVal_);
        scan(*vars_, numVars_, savedVarsLoIdx_, savedVarsLoKey_, savedVarsLoVal_, savedVarsUpIdx_,
             savedVarsUpKey_, savedVarsUpVal_);
    }
    TVO_CATCH
}

// Whether the start is warm is read once, before a default basis is put into the solution, and
// steers the level, the messages and the final marking. Pending matrix changes are applied before
// anything counts or transposes entries. Both branches end by setting the views and with a
// transposed copy in matrixT_, whether or not reductions ran.
void InternPresolve::PreSolveLP() {
    TVO_TRY {
        const int logLevel = intParams_->GetElem(TvoPrmIntLogLevel).Get(ParamCur);
        const bool silent = intParams_->GetElem(TvoPrmIntLogNoModuleMessage).Get(ParamCur) != 0;
        auto event = [&](TvoWhere where) {
            std::wostream& os = tools_->Logs(TvoStrLog, LogSrcPresolve, where, *intParams_, *dbParams_,
                                             *intInfo_, *dbInfo_, silent);
            // When silent, Logs is still called with the flag and just the line end is left out.
            if (!silent) os << L"" << std::endl;
        };
        auto line = [&]() -> std::wostream& { return tools_->Logs(TvoStrInfo, LogSrcGeneral, false); };

        event(TvoWhereOptSimPreStart);
        warmStartFull_ = false;
        warmStartDual_ = false;
        const bool warm = sol_->IsDefined();
        // The creators hand the matrix over with changes pending and in either order.
        matrix_->ApiSetColumnOrder();
        matrix_->ApiApplyCache();
        RemoveHugeBounds();

        level_ = intParams_->GetElem(TvoPrmIntPresolve).Get(ParamCur);
        if (warm && level_ != TvoPreOff)
            level_ = intParams_->GetElem(TvoPrmIntPresolveHotstart).Get(ParamCur);
        numConsOrig_ = numCons_;
        numVarsOrig_ = numVars_;

        // A warm LP keeps its basis: the free level leaves it alone, the others restrict themselves.
        const bool warmLp = warm && !isMip_;
        switch (level_) {
            // For a warm LP all three switches are off, so the run takes the branch without
            // reductions; a warm MIP is presolved like a cold one.
            case TvoPreFree:
                presolveOn_ = primalPhaseOn_ = dualPhaseOn_ = !warmLp;
                break;
            // A cold LP runs presolve with both phases off, while a MIP gets both phases, warm or
            // not.
            case TvoPreEasy:
                presolveOn_ = !warmLp;
                primalPhaseOn_ = dualPhaseOn_ = isMip_;
                break;
            // Runs for a warm LP too, but leaves both warm-start flags false.
            case TvoPrePrim:
                presolveOn_ = primalPhaseOn_ = true;
                dualPhaseOn_ = false;
                break;
            case TvoPreDual:
                presolveOn_ = dualPhaseOn_ = true;
                primalPhaseOn_ = false;
                warmStartDual_ = warmLp;
                break;
            // The one level that sets warmStartFull_, which makes DualFixingColumns pass over the
            // columns that are basic in the kept basis.
            case TvoPreFull:
                presolveOn_ = primalPhaseOn_ = dualPhaseOn_ = true;
                warmStartFull_ = warmStartDual_ = warmLp;
                break;
            // Covers the off level, whether from the main parameter or from the hotstart one, and
            // any value not listed above.
            default:
                presolveOn_ = primalPhaseOn_ = dualPhaseOn_ = false;
                break;
        }

        if (presolveOn_ && warm) {
            // A warm start has a defined solution of its own, so the message reports at least 1
            // even when the pool is missing or empty.
            const int pooled = solPool_ != nullptr ? solPool_->GetSize() : 0;
            if (logLevel >= 1)
                line() << L"Presolve is trying to preserve " << (pooled >= 1 ? pooled : 1) << L" solution(s)"
                       << std::endl;
            BestPoolObjective();
        }
        if (isMip_ && logLevel >= 1) {
            const LogicCounts c = CountLogics(GetLogics());
            if (c.Any()) {
                tools_->Logs(TvoStrInfo, LogSrcMip, false) << L"Presolve initial     : " << std::endl;
                WriteLogicCounts(*tools_, c);
            }
        }
        if (!sol_->IsDefined()) {
            // A slack basis for the reductions to map; the solution stays undefined.
            sol_->SetDefaultSolution(*cons_, *vars_);
            // Without this, the later IsDefined() passed to the work state would take the slack
            // basis for a real start solution.
            sol_->Undefine();
        }
        if (isMip_) {
            // Must come before the row loop, because it resets the counters that the loop adds to.
            CountIntegerColumns(*vars_, numVars_, numBinOrig_, numIntOrig_);
            // Rows carry types too; an integer row counts as its columns do.
            for (int i = 0; i < numCons_; ++i) {
                // Equality rows are left out, just as fixed columns are.
                if (cons_->GetKeys()[i] == TvoBndFx) continue;
                const char type = cons_->GetTypes()[i];
                // Each comparison adds 0 or 1. A binary row raises both counters and an integer
                // row only the second, so 3 binary columns and one integer row give 3 and 4.
                numBinOrig_ += type == TvoVarTypeBin;
                numIntOrig_ += type == TvoVarTypeBin || type == TvoVarTypeInt || type == TvoVarTypeSemiInt;
            }
            // Starting values that stand when presolve is off; a presolve run counts the remaining
            // columns anew.
            numBin_ = numBinOrig_;
            numInt_ = numIntOrig_;
        }
        numNonzerosOrig_ = matrix_->ApiGetNz();
        if (logLevel >= 1) {
            line() << L"Problem to be optimized has " << numCons_ << L" constraints " << numVars_
                   << L" variables and " << numNonzerosOrig_ << L" non zeroes in A matrix." << std::endl;
            if (isMip_)
                line() << L"Problem has " << numIntOrig_ << L" integer variables and " << numBinOrig_
                       << L" of them are binary." << std::endl;
        }
        if (isMip_) {
            // Objects that already exist are kept, and missing ones are created at the dimensions
            // the problem has before any reduction.
            if (GetPseudoCost() == nullptr) SetPseudoCost(new PseudoCost(*tools_, numCons_, numVars_));
            if (GetInference() == nullptr) SetInference(new Inference(*tools_, numCons_, numVars_));
            if (GetBranchLog() == nullptr) SetBranchLog(new BranchLog(*tools_, numCons_, numVars_));
            if (GetLogics() == nullptr) SetLogics(new Logics(tools_, numCons_, numVars_));
        }

        if (presolveOn_) {
            // The block sizes are set before the first record can be made, and from the unreduced
            // dimensions.
            SizeActionPools(false);
            try {
                // The original data has to be saved before PreSolveLPInternal, which changes the
                // problem in place.
                SaveOrigData();
                objConstOrig_ = objConst_;
                // The reductions read rows through this transposed copy, as FindDebugCutOff does
                // for row activities, so it is built before they start.
                matrixT_->ApiTransposeCopy(*matrix_, true);
                numConsPre_ = numCons_;
                numVarsPre_ = numVars_;
                PreSolveLPInternal();
                matrix_->ApiFreeCache();
                matrixT_->ApiFreeCache();
            } catch (...) {
                // The stack holds every recorded reduction: postsolve can still undo them.
                PublishViews(matrix_->ApiGetNz());
                // The failure goes on to the outer handler and nothing below runs, which is why
                // the views are set before the rethrow.
                throw;
            }
            // Skipped once a verdict is reached, since no reduced problem goes on to be solved.
            // For 100 remaining rows and 300 columns the sizes passed are 100, 300 and 400.
            if (IsUndecided()) {
                const unsigned long m = static_cast<unsigned long>(numCons_);
                const unsigned long n = static_cast<unsigned long>(numVars_);
                tools_->GetMem()->SetSize(m, n, m + n);
            }
            if (isMip_) CountIntegerColumns(*vars_, numVars_, numBin_, numInt_);
            // Has to precede the size lines, which print the numConsPre_, numVarsPre_ and
            // numNonzerosPre_ set here.
            PublishViews(matrix_->ApiGetNz());
            if (IsUndecided()) {
                if (logLevel >= 1) {
                    line() << L"Presolved problem has " << numConsPre_ << L" constraints " << numVarsPre_
                           << L" variables and " << numNonzerosPre_ << L" non zeroes in A matrix."
                           << std::endl;
                    if (isMip_) {
                        line() << L"Presolved problem has " << numInt_ << L" integer variables and "
                               << numBin_ << L" of them are binary." << std::endl;
                        const LogicCounts c = CountLogics(GetLogics());
                        // The heading is written only if one of the counts to be listed under it
                        // is present.
                        if (numImpliedInt_ != 0 || numTightCoeff_ != 0 || c.Any())
                            tools_->Logs(TvoStrInfo, LogSrcMip, false)
                                << L"Presolve summary     : " << std::endl;
                        WriteLogicCounts(*tools_, c);
                        if (numTightCoeff_ != 0)
                            line() << L" - Tighten coeff.    : " << numTightCoeff_ << std::endl;
                        if (numImpliedInt_ != 0)
                            line() << L" - Implied int.      : " << numImpliedInt_ << std::endl;
                    }
                }
                // Only a solution that was defined on entry is marked defined again; the slack
                // basis of a cold start is not.
                if (warm) sol_->SetDefined();
            }
        } else {
            // Even with presolve off, the bound checks of a MIP may fix columns or tighten bounds,
            // so the pools of those two record classes are sized.
            if (isMip_) SizeActionPools(true);
            PresolveDoInfeasibleBounds();
            if (isMip_ && IsUndecided()) {
                PresolveWorkWrapper work(tools_, this, sol_->IsDefined(), numCons_, numVars_, tolPrim_,
                                         tolDual_, tolInt_, tolBound_, tolZero_, tolPivot_);
                // Runs only if the check before it left the problem undecided, on a work state
                // that lives just for this block.
                PresolveDoIntInfeasibleBounds(work, false, false);
                if (!IsUndecided()) {
                    sol_->SetSolStatus(status_);
                    WriteVerdictLine();
                }
            }
            // Sorting must come before the transposed copy is taken, so that both matrices reflect
            // the same entries. A warm start or keepEntryOrder_ leaves the order alone.
            if (IsUndecided() && !warm && !keepEntryOrder_) matrix_->SortMatrix(0, nullptr);
            matrixT_->ApiTransposeCopy(*matrix_, true);
            PublishViews(numNonzerosOrig_);
        }
        event(TvoWhereOptSimPreEnd);
        event(TvoWhereOptSimPreTime);
    }
    TVO_CATCH
}

// The views are set to the working objects themselves, so later changes to those objects show
// through them. The counts and the objective constant are plain values, which stay as they were
// until the next call. The nonzero count is an argument because the branch without reductions
// passes the count taken on entry.
void InternPresolve::PublishViews(long long nonzeros) {
    numConsPre_ = numCons_;
    numVarsPre_ = numVars_;
    numNonzerosPre_ = nonzeros;
    matrixPre_ = matrix_;
    matrixTPre_ = matrixT_;
    solPre_ = sol_;
    solQuadPre_ = solQuad_;
    solPoolPre_ = solPool_;
    objConstPre_ = objConst_;
    consPre_ = cons_;
    varsPre_ = vars_;
}

// Reductions that act on single columns are sized by the columns, those on single rows by the
// rows, and those that treat many items in one record get small fixed blocks. With 2000 columns
// and 300 rows the blocks hold 200 and 30 records. Scaling, conversion and tightening records are
// sized only for a MIP.
void InternPresolve::SizeActionPools(bool fixingsOnly) {
    TVO_TRY {
        const unsigned long byVars = PoolBlock(numVars_);
        const unsigned long byCons = PoolBlock(numCons_);
        if (fixingsOnly) {
            pools_.SetPoolBlock<PresolveFixVariable>(byVars);
            pools_.SetPoolBlock<PresolveTightBounds>(byVars);
            return;
        }
        pools_.SetPoolBlock<PresolveEmptyColumn>(byVars);
        pools_.SetPoolBlock<PresolveFixVariable>(byVars);
        pools_.SetPoolBlock<PresolveRowSingleton>(byVars);
        pools_.SetPoolBlock<PresolveImpliedBndVar>(byVars);
        pools_.SetPoolBlock<PresolveColumnSingleton>(byVars);
        pools_.SetPoolBlock<PresolveZeroObjColumnSingletons>(byVars);
        pools_.SetPoolBlock<PresolveFreeRowsOnZeroCostVariable>(byVars);
        pools_.SetPoolBlock<PresolveImpliedFreeVar>(byVars);
        pools_.SetPoolBlock<PresolveColumnDupElim>(byVars);
        pools_.SetPoolBlock<PresolveImpliedFreeElim>(byVars);
        pools_.SetPoolBlock<PresolveFreeRow>(byCons);
        pools_.SetPoolBlock<PresolveEmptyRow>(byCons);
        pools_.SetPoolBlock<PresolveForcingRow>(byCons);
        pools_.SetPoolBlock<PresolveImpliedFreeRow>(byCons);
        pools_.SetPoolBlock<PresolveImpliedBndRow>(byCons);
        pools_.SetPoolBlock<PresolveRowDoubletons>(byCons);
        pools_.SetPoolBlock<PresolveRowTripletons>(byCons);
        pools_.SetPoolBlock<PresolveRowDoubletonWithSingleton>(byCons);
        pools_.SetPoolBlock<PresolveCompress>(1);
        pools_.SetPoolBlock<PresolveCompact>(5);
        pools_.SetPoolBlock<PresolveEliminator>(5);
        pools_.SetPoolBlock<PresolveColumnDuplicates>(5);
        pools_.SetPoolBlock<PresolveColumnDoubletons>(5);
        pools_.SetPoolBlock<PresolveRowDuplicates>(5);
        pools_.SetPoolBlock<PresolveRowSparsify>(5);
        pools_.SetPoolBlock<PresolveImpliedFreeElimBlock>(5);
        if (!isMip_) return;
        pools_.SetPoolBlock<PresolveScaleVar>(byVars);
        pools_.SetPoolBlock<PresolveTightBounds>(byVars);
        pools_.SetPoolBlock<PresolveConvert2Bin>(byVars);
        pools_.SetPoolBlock<PresolveConvert2Int>(byVars);
        pools_.SetPoolBlock<PresolveScaleRow>(byCons);
        pools_.SetPoolBlock<PresolveScaleAll>(100);
        pools_.SetPoolBlock<PresolveScaleObj>(100);
        pools_.SetPoolBlock<PresolveTightCoeff>(100);
        pools_.SetPoolBlock<PresolveTightOneCoeff>(100);
    }
    TVO_CATCH
}

// Maps the final status to one line of text and writes nothing at log level 0 or for a status
// without a text.
void InternPresolve::WriteVerdictLine() {
    TVO_TRY {
        if (intParams_->GetElem(TvoPrmIntLogLevel).Get(ParamCur) < 1) return;
        // The dual of the user's problem swaps the meaning of the two LP verdicts.
        const bool dualized = intInfo_->Item(TvoInfoIntIsDualized).Value() != 0;
        const wchar_t* text = nullptr;
        switch (status_) {
            // If the dual was built from the user's problem, a dual infeasible working problem is
            // reported as primal infeasible, and the next case mirrors this.
            case TvoSolStatDualInf:
                text = dualized ? L"Problem is primal infeasible" : L"Problem is dual infeasible";
                break;
            case TvoSolStatPrimInf:
                text = dualized ? L"Problem is dual infeasible" : L"Problem is primal infeasible";
                break;
            case TvoSolStatIntInf:
                text = L"Problem is integer infeasible";
                break;
            // DualFixingColumns sets this status for a MIP where an LP would get the dual
            // infeasible one. The two integer verdicts read the same whether or not the problem
            // was dualized.
            case TvoSolStatIntUnBndInf:
                text = L"Problem is either integer infeasible or unbounded";
                break;
            default:
                // Leaving here ensures that text is set whenever the line below is reached.
                return;
        }
        tools_->Logs(TvoStrInfo, LogSrcGeneral, false) << text << std::endl;
    }
    TVO_CATCH
}

}  // namespace tvo

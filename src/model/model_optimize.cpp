// The optimize entry: preparing a run, the LP frame through an Optimizer, the numerical recovery
// of a linear program (cleaning rounds and a safe-settings re-solve), putting the parameters back,
// the solution's quality and the size information items.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "model/minimizationview.h"
#include "model/model.h"
#include "model/modelguard.h"
#include "optimize/optimize.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"

namespace tvo {

namespace {

// Bound magnitudes from this value on count as infinite in the debug check of the bounds.
constexpr double kInfinity = 1e30;
// Also the length of the two threshold tables; a round number indexes both, so the three have to
// change together.
constexpr int kCleaningRounds = 4;
// The first pass keeps the run's settings, the second uses the safe ones, which makes at most 8
// cleaning rounds.
constexpr int kCleaningPasses = 2;
// Thresholds of the cleaning rounds: magnitudes below small or above large are cleaned.
constexpr double kCleanSmall[kCleaningRounds] = {1e-8, 1e-7, 1e-6, 1e-5};
// Each later round cleans a wider range: round 0 leaves 1e-8 to 1e11 alone, round 3 only 1e-5 to
// 1e8.
constexpr double kCleanLarge[kCleaningRounds] = {1e11, 1e10, 1e9, 1e8};
// Floors of the safe settings.
constexpr double kSafeMarkowitz = 0.2;
constexpr double kSafeTolerance = 1e-6;

// Copies the saved parameter tables back on every way out of a run.
class ParamRestore {
public:
    // Only references are kept, so the saved tables must be filled before this object is built and
    // must outlive it.
    ParamRestore(Param<int>& prmInt, Param<double>& prmDb, const Param<int>& savedInt,
                 const Param<double>& savedDb)
        : prmInt_(prmInt), prmDb_(prmDb), savedInt_(savedInt), savedDb_(savedDb), done_(false) {}
    // A copy would put the tables back a second time when it is destroyed.
    ParamRestore(const ParamRestore&) = delete;
    ParamRestore& operator=(const ParamRestore&) = delete;
    ~ParamRestore() {
        try {
            Restore();
        } catch (...) {
            // Copying values between tables of equal size allocates nothing.
        }
    }
    // Works once. The flag is set before copying, so after an explicit call the destructor does
    // nothing, even if that call threw.
    void Restore() {
        if (done_) return;
        done_ = true;
        prmInt_.CopyValues(savedInt_);
        prmDb_.CopyValues(savedDb_);
    }

private:
    Param<int>& prmInt_;
    Param<double>& prmDb_;
    const Param<int>& savedInt_;
    const Param<double>& savedDb_;
    bool done_;
};

// What one cleaning round changed, with the values from before the change.
struct CleanedElem {
    // Row and column as SetAIJ takes them, so an entry can be put back whatever order the matrix
    // is in by then.
    int row;
    int col;
    double value;
};
struct CleanedBound {
    int item;
    double value;
};

// The value a cleaned magnitude becomes: 0 below the small threshold, +-large above the large one.
double CleanedValue(double v, double large) {
    // Called only for values outside the thresholds, so one not above large must be below small.
    // In round 0, 1e-9 becomes 0, 5e12 becomes 1e11 and -5e12 becomes -1e11.
    if (std::fabs(v) <= large) return 0.0;
    return v <= 0.0 ? -large : large;
}

}  // namespace

// Applies pending changes, saves the parameters, runs one of the solve branches under adjusted
// parameters, restores them, then computes quality and size items. A failure code from the solver
// is kept in code and thrown only near the end, so those items are stored for a failed run as
// well.
void Model::Optimize() {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [&](bool) {},
        [&] {
            const BusyMark busy(*this);
            // Seeding at the start of each run means the random state left by an earlier run does
            // not carry over. The cast wraps a negative seed, so -1 becomes 4294967295.
            tools_.SetSeed(static_cast<std::uint32_t>(prmint_.GetElem(TvoPrmIntRandomSeed).Get(ParamCur)));
            if (DebugMode()) OptimizeCheckBounds();
            Tools::ResetCtrlC();
            SetSolPoolPtr(0);

            // Column order and pending changes come first, as the data check and the solver that
            // follow work on this matrix.
            a_.ApiSetColumnOrder();
            a_.ApiApplyCache();
            OptimizeCheckData();
            if (numsos_ > 0 && sosmat_) {
                // Changes are applied before the order is tested, and once more after a possible
                // transpose, so the set matrix reaches the solver column-wise with nothing
                // pending.
                sosmat_->ApiApplyCache();
                if (!sosmat_->IsColOrder()) sosmat_->ApiTranspose();
                sosmat_->ApiApplyCache();
            }
            // The counts are widened before they are added, so the sum of two large int values
            // does not overflow.
            tools_.GetMem()->SetSize(
                static_cast<unsigned long>(numcons_), static_cast<unsigned long>(numvars_),
                static_cast<unsigned long>(numcons_) + static_cast<unsigned long>(numvars_));
            infoint_.Reset();
            infodb_.Reset();

            // The save must come before any adjustment below, since these copies are what
            // ParamRestore writes back.
            prmintsave_.CopyValues(prmint_);
            prmdbsave_.CopyValues(prmdb_);
            int code = TvoRetOk;
            TvoProType type = TvoProTypeLp;
            {
                ParamRestore restore(prmint_, prmdb_, prmintsave_, prmdbsave_);
                prmint_.MakeCurrentDefault();
                prmdb_.MakeCurrentDefault();

                // Both helpers return references into the tables, so assigning through them
                // changes the current value that the solver reads.
                auto db = [&](int p) -> double& { return prmdb_.GetElem(p).Get(ParamCur); };
                auto in = [&](int p) -> int& { return prmint_.GetElem(p).Get(ParamCur); };
                // The overall limit caps the two partial ones: with 60 overall, a mixed-integer
                // limit of 100 becomes 60 and one of 30 stays.
                if (db(TvoPrmDbMipTimeLimit) > db(TvoPrmDbOptTimeLimit))
                    db(TvoPrmDbMipTimeLimit) = db(TvoPrmDbOptTimeLimit);
                if (db(TvoPrmDbSimTimeLimit) > db(TvoPrmDbOptTimeLimit))
                    db(TvoPrmDbSimTimeLimit) = db(TvoPrmDbOptTimeLimit);
                // The general log level is a ceiling for both solvers: general 1 and simplex 5
                // give simplex 1.
                in(TvoPrmIntSimLogLevel) = std::min(in(TvoPrmIntLogLevel), in(TvoPrmIntSimLogLevel));
                in(TvoPrmIntMipLogLevel) = std::min(in(TvoPrmIntLogLevel), in(TvoPrmIntMipLogLevel));
                // One solver level below 3 is enough: general 4, simplex 4 and mixed-integer 2 set
                // the parameter to 1.
                if (std::min(in(TvoPrmIntLogLevel), in(TvoPrmIntSimLogLevel)) < 3 ||
                    std::min(in(TvoPrmIntLogLevel), in(TvoPrmIntMipLogLevel)) < 3) {
                    in(TvoPrmIntLogNoModuleMessage) = 1;
                }

                GetProbType(&type);
                // type itself stays mixed-integer in this case, so the quality step after the run
                // still treats the model as one.
                const bool mipAsLp = type == TvoProTypeMip && in(TvoPrmIntMipSolveAsLP) == 1;
                // Tested ahead of the problem type, so crossed bounds end the run the same way for
                // linear and mixed-integer models.
                if (OptimizeFindCrossedBound()) {
                    // Infeasible whatever the item types: no solve, no violated point as a result.
                    sol_.Undefine();
                    // code is still TvoRetOk here, so infeasibility is reported through the status
                    // and Optimize does not throw for it.
                    sol_.SetSolStatus(TvoSolStatPrimInf);
                } else if (type == TvoProTypeLp || mipAsLp) {
                    code = OptimizeLpBranch(mipAsLp);
                } else if (type == TvoProTypeMip) {
                    // Numerical trouble on this path is not retried; the cleaning rounds belong to
                    // the linear branch.
                    code = OptimizeOnce(restarts_, true);
                } else {
                    TVO_THROW(TvoRetPosBug);
                }
                // Restored here and not left to the destructor, because a failure would be
                // swallowed there. It also means the quality step uses the caller's tolerances and
                // not ones raised by ApplySafeSettings.
                restore.Restore();
            }

            if (prmint_.GetElem(TvoPrmIntUpdateSolQuality).Get(ParamCur) == 1) {
                OptimizeQuality(type == TvoProTypeMip);
            }
            OptimizeStoreSizeInfo();
            if (code != TvoRetOk) TVO_THROW(code);
            if (DebugMode()) DebugCheckSizes();
            // The solver was given a raw pointer to this object, so it may go only after the last
            // solve of the run.
            mipdebugsol_.reset();
        });
}

// Checks constraints, then variables, and stops at the first bad item, which is logged with its
// index before the throw. A lower bound above the upper one on a ranged item is not refused here;
// OptimizeFindCrossedBound deals with that during the run.
void Model::OptimizeCheckBounds() {
    TVO_TRY {
        const double tol = prmdb_.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
        auto check = [&](const RowColData& data, int count, const wchar_t* label) {
            const char* keys = data.GetKeys();
            const double* los = data.GetLos();
            const double* ups = data.GetUps();
            for (int i = 0; i < count; ++i) {
                const wchar_t* failure = nullptr;
                switch (keys[i]) {
                    case TvoBndFx:
                        // Fixed bounds may differ by up to the primal tolerance: with 1e-6, bounds
                        // 2 and 2.0000001 pass while 2 and 2.5 are refused.
                        if (std::fabs(ups[i] - los[i]) > tol)
                            failure = L" is declared fixed but bounds diviate";
                        break;
                    case TvoBndLo:
                    case TvoBndUp:
                    case TvoBndRa:
                        // The magnitude is tested, so -1e30 as a lower bound is refused as well.
                        // An item without a lower bound has to say so through its key.
                        if (HasLoBound(keys[i]) && std::fabs(los[i]) >= kInfinity) {
                            failure = L" has lower bound but is TvoInfinity";
                        } else if (HasUpBound(keys[i]) && std::fabs(ups[i]) >= kInfinity) {
                            failure = L" has upper bound but is TvoInfinity";
                        }
                        break;
                    // Other keys, such as that of a free item, are not checked, whatever their
                    // bound arrays hold.
                    default:
                        break;
                }
                if (failure != nullptr) {
                    tools_.Logs(TvoStrInfo, LogSrcGeneral, false) << label << i << failure << std::endl;
                    TVO_THROW(TvoRetBoundError);
                }
            }
        };
        check(consdata_, numcons_, L"Constraint ");
        check(varsdata_, numvars_, L"Variable ");
    }
    TVO_CATCH
}

// Builds a new Optimizer per call; what a re-solve can start from is what the previous one left in
// the model's members. The outcome comes back as a code and is not thrown, which lets the caller
// see TvoRetNumerical and start a recovery.
int Model::OptimizeOnce(int restartLevel, bool mip) {
    TVO_TRY {
        Optimizer optimizer(tools_, numcons_, numvars_, prmint_, prmdb_, consdata_, varsdata_, objfix_, a_,
                            at_, numsos_, sostype_, sosmat_.get(), simhistory_, miphistory_, lu_, luquad_,
                            sol_, solquad_, solpool_, infoint_, infodb_, mipdebugsol_.get(), callback_,
                            callbackhandle_);
        optimizer.SetRestartLevel(restartLevel);
        if (mip) {
            optimizer.OptimizeMIP();
        } else {
            // Set for linear runs only; it is true just during the last recovery attempt, which
            // depends on the shuffled entries.
            optimizer.SetKeepEntryOrder(keepEntryOrder_);
            optimizer.OptimizeLP();
        }
        return optimizer.GetReturnCode();
    }
    TVO_CATCH
}

// With mipAsLp all variables are made continuous for the solve and get their types back when the
// method is left. A numerical failure goes to RecoverNumerical, whose re-solves use restart level
// 0 in place of restarts_.
int Model::OptimizeLpBranch(bool mipAsLp) {
    TVO_TRY {
        // The types of a mixed-integer program solved as linear go back on every way out.
        std::vector<TvoVarType, MemStl<TvoVarType>> types(Alloc<TvoVarType>(MemStatApi));
        struct TypesRestore {
            Model& model;
            // A reference, which works because restore is declared after the vector and is
            // therefore destroyed before it.
            std::vector<TvoVarType, MemStl<TvoVarType>>& types;
            bool active;
            ~TypesRestore() {
                if (!active) return;
                try {
                    model.SetTypeVars(types.data());
                } catch (...) {
                    // Reported by the guard of SetTypeVars; the run's own outcome goes on.
                }
            }
        } restore{*this, types, false};
        if (mipAsLp && numvars_ > 0) {
            types.resize(static_cast<std::size_t>(numvars_));
            GetTypeVars(types.data());
            // Armed after the types were read, so a failed read cannot write back unfilled values,
            // and before the loop, so a loop that stops halfway is undone too.
            restore.active = true;
            for (int j = 0; j < numvars_; ++j) SetTypeVarsI(j, TvoVarTypeCont);
        }

        int code = OptimizeOnce(restarts_, false);
        if (code == TvoRetNumerical) code = RecoverNumerical([this] { return OptimizeOnce(0, false); });
        return code;
    }
    TVO_CATCH
}

// Changes current values only, which ParamRestore puts back after the run. Repeated calls are
// harmless since the values are constants or floors: a Markowitz tolerance of 0.01 becomes 0.2,
// while 0.5 stays.
void Model::ApplySafeSettings() {
    auto db = [&](int p) -> double& { return prmdb_.GetElem(p).Get(ParamCur); };
    prmint_.GetElem(TvoPrmIntSimQuadPrecision).Get(ParamCur) = 1;
    prmint_.GetElem(TvoPrmIntSimScale).Get(ParamCur) = 1;
    prmint_.GetElem(TvoPrmIntSimSolveUnscaled).Get(ParamCur) = 0;
    db(TvoPrmDbSimTolMarko) = std::max(db(TvoPrmDbSimTolMarko), kSafeMarkowitz);
    // A tolerance of 1e-9 is raised to 1e-6 and one of 1e-5 stays. Written as a negated
    // comparison, the test also replaces a NaN.
    if (!(db(TvoPrmDbSimTolPrim) > kSafeTolerance)) db(TvoPrmDbSimTolPrim) = kSafeTolerance;
    if (!(db(TvoPrmDbSimTolDual) > kSafeTolerance)) db(TvoPrmDbSimTolDual) = kSafeTolerance;
}

// Tries cleaning rounds until the code is no longer TvoRetNumerical, then solves the uncleaned
// data again, and as a last resort starts over on shuffled matrices. A code that is neither
// success nor numerical trouble ends the recovery and is returned.
int Model::RecoverNumerical(const std::function<int()>& resolve) {
    TVO_TRY {
        int code = TvoRetNumerical;
        for (int pass = 0; pass < kCleaningPasses && code == TvoRetNumerical; ++pass) {
            for (int r = 0; r < kCleaningRounds && code == TvoRetNumerical; ++r) {
                // In the second pass the solution is dropped before each round, so no round starts
                // from the point of a failed one.
                if (pass == 1) {
                    ApplySafeSettings();
                    sol_.Undefine();
                }
                code = CleaningRound(r, code, resolve);
            }
        }
        if (code == TvoRetOk) {
            tools_.Logs(TvoStrInfo, LogSrcGeneral, false) << L"Reoptimize after cleaning data" << std::endl;
            // The successful solve was for cleaned data, which the round has already put back, so
            // its result need not fit the model. This solve may fail numerically again, and the
            // next test then catches it.
            code = resolve();
        }
        if (code == TvoRetNumerical) {
            tools_.Logs(TvoStrInfo, LogSrcGeneral, false) << L"Optimizer returned numerical problems, trying "
                                                             L"to recover by dumping solution and start over."
                                                          << std::endl;
            // Needed here too: if the first pass succeeded but the re-solve failed, the safe
            // settings have not been applied yet.
            ApplySafeSettings();
            sol_.Undefine();
            a_.ShuffleMatrix();
            at_.ShuffleMatrix();
            // The new entry order is the point of this re-run: nothing may sort it back.
            keepEntryOrder_ = true;
            try {
                code = resolve();
            } catch (...) {
                // Without this reset an exception would leave the flag set, and later linear runs
                // of the model would keep their entry order as well.
                keepEntryOrder_ = false;
                throw;
            }
            keepEntryOrder_ = false;
        }
        return code;
    }
    TVO_CATCH
}

// Records constraint matrix entries and constraint bounds outside round r's thresholds, replaces
// them, solves, and puts the old values back. The code passed in is returned unchanged when
// nothing lies outside, so the caller goes on to the next round.
int Model::CleaningRound(int r, int code, const std::function<int()>& resolve) {
    TVO_TRY {
        const double small = kCleanSmall[r];
        const double large = kCleanLarge[r];
        auto outside = [&](double v) { return std::fabs(v) < small || std::fabs(v) > large; };

        std::vector<CleanedElem, MemStl<CleanedElem>> elems(Alloc<CleanedElem>(MemStatApi));
        std::vector<CleanedBound, MemStl<CleanedBound>> los(Alloc<CleanedBound>(MemStatApi));
        std::vector<CleanedBound, MemStl<CleanedBound>> ups(Alloc<CleanedBound>(MemStatApi));

        // Bounds are written in place, as array and record.
        auto setBound = [&](int i, double v, bool lower) {
            // A bound is stored twice, in the array and in the item's record; writing just one
            // would let readers of the two see different bounds.
            RowColElem& rec = consdata_.GetElemsRW()[i];
            if (lower) {
                consdata_.GetLosRW()[i] = v;
                rec.lo = v;
            } else {
                consdata_.GetUpsRW()[i] = v;
                rec.up = v;
            }
        };
        // Puts back whatever was recorded, on every way out of the round, and leaves the matrix
        // column-wise with its changes applied and the row-wise copy rebuilt from it.
        auto restoreAll = [&] {
            // The lists hold the original values, so this is right even if only part of the
            // changes had been made when the round stopped.
            for (const CleanedElem& e : elems) SetAIJ(e.row, e.col, e.value);
            for (const CleanedBound& b : los) setBound(b.item, b.value, true);
            for (const CleanedBound& b : ups) setBound(b.item, b.value, false);
            a_.ApiSetColumnOrder();
            a_.ApiApplyCache();
            // Bound changes do not touch the matrix, so the row-wise copy is rebuilt only if
            // entries were recorded.
            if (!elems.empty()) at_.ApiTransposeCopy(a_, true);
        };
        struct RoundRestore {
            std::function<void()> run;
            bool active;
            ~RoundRestore() {
                // The normal way out disarms the guard and calls restoreAll directly, so a failure
                // there is reported and not swallowed.
                if (!active) return;
                try {
                    run();
                } catch (...) {
                    // The exception in flight is the run's outcome.
                }
            }
        } guard{restoreAll, true};

        a_.ApiSetRowOrder();
        a_.ApiApplyCache();
        for (int i = 0; i < a_.GetVecNum(); ++i) {
            // The matrix is row-wise here, so i is the row and idx holds columns.
            const int len = a_.GetVecLen(i);
            const int* idx = a_.GetVecIdx(i);
            const double* val = a_.GetVecVal(i);
            for (int k = 0; k < len; ++k) {
                // Entries are only recorded during the scan; changing them waits until the matrix
                // is column-wise again. The limits themselves are kept: in round 0, 1e-9 and 2e11
                // are recorded, 1e-8 and 1e11 are not.
                if (outside(val[k])) elems.push_back(CleanedElem{i, idx[k], val[k]});
            }
        }
        const char* keys = consdata_.GetKeys();
        for (int i = 0; i < numcons_; ++i) {
            // A side without a bound is skipped, so a placeholder such as an infinite value there
            // is not cut down to large.
            if (HasLoBound(keys[i])) {
                const double v = consdata_.GetLos()[i];
                if (outside(v)) {
                    // Recorded before it is changed: if the list cannot grow, the bound still has
                    // its old value.
                    los.push_back(CleanedBound{i, v});
                    setBound(i, CleanedValue(v, large), true);
                }
            }
            // Both sides go through the same rule, so a fixed row stays fixed: 3e-9 on both sides
            // becomes 0 on both.
            if (HasUpBound(keys[i])) {
                const double v = consdata_.GetUps()[i];
                if (outside(v)) {
                    ups.push_back(CleanedBound{i, v});
                    setBound(i, CleanedValue(v, large), false);
                }
            }
        }
        a_.ApiSetColumnOrder();
        a_.ApiApplyCache();

        if (!elems.empty() || !los.empty() || !ups.empty()) {
            tools_.Logs(TvoStrInfo, LogSrcGeneral, false)
                << L"Cleaned " << elems.size() << L" in matrix " << 0 << L" in objective " << los.size()
                << L" in lo bounds and " << ups.size() << L" in up bounds " << std::endl;
            // CleanedValue is applied to the recorded original, and the list itself is left alone
            // because the restore needs it.
            for (const CleanedElem& e : elems) SetAIJ(e.row, e.col, CleanedValue(e.value, large));
            // The re-solve must see the cleaned matrix in both copies.
            a_.ApiSetColumnOrder();
            a_.ApiApplyCache();
            // The copy is rebuilt from the finished matrix before either is shuffled; rebuilding
            // it later would undo its new entry order.
            at_.ApiTransposeCopy(a_, true);
            a_.ShuffleMatrix();
            at_.ShuffleMatrix();
            tools_.Logs(TvoStrInfo, LogSrcGeneral, false)
                << L"Optimizer returned numerical problems, cleaning data round : " << r << std::endl;
            // If the solve throws, the guard restores the data while the exception passes through.
            code = resolve();
        }
        guard.active = false;
        restoreAll();
        return code;
    }
    TVO_CATCH
}

// For a maximization the data and solution are viewed negated while the quality is computed, and
// the view is restored afterwards. Runs after the parameters were put back, so the three
// tolerances are the caller's.
void Model::OptimizeQuality(bool mip) {
    TVO_TRY {
        if (prmint_.GetElem(TvoPrmIntLogLevel).Get(ParamCur) >= 2) {
            tools_.Logs(TvoStrInfo, LogSrcGeneral, false) << L"Setup solution quality items" << std::endl;
        }
        const bool maximize = prmint_.GetElem(TvoPrmIntObjSense).Get(ParamCur) == TvoObjSenseMax;
        MinimizationView view(consdata_, varsdata_, sol_, objfix_);
        if (maximize) view.Negate();
        sol_.UpdateQuality(numcons_, numvars_, consdata_, varsdata_, a_, at_, objfix_,
                           prmdb_.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur),
                           prmdb_.GetElem(TvoPrmDbSimTolDual).Get(ParamCur),
                           prmdb_.GetElem(TvoPrmDbMipTolInt).Get(ParamCur), maximize, infoint_, infodb_, mip,
                           false, &numsos_, sostype_.empty() ? nullptr : sostype_.data(), sosmat_.get());
        view.Restore();
        // Integral or not, a point that the search did not pool is no integer solution.
        if (mip && solpool_.GetSize() == 0) infoint_.Item(TvoInfoIntMipIntFeas).Value() = 0;
    }
    TVO_CATCH
}

// Runs after the variable types were put back, so a mixed-integer model solved as linear still
// reports its integer variables.
void Model::OptimizeStoreSizeInfo() {
    TVO_TRY {
        long long ints = 0;
        long long bins = 0;
        auto count = [&](const RowColData& data, int n) {
            const char* types = data.GetTypes();
            for (int k = 0; k < n; ++k) {
                const char t = types[k];
                // Binary items count in both totals: two integer, one binary and one semi-integer
                // item give ints 4 and bins 1.
                if (t == TvoVarTypeInt || t == TvoVarTypeBin || t == TvoVarTypeSemiInt) ++ints;
                if (t == TvoVarTypeBin) ++bins;
            }
        };
        count(consdata_, numcons_);
        count(varsdata_, numvars_);
        infoint_.Item(TvoInfoIntSizeCons).Value() = numcons_;
        infoint_.Item(TvoInfoIntSizeVars).Value() = numvars_;
        infoint_.Item(TvoInfoIntSizeAnz).Value() = a_.ApiGetNz();
        infoint_.Item(TvoInfoIntSizeInt).Value() = ints;
        infoint_.Item(TvoInfoIntSizeBin).Value() = bins;
    }
    TVO_CATCH
}

}  // namespace tvo

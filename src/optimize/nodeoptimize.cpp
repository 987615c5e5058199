// NodeOptimizer: the warm dual simplex solve of a node LP with its transforms, precision switch,
// clean-up pass and the hand-back of cut-off bound tightenings.
#include "optimize/nodeoptimize.h"

#include <ostream>

#include "logging/log.h"
#include "optimize/nodesolvestores.h"
#include "optimize/solvehelpers.h"
#include "rowcol/fakerowcoldata.h"
#include "rowcol/rowcoldata.h"
#include "simplex/lu/lu.h"
#include "simplex/simplex.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/info.h"
#include "tools/param.h"
#include "tools/simhistory.h"
#include "tools/tools.h"
#include "transform/lptransform.h"

namespace tvo {

namespace {

// The two further tolerances of the unscaling have no effect.
constexpr double kUnscaleTolUnused = 1e-10;

// Sets the log level back to TvoPrmIntLogLevel on every way out of the solve.
class LogLevelBack {
public:
    // Keeps references only, so the context and the parameter table have to outlive the guard.
    LogLevelBack(Tools& tools, const Param<int>& intParams) : tools_(tools), intParams_(intParams) {}
    // The level is read from the table at this moment, not saved when the guard was built, so a
    // change of TvoPrmIntLogLevel made during the solve takes effect here. The destructor also
    // runs when an exception leaves the scope.
    ~LogLevelBack() { tools_.SetLogLevel(intParams_.GetElem(TvoPrmIntLogLevel).Get(ParamCur)); }
    // A copy would set the level a second time, at the end of its own scope.
    LogLevelBack(const LogLevelBack&) = delete;
    LogLevelBack& operator=(const LogLevelBack&) = delete;

private:
    Tools& tools_;
    const Param<int>& intParams_;
};

}  // namespace

// Stores references to the caller's objects, so they must outlive the optimizer. All three
// warm-start flags begin false, which makes a solve without the setters start with nothing marked
// valid. The output lists begin null, and then no tightening is recorded. The status and the
// tightening count are zeroed here and not in Optimize, which fits one object per solve.
NodeOptimizer::NodeOptimizer(Tools& tools, int numCons, int numVars, Param<int>& intParams,
                             Param<double>& dbParams, RowColData& consData, RowColData& varsData,
                             double objConst, Matrix& matrixCols, Matrix& matrixRows, SimHistory& simHistory,
                             Lu<double>& lu, Lu<long double>& luQuad, Sol<double>& sol,
                             Sol<long double>& solQuad, Info<long long>& intInfo, Info<double>& dbInfo,
                             OptimizeCallback callback, void* callbackUserData)
    : tools_(tools),
      status_(0),
      numCons_(numCons),
      numVars_(numVars),
      intParams_(intParams),
      dbParams_(dbParams),
      consData_(consData),
      varsData_(varsData),
      objConst_(objConst),
      objFactor_(1.0),
      randomScale_(false),
      matrixCols_(matrixCols),
      matrixRows_(matrixRows),
      simHistory_(simHistory),
      lu_(lu),
      luQuad_(luQuad),
      sol_(sol),
      solQuad_(solQuad),
      intInfo_(intInfo),
      dbInfo_(dbInfo),
      primValid_(false),
      dualValid_(false),
      luValid_(false),
      numBoundTights_(0),
      tightSides_(nullptr),
      tightLos_(nullptr),
      tightUps_(nullptr),
      callback_(callback),
      callbackUserData_(callbackUserData),
      keptStores_(nullptr),
      stagedCount_(0),
      dualized_(false),
      forcedStatus_(0) {}

// Reads the table at each call, so a value changed during the solve, such as the perturbation
// level in CleanUp, is seen by later reads.
int NodeOptimizer::IntParam(int which) const {
    return intParams_.GetElem(which).Get(ParamCur);
}

double NodeOptimizer::DbParam(int which) const {
    return dbParams_.GetElem(which).Get(ParamCur);
}

// The result points into the caller's stores and is handed to each simplex that Solve builds. Null
// means that no storage is kept between solves.
BoundTightSpares* NodeOptimizer::Spares() const {
    return keptStores_ != nullptr ? &keptStores_->tight : nullptr;
}

// Runs the transforms as a nest: dualize, scale, solve, unscale, undualize. Each step that changes
// the problem clears the warm-start flags, since they would describe a different problem. The
// clean-up pass comes after all undoing because it works on the untransformed members. Tightenings
// are only staged along the way and reach the caller's lists at the end, when the final status is
// known.
void NodeOptimizer::Optimize() {
    TVO_TRY {
        tools_.SetLogLevel(IntParam(TvoPrmIntSimLogLevel));
        LogLevelBack back(tools_, intParams_);
        intInfo_.Reset();
        dbInfo_.Reset();
        intInfo_.MarkAllSet();
        dbInfo_.MarkAllSet();
        simHistory_.Reset(true);
        const bool silent = IntParam(TvoPrmIntLogNoModuleMessage) != 0;
        if (!silent)
            tools_.Logs(TvoStrLog, LogSrcNodeOptimizer, TvoWhereOptMipNodeOptStart, intParams_, dbParams_,
                        intInfo_, dbInfo_, false)
                << L"" << std::endl;
        tools_.Reseed();
        const bool quad = IntParam(TvoPrmIntSimQuadPrecision) == 1;
        const bool startPoint = sol_.IsDefined();
        staged_.clear();
        stagedCount_ = 0;
        {
            LpTransform transform(&tools_, numCons_, numVars_, &intParams_, &dbParams_, &consData_,
                                  &varsData_, objConst_, &matrixCols_, &matrixRows_, &simHistory_, &lu_,
                                  &luQuad_, &sol_, &solQuad_, &intInfo_, &dbInfo_);
            transform.SetObjFactor(objFactor_);
            if (keptStores_ != nullptr) transform.SetScaleStore(&keptStores_->scale);
            const bool scale =
                IntParam(TvoPrmIntSimScale) == 1 || (startPoint && IntParam(TvoPrmIntSimScaleHotstart) == 1);
            dualized_ = transform.DoDualize();
            if (dualized_) {
                // dualized_ is already true here and stays so through Solve, which keeps
                // StageTightenings from recording bounds whose indices belong to columns of the
                // dual problem.
                transform.Dualize();
                ClearFlags();
            }
            if (scale) {
                // Scaling follows dualization and therefore has to be undone first. The flags
                // given by the caller refer to unscaled values, so they are dropped right after.
                transform.Scale(randomScale_);
                ClearFlags();
            }
            Solve(transform, quad, startPoint);
            if (scale) {
                // Solve may have set the flags again from its double run, but they hold for the
                // scaled problem. That is why they are cleared once more after the undo.
                transform.UndoScale(DbParam(TvoPrmDbSimTolPrim), DbParam(TvoPrmDbSimTolDual),
                                    kUnscaleTolUnused, kUnscaleTolUnused);
                ClearFlags();
            }
            if (dualized_) {
                // Rows and columns trade places in the dual, so the factor may have been sized for
                // another number of rows.
                transform.UndoDualize();
                // Brings the factor back to the row count of the node LP before the clean-up or
                // the next solve uses it.
                lu_.SetDim(numCons_);
                ClearFlags();
                // Must happen before CleanUp: that pass solves the node LP itself, and its
                // tightenings would be ignored while the flag is set.
                dualized_ = false;
            }
            if (transform.NeedExtraSolve()) CleanUp(quad, startPoint);
        }
        CommitTightenings();
        // The next solve on this factor refactorizes instead of trusting the stored basis.
        lu_.ClearLUHash();
        if (!silent)
            tools_.Logs(TvoStrLog, LogSrcNodeOptimizer, TvoWhereOptMipNodeOptEnd, intParams_, dbParams_,
                        intInfo_, dbInfo_, false)
                << L"" << std::endl;
        else
            // Without its events the node solve is not timed; the simplex's iteration lines
            // may have left the optimizer clock of an earlier run in the item.
            dbInfo_.Item(TvoInfoDbOptTime).Value() = 0.0;
        WriteOptimizerTime(tools_, LogSrcNodeOptimizer, dbInfo_.Item(TvoInfoDbOptTime).Value());
    }
    TVO_CATCH
}

// Solves the transformed problem, either in long double from the start or in double with a
// possible continuation in long double. Flags become true only through a double run with status 0.
// Statuses go through RecordStatus, where a later non-zero status replaces an earlier one and a
// zero changes nothing.
void NodeOptimizer::Solve(LpTransform& transform, bool quad, bool startPoint) {
    TVO_TRY {
        CallbackHandle handle = MakeHandle(transform.GetIntInfo(), transform.GetDbInfo(), &tools_);
        FakeRowColData fakeCons(*transform.GetConsData(), 0);
        FakeRowColData fakeVars(*transform.GetVarsData(), 1);
        auto runQuad = [&](Simplex<double>* from) {
            // Has to run before the simplex below is built over the transform's long double factor
            // and solution.
            PrepareQuad(transform);
            Simplex<long double> simplex(
                &tools_, &tools_.GetLog(), transform.GetNumCons(), transform.GetNumVars(),
                transform.GetIntParams(), transform.GetDbParams(), &fakeCons, &fakeVars,
                transform.GetObjConst(), transform.GetMatrixCols(), transform.GetMatrixRows(),
                transform.GetSimHistory(), transform.GetLuQuad(), transform.GetSolQuad(),
                transform.GetIntInfo(), transform.GetDbInfo(), &transform, callback_, &handle,
                callbackUserData_, from != nullptr, false);
            // A given simplex means that the long double run continues a double run. Without one
            // it starts on its own, with nothing marked valid.
            if (from != nullptr) {
                // The continued run takes its state from the double simplex, so the flags, the hot
                // start and the original data set in the other branch are not set here.
                simplex.SimUpdateNonInputs(*from);
            } else {
                simplex.SetPrimValid(false);
                simplex.SetDualValid(false);
                simplex.SetLuValid(false);
                simplex.SetHotStart(startPoint);
                simplex.SetOrgRowColData(transform.GetConsData(), transform.GetVarsData());
            }
            simplex.SetIsQuad();
            // The long double run shares the tightening storage and the perturbation memo with the
            // double run, but gets no dual check memo.
            simplex.SetBoundTightSpares(Spares());
            simplex.SetPerturbMemo(keptStores_ != nullptr ? &keptStores_->perturb : nullptr);
            simplex.Optimize();
            // The recorded bounds must be copied while the simplex still exists and the column
            // factors of the scaling are still at hand.
            StageTightenings(simplex, transform.GetScaleVars());
            RecordStatus(forcedStatus_ != 0 ? forcedStatus_ : simplex.GetStatus());
            // Recorded after the simplex status on purpose of order: the last non-zero status
            // wins, so a failed copy back ends as numerical trouble even if the simplex reported
            // something else.
            if (!CopyBackFromQuad(transform)) RecordStatus(TvoRetNumerical);
        };

        if (quad) {
            // A long double run never sets the flags, so clearing them here makes the caller read
            // false for all three.
            ClearFlags();
            runQuad(nullptr);
            return;
        }

        Simplex<double> simplex(&tools_, &tools_.GetLog(), transform.GetNumCons(), transform.GetNumVars(),
                                transform.GetIntParams(), transform.GetDbParams(), &fakeCons, &fakeVars,
                                transform.GetObjConst(), transform.GetMatrixCols(), transform.GetMatrixRows(),
                                transform.GetSimHistory(), transform.GetLu(), transform.GetSol(),
                                transform.GetIntInfo(), transform.GetDbInfo(), &transform, callback_, &handle,
                                callbackUserData_, false, false);
        simplex.SetPrimValid(primValid_);
        simplex.SetDualValid(dualValid_);
        simplex.SetLuValid(luValid_);
        simplex.SetHotStart(startPoint);
        simplex.SetOrgRowColData(transform.GetConsData(), transform.GetVarsData());
        simplex.SetBoundTightSpares(Spares());
        simplex.SetPerturbMemo(keptStores_ != nullptr ? &keptStores_->perturb : nullptr);
        simplex.SetDualCheckMemo(keptStores_ != nullptr ? &keptStores_->dualCheck : nullptr);
        simplex.Optimize();
        StageTightenings(simplex, transform.GetScaleVars());
        const int status = forcedStatus_ != 0 ? forcedStatus_ : simplex.GetStatus();
        if (status == 0) {
            // Taken over for the caller, but only provisionally: Optimize clears them again if a
            // scaling or dualization is undone, and CleanUp clears them too.
            primValid_ = simplex.GetPrimValid();
            dualValid_ = simplex.GetDualValid();
            luValid_ = simplex.GetLuValid();
        } else {
            // After a non-zero status, neither the caller nor a long double run continuing from
            // this simplex may treat its state as valid.
            ClearFlags();
            simplex.SetPrimValid(false);
            simplex.SetDualValid(false);
            simplex.SetLuValid(false);
            RecordStatus(status);
        }
        if (simplex.GetSwitchToQuad()) {
            // Needed even after status 0, where the flags were just set from the double run: the
            // long double run replaces that result.
            ClearFlags();
            simplex.SetPrimValid(false);
            simplex.SetDualValid(false);
            simplex.SetLuValid(false);
            tools_.Logs(TvoStrInfo, LogSrcNodeOptimizer, false)
                << L"Improving numerical precision" << std::endl;
            // The request is cleared before this simplex serves as the source of the continued
            // run.
            simplex.ClearSwitchToQuad();
            runQuad(&simplex);
        }
    }
    TVO_CATCH
}

// Solves the untransformed node LP once more in long double, starting from the solution left by
// the undone transforms. The perturbation level is set to 0 in the parameter table and is not set
// back here. Solution and factor parameters travel from the double objects to the long double ones
// before the solve and back after it. The flags stay false, so the next solve gets no warm start
// from them.
void NodeOptimizer::CleanUp(bool quad, bool startPoint) {
    TVO_TRY {
        tools_.Logs(TvoStrInfo, LogSrcNodeOptimizer, false) << L"Solution needs cleaning" << std::endl;
        intParams_.GetElem(TvoPrmIntSimPerturbLevel).Get(ParamCur) = 0;
        FakeRowColData fakeCons(consData_, 0);
        FakeRowColData fakeVars(varsData_, 1);
        CallbackHandle handle = MakeHandle(&intInfo_, &dbInfo_, &tools_);
        ClearFlags();
        if (!quad)
            tools_.Logs(TvoStrInfo, LogSrcNodeOptimizer, false)
                << L"Improving numerical precision" << std::endl;
        luQuad_.SetDim(numCons_);
        solQuad_.Copy(sol_, false);
        luQuad_.CopyParams(lu_);
        {
            Simplex<long double> simplex(&tools_, &tools_.GetLog(), numCons_, numVars_, &intParams_,
                                         &dbParams_, &fakeCons, &fakeVars, objConst_, &matrixCols_,
                                         &matrixRows_, &simHistory_, &luQuad_, &solQuad_, &intInfo_, &dbInfo_,
                                         nullptr, callback_, &handle, callbackUserData_, !quad, false);
            simplex.SetOrgRowColData(&consData_, &varsData_);
            simplex.SetIsQuad();
            simplex.SetHotStart(startPoint);
            simplex.ClearUseBoundTight();
            simplex.SetRemovePerturbAtOpt();
            simplex.Optimize();
            StageTightenings(simplex, nullptr);
            RecordStatus(forcedStatus_ != 0 ? forcedStatus_ : simplex.GetStatus());
        }
        lu_.CopyParams(luQuad_);
        if (!CopySolFromQuad(sol_, solQuad_)) RecordStatus(TvoRetNumerical);
    }
    TVO_CATCH
}

// Copies the cut-off tightenings out of a simplex that is about to be destroyed. With scaleVars
// null the values are taken as they are. Otherwise a bound is multiplied by its column's factor: a
// recorded 4 with factor 0.5 becomes 2 in the node LP's units.
template <class SimReal>
void NodeOptimizer::StageTightenings(const Simplex<SimReal>& simplex, const double* scaleVars) {
    // All three lists are required. This is also why CommitTightenings can use them without a null
    // check: without them nothing is ever staged.
    if (tightSides_ == nullptr || tightLos_ == nullptr || tightUps_ == nullptr || dualized_) return;
    const int count = simplex.GetNumCutOffBoundTights();
    if (count <= 0) return;
    // A bound recorded on the scaled problem is a bound on x / s_j.
    auto unscaled = [scaleVars](int j, double v) { return scaleVars != nullptr ? v * scaleVars[j] : v; };
    // The three sparse vectors are walked separately because each has its own length and its own
    // indices.
    const SparseVector<char, false>& sides = simplex.GetCutOffKeys();
    const SparseVector<double, false>& los = simplex.GetCutOffLos();
    const SparseVector<double, false>& ups = simplex.GetCutOffUps();
    // The side code is no bound and is therefore not unscaled. Codes 0 to 2 pass through double
    // and back to char without loss.
    for (int p = 0; p < sides.size_; ++p)
        staged_.push_back({0, sides.items_[p].idx, double(sides.items_[p].val)});
    for (int p = 0; p < los.size_; ++p)
        staged_.push_back({1, los.items_[p].idx, unscaled(los.items_[p].idx, los.items_[p].val)});
    for (int p = 0; p < ups.size_; ++p)
        staged_.push_back({2, ups.items_[p].idx, unscaled(ups.items_[p].idx, ups.items_[p].val)});
    // Replaces the count of an earlier simplex of the same solve instead of adding to it.
    stagedCount_ = count;
}

// Writes the staged entries in the order they were recorded, so those of a later simplex are
// applied after those of an earlier one. With nothing staged, the lists and the count stay
// untouched.
void NodeOptimizer::CommitTightenings() {
    TVO_TRY {
        // A solve in numerical trouble is repeated by the caller; what it derived is not trusted.
        if (status_ == TvoRetNumerical) {
            // Leaves before the caller's lists are touched, and reports a count of 0.
            staged_.clear();
            numBoundTights_ = 0;
            return;
        }
        for (const StagedTight& t : staged_) {
            // An index must be a column of the node LP and also fit the target list. With 10
            // variables, 0 to 9 pass and 10 throws. Entries written before the throw stay in the
            // lists.
            if (t.index < 0 || t.index >= numVars_) TVO_THROW(TvoRetPosBug);
            if (t.kind == 0) {
                if (t.index >= tightSides_->dim_) TVO_THROW(TvoRetPosBug);
                tightSides_->ChangeIdx(t.index, static_cast<char>(t.value));
            } else {
                SparseVector<double, false>& list = t.kind == 1 ? *tightLos_ : *tightUps_;
                if (t.index >= list.dim_) TVO_THROW(TvoRetPosBug);
                list.ChangeIdx(t.index, t.value);
            }
        }
        if (!staged_.empty()) numBoundTights_ = stagedCount_;
        staged_.clear();
    }
    TVO_CATCH
}

// The template body lives in this file, so other translation units can link only to the precisions
// instantiated here.
template void NodeOptimizer::StageTightenings(const Simplex<double>&, const double*);
template void NodeOptimizer::StageTightenings(const Simplex<long double>&, const double*);

}  // namespace tvo

// Tree worker: the node-LP solve. Tunes the worker's parameter copies for a node solve and puts
// them back on every path, warm-starts from the kept basis, retries numerical trouble with more
// stable settings, tries the rounding heuristics on an optimal point and copies the result back.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "branchselect/branch.h"
#include "heuristic/heuristics.h"
#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "memmanager/memstl.h"
#include "mip/domainpropagation.h"
#include "optimize/nodeoptimize.h"
#include "rowcol/rowcoldata.h"
#include "simplex/lu/lu.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "solution/solmeasures.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "tree/nodelpretry.h"
#include "tree/openintegeritem.h"
#include "tree/rowresiduals.h"
#include "tree/treeworker.h"
#include "tree/treeworker_nodesolve.h"
#include "vector/sparsevector.h"

namespace tvo {

namespace {

constexpr double kCutOffMargin = 1e-8;
// How far below the node LP's objective its proven bound may lie, relative to the objective,
// before the LP is solved again with the dual tolerance tightened by the factor (not below the
// smallest tolerance the parameter takes).
constexpr double kBoundSlack = 1e-9;
// The tightened dual tolerance lies at most this share of the smallest dual that leaves the bound
// unproven, so that the solve again refuses that dual.
constexpr double kBelowCarrying = 0.5;
// The least dual tolerance taken below such a dual at a node whose integer items are all fixed,
// lower than the general floor: a dual near 5e-11 on a row of wide reach can leave a bound several
// units unproven, and no split is left there to examine the points below the LP point. (Where an
// integer item is open, the split at the point does.) A solve again the rows' scale cannot settle
// is capped and leaves the first optimum standing.
constexpr double kNoSplitLeftFloor = 1e-12;
constexpr long long kTightIterPerItem = 2;
constexpr long long kTightIterBase = 50;

// A tolerance tightened for a solve again, and that solve's iteration cap: the few pivots it
// needs, so that a run the rows' scale cannot settle is cut short.
void Tighten(double& tol) {
    tol = TightenedTolerance(tol);
}
// The dual tolerance of the solve again of an optimum whose bound is unproven: tightened as
// above, and when that still takes the smallest wrong-signed dual that alone leaves more than the
// slack unproven (carrying), taken below it, as a tolerance that takes that dual ends on the same
// basis. On a row whose activity can move by 5e10 a dual of 7.7e-10 leaves 40 unproven, and the
// tolerance tightened from 1e-6 by the factor alone, 1e-9, takes it.
void TightenBelow(double& tol, double carrying, double floor) {
    Tighten(tol);
    if (carrying <= tol) {
        tol = std::max(floor, kBelowCarrying * carrying);
    }
}
void CapTightIterations(int& maxIter, int lpRows, int lpVars) {
    maxIter = static_cast<int>(std::min<long long>(
        maxIter, kTightIterPerItem * (static_cast<long long>(lpRows) + lpVars) + kTightIterBase));
}
constexpr double kFewIterPerNode = 200.0;
constexpr int kTimerSolve = 0;
constexpr int kTimerRounding = 3;

// w[k] = (down[k] + w[k] + up[k]) / 3: two entries per operation, each lane the scalar
// operations in their order, so the weights are the same.
void BlendWeights(int n, const double* down, const double* up, double* w) {
    int k = 0;
#if defined(__SSE2__)
    const __m128d three = _mm_set1_pd(3.0);
    for (; k + 2 <= n; k += 2) {
        const __m128d sum =
            _mm_add_pd(_mm_add_pd(_mm_loadu_pd(down + k), _mm_loadu_pd(w + k)), _mm_loadu_pd(up + k));
        _mm_storeu_pd(w + k, _mm_div_pd(sum, three));
    }
#endif
    for (; k < n; ++k) w[k] = (down[k] + w[k] + up[k]) / 3.0;
}

NodeSolveObserver g_nodeSolveObserver = nullptr;
void* g_nodeSolveObserverUser = nullptr;

void Observe(NodeOptimizer& optimizer, bool after) {
    if (g_nodeSolveObserver != nullptr) g_nodeSolveObserver(optimizer, after, g_nodeSolveObserverUser);
}

// The parameters a node solve tunes; the saved values go back once, at the latest when the
// object goes out of scope, so that no path leaves a tuned value behind.
class NodeSolveParams {
public:
    NodeSolveParams(Param<int>& intParam, Param<double>& dbParam) : intParam_(intParam), dbParam_(dbParam) {
        for (std::size_t k = 0; k < kInts.size(); ++k) ints_[k] = Int(kInts[k]);
        for (std::size_t k = 0; k < kDbs.size(); ++k) dbs_[k] = Db(kDbs[k]);
    }
    NodeSolveParams(const NodeSolveParams&) = delete;
    NodeSolveParams& operator=(const NodeSolveParams&) = delete;
    ~NodeSolveParams() { Restore(); }

    int& Int(TvoParamInt p) { return intParam_.GetElem(p).Get(ParamCur); }
    double& Db(TvoParamDb p) { return dbParam_.GetElem(p).Get(ParamCur); }
    double SavedMarko() const { return dbs_[1]; }
    double SavedTolPrim() const { return dbs_[4]; }

    void Restore() {
        if (restored_) return;
        restored_ = true;
        for (std::size_t k = 0; k < kInts.size(); ++k) Int(kInts[k]) = ints_[k];
        for (std::size_t k = 0; k < kDbs.size(); ++k) Db(kDbs[k]) = dbs_[k];
    }

private:
    static constexpr std::array<TvoParamInt, 13> kInts{
        TvoPrmIntSimMaxIter,  TvoPrmIntSimQuadPrecision,   TvoPrmIntInternal1,
        TvoPrmIntInternal3,   TvoPrmIntSimPerturbLevel,    TvoPrmIntSimShifting,
        TvoPrmIntSimScale,    TvoPrmIntSimScaleHotstart,   TvoPrmIntSimUseQuadInf,
        TvoPrmIntSimLogLevel, TvoPrmIntLogNoModuleMessage, TvoPrmIntSimProb,
        TvoPrmIntObjSense};
    static constexpr std::array<TvoParamDb, 5> kDbs{TvoPrmDbSimObjUpCut, TvoPrmDbSimTolMarko,
                                                    TvoPrmDbSimTimeLimit, TvoPrmDbSimTolDual,
                                                    TvoPrmDbSimTolPrim};
    Param<int>& intParam_;
    Param<double>& dbParam_;
    std::array<int, kInts.size()> ints_{};
    std::array<double, kDbs.size()> dbs_{};
    bool restored_ = false;
};

// The node-LP columns' branch weights, kept while a solve uses blended ones and put back once.
// The copy goes to the worker's own vector rather than one borrowed from the size-managed pools:
// the solve may dualize the node LP, which resizes those pools and would find a borrowed vector
// still out. The worker's vector keeps its capacity, so a solve allocates nothing for it.
class BranchWeightsKeeper {
public:
    BranchWeightsKeeper(TvoVector<double>& kept, RowColData& vars, int cols) : kept_(kept), vars_(vars) {
        const double* w = vars_.GetBranchWeights();
        kept_.assign(w, w + std::max(cols, 0));
    }
    BranchWeightsKeeper(const BranchWeightsKeeper&) = delete;
    BranchWeightsKeeper& operator=(const BranchWeightsKeeper&) = delete;
    ~BranchWeightsKeeper() { Restore(); }
    void Restore() {
        if (restored_) return;
        restored_ = true;
        std::copy(kept_.begin(), kept_.end(), vars_.GetBranchWeightsRW());
    }

private:
    TvoVector<double>& kept_;
    RowColData& vars_;
    bool restored_ = false;
};

// Whether each of the first n columns has both bounds.
bool AllColumnsBounded(const RowColData& vars, int n) {
    const char* keys = vars.GetKeys();
    for (int j = 0; j < n; ++j)
        if (keys[j] != TvoBndRa && keys[j] != TvoBndFx) return false;
    return true;
}

}  // namespace

void SetNodeSolveObserver(NodeSolveObserver observer, void* user) {
    g_nodeSolveObserver = observer;
    g_nodeSolveObserverUser = user;
}

OptimizeRet TreeWorker::Optimize(long long iterLimit, double cutoff, long long& iterations, double& objValue,
                                 bool& primFeas, bool& dualFeas, bool quiet, bool usePrimValid,
                                 bool useDualValid, bool useLuValid, bool quadPrecision, bool internalFlag,
                                 int perturbLevel, bool shifting, int scale, int scaleHotstart,
                                 int numericLevel, bool inCompressedSpace, int roundingLevel,
                                 bool useIncumbentCutoff) {
    TVO_TRY {
        StartTimer(kTimerSolve);
        keptGap_.valid = false;
        const double perNode = static_cast<double>(StatGetInt(TreeWorkerStatItemIntSimIter, false)) /
                               static_cast<double>(StatGetInt(TreeWorkerStatItemIntNodesSolved, false) + 1);
        const bool collect =
            lpBndChangeKeys_ != nullptr && lpBndChangeLo_ != nullptr && lpBndChangeUp_ != nullptr;
        if (collect) {
            lpBndChangeKeys_->Clear();
            lpBndChangeLo_->Clear();
            lpBndChangeUp_->Clear();
        }
        lpBndChangeCount_ = 0;
        if (IsRootNode() || perNode < kFewIterPerNode) internalFlag = false;
        if (inCompressedSpace)
            ComSetUpBasIdx();
        else
            ComCopySol2Compression(true);
        if (lpSol_->GetNumCons() != lpCons_ + numLpCuts_ || lpSol_->GetNumVars() != lpVars_)
            TVO_THROW(TvoRetPosBug);
        usePrimValid = usePrimValid && primValid_;
        useDualValid = useDualValid && dualValid_;
        useLuValid = useLuValid && luValid_;
        const double incumbentCutoff = StatGetDb(TreeWorkerStatItemDbCutOff);
        if (useIncumbentCutoff && incumbentCutoff < cutoff) cutoff = incumbentCutoff;

        // Blended branch weights for the dual simplex's perturbation and pricing.
        const int lpRows = lpCons_ + numLpCuts_;
        BranchWeightsKeeper keptWeights(keptBranchWeights_, *lpVarsData_, lpVars_);
        {
            // Scored in blocks through buffers on the stack: nothing is allocated per solve.
            constexpr int kBlock = 64;
            int items[kBlock];
            double down[kBlock];
            double up[kBlock];
            double* w = lpVarsData_->GetBranchWeightsRW();
            for (int first = 0; first < lpVars_; first += kBlock) {
                const int n = std::min(kBlock, lpVars_ - first);
                for (int k = 0; k < n; ++k)
                    items[k] = numCons_ + lpPermVars_[static_cast<std::size_t>(first + k)];
                branch_->GetBranchScoresPlain(0, n, items, 1.0, down, up);
                BlendWeights(n, down, up, w + first);
            }
        }
        objValue = 0.0;
        primFeas = dualFeas = false;

        // Read before the node solve turns the sense to minimization.
        const bool maximize = intParam_.GetElem(TvoPrmIntObjSense).Get(ParamCur) == TvoObjSenseMax;
        NodeSolveParams params(intParam_, dbParam_);
        const double mipTimeLimit = dbParam_.GetElem(TvoPrmDbMipTimeLimit).Get(ParamCur);
        if (mipTimeLimit < DBL_MAX) {
            params.Db(TvoPrmDbSimTimeLimit) = std::max(0.0, mipTimeLimit - MipTime());
        }
        params.Int(TvoPrmIntSimMaxIter) =
            static_cast<int>(std::clamp<long long>(iterLimit, 0, static_cast<long long>(INT_MAX)));
        // The node LP is the minimization the search works on, and the cut-off is in its terms: a
        // maximization's sense would make the simplex compare the negated objective with it.
        params.Int(TvoPrmIntObjSense) = TvoObjSenseMin;
        params.Db(TvoPrmDbSimObjUpCut) = cutoff;
        params.Int(TvoPrmIntSimUseQuadInf) = 0;
        params.Int(TvoPrmIntSimQuadPrecision) = quadPrecision ? 1 : 0;
        params.Int(TvoPrmIntInternal1) = params.Int(TvoPrmIntInternal3) = internalFlag ? 1 : 0;
        params.Int(TvoPrmIntSimPerturbLevel) = perturbLevel >= 0           ? perturbLevel
                                               : perNode > kFewIterPerNode ? 51
                                                                           : 50;
        params.Int(TvoPrmIntSimShifting) = shifting ? 1 : 0;
        params.Int(TvoPrmIntSimScale) = scale;
        params.Int(TvoPrmIntSimScaleHotstart) = scaleHotstart;
        params.Int(TvoPrmIntLogNoModuleMessage) = 1;
        params.Int(TvoPrmIntSimObjCutNoSol) = 1;
        if (quiet) params.Int(TvoPrmIntSimLogLevel) = 0;
        if (lpRows < 2 * lpVars_) params.Int(TvoPrmIntSimProb) = TvoSimProbPrim;
        if (numericLevel > 5) params.Db(TvoPrmDbSimTolMarko) = std::min(0.7, 2.0 * params.SavedMarko());
        if (tightSolve_) {
            // A node's integral optimum missed a row as given: both tolerances tightened, as the
            // simplex's end takes values within either.
            Tighten(params.Db(TvoPrmDbSimTolPrim));
            Tighten(params.Db(TvoPrmDbSimTolDual));
            CapTightIterations(params.Int(TvoPrmIntSimMaxIter), lpRows, lpVars_);
        }
        if (scaledSolve_) {
            // Unscaled, a row of activity near 1e8 can keep a dual of the wrong sign that no
            // tolerance the simplex takes brings in: on tighter ones its pivots cycle back to the
            // basis they left. Scaled, the simplex prices the row in its own measure.
            params.Int(TvoPrmIntSimScale) = 1;
            params.Int(TvoPrmIntSimScaleHotstart) = 1;
        }

        // The simplex divides the objective it reports by this factor: the scale divisor gives the
        // user's magnitude and, for a maximization solved as its negated minimization, a negative
        // factor gives the user's sign. The cut-off is compared in the minimization's terms.
        const double reportFactor = StatGetDb(TreeWorkerStatItemDbObjScale) * (maximize ? -1.0 : 1.0);
        auto solve = [&](bool first, bool randomScale) {
            NodeOptimizer opt(*lpTools_, lpRows, lpVars_, intParam_, dbParam_, *lpConsData_, *lpVarsData_,
                              lpObjConst_, *lpMatrixByCol_, *lpMatrixByRow_, simHistory_, *lu_, *luQuad_,
                              *lpSol_, *lpSolQuad_, intInfo_, dbInfo_, optimizeCallback_,
                              optimizeCallbackUserData_);
            opt.SetObjFactor(reportFactor);
            opt.SetKeptStores(nodeSolveStores_.get());
            if (first) {
                if (collect) opt.SetBoundTightOutputs(lpBndChangeKeys_, lpBndChangeLo_, lpBndChangeUp_);
                opt.SetPrimValid(usePrimValid ? 1 : 0);
                opt.SetDualValid(useDualValid ? 1 : 0);
                opt.SetLuValid(useLuValid ? 1 : 0);
            }
            opt.SetRandomScale(randomScale ? 1 : 0);
            Observe(opt, false);
            opt.Optimize();
            Observe(opt, true);
            if (first) {
                if (collect) lpBndChangeCount_ = opt.GetNumBoundTights();
                luValid_ = opt.GetLuValid();
                primValid_ = opt.GetPrimValid();
                dualValid_ = opt.GetDualValid();
            }
            return opt.GetStatus();
        };
        // More stable settings for a solve again after numerical trouble.
        auto stable = [&](double minMarko) {
            params.Int(TvoPrmIntSimQuadPrecision) = 1;
            params.Int(TvoPrmIntInternal1) = params.Int(TvoPrmIntInternal3) = 1;
            params.Int(TvoPrmIntSimPerturbLevel) = 60;
            params.Int(TvoPrmIntSimShifting) = 1;
            params.Int(TvoPrmIntSimScale) = 1;
            params.Int(TvoPrmIntSimScaleHotstart) = 1;
            params.Db(TvoPrmDbSimTolMarko) = std::min(0.6, std::max(minMarko, params.SavedMarko()));
        };

        int status = solve(true, false);
        // The re-solve of a node whose integral optimum the solution check refused: an optimum
        // the dual simplex accepted after its failed optimality tests, whose rows still miss
        // their columns, is numerical trouble, and the stable settings below solve it again.
        if (tightSolve_ && status == 0 && lpSol_->GetSolStatus() == TvoSolStatOpt &&
            !RowResidualsWithin(lpRows, *lpMatrixByRow_, *lpSol_, kRowResidualTols * params.SavedTolPrim()))
            status = TvoRetNumerical;
        if (status == TvoRetNumerical) {
            primValid_ = dualValid_ = luValid_ = false;
            if (numericLevel > 4) {
                stable(0.15);
                status = solve(false, false);
                if (status == TvoRetNumerical) {
                    stable(0.3);
                    status = solve(false, true);
                }
                if (status == TvoRetNumerical) {
                    lpSol_->Undefine();
                    status = solve(false, false);
                }
                // A small-pivot retry that failed in an earlier solve leaves the pivot tolerance
                // raised for the solves after it, up to 8e-7 from 1e-9. A node LP whose only way
                // to its verdict is a smaller entry (a row logical's -6.6e-11 on a range of 1.8e7)
                // then fails every solve above, feasible or not: once more from scratch at the
                // tolerance the search was given. Later solves keep the raised value as before.
                double& tolPivot = dbParam_.GetElem(TvoPrmDbSimTolPivot).Get(ParamCur);
                if (status == TvoRetNumerical && tolPivot > givenTolPivot_) {
                    const double raised = tolPivot;
                    tolPivot = givenTolPivot_;
                    lpSol_->Undefine();
                    status = solve(false, false);
                    tolPivot = raised;
                }
                primValid_ = dualValid_ = luValid_ = false;
            }
        }
        // With every column bounded the node LP has no ray: a claim of one (seen on rows with
        // entries near 1e9) is numerical trouble. One solve from scratch on stable settings, and
        // a second claim is reported as such, never as an unbounded node that closes the search.
        if (status != TvoRetNumerical && lpSol_->GetSolStatus() == TvoSolStatDualInf &&
            AllColumnsBounded(*lpVarsData_, lpVars_)) {
            stable(0.3);
            lpSol_->Undefine();
            status = solve(false, false);
            primValid_ = dualValid_ = luValid_ = false;
            if (lpSol_->GetSolStatus() == TvoSolStatDualInf) status = TvoRetNumerical;
        }
        // The objective and proven bound of an optimum that is not solved again: the end below
        // reads them off the same point and tables, which nothing writes in between.
        bool keptBound = false;
        double keptObj = 0;
        double keptProven = 0;
        // An optimum whose duals keep the wrong sign within the tolerance on items of wide reach
        // may lie above points of the node LP by far more than any gap: it is solved once more
        // from its basis with a tighter dual tolerance, which pivots those items in.
        if (status == 0 && lpSol_->IsDefined() && lpSol_->GetSolStatus() == TvoSolStatOpt) {
            const double z = lpSol_->GetPrimalObj(lpRows, lpVars_, *lpConsData_, *lpVarsData_, lpObjConst_);
            const double zProven = LpSolBound(z);
            if (!(z - zProven > kBoundSlack * std::max(1.0, std::fabs(z)))) {
                keptBound = true;
                keptObj = z;
                keptProven = zProven;
            } else {
                // A tolerance the rows' scale cannot hold ends in numerical trouble or runs on:
                // the first optimum then stands, taken at the bound its duals prove.
                Sol<double> first(tools_.get());
                first.Copy(*lpSol_, false);
                double& tolDual = params.Db(TvoPrmDbSimTolDual);
                int& maxIter = params.Int(TvoPrmIntSimMaxIter);
                const double given = tolDual;
                const int givenIter = maxIter;
                double split = 0.0;
                const bool noSplitLeft = WidestOpenIntegerItem(numCons_, numVars_, *localCons_, *localVars_,
                                                               *nodeLpSol_, params.SavedTolPrim(), split) < 0;
                const double floor = noSplitLeft ? kNoSplitLeftFloor : kTightTolFloor;
                const double carrying = WrongSignCarryingDual(
                    lpRows, lpVars_, *lpConsData_, *lpVarsData_, *lpMatrixByRow_, *lpSol_,
                    kBoundSlack * std::max(1.0, std::fabs(z)), floor / kBelowCarrying);
                TightenBelow(tolDual, carrying, floor);
                CapTightIterations(maxIter, lpRows, lpVars_);
                const int again = solve(false, false);
                tolDual = given;
                maxIter = givenIter;
                if (again == 0 && lpSol_->GetSolStatus() == TvoSolStatOpt)
                    status = again;
                else
                    lpSol_->Copy(first, false);
                // The kept flags told of the first solve's end, not of this one's.
                primValid_ = dualValid_ = luValid_ = false;
            }
        }
        if (!lpSol_->IsDefined()) TVO_THROW(TvoRetPosBug);

        OptimizeRet result = OptimizeRetUnknown;
        switch (status) {
            case TvoRetNumerical:
                result = OptimizeRetNumerical;
                break;
            case TvoRetTimeLimit:
                result = OptimizeRetTimeLimit;
                break;
            case TvoRetObjLimit:
                result = OptimizeRetCutOff;
                break;
            case TvoRetUserTerm:
                result = OptimizeRetUserTerm;
                break;
            case TvoRetSimIterLimit:
                result = OptimizeRetIterLimit;
                break;
            default:
                break;
        }
        const TvoSolStatus solStatus = lpSol_->GetSolStatus();
        switch (solStatus) {
            case TvoSolStatOpt:
                primFeas = dualFeas = true;
                if (result == OptimizeRetUnknown) result = OptimizeRetOptimal;
                break;
            case TvoSolStatPrimFeas:
                primFeas = true;
                break;
            case TvoSolStatDualFeas:
                dualFeas = true;
                break;
            case TvoSolStatPrimInf:
                if (result == OptimizeRetUnknown) result = OptimizeRetPrimInf;
                break;
            case TvoSolStatDualInf:
                if (result == OptimizeRetUnknown) result = OptimizeRetDualInf;
                break;
            default:
                break;
        }
        iterations = intInfo_.Item(TvoInfoIntSimIter).Value();
        double bound = objValue;
        if (solStatus == TvoSolStatOpt || solStatus == TvoSolStatPrimFeas ||
            solStatus == TvoSolStatDualFeas) {
            objValue = keptBound
                           ? keptObj
                           : lpSol_->GetPrimalObj(lpRows, lpVars_, *lpConsData_, *lpVarsData_, lpObjConst_);
            // The cut-off and the caller's node bound take what the duals prove: an optimum within
            // the dual tolerance may lie above points of the node LP by far more than the gap.
            // Where a wrong-signed item may move without limit there is no finite bound to take:
            // the value stays the LP's own, as minus infinity would run on into the pseudo costs
            // and the dive scores (inf - inf) of every node below.
            const double proven = !dualFeas ? objValue : keptBound ? keptProven : LpSolBound(objValue);
            // The last LpSolBound read the final point: the kept one's, or the one just made.
            keptGap_.valid = dualFeas;
            bound = proven > -DBL_MAX ? proven : objValue;
            // A user stop stays a user stop whatever the objective.
            if (result != OptimizeRetCutOff && result != OptimizeRetUserTerm && dualFeas &&
                bound > cutoff - kCutOffMargin)
                result = OptimizeRetCutOff;
        }
        params.Restore();
        StopTimer(kTimerSolve);

        if (useIncumbentCutoff && result == OptimizeRetOptimal && roundingLevel > 0) {
            StartTimer(kTimerRounding);
            // Only a rounding that finds nothing leaves the point and the pool as they were.
            if (HeuristicsRounding(roundingLevel, numCons_, numVars_, lpRows, lpVars_, *lpConsData_,
                                   *lpVarsData_, *lpMatrixByCol_, *lpMatrixByRow_, lpObjConst_, *lpSol_,
                                   objValue) != HeuRetNone)
                keptGap_.valid = false;
            StopTimer(kTimerRounding);
        }

        objValue = bound;
        ComCopySol2Original();
        const Sol<double>& node = *nodeLpSol_;
        for (int i = 0; i < numCons_; ++i) {
            const double v = node.GetXs()[i];
            rowMaxBnd_[static_cast<std::size_t>(i)] = std::max(rowMaxBnd_[static_cast<std::size_t>(i)], v);
            rowMinBnd_[static_cast<std::size_t>(i)] = std::min(rowMinBnd_[static_cast<std::size_t>(i)], v);
        }
        for (int j = 0; j < numVars_; ++j) {
            const double v = node.GetXx()[j];
            varMaxBnd_[static_cast<std::size_t>(j)] = std::max(varMaxBnd_[static_cast<std::size_t>(j)], v);
            varMinBnd_[static_cast<std::size_t>(j)] = std::min(varMinBnd_[static_cast<std::size_t>(j)], v);
        }
        keptWeights.Restore();
        return result;
    }
    TVO_CATCH
}

double TreeWorker::LpSolBound(double primalObj) {
    TVO_TRY {
        const int lpRows = lpCons_ + numLpCuts_;
        const double dualObj = lpSol_->GetDualObj(lpRows, lpVars_, *lpConsData_, *lpVarsData_, lpObjConst_);
        const double allowance =
            WrongSignAllowance(lpRows, lpVars_, *lpConsData_, *lpVarsData_, *lpMatrixByRow_, *lpSol_);
        keptGap_.dualObj = dualObj;
        keptGap_.allowance = allowance;
        return std::max(-DBL_MAX, std::min(primalObj, dualObj) - allowance);
    }
    TVO_CATCH
}

HeuristicRet TreeWorker::HeuristicsRounding(int level, int numCons, int /*numVars*/, int lpRows, int lpCols,
                                            RowColData& lpCons, RowColData& lpVars, Matrix& lpMatrixByCol,
                                            Matrix& lpMatrixByRow, double objConst, Sol<double>& lpSol,
                                            double lpObj) {
    TVO_TRY {
        if (level < 1) return HeuRetNone;
        Tools& tools = *lpTools_;
        const double tolInt = dbParam_.GetElem(TvoPrmDbMipTolInt).Get(ParamCur);
        const double bound =
            std::min(StatGetDb(TreeWorkerStatItemDbIncumbent), StatGetDb(TreeWorkerStatItemDbCutOff));
        const int* permCons = GetLpPermCons().data();
        const int* permVars = GetLpPermVars().data();
        DomainPropagation& dp = GetDomainPropagation();
        SmartPtrPool<int> posPool(&tools, 0, __FILE__, __LINE__);
        SmartPtrPool<double> fracPool(&tools, 0, __FILE__, __LINE__);
        int* positions = posPool.GetPtr();
        double* fractions = fracPool.GetPtr();
        int count = 0;
        // The column lock counts depend on the rows and the propagation only: the heuristics of
        // this call share them.
        SmartPtrPool<int> upLocksPool(&tools, 1, __FILE__, __LINE__);
        SmartPtrPool<int> downLocksPool(&tools, 1, __FILE__, __LINE__);
        int* upLocks = upLocksPool.GetPtr();
        int* downLocks = downLocksPool.GetPtr();
        // -1: not counted yet (fill_n, not memset: the pools hand out no array for no columns).
        std::fill_n(upLocks, lpCols, -1);
        std::fill_n(downLocks, lpCols, -1);
        // A fresh copy of the LP point for each heuristic; a heuristic that gives up without a
        // rounding leaves its copy untouched for the next one. The fractional list depends only on
        // the LP point, which the heuristics read but never write, so it is listed again only
        // after the point took a rounding's result. The roundings write only the keys and the
        // primal values, so after the first copy only those are copied back.
        roundSol_->Copy(lpSol, false);
        bool untouchedCopy = true;
        auto prepare = [&](bool relist) {
            if (!untouchedCopy) roundSol_->RestorePrimal(lpSol);
            untouchedCopy = false;
            if (relist) roundSol_->GetFracBasicList(lpCons, lpVars, &count, positions, fractions, tolInt);
        };
        // A rounded point enters the pool when it beats the incumbent and the cutoff.
        auto offer = [&](SolFound method) {
            const double v = roundSol_->GetPrimalObj(lpRows, lpCols, lpCons, lpVars, objConst);
            if (!(v < bound)) return false;
            AddSol2Pool(*roundSol_, method, v, false, true, true, true);
            return true;
        };

        HeuristicRet result = HeuRetNone;
        prepare(true);
        if (count <= 0) return HeuRetNone;
        const HeuristicRet locked =
            LockRounding(tools, numCons, lpRows, lpCols, count, positions, fractions, permCons, permVars,
                         lpCons, lpVars, lpMatrixByCol, *roundSol_, dp, upLocks, downLocks);
        if (locked == HeuRetSolved || locked == HeuRetImproved) {
            lpSol.Copy(*roundSol_, false);
            result = locked;
        } else if (locked == HeuRetFound && offer(SolFoundLockRounding)) {
            result = HeuRetFound;
        }
        if (result == HeuRetSolved || result == HeuRetFound || level < 4) return result;

        // A rounding the LP point took leaves the two records equal, as an untouched copy does.
        untouchedCopy = locked == HeuRetNone || locked == HeuRetImproved;
        prepare(result == HeuRetImproved);
        const int shiftListed = count;
        // Shift rounding writes back only a point that beats the bound, so a refused one leaves
        // the copy untouched for greedy rounding.
        const HeuristicRet shifted =
            ShiftRoundingBelow(tools, dbParam_, lpRows, lpCols, lpCons, lpVars, lpMatrixByCol, lpMatrixByRow,
                               objConst, bound, *roundSol_);
        if (shifted == HeuRetFound && offer(SolFoundShiftRounding)) return HeuRetFound;

        if (shiftListed <= 0) return result;
        // The node solve's objective holds unless the LP point took the lock rounding's result.
        const double objValue =
            result == HeuRetImproved ? lpSol.GetPrimalObj(lpRows, lpCols, lpCons, lpVars, objConst) : lpObj;
        untouchedCopy = shifted != HeuRetFound;
        prepare(false);
        const HeuristicRet greedy = GreedyRounding(
            objValue, bound, dbParam_, lpMatrixByRow, tools, numCons, lpRows, lpCols, count, positions,
            fractions, permCons, permVars, lpCons, lpVars, lpMatrixByCol, *roundSol_, dp, upLocks, downLocks);
        if (greedy == HeuRetFound && offer(SolFoundGreedyRounding)) result = HeuRetFound;
        return result;
    }
    TVO_CATCH
}

}  // namespace tvo

// Tree worker: the processing of one node from its set-up to the branching decision. The passes
// propagate, solve the node LP, run heuristics and cut rounds until a result ends the node.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "branchselect/branch.h"
#include "branchselect/branchlog.h"
#include "cuts/cutpool/cutqueue.h"
#include "logging/log.h"
#include "mip/domainpropagation.h"
#include "mip/gaptolerances.h"
#include "mip/inference.h"
#include "mip/logics.h"
#include "mip/pseudocost.h"
#include "rowcol/rowcolbounds.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/tools.h"
#include "tree/debugsolout.h"
#include "tree/node.h"
#include "tree/nodelpretry.h"
#include "tree/nodesequence_phase.h"
#include "tree/openintegeritem.h"
#include "tree/treeworker.h"
#include "tree/treeworker_callback.h"
#include "vector/sparsevector.h"

namespace tvo {

namespace {

constexpr double kBoundTestTol = 1e-12;
constexpr double kImproveTol = 1e-6;
constexpr double kExtractTol = 1e-10;
constexpr long long kLargest = LLONG_MAX;
constexpr int kTimerNode = 8;
constexpr int kTimerResolve = 6;
constexpr int kBranchRetNumerical = 11;

// Where the pass goes next; the names follow the steps of one pass.
enum class NodeStep {
    PassStart,
    PassPropagation,
    LpBeforeSolve,
    LpSolve,
    ReadyCheck,
    EndOfPassHeuristic,
    EndOfPass,
    Branching,
    CutStep,
    CloseLp,
    Finish
};

// The node step's name in the debug checks' verdict lines.
const wchar_t* NodeStepName(NodeStep step) {
    switch (step) {
        case NodeStep::PassStart:
            return L"node set-up (global bounds, reduced cost strengthening, bound propagation)";
        case NodeStep::PassPropagation:
            return L"node presolve (bound propagation)";
        case NodeStep::LpBeforeSolve:
        case NodeStep::LpSolve:
            return L"node LP";
        case NodeStep::ReadyCheck:
        case NodeStep::EndOfPassHeuristic:
        case NodeStep::EndOfPass:
            return L"heuristics and node probing";
        case NodeStep::Branching:
            return L"branching (strong branching, probing lookahead)";
        case NodeStep::CutStep:
            return L"cut step";
        case NodeStep::CloseLp:
            return L"node LP close";
        case NodeStep::Finish:
            break;
    }
    return L"node end";
}

int CutRoundLimit(int setting) {
    switch (setting) {
        case TvoMipCutsMinimum:
            return 2;
        case TvoMipCutsMedium:
            return 5;
        case TvoMipCutsAggressive:
            return 10;
        case TvoMipCutsAuto:
            return 8;
        default:
            return 0;
    }
}

int LocalCutRoundCap(int setting) {
    switch (setting) {
        case TvoMipCutsMinimum:
            return 2;
        case TvoMipCutsMedium:
            return 5;
        case TvoMipCutsAggressive:
            return 6;
        default:
            return 0;
    }
}

double PoolBest(SolutionPool& pool) {
    return pool.GetSize() > 0 ? pool.GetObj(0) : DBL_MAX;
}

enum class HeuTable { BeforeSolve, EndOfPass, AfterSolve, NewIncumbent, CutStep };

// What a branching outcome that ends the node makes of the node's result.
BasisSelectRet NodeResultOfBranching(int branch) {
    switch (branch) {
        case BranchRetStopped:
            return BasisSelectRetUserTerm;
        case BranchRetTimeLimit:
            return BasisSelectRetTimeLimit;
        case BranchRetInterrupted:
            return BasisSelectRetBranchFailed;
        case BranchRetPruned:
            return BasisSelectRetPruned;
        case BranchRetCutOff:
            return BasisSelectRetCutOff;
        case BranchRetInfeasible:
            return BasisSelectRetInfeasible;
        case BranchRetSolved:
            return BasisSelectRetStrongSolved;
        default:
            TVO_THROW(TvoRetPosBug);
    }
}

}  // namespace

// One run of the node sequence on a worker: the state of the call and its steps. Each step returns
// the step that follows.
class NodeSequence {
public:
    explicit NodeSequence(TreeWorker& w) : w_(w), log_(w.tools_->GetLog()), node_(*w.node_) {}
    BasisSelectRet Run();

private:
    int IntPrm(int p) const { return w_.intParam_.GetElem(p).Get(ParamCur); }
    double DbPrm(int p) const { return w_.dbParam_.GetElem(p).Get(ParamCur); }
    int Callback(TvoWhere where) { return CallWorkerCallback(w_, where, handle_); }
    bool CutOffByBound() {
        return w_.StatGetDb(TreeWorkerStatItemDbNodeLpObj) - kBoundTestTol >
               w_.StatGetDb(TreeWorkerStatItemDbCutOff);
    }
    // Whether the node LP's proven bound reaches the cut-off within the search's gap tolerances.
    bool BoundMeetsCutOff() {
        const double cutoff = w_.StatGetDb(TreeWorkerStatItemDbCutOff);
        return !(cutoff - lpObj_ > 0.0) ||
               WithinGapTolerances(cutoff, lpObj_, w_.StatGetDb(TreeWorkerStatItemDbObjScale),
                                   DbPrm(TvoPrmDbMipTolAbsGap), DbPrm(TvoPrmDbMipTolRelGap));
    }
    bool UpperOrCutoffFinite() {
        return w_.StatGetDb(TreeWorkerStatItemDbIncumbent) < DBL_MAX ||
               w_.StatGetDb(TreeWorkerStatItemDbCutOff) < DBL_MAX;
    }
    bool DebugValid() { return w_.debugSol_ != nullptr && w_.IsDebugSolValid(); }
    [[noreturn]] void InvalidateDebug(int ret);

    bool Entry();
    void SetUp();
    void ExtractLogics();
    void SetUpPropagation();
    DomainPropRet Propagate(int& c1, int& c2, int& c3, int& c4, bool readyToBranch);
    void InferenceOfBranch(int c1, int c2, int c3, int c4);
    // keptGap: called right after the node LP's solve, with nothing written since (see
    // TreeWorker::KeptGapParts).
    bool Strengthen(int& ret, bool keptGap = false);
    void ReadHeuristic(HeuristicRet r, HeuTable t, bool afterFilter);
    void NewIncumbentHeuristics() {
        ReadHeuristic(w_.DoHeuristics(HeuristicWhereNewIncumbent, pass_, 6), HeuTable::NewIncumbent, false);
    }
    void CloseStats();
    void ReadCutResult(CutRet r, bool filtering);

    NodeStep PassStart();
    NodeStep PassPropagation();
    NodeStep LpBeforeSolve();
    NodeStep LpSolve();
    OptimizeRet SolveOnce(bool quiet, long long& iterations);
    bool InfeasibleAtSearchTolerances(bool quiet, long long& iterations);
    void SolveStats(long long iterations, bool resolve);
    NodeStep AfterSolve(OptimizeRet lp, double incumbentBefore);
    // The MIP progress line at the root; with the callback at the log point when asked.
    void ProgressLine(bool withCallback);
    NodeStep ReadyCheck() { return readyToBranch_ ? NodeStep::Branching : NodeStep::EndOfPassHeuristic; }
    NodeStep EndOfPassHeuristic();
    NodeStep EndOfPass();
    NodeStep CutStep();
    NodeStep CloseLp();
    bool SplitAtPoint();
    bool SplitAt(int c, double split);
    NodeStep AfterFailedScaledSolve();
    NodeStep Branching();
    void Finish();

    TreeWorker& w_;
    Log& log_;
    Node& node_;
    // The step running (PassStart also stands for the set-up before the first pass).
    NodeStep step_ = NodeStep::PassStart;
    CallbackHandle handle_{};
    int result_ = 0;
    int pass_ = 0;
    int solves_ = 0;
    bool solvePending_ = false;
    bool retried_ = false;
    // The split at the accepted integral point, kept for a scaled solve again that fails.
    int acceptedSplitItem_ = -1;
    double acceptedSplit_ = 0.0;
    bool propPending_ = false;
    bool readyToBranch_ = false;
    bool finalPass_ = false;
    bool resolveAfterCuts_ = false;
    bool strengthPending_ = false;
    bool continue_ = true;
    int numNumerical_ = 0;
    int numInfeasible_ = 0;
    int numCutOff_ = 0;
    int branchAttempts_ = 0;
    bool root_ = false;
    int passLimit_ = 0;
    int maxCutRounds_ = 0;
    bool cutsOn_ = false;
    int propLevel_ = 0;
    bool propOn_ = false;
    bool strengthOn_ = false;
    double tolPrim_ = 0.0;
    double upper_ = DBL_MAX;
    double lpCutoff_ = DBL_MAX;
    double lpObj_ = 0.0;
    bool dualFeas_ = false;
    int deferredResult_ = 0;  // a branching outcome that ends the node after the end-of-pass heuristic
    int numFrac_ = 0;
    double fracSum_ = 0.0;
    bool requestGenerate_ = false;
    bool requestFilter_ = false;
};

void NodeSequence::InvalidateDebug(int ret) {
    w_.DebugSolCheckAll();
    log_.Logs(TvoStrInfo, LogSrcMip, false)
        << L"Invalidating debug sol by return : " << ret << L" in : " << NodeStepName(step_) << std::endl;
    TVO_THROW(TvoRetPosBug);
}

BasisSelectRet NodeSequence::Run() {
    if (!Entry()) return static_cast<BasisSelectRet>(result_);
    SetUp();
    NodeStep step = result_ != 0 ? NodeStep::Finish : NodeStep::PassStart;
    while (step != NodeStep::Finish) {
        step_ = step;
        switch (step) {
            case NodeStep::PassStart:
                step = PassStart();
                break;
            case NodeStep::PassPropagation:
                step = PassPropagation();
                break;
            case NodeStep::LpBeforeSolve:
                step = LpBeforeSolve();
                break;
            case NodeStep::LpSolve:
                step = LpSolve();
                break;
            case NodeStep::ReadyCheck:
                step = ReadyCheck();
                break;
            case NodeStep::EndOfPassHeuristic:
                step = EndOfPassHeuristic();
                break;
            case NodeStep::EndOfPass:
                step = EndOfPass();
                break;
            case NodeStep::Branching:
                step = Branching();
                break;
            case NodeStep::CutStep:
                step = CutStep();
                break;
            case NodeStep::CloseLp:
                step = CloseLp();
                break;
            case NodeStep::Finish:
                break;
        }
    }
    Finish();
    return static_cast<BasisSelectRet>(result_);
}

// False when the start callback ended the run (no branch log, no finishing step, no end callback).
bool NodeSequence::Entry() {
    if (w_.debugSol_ != nullptr) {
        w_.UpdateDebugSolOnPath();
        if (w_.IsDebugSolValid()) {
            if (!(w_.StatGetDb(TreeWorkerStatItemDbIncumbent) + kImproveTol > w_.debugSolObj_)) {
                w_.debugOnPath_ = false;
            } else {
                DebugSourceScope named(
                    w_, node_.IsRoot() ? L"bounds the root starts with (presolve, restart, set-up)"
                                       : L"bounds the node starts with (global changes since its parent)");
                w_.DebugSolCheckAll();
            }
        }
    }
    if (w_.inDive_.load()) TVO_THROW(TvoRetPosBug);
    if (w_.doTiming_) w_.StartTimer(kTimerNode);
    w_.startCons_->Assign(*w_.localCons_);
    w_.startVars_->Assign(*w_.localVars_);
    if (node_.GetDepth() < 5)
        w_.domainPropagation_->SetTightRefs(nullptr, nullptr, nullptr, nullptr);
    else
        w_.domainPropagation_->SetTightRefs(w_.rowMinBnd_.data(), w_.rowMaxBnd_.data(), w_.varMinBnd_.data(),
                                            w_.varMaxBnd_.data());
    root_ = node_.IsRoot();
    // The node's solutions and counters start before the start callback: a solution the host
    // appends there is one of this node's, counted and taken over by the master.
    w_.StatResetNode(true);
    w_.nodeSolPool_->Clear();
    if (w_.optimizeCallback_ != nullptr) {
        if (Callback(TvoWhereOptMipNodeOptStart) != 0) {
            result_ = BasisSelectRetUserTerm;
            return false;
        }
        if (handle_.nodeResult != 0) {
            result_ = handle_.nodeResult;
            return false;
        }
    }
    return true;
}

void NodeSequence::SetUp() {
    // The per-node cut counters start at 0.
    for (int c = 0; c < TreeWorker::kNumCutMethods; ++c)
        for (int item : {1, 3, 4, 5, 6, 7}) w_.CutStatSetInt(static_cast<CutMethod>(c), item, 0);
    for (int h = 0; h < TreeWorker::kNumHeuristicMethods; ++h) {
        w_.heurStatInt_[static_cast<std::size_t>(h * TreeWorker::kHeuristicStatItems + HeuStatLastPass)] =
            -10000;
        for (int d = 0; d < TreeWorker::kNumDiveSelect; ++d)
            w_.diveStatInt_[static_cast<std::size_t>(
                (h * TreeWorker::kNumDiveSelect + d) * TreeWorker::kHeuristicStatItems + HeuStatLastPass)] =
                -10000;
    }
    ++w_.passCount_;
    w_.branchVars_->clear();
    w_.branch_->ResetHistory();
    w_.branch_->ResetStrongBranch();
    w_.pseudoCostDiff_->ResetLazy();
    w_.inferenceDiff_->ResetLazy();
    w_.branchLogDiff_->ResetLazy();
    w_.newLogics_->Clear();
    if (!w_.diving_) w_.localLogics_->Clear();
    w_.cutQueue_->SetScoresValid(false);

    const int cuts = IntPrm(TvoPrmIntMipCuts);
    const int localCuts = IntPrm(TvoPrmIntMipLocalNodeCuts);
    const int presolve = IntPrm(TvoPrmIntMipLocalNodePresolve);
    passLimit_ = root_ ? 500 : 50;
    maxCutRounds_ = CutRoundLimit(cuts);
    if (!root_) maxCutRounds_ = std::min(maxCutRounds_, LocalCutRoundCap(localCuts));
    cutsOn_ = root_ ? cuts != 0 : localCuts != 0;
    propLevel_ = root_ && presolve > 0 ? 10 : presolve;
    propOn_ = presolve != 0;
    strengthOn_ = IntPrm(TvoPrmIntMipReducedCostStrengthNode) == 1;
    tolPrim_ = DbPrm(TvoPrmDbSimTolPrim);
    upper_ = w_.StatGetDb(TreeWorkerStatItemDbIncumbent);
    lpCutoff_ = upper_ - tolPrim_;

    w_.StatSetDb(TreeWorkerStatItemDbNodeInitialBound, node_.GetLPBound());
    w_.StatSetDb(TreeWorkerStatItemDbNodeBound, node_.GetLPBound());
    w_.CopyInitialSol(w_.startKeysCons_.empty() ? nullptr : w_.startKeysCons_.data(),
                      w_.startKeysVars_.empty() ? nullptr : w_.startKeysVars_.data());
    {
        DebugSourceScope named(w_, L"global bounds at the node start");
        result_ = w_.ApplyGlobalBndCache();
    }
    if (result_ == BasisSelectRetInfeasible) numInfeasible_ = 1;
    if (!root_) {
        bool conflict = false;
        if (node_.HasBranchList()) {
            int n = 0;
            const int* idx = nullptr;
            const double* x = nullptr;
            const char* oldKeys = nullptr;
            const double* oldLos = nullptr;
            const double* oldUps = nullptr;
            const char* keys = nullptr;
            const double* los = nullptr;
            const double* ups = nullptr;
            node_.GetBranchList(n, &idx, &x, &oldKeys, &oldLos, &oldUps, &keys, &los, &ups);
            for (int k = 0; k < n; ++k)
                if (w_.CheckBranchInfGlobal(idx[k], keys[k], los[k], ups[k], tolPrim_)) conflict = true;
        } else {
            char oldKey = TvoBndFr;
            char key = TvoBndFr;
            double oldLo = 0.0;
            double oldUp = 0.0;
            double lo = 0.0;
            double up = 0.0;
            node_.GetBranchInfo(oldKey, oldLo, oldUp, key, lo, up);
            conflict = w_.CheckBranchInfGlobal(node_.GetBranchVar(), key, lo, up, tolPrim_);
        }
        if (conflict) result_ = BasisSelectRetInfeasible;
    }
    if (result_ == 0 && w_.localInfeasible_) {
        result_ = w_.CheckInfBounds();
        if (result_ == 0) w_.localInfeasible_ = false;
    }
    propPending_ = propOn_ && propLevel_ > 0;
    ExtractLogics();
    w_.ComCopySol2Compression(false);
    if (!root_) {
        w_.DoLocalCompress();
        w_.DoLocalCompress();
        w_.StoreCutOrder();
        // The weights are loaded at the end of the set-up, at every position; until then they are
        // only moved along by refactorizations and never read, so the factor only takes the node
        // LP's dimension here.
        w_.SizeFactorForDualWeights();
        w_.ValidateSolAndLu(false);
        w_.ValidateDualSol(false);
        w_.ValidatePrimSol(true);
        w_.StatSetDb(TreeWorkerStatItemDbNodeLpObj,
                     w_.lpSol_->GetPrimalObj(w_.lpCons_ + w_.numLpCuts_, w_.lpVars_, *w_.lpConsData_,
                                             *w_.lpVarsData_, w_.lpObjConst_));
        if (strengthOn_ && UpperOrCutoffFinite()) {
            int ret = 0;
            if (Strengthen(ret) && propOn_) propPending_ = true;
            if (ret != 0) result_ = ret;
        }
        if (propOn_ && propPending_)
            SetUpPropagation();
        else {
            w_.DoLocalCompress();
            w_.DoLocalCompress();
        }
    }
    solvePending_ = true;
    w_.LoadDualWeights();
}

void NodeSequence::ExtractLogics() {
    TreeWorker& w = w_;
    const RowColData& cons = *w.localCons_;
    const RowColData& vars = *w.localVars_;
    const Matrix& byCol = *w.matrixByCol_;
    // The worker keeps its rows as the columns of the transpose; the extraction reads them as a
    // row-ordered matrix, so the label is switched (no entry moves) for the time it runs.
    Matrix& rowsView = *w.matrixByRow_;
    const bool relabel = rowsView.IsColOrder();
    struct Relabel {
        Matrix& matrix;
        bool on;
        ~Relabel() {
            if (on) matrix.ApiChangeOrder(true);
        }
    } restore{rowsView, relabel};
    if (relabel) rowsView.ApiChangeOrder(false);
    const Matrix& byRow = rowsView;
    Tools& tools = *w.tools_;
    const int m = w.numCons_;
    const int n = w.numVars_;
    auto common = [&](Logics& l) {
        l.ExtractFromRows(tools, m, n, cons, vars, byCol, byRow, kExtractTol, tolPrim_);
    };
    if (root_) {
        Logics& g = *w.globalLogics_;
        common(g);
        g.ExtractCoversMatrix(tools, m, n, cons, vars, byCol, byRow, kExtractTol, nullptr);
        g.ExtractCoversKnapSack(tools, m, n, cons, vars, byCol, byRow, kExtractTol, tolPrim_, nullptr);
        if (w.rootLpSol_->IsDefined() && w.rootLpSol_->GetNumCons() == m && w.rootLpSol_->GetNumVars() == n) {
            w.nodeLpSol_->Copy(*w.rootLpSol_, false);
            w.ComCopySol2Compression(true);
        }
        w.newLogics_->Append(g, nullptr, nullptr);
    } else if (!w.diving_) {
        common(*w.localLogics_);
    }
    if (w.debugSol_ != nullptr) w.globalLogics_->DebugSol(*w.debugSol_);
}

void NodeSequence::SetUpPropagation() {
    int c1 = 0;
    int c2 = 0;
    int c3 = 0;
    int c4 = 0;
    const DomainPropRet r = Propagate(c1, c2, c3, c4, false);
    if (DebugValid() &&
        (r == DomainPropRetCutOff || r == DomainPropRetPrimalInfeasible || r == DomainPropRetDualInfeasible))
        InvalidateDebug(r);
    if (r != DomainPropRetNone) InferenceOfBranch(c1, c2, c3, c4);
    if (result_ == 0) {
        if (r == DomainPropRetPrimalInfeasible) result_ = BasisSelectRetInfeasible;
        if (r == DomainPropRetDualInfeasible) result_ = BasisSelectRetUnbounded;
        if (r == DomainPropRetCutOff) result_ = BasisSelectRetCutOff;
    }
    propPending_ = false;
    w_.DoLocalCompress();
    w_.DoLocalCompress();
}

// Cover then domain propagation with the cover step on; the domain result unless that is 0.
DomainPropRet NodeSequence::Propagate(int& c1, int& c2, int& c3, int& c4, bool readyToBranch) {
    int fixed = 0;
    DebugSourceScope named(w_, L"node presolve (cover and bound propagation)");
    const DomainPropRet cover = w_.DoCoverPropagation(fixed, kLargest);
    DomainPropagation& dp = *w_.domainPropagation_;
    const bool coverWas = dp.GetDoCoverPropagation();
    dp.SetDoCoverPropagation(true);
    DomainPropRet r = DomainPropRetNone;
    try {
        r = w_.DoDomainPropagation(c1, c2, c3, c4, 0, readyToBranch);
    } catch (...) {
        dp.SetDoCoverPropagation(coverWas);
        throw;
    }
    dp.SetDoCoverPropagation(coverWas);
    return r != DomainPropRetNone ? r : cover;
}

void NodeSequence::InferenceOfBranch(int c1, int c2, int c3, int c4) {
    if (!root_)
        w_.UpdateInferenceBranch(node_.GetBranchVar(), node_.IsDownBranch(), c1, c2, c3, c4, 0, 0, 0, true);
}

bool NodeSequence::Strengthen(int& ret, bool keptGap) {
    int fixed = 0, a = 0, newKey = 0, b = 0, sameKey = 0, c = 0;
    DebugSourceScope named(w_, L"reduced cost strengthening");
    ret = w_.DoReduceCoststrengthening(fixed, a, newKey, b, sameKey, c, true, true, true, true, DBL_MAX,
                                       -DBL_MAX, 0.2, true, keptGap);
    return fixed + a + newKey + b + sameKey + c > 0;
}

void NodeSequence::ReadHeuristic(HeuristicRet r, HeuTable t, bool afterFilter) {
    switch (r) {
        case HeuRetSolved:
            result_ = BasisSelectRetIntegral;
            break;
        case HeuRetFound:
            if (t == HeuTable::BeforeSolve) break;
            if (CutOffByBound())
                result_ = BasisSelectRetCutOff;
            else if (t == HeuTable::AfterSolve || t == HeuTable::NewIncumbent)
                strengthPending_ = true;
            break;
        case HeuRetTightened:
            if (t == HeuTable::CutStep && afterFilter) {
                solvePending_ = true;
                break;
            }
            if (propOn_) propPending_ = true;
            if (t == HeuTable::EndOfPass || t == HeuTable::AfterSolve || t == HeuTable::CutStep)
                solvePending_ = true;
            break;
        case HeuRetCutoff:
            if (t != HeuTable::EndOfPass) result_ = BasisSelectRetCutOff;
            break;
        case HeuRetInfeasible:
            result_ = BasisSelectRetInfeasible;
            break;
        case HeuRetTimeLimit:
            result_ = BasisSelectRetTimeLimit;
            break;
        case HeuRetUserTerm:
            result_ = BasisSelectRetUserTerm;
            break;
        default:
            break;
    }
}

void NodeSequence::CloseStats() {
    w_.StatSetInt(TreeWorkerStatItemIntNodeNumInf, numFrac_);
    w_.StatSetDb(TreeWorkerStatItemDbNodeBound, node_.GetLPBound());
    w_.StatSetDb(TreeWorkerStatItemDbNodeSumInf, fracSum_);
    if (root_) {
        w_.StatSetInt(TreeWorkerStatItemIntRootFinalNumInf, numFrac_);
        w_.StatSetDb(TreeWorkerStatItemDbRootFinalBound, node_.GetLPBound());
        w_.StatSetDb(TreeWorkerStatItemDbRootFinalSumInf, fracSum_);
    }
}

NodeStep NodeSequence::PassStart() {
    requestGenerate_ = false;
    requestFilter_ = false;
    if (IntPrm(TvoPrmIntMipDeterministic) == 0 && node_.IsPruned()) {
        result_ = BasisSelectRetPruned;
        return NodeStep::Finish;
    }
    if (w_.TimeLimitReached()) {
        result_ = BasisSelectRetTimeLimit;
        return NodeStep::Finish;
    }
    if (root_ && pass_ > 0) {
        w_.DoLocalCompress();
        w_.DoLocalCompress();
    }
    if (continue_) {
        if (pass_ + 1 >= passLimit_) {
            finalPass_ = true;
            solvePending_ = true;
            propPending_ = false;
        } else if (solves_ + 1 >= passLimit_) {
            finalPass_ = true;
        }
        if (w_.StatGetInt(TreeWorkerStatItemIntStrongIterDelta, false) >= kLargest - 1 ||
            w_.StatGetInt(TreeWorkerStatItemIntRoundLpIterDelta, false) >= kLargest - 1)
            finalPass_ = true;
    }
    if (strengthOn_ && strengthPending_ && !finalPass_ && UpperOrCutoffFinite()) {
        int ret = 0;
        const bool changed = Strengthen(ret);
        if (ret != 0) {
            result_ = ret;
            return NodeStep::Finish;
        }
        if (changed) {
            solvePending_ = true;
            if (propOn_) propPending_ = true;
        }
    }
    strengthPending_ = false;
    if (propOn_ && propPending_) return NodeStep::PassPropagation;
    propPending_ = false;
    if (!solvePending_) return NodeStep::ReadyCheck;
    // LP step 1: the final pass skips the heuristic before the solve.
    return finalPass_ ? NodeStep::LpSolve : NodeStep::LpBeforeSolve;
}

NodeStep NodeSequence::PassPropagation() {
    if (finalPass_) {
        propPending_ = false;
        return solvePending_ ? NodeStep::LpSolve : NodeStep::ReadyCheck;
    }
    int c1 = 0;
    int c2 = 0;
    int c3 = 0;
    int c4 = 0;
    const DomainPropRet r = Propagate(c1, c2, c3, c4, readyToBranch_);
    w_.StatSetInt(TreeWorkerStatItemIntLastHeurRound, pass_);
    if (r != DomainPropRetNone) InferenceOfBranch(c1, c2, c3, c4);
    switch (r) {
        case DomainPropRetNone:
            readyToBranch_ = true;
            break;
        case DomainPropRetPrimalInfeasible:
            result_ = BasisSelectRetInfeasible;
            return NodeStep::Finish;
        case DomainPropRetDualInfeasible:
            result_ = BasisSelectRetUnbounded;
            return NodeStep::Finish;
        case DomainPropRetReduced:
            solvePending_ = true;
            break;
        default:
            break;
    }
    if (solvePending_) return NodeStep::LpBeforeSolve;
    propPending_ = false;
    return NodeStep::ReadyCheck;
}

NodeStep NodeSequence::LpBeforeSolve() {
    const HeuristicWhere where = resolveAfterCuts_ ? HeuristicWhereBeforeResolve : HeuristicWhereBeforeSolve;
    const HeuristicRet h = w_.DoHeuristics(where, pass_, resolveAfterCuts_ ? 6 : 0);
    ReadHeuristic(h, HeuTable::BeforeSolve, false);
    if (result_ != 0) return NodeStep::Finish;
    // Bounds tightened by a heuristic are propagated first: no solve in this pass then.
    if (!solvePending_ || (h == HeuRetTightened && propOn_)) return NodeStep::ReadyCheck;
    return NodeStep::LpSolve;
}

OptimizeRet NodeSequence::SolveOnce(bool quiet, long long& iterations) {
    bool primFeas = false;
    bool dualFeas = false;
    const int numericLevel = static_cast<int>(w_.StatGetInt(TreeWorkerStatItemIntNumericLevel, false));
    if (DebugValid()) {
        DebugSourceScope named(w_, L"node LP as the simplex gets it (compression, row shifts, cut rows)");
        if (!w_.DebugSolCheckNodeLp()) TVO_THROW(TvoRetPosBug);
    }
    const OptimizeRet r =
        w_.Optimize(kLargest, lpCutoff_, iterations, lpObj_, primFeas, dualFeas, quiet, w_.primValid_,
                    w_.dualValid_, w_.luValid_, false, true, -1, true, -1, -1, numericLevel, false, 5, true);
    dualFeas_ = dualFeas;
    return r;
}

// The node LP infeasible on tightened tolerances after its integral point was refused: a point
// that took an integer column within the search's tolerance of a bound but beyond the integrality
// tolerance (9e-7 off a fixed column with an entry of 620 on a range of 1.2e-3) is no solution, and
// the node may hold none. The verdict stands when the LP whose rows and continuous columns keep
// the search's tolerance, and whose integer columns keep the integrality tolerance (the solution
// check's), is infeasible too: the node LP solved on the tightened tolerance again with each side
// widened by the difference, from the node's basis. A widened side makes no cut or bound stronger,
// so nothing the node derives from it is wrong for the LP as given.
bool NodeSequence::InfeasibleAtSearchTolerances(bool quiet, long long& iterations) {
    const double tight = TightenedTolerance(tolPrim_);
    const double intTol = std::min(tolPrim_, DbPrm(TvoPrmDbMipTolInt));
    if (!(intTol >= tight)) return false;
    OptimizeRet r = OptimizeRetUnknown;
    {
        WidenedSides rows(*w_.lpConsData_, w_.lpCons_ + w_.numLpCuts_, nullptr, tolPrim_ - tight, 0.0);
        WidenedSides cols(*w_.lpVarsData_, w_.lpVars_, w_.lpVarsData_->GetTypes(), tolPrim_ - tight,
                          intTol - tight);
        w_.primValid_ = w_.dualValid_ = w_.luValid_ = false;
        long long more = 0;
        r = SolveOnce(quiet, more);
        iterations += more;
    }
    // The kept flags and parts told of the widened LP's end.
    w_.primValid_ = w_.dualValid_ = w_.luValid_ = false;
    w_.keptGap_.valid = false;
    return r == OptimizeRetPrimInf;
}

NodeStep NodeSequence::LpSolve() {
    // Tighter tolerances and scaling asked for are this step's solves' alone.
    const bool retry = w_.tightSolve_ || w_.scaledSolve_;
    const bool scaled = w_.scaledSolve_;
    struct EndTight {
        TreeWorker& w;
        ~EndTight() { w.tightSolve_ = w.scaledSolve_ = false; }
    } endTight{w_};
    // LP step 1: in the final pass a result already set ends the node.
    if (finalPass_ && result_ != 0) return NodeStep::Finish;
    propPending_ = false;
    // The solve made here is the one that was pending.
    solvePending_ = false;
    ++solves_;
    long long iterations = 0;
    lpObj_ = 0.0;
    bool quiet = true;
    if (pass_ == 0) quiet = IntPrm(TvoPrmIntMipLogLevel) < (root_ ? 4 : 8);
    const double incumbentBefore = PoolBest(w_.GetSolutionPool());
    const bool resolve = resolveAfterCuts_;
    if (resolve) w_.StartTimer(kTimerResolve);

    int lp = 0;
    if (w_.optimizeCallback_ != nullptr) {
        if (Callback(root_ && pass_ == 0 ? TvoWhereOptMipRootSolveStart : TvoWhereOptMipNodeOptStart) != 0)
            lp = OptimizeRetUserTerm;
        else
            lp = handle_.lpResult;
    }
    if (lp == 0) {
        // Bounds the solve finds for the columns are collected and applied once it is optimal.
        SparseVector<char, false> keys(w_.tools_.get(), w_.numVars_, 1);
        SparseVector<double, false> los(w_.tools_.get(), w_.numVars_, 1);
        SparseVector<double, false> ups(w_.tools_.get(), w_.numVars_, 1);
        struct Detach {
            TreeWorker& w;
            ~Detach() {
                w.lpBndChangeKeys_ = nullptr;
                w.lpBndChangeLo_ = nullptr;
                w.lpBndChangeUp_ = nullptr;
            }
        } detach{w_};
        w_.lpBndChangeKeys_ = &keys;
        w_.lpBndChangeLo_ = &los;
        w_.lpBndChangeUp_ = &ups;
        w_.lpBndChangeCount_ = 0;
        lp = SolveOnce(quiet, iterations);
        if (lp == OptimizeRetOptimal) {
            const int found = w_.lpBndChangeCount_;
            {
                DebugSourceScope named(w_, L"bound tightening of the node LP");
                w_.ApplyOrgBounds(keys, los, ups, root_);
            }
            if (found > 0) {
                long long more = 0;
                lp = SolveOnce(quiet, more);
                iterations += more;
            }
        }
        // Of a solve again only an optimum, a cut-off or a stop is read: its other verdicts judge
        // on tolerances or a scaling other than the search's a node whose point is known (an
        // integral one). An infeasible verdict on tighter tolerances stands once the search's own
        // tolerances confirm it; otherwise a node solved again on tighter tolerances stays in
        // trouble, and one solved again on the scaled LP goes on from its first solve
        // (AfterFailedScaledSolve).
        const bool confirmed =
            retry && !scaled && lp == OptimizeRetPrimInf && InfeasibleAtSearchTolerances(quiet, iterations);
        if (retry && !confirmed && lp != OptimizeRetOptimal && lp != OptimizeRetCutOff &&
            lp != OptimizeRetTimeLimit && lp != OptimizeRetUserTerm)
            lp = OptimizeRetNumerical;
    }
    if (DebugValid() && (lp == OptimizeRetPrimInf || lp == OptimizeRetDualInf || lp == OptimizeRetCutOff)) {
        // The solve compares with the lower of its cutoff and the incumbent's.
        w_.DebugSolCheckNodeLpVerdict(static_cast<OptimizeRet>(lp),
                                      std::min(lpCutoff_, w_.StatGetDb(TreeWorkerStatItemDbCutOff)));
        InvalidateDebug(lp);
    }
    if (DebugValid() && lp == OptimizeRetOptimal && !w_.DebugSolCheckNodeLpOptimum(lpObj_))
        InvalidateDebug(lp);
    if (w_.optimizeCallback_ != nullptr) {
        if (Callback(TvoWhereOptMipNodeOptEnd) != 0)
            lp = OptimizeRetUserTerm;
        else if (handle_.lpResult != 0)
            lp = handle_.lpResult;
    }
    SolveStats(iterations, resolve);
    if (root_ && pass_ == 0) ProgressLine(false);
    if (scaled && lp == OptimizeRetNumerical) return AfterFailedScaledSolve();

    switch (lp) {
        case OptimizeRetUserTerm:
            // A stop by the user is never read as a cut-off: the node ends and the search with it.
            result_ = BasisSelectRetUserTerm;
            return NodeStep::Finish;
        case OptimizeRetTimeLimit:
        case OptimizeRetNumerical:
            ++numNumerical_;
            break;
        case OptimizeRetPrimInf:
            ++numInfeasible_;
            break;
        case OptimizeRetCutOff:
            ++numCutOff_;
            break;
        default:
            break;
    }
    return AfterSolve(static_cast<OptimizeRet>(lp), incumbentBefore);
}

void NodeSequence::SolveStats(long long iterations, bool resolve) {
    TreeWorker& w = w_;
    w.StatSetInt(TreeWorkerStatItemIntLastSolveRound, pass_);
    w.StatIncInt(TreeWorkerStatItemIntNodesSolvedLpDelta, 1);
    w.StatIncInt(TreeWorkerStatItemIntSimIterDelta, iterations);
    w.StatIncInt(TreeWorkerStatItemIntSimIter, iterations);
    if (pass_ == 0) {
        w.StatSetInt(TreeWorkerStatItemIntFirstLpIterNode, iterations);
        w.StatIncInt(TreeWorkerStatItemIntFirstLpIter, iterations);
    } else {
        w.StatIncInt(TreeWorkerStatItemIntRoundLpIterDelta, iterations);
    }
    if (root_) {
        w.StatIncInt(TreeWorkerStatItemIntRootSimIter, iterations);
        w.StatIncInt(pass_ == 0 ? TreeWorkerStatItemIntRootFirstLpIter : TreeWorkerStatItemIntRootRoundLpIter,
                     iterations);
    }
    w.StatSetDb(TreeWorkerStatItemDbNodeLpObj, lpObj_);
    if (root_) {
        w.StatSetDb(TreeWorkerStatItemDbRootLpObj, lpObj_);
        w.StatSetDb(TreeWorkerStatItemDbBoundLp, lpObj_);
    }
    if (resolve) {
        w.StatIncInt(TreeWorkerStatItemIntCutLpIterDelta, iterations);
        w.StatIncInt(TreeWorkerStatItemIntCutLpIter, iterations);
        if (root_) w.StatIncInt(TreeWorkerStatItemIntRootCutLpIter, iterations);
        w.StopTimer(kTimerResolve);
    }
}

void NodeSequence::ProgressLine(bool withCallback) {
    w_.LogUpdateInfos();
    log_.Logs(TvoStrLog, LogSrcMip, TvoWhereOptMipLog, w_.intParam_, w_.dbParam_, w_.intInfo_, w_.dbInfo_,
              false)
        << L"" << std::endl;
    if (!withCallback || w_.optimizeCallback_ == nullptr) return;
    if (Callback(TvoWhereOptMipLog) != 0)
        result_ = BasisSelectRetUserTerm;
    else if (handle_.nodeResult != 0)
        result_ = handle_.nodeResult;
}

NodeStep NodeSequence::AfterSolve(OptimizeRet lp, double incumbentBefore) {
    bool endAfterIncumbent = false;
    if (lp == OptimizeRetOptimal) {
        strengthPending_ = true;
        if (CutOffByBound()) {
            result_ = BasisSelectRetCutOff;
            endAfterIncumbent = true;
        } else {
            w_.GetFracList(w_.fracVars_, w_.fracBasisPos_, w_.fracValues_, w_.fracWidths_, w_.fracScores_,
                           fracSum_, true);
            numFrac_ = static_cast<int>(w_.fracVars_.size());
            int ret = 0;
            if (numFrac_ > 0 && strengthOn_ && !finalPass_ &&
                std::min(w_.StatGetDb(TreeWorkerStatItemDbIncumbent),
                         w_.StatGetDb(TreeWorkerStatItemDbCutOff)) < DBL_MAX) {
                // Since the solve only the list of fractional columns was made, unless the
                // debug checks or a user's callback ran.
                const bool changed =
                    Strengthen(ret, w_.debugSol_ == nullptr && w_.optimizeCallback_ == nullptr);
                node_.SetUpperBound(w_.StatGetDb(TreeWorkerStatItemDbIncumbent));
                if (ret == 0 && changed) {
                    solvePending_ = true;
                    readyToBranch_ = false;
                    if (propOn_) propPending_ = true;
                }
            }
            if (numFrac_ == 0 || !propPending_) readyToBranch_ = true;
            if (ret != 0) {
                result_ = ret;
                if (ret == 1 || ret == 2 || ret == 3 || ret == 8 || ret == 10 || ret == 11)
                    return NodeStep::Finish;
                endAfterIncumbent = true;
            }
        }
    }
    if (lp != OptimizeRetUserTerm && PoolBest(w_.GetSolutionPool()) < incumbentBefore - kImproveTol)
        NewIncumbentHeuristics();
    if (endAfterIncumbent || result_ != 0) return NodeStep::Finish;

    if (lp != OptimizeRetOptimal) {
        if (lp != OptimizeRetPrimInf && dualFeas_)
            node_.SetLPBound(root_ ? lpObj_ : std::max(node_.GetLPBound(), lpObj_));
        switch (lp) {
            case OptimizeRetTimeLimit:
                result_ = BasisSelectRetTimeLimit;
                break;
            case OptimizeRetNumerical:
                result_ = BasisSelectRetNumerical;
                break;
            case OptimizeRetPrimInf:
                result_ = BasisSelectRetInfeasible;
                break;
            case OptimizeRetDualInf:
                result_ = BasisSelectRetUnbounded;
                break;
            case OptimizeRetCutOff:
                result_ = BasisSelectRetCutOff;
                break;
            case OptimizeRetIterLimit:
                result_ = BasisSelectRetIterLimit;
                break;
            default:
                TVO_THROW(TvoRetPosBug);
        }
        return NodeStep::Finish;
    }

    result_ = 0;
    node_.SetLPBound(std::max(node_.GetLPBound(), lpObj_));
    node_.SetNumFrac(numFrac_);
    node_.SetFracSum(fracSum_);
    TreeWorker& w = w_;
    if (pass_ == 0) {
        w.StatSetInt(TreeWorkerStatItemIntNodeInitialNumInf, numFrac_);
        w.StatSetDb(TreeWorkerStatItemDbNodeInitialSumInf, fracSum_);
        w.StatSetDb(TreeWorkerStatItemDbNodeInitialBound, lpObj_);
        if (root_) {
            w.StatSetInt(TreeWorkerStatItemIntRootInitialNumInf, numFrac_);
            w.StatSetDb(TreeWorkerStatItemDbRootInitialSumInf, fracSum_);
            w.StatSetDb(TreeWorkerStatItemDbRootInitialBound, lpObj_);
        }
    }
    CloseStats();
    if (root_) {
        w.rootLpSol_->Copy(*w.nodeLpSol_, false);
        w.StoreDualWeightsSerial();
        w.HandRootDualWeights();
    }

    if (!finalPass_) {
        const HeuristicWhere where =
            resolveAfterCuts_ ? HeuristicWhereAfterResolve : HeuristicWhereAfterSolve;
        ReadHeuristic(w.DoHeuristics(where, pass_, 6), HeuTable::AfterSolve, false);
        if (resolveAfterCuts_) {
            w.StatSetInt(TreeWorkerStatItemIntNodeFinalNumInf,
                         w.StatGetInt(TreeWorkerStatItemIntNodeNumInf, false));
            w.StatSetDb(TreeWorkerStatItemDbNodeFinalBound, w.StatGetDb(TreeWorkerStatItemDbNodeBound));
            w.CutsUpdateAfterSolve();
        }
    }
    resolveAfterCuts_ = false;
    if (result_ != 0) return NodeStep::Finish;
    if (solvePending_ || propPending_) return NodeStep::ReadyCheck;
    if (numFrac_ > 0 && branchAttempts_ < 2 && !finalPass_ && cutsOn_) return NodeStep::CutStep;
    return NodeStep::CloseLp;
}

NodeStep NodeSequence::CloseLp() {
    node_.SetNumFrac(numFrac_);
    node_.SetFracSum(fracSum_);
    if (numFrac_ > 0) {
        CloseStats();
        return NodeStep::ReadyCheck;
    }
    SolutionPool& pool = w_.GetSolutionPool();
    const double before = PoolBest(pool);
    bool refused = false;
    w_.AddSol2Pool(*w_.nodeLpSol_, static_cast<SolFound>(0), lpObj_, true, false, true, true, &refused);
    if (refused && DebugValid())
        log_.Logs(TvoStrDebug, LogSrcMip, __FILE__, __LINE__, false)
            << L"Integral node LP point refused by the solution check, LP objective : " << lpObj_
            << std::endl;
    if (PoolBest(pool) < before - kImproveTol) NewIncumbentHeuristics();
    // An optimum the simplex took within its tolerance on scaled rows may miss a row as given by
    // the scale's factor more: the node LP is solved once more from its basis on tighter
    // tolerances, and the node goes on from that solve's point.
    if (refused && result_ == 0 && !retried_) {
        retried_ = true;
        w_.tightSolve_ = true;
        solvePending_ = true;
        return NodeStep::LpSolve;
    }
    // The point is the node's best solution only as far as the node's bound proves it: the LP's
    // duals may keep the wrong sign within the tolerance, and the node's points then reach below
    // the point's objective by what they allow. A node whose bound falls short of the cut-off by
    // more than the gap is solved once more from its basis on the scaled LP, and goes on from
    // that solve.
    if (!refused && result_ == 0 && !retried_ && !BoundMeetsCutOff()) {
        retried_ = true;
        acceptedSplitItem_ = WidestOpenIntegerItem(w_.numCons_, w_.numVars_, *w_.localCons_, *w_.localVars_,
                                                   *w_.nodeLpSol_, tolPrim_, acceptedSplit_);
        w_.scaledSolve_ = true;
        solvePending_ = true;
        return NodeStep::LpSolve;
    }
    // A bound still short after it leaves the subtree's points below the point unexamined: the
    // node branches on an integer item at the point's value. A node whose integer items are all
    // fixed is an LP, whose point is the best its solves can prove, and closes on it.
    if (!refused && result_ == 0 && !BoundMeetsCutOff() && SplitAtPoint()) return NodeStep::Finish;
    // The node closes on its LP point only when that point is a solution: one the check refused
    // (its rows missed beyond the tolerance) says nothing of the node's best solution, and closing
    // on its objective would drop the subtree with it. The node is not solved; the driver gives it
    // another chance and, failing that, ends the search without an optimality claim.
    if (result_ == 0) result_ = refused ? BasisSelectRetNumerical : BasisSelectRetIntegral;
    CloseStats();
    return NodeStep::Finish;
}

// The widest open domain is split first. Each split narrows a domain, and a point at the end of
// its item's domain is fixed on its side: the splits along the point end with its integer items
// fixed, where the node closes on it.
bool NodeSequence::SplitAtPoint() {
    double split = 0.0;
    const int c = WidestOpenIntegerItem(w_.numCons_, w_.numVars_, *w_.localCons_, *w_.localVars_,
                                        *w_.nodeLpSol_, tolPrim_, split);
    return SplitAt(c, split);
}

bool NodeSequence::SplitAt(int c, double split) {
    if (c < 0) return false;
    Branch& engine = *w_.branch_;
    engine.SplitDomain(c, split, node_.GetLPBound());
    w_.branchVars_->clear();
    for (int i = 0; i < engine.GetNumBranchVars(); ++i) w_.branchVars_->push_back(engine.GetBranchVar(i));
    continue_ = false;
    result_ = BasisSelectRetBranched;
    CloseStats();
    return true;
}

// A scaled solve again that brings no verdict says nothing new of the node: it stands where its
// first solve left it, an accepted integral point above a bound short of the cut-off, and goes on
// as after a solve again whose bound stays short. Given up as numerical, the node would come back
// to the same point and fail the same way until the search ends in numerical trouble.
NodeStep NodeSequence::AfterFailedScaledSolve() {
    ++numNumerical_;
    if (!SplitAt(acceptedSplitItem_, acceptedSplit_)) {
        result_ = BasisSelectRetIntegral;
        CloseStats();
    }
    return NodeStep::Finish;
}

void NodeSequence::ReadCutResult(CutRet r, bool filtering) {
    switch (r) {
        case CutRetBounds:
            propPending_ = propOn_;
            solvePending_ = true;
            readyToBranch_ = false;
            break;
        case CutRetAdded:
        case CutRetDoFilter:
            if (!filtering) requestFilter_ = true;
            break;
        case CutRetLpChanged:
            solvePending_ = true;
            readyToBranch_ = false;
            resolveAfterCuts_ = true;
            break;
        case CutRetInfeasible:
            result_ = BasisSelectRetInfeasible;
            break;
        case CutRetDoGenerate:
            requestGenerate_ = true;
            break;
        case CutRetStop:
            result_ = BasisSelectRetUserTerm;
            break;
        default:
            break;
    }
}

NodeStep NodeSequence::CutStep() {
    bool filterFlag = false;
    for (int round = 0; round < 2 && result_ == 0; ++round) {
        const CutRet check = w_.CheckDoGenerateCuts(pass_, maxCutRounds_);
        if (check == CutRetDoGenerate) requestGenerate_ = true;
        if (check == CutRetDoFilter) requestFilter_ = true;
        if (!requestFilter_) {
            const CutRet filterCheck = w_.CheckDoFilterCuts(pass_, maxCutRounds_, filterFlag);
            if (filterCheck == CutRetDoFilter) requestFilter_ = true;
            if (filterCheck == CutRetDoGenerate) requestGenerate_ = true;
        }
        if (requestGenerate_) {
            ReadHeuristic(w_.DoHeuristics(HeuristicWhereBeforeGenerate, pass_, 6), HeuTable::CutStep, false);
            if (result_ != 0) break;
            ReadCutResult(w_.DoGenerateCuts(pass_, maxCutRounds_), false);
            ReadHeuristic(w_.DoHeuristics(HeuristicWhereAfterGenerate, pass_, 0), HeuTable::CutStep, false);
            requestGenerate_ = false;
            if (result_ != 0) break;
        }
        if (requestFilter_) {
            ReadHeuristic(w_.DoHeuristics(HeuristicWhereBeforeFilter, pass_, 6), HeuTable::CutStep, false);
            if (result_ != 0) break;
            ReadCutResult(w_.DoFilteringCuts(pass_, maxCutRounds_, filterFlag), true);
            requestFilter_ = false;
            ReadHeuristic(w_.DoHeuristics(HeuristicWhereAfterFilter, pass_, 0), HeuTable::CutStep, true);
            if (result_ != 0) break;
        }
        if (!requestGenerate_ && !requestFilter_) break;
    }
    if (result_ != 0) {
        if (!solvePending_ && !propPending_) {
            node_.SetNumFrac(numFrac_);
            node_.SetFracSum(fracSum_);
        }
        return NodeStep::Finish;
    }
    if (solvePending_) return readyToBranch_ ? NodeStep::Branching : NodeStep::EndOfPassHeuristic;
    if (propPending_) return NodeStep::ReadyCheck;
    return NodeStep::CloseLp;
}

NodeStep NodeSequence::EndOfPassHeuristic() {
    if (!finalPass_)
        ReadHeuristic(w_.DoHeuristics(HeuristicWhereEndOfPass, pass_, 6), HeuTable::EndOfPass, false);
    if (deferredResult_ != 0 && result_ == 0) result_ = deferredResult_;
    if (result_ != 0) return NodeStep::Finish;
    return NodeStep::EndOfPass;
}

NodeStep NodeSequence::EndOfPass() {
    if (root_) ProgressLine(true);
    if (result_ != 0) return NodeStep::Finish;
    ++pass_;
    return continue_ ? NodeStep::PassStart : NodeStep::Finish;
}

NodeStep NodeSequence::Branching() {
    if (!finalPass_) {
        const HeuristicRet h = w_.DoHeuristics(HeuristicWhereBeforeBranching, pass_, 6);
        ReadHeuristic(h, HeuTable::EndOfPass, false);
        if (result_ != 0) return NodeStep::Finish;
        if (h == HeuRetTightened) {
            readyToBranch_ = false;
            return NodeStep::EndOfPassHeuristic;
        }
        if (propPending_) return NodeStep::EndOfPassHeuristic;
    }
    const NodeStep later = finalPass_ ? NodeStep::EndOfPass : NodeStep::EndOfPassHeuristic;
    if (strengthPending_ && !strengthOn_) return later;
    if (root_) w_.rootLpSol_->Copy(*w_.nodeLpSol_, false);

    int branch = BranchRetBranched;
    DebugSourceScope named(w_, L"branching (cover propagation, strong branching, probing lookahead)");
    if (!finalPass_) {
        int fixed = 0;
        const DomainPropRet cover = w_.DoCoverPropagation(fixed, kLargest);
        if (cover == DomainPropRetReduced) branch = BranchRetReduced;
        if (cover == DomainPropRetPrimalInfeasible) branch = BranchRetInfeasible;
        if (cover == DomainPropRetCutOff) branch = BranchRetCutOff;
    }
    if (branch == BranchRetBranched) {
        long long strongIter = 0;
        const bool lookahead = pass_ < 4 ? propLevel_ >= 2 : propLevel_ >= 6;
        branch = w_.DoBranch(w_.fracVars_, w_.fracValues_, w_.fracWidths_, w_.fracScores_, fracSum_,
                             strongIter, numNumerical_, numInfeasible_, numCutOff_, 0, lookahead, finalPass_,
                             branchAttempts_, 6);
        TreeWorker& w = w_;
        for (TreeWorkerStatItemInt item :
             {TreeWorkerStatItemIntStrongIterDelta, TreeWorkerStatItemIntStrongIter,
              TreeWorkerStatItemIntSimIterDelta, TreeWorkerStatItemIntSimIter})
            w.StatIncInt(item, strongIter);
        if (root_) {
            w.StatIncInt(TreeWorkerStatItemIntRootStrongIter, strongIter);
            w.StatIncInt(TreeWorkerStatItemIntRootSimIter, strongIter);
            w.StatSetDb(TreeWorkerStatItemDbRootFinalBound, node_.GetLPBound());
        }
        w.StatSetDb(TreeWorkerStatItemDbNodeBound, node_.GetLPBound());
    }
    ++branchAttempts_;
    switch (branch) {
        case BranchRetBranched: {
            Branch& engine = *w_.branch_;
            for (int i = 0; i < engine.GetNumBranchVars(); ++i)
                w_.branchVars_->push_back(engine.GetBranchVar(i));
            continue_ = false;
            result_ = BasisSelectRetBranched;
            return NodeStep::Finish;
        }
        case BranchRetStopped:
        case BranchRetTimeLimit:
        case BranchRetInterrupted:
        case BranchRetPruned:
        case BranchRetCutOff:
        case BranchRetInfeasible:
        case BranchRetSolved:
            result_ = NodeResultOfBranching(branch);
            return NodeStep::Finish;
        case BranchRetUnbounded:
        case kBranchRetNumerical:
            // These end the node after the end-of-pass heuristic.
            deferredResult_ =
                branch == BranchRetUnbounded ? BasisSelectRetUnbounded : BasisSelectRetNumerical;
            if (finalPass_) {
                result_ = deferredResult_;
                return NodeStep::Finish;
            }
            return NodeStep::EndOfPassHeuristic;
        case BranchRetReduced:
            propPending_ = propOn_;
            solvePending_ = true;
            break;
        default:
            break;
    }
    readyToBranch_ = false;
    return later;
}

void NodeSequence::Finish() {
    TreeWorker& w = w_;
    if (!root_) {
        BranchLog& log = *w.branchLogDiff_;
        if (node_.IsDownBranch())
            log.UpdateBranchLogDownI(node_.GetBranchVar(), 1, numNumerical_, numInfeasible_, numCutOff_, 0,
                                     1.0);
        else
            log.UpdateBranchLogUpI(node_.GetBranchVar(), 1, numNumerical_, numInfeasible_, numCutOff_, 0,
                                   1.0);
    }
    w.FinishBasisSelection(static_cast<BasisSelectRet>(result_));
    w.StopTimer(kTimerNode);
    if (w.optimizeCallback_ != nullptr) {
        if (Callback(TvoWhereOptMipNodeOptEnd) != 0)
            result_ = BasisSelectRetUserTerm;
        else if (handle_.nodeResult != 0)
            result_ = handle_.nodeResult;
    }
    w.lastResult_ = result_;
    if (w.debugSol_ == nullptr) return;
    // An unbounded node closes the whole search, the debug solution's node with it.
    if (result_ == BasisSelectRetUnbounded && w.DebugSolBeatsIncumbent()) {
        log_.Logs(TvoStrInfo, LogSrcMip, false)
            << L"Invalidating debug sol by return : " << result_ << L" in : " << NodeStepName(step_)
            << L" (an unbounded node ends the search)" << std::endl;
        TVO_THROW(TvoRetPosBug);
    }
    if (w.debugOnPath_ && w.IsDebugSolValid()) {
        w.DebugSolCheckAll();
        const double p = w.debugSolObj_;
        const double upper = w.StatGetDb(TreeWorkerStatItemDbIncumbent);
        const bool closed = result_ == BasisSelectRetPruned || result_ == BasisSelectRetInfeasible ||
                            result_ == BasisSelectRetUnbounded;
        const bool cutOff =
            (result_ == BasisSelectRetCutOff || result_ == BasisSelectRetIntegral) && upper - kImproveTol > p;
        if (closed || cutOff) {
            log_.Logs(TvoStrInfo, LogSrcMip, false)
                << L"Invalidating debug sol by return : " << result_ << L" in : " << NodeStepName(step_)
                << L" pobj : " << p << L" upper : " << upper << std::endl;
            TVO_THROW(TvoRetPosBug);
        }
    }
    w.debugOnPath_ = false;
}

BasisSelectRet TreeWorker::BasisSelection() {
    busy_.store(true);
    const NodeSequenceMark mark(true);
    try {
        NodeSequence run(*this);
        const BasisSelectRet result = run.Run();
        lastResult_ = result;
        busy_.store(false);
        return result;
    } catch (...) {
        busy_.store(false);
        throw;
    }
}

}  // namespace tvo

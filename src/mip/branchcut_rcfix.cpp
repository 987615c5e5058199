// Reduced-cost fixing at the root: the root LP's reduced costs and the incumbent cutoff tighten
// global bounds, alternated with global propagation and a warm re-solve of the root LP.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "logging/log.h"
#include "matrix/matrix.h"
#include "mip/branchcut.h"
#include "mip/domainpropagation.h"
#include "mip/logics.h"
#include "optimize/nodeoptimize.h"
#include "rowcol/rowcoldata.h"
#include "simplex/lu/lu.h"
#include "solution/sol.h"
#include "solution/solmeasures.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/info.h"
#include "tools/simhistory.h"
#include "tools/tools.h"
#include "tree/node.h"
#include "tree/tree.h"
#include "tree/treeworker_boundrule.h"
#include "tree/treeworker_items.h"

namespace tvo {

namespace {

constexpr int kMaxRcFixPasses = 10;
constexpr double kFixTol = 1e-6;
constexpr double kRangePruneTol = 1e-6;
// How far below an integral re-solved root LP's objective, relative to it, its wrong-signed duals
// may let a point lie for the LP's point still to close the root (the node solves' slack).
constexpr double kIntegralRootSlack = 1e-9;
// Integer slots of the root's reduced-cost fixings, new bounds and tightened bounds.
constexpr int kSlotRootRcFixed = 92;
constexpr int kSlotRootRcNewBounds = 93;
constexpr int kSlotRootRcTightened = 94;

// Writes the new key and bounds of variable j into the driver's variable copy and tells the tree,
// and when asked the propagation and (for a new fixing) the logic store.
void CommitVarBnd(RowColData& vars, Tree& tree, DomainPropagation* prop, Logics* logics, int m, int j,
                  char key, double lo, double up) {
    const char type = vars.GetTypes()[j];
    const char oldKey = vars.GetKeys()[j];
    const double oldLo = vars.GetLos()[j];
    const double oldUp = vars.GetUps()[j];
    WriteItemBounds(vars, j, key, lo, up);
    tree.AddGlobalBnd(m + j, type, key, lo, up);
    if (prop != nullptr) prop->UpdatePrimalBoundsOrg(j, oldKey, oldLo, oldUp, key, lo, up, true);
    if (logics != nullptr && oldKey != TvoBndFx && key == TvoBndFx)
        logics->PermanentFix(m + j, type == TvoVarTypeBin, false, true, true, lo);
}

// Fixings, new bounds and tightened bounds of one pass.
struct RcFixCounts {
    long long fixed = 0;
    long long added = 0;
    long long tightened = 0;

    void Count(char oldKey, char newKey) {
        if (newKey == TvoBndFx)
            ++fixed;
        else if (newKey == oldKey)
            ++tightened;
        else
            ++added;
    }
};

// The solve of the root LP, restored on every way out: the simplex log stays quiet.
class QuietSimplexLog {
public:
    explicit QuietSimplexLog(Param<int>& p) : level_(p.GetElem(TvoPrmIntSimLogLevel).Get(ParamCur)) {
        saved_ = level_;
        level_ = 0;
    }
    ~QuietSimplexLog() { level_ = saved_; }
    QuietSimplexLog(const QuietSimplexLog&) = delete;
    QuietSimplexLog& operator=(const QuietSimplexLog&) = delete;

private:
    int& level_;
    int saved_ = 0;
};

// Settings for a second solve after numerical trouble.
void UseCarefulSimplexSettings(Param<int>& ints, Param<double>& dbs) {
    ints.GetElem(TvoPrmIntSimQuadPrecision).Get(ParamCur) = 1;
    ints.GetElem(TvoPrmIntInternal1).Get(ParamCur) = 1;
    ints.GetElem(TvoPrmIntInternal3).Get(ParamCur) = 1;
    ints.GetElem(TvoPrmIntSimPerturbLevel).Get(ParamCur) = 60;
    ints.GetElem(TvoPrmIntSimShifting).Get(ParamCur) = 1;
    ints.GetElem(TvoPrmIntSimScale).Get(ParamCur) = 1;
    ints.GetElem(TvoPrmIntSimScaleHotstart).Get(ParamCur) = 1;
    double& marko = dbs.GetElem(TvoPrmDbSimTolMarko).Get(ParamCur);
    marko = std::fmin(0.6, std::fmax(0.15, marko));
}

}  // namespace

bool BranchCut::UpdateGlobalLoBnd(int j, bool updatePropagation, bool updateLogics, double value) {
    TVO_TRY {
        if (j < 0 || j >= numVars_) TVO_THROW(TvoRetPosBug);
        // A bound that is no number (an overflowing candidate) would spoil every later sum.
        if (!std::isfinite(value)) return false;
        RowColData& vars = *varsCopy_;
        char key = vars.GetKeys()[j];
        double lo = vars.GetLos()[j];
        double up = vars.GetUps()[j];
        const double tolP = dbParams_.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
        if (!TightenLoSide(vars.GetTypes()[j], key, lo, up, value, tolP, kFixTol)) return false;
        CommitVarBnd(vars, *tree_, updatePropagation ? domainPropagation_.get() : nullptr,
                     updateLogics ? logics_.get() : nullptr, numCons_, j, key, lo, up);
        return true;
    }
    TVO_CATCH
}

bool BranchCut::RootResolveLp(int& status) {
    TVO_TRY {
        status = 0;
        const double tolP = dbParams_.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
        const double tolD = dbParams_.GetElem(TvoPrmDbSimTolDual).Get(ParamCur);
        Sol<double>& lp = *lpSol_;
        lp.UpdateQuality(numCons_, numVars_, *consCopy_, *varsCopy_, *matrixByCol_, *matrixByRow_, objConst_,
                         tolP, tolD, tolP, false, *intInfo_, *dbInfo_, false, false, nullptr, nullptr,
                         nullptr);
        const bool primFeas = intInfo_->Item(TvoInfoIntSimPrimFeas).Value() != 0;
        const bool dualFeas = intInfo_->Item(TvoInfoIntSimDualFeas).Value() != 0;
        // Still optimal, or no warm start either way: nothing a re-solve could build on.
        if (primFeas == dualFeas) return false;

        QuietSimplexLog quiet(intParams_);
        Tools& tools = *tools_;
        // The solves work on copies of the matrices (the transform may re-lay them).
        Matrix cols(tools, MemStatMatrix);
        Matrix rows(tools, MemStatMatrix);
        cols.ApiCopy(*matrixByCol_);
        rows.ApiCopy(*matrixByRow_);
        SimHistory history;
        Lu<double> lu(&tools, &cols);
        Lu<long double> luQuad(&tools, &cols);
        Sol<long double> solQuad(&tools);
        // The solve resets the tables it reports into; the MIP's items must survive it.
        Info<long long> intInfo;
        Info<double> dbInfo;
        intInfo.SetUp();
        intInfo.CopyItems(*intInfo_);
        dbInfo.SetUp();
        dbInfo.CopyItems(*dbInfo_);
        auto solve = [&]() {
            NodeOptimizer optimizer(tools, numCons_, numVars_, intParams_, dbParams_, *consCopy_, *varsCopy_,
                                    objConst_, cols, rows, history, lu, luQuad, lp, solQuad, intInfo, dbInfo,
                                    nullptr, nullptr);
            optimizer.Optimize();
            return optimizer.GetStatus();
        };
        status = solve();
        if (status == TvoRetNumerical) {
            // The careful settings stay for the rest of the run. The second solve starts from the
            // slack basis: the record holds the node LP's basis without its cut rows, so more basic
            // items than rows when a cut was tight, and the basis the start keeps of them can be
            // singular in all but name.
            UseCarefulSimplexSettings(intParams_, dbParams_);
            lp.Undefine();
            status = solve();
        }
        return true;
    }
    TVO_CATCH
}

double BranchCut::DebugSolObjective() const {
    if (debugSol_->GetNumVars() != numVars_) TVO_THROW(TvoRetPosBug);
    const double* dx = debugSol_->GetXx();
    double objective = objConst_;
    for (int k = 0; k < numVars_; ++k) objective += varsCopy_->GetObj()[k] * dx[k];
    return objective;
}

void BranchCut::DebugSolCheckRootResolve(double lpBound, double cutoff) {
    TVO_TRY {
        if (debugSol_ == nullptr) return;
        const double objective = DebugSolObjective();
        if (!(objective < cutoff)) return;
        // The fixings are checked as they are made; the propagation between them here.
        const RowColData& vars = *varsCopy_;
        for (int j = 0; j < numVars_; ++j) {
            const double v = debugSol_->GetXx()[j];
            const double tol = 1e-6 * std::fmax(1.0, std::fabs(v));
            const char key = vars.GetKeys()[j];
            if (!(HasLoBound(key) && v < vars.GetLos()[j] - tol) &&
                !(HasUpBound(key) && v > vars.GetUps()[j] + tol))
                continue;
            tools_->GetLog().Logs(TvoStrDebug, LogSrcMip, __FILE__, __LINE__, false)
                << L"Global propagation after root reduced-cost fixing violating debug sol col : " << j
                << L" lo : " << vars.GetLos()[j] << L" up : " << vars.GetUps()[j] << L" sol : " << v
                << std::endl;
            TVO_THROW(TvoRetPosBug);
        }
        // With the solution inside the re-solve's bounds no bound on its objective lies above it.
        if (!(lpBound > objective + 1e-7 * std::fmax(1.0, std::fabs(objective)))) return;
        tools_->GetLog().Logs(TvoStrDebug, LogSrcMip, __FILE__, __LINE__, false)
            << L"Root LP re-solve's bound above the debug solution's objective : " << objective
            << L" LP bound : " << lpBound << std::endl;
        TVO_THROW(TvoRetPosBug);
    }
    TVO_CATCH
}

void BranchCut::DebugSolCheckRcFix(int j, double x, double rc, double gap, double cutoff) {
    TVO_TRY {
        if (debugSol_ == nullptr) return;
        const RowColData& vars = *varsCopy_;
        const double* dx = debugSol_->GetXx();
        const double objective = DebugSolObjective();
        // Only a solution better than the cutoff must survive the fixing.
        if (!(objective < cutoff)) return;
        const double v = dx[j];
        const double tol = 1e-6 * std::fmax(1.0, std::fabs(v));
        const char key = vars.GetKeys()[j];
        const bool below = HasLoBound(key) && v < vars.GetLos()[j] - tol;
        const bool above = HasUpBound(key) && v > vars.GetUps()[j] + tol;
        if (!below && !above) return;
        tools_->GetLog().Logs(TvoStrDebug, LogSrcMip, __FILE__, __LINE__, false)
            << L"Root reduced-cost fixing violating debug sol col : " << j << L" lo : " << vars.GetLos()[j]
            << L" up : " << vars.GetUps()[j] << L" sol : " << v << L" (LP value : " << x
            << L" reduced cost : " << rc << L" gap : " << gap << L" debug objective : " << objective << L")"
            << std::endl;
        TVO_THROW(TvoRetPosBug);
    }
    TVO_CATCH
}

TvoReturn BranchCut::RootReducedCostFixing(bool& primalInfeasible, bool& dualInfeasible, bool& lpIntegral,
                                           bool propagateFirst) {
    TVO_TRY {
        primalInfeasible = false;
        dualInfeasible = false;
        lpIntegral = false;
        rcFixChanged_.clear();

        const int m = numCons_;
        const int n = numVars_;
        const double tolP = dbParams_.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
        const double tolD = dbParams_.GetElem(TvoPrmDbSimTolDual).Get(ParamCur);
        double lpObj = statDb_[BranchCutStatDbRootLpObj];
        const double cutoff = std::fmin(StatGetDb(BranchCutStatDbCutOff), statDb_[BranchCutStatDbIncumbent]);
        Sol<double>& lp = *lpSol_;
        // Without a cutoff or an LP solution there is nothing to fix against.
        if (!(cutoff < DBL_MAX) || !lp.IsDefined()) return TvoRetOk;
        if (lp.GetNumVars() != n) TVO_THROW(TvoRetPosBug);
        RowColData& vars = *varsCopy_;

        for (int pass = 0; pass < kMaxRcFixPasses; ++pass) {
            RcFixCounts counts;
            if (!primalInfeasible && !dualInfeasible && !propagateFirst) {
                // A column whose own sign is wrong is not moved by it (v lies outside its bounds).
                const double allowance = WrongSignAllowance(m, n, *consCopy_, vars, *matrixByRow_, lp);
                const double gap = std::fmax(0.0, cutoff - lpObj) + allowance;
                for (int j = 0; j < n && std::isfinite(gap); ++j) {
                    const char oldKey = vars.GetKeys()[j];
                    if (oldKey == TvoBndFx || lp.GetKx()[j] == TvoStaBa) continue;
                    const double x = lp.GetXx()[j];
                    const double rc = lp.GetRc()[j];
                    if (rc >= -tolD && rc <= tolD) continue;
                    const double v = x + gap / rc;
                    bool changed = false;
                    if (rc < -tolD) {
                        changed = UpdateGlobalLoBnd(j, true, true, v);
                    } else if (std::isfinite(v)) {
                        char key = oldKey;
                        double lo = vars.GetLos()[j];
                        double up = vars.GetUps()[j];
                        changed = TightenUpSide(vars.GetTypes()[j], key, lo, up, v, tolP, kFixTol);
                        if (changed)
                            CommitVarBnd(vars, *tree_, domainPropagation_.get(), logics_.get(), m, j, key, lo,
                                         up);
                    }
                    if (!changed) continue;
                    DebugSolCheckRcFix(j, x, rc, gap, cutoff);
                    rcFixChanged_.push_back(m + j);
                    const char newKey = vars.GetKeys()[j];
                    counts.Count(oldKey, newKey);
                    if ((newKey == TvoBndRa || newKey == TvoBndFx) &&
                        vars.GetUps()[j] + tolP < vars.GetLos()[j])
                        primalInfeasible = true;
                }
            }

            if (!primalInfeasible && !dualInfeasible && !rcFixChanged_.empty()) {
                rcFixPrune_.clear();
                long long found = 0;
                for (const int k : rcFixChanged_) {
                    const int j = k - m;
                    found += tree_->BranchRangePrune(k, vars.GetKeys()[j], vars.GetLos()[j], vars.GetUps()[j],
                                                     rcFixPrune_, kRangePruneTol);
                }
                for (Node* node : rcFixPrune_)
                    if (!node->IsPruned()) tree_->PruneNode(*node, TvoNodeTypePruneRedCost);
                if (found > 0 && tree_->GetBestBound() != statDb_[BranchCutStatDbBound])
                    statDb_[BranchCutStatDbBound] = tree_->GetBestBound();
            }

            StatAddInt(kSlotRootRcFixed, counts.fixed);
            StatAddInt(kSlotRootRcNewBounds, counts.added);
            StatAddInt(kSlotRootRcTightened, counts.tightened);

            if (primalInfeasible || dualInfeasible) return TvoRetOk;
            if (rcFixChanged_.empty() && !propagateFirst) return TvoRetOk;

            int a = 0;
            int b = 0;
            int c = 0;
            int d = 0;
            const DomainPropRet r = DoDomainPropagation(a, b, c, d);
            if (r == DomainPropRetPrimalInfeasible) primalInfeasible = true;
            if (r == DomainPropRetDualInfeasible) dualInfeasible = true;
            if (primalInfeasible || dualInfeasible) continue;
            if (r != DomainPropRetReduced && !propagateFirst) return TvoRetOk;
            propagateFirst = false;

            int status = 0;
            if (!RootResolveLp(status)) return TvoRetOk;
            if (status != 0) return static_cast<TvoReturn>(status);
            if (lp.GetSolStatus() == TvoSolStatOpt) {
                lpObj = lp.GetPrimalObj(m, n, *consCopy_, vars, objConst_);
                // The LP's optimum may lie above a better point by what its wrong-signed duals allow.
                const double allowance = WrongSignAllowance(m, n, *consCopy_, vars, *matrixByRow_, lp);
                if (debugSol_ != nullptr) DebugSolCheckRootResolve(lpObj - allowance, cutoff);
                statDb_[BranchCutStatDbRootLpObj] = lpObj;
                const double tolInt = dbParams_.GetElem(TvoPrmDbMipTolInt).Get(ParamCur);
                // An integral point closes the root only as the LP's proven optimum: where the
                // allowance lets a point of the LP lie below it, the root stays with the search,
                // whose node solve settles that bound. Taken as proven, an allowance of 1.8e-3 on a
                // wide column's dual closed the root 1.8 above an optimum.
                if (lp.GetNumFracBasic(*consCopy_, vars, tolInt) == 0 &&
                    !(allowance > kIntegralRootSlack * std::fmax(1.0, std::fabs(lpObj)))) {
                    lpIntegral = true;
                    return TvoRetOk;
                }
            }
        }
        return TvoRetOk;
    }
    TVO_CATCH
}

}  // namespace tvo

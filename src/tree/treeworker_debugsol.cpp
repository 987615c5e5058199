// Tree worker: checks of bounds and implications against a known solution of the problem (a
// developer's aid). The first change that cuts the solution off is reported on the debug stream
// and stops the search with code 33.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <vector>

#include "logging/log.h"
#include "matrix/matrix.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/tools.h"
#include "tree/debugsolout.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// Every worker thread writes its node lines here; one lock keeps their lines whole.
std::mutex& NodeLineMutex() {
    // A static inside a function is built at its first use, once even when several threads arrive
    // together, so the lock exists before any line is written.
    static std::mutex m;
    return m;
}

// Whether a bound pair of key passes the debug solution's value x by more than its tolerance,
// the tolerance taken relative to scale.
bool DebugSolOutside(char key, double lo, double up, double x, double scale) {
    // A side missing from the key is ignored, whatever number it holds. The scale is separate from
    // x because a row's activity can be small although its terms are large.
    const double tol = DebugSolTol(scale);
    return (HasLoBound(key) && lo > x + tol) || (HasUpBound(key) && x - tol > up);
}

}  // namespace

const wchar_t* CutMethodDebugName(CutMethod method) {
    static const wchar_t* const names[] = {L"user",         L"implied bound",     L"implied slack bound",
                                           L"Gomory",       L"Gomory fractional", L"MIR",
                                           L"two-step MIR", L"coefficient",       L"flow cover",
                                           L"zero-half",    L"knapsack cover",    L"clique",
                                           L"Dantzig"};
    // The assertion catches a missing or surplus name but not a wrong order; the names must follow
    // the values of CutMethod, which index them.
    static_assert(sizeof(names) / sizeof(names[0]) == CutMethodEnd, "one name per cut method");
    // CutMethodEnd, the answer for a cut that neither pool holds, falls outside the table and
    // gives "unknown".
    return method >= 0 && method < CutMethodEnd ? names[method] : L"unknown";
}

// Builds the text before taking the lock, so other threads wait only for the write itself. The
// line with the children is left out for a node without a parent.
void WriteDebugNodeLines(long long nodeId, bool valid, bool isUp, int var, double x, bool hasParent,
                         long long numChildren, long long numActive) {
    std::ostringstream os;
    os << "Node : " << nodeId << " valid : " << (valid ? 1 : 0) << " isup : " << (isUp ? 1 : 0)
       << " var : " << var << " x : " << x << '\n';
    if (hasParent) os << "Children : " << numChildren << " active : " << numActive << '\n';
    const std::string text = os.str();
    std::lock_guard<std::mutex> lock(NodeLineMutex());
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Flushing here gets the lines out even if the search stops right afterwards.
    std::fflush(stdout);
}

// A missing debug solution throws just like one of the wrong size, so callers that may run without
// one have to test for null first.
void TreeWorker::CheckDebugSolSize() const {
    if (debugSol_ == nullptr || debugSol_->GetNumCons() != numCons_ || debugSol_->GetNumVars() != numVars_)
        TVO_THROW(TvoRetPosBug);
}

// True while the current node should still contain the solution and the solution improves on the
// incumbent by at least 1e-6. With incumbent 10, an objective of 9.5 qualifies and one of 10 does
// not.
bool TreeWorker::IsDebugSolValid() {
    if (!debugOnPath_) return false;
    return !(debugSolObj_ > statDb_[TreeWorkerStatItemDbIncumbent] - 1e-6);
}

// Leaves the node's path out of account, as suits bounds that hold in the whole tree. The margin
// grows with the incumbent: 1e-9 near 1, but 1e-3 at 1e6.
bool TreeWorker::DebugSolBeatsIncumbent() const {
    const double incumbent = statDb_[TreeWorkerStatItemDbIncumbent];
    return debugSolObj_ < incumbent - 1e-9 * std::max(1.0, std::fabs(incumbent));
}

void TreeWorker::LogDebugSource() {
    if (debugSource_ == nullptr) return;
    tools_->GetLog().Logs(TvoStrDebug, LogSrcMip, __FILE__, __LINE__, false)
        << L"-by : " << debugSource_ << std::endl;
}

// Tests one bound pair and reports a violation by returning false; DebugSolCheckBound is the
// variant that throws. Rows and columns share one index range, rows first: with 100 rows, index
// 103 is column 3. Row bounds are compared with the solution's activity, column bounds with its
// value.
bool TreeWorker::DebugSolCheckBoundI(int idx, char key, double lo, double up) {
    TVO_TRY {
        CheckDebugSolSize();
        if (idx < 0 || idx >= numCons_ + numVars_) TVO_THROW(TvoRetPosBug);
        const bool isRow = idx < numCons_;
        const double x = isRow ? debugSol_->GetXs()[idx] : debugSol_->GetXx()[idx - numCons_];
        if (!DebugSolOutside(key, lo, up, x, x)) return true;
        const bool loViolated = HasLoBound(key) && lo > x + DebugSolTol(x);
        Log& log = tools_->GetLog();
        if (loViolated)
            log.Logs(TvoStrDebug, LogSrcMip, __FILE__, __LINE__, false)
                << L"Bound change violating debug sol lo : " << lo << L" sol : " << x << L" by : " << lo - x
                << std::endl;
        else
            log.Logs(TvoStrDebug, LogSrcMip, __FILE__, __LINE__, false)
                << L"Bound change violating debug sol up : " << up << L" sol : " << x << L" by : " << x - up
                << std::endl;
        if (isRow)
            log.Logs(TvoStrDebug, LogSrcMip, __FILE__, __LINE__, false) << L"-slack : " << idx << std::endl;
        else
            log.Logs(TvoStrDebug, LogSrcMip, __FILE__, __LINE__, false)
                << L"-org : " << idx - numCons_ << std::endl;
        LogDebugSource();
        return false;
    }
    TVO_CATCH
}

void TreeWorker::DebugSolCheckBound(int idx, char key, double lo, double up) {
    TVO_TRY {
        if (!DebugSolCheckBoundI(idx, key, lo, up)) TVO_THROW(TvoRetPosBug);
    }
    TVO_CATCH
}

// Goes through the bounds of all rows and columns and stops at the first violation. It does not
// ask whether the solution should still be in this node, so that is left to the caller.
bool TreeWorker::DebugSolCheck() {
    TVO_TRY {
        CheckDebugSolSize();
        for (int idx = 0; idx < numCons_ + numVars_; ++idx) {
            const bool isRow = idx < numCons_;
            const int k = isRow ? idx : idx - numCons_;
            // Local bounds are tested before global ones, so when both exclude the solution the
            // report shows the local pair.
            for (const RowColData* d : {isRow ? localCons_.get() : localVars_.get(),
                                        isRow ? globalCons_.get() : globalVars_.get()}) {
                if (!DebugSolCheckBoundI(idx, d->GetKeys()[k], d->GetLos()[k], d->GetUps()[k])) return false;
            }
        }
        return true;
    }
    TVO_CATCH
}

void TreeWorker::DebugSolCheckAll() {
    TVO_TRY {
        CheckDebugSolSize();
        for (int idx = 0; idx < numCons_ + numVars_; ++idx) {
            const bool isRow = idx < numCons_;
            const int k = isRow ? idx : idx - numCons_;
            const RowColData& local = isRow ? *localCons_ : *localVars_;
            const RowColData& global = isRow ? *globalCons_ : *globalVars_;
            // Away from the solution's path, branching may rightly exclude it, so local bounds are
            // tested just while the node should contain it.
            if (IsDebugSolValid())
                DebugSolCheckBound(idx, local.GetKeys()[k], local.GetLos()[k], local.GetUps()[k]);
            // Global bounds ought to keep the solution in every node as long as it is better than
            // the incumbent; after that they may be tightened past it.
            if (DebugSolBeatsIncumbent())
                DebugSolCheckBound(idx, global.GetKeys()[k], global.GetLos()[k], global.GetUps()[k]);
        }
    }
    TVO_CATCH
}

// Tells whether the node LP as it stands contains the debug solution: first the left-out columns,
// then the column bounds, then the rows. The first failure is logged and gives false. The
// objective is written just on success and includes lpObjConst_.
bool TreeWorker::DebugSolCheckNodeLp(double* objective) {
    TVO_TRY {
        CheckDebugSolSize();
        const double* x = debugSol_->GetXx();
        Log& log = tools_->GetLog();
        auto say = [&]() -> std::wostream& {
            return log.Logs(TvoStrDebug, LogSrcMip, __FILE__, __LINE__, false);
        };
        // Columns left out of the node LP stand at their lower bounds, moved into the row sides.
        const double* fixedAt = localVars_->GetLos();
        for (int k = lpVars_; k < numVars_; ++k) {
            const int j = lpPermVars_[static_cast<std::size_t>(k)];
            // The LP cannot move a left-out column, so the solution has to agree with its fixed
            // value. A column fixed at 0 that the solution has at 1 means the solution is lost
            // before any row is looked at.
            if (std::fabs(x[j] - fixedAt[j]) <= DebugSolTol(x[j])) continue;
            say() << L"Node LP leaves out org : " << j << L" at : " << fixedAt[j] << L" sol : " << x[j]
                  << std::endl;
            LogDebugSource();
            return false;
        }
        const char* keys = lpVarsData_->GetKeys();
        const double* los = lpVarsData_->GetLos();
        const double* ups = lpVarsData_->GetUps();
        const double* obj = lpVarsData_->GetObj();
        double value = lpObjConst_;
        for (int k = 0; k < lpVars_; ++k) {
            // Bounds and costs are in LP order while the solution uses original columns;
            // lpPermVars_ links the two.
            const int j = lpPermVars_[static_cast<std::size_t>(k)];
            value += obj[k] * x[j];
            if (!DebugSolOutside(keys[k], los[k], ups[k], x[j], x[j])) continue;
            say() << L"Node LP column bound violating debug sol col : " << k << L" org : " << j << L" lo : "
                  << los[k] << L" up : " << ups[k] << L" sol : " << x[j] << std::endl;
            LogDebugSource();
            return false;
        }
        // The rows as the LP holds them (shifted sides, cut rows below the problem's); the
        // tolerance follows the size of the terms, as rows with entries near 1e9 cancel to small
        // activities.
        const int rows = lpCons_ + numLpCuts_;
        std::vector<double> activity(static_cast<std::size_t>(rows), 0.0);
        std::vector<double> magnitude(static_cast<std::size_t>(rows), 0.0);
        const Matrix& a = *lpMatrixByCol_;
        for (int k = 0; k < lpVars_ && k < a.GetVecNum(); ++k) {
            // The matrix is stored by column, so the row activities build up across the loop and
            // can be judged only after the last column.
            const double xj = x[lpPermVars_[static_cast<std::size_t>(k)]];
            const int* idx = a.GetVecIdx(k);
            const double* val = a.GetVecVal(k);
            for (int e = 0; e < a.GetVecLen(k); ++e) {
                if (idx[e] < 0 || idx[e] >= rows) TVO_THROW(TvoRetPosBug);
                activity[static_cast<std::size_t>(idx[e])] += val[e] * xj;
                // Magnitude adds the terms without their signs: 1e9 - 1e9 + 1 has activity 1 but
                // magnitude near 2e9, and the tolerance follows the latter.
                magnitude[static_cast<std::size_t>(idx[e])] += std::fabs(val[e] * xj);
            }
        }
        const char* rowKeys = lpConsData_->GetKeys();
        const double* rowLos = lpConsData_->GetLos();
        const double* rowUps = lpConsData_->GetUps();
        for (int i = 0; i < rows; ++i) {
            const double v = activity[static_cast<std::size_t>(i)];
            if (!DebugSolOutside(rowKeys[i], rowLos[i], rowUps[i], v, magnitude[static_cast<std::size_t>(i)]))
                continue;
            say() << L"Node LP row violating debug sol row : " << i << L" (cut : " << (i >= lpCons_ ? 1 : 0)
                  << L") lo : " << rowLos[i] << L" up : " << rowUps[i] << L" activity : " << v << std::endl;
            // Cut rows have no original row to name, so the lookup is limited to the problem's
            // rows.
            if (i < lpCons_) say() << L"-row : " << lpPermCons_[static_cast<std::size_t>(i)] << std::endl;
            LogDebugSource();
            return false;
        }
        if (objective != nullptr) *objective = value;
        return true;
    }
    TVO_CATCH
}

// Explains an LP that ended without an optimum although the debug solution may be in it. It just
// logs and does not throw. If the LP does not contain the solution, DebugSolCheckNodeLp has
// already reported where it was lost.
void TreeWorker::DebugSolCheckNodeLpVerdict(OptimizeRet lpResult, double cutoff) {
    TVO_TRY {
        double objective = 0.0;
        if (!DebugSolCheckNodeLp(&objective)) return;
        Log& log = tools_->GetLog();
        if (lpResult == OptimizeRetCutOff && !(objective < cutoff)) {
            // Such a cut-off is justified, as the solution does not lie below the limit: with
            // cut-off 10 and objective 10 nothing is lost.
            log.Logs(TvoStrDebug, LogSrcMip, __FILE__, __LINE__, false)
                << L"Node LP cut-off at or below the debug solution's objective : " << objective
                << L" cut-off : " << cutoff << std::endl;
            return;
        }
        const wchar_t* verdict = lpResult == OptimizeRetCutOff    ? L"cut-off"
                                 : lpResult == OptimizeRetPrimInf ? L"infeasible"
                                                                  : L"unbounded";
        log.Logs(TvoStrDebug, LogSrcMip, __FILE__, __LINE__, false)
            << L"node LP " << verdict << L" with the debug solution feasible : objective : " << objective
            << L" cut-off : " << cutoff << std::endl;
    }
    TVO_CATCH
}

// False means the LP contains the solution yet claims an optimum above it. True also covers an LP
// that does not contain it, a case reported by the inner check. For an objective of 2e6 the margin
// is 0.2, so an optimum of 2000000.1 passes and 2000000.3 does not.
bool TreeWorker::DebugSolCheckNodeLpOptimum(double lpObjective) {
    TVO_TRY {
        double objective = 0.0;
        if (!DebugSolCheckNodeLp(&objective)) return true;
        // An optimum above a point the node LP holds is a lost solution no verdict names: the
        // node's bound then prunes it. The margin follows the objective's size, as the LP's
        // own tolerances move its value by that much.
        if (!(lpObjective > objective + 1e-7 * std::max(1.0, std::fabs(objective)))) return true;
        tools_->GetLog().Logs(TvoStrDebug, LogSrcMip, __FILE__, __LINE__, false)
            << L"node LP optimal above the debug solution's objective : " << objective << L" LP optimum : "
            << lpObjective << std::endl;
        return false;
    }
    TVO_CATCH
}

// Checks one strong branching trial and throws when it loses the solution. It returns quietly when
// the solution is not expected in this node, when the trial's own bound excludes it, or when the
// LP ended neither closed nor optimal. The item must be a column in the joint numbering.
void TreeWorker::DebugSolCheckTrialLp(int item, char key, double lo, double up, OptimizeRet lpResult,
                                      double lpObjective, double cutoff) {
    TVO_TRY {
        if (debugSol_ == nullptr || !IsDebugSolValid()) return;
        CheckDebugSolSize();
        if (item < numCons_ || item >= numCons_ + numVars_) TVO_THROW(TvoRetPosBug);
        // Only the trial whose bound holds the debug solution can lose it.
        const double x = debugSol_->GetXx()[item - numCons_];
        if (DebugSolOutside(key, lo, up, x, x)) return;
        const bool closed = lpResult == OptimizeRetPrimInf || lpResult == OptimizeRetCutOff;
        if (!closed && lpResult != OptimizeRetOptimal) return;
        double objective = 0.0;
        if (!DebugSolCheckNodeLp(&objective)) {
            // The trial's bound admits the solution, so an LP without it has lost it through some
            // other bound or row, and the search stops whatever the LP's result was.
            LogDebugSource();
            TVO_THROW(TvoRetPosBug);
        }
        if (lpResult == OptimizeRetCutOff && !(objective < cutoff)) return;
        if (lpResult == OptimizeRetOptimal && DebugSolCheckNodeLpOptimum(lpObjective)) return;
        tools_->GetLog().Logs(TvoStrDebug, LogSrcMip, __FILE__, __LINE__, false)
            << L"Strong branching trial " << (closed ? L"closed" : L"bounded above the debug solution")
            << L" with the debug solution in its LP : objective : " << objective << L" LP : " << lpObjective
            << L" cut-off : " << cutoff << std::endl;
        TVO_THROW(TvoRetPosBug);
    }
    TVO_CATCH
}

// Tests one implication: column j at 1 when side is 1, otherwise at 0, forces a bound on row or
// column k. If the solution has j elsewhere, the implication says nothing about it. For "j at 1
// gives k <= 4", a solution with j at 1 and k at 5 throws, while one with j at 0 passes. An
// implied key other than TvoBndUp or TvoBndLo is never reported.
void TreeWorker::DebugSolCheckImpl(int j, char side, char impliedKey, int k, double value) {
    TVO_TRY {
        CheckDebugSolSize();
        if (j < numCons_ || j >= numCons_ + numVars_ || k < 0 || k >= numCons_ + numVars_)
            TVO_THROW(TvoRetPosBug);
        const double x = debugSol_->GetXx()[j - numCons_];
        const double y = k < numCons_ ? debugSol_->GetXs()[k] : debugSol_->GetXx()[k - numCons_];
        const bool onSide = side == 1 ? std::fabs(x - 1.0) < 1e-6 : std::fabs(x) < 1e-6;
        if (!onSide) return;
        const bool violated = impliedKey == TvoBndUp ? y > value + DebugSolTol(y)
                                                     : impliedKey == TvoBndLo && y < value - DebugSolTol(y);
        if (!violated) return;
        Log& log = tools_->GetLog();
        log.Logs(TvoStrDebug, LogSrcMip, __FILE__, __LINE__, false)
            << L"Implication violating debugsol i : " << j << L" idx : " << k << L" bnd : " << value
            << std::endl;
        log.Logs(TvoStrDebug, LogSrcMip, __FILE__, __LINE__, false)
            << L"-debugsol xi : " << x << L" xidx : " << y << std::endl;
        LogDebugSource();
        TVO_THROW(TvoRetPosBug);
    }
    TVO_CATCH
}

}  // namespace tvo

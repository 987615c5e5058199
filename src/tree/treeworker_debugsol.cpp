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
    static std::mutex m;
    return m;
}

// Whether x lies outside the sides (key, lo, up) by more than the debug tolerance.
bool OutsideDebugTol(char key, double lo, double up, double x) {
    const double tol = DebugSolTol(x);
    return (HasLoBound(key) && lo > x + tol) || (HasUpBound(key) && x - tol > up);
}

}  // namespace

const wchar_t* CutMethodDebugName(CutMethod method) {
    static const wchar_t* const names[] = {L"user",         L"implied bound",     L"implied slack bound",
                                           L"Gomory",       L"Gomory fractional", L"MIR",
                                           L"two-step MIR", L"coefficient",       L"flow cover",
                                           L"zero-half",    L"knapsack cover",    L"clique",
                                           L"Dantzig"};
    static_assert(sizeof(names) / sizeof(names[0]) == CutMethodEnd, "one name per cut method");
    return method >= 0 && method < CutMethodEnd ? names[method] : L"unknown";
}

void WriteDebugNodeLines(long long nodeId, bool valid, bool isUp, int var, double x, bool hasParent,
                         long long numChildren, long long numActive) {
    std::ostringstream os;
    os << "Node : " << nodeId << " valid : " << (valid ? 1 : 0) << " isup : " << (isUp ? 1 : 0)
       << " var : " << var << " x : " << x << '\n';
    if (hasParent) os << "Children : " << numChildren << " active : " << numActive << '\n';
    const std::string text = os.str();
    std::lock_guard<std::mutex> lock(NodeLineMutex());
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void TreeWorker::CheckDebugSolSize() const {
    if (debugSol_ == nullptr || debugSol_->GetNumCons() != numCons_ || debugSol_->GetNumVars() != numVars_)
        TVO_THROW(TvoRetPosBug);
}

bool TreeWorker::IsDebugSolValid() {
    if (!debugOnPath_) return false;
    return !(debugSolObj_ > statDb_[TreeWorkerStatItemDbIncumbent] - 1e-6);
}

bool TreeWorker::DebugSolBeatsIncumbent() const {
    const double incumbent = statDb_[TreeWorkerStatItemDbIncumbent];
    return debugSolObj_ < incumbent - 1e-9 * std::max(1.0, std::fabs(incumbent));
}

void TreeWorker::LogDebugSource() {
    if (debugSource_ == nullptr) return;
    tools_->GetLog().Logs(TvoStrDebug, LogSrcMip, __FILE__, __LINE__, false)
        << L"-by : " << debugSource_ << std::endl;
}

bool TreeWorker::DebugSolCheckBoundI(int idx, char key, double lo, double up) {
    TVO_TRY {
        CheckDebugSolSize();
        if (idx < 0 || idx >= numCons_ + numVars_) TVO_THROW(TvoRetPosBug);
        const bool isRow = idx < numCons_;
        const double x = isRow ? debugSol_->GetXs()[idx] : debugSol_->GetXx()[idx - numCons_];
        const double tol = DebugSolTol(x);
        const bool loViolated = HasLoBound(key) && lo > x + tol;
        const bool upViolated = !loViolated && HasUpBound(key) && x - tol > up;
        if (!loViolated && !upViolated) return true;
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

bool TreeWorker::DebugSolCheck() {
    TVO_TRY {
        CheckDebugSolSize();
        for (int idx = 0; idx < numCons_ + numVars_; ++idx) {
            const bool isRow = idx < numCons_;
            const int k = isRow ? idx : idx - numCons_;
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
            if (IsDebugSolValid())
                DebugSolCheckBound(idx, local.GetKeys()[k], local.GetLos()[k], local.GetUps()[k]);
            if (DebugSolBeatsIncumbent())
                DebugSolCheckBound(idx, global.GetKeys()[k], global.GetLos()[k], global.GetUps()[k]);
        }
    }
    TVO_CATCH
}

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

bool TreeWorker::DebugSolCheckNodeLp() {
    TVO_TRY {
        CheckDebugSolSize();
        const double* xx = debugSol_->GetXx();
        Log& log = tools_->GetLog();
        const double* lo = localVars_->GetLos();
        // A column left out of the node LP sits at its lower bound there.
        for (int k = lpVars_; k < numVars_; ++k) {
            const int j = lpPermVars_[static_cast<std::size_t>(k)];
            if (std::fabs(xx[j] - lo[j]) <= DebugSolTol(xx[j])) continue;
            log.Logs(TvoStrDebug, LogSrcMip, __FILE__, __LINE__, false)
                << L"Node LP leaves out org : " << j << L" at : " << lo[j] << L" sol : " << xx[j]
                << std::endl;
            LogDebugSource();
            return false;
        }
        const int rows = lpCons_ + numLpCuts_;
        std::vector<double> act(static_cast<std::size_t>(rows), 0.0);
        const Matrix& a = *lpMatrixByCol_;
        for (int k = 0; k < lpVars_; ++k) {
            const double x = xx[lpPermVars_[static_cast<std::size_t>(k)]];
            if (OutsideDebugTol(lpVarsData_->GetKeys()[k], lpVarsData_->GetLos()[k], lpVarsData_->GetUps()[k],
                                x)) {
                log.Logs(TvoStrDebug, LogSrcMip, __FILE__, __LINE__, false)
                    << L"Node LP column bound violating debug sol col : " << k << L" org : "
                    << lpPermVars_[static_cast<std::size_t>(k)] << L" lo : " << lpVarsData_->GetLos()[k]
                    << L" up : " << lpVarsData_->GetUps()[k] << L" sol : " << x << std::endl;
                LogDebugSource();
                return false;
            }
            if (k >= a.GetVecNum()) continue;
            const int* idx = a.GetVecIdx(k);
            const double* val = a.GetVecVal(k);
            for (int p = 0; p < a.GetVecLen(k); ++p)
                if (idx[p] >= 0 && idx[p] < rows) act[static_cast<std::size_t>(idx[p])] += val[p] * x;
        }
        for (int i = 0; i < rows; ++i) {
            const double s = act[static_cast<std::size_t>(i)];
            if (!OutsideDebugTol(lpConsData_->GetKeys()[i], lpConsData_->GetLos()[i],
                                 lpConsData_->GetUps()[i], s))
                continue;
            log.Logs(TvoStrDebug, LogSrcMip, __FILE__, __LINE__, false)
                << L"Node LP row violating debug sol row : " << i << L" (cut : " << (i >= lpCons_ ? 1 : 0)
                << L") lo : " << lpConsData_->GetLos()[i] << L" up : " << lpConsData_->GetUps()[i]
                << L" activity : " << s << std::endl;
            LogDebugSource();
            return false;
        }
        return true;
    }
    TVO_CATCH
}

}  // namespace tvo

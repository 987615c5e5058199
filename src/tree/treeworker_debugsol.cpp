// Tree worker: checks of bounds and implications against a known solution of the problem (a
// developer's aid). The first change that cuts the solution off is reported on the debug stream
// and stops the search with code 33.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <sstream>

#include "logging/log.h"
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

}  // namespace tvo

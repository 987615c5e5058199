// The dive engine's phases: the two pre-dive phases, the main fixing loop and the choice of the
// next variable.
#include <algorithm>
#include <cmath>
#include <utility>

#include "heuristic/diveengine.h"
#include "mip/domainpropagation.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/randomgenerator.h"
#include "tools/stablesort.h"
#include "tools/tools.h"

namespace tvo {

namespace {

constexpr double kNear = 0.001;
constexpr double kOpen = 1e30;
constexpr int kFixingsPerClockRead = 64;

// One uniform draw in [0, 1) from the worker's generator.
double Draw(Tools& tools) {
    return tools.GetGenerator()();
}

// Ended has to be asked first, because a user stop or the time limit is not counted as a failure
// here. Reaching the iteration limit is one, even when the point is primal feasible.
bool LpFailed(OptimizeRet r, bool primFeas) {
    return r == OptimizeRetNumerical || r == OptimizeRetPrimInf || r == OptimizeRetCutOff ||
           r == OptimizeRetIterLimit || r == OptimizeRetUnknown || r == OptimizeRetDualInf || !primFeas;
}

bool Ended(OptimizeRet r, HeuristicRet& result) {
    if (r == OptimizeRetUserTerm)
        result = HeuRetUserTerm;
    else if (r == OptimizeRetTimeLimit)
        result = HeuRetTimeLimit;
    else
        return false;
    return true;
}

// On a large model a step's fixings and propagation take longer than its LP, whose simplex
// watches the clock itself: each step asks first.
bool TimeUp(TreeWorker& w, HeuristicRet& result) {
    if (!w.TimeLimitReached()) return false;
    result = HeuRetTimeLimit;
    return true;
}

double Width(const RowColData& d, int k) {
    const char key = d.GetKeys()[k];
    const double lo = HasLoBound(key) ? d.GetLos()[k] : -kOpen;
    const double up = HasUpBound(key) ? d.GetUps()[k] : kOpen;
    return up - lo;
}

}  // namespace

// Both phases are attempts whose bound changes are thrown away: on a normal return the bounds, the
// basis and the fractional list are those of the start of the dive, and a point that was found
// survives only through Find.
HeuristicRet DiveEngine::PreDivePhases(HeuristicMethod method) {
    TreeWorker& w = *worker_;
    DomainPropagation& dp = w.GetDomainPropagation();
    const int m = w.GetNumCons();
    const int n = w.GetNumVars();
    const double t = w.GetDbParam().GetElem(TvoPrmDbMipTolInt).Get(ParamCur);
    const long long a = w.StatGetInt(TreeWorkerStatItemIntSimIterDelta, true) /
                        (w.StatGetInt(TreeWorkerStatItemIntNodesSolved, true) + 1);
    HeuristicRet result = HeuRetNone;

    // Phase 1: every integer column fixed at a near integer of its LP value.
    bool conflict = false;
    int fixed = 0;
    {
        const RowColData& vars = w.GetLocalVars();
        // A fixing updates the propagation's activities: on a large model the whole pass can
        // outlast the time limit.
        TimeLimitWatch watch(w, kFixingsPerClockRead);
        for (int j = 0; j < n; ++j) {
            const char type = vars.GetTypes()[j];
            if (!IsIntegerType(type)) continue;
            if (watch.Reached()) {
                result = HeuRetTimeLimit;
                break;
            }
            const double x = w.GetSolNodeLp().GetXx()[j];
            // Both values round x to the nearest integer and differ only around one half. With t =
            // 1e-6, x = 2.3 gives 2 and 2, while x = 2.5 gives l = 3 and u = 2.
            const double l = std::floor(x + 0.5 + t);
            const double u = std::ceil(x - 0.5 - t);
            const bool canLo = dp.CanSetLoBound(m + j, l);
            const bool canUp = dp.CanSetUpBound(m + j, u);
            if (!canLo && !canUp) {
                conflict = true;
                break;
            }
            // If both values are possible and x is near neither, the one closer to zero is taken:
            // 2 for x = 2.5 and -2 for x = -2.5.
            double v;
            if (canLo && !canUp)
                v = l;
            else if (canUp && !canLo)
                v = u;
            else if (std::fabs(x - l) < kNear)
                v = l;
            else if (std::fabs(x - u) < kNear)
                v = u;
            else
                v = std::fabs(u) < std::fabs(l) ? u : l;
            w.SetLocalBnd(m + j, TvoBndFx, v, v, false, true, true, false, false);
            ++fixed;
        }
    }
    if (fixed > 0) {
        if (!conflict && result == HeuRetNone) {
            // Five times the average per node, held between 1000 and 50000: a = 100 gives 1000 and
            // a = 3000 gives 15005.
            const long long limit = std::min<long long>(50000, std::max<long long>(1000, 5 * a + 5));
            const Solve s = SolveLp(limit, true);
            if (!Ended(s.ret, result) && s.ret == OptimizeRetOptimal && fracVars_.empty())
                Find(method, s.obj, result);
        }
        // Phase 2 rounds from the LP point of the start of the dive, so that point and its bounds
        // have to be back before the list is read.
        RestoreBounds(true);
        w.LoadBasis(true);
        RefreshFracList();
    }

    // Phase 2: up to nine cycles, each fixing every fractional column at once.
    const long long limit2 =
        iterBudget == LLONG_MAX ? LLONG_MAX : static_cast<long long>(0.3 * iterBudget) + 1000;
    TvoVector<std::pair<double, int>>& order = order_;
    // Bounds are not restored between cycles: each cycle tightens on top of the one before and
    // rounds from its LP point.
    for (int cycle = 0; cycle < 9 && result != HeuRetUserTerm && result != HeuRetTimeLimit; ++cycle) {
        if (fracVars_.empty()) break;
        if (TimeUp(w, result)) break;
        order.clear();
        for (int v : fracVars_) {
            if (v < m) continue;
            // Narrow columns come first. The draw below 1 only mixes columns whose widths are less
            // than 1 apart, so width 1 stays ahead of width 2. Against the 1e30 of an open column
            // it is lost in rounding, and the stable sort then keeps the list order.
            order.emplace_back(Width(w.GetLocalVars(), v - m) + Draw(*tools_), v);
        }
        StableSortKept(order, orderMerge_,
                       [](const std::pair<double, int>& p, const std::pair<double, int>& q) {
                           return p.first < q.first;
                       });
        bool stop = false;
        for (const auto& entry : order) {
            const int idx = entry.second;
            const double x = w.GetSolNodeLp().GetXx()[idx - m];
            // For x = 2.3 these are 3 and 2. Only one bound moves to its value: going up within
            // [0, 5] leaves [3, 5], so the column need not be fixed afterwards.
            const double upValue = std::floor(x + 1 + t);
            const double downValue = std::ceil(x - 1 - t);
            const bool canUp = dp.CanSetLoBound(idx, upValue);
            const bool canDown = dp.CanSetUpBound(idx, downValue);
            if (!canUp && !canDown) {
                stop = true;
                break;
            }
            // If only one direction is possible, it is taken. Otherwise closeness to an integer
            // decides, then downOnly or upOnly, and last the drift since the root LP: x = 0.6
            // against 0.4 at the root goes up.
            bool up;
            if (canUp != canDown)
                up = canUp;
            else if (std::fabs(x - upValue) < kNear)
                up = true;
            else if (std::fabs(x - downValue) < kNear)
                up = false;
            else if (downOnly)
                up = false;
            else if (upOnly)
                up = true;
            else
                up = x > w.GetSolRootLp().GetXx()[idx - m] + 1e-6;
            SetBoundChecked(idx, up, up ? upValue : downValue);
        }
        if (stop) break;
        // limit2 applies to each solve, not to the phase as a whole: a budget of 10000 gives 0.3 *
        // 10000 + 1000 = 4000 iterations per cycle.
        const Solve s = SolveLp(limit2, true);
        if (Ended(s.ret, result)) break;
        if (LpFailed(s.ret, s.primFeas)) break;
        if (fracVars_.empty()) {
            Find(method, s.obj, result);
            break;
        }
    }
    RestoreBounds(true);
    w.LoadBasis(true);
    RefreshFracList();
    return result;
}

// Each turn fixes one column, propagates, re-solves and then either accepts the step, which makes
// it the new point to fall back to, or takes it back through UndoStep. Leaving the loop with a
// step still applied needs no cleanup here, because the Restorer in Dive resets bounds and basis.
// HeuRetPartial means that a step was accepted but no integral point was reached.
HeuristicRet DiveEngine::MainPhase(HeuristicMethod method, int f0) {
    TreeWorker& w = *worker_;
    DomainPropagation& dp = w.GetDomainPropagation();
    const int m = w.GetNumCons();
    const double t = w.GetDbParam().GetElem(TvoPrmDbMipTolInt).Get(ParamCur);
    // Path statistics are written only for short paths: a maximum tree depth of 40 gives the limit
    // 4, so paths of up to three fixings count.
    const double depthLimit =
        0.1 * static_cast<double>(w.StatGetInt(TreeWorkerStatItemIntTreeMaxDepth, true));
    const long long stepLimit =
        std::min<long long>(std::max<long long>(5, static_cast<long long>(std::ceil(0.05 * f0))), stepBudget);
    const bool quiet = w.GetIntParam().GetElem(TvoPrmIntMipLogLevel).Get(ParamCur) < 8;
    HeuristicRet result = HeuRetNone;
    long long steps = 0;
    long long fixings = 0;
    int backtracks = 0;
    int cutoffFails = 0;
    int iterFails = 0;
    int f = static_cast<int>(fracVars_.size());
    double prevObj = 0.0;
    bool havePrevObj = false;
    pathVars_.clear();
    pathValues_.clear();
    pathDirs_.clear();
    // What the propagation changed after a fixing, read once per step into the same buffers.
    const std::size_t changedSize = static_cast<std::size_t>(std::max(dp.numCons_, dp.numVars_)) + 1;
    TvoVector<int>& cidx = changedIdx_;
    TvoVector<char>& ctype = changedType_;
    TvoVector<char>& ckey = changedKey_;
    TvoVector<double>& clo = changedLo_;
    TvoVector<double>& cup = changedUp_;
    cidx.resize(changedSize);
    ctype.resize(changedSize);
    ckey.resize(changedSize);
    clo.resize(changedSize);
    cup.resize(changedSize);

    for (;;) {
        // After the first steps the list has to shrink by half an entry per step on average: with
        // f0 = 200 and 20 steps done, more than 190 fractional entries end the dive.
        if (steps > stepLimit && static_cast<double>(f0) - 0.5 * static_cast<double>(steps) <
                                     static_cast<double>(fracVars_.size()))
            break;
        if (TimeUp(w, result)) break;
        ++steps;
        step_ = steps;
        undo_.clear();
        const std::size_t pathStart = pathVars_.size();

        const int k = SelectVariable();
        if (k < 0) break;
        const int idx = fracVars_[static_cast<std::size_t>(k)];
        const int j = idx - m;
        const double x = w.GetSolNodeLp().GetXx()[j];
        const bool up = chosenDir_[static_cast<std::size_t>(j)] > 0;
        // Has to be the first record of the step: it needs the bounds from before the fixing, and
        // the branch for a refused fixing takes undo_.front() to be this one.
        RecordUndo(idx, up ? 1 : -1);
        SetBoundChecked(idx, up, up ? std::floor(x + 1 + t) : std::ceil(x - 1 - t));
        pathVars_.push_back(idx);
        pathValues_.push_back(x);
        pathDirs_.push_back(static_cast<char>(up ? 1 : -1));

        // The propagation follows the fixing.
        int c1 = 0;
        int c2 = 0;
        int c3 = 0;
        int c4 = 0;
        dp.SetDoCoverPropagation(true);
        const DomainPropRet pr = dp.DoDomainPropagation(c1, c2, c3, c4);
        if (static_cast<double>(pathVars_.size()) < depthLimit)
            w.UpdateInferenceDivePath(c1, c2, c3, c4, 0, 0, pathVars_, pathValues_, pathDirs_, true);
        if (pr == DomainPropRetNone || pr == DomainPropRetReduced) {
            int num = 0;
            dp.GetChangedCons(num, cidx.data(), ctype.data(), ckey.data(), clo.data(), cup.data());
            for (int i = 0; i < num; ++i) undo_.push_back({cidx[i], ctype[i], ckey[i], clo[i], cup[i], 0});
            dp.GetChangedVars(num, cidx.data(), ctype.data(), ckey.data(), clo.data(), cup.data());
            // Column j already has its record with the bounds from before the fixing. A second one
            // with direction 0 would make UndoStep mark j as failed downwards even after an upward
            // fixing.
            for (int i = 0; i < num; ++i)
                if (cidx[i] != j) undo_.push_back({m + cidx[i], ctype[i], ckey[i], clo[i], cup[i], 0});
            dp.UpdateActivity(w, true, false, true);
            ++fixings;
        } else {
            // The propagation refused the fixing and none of its changes were recorded, so only
            // the fixing itself is reset. The record is copied before the list is emptied, and the
            // empty list keeps a later UndoStep from applying it again.
            dp.RevertActivity(false);
            const Undo first = undo_.front();
            undo_.clear();
            w.SetLocalBnd(first.idx, first.key, first.lo, first.up, false, true, true, false, false);
            (up ? failedUp_ : failedDown_)[static_cast<std::size_t>(j)] = 1;
            pathVars_.pop_back();
            pathValues_.pop_back();
            pathDirs_.pop_back();
        }

        // Re-solve the node LP.
        const long long limit = iterBudget == LLONG_MAX
                                    ? perLpCap_
                                    : std::max<long long>(0, std::min(perLpCap_, iterBudget - iterUsed_));
        const Solve s = SolveLp(limit, quiet);
        if (Ended(s.ret, result)) break;
        if (s.ret == OptimizeRetIterLimit && iterUsed_ > iterBudget) break;
        if (static_cast<double>(pathVars_.size()) < depthLimit)
            w.UpdateBranchLogDivePath(1, s.ret == OptimizeRetNumerical, s.ret == OptimizeRetPrimInf,
                                      s.ret == OptimizeRetCutOff, static_cast<int>(s.iterations), pathVars_,
                                      pathValues_, pathDirs_, true);
        bool undo = false;
        if (LpFailed(s.ret, s.primFeas)) {
            // The fourth failure of one kind ends the dive; accepted steps in between do not reset
            // the counters.
            if (s.ret == OptimizeRetCutOff && ++cutoffFails >= 4) break;
            if (s.ret == OptimizeRetIterLimit && ++iterFails >= 4) break;
            undo = true;
        } else {
            const int f2 = static_cast<int>(fracVars_.size());
            if (static_cast<double>(pathVars_.size()) < depthLimit)
                w.UpdatePseudoCostDivePath(pathVars_, pathValues_, pathDirs_, true,
                                           havePrevObj ? std::max(0.0, s.obj - prevObj) : 0.0,
                                           static_cast<double>(f2 - f) / std::max(f, 1));
            const double u = Draw(*tools_);
            // The number of fractional entries may grow a little: with f = 100 and u = 0.5, 102
            // entries are accepted and 103 are not.
            if (f2 < f || static_cast<double>(f2) < static_cast<double>(f) * (1.0 + 0.05 * u)) {
                // From here on UndoStep falls back to this point, so f and prevObj are updated
                // together with the saved basis.
                w.SaveBasis(true, false);
                prevObj = s.obj;
                havePrevObj = true;
                f = f2;
                result = HeuRetPartial;
                if (f2 == 0) {
                    Find(method, s.obj, result);
                    break;
                }
                // These counts are not read afterwards. Whatever the call tightens is not recorded
                // in undo_, so later backtracks keep it and only the end of the dive takes it
                // back.
                int r1 = 0, r2 = 0, r3 = 0, r4 = 0, r5 = 0, r6 = 0;
                // Since the solve the point was only read (the fractional list, the saved basis)
                // and the path's statistics written.
                if (w.DoReduceCoststrengthening(r1, r2, r3, r4, r5, r6, false, false, false, true, DBL_MAX,
                                                -DBL_MAX, 0.2, false, true) != 0)
                    break;
            } else {
                undo = true;
            }
        }
        if (undo) {
            pathVars_.resize(pathStart);
            pathValues_.resize(pathStart);
            pathDirs_.resize(pathStart);
            ++backtracks;
            UndoStep();
            RefreshFracList();
        }
        if (backtracks >= maxBacktracks || fixings >= stepBudget || iterUsed_ >= iterBudget) break;
    }
    return result;
}

// Returns a position in fracVars_, not a column index, and leaves the direction in chosenDir_ for
// the caller. Dive must have sized and filled the marks read here.
int DiveEngine::SelectVariable() {
    TreeWorker& w = *worker_;
    DomainPropagation& dp = w.GetDomainPropagation();
    const int m = w.GetNumCons();
    const double t = w.GetDbParam().GetElem(TvoPrmDbMipTolInt).Get(ParamCur);
    double wDown = 1.0;
    double wUp = 0.4;
    bool down = downOnly;
    bool upDir = upOnly;
    if (!downOnly && !upOnly) {
        Tools& tools = *tools_;
        // Down is preferred with probability 0.15 + 0.85 * 0.08 = 0.218, and a tenth of the
        // remaining 0.782 is split evenly between down and up. About 70 of 100 steps thus weigh
        // both directions.
        if (Draw(tools) < 0.15 || Draw(tools) < 0.08)
            down = true;
        else if (Draw(tools) < 0.1)
            (Draw(tools) < 0.5 ? down : upDir) = true;
    }
    if (down) {
        wDown = 1.0;
        // A preference and not a ban: a positive branch score times -1e10 falls far behind within
        // its class, but the upward move can still be chosen when it has no rival.
        wUp = -1e10;
    } else if (upDir) {
        wUp = 1.0;
        wDown = -1e10;
    }

    int best[3] = {-1, -1, -1};
    double bestScore[3] = {0.0, 0.0, 0.0};
    char bestDir[3] = {0, 0, 0};
    const RowColData& vars = w.GetLocalVars();
    // Keeps the best candidate of one class. A column with key TvoBndRa displaces one without it
    // even at a lower score; otherwise the higher score wins and a tie keeps the earlier one.
    auto consider = [&](int cls, int k, double score, char dir) {
        const int j = fracVars_[static_cast<std::size_t>(k)] - m;
        const bool ra = vars.GetKeys()[j] == TvoBndRa;
        const bool bestRa =
            best[cls] >= 0 && vars.GetKeys()[fracVars_[static_cast<std::size_t>(best[cls])] - m] == TvoBndRa;
        if (best[cls] < 0 || score > bestScore[cls] || (!bestRa && ra)) {
            best[cls] = k;
            bestScore[cls] = score;
            bestDir[cls] = dir;
        }
    };
    for (std::size_t k = 0; k < fracVars_.size(); ++k) {
        const int idx = fracVars_[k];
        if (idx < m) continue;
        const int j = idx - m;
        if (!inCols_[static_cast<std::size_t>(j)] || chosenStamp_[static_cast<std::size_t>(j)] == step_)
            continue;
        const double x = w.GetSolNodeLp().GetXx()[j];
        // These two scores sort the moves into classes. A direction whose own score is not
        // positive goes to class 1; if both are positive, both directions go to class 2. With sd =
        // 2 and su = 0 the downward move is dropped and only the upward one remains, in class 1.
        const double sd = w.GetTightRowScoreDown(idx);
        const double su = w.GetTightRowScoreUp(idx);
        const double frac = fracParts_[k];
        // The rounding has to match that of MainPhase, or the bound tested here would not be the
        // one set there.
        if (!failedDown_[static_cast<std::size_t>(j)] && dp.CanSetUpBound(idx, std::ceil(x - 1 - t))) {
            const double score =
                wDown * w.GetBranchScoreDownDive(0, idx, frac, fracWidths_[k], fracScores_[k]);
            if (sd <= 0)
                consider(1, static_cast<int>(k), score, -1);
            else if (su > 0)
                consider(2, static_cast<int>(k), score, -1);
        }
        if (!failedUp_[static_cast<std::size_t>(j)] && dp.CanSetLoBound(idx, std::floor(x + 1 + t))) {
            const double score =
                wUp * w.GetBranchScoreUpDive(0, idx, 1.0 - frac, fracWidths_[k], fracScores_[k]);
            if (su <= 0)
                consider(1, static_cast<int>(k), score, 1);
            else if (sd > 0)
                consider(2, static_cast<int>(k), score, 1);
        }
    }
    // A candidate in class 2 wins over class 1 whatever the scores.
    const int cls = best[2] >= 0 ? 2 : 1;
    if (best[cls] < 0) return -1;
    const int j = fracVars_[static_cast<std::size_t>(best[cls])] - m;
    chosenStamp_[static_cast<std::size_t>(j)] = step_;
    chosenDir_[static_cast<std::size_t>(j)] = bestDir[cls];
    return best[cls];
}

}  // namespace tvo

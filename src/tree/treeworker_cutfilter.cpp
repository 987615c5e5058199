// Tree worker: the filtering round that moves cuts between the worker's pools and the node LP,
// and the check that decides whether filtering, generation or neither comes next.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "cuts/cutpool/cutpool.h"
#include "cuts/cutpool/cutqueue.h"
#include "logging/logformat.h"
#include "matrix/matrix.h"
#include "memmanager/memstl.h"
#include "simplex/lu/lu.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperarray.h"
#include "tools/tools.h"
#include "tree/node.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// Beyond this estimated condition of the basis, more cut rows would make the LP unstable.
constexpr double kMaxBasisCond = 1e15;
// A non-root cut row leaves after this many solves without binding.
constexpr long long kIdleSolves = 15;

// The per-round addition limit grows with the number of cut rounds at the node.
int ScaledAddLimit(int m, long long rounds) {
    // The tests run from the largest count down, so the first match gives the factor, and the
    // count is exact at the edges: 3 rounds keep m, 4 and 5 give 1.5, 6 gives 2, 30 gives 8 and 31
    // gives 10.
    double factor = 1.0;
    if (rounds > 30)
        factor = 10.0;
    else if (rounds > 25)
        factor = 8.0;
    else if (rounds > 20)
        factor = 6.0;
    else if (rounds > 15)
        factor = 4.0;
    else if (rounds > 10)
        factor = 3.0;
    else if (rounds > 5)
        factor = 2.0;
    else if (rounds >= 4)
        factor = 1.5;
    // The cast drops the fraction, so m = 25 at 4 rounds gives 37, not 38.
    return static_cast<int>(m * factor);
}

// The queue is searched through its index 0, which is keyed by the cut's queue number; a number
// that is not found has no queued cut behind it.
bool IsCandidate(CutQueue& queue, int q) {
    const auto& byIndex = queue.GetQueue().get<0>();
    return byIndex.find(q) != byIndex.end();
}

// The objective in the user's units for the log.
double UserObjective(double v, double scale, int sense) {
    // The scale is divided out first and the sign turned back for maximization: v = -50 with scale
    // 0.5 is logged as 100. The scale must not be zero.
    const double u = v / scale;
    return sense == TvoObjSenseMax ? -u : u;
}

}  // namespace

// Works in a fixed order: queued cuts are activated, new cuts that did not make it are deleted
// from the pools, idle rows are taken out, the LP is compressed if anything moved, and the
// statistics that CheckDoFilterCuts reads next time are stored. With stopAdding the first step is
// left out and no generation round is asked for. The second parameter is not used.
CutRet TreeWorker::DoFilteringCuts(int pass, int, bool stopAdding) {
    TVO_TRY {
        const bool root = IsRootNode();
        const int logLevel = intParam_.GetElem(TvoPrmIntMipLogLevel).Get(ParamCur);
        const int sense = intParam_.GetElem(TvoPrmIntObjSense).Get(ParamCur);
        const long long numInf = StatGetInt(TreeWorkerStatItemIntNodeNumInf, false);
        const long long filterCalls = StatGetInt(TreeWorkerStatItemIntFilterRoundsDelta, false);
        const long long cutCalls = StatGetInt(TreeWorkerStatItemIntGenerateRoundsDelta, false);
        const long long lastGenerate = StatGetInt(TreeWorkerStatItemIntLastGenerateRound, false);
        CutRet result = CutRetNone;
        int added = 0;
        int removed = 0;

        const long long perRound = intParam_.GetElem(TvoPrmIntMipCutsInLpPrRound).Get(ParamCur);
        const long long wanted = std::max(20LL, static_cast<long long>(0.05 * static_cast<double>(numInf)));
        const int addLimit =
            ScaledAddLimit(static_cast<int>(std::min(perRound, wanted)), filterCalls + cutCalls);
        const double cond = luValid_ ? lu_->GetCondEst() : 1.0;
        const long long nzLimit =
            static_cast<long long>(3.0 * std::floor(static_cast<double>(lpMatrixByCol_->GetStoredNz()) *
                                                    dbParam_.GetElem(TvoPrmDbMipCutMaxAdd).Get(ParamCur)));
        long long nz = cutMatrix_->GetStoredNz();
        CutQueue& queue = *cutQueue_;

        if (!stopAdding) {
            // Scores still valid need just the new solution point; otherwise they are computed
            // afresh and marked valid. The pool deletions below and CutsFinalizeNodeSerial clear
            // that mark, because after them the old scores no longer count.
            if (queue.GetScoresValid() && queue.IsUpToDate()) {
                queue.UpdateSol();
            } else {
                queue.RecalcScores();
                queue.SetScoresValid(true);
            }
            // Without a valid factorization cond is 1.0, so this test then never holds back cuts.
            // Stopping here ends adding for this round, while pruning and row removal below can
            // still run.
            if (cond > kMaxBasisCond) {
                if (root && logLevel > 8) {
                    tools_->GetLog().Logs(TvoStrInfo, LogSrcMip, false)
                        << L"Cuts filtering stopped due to stability of basis ( est. basis cond " << cond
                        << L" ) " << std::endl;
                }
            } else if (pass - lastGenerate > 2 && queue.GetNumQueued() < 0.05 * static_cast<double>(numInf) &&
                       (root || cutCalls == 0)) {
                // More than two passes have gone by since generation and the queue is nearly dry,
                // for example fewer than 10 queued cuts with numInf at 200. Away from the root
                // this is open just while no generation round has been counted. Nothing is added
                // in such a round, and the request also keeps the row removal below from running.
                result = CutRetDoGenerate;
            } else {
                MemAlloc& alloc = tools_->GetMem()->GetMemAlloc();
                TvoVector<int> idx(MemStl<int>(&alloc, MemStatMipTreeWorkers));
                TvoVector<double> val(MemStl<double>(&alloc, MemStatMipTreeWorkers));
                // Both buffers are sized by the number of variables, plus one, and are reused for
                // each cut read in the loop.
                idx.resize(static_cast<std::size_t>(numVars_) + 1);
                val.resize(static_cast<std::size_t>(numVars_) + 1);
                double scores[kCutQueueScores];
                // Three limits end the loop. With perRound 100 and numInf 1000, the base is
                // min(100, 50) = 50 additions, which 21 earlier rounds raise to 300. The non-zeros
                // are tested before a cut is picked, so the cut that crosses nzLimit is still
                // taken and the next one is not.
                while (static_cast<int>(activeCuts_.size()) < maxCuts_ && nz <= nzLimit && added < addLimit) {
                    // The scores are brought up to date before each pick, since the previous turn
                    // of the loop activated a cut.
                    queue.UpdateScores();
                    if (queue.GetNumQueued() == 0) break;
                    int q = -1;
                    queue.GetBestScore(CutQueueScoreTypeWeighted, q, scores);
                    if (q < 0) break;
                    // Queue numbers run through the global pool first and then the local one: with
                    // 40 global cuts, q = 39 is the last global cut and q = 40 is local cut 0.
                    const int numGlobal = globalCutPool_->GetNumCuts();
                    const bool inGlobal = q < numGlobal;
                    const int i = inGlobal ? q : q - numGlobal;
                    CutPool& pool = inGlobal ? *globalCutPool_ : *localCutPool_;
                    if (i >= pool.GetNumCuts()) TVO_THROW(TvoRetPosBug);
                    const std::uint64_t poolId = pool.GetCutIdI(i);
                    // A queued cut must not be active already; one that is shows the queue and the
                    // active set out of step, and the round ends with an error.
                    if (activeCuts_.count(poolId) != 0) TVO_THROW(TvoRetPosBug);
                    std::uint64_t id = 0;
                    char key = 0;
                    double lo = 0.0;
                    double up = 0.0;
                    int cutNz = 0;
                    CutsGetI(inGlobal ? TreeWorkerCutMethodValidGlobal : TreeWorkerCutMethodValidLocal, i, id,
                             key, lo, up, cutNz, idx.data(), val.data());
                    // The row was fetched by position, so its id is compared with the one the pool
                    // gave for that position before the cut is activated.
                    if (id != poolId) TVO_THROW(TvoRetPosBug);
                    nz += cutNz;
                    CutsActivate(id, true);
                    ++added;
                }
            }
            // At the root a gap of two passes is enough: last generation in pass 3, now pass 5.
            // This holds even when cuts were added above; the row removal is then skipped, and the
            // changed LP replaces this result further down.
            if (root && pass - lastGenerate > 1) result = CutRetDoGenerate;
        }

        if (!newCuts_.empty()) {
            // New cuts that are neither in the LP nor violated leave the pools for good.
            MemAlloc& alloc = tools_->GetMem()->GetMemAlloc();
            // Positions are gathered first and deleted in one call per pool after both sweeps, so
            // the queue numbers and pool positions used meanwhile keep their meaning.
            TvoVector<int> delGlobal(MemStl<int>(&alloc, MemStatMipTreeWorkers));
            TvoVector<int> delLocal(MemStl<int>(&alloc, MemStatMipTreeWorkers));
            const int numGlobal = globalCutPool_->GetNumCuts();
            const int numLocal = localCutPool_->GetNumCuts();
            auto idOfQueued = [&](int q) {
                if (q < 0 || q >= numGlobal + numLocal) TVO_THROW(TvoRetPosBug);
                return q < numGlobal ? globalCutPool_->GetCutIdI(q) : localCutPool_->GetCutIdI(q - numGlobal);
            };
            // True when the new cut was listed for deletion.
            auto prune = [&](std::uint64_t id) {
                const auto fresh = newCuts_.find(id);
                if (fresh == newCuts_.end()) return false;
                // A new cut reached through the queue has to be inactive. An active one has a row
                // in the LP, and deleting it from its pool would leave that row without its
                // source.
                const auto inactive = inactiveCuts_.find(id);
                if (inactive == inactiveCuts_.end()) TVO_THROW(TvoRetPosBug);
                inactiveCuts_.erase(inactive);
                // The cut leaves its pool, so the worker no longer knows it at all.
                validCuts_.erase(id);
                invalidCuts_.erase(id);
                // This entry has to go along with the pool entry: CutsWriteCachePoolSerial looks
                // up each new local cut in the local pool and throws when it is not there.
                newCuts_.erase(fresh);
                // A negative position means the pool does not hold the cut. The global pool is
                // asked first, then the local one, and a cut in neither is an error.
                const int g = globalCutPool_->GetCutIdx(id);
                if (g >= 0) {
                    delGlobal.push_back(g);
                } else {
                    const int l = localCutPool_->GetCutIdx(id);
                    if (l < 0) TVO_THROW(TvoRetPosBug);
                    delLocal.push_back(l);
                }
                return true;
            };
            const int numQueued = queue.GetNumQueued();
            for (int q = 0; q < numQueued; ++q)
                if (IsCandidate(queue, q) && !queue.IsViolated(q)) prune(idOfQueued(q));
            // The second sweep starts when the pools hold more than twice as many cuts as the LP
            // has cut rows. With 300 pool cuts, 100 rows and 50 cuts still new, 300 > 200 holds
            // and left is min(200, 50) = 50. The pool total still includes the cuts listed by the
            // first sweep, as nothing has been deleted yet.
            if (numGlobal + numLocal > 2 * numLpCuts_) {
                long long left = std::min<long long>(numGlobal + numLocal - numLpCuts_,
                                                     static_cast<long long>(newCuts_.size()));
                const auto& byWeight = queue.GetQueue().get<CutSortByWeightedBest>();
                // The weighted order is walked from its far end. Older cuts are passed over
                // without using up left, and prune changes the id sets and lists but not the
                // queue, so the iterator stays valid.
                for (auto it = byWeight.rbegin(); it != byWeight.rend() && left > 0; ++it) {
                    const std::uint64_t id = idOfQueued(it->cut);
                    // A cut already listed by the first sweep is no longer new.
                    if (prune(id)) --left;
                }
            }
            if (!delGlobal.empty()) globalCutPool_->Del(static_cast<int>(delGlobal.size()), delGlobal.data());
            if (!delLocal.empty()) localCutPool_->Del(static_cast<int>(delLocal.size()), delLocal.data());
            // Deleting cuts changes the pool sizes on which the queue numbers are based, so the
            // next round that adds cuts must recalculate the scores.
            if (!delGlobal.empty() || !delLocal.empty()) queue.SetScoresValid(false);
        }

        if (result != CutRetDoGenerate && (root || stopAdding || added > 0)) {
            // Away from the root, rows leave just in a round that added cuts or was told to stop
            // adding. Any round that asks for generation leaves the rows alone.
            const double tolDual = dbParam_.GetElem(TvoPrmDbSimTolDual).Get(ParamCur);
            const double* y = lpSol_->GetDualCons();
            const char* ks = lpSol_->GetKs();
            if (y == nullptr || ks == nullptr) TVO_THROW(TvoRetPosBug);
            // A row that leaves keeps its place until the next compression.
            for (int k = 0; k < numLpCuts_; ++k) {
                // Cut rows follow the lpCons_ ordinary rows in the dual and status arrays: with
                // lpCons_ = 50, cut 3 is row 53.
                const int r = lpCons_ + k;
                const CutRowStat& s = cutRowStats_[static_cast<std::size_t>(k)];
                // With 12 active and 20 inactive solves and lastActive 16, the row has been idle
                // for 16 solves and may go; with lastActive 17 it is 15 and the row stays. At the
                // root no waiting time applies.
                const bool idle = root || s.activeCount + s.inactiveCount - s.lastActive > kIdleSolves;
                // All three conditions must hold. A row whose own status is basic can be dropped
                // and the remaining basis still fits the remaining rows, which would not be true
                // of a non-basic row.
                if (std::fabs(y[r]) > tolDual || ks[r] != TvoStaBa || !idle) continue;
                const std::uint64_t id = lpCutIds_[static_cast<std::size_t>(k)];
                CutsInActivate(id, newCuts_.count(id) == 0);
                ++removed;
            }
        }

        if (added + removed > 0) {
            DoLocalCompress();
            DoLocalCompress();
            // This replaces a generation request made above, because the LP has to be solved again
            // before its point is of use for new cuts.
            result = CutRetLpChanged;
        }

        StatSetDb(TreeWorkerStatItemDbFilterPrevValue, StatGetDb(TreeWorkerStatItemDbFilterLastValue));
        StatSetDb(TreeWorkerStatItemDbFilterLastValue, cond);
        const double nodeBound = StatGetDb(TreeWorkerStatItemDbNodeBound);
        if (filterCalls == 0) {
            // In the first round the shift above has copied a value that does not belong to this
            // series, so first, previous and last all start from the same estimate.
            StatSetDb(TreeWorkerStatItemDbFilterFirstValue, cond);
            StatSetDb(TreeWorkerStatItemDbFilterPrevValue, cond);
            StatSetDb(TreeWorkerStatItemDbFilterLastValue, cond);
            StatSetInt(TreeWorkerStatItemIntNodeNumInfFirstFilter, numInf);
            // This bound is set once per series and is the reference from which CheckDoFilterCuts
            // measures the total movement.
            StatSetDb(TreeWorkerStatItemDbFilterFirstBound, nodeBound);
        }
        StatSetInt(TreeWorkerStatItemIntNodeNumInfLastFilter, numInf);
        StatSetDb(TreeWorkerStatItemDbFilterLastBound, nodeBound);
        StatIncInt(TreeWorkerStatItemIntFilterRounds, 1);
        StatIncInt(TreeWorkerStatItemIntFilterRoundsDelta, 1);
        StatSetInt(TreeWorkerStatItemIntNodesAtLastFilter,
                   StatGetInt(TreeWorkerStatItemIntNodesSolved, false));
        StatSetInt(TreeWorkerStatItemIntLastFilterRound, pass);
        StatSetInt(TreeWorkerStatItemIntCutsAddedRound, added);
        StatSetInt(TreeWorkerStatItemIntCutsRemovedRound, removed);

        if (result == CutRetLpChanged && root && logLevel > 8) {
            std::wostream& os = tools_->GetLog().Logs(TvoStrInfo, LogSrcMip, false);
            os << L"Cuts filtering called at LP objective ";
            logfmt::Scientific(os, UserObjective(nodeBound, StatGetDb(TreeWorkerStatItemDbObjScale), sense),
                               7, 0, logfmt::Left);
            os << L" ( filter calls = " << filterCalls << L" cut calls = " << cutCalls << L" ) " << std::endl;
            tools_->GetLog().Logs(TvoStrInfo, LogSrcMip, false)
                << L"Cuts filtering added " << added << L" and removed " << removed
                << L" cuts from LP, total cuts in LP " << numLpCuts_ << std::endl;
        }
        return result;
    }
    TVO_CATCH
}

// Returns a request to filter, a request to generate, or none; stopAdding is a second answer, to
// be passed on to DoFilteringCuts. The root follows its own short rules. Other nodes have a cap on
// filtering rounds, and with maxRounds of 9 or less a request also needs more than 10 nodes solved
// since the last filtering, a bound within 10 percent of the lowest one, and no diving.
CutRet TreeWorker::CheckDoFilterCuts(int pass, int maxRounds, bool& stopAdding) {
    TVO_TRY {
        stopAdding = false;
        if (maxRounds <= 0) return CutRetNone;
        const bool root = IsRootNode();
        const bool diving = IsDiving();
        // Ends the cut loop; the next filtering round, if any, only takes rows out.
        auto stop = [&] {
            // The return value is none either way, so a caller learns from stopAdding alone
            // whether a last round should take rows out. Without cut rows, or when diving below
            // the root, there is no such round.
            if (numLpCuts_ > 0 && (root || !diving)) stopAdding = true;
            return CutRetNone;
        };
        const long long f = StatGetInt(TreeWorkerStatItemIntFilterRoundsDelta, false);
        const long long g = StatGetInt(TreeWorkerStatItemIntGenerateRoundsDelta, false);
        const long long u = StatGetInt(TreeWorkerStatItemIntCutsInLpDelta, false);
        const double numInf = static_cast<double>(StatGetInt(TreeWorkerStatItemIntNodeNumInf, false));
        const double poolOnly = static_cast<double>(static_cast<long long>(activeCuts_.size()) - numLpCuts_);
        const double firstBound = StatGetDb(TreeWorkerStatItemDbFilterFirstBound);
        const double lastBound = StatGetDb(TreeWorkerStatItemDbFilterLastBound);
        const double finalBound = StatGetDb(TreeWorkerStatItemDbNodeFinalBound);
        const int d1 = firstBound * finalBound > 0.0 ? AgreeingDigits(finalBound, firstBound) : 0;
        const long long lastGenerate = StatGetInt(TreeWorkerStatItemIntLastGenerateRound, false);
        const long long lastFilter = StatGetInt(TreeWorkerStatItemIntLastFilterRound, false);

        if (f > 0 && lastFilter < StatGetInt(TreeWorkerStatItemIntLastSolveRound, false) &&
            (lastFilter == 0 || StatGetInt(TreeWorkerStatItemIntCutsAddedRound, false) > 0)) {
            // Digits are compared just for bounds of the same sign; a zero or a change of sign
            // counts as no agreement.
            const int d2 = finalBound * lastBound > 0.0 ? AgreeingDigits(finalBound, lastBound) : 0;
            // For bounds going from 100 to 101 this is 1/101, about 0.01, which counts as a stall;
            // from 100 to 104 it is about 0.038. The floor of 1e-6 keeps the division away from
            // zero.
            const double progress =
                (finalBound - lastBound) / std::max(1e-6, std::max(lastBound, finalBound));
            // A good round needs both enough relative gain and at most 3 agreeing digits. It
            // stores the current pass, and three passes without another one lead to outcomeX
            // below.
            if (progress < 0.02 || d2 > 3)
                StatIncInt(TreeWorkerStatItemIntFilterStallRounds, 1);
            else
                StatSetInt(TreeWorkerStatItemIntFilterLastGoodRound, pass);
        }
        const long long lastGood = StatGetInt(TreeWorkerStatItemIntFilterLastGoodRound, false);

        // Whether generation still pays, judged by how far the bound moved since the first round.
        auto outcomeX = [&] {
            // More rounds demand more movement, where a high d1 means the bound has hardly moved.
            // Zero rounds always pass; after that some cuts must have reached the LP. One round
            // then passes, 2 or 3 need d1 <= 7, 4 to 6 need d1 <= 4, and from 7 on d1 <= 3.
            const bool worth =
                g == 0 || (u != 0 && (g <= 1 || (d1 <= 7 && (g <= 3 || (d1 <= 4 && (g <= 6 || d1 <= 3))))));
            if (!worth || f >= 60 || g >= 25) return stop();
            // Generation runs again if a pass lies between or a filtering round came after it;
            // otherwise it would repeat itself on the same LP.
            return pass - lastGenerate > 1 || lastFilter > lastGenerate ? CutRetDoGenerate : stop();
        };
        const bool fewCandidates = pass - lastGenerate > 1 && 0.05 * numInf > poolOnly;

        if (root) {
            // The root starts with one generation round, so that the first filtering round has
            // cuts to choose from.
            if (f == 0) return g == 0 ? CutRetDoGenerate : CutRetDoFilter;
            if (pass - lastGood >= 3) return outcomeX();
            return fewCandidates ? CutRetDoGenerate : CutRetDoFilter;
        }

        const long long cap = maxRounds > 8 ? 10 : maxRounds < 3 ? 2 : 5;
        if (f >= cap) return stop();
        CutRet candidate;
        if (pass - lastGood >= 3) {
            // Away from the root generation is tried once; when progress has stalled after that,
            // the cut loop ends.
            if (g != 0) return stop();
            candidate = outcomeX();
            // outcomeX may have set stopAdding already, so its refusal is handed on as it is.
            if (candidate == CutRetNone) return CutRetNone;
        } else {
            candidate = fewCandidates && g == 0 ? CutRetDoGenerate : CutRetDoFilter;
        }
        if (maxRounds > 9) return candidate;
        const double b = node_ != nullptr ? node_->GetLPBound() : StatGetDb(TreeWorkerStatItemDbNodeBound);
        const double lowest = StatGetDb(TreeWorkerStatItemDbBoundLp);
        const double rel =
            std::max(0.0, b - lowest) * 100.0 / std::max(1e-6, std::max(std::fabs(b), std::fabs(lowest)));
        const long long sinceFilter = StatGetInt(TreeWorkerStatItemIntNodesSolved, false) -
                                      StatGetInt(TreeWorkerStatItemIntNodesAtLastFilter, false);
        if (!diving && sinceFilter > 10 && rel < 10.0) return candidate;
        return stop();
    }
    TVO_CATCH
}

}  // namespace tvo

// What every cut round shares: the round signature, the items of the worker's per-family cut
// settings and statistics, the cut cap, the cut timer slot and the per-family generator object
// a round may keep in its worker.
#ifndef TVO_CUTS_CUTROUND_H
#define TVO_CUTS_CUTROUND_H

#include <new>

#include "cuts/cutpool/cutpool.h"
#include "cuts/cuts.h"
#include "tools/exc.h"
#include "tree/treeworker.h"

namespace tvo {

// Integer items of the per-family cut settings.
enum CutPrmInt {
    CutPrmIntMaxRoundsRoot = 0,
    CutPrmIntMaxCutsRoot = 3,
    CutPrmIntMaxNzRoot = 4,
    CutPrmIntMaxRoundsNode = 5,
    CutPrmIntMaxCutsNode = 8,
    CutPrmIntMaxNzNode = 9,
    CutPrmIntActive = 10,
    CutPrmIntItem11 = 11,
    CutPrmIntLpSpace = 12,
    CutPrmIntGenPrm3 = 13
};
// Double items of the per-family cut settings.
enum CutPrmDb {
    CutPrmDbCutsPerFracRoot = 0,
    CutPrmDbCutsPerFracNode = 1,
    CutPrmDbMaxCoef = 2,
    CutPrmDbMinCoef = 3,
    CutPrmDbMaxFrac = 4,
    CutPrmDbMinFrac = 5
};
// Integer items of the per-family cut statistics.
enum CutStatInt {
    CutStatIntLastNode = 0,
    CutStatIntRoundsNode = 1,
    CutStatIntSkipped = 2,
    CutStatIntLastPass = 3,
    CutStatIntActivatedNode = 4,
    CutStatIntDeactivatedNode = 5,
    CutStatIntFoundNode = 6,
    CutStatIntRounds = 8,
    CutStatIntSkippedTotal = 9,
    CutStatIntActivated = 10,
    CutStatIntDeactivated = 11,
    CutStatIntFound = 12
};
// Double item of the per-family cut statistics: the node-LP objective at the family's last round.
enum CutStatDb { CutStatDbLastObj = 2 };

// The worker's timer slot that accumulates the time of all cut rounds.
constexpr int CutTimerSlot = 5;
// Worker statistics the rounds read: fractional variables of the node LP, node-LP objective.
constexpr int CutWorkerStatNumFrac = 99;
constexpr int CutWorkerStatLpObj = 13;

// The round functions, in the order the cut step calls them (this file's families).
CutRet Coeff(TreeWorker& worker, int pass, int effort, int budget, int& numCuts, int& numBounds);
CutRet Implied(TreeWorker& worker, int pass, int effort, int budget, int& numCuts, int& numBounds);
CutRet TwoMir(TreeWorker& worker, int pass, int effort, int budget, int& numCuts, int& numBounds);
CutRet Cliq(TreeWorker& worker, int pass, int effort, int budget, int& numCuts, int& numBounds);
CutRet ZeroHalf(TreeWorker& worker, int pass, int effort, int budget, int& numCuts, int& numBounds);

// Whether cuts are switched on where the worker stands (TvoPrmIntMipCuts at the root,
// TvoPrmIntMipLocalNodeCuts elsewhere).
bool CutsSwitchedOn(TreeWorker& worker);

// The id of the worker's node (-1 without one).
long long CutNodeId(TreeWorker& worker);

// The cut cap of one round: trunc(cuts per fractional variable * F) raised to `floor` when it
// is below floor + 1, capped by the family's maximum cuts of the root or the other nodes.
long long CutRoundCap(TreeWorker& worker, CutMethod method, long long floor);

// The CG/MIR generator's settings for a round of `method`: cuts over node-LP columns or not, at
// most maxNz non-zeros, and the family's coefficient and fraction limits.
void SetUpCgMirGenerator(CutsCgMirGenerator<double>& gen, TreeWorker& worker, CutMethod method, bool lpSpace,
                         long long maxNz);

// Starts the cut timer and stops it on every way out of the scope.
class CutTimerScope {
public:
    explicit CutTimerScope(TreeWorker& worker) : worker_(worker) { worker_.StartTimer(CutTimerSlot); }
    ~CutTimerScope() {
        try {
            worker_.StopTimer(CutTimerSlot);
        } catch (...) {
        }
    }
    CutTimerScope(const CutTimerScope&) = delete;
    CutTimerScope& operator=(const CutTimerScope&) = delete;

private:
    TreeWorker& worker_;
};

// The family's generator object, created with (Tools, worker) and stored in its slot on first
// use; a slot that does not read back what was stored is an internal error.
template <class Generator>
Generator& CutGeneratorOf(TreeWorker& worker, CutMethod method) {
    void* held = worker.GetCutGenerator(method);
    if (held != nullptr) return *static_cast<Generator*>(held);
    Generator* made = new (std::nothrow) Generator(worker.GetTools(), worker);
    if (made == nullptr) TVO_THROW(TvoRetSpace);
    worker.SetCutGenerator(method, made);
    if (worker.GetCutGenerator(method) != made) {
        delete made;
        TVO_THROW(TvoRetPosBug);
    }
    return *made;
}

// The frame of the rounds that generate at the root only (implied bound and coefficient cuts):
// limit with floor 50, gate, timer, the statistics of one round and the result from the
// counters. generate(limit, local, numCuts, numBounds) runs at the root when effort > 3.
template <class Generate>
CutRet RootOnlyCutRound(TreeWorker& worker, CutMethod method, int pass, int effort, int budget, int& numCuts,
                        int& numBounds, Generate generate) {
    const bool root = worker.IsRootNode();
    long long limit = CutRoundCap(worker, method, 50);
    if (limit > budget) limit = budget;
    if (effort <= 0 || limit <= 0) return CutRetNone;
    // These two families stop only once their rounds at the node exceed the maximum.
    const long long maxRounds =
        worker.CutPrmGetInt(method, root ? CutPrmIntMaxRoundsRoot : CutPrmIntMaxRoundsNode);
    if (worker.CutStatGetInt(method, CutStatIntRoundsNode) > maxRounds) return CutRetNone;
    if (!CutsSwitchedOn(worker)) return CutRetNone;
    int cuts = 0;
    int bounds = 0;
    {
        CutTimerScope timer(worker);
        const bool local = worker.CutPrmGetInt(method, CutPrmIntLpSpace) > 0;
        double fracSum = 0;
        worker.GetFracList(worker.GetFracVars(), worker.GetFracBasisPos(), worker.GetFracValues(),
                           worker.GetFracWidths(), worker.GetFracScores(), fracSum, true);
        if (root && effort > 3) generate(static_cast<int>(limit), local, cuts, bounds);
    }
    worker.CutStatIncInt(method, CutStatIntRoundsNode, 1);
    worker.CutStatIncInt(method, CutStatIntRounds, 1);
    worker.CutStatSetInt(method, CutStatIntLastNode, CutNodeId(worker));
    worker.CutStatSetInt(method, CutStatIntLastPass, pass);
    worker.CutStatIncInt(method, CutStatIntFoundNode, cuts);
    worker.CutStatIncInt(method, CutStatIntFound, cuts);
    if (cuts == 0 && bounds == 0) {
        worker.CutStatIncInt(method, CutStatIntSkipped, 1);
        worker.CutStatIncInt(method, CutStatIntSkippedTotal, 1);
    }
    worker.CutStatSetDb(method, CutStatDbLastObj,
                        worker.StatGetDb(static_cast<TreeWorkerStatItemDb>(CutWorkerStatLpObj)));
    numCuts += cuts;
    numBounds += bounds;
    if (cuts > 0) return CutRetCuts;
    return bounds > 0 ? CutRetBounds : CutRetNone;
}

}  // namespace tvo

#endif  // TVO_CUTS_CUTROUND_H

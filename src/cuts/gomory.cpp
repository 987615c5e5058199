// The Gomory round: its settings and gate, the candidate rows, and the two family passes on each
// tableau row.
#include "cuts/gomory.h"

#include <algorithm>

#include "cuts/cutround.h"
#include "simplex/lu/lu.h"
#include "tools/binheap.h"
#include "tools/exc.h"
#include "tools/param.h"
#include "tools/randomgenerator.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Turns rows of the basis inverse into cuts, one round per call. A gate first checks settings,
// round counts and budget, and a refused call leaves the statistics alone. The round then ranks
// the fractional variables in two heaps, takes them one at a time, loads the matching row's
// multipliers into the shared state and runs up to two family passes on it. The skip, try and hit
// counters outlive the round, so the yield of earlier rows decides which variables are tried
// later.
MemStl<int> GomoryIntAlloc(Tools& tools) {
    return MemStl<int>(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers);
}

size_t GomoryCounters(TreeWorker& worker) {
    return static_cast<size_t>(worker.GetMaxRows()) + static_cast<size_t>(worker.GetNumVars());
}

// One family's round limits where the worker stands.
struct GomoryFamily {
    GomoryFamily(TreeWorker& worker, CutMethod m, bool root)
        : method(m),
          maxRounds(worker.CutPrmGetInt(m, root ? CutPrmIntMaxRoundsRoot : CutPrmIntMaxRoundsNode)),
          cap(CutRoundCap(worker, m, 5)),
          maxNz(worker.CutPrmGetInt(m, root ? CutPrmIntMaxNzRoot : CutPrmIntMaxNzNode)),
          rounds(worker.CutStatGetInt(m, CutStatIntRoundsNode)) {}
    CutMethod method;
    long long maxRounds;
    long long cap;
    long long maxNz;
    long long rounds;
};

// What one family pass needs of its family: base slot, the two kinds in judging order, the kinds
// in Generate order and the kind whose convertible flag allows a second attempt.
struct GomoryPass {
    CutsCgMirGeneratorCut base;
    CutsCgMirGeneratorCut first;
    CutsCgMirGeneratorCut second;
    CutsCgMirGeneratorCut generateFirst;
    CutsCgMirGeneratorCut generateSecond;
    CutsCgMirGeneratorCut convertible;
    CutMethod method;
};

// MIR is judged first, so it keeps a tie in violation against GMI; only GMI's convertible flag
// opens the second attempt.
constexpr GomoryPass GmiPass = {
    CutsCgMirGeneratorCutBase, CutsCgMirGeneratorCutMir, CutsCgMirGeneratorCutGmi, CutsCgMirGeneratorCutMir,
    CutsCgMirGeneratorCutGmi,  CutsCgMirGeneratorCutGmi, CutMethodGomory};
// Judging and generating run in opposite orders here: CG is generated first, but strengthened CG
// is judged first and keeps a tie.
constexpr GomoryPass GfcPass = {CutsCgMirGeneratorCutBaseCg,
                                CutsCgMirGeneratorCutStCg,
                                CutsCgMirGeneratorCutCg,
                                CutsCgMirGeneratorCutCg,
                                CutsCgMirGeneratorCutStCg,
                                CutsCgMirGeneratorCutCg,
                                CutMethodGfc};

}  // namespace

// The members are built in declaration order, so both multiplier vectors exist by the time gen
// receives them. The counters start at zero, so no variable is held back for poor payoff at first.
CutsGomory::CutsGomory(Tools& t, TreeWorker& w)
    : tools(t),
      worker(w),
      skipCount(GomoryCounters(w), 0, GomoryIntAlloc(t)),
      tryCount(GomoryCounters(w), 0, GomoryIntAlloc(t)),
      hitCount(GomoryCounters(w), 0, GomoryIntAlloc(t)),
      multBase(&t, w.GetMaxRows(), 0),
      multBaseCg(&t, w.GetMaxRows(), 0),
      gen(w, multBase, multBaseCg) {}

namespace {

// The row loop's state shared by the family passes of one round.
struct GomoryRound {
    TreeWorker& worker;
    CutsGomory& state;
    bool lpSpace;
    long long limit;
    int added = 0;
    int bounds = 0;
    // Slot 0 is GMI, slot 1 GFC. Results 1 and 2 of AddCut both count, so the sum can exceed
    // added.
    int familyCount[2] = {0, 0};

    // Both kinds of the family from the current tableau row; the better one goes to AddCut, the
    // other only tightens bounds.
    void FamilyPass(const GomoryPass& f, int familySlot, int j) {
        CutsCgMirGenerator<double>& gen = state.gen;
        gen.CreateBase(f.base);
        for (int attempt = 0; attempt < 2; ++attempt) {
            // Checked before each attempt because the other family may have used the limit up.
            // With limit 3 and the third cut from the GMI pass, the GFC pass stops here without
            // generating.
            if (added >= limit) return;
            if (gen.GetRet(f.base) != CutGeneratorRetOk) return;
            if (attempt == 1 && !gen.GetConvOut(f.convertible)) return;
            const bool randomize = attempt == 1;
            gen.Generate(f.generateFirst, randomize, 1.0);
            gen.Generate(f.generateSecond, randomize, 1.0);
            CutsCgMirGeneratorCut best = f.first;
            CutsCgMirGeneratorCut other = f.second;
            const bool firstOk = gen.GetRet(f.first) == CutGeneratorRetOk;
            const bool secondOk = gen.GetRet(f.second) == CutGeneratorRetOk;
            // Swaps when only the second kind succeeded, or when both did and the second has the
            // strictly larger relative violation: 0.02 against 0.05 swaps, 0.05 against 0.05 does
            // not.
            if ((!firstOk && secondOk) ||
                (firstOk && secondOk &&
                 gen.GetDbStat(f.first, CgMirStatDbRelViol) < gen.GetDbStat(f.second, CgMirStatDbRelViol)))
                std::swap(best, other);
            if (gen.GetRet(best) != CutGeneratorRetOk) continue;
            char key = 0;
            double lo = 0, up = 0;
            gen.GetBounds(best, key, lo, up);
            if (gen.GetRet(other) == CutGeneratorRetOk) {
                int count = 0;
                gen.Compact(other, count);
                int n = 0;
                gen.Propagate(other, n);
                bounds += n;
            }
            int numTightened = 0;
            const int res = AddCut(worker, f.method, gen.GetCut(best), key, lpSpace, gen.GetLocal(best), lo,
                                   up, numTightened);
            // The cut's exit may have moved bounds the generator remembers.
            gen.ForgetColumns();
            bounds += numTightened;
            // Result 2 uses up the limit; result 1 stands for one more bound change on top of
            // numTightened. Either is a hit for variable j and raises its payoff in later rounds.
            if (res == 2) ++added;
            if (res == 1) ++bounds;
            if (res == 1 || res == 2) {
                ++familyCount[familySlot];
                ++state.hitCount[j];
            }
        }
    }
};

// An active family records its round even with nothing found, which raises the per-node round
// count that the gate of a later call compares with the limit.
void GomoryFamilyStats(TreeWorker& worker, CutMethod m, bool active, int pass, int found) {
    if (!active) {
        worker.CutStatIncInt(m, CutStatIntSkipped, 1);
        worker.CutStatIncInt(m, CutStatIntSkippedTotal, 1);
        return;
    }
    worker.CutStatIncInt(m, CutStatIntRounds, 1);
    worker.CutStatIncInt(m, CutStatIntRoundsNode, 1);
    worker.CutStatIncInt(m, CutStatIntFound, found);
    worker.CutStatIncInt(m, CutStatIntFoundNode, found);
    worker.CutStatSetInt(m, CutStatIntLastNode, CutNodeId(worker));
    worker.CutStatSetInt(m, CutStatIntLastPass, pass);
    worker.CutStatSetDb(m, CutStatDbLastObj,
                        worker.StatGetDb(static_cast<TreeWorkerStatItemDb>(CutWorkerStatLpObj)));
}

}  // namespace

CutRet Gomory(TreeWorker& worker, int pass, int effort, int budget, int& numCuts, int& numBounds) {
    const bool root = worker.IsRootNode();
    const GomoryFamily gmi(worker, CutMethodGomory, root);
    const GomoryFamily gfc(worker, CutMethodGfc, root);
    Param<int>& intPrm = worker.GetIntParam();
    const bool gmiOn = intPrm.GetElem(TvoPrmIntMipGomoryCuts).Get(1) != 0;
    const bool gfcOn = intPrm.GetElem(TvoPrmIntMipGomoryFractionalCuts).Get(1) != 0;
    // Without GMI cuts every combined value and generator item is the GFC family's alone.
    const bool gfcOnly = !gmiOn && gfcOn;
    // Both families share one generator and one row loop, so the looser round limit and the
    // tighter nonzero limit apply. Round limits 10 and 4 give 10, and the family limited to 4
    // drops out by its own test below; nonzero limits 500 and 300 give 300.
    const long long maxRounds = gfcOnly ? gfc.maxRounds : std::max(gmi.maxRounds, gfc.maxRounds);
    const long long cap = gfcOnly ? gfc.cap : std::max(gmi.cap, gfc.cap);
    const long long maxNz = gfcOnly ? gfc.maxNz : std::min(gmi.maxNz, gfc.maxNz);
    const CutMethod genFamily = gfcOnly ? CutMethodGfc : CutMethodGomory;
    const bool lpSpace = worker.CutPrmGetInt(CutMethodGfc, CutPrmIntLpSpace) > 0 ||
                         worker.CutPrmGetInt(CutMethodGomory, CutPrmIntLpSpace) > 0;

    if (effort < 1) return CutRetNone;
    if (std::max(gmi.rounds, gfc.rounds) >= maxRounds) return CutRetNone;
    const long long limit = std::min(static_cast<long long>(budget), cap);
    if (limit < 1) return CutRetNone;
    const bool gmiActive = gmiOn && gmi.rounds < gmi.maxRounds;
    const bool gfcActive = gfcOn && gfc.rounds < gfc.maxRounds;
    if (!gmiActive && !gfcActive) return CutRetNone;
    if (!CutsSwitchedOn(worker)) return CutRetNone;

    CutTimerScope timer(worker);
    GomoryRound round{worker, CutGeneratorOf<CutsGomory>(worker, CutMethodGomory), lpSpace, limit};
    {
        CutsGomory& state = round.state;
        Tools& tools = worker.GetTools();
        // Both heaps hold the same candidates under the list position k. Whatever is popped from
        // one must be removed from the other, or a row would be taken twice.
        BinaryHeap<int, int, BinCmpMin<int>> byRank(&tools, false, 2);
        BinaryHeap<int, double, BinCmpMax<double>> byScore(&tools, false, 2);
        byRank.Init();
        byScore.Init();
        // The list's basis positions select rows of the basis inverse, so it has to match the
        // current factorisation and is rebuilt before the references to it are taken.
        if (!worker.GetDualValid()) {
            worker.ValidateSolAndLu(true);
            double sum = 0;
            worker.GetFracList(worker.GetFracVars(), worker.GetFracBasisPos(), worker.GetFracValues(),
                               worker.GetFracWidths(), worker.GetFracScores(), sum, true);
        }
        const TvoVector<int>& vars = worker.GetFracVars();
        const TvoVector<int>& basisPos = worker.GetFracBasisPos();
        const TvoVector<double>& fracs = worker.GetFracValues();
        const TvoVector<double>& scores = worker.GetFracScores();
        const TvoVector<int>& orderPos = worker.GetShuffleInvPerm();
        const double minFrac = worker.CutPrmGetDb(genFamily, CutPrmDbMinFrac);
        const int numFrac = static_cast<int>(vars.size());
        if (basisPos.size() < vars.size() || fracs.size() < vars.size() || scores.size() < vars.size() ||
            static_cast<unsigned long>(numFrac) > tools.GetMem()->GetSize(2))
            TVO_THROW(TvoRetPosBug);
        for (int k = 0; k < numFrac; ++k) {
            // Drawn before the filters, so a skipped candidate uses up a random number too. The
            // draw perturbs the score slightly: u = 0.5 turns 4 into 4.2.
            const double u = tools.GetGenerator()();
            const double priority = (0.1 * u + 1) * scores[k];
            const int j = vars[k];
            if (j < 0 || static_cast<size_t>(j) >= state.skipCount.size() ||
                static_cast<size_t>(j) >= orderPos.size())
                TVO_THROW(TvoRetPosBug);
            const double f = fracs[k];
            // Distance to the nearest integer: f = 0.97 gives 0.03 and fails a minimum of 0.05.
            // The negated comparison also rejects a NaN.
            if (!(std::min(f, 1 - f) > minFrac)) {
                ++state.skipCount[j];
                continue;
            }
            const int s = state.skipCount[j];
            const int t = state.tryCount[j];
            const int h = state.hitCount[j];
            const double payoff = static_cast<double>(h) / (t + 1);
            // A variable is judged after three tries at the earliest. With 9 tries and 1 hit the
            // payoff is 1/10, so it is skipped until skipCount reaches GomorySkipRounds, then let
            // in with the count back at zero. Rounds skipped for a small fraction count towards
            // that number too.
            if (t > 2 && s < GomorySkipRounds && payoff <= 0.1) {
                ++state.skipCount[j];
                continue;
            }
            state.skipCount[j] = 0;
            byRank.Update(k, orderPos[j]);
            byScore.Update(k, (payoff + 1) * priority);
        }

        CutsCgMirGenerator<double>& gen = state.gen;
        SetUpCgMirGenerator(gen, worker, genFamily, lpSpace, maxNz);

        double* weights = worker.GetLu().GetDualWeights();
        while (byScore.Size() > 0 && round.added < limit) {
            const double u = tools.GetGenerator()();
            int k = -1;
            // A draw below 0.1 takes the candidate that comes first in the shuffled order instead
            // of the best score, so low-scored variables also get a turn.
            if (u < 0.1) {
                int key = 0;
                byRank.Pop(k, key);
                byScore.Remove(k);
            } else {
                double key = 0;
                byScore.Pop(k, key);
                byRank.Remove(k);
            }
            const int j = vars[k];
            const int r = basisPos[k];
            // Leftovers of the previous row would mix into this one, so the generator and both
            // vectors are emptied before the new row is fetched.
            gen.Reset();
            state.multBase.Clear();
            state.multBaseCg.Clear();
            worker.ComGetInvRowB(r, state.multBase);
            ++state.tryCount[j];
            // The squared norm of a basis inverse row is its exact dual steepest edge weight, so
            // the row at hand also refreshes the LU's weight for r. Entries 3 and -4 give 25; the
            // floor keeps the weight positive.
            double sq = 0;
            for (int p = 0; p < state.multBase.size_; ++p)
                sq += state.multBase.items_[p].val * state.multBase.items_[p].val;
            if (weights != nullptr) weights[r] = std::max(1e-8, sq);
            for (int p = 0; p < state.multBase.size_; ++p)
                state.multBaseCg.AddIdx(state.multBase.items_[p].idx, state.multBase.items_[p].val);
            if (gmiActive) round.FamilyPass(GmiPass, 0, j);
            if (gfcActive) round.FamilyPass(GfcPass, 1, j);
        }
    }
    GomoryFamilyStats(worker, CutMethodGomory, gmiActive, pass, round.familyCount[0]);
    GomoryFamilyStats(worker, CutMethodGfc, gfcActive, pass, round.familyCount[1]);
    numCuts += round.added;
    numBounds += round.bounds;
    // Cuts outrank bound changes in the result; both counters were added on top of the caller's
    // values.
    if (round.added >= 1) return CutRetCuts;
    return round.bounds > 0 ? CutRetBounds : CutRetNone;
}

}  // namespace tvo

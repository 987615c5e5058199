// The knapsack cover round: rows of the view read as knapsacks, the search sequence on each, and
// the hand-over of the round's cuts to the worker.
#include <cfloat>
#include <cmath>

#include "cuts/cutround.h"
#include "cuts/cutshelpers.h"
#include "cuts/knapsack.h"
#include "matrix/matrix.h"
#include "mip/logics.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/param.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Gives x and the complement marks of the knapsack's columns back their entry state on every
// way out of a row side. x is a copy of the LP values lp (when given): a complemented entry
// takes its value from there, since 1 - (1 - v) need not give v back.
class ComplementRestore {
public:
    ComplementRestore(const SparseVector<double, false>& knap, int* marks, double* x, const double* lp)
        : knap_(knap), marks_(marks), x_(x), lp_(lp) {}
    // The guard is built while knap is still empty and holds it by reference, so this loop sees
    // the columns that ConstructKnapsack has put there by the time the scope ends.
    ~ComplementRestore() {
        for (int p = 0; p < knap_.size_; ++p) {
            const int j = knap_.items_[p].idx;
            if (marks_[j] == 0) continue;
            x_[j] = lp_ != nullptr ? lp_[j] : 1.0 - x_[j];
            marks_[j] = 0;
        }
    }
    ComplementRestore(const ComplementRestore&) = delete;
    ComplementRestore& operator=(const ComplementRestore&) = delete;

private:
    const SparseVector<double, false>& knap_;
    int* marks_;
    double* x_;
    const double* lp_;
};

// Generate calls this before and after each row it separates, because a leftover mark would make
// the next row treat a plain column as complemented.
bool MarksClear(const int* marks, int n) {
    for (int j = 0; j < n; ++j)
        if (marks[j] != 0) return false;
    return true;
}

}  // namespace

// Picks the numbering the separator works in. It must run before Generate, which reads the
// pointers set here, and lpView must agree with the numVars given to the constructor. Columns of
// the LP view need the permutation to become problem columns.
void KnapsackCover::SetView(bool lpView) {
    useLpView = lpView;
    TreeWorker& w = *worker;
    numCons = lpView ? w.GetNumConsLp() : w.GetNumCons();
    cons = lpView ? &w.GetLpCons() : &w.GetGlobalCons();
    vars = lpView ? &w.GetLpVars() : &w.GetGlobalVars();
    matByRow = lpView ? &w.GetLpMatrixByRow() : &w.GetMatrixByRow();
    sol = lpView ? &w.GetLpSol() : &w.GetSolNodeLp();
    logics = &w.GetLogics();
}

// Turns one side of a row into a knapsack over binaries with weights that are nonnegative up to
// tolZero, and rewrites rhs to match. Returns false when there is nothing to separate: no finite
// bound for a column, no fractional item, a negative capacity (which sets infeasible), or bounds
// tightened instead. x and complMarks may already be changed by then, so the caller has to restore
// them.
bool KnapsackCover::ConstructKnapsack(Vec& row, char sense, double& rhs, double& rhsMixed, int* complMarks,
                                      double* x, Vec& knap, Vec& mixed) {
    if (row.size_ == 0) return false;
    knap.Clear();
    mixed.Clear();
    // A lower side is negated so that the rest can assume a <= row: 3x - 2y >= 1 becomes -3x + 2y
    // <= -1.
    const double s = sense == 1 ? 1.0 : -1.0;
    if (sense != 1) rhs = -rhs;
    rhsMixed = rhs;
    TreeWorker& w = *worker;
    // Bounds come from the node in the LP view and from the global problem otherwise. The validity
    // that GenerateCuts gives the cuts depends on this choice.
    const RowColData& probVars = useLpView ? w.GetLocalVars() : w.GetGlobalVars();
    const Sol<double>& nodeSol = w.GetSolNodeLp();
    const int numConsGlobal = w.GetNumCons();
    const TvoVector<int>* perm = useLpView ? &w.GetLpPermVars() : nullptr;
    const char* keys = vars->GetKeys();
    const char* types = vars->GetTypes();
    const double* los = vars->GetLos();
    const double* ups = vars->GetUps();
    const char* probKeys = probVars.GetKeys();
    const char* probTypes = probVars.GetTypes();

    for (int p = 0; p < row.size_; ++p) {
        const int j = row.items_[p].idx;
        const double a = s * row.items_[p].val;
        if (keys[j] == TvoBndFx) {
            rhs -= los[j] * a;
            rhsMixed -= los[j] * a;
            continue;
        }
        if (types[j] == TvoVarTypeBin) {
            knap.AddEps(j, a, 1e-10);
            mixed.AddEps(j, a, 1e-10);
            continue;
        }
        const int c = perm != nullptr ? (*perm)[j] : j;
        // A <= row stays valid when a term is replaced by something no larger, so a > 0 asks for a
        // lower bound and a < 0 for an upper one, both of the form coef * z + cst. With 3y in the
        // row, rhs 10 and y >= 2z + 1, z gets weight 6 and rhs drops to 7.
        double bound = a > 0 ? -DBL_MAX : DBL_MAX;
        int partner = -1;
        double coef = 0;
        double cst = 0;
        if (a > 0)
            logics->GetBestVarLoBound(numConsGlobal + c, &bound, &partner, &coef, &cst, nodeSol, false, false,
                                      &probVars);
        else if (a < 0)
            logics->GetBestVarUpBound(numConsGlobal + c, &bound, &partner, &coef, &cst, nodeSol, false, false,
                                      &probVars);
        const bool usable =
            a != 0 && (a > 0 ? bound != -DBL_MAX : bound != DBL_MAX) && partner >= numConsGlobal;
        if (usable) {
            int z = partner - numConsGlobal;
            if (probKeys[z] == TvoBndFx) {
                // At its fixed value: the node LP may have been solved before z was fixed (by an
                // earlier row of this round, say), and its value there gives a bound z does not
                // allow.
                const double shift = a * (coef * probVars.GetLos()[z] + cst);
                rhs -= shift;
                rhsMixed -= shift;
                continue;
            }
            if (probTypes[z] != TvoVarTypeBin) TVO_THROW(TvoRetPosBug);
            if (useLpView) {
                // The partner comes in problem numbering, while knap and x use LP columns.
                z = w.GetLpInvPermVars()[z];
                if (z < 0 || z >= w.GetNumVarsLp()) TVO_THROW(TvoRetPosBug);
            }
            if (types[z] != TvoVarTypeBin) {
                vars->DisplayI(TvoStrDebug, j, L"Unkown name", nullptr);
                vars->DisplayI(TvoStrDebug, z, L"Unkown name", nullptr);
                TVO_THROW(TvoRetPosBug);
            }
            rhs -= a * cst;
            rhsMixed -= a * cst;
            knap.AddEps(z, a * coef, 1e-10);
            mixed.AddEps(z, a * coef, 1e-10);
            continue;
        }
        // Without a variable bound the term is replaced by its smallest value at a plain bound:
        // -2y with y <= 4 raises rhs by 8. If that bound is infinite, the row gives no knapsack on
        // the binaries. rhsMixed stays as it is because mixed keeps the column itself.
        mixed.AddIdx(j, a);
        if (a < -tolZero) {
            if (!HasUpBound(keys[j])) return false;
            rhs -= ups[j] * a;
        } else if (a > tolZero) {
            if (!HasLoBound(keys[j])) return false;
            rhs -= los[j] * a;
        }
    }

    if (knap.size_ == 0) return false;
    bool fractional = false;
    for (int p = 0; p < knap.size_ && !fractional; ++p) {
        const double v = x[knap.items_[p].idx];
        fractional = v > tolZero && v < tolOne;
    }
    if (!fractional) return false;

    // Complementing uses a * x_j = a - a * (1 - x_j). For -3x_j + 4x_k <= 2 the first item gets
    // weight 3, rhs becomes 5, and an LP value of 0.2 turns into 0.8. From here on x[j] and the
    // weight stand for 1 - x_j wherever the mark is set, until UncomplementCut turns the cut back.
    for (int p = 0; p < knap.size_; ++p) {
        const int j = knap.items_[p].idx;
        const double wj = knap.items_[p].val;
        if (wj >= -tolZero) continue;
        if (complMarks[j] != 0 || types[j] != TvoVarTypeBin) TVO_THROW(TvoRetPosBug);
        complMarks[j] = 1;
        knap.items_[p].val = -wj;
        rhs -= wj;
        x[j] = 1.0 - x[j];
    }
    // With no negative weights left, even the empty selection exceeds a negative capacity, so the
    // row has no solution within the bounds used.
    if (rhs < -tolZero) {
        infeasible = true;
        return false;
    }

    const double tol = w.GetDbParam().GetElem(TvoPrmDbSimTolPrim).Get(1);
    int fixings = 0;
    for (int p = 0; p < knap.size_; ++p) {
        const int j = knap.items_[p].idx;
        // An item heavier than the whole capacity can never be chosen, which puts its column at 0,
        // or at 1 if complemented. With rhs 5 and weight 7 on a complemented column, the column's
        // lower bound goes up to 1.
        if (!(knap.items_[p].val > rhs + tol)) continue;
        const bool lower = complMarks[j] != 0;
        double value = lower ? 1.0 : 0.0;
        if (useLpView) {
            // Bound items number the rows first and the columns after them, hence the offset. What
            // the LP view derives rests on node bounds, so it goes to the local bounds.
            const int item = numConsGlobal + (*perm)[j];
            if (lower)
                w.UpdateLocalLoBnd(item, value, w.IsRootNode(), true, true, true);
            else
                w.UpdateLocalUpBnd(item, value, w.IsRootNode(), true, true, true);
        } else {
            // Global bounds led to this fixing, so it goes to the global bounds, and the node's
            // own bounds are tightened along with them.
            const int item = numConsGlobal + j;
            double local = value;
            if (lower) {
                w.UpdateGlobalLoBnd(item, value, true);
                w.UpdateLocalLoBnd(item, local, false, false, true, false);
            } else {
                w.UpdateGlobalUpBnd(item, value, true);
                w.UpdateLocalUpBnd(item, local, false, false, true, false);
            }
        }
        ++fixings;
    }
    // knap still carries the items just fixed, so no cover is searched on it.
    if (fixings > 0) {
        numBoundChanges += fixings;
        boundsChanged = true;
        return false;
    }
    return true;
}

// Runs the cover searches one after another on the same knapsack. A cover that is found goes
// straight to a lifting, which may append to cutPool, and a lifting that fails ends the row. The
// result tells whether the pool grew, so it can be true even when a later step broke off. rhs is
// overwritten with the knapsack's capacity.
bool KnapsackCover::GenerateOne(Vec& row, double& rhs, char sense, int* complMarks, double* x) {
    const int before = cutPool.GetNumCuts();
    Vec knap(tools, numVars, 1);
    Vec cover(tools, numVars, 1);
    Vec rest(tools, numVars, 1);
    Vec mixed(tools, numVars, 1);
    double rhsMixed = 0;
    {
        // The inner scope ends after the label done, so the normal end and the goto exits both
        // restore x and the marks before the return.
        ComplementRestore restore(knap, complMarks, x, sol != nullptr ? sol->GetXx() : nullptr);
        if (!ConstructKnapsack(row, sense, rhs, rhsMixed, complMarks, x, knap, mixed)) goto done;
        {
            // The braces keep these locals out of the scope of done, since a goto may not jump
            // forward past an initialised variable into its scope.
            knap.Sort(false);
            SmartPtrPool<int> idx(tools, 1, __FILE__, __LINE__);
            SmartPtrPool<double> weight(tools, 1, __FILE__, __LINE__);
            const int n = CopyCutToArrays(knap, idx.GetPtr(), weight.GetPtr());
            int size = 0;
            int coverIdx[5];
            double coverWeight[5];
            if (FindSmallCover(rhs, n, idx.GetPtr(), weight.GetPtr(), x, size, coverIdx, coverWeight, 1000,
                               true)) {
                cover.Clear();
                rest.Clear();
                for (int k = 0; k < size; ++k) cover.AddIdx(coverIdx[k], knap.Get(coverIdx[k]));
                for (int p = 0; p < n; ++p)
                    if (!cover.IsInVec(idx.GetPtr()[p])) rest.AddIdx(idx.GetPtr()[p], weight.GetPtr()[p]);
                if (!SequenceIndependentLifting(knap, rhs, complMarks, cover, rest)) goto done;
            } else if (GreedyCover(knap, rhs, x, cover, rest)) {
                if (!SequenceIndependentLifting(knap, rhs, complMarks, cover, rest)) goto done;
            }
        }
        // SearchHeuristicJECover appends to rest, so items left from the step before would
        // otherwise be lifted twice.
        cover.Clear();
        rest.Clear();
        if (SearchHeuristicJECover(knap, rhs, x, cover, rest)) {
            double coverWeight = 0;
            for (int p = 0; p < cover.size_; ++p) coverWeight += cover.items_[p].val;
            bool ok;
            // Up-down lifting may solve an exact knapsack for each item it lifts, so it is kept
            // for knapsacks of at most maxExactItems items.
            if (knap.size_ > maxExactItems || coverWeight - rhs < tolZero) {
                ok = SequenceIndependentLifting(knap, rhs, complMarks, cover, rest);
            } else {
                Vec below(tools, numVars, 1);
                Vec atOne(tools, numVars, 1);
                for (int p = 0; p < cover.size_; ++p)
                    (x[cover.items_[p].idx] < 1.0 ? below : atOne)
                        .AddIdx(cover.items_[p].idx, cover.items_[p].val);
                ok = BinaryUpDownLifting(x, complMarks, cover.size_, rhs, below, atOne, rest);
            }
            if (!ok) goto done;
        }
        if (knap.size_ <= maxExactItems) {
            cover.Clear();
            rest.Clear();
            Vec jeCover(tools, numVars, 1);
            Vec atOne(tools, numVars, 1);
            // The cover found here is one for the capacity left after atOne, not for rhs, so the
            // lifting must receive both vectors together.
            if (SearchJECover(knap, rhs, x, jeCover, atOne, rest) &&
                !BinaryUpDownLifting(x, complMarks, knap.size_, rhs, jeCover, atOne, rest))
                goto done;
        }
        cover.Clear();
        rest.Clear();
        {
            const bool found = knap.size_ > maxExactItems ? SearchMinzcovLP(knap, rhs, x, cover, rest)
                                                          : SearchMinzcov(knap, rhs, x, cover, rest);
            if (found) SequenceIndependentLifting(knap, rhs, complMarks, cover, rest);
        }
    done:;
    }
    return cutPool.GetNumCuts() > before;
}

// Picks one side of each row in the chosen view and separates on it. It works on a copy of the LP
// point because complementing overwrites entries.
void KnapsackCover::Generate() {
    numBoundChanges = 0;
    boundsChanged = false;
    SmartPtrPool<double> xStore(tools, 1, __FILE__, __LINE__);
    SmartPtrPool<int> marksStore(tools, 1, __FILE__, __LINE__);
    double* x = xStore.GetPtr();
    int* marks = marksStore.GetPtr();
    const double* lpX = sol->GetXx();
    for (int j = 0; j < numVars; ++j) {
        x[j] = lpX[j];
        marks[j] = 0;
    }
    const double* act = sol->GetXs();
    const double* dual = sol->GetDualCons();
    const char* rowKeys = cons->GetKeys();
    const double* rowLos = cons->GetLos();
    const double* rowUps = cons->GetUps();
    Vec row(tools, numVars, 1);
    for (int i = 0; i < numCons && cutPool.GetNumCuts() <= maxCuts; ++i) {
        const int len = matByRow->GetVecLen(i);
        if (rowKeys[i] == TvoBndFr || len <= 2) continue;
        RefillCutFromArrays(row, len, matByRow->GetVecIdx(i), matByRow->GetVecVal(i));
        bool upper = true;
        switch (rowKeys[i]) {
            case TvoBndLo:
                upper = false;
                break;
            case TvoBndRa:
                // A ranged row is read on the side nearer to its activity: with bounds 2 and 10
                // and activity 9 the upper side is taken. A tie goes to the upper side.
                upper = std::fabs(act[i] - rowUps[i]) <= std::fabs(act[i] - rowLos[i]);
                break;
            case TvoBndFx:
                // Both sides of an equality have the same value, so only the direction is chosen:
                // a negative dual gives the >= reading, a zero or positive one the <= reading.
                upper = !(dual[i] < 0);
                break;
            default:
                break;
        }
        double rhs = upper ? rowUps[i] : rowLos[i];
        if (!MarksClear(marks, numVars)) TVO_THROW(TvoRetPosBug);
        GenerateOne(row, rhs, upper ? 1 : 0, marks, x);
        if (!MarksClear(marks, numVars)) TVO_THROW(TvoRetPosBug);
    }
}

// Runs a round with a fresh KnapsackCover and copies its pool to the worker. Infeasibility comes
// first and drops cuts already found, then cuts, then bound changes, so numBounds grows only when
// no cut was appended.
CutRet CutsKnapSack::GenerateCuts(int cutLimit, int exactLimit, int& numCuts, int& numBounds, bool useLpView,
                                  bool) {
    TreeWorker& w = *worker_;
    KnapsackCover sep(*tools_, &w, useLpView ? w.GetNumVarsLp() : w.GetNumVars());
    sep.SetView(useLpView);
    if (cutLimit > 0) sep.maxCuts = cutLimit;
    // An exact limit of 40 becomes 25, while zero or less leaves the separator's own limit in
    // force.
    if (exactLimit > 25) exactLimit = 25;
    if (exactLimit > 0) sep.maxExactItems = exactLimit;
    sep.Generate();
    if (sep.infeasible) return CutRetAbort;

    SmartPtrPool<int> idx(tools_, 1, __FILE__, __LINE__);
    SmartPtrPool<double> val(tools_, 1, __FILE__, __LINE__);
    const TvoVector<int>* perm = useLpView ? &w.GetLpPermVars() : nullptr;
    const TreeWorkerCutMethodValid valid =
        useLpView ? TreeWorkerCutMethodValidLocal : TreeWorkerCutMethodValidGlobal;
    int appended = 0;
    for (int i = 0; i < sep.cutPool.GetNumCuts(); ++i) {
        char key = 0;
        double lo = 0;
        double up = 0;
        int nz = 0;
        sep.cutPool.GetCutI(i, key, lo, up, nz, idx.GetPtr(), val.GetPtr(), sep.numVars);
        // The pool speaks of LP columns and the worker of problem columns, so the indices are
        // mapped before CutsAppend.
        if (perm != nullptr)
            for (int p = 0; p < nz; ++p) idx.GetPtr()[p] = (*perm)[idx.GetPtr()[p]];
        unsigned long id = 0;
        if (w.CutsAppend(valid, CutMethodKnapsackCover, id, key, lo, up, nz, idx.GetPtr(), val.GetPtr(),
                         true))
            ++appended;
    }
    numCuts += appended;
    if (appended > 0) return CutRetCuts;
    if (sep.boundsChanged) {
        numBounds += sep.numBoundChanges;
        return CutRetBounds;
    }
    return CutRetNone;
}

CutRet KnapSack(TreeWorker& worker, int pass, int effort, int budget, int& numCuts, int& numBounds) {
    const CutMethod method = CutMethodKnapsackCover;
    const bool root = worker.IsRootNode();
    if (effort < 1) return CutRetNone;
    if (worker.CutStatGetInt(method, CutStatIntRoundsNode) >=
        worker.CutPrmGetInt(method, root ? CutPrmIntMaxRoundsRoot : CutPrmIntMaxRoundsNode))
        return CutRetNone;
    if (CutRoundCap(worker, method, 5) <= 0) return CutRetNone;
    if (worker.GetIntParam().GetElem(TvoPrmIntMipKnapsackCoverCuts).Get(1) == 0) return CutRetNone;
    if (!CutsSwitchedOn(worker)) return CutRetNone;
    CutRet result;
    {
        CutTimerScope timer(worker);
        CutsKnapSack& gen = CutGeneratorOf<CutsKnapSack>(worker, method);
        const int exactLimit =
            static_cast<int>(worker.CutPrmGetInt(method, root ? CutPrmIntMaxNzRoot : CutPrmIntMaxNzNode));
        result = gen.GenerateCuts(budget, exactLimit, numCuts, numBounds,
                                  worker.CutPrmGetInt(method, CutPrmIntLpSpace) > 0, true);
        // A round counts even if it found nothing, which is what lets the per-node round limit
        // checked at the start take hold.
        worker.CutStatIncInt(method, CutStatIntRounds, 1);
        worker.CutStatIncInt(method, CutStatIntRoundsNode, 1);
        // GenerateCuts adds to numCuts, so these totals count this round alone when the caller
        // passes it in as zero.
        worker.CutStatIncInt(method, CutStatIntFound, numCuts);
        worker.CutStatIncInt(method, CutStatIntFoundNode, numCuts);
        worker.CutStatSetInt(method, CutStatIntLastNode, CutNodeId(worker));
        worker.CutStatSetInt(method, CutStatIntLastPass, pass);
        worker.CutStatSetDb(method, CutStatDbLastObj,
                            worker.StatGetDb(static_cast<TreeWorkerStatItemDb>(CutWorkerStatLpObj)));
    }
    return result;
}

}  // namespace tvo

// Tree worker: strong branching. Each candidate gets a down and an up trial on the worker itself
// (bound change, optional propagation, a budgeted node-LP solve from the saved basis, and the way
// back); what the trials prove is then kept at the node.
#include <cfloat>
#include <cmath>

#include "branchselect/branch.h"
#include "memmanager/memman.h"
#include "mip/domainpropagation.h"
#include "mip/inference.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/helpersparse.h"
#include "tools/tools.h"
#include "tree/debugsolout.h"
#include "tree/treeworker.h"
#include "tree/treeworker_make.h"
#include "vector/sparsevector.h"

namespace tvo {

namespace {

// A bound list: count and five parallel arrays of a fixed capacity.
struct BoundList {
    // The arrays get their full size once and keep it. Callers write through data() and set n, so
    // filling a list costs no allocation, but a writer must not exceed the capacity.
    BoundList(MemAlloc& alloc, int capacity)
        : idx(MemStl<int>(&alloc, MemStatMipTreeWorkers)),
          types(MemStl<char>(&alloc, MemStatMipTreeWorkers)),
          keys(MemStl<char>(&alloc, MemStatMipTreeWorkers)),
          los(MemStl<double>(&alloc, MemStatMipTreeWorkers)),
          ups(MemStl<double>(&alloc, MemStatMipTreeWorkers)) {
        // A capacity of zero still gives one entry, so data() yields a usable pointer for a model
        // without rows or columns.
        const std::size_t c = static_cast<std::size_t>(capacity > 0 ? capacity : 1);
        idx.resize(c);
        types.resize(c);
        keys.resize(c);
        los.resize(c);
        ups.resize(c);
    }
    // Entries from n onwards are leftovers of earlier candidates and must not be read.
    int n = 0;
    TvoVector<int> idx;
    TvoVector<char> types;
    TvoVector<char> keys;
    TvoVector<double> los;
    TvoVector<double> ups;
};

// Position of each item in a bound list, -1 where it is not listed; entered for one list and
// taken out again after use, so the table is all -1 between uses.
struct ListPositions {
    // Sized for the item range rather than for a list, with at least one entry, so a position is
    // found by one array access.
    ListPositions(MemAlloc& alloc, int items)
        : pos(static_cast<std::size_t>(items > 0 ? items : 1), -1,
              MemStl<int>(&alloc, MemStatMipTreeWorkers)) {}
    // Enters every item of the list; an item listed twice, or one outside the table, is a broken
    // list (the table is left all -1).
    void Enter(const BoundList& list) {
        TVO_TRY {
            for (int q = 0; q < list.n; ++q) {
                const int i = list.idx[static_cast<std::size_t>(q)];
                // The range is tested first, since the duplicate test already reads the table. A
                // position that is not negative means that an earlier entry of this list has the
                // same item.
                if (i < 0 || static_cast<std::size_t>(i) >= pos.size() ||
                    pos[static_cast<std::size_t>(i)] >= 0) {
                    // Takes out just the q entries made so far. For the list 4, 7, 4 the third
                    // entry finds position 0 for item 4; clearing the first two entries resets 4
                    // and 7, and the offending index is not used for a write.
                    Clear(list, q);
                    TVO_THROW(TvoRetPosBug);
                }
                pos[static_cast<std::size_t>(i)] = q;
            }
        }
        TVO_CATCH
    }
    // Takes out the first count items of the list.
    void Clear(const BoundList& list, int count) {
        // Costs as much as the list is long, not as the table is large. The list must be unchanged
        // since Enter, or positions of dropped items would stay behind.
        for (int q = 0; q < count; ++q)
            pos[static_cast<std::size_t>(list.idx[static_cast<std::size_t>(q)])] = -1;
    }
    // The position of item i, -1 when it is not listed (or outside the table).
    int Of(int i) const {
        return i >= 0 && static_cast<std::size_t>(i) < pos.size() ? pos[static_cast<std::size_t>(i)] : -1;
    }
    TvoVector<int> pos;
};

}  // namespace

// The bound lists of one candidate: what its propagation changed (old values, to go back), and
// per direction (0 down, 1 up) the propagated and the reduced-cost bounds. Their capacity depends
// only on the dimensions, so a candidate only empties them.
struct StrongBoundLists {
    // Constraint lists have room for the rows and the cuts, variable lists for the columns. Each
    // list can thus take one entry per item without a capacity test during a trial.
    StrongBoundLists(MemAlloc& alloc, int consCapacity, int vars)
        : consCap(consCapacity),
          n(vars),
          oldCons(alloc, consCapacity),
          oldVars(alloc, vars),
          propCons{BoundList(alloc, consCapacity), BoundList(alloc, consCapacity)},
          propVars{BoundList(alloc, vars), BoundList(alloc, vars)},
          rcCons{BoundList(alloc, consCapacity), BoundList(alloc, consCapacity)},
          rcVars{BoundList(alloc, vars), BoundList(alloc, vars)},
          upConsPos(alloc, consCapacity),
          upVarsPos(alloc, vars) {}
    // Resets the counts alone. The position tables need no reset here, because their users take
    // their entries out again.
    void Empty() {
        oldCons.n = 0;
        oldVars.n = 0;
        for (int side = 0; side < 2; ++side)
            propCons[side].n = propVars[side].n = rcCons[side].n = rcVars[side].n = 0;
    }
    // The two dimensions the lists were built for. OptimizeStrong compares them with the current
    // ones and builds new lists when either differs.
    int consCap;
    int n;
    // One pair of old-value lists serves both trials, since the down trial is taken back
    // completely before the up trial fills them again.
    BoundList oldCons;
    BoundList oldVars;
    BoundList propCons[2];
    BoundList propVars[2];
    BoundList rcCons[2];
    BoundList rcVars[2];
    // The up trial's list positions while both trials' bounds are united.
    ListPositions upConsPos;
    // Built with the lists and reused, which avoids filling a table of the full dimension for each
    // candidate.
    ListPositions upVarsPos;
};

namespace {

// The bound changes a trial's LP solve derives, by node-LP column.
struct Collector {
    // Lives in the trial, while the worker gets plain pointers to the three vectors for the length
    // of one LP solve. The results are read later, when the findings are applied.
    Collector(Tools& tools, int n) : keys(&tools, n, 1), los(&tools, n, 1), ups(&tools, n, 1) {}
    SparseVector<char, false> keys;
    SparseVector<double, false> los;
    SparseVector<double, false> ups;
};

// Everything one direction of one candidate produces.
struct Trial {
    // The bound lists are references into the worker's reused lists, so the trial must not outlive
    // them. The side picks the entry: 0 for down, 1 for up.
    Trial(Tools& tools, StrongBoundLists& lists, int side)
        : collector(tools, lists.n),
          propCons(lists.propCons[side]),
          propVars(lists.propVars[side]),
          rcCons(lists.rcCons[side]),
          rcVars(lists.rcVars[side]) {}
    // Where the trial's outcome goes: the caller's outputs of its direction.
    void Report(OptimizeRet& r, bool& pf, bool& df, double& o, int& nf, long long& it) {
        // Stores addresses, so whatever a trial writes is at once in the caller's variables. It
        // has to be called before the trial runs, because the pointers start as null.
        ret = &r;
        primFeas = &pf;
        dualFeas = &df;
        obj = &o;
        numFrac = &nf;
        iter = &it;
    }
    bool down = true;
    // The item's bounds within this direction. They are set before the trial starts; the item's
    // original bounds stay with OptimizeStrong, which needs them for the way back.
    char key = TvoBndFr;
    double lo = 0.0;
    double up = 0.0;
    OptimizeRet* ret = nullptr;
    bool* primFeas = nullptr;
    bool* dualFeas = nullptr;
    double* obj = nullptr;
    int* numFrac = nullptr;
    long long* iter = nullptr;
    Collector collector;
    BoundList& propCons;
    BoundList& propVars;
    BoundList& rcCons;
    BoundList& rcVars;
};

bool IsClosed(OptimizeRet r) {
    // In both cases the direction holds no solution better than the cutoff, so the other
    // direction's findings hold for the node. Dual infeasibility, an iteration limit or an unknown
    // result prove no such thing.
    return r == OptimizeRetPrimInf || r == OptimizeRetCutOff;
}

// The settings of the propagation that strong branching changes, put back on every exit.
class PropagationSettings {
public:
    // Reads the current values while the members are initialised, so the object has to exist
    // before the first setting is changed.
    explicit PropagationSettings(DomainPropagation& p)
        : p_(p),
          workLimit_(p.GetWorkLimit()),
          tightSlacks_(p.GetTightSlacks()),
          tightSlacksTested_(p.GetTightSlacksTested()),
          dualFromSingletons_(p.GetDualFromSingletons()),
          dualFromRC_(p.GetDualFromRC()) {
        // Just the four pointers are remembered, not what they point to; the arrays stay with
        // their owner.
        p.GetTightRefs(refs_[0], refs_[1], refs_[2], refs_[3]);
    }
    ~PropagationSettings() {
        p_.SetWorkLimit(workLimit_);
        p_.SetTightSlacks(tightSlacks_);
        p_.SetTightSlacksTested(tightSlacksTested_);
        p_.SetDualFromSingletons(dualFromSingletons_);
        p_.SetDualFromRC(dualFromRC_);
        p_.SetTightRefs(refs_[0], refs_[1], refs_[2], refs_[3]);
    }
    // A copy would put the settings back a second time, at the end of its own lifetime.
    PropagationSettings(const PropagationSettings&) = delete;
    PropagationSettings& operator=(const PropagationSettings&) = delete;

private:
    DomainPropagation& p_;
    long long workLimit_;
    bool tightSlacks_;
    bool tightSlacksTested_;
    bool dualFromSingletons_;
    bool dualFromRC_;
    const double* refs_[4] = {nullptr, nullptr, nullptr, nullptr};
};

// inDive_ back to its value on entry on every exit.
class DiveFlag {
public:
    // The old flag is read in the initialiser list, before the body sets the new one.
    DiveFlag(TreeWorker& w, bool on) : w_(w), saved_(w.IsInDive()) { w.SetInDive(on); }
    ~DiveFlag() { Restore(); }
    // May be called ahead of the destructor, which then writes the same saved value once more.
    // OptimizeStrong uses this to leave dive mode before it learns.
    void Restore() { w_.SetInDive(saved_); }
    DiveFlag(const DiveFlag&) = delete;
    DiveFlag& operator=(const DiveFlag&) = delete;

private:
    TreeWorker& w_;
    bool saved_;
};

// Fills the type entries of a list with the items' local types (offset m for variables).
void FillLocalTypes(BoundList& list, const RowColData& local) {
    // Needed for the reduced-cost lists: the call that fills them gets no type array, while the
    // later merge reads types. The indices must be valid positions in the given data.
    for (int k = 0; k < list.n; ++k) {
        const std::size_t sk = static_cast<std::size_t>(k);
        list.types[sk] = local.GetTypes()[list.idx[sk]];
    }
}

}  // namespace

// Must come before the first OptimizeStrong of a round. Each trial returns to the basis saved
// here, and the last step of OptimizeStrong compares the saved solution with the new bounds.
void TreeWorker::BeginStrongBranch() {
    TVO_TRY {
        SaveBasis(true, false);
    }
    TVO_CATCH
}

// Loads the saved basis once more after the last candidate, so the node goes on from where
// BeginStrongBranch left it.
void TreeWorker::EndStrongBranch() {
    TVO_TRY {
        LoadBasis(true);
    }
    TVO_CATCH
}

// Tries both directions of one item, a constraint below m and a variable from m on, and keeps what
// the outcomes prove. The trial results are reset on entry, whereas numChanges is added to, so the
// caller sets its start value. numViolated is written only when numChanges ends up positive. Item,
// bounds and basis are back in their old state before anything is learned.
void TreeWorker::OptimizeStrong(
    int item, double value, OptimizeRet& downRet, OptimizeRet& upRet, bool& downPrimFeas, bool& downDualFeas,
    bool& upPrimFeas, bool& upDualFeas, double& downObj, double& upObj, int& downNumFrac, int& upNumFrac,
    long long& downIter, long long& upIter, long long iterLimit, double lpObj, double cutoff,
    bool usePrimValid, bool useDualValid, bool useLuValid, bool propagate, long long workLimit, bool learn,
    long long& numViolated, long long& numChanges, long long& consDown0, long long& consDown1,
    long long& consDown2, long long& consDown3, long long& consUp0, long long& consUp1, long long& consUp2,
    long long& consUp3, long long& varsDown0, long long& varsDown1, long long& varsDown2,
    long long& varsDown3, long long& varsUp0, long long& varsUp1, long long& varsUp2, long long& varsUp3) {
    TVO_TRY {
        const int m = numCons_;
        const int n = numVars_;
        if (item < 0 || item >= m + n) TVO_THROW(TvoRetPosBug);
        const bool isCons = item < m;
        DomainPropagation& prop = *domainPropagation_;
        Tools& tools = *tools_;
        MemAlloc& alloc = tools.GetMem()->GetMemAlloc();
        const double tolInt = dbParam_.GetElem(TvoPrmDbMipTolInt).Get(1);
        const double tolPrim = dbParam_.GetElem(TvoPrmDbSimTolPrim).Get(1);
        const int consCap = m + maxCuts_;

        // 1. Set-up.
        DiveFlag dive(*this, true);
        PropagationSettings settings(prop);
        prop.SetTightSlacks(false);
        prop.SetTightSlacksTested(true);
        prop.SetDualFromSingletons(false);
        prop.SetDualFromRC(false);
        prop.SetTightRefs(nullptr, nullptr, nullptr, nullptr);
        prop.SetWorkLimit(workLimit);
        const double effectiveCutOff = StatGetDb(TreeWorkerStatItemDbCutOff);
        if (effectiveCutOff < cutoff) cutoff = effectiveCutOff;
        StatIncInt(TreeWorkerStatItemIntStrongCalls, 1);
        StatIncInt(TreeWorkerStatItemIntStrongCallsDelta, 1);
        downRet = upRet = OptimizeRetUnknown;
        downObj = upObj = lpObj;
        downPrimFeas = downDualFeas = upPrimFeas = upDualFeas = false;
        downNumFrac = upNumFrac = 0;
        downIter = upIter = 0;
        if (strongTrialTestHook_) {
            // The hook replaces both trials. It starts from the LP objective and sees the cutoff
            // after it was lowered to the effective one.
            StrongTrialAnswer a[2];
            a[0].obj = a[1].obj = lpObj;
            strongTrialTestHook_(item, value, iterLimit, cutoff, a[0], a[1]);
            downRet = a[0].ret;
            upRet = a[1].ret;
            downPrimFeas = a[0].primFeas;
            upPrimFeas = a[1].primFeas;
            downDualFeas = a[0].dualFeas;
            upDualFeas = a[1].dualFeas;
            downObj = a[0].obj;
            upObj = a[1].obj;
            downNumFrac = a[0].numFrac;
            upNumFrac = a[1].numFrac;
            downIter = a[0].iters;
            upIter = a[1].iters;
            // Leaves before any bound is touched, so there is nothing to take back and nothing to
            // learn. The two guards above still restore the dive flag and the settings.
            return;
        }
        const RowColData& local = isCons ? *localCons_ : *localVars_;
        const int li = isCons ? item : item - m;
        const char k = local.GetKeys()[li];
        const double l = local.GetLos()[li];
        const double u = local.GetUps()[li];

        if (strongLists_ == nullptr || strongLists_->consCap != consCap || strongLists_->n != n)
            strongLists_ = MakeOwned<StrongBoundLists>(alloc, consCap, n);
        StrongBoundLists& lists = *strongLists_;
        lists.Empty();
        BoundList& oldCons = lists.oldCons;
        BoundList& oldVars = lists.oldVars;
        Trial down(tools, lists, 0);
        Trial up(tools, lists, 1);
        down.Report(downRet, downPrimFeas, downDualFeas, downObj, downNumFrac, downIter);
        up.down = false;
        up.Report(upRet, upPrimFeas, upDualFeas, upObj, upNumFrac, upIter);

        // 2. Down bound.
        {
            const double nu = std::ceil(value - 1.0 - tolInt);
            down.key = k;
            if (HasUpBound(k)) {
                // Value 3.4 gives nu = 3. Value 3 gives nu = 2, as does a value within the integer
                // tolerance of 3, so the down side excludes the current value. With a lower bound
                // of 3 the latter leaves 2 - 3 = -1 and the direction is closed without a trial.
                if (HasLoBound(k) && nu - l < -tolPrim) downRet = OptimizeRetPrimInf;
            } else {
                // The item had no upper bound and gets one: a lower bound alone becomes a range, a
                // free item becomes bounded above.
                down.key = k == TvoBndLo ? static_cast<char>(TvoBndRa) : static_cast<char>(TvoBndUp);
            }
            down.lo = l;
            down.up = nu;
            if (std::fabs(nu - l) < tolPrim) {
                // The bounds meet within the tolerance. Both ends take the rounded value, so a
                // fixed item has exactly equal bounds.
                down.key = TvoBndFx;
                down.lo = nu;
            }
        }
        // 3. Up bound.
        {
            const double nl = std::floor(value + 1.0 + tolInt);
            up.key = k;
            if (HasLoBound(k)) {
                // The mirror case: value 3.4 gives nl = 4, and so does value 3. An upper bound of
                // 3 then leaves 3 - 4 = -1, which closes the up direction without a trial.
                if (HasUpBound(k) && u - nl < -tolPrim) upRet = OptimizeRetPrimInf;
            } else {
                // The item had no lower bound and gets one: an upper bound alone becomes a range,
                // a free item becomes bounded below.
                up.key = k == TvoBndUp ? static_cast<char>(TvoBndRa) : static_cast<char>(TvoBndLo);
            }
            up.lo = nl;
            up.up = u;
            if (std::fabs(u - nl) < tolPrim) {
                // Here the upper end moves onto the rounded value, for the same exact equality as
                // in the down case.
                up.key = TvoBndFx;
                up.up = nl;
            }
        }

        // 4. One trial.
        OptimizeRet downSolveRet = OptimizeRetUnknown;
        auto runTrial = [&](Trial& t, bool boundOnly) {
            // An alias of the caller's result, still unknown when the trial starts. Propagation,
            // the LP solve, the reduced costs and the integrality test may each replace it in
            // turn.
            OptimizeRet& r = *t.ret;
            // Paired with RestoreChangeLists at the end. Both settings of the item's bounds, there
            // and back, lie between the two calls.
            prop.SaveChangeLists();
            SetLocalBnd(item, t.key, t.lo, t.up, false, true, false, false, true);
            // The up trial is run with boundOnly after the down solve was ended by the user: the
            // bounds are set and taken back, with no propagation and no LP solve.
            bool solve = !boundOnly;
            if (!boundOnly && propagate) {
                if (doTiming_) StartTimer(9);
                // This switch is not among those PropagationSettings keeps, so it is put back by
                // hand on the normal and on the exceptional path.
                const bool cover = prop.GetDoCoverPropagation();
                prop.SetDoCoverPropagation(true);
                int c1 = 0, c2 = 0, c3 = 0, c4 = 0;
                DomainPropRet p;
                try {
                    p = prop.DoDomainPropagation(c1, c2, c3, c4);
                } catch (...) {
                    prop.SetDoCoverPropagation(cover);
                    throw;
                }
                prop.SetDoCoverPropagation(cover);
                const bool bad = p == DomainPropRetCutOff || p == DomainPropRetPrimalInfeasible ||
                                 p == DomainPropRetDualInfeasible;
                if (!bad) {
                    // Four lists are read while the propagated bounds are in place. The old values
                    // lead back after the solve; the trial's new values are what the learning step
                    // works with.
                    prop.GetChangedCons(oldCons.n, oldCons.idx.data(), oldCons.types.data(),
                                        oldCons.keys.data(), oldCons.los.data(), oldCons.ups.data());
                    prop.GetChangedVars(oldVars.n, oldVars.idx.data(), oldVars.types.data(),
                                        oldVars.keys.data(), oldVars.los.data(), oldVars.ups.data());
                    prop.GetChangedConsLocal(t.propCons.n, t.propCons.idx.data(), t.propCons.types.data(),
                                             t.propCons.keys.data(), t.propCons.los.data(),
                                             t.propCons.ups.data());
                    prop.GetChangedVarsLocal(t.propVars.n, t.propVars.idx.data(), t.propVars.types.data(),
                                             t.propVars.keys.data(), t.propVars.los.data(),
                                             t.propVars.ups.data());
                    prop.UpdateActivity(*this, false, false, false);
                } else {
                    // No old values are used after a failed propagation, so the counts left by the
                    // other trial are cleared. The trial's own lists stay empty.
                    oldCons.n = 0;
                    oldVars.n = 0;
                }
                // The counts are recorded whether or not the propagation closed the direction, in
                // the statistics of the direction tried and with full weight.
                for (Inference* inf : {inferenceDiff_.get(), inference_.get()}) {
                    if (t.down)
                        inf->UpdateInferenceDownI(item, 1, c1, c2, c3, c4, 1.0);
                    else
                        inf->UpdateInferenceUpI(item, 1, c1, c2, c3, c4, 1.0);
                }
                UpdateInferencePath(item, c1, c2, c3, c4, true);
                if (doTiming_) StopTimer(9);
                // Other outcomes leave the result unknown; the LP solve then decides it.
                if (p == DomainPropRetPrimalInfeasible) r = OptimizeRetPrimInf;
                if (p == DomainPropRetDualInfeasible) r = OptimizeRetDualInf;
                if (p == DomainPropRetCutOff) r = OptimizeRetCutOff;
                if (bad) {
                    *t.primFeas = false;
                    *t.dualFeas = false;
                    // The direction is already decided, so the LP solve and its cost are saved.
                    solve = false;
                }
            }
            if (solve) {
                // Lends the trial's collector to the worker for the LP solve. The pointers are
                // reset on both paths below, because they would otherwise outlast the trial they
                // point into.
                lpBndChangeKeys_ = &t.collector.keys;
                lpBndChangeLo_ = &t.collector.los;
                lpBndChangeUp_ = &t.collector.ups;
                lpBndChangeCount_ = 0;
                try {
                    // The limit lies one tolerance below the cutoff: with a cutoff of 100 and a
                    // tolerance of 1e-6 it is 99.999999. A direction that merely ties the
                    // incumbent is not worth keeping open.
                    r = Optimize(iterLimit, cutoff - tolPrim, *t.iter, *t.obj, *t.primFeas, *t.dualFeas, true,
                                 usePrimValid, useDualValid, useLuValid, false, true, -1, true, -1, -1, 0,
                                 true, 5, true);
                } catch (...) {
                    lpBndChangeKeys_ = nullptr;
                    lpBndChangeLo_ = nullptr;
                    lpBndChangeUp_ = nullptr;
                    throw;
                }
                lpBndChangeKeys_ = nullptr;
                lpBndChangeLo_ = nullptr;
                lpBndChangeUp_ = nullptr;
                // Kept apart from the reported result, which the steps below may still change. The
                // up trial needs to know whether this solve was ended by the user.
                if (t.down) downSolveRet = r;
                if (debugSol_ != nullptr) {
                    DebugSourceScope named(*this, L"strong branching trial LP");
                    // Placed before the steps that may overwrite the result, so the check sees
                    // what the solver itself returned for these bounds.
                    DebugSolCheckTrialLp(item, t.key, t.lo, t.up, r, *t.obj, cutoff - tolPrim);
                }
                // Reduced costs give valid bounds only from a dual feasible solution. An iteration
                // limit is accepted too, since the solve may stop early and still be dual
                // feasible.
                if (learn && (r == OptimizeRetOptimal || r == OptimizeRetIterLimit) && *t.dualFeas) {
                    // Works on the trial's bounds and solution, so it has to come before the way
                    // back. If it finds the direction infeasible, the result becomes primal
                    // infeasible and the direction counts as closed.
                    if (DoReduceCoststrengthening(t.rcCons.n, t.rcCons.idx.data(), t.rcCons.keys.data(),
                                                  t.rcCons.los.data(), t.rcCons.ups.data(), t.rcVars.n,
                                                  t.rcVars.idx.data(), t.rcVars.keys.data(),
                                                  t.rcVars.los.data(), t.rcVars.ups.data(), false, false, 0.2,
                                                  true, debugSol_ == nullptr) == BasisSelectRetInfeasible)
                        r = OptimizeRetPrimInf;
                    FillLocalTypes(t.rcCons, *localCons_);
                    FillLocalTypes(t.rcVars, *localVars_);
                }
                if (propagate) {
                    // The way back after the solve: the old bounds of the propagated constraints
                    // and variables are written first, then the activities are reverted to match
                    // them.
                    prop.SetLocalCons(*this, oldCons.n, oldCons.idx.data(), oldCons.types.data(),
                                      oldCons.keys.data(), oldCons.los.data(), oldCons.ups.data());
                    prop.SetLocalVars(*this, oldVars.n, oldVars.idx.data(), oldVars.types.data(),
                                      oldVars.keys.data(), oldVars.los.data(), oldVars.ups.data());
                    prop.RevertActivity(true);
                }
            } else if (!boundOnly && propagate) {
                // Reached when the propagation itself decided the direction. No list of old values
                // was taken, so the activities are all that is reverted here.
                prop.RevertActivity(true);
            }
            // The count has to be taken while the trial's solution is still loaded, ahead of
            // LoadBasis. A solution that is primal or dual feasible but not optimal gets a count
            // as well.
            if (!boundOnly && (r == OptimizeRetOptimal || *t.primFeas || *t.dualFeas)) {
                *t.numFrac = lpSol_->GetNumFracBasic(*lpConsData_, *lpVarsData_, tolInt);
                // An optimal solution without fractional basic items is integer feasible. It goes
                // to the pool while the trial's node solution is still there, and only if its
                // objective makes it a candidate.
                if (r == OptimizeRetOptimal && *t.numFrac == 0) {
                    r = OptimizeRetIntFeas;
                    if (GetSolutionPool().IsCandidate(*t.obj))
                        AddSol2Pool(*nodeLpSol_, SolFoundStrongBranch, *t.obj, true, false, true, true);
                }
            }
            // The item's own bounds come back from the values read on entry, then the change lists
            // and the basis, so the next trial starts from the same state as this one.
            SetLocalBnd(item, k, l, u, false, true, false, false, true);
            prop.RestoreChangeLists();
            LoadBasis(true);
        };
        if (downRet == OptimizeRetUnknown) runTrial(down, false);
        if (upRet == OptimizeRetUnknown) runTrial(up, downSolveRet == OptimizeRetUserTerm);

        // 5.
        dive.Restore();

        // 6. Learning.
        if (learn && propagate) {
            // Both trials have reloaded the saved basis by now, so this is the node's solution and
            // not a trial's.
            const Sol<double>& nodeSol = *nodeLpSol_;
            const char* nodeKs = nodeSol.GetKs();
            const char* nodeKx = nodeSol.GetKx();
            const double* nodeXs = nodeSol.GetXs();
            const double* nodeXx = nodeSol.GetXx();
            // 6.1 Conflicts of a trial's propagated bounds with the node solution.
            for (Trial* t : {&down, &up}) {
                // Bounds found in a closed direction describe a region without useful solutions.
                if (IsClosed(*t->ret)) continue;
                for (int pass = 0; pass < 2; ++pass) {
                    const bool consList = pass == 0;
                    const BoundList& list = consList ? t->propCons : t->propVars;
                    const RowColData& data = consList ? *localCons_ : *localVars_;
                    for (int q = 0; q < list.n; ++q) {
                        const std::size_t sq = static_cast<std::size_t>(q);
                        const int i = list.idx[sq];
                        if (!IsIntegerType(data.GetTypes()[i])) continue;
                        // A nonbasic item is skipped; a basic one can lie strictly between its
                        // bounds, where a propagated bound may cut off its value.
                        if ((consList ? nodeKs[i] : nodeKx[i]) != TvoStaBa) continue;
                        const double v = consList ? nodeXs[i] : nodeXx[i];
                        const char kk = list.keys[sq];
                        // Example: a node value of 0.4 against a propagated upper bound of 0 lies
                        // above it by more than the tolerance, so the pair is handed on as a
                        // conflict.
                        const bool belowLo = HasLoBound(kk) && v < list.los[sq] - tolPrim;
                        const bool aboveUp = HasUpBound(kk) && v > list.ups[sq] + tolPrim;
                        if (!belowLo && !aboveUp) continue;
                        bool flag = false;
                        if (t->down) flag = consList ? !aboveUp : true;
                        // Variables are shifted by m into the common numbering, and an absent
                        // bound is passed as an infinite one.
                        branch_->AddSbImplication(item, *t->ret, *t->obj, *t->dualFeas, t->down,
                                                  consList ? i : m + i,
                                                  HasLoBound(kk) ? list.los[sq] : -DBL_MAX,
                                                  HasUpBound(kk) ? list.ups[sq] : DBL_MAX, v, flag);
                    }
                }
            }
            const bool downOpen = !IsClosed(downRet);
            const bool upOpen = !IsClosed(upRet);
            const bool root = IsRootNode();
            // Three cases follow. A dual infeasible result or two closed directions apply nothing;
            // one closed direction lets the other's bounds hold outright; with two open ones only
            // what both allow can be kept.
            if (downRet == OptimizeRetDualInf || upRet == OptimizeRetDualInf || (!downOpen && !upOpen)) {
                // nothing holds at the node
            } else if (downOpen != upOpen) {
                // 6.3 / 6.4 The open direction's findings hold at the node.
                Trial& t = upOpen ? up : down;
                // Binds the counters of the open direction once, so the calls below are written a
                // single time for both cases.
                long long& c0 = upOpen ? consUp0 : consDown0;
                long long& c1 = upOpen ? consUp1 : consDown1;
                long long& c2 = upOpen ? consUp2 : consDown2;
                long long& c3 = upOpen ? consUp3 : consDown3;
                long long& v0 = upOpen ? varsUp0 : varsDown0;
                long long& v1 = upOpen ? varsUp1 : varsDown1;
                long long& v2 = upOpen ? varsUp2 : varsDown2;
                long long& v3 = upOpen ? varsUp3 : varsDown3;
                BoundList& pc = t.propCons;
                BoundList& pv = t.propVars;
                // Bounds that hold at the root hold in the whole tree, so they are entered
                // globally as well as locally.
                if (root) {
                    UpdateGlobalSlackBndIdx(pc.n, pc.idx.data(), pc.types.data(), pc.keys.data(),
                                            pc.los.data(), pc.ups.data());
                    UpdateGlobalOrgBndIdx(pv.n, pv.idx.data(), pv.types.data(), pv.keys.data(), pv.los.data(),
                                          pv.ups.data(), true);
                }
                SetLocalSlackBndIdx(pc.n, pc.idx.data(), pc.types.data(), pc.keys.data(), pc.los.data(),
                                    pc.ups.data(), numChanges, c0, c1, c2, c3, true, true);
                SetLocalOrgBndIdx(pv.n, pv.idx.data(), pv.types.data(), pv.keys.data(), pv.los.data(),
                                  pv.ups.data(), numChanges, v0, v1, v2, v3, true, true, !root);
                // The bounds collected during the LP solve are a separate source: they are indexed
                // by node-LP column and are not in the propagated lists.
                ApplyOrgBounds(t.collector.keys, t.collector.los, t.collector.ups, root);
                for (int pass = 0; pass < 2; ++pass) {
                    BoundList& list = pass == 0 ? t.rcCons : t.rcVars;
                    for (int q = 0; q < list.n; ++q) {
                        const std::size_t sq = static_cast<std::size_t>(q);
                        // The lists number constraints and variables separately, while
                        // UpdateLocalBnd expects variables behind the m constraints.
                        const int it = pass == 0 ? list.idx[sq] : m + list.idx[sq];
                        UpdateLocalBnd(it, list.keys[sq], list.los[sq], list.ups[sq], root, true, true, true,
                                       true);
                        ++numChanges;
                    }
                }
            } else {
                // 6.5 Both open: each item bounded by both trials keeps the weaker of the two.
                SparseVector<int, false> consWork(&tools, consCap, 0);
                SparseVector<int, false> varsWork(&tools, n, 1);
                for (Trial* t : {&down, &up}) {
                    BoundList& pc = t->propCons;
                    BoundList& pv = t->propVars;
                    const BoundList& rc = t->rcCons;
                    const BoundList& rv = t->rcVars;
                    // Folds the reduced-cost bounds into the propagated lists in place. Without
                    // this an item bounded by propagation in one trial and by reduced costs in the
                    // other would be missed in the comparison below.
                    TvoMergeAndTight(pc.n, pc.idx.data(), pc.types.data(), pc.keys.data(), pc.los.data(),
                                     pc.ups.data(), tolPrim, rc.n, rc.idx.data(), rc.types.data(),
                                     rc.keys.data(), rc.los.data(), rc.ups.data(), consWork);
                    TvoMergeAndTight(pv.n, pv.idx.data(), pv.types.data(), pv.keys.data(), pv.los.data(),
                                     pv.ups.data(), tolPrim, rv.n, rv.idx.data(), rv.types.data(),
                                     rv.keys.data(), rv.los.data(), rv.ups.data(), varsWork);
                    // Collected bounds carry node-LP columns, so the permutation is passed along
                    // to bring them to the variables' own numbering before they are merged.
                    if (t->collector.keys.size_ > 0)
                        TvoMergeAndTightIdx(localVars_->GetTypes(), localVars_->GetKeys(),
                                            localVars_->GetLos(), localVars_->GetUps(), lpPermVars_.data(),
                                            pv.n, pv.idx.data(), pv.types.data(), pv.keys.data(),
                                            pv.los.data(), pv.ups.data(), t->collector.keys, t->collector.los,
                                            t->collector.ups, varsWork, tolPrim);
                }
                // Positions in the up lists; an item listed twice there is a broken list.
                ListPositions& upConsPos = lists.upConsPos;
                ListPositions& upVarsPos = lists.upVarsPos;
                // Has to wait for the merges above, since they can add entries to the up lists and
                // so change the positions.
                upConsPos.Enter(up.propCons);
                struct Leave {
                    ListPositions& positions;
                    const BoundList& list;
                    // Empties the table on every exit from the block, an exception included. The
                    // guard is made after Enter has succeeded, because a failing Enter cleans up
                    // by itself.
                    ~Leave() { positions.Clear(list, list.n); }
                } leaveCons{upConsPos, up.propCons};
                upVarsPos.Enter(up.propVars);
                Leave leaveVars{upVarsPos, up.propVars};
                // The union of the two trials' bounds, applied when it tightens the local ones.
                auto uniteAndApply = [&](int it, char dk, double dl, double du, char uk, double ul, double uu,
                                         double refLo, double refUp, const RowColData& data, int li2) {
                    char kk = uk;
                    double ll = ul;
                    double mu = uu;
                    // Any solution of the node lies in one of the two directions, so the union of
                    // their bounds is valid. If down leaves [0, 3] and up leaves [2, 5], the item
                    // keeps [0, 5], which improves a local range of [0, 10].
                    UniteBounds(kk, ll, mu, dk, false, dl, du, 1e-6);
                    const char lk = data.GetKeys()[li2];
                    const double lLo = data.GetLos()[li2];
                    const double lUp = data.GetUps()[li2];
                    const char lt = data.GetTypes()[li2];
                    // A bound counts as tighter when the local side has none, or when the
                    // reference tests find enough gain over the existing one.
                    const bool tighter =
                        (HasLoBound(kk) && !HasLoBound(lk)) || (HasUpBound(kk) && !HasUpBound(lk)) ||
                        (HasLoBound(kk) && HasLoBound(lk) &&
                         IsLoBoundTighterRef(it, lt, lk, lLo, lUp, ll, refLo, refUp, 0.1, 1e-6)) ||
                        (HasUpBound(kk) && HasUpBound(lk) &&
                         IsUpBoundTighterRef(it, lt, lk, lLo, lUp, mu, refLo, refUp, 0.1, 1e-6));
                    // A union that brings no gain is not sent on, and a change is counted only
                    // when the update reports one.
                    if (tighter && UpdateLocalBnd(it, kk, ll, mu, root, true, true, true, true)) ++numChanges;
                };
                for (int q = 0; q < down.propCons.n; ++q) {
                    const std::size_t sq = static_cast<std::size_t>(q);
                    const int i = down.propCons.idx[sq];
                    const int pos = upConsPos.Of(i);
                    // The other trial says nothing new about this item, so its side of the union
                    // is the local bound and no gain is possible.
                    if (pos < 0) continue;
                    const std::size_t su = static_cast<std::size_t>(pos);
                    // The union with a free range is free.
                    if (down.propCons.keys[sq] == TvoBndFr || up.propCons.keys[su] == TvoBndFr) continue;
                    // Rows from m on are cuts, for which the reference arrays are not consulted;
                    // they get an empty range, DBL_MAX to -DBL_MAX, as reference.
                    const bool hasRef = i < m;
                    uniteAndApply(i, down.propCons.keys[sq], down.propCons.los[sq], down.propCons.ups[sq],
                                  up.propCons.keys[su], up.propCons.los[su], up.propCons.ups[su],
                                  hasRef ? rowMinBnd_[static_cast<std::size_t>(i)] : DBL_MAX,
                                  hasRef ? rowMaxBnd_[static_cast<std::size_t>(i)] : -DBL_MAX, *localCons_,
                                  i);
                }
                for (int q = 0; q < down.propVars.n; ++q) {
                    const std::size_t sq = static_cast<std::size_t>(q);
                    const int c = down.propVars.idx[sq];
                    const int pos = upVarsPos.Of(c);
                    if (pos < 0) continue;
                    const std::size_t su = static_cast<std::size_t>(pos);
                    const char t0 = localVars_->GetTypes()[c];
                    const char td = down.propVars.types[sq];
                    const char tu = up.propVars.types[su];
                    // A type is narrowed only as far as both trials agree. An integer variable
                    // that is binary in one trial alone stays integer; a continuous one that is
                    // binary in one and integer in the other becomes integer.
                    char nt = t0;
                    const bool bothBin = td == TvoVarTypeBin && tu == TvoVarTypeBin;
                    if (t0 == TvoVarTypeInt || t0 == TvoVarTypeSemiInt) {
                        if (bothBin) nt = TvoVarTypeBin;
                    } else if (t0 != TvoVarTypeBin) {
                        if (bothBin)
                            nt = TvoVarTypeBin;
                        else if (IsIntegerType(td) && IsIntegerType(tu))
                            nt = TvoVarTypeInt;
                    }
                    if (nt != t0) {
                        // Comes before the bounds are united, because uniteAndApply reads the
                        // local type and should see the new one.
                        SetLocalType(m + c, nt, true, true, true);
                        const double x = nodeXx[c];
                        // A new type counts as a change only where the node value breaks it: 2.5
                        // is 0.5 away from the nearest integer and counts, 2.0 does not.
                        if (std::fabs(x - std::floor(x + 0.5)) > tolInt) ++numChanges;
                    }
                    const std::size_t sc = static_cast<std::size_t>(c);
                    uniteAndApply(m + c, down.propVars.keys[sq], down.propVars.los[sq], down.propVars.ups[sq],
                                  up.propVars.keys[su], up.propVars.los[su], up.propVars.ups[su],
                                  varMinBnd_[sc], varMaxBnd_[sc], *localVars_, c);
                }
                // 6.5.4 What a binary candidate's two values imply, recorded at the root.
                if (!isCons && localVars_->GetTypes()[item - m] == TvoVarTypeBin && root) {
                    // The order carries the meaning: an even position is the down trial, which
                    // sets the binary to 0, an odd one the up trial with 1; the last two lists
                    // hold variables.
                    const BoundList* lists[4] = {&down.propCons, &up.propCons, &down.propVars, &up.propVars};
                    for (int s = 0; s < 4; ++s) {
                        const BoundList& list = *lists[s];
                        const bool varList = s >= 2;
                        const char side = (s % 2 == 0) ? 0 : 1;
                        const RowColData& data = varList ? *localVars_ : *localCons_;
                        for (int q = 0; q < list.n; ++q) {
                            const std::size_t sq = static_cast<std::size_t>(q);
                            const int li2 = list.idx[sq];
                            const int it = varList ? m + li2 : li2;
                            const char kk = list.keys[sq];
                            const char lk = data.GetKeys()[li2];
                            // Compared with the local bounds as they stand after the union, so
                            // what holds for both values is not stored again as an implication. If
                            // the up trial gives y at most 4 and the node has 5, then value 1
                            // implies y at most 4.
                            if (HasLoBound(kk) &&
                                (!HasLoBound(lk) || data.GetLos()[li2] < list.los[sq] - tolPrim)) {
                                bool changed = false;
                                AddImplication(item, side, TvoBndLo, it, list.los[sq], &changed, true);
                                if (changed) ++numChanges;
                            }
                            if (HasUpBound(kk) &&
                                (!HasUpBound(lk) || list.ups[sq] + tolPrim < data.GetUps()[li2])) {
                                bool changed = false;
                                AddImplication(item, side, TvoBndUp, it, list.ups[sq], &changed, true);
                                if (changed) ++numChanges;
                            }
                        }
                    }
                }
            }
        }

        // 7. Where the saved solution now violates the node LP bounds; fixed items get their keys.
        if (numChanges > 0) {
            // Counted afresh over rows and columns together, since earlier candidates may have
            // left a value here. Without changes the caller's number stays as it is.
            numViolated = 0;
            auto settle = [&](bool rows) {
                const RowColData& data = rows ? *lpConsData_ : *lpVarsData_;
                // The row count includes the cuts in the LP, as their bounds may have moved too.
                const int count = rows ? lpCons_ + numLpCuts_ : lpVars_;
                const double* savedX = rows ? savedSol_->GetXs() : savedSol_->GetXx();
                const char* savedK = rows ? savedSol_->GetKs() : savedSol_->GetKx();
                for (int i = 0; i < count; ++i) {
                    const char kk = data.GetKeys()[i];
                    const double lo = data.GetLos()[i];
                    const double hi = data.GetUps()[i];
                    const double v = savedX[i];
                    // Ten tolerances of slack keep values that are off by mere rounding from being
                    // counted as violated.
                    if ((HasLoBound(kk) && lo - 10 * tolPrim > v) ||
                        (HasUpBound(kk) && v > hi + 10 * tolPrim))
                        ++numViolated;
                    // A nonbasic item on a range that has shrunk to a point gets the fixed status.
                    // A basic item keeps its status, because changing it would break the basis.
                    if (kk != TvoBndFx || savedK[i] == TvoStaBa) continue;
                    // The saved solution is changed along with the current one; otherwise loading
                    // the basis again would bring the old status and value back.
                    for (Sol<double>* s : {lpSol_.get(), savedSol_.get()}) {
                        (rows ? s->ModifyKs() : s->ModifyKx())[i] = TvoStaFx;
                        double& x = (rows ? s->ModifyXs() : s->ModifyXx())[i];
                        // A nonbasic value that moves leaves the basic values and row activities of
                        // the kept solution stale: the next solve must compute them again rather than
                        // warm start from them (the saved flag comes back with the basis).
                        if (x != lo) primValid_ = savedPrimValid_ = false;
                        x = lo;
                    }
                    // Cut rows have no counterpart among the original constraints, so the node
                    // solution has no entry to update for them.
                    if (rows && i >= lpCons_) continue;
                    const int orig = rows ? lpPermCons_[static_cast<std::size_t>(i)]
                                          : lpPermVars_[static_cast<std::size_t>(i)];
                    (rows ? nodeLpSol_->ModifyKs() : nodeLpSol_->ModifyKx())[orig] = TvoStaFx;
                    (rows ? nodeLpSol_->ModifyXs() : nodeLpSol_->ModifyXx())[orig] =
                        (rows ? localCons_->GetLos() : localVars_->GetLos())[orig];
                }
            };
            settle(true);
            settle(false);
        }
    }
    TVO_CATCH
}

}  // namespace tvo

// One run of the dual simplex method over the state of a Simplex base.
//
// The object owns the work vectors of one iteration, the two dual row selectors, a second pair
// of views over the problem's own row and column data, the pivot statistics and the pooled
// arrays of the bound-flipping ratio test and of phase one. Everything that outlives the run
// (basis, solution, factor, flags, the bound-tightened copies) stays in the base.
//
// Items are numbered as in the basis head: 0 .. m-1 are the logicals of the constraints,
// m .. m+n-1 the structural variables (variable j is item m + j).
//
// Declared once here; members are defined by concern and instantiated for both precisions in
// dualsimplex.cpp:
//   dualsimplex_object.ipp  construction, destruction, selector initialisation
//   dualsimplex_ratiotest.ipp          the ratio test: dispatch, tolerances, first pass, wrap-up
//   dualsimplex_ratiotestpasses.ipp    second-pass choice among recorded candidates
//   dualsimplex_ratiotestswap.ipp      the bound-flipping choice over ranged candidates
//   dualsimplex_phase.ipp          phase-one bounds, the return to phase two, the selectors' views
//   dualsimplex_perturb.ipp        cost perturbation and the removal of perturbation and shifts
//   dualsimplex_boundtight.ipp     bound tightening by the objective cut-off and its removal
//   dualsimplex_iteration.ipp      one iteration: pivot row, ratio test, checks, factor update, exchange
//   dualsimplex_refactor.ipp       refactorization with its threshold ladders, numerical analysis
//   dualsimplex_info.ipp           the information items written at the end of a run
#ifndef TVO_SIMPLEX_DUAL_DUALSIMPLEX_H
#define TVO_SIMPLEX_DUAL_DUALSIMPLEX_H

#include "rowcol/fakerowcoldata.h"
#include "rowcol/rowcolelem.h"
#include "simplex/dual/dualappsteep.h"
#include "simplex/dual/dualsteep.h"
#include "simplex/pivotlog.h"
#include "simplex/simplex.h"
#include "smartptr/smartptr.h"
#include "vector/sparsevector.h"
#include "vector/vectors.h"

namespace tvo {

template <class SimReal>
class DualSimplex : public Simplex<SimReal> {
public:
    typedef Simplex<SimReal> Base;

    // The arguments are those of the base, handed on unchanged.
    DualSimplex(Tools* tools, Log* log, int cons, int vars, Param<int>* prmint, Param<double>* prmdb,
                FakeRowColData* fakecons, FakeRowColData* fakevars, double objconst, Matrix* amatrix,
                Matrix* rowmatrix, SimHistory* simhistory, Lu<SimReal>* lu, Sol<SimReal>* sol,
                Info<long long>* infoint, Info<double>* infodb, LpTransform* lptransform,
                OptimizeCallback callback, void* callbackhandle, void* callbackuser, bool nostartlog,
                bool noendlog);
    ~DualSimplex();
    DualSimplex(const DualSimplex&) = delete;
    DualSimplex& operator=(const DualSimplex&) = delete;

    // Initialises both row selectors, whichever is active.
    void InitSelector();
    // The active selector's count of primal-infeasible rows.
    int GetNumberPrimalInf();

    // ---- Ratio test (ratiotest*.ipp) ----

    // Chooses the entering item for leaving basis position r from the pivot row in rhoR_ (the
    // logicals) and alphaR_ (the structurals). Result: the entering item, -1 when no item
    // qualifies (a dual ray), -2 when a candidate's dual slack is wrong-signed beyond its limit.
    // infeas is read as the leaving variable's infeasibility and overwritten with its
    // recomputation from the nonbasic values; a negative tolBase asks for a drawn Harris base.
    // The bound flips chosen are appended to boundSwapList_ from numBoundSwaps_ on.
    int SelectColumn(int r, SimReal& alphaLeave, SimReal& pivotEnter, SimReal& xLeave, SimReal& infeas,
                     bool toLower, SimReal& rowNorm2, SimReal tolBase, bool doboundswap, bool doonepass,
                     bool doshifting);

    // ---- Iteration (dualsimplex_checks.ipp, dualsimplex_updates.ipp, dualsimplex_primalupdate.ipp,
    // dualsimplex_rowsel.ipp) ----

    // Compares the pivot from the updated column with the one from the pivot row and checks the
    // row's own entry; false rejects the pivot. May raise SimCmdRefac.
    bool DoubleCheckPivot(int leaving, SimReal rowSelf, SimReal colPivot, SimReal rowPivot);
    // Compares three values of the entering dual slack; may raise SimCmdCalcDualSlacks or SimCmdRefac.
    void DoubleCheckS(SimReal fromDuals, SimReal stored, SimReal fromColumn);
    // Compares the leaving value x recomputed by the ratio test with x_B[r]; false forbids the
    // pivot, and x_B[r] then holds x.
    bool DoubleCheckXb(bool toLower, int r, SimReal x);
    // Moves the duals, dual slacks and reduced costs along rhoR_ and alphaR_ by theta.
    void UpdateDualSol(SimReal theta);
    // Tells the active selector that x_B[r] changed.
    void UpdateXbI(const int& r, const SimReal& tol);
    // Debug display of a leaving item that lacks the bound it is to leave at.
    void ShowLeavingItem(bool isCons, int k);
    // Moves x_B by step along column (the updated entering column) through the active selector,
    // which also updates its weights (unless updateWeights is false for the steepest-edge one)
    // and turns redCost into the entering reduced cost recomputed from the column.
    void UpdateWeightsAndXb(bool toLower, int r, SimReal pivot, SimReal rowNorm2,
                            SparseVector<SimReal, true>& column, SimReal step, SimReal& redCost,
                            bool updateWeights);
    // Flips the items of boundSwapList_ whose dual slack allows it and corrects x_B by one solve.
    void DoBoundSwaps(SimReal tol);
    // x_B += scale * delta through the active selector.
    void UpdatePrimalSol(SparseVector<SimReal, true>& delta, SimReal scale);
    template <class Selector>
    void UpdatePrimalSolIntern(Selector& selector, SparseVector<SimReal, true>& delta, SimReal scale,
                               SimReal tol);
    // The leaving row's basis position from the active selector, -1 when none is infeasible.
    int SelectRow();
    template <class Selector>
    int SelectRowIntern(Selector& selector);
    // The active selector rebuilds its infeasibility queue from the basic values.
    void RecalcQueue();
    // Dual infeasibilities against the problem's own bound keys; all = false skips basic items.
    void CheckDualFeasible(int& count, SimReal& sum, SimReal& max, bool all);

    // ---- One iteration, refactorization, information items (dualsimplex_iteration.ipp,
    // dualsimplex_refactor.ipp,
    //      dualsimplex_info.ipp) ----

    // One iteration at leaving basis position r (the command record names the leaving item).
    // Returns nothing: an early end leaves its reason as a command flag; without one of the
    // failure flags the basis changed and every value is updated. noShift forbids cost shifting.
    void DoOneIter(int r, bool toLower, bool noShift);
    // Refactorizes, repairing a singular basis by slacks and raising the Markowitz threshold
    // along its ladders; at most five attempts. Returns the last factorization's result, or 2
    // with the run status TvoRetNumerical. The flag is not read.
    LuRes DualLuRefac(bool unused);
    // Moves the active selector's per-position data to the factor's new basis positions.
    void ReOrderBasis();
    // Decides from the failure history whether to raise the threshold and whether to ask for the
    // long double re-solve; true when even that re-solve cannot be saved. a: troubled iterations.
    bool AnalyzeNumerical(int a);
    // Writes the run's information items (iterations, status, objective values, time).
    void UpdateInfo(TvoSolStatus status, long long iterations);

    // ---- Main loop and end of run (dualsimplex_loop.ipp, dualsimplex_terminate.ipp) ----

    // Runs the dual simplex on the state the base holds until the run ends. The outcome stays in
    // the base: run status, long double request, validity flags, solution with its status, dual
    // weights in the factor, information items. The flag is not read.
    void Optimize(bool unused);

    // ---- Phases, perturbation, bound tightening (dualsimplex_phase.ipp, dualsimplex_perturb.ipp,
    // dualsimplex_boundtight.ipp) ----

    // Installs the artificial phase-one bounds in the simplex's views and moves the nonbasic
    // items onto them; raises SimCmdCalcPrimal and SimCmdCalcObj.
    void SetupPhaseOne();
    // Removes the phase-one bounds (if any), puts the nonbasic items back on true bounds and,
    // with zeroBasics, zeroes the basic values; always re-points the selectors at consView_/varsView_.
    void SetupPhaseTwo(bool zeroBasics);
    // Hands both selectors the views they measure infeasibility against; only the active one
    // recomputes, and only when recompute is true.
    void ChangeBoundSetPrice(FakeRowColData& cons, FakeRowColData& vars, bool recompute, SimReal tolerance);

    // Adds small random amounts to the costs of the nonbasic bounded variables in a temporary
    // objective of the variable view.
    void Perturb();
    // Drops the perturbation and the cost shifts. True only when the run was just shifted and
    // the duals could be corrected in place; otherwise the recomputation flags are raised.
    bool RemovePerturb(bool unused, double tolerance);
    // When a run perturbs, decided at its start from the hot-start flag and the level.
    enum class PerturbTiming { Now, Deferred, Never };
    static PerturbTiming PerturbTimingAtStart(bool hotStart, int level);
    // A deferred perturbation is due once the iteration count passes 300.
    static bool DeferredPerturbDue(int iteration) { return iteration > 300; }

    // Start of a run: enters the bound-tightened mode when the run may use it.
    void EnterBoundTight();
    // Tightens the variable copy by the objective cut-off after a fresh dual computation.
    void CheckCutOffBoundTights();
    // Relaxes the tightened bounds step by step or, finally, returns to the problem's own data.
    // Result: the number of status keys repaired by a full removal, else 0.
    int RemoveBoundTight(bool final);

protected:
    template <class>
    friend struct DualSimplexTestPeer;

    using Base::amatrix_;
    using Base::cons_;
    using Base::fakecons_;
    using Base::fakevars_;
    using Base::prmdb_;
    using Base::prmint_;
    using Base::simcmd_;
    using Base::simhistory_;
    using Base::sol_;
    using Base::tools_;
    using Base::vars_;
    using Base::varswork_;

    // The leaving and entering items of the current command record.
    int LeavingItem() const { return simcmd_.index2_; }
    int EnteringItem() const { return simcmd_.index1_; }

    // The approximate selector is active when the pricing value asks for it.
    bool AppSteepEdgeActive() const;

    // ---- Phases, perturbation, bound tightening: helpers ----

    // TvoPrmDbSimObjUpCut in the units of the command record's objective value (minimization).
    SimReal CutOffInRunUnits() const;
    // A view keeps a copy of the item records while temporary parts are installed; after its
    // table changed underneath, the copy is rebuilt from the table and the installed parts.
    void RefreshViewRecords(FakeRowColData& view, int kind);
    // The relaxation pass of RemoveBoundTight over one side; returns the number of items moved.
    int RelaxBoundTightSide(bool isCons, double step, double tolD);
    // The full removal of RemoveBoundTight; returns the number of status keys repaired.
    int FullRemoveBoundTight(double tolD);

    // Tolerances of one ratio-test call.
    struct RatioTolerances {
        SimReal tolPiv;    // smallest eligible pivot-row entry (exclusive)
        SimReal tolD;      // dual feasibility tolerance (the primal one in phase one)
        SimReal shiftTol;  // dual slacks closer to zero than this are shifted (shifting only)
        SimReal clampTol;  // dual slacks are clamped to at least this on their right side
        SimReal hRow;      // Harris tolerance of a logical
        SimReal hCol;      // Harris tolerance of a variable before its column-length factor
        SimReal failTol;   // a wrong-signed dual slack beyond this fails the call
        SimReal bigX;      // primal values beyond this get smaller shifts (shifting only)
    };

    // Where the first pass keeps its candidates and running choice.
    struct RatioScan;

    // The set-up draws (u1, u2, and u3 for a negative tolBase) and the history test.
    template <bool doshifting>
    RatioTolerances SetupRatioTolerances(SimReal tolBase);

    template <bool doboundswap, bool doonepass, bool doshifting>
    int SelectColumnInternal(int r, SimReal& alphaLeave, SimReal& pivotEnter, SimReal& xLeave,
                             SimReal& infeas, bool toLower, SimReal& rowNorm2, SimReal tolBase);

    // One entry of the pivot row in the first pass; false when the call must return -2. Always
    // inlined: most entries are basic, of the wrong sign or beyond the running bound; only the other
    // candidates go on to ScanCandidate.
    // k is the row of a logical or the column of a variable; the product with the primal value is
    // added to xLeave.
    template <bool doboundswap, bool doshifting, bool logical>
    [[gnu::always_inline]] inline bool ScanEntry(RatioScan& s, int k, SimReal alpha, SimReal& xLeave);
    // ScanEntry's part before ScanCandidate: true when the entry is settled; false when it goes on
    // to ScanCandidate with the freeItem and lowerType handed out.
    template <bool doshifting, bool logical>
    [[gnu::always_inline]] inline bool SettleEntry(RatioScan& s, int k, SimReal alpha, SimReal& xLeave,
                                                   bool& freeItem, bool& lowerType);
    // A non-basic entry of the pivot row whose sign lets it bound the step.
    template <bool doboundswap, bool doshifting, bool logical>
    bool ScanCandidate(RatioScan& s, int item, SimReal alpha, bool freeItem, bool lowerType);

    // Moves the dual slack d of a candidate whose sign is wrong or too close to zero.
    void ShiftDualSlack(RatioScan& s, int item, SimReal alpha, bool lowerType, SimReal& d);
    // Installs the objective copies the ratio test asked for, if still due (see objCopiesDue_).
    void InstallDueObjectiveCopies();

    // Second-pass choices (dualsimplex_ratiotestpasses.ipp, dualsimplex_ratiotestswap.ipp). best is a 1-based
    // item or -1; best, pivotEnter, score and theta carry the running choice from call to call.
    void SelectColumnNonranged(int& best, SimReal& pivotEnter, SimReal& score, SimReal bound, SimReal& theta,
                               int count, const IdxTriplet<SimReal>* list);
    void SelectColumnRangedNoSwap(int& best, SimReal& pivotEnter, SimReal& score, SimReal bound, int count,
                                  const IdxFivelet<SimReal>* list);
    void SelectColumnRangedSwap(int& best, SimReal& pivotEnter, SimReal& score, SimReal& bound,
                                SimReal minHarris, SimReal& theta, SimReal e, int& count,
                                IdxFivelet<SimReal>* records);

    // ---- Main loop and end of run (dualsimplex_loop.ipp, dualsimplex_terminate.ipp) ----

    // The locals of one run of Optimize.
    struct LoopState {
        int it;             // iteration number of the run
        int troubleCount;   // consecutive iterations that failed
        bool changed;       // a request was carried out in this pass
        bool firstPass;     // before the first log point or counted iteration
        bool deferPerturb;  // perturb once the run passes iteration 300
        bool noShiftYet;    // the ratio test may not shift costs yet
        TvoSolStatus solStatus;
        bool refacDone;    // refactorized in this pass
        bool dualDone;     // duals recomputed in this pass
        int primalPeriod;  // iterations between recomputations of the basic values
        int dualPeriod;    // ... of the duals
        int nInfBefore;    // infeasible rows before this pass's iteration
        double tolP;
        double tolD;
        double mx;       // the larger of the two
        double tolPRun;  // the tolerances the run was given
        double tolDRun;
        bool dualInfChecked;  // a phase-one verdict "dual infeasible" was put to the tighter test
        int cutOffFreshIt;  // last iteration whose reached cut-off had the duals and basic values recomputed
    };

    // How a step of a pass ends: go on with the next step, start the next pass with or without
    // adding the command record to the history first, or leave the loop.
    enum class PassStep { Go, NextPass, NextPassNoAdd, Leave };

    // Start of a run before and after the first request is raised.
    void StartRun(LoopState& st);
    void StartRequests(LoopState& st);
    // One pass of the loop.
    PassStep RunPass(LoopState& st);
    // Removal of perturbation, shifts and tightening five iterations before the limit.
    void RemoveNearIterLimit(int it);
    // Periodic and requested recomputation of duals, dual slacks, basic values and objective.
    void RecomputeRequested(LoopState& st);
    // Puts nonbasic phase-one items on the bound of value 0 where their dual slack allows it.
    void TidyPhaseOneNonbasics(double tolD);
    // The full or light dual check and what follows from it.
    PassStep DualCheck(LoopState& st);
    // Raises the Markowitz threshold by the size s of the dual trouble.
    void RaiseMarkoTol(SimReal s);
    // Information items, iteration line, time limits and user callback.
    PassStep LogPoint(LoopState& st);
    void WriteObjectiveInfo();
    // One iteration at leaving row r and its outcome.
    PassStep Iterate(LoopState& st, int r);

    // The run is perturbed, shifted or bound-tightened.
    bool HasRemovable() const;
    // No more perturbation or shifting once they were removed too often.
    void DropIfOften();
    // No leaving row: end of phase one, or the optimality test of phase two.
    PassStep NoLeavingRowPhaseOne(LoopState& st);
    // Sets both tolerances of the run to scale times those it was given (the parameters the
    // kernels read and the loop's copies).
    void ScaleTolerances(LoopState& st, double scale);
    PassStep NoLeavingRowPhaseTwo(LoopState& st);
    // The objective cut-off test: Go when it does not apply, else the way the pass ends.
    PassStep CutOffTest(LoopState& st);
    // Whether the objective value v lies at or beyond the cut-off.
    bool CutOffReachedBy(double v) const;
    // The objective value v of the current basis as a bound on the run's problem: the duals bound
    // it only as far as they are feasible, so each nonbasic item whose reduced cost has the wrong
    // sign, within the dual tolerance too, lowers it by what that item would gain at its other
    // bound (on a row of wide activity a reduced cost inside the tolerance moves the objective by
    // far more than the tolerance); minus infinity when such an item has no other bound.
    double DualBoundOf(double v) const;
    // The basis's objective value from the nonbasic items' reduced costs and values alone (plus
    // the constant unless noconst); magnitude receives the sum of the terms' sizes.
    double DualObjective(bool noconst, double& magnitude) const;
    // How the cut-off stands: not reached, reached and proven by the duals, reached by a value
    // that wrong-signed reduced costs leave unproven, or reached on basic values and duals that
    // disagree, recomputed for the next pass.
    enum class CutOff { NotReached, Proven, Unproven, Stale };
    // The cut-off on a fresh objective value, proven by the duals; st (null at the end of a run)
    // lets drifted values be recomputed once per iteration.
    CutOff CutOffConfirmed(bool phaseOne, LoopState* st);
    // No entering column: the test for a proof of primal infeasibility.
    PassStep FailedRatio(LoopState& st);
    // The pivot row's ray over the items' bounds: the least value of its form (low), what items
    // without the bound it needs add (gap), and the sum of the bound terms' sizes.
    template <class Acc>
    struct RayBound {
        Acc low = 0;
        Acc gap = 0;
        Acc size = 0;
    };
    // The reach of row i's activity over its columns' bounds, infinite where one is missing.
    double RowReach(int i) const;
    // Adds item k (a logical or a column) of the ray's form at coefficient value.
    template <class Acc>
    void AddRayItem(int k, SimReal value, bool logical, RayBound<Acc>& b) const;
    // Whether rhoR_ and alphaR_, summed in double, prove the run's LP primal infeasible.
    bool PivotRowProvesInfeasible(double tolD) const;
    // Whether rhoR_ proves it with its product with every column formed again, basic ones
    // included, and the form summed in SimReal.
    bool FullRayProvesInfeasible(double tolD) const;
    // After the loop: final cut-off test, long double request, end events.
    void EndRun(LoopState& st);
    // Validity flags, removals, interrupt counter, dual weights and solution status.
    void HandBack(LoopState& st);
    // The clean-up of a run left by an exception; drops failures of its own steps (only thread
    // cancellation and interruption pass).
    void CleanUpAfterFailure(LoopState& st);

    // ---- One iteration and refactorization: helpers (dualsimplex_iteration.ipp, dualsimplex_refactor.ipp)
    // ----

    // The outputs of the ratio test for one iteration.
    struct EnteringChoice {
        SimReal alphaLeave;  // pivot-row entry at the leaving item
        SimReal pivotEnter;  // pivot-row entry at the entering item
        SimReal xLeave;      // leaving value recomputed from the nonbasic values
        SimReal rowNorm2;    // squared norm of rhoR_
    };
    // The ratio test with its small-pivot retry. delta is the leaving infeasibility (overwritten
    // by the ratio test). Result as SelectColumn's.
    int ChooseEntering(int r, bool toLower, bool doboundswap, bool doshifting, SimReal& delta,
                       EnteringChoice& c);
    // Whether the entering column equals the column the factor holds at position r entry by
    // entry (then only the factor's basis head changes).
    bool SameColumnAsFactor(int r, int q) const;
    // Raises the Markowitz threshold along the singularity or the conditioning ladder; t0 is the
    // drop tolerance the call started with. False when the threshold is already at the top.
    bool RaiseMarkoSingular(SimReal t0);
    void RaiseMarkoConditioning(SimReal t0);
    // "Increased marko tol from" line and SimCmdRaiseMarko when the threshold went up from old.
    bool NoteMarkoRaise(SimReal old);
    // Asks for the long double re-solve unless this run is it.
    void AskForQuad();

    // The pivot log gives its arrays back when it goes, also when construction fails.
    struct OwnedPivotLog : PivotLog {
        OwnedPivotLog(Tools* tools, int kind, int dim) : PivotLog(tools, kind, dim) {}
        ~OwnedPivotLog() { Free(); }
    };

    SparseVector<SimReal, true> alphaQ_;           // B^-1 a_q by basis position
    SparseVector<SimReal, true> rhoR_;             // row r of B^-1: the pivot row over the logicals
    SparseVector<SimReal, true> alphaR_;           // the pivot row over the structurals
    SparseVector<SimReal, true> spikeColumn_;      // partly transformed entering column for the update
    SparseVector<SimReal, true> boundSwapColumn_;  // change of the basic values by the bound swaps
    FakeRowColData consView_;                      // the problem's own constraint data
    FakeRowColData varsView_;                      // the problem's own variable data
    OwnedPivotLog pivotLog_;
    SelectSteepesteEdge<SimReal> steepEdgeSelector_;
    SelectAppSteepesteEdge<SimReal> appSteepEdgeSelector_;
    bool useLengthFactors_;  // the Harris tolerance of a variable grows with its column length
    int numBoundSwaps_;      // entries of boundSwapList_
    int totalBoundSwaps_;    // statistics, never read
    int numSingletonEntering_;
    int numBoundSwapIters_;
    SmartPtrPool<IdxPair<int>> boundSwapList_;  // {item, target: 0 lower, 1 upper}
    SmartPtrPool<SimReal> savedConsPrimal_;
    SmartPtrPool<SimReal> savedVarsPrimal_;
    SmartPtrPool<int> swapsToUpper_;  // per item, bound swaps to its upper bound
    SmartPtrPool<int> swapsToLower_;  // per item, bound swaps to its lower bound
    int boundTightRemovals_;
    // The ratio test with shifts asked for objective copies of both views, not yet installed.
    // Until the first shift writes into them they would equal the tables they copy, so they are
    // installed only then, or before anything else installs, reverts or re-points a view
    // (perturbation, the bound-tightening mode); a revert drops the request.
    bool objCopiesDue_;
    // The leaving item of a long double run whose row, with no entry past the pivot tolerance,
    // proved no infeasibility; its next ratio test looks below that tolerance once (-1: none).
    int smallPivotItem_;
};

extern template class DualSimplex<double>;
extern template class DualSimplex<long double>;

}  // namespace tvo

#endif  // TVO_SIMPLEX_DUAL_DUALSIMPLEX_H

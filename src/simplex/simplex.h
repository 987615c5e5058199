// The state of one simplex run over one linear program, and the basis-inverse arithmetic that
// every pass of the run needs.
//
// Variables inside the simplex: index k < m is the slack of constraint k, whose column is -e_k
// (A x - s = 0, so a slack's value is its row's activity); index m + j is the structural
// variable j. The basis head lists per basis position its basic index.
//
// The class is declared here once; its members are defined by concern and instantiated for both
// precisions in simplex.cpp:
//   simplex_state.ipp     construction, destruction, hand-over of state between runs and passes
//   simplex_start.ipp     start basis (slack basis or repaired start point) and factor sizing
//   simplex_refac.ipp     refactorization with the threshold ladder and slack repair, update
//   simplex_values.ipp    basic values and duals recomputed with the factor
//   simplex_slacks.ipp    dual slacks and reduced costs from the duals; basic values to the solution
//   simplex_binv.ipp      updated column and row of the basis inverse
//   simplex_pivotrow.ipp  the structural part of the pivot row
//   simplex_checks.ipp    primal and dual feasibility of the run's solution
//   simplex_quality.ipp   residuals, basic duals and the objective value
//   simplexdriver.h      the pass sequence of Optimize (a template over the pass types)
//   primalpass.h/.ipp    the primal pass of the driver
//
// A Simplex owns none of the objects whose pointers it is handed, with one exception: the
// bound-tightened copies of the row and column data (tightcons_, tightvars_). They have exactly
// one owner at a time; SimUpdateNonInputs moves them, and whoever holds them at destruction
// gives them up: back to the kept spares when the caller handed some (SetBoundTightSpares),
// deleted otherwise.
#ifndef TVO_SIMPLEX_SIMPLEX_H
#define TVO_SIMPLEX_SIMPLEX_H

#include "model/callbackhandle.h"
#include "simplex/lu/lu.h"
#include "tarvo.h"
#include "tools/simhistory.h"
#include "vector/sparsevector.h"

namespace tvo {

class BoundTightSpares;
class PerturbMemo;
class DualCheckMemo;
class FakeRowColData;
class LpTransform;
class Log;
class Matrix;
class RowColData;
class Tools;
template <class T>
class Info;
template <class T>
class Param;
template <class T>
class Sol;

// The order in which the row-wise pivot row visits the entries of the basis-inverse row.
enum SimShuffleLevel {
    SimShuffleNone = 0,    // stored order
    SimShuffleLow = 1,     // random chunks of about 1000 entries
    SimShuffleMedium = 2,  // about 500
    SimShuffleHigh = 3,    // about 100
    SimShuffleMax = 4      // about 50
};

template <class SimReal>
class Simplex {
public:
    Simplex(Tools* tools, Log* log, int cons, int vars, Param<int>* prmint, Param<double>* prmdb,
            FakeRowColData* fakecons, FakeRowColData* fakevars, double objconst, Matrix* amatrix,
            Matrix* rowmatrix, SimHistory* simhistory, Lu<SimReal>* lu, Sol<SimReal>* sol,
            Info<long long>* infoint, Info<double>* infodb, LpTransform* lptransform,
            OptimizeCallback callback, void* callbackhandle, void* callbackuser, bool nostartlog,
            bool noendlog);
    ~Simplex();
    Simplex(const Simplex&) = delete;
    Simplex& operator=(const Simplex&) = delete;

    // Takes over the run state of another run or pass: flags, validity flags, switches,
    // perturbation level, the row/column data pointers (the bound-tightened copies move: the
    // source no longer holds them) and, between objects of equal size, the cut-off records.
    template <class T>
    void SimUpdateNonInputs(Simplex<T>& src);

    // ---- Driver (simplexdriver.h) ----

    // Solves the program: start basis, dual simplex pass, clean-up pass. Defined together with
    // the dual simplex, as OptimizeWith<DualSimplex<SimReal>, PrimalPass<SimReal>>().
    void Optimize();
    // The driver's steps with the main pass and the clean-up pass as template arguments.
    template <class MainPass, class CleanupPass>
    void OptimizeWith();

    // ---- Start basis (simplex_start.ipp) ----

    void InitSolution(TvoOptimizer& optimizer);
    void InitLu();

    // ---- Factor (simplex_refac.ipp) ----

    // Arguments: repair, defer, permute weights, quiet, values by basis position (or null), quiet.
    LuRes SimLuRefac(bool repair, bool defer, bool permuteweights, bool quiet, SimReal* values, bool quiet2);
    LuRes SimLuUpdate(int position, int entering, SimReal pivot, SparseVector<SimReal, true>& partial);

    // ---- Values (simplex_values.ipp) ----

    void SimCalcPrimal(SimReal droptol);
    // The run's own arrays: view costs, the solution's duals, dual slacks and reduced costs.
    void SimCalcDual(SimReal droptol);
    void SimCalcDual(const double* cs, const double* cx, SimReal* y, SimReal* ys, SimReal* rc,
                     SimReal droptol);
    void SimCalcDualSlacks(const double* cs, const double* cx, SimReal* y, SimReal* ys, SimReal* rc);
    void SimCalcDualSlacks();
    void SimCopyXbToSol();

    // ---- Basis inverse (simplex_binv.ipp, simplex_pivotrow.ipp) ----

    void SimCalcUpdatedColumn(int q, const Matrix& matrix, SparseVector<SimReal, true>& column,
                              SparseVector<SimReal, true>& partial, SimReal& reducedcost, SimReal droptol);
    void SimCalcUpdatedColumn2(int nz, const int* idx, const double* val, SparseVector<SimReal, true>& column,
                               SparseVector<SimReal, true>& partial, SimReal& reducedcost, SimReal droptol);
    template <bool Compressed>
    void SimCalcUpdatedRowBInv(int ridx, SimReal value, SparseVector<SimReal, Compressed>& row,
                               SimReal droptol);
    template <bool CompressedInv, bool CompressedUp>
    void SimCalcUpdatedRowA(const Matrix& colmatrix, const Matrix& rowmatrix,
                            SparseVector<SimReal, CompressedInv>& rho,
                            SparseVector<SimReal, CompressedUp>& alpha, int leaving, SimShuffleLevel level,
                            SimReal droptol, bool withbasic);
    template <class iteratortype, bool CompressedInv, bool CompressedUp>
    void SimCalcUpdatedRowAInternal(const Matrix& colmatrix, const Matrix& rowmatrix,
                                    SparseVector<SimReal, CompressedInv>& rho,
                                    SparseVector<SimReal, CompressedUp>& alpha, SimReal droptol);

    // ---- Checks and quality (simplex_checks.ipp, simplex_quality.ipp) ----

    void SimCheckPrimFeas(SimReal& maxbasviol, SimReal& maxnonbasdev, SimReal& maxsbval, int& numbasviol,
                          bool throwerr);
    void SimCheckDualFeas(SimReal& maxnonbasinf, SimReal& maxbassignviol, int& numinf, int& numflips,
                          bool flip, SimReal* objchange);
    void SimCheckPrimSolQuality(SimReal& maxbasviol, SimReal& maxnonbasdev, SimReal& maxsbval,
                                SimReal& maxresidual, int& numbasviol, int& numresidual, bool raise);
    void SimCheckDualSolQuality(SimReal& maxnonbasinf, SimReal& maxbassignviol, SimReal& maxbasdual,
                                SimReal& maxresidual, int& numinf, int& numresidual, int& numflips, bool flip,
                                SimReal* objchange);
    // SimCheckDualSolQuality without flips, SimCopyXbToSol and SimCheckPrimSolQuality raising, in
    // that order and with the same results, the two residuals taken in one pass over the columns.
    void SimCheckSolQuality(SimReal& maxnonbasinf, SimReal& maxbassignviol, SimReal& maxbasdual,
                            SimReal& maxdualres, SimReal& maxbasviol, SimReal& maxnonbasdev,
                            SimReal& maxsbval, SimReal& maxprimres);
    SimReal SimCalcObj(bool noconst);

    // ---- Accessors ----

    int GetStatus() const { return status_; }
    void SetStatus(int s) { status_ = s; }
    void SetOrgRowColData(RowColData* cons, RowColData* vars) {
        orgcons_ = cons;
        orgvars_ = vars;
    }
    // Tables kept by the caller across solves, refilled for the bound-tightened copies; null:
    // each copy is allocated and deleted. Must outlive the Simplex.
    void SetBoundTightSpares(BoundTightSpares* spares) { tightspares_ = spares; }
    // The perturbation's answers about the costs, kept by the caller across solves; null: each
    // run derives them afresh. Must outlive the Simplex.
    void SetPerturbMemo(PerturbMemo* memo) { perturbmemo_ = memo; }
    // Where the dual runs keep their last dual solution check, kept by the caller across solves
    // so that its storage is reused; null: every check measures. Must outlive the Simplex.
    void SetDualCheckMemo(DualCheckMemo* memo) { dualcheckmemo_ = memo; }
    bool GetHotStart() const { return hotstart_; }
    void SetHotStart(bool b) { hotstart_ = b; }
    bool GetSwitchToQuad() const { return switchtoquad_; }
    void SetSwitchToQuad() { switchtoquad_ = true; }
    void ClearSwitchToQuad() { switchtoquad_ = false; }
    bool GetIsQuad() const { return isquad_; }
    void SetIsQuad() { isquad_ = true; }
    bool GetIsShifted() const { return isshifted_; }
    void SetIsShifted() { isshifted_ = true; }
    void ClearIsShifted() { isshifted_ = false; }
    bool GetIsPerturbed() const { return isperturbed_; }
    void SetIsPerturbed() { isperturbed_ = true; }
    void ClearIsPerturbed() { isperturbed_ = false; }
    bool GetIsBoundTight() const { return isboundtight_; }
    void SetIsBoundTight() { isboundtight_ = true; }
    void ClearIsBoundTight() { isboundtight_ = false; }
    bool GetRemovePerturbAtOpt() const { return removeperturbatopt_; }
    void SetRemovePerturbAtOpt() { removeperturbatopt_ = true; }
    bool GetPrimValid() const { return primvalid_; }
    bool GetDualValid() const { return dualvalid_; }
    bool GetLuValid() const { return luvalid_; }
    void SetPrimValid(bool b) { primvalid_ = b; }
    void SetDualValid(bool b) { dualvalid_ = b; }
    void SetLuValid(bool b) { luvalid_ = b; }
    bool GetUseShifting() const { return useshifting_; }
    void SetUseShifting() { useshifting_ = true; }
    void ClearUseShifting() { useshifting_ = false; }
    int GetPerturbLevel() const { return perturblevel_; }
    void ClearPerturbLevel() { perturblevel_ = 0; }
    bool GetUseBoundTight() const { return useboundtight_; }
    void ClearUseBoundTight() { useboundtight_ = false; }
    int GetNumCutOffBoundTights() const { return numcutofftights_; }
    void SetNumCutOffBoundTights(int n) { numcutofftights_ = n; }
    SparseVector<char, false>& GetCutOffKeys() { return cutoffkeys_; }
    const SparseVector<char, false>& GetCutOffKeys() const { return cutoffkeys_; }
    SparseVector<double, false>& GetCutOffLos() { return cutofflos_; }
    const SparseVector<double, false>& GetCutOffLos() const { return cutofflos_; }
    SparseVector<double, false>& GetCutOffUps() { return cutoffups_; }
    const SparseVector<double, false>& GetCutOffUps() const { return cutoffups_; }

protected:
    template <class>
    friend class Simplex;
    template <class>
    friend struct SimplexTestPeer;

    // Lowers the factor's drop tolerance to 1e-6 times the pivot tolerance when it is larger.
    void CapDropTol();
    // Raises the recompute flags: objective, primal, duals, dual slacks, dual feasibility.
    void SetRecomputeFlags();
    // Puts the slack of row r into basis position p; the leaving variable goes to a bound.
    void RepairSingularPair(int r, int p);
    // Writes one of the driver's simplex events (start or end).
    void WriteSimEvent(TvoWhere where);
    void InitSlackBasis();
    void InitFromStartPoint();
    // Gives up an owned bound-tightened copy (to the spares when there are any) and clears the
    // pointer; cons selects the side.
    void ReleaseTightCopy(RowColData*& copy, bool cons) noexcept;

    Tools* tools_;
    Log* log_;
    int status_;
    bool hotstart_;
    bool isquad_;
    bool switchtoquad_;
    bool isshifted_;
    bool isperturbed_;
    bool isboundtight_;
    RowColData* orgcons_;
    RowColData* orgvars_;
    RowColData* tightcons_;          // owned (see the file comment)
    RowColData* tightvars_;          // owned
    BoundTightSpares* tightspares_;  // not owned; may be null
    PerturbMemo* perturbmemo_;       // not owned; may be null
    DualCheckMemo* dualcheckmemo_;   // not owned; may be null
    long long dualcheckrun_;         // the run's number in dualcheckmemo_; 0 outside a run
    int numcutofftights_;
    SparseVector<char, false> cutoffkeys_;
    SparseVector<double, false> cutofflos_;
    SparseVector<double, false> cutoffups_;
    bool primvalid_;
    bool dualvalid_;
    bool luvalid_;
    int perturblevel_;
    bool useshifting_;
    bool useboundtight_;
    bool removeperturbatopt_;
    // Set where the dual loop leaves straight after the quality check copied the basic values into
    // the solution; the hand-back reads and clears it to skip copying them again.
    bool xbinsol_;
    int cons_;
    int vars_;
    Param<int>* prmint_;
    Param<double>* prmdb_;
    FakeRowColData* fakecons_;
    FakeRowColData* fakevars_;
    double objconst_;
    Matrix* amatrix_;
    Matrix* rowmatrix_;
    SimHistory* simhistory_;
    SimCmd simcmd_;
    Lu<SimReal>* lu_;
    Sol<SimReal>* sol_;
    Info<long long>* infoint_;
    Info<double>* infodb_;
    LpTransform* lptransform_;
    double* varswork_;  // n, zero at construction; the ratio test's per-column random numbers (0 until drawn)
    OptimizeCallback callback_;
    void* callbackhandle_;
    void* callbackuser_;
    bool nostartlog_;
    bool noendlog_;
    // Statistics of the dual simplex, only ever incremented: factor update outcomes and checks.
    int numlusingular_;
    int numlufailed_;
    int numluupdatelimit_;
    int numluaccuracy_;
    int numprimchecks_;
    int numdualchecks_;
};

extern template class Simplex<double>;
extern template class Simplex<long double>;

}  // namespace tvo

#endif  // TVO_SIMPLEX_SIMPLEX_H

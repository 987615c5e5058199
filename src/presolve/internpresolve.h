// The presolve driver: reduces a problem before the simplex and maps the solution back after it.
//
// PASS-THROUGH until the presolve reductions exist: PreSolveLP reduces nothing, the presolved
// problem is the given problem (the same objects), PostSolveLP has nothing to undo and the
// postsolved solution never needs cleaning. The one thing PreSolveLP does is what every presolve
// hands its caller: the column-wise matrix with its pending changes applied and the row-ordered
// companion rebuilt from it. The interface is the one the LP frame keeps when the real driver
// replaces this.
#ifndef TVO_PRESOLVE_INTERNPRESOLVE_H
#define TVO_PRESOLVE_INTERNPRESOLVE_H

#include "model/callbackhandle.h"

namespace tvo {

class Tools;
class RowColData;
class Matrix;
class SimHistory;
class SolutionPool;
template <class T>
class Param;
template <class T>
class Info;
template <class T>
class Lu;
template <class T>
class Sol;

class InternPresolve {
  public:
    // Over the caller's problem; the pool and the debug solution may be null (the LP frame has
    // neither). Nothing is copied.
    InternPresolve(Tools& tools, int numCons, int numVars, Param<int>& intParams, Param<double>& dbParams,
                   double objConst, RowColData& consData, RowColData& varsData, Matrix& matrixCols,
                   Matrix& matrixRows, SimHistory& simHistory, Lu<double>& lu, Lu<long double>& luQuad,
                   Sol<double>& sol, Sol<long double>& solQuad, SolutionPool* solPool,
                   Info<long long>& intInfo, Info<double>& dbInfo, Sol<double>* debugSol,
                   OptimizeCallback callback, CallbackHandle* callbackHandle, void* callbackUserData);
    ~InternPresolve() = default;
    InternPresolve(const InternPresolve&) = delete;
    InternPresolve& operator=(const InternPresolve&) = delete;

    // Pass-through: applies the pending matrix changes in column order and rebuilds the
    // row-ordered companion; the problem itself is not reduced.
    void PreSolveLP();
    // Pass-through: nothing was reduced, so the solution already belongs to the given problem.
    void PostSolveLP();
    // True while no final verdict (infeasible, unbounded, aborted) is reached; the pass-through
    // never reaches one.
    bool IsUndecided() const { return true; }
    // Whether the postsolved solution failed its quality test; never, without reductions.
    bool GetNeedsCleaning() const { return false; }

    // The presolved problem.
    int GetNumCons() const { return numCons_; }
    int GetNumVars() const { return numVars_; }
    Param<int>* GetIntParams() const { return &intParams_; }
    Param<double>* GetDbParams() const { return &dbParams_; }
    RowColData* GetConsData() const { return &consData_; }
    RowColData* GetVarsData() const { return &varsData_; }
    double GetObjConst() const { return objConst_; }
    Matrix* GetMatrix() const { return &matrixCols_; }
    Matrix* GetMatrixTranspose() const { return &matrixRows_; }
    SimHistory* GetSimHistory() const { return &simHistory_; }
    Lu<double>* GetLu() const { return &lu_; }
    Lu<long double>* GetLuQuad() const { return &luQuad_; }
    Sol<double>* GetLpSol() const { return &sol_; }
    Sol<long double>* GetSolQuad() const { return &solQuad_; }
    Info<long long>* GetIntInfo() const { return &intInfo_; }
    Info<double>* GetDbInfo() const { return &dbInfo_; }

  private:
    Tools& tools_;
    int numCons_;
    int numVars_;
    Param<int>& intParams_;
    Param<double>& dbParams_;
    double objConst_;
    RowColData& consData_;
    RowColData& varsData_;
    Matrix& matrixCols_;
    Matrix& matrixRows_;
    SimHistory& simHistory_;
    Lu<double>& lu_;
    Lu<long double>& luQuad_;
    Sol<double>& sol_;
    Sol<long double>& solQuad_;
    Info<long long>& intInfo_;
    Info<double>& dbInfo_;
};

}  // namespace tvo

#endif  // TVO_PRESOLVE_INTERNPRESOLVE_H

// The LP transform: wraps one linear program and changes it in place by two reversible steps,
// dualization and scaling, undone in the reverse order after the simplex has solved the current
// problem. It holds the problem twice: the given problem (what it was built over) and the current
// problem (what the simplex solves, read through the getters).
#ifndef TVO_TRANSFORM_LPTRANSFORM_H
#define TVO_TRANSFORM_LPTRANSFORM_H

#include <cstdint>

#include "transform/lpscalecopy.h"

namespace tvo {

class Tools;
class LpScaleStore;
class RowColData;
class Matrix;
class SimHistory;
template <class T>
class Param;
template <class T>
class Info;
template <class SolReal>
class Sol;
template <class LuReal>
class Lu;

class LpTransform {
public:
    LpTransform(Tools* tools, int numCons, int numVars, Param<int>* intParams, Param<double>* dbParams,
                RowColData* consData, RowColData* varsData, double objConst, Matrix* matrixCols,
                Matrix* matrixRows, SimHistory* simHistory, Lu<double>* lu, Lu<long double>* luQuad,
                Sol<double>* sol, Sol<long double>* solQuad, Info<long long>* intInfo, Info<double>* dbInfo);
    LpTransform(const LpTransform&) = delete;
    LpTransform& operator=(const LpTransform&) = delete;
    // Undoes a live scaling (writing back the saved problem data) and a live dualization
    // (restoring the given matrices and tolerances), then frees what the transform owns.
    ~LpTransform();

    // Scaling.
    // Storage kept by the caller across transforms for the saved problem data and the factors;
    // null (the default): the transform allocates its own. Set before the first Scale; must
    // outlive the transform.
    void SetScaleStore(LpScaleStore* store) { scaleStore_ = store; }
    void Scale(bool randomise);
    // The last two values have no effect.
    void UndoScale(double primTol, double dualTol, double unusedPrim, double unusedDual);

    // Dualization.
    void DualSize(int& dualCons, int& dualVars, int& rangedCons, int& boxedVars);
    bool DoDualize();
    void Dualize();
    // Code 33 while a scaling of the dual is live (UndoScale comes first).
    void UndoDualize();
    bool NeedExtraSolve() const;

    // The current problem and the factors in use.
    double GetObjScale() const { return objScale_; }
    const double* GetScaleCons() const { return isScaled_ ? scaleCons_ : nullptr; }
    const double* GetScaleVars() const { return isScaled_ ? scaleVars_ : nullptr; }
    int GetNumCons() const { return curNumCons_; }
    int GetNumVars() const { return curNumVars_; }
    Param<int>* GetIntParams() const { return intParams_; }
    Param<double>* GetDbParams() const { return dbParams_; }
    RowColData* GetConsData() const { return curConsData_; }
    RowColData* GetVarsData() const { return curVarsData_; }
    double GetObjConst() const { return curObjConst_; }
    Matrix* GetMatrixCols() const { return curMatrixCols_; }
    Matrix* GetMatrixRows() const { return curMatrixRows_; }
    SimHistory* GetSimHistory() const { return simHistory_; }
    Lu<double>* GetLu() const { return curLu_; }
    Lu<long double>* GetLuQuad() const { return curLuQuad_; }
    Sol<double>* GetSol() const { return curSol_; }
    Sol<long double>* GetSolQuad() const { return curSolQuad_; }
    Info<long long>* GetIntInfo() const { return intInfo_; }
    Info<double>* GetDbInfo() const { return dbInfo_; }
    void SetObjFactor(double objFactor) { objFactor_ = objFactor; }
    double GetObjFactor() const { return objFactor_; }

private:
    // One equilibration pass over rows / columns.
    void CompScaleCons();
    void CompScaleVars();
    // Apply the factors to the problem data and a solution present.
    void ScaleCons();
    void ScaleVars();
    // Remove the factors from the solution; the problem data comes back from scaleCopy_.
    void UnScaleCons();
    void UnScaleVars();
    void UnScaleSolution();
    // Takes the exact copies of what the coming application of factors changes.
    void SaveScaledData();
    void FreeScaleFactors();
    void FreeDualObjects();
    // True when the optimal solution passes the dual and then the primal quality test.
    bool SolutionAccurate(int numCons, int numVars, RowColData* consData, RowColData* varsData,
                          Matrix* matrixCols, Sol<double>* sol, double primTol, double dualTol);
    void RestoreGivenMatrices();
    void MapDualSolution();
    void ExchangeTolerances();

    // The given problem.
    Tools* tools_;
    int numCons_;
    int numVars_;
    Param<int>* intParams_;
    Param<double>* dbParams_;
    RowColData* consData_;
    RowColData* varsData_;
    double objConst_;
    Matrix* matrixCols_;
    Matrix* matrixRows_;
    SimHistory* simHistory_;
    Lu<double>* lu_;
    Lu<long double>* luQuad_;
    Sol<double>* sol_;
    Sol<long double>* solQuad_;
    Info<long long>* intInfo_;
    Info<double>* dbInfo_;
    int numDualCons_;
    int numDualVars_;
    // The current problem.
    int curNumCons_;
    int curNumVars_;
    RowColData* curConsData_;
    RowColData* curVarsData_;
    double curObjConst_;
    Matrix* curMatrixCols_;
    Matrix* curMatrixRows_;
    Lu<double>* curLu_;
    Lu<long double>* curLuQuad_;
    Sol<double>* curSol_;
    Sol<long double>* curSolQuad_;
    // The memory manager's vector lengths for rows, columns and both, restored after the dual.
    std::uint64_t poolSizes_[3];
    bool isScaled_;
    bool consLast_;
    double objScale_;
    double objFactor_;
    double* scaleCons_;
    double* scaleVars_;
    // Lengths the factor arrays were allocated with.
    int scaleConsLen_;
    int scaleVarsLen_;
    // Whether the last Scale was objective-only (no row step applied).
    bool objOnly_;
    // The problem data as it was before scaling, written back by the undo: in the caller's
    // store when one is set, else in the transform's own copy.
    ScaleDataCopy scaleCopy_;
    LpScaleStore* scaleStore_;
    ScaleDataCopy& SavedData();
    // Ends the saved data's hold: a kept store keeps its arrays, the own copy frees them.
    void DropSavedData();
    bool isDualized_;
    bool dualInaccurate_;
    bool unscaledInaccurate_;

    friend class LpTransformPeer;
};

}  // namespace tvo

#endif  // TVO_TRANSFORM_LPTRANSFORM_H

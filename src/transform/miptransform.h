// The MIP transform: replaces the special ordered sets of a mixed-integer program by binary
// columns and linear rows appended to the problem in place, so that presolve and branch-and-cut
// see an ordinary MIP, and cuts the problem, its solution and every pool solution back afterwards.
//
// It holds the given problem (the members it was built over) and the current problem. The
// reformulation only extends the given objects, so the current objects are the given ones; only
// the current row and column counts differ between Reformulate and UndoReformulate. Nothing may
// add or remove rows or columns in between: the undo removes the appended ones by count.
//
// A member's set column is the member itself when it is binary or fixed at zero, else its
// indicator (one per variable, shared by all its sets), tied to it by link rows: x - u z <= 0
// for a finite upper bound u > 0, -x - |l| z <= 0 for a finite lower bound l < 0, and a row with
// M = TvoPrmDbMipBigM for a side without bound. A type-2 set of k >= 3 members also gets k - 1
// segment binaries y (adjacent pairs in weight order), the row sum y <= 1 and per member i the
// row c_i - y_{i-1} - y_i <= 0, so at most two adjacent members are nonzero.
//
//   miptransform.cpp       construction, accessors, sizing and the reformulation
//   miptransform_undo.cpp  the undo
#ifndef TVO_TRANSFORM_MIPTRANSFORM_H
#define TVO_TRANSFORM_MIPTRANSFORM_H

#include "memmanager/memstl.h"

namespace tvo {

class Tools;
class RowColData;
class Matrix;
class SolutionPool;
template <class T>
class Param;
template <class T>
class Info;
template <class SolReal>
class Sol;

class MipTransform {
public:
    MipTransform(Tools& tools, int numCons, int numVars, Param<int>& intParams, Param<double>& dbParams,
                 double objConst, RowColData& consData, RowColData& varsData, Matrix& matrixCols,
                 Matrix& matrixRows, int numSos, TvoVector<int>* sosTypes, Matrix* sosMatrix,
                 Sol<double>* sol, SolutionPool* solPool, Info<long long>* intInfo, Info<double>* dbInfo,
                 Sol<double>* debugSol);
    // Frees what the transform owns; a live reformulation stays in the caller's objects.
    ~MipTransform() = default;
    MipTransform(const MipTransform&) = delete;
    MipTransform& operator=(const MipTransform&) = delete;

    // Saves the branch weights of the rows and columns, then appends the reformulation.
    void Reformulate();
    // Removes the appended rows and columns and restores the saved branch weights. A second call
    // changes nothing.
    void UndoReformulate();

    // Rows and columns the reformulation appends; nz is set to 0.
    void RequireSosSets(int& rows, int& cols, long long& nz);

    Tools* GetTools() const { return curTools_; }
    int GetNumCons() const { return curNumCons_; }
    int GetNumVars() const { return curNumVars_; }
    Sol<double>* GetDebugSol() const { return debugSol_; }
    Param<int>* GetIntParams() const { return intParams_; }
    Param<double>* GetDbParams() const { return dbParams_; }
    RowColData* GetConsData() const { return curConsData_; }
    RowColData* GetVarsData() const { return curVarsData_; }
    double GetObjConst() const { return curObjConst_; }
    Matrix* GetMatrixCols() const { return curMatrixCols_; }
    Matrix* GetMatrixRows() const { return curMatrixRows_; }
    Sol<double>* GetSol() const { return curSol_; }
    SolutionPool* GetSolPool() const { return curSolPool_; }

private:
    struct Counts {
        int rows = 0;
        int cols = 0;
        int segments = 0;  // of cols: segment binaries of type-2 sets
    };

    void AddSosSets();
    void UndoSosSets();
    // The set matrix stored row-wise (one stored vector per set).
    void CopySosRows(Matrix& rows) const;
    Counts CountSosRows(const Matrix& rows) const;
    bool IsTypeTwo(int s) const;
    // Code 33 unless tables, matrices and solution agree with the current counts.
    void CheckSizes(bool withMatrixRows) const;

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
    int numSos_;
    TvoVector<int>* sosTypes_;
    Matrix* sosMatrix_;
    Sol<double>* sol_;
    SolutionPool* solPool_;
    Info<long long>* intInfo_;
    Info<double>* dbInfo_;

    Tools* curTools_;
    int curNumCons_;
    int curNumVars_;
    RowColData* curConsData_;
    RowColData* curVarsData_;
    double curObjConst_;
    Matrix* curMatrixCols_;
    Matrix* curMatrixRows_;
    Sol<double>* curSol_;
    SolutionPool* curSolPool_;

    TvoVector<double> savedConsBranchWeights_;
    TvoVector<double> savedVarsBranchWeights_;
    TvoVector<int> addedCons_;
    TvoVector<int> addedVars_;
    bool undone_;
    Sol<double>* debugSol_;
};

}  // namespace tvo

#endif  // TVO_TRANSFORM_MIPTRANSFORM_H

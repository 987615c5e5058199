// Implied free columns: a continuous column whose bounds its rows already enforce is substituted
// out through an equality row, alone or in a block of such substitutions whose touched rows and
// objective entries are saved once and put back exactly in postsolve.
#ifndef TVO_PRESOLVE_PRESOLVEIMPLIEDFREE_H
#define TVO_PRESOLVE_PRESOLVEIMPLIEDFREE_H

#include <vector>

#include "memmanager/memman.h"
#include "presolve/presolveaction.h"
#include "tarvo.h"
#include "tools/tools.h"

namespace tvo {

class Matrix;
class MarkArray;
class PresolveWorkWrapper;
class Tools;
template <class T>
class Sol;

// Arrays a record owns, counted under presolve memory; null for a count of 0.
template <class T>
T* AllocRecordArray(Tools* tools, int n) {
    return n > 0 ? tools->GetMem()->GetMemAlloc().Alloc<T>(static_cast<unsigned long>(n), __FILE__, __LINE__,
                                                           MemStatPresolve)
                 : nullptr;
}

template <class T>
void FreeRecordArray(Tools* tools, T*& p) {
    T* q = p;
    p = nullptr;
    if (q != nullptr) tools->GetMem()->GetMemAlloc().DeAlloc(q, __FILE__, __LINE__, MemStatPresolve);
}

// The tightest bounds the activity bounds of a column's non-free rows imply on it, with the rows
// giving them (-1 when none; the bounds are then -1e50 and 1e50). With readByApi the column is read
// with its pending changes, otherwise in place. A side not wanted is left with no row.
void GetImpliedVarBounds(int col, const long double* minAct, const long double* maxAct, const int* minInf,
                         const int* maxInf, int& loRow, int& upRow, double& impliedLo, double& impliedUp,
                         PresolveStats& stats, PresolveWorkWrapper& work, bool readByApi, bool wantLo = true,
                         bool wantUp = true);

// One substitution of an implied free column through an equality row. Beneath it lies the record
// of the block that chose it; above it the free-row record of its pivot row.
class PresolveImpliedFreeElim : public PresolveAction {
public:
    PresolveImpliedFreeElim() : PresolveAction(ActImpliedFreeElim) {}
    // objSaved marks (over columns) the entries of objCols/objVals, the block's saved objective.
    void Presolve(int row, int col, double pivot, MarkArray& objSaved, std::vector<int>& objCols,
                  std::vector<double>& objVals, PresolveStats& stats, PresolveWorkWrapper& work);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;

    int row = -1;
    char rowKey = 0;
    double rowLo = 0;
    double rowUp = 0;
    int col = -1;
    char colKey = 0;
    double colLo = 0;
    double colUp = 0;
    double colObj = 0;
    double pivot = 0;
};

// A run of substitutions over one candidate list; its postsolve, after theirs, restores every row
// they touched and every objective coefficient they changed.
class PresolveImpliedFreeElimBlock : public PresolveAction {
public:
    PresolveImpliedFreeElimBlock() : PresolveAction(ActImpliedFreeElimBlock) {}
    ~PresolveImpliedFreeElimBlock() override;
    void Presolve(int count, const int* cols, int maxFill, PresolveStats& stats, PresolveWorkWrapper& work);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;

    Tools* tools = nullptr;
    Matrix* savedRows = nullptr;
    int numSavedRows = 0;
    int* savedRowIdx = nullptr;
    std::vector<int> objCols;
    std::vector<double> objVals;
    double* savedRowLo = nullptr;
    double* savedRowUp = nullptr;

private:
    void Release();
};

// Free doubleton columns in two equality rows: a multiple of the pivot row of each pair is added
// to the column's other row so that the column leaves it. One record holds every pair of a call
// and copies of the rows the call changed.
class PresolveColumnDoubletons : public PresolveAction {
public:
    PresolveColumnDoubletons() : PresolveAction(ActColumnDoubletons) {}
    ~PresolveColumnDoubletons() override;
    // Pair t is (pivotRows[t], cols[t]); numPivots and numCols are equal.
    void Presolve(int numPivots, const int* pivotRows, int numCols, const int* cols, PresolveStats& stats,
                  PresolveWorkWrapper& work, bool updateSums);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;

    Tools* tools = nullptr;
    int numPivots = 0;
    int* pivotRows = nullptr;
    int numCols = 0;
    int* cols = nullptr;
    int numSavedRows = 0;
    int* savedRows = nullptr;
    double* savedRhs = nullptr;
    int* targetRows = nullptr;
    double* factors = nullptr;
    Matrix* savedMatrix = nullptr;

private:
    void Release();
};

// A column whose bounds its rows imply becomes free; postsolve puts its bounds back and turns a
// superbasic column at a restored bound nonbasic there.
class PresolveImpliedFreeVar : public PresolveAction {
public:
    PresolveImpliedFreeVar() : PresolveAction(ActImpliedFreeVar) {}
    void Presolve(int col, PresolveStats& stats, PresolveWorkWrapper& work, bool updateSums);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;

    int col = -1;
    char origKey = 0;
    double origLo = 0;
    double origUp = 0;
};

// One implied bound of a row or column (index below the row count: a row; else the row count plus
// the column) is dropped by a key change; the bound values stay stored. A binary column losing a
// bound first becomes integer (that record lies beneath this one).
class PresolveImpliedBndVar : public PresolveAction {
public:
    PresolveImpliedBndVar() : PresolveAction(ActImpliedBndVar) {}
    void Presolve(int index, bool lower, PresolveStats& stats, PresolveWorkWrapper& work, bool updateSums);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;

    int index = -1;
    char oldKey = 0;
    double oldLo = 0;
    double oldUp = 0;
};

}  // namespace tvo

#endif  // TVO_PRESOLVE_PRESOLVEIMPLIEDFREE_H

// Implied free columns: a continuous column whose bounds its rows already enforce is substituted
// out through an equality row, alone or in a block of such substitutions whose touched rows and
// objective entries are saved once and put back exactly in postsolve.
#ifndef TVO_PRESOLVE_PRESOLVEIMPLIEDFREE_H
#define TVO_PRESOLVE_PRESOLVEIMPLIEDFREE_H

#include <vector>

#include "presolve/presolveaction.h"
#include "tarvo.h"

namespace tvo {

class Matrix;
class MarkArray;
class PresolveWorkWrapper;
class Tools;
template <class T>
class Sol;

// The tightest bounds the activity bounds of a column's non-free rows imply on it, with the rows
// giving them (-1 when none; the bounds are then -1e50 and 1e50). With readByApi the column is read
// with its pending changes, otherwise in place.
void GetImpliedVarBounds(int col, const long double* minAct, const long double* maxAct, const int* minInf,
                         const int* maxInf, int& loRow, int& upRow, double& impliedLo, double& impliedUp,
                         PresolveStats& stats, PresolveWorkWrapper& work, bool readByApi);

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

}  // namespace tvo

#endif  // TVO_PRESOLVE_PRESOLVEIMPLIEDFREE_H

// Aggregation of equality rows with two or three live entries: one column is written through the
// others and substituted out of the problem; the row goes with it. The kept columns' coefficients
// that the substitution changes are saved in the elimination pass's scratch matrix, from which
// postsolve restores them.
#ifndef TVO_PRESOLVE_PRESOLVEAGGREGATION_H
#define TVO_PRESOLVE_PRESOLVEAGGREGATION_H

#include "presolve/presolveaction.h"

namespace tvo {

class Matrix;
class PresolveWorkWrapper;
template <class T>
class Sol;

// a·xA + b·xB = c: A is substituted by B. A's bounds become bounds of B, A's column and cost fold
// into B's; the row is freed beneath this record, and B fixed above that when its range closed.
class PresolveRowDoubletons : public PresolveAction {
public:
    PresolveRowDoubletons() : PresolveAction(ActRowDoubletons) {}
    // With swapByCount the column with fewer stored entries is eliminated (written back into the
    // caller's indices). changedEntries counts rows where both columns had an entry and B's
    // coefficients written; the two further references are not used. Infeasible bounds of B set
    // the verdict and leave the row.
    void Presolve(int row, int& elimCol, double elimCoef, int& keptCol, double keptCoef, PresolveStats& stats,
                  PresolveWorkWrapper& work, long long& changedEntries, long long& unusedCount,
                  double& unusedValue, Matrix* elimMatrix, bool updateSums, bool swapByCount);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;
    void PostsolveSol(Sol<double>& sol, PresolveStats& stats, PostsolveWorkWrapper& post);

    int row = -1;
    int elimCol = -1;
    int keptCol = -1;
    char rowKey = 0;
    double rowLo = 0;
    double rowUp = 0;
    char elimKey = 0;
    double elimLo = 0;
    double elimUp = 0;
    char keptKey = 0;
    double keptLo = 0;
    double keptUp = 0;
    double elimCoef = 0;
    double keptCoef = 0;
    double keptObj = 0;
    double elimObj = 0;
    double objConstant = 0;
    bool freeRowPushed = false;
    bool fixActionPushed = false;
    double parallelRatio = 0;  // b/a when B's column is that multiple of A's in every live row
    int elimMatrixCol = -1;    // B's old coefficients here, B's fill-in marked in the next column
    Matrix* elimMatrix = nullptr;
};

// a1·x1 + a2·x2 + a3·xE = b with E implied free: E is substituted by K1 and K2 and leaves with the
// row, freed beneath this record.
class PresolveRowTripletons : public PresolveAction {
public:
    PresolveRowTripletons() : PresolveAction(ActRowTripletons) {}
    void Presolve(int row, int keptCol1, double keptCoef1, int keptCol2, double keptCoef2, int elimCol,
                  double elimCoef, PresolveStats& stats, PresolveWorkWrapper& work, Matrix* elimMatrix,
                  bool updateSums);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;
    void PostsolveSol(Sol<double>& sol, PresolveStats& stats, PostsolveWorkWrapper& post);

    int row = -1;
    int keptCol1 = -1;
    int keptCol2 = -1;
    int elimCol = -1;
    char rowKey = 0;
    double rowLo = 0;
    double rowUp = 0;
    char keptKey1 = 0;
    double keptLo1 = 0;
    double keptUp1 = 0;
    double keptCoef1 = 0;
    double keptObj1 = 0;
    char keptKey2 = 0;
    double keptLo2 = 0;
    double keptUp2 = 0;
    double keptCoef2 = 0;
    double keptObj2 = 0;
    char elimKey = 0;
    double elimLo = 0;
    double elimUp = 0;
    double elimCoef = 0;
    double elimObj = 0;
    double objConstant = 0;
    // Four columns: K1's old coefficients, K1's fill-in, then the same two for K2.
    int elimMatrixCol = -1;
    Matrix* elimMatrix = nullptr;
};

}  // namespace tvo

#endif  // TVO_PRESOLVE_PRESOLVEAGGREGATION_H

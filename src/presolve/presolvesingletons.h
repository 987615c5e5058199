// Singleton reductions: a row with one live entry becomes bounds of its column; a column with one
// live entry in an equality row is substituted out through the row; a costless continuous column
// singleton folds into its row's bounds; an equality doubleton holding a column singleton moves the
// singleton's bounds onto the other column.
#ifndef TVO_PRESOLVE_PRESOLVESINGLETONS_H
#define TVO_PRESOLVE_PRESOLVESINGLETONS_H

#include "presolve/presolveaction.h"
#include "tarvo.h"

namespace tvo {

class PresolveWorkWrapper;
template <class T>
class Sol;

// A row a·x_j within [rowLo, rowUp] turned into bounds of x_j; the row is freed beneath this
// record, and a fixing or a conversion to binary of the column may lie between the two.
class PresolveRowSingleton : public PresolveAction {
public:
    PresolveRowSingleton() : PresolveAction(ActRowSingleton) {}
    void Presolve(int row, PresolveStats& stats, PresolveWorkWrapper& work, bool updateSums);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;
    void PostsolveSol(Sol<double>& sol, bool loNew, bool upNew, bool loTightened, bool upTightened,
                      PresolveStats& stats, PostsolveWorkWrapper& post);

    int row = -1;
    int col = -1;
    char rowKey = 0;
    double rowLo = 0;
    double rowUp = 0;
    char colKey = 0;
    double colLo = 0;
    double colUp = 0;
    double coef = 0;
    double rowObj = 0;
    bool freeRowRecorded = false;
    bool fixRecorded = false;
    bool convertRecorded = false;  // a conversion to binary lies directly beneath
};

// A column whose only live entry a lies in an equality row a·x_j + Σ a_k·x_k = b, with bounds that
// never bind, substituted out through the row: its cost moves onto the row's other columns and
// the objective constant, the row is freed beneath this record and the column fixed at 0.
class PresolveColumnSingleton : public PresolveAction {
public:
    PresolveColumnSingleton() : PresolveAction(ActColumnSingleton) {}
    // 0/0 for the moved cost raises 27 with nothing changed; any other quotient that is not finite
    // (a tiny pivot) refuses the reduction: nothing changes and Refused() tells so.
    void Presolve(int col, PresolveStats& stats, PresolveWorkWrapper& work, bool updateSums);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;
    bool Refused() const { return refused; }

    int col = -1;
    int row = -1;
    char colKey = 0;
    double colLo = 0;
    double colUp = 0;
    char rowKey = 0;
    double rowLo = 0;
    double rowUp = 0;
    char rowStatus = 0;
    double rowObj = 0;
    double foldedRowObj = 0;  // c_j/a + rowObj; b times it went into the objective constant
    double rhs = 0;
    double coef = 0;
    bool freeRowActionPushed = false;
    bool refused = false;
};

// A continuous column j of (practically) zero cost whose only live entry a lies in row i: the row
// L <= a·x_j + s <= U becomes L - max(a·x_j) <= s <= U - min(a·x_j) and j is fixed at 0. Postsolve
// picks x_j within its bounds to make the row feasible, at a vertex where it can.
class PresolveZeroObjColumnSingletons : public PresolveAction {
public:
    PresolveZeroObjColumnSingletons() : PresolveAction(ActZeroObjColumnSingletons) {}
    void Presolve(int col, int row, double coef, PresolveStats& stats, PresolveWorkWrapper& work,
                  bool updateSums);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;
    void PostsolveSol(Sol<double>& sol, PresolveStats& stats, PostsolveWorkWrapper& post);

    int col = -1;
    char colKey = 0;
    double colLo = 0;
    double colUp = 0;
    double colObj = 0;
    int row = -1;
    char rowKey = 0;
    double rowLo = 0;
    double rowUp = 0;
    double coef = 0;
};

// An equality row aS·xS + aO·xO = b whose column S has no other live entry: S's bounds become
// bounds of O, then S goes with the row through a column singleton record pushed beneath this one
// (and O is fixed, above that, when its range closed).
class PresolveRowDoubletonWithSingleton : public PresolveAction {
public:
    PresolveRowDoubletonWithSingleton() : PresolveAction(ActRowDoubletonWithSingleton) {}
    void Presolve(int row, int singletonCol, int singletonKey, double singletonLo, double singletonUp,
                  double singletonCoef, int otherCol, int otherKey, double otherLo, double otherUp,
                  double otherCoef, PresolveStats& stats, PresolveWorkWrapper& work, bool updateSums);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;
    void PostsolveSol(Sol<double>& sol, PresolveStats& stats, PostsolveWorkWrapper& post);

    int row = -1;
    int singletonCol = -1;
    int otherCol = -1;
    char singletonKey = 0;
    double singletonLo = 0;
    double singletonUp = 0;
    char otherKey = 0;
    double otherLo = 0;
    double otherUp = 0;
    double singletonCoef = 0;
    double otherCoef = 0;
    double otherObj = 0;
    double singletonObj = 0;
    double objConstant = 0;
    bool singletonActionPushed = false;
    bool fixActionPushed = false;
};

}  // namespace tvo

#endif  // TVO_PRESOLVE_PRESOLVESINGLETONS_H

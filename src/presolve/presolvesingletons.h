// Singleton reductions: a row with one live entry becomes bounds of its column.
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

}  // namespace tvo

#endif  // TVO_PRESOLVE_PRESOLVESINGLETONS_H

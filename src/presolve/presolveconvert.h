// Type conversions: an integer column of two values becomes a binary shifted by its lower bound,
// and postsolve shifts it back; a continuous column becomes integer or binary.
#ifndef TVO_PRESOLVE_PRESOLVECONVERT_H
#define TVO_PRESOLVE_PRESOLVECONVERT_H

#include "presolve/presolveaction.h"
#include "tarvo.h"

namespace tvo {

class PresolveWorkWrapper;
template <class T>
class Sol;

// An integer or semi-integer column with bounds [lo, lo + 1] becomes a binary on [0, 1]: lo·c
// moves into the objective constant and a·lo out of the bounds of its non-free rows.
class PresolveConvert2Bin : public PresolveAction {
public:
    PresolveConvert2Bin() : PresolveAction(ActConvert2Bin) {}
    // A column that is not a range one wide (within the primal tolerance) raises 33 unchanged.
    void Presolve(int col, PresolveStats& stats, PresolveWorkWrapper& work, bool updateSums);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;
    void PostsolveSol(Sol<double>& sol, PostsolveWorkWrapper& post);

    int col = -1;
    char oldType = TvoVarTypeInt;  // the base holds the record's type code in `type`
    char key = TvoBndLo;
    double lo = 0;
    double up = 0;
};

// A plain type change of one row or column (a continuous column found to take integral values
// only); postsolve writes the old type back and restores nothing else.
class PresolveConvert2Int : public PresolveAction {
public:
    PresolveConvert2Int() : PresolveAction(ActConvert2Int) {}
    void Presolve(int index, char newType, bool isRow, PresolveStats& stats, PresolveWorkWrapper& work);
    void PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work);
    void Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) override;

    int index = -1;
    char oldType = 0;
    char newType = 0;
    bool isRow = false;
};

}  // namespace tvo

#endif  // TVO_PRESOLVE_PRESOLVECONVERT_H

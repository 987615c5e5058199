// The branch-and-cut driver: owns the global problem that the tree workers share, the search tree,
// the pools and the statistics of the whole search.
//
// This one header declares the whole class; each concern's bodies live in branchcut_*.cpp.
#ifndef TVO_MIP_BRANCHCUT_H
#define TVO_MIP_BRANCHCUT_H

#include "memmanager/memstl.h"

namespace tvo {

class BranchLog;
class Inference;
class Logics;
class PseudoCost;
class RowColData;

class BranchCut {
public:
    // --- global bounds and types (constraint i / variable j of the driver's problem) -----------

    void SetGlobalSlackBnd(int i, char key, bool permanentFix, double lo, double up);
    void SetGlobalSlackType(int i, char type);
    void SetGlobalOrgBnd(int j, char key, bool permanentFix, double lo, double up);
    void SetGlobalOrgType(int j, char type);

    // --- what the search tree reads: sizes, statistics, logic store, saved dual weights --------

    int GetNumCons() const;
    int GetNumVars() const;
    PseudoCost& GetPseudoCost();
    Inference& GetInference();
    BranchLog& GetBranchLog();
    Logics& GetLogics();
    bool HasDualWeights() const;
    TvoVector<double>& GetDualWeights();
    // Fixes the store's binaries permanently from the global bounds, then appends it.
    void AppendLogics(Logics& l);

    // --- what the tree worker's solution entry reads: the problem's rows and columns ----------

    RowColData& GetCons();
    RowColData& GetVars();
};

}  // namespace tvo

#endif  // TVO_MIP_BRANCHCUT_H

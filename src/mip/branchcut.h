// The branch-and-cut driver: owns the global problem that the tree workers share, the search tree,
// the pools and the statistics of the whole search.
//
// This one header declares the whole class; each concern's bodies live in branchcut_*.cpp.
#ifndef TVO_MIP_BRANCHCUT_H
#define TVO_MIP_BRANCHCUT_H

namespace tvo {

class BranchCut {
public:
    // --- global bounds and types (constraint i / variable j of the driver's problem) -----------

    void SetGlobalSlackBnd(int i, char key, bool permanentFix, double lo, double up);
    void SetGlobalSlackType(int i, char type);
    void SetGlobalOrgBnd(int j, char key, bool permanentFix, double lo, double up);
    void SetGlobalOrgType(int j, char type);
};

}  // namespace tvo

#endif  // TVO_MIP_BRANCHCUT_H

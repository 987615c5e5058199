// Test-only bodies of the driver and tree worker methods that the driver's bodies and the search
// tree call and that later work builds. Delete a definition here when its real body exists.
#include "mip/branchcut.h"
#include "tools/exc.h"
#include "tree/treeworker.h"

namespace tvo {

// The global bounds and types of the problem: the node processing's propagation hands them to
// the driver; the tests' nodes end before any propagation.
void BranchCut::SetGlobalSlackBnd(int, char, bool, double, double) {
    TVO_THROW(TvoRetPosBug);
}
void BranchCut::SetGlobalSlackType(int, char) {
    TVO_THROW(TvoRetPosBug);
}
void BranchCut::SetGlobalOrgBnd(int, char, bool, double, double) {
    TVO_THROW(TvoRetPosBug);
}
void BranchCut::SetGlobalOrgType(int, char) {
    TVO_THROW(TvoRetPosBug);
}

}  // namespace tvo

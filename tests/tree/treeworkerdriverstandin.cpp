// The driver accessors the worker's bodies call, for the worker tests, which build workers
// without a driver and do not link the driver's bodies.
#include "mip/branchcut.h"
#include "tools/exc.h"

namespace tvo {

RowColData* BranchCut::GetConsData() {
    TVO_THROW(TvoRetPosBug);
}
RowColData* BranchCut::GetVarsData() {
    TVO_THROW(TvoRetPosBug);
}

// The global bounds and types of the problem (domain propagation's hand-over to the driver is
// linked in with the worker's propagation steps; no worker test reaches it).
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

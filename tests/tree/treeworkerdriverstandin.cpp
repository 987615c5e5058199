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

}  // namespace tvo

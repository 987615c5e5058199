// Test-only bodies of the driver and tree worker methods that the driver's bodies and the search
// tree call and that later work builds. Delete a definition here when its real body exists.
#include "matrix/matrix.h"
#include "mip/branchcut.h"
#include "mip/branchcutscript.h"
#include "rowcol/rowcoldata.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "tree/treeworker.h"

namespace tvo {

BranchAndCutScript& CurrentBranchAndCutScript() {
    static BranchAndCutScript script;
    return script;
}

// The search: whatever the test scripted (nothing by default: a run that finds nothing).
void BranchCut::BranchAndCut() {
    BranchAndCutScript& script = CurrentBranchAndCutScript();
    ++script.runs;
    if (script.run) script.run(*this);
}

// Root cuts: the tests' drivers keep none.
RowColData BranchCut::GetRootCutSlacks() {
    TVO_THROW(TvoRetPosBug);
}
Matrix BranchCut::GetRootCutMatrix() {
    return Matrix(*tools_, MemStatMatrix);
}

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

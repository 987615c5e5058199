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

// Worker threads: the tests start no worker, so there is nothing to stop.
void BranchCut::StopWorkers() {}

// Tree worker, node queue and node moves: the tests' trees have no workers, so the tree never
// calls these.
void TreeWorker::CalcNodeScoreSerial(TreeWorker&, Node&, double&, double&, double&, double&, double&) {
    TVO_THROW(TvoRetPosBug);
}
void TreeWorker::InsertNodeScoreSerial(Node&, double, double, double, double, double) {
    TVO_THROW(TvoRetPosBug);
}
void TreeWorker::RemoveFromQueue(Node&) {
    TVO_THROW(TvoRetPosBug);
}
void TreeWorker::MoveSerial(Node*, bool, bool) {
    TVO_THROW(TvoRetPosBug);
}
void TreeWorker::AppendLogics(Logics&) {
    TVO_THROW(TvoRetPosBug);
}
bool TreeWorker::CutsValidate(TreeWorkerCutMethodValid, CutMethod, std::uint64_t, char, double, double, int,
                              int*, double*) {
    TVO_THROW(TvoRetPosBug);
}

}  // namespace tvo

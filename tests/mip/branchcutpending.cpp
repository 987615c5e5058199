// Test-only bodies of the driver and tree worker methods that the driver's bodies and the search
// tree call and that later work builds. Delete a definition here when its real body exists.
#include "mip/branchcut.h"
#include "tools/exc.h"
#include "tree/treeworker.h"

namespace tvo {

// Worker threads: the tests start no worker, so there is nothing to stop.
void BranchCut::StopWorkers() {}

// Tree worker, node queue and node moves: no test tree hands a node to a worker, so the tree never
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

}  // namespace tvo

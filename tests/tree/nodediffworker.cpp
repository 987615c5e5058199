// The tree worker methods that moving through a node difference uses, defined over
// NodeDiffWorkerData for the tests only. The worker carries no data of its own here: each method
// finds its record by address.
#include "tree/nodediffworker.h"

#include <sstream>

#include "cuts/cutpool/cutpool.h"
#include "memmanager/memman.h"
#include "tools/exc.h"

namespace tvo {

namespace {

std::map<const TreeWorker*, NodeDiffWorkerData*>& NodeDiffWorkers() {
    static std::map<const TreeWorker*, NodeDiffWorkerData*> records;
    return records;
}

NodeDiffWorkerData& NodeDiffRecord(const TreeWorker* w) {
    return *NodeDiffWorkers().at(w);
}

std::string Flags(std::initializer_list<bool> flags) {
    std::string s;
    for (bool f : flags) s += f ? '1' : '0';
    return s;
}

// The entry must lie in the worker's combined range (the real worker raises code 33 too).
void CheckEntry(const NodeDiffWorkerData& d, int j) {
    if (j < 0 || j >= d.numCons + d.numVars) TVO_THROW(TvoRetPosBug);
}

}  // namespace

NodeDiffWorkerData::NodeDiffWorkerData(int cons, int vars, int cutRows)
    : tools(nullptr),
      numCons(cons),
      numVars(vars),
      weights(static_cast<size_t>(cons + vars + cutRows), 1.0,
              MemStl<double>(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers)) {
    NodeDiffWorkers()[&worker] = this;
}

NodeDiffWorkerData::~NodeDiffWorkerData() {
    NodeDiffWorkers().erase(&worker);
}

int TreeWorker::GetNumCons() const {
    return NodeDiffRecord(this).numCons;
}

int TreeWorker::GetNumVars() const {
    return NodeDiffRecord(this).numVars;
}

void TreeWorker::SetLocalBnd(int idx, char key, double lo, double up, bool ignored, bool toPropagation,
                             bool updateLp, bool keepGlobal, bool syncLogics) {
    NodeDiffWorkerData& d = NodeDiffRecord(this);
    CheckEntry(d, idx);
    std::ostringstream s;
    s << "SetLocalBnd " << idx << " " << int(key) << " " << lo << " " << up << " "
      << Flags({ignored, toPropagation, updateLp, keepGlobal, syncLogics});
    d.calls.push_back(s.str());
    d.bounds[idx] = std::make_tuple(key, lo, up);
}

void TreeWorker::SetLocalType(int idx, char type, bool ignored, bool toPropagation, bool keepGlobal) {
    NodeDiffWorkerData& d = NodeDiffRecord(this);
    CheckEntry(d, idx);
    std::ostringstream s;
    s << "SetLocalType " << idx << " " << int(type) << " " << Flags({ignored, toPropagation, keepGlobal});
    d.calls.push_back(s.str());
    d.types[idx] = type;
}

void TreeWorker::SetSolution(int j, char statusKey, double value, double dual) {
    NodeDiffWorkerData& d = NodeDiffRecord(this);
    std::ostringstream s;
    s << "SetSolution " << j << " " << int(statusKey) << " " << value << " " << dual;
    d.calls.push_back(s.str());
    d.keys[j] = statusKey;
}

TvoVector<double>& TreeWorker::GetDualWeights() {
    return NodeDiffRecord(this).weights;
}

void TreeWorker::CutsActivate(unsigned long id, bool record) {
    NodeDiffRecord(this).calls.push_back("CutsActivate " + std::to_string(id) + " " + Flags({record}));
}

void TreeWorker::CutsInActivate(unsigned long id, bool record) {
    NodeDiffRecord(this).calls.push_back("CutsInActivate " + std::to_string(id) + " " + Flags({record}));
}

void TreeWorker::CutsValidate(TreeWorkerCutMethodValid valid, CutPool& pool) {
    NodeDiffRecord(this).calls.push_back("CutsValidate " + std::to_string(int(valid)) + " " +
                                         std::to_string(pool.GetNumCuts()));
}

void TreeWorker::CutsInValidate(TreeWorkerCutMethodValid valid, CutPool& pool) {
    NodeDiffRecord(this).calls.push_back("CutsInValidate " + std::to_string(int(valid)) + " " +
                                         std::to_string(pool.GetNumCuts()));
}

void TreeWorker::CutsReOrder(int pos, unsigned long oldId, unsigned long newId) {
    NodeDiffWorkerData& d = NodeDiffRecord(this);
    d.calls.push_back("CutsReOrder " + std::to_string(pos) + " " + std::to_string(oldId) + " " +
                      std::to_string(newId));
    d.cutOrder[pos] = newId;
}

}  // namespace tvo

// The tree worker methods the cut queue uses, defined over CutQueueWorkerData for the tests only.
// The worker object carries no data of its own here: each method finds its record by address.
#include "cuts/cutqueueworker.h"

#include <map>

#include "memmanager/memman.h"

namespace tvo {

namespace {

std::map<const TreeWorker*, CutQueueWorkerData*>& WorkerRecords() {
    static std::map<const TreeWorker*, CutQueueWorkerData*> records;
    return records;
}

CutQueueWorkerData& RecordOf(const TreeWorker* w) {
    return *WorkerRecords().at(w);
}

Tools& SizeTools(Tools& tools, int cons, int vars) {
    tools.GetMem()->SetSize(cons, vars, cons + vars);
    return tools;
}

Param<double>* SetUpDb(Param<double>& db) {
    db.SetUpParams();
    return &db;
}

}  // namespace

CutQueueWorkerData::CutQueueWorkerData(int cons, int vars)
    : tools(nullptr),
      numCons(cons),
      numVars(vars),
      globalVars(SizeTools(tools, cons, vars), MemStatMipTreeWorkers),
      nodeLp(&tools),
      cutBytesBeforePools(tools.GetMem()->GetMemAlloc().GetStats().GetCurBytes(MemStatMipCuts)),
      poolStore(std::in_place, tools, 0, vars),
      userStore(std::in_place, tools, 0, vars),
      pool(*poolStore),
      user(*userStore),
      prop(&tools, cons, vars, nullptr, nullptr, 0.0, nullptr, nullptr, SetUpDb(db)) {
    globalVars.Expand(vars);
    for (int j = 0; j < vars; ++j) {
        globalVars.SetKeyI(j, TvoBndRa);
        globalVars.SetLoI(j, -10);
        globalVars.SetUpI(j, 10);
    }
    nodeLp.ExpandVars(vars);
    for (int i = 0; i < cons; ++i) prop.GetRowLengths()[i] = 1;
    WorkerRecords()[&worker] = this;
}

CutQueueWorkerData::~CutQueueWorkerData() {
    WorkerRecords().erase(&worker);
}

Tools& TreeWorker::GetTools() {
    return RecordOf(this).tools;
}

int TreeWorker::GetNumCons() const {
    return RecordOf(this).numCons;
}

int TreeWorker::GetNumVars() const {
    return RecordOf(this).numVars;
}

Param<double>& TreeWorker::GetDbParam() {
    return RecordOf(this).db;
}

RowColData& TreeWorker::GetGlobalVars() {
    return RecordOf(this).globalVars;
}

Sol<double>& TreeWorker::GetSolNodeLp() {
    return RecordOf(this).nodeLp;
}

CutPool& TreeWorker::GetCutPool() {
    return RecordOf(this).pool;
}

CutPool& TreeWorker::GetCutPoolUser() {
    return RecordOf(this).user;
}

bool TreeWorker::IsCutActive(unsigned long id) const {
    return RecordOf(this).active.count(id) > 0;
}

bool TreeWorker::IsCutInValidated(unsigned long id) const {
    return RecordOf(this).invalid.count(id) > 0;
}

DomainPropagation& TreeWorker::GetDomainPropagation() {
    return RecordOf(this).prop;
}

}  // namespace tvo

// The tree worker methods the branching frame uses, defined over BranchWorkerData for the tests
// only. The worker object carries no data of its own here: each method finds its record by address.
#include "branchselect/branchworker.h"

#include <map>

#include "memmanager/memman.h"

namespace tvo {

namespace {

std::map<const TreeWorker*, BranchWorkerData*>& BranchWorkerRecords() {
    static std::map<const TreeWorker*, BranchWorkerData*> records;
    return records;
}

BranchWorkerData& BranchRecordOf(const TreeWorker* w) {
    return *BranchWorkerRecords().at(w);
}

std::vector<LpItem> FreeRows(int cons) {
    return std::vector<LpItem>(static_cast<std::size_t>(cons), LpItem{TvoBndFr, 0, 0, 0});
}

std::vector<LpItem> BinaryColumns(int vars) {
    return std::vector<LpItem>(static_cast<std::size_t>(vars), LpItem{TvoBndRa, 0, 1, 0});
}

template <class T>
MemStl<T> WorkerAlloc(Tools& tools) {
    return MemStl<T>(&tools.GetMem()->GetMemAlloc(), MemStatOther);
}

}  // namespace

BranchWorkerData::BranchWorkerData(int cons, int vars, std::uint32_t seed)
    : pseudoCost(tools, cons, vars),
      inference(tools, cons, vars),
      branchLog(tools, cons, vars),
      logics(&tools, cons, vars),
      localLogics(&tools, cons, vars),
      fracVars(WorkerAlloc<int>(tools)),
      fracWidths(WorkerAlloc<double>(tools)),
      fracScores(WorkerAlloc<double>(tools)),
      tightDown(static_cast<std::size_t>(cons + vars), 0.0),
      tightUp(static_cast<std::size_t>(cons + vars), 0.0) {
    Build(FreeRows(cons), BinaryColumns(vars), Dense());
    for (int j = 0; j < vars; ++j) this->vars.GetTypesRW()[j] = TvoVarTypeBin;
    RebuildPropagation();
    tools.SetSeed(seed);
    BranchWorkerRecords()[&worker] = this;
    branch.emplace(tools, worker);
}

BranchWorkerData::~BranchWorkerData() {
    branch.reset();
    BranchWorkerRecords().erase(&worker);
}

void BranchWorkerData::RebuildPropagation() {
    prop.reset();
    prop.reset(new DomainPropagation(&tools, m, n, &cons, &vars, 0.0, &cols, &rows, &dbParams));
    prop->Init(cons, vars);
}

void BranchWorkerData::FixVar(int j, double v) {
    vars.SetKeyI(j, TvoBndFx);
    vars.SetLoI(j, v);
    vars.SetUpI(j, v);
    X()[j] = v;
}

int TreeWorker::GetNumCons() const {
    return BranchRecordOf(this).m;
}

int TreeWorker::GetNumVars() const {
    return BranchRecordOf(this).n;
}

Tools& TreeWorker::GetTools() {
    return BranchRecordOf(this).tools;
}

Param<double>& TreeWorker::GetDbParam() {
    return BranchRecordOf(this).dbParams;
}

Sol<double>& TreeWorker::GetSolNodeLp() {
    return BranchRecordOf(this).sol;
}

DomainPropagation& TreeWorker::GetDomainPropagation() {
    return *BranchRecordOf(this).prop;
}

PseudoCost& TreeWorker::GetPseudoCost() {
    return BranchRecordOf(this).pseudoCost;
}

Inference& TreeWorker::GetInference() {
    return BranchRecordOf(this).inference;
}

BranchLog& TreeWorker::GetBranchLog() {
    return BranchRecordOf(this).branchLog;
}

RowColData& TreeWorker::GetLocalCons() {
    return BranchRecordOf(this).cons;
}

RowColData& TreeWorker::GetLocalVars() {
    return BranchRecordOf(this).vars;
}

TvoVector<int>& TreeWorker::GetFracVars() {
    return BranchRecordOf(this).fracVars;
}

TvoVector<double>& TreeWorker::GetFracWidths() {
    return BranchRecordOf(this).fracWidths;
}

TvoVector<double>& TreeWorker::GetFracScores() {
    return BranchRecordOf(this).fracScores;
}

double TreeWorker::GetTightRowScoreDown(int idx) {
    return BranchRecordOf(this).tightDown.at(static_cast<std::size_t>(idx));
}

double TreeWorker::GetTightRowScoreUp(int idx) {
    return BranchRecordOf(this).tightUp.at(static_cast<std::size_t>(idx));
}

Logics& TreeWorker::GetLogics() {
    return BranchRecordOf(this).logics;
}

Logics& TreeWorker::GetLocalLogics() {
    return BranchRecordOf(this).localLogics;
}

bool TreeWorker::IsDebugSolValid() {
    const BranchWorkerData& d = BranchRecordOf(this);
    return d.debugValid && d.debugOnPath;
}

void TreeWorker::SetDebugSolOnPath(bool onPath) {
    BranchWorkerData& d = BranchRecordOf(this);
    d.debugOnPath = onPath;
    d.onPathLog.push_back(onPath);
}

// Whether the local variable bounds contain the debug solution.
bool TreeWorker::DebugSolCheck() {
    BranchWorkerData& d = BranchRecordOf(this);
    for (int j = 0; j < d.n; ++j) {
        const char key = d.vars.GetKeys()[j];
        const double x = d.debugX.at(static_cast<std::size_t>(j));
        const bool hasLo = key == TvoBndLo || key == TvoBndRa || key == TvoBndFx;
        const bool hasUp = key == TvoBndUp || key == TvoBndRa || key == TvoBndFx;
        if ((hasLo && x < d.vars.GetLos()[j] - 1e-9) || (hasUp && x > d.vars.GetUps()[j] + 1e-9))
            return false;
    }
    return true;
}

// Sets the local key and bounds of a variable (constraints are not branched on here).
void TreeWorker::SetLocalBnd(int idx, char key, double lo, double up, bool, bool, bool, bool, bool) {
    BranchWorkerData& d = BranchRecordOf(this);
    ++d.localBndCalls;
    const int j = idx - d.m;
    d.vars.SetKeyI(j, key);
    d.vars.SetLoI(j, lo);
    d.vars.SetUpI(j, up);
}

}  // namespace tvo

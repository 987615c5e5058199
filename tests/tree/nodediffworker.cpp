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

// Holds the address-to-record table that the node-difference methods below go through: a record
// enters it in the NodeDiffWorkerData constructor and leaves it in the destructor. As a
// function-local static the table is built at its first use, so it exists whichever record is made
// first.
std::map<const TreeWorker*, NodeDiffWorkerData*>& NodeDiffWorkers() {
    static std::map<const TreeWorker*, NodeDiffWorkerData*> records;
    return records;
}

NodeDiffWorkerData& NodeDiffRecord(const TreeWorker* w) {
    // A worker without a record makes at() throw std::out_of_range. The index operator would
    // insert a null pointer instead, and the dereference would then be undefined.
    return *NodeDiffWorkers().at(w);
}

std::string Flags(std::initializer_list<bool> flags) {
    std::string s;
    // The flags keep their order as one digit apiece, so {true, false, true} gives "101" and an
    // empty list gives an empty string.
    for (bool f : flags) s += f ? '1' : '0';
    return s;
}

// The entry must lie in the worker's combined range (the real worker raises code 33 too).
void CheckEntry(const NodeDiffWorkerData& d, int j) {
    // With 3 rows and 4 columns the entries 0 to 6 pass, while -1 and 7 throw. Cut rows lie beyond
    // this range even when weights has room for them.
    if (j < 0 || j >= d.numCons + d.numVars) TVO_THROW(TvoRetPosBug);
}

}  // namespace

NodeDiffWorkerData::NodeDiffWorkerData(int cons, int vars, int cutRows)
    : tools(nullptr),
      numCons(cons),
      numVars(vars),
      weights(static_cast<size_t>(cons + vars + cutRows), 1.0,
              MemStl<double>(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers)) {
    // The worker is a member of the record and the record cannot be copied, so this address stays
    // valid as a key for the record's whole life.
    NodeDiffWorkers()[&worker] = this;
}

NodeDiffWorkerData::~NodeDiffWorkerData() {
    // The destructor body runs before the members are destroyed, so the entry is gone before the
    // worker's address can be reused by another record.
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
    // The check comes before the logging, so a refused entry leaves neither a call line nor a
    // stored bound.
    CheckEntry(d, idx);
    std::ostringstream s;
    // The key is cast to int because a char would be written as a character. The stream prints
    // doubles with six significant digits, so 0.1234567 appears as 0.123457 in the text, while the
    // bounds map keeps the exact value.
    s << "SetLocalBnd " << idx << " " << int(key) << " " << lo << " " << up << " "
      << Flags({ignored, toPropagation, updateLp, keepGlobal, syncLogics});
    d.calls.push_back(s.str());
    // A later call for the same entry replaces the earlier one here, while the call list keeps
    // both. An entry missing from the map has not been set.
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

// Value and dual go into the text, and the status key is also kept as state. The index is not
// passed through CheckEntry, so entries behind the rows and columns, such as cut rows, are
// recorded too.
void TreeWorker::SetSolution(int j, char statusKey, double value, double dual) {
    NodeDiffWorkerData& d = NodeDiffRecord(this);
    std::ostringstream s;
    s << "SetSolution " << j << " " << int(statusKey) << " " << value << " " << dual;
    d.calls.push_back(s.str());
    d.keys[j] = statusKey;
}

TvoVector<double>& TreeWorker::GetDualWeights() {
    // Both kinds of test worker share this method, hence find() rather than NodeDiffRecord(),
    // which would throw for a worker built by the search tree. Such a worker falls through to its
    // TreeRecordingWorker.
    auto found = NodeDiffWorkers().find(this);
    if (found != NodeDiffWorkers().end()) return found->second->weights;
    return TreeRecOf(*this).dualWeights;
}

void TreeWorker::CutsActivate(unsigned long id, bool record) {
    // The activation exists as a line of text alone, for example "CutsActivate 21 1" for id 21
    // with record set; no set of active cuts is kept.
    NodeDiffRecord(this).calls.push_back("CutsActivate " + std::to_string(id) + " " + Flags({record}));
}

void TreeWorker::CutsInActivate(unsigned long id, bool record) {
    NodeDiffRecord(this).calls.push_back("CutsInActivate " + std::to_string(id) + " " + Flags({record}));
}

// The number of cuts in the pool at the time of the call identifies the pool in the log. The pool
// itself is left as it is.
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
    // The old id is logged but not compared with what is stored. CutsReOrder(0, 7, 8) leaves 8 at
    // position 0, and a following CutsReOrder(0, 8, 7) puts 7 back.
    d.cutOrder[pos] = newId;
}

// ---- The search tree's workers and driver ----

namespace {

// Maps the BranchCut inside a TreeRecordingDriver to that driver, which is how the BranchCut
// methods at the end reach their data. The key is a const pointer so that const methods can look
// themselves up.
std::map<const BranchCut*, TreeRecordingDriver*>& TreeRecDrivers() {
    static std::map<const BranchCut*, TreeRecordingDriver*> drivers;
    return drivers;
}

TreeRecordingDriver& TreeRecDriverOf(const BranchCut* b) {
    return *TreeRecDrivers().at(b);
}

void TreeRecLog(const TreeWorker* w, const std::string& call) {
    // The prefix is the index held by the record at this moment, so a line logged after a change
    // of index carries the new one.
    TreeRec().calls.push_back("w" + std::to_string(TreeRecOf(*w).idx) + " " + call);
}

}  // namespace

TreeRecording& TreeRec() {
    static TreeRecording rec;
    return rec;
}

// The recording lives as long as the process, so calls and a custom score function would carry
// over into the next test without this reset. A worker that is still alive afterwards has no
// record, and its methods then throw std::out_of_range.
void TreeRecReset() {
    TreeRecording& r = TreeRec();
    r.calls.clear();
    r.score = nullptr;
    r.workers.clear();
}

TreeRecordingWorker& TreeRecOf(const TreeWorker& w) {
    return *TreeRec().workers.at(&w);
}

// The members take their memory from the record's own tools, which is therefore declared and
// initialized first. The index stays -1 and the weights stay empty until the TreeWorker
// constructor fills them in.
TreeRecordingWorker::TreeRecordingWorker(int cons, int vars, Node* start)
    : tools(nullptr),
      idx(-1),
      node(start),
      pseudoCost(tools, cons, vars),
      pseudoCostDiff(tools, cons, vars),
      inference(tools, cons, vars),
      inferenceDiff(tools, cons, vars),
      branchLog(tools, cons, vars),
      branchLogDiff(tools, cons, vars),
      logicsDiff(&tools, cons, vars),
      pool(tools, 1, vars),
      dualWeights(MemStl<double>(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers)),
      newCutIds(MemStl<unsigned long>(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers)),
      newUserCutIds(MemStl<unsigned long>(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers)),
      trial(false) {
    // The pool's append checks cut lengths against the context's sizes.
    tools.GetMem()->SetSize(cons, vars, cons + vars);
}

// Start weights are off at first: the flag is false and the vector is empty. They are two separate
// fields, so a test that wants start values has to set both.
TreeRecordingDriver::TreeRecordingDriver(int cons, int vars)
    : tools(nullptr),
      numCons(cons),
      numVars(vars),
      pseudoCost(tools, cons, vars),
      inference(tools, cons, vars),
      branchLog(tools, cons, vars),
      logics(&tools, cons, vars),
      hasWeights(false),
      weights(MemStl<double>(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers)),
      appendLogicsCalls(0) {
    TreeRecDrivers()[&driver] = this;
}

TreeRecordingDriver::~TreeRecordingDriver() {
    TreeRecDrivers().erase(&driver);
}

TreeWorker::TreeWorker(Tools& parent, BranchCut* branchCut, int idx, Tree* tree, Node* start, Param<int>&,
                       Param<double>&, Info<long long>&, Info<double>&, int numCons, int numVars, RowColData*,
                       RowColData*, Matrix*, Matrix*, RowColData*, RowColData*, Sol<double>&, Sol<double>&,
                       SolutionPool*, SolutionPool*, NotificationQueue&, OptimizeCallback, void*, double) {
    (void)parent;
    (void)branchCut;
    (void)tree;
    TreeRecording& r = TreeRec();
    auto rec = std::make_unique<TreeRecordingWorker>(numCons, numVars, start);
    rec->idx = idx;
    // With 2 rows and 4 columns this makes six entries of -1.0, which differ from the 1.0 used in
    // NodeDiffWorkerData; cut rows get no entry here.
    rec->dualWeights.assign(static_cast<size_t>(numCons + numVars), -1.0);
    // Records outlive their workers until the reset, so a new worker may get the address of a
    // freed one. The assignment then replaces the stale record.
    r.workers[this] = std::move(rec);
}

int TreeWorker::GetWorkerIdx() const {
    return TreeRecOf(*this).idx;
}

void TreeWorker::SetWorkerIdx(int idx) {
    TreeRecOf(*this).idx = idx;
    // Logged after the change, so a worker moving from index 1 to 0 writes "w0 SetWorkerIdx".
    TreeRecLog(this, "SetWorkerIdx");
}

void TreeWorker::SetNode(Node* node) {
    // Sets the node without a log line, unlike MoveSerial, so the call list tells the two ways of
    // placing a worker apart.
    TreeRecOf(*this).node = node;
}

const Node* TreeWorker::GetNode() const {
    return TreeRecOf(*this).node;
}

void TreeWorker::MoveSerial(Node* target, bool flag1, bool flag2) {
    TreeRecLog(this, "MoveSerial " + std::to_string(target->GetId()) + " " + Flags({flag1, flag2}));
    TreeRecOf(*this).node = target;
}

void TreeWorker::CalcNodeScoreSerial(TreeWorker& scoringWorker, Node& n, double& s0, double& s1, double& s2,
                                     double& s3, double& s4) {
    TreeRecLog(this, "CalcNodeScoreSerial " + std::to_string(TreeRecOf(scoringWorker).idx) + " " +
                         std::to_string(n.GetId()));
    const int idx = TreeRecOf(*this).idx;
    double s[5];
    // Worker 1 and node id 3 give 2030 to 2034, so a score shows its worker, node and position.
    // This reading is unambiguous for ids below 100: worker 0 with id 100 gives 2000, as worker 1
    // does with id 0.
    for (int k = 0; k < 5; ++k) s[k] = 1000.0 * (idx + 1) + 10.0 * static_cast<double>(n.GetId()) + k;
    // The function receives the default scores already filled in and may overwrite just some of
    // them. An empty std::function tests false, which leaves the defaults.
    if (TreeRec().score) TreeRec().score(idx, n, s);
    s0 = s[0];
    s1 = s[1];
    s2 = s[2];
    s3 = s[3];
    s4 = s[4];
}

void TreeWorker::InsertNodeScoreSerial(Node& n, double s0, double s1, double s2, double s3, double s4) {
    TreeRecLog(this, "Insert " + std::to_string(n.GetId()));
    // Inserting a node that is already queued overwrites its five scores, so an id appears at most
    // once.
    TreeRecOf(*this).queue[n.GetId()] = {s0, s1, s2, s3, s4};
}

void TreeWorker::RemoveFromQueue(Node& n) {
    TreeRecLog(this, "RemoveFromQueue " + std::to_string(n.GetId()));
    // Erasing an id that is not queued does nothing, yet the call is still logged.
    TreeRecOf(*this).queue.erase(n.GetId());
}

void TreeWorker::AddGlobalBnd(TvoVector<TvoBoundSet>& list) {
    TreeRecordingWorker& w = TreeRecOf(*this);
    // In a trial the list stays untouched, so the caller can see that its bound sets were not
    // taken. Otherwise they are copied first and the list is emptied afterwards.
    if (w.trial) return;
    w.bounds.insert(w.bounds.end(), list.begin(), list.end());
    list.clear();
}

void TreeWorker::AppendLogics(Logics& l) {
    (void)l;
    TreeRecLog(this, "AppendLogics");
}

PseudoCost& TreeWorker::GetPseudoCost() {
    // This access is logged while the other statistics getters stay silent, so a test that calls
    // it directly adds a line to the sequence it compares.
    TreeRecLog(this, "GetPseudoCost");
    return TreeRecOf(*this).pseudoCost;
}

Inference& TreeWorker::GetInference() {
    return TreeRecOf(*this).inference;
}

BranchLog& TreeWorker::GetBranchLog() {
    return TreeRecOf(*this).branchLog;
}

PseudoCost& TreeWorker::GetPseudoCostDiff() {
    return TreeRecOf(*this).pseudoCostDiff;
}

Inference& TreeWorker::GetInferenceDiff() {
    return TreeRecOf(*this).inferenceDiff;
}

BranchLog& TreeWorker::GetBranchLogDiff() {
    return TreeRecOf(*this).branchLogDiff;
}

Logics& TreeWorker::GetNewLogics() {
    return TreeRecOf(*this).logicsDiff;
}

TvoVector<unsigned long>& TreeWorker::GetNewGlobalCuts() {
    return TreeRecOf(*this).newCutIds;
}

TvoVector<unsigned long>& TreeWorker::GetNewGlobalUserCuts() {
    return TreeRecOf(*this).newUserCutIds;
}

void TreeWorker::ClearNewGlobalCuts() {
    TreeRecOf(*this).newCutIds.clear();
}

void TreeWorker::ClearNewGlobalUserCuts() {
    TreeRecOf(*this).newUserCutIds.clear();
}

CutPool& TreeWorker::GetCutPool() {
    return TreeRecOf(*this).pool;
}

bool TreeWorker::IsCutKnown(unsigned long id) const {
    return TreeRecOf(*this).known.count(id) != 0;
}

bool TreeWorker::CutsValidate(TreeWorkerCutMethodValid kind, CutMethod method, unsigned long id, char key,
                              double lo, double up, int nz, int* idx, double* val) {
    (void)method;
    (void)key;
    (void)lo;
    (void)up;
    (void)idx;
    TreeRecordingWorker& w = TreeRecOf(*this);
    // A known id is refused without a second entry in validated. The known set is separate from
    // the pool, so accepting a cut here does not add it to the pool.
    if (w.known.count(id) != 0) return false;
    w.known.insert(id);
    // The first coefficient is read when there is one, so val may be null for nz 0. An id 7 with
    // the values 2.5 and -1 is kept with nz 2 and first value 2.5.
    w.validated.emplace_back(int(kind), id, nz, nz > 0 ? val[0] : 0.0);
    return true;
}

void TreeWorker::SetSolRootLp(const Sol<double>& s) {
    (void)s;
    TreeRecLog(this, "SetSolRootLp");
}

int BranchCut::GetNumCons() const {
    return TreeRecDriverOf(this).numCons;
}

int BranchCut::GetNumVars() const {
    return TreeRecDriverOf(this).numVars;
}

PseudoCost& BranchCut::GetPseudoCost() {
    return TreeRecDriverOf(this).pseudoCost;
}

Inference& BranchCut::GetInference() {
    return TreeRecDriverOf(this).inference;
}

BranchLog& BranchCut::GetBranchLog() {
    return TreeRecDriverOf(this).branchLog;
}

Logics& BranchCut::GetLogics() {
    return TreeRecDriverOf(this).logics;
}

bool BranchCut::HasWorkerStartValues() const {
    return TreeRecDriverOf(this).hasWeights;
}

TvoVector<double>& BranchCut::GetWorkerStartValues() {
    return TreeRecDriverOf(this).weights;
}

void BranchCut::AddLogics(Logics& l) {
    (void)l;
    // Counts the call and leaves both stores unchanged, so a test learns how often logics were
    // handed over but not which.
    ++TreeRecDriverOf(this).appendLogicsCalls;
}

// The stand-in driver holds nothing to release.
BranchCut::~BranchCut() {}

}  // namespace tvo

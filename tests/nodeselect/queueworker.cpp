// The tree worker methods the node queue uses, defined over QueueWorkerData for the tests only.
// The worker object carries no data of its own here: each method finds its record by address.
#include "nodeselect/queueworker.h"

#include <cfloat>
#include <map>

#include "memmanager/memman.h"

namespace tvo {

namespace {

// A static inside the function is built on first use, so a record can register whatever the order
// of static initialisation. The map doesn't own the records: the QueueWorkerData constructor adds
// an entry and the destructor removes it.
std::map<const TreeWorker*, QueueWorkerData*>& QueueWorkerRecords() {
    static std::map<const TreeWorker*, QueueWorkerData*> records;
    return records;
}

// A worker without a live record makes at() throw std::out_of_range, where operator[] would insert
// a null pointer to be dereferenced.
QueueWorkerData& QueueRecordOf(const TreeWorker* w) {
    return *QueueWorkerRecords().at(w);
}

// Returns its argument so that the sizes can be set inside a member initialiser, before the
// constructor of localCons receives the context. With 2 rows and 4 variables the sizes are 2, 4
// and 6.
Tools& SizedTools(Tools& tools, int cons, int vars) {
    tools.GetMem()->SetSize(cons, vars, cons + vars);
    return tools;
}

// The allocator points into the memory manager of t, so a vector built with it must be destroyed
// before that context.
template <class T>
MemStl<T> QueueWorkerAlloc(Tools& t) {
    return MemStl<T>(&t.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers);
}

}  // namespace

QueueWorkerData::QueueWorkerData(int cons, int vars)
    : tools(nullptr),
      numCons(cons),
      numVars(vars),
      localCons(SizedTools(tools, cons, vars), MemStatMipTreeWorkers),
      localVars(tools, MemStatMipTreeWorkers),
      rootLp(&tools),
      nodeLp(&tools),
      incumbent(&tools),
      pseudoCost(tools, cons, vars),
      inference(tools, cons, vars),
      branchLog(tools, cons, vars),
      fracVars(QueueWorkerAlloc<int>(tools)),
      fracBasisPos(QueueWorkerAlloc<int>(tools)),
      fracValues(QueueWorkerAlloc<double>(tools)),
      fracWidths(QueueWorkerAlloc<double>(tools)),
      fracScores(QueueWorkerAlloc<double>(tools)),
      scoreVars(QueueWorkerAlloc<int>(tools)),
      scoreCounts(QueueWorkerAlloc<long long>(tools)),
      scoreValues(QueueWorkerAlloc<double>(tools)) {
    intPrm.SetUpParams();
    dbPrm.SetUpParams();
    localCons.Expand(cons);
    localVars.Expand(vars);
    for (Sol<double>* s : {&rootLp, &nodeLp, &incumbent}) {
        s->ExpandCons(cons);
        s->ExpandVars(vars);
    }
    // Rows start continuous and free, so none of them restricts a test by default.
    for (int i = 0; i < cons; ++i) {
        localCons.GetTypesRW()[i] = TvoVarTypeCont;
        localCons.SetKeyI(i, TvoBndFr);
    }
    for (int j = 0; j < vars; ++j) SetVar(j, TvoVarTypeCont, TvoBndRa, 0.0, 10.0);
    // Slot 8 is where the fixture puts the incumbent's objective; DBL_MAX stands for no incumbent.
    statDb[8] = DBL_MAX;
    // The key is the address of the worker member, so a record must stay where it was constructed.
    // Until this line runs, the worker's methods find no record.
    QueueWorkerRecords()[&worker] = this;
}

// Without the erase, a later lookup at the same address would reach a destroyed record.
QueueWorkerData::~QueueWorkerData() {
    QueueWorkerRecords().erase(&worker);
}

// Both bounds are stored whatever the key is, so the caller keeps key and bounds consistent.
void QueueWorkerData::SetVar(int j, char type, char key, double lo, double up) {
    localVars.GetTypesRW()[j] = type;
    localVars.SetKeyI(j, key);
    localVars.SetLoI(j, lo);
    localVars.SetUpI(j, up);
}

// Kept apart from fracVars and fracValues: the list reaches the code under test only through
// GetFracList. Entries pair up by position, so both vectors need the same length.
void QueueWorkerData::SetFracList(const std::vector<int>& vars, const std::vector<double>& fractions) {
    listVars = vars;
    listFractions = fractions;
}

int TreeWorker::GetNumCons() const {
    return QueueRecordOf(this).numCons;
}
// Row capacity equals the current row count, which leaves no spare rows.
int TreeWorker::GetMaxRows() const {
    return QueueRecordOf(this).numCons;
}
int TreeWorker::GetMaxCols() const {
    return QueueRecordOf(this).numVars;
}
Param<int>& TreeWorker::GetIntParam() {
    return QueueRecordOf(this).intPrm;
}
Param<double>& TreeWorker::GetDbParam() {
    return QueueRecordOf(this).dbPrm;
}
// Like the getters below, this hands out the record's own object, so what the queue writes through
// it is visible to the test and the reference lasts as long as the record.
RowColData& TreeWorker::GetLocalCons() {
    return QueueRecordOf(this).localCons;
}
RowColData& TreeWorker::GetLocalVars() {
    return QueueRecordOf(this).localVars;
}
Sol<double>& TreeWorker::GetSolRootLp() {
    return QueueRecordOf(this).rootLp;
}
Sol<double>& TreeWorker::GetSolNodeLp() {
    return QueueRecordOf(this).nodeLp;
}
Sol<double>& TreeWorker::GetIncumbent() {
    return QueueRecordOf(this).incumbent;
}
PseudoCost& TreeWorker::GetPseudoCost() {
    return QueueRecordOf(this).pseudoCost;
}
Inference& TreeWorker::GetInference() {
    return QueueRecordOf(this).inference;
}
BranchLog& TreeWorker::GetBranchLog() {
    return QueueRecordOf(this).branchLog;
}
TvoVector<int>& TreeWorker::GetFracVars() {
    return QueueRecordOf(this).fracVars;
}
TvoVector<int>& TreeWorker::GetFracBasisPos() {
    return QueueRecordOf(this).fracBasisPos;
}
TvoVector<double>& TreeWorker::GetFracValues() {
    return QueueRecordOf(this).fracValues;
}
TvoVector<double>& TreeWorker::GetFracWidths() {
    return QueueRecordOf(this).fracWidths;
}
TvoVector<double>& TreeWorker::GetFracScores() {
    return QueueRecordOf(this).fracScores;
}
TvoVector<int>& TreeWorker::GetScoreVars() {
    return QueueRecordOf(this).scoreVars;
}
TvoVector<long long>& TreeWorker::GetScoreCounts() {
    return QueueRecordOf(this).scoreCounts;
}
TvoVector<double>& TreeWorker::GetScoreValues() {
    return QueueRecordOf(this).scoreValues;
}

// Serves the preset list in its given order, since shuffle is ignored, which keeps results
// reproducible. Variables {2, 5} with fractions {0.5, 0.25} give positions {0, 0}, widths {1, 1},
// scores {0, 0} and sum 0.75. An empty list empties the vectors and gives sum 0.
void TreeWorker::GetFracList(TvoVector<int>& vars, TvoVector<int>& basisPos, TvoVector<double>& fractions,
                             TvoVector<double>& widths, TvoVector<double>& scores, double& sum,
                             bool shuffle) {
    (void)shuffle;
    QueueWorkerData& d = QueueRecordOf(this);
    ++d.fracListCalls;
    const size_t n = d.listVars.size();
    // Copies, so the caller may reorder or cut its vectors and the next call still serves the full
    // preset list.
    vars.assign(d.listVars.begin(), d.listVars.end());
    fractions.assign(d.listFractions.begin(), d.listFractions.end());
    basisPos.assign(n, 0);
    widths.assign(n, 1.0);
    scores.assign(n, 0.0);
    sum = 0.0;
    for (double f : d.listFractions) sum += f;
}

const Node* TreeWorker::GetNode() const {
    return QueueRecordOf(this).node;
}
Node* TreeWorker::GetNodeRW() {
    return QueueRecordOf(this).node;
}
// The item is used directly as an array index, without a range check, and withBase has no effect
// on the value.
long long TreeWorker::StatGetInt(TreeWorkerStatItemInt item, bool withBase) {
    (void)withBase;
    return QueueRecordOf(this).statInt[static_cast<int>(item)];
}
double TreeWorker::StatGetDb(TreeWorkerStatItemDb item) {
    return QueueRecordOf(this).statDb[static_cast<int>(item)];
}
// Jumps straight to target, which must not be null, without walking the tree path or applying
// branching bounds: localVars stays as the test set it. A move to node 7 is logged as "MoveSerial
// 7".
void TreeWorker::MoveSerial(Node* target, bool flag1, bool flag2) {
    (void)flag1;
    (void)flag2;
    QueueWorkerData& d = QueueRecordOf(this);
    d.calls.push_back("MoveSerial " + std::to_string(target->GetId()));
    d.node = target;
}
// Only logged, in the same list as the moves, so a test can check the order of dive switches and
// moves.
void TreeWorker::SetDiving(bool diving) {
    QueueRecordOf(this).calls.push_back(std::string("SetDiving ") + (diving ? "1" : "0"));
}

}  // namespace tvo

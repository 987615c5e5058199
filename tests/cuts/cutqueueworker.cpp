// The tree worker methods the cut queue uses, defined over CutQueueWorkerData for the tests only.
// The worker object carries no data of its own here: each method finds its record by address.
#include "cuts/cutqueueworker.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>

#include "cuts/coeff.h"
#include "cuts/flow.h"
#include "cuts/gomory.h"
#include "cuts/implied.h"
#include "cuts/knapsack.h"
#include "cuts/mir.h"
#include "memmanager/memman.h"
#include "tools/helperbounds.h"

namespace tvo {

namespace {

// Backs a tree worker with a small in-memory problem, so that cut code can run without a search
// tree. The record's constructor sizes the tools, fills bounds, permutations and matrices, and
// last enters itself in a static map under its worker's address; the destructor takes the entry
// out again. Worker methods look the record up there and mostly return references into it, so what
// a test writes is what the cut code reads. Bound changes, appended cuts and several calls are
// logged or counted for the test to check. New rows show in the matrices only after BuildMatrices.
std::map<const TreeWorker*, CutQueueWorkerData*>& WorkerRecords() {
    static std::map<const TreeWorker*, CutQueueWorkerData*> records;
    return records;
}

// A worker without a record makes at() throw std::out_of_range instead of creating an empty entry.
// The map is keyed by a const pointer but holds a mutable record, so const worker methods can use
// it too.
CutQueueWorkerData& RecordOf(const TreeWorker* w) {
    return *WorkerRecords().at(w);
}

// Returns its argument so that the work memory can be sized inside the constructor's initializer
// list, before globalVars is built on these tools.
Tools& SizeTools(Tools& tools, int cons, int vars) {
    tools.GetMem()->SetSize(cons, vars, cons + vars);
    return tools;
}

// Fills the parameters within the initializer list, so the domain propagation receives them
// already set up.
Param<double>* SetUpDb(Param<double>& db) {
    db.SetUpParams();
    return &db;
}

MemStl<int> IntAlloc(Tools& t) {
    return MemStl<int>(&t.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers);
}
MemStl<double> DbAlloc(Tools& t) {
    return MemStl<double>(&t.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers);
}

void SetItem(RowColData& d, int i, char type, char key, double lo, double up) {
    d.GetTypesRW()[i] = type;
    d.SetKeyI(i, key);
    d.SetLoI(i, lo);
    d.SetUpI(i, up);
}

}  // namespace

// Starts from a problem that restricts little: continuous columns in [-10, 10] and free, empty
// rows. The propagation object is handed addresses of row data, column data and matrices that get
// their size and content only in the body below.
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
      prop(&tools, cons, vars, &globalCons, &globalVars, 0.0, &lpByCol, &matByRow, SetUpDb(db)),
      logics(&tools, cons, vars),
      localLogics(&tools, cons, vars),
      globalCons(tools, MemStatMipTreeWorkers),
      localCons(tools, MemStatMipTreeWorkers),
      localVars(tools, MemStatMipTreeWorkers),
      rowIdx(cons),
      rowVal(cons),
      matByRow(tools, MemStatMipTreeWorkers),
      numConsLp(cons),
      numVarsLp(vars),
      lpCons(tools, MemStatMipTreeWorkers),
      lpVars(tools, MemStatMipTreeWorkers),
      lpByCol(tools, MemStatMipTreeWorkers),
      lpByRow(tools, MemStatMipTreeWorkers),
      lpSol(&tools),
      permVars(IntAlloc(tools)),
      invPermVars(IntAlloc(tools)),
      permCons(IntAlloc(tools)),
      fracVars(IntAlloc(tools)),
      fracBasisPos(IntAlloc(tools)),
      fracValues(DbAlloc(tools)),
      fracWidths(DbAlloc(tools)),
      fracScores(DbAlloc(tools)),
      varMinBnd(vars, DBL_MAX),
      varMaxBnd(vars, -DBL_MAX),
      randomOrderPos(IntAlloc(tools)) {
    intPrm.SetUpParams();
    globalVars.Expand(vars);
    localVars.Expand(vars);
    lpVars.Expand(vars);
    globalCons.Expand(cons);
    localCons.Expand(cons);
    lpCons.Expand(cons);
    nodeLp.ExpandVars(vars);
    nodeLp.ExpandCons(cons);
    lpSol.ExpandVars(vars);
    lpSol.ExpandCons(cons);
    // The column order in the LP starts as the identity, so an LP position and a column index are
    // the same until a test changes permVars.
    for (int j = 0; j < vars; ++j) {
        SetVar(j, TvoVarTypeCont, TvoBndRa, -10, 10);
        permVars.push_back(j);
        invPermVars.push_back(j);
    }
    for (int i = 0; i < cons; ++i) {
        SetItem(globalCons, i, TvoVarTypeCont, TvoBndFr, 0, 0);
        SetItem(localCons, i, TvoVarTypeCont, TvoBndFr, 0, 0);
        SetItem(lpCons, i, TvoVarTypeCont, TvoBndFr, 0, 0);
    }
    // These row lengths stay at 1 when SetCons stores a longer row; a test that depends on them
    // has to write them itself.
    for (int i = 0; i < cons; ++i) {
        prop.GetRowLengths()[i] = 1;
        permCons.push_back(i);
    }
    BuildMatrices();
    FillCutPrm(1, vars);
    // Registration comes last, so the worker's methods find a record only once it is completely
    // filled. Before this line they would throw.
    WorkerRecords()[&worker] = this;
}

CutQueueWorkerData::~CutQueueWorkerData() {
    // What the worker's clean-up does with the generator objects of these families.
    delete static_cast<CutsImplied*>(slots[CutMethodImpliedBnd]);
    // The slots are untyped pointers, and delete needs the real type to run the right destructor.
    // Deleting a null slot does nothing.
    delete static_cast<CutsCoeff*>(slots[CutMethodTightCoeff]);
    delete static_cast<CutsKnapSack*>(slots[CutMethodKnapsackCover]);
    delete static_cast<CutsGomory*>(slots[CutMethodGomory]);
    delete static_cast<CutsCgMir*>(slots[CutMethodMir]);
    delete static_cast<CutsFlow*>(slots[CutMethodFlow]);
    // The map holds a plain pointer to this record. Left in place, the entry would dangle and
    // could be found by a later worker at the same address.
    WorkerRecords().erase(&worker);
}

// Writes the global, local and LP copies together, so they start out equal; the bound updates of
// the worker change only the global or the local one.
void CutQueueWorkerData::SetVar(int j, char type, char key, double lo, double up) {
    SetItem(globalVars, j, type, key, lo, up);
    SetItem(localVars, j, type, key, lo, up);
    SetItem(lpVars, j, type, key, lo, up);
}

// Code may read the point through the node LP solution or through the LP solution, so both get the
// value.
void CutQueueWorkerData::SetValue(int j, double x) {
    nodeLp.ModifyXx()[j] = x;
    lpSol.ModifyXx()[j] = x;
}

// Replaces the row's bounds at once but only stores its entries. The matrices keep the old row
// until BuildMatrices runs, so several rows can be set before one rebuild.
void CutQueueWorkerData::SetCons(int i, char key, double lo, double up, const std::vector<int>& idx,
                                 const std::vector<double>& val) {
    SetItem(globalCons, i, TvoVarTypeCont, key, lo, up);
    SetItem(localCons, i, TvoVarTypeCont, key, lo, up);
    SetItem(lpCons, i, TvoVarTypeCont, key, lo, up);
    rowIdx[i] = idx;
    rowVal[i] = val;
}

// Turns the stored rows into columns and derives both row-wise matrices from them by transposing,
// so the three matrices agree on every entry.
void CutQueueWorkerData::BuildMatrices() {
    Matrix cols(tools, MemStatMipTreeWorkers);
    cols.ApiAppendEmptyCons(numCons);
    std::vector<std::vector<int>> colIdx(numVars);
    std::vector<std::vector<double>> colVal(numVars);
    // Starting at 1 gives a problem without entries the same cut limits as one with rows of a
    // single entry.
    std::size_t longest = 1;
    for (int i = 0; i < numCons; ++i) {
        longest = std::max(longest, rowIdx[i].size());
        // Rows are visited in rising order, so each column lists its rows sorted. With row 0 on
        // columns 0 and 2 and row 1 on column 2, column 2 receives rows 0 and 1.
        for (std::size_t p = 0; p < rowIdx[i].size(); ++p) {
            colIdx[rowIdx[i][p]].push_back(i);
            colVal[rowIdx[i][p]].push_back(rowVal[i][p]);
        }
    }
    for (int j = 0; j < numVars; ++j)
        cols.ApiAppendVar(static_cast<int>(colIdx[j].size()), colIdx[j].data(), colVal[j].data());
    cols.ApiApplyCache();
    matByRow.ApiTransposeCopy(cols, false);
    lpByRow.ApiTransposeCopy(cols, false);
    // The swap must follow both transposes, because afterwards cols holds the former content of
    // lpByCol.
    lpByCol.Swap(cols);
    // The nonzero limits depend on the longest row and have to follow the new rows.
    FillCutPrm(static_cast<int>(longest), numVars);
}

// The two buffers are reused for all cuts, so only the first nz entries belong to the current one.
// They hold numVars entries, which is the most a cut without repeated variables can need.
std::vector<CutQueueWorkerData::PoolCut> CutQueueWorkerData::Cuts(CutPool& p) {
    std::vector<PoolCut> out;
    std::vector<int> idx(numVars);
    std::vector<double> val(numVars);
    for (int i = 0; i < p.GetNumCuts(); ++i) {
        PoolCut c;
        int nz = 0;
        p.GetCutI(i, c.key, c.lo, c.up, nz, idx.data(), val.data());
        c.idx.assign(idx.begin(), idx.begin() + nz);
        c.val.assign(val.begin(), val.begin() + nz);
        out.push_back(c);
    }
    return out;
}

// Global cuts come first and local ones after them. Cuts of the user pool are not included.
std::vector<CutQueueWorkerData::PoolCut> CutQueueWorkerData::AllCuts() {
    std::vector<PoolCut> all = Cuts(pool);
    if (localPoolStore) {
        const std::vector<PoolCut> local = Cuts(*localPoolStore);
        all.insert(all.end(), local.begin(), local.end());
    }
    return all;
}

void CutQueueWorkerData::FillCutPrm(int longestRow, int numVarsForDefaults) {
    const int L = longestRow;
    const int V = numVarsForDefaults;
    // The root limit grows with row length and column count above a floor of 5000. For L = 600 and
    // V = 100 it is max(5000, 6000) + 20 = 6020.
    const long long maxNzRoot = std::max(5000, 10 * L) + static_cast<int>(0.2 * V);
    // The node limit uses a fifth of the row term and a floor of 100. The same sizes give max(100,
    // 1200) + 5 = 1205, and L = 1 with V = 4 gives 100 + 0.
    const long long maxNzNode = std::max(100, static_cast<int>(10 * L * 0.2)) + static_cast<int>(0.05 * V);
    //                        0    1    2    3     4  5    6    7   8  9 10 11 12 13
    const long long rows[13][14] = {
        {},
        {100, 3, 100, 500, 0, 2, 100, 100, 10, 0, 1, 5, 1, 1},
        {},
        {100, 3, 100, 500, 0, 0, 100, 100, 10, 0, 1, 5, 1, 1},
        {100, 100, 100, 500, 0, 2, 100, 100, 50, 0, 1, 5, 1, 1},
        {10, 100, 100, 1000, 0, 0, 100, 100, 10, 0, 1, 5, 1, 1},
        {10, 100, 100, 1000, 0, 0, 100, 100, 10, 0, 1, 5, 1, 1},
        {100, 3, 100, 500, 0, 2, 100, 100, 10, 0, 1, 5, 1, 1},
        {10, 100, 100, 1000, 0, 0, 100, 100, 0, 0, 1, 5, 1, 1},
        {10, 100, 100, 1000, 0, 0, 100, 100, 10, 0, 1, 5, 1, 1},
        {10, 100, 100, 10, 0, 0, 100, 100, 10, 0, 1, 5, 1, 1},
        {10, 100, 100, 100, 0, 0, 100, 100, 10, 0, 1, 5, 1, 1},
        {10, 100, 100, 1000, 0, 0, 100, 100, 10, 0, 1, 5, 1, 1},
    };
    for (int f = 0; f < 13; ++f) {
        // The rows of these two families are empty, and skipping them leaves their parameters as
        // they were instead of overwriting them with zeros.
        if (f == 0 || f == 2) continue;
        for (int k = 0; k < 14; ++k) cutPrmInt[f][k] = rows[f][k];
        // Columns 4 and 9 are zero in the table because they depend on the problem size; they must
        // be set after the copy or it would erase them.
        cutPrmInt[f][4] = maxNzRoot;
        cutPrmInt[f][9] = maxNzNode;
        const double db[6] = {0.2, 0.1, 100000, 1e-5, 0.999, 0.001};
        std::copy(db, db + 6, cutPrmDb[f]);
    }
}

Param<int>& TreeWorker::GetIntParam() {
    return RecordOf(this).intPrm;
}

// Builds the node at the first request and again whenever the test has changed nodeId. A rebuild
// destroys the former node, so a pointer from an earlier call is then no longer valid.
const Node* TreeWorker::GetNode() const {
    CutQueueWorkerData& d = RecordOf(this);
    if (!d.hasNode) return nullptr;
    if (!d.node || d.node->GetId() != d.nodeId)
        d.node.reset(new Node(d.tools, d.nodeId, TvoNodeTypeProcess, nullptr, 0.0, false));
    return d.node.get();
}

// Without a node the answer is false, even if the root flag is set.
bool TreeWorker::IsRootNode() const {
    const CutQueueWorkerData& d = RecordOf(this);
    return d.hasNode && d.root;
}

long long TreeWorker::StatGetInt(TreeWorkerStatItemInt item, bool) {
    return RecordOf(this).statInt[item];
}

double TreeWorker::StatGetDb(TreeWorkerStatItemDb item) {
    return RecordOf(this).statDb[item];
}

// No time is measured; starts and stops are counted per timer, so a test can check that they pair
// up.
void TreeWorker::StartTimer(int i) {
    ++RecordOf(this).timerStarts[i];
}

void TreeWorker::StopTimer(int i) {
    ++RecordOf(this).timerStops[i];
}

long long TreeWorker::CutPrmGetInt(CutMethod method, int item) {
    return RecordOf(this).cutPrmInt[method][item];
}

double TreeWorker::CutPrmGetDb(CutMethod method, int item) {
    return RecordOf(this).cutPrmDb[method][item];
}

long long TreeWorker::CutStatGetInt(CutMethod method, int item) {
    return RecordOf(this).cutStatInt[method][item];
}

void TreeWorker::CutStatIncInt(CutMethod method, int item, long long delta) {
    RecordOf(this).cutStatInt[method][item] += delta;
}

void TreeWorker::CutStatSetInt(CutMethod method, int item, long long value) {
    RecordOf(this).cutStatInt[method][item] = value;
}

void TreeWorker::CutStatSetDb(CutMethod method, int item, double value) {
    RecordOf(this).cutStatDb[method][item] = value;
}

void* TreeWorker::GetCutGenerator(CutMethod method) {
    return RecordOf(this).slots[method];
}

// The record takes over the generator and deletes it in its destructor; the destroy callback
// passed in is ignored. With slotsDropStores set nothing is kept, so the next GetCutGenerator does
// not return this generator and the record will not delete it.
void TreeWorker::StoreCutGenerator(CutMethod method, void* generator, WorkObjectDestroy) {
    CutQueueWorkerData& d = RecordOf(this);
    if (!d.slotsDropStores) d.slots[method] = generator;
}

Logics& TreeWorker::GetLogics() {
    return RecordOf(this).logics;
}

Logics& TreeWorker::GetLocalLogics() {
    return RecordOf(this).localLogics;
}

RowColData& TreeWorker::GetGlobalCons() {
    return RecordOf(this).globalCons;
}

RowColData& TreeWorker::GetLocalCons() {
    return RecordOf(this).localCons;
}

RowColData& TreeWorker::GetLocalVars() {
    return RecordOf(this).localVars;
}

Matrix& TreeWorker::GetMatrixByRow() {
    return RecordOf(this).matByRow;
}

int TreeWorker::GetMaxRows() const {
    return RecordOf(this).numCons;
}

int TreeWorker::GetMaxCols() const {
    return RecordOf(this).numVars;
}

int TreeWorker::GetNumConsLp() const {
    return RecordOf(this).numConsLp;
}

int TreeWorker::GetNumVarsLp() const {
    return RecordOf(this).numVarsLp;
}

RowColData& TreeWorker::GetLpCons() {
    return RecordOf(this).lpCons;
}

RowColData& TreeWorker::GetLpVars() {
    return RecordOf(this).lpVars;
}

Matrix& TreeWorker::GetLpMatrixByCol() {
    return RecordOf(this).lpByCol;
}

Matrix& TreeWorker::GetLpMatrixByRow() {
    return RecordOf(this).lpByRow;
}

Sol<double>& TreeWorker::GetLpSol() {
    return RecordOf(this).lpSol;
}

const TvoVector<int>& TreeWorker::GetLpPermVars() const {
    return RecordOf(this).permVars;
}

const TvoVector<int>& TreeWorker::GetLpPermCons() const {
    return RecordOf(this).permCons;
}

const TvoVector<int>& TreeWorker::GetLpInvPermVars() const {
    CutQueueWorkerData& d = RecordOf(this);
    // A column outside the node LP maps at or beyond the node LP's column count.
    d.invPermVars.assign(d.numVars, d.numVars);
    // The inverse is derived again at each call, so a test needs to change permVars only. With
    // four columns and permVars = {2, 0} the result is {1, 4, 0, 4}: columns 1 and 3 are not in
    // the LP.
    for (size_t k = 0; k < d.permVars.size(); ++k) d.invPermVars[d.permVars[k]] = static_cast<int>(k);
    return d.invPermVars;
}

// The test fills the list itself; the rebuild only counts.
void TreeWorker::GetFracList(TvoVector<int>&, TvoVector<int>&, TvoVector<double>&, TvoVector<double>&,
                             TvoVector<double>&, double& sum, bool) {
    // The list arguments stay untouched, so whatever the test put into the fractional lists
    // survives the call.
    ++RecordOf(this).fracListCalls;
    sum = 0;
}

TvoVector<int>& TreeWorker::GetFracVars() {
    return RecordOf(this).fracVars;
}

TvoVector<int>& TreeWorker::GetFracBasisPos() {
    return RecordOf(this).fracBasisPos;
}

TvoVector<double>& TreeWorker::GetFracValues() {
    return RecordOf(this).fracValues;
}

TvoVector<double>& TreeWorker::GetFracWidths() {
    return RecordOf(this).fracWidths;
}

TvoVector<double>& TreeWorker::GetFracScores() {
    return RecordOf(this).fracScores;
}

// The constructor starts this at DBL_MAX and the maximum at -DBL_MAX, so the first real value
// replaces either one in a min or max comparison.
double TreeWorker::GetVarMinBnd(int j) const {
    return RecordOf(this).varMinBnd[j];
}

double TreeWorker::GetVarMaxBnd(int j) const {
    return RecordOf(this).varMaxBnd[j];
}

namespace {

// Tightens one side of column item - numCons in d; true when it moved by more than 1e-9.
bool TightenSide(CutQueueWorkerData& w, RowColData& d, bool global, bool lower, int item, double& value) {
    // Items number the rows first and the columns after them. With two rows, item 3 is column 1; a
    // row item would give a negative index here.
    const int j = item - w.numCons;
    const char key = d.GetKeys()[j];
    bool changed = false;
    if (lower) {
        // A side that does not exist yet accepts any value. An existing one must improve by more
        // than 1e-9: against a lower bound of -10, the value -10 + 5e-10 is ignored.
        if (!HasLoBound(key) || value > d.GetLos()[j] + 1e-9) {
            d.SetLoI(j, value);
            // The key gains the new side: upper becomes ranged, free becomes lower, and ranged or
            // fixed stay as they are.
            d.SetKeyI(j, key == TvoBndUp || key == TvoBndRa ? TvoBndRa
                         : key == TvoBndFx                  ? TvoBndFx
                                                            : TvoBndLo);
            changed = true;
        }
        // The caller gets back the bound now in force, so a rejected value is replaced by the
        // tighter one already stored.
        value = d.GetLos()[j];
    } else {
        if (!HasUpBound(key) || value < d.GetUps()[j] - 1e-9) {
            d.SetUpI(j, value);
            d.SetKeyI(j, key == TvoBndLo || key == TvoBndRa ? TvoBndRa
                         : key == TvoBndFx                  ? TvoBndFx
                                                            : TvoBndUp);
            changed = true;
        }
        value = d.GetUps()[j];
    }
    // Calls that change nothing are logged as well, and the logged value is the bound after the
    // call, not the one requested.
    w.boundCalls.push_back({global, lower, item, value, changed});
    return changed;
}

}  // namespace

bool TreeWorker::UpdateGlobalLoBnd(int item, double& lo, bool) {
    CutQueueWorkerData& d = RecordOf(this);
    return TightenSide(d, d.globalVars, true, true, item, lo);
}

bool TreeWorker::UpdateGlobalUpBnd(int item, double& up, bool) {
    CutQueueWorkerData& d = RecordOf(this);
    return TightenSide(d, d.globalVars, true, false, item, up);
}

bool TreeWorker::UpdateLocalLoBnd(int item, double& lo, bool alsoGlobal, bool, bool, bool) {
    CutQueueWorkerData& d = RecordOf(this);
    bool changed = false;
    // The global step runs first and may rewrite lo, so the local copy is tested against the
    // global result. With global lower bound 3, local 0 and lo = 2, the global step returns 3 and
    // the local bound rises to 3.
    if (alsoGlobal) changed = UpdateGlobalLoBnd(item, lo, true);
    return TightenSide(d, d.localVars, false, true, item, lo) || changed;
}

bool TreeWorker::UpdateLocalUpBnd(int item, double& up, bool alsoGlobal, bool, bool, bool) {
    CutQueueWorkerData& d = RecordOf(this);
    bool changed = false;
    if (alsoGlobal) changed = UpdateGlobalUpBnd(item, up, true);
    // The local call stands to the left of the || so that it runs even when the global bound has
    // already changed; the other order would skip it.
    return TightenSide(d, d.localVars, false, false, item, up) || changed;
}

bool TreeWorker::CutsAppend(TreeWorkerCutMethodValid valid, CutMethod method, unsigned long& id, char key,
                            double lo, double up, int nz, int* idx, double* val, bool) {
    CutQueueWorkerData& d = RecordOf(this);
    // Validity values from TreeWorkerCutMethodValidLocal upwards go to the local pool and lower
    // ones to the global pool.
    CutPool& p = valid >= TreeWorkerCutMethodValidLocal ? d.LocalPool() : d.pool;
    // A refused cut leaves id untouched and is not entered in the appended log.
    if (!p.Append(method, key, lo, up, nz, idx, val, 0, false, 1e-16, 1e-8, 1e-6)) return false;
    // No id is prescribed in the call above, so it is read back from the last cut in the pool.
    id = p.GetCutId(p.GetNumCuts() - 1);
    d.appended.push_back({valid, method});
    return true;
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

bool TreeWorker::IsCutInValid(unsigned long id) const {
    return RecordOf(this).invalid.count(id) > 0;
}

DomainPropagation& TreeWorker::GetDomainPropagation() {
    return RecordOf(this).prop;
}

// --- what the tableau and aggregation rounds read ---------------------------------------------

Lu<double>& TreeWorker::GetLu() {
    CutQueueWorkerData& d = RecordOf(this);
    // The factorization is created at the first request with the LP row count of that moment; a
    // later change of numConsLp does not resize it.
    if (!d.lu) {
        d.lu = std::make_unique<Lu<double>>(&d.tools, nullptr);
        d.lu->SetDim(d.numConsLp);
        for (int i = 0; i < d.numConsLp; ++i) d.lu->GetDualWeights()[i] = 1.0;
    }
    return *d.lu;
}

void TreeWorker::ComGetInvRowB(int r, SparseVector<double, false>& out) {
    CutQueueWorkerData& d = RecordOf(this);
    // The output is cleared first, so entries of a former row cannot remain. Without a function
    // supplied by the test, row r is the unit vector, as for an identity basis.
    out.Clear();
    if (d.invRowB)
        d.invRowB(r, out);
    else
        out.AddIdx(r, 1.0);
}

const TvoVector<int>& TreeWorker::GetShuffleInvPerm() const {
    CutQueueWorkerData& d = RecordOf(this);
    // The list covers rows and columns and is the identity, so the order is the same in every run
    // instead of shuffled. It only grows and is filled at first use.
    const size_t n = static_cast<size_t>(GetMaxRows()) + d.numVars;
    while (d.randomOrderPos.size() < n) d.randomOrderPos.push_back(static_cast<int>(d.randomOrderPos.size()));
    return d.randomOrderPos;
}

void TreeWorker::ValidateSolAndLu(bool) {
    // Nothing is validated here; the count lets a test see how often the cut code asked for it.
    ++RecordOf(this).validateCalls;
}

bool TreeWorker::GetDualValid() {
    return RecordOf(this).dualValid;
}

// Adds the squares over the stored LP row, so entries 3 and 4 give 25, and an empty row gives 0.
// Fixed columns count as well.
double TreeWorker::GetLpRowSquaredNorm(int r) {
    const Matrix& rows = RecordOf(this).lpByRow;
    double sq = 0;
    for (int p = 0; p < rows.GetVecLen(r); ++p) sq += rows.GetVecVal(r)[p] * rows.GetVecVal(r)[p];
    return sq;
}

}  // namespace tvo

/*
 * Sets up a worker's data for one cut round and reads back what the round produced. The setters
 * write the same values into several copies of the problem, while rows are only stored until
 * BuildMatrices turns them into the four matrices, so that call has to follow the last SetCons. A
 * test then either gives the point by hand or has the node LP solved or factored, which also
 * refreshes the fractional list. The fixture owns the nodes the worker points to, and each change
 * of node keeps that pointer valid. After the round, the cuts are copied out of the global and
 * local pools.
 */
#include "cuts/cutworkerfixture.h"

#include <algorithm>

#include "cuts/cutround.h"

namespace tvo {

namespace {

// The objective is left alone, so SetVar and SetObj can come in either order.
void SetItem(RowColData& d, int i, char type, char key, double lo, double up) {
    d.GetTypesRW()[i] = type;
    d.SetKeyI(i, key);
    d.SetLoI(i, lo);
    d.SetUpI(i, up);
}

}  // namespace

CutWorkerProblem::CutWorkerProblem(int cons, int vars) {
    Build(std::vector<LpItem>(static_cast<std::size_t>(cons), LpItem{TvoBndFr, 0, 0, 0}),
          std::vector<LpItem>(static_cast<std::size_t>(vars), LpItem{TvoBndRa, -10, 10, 0}), Dense());
}

// Members are initialized in the order the class declares them: the problem, the worker made from
// it, the references into that worker, and last the root node, which needs tools.
CutWorkerFixture::CutWorkerFixture(int cons, int vars)
    : problem(cons, vars),
      owned(MakeWorker(problem, problem.queue)),
      worker(*owned),
      tools(worker.GetTools()),
      numCons(cons),
      numVars(vars),
      db(worker.GetDbParam()),
      intPrm(worker.GetIntParam()),
      globalVars(worker.GetGlobalVars()),
      globalCons(worker.GetGlobalCons()),
      localCons(worker.GetLocalCons()),
      localVars(worker.GetLocalVars()),
      lpCons(worker.GetLpCons()),
      lpVars(worker.GetLpVars()),
      nodeLp(worker.GetSolNodeLp()),
      lpSol(worker.GetLpSol()),
      pool(worker.GetCutPool()),
      user(worker.GetCutPoolUser()),
      prop(worker.GetDomainPropagation()),
      logics(worker.GetLogics()),
      localLogics(worker.GetLocalLogics()),
      matByCol(worker.GetMatrixByCol()),
      matByRow(worker.GetMatrixByRow()),
      lpByCol(worker.GetLpMatrixByCol()),
      lpByRow(worker.GetLpMatrixByRow()),
      fracVars(worker.GetFracVars()),
      fracBasisPos(worker.GetFracBasisPos()),
      fracValues(worker.GetFracValues()),
      fracWidths(worker.GetFracWidths()),
      fracScores(worker.GetFracScores()),
      rowIdx(static_cast<std::size_t>(cons)),
      rowVal(static_cast<std::size_t>(cons)),
      root_(new Node(tools, 0, TvoNodeTypeProcess, nullptr, 0.0, false)) {
    TreeWorkerTestPeer::SetTiming(worker, true);
    // The mark is taken once timing is on; CutTimerStarted later compares against it.
    cutTimerMark_ = TreeWorkerTestPeer::TimerMark(worker, CutTimerSlot);
    worker.SetNode(root_.get());
    for (int i = 0; i < cons; ++i) prop.GetRowLengths()[i] = 1;
}

CutWorkerFixture::~CutWorkerFixture() {
    // Members are destroyed in reverse order, so both nodes go before the worker. Detaching it
    // first keeps it from holding a pointer to a deleted node.
    worker.SetNode(nullptr);
    DropBelow();
}

// A node below the root leaves the root's child list before it goes, as the tree's own nodes do.
void CutWorkerFixture::DropBelow() {
    if (below_ == nullptr) return;
    // The parent must still exist here, so this runs before root_ is destroyed.
    below_->RemoveFromParent(false);
    below_.reset();
}

void CutWorkerFixture::SetVar(int j, char type, char key, double lo, double up) {
    // Index j is also used as the node-LP position, which stands for another problem column once
    // SetLpCols has set a permutation that moves it.
    for (RowColData* d : {&globalVars, &localVars, &lpVars}) SetItem(*d, j, type, key, lo, up);
}

void CutWorkerFixture::SetValue(int j, double x) {
    nodeLp.ModifyXx()[j] = x;
    lpSol.ModifyXx()[j] = x;
}

void CutWorkerFixture::SetObj(int j, double c) {
    for (RowColData* d : {&globalVars, &localVars, &lpVars}) d->SetObjI(j, c);
}

void CutWorkerFixture::SetCons(int i, char key, double lo, double up, const std::vector<int>& idx,
                               const std::vector<double>& val) {
    for (RowColData* d : {&globalCons, &localCons, &lpCons}) SetItem(*d, i, TvoVarTypeCont, key, lo, up);
    // A second call for the same row replaces its entries. Both vectors need the same length,
    // because BuildMatrices walks val by the size of idx.
    rowIdx[static_cast<std::size_t>(i)] = idx;
    rowVal[static_cast<std::size_t>(i)] = val;
}

void CutWorkerFixture::BuildMatrices() {
    Matrix cols(tools, MemStatMipTreeWorkers);
    // The rows have to exist before columns with entries in them are appended.
    cols.ApiAppendEmptyCons(numCons);
    std::vector<std::vector<int>> colIdx(static_cast<std::size_t>(numVars));
    std::vector<std::vector<double>> colVal(static_cast<std::size_t>(numVars));
    for (int i = 0; i < numCons; ++i) {
        const auto r = static_cast<std::size_t>(i);
        for (std::size_t p = 0; p < rowIdx[r].size(); ++p) {
            // Going through the rows in order gives each column ascending row indices. Row 0 with
            // idx {0, 2} and val {5, 1} adds (0, 5) to column 0 and (0, 1) to column 2.
            colIdx[static_cast<std::size_t>(rowIdx[r][p])].push_back(i);
            colVal[static_cast<std::size_t>(rowIdx[r][p])].push_back(rowVal[r][p]);
        }
    }
    for (int j = 0; j < numVars; ++j) {
        const auto c = static_cast<std::size_t>(j);
        cols.ApiAppendVar(static_cast<int>(colIdx[c].size()), colIdx[c].data(), colVal[c].data());
    }
    cols.ApiApplyCache();
    matByRow.ApiTransposeCopy(cols, false);
    lpByRow.ApiTransposeCopy(cols, false);
    matByCol.ApiCopy(cols);
    lpByCol.ApiCopy(cols);
    // Comes last because the cut settings depend on the longest row, which the new matrices
    // determine.
    worker.CutPrmInit();
}

bool CutWorkerFixture::SolveNodeLp() {
    // When the LP is not optimal, the fractional list keeps its earlier content.
    if (SolveWorkerNodeLp(worker) != OptimizeRetOptimal) return false;
    ListFractional();
    return true;
}

void CutWorkerFixture::FactorNodeLpBasis() {
    TreeWorkerTestPeer::SetFlags(worker, true, true, false);
    worker.ValidateSolAndLu(true);
    ListFractional();
}

// A head entry below rows is the slack of that row, and rows + j is column j. With 3 rows and cols
// {1} the head goes from {0, 1, 2} to {4, 1, 2}, so the slack of row 0 leaves the basis. cols may
// hold at most rows entries.
void CutWorkerFixture::SetBasicColumns(const std::vector<int>& cols) {
    const int rows = worker.GetNumConsLp();
    int* head = lpSol.ModifyBasisHead();
    for (int r = 0; r < rows; ++r) head[r] = r;
    for (std::size_t k = 0; k < cols.size(); ++k) head[k] = rows + cols[k];
}

void CutWorkerFixture::ListFractional() {
    double sum = 0;
    worker.GetFracList(fracVars, fracBasisPos, fracValues, fracWidths, fracScores, sum, false);
    // The count is stored apart from the list, so it is updated with it; sum is not used.
    SetStatInt(CutWorkerStatNumFrac, static_cast<long long>(fracVars.size()));
}

void CutWorkerFixture::AtRoot() {
    worker.SetNode(root_.get());
}

void CutWorkerFixture::BelowRoot(long long nodeId) {
    // The worker moves to the root before the old lower node is deleted, so repeated calls never
    // leave it at a deleted node.
    worker.SetNode(root_.get());
    DropBelow();
    below_.reset(new Node(tools, nodeId, TvoNodeTypeProcess, root_.get(), 0.0, false));
    worker.SetNode(below_.get());
}

void CutWorkerFixture::AtNoNode() {
    // Only the worker's pointer changes; the nodes stay alive, and AtRoot can go back to the root.
    worker.SetNode(nullptr);
}

void CutWorkerFixture::SetLpCols(const std::vector<int>& perm) {
    TreeWorkerTestPeer::SetLpCols(worker, numVars, perm);
}

void CutWorkerFixture::SetLpRows(const std::vector<int>& perm) {
    TreeWorkerTestPeer::SetLpRows(worker, perm, std::vector<double>(perm.size(), 0.0));
}

void CutWorkerFixture::SetStatInt(int item, long long value) {
    worker.StatSetInt(static_cast<TreeWorkerStatItemInt>(item), value);
}

void CutWorkerFixture::SetStatDb(int item, double value) {
    worker.StatSetDb(static_cast<TreeWorkerStatItemDb>(item), value);
}

void CutWorkerFixture::SetCutPrmInt(CutMethod method, int item, long long value) {
    TreeWorkerTestPeer::SetCutPrmInt(worker, method, item, value);
}

double CutWorkerFixture::CutStatDb(CutMethod method, int item) const {
    return TreeWorkerTestPeer::CutStatDb(worker, method, item);
}

bool CutWorkerFixture::CutTimerStarted() const {
    // Any change of the mark counts as a start, while CutTimerClosed looks at the time gathered in
    // the slot.
    return TreeWorkerTestPeer::TimerMark(worker, CutTimerSlot) != cutTimerMark_;
}

bool CutWorkerFixture::CutTimerClosed() const {
    return TreeWorkerTestPeer::TimeSlots(worker)[CutTimerSlot] > 0.0;
}

std::vector<CutWorkerFixture::PoolCut> CutWorkerFixture::Cuts(CutPool& p) {
    std::vector<PoolCut> out;
    // One pair of buffers serves all cuts, with room for one entry per column; only the first nz
    // entries belong to the current cut.
    std::vector<int> idx(static_cast<std::size_t>(numVars));
    std::vector<double> val(static_cast<std::size_t>(numVars));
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

std::vector<CutWorkerFixture::PoolCut> CutWorkerFixture::AllCuts() {
    std::vector<PoolCut> all = Cuts(pool);
    const std::vector<PoolCut> local = Cuts(LocalPool());
    all.insert(all.end(), local.begin(), local.end());
    return all;
}

// The validity is read off the pool a cut is found in, not off what its round asked for: a cut
// valid in the subtree but kept globally at the root is listed as global.
std::vector<CutWorkerFixture::AppendedCut> CutWorkerFixture::Appended() {
    std::vector<AppendedCut> out;
    for (int i = 0; i < pool.GetNumCuts(); ++i)
        out.push_back({TreeWorkerCutMethodValidGlobal, pool.GetCutTypeI(i)});
    CutPool& local = LocalPool();
    for (int i = 0; i < local.GetNumCuts(); ++i)
        out.push_back({TreeWorkerCutMethodValidLocal, local.GetCutTypeI(i)});
    return out;
}

}  // namespace tvo

#include "branchselect/branchworkerfixture.h"

#include <cfloat>

#include "tree/treeworker_heuristicstandin.h"

namespace tvo {

namespace {

// Fills p and returns the same object, so that the constructor can nest the call inside its
// initializer list.
LpTestProblem& Built(LpTestProblem& p, const std::vector<LpItem>& rowItems,
                     const std::vector<BranchColumn>& columns, const Dense& a) {
    std::vector<LpItem> items;
    for (const BranchColumn& c : columns) items.push_back(LpItem{c.key, c.lo, c.up, c.obj});
    p.Build(rowItems, items, a);
    // LpItem carries only key, bounds and objective, so the types are written separately once
    // Build has run.
    for (std::size_t j = 0; j < columns.size(); ++j) p.vars.GetTypesRW()[j] = columns[j].type;
    // No LP is solved here, so a fixed column gets its value by hand: one fixed at 1 must read x =
    // 1.
    for (std::size_t j = 0; j < columns.size(); ++j)
        if (columns[j].key == TvoBndFx) p.sol.ModifyXx()[j] = columns[j].lo;
    return p;
}

// The user pointer is the fixture registered in Start; heuristicRet is read at each call.
HeuristicRet ScriptedHeuristic(const HeuristicEntryCall&, TreeWorker&, void* user) {
    auto* d = static_cast<BranchWorkerData*>(user);
    ++d->heuristicCalls;
    return static_cast<HeuristicRet>(d->heuristicRet);
}

// Row activities of column values x over the problem's matrix.
std::vector<double> ActivitiesOf(LpTestProblem& p, const std::vector<double>& x) {
    std::vector<double> act(static_cast<std::size_t>(p.m), 0.0);
    for (int j = 0; j < p.n; ++j)
        for (int t = 0; t < p.cols.GetVecLen(j); ++t)
            act[static_cast<std::size_t>(p.cols.GetVecIdx(j)[t])] += p.cols.GetVecVal(j)[t] * x[j];
    return act;
}

// Statuses fit columns at a bound: x = 0 is marked at lower, any other value at upper, and every
// row is marked basic.
void FillSol(Sol<double>& s, LpTestProblem& p, const std::vector<double>& x) {
    s.ExpandCons(p.m);
    s.ExpandVars(p.n);
    const std::vector<double> act = ActivitiesOf(p, x);
    for (int i = 0; i < p.m; ++i) {
        s.ModifyXs()[i] = act[static_cast<std::size_t>(i)];
        s.ModifyKs()[i] = TvoStaBa;
    }
    for (int j = 0; j < p.n; ++j) {
        s.ModifyXx()[j] = x[j];
        s.ModifyKx()[j] = x[j] == 0.0 ? TvoStaLo : TvoStaUp;
    }
    s.SetDefined();
}

}  // namespace

std::vector<BranchColumn> BinaryColumns(int n) {
    return std::vector<BranchColumn>(static_cast<std::size_t>(n));
}

std::vector<BranchColumn> ColumnsWith(int n, int j, const BranchColumn& c) {
    std::vector<BranchColumn> cols = BinaryColumns(n);
    cols[static_cast<std::size_t>(j)] = c;
    return cols;
}

std::vector<LpItem> FreeRows(int cons) {
    return std::vector<LpItem>(static_cast<std::size_t>(cons), LpItem{TvoBndFr, 0, 0, 0});
}

BranchWorkerData::BranchWorkerData(int cons, int vars, std::uint32_t seed)
    : BranchWorkerData(FreeRows(cons), BinaryColumns(vars), Dense(), seed) {}

// The initializers rely on declaration order: problem and queue precede owned, and owned precedes
// every reference taken from the worker.
BranchWorkerData::BranchWorkerData(const std::vector<LpItem>& rowItems,
                                   const std::vector<BranchColumn>& columns, const Dense& a,
                                   std::uint32_t seed)
    : owned(MakeWorker(Built(problem, rowItems, columns, a), queue)),
      worker(*owned),
      m(problem.m),
      n(problem.n),
      tools(worker.GetTools()),
      vars(worker.GetLocalVars()),
      intParams(worker.GetIntParam()),
      dbParams(worker.GetDbParam()),
      logics(worker.GetLogics()),
      localLogics(worker.GetLocalLogics()),
      pseudoCost(worker.GetPseudoCost()),
      fracVars(worker.GetFracVars()),
      fracWidths(worker.GetFracWidths()),
      fracScores(worker.GetFracScores()),
      branch(&TreeWorkerTestPeer::OwnBranch(worker)) {
    Start(seed);
}

void BranchWorkerData::Start(std::uint32_t seed) {
    tools.SetSeed(seed);
    node.reset(new Node(problem.tools, 1, 0, nullptr, 0.0, false));
    worker.SetNode(node.get());
    SetIncumbent(DBL_MAX);  // no incumbent, no cutoff
    worker.StatSetDb(TreeWorkerStatItemDbCutOffUser, DBL_MAX);
    worker.StatSetDb(TreeWorkerStatItemDbNodeLpObj, DBL_MAX);
    SetHeuristicEntryStandIn(&ScriptedHeuristic, this);
    TreeWorkerTestPeer::SetStrongTrialHook(
        worker, [this](int item, double, long long, double, StrongTrialAnswer& down, StrongTrialAnswer& up) {
            strongCalls.push_back(item);
            for (bool isUp : {false, true}) {
                StrongTrialAnswer& a = isUp ? up : down;
                StrongTrial t;
                // Preset to the objective the hook passes in, which survives only without a
                // script. A script replaces the whole trial: one that sets just ret reports obj 0.
                t.obj = a.obj;
                if (solveTrial) {
                    t = solveTrial(item, isUp);
                } else {
                    const auto it = trials.find({item, isUp});
                    if (it != trials.end()) t = it->second;
                }
                a.ret = static_cast<OptimizeRet>(t.ret);
                // Primal feasibility follows from ret alone, while dualFeas is scripted
                // independently.
                a.primFeas = t.ret != OptimizeRetPrimInf;
                a.dualFeas = t.dualFeas;
                a.obj = t.obj;
                a.numFrac = t.numFrac;
                a.iters = t.iters;
            }
            // Runs once both sides are answered, so its effects cannot alter this candidate's own
            // trials.
            if (afterTrial) afterTrial(item);
        });
}

// The node and debug solution are declared after the worker's owner and so are destroyed before
// it; clearing the pointers keeps the worker from holding dangling ones.
BranchWorkerData::~BranchWorkerData() {
    SetHeuristicEntryStandIn(nullptr, nullptr);
    worker.SetDebugSol(nullptr);
    worker.SetNode(nullptr);
}

void BranchWorkerData::OfferSolution(const std::vector<double>& x) {
    Sol<double> s(&tools);
    FillSol(s, problem, x);
    double obj = 0;
    // With the default objective of 10, two columns at 1 give 20.
    for (int j = 0; j < n; ++j) obj += problem.vars.GetObj()[j] * x[j];
    worker.AddSol2Pool(s, SolFoundStrongBranch, obj, true, false, false, false);
}

// The fixture owns the solution and the worker receives a raw pointer, so a later call must hand
// over the new address again.
void BranchWorkerData::SetDebugSolution(const std::vector<double>& x) {
    debugSol_.reset(new Sol<double>(&tools));
    FillSol(*debugSol_, problem, x);
    double obj = 0;
    for (int j = 0; j < n; ++j) obj += problem.vars.GetObj()[j] * x[j];
    worker.SetDebugSol(debugSol_.get());
    TreeWorkerTestPeer::SetDebugSolObj(worker, obj);
    worker.SetDebugOnPath(true);
}

bool BranchWorkerData::SolveNodeLp(TvoVector<double>& fractions) {
    // On failure the node bound and the candidate lists stay as they were.
    if (SolveWorkerNodeLp(worker) != OptimizeRetOptimal) return false;
    double obj = 0;
    for (int j = 0; j < n; ++j) obj += problem.vars.GetObj()[j] * X()[j];
    node->SetLPBound(obj);
    TvoVector<int> basisPos(fracVars.get_allocator());
    double sumFrac = 0;
    worker.GetFracList(fracVars, basisPos, fractions, fracWidths, fracScores, sumFrac, false);
    return true;
}

// Only the strong-branching count is returned; the getter's other outputs are discarded.
long long BranchWorkerData::StrongObservations(int c, bool up) {
    long long count = 0, strong = 0, stamp = 0;
    double gain = 0, change = 0;
    if (up)
        pseudoCost.GetPseudoCostUpI(c, &count, &strong, &gain, &change, &stamp);
    else
        pseudoCost.GetPseudoCostDownI(c, &count, &strong, &gain, &change, &stamp);
    return strong;
}

}  // namespace tvo

// The tree worker methods the branching frame uses, defined over BranchWorkerData for the tests
// only. The worker object carries no data of its own here: each method finds its record by address.
#include "branchselect/branchworker.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>

#include "memmanager/memman.h"

namespace tvo {

namespace {

// A function-local static is built on first use, so a worker made during static initialisation in
// another source file still finds the map ready. The pointers do not own their records.
std::map<const TreeWorker*, BranchWorkerData*>& BranchWorkerRecords() {
    static std::map<const TreeWorker*, BranchWorkerData*> records;
    return records;
}

BranchWorkerData& BranchRecordOf(const TreeWorker* w) {
    // at() throws for a worker that was never registered, where operator[] would insert a null
    // record and dereference it.
    return *BranchWorkerRecords().at(w);
}

// An item is key, lower bound, upper bound and objective. The free key makes the two zeros
// placeholders, not bounds.
std::vector<LpItem> FreeRows(int cons) {
    return std::vector<LpItem>(static_cast<std::size_t>(cons), LpItem{TvoBndFr, 0, 0, 0});
}

std::vector<LpItem> BinaryColumns(int vars) {
    return std::vector<LpItem>(static_cast<std::size_t>(vars), LpItem{TvoBndRa, 0, 1, 0});
}

// An allocator drawing on the memory manager of the record's tools, which therefore have to be
// constructed before the vectors that use it and outlive them.
template <class T>
MemStl<T> WorkerAlloc(Tools& tools) {
    return MemStl<T>(&tools.GetMem()->GetMemAlloc(), MemStatOther);
}

}  // namespace

BranchWorkerData::BranchWorkerData(int cons, int vars, std::uint32_t seed)
    : BranchWorkerData(FreeRows(cons), vars, Dense(), seed) {}

// Everything indexed by item is sized rows plus columns, with row i at i and column j at m + j.
// The per-variable data such as vars, intervals and debugX uses the bare column number instead.
BranchWorkerData::BranchWorkerData(const std::vector<LpItem>& rowItems, int vars, const Dense& a,
                                   std::uint32_t seed)
    : pseudoCost(tools, static_cast<int>(rowItems.size()), vars),
      inference(tools, static_cast<int>(rowItems.size()), vars),
      branchLog(tools, static_cast<int>(rowItems.size()), vars),
      logics(&tools, static_cast<int>(rowItems.size()), vars),
      localLogics(&tools, static_cast<int>(rowItems.size()), vars),
      fracVars(WorkerAlloc<int>(tools)),
      fracWidths(WorkerAlloc<double>(tools)),
      fracScores(WorkerAlloc<double>(tools)),
      tightDown(rowItems.size() + static_cast<std::size_t>(vars), 0.0),
      tightUp(rowItems.size() + static_cast<std::size_t>(vars), 0.0),
      pseudoCostDiff(tools, static_cast<int>(rowItems.size()), vars),
      inferenceDiff(tools, static_cast<int>(rowItems.size()), vars),
      branchLogDiff(tools, static_cast<int>(rowItems.size()), vars) {
    Build(rowItems, BinaryColumns(vars), a);
    // The parameter named vars hides the member, hence the explicit this.
    for (int j = 0; j < vars; ++j) this->vars.GetTypesRW()[j] = TvoVarTypeBin;
    RebuildPropagation();
    tools.SetSeed(seed);
    node.reset(new Node(tools, 1, 0, nullptr, 0.0, false));
    statDb[8] = DBL_MAX;  // no incumbent, no cutoff
    statDb[9] = DBL_MAX;
    // Registration has to come before the branch object is made: that object receives the worker,
    // and any worker method it calls looks the record up in this map and would throw if the entry
    // were absent.
    BranchWorkerRecords()[&worker] = this;
    branch.emplace(tools, worker);
}

int BranchWorkerData::Count(const std::string& what) const {
    int n = 0;
    // Names are matched in full, so counting "lo" does not pick up "logUp" or "logDown".
    for (const WorkerCall& c : calls) n += c.what == what ? 1 : 0;
    return n;
}

BranchWorkerData::~BranchWorkerData() {
    // The branch object goes first, while its worker can still be looked up. Erasing the entry
    // afterwards keeps a later worker at the same address from meeting a dead record.
    branch.reset();
    BranchWorkerRecords().erase(&worker);
}

void BranchWorkerData::RebuildPropagation() {
    // The old object is released before its successor is built, so the two never exist together.
    // The new one is given the addresses of this record's matrices and bounds, which must stay in
    // place as long as it lives.
    prop.reset();
    prop.reset(new DomainPropagation(&tools, m, n, &cons, &vars, 0.0, &cols, &rows, &dbParams));
    prop->Init(cons, vars);
}

// Takes a column number, not an item index. The LP value is set along with the bounds, so the
// solution does not lie outside the fixed range; the propagation object is not rebuilt here.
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
    // Indexed by item, rows before columns; an index beyond m + n throws and is not read as a zero
    // score.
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
    // A debug solution counts only while the current path still contains it, so leaving the path
    // switches the check off without discarding the solution.
    return d.debugValid && d.debugOnPath;
}

void TreeWorker::SetDebugOnPath(bool onPath) {
    BranchWorkerData& d = BranchRecordOf(this);
    d.debugOnPath = onPath;
    // Each call is logged, even one that repeats the current value, so a test can check the whole
    // sequence and not just the final state.
    d.onPathLog.push_back(onPath);
}

// Whether the local variable bounds contain the debug solution.
bool TreeWorker::DebugSolCheck() {
    BranchWorkerData& d = BranchRecordOf(this);
    for (int j = 0; j < d.n; ++j) {
        const char key = d.vars.GetKeys()[j];
        const double x = d.debugX.at(static_cast<std::size_t>(j));
        // Only a bound that the key declares is compared. A variable with a lower-bound key and
        // stored bounds 1 and 0 accepts x = 5, because its 0 is a placeholder.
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
    // The index must be a variable's item, at least m. Key and bounds are stored as given, with no
    // rounding and no comparison with the old ones, so this can also widen a range back, which
    // TightenLocal does not do.
    const int j = idx - d.m;
    d.vars.SetKeyI(j, key);
    d.vars.SetLoI(j, lo);
    d.vars.SetUpI(j, up);
}

// --- what the branching decision calls ---------------------------------------------------------

bool TreeWorker::IsRootNode() const {
    return BranchRecordOf(this).isRoot;
}

Node* TreeWorker::GetNodeRW() {
    return BranchRecordOf(this).node.get();
}

Sol<double>& TreeWorker::GetSolRootLp() {
    // The root LP and the node LP share one solution object here, so a change made through either
    // getter is seen through the other.
    return BranchRecordOf(this).sol;
}

Param<int>& TreeWorker::GetIntParam() {
    return BranchRecordOf(this).intParams;
}

long long TreeWorker::StatGetInt(TreeWorkerStatItemInt item, bool) {
    return BranchRecordOf(this).statInt[static_cast<int>(item)];
}

void TreeWorker::StatSetInt(TreeWorkerStatItemInt item, long long value) {
    BranchRecordOf(this).statInt[static_cast<int>(item)] = value;
}

// Slot 10 is the smaller of the incumbent and the driver's cutoff, as the worker computes it.
double TreeWorker::StatGetDb(TreeWorkerStatItemDb item) {
    const BranchWorkerData& d = BranchRecordOf(this);
    const int i = static_cast<int>(item);
    // The minimum is taken on each read, so a test sets only slots 8 and 9. An incumbent of -5
    // with a cutoff of -7 gives -7, and with both at DBL_MAX there is no limit.
    if (i == 10) return std::min(d.statDb[8], d.statDb[9]);
    return d.statDb[i];
}

bool TreeWorker::IsDiving() {
    return BranchRecordOf(this).diving;
}

PseudoCost& TreeWorker::GetPseudoCostDiff() {
    return BranchRecordOf(this).pseudoCostDiff;
}

Inference& TreeWorker::GetInferenceDiff() {
    return BranchRecordOf(this).inferenceDiff;
}

BranchLog& TreeWorker::GetBranchLogDiff() {
    return BranchRecordOf(this).branchLogDiff;
}

OptimizeCallback TreeWorker::GetOptimizeCallback() {
    return BranchRecordOf(this).callback;
}

void* TreeWorker::GetOptimizeCallbackUserData() {
    return BranchRecordOf(this).callbackUser;
}

Info<long long>& TreeWorker::GetIntInfo() {
    return BranchRecordOf(this).intInfo;
}

Info<double>& TreeWorker::GetDbInfo() {
    return BranchRecordOf(this).dbInfo;
}

bool TreeWorker::GetPrimValid() {
    // This and the next two answers are constant: the caller finds the primal, dual and LU state
    // valid, and nothing in the record can change that.
    return true;
}

bool TreeWorker::GetDualValid() {
    return true;
}

bool TreeWorker::GetLuValid() {
    return true;
}

Matrix& TreeWorker::GetLpMatrixByCol() {
    return BranchRecordOf(this).cols;
}

namespace {

// Tightens a variable's bound in the local data the way the worker does: integers rounded, a
// missing bound added, a range that closes becomes fixed.
bool TightenLocal(BranchWorkerData& d, int idx, double& value, bool lower) {
    const int j = idx - d.m;
    const double tol = d.dbParams.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
    const char key = d.vars.GetKeys()[j];
    const double lo = d.vars.GetLos()[j];
    const double up = d.vars.GetUps()[j];
    // Logged before the bound is tested and with the value as requested, so the log also holds
    // attempts that changed nothing.
    d.calls.push_back(WorkerCall{lower ? "lo" : "up", idx, value, 0, 0});
    if (lower) {
        // The tolerance keeps noise from cutting off an integer: with 1e-6, a request of 2.0000001
        // gives 2, while 2.3 gives 3.
        const double v = std::ceil(value - tol);
        const bool has = key == TvoBndLo || key == TvoBndRa || key == TvoBndFx;
        if (has && v <= lo + tol) {
            // When nothing is gained the caller's value is replaced by the bound in force, so
            // after either outcome it holds the variable's actual bound.
            value = lo;
            return false;
        }
        const bool hasUp = key == TvoBndUp || key == TvoBndRa || key == TvoBndFx;
        d.vars.SetLoI(j, v);
        // Raising the lower bound of a 0 to 1 variable to 1 closes the range and the key becomes
        // fixed; without an upper bound the key says lower only.
        d.vars.SetKeyI(j, hasUp ? (std::fabs(up - v) < 1e-6 ? TvoBndFx : TvoBndRa) : TvoBndLo);
        value = v;
    } else {
        // The mirror case: a request of 0.7 on a 0 to 1 variable rounds down to 0, which fixes it
        // there.
        const double v = std::floor(value + tol);
        const bool has = key == TvoBndUp || key == TvoBndRa || key == TvoBndFx;
        if (has && v >= up - tol) {
            value = up;
            return false;
        }
        const bool hasLo = key == TvoBndLo || key == TvoBndRa || key == TvoBndFx;
        d.vars.SetUpI(j, v);
        d.vars.SetKeyI(j, hasLo ? (std::fabs(v - lo) < 1e-6 ? TvoBndFx : TvoBndRa) : TvoBndUp);
        value = v;
    }
    return true;
}

}  // namespace

bool TreeWorker::UpdateLocalLoBnd(int idx, double& value, bool, bool, bool, bool) {
    // True means that the local bound moved; false means that it was already at least as tight.
    // The flags of the signature have no effect here.
    return TightenLocal(BranchRecordOf(this), idx, value, true);
}

bool TreeWorker::UpdateLocalUpBnd(int idx, double& value, bool, bool, bool, bool) {
    return TightenLocal(BranchRecordOf(this), idx, value, false);
}

BasisSelectRet TreeWorker::DoBoundIntervals(double, BasisSelectRet& ret, RowColData& cons, RowColData& vars) {
    BranchWorkerData& d = BranchRecordOf(this);
    for (int j = 0; j < d.n; ++j) {
        // The parameters cons and vars are the caller's output, not the record's data. A column
        // with an entry in intervals, looked up by column number, gets that range, and any other
        // column its local bounds.
        auto it = d.intervals.find(j);
        vars.SetKeyI(j, it != d.intervals.end() ? static_cast<char>(it->second.key) : d.vars.GetKeys()[j]);
        vars.SetLoI(j, it != d.intervals.end() ? it->second.lo : d.vars.GetLos()[j]);
        vars.SetUpI(j, it != d.intervals.end() ? it->second.up : d.vars.GetUps()[j]);
    }
    for (int i = 0; i < d.m; ++i) {
        cons.SetKeyI(i, d.cons.GetKeys()[i]);
        cons.SetLoI(i, d.cons.GetLos()[i]);
        cons.SetUpI(i, d.cons.GetUps()[i]);
    }
    // The caller's own return code is handed back unchanged, so a test cannot provoke a failure
    // through this call.
    return ret;
}

void TreeWorker::BeginStrongBranch() {
    // The begin and end entries share one log with the trials, so a test can check that trials run
    // between them.
    BranchRecordOf(this).calls.push_back(WorkerCall{"begin"});
}

void TreeWorker::EndStrongBranch() {
    BranchRecordOf(this).calls.push_back(WorkerCall{"end"});
}

void TreeWorker::OptimizeStrong(int item, double value, OptimizeRet& downRet, OptimizeRet& upRet,
                                bool& downPrimFeas, bool& downDualFeas, bool& upPrimFeas, bool& upDualFeas,
                                double& downObj, double& upObj, int& downNumFrac, int& upNumFrac,
                                long long& downIter, long long& upIter, long long iterLimit, double lpObj,
                                double cutoff, bool, bool, bool, bool, long long, bool, long long&,
                                long long&, long long&, long long&, long long&, long long&, long long&,
                                long long&, long long&, long long&, long long&, long long&, long long&,
                                long long&, long long&, long long&, long long&, long long&) {
    BranchWorkerData& d = BranchRecordOf(this);
    d.calls.push_back(WorkerCall{"strong", item, value, static_cast<double>(iterLimit), cutoff});
    for (bool up : {false, true}) {
        StrongTrial t;
        // A trial that no test has scripted reports the node's own objective, that is, no gain on
        // that side.
        t.obj = lpObj;
        // A solver function takes precedence over the table of scripted trials. Either source
        // replaces the whole trial, so the objective preset above does not survive and must be
        // supplied with the rest.
        if (d.solveTrial) {
            t = d.solveTrial(item, up);
        } else {
            // Scripted trials are keyed by item and direction, so one side may be scripted while
            // the other keeps the defaults.
            auto it = d.trials.find({item, up});
            if (it != d.trials.end()) t = it->second;
        }
        (up ? upRet : downRet) = static_cast<OptimizeRet>(t.ret);
        (up ? upPrimFeas : downPrimFeas) = t.ret != 6;
        (up ? upDualFeas : downDualFeas) = t.dualFeas;
        (up ? upObj : downObj) = t.obj;
        (up ? upNumFrac : downNumFrac) = t.numFrac;
        (up ? upIter : downIter) = t.iters;
    }
    // Runs once per item, after the outputs of both directions are written, so a test can change
    // the state between two candidates.
    if (d.afterTrial) d.afterTrial(item);
}

BasisSelectRet TreeWorker::DoReduceCoststrengthening(int&, int&, int&, int&, int&, int&, bool, bool, bool,
                                                     bool, double, double, double, bool) {
    BranchWorkerData& d = BranchRecordOf(this);
    d.calls.push_back(WorkerCall{"redcost"});
    // No bound is tightened and the counters stay as the caller passed them; just the scripted
    // code comes back.
    return static_cast<BasisSelectRet>(d.redCostRet);
}

DomainPropRet TreeWorker::DoCoverPropagation(int& fixed, long long) {
    BranchWorkerData& d = BranchRecordOf(this);
    d.calls.push_back(WorkerCall{"cover"});
    // The action runs before coverRet is read, so it may set the return code as well as the number
    // of fixings.
    if (d.coverAction) d.coverAction(fixed);
    return static_cast<DomainPropRet>(d.coverRet);
}

HeuristicRet TreeWorker::DoHeuristics(HeuristicWhere where, int a, int b) {
    BranchWorkerData& d = BranchRecordOf(this);
    d.calls.push_back(
        WorkerCall{"heur", static_cast<int>(where), static_cast<double>(a), static_cast<double>(b)});
    return static_cast<HeuristicRet>(d.heuristicRet);
}

namespace {

void RecordPseudoCost(BranchWorkerData& d, int idx, bool up, double gain, double second, double frac) {
    // The gain is turned into a rate per unit of distance: 3 over a fraction of 0.25 records 12.
    // The floor of 1e-6 avoids a division by zero when the fraction is 0. The log entry keeps the
    // raw gain.
    const double g = gain / std::max(frac, 1e-6);
    d.calls.push_back(WorkerCall{up ? "pcUp" : "pcDown", idx, gain, second, frac});
    // The full history and the difference since the last merge get the same observation, so the
    // two do not drift apart.
    for (PseudoCost* pc : {&d.pseudoCost, &d.pseudoCostDiff}) {
        if (up)
            pc->UpdatePseudoCostUpI(idx, g, second, d.statInt[72], true, 1.0);
        else
            pc->UpdatePseudoCostDownI(idx, g, second, d.statInt[72], true, 1.0);
    }
}

void RecordBranchLog(BranchWorkerData& d, int idx, bool up, int limit, int infeasible, int cutoff,
                     int iters) {
    // The casts are needed because brace initialisation refuses an implicit int to double
    // conversion. The iteration count goes to the histories but not into this entry.
    d.calls.push_back(WorkerCall{up ? "logUp" : "logDown", idx, static_cast<double>(limit),
                                 static_cast<double>(infeasible), static_cast<double>(cutoff)});
    for (BranchLog* log : {&d.branchLog, &d.branchLogDiff}) {
        if (up)
            log->UpdateBranchLogUpI(idx, 1, limit, infeasible, cutoff, iters, 1.0);
        else
            log->UpdateBranchLogDownI(idx, 1, limit, infeasible, cutoff, iters, 1.0);
    }
}

}  // namespace

void TreeWorker::UpdatePseudoCostSlackDown(int idx, bool, bool, double objGain, double second, double frac) {
    // A slack's index is its row and so already the item index; the variable versions below add m,
    // so column 2 behind two rows becomes item 4.
    RecordPseudoCost(BranchRecordOf(this), idx, false, objGain, second, frac);
}

void TreeWorker::UpdatePseudoCostSlackUp(int idx, bool, bool, double objGain, double second, double frac) {
    RecordPseudoCost(BranchRecordOf(this), idx, true, objGain, second, frac);
}

void TreeWorker::UpdatePseudoCostVarDown(int j, bool, bool, double objGain, double second, double frac) {
    BranchWorkerData& d = BranchRecordOf(this);
    RecordPseudoCost(d, d.m + j, false, objGain, second, frac);
}

void TreeWorker::UpdatePseudoCostVarUp(int j, bool, bool, double objGain, double second, double frac) {
    BranchWorkerData& d = BranchRecordOf(this);
    RecordPseudoCost(d, d.m + j, true, objGain, second, frac);
}

void TreeWorker::UpdateBranchLogSlackDown(int idx, int, int limit, int infeasible, int cutoff, int iterations,
                                          bool, bool) {
    // The unnamed second argument is not used: each call records one observation at weight 1.0.
    RecordBranchLog(BranchRecordOf(this), idx, false, limit, infeasible, cutoff, iterations);
}

void TreeWorker::UpdateBranchLogSlackUp(int idx, int, int limit, int infeasible, int cutoff, int iterations,
                                        bool, bool) {
    RecordBranchLog(BranchRecordOf(this), idx, true, limit, infeasible, cutoff, iterations);
}

void TreeWorker::UpdateBranchLogVarDown(int j, int, int limit, int infeasible, int cutoff, int iterations,
                                        bool, bool) {
    BranchWorkerData& d = BranchRecordOf(this);
    RecordBranchLog(d, d.m + j, false, limit, infeasible, cutoff, iterations);
}

void TreeWorker::UpdateBranchLogVarUp(int j, int, int limit, int infeasible, int cutoff, int iterations, bool,
                                      bool) {
    BranchWorkerData& d = BranchRecordOf(this);
    // Without the offset the observation would land on a row, or on another column when j is at
    // least m.
    RecordBranchLog(d, d.m + j, true, limit, infeasible, cutoff, iterations);
}

}  // namespace tvo

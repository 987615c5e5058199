// The pieces the RINS and RENS variable filters share.
#include "heuristic/heurtools_filter.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "memmanager/memman.h"
#include "memmanager/memstat.h"
#include "mip/domainpropagation.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/param.h"
#include "tools/randomgenerator.h"
#include "tools/tools.h"
#include "tree/treeworker.h"
#include "vector/vectors.h"

namespace tvo {

// Supplies the steps a RINS or RENS filter runs before a sub-MIP is built: fill the vectors with
// global or node-LP data, count and clamp columns, then fix columns while a propagation follows
// along. FilterPropagation works on copies held in a store that the worker lends to one filter at
// a time. SyncColumn sends a column's changes from the vectors to the propagator, and Propagate
// brings the derived bounds back, so the vectors can change at columns the caller did not touch. A
// false result from either propagating call means the vectors were not refreshed.
template <class T>
TvoVector<T> HeuristicVector(Tools& tools) {
    return TvoVector<T>(MemStl<T>(&tools.GetMem()->GetMemAlloc(), MemStatMipHeuristics));
}
// The template body lives in this source file, so other sources can link only against the element
// types instantiated here; a new element type needs its own line.
template TvoVector<char> HeuristicVector<char>(Tools&);
template TvoVector<int> HeuristicVector<int>(Tools&);
template TvoVector<double> HeuristicVector<double>(Tools&);
template TvoVector<IdxPair<double>> HeuristicVector<IdxPair<double>>(Tools&);

// All eleven vectors start empty, so NumCons() and NumVars() return 0 until one of the fill
// methods has run.
SubMipVectors::SubMipVectors(Tools& tools)
    : consTypes(HeuristicVector<char>(tools)),
      consKeys(HeuristicVector<char>(tools)),
      consLos(HeuristicVector<double>(tools)),
      consUps(HeuristicVector<double>(tools)),
      consWeights(HeuristicVector<double>(tools)),
      varTypes(HeuristicVector<char>(tools)),
      varObj(HeuristicVector<double>(tools)),
      varKeys(HeuristicVector<char>(tools)),
      varLos(HeuristicVector<double>(tools)),
      varUps(HeuristicVector<double>(tools)),
      varWeights(HeuristicVector<double>(tools)) {}

void SubMipVectors::FillGlobal(TreeWorker& worker) {
    worker.CopyGlobalRowColData(consTypes, consKeys, consLos, consUps, consWeights, varTypes, varObj, varKeys,
                                varLos, varUps, varWeights);
}

void SubMipVectors::FillNodeLp(TreeWorker& worker) {
    worker.ComGetBoundData(consTypes, consKeys, consLos, consUps, consWeights, varTypes, varObj, varKeys,
                           varLos, varUps, varWeights);
}

void SeedFilterEngine(RandomGenerator& engine, TreeWorker& worker) {
    // The lower limit of 1 also keeps the modulus below from dividing by zero.
    const long long seed = std::max(1, worker.GetIntParam().GetElem(TvoPrmIntRandomSeed).Get(ParamCur));
    const long long t = worker.StatGetInt(TreeWorkerStatItemIntSimIterDelta, false);
    // With seed 7 and 17 iterations the state is 7 + 17 % 7 = 10. With seed 2147483647 and 0
    // iterations the sum wraps to 0, which the next line turns into 1.
    long long state = (seed + t % seed) % 2147483647LL;
    if (state <= 0) state = 1;
    engine.Seed(static_cast<std::uint32_t>(state));
}

// A count of 0 or 1 leaves the list alone and draws no random number. Each draw has to lie in
// 0..p, so an entry may also swap with itself.
void ShuffleBackward(Tools& tools, int* list, int count) {
    for (int p = count - 1; p >= 1; --p) std::swap(list[p], list[tools.Uniform(p + 1)]);
}

// Only the sides present in the key are applied, so a stale value in an absent bound is ignored.
// The upper bound comes last and wins if the two cross. For bounds [0, 2], 3.7 becomes 2.
double ClampToColumn(const SubMipVectors& v, int j, double x) {
    const auto at = static_cast<std::size_t>(j);
    const char key = v.varKeys[at];
    if (HasLoBound(key)) x = std::max(x, v.varLos[at]);
    if (HasUpBound(key)) x = std::min(x, v.varUps[at]);
    return x;
}

double DistanceToInteger(double x) {
    const double f = std::fabs(x - std::trunc(x));
    return std::min(f, 1.0 - f);
}

// The counters are added to, not reset, so the caller must initialise them. A binary column counts
// in both if IsIntegerType accepts its type.
void CountIntegral(const RowColData& d, int& integral, int& binaries) {
    for (int i = 0; i < d.GetSize(); ++i) {
        const char t = d.GetTypes()[i];
        if (IsIntegerType(t)) ++integral;
        if (t == TvoVarTypeBin) ++binaries;
    }
}

FreeCounts CountFree(const SubMipVectors& v) {
    FreeCounts c;
    for (int j = 0; j < v.NumVars(); ++j) {
        const auto at = static_cast<std::size_t>(j);
        // Fixed is judged by the key alone; a ranged column whose two bounds are equal still
        // counts as free.
        if (v.varKeys[at] == TvoBndFx) continue;
        ++c.free;
        if (v.varTypes[at] == TvoVarTypeBin) ++c.bin;
        // Semi-integer columns count as general integers. Columns of other non-binary types appear
        // only in the total.
        if (v.varTypes[at] == TvoVarTypeInt || v.varTypes[at] == TvoVarTypeSemiInt) ++c.genInt;
    }
    return c;
}

SubMipFilterSettings::SubMipFilterSettings(TreeWorker& w)
    : tools(&w.GetTools()), worker(&w), numCons(w.GetNumCons()), numVars(w.GetNumVars()) {}

// Zero is a valid setting and is taken; only a negative argument keeps the present value.
// Override(0.3, -1, -1, -1) changes freeFraction alone.
void SubMipFilterSettings::Override(double free, double binary, double integer, double spare) {
    if (free >= 0) freeFraction = free;
    if (binary >= 0) binaryFraction = binary;
    if (integer >= 0) integerFraction = integer;
    if (spare >= 0) spareLimit = spare;
}

// The copies a filter propagation works on and its propagator, kept by the worker from one
// filter to the next with their storage.
struct FilterPropStore {
    explicit FilterPropStore(Tools& tools)
        : cons(tools, MemStatMipTreeWorkers), vars(tools, MemStatMipTreeWorkers) {}
    RowColData cons;
    RowColData vars;
    std::unique_ptr<DomainPropagation> prop;
    bool taken = false;
};

namespace {

// Creates the store on first use and leaves it in the worker's slot, which owns it. The deleter is
// set here, where FilterPropStore is a complete type; the header only declares it.
FilterPropStore* KeptFilterStore(TreeWorker& w) {
    Owned<FilterPropStore>& slot = w.GetFilterPropStoreSlot();
    if (slot == nullptr) {
        OwnedDelete<FilterPropStore> deleter;
        deleter.destroy = [](FilterPropStore* p) { delete p; };
        slot = Owned<FilterPropStore>(new FilterPropStore(w.GetTools()), deleter);
    }
    return slot.get();
}

}  // namespace

// The initialisers depend on member declaration order: ownStore_ is settled first, then store_,
// then vars_, which refers into the chosen store. The taken flag is read before the body sets it,
// so a second filter alive on the same worker gets a private store instead of overwriting the
// first one's data.
FilterPropagation::FilterPropagation(TreeWorker& worker, int rows, int cols, const RowColData& cons,
                                     const RowColData& vars, const Matrix& byCol, const Matrix& byRow,
                                     int interval)
    : worker_(worker),
      rows_(rows),
      cols_(cols),
      interval_(interval),
      ownStore_(KeptFilterStore(worker)->taken ? std::make_unique<FilterPropStore>(worker.GetTools())
                                               : nullptr),
      store_(ownStore_ != nullptr ? ownStore_.get() : KeptFilterStore(worker)),
      uncaught_(std::uncaught_exceptions()),
      vars_(store_->vars),
      byCol_(byCol),
      byRow_(byRow),
      prop_(nullptr) {
    store_->taken = true;
    try {
        store_->cons.AssignWithDerived(cons);
        store_->vars.AssignWithDerived(vars);
        std::unique_ptr<DomainPropagation>& prop = store_->prop;
        // A kept propagator is reused if Reset accepts the new problem; otherwise the old one is
        // freed before its replacement is built. Either way it receives this object's matrix
        // copies, not those of the previous filter.
        if (prop == nullptr || !prop->Reset(rows, cols, &store_->cons, &store_->vars, 0.0, &byCol_, &byRow_,
                                            &worker.GetDbParam())) {
            prop.reset();
            prop = std::make_unique<DomainPropagation>(&worker.GetTools(), rows, cols, &store_->cons,
                                                       &store_->vars, 0.0, &byCol_, &byRow_,
                                                       &worker.GetDbParam());
        }
        prop_ = prop.get();
        prop_->Init(store_->cons, store_->vars);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the store must be released
        // here; otherwise it would stay taken and every later filter would need its own.
        store_->prop.reset();
        store_->taken = false;
        throw;
    }
}

FilterPropagation::~FilterPropagation() {
    // A propagator left by an exception may be half-updated: it is not kept.
    if (std::uncaught_exceptions() > uncaught_) store_->prop.reset();
    store_->taken = false;
}

bool FilterPropagation::SyncColumn(SubMipVectors& v, int j, bool& propagated) {
    propagated = false;
    const auto at = static_cast<std::size_t>(j);
    const int item = rows_ + j;
    RowColData& own = prop_->GetVarsData();
    // A type change is passed on by itself and does not advance changes_, so it never triggers a
    // propagation.
    if (v.varTypes[at] != own.GetTypes()[j]) prop_->UpdatePrimalTypes(item, v.varTypes[at], true);
    const char key = v.varKeys[at];
    // Bound values are compared only on the sides the key has; differences in an unused side are
    // no change.
    const bool differs = key != own.GetKeys()[j] || (HasLoBound(key) && v.varLos[at] != own.GetLos()[j]) ||
                         (HasUpBound(key) && v.varUps[at] != own.GetUps()[j]);
    if (!differs) return true;
    prop_->UpdatePrimalBounds(item, key, v.varLos[at], v.varUps[at], true, true);
    vars_.GetKeysRW()[j] = key;
    vars_.GetLosRW()[j] = v.varLos[at];
    vars_.GetUpsRW()[j] = v.varUps[at];
    ++changes_;
    // With interval 10 the propagation runs at changes 9, 19, 29 and so on; with interval 1 it
    // runs at each change. The interval must not be 0.
    if ((changes_ + 1) % interval_ != 0) return true;
    propagated = true;
    return Propagate(v, true);
}

// Leaves changes_ as it is, so a full propagation does not shift the rhythm of SyncColumn.
bool FilterPropagation::PropagateAll(SubMipVectors& v, bool withRows) {
    prop_->DoAll();
    return Propagate(v, withRows);
}

bool FilterPropagation::Propagate(SubMipVectors& v, bool withRows) {
    // On a large model a filter propagates often enough to outlast the time limit.
    if (worker_.TimeLimitReached()) return false;
    // The four output counts are required by the call but not used. On infeasibility the return
    // comes before CopyBack, so the vectors keep the filter's own values.
    int c[4] = {0, 0, 0, 0};
    if (prop_->DoDomainPropagation(c[0], c[1], c[2], c[3]) == DomainPropRetPrimalInfeasible) return false;
    CopyBack(v, withRows);
    return true;
}

// The vectors must already hold at least rows_ and cols_ entries, since nothing is resized.
// Objective and branch weights are not written.
void FilterPropagation::CopyBack(SubMipVectors& v, bool withRows) {
    // Whole arrays at once: item by item, each store into the vectors would make the compiler
    // read the propagation's table pointers again.
    auto copy = [](const RowColData& d, int n, char* types, char* keys, double* los, double* ups) {
        std::copy_n(d.GetTypes(), n, types);
        std::copy_n(d.GetKeys(), n, keys);
        std::copy_n(d.GetLos(), n, los);
        std::copy_n(d.GetUps(), n, ups);
    };
    if (withRows)
        copy(prop_->GetConsData(), rows_, v.consTypes.data(), v.consKeys.data(), v.consLos.data(),
             v.consUps.data());
    copy(prop_->GetVarsData(), cols_, v.varTypes.data(), v.varKeys.data(), v.varLos.data(), v.varUps.data());
}

}  // namespace tvo

// Tree worker: statistic slots, timers and the per cut family and per heuristic tables.
#include <algorithm>
#include <cfloat>
#include <chrono>

#include "mip/domainpropagation.h"
#include "tools/exc.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// Backs the tree worker's bookkeeping: counters, times, limits and the per-method tables sit in
// flat member arrays that these methods index and guard. Most calls are a plain read or write, but
// the effective cutoff is computed anew on each read from the user cutoff, the incumbent and, for
// an all-integer objective, the propagation's own cutoff. Setting one of the first two therefore
// also passes it to the propagation. Two orders matter: a timer is started before it is stopped,
// and a heuristic's mean is folded before its counter is raised.
std::int64_t SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Takes a plain int so that a value cast from outside the enumerators is refused here; the
// callers' cast to an unsigned index would turn a negative one into a huge offset.
bool IsIntItem(int item) {
    return item >= 0 && item < TreeWorker::kNumStatInt;
}
bool IsDbItem(int item) {
    return item >= 0 && item < TreeWorker::kNumStatDb;
}

}  // namespace

// --- the worker's own statistics ---

void TreeWorker::StatSetInt(TreeWorkerStatItemInt item, long long value) {
    if (!IsIntItem(item)) TVO_THROW(TvoRetPosBug);
    statInt_[static_cast<std::size_t>(item)] = value;
}

// The base is kept apart from the slot and added on request. With a slot of 5 and a base of 100
// the result is 105 with the base and 5 without it.
long long TreeWorker::StatGetInt(TreeWorkerStatItemInt item, bool withBase) {
    if (!IsIntItem(item)) TVO_THROW(TvoRetPosBug);
    const auto k = static_cast<std::size_t>(item);
    return withBase ? statInt_[k] + statIntBase_[k] : statInt_[k];
}

void TreeWorker::StatIncInt(TreeWorkerStatItemInt item, long long delta) {
    // Reads without the base, because the sum is stored back into the slot; otherwise the base
    // would be counted again at the next read that includes it.
    StatSetInt(item, StatGetInt(item, false) + delta);
}

double TreeWorker::StatGetDb(TreeWorkerStatItemDb item) {
    if (!IsDbItem(item) || item == TreeWorkerStatItemDbInvalidA || item == TreeWorkerStatItemDbInvalidB)
        TVO_THROW(TvoRetPosBug);
    // Other items are stored values. The cutoff is derived below at each read, so a new incumbent
    // or user cutoff takes effect without a separate refresh.
    if (item != TreeWorkerStatItemDbCutOff) return statDb_[static_cast<std::size_t>(item)];
    // The effective cutoff: parameter cutoff or incumbent, rounded for an all-integer objective.
    double c = std::min(statDb_[TreeWorkerStatItemDbCutOffUser], statDb_[TreeWorkerStatItemDbIncumbent]);
    // The minimum lets the propagation's value tighten the cutoff but not loosen it: user cutoff
    // 100, incumbent 90 and propagation 89 give 89.
    if (domainPropagation_->AllObjVarsInteger()) c = std::min(c, domainPropagation_->GetCutOff());
    statDb_[TreeWorkerStatItemDbCutOff] = c;
    return c;
}

void TreeWorker::StatSetDb(TreeWorkerStatItemDb item, double value) {
    // The effective cutoff is refused as well, since it is derived: StatGetDb would overwrite a
    // stored value at the next read.
    if (!IsDbItem(item) || item == TreeWorkerStatItemDbInvalidA || item == TreeWorkerStatItemDbInvalidB ||
        item == TreeWorkerStatItemDbCutOff)
        TVO_THROW(TvoRetPosBug);
    statDb_[static_cast<std::size_t>(item)] = value;
    // The propagation has to hear of both inputs, because StatGetDb reads its cutoff back for an
    // all-integer objective.
    if (item == TreeWorkerStatItemDbIncumbent) domainPropagation_->SetCutOff(value);
    if (item == TreeWorkerStatItemDbCutOffUser) domainPropagation_->SetCutOffUser(value);
}

// --- timers ---

void TreeWorker::StartTimer(int i) {
    if (!doTiming_) return;
    timers_[i] = SteadyNanoseconds();
}

// Closes timer i into its slot and restarts it, so a second stop adds the time since the first.
void TreeWorker::StopTimer(int i) {
    if (!doTiming_) return;
    const std::int64_t now = SteadyNanoseconds();
    // The clock counts nanoseconds and the slots hold seconds: a difference of 2500000000 adds
    // 2.5.
    timeSlots_[static_cast<std::size_t>(i)] += static_cast<double>(now - timers_[i]) / 1e9;
    timers_[i] = now;
}

double TreeWorker::MipTime() {
    return mipTimeOffset_ + tools_->GetLog().GetTime(TvoInfoDbMipTime);
}

bool TreeWorker::TimeLimitReached() {
    const double mipLimit = dbParam_.GetElem(TvoPrmDbMipTimeLimit).Get(ParamCur);
    // DBL_MAX stands for no limit. In this negated form a NaN limit also counts as none.
    if (!(mipLimit < DBL_MAX)) return false;
    const double mipTime = MipTime();
    // The measured time is published as an information item too, so a call with a finite limit
    // refreshes it as a side effect.
    dbInfo_.Item(TvoInfoDbMipTime).Value() = mipTime;
    return mipTime > mipLimit ||
           dbInfo_.Item(TvoInfoDbOptTime).Value() > dbParam_.GetElem(TvoPrmDbOptTimeLimit).Get(ParamCur);
}

// --- per cut family tables (row = CutMethod; no range checks, internal callers) ---

long long TreeWorker::CutPrmGetInt(CutMethod method, int item) {
    TVO_DEBUG_ASSERT(method >= 0 && method < kNumCutMethods && item >= 0 && item < kCutPrmInt);
    // Rows lie one after the other: with 4 items per family, item 3 of family 2 is at 2 * 4 + 3 =
    // 11.
    return cutPrmInt_[static_cast<std::size_t>(method * kCutPrmInt + item)];
}

double TreeWorker::CutPrmGetDb(CutMethod method, int item) {
    TVO_DEBUG_ASSERT(method >= 0 && method < kNumCutMethods && item >= 0 && item < kCutPrmDb);
    return cutPrmDb_[static_cast<std::size_t>(method * kCutPrmDb + item)];
}

long long TreeWorker::CutStatGetInt(CutMethod method, int item) {
    TVO_DEBUG_ASSERT(method >= 0 && method < kNumCutMethods && item >= 0 && item < kCutStatInt);
    return cutStatInt_[static_cast<std::size_t>(method * kCutStatInt + item)];
}

void TreeWorker::CutStatIncInt(CutMethod method, int item, long long delta) {
    TVO_DEBUG_ASSERT(method >= 0 && method < kNumCutMethods && item >= 0 && item < kCutStatInt);
    cutStatInt_[static_cast<std::size_t>(method * kCutStatInt + item)] += delta;
}

void TreeWorker::CutStatSetDb(CutMethod method, int item, double value) {
    TVO_DEBUG_ASSERT(method >= 0 && method < kNumCutMethods && item >= 0 && item < kCutStatDb);
    cutStatDb_[static_cast<std::size_t>(method * kCutStatDb + item)] = value;
}

void* TreeWorker::GetCutGenerator(CutMethod method) {
    TVO_DEBUG_ASSERT(method >= 0 && method < kNumCutMethods);
    return cutGenerators_.Get(method);
}

void TreeWorker::StoreCutGenerator(CutMethod method, void* generator, WorkObjectDestroy destroy) {
    // A slot is filled once: the assertion expects it to be empty, and the destroy function is
    // handed over together with the object.
    TVO_DEBUG_ASSERT(method >= 0 && method < kNumCutMethods && cutGenerators_.Get(method) == nullptr);
    cutGenerators_.Store(method, generator, destroy);
}

// --- per heuristic tables (row = HeuristicMethod) ---

long long TreeWorker::HeurStatGetInt(HeuristicMethod h, HeuristicMethodStatInt item) {
    TVO_DEBUG_ASSERT(h >= 0 && h < kNumHeuristicMethods && item >= 0 && item < kHeuristicStatItems);
    return heurStatInt_[static_cast<std::size_t>(h * kHeuristicStatItems + item)];
}

void TreeWorker::HeurStatSetInt(HeuristicMethod h, HeuristicMethodStatInt item, long long value) {
    TVO_DEBUG_ASSERT(h >= 0 && h < kNumHeuristicMethods && item >= 0 && item < kHeuristicStatItems);
    heurStatInt_[static_cast<std::size_t>(h * kHeuristicStatItems + item)] = value;
}

// Only the counters grow by addition; the stamps are stored.
void TreeWorker::HeurStatIncInt(HeuristicMethod h, HeuristicMethodStatInt item, long long add) {
    // Refuses a stamp by an exception, before the table is touched.
    if (item != HeuStatCalls && item != HeuStatRuns && item != HeuStatFound && item != HeuStatImproved)
        TVO_THROW(TvoRetPosBug);
    TVO_DEBUG_ASSERT(h >= 0 && h < kNumHeuristicMethods);
    heurStatInt_[static_cast<std::size_t>(h * kHeuristicStatItems + item)] += add;
}

double TreeWorker::HeurStatGetDb(HeuristicMethod h, HeuristicMethodStatDb item) {
    TVO_DEBUG_ASSERT(h >= 0 && h < kNumHeuristicMethods && item >= 0 && item < kHeuristicStatItems);
    return heurStatDb_[static_cast<std::size_t>(h * kHeuristicStatItems + item)];
}

// Item 0 keeps the minimum; item 1 is a mean weighted by the find counter, items 2 to 9 by the
// run counter. The caller folds before it raises the counter.
void TreeWorker::HeurStatIncDb(HeuristicMethod h, HeuristicMethodStatDb item, double value) {
    if (item < 0 || item >= kHeuristicStatItems) TVO_THROW(TvoRetPosBug);
    TVO_DEBUG_ASSERT(h >= 0 && h < kNumHeuristicMethods);
    double& d = heurStatDb_[static_cast<std::size_t>(h * kHeuristicStatItems + item)];
    if (item == HeuStatDbBestObj) {
        d = std::min(d, value);
        return;
    }
    const HeuristicMethodStatInt counter = item == HeuStatDbFoundObj ? HeuStatFound : HeuStatRuns;
    const auto n =
        static_cast<double>(heurStatInt_[static_cast<std::size_t>(h * kHeuristicStatItems + counter)]);
    // A mean of 10 over 4 runs and a new value 20 give (40 + 20) / 5 = 12. At a count of zero the
    // old content drops out and the value itself becomes the mean. Had the counter been raised
    // first, the old mean would weigh one run too many.
    d = (d * n + value) / (n + 1.0);
}

void* TreeWorker::GetHeuristicData(HeuristicMethod h) {
    TVO_DEBUG_ASSERT(h >= 0 && h < kNumHeuristicMethods);
    return heuristicData_.Get(h);
}

void TreeWorker::StoreHeuristicData(HeuristicMethod h, void* data, WorkObjectDestroy destroy) {
    TVO_DEBUG_ASSERT(h >= 0 && h < kNumHeuristicMethods && heuristicData_.Get(h) == nullptr);
    heuristicData_.Store(h, data, destroy);
}

}  // namespace tvo

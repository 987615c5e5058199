// Tree worker: the exchange of statistics with the branch-and-cut driver. A worker's node
// counters are added into the driver once per node, its node times moved, and the driver's totals
// copied back, so that the worker sees the counts of the whole search.
#include <array>
#include <cstddef>

#include "mip/branchcut.h"
#include "tree/node.h"
#include "tree/treeworker.h"
#include "tree/treeworker_exchange_tables.h"

namespace tvo {

namespace {

TreeWorkerStatItemInt IntItem(int i) {
    return static_cast<TreeWorkerStatItemInt>(i);
}

// The driver slots of a table, for the driver's bulk readers and writers.
template <std::size_t N>
constexpr std::array<int, N> SlotsOf(const workerexchange::ItemSlot (&pairs)[N]) {
    std::array<int, N> slots{};
    for (std::size_t k = 0; k < N; ++k) slots[k] = pairs[k].slot;
    return slots;
}

// The worker items of a table, in its order.
template <std::size_t N>
constexpr std::array<int, N> ItemsOf(const workerexchange::ItemSlot (&pairs)[N]) {
    std::array<int, N> items{};
    for (std::size_t k = 0; k < N; ++k) items[k] = pairs[k].item;
    return items;
}

// Whether no worker item of a table appears twice.
template <std::size_t N>
constexpr bool ItemsDistinct(const workerexchange::ItemSlot (&pairs)[N]) {
    for (std::size_t k = 0; k < N; ++k)
        for (std::size_t l = k + 1; l < N; ++l)
            if (pairs[k].item == pairs[l].item) return false;
    return true;
}

// Whether every worker item of a table is one of the worker's integer items: then the tables
// index the worker's arrays without a check.
template <std::size_t N>
constexpr bool ItemsAreIntItems(const workerexchange::ItemSlot (&pairs)[N]) {
    for (std::size_t k = 0; k < N; ++k)
        if (pairs[k].item < 0 || pairs[k].item >= TreeWorker::kNumStatInt) return false;
    return true;
}

constexpr auto kCopySlots = SlotsOf(workerexchange::kCopies);
constexpr auto kCopyItems = ItemsOf(workerexchange::kCopies);
constexpr auto kNodeCounterSlots = SlotsOf(workerexchange::kNodeCounters);
static_assert(ItemsDistinct(workerexchange::kCopies));
static_assert(ItemsAreIntItems(workerexchange::kCopies) && ItemsAreIntItems(workerexchange::kNodeCounters));

}  // namespace

void TreeWorker::UpdateBranchCutStats(BranchCut& driver, bool skipRoot) {
    using namespace workerexchange;
    if (!skipRoot && node_ != nullptr && node_->IsRoot()) {
        for (const ItemSlot& p : kRootRecords) driver.StatAddInt(p.slot, StatGetInt(IntItem(p.item), false));
        for (const ItemSlot& p : kRootDoubles)
            driver.StatSetDb(p.slot, StatGetDb(static_cast<TreeWorkerStatItemDb>(p.item)));
    }
    std::array<long long, kNodeCounterSlots.size()> deltas;
    for (std::size_t k = 0; k < deltas.size(); ++k)
        deltas[k] = statInt_[static_cast<std::size_t>(kNodeCounters[k].item)];
    driver.StatAddInts(static_cast<int>(deltas.size()), kNodeCounterSlots.data(), deltas.data());
    // The rounds of the last generation and filtering: the driver keeps the largest seen.
    const std::pair<int, TreeWorkerStatItemInt> maxima[] = {
        {BranchCutStatIntNodesAtLastGenerate, TreeWorkerStatItemIntNodesAtLastGenerate},
        {BranchCutStatIntNodesAtLastFilter, TreeWorkerStatItemIntNodesAtLastFilter}};
    for (const auto& m : maxima) {
        const long long mine = StatGetInt(m.second, false);
        if (mine > driver.StatGetInt(static_cast<BranchCutStatItemInt>(m.first), false))
            driver.StatSetInt(m.first, mine);
    }
}

void TreeWorker::MoveTimesToBranchCut(BranchCut& driver) {
    for (int i = 0; i < kNumTimers; ++i) {
        driver.StatAddTimeSlot(workerexchange::DriverTimeSlot(i), timeSlots_[static_cast<std::size_t>(i)]);
        timeSlots_[static_cast<std::size_t>(i)] = 0.0;
    }
}

void TreeWorker::UpdateStatsFromBranchCut(BranchCut& driver) {
    using namespace workerexchange;
    branchCutTimeOffset_ = driver.GetTimeOffset(false);
    // The worker's own MIP clock started late: the offset makes up for what it missed, so that the
    // worker's MIP time equals the driver's.
    mipTimeOffset_ += driver.StatGetTime(TvoInfoDbMipTime, true) - MipTime();
    for (int i = 0; i < kNumTimers; ++i)
        driverTimeSlots_[static_cast<std::size_t>(i)] = driver.StatGetTimeSlot(DriverTimeSlot(i), true);
    // Straight into the worker's counters and bases: the table names each item once.
    driver.StatGetInts(static_cast<int>(kCopySlots.size()), kCopySlots.data(), kCopyItems.data(),
                       statInt_.data(), statIntBase_.data());
    for (const ItemSlot& p : kDoubleCopies)
        StatSetDb(static_cast<TreeWorkerStatItemDb>(p.item),
                  driver.StatGetDb(static_cast<BranchCutStatItemDb>(p.slot)));
}

}  // namespace tvo

// Tree worker: the exchange of statistics with the branch-and-cut driver. A worker's node
// counters are added into the driver once per node, its node times moved, and the driver's totals
// copied back, so that the worker sees the counts of the whole search.
#include "mip/branchcut.h"
#include "tree/node.h"
#include "tree/treeworker.h"
#include "tree/treeworker_exchange_tables.h"

namespace tvo {

namespace {

TreeWorkerStatItemInt IntItem(int i) {
    return static_cast<TreeWorkerStatItemInt>(i);
}

}  // namespace

void TreeWorker::UpdateBranchCutStats(BranchCut& driver, bool skipRoot) {
    using namespace workerexchange;
    if (!skipRoot && node_ != nullptr && node_->IsRoot()) {
        for (const ItemSlot& p : kRootRecords) driver.StatAddInt(p.slot, StatGetInt(IntItem(p.item), false));
        for (const ItemSlot& p : kRootDoubles)
            driver.StatSetDb(p.slot, StatGetDb(static_cast<TreeWorkerStatItemDb>(p.item)));
    }
    for (const ItemSlot& p : kNodeCounters) driver.StatAddInt(p.slot, StatGetInt(IntItem(p.item), false));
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
    for (const ItemSlot& p : kCopies)
        StatSetInt(IntItem(p.item), driver.StatGetInt(static_cast<BranchCutStatItemInt>(p.slot), false));
    for (const ItemSlot& p : kCopies)
        statIntBase_[static_cast<std::size_t>(p.item)] = driver.StatGetPrevInt(p.slot);
    for (const ItemSlot& p : kDoubleCopies)
        StatSetDb(static_cast<TreeWorkerStatItemDb>(p.item),
                  driver.StatGetDb(static_cast<BranchCutStatItemDb>(p.slot)));
}

}  // namespace tvo

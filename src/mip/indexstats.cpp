/*
 * Fixes the index space of a statistics object, creates its locks, and supplies the steps that the
 * header's templates call. SideLock brackets a body with LockSide and UnlockSide, which must get
 * the same mode, and Touch brackets list growth with the growth lock. A merge passes each touched
 * index through MergeTarget.
 */
#include "mip/indexstats.h"

#include <limits>

#include "mip/indexstatslocks.h"

namespace tvo {

IndexStats::IndexStats(Tools& tools, int numCons, int numVars)
    : tools_(tools),
      shared_(false),
      size_(0),
      numCons_(numCons),
      numVars_(numVars),
      touched_{TvoVector<int>(Allocator<int>()), TvoVector<int>(Allocator<int>())},
      visits_(0) {
    // Negative counts are refused first, so the subtraction from the int maximum cannot overflow.
    TVO_TRY {
        if (numCons < 0 || numVars < 0 || numCons > std::numeric_limits<int>::max() - numVars)
            TVO_THROW(TvoRetPosBug);
        size_ = numCons + numVars;
        locks_ = std::make_unique<IndexStatsLocks>();
    }
    TVO_CATCH
}

// Defined here because unique_ptr needs the complete IndexStatsLocks to delete it.
IndexStats::~IndexStats() = default;

void IndexStats::LockSide(int side, bool exclusive) const {
    if (exclusive)
        locks_->side[side].lock();
    else
        locks_->side[side].lock_shared();
}

void IndexStats::UnlockSide(int side, bool exclusive) const {
    if (exclusive)
        locks_->side[side].unlock();
    else
        locks_->side[side].unlock_shared();
}

void IndexStats::LockGrowth() {
    locks_->growth.lock();
}

void IndexStats::UnlockGrowth() {
    locks_->growth.unlock();
}

int IndexStats::MergeTarget(int j, const IndexStats& other, const int* map) const {
    long long t;
    if (map != nullptr)
        t = map[j];
    else if (other.numCons_ == numCons_ && other.numVars_ == numVars_)
        t = j;
    else if (j < other.numCons_)
        t = j < numCons_ ? j : -1;
    else
        t = static_cast<long long>(j) + numCons_ - other.numCons_;
    // With 3 constraints in other and 5 here, variable index 4 arrives as 6.
    return t >= 0 && t < size_ ? static_cast<int>(t) : -1;
}

void IndexStats::CheckMapSize(std::size_t mapSize, const IndexStats& other) {
    TVO_TRY {
        if (mapSize < static_cast<std::size_t>(other.size_)) TVO_THROW(TvoRetPosBug);
    }
    TVO_CATCH
}

}  // namespace tvo

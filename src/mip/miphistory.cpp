/*
 * Sets up and resets the ring and its per-flag arrays. The constructor gives the ring capacity but
 * no records, so Size is 0 and Clear's loop has nothing to visit until records are held.
 */
#include "mip/miphistory.h"

#include <climits>

#include "tools/exc.h"

namespace tvo {

MipHistory::MipHistory() : records_(kCapacity) {
    lastSet_.fill(-1);
    lastUnset_.fill(-1);
    periodCount_.fill(0);
    totalCount_.fill(0);
}

int MipHistory::Size() const {
    const std::size_t n = records_.size();
    if (n > static_cast<std::size_t>(INT_MAX)) TVO_THROW(TvoRetPosBug);
    return static_cast<int>(n);
}

void MipHistory::Clear(bool all) {
    const int n = Size();
    for (int i = 0; i < n; ++i) records_[static_cast<std::size_t>(i)].Clear();
    lastSet_.fill(-1);
    lastUnset_.fill(-1);
    periodCount_.fill(0);
    if (all) totalCount_.fill(0);
}

}  // namespace tvo

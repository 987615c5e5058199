#include "memmanager/memstat.h"

#include <algorithm>
#include <boost/numeric/conversion/cast.hpp>

#include "tools/exc.h"

namespace tvo {

MemStats::MemStats(Tools* owner) : owner_(owner), maxAllocs_(), curAllocs_(), maxBytes_(), curBytes_() {
    (void)owner_;
}

void MemStats::Allocate(MemStatTypes stat, unsigned long bytes) {
    TVO_TRY {
        const int64_t b = boost::numeric_cast<int64_t>(bytes);
        // The class, then the total (twice when the class is the total itself), written out: the
        // counters take every allocation of the process.
        auto charge = [this, b](int s) {
            curAllocs_[s] += 1;
            curBytes_[s] += b;
            maxAllocs_[s] = std::max(maxAllocs_[s], curAllocs_[s]);
            maxBytes_[s] = std::max(maxBytes_[s], curBytes_[s]);
        };
        charge(stat);
        charge(MemStatTotal);
    }
    TVO_CATCH
}

void MemStats::DeAllocate(MemStatTypes stat, unsigned long bytes) {
    TVO_TRY {
        const int64_t b = boost::numeric_cast<int64_t>(bytes);
        curAllocs_[stat] -= 1;
        curBytes_[stat] -= b;
        curAllocs_[MemStatTotal] -= 1;
        curBytes_[MemStatTotal] -= b;
    }
    TVO_CATCH
}

}  // namespace tvo

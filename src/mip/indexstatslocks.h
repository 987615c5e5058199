// The locks of a per-index statistics object (mip/indexstats.h), apart so that the thread library's
// headers reach only the units that lock: indexstats.cpp and the tests of the locks.
#ifndef TVO_MIP_INDEXSTATSLOCKS_H
#define TVO_MIP_INDEXSTATSLOCKS_H

#include <boost/thread/mutex.hpp>
#include <boost/thread/shared_mutex.hpp>

namespace tvo {

struct IndexStatsLocks {
    boost::shared_mutex side[2];  // by StatsSide
    boost::mutex growth;          // serializes the touched lists' growth while shared (Touch)
};

}  // namespace tvo

#endif  // TVO_MIP_INDEXSTATSLOCKS_H

// Test access to the per-index branching statistics: the shared switch (nothing in the library
// turns it on), the touched lists, the count of entries that resets and merges visited, and the
// side locks.
#ifndef TVO_TESTS_MIP_INDEXSTATSTESTPEER_H
#define TVO_TESTS_MIP_INDEXSTATSTESTPEER_H

#include <functional>
#include <vector>

#include "mip/indexstats.h"
#include "mip/indexstatslocks.h"
#include "support/testsupport.h"
#include "tools/exc.h"

namespace tvo {

class IndexStatsTestPeer {
public:
    static bool& Shared(IndexStats& s) { return s.shared_; }
    static long long Visits(const IndexStats& s) { return s.visits_; }
    static std::vector<int> Touched(const IndexStats& s, int side) {
        return std::vector<int>(s.touched_[side].begin(), s.touched_[side].end());
    }
    static boost::shared_mutex& SideLock(IndexStats& s, int side) { return s.locks_->side[side]; }
    // Whether nobody holds either side lock in any mode.
    static bool LocksAreFree(IndexStats& s) {
        for (boost::shared_mutex& m : s.locks_->side) {
            if (!m.try_lock()) return false;
            m.unlock();
        }
        return true;
    }
};

// The code of the Exc that f raises, -1 when it raises none.
inline int StatsCodeOf(const std::function<void()>& f) {
    return test::ExcCodeOf(f, -1);
}

}  // namespace tvo

#endif  // TVO_TESTS_MIP_INDEXSTATSTESTPEER_H

// Test access to the solution pool's private state: the locking switch (no operation turns it on),
// the id counter, the tolerances and the lock itself.
#ifndef TVO_TESTS_SOLUTION_SOLUTIONPOOLTESTPEER_H
#define TVO_TESTS_SOLUTION_SOLUTIONPOOLTESTPEER_H

#include "solution/solutionpool.h"
#include "solution/solutionpool_lock.h"

namespace tvo {

class SolutionPoolTestPeer {
public:
    static bool& UseLocking(SolutionPool& p) { return p.useLocking_; }
    static long long NextSolId(const SolutionPool& p) { return p.nextSolId_; }
    static double& TolRelObj(SolutionPool& p) { return p.tolRelObj_; }
    static double& TolImprove(SolutionPool& p) { return p.tolImprove_; }
    static double& TolValue(SolutionPool& p) { return p.tolValue_; }
    static Tools* Context(const SolutionPool& p) { return p.tools_; }
    // Whether nobody holds the lock in any mode.
    static bool LockIsFree(SolutionPool& p) {
        if (!p.mutex_->try_lock()) return false;
        p.mutex_->unlock();
        return true;
    }
};

}  // namespace tvo

#endif  // TVO_TESTS_SOLUTION_SOLUTIONPOOLTESTPEER_H

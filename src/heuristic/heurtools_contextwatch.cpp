// The test hook on the sub-MIP environments' contexts.
#include "heuristic/heurtools_contextwatch.h"

#include <atomic>

namespace tvo {

namespace {

// Atomic because the workers of one solve destroy their environments on their own threads.
std::atomic<SubMipContextWatch> installedWatch{nullptr};
std::atomic<void*> installedUser{nullptr};

}  // namespace

void SetSubMipContextWatch(SubMipContextWatch watch, void* user) {
    installedUser.store(user);
    installedWatch.store(watch);
}

SubMipContextWatchPoint::~SubMipContextWatchPoint() {
    const SubMipContextWatch watch = installedWatch.load();
    if (watch != nullptr) watch(context_, nestedBuilt_, installedUser.load());
}

}  // namespace tvo

// The search of a MIP solve and its test hook.
#include "mip/mip_searchhook.h"

#include <atomic>

#include "mip/branchcut.h"

namespace tvo {

namespace {

// Null: the driver's own search. Atomic because independent solves may run on several host threads.
std::atomic<MipSearch> hookedSearch{nullptr};

}  // namespace

void RunMipSearch(BranchCut& driver) {
    const MipSearch search = hookedSearch.load();
    if (search != nullptr)
        search(driver);
    else
        driver.BranchAndCut();
}

void SetMipSearch(MipSearch search) {
    hookedSearch.store(search);
}

}  // namespace tvo

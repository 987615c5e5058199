#include "memmanager/memalloc.h"

namespace tvo {

MemAlloc::MemAlloc(Tools* owner) : owner_(owner), stats_(owner) {
    TVO_TRY {
        for (unsigned long k = 1; k <= kMaxPooled; ++k) pools_[k - 1].SetSize(k, 100);
    }
    TVO_CATCH
}

MemAlloc::~MemAlloc() {}

}  // namespace tvo

#include "simplex/lu/perm.h"

#include "simplex/lu/lumem.h"

namespace tvo {

Perm::Perm(Tools* tools) : tools_(tools), dim_(0), perm_(nullptr), invperm_(nullptr) {}

Perm::~Perm() {
    // A destructor must not throw; a failed release has been reported by its handler.
    try {
        Clear();
    } catch (...) {
    }
}

void Perm::SetDim(int n) {
    TVO_TRY {
        if (n == dim_) return;
        Clear();
        if (n > 0) {
            invperm_ = LuAlloc<int>(tools_, n, __FILE__, __LINE__);
            perm_ = LuAlloc<int>(tools_, n, __FILE__, __LINE__);
        }
        dim_ = n;
    }
    TVO_CATCH
}

void Perm::Clear() {
    TVO_TRY {
        LuFree(tools_, perm_, __FILE__, __LINE__);
        LuFree(tools_, invperm_, __FILE__, __LINE__);
        dim_ = 0;
    }
    TVO_CATCH
}

}  // namespace tvo

// LpScaleStore: the scaling storage kept across the transforms of repeated solves.
#include "transform/lpscalestore.h"

#include "memmanager/memman.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

LpScaleStore::LpScaleStore(Tools& tools) : tools_(tools), copy_(tools) {}

// The destructor of copy_ runs after this body and calls Free again, by then on emptied copies.
LpScaleStore::~LpScaleStore() {
    copy_.Free();
    MemAlloc& alloc = tools_.GetMem()->GetMemAlloc();
    for (double*& f : factors_) alloc.DeAllocCWay(f, __FILE__, __LINE__, MemStatPresolve);
}

// Capacity only grows: requests for 50, 80 and 60 entries allocate twice, and the third gets the
// 80-entry array. Growth discards the old contents and invalidates pointers handed out earlier for
// that side.
double* LpScaleStore::Factors(int side, int n) {
    TVO_TRY {
        if (n <= 0) return nullptr;
        if (n > capacity_[side]) {
            MemAlloc& alloc = tools_.GetMem()->GetMemAlloc();
            double* grown =
                alloc.AllocCWay<double>(static_cast<unsigned long>(n), __FILE__, __LINE__, MemStatPresolve);
            alloc.DeAllocCWay(factors_[side], __FILE__, __LINE__, MemStatPresolve);
            factors_[side] = grown;
            capacity_[side] = n;
        }
        return factors_[side];
    }
    TVO_CATCH
}

}  // namespace tvo

// The pools of presolve records (see presolveactionpools.h).
#include "presolve/presolveactionpools.h"

namespace tvo {

// Every pool gets the same allocator here but no block shape; that comes from SetBlockSize,
// SetPoolBlock or the first Take.
PresolveActionPools::PresolveActionPools(MemAlloc* alloc) {
#define TVO_POOL_INIT(Class, pool, code) pool.Init(alloc, false);
    TVO_PRESOLVE_ACTION_POOLS(TVO_POOL_INIT)
#undef TVO_POOL_INIT
}

// All pools are tested before the first is re-shaped, so one record still out leaves every shape
// as it was.
void PresolveActionPools::SetBlockSize(unsigned long count) {
    TVO_TRY {
        if (InUse()) TVO_THROW(TvoRetSpaceLeak);
#define TVO_POOL_SIZE(Class, pool, code) pool.SetSize(1, count);
        TVO_PRESOLVE_ACTION_POOLS(TVO_POOL_SIZE)
#undef TVO_POOL_SIZE
    }
    TVO_CATCH
}

// The cast is unchecked, so the record's type must still be the code of its real class; null is
// ignored.
void PresolveActionPools::Give(PresolveAction* action) {
    TVO_TRY {
        if (action == nullptr) return;
        switch (action->type) {
#define TVO_POOL_GIVE(Class, pool, code)           \
    case code:                                     \
        pool.delete_(static_cast<Class*>(action)); \
        return;
            TVO_PRESOLVE_ACTION_POOLS(TVO_POOL_GIVE)
#undef TVO_POOL_GIVE
            case ActEmptyColumnAlt:
                // Code 21 has no row in the pool table, so without this case such a record would
                // raise instead of returning.
                poolEmptyColumn.delete_(static_cast<PresolveEmptyColumn*>(action));
                return;
            default:
                TVO_THROW(TvoRetPosBug);
        }
    }
    TVO_CATCH
}

bool PresolveActionPools::InUse() const {
#define TVO_POOL_USED(Class, pool, code) \
    if (pool.InUse()) return true;
    TVO_PRESOLVE_ACTION_POOLS(TVO_POOL_USED)
#undef TVO_POOL_USED
    return false;
}

}  // namespace tvo

// One recycling pool per class of presolve record. A pool never hands out null: an unsized pool is
// given its block shape on first use, and a full one takes a further block (or raises 2).
#ifndef TVO_PRESOLVE_PRESOLVEACTIONPOOLS_H
#define TVO_PRESOLVE_PRESOLVEACTIONPOOLS_H

#include "memmanager/memblockpool.h"
#include "presolve/presolveaction.h"
#include "tools/exc.h"

namespace tvo {

// (class, pool, type code); the empty-column pool also takes back records of code 21.
#define TVO_PRESOLVE_ACTION_POOLS(X)                                                                     \
    X(PresolveFixVariable, poolFixVariable, ActFixVariable)                                              \
    X(PresolveEmptyColumn, poolEmptyColumn, ActEmptyColumn)                                              \
    X(PresolveFreeRow, poolFreeRow, ActFreeRow)                                                          \
    X(PresolveRowSingleton, poolRowSingleton, ActRowSingleton)                                           \
    X(PresolveColumnSingleton, poolColumnSingleton, ActColumnSingleton)                                  \
    X(PresolveCompress, poolCompress, ActCompress)                                                       \
    X(PresolveCompact, poolCompact, ActCompact)                                                          \
    X(PresolveEliminator, poolEliminator, ActEliminator)                                                 \
    X(PresolveImpliedFreeElimBlock, poolImpliedFreeElimBlock, ActImpliedFreeElimBlock)                   \
    X(PresolveImpliedFreeElim, poolImpliedFreeElim, ActImpliedFreeElim)                                  \
    X(PresolveRowDoubletonWithSingleton, poolRowDoubletonWithSingleton, ActRowDoubletonWithSingleton)    \
    X(PresolveRowDoubletons, poolRowDoubletons, ActRowDoubletons)                                        \
    X(PresolveRowTripletons, poolRowTripletons, ActRowTripletons)                                        \
    X(PresolveForcingRow, poolForcingRow, ActForcingRow)                                                 \
    X(PresolveImpliedFreeVar, poolImpliedFreeVar, ActImpliedFreeVar)                                     \
    X(PresolveImpliedBndVar, poolImpliedBndVar, ActImpliedBndVar)                                        \
    X(PresolveImpliedFreeRow, poolImpliedFreeRow, ActImpliedFreeRow)                                     \
    X(PresolveImpliedBndRow, poolImpliedBndRow, ActImpliedBndRow)                                        \
    X(PresolveColumnDoubletons, poolColumnDoubletons, ActColumnDoubletons)                               \
    X(PresolveEmptyRow, poolEmptyRow, ActEmptyRow)                                                       \
    X(PresolveFreeRowsOnZeroCostVariable, poolFreeRowsOnZeroCostVariable, ActFreeRowsOnZeroCostVariable) \
    X(PresolveZeroObjColumnSingletons, poolZeroObjColumnSingletons, ActZeroObjColumnSingletons)          \
    X(PresolveColumnDuplicates, poolColumnDuplicates, ActColumnDuplicates)                               \
    X(PresolveColumnDupElim, poolColumnDupElim, ActColumnDupElim)                                        \
    X(PresolveRowDuplicates, poolRowDuplicates, ActRowDuplicates)                                        \
    X(PresolveRowSparsify, poolRowSparsify, ActRowSparsify)                                              \
    X(PresolveTightBounds, poolTightBounds, ActTightBounds)                                              \
    X(PresolveScaleAll, poolScaleAll, ActScaleAll)                                                       \
    X(PresolveScaleObj, poolScaleObj, ActScaleObj)                                                       \
    X(PresolveScaleRow, poolScaleRow, ActScaleRow)                                                       \
    X(PresolveScaleVar, poolScaleVar, ActScaleVar)                                                       \
    X(PresolveTightCoeff, poolTightCoeff, ActTightCoeff)                                                 \
    X(PresolveTightOneCoeff, poolTightOneCoeff, ActTightOneCoeff)                                        \
    X(PresolveConvert2Int, poolConvert2Int, ActConvert2Int)                                              \
    X(PresolveConvert2Bin, poolConvert2Bin, ActConvert2Bin)

class PresolveActionPools {
public:
    // Records per block of a pool that the driver did not size.
    static constexpr unsigned long kDefaultBlock = 16;

    explicit PresolveActionPools(MemAlloc* alloc);
    PresolveActionPools(const PresolveActionPools&) = delete;
    PresolveActionPools& operator=(const PresolveActionPools&) = delete;

    // A fresh record of class A with its type code set.
    template <class A>
    A* Take() {
        TVO_TRY {
            MemBlockPool<A>& pool = PoolFor(static_cast<A*>(nullptr));
            if (pool.GetDim() == 0) pool.SetSize(1, kDefaultBlock);
            A* action = pool.new_();
            if (action == nullptr) TVO_THROW(TvoRetSpace);
            return action;
        }
        TVO_CATCH
    }

    // Re-shapes the pool of class A to `count` records a block; raises 3 while it has records out.
    template <class A>
    void SetPoolBlock(unsigned long count) {
        PoolFor(static_cast<A*>(nullptr)).SetSize(1, count);
    }
    // Records per block of the pool of class A.
    template <class A>
    unsigned long GetPoolBlock() {
        return PoolFor(static_cast<A*>(nullptr)).GetBlockSize();
    }
    // Re-shapes every pool to `count` records a block; raises 3 while any record is out.
    void SetBlockSize(unsigned long count);
    // Gives a record back to the pool of its type code (2 and 21 share one); 33 outside 1..36.
    void Give(PresolveAction* action);
    // Whether any pool has a record handed out.
    bool InUse() const;

private:
#define TVO_POOL_MEMBER(Class, pool, code) \
    MemBlockPool<Class> pool;              \
    MemBlockPool<Class>& PoolFor(Class*) { return pool; }
    TVO_PRESOLVE_ACTION_POOLS(TVO_POOL_MEMBER)
#undef TVO_POOL_MEMBER
};

}  // namespace tvo

#endif  // TVO_PRESOLVE_PRESOLVEACTIONPOOLS_H

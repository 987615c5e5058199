/*
 * Exercises the owning handles for counted blocks and for pooled vectors and mark arrays by
 * watching what they do to the memory manager behind them. The fixture sizes the three pool kinds
 * before a test body runs, and counted blocks are then checked through current bytes and block
 * counts per statistics class. Pooled objects are checked by address: a vector that went back is
 * expected to come out again on the next request of its kind. Several tests therefore put handles
 * in an inner scope, so that destructors have run before the final checks look at the pools.
 */
#include "smartptr/smartptr.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "env/env.h"
#include "memmanager/memalloc.h"
#include "memmanager/memman.h"
#include "memmanager/memstat.h"
#include "tools/tools.h"
#include "vector/sparsevector.h"
#include "vector/vectors.h"

namespace tvo {
namespace {

class SmartPtrTest : public ::testing::Test {
protected:
    SmartPtrTest() : tools_(&env_) { tools_.GetMem()->SetSize(10, 20, 30); }

    const MemStats& Stats() { return tools_.GetMem()->GetMemAlloc().GetStats(); }
    int64_t Bytes(MemStatTypes stat) { return Stats().GetCurBytes(stat); }
    int64_t Allocs(MemStatTypes stat) { return Stats().GetCurAllocs(stat); }

    // Every vector and mark array went back: only then can all three kinds be rebuilt.
    void ExpectAllReturned() {
        // Derived from the current size of kind 2, so the request differs from the sizes in force;
        // were GetSize(2) 30, this would ask for 97, 97 and 194.
        const unsigned long n = 3 * tools_.GetMem()->GetSize(2) + 7;
        EXPECT_NO_THROW(tools_.GetMem()->SetSize(n, n, 2 * n));
    }

    // Declared before tools_, which is constructed with its address and so has to be built after
    // it and destroyed before it.
    Env env_;
    Tools tools_;
};

TEST_F(SmartPtrTest, EmptyHandlesAllocateNothing) {
    // A baseline instead of zero, because the total may already include what sizing the pools
    // took.
    const int64_t before = Bytes(MemStatTotal);
    SmartPtr<int> empty(&tools_, MemStatPresolve);
    SmartPtr<double> none(&tools_, MemStatPresolve, 0, __FILE__, __LINE__);
    EXPECT_EQ(nullptr, none.GetPtr());
    EXPECT_EQ(0u, none.count_);
    empty.FreePtr();
    // A count of zero on a handle that holds nothing is a request for nothing: the pointer stays
    // null and no header bytes are charged.
    none.AllocPtr(0, __FILE__, __LINE__);
    EXPECT_EQ(nullptr, none.GetPtr());
    EXPECT_EQ(before, Bytes(MemStatTotal));
}

TEST_F(SmartPtrTest, FreeTwiceReleasesOnce) {
    const int64_t before = Bytes(MemStatMatrix);
    SmartPtr<long long> p(&tools_, MemStatMatrix, 40, __FILE__, __LINE__);
    EXPECT_EQ(1, Allocs(MemStatMatrix));
    // A block is charged its payload plus 8 bytes; with an 8-byte long long that is 8 + 320 = 328.
    EXPECT_EQ(static_cast<int64_t>(8 + 40 * sizeof(long long)), Bytes(MemStatMatrix) - before);
    p.FreePtr();
    EXPECT_EQ(before, Bytes(MemStatMatrix));
    EXPECT_EQ(0, Allocs(MemStatMatrix));
    // The first call left the handle null, so this one has nothing to give back; a second release
    // would show up in the bytes or the count.
    p.FreePtr();
    EXPECT_EQ(before, Bytes(MemStatMatrix));
    EXPECT_EQ(0, Allocs(MemStatMatrix));
    EXPECT_EQ(nullptr, p.GetPtr());
    EXPECT_EQ(0u, p.count_);
}

TEST_F(SmartPtrTest, ReallocationReleasesFirstAndZeroes) {
    SmartPtr<int> p(&tools_, MemStatNames, 3, __FILE__, __LINE__);
    // Here that makes 8 + 12 + 10 = 30 bytes.
    EXPECT_EQ(8 + 3 * 4 + 10, Bytes(MemStatNames));  // pooled block: charged 10 more
    // Nonzero filler makes stale contents visible if the next allocation fails to clear the block.
    for (int i = 0; i < 3; ++i) p.GetPtr()[i] = 77;
    // The same block size comes back from the same pool slot, with its old contents overwritten.
    p.AllocPtr(3, __FILE__, __LINE__);
    EXPECT_EQ(1, Stats().GetMaxAllocs(MemStatNames));  // released before the new allocation
    for (int i = 0; i < 3; ++i) EXPECT_EQ(0, p.GetPtr()[i]);
    // Going from 3 to 50 elements gives 8 + 200 = 208 bytes without the extra 10, which also shows
    // that the charge for the small block is gone.
    p.AllocPtr(50, __FILE__, __LINE__);
    EXPECT_EQ(50u, p.count_);
    EXPECT_EQ(8 + 50 * 4, Bytes(MemStatNames));
    for (int i = 0; i < 50; ++i) EXPECT_EQ(0, p.GetPtr()[i]);
}

TEST_F(SmartPtrTest, DestructorReleasesOnUnwind) {
    try {
        SmartPtr<double> p(&tools_, MemStatOther, 100, __FILE__, __LINE__);
        SmartPtrPool<int> v(&tools_, 1, __FILE__, __LINE__);
        SmartPtrPoolZero<double> z(&tools_, 2, __FILE__, __LINE__);
        SmartPtrPool<MarkArray> m(&tools_, 0, __FILE__, __LINE__);
        ASSERT_NE(nullptr, v.GetPtr());
        // Leaves the block with four live handles, so their destructors run during unwinding,
        // before the checks below.
        throw std::runtime_error("unwind");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(0, Bytes(MemStatOther));
    ExpectAllReturned();
}

TEST_F(SmartPtrTest, PoolHandleOfEmptyKindHoldsNull) {
    // SetSize is not called on this context, so its kinds have no vectors to lend; the handles
    // must then hold null and still be destroyed without trouble.
    Tools unsized(&env_);
    SmartPtrPool<double> v(&unsized, 0, __FILE__, __LINE__);
    SmartPtrPoolZero<int> z(&unsized, 2, __FILE__, __LINE__);
    SmartPtrPool<MarkArray> m(&unsized, 1, __FILE__, __LINE__);
    EXPECT_EQ(nullptr, v.GetPtr());
    EXPECT_EQ(nullptr, z.GetPtr());
    EXPECT_EQ(nullptr, m.GetPtr());
}

TEST_F(SmartPtrTest, ExchangeThroughSetPtrReturnsContainersOldVector) {
    {
        SparseVector<double, true> column(&tools_, 11, 0);
        IdxPair<double>* old = column.items_;
        {
            SmartPtrPool<IdxPair<double>> result(&tools_, 0, __FILE__, __LINE__);
            IdxPair<double>* fresh = result.GetPtr();
            fresh[0].idx = 4;
            fresh[0].val = 2.5;
            // Ownership changes hands in two steps: the container takes the fresh vector and the
            // handle takes the old one. Without SetPtr the handle would return a vector the
            // container still uses, and the old one would be lost.
            column.items_ = fresh;
            column.size_ = 1;
            result.SetPtr(old);
        }
        // Read after the handle is gone, to show that its destructor gave back the old vector and
        // not this one.
        EXPECT_EQ(4, column.items_[0].idx);
        // Only the container's vector is out: taking one now gets the returned old vector back.
        SmartPtrPool<IdxPair<double>> again(&tools_, 0, __FILE__, __LINE__);
        EXPECT_EQ(old, again.GetPtr());
    }
    ExpectAllReturned();
}

TEST_F(SmartPtrTest, MarkArrayHandleKeepsStampForNextUser) {
    MarkArray* first;
    {
        SmartPtrPool<MarkArray> h(&tools_, 1, __FILE__, __LINE__);
        first = h.GetPtr();
        ASSERT_NE(nullptr, first);
        EXPECT_EQ(1, first->marker_);
        EXPECT_EQ(tools_.GetMem()->GetSize(1), first->dim_);
        // Entry 5 is stamped with marker 1 and the marker then moves on by 7 to 8. The next user
        // inherits marker 8, so the leftover stamp 1 reads as unmarked and nothing has to be
        // cleared.
        first->GetMarks()[5] = first->marker_;
        first->IncMarker(7);
    }
    SmartPtrPool<MarkArray> h(&tools_, 1, __FILE__, __LINE__);
    EXPECT_EQ(first, h.GetPtr());
    EXPECT_EQ(8, h.GetPtr()->marker_);
    EXPECT_LT(h.GetPtr()->GetMarkIdx(5), 0);
}

TEST_F(SmartPtrTest, ZeroHandleServesZeroVectors) {
    const int len = static_cast<int>(tools_.GetMem()->GetSize(0));
    long double* first;
    {
        SmartPtrPoolZero<long double> z(&tools_, 0, __FILE__, __LINE__);
        first = z.GetPtr();
        for (int i = 0; i < len; ++i) ASSERT_EQ(0.0L, z.GetPtr()[i]);
        z.GetPtr()[3] = 1.5L;
        z.GetPtr()[3] = 0.0L;  // users reset what they wrote
        z.FreePtr();
        EXPECT_EQ(nullptr, z.GetPtr());
        z.FreePtr();
        z.AllocPtr(__FILE__, __LINE__);
        // The handle gets its own former vector back, as that was the last one returned to this
        // kind.
        EXPECT_EQ(first, z.GetPtr());
        z.AllocPtr(__FILE__, __LINE__);  // a held vector goes back first
    }
    ExpectAllReturned();
}

}  // namespace
}  // namespace tvo

/*
 * Checks a manager that hands out vectors and mark arrays from pools separated by element type and
 * by kind: 0 sized by the first argument of SetSize, 1 by the second, 2 by the third and by the
 * other two lengths. SetSize adds ten percent headroom and rebuilds a kind's pools only when the
 * request leaves the band its present length covers. A rebuild needs that kind's vectors and mark
 * arrays to be back, otherwise it throws, so the tests hold some across SetSize calls to see which
 * kinds are touched. Each one is returned with the kind it was taken with.
 */
#include "memmanager/memman.h"

#include <gtest/gtest.h>

#include "rowcol/rowcolelem.h"
#include "support/testsupport.h"
#include "tools/binheap.h"

namespace {

using tvo::MarkArray;
using tvo::MemManager;

class MemManagerTest : public ::testing::Test {
protected:
    // The length of a vector freshly taken from pool (T, kind), read from the bytes its block adds
    // to the pools' class (one vector per block): a pooled block is charged 10 bytes more.
    template <class T>
    int64_t LengthOfNew(int kind) {
        // The vector must come from a new block. One already returned to this pool would be
        // reused, the charge would be 0, no length would match and the result would be -1, so call
        // this once per type and kind between rebuilds.
        const int64_t before = Bytes();
        T* p = mem_.AllocVec<T>(kind, __FILE__, __LINE__);
        const int64_t charged = Bytes() - before;
        mem_.FreeVec(p, kind, __FILE__, __LINE__);
        // Inverts the allocator's charge by trying lengths upwards. The answer is unique for int
        // and double because 10 is no multiple of their sizes; with char, 129 bytes could mean 111
        // pooled or 121 unpooled elements.
        for (int64_t n = 0; n < 100000; ++n) {
            const int64_t s = 8 + n * int64_t(sizeof(T));
            if (charged == (s <= 128 ? s + 10 : s)) return n;
        }
        return -1;
    }
    int64_t Bytes() { return mem_.GetMemAlloc().GetStats().GetCurBytes(tvo::MemStatStaticMemoryPools); }

    // Takes a plain function pointer, so the lambdas passed in cannot capture and receive the
    // manager as their argument.
    void ExpectCode(int code, void (*call)(MemManager&)) {
        try {
            call(mem_);
            FAIL() << "no exception";
        } catch (const tvo::Exc& e) {
            EXPECT_EQ(e.code_, code);
        }
    }

    MemManager mem_{nullptr};
};

TEST_F(MemManagerTest, NewManagerHasNoLengthsAndHandsOutNothing) {
    // Kinds outside 0 to 2 are answered with length 0 instead of an error.
    for (int kind : {0, 1, 2, 3, -1}) EXPECT_EQ(mem_.GetSize(kind), 0u) << kind;
    for (int kind = 0; kind < 3; ++kind) {
        EXPECT_EQ(mem_.AllocVec<double>(kind, __FILE__, __LINE__), nullptr);
        EXPECT_EQ(mem_.AllocVec<void*>(kind, __FILE__, __LINE__), nullptr);
        EXPECT_EQ(mem_.AllocVecZero<int>(kind, __FILE__, __LINE__), nullptr);
        EXPECT_EQ(mem_.AllocMarkArray(kind, __FILE__, __LINE__), nullptr);
        mem_.FreeVec<double>(nullptr, kind, __FILE__, __LINE__);
        EXPECT_FALSE(mem_.PoolsInUse(kind, true));
    }
    mem_.SetSize(0, 0, 0);
    EXPECT_EQ(mem_.AllocVec<int>(2, __FILE__, __LINE__), nullptr);
}

TEST_F(MemManagerTest, LengthsGetTenPercentHeadroomAndStayWithinTheirBand) {
    mem_.SetSize(100, 50, 150);
    EXPECT_EQ(mem_.GetSize(0), 110u);
    EXPECT_EQ(mem_.GetSize(1), 55u);
    // Kind 2 reports the sum of the other two lengths, 110 + 55.
    EXPECT_EQ(mem_.GetSize(2), 165u);
    EXPECT_EQ(LengthOfNew<double>(0), 110);
    EXPECT_EQ(LengthOfNew<int>(1), 55);
    EXPECT_EQ(LengthOfNew<int>(2), 165);

    // Within [length / 1.1, length] nothing is rebuilt, even with vectors of every kind out.
    double* rows = mem_.AllocVec<double>(0, __FILE__, __LINE__);
    int* cols = mem_.AllocVec<int>(1, __FILE__, __LINE__);
    tvo::IdxPair<double>* both = mem_.AllocVec<tvo::IdxPair<double>>(2, __FILE__, __LINE__);
    mem_.SetSize(105, 50, 155);
    EXPECT_EQ(mem_.GetSize(0), 110u);
    EXPECT_EQ(mem_.GetSize(2), 165u);
    // Writing the last element of each vector shows that they kept their full lengths of 110, 55
    // and 165.
    rows[109] = 1.0;
    cols[54] = 1;
    both[164].val = 1.0;
    mem_.FreeVec(rows, 0, __FILE__, __LINE__);
    mem_.FreeVec(cols, 1, __FILE__, __LINE__);
    mem_.FreeVec(both, 2, __FILE__, __LINE__);

    // 99 is below 110 / 1.1 = 100, so rows are rebuilt at 108.9 cut to 108. 50 is still within the
    // column band, and kind 2 becomes 108 + 55 = 163.
    mem_.SetSize(99, 50, 149);
    EXPECT_EQ(mem_.GetSize(0), 108u);
    EXPECT_EQ(mem_.GetSize(1), 55u);
    EXPECT_EQ(LengthOfNew<int>(2), 163);

    mem_.SetSize(0, 0, 0);
    for (int kind = 0; kind < 3; ++kind) {
        EXPECT_EQ(mem_.GetSize(kind), 0u);
        EXPECT_EQ(mem_.AllocVec<double>(kind, __FILE__, __LINE__), nullptr);
        MarkArray* m = mem_.AllocMarkArray(kind, __FILE__, __LINE__);
        // With length 0 a vector is null, but a mark array is still an object, only without marks,
        // so callers must test GetMarks() or dim_ and not just the pointer.
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetMarks(), nullptr);
        EXPECT_EQ(m->dim_, 0u);
        mem_.FreeMarkArray(m, kind, __FILE__, __LINE__);
    }
}

TEST_F(MemManagerTest, HeadroomIsTruncatedAfterExactDoubleProduct) {
    const unsigned long rows[] = {100, 99, 10, 9, 1};
    // 99 gives 108.9 and so 108, 9 gives 9.9 and so 9. A count of 1 gets no headroom at all.
    const unsigned long expected[] = {110, 108, 11, 9, 1};
    for (int k = 0; k < 5; ++k) {
        // A new manager for each count keeps an earlier length and its band out of the result.
        MemManager mem(nullptr);
        mem.SetSize(rows[k], 0, 0);
        EXPECT_EQ(mem.GetSize(0), expected[k]) << rows[k];
    }
}

TEST_F(MemManagerTest, KindTwoFollowsItsThirdArgumentAndRebuildsOnEveryLargerRequest) {
    mem_.SetSize(10, 10, 30);
    EXPECT_EQ(mem_.GetSize(0), 11u);
    EXPECT_EQ(mem_.GetSize(1), 11u);
    // GetSize(2) reports 11 + 11 = 22 although the vectors hold the 30 asked for. As 30 stays
    // above 22, the same request counts as larger each time and rebuilds again.
    EXPECT_EQ(mem_.GetSize(2), 22u);
    EXPECT_EQ(LengthOfNew<double>(2), 30);
    mem_.SetSize(10, 10, 30);  // rebuilt again: nothing out, so it succeeds
    int* out = mem_.AllocVec<int>(2, __FILE__, __LINE__);
    // The arguments have not changed, yet a rebuild is tried, and the vector still out makes it
    // throw.
    ExpectCode(TvoRetPosBug, [](MemManager& m) { m.SetSize(10, 10, 30); });
    mem_.FreeVec(out, 2, __FILE__, __LINE__);
    mem_.SetSize(10, 10, 30);
}

TEST_F(MemManagerTest, VectorOutBlocksOnlyTheRebuildOfItsOwnKind) {
    mem_.SetSize(100, 50, 150);
    double* rows = mem_.AllocVec<double>(0, __FILE__, __LINE__);
    // 80 exceeds the column length of 55, so kinds 1 and 2 are rebuilt; 100 rows still fit the
    // band of 110, so the row vector does not matter.
    mem_.SetSize(100, 80, 180);  // columns and kind 2 change, rows stay
    EXPECT_EQ(mem_.GetSize(1), 88u);
    try {
        mem_.SetSize(300, 80, 380);
        FAIL() << "no exception";
    } catch (const tvo::Exc& e) {
        EXPECT_EQ(e.code_, TvoRetPosBug);
        const tvo::ExcTvoData* trace = e.GetBackTrace();
        ASSERT_NE(trace, nullptr);
        ASSERT_GE(trace->size(), 2u);
        // The trace runs from the place of the error to the outermost call: PoolsInUse finds the
        // vector, and SetSize is the last entry.
        EXPECT_NE(trace->front().function.find("PoolsInUse"), std::string::npos);
        EXPECT_NE(trace->back().function.find("MemManager::SetSize"), std::string::npos);
        EXPECT_EQ(trace->back().file, "memman.cpp");
    }
    EXPECT_EQ(mem_.GetSize(0), 110u);
    rows[109] = 2.0;  // still valid
    mem_.FreeVec(rows, 0, __FILE__, __LINE__);
}

TEST_F(MemManagerTest, FailedKindTwoRebuildIsRepeatedByTheNextCall) {
    mem_.SetSize(100, 50, 150);
    int* both = mem_.AllocVec<int>(2, __FILE__, __LINE__);
    // SetSize is not all or nothing: kind 0 is done first and keeps its new length of 220 even
    // though kind 2 then throws.
    ExpectCode(TvoRetPosBug, [](MemManager& m) { m.SetSize(200, 50, 250); });
    EXPECT_EQ(mem_.GetSize(0), 220u);  // rows were rebuilt before kind 2 failed
    mem_.FreeVec(both, 2, __FILE__, __LINE__);
    // The rows now fit and need no rebuild, but kind 2 must still be brought to 220 + 55 = 275, so
    // the unfinished rebuild may not be forgotten.
    mem_.SetSize(200, 50, 250);
    EXPECT_EQ(LengthOfNew<int>(2), 275);
}

TEST_F(MemManagerTest, CountBeyondRangeOfHeadroomIsRefusedBeforeAnythingChanges) {
    mem_.SetSize(10, 10, 20);
    const long negative = -5;
    try {
        // -5 becomes a value just below the top of the unsigned range, and 1.1 times that no
        // longer fits an unsigned long.
        mem_.SetSize(static_cast<unsigned long>(negative), 10, 20);
        FAIL() << "no exception";
    } catch (const tvo::Exc& e) {
        EXPECT_EQ(e.code_, TvoRetPosBug);
    }
    EXPECT_EQ(mem_.GetSize(0), 11u);
    // No double vector of kind 0 was taken before, so this one comes from a new block and shows
    // the real length.
    EXPECT_EQ(LengthOfNew<double>(0), 11);
}

TEST_F(MemManagerTest, MarkArrayOutBlocksItsKindsRebuild) {
    mem_.SetSize(20, 20, 40);
    MarkArray* m = mem_.AllocMarkArray(1, __FILE__, __LINE__);
    // 40 columns exceed the length of 22, so kind 1 needs a rebuild, and a mark array counts as
    // out just as a vector does.
    ExpectCode(TvoRetPosBug, [](MemManager& mm) { mm.SetSize(20, 40, 60); });
    EXPECT_EQ(mem_.GetSize(1), 22u);
    mem_.FreeMarkArray(m, 1, __FILE__, __LINE__);
    mem_.SetSize(20, 40, 60);
    EXPECT_EQ(mem_.GetSize(1), 44u);
}

TEST_F(MemManagerTest, MarkArrayComesBackWithItsMarksAndStampUntilItsKindIsRebuilt) {
    mem_.SetSize(20, 5, 25);
    MarkArray* m = mem_.AllocMarkArray(0, __FILE__, __LINE__);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->GetMarks(), nullptr);
    EXPECT_EQ(m->dim_, 22u);
    EXPECT_EQ(m->marker_, 1);
    // Marks start at 0 and the stamp at 1, so no entry equals the stamp in a fresh array.
    for (unsigned long k = 0; k < m->dim_; ++k) EXPECT_EQ(m->GetMarks()[k], 0);
    m->GetMarks()[3] = m->marker_;
    m->GetMarks()[7] = m->marker_ + 1;
    // Moves the stamp from 1 to 3, past both values just written. A step of 1 would give 2, and
    // entry 7 would count as marked.
    m->IncMarker(2);
    int* marks = m->GetMarks();
    mem_.FreeMarkArray(m, 0, __FILE__, __LINE__);

    MarkArray* again = mem_.AllocMarkArray(0, __FILE__, __LINE__);
    EXPECT_EQ(again, m);
    EXPECT_EQ(again->GetMarks(), marks);
    EXPECT_EQ(again->marker_, 3);
    // Old marks are not cleared on return; they are harmless because they are below the stamp that
    // comes back with them. Whoever returns an array must therefore leave the stamp above the
    // marks in it.
    EXPECT_EQ(again->GetMarks()[7], 2);
    mem_.FreeMarkArray(again, 0, __FILE__, __LINE__);

    mem_.SetSize(40, 5, 45);  // kind 0 rebuilt: fresh zero marks of the new length
    MarkArray* fresh = mem_.AllocMarkArray(0, __FILE__, __LINE__);
    EXPECT_EQ(fresh->dim_, 44u);
    EXPECT_EQ(fresh->marker_, 1);
    for (unsigned long k = 0; k < fresh->dim_; ++k) ASSERT_EQ(fresh->GetMarks()[k], 0);
    MarkArray* kindTwo = mem_.AllocMarkArray(2, __FILE__, __LINE__);
    // 40 rows give 44 and 5 columns give 5.5 cut to 5, so kind 2 has 44 + 5 = 49.
    EXPECT_EQ(kindTwo->dim_, 49u);
    mem_.FreeMarkArray(kindTwo, 2, __FILE__, __LINE__);
    mem_.FreeMarkArray(fresh, 0, __FILE__, __LINE__);
}

TEST_F(MemManagerTest, ZeroModeVectorsStartZeroAndPointerVectorsStartNull) {
    mem_.SetSize(30, 30, 60);
    for (int kind = 0; kind < 3; ++kind) {
        // Pointer vectors start null in the ordinary mode too; numbers are only expected to be
        // zero from AllocVecZero.
        void** ptrs = mem_.AllocVec<void*>(kind, __FILE__, __LINE__);
        int* ints = mem_.AllocVecZero<int>(kind, __FILE__, __LINE__);
        double* doubles = mem_.AllocVecZero<double>(kind, __FILE__, __LINE__);
        long double* longs = mem_.AllocVecZero<long double>(kind, __FILE__, __LINE__);
        for (unsigned long k = 0; k < mem_.GetSize(kind); ++k) {
            ASSERT_EQ(ptrs[k], nullptr);
            ASSERT_EQ(ints[k], 0);
            ASSERT_EQ(doubles[k], 0.0);
            ASSERT_EQ(longs[k], 0.0L);
        }
        mem_.FreeVec(ptrs, kind, __FILE__, __LINE__);
        // Vectors from AllocVecZero go back through FreeVecZero, still all zero, as they were only
        // read here.
        mem_.FreeVecZero(ints, kind, __FILE__, __LINE__);
        mem_.FreeVecZero(doubles, kind, __FILE__, __LINE__);
        mem_.FreeVecZero(longs, kind, __FILE__, __LINE__);
    }
}

TEST_F(MemManagerTest, EveryElementTypeHasItsOwnPoolPerKind) {
    mem_.SetSize(8, 4, 12);
    auto* a = mem_.AllocVec<int>(0, __FILE__, __LINE__);
    auto* b = mem_.AllocVec<long long>(0, __FILE__, __LINE__);
    auto* c = mem_.AllocVec<char>(1, __FILE__, __LINE__);
    auto* d = mem_.AllocVec<tvo::IdxTriplet<long double>>(2, __FILE__, __LINE__);
    auto* e = mem_.AllocVec<tvo::IdxFivelet<double>>(1, __FILE__, __LINE__);
    auto* f = mem_.AllocVec<tvo::RowColElem>(0, __FILE__, __LINE__);
    auto* g = mem_.AllocVec<tvo::BinaryHeapElem<double>>(2, __FILE__, __LINE__);
    auto* h = mem_.AllocVec<tvo::IdxPair<unsigned long>>(0, __FILE__, __LINE__);
    EXPECT_EQ(g[0].slot, nullptr);  // the heap entry zeroes its first element
    // Eight element types give eight pools, each of which had to allocate a block of its own for
    // its first vector.
    EXPECT_EQ(mem_.GetMemAlloc().GetStats().GetCurAllocs(tvo::MemStatStaticMemoryPools), 8);
    EXPECT_TRUE(mem_.PoolsInUse(0, false));
    mem_.FreeVec(a, 0, __FILE__, __LINE__);
    mem_.FreeVec(b, 0, __FILE__, __LINE__);
    mem_.FreeVec(f, 0, __FILE__, __LINE__);
    mem_.FreeVec(h, 0, __FILE__, __LINE__);
    // The four vectors of kind 0 are back while c, d, e and g are still out, so the answer depends
    // on the asked kind alone.
    EXPECT_FALSE(mem_.PoolsInUse(0, false));
    mem_.FreeVec(c, 1, __FILE__, __LINE__);
    mem_.FreeVec(e, 1, __FILE__, __LINE__);
    mem_.FreeVec(d, 2, __FILE__, __LINE__);
    mem_.FreeVec(g, 2, __FILE__, __LINE__);
}

}  // namespace

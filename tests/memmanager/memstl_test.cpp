/*
 * Checks the standard-library allocator adapters that charge container storage to a memory class
 * of a shared allocator. Containers are built on an adapter, then copied, swapped, moved or
 * cleared, and the class counters show where their storage is charged. The fixture owns the
 * allocator and verifies at teardown that nothing is left. One adapter draws single elements from
 * a free list, which has to outlive the containers using it.
 */
#include "memmanager/memstl.h"
#include "memmanager/memstl_pool.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

using tvo::MemAlloc;
using tvo::MemStatTypes;
using tvo::MemStl;
using IntVec = std::vector<int, MemStl<int>>;

class MemStlTest : public ::testing::Test {
protected:
    // Runs after the test body has ended, so its local containers are already destroyed, while
    // alloc_ still exists because members go after the destructor body. A container kept as a
    // fixture member would still hold its storage here and fail the check.
    ~MemStlTest() override {
        for (int s = 0; s < tvo::MemStatCount; ++s) {
            EXPECT_EQ(Stats().GetCurAllocs(MemStatTypes(s)), 0) << s;
            EXPECT_EQ(Stats().GetCurBytes(MemStatTypes(s)), 0) << s;
        }
    }
    const tvo::MemStats& Stats() const { return alloc_.GetStats(); }
    int64_t Held(MemStatTypes s) const { return Stats().GetCurAllocs(s); }

    MemAlloc alloc_{nullptr};
};

TEST_F(MemStlTest, CopiesAndReboundAdaptersChargeTheSourcesAllocatorAndClass) {
    IntVec a(MemStl<int>(&alloc_, tvo::MemStatSolutions));
    a.assign(50, 3);
    EXPECT_EQ(Held(tvo::MemStatSolutions), 1);
    // 50 ints take 200 bytes, and the 8 bytes added per block make 208.
    EXPECT_EQ(Stats().GetCurBytes(tvo::MemStatSolutions), int64_t(8 + 50 * sizeof(int)));

    IntVec b(a);
    EXPECT_EQ(Held(tvo::MemStatSolutions), 2);
    EXPECT_TRUE(b.get_allocator() == a.get_allocator());

    // The list allocates nodes, not doubles, so charges under Names show that the rebound adapter
    // kept both allocator and class.
    std::list<double, MemStl<double>> nodes(MemStl<double>(&alloc_, tvo::MemStatNames));
    nodes.push_back(1.0);
    nodes.push_back(2.0);
    EXPECT_EQ(Held(tvo::MemStatNames), 2);

    const MemStl<double> rebound(a.get_allocator());
    EXPECT_EQ(rebound.GetMemAlloc(), &alloc_);
    EXPECT_EQ(rebound.GetStat(), tvo::MemStatSolutions);
}

TEST_F(MemStlTest, PooledAdapterKeepsFreedElementsForTheNextInsertions) {
    {
        // Declared before the containers so that it is destroyed after them; they hand elements
        // back to it on destruction.
        tvo::MemFreeList list(&alloc_, tvo::MemStatMipNodeQueue);
        std::set<int, std::less<int>, tvo::MemStlPooled<int>> set{tvo::MemStlPooled<int>(&list)};
        for (int k = 0; k < 100; ++k) set.insert(k);
        // Growing chunks: far fewer blocks than elements.
        const int64_t chunks = Held(tvo::MemStatMipNodeQueue);
        EXPECT_GT(chunks, 0);
        EXPECT_LT(chunks, 10);
        const int64_t bytes = Stats().GetCurBytes(tvo::MemStatMipNodeQueue);
        set.clear();
        EXPECT_EQ(Stats().GetCurBytes(tvo::MemStatMipNodeQueue), bytes);  // kept, still charged
        for (int k = 0; k < 100; ++k) set.insert(k);
        EXPECT_EQ(Held(tvo::MemStatMipNodeQueue), chunks);

        // Arrays and elements of another size bypass the list and go straight back.
        std::vector<int, tvo::MemStlPooled<int>> vec{tvo::MemStlPooled<int>(&list)};
        vec.assign(50, 1);
        std::list<char, tvo::MemStlPooled<char>> other{tvo::MemStlPooled<char>(&list)};
        other.push_back('a');
        // The two extra allocations are the array of the vector and the single node of the char
        // list.
        EXPECT_EQ(Held(tvo::MemStatMipNodeQueue), chunks + 2);
        vec = {};
        // Assigning an empty list keeps the capacity, so the array is released only here.
        vec.shrink_to_fit();
        other.clear();
        EXPECT_EQ(Held(tvo::MemStatMipNodeQueue), chunks);
        EXPECT_TRUE(set.get_allocator() == tvo::MemStlPooled<double>(&list));
    }
    // The list gives its chunks back when it goes; the fixture checks every class is zero.
}

// Equal allocators may release each other's storage. With a different class the bytes would be
// debited from the wrong counter, so the class takes part in the comparison, while the element
// type does not.
TEST_F(MemStlTest, EqualityNeedsSameAllocatorAndClass) {
    MemAlloc other(nullptr);
    const MemStl<int> x(&alloc_, tvo::MemStatMatrix);
    EXPECT_TRUE(x == MemStl<double>(&alloc_, tvo::MemStatMatrix));
    EXPECT_TRUE(x != MemStl<int>(&alloc_, tvo::MemStatSimplex));
    EXPECT_TRUE(x != MemStl<int>(&other, tvo::MemStatMatrix));
}

TEST_F(MemStlTest, SwapAndMoveAssignmentCarryAdaptersSoStorageReturnsToItsClass) {
    {
        IntVec a(MemStl<int>(&alloc_, tvo::MemStatMatrix));
        IntVec b(MemStl<int>(&alloc_, tvo::MemStatPresolve));
        a.assign(40, 1);
        b.assign(3, 2);
        // Swapping containers with unequal allocators is defined only if the allocators are
        // swapped too. Each block then stays with the adapter that charged it.
        a.swap(b);
        EXPECT_EQ(a.get_allocator().GetStat(), tvo::MemStatPresolve);
        EXPECT_EQ(b.get_allocator().GetStat(), tvo::MemStatMatrix);
        a.assign(1000, 5);  // grows in its new class
        EXPECT_EQ(Held(tvo::MemStatMatrix), 1);
        EXPECT_EQ(Held(tvo::MemStatPresolve), 1);

        IntVec c(MemStl<int>(&alloc_, tvo::MemStatMipCuts));
        c.assign(7, 7);
        c = std::move(b);  // c's own block goes back to MipCuts, c now holds b's
        EXPECT_EQ(c.get_allocator().GetStat(), tvo::MemStatMatrix);
        EXPECT_EQ(Held(tvo::MemStatMipCuts), 0);
        EXPECT_EQ(c.size(), 40u);
    }
    // The fixture checks that every class is back to zero.
}

TEST_F(MemStlTest, MapNodesAreCountedAndReleased) {
    typedef std::pair<const int, double> Entry;
    std::map<int, double, std::less<int>, MemStl<Entry>> m(std::less<int>(),
                                                           MemStl<Entry>(&alloc_, tvo::MemStatApi));
    for (int k = 0; k < 20; ++k) m[k] = k;
    EXPECT_EQ(Held(tvo::MemStatApi), 20);
}

TEST_F(MemStlTest, AdapterWithoutAllocatorFailsOnAllocationAndOnlyReportsOnRelease) {
    std::vector<int, MemStl<int>> v;
    testing::internal::CaptureStderr();
    try {
        v.push_back(1);
        FAIL() << "no exception";
    } catch (const tvo::Exc& e) {
        EXPECT_EQ(e.code_, TvoRetPosBug);
    }
    std::string printed = testing::internal::GetCapturedStderr();
    // The text contains __null because the reported expression is shown after macro expansion,
    // which is how GCC and Clang define NULL.
    EXPECT_NE(printed.find("Expression : alloc_!=__null"), std::string::npos);
    EXPECT_NE(printed.find("memstl.h"), std::string::npos);

    int dummy = 0;
    testing::internal::CaptureStderr();
    // Containers release storage in destructors, where an exception would end the program, so this
    // path reports and returns. The address of a local is acceptable because no allocator is there
    // to release it.
    EXPECT_NO_THROW(MemStl<int>().deallocate(&dummy, 1));
    printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("alloc_!=__null"), std::string::npos);
}

TEST_F(MemStlTest, OversizedRequestIsOutOfMemory) {
    MemStl<double> a(&alloc_, tvo::MemStatOther);
    try {
        // With a 64-bit size_t this asks for 2^62 - 1 doubles, or 2^65 - 8 bytes. The product does
        // not fit, so the request must be refused before a wrapped size is used.
        a.allocate(std::numeric_limits<std::size_t>::max() / 4);
        FAIL() << "no exception";
    } catch (const tvo::Exc& e) {
        EXPECT_EQ(e.code_, TvoRetSpace);
    }
}

TEST_F(MemStlTest, ZeroAdapterHandsOutZeroedStorage) {
    tvo::MemStlZero<int> z(&alloc_, tvo::MemStatOther);
    int* p = z.allocate(30);
    for (int k = 0; k < 30; ++k) EXPECT_EQ(p[k], 0);
    z.deallocate(p, 30);
    // Containers allocate through the rebound type. If rebinding gave a different adapter, their
    // storage would lose the zeroing.
    typedef std::allocator_traits<tvo::MemStlZero<int>>::rebind_alloc<double> Rebound;
    EXPECT_TRUE((std::is_same<Rebound, tvo::MemStlZero<double>>::value));
}

}  // namespace

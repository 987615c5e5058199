/*
 * Tests BinaryHeap, an indexed heap in which the table cell of an index points to its entry and
 * the entry points back to that cell through slot. BinaryHeapPeer reads these arrays, so that
 * tests can check layout and links and not just popped values. Small hand-made heaps pin ties,
 * removal and renaming. Long seeded runs then compare the heap with a std::map, with a second
 * BinaryHeap that removes in two passes, and with a plain array heap. Heaps take their memory from
 * the fixture's Tools, so they must be released before PoolsInUse is expected to be false.
 */
#include "tools/binheap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "env/env.h"
#include "memmanager/memman.h"
#include "tools/tools.h"

namespace tvo {

// Stands in tvo itself and not in the unnamed namespace below, where the same name would denote a
// different type.
struct BinaryHeapPeer {
    template <class H>
    static int Count(const H& h) {
        return h.count_;
    }
    template <class H>
    static void** Table(const H& h) {
        return h.table_;
    }
    template <class H>
    static auto* Entries(const H& h) {
        return h.entries_;
    }
    // Index at position p.
    template <class H>
    static int IndexAt(const H& h, int p) {
        // An entry does not store its index; it follows from where its cell lies in the table. A
        // slot equal to table_ + 7 means index 7. The position p must be below the heap's size.
        return static_cast<int>(h.entries_[p].slot - h.table_);
    }
    template <class H>
    static auto KeyAt(const H& h, int p) {
        return h.entries_[p].key;
    }
    // Heap order, back-pointers and cell occupancy over a table of length len.
    template <class H>
    static ::testing::AssertionResult Check(const H& h, int len) {
        // cmp_(a, b) is true when a is strictly worse than b, so a child with its parent's key
        // passes. The parent of p is (p - 1) / 2, which gives 2 for both 5 and 6.
        for (int p = 1; p < h.count_; ++p)
            if (h.cmp_(h.entries_[(p - 1) / 2], h.entries_[p]))
                return ::testing::AssertionFailure() << "entry " << p << " is better than its parent";
        // Each used cell must point to a live entry that points back to it, so two cells cannot
        // share an entry. If the number of used cells also equals count_, cells and entries match
        // one to one. The table must have at least len cells, since all of them are read.
        int used = 0;
        for (int i = 0; i < len; ++i) {
            if (h.table_[i] == nullptr) continue;
            ++used;
            auto* e = static_cast<decltype(h.entries_)>(h.table_[i]);
            if (e < h.entries_ || e >= h.entries_ + h.count_)
                return ::testing::AssertionFailure() << "cell " << i << " points outside the heap";
            if (e->slot != &h.table_[i])
                return ::testing::AssertionFailure() << "entry of " << i << " points elsewhere";
        }
        if (used != h.count_)
            return ::testing::AssertionFailure() << used << " cells for " << h.count_ << " entries";
        return ::testing::AssertionSuccess();
    }
};

namespace {

constexpr int kRows = 20;  // kind-0 vectors get 22 entries

class BinaryHeapTest : public ::testing::Test {
protected:
    BinaryHeapTest() : tools_(&env_) { tools_.GetMem()->SetSize(kRows, 5, kRows + 5); }

    // Gives 22 for 20 rows. Tests fill and read every index below this value, so it must not
    // exceed the table length that SetSize leads to for kind 0.
    int Length() const { return static_cast<int>(1.1 * kRows); }

    // Declared before tools_, which is constructed with its address and is destroyed first.
    Env env_;
    Tools tools_;
};

typedef BinaryHeap<int, int, BinCmpMax<int>> MaxHeap;
typedef BinaryHeap<int, int, BinCmpMin<int>> MinHeap;

// Kind-0 vectors long enough for the deep heaps of the randomized comparisons below.
constexpr int kLargeRows = 300;

class LargeBinaryHeapTest : public ::testing::Test {
protected:
    LargeBinaryHeapTest() : tools_(&env_) { tools_.GetMem()->SetSize(kLargeRows, 5, kLargeRows + 5); }

    Env env_;
    Tools tools_;
};
using BinaryHeapRemoveTest = LargeBinaryHeapTest;
using BinaryHeapOrderTest = LargeBinaryHeapTest;
using BinaryHeapDrainTest = LargeBinaryHeapTest;

TEST_F(BinaryHeapTest, EmptyHeapReportsNothing) {
    MaxHeap h(&tools_, false, 0);
    // The preset 5s show that the calls really write their outputs: an empty heap reports index -1
    // and key 0 instead of leaving the variables alone.
    int idx = 5, key = 5;
    h.Pop(idx, key);  // before Init too
    EXPECT_EQ(-1, idx);
    EXPECT_EQ(0, key);
    h.Init();
    idx = key = 5;
    h.Top(idx, key);
    EXPECT_EQ(-1, idx);
    EXPECT_EQ(0, key);
    h.Remove(3);
    h.Pop(idx, key);
    EXPECT_EQ(-1, idx);
    EXPECT_EQ(0, h.Size());
    EXPECT_TRUE(BinaryHeapPeer::Check(h, Length()));
}

TEST_F(BinaryHeapTest, EqualKeysDoNotOvertake) {
    MaxHeap h(&tools_, true, 0);
    h.Init();
    h.Update(0, 5);
    h.Update(1, 7);
    // Index 1 has climbed past the 5 to the top. This equal 7 is appended as its child and stays
    // there, because an entry climbs only past strictly worse parents, so index 1 is popped first.
    h.Update(2, 7);
    int idx, key;
    h.Top(idx, key);
    EXPECT_EQ(1, idx);
    h.Pop(idx, key);
    EXPECT_EQ(1, idx);
    EXPECT_EQ(7, key);
    h.Pop(idx, key);
    EXPECT_EQ(2, idx);
    EXPECT_EQ(7, key);
    h.Pop(idx, key);
    EXPECT_EQ(0, idx);
    EXPECT_EQ(5, key);
}

TEST_F(BinaryHeapTest, PopHoleTakesRightChildOnTie) {
    MaxHeap h(&tools_, false, 0);
    h.Init();
    h.Update(0, 9);
    h.Update(1, 4);  // left child
    h.Update(2, 4);  // right child
    h.Update(3, 1);  // last
    int idx, key;
    // Three entries remain and the hole starts at the top. Its children tie at 4, so the right
    // one, index 2, moves up and the hole goes to position 2, where the last entry, index 3,
    // lands. Index 1 does not move.
    h.Pop(idx, key);
    EXPECT_EQ(0, idx);
    EXPECT_EQ(9, key);
    EXPECT_EQ(2, BinaryHeapPeer::IndexAt(h, 0));
    EXPECT_EQ(1, BinaryHeapPeer::IndexAt(h, 1));
    EXPECT_EQ(3, BinaryHeapPeer::IndexAt(h, 2));
    EXPECT_FALSE(h.Contains(0));
    EXPECT_TRUE(BinaryHeapPeer::Check(h, Length()));
}

TEST_F(BinaryHeapTest, RemoveHandsRemovedEntryToTopIndex) {
    MaxHeap h(&tools_, false, 0);
    h.Init();
    const int a = 4, b = 7, c = 11;
    h.Update(a, 9);
    h.Update(b, 5);
    h.Update(c, 7);
    // Entry b takes the top's key 9 but does not pass a, because the keys are equal. Popping a
    // then moves b's entry to the top and c behind it. That top entry, still with key 9, is handed
    // over to index a, so the outcome is a with 9 and c with 7, as if only b had left.
    EXPECT_TRUE(h.Remove(b));
    ASSERT_EQ(2, h.Size());
    EXPECT_EQ(a, BinaryHeapPeer::IndexAt(h, 0));
    EXPECT_EQ(9, BinaryHeapPeer::KeyAt(h, 0));
    EXPECT_EQ(c, BinaryHeapPeer::IndexAt(h, 1));
    EXPECT_EQ(7, BinaryHeapPeer::KeyAt(h, 1));
    EXPECT_FALSE(h.Contains(b));
    EXPECT_TRUE(BinaryHeapPeer::Check(h, Length()));

    EXPECT_FALSE(h.Remove(b));  // absent: nothing
    EXPECT_EQ(2, h.Size());
    EXPECT_TRUE(h.Remove(a));  // the top
    int idx, key;
    h.Top(idx, key);
    EXPECT_EQ(c, idx);
    EXPECT_EQ(7, key);
    EXPECT_TRUE(h.Remove(c));  // the only entry
    EXPECT_EQ(0, h.Size());
    EXPECT_FALSE(h.Remove(c));  // an empty heap
    EXPECT_TRUE(BinaryHeapPeer::Check(h, Length()));
}

TEST_F(BinaryHeapTest, SingleEntryPops) {
    MinHeap h(&tools_, false, 0);
    h.Init();
    h.Update(3, -2);
    int idx, key;
    h.Pop(idx, key);
    EXPECT_EQ(3, idx);
    EXPECT_EQ(-2, key);
    EXPECT_EQ(0, h.Size());
    EXPECT_FALSE(h.Contains(3));
}

TEST_F(BinaryHeapTest, UpdateMovesOnlyOnStrictChange) {
    MinHeap h(&tools_, false, 0);
    h.Init();
    const int keys[] = {5, 3, 8, 3, 9, 1, 7};
    for (int i = 0; i < 7; ++i) h.Update(i, keys[i]);
    // Positions are compared, not just the heap order: indices 1 and 3 share the key 3, so a
    // needless move among equal keys could go unnoticed by Check.
    std::vector<int> before;
    for (int p = 0; p < 7; ++p) before.push_back(BinaryHeapPeer::IndexAt(h, p));
    for (int i = 0; i < 7; ++i) h.Update(i, keys[i]);
    for (int p = 0; p < 7; ++p) EXPECT_EQ(before[p], BinaryHeapPeer::IndexAt(h, p));

    h.Update(4, 0);  // decrease to the best key: climbs to the top
    int idx, key;
    h.Top(idx, key);
    EXPECT_EQ(4, idx);
    h.Update(4, 100);  // back down
    h.Top(idx, key);
    EXPECT_EQ(5, idx);
    EXPECT_TRUE(BinaryHeapPeer::Check(h, Length()));
}

TEST_F(BinaryHeapTest, ReOrderRenamesIndices) {
    MaxHeap h(&tools_, false, 0);
    h.Init();
    for (int i = 0; i < 6; ++i) h.Update(i, 10 * i + 3);
    std::vector<int> identity(Length()), shift(Length());
    for (int i = 0; i < Length(); ++i) {
        identity[i] = i;
        shift[i] = (i + 3) % Length();  // 0..5 go to 3..8: targets overlap the old indices
    }
    h.ReOrder(identity.data());
    EXPECT_TRUE(BinaryHeapPeer::Check(h, Length()));
    // Old indices 0 to 5 become 3 to 8, so cells 3, 4 and 5 are both source and target. Renaming
    // cell by cell without care would overwrite pointers not yet moved. The map covers the whole
    // table and is a permutation, with 19, 20 and 21 wrapping to 0, 1 and 2.
    h.ReOrder(shift.data());
    EXPECT_TRUE(BinaryHeapPeer::Check(h, Length()));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(h.Contains(i));
    for (int i = 3; i < 9; ++i) EXPECT_TRUE(h.Contains(i));
    // Keys travel with their entries: the largest, 53, belonged to index 5 and now comes out under
    // index 8.
    for (int i = 5; i >= 0; --i) {
        int idx, key;
        h.Pop(idx, key);
        EXPECT_EQ(i + 3, idx);
        EXPECT_EQ(10 * i + 3, key);
    }
}

TEST_F(BinaryHeapTest, ZeroLengthKindHoldsNothing) {
    // SetSize has not been called on this one, so kind 1 has length zero; the calls below must
    // cope with null arrays.
    Tools unsized(&env_);
    MaxHeap h(&unsized, false, 1);
    h.Init();
    EXPECT_EQ(nullptr, BinaryHeapPeer::Table(h));
    EXPECT_EQ(nullptr, BinaryHeapPeer::Entries(h));
    int idx, key;
    h.Top(idx, key);
    EXPECT_EQ(-1, idx);
    h.Pop(idx, key);
    EXPECT_EQ(-1, idx);
    h.Release();
}

TEST_F(BinaryHeapTest, ReleasedTableIsAllNullForNextHeap) {
    {
        BinaryHeap<int, double, BinCmpMin<double>> h(&tools_, false, 0);
        h.Init();
        // Uses every cell, and the keys fall as i grows, so in this min heap each new entry climbs
        // to the top. The heap is then destroyed full, which leaves the destructor 22 cells to set
        // back to null.
        for (int i = 0; i < Length(); ++i) h.Update(i, 1.0 / (i + 1));
    }  // destructor pops everything, then releases
    EXPECT_FALSE(tools_.GetMem()->PoolsInUse(0, false));
    MaxHeap h(&tools_, false, 0);
    h.Init();
    for (int i = 0; i < Length(); ++i) EXPECT_EQ(nullptr, BinaryHeapPeer::Table(h)[i]);
    h.Update(2, 1);
    h.Clear();
    EXPECT_EQ(0, h.Size());
    h.Release();
    h.Init();  // allowed again after Clear and Release
    for (int i = 0; i < Length(); ++i) EXPECT_EQ(nullptr, BinaryHeapPeer::Table(h)[i]);
}

// Random operations against a reference map, for every key type and both orders.
template <class Heap, class Key, class MakeKey>
void RunAgainstReference(Tools* tools, int len, bool maxOrder, MakeKey makeKey) {
    Heap h(tools, false, 0);
    h.Init();
    std::map<int, Key> ref;
    std::mt19937 rng(12345);
    // Strict comparison in the heap's order, built on BinKeyLess so that pointer keys are ordered
    // here as they are in the heap.
    auto better = [&](const Key& a, const Key& b) { return maxOrder ? BinKeyLess(b, a) : BinKeyLess(a, b); };
    for (int step = 0; step < 3000; ++step) {
        int op = static_cast<int>(rng() % 4);
        int i = static_cast<int>(rng() % len);
        if (op <= 1) {
            Key k = makeKey(static_cast<int>(rng() % 12));  // few distinct keys: many ties
            h.Update(i, k);
            ref[i] = k;
        } else if (op == 2) {
            h.Remove(i);
            ref.erase(i);
        } else {
            int idx;
            Key key;
            h.Pop(idx, key);
            if (ref.empty()) {
                ASSERT_EQ(-1, idx);
                continue;
            }
            ASSERT_EQ(1u, ref.count(idx));
            ASSERT_EQ(ref[idx], key);
            // With ties, several indices may rightly come out first, so the test asks only that no
            // remaining key is strictly better than the popped one, not for a particular index.
            for (auto& kv : ref) ASSERT_FALSE(better(kv.second, key));
            ref.erase(idx);
        }
        ASSERT_EQ(static_cast<int>(ref.size()), h.Size());
        for (auto& kv : ref) ASSERT_TRUE(h.Contains(kv.first));
        ASSERT_TRUE(BinaryHeapPeer::Check(h, len));
    }
}

TEST_F(BinaryHeapTest, RandomOperationsKeepHeapAndKeys) {
    const int len = Length();
    auto intKey = [](int k) { return k - 5; };
    auto dblKey = [](int k) { return 0.25 * k - 1.0; };
    auto ldKey = [](int k) { return static_cast<long double>(k) / 3; };
    // High addresses must count as large: compared unsigned.
    auto ptrKey = [](int k) {
        // Values of k from 8 to 11 set the top bit: k = 8 gives 0x8000000000000040, which would
        // sort below zero if compared as signed. The addresses rise with k and are never
        // dereferenced.
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(k) << 60 | 8u * k);
    };
    RunAgainstReference<BinaryHeap<int, int, BinCmpMax<int>>, int>(&tools_, len, true, intKey);
    RunAgainstReference<BinaryHeap<int, int, BinCmpMin<int>>, int>(&tools_, len, false, intKey);
    RunAgainstReference<BinaryHeap<int, double, BinCmpMax<double>>, double>(&tools_, len, true, dblKey);
    RunAgainstReference<BinaryHeap<int, double, BinCmpMin<double>>, double>(&tools_, len, false, dblKey);
    RunAgainstReference<BinaryHeap<int, long double, BinCmpMax<long double>>, long double>(&tools_, len, true,
                                                                                           ldKey);
    RunAgainstReference<BinaryHeap<int, long double, BinCmpMin<long double>>, long double>(&tools_, len,
                                                                                           false, ldKey);
    RunAgainstReference<BinaryHeap<int, void*, BinCmpMax<void*>>, void*>(&tools_, len, true, ptrKey);
    RunAgainstReference<BinaryHeap<int, void*, BinCmpMin<void*>>, void*>(&tools_, len, false, ptrKey);
    EXPECT_FALSE(tools_.GetMem()->PoolsInUse(0, false));
}

// Remove against its two-pass definition (the entry takes the top's key and rises, the top is
// popped, the popped index takes over the entry left with its key): the same entries, keys and
// cells after every step, on large heaps with and without ties.
template <class Heap, class Key, class MakeKey>
void RunRemoveAgainstTwoPasses(Tools* tools, int len, int distinct, MakeKey makeKey) {
    typedef typename Heap::Elem Elem;
    Heap h(tools, false, 0);
    Heap ref(tools, false, 0);
    h.Init();
    ref.Init();
    std::mt19937 rng(777u + static_cast<unsigned>(distinct));
    for (int step = 0; step < 20000; ++step) {
        // Half of the steps update, three in eight remove and one in eight pops, so the heap grows
        // enough for removals at varied depths.
        const int op = static_cast<int>(rng() % 8);
        const int i = static_cast<int>(rng() % len);
        if (op <= 3) {
            const Key k = makeKey(static_cast<int>(rng() % distinct));
            h.Update(i, k);
            ref.Update(i, k);
        } else if (op <= 6) {
            const bool held = ref.Contains(i);
            ASSERT_EQ(held, h.Remove(i));
            if (held) {
                int top;
                Key key;
                ref.Top(top, key);
                // The key equals the top's, so the entry rises past strictly worse parents but
                // stops beneath an equal one. The top may therefore still be another index, and
                // the Pop below can return j different from i.
                ref.Update(i, key);
                int j;
                ref.Pop(j, key);
                void** table = BinaryHeapPeer::Table(ref);
                if (j != i) {
                    // Entry i is still in the heap, with the key of the popped j. Making cell j
                    // own it and resetting its slot keeps both directions of the link consistent;
                    // cell i must then become null, since i is the index that was to be removed.
                    table[j] = table[i];
                    static_cast<Elem*>(table[j])->slot = &table[j];
                    table[i] = nullptr;
                }
            }
        } else {
            int a, b;
            Key ka, kb;
            h.Pop(a, ka);
            ref.Pop(b, kb);
            ASSERT_EQ(b, a);
        }
        ASSERT_EQ(ref.Size(), h.Size());
        // Comparing position by position is stricter than comparing pop results: it proves that
        // the one-pass removal makes the same choice at every tie.
        for (int p = 0; p < h.Size(); ++p) {
            ASSERT_EQ(BinaryHeapPeer::IndexAt(ref, p), BinaryHeapPeer::IndexAt(h, p)) << step << " " << p;
            ASSERT_FALSE(BinKeyLess(BinaryHeapPeer::KeyAt(ref, p), BinaryHeapPeer::KeyAt(h, p)) ||
                         BinKeyLess(BinaryHeapPeer::KeyAt(h, p), BinaryHeapPeer::KeyAt(ref, p)));
        }
        ASSERT_TRUE(BinaryHeapPeer::Check(h, len));
    }
    h.Clear();
    ref.Clear();
}

TEST_F(BinaryHeapRemoveTest, RemoveMatchesRiseAndPop) {
    const int len = kLargeRows;
    auto ldKey = [](int k) { return static_cast<long double>(k) / 7; };
    auto intKey = [](int k) { return k - 50; };
    // Three distinct keys make ties the rule, 40 mix both cases, and 2^30 make them rare. The
    // value also enters the seed, so the operation sequences differ.
    for (int distinct : {3, 40, 1 << 30}) {
        RunRemoveAgainstTwoPasses<BinaryHeap<int, long double, BinCmpMax<long double>>, long double>(
            &tools_, len, distinct, ldKey);
        RunRemoveAgainstTwoPasses<BinaryHeap<int, int, BinCmpMin<int>>, int>(&tools_, len, distinct, intKey);
    }
    EXPECT_FALSE(tools_.GetMem()->PoolsInUse(0, false));
}

// A plain array heap with the insert and pop rules written out one level at a time: an entry
// climbs past strictly worse parents; the pop's hole takes the right child unless the left one is
// strictly better, moves to a lone last child, and the last entry then climbs from where it stops.
template <class K>
struct ReferenceHeap {
    bool (*worse)(K, K);  // whether the first key is strictly worse than the second
    std::vector<std::pair<K, int>> e;

    void Climb(std::size_t p) {
        const std::pair<K, int> x = e[p];
        // The entry x is held aside while worse parents move down one level each, and it is
        // written once, where the climb stops.
        for (; p > 0 && worse(e[(p - 1) / 2].first, x.first); p = (p - 1) / 2) e[p] = e[(p - 1) / 2];
        e[p] = x;
    }
    void Push(int index, K key) {
        e.push_back({key, index});
        Climb(e.size() - 1);
    }
    // The heap must not be empty. Here n is both the position of the last entry and the number of
    // entries that remain, so the bounds below leave the last entry out of the descent.
    std::pair<K, int> Pop() {
        const std::pair<K, int> top = e[0];
        const std::size_t n = e.size() - 1;
        std::size_t h = 0;
        for (;;) {
            if (2 * h + 2 < n) {
                const std::size_t c = worse(e[2 * h + 2].first, e[2 * h + 1].first) ? 2 * h + 1 : 2 * h + 2;
                e[h] = e[c];
                h = c;
            } else {
                // True when the left child is the last remaining entry before the one to be moved.
                // With keys 9, 4, 6 in a max heap, n is 2: the 4 moves to the top, the 6 fills
                // position 1, and Climb then lifts it over the 4.
                if (2 * h + 1 == n - 1) {
                    e[h] = e[2 * h + 1];
                    h = 2 * h + 1;
                }
                break;
            }
        }
        e[h] = e[n];
        e.pop_back();
        // Fails only when the popped entry was the sole one, since the hole otherwise stops at a
        // position below n; there is then nothing left to climb.
        if (h < n) Climb(h);
        return top;
    }
};

// Pops and a final Drain of deep heaps with many equal keys give what the one-level rules give,
// index for index, in both orders.
template <class Heap, class K>
void RunAgainstOneLevelRules(Tools* tools, int len, bool (*worse)(K, K)) {
    Heap heap(tools, false, 0);
    heap.Init();
    ReferenceHeap<K> ref{worse, {}};
    std::mt19937 rng(99u);
    std::vector<char> held(static_cast<std::size_t>(len), 0);
    std::vector<int> order(static_cast<std::size_t>(len));
    for (int round = 0; round < 40; ++round) {
        for (int step = 0; step < 600; ++step) {
            const int i = static_cast<int>(rng() % static_cast<unsigned>(len));
            // The reference has no update, so only absent indices are inserted. A third of those
            // draws and every draw of a held index pop instead. Inserts and pops balance when
            // about a quarter of the indices are held, near 75 of 300, well above the 14 required
            // below.
            if (!held[i] && rng() % 3 != 0) {
                const K key = static_cast<K>(rng() % 6);
                heap.Update(i, key);
                ref.Push(i, key);
                held[i] = 1;
            } else if (heap.Size() > 0) {
                int index;
                K key;
                heap.Pop(index, key);
                const std::pair<K, int> want = ref.Pop();
                ASSERT_EQ(want.second, index) << round << " " << step;
                ASSERT_EQ(want.first, key);
                held[index] = 0;
            }
        }
        const int size = heap.Size();
        ASSERT_GT(size, 14);  // deep enough for the hole to descend two levels at a step
        ASSERT_EQ(size, heap.Drain(order.data()));
        for (int t = 0; t < size; ++t) {
            ASSERT_EQ(ref.Pop().second, order[t]) << round << " " << t;
            // The drain has emptied the heap, so the flags must follow, or the next round would
            // refuse to insert these indices.
            held[order[t]] = 0;
        }
    }
    heap.Release();
}

TEST_F(BinaryHeapOrderTest, PopsAndDrainFollowTheOneLevelRules) {
    // The predicate says worse, not better, so the min heap gets b < a. Both template arguments
    // are spelled out, which lets the lambda convert to the function pointer.
    RunAgainstOneLevelRules<BinaryHeap<int, double, BinCmpMin<double>>, double>(
        &tools_, kLargeRows, [](double a, double b) { return b < a; });
    RunAgainstOneLevelRules<BinaryHeap<int, int, BinCmpMax<int>>, int>(&tools_, kLargeRows,
                                                                       [](int a, int b) { return a < b; });
    EXPECT_FALSE(tools_.GetMem()->PoolsInUse(0, false));
}

// Drain gives the order of repeated Pops and leaves the index table null, on heaps built by
// random updates and removals with and without ties; Clear leaves the table null as well.
TEST_F(BinaryHeapDrainTest, DrainMatchesRepeatedPops) {
    typedef BinaryHeap<int, double, BinCmpMin<double>> Heap;
    {
        Heap drained(&tools_, false, 0);
        Heap popped(&tools_, false, 0);
        drained.Init();
        popped.Init();
        std::mt19937 rng(4242u);
        std::vector<int> order(kLargeRows);
        for (int round = 0; round < 200; ++round) {
            // Even rounds draw from 4 keys and are full of ties; odd rounds draw from 2^20 and
            // have few. The step count can be 0, in which case Drain meets an empty heap.
            const int distinct = round % 2 == 0 ? 4 : 1 << 20;
            const int steps = static_cast<int>(rng() % 400);
            for (int step = 0; step < steps; ++step) {
                const int i = static_cast<int>(rng() % kLargeRows);
                if (rng() % 4 == 0) {
                    drained.Remove(i);
                    popped.Remove(i);
                } else {
                    const double k = static_cast<double>(rng() % distinct);
                    drained.Update(i, k);
                    popped.Update(i, k);
                }
            }
            const int size = popped.Size();
            ASSERT_EQ(size, drained.Drain(order.data()));
            for (int t = 0; t < size; ++t) {
                int index;
                double key;
                popped.Pop(index, key);
                ASSERT_EQ(index, order[t]) << round << " " << t;
            }
            ASSERT_EQ(0, drained.Size());
            for (int i = 0; i < kLargeRows; ++i) ASSERT_EQ(nullptr, BinaryHeapPeer::Table(drained)[i]);
            // Drain has left the heap empty, so Clear needs new entries to act on. The two draws
            // may hit the same index, which leaves one entry instead of two. Afterwards both heaps
            // are empty again and start the next round alike.
            drained.Update(static_cast<int>(rng() % kLargeRows), 1.0);
            drained.Update(static_cast<int>(rng() % kLargeRows), 2.0);
            drained.Clear();
            for (int i = 0; i < kLargeRows; ++i) ASSERT_EQ(nullptr, BinaryHeapPeer::Table(drained)[i]);
        }
    }
    EXPECT_FALSE(tools_.GetMem()->PoolsInUse(0, false));
}

}  // namespace
}  // namespace tvo

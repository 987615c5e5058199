// Indexed binary heap: integer indices with typed keys, addressed by the index itself.
//
// An index table maps every index to its heap entry and every entry points back to its cell of
// that table, so no positions are stored: an entry's index is the distance of its cell from the
// start of the table. Both arrays come from the context's memory manager and never grow.
#ifndef TVO_TOOLS_BINHEAP_H
#define TVO_TOOLS_BINHEAP_H

#include <cstdint>

#include "memmanager/memman.h"
#include "smartptr/smartptr.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "vector/vectors.h"

namespace tvo {

// One heap entry: its key and the address of its index's cell in the heap's index table.
// Zeroed on construction: the memory manager pools these records.
template <class T>
struct BinaryHeapElem {
    BinaryHeapElem() : key(), slot(nullptr) {}

    T key;
    void** slot;
};

template <class T>
inline bool BinKeyLess(const T& a, const T& b) {
    return a < b;
}

// Pointer keys compare as unsigned addresses.
inline bool BinKeyLess(void* const& a, void* const& b) {
    return reinterpret_cast<std::uintptr_t>(a) < reinterpret_cast<std::uintptr_t>(b);
}

// Comparators answer whether entry a is strictly worse than entry b.

// A larger key is better: the top holds a largest key.
template <class T>
struct BinCmpMax {
    bool operator()(const BinaryHeapElem<T>& a, const BinaryHeapElem<T>& b) const {
        return BinKeyLess(a.key, b.key);
    }
};

// A smaller key is better: the top holds a smallest key.
template <class T>
struct BinCmpMin {
    bool operator()(const BinaryHeapElem<T>& a, const BinaryHeapElem<T>& b) const {
        return BinKeyLess(b.key, a.key);
    }
};

template <class IdxType, class SortType, class Compare>
class BinaryHeap {
public:
    typedef BinaryHeapElem<SortType> Elem;

    // The flag is accepted from the creators and not used.
    BinaryHeap(Tools* tools, bool /*flag*/, int kind)
        : tools_(tools), count_(0), kind_(kind), table_(nullptr), entries_(nullptr), cmp_() {}
    BinaryHeap(const BinaryHeap&) = delete;
    BinaryHeap& operator=(const BinaryHeap&) = delete;

    ~BinaryHeap() {
        // A destructor must not throw; a failed release has been reported by its handler.
        try {
            Clear();
            Release();
        } catch (...) {
        }
    }

    // Takes the entry array, then the all-null index table, from the memory manager.
    void Init() {
        TVO_TRY {
            MemManager* mem = tools_->GetMem();
            entries_ = mem->AllocVec<Elem>(kind_, __FILE__, __LINE__);
            table_ = mem->AllocVec<void*>(kind_, __FILE__, __LINE__);
        }
        TVO_CATCH
    }

    // Gives both arrays back; called on an empty heap, whose index table is all null.
    void Release() {
        TVO_DEBUG_ASSERT(count_ == 0);  // a non-empty heap would return a dirty index table
        TVO_TRY {
            count_ = 0;
            MemManager* mem = tools_->GetMem();
            if (entries_ != nullptr) {
                Elem* p = entries_;
                entries_ = nullptr;
                mem->FreeVec(p, kind_, __FILE__, __LINE__);
            }
            if (table_ != nullptr) {
                void** p = table_;
                table_ = nullptr;
                mem->FreeVec(p, kind_, __FILE__, __LINE__);
            }
        }
        TVO_CATCH
    }

    // Inserts index i with key k, or gives i the new key; restores heap order.
    void Update(int i, SortType k) {
        TVO_DEBUG_ASSERT(table_ != nullptr && i >= 0);
        if (table_[i] == nullptr) {
            Elem e;
            e.key = k;
            e.slot = &table_[i];
            Climb(e, count_++);
            return;
        }
        int p = PositionOf(i);
        entries_[p].key = k;
        Reposition(p);
    }

    // Removes index i when it is in the heap, and says whether it was; every other index keeps
    // its key. Callers often remove what was never inserted, so that answer is the inlined
    // look-up alone.
    bool Remove(int i) {
        if (count_ == 0 || table_[i] == nullptr) return false;
        RemoveHeld(i);
        return true;
    }

    // Takes the top entry out; -1 and zero on an empty heap.
    void Pop(int& index, SortType& key) {
        index = -1;
        key = SortType();
        if (count_ == 0) return;
        const Elem top = entries_[0];
        count_ -= 1;
        CloseHole(0, count_);
        index = IndexOf(top);
        key = top.key;
        *top.slot = nullptr;
    }

    void Top(int& index, SortType& key) const {
        index = -1;
        key = SortType();
        if (count_ == 0) return;
        index = IndexOf(entries_[0]);
        key = entries_[0].key;
    }

    bool Contains(int i) const { return table_[i] != nullptr; }

    // Fetches index i's cell into the cache ahead of an Update or Contains that will follow.
    void PrefetchCell(int i) const { __builtin_prefetch(&table_[i]); }

    int Size() const { return count_; }

    // Empties the heap, which leaves the whole index table null.
    void Clear() {
        for (int p = 0; p < count_; ++p) *entries_[p].slot = nullptr;
        count_ = 0;
    }

    // Empties the heap into indices (room for Size() entries) in the order repeated Pops give;
    // returns how many. The entries move as Pop moves them, but their index cells are cleared
    // once at the end instead of following every move.
    int Drain(int* indices) {
        const int drained = count_;
        for (int n = count_ - 1; n >= 0; --n) {
            indices[drained - 1 - n] = IndexOf(entries_[0]);
            *entries_[0].slot = nullptr;
            CloseHole<false>(0, n);
        }
        count_ = 0;
        return drained;
    }

    // Renumbers every entry's index through map (map[old] = new); keys and positions stay.
    void ReOrder(const int* map) {
        SmartPtrPool<int> temp(tools_, kind_, __FILE__, __LINE__);
        int* t = temp.GetPtr();
        for (int p = 0; p < count_; ++p) {
            int i = IndexOf(entries_[p]);
            t[p] = map[i];
            table_[i] = nullptr;
        }
        for (int p = 0; p < count_; ++p) {
            int j = t[p];
            entries_[p].slot = &table_[j];
            table_[j] = &entries_[p];
        }
    }

private:
    // Remove for an index in the heap: its entry takes the top's key and rises, the top is popped,
    // and the entry left with the popped key is handed over to the popped index. When that rise
    // and the pop's descent are known to meet at depth 1 and retrace the same path, the result
    // is the hole at p descending as the pop's does, which is done without the two passes.
    [[gnu::noinline]] void RemoveHeld(int i) {
        int p = PositionOf(i);
        if (p > 0 && PopRetracesPath(p)) {
            table_[i] = nullptr;
            count_ -= 1;
            CloseHole(p, count_);
            return;
        }
        entries_[p].key = entries_[0].key;
        Reposition(p);
        int j;
        SortType key;
        Pop(j, key);
        if (j != i) {
            table_[j] = table_[i];
            static_cast<Elem*>(table_[j])->slot = &table_[j];
            table_[i] = nullptr;
        }
    }

    // The pop's hole at h descends along the better children within the first n positions,
    // without comparing against the last entry; returns where it ends. Two levels a step while
    // all four grandchildren lie within n: both children's choices are made at once and the
    // child's comparison picks one, which takes the wait for a comparison off every other level;
    // the comparisons that decide are the one-level walk's. A Drain's moves leave the index
    // cells alone (trackCells false).
    template <bool trackCells = true>
    int DescendHole(int h, int n) {
        while (4 * h + 6 < n) {
            const int c = BetterChild(h);
            const int leftPick = BetterChild(2 * h + 1);
            const int rightPick = BetterChild(2 * h + 2);
            // Picked by mask: a conditional here compiles to a branch, as unpredictable as the
            // comparison it follows.
            const int takeRight = 2 * h + 1 - c;  // all ones for the right child, else 0
            const int g = leftPick ^ ((leftPick ^ rightPick) & takeRight);
            Move<trackCells>(h, entries_[c]);
            Move<trackCells>(c, entries_[g]);
            h = g;
        }
        while (2 * h + 2 < n) {
            const int c = BetterChild(h);
            Move<trackCells>(h, entries_[c]);
            h = c;
        }
        if (2 * h + 1 == n - 1) {
            Move<trackCells>(h, entries_[2 * h + 1]);
            h = 2 * h + 1;
        }
        return h;
    }

    // Fills the hole at h of a heap shrinking to n entries: the hole descends, and the entry at
    // position n, the last, climbs back from where it ends.
    template <bool trackCells = true>
    void CloseHole(int h, int n) {
        const Elem last = entries_[n];
        Climb<trackCells>(last, DescendHole<trackCells>(h, n));
    }

    // For p > 0: whether, once the entry at p takes the top's key, its rise ends at depth 1 and
    // the following pop's hole descends along exactly the positions the rise passed, moving every
    // entry back to where it was and leaving the hole at p. Only reads; every comparison is one
    // the rise or the pop would make, on the same entries. Without that, the caller takes the
    // two passes.
    bool PopRetracesPath(int p) const {
        const int n = count_ - 1;  // the pop's bound
        const Elem& top = entries_[0];
        if (!(2 < n)) return false;
        if (p <= 2) {
            // No rise; nor may the entry descend from p, as it would past a child better than
            // the top's key.
            for (int c = 2 * p + 1; c <= 2 * p + 2 && c < count_; ++c)
                if (cmp_(top, entries_[c])) return false;
        }
        int pos = p;
        for (int q = (pos - 1) / 2; q > 0; pos = q, q = (q - 1) / 2) {
            // The rise passes q (strictly worse than the top's key) ...
            if (!cmp_(entries_[q], top)) return false;
            // ... and the hole at q compares its children and takes pos, which then holds the
            // entry from q.
            if (!(2 * q + 2 < n)) return false;
            if (pos == 2 * q + 2) {
                if (cmp_(entries_[q], entries_[2 * q + 1])) return false;
            } else if (!cmp_(entries_[2 * q + 2], entries_[q])) {
                return false;
            }
        }
        // pos is a child of the root and holds the risen entry.
        return pos == 2 ? !cmp_(top, entries_[1]) : cmp_(entries_[2], top);
    }

    // The better of the two children of h, the right one unless it is strictly worse; computed
    // without a branch, as the comparison's outcome is a coin toss.
    int BetterChild(int h) const {
        return 2 * h + 2 - static_cast<int>(cmp_(entries_[2 * h + 2], entries_[2 * h + 1]));
    }

    int IndexOf(const Elem& e) const { return static_cast<int>(e.slot - table_); }

    int PositionOf(int i) const { return static_cast<int>(static_cast<Elem*>(table_[i]) - entries_); }

    // Copies e into position p and points its index's cell at it.
    void Place(int p, const Elem& e) {
        entries_[p] = e;
        *e.slot = &entries_[p];
    }

    template <bool trackCells>
    void Move(int p, const Elem& e) {
        if (trackCells)
            Place(p, e);
        else
            entries_[p] = e;
    }

    // Places e at p or above, passing every parent strictly worse than e.
    template <bool trackCells = true>
    void Climb(const Elem e, int p) {
        while (p > 0) {
            int q = (p - 1) / 2;
            if (!cmp_(entries_[q], e)) break;
            Move<trackCells>(p, entries_[q]);
            p = q;
        }
        Move<trackCells>(p, e);
    }

    // Moves the entry at p down within the first n positions past strictly better children.
    void Descend(int p, int n) {
        const Elem e = entries_[p];
        const int start = p;
        for (;;) {
            int c;
            if (2 * p + 2 < n)
                c = BetterChild(p);
            else if (2 * p + 1 < n)
                c = 2 * p + 1;
            else
                break;
            if (!cmp_(e, entries_[c])) break;
            Place(p, entries_[c]);
            p = c;
        }
        if (p != start) Place(p, e);
    }

    // After the key at p changed: climb when the parent is strictly worse, else descend.
    void Reposition(int p) {
        if (p > 0 && cmp_(entries_[(p - 1) / 2], entries_[p]))
            Climb(entries_[p], p);
        else
            Descend(p, count_);
    }

    Tools* tools_;
    int count_;
    int kind_;
    void** table_;
    Elem* entries_;
    Compare cmp_;

    friend struct BinaryHeapPeer;
};

}  // namespace tvo

#endif  // TVO_TOOLS_BINHEAP_H

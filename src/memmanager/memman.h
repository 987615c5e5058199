// A context's memory manager: its counted allocator and pools of work vectors whose length follows
// the problem the context works on (kind 0: rows, 1: columns, 2: rows plus columns).
//
// A component takes a vector, uses it and gives it back to the pool (type, kind, zero mode) it
// came from, so repeated work allocates nothing once the vectors exist.
#ifndef TVO_MEMMANAGER_MEMMAN_H
#define TVO_MEMMANAGER_MEMMAN_H

#include "memmanager/memalloc.h"
#include "memmanager/memblockpool.h"
#include "vector/vectors.h"

namespace tvo {

class Tools;
struct RowColElem;
template <class T>
struct BinaryHeapElem;

class MemManager {
public:
    static constexpr int kKinds = 3;

    // The owner is only handed to the allocator.
    explicit MemManager(Tools* owner);
    ~MemManager();
    MemManager(const MemManager&) = delete;
    MemManager& operator=(const MemManager&) = delete;

    // Re-dimensions the kinds whose counts moved out of their band (code 33 if a vector or mark
    // array of such a kind is out). `both` is the least length wanted for kind-2 vectors.
    void SetSize(unsigned long rows, unsigned long cols, unsigned long both);

    // Whether a pool of the kind has a vector out; with raise, code 33 instead of true.
    bool PoolsInUse(int kind, bool raise);

    // Kind 0: row length, 1: column length, 2: their sum, anything else 0.
    unsigned long GetSize(int kind) const;

    MemAlloc& GetMemAlloc() { return alloc_; }

    // One vector of the kind's current length (null while that is 0), and its give-back. For void*
    // the vectors come all null. File and line name the caller; they are not used.
    template <class T>
    T* AllocVec(int kind, const char* file, int line) {
        (void)file;
        (void)line;
        TVO_DEBUG_ASSERT(kind >= 0 && kind < kKinds);
        return Pools(Type<T>())[kind].new_();
    }
    template <class T>
    void FreeVec(T* p, int kind, const char* file, int line) {
        (void)file;
        (void)line;
        TVO_DEBUG_ASSERT(kind >= 0 && kind < kKinds);
        Pools(Type<T>())[kind].delete_(p);
    }

    // All-zero vectors of int, double and long double; users give them back all zero.
    template <class T>
    T* AllocVecZero(int kind, const char* file, int line) {
        (void)file;
        (void)line;
        TVO_DEBUG_ASSERT(kind >= 0 && kind < kKinds);
        return ZeroPools(Type<T>())[kind].new_();
    }
    template <class T>
    void FreeVecZero(T* p, int kind, const char* file, int line) {
        (void)file;
        (void)line;
        TVO_DEBUG_ASSERT(kind >= 0 && kind < kKinds);
        ZeroPools(Type<T>())[kind].delete_(p);
    }

    // A mark array with marks of the kind's length (attached on first use), or null while the kind
    // is not dimensioned. Given back with its marks and stamp as they are.
    // Taken and given back many times a node, hence inline; attaching the marks is the rare path.
    MarkArray* AllocMarkArray(int kind, const char* file, int line) {
        (void)file;
        (void)line;
        TVO_DEBUG_ASSERT(kind >= 0 && kind < kKinds);
        MarkArray* m = markArray_[kind].new_();
        if (m == nullptr || m->marks_ != nullptr) return m;
        AttachMarks(m, kind);
        return m;
    }
    void FreeMarkArray(MarkArray* m, int kind, const char* file, int line) {
        (void)file;
        (void)line;
        TVO_DEBUG_ASSERT(kind >= 0 && kind < kKinds);
        markArray_[kind].delete_(m);
    }

private:
    template <class T>
    struct Type {};

    MemBlockPool<int>* Pools(Type<int>) { return int_; }
    MemBlockPool<long long>* Pools(Type<long long>) { return longLong_; }
    MemBlockPool<double>* Pools(Type<double>) { return double_; }
    MemBlockPool<long double>* Pools(Type<long double>) { return longDouble_; }
    MemBlockPool<char>* Pools(Type<char>) { return char_; }
    MemBlockPool<IdxPair<int>>* Pools(Type<IdxPair<int>>) { return pairInt_; }
    MemBlockPool<IdxPair<char>>* Pools(Type<IdxPair<char>>) { return pairChar_; }
    MemBlockPool<IdxPair<unsigned long>>* Pools(Type<IdxPair<unsigned long>>) { return pairULong_; }
    MemBlockPool<IdxPair<long long>>* Pools(Type<IdxPair<long long>>) { return pairLongLong_; }
    MemBlockPool<IdxPair<double>>* Pools(Type<IdxPair<double>>) { return pairDouble_; }
    MemBlockPool<IdxPair<long double>>* Pools(Type<IdxPair<long double>>) { return pairLongDouble_; }
    MemBlockPool<IdxTriplet<double>>* Pools(Type<IdxTriplet<double>>) { return tripletDouble_; }
    MemBlockPool<IdxTriplet<long double>>* Pools(Type<IdxTriplet<long double>>) { return tripletLongDouble_; }
    MemBlockPool<IdxFivelet<double>>* Pools(Type<IdxFivelet<double>>) { return fiveletDouble_; }
    MemBlockPool<IdxFivelet<long double>>* Pools(Type<IdxFivelet<long double>>) { return fiveletLongDouble_; }
    MemBlockPool<RowColElem>* Pools(Type<RowColElem>) { return rowCol_; }
    MemBlockPool<void*>* Pools(Type<void*>) { return pointerZero_; }
    MemBlockPool<BinaryHeapElem<int>>* Pools(Type<BinaryHeapElem<int>>) { return heapInt_; }
    MemBlockPool<BinaryHeapElem<double>>* Pools(Type<BinaryHeapElem<double>>) { return heapDouble_; }
    MemBlockPool<BinaryHeapElem<long double>>* Pools(Type<BinaryHeapElem<long double>>) {
        return heapLongDouble_;
    }
    MemBlockPool<BinaryHeapElem<void*>>* Pools(Type<BinaryHeapElem<void*>>) { return heapPointer_; }

    MemBlockPool<int>* ZeroPools(Type<int>) { return intZero_; }
    MemBlockPool<double>* ZeroPools(Type<double>) { return doubleZero_; }
    MemBlockPool<long double>* ZeroPools(Type<long double>) { return longDoubleZero_; }

    // Gives a mark array just taken its marks of the kind's length; on a refusal the record goes
    // back too, or its pool would count it as out for good.
    void AttachMarks(MarkArray* m, int kind);
    // Gives the marks of every mark array of the kind back (cleared) to the mark-vector pool.
    void DetachMarks(int kind);
    // Every pool of the kind gets vectors of n elements, one per block; mark arrays one each.
    void Redimension(int kind, unsigned long n);

    Tools* owner_;
    MemAlloc alloc_;
    unsigned long rowSize_;
    unsigned long colSize_;
    // The length kind-2 vectors really have, so a kind-2 rebuild that failed is repeated later.
    unsigned long bothSize_;

    MemBlockPool<int> int_[kKinds];
    MemBlockPool<int> intZero_[kKinds];
    MemBlockPool<long long> longLong_[kKinds];
    MemBlockPool<double> double_[kKinds];
    MemBlockPool<double> doubleZero_[kKinds];
    MemBlockPool<long double> longDouble_[kKinds];
    MemBlockPool<long double> longDoubleZero_[kKinds];
    MemBlockPool<int> marks_[kKinds];
    MemBlockPool<MarkArray> markArray_[kKinds];
    MemBlockPool<char> char_[kKinds];
    MemBlockPool<unsigned long> uLong_[kKinds];
    MemBlockPool<IdxPair<int>> pairInt_[kKinds];
    MemBlockPool<IdxPair<char>> pairChar_[kKinds];
    MemBlockPool<IdxPair<unsigned long>> pairULong_[kKinds];
    MemBlockPool<IdxPair<long long>> pairLongLong_[kKinds];
    MemBlockPool<IdxPair<double>> pairDouble_[kKinds];
    MemBlockPool<IdxPair<long double>> pairLongDouble_[kKinds];
    MemBlockPool<IdxTriplet<double>> tripletDouble_[kKinds];
    MemBlockPool<IdxTriplet<long double>> tripletLongDouble_[kKinds];
    MemBlockPool<IdxFivelet<double>> fiveletDouble_[kKinds];
    MemBlockPool<IdxFivelet<long double>> fiveletLongDouble_[kKinds];
    MemBlockPool<ListElem<int>> listInt_[kKinds];
    MemBlockPool<ListElem<double>> listDouble_[kKinds];
    MemBlockPool<ListElem<long double>> listLongDouble_[kKinds];
    MemBlockPool<RowColElem> rowCol_[kKinds];
    MemBlockPool<void*> pointer_[kKinds];
    MemBlockPool<void*> pointerZero_[kKinds];
    MemBlockPool<BinaryHeapElem<int>> heapInt_[kKinds];
    MemBlockPool<BinaryHeapElem<double>> heapDouble_[kKinds];
    MemBlockPool<BinaryHeapElem<long double>> heapLongDouble_[kKinds];
    MemBlockPool<BinaryHeapElem<void*>> heapPointer_[kKinds];
};

}  // namespace tvo

#endif  // TVO_MEMMANAGER_MEMMAN_H

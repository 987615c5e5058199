// Sparse work containers on pooled storage of a dimension kind.
//
// SparseVector<VecReal, false> is indexed: the entry at position p has its index stamped with
// stamp + p in the vector's MarkArray, so lookup, insertion, removal and emptying are O(1).
// SparseVector<VecReal, true> is a plain packed list that never writes a mark.
// IntVector is the index-only sibling of the indexed vector, with a random shuffle.
//
// The fields are used directly by other components (solves exchange items_, users of compressed
// vectors reset size_), so they are public. No operation checks indices, positions or capacity.
#ifndef TVO_VECTOR_SPARSEVECTOR_H
#define TVO_VECTOR_SPARSEVECTOR_H

#include <algorithm>
#include <type_traits>
#include <utility>

#include "memmanager/memman.h"
#include "smartptr/smartptr.h"
#include "tools/tools.h"
#include "vector/vectors.h"

namespace tvo {

template <class T>
inline T SparseAbs(T v) {
    if constexpr (std::is_unsigned_v<T>)
        return v;
    else
        return v < 0 ? static_cast<T>(-v) : v;
}

template <class VecReal, bool Compressed>
class SparseVector {
public:
    typedef IdxPair<VecReal> Item;

    // A dimension of at most 0 gives a vector without storage, which may only be destroyed.
    SparseVector(Tools* tools, int dim, int kind)
        : tools_(tools), size_(0), dim_(dim), kind_(kind), items_(nullptr), mark_(nullptr), nextmarker_(0) {
        if (dim <= 0) return;
        MemManager* mem = tools_->GetMem();
        items_ = mem->AllocVec<Item>(kind_, __FILE__, __LINE__);
        try {
            mark_ = mem->AllocMarkArray(kind_, __FILE__, __LINE__);
        } catch (...) {
            // The entry array must not stay out of its pool when the constructor fails.
            mem->FreeVec(items_, kind_, __FILE__, __LINE__);
            items_ = nullptr;
            throw;
        }
        nextmarker_ = mark_ != nullptr ? mark_->marker_ : 0;
    }

    SparseVector(const SparseVector&) = delete;
    SparseVector& operator=(const SparseVector&) = delete;

    // An indexed vector advances the stamp past its entries so the mark array goes back clean.
    ~SparseVector() {
        try {
            if constexpr (!Compressed) {
                if (size_ > 0) IncMarker(size_ + 1);
            }
            size_ = 0;
            MemManager* mem = tools_->GetMem();
            if (items_ != nullptr) {
                Item* p = items_;
                items_ = nullptr;
                mem->FreeVec(p, kind_, __FILE__, __LINE__);
            }
            if (mark_ != nullptr) {
                MarkArray* m = mark_;
                mark_ = nullptr;
                mem->FreeMarkArray(m, kind_, __FILE__, __LINE__);
            }
        } catch (...) {
            // A destructor must not throw; a failed release has been reported by its handler.
        }
    }

    // Position of index i, negative when absent.
    int InVec(int i) const {
        static_assert(!Compressed, "a compressed vector has no index lookup");
        TVO_DEBUG_ASSERT(i >= 0 && static_cast<unsigned long>(i) < mark_->dim_);
        return mark_->GetMarkIdx(i);
    }

    bool IsInVec(int i) const {
        static_assert(!Compressed, "a compressed vector has no index lookup");
        return mark_->IsMarked(i);
    }

    // Value of index i, 0 when absent; a compressed vector returns its first occurrence.
    VecReal Get(int i) const {
        if constexpr (Compressed) {
            for (int p = 0; p < size_; ++p)
                if (items_[p].idx == i) return items_[p].val;
            return VecReal(0);
        } else {
            int p = InVec(i);
            return p >= 0 ? items_[p].val : VecReal(0);
        }
    }

    // Appends {i, v} without looking; in an indexed vector i must be absent.
    void AddIdx(int i, VecReal v) {
        if constexpr (!Compressed) mark_->GetMarks()[i] = nextmarker_;
        items_[size_].idx = i;
        items_[size_].val = v;
        ++size_;
        ++nextmarker_;
    }

    void ChangeIdx(int i, VecReal v) {
        int p = InVec(i);
        if (p < 0)
            AddIdx(i, v);
        else
            items_[p].val = v;
    }

    void Add(int i, VecReal v) {
        int p = InVec(i);
        if (p < 0)
            AddIdx(i, v);
        else
            items_[p].val += v;
    }

    // Accumulates v into index i, dropping results of magnitude strictly below eps.
    void AddEps(int i, VecReal v, VecReal eps) {
        int p = InVec(i);
        if (p < 0) {
            if (!(eps > SparseAbs(v))) AddIdx(i, v);
            return;
        }
        items_[p].val += v;
        if (eps > SparseAbs(items_[p].val)) RemovePos(p);
    }

    // For an index known to be present.
    void AddPresent(int i, VecReal v) {
        int p = InVec(i);
        TVO_DEBUG_ASSERT(p >= 0);
        items_[p].val += v;
    }

    void RemoveIdx(int i) {
        int p = InVec(i);
        if (p >= 0) RemovePos(p);
    }

    // Removes position p; the last entry moves into it.
    void RemovePos(int p) {
        TVO_DEBUG_ASSERT(p >= 0 && p < size_);
        if constexpr (Compressed) {
            if (p != size_ - 1) items_[p] = items_[size_ - 1];
        } else {
            if (p != size_ - 1) SwapToLast(p);
            mark_->GetMarks()[items_[size_ - 1].idx] = -1;
        }
        --size_;
        --nextmarker_;
    }

    // Exchanges entry p with the last entry, marks included.
    void SwapToLast(int p) {
        static_assert(!Compressed, "a compressed vector has no marks");
        const int last = size_ - 1;
        if (p == last) return;
        int* marks = mark_->GetMarks();
        std::swap(marks[items_[p].idx], marks[items_[last].idx]);
        std::swap(items_[p].idx, items_[last].idx);
        std::swap(items_[p].val, items_[last].val);
    }

    // Empties in O(1) by advancing the stamp past every entry.
    void Clear() {
        static_assert(!Compressed, "empty a compressed vector by setting size_ to 0");
        if (size_ > 0) IncMarker(size_ + 1);
        size_ = 0;
    }

    // Advances the stamp by n; the entries stay but are no longer stamped.
    void IncMarker(int n) {
        static_assert(!Compressed, "a compressed vector has no marks");
        mark_->IncMarker(n);
        nextmarker_ = mark_->marker_;
    }

    // Stamps every entry from nextmarker_ upward, which must equal the stamp.
    void Restamp() {
        static_assert(!Compressed, "a compressed vector has no marks");
        int* marks = mark_->GetMarks();
        for (int p = 0; p < size_; ++p) marks[items_[p].idx] = nextmarker_++;
    }

    // Descending values, or descending magnitudes when byabs; ties end in no defined order.
    void Sort(bool byabs) {
        IncMarker(size_);
        if (byabs)
            std::sort(items_, items_ + size_,
                      [](const Item& a, const Item& b) { return SparseAbs(b.val) < SparseAbs(a.val); });
        else
            std::sort(items_, items_ + size_, [](const Item& a, const Item& b) { return b.val < a.val; });
        Restamp();
    }

    // perm[p] is the old position of the entry that goes to position p.
    void Permute(const int* perm) {
        if (perm == nullptr) return;
        SmartPtrPool<Item> scratch(tools_, kind_, __FILE__, __LINE__);
        Item* old = scratch.GetPtr();
        std::copy(items_, items_ + size_, old);
        for (int p = 0; p < size_; ++p) items_[p] = old[perm[p]];
        IncMarker(size_ + 1);
        Restamp();
    }

    // Renames every index i to map[i]; the new indices must be distinct.
    void ReIndex(const int* map) {
        if (map == nullptr) return;
        for (int p = 0; p < size_; ++p) items_[p].idx = map[items_[p].idx];
        IncMarker(size_ + 1);
        Restamp();
    }

    // Replaces the contents by the source's entries of magnitude not below eps, in order.
    void CopyEps(const SparseVector& src, VecReal eps) {
        const int n = src.size_;
        Clear();
        for (int p = 0; p < n; ++p)
            if (!(eps > SparseAbs(src.items_[p].val))) AddIdx(src.items_[p].idx, src.items_[p].val);
    }

    Tools* tools_;
    int size_;
    int dim_;
    int kind_;
    Item* items_;
    MarkArray* mark_;
    int nextmarker_;
};

class IntVector {
public:
    // A dimension of at most 0 gives a vector without storage, which may only be destroyed.
    IntVector(Tools* tools, int dim, int kind);
    IntVector(const IntVector&) = delete;
    IntVector& operator=(const IntVector&) = delete;
    ~IntVector();

    // Random order from the context's generator; the entries are stamped afresh.
    void Shuffle();

    // Position of index i, negative when absent.
    int InVec(int i) const { return mark_->GetMarkIdx(i); }
    bool IsInVec(int i) const { return mark_->IsMarked(i); }
    // Appends i, which must be absent.
    void AddIdx(int i) {
        mark_->GetMarks()[i] = nextmarker_++;
        items_[size_++] = i;
    }
    void AddIfAbsent(int i) {
        if (!IsInVec(i)) AddIdx(i);
    }
    // Removes i when present; the last entry moves into its place.
    void RemoveIdx(int i) {
        const int p = InVec(i);
        if (p < 0) return;
        int* marks = mark_->GetMarks();
        const int last = items_[size_ - 1];
        items_[p] = last;
        marks[last] = marks[i];
        marks[i] = -1;
        --size_;
        --nextmarker_;
    }
    // Exchanges the entry at position pos with the last entry, marks included.
    void SwapWithLast(int pos) {
        const int last = size_ - 1;
        if (pos == last) return;
        int* marks = mark_->GetMarks();
        std::swap(marks[items_[pos]], marks[items_[last]]);
        std::swap(items_[pos], items_[last]);
    }
    void SwapToLast(int pos) { SwapWithLast(pos); }
    // Empties in O(1) by advancing the stamp past every entry.
    void Clear() {
        if (size_ > 0) {
            mark_->IncMarker(size_ + 1);
            nextmarker_ = mark_->marker_;
        }
        size_ = 0;
    }

    Tools* tools_;
    int size_;
    int dim_;
    int kind_;
    int* items_;
    MarkArray* mark_;
    int nextmarker_;
};

}  // namespace tvo

#endif  // TVO_VECTOR_SPARSEVECTOR_H

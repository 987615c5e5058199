/*
 * Keeps one set of work-vector pools for rows, one for columns and one for both together, and
 * rebuilds a set when the problem size leaves the range its vectors can serve. SetSize drives
 * this: for a kind that must change it checks that no mark array is out, takes the marks back from
 * the idle ones, checks the remaining pools and then re-dimensions them. Mark arrays keep their
 * marks between uses, and those marks come from another pool here, so they must be detached before
 * that pool can count as idle. They are attached again when a mark array is next taken.
 */
#include "memmanager/memman.h"

#include <algorithm>
#include <boost/numeric/conversion/cast.hpp>
#include <cstring>
#include <limits>

#include "rowcol/rowcolelem.h"
#include "tools/binheap.h"

namespace tvo {

// Applies a statement to all 31 pool arrays of the manager, in the order in which they are tested
// and re-dimensioned.
#define TVO_MEMMAN_FOR_EACH_POOL(X) \
    X(int_)                         \
    X(longLong_)                    \
    X(intZero_)                     \
    X(double_)                      \
    X(longDouble_)                  \
    X(doubleZero_)                  \
    X(longDoubleZero_)              \
    X(pairInt_)                     \
    X(pairChar_)                    \
    X(pairULong_)                   \
    X(pairLongLong_)                \
    X(pairDouble_)                  \
    X(pairLongDouble_)              \
    X(tripletDouble_)               \
    X(tripletLongDouble_)           \
    X(fiveletDouble_)               \
    X(fiveletLongDouble_)           \
    X(listInt_)                     \
    X(listDouble_)                  \
    X(listLongDouble_)              \
    X(marks_)                       \
    X(markArray_)                   \
    X(rowCol_)                      \
    X(pointer_)                     \
    X(pointerZero_)                 \
    X(heapInt_)                     \
    X(heapDouble_)                  \
    X(heapLongDouble_)              \
    X(heapPointer_)                 \
    X(char_)                        \
    X(uLong_)

// Lengths start at 0, so vectors come out null until SetSize has run. Every pool is given the
// address of alloc_, which is declared before the pools and therefore outlives them during
// destruction.
MemManager::MemManager(Tools* owner) : owner_(owner), alloc_(owner), rowSize_(0), colSize_(0), bothSize_(0) {
    TVO_TRY {
        for (int kind = 0; kind < kKinds; ++kind) {
// This pass gives every pool false; the zero-mode pools are initialised again below with true, so
// it has to run first.
#define TVO_MEMMAN_INIT(pool) pool[kind].Init(&alloc_, false);
            TVO_MEMMAN_FOR_EACH_POOL(TVO_MEMMAN_INIT)
#undef TVO_MEMMAN_INIT
            intZero_[kind].Init(&alloc_, true);
            doubleZero_[kind].Init(&alloc_, true);
            longDoubleZero_[kind].Init(&alloc_, true);
            marks_[kind].Init(&alloc_, true);
            markArray_[kind].Init(&alloc_, true);
            pointerZero_[kind].Init(&alloc_, true);
        }
    }
    TVO_CATCH
}

MemManager::~MemManager() {
    // The pools free their blocks whether or not vectors are out; a destructor must not throw.
    try {
        for (int kind = 0; kind < kKinds; ++kind) DetachMarks(kind);
    } catch (...) {
    }
}

// For kind 2 this can be less than the real vector length, because SetSize may build those vectors
// longer to satisfy its third argument.
unsigned long MemManager::GetSize(int kind) const {
    switch (kind) {
        case 0:
            return rowSize_;
        case 1:
            return colSize_;
        case 2:
            return rowSize_ + colSize_;
        default:
            return 0;
    }
}

// A row or column length is kept while the count stays within [length / 1.1, length]; a rebuild
// gives 10% headroom. The arithmetic is plain double, so 100 rows give exactly 110.
void MemManager::SetSize(unsigned long rows, unsigned long cols, unsigned long both) {
    // Rows and columns go first because kind 2 builds on their lengths: 110 and 55 give 165, or
    // 200 if `both` is 200.
    TVO_TRY {
        const unsigned long counts[2] = {rows, cols};
        unsigned long* lengths[2] = {&rowSize_, &colSize_};
        bool changed = false;
        for (int kind = 0; kind < 2; ++kind) {
            const unsigned long count = counts[kind];
            const unsigned long length = *lengths[kind];
            // With length 110, counts 100 to 110 are kept; 99 allows at most 108.9, so it rebuilds
            // to 108, and 111 rebuilds to 122.
            if (count <= length && static_cast<double>(length) <= 1.1 * static_cast<double>(count)) continue;
            // The cast truncates, so small counts get no headroom (9 gives 9.9, then 9), and it
            // throws if the product does not fit.
            const unsigned long n = boost::numeric_cast<unsigned long>(1.1 * static_cast<double>(count));
            // Must precede DetachMarks, which visits every slot and would strip the marks from an
            // array still in use.
            if (markArray_[kind].InUse()) TVO_THROW(TvoRetPosBug);
            DetachMarks(kind);
            PoolsInUse(kind, true);
            // The new length is recorded after this returns, so if it throws, a repeated call with
            // the same count tries again.
            Redimension(kind, n);
            *lengths[kind] = n;
            // Forces the kind-2 rebuild even when the sum has shrunk and the old vectors would
            // still be long enough.
            changed = true;
        }

        if (rowSize_ > std::numeric_limits<unsigned long>::max() - colSize_) TVO_THROW(TvoRetPosBug);
        const unsigned long sum = rowSize_ + colSize_;
        if (!changed && both <= sum && bothSize_ >= sum) return;
        const unsigned long n2 = std::max(sum, both);
        if (markArray_[2].InUse()) TVO_THROW(TvoRetPosBug);
        DetachMarks(2);
        if (PoolsInUse(2, false)) TVO_THROW(TvoRetPosBug);
        Redimension(2, n2);
        bothSize_ = n2;
    }
    TVO_CATCH
}

// Each pool is tested on its own line, so a failure names the pool that still has a vector out.
bool MemManager::PoolsInUse(int kind, bool raise) {
    // Marks attached to an idle mark array count as out here, so the result can be true although
    // no caller holds anything.
    if (kind < 0 || kind >= kKinds) return false;
#define TVO_MEMMAN_IN_USE(pool)             \
    if (pool[kind].InUse()) {               \
        if (raise) TVO_THROW(TvoRetPosBug); \
        return true;                        \
    }
    TVO_MEMMAN_IN_USE(int_)
    TVO_MEMMAN_IN_USE(longLong_)
    TVO_MEMMAN_IN_USE(intZero_)
    TVO_MEMMAN_IN_USE(double_)
    TVO_MEMMAN_IN_USE(longDouble_)
    TVO_MEMMAN_IN_USE(doubleZero_)
    TVO_MEMMAN_IN_USE(longDoubleZero_)
    TVO_MEMMAN_IN_USE(pairInt_)
    TVO_MEMMAN_IN_USE(pairChar_)
    TVO_MEMMAN_IN_USE(pairULong_)
    TVO_MEMMAN_IN_USE(pairLongLong_)
    TVO_MEMMAN_IN_USE(pairDouble_)
    TVO_MEMMAN_IN_USE(pairLongDouble_)
    TVO_MEMMAN_IN_USE(tripletDouble_)
    TVO_MEMMAN_IN_USE(tripletLongDouble_)
    TVO_MEMMAN_IN_USE(fiveletDouble_)
    TVO_MEMMAN_IN_USE(fiveletLongDouble_)
    TVO_MEMMAN_IN_USE(listInt_)
    TVO_MEMMAN_IN_USE(listDouble_)
    TVO_MEMMAN_IN_USE(listLongDouble_)
    TVO_MEMMAN_IN_USE(marks_)
    TVO_MEMMAN_IN_USE(markArray_)
    TVO_MEMMAN_IN_USE(rowCol_)
    TVO_MEMMAN_IN_USE(pointer_)
    TVO_MEMMAN_IN_USE(pointerZero_)
    TVO_MEMMAN_IN_USE(heapInt_)
    TVO_MEMMAN_IN_USE(heapDouble_)
    TVO_MEMMAN_IN_USE(heapLongDouble_)
    TVO_MEMMAN_IN_USE(heapPointer_)
    TVO_MEMMAN_IN_USE(char_)
    TVO_MEMMAN_IN_USE(uLong_)
#undef TVO_MEMMAN_IN_USE
    return false;
}

// Expects the pools of the kind to be idle. The pools differ in type, so the mark-array pool is
// recognised by its address; its elements are single records, not vectors of n.
void MemManager::Redimension(int kind, unsigned long n) {
    TVO_TRY {
        const void* markArrays = &markArray_[kind];
#define TVO_MEMMAN_REDIM(pool) \
    pool[kind].SetSize(static_cast<const void*>(&pool[kind]) == markArrays ? 1 : n, 1);
        TVO_MEMMAN_FOR_EACH_POOL(TVO_MEMMAN_REDIM)
#undef TVO_MEMMAN_REDIM
    }
    TVO_CATCH
}

void MemManager::DetachMarks(int kind) {
    TVO_TRY {
        MemBlockPool<int>& marks = marks_[kind];
        markArray_[kind].ForEachSlot([&marks](MarkArray* m) {
            if (m->marks_ == nullptr) return;
            // Mark arrays come back with old marks in them, but this pool hands out zeroed
            // vectors, so they are cleared before the give-back.
            std::memset(m->marks_, 0, m->dim_ * sizeof(int));
            marks.delete_(m->marks_);
            // The null pointer is what makes AllocMarkArray attach marks of the new length next
            // time.
            m->Init(nullptr, 0);
        });
    }
    TVO_CATCH
}

void MemManager::AttachMarks(MarkArray* m, int kind) {
    int* marks = nullptr;
    try {
        marks = marks_[kind].new_();
    } catch (...) {
        markArray_[kind].delete_(m);
        throw;
    }
    // For kind 2 the dimension may be below the vector's length, say 165 of 200; DetachMarks
    // clears just that part. A null vector gets dimension 0 and counts as not attached.
    m->Init(marks, marks != nullptr ? GetSize(kind) : 0);
}

#undef TVO_MEMMAN_FOR_EACH_POOL

}  // namespace tvo

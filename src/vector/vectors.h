// The small records of the pooled work vectors and sparse containers, and the stamped mark array.
//
// The records have trivial default constructors on purpose: a vector of them taken from a pool is
// usable at once, and a pooled MarkArray keeps its marks and stamp from one user to the next.
#ifndef TVO_VECTOR_VECTORS_H
#define TVO_VECTOR_VECTORS_H

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "tools/assertion.h"

// Checks that cost too much on the hot paths run in debug builds only.
namespace tvo {

template <class T>
struct IdxPair {
    int idx;
    T val;
};

template <class T>
struct IdxTriplet {
    int idx;
    T val1;
    T val2;
};

template <class T>
struct IdxFivelet {
    int idx;
    T val1;
    T val2;
    T val3;
    T val4;
};

// Element of pools that nothing draws from; kept so the pools can be dimensioned alike.
template <class T>
struct ListElem {
    T val;
    int prev;
    int next;
};

// Descending values.
inline bool IdxPairCmpDesc(const IdxPair<double>& a, const IdxPair<double>& b) {
    return b.val < a.val;
}

// Descending magnitudes.
inline bool IdxPairCmpAbsDesc(const IdxPair<double>& a, const IdxPair<double>& b) {
    return std::fabs(b.val) < std::fabs(a.val);
}

// Maps an index to a position: an index is stamped when its mark is at least the stamp, and its
// position is the mark minus the stamp. Emptying advances the stamp instead of clearing marks.
class MarkArray {
public:
    MarkArray() = default;

    // Attaches marks (owned by the memory manager's pool) and their number; stamp 1.
    void Init(int* marks, unsigned long count) {
        marks_ = marks;
        marker_ = 1;
        dim_ = count;
    }

    int* GetMarks() const { return marks_; }

    // Position of index i when stamped, negative otherwise.
    int GetMarkIdx(int i) const {
        TVO_DEBUG_ASSERT(i >= 0 && static_cast<unsigned long>(i) < dim_);
        const int64_t d = static_cast<int64_t>(marks_[i]) - marker_;
        return d < INT_MIN ? INT_MIN : static_cast<int>(d);
    }

    // Whether index i is stamped: the sign test of its position without forming the position.
    bool IsMarked(int i) const {
        TVO_DEBUG_ASSERT(i >= 0 && static_cast<unsigned long>(i) < dim_);
        return marks_[i] >= marker_;
    }

    // Advances the stamp by n. When it would pass 2147483644 - 3 * dim_, every mark is cleared and
    // the stamp restarts at 1. Computed in 64 bits, so neither sum can overflow.
    void IncMarker(int n) {
        if (dim_ == 0) return;
        const int64_t stamp = static_cast<int64_t>(marker_) + n;
        // Beyond this many marks the limit is negative whatever the stamp: reset every time.
        const int64_t limit = dim_ > 715827882UL ? -1 : 2147483644LL - 3LL * static_cast<int64_t>(dim_);
        if (stamp > limit) {
            std::memset(marks_, 0, dim_ * sizeof(int));
            marker_ = 1;
        } else {
            marker_ = static_cast<int>(stamp);
        }
    }

    // Open to the containers and users that stamp marks themselves.
    int* marks_;         // dim_ marks, or null
    int marker_;         // current stamp, at least 1 once marks are attached
    unsigned long dim_;  // number of marks
};

}  // namespace tvo

#endif  // TVO_VECTOR_VECTORS_H

// Chores of the solution record: value conversion between precisions, growth that cannot stop
// half-way, exchanging contents between vectors of different memory managers, and the small rules
// on status keys and integer values that several of its concerns share.
#ifndef TVO_SOLUTION_SOLHELPERS_H
#define TVO_SOLUTION_SOLHELPERS_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>

#include <boost/numeric/conversion/cast.hpp>

#include "tarvo.h"
#include "tools/assertion.h"

namespace tvo {

// A vector whose capacity exceeds 1.2 times its length is cut to 1.05 times it.
constexpr double kSolTrimTrigger = 1.2;
constexpr double kSolTrimTarget = 1.05;

// Group of a status key in the key lists and statistics (Fx, Sb, Lo, Up, Ba), or -1 for any
// other key.
inline int SolKeyGroup(char key) {
    switch (key) {
        case TvoStaFx:
            return 0;
        case TvoStaSb:
            return 1;
        case TvoStaLo:
            return 2;
        case TvoStaUp:
            return 3;
        case TvoStaBa:
            return 4;
        default:
            return -1;
    }
}

// Integer, binary and semi-integer items must take integer values.
inline bool SolIsIntType(char type) {
    return type == TvoVarTypeInt || type == TvoVarTypeBin || type == TvoVarTypeSemiInt;
}

// The distance of v to the nearest integer; *frac receives the magnitude of v's fractional part.
// -2.7 and 2.7 have fraction 0.7 and distance 0.3.
template <class Real>
inline Real SolIntDistance(Real v, Real* frac) {
    const Real f = std::fabs(v - std::trunc(v));
    *frac = f;
    return std::min(f, Real(1) - f);
}

// Checked conversion: narrowing fails with boost's negative_overflow or positive_overflow for a
// value beyond the largest finite target value (infinities included); NaN passes. Widening and
// same-precision copies are exact.
template <class To, class From>
inline To SolCheckedReal(From v) {
    if constexpr (std::numeric_limits<To>::max() < std::numeric_limits<From>::max()) {
        return boost::numeric_cast<To>(v);
    } else {
        return static_cast<To>(v);
    }
}

// dst[0..count) = converted src[0..count); dst must hold count entries.
template <class VTo, class VFrom>
inline void SolConvertChecked(VTo& dst, const VFrom& src, std::size_t count) {
    typedef typename VTo::value_type To;
    for (std::size_t i = 0; i < count; ++i) dst[i] = SolCheckedReal<To>(src[i]);
}

// dst becomes src[0..count) by checked conversion. A copy within one precision has nothing to
// check and is a plain assignment, taken whenever it allocates as a resize would (no allocation,
// or from empty), so that the entries are written once rather than filled first.
template <class VTo, class VFrom>
inline void SolCopyChecked(VTo& dst, const VFrom& src, std::size_t count) {
    if constexpr (std::is_same_v<typename VTo::value_type, typename VFrom::value_type>) {
        if (dst.capacity() >= count || dst.empty()) {
            dst.assign(src.begin(), src.begin() + static_cast<std::ptrdiff_t>(count));
            return;
        }
    }
    dst.resize(count, 0);
    SolConvertChecked(dst, src, count);
}

// dst becomes the whole of src, values rounded to the nearest target value (never fails).
template <class VTo, class VFrom>
inline void SolAssignPlain(VTo& dst, const VFrom& src) {
    dst.assign(src.begin(), src.end());
}

// Makes room for newLen entries with the vector's usual doubling, so that the resizes that
// follow do not allocate and a failure leaves every length as it was.
template <class V>
inline void SolReserveGrowth(V& v, std::size_t newLen) {
    if (v.capacity() < newLen) v.reserve(std::max(newLen, 2 * v.size()));
}

// One pair of vectors to exchange. The constructor does all allocation: when the two allocators
// differ (different memory managers), each side gets a new block from its own allocator holding
// the other side's elements. Commit then only swaps blocks within one allocator, cannot fail, and
// the old blocks go back to the allocators they came from.
template <class V>
class SolSwapStage {
public:
    SolSwapStage(V& a, V& b)
        : a_(a),
          b_(b),
          same_(a.get_allocator() == b.get_allocator()),
          newA_(a.get_allocator()),
          newB_(b.get_allocator()) {
        if (!same_) {
            newA_.assign(b.begin(), b.end());
            newB_.assign(a.begin(), a.end());
        }
    }
    SolSwapStage(const SolSwapStage&) = delete;
    SolSwapStage& operator=(const SolSwapStage&) = delete;

    void Commit() noexcept {
        if (same_) {
            a_.swap(b_);
        } else {
            a_.swap(newA_);
            b_.swap(newB_);
        }
    }

private:
    V& a_;
    V& b_;
    bool same_;
    V newA_;
    V newB_;
};

}  // namespace tvo

#endif  // TVO_SOLUTION_SOLHELPERS_H

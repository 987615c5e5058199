// Small pieces shared by the solve kernels of the factor: the drop test, the two-level step bitmap
// and the delivery of a result into a sparse vector. Internal to the LU factorization.
#ifndef TVO_SIMPLEX_LU_LUSOLVEUTIL_H
#define TVO_SIMPLEX_LU_LUSOLVEUTIL_H

#include <cmath>

#include "smartptr/smartptr.h"
#include "vector/sparsevector.h"
#include "vector/vectors.h"

namespace tvo {
namespace lusolve {

// A value is dropped when its magnitude is below tol; a value equal to tol and a NaN survive.
template <class R>
inline bool Dropped(R v, R tol) {
    return std::fabs(v) < tol;
}

// The step bitmap: steps in blocks of 64, nine words per block. Word 0 of a block has bit g set
// when group g (steps 8g .. 8g + 7 of the block) holds marks; word 1 + g has bit k set for step
// 8g + k of the block.
inline int StepBitmapBlocks(long long steps) {
    return static_cast<int>((steps + 63) / 64);
}

inline void StepBitmapMark(int* bitmap, int q) {
    int* block = bitmap + 9 * (q >> 6);
    const int g = (q >> 3) & 7;
    block[0] |= 1 << g;
    block[1 + g] |= 1 << (q & 7);
}

// Visits the marked steps of blocks [firstBlock, endBlock) in increasing order and clears them.
// Words are read afresh while walking, so marks that the visit sets at later steps (also later in
// the same group) are visited too.
template <class Visit>
inline void StepBitmapWalk(int* bitmap, int firstBlock, int endBlock, Visit visit) {
    for (int b = firstBlock; b < endBlock; ++b) {
        int* block = bitmap + 9 * b;
        if (block[0] == 0) continue;
        for (int g = 0; g < 8; ++g) {
            if ((block[0] & (1 << g)) == 0) continue;
            for (int k = 0; k < 8; ++k)
                if ((block[1 + g] & (1 << k)) != 0) visit(64 * b + 8 * g + k);
            block[1 + g] = 0;
            block[0] &= ~(1 << g);
        }
        block[0] = 0;
    }
}

// Iterative depth-first search from root over the graph where node u has the children
// adj[begin(u) .. begin(u) + len(u)). Every child t not yet stamped in marks is offered to
// descend(t): true enters t, false means the caller settled t itself (and stamped it). A node is
// passed to finish(u), which stamps it, once all its children are done. stack and next hold one
// entry per level.
template <class Begin, class Len, class Descend, class Finish>
inline void DepthFirstPostorder(int root, const int* adj, Begin begin, Len len, int* stack, int* next,
                                const int* marks, int stamp, Descend descend, Finish finish) {
    int top = 0;
    stack[0] = root;
    next[0] = 0;
    while (top >= 0) {
        const int u = stack[top];
        const long long b = begin(u);
        const int n = len(u);
        bool pushed = false;
        for (int e = next[top]; e < n; ++e) {
            const int t = adj[b + e];
            if (marks[t] == stamp) continue;
            if (descend(t)) {
                next[top] = e + 1;
                stack[++top] = t;
                next[top] = 0;
                pushed = true;
                break;
            }
        }
        if (pushed) continue;
        finish(u);
        --top;
    }
}

// Discards the entries of a result vector: an indexed vector advances its stamp past them.
template <class R, bool Compressed>
inline void DiscardEntries(SparseVector<R, Compressed>& out) {
    if constexpr (!Compressed) {
        if (out.size_ > 0) out.IncMarker(out.size_ + 1);
    }
    out.size_ = 0;
}

// Delivers k result items into out (whose entries are discarded): by exchanging item arrays with
// the pool handle when allowed (the handle then gives out's former array back), else by copying.
// An indexed out records the position of every item.
template <class R, bool Compressed>
inline void DeliverItems(SparseVector<R, Compressed>& out, SmartPtrPool<IdxPair<R>>& items, int k,
                         bool exchange) {
    DiscardEntries(out);
    if (k <= 0) return;
    IdxPair<R>* from = items.GetPtr();
    if (exchange) {
        items.SetPtr(out.items_);
        out.items_ = from;
        out.size_ = k;
        if constexpr (!Compressed) {
            int* marks = out.mark_->GetMarks();
            for (int p = 0; p < k; ++p) marks[from[p].idx] = out.nextmarker_++;
        }
        return;
    }
    for (int p = 0; p < k; ++p) out.AddIdx(from[p].idx, from[p].val);
}

}  // namespace lusolve
}  // namespace tvo

#endif  // TVO_SIMPLEX_LU_LUSOLVEUTIL_H

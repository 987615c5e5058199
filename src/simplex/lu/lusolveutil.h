// Small pieces shared by the solve kernels of the factor: the drop test, the two-level step bitmap,
// the depth-first search and the symbolic pass of the sparse solves with U, and the delivery of a
// result into a sparse vector. Internal to the LU factorization.
#ifndef TVO_SIMPLEX_LU_LUSOLVEUTIL_H
#define TVO_SIMPLEX_LU_LUSOLVEUTIL_H

#include <cmath>

#include "simplex/lu/lu.h"
#include "simplex/lu/lupool.h"
#include "simplex/lu/umatrix.h"
#include "smartptr/smartptr.h"
#include "tools/tools.h"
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
// entry per level above the node being searched: that node, its children and its position among
// them live in locals, so a descent reads nothing back from the stack. Always inlined: as a call
// of its own its lambdas' captures go through memory.
template <class Begin, class Len, class Descend, class Finish>
[[gnu::always_inline]] inline void DepthFirstPostorder(int root, const int* adj, Begin begin, Len len,
                                                       int* stack, int* next, const int* marks, int stamp,
                                                       Descend descend, Finish finish) {
    int top = 0;
    int u = root;
    long long b = begin(u);
    int n = len(u);
    int e = 0;
    for (;;) {
        int t = -1;
        for (; e < n; ++e) {
            const int c = adj[b + e];
            if (marks[c] == stamp) continue;
            if (descend(c)) {
                t = c;
                break;
            }
        }
        if (t >= 0) {
            stack[top] = u;
            next[top] = e + 1;
            ++top;
            u = t;
            b = begin(u);
            n = len(u);
            e = 0;
            continue;
        }
        finish(u);
        if (top == 0) return;
        --top;
        u = stack[top];
        e = next[top];
        b = begin(u);
        n = len(u);
    }
}

// The input of a backward-ordered semi-sparse solve, sorted by step: a dropped value is cleared;
// an index whose step lies below settledEnd is handed to settle(r, v) and cleared; one below low
// joins the short list at the front of list (keep counts it); the others are marked in the step
// bitmap at m - 1 - step. Marked indices are flagged in inBitmap. Returns the largest marked
// step, -1 when none.
template <class R, class Settle>
inline int SortInputBySteps(int nzIn, int* list, R* x, R tol, const int* stepOf, int settledEnd, int low,
                            int m, int* inBitmap, int* bitmap, int& keep, Settle settle) {
    int maxStep = -1;
    for (int p = 0; p < nzIn; ++p) {
        const int r = list[p];
        const R v = x[r];
        const int s = stepOf[r];
        if (Dropped(v, tol)) {
            x[r] = 0;
        } else if (s < settledEnd) {
            settle(r, v);
            x[r] = 0;
        } else if (s < low) {
            list[keep++] = r;
            inBitmap[r] = 1;
        } else {
            StepBitmapMark(bitmap, m - 1 - s);
            inBitmap[r] = 1;
            if (s > maxStep) maxStep = s;
        }
    }
    return maxStep;
}

// One step of a backward-ordered semi-sparse solve: x[t] -= val[k] * v over the entries [b, e);
// an index touched for the first time joins the short list when its step lies below low, else
// the step bitmap, as SortInputBySteps sorted the input.
template <class R>
inline void ScatterBySteps(const int* idx, const R* val, long long b, long long e, R v, R* x,
                           const int* stepOf, int low, int m, int* inBitmap, int* bitmap, int* list,
                           int& keep) {
    for (long long k = b; k < e; ++k) {
        const int t = idx[k];
        x[t] -= val[k] * v;
        if (inBitmap[t] != 0) continue;
        inBitmap[t] = 1;
        if (stepOf[t] < low)
            list[keep++] = t;
        else
            StepBitmapMark(bitmap, m - 1 - stepOf[t]);
    }
}

// The set-up of a solve: the items of in whose values do not drop go into the all-zero work
// vector x, their indices into list. Returns how many.
template <class R, bool Compressed>
inline int ScatterInput(const SparseVector<R, Compressed>& in, R tol, R* x, int* list) {
    int nz = 0;
    for (int p = 0; p < in.size_; ++p) {
        const IdxPair<R>& e = in.items_[p];
        if (Dropped(e.val, tol)) continue;
        list[nz++] = e.idx;
        x[e.idx] = e.val;
    }
    return nz;
}

// x[index] -= value * v for every entry of line r of a U view (a column of the column view, a row
// of the row view). Unrolled, as the other solve loops: the loop's own count and test were a third
// of its instructions; the updates keep their order. By two, as most lines hold a few entries and
// a longer remainder costs more than it saves; the update etas' dot products, some 35 entries
// long, run eight a turn.
template <class R>
inline void EliminateLine(const UMatrix<R>& u, int r, R v, R* x) {
    const long long b = u.begin_[r];
    const long long e = b + u.size_[r];
#pragma GCC unroll 2
    for (long long q = b; q < e; ++q) x[u.idx_[q]] -= u.val_[q] * v;
}

// Appends (r, v) to a result given as (row, value) pairs.
template <class R>
inline void Emit(IdxPair<R>* out, int& nzOut, int r, R v) {
    out[nzOut].idx = r;
    out[nzOut].val = v;
    ++nzOut;
}

// The kernel of the given method among a solve's three: depth-first, semi-sparse, dense.
template <class Kernel>
inline Kernel KernelFor(LuSolveMethod method, Kernel dfs, Kernel semiSparse, Kernel dense) {
    if (method == LuSolveMethod::Dfs) return dfs;
    return method == LuSolveMethod::SemiSparse ? semiSparse : dense;
}

// What the symbolic pass of a sparse solve with U found: order[0 .. numNodes) holds the searched
// nodes in depth-first postorder, order[m - numLeaves .. m) the nodes without entries.
struct UReach {
    int numNodes = 0;
    int numLeaves = 0;
    long long symbolic = 0;  // entries of U the search looked at
};

// The symbolic pass shared by the forward and the backward sparse solves with U, over its column
// view (forward) or row view (backward) u of dimension m. Every input index r is offered to
// skipBefore(r) before and to skipAfter(r) after its visited check; true settles r without a
// search. order needs m entries; the search stack lives in pooled memory of tools.
template <class R, class SkipBefore, class SkipAfter>
UReach ReachU(Tools* tools, const UMatrix<R>& u, int m, int nzIn, const int* list, int* order,
              SkipBefore skipBefore, SkipAfter skipAfter) {
    UReach reach;
    SmartPtrPool<int> stackPool(tools, 0, __FILE__, __LINE__);
    SmartPtrPool<int> nextPool(tools, 0, __FILE__, __LINE__);
    SmartPtrPool<MarkArray> visitedPool(tools, 0, __FILE__, __LINE__);
    int* stack = stackPool.GetPtr();
    int* next = nextPool.GetPtr();
    MarkArray* visited = visitedPool.GetPtr();
    int* marks = visited->GetMarks();
    const int stamp = visited->marker_;
    auto leaf = [&](int r) {
        marks[r] = stamp;
        order[m - ++reach.numLeaves] = r;
    };
    auto begin = [&u](int v) { return u.begin_[v]; };
    auto len = [&u](int v) { return u.size_[v]; };
    auto descend = [&](int t) {
        if (u.size_[t] > 0) {
            reach.symbolic += u.size_[t];
            return true;
        }
        leaf(t);
        return false;
    };
    auto finish = [&](int v) {
        marks[v] = stamp;
        order[reach.numNodes++] = v;
    };
    for (int p = 0; p < nzIn; ++p) {
        const int r = list[p];
        if (skipBefore(r)) continue;
        if (marks[r] == stamp) continue;
        if (skipAfter(r)) continue;
        if (u.size_[r] < 1) {
            leaf(r);
            continue;
        }
        reach.symbolic += u.size_[r];
        DepthFirstPostorder(r, u.idx_, begin, len, stack, next, marks, stamp, descend, finish);
    }
    visited->IncMarker(1);
    return reach;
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
            // The stamp counts in a local: a store to the marks could otherwise alias it.
            int* marks = out.mark_->GetMarks();
            int stamp = out.nextmarker_;
            for (int p = 0; p < k; ++p) marks[from[p].idx] = stamp++;
            out.nextmarker_ = stamp;
        }
        return;
    }
    for (int p = 0; p < k; ++p) out.AddIdx(from[p].idx, from[p].val);
}

}  // namespace lusolve
}  // namespace tvo

#endif  // TVO_SIMPLEX_LU_LUSOLVEUTIL_H

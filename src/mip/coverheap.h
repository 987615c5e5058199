// Heap orders over stored covers by cover id, the order of the sorted occurrence lists, for the
// merges of occurrence lists (BinaryHeap keyed by the cover's address).
#ifndef TVO_MIP_COVERHEAP_H
#define TVO_MIP_COVERHEAP_H

#include "mip/covers.h"
#include "tools/binheap.h"

namespace tvo {

struct CoverIdMin {
    bool operator()(const BinaryHeapElem<void*>& a, const BinaryHeapElem<void*>& b) const {
        return static_cast<const Cover*>(b.key)->GetId() < static_cast<const Cover*>(a.key)->GetId();
    }
};

struct CoverIdMax {
    bool operator()(const BinaryHeapElem<void*>& a, const BinaryHeapElem<void*>& b) const {
        return static_cast<const Cover*>(a.key)->GetId() < static_cast<const Cover*>(b.key)->GetId();
    }
};

typedef BinaryHeap<int, void*, CoverIdMin> CoverMinHeap;
typedef BinaryHeap<int, void*, CoverIdMax> CoverMaxHeap;

}  // namespace tvo

#endif  // TVO_MIP_COVERHEAP_H

/*
 * Takes a pooled index list's index and mark arrays from their pools, gives both back, and
 * reorders the entries at random. An index is present while its mark is at least the stamp, so
 * advancing the stamp drops the entries without visiting their marks.
 */
#include "vector/sparsevector.h"

#include <utility>

#include "memmanager/memman.h"

namespace tvo {

IntVector::IntVector(Tools* tools, int dim, int kind)
    : tools_(tools), size_(0), dim_(dim), kind_(kind), items_(nullptr), mark_(nullptr), nextmarker_(0) {
    if (dim <= 0) return;
    MemManager* mem = tools_->GetMem();
    items_ = mem->AllocVec<int>(kind_, __FILE__, __LINE__);
    try {
        mark_ = mem->AllocMarkArray(kind_, __FILE__, __LINE__);
    } catch (...) {
        // The index array must not stay out of its pool when the constructor fails.
        mem->FreeVec(items_, kind_, __FILE__, __LINE__);
        items_ = nullptr;
        throw;
    }
    nextmarker_ = mark_ != nullptr ? mark_->marker_ : 0;
}

IntVector::~IntVector() {
    try {
        if (size_ > 0 && mark_ != nullptr) {
            // A pooled mark array keeps its marks and stamp for the next user, so the stamp must
            // pass these entries before the array is released.
            mark_->IncMarker(size_ + 1);
            nextmarker_ = mark_->marker_;
        }
        size_ = 0;
        MemManager* mem = tools_->GetMem();
        if (items_ != nullptr) {
            int* p = items_;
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

void IntVector::Shuffle() {
    // Retires the old marks before new ones are written. With three entries and stamp 1, the stamp
    // becomes 4 and the shuffled entries get marks 4, 5 and 6, so mark minus stamp is again the
    // position.
    mark_->IncMarker(size_);
    nextmarker_ = mark_->marker_;
    for (int i = size_ - 1; i >= 1; --i) {
        const int j = tools_->Uniform(i + 1);
        std::swap(items_[i], items_[j]);
    }
    int* marks = mark_->GetMarks();
    for (int p = 0; p < size_; ++p) marks[items_[p]] = nextmarker_++;
}

}  // namespace tvo

// Argument checks and scratch shared by the building methods.
//
// The begin array of a sparse argument is checked whole before any index or value is read: until
// it is known to be sound, nothing says how long idx and val are.
#include <climits>
#include <cstddef>

#include "model/model.h"
#include "model/modelguard.h"
#include "tools/argcheck.h"
#include "tools/utf.h"

namespace tvo {

// Checks k sparse vectors whose indices must lie in 0 to dim - 1. A k of 0 or less returns before
// any array is touched, so the pointers may then be null.
void Model::CheckSparse(bool debug, int k, const long long* begin, const int* idx, const double* val, int dim,
                        bool repeatsAlways) {
    if (k <= 0) return;
    for (int t = 0; t < k; ++t) {
        if (begin[t] < 0) TVO_THROW(TvoRetIndexSmall);
        if (t == 0) {
            // Offsets start at 0 and never decrease, though equal neighbours are fine and mean an
            // empty item. {0, 2, 2} passes, while {0, 3, 2} fails at t = 1.
            if (begin[0] != 0) TVO_THROW(TvoRetBeginWrong);
        } else if (begin[t] < begin[t - 1] || begin[t] > begin[t + 1]) {
            TVO_THROW(TvoRetBeginWrong);
        }
    }
    // For k = 1 the loop looks at begin[0] alone, so this is the only test of the end offset.
    if (begin[k] < begin[k - 1]) TVO_THROW(TvoRetBeginWrong);

    const bool repeats = repeatsAlways || debug;
    // workidx_ is scratch shared with CheckIdxList and must be all 0 between uses. It only grows,
    // and new entries start at 0.
    if (repeats && dim > 0 && workidx_.size() < static_cast<std::size_t>(dim)) workidx_.resize(dim, 0);
    for (int t = 0; t < k; ++t) {
        const long long first = begin[t];
        const long long end = begin[t + 1];
        // The marks of this item go back to 0 whatever the outcome.
        long long marked = first;
        auto unmark = [&] {
            for (long long p = first; p < marked; ++p) workidx_[idx[p]] = 0;
        };
        for (long long p = first; p < end; ++p) {
            const int v = idx[p];
            if (v < 0 || v >= dim) {
                if (repeats) unmark();
                TVO_THROW(v < 0 ? TvoRetIndexSmall : TvoRetIndexLarge);
            }
            if (repeats) {
                if (workidx_[v] != 0) {
                    unmark();
                    TVO_THROW(TvoRetIndexDup);
                }
                workidx_[v] = 1;
                // Advanced only once the mark is set, so unmark touches range-checked indices
                // only. For an item {4, 1, 4} the third entry finds a mark, and unmark clears 4
                // and 1 before the throw.
                marked = p + 1;
            }
        }
        // Clearing after each item lets different items share an index.
        if (repeats) unmark();
        if (debug) TvoDebugVecA(end - first, val + first, 0.0, 0.0);
    }
}

void Model::CheckRoom(int num, int count) {
    // Subtracting avoids overflow in num + count. With count = 2147483000, a num of 647 passes and
    // 648 is refused.
    if (num > 0 && num > INT_MAX - count) TVO_THROW(TvoRetIndexLarge);
}

// Without refuseRepeats this is a pure range check that leaves workidx_ alone. With it, marks are
// cleared on every exit, or a later check would report false duplicates.
void Model::CheckIdxList(int n, const int* idx, int count, bool refuseRepeats) {
    if (n <= 0) return;
    if (refuseRepeats && count > 0 && workidx_.size() < static_cast<std::size_t>(count))
        workidx_.resize(count, 0);
    int marked = 0;
    auto unmark = [&] {
        for (int t = 0; t < marked; ++t) workidx_[idx[t]] = 0;
    };
    for (int t = 0; t < n; ++t) {
        const int v = idx[t];
        if (v < 0 || v >= count) {
            if (refuseRepeats) unmark();
            TVO_THROW(v < 0 ? TvoRetIndexSmall : TvoRetIndexLarge);
        }
        if (refuseRepeats) {
            if (workidx_[v] != 0) {
                unmark();
                TVO_THROW(TvoRetIndexDup);
            }
            workidx_[v] = 1;
            marked = t + 1;
        }
    }
    if (refuseRepeats) unmark();
}

const long long* Model::WidenBegin(int k, const int* begin) {
    // k must not be negative: -2 would wrap to a huge size, so callers check it first.
    const std::size_t entries = static_cast<std::size_t>(k) + 1;
    if (workbeg64_.size() < entries) workbeg64_.resize(entries);
    // Callers refuse a null begin for positive k, so this covers k = 0.
    if (begin == nullptr) {
        workbeg64_[0] = 0;
    } else {
        for (std::size_t t = 0; t < entries; ++t) workbeg64_[t] = static_cast<long long>(begin[t]);
    }
    // The pointer belongs to the model, and the next call overwrites its contents.
    return workbeg64_.data();
}

// The converted text stays in utf8buf_ after the call.
int Model::Utf8Length(const std::wstring& text) {
    TvoToUtf8(text, utf8buf_);
    if (utf8buf_.size() > static_cast<std::size_t>(INT_MAX)) TVO_THROW(TvoRetPosBug);
    return static_cast<int>(utf8buf_.size());
}

// Adding variables tests numsos_ before using sosmat_, so a null matrix is fine once the count is
// 0.
void Model::ReleaseSosIfEmpty() {
    if (numsos_ == 0 && sosmat_) sosmat_.reset();
}

}  // namespace tvo

// Node difference: merging the repeated bound changes of one part into one change per index.
#include "memmanager/memman.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "tree/nodediff.h"
#include "vector/sparsevector.h"

namespace tvo {

namespace {

constexpr int kRowKind = 0;
constexpr int kColKind = 1;

}  // namespace

void BoundDiff::CheckIndices(bool cons, int n) const {
    // The work sets index pooled vectors of the part's kind: every index must lie inside them.
    const unsigned long pooled = tools_->GetMem()->GetSize(cons ? kRowKind : kColKind);
    const long long limit =
        n < 0 ? 0 : (static_cast<unsigned long>(n) < pooled ? n : static_cast<long long>(pooled));
    for (long long i = 0; i < num_; ++i)
        if (idx_[i] < 0 || idx_[i] >= limit) TVO_THROW(TvoRetPosBug);
}

void BoundDiff::Compress(bool cons, int n) {
    if (num_ <= 1) return;
    CheckIndices(cons, n);
    // Increasing indices are distinct: nothing to merge, and no work sets taken. A finished node
    // records its changes so.
    bool increasing = true;
    for (long long i = 1; i < num_ && increasing; ++i) increasing = idx_[i - 1] < idx_[i];
    if (increasing) return;
    TVO_TRY {
        SparseVector<long long, false> first(tools_, n, cons ? kRowKind : kColKind);
        SparseVector<long long, false> last(tools_, n, cons ? kRowKind : kColKind);
        for (long long i = 0; i < num_; ++i)
            if (!first.IsInVec(idx_[i])) first.AddIdx(idx_[i], i);
        for (long long i = num_ - 1; i >= 0; --i)
            if (!last.IsInVec(idx_[i])) last.AddIdx(idx_[i], i);
        if (first.size_ == num_) return;  // all distinct: nothing changes, capacity included

        // In place: w never passes i, and the last change of an index still to be written is
        // never before i.
        long long w = 0;
        for (long long i = 0; i < num_; ++i) {
            const int c = idx_[i];
            if (!first.IsInVec(c) || !last.IsInVec(c)) continue;
            const long long f = first.Get(c);
            const long long l = last.Get(c);
            first.RemoveIdx(c);
            last.RemoveIdx(c);
            idx_[w] = idx_[f];
            oldKey_[w] = oldKey_[f];
            newKey_[w] = newKey_[l];
            oldLo_[w] = oldLo_[f];
            newLo_[w] = newLo_[l];
            oldUp_[w] = oldUp_[f];
            newUp_[w] = newUp_[l];
            x_[w] = x_[f];
            ++w;
        }
        // Shrink only when the list lost more than 5 %: room for exactly w changes.
        const bool shrink = static_cast<double>(num_) * 0.95 > static_cast<double>(w);
        num_ = w;
        if (shrink) Regrow(static_cast<size_t>(w));
    }
    TVO_CATCH
}

}  // namespace tvo

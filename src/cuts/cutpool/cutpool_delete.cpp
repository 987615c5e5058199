// Cut pool: deleting cuts by index. Every listed index is checked before anything changes; the
// neighbours (bound table, cut matrix) go first, then the buckets and the pool's own lists, which
// compact once for the whole list from the smallest removed index and the smallest removed place
// of the id-sorted list on.
#include <algorithm>

#include "cuts/cutpool/cutpool.h"
#include "cuts/cutpool/cutpool_lock.h"
#include "memmanager/memman.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

void CutPool::CheckDeleteList(int n, const int* idx, int* marks) const {
    for (int k = 0; k < n; ++k) {
        const int i = idx[k];
        if (i < 0 || i >= numCuts_) TVO_THROW(TvoRetPosBug);
        if (marks[i] != 0) TVO_THROW(TvoRetPosBug);
        marks[i] = 1;
        if (!checkDup_) continue;
        const auto bucket = buckets_.find(hashes_[i]);
        if (bucket == buckets_.end()) TVO_THROW(TvoRetPosBug);
        const std::vector<std::uint64_t>& list = bucket->second;
        if (std::find(list.begin(), list.end(), ids_[i]) == list.end()) TVO_THROW(TvoRetPosBug);
    }
}

void CutPool::Del(int n, const int* idx) {
    TVO_TRY {
        Exclusive([&] { DelST(n, idx); });
    }
    TVO_CATCH
}

void CutPool::DelST(int i) {
    TVO_TRY {
        DelST(1, &i);
    }
    TVO_CATCH
}

void CutPool::DelST(int n, const int* idx) {
    TVO_TRY {
        if (n <= 0) return;
        if (idx == nullptr) TVO_THROW(TvoRetPosBug);
        Vec<int> marks(static_cast<std::size_t>(numCuts_), 0,
                       MemStl<int>(&tools_.GetMem()->GetMemAlloc(), MemStatMipCuts));
        CheckDeleteList(n, idx, marks.data());

        cuts_.ApiDeleteVarsIdx(n, idx);
        bounds_.DeleteIdx(n, idx);
        if (checkDup_) {
            for (int k = 0; k < n; ++k) {
                const int i = idx[k];
                const auto bucket = buckets_.find(hashes_[i]);
                std::vector<std::uint64_t>& list = bucket->second;
                list.erase(std::find(list.begin(), list.end(), ids_[i]));
                if (list.empty()) buckets_.erase(bucket);
            }
        }

        // The cuts behind the first removed one move down; removed records get index -1.
        const int first = *std::min_element(idx, idx + n);
        int t = numCuts_;
        int d = 0;
        for (int j = first; j < numCuts_; ++j) {
            if (marks[j] != 0) {
                sorted_[position_[j]].index = -1;
                t = std::min(t, position_[j]);
                ++d;
                continue;
            }
            ids_[j - d] = ids_[j];
            hashes_[j - d] = hashes_[j];
            methods_[j - d] = methods_[j];
            position_[j - d] = position_[j];
            sorted_[position_[j]].index = j - d;
        }
        // The records behind the first removed one close the gaps.
        int e = 0;
        for (int q = t; q < numCuts_; ++q) {
            if (sorted_[q].index < 0) {
                ++e;
                continue;
            }
            sorted_[q - e] = sorted_[q];
            position_[sorted_[q].index] = q - e;
        }
        numCuts_ -= d;
        const std::size_t len = static_cast<std::size_t>(numCuts_);
        ids_.resize(len);
        hashes_.resize(len);
        methods_.resize(len);
        position_.resize(len);
        sorted_.resize(len);
    }
    TVO_CATCH
}

}  // namespace tvo

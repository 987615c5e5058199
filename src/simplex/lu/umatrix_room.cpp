// Room finding of the U pools: a vector that outgrows its slot grows in place when it is the last
// in storage order and otherwise moves behind all others; the pool is compacted only when its free
// end cannot hold the request, and enlarged only when the request plus growth_ times the used size
// no longer fits after the compaction.
#include <algorithm>

#include "simplex/lu/lumem.h"
#include "simplex/lu/umatrix.h"

namespace tvo {

template <class LuReal>
void UMatrix<LuReal>::FindRoom(int j, int need, bool vals) {
    TVO_TRY {
        if (j < 0 || j >= dim_ || room_[j] >= need) TVO_THROW(TvoRetPosBug);
        // After a compaction, enlarge when the request plus growth_ times the used size no longer
        // fits; the test is made in LuReal so both precisions decide alike.
        auto enlarge = [this, vals](long long request) {
            if (static_cast<LuReal>(request) + static_cast<LuReal>(used_) * growth_ >
                static_cast<LuReal>(maxnz_))
                EnsureMem(request + 2 * used_, vals);
        };
        if (!order_.empty() && order_.back() == j) {
            long long extra = static_cast<long long>(need) - room_[j];
            if (extra > maxnz_ - used_) {
                ElimGaps(vals);
                extra = static_cast<long long>(need) - room_[j];
                enlarge(extra);
            }
            if (extra > maxnz_ - used_) TVO_THROW(TvoRetPosBug);
            used_ += extra;
            room_[j] = need;
            return;
        }
        const long long request = need;
        if (request > maxnz_ - used_) {
            ElimGaps(vals);
            enlarge(request);
        }
        if (request > maxnz_ - used_) TVO_THROW(TvoRetPosBug);
        const long long old = begin_[j];
        const int len = size_[j];
        // The old slot goes to the vector in front (or to the gap before the first one).
        const int prev = order_.Prev(j);
        order_.Erase(j);
        room_[prev < 0 ? dim_ : prev] += room_[j];
        begin_[j] = used_;
        used_ += request;
        room_[j] = need;
        order_.push_back(j);
        // The new slot lies behind every other one, so the two ranges never overlap.
        const long long to = begin_[j];
        std::copy(idx_ + old, idx_ + old + len, idx_ + to);
        if (vals) std::copy(val_ + old, val_ + old + len, val_ + to);
    }
    TVO_CATCH
}

template <class LuReal>
void UMatrix<LuReal>::UpdateFindRoom(int j, int need) {
    TVO_TRY {
        FindRoom(j, need, true);
    }
    TVO_CATCH
}

template <class LuReal>
void UMatrix<LuReal>::ElimGaps(bool vals) {
    TVO_TRY {
        long long p = 0;
        // Slots lie in increasing position along the list, so p never passes a start and a
        // forward move is safe. Vectors whose entries follow each other without a gap move as one
        // block: most rooms are exact, so the blocks are long.
        // The arrays in locals: the copies below would otherwise force their reload per vector.
        int* const idx = idx_;
        LuReal* const val = val_;
        long long* const begin = begin_;
        const int* const size = size_;
        int* const room = room_;
        long long runFrom = 0;  // source of the pending block
        long long runEnd = 0;   // end of its source
        long long runTo = 0;    // its destination
        auto flush = [&]() {
            const long long n = runEnd - runFrom;
            if (runFrom == runTo || n == 0) return;
            if (n < 16) {
                for (long long k = 0; k < n; ++k) idx[runTo + k] = idx[runFrom + k];
                if (vals)
                    for (long long k = 0; k < n; ++k) val[runTo + k] = val[runFrom + k];
                return;
            }
            std::copy(idx + runFrom, idx + runEnd, idx + runTo);
            if (vals) std::copy(val + runFrom, val + runEnd, val + runTo);
        };
        for (const int v : order_) {
            const long long from = begin[v];
            const int len = size[v];
            if (from != runEnd) {
                flush();
                runFrom = from;
                runTo = p;
            }
            runEnd = from + len;
            begin[v] = p;
            room[v] = len;
            p += len;
        }
        flush();
        used_ = p;
        room_[dim_] = 0;
    }
    TVO_CATCH
}

template void UMatrix<double>::FindRoom(int, int, bool);
template void UMatrix<long double>::FindRoom(int, int, bool);
template void UMatrix<double>::UpdateFindRoom(int, int);
template void UMatrix<long double>::UpdateFindRoom(int, int);
template void UMatrix<double>::ElimGaps(bool);
template void UMatrix<long double>::ElimGaps(bool);

}  // namespace tvo

// Merging one stored vector with its pending changes.
//
// pos marks the positions present in the output: 0 absent, -(k+1) output slot k taken from the
// stored vector (also stored slot k), +(k+1) output slot k taken from a pending change. The marks
// replace every search, and only the marks that were set are reset.
#include <iterator>
#include <utility>

#include "matrix/matrixcache.h"
#include "tools/exc.h"

namespace tvo {

namespace {

inline void SwapEntries(int* idx, double* val, int a, int b) {
    std::swap(idx[a], idx[b]);
    std::swap(val[a], val[b]);
}

inline int MarkSlot(int mark) {
    return (mark < 0 ? -mark : mark) - 1;
}

// Stored zeros leave the vector (the last entry takes their slot); keep(i) is called for each
// other entry, in the order that leaves. The entries before `from` are known to be no zeros.
template <class Keep>
void StripStoredZeros(int& n, int* idx, double* val, Keep keep, int from = 0) {
    int i = from;
    while (i < n) {
        if (val[i] == 0.0) {
            SwapEntries(idx, val, i, n - 1);
            --n;
            continue;
        }
        keep(i);
        ++i;
    }
}

// Strips the stored zeros and copies the other entries out. With pos, each copied position is
// marked -(output slot + 1); without pending changes nothing looks the marks up, so none are set.
void CopyWithoutZeros(int& n, int* idx, double* val, int& nOut, int* idxOut, double* valOut, int* pos) {
    nOut = 0;
    StripStoredZeros(n, idx, val, [&](int i) {
        idxOut[nOut] = idx[i];
        valOut[nOut] = val[i];
        if (pos != nullptr) pos[idx[i]] = -(nOut + 1);
        ++nOut;
    });
}

}  // namespace

void MatrixCache::DropStoredZerosFrom(int first, int& n, int* idx, double* val) {
    StripStoredZeros(n, idx, val, [](int) {}, first);
}

void MatrixCache::CalcVecI(const int& vector, int* work, int* pos, int& n, int* idx, double* val, int& nOut,
                           int* idxOut, double* valOut) {
    TVO_TRY {
        CheckVector(vector);
        CacheElemList& changes = veclists_[vector];
        if (changes.empty()) {
            CopyWithoutZeros(n, idx, val, nOut, idxOut, valOut, nullptr);
            return;
        }

        CopyWithoutZeros(n, idx, val, nOut, idxOut, valOut, pos);

        // Changes of stored positions are applied in place, oldest first.
        CacheElemList::iterator it = changes.begin();
        while (it != changes.end()) {
            CacheElemList::iterator next = std::next(it);
            const int p = it->value_.idx;
            const double x = it->value_.val;
            if (pos[p] != 0) {
                const int k = MarkSlot(pos[p]);
                if (x != 0.0) {
                    valOut[k] = x;
                    val[k] = x;
                } else {
                    pos[idxOut[nOut - 1]] = -(k + 1);
                    SwapEntries(idxOut, valOut, k, nOut - 1);
                    --nOut;
                    SwapEntries(idx, val, k, n - 1);
                    --n;
                    pos[p] = 0;
                }
                ToFreeList(changes, it);
            }
            it = next;
        }

        // Changes of new positions go to the output and stay pending.
        long long examined = 0;
        long long duplicates = 0;
        it = changes.begin();
        while (it != changes.end()) {
            CacheElemList::iterator next = std::next(it);
            const int p = it->value_.idx;
            const double x = it->value_.val;
            ++examined;
            if (pos[p] == 0) {
                if (x == 0.0) {
                    ToFreeList(changes, it);
                } else {
                    idxOut[nOut] = p;
                    valOut[nOut] = x;
                    pos[p] = nOut + 1;
                    ++nOut;
                }
            } else {
                if (pos[p] > 0) ++duplicates;
                const int k = MarkSlot(pos[p]);
                if (x == 0.0) {
                    ++duplicates;
                    pos[idxOut[nOut - 1]] = k + 1;
                    SwapEntries(idxOut, valOut, k, nOut - 1);
                    --nOut;
                    pos[p] = 0;
                } else {
                    idxOut[k] = p;
                    valOut[k] = x;
                }
            }
            it = next;
        }

        for (int k = 0; k < nOut; ++k) pos[idxOut[k]] = 0;

        // Sweep this vector when superseded changes pile up.
        if (examined > 0 && static_cast<double>(duplicates) > 0.3 * static_cast<double>(examined))
            SweepVector(vector, work, pos);

        // The vector had changes on entry, so it leaves the active set when none is left.
        if (changes.empty()) EraseActiveI(vector);
    }
    TVO_CATCH
}

}  // namespace tvo

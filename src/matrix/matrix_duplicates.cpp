// The search for stored vectors that coincide on chosen positions up to a factor. Each listed
// vector gets a key from a randomly weighted sum of its entries at the listed positions (two keys,
// +s and -s, so that negated copies meet too; a vector with one such entry is keyed by its
// position); the keys are sorted and only runs of equal keys are compared entry by entry.
#include <algorithm>
#include <cmath>
#include <vector>

#include "matrix/matrix.h"
#include "matrix/matrixutil.h"
#include "memmanager/memman.h"
#include "smartptr/smartptr.h"
#include "tools/exc.h"
#include "tools/helperarray.h"
#include "tools/randomgenerator.h"
#include "tools/tools.h"

namespace tvo {

namespace {

const double kNoKey = 1e-08;        // a weighted sum this small gives no key
const double kSameKey = 1e-10;      // keys this close form one run
const double kSameRatio = 1e-12;    // quotients this close are one factor
const double kWeightBase = 1000.0;  // weights lie in [1000, 2000)

}  // namespace

void Matrix::ApiFindDuplicateVec(int n, int* vecs, int m, int* positions, int& count, int* groupBegin,
                                 int* groupVec, double* groupRatio) {
    TVO_TRY {
        ApiApplyCache();
        if (!colorder_) ApiTranspose();
        FindDuplicateVec(n, vecs, m, positions, count, groupBegin, groupVec, groupRatio);
    }
    TVO_CATCH
}

// Walks both vectors (sorted by position) over the marked positions. A zero value or a quotient
// that is not finite never counts as a factor.
bool Matrix::SameUpToFactor(int a, int b, const int* posMark, double& ratio) const {
    ratio = 0.0;
    const int na = size_[a];
    const int nb = size_[b];
    if (na == 0 || nb == 0) return false;
    const int* ia = VecIdx(a);
    const int* ib = VecIdx(b);
    const double* va = VecVal(a);
    const double* vb = VecVal(b);
    int ca = 0;
    int cb = 0;
    for (;;) {
        while (ca < na && posMark[ia[ca]] == 0) ++ca;
        while (cb < nb && posMark[ib[cb]] == 0) ++cb;
        const bool endA = ca >= na;
        const bool endB = cb >= nb;
        if (endA != endB) return false;
        if (!endA) {
            if (ia[ca] != ib[cb]) return false;
            if (va[ca] == 0.0 || vb[cb] == 0.0) return false;
            const double q = va[ca] / vb[cb];
            if (!std::isfinite(q)) return false;
            if (ratio == 0.0)
                ratio = q;
            else if (std::fabs(ratio - q) > kSameRatio)
                return false;
        }
        ++ca;
        ++cb;
        if (ca >= na || cb >= nb) return ratio != 0.0;
    }
}

void Matrix::FindDuplicateVec(int n, int* vecs, int m, int* positions, int& count, int* groupBegin,
                              int* groupVec, double* groupRatio) {
    TVO_TRY {
        count = 0;
        if (n == 0 || m == 0) return;
        if (n < 0 || m < 0 || vecs == nullptr || positions == nullptr) TVO_THROW(TvoRetPosBug);

        SmartPtr<int> posMarks(&tools_, stat_, static_cast<unsigned long>(sizenum_), __FILE__, __LINE__);
        SmartPtr<int> vecMarks(&tools_, stat_, static_cast<unsigned long>(vecnum_), __FILE__, __LINE__);
        // Written before they are read (weights at the marked positions only): not cleared, the
        // same blocks from the same allocator otherwise.
        MemAlloc& alloc = tools_.GetMem()->GetMemAlloc();
        CountedArray<double> weights(alloc, stat_, static_cast<unsigned long>(sizenum_), __FILE__, __LINE__);
        CountedArray<int> groupArr(alloc, stat_, static_cast<unsigned long>(vecnum_), __FILE__, __LINE__);
        CountedArray<IdxPair<double>> keyArr(alloc, stat_, 2UL * static_cast<unsigned long>(vecnum_),
                                             __FILE__, __LINE__);
        int* posMark = posMarks.GetPtr();
        int* vecMark = vecMarks.GetPtr();
        double* weight = weights.Get();
        int* group = groupArr.Get();
        IdxPair<double>* keys = keyArr.Get();

        // Out-of-range or repeated entries would overrun the key and group arrays.
        for (int k = 0; k < m; ++k) {
            const int p = positions[k];
            if (p < 0 || p >= sizenum_ || posMark[p] != 0) TVO_THROW(TvoRetPosBug);
            posMark[p] = 1;
        }
        for (int t = 0; t < n; ++t) {
            const int v = vecs[t];
            if (v < 0 || v >= vecnum_ || vecMark[v] != 0) TVO_THROW(TvoRetPosBug);
            vecMark[v] = 1;
        }
        groupBegin[0] = 0;
        int out = 0;

        for (int k = 0; k < m; ++k) weight[positions[k]] = (tools_.GetGenerator()() + 1.0) * kWeightBase;

        int numKeys = 0;
        for (int t = 0; t < n; ++t) {
            const int v = vecs[t];
            const int* idx = VecIdx(v);
            const double* val = VecVal(v);
            int c = 0;
            double s = 0.0;
            int p = -1;
            for (int e = 0; e < size_[v]; ++e) {
                if (posMark[idx[e]] == 0) continue;
                ++c;
                s += val[e] * weight[idx[e]];
                p = idx[e];
            }
            if (c == 1) {
                keys[numKeys++] = IdxPair<double>{v, -static_cast<double>(p)};
            } else if (std::fabs(s) > kNoKey) {
                keys[numKeys++] = IdxPair<double>{v, s};
                keys[numKeys++] = IdxPair<double>{v, -s};
            }
        }
        std::sort(keys, keys + numKeys,
                  [](const IdxPair<double>& a, const IdxPair<double>& b) { return LessPairSecond(a, b); });

        std::vector<IdxValPair> work;
        bool reserved = false;
        // Examines the open group: sorts its vectors, then compares each with the first.
        auto examine = [&](int size) {
            if (!reserved) {
                work.reserve(static_cast<std::size_t>(sizenum_));
                reserved = true;
            }
            for (int g = 0; g < size; ++g) {
                const int v = group[g];
                if (!IsSorted(VecIdx(v), size_[v]))
                    SortIdxVal(work, VecIdx(v), VecIdx(v) + size_[v], VecVal(v));
            }
            groupBegin[count] = out;
            groupVec[out] = group[0];
            groupRatio[out] = 1.0;
            ++out;
            for (int g = 1; g < size; ++g) {
                double ratio = 0.0;
                if (!SameUpToFactor(group[0], group[g], posMark, ratio)) continue;
                vecMark[group[g]] = 0;
                groupVec[out] = group[g];
                groupRatio[out] = ratio;
                ++out;
            }
            if (groupBegin[count] + 1 < out) {
                vecMark[group[0]] = 0;
                ++count;
            } else {
                --out;  // no member: the representative stays available
            }
        };

        int size = 0;
        double ref = 0.0;
        if (numKeys > 0) {
            group[0] = keys[0].idx;
            ref = keys[0].val;
            size = 1;
        }
        for (int i = 1; i < numKeys; ++i) {
            const int v = keys[i].idx;
            if (vecMark[v] == 0) continue;
            if (size == 0) {
                group[0] = v;
                ref = keys[i].val;
                size = 1;
                continue;
            }
            const bool matched = std::fabs(keys[i].val - ref) < kSameKey;
            if (matched) group[size++] = v;
            if (!matched || i == n - 1) {
                if (size >= 2) examine(size);
                // A vector already grouped never starts a new group.
                size = 0;
                if (vecMark[v] != 0) {
                    group[0] = v;
                    ref = keys[i].val;
                    size = 1;
                }
            }
        }
        groupBegin[count] = out;
    }
    TVO_CATCH
}

}  // namespace tvo

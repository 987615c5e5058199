/*
 * Merges incoming bound changes into a list, keeping the tighter bound on each side. Both merges
 * fill the work vector as a lookup from item index to position in the incoming changes. One pass
 * over the existing list tightens the matching entries through Tighten and strikes them from the
 * lookup; a second pass over the changes appends what is left. The scale search at the end only
 * adapts an index list to the shared template.
 */
#include "tools/helpersparse.h"

#include <cmath>

#include "tools/assertion.h"
#include "tools/helperbounds.h"
#include "tools/helpernum.h"

namespace tvo {

namespace {

// Tightens list entry (key, lo, up) of an item of type `type` by the change (k2, l2, u2).
void Tighten(char type, char& key, double& lo, double& up, char k2, double l2, double u2, double tol) {
    bool changed = false;
    if (HasLoBound(k2)) {
        if (HasLoBound(key)) {
            // A gain of tol or less is ignored: with tol 1e-6, a lower bound of 2 stays when the
            // change offers 2.0000005.
            if (l2 > lo + tol) {
                lo = l2;
                changed = true;
            }
        } else {
            // There is no bound on this side to compare with, so the new one is taken without the
            // tolerance test.
            key = HasUpBound(key) ? TvoBndRa : TvoBndLo;
            lo = l2;
            changed = true;
        }
    }
    if (HasUpBound(k2)) {
        if (HasUpBound(key)) {
            if (u2 < up - tol) {
                up = u2;
                changed = true;
            }
        } else {
            key = HasLoBound(key) ? TvoBndRa : TvoBndUp;
            up = u2;
            changed = true;
        }
    }
    if (changed && key == TvoBndRa && std::fabs(lo - up) < tol) key = TvoBndFx;
    if (IsIntegerType(type)) {
        // Integer items are rounded even when the change moved nothing. With tol 1e-6, an upper
        // bound of 2.9999999 becomes 3, not 2, and a range [1.2, 2.7] closes to [2, 2] and is
        // marked fixed.
        if (HasUpBound(key)) up = std::floor(up + tol);
        if (HasLoBound(key)) {
            lo = std::ceil(lo - tol);
            if (key == TvoBndRa && std::fabs(up - lo) < tol) key = TvoBndFx;
        }
    } else if (key == TvoBndRa && std::fabs(up - lo) < tol) {
        key = TvoBndFx;
    }
}

}  // namespace

bool TvoMergeAndTight(int& n, int* idx, char* types, char* keys, double* lo, double* up, double tol, int m,
                      const int* idx2, const char* types2, const char* keys2, const double* lo2,
                      const double* up2, SparseVector<int, false>& work) {
    work.Clear();
    for (int i = 0; i < m; ++i) work.AddIdx(idx2[i], i);
    for (int i = 0; i < n; ++i) {
        if (!work.IsInVec(idx[i])) continue;
        const int p = work.Get(idx[i]);
        Tighten(types[i], keys[i], lo[i], up[i], keys2[p], lo2[p], up2[p], tol);
        // Without this the second pass would append the item again.
        work.RemoveIdx(idx[i]);
    }
    for (int i = 0; i < m; ++i) {
        if (!work.IsInVec(idx2[i])) continue;
        idx[n] = idx2[i];
        types[n] = types2[i];
        keys[n] = keys2[i];
        lo[n] = lo2[i];
        up[n] = up2[i];
        ++n;
    }
    return false;
}

bool TvoMergeAndTightIdx(const char* allTypes, const char* allKeys, const double* allLo, const double* allUp,
                         const int* indexMap, int& n, int* idx, char* types, char* keys, double* lo,
                         double* up, SparseVector<char, false>& keyChanges,
                         SparseVector<double, false>& loChanges, SparseVector<double, false>& upChanges,
                         SparseVector<int, false>& work, double tol) {
    work.Clear();
    if (keyChanges.size_ == 0) return false;
    for (int i = 0; i < keyChanges.size_; ++i) work.AddIdx(indexMap[keyChanges.items_[i].idx], i);
    for (int e = 0; e < n; ++e) {
        if (!work.IsInVec(idx[e])) continue;
        const int p = work.Get(idx[e]);
        // work gives a position within keyChanges, but the bound vectors are keyed by local index.
        const int j = keyChanges.items_[p].idx;
        Tighten(types[e], keys[e], lo[e], up[e], keyChanges.items_[p].val, loChanges.Get(j), upChanges.Get(j),
                tol);
        work.RemoveIdx(idx[e]);
    }
    for (int i = 0; i < keyChanges.size_; ++i) {
        const int j = keyChanges.items_[i].idx;
        const char k2 = keyChanges.items_[i].val;
        const int t = indexMap[j];
        if (!work.IsInVec(t)) continue;
        // Starts from the item's current data and replaces the sides the change carries, without
        // integer rounding. An item with only a lower bound 0 and a new upper bound 5 is appended
        // as the range [0, 5].
        char key = allKeys[t];
        double l = allLo[t];
        double u = allUp[t];
        if (HasLoBound(k2)) {
            TVO_ASSERT(loChanges.IsInVec(j));
            l = loChanges.Get(j);
            if (!HasLoBound(key) || !(l > allLo[t])) key = HasUpBound(key) ? TvoBndRa : TvoBndLo;
        }
        if (HasUpBound(k2)) {
            TVO_ASSERT(upChanges.IsInVec(j));
            u = upChanges.Get(j);
            if (!HasUpBound(key) || !(allUp[t] > u)) key = HasLoBound(key) ? TvoBndRa : TvoBndUp;
        }
        if (key == TvoBndRa && std::fabs(u - l) < tol) {
            key = TvoBndFx;
            l = u;
        }
        idx[n] = t;
        types[n] = allTypes[t];
        keys[n] = key;
        lo[n] = l;
        up[n] = u;
        ++n;
    }
    return false;
}

double FindIntegralScale(const IntVector& idx, const double* dense, int ncand, const double* cand,
                         bool withPowers, double maxMult, double tol) {
    // Values 0.5 and 1.5 give 2: the reciprocal of the first non-zero value already makes both
    // integral.
    return FindIntegralScaleOver(
        idx.size_, [&](int k) { return dense[idx.items_[k]]; }, ncand, cand, withPowers, maxMult, tol);
}

}  // namespace tvo

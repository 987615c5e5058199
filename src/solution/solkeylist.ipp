// Solution record: the key list (items grouped by status key) and the fractional basic items.
// Included by sol.cpp only.
#include <cstddef>

#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "solution/solhelpers.h"
#include "tools/exc.h"
#include "tools/trim.h"

namespace tvo {

namespace {

// Writes the indices 0..count-1 into list, grouped by key in the group order, ascending within a
// group, and the group sizes into counts. Items of no group are left out.
template <class Keys, class Counts>
void SolGroupByKey(const Keys& keys, int count, Counts& counts, int* list) {
    for (int k = 0; k < count; ++k) {
        const int g = SolKeyGroup(keys[k]);
        if (g >= 0) ++counts[g];
    }
    int next[Sol<double>::kNumKeyGroups];
    int start = 0;
    for (int g = 0; g < Sol<double>::kNumKeyGroups; ++g) {
        next[g] = start;
        start += counts[g];
    }
    for (int k = 0; k < count; ++k) {
        const int g = SolKeyGroup(keys[k]);
        if (g >= 0) list[next[g]++] = k;
    }
}

// Calls visit(p, fraction) for each basis position p whose item is of integer type and lies
// farther than tol from the nearest integer.
template <class Head, class Vals, class Visit>
void SolVisitFracBasic(int m, int n, const Head& head, const Vals& xs, const Vals& xx, const RowColData& cons,
                       const RowColData& vars, double tol, Visit visit) {
    typedef typename Vals::value_type Real;
    (void)n;
    const char* typeCons = cons.GetTypes();
    const char* typeVars = vars.GetTypes();
    for (int p = 0; p < m; ++p) {
        const int k = head[p];
        TVO_DEBUG_ASSERT(k >= 0 && k < m + n);
        const bool isCons = k < m;
        if (!SolIsIntType(isCons ? typeCons[k] : typeVars[k - m])) continue;
        Real frac;
        if (SolIntDistance(isCons ? xs[k] : xx[k - m], &frac) > tol) visit(p, frac);
    }
}

}  // namespace

template <class SolReal>
void Sol<SolReal>::SetUpKeyList() {
    TVO_TRY {
        numKeyCons_.fill(0);
        numKeyVars_.fill(0);
        const int total = numCons_ + numVars_;
        keyList_.resize(static_cast<std::size_t>(total), 0);
        TrimVectorCapacity(keyList_, total, kSolTrimTrigger, kSolTrimTarget, 0);
        if (numCons_ != 0) SolGroupByKey(ks_, numCons_, numKeyCons_, keyList_.data());
        if (numVars_ != 0) SolGroupByKey(kx_, numVars_, numKeyVars_, keyList_.data() + numCons_);
        keyListValid_ = true;
    }
    TVO_CATCH
}

template <class SolReal>
void Sol<SolReal>::GetFracBasicList(const RowColData& cons, const RowColData& vars, int* count,
                                    int* positions, double* fractions, double tol) const {
    TVO_TRY {
        *count = 0;
        SolVisitFracBasic(numCons_, numVars_, basisHead_, xs_, xx_, cons, vars, tol,
                          [&](int p, SolReal frac) {
                              positions[*count] = p;
                              fractions[*count] = static_cast<double>(frac);
                              ++*count;
                          });
    }
    TVO_CATCH
}

template <class SolReal>
int Sol<SolReal>::GetNumFracBasic(const RowColData& cons, const RowColData& vars, double tol) const {
    TVO_TRY {
        int count = 0;
        SolVisitFracBasic(numCons_, numVars_, basisHead_, xs_, xx_, cons, vars, tol,
                          [&](int, SolReal) { ++count; });
        return count;
    }
    TVO_CATCH
}

}  // namespace tvo

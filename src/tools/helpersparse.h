// Helpers over the sparse work containers: merging lists of bound changes (strong branching) and
// the integral-scale search over an index list.
//
// A bound-change list is five parallel caller-owned arrays of one length n: item index, variable
// type, bound key, lower bound, upper bound; the caller sizes them for the largest result.
#ifndef TVO_TOOLS_HELPERSPARSE_H
#define TVO_TOOLS_HELPERSPARSE_H

#include "vector/sparsevector.h"

namespace tvo {

// Merges the second list (m entries) into the first (n entries): for an item in both, the tighter
// bound on each side, integer items rounded inward by tol; items only in the second list are
// appended in its order. The work vector is left holding the appended items. Returns false.
bool TvoMergeAndTight(int& n, int* idx, char* types, char* keys, double* lo, double* up, double tol, int m,
                      const int* idx2, const char* types2, const char* keys2, const double* lo2,
                      const double* up2, SparseVector<int, false>& work);

// Merges bound changes held by local index j (new key in keyChanges, new bounds in loChanges and
// upChanges) into the list; indexMap[j] is the item index of the list and of the four arrays of
// every item's current type, key and bounds. Changes of items not in the list are appended from
// the item's current data. A change whose key carries a bound that its vector lacks is an
// internal error (33). Returns false.
bool TvoMergeAndTightIdx(const char* allTypes, const char* allKeys, const double* allLo, const double* allUp,
                         const int* indexMap, int& n, int* idx, char* types, char* keys, double* lo,
                         double* up, SparseVector<char, false>& keyChanges,
                         SparseVector<double, false>& loChanges, SparseVector<double, false>& upChanges,
                         SparseVector<int, false>& work, double tol);

// FindIntegralScale over the values dense[idx[k]] in the list's order.
double FindIntegralScale(const IntVector& idx, const double* dense, int ncand, const double* cand,
                         bool withPowers, double maxMult, double tol);

}  // namespace tvo

#endif  // TVO_TOOLS_HELPERSPARSE_H

// Cut routines that need nothing but the row itself and the column data: scaling a row to
// integral coefficients, strengthening the coefficients of its integer columns, the violation of
// a cut at a solution and the search of a small cover of a knapsack row.
//
// A row is lo <= sum val[i] * x[idx[i]] <= up under a bound key; a side the key does not have is
// never read or changed.
#ifndef TVO_CUTS_CUTSHELPERS_H
#define TVO_CUTS_CUTSHELPERS_H

#include "vector/sparsevector.h"

namespace tvo {

class RowColData;
class Tools;
template <class SolReal>
class Sol;

// Finite parts of the row's smallest and largest activity over the column bounds, and the number
// of terms whose bound needed for each is missing. Zero entries count nowhere. A side not asked
// for (wantMin / wantMax false) stays at zero.
struct CutActivityRange {
    double minAct = 0;
    double maxAct = 0;
    int infMin = 0;
    int infMax = 0;
};
CutActivityRange CutRowActivityRange(int nz, const int* idx, const double* val, const RowColData& vars,
                                     bool wantMin = true, bool wantMax = true);

// The entries of a sparse vector into arrays (in order), and back; the count is returned / given.
inline int CopyCutToArrays(const SparseVector<double, false>& vec, int* idx, double* val) {
    for (int p = 0; p < vec.size_; ++p) {
        idx[p] = vec.items_[p].idx;
        val[p] = vec.items_[p].val;
    }
    return vec.size_;
}
inline void RefillCutFromArrays(SparseVector<double, false>& vec, int nz, const int* idx, const double* val) {
    vec.Clear();
    for (int p = 0; p < nz; ++p) vec.AddIdx(idx[p], val[p]);
}

// Scales the row by a positive factor that makes its coefficients integral where a small one
// exists (largest coefficient at most 10000 afterwards), divides an all-integral row on integer
// columns by its gcd and then rounds its sides inward. nz and idx are not changed.
void ScaleCutIntegral(char& key, double& lo, double& up, int& nz, int* idx, double* val, double tolInt,
                      double eps, const RowColData& vars);
// The same on a sparse vector (tolInt 1e-6, eps 1e-12), through pooled arrays of the context.
void ScaleCutIntegral(Tools& tools, SparseVector<double, false>& vec, char& key, double& lo, double& up,
                      const RowColData& vars);

// Coefficient strengthening on the integer columns of a row whose finite activity sums on its
// sides are 0; removed entries take the last entry's place and lower nz. tolInt is not used.
void TightenCutCoefs(char& key, double& lo, double& up, int& nz, int* idx, double* val, double tolPrim,
                     double tolInt, double eps, const RowColData& vars);

// How far the solution's primal values lie outside the cut's sides; 0 when inside or key Fr.
double CutViolation(char key, const SparseVector<double, false>& cut, const Sol<double>& sol, double lo,
                    double up);

// The best cover of 2 to 5 items of the row sum weight * x <= capacity, searched size by size
// within maxTests full combinations; true with size and the cover (idx values, weights) written.
// x may be null (covers then score by their weight).
bool FindSmallCover(double capacity, int n, const int* idx, const double* weight, const double* x, int& size,
                    int* coverIdx, double* coverWeight, int maxTests, bool sortedDesc);

}  // namespace tvo

#endif  // TVO_CUTS_CUTSHELPERS_H

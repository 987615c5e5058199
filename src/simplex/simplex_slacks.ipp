// Simplex: dual slacks and reduced costs from the duals, and the basic values written into the
// solution. Neither needs the factor. Included by simplex.cpp only.
#include "rowcol/fakerowcoldata.h"
#include "simplex/simplex.h"
#include "simplex/storedvectors.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"

namespace tvo {

template <class SimReal>
void Simplex<SimReal>::SimCalcDualSlacks(const double* cs, const double* cx, SimReal* y, SimReal* ys,
                                         SimReal* rc) {
    TVO_TRY {
        const int m = cons_;
        const int n = vars_;
        // Scattering the rows of the non-zero duals pays while they are few.
        const int limit = static_cast<int>(0.3 * m);
        SmartPtrPool<IdxPair<SimReal>> pool(tools_, 0, __FILE__, __LINE__);
        IdxPair<SimReal>* nonzero = pool.GetPtr();
        int count = 0;
        bool bycolumns = false;
        int i = 0;
        for (; i < m; ++i) {
            ys[i] = static_cast<SimReal>(cs[i]) + y[i];
            if (y[i] != 0) {
                nonzero[count].idx = i;
                nonzero[count].val = y[i];
                if (++count > limit) {
                    bycolumns = true;
                    ++i;
                    break;
                }
            }
        }
        // Once the columns are to be summed, the rest of the rows need only their slacks.
#pragma GCC unroll 2
        for (; i < m; ++i) ys[i] = static_cast<SimReal>(cs[i]) + y[i];
        if (n <= 0) return;
        if (bycolumns) {
            const StoredVectors cols = ReadStoredVectors(*amatrix_);
            for (int j = 0; j < n; ++j) {
                const int* idx = cols.Idx(j);
                const double* val = cols.Val(j);
                SimReal sum = 0;
#pragma GCC unroll 4
                for (int e = 0, k = cols.Size(j); e < k; ++e) sum += y[idx[e]] * static_cast<SimReal>(val[e]);
                rc[j] = static_cast<SimReal>(cx[j]) - sum;
            }
        } else {
            for (int j = 0; j < n; ++j) rc[j] = static_cast<SimReal>(cx[j]);
            if (count > 0) {
                const StoredVectors rows = ReadStoredVectors(*rowmatrix_);
                for (int t = 0; t < count; ++t) {
                    const int i = nonzero[t].idx;
                    const SimReal yi = nonzero[t].val;
                    const int* idx = rows.Idx(i);
                    const double* val = rows.Val(i);
                    for (int e = 0, k = rows.Size(i); e < k; ++e)
                        rc[idx[e]] -= static_cast<SimReal>(val[e]) * yi;
                }
            }
        }
    }
    TVO_CATCH
}

template <class SimReal>
void Simplex<SimReal>::SimCalcDualSlacks() {
    TVO_TRY {
        SimCalcDualSlacks(fakecons_->GetObj(), fakevars_->GetObj(), sol_->ModifyDualCons(), sol_->ModifyY(),
                          sol_->ModifyRc());
    }
    TVO_CATCH
}

template <class SimReal>
void Simplex<SimReal>::SimCopyXbToSol() {
    const int m = cons_;
    const int* head = sol_->GetBasisHead();
    const SimReal* xb = sol_->GetXb();
    SimReal* xs = sol_->ModifyXs();
    SimReal* xx = sol_->ModifyXx();
    // Unrolled: the copy runs after every solve and in every end-of-solve check.
#pragma GCC unroll 2
    for (int p = 0; p < m; ++p) {
        const int j = head[p];
        if (j < m)
            xs[j] = xb[p];
        else
            xx[j - m] = xb[p];
    }
}

}  // namespace tvo

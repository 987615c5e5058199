// Simplex: the updated column B^-1 a_q with the entering reduced cost, and a row of the basis
// inverse. Included by simplex.cpp only.
#include <cmath>

#include "simplex/lu/lupool.h"
#include "simplex/lu/lusolveutil.h"
#include "simplex/simplex.h"
#include "simplex/simplexinternal.h"
#include "simplex/storedvectors.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/assertion.h"
#include "tools/exc.h"

namespace tvo {

template <class SimReal>
void Simplex<SimReal>::SimCalcUpdatedColumn(int q, const Matrix& matrix, SparseVector<SimReal, true>& column,
                                            SparseVector<SimReal, true>& partial, SimReal& reducedcost,
                                            SimReal droptol) {
    TVO_TRY {
        TVO_DEBUG_ASSERT(q >= 0 && q < cons_ + vars_);
        if (q >= cons_) {
            const StoredVectors cols = ReadStoredVectors(matrix);
            const int j = q - cons_;
            SimCalcUpdatedColumn2(cols.Size(j), cols.Idx(j), cols.Val(j), column, partial, reducedcost,
                                  droptol);
        } else {
            const int idx = q;
            const double val = -1.0;  // the slack column -e_q
            SimCalcUpdatedColumn2(1, &idx, &val, column, partial, reducedcost, droptol);
        }
    }
    TVO_CATCH
}

template <class SimReal>
void Simplex<SimReal>::SimCalcUpdatedColumn2(int nz, const int* idx, const double* val,
                                             SparseVector<SimReal, true>& column,
                                             SparseVector<SimReal, true>& partial, SimReal& reducedcost,
                                             SimReal droptol) {
    TVO_TRY {
        // The kept entries go straight into the solve's zeroed work vector (which the solve
        // leaves zero), without an input vector of their own.
        LuZeroVec<SimReal> workPool(tools_, cons_, __FILE__, __LINE__);
        SmartPtrPool<int> listPool(tools_, 0, __FILE__, __LINE__);
        SimReal* work = workPool.Get();
        int* list = listPool.GetPtr();
        int kept = 0;
        const SimReal* y = sol_->ModifyDualCons();
        for (int k = 0; k < nz; ++k) {
            const SimReal v = static_cast<SimReal>(val[k]);
            reducedcost -= v * y[idx[k]];
            if (std::fabs(v) >= droptol) {
                list[kept++] = idx[k];
                work[idx[k]] = v;
            }
        }
        lu_->FtranAutoDirect(kept, list, work, column, FtranUpCol, droptol, &partial, true);
    }
    TVO_CATCH
}

template <class SimReal>
template <bool Compressed>
void Simplex<SimReal>::SimCalcUpdatedRowBInv(int ridx, SimReal value, SparseVector<SimReal, Compressed>& row,
                                             SimReal droptol) {
    TVO_TRY {
        TVO_ASSERT(ridx < cons_);
        TVO_ASSERT(ridx >= 0);
        // The unit vector goes straight into the solve's zeroed work vector.
        LuZeroVec<SimReal> workPool(tools_, cons_, __FILE__, __LINE__);
        SimReal* work = workPool.Get();
        const int nz = lusolve::Dropped(value, droptol) ? 0 : 1;
        if (nz > 0) work[ridx] = value;
        lu_->BtranAutoDirect(nz, &ridx, work, row, BtranInvRow, droptol, true);
    }
    TVO_CATCH
}

}  // namespace tvo

// Simplex: basic values and duals recomputed with the factor, as refinements of the values held.
// Included by simplex.cpp only.
#include <cmath>

#include "rowcol/fakerowcoldata.h"
#include "simplex/extendedstores.h"
#include "simplex/simplex.h"
#include "simplex/simplexinternal.h"
#include "simplex/storedvectors.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helper.h"
#include "tools/helperarray.h"

namespace tvo {

// With R = B xb + (nonbasic columns times their values) and N the nonbasic part alone, solves
// B d = -R and adds d to xb. When R is larger than N, xb is taken as 0 (then R is N).
template <class SimReal>
void Simplex<SimReal>::SimCalcPrimal(SimReal droptol) {
    TVO_TRY {
        const int m = cons_;
        const int n = vars_;
        const char* ks = sol_->ModifyKs();
        const char* kx = sol_->ModifyKx();
        const SimReal* xs = sol_->ModifyXs();
        const SimReal* xx = sol_->ModifyXx();
        SimReal* xb = sol_->ModifyXb();
        const int* head = sol_->GetBasisHead();
        if (m <= 0) return;
        const StoredVectors cols = n > 0 ? ReadStoredVectors(*amatrix_) : StoredVectors();
        SmartPtrPoolZero<long double> rpool(tools_, 0, __FILE__, __LINE__);
        SmartPtrPoolZero<long double> npool(tools_, 0, __FILE__, __LINE__);
        long double* r = rpool.GetPtr();
        long double* nb = npool.GetPtr();
        SparseVector<SimReal, true> rhs(tools_, m, 0);
        for (int i = 0; i < m; ++i) {
            if (xb[i] != 0) {
                const int j = head[i];
                if (j < m) {
                    r[j] -= xb[i];
                } else {
                    const long double v = xb[i];
                    const int* idx = cols.Idx(j - m);
                    const double* val = cols.Val(j - m);
#pragma GCC unroll 4
                    for (int e = 0, k = cols.Size(j - m); e < k; ++e)
                        r[idx[e]] += static_cast<long double>(val[e]) * v;
                }
            }
            if (ks[i] != TvoStaBa) {
                r[i] -= xs[i];
                nb[i] -= xs[i];
            }
        }
        for (int j = 0; j < n; ++j) {
            if (kx[j] == TvoStaBa || xx[j] == 0) continue;
            const long double v = xx[j];
            const int* idx = cols.Idx(j);
            const double* val = cols.Val(j);
            for (int e = 0, k = cols.Size(j); e < k; ++e) {
                const long double t = static_cast<long double>(val[e]) * v;
                r[idx[e]] += t;
                nb[idx[e]] += t;
            }
        }
        long double maxr = 0;
        long double maxnb = 0;
        MaxAbsOfTwo(m, r, nb, maxr, maxnb);
        const bool fromzero = maxr > maxnb;
        if (fromzero)
            for (int i = 0; i < m; ++i) xb[i] = 0;
        const long double* res = fromzero ? nb : r;
        const long double ltol = droptol;
        for (int i = 0; i < m; ++i) {
            if (std::fabs(res[i]) > ltol) rhs.AddIdx(i, static_cast<SimReal>(-res[i]));
            extended::Zero(r + i);
            extended::Zero(nb + i);
        }
        if (rhs.size_ > 0) {
            SparseVector<SimReal, true> d(tools_, m, 0);
            lu_->FtranAuto(rhs, d, FtranXb, simplexinternal::SolveDropTol<SimReal>(), nullptr, true);
            for (int t = 0; t < d.size_; ++t) xb[d.items_[t].idx] += d.items_[t].val;
            d.size_ = 0;
        }
        rhs.size_ = 0;
    }
    TVO_CATCH
}

template <class SimReal>
void Simplex<SimReal>::SimCalcDual(SimReal droptol) {
    TVO_TRY {
        SimCalcDual(fakecons_->GetObj(), fakevars_->GetObj(), sol_->ModifyDualCons(), sol_->ModifyY(),
                    sol_->ModifyRc(), droptol);
    }
    TVO_CATCH
}

// With d the reduced costs of the basic variables at the duals held, solves B^T w = d and adds w
// to the duals (and to the dual slacks they move). When d is larger than the basic costs, the
// duals are taken as 0 first.
template <class SimReal>
void Simplex<SimReal>::SimCalcDual(const double* cs, const double* cx, SimReal* y, SimReal* ys, SimReal* rc,
                                   SimReal droptol) {
    TVO_TRY {
        const int m = cons_;
        if (m <= 0) return;
        const int* head = sol_->GetBasisHead();
        const StoredVectors cols = vars_ > 0 ? ReadStoredVectors(*amatrix_) : StoredVectors();
        auto columnReducedCost = [&](int k) {
            long double sum = 0;
            const int* idx = cols.Idx(k);
            const double* val = cols.Val(k);
#pragma GCC unroll 4
            for (int e = 0, c = cols.Size(k); e < c; ++e) sum += static_cast<long double>(val[e]) * y[idx[e]];
            return static_cast<long double>(cx[k]) - sum;
        };
        // The basic columns' reduced costs by position, kept for the right-hand side below while
        // the duals stay as they are.
        SmartPtrPool<SimReal> costPool(tools_, 0, __FILE__, __LINE__);
        SimReal* basicCost = costPool.GetPtr();
        SimReal cmax = 0;
        SimReal dmax = 0;
        for (int p = 0; p < m; ++p) {
            const int j = head[p];
            SimReal c;
            SimReal d;
            if (j < m) {
                c = std::fabs(static_cast<SimReal>(cs[j]));
                d = std::fabs(static_cast<SimReal>(cs[j]) + y[j]);
            } else {
                c = std::fabs(static_cast<SimReal>(cx[j - m]));
                basicCost[p] = static_cast<SimReal>(columnReducedCost(j - m));
                d = std::fabs(basicCost[p]);
            }
            if (c > cmax) cmax = c;
            if (d > dmax) dmax = d;
        }
        const bool dualsZeroed = dmax > cmax;
        if (dualsZeroed)
            for (int i = 0; i < m; ++i) y[i] = 0;
        SparseVector<SimReal, true> rhs(tools_, m, 0);
        for (int p = 0; p < m; ++p) {
            const int j = head[p];
            SimReal d;
            if (j < m) {
                d = static_cast<SimReal>(cs[j]) + y[j];
                ys[j] = d;
            } else {
                d = dualsZeroed ? static_cast<SimReal>(columnReducedCost(j - m)) : basicCost[p];
                rc[j - m] = d;
            }
            if (std::fabs(d) > droptol) rhs.AddIdx(p, d);
        }
        if (rhs.size_ > 0) {
            SparseVector<SimReal, true> w(tools_, m, 0);
            lu_->BtranAuto(rhs, w, BtranY, simplexinternal::SolveDropTol<SimReal>(), true);
            for (int t = 0; t < w.size_; ++t) {
                const int r = w.items_[t].idx;
                y[r] += w.items_[t].val;
                ys[r] += w.items_[t].val;
            }
            w.size_ = 0;
        }
        rhs.size_ = 0;
    }
    TVO_CATCH
}

}  // namespace tvo

// Solves with the basis factor that InitBasisSolves built: B x = b (Ftran) and y B = c (Btran),
// for sparse and dense right-hand sides.
#include <algorithm>
#include <climits>
#include <cmath>

#include "model/model.h"
#include "model/modelguard.h"
#include "smartptr/smartptr.h"
#include "tools/argcheck.h"
#include "vector/sparsevector.h"

namespace tvo {

namespace {

// The pointers and the count of the host's sparse triple; the indices are checked after it.
void CheckSparseTriple(int m, const int* nz, const int* idx, const double* val) {
    if (m > 0) {
        TvoDebugNULL(idx);
        TvoDebugNULL(val);
    }
    TvoDebugNULL(nz);
    TvoDebugI(*nz, 0, INT_MAX);
    if (*nz > 0) {
        TvoDebugNULL(idx);
        TvoDebugNULL(val);
    }
}

}  // namespace

void Model::SolveSparse(bool forward, int* nz, int* idx, double* val) {
    CheckBasisFactorReady();
    const int m = numcons_;
    const double dropTol = prmdb_.GetElem(TvoPrmDbOptSolveZero).Get(ParamCur);
    SparseVector<double, true> result(&tools_, m, 0);
    SmartPtrPoolZero<double> denseVec(&tools_, 0, __FILE__, __LINE__);
    SmartPtrPoolZero<int> seenVec(&tools_, 0, __FILE__, __LINE__);
    double* dense = denseVec.GetPtr();
    int* seen = seenVec.GetPtr();

    // Scatter; a repeated index keeps its last value and is listed once, so the factor sees each
    // row (position) once. Entries that end up 0 are left out of the list.
    int listed = 0;
    for (int e = 0; e < *nz; ++e) {
        const int i = idx[e];
        if (seen[i] == 0) {
            seen[i] = 1;
            idx[listed++] = i;
        }
        dense[i] = val[e];
    }
    int kept = 0;
    for (int e = 0; e < listed; ++e) {
        const int i = idx[e];
        seen[i] = 0;
        if (dense[i] != 0) idx[kept++] = i;
    }

    // The solve clears what it consumes; a solve that fails part-way must not hand a dirty vector
    // back to the zero pool.
    try {
        if (forward)
            lu_.FtranAutoDirect(kept, idx, dense, result, UserFtran, dropTol, nullptr, true);
        else
            lu_.BtranAutoDirect(kept, idx, dense, result, UserBtran, dropTol, true);
    } catch (...) {
        std::fill(dense, dense + m, 0.0);
        throw;
    }

    *nz = 0;
    for (int p = 0; p < result.size_; ++p) {
        idx[*nz] = result.items_[p].idx;
        val[*nz] = result.items_[p].val;
        ++*nz;
    }
}

void Model::SolveDense(bool forward, double* val) {
    CheckBasisFactorReady();
    const int m = numcons_;
    const double dropTol = prmdb_.GetElem(TvoPrmDbOptSolveZero).Get(ParamCur);
    SmartPtrPool<int> listVec(&tools_, 0, __FILE__, __LINE__);
    SmartPtrPool<double> valuesVec(&tools_, 0, __FILE__, __LINE__);
    int* list = listVec.GetPtr();
    double* values = valuesVec.GetPtr();
    int nz = 0;
    for (int i = 0; i < m; ++i) {
        if (std::fabs(val[i]) >= dropTol) {
            list[nz] = i;
            values[nz] = val[i];
            ++nz;
        }
        val[i] = 0;
    }
    if (forward)
        SolveFtran(&nz, list, values);
    else
        SolveBtran(&nz, list, values);
    for (int e = 0; e < nz; ++e) val[list[e]] = values[e];
}

void Model::SolveFtran(int* nz, int* idx, double* val) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            CheckSparseTriple(numcons_, nz, idx, val);
            CheckIdxList(*nz, idx, numcons_, false);  // a repeated index is accepted
        },
        [&] { SolveSparse(true, nz, idx, val); });
}

void Model::SolveBtran(int* nz, int* idx, double* val) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            CheckSparseTriple(numcons_, nz, idx, val);
            CheckIdxList(*nz, idx, numcons_, false);  // a repeated index is accepted
        },
        [&] { SolveSparse(false, nz, idx, val); });
}

void Model::SolveFtranDense(double* val) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            if (numcons_ > 0) TvoDebugNULL(val);
        },
        [&] { SolveDense(true, val); });
}

void Model::SolveBtranDense(double* val) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            if (numcons_ > 0) TvoDebugNULL(val);
        },
        [&] { SolveDense(false, val); });
}

}  // namespace tvo

// DualSimplex: the pivot row of a leaving row that no column can enter, read as a proof of primal
// infeasibility. The row's ray y (row r of B^-1) combines the rows into y'(s - Ax) = 0, a form
// that no point of the items' bounds can bring to zero when its least value over them is positive.
// Included by dualsimplex_members.ipp only.
#include <algorithm>
#include <cmath>
#include <limits>

#include "matrix/matrix.h"
#include "rowcol/fakerowcoldata.h"
#include "simplex/dual/dualsimplex.h"
#include "simplex/simplexinternal.h"
#include "simplex/storedvectors.h"
#include "smartptr/smartptr.h"
#include "tools/exc.h"

namespace tvo {

template <class SimReal>
double DualSimplex<SimReal>::RowReach(int i) const {
    // A row's logical without the bound the proof needs still holds the row's activity, which its
    // columns' bounds hold to at most the sum of each entry times its column's larger bound: a
    // term the proof may take at that reach, as no point of the columns' box goes past it (an
    // entry of 8e-12 on a row at its lower side 1.9e5, whose columns hold it below 2.2e5, proves
    // nothing by the row's side alone and stalled the run in failed ratio tests). Infinite where
    // a column of the row lacks a bound, or the row store is not the simplex's.
    const Matrix* rows = this->rowmatrix_;
    if (rows == nullptr || rows->GetVecNum() != this->cons_ || i < 0 || i >= rows->GetVecNum())
        return std::numeric_limits<double>::infinity();
    const FakeRowColData& colView = *fakevars_;
    const char* ckeys = colView.GetKeys();
    const double* clos = colView.GetLos();
    const double* cups = colView.GetUps();
    int len = 0;
    const int* idx = nullptr;
    const double* val = nullptr;
    rows->GetVecPtr(i, len, idx, val);
    double reach = 0;
    for (int e = 0; e < len; ++e) {
        if (val[e] == 0) continue;
        const int j = idx[e];
        if (!simplexinternal::HasLower(ckeys[j]) || !simplexinternal::HasUpper(ckeys[j]))
            return std::numeric_limits<double>::infinity();
        reach += std::fabs(val[e]) * std::max(std::fabs(clos[j]), std::fabs(cups[j]));
    }
    // Room for the round-off of the sum.
    return reach * (1.0 + 1e-9) + 1e-9;
}

template <class SimReal>
template <class Acc>
void DualSimplex<SimReal>::AddRayItem(int k, SimReal value, bool logical, RayBound<Acc>& b) const {
    // low collects the bound terms, gap what items without the needed bound contribute; only gap
    // within tolD and low at least tolD prove infeasibility. An item of gap counts at the size of
    // the bound it holds: it moves the row by its entry times its reach, which is no less than
    // that size (an entry of 1e-10 on a row whose side is 2e8 is worth 0.02, far more than the
    // proof's margin).
    const FakeRowColData& view = logical ? *fakecons_ : *fakevars_;
    const char key = view.GetKeys()[k];
    const Acc lo = static_cast<Acc>(view.GetLos()[k]);
    const Acc up = static_cast<Acc>(view.GetUps()[k]);
    const Acc v = static_cast<Acc>(value);
    using std::fabs;
    const bool needed = v <= 0 ? simplexinternal::HasUpper(key) : simplexinternal::HasLower(key);
    if (!needed && logical) {
        const double reach = RowReach(k);
        if (reach < std::numeric_limits<double>::infinity()) {
            b.low -= fabs(v) * static_cast<Acc>(reach);
            b.size += fabs(v) * static_cast<Acc>(reach);
            return;
        }
    }
    if (v <= 0) {
        if (simplexinternal::HasUpper(key)) {
            b.low += up * v;
            b.size += fabs(up * v);
        } else {
            b.gap += -v * (simplexinternal::HasLower(key) ? std::max(Acc(1), fabs(lo)) : Acc(1));
        }
    } else {
        if (simplexinternal::HasLower(key)) {
            b.low += lo * v;
            b.size += fabs(lo * v);
        } else {
            b.gap += v * (simplexinternal::HasUpper(key) ? std::max(Acc(1), fabs(up)) : Acc(1));
        }
    }
}

template <class SimReal>
bool DualSimplex<SimReal>::PivotRowProvesInfeasible(double tolD) const {
    RayBound<double> b;
    for (int e = 0; e < rhoR_.size_; ++e) AddRayItem(rhoR_.items_[e].idx, rhoR_.items_[e].val, true, b);
    for (int e = 0; e < alphaR_.size_; ++e)
        AddRayItem(alphaR_.items_[e].idx, alphaR_.items_[e].val, false, b);
    // A margin within the round-off of the sum that gave it proves nothing: terms of 5e9 that
    // cancel to 1.9e-6, two units in their last place, claimed a node LP infeasible whose
    // integral point the rows hold. The allowance is the bound on the error of a product and a
    // recursive sum over the row's items.
    const double roundOff = static_cast<double>(rhoR_.size_ + alphaR_.size_ + 1) *
                            std::numeric_limits<double>::epsilon() * b.size;
    return b.gap <= tolD && b.low >= tolD + roundOff;
}

template <class SimReal>
bool DualSimplex<SimReal>::FullRayProvesInfeasible(double tolD) const {
    TVO_TRY {
        // The pivot row leaves out the basic columns, whose entries are zero only as far as the
        // ray is exact, and the test above sums in double: bound terms of 5e17 that cancel to
        // 2e3 are beyond both. Here the ray's product with every column is formed again and
        // summed in the run's precision, so the form is the ray's own, and the allowance covers
        // the rounding of each product and of the sum.
        const int n = this->vars_;
        const SimReal eps = std::numeric_limits<SimReal>::epsilon();
        SmartPtrPoolZero<SimReal> pool(this->tools_, 0, __FILE__, __LINE__);
        SimReal* y = pool.GetPtr();
        RayBound<SimReal> b;
        for (int e = 0; e < rhoR_.size_; ++e) {
            y[rhoR_.items_[e].idx] = rhoR_.items_[e].val;
            AddRayItem(rhoR_.items_[e].idx, rhoR_.items_[e].val, true, b);
        }
        const StoredVectors cols = ReadStoredVectors(*amatrix_);
        const char* keys = fakevars_->GetKeys();
        const double* los = fakevars_->GetLos();
        const double* ups = fakevars_->GetUps();
        SimReal productError = 0;
        for (int j = 0; j < n; ++j) {
            const int* idx = cols.Idx(j);
            const double* val = cols.Val(j);
            SimReal sum = 0;
            SimReal magnitude = 0;
            for (int e = 0, c = cols.Size(j); e < c; ++e) {
                const SimReal p = y[idx[e]] * static_cast<SimReal>(val[e]);
                sum += p;
                magnitude += std::fabs(p);
            }
            if (magnitude == 0) continue;
            AddRayItem(j, -sum, false, b);
            // A column's term moves by at most its bound's size per unit of its entry's error; a
            // column without both bounds may see the error turn its entry to the side it lacks.
            const SimReal entryError = static_cast<SimReal>(cols.Size(j) + 1) * eps * magnitude;
            if (simplexinternal::HasLower(keys[j]) && simplexinternal::HasUpper(keys[j]))
                productError +=
                    entryError * static_cast<SimReal>(std::max(std::fabs(los[j]), std::fabs(ups[j])));
            else
                b.gap += entryError;
        }
        for (int e = 0; e < rhoR_.size_; ++e) y[rhoR_.items_[e].idx] = 0;
        const SimReal roundOff = static_cast<SimReal>(rhoR_.size_ + n + 1) * eps * b.size + productError;
        return b.gap <= tolD && b.low >= static_cast<SimReal>(tolD) + roundOff;
    }
    TVO_CATCH
}

}  // namespace tvo

// The end of a bound-reduction call: restore after an infeasibility, snapping or relaxation of
// the tightened columns, the solution's status keys and values, and the element records.
#include <algorithm>
#include <cmath>

#include "presolve/boundreduction_impl.h"
#include "tools/randomgenerator.h"

namespace tvo {
namespace boundreduction {

namespace {

// Copies nothing when n is zero or negative, so the pointers of an empty table are never read or
// written.
template <class T>
void CopyBack(const T* from, T* to, int n) {
    if (n > 0) std::copy(from, from + n, to);
}

// Keys, bounds and element records go back together, because the records repeat the key and bounds
// and must agree with the arrays.
void RestoreTable(const RowColData& orig, RowColData& work, int n) {
    CopyBack(orig.GetKeys(), work.GetKeysRW(), n);
    CopyBack(orig.GetLos(), work.GetLosRW(), n);
    CopyBack(orig.GetUps(), work.GetUpsRW(), n);
    CopyBack(orig.GetElems(), work.GetElemsRW(), n);
}

// How far a relaxed bound moves out for a column of k entries: short columns change the row
// activities little, so they may move further.
double Widening(int k) {
    // The ten values serve lengths 0 to 9, so the test below has to follow the size of this table.
    static constexpr double kWidening[] = {3.6, 3.0, 2.6, 2.2, 2.0, 1.6, 1.2, 1.0, 0.5, 0.01};
    return k < 10 ? kWidening[k] : 1e-4;
}

}  // namespace

template <class SolReal>
void BoundReducer<SolReal>::Restore() {
    RestoreTable(origRows_, rows_, numRows_);
    RestoreTable(origCols_, cols_, numCols_);
}

// The comparison is exact, with no tolerance. A column relaxed right back to its original bounds
// under its original key counts as unchanged, and UpdateSolution then leaves it alone.
template <class SolReal>
bool BoundReducer<SolReal>::IsChanged(int j) const {
    return keys_[j] != origCols_.GetKeys()[j] || los_[j] != origCols_.GetLos()[j] ||
           ups_[j] != origCols_.GetUps()[j];
}

// Mode 0 only closes tiny ranges, mode 1 moves clearly tightened bounds out by 0.1 or closes the
// range, and any other mode moves both bounds out by a random width. A relaxed bound is clamped to
// the original one where that exists, so the column never gets wider than it was.
template <class SolReal>
void BoundReducer<SolReal>::SnapOrRelax() {
    const char* key0s = origCols_.GetKeys();
    const double* lo0s = origCols_.GetLos();
    const double* up0s = origCols_.GetUps();
    Tools::Generator& gen = tools_.GetGenerator();
    // Columns in index order, so that the draws of the random relaxation repeat from run to run.
    for (int j = 0; j < numCols_; ++j) {
        if (!IsChanged(j)) continue;
        const char key0 = key0s[j];
        const double l0 = lo0s[j];
        const double u0 = up0s[j];
        double& l = los_[j];
        double& u = ups_[j];
        if (set_.relaxMode == 0) {
            if (keys_[j] == TvoBndRa && u - l < 1e-12) {
                keys_[j] = TvoBndFx;
                // The side still at its original bound wins: with l = l0 = 2 and u = 2 + 5e-13
                // both become 2.
                if (l == l0)
                    u = l;
                else
                    l = u;
            }
        } else if (set_.relaxMode == 1) {
            if (keys_[j] == TvoBndRa) {
                if (key0 == TvoBndFx) continue;
                bool relax = false;
                if (key0 == TvoBndRa) {
                    const bool upMoved = u0 - u > 0.001;
                    const bool loMoved = l - l0 > 0.001;
                    // If only one bound moved, the original bound of larger magnitude decides.
                    // From [0, 10] to [0, 8] relaxes to [0, 8.1], from [0, 10] to [1, 10] does
                    // not, and with equal magnitudes as in [-5, 5] neither single move does.
                    if (upMoved && loMoved)
                        relax = true;
                    else if (std::fabs(u0) > std::fabs(l0))
                        relax = upMoved;
                    else if (std::fabs(u0) < std::fabs(l0))
                        relax = loMoved;
                } else if (key0 == TvoBndLo) {
                    relax = l - l0 > 0.001;
                } else if (key0 == TvoBndUp) {
                    relax = u0 - u > 0.001;
                }
                if (relax) {
                    // An original upper bound of 10 tightened to 9.95 returns to 10, not 10.05. A
                    // side the column did not have before has nothing to clamp to.
                    u = HasUpBound(key0) ? std::min(u + 0.1, u0) : u + 0.1;
                    l = HasLoBound(key0) ? std::max(l - 0.1, l0) : l - 0.1;
                } else if (u - l < 1e-12) {
                    keys_[j] = TvoBndFx;
                    l = u;
                }
            } else if (key0 == TvoBndLo && l - l0 > 0.001) {
                l = std::max(l - 0.1, l0);
            } else if (key0 == TvoBndUp && u0 - u > 0.001) {
                u = std::min(u + 0.1, u0);
            }
        } else if (keys_[j] == TvoBndRa && key0 != TvoBndFx) {
            const double q = gen();
            // With 4 entries and q = 0.5 this gives d = 2.0 * 1.25 = 2.5; a side without an
            // original bound moves by a tenth of that, 0.25.
            const double d = Widening(colMatrix_.GetVecLen(j)) * (1.0 + 0.5 * q);
            u = HasUpBound(key0) ? std::min(u + d, u0) : u + 0.1 * d;
            l = HasLoBound(key0) ? std::max(l - d, l0) : l - 0.1 * d;
        }
    }
}

// Values are set from the current bounds, so this has to follow SnapOrRelax; a later relaxation
// would leave nonbasic values off their bounds.
template <class SolReal>
void BoundReducer<SolReal>::UpdateSolution(Sol<SolReal>& sol) const {
    char* kx = sol.ModifyKx();
    SolReal* xx = sol.ModifyXx();
    const SolReal eps = static_cast<SolReal>(1e-12);
    for (int j = 0; j < numCols_; ++j) {
        // Basic columns keep their values even where the bounds have moved past them.
        if (!IsChanged(j) || kx[j] == TvoStaBa) continue;
        const char key = keys_[j];
        const SolReal l = static_cast<SolReal>(los_[j]);
        const SolReal u = static_cast<SolReal>(ups_[j]);
        SolReal& x = xx[j];
        switch (kx[j]) {
            case TvoStaLo:
                x = l;
                if (key == TvoBndFx) kx[j] = TvoStaFx;
                break;
            case TvoStaUp:
                if (key == TvoBndFx) {
                    kx[j] = TvoStaFx;
                    x = l;
                } else {
                    x = u;
                }
                break;
            case TvoStaSb:
                if (key == TvoBndFx) {
                    kx[j] = TvoStaFx;
                    x = l;
                } else if (key == TvoBndLo || key == TvoBndRa) {
                    // A value at, beyond or within eps of a bound is put on it: for [2, 5], x =
                    // 1.5 becomes 2 with status TvoStaLo, while x = 3 keeps value and status.
                    if (x <= l + eps) {
                        kx[j] = TvoStaLo;
                        x = l;
                    }
                    // This test sees x after the step above, so in a range no wider than eps the
                    // upper status wins.
                    if (key == TvoBndRa && x >= u - eps) {
                        kx[j] = TvoStaUp;
                        x = u;
                    }
                } else if (key == TvoBndUp && x >= u - eps) {
                    kx[j] = TvoStaUp;
                    x = u;
                }
                break;
            default:
                break;
        }
    }
}

// The steps above write only the key and bound arrays, so the records are stale until this runs
// after the last bound change.
template <class SolReal>
void BoundReducer<SolReal>::RewriteRecords() {
    RowColElem* elems = cols_.GetElemsRW();
    for (int j = 0; j < numCols_; ++j) {
        elems[j].key = keys_[j];
        elems[j].lo = los_[j];
        elems[j].up = ups_[j];
    }
}

// The class is instantiated once, with the members of boundreduction.cpp; this file instantiates
// the members it defines.
#define TVO_BOUNDREDUCER_FINISH(T)                                \
    template void BoundReducer<T>::Restore();                     \
    template bool BoundReducer<T>::IsChanged(int) const;          \
    template void BoundReducer<T>::SnapOrRelax();                 \
    template void BoundReducer<T>::UpdateSolution(Sol<T>&) const; \
    template void BoundReducer<T>::RewriteRecords();
// A member defined in this file but left out of the macro would fail to link when called from
// boundreduction.cpp.
TVO_BOUNDREDUCER_FINISH(double)
TVO_BOUNDREDUCER_FINISH(long double)
#undef TVO_BOUNDREDUCER_FINISH

}  // namespace boundreduction
}  // namespace tvo

// DualSimplex: phase one and the return to phase two, and the one place where the row selectors
// are told which views to measure infeasibility against. Included by dualsimplex.cpp only.
//
// Phase one replaces every bound by a small artificial box so that each nonbasic item can sit on
// a bound whatever the sign of its reduced cost; the boxes are temporary parts of the simplex's
// views, so the problem's own data never changes. The selectors keep reading the true bounds
// through consView_/varsView_ except while phase one is installed.
#include <algorithm>
#include <cmath>

#include "matrix/matrix.h"
#include "rowcol/fakerowcoldata.h"
#include "simplex/dual/dualsimplex.h"
#include "simplex/simplexinternal.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/param.h"

namespace tvo {

namespace dualphase {

// The share of a unit phase-one box that a row's activity may move by when its columns are off
// their boxes by the primal tolerance before the row's box is widened to its largest entry.
constexpr double kPhaseOneBoxShare = 1e-3;

// The phase-one key and bounds of an item with the given key.
inline void PhaseOneBounds(char key, char& k, double& lo, double& up) {
    switch (key) {
        case TvoBndLo:
            k = TvoBndRa, lo = 0, up = 1;
            break;
        case TvoBndUp:
            k = TvoBndRa, lo = -1, up = 0;
            break;
        case TvoBndFr:
            k = TvoBndRa, lo = -1000, up = 1000;
            break;
        default:  // TvoBndRa, TvoBndFx
            k = TvoBndFx, lo = 0, up = 0;
            break;
    }
}

// The phase-one table of one side in the work arrays, with the number of entries that differ
// from what the view held, per array.
struct PhaseOneSide {
    int keys = 0;
    int los = 0;
    int ups = 0;
    bool Changed() const { return keys > 0 || los > 0 || ups > 0; }
};

// With width given, item i's box is widened by width[i] (at least 1).
inline PhaseOneSide BuildPhaseOneSide(const FakeRowColData& view, int count, char* keys, double* los,
                                      double* ups, const double* width = nullptr) {
    PhaseOneSide side;
    const char* k0 = view.GetKeys();
    const double* l0 = view.GetLos();
    const double* u0 = view.GetUps();
    for (int i = 0; i < count; ++i) {
        PhaseOneBounds(k0[i], keys[i], los[i], ups[i]);
        if (width != nullptr && width[i] > 1) {
            los[i] *= width[i];
            ups[i] *= width[i];
        }
        if (keys[i] != k0[i]) ++side.keys;
        if (los[i] != l0[i]) ++side.los;
        if (ups[i] != u0[i]) ++side.ups;
    }
    return side;
}

inline void InstallPhaseOneSide(FakeRowColData& view, const PhaseOneSide& side, const char* keys,
                                const double* los, const double* ups) {
    if (side.keys > 0) view.SetFakeKeys(keys);
    if (side.los > 0) view.SetFakeLos(los);
    if (side.ups > 0) view.SetFakeUps(ups);
}

// Places the nonbasic items of one side on the phase-one bounds the view now presents.
template <class SimReal>
void PlaceOnPhaseOneBounds(const FakeRowColData& view, int count, char* status, SimReal* x,
                           const SimReal* dual) {
    const char* keys = view.GetKeys();
    const double* los = view.GetLos();
    const double* ups = view.GetUps();
    for (int i = 0; i < count; ++i) {
        char& s = status[i];
        if (s == TvoStaBa) continue;
        if (keys[i] == TvoBndFx) s = TvoStaFx;
        switch (s) {
            case TvoStaLo:
            case TvoStaFx:
                x[i] = static_cast<SimReal>(los[i]);
                break;
            case TvoStaUp:
                x[i] = static_cast<SimReal>(ups[i]);
                break;
            case TvoStaSb:
                if (keys[i] == TvoBndUp || (keys[i] == TvoBndRa && dual[i] < 0)) {
                    s = TvoStaUp;
                    x[i] = static_cast<SimReal>(ups[i]);
                } else {
                    s = TvoStaLo;
                    x[i] = static_cast<SimReal>(los[i]);
                }
                break;
            default:  // TvoStaUn keeps its status and value
                break;
        }
    }
}

// Puts the nonbasic items of one side back on a true bound: the status from the item's dual d
// and key, and for an undecided one from the bound nearer its value when phase one began.
template <class SimReal>
void RepairPhaseTwoSide(const FakeRowColData& view, int count, char* status, SimReal* x, const SimReal* dual,
                        const SimReal* saved, SimReal tol) {
    const char* keys = view.GetKeys();
    const double* los = view.GetLos();
    const double* ups = view.GetUps();
    for (int i = 0; i < count; ++i) {
        char& s = status[i];
        if (s == TvoStaBa) continue;
        const char k = keys[i];
        if (k == TvoBndFr) {
            s = TvoStaSb;
            x[i] = 0;
            continue;
        }
        const SimReal d = dual[i];
        if (s == TvoStaLo) {
            if (k == TvoBndUp) s = TvoStaUp;
        } else if (s == TvoStaUp) {
            if (k == TvoBndLo) s = TvoStaLo;
        } else if (s == TvoStaFx && k != TvoBndFx) {
            // A boxed item with d > tol is decided by distance below, like an undecided one.
            if (d > tol && k == TvoBndLo)
                s = TvoStaLo;
            else if (d < -tol && (k == TvoBndUp || k == TvoBndRa))
                s = TvoStaUp;
            else
                s = TvoStaUn;
        }
        if (s == TvoStaUn) {
            if (k == TvoBndRa && d != 0 && std::fabs(d) <= tol) {
                // Within the tolerance the dual still has a sign, and the bound against it costs
                // |d| times the width: with rows near 1e7 wide, far more than the tolerance.
                s = d > 0 ? TvoStaLo : TvoStaUp;
            } else if (k == TvoBndRa) {
                const SimReal toLo = std::fabs(saved[i] - static_cast<SimReal>(los[i]));
                const SimReal toUp = std::fabs(saved[i] - static_cast<SimReal>(ups[i]));
                s = toLo < toUp ? TvoStaLo : TvoStaUp;
            } else {
                s = k == TvoBndUp ? TvoStaUp : TvoStaLo;
            }
        }
        if (s == TvoStaLo || s == TvoStaFx)
            x[i] = static_cast<SimReal>(los[i]);
        else if (s == TvoStaUp)
            x[i] = static_cast<SimReal>(ups[i]);
    }
}

}  // namespace dualphase

template <class SimReal>
void DualSimplex<SimReal>::SetupPhaseOne() {
    TVO_TRY {
        const SimReal tolP = static_cast<SimReal>(prmdb_->GetElem(TvoPrmDbSimTolPrim).Get(ParamCur));
        char* ks = sol_->ModifyKs();
        char* kx = sol_->ModifyKx();
        SmartPtrPool<char> consKeys(tools_, 0, __FILE__, __LINE__);
        SmartPtrPool<double> consLos(tools_, 0, __FILE__, __LINE__);
        SmartPtrPool<double> consUps(tools_, 0, __FILE__, __LINE__);
        SmartPtrPool<char> varsKeys(tools_, 1, __FILE__, __LINE__);
        SmartPtrPool<double> varsLos(tools_, 1, __FILE__, __LINE__);
        SmartPtrPool<double> varsUps(tools_, 1, __FILE__, __LINE__);

        const SimReal* xs = sol_->GetXs();
        const SimReal* xx = sol_->GetXx();
        for (int i = 0; i < cons_; ++i) savedConsPrimal_.GetPtr()[i] = xs[i];
        for (int j = 0; j < vars_; ++j) savedVarsPrimal_.GetPtr()[j] = xx[j];

        // A row's box in the units of its activity: on a row with entries near 1e9 a unit box is
        // crossed by column values inside the primal tolerance, so phase one would accept a point
        // whose fixed columns are off their boxes and stop with the row's dual still wrong, which
        // then reads as a dual infeasible (unbounded) problem. Any positive box gives the same
        // phase-one verdict; the row's largest entry keeps the columns' share of it visible.
        // Only rows where a column error inside the tolerance moves the activity by a visible
        // share of the unit box are widened; the others keep the unit box and their paths.
        SmartPtrPool<double> rowWidth(tools_, 0, __FILE__, __LINE__);
        double* width = rowWidth.GetPtr();
        for (int i = 0; i < cons_; ++i) width[i] = 0;
        for (int j = 0; j < vars_; ++j) {
            const int* idx = amatrix_->GetVecIdx(j);
            const double* val = amatrix_->GetVecVal(j);
            for (int k = 0; k < amatrix_->GetVecLen(j); ++k)
                width[idx[k]] = std::max(width[idx[k]], std::fabs(val[k]));
        }
        for (int i = 0; i < cons_; ++i)
            if (width[i] * static_cast<double>(tolP) <= dualphase::kPhaseOneBoxShare) width[i] = 0;
        const dualphase::PhaseOneSide consSide = dualphase::BuildPhaseOneSide(
            *fakecons_, cons_, consKeys.GetPtr(), consLos.GetPtr(), consUps.GetPtr(), width);
        const dualphase::PhaseOneSide varsSide = dualphase::BuildPhaseOneSide(
            *fakevars_, vars_, varsKeys.GetPtr(), varsLos.GetPtr(), varsUps.GetPtr());
        dualphase::InstallPhaseOneSide(*fakecons_, consSide, consKeys.GetPtr(), consLos.GetPtr(),
                                       consUps.GetPtr());
        dualphase::InstallPhaseOneSide(*fakevars_, varsSide, varsKeys.GetPtr(), varsLos.GetPtr(),
                                       varsUps.GetPtr());

        // A side without any change is left untouched, statuses included.
        if (consSide.Changed())
            dualphase::PlaceOnPhaseOneBounds<SimReal>(*fakecons_, cons_, ks, sol_->ModifyXs(),
                                                      sol_->ModifyDualCons());
        if (varsSide.Changed())
            dualphase::PlaceOnPhaseOneBounds<SimReal>(*fakevars_, vars_, kx, sol_->ModifyXx(),
                                                      sol_->ModifyRc());

        ChangeBoundSetPrice(*fakecons_, *fakevars_, true, tolP);
        simcmd_.Set(SimCmdCalcPrimal);
        simcmd_.Set(SimCmdCalcObj);
    }
    TVO_CATCH
}

template <class SimReal>
void DualSimplex<SimReal>::SetupPhaseTwo(bool zeroBasics) {
    TVO_TRY {
        const SimReal tol = static_cast<SimReal>(prmdb_->GetElem(TvoPrmDbSimTolDual).Get(ParamCur));
        auto installed = [](const FakeRowColData& v) {
            return v.IsFakeLos() || v.IsFakeUps() || v.IsFakeKeys();
        };
        if (installed(*fakecons_) || installed(*fakevars_)) {
            for (FakeRowColData* view : {fakecons_, fakevars_}) {
                view->RevertFakesLo();
                view->RevertFakesUp();
                view->RevertFakesKeys();
            }
            SimReal* xs = sol_->ModifyXs();
            SimReal* xx = sol_->ModifyXx();
            char* ks = sol_->ModifyKs();
            char* kx = sol_->ModifyKx();
            dualphase::RepairPhaseTwoSide<SimReal>(*fakecons_, cons_, ks, xs, sol_->GetY(),
                                                   savedConsPrimal_.GetPtr(), tol);
            dualphase::RepairPhaseTwoSide<SimReal>(*fakevars_, vars_, kx, xx, sol_->GetRc(),
                                                   savedVarsPrimal_.GetPtr(), tol);
            simcmd_.Set(SimCmdCalcPrimal);
            if (zeroBasics) {
                SimReal* xb = sol_->ModifyXb();
                for (int p = 0; p < cons_; ++p) xb[p] = 0;
            }
            simcmd_.Set(SimCmdCalcObj);
        }
        ChangeBoundSetPrice(consView_, varsView_, true, tol);
    }
    TVO_CATCH
}

template <class SimReal>
void DualSimplex<SimReal>::ChangeBoundSetPrice(FakeRowColData& cons, FakeRowColData& vars, bool recompute,
                                               SimReal tolerance) {
    TVO_TRY {
        const bool app = AppSteepEdgeActive();
        steepEdgeSelector_.ChangeBoundSet(cons, vars, app ? false : recompute, tolerance);
        appSteepEdgeSelector_.ChangeBoundSet(cons, vars, app ? recompute : false, tolerance);
    }
    TVO_CATCH
}

}  // namespace tvo

// Simplex: the start basis. Without a start point in the solution, the slack basis with fresh
// values; with one, its basis and keys repaired against the current bounds, and the factor kept
// when it still belongs to the basis. Included by simplex.cpp only.
#include <cmath>
#include <type_traits>

#include "logging/log.h"
#include "rowcol/fakerowcoldata.h"
#include "simplex/simplex.h"
#include "simplex/simplexinternal.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/param.h"

namespace tvo {

template <class SimReal>
void Simplex<SimReal>::InitLu() {
    TVO_TRY {
        if (lu_->GetDim() != cons_) {
            luvalid_ = false;
            lu_->SetDim(cons_);
        }
    }
    TVO_CATCH
}

template <class SimReal>
void Simplex<SimReal>::InitSolution(TvoOptimizer& /*optimizer*/) {
    TVO_TRY {
        TVO_DEBUG_ASSERT(sol_->GetNumCons() == cons_ && sol_->GetNumVars() == vars_);
        if (sol_->IsDefined())
            InitFromStartPoint();
        else
            InitSlackBasis();
    }
    TVO_CATCH
}

template <class SimReal>
void Simplex<SimReal>::InitSlackBasis() {
    TVO_TRY {
        const int m = cons_;
        const int n = vars_;
        luvalid_ = false;
        primvalid_ = false;
        dualvalid_ = false;
        if (!nostartlog_) log_->Logs(TvoStrInfo, LogSrcGeneral, false) << L"No hotstart used" << std::endl;

        char* ks = sol_->ModifyKs();
        char* kx = sol_->ModifyKx();
        SimReal* xx = sol_->ModifyXx();
        SimReal* xb = sol_->ModifyXb();
        SimReal* y = sol_->ModifyDualCons();
        SimReal* ys = sol_->ModifyY();
        SimReal* rc = sol_->ModifyRc();
        int* head = sol_->ModifyBasisHead();
        const double* cs = fakecons_->GetObj();
        for (int i = 0; i < m; ++i) {
            ks[i] = TvoStaBa;
            xb[i] = 0;
            y[i] = -static_cast<SimReal>(cs[i]);
            ys[i] = 0;
            head[i] = i;
        }
        const char* keys = fakevars_->GetKeys();
        const double* los = fakevars_->GetLos();
        const double* ups = fakevars_->GetUps();
        for (int j = 0; j < n; ++j) {
            switch (keys[j]) {
                case TvoBndLo:
                    kx[j] = TvoStaLo;
                    xx[j] = los[j];
                    break;
                case TvoBndUp:
                    kx[j] = TvoStaUp;
                    xx[j] = ups[j];
                    break;
                case TvoBndRa:
                    if (std::fabs(ups[j]) <= std::fabs(los[j])) {
                        kx[j] = TvoStaUp;
                        xx[j] = ups[j];
                    } else {
                        kx[j] = TvoStaLo;
                        xx[j] = los[j];
                    }
                    break;
                case TvoBndFx:
                    kx[j] = TvoStaFx;
                    xx[j] = los[j];
                    break;
                case TvoBndFr:
                    kx[j] = TvoStaSb;
                    xx[j] = 0;
                    break;
                default:
                    break;
            }
        }

        InitLu();
        SimLuRefac(true, false, false, false, nullptr, false);
        const SimReal droptol = simplexinternal::SolveDropTol<SimReal>();
        SimCalcPrimal(droptol);
        SimCalcDual(fakecons_->GetObj(), fakevars_->GetObj(), y, ys, rc, droptol);
        SimCalcDualSlacks(fakecons_->GetObj(), fakevars_->GetObj(), y, ys, rc);
        luvalid_ = true;
        primvalid_ = true;
        dualvalid_ = true;

        SimReal v1, v2, v3;
        int c1, c2;
        SimCheckPrimFeas(v1, v2, v3, c1, false);
        const SimReal tolprim = prmdb_->GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
        if ((v1 > v2 ? v1 : v2) <= tolprim)
            simcmd_.Set(SimCmdIsPrimalFeas);
        else
            simcmd_.Unset(SimCmdIsPrimalFeas);
        SimCheckDualFeas(v1, v2, c1, c2, false, nullptr);
        const SimReal toldual = prmdb_->GetElem(TvoPrmDbSimTolDual).Get(ParamCur);
        if ((v1 > v2 ? v1 : v2) <= toldual)
            simcmd_.Set(SimCmdIsDualFeas);
        else
            simcmd_.Unset(SimCmdIsDualFeas);
    }
    TVO_CATCH
}

namespace {

// The repair of one item's status against its bound key (see InitFromStartPoint).
template <class SimReal>
struct StartRepair {
    char status;
    SimReal x;
};

// Up at up when |up| <= |lo|, else Lo at lo.
template <class SimReal>
StartRepair<SimReal> SmallerBound(double lo, double up) {
    if (std::fabs(up) <= std::fabs(lo)) return {TvoStaUp, static_cast<SimReal>(up)};
    return {TvoStaLo, static_cast<SimReal>(lo)};
}

// s is the given status (TvoStaUn for a basic item without a place), x the given value.
template <class SimReal>
[[gnu::always_inline]] inline StartRepair<SimReal> RepairItem(char s, char key, SimReal x, double lo,
                                                              double up, SimReal tol, bool variable) {
    const StartRepair<SimReal> atlo = {TvoStaLo, static_cast<SimReal>(lo)};
    const StartRepair<SimReal> atup = {TvoStaUp, static_cast<SimReal>(up)};
    const StartRepair<SimReal> fxlo = {TvoStaFx, static_cast<SimReal>(lo)};
    const StartRepair<SimReal> fxup = {TvoStaFx, static_cast<SimReal>(up)};
    const StartRepair<SimReal> free = {TvoStaSb, 0};
    const StartRepair<SimReal> same = {s, x};
    const SimReal l = lo;
    const SimReal u = up;
    switch (key) {
        case TvoBndLo:
            if (s == TvoStaSb && variable) return x <= l + tol ? atlo : same;
            return atlo;
        case TvoBndUp:
            if (s == TvoStaSb && variable) return x >= u - tol ? atup : same;
            return atup;
        case TvoBndRa:
            switch (s) {
                case TvoStaLo:
                    return atlo;
                case TvoStaUp:
                    return atup;
                case TvoStaSb:
                    if (!variable) return atlo;
                    if (std::fabs(x - l) < std::fabs(u - x) || x <= l + tol) return atlo;
                    // Above the upper bound a super-basic variable would stay out of its bounds.
                    if (x >= u - tol) return atup;
                    return same;
                case TvoStaFx:
                    if (x <= l + tol) return atlo;
                    if (x >= u - tol) return atup;
                    return SmallerBound<SimReal>(lo, up);
                default:
                    return SmallerBound<SimReal>(lo, up);
            }
        case TvoBndFx:
            return s == TvoStaUp || s == TvoStaSb ? fxup : fxlo;
        case TvoBndFr:
            return free;
        default:
            return same;
    }
}

// Whether the given status and value already agreed with the bounds.
template <class SimReal>
[[gnu::always_inline]] inline bool ValueKept(char s, char key, SimReal x, double lo, double up) {
    switch (s) {
        case TvoStaLo:
            return (key == TvoBndLo || key == TvoBndRa || key == TvoBndFx) && x == static_cast<SimReal>(lo);
        case TvoStaUp:
            return (key == TvoBndUp || key == TvoBndRa || key == TvoBndFx) && x == static_cast<SimReal>(up);
        case TvoStaSb:
            return key == TvoBndFr && x == 0;
        case TvoStaFx:
            return key == TvoBndFx && x == static_cast<SimReal>(lo);
        default:
            return false;
    }
}

// The places of a start basis being repaired: the basis head and basic values, the stack of
// free positions, and the marks (at stamp) of the items that hold a position.
template <class SimReal>
struct StartPlaces {
    int* head;
    SimReal* xb;
    int* freestack;
    int* mark;
    int stamp;
};

// Keeps every basis position whose item is basic and not placed before (and marks the item);
// the others are emptied and go on the free stack, whose size is returned. Out of line, so that
// the loop keeps its arrays in registers (inlined, it reloaded them from the stack).
template <class SimReal>
[[gnu::noinline]] int KeepPlacedBasics(int m, int n, const char* ks, const char* kx,
                                       const StartPlaces<SimReal>& places) {
    int* const head = places.head;
    SimReal* const xb = places.xb;
    int* const freestack = places.freestack;
    int* const mark = places.mark;
    const int stamp = places.stamp;
    const int empty = m + n;
    int numfree = 0;
    // The loop runs over the head by pointer and takes a position's index only to empty it: a
    // separate index and count cost two registers, and the status arrays went to the stack.
    int* const end = head + m;
    for (int* at = head; at != end; ++at) {
        const int k = *at;
        // One unsigned comparison tests 0 <= k < m + n.
        if (static_cast<unsigned>(k) < static_cast<unsigned>(empty) && mark[k] < stamp &&
            (k < m ? ks[k] : kx[k - m]) == TvoStaBa) {
            mark[k] = stamp;
            continue;
        }
        const int p = static_cast<int>(at - head);
        *at = empty;
        xb[p] = 0;
        freestack[numfree++] = p;
    }
    return numfree;
}

// What one family's repair leaves: the free positions still on the stack, and whether every
// non-basic item kept its status and value.
struct StartFamilyResult {
    int numfree;
    bool valuesKept;
};

// The repair of one family of items (rows or columns, base their first index): a basic item
// without a position takes a free one or goes to a bound, and every non-basic item is set to the
// bound its status names or repaired against its key. The running figures are locals, and
// the function stays out of line, so that the loop has the registers for them.
template <class SimReal, bool kVariable>
[[gnu::noinline]] StartFamilyResult RepairStartFamily(int count, char* stat, SimReal* x,
                                                      const FakeRowColData& view, int base, SimReal tol,
                                                      const StartPlaces<SimReal>& places, int numfree) {
    const char* keys = view.GetKeys();
    const double* los = view.GetLos();
    const double* ups = view.GetUps();
    int* const head = places.head;
    SimReal* const xb = places.xb;
    int* const freestack = places.freestack;
    // The family's marks from its first index on, so that item i's mark is read without the base
    // (which would otherwise stay on the stack with the mark array).
    int* const mark = places.mark != nullptr ? places.mark + base : nullptr;
    const int stamp = places.stamp;
    bool valuesKept = true;
    for (int i = 0; i < count; ++i) {
        char s = stat[i];
        if (s == TvoStaBa) {
            if (mark[i] >= stamp) continue;
            if (numfree > 0) {
                const int p = freestack[--numfree];
                head[p] = base + i;
                xb[p] = x[i];
                mark[i] = stamp;
                continue;
            }
            // A basic item left without a place goes to a bound.
            s = TvoStaUn;
            valuesKept = false;
        }
        const char key = keys[i];
        // The common non-basic items, at the bound their status names: the status stays and the
        // value is set to that bound, as the repair would.
        if ((s == TvoStaLo && (key == TvoBndLo || key == TvoBndRa)) || (s == TvoStaFx && key == TvoBndFx)) {
            const SimReal lo = static_cast<SimReal>(los[i]);
            if (x[i] != lo) valuesKept = false;
            x[i] = lo;
            continue;
        }
        if (s == TvoStaUp && (key == TvoBndUp || key == TvoBndRa)) {
            const SimReal up = static_cast<SimReal>(ups[i]);
            if (x[i] != up) valuesKept = false;
            x[i] = up;
            continue;
        }
        if (!ValueKept(s, key, x[i], los[i], ups[i])) valuesKept = false;
        const StartRepair<SimReal> r = RepairItem(s, key, x[i], los[i], ups[i], tol, kVariable);
        stat[i] = r.status;
        x[i] = r.x;
    }
    return {numfree, valuesKept};
}

}  // namespace

template <class SimReal>
void Simplex<SimReal>::InitFromStartPoint() {
    TVO_TRY {
        const int m = cons_;
        const int n = vars_;
        if (!nostartlog_)
            log_->Logs(TvoStrInfo, LogSrcGeneral, false) << L"Advanced hotstart used" << std::endl;

        int* head = sol_->ModifyBasisHead();
        SimReal* xb = sol_->ModifyXb();
        char* ks = sol_->ModifyKs();
        char* kx = sol_->ModifyKx();
        SimReal* xs = sol_->ModifyXs();
        SimReal* xx = sol_->ModifyXx();
        const SimReal tol = prmdb_->GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);

        SmartPtrPool<int> stackpool(tools_, 0, __FILE__, __LINE__);
        int* freestack = stackpool.GetPtr();
        int numfree = 0;
        SmartPtrPool<MarkArray> markpool(tools_, 2, __FILE__, __LINE__);
        MarkArray* marks = markpool.GetPtr();
        int* mark = marks != nullptr ? marks->GetMarks() : nullptr;
        const int stamp = marks != nullptr ? marks->marker_ : 0;

        bool freeafterrows = false;
        // The marks are released by advancing the stamp past them, on every way out.
        try {
            const StartPlaces<SimReal> places{head, xb, freestack, mark, stamp};
            numfree = KeepPlacedBasics(m, n, ks, kx, places);
            if (numfree > 0) {
                dualvalid_ = false;
                luvalid_ = false;
                lu_->SetDualWeightsKind(2);
            }

            const StartFamilyResult rows =
                RepairStartFamily<SimReal, false>(m, ks, xs, *fakecons_, 0, tol, places, numfree);
            freeafterrows = rows.numfree > 0;
            const StartFamilyResult cols =
                RepairStartFamily<SimReal, true>(n, kx, xx, *fakevars_, m, tol, places, rows.numfree);
            numfree = cols.numfree;
            if (!rows.valuesKept || !cols.valuesKept) primvalid_ = false;
        } catch (...) {
            if (marks != nullptr) marks->IncMarker(1);
            throw;
        }
        if (marks != nullptr) marks->IncMarker(1);

        InitLu();
        bool reuse = luvalid_;
        if (!reuse) {
            // Every position emptied above went on the stack, and every one taken since came off
            // it: the basis is complete when the stack is empty.
            if (numfree == 0) reuse = lu_->CheckLUHash(sol_->GetBasisHead());
        }
        if (reuse) {
            if (!nostartlog_)
                log_->Logs(TvoStrInfo, LogSrcGeneral, false) << L"Reusing LU factor" << std::endl;
        } else {
            if (!nostartlog_)
                log_->Logs(TvoStrInfo, LogSrcGeneral, false) << L"Refactor LU factor" << std::endl;
            SimLuRefac(true, false, true, freeafterrows, xb, nostartlog_);
        }
        luvalid_ = true;
    }
    TVO_CATCH
}

}  // namespace tvo

// DualSimplex: the bound-tightened mode. Included by dualsimplex.cpp only.
//
// In the mode the simplex's views read two private copies of the constraint and variable tables
// whose bounds may be tighter than the problem's: once by the bound reduction over the rows when
// the mode is entered, and during the run by reduced-cost tightening against the objective
// cut-off. A solution may only be handed back on the problem's own bounds, so the mode is left
// again, gradually when possible, before the run ends. The selectors keep reading the problem's
// own tables through consView_/varsView_.
#include <cmath>

#include "presolve/boundreduction.h"
#include "rowcol/fakerowcoldata.h"
#include "rowcol/rowcoldata.h"
#include "simplex/boundtightspares.h"
#include "simplex/dual/dualsimplex.h"
#include "simplex/simplexinternal.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/info.h"
#include "tools/param.h"
#include "transform/lptransform.h"

namespace tvo {

namespace dualboundtight {

// Widening of the tightened bounds by relaxation pass.
constexpr double kRelaxSteps[3] = {0.01, 0.1, 10};

// The bound that reduced-cost tightening gives variable j, if any: a new upper bound for an item
// at its lower bound with a positive reduced cost, a new lower bound in the mirror case. The
// comparisons are strict, so a NaN never fires.
template <class SimReal>
struct CutOffTightening {
    bool fires = false;
    bool upper = false;
    SimReal bound = 0;
};

template <class SimReal>
CutOffTightening<SimReal> CutOffRule(SimReal gap, SimReal d, char status, char key, double lo, double up,
                                     SimReal tolP, SimReal tolD) {
    CutOffTightening<SimReal> t;
    if (key == TvoBndFx || status == TvoStaBa) return t;
    if (d > tolD && status == TvoStaLo && (key == TvoBndLo || key == TvoBndRa)) {
        const SimReal newUp = static_cast<SimReal>(lo) + gap / d;
        t.fires = key == TvoBndLo || static_cast<SimReal>(up) - tolP > newUp;
        t.upper = true;
        t.bound = newUp;
    } else if (d < -tolD && status == TvoStaUp && (key == TvoBndUp || key == TvoBndRa)) {
        const SimReal newLo = static_cast<SimReal>(up) + gap / d;
        t.fires = key == TvoBndUp || newLo > static_cast<SimReal>(lo) + tolP;
        t.upper = false;
        t.bound = newLo;
    }
    return t;
}

// Appends j to the record vector of its side, or replaces its value there; returns true when j
// was new to that vector.
inline bool RecordBound(SparseVector<double, false>& bounds, int j, double value) {
    const int p = bounds.InVec(j);
    if (p >= 0) {
        bounds.items_[p].val = value;
        return false;
    }
    bounds.AddIdx(j, value);
    return true;
}

// Writes key and bounds of item i of a table, in its arrays and its record.
inline void WriteItem(RowColData& t, int i, char key, double lo, double up) {
    t.GetKeysRW()[i] = key;
    t.GetLosRW()[i] = lo;
    t.GetUpsRW()[i] = up;
    RowColElem& e = t.GetElemsRW()[i];
    e.key = key;
    e.lo = lo;
    e.up = up;
}

// Writes keys and bounds of items of a table, in its arrays and its records, for a pass that
// writes every item: the writable arrays are taken once (each taking marks the table's derived
// data stale, the records' one its costs too), not once per item.
class ItemWriter {
public:
    explicit ItemWriter(RowColData& t)
        : keys_(t.GetKeysRW()), los_(t.GetLosRW()), ups_(t.GetUpsRW()), elems_(t.GetElemsRW()) {}
    void operator()(int i, char key, double lo, double up) const {
        keys_[i] = key;
        los_[i] = lo;
        ups_[i] = up;
        RowColElem& e = elems_[i];
        e.key = key;
        e.lo = lo;
        e.up = up;
    }

private:
    char* keys_;
    double* los_;
    double* ups_;
    RowColElem* elems_;
};

}  // namespace dualboundtight

template <class SimReal>
SimReal DualSimplex<SimReal>::CutOffInRunUnits() const {
    // The cut-off test maps a run value z to (z - c0) / scale + c0; this is its exact inverse, so
    // a tightening never assumes more than that test would confirm.
    const SimReal up = static_cast<SimReal>(prmdb_->GetElem(TvoPrmDbSimObjUpCut).Get(ParamCur));
    if (this->lptransform_ == nullptr) return up;
    const SimReal c0 = static_cast<SimReal>(this->objconst_);
    return (up - c0) * static_cast<SimReal>(this->lptransform_->GetObjScale()) + c0;
}

template <class SimReal>
void DualSimplex<SimReal>::RefreshViewRecords(FakeRowColData& view, int kind) {
    TVO_TRY {
        if (!view.IsFakeKeys() && !view.IsFakeLos() && !view.IsFakeUps() && !view.IsFakeObj()) return;
        const int count = view.GetRowColData()->n_;
        SmartPtrPool<char> keys(tools_, kind, __FILE__, __LINE__);
        SmartPtrPool<double> los(tools_, kind, __FILE__, __LINE__);
        SmartPtrPool<double> ups(tools_, kind, __FILE__, __LINE__);
        SmartPtrPool<double> obj(tools_, kind, __FILE__, __LINE__);
        const bool k = view.IsFakeKeys(), l = view.IsFakeLos(), u = view.IsFakeUps(), o = view.IsFakeObj();
        for (int i = 0; i < count; ++i) {
            if (k) keys.GetPtr()[i] = view.GetKeys()[i];
            if (l) los.GetPtr()[i] = view.GetLos()[i];
            if (u) ups.GetPtr()[i] = view.GetUps()[i];
            if (o) obj.GetPtr()[i] = view.GetObj()[i];
        }
        view.RevertFakes();
        if (k) view.SetFakeKeys(keys.GetPtr());
        if (l) view.SetFakeLos(los.GetPtr());
        if (u) view.SetFakeUps(ups.GetPtr());
        if (o) view.SetFakeObj(obj.GetPtr());
    }
    TVO_CATCH
}

template <class SimReal>
void DualSimplex<SimReal>::EnterBoundTight() {
    TVO_TRY {
        // Leaving the mode needs the problem's own tables to return to.
        if (!this->GetUseBoundTight() || this->orgcons_ == nullptr || this->orgvars_ == nullptr) {
            this->ClearIsBoundTight();
            return;
        }
        InstallDueObjectiveCopies();
        if ((this->tightcons_ == nullptr) != (this->tightvars_ == nullptr)) TVO_THROW(TvoRetPosBug);
        if (this->tightcons_ == nullptr) {
            const RowColData& cons = *fakecons_->GetRowColData();
            const RowColData& vars = *fakevars_->GetRowColData();
            auto copyOf = [this](const RowColData& src, BoundTightSpares::Side side) {
                return this->tightspares_ != nullptr ? this->tightspares_->CopyOf(src, side)
                                                     : new RowColData(src);
            };
            RowColData* tc = nullptr;
            RowColData* tv = nullptr;
            try {
                tc = copyOf(cons, BoundTightSpares::Cons);
                tv = copyOf(vars, BoundTightSpares::Vars);
                SmartPtrPool<int> rowList(tools_, 0, __FILE__, __LINE__);
                SmartPtrPool<int> changed(tools_, 2, __FILE__, __LINE__);
                int numChanged = 0;
                DoPrimalBoundReduction<SimReal>(
                    *tools_, -1, rowList.GetPtr(), numChanged, changed.GetPtr(), nullptr, cons_, vars_, cons,
                    vars, *tc, *tv, *amatrix_, *this->rowmatrix_, sol_, 10, 5,
                    prmdb_->GetElem(TvoPrmDbSimTolPrim).Get(ParamCur),
                    prmdb_->GetElem(TvoPrmDbSimTolPivot).Get(ParamCur), true, false,
                    this->tightspares_ != nullptr ? &this->tightspares_->ReductionMemo() : nullptr);
            } catch (...) {
                this->ReleaseTightCopy(tc, true);
                this->ReleaseTightCopy(tv, false);
                throw;
            }
            this->tightcons_ = tc;
            this->tightvars_ = tv;
        }
        this->SetIsBoundTight();
        fakecons_->SetRowColData(this->tightcons_);
        fakevars_->SetRowColData(this->tightvars_);
        RefreshViewRecords(*fakecons_, 0);
        RefreshViewRecords(*fakevars_, 1);
        const bool recompute = !simcmd_.IsSet(SimCmdCalcPrimal);
        const SimReal tol = recompute
                                ? static_cast<SimReal>(prmdb_->GetElem(TvoPrmDbSimTolDual).Get(ParamCur))
                                : static_cast<SimReal>(1e-6);
        ChangeBoundSetPrice(consView_, varsView_, recompute, tol);
        simcmd_.Set(SimCmdCheckDualFeas);
        simcmd_.Set(SimCmdCalcPrimal);
    }
    TVO_CATCH
}

template <class SimReal>
void DualSimplex<SimReal>::CheckCutOffBoundTights() {
    using simplexinternal::HasLower;
    using simplexinternal::HasUpper;
    TVO_TRY {
        if (simcmd_.IsSet(SimCmdIsPhaseOne) || !simcmd_.IsSet(SimCmdIsDualFeas)) return;
        if (!(prmdb_->GetElem(TvoPrmDbSimObjUpCut).Get(ParamCur) < 1e20)) return;
        if (this->infoint_->Item(TvoInfoIntIsDualized).Value() != 0) return;
        if (prmint_->GetElem(TvoPrmIntObjSense).Get(ParamCur) != TvoObjSenseMin) return;
        // Copies left over while the mode is off are not what the views read.
        if (!this->GetIsBoundTight() || this->tightcons_ == nullptr || this->tightvars_ == nullptr ||
            this->orgcons_ == nullptr || this->orgvars_ == nullptr)
            return;

        const SimReal tolP = static_cast<SimReal>(prmdb_->GetElem(TvoPrmDbSimTolPrim).Get(ParamCur));
        const SimReal tolD = static_cast<SimReal>(prmdb_->GetElem(TvoPrmDbSimTolDual).Get(ParamCur));
        const double* cCons = this->orgcons_->GetObj();
        const double* cVars = this->orgvars_->GetObj();
        const char* ks = sol_->ModifyKs();
        const char* kx = sol_->ModifyKx();
        sol_->ModifyXs();
        sol_->ModifyXx();
        const SimReal cutoff = CutOffInRunUnits();

        // Quick test on the values the run already has.
        const SimReal z0 = static_cast<SimReal>(simcmd_.value_);
        if (!(z0 + static_cast<SimReal>(1e-6) < cutoff)) return;
        const SimReal g0 = cutoff - z0 > 0 ? cutoff - z0 : 0;
        {
            const SimReal* rc = sol_->GetRc();
            const char* keys = fakevars_->GetKeys();
            const double* los = fakevars_->GetLos();
            const double* ups = fakevars_->GetUps();
            bool any = false;
            for (int j = 0; j < vars_ && !any; ++j)
                any =
                    dualboundtight::CutOffRule<SimReal>(g0, rc[j], kx[j], keys[j], los[j], ups[j], tolP, tolD)
                        .fires;
            if (!any) return;
        }

        // Duals of the current basis for the problem's own costs, free of perturbation and shifts.
        SmartPtrPool<SimReal> duals(tools_, 0, __FILE__, __LINE__);
        SmartPtrPool<SimReal> slacks(tools_, 0, __FILE__, __LINE__);
        SmartPtrPool<SimReal> redCosts(tools_, 1, __FILE__, __LINE__);
        SimReal* y = slacks.GetPtr();
        SimReal* rc = redCosts.GetPtr();
        for (int i = 0; i < cons_; ++i) {
            duals.GetPtr()[i] = sol_->GetDualCons()[i];
            y[i] = sol_->GetY()[i];
        }
        for (int j = 0; j < vars_; ++j) rc[j] = sol_->GetRc()[j];
        this->SimCalcDual(cCons, cVars, duals.GetPtr(), y, rc, simplexinternal::SolveDropTol<SimReal>());
        this->SimCalcDualSlacks(cCons, cVars, duals.GetPtr(), y, rc);

        auto dualFeasible = [&](char s, SimReal d) {
            if (s == TvoStaSb) return false;
            if (d < -tolD && (s == TvoStaLo || s == TvoStaBa)) return false;
            if (d > tolD && (s == TvoStaUp || s == TvoStaBa)) return false;
            return true;
        };
        for (int i = 0; i < cons_; ++i)
            if (!dualFeasible(ks[i], y[i])) return;
        for (int j = 0; j < vars_; ++j)
            if (!dualFeasible(kx[j], rc[j])) return;

        // Objective of the basis for the problem's own costs, on the bounds the views show.
        SimReal z = static_cast<SimReal>(this->objconst_);
        auto addBound = [&z](char s, SimReal d, double lo, double up) {
            if (s == TvoStaLo || s == TvoStaFx)
                z += d * static_cast<SimReal>(lo);
            else if (s == TvoStaUp)
                z += d * static_cast<SimReal>(up);
        };
        {
            const double* los = fakecons_->GetLos();
            const double* ups = fakecons_->GetUps();
            for (int i = 0; i < cons_; ++i) addBound(ks[i], y[i], los[i], ups[i]);
        }
        {
            const double* los = fakevars_->GetLos();
            const double* ups = fakevars_->GetUps();
            for (int j = 0; j < vars_; ++j) addBound(kx[j], rc[j], los[j], ups[j]);
        }

        SparseVector<char, false>& kinds = this->GetCutOffKeys();
        SparseVector<double, false>& newLos = this->GetCutOffLos();
        SparseVector<double, false>& newUps = this->GetCutOffUps();
        if (kinds.dim_ < vars_ || newLos.dim_ < vars_ || newUps.dim_ < vars_) TVO_THROW(TvoRetPosBug);
        int count = this->GetNumCutOffBoundTights();
        // Reduced costs of the wrong sign inside the tolerance let a point of the run's problem go
        // below z by their size times their items' reach, which on rows of wide activity is far
        // more than the tolerance: the gap takes that in, and an item that can go without limit
        // leaves no tightening.
        SimReal allowance = 0;
        auto allow = [&allowance](char s, SimReal d, char key, double lo, double up) {
            if (s == TvoStaLo && d < 0) {
                if (!HasUpper(key)) return false;
                allowance -= d * static_cast<SimReal>(up - lo);
            } else if (s == TvoStaUp && d > 0) {
                if (!HasLower(key)) return false;
                allowance += d * static_cast<SimReal>(up - lo);
            }
            return true;
        };
        for (int i = 0; i < cons_; ++i)
            if (!allow(ks[i], y[i], fakecons_->GetKeys()[i], fakecons_->GetLos()[i], fakecons_->GetUps()[i]))
                return;
        for (int j = 0; j < vars_; ++j)
            if (!allow(kx[j], rc[j], fakevars_->GetKeys()[j], fakevars_->GetLos()[j], fakevars_->GetUps()[j]))
                return;
        const SimReal gap = (cutoff - z > 0 ? cutoff - z : 0) + allowance;
        RowColData& copy = *this->tightvars_;
        InstallDueObjectiveCopies();
        bool wrote = false;
        for (int j = 0; j < vars_; ++j) {
            // The view reads the copy, so later variables see the bounds written here.
            const char key = fakevars_->GetKeys()[j];
            const double lo = fakevars_->GetLos()[j];
            const double up = fakevars_->GetUps()[j];
            const dualboundtight::CutOffTightening<SimReal> t =
                dualboundtight::CutOffRule<SimReal>(gap, rc[j], kx[j], key, lo, up, tolP, tolD);
            if (!t.fires) continue;
            const double value = static_cast<double>(t.bound);
            SparseVector<double, false>& mine = t.upper ? newUps : newLos;
            SparseVector<double, false>& other = t.upper ? newLos : newUps;
            if (dualboundtight::RecordBound(mine, j, value)) {
                if (other.InVec(j) < 0) {
                    ++count;
                    kinds.AddIdx(j, static_cast<char>(t.upper ? 1 : 0));
                } else {
                    kinds.ChangeIdx(j, 2);
                }
            }

            char newKey = key;
            double newLo = lo;
            double newUp = up;
            if (t.upper) {
                newUp = HasLower(key) ? std::fmax(value, lo) : value;
                if (key == TvoBndLo) newKey = TvoBndRa;
                if (key == TvoBndFr) newKey = TvoBndUp;
            } else {
                newLo = HasUpper(key) ? std::fmin(value, up) : value;
                if (key == TvoBndUp) newKey = TvoBndRa;
                if (key == TvoBndFr) newKey = TvoBndLo;
            }
            if (newKey == TvoBndRa && std::fabs(newUp - newLo) < static_cast<double>(tolP)) {
                newUp = newLo;
                newKey = TvoBndFx;
            }
            dualboundtight::WriteItem(copy, j, newKey, newLo, newUp);
            wrote = true;
        }
        this->SetNumCutOffBoundTights(count);
        if (wrote) RefreshViewRecords(*fakevars_, 1);
    }
    TVO_CATCH
}

template <class SimReal>
int DualSimplex<SimReal>::RelaxBoundTightSide(bool isCons, double step, double tolD) {
    using simplexinternal::HasLower;
    using simplexinternal::HasUpper;
    TVO_TRY {
        FakeRowColData& view = isCons ? *fakecons_ : *fakevars_;
        RowColData& copy = isCons ? *this->tightcons_ : *this->tightvars_;
        const RowColData& org = isCons ? *this->orgcons_ : *this->orgvars_;
        const int count = isCons ? cons_ : vars_;
        char* status = isCons ? sol_->ModifyKs() : sol_->ModifyKx();
        SimReal* x = isCons ? sol_->ModifyXs() : sol_->ModifyXx();
        const SimReal* dual = isCons ? sol_->ModifyY() : sol_->ModifyRc();
        const char* keysP = org.GetKeys();
        const double* losP = org.GetLos();
        const double* upsP = org.GetUps();
        int moved = 0;
        if (count <= 0) return moved;
        // Every item is written below, once or twice.
        const dualboundtight::ItemWriter write(copy);
        // The view's arrays, taken once: the writes below (to the copy the view may read) are of
        // the item just read, and no write moves an array.
        const char* keysV = view.GetKeys();
        const double* losV = view.GetLos();
        const double* upsV = view.GetUps();
        for (int i = 0; i < count; ++i) {
            char& s = status[i];
            const SimReal d = dual[i];
            const char kP = keysP[i];
            const double loP = losP[i];
            const double upP = upsP[i];
            char k = keysV[i];
            double lo = losV[i];
            double up = upsV[i];
            bool handled = false;

            if (HasLower(k) && (!HasLower(kP) || lo > loP) && (s == TvoStaLo || s == TvoStaFx)) {
                double newLo = lo - step;
                if (HasLower(kP)) newLo = std::fmax(newLo, loP);
                if (k == TvoBndFx) {
                    // A constraint at its lower bound stays there; a variable is re-decided.
                    if (!isCons || s == TvoStaFx) s = d > tolD ? TvoStaLo : TvoStaUp;
                    k = TvoBndRa;
                } else if (HasUpper(kP) && d < tolD) {
                    s = TvoStaUp;
                    x[i] = static_cast<SimReal>(up);
                    ++moved;
                }
                lo = newLo;
                write(i, k, lo, up);
                if (s == TvoStaLo) {
                    x[i] = static_cast<SimReal>(newLo);
                    ++moved;
                }
                handled = true;
            }
            if ((k == TvoBndUp || k == TvoBndFx || k == TvoBndRa) && (!HasUpper(kP) || upP > up) &&
                (s == TvoStaUp || s == TvoStaFx)) {
                double newUp = up + step;
                if (HasUpper(kP)) newUp = std::fmin(newUp, upP);
                if (k == TvoBndFx) {
                    if (s == TvoStaFx) s = !(d < -tolD) ? TvoStaLo : TvoStaUp;
                    k = TvoBndRa;
                } else if (HasLower(kP) && d > -tolD) {
                    s = TvoStaLo;
                    x[i] = static_cast<SimReal>(lo);
                    ++moved;
                }
                up = newUp;
                write(i, k, lo, up);
                if (s == TvoStaUp) {
                    x[i] = static_cast<SimReal>(newUp);
                    ++moved;
                }
                handled = true;
            }
            if (handled) continue;

            // Not at a tightened bound: the item gets the problem's data back.
            write(i, kP, loP, upP);
            if (kP == TvoBndFx || s != TvoStaFx) continue;
            switch (kP) {
                case TvoBndRa:
                    if (std::fabs(d) >= 0.01 * tolD) {
                        if (d > 0) {
                            s = TvoStaLo;
                            x[i] = static_cast<SimReal>(loP);
                        } else if (d < 0) {
                            s = TvoStaUp;
                            x[i] = static_cast<SimReal>(upP);
                        }
                    } else if (std::fabs(x[i] - static_cast<SimReal>(loP)) <
                               std::fabs(static_cast<SimReal>(upP) - x[i])) {
                        s = TvoStaLo;
                        x[i] = static_cast<SimReal>(loP);
                    } else {
                        s = TvoStaUp;
                        x[i] = static_cast<SimReal>(upP);
                    }
                    break;
                case TvoBndLo:
                    s = TvoStaLo;
                    x[i] = static_cast<SimReal>(loP);
                    break;
                case TvoBndUp:
                    s = TvoStaUp;
                    x[i] = static_cast<SimReal>(upP);
                    break;
                default:  // TvoBndFr
                    s = TvoStaSb;
                    break;
            }
        }
        return moved;
    }
    TVO_CATCH
}

template <class SimReal>
int DualSimplex<SimReal>::FullRemoveBoundTight(double tolD) {
    using simplexinternal::HasLower;
    using simplexinternal::HasUpper;
    TVO_TRY {
        // Later runs of this model no longer enter the mode: the switch lives in the model's own
        // parameter table, which the run reads.
        prmint_->GetElem(TvoPrmIntInternal1).Get(ParamCur) = 0;
        fakecons_->SetRowColData(this->orgcons_);
        fakevars_->SetRowColData(this->orgvars_);
        consView_.SetRowColData(this->orgcons_);
        varsView_.SetRowColData(this->orgvars_);
        this->ReleaseTightCopy(this->tightcons_, true);
        this->ReleaseTightCopy(this->tightvars_, false);
        RefreshViewRecords(*fakecons_, 0);
        RefreshViewRecords(*fakevars_, 1);
        ChangeBoundSetPrice(consView_, varsView_, true, static_cast<SimReal>(tolD));

        int repaired = 0;
        for (int side = 0; side < 2; ++side) {
            const bool isCons = side == 0;
            const RowColData& org = isCons ? *this->orgcons_ : *this->orgvars_;
            const int count = isCons ? cons_ : vars_;
            char* status = isCons ? sol_->ModifyKs() : sol_->ModifyKx();
            SimReal* x = isCons ? sol_->ModifyXs() : sol_->ModifyXx();
            const char* keys = org.GetKeys();
            const double* los = org.GetLos();
            const double* ups = org.GetUps();
            for (int i = 0; i < count; ++i) {
                char& s = status[i];
                const char k = keys[i];
                const bool misfit = (s == TvoStaFx && k != TvoBndFx) || (s == TvoStaLo && !HasLower(k)) ||
                                    (s == TvoStaUp && !HasUpper(k));
                if (misfit || s == TvoStaUn) {
                    if (misfit) ++repaired;
                    switch (k) {
                        case TvoBndRa:
                            s = std::fabs(x[i] - static_cast<SimReal>(los[i])) <
                                        std::fabs(static_cast<SimReal>(ups[i]) - x[i])
                                    ? TvoStaLo
                                    : TvoStaUp;
                            break;
                        case TvoBndFx:
                        case TvoBndLo:
                            s = TvoStaLo;
                            break;
                        case TvoBndUp:
                            s = TvoStaUp;
                            break;
                        default:  // TvoBndFr
                            s = TvoStaSb;
                            break;
                    }
                }
                if (s == TvoStaLo || s == TvoStaFx)
                    x[i] = static_cast<SimReal>(los[i]);
                else if (s == TvoStaUp)
                    x[i] = static_cast<SimReal>(ups[i]);
            }
        }
        this->ClearIsBoundTight();
        return repaired;
    }
    TVO_CATCH
}

template <class SimReal>
int DualSimplex<SimReal>::RemoveBoundTight(bool final) {
    TVO_TRY {
        if (!this->GetIsBoundTight()) return 0;
        InstallDueObjectiveCopies();
        if (this->orgcons_ == nullptr || this->orgvars_ == nullptr || this->tightcons_ == nullptr ||
            this->tightvars_ == nullptr)
            TVO_THROW(TvoRetPosBug);
        const double tolD = prmdb_->GetElem(TvoPrmDbSimTolDual).Get(ParamCur);
        RemovePerturb(false, 1e-10);

        int result = 0;
        bool full = true;
        if (!final && boundTightRemovals_ < 3) {
            sol_->ModifyDualCons();  // marks the solution as changed, like the other accessors
            const double step = dualboundtight::kRelaxSteps[boundTightRemovals_];
            const int moved = RelaxBoundTightSide(true, step, tolD) + RelaxBoundTightSide(false, step, tolD);
            RefreshViewRecords(*fakecons_, 0);
            RefreshViewRecords(*fakevars_, 1);
            if (moved > 0) {
                ++boundTightRemovals_;
                full = false;
            }
        }
        if (full) result = FullRemoveBoundTight(tolD);

        simcmd_.Set(SimCmdCalcObj);
        simcmd_.Set(SimCmdCalcPrimal);
        simcmd_.Set(SimCmdCalcDual);
        simcmd_.Set(SimCmdCalcDualSlacks);
        simcmd_.Set(SimCmdCheckDualFeas);
        if (full) SetupPhaseTwo(true);
        simcmd_.Unset(SimCmdIsPhaseOne);
        return result;
    }
    TVO_CATCH
}

}  // namespace tvo

// DualSimplex: one iteration after the leaving row has been chosen. It forms the pivot row, runs
// the ratio test (retrying once with other settings when the pivot is small), checks the pivot
// from both sides, updates the factor and exchanges the two items, then hands over to the dual,
// primal and weight updates and the bound swaps. Included by dualsimplex.cpp only.
//
// An early end leaves its reason as a command flag and changes no basis; the main loop reads the
// flags after the call.
#include <algorithm>
#include <cmath>

#include "rowcol/fakerowcoldata.h"
#include "simplex/dual/dualsimplex.h"
#include "simplex/simplexinternal.h"
#include "simplex/storedvectors.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/param.h"
#include "tools/randomgenerator.h"
#include "tools/tools.h"

namespace tvo {

namespace dualiter {

// Entries beyond this many are never compared when testing two columns for equality.
constexpr int kSameColumnMaxEntries = 9;
constexpr double kSameColumnTol = 1e-20;

// The pivot tolerance of the one ratio test below it: this share of the tolerance, and no less
// than this multiple of the solve drop tolerance, where the entries are rounding.
constexpr double kSmallPivotShare = 1e-3;
constexpr double kSmallPivotDropMultiple = 1e3;

// The column of a basic or entering item; a logical's is -1 in its own row.
struct ItemColumn {
    ItemColumn(int item, int m, const StoredVectors& cols) {
        if (item < m) {
            size = 1;
            ownIdx = item;
        } else {
            size = cols.Size(item - m);
            idx = cols.Idx(item - m);
            val = cols.Val(item - m);
        }
    }
    int Idx(int e) const { return idx != nullptr ? idx[e] : ownIdx; }
    double Val(int e) const { return val != nullptr ? val[e] : -1.0; }

    int size = 0;
    const int* idx = nullptr;
    const double* val = nullptr;
    int ownIdx = -1;
};

}  // namespace dualiter

template <class SimReal>
int DualSimplex<SimReal>::ChooseEntering(int r, bool toLower, bool doboundswap, bool doshifting,
                                         SimReal& delta, EnteringChoice& c) {
    TVO_TRY {
        c.alphaLeave = 0;
        c.pivotEnter = 0;
        c.xLeave = 0;
        c.rowNorm2 = 0;
        numBoundSwaps_ = 0;
        const SimReal infeas = delta;
        int q = SelectColumn(r, c.alphaLeave, c.pivotEnter, c.xLeave, delta, toLower, c.rowNorm2,
                             static_cast<SimReal>(-1), doboundswap, true, doshifting);
        double& tolPivot = prmdb_->GetElem(TvoPrmDbSimTolPivot).Get(ParamCur);
        const double tolPiv = tolPivot;
        if (q == -1 && smallPivotItem_ == LeavingItem()) {
            // The row proved no infeasibility: what meets it lies in entries below the pivot
            // tolerance that reach far (1.8e-10 on a row slack of range 5e7). In long double the
            // ratio test takes them once, down to a thousandth of the tolerance; the pivot checks
            // and the factor's accuracy check still judge the pivot it finds.
            smallPivotItem_ = -1;
            tolPivot = std::max(dualiter::kSmallPivotShare * tolPiv,
                                dualiter::kSmallPivotDropMultiple *
                                    static_cast<double>(simplexinternal::SolveDropTol<SimReal>()));
            numBoundSwaps_ = 0;
            delta = infeas;
            q = SelectColumn(r, c.alphaLeave, c.pivotEnter, c.xLeave, delta, toLower, c.rowNorm2,
                             static_cast<SimReal>(-1), doboundswap, true, doshifting);
            tolPivot = tolPiv;
            return q;
        }
        if (q < 0) return q;

        const int k = simcmd_.iteration_ - simhistory_->GetLastUnset(SimCmdFailedFeasibility);
        const double factor = k > 10 ? 500 : 100;
        if (!(std::fabs(c.pivotEnter) < factor * tolPiv)) return q;

        // Small pivot: once more with a raised pivot tolerance and drawn settings.
        numBoundSwaps_ = 0;
        Tools::Generator& gen = tools_->GetGenerator();
        const double u1 = gen();
        // Raised in the model's parameter table itself; put back below except when the retry
        // fails close to the old value, where the raised one is kept for the rest of the run and
        // for later runs on the model.
        tolPivot = static_cast<double>(10 * std::fabs(c.pivotEnter) * static_cast<SimReal>(1 + u1));
        const double u2 = gen();
        const bool bs2 = u2 >= 0.5 ? doboundswap : !doboundswap;
        const double u3 = gen();
        const double u4 = gen();
        bool sh2 = false;
        if (u4 >= 0.01) {
            if (doshifting)
                sh2 = true;
            else
                sh2 = gen() < 0.1;
        }
        // tolBase is negative, so the ratio test draws its own Harris base; u3 only advances
        // the generator.
        q = SelectColumn(r, c.alphaLeave, c.pivotEnter, c.xLeave, delta, toLower, c.rowNorm2,
                         static_cast<SimReal>(-0.5 - u3), bs2, false, sh2);
        if (q >= 0) {
            tolPivot = tolPiv;
        } else if (!(tolPivot / tolPiv < 100 && tolPivot < 1e-6)) {
            // Back to the first call's settings, pivot tolerance included: under the raised one
            // the candidate found first is out of reach and the row would pass for a dual ray.
            tolPivot = tolPiv;
            numBoundSwaps_ = 0;
            q = SelectColumn(r, c.alphaLeave, c.pivotEnter, c.xLeave, delta, toLower, c.rowNorm2,
                             static_cast<SimReal>(-1), doboundswap, true, doshifting);
        }
        return q;
    }
    TVO_CATCH
}

template <class SimReal>
bool DualSimplex<SimReal>::SameColumnAsFactor(int r, int q) const {
    TVO_TRY {
        const int m = cons_;
        const int h = this->lu_->GetHead(r);
        if (h < 0 || h >= m + vars_) return false;
        const StoredVectors cols = vars_ > 0 ? ReadStoredVectors(*amatrix_) : StoredVectors{};
        const dualiter::ItemColumn a(q, m, cols);
        const dualiter::ItemColumn b(h, m, cols);
        if (a.size != b.size || a.size < 1 || a.size > dualiter::kSameColumnMaxEntries) return false;
        if (a.size == 1)
            return a.Idx(0) == b.Idx(0) && std::fabs(a.Val(0) - b.Val(0)) < dualiter::kSameColumnTol;
        for (int e = 0; e < a.size; ++e) {
            if (a.Idx(e) != b.Idx(e)) return false;
            if (!(std::fabs(a.Val(e) - b.Val(e)) <= dualiter::kSameColumnTol)) return false;
        }
        return true;
    }
    TVO_CATCH
}

template <class SimReal>
void DualSimplex<SimReal>::DoOneIter(int r, bool toLower, bool noShift) {
    TVO_TRY {
        const int m = cons_;
        const int n = vars_;
        const int p = LeavingItem();
        if (r < 0 || r >= m || p < 0 || p >= m + n) TVO_THROW(TvoRetPosBug);

        // Set-up.
        const bool doboundswap = prmint_->GetElem(TvoPrmIntInternal2).Get(ParamCur) == 1;
        const bool doshifting = this->GetUseShifting() && !noShift;
        numBoundSwaps_ = 0;
        const bool pIsCons = p < m;
        const int pk = pIsCons ? p : p - m;
        const FakeRowColData& pView = pIsCons ? *fakecons_ : *fakevars_;
        const SimReal cp = static_cast<SimReal>(pView.GetObj()[pk]);
        const SimReal pLo = static_cast<SimReal>(pView.GetLos()[pk]);
        const SimReal pUp = static_cast<SimReal>(pView.GetUps()[pk]);
        SimReal delta = toLower ? pLo - sol_->ModifyXb()[r] : sol_->ModifyXb()[r] - pUp;

        this->SimCalcUpdatedRowBInv(r, static_cast<SimReal>(toLower ? -1 : 1), rhoR_,
                                    simplexinternal::SolveDropTol<SimReal>());
        alphaR_.size_ = 0;
        this->SimCalcUpdatedRowA(*amatrix_, *this->rowmatrix_, rhoR_, alphaR_, p, SimShuffleNone,
                                 simplexinternal::SolveDropTol<SimReal>(), false);

        // The entering item; a candidate whose column has no entry at r is dropped from the row
        // as long as the factor is fresh.
        EnteringChoice c;
        int q;
        SimReal alpha = 0;
        SimReal d = 0;
        SimReal cq = 0;
        for (;;) {
            q = ChooseEntering(r, toLower, doboundswap, doshifting, delta, c);
            if (q == -2) {
                simcmd_.Set(SimCmdFailedFeasibility);
                return;
            }
            if (q < -2 || q >= m + n) TVO_THROW(TvoRetPosBug);
            if (q >= 0 && (q < m ? sol_->ModifyKs()[q] : sol_->ModifyKx()[q - m]) == TvoStaBa)
                TVO_THROW(TvoRetPosBug);

            if (!DoubleCheckXb(toLower, r, c.xLeave)) {
                simcmd_.Set(SimCmdFailedStability);
                // DoubleCheckXb has stored a finite xLeave already; a broken one is never stored.
                if (std::isfinite(c.xLeave)) {
                    sol_->ModifyXb()[r] = c.xLeave;
                    const TvoParamDb tolId =
                        simcmd_.IsSet(SimCmdIsPhaseOne) ? TvoPrmDbSimTolDual : TvoPrmDbSimTolPrim;
                    UpdateXbI(r, static_cast<SimReal>(prmdb_->GetElem(tolId).Get(ParamCur)));
                }
                return;
            }
            if (q == -1) {
                simcmd_.Set(SimCmdFailedRatio);
                return;
            }

            const bool qIsCons = q < m;
            const int qk = qIsCons ? q : q - m;
            cq = static_cast<SimReal>((qIsCons ? fakecons_ : fakevars_)->GetObj()[qk]);
            const char qKey = qIsCons ? sol_->GetKs()[qk] : sol_->GetKx()[qk];
            if (qKey == TvoStaUp)
                c.pivotEnter = std::fabs(c.pivotEnter);
            else if (qKey == TvoStaLo)
                c.pivotEnter = -std::fabs(c.pivotEnter);

            d = cq;
            this->SimCalcUpdatedColumn(q, *amatrix_, alphaQ_, spikeColumn_, d,
                                       simplexinternal::SolveDropTol<SimReal>());
            simcmd_.index1_ = q;

            alpha = 0;
            for (int e = 0; e < alphaQ_.size_; ++e) {
                if (alphaQ_.items_[e].idx == r) {
                    alpha = alphaQ_.items_[e].val;
                    break;
                }
            }
            if (alpha != 0 || this->lu_->GetNumUpdates() != 0) break;  // a NaN is not 0

            SparseVector<SimReal, true>& row = qIsCons ? rhoR_ : alphaR_;
            int pos = -1;
            for (int e = 0; e < row.size_; ++e) {
                if (row.items_[e].idx == qk) {
                    pos = e;
                    break;
                }
            }
            // Not in the row: choosing again would find it again; the pivot check rejects it.
            if (pos < 0) break;
            row.RemovePos(pos);
        }

        // The pivot from both sides; a non-finite one never reaches the factor.
        if (!DoubleCheckPivot(p, c.alphaLeave, alpha, toLower ? c.pivotEnter : -c.pivotEnter)) {
            simcmd_.Set(SimCmdFailedPivotStability);
            return;
        }

        const bool qIsCons = q < m;
        const int qk = qIsCons ? q : q - m;
        const StoredVectors cols = n > 0 ? ReadStoredVectors(*amatrix_) : StoredVectors{};
        if (qIsCons || cols.Size(qk) == 1) ++numSingletonEntering_;

        // The factor.
        const bool sameColumn = SameColumnAsFactor(r, q);
        if (sameColumn) {
            this->lu_->SetHead(r, q);
        } else {
            const LuRes res = this->SimLuUpdate(r, q, alpha, spikeColumn_);
            switch (res) {
                case 0:
                    break;
                case 1:
                    simcmd_.Set(SimCmdSingular);
                    simcmd_.Set(SimCmdRefac);
                    ++this->numlusingular_;
                    return;
                case 2:
                    simcmd_.Set(SimCmdImproveNumerics);
                    simcmd_.Set(SimCmdRefac);
                    ++this->numlufailed_;
                    return;
                case 4:
                    simcmd_.Set(SimCmdRefac);
                    ++this->numluupdatelimit_;
                    break;
                case 5:
                    if (simcmd_.iteration_ - simhistory_->GetLastSet(SimCmdRefac) > 20)
                        simcmd_.Set(SimCmdRefac);
                    ++this->numluaccuracy_;
                    simcmd_.Set(SimCmdLuReject);
                    return;
                case 3:
                case 6:
                    TVO_THROW(TvoRetPosBug);
                default:
                    break;
            }
        }

        // The leaving item goes to its bound.
        SimReal* xb = sol_->ModifyXb();
        const SimReal bound = toLower ? pLo : pUp;
        const SimReal v = xb[r] - bound;
        const SimReal thetaP = v / alpha;
        simcmd_.value_ = static_cast<double>(simcmd_.value_ - v * cp);
        (pIsCons ? sol_->ModifyXs() : sol_->ModifyXx())[pk] = bound;
        char& pStatus = (pIsCons ? sol_->ModifyKs() : sol_->ModifyKx())[pk];
        pStatus = pView.GetKeys()[pk] == TvoBndFx ? TvoStaFx : toLower ? TvoStaLo : TvoStaUp;

        // The entering item becomes basic at r.
        const SimReal dq = qIsCons ? sol_->ModifyY()[qk] : sol_->ModifyRc()[qk];
        SimReal thetaD = std::fabs(dq / c.pivotEnter);
        if (!(thetaD > 0)) thetaD = 0;
        const SimReal xq = qIsCons ? sol_->GetXs()[qk] : sol_->GetXx()[qk];
        (qIsCons ? sol_->ModifyKs() : sol_->ModifyKx())[qk] = TvoStaBa;
        sol_->ModifyBasisHead()[r] = q;

        UpdateDualSol(thetaD);
        SimReal w = cq - cp * alpha;
        UpdateWeightsAndXb(toLower, r, alpha, c.rowNorm2, alphaQ_, -thetaP, w, !sameColumn);
        simcmd_.value_ = static_cast<double>(simcmd_.value_ + cq * thetaP);
        sol_->ModifyXb()[r] = xq + thetaP;
        const TvoParamDb tolId = simcmd_.IsSet(SimCmdIsPhaseOne) ? TvoPrmDbSimTolPrim : TvoPrmDbSimTolDual;
        UpdateXbI(r, static_cast<SimReal>(prmdb_->GetElem(tolId).Get(ParamCur)));
        DoBoundSwaps(0);
        DoubleCheckS(d, dq, w);
    }
    TVO_CATCH
}

}  // namespace tvo

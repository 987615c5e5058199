// DualSimplex: cost perturbation, and the removal of perturbation and cost shifts. Included by
// dualsimplex.cpp only.
//
// Perturbed costs live in a temporary objective of the simplex's variable view, shifted costs in
// the temporary objectives of both views; the problem's own costs never change. The amounts come
// from the context's one generator, two draws per candidate in variable order, so the same model,
// level and seed perturb the same way.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "logging/log.h"
#include "matrix/matrix.h"
#include "rowcol/fakerowcoldata.h"
#include "simplex/dual/dualsimplex.h"
#include "simplex/perturbmemo.h"
#include "simplex/simplexinternal.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/param.h"
#include "tools/randomgenerator.h"
#include "tools/tools.h"
#include "transform/lptransform.h"

namespace tvo {

namespace dualperturb {

// Multipliers of the perturbation by length class.
constexpr double kMultipliers[11] = {0.0001, 0.01, 0.5, 1, 2, 5, 10, 20, 30, 40, 100};

inline bool IsIntegral(char type) {
    return type == TvoVarTypeInt || type == TvoVarTypeBin || type == TvoVarTypeSemiInt;
}

// Sizes of the finite nonzero bounds of one side: same stays true while all have one size.
struct BoundSizes {
    double size = 0;
    void See(double b, bool& same) {
        const double a = std::fabs(b);
        if (size == 0)
            size = a;
        else if (std::fabs(a - size) > 1e-7)
            same = false;
    }
};

// Whether more than a quarter of the n magnitudes |value(j)| are distinct nonzero values, as
// counting the changes along the sorted magnitudes decides it (no nonzero one counts as one
// value). The values go into an open-addressing set in table (room for n doubles, zero marking
// a free slot), which stops at the first value past the quarter: linear time where the sort
// took n log n. The set never fills: it stops at n / 4 + 1 values in more than n / 2 slots.
template <class Value>
bool ManyDistinct(double* table, int n, Value value) {
    std::size_t cap = 1;
    while (2 * cap <= static_cast<std::size_t>(n)) cap *= 2;
    std::fill(table, table + cap, 0.0);
    const std::size_t mask = cap - 1;
    long long distinct = 0;
    for (int j = 0; j < n; ++j) {
        const double a = std::fabs(value(j));
        if (a == 0) continue;
        std::uint64_t bits;
        std::memcpy(&bits, &a, sizeof bits);
        std::size_t at = static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
        while (table[at] != 0 && table[at] != a) at = (at + 1) & mask;
        if (table[at] == a) continue;
        table[at] = a;
        ++distinct;
        if (n < 4 * distinct) return true;
    }
    return n < 4 * std::max(distinct, 1LL);
}

}  // namespace dualperturb

template <class SimReal>
typename DualSimplex<SimReal>::PerturbTiming DualSimplex<SimReal>::PerturbTimingAtStart(bool hotStart,
                                                                                        int level) {
    if (level <= 0) return PerturbTiming::Never;
    // A hot start keeps its given costs for a while unless the level asks for more.
    if (!hotStart || level > 50) return PerturbTiming::Now;
    return PerturbTiming::Deferred;
}

template <class SimReal>
void DualSimplex<SimReal>::Perturb() {
    using dualperturb::kMultipliers;
    using simplexinternal::HasLower;
    using simplexinternal::HasUpper;
    TVO_TRY {
        int lev = this->GetPerturbLevel();
        const double tol = prmdb_->GetElem(TvoPrmDbSimTolDual).Get(ParamCur);
        if (lev <= 0) return;

        Tools::Generator& gen = tools_->GetGenerator();
        InstallDueObjectiveCopies();
        fakevars_->RevertFakesObj();
        const int m = cons_;
        const int n = vars_;
        const double* consCost = fakecons_->GetObj();
        const char* consKeys = fakecons_->GetKeys();
        const double* consLos = fakecons_->GetLos();
        const double* consUps = fakecons_->GetUps();
        const double* cost = fakevars_->GetObj();  // the problem's costs: the temporary ones are gone
        const char* keys = fakevars_->GetKeys();
        const double* los = fakevars_->GetLos();
        const double* ups = fakevars_->GetUps();
        const char* types = fakevars_->GetTypes();
        const double* weights = fakevars_->GetBranchWeights();
        sol_->ModifyKs();
        const char* kx = sol_->ModifyKx();
        sol_->ModifyXs();
        sol_->ModifyXx();
        const double* scaleCons =
            this->lptransform_ != nullptr ? this->lptransform_->GetScaleCons() : nullptr;
        const double* scaleVars =
            this->lptransform_ != nullptr ? this->lptransform_->GetScaleVars() : nullptr;
        auto rowScale = [&](int i) { return scaleCons != nullptr ? scaleCons[i] : 1.0; };
        auto colScale = [&](int j) { return scaleVars != nullptr ? scaleVars[j] : 1.0; };
        auto colLength = [&](int j) { return amatrix_->GetVecLen(j); };

        double cmax = 1e-20;
        double cmin = 1e100;
        double b = 1e-5;
        double avg = 0;
        double spread = 1;
        double wmax = 1;

        // The costs may already be varied enough.
        const bool hot = this->GetHotStart();
        if ((!hot && lev >= 50) || (hot && lev > 50)) {
            // Both answers depend on the costs and column scales alone, which the runs of a
            // search mostly share: kept answers for equal inputs are reused.
            PerturbMemo* memo = this->perturbmemo_;
            const bool kept = memo != nullptr && memo->Matches(n, cost, scaleVars);
            if (kept) {
                avg = memo->Avg();
            } else {
                int nonzeros = 0;
                double sum = 0;
                for (int j = 0; j < n; ++j) {
                    if (std::fabs(cost[j] * colScale(j)) != 0) {
                        ++nonzeros;
                        sum += std::fabs(cost[j]);
                    }
                }
                avg = nonzeros > 0 ? sum / nonzeros : 1;
                if (memo != nullptr) memo->Store(n, cost, scaleVars, avg, -1);
            }
            // Only whether more than a quarter of the magnitudes differ matters, and only below
            // level 80.
            if (lev < 80 && n > 0) {
                bool many = false;
                if (kept && memo->ManyDistinct() >= 0) {
                    many = memo->ManyDistinct() == 1;
                } else {
                    SmartPtrPool<double> work(tools_, 1, __FILE__, __LINE__);
                    many = dualperturb::ManyDistinct(work.GetPtr(), n,
                                                     [&](int j) { return cost[j] * colScale(j); });
                    if (memo != nullptr) memo->SetManyDistinct(many);
                }
                if (many) return;
            }
            if (n == 0 && lev < 80) return;
        }

        // Candidates sit on a usable bound: the lower side first, else the upper side.
        enum Side { None, Lower, Upper };
        auto sideOf = [&](int j) {
            const char k = keys[j];
            if (k == TvoBndFx || kx[j] == TvoStaBa) return None;
            if ((k == TvoBndLo || k == TvoBndRa) && los[j] > -1e10) return Lower;
            if ((k == TvoBndUp || k == TvoBndRa) && ups[j] < 1e10) return Upper;
            return None;
        };
        // The lengths of the columns and of the candidates in one pass: nothing below writes
        // what either reads.
        int lmax = 0;
        int lmin = m;
        int pmax = 0;
        int pmin = m;
        for (int j = 0; j < n; ++j) {
            if (weights != nullptr) wmax = std::max(wmax, weights[j]);
            const int len = colLength(j);
            if (keys[j] != TvoBndFx && len > 2) {
                lmax = std::max(lmax, len);
                lmin = std::min(lmin, len);
            }
            if (sideOf(j) == None) continue;
            pmax = std::max(pmax, len);
            pmin = std::min(pmin, len);
        }

        // Uniform bounds and coefficients make ties likely: perturb relatively more.
        if (lev >= 50) {
            cmax = 1e-8;
            bool same = true;
            dualperturb::BoundSizes consSizes;
            dualperturb::BoundSizes varsSizes;
            auto seeItem = [&](char key, double a, double lo, double up, dualperturb::BoundSizes& sizes) {
                if (key != TvoBndFx) {
                    cmax = std::max(cmax, a);
                    if (a != 0) cmin = std::min(cmin, a);
                }
                // The sizes are read only while all are the same.
                if (!same) return;
                if (HasLower(key) && lo != 0 && lo > -1e10) sizes.See(lo, same);
                if (HasUpper(key) && up != 0 && up < 1e10) sizes.See(up, same);
            };
            for (int i = 0; i < m; ++i) {
                const double r = rowScale(i);
                seeItem(consKeys[i], std::fabs(consCost[i] * r), consLos[i] * r, consUps[i] * r, consSizes);
            }
            for (int j = 0; j < n; ++j) {
                const double q = colScale(j);
                seeItem(keys[j], std::fabs(cost[j]), los[j] * q, ups[j] * q, varsSizes);
            }
            if (same) {
                double posMin = 1e30, posMax = 0, negMin = 1e30, negMax = 0;
                const bool scaled = scaleCons != nullptr && scaleVars != nullptr;
                for (int j = 0; j < n; ++j) {
                    if (keys[j] == TvoBndFx) continue;
                    const int* idx = amatrix_->GetVecIdx(j);
                    const double* val = amatrix_->GetVecVal(j);
                    for (int e = 0, len = colLength(j); e < len; ++e) {
                        double a = val[e];
                        if (a == 0) continue;
                        if (scaled) a /= scaleCons[idx[e]] * scaleVars[j];
                        if (a > 0) {
                            posMin = std::min(posMin, a);
                            posMax = std::max(posMax, a);
                        } else {
                            negMin = std::min(negMin, -a);
                            negMax = std::max(negMax, -a);
                        }
                    }
                }
                if (negMin == negMax && posMin == posMax)
                    b = std::max(b, std::min(0.001, 0.001 * std::max(consSizes.size, varsSizes.size)));
            }
            cmax = std::min(cmax, cmin / b);
        }

        const double lengthFactor = lmax > 0 ? 3.0 / lmin : 1.0;
        if (!fakevars_->IsFakeObj()) fakevars_->SetFakeObj(nullptr);
        const double lowest = std::min(0.05 * tol, b);
        const double highest = std::min(std::max(1000 * tol, avg * b), 0.1);

        const int mid = pmax - pmin < 3 ? 0 : 3;
        const int top = mid + 10;
        if (pmin > 8)
            spread = kMultipliers[8] / kMultipliers[0];
        else if (pmin >= 6)
            spread = kMultipliers[5] / kMultipliers[0];
        else if (pmin >= 3)
            spread = kMultipliers[2] / kMultipliers[0];
        if (n == 0) return;

        const double capBase = 0.1 * cmin + 100 * tol;
        const double addend = 0.1 * cmax + 1e-9;
        int changed = 0;
        for (int j = 0; j < n; ++j) {
            if (keys[j] == TvoBndFx || kx[j] == TvoStaBa) continue;
            const double c = cost[j];
            double delta = std::min(cmax, (std::fabs(c) + addend) * b + 100 * tol);
            double cap = 0;
            const Side side = sideOf(j);
            if (side == Lower) {
                const double r1 = gen();
                const double r2 = gen();
                delta *= 0.5 * r1 + 0.5;
                cap = (0.5 * r2 + 0.5) * capBase;
            } else if (side == Upper) {
                const double r1 = gen();
                const double r2 = gen();
                delta *= -0.5 * r1 - 0.5;
                cap = (-0.5 * r2 - 0.5) * capBase;
            } else {
                delta = 0;
            }
            if (delta == 0) continue;

            int lengthClass = std::max(colLength(j) - pmin, 0);
            if (lengthClass > mid) lengthClass = std::max(mid, static_cast<int>(lengthClass * lengthFactor));
            const char type = types != nullptr ? types[j] : static_cast<char>(TvoVarTypeCont);
            if (lengthClass < mid && !dualperturb::IsIntegral(type)) continue;

            delta *= spread *
                     (lengthClass > top ? kMultipliers[10] : kMultipliers[std::max(lengthClass - mid, 0)]);
            delta = delta > 0 ? std::min(delta, cap) : std::max(delta, cap);
            // Into (lowest, highest]; an infinite amount could never shrink and is left as it is.
            if (delta != 0 && std::isfinite(delta)) {
                if (std::fabs(delta) <= lowest) {
                    do {
                        delta *= 10;
                    } while (std::fabs(delta) <= lowest);
                } else {
                    while (std::fabs(delta) > highest) delta *= 0.1;
                }
            }
            const double w = weights != nullptr ? weights[j] : 1.0;
            if (type == TvoVarTypeBin)
                delta *= 3 * w / wmax;
            else if (type == TvoVarTypeInt || type == TvoVarTypeSemiInt)
                delta *= 2 * w / wmax;
            if (c == 0 && delta > 1e-6) delta /= 10;
            if (kx[j] == TvoStaUp && delta > 0) delta = -delta;
            if (delta != 0) {
                fakevars_->SetFakeObjI(j, c + delta);
                ++changed;
            }
        }

        if (changed > 0) {
            this->log_->Logs(TvoStrInfo, LogSrcGeneral, false) << L"Perturbing the problem" << std::endl;
            simcmd_.Set(SimCmdCalcObj);
            simcmd_.Set(SimCmdCalcPrimal);
            simcmd_.Set(SimCmdCalcDual);
            simcmd_.Set(SimCmdCalcDualSlacks);
            simcmd_.Set(SimCmdCheckDualFeas);
            this->SetIsPerturbed();
        }
    }
    TVO_CATCH
}

template <class SimReal>
bool DualSimplex<SimReal>::RemovePerturb(bool /*unused*/, double tolerance) {
    TVO_TRY {
        const bool perturbed = this->GetIsPerturbed();
        const bool shifted = this->GetIsShifted();
        if (!perturbed && !shifted) return false;
        const double tol = prmdb_->GetElem(TvoPrmDbSimTolDual).Get(ParamCur);

        bool inPlace = false;
        if (!perturbed) {
            // Only shifted: take each shift out of the duals it entered, as long as the result
            // stays dual feasible.
            inPlace = true;
            // A view without an objective copy reads its table's own (finite) costs: no
            // difference to take out.
            const double* consCost = fakecons_->GetObj();
            const double* consOrg = fakecons_->GetRowColData()->GetObj();
            SimReal* duals = sol_->ModifyDualCons();
            const int consEnd = fakecons_->IsFakeObj() ? cons_ : 0;
            for (int i = 0; i < consEnd && inPlace; ++i) {
                const double delta = consCost[i] - consOrg[i];
                if (delta == 0) continue;
                duals[i] -= static_cast<SimReal>(delta);
                if (std::fabs(delta) > tolerance) inPlace = false;
            }
            const double* varsCost = fakevars_->GetObj();
            const double* varsOrg = fakevars_->GetRowColData()->GetObj();
            const char* kx = sol_->GetKx();
            SimReal* rc = inPlace && vars_ > 0 ? sol_->ModifyRc() : nullptr;
            const int varsEnd = fakevars_->IsFakeObj() ? vars_ : 0;
            for (int j = 0; j < varsEnd && inPlace; ++j) {
                const double delta = varsCost[j] - varsOrg[j];
                if (delta == 0) continue;
                rc[j] -= static_cast<SimReal>(delta);
                const SimReal d = rc[j];
                switch (kx[j]) {
                    case TvoStaBa:
                        inPlace = !(std::fabs(delta) > tolerance);
                        break;
                    case TvoStaLo:
                        inPlace = !(d < -tol);
                        break;
                    case TvoStaUp:
                        inPlace = !(d > tol);
                        break;
                    default:
                        inPlace = !(std::fabs(d) > tol);
                        break;
                }
            }
        }
        if (!inPlace) {
            simcmd_.Set(SimCmdCalcDual);
            simcmd_.Set(SimCmdCalcDualSlacks);
            simcmd_.Set(SimCmdCalcObj);
            simcmd_.Set(SimCmdCheckDualFeas);
        }
        if (perturbed) simcmd_.Set(SimCmdRemovePerturb);
        if (shifted) simcmd_.Set(SimCmdRemoveShifts);
        if (perturbed)
            this->log_->Logs(TvoStrInfo, LogSrcGeneral, false)
                << (shifted ? L"Removing perturbations and shifts" : L"Removing perturbations") << std::endl;
        fakevars_->RevertFakesObj();
        fakecons_->RevertFakesObj();
        objCopiesDue_ = false;
        this->ClearIsPerturbed();
        this->ClearIsShifted();
        return inPlace;
    }
    TVO_CATCH
}

}  // namespace tvo

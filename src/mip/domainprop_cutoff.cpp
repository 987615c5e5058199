// Domain propagation: the lattice of objective values (gcd and scale of the objective
// coefficients) and the effective cutoff lowered onto it.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "mip/domainpropagation.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/helpernum.h"
#include "tools/helpersparse.h"

namespace tvo {

double DomainPropagation::GetCutOff() {
    double c = std::min(cutOff_, cutOffUser_);
    if (c < DBL_MAX && numIntObj_ == objSupport_.size_ && IsObjCoeffInteger()) {
        const double g = objGcd_;
        const double s = objScale_;
        double step = g / s;
        double slack = std::max(1000 * tolPrim_, 0.1 * step);
        // The lattice point at or above the cutoff (a cutoff within the integrality tolerance of
        // a point counts as that point): every attainable value below the cutoff lies at least
        // one step below it, so lowering by one step never prunes a value better than the cutoff.
        const double k = std::ceil((c - objConstFixed_) * s / g - tolInt_);
        const double onLattice = objConstFixed_ + k * step;
        // Far from the offset one lattice step is below the resolution of the cutoff: keep the
        // lattice value itself.
        if (std::fabs(c) / step > 1e7 || std::fabs(c) / slack > 1e8) {
            step = 0;
            slack = 0;
        }
        c = std::min({onLattice - step + slack, cutOff_, cutOffUser_});
    }
    if (objMaxInf_ == 0) {
        const double v = objMaxFin_ + objConstFixed_;
        if (v != DBL_MAX) c = std::min(c, v + std::max(0.1, 1e-8 * std::fabs(v)));
    }
    return c;
}

bool DomainPropagation::IsObjCoeffInteger() {
    TVO_TRY {
        if (numIntegralObj_ == objSupport_.size_) {
            objScale_ = 1;
            if (objGcd_ == 0) RecalcObjGcd();
            return objGcd_ != 0;
        }
        if (objScale_ != 0) return true;
        const long long calls = StatGetInt(DomainPropStatCalled);
        const bool search = objScaleCall_ < 0 || objSupport_.size_ < 50 || (calls - objScaleCall_) % 100 == 0;
        if (!search) return false;
        if (!CanScaleObjCoeffInteger()) return false;
        if (objScale_ == 0) TVO_THROW(TvoRetPosBug);
        RecalcObjGcd();
        return objScale_ != 0;
    }
    TVO_CATCH
    return false;
}

bool DomainPropagation::CanScaleObjCoeffInteger() {
    TVO_TRY {
        if (numIntegralObj_ == objSupport_.size_) {
            if (objScale_ == 0) TVO_THROW(TvoRetPosBug);
            return true;
        }
        objScaleCall_ = StatGetInt(DomainPropStatCalled);
        work_ += objSupport_.size_;
        const double s = FindIntegralScale(objSupport_, vars_.GetObj(), MultiplierCandidateCount,
                                           MultiplierCandidates, true, 1e10, 1e-8);
        objScale_ = s > 0 ? s : 0;
        return objScale_ != 0;
    }
    TVO_CATCH
    return false;
}

void DomainPropagation::RecalcObjGcd() {
    TVO_TRY {
        if (numIntObj_ != objSupport_.size_ || objGcd_ != 0) TVO_THROW(TvoRetPosBug);
        if (objSupport_.size_ == 0) {
            objGcd_ = 1;
            return;
        }
        // At scale 1 the members' values are kept in the tree, which follows the fixings and type
        // changes since its last use; the loop's answer does not depend on the members' order
        // unless a value is 0 or outside the 32-bit range after rounding (the odd members).
        if (objScale_ == 1) {
            SyncObjGcdTree();
            if (objGcdBad_ > 0) {
                objGcd_ = 0;
                objScale_ = 0;
                return;
            }
            if (objGcdOdd_ == 0) {
                objGcd_ = objGcdTree_.Get();
                return;
            }
        }
        RecalcObjGcdByLoop();
    }
    TVO_CATCH
}

void DomainPropagation::RecalcObjGcdByLoop() {
    const double* c = vars_.GetObj();
    const char* types = vars_.GetTypes();
    for (int t = 0; t < objSupport_.size_; ++t) {
        const int j = objSupport_.items_[t];
        if (std::fabs(c[j]) <= 1e-15) {
            objGcd_ = 0;
            objScale_ = 0;
            return;
        }
        if (!IsIntegerType(types[j])) continue;
        const double v = c[j] * objScale_;
        if (!IsIntegral(v, 1e-12)) {
            objGcd_ = 0;
            objScale_ = 0;
            return;
        }
        objGcd_ = objGcd_ == 0 ? RoundHalfAway(std::fabs(v)) : Gcd(objGcd_, v);
    }
}

char DomainPropagation::ObjGcdSlot(int j, double& value) const {
    value = 0;
    if (!objSupport_.IsInVec(j)) return kObjGcdEmpty;
    const double c = vars_.GetObj()[j];
    // The loop's two ways to a gcd of 0, met in any order.
    if (std::fabs(c) <= 1e-15) return kObjGcdBad;
    if (!IsIntegerType(vars_.GetTypes()[j])) return kObjGcdEmpty;
    if (!IsIntegral(c, 1e-12)) return kObjGcdBad;
    const double r = RoundHalfAway(std::fabs(c));
    if (!(r >= 1 && r <= 2147483647.0)) return kObjGcdOdd;
    value = r;
    return kObjGcdValue;
}

void DomainPropagation::SyncObjGcdTree() {
    const int n = numVars_;
    auto count = [&](char kind, int d) {
        if (kind == kObjGcdBad) objGcdBad_ += d;
        if (kind == kObjGcdOdd) objGcdOdd_ += d;
    };
    if (!objGcdTreeOk_) {
        objGcdKind_.assign(static_cast<std::size_t>(n), kObjGcdEmpty);
        objGcdDirtyFlag_.assign(static_cast<std::size_t>(n), 0);
        objGcdDirty_.clear();
        objGcdValues_.assign(static_cast<std::size_t>(n), 0.0);
        objGcdBad_ = objGcdOdd_ = 0;
        for (int t = 0; t < objSupport_.size_; ++t) {
            const int j = objSupport_.items_[t];
            objGcdKind_[j] = ObjGcdSlot(j, objGcdValues_[j]);
            count(objGcdKind_[j], 1);
        }
        objGcdTree_.Reset(n);
        objGcdTree_.Assign(objGcdValues_.data());
        objGcdTreeOk_ = true;
        return;
    }
    for (const int j : objGcdDirty_) {
        objGcdDirtyFlag_[j] = 0;
        double v = 0;
        const char kind = ObjGcdSlot(j, v);
        count(objGcdKind_[j], -1);
        count(kind, 1);
        objGcdKind_[j] = kind;
        objGcdTree_.Set(j, v);
    }
    objGcdDirty_.clear();
}

}  // namespace tvo

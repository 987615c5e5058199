// Lifting of the simple generalised flow cover inequality: the sequence of large capacities, its
// prefix sums, the split index and the two superadditive lifting functions.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "cuts/flow.h"
#include "cuts/flow_items.h"

namespace tvo {

bool FlowCover::LiftPositive(double& alpha, double& betaOut, int r, const double* M, double m, double lambda,
                             double y, double x, double D) const {
    alpha = 0;
    betaOut = 0;
    if (m > M[r] - lambda + eps) {
        const double term = M[r] - r * lambda;
        if (m < D - eps && m > M[r] - lambda && m <= M[r] && y - x * term > 0) {
            alpha = 1;
            betaOut = term;
            return true;
        }
        return false;
    }
    for (int i = 1; i <= r; ++i) {
        if (!(M[i] - lambda < m && m <= M[i])) continue;
        const double term = M[i] - i * lambda;
        if (y - x * term > 0) {
            alpha = 1;
            betaOut = term;
            return true;
        }
        return false;
    }
    return false;
}

void FlowCover::LiftNegative(double& f, int t, int r, const double* M, const double* rho, double z, double D,
                             double lambda, double delta) {
    f = 0;
    if (z > D) {
        f = z - M[r] + r * lambda;
        return;
    }
    for (int i = 0; i < t; ++i)
        if (M[i] <= z && z <= M[i + 1] - lambda) {
            f = i * lambda;
            return;
        }
    for (int i = 1; i < t; ++i)
        if (M[i] - lambda <= z && z <= M[i]) {
            f = z - M[i] + i * lambda;
            return;
        }
    for (int i = t; i < r; ++i)
        if (M[i] - lambda <= z && z <= M[i] - lambda + delta + rho[i]) {
            f = z - M[i] + i * lambda;
            return;
        }
    for (int i = t; i < r; ++i)
        if (M[i] - lambda + delta + rho[i] <= z && z <= M[i + 1] - lambda) {
            f = i * lambda;
            return;
        }
    if (M[r] - lambda <= z && z <= D) f = z - M[r] + r * lambda;
}

bool FlowCover::Lift(Items& it, int n, double lambda, double ml, double small, int bigCount, double d0,
                     double& beta, double& violation) {
    std::vector<std::pair<int, double>> big;
    for (int k = 0; k < n; ++k)
        if ((it.sign[k] > 0 && it.label[k] == 1) || it.label[k] == 3) big.emplace_back(k, it.u[k]);
    std::sort(big.begin(), big.end(), [](const std::pair<int, double>& a, const std::pair<int, double>& b) {
        return a.second > b.second;
    });
    std::vector<double> s;
    for (const auto& p : big) {
        if (!(p.second > lambda)) break;
        s.push_back(p.second);
        it.label[p.first] = it.label[p.first] == 3 ? 4 : 2;
    }
    const int r = static_cast<int>(s.size());
    if (r == 0 || bigCount == 0) return false;
    for (int k = 0; k < n; ++k) it.label[k] = it.label[k] == 2 ? 1 : (it.label[k] >= 3 ? 0 : it.label[k]);
    int t = r;
    for (int i = 0; i < r; ++i)
        if (s[i] < ml) {
            t = i;
            break;
        }
    std::vector<double> M(static_cast<size_t>(r) + 1, 0.0);
    for (int i = 0; i < r; ++i) M[i + 1] = M[i] + s[i];
    if (M[r] > 1e20) return false;
    const double delta = std::min(small, lambda);
    std::vector<double> rho(static_cast<size_t>(r), 0.0);
    for (int i = t; i < r; ++i) rho[i] = std::max(0.0, s[i] - (ml - lambda + delta));

    auto currentViolation = [&]() {
        double v = 0;
        for (int k = 0; k < n; ++k) v += it.cy[k] * it.y[k] + it.cx[k] * it.xbar[k];
        return v - beta;
    };
    violation = currentViolation();
    if (std::fabs(violation) > tolViol) {
        const double D = d0 + beta;
        // Every breakpoint of the negative lifting function and the excess come from sums of the
        // row's capacities, so a capacity that equals a breakpoint can read just above it after
        // rounding; where delta + rho[i] is 0 the function jumps there by up to lambda, and a value
        // from the wrong side of the jump cuts off feasible points (one S+ item, the largest of the
        // sequence, against one S- item on a zero right-hand side puts the S- capacity at
        // M[1] - lambda, where the value is 0, and read just above it the item is lifted by
        // lambda). A smaller lifting value is always valid, so the function is also read a little
        // below the capacity, far beyond the rounding of those sums, and the lower value is kept.
        double magnitude = 1 + std::fabs(d0);
        for (int k = 0; k < n; ++k)
            if (it.u[k] < 1e30) magnitude += it.u[k];
        const double below = 1e-9 * magnitude;
        for (int k = 0; k < n; ++k) {
            if (it.sign[k] > 0 && it.label[k] != 1) {
                double alpha = 0, betaOut = 0;
                LiftPositive(alpha, betaOut, r, M.data(), it.u[k], lambda, it.y[k], it.xbar[k], D);
                it.cy[k] = alpha;
                it.cx[k] = -betaOut;
            } else if (it.sign[k] < 0 && it.label[k] == 1) {
                double f = 0, fBelow = 0;
                LiftNegative(f, t, r, M.data(), rho.data(), it.u[k], D, lambda, delta);
                LiftNegative(fBelow, t, r, M.data(), rho.data(), it.u[k] - below, D, lambda, delta);
                f = std::min(f, fBelow);
                if (f > eps) {
                    beta -= f;
                    it.cx[k] = -f;
                }
            }
        }
        violation = currentViolation();
    }
    return violation > tolViol;
}

}  // namespace tvo

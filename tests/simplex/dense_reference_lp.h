// A small dense reference solver for linear programs, independent of the library: a two-phase
// bounded-variable primal simplex with Bland's rule, in long double, on
//     min c^T x + rowC^T s + c0  subject to  s = A x,  rowLo <= s <= rowUp,  colLo <= x <= colUp.
// Bounds at or beyond 1e30 in magnitude count as infinite. Meant for programs of a few rows and
// columns; every basis is solved from scratch.
#ifndef TVO_TESTS_SIMPLEX_DENSE_REFERENCE_LP_H
#define TVO_TESTS_SIMPLEX_DENSE_REFERENCE_LP_H

#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tvo {
namespace refsolver {

// The vectors must have the sizes given by m and n, since the solver indexes them directly. Only
// rowC may be left empty.
struct DenseLp {
    int m = 0;
    int n = 0;
    std::vector<std::vector<double>> a;  // m rows of n entries
    std::vector<double> c;               // n costs
    std::vector<double> rowC;            // m costs of the row activities (empty: none)
    double c0 = 0;
    std::vector<double> rowLo, rowUp, colLo, colUp;
};

enum class RefStatus { Optimal, Infeasible, Unbounded };

// The objective and both vectors are filled only when the status is Optimal. Otherwise obj stays 0
// and x and s stay empty.
struct RefResult {
    RefStatus status = RefStatus::Infeasible;
    long double obj = 0;
    std::vector<long double> x;  // n column values
    std::vector<long double> s;  // m row activities
};

// Turning large bounds into real infinities lets the solver test them with isfinite.
inline long double RefBound(double b) {
    const long double inf = std::numeric_limits<long double>::infinity();
    if (b >= 1e30) return inf;
    if (b <= -1e30) return -inf;
    return b;
}

// Solves M z = b (n by n, row-major) by elimination with partial pivoting; false when singular.
inline bool RefSolve(std::vector<long double> mat, std::vector<long double>& b) {
    // On entry b is the right-hand side, on success the solution. The matrix is taken by value
    // because elimination overwrites it.
    const int n = static_cast<int>(b.size());
    for (int c = 0; c < n; ++c) {
        int piv = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(mat[r * n + c]) > std::fabs(mat[piv * n + c])) piv = r;
        // Even the largest candidate in this column is practically zero, so the matrix counts as
        // singular. By then b may already be partly changed.
        if (std::fabs(mat[piv * n + c]) < 1e-14L) return false;
        for (int k = 0; k < n; ++k) std::swap(mat[c * n + k], mat[piv * n + k]);
        std::swap(b[c], b[piv]);
        for (int r = c + 1; r < n; ++r) {
            const long double f = mat[r * n + c] / mat[c * n + c];
            if (f == 0) continue;
            for (int k = c; k < n; ++k) mat[r * n + k] -= f * mat[c * n + k];
            b[r] -= f * b[c];
        }
    }
    // Back substitution runs upwards, so each b[k] with k > c already holds a solved value.
    for (int c = n - 1; c >= 0; --c) {
        long double s = b[c];
        for (int k = c + 1; k < n; ++k) s -= mat[c * n + k] * b[k];
        b[c] = s / mat[c * n + c];
    }
    return true;
}

// Items 0..n-1 are the columns, n..n+m-1 the row slacks (column -e_i, A x - s = 0),
// n+m..n+2m-1 the phase-one artificials (column sigma_i e_i).
class BoundedSimplex {
public:
    // Sets up a start that satisfies every equation: columns and slacks rest at a bound, and one
    // basic artificial per row takes up the remaining error.
    explicit BoundedSimplex(const DenseLp& lp) : lp_(lp), m_(lp.m), n_(lp.n), items_(lp.n + 2 * lp.m) {
        lo_.resize(items_);
        up_.resize(items_);
        val_.assign(items_, 0);
        sigma_.assign(m_, 1);
        for (int j = 0; j < n_; ++j) {
            lo_[j] = RefBound(lp.colLo[j]);
            up_[j] = RefBound(lp.colUp[j]);
        }
        for (int i = 0; i < m_; ++i) {
            lo_[n_ + i] = RefBound(lp.rowLo[i]);
            up_[n_ + i] = RefBound(lp.rowUp[i]);
            lo_[n_ + m_ + i] = 0;
            up_[n_ + m_ + i] = std::numeric_limits<long double>::infinity();
        }
        // Nonbasic items start at the lower bound if it is finite, else at the upper one, and free
        // items start at 0.
        for (int k = 0; k < n_ + m_; ++k)
            val_[k] = std::isfinite(lo_[k]) ? lo_[k] : (std::isfinite(up_[k]) ? up_[k] : 0);
        for (int i = 0; i < m_; ++i) {
            // The residual A x - s of row i must be cancelled by sigma_i times a nonnegative
            // artificial. For r = 3 that is sigma -1 and value 3, for r = -2 sigma 1 and value 2.
            // The starting basis is thus diagonal with entries of 1 or -1 and cannot be singular.
            long double r = -val_[n_ + i];
            for (int j = 0; j < n_; ++j) r += lp.a[i][j] * val_[j];
            sigma_[i] = r > 0 ? -1 : 1;
            val_[n_ + m_ + i] = std::fabs(r);
            basic_.push_back(n_ + m_ + i);
        }
        isBasic_.assign(items_, false);
        for (int k : basic_) isBasic_[k] = true;
    }

    // Phase one minimises the sum of the artificials. If that reaches zero, phase two continues
    // from the same basis with the real costs.
    RefResult Run() {
        RefResult res;
        std::vector<long double> cost(items_, 0);
        for (int i = 0; i < m_; ++i) cost[n_ + m_ + i] = 1;
        // The phase-one cost is a sum of values kept at or above 0, so it has a lower limit and an
        // unbounded result can only mean an internal error.
        if (Iterate(cost)) throw std::logic_error("phase one cannot be unbounded");
        long double infeas = 0;
        for (int i = 0; i < m_; ++i) infeas += val_[n_ + m_ + i];
        if (infeas > 1e-9L) return res;
        // Artificials may still be basic at zero. An upper bound of 0 keeps them from growing
        // again in phase two.
        for (int i = 0; i < m_; ++i) up_[n_ + m_ + i] = 0;
        for (int j = 0; j < n_; ++j) cost[j] = lp_.c[j];
        for (int i = 0; i < m_; ++i) {
            cost[n_ + i] = lp_.rowC.empty() ? 0 : lp_.rowC[i];
            cost[n_ + m_ + i] = 0;
        }
        if (Iterate(cost)) {
            res.status = RefStatus::Unbounded;
            return res;
        }
        res.status = RefStatus::Optimal;
        res.obj = lp_.c0;
        for (int j = 0; j < n_; ++j) {
            res.x.push_back(val_[j]);
            res.obj += lp_.c[j] * val_[j];
        }
        for (int i = 0; i < m_; ++i) {
            res.s.push_back(val_[n_ + i]);
            if (!lp_.rowC.empty()) res.obj += lp_.rowC[i] * val_[n_ + i];
        }
        return res;
    }

private:
    // Entry in row i of item k's column. Slacks and artificials are computed here, so no matrix is
    // stored for them.
    long double Col(int k, int i) const {
        if (k < n_) return lp_.a[i][k];
        if (k < n_ + m_) return k - n_ == i ? -1.0L : 0.0L;
        return k - n_ - m_ == i ? static_cast<long double>(sigma_[i]) : 0.0L;
    }

    // Runs to optimality for the given costs; true when an unbounded direction is met.
    bool Iterate(const std::vector<long double>& cost) {
        const long double eps = 1e-11L;
        for (int iter = 0; iter < 100000; ++iter) {
            // Row p of bt is the column of basic item p, the transposed basis. Solving with the
            // basic costs gives the row prices y.
            std::vector<long double> bt(m_ * m_), y(m_);
            for (int p = 0; p < m_; ++p) {
                for (int i = 0; i < m_; ++i) bt[p * m_ + i] = Col(basic_[p], i);
                y[p] = cost[basic_[p]];
            }
            if (!RefSolve(bt, y)) throw std::logic_error("singular basis");
            int q = -1;
            int dir = 0;
            // Bland's rule takes the first item that can improve, hence the lowest index. Together
            // with the tie-break in the ratio test it prevents cycling at degenerate points.
            for (int k = 0; k < items_ && q < 0; ++k) {
                if (isBasic_[k]) continue;
                // Reduced cost of item k. A negative one calls for raising the item and a positive
                // one for lowering it, each only if there is room. A fixed item has none and never
                // enters.
                long double d = cost[k];
                for (int i = 0; i < m_; ++i) d -= Col(k, i) * y[i];
                if (d < -eps && val_[k] < up_[k] - eps) {
                    q = k;
                    dir = 1;
                } else if (d > eps && val_[k] > lo_[k] + eps) {
                    q = k;
                    dir = -1;
                }
            }
            if (q < 0) return false;
            std::vector<long double> b(m_ * m_), w(m_);
            for (int i = 0; i < m_; ++i) {
                for (int p = 0; p < m_; ++p) b[i * m_ + p] = Col(basic_[p], i);
                w[i] = Col(q, i);
            }
            if (!RefSolve(b, w)) throw std::logic_error("singular basis");
            // The step is first limited by the entering item's own range. If no basic item blocks
            // earlier, leave stays -1 and the item moves to its other bound with the basis
            // unchanged.
            long double t = up_[q] - lo_[q];
            int leave = -1;
            long double leaveBound = 0;
            for (int p = 0; p < m_; ++p) {
                const int k = basic_[p];
                // Change of this basic item per unit of step. With w = 2 and dir = 1 it is -2, so
                // a value of 5 above a lower bound of 1 allows a step of 2.
                const long double delta = -w[p] * dir;
                long double tp = std::numeric_limits<long double>::infinity();
                long double bound = 0;
                if (delta < -eps && std::isfinite(lo_[k])) {
                    // Rounding can put a value slightly beyond its bound. The clamp at zero
                    // prevents a negative step.
                    tp = std::max(0.0L, (val_[k] - lo_[k]) / -delta);
                    bound = lo_[k];
                } else if (delta > eps && std::isfinite(up_[k])) {
                    tp = std::max(0.0L, (up_[k] - val_[k]) / delta);
                    bound = up_[k];
                }
                // Among basic items that block at the same step, the lowest item index leaves. On
                // a tie with the entering item's own range, the basis stays as it is.
                if (tp < t || (tp == t && leave >= 0 && k < basic_[leave])) {
                    t = tp;
                    leave = p;
                    leaveBound = bound;
                }
            }
            // Neither the entering item nor any basic one limits the step, so the cost falls
            // forever.
            if (!std::isfinite(t)) return true;
            val_[q] += dir * t;
            for (int p = 0; p < m_; ++p) val_[basic_[p]] += -w[p] * dir * t;
            if (leave >= 0) {
                // Set to the exact bound, so that rounding in the update above does not stay in a
                // nonbasic value.
                val_[basic_[leave]] = leaveBound;
                isBasic_[basic_[leave]] = false;
                isBasic_[q] = true;
                basic_[leave] = q;
            }
        }
        throw std::logic_error("no convergence");
    }

    // Held by reference, so the program must outlive the solver.
    const DenseLp& lp_;
    int m_;
    int n_;
    int items_;
    std::vector<long double> lo_, up_, val_;
    std::vector<int> sigma_;
    std::vector<int> basic_;
    std::vector<bool> isBasic_;
};

// Builds a new solver for each call, since a run changes bounds, values and basis. A
// std::logic_error from a singular basis or from missing convergence reaches the caller.
inline RefResult SolveReference(const DenseLp& lp) {
    BoundedSimplex s(lp);
    return s.Run();
}

}  // namespace refsolver
}  // namespace tvo

#endif  // TVO_TESTS_SIMPLEX_DENSE_REFERENCE_LP_H

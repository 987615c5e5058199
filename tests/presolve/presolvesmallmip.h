// Small pure-integer problems as plain data, and their optimum by enumeration of every integral
// point within the column bounds.
#ifndef TVO_TESTS_PRESOLVE_PRESOLVESMALLMIP_H
#define TVO_TESTS_PRESOLVE_PRESOLVESMALLMIP_H

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "tools/helperbounds.h"
#include "transform/lptestproblem.h"

namespace tvo {

// The matrix is row first, a[i][j], with one type per column. Costs sit in the obj field of cols
// and are minimized by Enumerate; the obj of a row is not read there.
struct SmallMip {
    std::vector<LpItem> rows, cols;
    Dense a;
    std::vector<char> types;
    double objConst = 0;
};

// If no point is feasible, obj stays infinite and x stays empty, so feasible must be read first.
struct Enumerated {
    bool feasible = false;
    double obj = std::numeric_limits<double>::infinity();
    std::vector<double> x;
};

// Only sides the key has are tested; a free item accepts any value.
inline bool WithinItem(const LpItem& it, double v, double tol) {
    if (HasLoBound(it.key) && v < it.lo - tol) return false;
    if (HasUpBound(it.key) && v > it.up + tol) return false;
    return true;
}

// Every integral point within the column bounds; the best one that meets every row.
inline Enumerated Enumerate(const SmallMip& p) {
    Enumerated best;
    const std::size_t n = p.cols.size();
    std::vector<double> lo(n), up(n), x(n);
    for (std::size_t j = 0; j < n; ++j) {
        const LpItem& c = p.cols[j];
        // Rounds inward to the integers in range: [0.7, 3.4] becomes 1 to 3. The 1e-9 keeps an
        // integer that a bound misses by rounding. Both lo and up are read for every key but the
        // free one, so other columns need two finite bounds.
        lo[j] = std::ceil(c.lo - 1e-9);
        up[j] = std::floor(c.up + 1e-9);
        if (c.key == TvoBndFr) {  // binaries only: their type bounds them
            lo[j] = 0;
            up[j] = 1;
        }
        // No integer fits this column, so the whole problem is infeasible.
        if (lo[j] > up[j]) return best;
        x[j] = lo[j];
    }
    for (;;) {
        bool ok = true;
        for (std::size_t i = 0; i < p.rows.size() && ok; ++i) {
            double s = 0, scale = 1;
            for (std::size_t j = 0; j < n; ++j) {
                s += p.a[i][j] * x[j];
                // The row tolerance grows with the largest coefficient, but is never below 1e-9: a
                // coefficient of 12 gives 1.2e-8.
                scale = std::max(scale, std::fabs(p.a[i][j]));
            }
            ok = WithinItem(p.rows[i], s, 1e-9 * scale);
        }
        if (ok) {
            double obj = p.objConst;
            for (std::size_t j = 0; j < n; ++j) obj += p.cols[j].obj * x[j];
            // The first feasible point always passes, since best.obj starts infinite. Among points
            // of equal objective the earliest one is kept, so x need not be the only optimum.
            if (obj < best.obj - 1e-12) {
                best.feasible = true;
                best.obj = obj;
                best.x = x;
            }
        }
        // Counts like an odometer with column 0 fastest: two binaries give (0,0), (1,0), (0,1),
        // (1,1). Columns at their upper bound go back to lo, and the next one moves up by 1. When
        // all have wrapped, every point has been seen; with no columns the single empty point is
        // tested once.
        std::size_t j = 0;
        while (j < n && x[j] >= up[j]) {
            x[j] = lo[j];
            ++j;
        }
        if (j == n) break;
        x[j] += 1;
    }
    return best;
}

// Integer and binary columns of range at most 3 (now and then fractional bounds, or a free binary),
// rows through a feasible point with random keys, scales and orientations.
inline SmallMip RandomSmallMip(std::mt19937& rng) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // Yields 0 to k - 1; the modulo catches a product that rounds up to k.
    auto pick = [&](int k) { return static_cast<int>(u(rng) * k) % k; };
    SmallMip p;
    const int n = 1 + pick(8), m = 1 + pick(8);
    std::vector<double> x0;
    const double scales[] = {1, 2, 0.5, -1, -3, 0.25, 4, -0.5};
    for (int j = 0; j < n; ++j) {
        const bool binary = u(rng) < 0.3;
        const double c = (pick(7) - 3) * (u(rng) < 0.3 ? 0.5 : 1.0);
        if (binary) {
            p.types.push_back(TvoVarTypeBin);
            const bool free = u(rng) < 0.3;
            p.cols.push_back({free ? TvoBndFr : TvoBndRa, 0, 1, c});
            x0.push_back(pick(2));
            continue;
        }
        p.types.push_back(TvoVarTypeInt);
        // At most four integers per column and eight columns, so Enumerate visits at most 65536
        // points.
        const double lo = pick(5) - 2, range = 1 + pick(3);
        const bool fractional = u(rng) < 0.3;
        // The fractional bounds add no integer point: lo 1 and range 2 give [0.7, 3.4], which
        // still holds 1, 2 and 3.
        p.cols.push_back(
            {TvoBndRa, fractional ? lo - 0.3 : lo, fractional ? lo + range + 0.4 : lo + range, c});
        x0.push_back(lo + pick(static_cast<int>(range) + 1));
    }
    p.a.assign(static_cast<std::size_t>(m), std::vector<double>(static_cast<std::size_t>(n), 0.0));
    const TvoBoundKey keys[] = {TvoBndLo, TvoBndUp, TvoBndRa, TvoBndFx};
    for (int i = 0; i < m; ++i) {
        const double f = scales[pick(8)];
        double s = 0;
        for (int j = 0; j < n; ++j) {
            if (u(rng) < 0.4) continue;
            const double a = pick(7) - 3;
            p.a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = a * f;
            // Sums the row at x0 before the factor f; the sides are built around s and scaled
            // afterwards, in step with the entries.
            s += a * x0[static_cast<std::size_t>(j)];
        }
        TvoBoundKey key = keys[pick(4)];
        // Slack now and then fractional; an equality off the point now and then (often infeasible).
        double lo = s - pick(3) - (u(rng) < 0.3 ? 0.5 : 0), up = s + pick(3) + (u(rng) < 0.3 ? 0.5 : 0);
        // Unscaled coefficients and x are integral, so an equality moved by 0.5 cannot be met by
        // any integral point.
        if (key == TvoBndFx) lo = up = u(rng) < 0.2 ? s + 0.5 : s;
        lo *= f;
        up *= f;
        // A negative factor turns the row around: [1, 4] times -3 is [-3, -12], swapped to [-12,
        // -3], and a one-sided key changes sides too.
        if (f < 0) {
            std::swap(lo, up);
            if (key == TvoBndLo)
                key = TvoBndUp;
            else if (key == TvoBndUp)
                key = TvoBndLo;
        }
        p.rows.push_back({key, lo, up, 0});
    }
    // A negative factor reverses which points are good; the constant set below is not scaled.
    const double objScale = u(rng) < 0.5 ? 1 : scales[pick(8)] * 3;
    for (LpItem& c : p.cols) c.obj *= objScale;
    p.objConst = pick(10);
    return p;
}

}  // namespace tvo

#endif  // TVO_TESTS_PRESOLVE_PRESOLVESMALLMIP_H

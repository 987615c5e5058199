// Small pure-integer problems as plain data, and their optimum by enumeration of every integral
// point within the column bounds.
#ifndef TVO_TESTS_PRESOLVE_PRESOLVESMALLMIP_H
#define TVO_TESTS_PRESOLVE_PRESOLVESMALLMIP_H

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "tools/helperbounds.h"
#include "transform/lptestproblem.h"

namespace tvo {

struct SmallMip {
    std::vector<LpItem> rows, cols;
    Dense a;
    std::vector<char> types;
    double objConst = 0;
};

struct Enumerated {
    bool feasible = false;
    double obj = std::numeric_limits<double>::infinity();
    std::vector<double> x;
};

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
        lo[j] = std::ceil(c.lo - 1e-9);
        up[j] = std::floor(c.up + 1e-9);
        if (c.key == TvoBndFr) {  // binaries only: their type bounds them
            lo[j] = 0;
            up[j] = 1;
        }
        if (lo[j] > up[j]) return best;
        x[j] = lo[j];
    }
    for (;;) {
        bool ok = true;
        for (std::size_t i = 0; i < p.rows.size() && ok; ++i) {
            double s = 0, scale = 1;
            for (std::size_t j = 0; j < n; ++j) {
                s += p.a[i][j] * x[j];
                scale = std::max(scale, std::fabs(p.a[i][j]));
            }
            ok = WithinItem(p.rows[i], s, 1e-9 * scale);
        }
        if (ok) {
            double obj = p.objConst;
            for (std::size_t j = 0; j < n; ++j) obj += p.cols[j].obj * x[j];
            if (obj < best.obj - 1e-12) {
                best.feasible = true;
                best.obj = obj;
                best.x = x;
            }
        }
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

}  // namespace tvo

#endif  // TVO_TESTS_PRESOLVE_PRESOLVESMALLMIP_H

// The widest open integer item of a node, for a split at a point.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/helperbounds.h"
#include "tree/openintegeritem.h"

namespace tvo {

// Constraints are visited before variables and share one best width, so a variable wins only when
// strictly wider. split is written only on a hit and keeps the caller's value when -1 is returned.
int WidestOpenIntegerItem(int numCons, int numVars, const RowColData& cons, const RowColData& vars,
                          const Sol<double>& point, double tolFeas, double& split) {
    int best = -1;
    double bestWidth = 0.0;
    auto visit = [&](int n, const RowColData& items, const double* values, int offset) {
        const char* types = items.GetTypes();
        const char* keys = items.GetKeys();
        const double* los = items.GetLos();
        const double* ups = items.GetUps();
        for (int i = 0; i < n; ++i) {
            if (!IsIntegerType(types[i]) || keys[i] == TvoBndFx) continue;
            const bool hasLo = HasLoBound(keys[i]);
            const bool hasUp = HasUpBound(keys[i]);
            // The tolerance keeps a slightly-off bound from losing an integer: with tolFeas 1e-6,
            // a lower bound of 2.0000001 gives 2, not 3.
            const double lo = std::ceil(los[i] - tolFeas);
            const double up = std::floor(ups[i] + tolFeas);
            const double width = hasLo && hasUp ? up - lo : DBL_MAX;
            if (!(width >= 1.0) || !(width > bestWidth)) continue;
            double s = std::round(values[i]);
            // For the domain 2 to 5, a value of 5 becomes 4 and a value of 1 becomes 2. As the
            // width is at least 1, lo never exceeds up - 1.
            if (hasUp) s = std::min(s, up - 1.0);
            if (hasLo) s = std::max(s, lo);
            best = offset + i;
            bestWidth = width;
            split = s;
        }
    };
    visit(numCons, cons, point.GetXs(), 0);
    visit(numVars, vars, point.GetXx(), numCons);
    return best;
}

}  // namespace tvo

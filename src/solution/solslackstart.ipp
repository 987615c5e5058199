// Solution record: the all-slack start basis. Included by sol.cpp only.
#include <cmath>
#include <cstddef>

#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"

namespace tvo {

// Every constraint basic with its slack; every variable non-basic at the bound its bound key
// names (a range at the bound of smaller magnitude, the upper one on a tie), a free one
// super-basic at 0. Values of variables with an unknown bound key stay as they are.
template <class SolReal>
void Sol<SolReal>::SetDefaultSolution(const RowColData& cons, const RowColData& vars) {
    TVO_TRY {
        const int m = numCons_;
        const int n = numVars_;
        TVO_DEBUG_ASSERT(cons.n_ >= m && vars.n_ >= n);
        TVO_DEBUG_ASSERT(ks_.size() >= static_cast<std::size_t>(m) &&
                         kx_.size() >= static_cast<std::size_t>(n));
        const double* slackCost = cons.GetObj();
        for (int i = 0; i < m; ++i) {
            ks_[i] = TvoStaBa;
            xb_[i] = 0;
            // 0 - c rather than -c, so that a zero cost gives +0.
            dualCons_[i] = SolReal(0) - slackCost[i];
            y_[i] = 0;
            basisHead_[i] = i;
        }
        const char* bnd = vars.GetKeys();
        const double* lo = vars.GetLos();
        const double* up = vars.GetUps();
        for (int j = 0; j < n; ++j) {
            switch (bnd[j]) {
                case TvoBndLo:
                    kx_[j] = TvoStaLo;
                    xx_[j] = lo[j];
                    break;
                case TvoBndUp:
                    kx_[j] = TvoStaUp;
                    xx_[j] = up[j];
                    break;
                case TvoBndRa:
                    if (std::fabs(lo[j]) < std::fabs(up[j])) {
                        kx_[j] = TvoStaLo;
                        xx_[j] = lo[j];
                    } else {
                        kx_[j] = TvoStaUp;
                        xx_[j] = up[j];
                    }
                    break;
                case TvoBndFx:
                    kx_[j] = TvoStaFx;
                    xx_[j] = lo[j];
                    break;
                case TvoBndFr:
                    kx_[j] = TvoStaSb;
                    xx_[j] = 0;
                    break;
                default:
                    kx_[j] = TvoStaUn;
                    break;
            }
        }
        // The keys changed: the key list and the statistics no longer describe them.
        if (m + n > 0) InvalidateCaches();
    }
    TVO_CATCH
}

}  // namespace tvo

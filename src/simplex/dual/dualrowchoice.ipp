// The row choices of both selectors: a randomised, possibly partial scan of the candidate list in
// which every merit is perturbed a little, and the row returned by the previous call competes with
// the dual tolerance instead of its merit. Included by rowselectors.cpp only.
#include "simplex/dual/dualappsteep.h"
#include "simplex/dual/dualrowchoice.h"
#include "simplex/dual/dualsteep.h"
#include "simplex/dual/rowselectorcommon.h"
#include "simplex/lu/lu.h"
#include "tools/exc.h"
#include "tools/randomgenerator.h"
#include "tools/tools.h"

namespace tvo {

// ---- Steepest edge: the heap's top, or the first scanned row that beats a randomised copy of
// the top merit ----

template <class SimReal>
int SelectSteepesteEdge<SimReal>::SelectRow() {
    TVO_TRY {
        const double u0 = tools_->GetGenerator()();
        return ScanWithChosenIterator<Item>(*this, candidates_.size_, u0);
    }
    TVO_CATCH
}

template <class SimReal>
template <class iteratortype>
int SelectSteepesteEdge<SimReal>::SelectRowIntern() {
    TVO_TRY {
        int result = -1;
        if (heap_.Size() > 0) {
            long double top;
            heap_.Top(result, top);
            const int n = candidates_.size_;
            const double density = rowselect::FactorDensity(*lu_, cons_);
            if (!SteepEdgeScans(density)) {
                // A very sparse factor: no scan, so no chunk order either; the generator still
                // makes the draws that building the iterator would.
                iteratortype::SkipDraws(n, tools_);
                return result;
            }
            iteratortype it(candidates_.items_, n, tools_);
            const int limit = SteepEdgeScanLimit(density, n);
            const double u1 = tools_->GetGenerator()();
            const double u2 = tools_->GetGenerator()();
            if (n > 0) {
                const double threshold = static_cast<double>(top * static_cast<long double>(1 + 0.02 * u1) *
                                                             static_cast<long double>(0.95 + 0.05 * u2));
                long double best = 0;
                int bestrow = -1;
                for (int k = 0; !it.IsEnd(); ++k, it.Next()) {
                    const int r = it.Current().idx;
                    SimReal v = it.Current().val;
                    if (r == lastselectedrow_) {
                        v = static_cast<SimReal>(toldual_);
                        --k;  // the remembered row does not count toward the limit
                    }
                    const SimReal s = v * static_cast<SimReal>(1 + 0.02 * tools_->GetGenerator()());
                    if (s > best) {
                        best = s;
                        bestrow = r;
                    }
                    if (bestrow >= 0 && (k > limit || best > threshold)) break;
                }
                if (bestrow >= 0 && best > threshold) result = bestrow;
            }
        }
        lastselectedrow_ = result;
        return result;
    }
    TVO_CATCH
}

// ---- Approximate steepest edge: the best row of the scan ----

template <class SimReal>
int SelectAppSteepesteEdge<SimReal>::SelectRow() {
    TVO_TRY {
        const double u0 = tools_->GetGenerator()();
        return ScanWithChosenIterator<Item>(*this, candidates_.size_, u0);
    }
    TVO_CATCH
}

template <class SimReal>
template <class iteratortype>
int SelectAppSteepesteEdge<SimReal>::SelectRowIntern() {
    TVO_TRY {
        const int n = candidates_.size_;
        iteratortype it(candidates_.items_, n, tools_);
        long double best = 0;
        int bestrow = -1;
        const int limit = AppSteepEdgeScanLimit(rowselect::FactorDensity(*lu_, cons_), n);
        for (int k = 0; !it.IsEnd(); ++k, it.Next()) {
            const int r = it.Current().idx;
            SimReal v = it.Current().val;
            if (r == lastselectedrow_) {
                v = static_cast<SimReal>(toldual_);
                --k;  // the remembered row does not count toward the limit
            }
            const SimReal s = v * static_cast<SimReal>(1 + 0.05 * tools_->GetGenerator()());
            if (s > best) {
                best = s;
                bestrow = r;
            }
            if (bestrow >= 0 && k > limit) break;
        }
        lastselectedrow_ = bestrow;
        return bestrow;
    }
    TVO_CATCH
}

}  // namespace tvo

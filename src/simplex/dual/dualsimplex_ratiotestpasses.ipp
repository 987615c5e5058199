// DualSimplex: the second pass of the ratio test, which chooses among the recorded candidates
// whose ratio does not exceed the Harris bound. Included by dualsimplex.cpp only.
//
// Large pivots are preferred, each boosted by a random factor; most of the time the choice is
// then replaced by the candidate with the shortest column or the largest pivot per entry, when
// its pivot is not too small next to the large-pivot choice. One draw per record, two more at
// the end of a non-ranged call that found all three winners.
#include <algorithm>

#include "simplex/dual/dualsimplex.h"
#include "simplex/dual/ratiotestscore.ipp"
#include "simplex/storedvectors.h"
#include "tools/exc.h"
#include "tools/randomgenerator.h"
#include "tools/tools.h"

namespace tvo {

template <class SimReal>
void DualSimplex<SimReal>::SelectColumnNonranged(int& best, SimReal& pivotEnter, SimReal& score,
                                                 SimReal bound, SimReal& theta, int count,
                                                 const IdxTriplet<SimReal>* list) {
    TVO_TRY {
        RatioWinner<SimReal> w1{best, pivotEnter, score, theta};
        RatioWinner<SimReal> w2;
        RatioWinner<SimReal> w3;
        Tools::Generator& gen = tools_->GetGenerator();
        const int* colLength = vars_ > 0 ? ReadStoredVectors(*amatrix_).size : nullptr;
        for (int t = 0; t < count; ++t) {
            const IdxTriplet<SimReal>& rec = list[t];
            const double u = gen();
            if (!(rec.val1 <= bound)) continue;
            const int item1 = rec.idx < 0 ? -rec.idx : rec.idx;
            const int length = item1 <= cons_ ? 1 : colLength[item1 - cons_ - 1];
            const RatioScores<SimReal> sc =
                ScoreCandidate<SimReal>(rec.val2 < 0 ? -rec.val2 : rec.val2, length, u);
            w1.Offer(item1, rec.val2, sc.magnitude, rec.val1);
            w2.Offer(item1, rec.val2, sc.sparsity, rec.val1);
            w3.Offer(item1, rec.val2, sc.balance, rec.val1);
        }
        if (w1.item >= 0 && w2.item >= 0 && w3.item >= 0) PickFinalWinner(gen, w1, w2, w3);
        best = w1.item;
        pivotEnter = w1.alpha;
        score = w1.score;
        theta = w1.theta;
    }
    TVO_CATCH
}

template <class SimReal>
void DualSimplex<SimReal>::SelectColumnRangedNoSwap(int& best, SimReal& pivotEnter, SimReal& score,
                                                    SimReal bound, int count,
                                                    const IdxFivelet<SimReal>* list) {
    TVO_TRY {
        Tools::Generator& gen = tools_->GetGenerator();
        for (int t = 0; t < count; ++t) {
            const IdxFivelet<SimReal>& rec = list[t];
            const double u = gen();
            const SimReal boosted = rec.val3 * static_cast<SimReal>(1.0 + u);
            if (rec.val1 <= bound && (best < 0 || boosted > score)) {
                best = rec.idx < 0 ? -rec.idx : rec.idx;
                pivotEnter = rec.val3;
                score = boosted;
            }
        }
    }
    TVO_CATCH
}

}  // namespace tvo

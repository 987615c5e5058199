// Scores of the ratio test's second pass, shared by the non-ranged pass and the bound-flipping
// choice. Included by the ratio-test files only.
#ifndef TVO_SIMPLEX_DUAL_RATIOTESTSCORE_IPP
#define TVO_SIMPLEX_DUAL_RATIOTESTSCORE_IPP

#include "tools/randomgenerator.h"
#include "tools/tools.h"

namespace tvo {

// A running winner of one scoring rule: the 1-based item (-1 for none), its pivot entry as
// recorded, its score and its ratio.
template <class R>
struct RatioWinner {
    int item = -1;
    R alpha = 0;
    R score = 0;
    R theta = 0;

    // Strictly better scores win, so of two equal scores the earlier keeps the place.
    void Offer(int i, R a, R s, R th) {
        if (item >= 0 && !(s > score)) return;
        item = i;
        alpha = a;
        score = s;
        theta = th;
    }
};

// The three scores of a candidate with pivot size a, column length and draw u: the boosted pivot,
// minus the boosted length (short columns win), and the boosted pivot per boosted length. The
// boost factors are computed in double.
template <class R>
struct RatioScores {
    R magnitude;
    R sparsity;
    R balance;
};

template <class R>
RatioScores<R> ScoreCandidate(R a, int length, double u) {
    const double k = a > 1e6 ? 1000 : a > 1000 ? 100 : a > 10 ? 50 : 0.7;
    RatioScores<R> s;
    s.magnitude = a * static_cast<R>(1.0 + k * u);
    s.sparsity = static_cast<R>(-(1.0 + 1.5 * u) * length);
    s.balance = s.magnitude / static_cast<R>((u + 0.1) * length + 1.0);
    return s;
}

// Whether pivot p (as recorded, signed) is not too small next to p1. Every clause asks for a
// positive p, so a negative free pivot is never acceptable.
template <class R>
bool RatioPivotAcceptable(R p, R p1) {
    return (p > 0.1 * p1 && p > 0.01) || (p > 0.5 * p1 && p > 0.1) || (p > 0.01 * p1 && p > 1) ||
           (p > 0.05 * p1 && p > 1000) || (p > 0.005 * p1 && p > 1e5);
}

// With all three winners present: two draws decide whether the short-column winner w2 or the
// pivot-per-entry winner w3 replaces the large-pivot winner w1.
template <class R>
void PickFinalWinner(Tools::Generator& gen, RatioWinner<R>& w1, const RatioWinner<R>& w2,
                     const RatioWinner<R>& w3) {
    const double e1 = gen();
    const double e2 = gen();
    if (e1 < 0.01) return;
    if (e2 > 0.01 && RatioPivotAcceptable(w2.alpha, w1.alpha)) {
        w1 = w2;
        return;
    }
    if (RatioPivotAcceptable(w3.alpha, w1.alpha)) w1 = w3;
}

}  // namespace tvo

#endif  // TVO_SIMPLEX_DUAL_RATIOTESTSCORE_IPP

/*
 * Folds observations into an index's figures and corrects the side totals by the same change, so
 * the totals stay current without a pass over the indices. A zero count sends an index through
 * RecordFirst, which also lists it as touched; later observations blend in place. Clear relies on
 * that list to find the entries it must zero.
 */
#include "mip/smoothedstats.h"

#include <emmintrin.h>

namespace tvo {

SmoothedStats::SmoothedStats(Tools& tools, int numCons, int numVars)
    : IndexStats(tools, numCons, numVars), alpha_(0.3), beta_(0.7) {}

template <class Count>
void SmoothedStats::Record(int side, Side<Count>& s, int idx, int n, const int x[kFigures], double w) {
    // Written as a negation so that a NaN weight is turned away too.
    if (n <= 0 || !(w > 0)) return;
    const double c = s.count[idx];
    const double dn = n;
    if (c == 0) {
        RecordFirst(side, s, idx, x);
    } else {
        double* v = s.FiguresOf(idx);
        // Figures 0 and 1, then 2 and 3, two lanes at a time: each lane makes the operations of
        // the one-figure update in its order, so every figure and total rounds as it would alone.
        const __m128d alpha = _mm_set1_pd(alpha_);
        const __m128d beta = _mm_set1_pd(beta_);
        const __m128d restAlpha = _mm_set1_pd(1 - alpha_);
        const __m128d restBeta = _mm_set1_pd(1 - beta_);
        const __m128d cv = _mm_set1_pd(c);
        const __m128d cn = _mm_set1_pd(c + dn);
        const __m128d wv = _mm_set1_pd(w);
        for (int f = 0; f < kFigures; f += 2) {
            const __m128d old = _mm_loadu_pd(v + f);
            const __m128d xf = _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(x + f)));
            // v + w ((beta (c v + x) / (c + n) - v) + (1 - beta) (alpha x + (1 - alpha) v))
            const __m128d mean =
                _mm_sub_pd(_mm_div_pd(_mm_mul_pd(beta, _mm_add_pd(_mm_mul_pd(cv, old), xf)), cn), old);
            const __m128d smooth =
                _mm_mul_pd(restBeta, _mm_add_pd(_mm_mul_pd(alpha, xf), _mm_mul_pd(restAlpha, old)));
            // With alpha 0.3, beta 0.7, c = n = w = 1, old 10 and x 20: mean is 0.7 * 15 - 10 =
            // 0.5, smooth is 0.3 * 13 = 3.9, and the figure becomes 14.4.
            const __m128d now = _mm_add_pd(old, _mm_mul_pd(wv, _mm_add_pd(mean, smooth)));
            _mm_storeu_pd(v + f, now);
            // The aligned load and store need the alignas(16) on total; the figures use the
            // unaligned forms.
            _mm_store_pd(s.total + f, _mm_add_pd(_mm_sub_pd(_mm_load_pd(s.total + f), old), now));
        }
    }
    s.count[idx] = c + w * dn;
}

template <class Count>
void SmoothedStats::RecordFirst(int side, Side<Count>& s, int idx, const int x[kFigures]) {
    double* v = s.FiguresOf(idx);
    for (int f = 0; f < kFigures; ++f) v[f] = x[f];
    // Record raises the count afterwards, so an index gets here once until Clear.
    ++s.dataCount;
    Touch(side, idx);
    for (int f = 0; f < kFigures; ++f) s.total[f] += v[f];
}

template <class Count>
void SmoothedStats::Clear(int side, Side<Count>& s) {
    ClearTouched(side, [&s](int i) {
        s.count[i] = 0;
        double* v = s.FiguresOf(i);
        for (int f = 0; f < kFigures; ++f) v[f] = 0;
    });
    s.dataCount = 0;
    for (int f = 0; f < kFigures; ++f) s.total[f] = 0;
}

// The templates are defined in this source file, so a further Count type needs its own
// instantiations here.
template void SmoothedStats::Record(int, Side<long long>&, int, int, const int*, double);
template void SmoothedStats::Record(int, Side<double>&, int, int, const int*, double);
template void SmoothedStats::Clear(int, Side<long long>&);
template void SmoothedStats::Clear(int, Side<double>&);

}  // namespace tvo

// Factor parameters, size figures, the scale figure, dual pricing weights (also across the two
// precisions) and the reuse test of a held factor by column hashes of the basis head.
#include <algorithm>
#include <boost/numeric/conversion/cast.hpp>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "matrix/matrix.h"
#include "simplex/lu/lu.h"
#include "simplex/lu/lumatrixcols.h"

namespace tvo {

namespace {

// A weight into the factor's precision: a double factor refuses values beyond its range with the
// numeric conversion's overflow failure (a NaN passes).
template <class To>
To ConvertWeight(long double v) {
    if constexpr (std::is_same_v<To, double>)
        return boost::numeric_cast<double>(v);
    else
        return static_cast<To>(v);
}

template <class To>
To ConvertWeight(double v) {
    return static_cast<To>(v);
}

// Hash combination in the manner of boost::hash_combine, on 64-bit words.
std::uint64_t Combine(std::uint64_t seed, std::uint64_t h) {
    return seed ^ (h + 0x9e3779b9ULL + (seed << 6) + (seed >> 2));
}

std::uint64_t HashValue(double v) {
    const std::uint64_t ones = ~std::uint64_t(0);
    if (v == 0.0) return 0;
    if (std::isnan(v)) return ones - 2;
    if (std::isinf(v)) return v > 0 ? ones : ones - 1;
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

}  // namespace

template <class LuReal>
void Lu<LuReal>::SetMarkoTol(LuReal t) {
    if (std::isnan(t))
        markotol_ = std::is_same_v<LuReal, double> ? LuReal(0.95) : LuReal(1e-5);
    else
        markotol_ = ClampMarkoTol(t);
}

template <class LuReal>
void Lu<LuReal>::SetSearchDepth(int d) {
    const int capped = d < dim_ ? d : dim_;
    searchdepth_ = capped > 0 ? capped : 1;
}

template <class LuReal>
template <class Other>
void Lu<LuReal>::CopyParams(const Lu<Other>& other) {
    maxupdates_ = other.maxupdates_;
    markotol_ = static_cast<LuReal>(other.markotol_);
    droptol_ = static_cast<LuReal>(other.droptol_);
    searchdepth_ = other.searchdepth_;
}

template <class LuReal>
LuReal Lu<LuReal>::GetCondEst() const {
    // The largest reciprocal pivot grows as the factor nears singularity; a NaN pivot makes the
    // estimate NaN, which callers treat as badly conditioned.
    LuReal a = 1;
    const LuReal* invdiag = invdiag_;
    const int m = dim_;
    for (int i = 0; i < m; ++i) {
        const LuReal recip = std::fabs(invdiag[i]);
        if (recip > a || std::isnan(recip)) a = recip;
    }
    return a * static_cast<LuReal>(maxabsbasis_);
}

template <class LuReal>
void Lu<LuReal>::SetDualWeights(const LuReal* w) {
    if (dim_ > 0) std::copy_n(w, dim_, dualweights_);
    ++dualweightsversion_;
}

// No handlers: a weight out of range surfaces as the conversion's own failure, which the caller's
// guard reports.
template <class LuReal>
void Lu<LuReal>::SaveDualWeights(const long double* w, int kind) {
    // Advanced first: a conversion that fails part way has changed weights too.
    ++dualweightsversion_;
    for (int i = 0; i < dim_; ++i) dualweights_[i] = ConvertWeight<LuReal>(w[i]);
    dualweightskind_ = kind;
}

template <class LuReal>
template <class Other>
void Lu<LuReal>::CopyDualWeights(const Lu<Other>& other) {
    if (other.dim_ != dim_) return;
    // Advanced first: a conversion that fails part way has changed weights too.
    ++dualweightsversion_;
    for (int i = 0; i < dim_; ++i) dualweights_[i] = ConvertWeight<LuReal>(other.dualweights_[i]);
    dualweightskind_ = other.dualweightskind_;
}

template <class LuReal>
bool Lu<LuReal>::CheckLUHash(const int* head) {
    TVO_TRY {
        if (!isfactorized_ || !hashvalid_) return false;
        const int m = dim_;
        if (head == nullptr || amatrix_ == nullptr) return false;
        LuMatrixColumns cols(tools_, *amatrix_);
        for (int i = 0; i < m; ++i) {
            const int v = head[i];
            std::uint64_t h = 0;
            if (v < 0) return false;
            if (v < m) {
                h = Combine(h, static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
                h = Combine(h, HashValue(-1.0));
            } else {
                if (v - m >= cols.NumCols()) return false;
                const int c = v - m;
                const int n = LuMatrixColumns::ColumnNz(*amatrix_, c);
                const int* rows = amatrix_->GetVecIdx(c);
                const double* vals = amatrix_->GetVecVal(c);
                for (int e = 0; e < n; ++e) {
                    h = Combine(h, static_cast<std::uint64_t>(static_cast<std::int64_t>(rows[e])));
                    h = Combine(h, HashValue(vals[e]));
                }
            }
            if (h != static_cast<std::uint64_t>(colhashes_[i])) return false;
        }
        // Taken over only once every position matched.
        for (int i = 0; i < m; ++i) basishead_[i] = head[i];
        return true;
    }
    TVO_CATCH
}

#define TVO_LU_INSTANTIATE(T)                                      \
    template void Lu<T>::SetMarkoTol(T);                           \
    template void Lu<T>::SetSearchDepth(int);                      \
    template T Lu<T>::GetCondEst() const;                          \
    template void Lu<T>::SetDualWeights(const T*);                 \
    template void Lu<T>::SaveDualWeights(const long double*, int); \
    template bool Lu<T>::CheckLUHash(const int*);
TVO_LU_INSTANTIATE(double)
TVO_LU_INSTANTIATE(long double)
#undef TVO_LU_INSTANTIATE
template void Lu<double>::CopyParams(const Lu<long double>&);
template void Lu<long double>::CopyParams(const Lu<double>&);
template void Lu<double>::CopyDualWeights(const Lu<long double>&);
template void Lu<long double>::CopyDualWeights(const Lu<double>&);

}  // namespace tvo

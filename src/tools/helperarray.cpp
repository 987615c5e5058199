#include "tools/helperarray.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "tools/extendedlayout.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Moves the first n names into a plain temporary (or back) by exchange.
void ExchangeNames(WideNameVector& v, std::vector<std::wstring>& keep, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) v[i].swap(keep[i]);
}

template <class Work>
void SortWith(Work& work, int* first, int* end, double* values) {
    const std::ptrdiff_t m = end - first;
    if (m <= 0) return;
    work.clear();
    for (std::ptrdiff_t i = 0; i < m; ++i) work.emplace_back(first[i], values[i]);
    std::sort(work.begin(), work.end());
    for (std::ptrdiff_t i = 0; i < m; ++i) {
        first[i] = work[i].first;
        values[i] = work[i].second;
    }
}

int DigitsOfRatio(double r) {
    if (!(r > 1e-15)) r = 1e-15;  // NaN as well
    if (std::isinf(r)) return std::numeric_limits<int>::min();
    return static_cast<int>(-std::floor(std::log10(r)));
}

}  // namespace

void TrimVectorCapacity(WideNameVector& v, int n, double f, double g) {
    const long long c = static_cast<long long>(v.capacity());
    if (c <= TrimCount(f, n)) return;
    const long long u = TrimCount(g, n);
    if (c <= u) return;
    // Only names that exist can be kept; positions from the old size up to n come back empty.
    const std::size_t kept = std::min(static_cast<std::size_t>(n), v.size());
    std::vector<std::wstring> keep(kept);
    ExchangeNames(v, keep, kept);
    v.resize(static_cast<std::size_t>(u));
    {
        WideNameVector exact(v);  // copies only empty strings
        exact.swap(v);
    }
    v.resize(static_cast<std::size_t>(n));
    ExchangeNames(v, keep, kept);
}

void ReserveVectorCapacity(WideNameVector& v, int n) {
    if (static_cast<long long>(v.capacity()) >= n) return;
    const std::size_t size = v.size();
    std::vector<std::wstring> keep(size);
    ExchangeNames(v, keep, size);
    v.reserve(static_cast<std::size_t>(n));
    ExchangeNames(v, keep, size);
}

void SortIdxVal(std::vector<IdxValPair>& work, int* first, int* end, double* values) {
    SortWith(work, first, end, values);
}

void SortIdxVal(std::vector<IdxValPair, MemStl<IdxValPair>>& work, int* first, int* end, double* values) {
    SortWith(work, first, end, values);
}

void SortIdxVal(int* first, int* end, double* values) {
    if (end - first <= 0) return;
    std::vector<IdxValPair> work;
    work.reserve(static_cast<std::size_t>(end - first));
    SortWith(work, first, end, values);
}

void ShuffleIdxVal(std::vector<IdxValPair>& work, int* first, int* end, double* values, Tools& tools) {
    const std::ptrdiff_t m = end - first;
    if (m <= 0) return;
    work.clear();
    for (std::ptrdiff_t i = 0; i < m; ++i) work.emplace_back(first[i], values[i]);
    for (std::ptrdiff_t j = m - 1; j >= 1; --j) {
        const int r = tools.Uniform(static_cast<int>(j + 1));
        std::swap(work[j], work[r]);
    }
    for (std::ptrdiff_t i = 0; i < m; ++i) {
        first[i] = work[i].first;
        values[i] = work[i].second;
    }
}

bool IsSorted(const int* a, int n) {
    for (int i = 1; i < n; ++i) {
        if (a[i] < a[i - 1]) return false;
    }
    return true;
}

int* SortedCopyIfUnsorted(int n, const int* a) {
    if (n <= 0 || IsSorted(a, n)) return nullptr;
    int* copy = new int[static_cast<std::size_t>(n)];
    std::copy(a, a + n, copy);
    std::sort(copy, copy + n);
    return copy;
}

// Non-finite input agrees in no digit (and never reaches an undefined conversion).
int AgreeingDigits(double a, double b) {
    if (!std::isfinite(a) || !std::isfinite(b)) return 0;
    return DigitsOfRatio(std::fabs(a - b) / (std::fabs(a) + 1));
}

int AgreeingDigits(long double a, long double b) {
    if (!std::isfinite(a) || !std::isfinite(b)) return 0;
    long double r = std::fabs(a - b) / (std::fabs(a) + 1);
    if (!(r > 1e-15L)) r = 1e-15L;
    return DigitsOfRatio(static_cast<double>(r));
}

namespace {

// |*p| as one unsigned number of its exponent and significand: for the values arithmetic makes
// (zero, denormal, normal, infinite) magnitudes order as these numbers do. Not a number gives 0,
// so that it never counts.
inline unsigned __int128 MagnitudeKey(const long double* p) {
    std::uint64_t significand;
    std::uint16_t signexp;
    std::memcpy(&significand, p, sizeof(significand));
    std::memcpy(&signexp, reinterpret_cast<const unsigned char*>(p) + 8, sizeof(signexp));
    const std::uint64_t exp = signexp & 0x7fffu;
    const bool nan = exp == 0x7fff && significand != (std::uint64_t{1} << 63);
    const unsigned __int128 key = (static_cast<unsigned __int128>(exp) << 64) | significand;
    return nan ? 0 : key;
}

// The non-negative value of a magnitude key.
inline long double FromMagnitudeKey(unsigned __int128 key) {
    long double v = 0;
    const std::uint64_t significand = static_cast<std::uint64_t>(key);
    const std::uint16_t exp = static_cast<std::uint16_t>(key >> 64);
    std::memcpy(&v, &significand, sizeof(significand));
    std::memcpy(reinterpret_cast<unsigned char*>(&v) + 8, &exp, sizeof(exp));
    return v;
}

}  // namespace

// By integer keys where the layout allows: the x87 comparisons and moves formed a long chain
// of dependent steps. The largest key is the bits of the largest magnitude, so both ways give
// the same values.
void MaxAbsOfTwo(int n, const long double* x, const long double* y, long double& maxX, long double& maxY) {
    if constexpr (kLongDoubleIsX87) {
        unsigned __int128 kx = 0;
        unsigned __int128 ky = 0;
        for (int i = 0; i < n; ++i) {
            const unsigned __int128 a = MagnitudeKey(x + i);
            const unsigned __int128 b = MagnitudeKey(y + i);
            kx = a > kx ? a : kx;
            ky = b > ky ? b : ky;
        }
        maxX = FromMagnitudeKey(kx);
        maxY = FromMagnitudeKey(ky);
        return;
    }
    long double mx = 0;
    long double my = 0;
    for (int i = 0; i < n; ++i) {
        const long double a = std::fabs(x[i]);
        const long double b = std::fabs(y[i]);
        if (a > mx) mx = a;
        if (b > my) my = b;
    }
    maxX = mx;
    maxY = my;
}

}  // namespace tvo

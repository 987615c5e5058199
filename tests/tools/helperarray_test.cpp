#include "tools/helperarray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "env/env.h"
#include "memmanager/memalloc.h"
#include "memmanager/memstat.h"
#include "tools/tools.h"

namespace tvo {
namespace {

class HelperArray : public ::testing::Test {
protected:
    HelperArray() : alloc_(nullptr) {}

    template <class T>
    std::vector<T, MemStl<T>> Counted(std::size_t size, std::size_t capacity) {
        std::vector<T, MemStl<T>> v{MemStl<T>(&alloc_, MemStatOther)};
        v.reserve(capacity);
        v.resize(size);
        return v;
    }

    MemAlloc alloc_;
};

TEST_F(HelperArray, TrimPlainForm) {
    struct Case {
        std::size_t size, capacity;
        int n;
        double f, g;
        std::size_t expCapacity;
    };
    const Case cases[] = {
        {100, 120, 100, 1.2, 1.05, 120},                               // 120 <= 120: kept
        {100, 121, 100, 1.2, 1.05, 105}, {10, 13, 10, 1.2, 1.05, 10},  // 10.5 truncates to 10
        {10, 12, 10, 1.2, 1.05, 12},     {7, 50, 0, 1.0, 1.0, 0},      // n = 0 releases the block
        {9, 16, 9, 1.0, 1.0, 9},                                       // exact fit
        {4, 100, 6, 1.2, 1.05, 6},                                     // grows to n, added elements zero
    };
    for (const Case& c : cases) {
        auto v = Counted<int>(c.size, c.capacity);
        for (std::size_t i = 0; i < c.size; ++i) v[i] = static_cast<int>(i + 1);
        ASSERT_EQ(v.capacity(), c.capacity);
        TrimVectorCapacity(v, c.n, c.f, c.g);
        EXPECT_EQ(v.capacity(), c.expCapacity) << c.capacity << " " << c.n;
        if (v.capacity() != c.capacity) {
            ASSERT_EQ(v.size(), static_cast<std::size_t>(c.n));
            for (int i = 0; i < c.n; ++i)
                EXPECT_EQ(v[i], static_cast<std::size_t>(i) < c.size ? i + 1 : 0) << i;
            EXPECT_EQ(v.get_allocator().GetMemAlloc(), &alloc_);
        } else {
            EXPECT_EQ(v.size(), c.size);
        }
    }
    auto empty = Counted<double>(0, 0);
    TrimVectorCapacity(empty, 0, 1.0, 1.0);
    EXPECT_EQ(empty.capacity(), 0u);
}

TEST_F(HelperArray, TrimWithFillKeepsFillOutsideTheKeptCount) {
    auto v = Counted<char>(2, 100);
    v[0] = 7;
    v[1] = 8;
    TrimVectorCapacity(v, 4, 1.2, 1.05, static_cast<char>(9));
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v.capacity(), 4u);
    EXPECT_EQ(std::vector<char>(v.begin(), v.end()), (std::vector<char>{7, 8, 0, 0}));
}

TEST_F(HelperArray, WideNamesAreTrimmedAndReservedInPlace) {
    WideNameVector v{MemStl<std::wstring>(&alloc_, MemStatOther)};
    v.reserve(100);
    v.push_back(L"a long name that does not fit any small-string buffer");
    v.push_back(L"second");
    v.push_back(L"third");
    const wchar_t* storage = v[0].data();
    TrimVectorCapacity(v, 2, 1.2, 1.05);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v.capacity(), 2u);
    EXPECT_EQ(v[0], L"a long name that does not fit any small-string buffer");
    EXPECT_EQ(v[1], L"second");
    EXPECT_EQ(v[0].data(), storage);  // exchanged, never copied

    ReserveVectorCapacity(v, 2);
    EXPECT_EQ(v.capacity(), 2u);
    ReserveVectorCapacity(v, 40);
    EXPECT_EQ(v.capacity(), 40u);
    EXPECT_EQ(v[0].data(), storage);
    EXPECT_EQ(v[1], L"second");

    TrimVectorCapacity(v, 0, 1.2, 1.05);
    EXPECT_EQ(v.capacity(), 0u);
}

TEST_F(HelperArray, SortIdxValAllForms) {
    int idx[] = {3, 1, 3};
    double val[] = {0.5, 2.0, -1.0};
    std::vector<IdxValPair> work;
    SortIdxVal(work, idx, idx + 3, val);
    EXPECT_EQ(std::vector<int>(idx, idx + 3), (std::vector<int>{1, 3, 3}));
    EXPECT_EQ(std::vector<double>(val, val + 3), (std::vector<double>{2.0, -1.0, 0.5}));
    EXPECT_EQ(work.size(), 3u);

    int idx2[] = {5, 0, 2, 0};
    double val2[] = {1, 2, 3, 1};
    std::vector<IdxValPair, MemStl<IdxValPair>> counted{MemStl<IdxValPair>(&alloc_, MemStatOther)};
    SortIdxVal(counted, idx2, idx2 + 4, val2);
    EXPECT_EQ(std::vector<int>(idx2, idx2 + 4), (std::vector<int>{0, 0, 2, 5}));
    EXPECT_EQ(std::vector<double>(val2, val2 + 4), (std::vector<double>{1, 2, 3, 1}));

    int idx3[] = {2, 1};
    double val3[] = {20, 10};
    SortIdxVal(idx3, idx3 + 2, val3);
    EXPECT_EQ(idx3[0], 1);
    EXPECT_EQ(val3[0], 10);

    // An empty range writes nothing and leaves the workspace as it was.
    SortIdxVal(work, idx, idx, val);
    EXPECT_EQ(work.size(), 3u);
}

TEST_F(HelperArray, ShuffleKeepsPairsAndDrawsMMinusOneTimes) {
    Env env;
    Tools tools(&env);
    Tools twin(&env);
    std::vector<int> idx(20);
    std::vector<double> val(20);
    for (int i = 0; i < 20; ++i) {
        idx[i] = i;
        val[i] = 10.0 * i;
    }
    std::vector<IdxValPair> work;
    ShuffleIdxVal(work, idx.data(), idx.data() + 20, val.data(), tools);
    std::vector<bool> seen(20, false);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(val[i], 10.0 * idx[i]);
        seen[idx[i]] = true;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 20);
    for (int k = 0; k < 19; ++k) twin.Uniform(2);
    EXPECT_EQ(tools.Uniform(1000000), twin.Uniform(1000000));

    int one = 4;
    double oneVal = 1.5;
    ShuffleIdxVal(work, &one, &one + 1, &oneVal, tools);  // draws nothing
    EXPECT_EQ(one, 4);
    EXPECT_EQ(tools.Uniform(1000000), twin.Uniform(1000000));
    ShuffleIdxVal(work, &one, &one, &oneVal, tools);
    EXPECT_EQ(work.size(), 1u);
}

TEST_F(HelperArray, SortednessAndSortedCopies) {
    const int a[] = {1, 1, 2};
    const int b[] = {2, 1};
    const int c[] = {-1, 0};
    EXPECT_TRUE(IsSorted(a, 0));
    EXPECT_TRUE(IsSorted(b, 1));
    EXPECT_TRUE(IsSorted(a, 3));
    EXPECT_FALSE(IsSorted(b, 2));
    EXPECT_TRUE(IsSorted(c, 2));
    EXPECT_EQ(SortedCopyIfUnsorted(0, a), nullptr);
    EXPECT_EQ(SortedCopyIfUnsorted(3, a), nullptr);
    const int d[] = {3, 1, 2};
    int* copy = SortedCopyIfUnsorted(3, d);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::vector<int>(copy, copy + 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(std::vector<int>(d, d + 3), (std::vector<int>{3, 1, 2}));
    delete[] copy;
}

TEST_F(HelperArray, AgreeingDigitsAndMaxAbs) {
    // Non-finite input agrees in no digit.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double a, b;
        int digits;
    };
    const Case cases[] = {{1, 1, 15},  {100, 100.5, 3}, {0, 5, 0},          {0, 100, -2}, {nan, 1, 0},
                          {1, nan, 0}, {inf, inf, 0},   {1, 1 + 1e-13, 14}, {0, 0.5, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(AgreeingDigits(c.a, c.b), c.digits) << c.a << " " << c.b;
        EXPECT_EQ(AgreeingDigits(static_cast<long double>(c.a), static_cast<long double>(c.b)), c.digits);
    }
    EXPECT_LT(AgreeingDigits(0.0, std::numeric_limits<double>::infinity()), 2);

    const long double x[] = {-3, 2};
    const long double y[] = {std::nanl(""), -1};
    long double maxX = -1;
    long double maxY = -1;
    MaxAbsOfTwo(0, x, y, maxX, maxY);
    EXPECT_EQ(maxX, 0);
    EXPECT_EQ(maxY, 0);
    MaxAbsOfTwo(2, x, y, maxX, maxY);
    EXPECT_EQ(maxX, 3);
    EXPECT_EQ(maxY, 1);
    MaxAbsOfTwo(1, x, y, maxX, maxY);
    EXPECT_EQ(maxX, 3);
    EXPECT_EQ(maxY, 0);

    // Magnitudes across the ranges, against the plain comparisons, to the value bits: the largest
    // sits first, last or in between, beside zeros of both signs, denormals, infinities and NaN.
    const long double linf = std::numeric_limits<long double>::infinity();
    const long double tiny = std::numeric_limits<long double>::denorm_min();
    const long double smallest = std::numeric_limits<long double>::min();
    const std::vector<std::vector<long double>> rows = {
        {0.0L, -0.0L},
        {-0.0L},
        {tiny, 2 * tiny, -3 * tiny},
        {smallest, -tiny * 5, smallest * (1 - std::numeric_limits<long double>::epsilon())},
        {1.0L, std::nextafter(1.0L, 2.0L), -1.0L},
        {-std::nextafter(1.0L, 2.0L), 1.0L},
        {1e-4000L, -1e4000L, 1e3000L},
        {std::nanl(""), -std::nanl(""), 0.5L},
        {-linf, 7.0L, std::nanl("")},
        {2.5L, linf},
        {1.0L / 3, -2.0L / 3, 0.1L, -0.7L}};
    auto valueBytes = [](long double v) {
        std::vector<unsigned char> b(10);
        std::memcpy(b.data(), &v, 10);
        return b;
    };
    for (std::size_t a = 0; a < rows.size(); ++a) {
        const std::vector<long double>& u = rows[a];
        const std::vector<long double>& w = rows[(a + 3) % rows.size()];
        const int k = static_cast<int>(std::min(u.size(), w.size()));
        long double wantX = 0;
        long double wantY = 0;
        for (int i = 0; i < k; ++i) {
            if (std::fabs(u[i]) > wantX) wantX = std::fabs(u[i]);
            if (std::fabs(w[i]) > wantY) wantY = std::fabs(w[i]);
        }
        MaxAbsOfTwo(k, u.data(), w.data(), maxX, maxY);
        EXPECT_EQ(valueBytes(maxX), valueBytes(wantX)) << a;
        EXPECT_EQ(valueBytes(maxY), valueBytes(wantY)) << a;
    }
    const long double mixed[] = {-0.25L, 1e-4000L, -1e4000L, linf, std::nanl("")};
    const long double wants[] = {0.25L, 0.25L, 1e4000L, linf, linf};
    for (int k = 1; k <= 5; ++k) {
        MaxAbsOfTwo(k, mixed, mixed, maxX, maxY);
        EXPECT_EQ(maxX, wants[k - 1]) << k;
        EXPECT_EQ(maxY, wants[k - 1]) << k;
    }
}

}  // namespace
}  // namespace tvo

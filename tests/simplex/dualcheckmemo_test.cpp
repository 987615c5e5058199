// The kept dual check: found only for the run that began it and for inputs equal bit for bit.
#include <gtest/gtest.h>

#include "simplex/dualcheckmemo.h"

namespace tvo {
namespace {

TEST(DualCheckMemoTest, FoundOnlyForTheRunAndTheBitsItKeeps) {
    double duals[3] = {1, 0, 2};
    char keys[2] = {'a', 'b'};
    DualCheckMemo memo;
    const long long run = memo.Begin();
    EXPECT_NE(run, 0);
    auto spans = [&](std::size_t dualBytes) {
        return std::vector<DualCheckMemo::Span>{{duals, dualBytes}, {keys, sizeof keys}};
    };
    DualCheckMemo::Figures f;
    f.maxresidual = 0.25;
    f.numinf = 3;
    std::vector<DualCheckMemo::Span> s = spans(sizeof duals);
    DualCheckMemo::Figures got;
    EXPECT_FALSE(memo.Find(run, s.data(), 2, got));
    memo.Store(run, s.data(), 2, f);
    ASSERT_TRUE(memo.Find(run, s.data(), 2, got));
    EXPECT_EQ(got.maxresidual, 0.25L);
    EXPECT_EQ(got.numinf, 3);

    struct Case {
        const char* name;
        void (*change)(double*, char*);
    };
    const Case cases[] = {
        {"zero turned negative", [](double* d, char*) { d[1] = -0.0; }},
        {"last entry", [](double* d, char*) { d[2] = 3; }},
        {"second span", [](double*, char* k) { k[1] = 'c'; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double d[3] = {1, 0, 2};
        char k[2] = {'a', 'b'};
        c.change(d, k);
        const std::vector<DualCheckMemo::Span> changed = {{d, sizeof d}, {k, sizeof k}};
        EXPECT_FALSE(memo.Find(run, changed.data(), 2, got));
    }
    EXPECT_FALSE(memo.Find(run, spans(2 * sizeof(double)).data(), 2, got));  // a shorter span
    EXPECT_FALSE(memo.Find(run, s.data(), 1, got));                          // fewer spans
    EXPECT_FALSE(memo.Find(run + 1, s.data(), 2, got));                      // another run
    EXPECT_FALSE(memo.Find(0, s.data(), 2, got));                            // no run
    memo.Store(0, s.data(), 2, f);
    EXPECT_FALSE(memo.Find(run, s.data(), 2, got));  // a store outside the run drops the kept one

    memo.Store(run, s.data(), 2, f);
    EXPECT_TRUE(memo.Find(run, s.data(), 2, got));
    memo.Forget();
    EXPECT_FALSE(memo.Find(run, s.data(), 2, got));
    memo.Store(run, s.data(), 2, f);
    const long long next = memo.Begin();
    EXPECT_NE(next, run);
    EXPECT_FALSE(memo.Find(next, s.data(), 2, got));  // a new run starts without figures
    EXPECT_FALSE(memo.Find(run, s.data(), 2, got));
}

}  // namespace
}  // namespace tvo

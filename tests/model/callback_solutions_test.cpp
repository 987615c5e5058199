// Callback queries on a tree worker: its solution pool, the solutions the host appends, and its
// node and root LP solutions in the host's signs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "model/callbackworkerfixture.h"

namespace tvo {
namespace {

using CallbackSolutionsTest = CallbackWorkerFixture;

// Activities of the worker problem's rows at x.
std::vector<double> Activities(const std::vector<double>& x) {
    return {x[0] + x[1], x[1] + x[2], x[0] - x[2], x[0] + x[1] + x[2]};
}

int PoolSize(void* handle) {
    int size = -1;
    EXPECT_EQ(TvoCallbackGetSolPoolSize(handle, &size), 0);
    return size;
}

TEST_F(CallbackSolutionsTest, AppendedSolutionsGoThroughTheCheckedPath) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Refused: not a number, an integer variable at 0.5, a violated row (x1 + x2 >= 1).
    const std::vector<std::vector<double>> refused = {{0, nan, 1}, {0, 0.5, 0.5}, {0, 0, 0}};
    for (const std::vector<double>& x : refused) {
        const std::vector<double> xs = Activities(x);
        EXPECT_EQ(TvoCallbackAppendSolPool(H(), 0, xs.data(), x.data()), 0);
        EXPECT_EQ(PoolSize(H()), 0);
        EXPECT_EQ(h.heuristicResult, 0);
    }
    const std::vector<double> x = {1, 1, 0};
    const std::vector<double> xs = Activities(x);
    EXPECT_EQ(TvoCallbackAppendSolPool(H(), 0, nullptr, x.data()), TvoRetNullPtr);
    EXPECT_EQ(TvoCallbackAppendSolPool(H(), 0, xs.data(), x.data()), 0);
    EXPECT_EQ(h.heuristicResult, HeuRetFound);
    ASSERT_GE(PoolSize(H()), 1);
    double obj = 0;
    ASSERT_EQ(TvoCallbackGetSolPoolObj(H(), 0, &obj), 0);
    // The solution itself (3) or the improvement step's better neighbour.
    EXPECT_LE(obj, 3.0 + 1e-9);
    EXPECT_GE(obj, 2.0 - 1e-9);
    EXPECT_EQ(TvoCallbackGetSolPoolObj(H(), PoolSize(H()), &obj), TvoRetPosBug);
    EXPECT_EQ(TvoCallbackGetSolPoolObj(H(), 0, nullptr), TvoRetNullPtr);
}

TEST_F(CallbackSolutionsTest, PoolCopiesTakeAtMostTheRequestedCount) {
    for (const std::vector<double>& x : {std::vector<double>{1, 1, 0}, std::vector<double>{0, 1, 0}}) {
        const std::vector<double> xs = Activities(x);
        ASSERT_EQ(TvoCallbackAppendSolPool(H(), 0, xs.data(), x.data()), 0);
    }
    const int size = PoolSize(H());
    ASSERT_GE(size, 2);
    std::vector<double> xs(static_cast<std::size_t>(p.m * (size + 1)), -7.0);
    std::vector<double> xx(static_cast<std::size_t>(p.n * (size + 1)), -7.0);
    int count = -1;
    EXPECT_EQ(TvoCallbackGetSolPool(H(), 0, &count, xs.data(), xx.data()), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(xx[0], -7.0);
    EXPECT_EQ(TvoCallbackGetSolPool(H(), size + 1, &count, xs.data(), xx.data()), 0);
    ASSERT_EQ(count, size);
    // The best first: its values give the pool's first objective.
    double best = 0;
    ASSERT_EQ(TvoCallbackGetSolPoolObj(H(), 0, &best), 0);
    EXPECT_NEAR(xx[0] + 2 * xx[1] + 3 * xx[2], best, 1e-9);
    for (int k = 0; k < size; ++k) {
        const std::vector<double> x(xx.begin() + k * p.n, xx.begin() + (k + 1) * p.n);
        const std::vector<double> act = Activities(x);
        for (int i = 0; i < p.m; ++i) EXPECT_NEAR(xs[static_cast<std::size_t>(k * p.m + i)], act[i], 1e-9);
    }
    EXPECT_EQ(xx[static_cast<std::size_t>(size * p.n)], -7.0);
    // Null activities with rows: the first solution is counted, its values copied, then 26.
    std::vector<double> values(static_cast<std::size_t>(p.n * size), -7.0);
    EXPECT_EQ(TvoCallbackGetSolPool(H(), size, &count, nullptr, values.data()), TvoRetNullPtr);
    EXPECT_EQ(count, 1);
    for (int j = 0; j < p.n; ++j)
        EXPECT_EQ(values[static_cast<std::size_t>(j)], xx[static_cast<std::size_t>(j)]);
    EXPECT_EQ(values[static_cast<std::size_t>(p.n)], -7.0);
    EXPECT_EQ(TvoCallbackGetSolPool(H(), 1, nullptr, xs.data(), xx.data()), TvoRetNullPtr);
}

struct NodeSolution {
    std::vector<TvoStatusKey> ks, kx;
    std::vector<double> xs, y, xx, rc;
    NodeSolution(int m, int n)
        : ks(static_cast<std::size_t>(m)),
          kx(static_cast<std::size_t>(n)),
          xs(ks.size()),
          y(ks.size()),
          xx(kx.size()),
          rc(kx.size()) {}
    int Get(void* handle, int lp) {
        return TvoCallbackGetSolNodeLp(handle, lp, ks.data(), xs.data(), y.data(), kx.data(), xx.data(),
                                       rc.data());
    }
    int Set(void* handle, int lp) {
        return TvoCallbackSetSolNodeLp(handle, lp, ks.data(), xs.data(), y.data(), kx.data(), xx.data(),
                                       rc.data());
    }
    int GetRoot(void* handle) {
        return TvoCallbackGetSolRootLp(handle, ks.data(), xs.data(), y.data(), kx.data(), xx.data(),
                                       rc.data());
    }
};

TEST_F(CallbackSolutionsTest, AMaximizationReadsInTheHostsSignsAndIsRestored) {
    const Sol<double>& node = w->GetSolNodeLp();
    const std::vector<double> y0(node.GetY(), node.GetY() + p.m);
    const std::vector<double> rc0(node.GetRc(), node.GetRc() + p.n);
    ASSERT_NE(rc0[0], 0.0);
    w->GetIntParam().GetElem(TvoPrmIntObjSense).Get(ParamCur) = TvoObjSenseMax;
    NodeSolution first(p.m, p.n), second(p.m, p.n);
    ASSERT_EQ(first.Get(H(), 0), 0);
    ASSERT_EQ(second.Get(H(), 0), 0);
    for (int i = 0; i < p.m; ++i) EXPECT_EQ(first.y[i], -y0[i]);
    for (int j = 0; j < p.n; ++j) EXPECT_EQ(first.rc[j], -rc0[j]);
    EXPECT_EQ(first.y, second.y);
    EXPECT_EQ(first.rc, second.rc);
    EXPECT_EQ(first.xx, second.xx);
    for (int j = 0; j < p.n; ++j) EXPECT_EQ(node.GetRc()[j], rc0[j]);
    // The root LP solution goes out the same way and is never changed.
    const std::vector<double> rootRc(w->GetSolRootLp().GetRc(), w->GetSolRootLp().GetRc() + p.n);
    NodeSolution root(p.m, p.n);
    ASSERT_EQ(root.GetRoot(H()), 0);
    for (int j = 0; j < p.n; ++j) {
        EXPECT_EQ(root.rc[j], -rootRc[j]);
        EXPECT_EQ(w->GetSolRootLp().GetRc()[j], rootRc[j]);
    }
}

TEST_F(CallbackSolutionsTest, WrittenSolutionsReadBackAsWritten) {
    w->GetIntParam().GetElem(TvoPrmIntObjSense).Get(ParamCur) = TvoObjSenseMax;
    for (int lp = 0; lp <= 1; ++lp) {
        int m = 0, n = 0;
        ASSERT_EQ(TvoCallbackGetCons(H(), lp, &m), 0);
        ASSERT_EQ(TvoCallbackGetVars(H(), lp, &n), 0);
        NodeSolution s(m, n);
        for (int i = 0; i < m; ++i) {
            s.ks[i] = i % 2 ? TvoStaBa : TvoStaLo;
            s.xs[i] = 10 * lp + i + 0.25;
            s.y[i] = -1.5 * (i + 1);
        }
        for (int j = 0; j < n; ++j) {
            s.kx[j] = TvoStaUp;
            s.xx[j] = j + 0.5;
            s.rc[j] = 2.5 * (j + 1);
        }
        ASSERT_EQ(s.Set(H(), lp), 0);
        NodeSolution back(m, n);
        ASSERT_EQ(back.Get(H(), lp), 0);
        EXPECT_EQ(back.ks, s.ks);
        EXPECT_EQ(back.xs, s.xs);
        EXPECT_EQ(back.y, s.y);
        EXPECT_EQ(back.kx, s.kx);
        EXPECT_EQ(back.xx, s.xx);
        EXPECT_EQ(back.rc, s.rc);
        // A key outside the enumeration writes nothing.
        NodeSolution bad = s;
        bad.xx[0] = 99.0;
        bad.kx[1] = static_cast<TvoStatusKey>(6);
        EXPECT_EQ(bad.Set(H(), lp), TvoRetIndexLarge);
        bad.kx[1] = static_cast<TvoStatusKey>(-1);
        EXPECT_EQ(bad.Set(H(), lp), TvoRetIndexSmall);
        ASSERT_EQ(back.Get(H(), lp), 0);
        EXPECT_EQ(back.xx, s.xx);
        EXPECT_EQ(TvoCallbackSetSolNodeLp(H(), lp, s.ks.data(), s.xs.data(), nullptr, s.kx.data(),
                                          s.xx.data(), s.rc.data()),
                  TvoRetNullPtr);
    }
}

TEST_F(CallbackSolutionsTest, WithoutAWorkerOnlyThePoolSizeAndAppendAnswerQuietly) {
    h.worker = nullptr;
    EXPECT_EQ(PoolSize(H()), 0);
    int count = -1;
    EXPECT_EQ(TvoCallbackGetSolPool(H(), 5, &count, nullptr, nullptr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(TvoCallbackAppendSolPool(H(), 0, nullptr, nullptr), 0);
    double obj = 0;
    EXPECT_EQ(TvoCallbackGetSolPoolObj(H(), 0, &obj), TvoRetUserMisplacedCallback);
    NodeSolution s(p.m, p.n);
    EXPECT_EQ(s.Get(H(), 0), TvoRetUserMisplacedCallback);
    EXPECT_EQ(s.Set(H(), 1), TvoRetUserMisplacedCallback);
    EXPECT_EQ(s.GetRoot(H()), TvoRetUserMisplacedCallback);
    h.worker = w.get();
    EXPECT_EQ(PoolSize(H()), 0);
}

}  // namespace
}  // namespace tvo

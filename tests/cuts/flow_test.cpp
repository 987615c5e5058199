// Flow cover cuts: the cut of one row side (cover, simple inequality, lifting, assembly), the row
// classification, the lifting functions, validity at every feasible point of random single-node
// rows, and the round's gate and hand-over on the test worker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "cuts/cutround.h"
#include "cuts/cutworkerfixture.h"
#include "cuts/flow.h"

namespace tvo {
namespace {

// One row over binaries z0, z1 and a continuous y in [0, 2]: 5 z0 + 5 z1 + y <= 7, at the LP point
// z = (1, 0.4), y = 0. Its flow cover is {z0, z1} with excess 3: 3 z0 + 3 z1 <= 3.
struct FlowRowFixture {
    FlowRowFixture() : w(1, 3) {
        w.SetVar(0, TvoVarTypeBin, TvoBndRa, 0, 1);
        w.SetVar(1, TvoVarTypeBin, TvoBndRa, 0, 1);
        w.SetVar(2, TvoVarTypeCont, TvoBndRa, 0, 2);
        w.SetValue(0, 1);
        w.SetValue(1, 0.4);
        w.SetValue(2, 0);
        w.SetCons(0, TvoBndUp, -DBL_MAX, 7, {0, 1, 2}, {5, 5, 1});
        w.BuildMatrices();
    }
    // The cut of one side; cut entries as (column, value).
    bool Cut(std::vector<double>& coef, char sense, double rhs, std::vector<std::pair<int, double>>& entries,
             double& cutRhs, double& violation) {
        FlowCover cover(w.worker, true);
        SparseVector<double, false> cut(&w.tools, w.numVars, 1);
        const int ind[3] = {0, 1, 2};
        const bool made = cover.GenerateACut(3, ind, coef.data(), sense, rhs, cutRhs, cut, violation, false);
        entries.clear();
        for (int p = 0; p < cut.size_; ++p) entries.emplace_back(cut.items_[p].idx, cut.items_[p].val);
        return made;
    }
    CutWorkerFixture w;
};

TEST(FlowCoverCut, CoverOfTwoBinariesOnEitherSide) {
    FlowRowFixture f;
    for (const char sense : {1, 0}) {
        SCOPED_TRACE(static_cast<int>(sense));
        const double s = sense == 1 ? 1 : -1;
        std::vector<double> coef = {5 * s, 5 * s, 1 * s};
        const std::vector<double> given = coef;
        std::vector<std::pair<int, double>> cut;
        double cutRhs = 0, violation = 0;
        ASSERT_TRUE(f.Cut(coef, sense, 7 * s, cut, cutRhs, violation));
        EXPECT_EQ(coef, given);
        ASSERT_EQ(cut.size(), 2u);
        EXPECT_EQ(cut[0].first, 0);
        EXPECT_EQ(cut[1].first, 1);
        EXPECT_DOUBLE_EQ(cut[0].second, 3);
        EXPECT_DOUBLE_EQ(cut[1].second, 3);
        EXPECT_DOUBLE_EQ(cutRhs, 3);
        EXPECT_NEAR(violation, 1.2, 1e-12);
    }
}

TEST(FlowCoverCut, RowSidesThatGiveNoCut) {
    struct Case {
        const char* what;
        double z1;
        char yKey;
    };
    const Case cases[] = {
        {"all columns integral at the point", 0.0, TvoBndRa},
        {"continuous column without an upper bound", 0.4, TvoBndLo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FlowRowFixture f;
        f.w.SetValue(1, c.z1);
        f.w.SetVar(2, TvoVarTypeCont, c.yKey, 0, c.yKey == TvoBndLo ? DBL_MAX : 2);
        for (const char sense : {1, 0}) {
            const double s = sense == 1 ? 1 : -1;
            std::vector<double> coef = {5 * s, 5 * s, 1 * s};
            const std::vector<double> given = coef;
            std::vector<std::pair<int, double>> cut;
            double cutRhs = -1, violation = -1;
            EXPECT_FALSE(f.Cut(coef, sense, 7 * s, cut, cutRhs, violation));
            EXPECT_TRUE(cut.empty());
            EXPECT_EQ(cutRhs, 0);
            EXPECT_EQ(coef, given);
        }
    }
}

TEST(FlowCoverCut, VariableUpperBoundPartnerInTheRowMergesIntoOneCoefficient) {
    // y + 4 z0 + 6 z1 <= 8 with y <= 3 z0: the flow of y is switched by z0, which is also in the row.
    CutWorkerFixture w(1, 3);
    w.SetVar(0, TvoVarTypeBin, TvoBndRa, 0, 1);
    w.SetVar(1, TvoVarTypeBin, TvoBndRa, 0, 1);
    w.SetVar(2, TvoVarTypeCont, TvoBndRa, 0, 3);
    ASSERT_TRUE(w.logics.AddVariableBound(w.numCons + 2, true, w.numCons + 0, 3, 0));
    const double x[3] = {0.5, 0.75, 1.5};
    for (int j = 0; j < 3; ++j) w.SetValue(j, x[j]);
    w.SetCons(0, TvoBndUp, -DBL_MAX, 8, {2, 0, 1}, {1, 4, 6});
    w.BuildMatrices();
    FlowCover cover(w.worker, true);
    SparseVector<double, false> cut(&w.tools, w.numVars, 1);
    const int ind[3] = {2, 0, 1};
    double coef[3] = {1, 4, 6};
    double cutRhs = 0, violation = 0;
    ASSERT_TRUE(cover.GenerateACut(3, ind, coef, 1, 8, cutRhs, cut, violation, false));
    // Sorted by column, each column once.
    for (int p = 1; p < cut.size_; ++p) EXPECT_LT(cut.items_[p - 1].idx, cut.items_[p].idx);
    // Valid at every feasible point: y in [0, 3 z0] and the row.
    for (int z0 = 0; z0 <= 1; ++z0)
        for (int z1 = 0; z1 <= 1; ++z1) {
            const double yMax = std::fmin(3.0 * z0, 8 - 4.0 * z0 - 6.0 * z1);
            if (yMax < 0) continue;
            for (const double y : {0.0, yMax}) {
                const double v[3] = {double(z0), double(z1), y};
                double act = 0;
                for (int p = 0; p < cut.size_; ++p) act += cut.items_[p].val * v[cut.items_[p].idx];
                EXPECT_LE(act, cutRhs + 1e-9) << z0 << z1 << " y=" << y;
            }
        }
    double act = 0;
    for (int p = 0; p < cut.size_; ++p) act += cut.items_[p].val * x[cut.items_[p].idx];
    EXPECT_GT(act - cutRhs, FlowCoverTolViol);
}

TEST(FlowCoverCut, CoverItemAsLargeAsTheRightHandSideLeavesAPositiveExcess) {
    // x0 + x1 <= 6 with x0 <= 6 z0, x1 <= 4 z1 at x = (4.5, 1.5), z = (0.75, 0.375): x0 alone fills
    // the right-hand side exactly, so the cover takes x1 too (excess 4) and gives
    // x0 + x1 + 2 (1 - z0) <= 6, not the empty inequality of a zero excess.
    CutWorkerFixture w(1, 4);
    w.SetVar(0, TvoVarTypeCont, TvoBndRa, 0, 6);
    w.SetVar(1, TvoVarTypeCont, TvoBndRa, 0, 4);
    w.SetVar(2, TvoVarTypeBin, TvoBndRa, 0, 1);
    w.SetVar(3, TvoVarTypeBin, TvoBndRa, 0, 1);
    ASSERT_TRUE(w.logics.AddVariableBound(w.numCons + 0, true, w.numCons + 2, 6, 0));
    ASSERT_TRUE(w.logics.AddVariableBound(w.numCons + 1, true, w.numCons + 3, 4, 0));
    const double x[4] = {4.5, 1.5, 0.75, 0.375};
    for (int j = 0; j < 4; ++j) w.SetValue(j, x[j]);
    w.SetCons(0, TvoBndUp, -DBL_MAX, 6, {0, 1}, {1, 1});
    w.BuildMatrices();
    FlowCover cover(w.worker, true);
    SparseVector<double, false> cut(&w.tools, w.numVars, 1);
    const int ind[2] = {0, 1};
    double coef[2] = {1, 1};
    double cutRhs = 0, violation = 0;
    ASSERT_TRUE(cover.GenerateACut(2, ind, coef, 1, 6, cutRhs, cut, violation, false));
    std::vector<double> dense(4, 0.0);
    for (int p = 0; p < cut.size_; ++p) dense[cut.items_[p].idx] = cut.items_[p].val;
    EXPECT_EQ(dense, (std::vector<double>{1, 1, -2, 0}));
    EXPECT_DOUBLE_EQ(cutRhs, 4);
    EXPECT_NEAR(violation, 0.5, 1e-12);
}

// Largest value of sum c[j] y[j] over the flows y with 0 <= y <= cap and sum a[j] y[j] <= rhs, or
// -DBL_MAX when there is none: the optimum lies at a vertex, where every flow but at most one sits
// at a bound and that one closes the row.
double MaxOverFlowRow(const std::vector<double>& c, const std::vector<double>& a,
                      const std::vector<double>& cap, double rhs) {
    const int n = static_cast<int>(c.size());
    double best = -DBL_MAX;
    for (int mask = 0; mask < (1 << n); ++mask)
        for (int open = -1; open < n; ++open) {
            std::vector<double> y(n);
            double act = 0;
            for (int j = 0; j < n; ++j) {
                y[j] = (mask & (1 << j)) ? cap[j] : 0;
                if (j != open) act += a[j] * y[j];
            }
            if (open >= 0) {
                if (a[open] == 0) continue;
                y[open] = (rhs - act) / a[open];
                if (y[open] < 0 || y[open] > cap[open]) continue;
                act = rhs;
            } else if (act > rhs + 1e-9 * (1 + std::fabs(rhs))) {
                continue;
            }
            double v = 0;
            for (int j = 0; j < n; ++j) v += c[j] * y[j];
            best = std::max(best, v);
        }
    return best;
}

TEST(FlowCoverCut, CoverThatFillsTheRightHandSideWithOneNegativeItemStaysValid) {
    // -y0 + y1 - y2 <= 0 with y_j <= u_j z for one binary z shared by the three flows (a flow
    // balance row), at an LP point where y1 exceeds its switched bound. The cover is y1 against
    // y0, whose capacity is exactly what the excess leaves: y0 sits on a jump of the negative
    // lifting function, and these capacities make the rounded sums read it on the upper side.
    const double u[3] = {12351.805900192998, 14694.413061700498, 9688.8141295206042};
    const std::vector<double> a = {-1, 1, -1};
    const double x[4] = {188.76167469515531, 188.76167469515531, 0, 0.0030564222951755728};
    CutWorkerFixture w(1, 4);
    for (int j = 0; j < 3; ++j) {
        w.SetVar(j, TvoVarTypeCont, TvoBndRa, 0, u[j]);
        ASSERT_TRUE(w.logics.AddVariableBound(w.numCons + j, true, w.numCons + 3, u[j], 0));
    }
    w.SetVar(3, TvoVarTypeBin, TvoBndRa, 0, 1);
    for (int j = 0; j < 4; ++j) w.SetValue(j, x[j]);
    w.SetCons(0, TvoBndUp, -DBL_MAX, 0, {0, 1, 2}, a);
    w.BuildMatrices();
    FlowCover cover(w.worker, true);
    SparseVector<double, false> cut(&w.tools, w.numVars, 1);
    const int ind[3] = {0, 1, 2};
    std::vector<double> coef = a;
    double cutRhs = 0, violation = 0;
    ASSERT_TRUE(cover.GenerateACut(3, ind, coef.data(), 1, 0, cutRhs, cut, violation, false));
    std::vector<double> dense(4, 0.0);
    for (int p = 0; p < cut.size_; ++p) dense[cut.items_[p].idx] = cut.items_[p].val;
    for (int z = 0; z <= 1; ++z) {
        const std::vector<double> cap = {u[0] * z, u[1] * z, u[2] * z};
        const double most = MaxOverFlowRow({dense[0], dense[1], dense[2]}, a, cap, 0);
        EXPECT_LE(most + dense[3] * z, cutRhs + 1e-6) << "z=" << z;
    }
    // Still a cut: the switched bound y1 <= u1 z that the point violates.
    EXPECT_GT(violation, FlowCoverTolViol);
}

TEST(FlowCoverCut, ClassifiesRowSides) {
    struct Case {
        const char* what;
        char key;
        double lo, up;
        std::vector<int> idx;
        std::vector<double> val;
        int lower, upper;
    };
    // Columns 0, 1 binary; 2, 3 continuous.
    const Case cases[] = {
        {"every entry binary", TvoBndUp, -DBL_MAX, 1, {0, 1}, {1, 1}, FlowRowSkip, FlowRowSkip},
        {"free row", TvoBndFr, -DBL_MAX, DBL_MAX, {0, 2}, {1, 1}, FlowRowSkip, FlowRowSkip},
        {"equality with binaries and flows",
         TvoBndFx,
         3,
         3,
         {0, 1, 2},
         {2, 2, 1},
         FlowRowMixed,
         FlowRowMixed},
        {"no binary", TvoBndRa, -1, 1, {2, 3}, {1, -1}, FlowRowNoBinary, FlowRowNoBinary},
        {"variable upper bound row", TvoBndUp, -DBL_MAX, 0, {2, 0}, {1, -4}, FlowRowSkip, FlowRowVarUpper},
        {"variable lower bound row", TvoBndUp, -DBL_MAX, 0, {2, 0}, {-1, 4}, FlowRowSkip, FlowRowVarLower},
        {"single node", TvoBndUp, -DBL_MAX, 0, {2, 3, 0}, {1, 1, -5}, FlowRowSkip, FlowRowSingleNode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CutWorkerFixture w(1, 4);
        w.SetVar(0, TvoVarTypeBin, TvoBndRa, 0, 1);
        w.SetVar(1, TvoVarTypeBin, TvoBndRa, 0, 1);
        w.SetCons(0, c.key, c.lo, c.up, c.idx, c.val);
        w.BuildMatrices();
        FlowCover cover(w.worker, true);
        cover.ClassifyRows();
        EXPECT_EQ(cover.rowTypes[0], c.lower);
        EXPECT_EQ(cover.rowTypes[1], c.upper);
    }
}

TEST(FlowCoverLifting, NegativeLiftingIsLinearFromTheLastPrefixOnAndPositiveStopsAboveIt) {
    // Capacities 5 and 4 above the excess 2: M = (0, 5, 9).
    const double M[3] = {0, 5, 9};
    const double rho[2] = {0, 0};
    const double D = 100;
    for (const double z : {7.0, 8.5, 9.0, 50.0, 150.0}) {
        double f = -1;
        FlowCover::LiftNegative(f, 2, 2, M, rho, z, D, 2, 0);
        EXPECT_DOUBLE_EQ(f, z - 9 + 2 * 2) << z;
    }
    CutWorkerFixture w(1, 1);
    FlowCover cover(w.worker, true);
    double alpha = -1, beta = -1;
    EXPECT_FALSE(cover.LiftPositive(alpha, beta, 2, M, 9.5, 2, 1, 0, D));
    EXPECT_EQ(alpha, 0);
    EXPECT_EQ(beta, 0);
    // Between M[1] - lambda and M[1], a violated term y - (M[1] - lambda) x is lifted in.
    EXPECT_TRUE(cover.LiftPositive(alpha, beta, 2, M, 4, 2, 3.5, 1, D));
    EXPECT_EQ(alpha, 1);
    EXPECT_EQ(beta, 3);
    // The same term at a point that satisfies it gives nothing.
    EXPECT_FALSE(cover.LiftPositive(alpha, beta, 2, M, 4, 2, 1, 1, D));
}

TEST(FlowCoverCut, RandomSingleNodeRowsGiveValidCuts) {
    // Rows sum a_k z_k + sum b y <= rhs over 4 binaries and one continuous y in [0, U] at random
    // fractional points; every cut must hold at every feasible point (y at both ends of its range).
    std::mt19937 rng(62);
    std::uniform_int_distribution<int> coefDist(-6, 9);
    std::uniform_real_distribution<double> unit(0, 1);
    int cuts = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const int nb = 4;
        CutWorkerFixture w(1, nb + 1);
        std::vector<double> a(nb + 1);
        std::vector<double> x(nb + 1);
        for (int k = 0; k < nb; ++k) {
            w.SetVar(k, TvoVarTypeBin, TvoBndRa, 0, 1);
            a[k] = coefDist(rng);
            x[k] = unit(rng) < 0.3 ? std::round(unit(rng)) : unit(rng);
        }
        const double U = 1 + std::floor(unit(rng) * 5);
        w.SetVar(nb, TvoVarTypeCont, TvoBndRa, 0, U);
        a[nb] = unit(rng) < 0.5 ? 1 : -1;
        x[nb] = unit(rng) * U;
        const double rhs = std::floor(unit(rng) * 12) - 2;
        for (int j = 0; j <= nb; ++j) w.SetValue(j, x[j]);
        std::vector<int> ind(nb + 1);
        for (int j = 0; j <= nb; ++j) ind[j] = j;
        for (const char sense : {1, 0}) {
            const double s = sense == 1 ? 1 : -1;
            std::vector<double> coef(nb + 1);
            for (int j = 0; j <= nb; ++j) coef[j] = s * a[j];
            FlowCover cover(w.worker, true);
            SparseVector<double, false> cut(&w.tools, w.numVars, 1);
            double cutRhs = 0, violation = 0;
            if (!cover.GenerateACut(nb + 1, ind.data(), coef.data(), sense, s * rhs, cutRhs, cut, violation,
                                    false))
                continue;
            ++cuts;
            std::vector<double> dense(nb + 1, 0.0);
            for (int p = 0; p < cut.size_; ++p) dense[cut.items_[p].idx] = cut.items_[p].val;
            for (int mask = 0; mask < (1 << nb); ++mask) {
                double fixedPart = 0, cutPart = 0;
                for (int k = 0; k < nb; ++k)
                    if (mask & (1 << k)) {
                        fixedPart += a[k];
                        cutPart += dense[k];
                    }
                // y's feasible range: a_y y <= rhs - fixedPart within [0, U].
                double yLo = 0, yHi = U;
                if (a[nb] > 0)
                    yHi = std::fmin(yHi, rhs - fixedPart);
                else
                    yLo = std::fmax(yLo, fixedPart - rhs);
                if (yLo > yHi) continue;
                for (const double y : {yLo, yHi})
                    ASSERT_LE(cutPart + dense[nb] * y, cutRhs + 1e-9)
                        << "trial " << trial << " mask " << mask;
            }
        }
    }
    EXPECT_GT(cuts, 10);
}

// The row fixture's worker at the root with cuts switched on and one fractional variable.
struct FlowRoundFixture : FlowRowFixture {
    FlowRoundFixture() { w.SetStatInt(CutWorkerStatNumFrac, 1); }
    CutRet Run(int effort = 5) {
        int cuts = 0, bounds = 0;
        const CutRet r = Flow(w.worker, 0, effort, 1, cuts, bounds);
        numCuts += cuts;
        EXPECT_EQ(bounds, 0);
        return r;
    }
    int numCuts = 0;
};

TEST(FlowRound, CutsReachTheWorkerInProblemColumnsValidInTheSubtree) {
    FlowRoundFixture f;
    // Node-LP column j stands for problem column 2 - j.
    f.w.SetLpCols({2, 1, 0});
    ASSERT_EQ(f.Run(), CutRetCuts);
    EXPECT_EQ(f.numCuts, 1);
    // The round runs at the root only, where the worker keeps a cut valid in the subtree for the
    // whole tree.
    ASSERT_EQ(f.w.Appended().size(), 1u);
    EXPECT_EQ(f.w.Appended()[0].valid, TreeWorkerCutMethodValidGlobal);
    EXPECT_EQ(f.w.Appended()[0].method, CutMethodFlow);
    const auto cuts = f.w.Cuts(f.w.pool);
    ASSERT_EQ(cuts.size(), 1u);
    std::vector<int> idx = cuts[0].idx;
    std::sort(idx.begin(), idx.end());
    EXPECT_EQ(idx, (std::vector<int>{1, 2}));
    // The pool keeps z0 + z1 <= 1 in its own scaling.
    for (double v : cuts[0].val) EXPECT_DOUBLE_EQ(v, cuts[0].up);
    EXPECT_TRUE(f.w.CutTimerClosed());
    EXPECT_EQ(f.w.worker.CutStatGetInt(CutMethodFlow, CutStatIntFound), 0);
}

TEST(FlowRound, DefaultsRunOnlyAtTheRootAtMostTenTimes) {
    FlowRoundFixture f;
    // The first round's cut is already in the worker's pool afterwards; later rounds still run.
    for (int round = 0; round < 11; ++round) f.Run();
    EXPECT_EQ(f.w.worker.CutStatGetInt(CutMethodFlow, CutStatIntRoundsNode), 10);
    EXPECT_TRUE(f.w.CutTimerStarted());

    FlowRoundFixture below;
    below.w.BelowRoot();
    EXPECT_EQ(below.Run(), CutRetNone);
    FlowRoundFixture off;
    EXPECT_EQ(off.Run(0), CutRetNone);
    off.w.IntPrm(TvoPrmIntMipFlowCoverCuts) = 0;
    EXPECT_EQ(off.Run(), CutRetNone);
    for (FlowRoundFixture* g : {&below, &off}) {
        EXPECT_FALSE(g->w.CutTimerStarted());
        EXPECT_EQ(g->w.worker.CutStatGetInt(CutMethodFlow, CutStatIntRounds), 0);
        EXPECT_EQ(g->w.Slot(CutMethodFlow), nullptr);
    }
}

}  // namespace
}  // namespace tvo

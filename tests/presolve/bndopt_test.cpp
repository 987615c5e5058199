// The bound optimizer against direct solves: on small random LPs the whole-problem level finds
// exactly the range that maximizing and minimizing the item over the problem gives, and every
// smaller neighbourhood gives a range that contains it. Plus the cases that need no solve.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "interface/handles.h"
#include "memmanager/memalloc.h"
#include "memmanager/memman.h"
#include "model/model.h"
#include "presolve/bndopt.h"
#include "support/countedpeak.h"
#include "tarvo.h"

namespace tvo {

class BndOptPeer {
public:
    static Model& SubModel(BndOpt& b) { return *b.subModel_; }
};

namespace {

struct BndSession {
    TvoEnv env = nullptr;
    TvoModel model = nullptr;
    BndSession() {
        TvoMakeEnv(&env);
        TvoMakeModel(env, &model);
    }
    ~BndSession() {
        TvoFreeModel(env, &model);
        TvoFreeEnv(&env);
    }
    BndSession(const BndSession&) = delete;
    BndSession& operator=(const BndSession&) = delete;
};

struct BndResult {
    TvoOnOff infeasible = TvoOff;
    TvoBoundKey key = TvoBndFr;
    double lo = 0.0, up = 0.0;
};

BndResult Bounds(BndOpt& b, int item) {
    BndResult r;
    b.PrimalBounds(item, r.infeasible, r.key, r.lo, r.up);
    return r;
}

int SubCount(BndOpt& b, bool cons) {
    int num = -1;
    Model& sub = BndOptPeer::SubModel(b);
    cons ? sub.GetCons(&num) : sub.GetVars(&num);
    return num;
}

const int kNoIdx[1] = {0};
const double kNoVal[1] = {0.0};

// A feasible LP around a random point: boxed, lower-bounded and upper-bounded columns, rows of
// each side kind around the point's activity.
void BuildRandomLp(TvoModel model, std::mt19937& gen) {
    std::uniform_int_distribution<int> size(3, 6), kind(0, 3), coef(-4, 4);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int n = size(gen), m = size(gen);
    std::vector<double> x0(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
        x0[j] = 4.0 * unit(gen) - 2.0;
        const int k = kind(gen);
        const TvoBoundKey key = k == 0 ? TvoBndLo : k == 1 ? TvoBndUp : TvoBndRa;
        ASSERT_EQ(
            TvoAddVar(model, 0.0, key, x0[j] - 1.0 - unit(gen), x0[j] + 1.0 + unit(gen), 0, kNoIdx, kNoVal),
            TvoRetOk);
    }
    for (int i = 0; i < m; ++i) {
        std::vector<int> idx;
        std::vector<double> val;
        double act = 0.0;
        for (int j = 0; j < n; ++j) {
            const int a = coef(gen);
            if (a == 0) continue;
            idx.push_back(j);
            val.push_back(a);
            act += a * x0[j];
        }
        const int k = kind(gen);
        const TvoBoundKey key = k == 0 ? TvoBndLo : k == 1 ? TvoBndUp : TvoBndRa;
        ASSERT_EQ(
            TvoAddCon(model, key, act - 0.5 * unit(gen), act + 0.5 * unit(gen), static_cast<int>(idx.size()),
                      idx.empty() ? kNoIdx : idx.data(), idx.empty() ? kNoVal : val.data()),
            TvoRetOk);
    }
}

// Range of an item by two direct solves on a copy: without the row itself for a constraint item
// when dropRow, the objective being the item's value. Missing sides stay at +-1e30.
void DirectRange(TvoModel source, int m, int item, bool dropRow, double& lo, double& up) {
    BndSession copy;
    ASSERT_EQ(TvoClone(source, copy.model), TvoRetOk);
    int n = 0;
    TvoGetVars(copy.model, &n);
    std::vector<double> obj(static_cast<size_t>(n), 0.0);
    if (item < m) {
        int nz = 0;
        std::vector<int> idx(static_cast<size_t>(n) + 1);
        std::vector<double> val(static_cast<size_t>(n) + 1);
        ASSERT_EQ(TvoGetAConsI(copy.model, item, &nz, idx.data(), val.data()), TvoRetOk);
        for (int t = 0; t < nz; ++t) obj[static_cast<size_t>(idx[t])] = val[t];
        if (dropRow) {
            ASSERT_EQ(TvoDelConsI(copy.model, item), TvoRetOk);
        }
    } else {
        obj[static_cast<size_t>(item - m)] = 1.0;
    }
    ASSERT_EQ(TvoSetObjVars(copy.model, obj.data()), TvoRetOk);
    lo = -1e30;
    up = 1e30;
    for (int sense : {TvoObjSenseMax, TvoObjSenseMin}) {
        ASSERT_EQ(TvoSetIntParam(copy.model, TvoPrmIntObjSense, sense), TvoRetOk);
        ASSERT_EQ(TvoRevertSol(copy.model), TvoRetOk);
        ASSERT_EQ(TvoOptimize(copy.model), TvoRetOk);
        TvoSolStatus status = TvoSolStatUnk;
        TvoGetSolStatus(copy.model, &status);
        if (status != TvoSolStatOpt) continue;
        double v = 0.0;
        TvoGetDbInfo(copy.model, TvoInfoDbPrimObj, &v);
        (sense == TvoObjSenseMax ? up : lo) = v;
    }
}

TEST(BndOpt, WholeProblemMatchesDirectSolvesAndNeighbourhoodsContainThem) {
    int bothSides = 0, neighbourhoodBounds = 0;
    for (unsigned seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 gen(seed);
        BndSession s;
        BuildRandomLp(s.model, gen);
        int m = 0, n = 0;
        TvoGetCons(s.model, &m);
        TvoGetVars(s.model, &n);
        BndOpt b(*ModelOf(s.model), true);
        for (int item = 0; item < m + n; ++item) {
            SCOPED_TRACE(item);
            double lo = 0.0, up = 0.0;
            DirectRange(s.model, m, item, true, lo, up);
            b.SetParams(TvoBndOptMaximum, false, LLONG_MAX, LLONG_MAX, LLONG_MAX);
            const BndResult r = Bounds(b, item);
            EXPECT_EQ(r.infeasible, TvoOff);
            if (item < m && m == 1) continue;  // nothing left beside the row itself
            EXPECT_NEAR(r.up, up, 1e-7 * std::max(1.0, std::fabs(up)));
            EXPECT_NEAR(r.lo, lo, 1e-7 * std::max(1.0, std::fabs(lo)));
            if (r.key == TvoBndRa || r.key == TvoBndFx) ++bothSides;

            double fullLo = 0.0, fullUp = 0.0;
            DirectRange(s.model, m, item, false, fullLo, fullUp);
            for (int level : {TvoBndOptMinimum, TvoBndOptModerate, TvoBndOptAggressive}) {
                b.SetParams(level, false, LLONG_MAX, LLONG_MAX, LLONG_MAX);
                const BndResult q = Bounds(b, item);
                EXPECT_EQ(q.infeasible, TvoOff) << "level " << level;
                if (q.key != TvoBndFr) ++neighbourhoodBounds;
                EXPECT_LE(q.lo, fullLo + 1e-7 * std::max(1.0, std::fabs(fullLo))) << "level " << level;
                EXPECT_GE(q.up, fullUp - 1e-7 * std::max(1.0, std::fabs(fullUp))) << "level " << level;
            }
        }
    }
    // The random problems must bound most items on both sides, or the comparison proves little.
    EXPECT_GT(bothSides, 100);
    EXPECT_GT(neighbourhoodBounds, 100) << "of " << bothSides;
}

// The neighbourhood's work sets are counted in the optimizer's own context while a call uses
// them; the temporary ones are given back when it returns.
TEST(BndOpt, WorkSetsAreCountedWhileACallUsesThem) {
    std::mt19937 gen(3);
    BndSession s;
    BuildRandomLp(s.model, gen);
    int m = 0;
    TvoGetCons(s.model, &m);
    BndOpt b(*ModelOf(s.model), true);
    const MemStats& stats = b.GetMem()->GetMemAlloc().GetStats();
    EXPECT_EQ(stats.GetMaxBytes(MemStatPresolve), 0);
    for (int item : {0, m}) {
        b.SetParams(TvoBndOptModerate, false, LLONG_MAX, LLONG_MAX, LLONG_MAX);
        Bounds(b, item);
    }
    EXPECT_GT(stats.GetMaxBytes(MemStatPresolve), stats.GetCurBytes(MemStatPresolve));
}

// Over a tall problem the neighbourhood of a row holds, at once, the membership flags of the
// selected rows and columns, of the candidate columns and of the visited rows, and the touch count
// of every row, all in the optimizer's class. Row 0 (x0 + x1) reaches row 1 (x1 + x2) only, so the
// lists of what it reaches stay short beside the per-row arrays.
TEST(BndOpt, NeighbourhoodOfARowHoldsItsPerRowSetsInTheCountedClass) {
    const int m = 300, n = 10;
    BndSession s;
    for (int j = 0; j < n; ++j)
        ASSERT_EQ(TvoAddVar(s.model, 1.0, TvoBndRa, 0.0, 10.0, 0, kNoIdx, kNoVal), TvoRetOk);
    for (int i = 0; i < m; ++i) {
        const int idx[2] = {i < 2 ? i : 3 + i % 7, i < 2 ? i + 1 : 3 + (i + 1) % 7};
        const double val[2] = {1.0, 1.0};
        ASSERT_EQ(TvoAddCon(s.model, TvoBndUp, 0.0, 15.0, 2, idx, val), TvoRetOk);
    }
    BndOpt b(*ModelOf(s.model), true);
    b.SetParams(TvoBndOptModerate, false, LLONG_MAX, LLONG_MAX, LLONG_MAX);
    BndResult r;
    const int64_t grown =
        memtest::PeakGrowth(b.GetMem()->GetMemAlloc().GetStats(), MemStatPresolve, [&] { r = Bounds(b, 0); });
    EXPECT_EQ(r.key, TvoBndRa);
    EXPECT_NEAR(r.lo, 0.0, 1e-9);
    EXPECT_NEAR(r.up, 20.0, 1e-9);
    EXPECT_GE(grown, static_cast<int64_t>(2 * sizeof(char) + sizeof(int)) * m + 2 * n);
}

TEST(BndOpt, ItemsThatNeedNoSolve) {
    BndSession s;
    // x0 in [0, 4], x1 fixed at 2, x2 fixed at 1; row 0 free, row 1 over the fixed columns only,
    // row 2: x0 + x1 <= 5.
    ASSERT_EQ(TvoAddVar(s.model, 0.0, TvoBndRa, 0.0, 4.0, 0, kNoIdx, kNoVal), TvoRetOk);
    ASSERT_EQ(TvoAddVar(s.model, 0.0, TvoBndFx, 2.0, 2.0, 0, kNoIdx, kNoVal), TvoRetOk);
    ASSERT_EQ(TvoAddVar(s.model, 0.0, TvoBndFx, 1.0, 1.0, 0, kNoIdx, kNoVal), TvoRetOk);
    const int r0[2] = {0, 1};
    const double v0[2] = {1.0, 1.0};
    ASSERT_EQ(TvoAddCon(s.model, TvoBndFr, 0.0, 0.0, 2, r0, v0), TvoRetOk);
    const int r1[2] = {1, 2};
    ASSERT_EQ(TvoAddCon(s.model, TvoBndUp, 0.0, 9.0, 2, r1, v0), TvoRetOk);
    ASSERT_EQ(TvoAddCon(s.model, TvoBndUp, 0.0, 5.0, 2, r0, v0), TvoRetOk);
    BndOpt b(*ModelOf(s.model), true);
    b.SetParams(TvoBndOptMinimum, false, LLONG_MAX, LLONG_MAX, LLONG_MAX);

    BndResult r = Bounds(b, 0);
    EXPECT_EQ(r.key, TvoBndFr);
    EXPECT_EQ(r.lo, -1e30);
    EXPECT_EQ(r.up, 1e30);
    EXPECT_EQ(SubCount(b, false), 0);

    r = Bounds(b, 1);
    EXPECT_EQ(r.key, TvoBndFr);
    EXPECT_EQ(SubCount(b, false), 0);

    // The fixed column is only maximized.
    b.SetParams(TvoBndOptMaximum, false, LLONG_MAX, LLONG_MAX, LLONG_MAX);
    r = Bounds(b, 3 + 1);
    EXPECT_EQ(r.key, TvoBndUp);
    EXPECT_NEAR(r.up, 2.0, 1e-9);
    EXPECT_EQ(r.lo, -1e30);
}

TEST(BndOpt, IntegralItemRoundsAndSubSolveOutcomes) {
    BndSession s;
    ASSERT_EQ(TvoAddVar(s.model, 0.0, TvoBndRa, 0.0, 10.0, 0, kNoIdx, kNoVal), TvoRetOk);
    ASSERT_EQ(TvoAddVar(s.model, 0.0, TvoBndRa, 0.0, 10.0, 0, kNoIdx, kNoVal), TvoRetOk);
    const int c0[1] = {0};
    const double one[1] = {1.0};
    ASSERT_EQ(TvoAddCon(s.model, TvoBndRa, 2.5, 3.4, 1, c0, one), TvoRetOk);
    ASSERT_EQ(TvoSetTypeVarsI(s.model, 0, TvoVarTypeInt), TvoRetOk);
    BndOpt b(*ModelOf(s.model), true);
    b.SetParams(TvoBndOptMaximum, false, LLONG_MAX, LLONG_MAX, LLONG_MAX);
    BndResult r = Bounds(b, 1 + 0);
    EXPECT_EQ(r.key, TvoBndFx);
    EXPECT_EQ(r.lo, 3.0);
    EXPECT_EQ(r.up, 3.0);

    // The construction limits reach the sub-model clamped to the int range.
    BndOpt fresh(*ModelOf(s.model), true);
    Bounds(fresh, 1);
    int nodes = 0, iters = 0;
    BndOptPeer::SubModel(fresh).GetIntParam(TvoPrmIntMipMaxNodes, &nodes);
    BndOptPeer::SubModel(fresh).GetIntParam(TvoPrmIntSimMaxIter, &iters);
    EXPECT_EQ(nodes, INT_MAX);
    EXPECT_EQ(iters, INT_MAX);

    // With MIP sub-solves the integral item's range is found by the solves themselves.
    b.SetParams(TvoBndOptMaximum, true, LLONG_MAX, LLONG_MAX, LLONG_MAX);
    r = Bounds(b, 1);
    EXPECT_EQ(r.key, TvoBndFx);
    EXPECT_EQ(r.lo, 3.0);
    EXPECT_EQ(r.up, 3.0);
}

TEST(BndOpt, InfeasibleNeighbourhoodSkipsTheMinimization) {
    BndSession s;
    ASSERT_EQ(TvoAddVar(s.model, 0.0, TvoBndRa, 0.0, 10.0, 0, kNoIdx, kNoVal), TvoRetOk);
    ASSERT_EQ(TvoAddVar(s.model, 0.0, TvoBndRa, 0.0, 10.0, 0, kNoIdx, kNoVal), TvoRetOk);
    const int both[2] = {0, 1};
    const double ones[2] = {1.0, 1.0};
    ASSERT_EQ(TvoAddCon(s.model, TvoBndLo, 5.0, 0.0, 2, both, ones), TvoRetOk);
    ASSERT_EQ(TvoAddCon(s.model, TvoBndUp, 0.0, 3.0, 2, both, ones), TvoRetOk);
    BndOpt b(*ModelOf(s.model), true);
    b.SetParams(TvoBndOptMaximum, false, LLONG_MAX, LLONG_MAX, LLONG_MAX);
    const BndResult r = Bounds(b, 2 + 0);
    EXPECT_EQ(r.infeasible, TvoOn);
    EXPECT_EQ(r.key, TvoBndFr);
    int sense = -1;
    BndOptPeer::SubModel(b).GetIntParam(TvoPrmIntObjSense, &sense);
    EXPECT_EQ(sense, TvoObjSenseMax);
}

}  // namespace
}  // namespace tvo

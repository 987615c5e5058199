// Tight mode: whole-model propagation, probing of one variable and bound optimization of one
// item, each written into the model; a property check against enumeration on small integer
// programs; and the tightening of a MIPLIB problem checked against its LP bound and optimum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <random>
#include <string>

#include "model/tight_testutil.h"
#include "support/datafiles.h"

namespace tvo {
namespace {

class TightPropTest : public TightTest {};

TEST_F(TightPropTest, DomainWritesWhatPropagationProvesOnce) {
    // Nothing new: x0 + x1 <= 15 over [0, 10] each.
    AddVar(TvoBndRa, 0, 10);
    AddVar(TvoBndRa, 0, 10);
    AddCon(TvoBndUp, 0, 15, {{0, 1.0}, {1, 1.0}});
    ASSERT_EQ(TvoStartTightMode(model_), TvoRetOk);
    TightSnapshot snap = Snap();
    TightOutcome o = Domain();
    ASSERT_EQ(o.rc, TvoRetOk);
    EXPECT_EQ(o.infeasible, TvoOff);
    EXPECT_TRUE(o.cons.empty() && o.vars.empty());
    EXPECT_TRUE(Snap() == snap);

    // A tighter side: x0 <= 4 makes x0 + 2 x1 >= 10 force x1 >= 3.
    ASSERT_EQ(TvoTightSetUpVarsI(model_, 0, 4), TvoRetOk);
    AddVar(TvoBndRa, 0, 10);  // ends tight mode; started again below
    AddCon(TvoBndLo, 10, 0, {{0, 1.0}, {2, 2.0}});
    ASSERT_EQ(TvoStartTightMode(model_), TvoRetOk);
    o = Domain();
    ASSERT_EQ(o.rc, TvoRetOk);
    EXPECT_EQ(o.infeasible, TvoOff);
    EXPECT_EQ(VLo(2), 3);
    EXPECT_NE(std::find(o.vars.begin(), o.vars.end(), 2), o.vars.end());
    // The second call lists nothing the first wrote.
    const TightOutcome again = Domain();
    ASSERT_EQ(again.rc, TvoRetOk);
    EXPECT_TRUE(again.vars.empty());
    EXPECT_TRUE(again.cons.empty());

    // Proven infeasible: the model stays as it is, both lists empty.
    ASSERT_EQ(TvoTightSetUpVarsI(model_, 2, 2), TvoRetOk);
    snap = Snap();
    o = Domain();
    ASSERT_EQ(o.rc, TvoRetOk);
    EXPECT_EQ(o.infeasible, TvoOn);
    EXPECT_TRUE(o.cons.empty() && o.vars.empty());
    EXPECT_TRUE(Snap() == snap);
    ASSERT_EQ(TvoStopTightMode(model_), TvoRetOk);
    // Results stay in the model.
    EXPECT_EQ(VLo(2), 3);
}

TEST_F(TightPropTest, ProbingKeepsTheProvenBranch) {
    // x0 + x1 >= 2 with x1 in [0, 1]: x0 = 0 is infeasible; with x0 = 1, y + 5 x0 <= 8 gives y <= 3
    // (y's cost pulls it up, so a row found redundant leaves it at that bound).
    const int x0 = AddVar(TvoBndRa, 0, 1, TvoVarTypeBin);
    const int x1 = AddVar(TvoBndRa, 0, 1, TvoVarTypeBin);
    const int y = AddVar(TvoBndRa, 0, 10, TvoVarTypeCont, -1.0);
    AddCon(TvoBndLo, 2, 0, {{x0, 1.0}, {x1, 1.0}});
    AddCon(TvoBndUp, 0, 8, {{y, 1.0}, {x0, 5.0}});
    ASSERT_EQ(TvoStartTightMode(model_), TvoRetOk);
    const TightOutcome o = Probe(x0, 0, 1);
    ASSERT_EQ(o.rc, TvoRetOk);
    EXPECT_EQ(o.infeasible, TvoOff);
    EXPECT_EQ(VKey(x0), TvoBndFx);
    EXPECT_EQ(VLo(x0), 1);
    EXPECT_EQ(VLo(x1), 1);
    EXPECT_EQ(VUp(y), 3);
    for (int j : {x0, x1, y}) EXPECT_NE(std::find(o.vars.begin(), o.vars.end(), j), o.vars.end()) << j;
    // Model and propagation in step.
    EXPECT_EQ(test::ExcCodeOf([&] { Prop().Debug(true); }, 0), 0);
    const TightOutcome d = Domain();
    ASSERT_EQ(d.rc, TvoRetOk);
    EXPECT_EQ(d.infeasible, TvoOff);
}

TEST_F(TightPropTest, ProbingWhenBothOrNoBranchConcludes) {
    {
        // Both branches infeasible.
        const int x0 = AddVar(TvoBndRa, 0, 1, TvoVarTypeBin);
        const int x1 = AddVar(TvoBndRa, 0, 1);
        AddCon(TvoBndLo, 3, 0, {{x0, 1.0}, {x1, 1.0}});
        ASSERT_EQ(TvoStartTightMode(model_), TvoRetOk);
        const TightSnapshot snap = Snap();
        const TightOutcome o = Probe(x0, 0, 1);
        ASSERT_EQ(o.rc, TvoRetOk);
        EXPECT_EQ(o.infeasible, TvoOn);
        EXPECT_TRUE(o.cons.empty() && o.vars.empty());
        EXPECT_TRUE(Snap() == snap);
    }
    {
        // z integer in [0, inf) with cost -1 and no lock upwards: z >= 1 is dual infeasible, while
        // z <= 0 would fix y at 0 through y - z <= 0.
        ASSERT_EQ(TvoClear(model_), TvoRetOk);
        const int z = AddVar(TvoBndLo, 0, 0, TvoVarTypeInt, -1.0);
        const int y = AddVar(TvoBndRa, 0, 10);
        AddCon(TvoBndUp, 0, 0, {{y, 1.0}, {z, -1.0}});
        ASSERT_EQ(TvoStartTightMode(model_), TvoRetOk);
        const TightSnapshot snap = Snap();
        const TightOutcome o = Probe(z, 0, 1);
        ASSERT_EQ(o.rc, TvoRetOk);
        EXPECT_EQ(o.infeasible, TvoOff);
        EXPECT_TRUE(o.cons.empty() && o.vars.empty());
        EXPECT_TRUE(Snap() == snap);
    }
}

TEST_F(TightPropTest, ProbingBeyondTheVariablesBoundsKeepsThem) {
    // x integer in [3, 5] with x + y = 10 (locked both ways): a branch beyond one of its bounds is
    // empty, the other covers all of x, and x keeps its bounds rather than taking the probe value.
    struct Case {
        double down, up;
    };
    for (const Case& k : {Case{1, 2}, Case{6, 7}}) {
        SCOPED_TRACE(::testing::Message() << "down " << k.down << " up " << k.up);
        ASSERT_EQ(TvoClear(model_), TvoRetOk);
        const int x = AddVar(TvoBndRa, 3, 5, TvoVarTypeInt);
        const int y = AddVar(TvoBndRa, 0, 10);
        AddCon(TvoBndFx, 10, 10, {{x, 1.0}, {y, 1.0}});
        ASSERT_EQ(TvoStartTightMode(model_), TvoRetOk);
        const TightOutcome o = Probe(x, k.down, k.up);
        ASSERT_EQ(o.rc, TvoRetOk);
        EXPECT_EQ(o.infeasible, TvoOff);
        EXPECT_EQ(VKey(x), TvoBndRa);
        EXPECT_EQ(VLo(x), 3);
        EXPECT_EQ(VUp(x), 5);
        EXPECT_EQ(test::ExcCodeOf([&] { Prop().Debug(true); }, 0), 0);
    }
}

TEST_F(TightPropTest, ProbingWritesTheHullOfBothBranches) {
    // w integer in [0, 10]: w - 2 x + v <= 5 and w + 7 x + v <= 10 give w <= 5 at x = 0 and w <= 3
    // at x = 1; v in [0, 10] gets 5 and 0. u in [0, 10] with u + 10 x + v <= 10 changes at x = 1 only.
    const int x = AddVar(TvoBndRa, 0, 1, TvoVarTypeBin);
    const int w = AddVar(TvoBndRa, 0, 10, TvoVarTypeInt);
    const int u = AddVar(TvoBndRa, 0, 10);
    const int v = AddVar(TvoBndRa, 0, 10);
    AddCon(TvoBndUp, 0, 5, {{w, 1.0}, {x, -2.0}, {v, 1.0}});
    AddCon(TvoBndUp, 0, 10, {{w, 1.0}, {x, 7.0}, {v, 1.0}});
    AddCon(TvoBndUp, 0, 10, {{u, 1.0}, {x, 10.0}, {v, 1.0}});
    ASSERT_EQ(TvoStartTightMode(model_), TvoRetOk);
    TightOutcome o = Probe(x, 0, 1);
    ASSERT_EQ(o.rc, TvoRetOk);
    EXPECT_EQ(o.infeasible, TvoOff);
    EXPECT_EQ(VUp(w), 5);
    EXPECT_EQ(VKey(w), TvoBndRa);
    EXPECT_EQ(VUp(v), 5);
    EXPECT_EQ(VUp(u), 10);
    EXPECT_EQ(VLo(x), 0);
    EXPECT_EQ(VUp(x), 1);
    std::sort(o.vars.begin(), o.vars.end());
    EXPECT_EQ(o.vars, (std::vector<int>{w, v}));
    EXPECT_EQ(test::ExcCodeOf([&] { Prop().Debug(true); }, 0), 0);
}

// ---- Bound optimization of one item ----

class TightBndOptTest : public TightTest {
protected:
    void SetUp() override {
        TightTest::SetUp();
        // The whole model is the neighbourhood.
        ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntBndOptLevel, TvoBndOptMaximum), TvoRetOk);
    }
    void Optimize(bool cons, int i, TvoOnOff expectChanged) {
        TvoOnOff inf = TvoOnOffEnd, chg = TvoOnOffEnd;
        ASSERT_EQ(
            cons ? TvoTightDomainConsI(model_, i, &inf, &chg) : TvoTightDomainVarsI(model_, i, &inf, &chg),
            TvoRetOk);
        EXPECT_EQ(inf, TvoOff);
        EXPECT_EQ(chg, expectChanged);
    }
};

TEST_F(TightBndOptTest, ItemsTakeTheRangeOptimizationProves) {
    // Row 0: x0 + x1 <= 10 over [0, 3] each, never violated; row 1 confines x2 to [2, 7]; row 2
    // gives x3 (key Lo) the maximum 4.
    AddVar(TvoBndRa, 0, 3);
    AddVar(TvoBndRa, 0, 3);
    const int x2 = AddVar(TvoBndRa, 0, 10);
    const int x3 = AddVar(TvoBndLo, 0, 0);
    const int fx = AddVar(TvoBndFx, 1, 1);
    AddCon(TvoBndUp, 0, 10, {{0, 1.0}, {1, 1.0}});
    AddCon(TvoBndRa, 2, 7, {{x2, 1.0}});
    AddCon(TvoBndUp, 0, 4, {{x3, 1.0}});
    const int freeRow = AddCon(TvoBndFr, 0, 0, {{x2, 1.0}});
    ASSERT_EQ(TvoStartTightMode(model_), TvoRetOk);

    Optimize(true, 0, TvoOn);
    EXPECT_EQ(CKey(0), TvoBndFr);
    EXPECT_EQ(CLo(0), -1e30);
    EXPECT_EQ(CUp(0), 1e30);
    Optimize(true, freeRow, TvoOff);
    Optimize(false, fx, TvoOff);

    Optimize(false, x2, TvoOn);
    EXPECT_EQ(VKey(x2), TvoBndRa);
    EXPECT_NEAR(VLo(x2), 2, 1e-9);
    EXPECT_NEAR(VUp(x2), 7, 1e-9);
    // A second call gains nothing more.
    Optimize(false, x2, TvoOff);

    Optimize(false, x3, TvoOn);
    EXPECT_EQ(VKey(x3), TvoBndRa);
    EXPECT_NEAR(VUp(x3), 4, 1e-9);
    EXPECT_EQ(test::ExcCodeOf([&] { Prop().Debug(true); }, 0), 0);
}

TEST_F(TightBndOptTest, ProvenBoundSurvivesTheNextPropagation) {
    // x <= y and x + y <= 8 bound x by 4, which propagation alone cannot see (it finds 8). Then
    // z >= 2 lifts x through x - z >= 0, and the propagation writes x back with its upper bound.
    const int x = AddVar(TvoBndRa, 0, 10);
    const int y = AddVar(TvoBndRa, 0, 10);
    const int z = AddVar(TvoBndRa, 0, 10);
    AddCon(TvoBndUp, 0, 0, {{x, 1.0}, {y, -1.0}});
    AddCon(TvoBndUp, 0, 8, {{x, 1.0}, {y, 1.0}});
    AddCon(TvoBndLo, 0, 0, {{x, 1.0}, {z, -1.0}});
    ASSERT_EQ(TvoStartTightMode(model_), TvoRetOk);
    Optimize(false, x, TvoOn);
    EXPECT_NEAR(VUp(x), 4, 1e-9);
    ASSERT_EQ(TvoTightSetLoVarsI(model_, z, 2), TvoRetOk);
    const TightOutcome o = Domain();
    ASSERT_EQ(o.rc, TvoRetOk);
    EXPECT_EQ(o.infeasible, TvoOff);
    EXPECT_EQ(VLo(x), 2);
    EXPECT_NEAR(VUp(x), 4, 1e-9);
    EXPECT_EQ(test::ExcCodeOf([&] { Prop().Debug(true); }, 0), 0);
}

TEST_F(TightBndOptTest, NarrowRangesFixAndSmallGainsAreIgnored) {
    // x in [0, 10] with 3 <= x <= 3 + 5e-7: fixed. y in [0, 10] with y <= 10 - 1e-7: no gain.
    const int x = AddVar(TvoBndRa, 0, 10);
    const int y = AddVar(TvoBndRa, 0, 10);
    AddCon(TvoBndRa, 3, 3 + 5e-7, {{x, 1.0}});
    AddCon(TvoBndUp, 0, 10 - 1e-7, {{y, 1.0}});
    ASSERT_EQ(TvoStartTightMode(model_), TvoRetOk);
    Optimize(false, x, TvoOn);
    EXPECT_EQ(VKey(x), TvoBndFx);
    Optimize(false, y, TvoOff);
    EXPECT_EQ(VUp(y), 10);
}

// ---- Property: written bounds against enumeration ----

struct SmallIp {
    int m = 0, n = 0;
    std::vector<char> rowKey;
    std::vector<double> rowLo, rowUp, obj;
    std::vector<std::vector<double>> a;  // m x n
};

// Best objective over the integer points of the model's current bounds that satisfy its rows;
// +DBL_MAX when there is none. Bounds are integral; rows are checked with a small tolerance.
double EnumerateBest(TightTest& t, const SmallIp& ip, RowColData& cons, RowColData& vars) {
    (void)t;
    std::vector<int> lo(ip.n), up(ip.n), x(ip.n);
    for (int j = 0; j < ip.n; ++j) {
        const char k = vars.GetKeys()[j];
        lo[j] = static_cast<int>(std::ceil(vars.GetLos()[j] - 1e-9));
        up[j] = static_cast<int>(std::floor(vars.GetUps()[j] + 1e-9));
        if (k != TvoBndRa && k != TvoBndFx) ADD_FAILURE() << "variable " << j << " lost a bound";
        if (lo[j] > up[j]) return DBL_MAX;
        x[j] = lo[j];
    }
    double best = DBL_MAX;
    for (;;) {
        bool ok = true;
        for (int i = 0; i < ip.m && ok; ++i) {
            double act = 0;
            for (int j = 0; j < ip.n; ++j) act += ip.a[i][j] * x[j];
            const char k = cons.GetKeys()[i];
            if ((k == TvoBndLo || k == TvoBndRa || k == TvoBndFx) && act < cons.GetLos()[i] - 1e-9)
                ok = false;
            if ((k == TvoBndUp || k == TvoBndRa || k == TvoBndFx) && act > cons.GetUps()[i] + 1e-9)
                ok = false;
        }
        if (ok) {
            double v = 0;
            for (int j = 0; j < ip.n; ++j) v += ip.obj[j] * x[j];
            best = std::min(best, v);
        }
        int j = 0;
        while (j < ip.n && x[j] == up[j]) x[j] = lo[j], ++j;
        if (j == ip.n) break;
        ++x[j];
    }
    return best;
}

TEST_F(TightTest, TightenedModelsKeepTheOptimumOfRandomIntegerPrograms) {
    std::mt19937 gen(20261218);
    std::uniform_int_distribution<int> coef(-3, 3), ub(1, 4), keyPick(0, 2), rhs(-4, 6), objPick(-3, 3);
    int infeasibleSeen = 0, tightenedSeen = 0;
    for (int trial = 0; trial < 150; ++trial) {
        SCOPED_TRACE(trial);
        ASSERT_EQ(TvoClear(model_), TvoRetOk);
        SmallIp ip;
        ip.n = 3 + trial % 2;
        ip.m = 2 + trial % 3;
        for (int j = 0; j < ip.n; ++j) {
            const int u = ub(gen);
            ip.obj.push_back(objPick(gen));
            AddVar(TvoBndRa, 0, u, u == 1 ? TvoVarTypeBin : TvoVarTypeInt, ip.obj.back());
        }
        ip.a.assign(ip.m, std::vector<double>(ip.n, 0.0));
        for (int i = 0; i < ip.m; ++i) {
            std::vector<std::pair<int, double>> e;
            for (int j = 0; j < ip.n; ++j) {
                ip.a[i][j] = coef(gen);
                if (ip.a[i][j] != 0) e.emplace_back(j, ip.a[i][j]);
            }
            if (e.empty()) {
                ip.a[i][0] = 1;
                e.emplace_back(0, 1.0);
            }
            const int kp = keyPick(gen);
            const double r = rhs(gen);
            const TvoBoundKey key = kp == 0 ? TvoBndLo : kp == 1 ? TvoBndUp : TvoBndRa;
            AddCon(key, kp == 1 ? 0 : r, kp == 0 ? 0 : kp == 1 ? r : r + 3, e);
        }
        RowColData& cons = ModelPeer::ConsData(M());
        RowColData& vars = ModelPeer::VarsData(M());
        const double best = EnumerateBest(*this, ip, cons, vars);
        ASSERT_EQ(TvoStartTightMode(model_), TvoRetOk);
        const TightSnapshot before = Snap();

        // Propagation, then probing of every variable at each split value, then bound optimization.
        TightOutcome o = Domain();
        ASSERT_EQ(o.rc, TvoRetOk);
        bool infeasible = o.infeasible == TvoOn;
        for (int j = 0; j < ip.n && !infeasible; ++j) {
            const double split = std::floor((VLo(j) + VUp(j)) / 2);
            if (VKey(j) == TvoBndFx) continue;
            o = Probe(j, split, split + 1);
            ASSERT_EQ(o.rc, TvoRetOk);
            infeasible = o.infeasible == TvoOn;
            if (infeasible) break;
            ASSERT_EQ(test::ExcCodeOf([&] { Prop().Debug(true); }, 0), 0);
            const double now = EnumerateBest(*this, ip, cons, vars);
            ASSERT_EQ(now, best) << "after probing variable " << j;
        }
        if (infeasible) {
            EXPECT_EQ(best, DBL_MAX) << "proven infeasible with a feasible point";
            ++infeasibleSeen;
            continue;
        }
        for (int j = 0; j < ip.n; ++j) {
            TvoOnOff inf = TvoOff, chg = TvoOff;
            ASSERT_EQ(TvoTightDomainVarsI(model_, j, &inf, &chg), TvoRetOk);
            if (inf == TvoOn) {
                EXPECT_EQ(best, DBL_MAX);
                break;
            }
        }
        EXPECT_EQ(EnumerateBest(*this, ip, cons, vars), best);
        if (!(Snap() == before)) ++tightenedSeen;
        ASSERT_EQ(TvoStopTightMode(model_), TvoRetOk);
    }
    // The sample exercises both outcomes.
    EXPECT_GT(infeasibleSeen, 0);
    EXPECT_GT(tightenedSeen, 10);
}

// ---- A MIPLIB problem ----

TEST(TightMiplibTest, P0033TighteningStaysBetweenLpBoundAndOptimum) {
    const std::string file = datatest::ExistingDataFile("mip/p0033.mps.gz");
    if (file.empty()) GTEST_SKIP() << "p0033.mps.gz not found";
    TvoEnv env = nullptr;
    TvoModel model = nullptr;
    ASSERT_EQ(TvoMakeEnv(&env), TvoRetOk);
    ASSERT_EQ(TvoMakeModel(env, &model), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(model, TvoPrmIntLogLevel, 0), TvoRetOk);
    ASSERT_EQ(TvoReadProblem(model, file.c_str()), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(model, TvoPrmIntMipSolveAsLP, 1), TvoRetOk);
    ASSERT_EQ(TvoOptimize(model), TvoRetOk);
    double lpBefore = 0;
    ASSERT_EQ(TvoGetDbInfo(model, TvoInfoDbPrimObj, &lpBefore), TvoRetOk);

    int m = 0, n = 0;
    ASSERT_EQ(TvoGetCons(model, &m), TvoRetOk);
    ASSERT_EQ(TvoGetVars(model, &n), TvoRetOk);
    std::vector<int> ci(m), vi(n);
    int nc = 0, nv = 0, written = 0;
    TvoOnOff infeasible = TvoOn;
    ASSERT_EQ(TvoStartTightMode(model), TvoRetOk);
    ASSERT_EQ(TvoTightDomain(model, &infeasible, &nc, ci.data(), &nv, vi.data()), TvoRetOk);
    ASSERT_EQ(infeasible, TvoOff);
    written += nv;
    for (int j = 0; j < n; ++j) {
        TvoVarType type = TvoVarTypeCont;
        double lo = -1, up = -1;
        ASSERT_EQ(TvoGetTypeVarsI(model, j, &type), TvoRetOk);
        ASSERT_EQ(TvoGetLoVarsI(model, j, &lo), TvoRetOk);
        ASSERT_EQ(TvoGetUpVarsI(model, j, &up), TvoRetOk);
        // The binaries, whatever type the file gave them.
        if (type == TvoVarTypeCont || lo != 0 || up != 1) continue;
        ASSERT_EQ(TvoProbing(model, &infeasible, j, 0, 1, &nc, ci.data(), &nv, vi.data()), TvoRetOk);
        ASSERT_EQ(infeasible, TvoOff) << j;
        written += nv;
    }
    ASSERT_EQ(TvoStopTightMode(model), TvoRetOk);
    EXPECT_GT(written, 0);

    ASSERT_EQ(TvoOptimize(model), TvoRetOk);
    double lpAfter = 0;
    ASSERT_EQ(TvoGetDbInfo(model, TvoInfoDbPrimObj, &lpAfter), TvoRetOk);
    EXPECT_GE(lpAfter, lpBefore - 1e-6 * std::max(1.0, std::fabs(lpBefore)));
    EXPECT_LE(lpAfter, 3089 + 1e-6 * 3089);
    TvoFreeModel(env, &model);
    TvoFreeEnv(&env);
}

}  // namespace
}  // namespace tvo

// Domain propagation, dual side and loops: dual bounds from columns, empty columns and dual
// fixing, the full, easy and LP loops with their schedules and closing steps, and probing. Debug
// is the oracle of the state after every call.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mip/domainpropagation.h"
#include "mip/probelists.h"
#include "support/testsupport.h"
#include "tools/helperbounds.h"
#include "transform/lptestproblem.h"

namespace tvo {
namespace {

const char kLoopC = TvoVarTypeCont, kLoopI = TvoVarTypeInt, kLoopB = TvoVarTypeBin;

struct LoopProp : public LpTestProblem {
    DomainPropagation& Make(const std::vector<LpItem>& r, const std::vector<LpItem>& c, const Dense& a,
                            const std::vector<char>& types) {
        Build(r, c, a);
        for (std::size_t j = 0; j < types.size(); ++j) vars.GetTypesRW()[j] = types[j];
        TolPrim() = 1e-6;
        TolDual() = 1e-7;
        prop.reset(new DomainPropagation(&tools, m, n, &cons, &vars, objConst, &cols, &rows, &dbParams));
        prop->Init(cons, vars);
        prop->SetWorkLimit(LLONG_MAX);
        return *prop;
    }
    char Key(int j) const { return prop->vars_.GetKeys()[j]; }
    double Lo(int j) const { return prop->vars_.GetLos()[j]; }
    double Up(int j) const { return prop->vars_.GetUps()[j]; }
    void Consistent(bool withRef) {
        ASSERT_EQ(test::ExcCodeOf([&] { prop->Debug(withRef); }, 0), 0);
    }
    DomainPropRet Loop() { return prop->DoDomainPropagation(out[0], out[1], out[2], out[3]); }
    std::unique_ptr<DomainPropagation> prop;
    int out[4] = {-1, -1, -1, -1};
};

TEST(DomainPropDualTest, SingletonColumnsGiveRowDualBounds) {
    // Row 0 (key Lo: dual upper bound infinite), continuous column key Lo, c = 3, a = 2.
    LoopProp q;
    DomainPropagation& p = q.Make({{TvoBndLo, 0, 0, 0}}, {{TvoBndLo, 0, 0, 3}}, {{2}}, {kLoopC});
    IntVector rows(&q.tools, 1, 0);
    EXPECT_EQ(p.TightenDual(rows), DomainPropRetReduced);
    EXPECT_DOUBLE_EQ(p.dualUp_[0], 1.5);
    EXPECT_EQ(p.dualUpSrc_[0], 1);
    EXPECT_EQ(rows.size_, 1);
    EXPECT_EQ(p.CalcDualBoundsFromSingleton(0, rows), DomainPropRetNone);
    EXPECT_EQ(test::ExcCodeOf([&] { p.ImproveDualBoundFromRCJ(0, rows); }, 0), 0);

    // Crossing by more than 1000 x dualTol is dual infeasible; by less the bounds stay crossed.
    for (const double c : {3.0, 2e-5}) {
        LoopProp r;
        DomainPropagation& s = r.Make({{TvoBndUp, 0, 0, 0}}, {{TvoBndUp, -5, 0, c}}, {{2}}, {kLoopC});
        IntVector rr(&r.tools, 1, 0);
        const DomainPropRet res = s.TightenDual(rr);
        EXPECT_EQ(res, c == 3.0 ? DomainPropRetDualInfeasible : DomainPropRetReduced) << c;
        EXPECT_DOUBLE_EQ(s.dualLo_[0], c / 2);
        EXPECT_GT(s.dualLo_[0], s.dualUp_[0]);
    }

    // Switches and types.
    struct Case {
        char type;
        bool singletons, rc;
    };
    for (const Case& k : {Case{kLoopC, false, true}, Case{kLoopI, true, true}, Case{kLoopB, true, true},
                          Case{TvoVarTypeSemiInt, true, true}}) {
        LoopProp r;
        DomainPropagation& s = r.Make({{TvoBndLo, 0, 0, 0}}, {{TvoBndLo, 0, 0, 3}}, {{2}}, {k.type});
        s.SetDualFromSingletons(k.singletons);
        s.SetDualFromRC(k.rc);
        IntVector rr(&r.tools, 1, 0);
        EXPECT_EQ(s.TightenDual(rr), DomainPropRetNone) << int(k.type);
        EXPECT_EQ(s.dualUpSrc_[0], -1);
    }
}

TEST(DomainPropDualTest, ReducedCostSidesUseTheOnlyInfiniteTerm) {
    // A free continuous column over three rows; only row 2 has an infinite upper dual bound.
    LoopProp q;
    DomainPropagation& p = q.Make({{TvoBndUp, 0, 0, 0}, {TvoBndUp, 0, 0, 0}, {TvoBndRa, 0, 1, 0}},
                                  {{TvoBndFr, 0, 0, 1}}, {{1}, {1}, {1}}, {kLoopC});
    ASSERT_EQ(p.dualActUpInf_[0], 1);
    IntVector rows(&q.tools, 3, 0);
    EXPECT_EQ(p.ImproveDualBoundFromRCJ(0, rows), DomainPropRetReduced);
    // The other terms' maximum is 0, so y_2 >= 1.
    EXPECT_EQ(p.dualLoSrc_[2], 3);
    EXPECT_DOUBLE_EQ(p.dualLo_[2], 1);
    EXPECT_EQ(p.dualActLoInf_[0], -1);
    EXPECT_EQ(p.dualActUpInf_[0], -1);
    // A column with key Lo whose minimum has two infinite terms derives nothing.
    LoopProp r;
    DomainPropagation& s =
        r.Make({{TvoBndLo, 0, 0, 0}, {TvoBndLo, 0, 0, 0}}, {{TvoBndLo, 0, 0, 1}}, {{-1}, {-1}}, {kLoopC});
    ASSERT_EQ(s.dualActLoInf_[0], 2);
    IntVector rr(&r.tools, 2, 0);
    EXPECT_EQ(s.ImproveDualBoundFromRCJ(0, rr), DomainPropRetNone);
}

TEST(DomainPropDualTest, EmptyColumnsByObjectiveAndKey) {
    LoopProp q;
    DomainPropagation& p =
        q.Make({}, {{TvoBndFr, 0, 0, 0}, {TvoBndUp, 0, 4, 0}, {TvoBndRa, -2, 3, 0}, {TvoBndFx, 1, 1, 5}}, {},
               {kLoopC, kLoopC, kLoopC, kLoopC});
    SparseVector<int, false> keep(&q.tools, 1, 0);
    EXPECT_EQ(p.DoDualBoundReduction(keep, false), DomainPropRetReduced);
    const double want[] = {0, 4, -2, 1};
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(q.Key(j), TvoBndFx) << j;
        EXPECT_EQ(q.Lo(j), want[j]) << j;
    }
    EXPECT_EQ(p.StatGetInt(DomainPropStatEmptyCols), 3) << "the fixed column is not counted";
    q.Consistent(false);

    LoopProp r;
    DomainPropagation& s = r.Make({}, {{TvoBndLo, 0, 0, -1}, {TvoBndFr, 0, 0, 0}}, {}, {kLoopC, kLoopC});
    SparseVector<int, false> keep2(&r.tools, 1, 0);
    EXPECT_EQ(s.DoDualBoundReduction(keep2, false), DomainPropRetDualInfeasible);
    EXPECT_EQ(r.Key(1), TvoBndFr);
}

TEST(DomainPropDualTest, DualFixingBySmallestReducedCost) {
    // Row x <= 0 style (key Up): the dual is at most 0, so dmin = c.
    struct Case {
        char key;
        double c;
        DomainPropRet want;
        char wantKey;
    };
    for (const Case& k :
         {Case{TvoBndLo, 0, DomainPropRetReduced, TvoBndFx}, Case{TvoBndRa, 0, DomainPropRetNone, TvoBndRa},
          Case{TvoBndUp, 1, DomainPropRetDualInfeasible, TvoBndUp},
          Case{TvoBndFr, 5, DomainPropRetNone, TvoBndFr}}) {
        LoopProp q;
        DomainPropagation& p = q.Make({{TvoBndUp, 0, 10, 0}},
                                      {{static_cast<TvoBoundKey>(k.key), 1, 3, k.c}, {TvoBndRa, 0, 1, 0}},
                                      {{1, 1}}, {kLoopC, kLoopC});
        p.chgCols_.Clear();
        p.chgCols_.AddIdx(0);
        SparseVector<int, false> keep(&q.tools, 1, 0);
        EXPECT_EQ(p.DoDualBoundReduction(keep, false), k.want) << int(k.key);
        EXPECT_EQ(q.Key(0), k.wantKey) << int(k.key);
        if (k.wantKey == TvoBndFx) {
            EXPECT_EQ(q.Lo(0), 1);
            EXPECT_EQ(p.StatGetInt(DomainPropStatFixedByDual), 1);
        }
    }
}

TEST(DomainPropDualTest, DerivedDualBoundsLiveOnlyDuringTheCall) {
    for (const double c : {3.0, 2e-5, 300.0}) {
        LoopProp q;
        DomainPropagation& p = q.Make({{TvoBndUp, 0, 0, 0}, {TvoBndLo, 0, 0, 0}},
                                      {{TvoBndUp, -5, 0, c}, {TvoBndLo, 0, 0, 3}, {TvoBndRa, 0, 2, 1}},
                                      {{2, 0, 1}, {0, 2, 1}}, {kLoopC, kLoopC, kLoopC});
        const std::vector<double> lo(p.dualLo_.begin(), p.dualLo_.end()),
            up(p.dualUp_.begin(), p.dualUp_.end());
        const std::vector<int> ls(p.dualLoSrc_.begin(), p.dualLoSrc_.end()),
            us(p.dualUpSrc_.begin(), p.dualUpSrc_.end());
        SparseVector<int, false> keep(&q.tools, 2, 0);
        p.DoDualBoundReduction(keep, true);
        EXPECT_EQ(std::vector<int>(p.dualLoSrc_.begin(), p.dualLoSrc_.end()), ls) << c;
        EXPECT_EQ(std::vector<int>(p.dualUpSrc_.begin(), p.dualUpSrc_.end()), us) << c;
        EXPECT_EQ(std::vector<double>(p.dualLo_.begin(), p.dualLo_.end()), lo) << c;
        EXPECT_EQ(std::vector<double>(p.dualUp_.begin(), p.dualUp_.end()), up) << c;
    }
}

TEST(DomainPropLoopTest, ObjectiveBoundAgainstTheCutoff) {
    // Work limit 0: no round, but the closing objective test still cuts off.
    {
        LoopProp q;
        DomainPropagation& p = q.Make({}, {{TvoBndLo, 1, 0, 1}}, {}, {kLoopC});
        p.SetWorkLimit(0);
        p.SetCutOff(0.5);
        EXPECT_EQ(q.Loop(), DomainPropRetCutOff);
        EXPECT_EQ(p.StatGetInt(DomainPropStatCutoffs), 1);
        EXPECT_EQ(q.Key(0), TvoBndLo) << "no round ran";
        int o[4];
        p.SetWorkLimit(0);
        EXPECT_EQ(p.DoEasyDomainPropagation(o[0], o[1], o[2], o[3], 3), DomainPropRetNone);
        EXPECT_EQ(o[0] | o[1] | o[2] | o[3], 0);
    }
    // A bound exactly at cutoff - 1e-10 is no cutoff.
    {
        LoopProp q;
        DomainPropagation& p = q.Make({}, {{TvoBndLo, 1.0 - 1e-10, 0, 1}}, {}, {kLoopC});
        p.SetWorkLimit(0);
        p.SetCutOff(1.0);
        EXPECT_EQ(q.Loop(), DomainPropRetNone);
        EXPECT_EQ(p.StatGetInt(DomainPropStatCutoffs), 0);
    }
}

TEST(DomainPropLoopTest, FullRecomputationEvery500thCall) {
    for (const long long before : {498LL, 499LL, 998LL}) {
        LoopProp q;
        DomainPropagation& p = q.Make({{TvoBndUp, 0, 10, 0}}, {{TvoBndRa, 0, 1, 0}}, {{1}}, {kLoopC});
        const double real = p.maxActFin_[0];
        p.maxActFin_[0] = 77;
        p.StatSetInt(DomainPropStatCalled, before);
        p.SetWorkLimit(0);
        q.Loop();
        EXPECT_EQ(p.StatGetInt(DomainPropStatCalled), before + 1);
        EXPECT_EQ(p.maxActFin_[0], before + 1 == 500 ? 77 : real) << before;
    }
}

TEST(DomainPropLoopTest, GcdTighteningSchedule) {
    // x/2 + y/2 <= 3/4 over integers becomes <= 1/2 only while gcd tightening is on.
    for (const long long call : {1LL, 100LL, 101LL, 198LL, 199LL}) {
        LoopProp q;
        DomainPropagation& p = q.Make({{TvoBndUp, 0, 0.75, 0}}, {{TvoBndRa, 0, 5, 0}, {TvoBndRa, 0, 5, 0}},
                                      {{0.5, 0.5}}, {kLoopI, kLoopI});
        p.StatSetInt(DomainPropStatCalled, call - 1);
        q.Loop();
        const bool on = call <= 100 || call == 199;
        EXPECT_EQ(p.StatGetInt(DomainPropStatGcdTights) > 0, on) << call;
        EXPECT_TRUE(p.gcdTighten_) << call;
        q.Consistent(false);
    }
}

TEST(DomainPropLoopTest, OutcomesOfTheFullLoop) {
    // Nothing to do: None, nothing counted.
    {
        LoopProp q;
        DomainPropagation& p = q.Make({{TvoBndUp, 0, 0, 0}}, {{TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}},
                                      {{1, -1}}, {kLoopC, kLoopC});
        EXPECT_EQ(q.Loop(), DomainPropRetNone);
        EXPECT_EQ(p.StatGetInt(DomainPropStatReduced), 0);
        EXPECT_EQ(q.out[0] | q.out[1] | q.out[2] | q.out[3], 0);
        q.Consistent(true);
    }
    // x - y <= -0.5 tightens: Reduced, counted, bounds kept.
    {
        LoopProp q;
        DomainPropagation& p = q.Make({{TvoBndUp, 0, -0.5, 0}}, {{TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}},
                                      {{1, -1}}, {kLoopC, kLoopC});
        EXPECT_EQ(q.Loop(), DomainPropRetReduced);
        EXPECT_EQ(p.StatGetInt(DomainPropStatReduced), 1);
        EXPECT_NEAR(q.Up(0), 0.5, 1e-9);
        EXPECT_NEAR(q.Lo(1), 0.5, 1e-9);
        EXPECT_GT(q.out[0], 0);
        EXPECT_EQ(p.chgRows_.size_ + p.chgCols_.size_, 0);
        q.Consistent(false);
    }
    // Infeasible after tightenings: everything undone, the dual sums of every column put back.
    {
        LoopProp q;
        DomainPropagation& p =
            q.Make({{TvoBndUp, 0, 0.9, 0}, {TvoBndLo, 1.5, 0, 0}}, {{TvoBndRa, 0, 1, 1}, {TvoBndRa, 0, 1, 1}},
                   {{1, 1}, {1, 1}}, {kLoopC, kLoopC});
        const DomainPropRet r = q.Loop();
        EXPECT_EQ(r, DomainPropRetPrimalInfeasible);
        EXPECT_EQ(p.StatGetInt(DomainPropStatInfeasible), 1);
        q.Consistent(true);
    }
}

// A known point (rows first, then columns) that refuses bounds leaving it out by more than tol,
// with the step and row that made the last refused bound and the call's verdict.
struct KnownPointCheck final : DomainPropagation::DebugSolCheck {
    KnownPointCheck(std::vector<double> point, double tolerance) : x(std::move(point)), tol(tolerance) {}
    bool Bounds(int item, char key, double lo, double up, const wchar_t* step, int row) override {
        const double v = x[static_cast<std::size_t>(item)];
        const bool outside = (HasLoBound(key) && lo > v + tol) || (HasUpBound(key) && up < v - tol);
        if (outside) refused = {item, step, row};
        return !outside;
    }
    void Verdict(DomainPropRet r, const wchar_t* step, int row) override {
        verdict = r;
        verdictBy = {-1, step, row};
    }
    struct By {
        int item = -2;
        std::wstring step;
        int row = -2;
    };
    std::vector<double> x;
    double tol;
    By refused;
    DomainPropRet verdict = DomainPropRetNone;
    By verdictBy;
};

TEST(DomainPropLoopTest, DebugCheckNamesTheStepOfABoundThatLeavesTheKnownPointOut) {
    struct Case {
        const char* what;
        LpItem row;
        Dense a;
        std::vector<double> point;  // row 0, x, y
        double tol;
        int code;
        const wchar_t* step;
        int item;
        DomainPropRet verdict;
    };
    const LpItem unit{TvoBndRa, 0, 1, 0};
    const Case cases[] = {
        // x + y <= 0.5 commits x <= 0.5; the point has x = 0.9.
        {"committed",
         {TvoBndUp, 0, 0.5, 0},
         {{1, 1}},
         {0.9, 0.9, 0},
         1e-9,
         33,
         L"row propagation",
         1,
         DomainPropRetNone},
        // x >= 2 crosses x <= 1: the crossing bound is shown before the call gives up.
        {"crossing",
         {TvoBndLo, 2, 0, 0},
         {{1, 0}},
         {1, 1, 0},
         1e-9,
         33,
         L"row singleton",
         1,
         DomainPropRetNone},
        // The same with a check that refuses nothing: the verdict names the step.
        {"verdict",
         {TvoBndLo, 2, 0, 0},
         {{1, 0}},
         {1, 1, 0},
         1e30,
         0,
         L"row singleton",
         -2,
         DomainPropRetPrimalInfeasible},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopProp q;
        DomainPropagation& p = q.Make({c.row}, {unit, unit}, c.a, {kLoopC, kLoopC});
        KnownPointCheck check(c.point, c.tol);
        p.SetDebugSolCheck(&check);
        EXPECT_EQ(test::ExcCodeOf([&] { q.Loop(); }, 0), c.code);
        EXPECT_EQ(check.refused.item, c.item);
        EXPECT_EQ(check.verdict, c.verdict);
        const KnownPointCheck::By& by = c.code != 0 ? check.refused : check.verdictBy;
        EXPECT_TRUE(by.step == c.step);
        EXPECT_EQ(by.row, 0);
    }
}

TEST(DomainPropLoopTest, EasyAndLpLoops) {
    int o[4];
    {
        LoopProp q;
        DomainPropagation& p = q.Make({{TvoBndUp, 0, 3, 0}}, {{TvoBndRa, 0, 5, 0}}, {{2}}, {kLoopI});
        EXPECT_EQ(p.DoEasyDomainPropagation(o[0], o[1], o[2], o[3], 0), DomainPropRetNone);
        EXPECT_EQ(o[0] | o[1] | o[2] | o[3], 0);
        EXPECT_EQ(p.DoLpDomainPropagation(o[0], o[1], o[2], o[3], 0), DomainPropRetNone);
        EXPECT_EQ(q.Up(0), 5);
    }
    {
        LoopProp q;
        DomainPropagation& p = q.Make({{TvoBndUp, 0, 3, 0}}, {{TvoBndRa, 0, 5, -1}}, {{2}}, {kLoopI});
        // LP view: the integer column keeps a fractional bound (then, its row being free, the empty
        // column is fixed there by its cost); LP mode is put back.
        EXPECT_EQ(p.DoLpDomainPropagation(o[0], o[1], o[2], o[3], 5), DomainPropRetReduced);
        EXPECT_NEAR(q.Up(0), 1.5, 1e-9);
        EXPECT_FALSE(p.lpMode_);
        EXPECT_EQ(p.StatGetInt(DomainPropStatCalled), 1);
        q.Consistent(false);
    }
    {
        // Dual infeasible in round 1: an empty column that improves without limit.
        LoopProp q;
        DomainPropagation& p = q.Make({{TvoBndUp, 0, 3, 0}}, {{TvoBndRa, 0, 5, 0}, {TvoBndLo, 0, 0, -1}},
                                      {{2, 0}}, {kLoopC, kLoopC});
        EXPECT_EQ(p.DoLpDomainPropagation(o[0], o[1], o[2], o[3], 5), DomainPropRetDualInfeasible);
        EXPECT_EQ(p.StatGetInt(DomainPropStatInfeasible), 1);
        q.Consistent(true);
    }
    {
        // Easy form with one round runs the easy primal reduction once.
        LoopProp q;
        DomainPropagation& p = q.Make({{TvoBndUp, 0, 1, 0}}, {{TvoBndRa, 0, 4, 0}, {TvoBndRa, 0, 4, 0}},
                                      {{1, 1}}, {kLoopC, kLoopC});
        EXPECT_EQ(p.DoEasyDomainPropagation(o[0], o[1], o[2], o[3], 1), DomainPropRetReduced);
        q.Consistent(false);
    }
}

struct ProbeBuffers {
    explicit ProbeBuffers(int m, int n)
        : ci(m),
          vi(n),
          ct(m),
          ck(m),
          vt(n),
          vk(n),
          cl(m),
          cu(m),
          vl(n),
          vu(n),
          ci2(m),
          vi2(n),
          ct2(m),
          ck2(m),
          vt2(n),
          vk2(n),
          cl2(m),
          cu2(m),
          vl2(n),
          vu2(n) {}
    std::vector<int> ci, vi;
    std::vector<char> ct, ck, vt, vk;
    std::vector<double> cl, cu, vl, vu;
    std::vector<int> ci2, vi2;
    std::vector<char> ct2, ck2, vt2, vk2;
    std::vector<double> cl2, cu2, vl2, vu2;
    DomainPropRet downRes = DomainPropRetReduced, upRes = DomainPropRetReduced;
    int dnc = -1, dnv = -1, unc = -1, unv = -1;
    int dc[4] = {-1, -1, -1, -1}, uc[4] = {-1, -1, -1, -1};
    void Run(LoopProp& q, int item, double downUp, double upLo) {
        q.prop->DoProbing(q.cons, q.vars, item, downUp, upLo, downRes, dnc, ci.data(), ct.data(), ck.data(),
                          cl.data(), cu.data(), dnv, vi.data(), vt.data(), vk.data(), vl.data(), vu.data(),
                          dc[0], dc[1], dc[2], dc[3], upRes, unc, ci2.data(), ct2.data(), ck2.data(),
                          cl2.data(), cu2.data(), unv, vi2.data(), vt2.data(), vk2.data(), vl2.data(),
                          vu2.data(), uc[0], uc[1], uc[2], uc[3], false, INT_MAX, false);
    }
};

TEST(DomainPropProbingTest, BothSidesFromTheSameState) {
    // x + y >= 1.5 over binaries: x = 0 is infeasible, x = 1 forces y = 1.
    LoopProp q;
    DomainPropagation& p = q.Make({{TvoBndLo, 1.5, 0, 0}}, {{TvoBndRa, 0, 1, 1}, {TvoBndRa, 0, 1, 1}},
                                  {{1, 1}}, {kLoopB, kLoopB});
    p.SetTightSlacks(true);
    p.SetDualFromRC(true);
    p.chgCols_.AddIfAbsent(1);
    const int chgCols = p.chgCols_.size_;
    ProbeBuffers b(1, 2);
    b.Run(q, 1, 0, 1);
    EXPECT_EQ(b.downRes, DomainPropRetPrimalInfeasible);
    EXPECT_EQ(b.dnc, 0);
    EXPECT_EQ(b.dnv, 0);
    EXPECT_NE(b.upRes, DomainPropRetPrimalInfeasible);
    ASSERT_EQ(b.unv, 1) << "only y; the probed item is never listed";
    EXPECT_EQ(b.vi2[0], 1);
    EXPECT_EQ(b.vk2[0], TvoBndFx);
    EXPECT_EQ(b.vl2[0], 1);
    // Everything as before.
    EXPECT_EQ(q.Key(0), TvoBndRa);
    EXPECT_EQ(q.Lo(0), 0);
    EXPECT_EQ(q.Up(0), 1);
    EXPECT_EQ(q.vars.GetKeys()[0], TvoBndRa);
    EXPECT_EQ(q.vars.GetUps()[0], 1);
    EXPECT_TRUE(p.GetTightSlacks());
    EXPECT_TRUE(p.GetDualFromRC());
    EXPECT_FALSE(p.GetDoCoverPropagation());
    EXPECT_EQ(p.chgCols_.size_, chgCols);
    q.Consistent(true);
}

TEST(DomainPropProbingTest, SideBeyondTheItemsCurrentBoundIsEmpty) {
    // x + y = 3.5 with y in [0, 1]: x is probed at values chosen before an earlier step tightened
    // it, so one side lies beyond its current bound. That side is empty; the other holds every
    // value x has left and must not fail.
    struct Case {
        TvoBoundKey key;
        double lo, up, downUp, upLo;
        bool downEmpty;
    };
    for (const Case& k : {Case{TvoBndFx, 3, 3, 1, 2, true}, Case{TvoBndFx, 3, 3, 4, 5, false},
                          Case{TvoBndRa, 3, 5, 1, 2, true}, Case{TvoBndRa, 1, 3, 4, 5, false}}) {
        SCOPED_TRACE(::testing::Message() << "key " << int(k.key) << " [" << k.lo << ", " << k.up << "]");
        LoopProp q;
        q.Make({{TvoBndFx, 3.5, 3.5, 0}}, {{k.key, k.lo, k.up, 0}, {TvoBndRa, 0, 1, 0}}, {{1, 1}},
               {kLoopI, kLoopC});
        ProbeBuffers b(1, 2);
        b.Run(q, 1, k.downUp, k.upLo);
        EXPECT_EQ(ProbeFailed(b.downRes), k.downEmpty);
        EXPECT_EQ(ProbeFailed(b.upRes), !k.downEmpty);
        EXPECT_EQ(q.Key(0), k.key);
        EXPECT_EQ(q.Lo(0), k.lo);
        EXPECT_EQ(q.Up(0), k.up);
        q.Consistent(true);
    }
}

TEST(DomainPropProbingTest, FreeItemGetsOneSidedKeys) {
    // x free (cost 1: no dual fixing), x + y >= 1 with y >= 0: x <= 0 forces y >= 1; x >= 3
    // changes nothing.
    LoopProp q;
    q.Make({{TvoBndLo, 1, 0, 0}}, {{TvoBndFr, 0, 0, 1}, {TvoBndLo, 0, 0, 0}}, {{1, 1}}, {kLoopC, kLoopC});
    ProbeBuffers b(1, 2);
    b.Run(q, 1, 0, 3);
    ASSERT_EQ(b.dnv, 1);
    EXPECT_EQ(b.vi[0], 1);
    EXPECT_EQ(b.vl[0], 1);
    EXPECT_EQ(b.unv, 0);
    EXPECT_EQ(q.Key(0), TvoBndFr);
    q.Consistent(true);
}

}  // namespace
}  // namespace tvo

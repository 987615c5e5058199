// Domain propagation, primal side: the effective cutoff on the objective lattice, the recorded
// propagation of a row or of the cutoff, the row reductions and the rounds of primal bound
// reduction. Debug is the oracle of the state after every step.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "domainprop_random.h"
#include "mip/domainpropagation.h"
#include "mip/gcdtree.h"
#include "support/testsupport.h"
#include "tools/helperbounds.h"
#include "transform/lptestproblem.h"

namespace tvo {
namespace {

const char kC = TvoVarTypeCont, kI = TvoVarTypeInt;

struct PrimalProp : public LpTestProblem {
    DomainPropagation& Make(const std::vector<LpItem>& r, const std::vector<LpItem>& c, const Dense& a,
                            const std::vector<char>& types, double tolPrim = 1e-6, double tolInt = 1e-5) {
        Build(r, c, a);
        for (std::size_t j = 0; j < types.size(); ++j) vars.GetTypesRW()[j] = types[j];
        TolPrim() = tolPrim;
        dbParams.GetElem(TvoPrmDbMipTolInt).Get(1) = tolInt;
        prop.reset(new DomainPropagation(&tools, m, n, &cons, &vars, objConst, &cols, &rows, &dbParams));
        prop->Init(cons, vars);
        return *prop;
    }
    // The recording containers of one row pass.
    struct Rec {
        explicit Rec(PrimalProp& q)
            : touched(&q.tools, q.m + q.n, 2),
              keys(&q.tools, q.m + q.n, 2),
              los(&q.tools, q.m + q.n, 2),
              ups(&q.tools, q.m + q.n, 2) {}
        IntVector touched;
        SparseVector<char, false> keys;
        SparseVector<double, false> los;
        SparseVector<double, false> ups;
    };
    double Lo(int j) const { return prop->vars_.GetLos()[j]; }
    double Up(int j) const { return prop->vars_.GetUps()[j]; }
    char Key(int j) const { return prop->vars_.GetKeys()[j]; }
    // The state is consistent, and consistent with the attached data once the changes are undone.
    void CheckAndRevert() {
        ASSERT_EQ(test::ExcCodeOf([&] { prop->Debug(false); }, 0), 0);
        prop->RevertActivity(true);
        ASSERT_EQ(test::ExcCodeOf([&] { prop->Debug(true); }, 0), 0);
    }
    std::unique_ptr<DomainPropagation> prop;
};

std::vector<int> Items(const IntVector& v) {
    return std::vector<int>(v.items_, v.items_ + v.size_);
}

TEST(DomainPropPrimalTest, CutOffOnTheObjectiveLattice) {
    {
        PrimalProp q;
        DomainPropagation& p = q.Make({}, {{TvoBndLo, 0, 0, 2}, {TvoBndLo, 0, 0, 4}}, {}, {kI, kI});
        p.SetCutOff(10);
        const double cut = p.GetCutOff();
        EXPECT_NEAR(cut, 8.2, 1e-12);
        EXPECT_TRUE(8 < cut - 1e-10);
        EXPECT_FALSE(8.5 < cut - 1e-10);
    }
    {
        PrimalProp q;
        DomainPropagation& p = q.Make({}, {{TvoBndLo, 0, 0, 0.5}, {TvoBndLo, 0, 0, 1.5}}, {}, {kI, kI});
        p.SetCutOff(7.5);
        EXPECT_NEAR(p.GetCutOff(), 7.05, 1e-12);
        EXPECT_EQ(p.objScale_, 2);
        EXPECT_EQ(p.objGcd_, 1);
    }
    {
        // No cutoff at all: a little above the largest objective value the bounds allow.
        PrimalProp q;
        DomainPropagation& p = q.Make({}, {{TvoBndRa, 0, 1e9, 1}}, {}, {kC});
        EXPECT_NEAR(p.GetCutOff(), 1e9 + 10, 1e-6);
    }
    {
        PrimalProp q;
        DomainPropagation& p = q.Make({}, {{TvoBndLo, 0, 0, 1e-16}, {TvoBndLo, 0, 0, 3}}, {}, {kI, kI});
        // As after a change of the objective support: the gcd is looked for again.
        p.objGcd_ = 0;
        p.objScale_ = 1;
        p.RecalcObjGcd();
        EXPECT_EQ(p.objGcd_, 0);
        EXPECT_EQ(p.objScale_, 0);
    }
    {
        // A huge integral objective: a gcd of 1, no useful lattice, no failure.
        PrimalProp q;
        DomainPropagation& p = q.Make({}, {{TvoBndLo, 0, 0, 4e10}, {TvoBndLo, 0, 0, 6e10}}, {}, {kI, kI});
        p.SetCutOff(1e11);
        EXPECT_LE(p.GetCutOff(), 1e11);
        EXPECT_GT(p.GetCutOff(), 1e11 - 1.5);
    }
}

// A cutoff off the lattice is first raised to the lattice point above it: the attainable value
// just below the cutoff must still pass, the one at or above it must not.
TEST(DomainPropPrimalTest, CutOffBetweenLatticePoints) {
    struct Case {
        double c0, c1, cutoff, expected, passes, pruned;
    };
    const Case cases[] = {
        {1, 3, -1.5, -1.9, -2, -1},                  // gcd 1, between two points
        {2, 4, 3, 2.2, 2, 4},                        // gcd 2, between two points
        {1, 3, -2, -2.9, -3, -2},                    // on a point: one step better is asked
        {1, 3, -2 + 5e-6, -2.9, -3, -2},             // within the integrality tolerance of a point
        {1, 3, -2 - 5e-6, -2.9, -3, -2},             // likewise from below
        {0.5, 1.5, 7.3, 7.05, 7, 7.5},               // scaled lattice of step 0.5
        {1, 3, 2e7 + 0.5, 2e7 + 0.5, 2e7, 2e7 + 1},  // too far out for a step: the cutoff itself
        {1, 3, 2e7, 2e7, 2e7 - 1, 2e7},              // too far out, on a point: the point itself
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.cutoff);
        PrimalProp q;
        DomainPropagation& p = q.Make({}, {{TvoBndLo, 0, 0, t.c0}, {TvoBndLo, 0, 0, t.c1}}, {}, {kI, kI});
        p.SetCutOffUser(t.cutoff);
        const double cut = p.GetCutOff();
        EXPECT_NEAR(cut, t.expected, 1e-9);
        EXPECT_LT(t.passes, cut - 1e-10);
        EXPECT_GE(t.pruned, cut - 1e-10);
    }
}

// Random slot changes against the gcd of the filled slots counted afresh after every change.
TEST(DomainPropPrimalTest, GcdTreeFollowsSlotChanges) {
    Tools tools{nullptr};
    const long long kValues[] = {0, 6, 10, 15, 4, 9, 12, 30, 7, 2147483647, 1};
    for (const int n : {1, 2, 3, 7, 64}) {
        SCOPED_TRACE(n);
        std::mt19937 rng(static_cast<unsigned>(n));
        GcdTree tree(MemStl<double>(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers));
        tree.Reset(n);
        std::vector<long long> slots(static_cast<std::size_t>(n), 0);
        EXPECT_EQ(tree.Get(), 0);
        for (int step = 0; step < 400; ++step) {
            if (step % 97 == 0) {
                std::vector<double> all(static_cast<std::size_t>(n));
                for (int j = 0; j < n; ++j) {
                    slots[j] = kValues[rng() % 9];
                    all[j] = static_cast<double>(slots[j]);
                }
                tree.Assign(all.data());
            } else {
                const int j = static_cast<int>(rng() % static_cast<unsigned>(n));
                slots[j] = kValues[rng() % 11];
                tree.Set(j, static_cast<double>(slots[j]));
            }
            long long g = 0;
            for (const long long v : slots) g = std::gcd(g, v);
            ASSERT_EQ(tree.Get(), static_cast<double>(g)) << "step " << step;
        }
    }
}

// The objective gcd kept under fixings, unfixings, type changes and full sums ends every step as
// the loop over the support does from scratch: the gcd, the scale and the cutoff from them.
TEST(DomainPropPrimalTest, ObjectiveGcdAfterChangesAsFresh) {
    const double kCoefs[] = {6, 10, 15, -4, 9, 12, -30, 4e10, 1e-13, 2.0000000001, 1e-16, 45};
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        const int n = 12;
        std::vector<LpItem> cols;
        std::vector<char> types;
        for (int j = 0; j < n; ++j) {
            // The odd, bad and fractional coefficients only in some problems.
            const double c = seed % 2 == 0 || j < 7 ? kCoefs[j] : kCoefs[rng() % 7];
            cols.push_back(LpItem{TvoBndRa, 0, 3, c});
            types.push_back(j % 5 == 4 ? kC : kI);
        }
        PrimalProp q;
        DomainPropagation& p = q.Make({}, cols, {}, types);
        p.SetCutOff(200.5);
        int treeSteps = 0;
        for (int step = 0; step < 600; ++step) {
            const int j = static_cast<int>(rng() % n);
            const int action = static_cast<int>(rng() % 16);
            if (action == 0) {
                // Mostly back to integer: a continuous member keeps the gcd from being read.
                const char type = p.vars_.GetTypes()[j] == kI && rng() % 3 == 0 ? kC : kI;
                if (type != p.vars_.GetTypes()[j]) p.UpdatePrimalTypes(q.m + j, type, true);
            } else if (action == 1 && step % 5 == 0) {
                p.RecalcAllSums();
            } else if (p.vars_.GetKeys()[j] == TvoBndFx) {
                p.UpdatePrimalBounds(q.m + j, TvoBndRa, 0, 3, true, true);
            } else {
                const double v = static_cast<double>(rng() % 4);
                p.UpdatePrimalBounds(q.m + j, TvoBndFx, v, v, true, true);
            }
            if (step % 3 == 0) continue;  // several changes between some reads
            const bool integral = p.numIntObj_ == p.objSupport_.size_ &&
                                  p.numIntegralObj_ == p.objSupport_.size_ && p.objSupport_.size_ > 0;
            const double cut = p.GetCutOff();
            if (!integral) continue;
            const double gcd = p.objGcd_, scale = p.objScale_;
            p.objGcd_ = 0;
            p.objScale_ = 1;
            p.RecalcObjGcdByLoop();
            ASSERT_EQ(gcd, p.objGcd_) << "step " << step;
            ASSERT_EQ(scale, p.objScale_) << "step " << step;
            ASSERT_EQ(cut, p.GetCutOff()) << "step " << step;
            ++treeSteps;
        }
        EXPECT_GT(treeSteps, 20);
    }
}

TEST(DomainPropPrimalTest, ScaleSearchSchedule) {
    for (int support : {60, 40}) {
        SCOPED_TRACE(support);
        PrimalProp q;
        std::vector<LpItem> cols;
        for (int j = 0; j < support; ++j) cols.push_back(LpItem{TvoBndRa, 0, 1, j % 2 == 0 ? M_PI : M_E});
        DomainPropagation& p = q.Make({}, cols, {}, std::vector<char>(support, kI));
        p.StatSetInt(DomainPropStatCalled, 1000);
        EXPECT_FALSE(p.IsObjCoeffInteger());
        EXPECT_EQ(p.objScaleCall_, 1000);
        p.StatSetInt(DomainPropStatCalled, 1050);
        const long long work = p.work_;
        EXPECT_FALSE(p.IsObjCoeffInteger());
        EXPECT_EQ(p.objScaleCall_, support < 50 ? 1050 : 1000);
        EXPECT_EQ(p.work_ - work, support < 50 ? support : 0);
        p.StatSetInt(DomainPropStatCalled, 1100);
        EXPECT_FALSE(p.IsObjCoeffInteger());
        EXPECT_EQ(p.objScaleCall_, 1100);
    }
}

TEST(DomainPropPrimalTest, RowPropagationRecordsAndSettles) {
    PrimalProp q;
    DomainPropagation& p =
        q.Make({{TvoBndLo, 3, 0, 0}}, {{TvoBndRa, 0, 2, 0}, {TvoBndRa, 0, 2, 0}}, {{1, 1}}, {kI, kI});
    PrimalProp::Rec r(q);
    const long long work = p.work_;
    EXPECT_EQ(p.DoPrimalBoundReductionDom(0, r.touched, r.keys, r.los, r.ups), DomainPropRetNone);
    EXPECT_EQ(p.work_ - work, 4);
    EXPECT_EQ(Items(r.touched), (std::vector<int>{1, 2}));
    for (int item : {1, 2}) {
        EXPECT_EQ(r.keys.Get(item), TvoBndRa);
        EXPECT_EQ(r.los.Get(item), 0);
        EXPECT_EQ(r.ups.Get(item), 2);
        EXPECT_EQ(q.Lo(item - 1), 1);
    }
    // Tentative: the sums still describe the old bounds.
    EXPECT_EQ(p.minActFin_[0], 0);
    EXPECT_EQ(p.SettleRecordedBounds(DomainPropRetNone, r.touched, r.keys, r.los, r.ups, false),
              DomainPropRetReduced);
    EXPECT_EQ(p.minActFin_[0], 2);
    EXPECT_EQ(p.StatGetInt(DomainPropStatTight), 2);
    EXPECT_EQ(p.StatGetInt(DomainPropStatTightInteger), 2);
    EXPECT_EQ(p.StatGetInt(DomainPropStatNewBounds), 0);
    EXPECT_EQ(p.SettleRecordedBounds(DomainPropRetNone, r.touched, r.keys, r.los, r.ups, false),
              DomainPropRetNone);
    EXPECT_EQ(p.StatGetInt(DomainPropStatTight), 2);
    q.CheckAndRevert();
}

TEST(DomainPropPrimalTest, RowPropagationEdges) {
    {
        // Infeasible before any column changes.
        PrimalProp q;
        DomainPropagation& p =
            q.Make({{TvoBndUp, 0, -5, 0}}, {{TvoBndRa, 0, 10, 0}, {TvoBndRa, 0, 3, 0}}, {{1, -1}}, {kC, kC});
        PrimalProp::Rec r(q);
        EXPECT_EQ(p.DoPrimalBoundReductionDom(0, r.touched, r.keys, r.los, r.ups),
                  DomainPropRetPrimalInfeasible);
        EXPECT_EQ(r.touched.size_, 0);
    }
    {
        // Nothing to gain; a quick reject costs no work.
        PrimalProp q;
        DomainPropagation& p =
            q.Make({{TvoBndUp, 0, 1, 0}, {TvoBndUp, 0, 10, 0}}, {{TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}},
                   {{1, 1}, {1, -1}}, {kC, kC});
        PrimalProp::Rec r(q);
        EXPECT_EQ(p.DoPrimalBoundReductionDom(0, r.touched, r.keys, r.los, r.ups), DomainPropRetNone);
        EXPECT_EQ(r.touched.size_, 0);
        const long long work = p.work_;
        EXPECT_EQ(p.DoPrimalBoundReductionDom(1, r.touched, r.keys, r.los, r.ups), DomainPropRetNone);
        EXPECT_EQ(p.work_, work);
    }
    {
        // A free row and a row with two infinite terms on both sides derive nothing.
        PrimalProp q;
        DomainPropagation& p = q.Make({{TvoBndFr, 0, 0, 0}, {TvoBndLo, 1, 0, 0}},
                                      {{TvoBndFr, 0, 0, 0}, {TvoBndFr, 0, 0, 0}}, {{1, 1}, {1, 1}}, {kC, kC});
        PrimalProp::Rec r(q);
        for (int i : {0, 1})
            EXPECT_EQ(p.DoPrimalBoundReductionDom(i, r.touched, r.keys, r.los, r.ups), DomainPropRetNone);
        EXPECT_EQ(r.touched.size_, 0);
    }
    // Residual bounds of a column carrying the only infinite term, dropped beyond the limit when the
    // column already has that side.
    struct Case {
        TvoBoundKey yKey;
        double rhs;
        bool derived;
        double yLo;
    };
    for (const Case& c : {Case{TvoBndLo, 3, true, 2}, Case{TvoBndLo, 3e5 + 1, false, 0},
                          Case{TvoBndFr, 3e5 + 1, true, 3e5}}) {
        SCOPED_TRACE(c.rhs);
        PrimalProp q;
        DomainPropagation& p =
            q.Make({{TvoBndLo, c.rhs, 0, 0}}, {{TvoBndRa, 0, 1, 0}, {c.yKey, 0, 0, 0}}, {{1, 1}}, {kC, kC});
        PrimalProp::Rec r(q);
        EXPECT_EQ(p.DoPrimalBoundReductionDom(0, r.touched, r.keys, r.los, r.ups), DomainPropRetNone);
        EXPECT_EQ(r.touched.size_, c.derived ? 1 : 0);
        if (c.derived) {
            EXPECT_EQ(q.Lo(1), c.yLo);
            EXPECT_TRUE(HasLoBound(q.Key(1)));
        }
        p.SettleRecordedBounds(DomainPropRetNone, r.touched, r.keys, r.los, r.ups, false);
        q.CheckAndRevert();
    }
    {
        // A candidate within 1e-9 of zero is exactly zero.
        PrimalProp q;
        DomainPropagation& p = q.Make({{TvoBndLo, 1 + 1e-10, 0, 0}},
                                      {{TvoBndRa, 0, 1, 0}, {TvoBndRa, -1, 1, 0}}, {{1, 1}}, {kC, kC});
        PrimalProp::Rec r(q);
        p.DoPrimalBoundReductionDom(0, r.touched, r.keys, r.los, r.ups);
        EXPECT_EQ(Items(r.touched), std::vector<int>{2});
        EXPECT_EQ(q.Lo(1), 0.0);
        EXPECT_FALSE(std::signbit(q.Lo(1)));
        p.SettleRecordedBounds(DomainPropRetPrimalInfeasible, r.touched, r.keys, r.los, r.ups, false);
        EXPECT_EQ(q.Lo(1), -1);
        q.CheckAndRevert();
    }
}

// A row whose extreme activity misses its side by no more than the margin (100 times the primal
// tolerance) is not infeasible; beyond it the row is, before any column changes. 100 x + 100 y,
// both in [0, 1]: the activity lies in [0, 200], and each column's own candidate misses its bound
// by a hundredth of the row's shortfall, within the tolerance, so only the row's test can tell.
TEST(DomainPropPrimalTest, RowInfeasibleOnlyBeyondTheMargin) {
    struct Case {
        const char* what;
        TvoBoundKey key;
        double rhs;
        DomainPropRet ret;
    };
    for (const Case& c :
         {Case{"lower side reached", TvoBndLo, 200, DomainPropRetNone},
          Case{"lower side within the margin", TvoBndLo, 200 + 5e-5, DomainPropRetNone},
          Case{"lower side beyond the margin", TvoBndLo, 200 + 2e-4, DomainPropRetPrimalInfeasible},
          Case{"upper side reached", TvoBndUp, 0, DomainPropRetNone},
          Case{"upper side within the margin", TvoBndUp, -5e-5, DomainPropRetNone},
          Case{"upper side beyond the margin", TvoBndUp, -2e-4, DomainPropRetPrimalInfeasible}}) {
        SCOPED_TRACE(c.what);
        PrimalProp q;
        DomainPropagation& p = q.Make({{c.key, c.rhs, c.rhs, 0}}, {{TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}},
                                      {{100, 100}}, {kC, kC});
        PrimalProp::Rec r(q);
        EXPECT_EQ(p.DoPrimalBoundReductionDom(0, r.touched, r.keys, r.los, r.ups), c.ret);
        if (c.ret == DomainPropRetPrimalInfeasible) {
            EXPECT_EQ(r.touched.size_, 0);
        }
        p.SettleRecordedBounds(c.ret, r.touched, r.keys, r.los, r.ups, false);
        q.CheckAndRevert();
    }
}

// A recording whose lists hold the items in another order than touched still gives each item its
// own saved bounds back.
TEST(DomainPropPrimalTest, SettleRestoresEachItemFromItsOwnRecord) {
    // x + y >= 4 with x in [0, 2], y in [0, 3]: x >= 1 and y >= 2.
    PrimalProp q;
    DomainPropagation& p =
        q.Make({{TvoBndLo, 4, 0, 0}}, {{TvoBndRa, 0, 2, 0}, {TvoBndRa, 0, 3, 0}}, {{1, 1}}, {kC, kC});
    PrimalProp::Rec r(q);
    EXPECT_EQ(p.DoPrimalBoundReductionDom(0, r.touched, r.keys, r.los, r.ups), DomainPropRetNone);
    ASSERT_EQ(Items(r.touched), (std::vector<int>{1, 2}));
    EXPECT_EQ(q.Lo(0), 1);
    EXPECT_EQ(q.Lo(1), 2);
    PrimalProp::Rec shuffled(q);
    for (int item : {1, 2}) shuffled.touched.AddIdx(item);
    for (int item : {2, 1}) {
        shuffled.keys.AddIdx(item, r.keys.Get(item));
        shuffled.los.AddIdx(item, r.los.Get(item));
        shuffled.ups.AddIdx(item, r.ups.Get(item));
    }
    p.SettleRecordedBounds(DomainPropRetPrimalInfeasible, shuffled.touched, shuffled.keys, shuffled.los,
                           shuffled.ups, false);
    EXPECT_EQ(q.Lo(0), 0);
    EXPECT_EQ(q.Up(0), 2);
    EXPECT_EQ(q.Lo(1), 0);
    EXPECT_EQ(q.Up(1), 3);
    q.CheckAndRevert();
}

// A row whose slack covers the swing |a| (u - l) of every entry gives no candidate and is passed
// over; one unit less and the bounds move, and an integer column with a fractional bound (either
// one) is still rounded inwards, while a continuous one keeps it.
TEST(DomainPropPrimalTest, RowPropagationAtTheSwing) {
    struct Case {
        const char* what;
        char type;
        double colLo, colUp;
        TvoBoundKey rowKey;
        double rhs;
        double a1;
        bool derived;
        double lo0, up0;  // column 0's bounds afterwards
    };
    for (const Case& c :
         {Case{"slack equals the swing", kC, 0, 2, TvoBndLo, 2, 1, false, 0, 2},
          Case{"slack below the swing", kC, 0, 2, TvoBndLo, 3, 1, true, 1, 2},
          Case{"upper side, negative entry", kC, 0, 2, TvoBndUp, -1, -1, true, 0, 1},
          Case{"integer at the swing", kI, 0, 2, TvoBndLo, 2, 1, false, 0, 2},
          Case{"fractional integer bounds", kI, 0.5, 2.5, TvoBndLo, 2.8, 1, true, 1, 2.5},
          Case{"fractional integer upper bound", kI, 0, 2.5, TvoBndUp, 2.6, 1, true, 0, 2},
          Case{"fractional continuous upper bound", kC, 0, 2.5, TvoBndUp, 2.6, 1, false, 0, 2.5}}) {
        SCOPED_TRACE(c.what);
        PrimalProp q;
        DomainPropagation& p = q.Make({{c.rowKey, c.rhs, c.rhs, 0}},
                                      {{TvoBndRa, c.colLo, c.colUp, 0}, {TvoBndRa, c.colLo, c.colUp, 0}},
                                      {{1, c.a1}}, {c.type, c.type});
        PrimalProp::Rec r(q);
        EXPECT_EQ(p.DoPrimalBoundReductionDom(0, r.touched, r.keys, r.los, r.ups), DomainPropRetNone);
        EXPECT_EQ(r.touched.size_ > 0, c.derived);
        EXPECT_NEAR(q.Lo(0), c.lo0, 1e-12);
        EXPECT_NEAR(q.Up(0), c.up0, 1e-12);
        p.SettleRecordedBounds(DomainPropRetNone, r.touched, r.keys, r.los, r.ups, false);
        q.CheckAndRevert();
    }
}

// Entries whose swing the slack covers are passed over wherever they stand; the one wide entry of
// the row, or of the objective under the cutoff, still gets its bound, at every position.
TEST(DomainPropPrimalTest, WideEntryAmongQuietOnes) {
    for (int wide = 0; wide < 3; ++wide) {
        SCOPED_TRACE(wide);
        std::vector<double> a(3, 1.0);
        a[wide] = 10;
        {
            // 2 + 2 + 20 against 22: slack 2, so x_wide >= 1.8.
            PrimalProp q;
            DomainPropagation& p =
                q.Make({{TvoBndLo, 22, 0, 0}},
                       {{TvoBndRa, 0, 2, 0}, {TvoBndRa, 0, 2, 0}, {TvoBndRa, 0, 2, 0}}, {a}, {kC, kC, kC});
            PrimalProp::Rec r(q);
            EXPECT_EQ(p.DoPrimalBoundReductionDom(0, r.touched, r.keys, r.los, r.ups), DomainPropRetNone);
            EXPECT_EQ(Items(r.touched), std::vector<int>{1 + wide});
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(q.Lo(j), j == wide ? 1.8 : 0.0, 1e-12);
            p.SettleRecordedBounds(DomainPropRetNone, r.touched, r.keys, r.los, r.ups, false);
            q.CheckAndRevert();
        }
        {
            // Objective at least 0, cutoff 2: x_wide <= 0.2.
            PrimalProp q;
            DomainPropagation& p =
                q.Make({}, {{TvoBndRa, 0, 2, a[0]}, {TvoBndRa, 0, 2, a[1]}, {TvoBndRa, 0, 2, a[2]}}, {},
                       {kC, kC, kC});
            PrimalProp::Rec r(q);
            p.SetCutOff(2);
            EXPECT_EQ(p.DoPrimalBoundReductionDomObj(r.touched, r.keys, r.los, r.ups), DomainPropRetReduced);
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(q.Up(j), j == wide ? 0.2 : 2.0, 1e-7);
            q.CheckAndRevert();
        }
    }
}

// A column that cannot be quiet whatever the slack (an integer column with fractional bounds) ends
// the run of quiet entries at its position; the wide entry gets its bound before that position as
// well as after it, and the other entries keep theirs.
TEST(DomainPropPrimalTest, WideEntryAroundANonQuietColumn) {
    for (int odd = 0; odd < 3; ++odd) {
        for (int wide = 0; wide < 3; ++wide) {
            if (wide == odd) continue;
            SCOPED_TRACE(testing::Message() << "odd " << odd << ", wide " << wide);
            std::vector<LpItem> cols(3, LpItem{TvoBndRa, 0, 2, 0});
            std::vector<double> a(3, 1.0);
            std::vector<char> types(3, kC);
            cols[odd] = {TvoBndRa, 0.5, 2.5, 0};
            a[odd] = 0.5;
            types[odd] = kI;
            a[wide] = 10;
            // 2 + 20 + 1.25 against 21.25: slack 2, so x_wide >= 1.8; the odd column's candidate
            // 2.5 - 2 / 0.5 lies below its bound.
            PrimalProp q;
            DomainPropagation& p = q.Make({{TvoBndLo, 21.25, 0, 0}}, cols, {a}, types);
            PrimalProp::Rec r(q);
            EXPECT_EQ(p.DoPrimalBoundReductionDom(0, r.touched, r.keys, r.los, r.ups), DomainPropRetNone);
            EXPECT_EQ(Items(r.touched), std::vector<int>{1 + wide});
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(q.Lo(j), j == wide ? 1.8 : j == odd ? 0.5 : 0.0, 1e-12);
                EXPECT_NEAR(q.Up(j), j == odd ? 2.5 : 2.0, 1e-12);
            }
            p.SettleRecordedBounds(DomainPropRetNone, r.touched, r.keys, r.los, r.ups, false);
            q.CheckAndRevert();
        }
    }
}

TEST(DomainPropPrimalTest, ObjectivePass) {
    {
        PrimalProp q;
        DomainPropagation& p = q.Make({}, {{TvoBndLo, 0, 0, 1}, {TvoBndLo, 0, 0, 1}}, {}, {kC, kC});
        PrimalProp::Rec r(q);
        r.touched.AddIdx(0);
        p.objPropNeeded_ = true;
        EXPECT_EQ(p.DoPrimalBoundReductionDomObj(r.touched, r.keys, r.los, r.ups), DomainPropRetNone);
        EXPECT_FALSE(p.objPropNeeded_);
        EXPECT_EQ(Items(r.touched), std::vector<int>{0});
        r.touched.Clear();

        p.SetCutOff(1.5);
        const long long work = p.work_;
        EXPECT_EQ(p.DoPrimalBoundReductionDomObj(r.touched, r.keys, r.los, r.ups), DomainPropRetReduced);
        EXPECT_EQ(p.work_ - work, 4);
        EXPECT_FALSE(p.objPropNeeded_);
        EXPECT_NEAR(q.Up(0), 1.5, 1e-7);
        EXPECT_NEAR(q.Up(1), 1.5, 1e-7);
        EXPECT_EQ(p.StatGetInt(DomainPropStatTightenByCutoff), 2);
        EXPECT_EQ(p.StatGetInt(DomainPropStatNewBounds), 2);  // Lo became Ra
        q.CheckAndRevert();
    }
    {
        PrimalProp q;
        DomainPropagation& p = q.Make({}, {{TvoBndRa, 3, 5, 1}, {TvoBndRa, 0, 5, 1}}, {}, {kC, kC});
        PrimalProp::Rec r(q);
        p.SetCutOff(2.9);
        EXPECT_EQ(p.DoPrimalBoundReductionDomObj(r.touched, r.keys, r.los, r.ups), DomainPropRetCutOff);
        EXPECT_TRUE(p.objPropNeeded_);
        EXPECT_EQ(r.touched.size_, 0);
        EXPECT_EQ(q.Up(1), 5);
    }
    {
        // A cutoff this large derives no bound.
        PrimalProp q;
        DomainPropagation& p = q.Make({}, {{TvoBndLo, 0, 0, 1}, {TvoBndLo, 0, 0, 1}}, {}, {kC, kC});
        PrimalProp::Rec r(q);
        p.SetCutOff(2e12);
        EXPECT_EQ(p.DoPrimalBoundReductionDomObj(r.touched, r.keys, r.los, r.ups), DomainPropRetNone);
        EXPECT_EQ(r.touched.size_, 0);
    }
}

// The cutoff pass walks the objective support in its order, which fixings and releases change:
// whatever the order, each column gets the bound of its own cost (costs 1, 2, 4, 8 on [0, 10],
// cutoff 10 at activity 0: x_j <= 10 / c_j), and the quiet leading columns are passed over.
TEST(DomainPropPrimalTest, CutoffPassAfterTheSupportMoves) {
    struct Case {
        const char* what;
        std::vector<int> fix, release;
    };
    const double kBound[] = {10, 5, 2.5, 1.25};
    for (const Case& c :
         {Case{"as built", {}, {}}, Case{"first column fixed", {0}, {}},
          Case{"first and a middle column fixed", {0, 1}, {}}, Case{"fixed and released", {0, 1}, {0}},
          Case{"all fixed, released in another order", {3, 0, 1, 2}, {1, 3, 0}}}) {
        SCOPED_TRACE(c.what);
        PrimalProp q;
        DomainPropagation& p = q.Make(
            {}, {{TvoBndRa, 0, 10, 1}, {TvoBndRa, 0, 10, 2}, {TvoBndRa, 0, 10, 4}, {TvoBndRa, 0, 10, 8}}, {},
            {kC, kC, kC, kC});
        for (int j : c.fix) p.UpdatePrimalBounds(q.m + j, TvoBndFx, 0, 0, true, true);
        for (int j : c.release) p.UpdatePrimalBounds(q.m + j, TvoBndRa, 0, 10, true, true);
        PrimalProp::Rec r(q);
        p.SetCutOff(10);
        p.DoPrimalBoundReductionDomObj(r.touched, r.keys, r.los, r.ups);
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(q.Up(j), q.Key(j) == TvoBndFx ? 0 : kBound[j], 1e-7) << j;
        ASSERT_EQ(test::ExcCodeOf([&] { p.Debug(false); }, 0), 0);
    }
}

TEST(DomainPropPrimalTest, EmptyRows) {
    {
        PrimalProp q;
        DomainPropagation& p =
            q.Make({{TvoBndLo, 1, 0, 0}, {TvoBndLo, 2, 0, 0}}, {{TvoBndRa, 0, 1, 0}}, {{0}, {0}}, {kC});
        EXPECT_EQ(p.DoRowEmpty(), DomainPropRetPrimalInfeasible);
        EXPECT_EQ(p.StatGetInt(DomainPropStatEmptyRows), 0);
    }
    PrimalProp q;
    DomainPropagation& p = q.Make({{TvoBndUp, 0, 5, 0}, {TvoBndUp, 0, 5, 0}, {TvoBndRa, -1, 5, 0}},
                                  {{TvoBndRa, 0, 1, 0}}, {{0}, {0}, {0}}, {kC});
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(p.DoRowEmpty(), DomainPropRetReduced);
        int freed = 0;
        for (int i = 0; i < 3; ++i) freed += p.cons_.GetKeys()[i] == TvoBndFr;
        EXPECT_EQ(freed, call + 1);
        ASSERT_EQ(test::ExcCodeOf([&] { p.Debug(false); }, 0), 0);
    }
    EXPECT_EQ(p.DoRowEmpty(), DomainPropRetNone);
    EXPECT_EQ(p.StatGetInt(DomainPropStatEmptyRows), 3);
    {
        // A slack that is not basic in the attached LP solution stays, and then the tested
        // switch does not fix the row either.
        PrimalProp q2;
        DomainPropagation& p2 = q2.Make({{TvoBndUp, 0, 5, 0}}, {{TvoBndRa, 0, 1, 0}}, {{0}}, {kC});
        q2.sol.ModifyKs()[0] = TvoStaUp;
        p2.SetLpSol(&q2.sol);
        p2.SetTightSlacksTested(true);
        EXPECT_EQ(p2.DoRowEmpty(), DomainPropRetNone);
        EXPECT_EQ(p2.cons_.GetKeys()[0], TvoBndUp);
        q2.sol.ModifyKs()[0] = TvoStaBa;
        EXPECT_EQ(p2.DoRowEmpty(), DomainPropRetReduced);
        EXPECT_EQ(p2.cons_.GetKeys()[0], TvoBndFr);
    }
    EXPECT_EQ(p.StatGetInt(DomainPropStatFreeCons), 3);
    q.CheckAndRevert();
}

TEST(DomainPropPrimalTest, RowSingletons) {
    struct Case {
        LpItem row;
        double coef;
        LpItem col;
        char type;
        char key;
        double lo, up;
    };
    const Case cases[] = {
        {{TvoBndLo, 3, 0, 0}, 2, {TvoBndRa, 0, 10, 0}, kI, TvoBndRa, 2, 10},
        {{TvoBndLo, 3, 0, 0}, 2, {TvoBndRa, 0, 10, 0}, kC, TvoBndRa, 1.5, 10},
        {{TvoBndUp, 0, 4.0000000001, 0}, 1, {TvoBndLo, 0, 0, 0}, kI, TvoBndRa, 0, 4},
        {{TvoBndRa, 2, 2.0000001, 0}, 1, {TvoBndRa, 0, 5, 0}, kC, TvoBndFx, 2.0000001, 2.0000001},
        {{TvoBndLo, 3, 0, 0}, 1e-11, {TvoBndRa, 0, 10, 0}, kC, TvoBndRa, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coef);
        PrimalProp q;
        DomainPropagation& p = q.Make({c.row}, {c.col}, {{c.coef}}, {c.type});
        EXPECT_EQ(p.DoRowSingletons(), DomainPropRetReduced);
        EXPECT_EQ(q.Key(0), c.key);
        EXPECT_NEAR(q.Lo(0), c.lo, 1e-12);
        EXPECT_NEAR(q.Up(0), c.up, 1e-12);
        EXPECT_EQ(p.cons_.GetKeys()[0], TvoBndFr);
        q.CheckAndRevert();
    }
}

// A row that is a singleton because its other columns are fixed: the side less the fixed columns'
// activity (and nothing of the active column) bounds the one left.
TEST(DomainPropPrimalTest, RowSingletonAfterFixings) {
    PrimalProp q;
    const LpItem box{TvoBndRa, 0, 10, 0};
    DomainPropagation& p =
        q.Make({{TvoBndLo, 7, 0, 0}}, {{TvoBndRa, 0.5, 10, 0}, box, box}, {{2, 3, 1}}, {kC, kC, kC});
    p.UpdatePrimalBounds(1 + 1, TvoBndFx, 1, 1, true, true);
    p.UpdatePrimalBounds(1 + 2, TvoBndFx, 2, 2, true, true);
    EXPECT_EQ(p.DoRowSingletons(), DomainPropRetReduced);
    EXPECT_EQ(p.fixedAct_[0], 5.0);
    EXPECT_NEAR(q.Lo(0), 1, 1e-12);
    EXPECT_EQ(q.Up(0), 10);
    q.CheckAndRevert();
}

// A singleton row is freed only where its column's range then meets it within the tolerance: a
// bound left within the column tolerance of the row's, or an integer bound rounded onto the
// row's, may miss the row by the entry times that distance. The first row is a generated
// program's (-8391.39 x0 - 0.6956 x1 + 0.001 x2 >= 441396.017 with x1 = -1000 and x2 = -505
// fixed): x0's bound, derived at x2 = -503, lies 2.4e-7 above what x2 = -505 allows, and the
// freed row was missed by 2e-3 at the node LP's integral optimum.
TEST(DomainPropPrimalTest, FreedSingletonRowIsMetOverItsColumnsRange) {
    struct Case {
        const char* what;
        LpItem row;
        std::vector<double> coefs;
        std::vector<LpItem> cols;
        std::vector<char> types;
    };
    const LpItem fixed1{TvoBndFx, -1000, -1000, 0};
    const LpItem fixed2{TvoBndFx, -505, -505, 0};
    const Case cases[] = {
        {"big entry, continuous column",
         {TvoBndRa, 441396.01701675093, 542713.60409465584, 0},
         {-8391.38527, -0.6955596916, 0.001},
         {{TvoBndRa, -64.75804165, -52.518260829626101, 0}, fixed1, fixed2},
         {kC, kI, kI}},
        {"big entry, integer column rounded onto the side",
         {TvoBndLo, 300000.01, 0, 0},
         {1e5},
         {{TvoBndRa, 0, 10, 0}},
         {kI}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrimalProp q;
        DomainPropagation& p = q.Make({c.row}, c.cols, {c.coefs}, c.types);
        ASSERT_NE(p.DoRowSingletons(), DomainPropRetPrimalInfeasible);
        if (p.cons_.GetKeys()[0] == TvoBndFr) {
            double fixedAct = 0;
            for (std::size_t k = 1; k < c.coefs.size(); ++k) fixedAct += c.coefs[k] * c.cols[k].lo;
            const double a = c.coefs[0];
            const double worst = fixedAct + a * (a > 0 ? q.Lo(0) : q.Up(0));
            EXPECT_GE(worst, c.row.lo - q.TolPrim());
        }
        q.CheckAndRevert();
    }
}

// 0.002859 x0 + 90.16 x1 + 84910 x2 >= 56877346.701962 with x1 = -137 and x2 = 670 fixed: the side
// is the row's activity at x0 = -482 (as a tightening to the activity leaves it), so x0 = -482 is
// feasible. Its terms of 6e7 leave the side less the fixed activity off by some 1e-9, which over
// the small entry is more than the integrality tolerance: the integer bound of x0 derived by the
// row propagation, by the row singleton step and by a whole pass (with the rounding of the side
// onto the row's lattice) must keep -482.
TEST(DomainPropPrimalTest, SmallEntryBesideLargeTermsKeepsItsIntegerPoint) {
    const double side = 0.002859 * -482.0 + (90.16 * -137.0 + 84910.0 * 670.0);
    enum Step { kRowProp, kSingleton, kPass };
    for (Step step : {kRowProp, kSingleton, kPass}) {
        SCOPED_TRACE(static_cast<int>(step));
        PrimalProp q;
        DomainPropagation& p =
            q.Make({{TvoBndRa, side, side + 0.1, 0}},
                   {{TvoBndRa, -513, -448, 0}, {TvoBndRa, -443, 18, 0}, {TvoBndRa, 614, 710, 0}},
                   {{0.002859, 90.16, 84910}}, {kI, kI, kI}, 1e-6, 1e-6);
        p.UpdatePrimalBounds(1 + 1, TvoBndFx, -137, -137, true, true);
        p.UpdatePrimalBounds(1 + 2, TvoBndFx, 670, 670, true, true);
        if (step == kRowProp) {
            PrimalProp::Rec r(q);
            EXPECT_EQ(p.DoPrimalBoundReductionDom(0, r.touched, r.keys, r.los, r.ups), DomainPropRetNone);
        } else if (step == kSingleton) {
            EXPECT_NE(p.DoRowSingletons(), DomainPropRetPrimalInfeasible);
        } else {
            // The whole pass, whose rounding of the side onto the lattice of x0's steps may move
            // it only onto the point at or below it.
            SparseVector<int, false> keep(&q.tools, q.m, 0);
            EXPECT_NE(p.DoPrimalBoundReduction(keep), DomainPropRetPrimalInfeasible);
            EXPECT_LE(p.cons_.GetLos()[0], side);
        }
        EXPECT_LE(q.Lo(0), -482);
        EXPECT_GE(q.Up(0), -482);
    }
}

// 0.224 x0 + 0.448 x1 - 0.192 x2 <= 1.568 - 5e-8 over integers: the activity lies on the lattice of
// step 0.032, and x = (3, 2, 0) reaches 1.568, 5e-8 past the side, within the primal tolerance. In
// steps the side is 1.6e-6 short of that point, past the integrality tolerance: rounding the side
// onto the lattice took it a whole step down to 1.536 and cut that point off (a cut's side, left a
// few 1e-9 short by its construction, so lost an optimum).
TEST(DomainPropPrimalTest, SideWithinThePrimalToleranceOfALatticePointKeepsIt) {
    PrimalProp q;
    DomainPropagation& p = q.Make({{TvoBndUp, 0, 1.568 - 5e-8, 0}},
                                  {{TvoBndRa, 0, 5, 0}, {TvoBndRa, 0, 5, 0}, {TvoBndRa, -5, 1, 0}},
                                  {{0.224, 0.448, -0.192}}, {kI, kI, kI}, 1e-6, 1e-6);
    p.UpdatePrimalBounds(1 + 2, TvoBndRa, -5, 0, true, true);
    SparseVector<int, false> keep(&q.tools, q.m, 0);
    EXPECT_NE(p.DoPrimalBoundReduction(keep), DomainPropRetPrimalInfeasible);
    EXPECT_GE(p.cons_.GetUps()[0], 1.568 - q.TolPrim());
}

// -0.04 x0 + x1 <= 0.04 * 239 - 8e-7 with x0 integer in [-239, -214] and x1 in [0, 1]: x0 = -239,
// x1 = 0 leaves the row 8e-7 past its side, within the primal tolerance (presolve leaves sides
// like it, reduced from terms of 5e8), while the candidate for x0 is 2e-5 above -239, beyond the
// integrality tolerance: rounding it up would cut that point off.
TEST(DomainPropPrimalTest, IntegerPointWithinThePrimalToleranceOfTheRowIsKept) {
    PrimalProp q;
    DomainPropagation& p = q.Make({{TvoBndUp, 0, 0.04 * 239.0 - 8e-7, 0}},
                                  {{TvoBndRa, -239, -214, 0}, {TvoBndRa, 0, 1, 0}}, {{-0.04, 1.0}}, {kI, kC});
    PrimalProp::Rec r(q);
    EXPECT_EQ(p.DoPrimalBoundReductionDom(0, r.touched, r.keys, r.los, r.ups), DomainPropRetNone);
    EXPECT_EQ(q.Lo(0), -239);
}

// 0.002859 x0 + 90.17 x1 + 84910 x2 - 84910 x3 + 90.17 x4 >= 0.002859 * -482 with x1 = -131,
// x2 = x3 = 670 and x4 = 131 fixed: the fixed terms cancel, so x0 = -482 meets the side, but their
// running sum keeps some 3e-9 of their 5.7e7, which over the small entry is beyond the
// integrality tolerance. The side itself is small: only the fixed columns' terms in the magnitude
// of the row's sums allow the rounding error that keeps -482 in x0's bounds.
TEST(DomainPropPrimalTest, SmallEntryBesideLargeFixedTermsKeepsItsIntegerPoint) {
    const double side = 0.002859 * -482.0;
    enum Step { kRowProp, kSingleton, kPass };
    for (Step step : {kRowProp, kSingleton, kPass}) {
        SCOPED_TRACE(static_cast<int>(step));
        PrimalProp q;
        DomainPropagation& p =
            q.Make({{TvoBndRa, side, side + 0.1, 0}},
                   {{TvoBndRa, -513, -448, 0},
                    {TvoBndRa, -443, 18, 0},
                    {TvoBndRa, 614, 710, 0},
                    {TvoBndRa, 614, 710, 0},
                    {TvoBndRa, 0, 443, 0}},
                   {{0.002859, 90.17, 84910, -84910, 90.17}}, {kI, kI, kI, kI, kI}, 1e-6, 1e-6);
        p.UpdatePrimalBounds(1 + 1, TvoBndFx, -131, -131, true, true);
        p.UpdatePrimalBounds(1 + 2, TvoBndFx, 670, 670, true, true);
        p.UpdatePrimalBounds(1 + 3, TvoBndFx, 670, 670, true, true);
        p.UpdatePrimalBounds(1 + 4, TvoBndFx, 131, 131, true, true);
        if (step == kRowProp) {
            PrimalProp::Rec r(q);
            EXPECT_EQ(p.DoPrimalBoundReductionDom(0, r.touched, r.keys, r.los, r.ups), DomainPropRetNone);
        } else if (step == kSingleton) {
            EXPECT_NE(p.DoRowSingletons(), DomainPropRetPrimalInfeasible);
        } else {
            SparseVector<int, false> keep(&q.tools, q.m, 0);
            EXPECT_NE(p.DoPrimalBoundReduction(keep), DomainPropRetPrimalInfeasible);
        }
        EXPECT_LE(q.Lo(0), -482);
        EXPECT_GE(q.Up(0), -482);
    }
}

// -19 x0 - 3.0000000017341284 x1 - 1.9999999901797165 x2 >= side, half a unit below the activity
// at x0 = -1451, x1 = 5000, x2 = 0 (a root cut turned into a row keeps such near-integral
// entries). The multiplier search calls the entries integral, but 1.7e-9 over x1's 5000 moves the
// activity 8.7e-6 off the integers, beyond the tolerances: a whole pass that rounded the side up
// onto the integers would cut that point off, and with it x1 = 5000.
TEST(DomainPropPrimalTest, NearIntegralEntriesKeepTheSideOffTheLattice) {
    const double a1 = -3.0000000017341284;
    const double side = -19.0 * -1451.0 + a1 * 5000.0 - 0.5;
    PrimalProp q;
    DomainPropagation& p =
        q.Make({{TvoBndRa, side, 12885, 0}},
               {{TvoBndRa, -1451, -1444, 0}, {TvoBndRa, 4949, 5000, 0}, {TvoBndRa, 0, 1, 0}},
               {{-19, a1, -1.9999999901797165}}, {kI, kI, kI}, 1e-6, 1e-6);
    SparseVector<int, false> keep(&q.tools, q.m, 0);
    EXPECT_NE(p.DoPrimalBoundReduction(keep), DomainPropRetPrimalInfeasible);
    EXPECT_LE(p.cons_.GetLos()[0], side);
    EXPECT_LE(q.Lo(0), -1451);
    EXPECT_GE(q.Up(1), 5000);
}

TEST(DomainPropPrimalTest, ImpliedIntegers) {
    struct Case {
        std::vector<double> row;
        double rhs;
        std::vector<char> types;
        bool implied;
    };
    const Case cases[] = {
        {{1, 1, -2}, 4, {kC, kI, kI}, true},
        {{1, 2}, 3, {kC, kI}, true},
        {{2, 1}, 3, {kC, kI}, false},
        {{2, 4}, 0, {kC, kI}, true},
        // Quotients far below one are no whole numbers, however close to 0 they come.
        {{288000, 1, 72000}, 1989000, {kC, kI, kI}, false},
        {{300000, 1}, 3, {kC, kI}, false},
        {{300000, 300000}, 1, {kC, kI}, false},
    };
    for (const Case& c : cases) {
        PrimalProp q;
        std::vector<LpItem> cols(c.row.size(), LpItem{TvoBndRa, -10, 10, 0});
        DomainPropagation& p = q.Make({{TvoBndFx, c.rhs, c.rhs, 0}}, cols, {c.row}, c.types);
        EXPECT_EQ(p.DoImpliedIntegers(), c.implied ? DomainPropRetReduced : DomainPropRetNone);
        EXPECT_EQ(p.vars_.GetTypes()[0], c.implied ? kI : kC);
        EXPECT_EQ(p.StatGetInt(DomainPropStatImpliedInteger), c.implied ? 1 : 0);
        q.CheckAndRevert();
    }
    PrimalProp q;
    DomainPropagation& p =
        q.Make({{TvoBndFx, 3, 3, 0}}, {{TvoBndRa, 0.2, 3.7, 0}, {TvoBndRa, 0, 5, 0}}, {{1, 1}}, {kC, kI});
    EXPECT_EQ(p.DoImpliedIntegers(), DomainPropRetReduced);
    EXPECT_EQ(q.Lo(0), 1);
    EXPECT_EQ(q.Up(0), 3);
    q.CheckAndRevert();
}

TEST(DomainPropPrimalTest, PrimalBoundReductionScenarios) {
    SparseVector<int, false>* none = nullptr;
    struct Case {
        const char* name;
        std::vector<LpItem> rows;
        std::vector<LpItem> cols;
        Dense a;
        std::vector<char> types;
        bool tested;
        DomainPropRet ret;
    };
    const LpItem nonneg{TvoBndLo, 0, 0, 0};
    const LpItem int02{TvoBndRa, 0, 2, 0};
    const Case cases[] = {
        {"forcing",
         {{TvoBndUp, 0, 0, 0}},
         {nonneg, nonneg, nonneg},
         {{1, 1, 1}},
         {kC, kC, kC},
         false,
         DomainPropRetReduced},
        {"infeasible",
         {{TvoBndLo, 5, 0, 0}},
         {int02, int02},
         {{1, 1}},
         {kC, kC},
         false,
         DomainPropRetPrimalInfeasible},
        {"free",
         {{TvoBndRa, -10, 10, 0}},
         {{TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}},
         {{1, 1}},
         {kC, kC},
         false,
         DomainPropRetReduced},
        {"tested",
         {{TvoBndRa, -10, 10, 0}},
         {{TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}},
         {{1, 1}},
         {kC, kC},
         true,
         DomainPropRetReduced},
        {"rounded", {{TvoBndUp, 0, 2.5, 0}}, {int02, int02}, {{1, 1}}, {kI, kI}, false, DomainPropRetNone},
        {"equality",
         {{TvoBndFx, 2.5, 2.5, 0}},
         {{TvoBndRa, 0, 5, 0}, {TvoBndRa, 0, 5, 0}},
         {{1, 1}},
         {kI, kI},
         false,
         DomainPropRetPrimalInfeasible},
        {"scaled",
         {{TvoBndUp, 0, 1.1, 0}},
         {{TvoBndRa, 0, 10, 0}, {TvoBndRa, 0, 10, 0}},
         {{0.5, 0.25}},
         {kI, kI},
         false,
         DomainPropRetReduced},
        {"crossing",
         {{TvoBndRa, 2.3, 2.7, 0}},
         {{TvoBndFr, 0, 0, 0}, {TvoBndFr, 0, 0, 0}},
         {{1, 1}},
         {kI, kI},
         false,
         DomainPropRetPrimalInfeasible},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrimalProp q;
        DomainPropagation& p = q.Make(c.rows, c.cols, c.a, c.types);
        if (c.tested) {
            p.SetTightSlacks(false);
            p.SetTightSlacksTested(true);
        }
        SparseVector<int, false> keep(&q.tools, q.m, 0);
        (void)none;
        EXPECT_EQ(p.DoPrimalBoundReduction(keep), c.ret);
        const std::string name = c.name;
        if (name == "forcing") {
            EXPECT_EQ(p.StatGetInt(DomainPropStatFix), 3);
            for (int j = 0; j < 3; ++j) EXPECT_EQ(q.Key(j), TvoBndFx);
        } else if (name == "free") {
            EXPECT_EQ(p.cons_.GetKeys()[0], TvoBndFr);
            EXPECT_EQ(p.StatGetInt(DomainPropStatFreeCons), 1);
        } else if (name == "tested") {
            EXPECT_EQ(p.cons_.GetKeys()[0], TvoBndRa);
            EXPECT_EQ(p.cons_.GetLos()[0], 0);
            EXPECT_EQ(p.cons_.GetUps()[0], 2);
            EXPECT_EQ(p.StatGetInt(DomainPropStatTightCons), 2);
        } else if (name == "rounded") {
            EXPECT_EQ(p.cons_.GetUps()[0], 2);
            EXPECT_EQ(q.Up(0), 2);
        } else if (name == "scaled") {
            EXPECT_NEAR(p.cons_.GetUps()[0], 1.0, 1e-12);
            EXPECT_EQ(q.Up(0), 2);
            EXPECT_EQ(q.Up(1), 4);
        } else if (name == "crossing") {
            EXPECT_EQ(p.StatGetInt(DomainPropStatGcdTights), 3);
        }
        if (c.ret != DomainPropRetPrimalInfeasible) {
            q.CheckAndRevert();
        } else {
            p.RevertActivity(true);
            ASSERT_EQ(test::ExcCodeOf([&] { p.Debug(true); }, 0), 0);
        }
    }
}

// x + y <= s with x, y in [0, 1.5e-6]: for s within the tolerance above 0 the row forces x and y
// to 0 only within the tolerance, and the fixing may move each by s. A second row a (x + y) >= b
// feels those moves times a: the fixing stays only while that is within the tolerance. No bound
// gains enough to be tightened, so only the forcing could fix the columns.
TEST(DomainPropPrimalTest, RowForcingWithinTheToleranceKeepsTheOtherRows) {
    struct Case {
        const char* what;
        double slack;
        double a;
        double b;
        bool fixed;
    };
    const Case cases[] = {
        // x + y = 5e-7 is feasible; x = y = 0 misses the second row by 5e-6.
        {"moves the other row beyond the tolerance", 0.8e-6, 10, 5e-6, false},
        {"moves the other row within the tolerance", 0.8e-6, 0.5, -1, true},
        {"forces exactly", 0, 10, -1, true},
    };
    const LpItem narrow{TvoBndRa, 0, 1.5e-6, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrimalProp q;
        DomainPropagation& p = q.Make({{TvoBndUp, 0, c.slack, 0}, {TvoBndLo, c.b, 0, 0}}, {narrow, narrow},
                                      {{1, 1}, {c.a, c.a}}, {kC, kC});
        SparseVector<int, false> keep(&q.tools, q.m, 0);
        EXPECT_NE(p.DoPrimalBoundReduction(keep), DomainPropRetPrimalInfeasible);
        EXPECT_EQ(q.Key(0) == TvoBndFx, c.fixed);
        EXPECT_EQ(q.Key(1) == TvoBndFx, c.fixed);
        q.CheckAndRevert();
    }
}

// A lower bound candidate that closes a column's range within the fixing tolerance fixes it at
// the upper bound it had, from either sign of the entry: x in [0, 1] gets 1 - 5e-7 from
// 1000 x + y >= 1000.9995 and from -1000 x + y <= -999.9995, y in [0, 1].
TEST(DomainPropPrimalTest, RangeClosedFromBelowIsFixedAtItsUpperBound) {
    for (const double a : {1000.0, -1000.0}) {
        SCOPED_TRACE(a);
        PrimalProp q;
        const LpItem row = a > 0 ? LpItem{TvoBndLo, 1000.9995, 0, 0} : LpItem{TvoBndUp, 0, -999.9995, 0};
        DomainPropagation& p = q.Make({row}, {{TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}}, {{a, 1}}, {kC, kC});
        PrimalProp::Rec r(q);
        EXPECT_EQ(p.DoPrimalBoundReductionDom(0, r.touched, r.keys, r.los, r.ups), DomainPropRetNone);
        EXPECT_EQ(q.Key(0), TvoBndFx);
        EXPECT_EQ(q.Lo(0), 1);
        EXPECT_EQ(q.Up(0), 1);
        p.SettleRecordedBounds(DomainPropRetNone, r.touched, r.keys, r.los, r.ups, false);
        q.CheckAndRevert();
    }
}

// -509.3 x in [78941.5, 101791.8] and 99.77 x in [-15464.4, -15464.3] leave x in
// [-155.0005, -155]; 2.136 x + 1672 y <= 571075 and -526700 x - 6247 y <= 79503587.8 then hold
// only for x within some 1e-10 of -155, with y in [341.7499919, 341.7500479]. The last row's lower
// bound for x lies 6.7e-7 below -155, within the fixing tolerance: fixed there instead of at -155,
// the big entry moves y past what the first row allows, and the propagation called the program
// infeasible.
TEST(DomainPropPrimalTest, NarrowContinuousRangeBesideABigEntryStaysFeasible) {
    PrimalProp q;
    DomainPropagation& p = q.Make({{TvoBndRa, 78941.5, 78941.5 + 22850.3, 0},
                                   {TvoBndRa, -15464.4, -15464.4 + 0.1000000000003638, 0},
                                   {TvoBndUp, 0, 571075, 0},
                                   {TvoBndUp, 0, 79503587.8, 0}},
                                  {{TvoBndRa, -997, 654, 0}, {TvoBndRa, 19, 909, 0}},
                                  {{-509.3, 0}, {99.77, 0}, {2.136, 1672}, {-526700, -6247}}, {kC, kC});
    p.SetWorkLimit(LLONG_MAX);
    int out[4] = {-1, -1, -1, -1};
    EXPECT_NE(p.DoDomainPropagation(out[0], out[1], out[2], out[3]), DomainPropRetPrimalInfeasible);
    EXPECT_LE(q.Lo(0), -155);
    EXPECT_GE(q.Up(0), -155);
    // y keeps a point of the feasible range (a zero cost lets the dual side fix it at either end).
    EXPECT_LE(q.Lo(1), 341.7500478);
    EXPECT_GE(q.Up(1), 341.7499919);
    q.CheckAndRevert();
}

// 13123.229 x - 0.001 y in [2520080.6993626, 2520080.7011331] with x continuous and y integer in
// [-701, -691] (a generated program's big-M row as the presolve scaled it): each y fits, x for
// y = -701 starting at 192.031999875 and x for y = -691 ending at 192.032000772. The row's two
// sides leave x a range of 9e-7, within the fixing tolerance; fixed at one end, the entry moves
// the row by 0.012, seven times the row's width, so that the row, now a singleton of y, kept only
// y = -701 and the search proved a worse point optimal.
TEST(DomainPropPrimalTest, NarrowRangeOfABigEntryKeepsTheOtherColumnsPoints) {
    PrimalProp q;
    DomainPropagation& p = q.Make({{TvoBndRa, 2520080.6993626063, 2520080.7011331446, 0}},
                                  {{TvoBndRa, 0, 199.492, 0}, {TvoBndRa, -701, -691, 0}},
                                  {{13123.229461756375, -0.001}}, {kC, kI});
    p.SetWorkLimit(LLONG_MAX);
    int out[4] = {-1, -1, -1, -1};
    EXPECT_NE(p.DoDomainPropagation(out[0], out[1], out[2], out[3]), DomainPropRetPrimalInfeasible);
    EXPECT_LE(q.Lo(1), -701);
    EXPECT_GE(q.Up(1), -691);
    EXPECT_LE(q.Lo(0), (2520080.7011331446 - 0.001 * 701) / 13123.229461756375 + 1e-12);
    EXPECT_GE(q.Up(0), (2520080.6993626063 - 0.001 * 691) / 13123.229461756375 - 1e-12);
    q.CheckAndRevert();
}

TEST(DomainPropPrimalTest, UnitRowRoundedOntoItsLowerBoundIsFixed) {
    // x + y in [1.2, 2.5] over integers: the rounded upper bound meets the rounded lower one.
    PrimalProp q;
    DomainPropagation& p =
        q.Make({{TvoBndRa, 1.2, 2.5, 0}}, {{TvoBndFr, 0, 0, 0}, {TvoBndFr, 0, 0, 0}}, {{1, 1}}, {kI, kI});
    SparseVector<int, false> keep(&q.tools, q.m, 0);
    EXPECT_EQ(p.DoPrimalBoundReduction(keep), DomainPropRetNone);
    EXPECT_EQ(p.cons_.GetKeys()[0], TvoBndFx);
    EXPECT_EQ(p.cons_.GetLos()[0], 2);
    EXPECT_EQ(p.cons_.GetUps()[0], 2);
    q.CheckAndRevert();
}

TEST(DomainPropPrimalTest, CutOffFromTheObjectivePassEndsTheCall) {
    PrimalProp q;
    DomainPropagation& p = q.Make({{TvoBndUp, 0, 9, 0}, {TvoBndLo, 3, 0, 0}},
                                  {{TvoBndRa, 3, 5, 1}, {TvoBndRa, 0, 5, 0}}, {{1, 1}, {1, 0}}, {kI, kI});
    p.SetCutOff(1);
    SparseVector<int, false> keep(&q.tools, q.m, 0);
    EXPECT_EQ(p.DoPrimalBoundReduction(keep), DomainPropRetCutOff);
    p.RevertActivity(true);
    ASSERT_EQ(test::ExcCodeOf([&] { p.Debug(true); }, 0), 0);
}

// The steps a row is quiet for in the current primal reduction call (rowQuiet_).
unsigned QuietOf(const DomainPropagation& p, int i) {
    const unsigned v = p.rowQuiet_[i];
    return (v >> 3) == p.quietEpoch_ ? (v & 7u) : 0u;
}

// After a call, every row its steps passed over as quiet still gives nothing: its recorded
// propagation records nothing after the work it was passed over with, and its singleton step
// moves no bound. A move of a column then leaves none of the column's rows quiet.
void CheckQuietRowsGiveNothing(PrimalProp& q, const Dense& a, int& recorded, int& singletons) {
    DomainPropagation& p = *q.prop;
    PrimalProp::Rec rec(q);
    for (int i = 0; i < q.m; ++i) {
        const unsigned quiet = QuietOf(p, i);
        if ((quiet >> 1) != 0) {
            SCOPED_TRACE(i);
            ++recorded;
            const long long before = p.work_;
            EXPECT_EQ(p.DoPrimalBoundReductionDom(i, rec.touched, rec.keys, rec.los, rec.ups),
                      DomainPropRetNone);
            EXPECT_EQ(rec.touched.size_, 0);
            EXPECT_EQ(p.work_ - before, static_cast<long long>((quiet >> 1) - 1) * p.rowLen_[i]);
        }
        if ((quiet & 1u) != 0) {
            SCOPED_TRACE(i);
            ++singletons;
            EXPECT_EQ(p.rowLen_[i], 1);
            // The step again on this row alone: the other singleton rows are passed over.
            std::vector<unsigned> saved(p.rowQuiet_.begin(), p.rowQuiet_.end());
            for (int k = 0; k < q.m; ++k) p.rowQuiet_[k] = k == i ? 0u : (p.quietEpoch_ << 3) | 1u;
            const std::vector<double> los(p.vars_.GetLos(), p.vars_.GetLos() + q.n);
            const std::vector<double> ups(p.vars_.GetUps(), p.vars_.GetUps() + q.n);
            const double fixed = p.fixedAct_[i];
            EXPECT_EQ(p.DoRowSingletons(), DomainPropRetNone);
            EXPECT_EQ(std::vector<double>(p.vars_.GetLos(), p.vars_.GetLos() + q.n), los);
            EXPECT_EQ(std::vector<double>(p.vars_.GetUps(), p.vars_.GetUps() + q.n), ups);
            EXPECT_EQ(std::memcmp(&fixed, &p.fixedAct_[i], sizeof fixed), 0);
            std::copy(saved.begin(), saved.end(), p.rowQuiet_.begin());
        }
    }
    // Every column bound move clears the quiet entries of the column's rows.
    for (int j = 0; j < q.n; ++j) {
        const char key = q.Key(j);
        if (key != TvoBndRa || !(q.Up(j) - q.Lo(j) >= 1)) continue;
        p.UpdatePrimalBounds(q.m + j, key, q.Lo(j), q.Up(j) - 0.5, true, true);
        for (int i = 0; i < q.m; ++i) {
            if (a[i][j] != 0 && p.cons_.GetKeys()[i] != TvoBndFr) {
                EXPECT_EQ(QuietOf(p, i), 0u) << i << " " << j;
            }
        }
        break;
    }
}

// x + y <= 3 tightens y, which the second row (y + z <= 20) then sees in the same pass and gives
// nothing for; the next round lists that row again, unmoved. The singleton z <= 12 gives nothing
// in every round.
TEST(DomainPropPrimalTest, UnmovedRowsArePassedOverWithTheSameOutcome) {
    PrimalProp q;
    const LpItem box{TvoBndRa, 0, 10, 0};
    const Dense a = {{1, 1, 0}, {0, 1, 1}, {0, 0, 1}};
    DomainPropagation& p = q.Make({{TvoBndUp, 0, 3, 0}, {TvoBndUp, 0, 20, 0}, {TvoBndUp, 0, 12, 0}},
                                  {box, box, box}, a, {kC, kC, kC});
    p.SetTightSlacks(false);
    p.SetWorkLimit(LLONG_MAX);
    SparseVector<int, false> keep(&q.tools, q.m, 0);
    EXPECT_EQ(p.DoPrimalBoundReduction(keep), DomainPropRetReduced);
    EXPECT_NEAR(q.Up(0), 3, 1e-12);
    EXPECT_NEAR(q.Up(1), 3, 1e-12);
    EXPECT_EQ(q.Up(2), 10);
    EXPECT_NE(QuietOf(p, 1) >> 1, 0u);
    EXPECT_NE(QuietOf(p, 2) & 1u, 0u);
    int recorded = 0, singletons = 0;
    CheckQuietRowsGiveNothing(q, a, recorded, singletons);
    q.CheckAndRevert();
}

TEST(DomainPropPrimalTest, QuietRowsOfRandomMipsGiveNothing) {
    int recorded = 0, singletons = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE(seed);
        RandomPropMip r(seed);
        if (r.m == 0) continue;
        PrimalProp q;
        DomainPropagation& p = q.Make(r.rows, r.cols, r.a, r.types);
        p.SetTightSlacks(seed % 2 == 0);
        p.SetWorkLimit(LLONG_MAX);
        SparseVector<int, false> keep(&q.tools, q.m, 0);
        const DomainPropRet ret = p.DoPrimalBoundReduction(keep);
        if (ret == DomainPropRetPrimalInfeasible || ret == DomainPropRetCutOff) continue;
        CheckQuietRowsGiveNothing(q, r.a, recorded, singletons);
        ASSERT_EQ(test::ExcCodeOf([&] { p.Debug(false); }, 0), 0);
    }
    // The check is not empty: both steps passed rows over.
    EXPECT_GT(recorded, 0);
    EXPECT_GT(singletons, 0);
}

TEST(DomainPropPrimalTest, EasyFormWorkAndRounds) {
    PrimalProp q;
    DomainPropagation& p =
        q.Make({{TvoBndUp, 0, 10, 0}}, {{TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}}, {{1, -1}}, {kC, kC});
    p.SetTightSlacks(false);
    SparseVector<int, false> keep(&q.tools, q.m, 0);
    EXPECT_EQ(p.DoEasyPrimalBoundReduction(keep, 0), DomainPropRetNone);
    EXPECT_EQ(p.work_, 0);
    EXPECT_EQ(p.chgRows_.size_, 1);
    EXPECT_EQ(p.DoEasyPrimalBoundReduction(keep, 5), DomainPropRetNone);
    EXPECT_EQ(p.work_, 3);  // twice the snapshot, the queue, a quick reject
    EXPECT_EQ(p.chgRows_.size_, 0);
    // keepSides holds the upper side in the plain relaxation.
    PrimalProp q2;
    DomainPropagation& p2 =
        q2.Make({{TvoBndUp, 0, 10, 0}}, {{TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}}, {{1, 1}}, {kC, kC});
    SparseVector<int, false> keep2(&q2.tools, q2.m, 0);
    keep2.AddIdx(0, 1);
    EXPECT_EQ(p2.DoEasyPrimalBoundReduction(keep2, 3), DomainPropRetNone);
    EXPECT_EQ(p2.cons_.GetKeys()[0], TvoBndUp);
    keep2.Clear();
    p2.chgRows_.AddIdx(0);
    EXPECT_EQ(p2.DoEasyPrimalBoundReduction(keep2, 3), DomainPropRetReduced);
    EXPECT_EQ(p2.cons_.GetKeys()[0], TvoBndFr);
    q2.CheckAndRevert();
}

}  // namespace
}  // namespace tvo

// Cost perturbation of the dual simplex: which variables are perturbed and by how much, the
// generator draws it consumes, when a run perturbs, and the removal of perturbation and shifts.
#include <cmath>

#include "dualmodetestsupport.h"
#include "simplex/perturbmemo.h"
#include "tools/randomgenerator.h"

namespace tvo {
namespace {

template <class R>
class DualPerturbTest : public ::testing::Test {};

typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(DualPerturbTest, Precisions);

const double kInf = kModeInf;

std::vector<double> DrawsAfterSeed(Tools& tools, std::uint32_t seed, int n) {
    tools.SetSeed(seed);
    std::vector<double> u;
    for (int k = 0; k < n; ++k) u.push_back(tools.GetGenerator()());
    tools.SetSeed(seed);
    return u;
}

// The amount a continuous candidate with column length equal to the shortest one gets below
// level 50: the tiny start 1e-20 scaled by the draw and the first multiplier, then multiplied
// by ten into (min(0.05 tol, 1e-5), ...].
double LowLevelAmount(double draw, double tol) {
    double delta = 1e-20;
    delta *= 0.5 * draw + 0.5;
    delta *= 1.0 * 0.0001;
    const double lowest = std::min(0.05 * tol, 1e-5);
    do {
        delta *= 10;
    } while (std::fabs(delta) <= lowest);
    return delta;
}

TYPED_TEST(DualPerturbTest, LevelZeroDoesNothing) {
    typedef TypeParam R;
    SimProblem<R> p({Item(TvoBndRa, 0, 1)}, {Item(TvoBndLo, 0, kInf, 1), Item(TvoBndRa, 0, 1, 2)},
                    {ModeColumn(1), ModeColumn(1)});
    auto ds = MakeModeDual(p);
    ModeSlackBasis(p, *ds);
    ModePeer::Level(*ds) = 0;
    const std::vector<double> u = DrawsAfterSeed(p.tools, 7, 1);
    ds->Perturb();
    EXPECT_FALSE(p.fakevars->IsFakeObj());
    EXPECT_FALSE(ds->GetIsPerturbed());
    EXPECT_EQ(p.log.find(L"Perturbing"), std::wstring::npos);
    EXPECT_EQ(p.tools.GetGenerator()(), u[0]);
}

TYPED_TEST(DualPerturbTest, OnlyNonbasicVariablesOnAUsableBoundArePerturbed) {
    typedef TypeParam R;
    const double tol = 1e-6;
    const std::vector<TestItem> cols = {
        Item(TvoBndFr, -kInf, kInf, 1),  // free
        Item(TvoBndLo, -1e10, kInf, 1),  // lower bound too far out
        Item(TvoBndUp, -kInf, 1e10, 1),  // upper bound too far out
        Item(TvoBndFx, 1, 1, 1),         // fixed
        Item(TvoBndLo, 0, kInf, 1),      // basic
        Item(TvoBndLo, 0, kInf, 3),      // candidate at its lower bound
        Item(TvoBndRa, 0, 1, 2),         // candidate at its upper bound
        Item(TvoBndUp, -kInf, 0, -1),    // upper-side candidate
    };
    SimProblem<R> p({Item(TvoBndRa, 0, 1)}, cols, std::vector<TestCol>(cols.size(), ModeColumn(1)));
    auto ds = MakeModeDual(p);
    ModeSlackBasis(p, *ds);
    p.sol->ModifyKx()[4] = TvoStaBa;
    p.sol->ModifyKx()[6] = TvoStaUp;
    p.sol->ModifyKx()[7] = TvoStaUp;
    ModePeer::Level(*ds) = 40;
    const std::vector<double> u = DrawsAfterSeed(p.tools, 11, 7);
    ds->Perturb();

    ASSERT_TRUE(p.fakevars->IsFakeObj());
    const double* c = p.fakevars->GetObj();
    for (int j = 0; j < 5; ++j) EXPECT_EQ(c[j], cols[j].cost) << j;
    // Two draws per candidate, in index order; nothing else draws.
    EXPECT_DOUBLE_EQ(c[5], 3 + LowLevelAmount(u[0], tol));
    EXPECT_DOUBLE_EQ(c[6], 2 - LowLevelAmount(u[2], tol));  // at its upper bound: negative
    EXPECT_DOUBLE_EQ(c[7], -1 - LowLevelAmount(u[4], tol));
    EXPECT_EQ(p.tools.GetGenerator()(), u[6]);
    EXPECT_EQ(p.varsdata->GetObj()[5], 3.0);
    EXPECT_TRUE(ds->GetIsPerturbed());
    EXPECT_NE(p.log.find(L"Perturbing the problem"), std::wstring::npos);
    const SimCmd& cmd = ModePeer::Cmd(*ds);
    for (int f : {SimCmdCalcObj, SimCmdCalcPrimal, SimCmdCalcDual, SimCmdCalcDualSlacks, SimCmdCheckDualFeas})
        EXPECT_TRUE(cmd.IsSet(f)) << f;
}

TYPED_TEST(DualPerturbTest, AZeroCostGetsATenthOfALargeAmount) {
    typedef TypeParam R;
    const double tol = 1e-4;
    SimProblem<R> p({Item(TvoBndRa, 0, 1)}, {Item(TvoBndLo, 0, kInf, 0)}, {ModeColumn(1)});
    auto ds = MakeModeDual(p);
    ModeSlackBasis(p, *ds);
    p.PrmDb(TvoPrmDbSimTolDual) = tol;
    ModePeer::Level(*ds) = 10;
    const std::vector<double> u = DrawsAfterSeed(p.tools, 3, 2);
    ds->Perturb();
    const double amount = LowLevelAmount(u[0], tol);
    ASSERT_GT(amount, 1e-6);
    EXPECT_DOUBLE_EQ(p.fakevars->GetObj()[0], amount / 10);
}

TYPED_TEST(DualPerturbTest, VariedCostsCancelTheMiddleLevels) {
    typedef TypeParam R;
    struct Case {
        bool hot;
        int level;
        bool perturbs;
    };
    // Eight different cost sizes among eight variables: varied enough from level 50 to 79; a hot
    // start at level 50 does not look.
    const Case cases[] = {{false, 50, false}, {false, 79, false}, {false, 80, true},
                          {true, 50, true},   {true, 51, false},  {false, 49, true}};
    for (const Case& k : cases) {
        std::vector<TestItem> cols;
        for (int j = 0; j < 8; ++j) cols.push_back(Item(TvoBndLo, 0, kInf, j + 1));
        SimProblem<R> p({Item(TvoBndRa, 0, 1)}, cols, std::vector<TestCol>(cols.size(), ModeColumn(1)));
        auto ds = MakeModeDual(p);
        ModeSlackBasis(p, *ds);
        ds->SetHotStart(k.hot);
        ModePeer::Level(*ds) = k.level;
        ds->Perturb();
        EXPECT_EQ(ds->GetIsPerturbed(), k.perturbs) << k.hot << " " << k.level;
        EXPECT_EQ(p.log.find(L"Perturbing the problem") != std::wstring::npos, k.perturbs) << k.level;
        EXPECT_EQ(ModePeer::Cmd(*ds).WasSet(SimCmdCalcDual), k.perturbs) << k.level;
    }
}

// Varied enough means more than a quarter of the cost magnitudes are distinct nonzero values:
// zeros are left out, a cost and its negative are one magnitude, and no nonzero cost counts as
// one value.
TYPED_TEST(DualPerturbTest, VariedCostsCountDistinctNonzeroMagnitudes) {
    typedef TypeParam R;
    struct Case {
        std::vector<double> costs;
        bool perturbs;
    };
    const Case cases[] = {
        {{1, 1, 1, 1, 2, 2, 2, 2}, true},      // 2 of 8: not more than a quarter
        {{1, 1, 1, 1, 2, 2, 3, 3}, false},     // 3 of 8
        {{1, -1, 1, -1, 2, -2, 2, 3}, false},  // 3 magnitudes
        {{1, -1, 1, -1, 2, -2, 2, -2}, true},  // 2 magnitudes
        {{0, 0, 0, 0, 0, 0, 0, 0}, true},      // none nonzero: one value
        {{0, 0, 0, 0, 0, 5, 6, 7}, false},     // zeros are not a value
        {{0, 0, 0, 0, 0, 0, 6, 7}, true},      //
        {{1, 2, 3}, false},                    // short lists
        {{4}, false},                          //
        {{0}, false},                          //
    };
    for (const Case& k : cases) {
        std::vector<TestItem> cols;
        for (double c : k.costs) cols.push_back(Item(TvoBndLo, 0, kInf, c));
        SimProblem<R> p({Item(TvoBndRa, 0, 1)}, cols, std::vector<TestCol>(cols.size(), ModeColumn(1)));
        auto ds = MakeModeDual(p);
        ModeSlackBasis(p, *ds);
        ModePeer::Level(*ds) = 60;
        ds->Perturb();
        EXPECT_EQ(ds->GetIsPerturbed(), k.perturbs) << ::testing::PrintToString(k.costs);
    }
}

// Runs that share kept answers about the costs perturb exactly as runs that derive them afresh,
// while the costs change from run to run (one entry, one magnitude, the level asking for the
// count or not); an answer kept for other costs would perturb differently.
TYPED_TEST(DualPerturbTest, KeptCostAnswersFollowTheCosts) {
    typedef TypeParam R;
    struct Case {
        std::vector<double> costs;
        int level;
    };
    const Case cases[] = {
        {{1, 1, 1, 1, 2, 2, 3, 3}, 60},                  // varied: not perturbed
        {{1, 1, 1, 1, 2, 2, 3, 3}, 60},                  // the same costs again
        {{1, 1, 1, 1, 2, 2, 2, 2}, 60},                  // two entries changed: perturbed
        {{1, 1, 1, 1, 2, 2, 2, 3}, 60},                  // one entry changed: varied again
        {{1, 1, 1, 1, 2, 2, 2, 3}, 85},                  // the count not asked
        {{1, 1, 1, 1, 2, 2, 2, 2}, 85},                  //
        {{1, 1, 1, 1, 2, 2, 2, 2}, 60},                  // asked again for costs kept without it
        {{4e3, 4e3, 4e3, 4e3, 5e3, 5e3, 5e3, 5e3}, 85},  // another mean magnitude
        {{4e3, 4e3, 4e3, 4e3, 5e3, 5e3, 5e3, 9e4}, 85},  //
        {{1, 1, 1, 1, 2, 2, 2}, 60},                     // fewer costs
    };
    PerturbMemo memo;
    for (const Case& k : cases) {
        std::vector<double> got[2];
        bool perturbed[2] = {false, false};
        for (int kept = 0; kept < 2; ++kept) {
            std::vector<TestItem> cols;
            for (double c : k.costs) cols.push_back(Item(TvoBndLo, 0, kInf, c));
            SimProblem<R> p({Item(TvoBndRa, 0, 1)}, cols, std::vector<TestCol>(cols.size(), ModeColumn(1)));
            auto ds = MakeModeDual(p);
            ModeSlackBasis(p, *ds);
            if (kept == 1) ds->SetPerturbMemo(&memo);
            ModePeer::Level(*ds) = k.level;
            p.tools.SetSeed(5);
            ds->Perturb();
            perturbed[kept] = ds->GetIsPerturbed();
            const double* c = p.fakevars->GetObj();
            got[kept].assign(c, c + k.costs.size());
        }
        const std::string which = ::testing::PrintToString(k.costs) + " level " + std::to_string(k.level);
        EXPECT_EQ(perturbed[1], perturbed[0]) << which;
        EXPECT_EQ(got[1], got[0]) << which;
    }
}

// The kept answers hold for the very costs and scales they came from, bit for bit.
TEST(PerturbMemoTest, MatchesOnlyTheInputsItKeeps) {
    const double cost[3] = {1, 0, 2};
    const double scale[3] = {1, 2, 4};
    PerturbMemo memo;
    EXPECT_FALSE(memo.Matches(3, cost, nullptr));
    memo.Store(3, cost, nullptr, 1.5, 1);
    EXPECT_TRUE(memo.Matches(3, cost, nullptr));
    EXPECT_DOUBLE_EQ(memo.Avg(), 1.5);
    EXPECT_EQ(memo.ManyDistinct(), 1);
    const double negZero[3] = {1, -0.0, 2};
    const double other[3] = {1, 0, 3};
    EXPECT_FALSE(memo.Matches(3, negZero, nullptr));
    EXPECT_FALSE(memo.Matches(3, other, nullptr));
    EXPECT_FALSE(memo.Matches(2, cost, nullptr));
    EXPECT_FALSE(memo.Matches(3, cost, scale));
    memo.Store(3, cost, scale, 1.5, -1);
    EXPECT_TRUE(memo.Matches(3, cost, scale));
    EXPECT_EQ(memo.ManyDistinct(), -1);
    const double otherScale[3] = {1, 2, 8};
    EXPECT_FALSE(memo.Matches(3, cost, otherScale));
    EXPECT_FALSE(memo.Matches(3, cost, nullptr));
    memo.Clear();
    EXPECT_FALSE(memo.Matches(3, cost, scale));
}

TYPED_TEST(DualPerturbTest, RunStartDecidesWhenToPerturb) {
    typedef DualSimplex<TypeParam> D;
    typedef typename D::PerturbTiming T;
    struct Case {
        bool hot;
        int level;
        T timing;
    };
    const Case cases[] = {{false, 0, T::Never},    {false, 1, T::Now},  {false, 50, T::Now},
                          {false, 100, T::Now},    {true, 0, T::Never}, {true, 1, T::Deferred},
                          {true, 50, T::Deferred}, {true, 51, T::Now}};
    for (const Case& c : cases)
        EXPECT_TRUE(D::PerturbTimingAtStart(c.hot, c.level) == c.timing) << c.hot << " " << c.level;
    EXPECT_FALSE(D::DeferredPerturbDue(300));
    EXPECT_TRUE(D::DeferredPerturbDue(301));
}

TYPED_TEST(DualPerturbTest, RemovalDropsPerturbationAndShifts) {
    typedef TypeParam R;
    struct Case {
        bool perturbed;
        bool shifted;
        const wchar_t* line;
    };
    const Case cases[] = {{true, true, L"Removing perturbations and shifts\n"},
                          {true, false, L"Removing perturbations\n"}};
    for (const Case& k : cases) {
        SimProblem<R> p({Item(TvoBndRa, 0, 1, 0)}, {Item(TvoBndLo, 0, kInf, 1)}, {ModeColumn(1)});
        auto ds = MakeModeDual(p);
        ModeSlackBasis(p, *ds);
        p.fakevars->SetFakeObj(nullptr);
        p.fakevars->SetFakeObjI(0, 1.25);
        p.fakecons->SetFakeObj(nullptr);
        p.fakecons->SetFakeObjI(0, 0.5);
        ds->SetIsPerturbed();
        if (k.shifted) ds->SetIsShifted();
        EXPECT_FALSE(ds->RemovePerturb(true, 1e-10));
        EXPECT_NE(p.log.find(k.line), std::wstring::npos);
        EXPECT_EQ(p.log.find(L"shifts") != std::wstring::npos, k.shifted);
        const SimCmd& cmd = ModePeer::Cmd(*ds);
        for (int f :
             {SimCmdCalcDual, SimCmdCalcDualSlacks, SimCmdCalcObj, SimCmdCheckDualFeas, SimCmdRemovePerturb})
            EXPECT_TRUE(cmd.IsSet(f)) << f;
        EXPECT_EQ(cmd.IsSet(SimCmdRemoveShifts), k.shifted);
        EXPECT_FALSE(p.fakevars->IsFakeObj());
        EXPECT_FALSE(p.fakecons->IsFakeObj());
        EXPECT_FALSE(ds->GetIsPerturbed());
        EXPECT_FALSE(ds->GetIsShifted());
        // The duals are left to the recomputation.
        EXPECT_EQ(p.sol->GetRc()[0], static_cast<R>(0));
    }
}

TYPED_TEST(DualPerturbTest, ShiftsComeOutOfTheDualsWhenTheyStayFeasible) {
    typedef TypeParam R;
    struct Case {
        TvoStatusKey status;
        double rc;
        double shift;  // on the variable
        double consShift;
        bool inPlace;
    };
    const Case cases[] = {
        {TvoStaLo, 1, 0.5, 0, true},     // 0.5 stays on the right side
        {TvoStaLo, 0.2, 0.5, 0, false},  // -0.3 at a lower bound
        {TvoStaUp, -1, -0.5, 0, true},
        {TvoStaBa, 0, 1e-12, 0, true},  // within the tolerance
        {TvoStaBa, 0, 1e-6, 0, false},
        {TvoStaLo, 1, 0, 1e-6, false},  // a constraint's shift beyond the tolerance
        {TvoStaSb, 0.5, 0.5, 0, true},  // 0 for any other status
    };
    for (const Case& k : cases) {
        SimProblem<R> p({Item(TvoBndRa, 0, 1, 0)}, {Item(TvoBndRa, 0, 1, 1)}, {ModeColumn(1)});
        auto ds = MakeModeDual(p);
        ModeSlackBasis(p, *ds);
        p.sol->ModifyKx()[0] = static_cast<char>(k.status);
        p.sol->ModifyRc()[0] = static_cast<R>(k.rc);
        p.fakevars->SetFakeObj(nullptr);
        p.fakevars->SetFakeObjI(0, 1 + k.shift);
        p.fakecons->SetFakeObj(nullptr);
        p.fakecons->SetFakeObjI(0, k.consShift);
        ds->SetIsShifted();
        ModePeer::Cmd(*ds).ClearFlags();
        EXPECT_EQ(ds->RemovePerturb(false, 1e-10), k.inPlace) << k.rc << " " << k.shift;
        const SimCmd& cmd = ModePeer::Cmd(*ds);
        EXPECT_EQ(cmd.WasSet(SimCmdCalcDual), !k.inPlace);
        EXPECT_EQ(cmd.WasSet(SimCmdCheckDualFeas), !k.inPlace);
        EXPECT_TRUE(cmd.IsSet(SimCmdRemoveShifts));
        EXPECT_FALSE(cmd.IsSet(SimCmdRemovePerturb));
        if (k.inPlace) {
            EXPECT_NEAR(static_cast<double>(p.sol->GetRc()[0]), k.rc - k.shift, 1e-15);
        }
        EXPECT_EQ(p.log.find(L"Removing"), std::wstring::npos);
        EXPECT_FALSE(p.fakevars->IsFakeObj());
        EXPECT_FALSE(ds->GetIsShifted());
    }
    // Neither perturbed nor shifted: nothing at all.
    SimProblem<R> p({Item(TvoBndRa, 0, 1, 0)}, {Item(TvoBndRa, 0, 1, 1)}, {ModeColumn(1)});
    auto ds = MakeModeDual(p);
    ModeSlackBasis(p, *ds);
    p.fakevars->SetFakeObj(nullptr);
    ModePeer::Cmd(*ds).ClearFlags();
    EXPECT_FALSE(ds->RemovePerturb(false, 1e-10));
    EXPECT_TRUE(p.fakevars->IsFakeObj());
    EXPECT_FALSE(ModePeer::Cmd(*ds).WasSet(SimCmdCalcDual));
    EXPECT_FALSE(ModePeer::Cmd(*ds).WasSet(SimCmdRemoveShifts));
}

TYPED_TEST(DualPerturbTest, CutOffReachedWhileOnlyShiftedIsConfirmedOnCheckedDuals) {
    typedef TypeParam R;
    // x0 at its upper bound with a shifted cost that comes out in place; x1 not shifted but at
    // its lower bound with a negative reduced cost, so the basis is dual infeasible for the true
    // costs and its value 1 is no bound: the cut-off 0.5 is not yet a result.
    SimProblem<R> p({Item(TvoBndRa, 0, 1, 0)}, {Item(TvoBndRa, 0, 1, 1), Item(TvoBndRa, 0, 1, -1)},
                    {ModeColumn(1), ModeColumn(1)});
    auto ds = MakeModeDual(p);
    ModeSlackBasis(p, *ds);
    p.sol->ModifyKx()[0] = TvoStaUp;
    p.sol->ModifyXx()[0] = 1;
    p.sol->ModifyRc()[0] = -1;
    p.sol->ModifyRc()[1] = -1;
    p.fakevars->SetFakeObj(nullptr);
    p.fakevars->SetFakeObjI(0, 0.5);
    ds->SetIsShifted();
    p.PrmInt(TvoPrmIntSimObjCutNoSol) = 1;
    p.PrmDb(TvoPrmDbSimObjUpCut) = 0.5;
    SimCmd& cmd = ModePeer::Cmd(*ds);
    cmd.ClearFlags();
    cmd.value_ = 1;
    EXPECT_FALSE(ModePeer::CutOffTestLeaves(*ds));
    EXPECT_EQ(ds->GetStatus(), 0);
    EXPECT_FALSE(ds->GetIsShifted());
    EXPECT_TRUE(cmd.IsSet(SimCmdCalcDual));
    EXPECT_TRUE(cmd.IsSet(SimCmdCheckDualFeas));
}

}  // namespace
}  // namespace tvo

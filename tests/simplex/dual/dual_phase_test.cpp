// Phase one and phase two of the dual simplex: the artificial bounds, the placement of the
// nonbasic items on them, the return to the true bounds, and which selector recomputes.
#include "dualmodetestsupport.h"

namespace tvo {
namespace {

template <class R>
class DualPhaseTest : public ::testing::Test {};

typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(DualPhaseTest, Precisions);

const double kInf = kModeInf;

struct PhaseOneCase {
    TestItem item;
    TvoStatusKey status;
    double x;
    double rc;
    TvoBoundKey key1;  // phase-one key and bounds
    double lo1;
    double up1;
    TvoStatusKey status1;  // status and value on the phase-one bounds
    double x1;
};

TYPED_TEST(DualPhaseTest, PhaseOneInstallsTheArtificialBoxesAndPlacesTheNonbasicItems) {
    typedef TypeParam R;
    const std::vector<PhaseOneCase> cases = {
        {Item(TvoBndLo, 0, kInf), TvoStaLo, 5, 0, TvoBndRa, 0, 1, TvoStaLo, 0},
        {Item(TvoBndFr, -kInf, kInf), TvoStaUp, 7, 0, TvoBndRa, -1000, 1000, TvoStaUp, 1000},
        {Item(TvoBndUp, -kInf, 0), TvoStaLo, -3, 0, TvoBndRa, -1, 0, TvoStaLo, -1},
        {Item(TvoBndRa, 2, 5), TvoStaLo, 2, 0, TvoBndFx, 0, 0, TvoStaFx, 0},
        {Item(TvoBndFx, 3, 3), TvoStaFx, 3, 0, TvoBndFx, 0, 0, TvoStaFx, 0},
        {Item(TvoBndLo, 0, kInf), TvoStaSb, 4, 0, TvoBndRa, 0, 1, TvoStaLo, 0},
        {Item(TvoBndLo, 0, kInf), TvoStaSb, 4, -1, TvoBndRa, 0, 1, TvoStaUp, 1},
        {Item(TvoBndRa, 1, 4), TvoStaUp, 4, 0, TvoBndFx, 0, 0, TvoStaFx, 0},
        {Item(TvoBndLo, 2, kInf), TvoStaUn, 9, 0, TvoBndRa, 0, 1, TvoStaUn, 9},
        {Item(TvoBndLo, 2, kInf), TvoStaBa, 6, 0, TvoBndRa, 0, 1, TvoStaBa, 6},
    };
    std::vector<TestItem> cols;
    for (const PhaseOneCase& c : cases) cols.push_back(c.item);
    SimProblem<R> p({Item(TvoBndRa, -2, 3)}, cols, std::vector<TestCol>(cols.size(), ModeColumn(1)));
    auto ds = MakeModeDual(p);
    ModeSlackBasis(p, *ds);
    for (size_t j = 0; j < cases.size(); ++j) {
        p.sol->ModifyKx()[j] = static_cast<char>(cases[j].status);
        p.sol->ModifyXx()[j] = static_cast<R>(cases[j].x);
        p.sol->ModifyRc()[j] = static_cast<R>(cases[j].rc);
    }
    p.sol->ModifyXs()[0] = static_cast<R>(1.5);
    ds->SetupPhaseOne();

    for (size_t j = 0; j < cases.size(); ++j) {
        const PhaseOneCase& c = cases[j];
        EXPECT_EQ(p.fakevars->GetKeys()[j], c.key1) << j;
        EXPECT_EQ(p.fakevars->GetLos()[j], c.lo1) << j;
        EXPECT_EQ(p.fakevars->GetUps()[j], c.up1) << j;
        EXPECT_EQ(p.fakevars->GetElems()[j].key, c.key1) << j;
        EXPECT_EQ(p.sol->GetKx()[j], c.status1) << j;
        EXPECT_EQ(p.sol->GetXx()[j], static_cast<R>(c.x1)) << j;
        // The problem's own data stays as it was; the values before phase one are kept.
        EXPECT_EQ(p.varsdata->GetKeys()[j], c.item.key) << j;
        EXPECT_EQ(p.varsdata->GetLos()[j], c.item.lo) << j;
        EXPECT_EQ(ModePeer::SavedVars(*ds)[j], static_cast<R>(c.x)) << j;
    }
    EXPECT_EQ(p.fakecons->GetKeys()[0], TvoBndFx);
    EXPECT_EQ(p.fakecons->GetUps()[0], 0.0);
    EXPECT_EQ(ModePeer::SavedCons(*ds)[0], static_cast<R>(1.5));
    const SimCmd& cmd = ModePeer::Cmd(*ds);
    EXPECT_TRUE(cmd.IsSet(SimCmdCalcPrimal));
    EXPECT_TRUE(cmd.IsSet(SimCmdCalcObj));
    EXPECT_FALSE(cmd.IsSet(SimCmdCalcDual));
}

TYPED_TEST(DualPhaseTest, PhaseOneInstallsOnlyTheChangedParts) {
    typedef TypeParam R;
    // Constraints fixed at zero need nothing; lower-bounded variables at 0 change key and upper
    // bound only.
    SimProblem<R> p({Item(TvoBndFx, 0, 0), Item(TvoBndFx, 0, 0)},
                    {Item(TvoBndLo, 0, kInf), Item(TvoBndLo, 0, kInf)}, {ModeColumn(1), ModeColumn(2)});
    auto ds = MakeModeDual(p);
    ModeSlackBasis(p, *ds);
    p.sol->ModifyKs()[1] = TvoStaLo;
    p.sol->ModifyXs()[1] = static_cast<R>(7);
    ds->SetupPhaseOne();
    EXPECT_FALSE(p.fakecons->IsFakeKeys());
    EXPECT_FALSE(p.fakecons->IsFakeLos());
    EXPECT_FALSE(p.fakecons->IsFakeUps());
    EXPECT_EQ(p.sol->GetKs()[1], TvoStaLo);
    EXPECT_EQ(p.sol->GetXs()[1], static_cast<R>(7));
    EXPECT_TRUE(p.fakevars->IsFakeKeys());
    EXPECT_FALSE(p.fakevars->IsFakeLos());
    EXPECT_TRUE(p.fakevars->IsFakeUps());
    EXPECT_EQ(p.fakevars->GetUps()[1], 1.0);
}

TYPED_TEST(DualPhaseTest, PhaseOneBoxOfARowIsInTheUnitsOfItsLargestEntry) {
    typedef TypeParam R;
    // A unit box on a row with entries near 1e9 is crossed by column moves inside the primal
    // tolerance: phase one then stopped with the row's dual still of the wrong sign and called a
    // problem with every column boxed unbounded. The row's box is scaled by its largest entry; a
    // row with small entries and the columns keep their unit boxes.
    struct RowCase {
        TestItem row;
        TvoBoundKey key1;
        double lo1;
        double up1;
    };
    const std::vector<RowCase> rows = {
        {Item(TvoBndLo, 0, kInf), TvoBndRa, 0, 1e9},
        {Item(TvoBndUp, -kInf, 0), TvoBndRa, -1, 0},
        {Item(TvoBndFr, -kInf, kInf), TvoBndRa, -3e7, 3e7},
        {Item(TvoBndRa, 1, 2), TvoBndFx, 0, 0},
    };
    std::vector<TestItem> cons;
    for (const RowCase& c : rows) cons.push_back(c.row);
    const std::vector<TestCol> cols = {{{0, 1e9}, {1, 0.5}, {2, -3e4}, {3, 1e9}},
                                       {{0, -2.0}, {1, 0.25}, {2, 1.0}}};
    SimProblem<R> p(cons, {Item(TvoBndLo, 0, kInf), Item(TvoBndFr, -kInf, kInf)}, cols);
    auto ds = MakeModeDual(p);
    ModeSlackBasis(p, *ds);
    ds->SetupPhaseOne();
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(p.fakecons->GetKeys()[i], rows[i].key1) << i;
        EXPECT_EQ(p.fakecons->GetLos()[i], rows[i].lo1) << i;
        EXPECT_EQ(p.fakecons->GetUps()[i], rows[i].up1) << i;
    }
    EXPECT_EQ(p.fakevars->GetUps()[0], 1.0);
    EXPECT_EQ(p.fakevars->GetLos()[1], -1000.0);
    EXPECT_EQ(p.fakevars->GetUps()[1], 1000.0);
}

TYPED_TEST(DualPhaseTest, PhaseTwoPutsTheNonbasicItemsBackOnTrueBounds) {
    typedef TypeParam R;
    const double tol = 1e-6;
    struct Case {
        TestItem item;
        TvoStatusKey status;  // before phase one
        double x;             // before phase one: the saved value
        double rc;            // in phase two
        TvoStatusKey status2;
        double x2;
    };
    const std::vector<Case> cases = {
        // Boxed items come back from Fx by their reduced cost; beyond the tolerance on the wrong
        // side, or with a zero one, the bound nearer the saved value wins, the upper one on a tie.
        // Within the tolerance the sign decides: the bound against it costs |d| times the width,
        // 0.03 for d = 3e-9 on a row 1e7 wide, and no later flip sees a dual that small.
        {Item(TvoBndRa, 0, 4), TvoStaLo, 1, 2 * tol, TvoStaLo, 0},
        {Item(TvoBndRa, 0, 4), TvoStaLo, 2, 2 * tol, TvoStaUp, 4},
        {Item(TvoBndRa, 0, 4), TvoStaLo, 1, -2 * tol, TvoStaUp, 4},
        {Item(TvoBndRa, 0, 4), TvoStaLo, 3, 0, TvoStaUp, 4},
        {Item(TvoBndRa, 0, 4), TvoStaLo, 3, tol, TvoStaLo, 0},
        {Item(TvoBndRa, 0, 4), TvoStaLo, 1, -0.5 * tol, TvoStaUp, 4},
        {Item(TvoBndRa, 6e5, 1e7), TvoStaUp, 1e7, 3e-9, TvoStaLo, 6e5},
        {Item(TvoBndFr, -kInf, kInf), TvoStaUp, 5, 0, TvoStaSb, 0},
        {Item(TvoBndLo, 0, kInf), TvoStaUp, 0, -1, TvoStaLo, 0},
        {Item(TvoBndUp, -kInf, 2), TvoStaLo, 2, 1, TvoStaUp, 2},
        {Item(TvoBndFx, 3, 3), TvoStaFx, 3, 1, TvoStaFx, 3},
    };
    std::vector<TestItem> cols;
    for (const Case& c : cases) cols.push_back(c.item);
    SimProblem<R> p({Item(TvoBndRa, 0, 1)}, cols, std::vector<TestCol>(cols.size(), ModeColumn(1)));
    auto ds = MakeModeDual(p);
    ModeSlackBasis(p, *ds);
    for (size_t j = 0; j < cases.size(); ++j) {
        p.sol->ModifyKx()[j] = static_cast<char>(cases[j].status);
        p.sol->ModifyXx()[j] = static_cast<R>(cases[j].x);
    }
    ds->SetupPhaseOne();
    for (size_t j = 0; j < cases.size(); ++j) p.sol->ModifyRc()[j] = static_cast<R>(cases[j].rc);
    p.sol->ModifyXb()[0] = static_cast<R>(0.25);
    ModePeer::Cmd(*ds).ClearFlags();
    ds->SetupPhaseTwo(true);

    EXPECT_FALSE(p.fakevars->IsFakeKeys() || p.fakevars->IsFakeLos() || p.fakevars->IsFakeUps());
    EXPECT_FALSE(p.fakecons->IsFakeKeys() || p.fakecons->IsFakeLos() || p.fakecons->IsFakeUps());
    for (size_t j = 0; j < cases.size(); ++j) {
        EXPECT_EQ(p.sol->GetKx()[j], cases[j].status2) << j;
        EXPECT_EQ(p.sol->GetXx()[j], static_cast<R>(cases[j].x2)) << j;
    }
    EXPECT_EQ(p.sol->GetXb()[0], static_cast<R>(0));
    EXPECT_TRUE(ModePeer::Cmd(*ds).IsSet(SimCmdCalcPrimal));
    EXPECT_TRUE(ModePeer::Cmd(*ds).IsSet(SimCmdCalcObj));
}

TYPED_TEST(DualPhaseTest, PhaseTwoWithoutFakesOnlyRepointsTheSelectors) {
    typedef TypeParam R;
    for (int price : {TvoSimPriceFree, TvoSimPriceSteep, TvoSimPriceAppSteep, TvoSimPricePartial}) {
        SimProblem<R> p({Item(TvoBndRa, 0, 1), Item(TvoBndRa, 0, 1)},
                        {Item(TvoBndFx, 2, 2), Item(TvoBndRa, 0, 4)}, {ModeColumn(1), ModeColumn(2)});
        auto ds = MakeModeDual(p);
        ModeSlackBasis(p, *ds);
        p.PrmInt(TvoPrmIntSimDualPrice) = price;
        // Statuses that phase two would repair if it ran its repair.
        p.sol->ModifyKx()[0] = TvoStaLo;
        p.sol->ModifyXx()[0] = static_cast<R>(5);
        p.sol->ModifyKx()[1] = TvoStaFx;
        p.sol->ModifyXx()[1] = static_cast<R>(1);
        p.sol->ModifyXb()[0] = static_cast<R>(3);  // infeasible against [0, 1]
        ModePeer::Cmd(*ds).ClearFlags();
        ds->SetupPhaseTwo(true);
        EXPECT_EQ(p.sol->GetKx()[0], TvoStaLo);
        EXPECT_EQ(p.sol->GetXx()[0], static_cast<R>(5));
        EXPECT_EQ(p.sol->GetKx()[1], TvoStaFx);
        EXPECT_EQ(p.sol->GetXb()[0], static_cast<R>(3));
        EXPECT_FALSE(ModePeer::Cmd(*ds).WasSet(SimCmdCalcPrimal));
        EXPECT_FALSE(ModePeer::Cmd(*ds).WasSet(SimCmdCalcObj));
        // Only the active selector recomputes; the approximate one only for its own rule.
        const bool app = price == TvoSimPriceAppSteep;
        EXPECT_EQ(ModePeer::AppCount(*ds), app ? 1 : 0) << price;
        EXPECT_EQ(ModePeer::SteepCount(*ds), app ? 0 : 1) << price;
    }
}

TYPED_TEST(DualPhaseTest, SelectorsMeasureAgainstPhaseOneBoundsUntilPhaseTwo) {
    typedef TypeParam R;
    SimProblem<R> p({Item(TvoBndLo, 0, kInf)}, {Item(TvoBndLo, 0, kInf)}, {ModeColumn(1)});
    auto ds = MakeModeDual(p);
    ModeSlackBasis(p, *ds);
    // A basic value of 5 is feasible for [0, inf) but not for the phase-one box [0, 1].
    p.sol->ModifyXb()[0] = static_cast<R>(5);
    ds->SetupPhaseOne();
    EXPECT_EQ(ds->GetNumberPrimalInf(), 1);
    p.sol->ModifyXb()[0] = static_cast<R>(5);
    ds->SetupPhaseTwo(false);
    EXPECT_EQ(p.sol->GetXb()[0], static_cast<R>(5));
    EXPECT_EQ(ds->GetNumberPrimalInf(), 0);
}

}  // namespace
}  // namespace tvo

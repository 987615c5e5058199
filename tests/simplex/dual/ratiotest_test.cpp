// The ratio test without bound flipping: by-products of the row sweep, eligibility, dual
// infeasibility failures, free candidates, the Harris bound, swap limits, the tolerance ladder
// and cost shifting.
#include <limits>

#include "dualsimplextestsupport.h"

namespace tvo {
namespace {

template <class R>
class RatioTestTest : public ::testing::Test {};

typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(RatioTestTest, Precisions);

template <class R>
bool Near(R a, double b, double rel = 1e-12) {
    return std::fabs(static_cast<double>(a) - b) <= rel * std::max(1.0, std::fabs(b));
}

TYPED_TEST(RatioTestTest, EmptyRowIsADualRayWithTheLeavingBoundsAsInfeasibility) {
    typedef TypeParam R;
    auto f = DualFixture<R>::Mixed();
    auto ds = f->Make();
    struct Case {
        int leaving;
        bool toLower;
        double infeas;
    };
    // Item 3 is ranged [-2, 3], item 6 ranged [-1, 1].
    const Case cases[] = {{3, true, -2}, {3, false, -3}, {6, true, -1}, {6, false, -1}};
    for (const Case& c : cases)
        for (int variant = 0; variant < 4; ++variant) {
            f->SetRow(*ds, c.leaving, {});
            RatioResult<R> res = RunRatio<R>(*ds, c.toLower, 42, variant & 1, variant & 2);
            EXPECT_EQ(res.entering, -1);
            EXPECT_EQ(res.pivot, 0);
            EXPECT_EQ(res.xLeave, 0);
            EXPECT_EQ(res.rowNorm2, 0);
            EXPECT_EQ(res.alphaLeave, 0);
            EXPECT_EQ(res.infeas, static_cast<R>(c.infeas)) << c.leaving << " " << c.toLower;
            EXPECT_TRUE(res.swaps.empty());
        }
}

TYPED_TEST(RatioTestTest, SweepByProductsAndChoice) {
    typedef TypeParam R;
    auto f = DualFixture<R>::Mixed();
    auto ds = f->Make();
    const std::vector<RowEntry> row = {
        {3, 0.5, TvoStaBa, 0, 0},       // the leaving item itself
        {1, -2, TvoStaLo, 0.3, 1.5},    // ratio 0.15
        {2, 4, TvoStaFx, 0, -1},        // never enters, but counts in the recomputed value
        {4 + 0, 3, TvoStaUp, -0.6, 2},  // ratio 0.2
        {4 + 2, 7, TvoStaBa, 0, 9},     // basic, not leaving: ignored
    };
    for (bool toLower : {true, false}) {
        f->SetRow(*ds, 3, row);
        RatioResult<R> res = RunRatio<R>(*ds, toLower, 42, false, false);
        EXPECT_EQ(res.entering, 1);
        EXPECT_EQ(res.pivot, 2);  // magnitude of a candidate at a bound
        EXPECT_EQ(res.alphaLeave, static_cast<R>(0.5));
        // Only the logicals' entries: the squared norm of row r of B^-1.
        EXPECT_TRUE(Near(res.rowNorm2, 0.25 + 4 + 16));
        const double x = -2 * 1.5 + 4 * -1 + 3 * 2;
        EXPECT_TRUE(Near(res.xLeave, toLower ? -x : x));
        EXPECT_TRUE(Near(res.infeas, toLower ? -2 - (-x) : x - 3));
    }
}

TYPED_TEST(RatioTestTest, EntriesAtThePivotToleranceAreNotEligible) {
    typedef TypeParam R;
    auto f = DualFixture<R>::Mixed();
    auto ds = f->Make();
    const double tolPiv = f->PrmDb(TvoPrmDbSimTolPivot);
    for (double scale : {1.0, 1.0000001}) {
        f->SetRow(*ds, 3,
                  {{1, -tolPiv * scale, TvoStaLo, 1e-3, 0},
                   {2, tolPiv * scale, TvoStaUp, -1e-3, 0},
                   {0, -5, TvoStaFx, 0, 0},
                   {4 + 1, 5, TvoStaUn, 0, 0}});
        for (int variant = 0; variant < 4; ++variant) {
            RatioResult<R> res = RunRatio<R>(*ds, true, 1, variant & 1, variant & 2);
            if (scale == 1.0)
                EXPECT_EQ(res.entering, -1);
            else
                EXPECT_TRUE(res.entering == 1 || res.entering == 2) << res.entering;
        }
    }
}

TYPED_TEST(RatioTestTest, FreeItemWithADualSlackBeyondToleranceFailsTheCall) {
    typedef TypeParam R;
    auto f = DualFixture<R>::Mixed();
    auto ds = f->Make();
    const double tolD = f->PrmDb(TvoPrmDbSimTolDual);
    struct Case {
        int item;
        double alpha;
        double d;
        int expected;
    };
    const Case cases[] = {{7, 1, 2 * tolD, -2},  {7, -1, -2 * tolD, -2}, {0, 1, -2 * tolD, -2},
                          {0, -1, 2 * tolD, -2}, {7, 1, 0.9 * tolD, 7},  {0, -1, -0.9 * tolD, 0}};
    for (const Case& c : cases) {
        // The bounded candidate comes first in the row.
        f->SetRow(*ds, 3, {{1, -1, TvoStaLo, 1e-3, 0}, {c.item, c.alpha, TvoStaSb, c.d, 0}});
        RatioResult<R> res = RunRatio<R>(*ds, true, 42, false, false);
        EXPECT_EQ(res.entering, c.expected) << c.item << " " << c.d;
        if (c.expected == -2) {
            EXPECT_EQ(res.infeas, 42);  // left as handed in
        }
    }
}

TYPED_TEST(RatioTestTest, FreeCandidatesAreChosenWhateverTheirRatio) {
    typedef TypeParam R;
    auto f = DualFixture<R>::Mixed();
    auto ds = f->Make();
    // A listed free variable wins over a later bounded variable with a far smaller ratio.
    f->SetRow(*ds, 3, {{7, -1, TvoStaSb, 5e-7, 0}, {5, -1, TvoStaLo, 1e-9, 0}});
    RatioResult<R> res = RunRatio<R>(*ds, true, 42, false, false);
    EXPECT_EQ(res.entering, 7);
    EXPECT_EQ(res.pivot, -1);  // free candidates keep their sign
    // Behind a bounded candidate with ratio 1e-7, a free item with a slightly smaller ratio but a
    // Harris ratio above the bound: a free logical is listed and chosen...
    f->SetRow(*ds, 3, {{1, -1, TvoStaLo, 1e-7, 0}, {0, 0.5, TvoStaSb, -0.5 * (1e-7 - 3e-11), 0}});
    res = RunRatio<R>(*ds, true, 42, false, false);
    EXPECT_EQ(res.entering, 0);
    EXPECT_EQ(res.pivot, static_cast<R>(0.5));
    // ...while a free variable with a positive entry is dropped.
    f->SetRow(*ds, 3, {{1, -1, TvoStaLo, 1e-7, 0}, {7, 1, TvoStaSb, -(1e-7 - 1e-10), 0}});
    EXPECT_EQ(RunRatio<R>(*ds, true, 42, false, false).entering, 1);
}

TYPED_TEST(RatioTestTest, HarrisBoundNeverFallsBelowItsFloor) {
    typedef TypeParam R;
    auto f = DualFixture<R>::Mixed();
    f->PrmDb(TvoPrmDbSimTolDual) = 1e-10;
    auto ds = f->Make();
    // With a zero Harris base, item 1 sets the bound to its ratio 1e-14, raised to 1e-12; item 2's
    // ratio 5e-13 lies below the floor only, and its large pivot wins the second pass.
    for (int seed = 1; seed <= 20; ++seed) {
        f->tools.SetSeed(seed);
        f->SetRow(*ds, 3, {{1, -1, TvoStaLo, 1e-14, 0}, {2, -1000, TvoStaLo, 5e-10, 0}});
        EXPECT_EQ(RunRatio<R>(*ds, true, 42, false, false, true, 0).entering, 2) << seed;
    }
}

TYPED_TEST(RatioTestTest, RangedItemsAtTheirSwapLimitAreTreatedAsNotRangedOnce) {
    typedef TypeParam R;
    typedef DualSimplexTestPeer<R> P;
    struct Case {
        int first;   // the item with the smaller ratio, whose counter is set
        int second;  // a ranged item with twice the ratio
        bool atLower;
        int count;
        bool ranged;
    };
    const Case cases[] = {{0, 1, true, 4, true},   {0, 1, true, 5, false}, {1, 0, false, 4, true},
                          {1, 0, false, 5, false}, {4, 5, true, 49, true}, {4, 5, true, 50, false},
                          {5, 4, false, 50, false}};
    for (const Case& c : cases) {
        auto f = DualFixture<R>::Uniform(4, 4, TvoBndRa);
        auto ds = f->Make();
        int* counter = c.atLower ? P::SwapsToUpper(*ds) : P::SwapsToLower(*ds);
        counter[c.first] = c.count;
        const TvoStatusKey st = c.atLower ? TvoStaLo : TvoStaUp;
        const double sign = c.atLower ? -1 : 1;
        // Leaving variable 7 above its upper bound 1 by 1000, which no single flip uses up.
        f->SetRow(*ds, 7,
                  {{c.first, sign, st, -sign * 0.001, c.atLower ? 0.0 : 1.0},
                   {c.second, sign, st, -sign * 0.002, c.atLower ? 0.0 : 1.0},
                   {2, 1, TvoStaFx, 0, 1001}});
        const double offset = c.atLower ? 0 : 2;  // the two at-upper items contribute 2 to x
        f->sol->ModifyXs()[2] = static_cast<R>(1001 - offset);
        RatioResult<R> res = RunRatio<R>(*ds, false, 1000, true, false);
        if (c.ranged) {
            // Both flip candidates: the larger ratio enters, the smaller flips.
            EXPECT_EQ(res.entering, c.second);
            ASSERT_EQ(res.swaps.size(), 1u);
            EXPECT_EQ(res.swaps[0].first, c.first);
            EXPECT_EQ(res.swaps[0].second, c.atLower ? 1 : 0);
            EXPECT_EQ(counter[c.first], c.count);
        } else {
            EXPECT_EQ(res.entering, c.first);
            EXPECT_TRUE(res.swaps.empty());
            EXPECT_EQ(counter[c.first], 0);
        }
    }
}

TYPED_TEST(RatioTestTest, SwapLimitResetHoldsForRangedItemsBeyondTheRunningBound) {
    typedef TypeParam R;
    typedef DualSimplexTestPeer<R> P;
    struct Case {
        int late;  // ranged item after the winner, with a ratio far beyond the bound
        bool atLower;
        int count;
        int after;  // its counter after the call
    };
    const Case cases[] = {{1, true, 4, 4},  {1, true, 5, 0},   {1, false, 5, 0},  {5, true, 49, 49},
                          {5, true, 50, 0}, {5, false, 50, 0}, {5, false, 49, 49}};
    for (const Case& c : cases)
        for (bool doboundswap : {false, true}) {
            auto f = DualFixture<R>::Uniform(4, 4, TvoBndRa);
            auto ds = f->Make();
            int* counter = c.atLower ? P::SwapsToUpper(*ds) : P::SwapsToLower(*ds);
            counter[c.late] = c.count;
            const TvoStatusKey st = c.atLower ? TvoStaLo : TvoStaUp;
            const double sign = c.atLower ? -1 : 1;
            const double bound = c.atLower ? 0.0 : 1.0;
            // Item 4 comes first and sets the bound; the late one's ratio is a thousand times larger.
            f->SetRow(*ds, 7, {{4, sign, st, -sign * 0.001, bound}, {c.late, sign, st, -sign * 1.0, bound}});
            RatioResult<R> res = RunRatio<R>(*ds, false, 1e-3, doboundswap, false);
            EXPECT_EQ(res.entering, 4) << c.late << " " << c.atLower << " " << doboundswap;
            EXPECT_EQ(counter[c.late], c.after) << c.late << " " << c.count << " " << doboundswap;
        }
}
TYPED_TEST(RatioTestTest, DefaultTolerancesLieInTheirRanges) {
    typedef TypeParam R;
    typedef DualSimplexTestPeer<R> P;
    auto f = DualFixture<R>::Mixed();
    auto ds = f->Make();
    for (int seed = 1; seed <= 50; ++seed) {
        f->tools.SetSeed(seed);
        typename P::Tolerances t = P::template Tols<false>(*ds, -1);
        EXPECT_GE(t.clampTol, static_cast<R>(4e-12));
        EXPECT_LE(t.clampTol, static_cast<R>(6e-12));
        EXPECT_GE(t.hRow, static_cast<R>(5e-11));
        EXPECT_LE(t.hRow, static_cast<R>(7e-11));
        EXPECT_EQ(t.hCol, 5 * t.hRow);
        EXPECT_EQ(t.failTol, static_cast<R>(1e-6));
        f->tools.SetSeed(seed);
        typename P::Tolerances s = P::template Tols<true>(*ds, -1);
        EXPECT_GE(s.clampTol, static_cast<R>(4e-10));
        EXPECT_LE(s.clampTol, static_cast<R>(6e-10));
        EXPECT_GE(s.hRow, static_cast<R>(5e-9));
        EXPECT_LE(s.hRow, static_cast<R>(7e-9));
        EXPECT_GE(s.shiftTol, static_cast<R>(1e-8));
        EXPECT_LE(s.shiftTol, static_cast<R>(1.5e-8));
        EXPECT_TRUE(Near(s.failTol, 1e-5));
        // The same draws give exactly a hundredfold clamp and Harris tolerance.
        EXPECT_TRUE(Near(s.clampTol / t.clampTol, 100));
        EXPECT_TRUE(Near(s.hRow / t.hRow, 100));
    }
    ds->SetIsPerturbed();
    EXPECT_TRUE(Near(P::template Tols<true>(*ds, -1).failTol, 5e-6));
}

TYPED_TEST(RatioTestTest, SetUpDrawsTheSameNumberOfValuesInEveryVariant) {
    typedef TypeParam R;
    typedef DualSimplexTestPeer<R> P;
    auto f = DualFixture<R>::Mixed();
    auto ds = f->Make();
    for (int variant = 0; variant < 4; ++variant) {
        const bool shifting = variant & 1;
        const bool drawnBase = variant & 2;
        const std::vector<double> ref = DualDrawsAfterSeed(f->tools, 77, 4);
        if (shifting)
            P::template Tols<true>(*ds, drawnBase ? -1 : static_cast<R>(1e-8));
        else
            P::template Tols<false>(*ds, drawnBase ? -1 : static_cast<R>(1e-8));
        EXPECT_EQ(DualNextDraw(f->tools), ref[drawnBase ? 3 : 2]) << variant;
    }
    // A whole call on an empty row draws exactly the set-up values in every variant.
    for (int variant = 0; variant < 8; ++variant) {
        f->SetRow(*ds, 3, {});
        const std::vector<double> ref = DualDrawsAfterSeed(f->tools, 78, 4);
        RunRatio<R>(*ds, true, 1, variant & 1, variant & 2, variant & 4);
        EXPECT_EQ(DualNextDraw(f->tools), ref[3]) << variant;
    }
}

TYPED_TEST(RatioTestTest, RepeatedFailuresShrinkTheTolerancesTwentyfold) {
    typedef TypeParam R;
    typedef DualSimplexTestPeer<R> P;
    struct Case {
        int feasibility;
        int pivot;
        bool shrinks;
    };
    const Case cases[] = {{3, 2, false}, {3, 3, true}, {6, 0, true}, {0, 5, false}, {2, 5, true}};
    for (const Case& c : cases) {
        auto f = DualFixture<R>::Mixed();
        auto ds = f->Make();
        f->tools.SetSeed(5);
        typename P::Tolerances plain0 = P::template Tols<false>(*ds, -1);
        f->tools.SetSeed(5);
        typename P::Tolerances shift0 = P::template Tols<true>(*ds, -1);
        SimCmd cmd;
        for (int k = 0; k < c.feasibility + c.pivot; ++k) {
            cmd.ClearFlags();
            cmd.Set(k < c.feasibility ? SimCmdFailedFeasibility : SimCmdFailedPivotStability);
            f->history.Add(cmd);
        }
        f->tools.SetSeed(5);
        typename P::Tolerances plain1 = P::template Tols<false>(*ds, -1);
        f->tools.SetSeed(5);
        typename P::Tolerances shift1 = P::template Tols<true>(*ds, -1);
        const double factor = c.shrinks ? 0.05 : 1.0;
        EXPECT_TRUE(Near(plain1.clampTol / plain0.clampTol, factor));
        EXPECT_TRUE(Near(plain1.hRow / plain0.hRow, factor));
        EXPECT_TRUE(Near(shift1.clampTol / shift0.clampTol, factor));
        EXPECT_TRUE(Near(shift1.hRow / shift0.hRow, factor));
        EXPECT_TRUE(Near(shift1.shiftTol / shift0.shiftTol, factor));
        EXPECT_EQ(plain1.tolD, plain0.tolD);
    }
}

TYPED_TEST(RatioTestTest, PhaseOneUsesThePrimalToleranceForDualSlacks) {
    typedef TypeParam R;
    typedef DualSimplexTestPeer<R> P;
    auto f = DualFixture<R>::Mixed();
    f->PrmDb(TvoPrmDbSimTolPrim) = 1e-5;
    f->PrmDb(TvoPrmDbSimTolDual) = 1e-7;
    auto ds = f->Make();
    for (bool phaseOne : {false, true}) {
        if (phaseOne) P::Cmd(*ds).Set(SimCmdIsPhaseOne);
        EXPECT_EQ(P::template Tols<false>(*ds, -1).tolD, static_cast<R>(phaseOne ? 1e-5 : 1e-7));
        f->SetRow(*ds, 3, {{1, -1, TvoStaLo, -5e-6, 0}});
        EXPECT_EQ(RunRatio<R>(*ds, true, 1, false, false).entering, phaseOne ? 1 : -2);
    }
}

TYPED_TEST(RatioTestTest, ShiftingRepairsWrongSignedSlacksWithinTheFailureBound) {
    typedef TypeParam R;
    auto f = DualFixture<R>::Mixed();
    auto ds = f->Make();
    const double tolD = f->PrmDb(TvoPrmDbSimTolDual);
    f->SetRow(*ds, 3, {{1, -1, TvoStaLo, -2 * tolD, 0}});
    EXPECT_EQ(RunRatio<R>(*ds, true, 1, false, false).entering, -2);
    EXPECT_FALSE(ds->GetIsShifted());
    EXPECT_FALSE(f->fakecons->IsFakeObj());
    for (bool boundswap : {false, true}) {
        f->SetRow(*ds, 3, {{1, -1, TvoStaLo, -2 * tolD, 0}});
        RatioResult<R> res = RunRatio<R>(*ds, true, 1, boundswap, true);
        EXPECT_EQ(res.entering, 1);
        const R shifted = f->DualSlack(1);
        EXPECT_GT(shifted, 0);
        EXPECT_LT(shifted, static_cast<R>(1e-8));
        EXPECT_TRUE(ds->GetIsShifted());
        ASSERT_TRUE(f->fakecons->IsFakeObj());
        ASSERT_TRUE(f->fakevars->IsFakeObj());
        // The cost moved by the change of the slack; the real cost is untouched.
        EXPECT_NEAR(f->fakecons->GetObj()[1], 2 + static_cast<double>(shifted) + 2 * tolD, 1e-15);
        EXPECT_EQ(f->fakecons->GetElems()[1].c, f->fakecons->GetObj()[1]);
        EXPECT_EQ(f->consdata->GetObj()[1], 2);
        f->fakecons->RevertFakesObj();
        f->fakevars->RevertFakesObj();
        ds->ClearIsShifted();
    }
}

TYPED_TEST(RatioTestTest, ShiftingFailureBoundAndShiftThreshold) {
    typedef TypeParam R;
    typedef DualSimplexTestPeer<R> P;
    auto f = DualFixture<R>::Mixed();
    auto ds = f->Make();
    const double tolD = f->PrmDb(TvoPrmDbSimTolDual);
    struct Case {
        double d;
        bool perturbed;
        int expected;
    };
    // At the lower bound the failure bound is 10 tolD (5 tolD with perturbed costs).
    const Case cases[] = {
        {-10 * tolD, false, 1}, {-10.5 * tolD, false, -2}, {-6 * tolD, true, -2}, {-5 * tolD, true, 1}};
    for (const Case& c : cases) {
        if (c.perturbed)
            ds->SetIsPerturbed();
        else
            ds->ClearIsPerturbed();
        f->SetRow(*ds, 3, {{1, -1, TvoStaLo, c.d, 0}});
        EXPECT_EQ(RunRatio<R>(*ds, true, 1, false, true).entering, c.expected) << c.d << " " << c.perturbed;
    }
    ds->ClearIsPerturbed();
    // A slack exactly at the shift tolerance on its right side keeps its value.
    f->tools.SetSeed(9);
    const R shiftTol = P::template Tols<true>(*ds, -1).shiftTol;
    f->tools.SetSeed(9);
    f->SetRow(*ds, 3, {{1, -1, TvoStaLo, 0, 0}, {2, 1, TvoStaUp, 0, 0}});
    f->sol->ModifyY()[1] = shiftTol;
    f->sol->ModifyY()[2] = -shiftTol;
    const double cost1 = f->fakecons->GetObj()[1];
    RunRatio<R>(*ds, true, 1, false, true);
    EXPECT_EQ(f->DualSlack(1), shiftTol);
    EXPECT_EQ(f->DualSlack(2), -shiftTol);
    EXPECT_EQ(f->fakecons->GetObj()[1], cost1);
}

TYPED_TEST(RatioTestTest, ShiftSizeFollowsThePivotSizeAndTheItemKind) {
    typedef TypeParam R;
    typedef DualSimplexTestPeer<R> P;
    const double limit1 = 1.0000000000000002e-06;
    const double limit2 = 5.000000000000001e-07;
    const double above = std::numeric_limits<double>::infinity();
    struct Case {
        int item;
        double alpha;
        double x;
        double factor;
    };
    const Case cases[] = {
        {1, -2e-5, 50, 0.1},
        {1, -2e-5, 150, 0.01},
        {5, -2e-5, -99, 0.1},
        {5, -2e-5, 101, 0.01},
        {1, -1e-5, 1e6, 5},
        {1, -limit1, 0, 10},
        {1, -std::nextafter(limit1, above), 0, 5},
        {1, -limit2, 0, 50},
        {1, -std::nextafter(limit2, above), 0, 10},
        {5, -limit2, 0, 20},
        {1, -1e-8, 0, 100},
        {1, -1.1e-8, 0, 50},
        {5, -5e-9, 0, 20},
        {5, -1e-6, 0, 10},
        {5, -3e-7, 0, 20},
    };
    for (const Case& c : cases) {
        auto f = DualFixture<R>::Mixed();
        auto ds = f->Make();
        f->tools.SetSeed(11);
        const R shiftTol = P::template Tols<true>(*ds, -1).shiftTol;
        const double u = DualNextDraw(f->tools);
        const R base = static_cast<R>(1.0 - 0.3 * u) * shiftTol;
        f->tools.SetSeed(11);
        // The objective value is 0, so primal values up to 100 count as small.
        f->SetRow(*ds, 3, {{c.item, c.alpha, TvoStaLo, 0, c.x}});
        EXPECT_EQ(RunRatio<R>(*ds, true, 1, false, true).entering, c.item);
        EXPECT_TRUE(Near(f->DualSlack(c.item) / base, c.factor)) << c.item << " " << c.alpha << " " << c.x;
    }
}

TYPED_TEST(RatioTestTest, ShiftingCallWithoutCandidatesStillMarksTheRunShifted) {
    typedef TypeParam R;
    auto f = DualFixture<R>::Mixed();
    auto ds = f->Make();
    f->SetRow(*ds, 3, {{2, 1, TvoStaFx, 0, 0}});
    for (bool boundswap : {false, true}) {
        ds->ClearIsShifted();
        f->fakecons->RevertFakesObj();
        f->fakevars->RevertFakesObj();
        EXPECT_EQ(RunRatio<R>(*ds, true, 1, boundswap, true).entering, -1);
        EXPECT_TRUE(ds->GetIsShifted());
        // Without a shift the views go on reading the real costs.
        EXPECT_FALSE(f->fakecons->IsFakeObj());
        EXPECT_FALSE(f->fakevars->IsFakeObj());
        EXPECT_EQ(f->fakevars->GetObj()[3], 8);
    }
}

// The objective copies a shifting call asks for are installed before a perturbation replaces the
// column costs, as they would have been at the call, and a removal of the shifts drops the request.
TYPED_TEST(RatioTestTest, ObjectiveCopiesAskedForPrecedeAPerturbationAndEndWithARemoval) {
    typedef TypeParam R;
    typedef DualSimplexTestPeer<R> P;
    auto f = DualFixture<R>::Mixed();
    auto ds = f->Make();
    f->SetRow(*ds, 3, {{2, 1, TvoStaFx, 0, 0}});
    for (bool removeFirst : {true, false}) {
        EXPECT_EQ(RunRatio<R>(*ds, true, 1, false, true).entering, -1);
        if (removeFirst) {
            ds->RemovePerturb(false, 1e-10);
            EXPECT_FALSE(ds->GetIsShifted());
        }
        P::PerturbLevel(*ds) = 1;
        ds->Perturb();
        ASSERT_TRUE(ds->GetIsPerturbed());
        // After a removal only the perturbed column costs have a copy.
        EXPECT_EQ(f->fakecons->IsFakeObj(), !removeFirst);
        EXPECT_TRUE(f->fakevars->IsFakeObj());
        EXPECT_EQ(f->fakecons->GetObj()[0], f->fakecons->GetRowColData()->GetObj()[0]);
        ds->RemovePerturb(false, 1e-10);
        EXPECT_FALSE(f->fakecons->IsFakeObj());
        EXPECT_FALSE(f->fakevars->IsFakeObj());
    }
}

TYPED_TEST(RatioTestTest, RangedRecordsCloseToTheBoundMoveToTheFront) {
    typedef TypeParam R;
    auto f = DualFixture<R>::Uniform(4, 4, TvoBndRa);
    auto ds = f->Make();
    // With Harris base 5e-9 (tolerance 5e-11 for a logical), item 0 sets the bound to 1.05e-9;
    // item 1's ratio lies within it but its Harris ratio does not, so it is recorded and, being
    // below 1e-5, moved to the front. Equal pivots: the larger of the two ranged-pass draws wins,
    // and it goes to the front record.
    int fronts = 0;
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        const std::vector<double> u = DualDrawsAfterSeed(f->tools, seed, 5);  // u1, u2, then one per record
        f->SetRow(*ds, 7, {{0, -1, TvoStaLo, 1e-9, 0}, {1, -1, TvoStaLo, 1.025e-9, 0}});
        RatioResult<R> res = RunRatio<R>(*ds, true, 1, false, false, true, static_cast<R>(5e-9));
        const int expected = u[2] >= u[3] ? 1 : 0;
        EXPECT_EQ(res.entering, expected) << seed;
        fronts += expected;
        EXPECT_EQ(DualNextDraw(f->tools), u[4]);
    }
    EXPECT_GT(fronts, 0);
    EXPECT_LT(fronts, 20);
}

TYPED_TEST(RatioTestTest, RangedVariablesDrawTheirColumnNumberOnce) {
    typedef TypeParam R;
    typedef DualSimplexTestPeer<R> P;
    auto f = DualFixture<R>::Mixed();
    auto ds = f->Make();
    const std::vector<double> u = DualDrawsAfterSeed(f->tools, 21, 6);
    // Variable 0 (item 4) is ranged; variable 1 (item 5) is not.
    f->SetRow(*ds, 3, {{4, -1, TvoStaLo, 1e-3, 0}, {5, -1, TvoStaLo, 2e-3, 0}});
    EXPECT_EQ(RunRatio<R>(*ds, true, 1, false, false).entering, 4);
    EXPECT_EQ(P::VarsWork(*ds)[0], u[3]);  // after u1, u2, u3
    EXPECT_EQ(P::VarsWork(*ds)[1], 0);
    // Drawn once: the next call leaves it and draws one value less.
    const std::vector<double> v = DualDrawsAfterSeed(f->tools, 22, 6);
    f->SetRow(*ds, 3, {{4, -1, TvoStaLo, 1e-3, 0}});
    EXPECT_EQ(RunRatio<R>(*ds, true, 1, false, false).entering, 4);
    EXPECT_EQ(P::VarsWork(*ds)[0], u[3]);
    EXPECT_EQ(DualNextDraw(f->tools), v[4]);  // u1, u2, u3 and the ranged-pass draw
}

TYPED_TEST(RatioTestTest, UndefinedRatiosAreDropped) {
    typedef TypeParam R;
    auto f = DualFixture<R>::Mixed();
    auto ds = f->Make();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int variant = 0; variant < 4; ++variant) {
        // First and later in the row alike.
        f->SetRow(*ds, 3, {{1, -1, TvoStaLo, nan, 0}, {2, 1, TvoStaUp, -1e-3, 0}, {0, -1, TvoStaLo, nan, 0}});
        RatioResult<R> res = RunRatio<R>(*ds, true, 1000, variant & 1, variant & 2);
        EXPECT_EQ(res.entering, 2) << variant;
        EXPECT_EQ(res.pivot, 1);
    }
}

// The structural entries of the pivot row are read with look-ahead hints from 8,192 columns on, the
// last few without. A row of any length, narrow or wide, must reach every entry once and in order:
// the chosen entry and a failing one are placed at the start, around the end of the hinted part
// and at the end; the recomputed leaving value sums every non-basic entry up to where the scan
// stopped.
TYPED_TEST(RatioTestTest, EveryStructuralEntryIsScannedOnceWhateverTheRowWidth) {
    typedef TypeParam R;
    for (int columns : {40, 8200}) {
        auto f = DualFixture<R>::Uniform(2, columns, TvoBndLo);
        auto ds = f->Make();
        const int m = f->m;
        for (int length : {1, 7, 8, 9, 20}) {
            for (int special : {0, length - 9, length - 8, length - 1}) {
                if (special < 0) continue;
                for (bool failing : {false, true}) {
                    std::vector<RowEntry> row;
                    double expected = 0;
                    for (int e = 0; e < length; ++e) {
                        // Losers with ratio 1; the special entry has ratio 0.01 or a failing slack.
                        const double d = e != special ? 1 : failing ? -1 : 0.01;
                        const double x = 1 + e;
                        row.push_back({m + 2 * e, -1, TvoStaLo, d, x});
                        if (!failing || e <= special) expected -= x;
                    }
                    f->SetRow(*ds, 0, row);
                    RatioResult<R> res = RunRatio<R>(*ds, false, 42, false, false);
                    const int want = failing ? -2 : m + 2 * special;
                    EXPECT_EQ(res.entering, want) << columns << " " << length << " " << special;
                    EXPECT_EQ(res.xLeave, static_cast<R>(expected))
                        << columns << " " << length << " " << special;
                }
            }
        }
    }
}

}  // namespace
}  // namespace tvo

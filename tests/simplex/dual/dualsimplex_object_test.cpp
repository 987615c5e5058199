// The dual simplex object: construction over any problem size, the pools it leaves as it found
// them, selector initialisation, and where the caller's views point after destruction.
#include "dualsimplextestsupport.h"

namespace tvo {
namespace {

template <class R>
class DualSimplexObjectTest : public ::testing::Test {};

typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(DualSimplexObjectTest, Precisions);

// Memory held by the context's allocator: pools keep their blocks, so a vector that is not given
// back shows as a new block on the next cycle.
std::pair<int64_t, int64_t> HeldMemory(Tools& tools) {
    const MemStats& s = tools.GetMem()->GetMemAlloc().GetStats();
    return {s.GetCurAllocs(MemStatTotal), s.GetCurBytes(MemStatTotal)};
}

TYPED_TEST(DualSimplexObjectTest, AnySizeConstructsAndGivesEveryPooledVectorBack) {
    typedef TypeParam R;
    typedef DualSimplexTestPeer<R> P;
    const int sizes[][2] = {{0, 0}, {0, 3}, {3, 0}, {4, 5}};
    for (const auto& mn : sizes) {
        auto f = DualFixture<R>::Uniform(mn[0], mn[1], TvoBndRa);
        std::pair<int64_t, int64_t> held;
        for (int cycle = 0; cycle < 3; ++cycle) {
            {
                auto ds = f->Make();
                EXPECT_TRUE(P::UseLengthFactors(*ds));
                EXPECT_EQ(P::NumSwaps(*ds), 0);
                EXPECT_EQ(P::RhoR(*ds).size_, 0);
                EXPECT_EQ(P::AlphaR(*ds).size_, 0);
                const int* up = P::SwapsToUpper(*ds);
                const int* lo = P::SwapsToLower(*ds);
                for (int k = 0; k < mn[0] + mn[1]; ++k) {
                    EXPECT_EQ(up[k], 0);
                    EXPECT_EQ(lo[k], 0);
                }
                ds->InitSelector();
                EXPECT_EQ(ds->GetNumberPrimalInf(), 0);
                if (mn[0] > 0) {
                    // A ratio test takes and gives back its pooled lists as well.
                    f->SetRow(*ds, 0, {});
                    EXPECT_EQ(RunRatio<R>(*ds, true, 0, true, true).entering, -1);
                }
            }
            if (cycle == 0)
                held = HeldMemory(f->tools);
            else
                EXPECT_EQ(HeldMemory(f->tools), held) << mn[0] << " x " << mn[1] << " cycle " << cycle;
        }
    }
}

TYPED_TEST(DualSimplexObjectTest, SecondViewsReadTheProblemsOwnData) {
    typedef TypeParam R;
    auto f = DualFixture<R>::Uniform(2, 3, TvoBndRa);
    RowColData other(*f->consdata);
    f->fakecons->SetRowColData(&other);
    auto ds = f->Make();
    EXPECT_EQ(DualSimplexTestPeer<R>::ConsView(*ds).GetRowColData(), &other);
    EXPECT_EQ(DualSimplexTestPeer<R>::VarsView(*ds).GetRowColData(), f->varsdata.get());
    EXPECT_FALSE(DualSimplexTestPeer<R>::ConsView(*ds).IsFakeObj());
    f->fakecons->SetRowColData(f->consdata.get());
}

TYPED_TEST(DualSimplexObjectTest, InitSelectorInitialisesBothSelectorsWhateverThePricing) {
    typedef TypeParam R;
    for (int price : {TvoSimPriceFree, TvoSimPriceSteep, TvoSimPriceAppSteep, TvoSimPricePartial}) {
        auto f = DualFixture<R>::Uniform(3, 2, TvoBndRa);
        f->PrmInt(TvoPrmIntSimDualPrice) = price;
        auto ds = f->Make();
        EXPECT_EQ(DualSimplexTestPeer<R>::Steep(*ds).GetWeights(), nullptr);
        EXPECT_EQ(DualSimplexTestPeer<R>::AppSteep(*ds).GetWeights(), nullptr);
        ds->InitSelector();
        EXPECT_NE(DualSimplexTestPeer<R>::Steep(*ds).GetWeights(), nullptr) << price;
        EXPECT_NE(DualSimplexTestPeer<R>::AppSteep(*ds).GetWeights(), nullptr) << price;
    }
}

// The largest branch weight is read once for both selectors: each must hold the problem's, wherever
// it lies (a row, a column, or none above the floor of 1).
TYPED_TEST(DualSimplexObjectTest, BothSelectorsHoldTheLargestBranchWeight) {
    typedef TypeParam R;
    const struct {
        int row;
        double rowWeight;
        int col;
        double colWeight;
        double largest;
    } cases[] = {{1, 4.5, 0, 2.0, 4.5}, {0, 3.0, 2, 7.25, 7.25}, {2, 0.5, 1, 0.25, 1.0}};
    for (const auto& c : cases) {
        auto f = DualFixture<R>::Uniform(3, 3, TvoBndRa);
        f->consdata->GetBranchWeightsRW()[c.row] = c.rowWeight;
        f->varsdata->GetBranchWeightsRW()[c.col] = c.colWeight;
        auto ds = f->Make();
        EXPECT_EQ(DualSimplexTestPeer<R>::Steep(*ds).GetMaxBranchWeight(), c.largest);
        EXPECT_EQ(DualSimplexTestPeer<R>::AppSteep(*ds).GetMaxBranchWeight(), c.largest);
    }
}

TYPED_TEST(DualSimplexObjectTest, PrimalInfeasibilitiesComeFromTheActiveSelector) {
    typedef TypeParam R;
    auto f = DualFixture<R>::Uniform(3, 2, TvoBndRa);
    auto ds = f->Make();
    ds->InitSelector();
    // Only the steepest-edge selector holds an infeasible position.
    DualSimplexTestPeer<R>::Steep(*ds).UpdateXb(1, true, static_cast<R>(0.5), static_cast<R>(1e-6));
    ASSERT_EQ(DualSimplexTestPeer<R>::Steep(*ds).GetNumberPrimalInf(), 1);
    struct Case {
        bool hotstart;
        int price;
        int hotprice;
        int expected;
    };
    const Case cases[] = {{false, TvoSimPriceSteep, TvoSimPriceAppSteep, 1},
                          {false, TvoSimPriceAppSteep, TvoSimPriceSteep, 0},
                          {false, TvoSimPricePartial, TvoSimPriceAppSteep, 1},
                          {true, TvoSimPriceSteep, TvoSimPriceAppSteep, 0},
                          {true, TvoSimPriceAppSteep, TvoSimPriceFree, 1}};
    for (const Case& c : cases) {
        ds->SetHotStart(c.hotstart);
        f->PrmInt(TvoPrmIntSimDualPrice) = c.price;
        f->PrmInt(TvoPrmIntSimDualPriceHotstart) = c.hotprice;
        EXPECT_EQ(ds->GetNumberPrimalInf(), c.expected) << c.hotstart << " " << c.price << " " << c.hotprice;
    }
}

TYPED_TEST(DualSimplexObjectTest, DestructionPointsTheViewsBackUnlessALongDoubleRunTakesOver) {
    typedef TypeParam R;
    typedef DualSimplexTestPeer<R> P;
    for (int mode = 0; mode < 3; ++mode) {
        // 0: plain run; 1: switch to long double requested; 2: switch requested, and this is the
        // long double run.
        auto f = DualFixture<R>::Uniform(2, 2, TvoBndRa);
        RowColData* tightCons = new RowColData(*f->consdata);
        RowColData* tightVars = new RowColData(*f->varsdata);
        f->fakecons->SetRowColData(tightCons);
        f->fakevars->SetRowColData(tightVars);
        {
            auto ds = f->Make();
            ds->SetOrgRowColData(f->consdata.get(), f->varsdata.get());
            P::TightCons(*ds) = tightCons;
            P::TightVars(*ds) = tightVars;
            if (mode >= 1) ds->SetSwitchToQuad();
            if (mode == 2) ds->SetIsQuad();
            if (mode == 1) {
                // The copies are handed on before the object goes, as the driver does.
                P::TightCons(*ds) = nullptr;
                P::TightVars(*ds) = nullptr;
            }
        }
        if (mode == 1) {
            EXPECT_EQ(f->fakecons->GetRowColData(), tightCons);
            EXPECT_EQ(f->fakevars->GetRowColData(), tightVars);
            f->fakecons->SetRowColData(f->consdata.get());
            f->fakevars->SetRowColData(f->varsdata.get());
            delete tightCons;
            delete tightVars;
        } else {
            // The copies are gone (a leak would show under the sanitizer) and the views read the
            // problem's own data.
            EXPECT_EQ(f->fakecons->GetRowColData(), f->consdata.get()) << mode;
            EXPECT_EQ(f->fakevars->GetRowColData(), f->varsdata.get()) << mode;
        }
    }
}

TYPED_TEST(DualSimplexObjectTest, DestructionWithoutTheProblemsOwnDataLeavesTheViewsReadable) {
    typedef TypeParam R;
    auto f = DualFixture<R>::Uniform(2, 2, TvoBndRa);
    {
        auto ds = f->Make();
    }
    EXPECT_EQ(f->fakecons->GetRowColData(), f->consdata.get());
    EXPECT_EQ(f->fakevars->GetRowColData(), f->varsdata.get());
}

}  // namespace
}  // namespace tvo

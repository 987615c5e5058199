// The dual simplex's choice of the active row selector, its queue tolerance, and the count of
// dual infeasibilities against the real bound keys.
#include "dualsimplextestsupport.h"

namespace tvo {
namespace {

template <class R>
class DualRowSelTest : public ::testing::Test {};

typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(DualRowSelTest, Precisions);

// Three ranged rows [0, 1] at a slack basis, all basic values feasible and both selectors
// initialised with empty queues.
template <class R>
struct QueueSetup {
    QueueSetup() : f(DualFixture<R>::Uniform(3, 2, TvoBndRa)), ds(f->Make()) {
        char* ks = f->sol->ModifyKs();
        int* head = f->sol->ModifyBasisHead();
        R* xb = f->sol->ModifyXb();
        for (int i = 0; i < 3; ++i) {
            ks[i] = TvoStaBa;
            head[i] = i;
            xb[i] = 0.5;
        }
        for (int j = 0; j < 2; ++j) f->sol->ModifyKx()[j] = TvoStaLo;
        ds->InitSelector();
    }
    int SteepCount() { return DualSimplexTestPeer<R>::Steep(*ds).GetNumberPrimalInf(); }
    int AppCount() { return DualSimplexTestPeer<R>::AppSteep(*ds).GetNumberPrimalInf(); }

    std::unique_ptr<DualFixture<R>> f;
    std::unique_ptr<DualSimplex<R>> ds;
};

TYPED_TEST(DualRowSelTest, PricingValueChoosesTheSelectorAfresh) {
    typedef TypeParam R;
    for (bool hot : {false, true}) {
        for (int price : {TvoSimPriceFree, TvoSimPriceSteep, TvoSimPriceAppSteep, TvoSimPricePartial}) {
            QueueSetup<R> s;
            EXPECT_EQ(s.ds->SelectRow(), -1);
            s.ds->SetHotStart(hot);
            // The parameter the run does not read asks for the other selector.
            const int other = price == TvoSimPriceAppSteep ? TvoSimPriceSteep : TvoSimPriceAppSteep;
            s.f->PrmInt(hot ? TvoPrmIntSimDualPriceHotstart : TvoPrmIntSimDualPrice) = price;
            s.f->PrmInt(hot ? TvoPrmIntSimDualPrice : TvoPrmIntSimDualPriceHotstart) = other;
            R* xb = s.f->sol->ModifyXb();
            xb[0] = -1;
            xb[2] = 2;
            s.ds->RecalcQueue();
            const bool app = price == TvoSimPriceAppSteep;
            EXPECT_EQ(s.AppCount(), app ? 2 : 0) << price << " hot " << hot;
            EXPECT_EQ(s.SteepCount(), app ? 0 : 2) << price << " hot " << hot;
            EXPECT_EQ(s.ds->GetNumberPrimalInf(), 2);
            const int r = s.ds->SelectRow();
            EXPECT_TRUE(r == 0 || r == 2) << r;
        }
    }
}

TYPED_TEST(DualRowSelTest, QueueToleranceIsTheDualOneOutsidePhaseOne) {
    typedef TypeParam R;
    for (bool phaseOne : {false, true}) {
        QueueSetup<R> s;
        s.f->PrmDb(TvoPrmDbSimTolPrim) = 1e-4;
        s.f->PrmDb(TvoPrmDbSimTolDual) = 1e-6;
        if (phaseOne) DualSimplexTestPeer<R>::Cmd(*s.ds).Set(SimCmdIsPhaseOne);
        s.f->sol->ModifyXb()[1] = static_cast<R>(-5e-5);
        s.ds->RecalcQueue();
        EXPECT_EQ(s.ds->GetNumberPrimalInf(), phaseOne ? 0 : 1);
        EXPECT_EQ(s.ds->SelectRow(), phaseOne ? -1 : 1);
    }
}

TYPED_TEST(DualRowSelTest, DualInfeasibilitiesAreCountedAgainstTheRealKeys) {
    typedef TypeParam R;
    const double inf = std::numeric_limits<double>::infinity();
    const double tol = 1e-6;
    // Logicals: Ra, Fx, Lo, Up, Fr; variables: Lo, Fr, Up.
    std::vector<DualTestItem> rows = {DItem(TvoBndRa, 0, 1), DItem(TvoBndFx, 1, 1), DItem(TvoBndLo, 0, inf),
                                      DItem(TvoBndUp, -inf, 0), DItem(TvoBndFr, -inf, inf)};
    std::vector<DualTestItem> cols = {DItem(TvoBndLo, 0, inf), DItem(TvoBndFr, -inf, inf),
                                      DItem(TvoBndUp, -inf, 0)};
    DualFixture<R> f(rows, cols, {1, 1, 1});
    auto ds = f.Make();
    char* ks = f.sol->ModifyKs();
    char* kx = f.sol->ModifyKx();
    R* y = f.sol->ModifyY();
    R* rc = f.sol->ModifyRc();
    // Ranged and fixed logicals never count; Lo at -tol is not infeasible, Up at 3 tol is, Fr at
    // -2 tol is; variables: Lo at -5 (basic), Fr at tol (not), Up at 4.
    const double ys[] = {-100, 100, -tol, 3 * tol, -2 * tol};
    const double rcs[] = {-5, tol, 4};
    for (int i = 0; i < 5; ++i) {
        ks[i] = TvoStaLo;
        y[i] = static_cast<R>(ys[i]);
    }
    for (int j = 0; j < 3; ++j) {
        kx[j] = TvoStaLo;
        rc[j] = static_cast<R>(rcs[j]);
    }
    kx[0] = TvoStaBa;
    // Phase one's temporary keys in the views are not looked at.
    const char fakeKeys[] = {TvoBndFr, TvoBndFr, TvoBndFr, TvoBndFr, TvoBndFr};
    f.fakecons->SetFakeKeys(fakeKeys);

    int count = -1;
    R sum = -1, max = -1;
    ds->CheckDualFeasible(count, sum, max, false);
    EXPECT_EQ(count, 3);
    EXPECT_NEAR(static_cast<double>(sum), 3 * tol + 2 * tol + 4, 1e-15);
    EXPECT_EQ(max, static_cast<R>(4));

    ds->CheckDualFeasible(count, sum, max, true);
    EXPECT_EQ(count, 4);
    EXPECT_NEAR(static_cast<double>(sum), 5 * tol + 9, 1e-15);
    EXPECT_EQ(max, static_cast<R>(5));
}

}  // namespace
}  // namespace tvo

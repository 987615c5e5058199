// Bound flips of the ratio test and the primal update of x_B that follows them.
#include "dualsimplextestsupport.h"

namespace tvo {
namespace {

// Empty fixture that carries only the precision. Each test, and each case of a looped test, builds
// its own SwapSetup, so flips and objective changes do not carry over.
template <class R>
class DualPrimalUpdateTest : public ::testing::Test {};

typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(DualPrimalUpdateTest, Precisions);

// Three ranged rows [0, 1] at a factorized slack basis; four ranged columns [0, 2] at their
// lower bounds costing 1, 2, 3, 4, with lengths 1, 2, 3, 3 (column j has 1, 2, 3 in rows 0..).
template <class R>
struct SwapSetup {
    // Statuses, values and the basis head come first, then the factorization of that head, then
    // InitSelector. A flip moves x_B through a solve with these factors, and the selectors have no
    // weights until they are initialised.
    SwapSetup() {
        std::vector<DualTestItem> rows(3, DItem(TvoBndRa, 0, 1));
        std::vector<DualTestItem> cols;
        for (int j = 0; j < 4; ++j) cols.push_back(DItem(TvoBndRa, 0, 2, j + 1));
        f.reset(new DualFixture<R>(rows, cols, {1, 2, 3, 3}));
        ds = f->Make();
        char* ks = f->sol->ModifyKs();
        char* kx = f->sol->ModifyKx();
        int* head = f->sol->ModifyBasisHead();
        R* xb = f->sol->ModifyXb();
        R* xs = f->sol->ModifyXs();
        R* xx = f->sol->ModifyXx();
        R* rc = f->sol->ModifyRc();
        for (int i = 0; i < 3; ++i) {
            ks[i] = TvoStaBa;
            head[i] = i;
            xb[i] = xs[i] = 0;
        }
        for (int j = 0; j < 4; ++j) {
            kx[j] = TvoStaLo;
            xx[j] = 0;
            // A negative dual slack allows a column at its lower bound to move up even under
            // tolerance 0, so the columns can flip up unless a test changes rc.
            rc[j] = -1;
        }
        f->lu->SetDim(3);
        f->lu->ResetParams();
        EXPECT_EQ(f->lu->Factorize(f->sol->ModifyBasisHead(), false), 0);
        ds->InitSelector();
    }
    // Writes straight into the object's own swap list, as if a ratio test had filled it, and sets
    // the count DoBoundSwaps starts from. There is no capacity check here, so keep lists short.
    void SetList(const std::vector<IdxPair<int>>& entries) {
        IdxPair<int>* list = DualSimplexTestPeer<R>::SwapList(*ds);
        for (size_t e = 0; e < entries.size(); ++e) list[e] = entries[e];
        DualSimplexTestPeer<R>::NumSwaps(*ds) = static_cast<int>(entries.size());
    }
    // Row activities of the current structural values.
    std::vector<double> Activities() const {
        // Row i holds the entry i + 1 in the columns longer than i, so row 1 skips column 0 and
        // row 2 skips columns 0 and 1. With xx = (2, 2, 0, 0) the result is (4, 4, 0). At the
        // slack basis x_B must equal these sums.
        const R* xx = f->sol->GetXx();
        return {static_cast<double>(xx[0] + xx[1] + xx[2] + xx[3]),
                static_cast<double>(2 * (xx[1] + xx[2] + xx[3])), static_cast<double>(3 * (xx[2] + xx[3]))};
    }

    // Declared before ds so that it is destroyed after it: ds works on the fixture's arrays and
    // views throughout its life.
    std::unique_ptr<DualFixture<R>> f;
    std::unique_ptr<DualSimplex<R>> ds;
};

// Items number the three logicals 0 to 2 and column j as 3 + j. Target 1 asks for a move to the
// upper bound and 0 for a move to the lower one.
IdxPair<int> Swap(int item, int target) {
    IdxPair<int> p;
    p.idx = item;
    p.val = target;
    return p;
}

TYPED_TEST(DualPrimalUpdateTest, FlipsAllowedItemsAndMovesXbByOneSolve) {
    typedef TypeParam R;
    typedef DualSimplexTestPeer<R> P;
    SwapSetup<R> s;
    R* rc = s.f->sol->ModifyRc();
    rc[2] = 1;  // wrong sign for a move to the upper bound
    // Only the first two entries may flip. Column 2 has the wrong dual sign, column 3 has a target
    // that is neither bound, and item 0 is basic.
    s.SetList({Swap(3 + 0, 1), Swap(3 + 1, 1), Swap(3 + 2, 1), Swap(3 + 3, 2), Swap(0, 1)});
    s.ds->DoBoundSwaps(0);

    // The count now gives the flips carried out, no longer the five entries handed in.
    EXPECT_EQ(P::NumSwaps(*s.ds), 2);
    const R* xx = s.f->sol->GetXx();
    const char* kx = s.f->sol->GetKx();
    const TvoStatusKey keys[] = {TvoStaUp, TvoStaUp, TvoStaLo, TvoStaLo};
    const double values[] = {2, 2, 0, 0};
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(kx[j], keys[j]) << j;
        EXPECT_EQ(xx[j], static_cast<R>(values[j])) << j;
        EXPECT_EQ(P::SwapsToUpper(*s.ds)[3 + j], j < 2 ? 1 : 0) << j;
    }
    EXPECT_EQ(s.f->sol->GetKs()[0], TvoStaBa);
    // Both flipped columns share row 0: x_B follows the activities.
    const std::vector<double> act = s.Activities();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(static_cast<double>(s.f->sol->GetXb()[i]), act[i], 1e-12) << i;
    // Each flipped column moves by its range of 2 at its own cost, 1 and 2, so the objective grows
    // by 6.
    EXPECT_NEAR(P::Cmd(*s.ds).value_, 2.0 * 1 + 2.0 * 2, 1e-12);
}

TYPED_TEST(DualPrimalUpdateTest, DualSlackToleranceDecidesTheDirection) {
    typedef TypeParam R;
    typedef DualSimplexTestPeer<R> P;
    struct Case {
        double d, tol;
        int target;
        bool done;
    };
    // A move up needs d <= tol and a move down d >= -tol. Slack and tolerance are cast from the
    // same double, so the boundary cases compare exactly in both precisions. NaN satisfies neither
    // test and the item stays put.
    const Case cases[] = {
        {1e-7, 1e-7, 1, true},  // exactly tol allows a move up
        {2e-7, 1e-7, 1, false},  {-1e-7, 1e-7, 0, true},
        {-2e-7, 1e-7, 0, false}, {0, 0, 1, true},  // with tol 0 a zero dual slack allows both
        {0, 0, 0, true},         {std::numeric_limits<double>::quiet_NaN(), 1, 1, false},
    };
    for (const Case& c : cases) {
        SwapSetup<R> s;
        R* xx = s.f->sol->ModifyXx();
        char* kx = s.f->sol->ModifyKx();
        if (c.target == 0) {
            // Start column 3 at its upper bound with x_B consistent.
            kx[3] = TvoStaUp;
            xx[3] = 2;
            R* xb = s.f->sol->ModifyXb();
            const std::vector<double> act = s.Activities();
            for (int i = 0; i < 3; ++i) xb[i] = static_cast<R>(act[i]);
        }
        s.f->sol->ModifyRc()[3] = static_cast<R>(c.d);
        s.SetList({Swap(3 + 3, c.target)});
        s.ds->DoBoundSwaps(static_cast<R>(c.tol));
        EXPECT_EQ(P::NumSwaps(*s.ds), c.done ? 1 : 0) << c.d << " " << c.tol;
        // Column 3 ends at 2 after a flip up or a refused flip down, and at 0 after a flip down or
        // a refused flip up.
        EXPECT_EQ(xx[3], static_cast<R>(c.done == (c.target == 1) ? 2 : 0)) << c.d << " " << c.tol;
        const std::vector<double> act = s.Activities();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(static_cast<double>(s.f->sol->GetXb()[i]), act[i], 1e-12);
    }
}

TYPED_TEST(DualPrimalUpdateTest, NothingToFlipChangesNothing) {
    typedef TypeParam R;
    typedef DualSimplexTestPeer<R> P;
    SwapSetup<R> s;
    s.SetList({});
    // Compared exactly afterwards: with an empty list x_B must not pick up even rounding noise.
    const std::vector<R> xb0(s.f->sol->GetXb(), s.f->sol->GetXb() + 3);
    s.ds->DoBoundSwaps(0);
    EXPECT_EQ(P::NumSwaps(*s.ds), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.f->sol->GetXb()[i], xb0[i]);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(s.f->sol->GetKx()[j], TvoStaLo);
    EXPECT_EQ(P::Cmd(*s.ds).value_, 0.0);
}

TYPED_TEST(DualPrimalUpdateTest, PrimalUpdateSkipsZeroStepsAndTracksTheObjective) {
    typedef TypeParam R;
    typedef DualSimplexTestPeer<R> P;
    SwapSetup<R> s;
    // Make the basic item at position 1 structural column 2 (cost 3), for the objective.
    s.f->sol->ModifyBasisHead()[1] = 3 + 2;
    // The object's own work vector is borrowed as the step column, so its size is reset before the
    // two entries go in.
    SparseVector<R, true>& delta = P::AlphaQ(*s.ds);
    delta.size_ = 0;
    delta.AddIdx(1, static_cast<R>(0.5));
    delta.AddIdx(2, static_cast<R>(-1));
    const std::vector<R> xb0(s.f->sol->GetXb(), s.f->sol->GetXb() + 3);

    s.ds->UpdatePrimalSol(delta, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.f->sol->GetXb()[i], xb0[i]);
    EXPECT_EQ(P::Cmd(*s.ds).value_, 0.0);

    // Step 2 moves position 1 by 2 * 0.5 = 1 and position 2 by 2 * -1 = -2. Position 0 has no
    // entry and stays exactly as it was. Only position 1 holds an item with a cost, so the
    // objective gains 3 * 1.
    s.ds->UpdatePrimalSol(delta, 2);
    EXPECT_EQ(s.f->sol->GetXb()[0], xb0[0]);
    EXPECT_NEAR(static_cast<double>(s.f->sol->GetXb()[1] - xb0[1]), 1.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(s.f->sol->GetXb()[2] - xb0[2]), -2.0, 1e-15);
    EXPECT_NEAR(P::Cmd(*s.ds).value_, 3.0, 1e-12);
    // Position 2 is now below its lower bound: the selector was told.
    EXPECT_EQ(s.ds->GetNumberPrimalInf(), 1);
}

TYPED_TEST(DualPrimalUpdateTest, StepAlongTheColumnAndFlipCorrectionUseOppositeTolerances) {
    typedef TypeParam R;
    typedef DualSimplexTestPeer<R> P;
    // In phase one the step along the column is judged by 1e-6 and the flip correction by 1e-4;
    // outside phase one it is the reverse. The flip correction thus agrees with the tolerance
    // RecalcQueue uses in the same phase.
    for (bool phaseOne : {false, true}) {
        for (bool alongColumn : {true, false}) {
            SwapSetup<R> s;
            s.f->PrmDb(TvoPrmDbSimTolPrim) = 1e-4;
            s.f->PrmDb(TvoPrmDbSimTolDual) = 1e-6;
            if (phaseOne) P::Cmd(*s.ds).Set(SimCmdIsPhaseOne);
            SparseVector<R, true>& column = P::AlphaQ(*s.ds);
            column.size_ = 0;
            // A single unit entry makes the change of x_B at position 1 equal to the step, so both
            // paths leave the same value, 5e-5 below the lower bound 0 and between the two
            // tolerances.
            column.AddIdx(1, 1);
            if (alongColumn) {
                R redCost = 0;
                s.ds->UpdateWeightsAndXb(true, 0, 1, 1, column, static_cast<R>(-5e-5), redCost, false);
            } else {
                s.ds->UpdatePrimalSol(column, static_cast<R>(-5e-5));
            }
            EXPECT_NEAR(static_cast<double>(s.f->sol->GetXb()[1]), -5e-5, 1e-15);
            // A violation of 5e-5 counts only against the tolerance 1e-6.
            const bool smallTol = alongColumn == phaseOne;
            EXPECT_EQ(s.ds->GetNumberPrimalInf(), smallTol ? 1 : 0) << phaseOne << " " << alongColumn;
        }
    }
}

}  // namespace
}  // namespace tvo

// Cross-checks of one dual iteration: the pivot from both sides, the entering dual slack three
// ways, the leaving basic value against its recomputation.
#include <limits>

#include "dualsimplextestsupport.h"

namespace tvo {

// Feeds the solver's cross-checks with hand-picked values and reads their verdicts: a return
// value, command flags that ask for a recomputation or a refactorization, and for the basic value
// also the number left in the solution. How strict a check is depends on the age of the factor and
// the iterations since the last recomputation, so the tests write the update count, the iteration
// and the history directly instead of running pivots. The last test applies a dual update to known
// row vectors.
template <class>
struct LuTestPeer;
struct DualChecksLuTag;
template <>
struct LuTestPeer<DualChecksLuTag> {
    template <class R>
    static int& NumUpdates(Lu<R>& lu) {
        return lu.numupdates_;
    }
};

namespace {

typedef LuTestPeer<DualChecksLuTag> LuPeer;

template <class R>
class DualChecksTest : public ::testing::Test {};

typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(DualChecksTest, Precisions);

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A record in the history whose iteration had the flag raised.
void AddRecord(SimHistory& h, int iteration, int flag) {
    SimCmd c;
    c.iteration_ = iteration;
    if (flag >= 0) c.Set(flag);
    h.Add(c);
}

TYPED_TEST(DualChecksTest, PivotCheckRejectsTinyOrBrokenPivotsAndAsksForRefactorByFactorAge) {
    typedef TypeParam R;
    struct Case {
        double rowSelf, colPivot, rowPivot;
        int updates;
        bool ok, refac;
    };
    // There are two verdicts: ok false rejects the pivot, while refac with ok true lets it pass
    // but asks for a fresh factor. In the first case 0.5 and 0.500001 are too far apart for a
    // factor with 70 updates, but near enough for one with 60. With 10 updates even 0.5 against 5
    // passes.
    const Case cases[] = {
        {1, 0.5, 0.500001, 70, true, true},    // 7 digits, 8 needed
        {1, 0.5, 0.500001, 60, true, false},   // 6 needed
        {1, 0.5, 0.5000001, 70, true, false},  // 8 digits
        {1, 1e-13, 1e-13, 0, false, true},     // too small from the column
        {1, 1e-5, 1, 70, true, false},         // small pivots are not compared
        {0.0005, 0.5, 0.5, 0, false, true},    // the row's own entry is lost
        {0.5, 0.5, 5, 10, true, false},        // a young factor is trusted
        {0.99, 0.5, 0.5, 22, true, true},      // row accuracy 3 digits, 4 needed
        {0.999, 0.5, 0.5, 22, true, false},    // 4 digits
        {1, kNaN, 0.5, 0, false, true},       {1, 0.5, kInf, 0, false, true},
        {kNaN, 0.5, 0.5, 0, false, true},
    };
    auto f = DualFixture<R>::Uniform(3, 2, TvoBndRa);
    auto ds = f->Make();
    for (const Case& c : cases) {
        SimCmd& cmd = DualSimplexTestPeer<R>::Cmd(*ds);
        cmd.Clear();
        LuPeer::NumUpdates(*f->lu) = c.updates;
        const bool ok = ds->DoubleCheckPivot(0, static_cast<R>(c.rowSelf), static_cast<R>(c.colPivot),
                                             static_cast<R>(c.rowPivot));
        EXPECT_EQ(ok, c.ok) << c.rowSelf << " " << c.colPivot << " " << c.rowPivot << " u " << c.updates;
        EXPECT_EQ(cmd.IsSet(SimCmdRefac), c.refac)
            << c.rowSelf << " " << c.colPivot << " " << c.rowPivot << " u " << c.updates;
    }
}

TYPED_TEST(DualChecksTest, DualSlackCheckAsksForFreshSlacksOrRefactorBySinceAndUpdates) {
    typedef TypeParam R;
    // A stored value that disagrees points to old slacks and is judged by iterations: at two
    // digits more than 0.3 * 100 = 30. A column value that disagrees points to an old factor and
    // is judged by updates: more than 0.2 of the limit at one digit and 0.5 at three, so 60 and
    // 150 for a limit of 300. A limit of 50 counts as 100 and gives 20 and 50.
    struct Case {
        double fromDuals, stored, fromColumn;
        int iteration, updates, maxUpdates;
        bool slacks, refac;
    };
    // Dual slacks last recomputed at iteration 0; m + n is small, so the period is 100.
    const Case cases[] = {
        {0.05, 7, -3, 10000, 1000, 300, false, false},  // small dual slacks are not compared
        {1, 1.1, 1, 31, 0, 300, true, false},           // 2 digits after more than 30 iterations
        {1, 1.1, 1, 30, 0, 300, false, false},
        {1, 1.0004, 1, 10000, 0, 300, false, false},  // 4 digits: never
        {1, 1, 2, 0, 61, 300, false, true},           // 1 digit from the column: 60 updates
        {1, 1, 2, 0, 60, 300, false, false},
        {1, 1, 1.004, 0, 151, 300, false, true},  // 3 digits: 150 updates
        {1, 1, 1.004, 0, 150, 300, false, false},
        {1, 1, 2, 0, 21, 50, false, true},  // the limit counts as at least 100
        {1, 1, 2, 0, 20, 50, false, false},
        {1, 1, 1.004, 0, 51, 50, false, true},
        {1, kNaN, 1, 31, 0, 300, true, false},  // a broken stored value agrees nowhere
    };
    auto f = DualFixture<R>::Uniform(3, 2, TvoBndRa);
    AddRecord(f->history, 0, SimCmdCalcDualSlacks);
    auto ds = f->Make();
    for (const Case& c : cases) {
        SimCmd& cmd = DualSimplexTestPeer<R>::Cmd(*ds);
        cmd.Clear();
        cmd.iteration_ = c.iteration;
        LuPeer::NumUpdates(*f->lu) = c.updates;
        f->lu->SetMaxUpdates(c.maxUpdates);
        ds->DoubleCheckS(static_cast<R>(c.fromDuals), static_cast<R>(c.stored), static_cast<R>(c.fromColumn));
        EXPECT_EQ(cmd.IsSet(SimCmdCalcDualSlacks), c.slacks)
            << c.stored << " " << c.fromColumn << " it " << c.iteration << " u " << c.updates;
        EXPECT_EQ(cmd.IsSet(SimCmdRefac), c.refac) << c.stored << " " << c.fromColumn << " it " << c.iteration
                                                   << " u " << c.updates << " U " << c.maxUpdates;
    }
}

// A slack basis over m ranged [0, 1] rows (or the given key), every basic value 0.5, the logical
// of row 0 leaving at position 0.
template <class R>
struct XbCheck {
    XbCheck(int m, TvoBoundKey key = TvoBndRa) : f(DualFixture<R>::Uniform(m, 2, key)), ds(f->Make()) {
        char* ks = f->sol->ModifyKs();
        char* kx = f->sol->ModifyKx();
        int* head = f->sol->ModifyBasisHead();
        R* xb = f->sol->ModifyXb();
        R* xs = f->sol->ModifyXs();
        for (int i = 0; i < m; ++i) {
            ks[i] = TvoStaBa;
            head[i] = i;
            xb[i] = xs[i] = key == TvoBndUp ? -0.5 : 0.5;
        }
        for (int j = 0; j < 2; ++j) kx[j] = TvoStaLo;
        ds->InitSelector();
        f->lu->SetMaxUpdates(50);
        Cmd().index2_ = 0;
    }
    SimCmd& Cmd() { return DualSimplexTestPeer<R>::Cmd(*ds); }
    bool Run(bool toLower, double v, double x, int iteration, int updates) {
        // Writes v without telling the selector and clears the flags, so that what is raised
        // afterwards comes from this one check. The iteration has to survive the clearing.
        f->sol->ModifyXb()[0] = static_cast<R>(v);
        Cmd().iteration_ = iteration;
        Cmd().ClearFlags();
        LuPeer::NumUpdates(*f->lu) = updates;
        return ds->DoubleCheckXb(toLower, 0, static_cast<R>(x));
    }
    R Xb() const { return f->sol->GetXb()[0]; }

    // Members are built in the order of declaration: ds is made from f, so f stands first, and it
    // is destroyed last.
    std::unique_ptr<DualFixture<R>> f;
    std::unique_ptr<DualSimplex<R>> ds;
};

TYPED_TEST(DualChecksTest, BasicValueCheckDecidesOnAgreementAndTheLeavingBound) {
    typedef TypeParam R;
    // v is the stored basic value and x its recomputation. With two digits the limits are 0.2 *
    // 100 = 20 iterations and 0.2 * 50 = 10 updates: iteration 20 gives s = 21 and a
    // recomputation, iteration 19 gives s = 20 and none, and there 11 updates ask for a
    // refactorization while 10 do not. An x of -5e-7 lies within the tolerance and is rejected for
    // v = -1e-3, yet accepted for v = -1e-5.
    struct Case {
        const char* what;
        double v, x;
        int iteration, updates;
        bool ok, recompute, refac;
    };
    // Row 0 leaves at its lower bound 0; tolerance 1e-6, update limit 50, no recomputation yet
    // (s = iteration + 1), L = 100.
    const Case cases[] = {
        {"x within tol, not violating", 0, 0, 0, 0, false, false, false},
        {"one digit, old factor", -0.1, -0.5, 0, 11, false, false, true},
        {"one digit, young factor", -0.1, -0.5, 5, 10, true, false, true},
        {"one digit, many iterations", -0.1, -0.5, 25, 0, true, true, false},
        {"two digits past 0.2 L", -1.1, -1, 20, 0, true, true, false},
        {"two digits at 0.2 L", -1.1, -1, 19, 11, true, false, true},
        {"two digits at 0.2 L, few updates", -1.1, -1, 19, 10, true, false, false},
        {"threshold stays tol", -1e-3, -5e-7, 0, 0, false, false, false},
        {"threshold lowered", -1e-5, -5e-7, 0, 0, true, false, false},
        {"not violating, late", 0.5, 0.5, 10, 0, false, true, false},
        {"not violating, updates", 0.5, 0.5, 0, 3, false, false, true},
        {"not a number", -1, kNaN, 0, 0, false, true, false},
        {"infinite", -1, -kInf, 0, 0, false, true, false},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh setup, since a rejection stores x and changes what the selector
        // has counted.
        XbCheck<R> t(3);
        const bool ok = t.Run(true, c.v, c.x, c.iteration, c.updates);
        EXPECT_EQ(ok, c.ok) << c.what;
        EXPECT_EQ(t.Cmd().IsSet(SimCmdCalcPrimal), c.recompute) << c.what;
        EXPECT_EQ(t.Cmd().IsSet(SimCmdRefac), c.refac) << c.what;
        EXPECT_FALSE(t.Cmd().IsSet(SimCmdImproveNumerics)) << c.what;
        // There are three endings: an accepted check keeps v, a rejected one stores x, and an x
        // that is not finite leaves v, because once stored it would spread into later values.
        if (ok) {
            EXPECT_EQ(t.Xb(), static_cast<R>(c.v)) << c.what;
        } else if (!std::isfinite(c.x)) {
            EXPECT_EQ(t.Xb(), static_cast<R>(c.v)) << c.what;  // never stored
        } else {
            EXPECT_EQ(t.Xb(), static_cast<R>(c.x)) << c.what;
        }
    }
}

TYPED_TEST(DualChecksTest, BasicValueCheckLeavingAtTheUpperBound) {
    typedef TypeParam R;
    XbCheck<R> t(3);
    EXPECT_TRUE(t.Run(false, 1.5, 1.5, 0, 0));
    // Mirrors the lower side at the bound 1: 1 + 5e-7 exceeds it by less than 1e-6 and is
    // rejected, but is accepted once v itself is only 1e-5 above.
    EXPECT_FALSE(t.Run(false, 1.5, 1 + 5e-7, 0, 0));
    EXPECT_TRUE(t.Run(false, 1 + 1e-5, 1 + 5e-7, 0, 0));
}

TYPED_TEST(DualChecksTest, RejectedValueIsStoredAndTheSelectorTold) {
    typedef TypeParam R;
    XbCheck<R> t(3);
    EXPECT_EQ(t.ds->GetNumberPrimalInf(), 0);
    // The value -0.5 lies below the lower bound 0, so storing it must raise the selector's count
    // of infeasible positions from 0 to 1.
    EXPECT_FALSE(t.Run(true, -0.1, -0.5, 0, 11));
    EXPECT_EQ(t.Xb(), static_cast<R>(-0.5));
    EXPECT_EQ(t.ds->GetNumberPrimalInf(), 1);
}

TYPED_TEST(DualChecksTest, RecomputePeriodFollowsTheProblemSize) {
    typedef TypeParam R;
    // m + n = 20002: L = 2000, so two agreeing digits ask for recomputation after 400 iterations.
    XbCheck<R> t(20000);
    EXPECT_TRUE(t.Run(true, -1.1, -1, 399, 0));
    EXPECT_FALSE(t.Cmd().IsSet(SimCmdCalcPrimal));
    EXPECT_TRUE(t.Run(true, -1.1, -1, 400, 0));
    EXPECT_TRUE(t.Cmd().IsSet(SimCmdCalcPrimal));
}

TYPED_TEST(DualChecksTest, PhaseOneSwapsTheTolerance) {
    typedef TypeParam R;
    XbCheck<R> t(3);
    t.f->PrmDb(TvoPrmDbSimTolDual) = 1e-3;
    // Outside phase one the primal tolerance 1e-6 is met by a violation of 1e-4.
    EXPECT_TRUE(t.Run(true, 0.5, -1e-4, 0, 0));
    // Run clears the flags, and with them the phase-one mark, so its steps are repeated here by
    // hand and the mark is set afterwards. The violation of 1e-4 then lies within the dual
    // tolerance 1e-3, and the item no longer counts as violating its bound.
    t.Cmd().ClearFlags();
    t.Cmd().Set(SimCmdIsPhaseOne);
    LuPeer::NumUpdates(*t.f->lu) = 0;
    t.f->sol->ModifyXb()[0] = static_cast<R>(0.5);
    EXPECT_FALSE(t.ds->DoubleCheckXb(true, 0, static_cast<R>(-1e-4)));
}

TYPED_TEST(DualChecksTest, RepeatedFailuresInAFullHistoryAskForBetterNumerics) {
    typedef TypeParam R;
    XbCheck<R> t(3);
    // Fills the ring with one record per iteration. The single failure at 996 is three iterations
    // before the check at 999 and five before the one at 1001.
    for (int it = 0; it < SimHistory::kCapacity; ++it)
        AddRecord(t.f->history, it, it == 996 ? SimCmdFailedStability : -1);
    EXPECT_TRUE(t.Run(true, -1, -1, 999, 0));
    EXPECT_TRUE(t.Cmd().IsSet(SimCmdImproveNumerics));
    // Five iterations later, with one failure in the ring, it is not asked again.
    EXPECT_TRUE(t.Run(true, -1, -1, 1001, 0));
    EXPECT_FALSE(t.Cmd().IsSet(SimCmdImproveNumerics));
}

TYPED_TEST(DualChecksTest, LeavingItemWithoutItsBoundIsAnInternalError) {
    typedef TypeParam R;
    struct Case {
        TvoBoundKey key;
        bool toLower;
    };
    const Case cases[] = {{TvoBndUp, true}, {TvoBndFr, true}, {TvoBndLo, false}, {TvoBndFr, false}};
    for (const Case& c : cases) {
        XbCheck<R> t(3, c.key);
        const R before = t.f->sol->GetXb()[0];
        try {
            // Passing the current value as v keeps Run from changing it, so the comparison after
            // the catch shows that the check stored nothing before it threw.
            t.Run(c.toLower, before, c.toLower ? -2 : 2, 0, 0);
            ADD_FAILURE() << "no error for key " << c.key;
        } catch (const Exc& e) {
            EXPECT_EQ(e.code_, TvoRetPosBug);
        }
        EXPECT_EQ(t.Xb(), before);
    }
}

TYPED_TEST(DualChecksTest, DualUpdateMovesOnlyTheEntriesOfThePivotRow) {
    typedef TypeParam R;
    auto f = DualFixture<R>::Uniform(4, 3, TvoBndRa);
    auto ds = f->Make();
    typedef DualSimplexTestPeer<R> P;
    R* dual = f->sol->ModifyDualCons();
    R* y = f->sol->ModifyY();
    R* rc = f->sol->ModifyRc();
    for (int i = 0; i < 4; ++i) dual[i] = y[i] = static_cast<R>(0.1) * (i + 1);
    // Makes y[3] differ from dual[3], so copying one vector onto the other would show.
    y[3] = static_cast<R>(-7.25);
    for (int j = 0; j < 3; ++j) rc[j] = static_cast<R>(1) / (j + 3);
    const std::vector<R> dual0(dual, dual + 4), y0(y, y + 4), rc0(rc, rc + 3);
    // Entries are added out of index order, at 2 and then 0. Rows 1 and 3 and columns 0 and 2 have
    // none and must stay exactly as they were.
    P::RhoR(*ds).AddIdx(2, static_cast<R>(0.5));
    P::RhoR(*ds).AddIdx(0, static_cast<R>(-2));
    P::AlphaR(*ds).AddIdx(1, static_cast<R>(3));

    ds->UpdateDualSol(0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dual[i], dual0[i]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(y[i], y0[i]);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(rc[j], rc0[j]);

    ds->UpdateDualSol(2);
    // Each entry moves by the step times its row entry: 2 * 0.5 = 1, 2 * -2 = -4 and 2 * 3 = 6.
    // Both dual vectors held the same number at 2, so their changes agree to the last bit.
    EXPECT_EQ(dual[2] - dual0[2], y[2] - y0[2]);
    EXPECT_NEAR(static_cast<double>(dual[2] - dual0[2]), 1.0, 1e-12);
    EXPECT_NEAR(static_cast<double>(y[0] - y0[0]), -4.0, 1e-12);
    EXPECT_NEAR(static_cast<double>(rc[1] - rc0[1]), 6.0, 1e-12);
    EXPECT_EQ(dual[1], dual0[1]);
    EXPECT_EQ(y[3], y0[3]);
    EXPECT_EQ(rc[0], rc0[0]);
    EXPECT_EQ(rc[2], rc0[2]);

    // Empty row vectors leave everything as it is.
    P::RhoR(*ds).size_ = 0;
    P::AlphaR(*ds).size_ = 0;
    const std::vector<R> dual1(dual, dual + 4), rc1(rc, rc + 3);
    ds->UpdateDualSol(5);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dual[i], dual1[i]);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(rc[j], rc1[j]);
}

}  // namespace
}  // namespace tvo

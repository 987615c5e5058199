// Solution quality of the run: residuals, basic duals, objective, and the member checks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "simplex/dualcheckmemo.h"
#include "simplextestsupport.h"

namespace tvo {
namespace {

template <class R>
class SimplexQualityTest : public ::testing::Test {};
typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(SimplexQualityTest, Precisions);

// min x0 + 2 x1 - x2 over rows r0 = x0 + 2 x1, r1 = 3 x1 - x2 (slack costs 0.5 and -1).
template <class R>
std::unique_ptr<SimProblem<R>> Problem() {
    return std::unique_ptr<SimProblem<R>>(
        new SimProblem<R>({Item(TvoBndRa, 0, 10, 0.5), Item(TvoBndLo, -5, 0, -1)},
                          {Item(TvoBndLo, 0, 0, 1), Item(TvoBndRa, 0, 4, 2), Item(TvoBndUp, 0, 7, -1)},
                          {{{0, 1.0}}, {{0, 2.0}, {1, 3.0}}, {{1, -1.0}}}));
}

// x = (2, 1, 7), activities (4, -4); basis {x0 at position 0, slack 1 at position 1}.
template <class R>
void SetPoint(SimProblem<R>& p) {
    Sol<R>& s = *p.sol;
    R* xx = s.ModifyXx();
    xx[0] = 2;
    xx[1] = 1;
    xx[2] = 7;
    R* xs = s.ModifyXs();
    xs[0] = 4;
    xs[1] = -4;
    char* kx = s.ModifyKx();
    kx[0] = TvoStaBa;
    kx[1] = TvoStaLo;  // 1 is not its lower bound 0: a nonbasic deviation of 1
    kx[2] = TvoStaUp;
    char* ks = s.ModifyKs();
    ks[0] = TvoStaUp;  // at 4, up is 10: deviation 6
    ks[1] = TvoStaBa;
    int* head = s.ModifyBasisHead();
    head[0] = 2;  // x0
    head[1] = 1;  // slack 1
    R* xb = s.ModifyXb();
    xb[0] = 2;
    xb[1] = -4;
}

TYPED_TEST(SimplexQualityTest, PrimalQualityOfAConsistentPoint) {
    typedef TypeParam R;
    auto p = Problem<R>();
    SetPoint(*p);
    auto s = p->Make();
    R v1, v2, v3, v4;
    int c1 = -1, c2 = -1;
    s->SimCheckPrimSolQuality(v1, v2, v3, v4, c1, c2, true);
    EXPECT_EQ(v4, 0);  // integer data with xs = A xx
    EXPECT_EQ(c2, 0);
    EXPECT_EQ(v2, 6);
    EXPECT_EQ(c1, 0);
    // A wrong activity: residual 0.5 on row 0, counted above the tolerance.
    p->sol->ModifyXs()[0] = 3.5;
    s->SimCheckPrimSolQuality(v1, v2, v3, v4, c1, c2, false);
    EXPECT_NEAR(static_cast<double>(v4), 0.5, 1e-15);
    EXPECT_EQ(c2, 1);
}

TYPED_TEST(SimplexQualityTest, StatusErrorsRaiseOnlyWhenAsked) {
    typedef TypeParam R;
    auto p = Problem<R>();
    SetPoint(*p);
    p->sol->ModifyKx()[2] = TvoStaLo;  // key Up has no lower bound: a status error
    p->sol->ModifyKs()[0] = TvoStaFx;  // key Ra is not Fx: another one
    auto s = p->Make();
    R v1, v2, v3, v4;
    int c1, c2;
    EXPECT_NO_THROW(s->SimCheckPrimSolQuality(v1, v2, v3, v4, c1, c2, false));
    testing::internal::CaptureStderr();
    EXPECT_EQ(ExcCodeOf([&] { s->SimCheckPrimSolQuality(v1, v2, v3, v4, c1, c2, true); }), TvoRetPosBug);
    EXPECT_EQ(ExcCodeOf([&] { s->SimCheckPrimFeas(v1, v2, v3, c1, true); }), TvoRetPosBug);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(p->log, L"");
}

TYPED_TEST(SimplexQualityTest, WithoutRowsTheResidualStaysZero) {
    typedef TypeParam R;
    SimProblem<R> p({}, {Item(TvoBndLo, 0, 0, 1)}, {TestCol()});
    p.sol->ModifyKx()[0] = TvoStaLo;
    p.sol->ModifyXx()[0] = 3;
    auto s = p.Make();
    R v1, v2, v3, v4 = -1;
    int c1, c2 = -1;
    s->SimCheckPrimSolQuality(v1, v2, v3, v4, c1, c2, false);
    EXPECT_EQ(v4, 0);
    EXPECT_EQ(c2, 0);
    EXPECT_EQ(v2, 3);
}

// Duals pi = (0.5, -1) as the interface gives them; slacks y = c + pi; rc = c - A^T pi.
template <class R>
void SetDuals(SimProblem<R>& p) {
    Sol<R>& sol = *p.sol;
    R* pi = sol.ModifyDualCons();
    pi[0] = 0.5;
    pi[1] = -1;
    R* y = sol.ModifyY();
    y[0] = 0.5 + 0.5;
    y[1] = -1 + -1;
    R* rc = sol.ModifyRc();
    rc[0] = 1 - 0.5;
    rc[1] = 2 - (2 * 0.5 + 3 * -1);
    rc[2] = -1 - (-1 * -1);
}

TYPED_TEST(SimplexQualityTest, DualQualityResidualsAndBasicDuals) {
    typedef TypeParam R;
    auto p = Problem<R>();
    SetPoint(*p);
    SetDuals(*p);
    R* rc = p->sol->ModifyRc();
    auto s = p->Make();
    R d1, d2, d3, d4;
    int i1, i2, flips;
    s->SimCheckDualSolQuality(d1, d2, d3, d4, i1, i2, flips, false, nullptr);
    EXPECT_EQ(d4, 0);
    EXPECT_EQ(i2, 0);
    EXPECT_EQ(d3, 2);  // basic slack 1 has y = -2; basic x0 has rc 0.5
    EXPECT_EQ(flips, 0);
    // A basic column with reduced cost 1e-5 at tol 1e-7: basic dual 1e-5 and one infeasibility.
    p->PrmDb(TvoPrmDbSimTolDual) = 1e-7;
    SimProblem<R> q({}, {Item(TvoBndLo, 0, 0, 1e-5)}, {TestCol()});
    q.sol->ModifyKx()[0] = TvoStaBa;
    q.sol->ModifyRc()[0] = 1e-5;
    q.PrmDb(TvoPrmDbSimTolDual) = 1e-7;
    auto t = q.Make();
    t->SimCheckDualSolQuality(d1, d2, d3, d4, i1, i2, flips, false, nullptr);
    EXPECT_NEAR(static_cast<double>(d3), 1e-5, 1e-20);
    EXPECT_EQ(i1, 1);
    EXPECT_EQ(i2, 0);
    // A wrong reduced cost is a residual (less the round-off of its values, a few units of 1e-16).
    rc[1] += 0.25;
    s->SimCheckDualSolQuality(d1, d2, d3, d4, i1, i2, flips, false, nullptr);
    EXPECT_NEAR(static_cast<double>(d4), 0.25, 1e-14);
    EXPECT_EQ(i2, 1);
}

// The largest residual and the count above the tolerance over several wrong reduced costs and
// slacks, in either order of sizes: a smaller residual after a larger one leaves the maximum, one
// above the tolerance counts wherever it comes, and an infinite one is the maximum.
TYPED_TEST(SimplexQualityTest, DualResidualMaximumAndCountOverSeveralItems) {
    typedef TypeParam R;
    const R inf = std::numeric_limits<R>::infinity();
    struct Case {
        R rowErr[2];  // added to y
        R colErr[3];  // added to rc
        double maxRes;
        int count;
    } cases[] = {
        {{0, 0}, {5e-8, 3e-8, 2e-8}, 5e-8, 0},    {{0, 0}, {2e-8, 3e-8, 5e-8}, 5e-8, 0},
        {{4e-8, 0}, {2e-8, 6e-8, 1e-8}, 6e-8, 0}, {{0, 0}, {3e-7, 2e-8, 2e-7}, 3e-7, 2},
        {{2e-7, 5e-8}, {0, 0, 4e-7}, 4e-7, 2},    {{0, 0}, {1e-8, inf, 0}, HUGE_VAL, 1},
    };
    for (const Case& c : cases) {
        auto p = Problem<R>();
        SetPoint(*p);
        SetDuals(*p);
        p->PrmDb(TvoPrmDbSimTolDual) = 1e-7;
        R* y = p->sol->ModifyY();
        for (int i = 0; i < 2; ++i) y[i] += c.rowErr[i];
        R* rc = p->sol->ModifyRc();
        for (int j = 0; j < 3; ++j) rc[j] += c.colErr[j];
        auto s = p->Make();
        R d1, d2, d3, d4;
        int i1, i2, flips;
        s->SimCheckDualSolQuality(d1, d2, d3, d4, i1, i2, flips, false, nullptr);
        if (std::isinf(c.maxRes))
            EXPECT_TRUE(std::isinf(d4));
        else
            EXPECT_NEAR(static_cast<double>(d4), c.maxRes, 1e-14);  // less round-off of units of 1e-16
        EXPECT_EQ(i2, c.count);
    }
}
// Duals near 1e14 (as near an infeasibility proof): a slack and a reduced cost one unit in the last
// place off their sums are no residual, in either precision; a relative error of 1e-9 still is.
TYPED_TEST(SimplexQualityTest, DualResidualsWithinTheRoundOffOfLargeDualsAreNone) {
    typedef TypeParam R;
    auto p = Problem<R>();
    SetPoint(*p);
    p->PrmDb(TvoPrmDbSimTolDual) = 1e-7;
    Sol<R>& sol = *p->sol;
    const R big = static_cast<R>(1e14) / 3;
    R* pi = sol.ModifyDualCons();
    pi[0] = big;
    pi[1] = -1;
    R* y = sol.ModifyY();
    y[0] = std::nextafter(static_cast<R>(0.5) + big, std::numeric_limits<R>::infinity());
    y[1] = -1 + -1;
    R* rc = sol.ModifyRc();
    rc[0] = std::nextafter(1 - big, -std::numeric_limits<R>::infinity());
    rc[1] = std::nextafter(2 - (2 * big + 3 * -1), std::numeric_limits<R>::infinity());
    rc[2] = -1 - (-1 * -1);
    auto s = p->Make();
    R d1, d2, d3, d4;
    int i1, i2, flips;
    s->SimCheckDualSolQuality(d1, d2, d3, d4, i1, i2, flips, false, nullptr);
    EXPECT_EQ(d4, 0);
    EXPECT_EQ(i2, 0);
    const R wrong = rc[1] * static_cast<R>(1e-9);
    rc[1] += wrong;
    s->SimCheckDualSolQuality(d1, d2, d3, d4, i1, i2, flips, false, nullptr);
    EXPECT_GT(d4, std::fabs(wrong) / 2);
    EXPECT_EQ(i2, 1);
}

// The eight figures of the end-of-solve check as the separate checks give them on q's point.
template <class R>
void SeparateCheckFigures(SimProblem<R>& q, R (&want)[8]) {
    auto t = q.Make();
    int n1, n2, n3;
    t->SimCheckDualSolQuality(want[0], want[1], want[2], want[3], n1, n2, n3, false, nullptr);
    t->SimCopyXbToSol();
    t->SimCheckPrimSolQuality(want[4], want[5], want[6], want[7], n1, n2, true);
}

// With flips, the one-pass check moves the ranged items whose duals point the other way and gives
// the figures of the dual check with flips followed by the residuals of the moved point.
TYPED_TEST(SimplexQualityTest, DualQualityWithFlipsGivesTheFiguresOfTheSeparateChecks) {
    typedef TypeParam R;
    struct Case {
        const char* name;
        void (*perturb)(Sol<R>&);
        int flips;         // known number of flips
        double objChange;  // known objective change of the flips
        double dualRes;    // known largest dual residual
    };
    const Case cases[] = {
        // Row 0 (ranged) at Lo with dual 1 stays.
        {"none to flip", [](Sol<R>& sol) { sol.ModifyKs()[0] = TvoStaLo; }, 0, 0, 0},
        // Row 0 at Up with dual 1 goes to its lower bound 0: (0 - 4) * 0.5.
        {"row", [](Sol<R>&) {}, 1, -2, 0},
        // Then column 1 (ranged, at Lo at 1, reduced cost -4) goes to 4: (4 - 1) * 2; residual 8.
        {"row and column", [](Sol<R>& sol) { sol.ModifyRc()[1] = -4; }, 2, 4, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = Problem<R>();
        auto q = Problem<R>();
        for (SimProblem<R>* pr : {p.get(), q.get()}) {
            SetPoint(*pr);
            SetDuals(*pr);
            c.perturb(*pr->sol);
        }
        auto s = p->Make();
        auto t = q->Make();
        R got[4];
        int gotCounts[3];
        R gotObj = 0;
        s->SimCheckDualSolQuality(got[0], got[1], got[2], got[3], gotCounts[0], gotCounts[1], gotCounts[2],
                                  true, &gotObj);
        R want[4];
        int wantCounts[3];
        R wantObj = 0;
        t->SimCheckDualFeas(want[0], want[1], wantCounts[0], wantCounts[2], true, &wantObj);
        R unused[2];
        int unusedCounts[2];
        int noFlips = -1;
        t->SimCheckDualSolQuality(unused[0], unused[1], want[2], want[3], unusedCounts[0], wantCounts[1],
                                  noFlips, false, nullptr);
        EXPECT_EQ(noFlips, 0);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(got[k], want[k]) << "figure " << k;
        EXPECT_EQ(gotCounts[0], wantCounts[0]);
        EXPECT_EQ(gotCounts[1], wantCounts[1]);
        EXPECT_EQ(gotCounts[2], c.flips);
        EXPECT_EQ(wantCounts[2], c.flips);
        EXPECT_NEAR(static_cast<double>(gotObj), c.objChange, 1e-15);
        EXPECT_EQ(gotObj, wantObj);
        EXPECT_NEAR(static_cast<double>(got[3]), c.dualRes, 1e-14);  // less its round-off
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(p->sol->GetKs()[i], q->sol->GetKs()[i]);
            EXPECT_EQ(p->sol->GetXs()[i], q->sol->GetXs()[i]);
        }
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(p->sol->GetKx()[j], q->sol->GetKx()[j]);
            EXPECT_EQ(p->sol->GetXx()[j], q->sol->GetXx()[j]);
        }
    }
}

// The figures of a dual check: the four measures and the two counts.
template <class R>
struct DualFigures {
    R v[4] = {0, 0, 0, 0};
    int c[2] = {0, 0};
    bool operator==(const DualFigures& o) const {
        return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2] && v[3] == o.v[3] && c[0] == o.c[0] &&
               c[1] == o.c[1];
    }
};

template <class R>
DualFigures<R> CheckDual(Simplex<R>& s, bool flip, int& flips) {
    DualFigures<R> f;
    s.SimCheckDualSolQuality(f.v[0], f.v[1], f.v[2], f.v[3], f.c[0], f.c[1], flips, flip, nullptr);
    return f;
}

// A run's kept check answers a second check only while every input it read is as it was: each
// change below moves some figure, and the second check (with flips, of which there are none)
// must give what a check without the memo gives on the changed data.
TYPED_TEST(SimplexQualityTest, KeptDualCheckAnswersOnlyUnchangedInputs) {
    typedef TypeParam R;
    typedef SimplexTestPeer<R> Peer;
    struct Case {
        const char* name;
        void (*change)(SimProblem<R>&);
    };
    const Case cases[] = {
        {"nothing", [](SimProblem<R>&) {}},
        {"reduced cost", [](SimProblem<R>& p) { p.sol->ModifyRc()[1] += 0.25; }},
        {"row dual", [](SimProblem<R>& p) { p.sol->ModifyDualCons()[1] += 0.5; }},
        {"dual slack", [](SimProblem<R>& p) { p.sol->ModifyY()[1] = -3; }},
        {"column cost",
         [](SimProblem<R>& p) {
             p.fakevars->SetFakeObj(nullptr);
             p.fakevars->SetFakeObjI(0, 1.5);
         }},
        {"column status", [](SimProblem<R>& p) { p.sol->ModifyKx()[2] = TvoStaLo; }},
        {"row status", [](SimProblem<R>& p) { p.sol->ModifyKs()[1] = TvoStaLo; }},
        {"tolerance", [](SimProblem<R>& p) { p.PrmDb(TvoPrmDbSimTolDual) = 1.5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = Problem<R>();
        auto q = Problem<R>();
        for (SimProblem<R>* pr : {p.get(), q.get()}) {
            SetPoint(*pr);
            SetDuals(*pr);
            pr->sol->ModifyKs()[0] = TvoStaLo;  // row 0 then has nothing to flip
        }
        auto s = p->Make();
        DualCheckMemo memo;
        s->SetDualCheckMemo(&memo);
        Peer::DualCheckRun(*s) = memo.Begin();
        int flips = -1;
        const DualFigures<R> before = CheckDual(*s, false, flips);
        c.change(*p);
        c.change(*q);
        const DualFigures<R> got = CheckDual(*s, true, flips);
        EXPECT_EQ(flips, 0);
        auto t = q->Make();
        int unused = -1;
        const DualFigures<R> want = CheckDual(*t, false, unused);
        EXPECT_TRUE(got == want);
        EXPECT_EQ(got == before, std::string(c.name) == "nothing");
    }
}

// The check at the end of a solve takes the basic values into the solution and gives the figures
// of the dual check, the copy and the primal check made one after the other.
TYPED_TEST(SimplexQualityTest, CombinedCheckGivesTheFiguresOfTheSeparateChecks) {
    typedef TypeParam R;
    struct Case {
        const char* name;
        void (*perturb)(Sol<R>&);
        double nonbasInf;  // known largest nonbasic dual infeasibility
        double signViol;   // known largest basic dual sign violation
        double dualRes;    // known largest dual residual
        double primRes;    // known largest primal residual
    };
    const Case cases[] = {
        {"consistent", [](Sol<R>&) {}, 1, 2, 0, 0},
        {"perturbed",
         [](Sol<R>& sol) {
             sol.ModifyRc()[1] += 0.25;  // dual residual 0.25
             sol.ModifyY()[0] = -1.5;    // at Up with a negative dual: feasible; residual 2.5
             sol.ModifyRc()[2] = 3;      // at Up with a positive dual: infeasible; residual 5
             sol.ModifyY()[1] = -0.75;   // basic, no upper bound, negative dual: sign violation
             sol.ModifyXb()[0] = 2.5;    // basic x0 above the activity of row 0: residual 0.5
             sol.ModifyXx()[0] = -9;     // stale: the copy overwrites it from xb
         },
         3, 0.75, 5, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = Problem<R>();
        SetPoint(*p);
        SetDuals(*p);
        c.perturb(*p->sol);
        auto q = Problem<R>();
        SetPoint(*q);
        SetDuals(*q);
        c.perturb(*q->sol);
        auto s = p->Make();
        R got[8];
        s->SimCheckSolQuality(got[0], got[1], got[2], got[3], got[4], got[5], got[6], got[7]);
        R want[8];
        SeparateCheckFigures(*q, want);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(got[k], want[k]) << "figure " << k;
        EXPECT_NEAR(static_cast<double>(got[0]), c.nonbasInf, 1e-15);
        EXPECT_NEAR(static_cast<double>(got[1]), c.signViol, 1e-15);
        EXPECT_NEAR(static_cast<double>(got[3]), c.dualRes, 1e-14);  // less its round-off
        EXPECT_NEAR(static_cast<double>(got[7]), c.primRes, 1e-15);
        EXPECT_EQ(p->sol->GetXx()[0], q->sol->GetXx()[0]);
        EXPECT_EQ(p->sol->GetSolStatus(), q->sol->GetSolStatus());
    }
}

// The check at the end of a solve takes the dual figures of a check the run kept while that
// check's inputs are unchanged, and measures the primal half all the same: a change of a primal
// value moves only the primal figures, a change of a dual input makes it measure both halves.
TYPED_TEST(SimplexQualityTest, CombinedCheckAfterAKeptDualCheckGivesTheFiguresOfTheSeparateChecks) {
    typedef TypeParam R;
    typedef SimplexTestPeer<R> Peer;
    struct Case {
        const char* name;
        void (*change)(Sol<R>&);
        double dualRes;  // known largest dual residual
        double primRes;  // known largest primal residual
    };
    const Case cases[] = {
        {"nothing", [](Sol<R>&) {}, 0, 0},
        {"basic value", [](Sol<R>& sol) { sol.ModifyXb()[0] = 2.5; }, 0, 0.5},
        {"reduced cost", [](Sol<R>& sol) { sol.ModifyRc()[1] += 0.25; }, 0.25, 0},
        {"row status", [](Sol<R>& sol) { sol.ModifyKs()[0] = TvoStaLo; }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = Problem<R>();
        auto q = Problem<R>();
        for (SimProblem<R>* pr : {p.get(), q.get()}) {
            SetPoint(*pr);
            SetDuals(*pr);
        }
        auto s = p->Make();
        DualCheckMemo memo;
        s->SetDualCheckMemo(&memo);
        Peer::DualCheckRun(*s) = memo.Begin();
        int flips = -1;
        CheckDual(*s, false, flips);
        c.change(*p->sol);
        c.change(*q->sol);
        R got[8];
        s->SimCheckSolQuality(got[0], got[1], got[2], got[3], got[4], got[5], got[6], got[7]);
        R want[8];
        SeparateCheckFigures(*q, want);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(got[k], want[k]) << "figure " << k;
        EXPECT_NEAR(static_cast<double>(got[3]), c.dualRes, 1e-14);
        EXPECT_NEAR(static_cast<double>(got[7]), c.primRes, 1e-15);
        EXPECT_EQ(p->sol->GetSolStatus(), q->sol->GetSolStatus());
    }
}

// The largest primal residual, by the primal check and by the check at the end of a solve: a row
// whose residual is NaN is passed over while the others are measured, an infinite one is the
// maximum, and the sum is taken in extended precision (row 1: 3 x1 - 2^53 is 1 with x1 =
// (2^53 + 1) / 3, while in double 3 x1 rounds to 2^53). Row 1's slack is basic: its activity is
// set through xb, which the end-of-solve check copies into the solution.
TYPED_TEST(SimplexQualityTest, PrimalResidualMaximumOverNaNInfiniteAndExtendedRows) {
    typedef TypeParam R;
    struct Case {
        const char* name;
        double xs0;
        double xb1;
        double x1;
        double x2;
        double primRes;  // known largest primal residual
        int numRes;      // rows above the tolerance
    };
    const double nan = std::nan("");
    const double x1 = 3002399751580331.0;
    const Case cases[] = {
        {"NaN row passed over, first", nan, -4.25, 1, 7, 0.25, 1},
        {"NaN row passed over, last", 3.75, nan, 1, 7, 0.25, 1},
        {"infinite row", -HUGE_VAL, -4, 1, 7, HUGE_VAL, 1},
        {"extended sum", 2 + 2 * x1, 9007199254740992.0, x1, 0, 1, 1},
        {"all within", 4, -4, 1, 7, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = Problem<R>();
        SetPoint(*p);
        SetDuals(*p);
        Sol<R>& sol = *p->sol;
        sol.ModifyXs()[0] = c.xs0;
        sol.ModifyXs()[1] = c.xb1;
        sol.ModifyXb()[1] = c.xb1;
        sol.ModifyXx()[1] = c.x1;
        sol.ModifyXx()[2] = c.x2;
        auto s = p->Make();
        R v1, v2, v3, v4;
        int c1, c2;
        s->SimCheckPrimSolQuality(v1, v2, v3, v4, c1, c2, false);
        EXPECT_EQ(c2, c.numRes);
        R got[8];
        s->SimCheckSolQuality(got[0], got[1], got[2], got[3], got[4], got[5], got[6], got[7]);
        for (R res : {v4, got[7]}) {
            if (std::isinf(c.primRes))
                EXPECT_EQ(res, c.primRes);
            else
                EXPECT_NEAR(static_cast<double>(res), c.primRes, 1e-15);
        }
    }
}

// A semi-continuous or semi-integer column within the tolerance of zero is passed over by the
// primal rules wherever it stands among ordinary columns, by the check at the end of a solve as
// by the primal check. Row r0 = x0 + x1 + x2 (basic, free); at their lower bounds x0 = 0 of
// [0, inf), x1 = 1e-9 of [5, 10] (5 from its bound) and x2 = 5.5 of [5, 10] (0.5 from it).
TYPED_TEST(SimplexQualityTest, SemiColumnsNearZeroArePassedOverAmongOrdinaryOnes) {
    typedef TypeParam R;
    struct Case {
        TvoVarType t1;
        TvoVarType t2;
        double nonbasDev;  // known largest distance of a nonbasic column from its bound
    };
    const Case cases[] = {
        {TvoVarTypeCont, TvoVarTypeCont, 5},
        {TvoVarTypeSemiCont, TvoVarTypeCont, 0.5},
        {TvoVarTypeCont, TvoVarTypeSemiInt, 5},  // x2 is far from zero: measured as any column
        {TvoVarTypeSemiInt, TvoVarTypeSemiCont, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "types " << c.t1 << " " << c.t2);
        SimProblem<R> p(
            {Item(TvoBndFr, 0, 0)},
            {Item(TvoBndLo, 0, 0), Item(TvoBndRa, 5, 10, 0, c.t1), Item(TvoBndRa, 5, 10, 0, c.t2)},
            {{{0, 1.0}}, {{0, 1.0}}, {{0, 1.0}}});
        p.PrmDb(TvoPrmDbSimTolPrim) = 1e-7;
        Sol<R>& sol = *p.sol;
        const R x[] = {0, static_cast<R>(1e-9), static_cast<R>(5.5)};
        for (int j = 0; j < 3; ++j) {
            sol.ModifyKx()[j] = TvoStaLo;
            sol.ModifyXx()[j] = x[j];
            sol.ModifyRc()[j] = 0;
        }
        sol.ModifyKs()[0] = TvoStaBa;
        sol.ModifyY()[0] = 0;
        sol.ModifyDualCons()[0] = 0;
        sol.ModifyBasisHead()[0] = 0;
        sol.ModifyXb()[0] = x[0] + x[1] + x[2];
        auto s = p.Make();
        R got[8];
        s->SimCheckSolQuality(got[0], got[1], got[2], got[3], got[4], got[5], got[6], got[7]);
        EXPECT_NEAR(static_cast<double>(got[5]), c.nonbasDev, 1e-8);
        EXPECT_EQ(got[4], 0);
        EXPECT_NEAR(static_cast<double>(got[7]), 0, 1e-12);
        R v1, v2, v3, v4;
        int c1, c2;
        s->SimCheckPrimSolQuality(v1, v2, v3, v4, c1, c2, true);
        EXPECT_NEAR(static_cast<double>(v2), c.nonbasDev, 1e-8);
        EXPECT_EQ(c1, 0);
    }
}

TYPED_TEST(SimplexQualityTest, ObjectiveOfTheBasisForm) {
    typedef TypeParam R;
    auto p = Problem<R>();
    SetPoint(*p);
    auto s = p->Make(false, false, 2.5);
    // basic: x0 = 2 (cost 1), slack 1 = -4 (cost -1); nonbasic: slack 0 = 4 (0.5), x1 = 1 (2), x2 = 7 (-1)
    const R expected = 2 * 1 + (-4) * -1 + 4 * 0.5 + 1 * 2 + 7 * -1;
    EXPECT_EQ(s->SimCalcObj(true), expected);
    EXPECT_EQ(s->SimCalcObj(false), expected + R(2.5));
    auto t = p->Make(false, false, 0);
    EXPECT_EQ(t->SimCalcObj(false), t->SimCalcObj(true));
}

}  // namespace
}  // namespace tvo

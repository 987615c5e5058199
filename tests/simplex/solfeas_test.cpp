// Primal and dual feasibility checks, rule by rule, over single rows and columns in both
// precisions, and the member forms on a whole solution.
#include <gtest/gtest.h>

#include <limits>

#include "simplex/solfeas.h"
#include "simplextestsupport.h"

namespace tvo {
namespace {

template <class R>
class SolFeasTest : public ::testing::Test {};
typedef ::testing::Types<double, long double> Precisions;
// Each TYPED_TEST below runs once per listed type, with R taken from TypeParam. Expected figures
// are kept as double and the results are cast to double where they are compared within a
// tolerance.
TYPED_TEST_SUITE(SolFeasTest, Precisions);

// One row or column with its status and value, followed by the figures expected when it is the
// whole program. With a single item, each maximum and count shows the effect of one rule alone.
struct PrimCase {
    bool column;
    TvoStatusKey status;
    TestItem item;
    double x;
    double tol;
    // expected
    double basviol;
    double nonbasdev;
    // Filled by superbasic columns only: a superbasic row at 1e6 is expected to leave it at 0.
    double sbval;
    int numbasviol;
    int numstaterr;
};

TYPED_TEST(SolFeasTest, PrimalRules) {
    typedef TypeParam R;
    // Measuring and counting are separate. A basic 12 in the range 0 to 10 gives violation 2 and
    // count 1, whereas 1 + 5e-8 against the upper bound 1 gives 5e-8 and count 0, being within
    // tol. Without the skip, the semi-continuous 1e-9 with lower bound 5 would be a violation of
    // almost 5.
    const PrimCase cases[] = {
        // semi-continuous and semi-integer values below tol are skipped whatever the status
        {true, TvoStaBa, Item(TvoBndLo, 5, 0, 0, TvoVarTypeSemiCont), 1e-9, 1e-7, 0, 0, 0, 0, 0},
        {true, TvoStaLo, Item(TvoBndUp, 0, 9, 0, TvoVarTypeSemiInt), 1e-9, 1e-7, 0, 0, 0, 0, 0},
        {true, TvoStaSb, Item(TvoBndLo, 5, 0, 0, TvoVarTypeSemiCont), 1e-9, 1e-7, 0, 0, 1e-9, 0, 0},
        // basic: violation measured on both sides, counted beyond tol
        {true, TvoStaBa, Item(TvoBndRa, 0, 10), 12, 1e-7, 2, 0, 0, 1, 0},
        {false, TvoStaBa, Item(TvoBndLo, 0, 0), -3, 1e-7, 3, 0, 0, 1, 0},
        {true, TvoStaBa, Item(TvoBndRa, 0, 10), 4, 1e-7, 0, 0, 0, 0, 0},
        {true, TvoStaBa, Item(TvoBndFr, 0, 0), -1e30, 1e-7, 0, 0, 0, 0, 0},
        {true, TvoStaBa, Item(TvoBndUp, 0, 1), 1 + 5e-8, 1e-7, 5e-8, 0, 0, 0, 0},
        // superbasic: a status error outside the bounds; a row does not enter the superbasic maximum
        {true, TvoStaSb, Item(TvoBndRa, 0, 10), 7, 1e-7, 0, 0, 7, 0, 0},
        {true, TvoStaSb, Item(TvoBndRa, 0, 10), 11, 1e-7, 0, 0, 11, 0, 1},
        {false, TvoStaSb, Item(TvoBndLo, 0, 0), 1e6, 1e-7, 0, 0, 0, 0, 0},
        {false, TvoStaSb, Item(TvoBndUp, 0, 0), 1e6, 1e-7, 0, 0, 0, 0, 1},
        // nonbasic: distance from the named bound, or a status error
        {true, TvoStaLo, Item(TvoBndRa, 2, 5), 2.5, 1e-7, 0, 0.5, 0, 0, 0},
        {true, TvoStaUp, Item(TvoBndLo, 2, 5), 9, 1e-7, 0, 0, 0, 0, 1},
        {true, TvoStaUp, Item(TvoBndUp, 0, 5), 4, 1e-7, 0, 1, 0, 0, 0},
        {false, TvoStaLo, Item(TvoBndFr, 0, 0), 0, 1e-7, 0, 0, 0, 0, 1},
        {true, TvoStaFx, Item(TvoBndFx, 3, 3), 2, 1e-7, 0, 1, 0, 0, 0},
        {true, TvoStaFx, Item(TvoBndRa, 3, 4), 3, 1e-7, 0, 0, 0, 0, 1},
        {true, TvoStaUn, Item(TvoBndLo, 3, 0), -100, 1e-7, 0, 0, 0, 0, 0},
    };
    for (const PrimCase& c : cases) {
        // The item goes to one side and the other stays empty, so the cases also run the check
        // with m = 0 or n = 0.
        std::vector<TestItem> rows, cols;
        (c.column ? cols : rows).push_back(c.item);
        // One empty column when the item is a column, none when it is a row, which matches the
        // column count SimProblem expects.
        std::vector<TestCol> a(cols.size());
        SimProblem<R> p(rows, cols, a);
        if (c.column) {
            p.sol->ModifyKx()[0] = static_cast<char>(c.status);
            p.sol->ModifyXx()[0] = static_cast<R>(c.x);
        } else {
            p.sol->ModifyKs()[0] = static_cast<char>(c.status);
            p.sol->ModifyXs()[0] = static_cast<R>(c.x);
        }
        // Starting at -1 shows that the outputs are written even when the expected figure is 0.
        // Only staterr starts at 0, because the call adds to it.
        R v1 = -1, v2 = -1, v3 = -1;
        int basviol = -1;
        int staterr = 0;
        CalcSolPrimalFeas<R>(&p.tools, p.m, p.n, *p.fakecons, *p.fakevars, p.amatrix.get(),
                             static_cast<R>(c.tol), *p.sol, v1, v2, v3, basviol, staterr);
        // Leaves room for rounding, as 1 + 5e-8 minus 1 is not exactly 5e-8 in double, yet is far
        // below the smallest non-zero figure expected, 1e-9.
        const double tol = 1e-15;
        EXPECT_NEAR(static_cast<double>(v1), c.basviol, tol) << "case x " << c.x;
        EXPECT_NEAR(static_cast<double>(v2), c.nonbasdev, tol) << "case x " << c.x;
        EXPECT_NEAR(static_cast<double>(v3), c.sbval, tol) << "case x " << c.x;
        EXPECT_EQ(basviol, c.numbasviol) << "case x " << c.x;
        EXPECT_EQ(staterr, c.numstaterr) << "case x " << c.x;
    }
}

TYPED_TEST(SolFeasTest, StatusErrorsAreAddedToTheCallersCount) {
    typedef TypeParam R;
    SimProblem<R> p({}, {Item(TvoBndLo, 0, 0)}, {TestCol()});
    // The key gives this column only a lower bound, so a status at the upper bound is exactly one
    // status error.
    p.sol->ModifyKx()[0] = TvoStaUp;
    R v1, v2, v3;
    int nb;
    // A start other than 0 tells adding from overwriting: the single error must give 6, not 1. The
    // other outputs need no start value, as the call sets them.
    int staterr = 5;
    CalcSolPrimalFeas<R>(&p.tools, p.m, p.n, *p.fakecons, *p.fakevars, nullptr, R(1e-7), *p.sol, v1, v2, v3,
                         nb, staterr);
    EXPECT_EQ(staterr, 6);
}

// Here d is the reduced cost when the item is a column and the dual slack when it is a row. The
// item's cost matters only for the objective change of a flip.
struct DualCase {
    TvoStatusKey status;
    TestItem item;  // bounds and cost
    double d;
    double x;
    bool flip;
    // expected
    double nonbasinf;
    // Largest wrong-signed dual of a basic item. With d = -1e-3 it is 1e-3 for a lower bound and 0
    // for an upper bound; a free item violates with either sign.
    double bassign;
    // Counts duals beyond tol that were not repaired by a flip. A basic item counts by the size of
    // its dual, so a fixed or ranged one can be counted while bassign stays 0.
    int numinf;
    int flips;
    TvoStatusKey newstatus;
    double newx;
    // Cost times the move of the value: from 1 to 6 at cost 3 gives 15, and from 4 down to 1 at
    // cost 2 gives -6.
    double objchange;
};

TYPED_TEST(SolFeasTest, DualRules) {
    typedef TypeParam R;
    const double tol = 1e-7;
    // At a lower bound a negative dual is infeasible, at an upper bound a positive one, and a
    // fixed item accepts both. With flip set, a ranged item whose dual is wrong by more than tol
    // moves to the bound that suits the sign. A wrong dual of 5e-8 is within tol, so it is
    // measured but neither counted nor flipped.
    const DualCase cases[] = {
        // basic: any dual beyond tol counts; the sign violation only for keys Lo, Up, Fr
        {TvoStaBa, Item(TvoBndFx, 1, 1, 3), 1e-3, 1, false, 0, 0, 1, 0, TvoStaBa, 1, 0},
        {TvoStaBa, Item(TvoBndRa, 0, 1, 3), -1e-3, 1, false, 0, 0, 1, 0, TvoStaBa, 1, 0},
        {TvoStaBa, Item(TvoBndLo, 0, 1, 3), -1e-3, 1, false, 0, 1e-3, 1, 0, TvoStaBa, 1, 0},
        {TvoStaBa, Item(TvoBndUp, 0, 1, 3), -1e-3, 1, false, 0, 0, 1, 0, TvoStaBa, 1, 0},
        {TvoStaBa, Item(TvoBndFr, 0, 0, 3), 2e-3, 1, false, 0, 2e-3, 1, 0, TvoStaBa, 1, 0},
        {TvoStaBa, Item(TvoBndFr, 0, 0, 3), 0, 1, true, 0, 0, 0, 0, TvoStaBa, 1, 0},
        // nonbasic signs
        {TvoStaLo, Item(TvoBndLo, 0, 0, 3), -2, 0, true, 2, 0, 1, 0, TvoStaLo, 0, 0},
        {TvoStaLo, Item(TvoBndLo, 0, 0, 3), 2, 0, false, 0, 0, 0, 0, TvoStaLo, 0, 0},
        {TvoStaUp, Item(TvoBndUp, 0, 4, 3), 2, 4, false, 2, 0, 1, 0, TvoStaUp, 4, 0},
        {TvoStaFx, Item(TvoBndFx, 4, 4, 3), 2, 4, true, 0, 0, 0, 0, TvoStaFx, 4, 0},
        {TvoStaFx, Item(TvoBndFx, 4, 4, 3), -2, 4, false, 0, 0, 0, 0, TvoStaFx, 4, 0},
        {TvoStaUp, Item(TvoBndUp, 0, 4, 3), -2, 4, false, 0, 0, 0, 0, TvoStaUp, 4, 0},
        {TvoStaUp, Item(TvoBndUp, 0, 4, 3), 5e-8, 4, false, 5e-8, 0, 0, 0, TvoStaUp, 4, 0},
        {TvoStaSb, Item(TvoBndFr, 0, 0, 3), -5e-8, 0, false, 5e-8, 0, 0, 0, TvoStaSb, 0, 0},
        {TvoStaUn, Item(TvoBndLo, 0, 0, 3), -1, 0, false, 1, 0, 1, 0, TvoStaUn, 0, 0},
        // bound flips of ranged items
        {TvoStaLo, Item(TvoBndRa, 1, 6, 3), -2, 1, true, 0, 0, 0, 1, TvoStaUp, 6, 15},
        {TvoStaUp, Item(TvoBndRa, 1, 6, 3), 2, 6, true, 0, 0, 0, 1, TvoStaLo, 1, -15},
        {TvoStaLo, Item(TvoBndRa, 1, 6, 3), -2, 1, false, 2, 0, 1, 0, TvoStaLo, 1, 0},
        {TvoStaSb, Item(TvoBndRa, 1, 6, 2), 1, 4, true, 0, 0, 0, 1, TvoStaLo, 1, -6},
        {TvoStaSb, Item(TvoBndRa, 1, 6, 2), -1, 4, true, 0, 0, 0, 1, TvoStaUp, 6, 4},
        {TvoStaSb, Item(TvoBndRa, 1, 6, 2), 0, 4, true, 0, 0, 0, 0, TvoStaSb, 4, 0},
        {TvoStaUp, Item(TvoBndRa, 1, 6, 3), 5e-8, 6, true, 5e-8, 0, 0, 0, TvoStaUp, 6, 0},
    };
    for (const DualCase& c : cases) {
        // Each case runs as a row and then as a column and must give the same figures, since the
        // dual rules make no difference between the two.
        for (int column = 0; column < 2; ++column) {
            std::vector<TestItem> rows, cols;
            (column ? cols : rows).push_back(c.item);
            std::vector<TestCol> a(cols.size());
            SimProblem<R> p(rows, cols, a);
            if (column) {
                p.sol->ModifyKx()[0] = static_cast<char>(c.status);
                p.sol->ModifyXx()[0] = static_cast<R>(c.x);
                p.sol->ModifyRc()[0] = static_cast<R>(c.d);
            } else {
                p.sol->ModifyKs()[0] = static_cast<char>(c.status);
                p.sol->ModifyXs()[0] = static_cast<R>(c.x);
                p.sol->ModifyY()[0] = static_cast<R>(c.d);
            }
            // Set to a known value first, so that the last check can tell a status that was put
            // back from one left unknown.
            p.sol->SetSolStatus(TvoSolStatOpt);
            R v1 = -1, v2 = -1;
            int numinf = -1, flips = -1;
            R objchange = 0;
            CalcSolDualFeas<R>(&p.tools, p.m, p.n, *p.fakecons, *p.fakevars, p.amatrix.get(),
                               static_cast<R>(tol), *p.sol, v1, v2, numinf, flips, c.flip, &objchange);
            // Read after the call, because a flip rewrites both the status and the value in the
            // solution.
            const char s = column ? p.sol->GetKx()[0] : p.sol->GetKs()[0];
            const R x = column ? p.sol->GetXx()[0] : p.sol->GetXs()[0];
            EXPECT_NEAR(static_cast<double>(v1), c.nonbasinf, 1e-15) << "d " << c.d << " column " << column;
            EXPECT_NEAR(static_cast<double>(v2), c.bassign, 1e-15) << "d " << c.d;
            EXPECT_EQ(numinf, c.numinf) << "d " << c.d << " status " << c.status;
            EXPECT_EQ(flips, c.flips) << "d " << c.d;
            EXPECT_EQ(s, static_cast<char>(c.newstatus)) << "d " << c.d;
            // Compared exactly: a flipped item must sit on its bound, and an item that was not
            // flipped must keep its value untouched.
            EXPECT_EQ(static_cast<double>(x), c.newx) << "d " << c.d;
            EXPECT_NEAR(static_cast<double>(objchange), c.objchange, 1e-12) << "d " << c.d;
            // Without flips the solution status is put back; with them it is left unknown.
            EXPECT_EQ(p.sol->GetSolStatus(), c.flip ? TvoSolStatUnk : TvoSolStatOpt);
        }
    }
}

// Ranged columns side by side: a repaired one neither lowers nor raises the measure of the others
// and is not counted, in either order; one beyond tol without repair is measured and counted.
TYPED_TEST(SolFeasTest, RangedItemsRepairedBesideOthers) {
    typedef TypeParam R;
    struct Pair {
        double d0, d1;  // duals of two ranged columns at their lower bounds
        bool flip;
        double nonbasinf;
        int numinf;
        int flips;
    };
    // The measure is a maximum, not a sum: duals -5e-8 and -2 without repair give 2, and the check
    // is tight enough to reject 2.00000005. With repair the -2 drops out and 5e-8 remains.
    const Pair cases[] = {
        {-5e-8, -2, true, 5e-8, 0, 1},    // the second repaired, the first within tol
        {-2, -5e-8, true, 5e-8, 0, 1},    // the same in the other order
        {-2, -3, true, 0, 0, 2},          // both repaired
        {-5e-8, -2, false, 2, 1, 0},      // without repair the second is measured and counted
        {3e-7, -5e-8, true, 5e-8, 0, 0},  // a positive dual at the lower bound is feasible
    };
    for (const Pair& c : cases) {
        SimProblem<R> p({}, {Item(TvoBndRa, 1, 6, 3), Item(TvoBndRa, 0, 2, 1)}, {TestCol(), TestCol()});
        const double d[] = {c.d0, c.d1};
        // Both columns start at their lower bounds, 1 and 0, so a negative dual is the infeasible
        // sign for either.
        for (int j = 0; j < 2; ++j) {
            p.sol->ModifyKx()[j] = TvoStaLo;
            p.sol->ModifyXx()[j] = static_cast<R>(j == 0 ? 1 : 0);
            p.sol->ModifyRc()[j] = static_cast<R>(d[j]);
        }
        R v1 = -1, v2 = -1;
        int numinf = -1, flips = -1;
        // The objective change is not wanted here, and the null pointer must not keep the flips
        // from happening.
        CalcSolDualFeas<R>(&p.tools, p.m, p.n, *p.fakecons, *p.fakevars, p.amatrix.get(), R(1e-7), *p.sol, v1,
                           v2, numinf, flips, c.flip, nullptr);
        // The trace names the case in any failure reported until the end of this iteration, since
        // the compared figures alone would not identify it.
        SCOPED_TRACE(testing::Message() << "duals " << c.d0 << " " << c.d1 << " flip " << c.flip);
        EXPECT_NEAR(static_cast<double>(v1), c.nonbasinf, 1e-15);
        EXPECT_EQ(v2, 0);
        EXPECT_EQ(numinf, c.numinf);
        EXPECT_EQ(flips, c.flips);
    }
}

// Below a zero tolerance a zero dual is an infeasibility for every status but Fx; the figures stay 0.
TYPED_TEST(SolFeasTest, ANegativeToleranceCountsZeroDuals) {
    typedef TypeParam R;
    struct ZeroCase {
        TvoStatusKey status;
        TestItem item;
        bool flip;
        int numinf;
    };
    // With tol = -1e-7 a violation of 0 already exceeds the tolerance. The ranged item shows that
    // such a zero dual is counted but not flipped, even with flip set.
    const ZeroCase cases[] = {
        {TvoStaBa, Item(TvoBndLo, 0, 1, 3), false, 1}, {TvoStaLo, Item(TvoBndLo, 0, 0, 3), false, 1},
        {TvoStaUp, Item(TvoBndUp, 0, 4, 3), true, 1},  {TvoStaFx, Item(TvoBndFx, 4, 4, 3), false, 0},
        {TvoStaLo, Item(TvoBndRa, 1, 6, 3), true, 1},
    };
    for (const ZeroCase& c : cases) {
        // The item as a row and as a column, beside a second item of each kind with a nonzero dual
        // that is feasible.
        SimProblem<R> p({c.item, Item(TvoBndLo, 0, 0, 1)}, {c.item, Item(TvoBndLo, 0, 0, 1)},
                        {TestCol(), TestCol()});
        for (int k = 0; k < 2; ++k) {
            p.sol->ModifyKs()[k] = static_cast<char>(k == 0 ? c.status : TvoStaLo);
            p.sol->ModifyKx()[k] = static_cast<char>(k == 0 ? c.status : TvoStaLo);
            // The lower bound serves as the value for every status, even at the upper bound or
            // basic, because only dual figures and counts are checked here.
            p.sol->ModifyXs()[k] = static_cast<R>(k == 0 ? c.item.lo : 0);
            p.sol->ModifyXx()[k] = static_cast<R>(k == 0 ? c.item.lo : 0);
            // The second item sits at its lower bound with dual 2, which is feasible by far more
            // than the 1e-7 demanded, so it must add nothing to the count.
            p.sol->ModifyY()[k] = static_cast<R>(k == 0 ? 0 : 2);
            p.sol->ModifyRc()[k] = static_cast<R>(k == 0 ? 0 : 2);
        }
        R v1 = -1, v2 = -1;
        int numinf = -1, flips = -1;
        CalcSolDualFeas<R>(&p.tools, p.m, p.n, *p.fakecons, *p.fakevars, p.amatrix.get(), R(-1e-7), *p.sol,
                           v1, v2, numinf, flips, c.flip, nullptr);
        // Doubled because the same item is present once as a row and once as a column.
        EXPECT_EQ(numinf, 2 * c.numinf) << "status " << c.status;
        EXPECT_EQ(v1, 0) << "status " << c.status;
        EXPECT_EQ(v2, 0) << "status " << c.status;
        EXPECT_EQ(flips, 0) << "status " << c.status;
    }
}

// A zero dual of either sign, within a tolerance of 0 or above, changes no figure and flips
// nothing, whatever the status and bounds: the rules take such items like any other.
TYPED_TEST(SolFeasTest, ZeroDualsChangeNoFigure) {
    typedef TypeParam R;
    struct ZeroCase {
        TvoStatusKey status;
        TestItem item;
        double x;
    };
    const ZeroCase cases[] = {
        {TvoStaBa, Item(TvoBndLo, 0, 1, 3), 0.5}, {TvoStaBa, Item(TvoBndFr, 0, 0, 3), 2},
        {TvoStaLo, Item(TvoBndLo, 0, 0, 3), 0},   {TvoStaUp, Item(TvoBndUp, 0, 4, 3), 4},
        {TvoStaFx, Item(TvoBndFx, 4, 4, 3), 4},   {TvoStaLo, Item(TvoBndRa, 1, 6, 3), 1},
        {TvoStaUp, Item(TvoBndRa, 1, 6, 3), 6},   {TvoStaSb, Item(TvoBndRa, 1, 6, 2), 4},
        {TvoStaSb, Item(TvoBndFr, 0, 0, 2), 3},   {TvoStaUn, Item(TvoBndLo, 0, 0, 3), 0},
    };
    for (const ZeroCase& c : cases) {
        // Negative zero equals zero in comparisons but carries a sign bit, so a rule that looked
        // at the sign bit instead of comparing would treat the two differently.
        for (double zero : {0.0, -0.0}) {
            // A tolerance of exactly 0 requires strict comparisons: a zero dual is not beyond it
            // and must be neither counted nor flipped.
            for (double tol : {0.0, 1e-7}) {
                for (bool flip : {false, true}) {
                    SimProblem<R> p({c.item}, {c.item}, {TestCol()});
                    p.sol->ModifyKs()[0] = static_cast<char>(c.status);
                    p.sol->ModifyKx()[0] = static_cast<char>(c.status);
                    p.sol->ModifyXs()[0] = static_cast<R>(c.x);
                    p.sol->ModifyXx()[0] = static_cast<R>(c.x);
                    p.sol->ModifyY()[0] = static_cast<R>(zero);
                    p.sol->ModifyRc()[0] = static_cast<R>(zero);
                    // The objective change starts at -1 as well and must come back as 0, so the
                    // call sets it even when nothing flips, rather than adding to it.
                    R v1 = -1, v2 = -1, objchange = 0;
                    int numinf = -1, flips = -1;
                    CalcSolDualFeas<R>(&p.tools, p.m, p.n, *p.fakecons, *p.fakevars, p.amatrix.get(),
                                       static_cast<R>(tol), *p.sol, v1, v2, numinf, flips, flip, &objchange);
                    SCOPED_TRACE(testing::Message() << "status " << c.status << " dual " << zero << " tol "
                                                    << tol << " flip " << flip);
                    EXPECT_EQ(v1, 0);
                    EXPECT_EQ(v2, 0);
                    EXPECT_EQ(numinf, 0);
                    EXPECT_EQ(flips, 0);
                    EXPECT_EQ(objchange, 0);
                    // Checked for both settings of flip: a superbasic ranged item at 4 has no
                    // bound to prefer when its dual is zero, so it must stay superbasic at 4.
                    EXPECT_EQ(p.sol->GetKs()[0], static_cast<char>(c.status));
                    EXPECT_EQ(p.sol->GetKx()[0], static_cast<char>(c.status));
                    EXPECT_EQ(static_cast<double>(p.sol->GetXs()[0]), c.x);
                    EXPECT_EQ(static_cast<double>(p.sol->GetXx()[0]), c.x);
                }
            }
        }
    }
}

TYPED_TEST(SolFeasTest, EmptySidesAndNullObjectiveChange) {
    typedef TypeParam R;
    // With m = n = 0 the constructor appends neither rows nor columns, so the checks run over
    // empty tables and an empty solution.
    SimProblem<R> none({}, {}, {});
    R v1 = -1, v2 = -1, v3 = -1;
    // b receives the status error count and starts at 0 because the call adds to it; a and c are
    // overwritten and start at -1.
    int a = -1, b = 0, c = -1;
    CalcSolPrimalFeas<R>(&none.tools, none.m, none.n, *none.fakecons, *none.fakevars, none.amatrix.get(),
                         R(1e-7), *none.sol, v1, v2, v3, a, b);
    // If the call left the three figures alone, they would still sum to -3; an empty program has
    // to reset them to 0.
    EXPECT_EQ(v1 + v2 + v3, 0);
    EXPECT_EQ(a + b, 0);
    CalcSolDualFeas<R>(&none.tools, none.m, none.n, *none.fakecons, *none.fakevars, none.amatrix.get(),
                       R(1e-7), *none.sol, v1, v2, a, c, true, nullptr);
    EXPECT_EQ(v1 + v2, 0);
    EXPECT_EQ(a + c, 0);
    // Rows only: the maxima come from the rows; a flip without an objective pointer still flips.
    SimProblem<R> rows({Item(TvoBndRa, -1, 1, 5)}, {}, {});
    // The row ranges from -1 to 1 and sits at -1 with dual -3, the wrong sign for a lower bound,
    // so the repair must move it to 1.
    rows.sol->ModifyKs()[0] = TvoStaLo;
    rows.sol->ModifyXs()[0] = -1;
    rows.sol->ModifyY()[0] = -3;
    // The matrix pointer is null here and the program has no columns, so the flip must work from
    // the row tables and the solution alone.
    CalcSolDualFeas<R>(&rows.tools, rows.m, rows.n, *rows.fakecons, *rows.fakevars, nullptr, R(1e-7),
                       *rows.sol, v1, v2, a, c, true, nullptr);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(rows.sol->GetKs()[0], TvoStaUp);
    EXPECT_EQ(rows.sol->GetXs()[0], 1);
}

}  // namespace
}  // namespace tvo

// Measures of a solution against its model: objectives, primal and dual infeasibility.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "memmanager/memman.h"
#include "solution/sol.h"
#include "solution/solmeasures.h"
#include "solution/soltestmodel.h"
#include "solution/soltestpeer.h"
#include "tools/tools.h"

namespace tvo {
namespace {

template <class R>
class SolMeasuresTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(SolBlocks(tools_), 0); }

    Tools tools_{nullptr};
};

typedef ::testing::Types<double, long double> Precisions;
TYPED_TEST_SUITE(SolMeasuresTest, Precisions);

struct PrimalFigures {
    double basViol, nonBasDist, superBasic, residual;
    int numBasViol, numInvalid, numResidual;
};

template <class R>
PrimalFigures Primal(Tools& tools, SolTestModel& t, const Sol<R>& s, double tol) {
    PrimalFigures f{-1, -1, -1, -1, -1, -1, -1};
    CalcSolPrimalQuality(&tools, t.m, t.n, t.cons, t.vars, t.a, tol, s, &f.basViol, &f.nonBasDist,
                         &f.superBasic, &f.residual, &f.numBasViol, &f.numInvalid, &f.numResidual);
    return f;
}

// The primal rules, one variable at a time (no constraints, so no residual).
TYPED_TEST(SolMeasuresTest, PrimalRulesPerItem) {
    typedef TypeParam R;
    struct Case {
        SolTestItem item;
        TvoStatusKey key;
        double value;
        PrimalFigures want;
    };
    const double inf = 1e30;
    const Case cases[] = {
        // Basic: violations of the bounds the item has; counted only beyond the tolerance.
        {Item(TvoBndLo, 1, inf), TvoStaBa, 0.5, {0.5, 0, 0, 0, 1, 0, 0}},
        {Item(TvoBndUp, -inf, 1), TvoStaBa, 1 + 5e-7, {5e-7, 0, 0, 0, 0, 0, 0}},
        {Item(TvoBndFx, 2, 2), TvoStaBa, 3, {1, 0, 0, 0, 1, 0, 0}},
        {Item(TvoBndRa, 0, 1), TvoStaBa, 0.5, {0, 0, 0, 0, 0, 0, 0}},
        {Item(TvoBndFr, 7, 7), TvoStaBa, 100, {0, 0, 0, 0, 0, 0, 0}},
        // Super-basic: judged by the bounds the item has; its magnitude is folded in any case.
        {Item(TvoBndFr, 0, 0), TvoStaSb, 0.001, {0, 0, 0.001, 0, 0, 0, 0}},
        {Item(TvoBndLo, 1, inf), TvoStaSb, 0.5, {0, 0, 0.5, 0, 0, 1, 0}},
        {Item(TvoBndRa, 0, 1), TvoStaSb, 0.5, {0, 0, 0.5, 0, 0, 0, 0}},
        // A semi-continuous item near 0 is skipped after the super-basic fold.
        {Item(TvoBndLo, 1, inf, 0, TvoVarTypeSemiCont), TvoStaSb, 1e-9, {0, 0, 1e-9, 0, 0, 0, 0}},
        {Item(TvoBndLo, 1, inf, 0, TvoVarTypeSemiInt), TvoStaBa, 0, {0, 0, 0, 0, 0, 0, 0}},
        {Item(TvoBndLo, 1, inf, 0, TvoVarTypeSemiInt), TvoStaBa, 0.5, {0.5, 0, 0, 0, 1, 0, 0}},
        // Non-basic keys: invalid without the bound named, else the distance to it.
        {Item(TvoBndUp, -inf, 4), TvoStaLo, 4, {0, 0, 0, 0, 0, 1, 0}},
        {Item(TvoBndFx, 2, 2), TvoStaLo, 2.5, {0, 0.5, 0, 0, 0, 0, 0}},
        {Item(TvoBndFr, 0, 0), TvoStaUp, 0, {0, 0, 0, 0, 0, 1, 0}},
        {Item(TvoBndRa, 0, 3), TvoStaUp, 1, {0, 2, 0, 0, 0, 0, 0}},
        {Item(TvoBndRa, 0, 3), TvoStaFx, 0, {0, 0, 0, 0, 0, 1, 0}},
        {Item(TvoBndFx, -1, -1), TvoStaFx, -1.25, {0, 0.25, 0, 0, 0, 0, 0}},
        {Item(TvoBndLo, 5, inf), TvoStaUn, -100, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "bnd " << c.item.bnd << " key " << c.key << " value " << c.value);
        SolTestModel t(this->tools_);
        t.Build({}, {c.item}, {});
        Sol<R> s(&this->tools_);
        s.ExpandVars(1);
        SetVar<R>(s, 0, c.key, c.value);
        const PrimalFigures f = Primal(this->tools_, t, s, 1e-6);
        EXPECT_NEAR(f.basViol, c.want.basViol, 1e-15);
        EXPECT_NEAR(f.nonBasDist, c.want.nonBasDist, 1e-15);
        EXPECT_NEAR(f.superBasic, c.want.superBasic, 1e-15);
        EXPECT_EQ(f.numBasViol, c.want.numBasViol);
        EXPECT_EQ(f.numInvalid, c.want.numInvalid);
        EXPECT_EQ(f.residual, 0);
        EXPECT_EQ(f.numResidual, 0);
    }
}

// A super-basic constraint counts as invalid by its bounds but never as a super-basic magnitude.
TYPED_TEST(SolMeasuresTest, SuperBasicConstraintHasNoMagnitudeFold) {
    typedef TypeParam R;
    SolTestModel t(this->tools_);
    t.Build({Item(TvoBndUp, 0, 2)}, {}, {{}});
    Sol<R> s(&this->tools_);
    s.ExpandCons(1);
    SetCons<R>(s, 0, TvoStaSb, 3);
    const PrimalFigures f = Primal(this->tools_, t, s, 1e-6);
    EXPECT_EQ(f.superBasic, 0);
    EXPECT_EQ(f.numInvalid, 1);
    EXPECT_EQ(f.residual, 3);  // A xx = 0 against xs = 3
}

// Residuals A xx - xs: largest magnitude and count beyond the tolerance; the solution stays.
TYPED_TEST(SolMeasuresTest, PrimalResiduals) {
    typedef TypeParam R;
    SolTestModel t(this->tools_);
    t.Build({Item(TvoBndFr, 0, 0), Item(TvoBndFr, 0, 0), Item(TvoBndFr, 0, 0)},
            {Item(TvoBndFr, 0, 0), Item(TvoBndFr, 0, 0)}, {{1, 1}, {0, 2}, {-1, 3}});
    Sol<R> s(&this->tools_);
    s.ExpandCons(3);
    s.ExpandVars(2);
    SetVar<R>(s, 0, TvoStaBa, 1);
    SetVar<R>(s, 1, TvoStaBa, 2);
    SetCons<R>(s, 0, TvoStaBa, 3);     // exact
    SetCons<R>(s, 1, TvoStaBa, 3.5);   // residual 0.5
    SetCons<R>(s, 2, TvoStaBa, 5.05);  // residual 0.05
    SolTestPeer::KeyListValid(s) = true;
    const PrimalFigures f = Primal(this->tools_, t, s, 0.1);
    EXPECT_NEAR(f.residual, 0.5, 1e-12);
    EXPECT_EQ(f.numResidual, 1);
    EXPECT_TRUE(SolTestPeer::KeyListValid(s));
    EXPECT_TRUE(s.IsDefined());
}

// The sums run in extended precision: 1e16 + 1 - 1e16 leaves the 1 that double rounding loses.
TYPED_TEST(SolMeasuresTest, ResidualsSumInExtendedPrecision) {
    typedef TypeParam R;
    SolTestModel t(this->tools_);
    t.Build({Item(TvoBndFr, 0, 0)}, {Item(TvoBndFr, 0, 0), Item(TvoBndFr, 0, 0), Item(TvoBndFr, 0, 0)},
            {{1, 1, 1}});
    Sol<R> s(&this->tools_);
    s.ExpandCons(1);
    s.ExpandVars(3);
    SetVar<R>(s, 0, TvoStaBa, 1e16);
    SetVar<R>(s, 1, TvoStaBa, 1);
    SetVar<R>(s, 2, TvoStaBa, -1e16);
    SetCons<R>(s, 0, TvoStaBa, 1);
    EXPECT_EQ(Primal(this->tools_, t, s, 1e-9).residual, 0);
}

// With the context's pooled row vector (long enough) the result is the same, and the vector goes
// back all zero, so a second measure agrees.
TEST(SolMeasuresPool, PooledWorkVectorGivesTheSameFiguresTwice) {
    Tools tools(nullptr);
    tools.GetMem()->SetSize(4, 4, 8);
    {
        SolTestModel t(tools);
        t.Build({Item(TvoBndFr, 0, 0), Item(TvoBndFr, 0, 0)}, {Item(TvoBndFr, 0, 0), Item(TvoBndFr, 0, 0)},
                {{1, 2}, {3, 4}});
        Sol<double> s(&tools);
        s.ExpandCons(2);
        s.ExpandVars(2);
        SetVar(s, 0, TvoStaBa, 1.0);
        SetVar(s, 1, TvoStaBa, 1.0);
        SetCons(s, 0, TvoStaBa, 3.0);
        SetCons(s, 1, TvoStaBa, 6.0);  // residual 1
        for (int round = 0; round < 2; ++round) {
            const PrimalFigures f = Primal(tools, t, s, 1e-6);
            EXPECT_EQ(f.residual, 1);
            EXPECT_EQ(f.numResidual, 1);
        }
    }
    EXPECT_FALSE(tools.GetMem()->PoolsInUse(0, false));
}

struct DualFigures {
    double basInf, nonBasBndInf, basicRc, residual, objChange;
    int numSignViol, numResidual, numRepaired;
};

template <class R>
DualFigures Dual(Tools& tools, SolTestModel& t, Sol<R>& s, double tol, bool repair) {
    DualFigures f{-1, -1, -1, -1, -1, -1, -1, -1};
    CalcSolDualQuality(&tools, t.m, t.n, t.cons, t.vars, t.a, tol, s, &f.basInf, &f.nonBasBndInf, &f.basicRc,
                       &f.residual, &f.numSignViol, &f.numResidual, &f.numRepaired, repair, &f.objChange);
    return f;
}

// The dual rules, one variable at a time; its cost equals its reduced cost, so no residual.
TYPED_TEST(SolMeasuresTest, DualRulesPerItem) {
    typedef TypeParam R;
    struct Case {
        TvoBoundKey bnd;
        TvoStatusKey key;
        double d;
        bool repair;
        double basInf, nonBasBndInf, basicRc;
        int numSignViol, numRepaired;
        TvoStatusKey keyAfter;
        double valueAfter, objChange;
    };
    const Case cases[] = {
        // Basic items: the wrong sign for the bounds the item lacks, ranged and fixed exempt.
        {TvoBndLo, TvoStaBa, -0.5, false, 0, 0.5, 0.5, 1, 0, TvoStaBa, 1, 0},
        {TvoBndFr, TvoStaBa, 0.3, false, 0, 0.3, 0.3, 1, 0, TvoStaBa, 1, 0},
        {TvoBndUp, TvoStaBa, 5e-7, false, 0, 5e-7, 5e-7, 0, 0, TvoStaBa, 1, 0},
        {TvoBndRa, TvoStaBa, -0.5, false, 0, 0, 0.5, 0, 0, TvoStaBa, 1, 0},
        {TvoBndUp, TvoStaBa, -0.5, false, 0, 0, 0.5, 0, 0, TvoStaBa, 1, 0},
        // Non-basic items: the sign their key asks for; fixed keys are skipped.
        {TvoBndLo, TvoStaLo, -0.2, false, 0.2, 0, 0, 1, 0, TvoStaLo, 1, 0},
        {TvoBndLo, TvoStaLo, 0.2, false, 0, 0, 0, 0, 0, TvoStaLo, 1, 0},
        {TvoBndUp, TvoStaUp, 0.2, false, 0.2, 0, 0, 1, 0, TvoStaUp, 1, 0},
        {TvoBndFr, TvoStaSb, -0.2, false, 0.2, 0, 0, 1, 0, TvoStaSb, 1, 0},
        {TvoBndFr, TvoStaUn, 5e-7, false, 5e-7, 0, 0, 0, 0, TvoStaUn, 1, 0},
        {TvoBndFx, TvoStaFx, 5, false, 0, 0, 0, 0, 0, TvoStaFx, 1, 0},
        // Repair moves a ranged item [1, 3] to the bound its reduced cost asks for.
        {TvoBndRa, TvoStaLo, -0.5, true, 0, 0, 0, 0, 1, TvoStaUp, 3, -0.5 * (3 - 1)},
        {TvoBndRa, TvoStaUp, 0.25, true, 0, 0, 0, 0, 1, TvoStaLo, 1, 0.25 * (1 - 1)},
        {TvoBndRa, TvoStaSb, 0.25, true, 0, 0, 0, 0, 1, TvoStaLo, 1, 0},
        {TvoBndRa, TvoStaLo, -0.5, false, 0.5, 0, 0, 1, 0, TvoStaLo, 1, 0},
        {TvoBndLo, TvoStaLo, -0.5, true, 0.5, 0, 0, 1, 0, TvoStaLo, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "bnd " << c.bnd << " key " << c.key << " d " << c.d);
        SolTestModel t(this->tools_);
        t.Build({}, {Item(c.bnd, 1, 3, c.d)}, {});
        Sol<R> s(&this->tools_);
        s.ExpandVars(1);
        SetVar<R>(s, 0, c.key, 1, c.d);
        const DualFigures f = Dual(this->tools_, t, s, 1e-6, c.repair);
        EXPECT_NEAR(f.basInf, c.basInf, 1e-15);
        EXPECT_NEAR(f.nonBasBndInf, c.nonBasBndInf, 1e-15);
        EXPECT_NEAR(f.basicRc, c.basicRc, 1e-15);
        EXPECT_EQ(f.numSignViol, c.numSignViol);
        EXPECT_EQ(f.numRepaired, c.numRepaired);
        EXPECT_EQ(s.GetKx()[0], c.keyAfter);
        EXPECT_EQ(s.GetXx()[0], c.valueAfter);
        EXPECT_NEAR(f.objChange, c.objChange, 1e-15);
        EXPECT_EQ(f.residual, 0);
    }
}

// Residuals y - slack cost - dual and rc - (c - A^T dual); the status found on entry comes back
// (with its rays) without repair, and the caches are stale either way.
TYPED_TEST(SolMeasuresTest, DualResidualsAndStatus) {
    typedef TypeParam R;
    SolTestModel t(this->tools_);
    t.Build({Item(TvoBndLo, 0, 0, 0.5)}, {Item(TvoBndLo, 0, 0, 7)}, {{2}});
    for (bool repair : {false, true}) {
        Sol<R> s(&this->tools_);
        s.ExpandCons(1);
        s.ExpandVars(1);
        SetCons<R>(s, 0, TvoStaBa, 0, 4, 3);  // 4 - 0.5 - 3 = 0.5
        SetVar<R>(s, 0, TvoStaBa, 0, 1);      // 1 - (7 - 2 * 3) = 0
        s.SetSolStatus(TvoSolStatPrimInf);
        s.GetRayVars1()[0] = 9;
        SolTestPeer::KeyListValid(s) = true;
        const DualFigures f = Dual(this->tools_, t, s, 0.1, repair);
        EXPECT_NEAR(f.residual, 0.5, 1e-15);
        EXPECT_EQ(f.numResidual, 1);
        EXPECT_FALSE(SolTestPeer::KeyListValid(s));
        EXPECT_TRUE(s.IsDefined());
        EXPECT_EQ(s.GetSolStatus(), repair ? TvoSolStatUnk : TvoSolStatPrimInf);
        ASSERT_NE(s.GetRayVars1(), nullptr);
        EXPECT_EQ(s.GetRayVars1()[0], 9);
    }
}

// Plain and basis forms of the primal objective, and the dual objective by key.
TYPED_TEST(SolMeasuresTest, Objectives) {
    typedef TypeParam R;
    SolTestModel t(this->tools_);
    t.Build({Item(TvoBndRa, -1, 4, 1), Item(TvoBndFx, 2, 2, 0.5)},
            {Item(TvoBndRa, -2, 5, 2), Item(TvoBndRa, -3, 6, 3), Item(TvoBndRa, -4, 7, -1)},
            {{0, 0, 0}, {0, 0, 0}});
    Sol<R> s(&this->tools_);
    s.ExpandCons(2);
    s.ExpandVars(3);
    SetCons<R>(s, 0, TvoStaLo, 4, 10);
    SetCons<R>(s, 1, TvoStaBa, 2, 20);
    SetVar<R>(s, 0, TvoStaUp, 1, 100);
    SetVar<R>(s, 1, TvoStaBa, 5, 1000);
    SetVar<R>(s, 2, TvoStaFx, 2, 10000);
    s.ModifyBasisHead()[0] = 1;      // constraint 1
    s.ModifyBasisHead()[1] = 2 + 1;  // variable 1
    s.ModifyXb()[0] = 7;
    s.ModifyXb()[1] = 6;
    const int m = t.m, n = t.n;
    // 1*4 + 0.5*2 + 2*1 + 3*5 - 1*2
    EXPECT_NEAR(CalcSolPrimalObj(&this->tools_, m, n, t.cons, t.vars, s, false), 20, 1e-12);
    // xb: 0.5*7 + 3*6; non-basic: 1*4 + 2*1 - 1*2
    EXPECT_NEAR(CalcSolPrimalObj(&this->tools_, m, n, t.cons, t.vars, s, true), 25.5, 1e-12);
    // 10*(-1) + 100*5 + 10000*(-4); basic items add nothing
    EXPECT_NEAR(CalcSolDualObj(&this->tools_, m, n, t.cons, t.vars, s), -39510, 1e-9);
    EXPECT_NEAR(CalcSolDualObj(&this->tools_, m, n, t.cons, t.vars, t.a, s), -39510, 1e-9);
    EXPECT_NEAR(s.GetPrimalObj(m, n, t.cons, t.vars, 1.5), 21.5, 1e-12);
    EXPECT_NEAR(s.GetDualObj(m, n, t.cons, t.vars, 10), -39500, 1e-9);
}

// Changes still pending in the matrix, one of them turning an entry into 0, are seen by every
// column read: the first read merges them, the later ones read the merged columns in place.
TYPED_TEST(SolMeasuresTest, ResidualsSeePendingChangesInLaterColumns) {
    typedef TypeParam R;
    SolTestModel t(this->tools_);
    t.Build({Item(TvoBndFr, 0, 0), Item(TvoBndFr, 0, 0)},
            {Item(TvoBndFr, 0, 0, 10), Item(TvoBndFr, 0, 0, 20), Item(TvoBndFr, 0, 0, 5)},
            {{1, 2, 3}, {4, 5, 6}});
    t.a.ApiSetIJ(0, 1, 7.0, true);
    t.a.ApiSetIJ(1, 2, 0.0, true);  // A is now {{1, 7, 3}, {4, 5, 0}}
    Sol<R> s(&this->tools_);
    s.ExpandCons(2);
    s.ExpandVars(3);
    SetCons<R>(s, 0, TvoStaBa, 11, 1, 1);
    SetCons<R>(s, 1, TvoStaBa, 9.5, 2, 2);  // A xx = 9: residual 0.5
    SetVar<R>(s, 0, TvoStaBa, 1, 1);        // 10 - (1 + 8)
    SetVar<R>(s, 1, TvoStaBa, 1, 3);        // 20 - (7 + 10)
    SetVar<R>(s, 2, TvoStaBa, 1, 2.25);     // 5 - 3 = 2: residual 0.25
    for (int round = 0; round < 2; ++round) {
        const PrimalFigures p = Primal(this->tools_, t, s, 0.1);
        EXPECT_NEAR(p.residual, 0.5, 1e-12);
        EXPECT_EQ(p.numResidual, 1);
        const DualFigures d = Dual(this->tools_, t, s, 0.1, false);
        EXPECT_NEAR(d.residual, 0.25, 1e-12);
        EXPECT_EQ(d.numResidual, 1);
    }
    EXPECT_EQ(t.a.ApiGetNz(), 5);
}

// The verdict by rule, one variable at a time: the primal maxima, the dual infeasibilities of
// non-basic items and the wrong-sign duals of basic items count; invalid keys and the reduced costs
// of basic items do not. Each case is primal or dual clean on its other side.
TEST(SolWithinTolerancesTest, VerdictPerItem) {
    struct Case {
        TvoBoundKey bnd;
        TvoVarType type;
        TvoStatusKey key;
        double value, d;
        bool within;
    };
    const double inf = 1e30;
    const TvoVarType cont = TvoVarTypeCont;
    const Case cases[] = {
        // Primal, the item on [1, 3] (or the bound its key lacks at infinity), no reduced cost.
        {TvoBndLo, cont, TvoStaBa, 0.5, 0, false},
        {TvoBndUp, cont, TvoStaBa, 3 + 5e-7, 0, true},
        {TvoBndRa, cont, TvoStaBa, 2, 0, true},
        {TvoBndFr, cont, TvoStaSb, 1e-3, 0, false},
        {TvoBndLo, TvoVarTypeSemiCont, TvoStaSb, 1e-9, 0, true},
        {TvoBndLo, TvoVarTypeSemiInt, TvoStaBa, 0, 0, true},
        {TvoBndLo, TvoVarTypeSemiInt, TvoStaBa, 0.5, 0, false},
        {TvoBndUp, cont, TvoStaLo, 3, 0, true},  // invalid key only
        {TvoBndRa, cont, TvoStaUp, 2, 0, false},
        {TvoBndRa, cont, TvoStaFx, 0, 0, true},  // invalid key only
        {TvoBndFx, cont, TvoStaFx, 1 + 2e-6, 0, false},
        {TvoBndLo, cont, TvoStaUn, -100, 0, true},
        // Dual, the item at a valid value.
        {TvoBndLo, cont, TvoStaBa, 2, -0.5, false},
        {TvoBndFr, cont, TvoStaBa, 2, 0.3, false},
        {TvoBndUp, cont, TvoStaBa, 2, 5e-7, true},
        {TvoBndRa, cont, TvoStaBa, 2, -0.5, true},  // a basic item's reduced cost only
        {TvoBndUp, cont, TvoStaBa, 2, -0.5, true},
        {TvoBndLo, cont, TvoStaLo, 1, -0.2, false},
        {TvoBndLo, cont, TvoStaLo, 1, 0.2, true},
        {TvoBndUp, cont, TvoStaUp, 3, 0.2, false},
        {TvoBndFr, cont, TvoStaSb, 0, -0.2, false},
        {TvoBndFr, cont, TvoStaUn, 0, 5e-7, true},
        {TvoBndFx, cont, TvoStaFx, 1, 5, true},
    };
    Tools tools(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "bnd " << c.bnd << " key " << c.key << " value " << c.value << " d " << c.d);
        const double lo = c.bnd == TvoBndUp || c.bnd == TvoBndFr ? -inf : 1;
        const double up = c.bnd == TvoBndLo || c.bnd == TvoBndFr ? inf : c.bnd == TvoBndFx ? 1 : 3;
        SolTestModel t(tools);
        t.Build({}, {Item(c.bnd, lo, up, c.d, c.type)}, {});
        Sol<double> s(&tools);
        s.ExpandVars(1);
        SetVar(s, 0, c.key, c.value, c.d);
        EXPECT_EQ(SolWithinTolerances(&tools, t.m, t.n, t.cons, t.vars, t.a, s, 1e-6, 1e-6), c.within);
    }
    EXPECT_EQ(SolBlocks(tools), 0);
}

// Residuals on both sides, each against its own tolerance, over a matrix with changes pending
// (the first column read merges them); the status found on entry comes back, the values stay.
TEST(SolWithinTolerancesTest, ResidualsAgainstTheirOwnTolerance) {
    struct Case {
        double xs1, rc2;
        double primTol, dualTol;
        bool within;
    };
    const Case cases[] = {
        {9, 2, 1e-9, 1e-9, true},                                // exact
        {9.5, 2, 0.4, 1.0, false},                               // primal residual 0.5
        {9.5, 2, 0.6, 1e-9, true},  {9, 2.25, 1.0, 0.2, false},  // dual residual 0.25
        {9, 2.25, 1e-9, 0.3, true},
    };
    Tools tools(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "xs1 " << c.xs1 << " rc2 " << c.rc2);
        SolTestModel t(tools);
        // Ranged items: basic ones within their bounds, so only the residuals can fail.
        t.Build({Item(TvoBndRa, -100, 100), Item(TvoBndRa, -100, 100)},
                {Item(TvoBndRa, -10, 10, 10), Item(TvoBndRa, -10, 10, 20), Item(TvoBndRa, -10, 10, 5)},
                {{1, 2, 3}, {4, 5, 6}});
        t.a.ApiSetIJ(0, 1, 7.0, true);
        t.a.ApiSetIJ(1, 2, 0.0, true);  // A is now {{1, 7, 3}, {4, 5, 0}}
        Sol<double> s(&tools);
        s.ExpandCons(2);
        s.ExpandVars(3);
        SetCons(s, 0, TvoStaBa, 11.0, 1.0, 1.0);
        SetCons(s, 1, TvoStaBa, c.xs1, 2.0, 2.0);  // A xx = (11, 9)
        SetVar(s, 0, TvoStaBa, 1.0, 1.0);          // 10 - (1 + 8)
        SetVar(s, 1, TvoStaBa, 1.0, 3.0);          // 20 - (7 + 10)
        SetVar(s, 2, TvoStaBa, 1.0, c.rc2);        // 5 - 3 = 2
        s.SetSolStatus(TvoSolStatOpt);
        EXPECT_EQ(SolWithinTolerances(&tools, t.m, t.n, t.cons, t.vars, t.a, s, c.primTol, c.dualTol),
                  c.within);
        EXPECT_EQ(s.GetSolStatus(), TvoSolStatOpt);
        EXPECT_EQ(s.GetXs()[1], c.xs1);
        EXPECT_EQ(t.a.ApiGetNz(), 5);
    }
    EXPECT_EQ(SolBlocks(tools), 0);
}

// How far below the LP's objective a point inside the bounds can go through duals of the wrong
// sign: a non-basic item moves only away from its bound, a basic one either way, by as far as its
// bounds (a row's also its columns' bounds) allow. One row -100 <= x0 + x1 <= 4e9 over x0 in
// [-1000, 2e9] (basic at 1e9) and x1 in [0, 1e9] (at its lower bound); the row is basic at 1e9.
TEST(WrongSignAllowanceTest, DistancePerItemAndDirection) {
    struct Case {
        const char* what;
        TvoStatusKey rowKey;
        double y;
        TvoBoundKey x0Bnd;
        double d0, d1;
        double allowance;
    };
    const Case cases[] = {
        {"exact duals", TvoStaBa, 0, TvoBndRa, 0, 0, 0},
        {"basic row, dual rewards a fall to its lower side", TvoStaBa, 2.6e-7, TvoBndRa, 0, 0,
         2.6e-7 * (1e9 + 100)},
        {"basic row, dual rewards a rise to its columns' reach", TvoStaBa, -2.6e-7, TvoBndRa, 0, 0,
         2.6e-7 * (3e9 - 1e9)},
        {"row fixed by its status", TvoStaFx, 2.6e-7, TvoBndRa, 0, 0, 0},
        {"basic column, dual rewards a fall", TvoStaBa, 0, TvoBndRa, 1e-6, 0, 1e-6 * (1e9 + 1000)},
        {"basic column without the bound its dual rewards, left out", TvoStaBa, 0, TvoBndUp, 1e-6, 0, 0},
        {"basic row reaching its own lower side past a column without a bound", TvoStaBa, 2.6e-7, TvoBndUp, 0,
         0, 2.6e-7 * (1e9 + 100)},
        {"row at its lower side, wrong sign, up to its upper side past a column without a bound", TvoStaLo,
         -1e-3, TvoBndLo, 0, 0, 1e-3 * (4e9 - 1e9)},
        {"column at its lower bound, wrong sign", TvoStaBa, 0, TvoBndRa, 0, -0.5, 0.5 * 1e9},
        {"column at its lower bound, right sign", TvoStaBa, 0, TvoBndRa, 0, 0.5, 0},
    };
    Tools tools(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SolTestModel t(tools);
        const double lo0 = c.x0Bnd == TvoBndUp ? -1e30 : -1000;
        const double up0 = c.x0Bnd == TvoBndLo ? 1e30 : 2e9;
        t.Build({Item(TvoBndRa, -100, 4e9)}, {Item(c.x0Bnd, lo0, up0), Item(TvoBndRa, 0, 1e9)}, {{1, 1}});
        Matrix rows(tools, MemStatMatrix);
        rows.ApiTransposeCopy(t.a, true);
        Sol<double> s(&tools);
        s.ExpandCons(1);
        s.ExpandVars(2);
        SetCons(s, 0, c.rowKey, 1e9, c.y);
        SetVar(s, 0, TvoStaBa, 1e9, c.d0);
        SetVar(s, 1, TvoStaLo, 0.0, c.d1);
        const double a = WrongSignAllowance(t.m, t.n, t.cons, t.vars, rows, s);
        EXPECT_NEAR(a, c.allowance, 1e-9 * std::fmax(1.0, c.allowance));
    }
    EXPECT_EQ(SolBlocks(tools), 0);
}

TEST(WrongSignAllowanceTest, CarryingDualIsTheSmallestOfTheItemsPastTheSlack) {
    // Three wrong-signed items: the basic row (2.6e-7, allowing 2.6e-7 * (1e9 + 100)), column 0
    // (basic, 1e-12 towards its lower bound, allowing 1e-12 * (1e9 + 1000)) and column 1 (at its
    // lower bound, -0.5 towards its upper, allowing 0.5 * 1e9).
    Tools tools(nullptr);
    {
        SolTestModel t(tools);
        t.Build({Item(TvoBndRa, -100, 4e9)}, {Item(TvoBndRa, -1000, 2e9), Item(TvoBndRa, 0, 1e9)}, {{1, 1}});
        Matrix rows(tools, MemStatMatrix);
        rows.ApiTransposeCopy(t.a, true);
        Sol<double> s(&tools);
        s.ExpandCons(1);
        s.ExpandVars(2);
        SetCons(s, 0, TvoStaBa, 1e9, 2.6e-7);
        SetVar(s, 0, TvoStaBa, 1e9, 1e-12);
        SetVar(s, 1, TvoStaLo, 0.0, -0.5);
        auto carrying = [&](double slack, double least) {
            return WrongSignCarryingDual(t.m, t.n, t.cons, t.vars, rows, s, slack, least);
        };
        EXPECT_EQ(carrying(1.0, 0.0), 2.6e-7);
        EXPECT_EQ(carrying(1e-4, 0.0), 1e-12);
        EXPECT_EQ(carrying(1e-4, 1e-10), 2.6e-7);
        EXPECT_EQ(carrying(1e3, 0.0), 0.5);
        EXPECT_EQ(carrying(1e9, 0.0), INFINITY);
    }
    EXPECT_EQ(SolBlocks(tools), 0);
}

}  // namespace
}  // namespace tvo

// The CG/MIR generator's roundings on hand-made standard-form rows and the substitution of the
// aggregated rows' slacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "cuts/cuts.h"
#include "cuts/cutworkerfixture.h"
#include "support/testsupport.h"

namespace tvo {
namespace {

// Columns 0 and 1 integer, 2 continuous; row slots (one unless asked) for the slack tests.
struct RoundFixture {
    explicit RoundFixture(int rows = 1)
        : w(rows, 3), m0(&w.tools, rows, 0), m1(&w.tools, rows, 0), g(w.worker, m0, m1) {
        w.SetVar(0, TvoVarTypeInt, TvoBndRa, 0, 10);
        w.SetVar(1, TvoVarTypeInt, TvoBndRa, 0, 10);
        w.SetVar(2, TvoVarTypeCont, TvoBndRa, 0, 10);
    }
    // Sets the kind's record to vec <= up and returns it.
    CutsCgMirGenerator<double>::CutRecord& Set(CutsCgMirGeneratorCut kind, const std::vector<double>& val,
                                               double up) {
        auto& rec = kind == CutsCgMirGeneratorCutGmi   ? g.cutGmi
                    : kind == CutsCgMirGeneratorCutMir ? g.cutMir
                    : kind == CutsCgMirGeneratorCutCg  ? g.cutCg
                                                       : g.cutStCg;
        rec.vec.Clear();
        for (std::size_t j = 0; j < val.size(); ++j)
            if (val[j] != 0) rec.vec.AddIdx(static_cast<int>(j), val[j]);
        rec.key = TvoBndUp;
        rec.lo = 0;
        rec.up = up;
        return rec;
    }
    CutWorkerFixture w;
    SparseVector<double, false> m0, m1;
    CutsCgMirGenerator<double> g;
};

void ExpectRow(const CutsCgMirGenerator<double>::CutRecord& rec, const std::vector<double>& want, double up) {
    EXPECT_EQ(rec.key, TvoBndUp);
    EXPECT_EQ(rec.lo, -DBL_MAX);
    EXPECT_NEAR(rec.up, up, 1e-12);
    for (std::size_t j = 0; j < want.size(); ++j) {
        EXPECT_NEAR(rec.vec.Get(static_cast<int>(j)), want[j], 1e-12) << "column " << j;
        EXPECT_EQ(rec.vec.IsInVec(static_cast<int>(j)), want[j] != 0) << "column " << j;
    }
}

TEST(CutsRounding, Gmi) {
    RoundFixture f;
    auto& rec = f.Set(CutsCgMirGeneratorCutGmi, {0.3, 0.8, 0.5}, 2.4);
    f.g.DoGmiRounding();
    ExpectRow(rec, {-0.3, -0.2 * 2 / 3.0, -0.5}, -0.4);
    EXPECT_NEAR(rec.f0, 0.4, 1e-12);
    f.Set(CutsCgMirGeneratorCutGmi, {2, 0, -1.5}, 2.4);
    f.g.DoGmiRounding();
    ExpectRow(rec, {0, 0, -1.0}, -0.4);
    f.Set(CutsCgMirGeneratorCutGmi, {0.3}, 3);
    EXPECT_EQ(test::ExcCodeOf([&] { f.g.DoGmiRounding(); }), TvoRetPosBug);
    f.Set(CutsCgMirGeneratorCutGmi, {0.3}, 3 + 1e-5);
    EXPECT_EQ(test::ExcCodeOf([&] { f.g.DoGmiRounding(); }), -1);
    // Without aggregated rows the slack step only cleans a tiny right-hand side.
    f.Set(CutsCgMirGeneratorCutGmi, {-0.3}, 1e-17).f0 = 0.4;
    f.g.ConvertGmiSlacks();
    EXPECT_EQ(rec.up, 0);
    EXPECT_EQ(f.g.GetRet(CutsCgMirGeneratorCutGmi), CutGeneratorRetOk);
}

TEST(CutsRounding, Mir) {
    RoundFixture f;
    auto& rec = f.Set(CutsCgMirGeneratorCutMir, {1.5, 0, 0.3}, 2.7);
    f.g.DoMirRounding();
    ExpectRow(rec, {1, 0, 0}, 2);
    f.Set(CutsCgMirGeneratorCutMir, {1.5, 0, -0.3}, 2.7);
    f.g.DoMirRounding();
    ExpectRow(rec, {1, 0, -1}, 2);
    f.Set(CutsCgMirGeneratorCutMir, {2.8, 1.2, 0}, 3.5);
    f.g.DoMirRounding();
    ExpectRow(rec, {2.6, 1, 0}, 3);
    f.Set(CutsCgMirGeneratorCutMir, {2.8}, 4);
    EXPECT_EQ(test::ExcCodeOf([&] { f.g.DoMirRounding(); }), TvoRetPosBug);
}

// An integer entry within the tolerance below an integer is rounded as that integer, a little
// above the exact function's value; the side rises by the difference times the column's range,
// so that no point of the box the exact cut keeps is cut off. An entry -1.0000003 taken as -1
// without it made a cut that the substitutions turned into x <= 27 + 0.99999 y (x integer, y
// binary), which cut off an exact optimum at x = 28, y = 1.
TEST(CutsRounding, EntryRoundedUpToAnIntegerRaisesTheSideByItsGain) {
    struct Case {
        double a;
        double range;
        double mirGain;  // (F(n) - F(a)) range, F the exact MIR function, f0 = 0.3
        double gmiGain;  // (0 - G(a)) range, G(a) = -f0 (1 - f) / (1 - f0)
    };
    const double d = 3e-7;
    const std::vector<Case> cases = {
        {-1 - d, 1, d / 0.7, 0.3 * d / 0.7},
        {2 - d, 2, 2 * d / 0.7, 2 * 0.3 * d / 0.7},
        {2 + d, 1, 0, 0},  // above the integer both functions are exact
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        RoundFixture f;
        f.w.SetVar(0, TvoVarTypeInt, TvoBndRa, 0, c.range);
        auto& mir = f.Set(CutsCgMirGeneratorCutMir, {c.a}, 2.3);
        f.g.DoMirRounding();
        EXPECT_EQ(mir.vec.Get(0), std::round(c.a)) << "the tolerance keeps the integer";
        EXPECT_NEAR(mir.up, 2 + c.mirGain, 1e-15);
        auto& gmi = f.Set(CutsCgMirGeneratorCutGmi, {c.a}, 2.3);
        f.g.DoGmiRounding();
        EXPECT_NEAR(gmi.up, -0.3 + c.gmiGain, 1e-15);
    }
}

TEST(CutsRounding, Cg) {
    RoundFixture f;
    auto& rec = f.Set(CutsCgMirGeneratorCutCg, {2.5, 1.7, 0.4}, 4.9);
    f.g.DoCgRounding();
    EXPECT_EQ(f.g.GetRet(CutsCgMirGeneratorCutCg), CutGeneratorRetOk);
    ExpectRow(rec, {2, 1, 0}, 4);
    f.Set(CutsCgMirGeneratorCutCg, {2.5, 0.3, -0.4}, 4.9);
    f.g.DoCgRounding();
    EXPECT_EQ(f.g.GetRet(CutsCgMirGeneratorCutCg), CutGeneratorRetContNeg);
}

TEST(CutsRounding, StrengthenedCg) {
    struct Case {
        double a, up;
        bool continuous;
        double want;
        CutGeneratorRet ret;
    };
    const std::vector<Case> cases = {
        {1.3, 3.4, false, 1, CutGeneratorRetOk},   {1.9, 3.4, false, 1 + 2 / 3.0, CutGeneratorRetOk},
        {0.8, 2.5, false, 0.5, CutGeneratorRetOk}, {0.95, 2.9, false, 0.5, CutGeneratorRetOk},
        {0.2, 3.4, false, 0, CutGeneratorRetOk},   {-0.1, 3.4, true, 0, CutGeneratorRetContNeg},
        {0.7, 3.4, true, 0, CutGeneratorRetOk},
    };
    for (const Case& c : cases) {
        RoundFixture f;
        auto& rec =
            f.Set(CutsCgMirGeneratorCutStCg, {c.continuous ? 0 : c.a, 0, c.continuous ? c.a : 0}, c.up);
        f.g.DoStCgRounding();
        EXPECT_EQ(f.g.GetRet(CutsCgMirGeneratorCutStCg), c.ret) << c.a;
        EXPECT_EQ(rec.up, std::floor(c.up));
        if (c.ret == CutGeneratorRetOk) {
            const int j = c.continuous ? 2 : 0;
            EXPECT_NEAR(rec.vec.Get(j), c.want, 1e-12) << c.a;
            EXPECT_EQ(rec.vec.IsInVec(j), c.want != 0) << c.a;
        }
    }
}

TEST(CutsRounding, StrengthenedCgRoundsARowOneWayWhateverTheColumnRanges) {
    // Right-hand sides summed from terms near 1e6 come out a few 1e-9 short of the exact one.
    // The rounding of such a row must equal the exact row's: with f0 just below 1/2 a tolerance
    // taken per column (finer for the wide one) gave the wide column k = 2 and the narrow one
    // k = 1, and with f0 just below 0.6 an entry 6e-9 above f0 rose a step; both cut off integer
    // points of the exact row (seen with big-M rows and bounds -1000..1000).
    struct Case {
        double up, exactUp;
        std::vector<double> a;
    };
    const std::vector<Case> cases = {
        {2.5 - 2.2e-9, 2.5, {0.75, 0.75, 0}},
        {2.6 - 5.9e-9, 2.6, {0.6 - 1e-13, 1.3, 0}},
    };
    for (const Case& c : cases) {
        std::vector<double> want(3), got(3);
        for (const bool exact : {true, false}) {
            RoundFixture f;
            f.w.SetVar(0, TvoVarTypeInt, TvoBndRa, 0, 1000);
            auto& rec = f.Set(CutsCgMirGeneratorCutStCg, c.a, exact ? c.exactUp : c.up);
            f.g.DoStCgRounding();
            ASSERT_EQ(f.g.GetRet(CutsCgMirGeneratorCutStCg), CutGeneratorRetOk);
            EXPECT_EQ(rec.up, std::floor(c.exactUp));
            for (int j = 0; j < 3; ++j) (exact ? want : got)[j] = rec.vec.Get(j);
        }
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(got[j], want[j], 1e-9) << "up " << c.up << " column " << j;
    }
}

TEST(CutsRounding, CgSlacks) {
    // An integral row x0 + x1 <= 1.5 used with multiplier 0.5 contributes nothing.
    {
        RoundFixture f;
        f.w.SetCons(0, TvoBndUp, 0, 1.5, {0, 1}, {1, 1});
        f.w.BuildMatrices();
        f.w.prop.Init(f.w.globalCons, f.w.globalVars);
        ASSERT_TRUE(f.w.prop.IsRowIntegral(0));
        f.m1.AddIdx(0, 0.5);
        f.g.CreateBase(1);
        ASSERT_EQ(f.g.aggrRows1.size_, 1);
        auto& rec = f.Set(CutsCgMirGeneratorCutCg, {1, 0, 0}, 1);
        f.g.ConvertCgSlacks();
        EXPECT_EQ(f.g.GetRet(CutsCgMirGeneratorCutCg), CutGeneratorRetOk);
        EXPECT_EQ(rec.vec.size_, 1);
        EXPECT_EQ(rec.up, 1);
    }
    // A non-integral row whose slack enters negatively ends the cut.
    {
        RoundFixture f;
        f.w.SetCons(0, TvoBndUp, 0, 3, {0, 2}, {1, 0.5});
        f.w.BuildMatrices();
        f.m1.AddIdx(0, -1);
        f.g.aggrRows1.AddIdx(0);
        f.g.aggrSide1.AddIdx(0, 1);
        f.Set(CutsCgMirGeneratorCutCg, {1, 0, 0}, 1);
        f.g.ConvertCgSlacks();
        EXPECT_EQ(f.g.GetRet(CutsCgMirGeneratorCutCg), CutGeneratorRetContSlackNeg);
    }
}

TEST(CutsRounding, GmiSlackIsSubstitutedByItsRow) {
    // Row x0 + 0.5 x2 <= 3 (not integral) at its upper side with weight 1: its slack s = 3 - x0 -
    // 0.5 x2 gets the continuous GMI coefficient -1, so the cut -0.5 x1 <= -0.4 becomes
    // -0.5 x1 + x0 + 0.5 x2 <= 2.6.
    RoundFixture f;
    f.w.SetCons(0, TvoBndUp, 0, 3, {0, 2}, {1, 0.5});
    f.w.BuildMatrices();
    f.m0.AddIdx(0, 1);
    f.g.aggrRows0.AddIdx(0);
    f.g.aggrSide0.AddIdx(0, 1);
    auto& rec = f.Set(CutsCgMirGeneratorCutGmi, {0, -0.5, 0}, -0.4);
    rec.f0 = 0.4;
    f.g.ConvertGmiSlacks();
    EXPECT_EQ(f.g.GetRet(CutsCgMirGeneratorCutGmi), CutGeneratorRetOk);
    EXPECT_NEAR(rec.vec.Get(0), 1, 1e-15);
    EXPECT_NEAR(rec.vec.Get(1), -0.5, 1e-15);
    EXPECT_NEAR(rec.vec.Get(2), 0.5, 1e-15);
    EXPECT_NEAR(rec.up, 2.6, 1e-15);
}

TEST(CutsRounding, IntegralityToleranceShrinksWithTheRange) {
    // A coefficient 5e-7 short of an integer is integral within the tolerance 1e-6; taking it as
    // integral moves the term by 5e-7 times the value, harmless on a column of range 10, but on a
    // range of 1e9 (the slack of a row with entries near 1e9) the cut would cut off feasible
    // points by hundreds.
    struct Case {
        double range;
        double a;
        double want;  // the MIR coefficient
    };
    const std::vector<Case> cases = {
        {10, 3 - 5e-8, 3},                            // 5e-8 * 10 is within the tolerance
        {1e9, 3 - 5e-8, 2 + (1 - 5e-8 - 0.5) / 0.5},  // 5e-8 * 1e9 = 50 is not
        {1e9, 3, 3},                                  // an exact integer stays one
    };
    for (const Case& c : cases) {
        RoundFixture f;
        f.w.SetVar(0, TvoVarTypeInt, TvoBndRa, 0, c.range);
        auto& rec = f.Set(CutsCgMirGeneratorCutMir, {c.a, 0, 0}, 2.5);
        f.g.DoMirRounding();
        ASSERT_EQ(f.g.GetRet(CutsCgMirGeneratorCutMir), CutGeneratorRetOk);
        EXPECT_NEAR(rec.vec.Get(0), c.want, 1e-12) << "range " << c.range;
    }
    // The GMI slack coefficient of the integral row 1e9 x0 + 1e9 x1 <= 1e9 entered with weight
    // 1 - 5e-7: the slack spans [0, 1e9], so its fraction 1 - 5e-7 (above f0 = 0.4) must give the
    // coefficient -(0.4 / 0.6) * 5e-7, substituted by the row as +1e9 * (0.4 / 0.6) * 5e-7 on x0
    // and x1. Taken as integral it would vanish, and the cut would cut off x0 = x1 = 0.
    for (const double big : {1e9, 1.0}) {
        RoundFixture f;
        f.w.SetCons(0, TvoBndUp, 0, big, {0, 1}, {big, big});
        f.w.BuildMatrices();
        f.w.prop.Init(f.w.globalCons, f.w.globalVars);
        ASSERT_TRUE(f.w.prop.IsRowIntegral(0));
        const double w = 1 - 5e-7;
        f.m0.AddIdx(0, w);
        f.g.aggrRows0.AddIdx(0);
        f.g.aggrSide0.AddIdx(0, 1);
        auto& rec = f.Set(CutsCgMirGeneratorCutGmi, {0, 0, -0.5}, -0.4);
        rec.f0 = 0.4;
        f.g.ConvertGmiSlacks();
        ASSERT_EQ(f.g.GetRet(CutsCgMirGeneratorCutGmi), CutGeneratorRetOk);
        if (big > 1) {
            const double c = big * (0.4 / 0.6) * 5e-7;
            EXPECT_NEAR(rec.vec.Get(0), c, 1e-6 * c);
            EXPECT_NEAR(rec.vec.Get(1), c, 1e-6 * c);
            EXPECT_NEAR(rec.up, -0.4 + c, 1e-6 * c);
        } else {
            // On x0 + x1 <= 1 (scaled to 1, slack range 1) the slack counts as integral; the
            // side rises by the coefficient it would have had times the slack's range.
            EXPECT_FALSE(rec.vec.IsInVec(0));
            EXPECT_NEAR(rec.up, -0.4 + (0.4 / 0.6) * 5e-7, 1e-15);
        }
    }
}

TEST(CutsRounding, SlackJustBelowZeroKeepsItsDigits) {
    // The big-M row x0 - 9e4 x1 <= 0 (x0 integer in 0..668, x1 binary) entered with weight -1/9e4
    // and f0 = 668/9e4, as a tableau row of a generated program gave them. Its integral slack's
    // coefficient lies just below 0; taken through the fraction it cancels down from 1 with only
    // its last digits left, and the substitution's entry 9e4 made the MIR cut x0 <= 667.9999999 x1
    // of the valid x0 <= 668 x1, which cuts off the point x0 = 668, x1 = 1 that an optimum held.
    const double f0 = 668 / 9e4;
    for (const CutsCgMirGeneratorCut kind : {CutsCgMirGeneratorCutMir, CutsCgMirGeneratorCutGmi}) {
        RoundFixture f;
        f.w.SetVar(0, TvoVarTypeInt, TvoBndRa, 0, 668);
        f.w.SetVar(1, TvoVarTypeInt, TvoBndRa, 0, 1);
        f.w.SetCons(0, TvoBndUp, 0, 0, {0, 1}, {1, -9e4});
        f.w.BuildMatrices();
        f.w.prop.Init(f.w.globalCons, f.w.globalVars);
        ASSERT_TRUE(f.w.prop.IsRowIntegral(0));
        f.m0.AddIdx(0, -1 / 9e4);
        f.g.aggrRows0.AddIdx(0);
        f.g.aggrSide0.AddIdx(0, 1);
        const bool mir = kind == CutsCgMirGeneratorCutMir;
        // The MIR row rounded to x1 <= 0; the GMI one keeps only its side -f0.
        auto& rec = f.Set(kind, {0, mir ? 1.0 : 0.0, 0}, mir ? 0 : -f0);
        rec.f0 = f0;
        if (mir)
            f.g.ConvertMirSlacks();
        else
            f.g.ConvertGmiSlacks();
        ASSERT_EQ(f.g.GetRet(kind), CutGeneratorRetOk);
        const double a0 = rec.vec.Get(0);
        const double a1 = rec.vec.Get(1);
        // The slack's exact coefficient: -1/(9e4 (1 - f0)) for MIR, f0/(1 - f0) times the weight
        // for GMI; x0 takes its negation.
        const double exact = mir ? 1 / (9e4 - 668) : f0 / (1 - f0) / 9e4;
        EXPECT_NEAR(a0, exact, 1e-14 * exact);
        if (mir) {
            EXPECT_NEAR(-a1 / a0, 668, 1e-10);
            EXPECT_LE(668 * a0 + a1, 1e-15);
            EXPECT_EQ(rec.up, 0);
        }
    }
}

TEST(CutsRounding, NegativeEntryNearZeroIsCancelledByItsSlack) {
    // The row 1e-8 x0 + x1 <= 2.5 (not integral: its slack is continuous) entered with weight
    // -0.3: -3e-9 x0 - 0.3 x1 <= -0.75 with f0 = 0.25, x0's entry within the tolerance of 0 (range
    // 10). Substituting the slack cancels x1 and x0 exactly when x0 is rounded as the negative
    // entry it is; taken as 0, the slack's share 4e-9 x0 (1e-9 x0 for GMI) <= 0 was left alone,
    // which scales to x0 <= 0 and cuts off every integer point of the row with x0 > 0.
    for (const CutsCgMirGeneratorCut kind : {CutsCgMirGeneratorCutMir, CutsCgMirGeneratorCutGmi}) {
        RoundFixture f;
        f.w.SetCons(0, TvoBndUp, 0, 2.5, {0, 1}, {1e-8, 1});
        f.w.BuildMatrices();
        f.m0.AddIdx(0, -0.3);
        f.g.aggrRows0.AddIdx(0);
        f.g.aggrSide0.AddIdx(0, 1);
        const bool mir = kind == CutsCgMirGeneratorCutMir;
        auto& rec = f.Set(kind, {-3e-9, -0.3, 0}, -0.75);
        if (mir) {
            f.g.DoMirRounding();
            f.g.ConvertMirSlacks();
        } else {
            f.g.DoGmiRounding();
            f.g.ConvertGmiSlacks();
        }
        ASSERT_EQ(f.g.GetRet(kind), CutGeneratorRetOk);
        // The cut measured against its largest coefficient, as its scaling would make it.
        double norm = 0;
        for (int p = 0; p < rec.vec.size_; ++p) norm = std::max(norm, std::fabs(rec.vec.items_[p].val));
        const double unit = norm > 0 ? 1 / norm : 1;
        for (int x0 = 0; x0 <= 10; ++x0)
            for (int x1 = 0; x1 <= 2; ++x1) {
                const double act = rec.vec.Get(0) * x0 + rec.vec.Get(1) * x1;
                EXPECT_LE((act - rec.up) * unit, 1e-6)
                    << (mir ? "MIR" : "GMI") << " at x0 = " << x0 << ", x1 = " << x1;
            }
    }
}

TEST(CutsRounding, StrengthenedCgRoundsAnEntryJustBelowAnIntegerFromTheFloorBelow) {
    // Standard-form rows tight at x0 = x1 = 1 (binaries), x0's entry within the tolerance below
    // an integer n and x1's fraction as little above f0. The strengthened rounding steps by
    // 1 / (k + 1) where the fraction passes f0 and drops back to n only at n itself, so x0 must
    // round from n - 1 (to n - 1 / (k + 1)): taken as n, x1's step alone cut off the point. The
    // first row is a generated flow program's, x0's entry and the side shifted by the variable
    // bound x2 >= 2 - 2 x0 of the continuous x2, which the rounding drops.
    struct Case {
        std::vector<double> a;
        double up;
        int range1;  // x1 in 0..range1
    };
    const std::vector<Case> cases = {
        {{-2.0000008005712875, 2.0014282191772046, 4.0028564383544095e-07}, 0.0014274186059171079, 1},
        {{-1 - 5e-7, 1.4 + 5e-7, 0}, 0.4, 1},
        {{1 - 5e-7, 0.4 + 5e-7, 0}, 1.4, 1},
        // n = 0: x0's entry the share of a variable bound, x1's just above a small f0 (k large),
        // the first case another generated flow program's.
        {{-7.5123484227198469e-07, 0.0016464563626460995, 1.2520580704533077e-07}, 0.0016457051278038275, 1},
        {{-5e-7, 0.1 + 5e-7, 0}, 0.1, 1},
        {{-4e-7, 0.02 + 4e-7, 0}, 0.02, 5},
    };
    for (const Case& c : cases) {
        RoundFixture f;
        f.w.SetVar(0, TvoVarTypeInt, TvoBndRa, 0, 1);
        f.w.SetVar(1, TvoVarTypeInt, TvoBndRa, 0, c.range1);
        auto& rec = f.Set(CutsCgMirGeneratorCutStCg, c.a, c.up);
        f.g.DoStCgRounding();
        ASSERT_EQ(f.g.GetRet(CutsCgMirGeneratorCutStCg), CutGeneratorRetOk);
        EXPECT_FALSE(rec.vec.IsInVec(2));
        // Every integer point of the row (x2 = 0 is its best) satisfies the cut, measured in
        // steps of its largest coefficient.
        double norm = 0;
        for (int p = 0; p < rec.vec.size_; ++p) norm = std::max(norm, std::fabs(rec.vec.items_[p].val));
        const double unit = norm > 0 ? 1 / norm : 1;
        for (int x0 = 0; x0 <= 1; ++x0)
            for (int x1 = 0; x1 <= c.range1; ++x1) {
                if (c.a[0] * x0 + c.a[1] * x1 > c.up + 1e-12) continue;
                const double act = rec.vec.Get(0) * x0 + rec.vec.Get(1) * x1;
                EXPECT_LE((act - rec.up) * unit, 1e-6)
                    << "up " << c.up << " at x0 = " << x0 << ", x1 = " << x1;
            }
    }
}

TEST(CutsRounding, CgNegativeEntryNearZeroTakesItsFloor) {
    // Rows over three binaries whose point x = (1, 1, 1) is the only one that meets them, and only
    // through the entries of x1 and x2 within the tolerance of 0: 8e-7 each, 1.6e-6 together,
    // where the row passes its side by 1.2e-6 without them. Taken as 0, the rounding left the
    // cut -0.5 x0 <= -1 (strengthened CG, the row a generated program's root aggregated after
    // its restart) and x0 <= 0 (CG), which both cut the point off.
    struct Case {
        CutsCgMirGeneratorCut kind;
        std::vector<double> a;
        double up;
    };
    const std::vector<Case> cases = {
        {CutsCgMirGeneratorCutStCg, {-0.4999988, -8e-7, -8e-7}, -0.5},
        {CutsCgMirGeneratorCutStCg, {1, -8e-7, -8e-7}, 1 - 1.2e-6},
        {CutsCgMirGeneratorCutCg, {1, -8e-7, -8e-7}, 1 - 1.2e-6},
    };
    for (const Case& c : cases) {
        const bool cg = c.kind == CutsCgMirGeneratorCutCg;
        RoundFixture f;
        for (int j = 0; j < 3; ++j) f.w.SetVar(j, TvoVarTypeBin, TvoBndRa, 0, 1);
        auto& rec = f.Set(c.kind, c.a, c.up);
        if (cg)
            f.g.DoCgRounding();
        else
            f.g.DoStCgRounding();
        ASSERT_EQ(f.g.GetRet(c.kind), CutGeneratorRetOk);
        int feasible = 0;
        for (int x0 = 0; x0 <= 1; ++x0)
            for (int x1 = 0; x1 <= 1; ++x1)
                for (int x2 = 0; x2 <= 1; ++x2) {
                    if (c.a[0] * x0 + c.a[1] * x1 + c.a[2] * x2 > c.up) continue;
                    ++feasible;
                    const double act = rec.vec.Get(0) * x0 + rec.vec.Get(1) * x1 + rec.vec.Get(2) * x2;
                    EXPECT_LE(act, rec.up + 1e-9) << (cg ? "CG" : "StCg") << " row " << c.a[0] << ", " << c.up
                                                  << " at x = (" << x0 << ", " << x1 << ", " << x2 << ")";
                }
        EXPECT_GT(feasible, 0) << c.a[0] << ", " << c.up;
    }
}

TEST(CutsRounding, CgEntriesRoundedUpRaiseTheSideBeforeItsFloor) {
    // Each integer entry within the tolerance below 1 is rounded up to 1; the side's floor with
    // its tolerance covers one such entry, not three. The point x = (1, 1, 1) over binaries meets
    // both rows below, which lie 1.8e-6 under their sides there, and must meet their cuts.
    // Columns alone: (1 - 6e-7) (x0 + x1 + x2) <= 3 - 1.79e-6.
    {
        RoundFixture f;
        for (int j = 0; j < 3; ++j) f.w.SetVar(j, TvoVarTypeBin, TvoBndRa, 0, 1);
        const double a = 1 - 6e-7;
        auto& rec = f.Set(CutsCgMirGeneratorCutCg, {a, a, a}, 3 - 1.79e-6);
        f.g.DoCgRounding();
        ASSERT_EQ(f.g.GetRet(CutsCgMirGeneratorCutCg), CutGeneratorRetOk);
        EXPECT_GE(rec.up, 3) << "x0 + x1 + x2 <= 2 cuts off x = (1, 1, 1)";
    }
    // One column and the slacks of the integral rows x0 <= 1 and x1 <= 1, all with weight
    // 1 - 6e-7: (1 - 6e-7) (x2 + (1 - x0) + (1 - x1)) <= 3 - 1.79e-6, met at x = (0, 0, 1).
    {
        RoundFixture f(2);
        for (int j = 0; j < 3; ++j) f.w.SetVar(j, TvoVarTypeBin, TvoBndRa, 0, 1);
        f.w.SetCons(0, TvoBndUp, 0, 1, {0}, {1});
        f.w.SetCons(1, TvoBndUp, 0, 1, {1}, {1});
        f.w.BuildMatrices();
        f.w.prop.Init(f.w.globalCons, f.w.globalVars);
        const double a = 1 - 6e-7;
        for (int r = 0; r < 2; ++r) {
            ASSERT_TRUE(f.w.prop.IsRowIntegral(r));
            f.m1.AddIdx(r, a);
            f.g.aggrRows1.AddIdx(r);
            f.g.aggrSide1.AddIdx(r, 1);
        }
        auto& rec = f.Set(CutsCgMirGeneratorCutCg, {0, 0, a}, 3 - 1.79e-6);
        f.g.DoCgRounding();
        f.g.ConvertCgSlacks();
        ASSERT_EQ(f.g.GetRet(CutsCgMirGeneratorCutCg), CutGeneratorRetOk);
        EXPECT_LE(rec.vec.Get(2), rec.up + 1e-9)
            << "the cut " << rec.vec.Get(0) << " x0 + " << rec.vec.Get(1) << " x1 + " << rec.vec.Get(2)
            << " x2 <= " << rec.up << " cuts off x = (0, 0, 1)";
    }
}

}  // namespace
}  // namespace tvo

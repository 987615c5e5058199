// The CG/MIR generator's standard form and the way back: fixed and free columns, the CG mode's
// missing bounds, the bound choice, the repair of the right-hand side and round trips with simple
// and variable bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "cuts/cuts.h"
#include "cuts/cutworkerfixture.h"
#include "tools/helperbounds.h"

namespace tvo {
namespace {

struct StdFormFixture {
    explicit StdFormFixture(int vars)
        : w(1, vars), m0(&w.tools, 1, 0), m1(&w.tools, 1, 0), g(w.worker, m0, m1) {}
    // Sets the row vec <= up (key Up, lo 0) in the generator's GMI record.
    SparseVector<double, false>& Row(const std::vector<int>& idx, const std::vector<double>& val) {
        SparseVector<double, false>& v = g.GetCut(CutsCgMirGeneratorCutGmi);
        v.Clear();
        for (std::size_t p = 0; p < idx.size(); ++p) v.AddIdx(idx[p], val[p]);
        return v;
    }
    CutGeneratorRet Convert(SparseVector<double, false>& v, double& up, bool cgMode, bool randomize) {
        bool isLocal = false, convOut = false;
        return g.ConvertStandardForm(v, key, lo, up, isLocal, convOut, false, cgMode, randomize);
    }
    CutWorkerFixture w;
    SparseVector<double, false> m0, m1;
    CutsCgMirGenerator<double> g;
    char key = TvoBndUp;
    double lo = 0;
};

TEST(CutsStandardForm, FixedColumnsGoIntoTheSides) {
    struct Case {
        double up;
        CutGeneratorRet want;
    };
    for (const Case& c : {Case{5.5, CutGeneratorRetOk}, Case{5.0, CutGeneratorRetBadFrac},
                          Case{5.995, CutGeneratorRetBadFrac}}) {
        StdFormFixture f(2);
        f.w.SetVar(0, TvoVarTypeInt, TvoBndFx, 1, 1);
        f.w.SetVar(1, TvoVarTypeCont, TvoBndFx, 1, 1);
        SparseVector<double, false>& v = f.Row({0, 1}, {2, 3});
        double up = c.up;
        EXPECT_EQ(f.Convert(v, up, false, false), c.want) << c.up;
        EXPECT_EQ(v.size_, 0);
        EXPECT_NEAR(up, c.up - 5, 1e-15);
    }
}

TEST(CutsStandardForm, MissingBoundsAreRefused) {
    struct Case {
        const char* name;
        char key;
        double a;
        bool cgMode;
        CutGeneratorRet want;
    };
    const std::vector<Case> cases = {
        {"free continuous", TvoBndFr, 1, false, CutGeneratorRetFreeVar},
        {"free continuous in CG mode", TvoBndFr, -1, true, CutGeneratorRetFreeVar},
        {"CG: a > 0 without lower bound", TvoBndUp, 1, true, CutGeneratorRetContNoBound},
        {"CG: a < 0 with only a lower bound", TvoBndLo, -1, true, CutGeneratorRetContNoBound},
        {"CG: a < 0 without lower bound", TvoBndUp, -1, true, CutGeneratorRetOk},
        {"CG: a > 0 with only a lower bound", TvoBndLo, 1, true, CutGeneratorRetOk},
        {"MIR: a > 0 without lower bound", TvoBndUp, 1, false, CutGeneratorRetOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StdFormFixture f(2);
        f.w.SetVar(0, TvoVarTypeCont, c.key, 0, 0);
        SparseVector<double, false>& v = f.Row({0}, {c.a});
        double up = 0.5;
        EXPECT_EQ(f.Convert(v, up, c.cgMode, false), c.want);
    }
}

TEST(CutsStandardForm, BinaryAtOneHalfTakesTheTieRuleOrTheFirstFlip) {
    for (bool randomize : {false, true}) {
        StdFormFixture f(2);
        f.w.SetVar(0, TvoVarTypeBin, TvoBndRa, 0, 1);
        f.w.SetValue(0, 0.5);
        f.w.lpSol.ModifyKx()[0] = TvoStaLo;
        SparseVector<double, false>& v = f.Row({0}, {1});
        double up = 0.7;
        ASSERT_EQ(f.Convert(v, up, false, randomize), CutGeneratorRetOk);
        // Lower: x = x' (0.7 stays); upper: x = 1 - x', so -x' <= -0.3.
        EXPECT_DOUBLE_EQ(v.Get(0), randomize ? -1 : 1) << randomize;
        EXPECT_NEAR(up, randomize ? -0.3 : 0.7, 1e-15) << randomize;
    }
}

TEST(CutsStandardForm, BoundsMovedBetweenConversionsAreSeenOnceForgotten) {
    // x0 integer at 3.2 goes to its lower bound: 0 first, then 3 after the bound moved, which a
    // generator that still held the first choice would miss.
    for (bool viaReset : {false, true}) {
        SCOPED_TRACE(viaReset ? "Reset" : "ForgetColumns");
        StdFormFixture f(1);
        f.w.SetVar(0, TvoVarTypeInt, TvoBndRa, 0, 10);
        f.w.SetValue(0, 3.2);
        double up = 5.5;
        ASSERT_EQ(f.Convert(f.Row({0}, {1}), up, false, false), CutGeneratorRetOk);
        EXPECT_NEAR(up, 5.5, 1e-15);
        f.w.SetVar(0, TvoVarTypeInt, TvoBndRa, 3, 10);
        if (viaReset)
            f.g.Reset();
        else
            f.g.ForgetColumns();
        up = 5.5;
        ASSERT_EQ(f.Convert(f.Row({0}, {1}), up, false, false), CutGeneratorRetOk);
        EXPECT_NEAR(up, 2.5, 1e-15);
    }
}

TEST(CutsStandardForm, RightHandSideNearAnIntegerIsScaled) {
    StdFormFixture f(1);
    f.w.SetVar(0, TvoVarTypeInt, TvoBndRa, 0, 10);
    f.w.SetValue(0, 0);
    SparseVector<double, false>& v = f.Row({0}, {1});
    double up = 3.995;
    ASSERT_EQ(f.Convert(v, up, false, false), CutGeneratorRetOk);
    EXPECT_NEAR(up, 0.5, 1e-15);
    EXPECT_NEAR(v.Get(0), 0.5 / 3.995, 1e-15);
    EXPECT_NEAR(f.g.scale, 0.5 / 3.995, 1e-15);
}

TEST(CutsStandardForm, RightHandSideRepairedByAFlip) {
    // x0 integer in [0, 1] at 0.4: flipping it moves up from 2.0 to 1.5 (fraction 0.5).
    StdFormFixture f(2);
    f.w.SetVar(0, TvoVarTypeInt, TvoBndRa, 0, 1);
    f.w.SetValue(0, 0.4);
    SparseVector<double, false>& v = f.Row({0}, {0.5});
    double up = 2.0;
    ASSERT_EQ(f.Convert(v, up, false, false), CutGeneratorRetOk);
    EXPECT_NEAR(up, 1.5, 1e-15);
    EXPECT_DOUBLE_EQ(v.Get(0), -0.5);
    EXPECT_EQ(f.g.scale, 1);
    // The way back undoes the flipped record: 0.5 x0 <= 2 again.
    ASSERT_EQ(f.g.ConvertBack(v, f.key, f.lo, up), CutGeneratorRetOk);
    EXPECT_DOUBLE_EQ(v.Get(0), 0.5);
    EXPECT_NEAR(up, 2.0, 1e-15);
}

TEST(CutsStandardForm, ConvertBackOnAnEmptyCut) {
    StdFormFixture f(1);
    SparseVector<double, false>& v = f.Row({}, {});
    double up = 1;
    EXPECT_EQ(f.g.ConvertBack(v, f.key, f.lo, up), CutGeneratorRetEmpty);
}

TEST(CutsStandardForm, NodeBoundTighterThanTheGlobalOneMakesTheRowLocal) {
    // Global [0, 10], node LP [2, 5], x = 2.2: the node's lower bound (kind 1) is used.
    StdFormFixture f(1);
    f.w.SetVar(0, TvoVarTypeCont, TvoBndRa, 0, 10);
    f.w.lpVars.SetLoI(0, 2);
    f.w.lpVars.SetUpI(0, 5);
    f.w.SetValue(0, 2.2);
    SparseVector<double, false>& v = f.Row({0}, {1.5});
    double up = 6.5;
    bool isLocal = false, convOut = false;
    ASSERT_EQ(f.g.ConvertStandardForm(v, f.key, f.lo, up, isLocal, convOut, false, false, false),
              CutGeneratorRetOk);
    EXPECT_TRUE(isLocal);
    EXPECT_TRUE(convOut) << "2.2 lies strictly inside [2, 5]";
    EXPECT_NEAR(up, 3.5, 1e-15);
    EXPECT_EQ(f.g.work0[0], -2) << "lower bound of kind 1";
    // In problem space the same row takes the global bound.
    f.g.SetIntPrm(2, 0);
    SparseVector<double, false>& v2 = f.Row({0}, {1.5});
    up = 6.5;
    isLocal = false;
    ASSERT_EQ(f.g.ConvertStandardForm(v2, f.key, f.lo, up, isLocal, convOut, false, false, false),
              CutGeneratorRetOk);
    EXPECT_FALSE(isLocal);
    EXPECT_NEAR(up, 6.5, 1e-15);
    EXPECT_EQ(f.g.work0[0], -1);
}

TEST(CutsStandardForm, ColumnFixedByItsVariableBoundEntersTheSideAtItsFixedValue) {
    // x0 in [-2, 0] with x0 >= 2 x1 - 2, and x1 binary fixed at 1 after the LP point x1 = 0.2,
    // x0 = -1.6 was found: the variable bound is the closest one there, and with x1 fixed it
    // holds x0 at 0, the value the side must take, not the -1.6 of the stale point.
    for (int lpSpace = 0; lpSpace < 2; ++lpSpace) {
        StdFormFixture f(3);
        f.g.SetIntPrm(2, lpSpace);
        f.g.SetDbPrm(6, 0);
        f.g.SetDbPrm(7, 1);
        f.w.SetVar(0, TvoVarTypeCont, TvoBndRa, -2, 0);
        f.w.SetVar(1, TvoVarTypeBin, TvoBndFx, 1, 1);
        f.w.SetVar(2, TvoVarTypeInt, TvoBndRa, 0, 3);
        f.w.SetValue(0, -1.6);
        f.w.SetValue(1, 0.2);
        f.w.SetValue(2, 1);
        for (int j = 0; j < 3; ++j) f.w.lpSol.ModifyKx()[j] = TvoStaLo;
        f.w.logics.AddVariableBound(f.w.numCons + 0, false, f.w.numCons + 1, 2, -2);
        SparseVector<double, false>& v = f.Row({0, 2}, {0.5, 1});
        double up = 2.7;
        ASSERT_EQ(f.Convert(v, up, false, false), CutGeneratorRetOk) << lpSpace;
        EXPECT_FALSE(v.IsInVec(0)) << lpSpace;
        EXPECT_NEAR(up, 2.7, 1e-12) << lpSpace;
    }
}

// Seeded random rows over integer and continuous columns with simple bounds of every kind and
// variable bounds (also on continuous partners): the way back without rounding returns the row.
TEST(CutsStandardForm, RoundTripGivesTheRowBack) {
    std::mt19937 rng(61);
    std::uniform_real_distribution<double> unit(0, 1);
    int usedVarBounds = 0;
    for (int trial = 0; trial < 200; ++trial) {
        const int n = 2 + trial % 9;
        StdFormFixture f(n);
        f.g.SetDbPrm(6, 0);
        f.g.SetDbPrm(7, 1);
        f.g.SetIntPrm(2, trial % 2 == 0 ? 1 : 0);
        const char keys[3] = {TvoBndLo, TvoBndUp, TvoBndRa};
        std::vector<double> x(n);
        for (int j = 0; j < n; ++j) {
            const bool integer = unit(rng) < 0.5;
            const char k = keys[rng() % 3];
            const double lo = std::floor(-5 + 5 * unit(rng)), up = lo + 1 + std::floor(6 * unit(rng));
            f.w.SetVar(j, integer ? TvoVarTypeInt : TvoVarTypeCont, k, lo, up);
            x[j] = HasLoBound(k) ? lo + (up - lo) * unit(rng) : up - 3 * unit(rng);
            f.w.SetValue(j, x[j]);
            f.w.lpSol.ModifyKx()[j] = static_cast<char>(rng() % 3 == 0 ? TvoStaBa : TvoStaLo);
        }
        for (int j = 0; j < n; ++j) {
            if (IsIntegerType(f.w.globalVars.GetTypes()[j]) || unit(rng) < 0.3) continue;
            const int y = static_cast<int>((j + 1 + rng() % (n - 1)) % n);
            const double c = 0.5 + 2 * unit(rng);
            const bool upper = unit(rng) < 0.5;
            // A bound through the column's own value, so that it is closer than the simple one.
            const double d = x[j] - c * x[y] + (upper ? 0.01 : -0.01);
            f.w.logics.AddVariableBound(f.w.numCons + j, upper, f.w.numCons + y, c, d);
        }
        std::vector<int> idx;
        std::vector<double> val;
        for (int j = 0; j < n; ++j) {
            idx.push_back(j);
            val.push_back((unit(rng) < 0.5 ? -1 : 1) * (0.25 + 3 * unit(rng)));
        }
        SparseVector<double, false>& v = f.Row(idx, val);
        const double up0 = 1 + 10 * unit(rng);
        double up = up0;
        ASSERT_EQ(f.Convert(v, up, false, trial % 3 == 0), CutGeneratorRetOk) << trial;
        usedVarBounds += static_cast<int>(f.g.work2.size());
        // The way back is linear in the row, also when the rounding dropped entries: the row
        // without its first entry and that entry alone come back as two parts of the whole.
        {
            SparseVector<double, false> rest(&f.w.tools, 1, 2), first(&f.w.tools, 1, 2);
            first.AddIdx(v.items_[0].idx, v.items_[0].val);
            for (int p = 1; p < v.size_; ++p) rest.AddIdx(v.items_[p].idx, v.items_[p].val);
            double upRest = up, upFirst = 0, loRest = 0, loFirst = 0;
            char keyRest = f.key, keyFirst = f.key;
            if (rest.size_ > 0) {
                ASSERT_EQ(f.g.ConvertBack(rest, keyRest, loRest, upRest), CutGeneratorRetOk);
            }
            ASSERT_EQ(f.g.ConvertBack(first, keyFirst, loFirst, upFirst), CutGeneratorRetOk);
            EXPECT_NEAR(upRest + upFirst, up0, 1e-12) << trial;
            for (int j = 0; j < n; ++j)
                EXPECT_NEAR(rest.Get(j) + first.Get(j), val[j], 1e-12) << trial << " column " << j;
        }
        ASSERT_EQ(f.g.ConvertBack(v, f.key, f.lo, up), CutGeneratorRetOk) << trial;
        EXPECT_NEAR(up, up0, 1e-12) << trial;
        EXPECT_EQ(f.lo, 0);
        for (int j = 0; j < n; ++j) EXPECT_NEAR(v.Get(j), val[j], 1e-12) << trial << " column " << j;
        for (int p = 0; p < v.size_; ++p) EXPECT_LT(v.items_[p].idx, n);
    }
    EXPECT_GT(usedVarBounds, 50) << "the rows hardly used variable bounds";
}

}  // namespace
}  // namespace tvo

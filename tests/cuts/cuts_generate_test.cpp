// The CG/MIR cut build: the factor, the copy of a base row, the judgement of the finished cut,
// the mapping to problem columns and the scale factor restored on every way out.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "cuts/cuts.h"
#include "cuts/cutworkerfixture.h"
#include "support/testsupport.h"
#include "tools/randomgenerator.h"

namespace tvo {
namespace {

// Two integer columns in [0, 10]; base 1 set by hand to 1.5 x0 <= 2.25 (its CG cut is x0 <= 2).
struct GenFixture {
    GenFixture() : w(1, 2), m0(&w.tools, 1, 0), m1(&w.tools, 1, 0), g(w.worker, m0, m1) {
        for (int j = 0; j < 2; ++j) w.SetVar(j, TvoVarTypeInt, TvoBndRa, 0, 10);
        g.base1.key = TvoBndUp;
        g.base1.lo = 0;
        g.base1.up = 2.25;
        g.base1.vec.AddIdx(0, 1.5);
    }
    CutWorkerFixture w;
    SparseVector<double, false> m0, m1;
    CutsCgMirGenerator<double> g;
};

TEST(CutsGenerate, FactorMustBePositive) {
    GenFixture f;
    f.g.scale = 0.5;
    for (double factor : {0.0, -1.0})
        EXPECT_EQ(test::ExcCodeOf([&] { f.g.Generate(CutsCgMirGeneratorCutCg, false, factor); }),
                  TvoRetPosBug);
    EXPECT_EQ(f.g.scale, 0.5);
    EXPECT_EQ(f.g.cutCg.vec.size_, 0);
}

TEST(CutsGenerate, BaseResultAndTheScaledCopy) {
    {
        GenFixture f;
        f.g.ret[CutsCgMirGeneratorCutBaseCg] = CutGeneratorRetLargeCoef;
        f.g.Generate(CutsCgMirGeneratorCutCg, false, 1);
        EXPECT_EQ(f.g.GetRet(CutsCgMirGeneratorCutCg), CutGeneratorRetLargeCoef);
        EXPECT_EQ(f.g.cutCg.vec.size_, 0);
    }
    {
        // Columns with a lower bound only are no repair candidates, so a fraction window above 1
        // stops the build right after the standard form, which keeps the row at lower bounds 0.
        GenFixture f;
        for (int j = 0; j < 2; ++j) f.w.SetVar(j, TvoVarTypeInt, TvoBndLo, 0, 0);
        f.g.base0.key = TvoBndUp;
        f.g.base0.lo = -1e30;
        f.g.base0.up = 3.5;
        f.g.base0.vec.AddIdx(0, 1);
        f.g.base0.vec.AddIdx(1, 0.5);
        f.g.SetDbPrm(6, 2);
        f.g.Generate(CutsCgMirGeneratorCutMir, false, 2);
        EXPECT_EQ(f.g.GetRet(CutsCgMirGeneratorCutMir), CutGeneratorRetBadFrac);
        EXPECT_EQ(f.g.cutMir.vec.Get(0), 2);
        EXPECT_EQ(f.g.cutMir.vec.Get(1), 1);
        EXPECT_EQ(f.g.cutMir.up, 7);
        EXPECT_EQ(f.g.cutMir.lo, -1e30);
        EXPECT_EQ(f.g.scale, 1);
    }
}

TEST(CutsGenerate, CutIsJudgedAtTheNodePoint) {
    struct Case {
        const char* name;
        double xOverTwoInTol;  // x0 - 2 in units of the primal tolerance
        double minCoef, maxCoef;
        CutGeneratorRet want;
    };
    const std::vector<Case> cases = {
        {"not violated", 0.5, 1e-4, 1e5, CutGeneratorRetNotViolated},
        {"weakly violated", 50, 1e-4, 1e5, CutGeneratorRetWeak},
        {"violated", 1e5, 1e-4, 1e5, CutGeneratorRetOk},
        {"coefficient below the minimum", 1e5, 2, 1e5, CutGeneratorRetSmallCoef},
        {"coefficient above the maximum", 1e5, 1e-4, 0.5, CutGeneratorRetLargeCoef},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GenFixture f;
        f.w.SetValue(0, 2 + c.xOverTwoInTol * f.w.Tol());
        f.g.SetDbPrm(4, c.minCoef);
        f.g.SetDbPrm(5, c.maxCoef);
        f.g.Generate(CutsCgMirGeneratorCutCg, false, 1);
        EXPECT_EQ(f.g.GetRet(CutsCgMirGeneratorCutCg), c.want);
        EXPECT_NEAR(f.g.GetDbStat(CutsCgMirGeneratorCutCg, CgMirStatDbAbsViol), c.xOverTwoInTol * f.w.Tol(),
                    1e-12);
        EXPECT_EQ(f.g.cutCg.vec.Get(0), 1);
        EXPECT_EQ(f.g.cutCg.up, 2);
        EXPECT_EQ(f.g.scale, 1);
    }
}

TEST(CutsGenerate, AcceptedNodeLpCutComesOutInProblemColumns) {
    for (bool accepted : {true, false}) {
        GenFixture f;
        f.w.SetLpCols({1, 0});
        for (int j = 0; j < 2; ++j) f.w.SetValue(j, accepted ? 2.5 : 2);
        f.g.Generate(CutsCgMirGeneratorCutCg, false, 1);
        EXPECT_EQ(f.g.GetRet(CutsCgMirGeneratorCutCg) == CutGeneratorRetOk, accepted);
        EXPECT_EQ(f.g.cutCg.vec.size_, 1);
        EXPECT_EQ(f.g.cutCg.vec.Get(accepted ? 1 : 0), 1) << accepted;
    }
}

TEST(CutsGenerate, ScaleIsRestoredWhenAStepRaises) {
    // In problem space an aggregated cut row of the node LP is an internal error of the slack step.
    GenFixture f;
    f.g.SetIntPrm(2, 0);
    f.w.SetValue(0, 2.5);
    f.w.SetLpRows({f.w.numCons});
    f.m1.AddIdx(0, 1);
    f.g.aggrRows1.AddIdx(0);
    f.g.aggrSide1.AddIdx(0, 1);
    f.g.scale = 1;
    EXPECT_EQ(test::ExcCodeOf([&] { f.g.Generate(CutsCgMirGeneratorCutCg, false, 3); }), TvoRetPosBug);
    EXPECT_EQ(f.g.scale, 1);
}

// One row sum_j (0.3 + 0.11 j) x_j <= 7.3 over the fixture's n columns, each in [0, 3] at the point
// 0.5 + 0.17 j and at its lower bound unless basic: integer below firstCont, continuous from there,
// basic where basicEvery divides j (basicEvery 0: none).
void OneRowOverColumns(CutWorkerFixture& w, int n, int firstCont, int basicEvery) {
    std::vector<int> idx;
    std::vector<double> val;
    for (int j = 0; j < n; ++j) {
        w.SetVar(j, j < firstCont ? TvoVarTypeInt : TvoVarTypeCont, TvoBndRa, 0, 3);
        w.SetValue(j, 0.5 + 0.17 * j);
        w.lpSol.ModifyKx()[j] = basicEvery > 0 && j % basicEvery == 0 ? TvoStaBa : TvoStaLo;
        idx.push_back(j), val.push_back(0.3 + 0.11 * j);
    }
    w.SetCons(0, TvoBndUp, 0, 7.3, idx, val);
    w.BuildMatrices();
}

// Two workers in the same state build the same cuts with random flips, and their generators
// have drawn the same numbers.
TEST(CutsGenerate, RandomFlipsAreRepeatable) {
    struct Run {
        std::vector<std::vector<std::pair<int, double>>> cuts;
        std::vector<int> rets;
        double nextDraw = 0;
    };
    auto run = []() {
        CutWorkerFixture w(1, 12);
        OneRowOverColumns(w, 12, 12, 0);
        SparseVector<double, false> m0(&w.tools, 1, 0), m1(&w.tools, 1, 0);
        m0.AddIdx(0, 1);
        m1.AddIdx(0, 1);
        CutsCgMirGenerator<double> g(w.worker, m0, m1);
        g.CreateBase(0);
        g.CreateBase(1);
        Run r;
        for (int k = CutsCgMirGeneratorCutGmi; k <= CutsCgMirGeneratorCutStCg; ++k) {
            const auto kind = static_cast<CutsCgMirGeneratorCut>(k);
            for (int rep = 0; rep < 3; ++rep) {
                g.Generate(kind, true, 1);
                r.rets.push_back(g.GetRet(kind));
                std::vector<std::pair<int, double>> cut;
                const SparseVector<double, false>& v = g.GetCut(kind);
                for (int p = 0; p < v.size_; ++p) cut.emplace_back(v.items_[p].idx, v.items_[p].val);
                r.cuts.push_back(cut);
            }
        }
        r.nextDraw = w.tools.GetGenerator()();
        return r;
    };
    const Run a = run();
    const Run b = run();
    EXPECT_EQ(a.rets, b.rets);
    EXPECT_EQ(a.cuts, b.cuts);
    EXPECT_EQ(a.nextDraw, b.nextDraw);
    CutWorkerFixture fresh(1, 12);
    EXPECT_NE(a.nextDraw, fresh.tools.GetGenerator()()) << "the flips drew no number";
}

// A kind built right after its partner on the same base row (MIR then GMI, CG then strengthened
// CG) comes out exactly as when it is built alone: also when the factor, the base row or a column
// bound changed in between. With random flips the partner's draws come first, so there the
// reference is the same pair with the remembered columns dropped before the second build.
TEST(CutsGenerate, PartnerKindBuildsAsAlone) {
    enum Change { None, OtherFactor, BaseRebuilt, BoundMoved };
    struct Case {
        const char* name;
        CutsCgMirGeneratorCut first, second;
        Change change;
        bool randomize;
    };
    const CutsCgMirGeneratorCut mir = CutsCgMirGeneratorCutMir, gmi = CutsCgMirGeneratorCutGmi;
    const CutsCgMirGeneratorCut cg = CutsCgMirGeneratorCutCg, stcg = CutsCgMirGeneratorCutStCg;
    const std::vector<Case> cases = {
        {"mir then gmi", mir, gmi, None, false},        {"cg then strengthened cg", cg, stcg, None, false},
        {"gmi then mir", gmi, mir, None, false},        {"other factor", mir, gmi, OtherFactor, false},
        {"base rebuilt", cg, stcg, BaseRebuilt, false}, {"bound moved", mir, gmi, BoundMoved, false},
        {"random flips", mir, gmi, None, true},
    };
    struct Built {
        int ret = 0;
        bool local = false, convOut = false;
        char key = 0;
        double lo = 0, up = 0;
        std::vector<std::pair<int, double>> cut;
        double nextDraw = 0;
    };
    // Twelve integer columns at fractional values and one continuous column with a variable-free
    // range, in one row whose right-hand side needs the fraction repair at some factors.
    enum Reference { Pair, Alone, Recomputed };
    auto build = [](const Case& c, Reference how) {
        CutWorkerFixture w(1, 13);
        OneRowOverColumns(w, 13, 12, 3);
        SparseVector<double, false> m0(&w.tools, 1, 0), m1(&w.tools, 1, 0);
        m0.AddIdx(0, 1);
        m1.AddIdx(0, 1);
        CutsCgMirGenerator<double> g(w.worker, m0, m1);
        const double factor = 0.7;
        auto applyChange = [&]() {
            if (c.change == BaseRebuilt) {
                m0.ChangeIdx(0, 1.5);
                m1.ChangeIdx(0, 1.5);
                g.CreateBase(0);
                g.CreateBase(1);
            } else if (c.change == BoundMoved) {
                w.SetVar(4, TvoVarTypeInt, TvoBndRa, 1, 3);
                g.ForgetColumns();
            }
        };
        g.CreateBase(0);
        g.CreateBase(1);
        if (how != Alone) g.Generate(c.first, c.randomize, factor);
        applyChange();
        if (how == Recomputed) g.ForgetColumns();
        g.Generate(c.second, c.randomize, c.change == OtherFactor ? 2 * factor : factor);
        Built b;
        b.ret = g.GetRet(c.second);
        b.local = g.GetLocal(c.second);
        b.convOut = g.GetConvOut(c.second);
        g.GetBounds(c.second, b.key, b.lo, b.up);
        const SparseVector<double, false>& v = g.GetCut(c.second);
        for (int p = 0; p < v.size_; ++p) b.cut.emplace_back(v.items_[p].idx, v.items_[p].val);
        b.nextDraw = w.tools.GetGenerator()();
        return b;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Built pair = build(c, Pair);
        const Built alone = build(c, c.randomize ? Recomputed : Alone);
        EXPECT_EQ(pair.ret, alone.ret);
        EXPECT_EQ(pair.local, alone.local);
        EXPECT_EQ(pair.convOut, alone.convOut);
        EXPECT_EQ(pair.key, alone.key);
        EXPECT_EQ(pair.lo, alone.lo);
        EXPECT_EQ(pair.up, alone.up);
        EXPECT_EQ(pair.cut, alone.cut);
        EXPECT_EQ(pair.nextDraw, alone.nextDraw);
    }
}

// A round resets only the records between the orientations of a start row and keeps the
// remembered columns: the cuts of the second orientation, their bounds and the numbers drawn
// come out exactly as after a full reset, with simple and variable bounds, with random flips,
// and when a bound moved and was forgotten in between.
TEST(CutsGenerate, RecordsResetBuildsAsAFullReset) {
    struct Case {
        const char* name;
        bool varBound;
        bool randomize;
        bool boundMoved;
    };
    const std::vector<Case> cases = {
        {"simple bounds", false, false, false},
        {"variable bound", true, false, false},
        {"random flips", true, true, false},
        {"bound moved and forgotten", true, false, true},
    };
    struct Built {
        std::vector<int> rets;
        std::vector<char> keys;
        std::vector<double> sides;
        std::vector<std::vector<std::pair<int, double>>> cuts;
        int leftAfterReset = 0;
        double nextDraw = 0;
    };
    const CutsCgMirGeneratorCut kinds[4] = {CutsCgMirGeneratorCutMir, CutsCgMirGeneratorCutGmi,
                                            CutsCgMirGeneratorCutCg, CutsCgMirGeneratorCutStCg};
    auto build = [&](const Case& c, bool full) {
        CutWorkerFixture w(1, 13);
        OneRowOverColumns(w, 13, 12, 3);
        // The continuous column 12 (at 2.54) under x12 <= 0.4 x0 + 2.4, closer than its bound 3.
        if (c.varBound) w.logics.AddVariableBound(w.numCons + 12, true, w.numCons + 0, 0.4, 2.4);
        SparseVector<double, false> m0(&w.tools, 1, 0), m1(&w.tools, 1, 0);
        m0.AddIdx(0, 1);
        m1.AddIdx(0, 1);
        CutsCgMirGenerator<double> g(w.worker, m0, m1);
        Built b;
        for (int orientation = 0; orientation < 2; ++orientation) {
            if (orientation == 1) {
                if (full)
                    g.Reset();
                else
                    g.ResetRecords();
                for (int k = 0; k < CutsCgMirGeneratorCutSlots; ++k) {
                    const auto kind = static_cast<CutsCgMirGeneratorCut>(k);
                    if (k > CutsCgMirGeneratorCutKnapCg) b.leftAfterReset += g.GetCut(kind).size_;
                    b.leftAfterReset += g.GetRet(kind) != CutGeneratorRetOk;
                }
                if (c.boundMoved) {
                    w.SetVar(4, TvoVarTypeInt, TvoBndRa, 1, 3);
                    g.ForgetColumns();
                }
                m0.ChangeIdx(0, -1);
                m1.ChangeIdx(0, -1);
            }
            g.CreateBase(0);
            g.CreateBase(1);
            for (double factor : {1.0, 0.7}) {
                for (CutsCgMirGeneratorCut kind : kinds) {
                    g.Generate(kind, c.randomize, factor);
                    b.rets.push_back(g.GetRet(kind));
                    char key = 0;
                    double lo = 0, up = 0;
                    g.GetBounds(kind, key, lo, up);
                    b.keys.push_back(key);
                    b.sides.push_back(lo);
                    b.sides.push_back(up);
                    std::vector<std::pair<int, double>> cut;
                    const SparseVector<double, false>& v = g.GetCut(kind);
                    for (int p = 0; p < v.size_; ++p) cut.emplace_back(v.items_[p].idx, v.items_[p].val);
                    b.cuts.push_back(cut);
                }
            }
        }
        b.nextDraw = w.tools.GetGenerator()();
        return b;
    };
    int okCuts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Built full = build(c, true);
        const Built records = build(c, false);
        EXPECT_EQ(records.leftAfterReset, 0);
        EXPECT_EQ(full.rets, records.rets);
        EXPECT_EQ(full.keys, records.keys);
        EXPECT_EQ(full.sides, records.sides);
        EXPECT_EQ(full.cuts, records.cuts);
        EXPECT_EQ(full.nextDraw, records.nextDraw);
        for (int r : full.rets) okCuts += r == CutGeneratorRetOk;
    }
    EXPECT_GT(okCuts, 8) << "too few cuts were built to compare";
}

}  // namespace
}  // namespace tvo

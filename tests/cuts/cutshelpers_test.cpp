// Row scaling, coefficient strengthening, cut violation and the small-cover search, on rows whose
// results are worked out by hand.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "cuts/cutshelpers.h"
#include "memmanager/memman.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/tools.h"

namespace tvo {
namespace {

// Columns of the given types (TvoVarTypeInt unless named) on [lo, up] with key TvoBndRa.
struct HelperColumns {
    explicit HelperColumns(std::vector<char> types, double lo = 0, double up = 10)
        : tools(nullptr), vars(SizeOf(tools, static_cast<int>(types.size())), MemStatMipCuts) {
        const int n = static_cast<int>(types.size());
        vars.Expand(n);
        for (int j = 0; j < n; ++j) {
            vars.GetTypesRW()[j] = types[j];
            vars.SetKeyI(j, TvoBndRa);
            vars.SetLoI(j, lo);
            vars.SetUpI(j, up);
        }
    }
    static Tools& SizeOf(Tools& t, int n) {
        t.GetMem()->SetSize(1, n, n + 1);
        return t;
    }
    Tools tools;
    RowColData vars;
};

struct ScaleCase {
    const char* name;
    std::vector<char> types;
    char key;
    double lo, up;
    std::vector<double> val;
    double wantLo, wantUp;
    std::vector<double> wantVal;
};

TEST(CutsHelpersScale, RowsScaledAndRoundedAsWorkedOut) {
    const char I = TvoVarTypeInt, C = TvoVarTypeCont;
    const std::vector<ScaleCase> cases = {
        {"half and one and a half", {I, I}, TvoBndUp, -DBL_MAX, 2.2, {0.5, 1.5}, -DBL_MAX, 4, {1, 3}},
        {"gcd three", {I, I}, TvoBndLo, 4, 0, {3, 6}, 2, 0, {1, 2}},
        {"continuous column keeps sides", {I, C}, TvoBndUp, 0, 7.5, {2, 4}, 0, 7.5, {2, 4}},
        {"multiplier too large", {I, I}, TvoBndUp, 0, 5, {30, 0.001}, 0, 5, {30, 0.001}},
        {"entry beyond the limit", {I, I}, TvoBndUp, 0, 5, {20000.5, 0.5}, 0, 5, {20000.5, 0.5}},
        {"entry times its multiplier beyond the limit",
         {I, I},
         TvoBndUp,
         0,
         5,
         {0.3, 6000.5},
         0,
         5,
         {0.3, 6000.5}},
        {"ranged row both sides", {I, I}, TvoBndRa, 0.5, 4.5, {2, 2}, 1, 2, {1, 1}},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        HelperColumns cols(c.types);
        std::vector<int> idx = {0, 1};
        std::vector<double> val = c.val;
        int nz = 2;
        char key = c.key;
        double lo = c.lo, up = c.up;
        ScaleCutIntegral(key, lo, up, nz, idx.data(), val.data(), 1e-6, 1e-12, cols.vars);
        EXPECT_EQ(nz, 2);
        EXPECT_EQ(key, c.key);
        if (c.key != TvoBndUp) {
            EXPECT_DOUBLE_EQ(lo, c.wantLo);
        }
        if (c.key != TvoBndLo) {
            EXPECT_DOUBLE_EQ(up, c.wantUp);
        }
        EXPECT_DOUBLE_EQ(val[0], c.wantVal[0]);
        EXPECT_DOUBLE_EQ(val[1], c.wantVal[1]);
    }
}

// Longer rows for the common divisor: it is taken over the entries above eps only, stops at 1,
// and is not applied once a continuous or a non-integral entry is in the row.
TEST(CutsHelpersScale, CommonDivisorOverLongerRows) {
    const char I = TvoVarTypeInt, C = TvoVarTypeCont;
    const std::vector<ScaleCase> cases = {
        {"divisor two", {I, I, I}, TvoBndUp, -DBL_MAX, 9, {4, 6, 8}, -DBL_MAX, 4, {2, 3, 4}},
        {"divisor reaches one",
         {I, I, I, I},
         TvoBndUp,
         -DBL_MAX,
         7.5,
         {4, 6, 3, 12},
         -DBL_MAX,
         7,
         {4, 6, 3, 12}},
        {"tiny entry left out",
         {I, I, I},
         TvoBndUp,
         -DBL_MAX,
         7,
         {6, 1e-13, 9},
         -DBL_MAX,
         2,
         {2, 1e-13 / 3, 3}},
        {"continuous entry", {I, C, I}, TvoBndUp, -DBL_MAX, 9, {4, 6, 8}, -DBL_MAX, 9, {4, 6, 8}},
        {"integral after a fraction",
         {I, I, I},
         TvoBndUp,
         -DBL_MAX,
         2.6,
         {0.5, 4, 6},
         -DBL_MAX,
         5,
         {1, 8, 12}},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        HelperColumns cols(c.types);
        const int n = static_cast<int>(c.val.size());
        std::vector<int> idx;
        for (int j = 0; j < n; ++j) idx.push_back(j);
        std::vector<double> val = c.val;
        int nz = n;
        char key = c.key;
        double lo = c.lo, up = c.up;
        ScaleCutIntegral(key, lo, up, nz, idx.data(), val.data(), 1e-6, 1e-12, cols.vars);
        EXPECT_EQ(nz, n);
        EXPECT_DOUBLE_EQ(up, c.wantUp);
        for (int j = 0; j < n; ++j) EXPECT_DOUBLE_EQ(val[j], c.wantVal[j]) << "entry " << j;
    }
}

TEST(CutsHelpersScale, NearIntegralEntriesAreRoundedWithTheSide) {
    // A Gomory cut on columns in [76, 492] and [-6, 177]; its entries lie within 1e-9 of 4 and -1,
    // and it passes through (491, -6). Flooring only the side cut that point off by 4e-7.
    const double a0 = 4.0000000007637126, a1 = -1.0000000002182787, side = 1970.0000003761834;
    HelperColumns cols({TvoVarTypeInt, TvoVarTypeInt});
    cols.vars.SetLoI(0, 76);
    cols.vars.SetUpI(0, 492);
    cols.vars.SetLoI(1, -6);
    cols.vars.SetUpI(1, 177);
    std::vector<int> idx = {0, 1};
    std::vector<double> val = {a0, a1};
    int nz = 2;
    char key = TvoBndUp;
    double lo = -DBL_MAX, up = side;
    ScaleCutIntegral(key, lo, up, nz, idx.data(), val.data(), 1e-6, 1e-12, cols.vars);
    EXPECT_EQ(val[0], 4);
    EXPECT_EQ(val[1], -1);
    EXPECT_EQ(up, 1970);
    // Every integer point of the box on the given row stays on the result.
    for (int x0 = 76; x0 <= 492; ++x0) {
        for (int x1 = -6; x1 <= 177; ++x1) {
            if (!(a0 * x0 + a1 * x1 <= side + 1e-9)) continue;
            ASSERT_LE(val[0] * x0 + val[1] * x1, up) << x0 << " " << x1;
        }
    }

    // Without the bound the rounding needs, the row keeps its entries and sides.
    HelperColumns open({TvoVarTypeInt, TvoVarTypeInt});
    open.vars.SetKeyI(1, TvoBndLo);
    val = {a0, a1};
    up = side;
    ScaleCutIntegral(key, lo, up, nz, idx.data(), val.data(), 1e-6, 1e-12, open.vars);
    EXPECT_EQ(val[0], a0);
    EXPECT_EQ(val[1], a1);
    EXPECT_EQ(up, side);
}

TEST(CutsHelpersScale, SparseFormRefillsTheVectorInOrder) {
    HelperColumns cols({TvoVarTypeInt, TvoVarTypeInt});
    SparseVector<double, false> v(&cols.tools, 2, 1);
    v.AddIdx(1, 1.5);
    v.AddIdx(0, 0.5);
    char key = TvoBndUp;
    double lo = -DBL_MAX, up = 2.2;
    ScaleCutIntegral(cols.tools, v, key, lo, up, cols.vars);
    ASSERT_EQ(v.size_, 2);
    EXPECT_EQ(v.items_[0].idx, 1);
    EXPECT_DOUBLE_EQ(v.Get(1), 3);
    EXPECT_DOUBLE_EQ(v.Get(0), 1);
    EXPECT_DOUBLE_EQ(up, 4);
}

TEST(CutsHelpersTighten, RowsWithNonZeroActivityOrFreeKeyAreLeftAlone) {
    HelperColumns cols({TvoVarTypeInt, TvoVarTypeInt}, 0, 1);
    std::vector<int> idx = {0, 1};
    for (char key : {char(TvoBndFr), char(TvoBndUp)}) {
        std::vector<double> val = {3, 1};
        int nz = 2;
        double lo = -DBL_MAX, up = 2;
        TightenCutCoefs(key, lo, up, nz, idx.data(), val.data(), 1e-6, 1e-6, 1e-12, cols.vars);
        EXPECT_EQ(nz, 2);
        EXPECT_EQ(val[0], 3);
        EXPECT_EQ(up, 2);
    }
}

TEST(CutsHelpersTighten, OneSidedRowReadsOnlyItsOwnSide) {
    // 5 x0 + x1 + x2 >= 2 and its mirror -5 x0 - x1 - x2 <= -2 on integers x0, x1 in [0, 1] and a
    // continuous x2 on one side of 0. With x2 >= 0 the activity the row lacks a side for is
    // unbounded, its own side reaches 0, and x0's coefficient drops to 2; with x2 <= 0 the row's
    // own side is unbounded and nothing changes.
    struct Case {
        const char* name;
        char key;
        double sign;
        bool x2AtLeastZero;
        double want0;
    };
    const Case cases[] = {{"lower side, other unbounded", TvoBndLo, 1, true, 2},
                          {"upper side, other unbounded", TvoBndUp, -1, true, -2},
                          {"lower side unbounded", TvoBndLo, 1, false, 5},
                          {"upper side unbounded", TvoBndUp, -1, false, -5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HelperColumns cols({TvoVarTypeInt, TvoVarTypeInt, TvoVarTypeCont}, 0, 1);
        cols.vars.SetKeyI(2, c.x2AtLeastZero ? TvoBndLo : TvoBndUp);
        cols.vars.SetLoI(2, c.x2AtLeastZero ? 0 : -DBL_MAX);
        cols.vars.SetUpI(2, c.x2AtLeastZero ? DBL_MAX : 0);
        std::vector<int> idx = {0, 1, 2};
        std::vector<double> val = {5 * c.sign, c.sign, c.sign};
        int nz = 3;
        char key = c.key;
        double lo = key == TvoBndLo ? 2 : -DBL_MAX;
        double up = key == TvoBndUp ? -2 : DBL_MAX;
        TightenCutCoefs(key, lo, up, nz, idx.data(), val.data(), 1e-6, 1e-6, 1e-12, cols.vars);
        EXPECT_EQ(nz, 3);
        EXPECT_DOUBLE_EQ(val[0], c.want0);
        EXPECT_DOUBLE_EQ(val[1], c.sign);
    }
}

TEST(CutsHelpersTighten, LowerSideOnColumnsAtZeroIsStrengthened) {
    // 5 x0 + x1 >= 2 on integers in [0, 1] and minAct = 0 (both lower bounds 0), maxAct = 6 with
    // no upper side: x0 alone reaches the side, so its coefficient drops to lo - minAct = 2.
    HelperColumns cols({TvoVarTypeInt, TvoVarTypeInt}, 0, 1);
    std::vector<int> idx = {0, 1};
    std::vector<double> val = {5, 1};
    int nz = 2;
    char key = TvoBndLo;
    double lo = 2, up = 0;
    TightenCutCoefs(key, lo, up, nz, idx.data(), val.data(), 1e-6, 1e-6, 1e-12, cols.vars);
    EXPECT_EQ(nz, 2);
    EXPECT_DOUBLE_EQ(val[0], 2);
    EXPECT_DOUBLE_EQ(val[1], 1);
    EXPECT_DOUBLE_EQ(lo, 2);
    // The strengthened row cuts off no 0-1 point that the original row admits, and admits no other.
    for (int a = 0; a <= 1; ++a)
        for (int b = 0; b <= 1; ++b) EXPECT_EQ(5 * a + b >= 2, 2 * a + b >= 2);
}

TEST(CutsHelpersViolation, SatisfiedAndFreeCutsHaveNone) {
    HelperColumns cols({TvoVarTypeInt, TvoVarTypeInt});
    Sol<double> sol(&cols.tools);
    sol.ExpandVars(2);
    sol.ModifyXx()[0] = 1;
    sol.ModifyXx()[1] = 2;
    SparseVector<double, false> cut(&cols.tools, 2, 1);
    cut.AddIdx(0, 1);
    cut.AddIdx(1, 1);
    EXPECT_EQ(CutViolation(TvoBndUp, cut, sol, 0, 3), 0);
    EXPECT_DOUBLE_EQ(CutViolation(TvoBndUp, cut, sol, 0, 2.5), 0.5);
    EXPECT_DOUBLE_EQ(CutViolation(TvoBndLo, cut, sol, 4, 0), 1);
    EXPECT_EQ(CutViolation(TvoBndFr, cut, sol, 10, -10), 0);
}

struct CoverCase {
    const char* name;
    double capacity;
    std::vector<double> x;
    int maxTests;
    bool found;
    std::vector<double> weights;
};

TEST(CutsHelpersCover, BestSmallCoverBySize) {
    const std::vector<CoverCase> cases = {
        {"pair of the two heaviest", 8, {}, 1000, true, {5, 4}},
        {"no pair, the triple", 9.5, {}, 1000, true, {5, 4, 3}},
        {"pair of the best score", 6.5, {0.2, 0.3, 0.9}, 1000, true, {4, 3}},
        {"no tests allowed", 6.5, {}, 0, false, {}},
        {"nothing covers", 20, {}, 1000, false, {}},
        {"scores never positive", 6.5, {0.1, 0.1, 0.1}, 1000, false, {}},
    };
    const std::vector<int> idx = {10, 11, 12};
    const std::vector<double> w = {5, 4, 3};
    for (const CoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        int size = -1;
        int coverIdx[5] = {};
        double coverWeight[5] = {};
        const bool found =
            FindSmallCover(c.capacity, 3, idx.data(), w.data(), c.x.empty() ? nullptr : c.x.data(), size,
                           coverIdx, coverWeight, c.maxTests, true);
        ASSERT_EQ(found, c.found);
        if (!found) {
            EXPECT_EQ(size, 0);
            continue;
        }
        ASSERT_EQ(size, static_cast<int>(c.weights.size()));
        for (int k = 0; k < size; ++k) {
            EXPECT_EQ(coverWeight[k], c.weights[k]);
            EXPECT_EQ(coverIdx[k], idx[c.weights[k] == 5 ? 0 : c.weights[k] == 4 ? 1 : 2]);
        }
    }
}

TEST(CutsHelpersCover, TestBudgetEndsTheSearch) {
    // Weights 1 .. 1 need a cover of five; with only three tests in all no size gets that far.
    const std::vector<int> idx = {0, 1, 2, 3, 4, 5};
    const std::vector<double> w(6, 1.0);
    int size = 0;
    int coverIdx[5];
    double coverWeight[5];
    EXPECT_FALSE(
        FindSmallCover(4.5, 6, idx.data(), w.data(), nullptr, size, coverIdx, coverWeight, 3, false));
    EXPECT_TRUE(
        FindSmallCover(4.5, 6, idx.data(), w.data(), nullptr, size, coverIdx, coverWeight, 100000, false));
    EXPECT_EQ(size, 5);
}

}  // namespace
}  // namespace tvo

// Crossed bounds: an item whose lower bound lies above its upper bound by more than the primal
// tolerance gives a primal infeasible verdict without a solve, never an optimum that violates it.
#include <gtest/gtest.h>

#include <string>

#include "optimize_testutil.h"

namespace tvo {
namespace {

struct CrossedCase {
    const char* name;
    bool onVariable;  // else constraint 0
    TvoBoundKey key;
    double lo;
    double up;
    double tolPrim;
    const wchar_t* message;  // null: not crossed, the LP is solved
};

class CrossedBoundsTest : public OptimizeTest, public ::testing::WithParamInterface<CrossedCase> {
protected:
    TvoSolStatus Status() {
        TvoSolStatus status = TvoSolStatUnk;
        EXPECT_EQ(TvoGetSolStatus(model_, &status), TvoRetOk);
        return status;
    }
};

// min x + y s.t. c0: x + y >= 1, x, y >= 0 (optimum 1); then one item's bounds are replaced.
TEST_P(CrossedBoundsTest, OptimizeReportsPrimalInfeasible) {
    const CrossedCase& c = GetParam();
    ASSERT_EQ(TvoAddEmptyVars(model_, 2), TvoRetOk);
    const int idx[] = {0, 1};
    const double one[] = {1.0, 1.0};
    ASSERT_EQ(TvoSetObjVars(model_, one), TvoRetOk);
    ASSERT_EQ(TvoAddCon(model_, TvoBndLo, 1.0, 0.0, 2, idx, one), TvoRetOk);
    ASSERT_EQ(TvoSetDbParam(model_, TvoPrmDbSimTolPrim, c.tolPrim), TvoRetOk);
    if (c.onVariable) {
        ASSERT_EQ(TvoSetKeyVarsI(model_, 0, c.key), TvoRetOk);
        ASSERT_EQ(TvoSetLoVarsI(model_, 0, c.lo), TvoRetOk);
        ASSERT_EQ(TvoSetUpVarsI(model_, 0, c.up), TvoRetOk);
    } else {
        ASSERT_EQ(TvoSetKeyConsI(model_, 0, c.key), TvoRetOk);
        ASSERT_EQ(TvoSetLoConsI(model_, 0, c.lo), TvoRetOk);
        ASSERT_EQ(TvoSetUpConsI(model_, 0, c.up), TvoRetOk);
    }

    ASSERT_EQ(Optimize(), TvoRetOk);
    if (c.message == nullptr) {
        EXPECT_EQ(Status(), TvoSolStatOpt);
        EXPECT_FALSE(Has(L"above its upper bound"));
    } else {
        EXPECT_EQ(Status(), TvoSolStatPrimInf);
        EXPECT_EQ(Count(L"above its upper bound"), 1);
        EXPECT_EQ(Count(c.message), 1) << std::string(log_.begin(), log_.end());
    }
}

const CrossedCase kCrossedCases[] = {
    {"RangedVariable", true, TvoBndRa, 0.0, -2.0, 1e-6, L"Variable 0 has lower bound 0"},
    {"RangedConstraint", false, TvoBndRa, 3.0, 1.0, 1e-6, L"Constraint 0 has lower bound 3"},
    {"FixedVariable", true, TvoBndFx, 2.0, 1.0, 1e-6, L"Variable 0 has lower bound 2"},
    {"CrossedBeyondLooseTolerance", true, TvoBndRa, 1.0, 1.0 - 2e-4, 1e-4, L"Variable 0 has lower bound 1"},
    {"CrossedWithinTolerance", true, TvoBndRa, 1.0, 1.0 - 1e-7, 1e-6, nullptr},
    {"CrossedWithinLooseTolerance", true, TvoBndRa, 1.0, 1.0 - 5e-5, 1e-4, nullptr},
    // The stored upper value of a key without upper bound is not a bound.
    {"InactiveUpperBelowLower", true, TvoBndLo, 1.0, -5.0, 1e-6, nullptr},
    {"InactiveLowerAboveUpper", false, TvoBndUp, 7.0, 4.0, 1e-6, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, CrossedBoundsTest, ::testing::ValuesIn(kCrossedCases),
                         [](const ::testing::TestParamInfo<CrossedCase>& info) { return info.param.name; });

TEST_F(CrossedBoundsTest, FirstCrossedItemIsNamedOnce) {
    ASSERT_EQ(TvoAddEmptyVars(model_, 3), TvoRetOk);
    ASSERT_EQ(TvoAddEmptyCons(model_, 2), TvoRetOk);
    ASSERT_EQ(TvoSetNameConsI(model_, 1, "cap"), TvoRetOk);
    ASSERT_EQ(TvoSetKeyConsI(model_, 1, TvoBndRa), TvoRetOk);
    ASSERT_EQ(TvoSetLoConsI(model_, 1, 5.0), TvoRetOk);
    ASSERT_EQ(TvoSetUpConsI(model_, 1, 4.0), TvoRetOk);
    ASSERT_EQ(TvoSetKeyVarsI(model_, 2, TvoBndRa), TvoRetOk);
    ASSERT_EQ(TvoSetLoVarsI(model_, 2, 1.0), TvoRetOk);
    ASSERT_EQ(TvoSetUpVarsI(model_, 2, 0.0), TvoRetOk);
    ASSERT_EQ(Optimize(), TvoRetOk);
    EXPECT_EQ(Status(), TvoSolStatPrimInf);
    EXPECT_EQ(Count(L"above its upper bound"), 1);
    EXPECT_TRUE(Has(L"Constraint 1 (cap) has lower bound 5"));
}

// Integer items do not change the verdict: the box is empty before any search.
TEST_F(CrossedBoundsTest, MixedIntegerProgramIsInfeasibleToo) {
    ASSERT_EQ(TvoAddVar(model_, 1.0, TvoBndRa, 3.0, 2.0, 0, kNoIdx, kNoVal), TvoRetOk);
    ASSERT_EQ(TvoSetTypeVarsI(model_, 0, TvoVarTypeInt), TvoRetOk);
    ASSERT_EQ(Optimize(), TvoRetOk);
    EXPECT_EQ(Status(), TvoSolStatPrimInf);
}

// An "UP" line with a negative value on a column whose lower bound is 1 crosses its bounds.
TEST_F(CrossedBoundsTest, MpsUpperBoundBelowLowerBound) {
    const char* text =
        "NAME crossed\n"
        "ROWS\n"
        " N  obj\n"
        " G  c1\n"
        "COLUMNS\n"
        "    x         obj       1.0          c1        1.0\n"
        "    y         obj       1.0          c1        1.0\n"
        "RHS\n"
        "    RHS       c1        1.0\n"
        "BOUNDS\n"
        " LO BND       x         1.0\n"
        " UP BND       x         -2.0\n"
        "ENDATA\n";
    ASSERT_EQ(
        TvoReadStringProblem(model_, text, TvoCompressionTypeNone, TvoEncodingTypeNone, TvoProblemFormatMps),
        TvoRetOk);
    ASSERT_EQ(Optimize(), TvoRetOk);
    EXPECT_EQ(Status(), TvoSolStatPrimInf);
    EXPECT_TRUE(Has(L"Variable 0 (x) has lower bound 1"));
}

}  // namespace
}  // namespace tvo

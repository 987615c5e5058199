// The optimize entry around the solve: a mixed-integer program solved end to end, the debug bound
// checks, the parameter tables during and after a run and the size information items.
#include <gtest/gtest.h>

#include <string>

#include "optimize_testutil.h"
#include "tools/param.h"

namespace tvo {
namespace {

// Runs complete optimize calls on a small LP, or on its mixed-integer variant, and checks what the
// caller can observe around the solve. One test looks at the solution and the size items. Another
// sets parameters, reads the tables from a log hook while the run is under way, and compares them
// with what the host reads back afterwards. The bound tests feed a table of cases through one
// body, which solves each case with debug mode off and then repeats it with debug mode on. The
// model and its log are shared through the base fixture, so the log is cleared between those two
// runs.
class OptimizeEntryTest : public OptimizeTest {
protected:
    // The small LP with its first variable integer.
    void BuildSmallMip() {
        BuildSmallLp();
        ASSERT_EQ(TvoSetTypeVarsI(model_, 0, TvoVarTypeInt), TvoRetOk);
    }
};

TEST_F(OptimizeEntryTest, MixedIntegerProgramIsSolved) {
    BuildSmallMip();
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntObjSense, TvoObjSenseMax), TvoRetOk);
    EXPECT_EQ(Optimize(), TvoRetOk);
    EXPECT_TRUE(Has(L"Optimizer Time  : "));
    TvoSolStatus status = TvoSolStatUnk;
    ASSERT_EQ(TvoGetSolStatus(model_, &status), TvoRetOk);
    EXPECT_EQ(status, TvoSolStatOpt);
    // x = 3, y = 1: 3 x + 2 y + 5.
    EXPECT_NEAR(Objective(), 16.0, 1e-6);
    int value = -1;
    ASSERT_EQ(TvoGetIntInfo(model_, TvoInfoIntSizeCons, &value), TvoRetOk);
    EXPECT_EQ(value, 2);
    ASSERT_EQ(TvoGetIntInfo(model_, TvoInfoIntSizeVars, &value), TvoRetOk);
    EXPECT_EQ(value, 2);
    ASSERT_EQ(TvoGetIntInfo(model_, TvoInfoIntSizeAnz, &value), TvoRetOk);
    // Both variables appear in both constraints, which gives 2 x 2 = 4 entries.
    EXPECT_EQ(value, 4);
    ASSERT_EQ(TvoGetIntInfo(model_, TvoInfoIntSizeInt, &value), TvoRetOk);
    // The integer x is counted here and not among the binaries, whose count stays 0.
    EXPECT_EQ(value, 1);
    ASSERT_EQ(TvoGetIntInfo(model_, TvoInfoIntSizeBin, &value), TvoRetOk);
    EXPECT_EQ(value, 0);
}

// During the run a limit or log level is the smaller of its own value and the optimizer's. The MIP
// limit of 1e30 becomes 100, while the simplex limit of 50 stays; the simplex log level of 4
// becomes 2, while the MIP level of 1 stays. The no-module flag, set to 0 by the host, reads 1.
TEST_F(OptimizeEntryTest, RunSeesCappedParametersAndHostReadsItsOwnBack) {
    BuildSmallMip();
    ASSERT_EQ(TvoSetDbParam(model_, TvoPrmDbMipTimeLimit, 1e30), TvoRetOk);
    ASSERT_EQ(TvoSetDbParam(model_, TvoPrmDbOptTimeLimit, 100.0), TvoRetOk);
    ASSERT_EQ(TvoSetDbParam(model_, TvoPrmDbSimTimeLimit, 50.0), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntLogLevel, 2), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntSimLogLevel, 4), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntMipLogLevel, 1), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntLogNoModuleMessage, 0), TvoRetOk);

    double mipLimit = 0.0, simLimit = 0.0;
    int simLog = -1, mipLog = -1, noModule = -1;
    onLog = [&] {
        // Once the MIP line is in the log, Has finds it on every later call as well. A simLog that
        // is no longer -1 marks the tables as read, so the values come from the first moment after
        // that line.
        if (!Has(L"Solving MIP problem as a") || simLog >= 0) return;
        Param<double>& db = ModelPeer::PrmDb(M());
        Param<int>& in = ModelPeer::PrmInt(M());
        mipLimit = db.GetElem(TvoPrmDbMipTimeLimit).Get(ParamCur);
        simLimit = db.GetElem(TvoPrmDbSimTimeLimit).Get(ParamCur);
        simLog = in.GetElem(TvoPrmIntSimLogLevel).Get(ParamCur);
        mipLog = in.GetElem(TvoPrmIntMipLogLevel).Get(ParamCur);
        noModule = in.GetElem(TvoPrmIntLogNoModuleMessage).Get(ParamCur);
    };
    EXPECT_EQ(Optimize(), TvoRetOk);
    // The hook captures this test's locals by reference and must be gone before they are, or a
    // later log line would write to dead variables.
    onLog = nullptr;

    // The starting values 0.0 and -1 differ from all those expected, so a hook that never found
    // its line fails here.
    EXPECT_EQ(mipLimit, 100.0);
    EXPECT_EQ(simLimit, 50.0);
    EXPECT_EQ(simLog, 2);
    EXPECT_EQ(mipLog, 1);
    EXPECT_EQ(noModule, 1);

    EXPECT_EQ(DbParam(TvoPrmDbMipTimeLimit), 1e30);
    EXPECT_EQ(DbParam(TvoPrmDbOptTimeLimit), 100.0);
    EXPECT_EQ(DbParam(TvoPrmDbSimTimeLimit), 50.0);
    EXPECT_EQ(IntParam(TvoPrmIntSimLogLevel), 4);
    EXPECT_EQ(IntParam(TvoPrmIntMipLogLevel), 1);
    EXPECT_EQ(IntParam(TvoPrmIntLogNoModuleMessage), 0);
    // The defaults are the built-in ones again, not the values the run made current.
    EXPECT_EQ(ModelPeer::PrmDb(M()).GetElem(TvoPrmDbMipTimeLimit).Get(ParamDef),
              ModelPeer::PrmDb(M()).GetElem(TvoPrmDbOptTimeLimit).Get(ParamDef));
    // The expected 5 differs from the host's 4 and the run's 2, so a value left over from either
    // would show.
    EXPECT_EQ(ModelPeer::PrmInt(M()).GetElem(TvoPrmIntSimLogLevel).Get(ParamDef), 5);
}

struct BoundCase {
    const char* name;
    bool onVariable;  // else constraint 7
    TvoBoundKey key;
    double lo;
    double up;
    const wchar_t* message;  // null: the check passes
};

class OptimizeBoundCheckTest : public OptimizeEntryTest, public ::testing::WithParamInterface<BoundCase> {};

// A passing check ends in the solve of the small LP (optimum 16), a failing one before it.
TEST_P(OptimizeBoundCheckTest, DebugModeChecksBoundsBeforeAnything) {
    const BoundCase& c = GetParam();
    BuildSmallLp();
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntObjSense, TvoObjSenseMax), TvoRetOk);
    // The LP has two constraints, so six more make 7 the last index. The added rows have no
    // entries and an activity of 0, which the bounds of every constraint case allow, so the
    // optimum stays 16.
    ASSERT_EQ(TvoAddEmptyCons(model_, 6), TvoRetOk);
    // Sets the limit for the fixed cases: bounds 2e-6 apart are refused, bounds 5e-7 apart pass.
    ASSERT_EQ(TvoSetDbParam(model_, TvoPrmDbSimTolPrim, 1e-6), TvoRetOk);
    if (c.onVariable) {
        // Variable 1 is y, which is 1 at the optimum, so fixing it at about 1 leaves the objective
        // near 16.
        ASSERT_EQ(TvoSetKeyVarsI(model_, 1, c.key), TvoRetOk);
        ASSERT_EQ(TvoSetLoVarsI(model_, 1, c.lo), TvoRetOk);
        ASSERT_EQ(TvoSetUpVarsI(model_, 1, c.up), TvoRetOk);
    } else {
        ASSERT_EQ(TvoSetKeyConsI(model_, 7, c.key), TvoRetOk);
        ASSERT_EQ(TvoSetLoConsI(model_, 7, c.lo), TvoRetOk);
        ASSERT_EQ(TvoSetUpConsI(model_, 7, c.up), TvoRetOk);
    }

    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntDebug, 0), TvoRetOk);
    EXPECT_EQ(Optimize(), TvoRetOk) << "no check outside debug mode";
    EXPECT_NEAR(Objective(), 16.0, 1e-4);  // a fixed y whose bounds differ by 2e-6
    // Drops the lines of the first run, including its timing line; otherwise the check below that
    // a refused run prints none would fail.
    log_.clear();

    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntDebug, 1), TvoRetOk);
    if (c.message == nullptr) {
        EXPECT_EQ(Optimize(), TvoRetOk);
        EXPECT_NEAR(Objective(), 16.0, 1e-4);
        EXPECT_FALSE(Has(L"TvoInfinity"));
        EXPECT_FALSE(Has(L"diviate"));
    } else {
        EXPECT_EQ(Optimize(), TvoRetBoundError);
        EXPECT_EQ(Count(c.message), 1) << std::string(log_.begin(), log_.end());
        EXPECT_FALSE(Has(L"Optimizer Time"));
        // The report names the method that refused, never a lambda inside it.
        EXPECT_TRUE(Has(L"Function : void tvo::Model::OptimizeCheckBounds()"));
        EXPECT_FALSE(Has(L"lambda"));
    }
}

// A bound counts as infinite at 1e30 and beyond, as the -1e31 case shows, and it is refused where
// the key makes it active. The free key has no active bound, so the same values pass there.
const BoundCase kBoundCases[] = {
    {"RangedConstraintInfiniteLower", false, TvoBndRa, -1e30, 5.0,
     L"Constraint 7 has lower bound but is TvoInfinity"},
    {"RangedConstraintInfiniteUpper", false, TvoBndRa, 0.0, 1e30,
     L"Constraint 7 has upper bound but is TvoInfinity"},
    {"LowerKeyInfiniteLower", false, TvoBndLo, -1e31, 0.0,
     L"Constraint 7 has lower bound but is TvoInfinity"},
    {"UpperKeyInfiniteUpper", false, TvoBndUp, 0.0, 1e30, L"Constraint 7 has upper bound but is TvoInfinity"},
    {"FreeKeyNotChecked", false, TvoBndFr, -1e30, 1e30, nullptr},
    {"FixedVariableDeviates", true, TvoBndFx, 1.0, 1.000002,
     L"Variable 1 is declared fixed but bounds diviate"},
    {"FixedVariableWithinTolerance", true, TvoBndFx, 1.0, 1.0000005, nullptr},
};

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, OptimizeBoundCheckTest, ::testing::ValuesIn(kBoundCases),
                         [](const ::testing::TestParamInfo<BoundCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tvo

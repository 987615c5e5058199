// Size queries and hints.
#include <boost/thread/thread.hpp>

#include "model_testutil.h"

namespace tvo {
namespace {

class SizesTest : public ModelTest {};

// Each case asks the type of a model with two continuous columns plus one column and one row of
// the case's types. An integer type on the row alone is enough for a MIP, while semi-continuous
// and semi-integer columns alone leave it an LP.
TEST_F(SizesTest, ProblemTypeFollowsIntegerItemsAndSets) {
    struct Case {
        const char* what;
        TvoVarType varType;
        TvoVarType conType;
        int sos;
        TvoProType expected;
    };
    const Case cases[] = {
        {"continuous only", TvoVarTypeCont, TvoVarTypeCont, 0, TvoProTypeLp},
        {"one binary variable", TvoVarTypeBin, TvoVarTypeCont, 0, TvoProTypeMip},
        {"one integer variable", TvoVarTypeInt, TvoVarTypeCont, 0, TvoProTypeMip},
        {"semi-continuous only", TvoVarTypeSemiCont, TvoVarTypeCont, 0, TvoProTypeLp},
        {"semi-integer only", TvoVarTypeSemiInt, TvoVarTypeCont, 0, TvoProTypeLp},
        {"integer constraint", TvoVarTypeCont, TvoVarTypeInt, 0, TvoProTypeMip},
        {"one special ordered set", TvoVarTypeCont, TvoVarTypeCont, 1, TvoProTypeMip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Columns add up over the cases unless the model is emptied: the integer column of the
        // third case would turn the semi-continuous case into a MIP.
        ASSERT_EQ(TvoClear(model_), TvoRetOk);
        ModelPeer::AddVars(M(), 2, TvoVarTypeCont);
        ModelPeer::AddVars(M(), 1, c.varType);
        ModelPeer::AddCons(M(), 1, c.conType);
        ModelPeer::SetNumSos(M(), c.sos);
        // No case expects this start value, so a call that returns OK without writing the type
        // fails the comparison.
        TvoProType type = TvoProTypeEnd;
        EXPECT_EQ(TvoGetProbType(model_, &type), TvoRetOk);
        EXPECT_EQ(type, c.expected);
        // The count was set with no set added, so it goes back to 0 before the next Clear or the
        // end of the test meets the model.
        ModelPeer::SetNumSos(M(), 0);
    }
}

TEST_F(SizesTest, NullResultPointerIsRefusedInEveryMode) {
    for (int debug : {0, 1}) {
        SCOPED_TRACE(debug);
        SetDebug(debug);
        EXPECT_EQ(TvoGetCons(model_, nullptr), TvoRetNullPtr);
        EXPECT_EQ(TvoGetVars(model_, nullptr), TvoRetNullPtr);
        EXPECT_EQ(TvoGetProbType(model_, nullptr), TvoRetNullPtr);
        EXPECT_EQ(TvoGetNumCores(model_, nullptr), TvoRetNullPtr);
    }
}

TEST_F(SizesTest, NumberOfCoresIsWhatTheSystemReports) {
    int cores = -1;
    EXPECT_EQ(TvoGetNumCores(model_, &cores), TvoRetOk);
    EXPECT_EQ(cores, static_cast<int>(boost::thread::hardware_concurrency()));
}

TEST_F(SizesTest, HintsReserveWithoutChangingCounts) {
    ModelPeer::AddCons(M(), 3, TvoVarTypeCont);
    ModelPeer::AddVars(M(), 2, TvoVarTypeCont);
    SetDebug(1);
    // A hint below the present size is accepted: 2 is less than the 3 rows, and the count read
    // back is still 3.
    EXPECT_EQ(TvoHintMaxCons(model_, 2), TvoRetOk);
    EXPECT_EQ(TvoHintMaxCons(model_, 50), TvoRetOk);
    EXPECT_EQ(TvoHintMaxVars(model_, 60), TvoRetOk);
    EXPECT_EQ(TvoHintAMaxNz(model_, 0), TvoRetOk);
    EXPECT_EQ(TvoHintAMaxNz64(model_, 400), TvoRetOk);
    int cons = 0, vars = 0;
    EXPECT_EQ(TvoGetCons(model_, &cons), TvoRetOk);
    EXPECT_EQ(TvoGetVars(model_, &vars), TvoRetOk);
    EXPECT_EQ(cons, 3);
    EXPECT_EQ(vars, 2);
}

TEST_F(SizesTest, NegativeHintIsRefusedInDebugModeAndIgnoredOtherwise) {
    for (int debug : {1, 0}) {
        SCOPED_TRACE(debug);
        SetDebug(debug);
        const int expected = debug ? TvoRetIndexSmall : TvoRetOk;
        EXPECT_EQ(TvoHintMaxCons(model_, -1), expected);
        EXPECT_EQ(TvoHintMaxVars(model_, -1), expected);
        EXPECT_EQ(TvoHintAMaxNz(model_, -1), expected);
        EXPECT_EQ(TvoHintAMaxNz64(model_, -1), expected);
        // The low 32 bits of this value are all zero, so a 64-bit hint cut down to an int would
        // arrive as 0 and miss the expected refusal in debug mode.
        EXPECT_EQ(TvoHintAMaxNz64(model_, -(1LL << 40)), expected);
        EXPECT_FALSE(Has(L"The function Clear()"));
    }
}

}  // namespace
}  // namespace tvo

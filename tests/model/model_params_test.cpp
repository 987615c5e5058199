// Parameter access by value and by name, parameter names and defaults.
#include <cmath>
#include <cstring>
#include <limits>

#include "model_testutil.h"

namespace tvo {
namespace {

// Checks how parameters treat values out of range, how they are reached by index and by name, and
// what a return to defaults resets. Outside debug mode a value out of range is moved to the
// nearest bound with a warning; in debug mode it is refused and the old value stays. Tests of
// rules that hold in both modes loop over SetDebug. Int and Db read the parameter table, while
// LogLevel reads the level the tools really work with, so a test can see whether the two agree.
class ParamsTest : public ModelTest {
protected:
    int Int(TvoParamInt p) {
        int value = -12345;
        EXPECT_EQ(TvoGetIntParam(model_, p, &value), TvoRetOk);
        return value;
    }
    double Db(TvoParamDb p) {
        double value = -12345;
        EXPECT_EQ(TvoGetDbParam(model_, p, &value), TvoRetOk);
        return value;
    }
    int LogLevel() { return ModelPeer::GetTools(M()).GetLogLevel(); }
};

TEST_F(ParamsTest, IntegerAboveMaximumIsClampedWithWarningOrRefusedInDebugMode) {
    EXPECT_EQ(TvoSetIntParam(model_, TvoPrmIntLogLevel, 11), TvoRetOk);
    // The value 11 is cut to the maximum 10, and the cut value must reach the tools as well as the
    // table.
    EXPECT_EQ(Count(L"<Warning> The value 11 for integer parameter 9 is above maximum allowed value 10.\n"),
              1);
    EXPECT_EQ(Int(TvoPrmIntLogLevel), 10);
    EXPECT_EQ(LogLevel(), 10);

    // Starts from 4, so that a refused set (still 4) can be told from a clamped one (10).
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntLogLevel, 4), TvoRetOk);
    SetDebug(1);
    // The same sentence was logged by the clamped set above and must not be counted again.
    log_.clear();
    EXPECT_EQ(TvoSetIntParam(model_, TvoPrmIntLogLevel, 11), TvoRetUnSupport);
    EXPECT_EQ(Count(L"The value 11 for integer parameter 9 is above maximum allowed value 10."), 1);
    EXPECT_EQ(Int(TvoPrmIntLogLevel), 4);
    EXPECT_EQ(LogLevel(), 4);
}

TEST_F(ParamsTest, BelowMinimumAndBoundsThemselves) {
    EXPECT_EQ(TvoSetIntParam(model_, TvoPrmIntMipMaxNodes, -5), TvoRetOk);
    EXPECT_EQ(Count(L"The value -5 for integer parameter 41 is below minimum allowed value 0."), 1);
    EXPECT_EQ(Int(TvoPrmIntMipMaxNodes), 0);
    log_.clear();
    // Both bounds belong to the range: 0 and 10 here, 1e-10 and 1e-4 below, all pass without a
    // line in the log.
    EXPECT_EQ(TvoSetIntParam(model_, TvoPrmIntLogLevel, 0), TvoRetOk);
    EXPECT_EQ(TvoSetIntParam(model_, TvoPrmIntLogLevel, 10), TvoRetOk);
    EXPECT_EQ(TvoSetDbParam(model_, TvoPrmDbSimTolPrim, 1e-10), TvoRetOk);
    EXPECT_EQ(TvoSetDbParam(model_, TvoPrmDbSimTolPrim, 1e-4), TvoRetOk);
    EXPECT_FALSE(Has(L"The value"));
}

TEST_F(ParamsTest, DoubleOutOfRangeAndNan) {
    EXPECT_EQ(TvoSetDbParam(model_, TvoPrmDbSimTolPrim, 1.0), TvoRetOk);
    EXPECT_EQ(
        Count(
            L"The value 1.0000000e+00 for double parameter 0 is above maximum allowed value 1.0000000e-04."),
        1);
    EXPECT_EQ(Db(TvoPrmDbSimTolPrim), 1e-4);
    log_.clear();
    // NaN is not treated as out of range: in both modes the set succeeds, stores the minimum 1e-10
    // and logs nothing.
    for (int debug : {0, 1}) {
        SetDebug(debug);
        EXPECT_EQ(TvoSetDbParam(model_, TvoPrmDbSimTolPrim, std::numeric_limits<double>::quiet_NaN()),
                  TvoRetOk);
        EXPECT_EQ(Db(TvoPrmDbSimTolPrim), 1e-10);
        EXPECT_FALSE(Has(L"The value"));
    }
    // Debug mode is still on from the last round of the loop, so -1.0 is refused here instead of
    // being raised to the minimum.
    EXPECT_EQ(TvoSetDbParam(model_, TvoPrmDbSimTolPrim, -1.0), TvoRetUnSupport);
    EXPECT_EQ(Count(L"is below minimum allowed value 1.0000000e-10."), 1);
    EXPECT_EQ(Db(TvoPrmDbSimTolPrim), 1e-10);
}

TEST_F(ParamsTest, LogPrefixFollowsItsParameter) {
    // The prefix starts on although its parameter starts at 0.
    EXPECT_EQ(Int(TvoPrmIntLogPrefix), 0);
    // The value is raised to 0, which switches the prefix off. The warning about it still carries
    // the prefix, because it is written before the new value takes effect.
    EXPECT_EQ(TvoSetIntParam(model_, TvoPrmIntLogPrefix, -3), TvoRetOk);
    EXPECT_EQ(Count(L"<Warning> The value -3 for integer parameter 27 is below minimum allowed value 0.\n"),
              1);
    EXPECT_EQ(Int(TvoPrmIntLogPrefix), 0);
    log_.clear();
    long long value = 0;
    // Reading an information item that was never set is an easy way to raise a warning; comparing
    // the whole log shows that the prefix is gone.
    EXPECT_EQ(TvoGetIntInfo64(model_, TvoInfoIntSimIter, &value), TvoRetOk);
    EXPECT_EQ(log_, L"Accessing unset TvoInfoInt : TvoInfoIntSimIter\n");
    EXPECT_EQ(TvoSetIntParam(model_, TvoPrmIntLogPrefix, 1), TvoRetOk);
    log_.clear();
    EXPECT_EQ(TvoGetIntInfo64(model_, TvoInfoIntSimDualIter, &value), TvoRetOk);
    EXPECT_EQ(log_, L"<Warning> Accessing unset TvoInfoInt : TvoInfoIntSimDualIter\n");
}

TEST_F(ParamsTest, DebugSetAboveMaximumOutsideDebugModeTurnsDebugModeOn) {
    // The check runs while debug mode is still off, so 5 is cut to 1 and accepted, and 1 means on.
    EXPECT_EQ(TvoSetIntParam(model_, TvoPrmIntDebug, 5), TvoRetOk);
    EXPECT_EQ(Count(L"The value 5 for integer parameter 23 is above maximum allowed value 1."), 1);
    EXPECT_EQ(Int(TvoPrmIntDebug), 1);
}

TEST_F(ParamsTest, IndexOutsideTheTableIsRefusedInEveryMode) {
    for (int debug : {0, 1}) {
        SCOPED_TRACE(debug);
        SetDebug(debug);
        int i = 7;
        double d = 7;
        // The end value of the enumeration is one past the last parameter and so the smallest
        // index that is too large.
        EXPECT_EQ(TvoGetIntParam(model_, TvoPrmIntEnd, &i), TvoRetIndexLarge);
        EXPECT_EQ(TvoGetIntParam(model_, TvoPrmIntLogLevel, nullptr), TvoRetNullPtr);
        EXPECT_EQ(TvoGetDbParam(model_, TvoPrmDbEnd, &d), TvoRetIndexLarge);
        EXPECT_EQ(TvoSetDbParam(model_, TvoPrmDbEnd, 0.0), TvoRetIndexLarge);
        // A refused read writes nothing: both outputs keep their 7.
        EXPECT_EQ(i, 7);
        EXPECT_EQ(d, 7);
        // Element 12 of the double table has no name but can be read and written.
        EXPECT_EQ(TvoGetDbParam(model_, static_cast<TvoParamDb>(12), &d), TvoRetOk);
    }
}

// A C host may pass any int as an enumeration value.
TEST_F(ParamsTest, NegativeEnumValueIsRefusedInEveryMode) {
    for (int debug : {0, 1}) {
        SCOPED_TRACE(debug);
        SetDebug(debug);
        int i = 7;
        char name[42] = "x";
        EXPECT_EQ(TvoGetIntParam(model_, static_cast<TvoParamInt>(-1), &i), TvoRetIndexSmall);
        EXPECT_EQ(TvoSetIntParam(model_, static_cast<TvoParamInt>(-1), 0), TvoRetIndexSmall);
        // The name getters check the index as the value getters do, before they touch the buffer.
        EXPECT_EQ(TvoGetDbParamName(model_, static_cast<TvoParamDb>(-1), name), TvoRetIndexSmall);
        EXPECT_EQ(i, 7);
        EXPECT_EQ(name[0], 'x');
    }
}

TEST_F(ParamsTest, SettersByName) {
    EXPECT_EQ(TvoSetIntParamStringW(model_, 3, L"TvoPrmIntLogLevel"), TvoRetOk);
    EXPECT_EQ(LogLevel(), 3);
    EXPECT_EQ(TvoSetIntParamString(model_, 6, "TvoPrmIntLogLevel"), TvoRetOk);
    EXPECT_EQ(LogLevel(), 6);
    // Any member name works; its value is the parameter index.
    EXPECT_EQ(TvoSetIntParamStringW(model_, 4, L"TvoOn"), TvoRetOk);
    EXPECT_EQ(Int(TvoPrmIntPresolve), 4);
    // The name is looked up among all members, not only those of the double parameters. This
    // integer parameter has the same number as TvoPrmDbSimTolDual, so that tolerance is the one
    // set.
    EXPECT_EQ(TvoSetDbParamStringW(model_, 2e-5, L"TvoPrmIntPresolve"), TvoRetOk);
    EXPECT_EQ(Db(TvoPrmDbSimTolDual), 2e-5);
    EXPECT_EQ(TvoSetDbParamString(model_, 3e-5, "TvoPrmDbSimTolDual"), TvoRetOk);
    EXPECT_EQ(Db(TvoPrmDbSimTolDual), 3e-5);
    for (int debug : {0, 1}) {
        SCOPED_TRACE(debug);
        SetDebug(debug);
        // Names must match exactly: a small first letter or a trailing blank makes them unknown,
        // which is reported as an index that is too small.
        EXPECT_EQ(TvoSetIntParamStringW(model_, 3, L"tvoPrmIntLogLevel"), TvoRetIndexSmall);
        EXPECT_EQ(TvoSetIntParamString(model_, 3, "TvoPrmIntLogLevel "), TvoRetIndexSmall);
        // The end members are known names, but their value lies past the table, so the code
        // differs from that of an unknown name.
        EXPECT_EQ(TvoSetIntParamStringW(model_, 3, L"TvoPrmIntEnd"), TvoRetIndexLarge);
        EXPECT_EQ(TvoSetDbParamStringW(model_, 0.0, L"TvoPrmDbEnd"), TvoRetIndexLarge);
        EXPECT_EQ(TvoSetIntParamStringW(model_, 3, nullptr), TvoRetNullPtr);
        EXPECT_EQ(TvoSetDbParamString(model_, 0.0, nullptr), TvoRetNullPtr);
        // The byte 0xC3 opens a two-byte sequence and "(" cannot continue it, so the text fails in
        // conversion before any lookup.
        EXPECT_EQ(TvoSetIntParamString(model_, 3, "Tvo\xC3("), TvoRetUtf8Conversion);
    }
    // None of the refused calls changed the level set before the loop.
    EXPECT_EQ(LogLevel(), 6);
}

TEST_F(ParamsTest, NamesOfParameters) {
    const struct {
        bool isInt;
        int p;
        const wchar_t* name;
    } cases[] = {
        {true, 0, L"TvoPrmIntOptimizer"},
        {true, 9, L"TvoPrmIntLogLevel"},
        {true, 123, L"TvoPrmIntMipBranchOnCliques"},
        {false, 0, L"TvoPrmDbSimTolPrim"},
        {false, 11, L"TvoPrmDbWrnLargeUp"},
        {false, 12, L""},
        {false, 13, L"TvoPrmDbOptTimeLimit"},
        {false, 23, L"TvoPrmDbMipBigM"},
    };
    for (const auto& c : cases) {
        // The longest integer parameter name has 41 characters, as checked further down, so 42
        // elements hold any name with its terminator.
        wchar_t wide[42];
        char narrow[42];
        if (c.isInt) {
            ASSERT_EQ(TvoGetIntParamNameW(model_, static_cast<TvoParamInt>(c.p), wide), TvoRetOk);
            ASSERT_EQ(TvoGetIntParamName(model_, static_cast<TvoParamInt>(c.p), narrow), TvoRetOk);
        } else {
            ASSERT_EQ(TvoGetDbParamNameW(model_, static_cast<TvoParamDb>(c.p), wide), TvoRetOk);
            ASSERT_EQ(TvoGetDbParamName(model_, static_cast<TvoParamDb>(c.p), narrow), TvoRetOk);
        }
        EXPECT_EQ(std::wstring(wide), c.name);
        // Cuts c.name to the length of the narrow name: the two are equal only if the lengths
        // agree. The characters of a narrow name are compared further down.
        EXPECT_EQ(std::wstring(c.name, c.name + std::strlen(narrow)), c.name);
    }
    char buf[64];
    // The name has 33 characters and its terminator goes to element 33, so element 34 must keep
    // its 'x'.
    std::memset(buf, 'x', sizeof buf);
    ASSERT_EQ(TvoGetIntParamName(model_, TvoPrmIntMipRootNodeHeuristicPump, buf), TvoRetOk);
    EXPECT_EQ(std::string(buf), "TvoPrmIntMipRootNodeHeuristicPump");
    EXPECT_EQ(buf[34], 'x');

    int len = 0;
    EXPECT_EQ(TvoGetMaxIntParamNameLength(model_, &len), TvoRetOk);
    EXPECT_EQ(len, 41);
    EXPECT_EQ(TvoGetMaxDbParamNameLength(model_, &len), TvoRetOk);
    EXPECT_EQ(len, 20);
    for (int debug : {0, 1}) {
        SetDebug(debug);
        EXPECT_EQ(TvoGetIntParamNameW(model_, TvoPrmIntLogLevel, nullptr), TvoRetNullPtr);
        wchar_t wide[42];
        EXPECT_EQ(TvoGetIntParamNameW(model_, TvoPrmIntEnd, wide), TvoRetIndexLarge);
        EXPECT_EQ(TvoGetMaxDbParamNameLength(model_, nullptr), TvoRetNullPtr);
    }
}

TEST_F(ParamsTest, EveryParameterIsSetByTheNameItsGetterGives) {
    // Each name a getter returns must lead the setter back to the same index. The minimum is taken
    // from the table itself, so the value is in range for every parameter and no clamping hides a
    // wrong hit.
    for (int p = 0; p < TvoPrmIntEnd; ++p) {
        char name[42];
        ASSERT_EQ(TvoGetIntParamName(model_, static_cast<TvoParamInt>(p), name), TvoRetOk);
        const int min = ModelPeer::PrmInt(M()).GetElem(p).Get(ParamMin);
        ASSERT_EQ(TvoSetIntParamString(model_, min, name), TvoRetOk) << name;
        EXPECT_EQ(Int(static_cast<TvoParamInt>(p)), min) << name;
    }
    for (int p = 0; p < TvoPrmDbEnd; ++p) {
        // This element has an empty name, so no setter can reach it by name.
        if (p == 12) continue;
        wchar_t name[42];
        ASSERT_EQ(TvoGetDbParamNameW(model_, static_cast<TvoParamDb>(p), name), TvoRetOk);
        const double max = ModelPeer::PrmDb(M()).GetElem(p).Get(ParamMax);
        ASSERT_EQ(TvoSetDbParamStringW(model_, max, name), TvoRetOk) << p;
        EXPECT_EQ(Db(static_cast<TvoParamDb>(p)), max) << p;
    }
}

TEST_F(ParamsTest, DefaultsComeBackButTheLogKeepsItsSettings) {
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntLogLevel, 2), TvoRetOk);
    ASSERT_EQ(TvoSetDbParam(model_, TvoPrmDbMipBigM, 17.0), TvoRetOk);
    // The expected default is read from the table, so the test does not depend on its number.
    const double bigM = ModelPeer::PrmDb(M()).GetElem(TvoPrmDbMipBigM).Get(ParamDef);
    EXPECT_EQ(TvoSetParamDefault(model_), TvoRetOk);
    // The table goes back to 5 while the tools keep logging at the level 2 set before: after this
    // call the two differ on purpose.
    EXPECT_EQ(Int(TvoPrmIntLogLevel), 5);
    EXPECT_EQ(Db(TvoPrmDbMipBigM), bigM);
    EXPECT_EQ(LogLevel(), 2);
}

}  // namespace
}  // namespace tvo

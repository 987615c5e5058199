#include "tools/helperbounds.h"

#include <gtest/gtest.h>

#include <limits>

namespace tvo {
namespace {

constexpr double kTol = 1e-6;
constexpr double kDmax = std::numeric_limits<double>::max();
constexpr char kCont = TvoVarTypeCont;
constexpr char kInt = TvoVarTypeInt;

TEST(BoundKeys, Classes) {
    const char keys[] = {TvoBndLo, TvoBndUp, TvoBndRa, TvoBndFx, TvoBndFr, 7, -1};
    const bool lo[] = {true, false, true, true, false, false, false};
    const bool up[] = {false, true, true, true, false, false, false};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(HasLoBound(keys[k]), lo[k]) << k;
        EXPECT_EQ(HasUpBound(keys[k]), up[k]) << k;
    }
    EXPECT_TRUE(IsIntegerType(TvoVarTypeInt));
    EXPECT_TRUE(IsIntegerType(TvoVarTypeBin));
    EXPECT_TRUE(IsIntegerType(TvoVarTypeSemiInt));
    EXPECT_FALSE(IsIntegerType(TvoVarTypeSemiCont));
    EXPECT_FALSE(IsIntegerType(TvoVarTypeCont));
    EXPECT_FALSE(IsIntegerType(9));
}

TEST(BoundTests, LowerBound) {
    struct Case {
        char type, key;
        double lo, up, newLo, factor;
        bool expected;
    };
    const Case cases[] = {
        {kCont, TvoBndFr, 0, 0, -5, 0.1, true},     // no lower bound: any value
        {kCont, TvoBndLo, 0, 0, 1e-7, 0.1, false},  // not above lo + tol
        {kInt, TvoBndRa, 0, 100, 1e-5, 0.1, true},  // integer: tol suffices
        {kCont, TvoBndRa, 0, 100, 0.5, 0.1, true},  // threshold 0.1
        {kCont, TvoBndRa, 0, 100, 0.05, 0.1, false},
        {kCont, TvoBndRa, 0, 100, 99.9999995, 0.1, true},  // reaches the upper bound
        {kCont, TvoBndLo, 10, 0, 10.5, 0.1, false},        // only Lo: 0.1 * max(|10|, 1) = 1
        {kCont, TvoBndLo, 10, 0, 11.5, 0.1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsLoBoundTighter(0, c.type, c.key, c.lo, c.up, c.newLo, c.factor, kTol), c.expected)
            << int(c.key) << " " << c.newLo;
}

TEST(BoundTests, UpperBoundMirrorsLower) {
    // Mirror every lower case through x -> -x.
    EXPECT_TRUE(IsUpBoundTighter(0, kCont, TvoBndFr, 0, 0, 5, 0.1, kTol));
    EXPECT_FALSE(IsUpBoundTighter(0, kCont, TvoBndUp, 0, 0, -1e-7, 0.1, kTol));
    EXPECT_TRUE(IsUpBoundTighter(0, kCont, TvoBndRa, -100, 0, -0.5, 0.1, kTol));
    EXPECT_FALSE(IsUpBoundTighter(0, kCont, TvoBndRa, -100, 0, -0.05, 0.1, kTol));
    EXPECT_TRUE(IsUpBoundTighter(0, kCont, TvoBndRa, -100, 0, -99.9999995, 0.1, kTol));
    EXPECT_FALSE(IsUpBoundTighter(0, kCont, TvoBndUp, 0, -10, -10.5, 0.1, kTol));
    EXPECT_TRUE(IsUpBoundTighter(0, kCont, TvoBndUp, 0, -10, -11.5, 0.1, kTol));
}

TEST(BoundTests, ReferenceForms) {
    // No reference: accepted whenever step 1 passes, whatever factor and type.
    EXPECT_TRUE(IsLoBoundTighterRef(0, kCont, TvoBndRa, 0, 100, 0.01, kDmax, 5, 0.9, kTol));
    EXPECT_FALSE(IsLoBoundTighterRef(0, kCont, TvoBndRa, 0, 100, 1e-7, kDmax, 5, 0.9, kTol));
    EXPECT_TRUE(IsUpBoundTighterRef(0, kCont, TvoBndRa, 0, 100, 99.0, 3, -kDmax, 0.9, kTol));
    // With a reference the new bound must pass it.
    EXPECT_FALSE(IsLoBoundTighterRef(0, kCont, TvoBndRa, 0, 100, 4, 5, 50, 0.1, kTol));
    EXPECT_TRUE(IsLoBoundTighterRef(0, kCont, TvoBndRa, 0, 100, 6, 5, 50, 0.1, kTol));
    EXPECT_TRUE(IsLoBoundTighterRef(0, kInt, TvoBndRa, 0, 100, 4, 5, 50, 0.1, kTol));
    EXPECT_TRUE(IsLoBoundTighterRef(0, kCont, TvoBndRa, 0, 100, 4, 5, 50, 0.0, kTol));
    EXPECT_TRUE(IsLoBoundTighterRef(0, kCont, TvoBndRa, 0, 100, 100, 200, 50, 0.1, kTol));  // meets up
    EXPECT_FALSE(IsUpBoundTighterRef(0, kCont, TvoBndRa, 0, 100, 60, 5, 50, 0.1, kTol));
    EXPECT_TRUE(IsUpBoundTighterRef(0, kCont, TvoBndRa, 0, 100, 40, 5, 50, 0.1, kTol));
    EXPECT_TRUE(IsUpBoundTighterRef(0, kCont, TvoBndRa, 0, 100, 0, 5, -20, 0.1, kTol));  // meets lo
}

TEST(UniteBounds, Hull) {
    struct Case {
        char key;
        double lo, up;
        char key2;
        bool keep;
        double lo2, up2;
        char expKey;
        double expLo, expUp;
        bool changed;
    };
    const Case cases[] = {
        {TvoBndFx, 1, 1, TvoBndFx, false, 2, 2, TvoBndRa, 1, 2, true},
        {TvoBndLo, 0, 0, TvoBndFr, false, 0, 0, TvoBndFr, 0, 0, true},
        {TvoBndLo, 0, 0, TvoBndFr, true, 0, 0, TvoBndLo, 0, 0, false},
        {TvoBndFx, 3, 3, TvoBndUp, false, 0, 5, TvoBndUp, 3, 5, true},
        {TvoBndRa, 0, 4, TvoBndLo, false, -1, 0, TvoBndLo, -1, 4, true},
        {TvoBndRa, 0, 4, TvoBndRa, false, -5e-7, 4 + 5e-7, TvoBndRa, 0, 4, false},  // within tol
        {TvoBndFr, 0, 0, TvoBndRa, false, 1, 2, TvoBndFr, 0, 0, false},             // no bound to widen
        {TvoBndFx, 2, 2, TvoBndFx, false, 2, 2, TvoBndFx, 2, 2, false},
    };
    for (const Case& c : cases) {
        char key = c.key;
        double lo = c.lo, up = c.up;
        EXPECT_EQ(UniteBounds(key, lo, up, c.key2, c.keep, c.lo2, c.up2, kTol), c.changed);
        EXPECT_EQ(key, c.expKey);
        EXPECT_EQ(lo, c.expLo);
        EXPECT_EQ(up, c.expUp);
    }
}

}  // namespace
}  // namespace tvo

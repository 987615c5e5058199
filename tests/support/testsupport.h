// What the unit tests share: the code of a raised Exc, a floating-point tolerance check that
// reports both distances, and the shared data folder (support/datafiles.h).
#ifndef TVO_TESTS_SUPPORT_TESTSUPPORT_H
#define TVO_TESTS_SUPPORT_TESTSUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/datafiles.h"
#include "tools/excinfo.h"

namespace tvo {
namespace test {

// Runs f; the code of the Exc it raised, or noThrow when it returned. Any other exception goes on.
template <class F>
int ExcCodeOf(F&& f, int noThrow = -1) {
    try {
        f();
    } catch (const Exc& e) {
        return e.code_;
    }
    return noThrow;
}

// actual lies within relTol * max(1, |expected|) of expected; a failure prints the absolute and
// the relative distance. Use through EXPECT_NEAR_REL / ASSERT_NEAR_REL.
inline ::testing::AssertionResult NearRel(const char* actualText, const char* expectedText, const char*,
                                          double actual, double expected, double relTol) {
    const double absDist = std::fabs(actual - expected);
    const double scale = std::max(1.0, std::fabs(expected));
    if (absDist <= relTol * scale) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actualText << " = " << actual << " is not near " << expectedText << " = " << expected
           << ": absolute distance " << absDist << ", relative distance " << absDist / scale
           << " (max(1, |expected|) scaled), tolerance " << relTol;
}

}  // namespace test
}  // namespace tvo

#define EXPECT_NEAR_REL(actual, expected, relTol) \
    EXPECT_PRED_FORMAT3(::tvo::test::NearRel, actual, expected, relTol)
#define ASSERT_NEAR_REL(actual, expected, relTol) \
    ASSERT_PRED_FORMAT3(::tvo::test::NearRel, actual, expected, relTol)

#endif  // TVO_TESTS_SUPPORT_TESTSUPPORT_H

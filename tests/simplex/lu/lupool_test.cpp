/*
 * Exercises LuZeroVec as a scoped loan from the memory pools of Tools: the vector must go back
 * when its scope ends, even by an exception, and must be all zero for the next borrower.
 */
#include "simplex/lu/lupool.h"

#include <gtest/gtest.h>

#include <string>

#include "memmanager/memman.h"
#include "simplex/lu/lutestsupport.h"

namespace tvo {
namespace {

TEST(LuZeroVec, ReturnsToItsPoolOnEveryPath) {
    Tools tools(nullptr);
    tools.GetMem()->SetSize(10, 10, 20);
    try {
        LuZeroVec<double> v(&tools, 10, __FILE__, __LINE__);
        v.Get()[3] = 1.5;
        // Zeroed again before the throw, since a vector has to go back clean.
        v.Get()[3] = 0;
        TVO_THROW(TvoRetPosBug);
    } catch (const Exc&) {
    }
    // Unwinding has already destroyed v, so no pool vector may still be out.
    EXPECT_FALSE(tools.GetMem()->PoolsInUse(0, false));
    // A pool shorter than the factor's dimension is refused (the pools hold 11: 10 rows and
    // their headroom).
    EXPECT_EQ(ExcCode([&] { LuZeroVec<int> v(&tools, 12, __FILE__, __LINE__); }), TvoRetPosBug);
}

#ifndef NDEBUG
TEST(LuZeroVec, DebugBuildsCheckTheVectorComesBackZero) {
    Tools tools(nullptr);
    tools.GetMem()->SetSize(10, 10, 20);
    testing::internal::CaptureStderr();
    {
        LuZeroVec<long double> v(&tools, 10, __FILE__, __LINE__);
        v.Get()[7] = 2;  // left behind
    }
    // The report is written as v is destroyed, so the inner block must close before the capture is
    // read.
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("clean"), std::string::npos);
    // Entry 7 went back holding 2; a later loan must still read 0 there.
    LuZeroVec<long double> again(&tools, 10, __FILE__, __LINE__);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(again.Get()[i], 0.0L);
}
#endif

}  // namespace
}  // namespace tvo

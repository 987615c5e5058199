// Problem texts as other programs write them, read through the public interface and solved: the
// forms the library's own writer never produces must still give the model their author meant.
#include <gtest/gtest.h>

#include <string>

#include "optimize_testutil.h"

namespace tvo {
namespace {

struct PeerText {
    const char* name;
    TvoProblemFormat format;
    const char* text;
    double optimum;
    double constant;
};

class PeerTextTest : public OptimizeTest, public ::testing::WithParamInterface<PeerText> {};

TEST_P(PeerTextTest, ReadsAndReachesItsOptimum) {
    const PeerText& c = GetParam();
    ASSERT_EQ(TvoReadStringProblem(model_, c.text, TvoCompressionTypeNone, TvoEncodingTypeNone, c.format),
              TvoRetOk)
        << std::string(log_.begin(), log_.end());
    double constant = -1.0;
    ASSERT_EQ(TvoGetObjFix(model_, &constant), TvoRetOk);
    EXPECT_EQ(constant, c.constant);
    ASSERT_EQ(Optimize(), TvoRetOk);
    TvoSolStatus status = TvoSolStatUnk;
    ASSERT_EQ(TvoGetSolStatus(model_, &status), TvoRetOk);
    EXPECT_EQ(status, TvoSolStatOpt);
    EXPECT_NEAR(Objective(), c.optimum, 1e-9);
}

// min x s.t. c1: x >= -5 with x free below through an "MI" bound line.
#define TVO_MPS_FREE_BELOW(miLine)                     \
    "NAME peer\n"                                      \
    "ROWS\n"                                           \
    " N  obj\n"                                        \
    " G  c1\n"                                         \
    "COLUMNS\n"                                        \
    "    x         obj       1.0          c1    1.0\n" \
    "RHS\n"                                            \
    "    RHS       c1        -5.0\n"                   \
    "BOUNDS\n" miLine "ENDATA\n"

const PeerText kPeerTexts[] = {
    {"LpObjectiveConstant", TvoProblemFormatLp, "Minimize\n obj: x + 3\nSubject To\n c1: x >= 1\nEnd\n", 4.0,
     3.0},
    {"LpObjectiveWithoutLabel", TvoProblemFormatLp, "Minimize\n x + 2 y\nSubject To\n c1: x + y >= 2\nEnd\n",
     2.0, 0.0},
    {"LpConstantBetweenTerms", TvoProblemFormatLp,
     "Maximize\n obj: - x + 1.5 - y\nSubject To\n c1: x + y >= 2\nEnd\n", -0.5, 1.5},
    {"MpsMinusInfinityWithoutValue", TvoProblemFormatMps, TVO_MPS_FREE_BELOW(" MI BND       x\n"), -5.0, 0.0},
    {"MpsMinusInfinityWithValue", TvoProblemFormatMps, TVO_MPS_FREE_BELOW(" MI BND       x         0\n"),
     -5.0, 0.0},
};

#undef TVO_MPS_FREE_BELOW

INSTANTIATE_TEST_SUITE_P(Cases, PeerTextTest, ::testing::ValuesIn(kPeerTexts),
                         [](const ::testing::TestParamInfo<PeerText>& info) { return info.param.name; });

}  // namespace
}  // namespace tvo

// A MIP solve under a time limit that is used up at once: whichever step first looks at the clock
// (presolve between its reductions; without presolve the root LP, its heuristics or probing), the
// solve ends with TvoRetTimeLimit and reports what it has, coherently: an incumbent no better than
// the known optimum, a bound no worse, or no incumbent at all.
#include <gtest/gtest.h>

#include <string>

#include "optimize/optimize_mip_host.h"
#include "support/datafiles.h"
#include "support/testsupport.h"
#include "tarvo.h"

namespace {

using tvo::datatest::ExistingDataFile;
using tvo::hosttest::Session;

struct TimeLimitCase {
    const char* file;  // relative to the data folder; minimizations
    double optimum;
    TvoParamDb limit;
    double seconds;
    bool thenSolve;  // lift the limit and solve again (for a model that solves quickly)
    bool presolve;   // false: presolve off, so that the search meets the limit
};

void PrintTo(const TimeLimitCase& c, std::ostream* os) {
    *os << c.file << " limit " << c.limit << " = " << c.seconds << (c.presolve ? "" : " without presolve");
}

// Models the search cannot finish at its root, with the optimizer's and the search's own limit.
const TimeLimitCase kTimeLimitCases[] = {
    {"mip/bell5.mps.gz", 8966406.49, TvoPrmDbOptTimeLimit, 0.0, false, true},
    {"mip/bell5.mps.gz", 8966406.49, TvoPrmDbMipTimeLimit, 1e-3, false, true},
    {"mip/p0201.mps.gz", 7615.0, TvoPrmDbOptTimeLimit, 1e-3, true, true},
    {"mip/p0201.mps.gz", 7615.0, TvoPrmDbMipTimeLimit, 0.0, true, true},
    {"mip/bell5.mps.gz", 8966406.49, TvoPrmDbOptTimeLimit, 0.0, false, false},
    {"mip/bell5.mps.gz", 8966406.49, TvoPrmDbMipTimeLimit, 1e-3, false, false},
    {"mip/p0201.mps.gz", 7615.0, TvoPrmDbOptTimeLimit, 1e-3, true, false},
    {"mip/p0201.mps.gz", 7615.0, TvoPrmDbMipTimeLimit, 0.0, true, false},
};

class MipTimeLimitTest : public ::testing::TestWithParam<TimeLimitCase> {};

TEST_P(MipTimeLimitTest, StopsWithTheLimitAndACoherentReport) {
    const TimeLimitCase& c = GetParam();
    const std::string path = ExistingDataFile(c.file);
    if (path.empty()) GTEST_SKIP() << "no shared data folder";
    Session s;
    ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntLogLevel, 0), TvoRetOk);
    ASSERT_EQ(TvoReadProblem(s.model, path.c_str()), TvoRetOk);
    if (!c.presolve) {
        ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntPresolve, TvoPreOff), TvoRetOk);
    }
    ASSERT_EQ(TvoSetDbParam(s.model, c.limit, c.seconds), TvoRetOk);
    EXPECT_EQ(TvoOptimize(s.model), TvoRetTimeLimit);

    TvoSolStatus status = TvoSolStatUnk;
    ASSERT_EQ(TvoGetSolStatus(s.model, &status), TvoRetOk);
    EXPECT_NE(status, TvoSolStatOpt);
    double bound = 0.0;
    ASSERT_EQ(TvoGetDbInfo(s.model, TvoInfoDbMipBoundLP, &bound), TvoRetOk);
    EXPECT_LE(bound, c.optimum * (1 + 1e-9));
    if (status == TvoSolStatIntFeas) {
        double obj = 0.0;
        ASSERT_EQ(TvoGetDbInfo(s.model, TvoInfoDbPrimObj, &obj), TvoRetOk);
        EXPECT_GE(obj, c.optimum * (1 - 1e-9));
        EXPECT_LE(bound, obj);
    }

    if (!c.thenSolve) return;
    // The limit stops this solve only: lifted, the next solve of the same model finishes.
    ASSERT_EQ(TvoSetDbParam(s.model, c.limit, 120.0), TvoRetOk);
    EXPECT_EQ(TvoOptimize(s.model), TvoRetOk);
    double obj = 0.0;
    ASSERT_EQ(TvoGetDbInfo(s.model, TvoInfoDbPrimObj, &obj), TvoRetOk);
    EXPECT_NEAR_REL(obj, c.optimum, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(DataFiles, MipTimeLimitTest, ::testing::ValuesIn(kTimeLimitCases));

}  // namespace

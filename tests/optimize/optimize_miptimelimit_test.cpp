// A MIP solve under a time limit that is used up at once: whichever step first looks at the clock
// (presolve between its reductions; without presolve the root LP, its heuristics or probing), the
// solve ends with TvoRetTimeLimit and reports what it has, coherently: an incumbent no better than
// the known optimum, a bound no worse, or no incumbent at all.
#include <gtest/gtest.h>

#include <string>

#include "optimize/optimize_mip_host.h"
#include "support/datafiles.h"
#include "support/mipsolve.h"
#include "support/testsupport.h"
#include "tarvo.h"

namespace {

using tvo::datatest::ExistingDataFile;
using tvo::hosttest::MipOutcome;
using tvo::hosttest::OptimizeAndReadBack;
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
    ASSERT_NO_FATAL_FAILURE(tvo::hosttest::ReadWithParams(s.model, path, {{TvoPrmIntLogLevel, 0}}));
    if (!c.presolve) {
        ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntPresolve, TvoPreOff), TvoRetOk);
    }
    ASSERT_EQ(TvoSetDbParam(s.model, c.limit, c.seconds), TvoRetOk);
    const MipOutcome stopped = OptimizeAndReadBack(s.model);
    EXPECT_EQ(stopped.rc, TvoRetTimeLimit);
    EXPECT_NE(stopped.status, TvoSolStatOpt);
    EXPECT_LE(stopped.bound, c.optimum * (1 + 1e-9));
    if (stopped.status == TvoSolStatIntFeas) {
        EXPECT_GE(stopped.objective, c.optimum * (1 - 1e-9));
        EXPECT_LE(stopped.bound, stopped.objective);
    }

    if (!c.thenSolve) return;
    // The limit stops this solve only: lifted, the next solve of the same model finishes.
    ASSERT_EQ(TvoSetDbParam(s.model, c.limit, 120.0), TvoRetOk);
    const MipOutcome finished = OptimizeAndReadBack(s.model);
    EXPECT_EQ(finished.rc, TvoRetOk);
    EXPECT_EQ(finished.status, TvoSolStatOpt);
    EXPECT_NEAR_REL(finished.objective, c.optimum, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(DataFiles, MipTimeLimitTest, ::testing::ValuesIn(kTimeLimitCases));

}  // namespace

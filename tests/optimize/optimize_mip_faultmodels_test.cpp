// Small MIPs of the shared data folder's faults collection on which presolve or the search once gave
// wrong answers, solved through the public header under the default setting and with each of presolve,
// cuts, restarts, node presolve and node probing switched off: every run ends optimal at the
// known optimum.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "optimize/optimize_mip_host.h"
#include "optimize/random_mip.h"
#include "support/datafiles.h"
#include "support/mipsolve.h"
#include "support/testsupport.h"
#include "tarvo.h"

namespace {

using tvo::datatest::ExistingDataFile;
using tvo::hosttest::IntParams;
using tvo::hosttest::MipOutcome;
using tvo::hosttest::Session;
using tvo::randommip::kSettings;
using tvo::randommip::Setting;

struct FaultModel {
    const char* file;  // relative to the data folder
    double optimum;
};

// A row rounded as integral though a tiny entry on a wide integer column moves its activity
// (min_120A, min_340E, m7_340E); an objective scaled by presolve with a restart
// (min_311H, m7_383H, m7_311H); a root probe of a column that an earlier probe of the same round
// had already fixed beyond the probed value (m8_328A).
const FaultModel kFaultModels[] = {
    {"faults/min_120A.mps", 2.718063492},  {"faults/min_340E.mps", -150.5506875},
    {"faults/m7_340E.mps", -161.455575},   {"faults/min_311H.mps", -52766.18737},
    {"faults/m7_383H.mps", -589.37380723}, {"faults/m7_311H.mps", -52461.5346},
    {"faults/m8_328A.mps", -155.652}};

TEST(MipFaultModelTest, EveryModelEndsOptimalAtItsKnownOptimumUnderEverySetting) {
    for (const FaultModel& model : kFaultModels) {
        const std::string path = ExistingDataFile(model.file);
        if (path.empty()) GTEST_SKIP() << model.file << " is not in the shared data folder";
        for (const Setting& setting : kSettings) {
            SCOPED_TRACE(std::string(model.file) + " (" + setting.name + ")");
            Session s;
            const IntParams params = setting.param >= 0
                                         ? IntParams{{static_cast<TvoParamInt>(setting.param), setting.value}}
                                         : IntParams{};
            ASSERT_NO_FATAL_FAILURE(tvo::hosttest::ReadWithParams(s.model, path, params));
            const MipOutcome out = tvo::hosttest::OptimizeAndReadBack(s.model);
            EXPECT_EQ(out.rc, TvoRetOk);
            EXPECT_EQ(out.status, TvoSolStatOpt);
            EXPECT_NEAR_REL(out.objective, model.optimum, 1e-8);
        }
    }
}

}  // namespace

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
    double relGap = 0.0;  // TvoPrmDbMipTolRelGap when above 0
};

// A row rounded as integral though a tiny entry on a wide integer column moves its activity
// (min_120A, min_340E, m7_340E); an objective scaled by presolve with a restart
// (min_311H, m7_383H, m7_311H); a root probe of a column that an earlier probe of the same round
// had already fixed beyond the probed value (m8_328A); a root reduced-cost fixing that took an LP
// optimum with wrong-signed duals on rows of activity near 1e7 (inside the dual tolerance) for a
// bound and pruned the optimum (gi_418, restarts off).
const FaultModel kFaultModels[] = {
    {"faults/min_120A.mps", 2.718063492},  {"faults/min_340E.mps", -150.5506875},
    {"faults/m7_340E.mps", -161.455575},   {"faults/min_311H.mps", -52766.18737},
    {"faults/m7_383H.mps", -589.37380723}, {"faults/m7_311H.mps", -52461.5346},
    {"faults/m8_328A.mps", -155.652},      {"faults/gi_418.mps", -9136294.47062, 1e-6}};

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
            if (model.relGap > 0.0) {
                ASSERT_EQ(TvoSetDbParam(s.model, TvoPrmDbMipTolRelGap, model.relGap), TvoRetOk);
            }
            const MipOutcome out = tvo::hosttest::OptimizeAndReadBack(s.model);
            EXPECT_EQ(out.rc, TvoRetOk);
            EXPECT_EQ(out.status, TvoSolStatOpt);
            // Under a gap of its own the run may end anywhere inside it.
            EXPECT_NEAR_REL(out.objective, model.optimum, model.relGap > 0.0 ? model.relGap : 1e-8);
        }
    }
}

}  // namespace

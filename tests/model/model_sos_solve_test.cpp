// Solving models with special ordered sets: the sets are replaced by binary columns and rows for
// the search and taken out again afterwards, with the presolve on and off. The solve reaches the
// known optimum with a point that meets the rows, the bounds and the sets, and the caller gets back
// the model as given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "model/presolve_testutil.h"
#include "support/datafiles.h"
#include "support/mipsolve.h"
#include "support/testsupport.h"
#include "tarvo.h"

namespace {

using presolvetest::ExpectSameProblem;
using presolvetest::HostProblem;
using presolvetest::PrimalVars;
using presolvetest::ReadHost;
using presolvetest::Session;
using presolvetest::WorstViolation;
using tvo::datatest::ExistingDataFile;
using tvo::hosttest::MipOutcome;

struct HostSets {
    std::vector<int> types, begin, idx;
    std::vector<double> weights;
};

HostSets ReadSets(TvoModel model) {
    HostSets s;
    int num = 0, nz = 0;
    EXPECT_EQ(TvoGetSos(model, &num), TvoRetOk);
    EXPECT_EQ(TvoGetNzSos(model, &nz), TvoRetOk);
    std::vector<int> which(static_cast<std::size_t>(num));
    for (int k = 0; k < num; ++k) which[static_cast<std::size_t>(k)] = k;
    s.types.resize(static_cast<std::size_t>(num));
    s.begin.resize(static_cast<std::size_t>(num) + 1);
    s.idx.resize(static_cast<std::size_t>(nz));
    s.weights.resize(static_cast<std::size_t>(nz));
    if (num > 0) {
        EXPECT_EQ(TvoGetSosIdx(model, num, which.data(), s.types.data(), s.begin.data(), s.idx.data(),
                               s.weights.data()),
                  TvoRetOk);
    }
    return s;
}

void ExpectSameSets(const HostSets& a, const HostSets& b) {
    EXPECT_EQ(a.types, b.types);
    EXPECT_EQ(a.begin, b.begin);
    EXPECT_EQ(a.idx, b.idx);
    EXPECT_EQ(a.weights, b.weights);
}

std::vector<TvoVarType> ReadTypes(TvoModel model) {
    int n = 0;
    EXPECT_EQ(TvoGetVars(model, &n), TvoRetOk);
    std::vector<TvoVarType> types(static_cast<std::size_t>(n));
    if (n > 0) {
        EXPECT_EQ(TvoGetTypeVars(model, types.data()), TvoRetOk);
    }
    return types;
}

// Whether x meets every set: a type-1 set has at most one nonzero member, a type-2 set at most two,
// neighbours in the order of their weights.
bool MeetsSets(const HostSets& s, const std::vector<double>& x, double tol) {
    for (std::size_t k = 0; k + 1 < s.begin.size(); ++k) {
        std::vector<std::pair<double, int>> members;
        for (int p = s.begin[k]; p < s.begin[k + 1]; ++p)
            members.emplace_back(s.weights[static_cast<std::size_t>(p)], s.idx[static_cast<std::size_t>(p)]);
        std::sort(members.begin(), members.end());
        std::vector<std::size_t> nonzero;
        for (std::size_t q = 0; q < members.size(); ++q)
            if (std::fabs(x[static_cast<std::size_t>(members[q].second)]) > tol) nonzero.push_back(q);
        const std::size_t allowed = s.types[k] == 2 ? 2 : 1;
        if (nonzero.size() > allowed) return false;
        if (nonzero.size() == 2 && nonzero[1] != nonzero[0] + 1) return false;
    }
    return true;
}

struct SosCase {
    const char* file;
    double optimum;
};

const SosCase kSosCases[] = {
    {"faults/sos1b.mps", -3.0},   // one type-1 set over three bounded columns
    {"faults/sos2.mps", -5.0},    // one type-2 set
    {"faults/sosint.mps", -3.0},  // a type-1 set beside an integer column
};

TEST(SosSolve, KnownOptimumAndTheCallersModelBackWithPresolveOnAndOff) {
    for (const SosCase& c : kSosCases) {
        const std::string path = ExistingDataFile(c.file);
        if (path.empty()) GTEST_SKIP() << c.file << " is not in the shared data folder";
        for (int presolve : {1, 0}) {
            for (int debug : {0, 1}) {
                SCOPED_TRACE(std::string(c.file) + " presolve " + std::to_string(presolve) + " debug " +
                             std::to_string(debug));
                Session s;
                ASSERT_NO_FATAL_FAILURE(tvo::hosttest::ReadWithParams(
                    s.model, path, {{TvoPrmIntPresolve, presolve}, {TvoPrmIntDebug, debug}}));
                const HostProblem before = ReadHost(s.model);
                const HostSets setsBefore = ReadSets(s.model);
                const std::vector<TvoVarType> typesBefore = ReadTypes(s.model);
                ASSERT_FALSE(setsBefore.types.empty());

                const MipOutcome out = tvo::hosttest::OptimizeAndReadBack(s.model);
                ASSERT_EQ(out.rc, TvoRetOk);
                EXPECT_EQ(out.status, TvoSolStatOpt);
                EXPECT_NEAR_REL(out.objective, c.optimum, 1e-6);

                const HostProblem after = ReadHost(s.model);
                ExpectSameProblem(before, after);
                ExpectSameSets(setsBefore, ReadSets(s.model));
                EXPECT_EQ(ReadTypes(s.model), typesBefore);
                const std::vector<double> x = PrimalVars(s.model);
                EXPECT_LE(WorstViolation(after, x), 1e-6);
                EXPECT_TRUE(MeetsSets(setsBefore, x, 1e-6));
            }
        }
    }
}

}  // namespace

// Small integer programs solved in both objective senses, with the presolve on and off, through the
// public header alone: a maximization must reach the same optimum as its negated minimization,
// also when the presolve leaves nothing for the search or the search prunes by an incumbent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "optimize/optimize_mip_host.h"
#include "tarvo.h"

namespace mipsense {
namespace {

const double kTol = 1e-6;
const int kNoIdx[1] = {0};
const double kNoVal[1] = {0.0};

using tvo::hosttest::Session;

// x0 integer in [0, 10], x1 continuous in [0, 10] without cost; 2.5 <= x0 <= 5.4 as two rows.
// The presolve fixes everything, so nothing is left for the search.
void BuildEmptiedByPresolve(TvoModel model) {
    ASSERT_EQ(TvoAddVar(model, 1.0, TvoBndRa, 0.0, 10.0, 0, kNoIdx, kNoVal), TvoRetOk);
    ASSERT_EQ(TvoAddVar(model, 0.0, TvoBndRa, 0.0, 10.0, 0, kNoIdx, kNoVal), TvoRetOk);
    const int col[1] = {0};
    const double one[1] = {1.0};
    ASSERT_EQ(TvoAddCon(model, TvoBndLo, 2.5, 0.0, 1, col, one), TvoRetOk);
    ASSERT_EQ(TvoAddCon(model, TvoBndUp, 0.0, 5.4, 1, col, one), TvoRetOk);
    ASSERT_EQ(TvoSetTypeVarsI(model, 0, TvoVarTypeInt), TvoRetOk);
}

// 5a + 4b + 3c + 1.5 over integers a, b, c in [0, 3] with 2a + 3b + c <= 5, 4a + b + 2c <= 11,
// 3a + 4b + 2c <= 8 and a + b + c >= 2; by enumeration the minimum is 7.5 at (0, 0, 2) and the
// maximum 14.5 at (2, 0, 1).
void BuildKnapsack(TvoModel model) {
    const double cost[3] = {5.0, 4.0, 3.0};
    for (double c : cost) ASSERT_EQ(TvoAddVar(model, c, TvoBndRa, 0.0, 3.0, 0, kNoIdx, kNoVal), TvoRetOk);
    const int cols[3] = {0, 1, 2};
    const double rows[4][3] = {{2, 3, 1}, {4, 1, 2}, {3, 4, 2}, {1, 1, 1}};
    ASSERT_EQ(TvoAddCon(model, TvoBndUp, 0.0, 5.0, 3, cols, rows[0]), TvoRetOk);
    ASSERT_EQ(TvoAddCon(model, TvoBndUp, 0.0, 11.0, 3, cols, rows[1]), TvoRetOk);
    ASSERT_EQ(TvoAddCon(model, TvoBndUp, 0.0, 8.0, 3, cols, rows[2]), TvoRetOk);
    ASSERT_EQ(TvoAddCon(model, TvoBndLo, 2.0, 0.0, 3, cols, rows[3]), TvoRetOk);
    for (int j = 0; j < 3; ++j) ASSERT_EQ(TvoSetTypeVarsI(model, j, TvoVarTypeInt), TvoRetOk);
    ASSERT_EQ(TvoSetObjFix(model, 1.5), TvoRetOk);
}

struct SenseCase {
    const char* name;
    void (*build)(TvoModel);
    TvoObjSense sense;
    int presolve;  // TvoPresolve
    double optimum;
};

void PrintTo(const SenseCase& c, std::ostream* os) {
    *os << c.name << (c.sense == TvoObjSenseMax ? " max" : " min")
        << (c.presolve == TvoPreOff ? " presolve off" : " presolve on");
}

const SenseCase kSenseCases[] = {
    {"emptied by presolve", BuildEmptiedByPresolve, TvoObjSenseMin, TvoPreFree, 3.0},
    {"emptied by presolve", BuildEmptiedByPresolve, TvoObjSenseMax, TvoPreFree, 5.0},
    {"emptied by presolve", BuildEmptiedByPresolve, TvoObjSenseMin, TvoPreOff, 3.0},
    {"emptied by presolve", BuildEmptiedByPresolve, TvoObjSenseMax, TvoPreOff, 5.0},
    {"knapsack", BuildKnapsack, TvoObjSenseMin, TvoPreFree, 7.5},
    {"knapsack", BuildKnapsack, TvoObjSenseMax, TvoPreFree, 14.5},
    {"knapsack", BuildKnapsack, TvoObjSenseMin, TvoPreOff, 7.5},
    {"knapsack", BuildKnapsack, TvoObjSenseMax, TvoPreOff, 14.5},
};

class MipBothSensesTest : public ::testing::TestWithParam<SenseCase> {};

TEST_P(MipBothSensesTest, ReachesTheKnownOptimumWithAMatchingBound) {
    const SenseCase& c = GetParam();
    Session s;
    c.build(s.model);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntObjSense, c.sense), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntPresolve, c.presolve), TvoRetOk);
    ASSERT_EQ(TvoOptimize(s.model), TvoRetOk);

    TvoSolStatus status = TvoSolStatUnk;
    ASSERT_EQ(TvoGetSolStatus(s.model, &status), TvoRetOk);
    EXPECT_EQ(status, TvoSolStatOpt);
    double obj = 0.0, bound = 0.0;
    ASSERT_EQ(TvoGetDbInfo(s.model, TvoInfoDbPrimObj, &obj), TvoRetOk);
    ASSERT_EQ(TvoGetDbInfo(s.model, TvoInfoDbMipBoundInt, &bound), TvoRetOk);
    EXPECT_NEAR(obj, c.optimum, kTol * std::fabs(c.optimum));
    EXPECT_NEAR(bound, c.optimum, kTol * std::fabs(c.optimum));
}

INSTANTIATE_TEST_SUITE_P(Small, MipBothSensesTest, ::testing::ValuesIn(kSenseCases));

void CollectLog(TvoStream, const char* text, void* handle) {
    static_cast<std::string*>(handle)->append(text);
}

// The objective values of the dual simplex's iteration lines while the root relaxation is solved.
std::vector<double> RootDualObjectives(const std::string& log) {
    std::vector<double> values;
    std::istringstream lines(log);
    bool inRoot = false;
    const std::string mark = "DObj : ";
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Starting solving the root relaxation") != std::string::npos) inRoot = true;
        if (line.find("Root node log") != std::string::npos) inRoot = false;
        const std::size_t at = line.find(mark);
        if (inRoot && at != std::string::npos)
            values.push_back(std::strtod(line.c_str() + at + mark.size(), nullptr));
    }
    return values;
}

// The dual objective of a dual feasible basis bounds the relaxation and so the integer optimum:
// from above for a maximization, from below for a minimization, in the user's sign either way.
TEST(MipRootLogTest, RootSimplexLinesShowTheObjectiveInTheUsersSense) {
    for (const SenseCase& c : kSenseCases) {
        if (c.build != BuildKnapsack) continue;
        SCOPED_TRACE(::testing::PrintToString(c));
        Session s;
        std::string log;
        ASSERT_EQ(TvoSetLoggingCallback(s.model, CollectLog, &log), TvoRetOk);
        c.build(s.model);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntObjSense, c.sense), TvoRetOk);
        ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntPresolve, c.presolve), TvoRetOk);
        ASSERT_EQ(TvoOptimize(s.model), TvoRetOk);
        const std::vector<double> values = RootDualObjectives(log);
        ASSERT_FALSE(values.empty()) << log;
        const double slack = 1e-6 * std::fabs(c.optimum);
        for (const double v : values) {
            if (c.sense == TvoObjSenseMax)
                EXPECT_GE(v, c.optimum - slack) << log;
            else
                EXPECT_LE(v, c.optimum + slack) << log;
        }
    }
}

}  // namespace
}  // namespace mipsense

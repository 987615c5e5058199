// The verdict of a MIP solve as a host reads it: small models that once ended with a false proof,
// a bound on the wrong side of the incumbent or a status the log contradicted, solved under the
// default settings and with each reduction family switched off. Whatever stage decides (presolve,
// root, tree, a restarted search), the solution status, the MIP status item and the log's last
// status line say the same, and "optimal" comes with the known optimum and a bound that meets it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "optimize/optimize_mip_host.h"
#include "support/datafiles.h"
#include "support/mipsolve.h"
#include "tarvo.h"

namespace {

using tvo::datatest::ExistingDataFile;
using tvo::hosttest::IntParams;
using tvo::hosttest::MipOutcome;
using tvo::hosttest::Session;

const double kRelTol = 1e-6;

struct Setting {
    const char* name;
    IntParams params;
};

// Every cut family and every heuristic off: the search proves everything by branching alone.
IntParams CutsAndHeuristicsOff() {
    const TvoParamInt off[] = {TvoPrmIntMipCuts,
                               TvoPrmIntMipLocalNodeCuts,
                               TvoPrmIntMipLocalNodeHeuristic,
                               TvoPrmIntMipLocalNodeHeuristicDiving,
                               TvoPrmIntMipLocalNodeHeuristicLocalGreedy,
                               TvoPrmIntMipLocalNodeHeuristicLocalSearch,
                               TvoPrmIntMipLocalNodeHeuristicPump,
                               TvoPrmIntMipLocalNodeHeuristicRens,
                               TvoPrmIntMipLocalNodeHeuristicRins,
                               TvoPrmIntMipLocalNodeHeuristicSins,
                               TvoPrmIntMipNodeHeuristicEasy,
                               TvoPrmIntMipNodeHeuristicSwop,
                               TvoPrmIntMipRootHeuristicDiving,
                               TvoPrmIntMipRootHeuristicEasy,
                               TvoPrmIntMipRootHeuristicGreedy,
                               TvoPrmIntMipRootHeuristicLocalSearch,
                               TvoPrmIntMipRootHeuristicRens,
                               TvoPrmIntMipRootHeuristicRins,
                               TvoPrmIntMipRootHeuristicSins,
                               TvoPrmIntMipRootHeuristicSwop,
                               TvoPrmIntMipRootNodeHeuristicPump};
    IntParams params;
    for (TvoParamInt p : off) params.emplace_back(p, 0);
    return params;
}

const std::vector<Setting>& Settings() {
    static const std::vector<Setting> settings = {
        {"default", {}},
        {"presolve off", {{TvoPrmIntPresolve, 0}}},
        {"cuts off", {{TvoPrmIntMipCuts, 0}}},
        {"restarts off", {{TvoPrmIntMipMaxRestarts, 0}}},
        {"node presolve off", {{TvoPrmIntMipLocalNodePresolve, 0}}},
        {"node probing off", {{TvoPrmIntMipLocalNodeProbing, 0}}},
        {"cuts and heuristics off", CutsAndHeuristicsOff()},
    };
    return settings;
}

// What a host reads back after one solve, with the last MIP status line of the log.
struct Verdict : MipOutcome {
    std::wstring statusLine;
};

// The log as one text, collected from every stream.
void Collect(TvoStream, const wchar_t* text, void* handle) {
    static_cast<std::wstring*>(handle)->append(text);
}

// The last line that states a MIP verdict: the search's status line or the presolve's verdict.
std::wstring LastStatusLine(const std::wstring& log) {
    static const wchar_t* const kStarts[] = {L"Solution is ", L"Problem has been proven", L"Problem is "};
    std::wstring last;
    std::size_t pos = 0;
    while (pos < log.size()) {
        std::size_t end = log.find(L'\n', pos);
        if (end == std::wstring::npos) end = log.size();
        std::wstring line = log.substr(pos, end - pos);
        const std::size_t tag = line.find(L"> ");
        if (tag != std::wstring::npos) line = line.substr(tag + 2);
        for (const wchar_t* start : kStarts)
            if (line.rfind(start, 0) == 0) last = line;
        pos = end + 1;
    }
    return last;
}

// The status line that goes with a status.
bool LineSays(const std::wstring& line, TvoSolStatus status) {
    const auto starts = [&line](const wchar_t* text) { return line.rfind(text, 0) == 0; };
    switch (status) {
        case TvoSolStatOpt:
            return starts(L"Solution is proven integer feasible and optimal");
        case TvoSolStatIntFeas:
            return starts(L"Solution is integer feasible");
        case TvoSolStatIntInf:
            return starts(L"Problem has been proven integer infeasible") ||
                   starts(L"Problem is integer infeasible");
        case TvoSolStatIntUnBndInf:
            return starts(L"Problem is either integer infeasible or unbounded");
        default:
            return starts(L"Solution is not feasible");
    }
}

Verdict Solve(TvoModel model, const Setting& setting, std::wstring& log) {
    tvo::hosttest::SetIntParams(model, setting.params);
    Verdict v;
    static_cast<MipOutcome&>(v) = tvo::hosttest::OptimizeAndReadBack(model);
    v.statusLine = LastStatusLine(log);
    return v;
}

// The three places a verdict is read agree, and the integer-feasible flag says whether there is a
// solution.
void ExpectAgreement(const Verdict& v) {
    EXPECT_EQ(v.mipStatus, static_cast<long long>(v.status));
    EXPECT_TRUE(LineSays(v.statusLine, v.status))
        << "status " << v.status << ", last status line \""
        << std::string(v.statusLine.begin(), v.statusLine.end()) << "\"";
    const bool solution = v.status == TvoSolStatOpt || v.status == TvoSolStatIntFeas;
    EXPECT_EQ(v.intFeas, solution ? 1 : 0);
}

// A minimization's bound is never above its incumbent (up to the relative tolerance).
void ExpectBoundBelow(const Verdict& v, double incumbent) {
    EXPECT_LE(v.bound, incumbent + kRelTol * std::max(1.0, std::fabs(incumbent))) << "bound " << v.bound;
}

struct Case {
    const char* file;  // relative to the data folder
    bool feasible;
    double optimum;  // of the minimization, when feasible
};

const Case kCases[] = {
    {"faults/m7_007H.mps", true, 6618.625},
    {"faults/m7_116E.mps", true, -51.603221},
    {"faults/min_116E.mps", true, -389.8273776},
    {"faults/m7_361B.mps", true, -509.16566667},
    {"faults/m7_113B.mps", false, 0.0},
    // Restarts after its root: the node count of the whole solve is the last search's.
    {"mip/p0033.mps.gz", true, 3089.0},
};

class FaultModelTest : public ::testing::TestWithParam<Case> {};

TEST_P(FaultModelTest, EverySettingReachesTheRightVerdictAndReportsItAlike) {
    const Case& c = GetParam();
    const std::string path = ExistingDataFile(c.file);
    if (path.empty()) GTEST_SKIP() << c.file << " is not in the shared data folder";
    for (const Setting& setting : Settings()) {
        SCOPED_TRACE(setting.name);
        Session s;
        std::wstring log;
        ASSERT_EQ(TvoSetLoggingCallbackW(s.model, &Collect, &log), TvoRetOk);
        ASSERT_NO_FATAL_FAILURE(tvo::hosttest::ReadWithParams(s.model, path));
        const Verdict v = Solve(s.model, setting, log);
        EXPECT_EQ(v.rc, TvoRetOk);
        ExpectAgreement(v);
        if (!c.feasible) {
            EXPECT_EQ(v.status, TvoSolStatIntInf);
            continue;
        }
        EXPECT_EQ(v.status, TvoSolStatOpt);
        EXPECT_NEAR(v.incumbent, c.optimum, kRelTol * std::fabs(c.optimum));
        EXPECT_NEAR(v.bound, c.optimum, kRelTol * std::fabs(c.optimum)) << "a proof closes the gap";
        EXPECT_EQ(v.nodes, 0) << "a finished search holds no node";
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultModelTest, ::testing::ValuesIn(kCases));

// bell3a's costs are large enough for the presolve to scale its objective, and its first search
// restarts right after the root: the restarted search must work with the first one's incumbent in
// its own units. Stopped early (the whole search takes too long for a test), it holds an incumbent
// no better than the optimum and a bound in user units on the right side of both.
TEST(MipVerdictTest, ARestartedSearchOnAScaledObjectiveKeepsItsUnits) {
    const std::string path = ExistingDataFile("mip/bell3a.mps.gz");
    if (path.empty()) GTEST_SKIP() << "mip/bell3a.mps.gz is not in the shared data folder";
    const double optimum = 878430.316;
    Session s;
    std::wstring log;
    ASSERT_EQ(TvoSetLoggingCallbackW(s.model, &Collect, &log), TvoRetOk);
    ASSERT_NO_FATAL_FAILURE(tvo::hosttest::ReadWithParams(s.model, path, {{TvoPrmIntMipMaxNodes, 200}}));
    const Verdict v = Solve(s.model, Settings()[0], log);
    EXPECT_NE(log.find(L"Restarting branch and cut optimizer"), std::wstring::npos)
        << "the case needs a restart";
    EXPECT_EQ(v.rc, TvoRetMaxNodes);
    EXPECT_EQ(v.status, TvoSolStatIntFeas);
    ExpectAgreement(v);
    EXPECT_GE(v.incumbent, optimum * (1.0 - kRelTol));
    ExpectBoundBelow(v, optimum);
    // The root LP bound of bell3a is above 8.6e5: a bound in the scaled units would be near 870.
    EXPECT_GE(v.bound, 8.6e5);
}

// Small programs built through the header, each decided by one stage.
struct Built {
    const char* name;
    // Columns: objective, bounds, integer; rows over all columns.
    std::vector<double> cost;
    std::vector<double> upper;  // a negative value: no upper bound
    std::vector<std::vector<double>> rows;
    std::vector<TvoBoundKey> keys;
    std::vector<double> lo;
    std::vector<double> up;
    IntParams params;
    TvoSolStatus status;
    int rc;
};

void Load(TvoModel model, const Built& b) {
    const int n = static_cast<int>(b.cost.size());
    const int none[1] = {0};
    const double nothing[1] = {0.0};
    for (int j = 0; j < n; ++j) {
        const double up = b.upper[static_cast<std::size_t>(j)];
        ASSERT_EQ(TvoAddVar(model, b.cost[static_cast<std::size_t>(j)], up < 0.0 ? TvoBndLo : TvoBndRa, 0.0,
                            std::max(up, 0.0), 0, none, nothing),
                  TvoRetOk);
        ASSERT_EQ(TvoSetTypeVarsI(model, j, TvoVarTypeInt), TvoRetOk);
    }
    for (std::size_t i = 0; i < b.rows.size(); ++i) {
        std::vector<int> idx;
        std::vector<double> val;
        for (int j = 0; j < n; ++j) {
            const double a = b.rows[i][static_cast<std::size_t>(j)];
            if (a != 0.0) {
                idx.push_back(j);
                val.push_back(a);
            }
        }
        ASSERT_EQ(TvoAddCon(model, b.keys[i], b.lo[i], b.up[i], static_cast<int>(idx.size()), idx.data(),
                            val.data()),
                  TvoRetOk);
    }
}

std::vector<Built> BuiltCases() {
    const IntParams presolveOff = {{TvoPrmIntPresolve, 0}};
    IntParams treeOnly = CutsAndHeuristicsOff();
    treeOnly.emplace_back(TvoPrmIntPresolve, 0);
    IntParams noSolutionAtLimit = treeOnly;
    noSolutionAtLimit.emplace_back(TvoPrmIntMipMaxNodes, 1);
    // x + y >= 3 and x + y <= 2: the LP relaxation is already infeasible.
    const Built lpInfeasible{"infeasible at the root", {1.0, 1.0}, {5.0, 5.0}, {{1.0, 1.0}, {1.0, 1.0}},
                             {TvoBndLo, TvoBndUp},     {3.0, 0.0}, {0.0, 2.0}, presolveOff,
                             TvoSolStatIntInf,         TvoRetOk};
    // 2x + 2y + 2z = 3 has fractional LP points but no integer one: only branching proves it.
    const Built evenSum{"infeasible in the tree",
                        {1.0, 2.0, 3.0},
                        {5.0, 5.0, 5.0},
                        {{2.0, 2.0, 2.0}},
                        {TvoBndFx},
                        {3.0},
                        {3.0},
                        treeOnly,
                        TvoSolStatIntInf,
                        TvoRetOk};
    Built byPresolve = lpInfeasible;
    byPresolve.name = "infeasible by presolve";
    byPresolve.params.clear();
    // The root of 2x + 2y + 2z + 2w = 5 (max x + y + z + w <= 9) is fractional and the limit stops
    // the search after it: no solution.
    const Built limit{"no solution at the node limit",
                      {-1.0, -1.0, -1.0, -1.0},
                      {9.0, 9.0, 9.0, 9.0},
                      {{2.0, 2.0, 2.0, 2.0}},
                      {TvoBndFx},
                      {5.0},
                      {5.0},
                      noSolutionAtLimit,
                      TvoSolStatUnk,
                      TvoRetMaxNodes};
    // min -x with x = 2y and no upper bounds: the root LP is unbounded.
    const Built unbounded{"unbounded at the root",
                          {-1.0, 0.0},
                          {-1.0, -1.0},
                          {{1.0, -2.0}},
                          {TvoBndFx},
                          {0.0},
                          {0.0},
                          presolveOff,
                          TvoSolStatIntUnBndInf,
                          TvoRetOk};
    Built unboundedByPresolve = unbounded;
    unboundedByPresolve.name = "unbounded by presolve";
    unboundedByPresolve.params.clear();
    // min -x with x in no row; y1 - y2 >= 1, y2 - y3 >= 0 and y3 - y1 >= 0 add up to 0 >= 1: a ray
    // along x, but no feasible point.
    const Built rayInfeasible{"infeasible with a ray at the root",
                              {-1.0, 0.0, 0.0, 0.0},
                              {-1.0, -1.0, -1.0, -1.0},
                              {{0.0, 1.0, -1.0, 0.0}, {0.0, 0.0, 1.0, -1.0}, {0.0, -1.0, 0.0, 1.0}},
                              {TvoBndLo, TvoBndLo, TvoBndLo},
                              {1.0, 0.0, 0.0},
                              {0.0, 0.0, 0.0},
                              presolveOff,
                              TvoSolStatIntInf,
                              TvoRetOk};
    Built rayInfeasibleByPresolve = rayInfeasible;
    rayInfeasibleByPresolve.name = "infeasible with a ray by presolve";
    rayInfeasibleByPresolve.params.clear();
    // 13 <= 3x + 5y + 7z <= 14 over binaries: no subset of {3, 5, 7} sums to 13 or 14, while the
    // relaxation over the unit box is feasible and bounded. Presolve proves the gap in the row
    // itself, which is infeasibility with no ray to speak of.
    const Built noSubsetSum{"infeasible row over binaries by presolve",
                            {1.0, 1.0, 1.0},
                            {1.0, 1.0, 1.0},
                            {{3.0, 5.0, 7.0}},
                            {TvoBndRa},
                            {13.0},
                            {14.0},
                            {},
                            TvoSolStatIntInf,
                            TvoRetOk};
    return {byPresolve, lpInfeasible,        evenSum,       limit,
            unbounded,  unboundedByPresolve, rayInfeasible, rayInfeasibleByPresolve,
            noSubsetSum};
}

TEST(MipVerdictTest, EachStagesVerdictIsReportedAlike) {
    for (const Built& b : BuiltCases()) {
        SCOPED_TRACE(b.name);
        Session s;
        std::wstring log;
        ASSERT_EQ(TvoSetLoggingCallbackW(s.model, &Collect, &log), TvoRetOk);
        ASSERT_NO_FATAL_FAILURE(Load(s.model, b));
        const Verdict v = Solve(s.model, Setting{b.name, b.params}, log);
        EXPECT_EQ(v.rc, b.rc);
        EXPECT_EQ(v.status, b.status);
        ExpectAgreement(v);
    }
}

}  // namespace

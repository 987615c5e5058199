// The presolve state and the presolved problem file of a mixed-integer program, on small pure-integer
// problems whose optima are known by enumeration: the presolved problem's best point, carried back,
// is a best point of the host's problem.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "model/presolve_testutil.h"
#include "presolve/presolvesmallmip.h"
#include "tarvo.h"

namespace {

using presolvetest::ExpectSameProblem;
using presolvetest::HostProblem;
using presolvetest::PrimalVars;
using presolvetest::ReadHost;
using presolvetest::Session;
using presolvetest::WorstViolation;
using tvo::Enumerate;
using tvo::Enumerated;
using tvo::SmallMip;

// Columns go in first with no matrix entries and each row then brings its own coefficients, so the
// columns a row refers to already exist. An ASSERT here ends only this helper, not the test that
// called it.
void LoadSmallMip(TvoModel model, const SmallMip& p) {
    const int none[1] = {0};
    const double noval[1] = {0.0};
    for (const tvo::LpItem& c : p.cols)
        ASSERT_EQ(TvoAddVar(model, c.obj, c.key, c.lo, c.up, 0, none, noval), TvoRetOk);
    for (std::size_t i = 0; i < p.rows.size(); ++i) {
        std::vector<int> idx;
        std::vector<double> val;
        for (std::size_t j = 0; j < p.cols.size(); ++j)
            if (p.a[i][j] != 0.0) {
                idx.push_back(static_cast<int>(j));
                val.push_back(p.a[i][j]);
            }
        // The extra zero entry keeps data() pointing at real storage for a row without nonzeros;
        // the count passed leaves it out. A row {0, 1, 1} gives idx {1, 2, 0} with count 2.
        idx.push_back(0);
        val.push_back(0.0);
        ASSERT_EQ(TvoAddCon(model, p.rows[i].key, p.rows[i].lo, p.rows[i].up,
                            static_cast<int>(idx.size()) - 1, idx.data(), val.data()),
                  TvoRetOk);
    }
    for (std::size_t j = 0; j < p.types.size(); ++j)
        ASSERT_EQ(TvoSetTypeVarsI(model, static_cast<int>(j), static_cast<TvoVarType>(p.types[j])), TvoRetOk);
    ASSERT_EQ(TvoSetObjFix(model, p.objConst), TvoRetOk);
}

// The vector gets one slot more than there are variables, so the call has storage to point at even
// for an empty model, and is cut back afterwards. EXPECT is used because ASSERT cannot return from
// a function with a result.
std::vector<TvoVarType> TypesOf(TvoModel model) {
    int n = 0;
    TvoGetVars(model, &n);
    std::vector<TvoVarType> types(static_cast<std::size_t>(n) + 1, TvoVarTypeCont);
    EXPECT_EQ(TvoGetTypeVars(model, types.data()), TvoRetOk);
    types.resize(static_cast<std::size_t>(n));
    return types;
}

// The model's problem as enumerator data; false when a column is continuous or unbounded.
bool AsSmallMip(TvoModel model, SmallMip* out) {
    // The result is built in a local and copied out at the end, so a false return leaves *out
    // untouched.
    const HostProblem h = ReadHost(model);
    const std::vector<TvoVarType> types = TypesOf(model);
    SmallMip p;
    for (int j = 0; j < h.n; ++j) {
        const bool ranged = h.varKey[j] == TvoBndRa || h.varKey[j] == TvoBndFx;
        // A binary is bounded by its type, so it stays enumerable even when its bound key is free;
        // other integer columns need a ranged or fixed key.
        const bool freeBinary = types[j] == TvoVarTypeBin && h.varKey[j] == TvoBndFr;
        if (types[j] == TvoVarTypeCont || (!ranged && !freeBinary)) return false;
        p.cols.push_back({h.varKey[j], h.varLo[j], h.varUp[j], h.obj[j]});
        p.types.push_back(static_cast<char>(types[j]));
    }
    p.a.assign(static_cast<std::size_t>(h.m), std::vector<double>(static_cast<std::size_t>(h.n), 0.0));
    for (int i = 0; i < h.m; ++i) {
        p.rows.push_back({h.conKey[i], h.conLo[i], h.conUp[i], 0.0});
        // Entries are added rather than assigned, so a column that occurs twice in a row counts
        // with the sum of its values.
        for (int k = h.begin[i]; k < h.begin[i + 1]; ++k) p.a[i][h.idx[k]] += h.val[k];
    }
    p.objConst = h.objFix;
    *out = p;
    return true;
}

// The point as the model's current solution, rows at their activities.
void SetPoint(TvoModel model, const SmallMip& p, const std::vector<double>& x) {
    // Every status starts as basic, and row statuses stay so whatever the activity. The additional
    // element keeps the arrays non-empty for a problem without columns or rows.
    std::vector<TvoStatusKey> varKeys(x.size() + 1, TvoStaBa), conKeys(p.rows.size() + 1, TvoStaBa);
    std::vector<double> xs(x), act(p.rows.size() + 1, 0.0);
    xs.push_back(0.0);
    for (std::size_t j = 0; j < x.size(); ++j) {
        // Comparison with the bounds is exact. The second test wins when both hold: a column fixed
        // at 2 with x = 2 ends as TvoStaUp.
        if (x[j] == p.cols[j].lo) varKeys[j] = TvoStaLo;
        if (x[j] == p.cols[j].up) varKeys[j] = TvoStaUp;
    }
    // Activities come from the dense matrix. For the problem of BuildSmallMax, x = (1, 0, 3) gives
    // rows 4 and 3, both at their upper bounds.
    for (std::size_t i = 0; i < p.rows.size(); ++i)
        for (std::size_t j = 0; j < x.size(); ++j) act[i] += p.a[i][j] * x[j];
    ASSERT_EQ(TvoSetSolPrimVars(model, varKeys.data(), xs.data()), TvoRetOk);
    ASSERT_EQ(TvoSetSolPrimCons(model, conKeys.data(), act.data()), TvoRetOk);
}

TvoOnOff IsPresolved(TvoModel model) {
    // Starting from off gives a defined value if the query fails, and the EXPECT still reports
    // that failure.
    TvoOnOff on = TvoOff;
    EXPECT_EQ(TvoGetIsPresolve(model, &on), TvoRetOk);
    return on;
}

TEST(ModelPresolveMip, PresolvedOptimumCarriedBackIsTheHostOptimum) {
    // The fixed seed starts the generator in the same state on every run, so a failing round
    // number can be reproduced.
    std::mt19937 rng(4601);
    int checked = 0;
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        const SmallMip host = tvo::RandomSmallMip(rng);
        const Enumerated best = Enumerate(host);
        // An infeasible host has no optimum to compare with, so the round is left out and not
        // counted.
        if (!best.feasible) continue;
        Session s;
        LoadSmallMip(s.model, host);
        const HostProblem given = ReadHost(s.model);
        ASSERT_EQ(TvoPresolve(s.model), TvoRetOk);
        ASSERT_EQ(IsPresolved(s.model), TvoOn);
        SmallMip pre;
        // Enumeration needs bounded integer columns. If the presolved problem has any other column
        // the round ends here, without a postsolve.
        if (!AsSmallMip(s.model, &pre)) continue;
        const Enumerated preBest = Enumerate(pre);
        // The host is known to be feasible at this point, so a presolved problem without a
        // feasible point means that presolve cut off every solution.
        ASSERT_TRUE(preBest.feasible);
        // The enumerated point stands in for a solver's result: it is stored while the model holds
        // the presolved problem, and postsolve has to map it to the host's columns.
        SetPoint(s.model, pre, preBest.x);
        ASSERT_EQ(TvoPostsolve(s.model), TvoRetOk);
        EXPECT_EQ(IsPresolved(s.model), TvoOff);
        ExpectSameProblem(given, ReadHost(s.model));
        const std::vector<TvoVarType> types = TypesOf(s.model);
        ASSERT_EQ(types.size(), host.types.size());
        // Types are compared separately with the generated data, since a column could come back
        // with the right bounds but the wrong type.
        for (std::size_t j = 0; j < types.size(); ++j) EXPECT_EQ(types[j], host.types[j]) << "column " << j;
        const std::vector<double> x = PrimalVars(s.model);
        ASSERT_EQ(x.size(), host.cols.size());
        EXPECT_LE(WorstViolation(given, x), 1e-9);
        // The objective is recomputed from the host's own coefficients and compared by value, not
        // point by point, so any of several tied optima passes.
        double obj = host.objConst;
        for (std::size_t j = 0; j < x.size(); ++j) {
            EXPECT_NEAR(x[j], std::round(x[j]), 1e-9) << "column " << j;
            obj += host.cols[j].obj * x[j];
        }
        // The tolerance is relative above magnitude 1 and absolute below it: an optimum of -250
        // allows 2.5e-7, an optimum of 0.3 allows 1e-9.
        EXPECT_NEAR(obj, best.obj, 1e-9 * std::max(1.0, std::fabs(best.obj)));
        ++checked;
    }
    // Rounds can be skipped in two places, so this keeps the test from passing with hardly
    // anything compared: at least 50 of the 150 must reach the end.
    EXPECT_GE(checked, 50);
}

// max x0 + 2 x1 + 3 x2, x0 binary, x1 and x2 integers in [0, 3]; x0 + x1 + x2 <= 4, x1 + x2 <= 3.
// Optimum x = (1, 0, 3), 10.
void BuildSmallMax(TvoModel model) {
    // Column entries are key, lower, upper, objective; row entries are key, lower, upper and an
    // unused 0. The sense is a model parameter and not part of this data, so it is set after
    // loading.
    SmallMip p;
    p.cols = {{TvoBndRa, 0, 1, 1}, {TvoBndRa, 0, 3, 2}, {TvoBndRa, 0, 3, 3}};
    p.types = {TvoVarTypeBin, TvoVarTypeInt, TvoVarTypeInt};
    p.rows = {{TvoBndUp, 0, 4, 0}, {TvoBndUp, 0, 3, 0}};
    p.a = {{1, 1, 1}, {0, 1, 1}};
    LoadSmallMip(model, p);
    ASSERT_EQ(TvoSetIntParam(model, TvoPrmIntObjSense, TvoObjSenseMax), TvoRetOk);
}

TEST(ModelPresolveMip, StateHoldsANegatedProblemWithEmptyPoolAndPostsolveRestoresTheHost) {
    Session s;
    BuildSmallMax(s.model);
    const HostProblem given = ReadHost(s.model);
    // An integral solution in the pool before presolve.
    SmallMip hostData;
    ASSERT_TRUE(AsSmallMip(s.model, &hostData));
    // The point (0, 1, 1) gives both rows activity 2, within 4 and 3, so it is feasible and
    // integral and rounding can put it in the pool.
    SetPoint(s.model, hostData, {0, 1, 1});
    ASSERT_EQ(TvoRounding(s.model), TvoRetOk);
    int pool = 0;
    ASSERT_EQ(TvoGetSolPoolSize(s.model, &pool), TvoRetOk);
    ASSERT_EQ(pool, 1);
    // The log level is 3 on entry to presolve and becomes 1 while the model is presolved. Reading
    // 1 after postsolve shows that restoring the host does not roll back parameters changed in
    // between.
    ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntLogLevel, 3), TvoRetOk);

    ASSERT_EQ(TvoPresolve(s.model), TvoRetOk);
    EXPECT_EQ(IsPresolved(s.model), TvoOn);
    ASSERT_EQ(TvoGetSolPoolSize(s.model, &pool), TvoRetOk);
    EXPECT_EQ(pool, 0);
    int sense = 0;
    ASSERT_EQ(TvoGetIntParam(s.model, TvoPrmIntObjSense, &sense), TvoRetOk);
    // The parameter still reads as maximize although the held data is a minimization, so the sense
    // alone does not tell how to read the presolved objective.
    EXPECT_EQ(sense, TvoObjSenseMax);
    // The held problem minimizes the negated objective: its optimum is -10.
    SmallMip pre;
    ASSERT_TRUE(AsSmallMip(s.model, &pre));
    const Enumerated preBest = Enumerate(pre);
    ASSERT_TRUE(preBest.feasible);
    EXPECT_NEAR(preBest.obj, -10.0, 1e-9);
    ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntLogLevel, 1), TvoRetOk);

    SetPoint(s.model, pre, preBest.x);
    ASSERT_EQ(TvoPostsolve(s.model), TvoRetOk);
    EXPECT_EQ(IsPresolved(s.model), TvoOff);
    ExpectSameProblem(given, ReadHost(s.model));
    int level = 0;
    ASSERT_EQ(TvoGetIntParam(s.model, TvoPrmIntLogLevel, &level), TvoRetOk);
    EXPECT_EQ(level, 1);
    const std::vector<double> x = PrimalVars(s.model);
    ASSERT_EQ(x.size(), 3u);
    // Back in the host's terms the value is positive again: 1 + 2 * 0 + 3 * 3 = 10.
    EXPECT_NEAR(x[0] + 2 * x[1] + 3 * x[2], 10.0, 1e-9);
    EXPECT_LE(WorstViolation(given, x), 1e-9);
}

// A nonzero return asks the running call to stop, so presolve is interrupted the first time it
// calls back.
int StopAtOnce(TvoWhere, void*, void*) {
    return 1;
}

TEST(ModelPresolveMip, StopInsidePresolveLeavesTheModelAsAtEntry) {
    Session s;
    BuildSmallMax(s.model);
    const HostProblem given = ReadHost(s.model);
    ASSERT_EQ(TvoSetOptimizeCallback(s.model, &StopAtOnce, nullptr), TvoRetOk);
    // The stop is reported as its own return code, and the checks below require the host problem,
    // its types and the off state to be intact despite the early exit.
    EXPECT_EQ(TvoPresolve(s.model), TvoRetUserTerm);
    EXPECT_EQ(IsPresolved(s.model), TvoOff);
    ExpectSameProblem(given, ReadHost(s.model));
    // The parentheses around the vector keep the commas in its braces from being read as macro
    // argument separators.
    EXPECT_EQ(TypesOf(s.model), (std::vector<TvoVarType>{TvoVarTypeBin, TvoVarTypeInt, TvoVarTypeInt}));
}

class ModelPresolveMipFile : public ::testing::Test {
protected:
    void SetUp() override {
        // Seed and test name separate the directories of different tests, but the same name can
        // recur in a later run, so leftovers are removed before the directory is created.
        dir_ = std::filesystem::temp_directory_path() /
               ("tvo_premip_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // The string is returned by value; a c_str() taken from it directly is valid only until the
    // end of the full expression, which is long enough for the calls below.
    std::string Path(const char* name) const { return (dir_ / name).string(); }
    std::filesystem::path dir_;
};

TEST_F(ModelPresolveMipFile, PresolvedFileHoldsTheMinimizationOfTheNegatedHost) {
    for (const char* name : {"m.pre.lp", "m.pre.mps"}) {
        SCOPED_TRACE(name);
        Session s;
        BuildSmallMax(s.model);
        const HostProblem given = ReadHost(s.model);
        ASSERT_EQ(TvoWriteProblem(s.model, Path(name).c_str()), TvoRetOk);
        ExpectSameProblem(given, ReadHost(s.model));
        // Five characters from position 1, the marker with both its dots, become a single dot:
        // m.pre.lp is written as m.lp and m.pre.mps as m.mps.
        const std::string written = std::string(name).replace(1, 5, ".");
        ASSERT_TRUE(std::filesystem::exists(Path(written.c_str())));
        // A second session reads the file, so the checks see only what was written and nothing
        // kept in the first model.
        Session r;
        ASSERT_EQ(TvoReadProblem(r.model, Path(written.c_str()).c_str()), TvoRetOk);
        int sense = 1;
        ASSERT_EQ(TvoGetIntParam(r.model, TvoPrmIntObjSense, &sense), TvoRetOk);
        EXPECT_EQ(sense, TvoObjSenseMin);
        SmallMip pre;
        ASSERT_TRUE(AsSmallMip(r.model, &pre));
        const Enumerated best = Enumerate(pre);
        ASSERT_TRUE(best.feasible);
        EXPECT_NEAR(best.obj, -10.0, 1e-9);
    }
}

TEST_F(ModelPresolveMipFile, DualMarkerWritesNothingAndLeavesTheModel) {
    Session s;
    BuildSmallMax(s.model);
    const HostProblem given = ReadHost(s.model);
    // The call reports success even though it produces no file, so the return code alone does not
    // show that something was written.
    EXPECT_EQ(TvoWriteProblem(s.model, Path("m.dua.lp").c_str()), TvoRetOk);
    // Looking at the whole directory catches a file under any name, with or without the marker.
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
    ExpectSameProblem(given, ReadHost(s.model));
    EXPECT_EQ(IsPresolved(s.model), TvoOff);
}

}  // namespace

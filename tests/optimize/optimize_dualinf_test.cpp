// A verdict "dual infeasible" (unbounded) is checked before it is reported: small badly scaled LPs
// on which phase one once stopped with its rows just inside the tolerance, so that reduced costs
// a few tolerances wrong read as a proof, reach the optimum of the dense reference; truly
// unbounded ones are still reported dual infeasible. A problem with a ray but no feasible point
// is primal infeasible (integer infeasible as a MIP), whichever step found the ray first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "simplex/dense_reference_lp.h"
#include "support/datafiles.h"
#include "support/denselpsolve.h"
#include "tarvo.h"

namespace tvo {
namespace {

using refsolver::DenseLp;
using refsolver::RefResult;
using refsolver::RefStatus;

using denselp::kInf;
using denselp::Outcome;
using denselp::Solve;
constexpr auto Lp = denselp::Make;

struct Fixture {
    const char* name;
    DenseLp lp;
};

// Found by a search over random LPs with row and column scales spread over eight decades, solved
// against the dense reference. The first ends phase one with its largest row infeasibility just
// under the tolerance and one reduced cost 80 tolerances wrong; the second keeps such a reduced
// cost on the scaled problem even under the tighter tolerance, and only the problem as given
// shows it dual feasible.
std::vector<Fixture> BoundedFixtures() {
    return {
        {"PhaseOneStopsJustInsideTheTolerance",
         Lp({{0, 0, 0, 0},
             {-8.3412218644811666, 0, -1.4721572496248654, 0.52550760586391121},
             {0.0069392917224884261, -9.8790991090329552, 0.00013122086542634119, 9.3682332980608949e-05},
             {-3197.9833252689191, 10623195.583437245, -1481.5968012874746, 0}},
            {-6.6193615343469192, -26.823853344956007, 0.028691358216451218, -7713.0998111237723},
            {1.6548403835867298, kInf, kInf, kInf},
            {-0.89917389231111011, -889.30034619315256, 0.022764476091163995, -0.034284347533341052},
            {0, 0, 0, 0}, {kInf, kInf, kInf, 816.69922324671302})},
        {"ScaledProblemKeepsAFalseProof",
         Lp({{-59.792383907606293, 0.15639942992232084, -0.0063811838998366933, 0.00084921502178676679, 0},
             {446911931.90821874, 0, 15898.497646703641, 1234.2106452008943, -1819.5060533050139},
             {-2240.297532267135, 0, 0, 0.05568209257340459, -0.047884676617915144},
             {891.72606577897284, -2.9156189973587026, -0.06797650281258874, 0, 0}},
            {-kInf, -kInf, -0.35771475926015234, 0.14238446918402095},
            {0, 23786.571773088843, -0.35771475926015234, 0.30510957682290202},
            {43839.630096070374, 0, -6.0154308987987495, -2.5844581156479465, -0.053544460193834541},
            {0, -kInf, 0, 0, 0}, {kInf, -0.24417536947215829, kInf, kInf, kInf})},
    };
}

// Unbounded along x0 = x1, and as x0 falls (free, or below its upper bound), with entries of very
// different sizes; every ray improves the objective by far more than the tolerances.
std::vector<Fixture> UnboundedFixtures() {
    return {
        {"UnboundedAlongADiagonal", Lp({{1e4, -1e4, 0}, {1e-3, 0, 2e-3}}, {-kInf, 1e-3}, {1.0, kInf},
                                       {-1.0, -1e-3, 5.0}, {0, 0, 0}, {kInf, kInf, kInf})},
        {"UnboundedFreeColumn", Lp({{3e2, 0, 1e-2}, {0, 2e-4, -7.0}}, {-kInf, -4.0}, {9e2, 4.0},
                                   {1.0, 2.0, -1e-4}, {-kInf, -1.0, 0}, {kInf, 1.0, kInf})},
        {"UnboundedBelowAnUpperBound", Lp({{3e2, 0, 1e-2}, {0, 2e-4, -7.0}}, {-kInf, -4.0}, {9e2, 4.0},
                                          {1.0, 2.0, -1e-4}, {-kInf, -1.0, 0}, {5.0, 1.0, kInf})},
    };
}

const std::vector<std::pair<const char*, std::vector<std::pair<TvoParamInt, int>>>> kSettings = {
    {"default", {}},
    {"unscaled", {{TvoPrmIntSimScale, 0}}},
    {"long double", {{TvoPrmIntSimQuadPrecision, 1}}},
    {"presolve off", {{TvoPrmIntPresolve, 0}}},
};

const std::vector<std::pair<const char*, std::vector<std::pair<TvoParamInt, int>>>> kPresolveSettings = {
    {"presolve on", {}},
    {"presolve off", {{TvoPrmIntPresolve, 0}}},
};

// A problem with a ray d: within the columns' bounds' recession, A d within the rows' recession,
// and c d < 0. lp and ray as given; the verdicts expected as an LP and as a MIP (every column
// integer).
struct RayFixture {
    const char* name;
    DenseLp lp;
    std::vector<double> ray;
    TvoSolStatus lpStatus;
    TvoSolStatus mipStatus;
};

// In the first two the rows y1 - y2 >= 1, y2 - y3 >= 0, y3 - y1 >= 0 add up to 0 >= 1: no
// feasible point, and nothing a single row shows; the third has a row x1 >= 1 on a column fixed
// at 0. All three have a ray all the same: through a column in no row (presolve's empty column),
// through a row (the dual simplex's phase one), along a free-standing column. The last has
// feasible points and is unbounded.
std::vector<RayFixture> RayFixtures() {
    return {
        {"RayOfAnEmptyColumn",
         Lp({{0, 1, -1, 0}, {0, 0, 1, -1}, {0, -1, 0, 1}}, {1, 0, 0}, {kInf, kInf, kInf}, {-1, 0, 0, 0},
            {0, 0, 0, 0}, {kInf, kInf, kInf, kInf}),
         {1, 0, 0, 0},
         TvoSolStatPrimInf,
         TvoSolStatIntInf},
        {"RayThroughARow",
         Lp({{1, -1, 0, 0, 0}, {0, 0, 1, -1, 0}, {0, 0, 0, 1, -1}, {0, 0, -1, 0, 1}}, {-kInf, 1, 0, 0},
            {0, kInf, kInf, kInf}, {-1, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {kInf, kInf, kInf, kInf, kInf}),
         {1, 1, 0, 0, 0},
         TvoSolStatPrimInf,
         TvoSolStatIntInf},
        {"RowOnAFixedColumn",
         Lp({{0, 1}, {1, 0}}, {1, 0}, {kInf, kInf}, {-1, 0}, {0, 0}, {kInf, 0}),
         {1, 0},
         TvoSolStatPrimInf,
         TvoSolStatIntInf},
        {"Unbounded",
         Lp({{1, -1, 0}, {0, 1, 1}}, {-kInf, 1}, {0, kInf}, {-1, 0, 1}, {0, 0, 0}, {kInf, kInf, kInf}),
         {1, 1, 0},
         TvoSolStatDualInf,
         TvoSolStatIntUnBndInf},
    };
}

// Whether d is a ray of the problem along which the objective falls.
bool IsImprovingRay(const DenseLp& lp, const std::vector<double>& d) {
    double cd = 0;
    for (int j = 0; j < lp.n; ++j) {
        if ((lp.colLo[j] > -kInf && d[j] < 0) || (lp.colUp[j] < kInf && d[j] > 0)) return false;
        cd += lp.c[j] * d[j];
    }
    for (int i = 0; i < lp.m; ++i) {
        double ad = 0;
        for (int j = 0; j < lp.n; ++j) ad += lp.a[i][j] * d[j];
        if ((lp.rowLo[i] > -kInf && ad < 0) || (lp.rowUp[i] < kInf && ad > 0)) return false;
    }
    return cd < 0;
}

TEST(DualInfeasibleVerdict, BoundedBadlyScaledLpsReachTheReferenceOptimum) {
    for (const Fixture& f : BoundedFixtures()) {
        const RefResult ref = refsolver::SolveReference(f.lp);
        ASSERT_EQ(ref.status, RefStatus::Optimal) << f.name;
        const double optimum = static_cast<double>(ref.obj);
        for (const auto& setting : kSettings) {
            SCOPED_TRACE(std::string(f.name) + ", " + setting.first);
            const Outcome out = Solve(f.lp, setting.second);
            EXPECT_EQ(out.code, TvoRetOk);
            EXPECT_EQ(out.status, TvoSolStatOpt);
            EXPECT_NEAR(out.objective, optimum, 1e-6 * std::max(1.0, std::fabs(optimum)));
        }
    }
}

TEST(DualInfeasibleVerdict, TrulyUnboundedLpsStayDualInfeasible) {
    for (const Fixture& f : UnboundedFixtures()) {
        ASSERT_EQ(refsolver::SolveReference(f.lp).status, RefStatus::Unbounded) << f.name;
        for (const auto& setting : kSettings) {
            SCOPED_TRACE(std::string(f.name) + ", " + setting.first);
            const Outcome out = Solve(f.lp, setting.second);
            EXPECT_EQ(out.code, TvoRetOk);
            EXPECT_EQ(out.status, TvoSolStatDualInf) << out.objective;
        }
    }
}

TEST(DualInfeasibleVerdict, ARayWithoutAFeasiblePointIsPrimalInfeasible) {
    for (const RayFixture& f : RayFixtures()) {
        ASSERT_TRUE(IsImprovingRay(f.lp, f.ray)) << f.name;
        const RefStatus ref = refsolver::SolveReference(f.lp).status;
        ASSERT_EQ(ref, f.lpStatus == TvoSolStatDualInf ? RefStatus::Unbounded : RefStatus::Infeasible)
            << f.name;
        for (const auto& setting : kPresolveSettings) {
            SCOPED_TRACE(std::string(f.name) + ", " + setting.first);
            const Outcome lp = Solve(f.lp, setting.second);
            EXPECT_EQ(lp.code, TvoRetOk);
            EXPECT_EQ(lp.status, f.lpStatus);
            const Outcome mip = Solve(f.lp, setting.second, true);
            EXPECT_EQ(mip.code, TvoRetOk);
            EXPECT_EQ(mip.status, f.mipStatus);
        }
    }
}

void CollectLog(TvoStream, const wchar_t* text, void* handle) {
    static_cast<std::wstring*>(handle)->append(text);
}

// A Netlib infeasible LP with a ray as well: presolve finds the ray, and the dual simplex with
// presolve off. The line of the step that found it stays; the check's conclusion follows it.
TEST(DualInfeasibleVerdict, Cplex1IsPrimalInfeasible) {
    const std::string file = datatest::kDataDir + "/faults/cplex1.mps";
    if (!std::ifstream(file).good()) GTEST_SKIP() << "file not present";
    const struct {
        const char* name;
        int presolve;
        const wchar_t* rayLine;
    } kRuns[] = {
        {"presolve on", 1, L"Problem is dual infeasible"},
        {"presolve off", 0, L"Problem has been proven dual infeasible"},
    };
    for (const auto& run : kRuns) {
        SCOPED_TRACE(run.name);
        TvoModel model = nullptr;
        ASSERT_EQ(TvoMakeModel(nullptr, &model), TvoRetOk);
        ASSERT_EQ(TvoSetIntParam(model, TvoPrmIntLogLevel, 0), TvoRetOk);
        ASSERT_EQ(TvoReadProblem(model, file.c_str()), TvoRetOk);
        std::wstring log;
        ASSERT_EQ(TvoSetIntParam(model, TvoPrmIntLogLevel, 5), TvoRetOk);
        ASSERT_EQ(TvoSetLoggingCallbackW(model, &CollectLog, &log), TvoRetOk);
        ASSERT_EQ(TvoSetIntParam(model, TvoPrmIntPresolve, run.presolve), TvoRetOk);
        EXPECT_EQ(TvoOptimize(model), TvoRetOk);
        TvoSolStatus status = TvoSolStatUnk;
        EXPECT_EQ(TvoGetSolStatus(model, &status), TvoRetOk);
        EXPECT_EQ(status, TvoSolStatPrimInf);
        const std::size_t conclusion = log.rfind(L"Problem is primal infeasible");
        EXPECT_NE(conclusion, std::wstring::npos);
        EXPECT_LT(log.find(run.rayLine), conclusion);
        TvoFreeModel(nullptr, &model);
    }
}

}  // namespace
}  // namespace tvo

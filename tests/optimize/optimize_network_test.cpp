// The LP frame's network test: which columns make a problem a network problem.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "matrix/matrix.h"
#include "optimize_testutil.h"
#include "solution/sol.h"

namespace tvo {
namespace {

// Builds small LPs and checks which ones the optimizer recognises as network problems, and that a
// solve then takes the network path. The parameterized cases add one column to two fixed arcs over
// three rows, so that column alone decides the answer. The flow tests share one small model and
// judge the path taken by counting log lines, so the log must be cleared before each solve they
// inspect.
struct NetworkCase {
    const char* name;
    // Entries of the one column that joins the network's valid arcs (rows 0 .. 2).
    std::vector<int> rows;
    // Parallel to rows: the column is added with rows.size() entries, so both must have the same
    // length.
    std::vector<double> values;
    bool network;
};

void PrintTo(const NetworkCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface rather than TestWithParam, which would bring in a second Test base; this way
// TEST_F and TEST_P share one fixture.
class OptimizeNetworkTest : public OptimizeTest, public ::testing::WithParamInterface<NetworkCase> {};

TEST_F(OptimizeNetworkTest, ModelWithoutVariablesIsNoNetwork) {
    ASSERT_EQ(TvoAddEmptyCons(model_, 3), TvoRetOk);
    EXPECT_FALSE(ModelPeer::MakeOptimizer(M())->IsNetworkProblem());
}

TEST_P(OptimizeNetworkTest, ColumnDecides) {
    const NetworkCase& c = GetParam();
    ASSERT_EQ(TvoAddEmptyCons(model_, 3), TvoRetOk);
    // Two proper arcs: 0 -> 1 and 1 -> 2.
    const int arcRows[2][2] = {{0, 1}, {1, 2}};
    // An arc has -1 in the row it leaves and +1 in the row it enters.
    const double arcVals[2] = {-1.0, 1.0};
    for (const auto& rows : arcRows) {
        ASSERT_EQ(TvoAddVar(model_, 1.0, TvoBndLo, 0.0, 0.0, 2, rows, arcVals), TvoRetOk);
    }
    const int nz = static_cast<int>(c.rows.size());
    // data() of an empty vector may be null, so the empty column passes the placeholder arrays
    // instead.
    ASSERT_EQ(TvoAddVar(model_, 1.0, TvoBndLo, 0.0, 0.0, nz, nz > 0 ? c.rows.data() : kNoIdx,
                        nz > 0 ? c.values.data() : kNoVal),
              TvoRetOk);
    std::unique_ptr<Optimizer> optimizer = ModelPeer::MakeOptimizer(M());
    // Column 2 follows the two arcs. With the 1e-13 entry still stored, a true answer must come
    // from the network test tolerating it, not from loading having dropped it.
    ASSERT_EQ(ModelPeer::A(M()).GetVecLen(2), nz) << "every entry is stored";
    EXPECT_EQ(optimizer->IsNetworkProblem(), c.network);
}

// Two units from node 0 to node 2: arc 0->1 (cost 1, capacity 1), arc 1->2 (cost 1), arc 0->2
// (cost 3). Optimum 5: one unit over node 1, one direct.
void BuildFlow(TvoModel model, double sign) {
    const TvoBoundKey keys[] = {TvoBndFx, TvoBndFx, TvoBndFx};
    // Leaving flow counts negative, so -2 makes node 0 the source, and node 1 passes on what it
    // receives.
    const double rhs[] = {-2.0, 0.0, 2.0};
    ASSERT_EQ(TvoAddEmptyCons(model, 3), TvoRetOk);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(TvoSetKeyConsI(model, i, keys[i]), TvoRetOk);
        ASSERT_EQ(TvoSetLoConsI(model, i, rhs[i]), TvoRetOk);
        ASSERT_EQ(TvoSetUpConsI(model, i, rhs[i]), TvoRetOk);
    }
    const double vals[] = {-1.0, 1.0};
    const int a01[] = {0, 1}, a12[] = {1, 2}, a02[] = {0, 2};
    // The capacity forces the split: without it both units would go over node 1 for 4 instead of
    // 5.
    ASSERT_EQ(TvoAddVar(model, sign * 1.0, TvoBndRa, 0.0, 1.0, 2, a01, vals), TvoRetOk);
    ASSERT_EQ(TvoAddVar(model, sign * 1.0, TvoBndLo, 0.0, 0.0, 2, a12, vals), TvoRetOk);
    ASSERT_EQ(TvoAddVar(model, sign * 3.0, TvoBndLo, 0.0, 0.0, 2, a02, vals), TvoRetOk);
}

TEST_F(OptimizeNetworkTest, NetworkProblemTakesTheNetworkPathInEitherSense) {
    for (const double sign : {1.0, -1.0}) {
        SCOPED_TRACE(sign);
        // BuildFlow appends rows and columns, so the second pass needs a fresh model.
        TearDown();
        SetUp();
        log_.clear();
        BuildFlow(model_, sign);
        if (sign < 0) {
            // Maximizing the negated costs has the same optimal flow, so the expected x holds for
            // both signs.
            ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntObjSense, TvoObjSenseMax), TvoRetOk);
        }
        ASSERT_EQ(Optimize(), TvoRetOk);
        EXPECT_EQ(Count(L"Solving LP problem as a network problem."), 1);
        TvoSolStatus status = TvoSolStatUnk;
        ASSERT_EQ(TvoGetSolStatus(model_, &status), TvoRetOk);
        EXPECT_EQ(status, TvoSolStatOpt);
        double x[3] = {0, 0, 0};
        ASSERT_EQ(TvoGetSolPrimVars(model_, x), TvoRetOk);
        EXPECT_NEAR(x[0], 1.0, 1e-9);
        EXPECT_NEAR(x[1], 1.0, 1e-9);
        EXPECT_NEAR(x[2], 1.0, 1e-9);
        double obj[3] = {0, 0, 0};
        ASSERT_EQ(TvoGetObjVars(model_, obj), TvoRetOk);
        EXPECT_EQ(obj[2], sign * 3.0) << "objective in the host's sense";
        int rows = 0;
        ASSERT_EQ(TvoGetCons(model_, &rows), TvoRetOk);
        EXPECT_EQ(ModelPeer::GetSol(M()).GetNumCons(), rows) << "no extra row left in the solution";
        EXPECT_EQ(Count(L"Optimizer Time  : "), 1);
    }
}

TEST_F(OptimizeNetworkTest, StartPointSkipsTheNetworkTestUnlessAskedFor) {
    BuildFlow(model_, 1.0);
    ASSERT_EQ(Optimize(), TvoRetOk);
    log_.clear();
    ASSERT_EQ(Optimize(), TvoRetOk);
    EXPECT_FALSE(Has(L"network problem"));
    log_.clear();
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntSimUseNetworkHotstart, 1), TvoRetOk);
    ASSERT_EQ(Optimize(), TvoRetOk);
    EXPECT_EQ(Count(L"Solving LP problem as a network problem."), 1);
    log_.clear();
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntSimUseNetwork, 0), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntSimUseNetworkHotstart, 0), TvoRetOk);
    // With the hotstart parameter at 0, a remaining solution would by itself skip the network test
    // and hide the effect of TvoPrmIntSimUseNetwork.
    ModelPeer::GetSol(M()).Undefine();
    ASSERT_EQ(Optimize(), TvoRetOk);
    EXPECT_FALSE(Has(L"network problem"));
    double x[3] = {0, 0, 0};
    ASSERT_EQ(TvoGetSolPrimVars(model_, x), TvoRetOk);
    EXPECT_NEAR(x[0] + 3.0 * x[2] + x[1], 5.0, 1e-9);
}

// The values bracket the tolerances: a stray 1e-13 is ignored, while a coefficient off from one by
// 2e-12 is rejected.
const NetworkCase kNetworkCases[] = {
    {"ProperArc", {0, 2}, {1.0, -1.0}, true},
    {"ArcWithNegligibleEntry", {0, 1, 2}, {1.0, 1e-13, -1.0}, true},
    {"EmptyColumn", {}, {}, false},
    {"TwoPlusOnes", {0, 1}, {1.0, 1.0}, false},
    {"ThirdEntry", {0, 1, 2}, {1.0, -1.0, 0.5}, false},
    {"NotQuiteOne", {0, 1}, {1.0 + 2e-12, -1.0}, false},
    {"SingleEntry", {1}, {-1.0}, false},
};

// Case names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, OptimizeNetworkTest, ::testing::ValuesIn(kNetworkCases),
                         [](const ::testing::TestParamInfo<NetworkCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tvo

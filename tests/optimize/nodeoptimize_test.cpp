// The node LP optimizer: warm-start flags, events, the hand-back of cut-off tightenings in the
// problem's own units, and the lists left alone after numerical trouble.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "optimize/nodeoptimize.h"
#include "optimize/optimize_testutil.h"
#include "rowcol/fakerowcoldata.h"
#include "simplex/simplex.h"
#include "solution/sol.h"
#include "transform/lptransform.h"
#include "vector/sparsevector.h"

namespace tvo {

// Gives the tests direct access to the staging and commit steps that a solve otherwise runs
// itself. Because the two are split, a test can stage several passes and merge them with one
// commit.
class NodeOptimizerPeer {
public:
    // Plants the status the optimizer is to report. It has to be set before Optimize(), and the
    // test of numerical trouble relies on it because its small LP would otherwise solve normally.
    static void ForceStatus(NodeOptimizer& o, int status) { o.forcedStatus_ = status; }
    // Staging and merging as a solve does them.
    static void Stage(NodeOptimizer& o, const Simplex<double>& simplex, const double* scaleVars) {
        o.StageTightenings(simplex, scaleVars);
    }
    static void Commit(NodeOptimizer& o) { o.CommitTightenings(); }
};

namespace {

// The caller's three lists of one node problem, on a context of their own: dualization resizes
// the problem's pools while the solve runs.
struct TightLists {
    // The pools must be sized before the first vector is built on them, so the sizing call sits
    // inside the initializer of sides, the first vector to be constructed. It works only while the
    // members keep their declaration order.
    explicit TightLists(int n)
        : tools(nullptr), sides(Sized(tools, n), n, 1), los(&tools, n, 1), ups(&tools, n, 1) {}
    // Returns the address of its argument so that the call can stand in an initializer list. For n
    // = 2 the call is SetSize(1, 2, 3).
    static Tools* Sized(Tools& tools, int n) {
        tools.GetMem()->SetSize(1, static_cast<unsigned long>(n), static_cast<unsigned long>(n) + 1);
        return &tools;
    }
    // Writes one column into all three lists under the same index, which keeps them parallel. The
    // side key 2 goes with an entry in both bound lists.
    void Fill(int j, double lo, double up) {
        sides.ChangeIdx(j, 2);
        los.ChangeIdx(j, lo);
        ups.ChangeIdx(j, up);
    }
    // Must stay the first member: the vectors hold its address, so it has to be constructed before
    // them and destroyed after them.
    Tools tools;
    SparseVector<char, false> sides;
    SparseVector<double, false> los;
    SparseVector<double, false> ups;
};

class NodeOptimizerTest : public OptimizeTest {
protected:
    void SetUp() override {
        OptimizeTest::SetUp();
        // Scaling is off by default, so a test that wants it must switch it on after this has run.
        ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntSimScale, 0), TvoRetOk);
    }

    // min -3x - 2y s.t. x + y <= 4, x + 3y <= 6, 0 <= x <= 3, y >= 0: x = 3, y = 1, objective -11.
    void BuildMinLp() {
        // The optimum is a degenerate vertex: with x at its upper bound 3, the first row gives y
        // <= 4 - 3 = 1 and the second gives y <= (6 - 3) / 3 = 1.
        ASSERT_EQ(TvoAddVar(model_, -3.0, TvoBndRa, 0.0, 3.0, 0, kNoIdx, kNoVal), TvoRetOk);
        ASSERT_EQ(TvoAddVar(model_, -2.0, TvoBndLo, 0.0, 0.0, 0, kNoIdx, kNoVal), TvoRetOk);
        const int idx[] = {0, 1};
        const double r0[] = {1.0, 1.0};
        const double r1[] = {1.0, 3.0};
        ASSERT_EQ(TvoAddCon(model_, TvoBndUp, 0.0, 4.0, 2, idx, r0), TvoRetOk);
        ASSERT_EQ(TvoAddCon(model_, TvoBndUp, 0.0, 6.0, 2, idx, r1), TvoRetOk);
    }

    // Random packing LP whose columns differ in scale by up to 1e6: min c x, A x <= b, 0 <= x <= u.
    void BuildScaledLp(std::mt19937& rng, int m, int n) {
        std::uniform_real_distribution<double> unit(0.5, 2.0);
        std::uniform_int_distribution<int> power(-3, 3);
        // Rows are created empty because the columns bring their own entries below. Right-hand
        // sides lie between 3.5 and 8, so x = 0 is feasible, and the finite column bounds keep the
        // LP bounded.
        for (int i = 0; i < m; ++i)
            ASSERT_EQ(TvoAddCon(model_, TvoBndUp, 0.0, 2.0 + 3.0 * unit(rng), 0, kNoIdx, kNoVal), TvoRetOk);
        obj.clear();
        for (int j = 0; j < n; ++j) {
            // One factor per column multiplies its cost and entries and divides its upper bound,
            // so x * s would be a variable of ordinary size. With s = 1000 the bound is 0.003 and
            // the cost lies between -2000 and -500.
            const double s = std::pow(10.0, power(rng));
            std::vector<int> idx;
            std::vector<double> val;
            for (int i = 0; i < m; ++i)
                if (unit(rng) < 1.4) {
                    idx.push_back(i);
                    val.push_back(unit(rng) * s);
                }
            obj.push_back(-unit(rng) * s);
            // A row is skipped with probability 0.4, so a column can end up with no entries; it is
            // then added with the null constants instead of the data of an empty vector.
            ASSERT_EQ(TvoAddVar(model_, obj.back(), TvoBndRa, 0.0, 3.0 / s, static_cast<int>(idx.size()),
                                idx.empty() ? kNoIdx : idx.data(), idx.empty() ? kNoVal : val.data()),
                      TvoRetOk);
        }
    }

    std::vector<double> obj;

    // Returns a copy, so the values survive later changes to the model's solution, such as scaling
    // it or solving again.
    std::vector<double> X() {
        const Sol<double>& sol = ModelPeer::GetSol(M());
        return std::vector<double>(sol.GetXx(), sol.GetXx() + sol.GetNumVars());
    }
};

TEST_F(NodeOptimizerTest, FlagsComeBackTrueOnlyFromAPlainDoubleRun) {
    struct Case {
        const char* name;
        TvoParamInt param;
        int value;
        bool flags;
    };
    const Case cases[] = {
        {"plain", TvoPrmIntSimScale, 0, true},
        {"scaled", TvoPrmIntSimScale, 1, false},
        {"long double", TvoPrmIntSimQuadPrecision, 1, false},
        {"dualized", TvoPrmIntSimProb, TvoSimProbDual, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one test body, so each rebuilds the fixture to get a fresh model. The
        // calls stay paired: the first TearDown() ends the framework's own SetUp(), and the
        // framework's final TearDown() ends the last one here.
        TearDown();
        SetUp();
        BuildMinLp();
        // Comes after SetUp(), which would otherwise reset the scaling parameter of the "scaled"
        // case to 0.
        ASSERT_EQ(TvoSetIntParam(model_, c.param, c.value), TvoRetOk);
        const bool dualized = c.param == TvoPrmIntSimProb;
        if (dualized) {
            // A cut-off that tightens bounds on the problem as given.
            ASSERT_EQ(TvoSetDbParam(model_, TvoPrmDbSimObjUpCut, -10.9), TvoRetOk);
            ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntInternal1, 1), TvoRetOk);
        }
        std::unique_ptr<NodeOptimizer> o = ModelPeer::MakeNodeOptimizer(M());
        TightLists lists(2);
        o->SetBoundTightOutputs(&lists.sides, &lists.los, &lists.ups);
        // All three flags go in as set, so a false value afterwards comes from the run and not
        // from the starting state.
        o->SetPrimValid(1);
        o->SetDualValid(1);
        o->SetLuValid(1);
        o->Optimize();
        EXPECT_EQ(o->GetStatus(), 0);
        const std::vector<double> x = X();
        EXPECT_NEAR(x[0], 3.0, 1e-7);
        EXPECT_NEAR(x[1], 1.0, 1e-7);
        // A cold dual run that went through phase one has no valid primal values to keep.
        if (!c.flags) {
            EXPECT_FALSE(o->GetPrimValid());
        }
        EXPECT_EQ(o->GetDualValid(), c.flags);
        EXPECT_EQ(o->GetLuValid(), c.flags);
        // Bounds recorded on the dual belong to its own variables, not to the model's columns, so
        // neither the count nor the lists may show any.
        if (dualized) {
            EXPECT_EQ(o->GetNumBoundTights(), 0);
            EXPECT_EQ(lists.sides.size_, 0);
        }
    }
}

TEST_F(NodeOptimizerTest, WithoutListsNothingIsMerged) {
    BuildMinLp();
    // The cut-off lies just above the optimum of -11, so it does imply tighter bounds: -3x - 2y <=
    // -10.9 with x <= 3 gives y >= 0.95, and with x + y <= 4 it gives x >= 2.9. A count of 0 is
    // therefore not due to a cut-off without effect.
    ASSERT_EQ(TvoSetDbParam(model_, TvoPrmDbSimObjUpCut, -10.9), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntInternal1, 1), TvoRetOk);
    std::unique_ptr<NodeOptimizer> o = ModelPeer::MakeNodeOptimizer(M());
    o->Optimize();
    EXPECT_EQ(o->GetStatus(), 0);
    EXPECT_EQ(o->GetNumBoundTights(), 0);
}

TEST_F(NodeOptimizerTest, EventsFollowTheModuleMessageSwitch) {
    BuildMinLp();
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntMipDoTiming, 1), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntLogLevel, 3), TvoRetOk);
    ModelPeer::MakeNodeOptimizer(M())->Optimize();
    EXPECT_TRUE(Has(L"Starting node optimizer"));
    EXPECT_TRUE(Has(L"Completed node optimizer"));
    EXPECT_TRUE(Has(L"Optimizer Time  : "));

    // Without clearing, the messages of the first run would still be found by the check for their
    // absence below.
    log_.clear();
    ModelPeer::GetSol(M()).Undefine();
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntLogNoModuleMessage, 1), TvoRetOk);
    ModelPeer::MakeNodeOptimizer(M())->Optimize();
    // This text is part of both the starting and the completed message, so one check covers the
    // two.
    EXPECT_FALSE(Has(L"node optimizer"));
    EXPECT_TRUE(Has(L"Optimizer Time  : 0.000")) << log_;
    // Muting the module messages must not leave the caller's log level changed.
    EXPECT_EQ(ModelPeer::GetTools(M()).GetLogLevel(), 3);
}

// The simplex records cut-off tightenings on the problem it solves; with scaling on that is the
// scaled problem. Bounds recorded there that hold at the scaled optimum must, once merged, hold
// at the optimum of the problem as given.
TEST_F(NodeOptimizerTest, MergedTighteningsHoldAtTheOptimumOfTheUnscaledProblem) {
    // One generator with a fixed seed serves all trials, so each gets a different LP and a failing
    // trial depends on the draws of those before it. Adding or removing a draw changes every later
    // LP.
    std::mt19937 rng(4512);
    for (int trial = 0; trial < 8; ++trial) {
        SCOPED_TRACE(trial);
        TearDown();
        SetUp();
        const int m = 6, n = 10;
        BuildScaledLp(rng, m, n);
        std::unique_ptr<NodeOptimizer> first = ModelPeer::MakeNodeOptimizer(M());
        first->Optimize();
        ASSERT_EQ(first->GetStatus(), 0);
        const std::vector<double> xOpt = X();

        Model& model = M();
        Tools& tools = ModelPeer::GetTools(model);
        std::vector<double> factors;
        {
            // Used only to obtain the column factors. It works on the model's own data, so the
            // scaling is undone before the block ends and the simplex below is built on the
            // problem as given.
            LpTransform transform(&tools, m, n, &ModelPeer::PrmInt(model), &ModelPeer::PrmDb(model),
                                  &ModelPeer::ConsData(model), &ModelPeer::VarsData(model), 0.0,
                                  &ModelPeer::A(model), &ModelPeer::AT(model), &ModelPeer::History(model),
                                  &ModelPeer::Factor(model), nullptr, &ModelPeer::GetSol(model), nullptr,
                                  &ModelPeer::InfoInt(model), &ModelPeer::InfoDb(model));
            transform.Scale(false);
            ASSERT_NE(transform.GetScaleVars(), nullptr);
            // Copied because the factors are needed after the transform has gone out of scope.
            factors.assign(transform.GetScaleVars(), transform.GetScaleVars() + n);
            transform.UndoScale(1e-6, 1e-6, 1e-10, 1e-10);
        }
        const auto range = std::minmax_element(factors.begin(), factors.end());
        // Guards the test itself: with nearly equal factors, a wrong or mixed-up conversion could
        // go unnoticed.
        ASSERT_GT(*range.second / *range.first, 100.0);

        FakeRowColData fakeCons(ModelPeer::ConsData(model), 0);
        FakeRowColData fakeVars(ModelPeer::VarsData(model), 1);
        // This simplex is never run. It only carries the cut-off lists that are filled by hand
        // below.
        Simplex<double> simplex(&tools, &tools.GetLog(), m, n, &ModelPeer::PrmInt(model),
                                &ModelPeer::PrmDb(model), &fakeCons, &fakeVars, 0.0, &ModelPeer::A(model),
                                &ModelPeer::AT(model), &ModelPeer::History(model), &ModelPeer::Factor(model),
                                &ModelPeer::GetSol(model), &ModelPeer::InfoInt(model),
                                &ModelPeer::InfoDb(model), nullptr, nullptr, nullptr, nullptr, false, false);
        TightLists lists(n);
        first->SetBoundTightOutputs(&lists.sides, &lists.los, &lists.ups);
        // First pass: loose bounds everywhere; second pass: bounds through the scaled optimum.
        for (int pass = 0; pass < 2; ++pass) {
            for (int j = 0; j < n; ++j) {
                // Dividing by the factor gives the value in scaled units, so staging has to
                // multiply to get back. With x = 3 and a factor of 100, scaled is 0.03; the first
                // pass records -1 and 1.06, which are -100 and 106 in the problem's units, and the
                // second records 0.03 twice, which is 3.
                const double scaled = xOpt[j] / factors[j];
                const double slack = pass == 0 ? 1.0 + std::fabs(scaled) : 0.0;
                simplex.GetCutOffKeys().ChangeIdx(j, 2);
                simplex.GetCutOffLos().ChangeIdx(j, scaled - slack);
                simplex.GetCutOffUps().ChangeIdx(j, scaled + slack);
            }
            // The entries are written straight into the lists, so the count has to be set by hand
            // to match.
            simplex.SetNumCutOffBoundTights(n);
            NodeOptimizerPeer::Stage(*first, simplex, factors.data());
        }
        NodeOptimizerPeer::Commit(*first);
        // Both passes staged every column, yet the count is n and not 2n, since a column staged
        // again replaces its earlier entry.
        EXPECT_EQ(first->GetNumBoundTights(), n);
        ASSERT_EQ(lists.los.size_, n);
        ASSERT_EQ(lists.ups.size_, n);
        for (int j = 0; j < n; ++j) {
            EXPECT_EQ(lists.sides.Get(j), 2);
            // One entry per column, with the later pass's value.
            EXPECT_NEAR(lists.los.Get(j), xOpt[j], 1e-7) << "column " << j;
            EXPECT_NEAR(lists.ups.Get(j), xOpt[j], 1e-7) << "column " << j;
        }
    }
}

TEST_F(NodeOptimizerTest, NumericalTroubleLeavesTheListsAsTheyWere) {
    BuildMinLp();
    ASSERT_EQ(TvoSetDbParam(model_, TvoPrmDbSimObjUpCut, -10.9), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntInternal1, 1), TvoRetOk);
    std::unique_ptr<NodeOptimizer> o = ModelPeer::MakeNodeOptimizer(M());
    TightLists lists(2);
    // A recognizable entry from the caller. The lower bound -5 is weaker than the model's own y >=
    // 0, so a merge into this column would be likely to show.
    lists.Fill(1, -5.0, 7.0);
    o->SetBoundTightOutputs(&lists.sides, &lists.los, &lists.ups);
    o->SetPrimValid(1);
    NodeOptimizerPeer::ForceStatus(*o, TvoRetNumerical);
    o->Optimize();
    EXPECT_EQ(o->GetStatus(), TvoRetNumerical);
    EXPECT_FALSE(o->GetPrimValid());
    EXPECT_EQ(o->GetNumBoundTights(), 0);
    // Size and values together show that the failed run neither cleared the lists, added to them
    // nor overwrote the entry.
    ASSERT_EQ(lists.sides.size_, 1);
    ASSERT_EQ(lists.los.size_, 1);
    ASSERT_EQ(lists.ups.size_, 1);
    EXPECT_EQ(lists.los.Get(1), -5.0);
    EXPECT_EQ(lists.ups.Get(1), 7.0);
}

}  // namespace
}  // namespace tvo

// Primal feasibility repair: the elastic problem, the bounds it moves, and the repair as a whole.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "interface/handles.h"
#include "model/model.h"
#include "tarvo.h"

namespace tvo {

// Lets the tests run the two halves of the repair separately: Build makes the elastic problem, the
// test plants an optimum in it through GetSol, and Move carries the result back to the original
// model.
class RepairPeer {
public:
    static bool Build(Model& m, Model& elastic, const std::vector<std::vector<double>>& w) {
        return m.BuildElasticModel(elastic, Weights(w));
    }
    static std::vector<int> Move(Model& m, const Model& elastic, const std::vector<std::vector<double>>& w) {
        // Starts at -1 so that a counter left unwritten fails the comparison. The tests expect the
        // order constraint lower, constraint upper, variable lower, variable upper.
        std::vector<int> moved(4, -1);
        m.MoveRepairedBounds(elastic, Weights(w), moved.data());
        return moved;
    }
    static Sol<double>& GetSol(Model& m) { return m.sol_; }
    static Tools& GetTools(Model& m) { return m.tools_; }

private:
    static Model::RepairWeights Weights(const std::vector<std::vector<double>>& w) {
        // Only pointers into w are handed on, so w must outlive the call that uses them. A
        // temporary passed to Build or Move does, as it lives to the end of the full expression.
        return {w[0].data(), w[1].data(), w[2].data(), w[3].data()};
    }
};

namespace {

// The value that stands for a missing bound. The elastic problem reports exactly this number, so
// the tests compare it with EXPECT_EQ.
constexpr double kInf = 1e30;

// x0 + x1 >= 10 with 0 <= x0, x1 <= 3: infeasible by 4.
class RepairTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TvoMakeEnv(&env_), TvoRetOk);
        ASSERT_EQ(TvoMakeModel(env_, &model_), TvoRetOk);
        // Collects the log as wide text in log_, which belongs to the fixture and so outlives the
        // model that TearDown frees.
        RepairPeer::GetTools(M()).SetCallbackW(&RepairTest::Collect, &log_);
        ASSERT_EQ(TvoSetLoggingToConsole(model_, TvoOff), TvoRetOk);
        const int idx[2] = {0, 1};
        const double one[2] = {1, 1};
        // Both variables are added without matrix entries. The row added last refers to columns 0
        // and 1, so they have to exist before it.
        ASSERT_EQ(TvoAddVar(model_, 1, TvoBndRa, 0, 3, 0, idx, one), TvoRetOk);
        ASSERT_EQ(TvoAddVar(model_, 1, TvoBndRa, 0, 3, 0, idx, one), TvoRetOk);
        ASSERT_EQ(TvoAddCon(model_, TvoBndLo, 10, kInf, 2, idx, one), TvoRetOk);
    }
    void TearDown() override {
        // Null when the test never built an elastic copy. Tests that build several free each one
        // in their loop, so no more than the last is left here.
        if (elastic_ != nullptr) TvoFreeModel(env_, &elastic_);
        TvoFreeModel(env_, &model_);
        TvoFreeEnv(&env_);
    }

    Model& M() { return *ModelOf(model_); }
    bool Has(const std::wstring& text) const { return log_.find(text) != std::wstring::npos; }
    static void Collect(TvoStream, const wchar_t* text, void* handle) {
        // Appending keeps the messages in order, so a test can search for several consecutive
        // lines as one string.
        static_cast<std::wstring*>(handle)->append(text);
    }

    // Weights of the constraint's lower and upper bound and of the variables' bounds.
    static std::vector<std::vector<double>> W(double loCon, double upCon, std::vector<double> loVars,
                                              std::vector<double> upVars) {
        // The order is the one RepairPeer::Weights reads by index. The constraint vectors have one
        // entry and the variable vectors must have two, one for each item of the model.
        return {{loCon}, {upCon}, loVars, upVars};
    }
    // The elastic problem of this model under w, built into a fresh copy.
    TvoModel Elastic(const std::vector<std::vector<double>>& w, bool* built) {
        // Overwrites elastic_, so an earlier copy has to be freed before this is called again. The
        // returned handle still belongs to the fixture.
        EXPECT_EQ(TvoMakeModel(env_, &elastic_), TvoRetOk);
        EXPECT_EQ(TvoClone(model_, elastic_), TvoRetOk);
        *built = RepairPeer::Build(M(), *ModelOf(elastic_), w);
        return elastic_;
    }
    // Gives the elastic copy an optimal solution with the variables' values x.
    void SetElasticOptimum(const std::vector<double>& x) {
        // Takes one value for each column of the elastic problem, the added ones included and in
        // their order after x0 and x1. The status is set last, once the values are in place.
        Sol<double>& sol = RepairPeer::GetSol(*ModelOf(elastic_));
        double* xx = sol.ModifyXx();
        for (std::size_t j = 0; j < x.size(); ++j) xx[j] = x[j];
        sol.SetSolStatus(TvoSolStatOpt);
    }
    void SetStatus(TvoSolStatus s) {
        Sol<double>& sol = RepairPeer::GetSol(M());
        // Called for its effect on the solution only; the returned pointer is not used and no
        // value is written.
        sol.ModifyXx();
        sol.SetSolStatus(s);
    }

    template <class T>
    static std::vector<T> Vars(TvoModel m, int (*get)(TvoModel, T*)) {
        // The count comes from the model passed in, so the same helper serves the original with
        // two variables and the elastic copy with its extra columns.
        int n = 0;
        EXPECT_EQ(TvoGetVars(m, &n), TvoRetOk);
        std::vector<T> v(static_cast<std::size_t>(n));
        EXPECT_EQ(get(m, v.data()), TvoRetOk);
        return v;
    }
    static double A(TvoModel m, int i, int j) {
        // A start value that no expected entry has, so an unwritten result can't pass for a
        // coefficient.
        double v = -99;
        EXPECT_EQ(TvoGetAIJ(m, i, j, &v), TvoRetOk);
        return v;
    }

    TvoEnv env_ = nullptr;
    TvoModel model_ = nullptr;
    TvoModel elastic_ = nullptr;
    std::wstring log_;
};

// The weight 1 on the row's lower bound becomes the cost of a new column with coefficient 1 and
// range 0 to infinity, giving x0 + x1 + x2 >= 10. No variable bound has a weight, so both keep 0
// to 3 and no row is added.
TEST_F(RepairTest, WeightedConstraintBoundGetsAnElasticColumn) {
    bool built = false;
    TvoModel e = Elastic(W(1, 0, {0, 0}, {0, 0}), &built);
    ASSERT_TRUE(built);
    int m = 0;
    ASSERT_EQ(TvoGetCons(e, &m), TvoRetOk);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(Vars<double>(e, TvoGetObjVars), (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(Vars<TvoBoundKey>(e, TvoGetKeyVars), (std::vector<TvoBoundKey>{TvoBndRa, TvoBndRa, TvoBndLo}));
    EXPECT_EQ(Vars<double>(e, TvoGetLoVars), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(Vars<double>(e, TvoGetUpVars), (std::vector<double>{3, 3, kInf}));
    EXPECT_EQ(A(e, 0, 2), 1.0);

    // The elastic optimum x = (3, 3), column 4: the lower bound moves to the level 6.
    SetElasticOptimum({3, 3, 4});
    // The new bound is the row's level from x alone, 3 + 3 = 6. The elastic value 4 is the gap to
    // the old bound 10 and is not part of that level. One constraint lower bound moved, hence the
    // 1 in the first place.
    EXPECT_EQ(RepairPeer::Move(M(), *ModelOf(e), W(1, 0, {0, 0}, {0, 0})), (std::vector<int>{1, 0, 0, 0}));
    double lo = 0;
    TvoBoundKey key = TvoBndFr;
    ASSERT_EQ(TvoGetLoConsI(model_, 0, &lo), TvoRetOk);
    ASSERT_EQ(TvoGetKeyConsI(model_, 0, &key), TvoRetOk);
    EXPECT_DOUBLE_EQ(lo, 6);
    EXPECT_EQ(key, TvoBndLo);
}

// Each weighted upper bound leaves its variable and becomes a row x_j - s_j <= 3, where the new
// column s_j costs the weight of that bound. The row count rises from 1 to 3 and the column count
// from 2 to 4.
TEST_F(RepairTest, WeightedVariableBoundsMoveIntoConstraints) {
    bool built = false;
    TvoModel e = Elastic(W(0, 0, {0, 0}, {1, 2}), &built);
    ASSERT_TRUE(built);
    int m = 0;
    ASSERT_EQ(TvoGetCons(e, &m), TvoRetOk);
    ASSERT_EQ(m, 3);
    EXPECT_EQ(Vars<double>(e, TvoGetObjVars), (std::vector<double>{0, 0, 1, 2}));
    // The unweighted lower bounds stay on the variables.
    EXPECT_EQ(Vars<TvoBoundKey>(e, TvoGetKeyVars),
              (std::vector<TvoBoundKey>{TvoBndLo, TvoBndLo, TvoBndLo, TvoBndLo}));
    EXPECT_EQ(Vars<double>(e, TvoGetLoVars), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(Vars<double>(e, TvoGetUpVars), (std::vector<double>{kInf, kInf, kInf, kInf}));
    for (int j = 0; j < 2; ++j) {
        TvoBoundKey key = TvoBndFr;
        double lo = 0, up = 0;
        ASSERT_EQ(TvoGetKeyConsI(e, 1 + j, &key), TvoRetOk);
        ASSERT_EQ(TvoGetLoConsI(e, 1 + j, &lo), TvoRetOk);
        ASSERT_EQ(TvoGetUpConsI(e, 1 + j, &up), TvoRetOk);
        EXPECT_EQ(key, TvoBndUp);
        EXPECT_EQ(lo, -kInf);
        EXPECT_EQ(up, 3);
        EXPECT_EQ(A(e, 1 + j, j), 1.0);
        // Minus one, because the elastic column has to relax an upper side: with x0 = 7 and column
        // 4 the row reads 7 - 4 = 3 and holds.
        EXPECT_EQ(A(e, 1 + j, 2 + j), -1.0);
    }

    SetElasticOptimum({7, 3, 4, 0});
    // x0 = 7 lies beyond its bound 3, so that bound moves to 7. x1 = 3 sits exactly on its bound
    // and is not counted, which leaves one moved variable upper bound.
    EXPECT_EQ(RepairPeer::Move(M(), *ModelOf(e), W(0, 0, {0, 0}, {1, 2})), (std::vector<int>{0, 0, 0, 1}));
    EXPECT_EQ(Vars<double>(model_, TvoGetUpVars), (std::vector<double>{7, 3}));
    EXPECT_EQ(Vars<double>(model_, TvoGetLoVars), (std::vector<double>{0, 0}));
    // Moving a bound of a ranged variable leaves it ranged; only the number changes.
    EXPECT_EQ(Vars<TvoBoundKey>(model_, TvoGetKeyVars), (std::vector<TvoBoundKey>{TvoBndRa, TvoBndRa}));
}

// How a variable's own bounds look in the elastic problem, by key and weighted sides.
TEST_F(RepairTest, VariableKeepsItsUnweightedSide) {
    // The first five fields set up x0 and its weights, the rest is what x0 must look like in the
    // elastic problem. A bound whose weight is positive leaves the variable, so weighting only the
    // upper side of 0 <= x0 <= 5 leaves the key TvoBndLo with lower bound 0.
    struct Case {
        TvoBoundKey key;
        double lo, up;
        double wLo, wUp;
        TvoBoundKey elasticKey;
        double elasticLo, elasticUp;
        // One new row for each bound that is moved out. The fixed variable with both sides
        // weighted gives two, while the variable with only an upper bound gives none, since its
        // weight lies on the missing lower side.
        int newCons;
    };
    const Case cases[] = {
        {TvoBndRa, 0, 5, 0, 1, TvoBndLo, 0, kInf, 1},        {TvoBndRa, 0, 5, 1, 0, TvoBndUp, -kInf, 5, 1},
        {TvoBndLo, 2, kInf, 1, 1, TvoBndFr, -kInf, kInf, 1}, {TvoBndFx, 4, 4, 1, 1, TvoBndFr, -kInf, kInf, 2},
        {TvoBndUp, -kInf, 4, 1, 0, TvoBndUp, -kInf, 4, 0},  // no lower bound to weigh
    };
    for (const Case& c : cases) {
        // The model is shared by all cases, so key and both bounds are set afresh each time.
        ASSERT_EQ(TvoSetKeyVarsI(model_, 0, c.key), TvoRetOk);
        ASSERT_EQ(TvoSetLoVarsI(model_, 0, c.lo), TvoRetOk);
        ASSERT_EQ(TvoSetUpVarsI(model_, 0, c.up), TvoRetOk);
        bool built = false;
        // The constraint's weight keeps the elastic problem non-empty in every case.
        TvoModel e = Elastic(W(1, 0, {c.wLo, 0}, {c.wUp, 0}), &built);
        ASSERT_TRUE(built);
        TvoBoundKey key = TvoBndFr;
        double lo = 0, up = 0;
        int m = 0;
        ASSERT_EQ(TvoGetKeyVarsI(e, 0, &key), TvoRetOk);
        ASSERT_EQ(TvoGetLoVarsI(e, 0, &lo), TvoRetOk);
        ASSERT_EQ(TvoGetUpVarsI(e, 0, &up), TvoRetOk);
        ASSERT_EQ(TvoGetCons(e, &m), TvoRetOk);
        EXPECT_EQ(key, c.elasticKey) << "key " << c.key;
        EXPECT_EQ(lo, c.elasticLo) << "key " << c.key;
        EXPECT_EQ(up, c.elasticUp) << "key " << c.key;
        // The 1 is the model's own row. For the fixed variable this makes 1 + 2 = 3 rows.
        EXPECT_EQ(m, 1 + c.newCons) << "key " << c.key;
        // Elastic makes a new copy in the next round, so this one has to go first.
        ASSERT_EQ(TvoFreeModel(env_, &elastic_), TvoRetOk);
    }
}

TEST_F(RepairTest, OnlyPositiveWeightsOnExistingBoundsCount) {
    // Every ordered comparison with NaN is false, so a NaN weight is not positive and must be
    // treated like no weight at all.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Zero, negative and NaN weights, and a weight on the upper side that x >= 10 lacks.
    const std::vector<std::vector<double>> none[] = {W(0, 0, {0, 0}, {0, 0}), W(-1, 0, {-2, 0}, {0, -3}),
                                                     W(nan, 0, {nan, 0}, {0, nan}), W(0, 5, {0, 0}, {0, 0})};
    for (const auto& w : none) {
        // Starts as true so that the expectation below can only pass through the result of the
        // build.
        bool built = true;
        Elastic(w, &built);
        EXPECT_FALSE(built);
        ASSERT_EQ(TvoFreeModel(env_, &elastic_), TvoRetOk);
    }
}

// Only a level beyond the bound by more than 1e-12 moves it; a fixed item becomes ranged.
TEST_F(RepairTest, FixedConstraintBecomesRangedOnTheViolatedSide) {
    ASSERT_EQ(TvoSetKeyConsI(model_, 0, TvoBndFx), TvoRetOk);
    ASSERT_EQ(TvoSetUpConsI(model_, 0, 10), TvoRetOk);
    struct Case {
        // With x1 = 0 this is the whole level of the row, whose two sides are both 10.
        double x0;
        std::vector<int> moved;
        TvoBoundKey key;
        double lo, up;
    };
    // The first level misses the bound by 1e-13, less than the 1e-12 tolerance, so nothing moves
    // and the row stays fixed. Level 6 moves only the lower side, giving the range 6 to 10; level
    // 14 moves only the upper side, giving 10 to 14.
    const Case cases[] = {
        {10 - 1e-13, {0, 0, 0, 0}, TvoBndFx, 10, 10},
        {6, {1, 0, 0, 0}, TvoBndRa, 6, 10},
        {14, {0, 1, 0, 0}, TvoBndRa, 10, 14},
    };
    for (const Case& c : cases) {
        // An earlier case may have left the row ranged, so it is made fixed at 10 again.
        ASSERT_EQ(TvoSetKeyConsI(model_, 0, TvoBndFx), TvoRetOk);
        ASSERT_EQ(TvoSetLoConsI(model_, 0, 10), TvoRetOk);
        ASSERT_EQ(TvoSetUpConsI(model_, 0, 10), TvoRetOk);
        bool built = false;
        TvoModel e = Elastic(W(1, 1, {0, 0}, {0, 0}), &built);
        ASSERT_TRUE(built);
        // The two elastic columns are left at 0, so a bound can only move because of the level
        // that x gives. The value of x0 may exceed its own bound 3 without consequence, as no
        // variable bound has a weight.
        SetElasticOptimum({c.x0, 0, 0, 0});
        EXPECT_EQ(RepairPeer::Move(M(), *ModelOf(e), W(1, 1, {0, 0}, {0, 0})), c.moved) << c.x0;
        TvoBoundKey key = TvoBndFr;
        double lo = 0, up = 0;
        ASSERT_EQ(TvoGetKeyConsI(model_, 0, &key), TvoRetOk);
        ASSERT_EQ(TvoGetLoConsI(model_, 0, &lo), TvoRetOk);
        ASSERT_EQ(TvoGetUpConsI(model_, 0, &up), TvoRetOk);
        EXPECT_EQ(key, c.key) << c.x0;
        EXPECT_EQ(lo, c.lo) << c.x0;
        EXPECT_EQ(up, c.up) << c.x0;
        ASSERT_EQ(TvoFreeModel(env_, &elastic_), TvoRetOk);
    }
}

TEST_F(RepairTest, IntegerFeasibleModelIsLeftAlone) {
    // The status alone decides here. The row can't reach 10 with both variables at most 3, yet a
    // model marked integer feasible is neither solved nor repaired, so its status and bound stay
    // as they were.
    SetStatus(TvoSolStatIntFeas);
    const double w1[1] = {1}, w2[2] = {1, 1};
    ASSERT_EQ(TvoPrimalFeasRepair(model_, w1, w1, w2, w2), TvoRetOk);
    EXPECT_TRUE(Has(L"Starting feasibility repair"));
    EXPECT_TRUE(Has(L"Repair initial solution status : TvoSolStatIntFeas"));
    EXPECT_TRUE(Has(L"No repair needed repair"));
    EXPECT_TRUE(Has(L"Completed feasibility repair"));
    EXPECT_EQ(RepairPeer::GetSol(M()).GetSolStatus(), TvoSolStatIntFeas);
    double lo = 0;
    ASSERT_EQ(TvoGetLoConsI(model_, 0, &lo), TvoRetOk);
    EXPECT_EQ(lo, 10);
}

// The status is already known to be infeasible and no weight is positive, so there is no elastic
// problem to solve. The repair logs its start and end and returns TvoRetOk.
TEST_F(RepairTest, WithoutWeightsNothingIsSolvedOrMoved) {
    SetStatus(TvoSolStatPrimInf);
    const double z1[1] = {0}, z2[2] = {0, 0};
    ASSERT_EQ(TvoPrimalFeasRepair(model_, z1, z1, z2, z2), TvoRetOk);
    // Searched for as one string, which shows that no other message comes between these three
    // lines.
    const std::wstring expected =
        L"<Info> Starting feasibility repair\n<Info> Repair initial solution status : TvoSolStatPrimInf\n"
        L"<Info> Completed feasibility repair\n";
    // Narrowing character by character is enough for showing this plain text in a failure message.
    EXPECT_NE(log_.find(expected), std::wstring::npos) << std::string(log_.begin(), log_.end());
    EXPECT_EQ(RepairPeer::GetSol(M()).GetSolStatus(), TvoSolStatPrimInf);

    // Nothing is written below log level 2.
    log_.clear();
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntLogLevel, 1), TvoRetOk);
    ASSERT_EQ(TvoPrimalFeasRepair(model_, z1, z1, z2, z2), TvoRetOk);
    EXPECT_FALSE(Has(L"feasibility repair"));
}

// Each of the four arrays is null once, with debug mode off and on, while the other three are
// valid; the result must not depend on the mode.
TEST_F(RepairTest, NullWeightArraysAreRefusedInEveryMode) {
    const double w1[1] = {1}, w2[2] = {1, 1};
    for (int debug = 0; debug <= 1; ++debug) {
        ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntDebug, debug), TvoRetOk);
        EXPECT_EQ(TvoPrimalFeasRepair(model_, nullptr, w1, w2, w2), TvoRetNullPtr);
        EXPECT_EQ(TvoPrimalFeasRepair(model_, w1, nullptr, w2, w2), TvoRetNullPtr);
        EXPECT_EQ(TvoPrimalFeasRepair(model_, w1, w1, nullptr, w2), TvoRetNullPtr);
        EXPECT_EQ(TvoPrimalFeasRepair(model_, w1, w1, w2, nullptr), TvoRetNullPtr);
    }
    // Checked once after all eight calls: the refusal comes before the first log line is written.
    EXPECT_FALSE(Has(L"Starting feasibility repair"));
}

// Runs the whole repair. The variables reach at most 3 + 3 = 6, and the row's lower bound is the
// only one with a weight, so the cheapest repair lowers it from 10 to 6. The adjusted problem is
// then solved, and its optimum is the model's solution.
TEST_F(RepairTest, ConstraintLowerBoundMovesToWhatTheVariablesReach) {
    const double w1[1] = {1}, z1[1] = {0}, z2[2] = {0, 0};
    ASSERT_EQ(TvoPrimalFeasRepair(model_, w1, z1, z2, z2), TvoRetOk);
    EXPECT_TRUE(Has(L"Repair initial solution status : TvoSolStatUnk"));
    EXPECT_TRUE(Has(L"Adjusted 1 lower and 0 upper bounds on constraints"));
    EXPECT_TRUE(Has(L"Adjusted 0 lower and 0 upper bounds on variables"));
    EXPECT_TRUE(Has(L"Optimizing the adjusted problem"));
    EXPECT_TRUE(Has(L"Solution status adjusted problem : TvoSolStatOpt"));
    EXPECT_TRUE(Has(L"Completed feasibility repair"));
    double lo = 0;
    ASSERT_EQ(TvoGetLoConsI(model_, 0, &lo), TvoRetOk);
    // The level comes out of a numerical solve, hence the tolerance. The variable bounds below
    // carry no weight and must be exactly unchanged.
    EXPECT_NEAR(lo, 6, 1e-9);
    EXPECT_EQ(Vars<double>(model_, TvoGetUpVars), (std::vector<double>{3, 3}));
    TvoSolStatus status = TvoSolStatUnk;
    ASSERT_EQ(TvoGetSolStatus(model_, &status), TvoRetOk);
    EXPECT_EQ(status, TvoSolStatOpt);
    // The model's own sense and presolve setting are untouched.
    int presolve = -1;
    ASSERT_EQ(TvoGetIntParam(model_, TvoPrmIntPresolve, &presolve), TvoRetOk);
    EXPECT_NE(presolve, TvoPreOff);
}

// The row needs 10 and the bounds allow 6, so the upper bounds have to rise by 4 in total. With
// equal weights any split costs the same, for example (7, 3) or (5, 5).
TEST_F(RepairTest, VariableUpperBoundsMoveUntilTheConstraintHolds) {
    const double z1[1] = {0}, z2[2] = {0, 0}, w2[2] = {1, 1};
    ASSERT_EQ(TvoPrimalFeasRepair(model_, z1, z1, z2, w2), TvoRetOk);
    EXPECT_TRUE(Has(L"Adjusted 0 lower and 0 upper bounds on constraints"));
    EXPECT_TRUE(Has(L"Solution status adjusted problem : TvoSolStatOpt"));
    const std::vector<double> up = Vars<double>(model_, TvoGetUpVars);
    // Only the sum is fixed by the problem, so the test checks the sum and that neither bound went
    // below 3, not the single values.
    EXPECT_NEAR(up[0] + up[1], 10, 1e-9);
    EXPECT_GE(up[0], 3);
    EXPECT_GE(up[1], 3);
    EXPECT_EQ(Vars<double>(model_, TvoGetLoVars), (std::vector<double>{0, 0}));
    double lo = 0;
    ASSERT_EQ(TvoGetLoConsI(model_, 0, &lo), TvoRetOk);
    EXPECT_EQ(lo, 10);
    TvoSolStatus status = TvoSolStatUnk;
    ASSERT_EQ(TvoGetSolStatus(model_, &status), TvoRetOk);
    EXPECT_EQ(status, TvoSolStatOpt);
}

TEST_F(RepairTest, FeasibleModelIsOptimizedOnceAndLeftAlone) {
    // With 5 the row is within reach of the variables, whose sum can be up to 6. All weights are
    // positive, yet no bound may move, since the first solve already finds an optimum.
    ASSERT_EQ(TvoSetLoConsI(model_, 0, 5), TvoRetOk);
    const double w1[1] = {1}, w2[2] = {1, 1};
    ASSERT_EQ(TvoPrimalFeasRepair(model_, w1, w1, w2, w2), TvoRetOk);
    EXPECT_TRUE(Has(L"No repair needed repair"));
    EXPECT_FALSE(Has(L"Adjusted"));
    TvoSolStatus status = TvoSolStatUnk;
    ASSERT_EQ(TvoGetSolStatus(model_, &status), TvoRetOk);
    EXPECT_EQ(status, TvoSolStatOpt);
}

// Weight on the variables' lower bounds only: moving them down cannot reach 10.
TEST_F(RepairTest, ElasticProblemWithoutOptimumLeavesTheBounds) {
    const double z1[1] = {0}, z2[2] = {0, 0}, w2[2] = {1, 1};
    // The upper bounds keep their limit of 3, so the sum stays at most 6 and the elastic problem
    // is itself infeasible. The repair reports that status, still returns TvoRetOk, and has no
    // solution from which to move bounds.
    ASSERT_EQ(TvoPrimalFeasRepair(model_, z1, z1, w2, z2), TvoRetOk);
    EXPECT_TRUE(Has(L"Repair failed with solution status : TvoSolStatPrimInf"));
    EXPECT_FALSE(Has(L"Adjusted"));
    EXPECT_TRUE(Has(L"Completed feasibility repair"));
    EXPECT_EQ(Vars<double>(model_, TvoGetLoVars), (std::vector<double>{0, 0}));
    double lo = 0;
    ASSERT_EQ(TvoGetLoConsI(model_, 0, &lo), TvoRetOk);
    EXPECT_EQ(lo, 10);
}

}  // namespace
}  // namespace tvo

// The network solve of the optimizer: the arc test, the network test of the LP frame, and whole
// runs of SolveNetwork over a problem held outside a model, against known optima and an
// independent reference.
#include "optimize/networksolve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "interface/handles.h"
#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "mip/miphistory.h"
#include "model/model.h"
#include "network/nettestutil.h"
#include "optimize/optimize.h"
#include "rowcol/rowcoldata.h"
#include "simplex/lu/lu.h"
#include "solution/soltestpeer.h"
#include "solution/solutionpool.h"
#include "support/datafiles.h"
#include "support/testsupport.h"
#include "tools/excinfo.h"
#include "tools/simhistory.h"

namespace tvo {
namespace {

constexpr double kBig = 1e30;  // how the library writes a missing bound

// One column as stored entries.
struct Column {
    std::vector<int> idx;
    std::vector<double> val;
};

// Everything an Optimizer is built over, owned here instead of by a model.
class NetSolveRig {
public:
    NetSolveRig() {
        intParams_.SetUpParams();
        dbParams_.SetUpParams();
        intInfo_.SetUp();
        dbInfo_.SetUp();
        tools_.SetLogLevel(1);
        tools_.SetCallbackW(&NetSolveRig::Collect, this);
    }

    // Every pooled work vector went back and the arc array was freed, whatever path the run took.
    void ExpectReleased() {
        for (int kind = 0; kind < MemManager::kKinds; ++kind)
            EXPECT_FALSE(tools_.GetMem()->PoolsInUse(kind, false));
        EXPECT_EQ(tools_.GetMem()->GetMemAlloc().GetStats().GetCurBytes(MemStatOther), otherBytes_);
    }

    static void Collect(TvoStream, const wchar_t* text, void* self) {
        static_cast<NetSolveRig*>(self)->log_.append(text);
    }
    bool Logged(const std::wstring& text) const { return log_.find(text) != std::wstring::npos; }

    int& IntPrm(TvoParamInt p) { return intParams_.GetElem(p).Get(ParamCur); }
    double& DbPrm(TvoParamDb p) { return dbParams_.GetElem(p).Get(ParamCur); }

    // Rows with their bounds, columns with their entries, bounds and costs.
    void Build(const std::vector<NetBound>& rows, const std::vector<Column>& columns,
               const std::vector<NetBound>& colBounds, const std::vector<double>& costs, double objConst) {
        m_ = static_cast<int>(rows.size());
        n_ = static_cast<int>(columns.size());
        Fill(cons_, rows, std::vector<double>(rows.size(), 0.0));
        Fill(vars_, colBounds, costs);
        cols_.ApiAppendEmptyCons(m_);
        for (const Column& c : columns)
            cols_.ApiAppendVar(static_cast<int>(c.idx.size()), c.idx.data(), c.val.data());
        cols_.ApiApplyCache();
        rowsT_.ApiTransposeCopy(cols_, true);
        sol_.ExpandCons(m_);
        sol_.ExpandVars(n_);
        solQuad_.ExpandCons(m_);
        solQuad_.ExpandVars(n_);
        tools_.GetMem()->SetSize(m_, n_, m_ + n_);
        otherBytes_ = tools_.GetMem()->GetMemAlloc().GetStats().GetCurBytes(MemStatOther);
        optimizer_.reset(new Optimizer(tools_, m_, n_, intParams_, dbParams_, cons_, vars_, objConst, cols_,
                                       rowsT_, 0, sosTypes_, nullptr, simHistory_, mipHistory_, lu_, luQuad_,
                                       sol_, solQuad_, solPool_, intInfo_, dbInfo_, nullptr, nullptr,
                                       nullptr));
    }

    // A network problem: each variable one arc column.
    void Build(const NetProblem& p) {
        std::vector<Column> columns;
        std::vector<NetBound> bounds;
        std::vector<double> costs;
        for (const NetProblem::Var& v : p.vars) {
            columns.push_back({{v.from, v.to}, {-1.0, 1.0}});
            bounds.push_back(v.bound);
            costs.push_back(v.cost);
        }
        Build(p.cons, columns, bounds, costs, p.objConst);
    }

    // Keys over the basis head: m distinct entries in solution numbering, each naming an item
    // whose key is basic, and every basic item in the head.
    ::testing::AssertionResult HeadMatchesKeys() {
        const int* head = sol_.GetBasisHead();
        std::vector<int> seen(static_cast<std::size_t>(m_ + n_), 0);
        for (int p = 0; p < m_; ++p) {
            const int k = head[p];
            if (k < 0 || k >= m_ + n_) return ::testing::AssertionFailure() << "head[" << p << "] = " << k;
            if (seen[k]++ != 0) return ::testing::AssertionFailure() << "item " << k << " twice in the head";
            const char key = k < m_ ? sol_.GetKs()[k] : sol_.GetKx()[k - m_];
            if (key != TvoStaBa)
                return ::testing::AssertionFailure() << "head names item " << k << " with key " << int(key);
        }
        for (int k = 0; k < m_ + n_; ++k) {
            const char key = k < m_ ? sol_.GetKs()[k] : sol_.GetKx()[k - m_];
            if (key == TvoStaBa && seen[k] == 0)
                return ::testing::AssertionFailure() << "basic item " << k << " not in head";
        }
        return ::testing::AssertionSuccess();
    }

    double ReportedObjective() { return dbInfo_.Item(TvoInfoDbPrimObj).Value(); }

    Tools tools_{nullptr};
    Param<int> intParams_;
    Param<double> dbParams_;
    Info<long long> intInfo_;
    Info<double> dbInfo_;
    RowColData cons_{tools_, MemStatRowColData};
    RowColData vars_{tools_, MemStatRowColData};
    Matrix cols_{tools_, MemStatMatrix};
    Matrix rowsT_{tools_, MemStatMatrix};
    TvoVector<int> sosTypes_{MemStl<int>(&tools_.GetMem()->GetMemAlloc(), MemStatOther)};
    SimHistory simHistory_;
    MipHistory mipHistory_;
    Lu<double> lu_{&tools_, &cols_};
    Lu<long double> luQuad_{&tools_, &cols_};
    Sol<double> sol_{&tools_};
    Sol<long double> solQuad_{&tools_};
    SolutionPool solPool_{&tools_};
    std::unique_ptr<Optimizer> optimizer_;
    std::wstring log_;
    int m_ = 0;
    int n_ = 0;
    int64_t otherBytes_ = 0;

private:
    static void Fill(RowColData& data, const std::vector<NetBound>& bounds, const std::vector<double>& obj) {
        std::vector<TvoBoundKey> keys;
        std::vector<double> lo, up;
        for (const NetBound& b : bounds) {
            keys.push_back(b.key);
            lo.push_back(std::isfinite(b.lo) ? b.lo : -kBig);
            up.push_back(std::isfinite(b.up) ? b.up : kBig);
        }
        data.Expand(static_cast<int>(bounds.size()), nullptr, keys.data(), obj.data(), lo.data(), up.data(),
                    nullptr);
    }
};

// One rig per problem; Fresh() starts over with a new one.
class NetSolveTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tools::ResetCtrlC();
        Fresh();
    }
    void TearDown() override {
        Tools::ResetCtrlC();
        Check();
    }
    void Fresh() {
        if (rig_) Check();
        rig_.reset(new NetSolveRig());
    }
    void Check() {
        rig_->optimizer_.reset();
        rig_->ExpectReleased();
    }
    NetSolveRig& R() { return *rig_; }

    std::unique_ptr<NetSolveRig> rig_;
};

// ---- The column test ----

TEST(NetworkArcEnds, AcceptsExactlyOnePlusOneAndOneMinusOne) {
    struct Case {
        const char* name;
        Column column;
        bool arc;
        int from;
        int to;
    };
    const Case cases[] = {
        {"no entry", {{}, {}}, false, 0, 0},
        {"plus and minus", {{4, 7}, {1.0, -1.0}}, true, 7, 4},
        {"minus first", {{2, 5}, {-1.0, 1.0}}, true, 2, 5},
        {"both plus", {{0, 1}, {1.0, 1.0}}, false, 0, 0},
        {"both minus", {{0, 1}, {-1.0, -1.0}}, false, 0, 0},
        {"one entry", {{3}, {1.0}}, false, 0, 0},
        {"third entry", {{0, 1, 2}, {1.0, -1.0, 0.5}}, false, 0, 0},
        {"off by 2e-12", {{0, 1}, {1.0 + 2e-12, -1.0}}, false, 0, 0},
        {"within 1e-12", {{0, 1}, {1.0 + 5e-13, -1.0 + 5e-13}}, true, 1, 0},
        {"tiny entry ignored", {{0, 1, 2}, {1e-13, 1.0, -1.0}}, true, 2, 1},
        {"tiny only", {{0, 1}, {1e-13, -1e-13}}, false, 0, 0},
        {"two", {{0, 1}, {2.0, -1.0}}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int from = -1;
        int to = -1;
        const bool arc = NetworkArcEnds(static_cast<int>(c.column.idx.size()), c.column.idx.data(),
                                        c.column.val.data(), from, to);
        EXPECT_EQ(arc, c.arc);
        if (c.arc) {
            EXPECT_EQ(from, c.from);
            EXPECT_EQ(to, c.to);
        }
    }
}

TEST(DrawNetworkArcOrder, DrawsAPermutationWithItsInverseAndRepeatsOnAReseededGenerator) {
    Tools tools(nullptr);
    const int count = 50;
    std::vector<int> position(count), inverse(count);
    tools.Reseed();
    DrawNetworkArcOrder(tools, count, position.data(), inverse.data());
    std::vector<int> sorted(position);
    std::sort(sorted.begin(), sorted.end());
    int moved = 0;
    for (int k = 0; k < count; ++k) {
        EXPECT_EQ(sorted[k], k);
        EXPECT_EQ(inverse[position[k]], k);
        if (position[k] != k) ++moved;
    }
    EXPECT_GT(moved, 0);
    std::vector<int> again(count), againInverse(count);
    tools.Reseed();
    DrawNetworkArcOrder(tools, count, again.data(), againInverse.data());
    EXPECT_EQ(again, position);
    EXPECT_EQ(againInverse, inverse);
}

// ---- SolveNetwork ----

TEST_F(NetSolveTest, ColumnThatIsNoArcIsReportedByNumberAndLeavesTheSolutionAlone) {
    const std::vector<Column> columns = {
        {{0, 1}, {-1.0, 1.0}}, {{1, 2}, {-1.0, 1.0}}, {{0, 2}, {1.0, -1.0}}, {{0, 1}, {1.0, 1.0}}};
    R().Build({Fx(-1), Fx(0), Fx(1)}, columns, {Lo(0), Lo(0), Lo(0), Lo(0)}, {1, 1, 1, 1}, 0.0);
    try {
        R().optimizer_->SolveNetwork();
        FAIL() << "no exception";
    } catch (const Exc& e) {
        EXPECT_EQ(e.code_, TvoRetNotNet);
    }
    EXPECT_TRUE(R().Logged(L"Variable 3 is not a network arc\n"))
        << std::string(R().log_.begin(), R().log_.end());
    EXPECT_EQ(R().sol_.GetNumCons(), 3);
    EXPECT_FALSE(R().sol_.IsDefined());
}

// Small networks whose optimum is worked out by hand.
TEST_F(NetSolveTest, HandBuiltNetworksReachTheirOptimum) {
    struct Case {
        const char* name;
        NetProblem problem;
        double optimum;
    };
    std::vector<Case> cases;
    {
        // 5 units from node 0 to node 2: 3 over the cheap capped path (2 + 3), 2 direct (10).
        NetProblem p;
        p.cons = {Fx(-5), Fx(0), Fx(5)};
        p.AddVar(0, 2, Ra(0, 10), 10);
        p.AddVar(0, 1, Ra(0, 3), 2);
        p.AddVar(1, 2, Ra(0, 10), 3);
        cases.push_back({"capped path", p, 3 * 5 + 2 * 10});
    }
    {
        // Transportation 2 x 2 with supplies 4, 6 and demands 5, 5; objective constant 7.
        NetProblem p;
        p.cons = {Fx(-4), Fx(-6), Fx(5), Fx(5)};
        p.AddVar(0, 2, Lo(0), 1);
        p.AddVar(0, 3, Lo(0), 4);
        p.AddVar(1, 2, Lo(0), 3);
        p.AddVar(1, 3, Lo(0), 2);
        p.objConst = 7;
        // 4 on 0->2, 1 on 1->2, 5 on 1->3: 4 + 3 + 10.
        cases.push_back({"transportation", p, 17 + 7});
    }
    {
        // Rows as inequalities: node 1 wants at least 2, node 0 gives at most 3; a negative cost
        // arc is worth using to its upper bound of 4 only through the free return arc.
        NetProblem p;
        p.cons = {Lo(-3), Lo(2)};
        p.AddVar(0, 1, Ra(0, 4), 1);
        p.AddVar(1, 0, Ra(0, 1), -5);
        // x01 - x10 >= 2 at node 1, x10 - x01 >= -3 at node 0: x10 = 1, x01 = 3 gives 3 - 5.
        cases.push_back({"inequality rows", p, -2});
    }
    {
        // A free arc in a zero-cost parallel pair: whichever carries the flow, the cost is 4.
        NetProblem p;
        p.cons = {Fx(-4), Fx(4)};
        p.AddVar(0, 1, Fr(), 1);
        p.AddVar(0, 1, Fr(), 1);
        cases.push_back({"parallel free arcs", p, 4});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        R().Build(c.problem);
        R().optimizer_->SolveNetwork();
        EXPECT_EQ(R().optimizer_->GetReturnCode(), 0);
        ASSERT_EQ(R().sol_.GetSolStatus(), TvoSolStatOpt);
        EXPECT_TRUE(R().sol_.IsDefined());
        EXPECT_EQ(R().sol_.GetNumCons(), R().m_);
        EXPECT_NEAR(Objective(c.problem, R().sol_), c.optimum, 1e-9);
        EXPECT_NEAR(R().ReportedObjective(), c.optimum, 1e-9);
        EXPECT_TRUE(PrimalFeasible(c.problem, R().sol_, 1e-9));
        EXPECT_TRUE(OptimalityConditions(c.problem, R().sol_, 1e-9));
        EXPECT_TRUE(R().HeadMatchesKeys());
        EXPECT_TRUE(R().Logged(L"Starting Network Optimizer"));
        EXPECT_TRUE(R().Logged(L"Completed Network Optimizer"));
    }
}

// A start point with a free arc resting between its (missing) bounds: the objective reported by
// the run counts that arc's flow.
TEST_F(NetSolveTest, ReportedObjectiveCountsSuperbasicArcs) {
    NetProblem p;
    p.cons = {Fx(-4), Fx(4)};
    p.AddVar(0, 1, Fr(), 1);
    p.AddVar(0, 1, Fr(), 1);
    p.objConst = 0.5;
    R().Build(p);
    char* ks = R().sol_.ModifyKs();
    char* kx = R().sol_.ModifyKx();
    double* xs = R().sol_.ModifyXs();
    double* xx = R().sol_.ModifyXx();
    ks[0] = ks[1] = TvoStaBa;
    xs[0] = -4;
    xs[1] = 4;
    kx[0] = kx[1] = TvoStaSb;
    xx[0] = 1;
    xx[1] = 3;
    R().optimizer_->SolveNetwork();
    ASSERT_EQ(R().sol_.GetSolStatus(), TvoSolStatOpt);
    EXPECT_TRUE(R().Logged(L"Advanced hotstart used"));
    // One arc carries flow in the tree, the other keeps resting at its value off any bound.
    const char* keys = R().sol_.GetKx();
    EXPECT_TRUE((keys[0] == TvoStaSb) != (keys[1] == TvoStaSb)) << int(keys[0]) << " " << int(keys[1]);
    EXPECT_NEAR(Objective(p, R().sol_), 4.5, 1e-9);
    EXPECT_NEAR(R().ReportedObjective(), 4.5, 1e-9);
    EXPECT_TRUE(PrimalFeasible(p, R().sol_, 1e-9));
    EXPECT_TRUE(R().HeadMatchesKeys());
}

// A start point whose basic arcs close a cycle: the factor's repair sends one free arc out of the
// basis to rest at its value, or at 0 when the start point does not know it.
TEST_F(NetSolveTest, RepairedFreeArcRestsSuperbasicAndTheRunEndsOptimal) {
    for (const double start : {1.0, std::nan("")}) {
        SCOPED_TRACE(start);
        Fresh();
        NetProblem p;
        p.cons = {Fx(-4), Fx(4)};
        p.AddVar(0, 1, Fr(), 1);
        p.AddVar(0, 1, Fr(), 1);
        R().Build(p);
        char* ks = R().sol_.ModifyKs();
        char* kx = R().sol_.ModifyKx();
        double* xx = R().sol_.ModifyXx();
        ks[0] = ks[1] = TvoStaLo;
        kx[0] = kx[1] = TvoStaBa;
        xx[0] = xx[1] = start;
        R().optimizer_->SolveNetwork();
        EXPECT_EQ(R().optimizer_->GetReturnCode(), 0);
        ASSERT_EQ(R().sol_.GetSolStatus(), TvoSolStatOpt);
        EXPECT_NEAR(Objective(p, R().sol_), 4, 1e-9);
        EXPECT_NEAR(R().ReportedObjective(), 4, 1e-9);
        EXPECT_TRUE(PrimalFeasible(p, R().sol_, 1e-9));
        EXPECT_TRUE(R().HeadMatchesKeys());
    }
}

// Called directly on rows alone, the run has only the rows' arcs.
TEST_F(NetSolveTest, RowsWithoutVariablesSolveOnTheirOwn) {
    NetProblem feasible;
    feasible.cons = {Lo(-1), Up(2), Ra(-3, 3)};
    feasible.objConst = 2.5;
    R().Build(feasible);
    R().optimizer_->SolveNetwork();
    EXPECT_EQ(R().sol_.GetSolStatus(), TvoSolStatOpt);
    EXPECT_NEAR(R().ReportedObjective(), 2.5, 1e-12);
    EXPECT_TRUE(R().HeadMatchesKeys());

    Fresh();
    NetProblem infeasible;
    infeasible.cons = {Lo(-1), Fx(1)};
    R().Build(infeasible);
    R().optimizer_->SolveNetwork();
    EXPECT_EQ(R().sol_.GetSolStatus(), TvoSolStatPrimInf);
    EXPECT_EQ(R().sol_.GetNumCons(), 2);
}

TEST_F(NetSolveTest, InfeasibleNetworkEndsWithPrimalInfeasibleStatus) {
    NetProblem p;
    p.cons = {Fx(-5), Fx(0), Fx(5)};
    p.AddVar(0, 1, Ra(0, 3), 1);
    p.AddVar(1, 2, Ra(0, 10), 1);
    R().Build(p);
    R().optimizer_->SolveNetwork();
    EXPECT_EQ(R().optimizer_->GetReturnCode(), 0);
    EXPECT_EQ(R().sol_.GetSolStatus(), TvoSolStatPrimInf);
    EXPECT_TRUE(R().Logged(L"Problem has been proven primal infeasible"));
    EXPECT_EQ(R().sol_.GetNumCons(), 3);
    EXPECT_EQ(SolTestPeer::RayCons1(R().sol_).size(), 3u);
}

TEST_F(NetSolveTest, UnboundedNetworkEndsDualInfeasibleWithRaysOfTheModelsSize) {
    NetProblem p;
    p.cons = {Fx(0), Fx(0), Lo(-1)};
    p.AddVar(0, 1, Lo(0), -1);
    p.AddVar(1, 0, Lo(0), 0);
    p.AddVar(2, 0, Ra(0, 1), 1);
    R().Build(p);
    R().optimizer_->SolveNetwork();
    EXPECT_EQ(R().optimizer_->GetReturnCode(), 0);
    EXPECT_EQ(R().sol_.GetSolStatus(), TvoSolStatDualInf);
    EXPECT_TRUE(R().Logged(L"Problem has been proven dual infeasible"));
    EXPECT_TRUE(IsCostDecreasingRay(p, R().sol_, 1e-9));
    EXPECT_EQ(R().sol_.GetNumCons(), 3);
    EXPECT_EQ(SolTestPeer::RayCons1(R().sol_).size(), 3u);
    EXPECT_EQ(SolTestPeer::RayCons2(R().sol_).size(), 3u);
    EXPECT_EQ(SolTestPeer::RayVars1(R().sol_).size(), 3u);
}

// Random min-cost flow problems (fixed supplies and demands, capacitated arcs) and random
// networks with every bound key, against the reference solver.
TEST_F(NetSolveTest, RandomNetworksAgreeWithTheReference) {
    std::mt19937 rng(7177);
    int outcomes[3] = {0, 0, 0};
    for (int instance = 0; instance < 240; ++instance) {
        SCOPED_TRACE(instance);
        Fresh();
        const bool minCostFlow = instance % 2 == 0;
        NetProblem p;
        const int m = std::uniform_int_distribution<int>(2, 12)(rng);
        std::uniform_int_distribution<int> node(0, m - 1);
        std::uniform_int_distribution<int> small(-4, 4);
        std::uniform_int_distribution<int> cost(-6, 9);
        std::uniform_int_distribution<int> key(0, 4);
        auto anyBound = [&]() {
            const int a = small(rng);
            const int b = a + std::abs(small(rng));
            switch (key(rng)) {
                case 0:
                    return Lo(a);
                case 1:
                    return Up(b);
                case 2:
                    return Ra(a, b);
                case 3:
                    return Fx(a);
                default:
                    return Fr();
            }
        };
        if (minCostFlow) {
            // Supplies that sum to zero.
            double sum = 0;
            for (int i = 0; i + 1 < m; ++i) {
                const double s = std::uniform_int_distribution<int>(-2, 2)(rng);
                p.cons.push_back(Fx(s));
                sum += s;
            }
            p.cons.push_back(Fx(-sum));
        } else {
            for (int i = 0; i < m; ++i) p.cons.push_back(anyBound());
        }
        const int n = std::uniform_int_distribution<int>(minCostFlow ? 2 * m : 1, 5 * m)(rng);
        for (int j = 0; j < n; ++j) {
            const int from = node(rng);
            int to = node(rng);
            while (to == from) to = node(rng);
            p.AddVar(from, to, minCostFlow ? Ra(0, std::abs(small(rng)) + 6) : anyBound(), cost(rng));
        }
        p.objConst = small(rng);
        const RefResult ref = p.Reference();
        R().Build(p);
        R().optimizer_->SolveNetwork();
        ASSERT_EQ(R().optimizer_->GetReturnCode(), 0);
        ASSERT_EQ(R().sol_.GetNumCons(), m);
        ++outcomes[ref.outcome];
        switch (ref.outcome) {
            case RefOptimal:
                ASSERT_EQ(R().sol_.GetSolStatus(), TvoSolStatOpt);
                EXPECT_NEAR(Objective(p, R().sol_), ref.objective, 1e-7);
                EXPECT_NEAR(R().ReportedObjective(), ref.objective, 1e-7);
                EXPECT_TRUE(PrimalFeasible(p, R().sol_, 1e-7));
                EXPECT_TRUE(OptimalityConditions(p, R().sol_, 1e-7));
                EXPECT_TRUE(R().HeadMatchesKeys());
                break;
            case RefInfeasible:
                EXPECT_EQ(R().sol_.GetSolStatus(), TvoSolStatPrimInf);
                break;
            case RefUnbounded:
                EXPECT_EQ(R().sol_.GetSolStatus(), TvoSolStatDualInf);
                EXPECT_TRUE(IsCostDecreasingRay(p, R().sol_, 1e-7));
                break;
        }
    }
    // The draw covers all three outcomes.
    EXPECT_GT(outcomes[RefOptimal], 50);
    EXPECT_GT(outcomes[RefInfeasible], 5);
    EXPECT_GT(outcomes[RefUnbounded], 5);
}

// Without a start point the order is drawn from the reseeded generator, so two runs agree; a
// start point takes the arcs in model order and the solution as its basis.
TEST_F(NetSolveTest, RunsAreRepeatableAndAStartPointIsUsed) {
    NetProblem p;
    p.cons = {Fx(-4), Fx(-6), Fx(5), Fx(5), Fx(0)};
    p.AddVar(0, 2, Lo(0), 1);
    p.AddVar(0, 3, Lo(0), 4);
    p.AddVar(1, 2, Lo(0), 3);
    p.AddVar(1, 3, Lo(0), 2);
    p.AddVar(1, 4, Ra(0, 2), -1);
    p.AddVar(4, 3, Ra(0, 2), 0);
    R().Build(p);
    R().tools_.Reseed();
    R().optimizer_->SolveNetwork();
    ASSERT_EQ(R().sol_.GetSolStatus(), TvoSolStatOpt);
    const std::vector<double> first(R().sol_.GetXx(), R().sol_.GetXx() + R().n_);
    const std::vector<char> keys(R().sol_.GetKx(), R().sol_.GetKx() + R().n_);
    const double optimum = Objective(p, R().sol_);

    // Warm: the optimal basis is taken as it is and needs no iteration.
    R().log_.clear();
    R().optimizer_->SolveNetwork();
    ASSERT_EQ(R().sol_.GetSolStatus(), TvoSolStatOpt);
    EXPECT_TRUE(R().Logged(L"Advanced hotstart used"));
    EXPECT_EQ(R().intInfo_.Item(TvoInfoIntSimPrimIter).Value(), 0);
    EXPECT_NEAR(Objective(p, R().sol_), optimum, 1e-9);
    EXPECT_TRUE(R().HeadMatchesKeys());

    // Cold again from the same seed: the same solution.
    R().sol_.Undefine();
    R().tools_.Reseed();
    R().log_.clear();
    R().optimizer_->SolveNetwork();
    EXPECT_TRUE(R().Logged(L"No hotstart used"));
    EXPECT_EQ(std::vector<double>(R().sol_.GetXx(), R().sol_.GetXx() + R().n_), first);
    EXPECT_EQ(std::vector<char>(R().sol_.GetKx(), R().sol_.GetKx() + R().n_), keys);
}

TEST_F(NetSolveTest, RunLowersTheSimplexLogLevelAndSilencesModuleMessages) {
    NetProblem p;
    p.cons = {Fx(-1), Fx(1)};
    p.AddVar(0, 1, Lo(0), 1);
    R().Build(p);
    R().IntPrm(TvoPrmIntLogLevel) = 2;
    R().IntPrm(TvoPrmIntSimLogLevel) = 5;
    R().IntPrm(TvoPrmIntLogNoModuleMessage) = 0;
    R().optimizer_->SolveNetwork();
    EXPECT_EQ(R().IntPrm(TvoPrmIntSimLogLevel), 2);
    EXPECT_EQ(R().IntPrm(TvoPrmIntLogNoModuleMessage), 1);
    // The network solve's own events are written whatever the setting.
    EXPECT_TRUE(R().Logged(L"Completed Network Optimizer"));
    // Items the network simplex does not write stay unset.
    EXPECT_TRUE(R().intInfo_.IsSet(TvoInfoIntSimPrimIter));
    EXPECT_FALSE(R().intInfo_.IsSet(TvoInfoIntSimDualIter));
}

// ---- Stops and failures inside the run ----

TEST_F(NetSolveTest, InterruptKeyStopsTheRunWithUserStopAndNoSolution) {
    NetProblem p;
    p.cons = {Fx(-5), Fx(0), Fx(5)};
    p.AddVar(0, 1, Ra(0, 10), 1);
    p.AddVar(1, 2, Ra(0, 10), 1);
    R().Build(p);
    R().IntPrm(TvoPrmIntUseCtrlC) = 1;
    Tools::CtrlCHandler(SIGINT);
    R().optimizer_->SolveNetwork();
    EXPECT_EQ(R().optimizer_->GetReturnCode(), TvoRetUserTerm);
    EXPECT_FALSE(R().sol_.IsDefined());
    EXPECT_EQ(R().sol_.GetSolStatus(), TvoSolStatUnk);
    EXPECT_EQ(R().sol_.GetNumCons(), 3);

    // With the key switched off the same run solves.
    R().IntPrm(TvoPrmIntUseCtrlC) = 0;
    R().optimizer_->SolveNetwork();
    EXPECT_EQ(R().sol_.GetSolStatus(), TvoSolStatOpt);
    EXPECT_NEAR(Objective(p, R().sol_), 10, 1e-9);
}

TEST_F(NetSolveTest, ExceptionInsideTheRunLeavesNoExtraRow) {
    NetProblem p;
    p.cons = {Fx(-5), Fx(0), Fx(5)};
    p.AddVar(0, 1, Ra(0, 10), 1);
    p.AddVar(1, 2, Ra(0, 10), 1);
    R().Build(p);
    // A start point with a key that names no status.
    R().sol_.ModifyKx()[0] = 9;
    try {
        R().optimizer_->SolveNetwork();
        FAIL() << "no exception";
    } catch (const Exc& e) {
        EXPECT_EQ(e.code_, TvoRetPosBug);
    }
    EXPECT_EQ(R().sol_.GetNumCons(), 3);
    EXPECT_FALSE(R().sol_.IsDefined());
}

// ---- Network problems through the optimize entry ----

// A model built through the interface whose log is collected; onLog runs at every delivered chunk.
class NetOptimizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TvoMakeModel(nullptr, &model_), TvoRetOk);
        ModelOf(model_)->GetTools().SetCallbackW(&NetOptimizeTest::Collect, this);
    }
    void TearDown() override {
        Tools::ResetCtrlC();
        TvoFreeModel(nullptr, &model_);
    }
    static void Collect(TvoStream, const wchar_t* text, void* self) {
        NetOptimizeTest* t = static_cast<NetOptimizeTest*>(self);
        t->log_.append(text);
        if (t->onLog_) t->onLog_(text);
    }
    bool Logged(const std::wstring& text) const { return log_.find(text) != std::wstring::npos; }

    // Three nodes, 0 -> 1 -> 2 with capacities, and a direct arc 0 -> 2; node 0 gives 5, node 2 takes 5.
    void BuildPath(double directCost) {
        const TvoBoundKey keys[] = {TvoBndFx, TvoBndFx, TvoBndFx};
        const double rhs[] = {-5, 0, 5};
        const int noIdx[1] = {0};
        const double noVal[1] = {0.0};
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(TvoAddCon(model_, keys[i], rhs[i], rhs[i], 0, noIdx, noVal), TvoRetOk);
        AddArc(0, 1, TvoBndRa, 0, 3, 2);
        AddArc(1, 2, TvoBndRa, 0, 10, 3);
        AddArc(0, 2, TvoBndLo, 0, 0, directCost);
    }
    void AddArc(int from, int to, TvoBoundKey key, double lo, double up, double cost) {
        const int idx[] = {from, to};
        const double val[] = {-1.0, 1.0};
        ASSERT_EQ(TvoAddVar(model_, cost, key, lo, up, 2, idx, val), TvoRetOk);
    }
    double Objective() {
        int n = 0;
        EXPECT_EQ(TvoGetVars(model_, &n), TvoRetOk);
        std::vector<double> x(static_cast<std::size_t>(n) + 1), c(static_cast<std::size_t>(n) + 1);
        EXPECT_EQ(TvoGetSolPrimVars(model_, x.data()), TvoRetOk);
        EXPECT_EQ(TvoGetObjVars(model_, c.data()), TvoRetOk);
        double obj = 0;
        for (int j = 0; j < n; ++j) obj += c[j] * x[j];
        return obj;
    }
    TvoSolStatus Status() {
        TvoSolStatus status = TvoSolStatEnd;
        EXPECT_EQ(TvoGetSolStatus(model_, &status), TvoRetOk);
        return status;
    }

    TvoModel model_ = nullptr;
    std::wstring log_;
    std::function<void(const wchar_t*)> onLog_;
};

TEST_F(NetOptimizeTest, NetworkModelSolvesThroughTheNetworkPath) {
    BuildPath(10);
    ASSERT_EQ(TvoOptimize(model_), TvoRetOk);
    EXPECT_TRUE(Logged(L"Solving LP problem as a network problem."));
    EXPECT_EQ(Status(), TvoSolStatOpt);
    EXPECT_NEAR(Objective(), 3 * 5 + 2 * 10, 1e-9);
    EXPECT_EQ(ModelOf(model_)->GetCurrentSol().GetNumCons(), 3);

    // The host's basis is the network's tree in the model's numbering: each head entry names a
    // basic item, and solving with a basic arc's column gives the unit vector of its position.
    TvoStatusKey consKeys[3];
    TvoStatusKey varKeys[3];
    ASSERT_EQ(TvoGetSolKeyPrimCons(model_, consKeys), TvoRetOk);
    ASSERT_EQ(TvoGetSolKeyPrimVars(model_, varKeys), TvoRetOk);
    ASSERT_EQ(TvoInitBasisSolves(model_), TvoRetOk);
    int head[3] = {-1, -1, -1};
    ASSERT_EQ(TvoGetBasisHead(model_, head), TvoRetOk);
    const int arcEnds[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    int basicArcs = 0;
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        ASSERT_GE(head[p], 0);
        ASSERT_LT(head[p], 6);
        EXPECT_EQ(head[p] < 3 ? consKeys[head[p]] : varKeys[head[p] - 3], TvoStaBa);
        if (head[p] < 3) continue;
        ++basicArcs;
        double column[3] = {0, 0, 0};
        column[arcEnds[head[p] - 3][0]] = -1.0;
        column[arcEnds[head[p] - 3][1]] = 1.0;
        ASSERT_EQ(TvoSolveFtranDense(model_, column), TvoRetOk);
        for (int q = 0; q < 3; ++q) EXPECT_NEAR(column[q], q == p ? 1.0 : 0.0, 1e-12) << q;
    }
    EXPECT_GT(basicArcs, 0);
}

TEST_F(NetOptimizeTest, UnboundedNetworkIsProvenDualInfeasible) {
    BuildPath(10);
    AddArc(2, 0, TvoBndLo, 0, 0, -20);  // a cycle of negative cost without capacity
    ASSERT_EQ(TvoOptimize(model_), TvoRetOk);
    EXPECT_TRUE(Logged(L"Solving LP problem as a network problem."));
    EXPECT_EQ(Status(), TvoSolStatDualInf);
    EXPECT_TRUE(Logged(L"Problem has been proven dual infeasible"));
    EXPECT_EQ(ModelOf(model_)->GetCurrentSol().GetNumCons(), 3);
}

// The interrupt key pressed as the network run starts: the optimize entry ends with the user
// stop, the model keeps its rows and solves normally afterwards.
TEST_F(NetOptimizeTest, InterruptDuringTheNetworkRunKeepsTheModelIntact) {
    BuildPath(10);
    onLog_ = [](const wchar_t* text) {
        if (std::wstring(text).find(L"Starting Network Optimizer") != std::wstring::npos)
            Tools::CtrlCHandler(SIGINT);
    };
    EXPECT_EQ(TvoOptimize(model_), TvoRetUserTerm);
    EXPECT_EQ(ModelOf(model_)->GetCurrentSol().GetNumCons(), 3);
    int m = 0;
    EXPECT_EQ(TvoGetCons(model_, &m), TvoRetOk);
    EXPECT_EQ(m, 3);

    onLog_ = nullptr;
    ASSERT_EQ(TvoOptimize(model_), TvoRetOk);
    EXPECT_EQ(Status(), TvoSolStatOpt);
    EXPECT_NEAR(Objective(), 35, 1e-9);
}

// ---- DIMACS files through the optimize entry ----

// One solve of a DIMACS file through TvoOptimize: return code, status, c'x + constant, and
// whether the frame took the network path.
struct DimacsRun {
    int code = -1;
    TvoSolStatus status = TvoSolStatUnk;
    double objective = 0;
    bool network = false;
};

void CollectInto(TvoStream, const wchar_t* text, void* log) {
    static_cast<std::wstring*>(log)->append(text);
}

DimacsRun SolveDimacs(const std::string& path, int useNetwork) {
    DimacsRun run;
    TvoModel model = nullptr;
    if (TvoMakeModel(nullptr, &model) != TvoRetOk) return run;
    std::wstring log;
    ModelOf(model)->GetTools().SetCallbackW(&CollectInto, &log);
    EXPECT_EQ(TvoSetIntParam(model, TvoPrmIntLogLevel, 2), TvoRetOk);
    EXPECT_EQ(TvoSetIntParam(model, TvoPrmIntSimUseNetwork, useNetwork), TvoRetOk);
    EXPECT_EQ(TvoReadProblem(model, path.c_str()), TvoRetOk);
    run.code = TvoOptimize(model);
    EXPECT_EQ(TvoGetSolStatus(model, &run.status), TvoRetOk);
    int n = 0;
    EXPECT_EQ(TvoGetVars(model, &n), TvoRetOk);
    std::vector<double> x(static_cast<std::size_t>(n) + 1), c(static_cast<std::size_t>(n) + 1);
    EXPECT_EQ(TvoGetSolPrimVars(model, x.data()), TvoRetOk);
    EXPECT_EQ(TvoGetObjVars(model, c.data()), TvoRetOk);
    EXPECT_EQ(TvoGetObjFix(model, &run.objective), TvoRetOk);
    for (int j = 0; j < n; ++j) run.objective += c[j] * x[j];
    run.network = log.find(L"Solving LP problem as a network problem.") != std::wstring::npos;
    TvoFreeModel(nullptr, &model);
    return run;
}

TEST(NetSolveDimacs, NetworkPathAgreesWithTheDualSimplex) {
    const std::string dir = datatest::DataPath("net");
    std::vector<std::string> files;
    for (const char* name : {"netgen_8_08a.net.gz", "netgen_8_10a.net.gz", "netgen_8_14a.net.gz"}) {
        const std::string path = dir + "/" + name;
        if (std::ifstream(path).good()) files.push_back(path);
    }
    if (files.empty()) GTEST_SKIP() << "no DIMACS files under " << dir;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const DimacsRun network = SolveDimacs(path, 1);
        const DimacsRun dual = SolveDimacs(path, 0);
        EXPECT_FALSE(dual.network);
        ASSERT_TRUE(network.network) << "the LP frame did not take the network path";
        ASSERT_EQ(network.code, TvoRetOk);
        ASSERT_EQ(dual.code, TvoRetOk);
        ASSERT_EQ(network.status, TvoSolStatOpt);
        ASSERT_EQ(dual.status, TvoSolStatOpt);
        EXPECT_NEAR_REL(network.objective, dual.objective, 1e-9);
    }
}

}  // namespace
}  // namespace tvo

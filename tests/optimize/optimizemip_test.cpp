// The MIP frame around a stand-in MIP solver: sign handling, messages, codes, the way back
// after a solver that throws, and the check of an "infeasible or unbounded" verdict.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "memmanager/memman.h"
#include "optimize/optimize_testutil.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {
namespace {

// What the stand-in does and what it saw.
struct MipScript {
    int returnCode = 0;
    bool throws = false;
    int restartLevel = -1;
    int subMipLevel = -1;
    double objConst = 0.0;
    double firstObj = 0.0;
    std::vector<double> poolDuals;
    int logLevel = -1;
    bool handleFilled = false;
    int runs = 0;
    TvoSolStatus verdict = TvoSolStatUnk;  // left in the solution and the pool when set
};

MipScript* script = nullptr;

class FakeMip : public MipSolver {
public:
    explicit FakeMip(const MipSetup& setup) : setup_(setup) {}
    void SetRestartLevel(int level) override { script->restartLevel = level; }
    void Optimize() override {
        ++script->runs;
        script->subMipLevel = setup_.subMipLevel;
        script->objConst = setup_.objConst;
        script->firstObj = setup_.varsData.GetObj()[0];
        for (int i = 0; i < setup_.solPool.GetSize(); ++i)
            script->poolDuals.push_back(setup_.solPool.GetSolution(i).GetY()[0]);
        script->logLevel = setup_.tools.GetLogLevel();
        script->handleFilled = setup_.callbackHandle->tools == &setup_.tools &&
                               setup_.callbackHandle->intInfo == &setup_.intInfo &&
                               setup_.callbackHandle->worker == nullptr;
        if (script->throws) TVO_THROW(TvoRetSpace);
        if (script->verdict != TvoSolStatUnk) {
            setup_.sol.SetSolStatus(script->verdict);
            setup_.solPool.SetSolStatus(script->verdict);
        }
    }
    int GetReturnCode() const override { return script->returnCode; }

private:
    MipSetup setup_;
};

std::vector<double> Sorted(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v;
}

std::unique_ptr<MipSolver> MakeFakeMip(const MipSetup& setup) {
    return std::unique_ptr<MipSolver>(new FakeMip(setup));
}

class OptimizeMipTest : public OptimizeTest {
protected:
    void SetUp() override {
        OptimizeTest::SetUp();
        script = &script_;
        BuildSmallLp();
        ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntLogLevel, 3), TvoRetOk);
        ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntSimLogLevel, 1), TvoRetOk);
    }
    void TearDown() override {
        script = nullptr;
        OptimizeTest::TearDown();
    }

    std::unique_ptr<Optimizer> Make() {
        std::unique_ptr<Optimizer> o = ModelPeer::MakeOptimizer(M());
        OptimizerPeer::SetMipFactory(*o, &MakeFakeMip);
        return o;
    }

    // Two pooled points of the small problem, objectives 16 and 10 in the host's sense, with a
    // dual and a reduced cost that change sign in the minimization.
    void FillPool() {
        Sol<double>& sol = ModelPeer::GetSol(M());
        SolutionPool& pool = ModelPeer::Pool(M());
        sol.ModifyY()[0] = 2.0;
        sol.ModifyRc()[1] = -1.5;
        pool.SetMaxSol(5);
        const double points[2][2] = {{3.0, 1.0}, {1.0, 1.0}};
        for (const auto& x : points) {
            sol.ModifyXx()[0] = x[0];
            sol.ModifyXx()[1] = x[1];
            ASSERT_TRUE(pool.Add(sol, ModelPeer::ConsData(M()), ModelPeer::VarsData(M()), 5.0, 0, 0,
                                 SolFoundNodeLp, false));
        }
        ASSERT_EQ(pool.GetSize(), 2);
    }

    void ExpectHostSense() {
        SolutionPool& pool = ModelPeer::Pool(M());
        Sol<double>& sol = ModelPeer::GetSol(M());
        ASSERT_EQ(pool.GetSize(), 2);
        EXPECT_EQ(Sorted({pool.GetObj(0), pool.GetObj(1)}), (std::vector<double>{10.0, 16.0}));
        for (int i = 0; i < 2; ++i) EXPECT_EQ(pool.GetSolution(i).GetY()[0], 2.0);
        EXPECT_EQ(ModelPeer::VarsData(M()).GetObj()[0], 3.0);
        EXPECT_EQ(sol.GetY()[0], 2.0);
        EXPECT_EQ(sol.GetRc()[1], -1.5);
    }

    MipScript script_;
};

TEST_F(OptimizeMipTest, MaximizationRunsAsMinimizationAndComesBackInTheHostsSense) {
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntObjSense, TvoObjSenseMax), TvoRetOk);
    FillPool();
    std::unique_ptr<Optimizer> o = Make();
    o->SetRestartLevel(2);
    o->OptimizeMIP();
    EXPECT_EQ(script_.runs, 1);
    EXPECT_EQ(script_.restartLevel, 2);
    EXPECT_EQ(script_.subMipLevel, 0);
    EXPECT_EQ(script_.objConst, -5.0);
    EXPECT_EQ(script_.firstObj, -3.0);
    EXPECT_EQ(script_.poolDuals, (std::vector<double>{-2.0, -2.0}));
    EXPECT_EQ(script_.logLevel, 1);
    EXPECT_TRUE(script_.handleFilled);
    EXPECT_EQ(o->GetReturnCode(), 0);
    ExpectHostSense();
    EXPECT_EQ(OptimizerPeer::ObjConst(*o), 5.0);
    EXPECT_TRUE(Has(L"Solving MIP problem as a maximization problem."));
    EXPECT_TRUE(Has(L"Optimizer Time  : "));
    EXPECT_EQ(ModelPeer::GetTools(M()).GetLogLevel(), 3);
}

TEST_F(OptimizeMipTest, SolverCodesPassUnchanged) {
    for (int code : {0, int(TvoRetNumerical), 30, 35}) {
        SCOPED_TRACE(code);
        script_.returnCode = code;
        log_.clear();
        std::unique_ptr<Optimizer> o = Make();
        o->OptimizeMIP();
        EXPECT_EQ(o->GetReturnCode(), code);
        EXPECT_EQ(script_.restartLevel, 0);
        EXPECT_EQ(script_.firstObj, 3.0);
        EXPECT_TRUE(Has(L"Solving MIP problem as a minimization problem."));
        EXPECT_FALSE(Has(L"maximization"));
        EXPECT_EQ(Count(L"Optimizer Time  : "), 1);
    }
}

TEST_F(OptimizeMipTest, ThrowingSolverLeavesTheProblemInTheHostsSense) {
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntObjSense, TvoObjSenseMax), TvoRetOk);
    FillPool();
    script_.throws = true;
    std::unique_ptr<Optimizer> o = Make();
    try {
        o->OptimizeMIP();
        FAIL() << "no exception";
    } catch (const Exc& e) {
        EXPECT_EQ(e.code_, TvoRetSpace);
    }
    EXPECT_EQ(script_.logLevel, 1);
    ExpectHostSense();
    EXPECT_EQ(OptimizerPeer::ObjConst(*o), 5.0);
    EXPECT_EQ(ModelPeer::GetTools(M()).GetLogLevel(), 3);
}

// A solver's "infeasible or unbounded" without a solution is narrowed by the LP relaxation: one
// without a feasible point, or one with a finite optimum (no ray lowers the objective, so the
// program cannot be unbounded), leaves integer infeasible; only an unbounded relaxation keeps the
// verdict. The small problem's relaxation has its optimum at the origin; a column in no row that
// pays to grow, or a row no point meets, makes it unbounded or infeasible.
TEST_F(OptimizeMipTest, InfeasibleOrUnboundedVerdictFollowsTheRelaxation) {
    enum class Change { None, RayColumn, InfeasibleRow };
    struct Case {
        const char* name;
        Change change;
        bool maximize;
        TvoSolStatus status;
    };
    const Case cases[] = {
        {"bounded relaxation", Change::None, false, TvoSolStatIntInf},
        {"bounded relaxation, maximized", Change::None, true, TvoSolStatIntInf},
        {"unbounded relaxation", Change::RayColumn, false, TvoSolStatIntUnBndInf},
        {"unbounded relaxation, maximized", Change::RayColumn, true, TvoSolStatIntUnBndInf},
        {"infeasible relaxation", Change::InfeasibleRow, false, TvoSolStatIntInf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Maximized, the small problem's costs of 3 and 2 reward growth along x1, which the rows
        // stop at 2: bounded either way. The extra column pays to grow in the case's sense.
        ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntObjSense, c.maximize ? TvoObjSenseMax : TvoObjSenseMin),
                  TvoRetOk);
        if (c.change == Change::RayColumn) {
            ASSERT_EQ(TvoAddVar(model_, c.maximize ? 1.0 : -1.0, TvoBndLo, 0.0, 0.0, 0, kNoIdx, kNoVal),
                      TvoRetOk);
        }
        if (c.change == Change::InfeasibleRow) {
            const int idx[] = {0, 1};
            const double val[] = {1.0, 1.0};
            ASSERT_EQ(TvoAddCon(model_, TvoBndLo, 5.0, 0.0, 2, idx, val), TvoRetOk);
        }
        script_.verdict = TvoSolStatIntUnBndInf;
        // The checks solve through presolve, whose vectors come from pools sized for the problem
        // (at most 3 rows and 3 columns here), as the library's entry sizes them.
        ModelPeer::GetTools(M()).GetMem()->SetSize(3, 3, 6);
        std::unique_ptr<Optimizer> o = Make();
        o->OptimizeMIP();
        EXPECT_EQ(o->GetReturnCode(), TvoRetOk);
        EXPECT_EQ(ModelPeer::GetSol(M()).GetSolStatus(), c.status);
        EXPECT_EQ(ModelPeer::Pool(M()).GetSolStatus(), c.status);
    }
}

TEST_F(OptimizeMipTest, TheLibrarySolverRunsTheSolve) {
    std::unique_ptr<Optimizer> o = ModelPeer::MakeOptimizer(M());
    o->OptimizeMIP();
    EXPECT_EQ(o->GetReturnCode(), TvoRetOk);
    EXPECT_EQ(ModelPeer::GetSol(M()).GetSolStatus(), TvoSolStatOpt);
    EXPECT_EQ(ModelPeer::GetTools(M()).GetLogLevel(), 3);
}

}  // namespace
}  // namespace tvo

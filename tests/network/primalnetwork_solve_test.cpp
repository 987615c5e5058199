// End-to-end runs of the network simplex on small networks with known answers: solutions,
// duals, outcomes, warm starts, the log and the interrupt key.
#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <string>

#include "nettestutil.h"
#include "tools/exc.h"

namespace tvo {
namespace {

// The handle must point to a std::wstring that outlives the registration. Text is appended and
// never replaced, so the messages of successive runs pile up until the string is cleared.
void Capture(TvoStream, const wchar_t* text, void* handle) {
    *static_cast<std::wstring*>(handle) += text;
}

int CountOf(const std::wstring& text, const std::wstring& what) {
    int count = 0;
    // The search resumes one character after the last hit, not after its end, so overlapping hits
    // count too: "aa" is found twice in "aaa".
    for (std::wstring::size_type at = text.find(what); at != std::wstring::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

class NetSolveTest : public NetFixture {
protected:
    // Call this just before the run whose messages matter; what was logged earlier is not in log_.
    void CaptureLog() {
        tools_.SetLogLevel(5);
        tools_.SetCallbackW(&Capture, &log_);
    }

    std::wstring log_;
};

// Two sources, three sinks (rows hold inflow minus outflow).
NetProblem Transportation() {
    NetProblem p;
    // Supplies and demands both sum to 50, so the fixed rows can all be met. The optimum of 465
    // ships 20 units from source 0 to the second sink (120), and 10, 5 and 15 units from source 1
    // to the three sinks (90 + 60 + 195).
    p.cons = {Fx(-20), Fx(-30), Fx(10), Fx(25), Fx(15)};
    const double cost[2][3] = {{8, 6, 10}, {9, 12, 13}};
    for (int s = 0; s < 2; ++s)
        for (int t = 0; t < 3; ++t) p.AddVar(s, 2 + t, Lo(0), cost[s][t]);
    return p;
}

// Four units from s to t over capacitated arcs: two by s-b-t (3 each), two by s-a-b-t (4 each).
NetProblem CapacitatedFlow() {
    NetProblem p;
    // Rows 0 to 3 are s, a, b and t. The direct way s-a-t costs 5 a unit and stays empty, which
    // gives 2 * 3 + 2 * 4 = 14.
    p.cons = {Fx(-4), Fx(0), Fx(0), Fx(4)};
    p.AddVar(0, 1, Ra(0, 4), 2);
    p.AddVar(0, 2, Ra(0, 2), 2);
    p.AddVar(1, 2, Ra(0, 2), 1);
    p.AddVar(1, 3, Ra(0, 3), 3);
    p.AddVar(2, 3, Ra(0, 5), 1);
    return p;
}

// A 4 x 4 assignment: every basis is highly degenerate.
NetProblem Assignment() {
    NetProblem p;
    // The cheapest choice takes columns 1, 0, 2 and 3 for rows 0 to 3: 2 + 6 + 1 + 4 = 13. Only
    // four arcs carry flow while the basis has eight items, hence the degeneracy.
    const double cost[4][4] = {{9, 2, 7, 8}, {6, 4, 3, 7}, {5, 8, 1, 8}, {7, 6, 9, 4}};
    for (int r = 0; r < 4; ++r) p.cons.push_back(Fx(-1));
    for (int c = 0; c < 4; ++c) p.cons.push_back(Fx(1));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) p.AddVar(r, 4 + c, Lo(0), cost[r][c]);
    return p;
}

TEST_F(NetSolveTest, KnownOptimaWithOptimalityConditions) {
    struct Case {
        const char* name;
        NetProblem problem;
        double optimum;
    } cases[] = {
        {"transportation", Transportation(), 465},
        {"capacitated", CapacitatedFlow(), 14},
        {"assignment", Assignment(), 13},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A nonzero constant shows that the reported objective includes it: the transportation
        // case must end at 467.5, not 465.
        c.problem.objConst = 2.5;
        for (bool shuffle : {false, true}) {
            // A new solution object for each run, since a used one would hand its final keys to
            // the next run as a warm start.
            Sol<double> sol(&tools_);
            NetRun run = Run(c.problem, sol, shuffle);
            ASSERT_EQ(run.status, TvoSolStatOpt);
            EXPECT_EQ(sol.GetSolStatus(), TvoSolStatOpt);
            EXPECT_NEAR(Objective(c.problem, sol), c.optimum + 2.5, 1e-9);
            EXPECT_NEAR(run.reportedObj, c.optimum + 2.5, 1e-9);
            EXPECT_TRUE(PrimalFeasible(c.problem, sol, 1e-9));
            EXPECT_TRUE(OptimalityConditions(c.problem, sol, 1e-9));
        }
    }
}

// The basis head names items as the solution does: constraints first, then variables.
TEST_F(NetSolveTest, BasisHeadIsInSolutionNumbering) {
    NetProblem p = Transportation();
    Sol<double> sol(&tools_);
    ASSERT_EQ(Run(p, sol).status, TvoSolStatOpt);
    std::set<int> items;
    for (int i = 0; i < p.M(); ++i) {
        // With 5 rows and 6 columns, item 3 is row 3 and item 7 is column 2.
        const int item = sol.GetBasisHead()[i];
        ASSERT_GE(item, 0);
        ASSERT_LT(item, p.M() + p.N());
        items.insert(item);
        const char key = item < p.M() ? sol.GetKs()[item] : sol.GetKx()[item - p.M()];
        EXPECT_EQ(key, TvoStaBa) << item;
        const double value = item < p.M() ? sol.GetXs()[item] : sol.GetXx()[item - p.M()];
        EXPECT_EQ(value, sol.GetXb()[i]);
    }
    // The set drops duplicates, so a size of M proves that no item is basic twice.
    EXPECT_EQ(static_cast<int>(items.size()), p.M());
}

TEST_F(NetSolveTest, RepeatedRunsTakeTheSamePath) {
    NetProblem p = Assignment();
    Sol<double> first(&tools_);
    Sol<double> second(&tools_);
    // Both runs must begin at the same point of the random sequence; without the second reseed,
    // run two would go on where run one left the generator.
    tools_.Reseed();
    const NetRun a = Run(p, first);
    tools_.Reseed();
    const NetRun b = Run(p, second);
    // Without this check, two runs that made no iteration at all would pass as equal.
    EXPECT_GT(a.iterations, 0);
    EXPECT_EQ(a.iterations, b.iterations);
    for (int i = 0; i < p.M(); ++i) EXPECT_EQ(first.GetBasisHead()[i], second.GetBasisHead()[i]);
}

// Started from its own optimal keys the run makes no iteration.
TEST_F(NetSolveTest, WarmStartFromAnOptimalBasisNeedsNoIteration) {
    NetProblem p = CapacitatedFlow();
    Sol<double> sol(&tools_);
    ASSERT_EQ(Run(p, sol).status, TvoSolStatOpt);
    CaptureLog();
    // The same solution object goes in again, and its final keys are the start basis. Capturing
    // began after the first run, so the hotstart message counted below belongs to this one.
    const NetRun again = Run(p, sol);
    EXPECT_EQ(again.status, TvoSolStatOpt);
    EXPECT_EQ(again.iterations, 0);
    EXPECT_NEAR(Objective(p, sol), 14, 1e-9);
    EXPECT_TRUE(OptimalityConditions(p, sol, 1e-9));
    EXPECT_EQ(CountOf(log_, L"Advanced hotstart used"), 1);
}

// A fixed column whose cost invites a smaller flow stays at its value.
TEST_F(NetSolveTest, FixedColumnNeverLeavesItsValue) {
    NetProblem p;
    // The wide row ranges would allow any flow from 0 to 10 on the first column, so only its fixed
    // bound holds it at 3. The optimum is 3 * 5 = 15 with the return arc empty.
    p.cons = {Ra(-10, 10), Ra(-10, 10)};
    p.AddVar(0, 1, Fx(3), 5);
    p.AddVar(1, 0, Ra(0, 2), 1);
    Sol<double> sol(&tools_);
    NetRun run = Run(p, sol, false);
    ASSERT_EQ(run.status, TvoSolStatOpt);
    EXPECT_EQ(sol.GetXx()[0], 3);
    EXPECT_EQ(sol.GetKx()[0], TvoStaFx);
    EXPECT_NEAR(Objective(p, sol), 15, 1e-9);
    EXPECT_TRUE(OptimalityConditions(p, sol, 1e-9));
}

// Costs beyond the penalty cap: phase one cannot use penalties and must still find the flow.
TEST_F(NetSolveTest, HugeCostsWithAnInfeasibleStart) {
    NetProblem p;
    // All columns start at 0, which violates both fixed rows. The best flow sends 2 units from
    // node 0 to node 1 and 1 on to node 2, for 7e11; using the direct arc for that unit would cost
    // 8e11.
    p.cons = {Fx(-2), Ra(0, 5), Fx(1)};
    p.AddVar(0, 1, Lo(0), 3e11);
    p.AddVar(1, 2, Lo(0), 1e11);
    p.AddVar(0, 2, Ra(0, 1), 5e11);
    const RefResult ref = p.Reference();
    ASSERT_EQ(ref.outcome, RefOptimal);
    Sol<double> sol(&tools_);
    NetRun run = Run(p, sol, false);
    ASSERT_EQ(run.status, TvoSolStatOpt);
    EXPECT_NEAR(Objective(p, sol), ref.objective, 1e-9 * ref.objective);
    EXPECT_TRUE(PrimalFeasible(p, sol, 1e-9));
}

TEST_F(NetSolveTest, SupplyBeyondCapacityIsInfeasible) {
    NetProblem p = CapacitatedFlow();
    // Supply and demand rise together, so the totals still balance and only the capacities fail:
    // the arcs out of s carry at most 4 + 2 = 6 of the 9 units.
    p.cons[0] = Fx(-9);
    p.cons[3] = Fx(9);
    ASSERT_EQ(p.Reference().outcome, RefInfeasible);
    CaptureLog();
    Sol<double> sol(&tools_);
    EXPECT_EQ(Run(p, sol).status, TvoSolStatPrimInf);
    EXPECT_EQ(sol.GetSolStatus(), TvoSolStatPrimInf);
    EXPECT_EQ(CountOf(log_, L"Problem has been proven primal infeasible"), 1);
}

// Rows only: nothing can enter, so 0 must lie in every row's range.
TEST_F(NetSolveTest, ProblemWithoutColumns) {
    NetProblem feasible;
    feasible.cons = {Ra(-1, 2), Fr(), Up(0)};
    Sol<double> sol(&tools_);
    NetRun run = Run(feasible, sol);
    EXPECT_EQ(run.status, TvoSolStatOpt);
    EXPECT_EQ(run.iterations, 0);

    NetProblem infeasible;
    infeasible.cons = {Ra(-1, 2), Fx(5)};
    Sol<double> sol2(&tools_);
    EXPECT_EQ(Run(infeasible, sol2).status, TvoSolStatPrimInf);
}

// A negative cycle of uncapacitated arcs: the ray is left in the values.
TEST_F(NetSolveTest, NegativeCycleIsUnbounded) {
    NetProblem p;
    p.cons = {Fx(-1), Fx(0), Fx(1)};
    p.AddVar(0, 1, Ra(0, 1), 1);
    p.AddVar(1, 2, Lo(0), 1);
    // Once round 1-2-1 costs 1 - 3 = -2 a unit and neither arc has an upper bound. The unit from
    // node 0 to node 2 can still be shipped, so the problem is feasible and unbounded.
    p.AddVar(2, 1, Lo(0), -3);
    ASSERT_EQ(p.Reference().outcome, RefUnbounded);
    CaptureLog();
    Sol<double> sol(&tools_);
    EXPECT_EQ(Run(p, sol).status, TvoSolStatDualInf);
    EXPECT_EQ(sol.GetSolStatus(), TvoSolStatDualInf);
    EXPECT_TRUE(IsCostDecreasingRay(p, sol, 1e-12));
    EXPECT_EQ(CountOf(log_, L"Problem has been proven dual infeasible"), 1);
}

TEST_F(NetSolveTest, LogHoldsStartProgressAndEnd) {
    CaptureLog();
    NetProblem p = Assignment();
    Sol<double> sol(&tools_);
    const NetRun run = Run(p, sol);
    ASSERT_GT(run.iterations, 0);
    EXPECT_EQ(CountOf(log_, L"No hotstart used"), 1);
    EXPECT_EQ(CountOf(log_, L"Starting Primal Network Optimizer"), 1);
    EXPECT_EQ(CountOf(log_, L"Solution is optimal"), 1);
    EXPECT_EQ(CountOf(log_, L"Completed Primal Network Optimizer"), 1);
    // Iteration 0 and the last one.
    EXPECT_EQ(CountOf(log_, L"Iters : "), 2);
    EXPECT_EQ(CountOf(log_, L"PObj : "), 1);
    EXPECT_TRUE(dbInfo_.IsSet(TvoInfoDbNetPrimTime));

    log_.clear();
    IntPrm(TvoPrmIntSimLogLevel) = 0;
    // A fresh solution, so that this run starts cold as the first did and the line counts can be
    // compared.
    Sol<double> quiet(&tools_);
    Run(p, quiet);
    EXPECT_EQ(CountOf(log_, L"Iters : "), 1);

    log_.clear();
    NetProblem rowsOnly;
    rowsOnly.cons = {Ra(-1, 1)};
    Sol<double> none(&tools_);
    Run(rowsOnly, none);
    // The log level parameter is still 0 here; with no column to enter, even the single line of
    // the previous run is absent.
    EXPECT_EQ(CountOf(log_, L"Iters : "), 0);
}

TEST_F(NetSolveTest, InterruptKeyStopsTheRun) {
    NetProblem p = Transportation();
    // The handler is called directly, so no real signal is raised. It must come before the run,
    // which then finds the request pending.
    Tools::CtrlCHandler(SIGINT);
    Sol<double> sol(&tools_);
    try {
        Run(p, sol);
        ADD_FAILURE() << "no stop";
    } catch (const Exc& e) {
        EXPECT_EQ(e.code_, TvoRetUserTerm);
    }
    // The stopped run leaves no defined solution, yet the object already has the problem's row
    // count.
    EXPECT_FALSE(sol.IsDefined());
    EXPECT_EQ(sol.GetNumCons(), p.M());

    // The request has not been reset since the first run; with the parameter off, the solver must
    // ignore it and reach the optimum.
    IntPrm(TvoPrmIntUseCtrlC) = 0;
    Sol<double> ignored(&tools_);
    EXPECT_EQ(Run(p, ignored).status, TvoSolStatOpt);
    // The request is static state shared by the whole process, so it is cleared here to keep later
    // tests from stopping.
    Tools::ResetCtrlC();
}

}  // namespace
}  // namespace tvo

// The hot-start pool: incoming solutions of the presolved problem repaired, re-valued and sorted;
// the ones that are not feasible set apart as hints.
#include <gtest/gtest.h>

#include <memory>

#include "mip/mipdriverfixture.h"
#include "mip/mipsolvefixture.h"
#include "presolve/internpresolve.h"
#include "simplex/lu/lu.h"
#include "support/testsupport.h"
#include "tools/simhistory.h"

namespace tvo {
namespace {

// x0 + x1 <= 4 and x0 - x1 >= -2 over two columns in [0, 10]; minimize x0 + 2 x1. The presolve is
// off, so the presolved problem is this one.
struct HotPoolProblem : public MipSolveProblem {
    HotPoolProblem() : luD(&tools, &cols), luQ(&tools, &cols), hotPool(&tools) {
        Build({{TvoBndUp, 0, 4, 0}, {TvoBndLo, -2, 0, 0}}, {{TvoBndRa, 0, 10, 1}, {TvoBndRa, 0, 10, 2}},
              {{1, 1}, {1, -1}});
        SetTypes({TvoVarTypeInt, TvoVarTypeInt});
        IntParam(TvoPrmIntPresolve) = 0;
        hotPool.SetMaxSol(10);
        presolve = std::make_unique<InternPresolve>(tools, m, n, intParams, dbParams, objConst, cons, vars,
                                                    cols, rows, simHistory, luD, luQ, sol, solQuad, &pool,
                                                    intInfo, dbInfo, nullptr, nullptr, nullptr, nullptr);
        presolve->PreSolveMIP();
        mip = MakeMip();
    }
    // A point with its rows at their activities; row and column keys as given.
    Sol<double> Solution(double x0, double x1, char rowKey = TvoStaBa, char colKey = TvoStaBa) {
        Sol<double> s(&tools);
        s.ExpandCons(m);
        s.ExpandVars(n);
        s.ModifyXx()[0] = x0;
        s.ModifyXx()[1] = x1;
        s.ModifyXs()[0] = x0 + x1;
        s.ModifyXs()[1] = x0 - x1;
        for (int i = 0; i < m; ++i) s.ModifyKs()[i] = rowKey;
        for (int j = 0; j < n; ++j) s.ModifyKx()[j] = colKey;
        s.SetDefined();
        return s;
    }
    void Offer(const Sol<double>& s) {
        ASSERT_TRUE(pool.Add(s, cons, vars, 0.0, 0, 0, SolFoundGiven, false));
    }
    void SetUp() { mip->SetUpHotSolutionPool(*presolve, hotPool); }
    double Tol() { return dbParams.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur); }

    SimHistory simHistory;
    Lu<double> luD;
    Lu<long double> luQ;
    SolutionPool hotPool;
    std::unique_ptr<InternPresolve> presolve;
    std::unique_ptr<Mip> mip;
};

TEST(MipHotStartTest, FeasibleSolutionsStayAndAreResortedByTheirTrueObjective) {
    HotPoolProblem p;
    p.Offer(p.Solution(1, 0));  // objective 1
    p.Offer(p.Solution(2, 1));  // objective 4
    // The second entry's stored objective is stale: its point is now (0, 0).
    p.pool.GetSolution(1).ModifyXx()[0] = 0;
    p.pool.GetSolution(1).ModifyXx()[1] = 0;
    p.SetUp();
    EXPECT_EQ(p.hotPool.GetSize(), 0);
    ASSERT_EQ(p.pool.GetSize(), 2);
    EXPECT_EQ(p.pool.GetObj(0), 0.0);
    EXPECT_EQ(p.pool.GetSolution(0).GetXx()[0], 0.0);
    EXPECT_EQ(p.pool.GetObj(1), 1.0);
    EXPECT_EQ(p.pool.GetSolution(0).GetXs()[0], 0.0) << "activities recomputed";
}

TEST(MipHotStartTest, InfeasibleSolutionsMoveToTheHotPool) {
    struct Case {
        const char* what;
        double x0;
        double x1;
        char colKey;
    };
    const Case cases[] = {
        {"basic column above its bound", 11, 0, TvoStaBa},
        {"super-basic column below its bound", -1, 0, TvoStaSb},
        {"basic row above its bound", 3, 3, TvoStaBa},
        {"column keyed at its lower bound but below it", -1, 0, TvoStaLo},
        {"columns keyed at their upper bound but beyond their bounds", 11, -8, TvoStaUp},
    };
    for (const Case& c : cases) {
        HotPoolProblem p;
        p.Offer(p.Solution(1, 1));
        p.Offer(p.Solution(c.x0, c.x1, TvoStaBa, c.colKey));
        p.SetUp();
        ASSERT_EQ(p.pool.GetSize(), 1) << c.what;
        EXPECT_EQ(p.pool.GetSolution(0).GetXx()[0], 1.0) << c.what;
        ASSERT_EQ(p.hotPool.GetSize(), 1) << c.what;
        EXPECT_EQ(p.hotPool.GetFoundMethod(0), SolFoundGiven) << c.what;
        EXPECT_EQ(p.hotPool.GetSolution(0).GetXx()[0], c.x0) << c.what;
    }
}

TEST(MipHotStartTest, FullHotPoolKeepsWhatItTakesAndEveryFlaggedSolutionLeaves) {
    HotPoolProblem p;
    p.hotPool.SetMaxSol(1);
    p.Offer(p.Solution(1, 1));
    p.Offer(p.Solution(11, 0));
    p.Offer(p.Solution(12, 0));
    p.SetUp();
    ASSERT_EQ(p.pool.GetSize(), 1);
    EXPECT_EQ(p.pool.GetSolution(0).GetXx()[0], 1.0);
    EXPECT_EQ(p.hotPool.GetSize(), 1);
}

TEST(MipHotStartTest, KeyRepairOfRowsAndColumns) {
    HotPoolProblem p;
    const double tol = p.Tol();
    // Row 0 (only an upper bound 4) keyed Up within tol keeps Up; 2 tol away it becomes super-basic.
    // Row 1 (only a lower bound) keyed Up becomes super-basic. A column keyed Un keeps its key.
    Sol<double> near = p.Solution(2, 2 - 0.5 * tol, TvoStaUp, TvoStaUn);
    Sol<double> far = p.Solution(2, 2 - 2 * tol, TvoStaUn, TvoStaUn);
    p.Offer(near);
    p.Offer(far);
    p.SetUp();
    auto keysOf = [&](double x1) -> const Sol<double>* {
        for (SolutionPool* pool : {&p.pool, &p.hotPool})
            for (int e = 0; e < pool->GetSize(); ++e)
                if (pool->GetSolution(e).GetXx()[1] == x1) return &pool->GetSolution(e);
        return nullptr;
    };
    const Sol<double>* a = keysOf(2 - 0.5 * tol);
    const Sol<double>* b = keysOf(2 - 2 * tol);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetKs()[0], TvoStaUp);
    EXPECT_EQ(a->GetKs()[1], TvoStaSb);
    EXPECT_EQ(a->GetKx()[0], TvoStaUn);
    EXPECT_EQ(b->GetKs()[0], TvoStaSb) << "Un rows become super-basic";
    EXPECT_EQ(b->GetKs()[1], TvoStaSb);
    EXPECT_EQ(b->GetKx()[1], TvoStaUn);
}

TEST(MipHotStartTest, KeyThatContradictsTheItemsBoundsIsRepairedNotMoved) {
    HotPoolProblem p;
    // Row 1 has no upper bound: Up is repaired to super-basic and the solution stays.
    p.Offer(p.Solution(1, 1, TvoStaUp, TvoStaBa));
    p.SetUp();
    ASSERT_EQ(p.pool.GetSize(), 1);
    EXPECT_EQ(p.pool.GetSolution(0).GetKs()[1], TvoStaSb);
    EXPECT_EQ(p.hotPool.GetSize(), 0);
}

TEST(MipHotStartTest, SolutionOfAnotherSizeFails) {
    HotPoolProblem p;
    Sol<double> s(&p.tools);
    s.ExpandCons(p.m - 1);
    s.ExpandVars(p.n);
    s.SetDefined();
    p.Offer(s);
    EXPECT_EQ(test::ExcCodeOf([&] { p.SetUp(); }), TvoRetPosBug);
}

}  // namespace
}  // namespace tvo

// The MIP presolve frame: seeded small pure-integer problems through PreSolveMIP, whose presolved
// problem's enumerated optimum, postsolved, is feasible for the original and as good as its own;
// the debug solution carried through as an image and handed back; the pool left as given.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "presolvefixture.h"
#include "presolvesmallmip.h"
#include "tools/helpernum.h"

namespace tvo {
namespace {

// The problem as the presolve object holds it now (views of the presolved problem).
SmallMip Presolved(InternPresolve& p) {
    SmallMip red;
    const RowColData& c = *p.GetConsData();
    const RowColData& v = *p.GetVarsData();
    const int m = p.GetNumCons(), n = p.GetNumVars();
    for (int i = 0; i < m; ++i)
        red.rows.push_back({static_cast<TvoBoundKey>(c.GetKeys()[i]), c.GetLos()[i], c.GetUps()[i], 0});
    for (int j = 0; j < n; ++j)
        red.cols.push_back(
            {static_cast<TvoBoundKey>(v.GetKeys()[j]), v.GetLos()[j], v.GetUps()[j], v.GetObj()[j]});
    red.a = DenseOf(*p.GetMatrix());
    if (red.a.empty())
        red.a.assign(static_cast<std::size_t>(m), std::vector<double>(static_cast<std::size_t>(n), 0));
    red.types.assign(v.GetTypes(), v.GetTypes() + n);
    red.objConst = p.GetObjConst();
    return red;
}

TEST(PresolveMipFrame, SeededPureIntegerProblemsKeepTheirOptimum) {
    std::mt19937 rng(44);
    int reducedFeasible = 0, provedInfeasible = 0;
    for (int k = 0; k < 200; ++k) {
        SCOPED_TRACE(k);
        const SmallMip orig = RandomSmallMip(rng);
        const Enumerated ref = Enumerate(orig);

        PresolveProblem t;
        t.Build(orig.rows, orig.cols, orig.a);
        for (std::size_t j = 0; j < orig.types.size(); ++j) t.vars.GetTypesRW()[j] = orig.types[j];
        t.objConst = orig.objConst;
        t.levelChosen = true;
        t.intParams.GetElem(TvoPrmIntPresolve).Get(ParamCur) = TvoPreFree;
        InternPresolve& p = t.Make();
        p.PreSolveMIP();
        if (!p.IsUndecided()) {
            EXPECT_FALSE(ref.feasible) << "infeasible verdict on a feasible problem";
            ++provedInfeasible;
            p.PostSolveMIP();
            continue;
        }
        const SmallMip red = Presolved(p);
        const Enumerated opt = Enumerate(red);
        ASSERT_EQ(opt.feasible, ref.feasible);
        if (!opt.feasible) continue;
        ++reducedFeasible;

        // The presolved optimum as a basic point, then back to the problem as given.
        Sol<double>& s = *p.GetLpSol();
        for (int j = 0; j < p.GetNumVars(); ++j) {
            s.ModifyXx()[j] = opt.x[static_cast<std::size_t>(j)];
            s.ModifyKx()[j] = TvoStaBa;
        }
        for (int i = 0; i < p.GetNumCons(); ++i) {
            double act = 0;
            for (int j = 0; j < p.GetNumVars(); ++j)
                act += red.a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] *
                       opt.x[static_cast<std::size_t>(j)];
            s.ModifyXs()[i] = act;
            s.ModifyKs()[i] = TvoStaBa;
        }
        p.PostSolveMIP();

        ASSERT_EQ(t.sol.GetNumVars(), static_cast<int>(orig.cols.size()));
        double obj = orig.objConst;
        for (std::size_t j = 0; j < orig.cols.size(); ++j) {
            const double x = t.sol.GetXx()[static_cast<int>(j)];
            EXPECT_TRUE(IsIntegral(x, 1e-9)) << "column " << j;
            if (orig.cols[j].key != TvoBndFr) {
                EXPECT_TRUE(WithinItem(orig.cols[j], x, 1e-9)) << "column " << j;
            }
            obj += orig.cols[j].obj * x;
        }
        for (std::size_t i = 0; i < orig.rows.size(); ++i) {
            double act = 0;
            for (std::size_t j = 0; j < orig.cols.size(); ++j)
                act += orig.a[i][j] * t.sol.GetXx()[static_cast<int>(j)];
            EXPECT_TRUE(WithinItem(orig.rows[i], act, 1e-9)) << "row " << i;
        }
        EXPECT_NEAR(obj, ref.obj, 1e-9 * (1 + std::fabs(ref.obj)));
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(reducedFeasible, 50);
    EXPECT_GT(provedInfeasible, 0);
}

TEST(PresolveMipFrame, DebugSolutionTravelsAsAnImageAndThePoolStaysAsGiven) {
    // x0 + x1 <= 3 over integers in [0, 2], x2 fixed at 1: the fixed column leaves presolve.
    PresolveProblem t;
    t.Build({{TvoBndUp, 0, 3, 0}, {TvoBndLo, 1, 0, 0}},
            {{TvoBndRa, 0, 2, -1}, {TvoBndRa, 0, 2, -1}, {TvoBndFx, 1, 1, 0}}, {{1, 1, 1}, {1, 0, 1}});
    for (int j = 0; j < 3; ++j) t.vars.GetTypesRW()[j] = TvoVarTypeInt;
    Sol<double> debug(&t.tools);
    debug.ExpandCons(2);
    debug.ExpandVars(3);
    debug.ModifyXx()[0] = 1;
    debug.ModifyXx()[1] = 1;
    debug.ModifyXx()[2] = 1;
    SolutionPool pool(&t.tools);
    pool.SetMaxSol(1);
    ASSERT_TRUE(pool.Add(debug, t.cons, t.vars, 0.0, 0, 0, SolFoundGiven, false));
    t.levelChosen = true;
    t.intParams.GetElem(TvoPrmIntPresolve).Get(ParamCur) = TvoPreFree;
    InternPresolve& p = t.Make(&pool, &debug);
    p.PreSolveMIP();
    ASSERT_TRUE(p.IsUndecided());
    EXPECT_EQ(pool.GetSize(), 1);
    EXPECT_EQ(pool.GetMaxSol(), 1);
    ASSERT_NE(p.GetDebugSol(), &debug);
    EXPECT_EQ(p.GetDebugSol()->GetNumVars(), p.GetNumVars());
    EXPECT_LT(p.GetNumVars(), 3);
    EXPECT_NE(p.GetLogics(), nullptr);
    p.PostSolveMIP();
    EXPECT_EQ(p.GetDebugSol(), &debug);
    EXPECT_EQ(pool.GetSize(), 1);
    EXPECT_EQ(pool.GetMaxSol(), 1);
    EXPECT_EQ(pool.GetSolution(0).GetNumVars(), 3);
}

TEST(PresolveMipFrame, AReductionThatCutsTheDebugSolutionOffNamesItself) {
    // min c0 x0 + x1 with x0 - x1 <= 5 over [0, 3], x1 integer: x0 gains from going down in its
    // cost and its row alike, so it is fixed at 0, which cuts off a debug point with x0 = 2 but
    // not the optimum. A continuous x0 = 5e-7 lies within the tolerance of the fixing, but at
    // cost 10 the fixing moves the objective by 5e-6, beyond it; at 5e-8 by 5e-7, within it.
    struct Case {
        double x0;
        double c0;
        char type0;
        bool reported;
    };
    for (const Case c : {Case{2, 1, TvoVarTypeInt, true}, Case{0, 1, TvoVarTypeInt, false},
                         Case{5e-7, 10, TvoVarTypeCont, true}, Case{5e-8, 10, TvoVarTypeCont, false}}) {
        SCOPED_TRACE(testing::Message() << "x0 " << c.x0 << " c0 " << c.c0);
        PresolveProblem t;
        t.Build({{TvoBndUp, 0, 5, 0}}, {{TvoBndRa, 0, 3, c.c0}, {TvoBndRa, 0, 3, 1}}, {{1, -1}});
        t.vars.GetTypesRW()[0] = c.type0;
        t.vars.GetTypesRW()[1] = TvoVarTypeInt;
        Sol<double> debug(&t.tools);
        debug.ExpandCons(1);
        debug.ExpandVars(2);
        debug.ModifyXx()[0] = c.x0;
        debug.ModifyXs()[0] = c.x0;
        SolutionPool pool(&t.tools);
        t.levelChosen = true;
        t.intParams.GetElem(TvoPrmIntPresolve).Get(ParamCur) = TvoPreFree;
        InternPresolve& p = t.Make(&pool, &debug);
        p.PreSolveMIP();
        const std::wstring& log = t.logText;
        EXPECT_EQ(c.reported,
                  log.find(L"Presolve reduction cutting off the debug sol : column 0") != std::wstring::npos)
            << log;
        EXPECT_EQ(c.reported, log.find(L"-by : ") != std::wstring::npos) << log;
        EXPECT_EQ(log.find(L"Presolve verdict infeasible"), std::wstring::npos) << log;
        p.PostSolveMIP();
    }
}

}  // namespace
}  // namespace tvo

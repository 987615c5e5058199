// Tree worker solution entry: the pool threshold, the checks and rounding of the checked path, the
// improvement offered in turn, and the status-key repair.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/testsupport.h"
#include "tree/treeworkerfixture.h"
#include "tree/treeworkerhooks.h"

namespace tvo {
namespace {

// The improvement hook is global to the test program: every test leaves it unset.
struct ImproveHookScope {
    explicit ImproveHookScope(ImproveHookFn hook) { ImproveHook() = std::move(hook); }
    ~ImproveHookScope() { ImproveHook() = nullptr; }
};

long long PoolStat(TreeWorker& w) {
    return w.StatGetInt(TreeWorkerStatItemIntNumSolInPool, false);
}

TEST(TreeWorkerSolutionsTest, ThresholdFromTheFifthBestOrTheIncumbent) {
    WorkerProblem p;
    auto w = p.Make();
    // Empty pool: the threshold is double item 8 (0 until set).
    Sol<double> two = p.Point({0, 1, 0});
    EXPECT_FALSE(w->AddSol2Pool(two, SolFoundNodeLp, 2.0, false, false, false, false));
    EXPECT_EQ(w->GetSolutionPool().GetSize(), 0);
    EXPECT_TRUE(w->AddSol2Pool(two, SolFoundNodeLp, 2.0, true, false, false, false));
    EXPECT_EQ(PoolStat(*w), 1);

    for (const std::vector<double>& x :
         {std::vector<double>{1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {3, 0, 1}, {4, 0, 1}}) {
        Sol<double> s = p.Point(x);
        ASSERT_TRUE(w->AddSol2Pool(s, SolFoundNodeLp, p.Obj(x), true, false, false, false));
        EXPECT_EQ(PoolStat(*w), w->GetSolutionPool().GetSize());
    }
    ASSERT_EQ(w->GetSolutionPool().GetSize(), 6);
    ASSERT_EQ(w->GetSolutionPool().GetObj(4), 6.0);
    Sol<double> equal = p.Point({0, 0, 2});
    EXPECT_FALSE(w->AddSol2Pool(equal, SolFoundNodeLp, 6.0, false, false, false, false));
    EXPECT_EQ(w->GetSolutionPool().GetSize(), 6);
    Sol<double> better = p.Point({0, 0, 11.0 / 6.0});
    EXPECT_TRUE(w->AddSol2Pool(better, SolFoundNodeLp, 5.5, false, false, false, false));
    EXPECT_EQ(w->GetSolutionPool().GetSize(), 7);
    EXPECT_EQ(PoolStat(*w), 7);
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntNumSol, false), 7);
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntNumSolDelta, false), 7);
    EXPECT_EQ(w->GetNodeSolPool().GetSize(), 7);
    EXPECT_EQ(w->StatGetDb(TreeWorkerStatItemDbIncumbent), 2.0);
    EXPECT_EQ(w->GetIncumbent().GetXx()[1], 1.0);
}

TEST(TreeWorkerSolutionsTest, CheckedPathRefusesResidualsNonFiniteAndFractionalValues) {
    WorkerProblem p;
    p.vars.GetTypesRW()[0] = TvoVarTypeBin;
    p.vars.GetUpsRW()[0] = 1.0;
    const double tol = p.TolPrim();
    auto w = p.Make();
    TreeWorkerTestPeer::RemoveLocalRow(*w, 0);

    Sol<double> residual = p.Point({0, 1, 0});
    residual.ModifyXs()[0] += 11 * tol;
    EXPECT_FALSE(w->AddSol2Pool(residual, SolFoundNodeLp, 2.0, true, false, true, false));

    Sol<double> nan = p.Point({0, 1, 0});
    nan.ModifyXx()[2] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(w->AddSol2Pool(nan, SolFoundNodeLp, 2.0, true, false, true, false));

    Sol<double> half = p.Point({0.5, 1, 0});
    EXPECT_FALSE(w->AddSol2Pool(half, SolFoundNodeLp, 2.5, true, false, true, false)) << "a binary at 0.5";

    EXPECT_EQ(w->GetSolutionPool().GetSize(), 0);
    EXPECT_EQ(PoolStat(*w), 0);
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntNumSol, false), 0);

    // Within the residual tolerance the same point is taken.
    Sol<double> close = p.Point({0, 1, 0});
    close.ModifyXs()[0] += 9 * tol;
    EXPECT_TRUE(w->AddSol2Pool(close, SolFoundNodeLp, 2.0, true, false, true, false));
    EXPECT_EQ(PoolStat(*w), 1);
}

// The stored activity may differ from A x by the residual limit, and on a row whose terms are
// large by a tiny share of them more: 1e6 x0 + x1 at x0 = 1000 has terms near 1e9, where the node
// LP's scaled and shifted activities carry rounding above 1e-5; a small row keeps the absolute limit.
TEST(TreeWorkerSolutionsTest, RowResidualLimitGrowsWithTheRowsTerms) {
    struct Case {
        int row;
        double offset;
        bool taken;
    };
    for (const Case& c : {Case{0, 5e-5, true}, Case{0, -5e-5, true}, Case{0, 10.0, false},
                          Case{1, 5e-5, false}, Case{1, 9e-6, true}}) {
        LpTestProblem p;
        NotificationQueue queue;
        p.Build({{TvoBndUp, 0, 2e9, 0}, {TvoBndUp, 0, 1e4, 0}},
                {{TvoBndRa, 0, 1000, 1}, {TvoBndRa, 0, 1000, 1}}, {{1e6, 1}, {1, 1}});
        p.vars.GetTypesRW()[0] = TvoVarTypeInt;
        auto w = MakeWorker(p, queue, nullptr, nullptr, nullptr);
        TreeWorkerTestPeer::RemoveLocalRow(*w, 0);
        TreeWorkerTestPeer::RemoveLocalRow(*w, 1);
        Sol<double> s = p.Point({1000, 5});
        s.ModifyXs()[c.row] += c.offset;
        EXPECT_EQ(w->AddSol2Pool(s, SolFoundNodeLp, 1005.0, true, false, true, false), c.taken)
            << "row " << c.row << " offset " << c.offset;
    }
}

// A row's activity from the columns may miss its side by the rounding of a sum of large terms:
// 1e5 x0 + x1 at x0 = 760 has terms near 7.6e7, where the node LP's basic solution carries
// rounding of some 1e-6 (a relative 1e-14), and an absolute 1e-6 refuses an integral node LP
// optimum that ends the search. A miss of the row's terms times a column tolerance (1e-3 there)
// stays refused, as does any miss beyond the tolerance on a row of small terms.
TEST(TreeWorkerSolutionsTest, RowSideMissedWithinTheRoundingOfLargeTermsIsTaken) {
    struct Case {
        double entry;
        double miss;
        bool taken;
    };
    for (const Case& c : {Case{1e5, 5e-6, true}, Case{1e5, -5e-6, true}, Case{1e5, 1e-3, false},
                          Case{1e5, -1e-3, false}, Case{1, 5e-6, false}, Case{1, 5e-7, true}}) {
        const double activity = c.entry * 760 + 0.5;
        LpTestProblem p;
        NotificationQueue queue;
        // The miss below the lower side for a positive miss, above the upper side for a negative.
        const LpItem row = c.miss > 0 ? LpItem{TvoBndLo, activity + c.miss, 0, 0}
                                      : LpItem{TvoBndUp, 0, activity + c.miss, 0};
        p.Build({row}, {{TvoBndRa, 0, 1000, 1}, {TvoBndRa, 0, 1000, 1}}, {{c.entry, 1}});
        auto w = MakeWorker(p, queue, nullptr, nullptr, nullptr);
        TreeWorkerTestPeer::RemoveLocalRow(*w, 0);
        Sol<double> s = p.Point({760, 0.5});
        EXPECT_EQ(w->AddSol2Pool(s, SolFoundNodeLp, 760.5, true, false, true, false), c.taken)
            << "entry " << c.entry << " miss " << c.miss;
    }
}

TEST(TreeWorkerSolutionsTest, IntegerValuesRoundedOnlyWhileRowsStayExact) {
    // Rows use the integer columns: rounding 3.0000005 moves activities by more than 1e-7, so the
    // pool gets the value as given (it is integer within the integrality tolerance).
    {
        WorkerProblem p;
        auto w = p.Make();
        Sol<double> s = p.Point({3.0000005, 1, 0});
        ASSERT_TRUE(w->AddSol2Pool(s, SolFoundNodeLp, 5.0, true, false, true, false));
        EXPECT_EQ(w->GetIncumbent().GetXx()[0], 3.0000005);
        Sol<double> frac = p.Point({2.4999, 1, 0});
        EXPECT_FALSE(w->AddSol2Pool(frac, SolFoundNodeLp, 4.0, true, false, true, false))
            << "rounding undone leaves a fractional integer column";
    }
    // Integer columns outside every row round freely.
    {
        LpTestProblem p;
        NotificationQueue queue;
        p.Build({{TvoBndUp, 0, 4, 0}}, {{TvoBndRa, 0, 10, 1}, {TvoBndRa, 0, 10, 1}, {TvoBndRa, 0, 10, 1}},
                {{0, 0, 1}});
        p.vars.GetTypesRW()[0] = TvoVarTypeInt;
        p.vars.GetTypesRW()[1] = TvoVarTypeInt;
        auto w = MakeWorker(p, queue);
        Sol<double> s(&p.tools);
        s.ExpandCons(1);
        s.ExpandVars(3);
        const double x[3] = {2.4999, 3.0000001, 1.0};
        for (int j = 0; j < 3; ++j) {
            s.ModifyXx()[j] = x[j];
            s.ModifyKx()[j] = TvoStaSb;
        }
        s.ModifyXs()[0] = 1.0;
        ASSERT_TRUE(w->AddSol2Pool(s, SolFoundNodeLp, 6.5, true, false, true, false));
        const double* got = w->GetIncumbent().GetXx();
        EXPECT_EQ(got[0], 2.0);
        EXPECT_EQ(got[1], 3.0);
        EXPECT_EQ(got[2], 1.0);
        EXPECT_EQ(w->GetSolutionPool().GetObj(0), 6.0);
    }
}

TEST(TreeWorkerSolutionsTest, AnImprovementIsOfferedInTurn) {
    WorkerProblem p;
    auto w = p.Make();
    const std::vector<double> improved = {0, 1, 0};
    ImproveHookScope hook([&](const Sol<double>&, double* rows, double* cols) {
        Sol<double> s = p.Point(improved);
        for (int i = 0; i < p.m; ++i) rows[i] = s.GetXs()[i];
        for (int j = 0; j < p.n; ++j) cols[j] = s.GetXx()[j];
        return true;
    });
    Sol<double> s = p.Point({2, 1, 0});
    ASSERT_TRUE(w->AddSol2Pool(s, SolFoundRins, 4.0, true, false, true, true));
    EXPECT_EQ(w->StatGetInt(TreeWorkerStatItemIntNumSol, false), 2);
    ASSERT_EQ(w->GetSolutionPool().GetSize(), 2);
    EXPECT_EQ(PoolStat(*w), 2);
    EXPECT_EQ(w->GetSolutionPool().GetFoundMethod(0), SolFoundImprove);
    EXPECT_EQ(w->GetSolutionPool().GetObj(0), 2.0);
    EXPECT_EQ(w->StatGetDb(TreeWorkerStatItemDbIncumbent), 2.0);
}

TEST(TreeWorkerSolutionsTest, StatusKeysRepairedAgainstTheBounds) {
    WorkerProblem p;
    const double tol = p.TolPrim();
    auto w = p.Make();
    struct Case {
        double value;
        char key;
    };
    for (const Case& c : {Case{4.0, TvoStaSb}, Case{10.0 - tol / 2, TvoStaUp}, Case{tol / 2, TvoStaLo}}) {
        Sol<double> s = p.Point({0, 1, c.value});
        s.ModifyKx()[2] = TvoStaFx;
        w->ConvertSolToGlobal(s);
        EXPECT_EQ(s.GetKx()[2], c.key) << c.value;
        EXPECT_EQ(s.GetXx()[2], c.value);
        EXPECT_TRUE(s.IsDefined());
    }
}

TEST(TreeWorkerSolutionsTest, NodeLpSpaceDropsCutRowsAndPlacesCompressedOutColumnsAtTheirFixing) {
    WorkerProblem p;
    auto w = p.Make();
    // Column 1 is fixed at 2 and taken out by the compression; the node solution still holds the 7
    // of a solve before the fixing. The LP columns are problem columns 2 and 0.
    TreeWorkerTestPeer::Compress(*w, 2, {2, 0, 1}, 0.5);
    TreeWorkerTestPeer::SetLocalColBounds(*w, 1, 2.0, 2.0);
    w->GetSolNodeLp().ModifyXx()[1] = 7.0;
    TreeWorkerTestPeer::RemoveLocalRow(*w, 0);
    EXPECT_EQ(w->ConvertIndex(WorkerIndexSpace::LpCol, WorkerIndexSpace::Item, 0), p.m + 2);
    EXPECT_EQ(w->ConvertIndex(WorkerIndexSpace::Item, WorkerIndexSpace::LpCol, p.m + 1), -1);
    EXPECT_EQ(w->ConvertIndex(WorkerIndexSpace::LpRow, WorkerIndexSpace::Item, p.m), p.m + p.n);
    EXPECT_EQ(w->ConvertIndex(WorkerIndexSpace::BasisHead, WorkerIndexSpace::Item, p.m + 1 + 1), p.m + 0);

    Sol<double> lp(&p.tools);
    lp.ExpandCons(p.m + 1);
    lp.ExpandVars(2);
    lp.ModifyXx()[0] = 1.5;  // column 2
    lp.ModifyXx()[1] = 1.0;  // column 0
    lp.ModifyXs()[0] = 2.5;
    lp.ModifyXs()[p.m] = 1e9;  // the cut row
    lp.ModifyKs()[p.m] = TvoStaUp;
    w->StatSetDb(TreeWorkerStatItemDbIncumbent, 1e30);
    ASSERT_TRUE(w->AddSol2Pool(lp, SolFoundNodeLp, 0.0, true, true, false, false));
    const Sol<double>& got = w->GetIncumbent();
    ASSERT_EQ(got.GetNumCons(), p.m);
    ASSERT_EQ(got.GetNumVars(), p.n);
    EXPECT_EQ(got.GetXx()[0], 1.0);
    EXPECT_EQ(got.GetXx()[1], 2.0) << "the value the node LP holds the column at";
    EXPECT_EQ(got.GetXx()[2], 1.5);
    EXPECT_EQ(got.GetXs()[0], 3.0) << "shift plus the LP activity of a row taken as given";
    EXPECT_EQ(got.GetXs()[3], 1.0 + 2.0 + 1.5) << "rows relevant to the node LP are recomputed";
}

// Solutions handed over without the search's own checks (the driver's pool, a nested search's)
// are tested against the problem's rows and bounds all the same: a point off a row or a bound
// never becomes the incumbent.
TEST(TreeWorkerSolutionsTest, HandedOverSolutionsMustBeFeasible) {
    struct Case {
        const char* what;
        std::vector<double> x;
        bool taken;
    };
    const Case cases[] = {
        {"feasible", {0, 1, 0}, true},
        {"row 0 above its upper bound", {3, 2, 0}, false},
        {"column 0 below its lower bound", {-1, 1, 0}, false},
    };
    for (const Case& c : cases) {
        WorkerProblem p;
        auto w = p.Make();
        Sol<double> s = p.Point(c.x);
        EXPECT_EQ(w->AddSol2Pool(s, SolFoundGiven, p.Obj(c.x), true, false, false, false), c.taken) << c.what;
        EXPECT_EQ(w->GetSolutionPool().GetSize(), c.taken ? 1 : 0) << c.what;
    }
}

// The driver offers its pool at every node. A round the worker's pool refused outright is skipped
// while nothing it read changed, but a pool that changed is offered again: a solution the
// worker's pool dropped comes back.
TEST(TreeWorkerSolutionsTest, RefusedOfferRoundsRepeatOnlyWhileUnchanged) {
    WorkerProblem p;
    auto w = p.Make();
    SolutionPool source(&p.tools);
    source.SetMaxSol(5);
    // Ids 0 and 1 go to entries dropped again, so that the offered one's id is not the worker's.
    for (const std::vector<double>& x : {std::vector<double>{2, 1, 0}, {3, 1, 0}, {0, 1, 0}}) {
        Sol<double> s = p.Point(x);
        ASSERT_TRUE(source.Add(s, p.cons, p.vars, 0.0, 0, 0, SolFoundGiven, true));
    }
    ASSERT_EQ(source.GetSolId(0), 2);
    source.Del(2);
    source.Del(1);
    Sol<double> held = p.Point({0, 1, 0});
    ASSERT_TRUE(w->AddSol2Pool(held, SolFoundNodeLp, 2.0, true, false, false, false));
    SolutionPool& own = w->GetSolutionPool();
    ASSERT_FALSE(own.HasSolId(2));

    for (int round = 0; round < 2; ++round) {
        w->TakeSolutionsOffered(source);
        EXPECT_EQ(own.GetSize(), 1) << "a duplicate is refused, round " << round;
        EXPECT_EQ(PoolStat(*w), 1);
    }
    own.Clear();
    w->TakeSolutionsOffered(source);
    ASSERT_EQ(own.GetSize(), 1);
    EXPECT_EQ(own.GetObj(0), 2.0);
}

}  // namespace
}  // namespace tvo

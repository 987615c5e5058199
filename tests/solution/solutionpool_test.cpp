// Solution pool: admission with its duplicate screen, order, ids, removal, clearing and exchange.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "solution/sol.h"
#include "solution/soltestmodel.h"
#include "solution/soltestpeer.h"
#include "solution/solutionpool.h"
#include "solution/solutionpooltestpeer.h"
#include "tools/tools.h"

namespace tvo {
namespace {

class SolutionPoolTest : public ::testing::Test {
protected:
    SolutionPoolTest() : model_(tools_) {
        // Objective: x0 (the slack and x1 cost nothing), so a solution's objective is its x0.
        model_.Build({Item(TvoBndFr, 0, 0, 0)}, {Item(TvoBndFr, 0, 0, 1), Item(TvoBndFr, 0, 0, 0)}, {{0, 0}});
    }
    void TearDown() override { EXPECT_EQ(SolBlocks(tools_), 0); }

    Sol<double> Make(double obj, double tag = 0) {
        Sol<double> s(&tools_);
        s.ExpandCons(1);
        s.ExpandVars(2);
        SetVar(s, 0, TvoStaBa, obj);
        SetVar(s, 1, TvoStaBa, tag);
        return s;
    }

    bool Offer(SolutionPool& p, double obj, double tag = 0, bool screen = false) {
        return p.AddST(Make(obj, tag), model_.cons, model_.vars, 0, 0, 0, SolFoundGiven, screen);
    }

    static std::vector<double> Objs(const SolutionPool& p) {
        std::vector<double> v;
        for (int i = 0; i < p.GetSize(); ++i) v.push_back(p.GetObjST(i));
        return v;
    }
    static std::vector<long long> Ids(const SolutionPool& p) {
        std::vector<long long> v;
        for (int i = 0; i < p.GetSize(); ++i) v.push_back(p.GetSolIdST(i));
        return v;
    }

    Tools tools_{nullptr};
    SolTestModel model_;
};

TEST_F(SolutionPoolTest, NewPoolIsEmpty) {
    SolutionPool p(&tools_);
    EXPECT_EQ(p.GetSolStatus(), TvoSolStatUnk);
    EXPECT_EQ(p.GetSize(), 0);
    EXPECT_EQ(p.GetMaxSol(), 1);
    EXPECT_EQ(SolutionPoolTestPeer::NextSolId(p), 0);
    EXPECT_FALSE(SolutionPoolTestPeer::UseLocking(p));
    EXPECT_TRUE(p.IsCandidate(1e300));
    EXPECT_TRUE(p.IsCandidate(-1e300));
}

// With room for one, an offer replaces the kept solution only when better by more than 1e-12.
TEST_F(SolutionPoolTest, MaximumOneReplacesOnlyOnClearImprovement) {
    SolutionPool p(&tools_);
    ASSERT_TRUE(Offer(p, 10, 1));
    const auto oneCopy = SolBlocks(tools_);
    EXPECT_FALSE(Offer(p, 10, 2));          // equal objective, other values
    EXPECT_FALSE(Offer(p, 10 - 1e-13, 3));  // not more than 1e-12 below
    EXPECT_FALSE(Offer(p, 11, 4));
    {
        const Sol<double> worse = Make(11, 4);
        EXPECT_TRUE(p.Refuses(worse.GetXx(), 2, 11, false));
        EXPECT_FALSE(p.Refuses(worse.GetXx(), 2, 9, false));
    }
    EXPECT_EQ(p.GetSolutionST(0).GetXx()[1], 1);
    ASSERT_TRUE(Offer(p, 10 - 1e-11, 5));
    EXPECT_EQ(p.GetSize(), 1);
    EXPECT_EQ(p.GetSolutionST(0).GetXx()[1], 5);
    EXPECT_EQ(p.GetSolIdST(0), 1);
    EXPECT_EQ(SolBlocks(tools_), oneCopy);  // the replaced copy is gone
}

TEST_F(SolutionPoolTest, DuplicateScreen) {
    struct Case {
        double keptObj, keptTag;
        double obj, tag;
        bool taken;
    };
    const Case cases[] = {
        {100, 1, 102, 1 + 1e-6, false},   // within 3 % and within 1e-06
        {100, 1, 102, 1 + 1.5e-6, true},  // one value off by 1.5e-06
        {100, 1, 104, 1, true},           // more than 3 % apart (and worse): a new solution
        {100, 1, 97.5, 1, false},         // better, but within 3 %: still the same values
        {0.0005, 1, 0.0009, 1, false},    // both below 0.001: the values decide
        {0.0005, 1, 0.0009, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.keptObj << " vs " << c.obj << " tag " << c.tag);
        SolutionPool p(&tools_);
        p.SetMaxSol(5);
        ASSERT_TRUE(Offer(p, c.keptObj, c.keptTag, true));
        // The kept values but x1; the objective is moved through the objective constant.
        Sol<double> s = Make(c.keptObj, c.tag);
        // The question before an offer answers as the offer does.
        const double obj =
            SolutionPool::Objective(model_.cons, model_.vars, c.obj - c.keptObj, 1, s.GetXs(), 2, s.GetXx());
        EXPECT_DOUBLE_EQ(obj, c.obj);
        EXPECT_EQ(p.Refuses(s.GetXx(), 2, obj, true), !c.taken);
        EXPECT_EQ(p.AddST(s, model_.cons, model_.vars, c.obj - c.keptObj, 0, 0, SolFoundGiven, true),
                  c.taken);
        EXPECT_EQ(p.GetSize(), c.taken ? 2 : 1);
    }

    // Without the screen the same solution is taken twice, under two ids.
    SolutionPool p(&tools_);
    p.SetMaxSol(5);
    EXPECT_TRUE(Offer(p, 3, 1));
    EXPECT_TRUE(Offer(p, 3, 1));
    EXPECT_EQ(Ids(p), (std::vector<long long>{0, 1}));
}

// A solution without variables and the screen on is refused once an entry of close objective
// exists.
TEST_F(SolutionPoolTest, NoVariablesIsDuplicateOfCloseObjective) {
    SolTestModel none(tools_);
    SolutionPool p(&tools_);
    p.SetMaxSol(5);
    Sol<double> empty(&tools_);
    EXPECT_TRUE(p.AddST(empty, none.cons, none.vars, 7, 0, 0, SolFoundGiven, true));
    EXPECT_FALSE(p.AddST(empty, none.cons, none.vars, 7.1, 0, 0, SolFoundGiven, true));
    EXPECT_TRUE(p.AddST(empty, none.cons, none.vars, 8, 0, 0, SolFoundGiven, true));
}

// A long solution is the same only when every value is: one value off by more than the
// tolerance, or not a number, at any place (the values are compared in blocks) makes it a new one.
TEST_F(SolutionPoolTest, DuplicateScreenComparesEveryValue) {
    constexpr int kVars = 13;
    SolTestModel t(tools_);
    std::vector<SolTestItem> cols(kVars, Item(TvoBndFr, 0, 0, 0));
    cols[0].cost = 1;
    t.Build({Item(TvoBndFr, 0, 0, 0)}, cols, {std::vector<double>(kVars, 0.0)});
    Sol<double> kept(&tools_);
    kept.ExpandCons(1);
    kept.ExpandVars(kVars);
    for (int j = 0; j < kVars; ++j) SetVar(kept, j, TvoStaBa, 10.0 + j);
    SolutionPool p(&tools_);
    p.SetMaxSol(5);
    ASSERT_TRUE(p.AddST(kept, t.cons, t.vars, 0, 0, 0, SolFoundGiven, true));
    EXPECT_TRUE(p.Refuses(kept.GetXx(), kVars, 10, true));

    struct Case {
        double change;
        bool same;
    };
    const Case cases[] = {{5e-7, true}, {-5e-7, true}, {2e-6, false}, {-2e-6, false}, {NAN, false}};
    for (int at = 0; at < kVars; ++at) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "value " << at << " moved by " << c.change);
            std::vector<double> x(kept.GetXx(), kept.GetXx() + kVars);
            x[static_cast<std::size_t>(at)] =
                std::isnan(c.change) ? NAN : x[static_cast<std::size_t>(at)] + c.change;
            EXPECT_EQ(p.Refuses(x.data(), kVars, 10, true), c.same);
        }
    }
}

// The screen walks from the last entry and ends at the first one clearly below the offer.
TEST_F(SolutionPoolTest, ScreenEndsAtFirstClearlyLowerEntry) {
    SolutionPool p(&tools_);
    p.SetMaxSol(5);
    ASSERT_TRUE(Offer(p, 5, 1));
    ASSERT_TRUE(Offer(p, 6, 2));
    p.UpdateObjST(1, 1, false);  // out of order now: the last entry is clearly below 5
    EXPECT_TRUE(Offer(p, 5, 1, true));
    p.SortObjST();
    EXPECT_EQ(Objs(p), (std::vector<double>{1, 5, 5}));
    EXPECT_FALSE(Offer(p, 5, 1, true));  // sorted: the close entry is reached
}

// The stored objective is the constant plus the constraint and variable terms.
TEST_F(SolutionPoolTest, ObjectiveIncludesConstantAndConstraintTerms) {
    SolTestModel t(tools_);
    t.Build({Item(TvoBndFr, 0, 0, 2), Item(TvoBndFr, 0, 0, -1)}, {Item(TvoBndFr, 0, 0, 3)}, {{0}, {0}});
    Sol<double> s(&tools_);
    s.ExpandCons(2);
    s.ExpandVars(1);
    SetCons(s, 0, TvoStaBa, 1.5);
    SetCons(s, 1, TvoStaBa, 4.0);
    SetVar(s, 0, TvoStaBa, 2.0);
    SolutionPool p(&tools_);
    ASSERT_TRUE(p.AddST(s, t.cons, t.vars, 0.25, 11, 12, SolFoundRins, false));
    EXPECT_DOUBLE_EQ(p.GetObjST(0), 0.25 + 2 * 1.5 - 1 * 4 + 3 * 2);
    EXPECT_EQ(p.GetNodeIdST(0), 11);
    EXPECT_EQ(p.GetNodeProcessIdST(0), 12);
    EXPECT_EQ(p.GetFoundMethodST(0), SolFoundRins);
    // A full copy, status and rays included, on the pool's context.
    Sol<double>& copy = p.GetSolutionST(0);
    EXPECT_NE(&copy, &s);
    EXPECT_EQ(SolTestPeer::Context(copy), &tools_);
    EXPECT_EQ(copy.GetXs()[1], 4);
    EXPECT_TRUE(copy.IsDefined());
}

TEST_F(SolutionPoolTest, IdsGrowAcrossRemovalsAndRestartAfterClearing) {
    SolutionPool p(&tools_);
    p.SetMaxSol(5);
    for (double obj : {1.0, 2.0, 3.0}) ASSERT_TRUE(Offer(p, obj));
    EXPECT_EQ(Ids(p), (std::vector<long long>{0, 1, 2}));
    p.DelST(1);
    EXPECT_EQ(Ids(p), (std::vector<long long>{0, 2}));
    ASSERT_TRUE(Offer(p, 4));
    EXPECT_EQ(Ids(p), (std::vector<long long>{0, 2, 3}));

    // A bad position changes nothing.
    for (int bad : {-1, 3}) {
        EXPECT_EQ(test::ExcCodeOf([&] { p.DelST(bad); }), TvoRetPosBug);
        EXPECT_EQ(test::ExcCodeOf([&] { p.UpdateObjST(bad, 0, true); }), TvoRetPosBug);
    }
    EXPECT_EQ(Ids(p), (std::vector<long long>{0, 2, 3}));
    EXPECT_EQ(Objs(p), (std::vector<double>{1, 3, 4}));

    // Removing the first keeps the others in order.
    p.DelST(0);
    EXPECT_EQ(Objs(p), (std::vector<double>{3, 4}));

    p.SetSolStatus(TvoSolStatIntFeas);
    p.ClearST();
    EXPECT_EQ(p.GetSize(), 0);
    EXPECT_EQ(p.GetSolStatus(), TvoSolStatUnk);
    EXPECT_EQ(p.GetMaxSol(), 5);
    EXPECT_EQ(SolBlocks(tools_), 0);
    ASSERT_TRUE(Offer(p, 9));
    EXPECT_EQ(Ids(p), (std::vector<long long>{0}));
}

// A lowered maximum cuts the list only at the next admission, which may drop the offer itself.
TEST_F(SolutionPoolTest, LoweredMaximumCutsAtNextAdmission) {
    SolutionPool p(&tools_);
    p.SetMaxSol(5);
    for (double obj : {1.0, 2.0, 3.0, 4.0, 5.0}) ASSERT_TRUE(Offer(p, obj));
    p.SetMaxSol(2);
    EXPECT_EQ(p.GetSize(), 5);
    EXPECT_TRUE(Offer(p, 4.5));
    EXPECT_EQ(Objs(p), (std::vector<double>{1, 2}));
    EXPECT_EQ(Ids(p), (std::vector<long long>{0, 1}));
    EXPECT_TRUE(Offer(p, 0.5));
    EXPECT_EQ(Objs(p), (std::vector<double>{0.5, 1}));
}

// An entry admitted with the objective of others goes behind them, and a cut removes it first.
TEST_F(SolutionPoolTest, EqualObjectivesGoBehind) {
    SolutionPool p(&tools_);
    p.SetMaxSol(4);
    ASSERT_TRUE(Offer(p, 2, 1));
    ASSERT_TRUE(Offer(p, 1, 2));
    ASSERT_TRUE(Offer(p, 2, 3));
    ASSERT_TRUE(Offer(p, 1, 4));
    EXPECT_EQ(Ids(p), (std::vector<long long>{1, 3, 0, 2}));
    ASSERT_TRUE(Offer(p, 0, 5));
    EXPECT_EQ(Ids(p), (std::vector<long long>{4, 1, 3, 0}));
}

TEST_F(SolutionPoolTest, ObjectiveUpdates) {
    SolutionPool p(&tools_);
    p.SetMaxSol(3);
    for (double obj : {1.0, 2.0, 3.0}) ASSERT_TRUE(Offer(p, obj));
    p.UpdateObjST(0, 5, false);
    EXPECT_EQ(Objs(p), (std::vector<double>{5, 2, 3}));
    p.UpdateObjST(0, 5, true);  // unchanged: no sort either
    EXPECT_EQ(Objs(p), (std::vector<double>{5, 2, 3}));
    p.UpdateObjST(1, 2.5, true);
    EXPECT_EQ(Objs(p), (std::vector<double>{2.5, 3, 5}));
    EXPECT_EQ(Ids(p), (std::vector<long long>{1, 2, 0}));
    p.UpdateObjST(2, 0, false);
    p.SortObjST();
    EXPECT_EQ(Ids(p), (std::vector<long long>{0, 1, 2}));
}

// Contents, counters, maximum, locking switch and tolerances change places; every copy is rebuilt
// on the context of the pool that holds it.
TEST_F(SolutionPoolTest, SwapRebuildsOnEachContext) {
    Tools other(nullptr);
    {
        SolutionPool a(&tools_);
        SolutionPool b(&other);
        a.SetMaxSol(5);
        b.SetMaxSol(3);
        ASSERT_TRUE(Offer(a, 1, 1));
        ASSERT_TRUE(Offer(a, 2, 2));
        const auto blocksPerCopy = SolBlocks(tools_) / 2;
        SolutionPoolTestPeer::UseLocking(a) = true;
        SolutionPoolTestPeer::TolImprove(a) = 0.5;
        a.SetSolStatus(TvoSolStatIntFeas);

        a.SwapST(a);
        EXPECT_EQ(a.GetSize(), 2);

        a.Swap(b);
        EXPECT_EQ(a.GetSize(), 0);
        EXPECT_EQ(a.GetMaxSol(), 3);
        EXPECT_FALSE(SolutionPoolTestPeer::UseLocking(a));
        EXPECT_EQ(SolutionPoolTestPeer::TolImprove(a), 1e-12);
        ASSERT_EQ(b.GetSize(), 2);
        EXPECT_EQ(b.GetMaxSol(), 5);
        EXPECT_EQ(b.GetSolStatus(), TvoSolStatIntFeas);
        EXPECT_TRUE(SolutionPoolTestPeer::UseLocking(b));
        EXPECT_EQ(SolutionPoolTestPeer::TolImprove(b), 0.5);
        EXPECT_EQ(SolutionPoolTestPeer::Context(b), &other);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(SolTestPeer::Context(b.GetSolution(i)), &other);
            EXPECT_EQ(b.GetSolution(i).GetXx()[1], i + 1);
        }
        EXPECT_EQ(SolBlocks(tools_), 0);
        EXPECT_EQ(SolBlocks(other), 2 * blocksPerCopy);
        // The id counter travelled with the entries.
        Sol<double> s(&other);
        s.ExpandCons(1);
        s.ExpandVars(2);
        ASSERT_TRUE(b.Add(s, model_.cons, model_.vars, 0, 0, 0, SolFoundGiven, false));
        EXPECT_EQ(b.GetSolId(0), 2);
    }
    EXPECT_EQ(SolBlocks(other), 0);
}

}  // namespace
}  // namespace tvo

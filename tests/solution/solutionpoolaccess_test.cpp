// Solution pool: access by position and id, the offer test, pool-wide passes, row and column
// changes, and the locked forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "solution/sol.h"
#include "solution/soltestmodel.h"
#include "solution/soltestpeer.h"
#include "solution/solutionpool.h"
#include "solution/solutionpooltestpeer.h"
#include "tools/tools.h"

namespace tvo {
namespace {

// Runs a solution pool through its interface on one small model: one free row and two free
// columns, where only the first column adds to the objective. The fixture builds solutions of that
// shape with Make, and Offer hands them to a pool local to the test body, so a test states an
// objective and reads back what the pool kept. Pools keep their solutions in ascending order of
// objective, which is why expected values are written by position. A pool's maximum is raised
// before a second solution is offered, since the tests need room for several. The locking tests
// reach the private switch and the lock through SolutionPoolTestPeer.
class SolutionPoolAccessTest : public ::testing::Test {
protected:
    SolutionPoolAccessTest() : model_(tools_) {
        model_.Build({Item(TvoBndFr, 0, 0, 0)}, {Item(TvoBndFr, 0, 0, 1), Item(TvoBndFr, 0, 0, 0)}, {{0, 0}});
    }
    // Runs after the test body, whose local pools and solutions are gone by then, so a block still
    // counted on tools_ is one that was not given back.
    void TearDown() override { EXPECT_EQ(SolBlocks(tools_), 0); }

    // A solution of objective obj (its x0) with x1 = tag, duals 1 and 2, reduced costs 3 and 4.
    Sol<double> Make(Tools& tools, double obj, double tag = 0) {
        Sol<double> s(&tools);
        // The row and the columns must exist before SetCons and SetVar address them by index.
        s.ExpandCons(1);
        s.ExpandVars(2);
        SetCons(s, 0, TvoStaBa, 0.0, 2.0, 1.0);
        SetVar(s, 0, TvoStaBa, obj, 3.0);
        SetVar(s, 1, TvoStaBa, tag, 4.0);
        return s;
    }

    // Returns the pool's verdict. The 7 and 8 are the node id and node process id that the getters
    // give back later.
    bool Offer(SolutionPool& p, double obj, double tag = 0) {
        return p.Add(Make(tools_, obj, tag), model_.cons, model_.vars, 0, 7, 8, SolFoundDiving, true);
    }

    // Declared before model_, because members are constructed in this order and model_ takes
    // tools_ in its constructor; it is also destroyed after it.
    Tools tools_{nullptr};
    SolTestModel model_;
};

TEST_F(SolutionPoolAccessTest, GettersCheckThePosition) {
    SolutionPool p(&tools_);
    // The lambdas hold p by reference, so the same list serves the empty pool and, later, the
    // filled one.
    const std::vector<std::function<void(int)>> getters = {
        [&](int i) { p.GetObjST(i); },         [&](int i) { p.GetSolIdST(i); },
        [&](int i) { p.GetNodeIdST(i); },      [&](int i) { p.GetNodeProcessIdST(i); },
        [&](int i) { p.GetFoundMethodST(i); }, [&](int i) { p.GetSolutionST(i); },
        [&](int i) { p.GetObj(i); },           [&](int i) { p.GetSolId(i); },
        [&](int i) { p.GetNodeId(i); },        [&](int i) { p.GetNodeProcessId(i); },
        [&](int i) { p.GetFoundMethod(i); },   [&](int i) { p.GetSolution(i); },
        [&](int i) { p.ViewSolutionST(i); },   [&](int i) { p.ViewSolution(i); },
    };
    // In an empty pool even position 0 is out of range.
    for (std::size_t g = 0; g < getters.size(); ++g)
        EXPECT_EQ(test::ExcCodeOf([&] { getters[g](0); }), TvoRetPosBug) << g;
    p.SetMaxSol(2);
    ASSERT_TRUE(Offer(p, 1));
    ASSERT_TRUE(Offer(p, 2));
    // With two solutions the valid positions are 0 and 1, so -1 and 2 are the nearest failing
    // ones. The -1 expected for position 1 is what ExcCodeOf returns when nothing was raised.
    for (std::size_t g = 0; g < getters.size(); ++g) {
        EXPECT_EQ(test::ExcCodeOf([&] { getters[g](-1); }), TvoRetPosBug) << g;
        EXPECT_EQ(test::ExcCodeOf([&] { getters[g](2); }), TvoRetPosBug) << g;
        EXPECT_EQ(test::ExcCodeOf([&] { getters[g](1); }), -1) << g;
    }
    EXPECT_EQ(p.GetObj(1), 2);
    EXPECT_EQ(p.GetNodeId(1), 7);
    EXPECT_EQ(p.GetNodeProcessId(1), 8);
    EXPECT_EQ(p.GetFoundMethod(1), SolFoundDiving);
}

TEST_F(SolutionPoolAccessTest, MaximumSize) {
    SolutionPool p(&tools_);
    // A maximum below one is raised to one, so a pool can hold at least one solution.
    for (int n : {0, -5, 1}) {
        p.SetMaxSol(n);
        EXPECT_EQ(p.GetMaxSol(), 1) << n;
    }
    p.SetMaxSol(3);
    EXPECT_EQ(p.GetMaxSol(), 3);
}

TEST_F(SolutionPoolAccessTest, SearchById) {
    SolutionPool p(&tools_);
    EXPECT_FALSE(p.HasSolId(0));
    EXPECT_EQ(p.FindSolId(0), -1);
    p.SetMaxSol(3);
    // Offered out of order, so that ids and positions differ and a search that mixed them up would
    // fail.
    for (double obj : {3.0, 1.0, 2.0}) ASSERT_TRUE(Offer(p, obj));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(p.FindSolId(p.GetSolId(k)), k);
        EXPECT_TRUE(p.HasSolId(p.GetSolId(k)));
    }
    // Read before the deletion, because afterwards position 0 belongs to the next solution, which
    // keeps its own id.
    const long long gone = p.GetSolId(0);
    p.Del(0);
    EXPECT_EQ(p.FindSolId(gone), -1);
    EXPECT_FALSE(p.HasSolId(gone));
}

TEST_F(SolutionPoolAccessTest, OfferTest) {
    SolutionPool p(&tools_);
    p.SetMaxSol(2);
    ASSERT_TRUE(Offer(p, 5));
    ASSERT_TRUE(Offer(p, 10));
    // The full pool holds 5 and 10, so a newcomer has to beat 10. Equality is not enough, and
    // neither is a gain of 1e-13, which falls within the tolerance.
    EXPECT_TRUE(p.IsCandidate(9.5));
    EXPECT_FALSE(p.IsCandidate(10));
    EXPECT_FALSE(p.IsCandidate(10.5));
    EXPECT_FALSE(p.IsCandidate(10 - 1e-13));
    // With a free place the worst objective is no longer a limit, and 10.5 is welcome.
    p.SetMaxSol(3);
    EXPECT_TRUE(p.IsCandidate(10.5));
}

// A caller that kept an outcome relies on the generation: every change, and every hand-out of a
// writable solution, gives a new number; reading leaves it.
TEST_F(SolutionPoolAccessTest, GenerationMovesWithEveryChangeOnly) {
    SolutionPool p(&tools_);
    SolutionPool other(&tools_);
    p.SetMaxSol(3);
    ASSERT_TRUE(Offer(p, 3));
    ASSERT_TRUE(Offer(p, 1));
    struct Case {
        const char* what;
        std::function<void()> step;
        bool changes;
    };
    const double x[] = {1.0, 0.0};
    // The steps run in order on the same pool, so each depends on those before it. The refused
    // offer repeats the pooled solution of objective 1, and the second update writes the 0.5
    // already there. The sort finds 0.5, 2, 3 in order and still counts as a change. The swap
    // brings in the empty pool, so the clear has nothing to remove and yet must move the number.
    const std::vector<Case> cases = {
        {"reads",
         [&] {
             p.GetObj(0);
             p.GetSolId(1);
             p.HasSolId(0);
             p.ViewSolution(0);
             p.Refuses(x, 2, 1.0, true);
             p.IsCandidate(0.5);
         },
         false},
        {"refused offer", [&] { Offer(p, 1); }, false},
        {"taken offer", [&] { Offer(p, 2); }, true},
        {"writable solution", [&] { p.GetSolution(0); }, true},
        {"objective update", [&] { p.UpdateObj(0, 0.5, false); }, true},
        {"unchanged objective", [&] { p.UpdateObj(0, 0.5, false); }, false},
        {"sort", [&] { p.SortObj(); }, true},
        {"maximum", [&] { p.SetMaxSol(4); }, true},
        {"status", [&] { p.SetSolStatus(TvoSolStatIntFeas); }, true},
        {"maximization", [&] { p.Maximization(); }, true},
        {"divide", [&] { p.DivideObj(2); }, true},
        {"rows", [&] { p.ExpandCons(1); }, true},
        {"delete", [&] { p.Del(0); }, true},
        {"swap", [&] { p.Swap(other); }, true},
        {"clear", [&] { p.Clear(); }, true},
    };
    for (const Case& c : cases) {
        // Read anew for each step, so a change made by an earlier step is not charged to this one.
        const unsigned long long before = p.GetGeneration();
        c.step();
        EXPECT_EQ(p.GetGeneration() != before, c.changes) << c.what;
    }
    // Two pools never share a number.
    EXPECT_NE(SolutionPool(&tools_).GetGeneration(), SolutionPool(&tools_).GetGeneration());
}

TEST_F(SolutionPoolAccessTest, PoolWidePasses) {
    SolutionPool p(&tools_);
    // On an empty pool these passes leave nothing behind: the offers of 4 and 6 below are neither
    // divided nor negated by them.
    p.Maximization();
    p.DivideObj(2);
    p.SetMaxSol(2);
    ASSERT_TRUE(Offer(p, 4));
    ASSERT_TRUE(Offer(p, 6));
    // Only the stored objectives are divided, 4 to 2 and 6 to 3. The solution keeps x0 = 4, and
    // its reduced cost of 4 is not halved either, as the -4 below shows.
    p.DivideObj(2);
    EXPECT_EQ(p.GetObj(0), 2);
    EXPECT_EQ(p.GetObj(1), 3);
    EXPECT_EQ(p.GetSolution(0).GetXx()[0], 4);

    // Flips the signs of duals and reduced costs but leaves column values and stored objectives
    // alone.
    p.Maximization();
    for (int i = 0; i < 2; ++i) {
        const Sol<double>& s = p.GetSolution(i);
        EXPECT_EQ(s.GetDualCons()[0], -1);
        EXPECT_EQ(s.GetY()[0], -2);
        EXPECT_EQ(s.GetRc()[1], -4);
        EXPECT_EQ(s.GetXx()[0], 4 + 2 * i);
    }
    EXPECT_EQ(p.GetObj(0), 2);

    // The reference is the pooled solution itself; the stored objective stays.
    p.GetSolution(1).ModifyXx()[0] = 100;
    EXPECT_EQ(p.GetSolutionST(1).GetXx()[0], 100);
    EXPECT_EQ(p.GetObj(1), 3);
}

// Every row and column change resets the statuses (dropping rays) and then resizes each solution.
TEST_F(SolutionPoolAccessTest, RowAndColumnChanges) {
    struct Case {
        const char* name;
        std::function<void(SolutionPool&)> change;
        // Rows and columns expected after the change, starting from 1 and 2. The expansions take
        // the number to add, so ExpandVars(3) gives 2 + 3 = 5.
        int m, n;
    };
    const int first[] = {0};
    const int second[] = {1};
    const Case cases[] = {
        {"ExpandCons", [](SolutionPool& p) { p.ExpandCons(2); }, 3, 2},
        {"DeleteCons", [](SolutionPool& p) { p.DeleteCons(1); }, 0, 2},
        {"DeleteConsFromTo", [](SolutionPool& p) { p.DeleteConsFromTo(0, 1); }, 0, 2},
        {"DeleteConsIdx", [&](SolutionPool& p) { p.DeleteConsIdx(1, first); }, 0, 2},
        {"ExpandVars", [](SolutionPool& p) { p.ExpandVars(3); }, 1, 5},
        {"DeleteVars", [](SolutionPool& p) { p.DeleteVars(1); }, 1, 1},
        {"DeleteVarsFromTo", [](SolutionPool& p) { p.DeleteVarsFromTo(0, 2); }, 1, 0},
        {"DeleteVarsIdx", [&](SolutionPool& p) { p.DeleteVarsIdx(1, second); }, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolutionPool p(&tools_);
        c.change(p);  // an empty pool: only the status
        p.SetMaxSol(2);
        p.SetSolStatus(TvoSolStatIntFeas);
        ASSERT_TRUE(Offer(p, 1, 10));
        ASSERT_TRUE(Offer(p, 2, 20));
        // Gives each solution a status other than unknown, so that the reset can be seen on the
        // solutions as well as on the pool.
        for (int i = 0; i < 2; ++i) p.GetSolution(i).SetSolStatus(TvoSolStatPrimInf);
        c.change(p);
        EXPECT_EQ(p.GetSolStatus(), TvoSolStatUnk);
        for (int i = 0; i < 2; ++i) {
            Sol<double>& s = p.GetSolution(i);
            EXPECT_EQ(s.GetSolStatus(), TvoSolStatUnk);
            // Capacity is checked rather than size, because the storage must be given back and not
            // merely emptied.
            EXPECT_EQ(SolTestPeer::RayCons1(s).capacity(), 0u);
            EXPECT_EQ(SolTestPeer::RayVars2(s).capacity(), 0u);
            EXPECT_EQ(s.GetNumCons(), c.m);
            EXPECT_EQ(s.GetNumVars(), c.n);
            // Stored objectives are not recomputed: they stay 1 and 2 even where x0, which
            // produced them, was deleted.
            EXPECT_EQ(p.GetObj(i), i + 1);
        }
    }
    SolutionPool p(&tools_);
    p.SetSolStatus(TvoSolStatIntFeas);
    p.ExpandVars(1);
    EXPECT_EQ(p.GetSolStatus(), TvoSolStatUnk);
    EXPECT_EQ(p.GetSize(), 0);
}

// With the lock switched on every wrapper runs under it and leaves it free, also on failure.
TEST_F(SolutionPoolAccessTest, LockedFormsReleaseTheLock) {
    SolutionPool p(&tools_);
    SolutionPoolTestPeer::UseLocking(p) = true;
    p.SetMaxSol(3);
    ASSERT_TRUE(Offer(p, 3));
    ASSERT_TRUE(Offer(p, 1));
    ASSERT_TRUE(Offer(p, 2));
    // The pool holds 1, 2, 3, and its first entry becomes 4, giving 2, 3, 4. Id 0 went to the
    // first offer, of objective 3, which now stands at position 1, as FindSolId confirms below.
    p.UpdateObj(0, 4, true);
    p.SortObj();
    EXPECT_EQ(p.GetObj(2), 4);
    EXPECT_TRUE(p.IsCandidate(0));
    p.SetSolStatus(TvoSolStatIntFeas);
    EXPECT_EQ(p.GetSolStatus(), TvoSolStatIntFeas);
    EXPECT_EQ(p.GetSize(), 3);
    EXPECT_EQ(p.FindSolId(0), 1);
    p.Maximization();
    p.DivideObj(1);
    p.ExpandCons(1);
    p.Del(0);
    EXPECT_TRUE(SolutionPoolTestPeer::LockIsFree(p));
    // These calls raise while locking is on; the check after them would find the lock taken if an
    // exception left it held.
    EXPECT_EQ(test::ExcCodeOf([&] { p.Del(5); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { p.GetObj(5); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { p.UpdateObj(-1, 0, false); }), TvoRetPosBug);
    EXPECT_TRUE(SolutionPoolTestPeer::LockIsFree(p));
    p.Clear();
    EXPECT_EQ(p.GetSize(), 0);
    EXPECT_TRUE(SolutionPoolTestPeer::LockIsFree(p));
}

// Several threads offer and read at once; the pool ends with the best solutions offered, each
// under its own id. Each thread builds its offers on a context of its own.
TEST_F(SolutionPoolAccessTest, ConcurrentOffersUnderTheLock) {
    constexpr int kThreads = 4;
    constexpr int kOffers = 50;
    constexpr int kMax = 8;
    SolutionPool p(&tools_);
    SolutionPoolTestPeer::UseLocking(p) = true;
    p.SetMaxSol(kMax);
    // Threads count failures here, and the expectation is made once they have joined.
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            Tools own(nullptr);
            for (int k = 0; k < kOffers; ++k) {
                // Thread t offers 196 + t first and t last, so the 200 offers cover 0 to 199 once
                // each and the best eight are 0 to 7.
                const double obj = (kOffers - 1 - k) * kThreads + t;  // all distinct, improving
                Sol<double> s = Make(own, obj);
                p.Add(s, model_.cons, model_.vars, 0, t, k, SolFoundNodeLp, true);
                // Other threads may act between these calls, so only what holds at any moment is
                // tested: the pool is never empty after this thread's first offer, and its best is
                // no worse than the objective just offered.
                if (p.GetSize() < 1 || p.GetSize() > kMax) ++bad;
                if (p.GetObj(0) > obj) ++bad;
                p.IsCandidate(obj);
                p.FindSolId(k);
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(bad.load(), 0);
    ASSERT_EQ(p.GetSize(), kMax);
    std::vector<long long> ids;
    for (int i = 0; i < kMax; ++i) {
        EXPECT_EQ(p.GetObj(i), i);
        EXPECT_EQ(p.GetSolution(i).GetXx()[0], i);
        // The thread's own context is gone by now, so a kept solution must live on the pool's
        // context.
        EXPECT_EQ(SolTestPeer::Context(p.GetSolution(i)), &tools_);
        ids.push_back(p.GetSolId(i));
    }
    // Sorting puts equal ids side by side, which std::unique needs to find a duplicate.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
    EXPECT_TRUE(SolutionPoolTestPeer::LockIsFree(p));
}

}  // namespace
}  // namespace tvo

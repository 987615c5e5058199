// The primal round of a linear problem: the bound reduction with its pass over the costs sharpens
// the activity bounds of the implied free row tests, and records no bound of its own; the implied
// free column singletons read the kept sums, not the sharpened ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "presolvefixture.h"

namespace tvo {
namespace {

class PrimalPhaseTest : public ::testing::Test, public PresolveProblem {
protected:
    void Load(const std::vector<LpItem>& r, const std::vector<LpItem>& c, const Dense& a) {
        Build(r, c, a);
        InternPresolve& p = Make();
        PublishAsGiven(p);
        p.SaveOrigData();
        work = MakeWorkWithSums();
    }
    void RunPrimalPhase() {
        int tightened = -1;
        int strengthened = -1;
        presolve->PrimalPhase(*work, presolve->stats_, true, false, false, tightened, strengthened, false);
        EXPECT_EQ(0, tightened);
        EXPECT_EQ(0, strengthened);
    }
    bool Stacked(int type) const {
        const std::vector<int> t = StackTypes();
        return std::find(t.begin(), t.end(), type) != t.end();
    }

    std::unique_ptr<PresolveWorkWrapper> work;
};

// r: x + w <= 5, p: 1 <= x + y <= 50.5 over x in [0, 50] (no cost), y, w in [0, 1] (y of cost 1).
// Raising x costs nothing and keeps both rows until x = 4 (r with w at 1): the pass gives x >= 4,
// and with x <= 5 from r, p's activity lies in [4, 6] and p is freed. From the rows alone x stays
// at 0 and p keeps its lower side. (p's upper side never tightens x, so no side of p is marked.)
TEST_F(PrimalPhaseTest, ColumnPassBoundFreesARowItAloneMakesRedundant) {
    Load({{TvoBndUp, 0.0, 5.0, 0.0}, {TvoBndRa, 1.0, 50.5, 0.0}},
         {{TvoBndRa, 0.0, 50.0, 0.0}, {TvoBndRa, 0.0, 1.0, 1.0}, {TvoBndRa, 0.0, 1.0, 0.0}},
         {{1.0, 0.0, 1.0}, {1.0, 1.0, 0.0}});
    RunPrimalPhase();
    EXPECT_EQ(TvoSolStatUnk, presolve->status_);
    EXPECT_EQ(TvoBndFr, cons.GetKeys()[1]);
    EXPECT_EQ(TvoBndUp, cons.GetKeys()[0]) << "r's upper side gave x <= 5";
    // A linear problem keeps its bounds: the pass's x >= 4 holds for some optimum only. (Its upper
    // bound goes: with p freed, x is a column singleton of r, which implies x <= 5.)
    EXPECT_TRUE(vars.GetKeys()[0] == TvoBndLo || vars.GetKeys()[0] == TvoBndRa);
    EXPECT_EQ(0.0, vars.GetLos()[0]);
    EXPECT_FALSE(Stacked(ActTightBounds));
}

// q: xk + w <= 5, r: 1 <= xj + xk <= 100 over xk free (cost -1), xj in [0, 200] (cost -2), w in
// [0, 1]; the optimum is -300 at xk = -100, xj = 200. The pass gives xk >= -100 from r with xj at
// 200, and with it r would imply xj <= 200: dropping that bound leaves xk free to fall and xj to
// grow along r, unbounded. The singleton test reads the kept sums, where xk is free.
TEST_F(PrimalPhaseTest, SingletonKeepsTheBoundTheColumnPassLeansOn) {
    Load({{TvoBndUp, 0.0, 5.0, 0.0}, {TvoBndRa, 1.0, 100.0, 0.0}},
         {{TvoBndFr, 0.0, 0.0, -1.0}, {TvoBndRa, 0.0, 200.0, -2.0}, {TvoBndRa, 0.0, 1.0, 0.0}},
         {{1.0, 0.0, 1.0}, {1.0, 1.0, 0.0}});
    RunPrimalPhase();
    EXPECT_EQ(TvoSolStatUnk, presolve->status_);
    EXPECT_EQ(TvoBndRa, vars.GetKeys()[1]);
    EXPECT_EQ(200.0, vars.GetUps()[1]);
    EXPECT_FALSE(Stacked(ActImpliedFreeVar));
    EXPECT_FALSE(Stacked(ActImpliedBndVar));
}

}  // namespace
}  // namespace tvo

// The primal round of a linear problem: the bound reduction with its pass over the costs sharpens
// the activity bounds of the implied free row tests, and records no bound of its own; the implied
// free column singletons read the kept sums, not the sharpened ones. In a MIP the round keeps the
// derived bounds, and a continuous column they close to a near-fixed range keeps its own where
// fixing it would move a row beyond the tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "presolve/presolveelementary.h"
#include "presolvemipfixture.h"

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

class MipPrimalPhaseTest : public ::testing::Test, public MipPresolveProblem {
protected:
    // Whether the working problem keeps the point: every column the round fixed is fixed at the
    // point's value, every column still in a row lies within its bounds, and every row's activity
    // over those columns within its sides (a fixed column's share has gone into the sides).
    bool Keeps(const std::vector<double>& x) const {
        const InternPresolve& p = *presolve;
        auto within = [&](char key, double lo, double up, double v) {
            const double t = p.tolPrim_ * std::max(1.0, std::fabs(v));
            return !(HasLoBound(key) && v < lo - t) && !(HasUpBound(key) && v > up + t);
        };
        for (const PresolveAction* a : p.stack_) {
            if (a->type != ActFixVariable) continue;
            const PresolveFixVariable& fix = *static_cast<const PresolveFixVariable*>(a);
            const double v = fix.FixedValue();
            if (!within(TvoBndFx, v, v, x[static_cast<std::size_t>(fix.col)])) return false;
        }
        for (int j = 0; j < n; ++j)
            if (work->varsCount_[j] > 0 && !within(vars.GetKeys()[j], vars.GetLos()[j], vars.GetUps()[j],
                                                   x[static_cast<std::size_t>(j)]))
                return false;
        for (int i = 0; i < m; ++i) {
            if (cons.GetKeys()[i] == TvoBndFr) continue;
            double act = 0.0;
            const int len = p.matrixT_->GetVecLen(i);
            const int* idx = p.matrixT_->GetVecIdx(i);
            const double* val = p.matrixT_->GetVecVal(i);
            for (int t = 0; t < len; ++t)
                if (work->varsCount_[idx[t]] > 0) act += val[t] * x[static_cast<std::size_t>(idx[t])];
            if (!within(cons.GetKeys()[i], cons.GetLos()[i], cons.GetUps()[i], act)) return false;
        }
        return true;
    }
};

// min y + x + w over r: 1e7 y + x >= 1e8 and s: w - y >= -5, y continuous in [10 - 5e-7, 100], x
// integer in 0..5, w continuous in [0, 100]. Along r, y = 10 - x / 1e7 and w = y - 5: the
// objective is 15 + x (1 - 2e-7), least at x = 0 only. The pass over the costs gives y <= 10 (x
// at 0), a range narrower than the tolerance, but fixing y at either end moves r by up to 5, the
// whole of x's range: fixed at its lower end, y would leave r to force x = 5.
TEST_F(MipPrimalPhaseTest, NearFixedRangeOfALargeEntryKeepsTheOptimum) {
    SetUpMip({{TvoBndLo, 1e8, 0.0, 0.0}, {TvoBndLo, -5.0, 0.0, 0.0}},
             {{TvoBndRa, 10.0 - 5e-7, 100.0, 1.0}, {TvoBndRa, 0.0, 5.0, 1.0}, {TvoBndRa, 0.0, 100.0, 1.0}},
             {{1e7, 1.0, 0.0}, {-1.0, 0.0, 1.0}}, {TvoVarTypeCont, TvoVarTypeInt, TvoVarTypeCont}, false);
    const std::vector<double> optimum = {10.0, 0.0, 5.0};
    ASSERT_TRUE(Keeps(optimum));
    int tightened = 0;
    int strengthened = 0;
    presolve->PrimalPhase(*work, presolve->stats_, true, false, false, tightened, strengthened, false);
    EXPECT_EQ(TvoSolStatUnk, presolve->status_);
    EXPECT_TRUE(Keeps(optimum)) << "the optimum y = 10, x = 0, w = 5 was cut off";
}

}  // namespace
}  // namespace tvo

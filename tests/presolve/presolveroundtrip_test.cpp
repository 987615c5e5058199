// The elementary reductions on seeded random LPs: fixings, free rows, tightenings to implied
// bounds, empty items and compression, solved and postsolved back to the solve without presolve.
#include "presolveroundtrip.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace tvo {
namespace {

// Tightens every column bound that a row implies more tightly, and every row side that its
// activity bounds make redundant: valid reductions that leave the optimum alone.
void TightenImplied(InternPresolve& p, PresolveWorkWrapper& w) {
    const int m = p.numCons_, n = p.numVars_;
    std::vector<long double> minF(static_cast<std::size_t>(m)), maxF(minF), lo(static_cast<std::size_t>(n)),
        up(lo);
    std::vector<int> minI(static_cast<std::size_t>(m)), maxI(minI), loS(static_cast<std::size_t>(n)),
        upS(loS);
    p.CalcPrimalImpliedVars(minF.data(), maxF.data(), minI.data(), maxI.data(), lo.data(), up.data(),
                            loS.data(), upS.data(), -1, w);
    const RowColData& v = *p.vars_;
    for (int j = 0; j < n; ++j) {
        const char key = v.GetKeys()[j];
        if (key == TvoBndFx) continue;
        double newLo = v.GetLos()[j], newUp = v.GetUps()[j];
        bool hasLo = HasLoBound(key), hasUp = HasUpBound(key), change = false;
        if (loS[static_cast<std::size_t>(j)] >= 0 &&
            (!hasLo || lo[static_cast<std::size_t>(j)] > newLo + 1e-6)) {
            newLo = static_cast<double>(lo[static_cast<std::size_t>(j)]);
            hasLo = change = true;
        }
        if (upS[static_cast<std::size_t>(j)] >= 0 &&
            (!hasUp || up[static_cast<std::size_t>(j)] < newUp - 1e-6)) {
            newUp = static_cast<double>(up[static_cast<std::size_t>(j)]);
            hasUp = change = true;
        }
        if (!change || (hasLo && hasUp && newUp < newLo)) continue;
        const char newKey = hasLo && hasUp ? TvoBndRa : hasLo ? TvoBndLo : TvoBndUp;
        PresolveTightBounds* t = p.TakeAction<PresolveTightBounds>();
        t->Presolve(j, newKey, newLo, newUp, false, p.stats_, w, true);
        p.PushAction(t);
        // A range that closed is removed at once, as the caller of a tightening does: until then
        // the column's entries would count as active.
        if (v.GetKeys()[j] == TvoBndFx) {
            PresolveFixVariable* f = p.TakeAction<PresolveFixVariable>();
            f->Presolve(j, p.stats_, w, true, true, TvoBndFx, v.GetLos()[j], v.GetUps()[j], true, false,
                        false);
            p.PushAction(f);
        }
        CheckPresolveWork(w, p.stats_, true);
    }
    // A row side the activity can never reach drops out.
    const RowColData& c = *p.cons_;
    for (int i = 0; i < m; ++i) {
        const char key = c.GetKeys()[i];
        if (key != TvoBndRa) continue;
        const bool loRedundant = w.actMinInf_[i] == 0 && w.actMin_[i] >= c.GetLos()[i];
        const bool upRedundant = w.actMaxInf_[i] == 0 && w.actMax_[i] <= c.GetUps()[i];
        if (loRedundant == upRedundant) continue;
        PresolveTightBounds* t = p.TakeAction<PresolveTightBounds>();
        t->Presolve(i, loRedundant ? TvoBndUp : TvoBndLo, c.GetLos()[i], c.GetUps()[i], true, p.stats_, w,
                    true);
        PushChecked(p, w, t);
    }
}

TEST(PresolveRoundTrip, RandomLpsReachTheOptimumWithoutPresolve) {
    std::mt19937 rng(36);
    int solved = 0, delCons = 0, delVars = 0, records = 0;
    for (int trial = 0; trial < 40; ++trial) {
        const int m = 1 + static_cast<int>(rng() % 30), n = 1 + static_cast<int>(rng() % 30);
        const PlainLp lp = RandomLp(rng, m, n);
        if (SolvePlain(lp).status != TvoSolStatOpt) continue;
        SCOPED_TRACE(trial);
        RoundTrip rt(lp, trial % 2 == 1);
        rt.Apply(FixFixed);
        rt.Apply(FreeRows);
        rt.Apply(TightenImplied);
        rt.Apply(EmptyItems);
        ASSERT_TRUE(rt.presolve->IsUndecided());
        rt.Apply(FixNewlyFixed);
        const PresolveCompress& c = rt.Compress();
        delCons += c.numDelCons;
        delVars += c.numDelVars;
        records += static_cast<int>(rt.presolve->stack_.size());
        rt.SolveAndCheck();
        ++solved;
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GE(solved, 20);
    // The trials did reduce: rows and columns left, and many records were undone.
    EXPECT_GT(delCons, 2 * solved);
    EXPECT_GT(delVars, 2 * solved);
    EXPECT_GT(records, 5 * solved);
}

}  // namespace
}  // namespace tvo

// Duplicate column singletons: the stuffing of one row side on plain arrays, the driver step over
// the rows of the singletons, and round trips on random LPs with many singletons per row.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "presolve/presolvedupsingletons.h"
#include "presolvefixture.h"
#include "presolveroundtrip.h"

namespace tvo {
namespace {

// One row side a·x <= b as the stuffing sees it.
struct StuffEntry {
    int kind;
    double a, c;
    char key;
    double lo, up;
};

struct StuffResult {
    std::vector<char> key;
    std::vector<double> lo, up;
    std::vector<int> counts;
    int changes = 0;
    bool infeasible = false;
};

StuffResult Stuff(const std::vector<StuffEntry>& e, double b, bool isMip) {
    Tools tools(nullptr);
    const int n = static_cast<int>(e.size());
    tools.GetMem()->SetSize(1, static_cast<unsigned long>(n), static_cast<unsigned long>(n + 1));
    std::vector<int> kind, col, counts(e.size());
    std::vector<double> obj, lo, up, coef;
    StuffResult r;
    for (const StuffEntry& x : e) {
        kind.push_back(x.kind);
        coef.push_back(x.a);
        obj.push_back(x.c);
        r.key.push_back(x.key);
        lo.push_back(x.lo);
        up.push_back(x.up);
        col.push_back(static_cast<int>(col.size()));
    }
    DoPrimalDualSingletonStuffing(tools, 0.0, b, kind.data(), obj.data(), r.key.data(), lo.data(), up.data(),
                                  n, col.data(), coef.data(), r.changes, counts.data(), r.infeasible, isMip,
                                  1e-12, 1e-6, 1e-6);
    // Costs and coefficients come back as they went in, whatever was mirrored.
    for (int k = 0; k < n; ++k) {
        EXPECT_EQ(e[static_cast<std::size_t>(k)].c, obj[static_cast<std::size_t>(k)]) << k;
        EXPECT_EQ(e[static_cast<std::size_t>(k)].a, coef[static_cast<std::size_t>(k)]) << k;
    }
    r.lo = lo;
    r.up = up;
    r.counts = counts;
    return r;
}

const StuffEntry kOther01{0, 1.0, 0.0, TvoBndRa, 0.0, 1.0};  // a column with more entries, in [0, 1]

TEST(DupSingletonStuffing, CheapestFillFirstThenTheRowDecides) {
    // x1 + x2 + y <= 10: x2 (cost -2) and x1 (cost -1) both fit at 4 (1 + 4 + 4 <= 10).
    StuffResult r = Stuff({{1, 1.0, -1.0, TvoBndRa, 0.0, 4.0}, {1, 1.0, -2.0, TvoBndRa, 0.0, 4.0}, kOther01},
                          10.0, false);
    EXPECT_EQ(TvoBndFx, r.key[0]);
    EXPECT_EQ(4.0, r.lo[0]);
    EXPECT_EQ(TvoBndFx, r.key[1]);
    EXPECT_EQ(4.0, r.up[1]);
    EXPECT_EQ(TvoBndRa, r.key[2]);
    EXPECT_EQ(2, r.changes);

    // b = 6: x2 (the better ratio) fits at 4 and goes first; x1 then neither fits nor is crowded out.
    r = Stuff({{1, 1.0, -1.0, TvoBndRa, 0.0, 4.0}, {1, 1.0, -2.0, TvoBndRa, 0.0, 4.0}, kOther01}, 6.0, false);
    EXPECT_EQ(TvoBndRa, r.key[0]);
    EXPECT_EQ(TvoBndFx, r.key[1]);
    EXPECT_EQ(4.0, r.lo[1]);

    // A full row (y at least 5 in x + y <= 5): the singleton stays at its lower bound.
    r = Stuff({{1, 1.0, -1.0, TvoBndRa, 0.0, 4.0}, {0, 1.0, 0.0, TvoBndRa, 5.0, 6.0}}, 5.0, false);
    EXPECT_EQ(TvoBndFx, r.key[0]);
    EXPECT_EQ(0.0, r.up[0]);
}

TEST(DupSingletonStuffing, MirroredCandidateIsFixedAtItsMirroredBound) {
    // -x + y <= b with y in [1, 1] and x in [-4, 0] at cost +1: mirrored, x -> -x fills the row at a
    // gain. With b = 6 the whole range fits and x goes to -4; with b = 3 it neither fits whole nor
    // is crowded out, so it stays.
    StuffResult r =
        Stuff({{1, -1.0, 1.0, TvoBndRa, -4.0, 0.0}, {0, 1.0, 0.0, TvoBndRa, 1.0, 1.0}}, 6.0, false);
    EXPECT_EQ(TvoBndFx, r.key[0]);
    EXPECT_EQ(-4.0, r.lo[0]);
    EXPECT_EQ(-4.0, r.up[0]);
    r = Stuff({{1, -1.0, 1.0, TvoBndRa, -4.0, 0.0}, {0, 1.0, 0.0, TvoBndRa, 1.0, 1.0}}, 3.0, false);
    EXPECT_EQ(TvoBndRa, r.key[0]);
    EXPECT_EQ(-4.0, r.lo[0]);
    EXPECT_EQ(0.0, r.up[0]);
}

TEST(DupSingletonStuffing, CandidatesNeedTheirBoundsAndCosts) {
    struct Case {
        const char* name;
        StuffEntry x;
    };
    const Case cases[] = {
        {"negative lower bound", {1, 1.0, -1.0, TvoBndRa, -1.0, 4.0}},
        {"lower bound at 1e10", {1, 1.0, -1.0, TvoBndRa, 1e10, 2e10}},
        {"cost within the dual tolerance", {1, 1.0, -1e-7, TvoBndRa, 0.0, 4.0}},
        {"integral singleton", {-1, 1.0, -1.0, TvoBndRa, 0.0, 4.0}},
        // Read as negative, 5e-13 would make x a loosening candidate fixed at its lower bound.
        {"tiny positive entry in the second phase", {1, 5e-13, 1.0, TvoBndRa, 0.0, 5.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StuffResult r = Stuff({c.x, kOther01}, 10.0, false);
        EXPECT_EQ(0, r.changes);
        EXPECT_EQ(TvoBndRa, r.key[0]);
        EXPECT_EQ(c.x.lo, r.lo[0]);
        EXPECT_EQ(c.x.up, r.up[0]);
    }
}

TEST(DupSingletonStuffing, ImpliedUpperBoundOnlyForMip) {
    // x + y <= 10 with y in [1, 1] and x without an upper bound at cost -1.
    const std::vector<StuffEntry> e = {{1, 1.0, -1.0, TvoBndLo, 0.0, 0.0}, {0, 1.0, 0.0, TvoBndRa, 1.0, 1.0}};
    StuffResult lp = Stuff(e, 10.0, false);
    EXPECT_EQ(0, lp.changes);
    EXPECT_EQ(TvoBndLo, lp.key[0]);
    StuffResult mip = Stuff(e, 10.0, true);
    EXPECT_EQ(TvoBndFx, mip.key[0]);
    EXPECT_EQ(9.0, mip.lo[0]);
    EXPECT_EQ(9.0, mip.up[0]);
    // An implied bound below the lower bound: infeasible.
    StuffResult bad =
        Stuff({{1, 1.0, -1.0, TvoBndLo, 12.0, 0.0}, {0, 1.0, 0.0, TvoBndRa, 1.0, 1.0}}, 10.0, true);
    EXPECT_TRUE(bad.infeasible);
    // A cheaper fill (z in [0, 12] at cost -2) that would overflow the row at its top leaves x no
    // room: x stays at its lower bound, and the row itself is feasible.
    StuffResult crowded = Stuff({{1, 1.0, -2.0, TvoBndRa, 0.0, 12.0},
                                 {1, 1.0, -1.0, TvoBndLo, 0.0, 0.0},
                                 {0, 1.0, 0.0, TvoBndRa, 1.0, 1.0}},
                                10.0, true);
    EXPECT_FALSE(crowded.infeasible);
    EXPECT_EQ(TvoBndRa, crowded.key[0]);
    EXPECT_EQ(TvoBndFx, crowded.key[1]);
    EXPECT_EQ(0.0, crowded.lo[1]);
    EXPECT_EQ(0.0, crowded.up[1]);
}

TEST(DupSingletonStuffing, FullRowLeavesLaterColumnsAtTheirLowerBounds) {
    // x + y <= 10 (a MIP) with y the cheaper fill at cost -2 and x at cost -1 without an upper
    // bound: a feasible row, so never infeasible, and x keeps its lower bound.
    struct Case {
        const char* name;
        StuffEntry y;
        double xLo;
        char yKey;
        double yLo, yUp;
    };
    const Case cases[] = {
        // y in [4, 6] and x >= 6 fill the row at their lower bounds: y is fixed there and x too.
        {"row full at the lower bounds", {1, 1.0, -2.0, TvoBndRa, 4.0, 6.0}, 6.0, TvoBndFx, 4.0, 4.0},
        // y in [0, 12] would overfill the row at its upper bound; x is only crowded out by y.
        {"cheaper column would overfill", {1, 1.0, -2.0, TvoBndRa, 0.0, 12.0}, 0.0, TvoBndRa, 0.0, 12.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StuffResult r = Stuff({{1, 1.0, -1.0, TvoBndLo, c.xLo, 0.0}, c.y}, 10.0, true);
        EXPECT_FALSE(r.infeasible);
        EXPECT_EQ(TvoBndFx, r.key[0]);
        EXPECT_EQ(c.xLo, r.lo[0]);
        EXPECT_EQ(c.xLo, r.up[0]);
        EXPECT_EQ(c.yKey, r.key[1]);
        EXPECT_EQ(c.yLo, r.lo[1]);
        EXPECT_EQ(c.yUp, r.up[1]);
    }
}

TEST(DupSingletonStuffing, LoosenOnlyAsFarAsTheRowNeeds) {
    // -x + y <= 0 with y in [3, 3], x in [0, 5] at cost 1: the row needs x >= 3; not at its upper
    // bound. With y in [5, 5] x is needed at 5 and fixed there; with y in [-1, 0] x is fixed at 0.
    StuffResult r =
        Stuff({{1, -1.0, 1.0, TvoBndRa, 0.0, 5.0}, {0, 1.0, 0.0, TvoBndRa, 3.0, 3.0}}, 0.0, false);
    EXPECT_EQ(0, r.changes);
    r = Stuff({{1, -1.0, 1.0, TvoBndRa, 0.0, 5.0}, {0, 1.0, 0.0, TvoBndRa, 5.0, 5.0}}, 0.0, false);
    EXPECT_EQ(TvoBndFx, r.key[0]);
    EXPECT_EQ(5.0, r.lo[0]);
    r = Stuff({{1, -1.0, 1.0, TvoBndRa, 0.0, 5.0}, {0, 1.0, 0.0, TvoBndRa, -1.0, 0.0}}, 0.0, false);
    EXPECT_EQ(TvoBndFx, r.key[0]);
    EXPECT_EQ(0.0, r.up[0]);
}

class DupSingletonsTest : public PresolveFixture {
protected:
    void Load(const std::vector<LpItem>& r, const std::vector<LpItem>& c, const Dense& a, bool mip) {
        Build(r, c, a);
        InternPresolve& p = Make();
        p.isMip_ = mip;
        PublishAsGiven(p);
        work = MakeWorkWithSums();
    }
    void Run() {
        std::vector<int> list;
        for (int j = 0; j < n; ++j)
            if (work->varsCount_[j] == 1 && vars.GetKeys()[j] != TvoBndFx && vars.GetKeys()[j] != TvoBndFr)
                list.push_back(j);
        presolve->PresolveDoDupColumnSingletons(static_cast<int>(list.size()), list.data(), *work, false);
        CheckPresolveWork(*work, presolve->stats_, true);
    }
    std::vector<int> StackTypes() const {
        std::vector<int> t;
        for (const PresolveAction* a : presolve->stack_) t.push_back(a->type);
        return t;
    }
    std::unique_ptr<PresolveWorkWrapper> work;
};

TEST_F(DupSingletonsTest, RangedRowTreatedPerSideAndEachColumnFixedOnce) {
    // 2 <= x1 + x2 + y <= 10 (y also in a second row): x2 then x1 fill the upper side; the lower
    // side then sees them fixed. Each column is fixed by one record.
    Load({{TvoBndRa, 2.0, 10.0, 0.0}, {TvoBndUp, 0.0, 5.0, 0.0}},
         {{TvoBndRa, 0.0, 4.0, -1.0}, {TvoBndRa, 0.0, 4.0, -2.0}, {TvoBndRa, 0.0, 1.0, 0.0}},
         {{1.0, 1.0, 1.0}, {0.0, 0.0, 1.0}}, false);
    Run();
    EXPECT_EQ((std::vector<int>{ActFixVariable, ActFixVariable}), StackTypes());
    EXPECT_EQ(TvoBndFx, vars.GetKeys()[0]);
    EXPECT_EQ(TvoBndFx, vars.GetKeys()[1]);
    // The fixings moved 8 out of the row.
    EXPECT_DOUBLE_EQ(2.0, cons.GetUps()[0]);
    EXPECT_DOUBLE_EQ(-6.0, cons.GetLos()[0]);
    EXPECT_DOUBLE_EQ(-12.0, presolve->objConst_);
}

TEST_F(DupSingletonsTest, MipColumnWithImpliedUpperBoundIsFixedAtIt) {
    // x + y <= 10 with y fixed by its range at 1: x gets the implied bound 9 and is fixed there.
    Load({{TvoBndUp, 0.0, 10.0, 0.0}, {TvoBndUp, 0.0, 5.0, 0.0}},
         {{TvoBndLo, 0.0, 0.0, -1.0}, {TvoBndRa, 1.0, 1.0, 0.0}}, {{1.0, 1.0}, {0.0, 1.0}}, true);
    Run();
    EXPECT_EQ((std::vector<int>{ActTightBounds, ActFixVariable}), StackTypes());
    EXPECT_DOUBLE_EQ(-9.0, presolve->objConst_);
    EXPECT_DOUBLE_EQ(1.0, cons.GetUps()[0]);
}

// A random LP whose rows hold several continuous column singletons each.
PlainLp SingletonLp(std::mt19937& rng, int m, int n) {
    PlainLp lp = RandomLp(rng, m, n);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int i = 0; i < m; ++i) {
        const int extra = static_cast<int>(rng() % 4);
        for (int e = 0; e < extra; ++e) {
            const double a = u(rng) < 0.5 ? -1.0 : 2.0;
            const double c = std::round((u(rng) * 6 - 3) * 2) / 2;
            const int shape = static_cast<int>(rng() % 3);
            LpItem col{TvoBndRa, 0.0, 1.0 + std::round(u(rng) * 3), c};
            if (shape == 1) col = {TvoBndRa, -1.0 - std::round(u(rng) * 3), 0.0, c};
            if (shape == 2) col = c < 0 ? LpItem{TvoBndUp, 0.0, 0.0, c} : LpItem{TvoBndLo, 0.0, 0.0, c};
            lp.cols.push_back(col);
            for (int r = 0; r < m; ++r) lp.a[static_cast<std::size_t>(r)].push_back(r == i ? a : 0.0);
        }
    }
    return lp;
}

void DupSingletons(InternPresolve& p, PresolveWorkWrapper& w) {
    std::vector<int> list;
    for (int j = 0; j < p.numVars_; ++j)
        if (w.varsCount_[j] == 1 && p.vars_->GetKeys()[j] != TvoBndFx && p.vars_->GetKeys()[j] != TvoBndFr)
            list.push_back(j);
    p.PresolveDoDupColumnSingletons(static_cast<int>(list.size()), list.data(), w, false);
}

TEST(DupSingletonsRoundTrip, RandomLpsWithManySingletonsKeepTheirOptimum) {
    const RoundTripTally t = RunRoundTrips(1090, 60, 10, SingletonLp, DupSingletons);
    EXPECT_GE(t.solved, 20);
    EXPECT_GT(t.records[ActFixVariable], 10);
}

}  // namespace
}  // namespace tvo

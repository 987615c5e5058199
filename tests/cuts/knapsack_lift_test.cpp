// Liftings of knapsack covers: the worked lifting-function examples, the mapping back through
// complemented columns, and every lifted cut checked against all 0-1 points of small random
// knapsacks.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "cuts/knapsack.h"
#include "memmanager/memman.h"
#include "tools/tools.h"

namespace tvo {
namespace {

// Shared dimension of the work vectors, the x and mark arrays and the buffers for reading a cut.
// Every column index used here has to stay below it: the random test reaches at most 12 columns,
// the worked lifting cases at most 8.
constexpr int kLiftCols = 16;

// A work vector of the fixture's dimension holding the given (column, weight) items.
struct LiftVec : KnapsackCover::Vec {
    // An empty item list gives an empty vector, which the tests pass as an output argument for a
    // search or a lifting to fill.
    LiftVec(Tools& tools, const std::vector<std::pair<int, double>>& items)
        : KnapsackCover::Vec(&tools, kLiftCols, 1) {
        for (const auto& it : items) AddIdx(it.first, it.second);
    }
};

struct LiftFixture {
    // Sized runs inside the initializer of sep, so the memory manager has its sizes before the
    // separator is constructed on the same tools.
    LiftFixture() : tools(nullptr), sep(Sized(tools), nullptr, kLiftCols) {}
    static Tools& Sized(Tools& t) {
        t.GetMem()->SetSize(kLiftCols, kLiftCols, 2 * kLiftCols + 1);
        return t;
    }
    // Cut i of the separator's pool as column -> coefficient, with its right-hand side.
    std::map<int, double> PoolCut(int i, double& up) {
        char key = 0;
        double lo = 0;
        int nz = 0;
        std::vector<int> idx(kLiftCols);
        std::vector<double> val(kLiftCols);
        sep.cutPool.GetCutI(i, key, lo, up, nz, idx.data(), val.data(), kLiftCols);
        // Only an upper-sided cut makes sense to the callers, which get the right-hand side
        // through up and never see lo.
        EXPECT_EQ(key, TvoBndUp);
        std::map<int, double> cut;
        for (int p = 0; p < nz; ++p) cut[idx[p]] = val[p];
        return cut;
    }
    // Has to stay declared before sep: members are constructed in declaration order, and the
    // initializer of sep already uses tools. Destruction runs the other way round, so sep goes
    // first.
    Tools tools;
    KnapsackCover sep;
};

// The pool may scale a cut: compares it with the wanted one after scaling by the wanted first
// coefficient.
void ExpectScaledCut(const std::map<int, double>& got, double up, const std::map<int, double>& want,
                     double wantUp, const std::string& label) {
    // Equal sizes together with the presence of every wanted column below mean that both cuts have
    // exactly the same support. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(got.size(), want.size()) << label;
    ASSERT_EQ(got.count(want.begin()->first), 1u) << label;
    const double factor = want.begin()->second / got.at(want.begin()->first);
    // Only a positive factor keeps the direction of the inequality. For example, 0.5 x0 + 0.5 x1
    // <= 0.5 matches x0 + x1 <= 1 with factor 2, while a negated cut must not pass as a scaled
    // one.
    EXPECT_GT(factor, 0) << label;
    for (const auto& [j, c] : want) {
        ASSERT_EQ(got.count(j), 1u) << label << " column " << j;
        EXPECT_NEAR(got.at(j) * factor, c, 1e-9) << label << " column " << j;
    }
    EXPECT_NEAR(up * factor, wantUp, 1e-9) << label;
}

std::map<int, double> AsMap(const KnapsackCover::Vec& v) {
    std::map<int, double> m;
    for (int p = 0; p < v.size_; ++p) m[v.items_[p].idx] = v.items_[p].val;
    return m;
}

// The coefficients can be followed by asking how many cover items still fit beside the lifted one.
// With cover 5, 4, 3 and capacity 10, at most two fit. An item of 2 leaves 8, room for 4 + 3,
// hence 0; an item of 6 leaves 4, room for one, hence 1; an item of 8 leaves 2, room for none,
// hence 2. For 3.5 this count alone would allow 1, but the ramp gives 0.5. The item of 11 exceeds
// the capacity and gets no entry.
TEST(KnapsackSequenceIndependentLifting, WorkedLiftingFunctions) {
    struct Case {
        const char* name;
        std::vector<double> cover;
        double rhs;
        std::vector<double> rest;
        bool ok;
        std::vector<double> alpha;  // per rest item
    } cases[] = {
        {"ramps", {5, 4, 3}, 10, {2, 3.5, 6, 8, 11}, true, {0, 0.5, 1, 2, 0}},
        {"superadditive", {6, 3, 2}, 9, {4, 4.5, 8}, true, {0, 1, 2}},
        {"superadditive, item above capacity", {6, 3, 2}, 9, {4, 4.5, 8, 9.5}, false, {}},
        {"excess below tolerance", {5, 5}, 10 - 0.5e-7, {1}, false, {}},
        {"one item", {12}, 10, {3, 8}, true, {0, 0}},
        // A weight a rounding above a step's end (7 = capacity - 3 here) gets the lower step: with
        // it at one the item of weight 3 still fits to within the tolerance, so 2 would cut off a
        // point that fills the capacity.
        {"superadditive, weight rounded past a step", {6, 3, 2}, 9, {7 + 1e-9}, true, {1}},
        {"ramps, weight rounded past a step", {5, 4, 3}, 10, {7 + 1e-9}, true, {1}},
    };
    for (const Case& c : cases) {
        LiftFixture f;
        LiftVec cover(f.tools, {}), rest(f.tools, {}), cut(f.tools, {});
        const int p = static_cast<int>(c.cover.size());
        for (int k = 0; k < p; ++k) cover.AddIdx(k, c.cover[k]);
        // The rest items take the columns right after the cover, so alpha[k] belongs to column p +
        // k.
        for (size_t k = 0; k < c.rest.size(); ++k) rest.AddIdx(p + static_cast<int>(k), c.rest[k]);
        double rhs = c.rhs;
        ASSERT_EQ(f.sep.LiftingCut(rhs, 0, cover, rest, cut), c.ok) << c.name;
        if (!c.ok) continue;
        const std::map<int, double> got = AsMap(cut);
        for (int k = 0; k < p; ++k) EXPECT_EQ(got.at(k), 1.0) << c.name;
        for (size_t k = 0; k < c.alpha.size(); ++k) {
            const int j = p + static_cast<int>(k);
            // A zero coefficient has to be absent from the cut, not stored as an explicit 0.
            if (c.alpha[k] == 0)
                EXPECT_EQ(got.count(j), 0u) << c.name << " item " << k;
            else
                EXPECT_NEAR(got.at(j), c.alpha[k], 1e-12) << c.name << " item " << k;
        }
    }
}

TEST(KnapsackSequenceIndependentLifting, StoredCutIsUncomplemented) {
    // Cover 5 y0 + 4 y1 + 3 y2 (rhs 10) with y1 = 1 - x1, and the item 8 y3 with y3 = 1 - x3:
    // y0 + y1 + y2 + 2 y3 <= 2 becomes x0 - x1 + x2 - 2 x3 <= 2 - 1 - 2.
    LiftFixture f;
    LiftVec knap(f.tools, {{0, 5}, {1, 4}, {2, 3}, {3, 8}});
    LiftVec cover(f.tools, {{0, 5}, {1, 4}, {2, 3}}), rest(f.tools, {{3, 8}});
    std::vector<int> complMarks(kLiftCols, 0);
    // The knapsack vectors stay in terms of y; the marks alone tell the lifting which columns to
    // turn back into x.
    complMarks[1] = complMarks[3] = 1;
    double rhs = 10;
    ASSERT_TRUE(f.sep.SequenceIndependentLifting(knap, rhs, complMarks.data(), cover, rest));
    ASSERT_EQ(f.sep.cutPool.GetNumCuts(), 1);
    double up = 0;
    const std::map<int, double> cut = f.PoolCut(0, up);
    ExpectScaledCut(cut, up, {{0, 1}, {1, -1}, {2, 1}, {3, -2}}, -1, "lifted");

    // Nothing to lift: the plain cover inequality.
    LiftFixture g;
    LiftVec knap2(g.tools, {{0, 6}, {1, 6}}), cover2(g.tools, {{0, 6}, {1, 6}}), rest2(g.tools, {});
    std::vector<int> none(kLiftCols, 0);
    // Here rhs is the variable set to 10 above: 6 + 6 = 12 exceeds it while either item fits
    // alone, so the cut is y0 + y1 <= 1.
    ASSERT_TRUE(g.sep.SequenceIndependentLifting(knap2, rhs, none.data(), cover2, rest2));
    const std::map<int, double> plain = g.PoolCut(0, up);
    ExpectScaledCut(plain, up, {{0, 1}, {1, 1}}, 1, "plain");
}

struct UpDownCase {
    const char* name;
    // A cover split by value, plus the items outside it: below holds the cover items under one
    // (C1), atOne those at one, free the rest.
    std::vector<std::pair<int, double>> below, atOne, free;
    double b;
    // Values of the items as they stand in the knapsack, after complementing. In the complemented
    // case 0.9 + 0.9 = 1.8 violates y3 + y5 <= 1; with y3 = 0.1 it would not be violated.
    std::vector<double> x;
    std::vector<int> complCols;
    // When false, cut and up are not looked at.
    bool stored;
    std::map<int, double> cut;
    double up;
};

TEST(KnapsackBinaryUpDownLifting, HandLiftedCuts) {
    // Down-lifting by numbers: with cover items 5 and 5, the item of weight 1 at one and capacity
    // 10, 9 remain and one cover item fits. Dropping the item to zero frees room for both, so it
    // gets coefficient 2 - 1 = 1 and the right-hand side rises to 2. At capacity 9.5 still only
    // one fits, so the coefficient is 0 and the side stays 1.
    const UpDownCase cases[] = {
        {"no capacity left: plain cover over C1",
         {{0, 3}, {1, 3}},
         {{2, 4}},
         {},
         4,
         {0.9, 0.9, 1},
         {},
         true,
         {{0, 1}, {1, 1}},
         1},
        {"plain cover not violated", {{0, 3}, {1, 3}}, {{2, 4}}, {}, 4, {0.5, 0.5, 1}, {}, false, {}, 0},
        {"item too heavy and item at the optimum stay out",
         {{0, 3}, {1, 3}},
         {},
         {{2, 6}, {3, 1}},
         5,
         {0.9, 0.9, 0.5, 0.5},
         {},
         true,
         {{0, 1}, {1, 1}},
         1},
        {"up-lifted item",
         {{0, 3}, {1, 3}, {2, 3}},
         {},
         {{3, 6}},
         8,
         {0.9, 0.9, 0.9, 0.5},
         {},
         true,
         {{0, 1}, {1, 1}, {2, 1}, {3, 2}},
         2},
        {"down-lifted item with gamma 0",
         {{0, 5}, {1, 5}},
         {{2, 1}},
         {},
         9.5,
         {0.9, 0.9, 1},
         {},
         true,
         {{0, 1}, {1, 1}},
         1},
        {"down-lifted item with gamma 1",
         {{0, 5}, {1, 5}},
         {{2, 1}},
         {},
         10,
         {0.9, 0.9, 1},
         {},
         true,
         {{0, 1}, {1, 1}, {2, 1}},
         2},
        {"items at one fill the capacity: no cut over C1 alone",
         {{0, 2}, {1, 2}},
         {{2, 9}},
         {},
         8,
         {0.9, 0.9, 1},
         {},
         false,
         {},
         0},
        {"complemented cover column",
         {{3, 4}, {5, 4}},
         {},
         {},
         7,
         {0, 0, 0, 0.9, 0, 0.9},
         {3},
         true,
         {{3, -1}, {5, 1}},
         0},
    };
    for (const UpDownCase& c : cases) {
        LiftFixture f;
        LiftVec below(f.tools, c.below), atOne(f.tools, c.atOne), free(f.tools, c.free);
        std::vector<double> x(kLiftCols, 0.0);
        for (size_t j = 0; j < c.x.size(); ++j) x[j] = c.x[j];
        std::vector<int> complMarks(kLiftCols, 0);
        for (int j : c.complCols) complMarks[j] = 1;
        double b = c.b;
        // The return value is true in every case, also where no cut is stored, so only the pool
        // size tells the two outcomes apart.
        ASSERT_TRUE(f.sep.BinaryUpDownLifting(x.data(), complMarks.data(), 0, b, below, atOne, free))
            << c.name;
        ASSERT_EQ(f.sep.cutPool.GetNumCuts(), c.stored ? 1 : 0) << c.name;
        if (!c.stored) continue;
        double up = 0;
        const std::map<int, double> got = f.PoolCut(0, up);
        ExpectScaledCut(got, up, c.cut, c.up, c.name);
    }
}

// Every cut of the pool, read over columns, holds at every 0-1 point of the knapsack
// sum w_j y_j <= cap (y_j = 1 - x_j for complemented columns).
void CheckPoolCutsValid(LiftFixture& f, const std::vector<double>& w, double cap,
                        const std::vector<int>& complMarks, const std::string& label) {
    const int n = static_cast<int>(w.size());
    for (int i = 0; i < f.sep.cutPool.GetNumCuts(); ++i) {
        double up = 0;
        const std::map<int, double> cut = f.PoolCut(i, up);
        // Enumerates all 2^n points, 4096 for the largest n of the caller; the cost doubles with
        // each further column.
        for (unsigned mask = 0; mask < (1u << n); ++mask) {
            double weight = 0;
            double act = 0;
            for (int j = 0; j < n; ++j) {
                const int y = (mask >> j) & 1;
                weight += y * w[j];
                // The bits of mask are y values because the weights refer to y, but the pool's
                // cuts are written over x, so marked columns are flipped before the activity is
                // summed.
                const int xcol = complMarks[j] ? 1 - y : y;
                auto it = cut.find(j);
                if (it != cut.end()) act += it->second * xcol;
            }
            if (weight > cap + 1e-9) continue;
            ASSERT_LE(act, up + 1e-6) << label << " cut " << i << " point " << mask;
        }
    }
}

double LiftCoverWeight(const KnapsackCover::Vec& v) {
    double w = 0;
    for (int p = 0; p < v.size_; ++p) w += v.items_[p].val;
    return w;
}

TEST(KnapsackLiftingValidity, RandomKnapsacksGiveValidCuts) {
    // The fixed seed and plain remainders, instead of library distributions, give the same
    // instances on every platform.
    std::mt19937 rng(63);
    int stored = 0;
    for (int round = 0; round < 300; ++round) {
        const int n = 3 + static_cast<int>(rng() % 10);
        const bool integral = round % 2 == 0;
        std::vector<double> w(n);
        double total = 0;
        for (double& v : w) {
            v = integral ? 1 + static_cast<int>(rng() % 20) : 0.5 + (rng() % 10000) / 500.0;
            total += v;
        }
        // The capacity is always below the total weight, at most 79 percent of it, so all items
        // together exceed it and some cover exists.
        const double cap = integral ? std::floor(total * (0.3 + (rng() % 50) / 100.0)) : total * 0.55;
        std::vector<double> x(kLiftCols, 0.0);
        std::vector<int> complMarks(kLiftCols, 0);
        for (int j = 0; j < n; ++j) {
            const unsigned r = rng() % 10;
            // Exact 0 and 1 are drawn on purpose: the other values end at 0.999, and the split
            // into below and atOne needs items at exactly one.
            x[j] = r == 0 ? 0.0 : r == 1 ? 1.0 : (rng() % 1000) / 1000.0;
            complMarks[j] = static_cast<int>(rng() % 3 == 0);
        }
        const std::string label = "round " + std::to_string(round);
        LiftFixture f;
        double rhs = cap;
        std::vector<std::pair<int, double>> items;
        for (int j = 0; j < n; ++j) items.push_back({j, w[j]});
        auto expectCover = [&](const KnapsackCover::Vec& cover) {
            EXPECT_GT(LiftCoverWeight(cover), cap) << label;
        };
        {
            LiftVec knap(f.tools, items), cover(f.tools, {}), rest(f.tools, {});
            knap.Sort(false);
            // A search that finds no cover is no failure; its lifting is just left out for this
            // round.
            if (f.sep.GreedyCover(knap, rhs, x.data(), cover, rest)) {
                expectCover(cover);
                f.sep.SequenceIndependentLifting(knap, rhs, complMarks.data(), cover, rest);
            }
        }
        {
            LiftVec knap(f.tools, items), cover(f.tools, {}), rest(f.tools, {});
            knap.Sort(false);
            if (f.sep.SearchHeuristicJECover(knap, rhs, x.data(), cover, rest)) {
                expectCover(cover);
                LiftVec below(f.tools, {}), atOne(f.tools, {});
                // The split and the copy of rest are made before the first lifting, so the second
                // one starts from the cover as found, whatever the first does with its arguments.
                for (int p = 0; p < cover.size_; ++p)
                    (x[cover.items_[p].idx] < 1.0 ? below : atOne)
                        .AddIdx(cover.items_[p].idx, cover.items_[p].val);
                LiftVec restCopy(f.tools, {});
                for (int p = 0; p < rest.size_; ++p) restCopy.AddIdx(rest.items_[p].idx, rest.items_[p].val);
                f.sep.SequenceIndependentLifting(knap, rhs, complMarks.data(), cover, rest);
                f.sep.BinaryUpDownLifting(x.data(), complMarks.data(), 0, rhs, below, atOne, restCopy);
            }
        }
        {
            LiftVec knap(f.tools, items), cover(f.tools, {}), rest(f.tools, {}), atOne(f.tools, {});
            knap.Sort(false);
            if (f.sep.SearchJECover(knap, rhs, x.data(), cover, atOne, rest)) {
                // This search returns the cover already split, so only both parts together have to
                // exceed the capacity.
                double w1 = LiftCoverWeight(cover) + LiftCoverWeight(atOne);
                EXPECT_GT(w1, cap) << label;
                f.sep.BinaryUpDownLifting(x.data(), complMarks.data(), 0, rhs, cover, atOne, rest);
            }
        }
        for (int exact = 0; exact < 2; ++exact) {
            LiftVec knap(f.tools, items), cover(f.tools, {}), rest(f.tools, {});
            knap.Sort(false);
            const bool found = exact ? f.sep.SearchMinzcov(knap, rhs, x.data(), cover, rest)
                                     : f.sep.SearchMinzcovLP(knap, rhs, x.data(), cover, rest);
            if (!found) continue;
            expectCover(cover);
            // Cover and rest have to account for all n items, so none is lost before lifting.
            EXPECT_EQ(cover.size_ + rest.size_, n) << label;
            f.sep.SequenceIndependentLifting(knap, rhs, complMarks.data(), cover, rest);
        }
        stored += f.sep.cutPool.GetNumCuts();
        // All blocks of a round store into the same pool, so one pass at the end checks the cuts
        // of every search and lifting.
        CheckPoolCutsValid(f, w, cap, complMarks, label);
    }
    // Keeps the test from passing emptily: without stored cuts the validity check would have
    // nothing to look at.
    EXPECT_GT(stored, 100);
}

}  // namespace
}  // namespace tvo

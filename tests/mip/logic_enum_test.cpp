// Every clique and cover extracted from a random row holds at every 0-1 point of the row: checked
// by enumeration on seeded random rows of 2 to 10 binaries, with fixed and continuous terms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "logic_testutil.h"

namespace tvo {
namespace {

// One randomly drawn row over binaries plus at most two extra terms. A zero fixedCoef or contCoef
// means that term is left out of the row; lo and up count only as far as key uses them.
struct RandomRow {
    TvoBoundKey key;
    double lo, up;
    // Entry k belongs to bit k of a point x.
    std::vector<double> a;  // binary coefficients
    double fixedCoef, fixedValue;
    double contCoef, contLo, contUp;
};

// Draws 2 to 10 binaries with small integer weights, about a third of them negative, then a key,
// bounds and the optional terms.
RandomRow MakeRow(std::mt19937& rng) {
    static const double magnitudes[] = {1, 2, 3, 5};
    RandomRow r;
    const int n = 2 + static_cast<int>(rng() % 9);
    double sum = 0;
    for (int k = 0; k < n; ++k) {
        const double a = magnitudes[rng() % 4] * (rng() % 3 == 0 ? -1 : 1);
        r.a.push_back(a);
        sum += std::fabs(a);
    }
    // Bounds inside the activity range, sometimes fractional.
    auto bound = [&]() {
        // With sum 7 the draw is 0 to 7, so b runs from floor(-3.5) = -4 to floor(3.5) = 3, plus
        // the occasional half.
        double b = std::floor(-sum / 2 + static_cast<double>(rng() % static_cast<unsigned>(sum + 1)));
        if (rng() % 4 == 0) b += 0.5;
        return b;
    };
    const TvoBoundKey keys[] = {TvoBndLo, TvoBndUp, TvoBndRa, TvoBndFx};
    r.key = keys[rng() % 4];
    r.lo = bound();
    // An equality needs both sides equal. Otherwise the upper side is shifted up by a quarter of
    // sum and held at lo or above, so no row is empty by its own bounds.
    r.up = r.key == TvoBndFx ? r.lo : std::max(r.lo, bound() + sum / 4);
    r.fixedCoef = rng() % 3 == 0 ? 0.5 * static_cast<double>(1 + rng() % 3) : 0.0;
    r.fixedValue = 1.0;
    r.contCoef = rng() % 4 == 0 ? (rng() % 2 ? 1.5 : -1.0) : 0.0;
    r.contLo = 0.0;
    r.contUp = 0.5 * static_cast<double>(rng() % 3);
    return r;
}

// Whether the binaries at x leave room for the row: some value of the continuous term fits.
bool Feasible(const RandomRow& r, unsigned x) {
    double act = r.fixedCoef * r.fixedValue;
    for (std::size_t k = 0; k < r.a.size(); ++k)
        if (x >> k & 1u) act += r.a[k];
    // A negative contCoef swaps the ends: -1 over [0, 1] gives the range [-1, 0], hence the min
    // and max below.
    const double c1 = r.contCoef * r.contLo, c2 = r.contCoef * r.contUp;
    const double lo = act + std::min(c1, c2), hi = act + std::max(c1, c2);
    const bool hasLo = r.key == TvoBndLo || r.key == TvoBndRa || r.key == TvoBndFx;
    const bool hasUp = r.key == TvoBndUp || r.key == TvoBndRa || r.key == TvoBndFx;
    // The reachable interval must meet the row's interval: act 3 with a continuous part of 0 to
    // 0.5 meets [3.5, 4]. Every value is a multiple of 0.25, so the comparisons are exact without
    // a tolerance.
    return (!hasLo || hi >= r.lo) && (!hasUp || lo <= r.up) && (!(hasLo && hasUp) || r.lo <= r.up);
}

// Whether the cover holds at x: at most rhs of its literals are zero.
::testing::AssertionResult Holds(const Cover& c, int nCons, unsigned x) {
    int zeros = 0;
    for (int k = 0; k < c.GetLength(); ++k) {
        // Members count the rows first: with one row, member 3 is variable 2 and so bit 2 of x.
        const int j = c.GetMembers()[k] - nCons;
        const bool one = x >> j & 1u;
        // A complemented literal is zero when its variable is one. Thus x0 + x1 <= 1 reads as two
        // complemented literals with rhs 1.
        zeros += c.GetDirections()[k] ? one : !one;
    }
    if (zeros <= c.GetRhs()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << zeros << " literals at zero, rhs " << c.GetRhs();
}

TEST(LogicEnumeration, ExtractedRelationsHoldAtEveryPoint) {
    std::mt19937 rng(20250101);
    long long cliques = 0, covers = 0;
    for (int round = 0; round < 300; ++round) {
        const RandomRow r = MakeRow(rng);
        // Twelve columns hold the largest row: ten binaries, the fixed term and the continuous
        // one.
        LogicContext ctx(1, 12);
        RowProblem p(ctx.tools);
        std::vector<std::pair<int, double>> terms;
        // The binaries are added before the other variables, so their indices equal their bits in
        // x. The later shuffle moves terms within the row and leaves these indices alone.
        for (double a : r.a) terms.emplace_back(p.Bin(), a);
        if (r.fixedCoef != 0)
            terms.emplace_back(p.AddVar(TvoVarTypeCont, TvoBndFx, r.fixedValue, r.fixedValue), r.fixedCoef);
        if (r.contCoef != 0)
            terms.emplace_back(p.AddVar(TvoVarTypeCont, TvoBndRa, r.contLo, r.contUp), r.contCoef);
        std::shuffle(terms.begin(), terms.end(), rng);
        p.AddRow(r.key, r.lo, r.up, terms);
        p.Finish();
        const int nVars = p.NumVars();
        CliqueGraph cg(&ctx.tools, 1 + nVars);
        CoverGraph vg(&ctx.tools, 1 + nVars);
        ExtractCliquesMatrix(ctx.tools, cg, 1, nVars, p.cons, p.vars, p.cols, p.rows, 1e-10, nullptr);
        ExtractCliquesKnapSack(ctx.tools, cg, 1, nVars, p.cons, p.vars, p.cols, p.rows, 1e-10, 1e-6, nullptr);
        ExtractCoversMatrix(ctx.tools, vg, 1, nVars, p.cons, p.vars, p.cols, p.rows, 1e-10, nullptr);
        cliques += cg.GetNumCovers();
        covers += vg.GetNumCovers();
        const unsigned points = 1u << r.a.size();
        for (const CoverGraph* g :
             {static_cast<const CoverGraph*>(&cg), static_cast<const CoverGraph*>(&vg)}) {
            for (const Cover* c : CoverTestPeer::Slots(*g)) {
                if (c == nullptr) continue;
                for (unsigned x = 0; x < points; ++x) {
                    // A relation has to hold just where the row can be met; a point the row
                    // excludes may violate it.
                    if (!Feasible(r, x)) continue;
                    ASSERT_TRUE(Holds(*c, 1, x)) << "round " << round << " point " << x;
                }
            }
        }
    }
    // The rows are not all loose: both routines find relations.
    EXPECT_GT(cliques, 50);
    EXPECT_GT(covers, 20);
}

}  // namespace
}  // namespace tvo

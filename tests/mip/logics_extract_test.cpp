// Variable bounds and implied bounds from rows: the cases of each rule, and random rows whose
// extracted relations are checked at every 0-1 point or vertex of the row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "logic_testutil.h"
#include "mip/logics.h"
#include "tools/helperbounds.h"

namespace tvo {
namespace {

// Passed to each extraction call as the tolerance. The 1e-11 coefficient used further down lies
// under it and is expected to count as no entry at all.
const double kTol = 1e-10;

// One variable bound on an item: item <= a * k + b when read from the upper store, item >= a * k +
// b when read from the lower one. k is an item number, not a variable index.
struct VbEntry {
    int k;
    double a, b;
};

// Copies the three parallel arrays of item j into one vector in stored order, so a test can check
// the size first and then index the entries.
std::vector<VbEntry> VbOf(const VariableBounds& s, int j) {
    const VariableBoundsElem& e = s.GetVariableBounds(j);
    std::vector<VbEntry> out;
    for (int p = 0; p < e.GetNum(); ++p) out.push_back({e.GetIdx()[p], e.GetCoef()[p], e.GetConst()[p]});
    return out;
}

// A test adds variables and rows to p_, calls Run, then reads l_, which is null until Run has
// built it.
class ExtractTest : public ::testing::Test {
protected:
    ExtractTest() : p_(ctx_.tools) {}
    int Cont(double lo, double up) { return p_.AddVar(TvoVarTypeCont, TvoBndRa, lo, up); }
    // Runs one routine on a fresh store over the rows; items are 1 + variable for one row.
    long long Run(bool implied) {
        // The problem is finished before its tables and sizes are read, so rows have to be added
        // before Run is called.
        p_.Finish();
        // Replacing the store makes the totals checked afterwards belong to this one extraction.
        l_.reset(new Logics(&ctx_.tools, p_.NumCons(), p_.NumVars()));
        return implied ? l_->ExtractImpliedBounds(ctx_.tools, p_.NumCons(), p_.NumVars(), p_.cons, p_.vars,
                                                  p_.cols, p_.rows, kTol, nullptr)
                       : l_->ExtractVariableBounds(ctx_.tools, p_.NumCons(), p_.NumVars(), p_.cons, p_.vars,
                                                   p_.cols, p_.rows, kTol, nullptr);
    }
    // Constraints take the first item numbers and variables follow. The result depends on the
    // current row count, so it is read after the rows are in: with one row, variable 0 is item 1.
    int I(int j) const { return p_.NumCons() + j; }
    // atUpper picks the condition x = 1 rather than x = 0; side 0 asks for a lower bound on y and
    // side 1 for an upper one. A missing implication reads as -DBL_MAX or DBL_MAX, so a comparison
    // with 0 or 1 also proves that the entry exists.
    double Impl(bool atUpper, char side, int x, int y) const {
        return (atUpper ? l_->GetImplGraphUp() : l_->GetImplGraphLo()).GetImpliedBound(I(x), side, I(y));
    }

    // The declaration order matters: p_ is constructed from ctx_.tools, and l_ holds a pointer to
    // the same tools, so ctx_ must be built first and destroyed last.
    LogicContext ctx_;
    RowProblem p_;
    std::unique_ptr<Logics> l_;
};

TEST_F(ExtractTest, VariableBoundOnBinary) {
    const int x = Cont(0, 10), z = p_.Bin();
    // x - 10z <= 0 solved for x gives x <= 10z + 0, hence coefficient 10 and constant 0.
    p_.AddRow(TvoBndUp, 0, 0, {{x, 1}, {z, -10}});
    EXPECT_EQ(1, Run(false));
    ASSERT_EQ(1u, VbOf(l_->GetVarBoundsUp(), I(x)).size());
    EXPECT_EQ(I(z), VbOf(l_->GetVarBoundsUp(), I(x))[0].k);
    EXPECT_EQ(10.0, VbOf(l_->GetVarBoundsUp(), I(x))[0].a);
    EXPECT_EQ(0.0, VbOf(l_->GetVarBoundsUp(), I(x))[0].b);
    EXPECT_EQ(1, l_->GetNumVariableBounds());
}

TEST_F(ExtractTest, RangedRowGivesBothSides) {
    const int x = Cont(0, 10), z = p_.Bin();
    // -5 <= x - 10z <= 0 yields x >= 10z - 5 from the left side and x <= 10z from the right, so
    // one row counts as two bounds.
    p_.AddRow(TvoBndRa, -5, 0, {{x, 1}, {z, -10}});
    EXPECT_EQ(2, Run(false));
    ASSERT_EQ(1u, VbOf(l_->GetVarBoundsLo(), I(x)).size());
    EXPECT_EQ(10.0, VbOf(l_->GetVarBoundsLo(), I(x))[0].a);
    EXPECT_EQ(-5.0, VbOf(l_->GetVarBoundsLo(), I(x))[0].b);
    EXPECT_EQ(2, l_->GetNumVariableBounds());
}

TEST(ExtractVariableBounds, LargerCoefficientIsBoundedInEitherOrder) {
    for (int order = 0; order < 2; ++order) {
        LogicContext ctx;
        RowProblem p(ctx.tools);
        const int x = p.Bin(), y = p.Bin();
        // 3x + 2y <= 4 could be solved for either binary. The bound is expected on x, which has
        // the larger coefficient: x <= 4/3 - (2/3)y, whichever term is entered first.
        p.AddRow(TvoBndUp, 0, 4,
                 order == 0 ? std::vector<std::pair<int, double>>{{x, 3}, {y, 2}}
                            : std::vector<std::pair<int, double>>{{y, 2}, {x, 3}});
        p.Finish();
        Logics l(&ctx.tools, 1, 2);
        EXPECT_EQ(1, l.ExtractVariableBounds(ctx.tools, 1, 2, p.cons, p.vars, p.cols, p.rows, kTol, nullptr));
        const auto e = VbOf(l.GetVarBoundsUp(), 1 + x);
        ASSERT_EQ(1u, e.size()) << "order " << order;
        EXPECT_EQ(1 + y, e[0].k);
        EXPECT_DOUBLE_EQ(-2.0 / 3.0, e[0].a);
        EXPECT_DOUBLE_EQ(4.0 / 3.0, e[0].b);
    }
}

TEST_F(ExtractTest, FixedTermMovesIntoTheSide) {
    const int x = p_.AddVar(TvoVarTypeCont, TvoBndLo, 0, 0), z = p_.Bin();
    const int w = p_.AddVar(TvoVarTypeCont, TvoBndFx, 2, 2);
    // With w fixed at 2, x + z + w >= 3 becomes x + z >= 1, that is x >= -1 * z + 1. Without
    // moving w the row would have three terms and the constant would be wrong.
    p_.AddRow(TvoBndLo, 3, 0, {{x, 1}, {z, 1}, {w, 1}});
    EXPECT_EQ(1, Run(false));
    const auto e = VbOf(l_->GetVarBoundsLo(), I(x));
    ASSERT_EQ(1u, e.size());
    EXPECT_EQ(I(z), e[0].k);
    EXPECT_EQ(-1.0, e[0].a);
    EXPECT_EQ(1.0, e[0].b);
}

TEST_F(ExtractTest, RowsWithoutTwoUsableFreeVariables) {
    const int a = Cont(0, 5), b = Cont(0, 5), z = p_.Bin(), y = p_.Bin();
    p_.AddRow(TvoBndUp, 0, 1, {{z, 1}});                  // one entry
    p_.AddRow(TvoBndUp, 0, 1, {{z, 1}, {a, 1e-11}});      // negligible second entry
    p_.AddRow(TvoBndUp, 0, 1, {{z, 1}, {y, 1}, {a, 1}});  // three free
    // Both variables are free and usable in size, but neither is binary, so there is no partner
    // for a variable bound.
    p_.AddRow(TvoBndUp, 0, 1, {{a, 1}, {b, 1}});          // both continuous
    p_.AddRow(TvoBndFr, 0, 0, {{a, 1}, {z, 1}});          // free row
    EXPECT_EQ(0, Run(false));
    EXPECT_EQ(0, l_->GetNumVariableBounds());
}

TEST_F(ExtractTest, ForcingRowWithContinuousTerms) {
    const int x1 = Cont(0, 5), x2 = Cont(0, 5), x3 = Cont(0, 5), z = p_.Bin();
    // z = 0 forces the sum of three nonnegative variables to 0, so each is 0. At z = 1 the
    // recorded bound falls back on the variable's own upper bound 5, which gives x <= 5z.
    p_.AddRow(TvoBndUp, 0, 0, {{x1, 1}, {x2, 1}, {x3, 1}, {z, -1}});
    EXPECT_EQ(3, Run(true));
    for (int x : {x1, x2, x3}) {
        const auto e = VbOf(l_->GetVarBoundsUp(), I(x));
        ASSERT_EQ(1u, e.size());
        EXPECT_EQ(I(z), e[0].k);
        EXPECT_EQ(5.0, e[0].a);
        EXPECT_EQ(0.0, e[0].b);
    }
    // Continuous partners are recorded as variable bounds, so the implication graphs stay empty.
    EXPECT_EQ(0, l_->GetNumImplications());
}

TEST_F(ExtractTest, ForcingRowOfBinaries) {
    const int z = p_.Bin(), y1 = p_.Bin(), y2 = p_.Bin();
    // z >= y1 + y2, so z = 0 forces both y to 0.
    p_.AddRow(TvoBndLo, 0, 0, {{z, 1}, {y1, -1}, {y2, -1}});
    // The return value counts two relations, while the store total further down is 4 because the
    // contrapositive of each is stored too.
    EXPECT_EQ(2, Run(true));
    EXPECT_EQ(0.0, Impl(false, 1, z, y1));
    EXPECT_EQ(0.0, Impl(false, 1, z, y2));
    EXPECT_EQ(1.0, Impl(true, 0, y1, z)) << "contrapositive: y1 = 1 => z >= 1";
    EXPECT_EQ(4, l_->GetNumImplications());
}

TEST_F(ExtractTest, ForcingEqualityRowUsesItsUpperSide) {
    const int x1 = Cont(0, 4), x2 = Cont(0, 4), z = p_.Bin();
    // Read as x1 + x2 <= z, the equality forces both x to 0 at z = 0. With upper bound 4 this
    // gives x1 <= 4z.
    p_.AddRow(TvoBndFx, 0, 0, {{x1, 1}, {x2, 1}, {z, -1}});
    EXPECT_EQ(2, Run(true));
    EXPECT_EQ(4.0, VbOf(l_->GetVarBoundsUp(), I(x1))[0].a);
}

// A side's pivot is its one term of the side's sign: two such terms end that side, while the other
// side of the row still gives its pivot after them.
TEST_F(ExtractTest, ForcingSideNeedsOneTermOfItsSign) {
    const int y1 = p_.Bin(), y2 = p_.Bin(), z = p_.Bin();
    const int u1 = p_.Bin(), u2 = p_.Bin(), v = p_.Bin();
    // z = 1 only asks for y1 + y2 >= 1, which either y can meet alone, so no bound on a single
    // variable follows.
    p_.AddRow(TvoBndLo, 0, 0, {{y1, 1}, {y2, 1}, {z, -1}});
    // The lower side has the two terms u1 and u2 of its sign and gives nothing. The upper side has
    // the single term v: v = 0 leaves u1 + u2 <= 0, so both are 0.
    p_.AddRow(TvoBndFx, 0, 0, {{u1, 1}, {u2, 1}, {v, -1}});
    EXPECT_EQ(2, Run(true));
    EXPECT_EQ(0.0, Impl(false, 1, v, u1));
    EXPECT_EQ(0.0, Impl(false, 1, v, u2));
    EXPECT_EQ(4, l_->GetNumImplications()) << "nothing from the lower side's row";
}

TEST_F(ExtractTest, ForcingRuleNeedsBoundsAtZero) {
    // The lower bound 1 keeps x away from zero, and the rule then drops the whole row, including
    // the binary y whose bounds alone would fit.
    const int x = p_.AddVar(TvoVarTypeCont, TvoBndRa, 1, 5), z = p_.Bin(), y = p_.Bin();
    p_.AddRow(TvoBndUp, 0, 0, {{x, 1}, {y, 1}, {z, -1}});
    EXPECT_EQ(0, Run(true));
}

TEST_F(ExtractTest, DominantCoefficient) {
    const int z = p_.Bin(), y1 = p_.Bin(), y2 = p_.Bin();
    // z = 1 uses up the whole side of 10 and leaves y1 + y2 <= 0, so both are 0.
    p_.AddRow(TvoBndUp, 0, 10, {{z, 10}, {y1, 1}, {y2, 1}});
    // The expected count here is 4 for two partners, whereas the forcing row of two binaries
    // expects 2. The two rules do not count alike.
    EXPECT_EQ(4, Run(true));
    EXPECT_EQ(0.0, Impl(true, 1, z, y1));
    EXPECT_EQ(0.0, Impl(true, 1, z, y2));
}

TEST_F(ExtractTest, DominantCoefficientWithNegativeTerm) {
    const int z = p_.Bin(), y1 = p_.Bin(), y2 = p_.Bin();
    // z = 1 leaves -y1 + y2 <= -1. The smallest value of the left side is exactly -1, so y1 must
    // be 1 and y2 must be 0: one lower and one upper bound.
    p_.AddRow(TvoBndUp, 0, 9, {{z, 10}, {y1, -1}, {y2, 1}});
    EXPECT_EQ(4, Run(true));
    EXPECT_EQ(1.0, Impl(true, 0, z, y1));
    EXPECT_EQ(0.0, Impl(true, 1, z, y2));
}

TEST_F(ExtractTest, NoDominantCoefficient) {
    const int z = p_.Bin(), y = p_.Bin(), c = Cont(0, 1);
    // Equal coefficients mean that neither binary dominates, so this rule records nothing,
    // although z = 1 does exclude y = 1 here. The next row repeats this with coefficients of 1.
    p_.AddRow(TvoBndUp, 0, 5, {{z, 5}, {y, 5}});
    p_.AddRow(TvoBndUp, 0, 1, {{z, 1}, {y, 1}});
    // z has the large coefficient, but the continuous c among the other terms keeps the rule from
    // applying.
    p_.AddRow(TvoBndUp, 0, 10, {{z, 10}, {y, 1}, {c, 1}});
    EXPECT_EQ(0, Run(true));
    EXPECT_EQ(0, l_->GetNumImplications());
}

TEST_F(ExtractTest, WrongSizesChangeNothing) {
    const int x = Cont(0, 10), z = p_.Bin();
    // This row would give one variable bound if it were read, so the zero count at the end shows
    // that the rejected calls stored nothing.
    p_.AddRow(TvoBndUp, 0, 0, {{x, 1}, {z, -10}});
    p_.Finish();
    Logics l(&ctx_.tools, 1, 2);
    EXPECT_EQ(TvoRetPosBug, CodeOf([&] {
                  l.ExtractVariableBounds(ctx_.tools, 2, 2, p_.cons, p_.vars, p_.cols, p_.rows, kTol,
                                          nullptr);
              }));
    EXPECT_EQ(TvoRetPosBug, CodeOf([&] {
                  l.ExtractImpliedBounds(ctx_.tools, 1, 3, p_.cons, p_.vars, p_.cols, p_.rows, kTol, nullptr);
              }));
    // Here the store and the argument agree on three variables, so the mismatch can only be found
    // against the problem's own tables.
    Logics wide(&ctx_.tools, 1, 3);
    EXPECT_EQ(TvoRetPosBug, CodeOf([&] {
                  wide.ExtractCoversMatrix(ctx_.tools, 1, 3, p_.cons, p_.vars, p_.cols, p_.rows, kTol,
                                           nullptr);
              }))
        << "the variable table holds 2";
    EXPECT_EQ(0, l.GetNumVariableBounds());
}

// Random rows of binaries: every recorded implication holds at every 0-1 point of its row.
TEST(ExtractEnumeration, ImpliedBoundsHoldAtEveryPoint) {
    // A fixed seed makes the rounds repeat for a given standard library, so the round number in a
    // failure message can be reproduced.
    std::mt19937 rng(4811);
    long long found = 0;
    for (int round = 0; round < 300; ++round) {
        // Between 2 and 8 variables, so at most 256 points per row need to be enumerated.
        const int n = 2 + static_cast<int>(rng() % 7);
        std::vector<double> a;
        double sum = 0;
        for (int k = 0; k < n; ++k) {
            double w = static_cast<double>(1 + rng() % 3);
            // In about half of the rounds one coefficient is 5 to 24 against 1 to 3 for the
            // others, which gives the dominant-coefficient rule rows to work on.
            if (k == 0 && rng() % 2) w = static_cast<double>(5 + rng() % 20);
            a.push_back(rng() % 3 == 0 ? -w : w);
            // Adds the size before the random sign, so -sum / 2 below stays inside the range of
            // absolute activities.
            sum += w;
        }
        const TvoBoundKey keys[] = {TvoBndLo, TvoBndUp, TvoBndRa};
        const TvoBoundKey key = keys[rng() % 3];
        // About a third of the sides are exactly 0, the value the forcing rule is tested with.
        const double lo = rng() % 3 == 0 ? 0.0 : std::floor(-sum / 2 + static_cast<double>(rng() % 5));
        // The maximum keeps the range from being empty: with lo = 3 and a drawn 0, up becomes 3.
        const double up = std::max(lo, rng() % 3 == 0 ? 0.0 : lo + static_cast<double>(rng() % 10));
        LogicContext ctx(1, 12);
        RowProblem p(ctx.tools);
        std::vector<std::pair<int, double>> terms;
        for (double c : a) terms.emplace_back(p.Bin(), c);
        // Moves the large coefficient away from the first place. Each pair keeps its variable
        // index, so the bit test on t.first still matches.
        std::shuffle(terms.begin(), terms.end(), rng);
        p.AddRow(key, lo, up, terms);
        p.Finish();
        Logics l(&ctx.tools, 1, n);
        l.ExtractImpliedBounds(ctx.tools, 1, n, p.cons, p.vars, p.cols, p.rows, kTol, nullptr);
        found += l.GetNumImplications();
        for (unsigned x = 0; x < (1u << n); ++x) {
            double act = 0;
            for (const auto& t : terms)
                if (x >> t.first & 1u) act += t.second;
            const bool feasible =
                (!HasLoBound(key) || act >= lo - 1e-9) && (!HasUpBound(key) || act <= up + 1e-9);
            if (!feasible) continue;
            for (int atUpper = 0; atUpper < 2; ++atUpper) {
                auto& s = const_cast<Implications&>(atUpper ? l.GetImplGraphUp() : l.GetImplGraphLo());
                // Item 0 is the single constraint; variable j is item j + 1, hence the shifts by i
                // - 1.
                for (int i = 1; i <= n; ++i) {
                    // An implication says something only when its condition holds. At x = 5 with n
                    // = 3, items 1 and 3 are checked in the upper graph and item 2 in the lower
                    // one.
                    if ((x >> (i - 1) & 1u) != static_cast<unsigned>(atUpper)) continue;
                    for (char side = 0; side < 2; ++side) {
                        const ImplicationElem& e =
                            side == 0 ? s.GetImplicationsLo(i) : s.GetImplicationsUp(i);
                        for (int q = 0; q < e.GetNum(); ++q) {
                            const double v = (x >> (e.GetIdx()[q] - 1) & 1u) ? 1.0 : 0.0;
                            ASSERT_TRUE(side == 0 ? v >= e.GetBound()[q] : v <= e.GetBound()[q])
                                << "round " << round << " point " << x << " item " << i;
                        }
                    }
                }
            }
        }
    }
    // Guards against a pass without content: if the extraction found next to nothing, the loops
    // above would assert nothing.
    EXPECT_GT(found, 50);
}

// Random rows a x + c z (<=, >=) rhs over a continuous x in [lx, ux] and a binary z: every
// variable bound holds at the vertices of the row's feasible set.
TEST(ExtractEnumeration, VariableBoundsHoldAtVertices) {
    std::mt19937 rng(4812);
    long long found = 0;
    for (int round = 0; round < 300; ++round) {
        // The size is at least 1, so the divisions by ax below are defined for either sign.
        const double ax = static_cast<double>(1 + rng() % 4) * (rng() % 2 ? 1 : -1);
        const double cz = static_cast<double>(1 + rng() % 9) * (rng() % 2 ? 1 : -1);
        const double lx = -static_cast<double>(rng() % 4), ux = lx + static_cast<double>(1 + rng() % 8);
        const TvoBoundKey keys[] = {TvoBndLo, TvoBndUp, TvoBndRa};
        const TvoBoundKey key = keys[rng() % 3];
        // The cast to int comes before the subtraction because rng() is unsigned and 0 - 5 would
        // wrap around to a huge value.
        const double lo = static_cast<double>(static_cast<int>(rng() % 11) - 5);
        const double up = lo + static_cast<double>(rng() % 6);
        LogicContext ctx(1, 4);
        RowProblem p(ctx.tools);
        const int x = p.AddVar(TvoVarTypeCont, TvoBndRa, lx, ux), z = p.Bin();
        p.AddRow(key, lo, up, {{x, ax}, {z, cz}});
        p.Finish();
        Logics l(&ctx.tools, 1, 2);
        l.ExtractVariableBounds(ctx.tools, 1, 2, p.cons, p.vars, p.cols, p.rows, kTol, nullptr);
        found += l.GetNumVariableBounds();
        for (int zv = 0; zv < 2; ++zv) {
            // The x-interval the row leaves at this z; its ends are the vertices.
            double xlo = lx, xhi = ux;
            // Example with cz = 3, z = 1 and up = 5: rest is 3, so ax = 2 gives x <= 1 and ax = -2
            // gives x >= -1.
            const double rest = cz * zv;
            // ax x >= lo - rest bounds x below when ax > 0 and above otherwise; <= up the reverse.
            auto below = [&](double v) { xlo = std::max(xlo, v); };
            auto above = [&](double v) { xhi = std::min(xhi, v); };
            if (HasLoBound(key)) ax > 0 ? below((lo - rest) / ax) : above((lo - rest) / ax);
            if (HasUpBound(key)) ax > 0 ? above((up - rest) / ax) : below((up - rest) / ax);
            // No x fits the row at this z, so there is nothing to check. Ends that cross by
            // rounding alone are still tested.
            if (xlo > xhi + 1e-9) continue;
            // For a fixed z a variable bound is a constant limit on x, so holding at both ends
            // means holding on the whole interval.
            for (double xv : {xlo, xhi}) {
                for (const VbEntry& e : VbOf(l.GetVarBoundsLo(), 1 + x))
                    ASSERT_GE(xv, e.b + e.a * zv - 1e-9) << "round " << round;
                for (const VbEntry& e : VbOf(l.GetVarBoundsUp(), 1 + x))
                    ASSERT_LE(xv, e.b + e.a * zv + 1e-9) << "round " << round;
            }
        }
    }
    // As above, makes sure the rounds really produced bounds to check.
    EXPECT_GT(found, 200);
}

}  // namespace
}  // namespace tvo

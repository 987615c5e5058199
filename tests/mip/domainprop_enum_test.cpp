// Domain propagation against exhaustive enumeration: on random small integer programs with a
// cutoff above the best objective, no loop or probe may report infeasibility or a cutoff,
// and a best point must stay inside the propagated bounds; the same seed gives the same run.
// Binary programs with a cutoff just above the optimum, on or off the objective's lattice, keep
// their optimum too.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "domainprop_random.h"
#include "mip/domainpropagation.h"
#include "support/testsupport.h"
#include "tools/helperbounds.h"
#include "transform/lptestproblem.h"

namespace tvo {
namespace {

// Every column bounded (Ra or Fx) and integer, so the points can be listed.
struct EnumMip {
    // Only the key changes: the lo and up that the generator left in the item become active
    // bounds, so ForEach has a finite range to walk in every column. Fixed columns keep their key
    // and contribute a single value.
    explicit EnumMip(unsigned seed) : r(seed) {
        for (LpItem& c : r.cols) {
            if (c.key != TvoBndFx) c.key = TvoBndRa;
        }
    }
    // Recomputes the row activity from the dense matrix, independent of the sparse copies the
    // propagation works on. A limit is read only if the key has that side, as the other side's
    // value means nothing. The 1e-9 slack absorbs rounding in the sum: an activity of 3.0000000001
    // still meets an upper limit of 3.
    bool RowOk(int i, const std::vector<double>& x) const {
        double act = 0;
        for (int j = 0; j < r.n; ++j) act += r.a[i][j] * x[j];
        const LpItem& row = r.rows[i];
        if (HasLoBound(row.key) && act < row.lo - 1e-9) return false;
        if (HasUpBound(row.key) && act > row.up + 1e-9) return false;
        return true;
    }
    // Calls f(point, objective) for every feasible integer point inside the given box.
    void ForEach(const std::vector<double>& lo, const std::vector<double>& up,
                 const std::function<void(const std::vector<double>&, double)>& f) const {
        // One vector serves all levels of the recursion and is handed to f by reference, so a
        // callback that wants to keep a point must copy it.
        std::vector<double> x(r.n);
        // Depth first: rec(j) sets x[j] with the earlier entries already chosen. Rows are tested
        // once the point is complete, so the cost is the product of the column ranges, bearable
        // for small boxes only.
        std::function<void(int)> rec = [&](int j) {
            if (j == r.n) {
                // The return leaves just this call of rec; the loop one level up goes on with the
                // next value.
                for (int i = 0; i < r.m; ++i)
                    if (!RowOk(i, x)) return;
                double obj = 0;
                for (int k = 0; k < r.n; ++k) obj += r.cols[k].obj * x[k];
                f(x, obj);
                return;
            }
            // The 1e-9 keeps integers that a propagated bound misses by rounding: lo 1.0000000001
            // still starts at 1, and up 2.9999999999 still reaches 3. A lower bound of 0.5 starts
            // at 1. If lo exceeds up, the loop body never runs and f sees no point.
            for (double v = std::ceil(lo[j] - 1e-9); v <= up[j] + 1e-9; v += 1) {
                x[j] = v;
                rec(j + 1);
            }
        };
        rec(0);
    }
    RandomPropMip r;
};

// The propagation gets pointers to this object's rows, columns and parameters, so the reference
// returned by Make is valid only while the EnumProp lives. As a member of the derived struct, prop
// is destroyed before the base data it points to.
struct EnumProp : public LpTestProblem {
    DomainPropagation& Make(const EnumMip& e) { return Make(e.r.rows, e.r.cols, e.r.a, TvoVarTypeInt); }
    DomainPropagation& Make(const std::vector<LpItem>& rowItems, const std::vector<LpItem>& colItems,
                            const Dense& a, char type) {
        Build(rowItems, colItems, a);
        for (int j = 0; j < n; ++j) vars.GetTypesRW()[j] = type;
        TolPrim() = 1e-6;
        TolDual() = 1e-7;
        prop.reset(new DomainPropagation(&tools, m, n, &cons, &vars, objConst, &cols, &rows, &dbParams));
        prop->Init(cons, vars);
        // No work limit, so a run cannot end early on effort and pass merely because it tightened
        // nothing.
        prop->SetWorkLimit(LLONG_MAX);
        return *prop;
    }
    std::unique_ptr<DomainPropagation> prop;
};

// The outcomes that claim no acceptable point is left. They are wrong on a program with a known
// feasible point below the cutoff; None and Reduced are both fine there.
bool IsStopped(DomainPropRet r) {
    return r == DomainPropRetCutOff || r == DomainPropRetPrimalInfeasible || r == DomainPropRetDualInfeasible;
}

// Returns a copy, in the form ForEach takes as a box. The keys are not consulted, so it suits only
// data whose columns have both bounds, as the enumerated programs do.
std::vector<double> Side(const RowColData& d, bool lower) {
    std::vector<double> v(d.GetLos(), d.GetLos() + d.GetSize());
    if (!lower) v.assign(d.GetUps(), d.GetUps() + d.GetSize());
    return v;
}

TEST(DomainPropEnumTest, NoLoopOrProbeLosesTheBestPoint) {
    // Counts the seeds that have a feasible point. The check at the end keeps the test from
    // passing because nearly all programs were skipped.
    int checked = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        const EnumMip e(seed);
        std::vector<double> lo(e.r.n), up(e.r.n);
        for (int j = 0; j < e.r.n; ++j) {
            lo[j] = e.r.cols[j].lo;
            up[j] = e.r.cols[j].up;
        }
        // DBL_MAX stands for "no feasible point". Such seeds are skipped, since reporting
        // infeasibility would be right for them.
        double best = DBL_MAX;
        e.ForEach(lo, up, [&](const std::vector<double>&, double obj) { best = std::min(best, obj); });
        if (best == DBL_MAX) continue;
        ++checked;
        // The effective cutoff asks for a solution better than the incumbent by one step of the
        // objective lattice (at most the largest coefficient): stay two steps above the best.
        double maxCoef = 0;
        // With objective coefficients 3 and -2 and a best value of -4, maxCoef is 3 and the cutoff
        // becomes -4 + 6 + 1 = 3.
        for (const LpItem& c : e.r.cols) maxCoef = std::max(maxCoef, std::fabs(c.obj));
        const double cutoff = best + 2 * maxCoef + 1;
        // Each loop gets a newly built problem, so bounds tightened by one cannot hide or cause a
        // failure in the next.
        for (int loop = 0; loop < 3; ++loop) {
            EnumProp q;
            DomainPropagation& p = q.Make(e);
            p.SetCutOff(cutoff);
            int o[4];
            const DomainPropRet r = loop == 0   ? p.DoDomainPropagation(o[0], o[1], o[2], o[3])
                                    : loop == 1 ? p.DoEasyDomainPropagation(o[0], o[1], o[2], o[3], 3)
                                                : p.DoLpDomainPropagation(o[0], o[1], o[2], o[3], 5);
            ASSERT_FALSE(IsStopped(r)) << "seed " << seed << " loop " << loop;
            ASSERT_EQ(test::ExcCodeOf([&] { p.Debug(false); }, 0), 0) << "seed " << seed << " loop " << loop;
            // The LP view may fix an integer column at a fractional value: only its outcome counts.
            if (loop == 2) continue;
            // Propagation may remove some best points by dual arguments, so the test asks for one
            // survivor with the best objective, not for a given point. ForEach still tests the
            // original rows, which means a point found in the shrunk box is feasible for the
            // original program.
            bool reached = false;
            e.ForEach(Side(p.vars_, true), Side(p.vars_, false), [&](const std::vector<double>&, double obj) {
                reached = reached || obj <= best + 1e-9;
            });
            EXPECT_TRUE(reached) << "seed " << seed << " loop " << loop;
        }
        // Probing column 0 at its middle: a side holding a point at or below the cutoff survives.
        EnumProp q;
        DomainPropagation& p = q.Make(e);
        p.SetCutOff(cutoff);
        if (e.r.cols[0].key == TvoBndFx) continue;
        // Down takes x <= mid and up takes x >= mid + 1, which together cover every integer: the
        // range 0 to 3 splits into 0..1 and 2..3. floor matters below zero: for -1 to 0 it gives
        // mid -1 and one value per side, while truncation to 0 would leave the up side empty.
        const double mid = std::floor((lo[0] + up[0]) / 2);
        bool downHas = false, upHas = false;
        e.ForEach(lo, up, [&](const std::vector<double>& x, double obj) {
            if (obj > best + 1e-9) return;  // only the best points are sure to survive dual fixing
            downHas = downHas || x[0] <= mid;
            upHas = upHas || x[0] >= mid + 1;
        });
        const int m = e.r.m, n = e.r.n;
        // Two sets of output buffers, one per side, long enough for a change in every row and
        // every column.
        std::vector<int> ci(m + 1), vi(n), ci2(m + 1), vi2(n);
        std::vector<char> ct(m + 1), ck(m + 1), vt(n), vk(n), ct2(m + 1), ck2(m + 1), vt2(n), vk2(n);
        std::vector<double> cl(m + 1), cu(m + 1), vl(n), vu(n), cl2(m + 1), cu2(m + 1), vl2(n), vu2(n);
        DomainPropRet dr, ur;
        int dnc, dnv, unc, unv, dc[4], uc[4];
        // Items number the rows first and the columns after them, so column 0 is item m.
        int item = m;
        p.DoProbing(q.cons, q.vars, item, mid, mid + 1, dr, dnc, ci.data(), ct.data(), ck.data(), cl.data(),
                    cu.data(), dnv, vi.data(), vt.data(), vk.data(), vl.data(), vu.data(), dc[0], dc[1],
                    dc[2], dc[3], ur, unc, ci2.data(), ct2.data(), ck2.data(), cl2.data(), cu2.data(), unv,
                    vi2.data(), vt2.data(), vk2.data(), vl2.data(), vu2.data(), uc[0], uc[1], uc[2], uc[3],
                    false, INT_MAX, false);
        // The test runs in one direction only: a side without a best point may stop or not, and
        // both are accepted.
        if (downHas) {
            EXPECT_FALSE(IsStopped(dr)) << "seed " << seed;
        }
        if (upHas) {
            EXPECT_FALSE(IsStopped(ur)) << "seed " << seed;
        }
        // Debug(true) also holds the local data against the attached q.cons and q.vars. No bounds
        // were handed over since Init, so trying both sides must leave the two in agreement.
        ASSERT_EQ(test::ExcCodeOf([&] { p.Debug(true); }, 0), 0) << "seed " << seed;
    }
    EXPECT_GT(checked, 50);
}

// Two separately built instances run side by side, so a result that hangs on memory addresses or
// leftover state can show up as a difference. No feasibility check is needed: a run that stops is
// as good as any other, as long as both stop alike.
TEST(DomainPropEnumTest, SameSeedSameRun) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        const EnumMip e(seed);
        EnumProp q1, q2;
        DomainPropagation& p1 = q1.Make(e);
        DomainPropagation& p2 = q2.Make(e);
        p1.SetCutOff(3);
        p2.SetCutOff(3);
        int o1[4], o2[4];
        const DomainPropRet r1 = p1.DoDomainPropagation(o1[0], o1[1], o1[2], o1[3]);
        const DomainPropRet r2 = p2.DoDomainPropagation(o2[0], o2[1], o2[2], o2[3]);
        EXPECT_EQ(r1, r2) << seed;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(o1[k], o2[k]) << seed;
        for (int s = 0; s < DomainPropagation::kStatCount; ++s)
            EXPECT_EQ(p1.StatGetInt(static_cast<DomainPropStatItemInt>(s)),
                      p2.StatGetInt(static_cast<DomainPropStatItemInt>(s)))
                << seed;
        EXPECT_EQ(Side(p1.vars_, true), Side(p2.vars_, true)) << seed;
        EXPECT_EQ(Side(p1.vars_, false), Side(p2.vars_, false)) << seed;
        // Compares the lists of changed rows and columns entry by entry up to size_, so the order
        // of the changes has to repeat as well.
        EXPECT_EQ(std::vector<int>(p1.chgCons_.items_, p1.chgCons_.items_ + p1.chgCons_.size_),
                  std::vector<int>(p2.chgCons_.items_, p2.chgCons_.items_ + p2.chgCons_.size_))
            << seed;
        EXPECT_EQ(std::vector<int>(p1.chgVars_.items_, p1.chgVars_.items_ + p1.chgVars_.size_),
                  std::vector<int>(p2.chgVars_.items_, p2.chgVars_.items_ + p2.chgVars_.size_))
            << seed;
    }
}

// Once propagation fixes every column the objective is a constant off any integer lattice
// (-0.35391 here); the user cutoff 0.146 lies above it, so the node stays open.
TEST(DomainPropEnumTest, FractionalObjectiveKeepsTheFeasiblePointBelowTheCutoff) {
    // With column 2 fixed at 1, the second row forces x3 = 1 and x4 = 0, then x0 <= x1. Three
    // points remain, with objectives -0.35391, 3.04105 and 0.24869; just the first lies below
    // 0.146.
    const std::vector<LpItem> rowItems = {
        {TvoBndUp, -DBL_MAX, -3, 0}, {TvoBndUp, -DBL_MAX, -1, 0}, {TvoBndUp, -DBL_MAX, 6, 0}};
    const double obj[5] = {-2.79236, 3.39496, -2.92307, 2.56916, -3.46776};
    std::vector<LpItem> colItems;
    for (int j = 0; j < 5; ++j) colItems.push_back({TvoBndRa, 0, 1, obj[j]});
    colItems[2] = {TvoBndFx, 1, 1, obj[2]};
    const Dense a = {{0, -3, -1, -3, 2}, {1, -1, 2, -3, 3}, {-3, 1, -3, 2, 2}};
    // Objective -2.92307 + 2.56916 = -0.35391. The point meets the second row exactly: 2 - 3 = -1.
    const double best[5] = {0, 0, 1, 1, 0};
    for (const bool user : {true, false}) {
        SCOPED_TRACE(user);
        EnumProp q;
        DomainPropagation& p = q.Make(rowItems, colItems, a, TvoVarTypeBin);
        if (user)
            p.SetCutOffUser(0.146);
        else
            p.SetCutOff(0.146);
        int o[4];
        const DomainPropRet r = p.DoDomainPropagation(o[0], o[1], o[2], o[3]);
        ASSERT_FALSE(IsStopped(r)) << r;
        // The effective cutoff may be tightened from 0.146, but it must stay clearly above the
        // point's objective, or the node would be closed on its own best solution.
        EXPECT_GT(p.GetCutOff(), -0.35391 + 1e-3);
        // As this is the sole point below the cutoff, its coordinates can be checked directly; a
        // box shrunk to exactly this point passes.
        for (int j = 0; j < 5; ++j) {
            EXPECT_LE(p.vars_.GetLos()[j], best[j]) << j;
            EXPECT_GE(p.vars_.GetUps()[j], best[j]) << j;
        }
        ASSERT_EQ(test::ExcCodeOf([&] { p.Debug(false); }, 0), 0);
    }
}

// Random small binary programs, some columns fixed, the objective integral or with five decimals;
// the cutoff lies a little above the enumerated optimum, on or off the lattice.
struct BinaryMip : public EnumMip {
    // Rows and matrix stay as EnumMip made them; the columns are replaced. The second generator is
    // seeded from the same seed, so a failing seed can be rerun alone.
    explicit BinaryMip(unsigned seed) : EnumMip(seed) {
        std::mt19937 rng(seed * 7919u + 1);
        const bool integral = rng() % 2 == 0;
        for (LpItem& col : r.cols) {
            double c = 0;
            // About a quarter of the columns get no cost. The others get -3 to 3 in whole steps,
            // or -3.5 to 3.5 in steps of 1e-5. The cast to int precedes the subtraction because
            // rng() is unsigned, and 2 - 3 would wrap around.
            if (rng() % 4 != 0) {
                c = integral ? static_cast<double>(static_cast<int>(rng() % 7) - 3)
                             : (static_cast<int>(rng() % 700001) - 350000) * 1e-5;
            }
            const double v = static_cast<double>(rng() % 2);
            col = rng() % 5 == 0 ? LpItem{TvoBndFx, v, v, c} : LpItem{TvoBndRa, 0, 1, c};
        }
    }
    std::vector<double> Box(bool lower) const {
        std::vector<double> v;
        for (const LpItem& c : r.cols) v.push_back(lower ? c.lo : c.up);
        return v;
    }
};

TEST(DomainPropEnumTest, RandomBinaryProgramsKeepAnOptimumBelowTheCutoff) {
    const double margins[] = {1e-3, 0.01, 0.1, 0.25, 0.5, 0.9, 1.5};
    int checked = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        const BinaryMip e(seed);
        double best = DBL_MAX;
        e.ForEach(e.Box(true), e.Box(false),
                  [&](const std::vector<double>&, double obj) { best = std::min(best, obj); });
        if (best == DBL_MAX) continue;
        ++checked;
        // The margin cycles with the seed: seed 10 takes index 3, so 0.25. With an integral
        // objective that cutoff falls between two lattice values, while 1.5 lies beyond the next
        // one.
        const double cutoff = best + margins[seed % 7];
        // Four combinations: even runs set the user cutoff and odd ones the plain cutoff; runs 0
        // and 1 use the full loop, 2 and 3 the easy one.
        for (int run = 0; run < 4; ++run) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " run " << run);
            EnumProp q;
            DomainPropagation& p = q.Make(e.r.rows, e.r.cols, e.r.a, TvoVarTypeBin);
            if (run % 2 == 0)
                p.SetCutOffUser(cutoff);
            else
                p.SetCutOff(cutoff);
            int o[4];
            const DomainPropRet r = run < 2 ? p.DoDomainPropagation(o[0], o[1], o[2], o[3])
                                            : p.DoEasyDomainPropagation(o[0], o[1], o[2], o[3], 3);
            ASSERT_FALSE(IsStopped(r)) << r;
            ASSERT_EQ(test::ExcCodeOf([&] { p.Debug(false); }, 0), 0);
            bool kept = false;
            // Enumerates the propagated box against the original rows; losing every optimal point
            // fails even though the loop reported no stop.
            e.ForEach(Side(p.vars_, true), Side(p.vars_, false),
                      [&](const std::vector<double>&, double obj) { kept = kept || obj <= best + 1e-9; });
            EXPECT_TRUE(kept);
        }
    }
    EXPECT_GT(checked, 100);
}

}  // namespace
}  // namespace tvo

// Domain propagation against exhaustive enumeration: on random small integer programs with a
// cutoff above the best objective, no loop or probe may report infeasibility or a cutoff,
// and a best point must stay inside the propagated bounds; the same seed gives the same run.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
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
    explicit EnumMip(unsigned seed) : r(seed) {
        for (LpItem& c : r.cols) {
            if (c.key != TvoBndFx) c.key = TvoBndRa;
        }
    }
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
        std::vector<double> x(r.n);
        std::function<void(int)> rec = [&](int j) {
            if (j == r.n) {
                for (int i = 0; i < r.m; ++i)
                    if (!RowOk(i, x)) return;
                double obj = 0;
                for (int k = 0; k < r.n; ++k) obj += r.cols[k].obj * x[k];
                f(x, obj);
                return;
            }
            for (double v = std::ceil(lo[j] - 1e-9); v <= up[j] + 1e-9; v += 1) {
                x[j] = v;
                rec(j + 1);
            }
        };
        rec(0);
    }
    RandomPropMip r;
};

struct EnumProp : public LpTestProblem {
    DomainPropagation& Make(const EnumMip& e) {
        Build(e.r.rows, e.r.cols, e.r.a);
        for (int j = 0; j < n; ++j) vars.GetTypesRW()[j] = TvoVarTypeInt;
        TolPrim() = 1e-6;
        TolDual() = 1e-7;
        prop.reset(new DomainPropagation(&tools, m, n, &cons, &vars, objConst, &cols, &rows, &dbParams));
        prop->Init(cons, vars);
        prop->SetWorkLimit(LLONG_MAX);
        return *prop;
    }
    std::unique_ptr<DomainPropagation> prop;
};

bool IsStopped(DomainPropRet r) {
    return r == DomainPropRetCutOff || r == DomainPropRetPrimalInfeasible || r == DomainPropRetDualInfeasible;
}

std::vector<double> Side(const RowColData& d, bool lower) {
    std::vector<double> v(d.GetLos(), d.GetLos() + d.GetSize());
    if (!lower) v.assign(d.GetUps(), d.GetUps() + d.GetSize());
    return v;
}

TEST(DomainPropEnumTest, NoLoopOrProbeLosesTheBestPoint) {
    int checked = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        const EnumMip e(seed);
        std::vector<double> lo(e.r.n), up(e.r.n);
        for (int j = 0; j < e.r.n; ++j) {
            lo[j] = e.r.cols[j].lo;
            up[j] = e.r.cols[j].up;
        }
        double best = DBL_MAX;
        e.ForEach(lo, up, [&](const std::vector<double>&, double obj) { best = std::min(best, obj); });
        if (best == DBL_MAX) continue;
        ++checked;
        // The effective cutoff asks for a solution better than the incumbent by one step of the
        // objective lattice (at most the largest coefficient): stay two steps above the best.
        double maxCoef = 0;
        for (const LpItem& c : e.r.cols) maxCoef = std::max(maxCoef, std::fabs(c.obj));
        const double cutoff = best + 2 * maxCoef + 1;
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
        const double mid = std::floor((lo[0] + up[0]) / 2);
        bool downHas = false, upHas = false;
        e.ForEach(lo, up, [&](const std::vector<double>& x, double obj) {
            if (obj > best + 1e-9) return;  // only the best points are sure to survive dual fixing
            downHas = downHas || x[0] <= mid;
            upHas = upHas || x[0] >= mid + 1;
        });
        const int m = e.r.m, n = e.r.n;
        std::vector<int> ci(m + 1), vi(n), ci2(m + 1), vi2(n);
        std::vector<char> ct(m + 1), ck(m + 1), vt(n), vk(n), ct2(m + 1), ck2(m + 1), vt2(n), vk2(n);
        std::vector<double> cl(m + 1), cu(m + 1), vl(n), vu(n), cl2(m + 1), cu2(m + 1), vl2(n), vu2(n);
        DomainPropRet dr, ur;
        int dnc, dnv, unc, unv, dc[4], uc[4];
        int item = m;
        p.DoProbing(q.cons, q.vars, item, mid, mid + 1, dr, dnc, ci.data(), ct.data(), ck.data(), cl.data(),
                    cu.data(), dnv, vi.data(), vt.data(), vk.data(), vl.data(), vu.data(), dc[0], dc[1],
                    dc[2], dc[3], ur, unc, ci2.data(), ct2.data(), ck2.data(), cl2.data(), cu2.data(), unv,
                    vi2.data(), vt2.data(), vk2.data(), vl2.data(), vu2.data(), uc[0], uc[1], uc[2], uc[3],
                    false, INT_MAX, false);
        if (downHas) {
            EXPECT_FALSE(IsStopped(dr)) << "seed " << seed;
        }
        if (upHas) {
            EXPECT_FALSE(IsStopped(ur)) << "seed " << seed;
        }
        ASSERT_EQ(test::ExcCodeOf([&] { p.Debug(true); }, 0), 0) << "seed " << seed;
    }
    EXPECT_GT(checked, 50);
}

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
        EXPECT_EQ(std::vector<int>(p1.chgCons_.items_, p1.chgCons_.items_ + p1.chgCons_.size_),
                  std::vector<int>(p2.chgCons_.items_, p2.chgCons_.items_ + p2.chgCons_.size_))
            << seed;
        EXPECT_EQ(std::vector<int>(p1.chgVars_.items_, p1.chgVars_.items_ + p1.chgVars_.size_),
                  std::vector<int>(p2.chgVars_.items_, p2.chgVars_.items_ + p2.chgVars_.size_))
            << seed;
    }
}

}  // namespace
}  // namespace tvo

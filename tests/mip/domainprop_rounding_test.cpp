// Domain propagation: the recursive rounding probe, its bound setters and cutoff tests, the
// shuffled block order of its row sample, and properties of the primal steps on random MIPs
// (Debug as the oracle; no integer-feasible point below the cutoff is ever lost).
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "domainprop_random.h"
#include "mip/domainpropagation.h"
#include "mip/shuffledblockiterator.h"
#include "support/testsupport.h"
#include "tools/helperbounds.h"
#include "tools/randomgenerator.h"
#include "transform/lptestproblem.h"

namespace tvo {
namespace {

struct RoundProp : public LpTestProblem {
    DomainPropagation& Make(const std::vector<LpItem>& r, const std::vector<LpItem>& c, const Dense& a,
                            const std::vector<char>& types) {
        Build(r, c, a);
        dense = a;
        for (std::size_t j = 0; j < types.size(); ++j) vars.GetTypesRW()[j] = types[j];
        TolPrim() = 1e-6;
        dbParams.GetElem(TvoPrmDbMipTolInt).Get(1) = 1e-5;
        prop.reset(new DomainPropagation(&tools, m, n, &cons, &vars, objConst, &cols, &rows, &dbParams));
        prop->Init(cons, vars);
        return *prop;
    }
    Dense dense;
    std::unique_ptr<DomainPropagation> prop;
};

// Everything the probe must leave as it found it.
struct ProbeState {
    explicit ProbeState(const DomainPropagation& p)
        : minFin(p.minActFin_.begin(), p.minActFin_.end()),
          maxFin(p.maxActFin_.begin(), p.maxActFin_.end()),
          minInf(p.minActInf_.begin(), p.minActInf_.end()),
          maxInf(p.maxActInf_.begin(), p.maxActInf_.end()),
          keys(p.vars_.GetKeys(), p.vars_.GetKeys() + p.numVars_),
          los(p.vars_.GetLos(), p.vars_.GetLos() + p.numVars_),
          ups(p.vars_.GetUps(), p.vars_.GetUps() + p.numVars_),
          obj{p.objMinFin_, p.objMaxFin_, double(p.objMinInf_), double(p.objMaxInf_)},
          logLength(p.roundLog_.size()) {}
    bool operator==(const ProbeState& o) const {
        return minFin == o.minFin && maxFin == o.maxFin && minInf == o.minInf && maxInf == o.maxInf &&
               keys == o.keys && los == o.los && ups == o.ups && obj == o.obj && logLength == o.logLength;
    }
    std::vector<double> minFin, maxFin;
    std::vector<int> minInf, maxInf;
    std::vector<char> keys;
    std::vector<double> los, ups, obj;
    std::size_t logLength;
};

struct ProbeVectors {
    explicit ProbeVectors(RoundProp& q)
        : keys(&q.tools, q.m + q.n, 2), los(&q.tools, q.m + q.n, 2), ups(&q.tools, q.m + q.n, 2) {}
    SparseVector<char, false> keys;
    SparseVector<double, false> los;
    SparseVector<double, false> ups;
};

// Whether the next draw equals the first draw after reseeding: no draw was made since the seed.
bool NoDrawSinceSeed(Tools& tools) {
    const double next = tools.GetGenerator()();
    tools.Reseed();
    return next == tools.GetGenerator()();
}

const char kCt = TvoVarTypeCont, kIt = TvoVarTypeInt;

TEST(DomainPropRoundingTest, BoundSettersRoundAndFix) {
    RoundProp q;
    DomainPropagation& p =
        q.Make({}, {{TvoBndRa, 0, 5, 0}, {TvoBndRa, 1, 3, 0}, {TvoBndRa, 0, 5, 0}, {TvoBndLo, 2, 0, 0}}, {},
               {kIt, kCt, kCt, kCt});
    RowColData& v = p.vars_;
    EXPECT_TRUE(TightenVarUpBound(v, 0, true, 2.9999995, 1e-6, 1e-6));
    EXPECT_EQ(v.GetUps()[0], 3);
    EXPECT_TRUE(TightenVarUpBound(v, 1, true, 1.0000004, 1e-6, 1e-6));
    EXPECT_EQ(v.GetKeys()[1], TvoBndFx);
    EXPECT_EQ(v.GetLos()[1], 1);
    EXPECT_EQ(v.GetUps()[1], 1);
    EXPECT_TRUE(TightenVarLoBound(v, 2, true, 4.9999997, 1e-6, 1e-6));
    EXPECT_EQ(v.GetKeys()[2], TvoBndFx);
    EXPECT_EQ(v.GetLos()[2], 4.9999997);
    EXPECT_EQ(v.GetUps()[2], 4.9999997);
    EXPECT_EQ(v.GetElems()[2].up, 4.9999997);
    // Not below the upper bound by more than the tolerance: nothing; a missing side always.
    EXPECT_FALSE(TightenVarUpBound(v, 0, true, 2.9999995 + 1e-7, 1e-6, 1e-6));
    EXPECT_TRUE(TightenVarUpBound(v, 3, false, 100, 1e-6, 1e-6));
    EXPECT_EQ(v.GetKeys()[3], TvoBndLo);
    EXPECT_TRUE(TightenVarUpBound(v, 3, true, 100, 1e-6, 1e-6));
    EXPECT_EQ(v.GetKeys()[3], TvoBndRa);
}

TEST(DomainPropRoundingTest, CutOffTestsOfATentativeBound) {
    RoundProp q;
    // min -x + y: x in [0, 4], y in [1, 3]; minimum objective -3.
    DomainPropagation& p = q.Make({}, {{TvoBndRa, 0, 4, -1}, {TvoBndRa, 1, 3, 1}}, {}, {kCt, kCt});
    EXPECT_FALSE(p.IsCutOffByUpBound(0, 0));  // no cutoff
    p.SetCutOff(-1.5);
    EXPECT_TRUE(p.IsCutOffByUpBound(0, 1));     // -1 + 1 = 0 > -1.5
    EXPECT_FALSE(p.IsCutOffByUpBound(0, 3));    // -3 + 1 = -2
    EXPECT_FALSE(p.IsCutOffByUpBound(1, 0.5));  // y has a positive cost
    EXPECT_TRUE(p.IsCutOffByLoBound(1, 3));     // -4 + 3 = -1
    EXPECT_FALSE(p.IsCutOffByLoBound(0, 3));
}

// The probe keeps the first cutoff of a row loop only where a second call would give it again
// without effects: a fractional objective that no scale makes integral searches again, and counts
// its work, at every call.
TEST(DomainPropRoundingTest, CutOffRepeatsOnlyWithoutEffects) {
    struct Case {
        double c0, c1;
        char type;
        double cutoff;
        bool repeats;
    };
    const double kPi = 3.14159265358979;
    for (const Case& c :
         {Case{2, 3, kIt, 10, true}, Case{0.5, 1.5, kIt, 10, true}, Case{kPi, 1, kIt, 10, false},
          Case{kPi, 1, kIt, DBL_MAX, true}, Case{kPi, 1, kCt, 10, true}}) {
        SCOPED_TRACE(c.c0);
        RoundProp q;
        DomainPropagation& p =
            q.Make({}, {{TvoBndRa, 0, 4, c.c0}, {TvoBndRa, 0, 3, c.c1}}, {}, {c.type, c.type});
        p.SetCutOff(c.cutoff);
        const double first = p.GetCutOff();
        ASSERT_EQ(p.CutOffRepeats(), c.repeats);
        const long long work = p.work_;
        EXPECT_EQ(p.GetCutOff(), first);
        if (c.repeats)
            EXPECT_EQ(p.work_, work);
        else
            EXPECT_GT(p.work_, work);
    }
}

// A range closed exactly closes whatever the column's entries; a range that is only within the
// fixing tolerance still looks at the rows its entries move.
TEST(DomainPropRoundingTest, ClosableRangeOfAClosedRange) {
    RoundProp q;
    // Row 0: 1e4 x + y <= 1e4; x, y in [0, 1].
    DomainPropagation& p =
        q.Make({{TvoBndUp, 0, 1e4, 0}}, {{TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}}, {{1e4, 1}}, {kCt, kCt});
    EXPECT_TRUE(p.ClosableRange(0, 0.0, true, -1));
    EXPECT_TRUE(p.ClosableRange(0, -0.0, false, -1));
    // 1e4 * 5e-7 = 5e-3 moves the row past the tolerance, and its largest activity 1e4 + 1 lies
    // beyond the side; towards its missing lower side, or with the row skipped, nothing is lost.
    EXPECT_FALSE(p.ClosableRange(0, 5e-7, true, -1));
    EXPECT_TRUE(p.ClosableRange(0, 5e-7, false, -1));
    EXPECT_TRUE(p.ClosableRange(0, 5e-7, true, 0));
}

// The row propagation applies an integer column's candidate once it gains more than the gain
// tolerance, without the acceptance test: under every mode of the test (plain, any tightening,
// reference bounds, present or far) such a candidate is accepted. Continuous columns are asked.
TEST(DomainPropRoundingTest, AcceptanceTakesEveryGainOfAnIntegerColumn) {
    RoundProp q;
    // x integer in [0, 5], y continuous in [0, 5].
    DomainPropagation& p = q.Make({}, {{TvoBndRa, 0, 5, 0}, {TvoBndRa, 0, 5, 0}}, {}, {kIt, kCt});
    const double g = DomainPropagation::kBoundGainTol;
    const double refLo[2] = {0, 0}, refUp[2] = {5, 5};
    const double farLo[2] = {DBL_MAX, DBL_MAX}, farUp[2] = {-DBL_MAX, -DBL_MAX};
    struct Mode {
        bool any;
        const double* lo;
        const double* up;
    };
    for (const Mode& m : {Mode{false, nullptr, nullptr}, Mode{true, nullptr, nullptr},
                          Mode{false, refLo, refUp}, Mode{false, farLo, farUp}}) {
        p.SetAcceptAnyTight(m.any);
        p.SetTightRefs(nullptr, nullptr, m.up, m.lo);
        const int x = q.m, y = q.m + 1;
        for (const double t : {5 - 2 * g, 4.0, 0.0}) {
            EXPECT_TRUE(p.DoTightVarUpBound(x, kIt, TvoBndRa, 0, 5, t)) << t;
            EXPECT_TRUE(p.DoTightVarLoBound(x, kIt, TvoBndRa, 0, 5, 5 - t)) << t;
        }
        // A continuous column's gain of 2e-6 on a range of 5 falls short of the plain test's share
        // of the range; the other modes take any gain past the tolerance.
        EXPECT_EQ(p.DoTightVarUpBound(y, kCt, TvoBndRa, 0, 5, 5 - 2 * g), m.any || m.lo != nullptr);
    }
    p.SetAcceptAnyTight(false);
    p.SetTightRefs(nullptr, nullptr, nullptr, nullptr);
}

TEST(DomainPropRoundingTest, ProbeEdges) {
    RoundProp q;
    // Row 0: y - x <= -1 (x >= y + 1); row 1: x + y <= 8. x, y integer in [0, 5].
    DomainPropagation& p = q.Make({{TvoBndUp, 0, -1, 0}, {TvoBndUp, 0, 8, 0}},
                                  {{TvoBndRa, 0, 5, 0}, {TvoBndRa, 0, 5, 0}}, {{-1, 1}, {1, 1}}, {kIt, kIt});
    ProbeVectors v(q);
    const ProbeState entry(p);
    const int x = q.m, y = q.m + 1;
    struct Call {
        int idx;
        int depth;
    };
    for (const Call& c : {Call{0, 0}, Call{x, 3}, Call{x, 4}}) {
        q.tools.SetSeed(11);
        bool cut = false;
        EXPECT_TRUE(p.SimpleRoundDownRecursive(c.idx, 0, c.depth, 3, 30, 100, v.keys, v.los, v.ups, cut));
        EXPECT_FALSE(cut);
        EXPECT_TRUE(ProbeState(p) == entry);
        EXPECT_TRUE(NoDrawSinceSeed(q.tools));
    }
    // x <= 0 violates row 0 at once: false, no sampling.
    q.tools.SetSeed(11);
    bool cut = false;
    const long long work = p.work_;
    EXPECT_FALSE(p.SimpleRoundDownRecursive(x, 0, 0, 3, 30, 100, v.keys, v.los, v.ups, cut));
    EXPECT_TRUE(NoDrawSinceSeed(q.tools));
    EXPECT_EQ(p.work_, work);
    EXPECT_TRUE(ProbeState(p) == entry);
    // No rows sampled with maxRows 0; the budget of the column length stops it as well.
    for (int maxRows : {0, 30}) {
        bool c2 = false;
        const long long w0 = p.work_;
        EXPECT_TRUE(
            p.SimpleRoundUpRecursive(y, 1, 0, 3, maxRows, maxRows == 0 ? 100 : 2, v.keys, v.los, v.ups, c2));
        EXPECT_EQ(p.work_, w0);
        EXPECT_TRUE(ProbeState(p) == entry);
    }
    // Up on y to 5 forces x >= 6 through row 0: the sampled row proves it infeasible.
    bool c3 = false;
    EXPECT_FALSE(p.SimpleRoundUpRecursive(y, 5, 0, 3, 30, 100, v.keys, v.los, v.ups, c3));
    EXPECT_TRUE(ProbeState(p) == entry);
    ASSERT_EQ(test::ExcCodeOf([&] { p.Debug(true); }, 0), 0);
}

TEST(DomainPropRoundingTest, ProbeFindsACutOff) {
    RoundProp q;
    DomainPropagation& p =
        q.Make({{TvoBndUp, 0, 10, 0}}, {{TvoBndRa, 0, 5, -1}, {TvoBndRa, 0, 5, 0}}, {{1, 1}}, {kIt, kIt});
    p.SetCutOff(-4);
    ProbeVectors v(q);
    const ProbeState entry(p);
    bool cut = false;
    EXPECT_TRUE(p.SimpleRoundDownRecursive(q.m, 2, 0, 3, 30, 100, v.keys, v.los, v.ups, cut));
    EXPECT_TRUE(cut);
    EXPECT_TRUE(ProbeState(p) == entry);
}

TEST(DomainPropRoundingTest, ShuffledBlocks) {
    struct Case {
        int n, blocks, bigBlock;
    };
    for (const Case& c : {Case{49, 49, 1}, Case{120, 50, 22}, Case{99, 50, 50}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.n);
        Tools tools(nullptr);
        std::vector<int> list(c.n);
        for (int k = 0; k < c.n; ++k) list[k] = 100 + k;
        tools.SetSeed(5);
        ShuffledBlockIterator it(&tools);
        it.Start(list.data(), c.n);
        ASSERT_EQ(it.GetBlockCount(), c.blocks);
        const double after = tools.GetGenerator()();
        tools.Reseed();
        for (int d = 0; d < 2 * c.blocks; ++d) tools.GetGenerator()();
        EXPECT_EQ(tools.GetGenerator()(), after);
        std::vector<int> sizes;
        for (int b = 0; b < c.blocks; ++b) sizes.push_back(it.GetBlockSize(b));
        std::sort(sizes.begin(), sizes.end());
        if (c.blocks > 0) {
            EXPECT_EQ(sizes.back(), c.bigBlock);
            EXPECT_EQ(sizes.front(), c.n < 50 ? 1 : c.n / 50);
        }
        std::vector<int> seen;
        int item = 0;
        while (it.Next(item)) seen.push_back(item);
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, list);
    }
}

// Random small MIPs: every primal step leaves a consistent state, and the probe leaves it as found.
TEST(DomainPropRoundingTest, RandomStepsKeepTheStateConsistent) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        RandomPropMip g(seed);
        for (int step = 0; step < 4; ++step) {
            RoundProp q;
            DomainPropagation& p = q.Make(g.rows, g.cols, g.a, g.types);
            ASSERT_EQ(test::ExcCodeOf([&] { p.Debug(true); }, 0), 0);
            p.SetCutOff(g.Pick(8) - 2.0);
            if (step == 1) {
                p.SetTightSlacks(false);
                p.SetTightSlacksTested(true);
            }
            DomainPropRet r = DomainPropRetNone;
            SparseVector<int, false> keep(&q.tools, q.m, 0);
            if (step == 3) {
                // The probe, on every column and both sides.
                ProbeVectors v(q);
                const ProbeState entry(p);
                for (int j = 0; j < q.n; ++j) {
                    for (int side = 0; side < 2; ++side) {
                        bool cut = false;
                        const double val = g.Pick(5) - 2.0;
                        if (side == 0)
                            p.SimpleRoundDownRecursive(q.m + j, val, 0, 3, 30, 1000, v.keys, v.los, v.ups,
                                                       cut);
                        else
                            p.SimpleRoundUpRecursive(q.m + j, val, 0, 3, 30, 1000, v.keys, v.los, v.ups, cut);
                        ASSERT_TRUE(ProbeState(p) == entry) << j << " " << side;
                        ASSERT_EQ(test::ExcCodeOf([&] { p.Debug(true); }, 0), 0);
                    }
                }
                continue;
            }
            if (step == 2)
                r = p.DoEasyPrimalBoundReduction(keep, 3);
            else
                r = p.DoPrimalBoundReduction(keep);
            if (r != DomainPropRetPrimalInfeasible && r != DomainPropRetCutOff) {
                ASSERT_EQ(test::ExcCodeOf([&] { p.Debug(false); }, 0), 0) << r;
            }
            p.RevertActivity(true);
            ASSERT_EQ(test::ExcCodeOf([&] { p.Debug(true); }, 0), 0);
        }
    }
}

// Integer points of a small box that satisfy every row, with their objective values.
void EnumeratePoints(const RandomPropMip& g,
                     const std::function<void(const std::vector<int>&, double)>& visit) {
    std::vector<int> x(g.n);
    for (int j = 0; j < g.n; ++j) x[j] = static_cast<int>(g.cols[j].lo);
    for (;;) {
        bool feasible = true;
        for (int i = 0; i < g.m && feasible; ++i) {
            double act = 0;
            for (int j = 0; j < g.n; ++j) act += g.a[i][j] * x[j];
            const char k = g.rows[i].key;
            if (HasLoBound(k) && act < g.rows[i].lo - 1e-9) feasible = false;
            if (HasUpBound(k) && act > g.rows[i].up + 1e-9) feasible = false;
        }
        if (feasible) {
            double obj = 0;
            for (int j = 0; j < g.n; ++j) obj += g.cols[j].obj * x[j];
            visit(x, obj);
        }
        int j = 0;
        while (j < g.n && x[j] == static_cast<int>(g.cols[j].up)) {
            x[j] = static_cast<int>(g.cols[j].lo);
            ++j;
        }
        if (j == g.n) return;
        ++x[j];
    }
}

TEST(DomainPropRoundingTest, NoIntegerPointBelowTheCutOffIsLost) {
    // The property must not hold vacuously: some probes fail and some calls reduce.
    int probeFailures = 0, reductions = 0, ends = 0;
    for (unsigned seed = 100; seed < 220; ++seed) {
        SCOPED_TRACE(seed);
        RandomPropMip g(seed);
        for (auto& c : g.cols) {
            c.key = TvoBndRa;
            c.up = c.lo + std::min(3.0, c.up - c.lo);
        }
        std::fill(g.types.begin(), g.types.end(), TvoVarTypeInt);
        RoundProp q;
        DomainPropagation& p = q.Make(g.rows, g.cols, g.a, g.types);
        p.SetCutOff(g.Pick(10) - 3.0);
        const double cut = p.GetCutOff();
        std::vector<std::vector<int>> kept;
        EnumeratePoints(g, [&](const std::vector<int>& x, double obj) {
            if (obj <= cut) kept.push_back(x);
        });
        // The probe first: a side proven infeasible or cut off holds no such point.
        ProbeVectors v(q);
        for (int j = 0; j < q.n; ++j) {
            const double mid = std::floor((g.cols[j].lo + g.cols[j].up) / 2);
            for (int side = 0; side < 2; ++side) {
                bool cutFound = false;
                const bool ok = side == 0 ? p.SimpleRoundDownRecursive(q.m + j, mid, 0, 3, 30, 1000, v.keys,
                                                                       v.los, v.ups, cutFound)
                                          : p.SimpleRoundUpRecursive(q.m + j, mid + 1, 0, 3, 30, 1000, v.keys,
                                                                     v.los, v.ups, cutFound);
                if (ok && !cutFound) continue;
                ++probeFailures;
                for (const auto& x : kept) EXPECT_FALSE(side == 0 ? x[j] <= mid : x[j] >= mid + 1) << j;
            }
        }
        SparseVector<int, false> keep(&q.tools, q.m, 0);
        const DomainPropRet r = p.DoPrimalBoundReduction(keep);
        if (r == DomainPropRetPrimalInfeasible || r == DomainPropRetCutOff) {
            EXPECT_TRUE(kept.empty()) << r;
            ++ends;
            continue;
        }
        if (r == DomainPropRetReduced) ++reductions;
        for (const auto& x : kept)
            for (int j = 0; j < q.n; ++j) {
                const char k = p.vars_.GetKeys()[j];
                if (HasLoBound(k)) {
                    EXPECT_GE(x[j], p.vars_.GetLos()[j] - 1e-9) << j;
                }
                if (HasUpBound(k)) {
                    EXPECT_LE(x[j], p.vars_.GetUps()[j] + 1e-9) << j;
                }
            }
    }
    EXPECT_GT(probeFailures, 0);
    EXPECT_GT(reductions, 0);
    EXPECT_GT(ends, 0);
}

}  // namespace
}  // namespace tvo

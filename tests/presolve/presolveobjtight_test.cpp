// Objective tightening: bounds from the MIP cut-off, the grid of an integral objective, the
// infeasibility proof, the objective constant and sense, and the records it leaves.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "presolvefixture.h"
#include "presolveroundtrip.h"
#include "tools/param.h"

namespace tvo {
namespace {

class ObjTightBench : public PresolveProblem {
public:
    // Columns of the given types; no rows needed beyond the ones given.
    void Load(const std::vector<LpItem>& r, const std::vector<LpItem>& c, const Dense& a,
              const std::vector<TvoVarType>& types, double cutOff, bool maximize = false) {
        Build(r, c, a);
        for (std::size_t j = 0; j < types.size(); ++j) vars.GetTypesRW()[j] = static_cast<char>(types[j]);
        dbParams.GetElem(TvoPrmDbMipCutOff).Get(ParamCur) = cutOff;
        if (maximize) intParams.GetElem(TvoPrmIntObjSense).Get(ParamCur) = TvoObjSenseMax;
        InternPresolve& p = Make();
        p.isMip_ = true;
        PublishAsGiven(p);
        work = MakeWorkWithSums();
        FixFixed(p, *work);
    }
    int Run() {
        int count = -1;
        presolve->ObjTight(*work, presolve->stats_, count);
        CheckPresolveWork(*work, presolve->stats_, true);
        return count;
    }
    std::vector<int> StackTypes() const {
        std::vector<int> t;
        for (const PresolveAction* a : presolve->stack_) t.push_back(a->type);
        return t;
    }
    std::unique_ptr<PresolveWorkWrapper> work;
};

const TvoVarType kInt = TvoVarTypeInt;
const TvoVarType kCont = TvoVarTypeCont;
// One loose row so that the columns have an entry.
const std::vector<LpItem> kLooseRow = {{TvoBndUp, 0.0, 1e6, 0.0}};

TEST(ObjTight, IntegerColumnsGetTheirUpperBoundsFromTheCutOff) {
    ObjTightBench t;
    t.Load(kLooseRow, {{TvoBndRa, 0.0, 10.0, 1.0}, {TvoBndRa, 0.0, 10.0, 1.0}}, {{1.0, 1.0}}, {kInt, kInt},
           4.0);
    EXPECT_EQ(2, t.Run());
    EXPECT_EQ((std::vector<int>{ActTightBounds, ActTightBounds}), t.StackTypes());
    // Recorded from the last changed to the first: x2's record lies lowest.
    EXPECT_EQ(1, static_cast<PresolveTightBounds*>(t.presolve->stack_[0])->idx);
    for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(TvoBndRa, t.vars.GetKeys()[j]);
        EXPECT_EQ(4.0, t.vars.GetUps()[j]);
    }
}

TEST(ObjTight, FarCutOffChangesNothing) {
    ObjTightBench t;
    t.Load(kLooseRow, {{TvoBndRa, 0.0, 10.0, 1.0}, {TvoBndRa, 0.0, 10.0, 1.0}}, {{1.0, 1.0}}, {kInt, kInt},
           1e12);
    EXPECT_EQ(0, t.Run());
    EXPECT_TRUE(t.presolve->stack_.empty());
    EXPECT_EQ(10.0, t.vars.GetUps()[0]);
}

TEST(ObjTight, IntegralObjectiveRoundsTheCutOffToItsGrid) {
    // 2 x1 + 4 x2 with x1 >= 3.25: the minimum 6.5 is within the cut-off 7 but above its grid value
    // 6, so the objective scan proves infeasibility before any column is tried (count 0).
    ObjTightBench t;
    t.Load(kLooseRow, {{TvoBndRa, 3.25, 10.0, 2.0}, {TvoBndRa, 0.0, 10.0, 4.0}}, {{1.0, 1.0}}, {kInt, kInt},
           7.0);
    EXPECT_EQ(0, t.Run());
    EXPECT_EQ(TvoSolStatIntInf, t.presolve->status_);

    // A cost of 1.5 leaves no grid: 2 x1 + 1.5 x2 with x1 >= 3 under 6.9 stays feasible.
    ObjTightBench u;
    u.Load(kLooseRow, {{TvoBndRa, 3.0, 10.0, 2.0}, {TvoBndRa, 0.0, 10.0, 1.5}}, {{1.0, 1.0}}, {kInt, kInt},
           6.9);
    u.Run();
    EXPECT_TRUE(u.presolve->IsUndecided());
}

TEST(ObjTight, MinimumAboveTheCutOffIsInfeasibleAndChangesNoBound) {
    for (bool mip : {true, false}) {
        ObjTightBench t;
        t.Load(kLooseRow, {{TvoBndRa, 2.0, 10.0, 1.0}, {TvoBndRa, 0.0, 10.0, 1.0}}, {{1.0, 1.0}},
               {kCont, kCont}, 1.9);
        t.presolve->isMip_ = mip;
        t.Run();
        EXPECT_EQ(mip ? TvoSolStatIntInf : TvoSolStatPrimInf, t.presolve->status_);
        EXPECT_TRUE(t.presolve->stack_.empty());
        EXPECT_EQ(10.0, t.vars.GetUps()[0]);
        EXPECT_EQ(10.0, t.vars.GetUps()[1]);
    }
}

TEST(ObjTight, CostMovedIntoTheConstantStaysCounted) {
    // min x - 5y with y fixed at 1 (the start pass moves -5 into the constant), cut-off -5: x = 0
    // is still allowed.
    ObjTightBench t;
    t.Load(kLooseRow, {{TvoBndRa, 0.0, 10.0, 1.0}, {TvoBndFx, 1.0, 1.0, -5.0}}, {{1.0, 1.0}}, {kInt, kInt},
           -5.0);
    ASSERT_DOUBLE_EQ(-5.0, t.presolve->objConst_);
    t.Run();
    EXPECT_TRUE(t.presolve->IsUndecided());
    EXPECT_EQ(TvoBndFx, t.vars.GetKeys()[0]);
    EXPECT_DOUBLE_EQ(-5.0 + 0.0, t.presolve->objConst_);  // fixed at 0
}

TEST(ObjTight, MaximizationCutOffIsALowerBoundOnTheHostObjective) {
    // max x over integer x in [-10, 10], kept as min -x; a host cut-off of -5 allows x >= -5.
    ObjTightBench t;
    t.Load(kLooseRow, {{TvoBndRa, -10.0, 10.0, -1.0}}, {{1.0}}, {kInt}, -5.0, true);
    EXPECT_EQ(1, t.Run());
    EXPECT_EQ(TvoBndRa, t.vars.GetKeys()[0]);
    EXPECT_EQ(-5.0, t.vars.GetLos()[0]);
}

TEST(ObjTight, LowerBoundMeetingTheUpperIsRecordedAsAFixing) {
    // min -x over continuous x <= 3 with cut-off -3: the new lower bound meets the upper one.
    ObjTightBench t;
    t.Load(kLooseRow, {{TvoBndUp, 0.0, 3.0, -1.0}}, {{1.0}}, {kCont}, -3.0);
    EXPECT_EQ(1, t.Run());
    EXPECT_EQ(std::vector<int>{ActFixVariable}, t.StackTypes());
    EXPECT_DOUBLE_EQ(-3.0, t.presolve->objConst_);
    EXPECT_EQ(TvoBndFx, t.vars.GetKeys()[0]);
}

TEST(ObjTight, TwoInfiniteContributionsGiveNothing) {
    ObjTightBench t;
    t.Load(kLooseRow, {{TvoBndUp, 0.0, 10.0, 1.0}, {TvoBndFr, 0.0, 0.0, 1.0}, {TvoBndRa, 0.0, 5.0, 1.0}},
           {{1.0, 1.0, 1.0}}, {kCont, kCont, kCont}, 1.0);
    EXPECT_EQ(0, t.Run());
    EXPECT_TRUE(t.presolve->stack_.empty());
}

// Small pure-integer programs, enumerated: with the cut-off at the optimum, every optimal point
// stays within the tightened bounds and the problem stays undecided.
TEST(ObjTight, EnumeratedIntegerOptimaSurviveACutOffAtTheOptimum) {
    std::mt19937 rng(105);
    int tightened = 0;
    for (int trial = 0; trial < 40; ++trial) {
        const int n = 2 + static_cast<int>(rng() % 2), m = 1 + static_cast<int>(rng() % 2);
        std::vector<LpItem> cols;
        std::vector<TvoVarType> types(static_cast<std::size_t>(n), kInt);
        for (int j = 0; j < n; ++j) {
            const double lo = static_cast<double>(rng() % 3) - 1.0;
            cols.push_back({TvoBndRa, lo, lo + 1.0 + static_cast<double>(rng() % 4),
                            static_cast<double>(static_cast<int>(rng() % 7) - 3)});
        }
        Dense a(static_cast<std::size_t>(m), std::vector<double>(static_cast<std::size_t>(n)));
        std::vector<LpItem> rows;
        for (int i = 0; i < m; ++i) {
            for (int j = 0; j < n; ++j) a[i][j] = static_cast<double>(static_cast<int>(rng() % 5) - 2);
            rows.push_back({TvoBndUp, 0.0, static_cast<double>(rng() % 6), 0.0});
        }
        // Enumerate.
        std::vector<std::vector<double>> points(1);
        for (int j = 0; j < n; ++j) {
            std::vector<std::vector<double>> next;
            for (const auto& pt : points)
                for (double v = cols[j].lo; v <= cols[j].up; v += 1.0) {
                    next.push_back(pt);
                    next.back().push_back(v);
                }
            points.swap(next);
        }
        double best = 1e300;
        std::vector<std::vector<double>> optima;
        for (const auto& pt : points) {
            bool ok = true;
            for (int i = 0; i < m && ok; ++i) {
                double s = 0.0;
                for (int j = 0; j < n; ++j) s += a[i][j] * pt[j];
                ok = s <= rows[i].up;
            }
            if (!ok) continue;
            double obj = 0.0;
            for (int j = 0; j < n; ++j) obj += cols[j].obj * pt[j];
            if (obj < best - 1e-9) {
                best = obj;
                optima.clear();
            }
            if (obj <= best + 1e-9) optima.push_back(pt);
        }
        if (optima.empty()) continue;
        SCOPED_TRACE(trial);
        ObjTightBench t;
        t.Load(rows, cols, a, types, best);
        const int count = t.Run();
        ASSERT_TRUE(t.presolve->IsUndecided());
        tightened += count;
        // A fixed column is removed (its bounds zeroed): its value is in its fixing record.
        std::vector<double> lo(static_cast<std::size_t>(n)), up(lo);
        for (int j = 0; j < n; ++j) {
            lo[j] = t.vars.GetLos()[j];
            up[j] = t.vars.GetUps()[j];
        }
        for (const PresolveAction* r : t.presolve->stack_)
            if (r->type == ActFixVariable) {
                const PresolveFixVariable& f = *static_cast<const PresolveFixVariable*>(r);
                lo[f.col] = up[f.col] = f.FixedValue();
            }
        for (const auto& pt : optima)
            for (int j = 0; j < n; ++j) {
                EXPECT_GE(pt[j], lo[j] - 1e-9) << j;
                EXPECT_LE(pt[j], up[j] + 1e-9) << j;
            }
    }
    EXPECT_GT(tightened, 10);
}

}  // namespace
}  // namespace tvo

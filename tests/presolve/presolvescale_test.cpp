// Scale records of rows, columns, the objective and whole factor sets: what presolve changes, and
// that postsolve gives every datum and every carried solution back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <tuple>
#include <vector>

#include "mip/logics.h"
#include "presolve/presolveelementary.h"
#include "presolvemipfixture.h"

namespace tvo {
namespace {

// Everything a scale record touches, as plain values.
struct ScaleSnapshot {
    // Row data sits in ckeys, clo and cup, column data in vkeys, vlo and vup. The solution fields
    // with a leading p hold the same quantities for pool entry 0 as their namesakes hold for the
    // working solution.
    std::vector<char> ckeys, vkeys, ks, kx, pks, pkx;
    std::vector<double> clo, cup, vlo, vup, obj, xs, dual, y, xx, rc, pxs, pdual, py, pxx, prc;
    // Two copies of one matrix: a is read from the column-wise store, at from the row-wise store
    // and so indexed column first. Keeping both shows an undo that restores only one of them.
    Dense a, at;
    double objConst = 0, poolObj = 0;
};

// Kept apart from the gtest fixture so that a test can build several independent problems in one
// body. The Push methods are public because the case lambdas call them from outside.
class ScaleProblem : public MipPresolveProblem {
public:
    // Rows: Lo, Up, Ra, Fx, Fr; columns: Lo, Up, Ra, Ra, Fr (no fixed column: the start pass removes those).
    void SetUpProblem() {
        // The last two arguments ask for a pool entry and give it the objective 10. Take reads
        // that entry, so the snapshot tests depend on it.
        SetUpMip({{TvoBndLo, 1, 0, 0},
                  {TvoBndUp, 0, 7, 0},
                  {TvoBndRa, -2, 5, 0},
                  {TvoBndFx, 3, 3, 0},
                  {TvoBndFr, 0, 0, 0}},
                 {{TvoBndLo, -1, 0, 2},
                  {TvoBndUp, 0, 4, -1},
                  {TvoBndRa, -3, 2, 0.5},
                  {TvoBndRa, 1, 2, 3},
                  {TvoBndFr, 0, 0, 0}},
                 {{1, 2, 0, 1, -1}, {0, 3, -1, 0, 2}, {4, 0, 1, 1, 0}, {1, 1, 1, 0, 0}, {0, 2, 0, 1, 1}}, {},
                 true, 10.0);
        objConst = 0;
        // A nonzero constant makes an objective factor visible here too: with factor 4 it must
        // become 6, and undo must bring back 1.5.
        presolve->objConst_ = 1.5;
    }

    // Copies everything by value, so a snapshot stays as it was while later records change the
    // problem in place.
    ScaleSnapshot Take() {
        ScaleSnapshot s;
        // A side the key does not have is stored as 0 whatever its slot holds. Two snapshots then
        // differ only in bounds that mean something, and a slot left over from swapping sides does
        // not count.
        auto item = [](const RowColData& d, int k, std::vector<char>& keys, std::vector<double>& lo,
                       std::vector<double>& up) {
            const char key = d.GetKeys()[k];
            keys.push_back(key);
            lo.push_back(HasLoBound(key) ? d.GetLos()[k] : 0.0);
            up.push_back(HasUpBound(key) ? d.GetUps()[k] : 0.0);
        };
        for (int i = 0; i < m; ++i) item(cons, i, s.ckeys, s.clo, s.cup);
        for (int j = 0; j < n; ++j) {
            item(vars, j, s.vkeys, s.vlo, s.vup);
            s.obj.push_back(vars.GetObj()[j]);
        }
        s.a = DenseOf(cols);
        s.at = DenseOf(rows);
        s.objConst = presolve->objConst_;
        // One reader serves both the working solution and the pool entry, so the same seven arrays
        // are compared for each.
        auto sols = [&](const Sol<double>& x, std::vector<char>& ks, std::vector<char>& kx,
                        std::vector<double>& xs, std::vector<double>& dual, std::vector<double>& y,
                        std::vector<double>& xx, std::vector<double>& rc) {
            for (int i = 0; i < m; ++i) {
                ks.push_back(x.GetKs()[i]);
                xs.push_back(x.GetXs()[i]);
                dual.push_back(x.GetDualCons()[i]);
                y.push_back(x.GetY()[i]);
            }
            for (int j = 0; j < n; ++j) {
                kx.push_back(x.GetKx()[j]);
                xx.push_back(x.GetXx()[j]);
                rc.push_back(x.GetRc()[j]);
            }
        };
        sols(sol, s.ks, s.kx, s.xs, s.dual, s.y, s.xx, s.rc);
        // Needs a pool with at least one entry; a problem set up without a pool must be checked by
        // hand instead.
        sols(pool.GetSolution(0), s.pks, s.pkx, s.pxs, s.pdual, s.py, s.pxx, s.prc);
        s.poolObj = pool.GetObj(0);
        return s;
    }

    static void ExpectSame(const ScaleSnapshot& x, const ScaleSnapshot& y) {
        // The tolerance is absolute near zero and relative for large values: against b = 7 a
        // difference of 8e-12 passes. Exact equality would be too strict, since multiplying by 1/3
        // and dividing again may leave a rounding error. The ASSERT on the sizes leaves only this
        // lambda, so the remaining arrays are still compared.
        auto near = [](const std::vector<double>& a, const std::vector<double>& b, const char* what) {
            ASSERT_EQ(a.size(), b.size()) << what;
            for (std::size_t k = 0; k < a.size(); ++k)
                EXPECT_NEAR(a[k], b[k], 1e-12 * (1 + std::fabs(b[k]))) << what << " " << k;
        };
        // Keys and statuses are compared exactly: a negative factor swaps them, and a single swap
        // left undone must show.
        EXPECT_EQ(x.ckeys, y.ckeys);
        EXPECT_EQ(x.vkeys, y.vkeys);
        EXPECT_EQ(x.ks, y.ks);
        EXPECT_EQ(x.kx, y.kx);
        EXPECT_EQ(x.pks, y.pks);
        EXPECT_EQ(x.pkx, y.pkx);
        near(x.clo, y.clo, "row lo");
        near(x.cup, y.cup, "row up");
        near(x.vlo, y.vlo, "col lo");
        near(x.vup, y.vup, "col up");
        near(x.obj, y.obj, "obj");
        for (std::size_t i = 0; i < y.a.size(); ++i) near(x.a[i], y.a[i], "matrix");
        for (std::size_t i = 0; i < y.at.size(); ++i) near(x.at[i], y.at[i], "row-wise matrix");
        // Packed into a two-element list to share the tolerance: index 0 in a message is the
        // constant, index 1 the pool objective.
        near({x.objConst, x.poolObj}, {y.objConst, y.poolObj}, "objective constant, pool objective");
        near(x.xs, y.xs, "xs");
        near(x.dual, y.dual, "dual");
        near(x.y, y.y, "y");
        near(x.xx, y.xx, "xx");
        near(x.rc, y.rc, "rc");
        near(x.pxs, y.pxs, "pool xs");
        near(x.pdual, y.pdual, "pool dual");
        near(x.py, y.py, "pool y");
        near(x.pxx, y.pxx, "pool xx");
        near(x.prc, y.prc, "pool rc");
    }

    // Same steps in each Push method: take a record, let it change the problem, then put it on the
    // stack from which UndoAll restores. A record that is not pushed could not be undone.
    void PushRow(int i, double s) {
        PresolveScaleRow* a = presolve->TakeAction<PresolveScaleRow>();
        a->Presolve(i, s, presolve->stats_, *work, true, true);
        presolve->PushAction(a);
    }
    void PushVar(int j, double s) {
        PresolveScaleVar* a = presolve->TakeAction<PresolveScaleVar>();
        a->Presolve(j, s, presolve->stats_, *work, true, true);
        presolve->PushAction(a);
    }
    void PushObj(double s) {
        PresolveScaleObj* a = presolve->TakeAction<PresolveScaleObj>();
        a->Presolve(s, presolve->stats_, *work, true);
        presolve->PushAction(a);
    }
    // Only bare pointers are handed on, without lengths, so r must hold m factors and s must hold
    // n.
    void PushAll(const std::vector<double>& r, const std::vector<double>& s) {
        PresolveScaleAll* a = presolve->TakeAction<PresolveScaleAll>();
        a->Presolve(r.data(), s.data(), presolve->stats_, *work, true);
        presolve->PushAction(a);
    }
};

class ScaleTest : public ::testing::Test, public ScaleProblem {};

// Each record alone and in combination: the work state stays consistent (activity sums
// included) and postsolve returns the problem, the working solution and the pool entry.
TEST_F(ScaleTest, EveryRecordRoundTrips) {
    struct Case {
        const char* name;
        std::function<void(ScaleProblem&)> apply;
    };
    // The factors cover both signs and include 1/3, which has no exact binary form. The loops run
    // over all five rows or columns, so every bound key listed in SetUpProblem meets each factor,
    // the free ones included.
    const std::vector<Case> cases = {
        {"row x2 per row",
         [](ScaleProblem& t) {
             for (int i = 0; i < 5; ++i) t.PushRow(i, 2.0);
         }},
        {"row x-0.5 per row",
         [](ScaleProblem& t) {
             for (int i = 0; i < 5; ++i) t.PushRow(i, -0.5);
         }},
        {"column x3 per column",
         [](ScaleProblem& t) {
             for (int j = 0; j < 5; ++j) t.PushVar(j, 3.0);
         }},
        {"column x-0.25 per column",
         [](ScaleProblem& t) {
             for (int j = 0; j < 5; ++j) t.PushVar(j, -0.25);
         }},
        {"objective x4", [](ScaleProblem& t) { t.PushObj(4.0); }},
        {"objective x1/3", [](ScaleProblem& t) { t.PushObj(1.0 / 3); }},
        {"all, mixed factors",
         [](ScaleProblem& t) {
             // Row 1 and columns 0 and 3 have factor 1 here, so the set mixes items that change
             // with items that must stay as they are.
             t.PushAll({2.0, 1.0, -0.5, 1.0 / 3, -1.0}, {1.0, -2.0, 0.25, 1.0, -1.0 / 3});
         }},
        {"objective, rows, then all",
         [](ScaleProblem& t) {
             // Records of different kinds are piled up. Row 2 and column 1 are scaled on their own
             // first and have factor 1 in the set, while row 0, for example, is scaled by the set
             // alone.
             t.PushObj(0.001);
             t.PushRow(2, -7.0);
             t.PushVar(1, 5.0);
             t.PushAll({-1.0, 0.5, 1.0, 3.0, 2.0}, {-1.0, 1.0, 3.0, -0.5, 1.0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new problem for each case, so a failed undo in one case cannot spoil the next.
        ScaleProblem t;
        t.SetUpProblem();
        const ScaleSnapshot before = t.Take();
        c.apply(t);
        // The work state is checked before the undo, while the scaling is in force; afterwards
        // only the restored data is compared.
        CheckPresolveWork(*t.work, t.presolve->stats_, true);
        t.ExpectSumsFresh();
        t.UndoAll();
        ExpectSame(t.Take(), before);
    }
}

TEST_F(ScaleTest, RowFactorScalesBoundsActivityAndDuals) {
    SetUpProblem();
    // Activity is multiplied by the factor and the duals are divided by it, so their product
    // stays: 0.75 * 0.375 equals -1.5 * -0.1875. The negative sign also swaps the sides, and with
    // them the key and the row status.
    PushRow(1, -2.0);  // x + 3y ... <= 7 becomes >= -14
    EXPECT_EQ(cons.GetKeys()[1], TvoBndLo);
    EXPECT_DOUBLE_EQ(cons.GetLos()[1], -14.0);
    EXPECT_DOUBLE_EQ(DenseOf(cols)[1][1], -6.0);
    EXPECT_DOUBLE_EQ(DenseOf(rows)[1][1], -6.0);
    EXPECT_DOUBLE_EQ(sol.GetXs()[1], -1.5);
    EXPECT_DOUBLE_EQ(sol.GetDualCons()[1], -0.1875);
    EXPECT_DOUBLE_EQ(sol.GetY()[1], -0.875);
    EXPECT_EQ(sol.GetKs()[1], TvoStaLo);  // was Up
    EXPECT_EQ(presolve->actionCount_[ActScaleRow], 1);
    EXPECT_EQ(presolve->actionLastRound_[ActScaleRow], 2);
    EXPECT_EQ(work->consStamp_[1], 2);
}

TEST_F(ScaleTest, NegativeColumnFactorTurnsAnUpperBoundIntoALowerOne) {
    SetUpProblem();
    // A column's bounds and value are divided by the factor while its cost is multiplied: 4 / -2 =
    // -2 and -1 * -2 = 2. The cost at the bound stays -4 either way.
    PushVar(1, -2.0);  // key Up, upper bound 4
    EXPECT_EQ(vars.GetKeys()[1], TvoBndLo);
    EXPECT_DOUBLE_EQ(vars.GetLos()[1], -2.0);
    EXPECT_DOUBLE_EQ(vars.GetObj()[1], 2.0);
    EXPECT_EQ(sol.GetKx()[1], TvoStaUp);  // was Lo
    EXPECT_DOUBLE_EQ(sol.GetXx()[1], 0.25);
    // Column 1 was the only one with key Up, and column 0 already had key Lo, hence 0 and 2.
    EXPECT_EQ(presolve->stats_.current.varsUp, 0);
    EXPECT_EQ(presolve->stats_.current.varsLo, 2);
    UndoAll();
    EXPECT_EQ(vars.GetKeys()[1], TvoBndUp);
    // Exact comparison holds because a factor of -2 divides and multiplies back without rounding.
    EXPECT_EQ(vars.GetUps()[1], 4.0);
    EXPECT_EQ(sol.GetKx()[1], TvoStaLo);
}

TEST_F(ScaleTest, NegativeRowFactorLeavesAFreeRowAlone) {
    SetUpProblem();
    // Read from the row, not assumed: the test asks only that the slots of a free row keep what
    // they held.
    const double lo = cons.GetLos()[4], up = cons.GetUps()[4];
    PushRow(4, -3.0);
    EXPECT_EQ(cons.GetKeys()[4], TvoBndFr);
    EXPECT_EQ(cons.GetLos()[4], lo);
    EXPECT_EQ(cons.GetUps()[4], up);
}

// Scaling multiplies the kept sums while it rounds the entries it scales, so a kept sum differs
// from a recount by the rounding of its terms, near 1e-8 for terms near 1e9; bound tightening then
// shrinks the terms (here the minimum's to 0) but not that difference. The work-state check takes it as the
// same sum, and still refuses a sum that is really off.
TEST_F(ScaleTest, KeptSumsOfLargeScaledTermsPassTheCheckAfterTheTermsShrink) {
    // The minimum activity starts near -1.24e9: 732000.7 * -967 plus -766500.3 * 694. The row's
    // own bound of -1e12 lies far below that.
    SetUpMip({{TvoBndLo, -1e12, 0, 0}}, {{TvoBndRa, -967, 967, 0}, {TvoBndRa, -758, 694, 0}},
             {{732000.7, -766500.3}}, {}, false);
    // None of these factors is a power of two, so each of the five steps rounds the entries again
    // and the drift can build up.
    for (double s : {1 / 3.7, 1 / 1.3, 2.9, 1 / 7.1, 5.3}) PushRow(0, s);
    // Column 0 has a positive coefficient and now lower bound 0, column 1 a negative one and upper
    // bound 0. Both terms of the minimum are therefore 0, and what remains in the kept sum is
    // drift.
    for (auto [j, lo, up] : {std::tuple{0, 0.0, 1.0}, std::tuple{1, -1.0, 0.0}}) {
        PresolveTightBounds* t = presolve->TakeAction<PresolveTightBounds>();
        t->Presolve(j, TvoBndRa, lo, up, false, presolve->stats_, *work, true);
        presolve->PushAction(t);
    }
    // Single variables serve as the output arrays because the problem has one row.
    long double mn = 0, mx = 0;
    int mnInf = 0, mxInf = 0;
    presolve->CalcPrimalImpliedSums(&mn, &mx, &mnInf, &mxInf, *work, vars, false, false);
    // Without a measurable drift the next check would prove nothing, so the test stops here if
    // there is none.
    ASSERT_GT(std::fabs(static_cast<double>(work->actMin_[0] - mn)), 1e-9);  // the drift the scaling left
    EXPECT_EQ(RaisedCode([&] { CheckPresolveWork(*work, presolve->stats_, true); }), 0);
    // An error of 1e-3 is far above the rounding drift and must be reported.
    work->actMin_[0] += 1e-3;
    EXPECT_EQ(RaisedCode([&] { CheckPresolveWork(*work, presolve->stats_, true); }), TvoRetPosBug);
}

TEST_F(ScaleTest, FactorOneInAWholeSetMakesNoRecordAndKeepsLogics) {
    SetUpProblem();
    Logics* store = new Logics(&tools, m, n);
    presolve->SetLogics(store);
    // Variable bounds on column 0 (factor 1) and on column 1 (factor 2), both against column 2.
    ASSERT_TRUE(store->AddVariableBound(m + 0, true, m + 2, 1.0, 0.0));
    // Holds only the bound that should survive. Comparing counts with it avoids assuming how many
    // entries one call stores.
    Logics kept(&tools, m, n);
    ASSERT_TRUE(kept.AddVariableBound(m + 0, true, m + 2, 1.0, 0.0));
    // Ties column 1, the one the set really scales, to column 3. This bound is expected to go,
    // while the one on column 0 stays.
    ASSERT_TRUE(store->AddVariableBound(m + 1, true, m + 3, 2.0, 0.0));
    PushAll({1, 1, 1, 1, 1}, {1, 2, 1, 1, 1});
    // The set makes a record only for column 1, and that one is pushed before the set's own
    // record, which PushAll adds last.
    EXPECT_EQ(StackTypes(), (std::vector<int>{ActScaleVar, ActScaleAll}));
    EXPECT_EQ(store->GetNumVariableBounds(), kept.GetNumVariableBounds());
    EXPECT_EQ(presolve->actionCount_[ActScaleAll], 1);
    EXPECT_EQ(presolve->actionCount_[ActScaleRow], 0);
}

TEST_F(ScaleTest, ObjectiveFactorCarriesThePoolObjective) {
    SetUpProblem();
    ASSERT_EQ(pool.GetObj(0), 10.0);
    // Everything measured in objective units grows fourfold: pool objective 10 to 40, constant 1.5
    // to 6, cost 2 to 8 and the reduced cost to 1. All these products are exact, so plain equality
    // is enough.
    PushObj(4.0);
    EXPECT_EQ(pool.GetObj(0), 40.0);
    EXPECT_EQ(presolve->objScale_, 4.0);
    EXPECT_EQ(presolve->objConst_, 6.0);
    EXPECT_EQ(vars.GetObj()[0], 8.0);
    EXPECT_EQ(sol.GetRc()[0], 1.0);
    UndoAll();
    EXPECT_EQ(pool.GetObj(0), 10.0);
    EXPECT_EQ(presolve->objConst_, 1.5);
}

TEST_F(ScaleTest, WithoutPoolOnlyTheWorkingSolutionMoves) {
    SetUpMip({{TvoBndUp, 0, 4, 0}}, {{TvoBndRa, 0, 3, 1}}, {{2}}, {}, false);
    EXPECT_EQ(pool.GetSize(), 0);
    // Row factor and column factor meet in the one entry: 2 * 0.5 * -1 = -1.
    PushAll({0.5}, {-1});
    EXPECT_DOUBLE_EQ(sol.GetXx()[0], 1.0);  // -1 / -1
    EXPECT_EQ(DenseOf(cols)[0][0], -1.0);
    UndoAll();
    EXPECT_EQ(DenseOf(cols)[0][0], 2.0);
    EXPECT_DOUBLE_EQ(sol.GetXx()[0], -1.0);
}

}  // namespace
}  // namespace tvo

// The sub-MIP environments on a real worker: the nested problem is the vectors' problem shuffled,
// fixed columns move the constant and the row bounds, dropped rows and fixed columns get their
// status keys, solutions map back exactly, the seed comes from the worker's pool (entry 0 at the
// root, one draw elsewhere), and the node-LP environment builds a basis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <vector>

#include "heuristic/heurtools_filter.h"
#include "heuristic/heurtools_submip.h"
#include "heuristic/heurworker.h"
#include "heuristic/nestedmip.h"
#include "tools/excinfo.h"
#include "tools/helperbounds.h"
#include "tools/randomgenerator.h"

namespace tvo {
namespace {

// The worker problem (4 rows, x0 and x1 integer, x2 continuous) on its root or on a child.
struct EnvSetup {
    explicit EnvSetup(bool atRoot = true)
        : w(p.Make()),
          root(p.tools, 0, 0, nullptr, -DBL_MAX, false),
          child(p.tools, 3, 0, &root, -DBL_MAX, true) {
        w->SetNode(atRoot ? &root : &child);
        EXPECT_EQ(SolveWorkerNodeLp(*w), OptimizeRetOptimal);
    }
    ~EnvSetup() {
        w->SetNode(nullptr);
        child.RemoveFromParent(false);
    }
    void Pool(const std::vector<double>& x) {
        Sol<double> s = p.Point(x);
        ASSERT_TRUE(w->GetSolutionPool().Add(s, p.cons, p.vars, 0.0, 0, 0, SolFoundGiven, false));
    }
    WorkerProblem p;
    std::unique_ptr<TreeWorker> w;
    Node root;
    Node child;
};

Dense NestedDense(Mip& mip) {
    return DenseOf(MipTestPeer::ByCol(mip));
}

TEST(SubMippingGlobal, WithoutDropsOrFixingsTheNestedProblemIsTheWorkersShuffled) {
    EnvSetup s;
    SubMipVectors v(s.w->GetTools());
    v.FillGlobal(*s.w);
    SubMippingGlobal env(s.w->GetTools(), *s.w, nullptr);
    env.SetUpMip(v);
    Mip& mip = *env.GetMip();
    ASSERT_EQ(mip.GetNumCons(), 4);
    ASSERT_EQ(mip.GetNumVars(), 3);
    EXPECT_EQ(MipTestPeer::ObjConst(mip), 0.0);
    const Dense a = DenseOf(s.p.cols);
    const Dense b = NestedDense(mip);
    const auto& rows = env.GetRowOrder();
    const auto& cols = env.GetColOrder();
    for (int k = 0; k < 4; ++k)
        for (int l = 0; l < 3; ++l)
            EXPECT_EQ(b[static_cast<std::size_t>(k)][static_cast<std::size_t>(l)],
                      a[static_cast<std::size_t>(rows[static_cast<std::size_t>(k)])]
                       [static_cast<std::size_t>(cols[static_cast<std::size_t>(l)])]);
    for (int l = 0; l < 3; ++l) {
        const int c = cols[static_cast<std::size_t>(l)];
        EXPECT_EQ(MipTestPeer::Vars(mip).GetObj()[l], s.p.vars.GetObj()[c]);
        EXPECT_EQ(MipTestPeer::Vars(mip).GetTypes()[l], s.p.vars.GetTypes()[c]);
    }
    // A worker point, permuted into the nested space, maps back entry by entry.
    const std::vector<double> x = {1, 2, 3};
    const Sol<double> point = s.p.Point(x);
    std::vector<double> nested(3);
    for (int l = 0; l < 3; ++l)
        nested[static_cast<std::size_t>(l)] = x[static_cast<std::size_t>(cols[static_cast<std::size_t>(l)])];
    const Sol<double> back = env.ConvertSol(NestedPoint(mip, nested));
    for (int j = 0; j < 3; ++j) EXPECT_EQ(back.GetXx()[j], x[static_cast<std::size_t>(j)]);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(back.GetXs()[i], point.GetXs()[i]);
    EXPECT_EQ(back.GetSolStatus(), TvoSolStatIntFeas);
}

// Fixing x0 at 0 moves nothing; fixing x1 at 2 adds 2 x 2 to the constant and 2 to the rows of x1
// (0, 1 and 3), whose nested bounds move by it. x1 leaves its bounds [0, 10] at neither end: Sb.
TEST(SubMippingGlobal, FixedColumnsMoveTheConstantAndTheRowBounds) {
    EnvSetup s;
    SubMipVectors v(s.w->GetTools());
    v.FillGlobal(*s.w);
    for (int j : {0, 1}) {
        v.varKeys[static_cast<std::size_t>(j)] = TvoBndFx;
        v.varLos[static_cast<std::size_t>(j)] = v.varUps[static_cast<std::size_t>(j)] = j == 0 ? 0.0 : 2.0;
    }
    SubMippingGlobal env(s.w->GetTools(), *s.w, nullptr);
    env.SetUpMip(v);
    Mip& mip = *env.GetMip();
    ASSERT_EQ(mip.GetNumVars(), 1);
    EXPECT_EQ(MipTestPeer::ObjConst(mip), 4.0);
    const double shift[4] = {2, 2, 0, 2};
    for (int k = 0; k < 4; ++k) {
        const int r = env.GetRowOrder()[static_cast<std::size_t>(k)];
        EXPECT_EQ(env.GetFixedActivity()[static_cast<std::size_t>(k)], shift[r]) << r;
        const RowColData& nested = MipTestPeer::Cons(mip);
        if (HasLoBound(s.p.cons.GetKeys()[r])) {
            EXPECT_EQ(nested.GetLos()[k], s.p.cons.GetLos()[r] - shift[r]);
        }
        if (HasUpBound(s.p.cons.GetKeys()[r])) {
            EXPECT_EQ(nested.GetUps()[k], s.p.cons.GetUps()[r] - shift[r]);
        }
    }
    const Sol<double> back = env.ConvertSol(NestedPoint(mip, {1.0}));
    EXPECT_EQ(back.GetKx()[0], TvoStaLo);
    EXPECT_EQ(back.GetKx()[1], TvoStaSb);
    EXPECT_EQ(back.GetXx()[1], 2.0);
    EXPECT_EQ(back.GetXs()[1], 3.0);  // x1 + x2 = 2 + 1
}

TEST(SubMippingGlobal, AColumnFixedInTheWholeTreeKeepsStatusFx) {
    EnvSetup s;
    TreeWorkerTestPeer::FixGlobally(*s.w, 1, 3.0);
    SubMipVectors v(s.w->GetTools());
    v.FillGlobal(*s.w);
    SubMippingGlobal env(s.w->GetTools(), *s.w, nullptr);
    env.SetUpMip(v);
    const Sol<double> back = env.ConvertSol(NestedPoint(*env.GetMip(), {0.0, 0.0}));
    EXPECT_EQ(back.GetKx()[1], TvoStaFx);
    EXPECT_EQ(back.GetXx()[1], 3.0);
}

// Row 2 (x0 - x2 in [-5, 5]) dropped keeps the key the set-up gave it at its lower bound (Lo for
// its ranged global key; Sb when it is free in the whole tree); when it is free at the node,
// ConvertSol gives it Ba and its true activity.
TEST(SubMippingGlobal, ADroppedFreeRowGetsItsTrueActivity) {
    for (bool freeAtNode : {false, true}) {
        EnvSetup s;
        SubMipVectors v(s.w->GetTools());
        v.FillGlobal(*s.w);
        v.consKeys[2] = TvoBndFr;
        if (freeAtNode) {
            s.w->GetLocalCons().GetKeysRW()[2] = TvoBndFr;
            s.w->GetGlobalCons().GetKeysRW()[2] = TvoBndFr;
        }
        SubMippingGlobal env(s.w->GetTools(), *s.w, nullptr);
        env.SetUpMip(v);
        Mip& mip = *env.GetMip();
        ASSERT_EQ(mip.GetNumCons(), 3);
        EXPECT_EQ(env.GetRowOrder()[3], 2);
        std::vector<double> nested(3);
        const std::vector<double> x = {4, 0, 1};
        for (int l = 0; l < 3; ++l)
            nested[static_cast<std::size_t>(l)] =
                x[static_cast<std::size_t>(env.GetColOrder()[static_cast<std::size_t>(l)])];
        const Sol<double> back = env.ConvertSol(NestedPoint(mip, nested));
        EXPECT_EQ(back.GetKs()[2], freeAtNode ? TvoStaBa : TvoStaLo) << freeAtNode;
        if (freeAtNode) {
            // Before any conversion the set-up's key stood: Sb for a row free in the whole tree.
            SubMippingGlobal fresh(s.w->GetTools(), *s.w, nullptr);
            fresh.SetUpMip(v);
            s.w->GetLocalCons().GetKeysRW()[2] = TvoBndRa;
            const Sol<double> kept = fresh.ConvertSol(NestedPoint(*fresh.GetMip(), nested));
            EXPECT_EQ(kept.GetKs()[2], TvoStaSb);
            EXPECT_EQ(kept.GetXs()[2], -5.0);
        }
        EXPECT_EQ(back.GetXs()[2], freeAtNode ? 3.0 : -5.0) << freeAtNode;
    }
}

TEST(SubMippingGlobal, VectorsOfTheWrongLengthLeaveNoMip) {
    EnvSetup s;
    SubMipVectors v(s.w->GetTools());
    v.FillGlobal(*s.w);
    v.varUps.pop_back();
    SubMippingGlobal env(s.w->GetTools(), *s.w, nullptr);
    try {
        env.SetUpMip(v);
        ADD_FAILURE();
    } catch (const Exc& e) {
        EXPECT_EQ(e.code_, TvoRetPosBug);
    }
    EXPECT_EQ(env.GetMip(), nullptr);
}

// The seed: none from an empty pool (and no draw), entry 0 at the root, a drawn entry elsewhere
// (one draw from the worker's generator).
TEST(SubMippingGlobal, SeedFromTheWorkersPool) {
    const std::vector<std::vector<double>> entries = {{0, 1, 0}, {1, 1, 0}, {0, 2, 0}};
    for (int pooled : {0, 3}) {
        for (bool atRoot : {true, false}) {
            EnvSetup s(atRoot);
            EnvSetup twin(atRoot);
            for (int e = 0; e < pooled; ++e) s.Pool(entries[static_cast<std::size_t>(e)]);
            SubMipVectors v(s.w->GetTools());
            v.FillGlobal(*s.w);
            SubMippingGlobal env(s.w->GetTools(), *s.w, nullptr);
            env.SetUpMip(v);
            EXPECT_EQ(env.GetPool().GetSize(), pooled == 0 ? 0 : 1);
            // The twin draws exactly what the worker drew.
            if (pooled > 0 && !atRoot) twin.w->GetTools().GetGenerator()();
            EXPECT_EQ(s.w->GetTools().GetGenerator()(), twin.w->GetTools().GetGenerator()())
                << pooled << atRoot;
            if (pooled == 0) continue;
            const Sol<double>& start = env.GetStartSol();
            std::vector<double> seed(3);
            for (int l = 0; l < 3; ++l)
                seed[static_cast<std::size_t>(env.GetColOrder()[static_cast<std::size_t>(l)])] =
                    start.GetXx()[l];
            if (atRoot) {
                EXPECT_EQ(seed, entries[0]);
            } else {
                EXPECT_NE(std::find(entries.begin(), entries.end(), seed), entries.end());
            }
        }
    }
}

// The node-LP environment's basis: a free row (here dropped and so recomputed as Ba) scores about
// 1e30 and becomes basic first; an integer column inside its bounds outranks a continuous one at
// the same distance; an unchosen superbasic row keyed Fx settles at its bound.
TEST(SubMippingLocal, BasisOfAConvertedSolution) {
    EnvSetup s;
    TreeWorker& w = *s.w;
    ASSERT_EQ(w.GetNumConsLp(), 4);
    ASSERT_EQ(w.GetNumVarsLp(), 3);
    SubMipVectors v(w.GetTools());
    v.FillNodeLp(w);
    v.consKeys[2] = TvoBndFr;
    w.GetLpCons().GetKeysRW()[2] = TvoBndFr;
    SubMippingLocal env(w.GetTools(), w, nullptr);
    env.SetUpMip(v);
    Mip& mip = *env.GetMip();
    // x0 = 3 (integer), x1 = 0 (at its bound), x2 = 3 (continuous): rows 0, 1, 3 at 3, 3, 6.
    std::vector<double> nested(3);
    const std::vector<double> x = {3, 0, 3};
    for (int l = 0; l < 3; ++l)
        nested[static_cast<std::size_t>(l)] = x[static_cast<std::size_t>(
            w.GetLpPermVars()[static_cast<std::size_t>(env.GetColOrder()[static_cast<std::size_t>(l)])])];
    Sol<double> sub = NestedPoint(mip, nested);
    for (int k = 0; k < 3; ++k) sub.ModifyKs()[k] = TvoStaSb;
    const Sol<double> back = env.ConvertSol(sub);
    const int* head = back.GetBasisHead();
    EXPECT_EQ(head[0], 2);
    const int lpX0 = 4 + w.GetLpInvPermVars()[0];
    const int lpX2 = 4 + w.GetLpInvPermVars()[2];
    const int* p0 = std::find(head, head + 4, lpX0);
    const int* p2 = std::find(head, head + 4, lpX2);
    ASSERT_NE(p0, head + 4);
    EXPECT_TRUE(p2 == head + 4 || p0 < p2);
    for (int p = 0; p < 4; ++p) {
        const int item = head[p];
        EXPECT_EQ(item < 4 ? back.GetKs()[item] : back.GetKx()[item - 4], TvoStaBa) << p;
    }

    // Row 0 keyed Fx at 4 in the node LP, its activity 3 (score -1): never chosen among seven
    // candidates, it settles at its bound.
    RowColData& lpCons = w.GetLpCons();
    lpCons.GetKeysRW()[0] = TvoBndFx;
    lpCons.GetLosRW()[0] = lpCons.GetUpsRW()[0] = 4.0;
    const Sol<double> fixedRow = env.ConvertSol(sub);
    EXPECT_EQ(fixedRow.GetKs()[0], TvoStaFx);
    EXPECT_EQ(fixedRow.GetXs()[0], 4.0);

    // Every kept row and column at a bound: only the dropped free row is a candidate; it takes
    // position 0 and the other positions keep what the last conversion put there.
    const std::vector<int> before(fixedRow.GetBasisHead(), fixedRow.GetBasisHead() + 4);
    Sol<double> atBounds = NestedPoint(mip, std::vector<double>(3, 0.0));
    for (int k = 0; k < 3; ++k) {
        atBounds.ModifyKs()[k] = TvoStaLo;
        atBounds.ModifyKx()[k] = TvoStaLo;
    }
    const Sol<double> few = env.ConvertSol(atBounds);
    EXPECT_EQ(few.GetBasisHead()[0], 2);
    for (int p = 1; p < 4; ++p) EXPECT_EQ(few.GetBasisHead()[p], before[static_cast<std::size_t>(p)]) << p;
}

// A cut row of the node LP stands for no worker row: its seed activity is its coefficients times
// the seed's column values, and it starts basic.
TEST(SubMippingLocal, ACutRowIsSeededFromTheColumnValues) {
    EnvSetup s;
    TreeWorker& w = *s.w;
    ASSERT_NE(TreeWorkerTestPeer::ActivateCut(w, DenseCut{{1, 1, 1}, TvoBndUp, 0, 20}), 0u);
    w.DoLocalCompress();
    ASSERT_EQ(w.GetNumConsLp(), 5);
    const int cutRow = 4;
    ASSERT_EQ(w.GetLpPermCons()[cutRow], w.GetNumCons());
    s.Pool({2, 1, 3});
    SubMipVectors v(w.GetTools());
    v.FillNodeLp(w);
    SubMippingLocal env(w.GetTools(), w, nullptr);
    env.SetUpMip(v);
    const auto& order = env.GetRowOrder();
    const auto k = static_cast<std::size_t>(std::find(order.begin(), order.end(), cutRow) - order.begin());
    ASSERT_LT(k, order.size());
    EXPECT_EQ(env.GetStartSol().GetKs()[k], TvoStaBa);
    EXPECT_DOUBLE_EQ(env.GetStartSol().GetXs()[k], 6.0);
}

}  // namespace
}  // namespace tvo

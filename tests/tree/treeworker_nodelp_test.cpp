// Tree worker node LP without a solve: validation of the kept solution and factor, the basis head
// against the status keys, the solution carried between the index spaces, status keys of items no
// longer fixed, rows of the basis inverse and the saved basis.
#include <gtest/gtest.h>
#include <array>

#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

#include "memmanager/memman.h"
#include "memmanager/memstat.h"
#include "rowcol/fakerowcoldata.h"
#include "simplex/lu/lu.h"
#include "simplex/solfeas.h"
#include "support/testsupport.h"
#include "tree/treeworkerfixture.h"

namespace tvo {
namespace {

using Peer = TreeWorkerTestPeer;

OptimizeRet SolveNodeLp(TreeWorker& w) {
    return SolveWorkerNodeLp(w);
}

// A worker on the worker problem with its node LP solved to the optimum (x1 = 1).
std::unique_ptr<TreeWorker> SolvedWorker(WorkerProblem& p) {
    auto w = p.Make();
    EXPECT_EQ(SolveNodeLp(*w), OptimizeRetOptimal);
    EXPECT_TRUE(w->GetLuValid());
    return w;
}

TvoVector<double> WorkerVector(TreeWorker& w) {
    return TvoVector<double>(MemStl<double>(&w.GetTools().GetMem()->GetMemAlloc(), MemStatMipTreeWorkers));
}

std::vector<double> Values(const double* v, int n) {
    return std::vector<double>(v, v + n);
}

// Column of the node-LP matrix (dense, rows of the node LP).
std::vector<double> LpColumn(TreeWorker& w, int k) {
    std::vector<double> col(static_cast<std::size_t>(w.GetNumConsLp()), 0.0);
    const Matrix& a = w.GetLpMatrixByCol();
    for (int p = 0; p < a.GetVecLen(k); ++p)
        col[static_cast<std::size_t>(a.GetVecIdx(k)[p])] = a.GetVecVal(k)[p];
    return col;
}

TEST(TreeWorkerNodeLpTest, ValidationNeedsTheFactorAndSkipsValidValues) {
    WorkerProblem p;
    auto w = SolvedWorker(p);
    Sol<double>& lp = w->GetLpSol();

    // Set flags: nothing is recomputed, nothing copied back.
    lp.ModifyDualCons()[0] = 123.0;
    lp.ModifyXs()[0] = 77.0;
    w->ValidateDualSol(true);
    w->ValidatePrimSol(true);
    EXPECT_EQ(lp.GetDualCons()[0], 123.0);
    EXPECT_EQ(lp.GetXs()[0], 77.0);
    EXPECT_NE(w->GetSolNodeLp().GetDualCons()[0], 123.0);

    // Cleared flags: the values come back from the basis, and with copyBack reach the node solution.
    Peer::SetFlags(*w, false, false, true);
    w->ValidatePrimSol(true);
    w->ValidateDualSol(false);
    EXPECT_TRUE(w->GetPrimValid());
    EXPECT_TRUE(w->GetDualValid());
    EXPECT_NEAR(lp.GetXs()[0], 1.0, 1e-9);  // x0 + x1 at x = (0, 1, 0)
    EXPECT_NEAR(w->GetSolNodeLp().GetXs()[0], 1.0, 1e-9);
    EXPECT_NE(lp.GetDualCons()[0], 123.0);
    EXPECT_TRUE(w->SolIsDualFeas());

    // Without a valid factor both raise 33, whatever the value flags say.
    Peer::SetFlags(*w, true, true, false);
    EXPECT_EQ(test::ExcCodeOf([&] { w->ValidatePrimSol(false); }), TvoRetPosBug);
    EXPECT_EQ(test::ExcCodeOf([&] { w->ValidateDualSol(false); }), TvoRetPosBug);
    Peer::SetFlags(*w, true, false, true);
    EXPECT_EQ(test::ExcCodeOf([&] { w->SolIsDualFeas(); }), TvoRetPosBug);
}

TEST(TreeWorkerNodeLpTest, ValidateSolAndLuRefactorsAndKeepsValueFlagsWithLuOnly) {
    WorkerProblem p;
    auto w = SolvedWorker(p);
    Peer::SetFlags(*w, false, true, false);
    w->ValidateSolAndLu(true);
    EXPECT_TRUE(w->GetLuValid());
    EXPECT_FALSE(w->GetPrimValid());
    EXPECT_TRUE(w->GetDualValid());

    Peer::SetFlags(*w, false, false, false);
    w->ValidateSolAndLu(false);
    EXPECT_TRUE(w->GetLuValid());
    EXPECT_TRUE(w->GetPrimValid());
    EXPECT_TRUE(w->GetDualValid());
    EXPECT_NEAR(w->GetLpSol().GetXs()[1], 1.0, 1e-9);
}

// The next solve starts from the node solution under the flags set here: it must hold the values
// the validation computed, not the stale ones it had before.
TEST(TreeWorkerNodeLpTest, ValidateSolAndLuLeavesTheRecomputedValuesInTheNodeSolution) {
    WorkerProblem p;
    auto w = SolvedWorker(p);
    Sol<double>& lp = w->GetLpSol();
    const double dual0 = lp.GetDualCons()[1];
    lp.ModifyXs()[1] = 77.0;
    lp.ModifyXx()[1] = 55.0;
    lp.ModifyDualCons()[1] = 123.0;
    w->ComCopySol2Original();
    Peer::SetFlags(*w, false, false, false);
    w->ValidateSolAndLu(false);
    ASSERT_TRUE(w->GetPrimValid());
    ASSERT_TRUE(w->GetDualValid());
    const Sol<double>& node = w->GetSolNodeLp();
    EXPECT_NEAR(node.GetXs()[1], 1.0, 1e-9);  // x1 + x2 at x = (0, 1, 0)
    EXPECT_NEAR(node.GetXx()[1], 1.0, 1e-9);
    EXPECT_NEAR(node.GetDualCons()[1], dual0, 1e-9);
    // A solve from there keeps the optimum.
    long long iterations = 0;
    double obj = 0.0;
    bool primFeas = false;
    bool dualFeas = false;
    ASSERT_EQ(w->Optimize(LLONG_MAX, 2.5, iterations, obj, primFeas, dualFeas, true, true, true, true, false,
                          true, -1, true, -1, -1, 6, false, 5, false),
              OptimizeRetOptimal);
    EXPECT_NEAR(obj, 2.0, 1e-9);
}

TEST(TreeWorkerNodeLpTest, RowsAddedByCutsGetAFactorOfTheNewSizeAndTheirActivities) {
    WorkerProblem p;
    auto w = SolvedWorker(p);
    ASSERT_EQ(w->GetLu().GetDim(), 4);
    // x1 + x2 <= 30 never binds; it joins basic with no activity known.
    Peer::ActivateCut(*w, {{0, 1, 1}, TvoBndUp, -1e30, 30.0});
    w->DoLocalCompress();
    ASSERT_EQ(w->GetNumConsLp(), 5);
    EXPECT_EQ(w->GetLu().GetDim(), 5);
    EXPECT_TRUE(w->GetLuValid());
    EXPECT_TRUE(w->GetPrimValid());
    EXPECT_TRUE(w->GetDualValid());
    EXPECT_NEAR(w->GetLpSol().GetXs()[4], 1.0, 1e-12);
    EXPECT_NEAR(w->GetCutSol().GetXs()[0], 1.0, 1e-12);
}

TEST(TreeWorkerNodeLpTest, DualFeasibleUpToTheToleranceInclusive) {
    WorkerProblem p;
    auto w = SolvedWorker(p);
    Sol<double>& lp = w->GetLpSol();
    // x0 is non-basic at its lower bound: a negative reduced cost is a dual infeasibility.
    ASSERT_EQ(lp.GetKx()[0], TvoStaLo);
    const double d = 0.25;
    lp.ModifyRc()[0] = -d;
    double& tol = w->GetDbParam().GetElem(TvoPrmDbSimTolDual).Get(ParamCur);
    tol = d;
    EXPECT_TRUE(w->SolIsDualFeas());
    tol = std::nextafter(d, 0.0);
    EXPECT_FALSE(w->SolIsDualFeas());
}

// One item given a status, bound key and dual over the solved node LP: the check answers as the
// simplex's dual measure does, item by item (a basic item only for the sign its key forbids, a
// fixed one never, a NaN dual never).
TEST(TreeWorkerNodeLpTest, DualCheckPerItemAgreesWithTheSimplexMeasure) {
    WorkerProblem p;
    const double tol = SolvedWorker(p)->GetDbParam().GetElem(TvoPrmDbSimTolDual).Get(1);
    const double beyond = 2 * tol;
    struct Case {
        const char* name;
        bool row;
        char status;
        char key;
        double dual;
        bool feasible;
    };
    const Case cases[] = {
        {"at lower, positive", false, TvoStaLo, TvoBndRa, 1.0, true},
        {"at lower, negative", false, TvoStaLo, TvoBndRa, -beyond, false},
        {"at lower, negative within", false, TvoStaLo, TvoBndRa, -tol / 2, true},
        {"at upper, positive", false, TvoStaUp, TvoBndRa, beyond, false},
        {"at upper, negative", false, TvoStaUp, TvoBndRa, -1.0, true},
        {"fixed, any sign", false, TvoStaFx, TvoBndFx, -1e6, true},
        {"free non-basic", false, TvoStaUn, TvoBndFr, -beyond, false},
        {"superbasic", false, TvoStaSb, TvoBndRa, beyond, false},
        {"NaN dual", false, TvoStaLo, TvoBndRa, std::nan(""), true},
        {"basic ranged, any sign", false, TvoStaBa, TvoBndRa, -1.0, true},
        {"basic lower-bounded, negative", false, TvoStaBa, TvoBndLo, -beyond, false},
        {"basic lower-bounded, positive", false, TvoStaBa, TvoBndLo, beyond, true},
        {"basic upper-bounded, positive", false, TvoStaBa, TvoBndUp, beyond, false},
        {"basic free, within", false, TvoStaBa, TvoBndFr, tol, true},
        {"basic free, positive", false, TvoStaBa, TvoBndFr, beyond, false},
        {"basic upper-bounded, negative", false, TvoStaBa, TvoBndUp, -beyond, true},
        {"basic fixed, any sign", false, TvoStaBa, TvoBndFx, -1e6, true},
        {"at lower, zero", false, TvoStaLo, TvoBndLo, 0.0, true},
        {"at upper, negative infinity", false, TvoStaUp, TvoBndUp, -HUGE_VAL, true},
        {"at upper, positive infinity", false, TvoStaUp, TvoBndUp, HUGE_VAL, false},
        {"status out of range", false, static_cast<char>(TvoStaEnd + 3), TvoBndRa, beyond, false},
        {"status out of range, within", false, static_cast<char>(TvoStaEnd + 3), TvoBndRa, -tol, true},
        {"basic, key out of range", false, TvoStaBa, static_cast<char>(TvoBndEnd + 7), -beyond, true},
        {"row at lower, negative", true, TvoStaLo, TvoBndLo, -beyond, false},
        {"row at upper, negative", true, TvoStaUp, TvoBndUp, -beyond, true},
        {"basic free row, negative", true, TvoStaBa, TvoBndFr, -beyond, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = SolvedWorker(p);
        Sol<double>& lp = w->GetLpSol();
        RowColData& table = c.row ? w->GetLpCons() : w->GetLpVars();
        table.SetKeyI(0, c.key);
        (c.row ? lp.ModifyKs() : lp.ModifyKx())[0] = c.status;
        (c.row ? lp.ModifyY() : lp.ModifyRc())[0] = c.dual;
        EXPECT_EQ(w->SolIsDualFeas(), c.feasible);

        FakeRowColData cons(w->GetLpCons(), 0);
        FakeRowColData vars(w->GetLpVars(), 1);
        double maxNonBasic = -1.0;
        double maxBasic = -1.0;
        int numInf = 0;
        int numFlips = 0;
        CalcSolDualFeas<double>(&w->GetTools(), w->GetNumConsLp(), w->GetNumVarsLp(), cons, vars,
                                &w->GetLpMatrixByCol(), tol, lp, maxNonBasic, maxBasic, numInf, numFlips,
                                false, nullptr);
        EXPECT_EQ(tol >= std::max(maxNonBasic, maxBasic), c.feasible);
    }
    // A negative tolerance admits nothing, not even the optimum.
    auto w = SolvedWorker(p);
    w->GetDbParam().GetElem(TvoPrmDbSimTolDual).Get(ParamCur) = -1e-9;
    EXPECT_FALSE(w->SolIsDualFeas());
}

TEST(TreeWorkerNodeLpTest, InverseRowsOfTheBasis) {
    WorkerProblem p;
    auto w = SolvedWorker(p);
    const int rows = w->GetNumConsLp();
    const int* head = w->GetLpSol().GetBasisHead();
    SparseVector<double, false> out(&w->GetTools(), w->GetMaxRows(), 0);
    for (int r = 0; r < rows; ++r) {
        SCOPED_TRACE(r);
        w->ComGetInvRowB(r, out);
        std::vector<double> row(static_cast<std::size_t>(rows), 0.0);
        for (int q = 0; q < out.size_; ++q)
            row[static_cast<std::size_t>(out.items_[q].idx)] = out.items_[q].val;
        for (int q = 0; q < rows; ++q) {
            double v = 0.0;
            if (head[q] < rows) {
                v = std::fabs(row[static_cast<std::size_t>(head[q])]);
            } else {
                const std::vector<double> col = LpColumn(*w, head[q] - rows);
                for (int i = 0; i < rows; ++i)
                    v += row[static_cast<std::size_t>(i)] * col[static_cast<std::size_t>(i)];
            }
            EXPECT_NEAR(v, q == r ? 1.0 : 0.0, 1e-12);
        }
        // A slack basic at r whose row has no other basic structural entry gives a unit row.
        if (head[r] < rows) {
            bool alone = true;
            for (int q = 0; q < rows; ++q)
                if (head[q] >= rows && LpColumn(*w, head[q] - rows)[static_cast<std::size_t>(head[r])] != 0.0)
                    alone = false;
            if (alone) {
                ASSERT_EQ(out.size_, 1);
                EXPECT_EQ(out.items_[0].idx, head[r]);
                EXPECT_EQ(std::fabs(out.items_[0].val), 1.0);
            }
        }
    }
    // Two calls into one vector leave only the second row.
    w->ComGetInvRowB(0, out);
    w->ComGetInvRowB(1, out);
    SparseVector<double, false> fresh(&w->GetTools(), w->GetMaxRows(), 0);
    w->ComGetInvRowB(1, fresh);
    ASSERT_EQ(out.size_, fresh.size_);
    for (int i = 0; i < rows; ++i) EXPECT_EQ(out.Get(i), fresh.Get(i));

    // Without a valid factor: 33 and the output as it was.
    Peer::SetFlags(*w, true, true, false);
    EXPECT_EQ(test::ExcCodeOf([&] { w->ComGetInvRowB(0, out); }), TvoRetPosBug);
    EXPECT_EQ(out.size_, fresh.size_);
}

TEST(TreeWorkerNodeLpTest, InverseRowWorkVectorGoesBackWhenTheSolveFails) {
    WorkerProblem p;
    auto w = SolvedWorker(p);
    const MemStats& stats = Peer::LpTools(*w).GetMem()->GetMemAlloc().GetStats();
    SparseVector<double, false> out(&w->GetTools(), w->GetMaxRows(), 0);
    // A factor without its matrix refuses the solve after the unit row was taken. Vectors kept
    // out of their pool would make every further call allocate anew.
    const Matrix* a = &w->GetLpMatrixByCol();
    w->GetLu().SetAMatrix(nullptr);
    EXPECT_EQ(test::ExcCodeOf([&] { w->ComGetInvRowB(1, out); }), TvoRetPosBug);
    const int64_t allocs = stats.GetCurAllocs(MemStatTotal);
    for (int k = 0; k < 300; ++k) ASSERT_EQ(test::ExcCodeOf([&] { w->ComGetInvRowB(1, out); }), TvoRetPosBug);
    EXPECT_EQ(stats.GetCurAllocs(MemStatTotal), allocs);
    EXPECT_EQ(out.size_, 0);
    w->GetLu().SetAMatrix(a);
    w->ComGetInvRowB(1, out);
    EXPECT_GT(out.size_, 0);
}

TEST(TreeWorkerNodeLpTest, BasisHeadRebuiltFromKeysWhenItDoesNotFit) {
    WorkerProblem p;
    auto w = SolvedWorker(p);
    Sol<double>& lp = w->GetLpSol();
    const int rows = w->GetNumConsLp();
    const int cols = w->GetNumVarsLp();
    const std::vector<int> kept(lp.GetBasisHead(), lp.GetBasisHead() + rows);

    // A fitting head stays, call after call.
    for (int call = 0; call < 3; ++call) {
        w->ComSetUpBasIdx();
        EXPECT_EQ(std::vector<int>(lp.GetBasisHead(), lp.GetBasisHead() + rows), kept) << call;
        EXPECT_TRUE(w->GetLuValid()) << call;
    }

    // A repeated index: rebuilt from the keys, rows first, factor invalid.
    lp.ModifyBasisHead()[1] = lp.GetBasisHead()[0];
    w->ComSetUpBasIdx();
    EXPECT_FALSE(w->GetLuValid());
    std::vector<int> expected;
    for (int i = 0; i < rows; ++i)
        if (lp.GetKs()[i] == TvoStaBa) expected.push_back(i);
    for (int k = 0; k < cols; ++k)
        if (lp.GetKx()[k] == TvoStaBa) expected.push_back(rows + k);
    ASSERT_EQ(static_cast<int>(expected.size()), rows);
    EXPECT_EQ(std::vector<int>(lp.GetBasisHead(), lp.GetBasisHead() + rows), expected);
    for (int q = 0; q < rows; ++q) {
        const int b = lp.GetBasisHead()[q];
        EXPECT_EQ(lp.GetXb()[q], b < rows ? lp.GetXs()[b] : lp.GetXx()[b - rows]) << q;
    }

    // Fewer basic keys than rows: the last positions get the placeholder and value 0.
    const int basicRow = expected[0];
    lp.ModifyKs()[basicRow] = TvoStaLo;
    w->ComSetUpBasIdx();
    EXPECT_EQ(lp.GetBasisHead()[rows - 1], rows + cols);
    EXPECT_EQ(lp.GetXb()[rows - 1], 0.0);

    // Every reader of the head skips the placeholder.
    w->SaveBasis(true, false);
    w->LoadBasis(true);
    EXPECT_EQ(lp.GetBasisHead()[rows - 1], rows + cols);
    Sol<double> sol(&w->GetTools());
    Lu<double> lu(&w->GetTools(), nullptr);
    TvoVector<double> weights = WorkerVector(*w);
    bool pv = false, dv = false, lv = false;
    w->GetBasis(sol, lu, weights, pv, dv, lv);
}

// The dual weights go with the items basic at their positions: saved, overwritten and loaded
// back, each position has its own weight again (distinct weights, so a mixed-up slot shows).
TEST(TreeWorkerNodeLpTest, DualWeightsComeBackWithTheSavedBasis) {
    WorkerProblem p;
    auto w = SolvedWorker(p);
    const int rows = w->GetNumConsLp();
    Lu<double>& lu = w->GetLu();
    ASSERT_GT(rows, 1);
    std::vector<double> weights(static_cast<std::size_t>(rows));
    for (int q = 0; q < rows; ++q) weights[static_cast<std::size_t>(q)] = 1.5 + 0.25 * q;
    if (lu.GetDim() != rows) lu.SetDim(rows);
    lu.SetDualWeights(weights.data());
    w->SaveBasis(true, false);
    const std::vector<double> others(static_cast<std::size_t>(rows), 7.0);
    lu.SetDualWeights(others.data());
    w->LoadBasis(true);
    ASSERT_NE(w->GetLu().GetDualWeights(), nullptr);
    const std::vector<double> loaded(w->GetLu().GetDualWeights(), w->GetLu().GetDualWeights() + rows);
    EXPECT_EQ(loaded, weights);
}

TEST(TreeWorkerNodeLpTest, BasisIndexOutsideTheNodeLpRaises) {
    WorkerProblem p;
    auto w = SolvedWorker(p);
    const int rows = w->GetNumConsLp();
    for (int bad : {-1, rows + w->GetNumVarsLp() + 1}) {
        SCOPED_TRACE(bad);
        w->GetLpSol().ModifyBasisHead()[0] = bad;
        EXPECT_EQ(test::ExcCodeOf([&] { w->SaveBasis(true, false); }), TvoRetPosBug);
    }
}

TEST(TreeWorkerNodeLpTest, CorrectFixSolReplacesFixedKeysOfUnfixedItems) {
    struct Case {
        char key;
        double activity;
        double dualSlack;
        char expected;
    };
    // Row 2 of the worker problem is ranged [-5, 5]; here with bounds [0, 10].
    const Case cases[] = {
        {TvoBndRa, 3.0, 0.0, TvoStaLo}, {TvoBndRa, 8.0, 0.0, TvoStaUp}, {TvoBndRa, 5.0, 0.0, TvoStaUp},
        {TvoBndRa, 5.0, 1.0, TvoStaLo}, {TvoBndLo, 5.0, 0.0, TvoStaLo}, {TvoBndUp, 5.0, 0.0, TvoStaUp},
        {TvoBndFr, 5.0, 0.0, TvoStaSb}, {TvoBndFx, 5.0, 0.0, TvoStaFx},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.activity);
        SCOPED_TRACE(static_cast<int>(c.key));
        WorkerProblem p;
        auto w = p.Make();
        RowColData& cons = w->GetLocalCons();
        cons.GetKeysRW()[2] = c.key;
        cons.GetLosRW()[2] = 0.0;
        cons.GetUpsRW()[2] = 10.0;
        Sol<double>& node = w->GetSolNodeLp();
        node.ModifyKs()[2] = TvoStaFx;
        node.ModifyXs()[2] = c.activity;
        node.ModifyY()[2] = c.dualSlack;
        w->GetLpSol().ModifyKs()[2] = TvoStaFx;
        w->CorrectFixSol();
        EXPECT_EQ(node.GetKs()[2], c.expected);
        EXPECT_EQ(w->GetLpSol().GetKs()[2], c.expected);
        if (c.expected != TvoStaFx) {
            EXPECT_TRUE(node.IsDefined());
            EXPECT_EQ(node.GetSolStatus(), TvoSolStatUnk);
        }
    }
}

TEST(TreeWorkerNodeLpTest, SolutionCarriedBetweenTheSpaces) {
    WorkerProblem p;
    auto w = SolvedWorker(p);
    // An undefined node solution leaves the node-LP solution undefined.
    w->GetSolNodeLp().Undefine();
    w->ComCopySol2Compression(true);
    EXPECT_FALSE(w->GetLpSol().IsDefined());

    // Round trip on a compressed LP: column 1 out, row 0 shifted by 1.
    WorkerProblem q;
    auto v = q.Make();
    Sol<double> point = q.Point({2, 1, 3});
    v->GetSolNodeLp().Copy(point, false);
    Peer::Compress(*v, 2, {0, 2, 1}, 1.0);
    Peer::SetLpCuts(*v, 0);
    Sol<double>& lp = v->GetLpSol();
    lp.DeleteVars(1);
    v->ComCopySol2Compression(true);
    EXPECT_EQ(lp.GetXs()[0], point.GetXs()[0] - 1.0);
    EXPECT_EQ(lp.GetXx()[1], 3.0);
    // Column 1 fixed at its value; the node solution holds the 9 of a solve before the fixing.
    Peer::SetLocalColBounds(*v, 1, 1.0, 1.0);
    v->GetSolNodeLp().ModifyXx()[1] = 9.0;
    v->ComCopySol2Original();
    EXPECT_EQ(v->GetSolNodeLp().GetXs()[0], point.GetXs()[0]);
    EXPECT_EQ(v->GetSolNodeLp().GetXx()[2], 3.0);
    EXPECT_EQ(v->GetSolNodeLp().GetXx()[1], 1.0);  // out of the LP: at its fixed value
}

// Node-LP rows in another order than the problem's: both copies follow the permutation.
TEST(TreeWorkerNodeLpTest, RowsOutOfOrderAreCarriedThroughTheirPermutation) {
    WorkerProblem q;
    auto v = q.Make();
    v->GetSolNodeLp().Copy(q.Point({2, 1, 3}), false);
    Sol<double>& node = v->GetSolNodeLp();
    for (int i = 0; i < q.m; ++i) node.ModifyDualCons()[i] = 100.0 + i;
    const std::vector<double> nodeXs(node.GetXs(), node.GetXs() + q.m);
    Peer::SetLpCuts(*v, 0);
    const std::vector<int> perm = {2, 0, 3, 1};
    const std::vector<double> shifts = {0.5, -1.0, 2.0, 0.0};
    Peer::SetLpRows(*v, perm, shifts);
    v->ComCopySol2Compression(true);
    Sol<double>& lp = v->GetLpSol();
    for (int k = 0; k < q.m; ++k) {
        const int r = perm[static_cast<std::size_t>(k)];
        EXPECT_EQ(lp.GetXs()[k], nodeXs[static_cast<std::size_t>(r)] - shifts[static_cast<std::size_t>(k)]);
        EXPECT_EQ(lp.GetDualCons()[k], 100.0 + r);
        lp.ModifyXs()[k] = 10.0 + k;
        lp.ModifyDualCons()[k] = 20.0 + k;
    }
    v->ComCopySol2Original();
    for (int k = 0; k < q.m; ++k) {
        const int r = perm[static_cast<std::size_t>(k)];
        EXPECT_EQ(node.GetXs()[r], 10.0 + k + shifts[static_cast<std::size_t>(k)]);
        EXPECT_EQ(node.GetDualCons()[r], 20.0 + k);
    }
}

// Free tracked rows come back basic at the activity of the copied columns; the others keep the
// node LP's entries.
TEST(TreeWorkerNodeLpTest, FreeTrackedRowsComeBackBasicAtTheirActivity) {
    WorkerProblem p;
    auto w = SolvedWorker(p);
    RowColData& rows = w->GetLocalCons();
    rows.GetKeysRW()[1] = TvoBndFr;
    rows.GetKeysRW()[3] = TvoBndFr;
    Sol<double>& lp = w->GetLpSol();
    for (int i = 0; i < p.m; ++i) {
        lp.ModifyKs()[i] = TvoStaLo;
        lp.ModifyXs()[i] = 50.0 + i;
    }
    const double values[3] = {2.0, 1.0, 3.0};
    for (int k = 0; k < w->GetNumVarsLp(); ++k)
        lp.ModifyXx()[k] = values[w->GetLpPermVars()[static_cast<std::size_t>(k)]];
    w->ComCopySol2Original();
    const Sol<double>& node = w->GetSolNodeLp();
    struct Case {
        int row;
        char key;
        double x;
    };
    // Rows 1 (x1 + x2) and 3 (x0 + x1 + x2) are free.
    const Case cases[] = {{0, TvoStaLo, 50.0}, {1, TvoStaBa, 4.0}, {2, TvoStaLo, 52.0}, {3, TvoStaBa, 6.0}};
    for (const Case& c : cases) {
        EXPECT_EQ(node.GetKs()[c.row], c.key) << c.row;
        EXPECT_NEAR(node.GetXs()[c.row], c.x, 1e-12) << c.row;
    }
}

// Copies in a row: a free row's activity follows the column values of each call, also when
// only the set of free rows or the node solution's own entries changed since the previous one.
TEST(TreeWorkerNodeLpTest, RepeatedCopiesNeverKeepAStaleFreeRowActivity) {
    WorkerProblem p;
    auto w = SolvedWorker(p);
    RowColData& rows = w->GetLocalCons();
    rows.GetKeysRW()[1] = TvoBndFr;  // x1 + x2
    const char row3Key = rows.GetKeys()[3];
    Sol<double>& lp = w->GetLpSol();
    Sol<double>& node = w->GetSolNodeLp();
    auto setValues = [&](const std::array<double, 3>& x) {
        for (int k = 0; k < w->GetNumVarsLp(); ++k)
            lp.ModifyXx()[k] = x[static_cast<std::size_t>(w->GetLpPermVars()[static_cast<std::size_t>(k)])];
    };
    struct Step {
        const char* name;
        std::array<double, 3> x;
        bool row3Free;         // x0 + x1 + x2
        double overwriteRow1;  // written into the node solution before the copy, if not 0
        double row1, row3;     // expected activities (row 3 only when free)
    };
    const Step steps[] = {
        {"first copy", {2.0, 1.0, 3.0}, false, 0.0, 4.0, 0.0},
        {"same values", {2.0, 1.0, 3.0}, false, 0.0, 4.0, 0.0},
        {"one value changed", {2.0, 5.0, 3.0}, false, 0.0, 8.0, 0.0},
        {"a row turned free, same values", {2.0, 5.0, 3.0}, true, 0.0, 8.0, 10.0},
        {"node entry overwritten, same values", {2.0, 5.0, 3.0}, true, -7.0, 8.0, 10.0},
        {"values back to an earlier point", {2.0, 1.0, 3.0}, true, 0.0, 4.0, 6.0},
        {"sign of a zero only", {-0.0, 1.0, 3.0}, true, 0.0, 4.0, 4.0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        rows.GetKeysRW()[3] = s.row3Free ? static_cast<char>(TvoBndFr) : row3Key;
        setValues(s.x);
        if (s.overwriteRow1 != 0.0) node.ModifyXs()[1] = s.overwriteRow1;
        w->ComCopySol2Original();
        EXPECT_EQ(node.GetKs()[1], TvoStaBa);
        EXPECT_NEAR(node.GetXs()[1], s.row1, 1e-12);
        if (s.row3Free) {
            EXPECT_EQ(node.GetKs()[3], TvoStaBa);
            EXPECT_NEAR(node.GetXs()[3], s.row3, 1e-12);
        }
    }
}

// --- saved bases ---

struct BasisState {
    std::vector<char> ks, kx;
    std::vector<int> head;
    std::vector<double> xs, xx, y, rc, weights;
    bool prim, dual, lu;
    bool operator==(const BasisState& o) const {
        return ks == o.ks && kx == o.kx && head == o.head && xs == o.xs && xx == o.xx && y == o.y &&
               rc == o.rc && weights == o.weights && prim == o.prim && dual == o.dual && lu == o.lu;
    }
};
BasisState StateOf(TreeWorker& w) {
    const Sol<double>& s = w.GetLpSol();
    const int m = s.GetNumCons();
    const int n = s.GetNumVars();
    BasisState b;
    b.ks.assign(s.GetKs(), s.GetKs() + m);
    b.kx.assign(s.GetKx(), s.GetKx() + n);
    b.head.assign(s.GetBasisHead(), s.GetBasisHead() + m);
    b.xs = Values(s.GetXs(), m);
    b.xx = Values(s.GetXx(), n);
    b.y = Values(s.GetDualCons(), m);
    b.rc = Values(s.GetRc(), n);
    b.weights = Values(w.GetLu().GetDualWeights(), w.GetLu().GetDim());
    b.prim = w.GetPrimValid();
    b.dual = w.GetDualValid();
    b.lu = w.GetLuValid();
    return b;
}

// Distinct weights per basis position, so that a mixed-up slot shows.
void NumberWeights(TreeWorker& w) {
    double* wts = w.GetLu().GetDualWeights();
    for (int i = 0; i < w.GetLu().GetDim(); ++i) wts[i] = 1.5 + i;
}

TEST(TreeWorkerNodeLpTest, SaveAndLoadRestoreTheStateAroundATentativeSolve) {
    WorkerProblem p;
    auto w = SolvedWorker(p);
    NumberWeights(*w);
    const BasisState before = StateOf(*w);
    w->SaveBasis(true, false);

    Peer::SetLocalColBounds(*w, 1, 0.0, 0.0);
    w->GetLpVars().GetUpsRW()[1] = 0.0;
    w->GetLpVars().GetKeysRW()[1] = TvoBndFx;
    ASSERT_EQ(SolveNodeLp(*w), OptimizeRetOptimal);
    ASSERT_FALSE(StateOf(*w) == before);
    w->LoadBasis(true);
    EXPECT_TRUE(StateOf(*w) == before);
    EXPECT_EQ(w->GetSolNodeLp().GetXx()[1], before.xx[1]);

    // Without the factor: solution and weights back, the factor not trusted.
    w->LoadBasis(false);
    BasisState noLu = StateOf(*w);
    EXPECT_FALSE(noLu.lu);
    noLu.lu = true;
    EXPECT_TRUE(noLu == before);
}

TEST(TreeWorkerNodeLpTest, SaveWithoutFactorClearsOrKeepsTheSavedFactorFlag) {
    WorkerProblem p;
    auto w = SolvedWorker(p);
    // Nothing saved yet: the empty slot does not describe the node LP.
    EXPECT_EQ(test::ExcCodeOf([&] { w->LoadBasis(true); }), TvoRetPosBug);
    w->SaveBasis(true, false);
    EXPECT_TRUE(Peer::SavedLuValid(*w));
    w->SaveBasis(false, true);
    EXPECT_TRUE(Peer::SavedLuValid(*w));
    w->SaveBasis(false, false);
    EXPECT_FALSE(Peer::SavedLuValid(*w));
    w->LoadBasis(true);
    EXPECT_FALSE(w->GetLuValid());
}

TEST(TreeWorkerNodeLpTest, NodeLpWithoutRowsSavesAndLoads) {
    struct NoRows : public LpTestProblem {
        NoRows() { Build({}, {{TvoBndRa, 0, 1, 1}, {TvoBndRa, 0, 2, -1}}, {}); }
        NotificationQueue queue;
    } p;
    auto w = MakeWorker(p, p.queue);
    ASSERT_EQ(w->GetNumConsLp(), 0);
    ASSERT_EQ(SolveNodeLp(*w), OptimizeRetOptimal);
    EXPECT_EQ(w->GetSolNodeLp().GetXx()[1], 2.0);
    w->SaveBasis(true, false);
    w->LoadBasis(true);
    EXPECT_EQ(w->GetLu().GetDim(), 0);
    EXPECT_EQ(w->GetLpSol().GetXx()[1], 2.0);
}

TEST(TreeWorkerNodeLpTest, CutRowWeightsLiveInTheirOwnSlots) {
    WorkerProblem p;
    auto w = p.Make();
    // x0 + x2 <= 20 never binds: its row stays basic.
    Peer::ActivateCut(*w, {{1, 0, 1}, TvoBndUp, -1e30, 20.0});
    w->DoLocalCompress();
    ASSERT_EQ(w->GetNumLpCuts(), 1);
    ASSERT_EQ(SolveNodeLp(*w), OptimizeRetOptimal);
    NumberWeights(*w);
    const int rows = w->GetNumConsLp();
    const int cutRow = w->GetNumConsLpNoCuts();
    const int* head = w->GetLpSol().GetBasisHead();
    int pos = -1;
    for (int i = 0; i < rows; ++i)
        if (head[i] == cutRow) pos = i;
    ASSERT_GE(pos, 0);
    w->SaveBasis(true, false);
    const int m = w->GetNumCons();
    const int n = w->GetNumVars();
    EXPECT_EQ(Peer::SavedWeights(*w)[static_cast<std::size_t>(m + n)], 1.5 + pos);
    NumberWeights(*w);
    w->GetLu().GetDualWeights()[pos] = -4.0;
    w->LoadBasis(true);
    EXPECT_EQ(w->GetLu().GetDualWeights()[pos], 1.5 + pos);
}

TEST(TreeWorkerNodeLpTest, SetBasisReturnsToAKeptStateAndRefusesMisfits) {
    WorkerProblem p;
    auto w = SolvedWorker(p);
    NumberWeights(*w);
    const BasisState kept = StateOf(*w);
    Sol<double> sol(&w->GetTools());
    Lu<double> lu(&w->GetTools(), nullptr);
    TvoVector<double> weights = WorkerVector(*w);
    bool pv = false, dv = false, lv = false;
    w->GetBasis(sol, lu, weights, pv, dv, lv);
    EXPECT_EQ(weights.size(), Peer::SavedWeights(*w).size());

    Peer::SetLocalColBounds(*w, 1, 0.0, 0.0);
    w->GetLpVars().GetUpsRW()[1] = 0.0;
    w->GetLpVars().GetKeysRW()[1] = TvoBndFx;
    ASSERT_EQ(SolveNodeLp(*w), OptimizeRetOptimal);
    const BasisState moved = StateOf(*w);

    TvoVector<double> shortWeights = weights;
    shortWeights.pop_back();
    EXPECT_EQ(test::ExcCodeOf([&] { w->SetBasis(sol, lu, shortWeights, pv, dv, lv); }), TvoRetPosBug);
    EXPECT_TRUE(StateOf(*w) == moved);
    Sol<double> wrongSize(sol);
    wrongSize.ExpandVars(1);
    EXPECT_EQ(test::ExcCodeOf([&] { w->SetBasis(wrongSize, lu, weights, pv, dv, lv); }), TvoRetPosBug);
    EXPECT_TRUE(StateOf(*w) == moved);

    w->SetBasis(sol, lu, weights, pv, dv, lv);
    EXPECT_TRUE(StateOf(*w) == kept);
    SolveNodeLp(*w);
    w->LoadBasis(true);
    EXPECT_TRUE(StateOf(*w) == kept);
}

}  // namespace
}  // namespace tvo

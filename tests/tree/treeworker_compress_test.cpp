// Tree worker local compression: when it compresses, which columns leave, what moves into the
// objective constant and the row shifts, and the compressed node LP against a dense reference on
// small random problems.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "mip/domainpropagation.h"
#include "simplex/dense_reference_lp.h"
#include "support/rowcolrecords.h"
#include "support/testsupport.h"
#include "tree/treeworkerfixture.h"

namespace tvo {
namespace {

using Peer = TreeWorkerTestPeer;

struct NodeSolveOut {
    OptimizeRet ret;
    double obj;
};
NodeSolveOut SolveCompressedNodeLp(TreeWorker& w) {
    long long iterations = 0;
    NodeSolveOut out{};
    bool primFeas = false;
    bool dualFeas = false;
    out.ret = w.Optimize(LLONG_MAX, DBL_MAX, iterations, out.obj, primFeas, dualFeas, true, true, true, true,
                         false, true, -1, true, -1, -1, 6, false, 5, false);
    return out;
}

// Sets the iterations per solved node seen by the compression.
void SetIterPerNode(TreeWorker& w, long long iterations) {
    w.StatSetInt(TreeWorkerStatItemIntNodesSolved, 0);
    w.StatSetInt(TreeWorkerStatItemIntSimIter, iterations);
}

// Rows: sum_j x_j >= 1 and sum_j x_j - x_0 <= 40; 30 binary columns, objective 1 + j.
struct WideProblem : public LpTestProblem {
    static constexpr int kCols = 30;
    WideProblem() {
        std::vector<LpItem> colItems;
        Dense a(2, std::vector<double>(kCols, 1.0));
        a[1][0] = 0.0;
        for (int j = 0; j < kCols; ++j) colItems.push_back({TvoBndRa, 0, 1, 1.0 + j});
        Build({{TvoBndLo, 1, 0, 0}, {TvoBndUp, 0, 40, 0}}, colItems, a);
        for (int j = 0; j < kCols; ++j) vars.GetTypesRW()[j] = TvoVarTypeBin;
    }
    std::unique_ptr<TreeWorker> Make() { return MakeWorker(*this, queue); }
    NotificationQueue queue;
};

TEST(TreeWorkerCompressTest, CompressesOnlyExpensiveNodesWithEnoughColumnsToDrop) {
    WideProblem p;
    auto w = p.Make();
    ASSERT_EQ(SolveCompressedNodeLp(*w).ret, OptimizeRetOptimal);
    // Columns 5 .. 25 fixed at 0 at the node: 21 columns the node LP can do without.
    for (int j = 5; j <= 25; ++j) Peer::SetLocalColBounds(*w, j, 0.0, 0.0);
    Peer::CompressCounts(*w).fill(0);
    Peer::AddToRootPath(*w, w->GetNumCons() + 7);

    SetIterPerNode(*w, 100);
    w->DoLocalCompress();
    EXPECT_EQ(w->GetNumVarsLp(), WideProblem::kCols);

    SetIterPerNode(*w, 101);
    const double objConst = w->GetLpObjConst();
    w->DoLocalCompress();
    // The one on the root path stays; 20 leave.
    EXPECT_EQ(w->GetNumVarsLp(), WideProblem::kCols - 20);
    EXPECT_LT(w->GetLpInvPermVars()[7], w->GetNumVarsLp());
    EXPECT_GE(w->GetLpInvPermVars()[6], w->GetNumVarsLp());
    EXPECT_EQ(w->GetLpObjConst(), objConst);
    for (int i = 0; i < w->GetNumConsLp(); ++i) EXPECT_EQ(Peer::RowShift(*w, i), 0.0);
    const NodeSolveOut out = SolveCompressedNodeLp(*w);
    EXPECT_EQ(out.ret, OptimizeRetOptimal);
    EXPECT_NEAR(out.obj, 1.0, 1e-9);
}

TEST(TreeWorkerCompressTest, TwentyDroppableColumnsAreNotEnough) {
    WideProblem p;
    auto w = p.Make();
    ASSERT_EQ(SolveCompressedNodeLp(*w).ret, OptimizeRetOptimal);
    for (int j = 5; j < 25; ++j) Peer::SetLocalColBounds(*w, j, 0.0, 0.0);
    Peer::CompressCounts(*w).fill(0);
    SetIterPerNode(*w, 1000);
    w->DoLocalCompress();
    EXPECT_EQ(w->GetNumVarsLp(), WideProblem::kCols);
}

TEST(TreeWorkerCompressTest, ColumnsLeavingAtNonZeroValuesMoveIntoConstantAndShifts) {
    WideProblem p;
    auto w = p.Make();
    ASSERT_EQ(SolveCompressedNodeLp(*w).ret, OptimizeRetOptimal);
    // Globally fixed: 3 at 1, the rest at 0; column 4 on the root path stays in.
    for (int j = 1; j <= 4; ++j) Peer::FixGlobally(*w, j, j <= 3 ? 1.0 : 0.0);
    // The node solution still holds the values of the solve before the fixings.
    for (int j = 1; j <= 3; ++j) w->GetSolNodeLp().ModifyXx()[j] = 0.0;
    Peer::AddToRootPath(*w, w->GetNumCons() + 3);
    Peer::CompressCounts(*w)[4] = 1;  // forces the full rebuild
    w->DoLocalCompress();
    EXPECT_EQ(w->GetNumVarsLp(), WideProblem::kCols - 3);
    // Columns 1 and 2 at 1: objective 2 + 3; row 0 shift 2, row 1 shift 2.
    EXPECT_EQ(w->GetLpObjConst(), 5.0);
    EXPECT_EQ(Peer::RowShift(*w, 0), 2.0);
    EXPECT_EQ(Peer::RowShift(*w, 1), 2.0);
    EXPECT_EQ(w->GetLpCons().GetLos()[0], -1.0);
    EXPECT_EQ(w->GetLpCons().GetUps()[1], 38.0);
    const NodeSolveOut out = SolveCompressedNodeLp(*w);
    ASSERT_EQ(out.ret, OptimizeRetOptimal);
    // x1 = x2 = x3 = 1 already cover row 0: objective 2 + 3 + 4.
    EXPECT_NEAR(out.obj, 9.0, 1e-9);
    EXPECT_NEAR(w->GetSolNodeLp().GetXs()[0], 3.0, 1e-9);
    // The node's point is the LP's: the columns that left sit at their fixed values, not at the
    // values of the solve before their fixing.
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(w->GetSolNodeLp().GetXx()[j], 1.0) << "column " << j;
}

// Columns 5 .. 25 leave the node LP at 1 after the cut x5 + x26 >= 1 joined it: the cut row shifts
// by 1 and asks nothing of x26. The propagation over the node LP must read it so; without the
// shift it would fix x26 at 1.
TEST(TreeWorkerCompressTest, NodeLpPropagationReadsCutRowsWithTheirShift) {
    WideProblem p;
    auto w = p.Make();
    ASSERT_EQ(SolveCompressedNodeLp(*w).ret, OptimizeRetOptimal);
    std::vector<double> coef(WideProblem::kCols, 0.0);
    coef[5] = coef[26] = 1.0;
    ASSERT_NE(Peer::ActivateCut(*w, {coef, TvoBndLo, 1.0, 1e30}), 0u);
    w->DoLocalCompress();
    ASSERT_EQ(Peer::NumLpCuts(*w), 1);
    for (int j = 5; j <= 25; ++j) Peer::SetLocalColBounds(*w, j, 1.0, 1.0);
    Peer::CompressCounts(*w).fill(0);
    SetIterPerNode(*w, 101);
    w->DoLocalCompress();
    ASSERT_EQ(w->GetNumVarsLp(), WideProblem::kCols - 21);
    const int cutRow = w->GetNumConsLpNoCuts();
    ASSERT_EQ(Peer::RowShift(*w, cutRow), 1.0);
    EXPECT_EQ(w->GetLpCons().GetLos()[cutRow], 0.0);

    int c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    EXPECT_NE(w->DoDomainPropagation(c1, c2, c3, c4, 0, true), DomainPropRetPrimalInfeasible);
    EXPECT_EQ(w->GetLocalVars().GetLos()[26], 0.0);
    // The fixed columns cover row 0 and the cut: the optimum is theirs alone, 6 + 7 + ... + 26.
    const NodeSolveOut out = SolveCompressedNodeLp(*w);
    ASSERT_EQ(out.ret, OptimizeRetOptimal);
    EXPECT_NEAR(out.obj, 336.0, 1e-9);
}

// After a compression the records must say what the arrays say, for the model rows, the cut rows
// and the columns alike.
void ExpectNodeLpRecordsFollowArrays(TreeWorker& w) {
    ExpectRecordsFollowArrays(w.GetLpCons(), w.GetNumConsLp(), "row");
    ExpectRecordsFollowArrays(w.GetLpVars(), w.GetNumVarsLp(), "column");
}

// A full rebuild with a cut and with columns fixed globally at 1 (shifted rows), then a partial
// compression that shifts the cut row too. Stale records once let the dual simplex measure a
// leaving row against bounds the row no longer had and cycle through bound flips.
TEST(TreeWorkerCompressTest, NodeLpItemRecordsFollowTheArraysThroughBothCompressions) {
    WideProblem p;
    auto w = p.Make();
    ASSERT_EQ(SolveCompressedNodeLp(*w).ret, OptimizeRetOptimal);
    std::vector<double> coef(WideProblem::kCols, 0.0);
    coef[5] = coef[26] = 1.0;
    ASSERT_NE(Peer::ActivateCut(*w, {coef, TvoBndLo, 1.0, 1e30}), 0u);
    for (int j = 1; j <= 3; ++j) Peer::FixGlobally(*w, j, 1.0);
    Peer::CompressCounts(*w)[4] = 1;  // forces the full rebuild
    w->DoLocalCompress();
    ASSERT_EQ(Peer::NumLpCuts(*w), 1);
    ASSERT_EQ(Peer::RowShift(*w, 0), 3.0);
    ExpectNodeLpRecordsFollowArrays(*w);

    for (int j = 5; j <= 25; ++j) Peer::SetLocalColBounds(*w, j, 1.0, 1.0);
    Peer::CompressCounts(*w).fill(0);
    SetIterPerNode(*w, 101);
    w->DoLocalCompress();
    ASSERT_EQ(Peer::RowShift(*w, w->GetNumConsLpNoCuts()), 1.0);
    ExpectNodeLpRecordsFollowArrays(*w);

    // Everything fixed at 1 covers both rows and the cut: 2 + 3 + 4 and 6 + 7 + ... + 26.
    const NodeSolveOut out = SolveCompressedNodeLp(*w);
    ASSERT_EQ(out.ret, OptimizeRetOptimal);
    EXPECT_NEAR(out.obj, 345.0, 1e-9);
}

// The solution copies between the node LP and the problem's columns follow the column map, whether
// it is the identity on the node LP's columns (the copies then run straight) or not: after no
// compression, after a rebuild that drops leading columns, and after a partial compression that
// drops trailing ones.
TEST(TreeWorkerCompressTest, SolutionCopiesFollowTheColumnMapInOrderOrNot) {
    struct Case {
        const char* name;
        int firstDropped;  // columns firstDropped .. lastDropped leave the node LP
        int lastDropped;
        bool partial;  // by a partial compression, else by a full rebuild (fixed globally)
        bool inOrder;
    };
    const Case cases[] = {
        {"no compression", 0, -1, false, true},
        {"rebuild without columns 1 .. 3", 1, 3, false, false},
        {"partial compression without columns 9 .. 29", 9, 29, true, true},
        {"partial compression without columns 5 .. 25", 5, 25, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WideProblem p;
        auto w = p.Make();
        ASSERT_EQ(SolveCompressedNodeLp(*w).ret, OptimizeRetOptimal);
        for (int j = c.firstDropped; j <= c.lastDropped; ++j) {
            if (c.partial)
                Peer::SetLocalColBounds(*w, j, 0.0, 0.0);
            else
                Peer::FixGlobally(*w, j, 0.0);
        }
        Peer::CompressCounts(*w).fill(0);
        if (!c.partial && c.lastDropped >= c.firstDropped) Peer::CompressCounts(*w)[4] = 1;
        SetIterPerNode(*w, 101);
        w->DoLocalCompress();
        const int dropped = c.lastDropped - c.firstDropped + 1;
        ASSERT_EQ(w->GetNumVarsLp(), WideProblem::kCols - dropped);
        ASSERT_EQ(Peer::LpColsInOrder(*w), c.inOrder);

        // Each problem column gets values of its own, which must arrive at its node-LP column.
        Sol<double>& node = w->GetSolNodeLp();
        for (int j = 0; j < WideProblem::kCols; ++j) {
            node.ModifyXx()[j] = 0.25 + j;
            node.ModifyRc()[j] = -1.0 - j;
            node.ModifyKx()[j] = j % 2 == 0 ? TvoStaLo : TvoStaUp;
        }
        w->ComCopySol2Compression(true);
        const Sol<double>& lp = w->GetLpSol();
        const TvoVector<int>& perm = w->GetLpPermVars();
        for (int k = 0; k < w->GetNumVarsLp(); ++k) {
            const int j = perm[static_cast<std::size_t>(k)];
            EXPECT_EQ(lp.GetXx()[k], 0.25 + j) << "node-LP column " << k;
            EXPECT_EQ(lp.GetRc()[k], -1.0 - j) << "node-LP column " << k;
            EXPECT_EQ(lp.GetKx()[k], j % 2 == 0 ? TvoStaLo : TvoStaUp) << "node-LP column " << k;
        }

        // And back: the node-LP columns to their problem columns, the dropped ones at their bound.
        Sol<double>& lpRW = w->GetLpSol();
        for (int k = 0; k < w->GetNumVarsLp(); ++k) {
            lpRW.ModifyXx()[k] = 0.5 + k;
            lpRW.ModifyRc()[k] = 2.0 + k;
        }
        w->ComCopySol2Original();
        for (int j = 0; j < WideProblem::kCols; ++j) {
            const int k = w->GetLpInvPermVars()[static_cast<std::size_t>(j)];
            if (k < w->GetNumVarsLp()) {
                EXPECT_EQ(node.GetXx()[j], 0.5 + k) << "column " << j;
                EXPECT_EQ(node.GetRc()[j], 2.0 + k) << "column " << j;
            } else {
                EXPECT_EQ(node.GetXx()[j], 0.0) << "column " << j;
            }
        }
    }
}

// Rows i = 0 .. 20: x_{i mod 18} + x_{(i + 5) mod 18} <= 1.5, rows 0, 9, 16 and 20 free; 18
// columns in [0, 1] with objective -(1 + j mod 3). More than sixteen rows and columns, and not a
// multiple of sixteen, so the key scans run whole blocks and a last, overlapping one.
struct ManyRowsProblem : public LpTestProblem {
    static constexpr int kRows = 21;
    static constexpr int kCols = 18;
    static bool IsFree(int i) { return i == 0 || i == 9 || i == 16 || i == 20; }
    ManyRowsProblem() {
        std::vector<LpItem> rowItems;
        std::vector<LpItem> colItems;
        Dense a(kRows, std::vector<double>(kCols, 0.0));
        for (int i = 0; i < kRows; ++i) {
            a[static_cast<std::size_t>(i)][static_cast<std::size_t>(i % kCols)] = 1.0;
            a[static_cast<std::size_t>(i)][static_cast<std::size_t>((i + 5) % kCols)] = 1.0;
            rowItems.push_back(IsFree(i) ? LpItem{TvoBndFr, 0, 0, 0} : LpItem{TvoBndUp, 0, 1.5, 0});
        }
        for (int j = 0; j < kCols; ++j) colItems.push_back({TvoBndRa, 0, 1, -1.0 - j % 3});
        Build(rowItems, colItems, a);
    }
    std::unique_ptr<TreeWorker> Make() { return MakeWorker(*this, queue); }
    NotificationQueue queue;
};

TEST(TreeWorkerCompressTest, CopyBackSetsEveryFreeRowAtTheActivityOfTheColumns) {
    struct Case {
        const char* name;
        int leavesList;  // a row taken out of the global list, or -1
    };
    const Case cases[] = {{"every row in the list", -1}, {"row 3 out of the list", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManyRowsProblem p;
        auto w = p.Make();
        ASSERT_EQ(SolveCompressedNodeLp(*w).ret, OptimizeRetOptimal);
        if (c.leavesList >= 0) Peer::RemoveGlobalRow(*w, c.leavesList);
        // The node LP's own figures for the free rows are off, and marked for the others: the
        // copy must replace the first and hand on the second.
        Sol<double>& lp = w->GetLpSol();
        for (int i = 0; i < ManyRowsProblem::kRows; ++i) {
            lp.ModifyXs()[i] = ManyRowsProblem::IsFree(i) ? -7.0 : 100.0 + i;
            lp.ModifyKs()[i] = ManyRowsProblem::IsFree(i) ? TvoStaSb : TvoStaUp;
        }
        w->ComCopySol2Original();
        const Sol<double>& node = w->GetSolNodeLp();
        const Dense a = DenseOf(p.cols);
        for (int i = 0; i < ManyRowsProblem::kRows; ++i) {
            if (!ManyRowsProblem::IsFree(i)) {
                EXPECT_EQ(node.GetXs()[i], 100.0 + i) << "row " << i;
                EXPECT_EQ(node.GetKs()[i], TvoStaUp) << "row " << i;
                continue;
            }
            double act = 0.0;
            for (int j = 0; j < ManyRowsProblem::kCols; ++j)
                act += a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * node.GetXx()[j];
            EXPECT_NEAR(node.GetXs()[i], act, 1e-12) << "row " << i;
            EXPECT_EQ(node.GetKs()[i], TvoStaBa) << "row " << i;
        }
    }
}

TEST(TreeWorkerCompressTest, BasisHeadCheckOnMoreItemsThanOneKeyBlock) {
    ManyRowsProblem p;
    auto w = p.Make();
    ASSERT_EQ(SolveCompressedNodeLp(*w).ret, OptimizeRetOptimal);
    Sol<double>& lp = w->GetLpSol();
    const int rows = w->GetNumConsLp();
    const int cols = w->GetNumVarsLp();
    const int total = rows + cols;
    ASSERT_GE(rows, 16);
    ASSERT_GE(cols, 16);
    Sol<double> solved(&w->GetTools());
    solved.Copy(lp, false);
    const std::vector<int> head(lp.GetBasisHead(), lp.GetBasisHead() + rows);
    // Positions of the last basic row and the last basic column in the head.
    int lastRowPos = -1;
    int lastColPos = -1;
    for (int q = 0; q < rows; ++q) {
        const int b = head[static_cast<std::size_t>(q)];
        if (b < rows && (lastRowPos < 0 || b > head[static_cast<std::size_t>(lastRowPos)])) lastRowPos = q;
        if (b >= rows && (lastColPos < 0 || b > head[static_cast<std::size_t>(lastColPos)])) lastColPos = q;
    }
    ASSERT_GE(lastRowPos, 0);
    ASSERT_GE(lastColPos, 0);
    struct Case {
        const char* name;
        std::function<void(Sol<double>&)> change;
        bool fits;
    };
    const Case cases[] = {
        {"the solve's head", [](Sol<double>&) {}, true},
        {"values moved, keys kept",
         [&](Sol<double>& s) {
             for (int i = 0; i < rows; ++i) s.ModifyXs()[i] += 0.25;
             for (int k = 0; k < cols; ++k) s.ModifyXx()[k] -= 0.5;
         },
         true},
        {"two positions exchanged",
         [&](Sol<double>& s) { std::swap(s.ModifyBasisHead()[lastRowPos], s.ModifyBasisHead()[lastColPos]); },
         true},
        {"the last basic row leaves",
         [&](Sol<double>& s) { s.ModifyKs()[head[static_cast<std::size_t>(lastRowPos)]] = TvoStaUp; }, false},
        {"the last basic column leaves",
         [&](Sol<double>& s) { s.ModifyKx()[head[static_cast<std::size_t>(lastColPos)] - rows] = TvoStaLo; },
         false},
        {"a column twice",
         [&](Sol<double>& s) {
             s.ModifyBasisHead()[lastRowPos] = head[static_cast<std::size_t>(lastColPos)];
         },
         false},
        {"an item below 0", [&](Sol<double>& s) { s.ModifyBasisHead()[lastColPos] = -1; }, false},
        {"a column twice and three more basic keys than positions",
         [&](Sol<double>& s) {
             s.ModifyBasisHead()[lastRowPos] = head[static_cast<std::size_t>(lastColPos)];
             int turned = 0;
             for (int k = 0; k < cols && turned < 2; ++k)
                 if (s.GetKx()[k] != TvoStaBa) {
                     s.ModifyKx()[k] = TvoStaBa;
                     ++turned;
                 }
             for (int i = 0; i < rows && turned < 3; ++i)
                 if (s.GetKs()[i] != TvoStaBa) {
                     s.ModifyKs()[i] = TvoStaBa;
                     ++turned;
                 }
         },
         false},
        {"the placeholder", [&](Sol<double>& s) { s.ModifyBasisHead()[lastColPos] = total; }, false},
        {"the solve's head again", [](Sol<double>&) {}, true},
    };
    // One worker for all cases: what one check leaves behind must not change the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lp.Copy(solved, false);
        c.change(lp);
        const std::vector<int> before(lp.GetBasisHead(), lp.GetBasisHead() + rows);
        Peer::SetFlags(*w, true, true, true);
        w->ComSetUpBasIdx();
        EXPECT_EQ(w->GetLuValid(), c.fits);
        const std::vector<int> after(lp.GetBasisHead(), lp.GetBasisHead() + rows);
        if (c.fits) {
            EXPECT_EQ(after, before);
        } else {
            // Rebuilt from the keys: basic rows, then basic columns, then placeholders.
            std::vector<int> expected;
            for (int i = 0; i < rows; ++i)
                if (lp.GetKs()[i] == TvoStaBa) expected.push_back(i);
            for (int k = 0; k < cols; ++k)
                if (lp.GetKx()[k] == TvoStaBa) expected.push_back(rows + k);
            expected.resize(static_cast<std::size_t>(rows), total);
            EXPECT_EQ(after, expected);
        }
        for (int q = 0; q < rows; ++q) {
            const int b = after[static_cast<std::size_t>(q)];
            const double v = b == total ? 0.0 : b < rows ? lp.GetXs()[b] : lp.GetXx()[b - rows];
            EXPECT_EQ(lp.GetXb()[q], v) << "position " << q;
        }
    }
}

TEST(TreeWorkerCompressTest, CutRowsCarryTheirFiguresBothWaysWithTheirShift) {
    WorkerProblem p;
    auto w = p.Make();
    ASSERT_EQ(SolveWorkerNodeLp(*w), OptimizeRetOptimal);
    // Five cut rows that never bind: more than one step of the shifted copy, and a rest.
    constexpr int kCuts = 5;
    ASSERT_GE(Peer::MaxCuts(*w), kCuts);
    for (int k = 0; k < kCuts; ++k)
        ASSERT_NE(Peer::ActivateCut(*w, {{1.0 + k, 1, 0}, TvoBndUp, -1e30, 40.0 + k}), 0u) << k;
    w->DoLocalCompress();
    const int lpCons = w->GetNumConsLp() - kCuts;
    ASSERT_EQ(Peer::NumLpCuts(*w), kCuts);
    Sol<double>& lp = w->GetLpSol();
    auto shift = [](int k) { return 0.125 * (k + 1); };
    for (int k = 0; k < kCuts; ++k) {
        const int i = lpCons + k;
        Peer::SetRowShift(*w, i, shift(k));
        lp.ModifyKs()[i] = k % 2 == 0 ? TvoStaBa : TvoStaUp;
        lp.ModifyDualCons()[i] = -1.0 - k;
        lp.ModifyY()[i] = 2.0 + k;
        lp.ModifyXs()[i] = 10.0 + k;
    }
    w->ComCopySol2Original();
    Sol<double>& cuts = w->GetCutSol();
    for (int k = 0; k < kCuts; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(cuts.GetKs()[k], k % 2 == 0 ? TvoStaBa : TvoStaUp);
        EXPECT_EQ(cuts.GetDualCons()[k], -1.0 - k);
        EXPECT_EQ(cuts.GetY()[k], 2.0 + k);
        EXPECT_EQ(cuts.GetXs()[k], 10.0 + k + shift(k));  // in the problem's terms
    }

    // And into the node LP again, shifted back.
    for (int k = 0; k < kCuts; ++k) {
        cuts.ModifyKs()[k] = k % 2 == 0 ? TvoStaLo : TvoStaBa;
        cuts.ModifyDualCons()[k] = 3.0 + k;
        cuts.ModifyY()[k] = -4.0 - k;
        cuts.ModifyXs()[k] = 20.0 + k;
    }
    w->ComCopySol2Compression(true);
    for (int k = 0; k < kCuts; ++k) {
        SCOPED_TRACE(k);
        const int i = lpCons + k;
        EXPECT_EQ(lp.GetKs()[i], k % 2 == 0 ? TvoStaLo : TvoStaBa);
        EXPECT_EQ(lp.GetDualCons()[i], 3.0 + k);
        EXPECT_EQ(lp.GetY()[i], -4.0 - k);
        EXPECT_EQ(lp.GetXs()[i], 20.0 + k - shift(k));
    }
}

// --- the compressed node LP against a dense reference ---

struct RandomMip {
    int m = 0;
    int n = 0;
    Dense a;
    std::vector<LpItem> rows;
    std::vector<LpItem> cols;
};

RandomMip MakeRandomMip(std::mt19937& gen) {
    RandomMip r;
    r.m = 3 + static_cast<int>(gen() % 3);
    r.n = 36 + static_cast<int>(gen() % 8);
    std::uniform_int_distribution<int> coef(-2, 2);
    std::uniform_int_distribution<int> slack(0, 3);
    std::vector<double> point(static_cast<std::size_t>(r.n));
    for (int j = 0; j < r.n; ++j) {
        const double up = 1.0 + static_cast<double>(gen() % 4);
        point[static_cast<std::size_t>(j)] = static_cast<double>(gen() % static_cast<unsigned>(up + 1));
        r.cols.push_back({TvoBndRa, 0.0, up, static_cast<double>(static_cast<int>(gen() % 9) - 3)});
    }
    r.a.assign(static_cast<std::size_t>(r.m), std::vector<double>(static_cast<std::size_t>(r.n), 0.0));
    for (int i = 0; i < r.m; ++i) {
        double act = 0.0;
        for (int j = 0; j < r.n; ++j) {
            if (gen() % 3 != 0) continue;
            r.a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = coef(gen);
            act += r.a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] *
                   point[static_cast<std::size_t>(j)];
        }
        switch (gen() % 3) {
            case 0:
                r.rows.push_back({TvoBndUp, 0.0, act + slack(gen), 0.0});
                break;
            case 1:
                r.rows.push_back({TvoBndLo, act - slack(gen), 0.0, 0.0});
                break;
            default:
                r.rows.push_back({TvoBndRa, act - slack(gen), act + slack(gen), 0.0});
                break;
        }
    }
    return r;
}

struct RandomMipProblem : public LpTestProblem {
    explicit RandomMipProblem(const RandomMip& mip) {
        Build(mip.rows, mip.cols, mip.a);
        for (int j = 0; j < n; ++j) vars.GetTypesRW()[j] = TvoVarTypeInt;
    }
    std::unique_ptr<TreeWorker> Make() { return MakeWorker(*this, queue); }
    NotificationQueue queue;
};

refsolver::RefResult ReferenceAtNode(const RandomMip& mip, TreeWorker& w) {
    refsolver::DenseLp lp;
    lp.m = mip.m;
    lp.n = mip.n;
    lp.a = mip.a;
    for (const LpItem& c : mip.cols) lp.c.push_back(c.obj);
    for (const LpItem& r : mip.rows) {
        lp.rowLo.push_back(r.key == TvoBndUp ? -1e30 : r.lo);
        lp.rowUp.push_back(r.key == TvoBndLo ? 1e30 : r.up);
    }
    for (int j = 0; j < mip.n; ++j) {
        lp.colLo.push_back(w.GetLocalVars().GetLos()[j]);
        lp.colUp.push_back(w.GetLocalVars().GetUps()[j]);
    }
    return refsolver::SolveReference(lp);
}

// Cuts that no point of the rows and bounds violates: the sum of two rows of one sense, or the
// sum of all columns against the sum of their upper bounds.
DenseCut RedundantCut(const RandomMip& mip, std::mt19937& gen) {
    DenseCut cut{std::vector<double>(static_cast<std::size_t>(mip.n), 0.0), TvoBndUp, -1e30, 0.0};
    std::vector<int> ups;
    for (int i = 0; i < mip.m; ++i)
        if (mip.rows[static_cast<std::size_t>(i)].key != TvoBndLo) ups.push_back(i);
    if (ups.size() >= 2 && gen() % 2 == 0) {
        for (int k : {ups[0], ups[1]}) {
            for (int j = 0; j < mip.n; ++j)
                cut.coef[static_cast<std::size_t>(j)] +=
                    mip.a[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)];
            cut.up += mip.rows[static_cast<std::size_t>(k)].up;
        }
        return cut;
    }
    for (int j = 0; j < mip.n; ++j) {
        cut.coef[static_cast<std::size_t>(j)] = 1.0;
        cut.up += mip.cols[static_cast<std::size_t>(j)].up;
    }
    return cut;
}

void ExpectNodePointFeasible(const RandomMip& mip, TreeWorker& w) {
    const double tol = w.GetDbParam().GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
    const Sol<double>& node = w.GetSolNodeLp();
    for (int j = 0; j < mip.n; ++j) {
        EXPECT_GE(node.GetXx()[j], w.GetLocalVars().GetLos()[j] - tol) << "column " << j;
        EXPECT_LE(node.GetXx()[j], w.GetLocalVars().GetUps()[j] + tol) << "column " << j;
    }
    for (int i = 0; i < mip.m; ++i) {
        double act = 0.0;
        for (int j = 0; j < mip.n; ++j)
            act += mip.a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * node.GetXx()[j];
        const LpItem& r = mip.rows[static_cast<std::size_t>(i)];
        if (r.key != TvoBndUp) {
            EXPECT_GE(act, r.lo - tol) << "row " << i;
        }
        if (r.key != TvoBndLo) {
            EXPECT_LE(act, r.up + tol) << "row " << i;
        }
        EXPECT_NEAR(node.GetXs()[i], act, 1e-7) << "row " << i;
    }
}

TEST(TreeWorkerCompressTest, CompressedNodeLpMatchesTheDenseReference) {
    int compared = 0;
    int partial = 0;
    for (unsigned seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 gen(seed);
        const RandomMip mip = MakeRandomMip(gen);
        RandomMipProblem p(mip);
        auto w = p.Make();
        ASSERT_EQ(SolveCompressedNodeLp(*w).ret, OptimizeRetOptimal);
        SetIterPerNode(*w, 1000);
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(round);
            // Local fixings (mostly at the rounded LP value), tightenings, a rare global fixing and
            // sometimes a cut.
            for (int k = 0; k < 14; ++k) {
                const int j = static_cast<int>(gen() % static_cast<unsigned>(mip.n));
                const double lo = w->GetLocalVars().GetLos()[j];
                const double up = w->GetLocalVars().GetUps()[j];
                const double atLp = std::min(up, std::max(lo, std::round(w->GetSolNodeLp().GetXx()[j])));
                const double v = gen() % 2 == 0
                                     ? atLp
                                     : lo + static_cast<double>(gen() % static_cast<unsigned>(up - lo + 1));
                switch (gen() % 8) {
                    case 0:
                        Peer::FixGlobally(*w, j, v);
                        break;
                    case 1:
                    case 2:
                        Peer::SetLocalColBounds(*w, j, v, up);
                        break;
                    default:
                        Peer::SetLocalColBounds(*w, j, v, v);
                        break;
                }
            }
            if (gen() % 2 == 0) Peer::ActivateCut(*w, RedundantCut(mip, gen));
            w->DoLocalCompress();
            w->DoLocalCompress();
            ExpectNodeLpRecordsFollowArrays(*w);
            // Only a partial compression leaves a globally relevant column out of the node LP.
            for (int j = 0; j < mip.n; ++j)
                if (Peer::InGlobalColList(*w, j) && w->GetLpInvPermVars()[j] >= w->GetNumVarsLp()) {
                    ++partial;
                    break;
                }

            const refsolver::RefResult ref = ReferenceAtNode(mip, *w);
            const NodeSolveOut out = SolveCompressedNodeLp(*w);
            if (ref.status == refsolver::RefStatus::Infeasible) {
                EXPECT_EQ(out.ret, OptimizeRetPrimInf);
                break;
            }
            ASSERT_EQ(out.ret, OptimizeRetOptimal);
            EXPECT_NEAR_REL(out.obj, static_cast<double>(ref.obj), 1e-7);
            ExpectNodePointFeasible(mip, *w);
            ++compared;
        }
    }
    EXPECT_GT(compared, 24);
    EXPECT_GT(partial, 0);
}

}  // namespace
}  // namespace tvo

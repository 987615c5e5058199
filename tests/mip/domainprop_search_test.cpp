// Domain propagation and the search: hand-over of the recorded changes (to a tree worker, to the
// branch-and-cut driver and to tables), change reports, queries and the self-check.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "domainprop_random.h"
#include "memmanager/memalloc.h"
#include "mip/branchcut.h"
#include "mip/domainpropagation.h"
#include "mip/searchfixture.h"
#include "support/testsupport.h"
#include "tools/excinfo.h"
#include "transform/lptestproblem.h"
#include "tree/node.h"
#include "tree/treeworker.h"
#include "tree/treeworkerfixture.h"

namespace tvo {
namespace {

struct SearchProp : public LpTestProblem {
    DomainPropagation& MakeInit(const std::vector<LpItem>& r, const std::vector<LpItem>& c, const Dense& a,
                                const std::vector<char>& types) {
        Build(r, c, a);
        for (std::size_t j = 0; j < types.size(); ++j) vars.GetTypesRW()[j] = types[j];
        prop.reset(new DomainPropagation(&tools, m, n, &cons, &vars, objConst, &cols, &rows, &dbParams));
        prop->Init(cons, vars);
        return *prop;
    }
    std::unique_ptr<DomainPropagation> prop;
};

std::vector<int> ListOf(const IntVector& v) {
    return std::vector<int>(v.items_, v.items_ + v.size_);
}

void CaptureText(TvoStream, const wchar_t* text, void* handle) {
    *static_cast<std::wstring*>(handle) += text;
}

int CountOf(const std::wstring& text, const std::wstring& what) {
    int count = 0;
    for (std::size_t p = text.find(what); p != std::wstring::npos; p = text.find(what, p + 1)) ++count;
    return count;
}

const char kCont = TvoVarTypeCont, kInt = TvoVarTypeInt, kBin = TvoVarTypeBin;

// Two rows over two columns; row 1 and column 0 are then changed with recording on.
DomainPropagation& TwoByTwo(SearchProp& q) {
    DomainPropagation& p =
        q.MakeInit({{TvoBndUp, 0, 8, 0}, {TvoBndLo, 1, 0, 0}}, {{TvoBndRa, 0, 3, 1}, {TvoBndRa, 0, 1, 0}},
                   {{1, 2}, {1, 1}}, {kInt, kBin});
    p.UpdatePrimalBounds(1, TvoBndRa, 1, 5, true, true);
    p.UpdatePrimalBounds(2 + 0, TvoBndFx, 2, 2, true, true);
    return p;
}

TEST(DomainPropSearchTest, ChangesFromOutsideAndTheTablesVariant) {
    std::unique_ptr<SearchProp> qp(new SearchProp);
    SearchProp& q = *qp;
    DomainPropagation& p = q.MakeInit({{TvoBndLo, 1, 4, 0}, {TvoBndUp, 0, 8, 0}},
                                      {{TvoBndRa, 0, 3, 1}, {TvoBndRa, 0, 1, 0}, {TvoBndLo, 0, 0, 0}},
                                      {{1, 2, 1}, {1, 1, 0}}, {kCont, kInt, kCont});
    RowColData cons(q.tools, MemStatRowColData), vars(q.tools, MemStatRowColData);
    cons = q.cons;
    vars = q.vars;
    std::vector<int> consIdx(2, -1), varsIdx(3, -1);
    int nCons = -1, nVars = -1;
    p.UpdateActivity(cons, vars, &nCons, consIdx.data(), &nVars, varsIdx.data());
    EXPECT_EQ(nCons, 0);
    EXPECT_EQ(nVars, 0);

    // A constraint's type is not changed from outside; a variable with an objective coefficient
    // asks for the objective row again.
    p.UpdatePrimalTypes(0, kInt, true);
    EXPECT_EQ(p.cons_.GetTypes()[0], kCont);
    EXPECT_TRUE(p.chgCons_.size_ == 0);
    p.objPropNeeded_ = false;
    p.UpdatePrimalBounds(2 + 1, TvoBndRa, 0, 1, true, true);
    EXPECT_FALSE(p.objPropNeeded_);  // no change at all
    p.UpdatePrimalBounds(2 + 0, TvoBndRa, 1, 3, true, true);
    EXPECT_TRUE(p.objPropNeeded_);
    for (int bad : {-1, 5}) {
        EXPECT_EQ(test::ExcCodeOf([&] { p.UpdatePrimalBounds(bad, TvoBndLo, 0, 0, true, true); }),
                  TvoRetPosBug);
        EXPECT_EQ(test::ExcCodeOf([&] { p.UpdatePrimalTypes(bad, kInt, true); }), TvoRetPosBug);
    }

    // Row 0 (key Lo) moves only its unused upper bound: not reported. Column 2 changes type and
    // bounds: reported once. Column 1 only its type.
    p.UpdatePrimalBounds(0, TvoBndLo, 1, 9, true, false);
    p.UpdatePrimalBounds(1, TvoBndRa, -2, 8, true, false);
    p.UpdatePrimalTypes(2 + 2, kInt, true);
    p.UpdatePrimalBounds(2 + 2, TvoBndRa, 0, 7, true, true);
    p.UpdatePrimalTypes(2 + 1, kCont, true);
    p.UpdateActivity(cons, vars, &nCons, consIdx.data(), &nVars, varsIdx.data());
    ASSERT_EQ(nCons, 1);
    EXPECT_EQ(consIdx[0], 1);
    EXPECT_EQ(cons.GetKeys()[1], TvoBndRa);
    EXPECT_EQ(cons.GetLos()[1], -2);
    EXPECT_EQ(cons.GetElems()[1].lo, -2);
    EXPECT_EQ(cons.GetUps()[0], 4);  // the unused side is not copied
    ASSERT_EQ(nVars, 3);
    // List order: column 1 was recorded first (by the update that changed nothing).
    EXPECT_EQ(std::vector<int>(varsIdx.begin(), varsIdx.end()), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(vars.GetTypes()[2], kInt);
    EXPECT_EQ(vars.GetUps()[2], 7);
    EXPECT_EQ(vars.GetTypes()[1], kCont);
}

// A tree worker over problem q at a node that is the root or a child of it; the node is left
// before the worker goes.
struct WorkerAtNode {
    WorkerAtNode(LpTestProblem& q, bool atRoot) : root(q.tools, 0, 0, nullptr, 0.0, false) {
        child = std::make_unique<Node>(q.tools, 1, 0, &root, 0.0, true);
        worker = MakeWorker(q, queue);
        worker->SetNode(atRoot ? &root : child.get());
    }
    ~WorkerAtNode() {
        worker->SetNode(nullptr);
        child->RemoveFromParent(false);
    }
    NotificationQueue queue;
    Node root;
    std::unique_ptr<Node> child;
    std::unique_ptr<TreeWorker> worker;
};

struct Bounds {
    char key;
    double lo;
    double up;
};

Bounds ItemOf(const RowColData& d, int k) {
    return {d.GetKeys()[k], d.GetLos()[k], d.GetUps()[k]};
}

void ExpectBounds(const RowColData& d, int k, Bounds want, const char* what) {
    const Bounds got = ItemOf(d, k);
    EXPECT_EQ(got.key, want.key) << what;
    EXPECT_EQ(got.lo, want.lo) << what;
    EXPECT_EQ(got.up, want.up) << what;
}

TEST(DomainPropSearchTest, WorkerVariantHandsEveryItemOverWithTheWorkersFlags) {
    // The binary column 1 also becomes continuous in the propagation: the worker keeps its global
    // type when told to keep the global data (b), and always at the root.
    struct Case {
        bool b;
        bool root;
        char col1Type;
    };
    for (const Case& k : {Case{false, false, kCont}, Case{true, false, kBin}, Case{false, true, kBin}}) {
        std::unique_ptr<SearchProp> qp(new SearchProp);
        SearchProp& q = *qp;
        DomainPropagation& p = TwoByTwo(q);
        WorkerAtNode at(q, k.root);
        TreeWorker& w = *at.worker;
        p.UpdatePrimalTypes(2 + 1, kCont, true);
        p.UpdateActivity(w, true, k.b, true);
        ExpectBounds(w.GetLocalCons(), 1, {TvoBndRa, 1, 5}, "row 1");
        ExpectBounds(w.GetLocalVars(), 0, {TvoBndFx, 2, 2}, "column 0");
        EXPECT_EQ(w.GetLocalVars().GetTypes()[0], kInt);
        EXPECT_EQ(w.GetLocalVars().GetTypes()[1], k.col1Type) << k.b << k.root;
        // The changes come from the worker's own propagation: it is not told again.
        const DomainPropagation& own = w.GetDomainPropagation();
        EXPECT_EQ(own.cons_.GetKeys()[1], TvoBndLo);
        EXPECT_EQ(own.vars_.GetKeys()[0], TvoBndRa);
        EXPECT_EQ(own.vars_.GetUps()[0], 3);
    }

    // Nothing listed: the worker's node data stays as it was.
    {
        std::unique_ptr<SearchProp> qp(new SearchProp);
        SearchProp& q = *qp;
        DomainPropagation& p = TwoByTwo(q);
        WorkerAtNode at(q, true);
        TreeWorker& w = *at.worker;
        p.chgCons_.Clear();
        p.chgVars_.Clear();
        p.UpdateActivity(w, true, true, true);
        p.UpdateActivityFromCom(w, true, true, true);
        ExpectBounds(w.GetLocalCons(), 1, {TvoBndLo, 1, 0}, "row 1 untouched");
        ExpectBounds(w.GetLocalVars(), 0, {TvoBndRa, 0, 3}, "column 0 untouched");
    }

    // Reported values go back keeping the global bounds: row 0 keeps its upper bound 8, column 0
    // its upper bound 3, the binary its type.
    {
        std::unique_ptr<SearchProp> qp(new SearchProp);
        SearchProp& q = *qp;
        TwoByTwo(q);
        DomainPropagation& p = *q.prop;
        WorkerAtNode at(q, false);
        TreeWorker& w = *at.worker;
        int idx[2] = {0, 1};
        const char type[2] = {kInt, kInt}, key[2] = {TvoBndLo, TvoBndLo};
        const double lo[2] = {0.5, 0.5}, up[2] = {9, 9};
        p.SetLocalCons(w, 1, idx, type, key, lo, up);
        p.SetLocalVars(w, 1, idx, type, key, lo, up);
        ExpectBounds(w.GetLocalCons(), 0, {TvoBndRa, 0.5, 8}, "row 0");
        ExpectBounds(w.GetLocalVars(), 0, {TvoBndRa, 0.5, 3}, "column 0");
        EXPECT_EQ(w.GetLocalVars().GetTypes()[0], kInt);
        p.SetLocalVars(w, 1, idx + 1, type, key, lo, up);
        EXPECT_EQ(w.GetLocalVars().GetTypes()[1], kBin);
    }
}

// Rows: x0 + x1 with row 4 <= 8.5, row 7 in [2, 5], every other row <= 100; column 0 continuous in
// [0, 1], column 1 integer in [0, 3]. Its node LP holds rows 4 and 7 (shifted by 0.5 and 1) and
// the columns in the order 1, 0.
struct CompressedWorkerProblem : public LpTestProblem {
    CompressedWorkerProblem() {
        std::vector<LpItem> rowItems(10, LpItem{TvoBndUp, 0, 100, 0});
        rowItems[4] = {TvoBndUp, 0, 8.5, 0};
        rowItems[7] = {TvoBndRa, 2, 5, 0};
        Build(rowItems, {{TvoBndRa, 0, 1, 1}, {TvoBndRa, 0, 3, 1}}, Dense(10, std::vector<double>{1, 1}));
        vars.GetTypesRW()[1] = TvoVarTypeInt;
    }
};

TEST(DomainPropSearchTest, CompressedLpAndMasterVariants) {
    std::unique_ptr<SearchProp> qp(new SearchProp);
    SearchProp& q = *qp;
    // Node LP: model rows 0 and 1, cut row 2; columns map to worker columns 1 and 0.
    const std::vector<LpItem> lpRows = {{TvoBndUp, 0, 8, 0}, {TvoBndRa, 1, 4, 0}, {TvoBndUp, 0, 3, 0}};
    const std::vector<LpItem> lpCols = {{TvoBndRa, 0, 3, 0}, {TvoBndRa, 0, 1, 0}};
    const Dense lpMatrix = {{1, 1}, {2, 1}, {1, 1}};
    DomainPropagation& p = q.MakeInit(lpRows, lpCols, lpMatrix, {kInt, kCont});
    p.UpdatePrimalBounds(2, TvoBndUp, 0, 2, true, false);
    p.UpdatePrimalBounds(0, TvoBndUp, 0, 6, true, false);
    p.UpdatePrimalBounds(1, TvoBndRa, 2, 4, true, false);
    p.UpdatePrimalBounds(3 + 1, TvoBndFx, 1, 1, true, true);

    std::unique_ptr<CompressedWorkerProblem> wp(new CompressedWorkerProblem);
    {
        WorkerAtNode at(*wp, false);
        TreeWorker& w = *at.worker;
        TreeWorkerTestPeer::SetLpRows(w, {4, 7}, {0.5, 1.0});
        TreeWorkerTestPeer::SetLpCols(w, 2, {1, 0});
        p.UpdateActivityFromCom(w, true, false, true);
        // Rows and columns reach the worker's items, rows with their shifts; the cut row has no
        // row of the worker.
        ExpectBounds(w.GetLocalCons(), 4, {TvoBndUp, 0, 6.5}, "row 4");
        ExpectBounds(w.GetLocalCons(), 7, {TvoBndRa, 3, 5}, "row 7");
        ExpectBounds(w.GetLocalVars(), 0, {TvoBndFx, 1, 1}, "column 0");
        for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
            ExpectBounds(w.GetLocalCons(), i, {TvoBndUp, 0, 100}, "other row");
        // The node-LP propagation is not the worker's: its changes reach the worker's own one too.
        const DomainPropagation& own = w.GetDomainPropagation();
        ExpectBounds(own.cons_, 4, {TvoBndUp, 0, 6.5}, "own row 4");
        ExpectBounds(own.cons_, 7, {TvoBndRa, 3, 5}, "own row 7");
        ExpectBounds(own.vars_, 0, {TvoBndFx, 1, 1}, "own column 0");
        // Below the root the global data stays.
        ExpectBounds(w.GetGlobalCons(), 4, {TvoBndUp, 0, 8.5}, "global row 4 below the root");
    }
    {
        // At the root the rows' global data takes the change as well; columns stay global.
        WorkerAtNode at(*wp, true);
        TreeWorker& w = *at.worker;
        TreeWorkerTestPeer::SetLpRows(w, {4, 7}, {0.5, 1.0});
        TreeWorkerTestPeer::SetLpCols(w, 2, {1, 0});
        p.UpdateActivityFromCom(w, false, false, false);
        ExpectBounds(w.GetGlobalCons(), 4, {TvoBndUp, 0, 6.5}, "global row 4");
        ExpectBounds(w.GetGlobalCons(), 7, {TvoBndRa, 3, 5}, "global row 7");
        ExpectBounds(w.GetGlobalVars(), 0, {TvoBndRa, 0, 1}, "global column 0");
        ExpectBounds(w.GetLocalCons(), 4, {TvoBndUp, 0, 6.5}, "row 4 at the root");
        ExpectBounds(w.GetLocalVars(), 0, {TvoBndFx, 1, 1}, "column 0 at the root");
    }

    // The driver's variant: every listed item of the node LP's own numbering reaches the driver's
    // global copies, types included.
    SearchProblem driverProblem(lpRows, lpCols, lpMatrix, {kInt, kCont});
    BranchCut& bc = driverProblem.MakeDriver();
    p.UpdateActivity(bc);
    ExpectBounds(bc.GetConsCopy(), 2, {TvoBndUp, 0, 2}, "driver row 2");
    ExpectBounds(bc.GetConsCopy(), 0, {TvoBndUp, 0, 6}, "driver row 0");
    ExpectBounds(bc.GetConsCopy(), 1, {TvoBndRa, 2, 4}, "driver row 1");
    ExpectBounds(bc.GetVarsCopy(), 1, {TvoBndFx, 1, 1}, "driver column 1");
    ExpectBounds(bc.GetVarsCopy(), 0, {TvoBndRa, 0, 3}, "driver column 0 untouched");
    EXPECT_EQ(bc.GetVarsCopy().GetTypes()[0], kInt);
    EXPECT_EQ(bc.GetVarsCopy().GetTypes()[1], kCont);
}

TEST(DomainPropSearchTest, ChangeReportsSavedListsAndDoAll) {
    std::unique_ptr<SearchProp> qp(new SearchProp);
    SearchProp& q = *qp;
    DomainPropagation& p = q.MakeInit({{TvoBndUp, 0, 8, 0}, {TvoBndFr, 0, 0, 0}, {TvoBndRa, 1, 4, 0}},
                                      {{TvoBndRa, 0, 3, 0}, {TvoBndFx, 1, 1, 0}, {TvoBndLo, 0, 0, 0}},
                                      {{1, 1, 1}, {1, 0, 1}, {2, 1, 0}}, {kInt, kCont, kCont});
    // Row 0 changes and changes back; row 2's key changes; row 0 (Up) changes its unused lower
    // bound; column 2 changes its type.
    p.UpdatePrimalBounds(0, TvoBndUp, 0, 5, true, false);
    p.UpdatePrimalBounds(0, TvoBndUp, 0, 8, true, false);
    p.UpdatePrimalBounds(0, TvoBndUp, -3, 8, true, false);
    p.UpdatePrimalBounds(2, TvoBndFx, 3, 3, true, false);
    p.UpdatePrimalTypes(3 + 2, kInt, true);
    std::vector<int> idx(3, -1);
    std::vector<char> type(3), key(3);
    std::vector<double> lo(3), up(3);
    int n = -1;
    // A first pair of calls lets the pools take their blocks; later calls give back all they take.
    p.GetChangedCons(n, idx.data(), type.data(), key.data(), lo.data(), up.data());
    p.GetChangedVars(n, idx.data(), type.data(), key.data(), lo.data(), up.data());
    const MemStats& stats = q.tools.GetMem()->GetMemAlloc().GetStats();
    const int64_t poolBefore = stats.GetCurBytes(MemStatStaticMemoryPools);
    p.GetChangedCons(n, idx.data(), type.data(), key.data(), lo.data(), up.data());
    ASSERT_EQ(n, 1);
    EXPECT_EQ(idx[0], 2);
    EXPECT_EQ(key[0], TvoBndRa);  // the attached values, before the change
    EXPECT_EQ(lo[0], 1);
    EXPECT_EQ(up[0], 4);
    p.GetChangedVars(n, idx.data(), type.data(), key.data(), lo.data(), up.data());
    ASSERT_EQ(n, 1);
    EXPECT_EQ(idx[0], 2);
    EXPECT_EQ(type[0], kCont);
    EXPECT_EQ(stats.GetCurBytes(MemStatStaticMemoryPools), poolBefore);

    p.DoAll();
    EXPECT_EQ(ListOf(p.chgCons_), (std::vector<int>{0, 2}));
    EXPECT_EQ(ListOf(p.chgVars_), (std::vector<int>{0, 2}));

    p.chgRows_.Clear();
    p.chgCols_.Clear();
    p.RestoreChangeLists();  // no save yet: both lists end empty
    EXPECT_TRUE(ListOf(p.chgRows_).empty());
    p.chgRows_.AddIdx(2);
    p.chgRows_.AddIdx(0);
    p.chgCols_.AddIdx(1);
    p.SaveChangeLists();
    for (int round = 0; round < 2; ++round) {
        p.chgRows_.Clear();
        p.chgCols_.AddIfAbsent(0);
        p.RestoreChangeLists();
        EXPECT_EQ(ListOf(p.chgRows_), (std::vector<int>{2, 0}));
        EXPECT_EQ(ListOf(p.chgCols_), (std::vector<int>{1}));
    }
}

TEST(DomainPropSearchTest, ImpliedBoundsIntegralRowsAndObjective) {
    std::unique_ptr<SearchProp> qp(new SearchProp);
    SearchProp& q = *qp;
    // Row 0: 3x + 6y >= 4.5 over integers in [0, 10]; row 1 likewise with 5.99999; row 2:
    // z + 4u + 6v over free integers u, v (z continuous in [1, 2]); row 3: 2z + 0.5u.
    DomainPropagation& p = q.MakeInit(
        {{TvoBndLo, 4.5, 0, 0}, {TvoBndLo, 5.99999, 0, 0}, {TvoBndUp, 0, 50, 0}, {TvoBndUp, 0, 50, 0}},
        {{TvoBndRa, 0, 10, 0},
         {TvoBndRa, 0, 10, 0},
         {TvoBndRa, 1, 2, 0},
         {TvoBndFr, 0, 0, 0},
         {TvoBndFr, 0, 0, 0}},
        {{3, 6, 0, 0, 0}, {3, 6, 0, 0, 0}, {0, 0, 1, 4, 6}, {0, 0, 2, 0.5, 0}},
        {kInt, kInt, kCont, kInt, kInt});
    p.tolInt_ = 1e-5;
    double up = 0, lo = 0, step = 0;
    p.GetImpliedBounds(0, &up, &lo, &step);
    EXPECT_EQ(lo, 3);
    EXPECT_EQ(up, 90);
    EXPECT_EQ(step, 1);
    p.GetImpliedBounds(1, &up, &lo, &step);
    EXPECT_EQ(lo, 6);
    // z: every row has infinite terms on both sides; row 2 is all integral (gcd 2 over a = 1).
    p.GetImpliedBounds(4 + 2, &up, &lo, &step);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(up, 2);
    EXPECT_EQ(step, 2);
    EXPECT_TRUE(p.IsRowIntegral(0));
    EXPECT_FALSE(p.IsRowIntegral(3));
    EXPECT_TRUE(p.AllObjVarsInteger());  // no objective at all

    // A row whose fixed columns were removed keeps its own space: 3x + 6y with y fixed at 1
    // ranges over [6, 36].
    p.UpdatePrimalBounds(4 + 1, TvoBndFx, 1, 1, true, true);
    p.GetImpliedBounds(0, &up, &lo, &step);
    EXPECT_EQ(lo, 6);
    EXPECT_EQ(up, 36);
    // All active entries fixed: no longer integral.
    p.UpdatePrimalBounds(4 + 0, TvoBndFx, 1, 1, true, true);
    EXPECT_FALSE(p.IsRowIntegral(0));
}

TEST(DomainPropSearchTest, BoundFeasibilityAndTightRowScores) {
    std::unique_ptr<SearchProp> qp(new SearchProp);
    SearchProp& q = *qp;
    // Row 0: x + y >= 3 with x unbounded above and y in [0, 1]: x's own is the only infinite term.
    // Row 1: x - u - v <= 4 with u, v free: two infinite terms on both sides.
    DomainPropagation& p =
        q.MakeInit({{TvoBndLo, 3, 0, 0}, {TvoBndUp, 0, 4, 0}},
                   {{TvoBndLo, 0, 0, 1}, {TvoBndRa, 0, 1, 0}, {TvoBndFr, 0, 0, 0}, {TvoBndFr, 0, 0, 0}},
                   {{1, 1, 0, 0}, {1, 0, -1, -1}}, {kInt, kBin, kCont, kCont});
    const int x = 2 + 0;
    EXPECT_FALSE(p.CanSetUpBound(x, 1.5));
    EXPECT_TRUE(p.CanSetUpBound(x, 2.5));
    EXPECT_TRUE(p.CanSetUpBound(0, -100));
    EXPECT_TRUE(p.CanSetUpBound(2 + 2, -1e6));  // every row has two infinite terms
    EXPECT_TRUE(p.CanSetLoBound(2 + 2, 1e6));
    // y at 0 leaves x + 0 >= 3 reachable (x unbounded); a lower bound on y within its rows too.
    EXPECT_TRUE(p.CanSetUpBound(2 + 1, 0));
    EXPECT_TRUE(p.CanSetLoBound(2 + 1, 1));
    // With x bounded above by 2.5 row 0 reaches 3 only while y may exceed 0.5.
    p.UpdatePrimalBounds(x, TvoBndRa, 0, 2.5, true, true);
    EXPECT_FALSE(p.CanSetUpBound(2 + 1, 0.4));
    EXPECT_TRUE(p.CanSetUpBound(2 + 1, 0.5));

    // Row activities: row 0 tight at its lower bound, row 1 at its upper bound.
    q.sol.ModifyXs()[0] = 3;
    q.sol.ModifyXs()[1] = 4 - 1e-9;
    // Decreasing x is blocked by row 0 (a > 0, lower side): length 2, two integers (one binary).
    EXPECT_EQ(p.GetTightRowScoreDown(x, q.sol), 2 + 2 * 2 + 4 * 1);
    // Increasing x is blocked by row 1 (a > 0, upper side): length 3, one integer.
    EXPECT_EQ(p.GetTightRowScoreUp(x, q.sol), 3 + 2);
    EXPECT_EQ(p.GetTightRowScoreUp(0, q.sol), 0);
    q.sol.ModifyXs()[0] = 3.1;
    EXPECT_EQ(p.GetTightRowScoreDown(x, q.sol), 0);
    p.UpdatePrimalBounds(x, TvoBndFx, 1, 1, true, true);
    EXPECT_EQ(p.GetTightRowScoreUp(x, q.sol), 0);
}

TEST(DomainPropSearchTest, DebugTolerancesAndStructure) {
    std::unique_ptr<SearchProp> qp(new SearchProp);
    SearchProp& q = *qp;
    std::wstring out;
    q.tools.SetCallbackW(&CaptureText, &out);
    q.tools.SetPrefix(false);
    // Row 0: 1e5 x over x in [1, 2]; row 1: x + y + z <= 9; row 2 free; row 3 fixed row.
    DomainPropagation& p =
        q.MakeInit({{TvoBndUp, 0, 1e6, 0}, {TvoBndUp, 0, 9, 0}, {TvoBndFr, 0, 0, 0}, {TvoBndLo, 1, 0, 0}},
                   {{TvoBndRa, 1, 2, 0}, {TvoBndRa, 1, 2, 0}, {TvoBndRa, 0, 1, 3}, {TvoBndFx, 2, 2, 4}},
                   {{1e5, 0, 0, 0}, {1, 1, 1, 0}, {1, 0, 0, 1}, {0, 1, 0, 1}}, {kCont, kInt, kBin, kInt});
    const MemStats& stats = q.tools.GetMem()->GetMemAlloc().GetStats();
    p.Debug(true);
    const int64_t poolBefore = stats.GetCurBytes(MemStatStaticMemoryPools);
    const int64_t treeBefore = stats.GetCurBytes(MemStatMipTreeWorkers);
    // Close test: 100000.005 against 100000 passes, 1.002 against 1 fails.
    for (const auto& c : {std::make_pair(0.005, true), std::make_pair(0.002, false)}) {
        const int row = c.second ? 0 : 3;
        const double base = p.minActFin_[row];
        p.minActFin_[row] = base + c.first;
        EXPECT_EQ(test::ExcCodeOf([&] { p.Debug(false); }, 0), c.second ? 0 : TvoRetPosBug) << base;
        EXPECT_EQ(p.minActFin_[row], base);  // recomputed whatever the outcome
    }
    // A NaN is no difference beyond an allowance: not reported.
    p.maxActFin_[1] = std::nan("");
    EXPECT_EQ(test::ExcCodeOf([&] { p.Debug(false); }, 0), 0);
    // Absolute test on the attached bounds: 1.0005 against 1 passes, 1.002 fails; without the
    // reference comparison nothing is read there.
    for (const auto& c : {std::make_pair(1.0005, 0), std::make_pair(1.002, static_cast<int>(TvoRetPosBug))}) {
        q.cons.GetLosRW()[3] = c.first;
        EXPECT_EQ(test::ExcCodeOf([&] { p.Debug(true); }, 0), c.second);
        EXPECT_EQ(test::ExcCodeOf([&] { p.Debug(false); }, 0), 0);
    }
    q.cons.GetLosRW()[3] = 1;
    // A free row compares no bound, a key difference always fails.
    q.cons.GetUpsRW()[2] = 77;
    p.Debug(true);
    q.cons.GetKeysRW()[1] = TvoBndRa;
    EXPECT_EQ(test::ExcCodeOf([&] { p.Debug(true); }), TvoRetPosBug);
    EXPECT_EQ(CountOf(out, L"Unkown name"), 0);
    q.cons.GetKeysRW()[1] = TvoBndUp;

    // A variable's key difference shows both copies, the working one first.
    q.vars.GetKeysRW()[2] = TvoBndLo;
    EXPECT_EQ(test::ExcCodeOf([&] { p.Debug(true); }), TvoRetPosBug);
    EXPECT_EQ(CountOf(out, L"Unkown name"), 2);
    EXPECT_LT(out.find(L"TvoBndRa"), out.find(L"TvoBndLo"));
    q.vars.GetKeysRW()[2] = TvoBndRa;
    out.clear();

    // A non-fixed column in row 1's inactive tail: one block. The trace names the failed test's
    // own line, then the function's handler.
    p.rowLen_[1] = 2;
    std::vector<int> lines;
    auto traceLine = [&] {
        try {
            p.Debug(false);
        } catch (const Exc& e) {
            EXPECT_EQ(e.code_, TvoRetPosBug);
            if (e.GetBackTrace() == nullptr || e.GetBackTrace()->size() != 2u) return -1;
            const ExcTraceEntry& first = e.GetBackTrace()->front();
            EXPECT_EQ(first.function, "void tvo::DomainPropagation::Debug(bool)");
            EXPECT_EQ(first.file, "domainprop.cpp");
            return first.line;
        }
        return 0;
    };
    lines.push_back(traceLine());
    EXPECT_EQ(CountOf(out, L"Unkown name"), 1);
    p.rowLen_[1] = 3;
    out.clear();
    // A column whose active part reaches a free row: no output.
    p.colLen_[0] = 3;
    lines.push_back(traceLine());
    p.colLen_[0] = 2;
    EXPECT_GT(lines[0], 0);
    EXPECT_GT(lines[1], 0);
    EXPECT_NE(lines[0], lines[1]);
    // Bookkeeping lists against the lengths.
    p.singletonRows_.AddIdx(1);
    EXPECT_EQ(test::ExcCodeOf([&] { p.Debug(false); }), TvoRetPosBug);
    p.singletonRows_.RemoveIdx(1);
    p.nonIntCoefCnt_[1] = 1;
    EXPECT_EQ(test::ExcCodeOf([&] { p.Debug(false); }), TvoRetPosBug);
    p.dualLoSrc_[1] = 5;
    EXPECT_EQ(test::ExcCodeOf([&] { p.Debug(false); }), TvoRetPosBug);
    p.fixedAct_[3] += 0.01;
    EXPECT_EQ(test::ExcCodeOf([&] { p.Debug(false); }), TvoRetPosBug);
    EXPECT_TRUE(out.empty());

    // Passing: every non-free row and non-fixed column queued.
    p.chgRows_.Clear();
    p.chgCols_.Clear();
    p.Debug(true);
    EXPECT_EQ(ListOf(p.chgRows_), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(ListOf(p.chgCols_), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(stats.GetCurBytes(MemStatStaticMemoryPools), poolBefore);
    EXPECT_EQ(stats.GetCurBytes(MemStatMipTreeWorkers), treeBefore);

    // An attached table one constraint short is refused before anything is read.
    q.cons.Delete(1);
    EXPECT_EQ(test::ExcCodeOf([&] { p.Debug(true); }), TvoRetPosBug);
    q.tools.SetCallbackW(nullptr, nullptr);
}

TEST(DomainPropSearchTest, DebugIsTheOracleOfRandomUpdates) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        std::unique_ptr<SearchProp> qp(new SearchProp);
        SearchProp& q = *qp;
        RandomPropMip g(seed);
        const int mm = g.m, nn = g.n;
        DomainPropagation& p = q.MakeInit(g.rows, g.cols, g.a, g.types);
        const MemStats& stats = q.tools.GetMem()->GetMemAlloc().GetStats();
        p.Debug(true);
        const int64_t poolBefore = stats.GetCurBytes(MemStatStaticMemoryPools);
        for (int step = 0; step < 30; ++step) {
            if (g.Pick(5) == 0) {
                const int j = g.Pick(nn);
                const char t = g.Type();
                p.UpdatePrimalTypes(mm + j, t, true);
                q.vars.GetTypesRW()[j] = t;
            } else {
                const bool row = g.Pick(2) == 0 && mm > 0;
                const int k = row ? g.Pick(mm) : g.Pick(nn);
                const LpItem nw = g.Item(false);
                p.UpdatePrimalBounds(row ? k : mm + k, nw.key, nw.lo, nw.up, true, true);
                RowColData& ref = row ? q.cons : q.vars;
                ref.SetKeyI(k, nw.key);
                ref.SetLoI(k, nw.lo);
                ref.SetUpI(k, nw.up);
            }
            // The attached data follows, as a worker's node data does.
            const long long work = p.work_;
            const int64_t treeNow = stats.GetCurBytes(MemStatMipTreeWorkers);
            ASSERT_EQ(test::ExcCodeOf([&] { p.Debug(true); }, 0), 0) << "step " << step;
            EXPECT_GE(p.work_, work);
            EXPECT_EQ(stats.GetCurBytes(MemStatMipTreeWorkers), treeNow);
        }
        EXPECT_EQ(stats.GetCurBytes(MemStatStaticMemoryPools), poolBefore);
        const int64_t treeNow = stats.GetCurBytes(MemStatMipTreeWorkers);
        // A corrupted sum is caught.
        if (mm > 0) {
            p.maxActInf_[0] += 1;
            EXPECT_EQ(test::ExcCodeOf([&] { p.Debug(false); }), TvoRetPosBug);
        }
        p.objMinInf_ += 1;
        EXPECT_EQ(test::ExcCodeOf([&] { p.Debug(false); }), TvoRetPosBug);
        EXPECT_EQ(stats.GetCurBytes(MemStatMipTreeWorkers), treeNow);
        EXPECT_EQ(stats.GetCurBytes(MemStatStaticMemoryPools), poolBefore);
    }
}

TEST(DomainPropSearchTest, RecalcChargesItsWorkInitDoesNot) {
    std::unique_ptr<SearchProp> qp(new SearchProp);
    SearchProp& q = *qp;
    DomainPropagation& p =
        q.MakeInit({{TvoBndUp, 0, 8, 0}, {TvoBndLo, 1, 0, 0}}, {{TvoBndRa, 0, 3, 1}, {TvoBndRa, 0, 1, 0}},
                   {{1, 2}, {1, 1}}, {kInt, kBin});
    EXPECT_EQ(p.work_, 0);
    p.RecalcAllSums();
    EXPECT_GT(p.work_, 0);
}

TEST(DomainPropSearchTest, OutOfMemoryInTheCheckAndTheReportsLeavesNothingBehind) {
    std::unique_ptr<SearchProp> qp(new SearchProp);
    SearchProp& q = *qp;
    DomainPropagation& p = TwoByTwo(q);
    RowColData cons(q.tools, MemStatRowColData), vars(q.tools, MemStatRowColData);
    cons = q.cons;
    vars = q.vars;
    std::vector<int> idx(2), consIdx(2), varsIdx(2);
    std::vector<char> type(2), key(2);
    std::vector<double> lo(2), up(2);
    int n = 0, nVars = 0;
    auto report = [&] {
        p.GetChangedCons(n, idx.data(), type.data(), key.data(), lo.data(), up.data());
        p.GetChangedVars(n, idx.data(), type.data(), key.data(), lo.data(), up.data());
        p.UpdateActivity(cons, vars, &n, consIdx.data(), &nVars, varsIdx.data());
        p.Debug(false);
    };
    report();  // warm the pools
    const MemStats& stats = q.tools.GetMem()->GetMemAlloc().GetStats();
    const int64_t pool = stats.GetCurBytes(MemStatStaticMemoryPools);
    const int64_t tree = stats.GetCurBytes(MemStatMipTreeWorkers);
    struct Disarm {
        ~Disarm() { FailCountedAllocation(0); }
    } disarm;
    for (long long k = 1;; ++k) {
        SCOPED_TRACE(k);
        FailCountedAllocation(k);
        const int code = test::ExcCodeOf(report, 0);
        const bool failed = CountedAllocations() >= k;
        FailCountedAllocation(0);
        EXPECT_EQ(code, failed ? TvoRetSpace : 0);
        EXPECT_EQ(stats.GetCurBytes(MemStatStaticMemoryPools), pool);
        EXPECT_EQ(stats.GetCurBytes(MemStatMipTreeWorkers), tree);
        if (!failed || HasFailure()) {
            EXPECT_GT(k, 1);  // the check's snapshot allocates
            break;
        }
    }
}

}  // namespace
}  // namespace tvo

// Tree worker: reduced-cost strengthening in its list and counting forms, tentative bound
// intervals, and inference observations spread to the ancestors.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

#include "memmanager/memalloc.h"
#include "mip/domainpropagation.h"
#include "mip/inference.h"
#include "support/testsupport.h"
#include "tools/helperbounds.h"
#include "tree/node.h"
#include "tree/treeworkerfixture.h"

namespace tvo {
namespace {

// The node LP of a worker over WorkerProblem: every column basic with zero reduced cost and every
// row basic with zero dual, so that only the columns a test sets up count; no incumbent, the given
// cutoff.
struct RcNode {
    explicit RcNode(double cutoff = DBL_MAX) : w(p.Make()) {
        Sol<double>& s = w->GetLpSol();
        for (int j = 0; j < p.n; ++j) {
            s.ModifyKx()[j] = TvoStaBa;
            s.ModifyRc()[j] = 0.0;
        }
        for (int i = 0; i < p.m; ++i) s.ModifyKs()[i] = TvoStaBa;
        TreeWorkerTestPeer::SetFlags(*w, true, true, true);
        w->StatSetDb(TreeWorkerStatItemDbIncumbent, DBL_MAX);
        w->StatSetDb(TreeWorkerStatItemDbCutOffUser, cutoff);
    }
    // Column j with the same type, key and bounds locally and in the node LP, non-basic with
    // status key st and reduced cost rc.
    void Column(int j, char type, char key, double lo, double up, char st, double rc) {
        for (RowColData* d : {&w->GetLocalVars(), &w->GetLpVars()}) {
            d->GetTypesRW()[j] = type;
            d->SetKeyI(j, key);
            d->SetLoI(j, lo);
            d->SetUpI(j, up);
        }
        w->GetLpSol().ModifyKx()[j] = st;
        w->GetLpSol().ModifyRc()[j] = rc;
    }
    // The node LP's dual bound made z by its objective constant.
    void DualBound(double z) {
        TreeWorkerTestPeer::SetLpObjConst(*w, 0.0);
        const double now = w->GetLpSol().GetDualObj(w->GetNumConsLp(), w->GetNumVarsLp(), w->GetLpCons(),
                                                    w->GetLpVars(), 0.0);
        TreeWorkerTestPeer::SetLpObjConst(*w, z - now);
    }
    struct Entry {
        int v;
        char key;
        double lo;
        double up;
    };
    BasisSelectRet List(std::vector<Entry>& out, bool roundInt, double factor = 0.0) {
        int nc = 0, nv = 0;
        std::vector<int> idx(static_cast<std::size_t>(p.n));
        std::vector<char> keys(static_cast<std::size_t>(p.n));
        std::vector<double> lo(static_cast<std::size_t>(p.n)), up(static_cast<std::size_t>(p.n));
        const BasisSelectRet r =
            w->DoReduceCoststrengthening(nc, nullptr, nullptr, nullptr, nullptr, nv, idx.data(), keys.data(),
                                         lo.data(), up.data(), false, false, factor, roundInt);
        EXPECT_EQ(nc, 0);
        out.clear();
        for (int k = 0; k < nv; ++k) out.push_back({idx[k], keys[k], lo[k], up[k]});
        return r;
    }
    WorkerProblem p;
    std::unique_ptr<TreeWorker> w;
};

double TolPrim(TreeWorker& w) {
    return w.GetDbParam().GetElem(TvoPrmDbSimTolPrim).Get(1);
}

TEST(TreeWorkerRedCostTest, ListFormBoundsFromTheGap) {
    struct Case {
        const char* name;
        double cutoff;
        bool roundInt;
        char key;
        double lo;
        double up;
    };
    for (const Case& c : {Case{"gap 3", 13.0, false, TvoBndRa, 0.0, 1.5},
                          Case{"gap 3 rounded", 13.0, true, TvoBndRa, 0.0, 1.0},
                          Case{"no gap", 10.0, false, TvoBndFx, 0.0, 0.0}}) {
        SCOPED_TRACE(c.name);
        RcNode t(c.cutoff);
        t.Column(0, TvoVarTypeInt, TvoBndRa, 0, 10, TvoStaLo, 2.0);
        t.DualBound(10.0);
        std::vector<RcNode::Entry> out;
        EXPECT_EQ(t.List(out, c.roundInt), BasisSelectRetBranched);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].v, 0);
        EXPECT_EQ(out[0].key, c.key);
        EXPECT_DOUBLE_EQ(out[0].lo, c.lo);
        EXPECT_NEAR(out[0].up, c.up, 1e-12);
    }
}

TEST(TreeWorkerRedCostTest, ListFormLowerSideAndTheColumnsItLeaves) {
    RcNode t(14.0);
    const double tp = TolPrim(*t.w);
    // At the upper bound 7 with reduced cost -1 and gap 4: the lower bound becomes 3.
    t.Column(1, TvoVarTypeCont, TvoBndUp, 0, 7, TvoStaUp, -1.0);
    // Candidate 1.5 is not below the upper bound by more than the primal tolerance.
    t.Column(2, TvoVarTypeCont, TvoBndRa, 0, 1.5 + tp / 2, TvoStaLo, 2.0);
    t.DualBound(10.0);
    // Basic, and a reduced cost within the dual tolerance: untouched.
    t.Column(0, TvoVarTypeCont, TvoBndRa, 0, 10, TvoStaBa, 5.0);
    std::vector<RcNode::Entry> out;
    EXPECT_EQ(t.List(out, false), BasisSelectRetBranched);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].v, 1);
    EXPECT_EQ(out[0].key, TvoBndRa);
    EXPECT_DOUBLE_EQ(out[0].lo, 3.0);
    EXPECT_DOUBLE_EQ(out[0].up, 7.0);

    t.Column(0, TvoVarTypeCont, TvoBndRa, 0, 10, TvoStaLo,
             0.5 * t.w->GetDbParam().GetElem(TvoPrmDbSimTolDual).Get(1));
    t.Column(1, TvoVarTypeCont, TvoBndUp, 0, 7, TvoStaLo, -1.0);  // sign does not match the status key
    t.Column(2, TvoVarTypeCont, TvoBndRa, 0, 10, TvoStaBa, 0.0);
    EXPECT_EQ(t.List(out, false), BasisSelectRetBranched);
    EXPECT_TRUE(out.empty());
}

TEST(TreeWorkerRedCostTest, ListFormWithoutBoundOrUsableDualsGivesNothing) {
    {
        RcNode t;  // neither incumbent nor cutoff
        t.Column(0, TvoVarTypeInt, TvoBndRa, 0, 10, TvoStaLo, 2.0);
        std::vector<RcNode::Entry> out;
        EXPECT_EQ(t.List(out, true), BasisSelectRetBranched);
        EXPECT_TRUE(out.empty());
    }
    {
        RcNode t(13.0);
        t.Column(0, TvoVarTypeInt, TvoBndRa, 0, 10, TvoStaLo, 2.0);
        t.DualBound(10.0);
        TreeWorkerTestPeer::SetFlags(*t.w, true, false, true);
        std::vector<RcNode::Entry> out;
        EXPECT_EQ(t.List(out, true), BasisSelectRetBranched);
        EXPECT_TRUE(out.empty());
    }
}

TEST(TreeWorkerRedCostTest, ListFormCrossingReturnsInfeasibleKeepingEarlierEntries) {
    RcNode t(13.0);
    t.Column(0, TvoVarTypeCont, TvoBndRa, 0, 10, TvoStaLo, 2.0);
    // The node LP still has lower bound 0, the local lower bound is 5: candidate 1.5 crosses it.
    t.Column(1, TvoVarTypeCont, TvoBndRa, 0, 10, TvoStaLo, 2.0);
    t.w->GetLocalVars().SetLoI(1, 5.0);
    t.DualBound(10.0);
    std::vector<RcNode::Entry> out;
    EXPECT_EQ(t.List(out, false), BasisSelectRetInfeasible);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].v, 0);
}

struct Counts {
    int c[6] = {-1, -1, -1, -1, -1, -1};
    BasisSelectRet Run(TreeWorker& w, bool checkDual) {
        return w.DoReduceCoststrengthening(c[0], c[1], c[2], c[3], c[4], c[5], checkDual, true, true, true,
                                           DBL_MAX, -DBL_MAX, 0.2, true);
    }
};

TEST(TreeWorkerRedCostTest, CountingFormWithoutBoundOrDualsChangesNothing) {
    for (int variant = 0; variant < 2; ++variant) {
        RcNode t(variant == 0 ? DBL_MAX : 13.0);
        t.Column(0, TvoVarTypeCont, TvoBndRa, 0, 10, TvoStaLo, 2.0);
        t.DualBound(10.0);
        if (variant == 1) TreeWorkerTestPeer::SetFlags(*t.w, true, false, true);
        const auto before = TreeWorkerTestPeer::StatInt(*t.w);
        Counts k;
        EXPECT_EQ(k.Run(*t.w, false), BasisSelectRetBranched);
        for (int c : k.c) EXPECT_EQ(c, 0);
        EXPECT_EQ(TreeWorkerTestPeer::StatInt(*t.w), before);
        EXPECT_EQ(t.w->GetLocalVars().GetUps()[0], 10.0);
    }
}

TEST(TreeWorkerRedCostTest, CountingFormTightensFixesAndCounts) {
    RcNode t(14.0);
    // Gap 4, widened by 1: column 2 is at its lower bound with a negative reduced cost, left alone,
    // and would lower the objective by 2 per unit up to its upper bound 0.5. Column 0 goes to 2.5
    // keeping its key, column 1 (huge reduced cost) is fixed at 0.
    t.Column(0, TvoVarTypeCont, TvoBndRa, 0, 10, TvoStaLo, 2.0);
    t.Column(1, TvoVarTypeCont, TvoBndRa, 0, 10, TvoStaLo, 1e9);
    t.Column(2, TvoVarTypeCont, TvoBndRa, 0, 0.5, TvoStaLo, -2.0);
    t.DualBound(10.0);
    // The node solution in problem space still shows other reduced costs until it is copied back.
    for (int j = 0; j < t.p.n; ++j) t.w->GetSolNodeLp().ModifyRc()[j] = 99.0;
    const long long fixes = t.w->StatGetInt(TreeWorkerStatItemIntNumRCFixes, false);
    const long long tight = t.w->StatGetInt(TreeWorkerStatItemIntNumRCTightBnd, false);
    const long long newBnd = t.w->StatGetInt(TreeWorkerStatItemIntNumRCNewBnd, false);
    Counts k;
    EXPECT_EQ(k.Run(*t.w, false), BasisSelectRetBranched);
    EXPECT_EQ(k.c[0], 1);
    EXPECT_EQ(k.c[4], 1);
    EXPECT_EQ(k.c[1] + k.c[2] + k.c[3] + k.c[5], 0);
    EXPECT_EQ(t.w->StatGetInt(TreeWorkerStatItemIntNumRCFixes, false), fixes + 1);
    EXPECT_EQ(t.w->StatGetInt(TreeWorkerStatItemIntNumRCTightBnd, false), tight + 1);
    EXPECT_EQ(t.w->StatGetInt(TreeWorkerStatItemIntNumRCNewBnd, false), newBnd);
    EXPECT_EQ(t.w->StatGetInt(TreeWorkerStatItemIntNumRCFixesDelta, false), 1);
    EXPECT_EQ(t.w->StatGetInt(TreeWorkerStatItemIntNumRCTightBndDelta, false), 1);
    EXPECT_NEAR(t.w->GetLocalVars().GetUps()[0], 2.5, 1e-9);
    EXPECT_EQ(t.w->GetLocalVars().GetKeys()[1], TvoBndFx);
    EXPECT_EQ(t.w->GetLocalVars().GetUps()[2], 0.5);
    for (int c = 0; c < t.w->GetNumVarsLp(); ++c) {
        const int j = t.w->GetLpPermVars()[static_cast<std::size_t>(c)];
        EXPECT_EQ(t.w->GetSolNodeLp().GetRc()[j], t.w->GetLpSol().GetRc()[c]) << j;
    }
}

TEST(TreeWorkerRedCostTest, CountingFormStopsAfterTheFirstChangeOnceTheTimeLimitIsUsedUp) {
    RcNode t(15.0);
    // Both columns would change (column 0 to 2.5, column 1 fixed at 0); with the limit used up the
    // first change stands and the walk ends there.
    t.Column(0, TvoVarTypeCont, TvoBndRa, 0, 10, TvoStaLo, 2.0);
    t.Column(1, TvoVarTypeCont, TvoBndRa, 0, 10, TvoStaLo, 1e9);
    t.DualBound(10.0);
    t.w->GetDbParam().GetElem(TvoPrmDbMipTimeLimit).Get(ParamCur) = 0.0;
    Counts k;
    EXPECT_EQ(k.Run(*t.w, false), BasisSelectRetBranched);
    EXPECT_EQ(k.c[0] + k.c[4], 1);
    const bool tightened = std::fabs(t.w->GetLocalVars().GetUps()[0] - 2.5) < 1e-9;
    const bool fixed = t.w->GetLocalVars().GetKeys()[1] == TvoBndFx;
    EXPECT_NE(tightened, fixed);
    EXPECT_EQ(k.c[0], fixed ? 1 : 0);
}

// A candidate within the fixing tolerance of the column's other bound closes the range at the
// bound the node LP holds the column at, on either side and in both forms. Closed at a lower
// candidate 4e-7 below the upper bound instead, a continuous column with an entry of 5e4 in a row
// moved that row by 2e-2, enough to cut off the optimum through the bounds of its other columns.
TEST(TreeWorkerRedCostTest, ClosedRangeKeepsTheBoundTheColumnSitsAt) {
    struct Case {
        const char* name;
        bool counting;
        char status;
        double rc;
        double fixedAt;
    };
    for (const Case& c : {Case{"list, at the upper bound", false, TvoStaUp, -1e7, 7.0},
                          Case{"list, at the lower bound", false, TvoStaLo, 1e7, 0.0},
                          Case{"counting, at the upper bound", true, TvoStaUp, -1e7, 7.0},
                          Case{"counting, at the lower bound", true, TvoStaLo, 1e7, 0.0}}) {
        SCOPED_TRACE(c.name);
        RcNode t(14.0);
        t.Column(0, TvoVarTypeCont, TvoBndRa, 0, 7, c.status, c.rc);
        t.DualBound(10.0);
        if (c.counting) {
            Counts k;
            EXPECT_EQ(k.Run(*t.w, false), BasisSelectRetBranched);
            EXPECT_EQ(k.c[0], 1);
            for (const RowColData* d : {&t.w->GetLocalVars(), &t.w->GetLpVars()}) {
                EXPECT_EQ(d->GetKeys()[0], TvoBndFx);
                EXPECT_EQ(d->GetLos()[0], c.fixedAt);
                EXPECT_EQ(d->GetUps()[0], c.fixedAt);
            }
        } else {
            std::vector<RcNode::Entry> out;
            EXPECT_EQ(t.List(out, false), BasisSelectRetBranched);
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(out[0].key, TvoBndFx);
            EXPECT_EQ(out[0].lo, c.fixedAt);
            EXPECT_EQ(out[0].up, c.fixedAt);
        }
    }
}

TEST(TreeWorkerRedCostTest, CountingFormRecomputesDualsOnlyWhenAllowed) {
    // The worker problem's node LP solved at the root: x1 = 1, objective 2, x0 and x2 at their lower
    // bounds with reduced cost 1. Cutoff 4 leaves a gap of 2, so the integer x0 may go to 2 (the
    // continuous x2 never took a value above 0, so its bound would not count).
    RcNode t(4.0);
    Node* root = Node::Create(t.p.tools, MemStatMipTreeNode, 0, TvoNodeTypeLeaf, nullptr, -DBL_MAX, true);
    t.w->SetNode(root);
    t.w->GetIntParam().GetElem(TvoPrmIntSimLogLevel).Get(1) = 0;
    long long it = 0;
    double obj = 0.0;
    bool pf = false, df = false;
    ASSERT_EQ(t.w->Optimize(LLONG_MAX, DBL_MAX, it, obj, pf, df, true, false, false, false, false, true, -1,
                            true, -1, -1, 0, true, 5, true),
              OptimizeRetOptimal);
    EXPECT_NEAR(obj, 2.0, 1e-9);
    // Duals no longer valid, reduced costs wiped: only a recomputation brings them back.
    auto invalidate = [&](bool lu) {
        for (int c = 0; c < t.w->GetNumVarsLp(); ++c) t.w->GetLpSol().ModifyRc()[c] = 0.0;
        TreeWorkerTestPeer::SetFlags(*t.w, true, false, lu);
    };
    Counts k;
    invalidate(false);  // no factor: nothing may be recomputed
    EXPECT_EQ(k.Run(*t.w, true), BasisSelectRetBranched);
    for (int c : k.c) EXPECT_EQ(c, 0);
    EXPECT_FALSE(t.w->GetDualValid());
    EXPECT_EQ(t.w->GetLocalVars().GetUps()[0], 10.0);

    invalidate(true);
    EXPECT_EQ(k.Run(*t.w, true), BasisSelectRetBranched);
    EXPECT_TRUE(t.w->GetDualValid());
    const int c0 = t.w->GetLpInvPermVars()[0];
    EXPECT_NEAR(t.w->GetLpSol().GetRc()[c0], 1.0, 1e-9);
    EXPECT_EQ(k.c[4], 1);
    EXPECT_NEAR(t.w->GetLocalVars().GetUps()[0], 2.0, 1e-9);
    EXPECT_EQ(t.w->GetLocalVars().GetUps()[2], 10.0);
    t.w->SetNode(nullptr);
    Node::Free(root, MemStatMipTreeNode);
}

// --- bound intervals ---

bool SameData(const RowColData& a, const RowColData& b) {
    if (a.GetSize() != b.GetSize()) return false;
    for (int i = 0; i < a.GetSize(); ++i)
        if (a.GetTypes()[i] != b.GetTypes()[i] || a.GetKeys()[i] != b.GetKeys()[i] ||
            a.GetLos()[i] != b.GetLos()[i] || a.GetUps()[i] != b.GetUps()[i])
            return false;
    return true;
}

struct IntervalNode : RcNode {
    IntervalNode() : RcNode(DBL_MAX), vars(p.tools, MemStatRowColData) {
        // x2 at its lower bound with reduced cost 2 over a node dual bound 0.
        Column(2, TvoVarTypeCont, TvoBndRa, 0, 10, TvoStaLo, 2.0);
        DualBound(0.0);
        w->GetDomainPropagation().SetWorkLimit(1000000);
    }
    RowColBounds vars;
};

TEST(TreeWorkerRedCostTest, BoundIntervalsReportTightenedBoundsAndRestoreTheWorker) {
    IntervalNode t;
    const RowColData localCons(t.w->GetLocalCons());
    const RowColData localVars(t.w->GetLocalVars());
    BasisSelectRet ret = BasisSelectRetBranched;
    // Incumbent 1: x2 <= 0.5 by its reduced cost, then x1 + x2 >= 1 lifts x1 to 0.5 and more.
    t.w->DoBoundIntervals(1.0, ret, t.vars);
    EXPECT_EQ(ret, BasisSelectRetBranched);
    EXPECT_EQ(t.vars.GetKeys()[2], TvoBndRa);
    EXPECT_DOUBLE_EQ(t.vars.GetUps()[2], 0.5);
    EXPECT_GE(t.vars.GetLos()[1], 0.5 - 1e-9);
    EXPECT_TRUE(SameData(localCons, t.w->GetLocalCons()));
    EXPECT_TRUE(SameData(localVars, t.w->GetLocalVars()));
    EXPECT_FALSE(t.w->IsInDive());
    EXPECT_EQ(t.w->StatGetDb(TreeWorkerStatItemDbIncumbent), DBL_MAX);

    // A local lower bound 0.8 that the node LP does not have yet: x2 <= 0.5 crosses it.
    t.w->SetLocalBnd(t.p.m + 2, TvoBndRa, 0.8, 10, false, true, false, false, true);
    t.w->GetLpVars().SetLoI(2, 0.0);
    const RowColData raised(t.w->GetLocalVars());
    t.w->DoBoundIntervals(1.0, ret, t.vars);
    EXPECT_EQ(ret, BasisSelectRetInfeasible);
    EXPECT_TRUE(SameData(raised, t.w->GetLocalVars()));
}

TEST(TreeWorkerRedCostTest, BoundIntervalsRestoreTheWorkerWhenAnAllocationFails) {
    IntervalNode t;
    const RowColData localCons(t.w->GetLocalCons());
    const RowColData localVars(t.w->GetLocalVars());
    int failures = 0;
    for (long long k = 1; k < 10000; ++k) {
        t.w->SetInDive(false);
        BasisSelectRet ret = BasisSelectRetBranched;
        FailCountedAllocation(k);
        const int code = test::ExcCodeOf([&] { t.w->DoBoundIntervals(1.0, ret, t.vars); }, TvoRetOk);
        FailCountedAllocation(0);
        if (code == TvoRetOk) break;
        ++failures;
        EXPECT_EQ(code, TvoRetSpace);
        EXPECT_TRUE(SameData(localCons, t.w->GetLocalCons())) << k;
        EXPECT_TRUE(SameData(localVars, t.w->GetLocalVars())) << k;
        EXPECT_FALSE(t.w->IsInDive()) << k;
        EXPECT_EQ(t.w->StatGetDb(TreeWorkerStatItemDbIncumbent), DBL_MAX) << k;
    }
    EXPECT_GT(failures, 0);
    EXPECT_TRUE(SameData(localVars, t.w->GetLocalVars()));
}

// --- inference along the path ---

class InferencePathTest : public ::testing::Test {
protected:
    InferencePathTest() : w(p.Make()) {
        w->GetIntParam().GetElem(TvoPrmIntMipAdvancedPseudoCost).Get(1) = 1;
        // root - n1 (down, x0) - n2 (up, x1) - n3 (down, x2) - n4 (up, row 0)
        const int items[4] = {p.m + 0, p.m + 1, p.m + 2, 0};
        Node* parent = nullptr;
        for (int d = 0; d <= 4; ++d) {
            nodes.push_back(
                Node::Create(p.tools, MemStatMipTreeNode, d, TvoNodeTypeLeaf, parent, 0.0, d % 2 == 1));
            if (d > 0) nodes.back()->SetBranchInfo(items[d - 1], 0.5);
            parent = nodes.back();
        }
    }
    ~InferencePathTest() override {
        w->SetNode(nullptr);
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            if ((*it)->is_linked()) (*it)->RemoveFromParent(false);
            Node::Free(*it, MemStatMipTreeNode);
        }
    }
    // Figures of idx on a side.
    static std::vector<double> Figures(const Inference& inf, int idx, bool down) {
        long long n = 0;
        std::vector<double> f(4);
        if (down)
            inf.GetInferenceDownI(idx, &n, &f[0], &f[1], &f[2], &f[3], 0);
        else
            inf.GetInferenceUpI(idx, &n, &f[0], &f[1], &f[2], &f[3], 0);
        return f;
    }
    WorkerProblem p;
    std::unique_ptr<TreeWorker> w;
    std::vector<Node*> nodes;
};

TEST_F(InferencePathTest, AncestorsGetHalvingWeights) {
    // A first observation of (1, 3, 1, 1) on x1's up side, so the weights show in the means.
    w->GetInference().UpdateInferenceUpI(p.m + 1, 1, 1, 3, 1, 1, 1.0);
    Inference full(p.tools, p.m, p.n);
    Inference diff(p.tools, p.m, p.n);
    full.UpdateInferenceUpI(p.m + 1, 1, 1, 3, 1, 1, 1.0);
    w->SetNode(nodes[4]);
    w->UpdateInferencePath(-1, 2, 1, 0, 0, false);
    // n3 (x2 down) with 0.2, n2 (x1 up) with 0.1, n1 (x0 down) with 0.05; each gets the counts
    // raised to what it already had, and the raised counts go on to the next.
    int c[4] = {2, 1, 0, 0};
    const struct {
        int idx;
        bool down;
        double weight;
    } path[3] = {{p.m + 2, true, 0.2}, {p.m + 1, false, 0.1}, {p.m + 0, true, 0.05}};
    for (const auto& a : path) {
        const std::vector<double> have = Figures(full, a.idx, a.down);
        for (int k = 0; k < 4; ++k)
            if (c[k] < have[static_cast<std::size_t>(k)])
                c[k] = static_cast<int>(have[static_cast<std::size_t>(k)]);
        for (Inference* inf : {&diff, &full}) {
            if (a.down)
                inf->UpdateInferenceDownI(a.idx, 1, c[0], c[1], c[2], c[3], a.weight);
            else
                inf->UpdateInferenceUpI(a.idx, 1, c[0], c[1], c[2], c[3], a.weight);
        }
    }
    EXPECT_EQ(c[1], 3);  // n2's own figure reached n1
    for (int idx : {0, p.m, p.m + 1, p.m + 2})
        for (bool down : {true, false}) {
            SCOPED_TRACE(idx * 2 + (down ? 1 : 0));
            EXPECT_EQ(Figures(w->GetInference(), idx, down), Figures(full, idx, down));
            EXPECT_EQ(Figures(w->GetInferenceDiff(), idx, down), Figures(diff, idx, down));
        }
}

TEST_F(InferencePathTest, NothingWhenSwitchedOffOrAtTheRootAndNoNodeIsAnError) {
    Inference empty(p.tools, p.m, p.n);
    w->SetNode(nodes[0]);
    w->UpdateInferencePath(-1, 2, 1, 0, 0, true);
    w->SetNode(nodes[4]);
    w->GetIntParam().GetElem(TvoPrmIntMipAdvancedPseudoCost).Get(1) = 0;
    w->UpdateInferencePath(-1, 2, 1, 0, 0, false);
    for (int idx : {p.m, p.m + 1, p.m + 2}) {
        EXPECT_EQ(Figures(w->GetInference(), idx, true), Figures(empty, idx, true));
        EXPECT_EQ(Figures(w->GetInference(), idx, false), Figures(empty, idx, false));
    }
    w->GetIntParam().GetElem(TvoPrmIntMipAdvancedPseudoCost).Get(1) = 1;
    w->SetNode(nullptr);
    EXPECT_EQ(test::ExcCodeOf([&] { w->UpdateInferencePath(-1, 2, 1, 0, 0, false); }), TvoRetPosBug);
}

}  // namespace
}  // namespace tvo

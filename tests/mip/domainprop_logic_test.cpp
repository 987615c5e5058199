// Domain propagation through the logic stores: bounds implied by fixed binaries (into the local
// data or a tree worker's bounds) and binaries forced by tight covers.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "logic_testutil.h"
#include "mip/domainpropagation.h"
#include "mip/logics.h"
#include "support/testsupport.h"
#include "tools/helperbounds.h"
#include "transform/lptestproblem.h"
#include "tree/treeworker.h"
#include "tree/treeworkerfixture.h"

namespace tvo {
namespace {

const char kLogC = TvoVarTypeCont, kLogB = TvoVarTypeBin;
// Also the primal tolerance of the problems below, so half of it counts as no difference in the
// cases.
constexpr double kLogTol = 1e-6;

// One row (free, no entries) and the given columns; a logic store over them.
struct LogicProp : public LpTestProblem {
    // The row is free and has no entries, so it cannot imply a bound; what changes in these tests
    // comes from the logic store. With one row, column j is item j + 1. The store is created here
    // but not attached: each test calls SetLogics itself, before or instead of which propagation
    // finds no store. The parameter c hides the counter array of the same name.
    DomainPropagation& Make(const std::vector<LpItem>& c, const std::vector<char>& types) {
        Build({{TvoBndFr, 0, 0, 0}}, c, Dense(1, std::vector<double>(c.size(), 0.0)));
        for (std::size_t j = 0; j < types.size(); ++j) vars.GetTypesRW()[j] = types[j];
        TolPrim() = kLogTol;
        prop.reset(new DomainPropagation(&tools, m, n, &cons, &vars, objConst, &cols, &rows, &dbParams));
        prop->Init(cons, vars);
        prop->SetWorkLimit(LLONG_MAX);
        logics.reset(new Logics(&tools, m, n));
        return *prop;
    }
    // x (column 0, item 1) at value implies y (column 1, item 2) <= bound (upper) or >= bound.
    // The store is told y's range is [-1, 5] so that no implication is redundant to it.
    void Implies(int value, bool upper, double bound) {
        if (value == 0)
            logics->AddImplicationLo(1, upper ? 1 : 0, 2, kLogB, TvoBndRa, -1, 5, bound, false, nullptr);
        else
            logics->AddImplicationUp(1, upper ? 1 : 0, 2, kLogB, TvoBndRa, -1, 5, bound, false, nullptr);
        // Reads the implication back through the getter for the same value of x and side of y. Had
        // the store dropped it, the cases that expect no change would pass without testing
        // anything. The size is asserted first because bounds[0] needs an entry; a failed
        // assertion leaves only this function, not the calling test.
        TvoVector<int> items(MemStl<int>(&tools.GetMem()->GetMemAlloc(), MemStatOther));
        TvoVector<double> bounds(MemStl<double>(&tools.GetMem()->GetMemAlloc(), MemStatOther));
        if (value == 0 && upper) logics->GetImplicationsLoUp(1, items, bounds, false);
        if (value == 0 && !upper) logics->GetImplicationsLoLo(1, items, bounds, false);
        if (value == 1 && upper) logics->GetImplicationsUpUp(1, items, bounds, false);
        if (value == 1 && !upper) logics->GetImplicationsUpLo(1, items, bounds, false);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(bounds[0], bound);
    }
    // In list mode the candidate x (item 1) has to be in unfixedBins_, so it is pushed here; with
    // allItems the list is not needed. The counters start at zero, so a call that returns early
    // still leaves values that can be compared.
    DomainPropRet Run(TreeWorker* w = nullptr, bool allItems = false) {
        if (!allItems) prop->unfixedBins_.push_back(1);
        return prop->DoImplicationPropagation(c[0], c[1], c[2], c[3], LLONG_MAX, w, allItems);
    }
    std::unique_ptr<DomainPropagation> prop;
    std::unique_ptr<Logics> logics;
    int c[4] = {0, 0, 0, 0};
};

// One row of the table below. wantLo and wantUp matter only if wantKey has that side. The last
// three fields are compared with the counters c[0], c[1] and c[2].
struct ImplCase {
    const char* what;
    double xAt;  // x fixed here
    LpItem y;
    bool upper;
    double bound;
    DomainPropRet want;
    char wantKey;
    double wantLo, wantUp;
    int changes, newBounds, fixed;
};

TEST(DomainPropImplicationTest, ImpliedBoundsIntoTheLocalData) {
    const double half = kLogTol / 2;
    // newBounds counts a side that had no bound before: y <= 0 on a free y gives 1, while moving
    // 0.1 to 0 gives 0. In the fixing case y goes from [-5e-7, 3] to [-5e-7, 0]; the width is
    // below 1e-6, so the key becomes Fx although lo and up still differ. In the infeasible case, y
    // >= 0.5 against y <= 0, the bounds stay as they were.
    const ImplCase cases[] = {
        {"x at 0.5 qualifies for nothing",
         0.5,
         {TvoBndFr, 0, 0, 0},
         true,
         0,
         DomainPropRetNone,
         TvoBndFr,
         0,
         0,
         0,
         0,
         0},
        {"free y gets an upper bound",
         1,
         {TvoBndFr, 0, 0, 0},
         true,
         0,
         DomainPropRetReduced,
         TvoBndUp,
         0,
         0,
         1,
         1,
         0},
        {"satisfied within tol",
         1,
         {TvoBndRa, -1, half, 0},
         true,
         0,
         DomainPropRetNone,
         TvoBndRa,
         -1,
         half,
         0,
         0,
         0},
        {"below the lower bound",
         1,
         {TvoBndRa, 0.5, 2, 0},
         true,
         0,
         DomainPropRetPrimalInfeasible,
         TvoBndRa,
         0.5,
         2,
         0,
         0,
         0},
        {"ranged within tol is fixed",
         1,
         {TvoBndRa, -half, 3, 0},
         true,
         0,
         DomainPropRetReduced,
         TvoBndFx,
         -half,
         0,
         1,
         0,
         1},
        {"at 1 no acceptance test",
         1,
         {TvoBndRa, -1, 0.1, 0},
         true,
         0,
         DomainPropRetReduced,
         TvoBndRa,
         -1,
         0,
         1,
         0,
         0},
        {"at 0 the test refuses",
         0,
         {TvoBndRa, -1, 0.1, 0},
         true,
         0,
         DomainPropRetReduced,
         TvoBndRa,
         -1,
         0.1,
         0,
         0,
         0},
        {"a lower bound on a free y",
         0,
         {TvoBndFr, 0, 0, 0},
         false,
         1,
         DomainPropRetReduced,
         TvoBndLo,
         1,
         0,
         1,
         1,
         0},
    };
    for (const ImplCase& k : cases) {
        LogicProp q;
        DomainPropagation& p = q.Make({{TvoBndFx, k.xAt, k.xAt, 0}, k.y}, {kLogB, kLogC});
        // For x fixed at 0.5 the implication is stored for x at 1. Since x is at neither 0 nor 1,
        // it must not fire.
        q.Implies(k.xAt == 0.5 ? 1 : static_cast<int>(k.xAt), k.upper, k.bound);
        p.SetLogics(q.logics.get(), true);
        // Reduced does not prove a change: the case refused at x = 0 returns it with all counters
        // at 0. That is why the bounds and the counters are checked separately.
        EXPECT_EQ(q.Run(), k.want) << k.what;
        const char key = p.vars_.GetKeys()[1];
        EXPECT_EQ(key, k.wantKey) << k.what;
        // The stored value is compared only on a side the key has; on a free side the number has
        // no meaning.
        if (HasLoBound(key)) {
            EXPECT_DOUBLE_EQ(p.vars_.GetLos()[1], k.wantLo) << k.what;
        }
        if (HasUpBound(key)) {
            EXPECT_DOUBLE_EQ(p.vars_.GetUps()[1], k.wantUp) << k.what;
        }
        EXPECT_EQ(q.c[0], k.changes) << k.what;
        EXPECT_EQ(q.c[1], k.newBounds) << k.what;
        EXPECT_EQ(q.c[2], k.fixed) << k.what;
        // The candidate list has to be used up whatever the outcome, including the infeasible one.
        EXPECT_TRUE(p.unfixedBins_.empty()) << k.what;
        ASSERT_EQ(test::ExcCodeOf([&] { p.Debug(false); }, 0), 0) << k.what;
    }
}

// x is fixed at 1 and y <= 0 is stored, so visiting x would give y an upper bound. y staying free
// at the end shows that neither call did so.
TEST(DomainPropImplicationTest, NothingToVisit) {
    LogicProp q;
    DomainPropagation& p = q.Make({{TvoBndFx, 1, 1, 0}, {TvoBndFr, 0, 0, 0}}, {kLogB, kLogC});
    q.Implies(1, true, 0);
    // No store set: the candidates are dropped.
    EXPECT_EQ(q.Run(), DomainPropRetNone);
    EXPECT_TRUE(p.unfixedBins_.empty());
    // A store but an empty list in list mode.
    p.SetLogics(q.logics.get(), true);
    // Called directly and not through Run, which would push x into the list first.
    EXPECT_EQ(p.DoImplicationPropagation(q.c[0], q.c[1], q.c[2], q.c[3], 0, nullptr, false),
              DomainPropRetNone);
    EXPECT_EQ(p.vars_.GetKeys()[1], TvoBndFr);
}

// Taking the first entry means swapping it with the last and removing it there, which reorders the
// rest. From 4 5 6 7 the swap gives 7 5 6 4 and 4 leaves; then 6 5 7 and 7 leaves; then 5 6 and 6
// leaves, then 5.
TEST(DomainPropImplicationTest, CandidatesLeaveFromTheFrontThroughTheBack) {
    Env env;
    Tools tools(&env);
    tools.GetMem()->SetSize(8, 8, 16);
    IntVector v(&tools, 8, 2);
    for (const int k : {4, 5, 6, 7}) v.AddIdx(k);
    std::vector<int> order;
    while (v.size_ > 0) {
        v.SwapWithLast(0);
        const int k = v.items_[v.size_ - 1];
        order.push_back(k);
        v.RemoveIdx(k);
        // InVec gives an item's position. It has to stay right after each swap and removal, or a
        // later removal by item would hit the wrong place.
        for (int t = 0; t < v.size_; ++t) EXPECT_EQ(v.InVec(v.items_[t]), t);
    }
    EXPECT_EQ(order, (std::vector<int>{4, 7, 6, 5}));
}

// Records every bound the propagation hands on: "gup|glo item bound" and
// "lup|llo item bound alsoGlobal noEffect updateProp updateLogics".
struct RecordingBoundTarget : public DomainPropagation::ImpliedBoundTarget {
    // The bound comes by reference, so a target could alter it; this one records it and leaves it
    // alone. The return value tells the caller whether the bound changed.
    bool Global(int item, double& b, bool lower) override {
        Record(lower ? "glo" : "gup", item, b);
        return changes;
    }
    bool Local(int item, double b, bool lower, bool alsoGlobal, bool noEffect, bool updateProp,
               bool updateLogics) override {
        Record(lower ? "llo" : "lup", item, b, alsoGlobal, noEffect, updateProp, updateLogics);
        return changes;
    }
    bool IsRoot() override { return root; }
    // Joins the arguments with blanks. The unary plus promotes a bool to int, so flags appear as 0
    // or 1, and a whole double such as 0.0 prints as "0". This is the format the expected strings
    // rely on.
    template <class... A>
    void Record(const char* name, A... args) {
        std::ostringstream line;
        line << name;
        ((line << ' ' << +args), ...);
        calls.push_back(line.str());
    }
    bool root = false;
    // What the bound updates report (whether the bound changed).
    bool changes = true;
    std::vector<std::string> calls;
};

// Nothing is pushed into unfixedBins_, unlike in list mode of Run.
DomainPropRet RunInto(LogicProp& q, RecordingBoundTarget& target) {
    return q.prop->RunImplicationPropagation(q.c[0], q.c[1], q.c[2], q.c[3], &target, true);
}

// "lup 2 0 0 0 1 0" reads: upper bound 0 on item 2, not also global, noEffect off, updateProp on,
// updateLogics off. The first store sends a global call and then a local one with these flags. The
// second store sends a single local call with noEffect and updateLogics on, where alsoGlobal
// follows IsRoot.
TEST(DomainPropImplicationTest, TargetPathCallsAndFlags) {
    struct Case {
        bool first, root;
        double xAt;
        bool upper;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {true, false, 1, true, {"gup 2 0", "lup 2 0 0 0 1 0"}},
        {true, false, 1, false, {"glo 2 1", "llo 2 1 0 0 1 0"}},
        {false, false, 1, true, {"lup 2 0 0 1 1 1"}},
        {false, true, 1, true, {"lup 2 0 1 1 1 1"}},
        {false, true, 1, false, {"llo 2 1 0 1 1 1"}},
        // From x at 0 the first store asks the acceptance test, which refuses; the second does not.
        {true, false, 0, true, {}},
        {false, false, 0, true, {"lup 2 0 0 1 1 1"}},
    };
    for (const Case& k : cases) {
        LogicProp q;
        RecordingBoundTarget target;
        target.root = k.root;
        // y <= 0 out of [-1, 0.1] is too small a step for the acceptance test; y >= 1 goes into [-1, 1.1].
        DomainPropagation& p =
            q.Make({{TvoBndFx, k.xAt, k.xAt, 0}, {TvoBndRa, -1, k.upper ? 0.1 : 1.1, 0}}, {kLogB, kLogC});
        q.Implies(static_cast<int>(k.xAt), k.upper, k.upper ? 0 : 1);
        p.SetLogics(q.logics.get(), k.first);
        // Reduced is expected even in the refused case, where no call reaches the target.
        EXPECT_EQ(RunInto(q, target), DomainPropRetReduced);
        EXPECT_EQ(target.calls, k.calls) << k.first << k.root << k.xAt << k.upper;
        // The global call and the local call that follows it count as one change, not two.
        EXPECT_EQ(q.c[0], static_cast<int>(k.calls.empty() ? 0 : 1));
        // The local data is the target's business here.
        EXPECT_EQ(p.vars_.GetKeys()[1], TvoBndRa);
    }
    // A global call that changes nothing is not followed by a local one.
    LogicProp q;
    RecordingBoundTarget target;
    // With the target reporting no change, the sequence ends after "gup 2 0" and the change
    // counter stays at 0, though the result is still Reduced.
    target.changes = false;
    DomainPropagation& p = q.Make({{TvoBndFx, 1, 1, 0}, {TvoBndRa, -1, 0.1, 0}}, {kLogB, kLogC});
    q.Implies(1, true, 0);
    p.SetLogics(q.logics.get(), true);
    EXPECT_EQ(RunInto(q, target), DomainPropRetReduced);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"gup 2 0"}));
    EXPECT_EQ(q.c[0], 0);
}

// Uses a real worker in place of the recorder, so the flags are checked by their effect on the
// worker's two sets of bounds.
TEST(DomainPropImplicationTest, WorkerTakesTheImpliedBounds) {
    // x fixed at 1 implies y <= 0 (first store: the whole tree) or y >= 1 (second store: the node).
    struct Case {
        bool first;
        bool upper;
        double globalLo, globalUp, localLo, localUp;
    };
    // From the first store, y <= 0 lowers the upper bound 0.1 to 0 both globally and locally. From
    // the second, y >= 1 raises the local lower bound to 1, while the global range stays [-1,
    // 1.1], as what holds at a node need not hold in the whole tree.
    const Case cases[] = {
        {true, true, -1, 0, -1, 0},
        {false, false, -1, 1.1, 1, 1.1},
    };
    for (const Case& k : cases) {
        LogicProp q;
        DomainPropagation& p =
            q.Make({{TvoBndFx, 1, 1, 0}, {TvoBndRa, -1, k.upper ? 0.1 : 1.1, 0}}, {kLogB, kLogC});
        q.Implies(1, k.upper, k.upper ? 0 : 1);
        p.SetLogics(q.logics.get(), k.first);
        // Declared before the worker, so it is destroyed after it.
        NotificationQueue queue;
        std::unique_ptr<TreeWorker> w = MakeWorker(q, queue);
        EXPECT_EQ(q.Run(w.get(), true), DomainPropRetReduced);
        EXPECT_EQ(q.c[0], 1);
        EXPECT_EQ(w->GetGlobalVars().GetLos()[1], k.globalLo) << k.first;
        EXPECT_EQ(w->GetGlobalVars().GetUps()[1], k.globalUp) << k.first;
        EXPECT_EQ(w->GetLocalVars().GetLos()[1], k.localLo) << k.first;
        EXPECT_EQ(w->GetLocalVars().GetUps()[1], k.localUp) << k.first;
        // The local data of the propagation is the worker's business here.
        EXPECT_EQ(p.vars_.GetKeys()[1], TvoBndRa);
    }
}

// Covers over items 1..4 (columns 0..3); the hash sets are filled by hand.
struct CoverProp : public LogicProp {
    // A cover limits how many of its members may be zero. A literal {item, 0} has the variable's
    // own value, {item, 1} its complement, so a variable at 1 makes the latter zero.
    DomainPropagation& MakeCovers(const std::vector<LpItem>& c, const std::vector<char>& types) {
        DomainPropagation& p = Make(c, types);
        p.SetLogics(logics.get(), true);
        p.SetDoCoverPropagation(true);
        return p;
    }
    // Both sets are emptied after Add, so the cover's hash ends up in exactly the one named by
    // tight. The caller can thus file a cover as tight or violated whatever its members' bounds
    // say, which the case of a violated cover within its limit needs.
    std::uint64_t Put(const std::vector<Lit>& lits, int rhs, bool tight) {
        CoverGraph& g = logics->GetCoverGraph();
        EXPECT_TRUE(Add(tools, g, lits, rhs));
        g.GetTightCovers().clear();
        g.GetViolatedCovers().clear();
        const std::uint64_t h = Find(tools, g, lits)->GetHash();
        (tight ? g.GetTightCovers() : g.GetViolatedCovers()).insert(h);
        return h;
    }
    int fixed = 0;
};

TEST(DomainPropCoverTest, TightCoversFixTheirFreeMembers) {
    const std::vector<char> bins(4, kLogB);
    {
        // Switch off: nothing is read.
        CoverProp q;
        // Item 1 at 0 uses up the limit of 1, so with the switch on column 1 would be fixed, as
        // the next block shows for the same data. Here the tight set must keep its entry.
        DomainPropagation& p = q.MakeCovers(
            {{TvoBndFx, 0, 0, 0}, {TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}}, bins);
        q.Put({{1, 0}, {2, 1}}, 1, true);
        p.SetDoCoverPropagation(false);
        EXPECT_EQ(p.DoCoverPropagation(q.fixed, LLONG_MAX), DomainPropRetNone);
        EXPECT_EQ(q.logics->GetCoverGraph().GetTightCovers().size(), 1u);
    }
    {
        // One free complemented member: fixed at 0; one free plain member: fixed at 1.
        for (const int dir : {1, 0}) {
            // Item 1 is the one member allowed at zero, so the other must be one: 1 - x = 1 gives
            // x = 0 for dir 1, and x = 1 for dir 0.
            CoverProp q;
            DomainPropagation& p = q.MakeCovers(
                {{TvoBndFx, 0, 0, 0}, {TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}}, bins);
            q.Put({{1, 0}, {2, dir}}, 1, true);
            EXPECT_EQ(p.DoCoverPropagation(q.fixed, LLONG_MAX), DomainPropRetReduced);
            EXPECT_EQ(q.fixed, 1);
            EXPECT_EQ(p.vars_.GetKeys()[1], TvoBndFx);
            EXPECT_EQ(p.vars_.GetLos()[1], dir == 1 ? 0 : 1);
            ASSERT_EQ(test::ExcCodeOf([&] { p.Debug(false); }, 0), 0);
        }
    }
    {
        // Three free members with nothing left to spare: all fixed, the result stays 0.
        CoverProp q;
        // A limit of 0 demands that every member be one: items 1 and 3 go to 1, and the
        // complemented item 2 goes to 0. The return value is None in spite of three fixings, so a
        // caller has to look at the counter.
        DomainPropagation& p = q.MakeCovers(
            {{TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}}, bins);
        q.Put({{1, 0}, {2, 1}, {3, 0}}, 0, true);
        EXPECT_EQ(p.DoCoverPropagation(q.fixed, LLONG_MAX), DomainPropRetNone);
        EXPECT_EQ(q.fixed, 3);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(p.vars_.GetKeys()[j], TvoBndFx);
        EXPECT_EQ(p.vars_.GetLos()[1], 0);
    }
    {
        // More members at zero than allowed: infeasible.
        CoverProp q;
        // Item 1 at 0 and the complement of item 2 at 1 are both zero: two against a limit of 1.
        // The free third member cannot repair that.
        DomainPropagation& p = q.MakeCovers(
            {{TvoBndFx, 0, 0, 0}, {TvoBndFx, 1, 1, 0}, {TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}}, bins);
        q.Put({{1, 0}, {2, 1}, {3, 0}}, 1, false);
        EXPECT_EQ(p.DoCoverPropagation(q.fixed, LLONG_MAX), DomainPropRetPrimalInfeasible);
    }
    {
        // A violated cover that recounts within its limit is only dropped.
        CoverProp q;
        // One member is at zero and two are allowed, so one is still to spare and no free member
        // can be fixed. The hash must leave the violated set all the same.
        DomainPropagation& p = q.MakeCovers(
            {{TvoBndFx, 0, 0, 0}, {TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}}, bins);
        q.Put({{1, 0}, {2, 0}, {3, 0}}, 2, false);
        EXPECT_EQ(p.DoCoverPropagation(q.fixed, LLONG_MAX), DomainPropRetNone);
        EXPECT_EQ(q.fixed, 0);
        EXPECT_TRUE(q.logics->GetCoverGraph().GetViolatedCovers().empty());
    }
}

// Item 0 is the row, not a variable; in the other case item 3 is the continuous column 2. Column 0
// at 0 uses up the limit of 1, so without the check on the members the free ones would be fixed.
TEST(DomainPropCoverTest, CoversOverOtherThanBinaryVariablesAreLeftAlone) {
    for (const bool rowMember : {true, false}) {
        CoverProp q;
        DomainPropagation& p =
            q.MakeCovers({{TvoBndFx, 0, 0, 0}, {TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}, {TvoBndRa, 0, 1, 0}},
                         {kLogB, kLogB, rowMember ? kLogB : kLogC, kLogB});
        const std::vector<Lit> lits =
            rowMember ? std::vector<Lit>{{0, 0}, {1, 0}, {2, 0}} : std::vector<Lit>{{1, 0}, {2, 0}, {3, 0}};
        q.Put(lits, 1, true);
        Cover* c = Find(q.tools, q.logics->GetCoverGraph(), lits);
        // A cover of three members cannot have seven at zero, so finding 7 afterwards shows that
        // its members were not recounted. The hash is still taken out of the tight set.
        c->SetNumAtZero(7);
        EXPECT_EQ(p.DoCoverPropagation(q.fixed, LLONG_MAX), DomainPropRetNone);
        EXPECT_TRUE(q.logics->GetCoverGraph().GetTightCovers().empty());
        EXPECT_EQ(c->GetNumAtZero(), 7);
        EXPECT_EQ(q.fixed, 0);
    }
}

}  // namespace
}  // namespace tvo

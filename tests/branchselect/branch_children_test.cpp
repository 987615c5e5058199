// The implication scores from the two logic stores and the clique children of a decision.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "branchselect/branchworkerfixture.h"
#include "mip/logic_testutil.h"
#include "support/testsupport.h"
#include "tools/randomgenerator.h"

namespace tvo {
namespace {

struct ImplicationVectors {
    explicit ImplicationVectors(Tools& tools)
        : downA(MemStl<double>(&tools.GetMem()->GetMemAlloc(), MemStatOther)),
          downB(downA.get_allocator()),
          upA(downA.get_allocator()),
          upB(downA.get_allocator()) {}

    void Calc(BranchWorkerData& d, Logics& logics, bool reset) {
        d.branch->CalcImplicationScores(logics, meanA, meanB, downA, downB, upA, upB, reset);
    }

    double meanA = -1;
    double meanB = -1;
    TvoVector<double> downA;
    TvoVector<double> downB;
    TvoVector<double> upA;
    TvoVector<double> upB;
};

// x at 0 implies y >= 1, both binary; combined indices.
void ImpliesOne(Logics& logics, int x, int y) {
    bool flag = false;
    logics.AddImplicationLo(x, 0, y, TvoVarTypeBin, TvoBndRa, 0, 1, 1.0, false, &flag);
}

std::vector<int> ListOf(Logics& logics, int x, Tools& tools) {
    TvoVector<int> items(MemStl<int>(&tools.GetMem()->GetMemAlloc(), MemStatOther));
    TvoVector<double> bounds(MemStl<double>(&tools.GetMem()->GetMemAlloc(), MemStatOther));
    logics.GetImplicationsLoLo(x, items, bounds, false);
    return std::vector<int>(items.begin(), items.end());
}

TEST(BranchImplicationTest, CountAndCostScoresDependOnTheOrder) {
    BranchWorkerData d(1, 4);  // x0..x3 are combined 1..4
    ImpliesOne(d.logics, 1, 2);
    ImpliesOne(d.logics, 2, 1);
    ImpliesOne(d.logics, 4, 3);  // x3 at 0 fixes x2, which already sits at its upper bound
    ASSERT_EQ(ListOf(d.logics, 1, d.tools), std::vector<int>{2});
    ASSERT_EQ(ListOf(d.logics, 2, d.tools), std::vector<int>{1});
    d.X()[0] = 0.5;
    d.X()[1] = 0.5;
    d.X()[2] = 1.0;
    d.X()[3] = 0.7;
    d.fracVars.assign({0, 1, 2, 4});  // a constraint counts in the mean too

    ImplicationVectors v(d.tools);
    v.Calc(d, d.logics, true);
    ASSERT_EQ(v.downA.size(), 5u);
    // x0 first: pseudo-cost 1 of x1 at distance 0.5, x1 fractional and binary.
    EXPECT_DOUBLE_EQ(v.downB[1], 0.5);
    EXPECT_DOUBLE_EQ(v.downA[1], 5.0);
    // x1 then reads x0's fresh entries against the raised maxima (A: 5, B: still 1).
    EXPECT_DOUBLE_EQ(v.downB[2], 0.5 * (1.0 + 0.5));
    EXPECT_DOUBLE_EQ(v.downA[2], 5.0 + 5.0 * 5.0 / 5.0);
    // x3: the implication is already met and fixes x2 at its upper bound.
    EXPECT_DOUBLE_EQ(v.downA[4], 1.0);
    EXPECT_DOUBLE_EQ(v.downB[4], 0.0);
    EXPECT_EQ(v.upA, TvoVector<double>(5, 0.0, v.upA.get_allocator()));
    EXPECT_DOUBLE_EQ(v.meanA, (5.0 + 10.0 + 1.0) / 8);
    EXPECT_DOUBLE_EQ(v.meanB, (0.5 + 0.75) / 8);

    // The node-local store adds to the same vectors.
    ImpliesOne(d.localLogics, 4, 1);
    v.Calc(d, d.localLogics, false);
    EXPECT_DOUBLE_EQ(v.downA[1], 5.0);
    EXPECT_DOUBLE_EQ(v.downA[4], 1.0 + 5.0 + 5.0 * 5.0 / 1.0);  // fresh maxima: x0's entry over 1
    EXPECT_DOUBLE_EQ(v.meanA, (5.0 + 10.0 + 31.0) / 8);

    // A reset starts from zero again on the vectors the calls above filled.
    v.Calc(d, d.logics, true);
    EXPECT_DOUBLE_EQ(v.downA[2], 10.0);
    EXPECT_DOUBLE_EQ(v.downA[4], 1.0);
    EXPECT_DOUBLE_EQ(v.meanA, (5.0 + 10.0 + 1.0) / 8);
    EXPECT_DOUBLE_EQ(v.meanB, (0.5 + 0.75) / 8);
}

TEST(BranchImplicationTest, EmptyListsAndNothingFound) {
    BranchWorkerData d(FreeRows(2), ColumnsWith(3, 0, {TvoVarTypeInt, TvoBndRa, 0, 1}), Dense());
    ImplicationVectors v(d.tools);
    v.Calc(d, d.logics, true);
    EXPECT_EQ(v.meanA, 1e-12);
    EXPECT_EQ(v.meanB, 1e-12);
    EXPECT_EQ(v.downA.size(), 5u);
    d.fracVars.assign({0, 2, 3});
    v.Calc(d, d.logics, true);
    EXPECT_EQ(v.meanA, 1e-12 / 6);
    // A non-binary candidate is not looked at.
    ImpliesOne(d.logics, 2, 3);
    d.X()[1] = 0.5;
    v.Calc(d, d.logics, true);
    EXPECT_EQ(v.downA[2], 0.0);
}

// A clique over complemented members: at most one of the variables is at one.
void AddClique(Tools& tools, Logics& logics, const std::vector<int>& members, int rhs) {
    std::vector<Lit> lits;
    for (int j : members) lits.push_back(Lit(j, 1));
    ASSERT_TRUE(Add(tools, logics.GetCliqueGraph(), lits, rhs));
}

// The variables of a child's list with their new fixed value.
std::vector<std::pair<int, double>> ChildList(const BranchVar& child) {
    int n = 0;
    const int* v = nullptr;
    const double *x = nullptr, *lo = nullptr, *up = nullptr, *nlo = nullptr, *nup = nullptr;
    const char *ok = nullptr, *nk = nullptr;
    child.GetBranchList(n, &v, &x, &ok, &lo, &up, &nk, &nlo, &nup);
    std::vector<std::pair<int, double>> out;
    for (int k = 0; k < n; ++k) {
        EXPECT_EQ(nk[k], TvoBndFx);
        EXPECT_EQ(nlo[k], nup[k]);
        EXPECT_EQ(ok[k], TvoBndRa);
        EXPECT_EQ(lo[k], 0.0);
        EXPECT_EQ(up[k], 1.0);
        out.push_back({v[k], nlo[k]});
    }
    return out;
}

int CliqueDrawsSince(Tools& tools, std::uint32_t seed) {
    const double next = tools.GetGenerator()();
    Tools twin(nullptr);
    twin.SetSeed(seed);
    for (int k = 0; k < 40; ++k)
        if (twin.GetGenerator()() == next) return k;
    return -1;
}

// Five binary columns, x2 and x3 fixed at 0.
std::vector<BranchColumn> TwoFixedAtZero() {
    std::vector<BranchColumn> cols = BinaryColumns(5);
    cols[2] = cols[3] = BranchColumn{TvoVarTypeBin, TvoBndFx, 0, 0};
    return cols;
}

// The open count of a chosen clique lies below the number of items: one variable stays outside.
TEST(BranchCliqueTest, OnlyCandidateAndPartnerFree) {
    BranchWorkerData d(FreeRows(0), TwoFixedAtZero(), Dense(), 5);
    AddClique(d.tools, d.logics, {0, 1, 2, 3}, 1);
    d.X()[0] = 0.5;
    d.X()[1] = 0.5;
    bool down = false, up = false;
    ASSERT_TRUE(d.branch->AddCliqueChildren(0, 7.0, 8.0, &down, &up));
    EXPECT_TRUE(down);
    EXPECT_TRUE(up);
    EXPECT_EQ(CliqueDrawsSince(d.tools, 5), 3);
    ASSERT_EQ(d.branch->GetNumBranchVars(), 2);
    const BranchVar& dn = d.branch->GetBranchVar(0);
    const BranchVar& upChild = d.branch->GetBranchVar(1);
    EXPECT_TRUE(dn.IsDown());
    EXPECT_FALSE(upChild.IsDown());
    EXPECT_EQ(dn.GetVar(), 0);
    EXPECT_EQ(upChild.GetVar(), 0);
    EXPECT_EQ(dn.GetX(), 0.5);
    EXPECT_EQ(dn.GetChildBound(), 7.0);
    EXPECT_EQ(upChild.GetChildBound(), 8.0);
    EXPECT_EQ(ChildList(dn), (std::vector<std::pair<int, double>>{{0, 0.0}}));
    EXPECT_EQ(ChildList(upChild), (std::vector<std::pair<int, double>>{{1, 0.0}}));
}

TEST(BranchCliqueTest, PlainChildrenInstead) {
    struct Case {
        const char* name;
        int cons;
        int rhs;
        bool constraintMember;
        bool integerMember;
    } cases[] = {{"rhs 2", 0, 2, false, false},
                 {"free constraint member", 1, 1, true, false},
                 {"member on [0, 3]", 0, 1, false, true}};
    for (const Case& c : cases) {
        BranchWorkerData d(
            FreeRows(c.cons),
            c.integerMember ? ColumnsWith(6, 3, {TvoVarTypeInt, TvoBndRa, 0, 3}) : BinaryColumns(6), Dense(),
            5);
        const int off = c.cons;
        std::vector<int> members = {off + 0, off + 1, off + 2, off + 3};
        if (c.constraintMember) members.push_back(0);
        AddClique(d.tools, d.logics, members, c.rhs);
        for (int j = 0; j < 4; ++j) d.X()[j] = 0.5;
        bool down = true, up = true;
        EXPECT_FALSE(d.branch->AddCliqueChildren(off, 1, 2, &down, &up)) << c.name;
        EXPECT_FALSE(down);
        EXPECT_FALSE(up);
        EXPECT_EQ(d.branch->GetNumBranchVars(), 0) << c.name;
    }
    // No clique at all, and a constraint candidate.
    BranchWorkerData d(1, 3);
    bool down = true, up = true;
    EXPECT_FALSE(d.branch->AddCliqueChildren(1, 1, 2, &down, &up));
    EXPECT_FALSE(d.branch->AddCliqueChildren(0, 1, 2, &down, &up));
}

// Seven free members with distinct fractional values; x1 is the most fractional after x0.
std::vector<std::vector<std::pair<int, double>>> SevenMemberSplit(std::uint32_t seed, bool local,
                                                                  int* draws) {
    BranchWorkerData d(0, 8, seed);
    AddClique(d.tools, local ? d.localLogics : d.logics, {0, 1, 2, 3, 4, 5, 6}, 1);
    const double xs[7] = {0.5, 0.45, 0.4, 0.35, 0.3, 0.25, 0.2};
    std::copy(xs, xs + 7, d.X());
    bool down = false, up = false;
    EXPECT_TRUE(d.branch->AddCliqueChildren(0, 1, 2, &down, &up));
    *draws = CliqueDrawsSince(d.tools, seed);
    std::vector<std::vector<std::pair<int, double>>> out;
    for (int i = 0; i < d.branch->GetNumBranchVars(); ++i)
        out.push_back(ChildList(d.branch->GetBranchVar(i)));
    return out;
}

TEST(BranchCliqueTest, HalvesAlternateAndRepeatWithTheSeed) {
    int draws = 0;
    const auto split = SevenMemberSplit(11, false, &draws);
    EXPECT_EQ(draws, 6);
    ASSERT_EQ(split.size(), 2u);
    std::set<int> seen;
    for (const auto& child : split)
        for (const auto& e : child) {
            EXPECT_TRUE(seen.insert(e.first).second);
            EXPECT_EQ(e.second, 0.0);  // complemented members are fixed at 0
        }
    EXPECT_EQ(seen.size(), 7u);
    const auto has = [](const std::vector<std::pair<int, double>>& l, int j) {
        return std::any_of(l.begin(), l.end(), [j](const std::pair<int, double>& e) { return e.first == j; });
    };
    EXPECT_TRUE(has(split[0], 0));
    EXPECT_TRUE(has(split[1], 1));
    EXPECT_LE(std::abs(static_cast<int>(split[0].size()) - static_cast<int>(split[1].size())), 1);

    int again = 0;
    EXPECT_EQ(SevenMemberSplit(11, false, &again), split);
    // Found in the node-local store when the global one has none.
    EXPECT_EQ(SevenMemberSplit(11, true, &again), split);
}

TEST(BranchCliqueTest, DebugSolutionMustStayInOneChild) {
    for (bool inDown : {false, true}) {
        BranchWorkerData d(FreeRows(0), TwoFixedAtZero(), Dense(), 5);
        AddClique(d.tools, d.logics, {0, 1, 2, 3}, 1);
        d.X()[0] = 0.5;
        d.X()[1] = 0.5;
        d.SetDebugSolution({inDown ? 0.0 : 1.0, 1.0, 0.0, 0.0, 0.0});
        bool down = false, up = false;
        const int code = test::ExcCodeOf([&] { d.branch->AddCliqueChildren(0, 1, 2, &down, &up); }, 0);
        EXPECT_EQ(code, inDown ? 0 : TvoRetPosBug);
        EXPECT_TRUE(TreeWorkerTestPeer::DebugOnPath(d.worker));  // back on the path after each child
        for (int j = 0; j < 2; ++j) {
            EXPECT_EQ(d.vars.GetKeys()[j], TvoBndRa);
            EXPECT_EQ(d.vars.GetLos()[j], 0.0);
            EXPECT_EQ(d.vars.GetUps()[j], 1.0);
        }
    }
    // The propagation's self-check runs with the up child: local data changed behind the
    // propagation's back fails the decision although the down child holds the debug solution.
    BranchWorkerData d(0, 5, 5);
    AddClique(d.tools, d.logics, {0, 1, 2, 3}, 1);
    d.X()[0] = 0.5;
    d.X()[1] = 0.5;
    for (int j : {2, 3}) WriteItemBounds(d.vars, j, TvoBndFx, 0, 0);
    d.SetDebugSolution({0.0, 1.0, 0.0, 0.0, 0.0});
    bool down = false, up = false;
    EXPECT_EQ(test::ExcCodeOf([&] { d.branch->AddCliqueChildren(0, 1, 2, &down, &up); }), TvoRetPosBug);
}

}  // namespace
}  // namespace tvo

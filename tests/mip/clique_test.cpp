// The clique graph's implication queries and pair test, checked against a brute-force reading of
// the stored cliques.
#include <gtest/gtest.h>

#include <cfloat>
#include <random>
#include <set>
#include <vector>

#include "logic_testutil.h"

namespace tvo {
namespace {

// Compares the clique graph's implication queries and pair tests with what the stored cliques say.
// A stored pair (i, 1) stands for variable i at 1 and (i, 0) for i at 0, and at most one pair of a
// clique may hold. A query appends the implied variables to one vector and their values to
// another; a pair test returns one bound and may reorder the graph's lists. The hand-made tests
// pin exact lists on the fixture's graph, while the random test builds its own graphs and gets the
// expected answers by a plain scan.
class CliqueGraphTest : public ::testing::Test {
protected:
    CliqueGraphTest() : g_(&ctx_.tools, 10), idx_(Alloc<int>()), bnd_(Alloc<double>()) {}

    template <class T>
    MemStl<T> Alloc() {
        return MemStl<T>(&ctx_.tools.GetMem()->GetMemAlloc(), kLogicStat);
    }
    std::vector<int> Idx() const { return {idx_.begin(), idx_.end()}; }
    std::vector<double> Bnd() const { return {bnd_.begin(), bnd_.end()}; }
    // Queries append to whatever the vectors hold, so both are emptied together before the next
    // result is checked on its own.
    void Empty() {
        idx_.clear();
        bnd_.clear();
    }

    // Stays the first member: the graph and both vectors are built from ctx_.tools, and reverse
    // destruction order releases them before the context goes.
    LogicContext ctx_;
    CliqueGraph g_;
    // idx_[k] and bnd_[k] form one result: a variable and the value it is forced to.
    TvoVector<int> idx_;
    TvoVector<double> bnd_;
};

TEST_F(CliqueGraphTest, SetPackingRow) {
    const int x1 = 1, x2 = 2, x3 = 3;  // x1 + x2 + x3 <= 1
    ASSERT_TRUE(Add(ctx_.tools, g_, {{x1, 1}, {x2, 1}, {x3, 1}}, 1));
    g_.GetImplicationsUpLo(x1, idx_, bnd_);
    EXPECT_EQ((std::vector<int>{x2, x3}), Idx());
    EXPECT_EQ((std::vector<double>{0.0, 0.0}), Bnd());
    Empty();
    // These three must add nothing: x1 at 0 leaves the others free, and x1 at 1 pushes no variable
    // up, since the row has no complemented member. As queries append, one check after the third
    // covers them all.
    g_.GetImplicationsLoLo(x1, idx_, bnd_);
    g_.GetImplicationsLoUp(x1, idx_, bnd_);
    g_.GetImplicationsUpUp(x1, idx_, bnd_);
    EXPECT_TRUE(Idx().empty());
    EXPECT_EQ(0.0, g_.GetImpliedBound(x1, true, true, x2));
    // DBL_MAX as an upper bound and -DBL_MAX as a lower bound mean that nothing is implied.
    EXPECT_EQ(DBL_MAX, g_.GetImpliedBound(x1, false, true, x2));
    EXPECT_EQ(-DBL_MAX, g_.GetImpliedBound(x1, true, false, x2));
}

TEST_F(CliqueGraphTest, ComplementedMember) {
    const int x1 = 4, x2 = 5;  // x1 - x2 <= 0
    // The row reads x1 + (1 - x2) <= 1, so x1 at 1 and x2 at 0 exclude each other. Hence x1 = 1
    // forces x2 = 1, and x2 = 0 forces x1 = 0.
    ASSERT_TRUE(Add(ctx_.tools, g_, {{x1, 1}, {x2, 0}}, 1));
    g_.GetImplicationsUpUp(x1, idx_, bnd_);
    EXPECT_EQ((std::vector<int>{x2}), Idx());
    EXPECT_EQ((std::vector<double>{1.0}), Bnd());
    Empty();
    g_.GetImplicationsLoLo(x2, idx_, bnd_);
    EXPECT_EQ((std::vector<int>{x1}), Idx());
    EXPECT_EQ((std::vector<double>{0.0}), Bnd());
    EXPECT_EQ(1.0, g_.GetImpliedBound(x1, true, false, x2));
}

TEST_F(CliqueGraphTest, ResultsAppendOnceAndNeverTheQueriedIndex) {
    ASSERT_TRUE(Add(ctx_.tools, g_, {{1, 1}, {2, 1}, {3, 1}}, 1));
    ASSERT_TRUE(Add(ctx_.tools, g_, {{1, 1}, {2, 1}, {4, 1}}, 1));
    // Variable 2 is already in the output and also shares both cliques with 1. The query must
    // still add it, but once: duplicates are dropped among its own results, not against older
    // entries.
    idx_.push_back(2);
    bnd_.push_back(7.0);
    g_.GetImplicationsUpLo(1, idx_, bnd_);
    EXPECT_EQ((std::vector<int>{2, 2, 3, 4}), Idx()) << "pre-filled entries stay and are not looked at";
    EXPECT_EQ((std::vector<double>{7.0, 0.0, 0.0, 0.0}), Bnd());
    Empty();
    g_.GetImplicationsUpLo(9, idx_, bnd_);
    EXPECT_TRUE(Idx().empty());
    // The graph holds indices 0 to 9, so these are the nearest invalid ones on either side.
    for (int bad : {-1, 10}) {
        EXPECT_EQ(TvoRetPosBug, CodeOf([&] { g_.GetImplicationsLoLo(bad, idx_, bnd_); })) << bad;
        EXPECT_EQ(TvoRetPosBug, CodeOf([&] { g_.GetImplicationsUpUp(bad, idx_, bnd_); })) << bad;
        EXPECT_EQ(TvoRetPosBug, CodeOf([&] { g_.GetImpliedBound(bad, true, true, 1); })) << bad;
        EXPECT_EQ(TvoRetPosBug, CodeOf([&] { g_.GetImpliedBound(1, true, true, bad); })) << bad;
    }
}

TEST_F(CliqueGraphTest, PairTestSortsBothListsByCliqueId) {
    ASSERT_TRUE(Add(ctx_.tools, g_, {{1, 1}, {5, 1}}, 1));
    ASSERT_TRUE(Add(ctx_.tools, g_, {{1, 1}, {3, 1}}, 1));
    ASSERT_TRUE(Add(ctx_.tools, g_, {{1, 1}, {2, 1}}, 1));
    ASSERT_TRUE(Add(ctx_.tools, g_, {{1, 1}, {7, 1}}, 1));
    // The list of 1 held the partners 5, 3, 2, 7; with the first gone, 7 moves into its place,
    // which breaks the id order that the pair test needs.
    g_.DelCover(*Find(ctx_.tools, g_, {{1, 1}, {5, 1}}), -1, true, -1);  // the last entry takes its place
    g_.GetImplicationsUpLo(1, idx_, bnd_);
    EXPECT_EQ((std::vector<int>{7, 3, 2}), Idx()) << "list order";
    Empty();
    EXPECT_EQ(DBL_MAX, g_.GetImpliedBound(1, true, true, 9)) << "an empty list";
    EXPECT_EQ(0, CoverTestPeer::NegSorted(g_, 1)) << "nothing sorted on an empty list";
    // Both lists have entries now, so the test sorts both and marks them, which the next query on
    // 1 shows by its changed order.
    EXPECT_EQ(0.0, g_.GetImpliedBound(1, true, true, 2));
    EXPECT_EQ(1, CoverTestPeer::NegSorted(g_, 1));
    EXPECT_EQ(1, CoverTestPeer::NegSorted(g_, 2));
    g_.GetImplicationsUpLo(1, idx_, bnd_);
    EXPECT_EQ((std::vector<int>{3, 2, 7}), Idx()) << "cliques in id order";
    EXPECT_TRUE(CoverTestPeer::Check(g_));
}

// Random cliques: every query and pair test agrees with a reading of the stored cliques.
TEST(CliqueGraphRandom, QueriesMatchTheStoredCliques) {
    LogicContext ctx(4, 12);
    // The fixed seed makes a failing round repeatable.
    std::mt19937 rng(3);
    for (int round = 0; round < 20; ++round) {
        CliqueGraph g(&ctx.tools, 9);
        for (int k = 0; k < 8; ++k) {
            std::vector<Lit> lits;
            for (int i = 0; i < 9; ++i)
                if (rng() % 3 == 0) lits.emplace_back(i, static_cast<int>(rng() % 2));
            // The result is not asserted, because a draw may hold no literal or just one. The
            // expected answers come from the stored cliques and not from lits.
            Add(ctx.tools, g, lits, 1);
        }
        const auto cliques = Stored(g);
        for (int v = 0; v < 9; ++v) {
            for (int varUp = 0; varUp < 2; ++varUp) {
                for (int reportDir = 0; reportDir < 2; ++reportDir) {
                    // var at its value is at zero in the cliques that hold it with direction varUp.
                    std::set<int> expect;
                    for (const auto& c : cliques) {
                        bool holds = false;
                        for (const Lit& l : c.first) holds |= l.first == v && l.second == varUp;
                        if (!holds) continue;
                        for (const Lit& l : c.first)
                            if (l.first != v && l.second == reportDir) expect.insert(l.first);
                    }
                    TvoVector<int> idx(MemStl<int>(&ctx.tools.GetMem()->GetMemAlloc(), kLogicStat));
                    TvoVector<double> bnd(MemStl<double>(&ctx.tools.GetMem()->GetMemAlloc(), kLogicStat));
                    if (varUp == 0 && reportDir == 1) g.GetImplicationsLoLo(v, idx, bnd);
                    if (varUp == 0 && reportDir == 0) g.GetImplicationsLoUp(v, idx, bnd);
                    if (varUp == 1 && reportDir == 1) g.GetImplicationsUpLo(v, idx, bnd);
                    if (varUp == 1 && reportDir == 0) g.GetImplicationsUpUp(v, idx, bnd);
                    // The size check catches a variable reported twice, which the set comparison
                    // would hide. Order is left open, as pair tests for an earlier v may have
                    // sorted this list.
                    ASSERT_EQ(expect.size(), idx.size());
                    EXPECT_EQ(expect, std::set<int>(idx.begin(), idx.end()));
                    for (double b : bnd) EXPECT_EQ(reportDir == 1 ? 0.0 : 1.0, b);
                }
            }
            // o also takes the value v: one literal then sets both a and b, so a variable held in
            // that direction must count as sharing a clique with itself.
            for (int o = 0; o < 9; ++o) {
                for (int varUp = 0; varUp < 2; ++varUp) {
                    for (int askUp = 0; askUp < 2; ++askUp) {
                        bool common = false;
                        for (const auto& c : cliques) {
                            bool a = false, b = false;
                            for (const Lit& l : c.first) {
                                a |= l.first == v && l.second == varUp;
                                b |= l.first == o && l.second == askUp;
                            }
                            common |= a && b;
                        }
                        const double got = g.GetImpliedBound(v, varUp == 1, askUp == 1, o);
                        const double want = askUp ? (common ? 0.0 : DBL_MAX) : (common ? 1.0 : -DBL_MAX);
                        ASSERT_EQ(want, got) << v << " " << o << " " << varUp << askUp;
                    }
                }
            }
        }
        ASSERT_TRUE(CoverTestPeer::Check(g));
    }
}

}  // namespace
}  // namespace tvo

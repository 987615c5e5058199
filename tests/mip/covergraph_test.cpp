// The cover store: adding, duplicates and dominance, prefix pruning, the tight and violated sets,
// deleting, appending, clearing, and a random run against a brute-force dominance reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "logic_testutil.h"

namespace tvo {
namespace {

// Each test gets its own context and an empty graph over indices 0 to 19. A cover allows at most
// rhs of its members at zero, and a complemented member (direction 1) counts as at zero when its
// index is at one; the expected results below follow from that reading.
class CoverGraphTest : public ::testing::Test {
protected:
    CoverGraphTest() : g_(&ctx_.tools, 20) {}

    // Returns the graph's verdict: true when the cover was stored or lowered a stored rhs, false
    // when it was refused. The two counts let a test hand over a cover that already has members
    // fixed. The call must be qualified, because the plain name would find this member again.
    bool Add(const std::vector<Lit>& lits, int rhs, int row = -1, int atZero = 0, int atOne = 0) {
        return tvo::Add(ctx_.tools, g_, lits, rhs, row, atZero, atOne);
    }
    Cover* Find(const std::vector<Lit>& lits) { return tvo::Find(ctx_.tools, g_, lits); }

    // Must stay declared before the graph: the graph is built with a pointer to the tools in here,
    // and members are destroyed in reverse order, so the context outlives it.
    LogicContext ctx_;
    CoverGraph g_;
};

TEST_F(CoverGraphTest, ShortCoversAreRefused) {
    EXPECT_FALSE(Add({{1, 0}}, 1));
    EXPECT_FALSE(Add({}, 0));
    EXPECT_EQ(0, g_.GetNumCovers());
    // A refused cover uses up no id, so the next one stored would still get id 0.
    EXPECT_EQ(0, CoverTestPeer::NextId(g_));
    EXPECT_TRUE(g_.GetTightCovers().empty()) << "a one-member cover of rhs 0 would be tight";
}

TEST_F(CoverGraphTest, SameListOnlyEverLowersRhs) {
    ASSERT_TRUE(Add({{1, 0}, {2, 1}, {3, 0}}, 2, 7));
    // The same literals in another order still meet the stored cover; only the rhs and the row
    // differ, and an equal rhs is no gain.
    EXPECT_FALSE(Add({{3, 0}, {1, 0}, {2, 1}}, 2, 8)) << "equal rhs";
    EXPECT_FALSE(Add({{1, 0}, {2, 1}, {3, 0}}, 3, 8)) << "larger rhs";
    EXPECT_EQ(7, Find({{1, 0}, {2, 1}, {3, 0}})->GetRow());
    EXPECT_TRUE(Add({{1, 0}, {2, 1}, {3, 0}}, 1, 9));
    const Cover* c = Find({{1, 0}, {2, 1}, {3, 0}});
    EXPECT_EQ(1, c->GetRhs());
    EXPECT_EQ(9, c->GetRow());
    EXPECT_EQ(1, g_.GetNumCovers());
    // Lowering happens in place: rhs and row are replaced, while the cover count and the id
    // counter stay at 1.
    EXPECT_EQ(1, CoverTestPeer::NextId(g_));
    EXPECT_TRUE(Add({{1, 0}, {2, 0}, {3, 0}}, 1)) << "another direction is another list";
    EXPECT_EQ(2, g_.GetNumCovers());
    EXPECT_TRUE(CoverTestPeer::Check(g_));
}

TEST_F(CoverGraphTest, SupersetsBlockSubsetsNever) {
    ASSERT_TRUE(Add({{1, 0}, {2, 0}, {3, 0}, {4, 1}}, 1));
    // At most one at zero among four members implies at most one among any two of them, so the
    // shorter cover adds nothing.
    EXPECT_FALSE(Add({{2, 0}, {4, 1}}, 1)) << "held by a stored cover of rhs not above";
    EXPECT_FALSE(Add({{1, 0}, {3, 0}, {4, 1}}, 2));
    EXPECT_TRUE(Add({{2, 0}, {4, 0}}, 1)) << "other direction of 4";
    EXPECT_TRUE(Add({{1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 0}}, 1)) << "a stored subset never blocks";
    ASSERT_TRUE(Add({{10, 0}, {11, 0}, {12, 0}}, 2));
    // The stored cover with rhs 2 still lets 10 and 11 both be at zero, which the new one forbids,
    // so it has to be accepted.
    EXPECT_TRUE(Add({{10, 0}, {11, 0}}, 1)) << "the superset's rhs is larger";
    EXPECT_TRUE(CoverTestPeer::Check(g_));
}

TEST_F(CoverGraphTest, DominanceStopsAtTheFirstEmptyList) {
    ASSERT_TRUE(Add({{3, 0}, {4, 0}}, 1));
    ASSERT_TRUE(Add({{1, 0}, {3, 0}, {4, 0}}, 1));  // the lists of 3 and 4 are unsorted now
    Cover c(&ctx_.tools, 20);
    // Index 2 is in no stored cover, so nothing can hold all three literals and the search may end
    // at its empty list. The sorted mark of 3 then shows whether the search went on.
    FillCover(c, {{2, 0}, {3, 0}, {4, 0}}, 1);
    EXPECT_FALSE(g_.HasStrongerCover(c));
    EXPECT_EQ(0, CoverTestPeer::PosSorted(g_, 3)) << "lists after the empty one are left alone";
    FillCover(c, {{3, 0}, {4, 0}}, 1);
    // Both lists have entries now, so the search reaches and sorts them; this query therefore
    // changes list order and marks. The answer is true because {3, 4} with rhs 1 is itself stored:
    // an equal list with an equal rhs counts as stronger.
    EXPECT_TRUE(g_.HasStrongerCover(c));
    EXPECT_EQ(1, CoverTestPeer::PosSorted(g_, 3));
    EXPECT_TRUE(CoverTestPeer::Check(g_));
}

TEST_F(CoverGraphTest, ProperPrefixesOfThreeOrMoreArePruned) {
    const Lit a{1, 0}, b{2, 1}, c{3, 0}, d{4, 0}, e{5, 1};
    ASSERT_TRUE(Add({a, b}, 0));
    ASSERT_TRUE(Add({a, b, c, d}, 1));
    // Accepted although {a, b, c, d} holds it, because that cover has rhs 1 and this one 0. It
    // stays beside the longer cover, since pruning happens when the longer list is added.
    ASSERT_TRUE(Add({a, b, c}, 0));
    ASSERT_TRUE(Add({a, c, d}, 0));
    ASSERT_TRUE(Add({b, c, d}, 0));
    // Adding five literals removes {a, b, c} and {a, b, c, d}, even though their rhs of 0 and 1
    // are below 3. {a, b} is a prefix too but has only two members, and the other two lists do not
    // start with a, b. Six ids were given out and four covers remain.
    ASSERT_TRUE(Add({a, b, c, d, e}, 3));
    EXPECT_EQ(nullptr, Find({a, b, c}));
    EXPECT_EQ(nullptr, Find({a, b, c, d}));
    EXPECT_NE(nullptr, Find({a, b}));
    EXPECT_NE(nullptr, Find({a, c, d}));
    EXPECT_NE(nullptr, Find({b, c, d}));
    EXPECT_EQ(4, g_.GetNumCovers());
    EXPECT_EQ(6, CoverTestPeer::NextId(g_));
    EXPECT_TRUE(CoverTestPeer::Check(g_));
}

TEST_F(CoverGraphTest, StoredCoversEnterTheSetsByTheirCounts) {
    // Two at zero equals rhs 2, and with one at one a single member of the four is still free, so
    // the cover is tight.
    ASSERT_TRUE(Add({{1, 0}, {2, 0}, {3, 0}, {4, 0}}, 2, -1, 2, 1));
    const std::uint64_t tight = Find({{1, 0}, {2, 0}, {3, 0}, {4, 0}})->GetHash();
    EXPECT_EQ(1u, g_.GetTightCovers().count(tight));
    // Three at zero exceeds rhs 2. Such a cover belongs to the violated set alone, not to both.
    ASSERT_TRUE(Add({{5, 0}, {6, 0}, {7, 0}, {8, 0}}, 2, -1, 3, 1));
    const std::uint64_t bad = Find({{5, 0}, {6, 0}, {7, 0}, {8, 0}})->GetHash();
    EXPECT_EQ(1u, g_.GetViolatedCovers().count(bad));
    EXPECT_EQ(0u, g_.GetTightCovers().count(bad));
    // Lowering a stored rhs re-enters the sets with the stored counts.
    ASSERT_TRUE(Add({{1, 0}, {2, 0}, {3, 0}, {4, 0}}, 1));
    // The second call passed counts of zero, yet the cover is violated: its stored two at zero now
    // exceed rhs 1. The hash read earlier still names it, as it does not change with the rhs.
    EXPECT_EQ(1u, g_.GetViolatedCovers().count(tight));
    EXPECT_EQ(0u, g_.GetTightCovers().count(tight));
}

TEST_F(CoverGraphTest, HashCollisionDropsACoverNeverChangesAnother) {
    Cover first(&ctx_.tools, 20), second(&ctx_.tools, 20);
    FillCover(first, {{1, 0}, {2, 0}, {3, 0}}, 2, 4);
    FillCover(second, {{5, 1}, {6, 1}}, 1, 5);
    // Both covers are forced onto one hash. The second has the smaller rhs, so a store that
    // compared hashes only would take it for the same list and overwrite rhs 2 and row 4 with 1
    // and 5; the checks below would show that.
    CoverTestPeer::SetHash(first, 42);
    CoverTestPeer::SetHash(second, 42);
    ASSERT_TRUE(g_.AddCover(first));
    EXPECT_FALSE(g_.AddCover(second)) << "another list under a stored hash";
    const Cover* s = g_.FindCoverByHashRW(42);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(2, s->GetRhs());
    EXPECT_EQ(4, s->GetRow());
    EXPECT_EQ((std::vector<Lit>{{1, 0}, {2, 0}, {3, 0}}), LitsOf(*s));
    EXPECT_EQ(1, g_.GetNumCovers());
}

TEST_F(CoverGraphTest, DeletedSlotsStayEmptyAndIdsKeepCounting) {
    ASSERT_TRUE(Add({{1, 0}, {2, 0}}, 1));
    ASSERT_TRUE(Add({{3, 0}, {4, 0}}, 0));  // tight at once
    ASSERT_TRUE(Add({{5, 0}, {6, 0}}, 1));
    Cover* mid = Find({{3, 0}, {4, 0}});
    // Copied before the deletion, so the sets can be asked about the cover afterwards without
    // touching the pointer.
    const std::uint64_t h = mid->GetHash();
    ASSERT_EQ(1u, g_.GetTightCovers().count(h));
    g_.DelCover(*mid, -1, true, -1);
    EXPECT_EQ(0u, g_.GetTightCovers().count(h));
    EXPECT_EQ(nullptr, CoverTestPeer::Slots(g_)[1]);
    EXPECT_EQ(2, g_.GetNumCovers());
    ASSERT_TRUE(Add({{7, 0}, {8, 0}}, 1));
    // The new cover goes to slot 3 with id 3 and does not fill the hole at slot 1. The slot count
    // (4) and the cover count (3) therefore differ after a deletion, and a walk over the slots has
    // to expect null.
    EXPECT_EQ(4u, CoverTestPeer::Slots(g_).size());
    EXPECT_EQ(3, CoverTestPeer::Id(*CoverTestPeer::Slots(g_)[3]));
    EXPECT_TRUE(CoverTestPeer::Check(g_));

    // A hash the graph does not hold only leaves the sets.
    Cover ghost(&ctx_.tools, 20);
    FillCover(ghost, {{9, 0}, {10, 0}}, 1);
    // The hash is put into both sets by hand, as if left over from a cover that is gone. Deleting
    // must clean the sets even when no stored cover matches, and must leave the three stored ones
    // alone.
    g_.GetTightCovers().insert(ghost.GetHash());
    g_.GetViolatedCovers().insert(ghost.GetHash());
    g_.DelCover(ghost, -1, true, -1);
    EXPECT_TRUE(g_.GetTightCovers().empty());
    EXPECT_TRUE(g_.GetViolatedCovers().empty());
    EXPECT_EQ(3, g_.GetNumCovers());
    EXPECT_EQ(nullptr, g_.FindCoverByHashRW(ghost.GetHash()));
}

TEST_F(CoverGraphTest, ClearKeepsCoversAndListsForTheRefill) {
    // Taken before the inner scope, so that the comparison after it covers all that the graph
    // allocated, kept covers included.
    const long long bytes = ctx_.Bytes();
    {
        CoverGraph g(&ctx_.tools, 20);
        const long long empty = ctx_.Allocs();
        // Six covers over indices 0 to 7. Neighbours share indices in different directions, so
        // none dominates or prunes another. One at zero with rhs 1 makes each tight, which gives
        // Clear a filled tight set to empty.
        auto fill = [&] {
            for (int k = 0; k < 6; ++k)
                ASSERT_TRUE(tvo::Add(ctx_.tools, g, {{k, 0}, {k + 1, 1}, {k + 2, 0}}, 1, k, 1));
        };
        // Collects the addresses of the live covers, so that reuse can be told from a new
        // allocation.
        auto held = [&] {
            std::set<const Cover*> covers;
            for (const Cover* c : CoverTestPeer::Slots(g))
                if (c != nullptr) covers.insert(c);
            return covers;
        };
        fill();
        {
            Cover c(&ctx_.tools, 20);
            FillCover(c, {{0, 0}, {1, 1}, {2, 0}}, 1);
            // The scratch cover is not the stored object; it finds its counterpart by hash. Five
            // live covers remain, and Clear has to step over the hole.
            g.DelCover(c, -1, true, -1);  // a null slot below the last one
        }
        const std::set<const Cover*> kept = held();
        ASSERT_EQ(5u, kept.size());
        g.Clear();
        EXPECT_EQ(0, g.GetNumCovers());
        EXPECT_EQ(0, CoverTestPeer::NextId(g));
        EXPECT_TRUE(CoverTestPeer::Slots(g).empty());
        EXPECT_TRUE(g.GetTightCovers().empty());
        EXPECT_TRUE(CoverTestPeer::Check(g));
        for (int i = 0; i < 20; ++i) {
            EXPECT_TRUE(CoverTestPeer::Pos(g, i).empty()) << "index " << i;
            EXPECT_TRUE(g.GetComplementedList(i).empty()) << "index " << i;
        }
        EXPECT_GT(ctx_.Allocs(), empty) << "the lists keep their storage";
        const CoverGraph::CoverList& spare = CoverTestPeer::Spare(g);
        EXPECT_EQ(kept, std::set<const Cover*>(spare.begin(), spare.end())) << "the live covers are kept";
        fill();
        EXPECT_TRUE(CoverTestPeer::Spare(g).empty());
        const std::set<const Cover*> refilled = held();
        std::size_t reused = 0;
        for (const Cover* c : refilled) reused += kept.count(c);
        // Six covers are needed and five were kept, so all five come back and one is new.
        EXPECT_EQ(5u, reused) << "the refill takes the kept covers first";
        EXPECT_EQ(0, CoverTestPeer::Id(*CoverTestPeer::Slots(g)[0]));
        EXPECT_EQ(6, g.GetNumCovers());
        EXPECT_TRUE(CoverTestPeer::Check(g));
        for (int k = 0; k < 6; ++k)
            EXPECT_NE(nullptr, tvo::Find(ctx_.tools, g, {{k, 0}, {k + 1, 1}, {k + 2, 0}})) << k;
        g.Clear();
        fill();
        // After this Clear all six were spare, so the same six addresses must return.
        EXPECT_EQ(refilled, held()) << "a steady refill allocates no cover";
        g.Clear();
        // Clearing an already empty graph must be harmless. The graph is then destroyed with its
        // covers in the spare list, so the byte check below also proves that those are freed.
        g.Clear();
        EXPECT_EQ(0, g.GetNumCovers());
    }
    EXPECT_EQ(bytes, ctx_.Bytes()) << "destruction gives everything back";
}

TEST_F(CoverGraphTest, DelVarEntriesLeavesTheCovers) {
    ASSERT_TRUE(Add({{1, 0}, {2, 1}, {3, 0}}, 1));
    ASSERT_TRUE(Add({{2, 0}, {4, 0}}, 1));
    EXPECT_EQ(1u, g_.GetComplementedList(2).size());
    EXPECT_EQ(TvoRetPosBug, CodeOf([&] { g_.GetComplementedList(20); }));
    // A negative index is ignored, while 20, one past the last index, raises the error code
    // checked further down.
    g_.DelVarEntries(-1);
    g_.DelVarEntries(9);  // no occurrences
    g_.DelVarEntries(2);
    EXPECT_TRUE(CoverTestPeer::Pos(g_, 2).empty());
    EXPECT_TRUE(CoverTestPeer::Neg(g_, 2).empty());
    EXPECT_EQ(2, g_.GetNumCovers());
    // The cover still has its three members although the lists of 2 are empty: only the way from
    // index to cover is cut.
    EXPECT_EQ(3, Find({{1, 0}, {2, 1}, {3, 0}})->GetLength());
    EXPECT_EQ(1u, CoverTestPeer::Pos(g_, 1).size());
    EXPECT_EQ(TvoRetPosBug, CodeOf([&] { g_.DelVarEntries(20); }));
    // A cover can still be deleted after its entries of one index went.
    Cover* c = Find({{2, 0}, {4, 0}});
    // The deletion must cope with finding no entry for this cover under index 2, and still remove
    // the one under 4.
    g_.DelCover(*c, -1, true, -1);
    EXPECT_TRUE(CoverTestPeer::Pos(g_, 4).empty());
}

TEST_F(CoverGraphTest, AppendSameSize) {
    CoverGraph other(&ctx_.tools, 20);
    ASSERT_TRUE(tvo::Add(ctx_.tools, other, {{1, 0}, {2, 1}, {3, 0}}, 1, 0, 1, 0));
    ASSERT_TRUE(tvo::Add(ctx_.tools, other, {{4, 0}, {5, 0}}, 1, -1));
    ASSERT_TRUE(tvo::Add(ctx_.tools, other, {{6, 0}, {7, 0}, {8, 1}}, 2, 1));
    Cover gone(&ctx_.tools, 20);
    FillCover(gone, {{4, 0}, {5, 0}}, 1);
    // Leaves a null slot between two covers, which Append must skip.
    other.DelCover(gone, -1, true, -1);

    // Without maps, indices and rows are taken over as they are.
    g_.Append(other, nullptr, nullptr);
    ASSERT_EQ(2, g_.GetNumCovers());
    const Cover* copy = Find({{1, 0}, {2, 1}, {3, 0}});
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(1, copy->GetNumAtZero()) << "fixing counts come along";
    EXPECT_EQ(1u, g_.GetTightCovers().count(copy->GetHash()));

    CoverGraph mapped(&ctx_.tools, 20);
    std::vector<int> indexMap(20);
    // Reverses the order: 1, 2, 3 become 18, 17, 16, so the copied members end up in a new order,
    // each with its own direction.
    for (int i = 0; i < 20; ++i) indexMap[i] = 19 - i;
    indexMap[7] = -1;  // no image: dropped
    indexMap[8] = 20;  // outside: dropped
    const int rowMap[] = {5, 6};
    mapped.Append(other, indexMap.data(), rowMap);
    EXPECT_EQ((std::vector<std::pair<std::vector<Lit>, int>>{{{{16, 0}, {17, 1}, {18, 0}}, 1}}),
              Stored(mapped))
        << "the cover left with one member is refused";
    EXPECT_EQ(5, CoverTestPeer::Slots(mapped)[0]->GetRow());
    // Two members sent to one image keep the first of them.
    indexMap[6] = 3;
    indexMap[7] = 3;
    indexMap[8] = 4;
    CoverGraph merged(&ctx_.tools, 20);
    merged.Append(other, indexMap.data(), nullptr);
    EXPECT_EQ(2, merged.GetNumCovers());
    EXPECT_NE(nullptr, tvo::Find(ctx_.tools, merged, {{3, 0}, {4, 1}}));
    EXPECT_TRUE(CoverTestPeer::Check(merged));
}

TEST_F(CoverGraphTest, AppendAcrossSizes) {
    // Other: 3 constraints, 5 variables; this: 2 constraints, 4 variables.
    CoverGraph other(&ctx_.tools, 8);
    ASSERT_TRUE(tvo::Add(ctx_.tools, other, {{1, 0}, {3, 1}, {4, 0}}, 2, 2));  // constraint 1, vars 0, 1
    ASSERT_TRUE(tvo::Add(ctx_.tools, other, {{2, 0}, {7, 0}, {5, 1}}, 1, 1));  // constraint 2 and var 4 drop
    ASSERT_TRUE(tvo::Add(ctx_.tools, other, {{2, 0}, {7, 1}}, 1, 0));          // nothing but one member left
    CoverGraph g(&ctx_.tools, 6);
    // Constraints come first in the index space, then variables. The sizes are this graph's 2 and
    // 4, then the other's 3 and 5. Variable j moves from 3 + j to 2 + j, so {1, 3, 4} becomes {1,
    // 2, 3}; constraint 2 and variable 4 have no place here.
    g.Append(other, 2, 4, 3, 5, nullptr, nullptr);
    EXPECT_EQ((std::vector<std::pair<std::vector<Lit>, int>>{{{{1, 0}, {2, 1}, {3, 0}}, 2}}), Stored(g));
    EXPECT_EQ(-1, CoverTestPeer::Slots(g)[0]->GetRow()) << "row 2 has no place here";
    // Row 2 is sent to 1, which exists here, so the copied cover keeps a row.
    const int rowMap[] = {0, 1, 1};
    CoverGraph h(&ctx_.tools, 6);
    h.Append(other, 2, 4, 3, 5, nullptr, rowMap);
    EXPECT_EQ(1, CoverTestPeer::Slots(h)[0]->GetRow());
    EXPECT_TRUE(CoverTestPeer::Check(h));
}

// Random covers over a small space: every accepted or refused addition agrees with a brute-force
// reading of the rules, and the graph's invariants hold throughout.
TEST(CoverGraphRandom, AdditionsMatchTheRules) {
    LogicContext ctx(4, 8);
    std::mt19937 rng(7);
    for (int round = 0; round < 30; ++round) {
        CoverGraph g(&ctx.tools, 12);
        for (int step = 0; step < 60; ++step) {
            std::vector<Lit> lits;
            // Two to five literals from only six indices make repeats, supersets and prefixes
            // frequent. The length must stay within six, or the loop below could not find enough
            // distinct indices.
            const int len = 2 + static_cast<int>(rng() % 4);
            std::set<int> used;
            while (static_cast<int>(lits.size()) < len) {
                const int i = static_cast<int>(rng() % 6);
                if (used.insert(i).second) lits.emplace_back(i, static_cast<int>(rng() % 2));
            }
            // std::includes needs both ranges sorted, and the prefix comparison relies on the same
            // order.
            std::sort(lits.begin(), lits.end());
            const int rhs = static_cast<int>(rng() % 3);
            // A snapshot, because the addition may prune covers or lower an rhs that the reference
            // still has to read.
            const auto before = Stored(g);
            bool dominated = false;
            bool sameLarger = false;
            for (const auto& s : before) {
                const bool holds = std::includes(s.first.begin(), s.first.end(), lits.begin(), lits.end());
                if (holds && s.second <= rhs) dominated = true;
                if (s.first == lits && s.second > rhs) sameLarger = true;
            }
            const bool added = Add(ctx.tools, g, lits, rhs);
            // A stored equal list with a larger rhs does not count as dominating, so lowering is
            // expected to succeed as well.
            ASSERT_EQ(!dominated, added) << "round " << round << " step " << step;
            // A lowered rhs stores no new list, so the prefix rule is checked for new covers only.
            if (added && !sameLarger) {
                // Stored prefixes of three or more literals went; nothing else did.
                for (const auto& s : before) {
                    // The size test comes first because std::equal reads as many literals from the
                    // new list as the stored one has. Direction counts too: {0, 1, 2} is no prefix
                    // of a list that starts with 0, 1 and 2 complemented.
                    const bool prefix = s.first.size() >= 3 && s.first.size() < lits.size() &&
                                        std::equal(s.first.begin(), s.first.end(), lits.begin());
                    EXPECT_EQ(!prefix, Find(ctx.tools, g, s.first) != nullptr);
                }
            }
            ASSERT_TRUE(CoverTestPeer::Check(g));
        }
    }
}

}  // namespace
}  // namespace tvo

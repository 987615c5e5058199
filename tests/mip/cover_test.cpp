// A single cover: hash, filling, state tests, fractional members and the fixing check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "logic_testutil.h"

namespace tvo {
namespace {

// Checks a single cover apart from any graph. A cover holds literals sorted by index and allows at
// most rhs of them to be at zero; a literal with direction 0 is at zero when its variable is 0,
// one with direction 1 when its variable is 1. Filling needs an empty cover and sets members, rhs
// and hash. The state tests read the length, the rhs and the counts of members at zero and at one.
// Permanent fixing takes members out and must keep the list, rhs, counts and hash in step.
class CoverTest : public ::testing::Test {
protected:
    LogicContext ctx_;
};

// Pins the hash to constants. The other tests mostly compare one computed hash with another and
// would still pass if the formula changed.
TEST_F(CoverTest, HashOfKnownLists) {
    Cover c(&ctx_.tools, 10);
    FillCover(c, {{5, 0}, {2, 1}}, 1);
    EXPECT_EQ(0x28253C8652B38ULL, c.GetHash());
    Cover one(&ctx_.tools, 10);
    FillCover(one, {{0, 0}}, 1);
    EXPECT_EQ(0x28CD94BFDEULL, one.GetHash());
}

TEST_F(CoverTest, InitSortsTheCallersArrays) {
    Cover c(&ctx_.tools, 10);
    int members[] = {7, 3, 5};
    int dirs[] = {1, -1, 0};
    // Init reorders both arrays in step, so the caller's data changes too. Member 7 keeps
    // direction 1, 3 keeps -1 and 5 keeps 0.
    c.Init(Cover::PairVec(c.GetMembers().get_allocator()), 3, members, dirs, 2, 4);
    EXPECT_EQ((std::vector<int>{3, 5, 7}), std::vector<int>(members, members + 3));
    EXPECT_EQ((std::vector<int>{-1, 0, 1}), std::vector<int>(dirs, dirs + 3));
    // Inside the cover the directions -1 and 0 both become 0; these are the two that
    // GetNumPositive counts.
    EXPECT_EQ((std::vector<Lit>{{3, 0}, {5, 0}, {7, 1}}), LitsOf(c));
    EXPECT_EQ(2, c.GetNumPositive());
    EXPECT_EQ(2, c.GetRhs());
    EXPECT_EQ(4, c.GetRow());
    EXPECT_EQ(Cover::kNoId, c.GetId());

    Cover all(&ctx_.tools, 10);
    int cl[] = {9, 1, 4};
    // Without a direction array every member gets direction 1, which leaves the positive count at
    // 0.
    all.Init(Cover::PairVec(all.GetMembers().get_allocator()), 3, cl, nullptr, 1, -1);
    EXPECT_EQ((std::vector<int>{1, 4, 9}), std::vector<int>(cl, cl + 3));
    EXPECT_EQ((std::vector<Lit>{{1, 1}, {4, 1}, {9, 1}}), LitsOf(all));
    EXPECT_EQ(0, all.GetNumPositive());
}

TEST_F(CoverTest, InitRefusesWhatTheStoreCannotHold) {
    Cover c(&ctx_.tools, 10);
    FillCover(c, {{1, 0}, {2, 0}}, 1);
    int m[] = {3, 4};
    int d[] = {0, 0};
    EXPECT_EQ(TvoRetPosBug,
              CodeOf([&] { c.Init(Cover::PairVec(c.GetMembers().get_allocator()), 2, m, d, 1, -1); }))
        << "a cover with members";
    // A negative index, the first index beyond the ten allowed, and a duplicate. The loop variable
    // is a copy because Init wants writable arrays.
    for (std::vector<int> bad : {std::vector<int>{-1, 2}, std::vector<int>{2, 10}, std::vector<int>{4, 4}}) {
        Cover e(&ctx_.tools, 10);
        EXPECT_EQ(TvoRetPosBug, CodeOf([&] {
                      e.Init(Cover::PairVec(e.GetMembers().get_allocator()), 2, bad.data(), d, 1, -1);
                  }))
            << bad[0] << ", " << bad[1];
        EXPECT_EQ(0, e.GetLength());
    }
    c.Reset();
    EXPECT_EQ(0, c.GetLength());
    EXPECT_EQ(0u, c.GetHash());
    EXPECT_EQ(0, c.GetNumPositive());
    EXPECT_EQ(1, c.GetRhs()) << "rhs stays";
}

TEST_F(CoverTest, StateTests) {
    // With free = length - atZero - atOne, a cover is violated when atZero > rhs, tight when
    // atZero == rhs and free > 0, and active when 0 < rhs - atZero < free. In the first case 5 are
    // free and 2 may still go to zero, so it is active; in the third 3 are free and 3 may, so
    // nothing is restricted.
    struct Case {
        int length, rhs, atZero, atOne;
        bool active, tight, violated;
    } cases[] = {
        {5, 2, 0, 0, true, false, false},   // restricts its free members
        {5, 2, 2, 0, false, true, false},   // tight
        {3, 3, 0, 0, false, false, false},  // rhs 3 with 3 free members: no restriction
        {4, 2, 2, 2, false, false, false},  // nothing free: not tight
        {4, 1, 2, 0, false, false, true},   // violated
        {4, 0, 0, 0, false, true, false},   // rhs 0: tight at once, never active
    };
    for (const Case& t : cases) {
        Cover c(&ctx_.tools, 10);
        std::vector<Lit> lits;
        for (int k = 0; k < t.length; ++k) lits.emplace_back(k, 0);
        FillCover(c, lits, t.rhs);
        c.SetNumAtZero(t.atZero);
        c.SetNumAtOne(t.atOne);
        SCOPED_TRACE(::testing::Message() << t.length << " " << t.rhs << " " << t.atZero << " " << t.atOne);
        EXPECT_EQ(t.active, c.IsActive());
        EXPECT_EQ(t.tight, c.IsTight());
        EXPECT_EQ(t.violated, c.IsViolated());
    }
}

TEST_F(CoverTest, MostFractionalMember) {
    Cover c(&ctx_.tools, 10);
    FillCover(c, {{1, 0}, {4, 1}, {6, 0}}, 1);  // index 1 is a row, 4 and 6 columns 2 and 4 (nCons 2)
    // A member below nCons reads the row values, any other reads the column values at index -
    // nCons. Member 6 therefore reads 2.0000001, which is close enough to an integer not to be
    // counted, while 0.25 and 0.75 are equally far from one.
    const double rows[] = {0.0, 0.25};
    double cols[] = {0, 0, 0.75, 0, 2.0000001};
    int count = -1, best = -2;
    c.GetMostFractional(2, &count, rows, cols, &best, -1);
    EXPECT_EQ(2, count);
    // The result is the member's index, not its position in the list.
    EXPECT_EQ(1, best) << "equal scores keep the earlier member";
    c.GetMostFractional(2, &count, rows, cols, &best, 1);
    EXPECT_EQ(2, count);
    EXPECT_EQ(4, best) << "the excluded member is counted, not chosen";
    const double rows2[] = {0.0, 0.3};
    cols[2] = 0.7;
    c.GetMostFractional(2, &count, rows2, cols, &best, -1);
    EXPECT_EQ(4, best) << "1 - 0.7 evaluates above 0.3";
    // Now all three values are integral, a negative one included, so the count is 0 and -1 stands
    // for no member.
    const double none[] = {0.0, -3.0};
    cols[2] = 1.0;
    c.GetMostFractional(2, &count, none, cols, &best, -1);
    EXPECT_EQ(0, count);
    EXPECT_EQ(-1, best);
}

TEST_F(CoverTest, CheckFixCountsFixedMembers) {
    // Members: row 0 plain, column 1 (index 3) complemented, column 2 (index 4) plain; nCons 2.
    Cover c(&ctx_.tools, 10);
    FillCover(c, {{0, 0}, {3, 1}, {4, 0}}, 1);
    // Just row 0 starts out fixed. Column 1 already has the value 1, at which its complemented
    // literal is at zero, but its key is still a range.
    char rowKeys[] = {TvoBndFx, TvoBndRa};
    double rowVals[] = {0.0, 0.0};
    char colKeys[] = {TvoBndRa, TvoBndRa, TvoBndRa};
    double colVals[] = {0.0, 1.0, 0.0};
    // Row 0 fixed at 0 uses up the rhs: var 4 at 0 is one zero too many, at 1 fine.
    EXPECT_FALSE(c.CheckFix(4, 2, rowKeys, rowVals, nullptr, 0.0, colKeys, colVals, nullptr));
    EXPECT_TRUE(c.CheckFix(4, 2, rowKeys, rowVals, nullptr, 1.0, colKeys, colVals, nullptr));
    // Column 1 at 1 counts only when its key says fixed.
    EXPECT_TRUE(c.CheckFix(3, 2, rowKeys, rowVals, nullptr, 0.0, colKeys, colVals, nullptr));
    // Row 0 and column 1 now give two zeros against rhs 1, so the check fails whatever value
    // variable 4 takes.
    colKeys[1] = TvoBndFx;
    EXPECT_FALSE(c.CheckFix(4, 2, rowKeys, rowVals, nullptr, 1.0, colKeys, colVals, nullptr));
    // Exact comparisons: a value near 0 is not at zero.
    rowVals[0] = 1e-12;
    // Column 1 is released again so that the two values of 1e-12 decide alone. Read exactly,
    // neither is at zero and the count is 0; with a tolerance both would count, and 2 exceeds rhs
    // 1.
    colKeys[1] = TvoBndRa;
    EXPECT_TRUE(c.CheckFix(4, 2, rowKeys, rowVals, nullptr, 1e-12, colKeys, colVals, nullptr));

    Cover empty(&ctx_.tools, 10);
    EXPECT_TRUE(empty.CheckFix(1, 2, rowKeys, rowVals, nullptr, 0.0, colKeys, colVals, nullptr));
    // With no members the count of zeros is 0, which still exceeds an rhs of -1: an empty cover
    // can be infeasible.
    CoverTestPeer::SetRhs(empty, -1);
    EXPECT_FALSE(empty.CheckFix(1, 2, rowKeys, rowVals, nullptr, 0.0, colKeys, colVals, nullptr));
}

TEST_F(CoverTest, PermanentFixShrinksTheList) {
    Cover c(&ctx_.tools, 10);
    FillCover(c, {{2, 0}, {5, 1}, {7, 0}}, 2);
    c.SetNumAtZero(1);
    // The flags say that the member was already counted and that its literal is at zero. Removing
    // it takes one from the rhs, 2 to 1, and one from the count at zero, 1 to 0. The result false
    // means that members remain.
    EXPECT_FALSE(c.PermanentFix(5, 1.0, true, true));
    EXPECT_EQ((std::vector<Lit>{{2, 0}, {7, 0}}), LitsOf(c));
    EXPECT_EQ(1, c.GetRhs());
    EXPECT_EQ(0, c.GetNumAtZero());
    EXPECT_EQ(2, c.GetNumPositive());
    // A cover filled afresh with the remaining literals must hash the same, so the hash does not
    // depend on how the list came about.
    Cover same(&ctx_.tools, 10);
    FillCover(same, {{2, 0}, {7, 0}}, 1);
    EXPECT_EQ(same.GetHash(), c.GetHash());

    EXPECT_FALSE(c.PermanentFix(9, 0.0, false, false)) << "not a member";
    EXPECT_EQ(same.GetHash(), c.GetHash());
    // A literal at one uses none of the rhs, so only the list shrinks here and the rhs stays 1.
    // The next call removes a literal at zero, which takes the rhs to 0 and empties the list,
    // hence true.
    EXPECT_FALSE(c.PermanentFix(2, 1.0, false, false));
    EXPECT_EQ(1, c.GetNumPositive());
    EXPECT_TRUE(c.PermanentFix(7, 0.0, false, true));
    EXPECT_EQ(0, c.GetLength());
    EXPECT_EQ(0, c.GetRhs());
    EXPECT_EQ(0u, c.GetHash());
}

// Removing a set of members at once leaves what removing them one at a time leaves, in any
// order: members in their order, directions, hash, rhs, counts and the emptied verdict.
TEST_F(CoverTest, PermanentFixAllEqualsOneAtATime) {
    // counted tells whether the member is already in the cover's counts, atZero whether its
    // literal is at zero and so takes one from the rhs.
    struct Removal {
        int idx;
        bool counted;
        bool atZero;
    };
    struct Case {
        const char* name;
        std::vector<Lit> lits;
        int rhs, atZero, atOne;
        std::vector<Removal> removals;  // in the order of the one-at-a-time run
    };
    // In the case with three counted members, two leave at zero and one at one: rhs 3 - 2 = 1, and
    // both counts end at 0. In the emptied case two leave at zero, so rhs 1 ends at -1 and must
    // not be clipped.
    const std::vector<Case> cases = {
        {"one in the middle", {{1, 0}, {4, 1}, {6, 0}, {8, 1}}, 2, 0, 0, {{4, false, false}}},
        {"first and last", {{1, 0}, {4, 1}, {6, 0}, {8, 1}}, 2, 0, 0, {{8, false, true}, {1, false, false}}},
        {"counted at zero and one",
         {{0, 1}, {2, 0}, {3, 0}, {5, 1}, {9, 0}},
         3,
         2,
         1,
         {{3, true, true}, {0, true, false}, {9, true, true}}},
        {"all but one", {{2, 0}, {3, 1}, {7, 0}}, 1, 0, 0, {{7, false, true}, {2, false, true}}},
        {"all: emptied, rhs below zero",
         {{2, 0}, {3, 1}, {7, 0}},
         1,
         1,
         1,
         {{3, true, false}, {7, false, true}, {2, true, true}}},
        {"none", {{2, 0}, {3, 1}}, 1, 0, 0, {}},
    };
    for (const Case& t : cases) {
        Cover one(&ctx_.tools, 10);
        Cover all(&ctx_.tools, 10);
        for (Cover* c : {&one, &all}) {
            FillCover(*c, t.lits, t.rhs, 3);
            c->SetNumAtZero(t.atZero);
            c->SetNumAtOne(t.atOne);
        }
        // The last call's verdict is the one compared; with no removals it stays false.
        bool emptiedOne = false;
        std::vector<Cover::Drop> drops;
        for (const Removal& r : t.removals) {
            // Positions are looked up in the cover that is still whole, so they stay valid while
            // the other one shrinks.
            drops.push_back(Cover::Drop{all.FindMember(r.idx), r.counted, r.atZero});
            emptiedOne = one.PermanentFix(r.idx, 0.0, r.counted, r.atZero);
        }
        // The drops are passed in ascending position, whatever the removal order: removing 8 and
        // then 1 gives positions 3 and 0, which become 0 and 3.
        std::sort(drops.begin(), drops.end(),
                  [](const Cover::Drop& a, const Cover::Drop& b) { return a.pos < b.pos; });
        // Asked before the removal, since the positions refer to the full list; it must predict
        // the hash without changing the cover.
        EXPECT_EQ(all.HashWithout(drops.data(), static_cast<int>(drops.size())), one.GetHash()) << t.name;
        const bool emptiedAll = all.PermanentFixAll(drops.data(), static_cast<int>(drops.size()));
        EXPECT_EQ(emptiedOne, emptiedAll) << t.name;
        EXPECT_EQ(LitsOf(one), LitsOf(all)) << t.name;
        EXPECT_EQ(one.GetHash(), all.GetHash()) << t.name;
        // Recomputing from the members shows whether the stored hash has drifted from the list.
        EXPECT_EQ(all.ComputeHash(), all.GetHash()) << t.name;
        EXPECT_EQ(one.GetLength(), all.GetLength()) << t.name;
        EXPECT_EQ(one.GetRhs(), all.GetRhs()) << t.name;
        EXPECT_EQ(one.GetNumAtZero(), all.GetNumAtZero()) << t.name;
        EXPECT_EQ(one.GetNumAtOne(), all.GetNumAtOne()) << t.name;
        EXPECT_EQ(one.GetNumPositive(), all.GetNumPositive()) << t.name;
    }
}

TEST_F(CoverTest, FindMemberAndBadDrops) {
    Cover c(&ctx_.tools, 10);
    FillCover(c, {{6, 0}, {2, 1}, {4, 0}}, 1);
    EXPECT_EQ(0, c.FindMember(2));
    EXPECT_EQ(2, c.FindMember(6));
    EXPECT_EQ(-1, c.FindMember(5));
    // A list written out of order through the writable accessor is still searched.
    std::swap(c.GetMembers()[0], c.GetMembers()[2]);
    EXPECT_EQ(0, c.FindMember(6));
    EXPECT_EQ(2, c.FindMember(2));
    // The same position twice would take one member out two times. The next list names position 3,
    // the first one past a list of three.
    const Cover::Drop twice[2] = {{1, false, false}, {1, false, false}};
    EXPECT_EQ(TvoRetPosBug, CodeOf([&] { c.PermanentFixAll(twice, 2); }));
    const Cover::Drop outside[1] = {{3, false, false}};
    EXPECT_EQ(TvoRetPosBug, CodeOf([&] { c.PermanentFixAll(outside, 1); }));
    EXPECT_EQ(3, c.GetLength()) << "refused before any change";
}

}  // namespace
}  // namespace tvo

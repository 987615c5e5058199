// Special ordered sets: adding, replacing, deleting, reading back, and following the variables.
#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

#include "build_testutil.h"

namespace tvo {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every test here runs once for each debug setting, and the expected results are the same in both
// except for the cases marked debugOnly.
class SosTest : public BuildTest {
protected:
    // Set k of type 10 + k with members k, k + 1 (weights 1 and 2), for k < num, on 6 variables.
    void AddSets(int num) {
        // Set k needs variable k + 1, so the 6 variables allow num up to 5, whose last set is {4,
        // 5}. Neighbouring sets share a variable.
        Build(1, 6);
        for (int k = 0; k < num; ++k) {
            const int idx[] = {k, k + 1};
            const double w[] = {1.0, 2.0};
            // A failed ASSERT returns from this helper only; the calling test goes on with the
            // sets added so far.
            ASSERT_EQ(TvoAddSos(model_, 2, 10 + k, idx, w), TvoRetOk);
        }
    }
    TvoProType ProbType() {
        TvoProType t = TvoProTypeEnd;
        EXPECT_EQ(TvoGetProbType(model_, &t), TvoRetOk);
        return t;
    }
    // Reads the stored row straight from the set matrix, so the model must hold at least one set:
    // SosMat is null otherwise, and it is dereferenced here.
    Entries Set(int k) { return RowOf(*ModelPeer::SosMat(M()), k); }
};

// Of the three members given, the one with weight 0 is dropped, so both the full query and the
// count query report 2. The types 7 and -1 come back unchanged, although neither is 1 or 2.
TEST_P(SosTest, ZeroWeightsAreNotStoredAndTypesAreKeptAsGiven) {
    Build(0, 3);
    const int idx[] = {0, 1, 2};
    const double w[] = {1.0, 0.0, 2.0};
    ASSERT_EQ(TvoAddSos(model_, 3, 7, idx, w), TvoRetOk);
    // With a count of 0 the member arrays may be null, and the call still appends a set, which the
    // queries below read as set 1.
    ASSERT_EQ(TvoAddSos(model_, 0, -1, nullptr, nullptr), TvoRetOk);
    int nz = -1, type = 0;
    int outIdx[3] = {-1, -1, -1};
    double outW[3] = {0, 0, 0};
    ASSERT_EQ(TvoGetSosI(model_, 0, &nz, &type, outIdx, outW), TvoRetOk);
    EXPECT_EQ(nz, 2);
    EXPECT_EQ(type, 7);
    EXPECT_EQ(Set(0), (Entries{{0, 1.0}, {2, 2.0}}));
    EXPECT_EQ(TvoGetNzSosI(model_, 0, &nz), TvoRetOk);
    EXPECT_EQ(nz, 2);
    EXPECT_EQ(TvoGetSosI(model_, 1, &nz, &type, nullptr, nullptr), TvoRetOk);
    EXPECT_EQ(nz, 0);
    EXPECT_EQ(type, -1);
    // Sets need no constraints, and make the model a MIP.
    EXPECT_EQ(ProbType(), TvoProTypeMip);
}

TEST_P(SosTest, EmptyAppendsChangeNothing) {
    Build(1, 2);
    EXPECT_EQ(TvoAddEmptySos(model_, 0), TvoRetOk);
    // A negative number of empty sets is accepted as nothing to do, unlike the negative member
    // count of TvoAddSos, which is refused with TvoRetIndexSmall.
    EXPECT_EQ(TvoAddEmptySos(model_, -3), TvoRetOk);
    EXPECT_EQ(TvoAddSosEx(model_, 0, nullptr, nullptr, nullptr, nullptr), TvoRetOk);
    // The set matrix is made with the first real set, not by an append of zero sets, so the model
    // stays an LP.
    EXPECT_EQ(ModelPeer::SosMat(M()), nullptr);
    EXPECT_EQ(ModelPeer::NumSos(M()), 0);
    EXPECT_EQ(ProbType(), TvoProTypeLp);
}

TEST_P(SosTest, BulkFormsAgree) {
    Build(0, 4);
    const int types[] = {1, 2};
    // The begin array has one entry more than there are sets: the first set takes positions 0 and
    // 1, members 3 and 0, and the second takes position 2, member 2.
    const int begin32[] = {0, 2, 3};
    const long long begin64[] = {0, 2, 3};
    const int idx[] = {3, 0, 2};
    const double w[] = {1.0, 2.0, 3.0};
    ASSERT_EQ(TvoAddSosEx(model_, 2, types, begin32, idx, w), TvoRetOk);
    ASSERT_EQ(TvoAddSosEx64(model_, 2, types, begin64, idx, w), TvoRetOk);
    // Sets 0 and 1 came through the 32-bit form and sets 2 and 3 through the 64-bit form. The
    // members were given as 3, 0 but are compared in index order, each with its own weight.
    for (int k : {0, 2}) {
        EXPECT_EQ(Set(k), (Entries{{0, 2.0}, {3, 1.0}}));
        EXPECT_EQ(Set(k + 1), (Entries{{2, 3.0}}));
    }
    EXPECT_EQ(ModelPeer::SosTypes(M())[2], 1);
    EXPECT_EQ(ModelPeer::SosTypes(M())[3], 2);

    // Replacing by list and by range.
    const int which[] = {3, 0};
    const int newTypes[] = {5, 6};
    // The data follow the order of the list, not of the set numbers: the first type and members go
    // to set 3, the second to set 0.
    ASSERT_EQ(TvoSetSosIdx(model_, 2, which, newTypes, begin32, idx, w), TvoRetOk);
    EXPECT_EQ(Set(3), (Entries{{0, 2.0}, {3, 1.0}}));
    EXPECT_EQ(Set(0), (Entries{{2, 3.0}}));
    // The end of the range is exclusive, so 1 to 3 replaces sets 1 and 2 and needs two types and
    // three begins. Sets 0 and 3 keep what the list call gave them, hence the types 6, 5, 6, 5
    // below.
    ASSERT_EQ(TvoSetSosFromTo(model_, 1, 3, newTypes, begin32, idx, w), TvoRetOk);
    EXPECT_EQ(Set(1), (Entries{{0, 2.0}, {3, 1.0}}));
    EXPECT_EQ(Set(2), (Entries{{2, 3.0}}));
    EXPECT_EQ(ModelPeer::SosTypes(M())[0], 6);
    EXPECT_EQ(ModelPeer::SosTypes(M())[1], 5);
    EXPECT_EQ(ModelPeer::SosTypes(M())[2], 6);
    EXPECT_EQ(ModelPeer::SosTypes(M())[3], 5);
}

TEST_P(SosTest, RefusedCallsLeaveTheStoreAsItWas) {
    Build(1, 3);
    const int types[] = {1, 1};
    const int idx[] = {0, 1, 2};
    // Serves both as members and as a list of sets; its first two entries are the repetition that
    // has to be refused.
    const int twice[] = {1, 1, 2};
    const double w[] = {1.0, 2.0, 3.0};
    const double wNaN[] = {1.0, kNaN, 3.0};
    const int decreasing[] = {0, 2, 1};
    const int startsAt1[] = {1, 2};
    const int ok[] = {0, 2, 3};
    // With 3 variables the valid members are 0 to 2, so 3 is the first one out of range.
    const int outside[] = {0, 3};
    struct Case {
        const char* what;
        std::function<int()> call;
        int code;
        // True for the NaN checks, which are expected to refuse only with debug on; the loop skips
        // these cases otherwise.
        bool debugOnly;
    };
    TvoModel h = model_;
    // Calls on a model with no sets yet. Even set 0 is out of range here, and in the case with a
    // null begin array the null pointer is reported rather than the missing set.
    const std::vector<Case> withoutSets = {
        {"NaN weight", [&] { return TvoAddSos(h, 3, 1, idx, wNaN); }, TvoRetNan, true},
        {"member = number of variables", [&] { return TvoAddSos(h, 2, 1, outside, w); }, TvoRetIndexLarge,
         false},
        {"repeated member", [&] { return TvoAddSos(h, 3, 1, twice, w); }, TvoRetIndexDup, false},
        {"negative count", [&] { return TvoAddSos(h, -1, 1, idx, w); }, TvoRetIndexSmall, false},
        {"null members", [&] { return TvoAddSos(h, 1, 1, nullptr, w); }, TvoRetNullPtr, false},
        {"bulk, decreasing begin", [&] { return TvoAddSosEx(h, 2, types, decreasing, idx, w); },
         TvoRetBeginWrong, false},
        {"set 0 of none", [&] { return TvoSetSosI(h, 0, 1, 1, idx, w); }, TvoRetIndexLarge, false},
        {"range of none", [&] { return TvoSetSosFromTo(h, 0, 1, types, ok, idx, w); }, TvoRetIndexLarge,
         false},
        {"list of none", [&] { return TvoSetSosIdx64(h, 1, idx, types, nullptr, idx, w); }, TvoRetNullPtr,
         false},
        {"delete one of none", [&] { return TvoDelSos(h, 1); }, TvoRetIndexLarge, false},
    };
    // Calls on a model with exactly two sets: index 2 is the first invalid set, while a count of 2
    // would still be valid for TvoDelSos, so that case asks for 3.
    const std::vector<Case> withSets = {
        {"range, decreasing begin", [&] { return TvoSetSosFromTo(h, 0, 2, types, decreasing, idx, w); },
         TvoRetBeginWrong, false},
        {"range, begin from 1", [&] { return TvoSetSosFromTo(h, 0, 1, types, startsAt1, idx, w); },
         TvoRetBeginWrong, false},
        {"NaN weight", [&] { return TvoSetSosI(h, 1, 3, 1, idx, wNaN); }, TvoRetNan, true},
        {"set list repeats a set", [&] { return TvoSetSosIdx(h, 2, twice + 0, types, ok, idx, w); },
         TvoRetIndexDup, false},
        {"range beyond the sets", [&] { return TvoSetSosFromTo(h, 1, 3, types, ok, idx, w); },
         TvoRetIndexLarge, false},
        {"DelSos(num + 1)", [&] { return TvoDelSos(h, 3); }, TvoRetIndexLarge, false},
        {"DelSos(-1)", [&] { return TvoDelSos(h, -1); }, TvoRetIndexSmall, false},
        {"DelSosI(num)", [&] { return TvoDelSosI(h, 2); }, TvoRetIndexLarge, false},
        {"DelSosIdx repeats", [&] { return TvoDelSosIdx(h, 2, twice); }, TvoRetIndexDup, false},
        {"DelSosFromTo(2, 1)", [&] { return TvoDelSosFromTo(h, 2, 1); }, TvoRetFromToWrong, false},
    };
    // The order of the lists matters: the first must run before any set exists, and the two sets
    // are added only when the second one starts.
    for (const auto* list : {&withoutSets, &withSets}) {
        if (list == &withSets) {
            // One member for each set: set 0 is {0} and set 1 is {1}.
            const int b[] = {0, 1, 2};
            ASSERT_EQ(TvoAddSosEx(model_, 2, types, b, idx, w), TvoRetOk);
        }
        // Taken once for each list, after any sets are added, and compared after every call. A
        // call that stored part of its data before finding the fault would show up here.
        const Snapshot before = Snap(M());
        const TvoProType type = ProbType();
        for (const Case& c : *list) {
            if (c.debugOnly && !Debug()) continue;
            SCOPED_TRACE(c.what);
            EXPECT_EQ(c.call(), c.code);
            EXPECT_TRUE(Snap(M()) == before);
            EXPECT_EQ(ProbType(), type);
        }
    }
    // A refusal must not clear the model either, in any of the calls above.
    EXPECT_FALSE(ModelPeer::Cleared(M()));
}

TEST_P(SosTest, DeletingSetsKeepsTheOthersInOrder) {
    AddSets(5);
    // The list need not be sorted. Removing 2 and 0 from five sets leaves the former sets 1, 3 and
    // 4, which move up to places 0, 1 and 2.
    const int list[] = {2, 0};
    ASSERT_EQ(TvoDelSosIdx(model_, 2, list), TvoRetOk);
    ASSERT_EQ(ModelPeer::NumSos(M()), 3);
    const int former[] = {1, 3, 4};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(ModelPeer::SosTypes(M())[k], 10 + former[k]);
        EXPECT_EQ(Set(k), (Entries{{former[k], 1.0}, {former[k] + 1, 2.0}}));
    }
    // A range with equal ends is empty and deletes nothing, as does the empty list after it. The
    // range 0 to 1 then removes one set, the former set 1, so the type now first is 13.
    EXPECT_EQ(TvoDelSosFromTo(model_, 1, 1), TvoRetOk);
    EXPECT_EQ(TvoDelSosIdx(model_, 0, nullptr), TvoRetOk);
    EXPECT_EQ(TvoDelSosFromTo(model_, 0, 1), TvoRetOk);
    EXPECT_EQ(ModelPeer::SosTypes(M())[0], 13);
    EXPECT_EQ(TvoDelSosI(model_, 1), TvoRetOk);
    EXPECT_EQ(ModelPeer::SosTypes(M())[0], 13);
    EXPECT_EQ(Set(0), (Entries{{3, 1.0}, {4, 2.0}}));
    EXPECT_NE(ModelPeer::SosMat(M()), nullptr);

    // The last set takes the set matrix with it; the next one is built on the variables then.
    ASSERT_EQ(TvoDelSos(model_, 1), TvoRetOk);
    EXPECT_EQ(ModelPeer::SosMat(M()), nullptr);
    EXPECT_EQ(ProbType(), TvoProTypeLp);
    ASSERT_EQ(TvoAddEmptyVars(model_, 2), TvoRetOk);
    ASSERT_EQ(TvoAddEmptySos(model_, 1), TvoRetOk);
    // The new matrix takes the present number of variables, the 6 from AddSets plus the 2 just
    // added. A matrix kept from the earlier sets would still have the old width.
    EXPECT_EQ(ModelPeer::SosMat(M())->GetVars(), 8);
    EXPECT_EQ(ModelPeer::SosTypes(M())[0], 0);
}

TEST_P(SosTest, DeletedVariablesLeaveTheSets) {
    AddSets(3);  // {0,1}, {1,2}, {2,3}
    // Variable 1 leaves the first two sets and the later variables move down by one: {1, 2}
    // becomes {1} with its weight 2, and {2, 3} becomes {1, 2}.
    ASSERT_EQ(TvoDelVarsI(model_, 1), TvoRetOk);
    EXPECT_EQ(Set(0), (Entries{{0, 1.0}}));
    EXPECT_EQ(Set(1), (Entries{{1, 2.0}}));
    EXPECT_EQ(Set(2), (Entries{{1, 1.0}, {2, 2.0}}));
    ASSERT_EQ(TvoDelVarsFromTo(model_, 0, 1), TvoRetOk);
    EXPECT_TRUE(Set(0).empty());
    // Two of the six variables are gone already, so this removes the last four. The sets stay, now
    // empty, with their types, and still make the model a MIP.
    ASSERT_EQ(TvoDelVars(model_, 4), TvoRetOk);
    EXPECT_EQ(ModelPeer::NumSos(M()), 3);
    EXPECT_EQ(ModelPeer::SosTypes(M())[2], 12);
    EXPECT_EQ(ProbType(), TvoProTypeMip);
}

TEST_P(SosTest, QueriesOnAModelWithoutSets) {
    Build(1, 2);
    int num = -1, nz = -1;
    long long nz64 = -1;
    EXPECT_EQ(TvoGetSos(model_, &num), TvoRetOk);
    EXPECT_EQ(num, 0);
    EXPECT_EQ(TvoGetNzSos(model_, &nz), TvoRetOk);
    EXPECT_EQ(nz, 0);
    EXPECT_EQ(TvoGetNzSos64(model_, &nz64), TvoRetOk);
    EXPECT_EQ(nz64, 0);
    // Without any sets the count query accepts any index and answers 0, while TvoGetSosI below
    // refuses even index 0.
    EXPECT_EQ(TvoGetNzSosI(model_, 5, &nz), TvoRetOk);
    EXPECT_EQ(nz, 0);
    long long begin64[1] = {-9};
    EXPECT_EQ(TvoGetSosIdx64(model_, 0, nullptr, nullptr, begin64, nullptr, nullptr), TvoRetOk);
    EXPECT_EQ(TvoGetSosFromTo64(model_, 0, 0, nullptr, begin64, nullptr, nullptr), TvoRetOk);
    // On a model without sets the 64-bit queries leave begin untouched, whereas the 32-bit list
    // query further down writes the 0.
    EXPECT_EQ(begin64[0], -9);
    int begin32[1] = {-9};
    EXPECT_EQ(TvoGetSosIdx(model_, 0, nullptr, nullptr, begin32, nullptr, nullptr), TvoRetOk);
    EXPECT_EQ(begin32[0], 0);
    int type = 0;
    EXPECT_EQ(TvoGetSosI(model_, 0, &nz, &type, nullptr, nullptr), TvoRetIndexLarge);
}

TEST_P(SosTest, QueriesReadListsRangesAndCounts) {
    AddSets(3);
    const int extra[] = {5};
    const double w[] = {4.0};
    ASSERT_EQ(TvoSetSosI(model_, 1, 1, 11, extra, w), TvoRetOk);  // set 1 is {5}
    // Sets may be asked for more than once: with sizes 2, 1 and 2 for sets 0, 1 and 2, this list
    // yields 2 + 2 + 1 = 5 entries and the begins 0, 2, 4, 5.
    const int which[] = {0, 0, 1};
    int types[3];
    long long begin64[4];
    int idx[8];
    double weights[8];
    ASSERT_EQ(TvoGetSosIdx64(model_, 3, which, types, begin64, idx, weights), TvoRetOk);
    EXPECT_EQ(std::vector<long long>(begin64, begin64 + 4), (std::vector<long long>{0, 2, 4, 5}));
    EXPECT_EQ(types[1], 10);
    EXPECT_EQ(types[2], 11);
    EXPECT_EQ(idx[4], 5);
    EXPECT_EQ(weights[4], 4.0);
    int begin32[4];
    ASSERT_EQ(TvoGetSosIdx(model_, 3, which, types, begin32, idx, weights), TvoRetOk);
    EXPECT_EQ(std::vector<int>(begin32, begin32 + 4), (std::vector<int>{0, 2, 4, 5}));

    long long nz64 = 99;
    int nz = 99;
    EXPECT_EQ(TvoGetNzSosIdx64(model_, 3, which, &nz64), TvoRetOk);
    EXPECT_EQ(nz64, 5);
    EXPECT_EQ(TvoGetNzSosFromTo64(model_, 1, 3, &nz64), TvoRetOk);
    EXPECT_EQ(nz64, 3);
    EXPECT_EQ(TvoGetNzSosFromTo(model_, 0, 3, &nz), TvoRetOk);
    EXPECT_EQ(nz, 5);
    // The list starts at the second entry, so it names sets 0 and 1, with 2 + 1 = 3 members.
    EXPECT_EQ(TvoGetNzSosIdx(model_, 2, which + 1, &nz), TvoRetOk);
    EXPECT_EQ(nz, 3);
    EXPECT_EQ(TvoGetNzSos(model_, &nz), TvoRetOk);
    EXPECT_EQ(nz, 5);

    ASSERT_EQ(TvoGetSosFromTo(model_, 1, 3, types, begin32, idx, weights), TvoRetOk);
    // The begins count from the start of the range, not of the whole store: set 1 has one member
    // and set 2 has two, giving 0, 1, 3.
    EXPECT_EQ(std::vector<int>(begin32, begin32 + 3), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(types[0], 11);
    // The smaller and larger index are checked so that the test does not depend on the order in
    // which the members of a set come back.
    EXPECT_EQ(std::min(idx[1], idx[2]), 2);
    EXPECT_EQ(std::max(idx[1], idx[2]), 3);
    begin64[0] = -9;
    begin64[1] = -9;
    ASSERT_EQ(TvoGetSosFromTo64(model_, 2, 2, types, begin64, idx, weights), TvoRetOk);
    // When the model has sets, an empty range does write its single begin, 0, and nothing after
    // it.
    EXPECT_EQ(begin64[0], 0);
    EXPECT_EQ(begin64[1], -9);

    const int outside[] = {3};
    EXPECT_EQ(TvoGetSosIdx64(model_, 1, outside, types, begin64, idx, weights), TvoRetIndexLarge);
    EXPECT_EQ(TvoGetSosFromTo64(model_, 2, 4, types, begin64, idx, weights), TvoRetIndexLarge);
    EXPECT_EQ(TvoGetNzSosI(model_, 3, &nz), TvoRetIndexLarge);
    // The type pointer is required even though set 0 exists and the other outputs are given.
    EXPECT_EQ(TvoGetSosI(model_, 0, &nz, nullptr, idx, weights), TvoRetNullPtr);
}

INSTANTIATE_TEST_SUITE_P(DebugOffOn, SosTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace tvo

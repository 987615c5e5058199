// Deleting constraints and variables: every store loses the same items and the rest are renumbered.
#include <functional>
#include <string>
#include <vector>

#include "build_testutil.h"

namespace tvo {
namespace {

// BuildFull makes a model in which names, solution values and set weights tell each item's former
// index, a test deletes some items, and ExpectVars or ExpectCons checks that position k now holds
// all that former item kept[k] had. The snapshot, and for variables the columns in oldCols_, must
// be taken after BuildFull and before the deletion. Other tests cover emptying the model, refused
// arguments that must change nothing, and duplicate names. Every test runs twice, with parameter 0
// and 1.
class DeleteTest : public BuildTest {
protected:
    // Build(m, n) plus names, solution values and, for the variables, one set holding variable j
    // with weight j + 1; the solution is marked optimal and pooled.
    void BuildFull(int m, int n) {
        Build(m, n);
        for (int i = 0; i < m; ++i)
            ASSERT_EQ(TvoSetNameConsIW(model_, i, (L"c" + std::to_wstring(i)).c_str()), 0);
        for (int j = 0; j < n; ++j)
            ASSERT_EQ(TvoSetNameVarsIW(model_, j, (L"x" + std::to_wstring(j)).c_str()), 0);
        std::vector<int> members(n);
        std::vector<double> weights(n);
        for (int j = 0; j < n; ++j) {
            members[j] = j;
            weights[j] = j + 1;
        }
        ASSERT_EQ(TvoAddSos(model_, n, 2, members.data(), weights.data()), TvoRetOk);
        Sol<double>& sol = ModelPeer::GetSol(M());
        // The values mark the former index: once variables 1 and 5 of 7 are gone, position 1 must
        // hold 202, the value of former variable 2.
        for (int i = 0; i < m; ++i) sol.ModifyXs()[i] = 100 + i;
        for (int j = 0; j < n; ++j) sol.ModifyXx()[j] = 200 + j;
        sol.SetSolStatus(TvoSolStatOpt);
        ModelPeer::Pool(M()).Add(sol, ModelPeer::ConsData(M()), ModelPeer::VarsData(M()), 0.0, 0, 0,
                                 SolFoundGiven, false);
        // The pool starts as optimal so that the unknown status expected after a deletion shows a
        // real change.
        ModelPeer::Pool(M()).SetSolStatus(TvoSolStatOpt);
    }

    // The variables left are the former ones listed in kept, in that order, with all they had.
    void ExpectVars(const std::vector<int>& kept, const Snapshot& old) {
        const Snapshot now = Snap(M());
        // A fatal check, because the loop below indexes kept by the new count.
        ASSERT_EQ(now.n, static_cast<int>(kept.size()));
        const Sol<double>& sol = ModelPeer::GetSol(M());
        Entries set;
        for (int k = 0; k < now.n; ++k) {
            const int j = kept[k];
            EXPECT_EQ(now.vars[k], old.vars[j]) << k;
            EXPECT_EQ(now.varsNames[k], old.varsNames[j]) << k;
            EXPECT_EQ(ColOf(ModelPeer::A(M()), k), oldCols_[j]) << k;
            EXPECT_EQ(sol.GetXx()[k], 200 + j) << k;
            // The index is the new one but the weight stays with the variable: kept {0, 2, 3, 4,
            // 6} gives (0, 1), (1, 3), (2, 4), (3, 5), (4, 7).
            set.emplace_back(k, j + 1.0);
        }
        EXPECT_EQ(now.sets, std::vector<Entries>{set});
        EXPECT_EQ(now.types, std::vector<int>{2});
        // The model's own solution stays optimal, while the pool's status falls back to unknown.
        EXPECT_EQ(sol.GetSolStatus(), TvoSolStatOpt);
        EXPECT_EQ(ModelPeer::Pool(M()).GetSolStatus(), TvoSolStatUnk);
        EXPECT_EQ(ModelPeer::Pool(M()).GetSolution(0).GetNumVars(), now.n);
        // Looks at the last value of the pooled solution, so kept must not be empty.
        EXPECT_EQ(ModelPeer::Pool(M()).GetSolution(0).GetXx()[now.n - 1], 200 + kept.back());
    }

    void ExpectCons(const std::vector<int>& kept, const Snapshot& old) {
        const Snapshot now = Snap(M());
        ASSERT_EQ(now.m, static_cast<int>(kept.size()));
        const Sol<double>& sol = ModelPeer::GetSol(M());
        for (int k = 0; k < now.m; ++k) {
            const int i = kept[k];
            EXPECT_EQ(now.cons[k], old.cons[i]) << k;
            EXPECT_EQ(now.consNames[k], old.consNames[i]) << k;
            EXPECT_EQ(now.rows[k], old.rows[i]) << k;
            EXPECT_EQ(sol.GetXs()[k], 100 + i) << k;
        }
        // Sets refer to variables, so deleting constraints must leave them exactly as they were.
        EXPECT_EQ(now.sets, old.sets);
        EXPECT_EQ(sol.GetSolStatus(), TvoSolStatOpt);
        EXPECT_EQ(ModelPeer::Pool(M()).GetSolStatus(), TvoSolStatUnk);
        EXPECT_EQ(ModelPeer::Pool(M()).GetSolution(0).GetSolStatus(), TvoSolStatUnk);
        EXPECT_EQ(ModelPeer::Pool(M()).GetSolution(0).GetNumCons(), now.m);
    }

    // Must run before the deletion; it clears first because one test calls it once per case.
    void SnapCols() {
        oldCols_.clear();
        for (int j = 0; j < ModelPeer::NumVars(M()); ++j) oldCols_.push_back(ColOf(ModelPeer::A(M()), j));
    }

    std::vector<Entries> oldCols_;
};

struct DeleteCase {
    const char* what;
    std::function<int(TvoModel)> call;
    // Former indices of the items that survive, in their new order.
    std::vector<int> kept;
};

TEST_P(DeleteTest, VariablesLeaveEveryStore) {
    const int five1[] = {5, 1};
    const int one5[] = {1, 5};
    // The order of a list does not matter, so {5, 1} and {1, 5} keep the same variables. A range
    // leaves out its end: from 1 to 4 deletes 1, 2 and 3. A plain count deletes from the back.
    const DeleteCase cases[] = {
        {"list {5, 1}", [&](TvoModel h) { return TvoDelVarsIdx(h, 2, five1); }, {0, 2, 3, 4, 6}},
        {"list {1, 5}", [&](TvoModel h) { return TvoDelVarsIdx(h, 2, one5); }, {0, 2, 3, 4, 6}},
        {"one", [](TvoModel h) { return TvoDelVarsI(h, 3); }, {0, 1, 2, 4, 5, 6}},
        {"range", [](TvoModel h) { return TvoDelVarsFromTo(h, 1, 4); }, {0, 4, 5, 6}},
        {"empty range", [](TvoModel h) { return TvoDelVarsFromTo(h, 2, 2); }, {0, 1, 2, 3, 4, 5, 6}},
        {"last two", [](TvoModel h) { return TvoDelVars(h, 2); }, {0, 1, 2, 3, 4}},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts again from a full model, as the one before has removed items.
        ASSERT_EQ(TvoClear(model_), TvoRetOk);
        BuildFull(3, 7);
        const Snapshot old = Snap(M());
        SnapCols();
        ASSERT_EQ(c.call(model_), TvoRetOk);
        ExpectVars(c.kept, old);
    }
}

TEST_P(DeleteTest, ConstraintsLeaveEveryStore) {
    const int two0[] = {2, 0};
    const DeleteCase cases[] = {
        {"list {2, 0}", [&](TvoModel h) { return TvoDelConsIdx(h, 2, two0); }, {1, 3, 4}},
        {"one", [](TvoModel h) { return TvoDelConsI(h, 4); }, {0, 1, 2, 3}},
        {"range", [](TvoModel h) { return TvoDelConsFromTo(h, 1, 3); }, {0, 3, 4}},
        {"none", [](TvoModel h) { return TvoDelCons(h, 0); }, {0, 1, 2, 3, 4}},
        {"last two", [](TvoModel h) { return TvoDelCons(h, 2); }, {0, 1, 2}},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(TvoClear(model_), TvoRetOk);
        BuildFull(5, 3);
        const Snapshot old = Snap(M());
        ASSERT_EQ(c.call(model_), TvoRetOk);
        ExpectCons(c.kept, old);
    }
}

TEST_P(DeleteTest, WholeFamiliesCanGo) {
    BuildFull(3, 4);
    // The end of a range may equal the number of constraints, since it is not itself deleted.
    EXPECT_EQ(TvoDelConsFromTo(model_, 0, 3), TvoRetOk);
    EXPECT_EQ(TvoDelVars(model_, 4), TvoRetOk);
    EXPECT_EQ(ModelPeer::NumCons(M()), 0);
    EXPECT_EQ(ModelPeer::NumVars(M()), 0);
    // The set stays, empty, and still makes a MIP.
    EXPECT_EQ(ModelPeer::NumSos(M()), 1);
    // Starts as the other type, so the check below passes only if the call writes its answer.
    TvoProType type = TvoProTypeLp;
    EXPECT_EQ(TvoGetProbType(model_, &type), TvoRetOk);
    EXPECT_EQ(type, TvoProTypeMip);
}

TEST_P(DeleteTest, BadCountsIndicesAndListsAreRefusedBeforeAnythingIsDeleted) {
    BuildFull(4, 3);
    const int twice[] = {1, 1};
    // The first index is valid and the second is not, so deleting while still checking the list
    // would show up in the snapshot.
    const int outside[] = {0, 4};
    const int negative[] = {-1};
    struct Case {
        const char* what;
        std::function<int()> call;
        int code;
    };
    TvoModel h = model_;
    // With 4 constraints and 3 variables, a count may go up to 4 or 3, but an index must stay one
    // below that. From 5 to 5 is refused although it is empty, because it starts past the end.
    const Case cases[] = {
        {"DelCons(m + 1)", [&] { return TvoDelCons(h, 5); }, TvoRetIndexLarge},
        {"DelCons(-1)", [&] { return TvoDelCons(h, -1); }, TvoRetIndexSmall},
        {"DelVars(n + 1)", [&] { return TvoDelVars(h, 4); }, TvoRetIndexLarge},
        {"DelConsFromTo(3, 2)", [&] { return TvoDelConsFromTo(h, 3, 2); }, TvoRetFromToWrong},
        {"DelConsFromTo(m + 1, m + 1)", [&] { return TvoDelConsFromTo(h, 5, 5); }, TvoRetIndexLarge},
        {"DelVarsFromTo(-1, 1)", [&] { return TvoDelVarsFromTo(h, -1, 1); }, TvoRetIndexSmall},
        {"DelConsI(m)", [&] { return TvoDelConsI(h, 4); }, TvoRetIndexLarge},
        {"DelVarsI(-1)", [&] { return TvoDelVarsI(h, -1); }, TvoRetIndexSmall},
        {"repeated constraint", [&] { return TvoDelConsIdx(h, 2, twice); }, TvoRetIndexDup},
        {"repeated variable", [&] { return TvoDelVarsIdx(h, 2, twice); }, TvoRetIndexDup},
        {"constraint m", [&] { return TvoDelConsIdx(h, 2, outside); }, TvoRetIndexLarge},
        {"negative variable", [&] { return TvoDelVarsIdx(h, 1, negative); }, TvoRetIndexSmall},
        {"null list", [&] { return TvoDelConsIdx(h, 1, nullptr); }, TvoRetNullPtr},
        {"negative count", [&] { return TvoDelVarsIdx(h, -1, twice); }, TvoRetIndexSmall},
    };
    // One snapshot serves all the cases, since none of them may change the model.
    const Snapshot before = Snap(M());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), c.code);
        EXPECT_TRUE(Snap(M()) == before);
    }
    // With a count of 0 the null list is accepted, unlike the null list with count 1 above.
    EXPECT_EQ(TvoDelConsIdx(model_, 0, nullptr), TvoRetOk);
    EXPECT_TRUE(Snap(M()) == before);
}

TEST_P(DeleteTest, ListFormsNeedDistinctNamesTheOthersDoNot) {
    BuildFull(4, 2);
    // Constraints 0 and 2 now share the name c0.
    ASSERT_EQ(TvoSetNameConsI(model_, 2, "c0"), TvoRetOk);
    const Snapshot before = Snap(M());
    // A single index follows the rule for lists: it is refused even though constraint 3 is not one
    // of the two that share a name.
    EXPECT_EQ(TvoDelConsI(model_, 3), TvoRetNameDup);
    EXPECT_TRUE(Snap(M()) == before);
    EXPECT_TRUE(Has(L"Tarvo found a duplicate name : c0"));
    // The count removes constraint 3 and the range removes constraint 1. Former constraint 2 moves
    // to position 1 and keeps its name, so the duplicate is still there at the end.
    EXPECT_EQ(TvoDelCons(model_, 1), TvoRetOk);
    EXPECT_EQ(TvoDelConsFromTo(model_, 1, 2), TvoRetOk);
    EXPECT_EQ(ModelPeer::NumCons(M()), 2);
    EXPECT_EQ(NameOf(ModelPeer::ConsNames(M()), 1), L"c0");
}

INSTANTIATE_TEST_SUITE_P(DebugOffOn, DeleteTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace tvo

// The branching frame: construction over a worker, the children it appends, the strong-branching
// reset, the memory it accounts, and the host callback's two operations.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "branchselect/branchworkerfixture.h"
#include "memmanager/memalloc.h"
#include "support/testsupport.h"

namespace tvo {
namespace {

// Callers compare readings taken from the same Tools and never an absolute figure, so whatever the
// fixture has already booked in this category cancels out.
long long BranchBytes(Tools& tools) {
    return tools.GetMem()->GetMemAlloc().GetStats().GetCurBytes(MemStatMipBranch);
}

TEST(BranchFrameTest, ConstructionSizesAndWeightTable) {
    BranchWorkerData d(0, 5);
    Branch& b = *d.branch;
    const TvoVector<int>& counts = BranchTestPeer::SbCount(b);
    EXPECT_EQ(std::vector<int>(counts.begin(), counts.end()), std::vector<int>(5, 0));
    EXPECT_EQ(BranchTestPeer::SbPosDim(b), 5);
    EXPECT_EQ(b.GetUserBranchVar(), -1);
    EXPECT_EQ(b.GetNumBranchVars(), 0);
    EXPECT_EQ(BranchTestPeer::TightRowNormDown(b), 1.0);
    EXPECT_EQ(BranchTestPeer::TightRowNormUp(b), 1.0);

    // Spelled out instead of read from DefaultBranchWeights, so that a changed default shows here.
    // Position is the weight's index: entry 16, for example, is the 1e-05 of the light
    // fractionality term. Should kNumBranchWeights grow, the missing trailing entries would be
    // compared as 0.
    const double table[kNumBranchWeights] = {
        0,   1.0,  0.5,    0.1,   2e-05,  5e-05, 0.0003, 0.0006, 0.01,  1.2,   0.05,  0.05, 0.2,
        0.2, 0.02, 0.0001, 1e-05, 0.0005, 0.05,  0.05,   1.0,    0.002, 0.005, 0.003, 0,    0,
        0.5, 0.05, 0.05,   0,     0.3,    0.02,  0.0001, 0.5,    0.005, 0.5,   0};
    for (int k = 0; k < kNumBranchWeights; ++k) EXPECT_EQ(b.GetWeights()[k], table[k]) << "weight " << k;

    // Constraints and variables share one index range, so 3 rows and 4 columns need 3 + 4 = 7
    // entries. The case without rows above could not tell this from sizing by columns alone.
    BranchWorkerData withRows(3, 4);
    EXPECT_EQ(BranchTestPeer::SbCount(*withRows.branch).size(), 7u);
    EXPECT_EQ(BranchTestPeer::SbPosDim(*withRows.branch), 7);
}

TEST(BranchFrameTest, MemoryIsAccountedAndGivenBack) {
    BranchWorkerData d(2, 6);
    const long long without = BranchBytes(d.tools);
    // Held in an optional so that the frame can be destroyed while d.tools lives on to be read
    // once more.
    std::optional<Branch> b;
    b.emplace(d.tools, d.worker);
    const long long built = BranchBytes(d.tools);
    EXPECT_GT(built, without);
    b->AddBranchVar(2, TvoBndRa, TvoBndUp, true, 0.5, 0, 1, 0, 0, 3.0);
    EXPECT_GT(BranchBytes(d.tools), built);
    b.reset();
    EXPECT_EQ(BranchBytes(d.tools), without);
}

// Fails the first counted allocation, then the second, and so on until construction gets through.
// If building takes m allocations, passes 1 to m must throw and pass m + 1 succeeds.
TEST(BranchFrameTest, OutOfMemoryWhileBuildingLeavesNothingBehind) {
    BranchWorkerData d(2, 6);
    const long long without = BranchBytes(d.tools);
    std::optional<Branch> b;
    bool built = false;
    for (int k = 1; k < 50 && !built; ++k) {
        FailCountedAllocation(k);
        const int code = test::ExcCodeOf([&] { b.emplace(d.tools, d.worker); }, 0);
        // Disarmed before anything else runs: when building needs fewer than k allocations, the
        // pending failure would otherwise hit a later, unrelated one.
        FailCountedAllocation(0);
        if (code == 0) {
            built = true;
        } else {
            EXPECT_EQ(code, TvoRetSpace) << "allocation " << k;
            // A throwing emplace leaves the optional empty, so no destructor of b runs; parts
            // already built must have been released during unwinding.
            EXPECT_EQ(BranchBytes(d.tools), without);
        }
    }
    // Without this check, a loop that ran out at k = 49 would pass without ever having seen a
    // complete construction.
    EXPECT_TRUE(built);
}

TEST(BranchFrameTest, ChildrenKeepTheirOrderAndFields) {
    BranchWorkerData d(1, 3);
    Branch& b = *d.branch;
    b.AddBranchVar(2, TvoBndRa, TvoBndFx, true, 0.4, 0, 1, 0, 0, 5.0);
    const int idx[2] = {1, 3};
    const double xs[2] = {0.4, 0.6};
    const char oldKeys[2] = {TvoBndRa, TvoBndRa};
    const double los[2] = {0, 0};
    const double ups[2] = {1, 1};
    const char newKeys[2] = {TvoBndFx, TvoBndFx};
    const double fix[2] = {1, 0};
    // The array fix serves as both new lower and new upper bounds, so the first entry is fixed at
    // 1 and the second at 0. The checks below read a different entry from each.
    b.AddBranchVarList(2, 2, idx, xs, oldKeys, 0.4, 6.0, los, ups, newKeys, fix, fix, false);
    ASSERT_EQ(b.GetNumBranchVars(), 2);
    const BranchVar& single = b.GetBranchVar(0);
    EXPECT_FALSE(single.HasBranchList());
    EXPECT_EQ(single.GetVar(), 2);
    EXPECT_TRUE(single.IsDown());
    EXPECT_EQ(single.GetNewKey(), TvoBndFx);
    EXPECT_EQ(single.GetChildBound(), 5.0);
    const BranchVar& listed = b.GetBranchVar(1);
    ASSERT_TRUE(listed.HasBranchList());
    EXPECT_FALSE(listed.IsDown());
    EXPECT_EQ(listed.GetX(), 0.4);
    EXPECT_EQ(listed.GetChildBound(), 6.0);
    int n = 0;
    const int* v = nullptr;
    const double *x = nullptr, *lo = nullptr, *up = nullptr, *nlo = nullptr, *nup = nullptr;
    const char *ok = nullptr, *nk = nullptr;
    listed.GetBranchList(n, &v, &x, &ok, &lo, &up, &nk, &nlo, &nup);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(v[1], 3);
    EXPECT_EQ(nlo[0], 1.0);
    EXPECT_EQ(nup[1], 0.0);
}

TEST(BranchFrameTest, ResetStrongBranchEmptiesTheRecordsAndThePositionMap) {
    BranchWorkerData d(1, 4);
    Branch& b = *d.branch;
    SparseVector<int, false>& pos = BranchTestPeer::SbPos(b);
    pos.Add(2, 7);
    pos.Add(4, 9);
    BranchTestPeer::SbElems(b).push_back(StrongBranchElem{4, 0.5, 5, 5, 1, 2, 0, 1, 0, 0});
    b.ResetStrongBranch();
    EXPECT_TRUE(BranchTestPeer::SbElems(b).empty());
    EXPECT_EQ(pos.size_, 0);
    // A size of zero alone would not show that the indices were unmarked, so each one added is
    // looked up as well.
    EXPECT_FALSE(pos.IsInVec(2));
    EXPECT_FALSE(pos.IsInVec(4));
    b.ResetStrongBranch();  // an empty map stays empty
    EXPECT_EQ(pos.size_, 0);
}

// Candidates at positions 0..3 of the worker's list: a constraint and three variables.
void FillCandidates(BranchWorkerData& d) {
    // Needs a worker with two constraints: values below 2 are constraints, and variable j is
    // stored as 2 + j.
    d.fracVars.assign({1, 2 + 4, 2 + 0, 2 + 3});
    TvoVector<IdxPair<double>>& scores = BranchTestPeer::CandScores(*d.branch);
    // Each pair holds a position in fracVars, not a variable. The constraint gets the highest
    // score, 9.0, so it would lead the result if it were not skipped.
    scores.assign({{0, 9.0}, {1, 1.5}, {2, 3.0}, {3, 2.0}});
}

TEST(BranchFrameTest, CandidateScoresListVariablesBestFirstAndRepeat) {
    BranchWorkerData d(2, 5);
    FillCandidates(d);
    // The second pass repeats the call on the same frame, so a call that used up or spoiled the
    // stored scores would fail here.
    for (int call = 0; call < 2; ++call) {
        int num = -1;
        std::vector<int> vars(5, -7);
        std::vector<double> scores(5, -7.0);
        d.branch->GetCandidateScores(&num, vars.data(), scores.data());
        ASSERT_EQ(num, 3);
        EXPECT_EQ(std::vector<int>(vars.begin(), vars.begin() + 3), (std::vector<int>{0, 3, 4}));
        EXPECT_EQ(std::vector<double>(scores.begin(), scores.begin() + 3),
                  (std::vector<double>{3.0, 2.0, 1.5}));
        EXPECT_EQ(vars[3], -7);  // nothing beyond the count is written
    }
}

TEST(BranchFrameTest, CandidatesThatAreAllConstraintsGiveNone) {
    BranchWorkerData d(3, 2);
    d.fracVars.assign({0, 2});
    BranchTestPeer::CandScores(*d.branch).assign({{0, 1.0}, {1, 2.0}});
    // Starts at -1 so that the expected 0 must have been written by the call.
    int num = -1;
    int vars[2] = {-7, -7};
    double scores[2] = {0, 0};
    d.branch->GetCandidateScores(&num, vars, scores);
    EXPECT_EQ(num, 0);
    EXPECT_EQ(vars[0], -7);
}

TEST(BranchFrameTest, UserChoiceKeepsTheLastAndStaysInItsWorker) {
    BranchWorkerData a(1, 4);
    BranchWorkerData other(1, 4);
    a.branch->SetUserBranchVar(2);
    a.branch->SetUserBranchVar(3);
    EXPECT_EQ(a.branch->GetUserBranchVar(), 3);
    EXPECT_EQ(other.branch->GetUserBranchVar(), -1);
}

}  // namespace
}  // namespace tvo

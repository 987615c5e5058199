// Renumbering of both selectors after a refactorization: basic values, row ids, weights, heap and
// list positions move together, and the lists keep their order.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "rowselectortestsupport.h"
#include "simplex/dual/rowselectorcommon.h"
#include "smartptr/smartptr.h"

namespace tvo {
namespace {

using namespace rowselecttest;

// The fixture holds no state. It lets the suite below run its test bodies once for each selector
// type in AllSelectors, with TypeParam naming the type.
template <class S>
class RowReOrderTest : public ::testing::Test {};
TYPED_TEST_SUITE(RowReOrderTest, AllSelectors);

// Copies the selector's arrays, calls ReOrder and compares by the rule that perm[p] is the new
// position of what stood at p. Under the cyclic shift, for example, the value from position 5 must
// turn up at position 0.
TYPED_TEST(RowReOrderTest, ValuesIdsWeightsAndCandidatesMoveTogether) {
    typedef typename SelectorTraits<TypeParam>::Real R;
    const int m = 6;
    // Equal bounds in every row make a value's feasibility independent of its position, so a move
    // alone can neither add nor drop a candidate.
    std::vector<TestItem> rows(m, Item(TvoBndLo, 0, 1e30));
    const R tol = static_cast<R>(1e-9);
    const std::vector<std::vector<int>> perms = {
        {0, 1, 2, 3, 4, 5},  // identity
        {0, 3, 2, 1, 4, 5},  // a swap of 1 and 3
        {1, 2, 3, 4, 5, 0},  // a cyclic shift
    };
    for (const std::vector<int>& perm : perms) {
        SCOPED_TRACE(::testing::Message() << "perm starting " << perm[0] << perm[1] << perm[2]);
        SelectorBed<R> bed(rows, {}, {});
        for (int p = 0; p < m; ++p)
            bed.prob.sol->ModifyXb()[p] = static_cast<R>(p % 2 ? -p : p);  // 1, 3, 5 below
        auto sel = bed.template Make<TypeParam>();
        sel->InitSelector();
        // The violations are far above 1000 tol, so a merit is the violation over the square root
        // of the weight. Positions 1, 3 and 5 get about 0.82, 1.90 and 2.67, distinct keys with
        // position 5 on top of the heap.
        for (int p = 0; p < m; ++p) Peer::Weights(*sel)[p] = 1 + 0.5L * p;
        sel->RecalcQueue(tol);
        ASSERT_EQ(sel->GetNumberPrimalInf(), 3);
        Peer::LastSelected(*sel) = 3;
        if constexpr (!SelectorTraits<TypeParam>::kSteep) {
            // Listing 4 before 1 makes the order visible: a move that sorted the list would fail
            // the checks on items_[0] and items_[1] below.
            rowselect::ListPosition(Peer::Changed(*sel), 4);
            rowselect::ListPosition(Peer::Changed(*sel), 1);
        }
        std::vector<R> xb(bed.prob.sol->GetXb(), bed.prob.sol->GetXb() + m);
        std::vector<long double> weights(sel->GetWeights(), sel->GetWeights() + m);
        auto& list = Peer::Candidates(*sel);
        // A copy of the entries from before the move; list itself is a reference and shows the
        // state after it.
        std::vector<IdxPair<R>> entries(list.items_, list.items_ + list.size_);

        sel->ReOrder(perm.data());

        for (int p = 0; p < m; ++p) {
            EXPECT_EQ(bed.Xb(perm[p]), xb[p]);
            EXPECT_EQ(sel->GetWeights()[perm[p]], weights[p]);
            // Row ids start as the identity, so after the move the id found at perm[p] must be p.
            EXPECT_EQ(Peer::RowIds(*sel)[perm[p]], p);
        }
        ASSERT_EQ(list.size_, 3);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(list.items_[k].idx, perm[entries[k].idx]);
            // Exact equality, because a merit travels with its position and is not computed
            // afresh.
            EXPECT_EQ(list.items_[k].val, entries[k].val);
            EXPECT_EQ(list.InVec(perm[entries[k].idx]), k);
        }
        // The last selected position is left as it is, not mapped through perm: under the swap,
        // old position 3 is at 1 while this still reads 3.
        EXPECT_EQ(Peer::LastSelected(*sel), 3);
        if constexpr (SelectorTraits<TypeParam>::kSteep) {
            auto& heap = Peer::Heap(*sel);
            EXPECT_EQ(heap.Size(), 3);
            for (const auto& e : entries) EXPECT_TRUE(heap.Contains(perm[e.idx]));
            int top;
            long double key;
            heap.Top(top, key);
            EXPECT_EQ(top, perm[5]);  // the largest violation, 5, at the largest weight
            // The heap hands its key out in long double and the list stores R, hence the cast
            // before comparing.
            EXPECT_EQ(static_cast<R>(key), entries[2].val);
        } else {
            IntVector& changed = Peer::Changed(*sel);
            ASSERT_EQ(changed.size_, 2);
            EXPECT_EQ(changed.items_[0], perm[4]);
            EXPECT_EQ(changed.items_[1], perm[1]);
            EXPECT_TRUE(rowselect::PositionListed(changed, perm[1]));
            EXPECT_FALSE(rowselect::PositionListed(changed, perm[2]));
        }

        // Later updates find the candidates at their new positions.
        bed.prob.sol->ModifyXb()[perm[3]] = 0;
        // The value 0 lies exactly on the bound, so the update must remove the candidate. It can
        // do so only if the list's lookup by position was renumbered along with the entries.
        sel->UpdateXbI(perm[3], tol);
        EXPECT_EQ(sel->GetNumberPrimalInf(), 2);
        EXPECT_LT(list.InVec(perm[3]), 0);
        // Building the queue from scratch must agree with the list that was moved and then
        // updated.
        sel->RecalcQueue(tol);
        EXPECT_EQ(sel->GetNumberPrimalInf(), 2);
        if constexpr (SelectorTraits<TypeParam>::kSteep) {
            EXPECT_EQ(Peer::Heap(*sel).Size(), 2);
        }
    }
}

// The weights and row ids stay the selector's own across moves: row vectors of the pool taken and
// overwritten between two moves (as the solves do between refactorizations) leave them as they
// are, and a move and its inverse give back the starting arrays.
TYPED_TEST(RowReOrderTest, WeightsAndIdsSurviveRepeatedMovesAndPoolUse) {
    typedef typename SelectorTraits<TypeParam>::Real R;
    const int m = 5;
    std::vector<TestItem> rows(m, Item(TvoBndLo, 0, 1e30));
    // One cycle through all five positions, 0 to 2 to 4 to 3 to 1 and back to 0, so no entry stays
    // in place and a skipped one shows.
    const std::vector<int> perm = {2, 0, 4, 1, 3};
    std::vector<int> inverse(m);
    for (int p = 0; p < m; ++p) inverse[perm[p]] = p;
    SelectorBed<R> bed(rows, {}, {});
    auto sel = bed.template Make<TypeParam>();
    sel->InitSelector();
    for (int p = 0; p < m; ++p) Peer::Weights(*sel)[p] = 2 + 0.25L * p;
    sel->RecalcQueue(static_cast<R>(1e-9));
    const std::vector<long double> weights(sel->GetWeights(), sel->GetWeights() + m);
    // Two vectors of each type are held at once, so that the second request cannot be served with
    // the first vector. If a selector array were still one the pool hands out, the -7 would appear
    // in the checks after the call.
    auto overwritePool = [&bed] {
        SmartPtrPool<long double> w1(&bed.prob.tools, 0, __FILE__, __LINE__);
        SmartPtrPool<long double> w2(&bed.prob.tools, 0, __FILE__, __LINE__);
        SmartPtrPool<int> i1(&bed.prob.tools, 0, __FILE__, __LINE__);
        SmartPtrPool<int> i2(&bed.prob.tools, 0, __FILE__, __LINE__);
        for (int p = 0; p < m; ++p) {
            w1.GetPtr()[p] = w2.GetPtr()[p] = -7;
            i1.GetPtr()[p] = i2.GetPtr()[p] = -7;
        }
    };

    sel->ReOrder(perm.data());
    overwritePool();
    for (int p = 0; p < m; ++p) {
        EXPECT_EQ(sel->GetWeights()[perm[p]], weights[p]);
        EXPECT_EQ(Peer::RowIds(*sel)[perm[p]], p);
    }
    sel->ReOrder(perm.data());
    overwritePool();
    for (int p = 0; p < m; ++p) {
        // After two moves the entry from p stands at perm[perm[p]]; for p = 0 that is position 4.
        EXPECT_EQ(sel->GetWeights()[perm[perm[p]]], weights[p]);
        EXPECT_EQ(Peer::RowIds(*sel)[perm[perm[p]]], p);
    }
    // Two inverse moves undo the two forward ones, so the arrays are compared at their original
    // positions.
    sel->ReOrder(inverse.data());
    sel->ReOrder(inverse.data());
    overwritePool();
    for (int p = 0; p < m; ++p) {
        EXPECT_EQ(sel->GetWeights()[p], weights[p]);
        EXPECT_EQ(Peer::RowIds(*sel)[p], p);
    }
}

// Without rows nothing is taken and every pass is empty.
TYPED_TEST(RowReOrderTest, NoRows) {
    typedef typename SelectorTraits<TypeParam>::Real R;
    SelectorBed<R> bed({}, {Item(TvoBndLo, 0, 1)}, {TestCol{}});
    auto sel = bed.template Make<TypeParam>();
    sel->InitSelector();
    sel->RecalcQueue(1e-9);
    EXPECT_EQ(sel->GetNumberPrimalInf(), 0);
    EXPECT_EQ(sel->SelectRow(), -1);
    // With no rows there is no entry of the permutation to read, so a null pointer is accepted.
    sel->ReOrder(nullptr);
    EXPECT_EQ(sel->GetNumberPrimalInf(), 0);
}

// The debug print of the steepest-edge selector: the view's bound lines, then the solution's.
TEST(RowSelectorDisplay, ItemAsViewAndSolutionSeeIt) {
    // The row has both bounds while the column has only a lower one, which is what decides whether
    // the upper bound line is expected.
    SelectorBed<double> bed({Item(TvoBndRa, -1, 2)}, {Item(TvoBndLo, 0, 1e30, 3)}, {TestCol{{0, 1.0}}});
    auto sel = bed.Make<SelectSteepesteEdge<double>>();
    sel->InitSelector();
    // Clearing the log before each print leaves one item's text in each string.
    bed.prob.log.clear();
    sel->DisplayConsI(0);
    const std::wstring cons = bed.prob.log;
    bed.prob.log.clear();
    sel->DisplayVarsI(0);
    const std::wstring vars = bed.prob.log;
    for (const wchar_t* text : {L" Bound number   : ", L" --Lo           : ", L" --Up           : ",
                                L" Constraint", L" --ks", L" --xs"})
        EXPECT_NE(cons.find(text), std::wstring::npos) << cons;
    for (const wchar_t* text :
         {L" Bound number   : ", L" --Lo           : ", L" Variable", L" --kx", L" --rc"})
        EXPECT_NE(vars.find(text), std::wstring::npos) << vars;
    EXPECT_EQ(vars.find(L" --Up           : "), std::wstring::npos) << vars;
}

}  // namespace
}  // namespace tvo

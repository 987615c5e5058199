/*
 * Checks PermuteProblem, which puts the constraints and variables of a problem into new orders,
 * moves the solution along and rebuilds the basis head. The fixture holds row data, column data, a
 * matrix, its transposed copy and a solution, and PermuteProblem changes them in place. A test
 * therefore copies what it wants to compare, calls Permute and reads the members back. The
 * matrices need no copy, because Coef recomputes their original entries.
 */
#include "tools/permute.h"

#include <gtest/gtest.h>

#include <vector>

#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {
namespace {

// Entry i is the old index of the item that ends up at position i. The allocator draws from a
// Tools memory manager, so MakeOrder converts the plain vectors the tests write.
typedef std::vector<int, MemStl<int>> Order;

constexpr int kM = 4;
constexpr int kN = 5;

// A problem of 4 constraints and 5 variables whose every field is distinct per item.
class PermuteTest : public ::testing::Test {
protected:
    PermuteTest()
        : rows_(tools_, MemStatRowColData),
          cols_(tools_, MemStatRowColData),
          matrix_(tools_, MemStatMatrix),
          transposed_(tools_, MemStatMatrix),
          sol_(&tools_) {
        Fill(rows_, kM, 0);
        Fill(cols_, kN, 100);
        // The constraint matrix, and its transposed copy with the variables as rows.
        matrix_.ApiAppendEmptyCons(kM);
        for (int j = 0; j < kN; ++j) {
            // Variable j enters constraints j % 4 and (j + 1) % 4, so variable 3 has the indices 3
            // and 0, in falling order, and variable 4 uses constraints 0 and 1 just as variable 0
            // does.
            const int idx[2] = {j % kM, (j + 1) % kM};
            const double val[2] = {Coef(j % kM, j), Coef((j + 1) % kM, j)};
            matrix_.ApiAppendVar(2, idx, val);
        }
        transposed_.ApiAppendEmptyCons(kN);
        for (int i = 0; i < kM; ++i) {
            std::vector<int> idx;
            std::vector<double> val;
            for (int j = 0; j < kN; ++j) {
                // Zeros must stay out, as ExpectMatrices compares the stored entry count with the
                // number of nonzero coefficients. Constraint 0 keeps variables 0, 3 and 4.
                if (Coef(i, j) == 0.0) continue;
                idx.push_back(j);
                val.push_back(Coef(i, j));
            }
            transposed_.ApiAppendVar(static_cast<int>(idx.size()), idx.data(), val.data());
        }
        sol_.ExpandCons(kM);
        sol_.ExpandVars(kN);
        for (int i = 0; i < kM; ++i) {
            sol_.ModifyDualCons()[i] = 1.0 + i;
            sol_.ModifyY()[i] = 2.0 + i;
            sol_.ModifyXs()[i] = 3.0 + i;
            // A marker that the rebuild has to overwrite: the identity test expects 0.0 here
            // afterwards.
            sol_.ModifyXb()[i] = 9.0;
        }
        for (int j = 0; j < kN; ++j) {
            sol_.ModifyRc()[j] = 10.0 + j;
            sol_.ModifyXx()[j] = 20.0 + j;
        }
        SetKeys({TvoStaBa, TvoStaLo, TvoStaLo, TvoStaUp}, {TvoStaLo, TvoStaBa, TvoStaLo, TvoStaLo, TvoStaUp});
        sol_.SetSolStatus(TvoSolStatOpt);
    }

    // Constraint i, variable j of the original problem: two entries per variable.
    static double Coef(int i, int j) {
        if (i == j % kM) return 1.0 + j;
        if (i == (j + 1) % kM) return -2.0 - j;
        return 0.0;
    }

    // The numbers follow from shift and i, so a misplaced one shows where it came from. Item 2
    // gets objective 12 and bounds -3 and 52 as a row, but 112, 97 and 152 as a column. count may
    // be at most 5, the length of types and keys.
    static void Fill(RowColData& table, int count, int shift) {
        const TvoVarType types[] = {TvoVarTypeCont, TvoVarTypeInt, TvoVarTypeCont, TvoVarTypeInt,
                                    TvoVarTypeCont};
        const TvoBoundKey keys[] = {TvoBndLo, TvoBndUp, TvoBndRa, TvoBndFr, TvoBndFx};
        std::vector<double> obj, lo, up, weights;
        for (int i = 0; i < count; ++i) {
            obj.push_back(shift + 10.0 + i);
            lo.push_back(shift - 1.0 - i);
            up.push_back(shift + 50.0 + i);
            weights.push_back(shift + 0.5 + i);
        }
        table.Expand(count, types, keys, obj.data(), lo.data(), up.data(), weights.data());
    }

    // ks needs at least kM entries and kx at least kN, as both are indexed without a check.
    void SetKeys(const std::vector<TvoStatusKey>& ks, const std::vector<TvoStatusKey>& kx) {
        for (int i = 0; i < kM; ++i) sol_.ModifyKs()[i] = static_cast<char>(ks[i]);
        for (int j = 0; j < kN; ++j) sol_.ModifyKx()[j] = static_cast<char>(kx[j]);
    }

    Order MakeOrder(const std::vector<int>& order) {
        Order o(order.begin(), order.end(), MemStl<int>(&tools_.GetMem()->GetMemAlloc(), MemStatOther));
        return o;
    }

    // mk and nk count the leading items of the new orders that enter the matrices and the basis
    // head; row data, column data and solution vectors stay at full size. Tests that look for
    // reordered or cut matrices pass keepMatrices as false.
    void Permute(const std::vector<int>& rowOrder, const std::vector<int>& colOrder, int mk, int nk,
                 bool keepMatrices = true) {
        PermuteProblem(tools_, MakeOrder(rowOrder), MakeOrder(colOrder), kM, kN, mk, nk, rows_, cols_,
                       matrix_, transposed_, sol_, keepMatrices);
    }

    // Both matrices hold exactly the original entries of the leading mk constraints and nk
    // variables in the new order.
    void ExpectMatrices(const std::vector<int>& rowOrder, const std::vector<int>& colOrder, int mk, int nk) {
        // The sizes come first because the loops below index by mk and nk. A failed ASSERT leaves
        // just this helper, and the calling test runs on.
        ASSERT_EQ(matrix_.GetCons(), mk);
        ASSERT_EQ(matrix_.GetVars(), nk);
        ASSERT_EQ(transposed_.GetCons(), nk);
        ASSERT_EQ(transposed_.GetVars(), mk);
        long long nz = 0;
        for (int r = 0; r < mk; ++r) {
            for (int c = 0; c < nk; ++c) {
                // Position (r, c) must show the original entry at the old indices. With rows {2,
                // 0, 3, 1} and columns {4, 1, 0, 3, 2}, position (0, 1) is Coef(2, 1) = -3.
                const double expected = Coef(rowOrder[r], colOrder[c]);
                nz += expected != 0.0;
                EXPECT_EQ(matrix_.GetCoef(r, c), expected) << r << " " << c;
                EXPECT_EQ(transposed_.GetCoef(c, r), expected) << r << " " << c;
            }
        }
        // Catches surplus stored entries, such as explicit zeros, that the loop cannot see. The
        // orders above cut to 2 by 3 leave three entries: -3, 5 and 1.
        EXPECT_EQ(matrix_.ApiGetNz(), nz);
        EXPECT_EQ(transposed_.ApiGetNz(), nz);
    }

    static void ExpectItemsMoved(const RowColData& before, const RowColData& after,
                                 const std::vector<int>& order) {
        ASSERT_EQ(after.n_, before.n_);
        for (int i = 0; i < after.n_; ++i) {
            const int o = order[i];
            EXPECT_EQ(after.GetTypes()[i], before.GetTypes()[o]) << i;
            EXPECT_EQ(after.GetKeys()[i], before.GetKeys()[o]) << i;
            EXPECT_EQ(after.GetObj()[i], before.GetObj()[o]) << i;
            EXPECT_EQ(after.GetLos()[i], before.GetLos()[o]) << i;
            EXPECT_EQ(after.GetUps()[i], before.GetUps()[o]) << i;
            EXPECT_EQ(after.GetBranchWeights()[i], before.GetBranchWeights()[o]) << i;
            // The elements carry key, c, lo and up as well, so a move of the plain arrays alone
            // would fail here.
            const RowColElem& e = after.GetElems()[i];
            const RowColElem& f = before.GetElems()[o];
            EXPECT_EQ(e.key, f.key) << i;
            EXPECT_EQ(e.c, f.c) << i;
            EXPECT_EQ(e.lo, f.lo) << i;
            EXPECT_EQ(e.up, f.up) << i;
        }
    }

    std::vector<int> Head() const { return std::vector<int>(sol_.GetBasisHead(), sol_.GetBasisHead() + kM); }

    // Declared first because the members below take it in their constructors; it is therefore also
    // destroyed last.
    Tools tools_{nullptr};
    RowColData rows_;
    RowColData cols_;
    Matrix matrix_;
    Matrix transposed_;
    Sol<double> sol_;
};

TEST_F(PermuteTest, IdentityKeepsEverythingAndRebuildsTheBasisHead) {
    const RowColData rowsBefore(rows_), colsBefore(cols_);
    const std::vector<int> rowId = {0, 1, 2, 3}, colId = {0, 1, 2, 3, 4};
    Permute(rowId, colId, kM, kN);

    ExpectItemsMoved(rowsBefore, rows_, rowId);
    ExpectItemsMoved(colsBefore, cols_, colId);
    ExpectMatrices(rowId, colId, kM, kN);
    // Basic constraint 0, then basic variable 1 as m + 1; the other positions keep their slack.
    EXPECT_EQ(Head(), (std::vector<int>{0, 5, 2, 3}));
    for (int i = 0; i < kM; ++i) EXPECT_EQ(sol_.GetXb()[i], 0.0);
    EXPECT_TRUE(sol_.IsDefined());
    EXPECT_EQ(sol_.GetSolStatus(), TvoSolStatOpt);
}

TEST_F(PermuteTest, ItemsAndSolutionFollowTheOrders) {
    const RowColData rowsBefore(rows_), colsBefore(cols_);
    // Taken before SetKeys, this copy supplies the values to compare; keysBefore, taken after it,
    // supplies the status keys.
    const Sol<double> solBefore(sol_);
    const std::vector<int> rowOrder = {2, 0, 3, 1}, colOrder = {4, 1, 0, 3, 2};
    SetKeys({TvoStaBa, TvoStaBa, TvoStaLo, TvoStaBa}, {TvoStaBa, TvoStaLo, TvoStaUp, TvoStaLo, TvoStaBa});
    sol_.SetSolStatus(TvoSolStatOpt);  // writing keys made it unknown
    const Sol<double> keysBefore(sol_);
    Permute(rowOrder, colOrder, 2, 3);

    ExpectItemsMoved(rowsBefore, rows_, rowOrder);
    ExpectItemsMoved(colsBefore, cols_, colOrder);
    ASSERT_EQ(sol_.GetNumCons(), kM);
    ASSERT_EQ(sol_.GetNumVars(), kN);
    for (int i = 0; i < kM; ++i) {
        const int o = rowOrder[i];
        EXPECT_EQ(sol_.GetKs()[i], keysBefore.GetKs()[o]);
        EXPECT_EQ(sol_.GetDualCons()[i], solBefore.GetDualCons()[o]);
        EXPECT_EQ(sol_.GetY()[i], solBefore.GetY()[o]);
        EXPECT_EQ(sol_.GetXs()[i], solBefore.GetXs()[o]);
    }
    for (int j = 0; j < kN; ++j) {
        const int o = colOrder[j];
        EXPECT_EQ(sol_.GetKx()[j], keysBefore.GetKx()[o]);
        EXPECT_EQ(sol_.GetRc()[j], solBefore.GetRc()[o]);
        EXPECT_EQ(sol_.GetXx()[j], solBefore.GetXx()[o]);
    }
    // New keys: constraints Lo Ba Ba Ba, variables Ba Lo Ba Lo Up. Only the first 2 constraints
    // and 3 variables may enter: constraint 1, then variables 0 and 2 as 2 + j.
    EXPECT_EQ(Head(), (std::vector<int>{1, 2, 4, 3}));
    EXPECT_EQ(sol_.GetSolStatus(), TvoSolStatOpt);
}

TEST_F(PermuteTest, MatricesAreCutToTheKeptItemsInTheNewOrder) {
    const std::vector<int> rowId = {0, 1, 2, 3}, colId = {0, 1, 2, 3, 4};
    // The identity leaves the items where they were, so Coef still describes the data and the
    // second call can be checked against its own orders alone.
    Permute(rowId, colId, kM, kN, false);
    ExpectMatrices(rowId, colId, kM, kN);

    const std::vector<int> rowOrder = {2, 0, 3, 1}, colOrder = {4, 1, 0, 3, 2};
    Permute(rowOrder, colOrder, 2, 3, false);
    ExpectMatrices(rowOrder, colOrder, 2, 3);
}

TEST_F(PermuteTest, NothingKeptEmptiesTheMatrices) {
    Permute({3, 2, 1, 0}, {0, 1, 2, 3, 4}, 0, 0, false);
    EXPECT_EQ(matrix_.GetCons(), 0);
    EXPECT_EQ(matrix_.GetVars(), 0);
    EXPECT_EQ(transposed_.GetCons(), 0);
    EXPECT_EQ(transposed_.GetVars(), 0);
}

TEST_F(PermuteTest, PendingMatrixChangesAreKept) {
    // The entry of constraint 1 and variable 0 goes from -2 to 7.5 in both copies, with the
    // indices swapped for the transposed one. Exchanging constraints 0 and 1 then brings it to
    // position (0, 0).
    matrix_.ApiSetIJ(1, 0, 7.5, true);
    transposed_.ApiSetIJ(0, 1, 7.5, true);
    Permute({1, 0, 2, 3}, {0, 1, 2, 3, 4}, kM, kN, false);
    EXPECT_EQ(matrix_.GetCoef(0, 0), 7.5);
    EXPECT_EQ(transposed_.GetCoef(0, 0), 7.5);
}

TEST_F(PermuteTest, NothingKeptLeavesTheSlacks) {
    Permute({3, 2, 1, 0}, {0, 1, 2, 3, 4}, 0, 0);
    EXPECT_EQ(Head(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(rows_.n_, kM);
    EXPECT_EQ(cols_.n_, kN);
    // Solution values move even with nothing kept: position 0 takes constraint 3, whose value was
    // 3.0 + 3.
    EXPECT_EQ(sol_.GetXs()[0], 6.0);
}

TEST_F(PermuteTest, AtMostMBasicItemsEnterTheHead) {
    SetKeys({TvoStaBa, TvoStaLo, TvoStaLo, TvoStaLo}, {TvoStaBa, TvoStaBa, TvoStaBa, TvoStaBa, TvoStaBa});
    Permute({0, 1, 2, 3}, {0, 1, 2, 3, 4}, kM, kN);
    // Constraint 0, then variables 0, 1 and 2 as m + j; variables 3 and 4 find no position.
    EXPECT_EQ(Head(), (std::vector<int>{0, 4, 5, 6}));
}

TEST_F(PermuteTest, StatusIsKept) {
    for (TvoSolStatus status : {TvoSolStatUnk, TvoSolStatPrimInf, TvoSolStatIntFeas}) {
        sol_.SetSolStatus(status);
        Permute({1, 0, 2, 3}, {0, 1, 2, 4, 3}, kM, kN);
        EXPECT_EQ(sol_.GetSolStatus(), status);
        EXPECT_TRUE(sol_.IsDefined());
        // The ray pointer must be set for TvoSolStatPrimInf and null for the other two statuses.
        EXPECT_EQ(sol_.GetRayCons1() != nullptr, status == TvoSolStatPrimInf);
    }
}

#ifndef NDEBUG
// The orders are the callers' promise; debug builds hold them to it before anything changes.
TEST_F(PermuteTest, DebugBuildsRefuseAnOrderThatIsNoPermutation) {
    const RowColData rowsBefore(rows_);
    // One order repeats 1 and lacks 2, one names 4 although indices end at 3, and one has three
    // entries for four constraints.
    const std::vector<int> bad[] = {{0, 1, 1, 3}, {0, 1, 2, 4}, {0, 1, 2}};
    for (const std::vector<int>& order : bad) {
        try {
            Permute(order, {0, 1, 2, 3, 4}, kM, kN);
            ADD_FAILURE() << "accepted";
        } catch (const Exc& e) {
            EXPECT_EQ(e.code_, TvoRetPosBug);
        }
    }
    // Runs after all three refusals, so a call that moved rows before throwing would show here.
    ExpectItemsMoved(rowsBefore, rows_, {0, 1, 2, 3});
}
#endif

}  // namespace
}  // namespace tvo

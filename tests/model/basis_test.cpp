// Basis factor set-up, head and condition queries, and the basis solves.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <vector>

#include "model_testutil.h"

namespace tvo {
namespace {

// Two constraints over three variables:
//   row 0: 2 x0 + 1 x1 + 4 x2
//   row 1: 1 x0 + 3 x1 + 1 x2
// x2's column is twice x0's in row 0 only, so {x0, x2} is a valid basis as well.
class BasisTest : public ModelTest {
protected:
    // Builds the rows first, without entries (nz is 0, so idx and col0_ are only placeholders),
    // and lets each variable bring its column. With m = 2 the items number 0 and 1 for the slacks
    // and 2, 3, 4 for x0, x1, x2. The tests rely on that numbering in heads and in Column().
    void SetUp() override {
        ModelTest::SetUp();
        const TvoBoundKey keys[2] = {TvoBndLo, TvoBndUp};
        const double lo[2] = {1, -1e30};
        const double up[2] = {1e30, 8};
        const int idx[2] = {0, 1};
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(TvoAddCon(model_, keys[i], lo[i], up[i], 0, idx, col0_), TvoRetOk);
        ASSERT_EQ(TvoAddVar(model_, 1, TvoBndRa, 0, 5, 2, idx, col0_), TvoRetOk);
        ASSERT_EQ(TvoAddVar(model_, 1, TvoBndLo, 0, 1e30, 2, idx, col1_), TvoRetOk);
        ASSERT_EQ(TvoAddVar(model_, 1, TvoBndFr, -1e30, 1e30, 2, idx, col2_), TvoRetOk);
    }

    // A reference to the model's own solution, so the tests can set keys and head entries
    // directly, without a call of the public interface in between.
    Sol<double>& S() { return ModelPeer::GetSol(M()); }

    // Every constraint basic, every variable at a bound, head 0 .. m-1.
    void SetSlackBasis() {
        S().SetDefaultSolution(ModelPeer::ConsData(M()), ModelPeer::VarsData(M()));
        // InitBasisSolves and GetBasisHead refuse a solution that is not marked as defined, so the
        // default values alone would not be enough.
        S().SetDefined();
    }
    // Keys as given (constraints first), the head left as the slack basis had it.
    void SetKeys(std::vector<int> keys) {
        // Resets the head to the two slacks, so the new keys usually disagree with it and
        // InitBasisSolves has to reconcile the two.
        SetSlackBasis();
        char* ks = S().ModifyKs();
        char* kx = S().ModifyKx();
        for (int i = 0; i < 2; ++i) ks[i] = static_cast<char>(keys[i]);
        for (int j = 0; j < 3; ++j) kx[j] = static_cast<char>(keys[2 + j]);
    }
    std::vector<int> Head() {
        // Starts at -1, which is no item number, so a failed query cannot pass for a valid head.
        std::vector<int> head(2, -1);
        EXPECT_EQ(TvoGetBasisHead(model_, head.data()), TvoRetOk);
        return head;
    }
    // Sparse results as a map index -> value.
    static std::map<int, double> AsMap(int nz, const int* idx, const double* val) {
        // A repeated index would overwrite its earlier value and shrink the map; callers compare
        // size() with the expected count to notice that.
        std::map<int, double> out;
        for (int e = 0; e < nz; ++e) out[idx[e]] = val[e];
        return out;
    }
    const double* Column(int item) const {
        // A slack's column is the negative unit vector of its row. That sign is why solves with
        // the slack basis negate the right-hand side.
        static const double slack[2][2] = {{-1, 0}, {0, -1}};
        if (item < 2) return slack[item];
        return item == 2 ? col0_ : item == 3 ? col1_ : col2_;
    }

    const double col0_[2] = {2, 1};
    const double col1_[2] = {1, 3};
    const double col2_[2] = {4, 1};
};

TEST_F(BasisTest, WithoutSolutionEveryQueryIsRefused) {
    double cond = 0;
    EXPECT_EQ(TvoGetBasisCond(model_, &cond), TvoRetBasisSolvesNotInitialized);
    // The condition query reports its refusal by return code alone, while InitBasisSolves and
    // GetBasisHead below also log a message naming the call.
    EXPECT_FALSE(Has(L"No solution defined"));  // only the error report
    int nz = 0;
    int idx[2];
    double val[2] = {1, 1};
    EXPECT_EQ(TvoSolveFtran(model_, &nz, idx, val), TvoRetBasisSolvesNotInitialized);
    EXPECT_EQ(TvoSolveBtran(model_, &nz, idx, val), TvoRetBasisSolvesNotInitialized);
    EXPECT_EQ(TvoSolveFtranDense(model_, val), TvoRetBasisSolvesNotInitialized);
    EXPECT_EQ(TvoSolveBtranDense(model_, val), TvoRetBasisSolvesNotInitialized);
    EXPECT_EQ(val[0], 1);  // a refused dense solve leaves its vector alone

    EXPECT_EQ(TvoInitBasisSolves(model_), TvoRetBasisSolvesNotInitialized);
    EXPECT_TRUE(Has(L"No solution defined in call to InitBasisSolves"));
    int head[2];
    // The head query has its own code for the same missing solution, unlike the condition query
    // and the solves.
    EXPECT_EQ(TvoGetBasisHead(model_, head), TvoRetWrongBasisHead);
    EXPECT_TRUE(Has(L"No solution defined in call to GetBasisHead"));
    EXPECT_FALSE(ModelPeer::Cleared(M()));
}

// With only slacks basic, B has the columns -e(head[k]). The forward solve B x = b gives x[k] =
// -b[head[k]], indexed by basis position; the backward solve B'y = c gives y[head[k]] = -c[k],
// indexed by row. For b = (3, -7), head {0, 1} gives x = (-3, 7) and head {1, 0} gives (7, -3).
TEST_F(BasisTest, SlackBasisSolvesGiveNegatedRightHandSides) {
    SetSlackBasis();
    ASSERT_EQ(TvoInitBasisSolves(model_), TvoRetOk);
    EXPECT_FALSE(Has(L"basis variables"));
    const std::vector<int> head = Head();
    // The set-up may order the head as it likes, so only the set of items is compared, and later
    // checks go through head[k].
    std::vector<int> sorted = head;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1}));
    double cond = 0;
    ASSERT_EQ(TvoGetBasisCond(model_, &cond), TvoRetOk);
    // Exact comparison is fine here: B and its inverse are both the negated identity up to the
    // order of columns.
    EXPECT_EQ(cond, 1.0);

    const double b[2] = {3, -7};
    int nz = 2;
    int idx[2] = {0, 1};
    double val[2] = {b[0], b[1]};
    ASSERT_EQ(TvoSolveFtran(model_, &nz, idx, val), TvoRetOk);
    std::map<int, double> x = AsMap(nz, idx, val);
    ASSERT_EQ(x.size(), 2u);
    for (int k = 0; k < 2; ++k) EXPECT_DOUBLE_EQ(x[k], -b[head[k]]);

    const double c[2] = {5, 0.5};
    nz = 2;
    // The same vector c with its entries listed in reverse: sparse input need not be sorted by
    // index.
    idx[0] = 1;
    idx[1] = 0;
    val[0] = c[1];
    val[1] = c[0];
    ASSERT_EQ(TvoSolveBtran(model_, &nz, idx, val), TvoRetOk);
    std::map<int, double> y = AsMap(nz, idx, val);
    ASSERT_EQ(y.size(), 2u);
    for (int k = 0; k < 2; ++k) EXPECT_DOUBLE_EQ(y[head[k]], -c[k]);

    double dense[2] = {b[0], b[1]};
    ASSERT_EQ(TvoSolveFtranDense(model_, dense), TvoRetOk);
    for (int k = 0; k < 2; ++k) EXPECT_DOUBLE_EQ(dense[k], -b[head[k]]);
    dense[0] = c[0];
    dense[1] = c[1];
    ASSERT_EQ(TvoSolveBtranDense(model_, dense), TvoRetOk);
    for (int k = 0; k < 2; ++k) EXPECT_DOUBLE_EQ(dense[head[k]], -c[k]);

    // An empty right-hand side is valid input and stays empty; idx and val still hold old results,
    // which nz = 0 puts out of play.
    nz = 0;
    ASSERT_EQ(TvoSolveFtran(model_, &nz, idx, val), TvoRetOk);
    EXPECT_EQ(nz, 0);
}

TEST_F(BasisTest, SolvesDropTinyValuesAndKeepTheLastOfARepeatedIndex) {
    SetSlackBasis();
    ASSERT_EQ(TvoInitBasisSolves(model_), TvoRetOk);
    // One set-up serves both passes: switching debug mode in the loop does not invalidate the
    // factor or change the head.
    const std::vector<int> head = Head();
    for (int debug = 0; debug <= 1; ++debug) {
        SetDebug(debug);
        int nz = 3;
        int idx[3] = {0, 1, 0};
        // Index 0 appears with 4 and then 2, and the last one counts, so the result is -2; adding
        // them would give -6 and keeping the first -4. The 1e-13 in row 1 is dropped, which leaves
        // a single entry.
        double val[3] = {4, 1e-13, 2};
        ASSERT_EQ(TvoSolveFtran(model_, &nz, idx, val), TvoRetOk);
        ASSERT_EQ(nz, 1);
        EXPECT_EQ(head[idx[0]], 0);
        EXPECT_DOUBLE_EQ(val[0], -2);

        // A repeat whose last value is 0 contributes nothing.
        nz = 3;
        idx[0] = 1, idx[1] = 1, idx[2] = 0;
        val[0] = 6, val[1] = 0, val[2] = 1;
        ASSERT_EQ(TvoSolveBtran(model_, &nz, idx, val), TvoRetOk);
        ASSERT_EQ(nz, 1);
        // Backward results are indexed by row, so position 0 shows up as head[0]. The forward
        // check above goes the other way and maps position idx[0] to its row.
        EXPECT_EQ(idx[0], head[0]);
        EXPECT_DOUBLE_EQ(val[0], -1);

        double dense[2] = {1e-13, 1e-13};
        ASSERT_EQ(TvoSolveFtranDense(model_, dense), TvoRetOk);
        // Dense results cannot leave an entry out, so a tiny value is replaced by exact zero.
        EXPECT_EQ(dense[0], 0.0);
        EXPECT_EQ(dense[1], 0.0);
    }
}

// Host arguments are checked in every mode, before anything is written.
TEST_F(BasisTest, SolveArgumentsAreCheckedInEveryMode) {
    SetSlackBasis();
    // The factor must exist first; otherwise the solves would answer with
    // TvoRetBasisSolvesNotInitialized and the argument codes would not be seen.
    ASSERT_EQ(TvoInitBasisSolves(model_), TvoRetOk);
    struct Case {
        int nz;
        int idx0;
        bool nullIdx;
        bool nullNz;
        int code;
    };
    // With m = 2 the valid indices are 0 and 1, so 2 is the first one too large. A negative count
    // shares the code of a negative index.
    const Case cases[] = {
        {1, 2, false, false, TvoRetIndexLarge},  {1, -1, false, false, TvoRetIndexSmall},
        {-1, 0, false, false, TvoRetIndexSmall}, {1, 0, true, false, TvoRetNullPtr},
        {1, 0, false, true, TvoRetNullPtr},
    };
    for (int debug = 0; debug <= 1; ++debug) {
        SetDebug(debug);
        for (const Case& c : cases) {
            for (int forward = 0; forward <= 1; ++forward) {
                int nz = c.nz;
                int idx[2] = {c.idx0, 7};
                double val[2] = {3, 3};
                int* nzArg = c.nullNz ? nullptr : &nz;
                int* idxArg = c.nullIdx ? nullptr : idx;
                const int code = forward ? TvoSolveFtran(model_, nzArg, idxArg, val)
                                         : TvoSolveBtran(model_, nzArg, idxArg, val);
                EXPECT_EQ(code, c.code) << "debug " << debug << " nz " << c.nz << " idx " << c.idx0;
                // Count, index and value must be as they were passed in, which shows that the
                // refusal comes before any output is written.
                EXPECT_EQ(nz, c.nz);
                EXPECT_EQ(idx[0], c.idx0);
                EXPECT_EQ(val[0], 3);
            }
        }
        EXPECT_EQ(TvoSolveFtranDense(model_, nullptr), TvoRetNullPtr);
        EXPECT_EQ(TvoSolveBtranDense(model_, nullptr), TvoRetNullPtr);
        EXPECT_EQ(TvoGetBasisHead(model_, nullptr), TvoRetNullPtr);
        EXPECT_EQ(TvoGetBasisCond(model_, nullptr), TvoRetNullPtr);
    }
    EXPECT_FALSE(ModelPeer::Cleared(M()));
}

// Keys of a structural basis over the slack head: the head follows the keys, and the solves
// invert the basis matrix.
TEST_F(BasisTest, StructuralBasisSolvesInvertTheBasisMatrix) {
    // x0 and x2 are basic, so B has the columns (2, 1) and (4, 1) with determinant -2. The head
    // still names the two slacks, and the set-up has to exchange both.
    SetKeys({TvoStaLo, TvoStaUp, TvoStaBa, TvoStaLo, TvoStaBa});
    ASSERT_EQ(TvoInitBasisSolves(model_), TvoRetOk);
    EXPECT_FALSE(Has(L"basis variables"));
    const std::vector<int> head = Head();
    std::vector<int> sorted = head;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, (std::vector<int>{2, 4}));
    // Factoring a basis that was set by hand says nothing about optimality, so the status stays
    // unknown.
    EXPECT_EQ(S().GetSolStatus(), TvoSolStatUnk);

    double cond = 0;
    ASSERT_EQ(TvoGetBasisCond(model_, &cond), TvoRetOk);
    // A loose lower bound keeps the check independent of the norm or estimate used; in both the
    // 1-norm and the infinity norm the condition number of this B is 15.
    EXPECT_GE(cond, 4.0);  // at least the largest basis entry

    for (int k = 0; k < 2; ++k) {
        // Forward solve of a basic column: the unit vector at its position.
        const double* a = Column(head[k]);
        int nz = 2;
        int idx[2] = {0, 1};
        double val[2] = {a[0], a[1]};
        ASSERT_EQ(TvoSolveFtran(model_, &nz, idx, val), TvoRetOk);
        // The other position must cancel out completely and be left out of the sparse result, not
        // come back as a rounding residue.
        ASSERT_EQ(nz, 1);
        EXPECT_EQ(idx[0], k);
        EXPECT_NEAR(val[0], 1.0, 1e-12);

        // Backward solve of e_k: row k of the inverse, so y . column(head[k']) = delta(k, k').
        double y[2] = {0, 0};
        y[k] = 1;
        // For head {2, 4} and k = 0 this gives y = (-0.5, 2): its product with x0's column (2, 1)
        // is 1 and with x2's column (4, 1) is 0.
        ASSERT_EQ(TvoSolveBtranDense(model_, y), TvoRetOk);
        for (int k2 = 0; k2 < 2; ++k2) {
            const double* c = Column(head[k2]);
            EXPECT_NEAR(y[0] * c[0] + y[1] * c[1], k == k2 ? 1.0 : 0.0, 1e-12);
        }
    }
}

// Both log levels must repair the basis in the same way; the level decides only whether the
// warning is written.
TEST_F(BasisTest, SurplusAndMissingBasicItemsAreWarnedAboutAtLogLevelTwo) {
    for (int level = 1; level <= 2; ++level) {
        ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntLogLevel, level), TvoRetOk);
        // Empties the log so that Has() sees only what the next set-up writes.
        log_.clear();
        // One too many: both slacks keep their positions, x2 is the surplus one.
        SetKeys({TvoStaBa, TvoStaBa, TvoStaLo, TvoStaLo, TvoStaBa});
        ASSERT_EQ(TvoInitBasisSolves(model_), TvoRetOk);
        EXPECT_EQ(Has(L"Too many basis variables in InitBasisSolves 1 extra in basis, will be removed."),
                  level == 2);
        std::vector<int> head = Head();
        std::sort(head.begin(), head.end());
        EXPECT_EQ(head, (std::vector<int>{0, 1}));
        // The surplus variable gets no position, yet its key still says basic. Keys and head may
        // therefore disagree after a set-up.
        EXPECT_EQ(S().GetKx()[2], TvoStaBa);

        // Two too few: slacks fill the positions and become basic.
        log_.clear();
        // No item has the key TvoStaBa here; TvoStaSb on x2 does not count as basic, hence 2
        // fewer.
        SetKeys({TvoStaLo, TvoStaUp, TvoStaLo, TvoStaLo, TvoStaSb});
        ASSERT_EQ(TvoInitBasisSolves(model_), TvoRetOk);
        EXPECT_EQ(
            Has(L"Too few basis variables in InitBasisSolves 2 fewer in basis, slack(s) will be added."),
            level == 2);
        head = Head();
        std::sort(head.begin(), head.end());
        EXPECT_EQ(head, (std::vector<int>{0, 1}));
        // The slacks that were added have their keys changed from TvoStaLo and TvoStaUp, so keys
        // and head agree again.
        EXPECT_EQ(S().GetKs()[0], TvoStaBa);
        EXPECT_EQ(S().GetKs()[1], TvoStaBa);
    }
}

TEST_F(BasisTest, FreedPositionIsRefilledSlacksFirst) {
    // Head {slack 0, slack 1}; slack 1 is no longer basic, x0 and slack 0 are.
    SetKeys({TvoStaBa, TvoStaLo, TvoStaBa, TvoStaLo, TvoStaLo});
    ASSERT_EQ(TvoInitBasisSolves(model_), TvoRetOk);
    std::vector<int> head = Head();
    std::sort(head.begin(), head.end());
    // The number of basic items is right, so slack 0 keeps its position and x0 (item 2) moves into
    // the one slack 1 left.
    EXPECT_EQ(head, (std::vector<int>{0, 2}));
}

// Proportional columns: one of them makes way for a slack, with the key its bound key gives.
TEST_F(BasisTest, SingularBasisIsRepairedWithSlacks) {
    const int idx[2] = {0, 1};
    const double twice0[2] = {4, 2};  // 2 x column of x0
    // Added before SetSlackBasis so that the default solution covers four variables. The columns
    // (2, 1) and (4, 2) have determinant 2 * 2 - 4 * 1 = 0.
    ASSERT_EQ(TvoAddVar(model_, 0, TvoBndFr, -1e30, 1e30, 2, idx, twice0), TvoRetOk);
    SetSlackBasis();
    char* ks = S().ModifyKs();
    char* kx = S().ModifyKx();
    ks[0] = TvoStaLo;
    ks[1] = TvoStaLo;
    kx[0] = TvoStaBa;
    kx[3] = TvoStaBa;
    ASSERT_EQ(TvoInitBasisSolves(model_), TvoRetOk);
    EXPECT_TRUE(Has(L"Increased marko tol from "));
    // Item numbers of x0 (2 + 0) and x3 (2 + 3).
    const int items[2] = {2, 5};
    std::vector<int> head(2);
    ASSERT_EQ(TvoGetBasisHead(model_, head.data()), TvoRetOk);
    const int basicStructurals = static_cast<int>(std::count(head.begin(), head.end(), items[0]) +
                                                  std::count(head.begin(), head.end(), items[1]));
    // Which of the two proportional columns stays depends on the pivot choice, so either outcome
    // is accepted and the branches below check the one that left.
    EXPECT_EQ(basicStructurals, 1);
    if (std::count(head.begin(), head.end(), 5) == 0) {
        EXPECT_EQ(S().GetKx()[3], TvoStaSb);  // the free one leaves at 0
        EXPECT_EQ(S().GetXx()[3], 0.0);
    } else {
        EXPECT_EQ(S().GetKx()[0], TvoStaLo);  // ranged [0, 5]: the bound of smaller magnitude
    }
    double cond = 0;
    // The repaired basis has a usable factor, not just a corrected head.
    EXPECT_EQ(TvoGetBasisCond(model_, &cond), TvoRetOk);
}

// A surplus slack whose row the factorization names for a singular head takes the position
// instead of failing.
TEST_F(BasisTest, SurplusSlackNamedBySingularHeadTakesThePosition) {
    const int idx[1] = {0};
    const double zero[1] = {0};
    ASSERT_EQ(TvoAddVar(model_, 0, TvoBndLo, 0, 1e30, 0, idx, zero), TvoRetOk);  // x3: empty column
    SetSlackBasis();
    char* kx = S().ModifyKx();
    kx[3] = TvoStaBa;
    // The head is now {5, 1} while three items are basic by key. x3's column is zero, so nothing
    // can pivot in row 0, and slack 0 is the surplus item that fits there.
    S().ModifyBasisHead()[0] = 2 + 3;  // x3 at position 0; slack 0 stays basic without a position
    ASSERT_EQ(TvoInitBasisSolves(model_), TvoRetOk);
    std::vector<int> head = Head();
    std::sort(head.begin(), head.end());
    EXPECT_EQ(head, (std::vector<int>{0, 1}));
    EXPECT_EQ(S().GetKs()[0], TvoStaBa);
    // x3 loses its position and takes the key of its only finite bound, the lower one at 0.
    EXPECT_EQ(S().GetKx()[3], TvoStaLo);
    EXPECT_FALSE(ModelPeer::Cleared(M()));
}

TEST_F(BasisTest, HeadEntryOutOfRangeIsReportedAtItsPosition) {
    SetSlackBasis();
    // Only three variables exist here, so 5 is one past the last item; with the fourth variable of
    // the test before, the same number was a valid item.
    S().ModifyBasisHead()[1] = 5;  // m + n: the empty-position value
    int head[2] = {-1, -1};
    EXPECT_EQ(TvoGetBasisHead(model_, head), TvoRetWrongBasisHead);
    EXPECT_TRUE(Has(L"The index 5 in basis pos 1 is not valid."));
    // Entries are written as they are checked: position 0 already holds its item, while the
    // failing position keeps the caller's value.
    EXPECT_EQ(head[0], 0);
    EXPECT_EQ(head[1], -1);
}

// A third row makes the old 2 by 2 factor useless, so queries are refused until the solution is
// set again and InitBasisSolves has run once more.
TEST_F(BasisTest, NewConstraintInvalidatesTheFactor) {
    SetSlackBasis();
    ASSERT_EQ(TvoInitBasisSolves(model_), TvoRetOk);
    const int idx[1] = {0};
    const double val[1] = {1};
    ASSERT_EQ(TvoAddCon(model_, TvoBndLo, 0, 1e30, 1, idx, val), TvoRetOk);
    double cond = 0;
    EXPECT_EQ(TvoGetBasisCond(model_, &cond), TvoRetBasisSolvesNotInitialized);
    // Sized for the new number of constraints, which is the length a dense solve now works on.
    double dense[3] = {1, 1, 1};
    EXPECT_EQ(TvoSolveFtranDense(model_, dense), TvoRetBasisSolvesNotInitialized);
    SetSlackBasis();
    ASSERT_EQ(TvoInitBasisSolves(model_), TvoRetOk);
    EXPECT_EQ(TvoGetBasisCond(model_, &cond), TvoRetOk);
    EXPECT_EQ(cond, 1.0);
}

// min -x0 - x1 s.t. x0 + 2 x1 <= 4, 3 x0 + x1 <= 6, x >= 0: optimum (1.6, 1.2), both basic.
TEST_F(ModelTest, OptimalBasisSolvesGiveUnitVectorsForBasicColumns) {
    const int idx[2] = {0, 1};
    const double cols[2][2] = {{1, 3}, {2, 1}};
    const TvoBoundKey up[2] = {TvoBndUp, TvoBndUp};
    const double los[2] = {-1e30, -1e30}, ups[2] = {4, 6};
    // All offsets are 0, so both rows start empty and the columns added below supply the entries.
    const int begin[3] = {0, 0, 0};
    ASSERT_EQ(TvoAddConsEx(model_, 2, up, los, ups, begin, idx, cols[0]), TvoRetOk);
    for (int j = 0; j < 2; ++j)
        ASSERT_EQ(TvoAddVar(model_, -1, TvoBndLo, 0, 1e30, 2, idx, cols[j]), TvoRetOk);
    ASSERT_EQ(TvoOptimize(model_), TvoRetOk);
    TvoSolStatus status = TvoSolStatUnk;
    ASSERT_EQ(TvoGetSolStatus(model_, &status), TvoRetOk);
    ASSERT_EQ(status, TvoSolStatOpt);

    ASSERT_EQ(TvoInitBasisSolves(model_), TvoRetOk);
    ASSERT_EQ(TvoGetSolStatus(model_, &status), TvoRetOk);
    EXPECT_EQ(status, TvoSolStatOpt);  // the set-up keeps the solution's status
    int head[2] = {-1, -1};
    ASSERT_EQ(TvoGetBasisHead(model_, head), TvoRetOk);
    for (int k = 0; k < 2; ++k) {
        // Both variables must be basic before head[k] - 2 is used as an index into cols; a slack
        // would make it negative.
        ASSERT_GE(head[k], 2);
        int nz = 2;
        int rows[2] = {0, 1};
        double val[2] = {cols[head[k] - 2][0], cols[head[k] - 2][1]};
        ASSERT_EQ(TvoSolveFtran(model_, &nz, rows, val), TvoRetOk);
        ASSERT_EQ(nz, 1);
        EXPECT_EQ(rows[0], k);
        EXPECT_NEAR(val[0], 1.0, 1e-12);
    }
    double cond = 0;
    ASSERT_EQ(TvoGetBasisCond(model_, &cond), TvoRetOk);
    EXPECT_GE(cond, 3.0);
}

// With m = 0 every index and value array has length zero, so null pointers are accepted where they
// are refused for a model with rows. The sparse solves still get a real count to read.
TEST_F(ModelTest, ModelWithoutConstraintsHasAnEmptyBasis) {
    const int idx[1] = {0};
    const double val[1] = {1};
    ASSERT_EQ(TvoAddVar(model_, 1, TvoBndLo, 0, 1e30, 0, idx, val), TvoRetOk);
    Sol<double>& sol = ModelPeer::GetSol(M());
    sol.SetDefaultSolution(ModelPeer::ConsData(M()), ModelPeer::VarsData(M()));
    sol.SetDefined();
    ASSERT_EQ(TvoInitBasisSolves(model_), TvoRetOk);
    EXPECT_EQ(TvoGetBasisHead(model_, nullptr), TvoRetOk);
    double cond = -1;
    EXPECT_EQ(TvoGetBasisCond(model_, &cond), TvoRetOk);
    int nz = 0;
    EXPECT_EQ(TvoSolveFtran(model_, &nz, nullptr, nullptr), TvoRetOk);
    EXPECT_EQ(TvoSolveBtran(model_, &nz, nullptr, nullptr), TvoRetOk);
    EXPECT_EQ(nz, 0);
    EXPECT_EQ(TvoSolveFtranDense(model_, nullptr), TvoRetOk);
    EXPECT_EQ(TvoSolveBtranDense(model_, nullptr), TvoRetOk);
}

}  // namespace
}  // namespace tvo

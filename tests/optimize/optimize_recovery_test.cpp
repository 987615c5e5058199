// The numerical recovery of a linear program, with a stand-in for the LP solve: what the cleaning
// rounds change, what the re-solves see, and that every cleaned value comes back on every way out.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "matrix/matrix.h"
#include "optimize_testutil.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/param.h"

namespace tvo {
namespace {

// Hands ModelPeer::Recover a lambda in place of the LP solve and steers the recovery through the
// codes the lambda returns or the exception it throws. While Recover runs, the lambda reads the
// model as a re-solve would find it; afterwards the tests check the returned code, the log and,
// for the dirty program, the data. Comparisons of the data are exact, so a restored value has to
// equal the original to the last digit.
class OptimizeRecoveryTest : public OptimizeTest {
protected:
    // Row 0: 1e-9 x0 + 2 x1 in [0, 5e11]; row 1: 3 x0 + 2e12 x1 >= 1. Round 0 (1e-8, 1e11) finds
    // the elements 1e-9 and 2e12, the zero lower bound of row 0 and its upper bound 5e11.
    void BuildDirtyLp() {
        ASSERT_EQ(TvoAddVar(model_, 1.0, TvoBndLo, 0.0, 0.0, 0, kNoIdx, kNoVal), TvoRetOk);
        ASSERT_EQ(TvoAddVar(model_, 1.0, TvoBndLo, 0.0, 0.0, 0, kNoIdx, kNoVal), TvoRetOk);
        const int idx[] = {0, 1};
        const double r0[] = {1e-9, 2.0};
        const double r1[] = {3.0, 2e12};
        ASSERT_EQ(TvoAddCon(model_, TvoBndRa, 0.0, 5e11, 2, idx, r0), TvoRetOk);
        ASSERT_EQ(TvoAddCon(model_, TvoBndLo, 1.0, 0.0, 2, idx, r1), TvoRetOk);
    }
    // Every element and bound inside [1e-5, 1e8] and no zero bound: nothing to clean.
    void BuildCleanLp() {
        ASSERT_EQ(TvoAddVar(model_, 1.0, TvoBndLo, 0.0, 0.0, 0, kNoIdx, kNoVal), TvoRetOk);
        const int idx[] = {0};
        const double r0[] = {2.0};
        ASSERT_EQ(TvoAddCon(model_, TvoBndLo, 1.0, 0.0, 1, idx, r0), TvoRetOk);
    }

    double Aij(int i, int j) {
        double v = -1.0;
        EXPECT_EQ(TvoGetAIJ(model_, i, j, &v), TvoRetOk);
        return v;
    }
    // Element (i, j) as the row-wise copy holds it (0 when absent).
    double RowCopyAij(int i, int j) {
        Matrix& at = ModelPeer::AT(M());
        EXPECT_TRUE(at.IsColOrder());
        // A row the copy does not have gives -1, to tell it from a row that merely lacks the
        // element: an empty copy cannot pass the checks for 0.
        if (i >= at.GetVecNum()) return -1.0;
        for (int k = 0; k < at.GetVecLen(i); ++k) {
            if (at.GetVecIdx(i)[k] == j) return at.GetVecVal(i)[k];
        }
        return 0.0;
    }
    double LoCons(int i) { return ModelPeer::ConsData(M()).GetLos()[i]; }
    double UpCons(int i) { return ModelPeer::ConsData(M()).GetUps()[i]; }
    // Reads the row sides in both forms that cleaning changes, the separate lower and upper arrays
    // and the per-row element, so a restore that misses one of them is noticed.
    void ExpectOriginalData() {
        EXPECT_EQ(Aij(0, 0), 1e-9);
        EXPECT_EQ(Aij(1, 1), 2e12);
        EXPECT_EQ(Aij(0, 1), 2.0);
        EXPECT_EQ(LoCons(0), 0.0);
        EXPECT_EQ(UpCons(0), 5e11);
        EXPECT_EQ(LoCons(1), 1.0);
        EXPECT_EQ(ModelPeer::ConsData(M()).GetElems()[0].up, 5e11);
        EXPECT_TRUE(ModelPeer::A(M()).IsColOrder());
    }
    int QuadPrecision() { return ModelPeer::PrmInt(M()).GetElem(TvoPrmIntSimQuadPrecision).Get(ParamCur); }
};

TEST_F(OptimizeRecoveryTest, CleanedRoundIsSeenByTheResolveThenRestored) {
    BuildDirtyLp();
    std::vector<std::wstring> stages;
    int calls = 0;
    const int code = ModelPeer::Recover(M(), [&] {
        ++calls;
        if (calls == 1) {
            // Round 0 re-solve: both copies of the matrix and the row bounds cleaned.
            EXPECT_EQ(Aij(0, 0), 0.0);
            EXPECT_EQ(Aij(1, 1), 1e11);
            EXPECT_EQ(RowCopyAij(0, 0), 0.0);
            EXPECT_EQ(RowCopyAij(1, 1), 1e11);
            EXPECT_EQ(RowCopyAij(0, 1), 2.0);
            EXPECT_EQ(LoCons(0), 0.0);
            EXPECT_EQ(UpCons(0), 1e11);
            EXPECT_EQ(ModelPeer::ConsData(M()).GetElems()[0].up, 1e11);
            return static_cast<int>(TvoRetOk);
        }
        // "Reoptimize after cleaning data": the restored problem.
        EXPECT_EQ(RowCopyAij(1, 1), 2e12);
        ExpectOriginalData();
        return static_cast<int>(TvoRetOk);
    });
    EXPECT_EQ(code, TvoRetOk);
    // A success on cleaned data is not final: it leads to the second call, on the restored
    // problem.
    EXPECT_EQ(calls, 2);
    // The two matrix values are 1e-9, set to 0, and 2e12, cut to 1e11. Both columns have a zero
    // lower bound as well, but the count of 1 covers row 0 alone.
    EXPECT_EQ(Count(L"Cleaned 2 in matrix 0 in objective 1 in lo bounds and 1 in up bounds \n"), 1);
    EXPECT_EQ(Count(L"Optimizer returned numerical problems, cleaning data round : 0\n"), 1);
    EXPECT_TRUE(Has(L"Reoptimize after cleaning data"));
    EXPECT_FALSE(Has(L"dumping solution"));
    ExpectOriginalData();
}

// The std::runtime_error has to leave Recover as an Exc, with the data already put back. The log
// line shows that values had been cleaned before the throw; without it the restored data would
// prove nothing.
TEST_F(OptimizeRecoveryTest, ValuesComeBackWhenTheResolveThrows) {
    BuildDirtyLp();
    EXPECT_THROW(ModelPeer::Recover(M(), []() -> int { throw std::runtime_error("solve failed"); }), Exc);
    EXPECT_TRUE(Has(L"Cleaned 2 in matrix 0 in objective 1 in lo bounds and 1 in up bounds "));
    ExpectOriginalData();
    EXPECT_EQ(RowCopyAij(1, 1), 2e12);
    EXPECT_EQ(RowCopyAij(0, 0), 1e-9);
}

// Recording the state at every call shows where the passes change: calls 0 to 3 run without quad
// precision, calls 4 to 7 are the second pass with it, and call 8 is the last retry, which keeps
// it.
TEST_F(OptimizeRecoveryTest, PersistentTroubleRunsBothPassesThenTheSafeRetry) {
    BuildDirtyLp();
    std::vector<int> quadSeen;
    std::vector<bool> definedSeen;
    // Marked defined beforehand, so that the false seen at call 4 means the second pass began
    // without the old solution.
    ModelPeer::GetSol(M()).SetDefined();
    const int code = ModelPeer::Recover(M(), [&] {
        quadSeen.push_back(QuadPrecision());
        definedSeen.push_back(ModelPeer::GetSol(M()).IsDefined());
        return static_cast<int>(TvoRetNumerical);
    });
    EXPECT_EQ(code, TvoRetNumerical);
    // Four rounds in each pass (each finds the zero bound at least), then the last retry.
    ASSERT_EQ(quadSeen.size(), 9u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(quadSeen[k], 0) << k;
    for (int k = 4; k < 9; ++k) EXPECT_EQ(quadSeen[k], 1) << k;
    EXPECT_TRUE(definedSeen[0]);
    EXPECT_FALSE(definedSeen[4]);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(Count(L"cleaning data round : " + std::to_wstring(r) + L"\n"), 2) << r;
    }
    EXPECT_EQ(Count(L"trying to recover by dumping solution and start over."), 1);
    EXPECT_FALSE(Has(L"Reoptimize after cleaning data"));
    ExpectOriginalData();
}

TEST_F(OptimizeRecoveryTest, NothingToCleanGoesStraightToTheSafeRetry) {
    BuildCleanLp();
    ModelPeer::GetSol(M()).SetDefined();
    // The two tolerances lie on either side of 1e-6: the retry has to loosen 1e-9 to 1e-6 but
    // leave the wider 1e-4 as it is.
    ASSERT_EQ(TvoSetDbParam(model_, TvoPrmDbSimTolPrim, 1e-9), TvoRetOk);
    ASSERT_EQ(TvoSetDbParam(model_, TvoPrmDbSimTolDual, 1e-4), TvoRetOk);
    int calls = 0;
    const int code = ModelPeer::Recover(M(), [&] {
        ++calls;
        Param<double>& db = ModelPeer::PrmDb(M());
        Param<int>& in = ModelPeer::PrmInt(M());
        EXPECT_FALSE(ModelPeer::GetSol(M()).IsDefined());
        EXPECT_EQ(in.GetElem(TvoPrmIntSimQuadPrecision).Get(ParamCur), 1);
        EXPECT_EQ(in.GetElem(TvoPrmIntSimScale).Get(ParamCur), 1);
        EXPECT_EQ(in.GetElem(TvoPrmIntSimSolveUnscaled).Get(ParamCur), 0);
        EXPECT_GE(db.GetElem(TvoPrmDbSimTolMarko).Get(ParamCur), 0.2);
        EXPECT_EQ(db.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur), 1e-6);
        EXPECT_EQ(db.GetElem(TvoPrmDbSimTolDual).Get(ParamCur), 1e-4);
        return static_cast<int>(TvoRetOk);
    });
    EXPECT_EQ(code, TvoRetOk);
    // The retry's success is returned at once, since no data was changed that would call for
    // another solve.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(Has(L"Cleaned "));
    EXPECT_TRUE(
        Has(L"Optimizer returned numerical problems, trying to recover by dumping solution and start over."));
}

// Numerical trouble in the first call leads to another round, whose time limit becomes the result:
// no further round, second pass or last retry follows, yet the data is still restored.
TEST_F(OptimizeRecoveryTest, AStopInACleanedRoundEndsTheRecovery) {
    BuildDirtyLp();
    int calls = 0;
    const int code = ModelPeer::Recover(M(), [&] {
        ++calls;
        return calls == 1 ? static_cast<int>(TvoRetNumerical) : static_cast<int>(TvoRetTimeLimit);
    });
    EXPECT_EQ(code, TvoRetTimeLimit);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(Has(L"Reoptimize after cleaning data"));
    EXPECT_FALSE(Has(L"dumping solution"));
    ExpectOriginalData();
}

}  // namespace
}  // namespace tvo

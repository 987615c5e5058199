// The solution pool as the host sees it: size, objectives, the pool pointer, appending, clearing,
// discarding the current solution and its status, with and without debug mode.
#include <vector>

#include "model/model_attr_testutil.h"

namespace tvo {
namespace {

// Each array passed to the pool has one of these two lengths, and the derived values in Append
// rely on exactly two rows and three variables.
const int kCons = 2;
const int kVars = 3;

// Offers solutions through the host interface and reads the results back the same way. The pool
// entries themselves are read through ModelPeer, so a test can compare an entry with the current
// solution without moving the pool pointer.
class SolPoolTest : public AttrTest {
protected:
    // Variable j has objective coefficient j (see Build).
    void SetUp() override {
        // The base fixture is set up before the problem is built on top of it.
        AttrTest::SetUp();
        Build(kCons, kVars);
    }

    // Offers the solution with variable values xx; its other arrays follow from xx so that two
    // offers differ exactly when their values do.
    int Append(const std::vector<double>& xx) {
        const TvoStatusKey ks[kCons] = {TvoStaBa, TvoStaUp};
        const double xs[kCons] = {xx[0] + xx[1], -xx[2]};
        const double ds[kCons] = {0.5, -0.5};
        const TvoStatusKey kx[kVars] = {TvoStaLo, TvoStaBa, TvoStaFx};
        const double rc[kVars] = {1.0, 0.0, -2.0 - xx[0]};
        return TvoAppendSolPool(model_, ks, xs, ds, kx, xx.data(), rc);
    }
    // The objective the pool records for values xx: the constant plus sum j * xx[j].
    static double Objective(double objFix, const std::vector<double>& xx) {
        double v = objFix;
        for (int j = 0; j < kVars; ++j) v += j * xx[j];
        return v;
    }

    int PoolSize() {
        // No pool has this size, so an unwritten result shows.
        int size = -1;
        EXPECT_EQ(TvoGetSolPoolSize(model_, &size), TvoRetOk);
        return size;
    }
    int PoolPtr() {
        int k = -1;
        EXPECT_EQ(TvoGetSolPoolPtr(model_, &k), TvoRetOk);
        return k;
    }
    TvoSolStatus Status() {
        TvoSolStatus st = TvoSolStatEnd;
        EXPECT_EQ(TvoGetSolStatus(model_, &st), TvoRetOk);
        return st;
    }
    std::vector<double> CurrentValues() {
        std::vector<double> xx(kVars);
        EXPECT_EQ(TvoGetSolPrimVars(model_, xx.data()), TvoRetOk);
        return xx;
    }
    std::vector<double> PooledValues(int k) {
        // Refers straight to the entry in the pool; the values are copied out so that the result
        // stays valid when the pool changes.
        const Sol<double>& s = ModelPeer::Pool(M()).GetSolution(k);
        return std::vector<double>(s.GetXx(), s.GetXx() + kVars);
    }
    std::vector<double> CurrentReducedCosts() {
        std::vector<double> rc(kVars);
        EXPECT_EQ(TvoGetSolDualVars(model_, rc.data()), TvoRetOk);
        return rc;
    }
};

// Position 0 is treated differently by the two calls: reading an objective there fails as too
// large, while setting the pointer to it is allowed.
TEST_P(SolPoolTest, AnEmptyPoolRefusesEveryPositionButZero) {
    EXPECT_EQ(PoolSize(), 0);
    double obj = 0.0;
    EXPECT_EQ(TvoGetSolPoolObj(model_, 0, &obj), TvoRetIndexLarge);
    EXPECT_EQ(TvoGetSolPoolObj(model_, -1, &obj), TvoRetIndexSmall);
    EXPECT_EQ(TvoSetSolPoolPtr(model_, 1), TvoRetIndexLarge);
    EXPECT_EQ(TvoSetSolPoolPtr(model_, -1), TvoRetIndexSmall);
    EXPECT_EQ(PoolPtr(), 0);

    // Position 0 moves only the pointer: the current solution stays as it is.
    ModelPeer::SetSolPoolPtr(M(), 4);
    // Gives the model a current solution that differs from zeros, so that overwriting or clearing
    // it would be noticed.
    ASSERT_EQ(TvoSetSolPrimVarsI(model_, 1, TvoStaBa, 6.5), TvoRetOk);
    EXPECT_EQ(TvoSetSolPoolPtr(model_, 0), TvoRetOk);
    EXPECT_EQ(PoolPtr(), 0);
    EXPECT_EQ(CurrentValues(), (std::vector<double>{0.0, 6.5, 0.0}));
    EXPECT_TRUE(Solution().IsDefined());
}

TEST_P(SolPoolTest, NullResultsAreRefusedInEitherMode) {
    EXPECT_EQ(TvoGetSolPoolSize(model_, nullptr), TvoRetNullPtr);
    EXPECT_EQ(TvoGetSolPoolPtr(model_, nullptr), TvoRetNullPtr);
    EXPECT_EQ(TvoGetSolStatus(model_, nullptr), TvoRetNullPtr);
    // An entry has to exist first; in an empty pool position 0 is refused with TvoRetIndexLarge,
    // as the test above shows.
    ASSERT_EQ(Append({1.0, 2.0, 3.0}), TvoRetOk);
    EXPECT_EQ(TvoGetSolPoolObj(model_, 0, nullptr), TvoRetNullPtr);
}

TEST_P(SolPoolTest, AppendingToAModelWithoutSolutionMakesTheEntryCurrent) {
    ASSERT_FALSE(Solution().IsDefined());
    ASSERT_EQ(TvoSetObjFix(model_, 2.5), TvoRetOk);
    const std::vector<double> xx = {1.0, 2.0, 4.0};
    ASSERT_EQ(Append(xx), TvoRetOk);
    EXPECT_EQ(PoolSize(), 1);
    EXPECT_EQ(PoolPtr(), 0);
    EXPECT_EQ(CurrentValues(), xx);
    // The host passes values and keys but no status, so the entry that became current has an
    // unknown one.
    EXPECT_EQ(Status(), TvoSolStatUnk);
    TvoStatusKey key = TvoStaEnd;
    ASSERT_EQ(TvoGetSolKeyPrimConsI(model_, 1, &key), TvoRetOk);
    // The key given for row 1 in Append, which shows that the status keys arrive with the values.
    // The objective checked next is 12.5.
    EXPECT_EQ(key, TvoStaUp);
    double obj = 0.0;
    ASSERT_EQ(TvoGetSolPoolObj(model_, 0, &obj), TvoRetOk);
    EXPECT_DOUBLE_EQ(obj, Objective(2.5, xx));

    // The same solution again is screened out.
    ASSERT_EQ(Append(xx), TvoRetOk);
    EXPECT_EQ(PoolSize(), 1);
}

TEST_P(SolPoolTest, AppendingLeavesADefinedCurrentSolutionAlone) {
    // Setting one value is enough to make the current solution defined; the other two stay 0.
    // Unlike in the test above, the appended entry then must not replace it.
    ASSERT_EQ(TvoSetSolPrimVarsI(model_, 0, TvoStaLo, -3.0), TvoRetOk);
    ASSERT_EQ(Append({1.0, 1.0, 1.0}), TvoRetOk);
    EXPECT_EQ(PoolSize(), 1);
    EXPECT_EQ(CurrentValues(), (std::vector<double>{-3.0, 0.0, 0.0}));
}

TEST_P(SolPoolTest, BadArraysAreRefusedBeforeThePoolChanges) {
    const TvoStatusKey ks[kCons] = {TvoStaBa, TvoStaBa};
    // One key is the end marker, just past the valid range, and the other below is -1, just under
    // it. They are refused with different codes, too large and too small.
    const TvoStatusKey badKs[kCons] = {TvoStaBa, TvoStaEnd};
    const TvoStatusKey kx[kVars] = {TvoStaLo, TvoStaLo, TvoStaLo};
    const TvoStatusKey badKx[kVars] = {TvoStaLo, static_cast<TvoStatusKey>(-1), TvoStaLo};
    const double c[kCons] = {0.0, 0.0};
    const double v[kVars] = {1.0, 2.0, 3.0};
    EXPECT_EQ(TvoAppendSolPool(model_, nullptr, c, c, kx, v, v), TvoRetNullPtr);
    EXPECT_EQ(TvoAppendSolPool(model_, ks, c, nullptr, kx, v, v), TvoRetNullPtr);
    EXPECT_EQ(TvoAppendSolPool(model_, ks, c, c, kx, nullptr, v), TvoRetNullPtr);
    EXPECT_EQ(TvoAppendSolPool(model_, ks, c, c, kx, v, nullptr), TvoRetNullPtr);
    EXPECT_EQ(TvoAppendSolPool(model_, badKs, c, c, kx, v, v), TvoRetIndexLarge);
    EXPECT_EQ(TvoAppendSolPool(model_, ks, c, c, badKx, v, v), TvoRetIndexSmall);
    // One check after all six refusals: none of them may have added an entry or defined a current
    // solution.
    EXPECT_EQ(PoolSize(), 0);
    EXPECT_FALSE(Solution().IsDefined());
    EXPECT_EQ(ModelPeer::NumVars(M()), kVars);
}

TEST_P(SolPoolTest, ThePointerNamesAPositionAndTheCurrentSolutionIsACopy) {
    // Their objectives are 5 + 10 = 15, 1 and 2 + 2 = 4. They are offered as worst, best, middle,
    // so finding them in ascending order shows that the pool sorts its entries instead of keeping
    // the order of arrival.
    const std::vector<double> worst = {0.0, 5.0, 5.0}, best = {0.0, 1.0, 0.0}, middle = {0.0, 2.0, 1.0};
    for (const auto* xx : {&worst, &best, &middle}) ASSERT_EQ(Append(*xx), TvoRetOk);
    ASSERT_EQ(PoolSize(), 3);
    double objs[3];
    for (int k = 0; k < 3; ++k) ASSERT_EQ(TvoGetSolPoolObj(model_, k, &objs[k]), TvoRetOk);
    EXPECT_EQ(objs[0], Objective(0.0, best));
    EXPECT_EQ(objs[1], Objective(0.0, middle));
    EXPECT_EQ(objs[2], Objective(0.0, worst));

    // Three entries have positions 0 to 2, so 3 is the first one refused.
    EXPECT_EQ(TvoSetSolPoolPtr(model_, 3), TvoRetIndexLarge);
    ASSERT_EQ(TvoSetSolPoolPtr(model_, 2), TvoRetOk);
    EXPECT_EQ(PoolPtr(), 2);
    EXPECT_EQ(CurrentValues(), worst);
    EXPECT_EQ(CurrentValues(), PooledValues(2));

    // Changing the current solution leaves the pool alone, and the other way round.
    ASSERT_EQ(TvoSetSolPrimVarsI(model_, 0, TvoStaBa, 9.0), TvoRetOk);
    EXPECT_EQ(PooledValues(2), worst);
    ASSERT_EQ(TvoClearPool(model_), TvoRetOk);
    EXPECT_EQ(PoolSize(), 0);
    // Clearing empties the pool but does not reset the pointer, which still names position 2. The
    // current solution keeps the 9 set above and the other values of the worst entry.
    EXPECT_EQ(PoolPtr(), 2);
    EXPECT_EQ(CurrentValues(), (std::vector<double>{9.0, 5.0, 5.0}));
}

TEST_P(SolPoolTest, RevertSolEmptiesThePoolOfAMipOnly) {
    for (bool mip : {false, true}) {
        SCOPED_TRACE(mip ? "mip" : "lp");
        // A single integer variable makes the model a MIP. The type is set in both rounds, first
        // continuous and then integer.
        ASSERT_EQ(TvoSetTypeVarsI(model_, 1, mip ? TvoVarTypeInt : TvoVarTypeCont), TvoRetOk);
        ASSERT_EQ(Append({1.0, 2.0, 3.0}), TvoRetOk);
        ASSERT_EQ(Append({3.0, 2.0, 1.0}), TvoRetOk);
        ASSERT_EQ(TvoSetSolPoolPtr(model_, 1), TvoRetOk);
        // A status other than unknown, so that the reset by TvoRevertSol can be seen.
        Solution().SetSolStatus(TvoSolStatIntFeas);
        ASSERT_EQ(TvoRevertSol(model_), TvoRetOk);
        EXPECT_EQ(PoolSize(), mip ? 0 : 2);
        // The pointer stays at 1 even in the MIP round, where the pool is empty by then.
        EXPECT_EQ(PoolPtr(), 1);
        EXPECT_EQ(Status(), TvoSolStatUnk);
        EXPECT_FALSE(Solution().IsDefined());
        EXPECT_EQ(CurrentValues(), std::vector<double>(kVars, 0.0));
        // The LP round leaves its two entries behind, and the MIP round needs an empty pool to
        // start from.
        ASSERT_EQ(TvoClearPool(model_), TvoRetOk);
    }
}

// Under maximization the computation works on negated data, so the test uses a nonzero constant
// and nonzero coefficients and checks that the sign is restored everywhere. The two objectives are
// 5 + 0.5 + 1 = 6.5 and 5 + 1 + 2 = 8.
TEST_P(SolPoolTest, MakingAMipEntryCurrentRecomputesItsPrimalQuality) {
    ASSERT_EQ(TvoSetTypeVarsI(model_, 0, TvoVarTypeInt), TvoRetOk);
    ASSERT_EQ(TvoSetObjFix(model_, 5.0), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(model_, TvoPrmIntObjSense, TvoObjSenseMax), TvoRetOk);
    const std::vector<double> integral = {1.0, 0.5, 0.5}, fractional = {0.25, 1.0, 1.0};
    ASSERT_EQ(Append(integral), TvoRetOk);
    ASSERT_EQ(Append(fractional), TvoRetOk);
    ASSERT_EQ(PoolSize(), 2);

    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        // Read back from the pool, so the checks don't depend on which of the two entries got
        // position k.
        const std::vector<double> xx = PooledValues(k);
        const std::vector<double> objBefore(Vars().GetObj(), Vars().GetObj() + kVars);
        // The entry's status is set in the pool before it is made current; the check at the end of
        // the loop shows that it is carried over.
        ModelPeer::Pool(M()).GetSolution(k).SetSolStatus(TvoSolStatIntFeas);
        ASSERT_EQ(TvoSetSolPoolPtr(model_, k), TvoRetOk);

        double primObj = 0.0, poolObj = 0.0, objFix = 0.0;
        ASSERT_EQ(TvoGetDbInfo(model_, TvoInfoDbPrimObj, &primObj), TvoRetOk);
        ASSERT_EQ(TvoGetSolPoolObj(model_, k, &poolObj), TvoRetOk);
        EXPECT_DOUBLE_EQ(primObj, Objective(5.0, xx));
        EXPECT_EQ(poolObj, Objective(5.0, xx));  // stored as the pool computed it, no sign change
        const bool isIntegral = xx == integral;
        // Only variable 0 is integer. Its value 0.25 counts as one violation and 1.0 as none; the
        // values 0.5 of the continuous variables don't count.
        EXPECT_EQ(ModelPeer::InfoInt(M()).Item(TvoInfoIntIntNumInf).Value(), isIntegral ? 0 : 1);

        // Everything negated for the computation is back as it was; the status stays.
        EXPECT_EQ(std::vector<double>(Vars().GetObj(), Vars().GetObj() + kVars), objBefore);
        ASSERT_EQ(TvoGetObjFix(model_, &objFix), TvoRetOk);
        EXPECT_EQ(objFix, 5.0);
        EXPECT_EQ(CurrentValues(), xx);
        // The last reduced cost is -3 for the integral entry and -2.25 for the fractional one,
        // with the signs as they were offered.
        EXPECT_EQ(CurrentReducedCosts(), (std::vector<double>{1.0, 0.0, -2.0 - xx[0]}));
        EXPECT_EQ(Status(), TvoSolStatIntFeas);
    }
}

TEST_P(SolPoolTest, MakingAnLpEntryCurrentLeavesTheInformationItems) {
    ASSERT_EQ(Append({1.0, 2.0, 3.0}), TvoRetOk);
    ASSERT_EQ(Append({3.0, 2.0, 1.0}), TvoRetOk);
    // A planted value that neither entry would give, their objectives being 8 and 4. It must
    // survive, because for a model without integer variables the primal quality is not computed
    // again.
    ModelPeer::InfoDb(M()).Item(TvoInfoDbPrimObj).Value() = 123.0;
    ASSERT_EQ(TvoSetSolPoolPtr(model_, 1), TvoRetOk);
    EXPECT_EQ(CurrentValues(), PooledValues(1));
    EXPECT_EQ(ModelPeer::InfoDb(M()).Item(TvoInfoDbPrimObj).Value(), 123.0);
}

TEST_P(SolPoolTest, TheFoundMethodOfAnAppendedSolutionIsGiven) {
    ASSERT_EQ(Append({1.0, 2.0, 3.0}), TvoRetOk);
    EXPECT_EQ(M().GetSolPoolFoundMethod(0), SolFoundGiven);
    try {
        M().GetSolPoolFoundMethod(1);
        // Reached only when the call above returns normally. The pool holds one entry, so position
        // 1 is just outside it and must throw with TvoRetPosBug.
        ADD_FAILURE() << "no failure for a position outside the pool";
    } catch (const Exc& e) {
        EXPECT_EQ(e.code_, TvoRetPosBug);
    }
}

// Runs each test of the suite twice, with parameter 0 and with parameter 1.
INSTANTIATE_TEST_SUITE_P(DebugOffOn, SolPoolTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace tvo

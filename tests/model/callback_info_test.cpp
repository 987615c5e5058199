// Callback queries of information items, parameters and sizes, on a tree worker's handle and on
// a handle without one.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "model/callbackworkerfixture.h"

namespace tvo {
namespace {

using CallbackInfoTest = CallbackWorkerFixture;

// Reads and sets information items, parameters and sizes through the handle and compares the
// outcome with the worker's own tables and the fixture's problem. With a worker on the handle, a
// parameter change lands in the worker's copy, clamped to its range; without one it is accepted
// and dropped, while the information items stay readable. The last test passes a null handle to
// the whole set of queries and expects one and the same code.
TEST_F(CallbackInfoTest, LargeItemsSaturateOnlyInTheNarrowRead) {
    // 3000000000 lies above INT_MAX (2147483647), so the int read has to saturate while the 64-bit
    // read returns the exact value.
    const long long large = 3000000000LL;
    w->GetIntInfo().Item(TvoInfoIntMipNodes).Value() = large;
    int narrow = 0;
    long long wide = 0;
    EXPECT_EQ(TvoCallbackGetIntInfo(H(), TvoInfoIntMipNodes, &narrow), 0);
    EXPECT_EQ(narrow, INT_MAX);
    EXPECT_EQ(TvoCallbackGetIntInfo64(H(), TvoInfoIntMipNodes, &wide), 0);
    EXPECT_EQ(wide, large);
    w->GetDbInfo().Item(TvoInfoDbMipBoundInt).Value() = 12.5;
    double d = 0;
    EXPECT_EQ(TvoCallbackGetDbInfo(H(), TvoInfoDbMipBoundInt, &d), 0);
    EXPECT_EQ(d, 12.5);
}

TEST_F(CallbackInfoTest, ItemAndParameterIndicesOutsideTheirEnumerationsAreRefused) {
    // The outputs start at 7, and the checks further down expect 7 again: a refused index must
    // leave the caller's variable untouched.
    int narrow = 7;
    long long wide = 7;
    double d = 7;
    struct Case {
        int index;
        int code;
    };
    // The two cases are the nearest invalid values on either side: -1 just below the first item,
    // and the end marker just past the last.
    for (const Case c : {Case{-1, TvoRetIndexSmall}, Case{TvoInfoIntEnd, TvoRetIndexLarge}}) {
        EXPECT_EQ(TvoCallbackGetIntInfo(H(), static_cast<TvoInfoInt>(c.index), &narrow), c.code);
        EXPECT_EQ(TvoCallbackGetIntInfo64(H(), static_cast<TvoInfoInt>(c.index), &wide), c.code);
    }
    EXPECT_EQ(TvoCallbackGetDbInfo(H(), static_cast<TvoInfoDb>(-1), &d), TvoRetIndexSmall);
    EXPECT_EQ(TvoCallbackGetDbInfo(H(), TvoInfoDbEnd, &d), TvoRetIndexLarge);
    EXPECT_EQ(narrow, 7);
    EXPECT_EQ(wide, 7);
    EXPECT_EQ(d, 7);
    // The item index is valid here, so the code can only come from the null output.
    EXPECT_EQ(TvoCallbackGetIntInfo(H(), TvoInfoIntMipNodes, nullptr), TvoRetNullPtr);
    EXPECT_EQ(TvoCallbackSetIntParam(H(), static_cast<TvoParamInt>(-1), 0), TvoRetIndexSmall);
    EXPECT_EQ(TvoCallbackSetIntParam(H(), TvoPrmIntEnd, 0), TvoRetIndexLarge);
    EXPECT_EQ(TvoCallbackSetDbParam(H(), static_cast<TvoParamDb>(-1), 0), TvoRetIndexSmall);
    EXPECT_EQ(TvoCallbackSetDbParam(H(), TvoPrmDbEnd, 0), TvoRetIndexLarge);
}

TEST_F(CallbackInfoTest, ParametersChangeForTheWorkerOnlyAndAreClamped) {
    Param<int>& mine = w->GetIntParam();
    // The limits are read from the worker's table rather than written out, so the test still holds
    // if the parameter's range changes.
    const int max = mine.GetElem(TvoPrmIntMipMaxSol).Get(ParamMax);
    const int min = mine.GetElem(TvoPrmIntMipMaxSol).Get(ParamMin);
    EXPECT_EQ(TvoCallbackSetIntParam(H(), TvoPrmIntMipMaxSol, 3), 0);
    EXPECT_EQ(mine.GetElem(TvoPrmIntMipMaxSol).Get(ParamCur), 3);
    // INT_MIN cannot lie above the minimum, so the stored value must be the minimum. An
    // out-of-range value is moved to the nearest limit and answered with 0, not refused.
    EXPECT_EQ(TvoCallbackSetIntParam(H(), TvoPrmIntMipMaxSol, INT_MIN), 0);
    EXPECT_EQ(mine.GetElem(TvoPrmIntMipMaxSol).Get(ParamCur), min);
    // If the maximum is INT_MAX itself, no int lies above it and there is nothing to clamp.
    if (max < INT_MAX) {
        EXPECT_EQ(TvoCallbackSetIntParam(H(), TvoPrmIntMipMaxSol, INT_MAX), 0);
        EXPECT_EQ(mine.GetElem(TvoPrmIntMipMaxSol).Get(ParamCur), max);
    }
    Param<double>& db = w->GetDbParam();
    EXPECT_EQ(TvoCallbackSetDbParam(H(), TvoPrmDbMipTolInt, -1.0), 0);
    EXPECT_EQ(db.GetElem(TvoPrmDbMipTolInt).Get(ParamCur), db.GetElem(TvoPrmDbMipTolInt).Get(ParamMin));
    // The tables the worker was built from keep their values.
    EXPECT_EQ(p.intParams.GetElem(TvoPrmIntMipMaxSol).Get(ParamCur),
              p.intParams.GetElem(TvoPrmIntMipMaxSol).Get(ParamDef));
    // Current value against default: the worker holds its own copy, so its changes must not reach
    // the tables shared by the fixture.
    EXPECT_EQ(p.dbParams.GetElem(TvoPrmDbMipTolInt).Get(ParamCur),
              p.dbParams.GetElem(TvoPrmDbMipTolInt).Get(ParamDef));
}

TEST_F(CallbackInfoTest, SizesCountTheNodeLpsCutRowsOrTheWorkerProblem) {
    // Makes x0 + x1 <= 8 an active cut, with -1e30 filling the unused lower side. The compress
    // step comes before the size queries, so the node LP they count includes this row.
    TreeWorkerTestPeer::ActivateCut(*w, {{1, 1, 0}, TvoBndUp, -1e30, 8.0});
    w->DoLocalCompress();
    int num = -1;
    // The second argument selects what is counted: 1 the node LP, whose rows include the active
    // cut, and 0 the worker's problem, which stays at p.m rows.
    EXPECT_EQ(TvoCallbackGetCons(H(), 1, &num), 0);
    EXPECT_EQ(num, w->GetNumConsLpNoCuts() + 1);
    EXPECT_EQ(TvoCallbackGetCons(H(), 0, &num), 0);
    EXPECT_EQ(num, p.m);
    EXPECT_EQ(TvoCallbackGetVars(H(), 0, &num), 0);
    EXPECT_EQ(num, p.n);
    EXPECT_EQ(TvoCallbackGetNumLpCuts(H(), &num), 0);
    EXPECT_EQ(num, 1);
    EXPECT_EQ(TvoCallbackGetCons(H(), 1, nullptr), TvoRetNullPtr);
}

TEST_F(CallbackInfoTest, WithoutAWorkerSizesAreZeroAndParametersStay) {
    h.worker = nullptr;
    h.where = TvoWhereOptSimPreLog;
    int num = -1;
    EXPECT_EQ(TvoCallbackGetCons(H(), 1, &num), 0);
    EXPECT_EQ(num, 0);
    // Reset so that the next 0 has to be written by its own call and is not left over from the row
    // count.
    num = -1;
    EXPECT_EQ(TvoCallbackGetVars(H(), 0, &num), 0);
    EXPECT_EQ(num, 0);
    // The fixture still owns the worker although the handle no longer points to it, so its table
    // can show whether a setter reached it.
    const int before = w->GetIntParam().GetElem(TvoPrmIntMipMaxSol).Get(ParamCur);
    EXPECT_EQ(TvoCallbackSetIntParam(H(), TvoPrmIntMipMaxSol, 3), 0);
    EXPECT_EQ(TvoCallbackSetDbParam(H(), TvoPrmDbMipTolInt, 0.1), 0);
    EXPECT_EQ(w->GetIntParam().GetElem(TvoPrmIntMipMaxSol).Get(ParamCur), before);
    // The information items are those of the handle's tables, worker or not.
    long long wide = -1;
    EXPECT_EQ(TvoCallbackGetIntInfo64(H(), TvoInfoIntMipNodes, &wide), 0);
    EXPECT_EQ(wide, w->GetIntInfo().Item(TvoInfoIntMipNodes).Value());
    // A non-null pointer that is never followed, so the nullptr expected below must have been
    // written by the call.
    TvoEnv env = reinterpret_cast<TvoEnv>(&num);
    EXPECT_EQ(TvoCallbackGetEnv(H(), &env), 0);
    EXPECT_EQ(env, nullptr);  // the test problem's context has no environment
}

// Every query answers 26 for a null handle and writes nothing.
TEST(CallbackNullHandleTest, EveryQueryRefusesANullHandle) {
    // These variables are shared by the calls below. Single values are passed where arrays belong,
    // and some are passed twice in one call, which works only because a null handle is refused
    // before any argument is used.
    int i = 0;
    long long ll = 0;
    double d = 0;
    unsigned long long id = 0;
    TvoBoundKey key = TvoBndLo;
    TvoStatusKey sk = TvoStaBa;
    TvoEnv env = nullptr;
    // The initialisers run in order, so an index into codes is the position of its call in this
    // list.
    const int codes[] = {
        TvoCallbackGetEnv(nullptr, &env),
        TvoCallbackGetIntInfo(nullptr, TvoInfoIntMipNodes, &i),
        TvoCallbackGetIntInfo64(nullptr, TvoInfoIntMipNodes, &ll),
        TvoCallbackGetDbInfo(nullptr, TvoInfoDbMipBoundInt, &d),
        TvoCallbackSetIntParam(nullptr, TvoPrmIntMipMaxSol, 1),
        TvoCallbackSetDbParam(nullptr, TvoPrmDbMipTolInt, 0.1),
        TvoCallbackGetCons(nullptr, 0, &i),
        TvoCallbackGetVars(nullptr, 0, &i),
        TvoCallbackGetSolPoolSize(nullptr, &i),
        TvoCallbackGetSolPoolObj(nullptr, 0, &d),
        TvoCallbackGetSolPool(nullptr, 1, &i, &d, &d),
        TvoCallbackAppendSolPool(nullptr, 0, &d, &d),
        TvoCallbackGetSolNodeLp(nullptr, 0, &sk, &d, &d, &sk, &d, &d),
        TvoCallbackSetSolNodeLp(nullptr, 0, &sk, &d, &d, &sk, &d, &d),
        TvoCallbackGetSolRootLp(nullptr, &sk, &d, &d, &sk, &d, &d),
        TvoCallbackGetGlobalBoundsCons(nullptr, &key, &d, &d),
        TvoCallbackGetLocalBoundsCons(nullptr, &key, &d, &d),
        TvoCallbackGetGlobalBoundsVars(nullptr, &key, &d, &d),
        TvoCallbackGetLocalBoundsVars(nullptr, &key, &d, &d),
        TvoCallbackSetGlobalBoundsConsI(nullptr, 0, TvoBndLo, 0, 0),
        TvoCallbackSetLocalBoundsConsI(nullptr, 0, TvoBndLo, 0, 0),
        TvoCallbackSetGlobalBoundsVarsI(nullptr, 0, TvoBndLo, 0, 0),
        TvoCallbackSetLocalBoundsVarsI(nullptr, 0, TvoBndLo, 0, 0),
        TvoCallbackGetNodeLp(nullptr, 0, nullptr),
        TvoCallbackGetRootLp(nullptr, nullptr),
        TvoCallbackGetNodeLpPermCons(nullptr, &i),
        TvoCallbackGetNodeLpPermVars(nullptr, &i),
        TvoCallbackAddCut(nullptr, 1, 0, TvoBndLo, 1, &i, 0, 0, &d),
        TvoCallbackGetNumPoolCuts(nullptr, &i),
        TvoCallbackGetNumLpCuts(nullptr, &i),
        TvoCallbackGetCut(nullptr, 0, &i, &i, &id, &key, &d, &d, &i, &i, &d),
        TvoCallbackPruneNode(nullptr),
        TvoCallbackGetBranchList(nullptr, &i, &i, &d),
        TvoCallbackSetBranchVar(nullptr, 0),
    };
    // The index is printed on a mismatch and counts from 0: a failure with 5 points at
    // TvoCallbackSetDbParam.
    for (std::size_t k = 0; k < sizeof codes / sizeof codes[0]; ++k) EXPECT_EQ(codes[k], TvoRetNullPtr) << k;
    // i and d are the outputs of many calls above, so a non-zero value written by one of them
    // would remain visible unless a later call overwrote it.
    EXPECT_EQ(i, 0);
    EXPECT_EQ(d, 0.0);
}

}  // namespace
}  // namespace tvo

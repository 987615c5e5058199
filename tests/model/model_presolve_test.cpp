// The presolve state a host holds in a model, and the small operations around a mixed-integer
// solve (fixed-MIP re-solve, rounding, LP conversion, the optimize-callback setter), seen through
// the header. Nothing here depends on how much presolve reduces: counts are read back from the
// presolved model, optima are known values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/presolve_testutil.h"
#include "support/testsupport.h"
#include "tarvo.h"

namespace {

using presolvetest::HostProblem;
using presolvetest::PrimalVars;
using presolvetest::ReadHost;
using presolvetest::Session;
using presolvetest::WorstViolation;

// min -x0 - 2 x1 - 3 x2 over 10 rows (bounds of single variables, pairs, the total, looser copies).
// Optimum x = (3, 2, 4): the total 9, x1 + x2 <= 6 and x2 <= 4 are tight, duals 1, 1, 1.
const double kTenRowOptimum = -19.0;

// Follows a model through presolve, optimize and postsolve, and through the fixed re-solve,
// rounding and conversion of mixed-integer problems, on small problems whose optimum can be worked
// out by hand. Presolve replaces the problem in the model by a held one, and postsolve needs that
// problem at its held size to bring the host's back. Tests therefore copy the problem with
// ReadHost before a call and compare afterwards. Messages are collected in the session's text by
// stream, and ClearText comes before a call whose message matters.
void BuildTenRows(TvoModel model, double sign = 1.0) {
    for (int j = 0; j < 3; ++j) {
        // The columns are added before any row exists, so they have no entries; the arrays are
        // only there to be passed along with the count 0.
        const int idx[1] = {0};
        const double val[1] = {0.0};
        ASSERT_EQ(TvoAddVar(model, -sign * (j + 1.0), TvoBndLo, 0.0, 0.0, 0, idx, val), TvoRetOk);
    }
    // The last three rows repeat earlier ones with a looser right side (12 after 9, 10 after 6, 10
    // after 6), so they can never be tight.
    const std::vector<std::vector<int>> rows = {{0},    {1},       {2},       {0, 1}, {1, 2},
                                                {0, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1}, {1, 2}};
    const std::vector<double> rhs = {4, 4, 4, 6, 6, 8, 9, 12, 10, 10};
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::vector<double> ones(rows[r].size(), 1.0);
        // A failed ASSERT leaves only this helper, and the calling test goes on with a half-built
        // model.
        ASSERT_EQ(TvoAddCon(model, TvoBndUp, 0.0, rhs[r], static_cast<int>(rows[r].size()), rows[r].data(),
                            ones.data()),
                  TvoRetOk);
    }
}

TvoOnOff IsPresolve(TvoModel model) {
    TvoOnOff on = TvoOff;
    // An EXPECT, since ASSERT cannot be used in a function that returns a value. On failure the
    // answer is TvoOff.
    EXPECT_EQ(TvoGetIsPresolve(model, &on), TvoRetOk);
    return on;
}

// Checks only that the call succeeds, and reading an unset item succeeds too. Use it after a
// solve.
double PrimObj(TvoModel model) {
    double obj = 0.0;
    EXPECT_EQ(TvoGetDbInfo(model, TvoInfoDbPrimObj, &obj), TvoRetOk);
    return obj;
}

TEST(ModelPresolve, PostsolveWithoutStateIsRefusedWithItsWarning) {
    Session s;
    BuildTenRows(s.model);
    EXPECT_EQ(TvoPostsolve(s.model), TvoRetUserError);
    EXPECT_NE(s.text[TvoStrWarning].find("Presolve not initialized first, hence can not postsolve."),
              std::string::npos);
    EXPECT_EQ(IsPresolve(s.model), TvoOff);
}

TEST(ModelPresolve, ChangedDimensionsKeepTheStateUntilUndone) {
    Session s;
    BuildTenRows(s.model);
    ASSERT_EQ(TvoPresolve(s.model), TvoRetOk);
    // The sizes of the held problem, not the host's: postsolve compares the model with these.
    int p = 0, q = 0;
    TvoGetCons(s.model, &p);
    TvoGetVars(s.model, &q);
    const int idx[1] = {0};
    const double val[1] = {0.0};
    // An empty free row changes nothing but the row count, from p to p + 1, which is enough for
    // postsolve to refuse.
    ASSERT_EQ(TvoAddCon(s.model, TvoBndFr, 0.0, 0.0, 0, idx, val), TvoRetOk);
    s.ClearText();
    EXPECT_EQ(TvoPostsolve(s.model), TvoRetUserError);
    const std::string line = "Problem dimension on constraints has changed from : " + std::to_string(p) +
                             " to : " + std::to_string(p + 1);
    EXPECT_NE(s.text[TvoStrWarning].find(line), std::string::npos) << s.text[TvoStrWarning];
    // The refusal keeps the state, so the host can undo the change and try again.
    EXPECT_EQ(IsPresolve(s.model), TvoOn);
    // The added row is the last one, so its index is the old count p; deleting it restores the
    // size.
    ASSERT_EQ(TvoDelConsI(s.model, p), TvoRetOk);

    // The same for a column. The rows must be right again by now, or the refusal could come from
    // them.
    ASSERT_EQ(TvoAddVar(s.model, 0.0, TvoBndFr, 0.0, 0.0, 0, idx, val), TvoRetOk);
    s.ClearText();
    EXPECT_EQ(TvoPostsolve(s.model), TvoRetUserError);
    const std::string varLine = "Problem dimension on variables has changed from : " + std::to_string(q) +
                                " to : " + std::to_string(q + 1);
    EXPECT_NE(s.text[TvoStrWarning].find(varLine), std::string::npos) << s.text[TvoStrWarning];
    ASSERT_EQ(TvoDelVarsI(s.model, q), TvoRetOk);

    EXPECT_EQ(TvoPostsolve(s.model), TvoRetOk);
    EXPECT_EQ(IsPresolve(s.model), TvoOff);
    int m = 0;
    TvoGetCons(s.model, &m);
    // The ten rows are the host's, whatever size the held problem had.
    EXPECT_EQ(m, 10);
}

TEST(ModelPresolve, StateFlagFollowsPresolvePostsolveClearAndClone) {
    Session s;
    BuildTenRows(s.model);
    EXPECT_EQ(IsPresolve(s.model), TvoOff);
    ASSERT_EQ(TvoPresolve(s.model), TvoRetOk);
    EXPECT_EQ(IsPresolve(s.model), TvoOn);

    Session copy;
    // A clone copies the problem but no presolve state: the copy cannot be postsolved.
    ASSERT_EQ(TvoClone(s.model, copy.model), TvoRetOk);
    EXPECT_EQ(IsPresolve(copy.model), TvoOff);
    EXPECT_EQ(IsPresolve(s.model), TvoOn);
    // A swap exchanges the problems, never the state.
    ASSERT_EQ(TvoSwap(s.model, copy.model), TvoRetOk);
    EXPECT_EQ(IsPresolve(s.model), TvoOn);
    EXPECT_EQ(IsPresolve(copy.model), TvoOff);
    // The state stayed with s while its held problem went to the copy, so the problems must be
    // swapped back before postsolve.
    ASSERT_EQ(TvoSwap(s.model, copy.model), TvoRetOk);

    ASSERT_EQ(TvoPostsolve(s.model), TvoRetOk);
    EXPECT_EQ(IsPresolve(s.model), TvoOff);
    ASSERT_EQ(TvoPresolve(s.model), TvoRetOk);
    // Clearing drops the state too, so the postsolve below is refused as if presolve had never
    // run.
    ASSERT_EQ(TvoClear(s.model), TvoRetOk);
    EXPECT_EQ(IsPresolve(s.model), TvoOff);
    EXPECT_EQ(TvoPostsolve(s.model), TvoRetUserError);
}

TEST(ModelPresolve, NullAnswerIsRefusedInEveryMode) {
    Session s;
    // The null pointer is refused with debug mode off as well as on.
    for (int debug : {0, 1}) {
        ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntDebug, debug), TvoRetOk);
        EXPECT_EQ(TvoGetIsPresolve(s.model, nullptr), TvoRetNullPtr) << "debug " << debug;
    }
}

TEST(ModelPresolve, PresolvedModelStartsWithoutSolutionAndKeepsHostSettings) {
    Session s;
    BuildTenRows(s.model);
    ASSERT_EQ(TvoOptimize(s.model), TvoRetOk);
    // Kept to show that presolve leaves the iteration count of the last run alone, while the
    // objective value of that run becomes unset.
    long long iterBefore = 0;
    ASSERT_EQ(TvoGetIntInfo64(s.model, TvoInfoIntSimIter, &iterBefore), TvoRetOk);
    ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntLogLevel, 1), TvoRetOk);

    ASSERT_EQ(TvoPresolve(s.model), TvoRetOk);
    // Starts from the status of the earlier solve, so that the unknown status must come from the
    // call.
    TvoSolStatus status = TvoSolStatOpt;
    ASSERT_EQ(TvoGetSolStatus(s.model, &status), TvoRetOk);
    EXPECT_EQ(status, TvoSolStatUnk);
    int pool = -1;
    ASSERT_EQ(TvoGetSolPoolSize(s.model, &pool), TvoRetOk);
    EXPECT_EQ(pool, 0);
    int level = 0;
    ASSERT_EQ(TvoGetIntParam(s.model, TvoPrmIntLogLevel, &level), TvoRetOk);
    EXPECT_EQ(level, 1);
    long long iterAfter = -1;
    ASSERT_EQ(TvoGetIntInfo64(s.model, TvoInfoIntSimIter, &iterAfter), TvoRetOk);
    EXPECT_EQ(iterAfter, iterBefore);
    s.ClearText();
    double obj = 0.0;
    ASSERT_EQ(TvoGetDbInfo(s.model, TvoInfoDbPrimObj, &obj), TvoRetOk);
    EXPECT_NE(s.text[TvoStrWarning].find("Accessing unset TvoInfoDb"), std::string::npos);

    // A parameter changed while the state is held belongs to the host and must not be reset by
    // postsolve.
    ASSERT_EQ(TvoSetDbParam(s.model, TvoPrmDbSimTolPrim, 2e-7), TvoRetOk);
    ASSERT_EQ(TvoPostsolve(s.model), TvoRetOk);
    double tol = 0.0;
    ASSERT_EQ(TvoGetDbParam(s.model, TvoPrmDbSimTolPrim, &tol), TvoRetOk);
    EXPECT_EQ(tol, 2e-7);
}

TEST(ModelPresolve, MaximizationIsHeldNegatedAndComesBack) {
    Session s;
    // The sign -1 turns the costs into 1, 2, 3, so maximizing them is the same problem as the
    // plain minimization.
    BuildTenRows(s.model, -1.0);  // maximize x0 + 2 x1 + 3 x2
    ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntObjSense, TvoObjSenseMax), TvoRetOk);
    // Held as the primal problem (ten rows over three columns would otherwise be dualized).
    ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntSimProb, TvoSimProbPrim), TvoRetOk);
    const HostProblem host = ReadHost(s.model);

    ASSERT_EQ(TvoPresolve(s.model), TvoRetOk);
    int sense = 0;
    ASSERT_EQ(TvoGetIntParam(s.model, TvoPrmIntObjSense, &sense), TvoRetOk);
    // The parameter keeps the host's sense even though the problem now in the model is a
    // minimization.
    EXPECT_EQ(sense, TvoObjSenseMax);
    // The held problem minimizes the negated objective: its coefficients are the host's negated
    // ones wherever they survive, so no coefficient of it is negative.
    const HostProblem held = ReadHost(s.model);
    // The host's costs 1, 2, 3 are held as -1, -2, -3, so a cost that is left is at most 0.
    for (double c : held.obj) EXPECT_LE(c, 0.0);

    // Solved as held: the minimization of the negated objective, optimum -19.
    ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntObjSense, TvoObjSenseMin), TvoRetOk);
    ASSERT_EQ(TvoOptimize(s.model), TvoRetOk);
    EXPECT_NEAR_REL(PrimObj(s.model), kTenRowOptimum, 1e-9);
    // The sense must be the host's again before postsolve, so that the model comes back as the
    // maximization it was.
    ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntObjSense, TvoObjSenseMax), TvoRetOk);
    ASSERT_EQ(TvoPostsolve(s.model), TvoRetOk);

    const HostProblem back = ReadHost(s.model);
    EXPECT_EQ(back.obj, host.obj);
    EXPECT_EQ(back.objFix, host.objFix);
    const std::vector<double> x = PrimalVars(s.model);
    EXPECT_LE(WorstViolation(host, x), 1e-9);
    // Worked out from the host's own costs: 3 + 2 * 2 + 3 * 4 = 19, the optimum with the host's
    // sign.
    double value = host.objFix;
    for (int j = 0; j < host.n; ++j) value += host.obj[j] * x[j];
    EXPECT_NEAR(value, -kTenRowOptimum, 1e-9);
}

TEST(ModelPresolve, SecondPresolveReturnsToTheProblemAtTheSecondCall) {
    Session s;
    BuildTenRows(s.model);
    ASSERT_EQ(TvoPresolve(s.model), TvoRetOk);
    // The problem held after the first call is what the second call takes as its host.
    const HostProblem first = ReadHost(s.model);
    ASSERT_EQ(TvoPresolve(s.model), TvoRetOk);
    ASSERT_EQ(TvoOptimize(s.model), TvoRetOk);
    // Undoes the second presolve only: the model returns to the problem in first, not to the ten
    // rows. Still, no state is left afterwards, so the first one cannot be undone any more.
    ASSERT_EQ(TvoPostsolve(s.model), TvoRetOk);
    EXPECT_EQ(IsPresolve(s.model), TvoOff);
    const HostProblem back = ReadHost(s.model);
    EXPECT_EQ(back.m, first.m);
    EXPECT_EQ(back.n, first.n);
    EXPECT_EQ(back.obj, first.obj);
    EXPECT_LE(WorstViolation(first, PrimalVars(s.model)), 1e-9);
}

// Ten rows over three columns: the held problem is the dual, with sizes of its own.
TEST(ModelPresolve, DualizedPresolveCarriesTheSolutionBack) {
    Session s;
    BuildTenRows(s.model);
    const HostProblem host = ReadHost(s.model);
    // Asks for the dual form outright, so the test does not depend on a choice made from the
    // sizes.
    ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntSimProb, TvoSimProbDual), TvoRetOk);
    ASSERT_EQ(TvoPresolve(s.model), TvoRetOk);
    ASSERT_EQ(TvoOptimize(s.model), TvoRetOk);
    ASSERT_EQ(TvoPostsolve(s.model), TvoRetOk);
    TvoSolStatus status = TvoSolStatUnk;
    ASSERT_EQ(TvoGetSolStatus(s.model, &status), TvoRetOk);
    EXPECT_EQ(status, TvoSolStatOpt);
    // Read after postsolve, so these are values for the host's three columns again and can be
    // checked against its rows.
    const std::vector<double> x = PrimalVars(s.model);
    EXPECT_LE(WorstViolation(host, x), 1e-9);
    double value = 0.0;
    for (int j = 0; j < host.n; ++j) value += host.obj[j] * x[j];
    EXPECT_NEAR(value, kTenRowOptimum, 1e-9);
}

// ---- Fixed-MIP re-solve ----

// min -x0 - x1 + 2 y, x0 binary, x1 integer in [0, 5], y continuous in [0, 10]; rows x0 + y >= 0.5,
// x1 - y <= 4.
void BuildSmallMip(TvoModel model) {
    // Stand for empty columns: no rows exist yet, and the entries come with the rows below.
    const int idx[1] = {0};
    const double val[1] = {0.0};
    ASSERT_EQ(TvoAddVar(model, -1.0, TvoBndRa, 0.0, 1.0, 0, idx, val), TvoRetOk);
    ASSERT_EQ(TvoAddVar(model, -1.0, TvoBndRa, 0.0, 5.0, 0, idx, val), TvoRetOk);
    ASSERT_EQ(TvoAddVar(model, 2.0, TvoBndRa, 0.0, 10.0, 0, idx, val), TvoRetOk);
    // Row entries are given by variable index: 0 is x0 and 2 is y.
    const int r0[2] = {0, 2};
    const double v0[2] = {1.0, 1.0};
    ASSERT_EQ(TvoAddCon(model, TvoBndLo, 0.5, 0.0, 2, r0, v0), TvoRetOk);
    const int r1[2] = {1, 2};
    const double v1[2] = {1.0, -1.0};
    ASSERT_EQ(TvoAddCon(model, TvoBndUp, 0.0, 4.0, 2, r1, v1), TvoRetOk);
    // TvoAddVar takes no type, so the types are set afterwards; y is left continuous.
    ASSERT_EQ(TvoSetTypeVarsI(model, 0, TvoVarTypeBin), TvoRetOk);
    ASSERT_EQ(TvoSetTypeVarsI(model, 1, TvoVarTypeInt), TvoRetOk);
}

TEST(ModelFixMip, LinearProgramIsSkippedWithItsLineAtLevelTwo) {
    // The same skip at two log levels: the return code is the same, only the message depends on
    // the level.
    for (int level : {1, 2}) {
        Session s;
        BuildTenRows(s.model);
        ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntLogLevel, level), TvoRetOk);
        s.ClearText();
        EXPECT_EQ(TvoOptimizeFixMip(s.model), TvoRetOk);
        const bool said =
            s.text[TvoStrInfo].find("Ignoring a LP in function OptimizeFixMip()") != std::string::npos;
        EXPECT_EQ(said, level == 2);
        if (level == 1) {
            // At level 1 the skip must be silent in every stream, not just in the information
            // stream.
            for (const std::string& t : s.text) EXPECT_EQ(t, "");
        }
    }
}

TEST(ModelFixMip, UndefinedSolutionIsSkipped) {
    Session s;
    BuildSmallMip(s.model);
    ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntLogLevel, 2), TvoRetOk);
    // The model is a mixed-integer program but has no solution to fix the integers at, so the call
    // does nothing and still succeeds.
    EXPECT_EQ(TvoOptimizeFixMip(s.model), TvoRetOk);
    EXPECT_NE(s.text[TvoStrInfo].find("Ignoring a undefined solution in OptimizeFixMip()"),
              std::string::npos);
}

TEST(ModelFixMip, IntegersAreFixedAtTheirValuesInsideTheirBoundsAndRestored) {
    Session s;
    BuildSmallMip(s.model);
    // The value used for x0 lies 1e-7 below its bound 1, so a tolerance of 1e-6 counts it as being
    // at the bound.
    ASSERT_EQ(TvoSetDbParam(s.model, TvoPrmDbSimTolPrim, 1e-6), TvoRetOk);
    const HostProblem host = ReadHost(s.model);
    std::vector<TvoVarType> typesBefore(3);
    ASSERT_EQ(TvoGetTypeVars(s.model, typesBefore.data()), TvoRetOk);

    const TvoStatusKey keys[3] = {TvoStaBa, TvoStaBa, TvoStaBa};
    // One value for each case: x0 is almost integral, x1 lies above its upper bound 5, and y is
    // continuous, so its 3.0 is not fixed but solved anew.
    const double values[3] = {0.9999999, 5.5, 3.0};
    ASSERT_EQ(TvoSetSolPrimVars(s.model, keys, values), TvoRetOk);
    ASSERT_EQ(TvoOptimizeFixMip(s.model), TvoRetOk);
    // x0 stays at 0.9999999 (inside its bound by the tolerance), x1 goes to its bound 5; then y
    // must cover x0 + y >= 0.5 and x1 - y <= 4: y = 1, objective -0.9999999 - 5 + 2.
    EXPECT_NEAR(PrimObj(s.model), -0.9999999 - 5.0 + 2.0, 1e-9);
    const std::vector<double> x = PrimalVars(s.model);
    // Compared exactly: the value is fixed as given and not rounded to 1.
    EXPECT_EQ(x[0], 0.9999999);
    EXPECT_EQ(x[1], 5.0);

    // Fixing changes bounds and types for the re-solve; both must be the host's again when the
    // call returns.
    const HostProblem back = ReadHost(s.model);
    EXPECT_EQ(back.varKey, host.varKey);
    EXPECT_EQ(back.varLo, host.varLo);
    EXPECT_EQ(back.varUp, host.varUp);
    std::vector<TvoVarType> typesAfter(3);
    ASSERT_EQ(TvoGetTypeVars(s.model, typesAfter.data()), TvoRetOk);
    EXPECT_EQ(typesAfter, typesBefore);
}

TEST(ModelFixMip, DataIsRestoredWhenTheResolveStopsAtALimit) {
    Session s;
    BuildSmallMip(s.model);
    const HostProblem host = ReadHost(s.model);
    const TvoStatusKey keys[3] = {TvoStaBa, TvoStaBa, TvoStaBa};
    const double values[3] = {1.0, 2.0, 3.0};
    ASSERT_EQ(TvoSetSolPrimVars(s.model, keys, values), TvoRetOk);
    // With no iterations allowed the re-solve may stop early, which tests the way back on that
    // path too.
    ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntSimMaxIter, 0), TvoRetOk);
    const int code = TvoOptimizeFixMip(s.model);
    // The exact code is left open; what counts here is that the bounds and types are restored.
    EXPECT_NE(code, TvoRetNullPtr);
    const HostProblem back = ReadHost(s.model);
    EXPECT_EQ(back.varKey, host.varKey);
    EXPECT_EQ(back.varLo, host.varLo);
    EXPECT_EQ(back.varUp, host.varUp);
    // Starts as LP, so the MIP answer must come from the call. It shows that the integer types are
    // back.
    TvoProType type = TvoProTypeLp;
    ASSERT_EQ(TvoGetProbType(s.model, &type), TvoRetOk);
    EXPECT_EQ(type, TvoProTypeMip);
}

// ---- Conversion, rounding, callback ----

TEST(ModelConvertToLp, TypesBecomeContinuousWhileSetsKeepItAMip) {
    Session s;
    BuildSmallMip(s.model);
    // The set joins x0 and y. It alone keeps the problem type at MIP once all three variables are
    // continuous.
    const int members[2] = {0, 2};
    const double weights[2] = {1.0, 2.0};
    ASSERT_EQ(TvoAddSos(s.model, 2, 1, members, weights), TvoRetOk);
    const HostProblem host = ReadHost(s.model);
    ASSERT_EQ(TvoConvertToLp(s.model), TvoRetOk);
    std::vector<TvoVarType> types(3);
    ASSERT_EQ(TvoGetTypeVars(s.model, types.data()), TvoRetOk);
    for (TvoVarType t : types) EXPECT_EQ(t, TvoVarTypeCont);
    TvoProType type = TvoProTypeLp;
    ASSERT_EQ(TvoGetProbType(s.model, &type), TvoRetOk);
    EXPECT_EQ(type, TvoProTypeMip);
    // Only the types change: x0 keeps the bounds 0 and 1 it had as a binary.
    const HostProblem back = ReadHost(s.model);
    EXPECT_EQ(back.varKey, host.varKey);
    EXPECT_EQ(back.varUp, host.varUp);
}

TEST(ModelRounding, IntegralBasicsAddTheSolutionUnchanged) {
    Session s;
    BuildSmallMip(s.model);
    // Drops the integrality for the solve, so the current solution is the LP optimum that the
    // rounding starts from.
    ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntMipSolveAsLP, 1), TvoRetOk);
    ASSERT_EQ(TvoOptimize(s.model), TvoRetOk);
    // The solve may have put solutions in the pool; emptied here, the pool then holds just what
    // the rounding adds.
    ASSERT_EQ(TvoClearPool(s.model), TvoRetOk);
    const std::vector<double> x = PrimalVars(s.model);
    // The LP optimum of this problem is integral: x0 = 1, x1 = 4, y = 0.
    ASSERT_NEAR(x[1], 4.0, 1e-9);
    ASSERT_EQ(TvoRounding(s.model), TvoRetOk);
    int size = 0;
    ASSERT_EQ(TvoGetSolPoolSize(s.model, &size), TvoRetOk);
    ASSERT_EQ(size, 1);
    double obj = 0.0;
    ASSERT_EQ(TvoGetSolPoolObj(s.model, 0, &obj), TvoRetOk);
    // -1 - 4 + 2 * 0 = -5. Raising y by 1 would cost 2 and gain only 1 through x1, which is why y
    // stays at 0.
    EXPECT_NEAR(obj, -5.0, 1e-9);
    EXPECT_EQ(PrimalVars(s.model), x);
}

// Covering: every pair of three binaries sums to at least 1, unit costs. The LP optimum is
// (0.5, 0.5, 0.5) at 1.5; the integer optimum is 2.
void BuildTriangleCover(TvoModel model) {
    const int idx[1] = {0};
    const double val[1] = {0.0};
    for (int j = 0; j < 3; ++j) {
        ASSERT_EQ(TvoAddVar(model, 1.0, TvoBndRa, 0.0, 1.0, 0, idx, val), TvoRetOk);
        ASSERT_EQ(TvoSetTypeVarsI(model, j, TvoVarTypeBin), TvoRetOk);
    }
    // Adding the three rows gives 2 (x0 + x1 + x2) >= 3, hence the LP value 1.5; with whole
    // numbers the sum must be at least 2.
    const int pairs[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    const double ones[2] = {1.0, 1.0};
    for (const auto& pair : pairs) ASSERT_EQ(TvoAddCon(model, TvoBndLo, 1.0, 0.0, 2, pair, ones), TvoRetOk);
}

TEST(ModelRounding, FractionalCoverIsRoundedIntoThePool) {
    Session s;
    BuildTriangleCover(s.model);
    ASSERT_EQ(TvoSetIntParam(s.model, TvoPrmIntMipSolveAsLP, 1), TvoRetOk);
    ASSERT_EQ(TvoOptimize(s.model), TvoRetOk);
    ASSERT_EQ(TvoClearPool(s.model), TvoRetOk);
    const std::vector<double> lp = PrimalVars(s.model);
    ASSERT_NEAR(lp[0] + lp[1] + lp[2], 1.5, 1e-9);
    // Makes sure the start is really fractional, since with an integral point the rounding would
    // have nothing to show.
    ASSERT_GT(std::fabs(lp[0] - std::round(lp[0])), 1e-6);
    ASSERT_EQ(TvoRounding(s.model), TvoRetOk);
    EXPECT_EQ(PrimalVars(s.model), lp);  // the current solution stays
    int size = 0;
    ASSERT_EQ(TvoGetSolPoolSize(s.model, &size), TvoRetOk);
    ASSERT_EQ(size, 1);
    // Makes the pool's solution 0 the current one, so that PrimalVars reads the rounded point
    // instead of the LP one.
    ASSERT_EQ(TvoSetSolPoolPtr(s.model, 0), TvoRetOk);
    const std::vector<double> x = PrimalVars(s.model);
    // Exact 0 or 1 is asked for, without a tolerance.
    for (double v : x) EXPECT_TRUE(v == 0.0 || v == 1.0) << v;
    EXPECT_GE(x[0] + x[1], 1.0);
    EXPECT_GE(x[1] + x[2], 1.0);
    EXPECT_GE(x[0] + x[2], 1.0);
    double obj = 0.0;
    ASSERT_EQ(TvoGetSolPoolObj(s.model, 0, &obj), TvoRetOk);
    // Costs are 1 each, so the objective is the number of ones. It is not compared with the
    // optimum 2, as a rounded cover may also take all three.
    EXPECT_NEAR(obj, x[0] + x[1] + x[2], 1e-9);
}

int CountingCallback(TvoWhere, void*, void* user) {
    // The user pointer is the one given to the setter, here an int of the test, which must outlive
    // each solve that counts in it.
    ++*static_cast<int*>(user);
    return 0;
}

TEST(ModelCallback, SetterStoresAndNullRemoves) {
    Session s;
    BuildTenRows(s.model);
    int calls = 0;
    EXPECT_EQ(TvoSetOptimizeCallback(s.model, &CountingCallback, &calls), TvoRetOk);
    ASSERT_EQ(TvoOptimize(s.model), TvoRetOk);
    EXPECT_GT(calls, 0);
    EXPECT_EQ(TvoSetOptimizeCallback(s.model, nullptr, nullptr), TvoRetOk);
    // Set back to zero after the removal, so that a single further call from the second solve
    // would show.
    calls = 0;
    ASSERT_EQ(TvoOptimize(s.model), TvoRetOk);
    EXPECT_EQ(calls, 0);
}

}  // namespace

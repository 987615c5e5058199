/* A C host whose optimize callback tries to change the model being optimized: every such call is
 * refused with 52 and changes nothing, the solve ends at the model's own optimum, and the same
 * calls go through once the solve has returned. Queries, the callback's own functions and the
 * optimization of another model work from the callback. */
#undef NDEBUG
#include <assert.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "tarvo.h"

/* min x + 2 y + 3 z, x + y >= 2, y + z >= 1, x - z <= 1.5, all in [0, 10]: optimum 3 at (1, 1, 0). */
static const char* const kLp =
    "Minimize\n obj: x + 2 y + 3 z\nSubject To\n c1: x + y >= 2\n c2: y + z >= 1\n c3: x - z <= 1.5\n"
    "Bounds\n 0 <= x <= 10\n 0 <= y <= 10\n 0 <= z <= 10\nEnd\n";
/* max 8 a + 11 b + 6 c + 4 d + 5 e, 5 a + 7 b + 4 c + 3 d + 6 e <= 14, 3 a + 2 b + 5 c + 4 d + 3 e <= 9,
 * binaries: optimum 19 (a and b), by enumeration. The redundant row and the column f that only
 * presolve takes out leave the model's stores out of step while branch and cut runs. */
static const char* const kMip =
    "Maximize\n obj: 8 a + 11 b + 6 c + 4 d + 5 e\nSubject To\n k1: 5 a + 7 b + 4 c + 3 d + 6 e <= 14\n"
    " k2: 3 a + 2 b + 5 c + 4 d + 3 e <= 9\n k3: a + b + c + d + e <= 10\n k4: a + f <= 1\n"
    "Binary\n a b c d e f\nEnd\n";
static const char* const kFile = "callback_edit_c.lp";

typedef enum {
    kRead,
    kReadString,
    kClear,
    kDelCons,
    kDelVars,
    kAddVars,
    kAddCon,
    kObj,
    kBound,
    kSide,
    kKey,
    kType,
    kParam,
    kCloneFrom,
    kCloneInto,
    kSwap,
    kOptimize,
    kFree,
    kQueries,
    kOtherModel,
    kCases
} Action;

static const char* const kNames[kCases] = {"read",       "read string", "clear",      "delete constraint",
                                           "delete var", "add var",     "add con",    "objective",
                                           "bound",      "side",        "bound key",  "type",
                                           "parameter",  "clone from",  "clone into", "swap",
                                           "optimize",   "free",        "queries",    "other model"};

typedef struct {
    TvoEnv env;
    TvoModel model;
    TvoModel other;
    Action action;
    int mip;
    int calls;
    int code;
} Run;

/* The known optimum of the problem in text, solved by itself on a model of its own. */
static double SolveAlone(TvoEnv env, const char* text) {
    TvoModel m = NULL;
    double obj = 0.0;
    assert(TvoMakeModel(env, &m) == TvoRetOk);
    assert(TvoSetIntParam(m, TvoPrmIntLogLevel, 0) == TvoRetOk);
    assert(TvoReadStringProblem(m, text, TvoCompressionTypeNone, TvoEncodingTypeNone, TvoProblemFormatLp) ==
           TvoRetOk);
    assert(TvoOptimize(m) == TvoRetOk);
    assert(TvoGetDbInfo(m, TvoInfoDbPrimObj, &obj) == TvoRetOk);
    assert(TvoFreeModel(env, &m) == TvoRetOk);
    return obj;
}

static int Act(Run* run, void* handle) {
    TvoModel model = run->model;
    const int idx[2] = {0, 1};
    const double val[2] = {1.0, 1.0};
    const int first = 0;
    int n = -1;
    double value = 0.0;
    switch (run->action) {
        case kRead:
            return TvoReadProblem(model, kFile);
        case kReadString:
            return TvoReadStringProblem(model, kLp, TvoCompressionTypeNone, TvoEncodingTypeNone,
                                        TvoProblemFormatLp);
        case kClear:
            return TvoClear(model);
        case kDelCons:
            return TvoDelConsIdx(model, 1, &first);
        case kDelVars:
            return TvoDelVars(model, 1);
        case kAddVars:
            return TvoAddEmptyVars(model, 1);
        case kAddCon:
            return TvoAddCon(model, TvoBndUp, 0.0, 1.0, 2, idx, val);
        case kObj:
            return TvoSetObjVarsI(model, 0, 100.0);
        case kBound:
            return TvoSetUpVarsI(model, 1, 0.0);
        case kSide:
            return TvoSetUpConsI(model, 0, 1.0);
        case kKey:
            return TvoSetKeyVarsI(model, 0, TvoBndFx);
        case kType:
            return TvoSetTypeVarsI(model, 0, run->mip ? TvoVarTypeCont : TvoVarTypeInt);
        case kParam:
            return TvoSetIntParam(model, TvoPrmIntLogLevel, 4);
        case kCloneFrom:
            return TvoClone(model, run->other);
        case kCloneInto:
            return TvoClone(run->other, model);
        case kSwap:
            return TvoSwap(run->other, model);
        case kOptimize:
            return TvoOptimize(model);
        case kFree: {
            const int code = TvoFreeModel(run->env, &run->model);
            assert(code == TvoRetOk ? run->model == NULL : run->model == model);
            return code;
        }
        case kQueries:
            /* What the host may read from its own model and through the callback handle. */
            assert(TvoGetVars(model, &n) == TvoRetOk && n > 0);
            assert(TvoGetObjVarsI(model, 0, &value) == TvoRetOk);
            assert(TvoGetIntParam(model, TvoPrmIntLogLevel, &n) == TvoRetOk && n == 0);
            assert(TvoCallbackGetIntInfo(handle, TvoInfoIntSimDualIter, &n) == TvoRetOk);
            return TvoCallbackGetDbInfo(handle, TvoInfoDbPrimObj, &value);
        case kOtherModel:
            /* A model of the host's own is solved to its optimum from inside the callback. */
            assert(TvoReadStringProblem(run->other, kMip, TvoCompressionTypeNone, TvoEncodingTypeNone,
                                        TvoProblemFormatLp) == TvoRetOk);
            n = TvoOptimize(run->other);
            assert(TvoGetDbInfo(run->other, TvoInfoDbPrimObj, &value) == TvoRetOk);
            assert(fabs(value - 19.0) < 1e-6);
            return n;
        default:
            return -1;
    }
}

/* Acts once, at the first call; for the MIP, at the first call inside branch and cut. */
static int Callback(TvoWhere where, void* handle, void* user) {
    Run* run = (Run*)user;
    if (run->mip && where != TvoWhereOptMipRootSolveStart && where != TvoWhereOptMipNodeOptStart &&
        where != TvoWhereOptMipNodeProcessStart)
        return 0;
    if (run->calls++ > 0) return 0;
    run->code = Act(run, handle);
    return 0;
}

static void Load(TvoModel model, const char* text) {
    assert(TvoReadStringProblem(model, text, TvoCompressionTypeNone, TvoEncodingTypeNone,
                                TvoProblemFormatLp) == TvoRetOk);
}

int main(void) {
    TvoEnv env = NULL;
    int debug, mip, a;
    double optimum[2];

    assert(TvoMakeEnv(&env) == TvoRetOk);
    optimum[0] = SolveAlone(env, kLp);
    optimum[1] = SolveAlone(env, kMip);
    assert(fabs(optimum[0] - 3.0) < 1e-6 && fabs(optimum[1] - 19.0) < 1e-6);
    /* Debug mode adds checks of the model's stores, which are the solve's while it runs. */
    for (debug = 0; debug < 2; ++debug) {
        for (mip = 0; mip < 2; ++mip) {
            const char* text = mip ? kMip : kLp;
            for (a = 0; a < kCases; ++a) {
                Run run;
                int m0 = 0, n0 = 0, m = -1, n = -1;
                double obj = 0.0, c0 = 0.0, c = 0.0;
                const int allowed = a == kQueries || a == kOtherModel;
                memset(&run, 0, sizeof run);
                run.env = env;
                run.action = (Action)a;
                run.mip = mip;
                run.code = -1;
                assert(TvoMakeModel(env, &run.model) == TvoRetOk);
                assert(TvoMakeModel(env, &run.other) == TvoRetOk);
                assert(TvoSetIntParam(run.model, TvoPrmIntLogLevel, 0) == TvoRetOk);
                assert(TvoSetIntParam(run.other, TvoPrmIntLogLevel, 0) == TvoRetOk);
                assert(TvoSetIntParam(run.model, TvoPrmIntDebug, debug) == TvoRetOk);
                Load(run.model, text);
                /* The file to read, and something of the other model's own for a swap to move. */
                assert(TvoWriteProblem(run.model, kFile) == TvoRetOk);
                Load(run.other, kLp);
                assert(TvoGetCons(run.model, &m0) == TvoRetOk && TvoGetVars(run.model, &n0) == TvoRetOk);
                assert(TvoGetObjVarsI(run.model, 0, &c0) == TvoRetOk);
                assert(TvoSetOptimizeCallback(run.model, Callback, &run) == TvoRetOk);

                assert(TvoOptimize(run.model) == TvoRetOk);
                if (run.calls == 0 || run.code != (allowed ? TvoRetOk : TvoRetUserError)) {
                    fprintf(stderr, "%s, %s, debug %d: %d calls, code %d\n", mip ? "MIP" : "LP", kNames[a],
                            debug, run.calls, run.code);
                    assert(0);
                }
                /* The outer solve ends at the model's own optimum with the model as it was. */
                assert(TvoGetDbInfo(run.model, TvoInfoDbPrimObj, &obj) == TvoRetOk);
                assert(fabs(obj - optimum[mip]) < 1e-6);
                assert(TvoGetCons(run.model, &m) == TvoRetOk && m == m0);
                assert(TvoGetVars(run.model, &n) == TvoRetOk && n == n0);
                assert(TvoGetObjVarsI(run.model, 0, &c) == TvoRetOk && c == c0);
                assert(TvoGetIntParam(run.model, TvoPrmIntLogLevel, &n) == TvoRetOk && n == 0);
                /* The other model kept its own problem, and with the solve over the call goes through. */
                if (!allowed) {
                    assert(TvoGetCons(run.other, &m) == TvoRetOk && m == 3);
                    assert(TvoSetOptimizeCallback(run.model, NULL, NULL) == TvoRetOk);
                    run.calls = 1;
                    assert(Act(&run, NULL) == TvoRetOk);
                }
                if (run.model != NULL) assert(TvoFreeModel(env, &run.model) == TvoRetOk);
                assert(TvoFreeModel(env, &run.other) == TvoRetOk);
            }
        }
    }
    /* TvoPresolve runs the same callback: a change made from it would be dropped when the presolved
     * problem replaces the model's, so it is refused the same way. */
    for (mip = 0; mip < 2; ++mip) {
        Run run;
        int n = -1;
        memset(&run, 0, sizeof run);
        run.env = env;
        run.action = kDelVars;
        run.code = -1;
        assert(TvoMakeModel(env, &run.model) == TvoRetOk);
        assert(TvoSetIntParam(run.model, TvoPrmIntLogLevel, 0) == TvoRetOk);
        Load(run.model, mip ? kMip : kLp);
        assert(TvoSetOptimizeCallback(run.model, Callback, &run) == TvoRetOk);
        assert(TvoPresolve(run.model) == TvoRetOk);
        if (run.calls == 0 || run.code != TvoRetUserError) {
            fprintf(stderr, "presolve of the %s: %d calls, code %d\n", mip ? "MIP" : "LP", run.calls,
                    run.code);
            assert(0);
        }
        assert(TvoPostsolve(run.model) == TvoRetOk);
        assert(TvoGetVars(run.model, &n) == TvoRetOk && n == (mip ? 6 : 3));
        assert(TvoFreeModel(env, &run.model) == TvoRetOk);
    }
    remove(kFile);
    assert(TvoFreeEnv(&env) == TvoRetOk);
    return 0;
}

/* A C host makes an environment and models, calls a few functions and frees everything. */
#undef NDEBUG
#include <assert.h>
#include <stddef.h>
#include <string.h>

#include "tarvo.h"

/* Walks one model through parameters, enum names, rows, variables and a set, then frees it and its
   environment twice over. A second model is made without an environment. The steps share the
   model, so the counts asserted later depend on what was added and deleted before. */
int main(void) {
    TvoEnv env = NULL;
    TvoModel model = NULL, bare = NULL;
    int n = -1, value = -1;
    char name[42];
    wchar_t wide[42];

    assert(TvoMakeEnv(&env) == TvoRetOk && env != NULL);
    assert(TvoMakeModel(env, &model) == TvoRetOk && model != NULL);
    /* Silence the log: the refused calls below would print their error reports. */
    assert(TvoSetIntParam(model, TvoPrmIntLogLevel, 0) == TvoRetOk);

    assert(TvoGetCons(model, &n) == TvoRetOk && n == 0);
    assert(TvoGetVars(model, &n) == TvoRetOk && n == 0);
    assert(TvoGetCons(model, NULL) == TvoRetNullPtr);
    assert(TvoGetCons(NULL, &n) == TvoRetNullPtr);

    /* Set by name and read back by enum value: both must reach the same parameter. */
    assert(TvoSetIntParamString(model, 3, "TvoPrmIntMipMaxSol") == TvoRetOk);
    assert(TvoGetIntParam(model, TvoPrmIntMipMaxSol, &value) == TvoRetOk && value == 3);
    assert(TvoIntEnumToString(model, 1005, TvoRetNullPtr, name) == TvoRetOk &&
           strcmp(name, "TvoRetNullPtr") == 0);
    /* "TvoPrmIntLogLevel" has 17 characters, so position 17 holds the terminator. */
    assert(TvoGetIntParamNameW(model, TvoPrmIntLogLevel, wide) == TvoRetOk && wide[0] == L'T' &&
           wide[17] == 0);
    assert(TvoStringEnumToIntW(model, L"TvoRetEnd", &value) == TvoRetOk && value == 54);

    {
        /* Build x0 + 2 x2 <= 4, x1 - x2 = 1 with a set over x0 and x2, then delete x1. */
        const TvoBoundKey keys[2] = {TvoBndUp, TvoBndFx};
        const double lo[2] = {0.0, 1.0}, up[2] = {4.0, 1.0};
        /* Row i owns positions begin[i] to begin[i + 1] - 1 of idx and val: row 0 takes positions
           0 and 1 (x0, x2), row 1 takes positions 2 and 3 (x1, x2). */
        const int begin[3] = {0, 2, 4}, idx[4] = {0, 2, 1, 2};
        const double val[4] = {1.0, 2.0, 1.0, -1.0};
        const int members[2] = {2, 0};
        const double weights[2] = {1.0, 2.0};
        const int gone[1] = {1};
        int type = -1, setIdx[2] = {-1, -1};
        double setWeights[2] = {0.0, 0.0};
        char varName[8];

        assert(TvoAddEmptyVars(model, 3) == TvoRetOk);
        assert(TvoAddConsEx(model, 2, keys, lo, up, begin, idx, val) == TvoRetOk);
        assert(TvoGetCons(model, &n) == TvoRetOk && n == 2);
        assert(TvoAddConsEx(model, 1, keys, lo, up, NULL, idx, val) == TvoRetNullPtr);
        assert(TvoSetNameVarsI(model, 2, "y\xc3\xa9") == TvoRetOk);
        /* The length counts bytes, not characters: 'y' is one byte and the accented letter two,
           which makes 3. */
        assert(TvoGetNameLengthVarsI(model, 2, &value) == TvoRetOk && value == 3);
        assert(TvoAddSos(model, 2, 1, members, weights) == TvoRetOk);
        /* With x1 gone, x2 moves down to index 1, and its name and its place in the set must
           follow. */
        assert(TvoDelVarsIdx(model, 1, gone) == TvoRetOk);
        assert(TvoGetVars(model, &n) == TvoRetOk && n == 2);
        assert(TvoGetNameVarsI(model, 1, varName) == TvoRetOk && strcmp(varName, "y\xc3\xa9") == 0);
        assert(TvoGetIdxNameVars(model, "y\xc3\xa9", &value) == TvoRetOk && value == 1);
        assert(TvoGetSosI(model, 0, &n, &type, setIdx, setWeights) == TvoRetOk && n == 2 && type == 1);
        /* The sum accepts the members 0 and 1 in either order, and rejects the -1 start values. */
        assert(setIdx[0] + setIdx[1] == 1);
        /* The sole set sits at index 0, so the 1 is a number of sets, not an index. */
        assert(TvoDelSos(model, 1) == TvoRetOk);
        assert(TvoGetSos(model, &n) == TvoRetOk && n == 0);
    }

    assert(TvoMakeModel(NULL, &bare) == TvoRetOk && bare != NULL);
    assert(TvoGetCons(bare, &n) == TvoRetOk && n == 0);
    assert(TvoFreeModel(NULL, &bare) == TvoRetOk && bare == NULL);

    assert(TvoFreeModel(env, &model) == TvoRetOk && model == NULL);
    /* Freeing a handle that is already null succeeds and leaves it null. */
    assert(TvoFreeModel(env, &model) == TvoRetOk && model == NULL);
    assert(TvoFreeEnv(&env) == TvoRetOk && env == NULL);
    assert(TvoFreeEnv(&env) == TvoRetOk && env == NULL);
    return 0;
}

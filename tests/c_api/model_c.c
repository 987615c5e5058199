/* A C host makes an environment and models, calls a few functions and frees everything. */
#undef NDEBUG
#include <assert.h>
#include <stddef.h>
#include <string.h>

#include "tarvo.h"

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

    assert(TvoSetIntParamString(model, 3, "TvoPrmIntMipMaxSol") == TvoRetOk);
    assert(TvoGetIntParam(model, TvoPrmIntMipMaxSol, &value) == TvoRetOk && value == 3);
    assert(TvoIntEnumToString(model, 1005, TvoRetNullPtr, name) == TvoRetOk &&
           strcmp(name, "TvoRetNullPtr") == 0);
    assert(TvoGetIntParamNameW(model, TvoPrmIntLogLevel, wide) == TvoRetOk && wide[0] == L'T' &&
           wide[17] == 0);
    assert(TvoStringEnumToIntW(model, L"TvoRetEnd", &value) == TvoRetOk && value == 54);

    assert(TvoMakeModel(NULL, &bare) == TvoRetOk && bare != NULL);
    assert(TvoGetCons(bare, &n) == TvoRetOk && n == 0);
    assert(TvoFreeModel(NULL, &bare) == TvoRetOk && bare == NULL);

    assert(TvoFreeModel(env, &model) == TvoRetOk && model == NULL);
    assert(TvoFreeModel(env, &model) == TvoRetOk && model == NULL);
    assert(TvoFreeEnv(&env) == TvoRetOk && env == NULL);
    assert(TvoFreeEnv(&env) == TvoRetOk && env == NULL);
    return 0;
}

/* A C host that passes null handle addresses to the life-cycle functions gets 26 back and goes on;
 * a model function called on a null model does the same. */
#undef NDEBUG
#include <assert.h>
#include <stddef.h>

#include "tarvo.h"

int main(void) {
    TvoEnv env = NULL;
    TvoModel model = NULL;
    int n = -1;

    assert(TvoMakeEnv(NULL) == TvoRetNullPtr);
    assert(TvoFreeEnv(NULL) == TvoRetNullPtr);
    assert(TvoMakeModel(env, NULL) == TvoRetNullPtr);
    assert(TvoFreeModel(NULL, NULL) == TvoRetNullPtr);
    assert(TvoGetVars(NULL, &n) == TvoRetNullPtr && n == -1);

    /* The same calls with a live environment behind them, then a normal life cycle. */
    assert(TvoMakeEnv(&env) == TvoRetOk && env != NULL);
    assert(TvoMakeModel(env, NULL) == TvoRetNullPtr);
    assert(TvoFreeModel(env, NULL) == TvoRetNullPtr);
    assert(TvoMakeModel(env, &model) == TvoRetOk && model != NULL);
    assert(TvoGetVars(model, &n) == TvoRetOk && n == 0);
    assert(TvoFreeModel(env, &model) == TvoRetOk && model == NULL);
    assert(TvoFreeEnv(&env) == TvoRetOk && env == NULL);
    return 0;
}

/* The smallest complete use of the library from C: make an environment and a model, read a
 * problem file, optimize, query the status, the objective and the variables' values, free.
 *
 *   solve MODEL-FILE
 *
 * Exit code 0 when the model was solved to optimality, 1 otherwise. */
#include <stdio.h>
#include <stdlib.h>

#include "tarvo.h"

int main(int argc, char** argv) {
    TvoEnv env = NULL;
    TvoModel model = NULL;
    TvoSolStatus status = TvoSolStatUnk;
    double objective = 0.0;
    double* values = NULL;
    int n = 0, j = 0, rc = 0, ok = 0;

    if (argc != 2) {
        fprintf(stderr, "usage: %s MODEL-FILE\n", argv[0]);
        return 2;
    }
    if (TvoMakeEnv(&env) != TvoRetOk) return 1;
    rc = TvoMakeModel(env, &model);
    if (rc == TvoRetOk) rc = TvoSetIntParam(model, TvoPrmIntLogLevel, 0);
    if (rc == TvoRetOk) rc = TvoReadProblem(model, argv[1]);
    if (rc == TvoRetOk) rc = TvoOptimize(model);
    if (rc == TvoRetOk) rc = TvoGetSolStatus(model, &status);
    if (rc == TvoRetOk && status == TvoSolStatOpt) {
        rc = TvoGetDbInfo(model, TvoInfoDbPrimObj, &objective);
        if (rc == TvoRetOk) rc = TvoGetVars(model, &n);
        if (rc == TvoRetOk && n > 0) {
            values = (double*)malloc((size_t)n * sizeof(double));
            rc = values != NULL ? TvoGetSolPrimVars(model, values) : TvoRetSpace;
        }
        if (rc == TvoRetOk) {
            printf("objective %.9g\n", objective);
            for (j = 0; j < n; ++j)
                if (values[j] != 0.0) printf("x%d = %.9g\n", j, values[j]);
            ok = 1;
        }
    } else if (rc == TvoRetOk) {
        printf("not solved to optimality (status %d)\n", (int)status);
    }
    if (rc != TvoRetOk) fprintf(stderr, "%s: failed with return code %d\n", argv[1], rc);
    free(values);
    TvoFreeModel(env, &model);
    TvoFreeEnv(&env);
    return ok ? 0 : 1;
}

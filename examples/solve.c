/* The smallest complete use of the library from C: make an environment and a model, read a
 * problem file, optimize, query the status, the objective (for a mixed-integer program also the
 * best bound and the gap) and the variables' values by name, free.
 *
 *   solve MODEL-FILE [TIME-LIMIT-SECONDS]
 *
 * A solve that stops at a limit (time, nodes, gap, iterations ...) is not a failure: the status
 * tells whether it left a usable solution, which is then printed like an optimal one. Exit code 0
 * when the run ends with a solution (optimal, or feasible when stopped at a limit), 1 otherwise,
 * 2 for a wrong command line. */
#include <stdio.h>
#include <stdlib.h>

#include "tarvo.h"

/* Enumeration groups of TvoIntEnumToString: TvoReturn and TvoSolStatus. */
enum { GroupReturn = 1005, GroupSolStatus = 1011 };

/* The return codes of a solve that stopped early; its status says what it left. */
static int StoppedEarly(int rc) {
    switch (rc) {
        case TvoRetTimeLimit:
        case TvoRetObjLimit:
        case TvoRetUserTerm:
        case TvoRetSimIterLimit:
        case TvoRetMaxNodes:
        case TvoRetMipGap:
        case TvoRetMipMaxNumSol:
        case TvoRetInterrupted:
            return 1;
        default:
            return 0;
    }
}

/* Prints "label name" for a member of an enumeration group; 0 or the failed call's code. */
static int PrintEnum(TvoModel model, const char* label, int group, int value) {
    int len = 0, rc = TvoGetMaxEnumNameLength(model, &len);
    char* name = NULL;
    if (rc != TvoRetOk) return rc;
    name = (char*)malloc((size_t)len + 1);
    if (name == NULL) return TvoRetSpace;
    rc = TvoIntEnumToString(model, group, value, name);
    if (rc == TvoRetOk) printf("%-10s %s\n", label, name);
    free(name);
    return rc;
}

/* Prints the non-zero values of the variables with their names (x<j> for an unnamed one). */
static int PrintValues(TvoModel model) {
    int n = 0, len = 0, j = 0, rc = TvoGetVars(model, &n);
    double* values = NULL;
    char* name = NULL;
    if (rc == TvoRetOk) rc = TvoGetMaxNameLengthVars(model, &len);
    if (rc != TvoRetOk || n == 0) return rc;
    values = (double*)malloc((size_t)n * sizeof(double));
    name = (char*)malloc((size_t)len + 1);
    rc = values != NULL && name != NULL ? TvoGetSolPrimVars(model, values) : TvoRetSpace;
    for (j = 0; rc == TvoRetOk && j < n; ++j) {
        if (values[j] == 0.0) continue;
        rc = TvoGetNameVarsI(model, j, name);
        if (rc != TvoRetOk) break;
        if (name[0] != '\0')
            printf("%s = %.9g\n", name, values[j]);
        else
            printf("x%d = %.9g\n", j, values[j]);
    }
    free(name);
    free(values);
    return rc;
}

/* Prints the result of a solve that ended normally or early; *usable tells whether it has values. */
static int PrintResult(TvoModel model, int* usable) {
    TvoSolStatus status = TvoSolStatUnk;
    TvoProType type = TvoProTypeLp;
    double objective = 0.0, bound = 0.0, gap = 0.0;
    int rc = TvoGetSolStatus(model, &status);
    if (rc == TvoRetOk) rc = PrintEnum(model, "status", GroupSolStatus, (int)status);
    if (rc == TvoRetOk) rc = TvoGetProbType(model, &type);
    *usable = status == TvoSolStatOpt || status == TvoSolStatPrimFeas || status == TvoSolStatIntFeas;
    if (rc != TvoRetOk || !*usable) return rc;
    rc = TvoGetDbInfo(model, TvoInfoDbPrimObj, &objective);
    if (rc == TvoRetOk) printf("objective %.9g\n", objective + 0.0);
    if (rc == TvoRetOk && type == TvoProTypeMip) {
        rc = TvoGetDbInfo(model, TvoInfoDbMipBoundLP, &bound);
        if (rc == TvoRetOk) rc = TvoGetDbInfo(model, TvoInfoDbMipGapRel, &gap);
        if (rc == TvoRetOk) printf("bound     %.9g\ngap       %.4g %%\n", bound + 0.0, gap);
    }
    if (rc == TvoRetOk) rc = PrintValues(model);
    return rc;
}

int main(int argc, char** argv) {
    TvoEnv env = NULL;
    TvoModel model = NULL;
    double limit = 0.0;
    char* end = NULL;
    int rc = 0, usable = 0;

    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: %s MODEL-FILE [TIME-LIMIT-SECONDS]\n", argv[0]);
        return 2;
    }
    if (argc == 3) {
        limit = strtod(argv[2], &end);
        if (end == argv[2] || *end != '\0' || !(limit >= 0.0)) {
            fprintf(stderr, "%s: the time limit must be a number of seconds, not '%s'\n", argv[0], argv[2]);
            return 2;
        }
    }
    if (TvoMakeEnv(&env) != TvoRetOk) return 1;
    rc = TvoMakeModel(env, &model);
    if (rc == TvoRetOk) rc = TvoSetIntParam(model, TvoPrmIntLogLevel, 0);
    if (rc == TvoRetOk && argc == 3) rc = TvoSetDbParam(model, TvoPrmDbOptTimeLimit, limit);
    if (rc == TvoRetOk) rc = TvoReadProblem(model, argv[1]);
    if (rc == TvoRetOk) rc = TvoOptimize(model);
    if (StoppedEarly(rc)) {
        rc = PrintEnum(model, "stopped", GroupReturn, rc);
        if (rc == TvoRetOk) rc = PrintResult(model, &usable);
    } else if (rc == TvoRetOk) {
        rc = PrintResult(model, &usable);
    }
    if (rc != TvoRetOk) fprintf(stderr, "%s: failed with return code %d\n", argv[1], rc);
    TvoFreeModel(env, &model);
    TvoFreeEnv(&env);
    return rc == TvoRetOk && usable ? 0 : 1;
}

/* libtarvo43: linear and mixed-integer optimization.
 *
 * Every exported function returns a TvoReturn code (0, TvoRetOk, on success) unless stated
 * otherwise, and hands its results back through pointer arguments. No exception ever leaves
 * the library. Narrow strings are UTF-8; functions ending in W take wide (32-bit) strings.
 * Log callbacks may be entered from several threads during a mixed-integer solve.
 */
#ifndef TARVO_H
#define TARVO_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(TVO_BUILDING_LIBRARY)
#define TVO_API __attribute__((visibility("default")))
#else
#define TVO_API
#endif

/* Opaque handles: an environment (log settings, saved locale) and a model bound to one. */
typedef struct TvoEnvHandle* TvoEnv;
typedef struct TvoModelHandle* TvoModel;

/* Return codes. Codes 30, 31, 35, 38, 41 and 42 are limits reached, not errors. */
typedef enum TvoReturn {
    TvoRetBegin = 0,
    TvoRetOk = 0,
    TvoRetNoSol = 1,
    TvoRetSpace = 2,
    TvoRetSpaceLeak = 3,
    TvoRetNumerical = 4,
    TvoRetNoFile = 7,
    TvoRetExtFile = 8,
    TvoRetOpenFile = 9,
    TvoRetReadLpFile = 10,
    TvoRetReadMpsFile = 11,
    TvoRetReadNetFile = 12,
    TvoRetReadSolFile = 13,
    TvoRetWriteLpFile = 14,
    TvoRetWriteMpsFile = 15,
    TvoRetWriteNetFile = 16,
    TvoRetWriteSolFile = 17,
    TvoRetGzip = 18,
    TvoRetArrayLength = 19,
    TvoRetIndexLarge = 20,
    TvoRetIndexSmall = 21,
    TvoRetIndexDup = 22,
    TvoRetNameDup = 23,
    TvoRetFromToWrong = 24,
    TvoRetBeginWrong = 25,
    TvoRetNullPtr = 26,
    TvoRetNan = 27,
    TvoRetBasisSingular = 28,
    TvoRetNotNet = 29,
    TvoRetTimeLimit = 30,
    TvoRetObjLimit = 31,
    TvoRetUserTerm = 32,
    TvoRetPosBug = 33,
    TvoRetUtf8Conversion = 34,
    TvoRetSimIterLimit = 35,
    TvoRetBasisSolvesNotInitialized = 36,
    TvoRetWrongBasisHead = 37,
    TvoRetMaxNodes = 38,
    TvoRetUnSupport = 39,
    TvoRetUnkError = 40,
    TvoRetMipGap = 41,
    TvoRetMipMaxNumSol = 42,
    TvoRetBoundError = 43,
    TvoRetHTTP400 = 44,
    TvoRetHTTP401 = 45,
    TvoRetHTTP403 = 46,
    TvoRetHTTP404 = 47,
    TvoRetHTTPUnkown = 48,
    TvoRetHTTPTimeout = 49,
    TvoRetCloudNoAgents = 50,
    TvoRetInterrupted = 51,
    TvoRetUserError = 52,
    TvoRetUserMisplacedCallback = 53,
    TvoRetEnd = 54,} TvoReturn;

/* Library version: writes 4, 3 and 798 to each pointer that is not null. */
TVO_API void TvoGetTarvoVersion(int* major, int* minor, int* build);
/* Year, month (1-12), day and hour of the build, each written when its pointer is not null. */
TVO_API void TvoGetTarvoBuildDate(int* year, int* month, int* day, int* hour);

#ifdef __cplusplus
}
#endif

#endif /* TARVO_H */

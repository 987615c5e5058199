/* libtarvo43: linear and mixed-integer optimization.
 *
 * Every exported function returns a TvoReturn code (0, TvoRetOk, on success) unless stated
 * otherwise, and hands its results back through pointer arguments. No exception ever leaves
 * the library. Narrow strings are UTF-8; functions ending in W take wide (32-bit) strings.
 * Log callbacks are entered on the thread of the call that logs: the mixed-integer search runs
 * its one worker on the calling thread.
 */
#ifndef TARVO_H
#define TARVO_H

#include <stddef.h> /* wchar_t */

#ifdef __cplusplus
extern "C" {
#endif

#if defined(TVO_BUILDING_LIBRARY)
/* Marks each exported symbol as visible when the library itself is built, which keeps it reachable
   even under -fvisibility=hidden. A host compiles with the empty variant below, because on ELF
   platforms calling into a shared library needs no import marking. */
#define TVO_API __attribute__((visibility("default")))
#else
#define TVO_API
#endif

/* Opaque handles, owned by the host. An environment (its log, the process's global locale saved
 * when it was made and restored when it is freed) must outlive the calls that use it through its
 * models; a model is bound to at most one environment and never frees it. */
typedef struct TvoEnvHandle* TvoEnv;
/* A separate struct tag from TvoEnvHandle, so the compiler notices when an environment is passed
   where a model is expected. The host starts both handles at null and frees the model before its
   environment. */
typedef struct TvoModelHandle* TvoModel;

/* Interface enumerations are int-sized; in C++ their underlying type is fixed to int so that any
 * value a C host passes is a valid value of the type (range checks cannot be optimised away). */
#ifdef __cplusplus
#define TVO_ENUM(name) enum name : int
#else
/* C lets the compiler choose the underlying type. GCC and Clang use four bytes for these small
   constants by default, matching the C++ int. A C host built with -fshort-enums would disagree
   about the size behind a pointer such as the one given to TvoGetSolStatus. */
#define TVO_ENUM(name) enum name
#endif

/* The enumerations of the interface (group numbers 1001 to 1034 in this order). */
typedef TVO_ENUM(TvoOnOff) {
    /* The Begin marker repeats the first value and the End marker is one past the last, so a value
       is in range when Begin <= v < End; here that means 0 and 1. Because TvoOnOffBegin equals
       TvoOff, a switch cannot have a case for both. */
    TvoOnOffBegin = 0,
    TvoOff = 0,
    TvoOn = 1,
    TvoOnOffEnd = 2,
} TvoOnOff;

/* Group 1002 by the counting rule above. Inserting or moving an enumeration shifts the groups
   after it, and hosts hold such numbers as plain constants: tarvo_host.cpp has 1005 for TvoReturn
   and 1011 for TvoSolStatus. */
typedef TVO_ENUM(TvoBoundKey) {
    TvoBndBegin = 0,
    TvoBndLo = 0,
    TvoBndUp = 1,
    TvoBndRa = 2,
    TvoBndFx = 3,
    TvoBndFr = 4,
    TvoBndEnd = 5,
} TvoBoundKey;

/* The typedef lets C code write TvoVarType without the enum keyword; in C++ it merely repeats a
   name that the enum already declares. */
typedef TVO_ENUM(TvoVarType) {
    TvoVarTypeBegin = 0,
    TvoVarTypeCont = 0,
    TvoVarTypeInt = 1,
    TvoVarTypeBin = 2,
    TvoVarTypeSemiCont = 3,
    TvoVarTypeSemiInt = 4,
    TvoVarTypeEnd = 5,
} TvoVarType;

/* Numbers differ from TvoBoundKey even where the suffixes agree: Fx is 3 there and 4 here. Convert
   between the two by name, not by casting. */
typedef TVO_ENUM(TvoStatusKey) {
    TvoStaBegin = 0,
    TvoStaLo = 0,
    TvoStaUp = 1,
    TvoStaBa = 2,
    TvoStaSb = 3,
    TvoStaFx = 4,
    TvoStaUn = 5,
    TvoStaEnd = 6,
} TvoStatusKey;

/* Return codes. Codes 30, 31, 35, 38, 41 and 42 are limits reached, not errors. */
typedef TVO_ENUM(TvoReturn) {
    /* Values 5 and 6 have no enumerator, so a check against Begin and End alone lets them through.
       The host's StopPhrase accepts TvoRetUserTerm (32) and TvoRetInterrupted (51) besides the
       limits, and then still prints the status and the result; other nonzero codes from
       TvoOptimize count as a failed solve. A new stopping code needs a case there, or the host
       reports an error and skips the solution file. */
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
    TvoRetEnd = 54,
} TvoReturn;

/* Numbered independently of TvoReturn: 1 is TvoWrnNumerical here but TvoRetNoSol there, and 4 is
   TvoWrnLargeA here but TvoRetNumerical there. A bare number therefore has to travel with its
   group when it is turned into a name. */
typedef TVO_ENUM(TvoWarning) {
    TvoWrnBegin = 0,
    TvoWrnOk = 0,
    TvoWrnNumerical = 1,
    TvoWrnZeroSparse = 2,
    TvoWrnLargeObj = 3,
    TvoWrnLargeA = 4,
    TvoWrnLargeUpBndCon = 5,
    TvoWrnLargeLoBndCon = 6,
    TvoWrnLargeUpBndVar = 7,
    TvoWrnLargeLoBndVar = 8,
    TvoWrnFewBasis = 9,
    TvoWrnManyBasis = 10,
    TvoWrnEnd = 11,
} TvoWarning;

/* The host's --param finds a parameter by asking the library for the name of each number from 0 up
   to TvoPrmIntEnd and comparing the text. The values are written out, so a parameter added at 124
   also needs TvoPrmIntEnd raised to 125, or that scan stops before reaching it. */
typedef TVO_ENUM(TvoParamInt) {
    /* The name prefix carries meaning for the host: SetParam treats a name starting with the eight
       characters TvoPrmDb as a double and anything else as an integer. An integer parameter must
       therefore not be given that prefix. */
    TvoPrmIntBegin = 0,
    TvoPrmIntOptimizer = 0,
    TvoPrmIntPresolve = 1,
    TvoPrmIntPresolveHotstart = 2,
    TvoPrmIntPresolveCompress = 3,
    TvoPrmIntPresolveCompressHotstart = 4,
    TvoPrmIntSimPrimPrice = 5,
    TvoPrmIntSimDualPrice = 6,
    TvoPrmIntSimPrimPriceHotstart = 7,
    TvoPrmIntSimDualPriceHotstart = 8,
    TvoPrmIntLogLevel = 9,
    TvoPrmIntSimLogLevel = 10,
    TvoPrmIntSimQuadPrecision = 11,
    TvoPrmIntSimPerturbLevel = 12,
    TvoPrmIntSimShifting = 13,
    TvoPrmIntSimWarmStart = 14,
    TvoPrmIntSimProb = 15,
    TvoPrmIntPrimCrash = 16,
    TvoPrmIntDualCrash = 17,
    TvoPrmIntSimScale = 18,
    TvoPrmIntSimScaleHotstart = 19,
    TvoPrmIntObjSense = 20,
    TvoPrmIntUnused = 21,
    TvoPrmIntMpsWriteNames = 22,
    TvoPrmIntDebug = 23,
    TvoPrmIntInternal1 = 24,
    TvoPrmIntInternal2 = 25,
    TvoPrmIntInternal3 = 26,
    TvoPrmIntLogPrefix = 27,
    TvoPrmIntLogNoModuleMessage = 28,
    TvoPrmIntSimMaxIter = 29,
    TvoPrmIntUpdateSolQuality = 30,
    TvoPrmIntSimObjCutNoSol = 31,
    TvoPrmIntLpWriteNames = 32,
    TvoPrmIntLpWriteNumOnLine = 33,
    TvoPrmIntLpWritePrecision = 34,
    TvoPrmIntLpWriteFreeCons = 35,
    TvoPrmIntMpsWriteFreeCons = 36,
    TvoPrmIntLpReadFreeCons = 37,
    TvoPrmIntMpsReadFreeCons = 38,
    TvoPrmIntLpWriteVarOrder = 39,
    TvoPrmIntNumThreads = 40,
    TvoPrmIntMipMaxNodes = 41,
    TvoPrmIntMipMaxSol = 42,
    TvoPrmIntMipCuts = 43,
    TvoPrmIntMipMIRCuts = 44,
    TvoPrmIntMipGomoryCuts = 45,
    TvoPrmIntMipFlowCoverCuts = 46,
    TvoPrmIntMipCliqueCuts = 47,
    TvoPrmIntMipImpliedBoundCuts = 48,
    TvoPrmIntMipZeroHalfCuts = 49,
    TvoPrmIntMipNodeSelect = 50,
    TvoPrmIntMipBranchSelect = 51,
    TvoPrmIntMipNodeChildSelect = 52,
    TvoPrmIntMipSolveAsLP = 53,
    TvoPrmIntMipLocalNodePresolve = 54,
    TvoPrmIntMipLocalNodeHeuristic = 55,
    TvoPrmIntMipLocalNodeHeuristicPump = 56,
    TvoPrmIntMipLocalNodeCuts = 57,
    TvoPrmIntMipReducedCostStrengthRoot = 58,
    TvoPrmIntMipReducedCostStrengthNode = 59,
    TvoPrmIntSimUseQuadInf = 60,
    TvoPrmIntMipLogLevel = 61,
    TvoPrmIntMipNodeSelectLogLevel = 62,
    TvoPrmIntMipBranchSelectLogLevel = 63,
    TvoPrmIntMipIntSolLogLevel = 64,
    TvoPrmIntSimSolveUnscaled = 65,
    TvoPrmIntMipFeasFocus = 66,
    TvoPrmIntMipSubMippingLevel = 67,
    TvoPrmIntMipSolStopNum = 68,
    TvoPrmIntMipDoTiming = 69,
    TvoPrmIntMipStallLimit = 70,
    TvoPrmIntMipPresolveRootProbing = 71,
    TvoPrmIntMipLocalNodeProbing = 72,
    TvoPrmIntMipRootHeuristicRens = 73,
    TvoPrmIntMipLocalNodeHeuristicRens = 74,
    TvoPrmIntMipRootHeuristicRins = 75,
    TvoPrmIntMipLocalNodeHeuristicRins = 76,
    TvoPrmIntMipRootHeuristicSins = 77,
    TvoPrmIntMipLocalNodeHeuristicSins = 78,
    TvoPrmIntMipRootHeuristicDiving = 79,
    TvoPrmIntMipLocalNodeHeuristicDiving = 80,
    TvoPrmIntMipAdvancedPseudoCost = 81,
    TvoPrmIntMipMaxSimIter = 82,
    TvoPrmIntRandomSeed = 83,
    TvoPrmIntMipStrongInit = 84,
    TvoPrmIntMipGomoryFractionalCuts = 85,
    TvoPrmIntMipKnapsackCoverCuts = 86,
    TvoPrmIntMipCutsUseLexDual = 87,
    TvoPrmIntMipCutsInLpPrRound = 88,
    TvoPrmIntMipRootHeuristicSwop = 89,
    TvoPrmIntMipNodeHeuristicSwop = 90,
    TvoPrmIntMipRootHeuristicEasy = 91,
    TvoPrmIntMipNodeHeuristicEasy = 92,
    TvoPrmIntMipTwoMIRCuts = 93,
    TvoPrmIntMipMaxRestarts = 94,
    TvoPrmIntMipUseReformulation = 95,
    TvoPrmIntSolWriteNames = 96,
    TvoPrmIntCloudModelMethod = 97,
    TvoPrmIntCloudUseHTTPGzip = 98,
    TvoPrmIntCloudUseHTTPS = 99,
    TvoPrmIntCloudAgentSelect = 100,
    TvoPrmIntCloudAgentSelectNum = 101,
    TvoPrmIntMipDeterministic = 102,
    TvoPrmIntMipParallelRootSolve = 103,
    TvoPrmIntMipMaxVariability = 104,
    TvoPrmIntMipHotstart = 105,
    TvoPrmIntMipHotstartRins = 106,
    TvoPrmIntBndOptLevel = 107,
    TvoPrmIntBndOptMip = 108,
    TvoPrmIntBndOptMaxNz = 109,
    TvoPrmIntBndOptMaxIter = 110,
    TvoPrmIntBndOptMaxNodes = 111,
    TvoPrmIntSimUseNetwork = 112,
    TvoPrmIntSimUseNetworkHotstart = 113,
    TvoPrmIntUseCtrlC = 114,
    TvoPrmIntMipRootHeuristicGreedy = 115,
    TvoPrmIntMipLocalNodeHeuristicLocalGreedy = 116,
    TvoPrmIntMipRootHeuristicLocalSearch = 117,
    TvoPrmIntMipLocalNodeHeuristicLocalSearch = 118,
    TvoPrmIntMipCoeffCuts = 119,
    TvoPrmIntWriteNameMaxLength = 120,
    TvoPrmIntMipRootNodeHeuristicPump = 121,
    TvoPrmIntMipDantzigCuts = 122,
    TvoPrmIntMipBranchOnCliques = 123,
    TvoPrmIntEnd = 124,
} TvoParamInt;

/* Number 12 has no enumerator, so code walking from 0 to 23 must cope with a hole. The host's
   IsParamName does so by accepting a name only when the call for that number returned TvoRetOk. */
typedef TVO_ENUM(TvoParamDb) {
    TvoPrmDbBegin = 0,
    TvoPrmDbSimTolPrim = 0,
    TvoPrmDbSimTolDual = 1,
    TvoPrmDbSimTolPivot = 2,
    TvoPrmDbSimTolMarko = 3,
    TvoPrmDbSimTimeLimit = 4,
    TvoPrmDbSimObjUpCut = 5,
    TvoPrmDbSimObjLoCut = 6,
    TvoPrmDbWrnLargeA = 7,
    TvoPrmDbWrnSmallA = 8,
    TvoPrmDbWrnLargeC = 9,
    TvoPrmDbWrnLargeLo = 10,
    TvoPrmDbWrnLargeUp = 11,
    TvoPrmDbOptTimeLimit = 13,
    TvoPrmDbOptSolveZero = 14,
    TvoPrmDbMipTolRelGap = 15,
    TvoPrmDbMipTolAbsGap = 16,
    TvoPrmDbMipTolInt = 17,
    TvoPrmDbMipTimeLimit = 18,
    TvoPrmDbMipObjUpCut = 19,
    TvoPrmDbMipObjLoCut = 20,
    TvoPrmDbMipCutOff = 21,
    TvoPrmDbMipCutMaxAdd = 22,
    TvoPrmDbMipBigM = 23,
    TvoPrmDbEnd = 24,
} TvoParamDb;

/* Integer-valued attributes, numbered apart from the double-valued ones below: 0 is
   TvoAttrIntBndKeyCons here and TvoAttrDbLoCons there. C converts between enumerations silently,
   so a mixed-up code can compile; C++ rejects it. */
typedef TVO_ENUM(TvoAttributeInt) {
    TvoAttributeIntBegin = 0,
    TvoAttrIntBndKeyCons = 0,
    TvoAttrIntBndKeyVars = 1,
    TvoAttrIntSolStaKeyCons = 2,
    TvoAttrIntSolStaKeyVars = 3,
    TvoAttributeIntEnd = 4,
} TvoAttributeInt;

/* The Cons and Vars partners have no fixed distance. TvoAttrDbLoVars is TvoAttrDbLoCons + 2,
   whereas TvoAttrDbSolPrimVars (5) comes just before TvoAttrDbSolPrimCons (6). Name both codes
   instead of computing one from the other. */
typedef TVO_ENUM(TvoAttributeDb) {
    TvoAttributeDbBegin = 0,
    TvoAttrDbLoCons = 0,
    TvoAttrDbUpCons = 1,
    TvoAttrDbLoVars = 2,
    TvoAttrDbUpVars = 3,
    TvoAttrDbObj = 4,
    TvoAttrDbSolPrimVars = 5,
    TvoAttrDbSolPrimCons = 6,
    TvoAttrDbSolDualVars = 7,
    TvoAttrDbSolDualCons = 8,
    TvoAttributeDbEnd = 9,
} TvoAttributeDb;

/* The host prints an objective for three values, TvoSolStatOpt, TvoSolStatPrimFeas and
   TvoSolStatIntFeas. A new status that carries a solution must be added to that test in
   PrintResult, and to StatusPhrase, which otherwise words it as "unknown". */
typedef TVO_ENUM(TvoSolStatus) {
    /* Zero is the unknown status, so a variable set to zero claims no result before
       TvoGetSolStatus has filled it. */
    TvoSolStatBegin = 0,
    TvoSolStatUnk = 0,
    TvoSolStatOpt = 1,
    TvoSolStatPrimFeas = 2,
    TvoSolStatDualFeas = 3,
    TvoSolStatPrimInf = 4,
    TvoSolStatDualInf = 5,
    TvoSolStatIntFeas = 6,
    TvoSolStatIntInf = 7,
    TvoSolStatIntUnBndInf = 8,
    TvoSolStatEnd = 9,
} TvoSolStatus;

/* Decides which items the host reads after a solve. For TvoProTypeMip it fetches the bound, the
   gap and the nodes, and takes iterations from TvoInfoIntMipSimIter; for TvoProTypeLp it uses
   TvoInfoIntSimIter. */
typedef TVO_ENUM(TvoProType) {
    TvoProTypeBegin = 0,
    TvoProTypeLp = 0,
    TvoProTypeMip = 1,
    TvoProTypeEnd = 2,
} TvoProType;

/* Optimizer for linear programs (TvoPrmIntOptimizer). The dual simplex is the main pass for every
 * value, TvoOptPrim included; the primal simplex only cleans up after it. */
typedef TVO_ENUM(TvoOptimizer) {
    /* On the host's command line the choice is given as a number: --param TvoPrmIntOptimizer=2
       means TvoOptDual. Writing TvoOptDual as the value is a usage error, since SetParam parses it
       with strtol. */
    TvoOptBegin = 0,
    TvoOptFree = 0,
    TvoOptPrim = 1,
    TvoOptDual = 2,
    TvoOptEnd = 3,
} TvoOptimizer;

/* Has no End marker, unlike the other enumerations here, so a range check must use
   TvoObjSenseIgnore (2) as the last valid value. The numbers are labels, not signs: multiplying an
   objective by TvoObjSenseMin would give zero. */
typedef TVO_ENUM(TvoObjSense) {
    TvoObjSenseBegin = 0,
    TvoObjSenseMin = 0,
    TvoObjSenseMax = 1,
    TvoObjSenseIgnore = 2,
} TvoObjSense;

/* Uses the same numbers as TvoOptimizer for its free, primal and dual values. An integer meant for
   one of the two is thus also in range for the other, and a range check cannot tell them apart. */
typedef TVO_ENUM(TvoSimProb) {
    TvoSimProbBegin = 0,
    TvoSimProbFree = 0,
    TvoSimProbPrim = 1,
    TvoSimProbDual = 2,
    TvoSimProbEnd = 3,
} TvoSimProb;

/* Valid values are 0 to 3. TvoSimPriceFree is the zero value, so a zeroed setting means free here,
   whereas in TvoPresolve below zero means off. */
typedef TVO_ENUM(TvoSimPrice) {
    TvoSimPriceBegin = 0,
    TvoSimPriceFree = 0,
    TvoSimPriceSteep = 1,
    TvoSimPriceAppSteep = 2,
    TvoSimPricePartial = 3,
    TvoSimPriceEnd = 4,
} TvoSimPrice;

/* Declared without a typedef, so C code has to write enum TvoPresolve; the bare name compiles only
   in C++. */
TVO_ENUM(TvoPresolve) {
    TvoPreBegin = 0,
    TvoPreOff = 0,
    TvoPreFree = 1,
    TvoPreEasy = 2,
    TvoPrePrim = 3,
    TvoPreDual = 4,
    TvoPreFull = 5,
    TvoPreEnd = 6,
};

/* Zero is free and off is 2, the reverse of what a reader may expect from TvoOnOff or TvoPresolve.
   Writing 0 to disable compression selects TvoPreCompressFree instead. */
typedef TVO_ENUM(TvoPresolveCompress) {
    TvoPreCompressBegin = 0,
    TvoPreCompressFree = 0,
    TvoPreCompressOn = 1,
    TvoPreCompressOff = 2,
    TvoPreCompressEnd = 3,
} TvoPresolveCompress;

/* Number 98 is unassigned. Item numbers are separate from those of TvoInfoDb: 25 is
   TvoInfoIntMipSimIter here and TvoInfoDbMipTreeMoveTime there. The host reads these items through
   TvoGetIntInfo64 into a long long. */
typedef TVO_ENUM(TvoInfoInt) {
    /* An item can be unset after a solve. The network simplex leaves TvoInfoIntSimIter so, and
       reading it returns a code of success with a message on TvoStrWarning; the host catches that
       message to print "not counted" instead of a misleading 0. */
    TvoInfoIntBegin = 0,
    TvoInfoIntSimPrimIter = 0,
    TvoInfoIntSimDualIter = 1,
    TvoInfoIntSimPrimFeas = 2,
    TvoInfoIntSimDualFeas = 3,
    TvoInfoIntBasSolSta = 4,
    TvoInfoIntSimIter = 5,
    TvoInfoIntIsDualized = 6,
    TvoInfoIntIsPerturbed = 7,
    TvoInfoIntIsScaled = 8,
    TvoInfoIntWasDualized = 9,
    TvoInfoIntWasPerturbed = 10,
    TvoInfoIntWasScaled = 11,
    TvoInfoIntPrimNumInf = 12,
    TvoInfoIntDualNumInf = 13,
    TvoInfoIntPrimNumBndFail = 14,
    TvoInfoIntMipNodes = 15,
    TvoInfoIntMipNodesLeaf = 16,
    TvoInfoIntMipNodesSolved = 17,
    TvoInfoIntMipNodesSolvedLP = 18,
    TvoInfoIntMipNodesOpt = 19,
    TvoInfoIntMipNodesInf = 20,
    TvoInfoIntMipNodesCutOff = 21,
    TvoInfoIntMipNodesNumerical = 22,
    TvoInfoIntMipTreeMaxDepth = 23,
    TvoInfoIntMipTreeCurMaxDepth = 24,
    TvoInfoIntMipSimIter = 25,
    TvoInfoIntMipNumSol = 26,
    TvoInfoIntMipNumSolInPool = 27,
    TvoInfoIntMipIntFeas = 28,
    TvoInfoIntIntNumInf = 29,
    TvoInfoIntMipIntBestFound = 30,
    TvoInfoIntMipIntFoundHeuristic = 31,
    TvoInfoIntMipIntFoundBranch = 32,
    TvoInfoIntMipIntFoundStrongBranch = 33,
    TvoInfoIntMipSolSta = 34,
    TvoInfoIntMipRootSimIter = 35,
    TvoInfoIntMipRootSimPumpIter = 36,
    TvoInfoIntMipSimPumpIter = 37,
    TvoInfoIntMipRootInitialNumInf = 38,
    TvoInfoIntMipRootFinalNumInf = 39,
    TvoInfoIntMipRootNumCuts = 40,
    TvoInfoIntMipNumCuts = 41,
    TvoInfoIntOptSizeCons = 42,
    TvoInfoIntOptSizeVars = 43,
    TvoInfoIntOptSizeAnz = 44,
    TvoInfoIntMipNumStrongFixes = 45,
    TvoInfoIntMipNumStrongNewBnd = 46,
    TvoInfoIntMipNumStrongTightBnd = 47,
    TvoInfoIntMipNumDomFixes = 48,
    TvoInfoIntMipNumDomNewBnd = 49,
    TvoInfoIntMipNumDomTightBnd = 50,
    TvoInfoIntMipNumRCFixes = 51,
    TvoInfoIntMipNumRCNewBnd = 52,
    TvoInfoIntMipNumRCTightBnd = 53,
    TvoInfoIntMipNumRootStrongFixes = 54,
    TvoInfoIntMipNumRootStrongNewBnd = 55,
    TvoInfoIntMipNumRootStrongTightBnd = 56,
    TvoInfoIntMipNumRootDomFixes = 57,
    TvoInfoIntMipNumRootDomNewBnd = 58,
    TvoInfoIntMipNumRootDomTightBnd = 59,
    TvoInfoIntMipNumRootRCFixes = 60,
    TvoInfoIntMipNumRootRCNewBnd = 61,
    TvoInfoIntMipNumRootRCTightBnd = 62,
    TvoInfoIntMipNumStrongBranch = 63,
    TvoInfoIntMipCurrentNode = 64,
    TvoInfoIntMipHeurSimIter = 65,
    TvoInfoIntMipHeurDivingSimIter = 66,
    TvoInfoIntMipHeurSubMipping = 67,
    TvoInfoIntMipHeurSubMippingSimIter = 68,
    TvoInfoIntMipHeurSubMippingNodes = 69,
    TvoInfoIntSizeCons = 70,
    TvoInfoIntSizeVars = 71,
    TvoInfoIntSizeAnz = 72,
    TvoInfoIntSizeInt = 73,
    TvoInfoIntSizeBin = 74,
    TvoInfoIntOptSizeInt = 75,
    TvoInfoIntOptSizeBin = 76,
    TvoInfoIntSimLexIter = 77,
    TvoInfoIntMipRootCutImpliedBound = 78,
    TvoInfoIntMipRootCutKnapsackCoverCuts = 79,
    TvoInfoIntMipRootCutGomoryFractional = 80,
    TvoInfoIntMipRootCutMir = 81,
    TvoInfoIntMipRootCutGomory = 82,
    TvoInfoIntMipRootCutFlowCover = 83,
    TvoInfoIntMipRootCutClique = 84,
    TvoInfoIntMipRootCutZeroHalf = 85,
    TvoInfoIntMipCutsAddedRound = 86,
    TvoInfoIntMipCutsRemovedRound = 87,
    TvoInfoIntMipRootCutImpliedSlackBound = 88,
    TvoInfoIntMipRootCutTwoMir = 89,
    TvoInfoIntMipRestarts = 90,
    TvoInfoIntMipReformulated = 91,
    TvoInfoIntMipSubMipCurrentLevel = 92,
    TvoInfoIntMipCurrentWorker = 93,
    TvoInfoIntMipRootCutUser = 94,
    TvoInfoIntMipRootCutTightCoeff = 95,
    TvoInfoIntMipNodeCutImpliedBound = 96,
    TvoInfoIntMipNodeCutKnapsackCoverCuts = 97,
    TvoInfoIntMipNodeCutGomoryFractional = 99,
    TvoInfoIntMipNodeCutMir = 100,
    TvoInfoIntMipNodeCutGomory = 101,
    TvoInfoIntMipNodeCutFlowCover = 102,
    TvoInfoIntMipNodeCutClique = 103,
    TvoInfoIntMipNodeCutZeroHalf = 104,
    TvoInfoIntMipNodeCutImpliedSlackBound = 105,
    TvoInfoIntMipNodeCutTwoMir = 106,
    TvoInfoIntMipNodeCutUser = 107,
    TvoInfoIntMipNodeCutTightCoeff = 108,
    TvoInfoIntMipNodeNumCuts = 109,
    TvoInfoIntMipNodeCutDantzig = 110,
    TvoInfoIntMipRootCutDantzig = 111,
    TvoInfoIntEnd = 112,
} TvoInfoInt;

/* Some items use huge values for "nothing to report". TvoInfoDbMipBoundLP stays at a largest
   double when the search proved nothing, and TvoInfoDbMipGapRel does so without an incumbent, so
   the host shows "none" from 1e300 upwards. It prints the gap with a percent sign and no scaling:
   0.5 appears as 0.5 %. */
typedef TVO_ENUM(TvoInfoDb) {
    TvoInfoDbBegin = 0,
    TvoInfoDbOptTime = 0,
    TvoInfoDbSimTime = 1,
    TvoInfoDbSimPrimTime = 2,
    TvoInfoDbSimDualTime = 3,
    TvoInfoDbNetTime = 4,
    TvoInfoDbNetPrimTime = 5,
    TvoInfoDbPreTime = 6,
    TvoInfoDbPostTime = 7,
    TvoInfoDbPrimObj = 8,
    TvoInfoDbDualObj = 9,
    TvoInfoDbDualBndInf = 10,
    TvoInfoDbPrimBndInf = 11,
    TvoInfoDbDualEqInf = 12,
    TvoInfoDbPrimEqInf = 13,
    TvoInfoDbPrimMaxSbas = 14,
    TvoInfoDbDualMaxSbas = 15,
    TvoInfoDbMipTime = 16,
    TvoInfoDbMipSubMippingTime = 17,
    TvoInfoDbMipHeuristicTime = 18,
    TvoInfoDbMipCutsTime = 19,
    TvoInfoDbMipSelectNodeTime = 20,
    TvoInfoDbMipBranchTime = 21,
    TvoInfoDbMipBoundInt = 22,
    TvoInfoDbMipBoundLP = 23,
    TvoInfoDbMipBranchCutTime = 24,
    TvoInfoDbMipTreeMoveTime = 25,
    TvoInfoDbIntSumInf = 26,
    TvoInfoDbMipGapAbs = 27,
    TvoInfoDbMipGapRel = 28,
    TvoInfoDbMipRootInitialBound = 29,
    TvoInfoDbMipRootFinalBound = 30,
    TvoInfoDbMipRootInitialSumInf = 31,
    TvoInfoDbMipRootFinalSumInf = 32,
    TvoInfoDbMipSelectBasisTime = 33,
    TvoInfoDbMipNodePresolveTime = 34,
    TvoInfoDbMipNodeProbingTime = 35,
    TvoInfoDbMipNodeCompressTime = 36,
    TvoInfoDbMipHeuristicSubMipTime = 37,
    TvoInfoDbMipLpTime = 38,
    TvoInfoDbMipLpLexTime = 39,
    TvoInfoDbMipCutsOptTime = 40,
    TvoInfoDbEnd = 41,
} TvoInfoDb;

/* The host's LogToStdout branches on two of these: warnings are swallowed while it probes an unset
   item, and the report on TvoStrError is dropped at the default log level. Text on the other
   streams goes straight to standard output. */
typedef TVO_ENUM(TvoStream) {
    /* TvoStrAll (5) lies inside the Begin to End range, so a loop over the single streams has to
       stop at TvoStrAll, covering 0 to 4. */
    TvoStrBegin = 0,
    TvoStrError = 0,
    TvoStrInfo = 1,
    TvoStrLog = 2,
    TvoStrWarning = 3,
    TvoStrDebug = 4,
    TvoStrAll = 5,
    TvoStrEnd = 6,
} TvoStream;

/* An end value is not reliably its start plus one: TvoWhereOptStart and TvoWhereOptEnd are 0 and
   1, but TvoWhereOptMipStart and TvoWhereOptMipEnd are 4 and 6. The order inside a block varies
   too, with status before log for the primal simplex (8, 9) and after it for the network simplex
   (16, 17). Compare against names. */
typedef TVO_ENUM(TvoWhere) {
    TvoWhereBegin = 0,
    TvoWhereOptStart = 0,
    TvoWhereOptEnd = 1,
    TvoWhereOptSimStart = 2,
    TvoWhereOptSimEnd = 3,
    TvoWhereOptMipStart = 4,
    TvoWhereOptMipLog = 5,
    TvoWhereOptMipEnd = 6,
    TvoWhereOptSimPrimStart = 7,
    TvoWhereOptSimPrimStatus = 8,
    TvoWhereOptSimPrimLog = 9,
    TvoWhereOptSimPrimEnd = 10,
    TvoWhereOptSimDualStart = 11,
    TvoWhereOptSimDualStatus = 12,
    TvoWhereOptSimDualLog = 13,
    TvoWhereOptSimDualEnd = 14,
    TvoWhereOptSimNetStart = 15,
    TvoWhereOptSimNetLog = 16,
    TvoWhereOptSimNetStatus = 17,
    TvoWhereOptSimNetEnd = 18,
    TvoWhereOptSimPrimNetStart = 19,
    TvoWhereOptSimPrimNetLog = 20,
    TvoWhereOptSimPrimNetEnd = 21,
    TvoWhereOptSimPreStart = 22,
    TvoWhereOptSimPreLog = 23,
    TvoWhereOptSimPreEnd = 24,
    TvoWhereOptSimPreTime = 25,
    TvoWhereOptSimPostStart = 26,
    TvoWhereOptSimPostLog = 27,
    TvoWhereOptSimPostEnd = 28,
    TvoWhereOptMipStatus = 29,
    TvoWhereOptMipBranchCutStart = 30,
    TvoWhereOptMipBranchCutEnd = 31,
    TvoWhereOptMipBetterIntSolFound = 32,
    TvoWhereOptMipRootSolveStart = 33,
    TvoWhereOptMipRootSolveEnd = 34,
    TvoWhereOptMipNodeOptStart = 35,
    TvoWhereOptMipNodeOptEnd = 36,
    TvoWhereOptMipNodeProcessStart = 37,
    TvoWhereOptMipNodeProcessEnd = 38,
    TvoWhereOptMipBranchDecision = 39,
    TvoWhereEnd = 40,
} TvoWhere;

/* Not an ordered scale to its end: TvoMipCutsAuto (4) is larger than TvoMipCutsAggressive (3). A
   test such as level >= TvoMipCutsMedium would also catch the automatic setting. */
typedef TVO_ENUM(TvoMipCuts) {
    TvoMipCutsBegin = 0,
    TvoMipCutsOff = 0,
    TvoMipCutsMinimum = 1,
    TvoMipCutsMedium = 2,
    TvoMipCutsAggressive = 3,
    TvoMipCutsAuto = 4,
    TvoMipCutsEnd = 5,
} TvoMipCuts;

/* Here 0 is the automatic choice, while 0 in TvoMipCuts switches cuts off and automatic is 4. One
   common default number would mean different things to the two. */
typedef TVO_ENUM(TvoMipNode) {
    TvoMipNodeBegin = 0,
    TvoMipNodeAuto = 0,
    TvoMipNodeBestFirst = 1,
    TvoMipNodeDepthFirst = 2,
    TvoMipNodePseudoCost = 3,
    TvoMipNodeHybrid = 4,
    TvoMipNodeAdaptive = 5,
    TvoMipNodeEnd = 6,
} TvoMipNode;

/* Pseudo cost is 4 in this enumeration but 3 in TvoMipNode, so a number taken from one setting
   picks another rule in the other. */
typedef TVO_ENUM(TvoMipBranch) {
    TvoMipBranchBegin = 0,
    TvoMipBranchAuto = 0,
    TvoMipBranchMinInfeasible = 1,
    TvoMipBranchMaxInfeasible = 2,
    TvoMipBranchStrongBranching = 3,
    TvoMipBranchPseudoCost = 4,
    TvoMipBranchPseudoHybrid = 5,
    TvoMipBranchEnd = 6,
} TvoMipBranch;

/* Up comes before Lo (1, 2), the opposite order to TvoBoundKey, where Lo is 0 and Up is 1. */
typedef TVO_ENUM(TvoMipNodeChild) {
    TvoMipNodeChildBegin = 0,
    TvoMipNodeChildAuto = 0,
    TvoMipNodeChildUp = 1,
    TvoMipNodeChildLo = 2,
    TvoMipNodeChildGuided = 3,
    TvoMipNodeChildEnd = 4,
} TvoMipNodeChild;

/* TvoHeuFree (1) sits between off and light, so the values do not measure effort. A test for level
   >= TvoHeuLight leaves the free setting out, and level != TvoHeuOff includes it. */
typedef TVO_ENUM(TvoHeuristic) {
    TvoHeuBegin = 0,
    TvoHeuOff = 0,
    TvoHeuFree = 1,
    TvoHeuLight = 2,
    TvoHeuFull = 3,
    TvoHeuEnd = 4,
} TvoHeuristic;

/* Starts at 1 and has no Begin marker, so a loop starts at TvoProblemFormatLp and a zeroed
   variable names no format. Network files, which the host accepts for reading as .net, have no
   value here. */
typedef TVO_ENUM(TvoProblemFormat) {
    TvoProblemFormatLp = 1,
    TvoProblemFormatMps = 2,
    TvoProblemFormatEnd = 3,
} TvoProblemFormat;

/* "None" is 2 rather than 0. Compare with TvoCompressionTypeGzip explicitly, because a plain truth
   test would take TvoCompressionTypeNone for compression. */
typedef TVO_ENUM(TvoCompressionType) {
    TvoCompressionTypeGzip = 1,
    TvoCompressionTypeNone = 2,
    TvoCompressionTypeEnd = 3,
} TvoCompressionType;

/* Shares the values 1 and 2 with TvoCompressionType, so two swapped arguments would both stay in
   range; C++ catches the swap by type. */
typedef TVO_ENUM(TvoEncodingType) {
    TvoEncodingTypeBase64 = 1,
    TvoEncodingTypeNone = 2,
    TvoEncodingTypeEnd = 3,
} TvoEncodingType;

/* Success is 1 here, not 0 as with TvoRetOk, and 1 read as a TvoReturn is TvoRetNoSol. Keep a
   cloud status and a return code in separate variables. */
typedef TVO_ENUM(TvoCloudStatus) {
    TvoCloudStatusOk = 1,
    TvoCloudStatusNotStarted = 2,
    TvoCloudStatusInProgress = 3,
    TvoCloudStatusFinished = 4,
    TvoCloudStatusEnd = 5,
} TvoCloudStatus;

/* Zero is outside the valid range of 1 to 2, so a field of this type must be set explicitly before
   use. */
typedef TVO_ENUM(TvoCloudModelMethod) {
    TvoCloudMethodKeepModel = 1,
    TvoCloudMethodNewModel = 2,
    TvoCloudModelMethodEnd = 3,
} TvoCloudModelMethod;

/* Valid values run from 1 to 3; as in the enumeration above, zero selects nothing. */
typedef TVO_ENUM(TvoCloudAgentSelectMethod) {
    TvoCloudAgentSelectMethodRam = 1,
    TvoCloudAgentSelectMethodCpu = 2,
    TvoCloudAgentSelectMethodCores = 3,
    TvoCloudAgentSelectMethodEnd = 4,
} TvoCloudAgentSelectMethod;

/* Starts at 0 again but without a Begin marker, so TvoBndOptMinimum is the lower limit of a range
   check. It has neither an off nor an automatic value: 0 is the lowest level. */
typedef TVO_ENUM(TvoBndOptLevel) {
    TvoBndOptMinimum = 0,
    TvoBndOptModerate = 1,
    TvoBndOptAggressive = 2,
    TvoBndOptMaximum = 3,
    TvoBndOptLevelEnd = 4,
} TvoBndOptLevel;

/* Makes an environment into *env (written only on success); 2 out of memory, 26 for a null env. */
TVO_API int TvoMakeEnv(TvoEnv* env);
/* Frees *env when not null and sets it to null; 0, or 26 for a null env. Its models can still be
 * freed later. */
TVO_API int TvoFreeEnv(TvoEnv* env);
/* Makes a model bound to env (which may be null) into *model (written only on success); 2 out of
 * memory, 26 for a null model. */
TVO_API int TvoMakeModel(TvoEnv env, TvoModel* model);
/* Frees *model when not null and sets it to null (env unused); 26 for a null model, 52 while optimized. */
TVO_API int TvoFreeModel(TvoEnv env, TvoModel* model);

/* The functions that work on a model and the queries of the optimize callback, from the library's
 * table of them. */
#define TVO_FN(name, params, method, args) TVO_API int name params;
/* Each entry of tarvo_api.def becomes one prototype. The params argument brings its own
   parentheses, which also keep its commas from splitting the macro call: name TvoOptimize with
   params (TvoModel model) gives int TvoOptimize (TvoModel model). The last two arguments are
   dropped here. Both macros must exist before the include, and are undefined after it so that
   another includer can give them a different expansion. */
#define TVO_CB(name, params, query, args) TVO_API int name params;
#include "tarvo_api.def"
#undef TVO_CB
#undef TVO_FN

/* Library version: writes 4, 3 and 798 to each pointer that is not null. */
TVO_API void TvoGetTarvoVersion(int* major, int* minor, int* build);
/* Year, month (1-12), day and hour of the build, each written when its pointer is not null. */
TVO_API void TvoGetTarvoBuildDate(int* year, int* month, int* day, int* hour);

#ifdef __cplusplus
}
#endif

#endif /* TARVO_H */

// The object behind a model handle: one optimization problem with its context, data, parameters,
// information items, solutions and the state kept between calls.
//
// Every method but the constructors, the destructor and the restart-depth accessors runs inside
// the guard (model/modelguard.h). The methods are defined by concern, one file per family
// (model.cpp for construction, destruction, Clear, the size check and the guard's failure path);
// each block below names the file that defines it.
#ifndef TVO_MODEL_MODEL_H
#define TVO_MODEL_MODEL_H

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "matrix/matrix.h"
#include "memmanager/memstl.h"
#include "mip/miphistory.h"
#include "model/callbackhandle.h"
#include "names/names.h"
#include "rowcol/rowcoldata.h"
#include "simplex/lu/lu.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tarvo.h"
#include "tools/info.h"
#include "tools/param.h"
#include "tools/simhistory.h"
#include "tools/tools.h"

namespace tvo {

class Env;
class DiscStorage;
class InternPresolve;
class LpTransform;
class MipTransform;
class TightPropagation;
class BndOpt;

// Where a guarded method stands in a failure's back-trace: source file, signature, line.
struct GuardSite {
    const char* file;
    const char* function;
    int line;
};

// The size checks that debug mode runs before and after a guarded method's body.
enum GuardSizeCheck : int {
    GuardNoSizeCheck = 0,
    GuardSizeBefore = 1,
    GuardSizeAfter = 2,
    GuardSizeAround = 3
};

class Model {
public:
    // A host's model; env may be null. The model never owns or frees env.
    explicit Model(Env* env);
    ~Model();
    Model& operator=(const Model&) = delete;

    // ---- Life cycle (model.cpp) ----
    void Clear();
    // Empties the model's data; without full the cloud settings stay.
    void Clear(bool full);
    int GetRestarts() const { return restarts_; }
    void SetRestarts(int depth) { restarts_ = depth; }
    // The model's context and constraint matrix, for the library's own file readers and writers,
    // which work on them directly; plain accessors without the guard.
    Tools& GetTools() { return tools_; }
    Matrix& GetA() { return a_; }
    // Code 33 when a family's stores disagree with its count.
    void DebugCheckSizes();

    // ---- Sizes (model_sizes.cpp) ----
    void GetCons(int* num);
    void GetVars(int* num);
    void GetProbType(TvoProType* type);
    void GetNumCores(int* num);
    void HintMaxCons(int num);
    void HintMaxVars(int num);
    void HintAMaxNz(int nz);
    void HintAMaxNz64(long long nz);

    // ---- Parameters (model_params.cpp) ----
    void GetIntParam(TvoParamInt param, int* value);
    void GetDbParam(TvoParamDb param, double* value);
    void SetIntParam(TvoParamInt param, int value);
    void SetDbParam(TvoParamDb param, double value);
    void SetIntParamStringW(int value, const wchar_t* name);
    void SetIntParamString(int value, const char* name);
    void SetDbParamStringW(double value, const wchar_t* name);
    void SetDbParamString(double value, const char* name);
    void GetIntParamNameW(TvoParamInt param, wchar_t* name);
    void GetIntParamName(TvoParamInt param, char* name);
    void GetDbParamNameW(TvoParamDb param, wchar_t* name);
    void GetDbParamName(TvoParamDb param, char* name);
    void GetMaxIntParamNameLength(int* len);
    void GetMaxDbParamNameLength(int* len);
    void SetParamDefault();

    // ---- Enumeration names (model_enums.cpp) ----
    void GetMaxEnumNameLength(int* len);
    void StringEnumToIntW(const wchar_t* name, int* value);
    void StringEnumToInt(const char* name, int* value);
    void IntEnumToStringW(int group, int value, wchar_t* name);
    void IntEnumToString(int group, int value, char* name);

    // ---- Information items (model_info.cpp) ----
    void GetIntInfo(TvoInfoInt item, int* value);
    void GetIntInfo64(TvoInfoInt item, long long* value);
    void GetDbInfo(TvoInfoDb item, double* value);

    // ==== Model building ====

    // ---- Sub-problem model (model_submodel.cpp) ----
    // Logs where parent logs, takes the given parameter values and owns copies of the given data;
    // no names, sets or pooled solutions. Code 33 when the data disagree with the counts.
    Model(Env* env, const Log& parent, int numCons, int numVars, const RowColData& consData,
          const RowColData& varsData, double objConst, const Matrix& a, const Param<int>& prmInt,
          const Param<double>& prmDb);

    // ---- Adding constraints and variables (model_build.cpp) ----
    void AddEmptyCons(int num);
    void AddEmptyVars(int num);
    void AddCon(TvoBoundKey key, double lo, double up, int nz, const int* idx, const double* val);
    void AddConsEx(int num, const TvoBoundKey* keys, const double* lo, const double* up, const int* begin,
                   const int* idx, const double* val);
    void AddConsEx64(int num, const TvoBoundKey* keys, const double* lo, const double* up,
                     const long long* begin, const int* idx, const double* val);
    void AddVar(double obj, TvoBoundKey key, double lo, double up, int nz, const int* idx, const double* val);
    void AddVarsEx(int num, const double* obj, const TvoBoundKey* keys, const double* lo, const double* up,
                   const int* begin, const int* idx, const double* val);
    void AddVarsEx64(int num, const double* obj, const TvoBoundKey* keys, const double* lo, const double* up,
                     const long long* begin, const int* idx, const double* val);
    void SetAllData(int m, int n, double objconst, const TvoBoundKey* conkeys, const double* conlo,
                    const double* conup, const TvoBoundKey* varkeys, const double* obj, const double* varlo,
                    const double* varup, int orientation, const int* begin, const int* idx,
                    const double* val);
    void SetAllData64(int m, int n, double objconst, const TvoBoundKey* conkeys, const double* conlo,
                      const double* conup, const TvoBoundKey* varkeys, const double* obj, const double* varlo,
                      const double* varup, int orientation, const long long* begin, const int* idx,
                      const double* val);

    // ---- Deleting constraints and variables (model_delete.cpp) ----
    void DelCons(int num);
    void DelVars(int num);
    void DelConsI(int i);
    void DelVarsI(int j);
    void DelConsIdx(int num, const int* idx);
    void DelVarsIdx(int num, const int* idx);
    void DelConsFromTo(int from, int to);
    void DelVarsFromTo(int from, int to);

    // ---- Names (model_names.cpp) ----
    void GetNameLengthConsIW(int i, int* len);
    void GetNameLengthConsI(int i, int* len);
    void GetNameLengthVarsIW(int j, int* len);
    void GetNameLengthVarsI(int j, int* len);
    void GetMaxNameLengthConsW(int* len);
    void GetMaxNameLengthCons(int* len);
    void GetMaxNameLengthVarsW(int* len);
    void GetMaxNameLengthVars(int* len);
    void GetObjNameLengthW(int* len);
    void GetObjNameLength(int* len);
    void GetNameProbLengthW(int* len);
    void GetNameProbLength(int* len);
    void GetMaxNameLengthW(int* len);
    void GetMaxNameLength(int* len);
    void GetNameConsIW(int i, wchar_t* name);
    void GetNameConsI(int i, char* name);
    void GetNameVarsIW(int j, wchar_t* name);
    void GetNameVarsI(int j, char* name);
    void GetObjNameW(wchar_t* name);
    void GetObjName(char* name);
    void GetNameProbW(wchar_t* name);
    void GetNameProb(char* name);
    void GetIdxNameConsW(const wchar_t* name, int* idx);
    void GetIdxNameCons(const char* name, int* idx);
    void GetIdxNameVarsW(const wchar_t* name, int* idx);
    void GetIdxNameVars(const char* name, int* idx);
    void SetNameConsIW(int i, const wchar_t* name);
    void SetNameConsI(int i, const char* name);
    void SetNameVarsIW(int j, const wchar_t* name);
    void SetNameVarsI(int j, const char* name);
    void SetObjNameW(const wchar_t* name);
    void SetObjName(const char* name);
    void SetNameProbW(const wchar_t* name);
    void SetNameProb(const char* name);

    // ---- Special ordered sets (model_sos.cpp) ----
    void AddEmptySos(int num);
    void AddSos(int nz, int type, const int* idx, const double* weights);
    void AddSosEx(int num, const int* types, const int* begin, const int* idx, const double* weights);
    void AddSosEx64(int num, const int* types, const long long* begin, const int* idx, const double* weights);
    void SetSosI(int i, int nz, int type, const int* idx, const double* weights);
    void SetSosIdx(int num, const int* which, const int* types, const int* begin, const int* idx,
                   const double* weights);
    void SetSosIdx64(int num, const int* which, const int* types, const long long* begin, const int* idx,
                     const double* weights);
    void SetSosFromTo(int from, int to, const int* types, const int* begin, const int* idx,
                      const double* weights);
    void SetSosFromTo64(int from, int to, const int* types, const long long* begin, const int* idx,
                        const double* weights);
    void DelSos(int num);
    void DelSosI(int i);
    void DelSosIdx(int num, const int* idx);
    void DelSosFromTo(int from, int to);

    // ---- Special ordered set queries (model_sosquery.cpp) ----
    void GetSos(int* num);
    void GetSosI(int i, int* nz, int* type, int* idx, double* weights);
    void GetSosIdx(int num, const int* which, int* types, int* begin, int* idx, double* weights);
    void GetSosIdx64(int num, const int* which, int* types, long long* begin, int* idx, double* weights);
    void GetSosFromTo(int from, int to, int* types, int* begin, int* idx, double* weights);
    void GetSosFromTo64(int from, int to, int* types, long long* begin, int* idx, double* weights);
    void GetNzSos(int* nz);
    void GetNzSos64(long long* nz);
    void GetNzSosI(int i, int* nz);
    void GetNzSosIdx(int num, const int* which, int* nz);
    void GetNzSosIdx64(int num, const int* which, long long* nz);
    void GetNzSosFromTo(int from, int to, int* nz);
    void GetNzSosFromTo64(int from, int to, long long* nz);

    // ==== Attributes ====
    // Objective, bound keys, bounds, types, branch weights, the constraint matrix and the generic
    // attributes in the access forms all, I (one item), Idx (index list) and FromTo (range from,
    // to - 1); the 64 forms take 64-bit begin offsets and counts. Forms and checks:
    // model_attraccess.h.

    // ---- Objective, bounds and bound keys: reading (model_attrget.cpp) ----
    void GetObjFix(double* value);
    void GetObjVars(double* obj);
    void GetObjVarsI(int j, double* obj);
    void GetObjVarsIdx(int n, const int* idx, double* obj);
    void GetObjVarsFromTo(int from, int to, double* obj);
    void GetKeyCons(TvoBoundKey* keys);
    void GetKeyConsI(int i, TvoBoundKey* key);
    void GetKeyConsIdx(int n, const int* idx, TvoBoundKey* keys);
    void GetKeyConsFromTo(int from, int to, TvoBoundKey* keys);
    void GetKeyVars(TvoBoundKey* keys);
    void GetKeyVarsI(int j, TvoBoundKey* key);
    void GetKeyVarsIdx(int n, const int* idx, TvoBoundKey* keys);
    void GetKeyVarsFromTo(int from, int to, TvoBoundKey* keys);
    void GetLoCons(double* lo);
    void GetLoConsI(int i, double* lo);
    void GetLoConsIdx(int n, const int* idx, double* lo);
    void GetLoConsFromTo(int from, int to, double* lo);
    void GetLoVars(double* lo);
    void GetLoVarsI(int j, double* lo);
    void GetLoVarsIdx(int n, const int* idx, double* lo);
    void GetLoVarsFromTo(int from, int to, double* lo);
    void GetUpCons(double* up);
    void GetUpConsI(int i, double* up);
    void GetUpConsIdx(int n, const int* idx, double* up);
    void GetUpConsFromTo(int from, int to, double* up);
    void GetUpVars(double* up);
    void GetUpVarsI(int j, double* up);
    void GetUpVarsIdx(int n, const int* idx, double* up);
    void GetUpVarsFromTo(int from, int to, double* up);

    // ---- Objective, bounds and bound keys: writing (model_attrset.cpp) ----
    void SetObjFix(double value);
    void SetObjVars(const double* obj);
    void SetObjVarsI(int j, double obj);
    void SetObjVarsIdx(int n, const int* idx, const double* obj);
    void SetObjVarsFromTo(int from, int to, const double* obj);
    void SetKeyCons(const TvoBoundKey* keys);
    void SetKeyConsI(int i, TvoBoundKey key);
    void SetKeyConsIdx(int n, const int* idx, const TvoBoundKey* keys);
    void SetKeyConsFromTo(int from, int to, const TvoBoundKey* keys);
    void SetKeyVars(const TvoBoundKey* keys);
    void SetKeyVarsI(int j, TvoBoundKey key);
    void SetKeyVarsIdx(int n, const int* idx, const TvoBoundKey* keys);
    void SetKeyVarsFromTo(int from, int to, const TvoBoundKey* keys);
    void SetLoCons(const double* lo);
    void SetLoConsI(int i, double lo);
    void SetLoConsIdx(int n, const int* idx, const double* lo);
    void SetLoConsFromTo(int from, int to, const double* lo);
    void SetLoVars(const double* lo);
    void SetLoVarsI(int j, double lo);
    void SetLoVarsIdx(int n, const int* idx, const double* lo);
    void SetLoVarsFromTo(int from, int to, const double* lo);
    void SetUpCons(const double* up);
    void SetUpConsI(int i, double up);
    void SetUpConsIdx(int n, const int* idx, const double* up);
    void SetUpConsFromTo(int from, int to, const double* up);
    void SetUpVars(const double* up);
    void SetUpVarsI(int j, double up);
    void SetUpVarsIdx(int n, const int* idx, const double* up);
    void SetUpVarsFromTo(int from, int to, const double* up);

    // ---- Variable types and branch weights (model_attrtypes.cpp) ----
    void GetTypeVars(TvoVarType* types);
    void GetTypeVarsI(int j, TvoVarType* type);
    void GetTypeVarsIdx(int n, const int* idx, TvoVarType* types);
    void GetTypeVarsFromTo(int from, int to, TvoVarType* types);
    void SetTypeVars(const TvoVarType* types);
    void SetTypeVarsI(int j, TvoVarType type);
    void SetTypeVarsIdx(int n, const int* idx, const TvoVarType* types);
    void SetTypeVarsFromTo(int from, int to, const TvoVarType* types);
    void GetBranchWeightVars(double* weights);
    void GetBranchWeightVarsI(int j, double* weight);
    void GetBranchWeightVarsIdx(int n, const int* idx, double* weights);
    void GetBranchWeightVarsFromTo(int from, int to, double* weights);
    void SetBranchWeightVars(const double* weights);
    void SetBranchWeightVarsI(int j, double weight);
    void SetBranchWeightVarsIdx(int n, const int* idx, const double* weights);
    void SetBranchWeightVarsFromTo(int from, int to, const double* weights);

    // ---- Constraint matrix: counts and reading (model_attrmatrixget.cpp) ----
    // Counts apply the pending element changes; reading a constraint (variable) leaves the storage
    // row-wise (column-wise).
    void GetANz(int* nz);
    void GetANz64(long long* nz);
    void GetANzConsI(int i, int* nz);
    void GetANzVarsI(int j, int* nz);
    void GetANzConsIdx(int n, const int* which, int* nz);
    void GetANzConsIdx64(int n, const int* which, long long* nz);
    void GetANzVarsIdx(int n, const int* which, int* nz);
    void GetANzVarsIdx64(int n, const int* which, long long* nz);
    void GetANzConsFromTo(int from, int to, int* nz);
    void GetANzConsFromTo64(int from, int to, long long* nz);
    void GetANzVarsFromTo(int from, int to, int* nz);
    void GetANzVarsFromTo64(int from, int to, long long* nz);
    void GetAIJ(int i, int j, double* v);
    void GetAConsI(int i, int* nz, int* idx, double* val);
    void GetAVarsI(int j, int* nz, int* idx, double* val);
    void GetAConsIdx(int n, const int* which, int* begin, int* idx, double* val);
    void GetAConsIdx64(int n, const int* which, long long* begin, int* idx, double* val);
    void GetAVarsIdx(int n, const int* which, int* begin, int* idx, double* val);
    void GetAVarsIdx64(int n, const int* which, long long* begin, int* idx, double* val);
    void GetAConsFromTo(int from, int to, int* begin, int* idx, double* val);
    void GetAConsFromTo64(int from, int to, long long* begin, int* idx, double* val);
    void GetAVarsFromTo(int from, int to, int* begin, int* idx, double* val);
    void GetAVarsFromTo64(int from, int to, long long* begin, int* idx, double* val);

    // ---- Constraint matrix: writing (model_attrmatrixset.cpp) ----
    void SetAIJ(int i, int j, double v);
    void SetAConsI(int i, int nz, const int* idx, const double* val);
    void SetAVarsI(int j, int nz, const int* idx, const double* val);
    void SetAConsIdx(int n, const int* which, const int* begin, const int* idx, const double* val);
    void SetAConsIdx64(int n, const int* which, const long long* begin, const int* idx, const double* val);
    void SetAVarsIdx(int n, const int* which, const int* begin, const int* idx, const double* val);
    void SetAVarsIdx64(int n, const int* which, const long long* begin, const int* idx, const double* val);
    void SetAConsFromTo(int from, int to, const int* begin, const int* idx, const double* val);
    void SetAConsFromTo64(int from, int to, const long long* begin, const int* idx, const double* val);
    void SetAVarsFromTo(int from, int to, const int* begin, const int* idx, const double* val);
    void SetAVarsFromTo64(int from, int to, const long long* begin, const int* idx, const double* val);

    // ---- Generic attributes (model_attrgeneric.cpp) ----
    void SetAttributeInt(TvoAttributeInt attr, const int* values);
    void SetAttributeIntI(TvoAttributeInt attr, int i, int value);
    void SetAttributeIntIdx(TvoAttributeInt attr, int n, const int* idx, const int* values);
    void SetAttributeIntFromTo(TvoAttributeInt attr, int from, int to, const int* values);
    void SetAttributeDb(TvoAttributeDb attr, const double* values);
    void SetAttributeDbI(TvoAttributeDb attr, int i, double value);
    void SetAttributeDbIdx(TvoAttributeDb attr, int n, const int* idx, const double* values);
    void SetAttributeDbFromTo(TvoAttributeDb attr, int from, int to, const double* values);
    void GetAttributeInt(TvoAttributeInt attr, int* values);
    void GetAttributeIntI(TvoAttributeInt attr, int i, int* value);
    void GetAttributeIntIdx(TvoAttributeInt attr, int n, const int* idx, int* values);
    void GetAttributeIntFromTo(TvoAttributeInt attr, int from, int to, int* values);
    void GetAttributeDb(TvoAttributeDb attr, double* values);
    void GetAttributeDbI(TvoAttributeDb attr, int i, double* value);
    void GetAttributeDbIdx(TvoAttributeDb attr, int n, const int* idx, double* values);
    void GetAttributeDbFromTo(TvoAttributeDb attr, int from, int to, double* values);

    // ---- Solution values and status keys (model_solvalues.cpp) ----
    // Copies out of and into the current solution in the attribute access forms. The setters write
    // a status key (TvoStaLo .. TvoStaUn) and a primal value per item; every setter that passes its
    // checks leaves the solution defined with status TvoSolStatUnk, also when it addresses nothing.
    void GetSolPrimCons(double* values);
    void GetSolPrimConsI(int i, double* value);
    void GetSolPrimConsIdx(int num, const int* idx, double* values);
    void GetSolPrimConsFromTo(int from, int to, double* values);
    void GetSolKeyPrimCons(TvoStatusKey* keys);
    void GetSolKeyPrimConsI(int i, TvoStatusKey* key);
    void GetSolKeyPrimConsIdx(int num, const int* idx, TvoStatusKey* keys);
    void GetSolKeyPrimConsFromTo(int from, int to, TvoStatusKey* keys);
    void GetSolDualCons(double* values);
    void GetSolDualConsI(int i, double* value);
    void GetSolDualConsIdx(int num, const int* idx, double* values);
    void GetSolDualConsFromTo(int from, int to, double* values);
    void GetSolPrimVars(double* values);
    void GetSolPrimVarsI(int j, double* value);
    void GetSolPrimVarsIdx(int num, const int* idx, double* values);
    void GetSolPrimVarsFromTo(int from, int to, double* values);
    void GetSolKeyPrimVars(TvoStatusKey* keys);
    void GetSolKeyPrimVarsI(int j, TvoStatusKey* key);
    void GetSolKeyPrimVarsIdx(int num, const int* idx, TvoStatusKey* keys);
    void GetSolKeyPrimVarsFromTo(int from, int to, TvoStatusKey* keys);
    void GetSolDualVars(double* values);
    void GetSolDualVarsI(int j, double* value);
    void GetSolDualVarsIdx(int num, const int* idx, double* values);
    void GetSolDualVarsFromTo(int from, int to, double* values);
    void SetSolPrimCons(const TvoStatusKey* keys, const double* values);
    void SetSolPrimConsI(int i, TvoStatusKey key, double value);
    void SetSolPrimConsIdx(int num, const int* idx, const TvoStatusKey* keys, const double* values);
    void SetSolPrimConsFromTo(int from, int to, const TvoStatusKey* keys, const double* values);
    void SetSolPrimVars(const TvoStatusKey* keys, const double* values);
    void SetSolPrimVarsI(int j, TvoStatusKey key, double value);
    void SetSolPrimVarsIdx(int num, const int* idx, const TvoStatusKey* keys, const double* values);
    void SetSolPrimVarsFromTo(int from, int to, const TvoStatusKey* keys, const double* values);

    // ---- Solution pool and solution status (model_solpool.cpp) ----
    // The pool pointer names the position last copied into the current solution; the current
    // solution is a copy and does not follow later changes of the pool.
    void GetSolPoolSize(int* size);
    // 21 for k < 0, 20 for k at or beyond the pool size.
    void GetSolPoolObj(int k, double* obj);
    void GetSolPoolPtr(int* k);
    // Unguarded, for the MIP restart; 33 for k outside the pool.
    SolFound GetSolPoolFoundMethod(int k);
    void ClearPool();
    // Offers the solution given by the six arrays (m or n entries each) to the pool; when the
    // current solution is undefined, pool entry 0 becomes current.
    void AppendSolPool(const TvoStatusKey* ks, const double* xs, const double* ds, const TvoStatusKey* kx,
                       const double* xx, const double* rc);
    // Makes entry k current; k = 0 is accepted with an empty pool and then only moves the pointer.
    void SetSolPoolPtr(int k);
    // Undefines the current solution; for a MIP also empties the pool.
    void RevertSol();
    void GetSolStatus(TvoSolStatus* status);

    // ---- Optimize entry (model_optimize.cpp) ----
    // Solves the model: a linear program (with numerical recovery after code 4), or a mixed-integer
    // program by the MIP frame's branch and cut (as its relaxation with TvoPrmIntMipSolveAsLP).
    // Parameters, variable types and cleaned data are back as they were on every way out.
    void Optimize();
    // While an optimization or a remote-service operation runs on the model, the callback queries
    // that would replace its contents refuse it.
    bool IsBusy() const { return busy_ > 0; }
    // Unguarded, for the exported functions that change the model and for the model a copy or an
    // exchange would change: while the model is busy, one warning line and code 52, nothing changed.
    void RefuseIfBusy();

    // ---- Presolve state, rounding, fixed-MIP re-solve, conversion (model_presolve.cpp) ----
    // Replaces the problem by its presolved (for a linear program possibly dualized) form and
    // keeps what Postsolve needs; a maximization is held as the minimization of the negated
    // objective. A second call drops the first state: Postsolve then returns to the problem as it
    // was at the second call. A mixed-integer program has its sets reformulated, then the MIP
    // presolve runs on it.
    void Presolve();
    // Carries the current solution (and pool) back and restores the problem given to Presolve;
    // 52 without a state or after rows or columns were added or removed, the state then kept.
    void Postsolve();
    void GetIsPresolve(TvoOnOff* on);
    // Offers the current solution to the pool when its integer basics are integral; a fractional
    // one is rounded first and offered only when the rounding is complete.
    void Rounding();
    // Optimizes with every integer-typed variable fixed at its current value; the variable data is
    // back as before on every way out.
    void OptimizeFixMip();
    void ConvertToLp();
    void SetOptimizeCallback(OptimizeCallback callback, void* handle);

    // ==== Logging, printing, Clone and Swap ====

    // ---- Logging set-up and the host's own lines (model_logging.cpp) ----
    void SetLoggingCallbackW(TvoLogCallbackW callback, void* handle);
    void SetLoggingCallback(TvoLogCallback callback, void* handle);
    // A null name leaves the log without a file; 9 when the file cannot be opened.
    void SetLoggingFileW(const wchar_t* name);
    void SetLoggingFile(const char* name);
    // Also switches the environment's own log; other models keep their switch.
    void SetLoggingToConsole(TvoOnOff on);
    void PrintW(const wchar_t* text, TvoStream stream);
    void Print(const char* text, TvoStream stream);

    // ---- Parameter printing (model_printparams.cpp) ----
    void PrintIntParam(TvoStream stream);
    void PrintIntParamI(TvoParamInt param, TvoStream stream);
    void PrintDbParam(TvoStream stream);
    void PrintDbParamI(TvoParamDb param, TvoStream stream);
    void PrintNonDefaultParam(TvoStream stream);

    // ---- Listings of constraints, variables, matrix and solution (model_listings.cpp) ----
    void PrintSolCons(TvoStream stream);
    void PrintSolConsI(int i, TvoStream stream);
    void PrintSolConsIdx(int num, const int* idx, TvoStream stream);
    void PrintSolConsFromTo(int from, int to, TvoStream stream);
    void PrintSolVars(TvoStream stream);
    void PrintSolVarsI(int j, TvoStream stream);
    void PrintSolVarsIdx(int num, const int* idx, TvoStream stream);
    void PrintSolVarsFromTo(int from, int to, TvoStream stream);
    void PrintCons(TvoStream stream);
    void PrintConsI(int i, TvoStream stream);
    void PrintConsIdx(int num, const int* idx, TvoStream stream);
    void PrintConsFromTo(int from, int to, TvoStream stream);
    void PrintVars(TvoStream stream);
    void PrintVarsI(int j, TvoStream stream);
    void PrintVarsIdx(int num, const int* idx, TvoStream stream);
    void PrintVarsFromTo(int from, int to, TvoStream stream);
    // The matrix listings leave the matrix stored by rows (ACons) or by columns (AVars).
    void PrintACons(TvoStream stream);
    void PrintAConsI(int i, TvoStream stream);
    void PrintAConsIdx(int num, const int* idx, TvoStream stream);
    void PrintAConsFromTo(int from, int to, TvoStream stream);
    void PrintAVars(TvoStream stream);
    void PrintAVarsI(int j, TvoStream stream);
    void PrintAVarsIdx(int num, const int* idx, TvoStream stream);
    void PrintAVarsFromTo(int from, int to, TvoStream stream);

    // ---- Analyses (model_analysis.cpp) ----
    void PrintConsInfo(TvoStream stream);
    void PrintVarsInfo(TvoStream stream);
    void PrintSolInfo(TvoStream stream);
    void PrintSolQuality(TvoStream stream);
    void PrintAInfo(TvoStream stream);

    // ---- Clone and Swap (model_clone.cpp) ----
    // target becomes a copy of this model; it keeps its environment, context and log file.
    void Clone(Model* target);
    // All or nothing: a failure leaves both models as they were. Both need an environment (33).
    void Swap(Model* other);

    // ---- Problem and solution files and strings (model_fileio.cpp) ----
    // Problem files: ".lp", ".mps", ".net" (read only), each optionally followed by ".gz". Solution
    // files: ".sol" or ".sol.gz", XML. The UTF-8 forms convert names and texts (34 when ill-formed).
    // The UTF-8 string forms cannot carry a gzip text (it holds zero bytes): their writers refuse
    // compression (39), their readers report it (18).
    void ReadProblemW(const wchar_t* name);
    void ReadProblem(const char* name);
    void WriteProblemW(const wchar_t* name);
    void WriteProblem(const char* name);
    void ReadStringProblemW(const wchar_t* text, TvoCompressionType compression, TvoEncodingType encoding,
                            TvoProblemFormat format);
    void ReadStringProblem(const char* text, TvoCompressionType compression, TvoEncodingType encoding,
                           TvoProblemFormat format);
    // Characters of the text plus one; the UTF-8 form four times that, in bytes.
    void GetWriteStringProblemLengthW(long long* len, TvoCompressionType compression,
                                      TvoEncodingType encoding, TvoProblemFormat format);
    void GetWriteStringProblemLength(long long* len, TvoCompressionType compression, TvoEncodingType encoding,
                                     TvoProblemFormat format);
    void WriteStringProblemW(wchar_t* text, TvoCompressionType compression, TvoEncodingType encoding,
                             TvoProblemFormat format);
    void WriteStringProblem(char* text, TvoCompressionType compression, TvoEncodingType encoding,
                            TvoProblemFormat format);
    void ReadSolutionW(const wchar_t* name);
    void ReadSolution(const char* name);
    void WriteSolutionW(const wchar_t* name);
    void WriteSolution(const char* name);
    // Reads the file into the debug solution of the mixed-integer search, made or emptied first.
    void ReadMipDebugSolW(const wchar_t* name);
    void ReadMipDebugSol(const char* name);
    void GetWriteStringSolutionLengthW(long long* len, TvoCompressionType compression,
                                       TvoEncodingType encoding);
    void GetWriteStringSolutionLength(long long* len, TvoCompressionType compression,
                                      TvoEncodingType encoding);
    void WriteStringSolutionW(wchar_t* text, TvoCompressionType compression, TvoEncodingType encoding);
    void WriteStringSolution(char* text, TvoCompressionType compression, TvoEncodingType encoding);
    void ReadStringSolutionW(const wchar_t* text, TvoCompressionType compression, TvoEncodingType encoding);
    void ReadStringSolution(const char* text, TvoCompressionType compression, TvoEncodingType encoding);
    // The current solution and the pool, for the solution file reader and writer; plain accessors
    // without the guard.
    Sol<double>& GetCurrentSol() { return sol_; }
    SolutionPool& GetSolPoolRef() { return solpool_; }

    // ---- Cloud settings, agents and placeholders (model_cloud.cpp) ----
    void CloudSetHttp(const char* address);
    void CloudSetHttpW(const wchar_t* address);
    void CloudGetHttp(char* address);
    void CloudGetHttpW(wchar_t* address);
    void CloudSetApi(const char* key);
    void CloudSetApiW(const wchar_t* key);
    void CloudGetApi(char* key);
    void CloudGetApiW(wchar_t* key);
    void CloudSetModelId(int id);
    void CloudSetJobId(int id);
    void CloudGetModelId(int* id);
    void CloudGetJobId(int* id);
    void CloudGetLogLength(long long* len);
    void CloudGetLogLengthW(long long* len);
    void CloudGetLog(char* text);
    void CloudGetLogW(wchar_t* text);
    void CloudGetModelInfo(int id, char* name, int* cons, int* vars, long long* nz);
    void CloudGetModelInfoW(int id, wchar_t* name, int* cons, int* vars, long long* nz);
    void CloudAddAgent(int agent);
    void CloudDelAgent(int agent);
    void CloudDelAgentsAll();
    void CloudPrintClientAgents();
    void CloudPrintServerAgents();
    void CloudPrintJobs();
    void CloudPrintModels();
    void CloudGetAgents(int* num);
    void CloudGetModels(int* num);
    void CloudGetJobs(int* num);
    // Not supported: 39, no argument read.
    void CloudGetAgentList(int* ids, int* cores, int* cpus, long long* ram, int* jobs, int* status,
                           char* names);
    void CloudGetModelList(int* ids);
    void CloudGetJobList(int* ids);
    void CloudDelJob(int id);
    void CloudDelModel(int id);
    void CloudSyncSol();
    void CloudStop();
    void CloudPrintLog();

    // ---- Cloud operations (model_cloudops.cpp) ----
    void CloudUpload();
    void CloudRun();
    void CloudSync();
    void CloudOptimize();
    // Checks the service's reply; status is never read or written.
    void CloudQuery(TvoCloudStatus* status);

    // ---- Tight mode: state and setters (model_tight.cpp) ----
    // While on, the tight-mode operations write what they prove into the model's own data and keep
    // a propagation of the model in step. Adding or deleting items, reading a problem, Clear and
    // Swap end it (the next tight-mode call finds it off).
    void StartTightMode();
    void StopTightMode();
    // Each writes one attribute as the ordinary setter does and reports a change to the tight-mode
    // propagation.
    void TightSetKeyConsI(int i, TvoBoundKey key);
    void TightSetLoConsI(int i, double lo);
    void TightSetUpConsI(int i, double up);
    void TightSetKeyVarsI(int j, TvoBoundKey key);
    void TightSetLoVarsI(int j, double lo);
    void TightSetUpVarsI(int j, double up);
    void TightSetTypeVarsI(int j, TvoVarType type);

    // ---- Tight mode: propagation and probing (model_tightprop.cpp) ----
    // considx and varsidx hold m and n entries; infeasibility is a result (TvoOn), not an error.
    void TightDomain(TvoOnOff* infeasible, int* numcons, int* considx, int* numvars, int* varsidx);
    // Probes variable j with upper bound down, then lower bound up, and keeps what holds in both.
    void Probing(TvoOnOff* infeasible, int j, double down, double up, int* numcons, int* considx,
                 int* numvars, int* varsidx);

    // ---- Tight mode: bound optimization of one item (model_tightbndopt.cpp) ----
    void TightDomainConsI(int i, TvoOnOff* infeasible, TvoOnOff* changed);
    void TightDomainVarsI(int j, TvoOnOff* infeasible, TvoOnOff* changed);

    // ---- Basis factor set-up and queries (model_basis.cpp) ----
    // Makes the head agree with the status keys (surplus basic items stay basic without a
    // position, missing ones are filled with slacks) and factorizes the basis matrix in lu_.
    // 36 without a defined solution; 4 when the basis stays singular.
    void InitBasisSolves();
    // head: m entries. 37 without a defined solution or for an entry outside 0 .. m + n - 1.
    void GetBasisHead(int* head);
    // 36 until InitBasisSolves has factorized a basis of the present m.
    void GetBasisCond(double* cond);

    // ---- Basis solves (model_basissolve.cpp) ----
    // B x = b (Ftran: b by row, x by basis position) and y B = c (Btran: c by basis position, y by
    // row). Sparse forms: *nz entries in idx and val, each with room for m; a repeated index keeps
    // its last value. Values below TvoPrmDbOptSolveZero are dropped. 36 before InitBasisSolves.
    void SolveFtran(int* nz, int* idx, double* val);
    void SolveBtran(int* nz, int* idx, double* val);
    void SolveFtranDense(double* val);
    void SolveBtranDense(double* val);

    // ---- Primal feasibility repair (model_repair.cpp) ----
    // Moves the weighted bounds (weight > 0 per unit of movement; m, m, n and n entries) of an
    // infeasible model as little as an elastic copy's optimum allows, then optimizes again.
    void PrimalFeasRepair(const double* wLoCons, const double* wUpCons, const double* wLoVars,
                          const double* wUpVars);

private:
    // ---- Optimize entry internals (model_optimize.cpp) ----
    // Debug bound checks of every constraint, then every variable: 43 at the first failure.
    void OptimizeCheckBounds();
    // True, after one log line naming it, when some constraint or variable has its lower bound
    // above its upper bound by more than the primal tolerance, or an active lower bound at or above
    // 1e30 or upper bound at or below -1e30, or is fixed with a bound at infinity
    // (model_crossedbounds.cpp).
    bool OptimizeFindCrossedBound();
    // Every-mode data checks (model_optimizecheck.cpp), on the column-wise matrix: 27 for a bound,
    // coefficient or right-hand side that is not a number and for an infinite objective, 22 for two
    // entries of one row in one column; each after a line naming the item.
    void OptimizeCheckData();
    // The LP branch: the solve, the recovery after code 4, and for a mixed-integer program
    // solved as linear its types made continuous for the run. Returns the run's code.
    int OptimizeLpBranch(bool mipAsLp);
    // One LP solve, or MIP solve through the MIP frame, by a fresh Optimizer; returns its code.
    int OptimizeOnce(int restartLevel, bool mip);
    // The numerical recovery after code 4; resolve runs one fresh LP solve and returns its code.
    int RecoverNumerical(const std::function<int()>& resolve);
    // One cleaning round with the thresholds of round r; code when nothing was cleaned.
    int CleaningRound(int r, int code, const std::function<int()>& resolve);
    void ApplySafeSettings();
    // The quality of the current solution, computed on the minimization form.
    void OptimizeQuality(bool mip);
    void OptimizeStoreSizeInfo();

    // ---- Basis solves and repair internals (model_basis*.cpp, model_repair.cpp) ----
    // 36 unless lu_ holds a factorization of dimension m and the row pools have m entries.
    void CheckBasisFactorReady();
    // The sparse solves' shared body; the dense forms compress into it.
    void SolveSparse(bool forward, int* nz, int* idx, double* val);
    void SolveDense(bool forward, double* val);
    // The four weight arrays of a repair.
    struct RepairWeights {
        const double* loCons;
        const double* upCons;
        const double* loVars;
        const double* upVars;
    };
    // Turns elastic, a copy of this model, into the elastic problem; false when no bound is weighted.
    bool BuildElasticModel(Model& elastic, const RepairWeights& w);
    // Writes the bounds that the elastic optimum moved into this model; counts per kind in moved
    // (constraint lower, constraint upper, variable lower, variable upper).
    void MoveRepairedBounds(const Model& elastic, const RepairWeights& w, int moved[4]);
    friend class RepairPeer;

private:
    // The temporary that Clone swaps into its target: the source's data on a context of its own.
    Model(const Model& source);
    // The one member-initializer list of the constructors: an empty model on a context of its own,
    // whose log copies parent's when given; the work vectors are counted under workStat.
    Model(Env* env, const Log* parent, MemStatTypes workStat);
    static Tools MakeTools(Env* env, const Log* parent);
    // The matrix's room for growth, as every model built for optimizing keeps it.
    void SetUpMatrixGrowth();

    // The stream argument of the printing methods: outside 0..5 refused (21, 20); when the call
    // writes, a stream the log does not take (TvoStrAll) refused with the log's 33.
    static void CheckPrintStream(TvoStream stream, bool writes);
    // The argument checks of the Idx and FromTo listings over count items.
    void CheckPrintIdx(int num, const int* idx, TvoStream stream, int count);
    static void CheckPrintI(int i, TvoStream stream, int count);
    static void CheckPrintFromTo(int from, int to, TvoStream stream, int count);

private:
    // The guard (model/modelguard.h): runs checks(debugMode), the debug size checks and body.
    template <class Checks, class Body>
    void Guard(const GuardSite& site, int sizeChecks, Checks&& checks, Body&& body);
    // The guard's three handlers, for the exception being handled; always throws.
    [[noreturn]] void GuardFail(const GuardSite& site, bool outermost);
    void HandleGuardExc(Exc& e, bool outermost);
    // Clears the model once after out of memory or an internal error, logging why.
    void ClearAfterFailure(int code);

    bool DebugMode() const { return prmint_.GetElem(TvoPrmIntDebug).Get(ParamCur) == 1; }
    template <class T>
    MemStl<T> Alloc(MemStatTypes stat) {
        return MemStl<T>(&tools_.GetMem()->GetMemAlloc(), stat);
    }
    // UTF-8 text into widebuf_ (code 34 when ill-formed); returns the converted text.
    const wchar_t* Utf8ToWideBuf(const char* text);
    // Room for n wide characters and a terminator in widebuf_.
    wchar_t* WideBuf(std::size_t n);

    // ---- Presolved and dual problems (model_presolve.cpp) ----
    // The objective of the data, the solution, the pool and the constant negated.
    void NegateObjective();
    // Matrix in column order with its changes applied, the row-wise copy rebuilt, pools sized.
    void PrepareMatrices();
    // A presolve of this model's own linear program and the transform over its result, dualized
    // when the optimizer would dualize it or when asked. The transform goes first on release.
    struct LpPresolveRun {
        std::unique_ptr<InternPresolve> presolve;
        std::unique_ptr<LpTransform> transform;
    };
    // A failure leaves in run what was built, for the caller to undo.
    void PresolveLpInPlace(LpPresolveRun& run, CallbackHandle* handle, bool dualize);
    struct MipPresolveRun {
        std::unique_ptr<MipTransform> transform;
        std::unique_ptr<InternPresolve> presolve;  // over the transform's problem: released first
    };
    // The sets reformulated, then the MIP presolve; a failure leaves in run what was built.
    void PresolveMipInPlace(MipPresolveRun& run, CallbackHandle* handle);
    // A model on this model's environment, logging where it logs, holding the transform's problem.
    std::unique_ptr<Model> SubModelOf(const LpTransform& transform);
    // The same, holding the presolver's problem.
    std::unique_ptr<Model> SubModelOf(const InternPresolve& presolve);
    // The presolved or dual problem of a marker name, written under the name without the marker.
    void WriteMarkedProblem(const std::wstring& name, bool dual);

    // ---- Cloud operations' shared steps (model_cloudops.cpp) ----
    int CloudLogLevel() const { return prmint_.GetElem(TvoPrmIntLogLevel).Get(ParamCur); }
    // 48 after an error line (log level above 1) when the address or the key is unset; the
    // lines differ by operation in their first letter's case.
    void CloudRequireSettings(bool capitalised);
    // The problem name in UTF-8, "cloud-problem" when it is empty.
    std::string CloudProblemName();

    // ---- Tight mode internals (model_tight.cpp) ----
    // Whether tight mode is on; tight mode started before the last structure change is ended here.
    bool TightModeOn();
    // Ends tight mode without a message.
    void EndTightMode();
    // 52 after the warning line text.
    [[noreturn]] void RefuseTightMode(const wchar_t* text);
    // Writes key and bounds of item k (a constraint, or variable k - m) into the model and reports
    // them to the tight-mode propagation when they differ from the model's; true when they did.
    bool TightWriteBounds(int item, char key, double lo, double up);
    // The same for the type of a variable item.
    bool TightWriteType(int item, char type);
    // The bound optimization of one item (combined index) and its write-back.
    void TightOptimizeItem(int item, TvoOnOff& infeasible, TvoOnOff& changed);
    // The body of a tight-mode setter of item (combined index): write, then report what changed.
    template <class Write>
    void TightSetItem(int item, Write&& write);

    // ---- Shared by the building methods (model_buildargs.cpp) ----
    // The begin form of k items against [0, dim): begin array first (21, 25), then item by item
    // its indices (21, 20; a repeat 22 where refused) and, in debug mode, its values (27).
    // Repeats are refused in every mode with repeatsAlways, else in debug mode only.
    void CheckSparse(bool debug, int k, const long long* begin, const int* idx, const double* val, int dim,
                     bool repeatsAlways);
    // num items more would take a count beyond the int range -> 20.
    static void CheckRoom(int num, int count);
    // Every idx[t], t < n, in [0, count) (21, 20); with refuseRepeats an index met twice -> 22.
    void CheckIdxList(int n, const int* idx, int count, bool refuseRepeats);
    // The k + 1 entries of an int begin array in workbeg64_; a null begin (only for k = 0) is {0}.
    const long long* WidenBegin(int k, const int* begin);
    // The UTF-8 length of a wide text (34 when it has none), measured in utf8buf_.
    int Utf8Length(const std::wstring& text);
    // Destroys the set matrix once the last set is gone.
    void ReleaseSosIfEmpty();

    bool outer_;
    bool cleared_;
    Env* env_;
    Tools tools_;
    std::wstring probname_;
    std::wstring objname_;
    std::string cloudserver_;
    std::string cloudkey_;
    int cloudmodelid_;
    int cloudjobid_;
    std::set<int> cloudagents_;
    int numcons_;
    int numvars_;
    Param<int> prmint_;
    Param<double> prmdb_;
    Param<int> prmintsave_;
    Param<double> prmdbsave_;
    Names consnames_;
    Names varsnames_;
    RowColData consdata_;
    RowColData varsdata_;
    double objfix_;
    Matrix a_;
    Matrix at_;
    SimHistory simhistory_;
    MipHistory miphistory_;
    Lu<double> lu_;
    Lu<long double> luquad_;
    Sol<double> sol_;
    Sol<long double> solquad_;
    int solpoolptr_;
    SolutionPool solpool_;
    std::unique_ptr<Sol<double>> mipdebugsol_;
    int numsos_;
    TvoVector<int> sostype_;
    std::unique_ptr<Matrix> sosmat_;
    std::unique_ptr<DiscStorage> discstorage_;
    Info<long long> infoint_;
    Info<double> infodb_;
    int restarts_;
    bool keepEntryOrder_ = false;  // a re-run on deliberately shuffled matrices
    OptimizeCallback callback_;
    void* callbackhandle_;
    TvoVector<int> workfromto_;
    TvoVector<int> workidx_;
    TvoVector<long long> workbeg64_;
    std::unique_ptr<Model> presolvedmodel_;
    std::unique_ptr<InternPresolve> intpresolve_;
    std::unique_ptr<LpTransform> lptransform_;
    std::unique_ptr<MipTransform> miptransform_;
    CallbackHandle cbhandle_;
    std::unique_ptr<TightPropagation> tightprop_;
    std::unique_ptr<BndOpt> tightbndopt_;
    // Raised by every change of the number of constraints or variables; tight mode remembers it.
    unsigned long long structstamp_;
    // Conversion buffers of the narrow-text methods; they grow to the longest text seen.
    std::string utf8buf_;
    std::wstring widebuf_;

    friend class ModelPeer;
    // Reads the data of the model it bounds in place.
    friend class BndOpt;
    // The restart of a MIP solve builds its nested solve over a model's data and pool.
    friend class Mip;

    // Marks the model busy for the lifetime of the mark (nested marks count).
    class BusyMark {
    public:
        explicit BusyMark(Model& model) : model_(model) { ++model_.busy_; }
        ~BusyMark() { --model_.busy_; }
        BusyMark(const BusyMark&) = delete;
        BusyMark& operator=(const BusyMark&) = delete;

    private:
        Model& model_;
    };
    // Belongs to the model object, not to its contents: Swap and Clone leave it alone. Read by
    // callbacks on worker threads.
    std::atomic<int> busy_{0};
};

}  // namespace tvo

#endif  // TVO_MODEL_MODEL_H

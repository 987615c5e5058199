// The object behind a model handle: one optimization problem with its context, data, parameters,
// information items, solutions and the state kept between calls.
//
// Every method but the constructors, the destructor and the restart-depth accessors runs inside
// the guard (model/modelguard.h). The methods are defined by concern:
//   model.cpp           construction, destruction, Clear, the size check, the guard's failure path
//   model_sizes.cpp     size queries and hints
//   model_params.cpp    parameter access
//   model_enums.cpp     enumeration names and values
//   model_info.cpp      information items
//   model_build.cpp     adding constraints and variables, replacing the whole problem
//   model_delete.cpp    deleting constraints and variables
//   model_names.cpp     problem, objective, constraint and variable names
//   model_sos.cpp       adding, replacing and deleting special ordered sets
//   model_sosquery.cpp  reading special ordered sets
//   model_submodel.cpp  the constructor of sub-problem models
//   model_attrset.cpp   attribute setters
//   model_buildargs.cpp argument checks and scratch shared by the building methods
#ifndef TVO_MODEL_MODEL_H
#define TVO_MODEL_MODEL_H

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
class DomainPropagation;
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
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // ---- Life cycle (model.cpp) ----
    void Clear();
    // Empties the model's data; without full the cloud settings stay.
    void Clear(bool full);
    int GetRestarts() const { return restarts_; }
    void SetRestarts(int depth) { restarts_ = depth; }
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

    // ---- Attribute setters of whole families (model_attrset.cpp) ----
    void SetObjFix(double value);
    void SetObjVars(const double* obj);
    void SetKeyCons(const TvoBoundKey* keys);
    void SetKeyVars(const TvoBoundKey* keys);
    void SetLoCons(const double* values);
    void SetUpCons(const double* values);
    void SetLoVars(const double* values);
    void SetUpVars(const double* values);
    void SetAConsFromTo64(int from, int to, const long long* begin, const int* idx, const double* val);
    void SetAVarsFromTo64(int from, int to, const long long* begin, const int* idx, const double* val);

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
    std::unique_ptr<DomainPropagation> tightprop_;
    std::unique_ptr<BndOpt> tightbndopt_;
    // Conversion buffers of the narrow-text methods; they grow to the longest text seen.
    std::string utf8buf_;
    std::wstring widebuf_;

    friend class ModelPeer;
};

}  // namespace tvo

#endif  // TVO_MODEL_MODEL_H

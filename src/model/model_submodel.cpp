// The constructor of the models the library makes for its own sub-problems (the presolved
// problem, the node and root LPs handed to a callback, the restart model, the written presolved
// form). Such a model writes where its parent's log writes and starts from the given data.
#include "model/model.h"

#include <cstdint>

#include "mip/domainpropagation.h"
#include "model/modelguard.h"
#include "presolve/bndopt.h"
#include "presolve/internpresolve.h"
#include "tools/storage.h"
#include "transform/lptransform.h"
#include "transform/miptransform.h"

namespace tvo {

Model::Model(Env* env, const Log& parent, int numCons, int numVars, const RowColData& consData,
             const RowColData& varsData, double objConst, const Matrix& a, const Param<int>& prmInt,
             const Param<double>& prmDb)
    : outer_(true),
      cleared_(false),
      env_(env),
      tools_(env, parent),
      probname_(L"TARVO_PROBLEM"),
      objname_(L"TARVO_OBJ"),
      cloudmodelid_(-1),
      cloudjobid_(-1),
      numcons_(0),
      numvars_(0),
      consnames_(tools_),
      varsnames_(tools_),
      consdata_(tools_, MemStatRowColData),
      varsdata_(tools_, MemStatRowColData),
      objfix_(0.0),
      a_(tools_, MemStatMatrix),
      at_(tools_, MemStatMatrix),
      lu_(&tools_, &a_),
      luquad_(&tools_, &a_),
      sol_(&tools_),
      solquad_(&tools_),
      solpoolptr_(0),
      solpool_(&tools_),
      numsos_(0),
      sostype_(Alloc<int>(MemStatOther)),
      restarts_(0),
      callback_(nullptr),
      callbackhandle_(nullptr),
      // A sub-model's work vectors are counted apart from the host's models'.
      workfromto_(Alloc<int>(MemStatApi)),
      workidx_(Alloc<int>(MemStatApi)),
      workbeg64_(Alloc<long long>(MemStatApi)),
      cbhandle_() {
    prmint_.SetUpParams();
    prmdb_.SetUpParams();
    prmintsave_.SetUpParams();
    prmdbsave_.SetUpParams();
    infoint_.SetUp();
    infodb_.SetUp();
    prmint_.CopyValues(prmInt);
    prmdb_.CopyValues(prmDb);
    // The random generator keeps the context's seed.
    a_.SetGapFactor(0.1);
    a_.SetGrowthFactor(0.1);
    Tools::InstallCtrlC();

    a_.ApiApplyCache();
    at_.ApiApplyCache();
    AddEmptyCons(numCons);
    AddEmptyVars(numVars);
    a_.ApiCopyR(a);
    consdata_ = consData;
    varsdata_ = varsData;
    objfix_ = objConst;
    solpool_.SetMaxSol(prmint_.GetElem(TvoPrmIntMipMaxSol).Get(ParamCur));
    // Whatever the debug parameter says: the given data must agree with the given counts.
    DebugCheckSizes();
}

}  // namespace tvo

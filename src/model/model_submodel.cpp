// The constructor of the models the library makes for its own sub-problems (the presolved
// problem, the node and root LPs handed to a callback, the restart model, the written presolved
// form). Such a model writes where its parent's log writes and starts from the given data.
#include "model/model.h"

namespace tvo {

Model::Model(Env* env, const Log& parent, int numCons, int numVars, const RowColData& consData,
             const RowColData& varsData, double objConst, const Matrix& a, const Param<int>& prmInt,
             const Param<double>& prmDb)
    // A sub-model's work vectors are counted apart from the host's models'.
    : Model(env, &parent, MemStatApi) {
    prmint_.CopyValues(prmInt);
    prmdb_.CopyValues(prmDb);
    // The random generator keeps the context's seed.
    SetUpMatrixGrowth();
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

// Callback queries: a copy of the worker's node problem, node LP or root problem into a model of
// the host.
//
// The copy is built from copies of the worker's data, so the worker's own data is never changed,
// and exchanged into the host's model only once it is complete: on any failure the host's model
// keeps what it held.
#include "model/callbackquery.h"
#include "model/model.h"
#include "rowcol/rowcoldata.h"
#include "tools/argcheck.h"
#include "tools/exc.h"
#include "tools/param.h"
#include "tools/tools.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// A copy of the first count items of data; 33 when data holds fewer.
void CopyItems(RowColData& to, const RowColData& data, int count) {
    if (data.n_ < count) TVO_THROW(TvoRetPosBug);
    to = data;
    if (to.n_ > count) to.Delete(to.n_ - count);
}

}  // namespace

void CallbackQuery::CopyProblem(bool nodeLp, bool root, Model* model) {
    TvoDebugNULL(model);
    TreeWorker& w = Worker();
    // The model being optimized (or sent to the remote service) is never exchanged under it.
    model->RefuseIfBusy();
    Env* env = model->GetTools().GetEnv();
    // The exchange below needs an environment on both sides.
    if (env == nullptr) TVO_THROW(TvoRetPosBug);

    const int m = nodeLp ? w.GetNumConsLp() : w.GetNumCons();
    const int n = nodeLp ? w.GetNumVarsLp() : w.GetNumVars();
    const RowColData& consSource = nodeLp ? w.GetLpCons() : root ? w.GetGlobalCons() : w.GetLocalCons();
    const RowColData& varsSource = nodeLp ? w.GetLpVars() : root ? w.GetGlobalVars() : w.GetLocalVars();
    const Matrix& a = nodeLp ? w.GetLpMatrixByCol() : w.GetMatrixByCol();
    double objConst = nodeLp ? w.GetLpObjConst() : w.GetObjConst();

    Tools& tools = w.GetTools();
    RowColData cons(tools, MemStatApi);
    RowColData vars(tools, MemStatApi);
    CopyItems(cons, consSource, m);
    CopyItems(vars, varsSource, n);
    // A maximization is held negated, its objective constant included: the copy carries the
    // host's objective again.
    if (w.GetIntParam().GetElem(TvoPrmIntObjSense).Get(ParamCur) == TvoObjSenseMax) {
        cons.NegateObj();
        vars.NegateObj();
        objConst = -objConst;
    }
    Model copy(env, tools.GetLog(), m, n, cons, vars, objConst, a, w.GetIntParam(), w.GetDbParam());
    // The host's former contents leave with the copy.
    model->Swap(&copy);
}

void CallbackQuery::GetNodeLp(int lp, Model* model) {
    CopyProblem(lp == 1, false, model);
}

void CallbackQuery::GetRootLp(Model* model) {
    CopyProblem(false, true, model);
}

}  // namespace tvo

// Callback queries: the environment, information items, parameters and problem sizes.
#include <climits>
#include <cstdint>

#include "interface/handles.h"
#include "model/callbackquery.h"
#include "tools/argcheck.h"
#include "tools/exc.h"
#include "tools/info.h"
#include "tools/param.h"
#include "tools/tools.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// Item i of a table the handle may lack (0 then); the table must hold the whole enumeration.
template <class T>
T ReadItem(Info<T>* table, int item) {
    if (table == nullptr) return 0;
    // The callers check item against the enumeration; this guards against a table built with fewer
    // entries than that.
    if (static_cast<std::size_t>(item) >= table->Size()) TVO_THROW(TvoRetPosBug);
    return table->Item(static_cast<std::size_t>(item)).Value();
}

}  // namespace

// For queries that cannot answer without a worker. Those with a harmless default, such as GetCons
// or SetIntParam, test h_.worker themselves instead of throwing.
TreeWorker& CallbackQuery::Worker() {
    if (h_.worker == nullptr) TVO_THROW(TvoRetUserMisplacedCallback);
    return *h_.worker;
}

// The parameter is read anew on each call, and the null test must come first because AddCut and
// others rely on a plain false here.
bool CallbackQuery::DebugScans() {
    return h_.worker != nullptr && h_.worker->GetIntParam().GetElem(TvoPrmIntDebug).Get(ParamCur) == 1;
}

void CallbackQuery::GetEnv(TvoEnv* env) {
    TvoDebugNULL(env);
    *env = h_.tools != nullptr ? HandleOf(h_.tools->GetEnv()) : nullptr;
}

void CallbackQuery::GetIntInfo64(TvoInfoInt item, long long* value) {
    TvoDebugNULL(value);
    TvoDebugI(item, 0, TvoInfoIntEnd);
    *value = 0;
    *value = ReadItem(h_.intInfo, item);
}

void CallbackQuery::GetIntInfo(TvoInfoInt item, int* value) {
    TvoDebugNULL(value);
    TvoDebugI(item, 0, TvoInfoIntEnd);
    *value = 0;
    // Only the upper side saturates: 2147483648 becomes 2147483647 and -1 stays -1, but
    // -4294967295 keeps its low 32 bits and reads as 1.
    const long long wide = ReadItem(h_.intInfo, item);
    // As the model's own reader: too large saturates, anything else keeps its low 32 bits.
    *value = wide > INT_MAX ? INT_MAX : static_cast<int>(static_cast<std::uint32_t>(wide));
}

void CallbackQuery::GetDbInfo(TvoInfoDb item, double* value) {
    TvoDebugNULL(value);
    TvoDebugI(item, 0, TvoInfoDbEnd);
    *value = 0.0;
    *value = ReadItem(h_.dbInfo, item);
}

// The parameter index is checked before the worker, so a bad index is reported even where the call
// would change nothing.
void CallbackQuery::SetIntParam(TvoParamInt param, int value) {
    TvoDebugI(param, 0, TvoPrmIntEnd);
    if (h_.worker == nullptr) return;
    // Must stay a reference, so that the clamped value lands in the worker's table and not in a
    // copy.
    ParamElem<int>& elem = h_.worker->GetIntParam().GetElem(param);
    elem.SetClamped(value);
}

void CallbackQuery::SetDbParam(TvoParamDb param, double value) {
    TvoDebugI(param, 0, TvoPrmDbEnd);
    if (h_.worker == nullptr) return;
    ParamElem<double>& elem = h_.worker->GetDbParam().GetElem(param);
    elem.SetClamped(value);
}

void CallbackQuery::GetCons(int lp, int* num) {
    TvoDebugNULL(num);
    *num = 0;
    // Exactly 1 selects the node LP; any other lp gives the worker problem. GetNodeLpPermCons
    // fills as many entries as lp 1 reports here.
    if (h_.worker != nullptr) *num = lp == 1 ? h_.worker->GetNumConsLp() : h_.worker->GetNumCons();
}

void CallbackQuery::GetVars(int lp, int* num) {
    TvoDebugNULL(num);
    *num = 0;
    // With lp 0 this is the number of entries the variable bound getters write, with lp 1 that of
    // GetNodeLpPermVars.
    if (h_.worker != nullptr) *num = lp == 1 ? h_.worker->GetNumVarsLp() : h_.worker->GetNumVars();
}

}  // namespace tvo

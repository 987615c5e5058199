// Reading the objective constant, objective coefficients, bound keys and bounds.
//
// A getter only copies through the tables' read-only accessors: the key lists and statistics keep
// their state, and bounds come back as stored whatever the key says.
#include "model/model.h"
#include "model/model_attraccess.h"
#include "model/modelguard.h"
#include "tools/argcheck.h"

namespace tvo {

namespace {

using C = AttrCheck;

// The length of an index list is not tested: a negative length reads nothing.
constexpr AttrCheck kAllChecks[] = {C::ValuesPtr};
constexpr AttrCheck kOneChecks[] = {C::OutPtr, C::Index};
constexpr AttrCheck kListChecks[] = {C::ListPtr, C::ValuesPtr, C::List};
constexpr AttrCheck kRangeChecks[] = {C::ValuesPtr, C::Range};

// The all forms copy without a size check before; the others check around the copy.
constexpr AttrFrame kGetAll = MakeFrame(kAllChecks, GuardSizeAfter);
constexpr AttrFrame kGetOne = MakeFrame(kOneChecks, GuardSizeAround);
constexpr AttrFrame kGetList = MakeFrame(kListChecks, GuardSizeAround);
constexpr AttrFrame kGetRange = MakeFrame(kRangeChecks, GuardSizeAround);

}  // namespace

void Model::GetObjFix(double* value) {
    Guard(TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugNULL(value); }, [&] { *value = objfix_; });
}

TVO_ATTR_GETTERS(ObjVars, double, numvars_, varsdata_.GetObj())
TVO_ATTR_GETTERS(KeyCons, TvoBoundKey, numcons_, consdata_.GetKeys())
TVO_ATTR_GETTERS(KeyVars, TvoBoundKey, numvars_, varsdata_.GetKeys())
TVO_ATTR_GETTERS(LoCons, double, numcons_, consdata_.GetLos())
TVO_ATTR_GETTERS(LoVars, double, numvars_, varsdata_.GetLos())
TVO_ATTR_GETTERS(UpCons, double, numcons_, consdata_.GetUps())
TVO_ATTR_GETTERS(UpVars, double, numvars_, varsdata_.GetUps())

}  // namespace tvo

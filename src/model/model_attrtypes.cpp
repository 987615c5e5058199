// Variable types and branch weights: plain loads and stores.
//
// A new type changes no bound and no key (a variable made binary keeps its bounds), and whether
// the model is a MIP is worked out from the types whenever it is asked. Writing either attribute
// marks the key lists and statistics of the variables stale, even though weights take no part
// in them.
#include "model/model.h"
#include "model/model_attraccess.h"
#include "model/modelguard.h"

namespace tvo {

namespace {

using C = AttrCheck;

// Types outside TvoVarTypeCont .. TvoVarTypeSemiInt are refused in every mode: the solvers index
// tables by type. Weights are stored whatever their value.
constexpr AttrCheck kTypeAllChecks[] = {C::ValuesPtr, C::VarTypes};
constexpr AttrCheck kTypeOneChecks[] = {C::Index, C::VarTypes};
constexpr AttrCheck kTypeListChecks[] = {C::ListPtr, C::ValuesPtr, C::Count, C::List, C::VarTypes};
constexpr AttrCheck kTypeRangeChecks[] = {C::ValuesPtr, C::Range, C::VarTypes};
constexpr AttrCheck kWeightAllChecks[] = {C::ValuesPtr};
constexpr AttrCheck kWeightOneChecks[] = {C::Index};
constexpr AttrCheck kWeightListChecks[] = {C::ListPtr, C::ValuesPtr, C::Count, C::List};
constexpr AttrCheck kWeightRangeChecks[] = {C::ValuesPtr, C::Range};

constexpr FormFrames kTypeSetters = {
    MakeFrame(kTypeAllChecks, GuardSizeAround), MakeFrame(kTypeOneChecks, GuardSizeAround),
    MakeFrame(kTypeListChecks, GuardSizeAround), MakeFrame(kTypeRangeChecks, GuardSizeAround)};
constexpr FormFrames kWeightSetters = {
    MakeFrame(kWeightAllChecks, GuardSizeAround), MakeFrame(kWeightOneChecks, GuardSizeAround),
    MakeFrame(kWeightListChecks, GuardSizeAround), MakeFrame(kWeightRangeChecks, GuardSizeAround)};

}  // namespace

#define TVO_VARS_GETTERS(Name, T, source)                                                 \
    void Model::Get##Name(T* values) {                                                    \
        const AttrCall call = AllItems(numvars_, values);                                 \
        TVO_ATTR_GUARD(kItemGetters.all, call, [&] { CopyOut(call, source, values); });   \
    }                                                                                     \
    void Model::Get##Name##I(int j, T* value) {                                           \
        const AttrCall call = OneItem(numvars_, j, value);                                \
        TVO_ATTR_GUARD(kItemGetters.one, call, [&] { CopyOut(call, source, value); });    \
    }                                                                                     \
    void Model::Get##Name##Idx(int n, const int* idx, T* values) {                        \
        const AttrCall call = ListedItems(numvars_, n, idx, values);                      \
        TVO_ATTR_GUARD(kItemGetters.list, call, [&] { CopyOut(call, source, values); });  \
    }                                                                                     \
    void Model::Get##Name##FromTo(int from, int to, T* values) {                          \
        const AttrCall call = RangeOfItems(numvars_, from, to, values);                   \
        TVO_ATTR_GUARD(kItemGetters.range, call, [&] { CopyOut(call, source, values); }); \
    }

#define TVO_VARS_SETTERS(Name, T, frames, store)                                  \
    void Model::Set##Name(const T* values) {                                      \
        const AttrCall call = AllItems(numvars_, values);                         \
        TVO_ATTR_GUARD(frames.all, call, [&] { CopyIn(call, values, store); });   \
    }                                                                             \
    void Model::Set##Name##I(int j, T value) {                                    \
        const AttrCall call = OneItem(numvars_, j, &value);                       \
        TVO_ATTR_GUARD(frames.one, call, [&] { CopyIn(call, &value, store); });   \
    }                                                                             \
    void Model::Set##Name##Idx(int n, const int* idx, const T* values) {          \
        const AttrCall call = ListedItems(numvars_, n, idx, values);              \
        TVO_ATTR_GUARD(frames.list, call, [&] { CopyIn(call, values, store); });  \
    }                                                                             \
    void Model::Set##Name##FromTo(int from, int to, const T* values) {            \
        const AttrCall call = RangeOfItems(numvars_, from, to, values);           \
        TVO_ATTR_GUARD(frames.range, call, [&] { CopyIn(call, values, store); }); \
    }

TVO_VARS_GETTERS(TypeVars, TvoVarType, varsdata_.GetTypes())
TVO_VARS_SETTERS(TypeVars, TvoVarType, kTypeSetters, TypeStore(varsdata_))
TVO_VARS_GETTERS(BranchWeightVars, double, varsdata_.GetBranchWeights())
TVO_VARS_SETTERS(BranchWeightVars, double, kWeightSetters, WeightStore(varsdata_))

#undef TVO_VARS_GETTERS
#undef TVO_VARS_SETTERS

}  // namespace tvo

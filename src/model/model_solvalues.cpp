// Reading and writing the current solution item by item: primal values, duals and status keys of
// constraints and variables in the access forms of the attributes.
//
// Getters copy what the solution holds, whatever its defined flag and status, with no sign change.
// Setters write a status key and a primal value per item and leave everything else of the solution
// alone; all their checks run before the solution is touched, so a refused call changes nothing.
#include "model/model.h"
#include "model/model_attraccess.h"
#include "model/modelguard.h"

namespace tvo {

namespace {

using C = AttrCheck;

// The setters' per-item arrays: keys as the call's values, primal values as its val. A status key
// outside TvoStaLo .. TvoStaUn would later index the solver's tables: refused in every form.
constexpr AttrCheck kSetAllChecks[] = {C::ValuesPtr, C::ValPtr, C::IntAttrValues};
constexpr AttrCheck kSetOneChecks[] = {C::Index, C::IntAttrValues};
constexpr AttrCheck kSetListChecks[] = {C::ListPtr, C::ValuesPtr, C::ValPtr,
                                        C::Count,   C::List,      C::IntAttrValues};
constexpr AttrCheck kSetRangeChecks[] = {C::ValuesPtr, C::ValPtr, C::Range, C::IntAttrValues};

// The getters' names for TVO_ATTR_GETTERS.
constexpr AttrFrame kGetAll = kItemGetters.all;
constexpr AttrFrame kGetOne = kItemGetters.one;
constexpr AttrFrame kGetList = kItemGetters.list;
constexpr AttrFrame kGetRange = kItemGetters.range;
constexpr AttrFrame kSetAll = MakeFrame(kSetAllChecks, GuardSizeAround);
constexpr AttrFrame kSetOne = MakeFrame(kSetOneChecks, GuardSizeAround);
constexpr AttrFrame kSetList = MakeFrame(kSetListChecks, GuardSizeAround);
constexpr AttrFrame kSetRange = MakeFrame(kSetRangeChecks, GuardSizeAround);

// A setter's call: the keys are checked as the generic status-key attribute of the family checks
// them, the primal values only for presence.
AttrCall KeysAndValues(AttrCall call, bool cons, const double* values) {
    return call.WithVectors(nullptr, nullptr, values)
        .WithAttribute(cons ? TvoAttrIntSolStaKeyCons : TvoAttrIntSolStaKeyVars, TvoAttributeIntEnd);
}

// Stores the addressed items' keys (their low byte) and primal values; taking the writable vectors
// marks the solution defined with status TvoSolStatUnk and stale key lists, even for no item.
void WriteKeysAndValues(const AttrCall& call, const TvoStatusKey* keys, const double* values, char* keyStore,
                        double* valueStore, Sol<double>& sol) {
    CopyIn(call, keys, ArrayStore<char>(keyStore));
    CopyIn(call, values, ArrayStore<double>(valueStore));
    sol.SetDefined();
}

}  // namespace

TVO_ATTR_GETTERS(SolPrimCons, double, numcons_, sol_.GetXs())
TVO_ATTR_GETTERS(SolKeyPrimCons, TvoStatusKey, numcons_, sol_.GetKs())
TVO_ATTR_GETTERS(SolDualCons, double, numcons_, sol_.GetDualCons())
TVO_ATTR_GETTERS(SolPrimVars, double, numvars_, sol_.GetXx())
TVO_ATTR_GETTERS(SolKeyPrimVars, TvoStatusKey, numvars_, sol_.GetKx())
TVO_ATTR_GETTERS(SolDualVars, double, numvars_, sol_.GetRc())

// The four setters of the keys and primal values of one family.
#define TVO_SOL_SETTERS(Family, cons, count, Keys, Values)                                            \
    void Model::SetSolPrim##Family(const TvoStatusKey* keys, const double* values) {                  \
        const AttrCall call = KeysAndValues(AllItems(count, keys), cons, values);                     \
        TVO_ATTR_GUARD(kSetAll, call, [&] {                                                           \
            WriteKeysAndValues(call, keys, values, sol_.Modify##Keys(), sol_.Modify##Values(), sol_); \
        });                                                                                           \
    }                                                                                                 \
    void Model::SetSolPrim##Family##I(int i, TvoStatusKey key, double value) {                        \
        const AttrCall call = KeysAndValues(OneItem(count, i, &key), cons, &value);                   \
        TVO_ATTR_GUARD(kSetOne, call, [&] {                                                           \
            WriteKeysAndValues(call, &key, &value, sol_.Modify##Keys(), sol_.Modify##Values(), sol_); \
        });                                                                                           \
    }                                                                                                 \
    void Model::SetSolPrim##Family##Idx(int num, const int* idx, const TvoStatusKey* keys,            \
                                        const double* values) {                                       \
        const AttrCall call = KeysAndValues(ListedItems(count, num, idx, keys), cons, values);        \
        TVO_ATTR_GUARD(kSetList, call, [&] {                                                          \
            WriteKeysAndValues(call, keys, values, sol_.Modify##Keys(), sol_.Modify##Values(), sol_); \
        });                                                                                           \
    }                                                                                                 \
    void Model::SetSolPrim##Family##FromTo(int from, int to, const TvoStatusKey* keys,                \
                                           const double* values) {                                    \
        const AttrCall call = KeysAndValues(RangeOfItems(count, from, to, keys), cons, values);       \
        TVO_ATTR_GUARD(kSetRange, call, [&] {                                                         \
            WriteKeysAndValues(call, keys, values, sol_.Modify##Keys(), sol_.Modify##Values(), sol_); \
        });                                                                                           \
    }

TVO_SOL_SETTERS(Cons, true, numcons_, Ks, Xs)
TVO_SOL_SETTERS(Vars, false, numvars_, Kx, Xx)

#undef TVO_SOL_SETTERS

}  // namespace tvo

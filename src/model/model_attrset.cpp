// Writing the objective constant, objective coefficients, bound keys and bounds.
//
// A key and the two bounds are independent: setting one reads and changes neither of the others,
// and values are stored bit for bit. Derived data (key lists, statistics) is only marked stale.
#include "model/model.h"
#include "model/model_attraccess.h"
#include "model/modelguard.h"

namespace tvo {

namespace {

using C = AttrCheck;

// Bound keys: the pointers, the list length, the indices, then the keys themselves (a key outside
// TvoBndLo .. TvoBndFr would later index tables, so it is refused in every mode).
constexpr AttrCheck kKeyAll[] = {C::ValuesPtr, C::BoundKeys};
constexpr AttrCheck kKeyOne[] = {C::Index, C::BoundKeys};
constexpr AttrCheck kKeyList[] = {C::ListPtr, C::ValuesPtr, C::Count, C::List, C::BoundKeys};
constexpr AttrCheck kKeyRange[] = {C::ValuesPtr, C::Range, C::BoundKeys};

// Objective coefficients and bounds: the same with the NaN test of debug mode last.
constexpr AttrCheck kRealAll[] = {C::ValuesPtr, C::NoNaN};
constexpr AttrCheck kRealOne[] = {C::Index, C::NoNaN};
constexpr AttrCheck kRealList[] = {C::ListPtr, C::ValuesPtr, C::Count, C::List, C::NoNaN};
constexpr AttrCheck kRealRange[] = {C::ValuesPtr, C::Range, C::NoNaN};

struct SetterFrames {
    AttrFrame all, one, list, range;
};

constexpr SetterFrames kKeySetters = {
    MakeFrame(kKeyAll, GuardSizeAround), MakeFrame(kKeyOne, GuardSizeAround),
    MakeFrame(kKeyList, GuardSizeAround), MakeFrame(kKeyRange, GuardSizeAround)};
constexpr SetterFrames kRealSetters = {
    MakeFrame(kRealAll, GuardSizeAround), MakeFrame(kRealOne, GuardSizeAround),
    MakeFrame(kRealList, GuardSizeAround), MakeFrame(kRealRange, GuardSizeAround)};

}  // namespace

// No argument check: any value, NaN included, is the new constant.
void Model::SetObjFix(double value) {
    Guard(TVO_GUARD_SITE, GuardSizeAround, [](bool) {}, [&] { objfix_ = value; });
}

// The four forms of one attribute of one family, written through store.
#define TVO_ATTR_SETTERS(Name, T, frames, count, store)                           \
    void Model::Set##Name(const T* values) {                                      \
        const AttrCall call = AllItems(count, values);                            \
        TVO_ATTR_GUARD(frames.all, call, [&] { CopyIn(call, values, store); });   \
    }                                                                             \
    void Model::Set##Name##I(int i, T value) {                                    \
        const AttrCall call = OneItem(count, i, &value);                          \
        TVO_ATTR_GUARD(frames.one, call, [&] { CopyIn(call, &value, store); });   \
    }                                                                             \
    void Model::Set##Name##Idx(int n, const int* idx, const T* values) {          \
        const AttrCall call = ListedItems(count, n, idx, values);                 \
        TVO_ATTR_GUARD(frames.list, call, [&] { CopyIn(call, values, store); });  \
    }                                                                             \
    void Model::Set##Name##FromTo(int from, int to, const T* values) {            \
        const AttrCall call = RangeOfItems(count, from, to, values);              \
        TVO_ATTR_GUARD(frames.range, call, [&] { CopyIn(call, values, store); }); \
    }

TVO_ATTR_SETTERS(ObjVars, double, kRealSetters, numvars_, RealStore(varsdata_, RealField::Obj))
TVO_ATTR_SETTERS(KeyCons, TvoBoundKey, kKeySetters, numcons_, KeyStore(consdata_))
TVO_ATTR_SETTERS(KeyVars, TvoBoundKey, kKeySetters, numvars_, KeyStore(varsdata_))
TVO_ATTR_SETTERS(LoCons, double, kRealSetters, numcons_, RealStore(consdata_, RealField::Lo))
TVO_ATTR_SETTERS(LoVars, double, kRealSetters, numvars_, RealStore(varsdata_, RealField::Lo))
TVO_ATTR_SETTERS(UpCons, double, kRealSetters, numcons_, RealStore(consdata_, RealField::Up))
TVO_ATTR_SETTERS(UpVars, double, kRealSetters, numvars_, RealStore(varsdata_, RealField::Up))

#undef TVO_ATTR_SETTERS

}  // namespace tvo

// The argument checks of the attribute methods that need nothing of the model.
#include <climits>
#include <cstring>

#include "model/model_attraccess.h"
#include "tools/argcheck.h"

namespace tvo {

namespace {

// A selection's arrays are read or written only when it addresses at least one entry.
bool Addresses(const AttrCall& call) {
    return call.Size() > 0;
}

// TvoDebugI(i, lo, hi), called only for a value it refuses: the code and the place raised stay
// those of the argument checks, and a value in range costs no call.
inline void CheckInRange(int i, int lo, int hi) {
    if (i < lo || i >= hi) TvoDebugI(i, lo, hi);
}

// Every value in [lo, hi), the values being int-sized enumerations or ints (21 below, 20 above).
void CheckIntValues(long long n, const void* values, int lo, int hi) {
    const char* bytes = static_cast<const char*>(values);
    for (long long k = 0; k < n; ++k) {
        int v;
        std::memcpy(&v, bytes + k * static_cast<long long>(sizeof v), sizeof v);
        CheckInRange(v, lo, hi);
    }
}

void CheckList(const AttrCall& call) {
    for (int k = 0; k < call.n; ++k) CheckInRange(call.list[k], 0, call.count);
}

}  // namespace

void RunAttrCheck(AttrCheck check, const AttrCall& call, bool debug) {
    switch (check) {
        case AttrCheck::OutPtr:
            TvoDebugNULL(call.out);
            break;
        case AttrCheck::ListPtr:
            if (Addresses(call)) TvoDebugNULL(call.list);
            break;
        case AttrCheck::ValuesPtr:
            if (Addresses(call)) TvoDebugNULL(call.values);
            break;
        case AttrCheck::ListPtrDebug:
            if (debug || Addresses(call)) TvoDebugNULL(call.list);
            break;
        case AttrCheck::ValuesPtrDebug:
            if (debug || Addresses(call)) TvoDebugNULL(call.values);
            break;
        case AttrCheck::BeginPtr:
            TvoDebugNULL(call.begin);
            break;
        case AttrCheck::BeginPtrIfAny:
            if (Addresses(call)) TvoDebugNULL(call.begin);
            break;
        case AttrCheck::IdxPtr:
            if (Addresses(call)) TvoDebugNULL(call.idx);
            break;
        case AttrCheck::ValPtr:
            if (Addresses(call)) TvoDebugNULL(call.val);
            break;
        case AttrCheck::Count:
            CheckInRange(call.n, 0, INT_MAX);
            break;
        case AttrCheck::NotNegative:
            TvoDebugMinI(call.n, 0);
            break;
        case AttrCheck::BelowIntMax:
            TvoDebugMaxI(call.n, INT_MAX);
            break;
        case AttrCheck::Index:
            CheckInRange(call.i, 0, call.count);
            break;
        case AttrCheck::Column:
            CheckInRange(call.j, 0, call.otherCount);
            break;
        case AttrCheck::List:
            CheckList(call);
            break;
        case AttrCheck::Range:
            // A range may end at the count: from = to = count addresses nothing.
            TvoDebugFromTo(call.from, call.to, 0, call.count == INT_MAX ? INT_MAX : call.count + 1);
            break;
        case AttrCheck::BoundKeys:
            CheckIntValues(call.Size(), call.values, TvoBndBegin, TvoBndEnd);
            break;
        case AttrCheck::VarTypes:
            CheckIntValues(call.Size(), call.values, TvoVarTypeBegin, TvoVarTypeEnd);
            break;
        case AttrCheck::IntAttrValues:
            if (call.attr == TvoAttrIntBndKeyCons || call.attr == TvoAttrIntBndKeyVars) {
                CheckIntValues(call.Size(), call.values, TvoBndBegin, TvoBndEnd);
            } else {
                CheckIntValues(call.Size(), call.values, TvoStaBegin, TvoStaEnd);
            }
            break;
        case AttrCheck::NoNaN:
            if (debug && Addresses(call)) {
                TvoDebugVecA(call.Size(), static_cast<const double*>(call.values), 0.0, 0.0);
            }
            break;
        case AttrCheck::Attribute:
            if (debug) CheckInRange(call.attr, 0, call.attrEnd);
            break;
        default:
            // The model's own checks never reach this function.
            TVO_THROW(TvoRetPosBug);
    }
}

}  // namespace tvo

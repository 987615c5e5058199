// The access forms and argument checks shared by the attribute methods of Model.
//
// A call addresses items of one family (constraints or variables) in one form: all items, one
// item (I), an index list (Idx) or a half-open range (FromTo); the matrix methods add one sparse
// vector and one element. AttrCall describes what a call passes. Each method runs the checks of
// its family's table (AttrFrame) in the table's order: the families differ on purpose in which
// pointer comes first, whether a list length is tested and which size checks debug mode adds.
//
// Checks that keep memory and the stored data sound (pointers, indices, counts, ranges, begin
// arrays, bound keys, status keys, variable types) run in every mode with the codes of debug mode;
// the NaN scans and the attribute enumeration of the generic methods only in debug mode. Where a
// table runs a pointer check only for a non-empty selection, an empty call may pass null arrays.
#ifndef TVO_MODEL_MODEL_ATTRACCESS_H
#define TVO_MODEL_MODEL_ATTRACCESS_H

#include <cstddef>

#include "model/model.h"
#include "rowcol/rowcoldata.h"
#include "tarvo.h"
#include "tools/exc.h"

namespace tvo {

enum class AttrForm : unsigned char {
    All,     // every item of the family
    One,     // item i
    List,    // items list[0 .. n-1]
    Range,   // items from .. to-1
    Vector,  // item i as a sparse vector of n entries (idx, val)
    Element  // matrix element (i, j)
};

// What one attribute call passes; the fields a form does not use stay at their defaults.
struct AttrCall {
    AttrForm form = AttrForm::All;
    int count = 0;       // items of the family addressed
    int i = 0;           // One, Vector: the item; Element: the row
    int j = 0;           // Element: the column
    int otherCount = 0;  // Element: the columns
    int n = 0;           // List: the list length; Vector: the entries
    const int* list = nullptr;
    int from = 0;
    int to = 0;
    const void* values = nullptr;  // the caller's per-item array, or the one value of a setter
    const void* out = nullptr;     // the one result of a getter
    const void* begin = nullptr;   // compressed vectors: begin offsets, indices, values
    const int* idx = nullptr;
    const double* val = nullptr;
    int attr = 0;  // generic methods: the attribute and the end of its enumeration
    int attrEnd = 0;

    // Number of entries the call addresses; not above 0 for an empty selection.
    long long Size() const {
        switch (form) {
            case AttrForm::All:
                return count;
            case AttrForm::List:
            case AttrForm::Vector:
                return n;
            case AttrForm::Range:
                return static_cast<long long>(to) - from;
            default:
                return 1;
        }
    }
    bool AttrValid() const { return attr >= 0 && attr < attrEnd; }

    AttrCall& WithOut(const void* p) {
        out = p;
        return *this;
    }
    AttrCall& WithVectors(const void* b, const int* x, const double* v) {
        begin = b;
        idx = x;
        val = v;
        return *this;
    }
    AttrCall& WithAttribute(int a, int end) {
        attr = a;
        attrEnd = end;
        return *this;
    }
};

inline AttrCall AllItems(int count, const void* values) {
    AttrCall c;
    c.form = AttrForm::All;
    c.count = count;
    c.values = values;
    return c;
}
// value is the setter's value or the getter's result.
inline AttrCall OneItem(int count, int i, const void* value) {
    AttrCall c;
    c.form = AttrForm::One;
    c.count = count;
    c.i = i;
    c.values = value;
    c.out = value;
    return c;
}
inline AttrCall ListedItems(int count, int n, const int* list, const void* values) {
    AttrCall c;
    c.form = AttrForm::List;
    c.count = count;
    c.n = n;
    c.list = list;
    c.values = values;
    return c;
}
inline AttrCall RangeOfItems(int count, int from, int to, const void* values) {
    AttrCall c;
    c.form = AttrForm::Range;
    c.count = count;
    c.from = from;
    c.to = to;
    c.values = values;
    return c;
}
inline AttrCall OneVector(int count, int i, int nz, const int* idx, const double* val) {
    AttrCall c;
    c.form = AttrForm::Vector;
    c.count = count;
    c.i = i;
    c.n = nz;
    c.idx = idx;
    c.val = val;
    return c;
}
inline AttrCall OneElement(int rows, int i, int cols, int j, const void* value) {
    AttrCall c;
    c.form = AttrForm::Element;
    c.count = rows;
    c.i = i;
    c.otherCount = cols;
    c.j = j;
    c.values = value;
    c.out = value;
    return c;
}

enum class AttrCheck : unsigned char {
    OutPtr,        // the one result: always (26)
    ListPtr,       // the index list: when the selection is not empty
    ValuesPtr,     // the per-item array: when the selection is not empty
    ListPtrDebug,  // the same, in debug mode whatever the selection (generic methods)
    ValuesPtrDebug,
    BeginPtr,       // the begin array: always
    BeginPtrIfAny,  // the begin array: when the selection is not empty
    IdxPtr,         // the element indices and values: when the selection is not empty
    ValPtr,
    Count,          // the list or vector length in [0, 2147483647) (21, 20)
    NotNegative,    // the list length not negative (21)
    BelowIntMax,    // the list length below 2147483647 (20)
    Index,          // i in [0, count) (21, 20)
    Column,         // j in [0, otherCount) (21, 20)
    List,           // every list entry in [0, count); repeats allowed
    Range,          // from and to in [0, count], from <= to (21, 20, 24)
    BoundKeys,      // values in [TvoBndLo, TvoBndEnd) (21, 20)
    VarTypes,       // values in [TvoVarTypeBegin, TvoVarTypeEnd)
    IntAttrValues,  // bound keys or status keys, by the generic attribute
    NoNaN,          // debug mode: no NaN among the double values (27)
    Attribute,      // debug mode: the attribute in [0, attrEnd) (21, 20)
    // Checks that need the model's own scratch; the method's hook runs them.
    ListOnce,  // every list entry in [0, count) and listed once (22)
    Vectors,   // the compressed vectors: begin offsets, element indices, values
    Sizes      // debug mode: the size check, in the middle of the arguments' checks
};

// The checks of one method in the order they run, and the size checks debug mode adds.
struct AttrFrame {
    const AttrCheck* checks;
    int num;
    int sizeChecks;
};

template <std::size_t N>
constexpr AttrFrame MakeFrame(const AttrCheck (&checks)[N], int sizeChecks) {
    return AttrFrame{checks, static_cast<int>(N), sizeChecks};
}

// The frames of one family's four access forms.
struct FormFrames {
    AttrFrame all, one, list, range;
};

// The getters of plain per-item attributes (variable types and weights, solution values): unlike
// the bound getters, their list forms refuse a negative length.
inline constexpr AttrCheck kItemGetAllChecks[] = {AttrCheck::ValuesPtr};
inline constexpr AttrCheck kItemGetOneChecks[] = {AttrCheck::OutPtr, AttrCheck::Index};
inline constexpr AttrCheck kItemGetListChecks[] = {AttrCheck::ListPtr, AttrCheck::ValuesPtr, AttrCheck::Count,
                                                   AttrCheck::List};
inline constexpr AttrCheck kItemGetRangeChecks[] = {AttrCheck::ValuesPtr, AttrCheck::Range};
inline constexpr FormFrames kItemGetters = {
    MakeFrame(kItemGetAllChecks, GuardSizeAround), MakeFrame(kItemGetOneChecks, GuardSizeAround),
    MakeFrame(kItemGetListChecks, GuardSizeAround), MakeFrame(kItemGetRangeChecks, GuardSizeAround)};

// One check of the kinds that need nothing of the model; code 33 for the model's own kinds.
void RunAttrCheck(AttrCheck check, const AttrCall& call, bool debug);

// Runs the frame's checks in order; the model's own kinds go to modelCheck(kind, debug). Outside debug
// mode a generic call naming no attribute of its enumeration checks nothing: it does nothing.
template <class ModelCheck>
void RunAttrChecks(const AttrFrame& frame, const AttrCall& call, bool debug, ModelCheck&& modelCheck) {
    if (!debug && call.attrEnd > 0 && !call.AttrValid()) return;
    for (int k = 0; k < frame.num; ++k) {
        const AttrCheck check = frame.checks[k];
        if (check >= AttrCheck::ListOnce) {
            modelCheck(check, debug);
        } else {
            RunAttrCheck(check, call, debug);
        }
    }
}

inline void RunAttrChecks(const AttrFrame& frame, const AttrCall& call, bool debug) {
    RunAttrChecks(frame, call, debug, [](AttrCheck, bool) { TVO_THROW(TvoRetPosBug); });
}

// Calls visit(k, item) for every entry k of the caller's array and the item it stands for.
template <class Visit>
void ForEachItem(const AttrCall& call, Visit&& visit) {
    switch (call.form) {
        case AttrForm::All:
            for (int k = 0; k < call.count; ++k) visit(k, k);
            break;
        case AttrForm::One:
            visit(0, call.i);
            break;
        case AttrForm::List:
            for (int k = 0; k < call.n; ++k) visit(k, call.list[k]);
            break;
        case AttrForm::Range:
            for (int k = 0; k < call.to - call.from; ++k) visit(k, call.from + k);
            break;
        default:
            break;
    }
}

// Stored one-byte keys and types reach the interface widened with their sign.
template <class Out>
Out Widen(char stored) {
    return static_cast<Out>(static_cast<signed char>(stored));
}
template <class Out>
Out Widen(double stored) {
    return stored;
}

// Copies the addressed items of src into the caller's array.
template <class Out, class Stored>
void CopyOut(const AttrCall& call, const Stored* src, Out* out) {
    ForEachItem(call, [&](int k, int item) { out[k] = Widen<Out>(src[item]); });
}

// Writes the caller's values into the addressed items. A call that addresses nothing writes
// nothing and leaves the derived data of the table valid.
template <class In, class Store>
void CopyIn(const AttrCall& call, const In* in, Store&& store) {
    if (call.Size() <= 0) return;
    store.Open();
    ForEachItem(call, [&](int k, int item) { store.Put(item, in[k]); });
}

// The stores of one attribute of a row/column table. Keys, objective coefficients and bounds are
// kept twice, in their arrays and in the per-item records the solvers read: both are written.
// Opening a store marks the table's derived data stale.

class KeyStore {
public:
    explicit KeyStore(RowColData& data) : data_(data) {}
    void Open() {
        keys_ = data_.GetKeysRW();
        elems_ = data_.GetElemsRW();
    }
    void Put(int item, int key) {
        keys_[item] = static_cast<char>(key);
        elems_[item].key = keys_[item];
    }

private:
    RowColData& data_;
    char* keys_ = nullptr;
    RowColElem* elems_ = nullptr;
};

enum class RealField { Obj, Lo, Up };

class RealStore {
public:
    RealStore(RowColData& data, RealField field) : data_(data), field_(field) {}
    void Open() {
        // The objective leaves the key lists valid; the table offers no writable access that
        // marks only its statistics stale, so both are marked for now.
        own_ = field_ == RealField::Obj  ? data_.GetObjRW()
               : field_ == RealField::Lo ? data_.GetLosRW()
                                         : data_.GetUpsRW();
        elems_ = data_.GetElemsRW();
    }
    void Put(int item, double value) {
        own_[item] = value;
        RowColElem& e = elems_[item];
        (field_ == RealField::Obj ? e.c : field_ == RealField::Lo ? e.lo : e.up) = value;
    }

private:
    RowColData& data_;
    RealField field_;
    double* own_ = nullptr;
    RowColElem* elems_ = nullptr;
};

class TypeStore {
public:
    explicit TypeStore(RowColData& data) : data_(data) {}
    void Open() { types_ = data_.GetTypesRW(); }
    void Put(int item, int type) { types_[item] = static_cast<char>(type); }

private:
    RowColData& data_;
    char* types_ = nullptr;
};

class WeightStore {
public:
    explicit WeightStore(RowColData& data) : data_(data) {}
    void Open() { weights_ = data_.GetBranchWeightsRW(); }
    void Put(int item, double weight) { weights_[item] = weight; }

private:
    RowColData& data_;
    double* weights_ = nullptr;
};

// A plain array opened beforehand (the solution's vectors, the stored low byte of a status key).
template <class T>
class ArrayStore {
public:
    explicit ArrayStore(T* data) : data_(data) {}
    void Open() {}
    template <class In>
    void Put(int item, In value) {
        data_[item] = static_cast<T>(value);
    }

private:
    T* data_;
};

}  // namespace tvo

// Runs an attribute method's body under the model's guard after the checks of frame.
#define TVO_ATTR_GUARD(frame, call, body) \
    Guard(TVO_GUARD_SITE, (frame).sizeChecks, [&](bool debug) { RunAttrChecks(frame, call, debug); }, body)
// The same with the method's own checks in hook.
#define TVO_ATTR_GUARD_HOOK(frame, call, hook, body)                                                      \
    Guard(                                                                                                \
        TVO_GUARD_SITE, (frame).sizeChecks, [&](bool debug) { RunAttrChecks(frame, call, debug, hook); }, \
        body)

// The four read forms (whole, I, Idx, FromTo) of one attribute of one family, read from source
// (an array of count items); kGetAll .. kGetRange are the frames of the including file.
#define TVO_ATTR_GETTERS(Name, T, count, source)                                 \
    void Model::Get##Name(T* values) {                                           \
        const AttrCall call = AllItems(count, values);                           \
        TVO_ATTR_GUARD(kGetAll, call, [&] { CopyOut(call, source, values); });   \
    }                                                                            \
    void Model::Get##Name##I(int i, T* value) {                                  \
        const AttrCall call = OneItem(count, i, value);                          \
        TVO_ATTR_GUARD(kGetOne, call, [&] { CopyOut(call, source, value); });    \
    }                                                                            \
    void Model::Get##Name##Idx(int n, const int* idx, T* values) {               \
        const AttrCall call = ListedItems(count, n, idx, values);                \
        TVO_ATTR_GUARD(kGetList, call, [&] { CopyOut(call, source, values); });  \
    }                                                                            \
    void Model::Get##Name##FromTo(int from, int to, T* values) {                 \
        const AttrCall call = RangeOfItems(count, from, to, values);             \
        TVO_ATTR_GUARD(kGetRange, call, [&] { CopyOut(call, source, values); }); \
    }

#endif  // TVO_MODEL_MODEL_ATTRACCESS_H

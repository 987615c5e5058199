// Attributes reached through one identifier: bound keys and status keys (TvoAttributeInt), bounds,
// objective coefficients and solution values (TvoAttributeDb).
//
// Bounds and objective coefficients go through the per-attribute methods, with their checks. Bound
// keys are stored as those methods store them; solution attributes write the model's solution,
// which then counts as defined with status TvoSolStatUnk, even when no item is addressed.
//
// Outside debug mode an identifier outside its enumeration makes the call do nothing. The generic
// checks come first and decide the code; in debug mode their pointer tests do not depend on the
// number of items addressed.
#include "model/model.h"
#include "model/model_attraccess.h"
#include "model/modelguard.h"

namespace tvo {

namespace {

using C = AttrCheck;

// IntAttrValues dereferences the caller's array, so a pointer test has to stand before it in each
// list that contains it. Attribute precedes it as well, because the identifier decides whether the
// values are judged as bound keys or as status keys.
constexpr AttrCheck kIntSetAllChecks[] = {C::Attribute, C::ValuesPtrDebug, C::IntAttrValues};
// ListPtrDebug comes before List, which reads the indices. Count accepts 0 up to INT_MAX - 1, so a
// length of -1 is refused here rather than passing as a loop that never runs. For a selection that
// addresses no entry, debug mode still refuses a null index list but accepts a null values array,
// because ValuesPtr tests only when something is addressed.
constexpr AttrCheck kIntSetListChecks[] = {C::ListPtrDebug, C::Attribute, C::Count,
                                           C::List,         C::ValuesPtr, C::IntAttrValues};
constexpr AttrCheck kIntSetRangeChecks[] = {C::Attribute, C::Range, C::ValuesPtr, C::IntAttrValues};
// Same as the setter's list without the value test: a getter's array is output, and its contents
// before the call mean nothing.
constexpr AttrCheck kIntGetAllChecks[] = {C::Attribute, C::ValuesPtrDebug};
constexpr AttrCheck kIntGetListChecks[] = {C::ListPtrDebug, C::Attribute, C::Count, C::List, C::ValuesPtr};
constexpr AttrCheck kIntGetRangeChecks[] = {C::Attribute, C::Range, C::ValuesPtr};
// No entry in the three real-valued lists looks at the doubles themselves, so setters and getters
// share them. Adding a value test here would make the getters inspect uninitialised output.
constexpr AttrCheck kDbAllChecks[] = {C::Attribute, C::ValuesPtrDebug};
// The values pointer is listed ahead of the index list, the reverse of the integer lists. The
// order matters to callers who pass several bad arguments, since it settles which one is reported.
constexpr AttrCheck kDbListChecks[] = {C::ValuesPtrDebug, C::ListPtrDebug, C::Attribute, C::Count, C::List};
constexpr AttrCheck kDbRangeChecks[] = {C::ValuesPtrDebug, C::Attribute, C::Range};

// Only the integer list and range forms check sizes themselves, and only before the body; the
// real attributes leave it to the per-attribute methods.
constexpr AttrFrame kIntSetAll = MakeFrame(kIntSetAllChecks, GuardNoSizeCheck);
constexpr AttrFrame kIntSetList = MakeFrame(kIntSetListChecks, GuardSizeBefore);
constexpr AttrFrame kIntSetRange = MakeFrame(kIntSetRangeChecks, GuardSizeBefore);
constexpr AttrFrame kIntGetAll = MakeFrame(kIntGetAllChecks, GuardNoSizeCheck);
constexpr AttrFrame kIntGetList = MakeFrame(kIntGetListChecks, GuardSizeBefore);
constexpr AttrFrame kIntGetRange = MakeFrame(kIntGetRangeChecks, GuardSizeBefore);
constexpr AttrFrame kDbAll = MakeFrame(kDbAllChecks, GuardNoSizeCheck);
constexpr AttrFrame kDbList = MakeFrame(kDbListChecks, GuardNoSizeCheck);
constexpr AttrFrame kDbRange = MakeFrame(kDbRangeChecks, GuardNoSizeCheck);

// Any other identifier, even one outside the enumeration, counts as belonging to variables, so
// callers have to test the range first.
bool IntAttrOnCons(int attr) {
    return attr == TvoAttrIntBndKeyCons || attr == TvoAttrIntSolStaKeyCons;
}
// Separates the keys held in the solution from the bound keys held in the constraint and variable
// tables. The two groups differ in element type and in how they are written.
bool IntAttrInSolution(int attr) {
    return attr == TvoAttrIntSolStaKeyCons || attr == TvoAttrIntSolStaKeyVars;
}

// What a real attribute addresses: the per-attribute methods of its forms, or the accessors of the
// solution's vector.
struct DbAttribute {
    // Picks the item count that indices and ranges are checked against: constraints when true,
    // variables when false.
    bool cons;
    // The six method pointers are set together for bounds and objective coefficients and are null
    // for solution vectors.
    void (Model::*setAll)(const double*);
    void (Model::*setList)(int, const int*, const double*);
    void (Model::*setRange)(int, int, const double*);
    void (Model::*getAll)(double*);
    void (Model::*getList)(int, const int*, double*);
    void (Model::*getRange)(int, int, double*);
    // Null exactly when the six pointers above are set. WriteDbAttribute and ReadDbAttribute
    // branch on modify and read, so a table entry must fill one group completely and leave the
    // other null.
    double* (Sol<double>::*modify)();
    const double* (Sol<double>::*read)() const;
};

// The initialisers are positional and must follow the member order of DbAttribute. LoCons, for
// example, expands to SetLoCons, SetLoConsIdx, SetLoConsFromTo and the three matching getters,
// followed by two nulls.
#define TVO_DB_ITEM_ATTR(cons, Name)                                                                   \
    DbAttribute {                                                                                      \
        cons, &Model::Set##Name, &Model::Set##Name##Idx, &Model::Set##Name##FromTo, &Model::Get##Name, \
            &Model::Get##Name##Idx, &Model::Get##Name##FromTo, nullptr, nullptr                        \
    }
// Six nulls cover the per-attribute methods; Xx then gives ModifyXx and GetXx.
#define TVO_DB_SOL_ATTR(cons, Vec)                                                             \
    DbAttribute {                                                                              \
        cons, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &Sol<double>::Modify##Vec, \
            &Sol<double>::Get##Vec                                                             \
    }

// Indexed by TvoAttributeDb.
const DbAttribute kDbAttributes[TvoAttributeDbEnd] = {
    TVO_DB_ITEM_ATTR(true, LoCons),  TVO_DB_ITEM_ATTR(true, UpCons),   TVO_DB_ITEM_ATTR(false, LoVars),
    TVO_DB_ITEM_ATTR(false, UpVars), TVO_DB_ITEM_ATTR(false, ObjVars), TVO_DB_SOL_ATTR(false, Xx),
    TVO_DB_SOL_ATTR(true, Xs),       TVO_DB_SOL_ATTR(false, Rc),       TVO_DB_SOL_ATTR(true, DualCons),
};

#undef TVO_DB_ITEM_ATTR
#undef TVO_DB_SOL_ATTR

// Items of the attribute's family; none for an identifier outside the enumeration.
int IntAttrCount(int attr, int numCons, int numVars) {
    // With a count of zero, an all-items call on an unknown identifier has no entries whose values
    // could be read.
    if (attr < 0 || attr >= TvoAttributeIntEnd) return 0;
    return IntAttrOnCons(attr) ? numCons : numVars;
}
int DbAttrCount(int attr, int numCons, int numVars) {
    // The public methods call this while building the AttrCall, before their guard has run a
    // single check. This test is therefore what keeps a bad identifier from indexing past the
    // table.
    if (attr < 0 || attr >= TvoAttributeDbEnd) return 0;
    return kDbAttributes[attr].cons ? numCons : numVars;
}

void WriteIntAttribute(const AttrCall& call, const int* values, RowColData& consData, RowColData& varsData,
                       Sol<double>& sol) {
    // The Attribute check refuses a bad identifier only in debug mode, so otherwise it can get
    // this far and must be stopped before an array is chosen.
    if (!call.AttrValid()) return;
    const bool cons = IntAttrOnCons(call.attr);
    if (!IntAttrInSolution(call.attr)) {
        // Bound keys go through KeyStore rather than a plain array, so that a key change is
        // handled by the table and not just overwritten.
        CopyIn(call, values, KeyStore(cons ? consData : varsData));
        return;
    }
    // Status keys are stored as char while the caller passes int. The IntAttrValues check has
    // already confined them to the range from TvoStaBegin up to, but not including, TvoStaEnd.
    char* keys = cons ? sol.ModifyKs() : sol.ModifyKx();
    sol.SetDefined();
    CopyIn(call, values, ArrayStore<char>(keys));
}

void ReadIntAttribute(const AttrCall& call, int* values, const RowColData& consData,
                      const RowColData& varsData, const Sol<double>& sol) {
    // Returning here leaves the caller's array untouched.
    if (!call.AttrValid()) return;
    const bool cons = IntAttrOnCons(call.attr);
    if (!IntAttrInSolution(call.attr)) {
        CopyOut(call, (cons ? consData : varsData).GetKeys(), values);
    } else {
        // Nothing here asks whether the solution is defined; the stored keys are copied as they
        // are, and reading does not change that state.
        CopyOut(call, cons ? sol.GetKs() : sol.GetKx(), values);
    }
}

// Takes the model as well as the solution, because bounds and objective coefficients are written
// by calling back into the model's public methods.
void WriteDbAttribute(Model& model, const AttrCall& call, const double* values, Sol<double>& sol) {
    if (!call.AttrValid()) return;
    const DbAttribute& a = kDbAttributes[call.attr];
    // A null modify means the attribute has per-attribute methods. Those run their own guard and
    // checks nested inside the caller's, which is why the frames for real attributes carry no size
    // check.
    if (a.modify == nullptr) {
        switch (call.form) {
            case AttrForm::All:
                (model.*a.setAll)(values);
                break;
            case AttrForm::List:
                (model.*a.setList)(call.n, call.list, values);
                break;
            // The range form. Single items need no case, since the one-item methods turn them into
            // a list of length 1.
            default:
                (model.*a.setRange)(call.from, call.to, values);
                break;
        }
        return;
    }
    // Solution vectors have no per-attribute method to go through, so the selection is copied
    // straight into the array.
    double* dst = (sol.*a.modify)();
    sol.SetDefined();
    CopyIn(call, values, ArrayStore<double>(dst));
}

// The model is not const because the getters in the table are non-const members.
void ReadDbAttribute(Model& model, const AttrCall& call, double* values, const Sol<double>& sol) {
    if (!call.AttrValid()) return;
    const DbAttribute& a = kDbAttributes[call.attr];
    // The mirror of the test on modify: null sends the call to the per-attribute getters.
    if (a.read == nullptr) {
        switch (call.form) {
            case AttrForm::All:
                (model.*a.getAll)(values);
                break;
            case AttrForm::List:
                (model.*a.getList)(call.n, call.list, values);
                break;
            default:
                (model.*a.getRange)(call.from, call.to, values);
                break;
        }
        return;
    }
    CopyOut(call, (sol.*a.read)(), values);
}

}  // namespace

void Model::SetAttributeInt(TvoAttributeInt attr, const int* values) {
    // The identifier and count are recorded before the guard starts; the checks and the body then
    // work from the same description.
    const AttrCall call =
        AllItems(IntAttrCount(attr, numcons_, numvars_), values).WithAttribute(attr, TvoAttributeIntEnd);
    TVO_ATTR_GUARD(kIntSetAll, call, [&] { WriteIntAttribute(call, values, consdata_, varsdata_, sol_); });
}

void Model::SetAttributeIntI(TvoAttributeInt attr, int i, int value) {
    // Passes the addresses of its own parameters as a list of length 1. The checks are left to the
    // nested call, hence the empty lambda. With 5 variables and i = 5, the List check there
    // refuses the index because 5 is not below the count.
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {}, [&] { SetAttributeIntIdx(attr, 1, &i, &value); });
}

void Model::SetAttributeIntIdx(TvoAttributeInt attr, int n, const int* idx, const int* values) {
    const AttrCall call = ListedItems(IntAttrCount(attr, numcons_, numvars_), n, idx, values)
                              .WithAttribute(attr, TvoAttributeIntEnd);
    TVO_ATTR_GUARD(kIntSetList, call, [&] { WriteIntAttribute(call, values, consdata_, varsdata_, sol_); });
}

void Model::SetAttributeIntFromTo(TvoAttributeInt attr, int from, int to, const int* values) {
    const AttrCall call = RangeOfItems(IntAttrCount(attr, numcons_, numvars_), from, to, values)
                              .WithAttribute(attr, TvoAttributeIntEnd);
    TVO_ATTR_GUARD(kIntSetRange, call, [&] { WriteIntAttribute(call, values, consdata_, varsdata_, sol_); });
}

void Model::GetAttributeInt(TvoAttributeInt attr, int* values) {
    const AttrCall call =
        AllItems(IntAttrCount(attr, numcons_, numvars_), values).WithAttribute(attr, TvoAttributeIntEnd);
    TVO_ATTR_GUARD(kIntGetAll, call, [&] { ReadIntAttribute(call, values, consdata_, varsdata_, sol_); });
}

void Model::GetAttributeIntI(TvoAttributeInt attr, int i, int* value) {
    // The caller's pointer serves directly as a one-entry output array. A null is refused by the
    // nested ValuesPtr check, since one entry is addressed.
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {}, [&] { GetAttributeIntIdx(attr, 1, &i, value); });
}

void Model::GetAttributeIntIdx(TvoAttributeInt attr, int n, const int* idx, int* values) {
    const AttrCall call = ListedItems(IntAttrCount(attr, numcons_, numvars_), n, idx, values)
                              .WithAttribute(attr, TvoAttributeIntEnd);
    TVO_ATTR_GUARD(kIntGetList, call, [&] { ReadIntAttribute(call, values, consdata_, varsdata_, sol_); });
}

void Model::GetAttributeIntFromTo(TvoAttributeInt attr, int from, int to, int* values) {
    const AttrCall call = RangeOfItems(IntAttrCount(attr, numcons_, numvars_), from, to, values)
                              .WithAttribute(attr, TvoAttributeIntEnd);
    TVO_ATTR_GUARD(kIntGetRange, call, [&] { ReadIntAttribute(call, values, consdata_, varsdata_, sol_); });
}

void Model::SetAttributeDb(TvoAttributeDb attr, const double* values) {
    const AttrCall call =
        AllItems(DbAttrCount(attr, numcons_, numvars_), values).WithAttribute(attr, TvoAttributeDbEnd);
    TVO_ATTR_GUARD(kDbAll, call, [&] { WriteDbAttribute(*this, call, values, sol_); });
}

void Model::SetAttributeDbI(TvoAttributeDb attr, int i, double value) {
    // The index is tested by the nested call's List check, before any value is stored.
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {}, [&] { SetAttributeDbIdx(attr, 1, &i, &value); });
}

void Model::SetAttributeDbIdx(TvoAttributeDb attr, int n, const int* idx, const double* values) {
    const AttrCall call = ListedItems(DbAttrCount(attr, numcons_, numvars_), n, idx, values)
                              .WithAttribute(attr, TvoAttributeDbEnd);
    TVO_ATTR_GUARD(kDbList, call, [&] { WriteDbAttribute(*this, call, values, sol_); });
}

void Model::SetAttributeDbFromTo(TvoAttributeDb attr, int from, int to, const double* values) {
    const AttrCall call = RangeOfItems(DbAttrCount(attr, numcons_, numvars_), from, to, values)
                              .WithAttribute(attr, TvoAttributeDbEnd);
    TVO_ATTR_GUARD(kDbRange, call, [&] { WriteDbAttribute(*this, call, values, sol_); });
}

void Model::GetAttributeDb(TvoAttributeDb attr, double* values) {
    const AttrCall call =
        AllItems(DbAttrCount(attr, numcons_, numvars_), values).WithAttribute(attr, TvoAttributeDbEnd);
    TVO_ATTR_GUARD(kDbAll, call, [&] { ReadDbAttribute(*this, call, values, sol_); });
}

void Model::GetAttributeDbI(TvoAttributeDb attr, int i, double* value) {
    // In the nested frame the pointer test is listed before the index test, unlike in
    // GetAttributeIntI, so a null pointer combined with a bad index is reported as the null
    // pointer.
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {}, [&] { GetAttributeDbIdx(attr, 1, &i, value); });
}

void Model::GetAttributeDbIdx(TvoAttributeDb attr, int n, const int* idx, double* values) {
    const AttrCall call = ListedItems(DbAttrCount(attr, numcons_, numvars_), n, idx, values)
                              .WithAttribute(attr, TvoAttributeDbEnd);
    TVO_ATTR_GUARD(kDbList, call, [&] { ReadDbAttribute(*this, call, values, sol_); });
}

void Model::GetAttributeDbFromTo(TvoAttributeDb attr, int from, int to, double* values) {
    const AttrCall call = RangeOfItems(DbAttrCount(attr, numcons_, numvars_), from, to, values)
                              .WithAttribute(attr, TvoAttributeDbEnd);
    // For bounds and objective coefficients the range is checked twice, here and in the
    // per-attribute getter; for solution vectors this frame's check is the one that protects the
    // copy.
    TVO_ATTR_GUARD(kDbRange, call, [&] { ReadDbAttribute(*this, call, values, sol_); });
}

}  // namespace tvo

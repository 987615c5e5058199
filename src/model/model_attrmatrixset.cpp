// Changing the constraint matrix: one element through the change cache, or whole constraints and
// variables replaced in compressed form.
//
// A replaced vector holds exactly the given entries that are not 0.0 (nor -0.0); the matrix takes
// each vector once and each element once per vector, so a repeated list entry or element index is
// refused (22) in every mode. A constraint (variable) writer leaves the storage row-wise
// (column-wise); SetAIJ keeps the orientation.
#include "model/model.h"
#include "model/model_attraccess.h"
#include "model/modelguard.h"

namespace tvo {

namespace {

using C = AttrCheck;

// An element comes without arrays, so its position is all there is to test here: i against the
// constraints, j against the variables.
constexpr AttrCheck kElementChecks[] = {C::Index, C::Column};
// Vectors comes last because its hook, CheckSparse, walks idx and val up to the given count. The
// pointers and the count have to be tested before that.
constexpr AttrCheck kVectorChecks[] = {C::IdxPtr, C::ValPtr, C::Index, C::Count, C::Vectors};
// ListOnce and Vectors are both answered by the writer's hook, which tells them apart by the check
// it is given. The list is tested before the vectors that belong to it.
constexpr AttrCheck kVecsListChecks[] = {C::ListPtr,     C::BeginPtrIfAny, C::IdxPtr,   C::ValPtr,
                                         C::NotNegative, C::BelowIntMax,   C::ListOnce, C::Vectors};
// No ListOnce is needed: the numbers from, from + 1, ... of a range cannot repeat.
constexpr AttrCheck kVecsRangeChecks[] = {C::BeginPtrIfAny, C::IdxPtr, C::ValPtr, C::Range, C::Vectors};
// The int-offset forms check what they need to widen the offsets; the 64-bit call checks the rest.
constexpr AttrCheck kWidenListChecks[] = {C::BeginPtrIfAny, C::Sizes, C::NotNegative, C::BelowIntMax};
// The range comes before the widening because to - from decides how many offsets are read from
// begin.
constexpr AttrCheck kWidenRangeChecks[] = {C::BeginPtrIfAny, C::Range};

// A single element never has its sizes checked.
constexpr AttrFrame kElement = MakeFrame(kElementChecks, GuardNoSizeCheck);
// Shared by the constraint and the variable writer; the limits that differ come from the call
// record and from the hook.
constexpr AttrFrame kVector = MakeFrame(kVectorChecks, GuardSizeAround);
constexpr AttrFrame kVecsList = MakeFrame(kVecsListChecks, GuardSizeAround);
// Unlike the range reader, the range writer does not go through the list form. It calls the matrix
// itself, so these checks have to be complete on their own.
constexpr AttrFrame kVecsRange = MakeFrame(kVecsRangeChecks, GuardSizeAround);
// The frame asks for no size check around the work, yet its list has a Sizes entry. The hook
// answers it with DebugCheckSizes in debug mode, ahead of the length checks and the widening.
constexpr AttrFrame kWidenList = MakeFrame(kWidenListChecks, GuardNoSizeCheck);
// Has no entry that needs a hook, so the range form uses the plain guard macro.
constexpr AttrFrame kWidenRange = MakeFrame(kWidenRangeChecks, GuardNoSizeCheck);

// The m + 1 int offsets widened into work; nothing is read, and null comes back, for m <= 0.
const long long* WidenOffsets(TvoVector<long long>& work, int m, const int* begin) {
    // Has to come before any access to begin, which may be null when there are no vectors. The
    // 64-bit call then receives null offsets together with a length of 0.
    if (m <= 0) return nullptr;
    // The cast comes before the addition, so that m + 1 is formed in std::size_t and not in int.
    work.resize(static_cast<std::size_t>(m) + 1);
    // The bound is inclusive, as the last offset marks the end of the last vector. An int k could
    // never get past m = INT_MAX, which is why the list form checks BelowIntMax first.
    for (int k = 0; k <= m; ++k) work[k] = begin[k];
    // Points into work and holds only until work is resized. Both callers pass it straight to a
    // 64-bit writer, which uses workfromto_ but leaves workbeg64_ alone.
    return work.data();
}

// Replacing listed rows or columns; the column form's optional per-vector counts come from the
// offsets here.
void ReplaceRows(Matrix& a, int n, const int* which, const long long* begin, const int* idx,
                 const double* val) {
    a.ApiSetConsIdx(n, which, begin, idx, val);
}
void ReplaceColumns(Matrix& a, int n, const int* which, const long long* begin, const int* idx,
                    const double* val) {
    // The extra last argument is hidden here so that both functions have the same parameters and
    // the writer macro can call either one as Replace.
    a.ApiSetVarsIdx(n, which, begin, idx, val, nullptr);
}

}  // namespace

void Model::SetAIJ(int i, int j, double v) {
    // Takes the address of the parameter, which is valid for as long as the call record is.
    const AttrCall call = OneElement(numcons_, i, numvars_, j, &v);
    TVO_ATTR_GUARD(kElement, call, [&] { a_.ApiSetIJ(i, j, v, true); });
}

// The writers of one family: count its items, other the items of the other family.
#define TVO_MATRIX_WRITERS(Fam, count, other, ApiVec, Replace)                                             \
    void Model::SetA##Fam##I(int i, int nz, const int* idx, const double* val) {                           \
        const AttrCall call = OneVector(count, i, nz, idx, val);                                           \
        const long long single[2] = {0, nz};                                                               \
        auto own = [&](AttrCheck, bool debug) { CheckSparse(debug, 1, single, idx, val, other, true); };   \
        TVO_ATTR_GUARD_HOOK(kVector, call, own, [&] { a_.ApiVec(i, nz, idx, val); });                      \
    }                                                                                                      \
    void Model::SetA##Fam##Idx64(int n, const int* which, const long long* begin, const int* idx,          \
                                 const double* val) {                                                      \
        const AttrCall call = ListedItems(count, n, which, nullptr).WithVectors(begin, idx, val);          \
        auto own = [&](AttrCheck check, bool debug) {                                                      \
            if (check == AttrCheck::ListOnce) {                                                            \
                CheckIdxList(n, which, count, true);                                                       \
            } else {                                                                                       \
                CheckSparse(debug, n, begin, idx, val, other, true);                                       \
            }                                                                                              \
        };                                                                                                 \
        TVO_ATTR_GUARD_HOOK(kVecsList, call, own, [&] { Replace(a_, n, which, begin, idx, val); });        \
    }                                                                                                      \
    void Model::SetA##Fam##Idx(int n, const int* which, const int* begin, const int* idx,                  \
                               const double* val) {                                                        \
        const AttrCall call = ListedItems(count, n, which, nullptr).WithVectors(begin, idx, val);          \
        auto own = [&](AttrCheck, bool debug) {                                                            \
            if (debug) DebugCheckSizes();                                                                  \
        };                                                                                                 \
        TVO_ATTR_GUARD_HOOK(kWidenList, call, own, [&] {                                                   \
            SetA##Fam##Idx64(n, which, WidenOffsets(workbeg64_, n, begin), idx, val);                      \
        });                                                                                                \
    }                                                                                                      \
    void Model::SetA##Fam##FromTo64(int from, int to, const long long* begin, const int* idx,              \
                                    const double* val) {                                                   \
        const AttrCall call = RangeOfItems(count, from, to, nullptr).WithVectors(begin, idx, val);         \
        auto own = [&](AttrCheck, bool debug) {                                                            \
            CheckSparse(debug, to - from, begin, idx, val, other, true);                                   \
        };                                                                                                 \
        TVO_ATTR_GUARD_HOOK(kVecsRange, call, own, [&] {                                                   \
            const int n = to - from;                                                                       \
            workfromto_.resize(static_cast<std::size_t>(count));                                           \
            for (int t = 0; t < n; ++t) workfromto_[t] = from + t;                                         \
            const int* list = workfromto_.empty() ? nullptr : workfromto_.data();                          \
            Replace(a_, n, list, begin, idx, val);                                                         \
        });                                                                                                \
    }                                                                                                      \
    void Model::SetA##Fam##FromTo(int from, int to, const int* begin, const int* idx, const double* val) { \
        const AttrCall call = RangeOfItems(count, from, to, nullptr).WithVectors(begin, idx, val);         \
        TVO_ATTR_GUARD(kWidenRange, call, [&] {                                                            \
            SetA##Fam##FromTo64(from, to, WidenOffsets(workbeg64_, to - from, begin), idx, val);           \
        });                                                                                                \
    }

// For constraints, which is checked against numcons_ and the element indices against numvars_.
// SetAConsFromTo(4, 6, begin, ...) with begin = {0, 2, 5} widens the three offsets into
// workbeg64_, writes 4, 5 into workfromto_ and replaces both rows in one call: row 4 takes entries
// 0 and 1, row 5 takes entries 2 to 4. SetAConsI has no offsets, so it makes the pair {0, nz} to
// pass the same CheckSparse as a list of one.
TVO_MATRIX_WRITERS(Cons, numcons_, numvars_, ApiSetConI, ReplaceRows)
TVO_MATRIX_WRITERS(Vars, numvars_, numcons_, ApiSetVarI, ReplaceColumns)

#undef TVO_MATRIX_WRITERS

}  // namespace tvo

// Counting and reading the constraint matrix.
//
// Reading is not free of effects: a count over a non-empty selection applies every pending change,
// and a count or read of constraints (variables) leaves the storage row-wise (column-wise). Only
// GetAIJ and the whole-matrix count keep the orientation.
//
// The 32-bit forms are their 64-bit twins behind a narrowing: a count or begin offset beyond the
// int range is refused with 20 before anything is written (a read whose entries might not fit an
// int counts them first).
#include <climits>

#include "model/model.h"
#include "model/model_attraccess.h"
#include "model/modelguard.h"
#include "tools/argcheck.h"

namespace tvo {

namespace {

using C = AttrCheck;

// A whole-matrix count takes no index, list or range, so the destination pointer is the only
// argument left to test.
constexpr AttrCheck kTotalChecks[] = {C::OutPtr};
// Also applied once per item inside the 64-bit list and range counts, because those add up the
// results of the one-item form. That is how a bad entry in a list is still met by an index check
// of its own.
constexpr AttrCheck kCountOneChecks[] = {C::OutPtr, C::Index};
// The list length of a count is not tested: a negative length counts nothing.
constexpr AttrCheck kCountListChecks[] = {C::OutPtr, C::ListPtr, C::List};
// The range is tested before the loop from from up to, but not including, to. With from = 2 and to
// = 5 the items 2, 3 and 4 are counted; with from equal to to the loop does not run and the sum
// stays 0.
constexpr AttrCheck kCountRangeChecks[] = {C::OutPtr, C::Range};
// An element has two positions with separate limits: Index belongs to the constraint number i and
// Column to the variable number j.
constexpr AttrCheck kElementChecks[] = {C::OutPtr, C::Index, C::Column};
// The idx and val arrays are left out on purpose: either may be null when the vector turns out to
// be empty. The reader tests them itself, after it has counted the entries.
constexpr AttrCheck kVectorChecks[] = {C::OutPtr, C::Index};
// The begin array always receives n + 1 offsets, so a negative n is refused.
constexpr AttrCheck kVecsListChecks[] = {C::ListPtr, C::BeginPtr,    C::IdxPtr,
                                         C::ValPtr,  C::NotNegative, C::List};
// There is no list pointer to test, since the reader builds the list from the range. Range stands
// where the list form has NotNegative and List.
constexpr AttrCheck kVecsRangeChecks[] = {C::BeginPtr, C::IdxPtr, C::ValPtr, C::Range};

// The 32-bit twins check their own arguments and leave the size checks to the 64-bit call.
constexpr AttrFrame kTotal64 = MakeFrame(kTotalChecks, GuardSizeAround);
// Used by GetANz alone, whose work is a call of GetANz64 under kTotal64.
constexpr AttrFrame kTotal32 = MakeFrame(kTotalChecks, GuardNoSizeCheck);
// The one-item count has a single frame and no 64-bit twin, because the entries of one vector are
// counted in an int. Sums over several items are where the wider type is needed.
constexpr AttrFrame kCountOne = MakeFrame(kCountOneChecks, GuardSizeAround);
// This guard encloses one more guard per listed item, as each item is counted through the public
// one-item method. An item listed twice is counted twice, so the list {3, 3} gives double the
// count of item 3.
constexpr AttrFrame kCountList64 = MakeFrame(kCountListChecks, GuardSizeAround);
constexpr AttrFrame kCountList32 = MakeFrame(kCountListChecks, GuardNoSizeCheck);
constexpr AttrFrame kCountRange64 = MakeFrame(kCountRangeChecks, GuardSizeAround);
// The int form repeats the range check on its own arguments before it calls the 64-bit form, which
// then checks the same range again.
constexpr AttrFrame kCountRange32 = MakeFrame(kCountRangeChecks, GuardNoSizeCheck);
// The element read has no narrowing step and so needs just this one frame.
constexpr AttrFrame kElement = MakeFrame(kElementChecks, GuardSizeAround);
// The one-vector reader does not hand this frame to the macro. It passes sizeChecks to Guard and
// calls RunAttrChecks itself, because the count and the null tests of idx and val must follow the
// listed checks within the same checking step.
constexpr AttrFrame kVector = MakeFrame(kVectorChecks, GuardSizeAround);
// The frame of the call that really reads several vectors: the int list form and both range forms
// end up in it.
constexpr AttrFrame kVecsList64 = MakeFrame(kVecsListChecks, GuardSizeAround);
// The offsets of an int list read go to workbeg64_ first. The caller's begin array is filled only
// after the 64-bit read has returned.
constexpr AttrFrame kVecsList32 = MakeFrame(kVecsListChecks, GuardNoSizeCheck);
// The work under this frame writes the numbers from .. to - 1 into workfromto_ and calls the list
// reader, so the generated list passes the list checks as well.
constexpr AttrFrame kVecsRange64 = MakeFrame(kVecsRangeChecks, GuardSizeAround);
// The outermost of three nested guards: the int range read calls the 64-bit range read, which
// calls the 64-bit list read. Each level uses a different scratch array or none, so an inner call
// does not overwrite what an outer one still needs.
constexpr AttrFrame kVecsRange32 = MakeFrame(kVecsRangeChecks, GuardNoSizeCheck);

// A count the int forms can hand back; 20 otherwise.
int NarrowCount(long long count) {
    // The test has to come before the cast, which would otherwise turn a large count into a
    // different int without notice. With a 32-bit int, 2147483647 passes and 2147483648 throws.
    // Just the upper end is tested, as a count is not negative.
    if (count > INT_MAX) TVO_THROW(TvoRetIndexLarge);
    return static_cast<int>(count);
}

// n vectors of at most other entries each can hold more entries than an int counts.
bool MayExceedInt(int n, int other) {
    // The cast widens n before the multiplication, which would overflow in int. For n = 50000 and
    // other = 50000 the product is 2500000000, so the caller counts first; for 1000 and 2000 it is
    // 2000000 and the extra count is skipped. True means only that the entries might not fit: a
    // sparse selection can still pass the count that follows. The bound also holds for repeated
    // list entries, since n counts entries and not distinct items.
    return static_cast<long long>(n) * other > INT_MAX;
}

// The n + 1 offsets of a read into the caller's int begin array; the last is the largest.
void NarrowOffsets(int n, const long long* wide, int* begin) {
    // Called for its throw; the returned value is not needed. Testing the last offset covers all
    // the others and happens before the loop writes to begin.
    NarrowCount(wide[n]);
    // The bound is inclusive, because offset n closes the last vector. For n = 3 and offsets {0,
    // 3, 3, 7}, vector 0 has entries 0 to 2, vector 1 is empty and vector 2 has entries 3 to 6.
    for (int k = 0; k <= n; ++k) begin[k] = static_cast<int>(wide[k]);
}

}  // namespace

// The total is asked of the matrix in one call, not summed over constraints or variables, which is
// why no orientation has to be chosen.
void Model::GetANz64(long long* nz) {
    // The zero and the null say that no items and no value array are involved. WithOut adds the
    // destination, which is what the OutPtr check looks at.
    const AttrCall call = AllItems(0, nullptr).WithOut(nz);
    // The write through nz belongs inside the lambda, so that it comes after the checks of the
    // frame and under the guard.
    TVO_ATTR_GUARD(kTotal64, call, [&] { *nz = a_.ApiGetNz(); });
}

// Takes the total from the 64-bit form, so the two cannot disagree on any count that fits an int.
void Model::GetANz(int* nz) {
    const AttrCall call = AllItems(0, nullptr).WithOut(nz);
    TVO_ATTR_GUARD(kTotal32, call, [&] {
        // A local receives the wide total, so *nz is assigned only once the narrowing has
        // succeeded. For a total of 3000000000 NarrowCount throws and *nz keeps its former value.
        long long total = 0;
        // The nested call runs its own guard and checks, with the address of the local as
        // destination; the caller's pointer was the business of kTotal32.
        GetANz64(&total);
        *nz = NarrowCount(total);
    });
}

void Model::GetAIJ(int i, int j, double* v) {
    // Each limit stands before the index it applies to. Swapping the pairs would go unnoticed in a
    // square matrix, but with 3 constraints and 5 variables it would let i = 4 through and refuse
    // j = 4.
    const AttrCall call = OneElement(numcons_, i, numvars_, j, v);
    TVO_ATTR_GUARD(kElement, call, [&] { a_.ApiGetIJ(i, j, v); });
}

// The counts and reads of one family: count its items, other the items of the other family.
// A 32-bit read whose entries might not fit an int counts them first (applying every pending
// change), so that nothing is written when they do not fit.
#define TVO_MATRIX_READERS(Fam, count, other, ApiNz, ApiVec, ApiVecs)                                  \
    void Model::GetANz##Fam##I(int i, int* nz) {                                                       \
        const AttrCall call = OneItem(count, i, nz);                                                   \
        TVO_ATTR_GUARD(kCountOne, call, [&] { *nz = a_.ApiNz(i); });                                   \
    }                                                                                                  \
    void Model::GetANz##Fam##Idx64(int n, const int* which, long long* nz) {                           \
        const AttrCall call = ListedItems(count, n, which, nullptr).WithOut(nz);                       \
        TVO_ATTR_GUARD(kCountList64, call, [&] {                                                       \
            *nz = 0;                                                                                   \
            for (int k = 0; k < n; ++k) {                                                              \
                int c = 0;                                                                             \
                GetANz##Fam##I(which[k], &c);                                                          \
                *nz += c;                                                                              \
            }                                                                                          \
        });                                                                                            \
    }                                                                                                  \
    void Model::GetANz##Fam##Idx(int n, const int* which, int* nz) {                                   \
        const AttrCall call = ListedItems(count, n, which, nullptr).WithOut(nz);                       \
        TVO_ATTR_GUARD(kCountList32, call, [&] {                                                       \
            long long total = 0;                                                                       \
            GetANz##Fam##Idx64(n, which, &total);                                                      \
            *nz = NarrowCount(total);                                                                  \
        });                                                                                            \
    }                                                                                                  \
    void Model::GetANz##Fam##FromTo64(int from, int to, long long* nz) {                               \
        const AttrCall call = RangeOfItems(count, from, to, nullptr).WithOut(nz);                      \
        TVO_ATTR_GUARD(kCountRange64, call, [&] {                                                      \
            *nz = 0;                                                                                   \
            for (int t = from; t < to; ++t) {                                                          \
                int c = 0;                                                                             \
                GetANz##Fam##I(t, &c);                                                                 \
                *nz += c;                                                                              \
            }                                                                                          \
        });                                                                                            \
    }                                                                                                  \
    void Model::GetANz##Fam##FromTo(int from, int to, int* nz) {                                       \
        const AttrCall call = RangeOfItems(count, from, to, nullptr).WithOut(nz);                      \
        TVO_ATTR_GUARD(kCountRange32, call, [&] {                                                      \
            long long total = 0;                                                                       \
            GetANz##Fam##FromTo64(from, to, &total);                                                   \
            *nz = NarrowCount(total);                                                                  \
        });                                                                                            \
    }                                                                                                  \
    void Model::GetA##Fam##I(int i, int* nz, int* idx, double* val) {                                  \
        const AttrCall call = OneItem(count, i, nz);                                                   \
        Guard(                                                                                         \
            TVO_GUARD_SITE, kVector.sizeChecks,                                                        \
            [&](bool debug) {                                                                          \
                RunAttrChecks(kVector, call, debug);                                                   \
                /* Debug mode counts first, which applies every pending change; otherwise the count */ \
                /* only tells whether a null array would be written. */                                \
                if (debug || idx == nullptr || val == nullptr) {                                       \
                    GetANz##Fam##I(i, nz);                                                             \
                    if (*nz > 0) {                                                                     \
                        TvoDebugNULL(idx);                                                             \
                        TvoDebugNULL(val);                                                             \
                    }                                                                                  \
                }                                                                                      \
            },                                                                                         \
            [&] { a_.ApiVec(i, *nz, idx, val); });                                                     \
    }                                                                                                  \
    void Model::GetA##Fam##Idx64(int n, const int* which, long long* begin, int* idx, double* val) {   \
        const AttrCall call = ListedItems(count, n, which, nullptr).WithVectors(begin, idx, val);      \
        TVO_ATTR_GUARD(kVecsList64, call, [&] { a_.ApiVecs(n, which, begin, idx, val); });             \
    }                                                                                                  \
    void Model::GetA##Fam##Idx(int n, const int* which, int* begin, int* idx, double* val) {           \
        const AttrCall call = ListedItems(count, n, which, nullptr).WithVectors(begin, idx, val);      \
        TVO_ATTR_GUARD(kVecsList32, call, [&] {                                                        \
            if (MayExceedInt(n, other)) {                                                              \
                long long total = 0;                                                                   \
                GetANz##Fam##Idx64(n, which, &total);                                                  \
                NarrowCount(total);                                                                    \
            }                                                                                          \
            workbeg64_.resize(static_cast<std::size_t>(n) + 1);                                        \
            GetA##Fam##Idx64(n, which, workbeg64_.data(), idx, val);                                   \
            NarrowOffsets(n, workbeg64_.data(), begin);                                                \
        });                                                                                            \
    }                                                                                                  \
    void Model::GetA##Fam##FromTo64(int from, int to, long long* begin, int* idx, double* val) {       \
        const AttrCall call = RangeOfItems(count, from, to, nullptr).WithVectors(begin, idx, val);     \
        TVO_ATTR_GUARD(kVecsRange64, call, [&] {                                                       \
            const int n = to - from;                                                                   \
            workfromto_.resize(static_cast<std::size_t>(count));                                       \
            for (int t = 0; t < n; ++t) workfromto_[t] = from + t;                                     \
            GetA##Fam##Idx64(n, workfromto_.empty() ? nullptr : workfromto_.data(), begin, idx, val);  \
        });                                                                                            \
    }                                                                                                  \
    void Model::GetA##Fam##FromTo(int from, int to, int* begin, int* idx, double* val) {               \
        const AttrCall call = RangeOfItems(count, from, to, nullptr).WithVectors(begin, idx, val);     \
        TVO_ATTR_GUARD(kVecsRange32, call, [&] {                                                       \
            const int n = to - from;                                                                   \
            if (MayExceedInt(n, other)) {                                                              \
                long long total = 0;                                                                   \
                GetANz##Fam##FromTo64(from, to, &total);                                               \
                NarrowCount(total);                                                                    \
            }                                                                                          \
            workbeg64_.resize(static_cast<std::size_t>(n) + 1);                                        \
            GetA##Fam##FromTo64(from, to, workbeg64_.data(), idx, val);                                \
            NarrowOffsets(n, workbeg64_.data(), begin);                                                \
        });                                                                                            \
    }

// For constraints, numcons_ limits the item numbers and numvars_ the entries a vector can hold.
// GetAConsFromTo(2, 5, ...) counts first if 3 * numvars_ exceeds an int, makes room for 4 offsets
// in workbeg64_, writes 2, 3, 4 into workfromto_, reads through GetAConsIdx64 and narrows the
// offsets last. workfromto_ is sized for the whole family, so elements past the range are
// leftovers that n keeps out of use; it is empty only when the family is, and null is passed then.
// Both scratch arrays belong to the model, so their contents last only until the next call that
// uses them.
TVO_MATRIX_READERS(Cons, numcons_, numvars_, ApiGetConNz, ApiGetConI, ApiGetConsIdx)
TVO_MATRIX_READERS(Vars, numvars_, numcons_, ApiGetVarNz, ApiGetVarI, ApiGetVarsIdx)

#undef TVO_MATRIX_READERS

}  // namespace tvo

// Callback queries: the worker's global and node bounds and the node LP's permutations.
//
// Items of the worker problem: constraint i is item i, variable j is item m + j.
#include <cmath>
#include <cstddef>

#include "branchselect/branch.h"
#include "model/callbackquery.h"
#include "rowcol/rowcoldata.h"
#include "tools/argcheck.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// What the branching step reads back after a bound change: no children, the node goes on.
constexpr int kBranchResultBoundsChanged = 10;

}  // namespace

// Shared by SetBounds and AddCut, and run whatever DebugScans says, because two values cost almost
// nothing to test. A key without a lower bound lets a NaN lo through.
void CallbackQuery::RequireOfferedBounds(TvoBoundKey key, double lo, double up) {
    const char k = static_cast<char>(key);
    if ((HasLoBound(k) && std::isnan(lo)) || (HasUpBound(k) && std::isnan(up))) TVO_THROW(TvoRetNan);
}

// Common body of the four bound getters: vars picks the item family, global picks the worker's
// global or node table. Each array needs room for count entries, and null arrays are accepted when
// count is 0.
void CallbackQuery::GetBounds(bool vars, bool global, TvoBoundKey* keys, double* lo, double* up) {
    TreeWorker& w = Worker();
    const int count = vars ? w.GetNumVars() : w.GetNumCons();
    if (count > 0 && (keys == nullptr || lo == nullptr || up == nullptr)) TVO_THROW(TvoRetNullPtr);
    const RowColData& data = vars ? (global ? w.GetGlobalVars() : w.GetLocalVars())
                                  : (global ? w.GetGlobalCons() : w.GetLocalCons());
    // A table longer than count is accepted and only its first count items are copied. The test
    // stands before the loop, so a short table leaves the host's arrays untouched.
    if (data.n_ < count) TVO_THROW(TvoRetPosBug);
    for (int k = 0; k < count; ++k) {
        keys[k] = static_cast<TvoBoundKey>(data.GetKeys()[k]);
        lo[k] = data.GetLos()[k];
        up[k] = data.GetUps()[k];
    }
}

void CallbackQuery::GetGlobalBoundsCons(TvoBoundKey* keys, double* lo, double* up) {
    GetBounds(false, true, keys, lo, up);
}
void CallbackQuery::GetLocalBoundsCons(TvoBoundKey* keys, double* lo, double* up) {
    GetBounds(false, false, keys, lo, up);
}
void CallbackQuery::GetGlobalBoundsVars(TvoBoundKey* keys, double* lo, double* up) {
    GetBounds(true, true, keys, lo, up);
}
void CallbackQuery::GetLocalBoundsVars(TvoBoundKey* keys, double* lo, double* up) {
    GetBounds(true, false, keys, lo, up);
}

// Common body of the four bound setters. All checks come before the update, so a refused call
// changes no bound.
void CallbackQuery::SetBounds(bool vars, bool global, int k, TvoBoundKey key, double lo, double up) {
    TreeWorker& w = Worker();
    // Both the limit for constraint indices and the offset of the variables: with m = 3,
    // constraint 2 is item 2 and variable 2 is item 5. An unchecked constraint index 3 would hit
    // variable 0.
    const int m = w.GetNumCons();
    // Each index within its own family, so that no other item is reached.
    TvoDebugI(k, 0, vars ? w.GetNumVars() : m);
    TvoDebugI(key, TvoBndBegin, TvoBndEnd);
    RequireOfferedBounds(key, lo, up);
    const int item = vars ? m + k : k;
    char bndKey = static_cast<char>(key);
    // An update that changes nothing leaves branchResult alone. After one that does, at a
    // branching decision, the nonzero result makes a later SetBranchVar in the same callback
    // return without effect.
    const bool changed = global ? w.UpdateGlobalBnd(item, bndKey, lo, up, true)
                                : w.UpdateLocalBnd(item, bndKey, lo, up, false, true, true, true, true);
    // A prune request in the same call keeps its result.
    if (changed && h_.branch != nullptr && h_.branchResult != BranchRetInfeasible)
        h_.branchResult = kBranchResultBoundsChanged;
}

void CallbackQuery::SetGlobalBoundsConsI(int i, TvoBoundKey key, double lo, double up) {
    SetBounds(false, true, i, key, lo, up);
}
void CallbackQuery::SetLocalBoundsConsI(int i, TvoBoundKey key, double lo, double up) {
    SetBounds(false, false, i, key, lo, up);
}
void CallbackQuery::SetGlobalBoundsVarsI(int j, TvoBoundKey key, double lo, double up) {
    SetBounds(true, true, j, key, lo, up);
}
void CallbackQuery::SetLocalBoundsVarsI(int j, TvoBoundKey key, double lo, double up) {
    SetBounds(true, false, j, key, lo, up);
}

void CallbackQuery::GetNodeLpPermCons(int* perm) {
    TreeWorker& w = Worker();
    const int count = w.GetNumConsLp();
    if (count > 0 && perm == nullptr) TVO_THROW(TvoRetNullPtr);
    const TvoVector<int>& rows = w.GetLpPermCons();
    // Problem rows come first in the node LP and cut rows after them. With 5 LP rows of which 3
    // are no cuts, perm receives rows[0], rows[1], rows[2], -1, -1.
    const int fromProblem = w.GetNumConsLpNoCuts();
    // Only the problem rows are looked up, so rows may be shorter than count.
    if (static_cast<std::size_t>(fromProblem) > rows.size()) TVO_THROW(TvoRetPosBug);
    for (int k = 0; k < count; ++k) perm[k] = k < fromProblem ? rows[static_cast<std::size_t>(k)] : -1;
}

void CallbackQuery::GetNodeLpPermVars(int* perm) {
    TreeWorker& w = Worker();
    const int count = w.GetNumVarsLp();
    if (count > 0 && perm == nullptr) TVO_THROW(TvoRetNullPtr);
    const TvoVector<int>& cols = w.GetLpPermVars();
    // Unlike the rows, every LP column is looked up, so the permutation must cover the full count.
    if (static_cast<std::size_t>(count) > cols.size()) TVO_THROW(TvoRetPosBug);
    for (int k = 0; k < count; ++k) perm[k] = cols[static_cast<std::size_t>(k)];
}

}  // namespace tvo

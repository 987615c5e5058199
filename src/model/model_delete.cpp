// Deleting constraints and variables.
//
// A deletion removes the items from every store of their family (data, matrix, solution, pool,
// names and, for variables, the set matrix) and renumbers the rest. Counts, indices and ranges
// are checked in every mode, and a list naming an item twice is refused (22) before anything is
// deleted: the stores would not agree on how many items it removes.
#include "model/model.h"
#include "model/modelguard.h"
#include "tools/argcheck.h"

namespace tvo {

namespace {

// The indices from .. to - 1 in the first to - from entries of list, sized to count; null when
// the list is empty.
const int* RangeList(TvoVector<int>& list, int count, int from, int to) {
    list.resize(count);
    for (int t = 0; t < to - from; ++t) list[t] = from + t;
    return list.empty() ? nullptr : list.data();
}

}  // namespace

void Model::DelCons(int num) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugI(num, 0, numcons_ + 1); },
        [&] {
            consdata_.Delete(num);
            a_.ApiDeleteCons(num);
            sol_.DeleteCons(num);
            solpool_.DeleteCons(num);
            consnames_.Delete(num);
            numcons_ -= num;
            ++structstamp_;
        });
}

void Model::DelVars(int num) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugI(num, 0, numvars_ + 1); },
        [&] {
            varsdata_.Delete(num);
            a_.ApiDeleteVars(num);
            if (numsos_ > 0) sosmat_->ApiDeleteVars(num);
            sol_.DeleteVars(num);
            solpool_.DeleteVars(num);
            varsnames_.Delete(num);
            numvars_ -= num;
            ++structstamp_;
        });
}

void Model::DelConsI(int i) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugI(i, 0, numcons_); },
        [&] { DelConsIdx(1, &i); });
}

void Model::DelVarsI(int j) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugI(j, 0, numvars_); },
        [&] { DelVarsIdx(1, &j); });
}

void Model::DelConsIdx(int num, const int* idx) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            if (num > 0) TvoDebugNULL(idx);
            TvoDebugMinI(num, 0);
            CheckIdxList(num, idx, numcons_, true);
        },
        [&] {
            // Deleting names by list needs the lookup index; two equal names refuse the call here,
            // before any store has changed.
            consnames_.SwitchToMaps();
            consdata_.DeleteIdx(num, idx);
            a_.ApiDeleteConsIdx(num, idx);
            sol_.DeleteConsIdx(num, idx);
            solpool_.DeleteConsIdx(num, idx);
            consnames_.DeleteIdx(num, idx);
            numcons_ -= num;
            ++structstamp_;
        });
}

void Model::DelVarsIdx(int num, const int* idx) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            if (num > 0) TvoDebugNULL(idx);
            TvoDebugMinI(num, 0);
            CheckIdxList(num, idx, numvars_, true);
        },
        [&] {
            varsnames_.SwitchToMaps();
            varsdata_.DeleteIdx(num, idx);
            a_.ApiDeleteVarsIdx(num, idx);
            if (numsos_ > 0) sosmat_->ApiDeleteVarsIdx(num, idx);
            sol_.DeleteVarsIdx(num, idx);
            solpool_.DeleteVarsIdx(num, idx);
            varsnames_.DeleteIdx(num, idx);
            numvars_ -= num;
            ++structstamp_;
        });
}

void Model::DelConsFromTo(int from, int to) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugFromTo(from, to, 0, numcons_ + 1); },
        [&] {
            consdata_.DeleteFromTo(from, to);
            a_.ApiDeleteConsIdx(to - from, RangeList(workfromto_, numcons_, from, to));
            sol_.DeleteConsFromTo(from, to);
            solpool_.DeleteConsFromTo(from, to);
            consnames_.DeleteFromTo(from, to);
            numcons_ -= to - from;
            ++structstamp_;
        });
}

void Model::DelVarsFromTo(int from, int to) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround, [&](bool) { TvoDebugFromTo(from, to, 0, numvars_ + 1); },
        [&] {
            varsdata_.DeleteFromTo(from, to);
            const int* list = RangeList(workfromto_, numvars_, from, to);
            a_.ApiDeleteVarsIdx(to - from, list);
            if (numsos_ > 0) sosmat_->ApiDeleteVarsIdx(to - from, list);
            sol_.DeleteVarsFromTo(from, to);
            solpool_.DeleteVarsFromTo(from, to);
            varsnames_.DeleteFromTo(from, to);
            numvars_ -= to - from;
            ++structstamp_;
        });
}

}  // namespace tvo

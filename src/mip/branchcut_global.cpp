// The driver's global types and bounds as its own propagation hands them back: the driver's
// constraint and variable copies take them, the tree passes every real change on to the workers,
// and a fixing may become permanent in the logic store.
#include "mip/branchcut.h"
#include "mip/logics.h"
#include "rowcol/rowcoldata.h"
#include "tools/exc.h"
#include "tree/tree.h"
#include "tree/treeworker_items.h"

namespace tvo {

namespace {

// NaN counts as a change.
bool Differs(double a, double b) {
    return !(a == b);
}

// Item k of data (tree index item) takes type; the tree hears of a changed type only.
void SetItemType(RowColData& data, Tree& tree, int item, int k, char type) {
    const char old = data.GetTypes()[k];
    data.GetTypesRW()[k] = type;
    if (old != type) tree.AddGlobalBnd(item, type, data.GetKeys()[k], data.GetLos()[k], data.GetUps()[k]);
}

// Item k of data (tree and logic index item) takes key and bounds; the tree hears of a real
// change, the logic store of a new permanent fixing when asked.
void SetItemBnd(RowColData& data, Tree& tree, Logics& logics, int item, int k, char key, bool permanentFix,
                double lo, double up) {
    const char oldKey = data.GetKeys()[k];
    const bool changed = oldKey != key || Differs(data.GetLos()[k], lo) || Differs(data.GetUps()[k], up);
    WriteItemBounds(data, k, key, lo, up);
    const char type = data.GetTypes()[k];
    if (changed) tree.AddGlobalBnd(item, type, key, lo, up);
    if (permanentFix && oldKey != TvoBndFx && key == TvoBndFx)
        logics.PermanentFix(item, type == TvoVarTypeBin, false, true, true, lo);
}

}  // namespace

void BranchCut::SetGlobalSlackType(int i, char type) {
    TVO_TRY {
        if (i < 0 || i >= numCons_) TVO_THROW(TvoRetPosBug);
        SetItemType(*consCopy_, *tree_, i, i, type);
    }
    TVO_CATCH
}

void BranchCut::SetGlobalOrgType(int j, char type) {
    TVO_TRY {
        if (j < 0 || j >= numVars_) TVO_THROW(TvoRetPosBug);
        SetItemType(*varsCopy_, *tree_, numCons_ + j, j, type);
    }
    TVO_CATCH
}

void BranchCut::SetGlobalSlackBnd(int i, char key, bool permanentFix, double lo, double up) {
    TVO_TRY {
        if (i < 0 || i >= numCons_) TVO_THROW(TvoRetPosBug);
        SetItemBnd(*consCopy_, *tree_, *logics_, i, i, key, permanentFix, lo, up);
    }
    TVO_CATCH
}

void BranchCut::SetGlobalOrgBnd(int j, char key, bool permanentFix, double lo, double up) {
    TVO_TRY {
        if (j < 0 || j >= numVars_) TVO_THROW(TvoRetPosBug);
        SetItemBnd(*varsCopy_, *tree_, *logics_, numCons_ + j, j, key, permanentFix, lo, up);
    }
    TVO_CATCH
}

}  // namespace tvo

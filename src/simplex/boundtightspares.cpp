// BoundTightSpares: kept tables for the bound-tightened mode's copies.
#include "simplex/boundtightspares.h"

#include "rowcol/rowcoldata.h"
#include "tools/exc.h"

namespace tvo {

BoundTightSpares::~BoundTightSpares() {
    delete kept_[Cons];
    delete kept_[Vars];
}

RowColData* BoundTightSpares::CopyOf(const RowColData& src, Side side) {
    TVO_TRY {
        RowColData* table = kept_[side];
        kept_[side] = nullptr;
        // The copy constructor takes the source's context and class; a kept table on another
        // one would account its storage elsewhere.
        if (table != nullptr &&
            (&table->GetTools() != &src.GetTools() || table->GetStat() != src.GetStat())) {
            delete table;
            table = nullptr;
        }
        if (table == nullptr) return new RowColData(src);
        try {
            table->AssignWithDerived(src);
        } catch (...) {
            delete table;
            throw;
        }
        return table;
    }
    TVO_CATCH
}

void BoundTightSpares::GiveBack(RowColData* table, Side side) noexcept {
    if (table == nullptr) return;
    if (kept_[side] != nullptr && kept_[side] != table) delete kept_[side];
    kept_[side] = table;
}

}  // namespace tvo

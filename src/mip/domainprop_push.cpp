// Domain propagation: writing the recorded changes into a pair of constraint and variable tables
// (tight mode hands over to the model's own tables this way).
#include <algorithm>

#include "mip/domainpropagation.h"
#include "smartptr/smartptr.h"

namespace tvo {

void DomainPropagation::PushToTable(bool rows, RowColData& table, int& n, int* out) {
    const IntVector& listed = rows ? chgCons_ : chgVars_;
    if (listed.size_ == 0) return;
    SmartPtrPool<int> copy(tools_, rows ? 0 : 1, __FILE__, __LINE__);
    const int count = listed.size_;
    std::copy(listed.items_, listed.items_ + count, copy.GetPtr());
    const RowColData& work = rows ? cons_ : vars_;
    for (int t = 0; t < count; ++t) {
        const int k = copy.GetPtr()[t];
        bool reported = false;
        if (work.GetTypes()[k] != table.GetTypes()[k]) {
            table.GetTypesRW()[k] = work.GetTypes()[k];
            out[n++] = k;
            reported = true;
        }
        if (!BoundsDiffer(work, table, k)) continue;
        table.SetKeyI(k, work.GetKeys()[k]);
        table.SetLoI(k, work.GetLos()[k]);
        table.SetUpI(k, work.GetUps()[k]);
        if (!reported) out[n++] = k;
    }
}

void DomainPropagation::UpdateActivity(RowColData& cons, RowColData& vars, int* nCons, int* consIdx,
                                       int* nVars, int* varsIdx) {
    *nCons = 0;
    *nVars = 0;
    PushToTable(true, cons, *nCons, consIdx);
    PushToTable(false, vars, *nVars, varsIdx);
}

}  // namespace tvo

// Domain propagation: putting the attached data back for every item changed with recording on.
#include <algorithm>

#include "mip/domainpropagation.h"
#include "smartptr/smartptr.h"

namespace tvo {

void DomainPropagation::RevertActivity(bool updateDual) {
    // Walk copies: the updates run with recording off, so the lists stay as they are anyway.
    for (int side = 0; side < 2; ++side) {
        const IntVector& recorded = side == 0 ? chgCons_ : chgVars_;
        if (recorded.size_ == 0) continue;
        SmartPtrPool<int> copy(tools_, side, __FILE__, __LINE__);
        int* items = copy.GetPtr();
        const int count = recorded.size_;
        std::copy(recorded.items_, recorded.items_ + count, items);
        const RowColData& local = side == 0 ? cons_ : vars_;
        const RowColData& attached = side == 0 ? *consRef_ : *varsRef_;
        const int base = side == 0 ? 0 : numCons_;
        for (int t = 0; t < count; ++t) {
            const int k = items[t];
            if (!BoundsDiffer(local, attached, k)) continue;
            UpdatePrimalBounds(base + k, local.GetKeys()[k], local.GetLos()[k], local.GetUps()[k],
                               attached.GetKeys()[k], attached.GetLos()[k], attached.GetUps()[k], false,
                               updateDual);
        }
    }
    for (int t = 0; t < savedVarsTypes_.size_; ++t) {
        const int j = savedVarsTypes_.items_[t].idx;
        UpdatePrimalTypesOrg(j, vars_.GetTypes()[j], savedVarsTypes_.items_[t].val, false);
    }
}

}  // namespace tvo

// Tree worker: taking over the root worker's node-LP state and cuts, and merging the logic other
// workers found into the global logic store.
#include "mip/logics.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tree/treeworker.h"

namespace tvo {

void TreeWorker::UpdateFromRoot(TreeWorker& root) {
    TVO_TRY {
        if (root.workerIdx_ == workerIdx_) return;
        nodeLpSol_->Copy(*root.nodeLpSol_, false);
        lpSol_->Copy(*root.lpSol_, false);
        const std::size_t items = static_cast<std::size_t>(numCons_ + numVars_);
        if (root.shufflePerm_.size() < items || shufflePerm_.size() < items) TVO_THROW(TvoRetPosBug);
        for (std::size_t k = 0; k < items; ++k) shufflePerm_[k] = root.shufflePerm_[k];
        for (const auto& entry : root.activeCuts_) {
            const std::uint64_t id = entry.first;
            if (activeCuts_.count(id) != 0) continue;
            if (inactiveCuts_.count(id) == 0) TVO_THROW(TvoRetPosBug);
            CutsActivate(id, false);
        }
        DoLocalCompress();
    }
    TVO_CATCH
}

void TreeWorker::AppendLogics(Logics& cached) {
    TVO_TRY {
        // Globally fixed columns reach the store through the global bound updates, not here.
        cached.FixFromBounds(*localCons_, *localVars_, false);
        globalLogics_->Append(cached, nullptr, nullptr);
    }
    TVO_CATCH
}

}  // namespace tvo

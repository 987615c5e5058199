// MipTransform: removing the appended rows and columns and restoring the branch weights.
#include <algorithm>

#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "transform/miptransform.h"

namespace tvo {

void MipTransform::UndoSosSets() {
    TVO_TRY {
        const int r = static_cast<int>(addedCons_.size());
        const int c = static_cast<int>(addedVars_.size());
        if (r + c < 1) return;
        CheckSizes(true);
        curNumCons_ -= r;
        curNumVars_ -= c;
        curConsData_->Delete(r);
        curVarsData_->Delete(c);
        curMatrixCols_->ApiDeleteVars(c);
        curMatrixCols_->ApiDeleteCons(r);
        // The companion's columns are the problem's rows, its rows the problem's columns.
        curMatrixRows_->ApiDeleteVars(r);
        curMatrixRows_->ApiDeleteCons(c);
        // Deleting positions regroups the storage; both matrices go back to column order.
        for (Matrix* a : {curMatrixCols_, curMatrixRows_}) {
            a->ApiApplyCache();
            if (!a->IsColOrder()) a->ApiSetColumnOrder();
        }
        if (curSol_ != nullptr) {
            curSol_->DeleteCons(r);
            curSol_->DeleteVars(c);
        }
        if (curSolPool_ != nullptr) {
            curSolPool_->DeleteCons(r);
            curSolPool_->DeleteVars(c);
        }
        curTools_->GetMem()->SetSize(static_cast<unsigned long>(curNumCons_),
                                     static_cast<unsigned long>(curNumVars_),
                                     static_cast<unsigned long>(curNumCons_ + curNumVars_));
        CheckSizes(false);
    }
    TVO_CATCH
}

void MipTransform::UndoReformulate() {
    TVO_TRY {
        // The appended items are removed by count, so a second undo would cut the given problem.
        if (undone_) return;
        UndoSosSets();
        undone_ = true;
        double* consWeights = curConsData_->GetBranchWeightsRW();
        double* varsWeights = curVarsData_->GetBranchWeightsRW();
        const int rows = std::min(curNumCons_, static_cast<int>(savedConsBranchWeights_.size()));
        const int cols = std::min(curNumVars_, static_cast<int>(savedVarsBranchWeights_.size()));
        for (int i = 0; i < rows; ++i) consWeights[i] = savedConsBranchWeights_[i];
        for (int j = 0; j < cols; ++j) varsWeights[j] = savedVarsBranchWeights_[j];
    }
    TVO_CATCH
}

}  // namespace tvo

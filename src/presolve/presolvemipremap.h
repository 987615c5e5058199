// Renumbering of the MIP statistics and the logic store when the compression drops or restores
// rows and columns: new objects at the new sizes, the old ones merged in through an index map over
// rows then columns, then installed in place of the old ones. Written against the store's class as
// the presolve object saw it installed.
#ifndef TVO_PRESOLVE_PRESOLVEMIPREMAP_H
#define TVO_PRESOLVE_PRESOLVEMIPREMAP_H

#include <memory>

#include "branchselect/branchlog.h"
#include "mip/inference.h"
#include "mip/pseudocost.h"
#include "presolve/internpresolve.h"
#include "tools/exc.h"

namespace tvo {

template <class L>
void RemapMipObjects(InternPresolve& presolve, MipRemapStep step, const int* map, int numCons, int numVars) {
    TVO_TRY {
        L* old = presolve.GetLogics();
        if (old == nullptr) return;
        if (step == MipRemapStep::CheckDebugSol) {
            if (presolve.GetDebugSol() != nullptr) old->DebugSol(*presolve.GetDebugSol());
            return;
        }
        // The presolve object holds all four with the store.
        if (presolve.GetPseudoCost() == nullptr || presolve.GetInference() == nullptr ||
            presolve.GetBranchLog() == nullptr)
            TVO_THROW(TvoRetPosBug);
        Tools& tools = *presolve.tools_;
        std::unique_ptr<PseudoCost> pseudoCost(new PseudoCost(tools, numCons, numVars));
        std::unique_ptr<Inference> inference(new Inference(tools, numCons, numVars));
        std::unique_ptr<BranchLog> branchLog(new BranchLog(tools, numCons, numVars));
        std::unique_ptr<L> logics(new L(&tools, numCons, numVars));
        pseudoCost->UpdatePseudoCostIdx(*presolve.GetPseudoCost(), map);
        inference->UpdateInferenceIdx(*presolve.GetInference(), map);
        branchLog->UpdateBranchLogIdx(*presolve.GetBranchLog(), map);
        logics->Append(*old, map, map);
        if (step == MipRemapStep::Compress) logics->FixFromBounds(*presolve.cons_, *presolve.vars_, false);
        presolve.ReplacePseudoCost(pseudoCost.release());
        presolve.ReplaceInference(inference.release());
        presolve.ReplaceBranchLog(branchLog.release());
        presolve.ReplaceLogics(logics.release());
    }
    TVO_CATCH
}

template <class L>
void LogicsPermanentFix(InternPresolve& presolve, int literal, bool binary, double value) {
    TVO_TRY {
        L* logics = presolve.GetLogics();
        if (logics != nullptr) logics->PermanentFix(literal, binary, 1, false, false, value);
    }
    TVO_CATCH
}

template <class L>
void LogicsDelVar(InternPresolve& presolve, int literal, bool binary) {
    TVO_TRY {
        L* logics = presolve.GetLogics();
        if (logics == nullptr) return;
        logics->DelVar(literal, binary);
        logics->DelVarGraphs(literal);
    }
    TVO_CATCH
}

}  // namespace tvo

#endif  // TVO_PRESOLVE_PRESOLVEMIPREMAP_H

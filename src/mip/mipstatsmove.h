// The one rule by which branching statistics travel between the stages of a MIP solve: the target
// merges the source over the same indices (no map) and the source is then reset.
#ifndef TVO_MIP_MIPSTATSMOVE_H
#define TVO_MIP_MIPSTATSMOVE_H

#include "branchselect/branchlog.h"
#include "mip/inference.h"
#include "mip/logics.h"
#include "mip/pseudocost.h"

namespace tvo {

inline void MoveStats(PseudoCost& to, PseudoCost& from) {
    to.UpdatePseudoCostIdx(from, nullptr);
    from.ResetLazy();
}
inline void MoveStats(Inference& to, Inference& from) {
    to.UpdateInferenceIdx(from, nullptr);
    from.ResetLazy();
}
inline void MoveStats(BranchLog& to, BranchLog& from) {
    to.UpdateBranchLogIdx(from, nullptr);
    from.ResetLazy();
}
// A logic store moves by appending (no maps) and clearing the source.
inline void MoveStats(Logics& to, Logics& from) {
    to.Append(from, nullptr, nullptr);
    from.Clear();
}

// The same with a target the presolve may not hold: nothing moves without one.
template <class T>
inline void MoveStatsIfHeld(T* to, T& from) {
    if (to != nullptr) MoveStats(*to, from);
}
template <class T>
inline void MoveStatsIfHeld(T& to, T* from) {
    if (from != nullptr) MoveStats(to, *from);
}

}  // namespace tvo

#endif  // TVO_MIP_MIPSTATSMOVE_H

// Which statistic slot feeds which MIP information item: shared by the driver's and the Mip's
// writers of the items, which differ only in where they take the slot values from.
#ifndef TVO_MIP_MIPINFOTABLES_H
#define TVO_MIP_MIPINFOTABLES_H

#include "tarvo.h"

namespace tvo {
namespace mipinfo {

// An integer item and its slot; withPrev: the driver adds the carried total of earlier runs.
struct IntItemSlot {
    TvoInfoInt item;
    int slot;
    bool withPrev;
};

// Every integer item written from a slot (the pool's size and best-found method are written apart).
inline constexpr IntItemSlot kMipIntItems[] = {
    {TvoInfoIntMipNodes, 65, false},
    {TvoInfoIntMipNodesLeaf, 66, false},
    {TvoInfoIntMipNodesSolved, 71, false},
    {TvoInfoIntMipNodesSolvedLP, 45, true},
    {TvoInfoIntMipNodesOpt, 50, true},
    {TvoInfoIntMipNodesInf, 49, true},
    {TvoInfoIntMipNodesCutOff, 48, true},
    {TvoInfoIntMipNodesNumerical, 51, true},
    {TvoInfoIntMipTreeMaxDepth, 73, false},
    {TvoInfoIntMipTreeCurMaxDepth, 74, false},
    {TvoInfoIntMipSimIter, 41, true},
    {TvoInfoIntMipSimPumpIter, 47, true},
    {TvoInfoIntSimLexIter, 43, true},
    {TvoInfoIntMipRootSimIter, 2, false},
    {TvoInfoIntMipRootSimPumpIter, 6, false},
    {TvoInfoIntMipRootInitialNumInf, 7, false},
    {TvoInfoIntMipRootFinalNumInf, 8, false},
    {TvoInfoIntMipNumRootStrongFixes, 86, false},
    {TvoInfoIntMipNumRootStrongNewBnd, 87, false},
    {TvoInfoIntMipNumRootStrongTightBnd, 88, false},
    {TvoInfoIntMipNumRootDomFixes, 89, false},
    {TvoInfoIntMipNumRootDomNewBnd, 90, false},
    {TvoInfoIntMipNumRootDomTightBnd, 91, false},
    {TvoInfoIntMipNumRootRCFixes, 92, false},
    {TvoInfoIntMipNumRootRCNewBnd, 93, false},
    {TvoInfoIntMipNumRootRCTightBnd, 94, false},
    {TvoInfoIntMipNumStrongBranch, 95, false},
    {TvoInfoIntMipHeurSimIter, 54, true},
    {TvoInfoIntMipHeurDivingSimIter, 55, true},
    {TvoInfoIntMipHeurSubMipping, 56, true},
    {TvoInfoIntMipHeurSubMippingSimIter, 57, true},
    {TvoInfoIntMipHeurSubMippingNodes, 58, true},
    {TvoInfoIntMipRootNumCuts, 11, false},
    {TvoInfoIntMipRootCutUser, 12, false},
    {TvoInfoIntMipRootCutImpliedBound, 13, false},
    {TvoInfoIntMipRootCutImpliedSlackBound, 14, false},
    {TvoInfoIntMipRootCutGomory, 15, false},
    {TvoInfoIntMipRootCutGomoryFractional, 16, false},
    {TvoInfoIntMipRootCutMir, 17, false},
    {TvoInfoIntMipRootCutTwoMir, 18, false},
    {TvoInfoIntMipRootCutTightCoeff, 19, false},
    {TvoInfoIntMipRootCutKnapsackCoverCuts, 20, false},
    {TvoInfoIntMipRootCutClique, 21, false},
    {TvoInfoIntMipRootCutFlowCover, 22, false},
    {TvoInfoIntMipRootCutZeroHalf, 23, false},
    {TvoInfoIntMipRootCutDantzig, 24, false},
    {TvoInfoIntMipNodeNumCuts, 25, false},
    {TvoInfoIntMipNodeCutUser, 26, false},
    {TvoInfoIntMipNodeCutImpliedBound, 27, false},
    {TvoInfoIntMipNodeCutImpliedSlackBound, 28, false},
    {TvoInfoIntMipNodeCutGomory, 29, false},
    {TvoInfoIntMipNodeCutGomoryFractional, 30, false},
    {TvoInfoIntMipNodeCutMir, 31, false},
    {TvoInfoIntMipNodeCutTwoMir, 32, false},
    {TvoInfoIntMipNodeCutTightCoeff, 33, false},
    {TvoInfoIntMipNodeCutKnapsackCoverCuts, 34, false},
    {TvoInfoIntMipNodeCutClique, 35, false},
    {TvoInfoIntMipNodeCutFlowCover, 36, false},
    {TvoInfoIntMipNodeCutZeroHalf, 37, false},
    {TvoInfoIntMipNodeCutDantzig, 38, false},
    {TvoInfoIntMipNumStrongFixes, 77, true},
    {TvoInfoIntMipNumStrongNewBnd, 78, true},
    {TvoInfoIntMipNumStrongTightBnd, 79, true},
    {TvoInfoIntMipNumDomFixes, 80, true},
    {TvoInfoIntMipNumDomNewBnd, 81, true},
    {TvoInfoIntMipNumDomTightBnd, 82, true},
    {TvoInfoIntMipNumRCFixes, 83, true},
    {TvoInfoIntMipNumRCNewBnd, 84, true},
    {TvoInfoIntMipNumRCTightBnd, 85, true},
    {TvoInfoIntMipNumSol, 75, true},
    {TvoInfoIntMipIntFoundHeuristic, 64, true},
    {TvoInfoIntMipIntFoundBranch, 62, true},
    {TvoInfoIntMipIntFoundStrongBranch, 63, true},
    {TvoInfoIntMipSubMipCurrentLevel, 96, false},
};

// The MIP time items, each with its time slot (-1: a running clock of the log).
struct TimeItemSlot {
    TvoInfoDb item;
    int slot;
};

inline constexpr TimeItemSlot kTimeItemSlots[] = {
    {TvoInfoDbMipTime, -1},
    {TvoInfoDbMipBranchCutTime, -1},
    {TvoInfoDbMipLpTime, 0},
    {TvoInfoDbMipLpLexTime, 1},
    {TvoInfoDbMipBranchTime, 2},
    {TvoInfoDbMipTreeMoveTime, 3},
    {TvoInfoDbMipHeuristicTime, 4},
    {TvoInfoDbMipCutsTime, 5},
    {TvoInfoDbMipCutsOptTime, 6},
    {TvoInfoDbMipSelectNodeTime, 7},
    {TvoInfoDbMipSelectBasisTime, 8},
    {TvoInfoDbMipNodePresolveTime, 9},
    {TvoInfoDbMipNodeProbingTime, 10},
    {TvoInfoDbMipNodeCompressTime, 11},
    {TvoInfoDbMipSubMippingTime, 12},
    {TvoInfoDbMipHeuristicSubMipTime, 12},
};

// The time slot of a slot-backed time item; -1 for the clocks and for every other item.
inline int TimeSlotOf(TvoInfoDb item) {
    for (const TimeItemSlot& t : kTimeItemSlots)
        if (t.item == item) return t.slot;
    return -1;
}

// Whether item is one of the MIP time items.
inline bool IsTimeItem(TvoInfoDb item) {
    for (const TimeItemSlot& t : kTimeItemSlots)
        if (t.item == item) return true;
    return false;
}

}  // namespace mipinfo
}  // namespace tvo

#endif  // TVO_MIP_MIPINFOTABLES_H

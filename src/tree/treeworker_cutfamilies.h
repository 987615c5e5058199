// The stand-in point of the cut families of a generation round. When a stand-in is installed,
// TreeWorker::DoGenerateCuts calls it in place of each enabled family routine, with the family's
// position in the round (0 to 8), so that tests can steer the results. Install it only while no
// worker generates cuts; null (the default) calls the families themselves.
#ifndef TVO_TREE_TREEWORKER_CUTFAMILIES_H
#define TVO_TREE_TREEWORKER_CUTFAMILIES_H

#include "tree/treeworker.h"

namespace tvo {

using CutFamilyStandIn = CutRet (*)(int family, TreeWorker& worker, int pass, int maxRounds, int budget,
                                    int& added, int& bounds, void* user);

void SetCutFamilyStandIn(CutFamilyStandIn standIn, void* user);

}  // namespace tvo

#endif  // TVO_TREE_TREEWORKER_CUTFAMILIES_H

// The search a MIP solve runs on its branch-and-cut driver: the driver's own BranchAndCut. Tests
// replace it to script what a run leaves behind (stop codes, restart requests, failures) without a
// real search.
#ifndef TVO_MIP_MIP_SEARCHHOOK_H
#define TVO_MIP_MIP_SEARCHHOOK_H

namespace tvo {

class BranchCut;

typedef void (*MipSearch)(BranchCut& driver);

// Runs the search of a MIP solve on driver.
void RunMipSearch(BranchCut& driver);

// Test hook: the search of the solves that follow; null restores BranchCut::BranchAndCut.
void SetMipSearch(MipSearch search);

}  // namespace tvo

#endif  // TVO_MIP_MIP_SEARCHHOOK_H

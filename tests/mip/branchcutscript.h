// A scripted branch-and-cut run for the tests of the MIP solve that must not depend on a search.
#ifndef TVO_TESTS_MIP_BRANCHCUTSCRIPT_H
#define TVO_TESTS_MIP_BRANCHCUTSCRIPT_H

#include <functional>

namespace tvo {

class BranchCut;

struct BranchAndCutScript {
    int runs = 0;
    std::function<void(BranchCut&)> run;
};

// The script BranchCut::BranchAndCut follows in the test program.
BranchAndCutScript& CurrentBranchAndCutScript();

}  // namespace tvo

#endif  // TVO_TESTS_MIP_BRANCHCUTSCRIPT_H

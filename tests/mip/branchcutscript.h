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

// The script the MIP solves follow while a ScriptedSearch lives (nothing by default: a run that
// finds nothing).
BranchAndCutScript& CurrentBranchAndCutScript();

// Replaces the search of the MIP solves by the script for its lifetime, starting from an empty one.
class ScriptedSearch {
public:
    ScriptedSearch();
    ~ScriptedSearch();
    ScriptedSearch(const ScriptedSearch&) = delete;
    ScriptedSearch& operator=(const ScriptedSearch&) = delete;
};

}  // namespace tvo

#endif  // TVO_TESTS_MIP_BRANCHCUTSCRIPT_H

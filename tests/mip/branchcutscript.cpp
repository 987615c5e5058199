// The scripted search of the MIP solve tests.
#include "mip/branchcutscript.h"

#include "mip/mip_searchhook.h"

namespace tvo {

namespace {

// Routes the MIP search to one shared script: ScriptedSearch empties it and installs RunScript,
// which counts a run before calling the function if one is set; the destructor unhooks first, then
// empties the script again.
void RunScript(BranchCut& driver) {
    BranchAndCutScript& script = CurrentBranchAndCutScript();
    ++script.runs;
    if (script.run) script.run(driver);
}

}  // namespace

BranchAndCutScript& CurrentBranchAndCutScript() {
    static BranchAndCutScript script;
    return script;
}

ScriptedSearch::ScriptedSearch() {
    CurrentBranchAndCutScript() = BranchAndCutScript();
    SetMipSearch(&RunScript);
}

ScriptedSearch::~ScriptedSearch() {
    SetMipSearch(nullptr);
    CurrentBranchAndCutScript() = BranchAndCutScript();
}

}  // namespace tvo

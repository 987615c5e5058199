/*
 * Supplies bodies for member functions of TreeWorker and BranchCut that write down their arguments
 * and change no tree or problem. The setters and updates pass through Record, which turns a call
 * into one line of text, so a test can compare both the calls and their order. The queries return
 * fields the test has filled in beforehand. All of them find the recorder through one static
 * pointer, so a recorder must be alive whenever one of these functions runs.
 */
#include "searchrecording.h"

#include <sstream>

#include "mip/branchcut.h"
#include "tree/treeworker.h"

namespace tvo {

SearchRecorder* SearchRecorder::current = nullptr;

// The two permutations allocate from the memory manager of tools, which therefore has to outlive
// the recorder.
SearchRecorder::SearchRecorder(Tools& tools)
    : permCons(MemStl<int>(&tools.GetMem()->GetMemAlloc(), MemStatOther)),
      permVars(MemStl<int>(&tools.GetMem()->GetMemAlloc(), MemStatOther)) {
    current = this;
}

// Sets the pointer to null and does not bring back an earlier recorder, so use one at a time.
SearchRecorder::~SearchRecorder() {
    current = nullptr;
}

namespace {

// One line per call: the name, then every argument in order (keys, types and flags as numbers).
template <class... A>
void Record(const char* name, A... args) {
    // The unary plus promotes char and bool to int: type 'I' on slack 2 gives "stype 2 73".
    // Doubles print with the stream's default six significant digits, so closer values look alike.
    std::ostringstream line;
    line << name;
    ((line << ' ' << +args), ...);
    SearchRecorder::current->calls.push_back(line.str());
}

}  // namespace

bool TreeWorker::IsRootNode() const {
    return SearchRecorder::current->root;
}
int TreeWorker::GetNumCons() const {
    return SearchRecorder::current->numCons;
}
int TreeWorker::GetNumConsLpNoCuts() const {
    return SearchRecorder::current->numConsLpModel;
}
double TreeWorker::GetLpRowShift(int lpRow) const {
    // A row beyond shifts throws std::out_of_range, so a test has to give a shift for each row
    // that is queried.
    return SearchRecorder::current->shifts.at(static_cast<std::size_t>(lpRow));
}
const TvoVector<int>& TreeWorker::GetLpPermCons() const {
    return SearchRecorder::current->permCons;
}
const TvoVector<int>& TreeWorker::GetLpPermVars() const {
    return SearchRecorder::current->permVars;
}
void TreeWorker::SetLocalBnd(int idx, char key, double lo, double up, bool ignored, bool toPropagation,
                             bool updateLp, bool keepGlobal, bool syncLogics) {
    Record("local", idx, key, lo, up, ignored, toPropagation, updateLp, keepGlobal, syncLogics);
}
void TreeWorker::SetLocalType(int idx, char type, bool ignored, bool toPropagation, bool keepGlobal) {
    Record("ltype", idx, type, ignored, toPropagation, keepGlobal);
}
void TreeWorker::SetGlobalType(int idx, char type) {
    Record("gtype", idx, type);
}
bool TreeWorker::UpdateGlobalBnd(int idx, char key, double lo, double up, bool syncLogics) {
    Record("global", idx, key, lo, up, syncLogics);
    // Reports true whatever boundChanges says; that switch serves only the four one-sided updates.
    return true;
}
bool TreeWorker::UpdateGlobalLoBnd(int item, double& bound, bool syncLogics) {
    // The bound is logged as it comes in and is not written back through the reference.
    Record("glo", item, bound, syncLogics);
    return SearchRecorder::current->boundChanges;
}
bool TreeWorker::UpdateGlobalUpBnd(int item, double& bound, bool syncLogics) {
    Record("gup", item, bound, syncLogics);
    return SearchRecorder::current->boundChanges;
}
bool TreeWorker::UpdateLocalLoBnd(int item, double& bound, bool alsoGlobal, bool noEffect,
                                  bool updatePropagation, bool updateLogics) {
    Record("llo", item, bound, alsoGlobal, noEffect, updatePropagation, updateLogics);
    return SearchRecorder::current->boundChanges;
}
bool TreeWorker::UpdateLocalUpBnd(int item, double& bound, bool alsoGlobal, bool noEffect,
                                  bool updatePropagation, bool updateLogics) {
    Record("lup", item, bound, alsoGlobal, noEffect, updatePropagation, updateLogics);
    return SearchRecorder::current->boundChanges;
}

void BranchCut::SetGlobalSlackBnd(int i, char key, bool permanentFix, double lo, double up) {
    // The line follows the parameter order, so here the flag stands before the bounds, while in
    // the tree worker's lines the flags come last.
    Record("slack", i, key, permanentFix, lo, up);
}
void BranchCut::SetGlobalSlackType(int i, char type) {
    Record("stype", i, type);
}
void BranchCut::SetGlobalOrgBnd(int j, char key, bool permanentFix, double lo, double up) {
    Record("org", j, key, permanentFix, lo, up);
}
void BranchCut::SetGlobalOrgType(int j, char type) {
    Record("otype", j, type);
}

// The stand-in driver holds nothing to release.
BranchCut::~BranchCut() {}

}  // namespace tvo

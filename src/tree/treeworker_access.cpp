// Tree worker: plain accessors of identity, sizes, problem data, node LP, pools and scratch data.
#include <algorithm>
#include <cfloat>

#include "branchselect/branch.h"
#include "matrix/matrix.h"
#include "mip/domainpropagation.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/generation.h"
#include "tree/node.h"
#include "tree/tree.h"
#include "tree/treeworker.h"

namespace tvo {

// --- identity and links ---

Tools& TreeWorker::GetTools() {
    return *tools_;
}
int TreeWorker::GetLastResult() const {
    return lastResult_;
}
bool TreeWorker::IsInDive() const {
    return inDive_;
}
void TreeWorker::SetInDive(bool inDive) {
    inDive_ = inDive;
}
int TreeWorker::GetNumCons() const {
    return numCons_;
}
int TreeWorker::GetNumVars() const {
    return numVars_;
}
// Rows of the model plus the allowance for cuts, whatever number of cuts the node LP holds now: 10
// constraints and a maxCuts_ of 5 give 15. GetBasis sizes its weight vector with this same sum
// plus the variables. GetNumConsLp gives the current row count.
int TreeWorker::GetMaxRows() const {
    return numCons_ + maxCuts_;
}
// Cuts add rows and not columns, so there is no allowance here as in GetMaxRows.
int TreeWorker::GetMaxCols() const {
    return numVars_;
}
int TreeWorker::GetWorkerIdx() const {
    return workerIdx_;
}
void TreeWorker::SetWorkerIdx(int idx) {
    workerIdx_ = idx;
}
Tree* TreeWorker::GetTree() {
    return tree_;
}
// The node can be null, a case IsRootNode tests for; a caller that dereferences it must know that
// one is set.
const Node* TreeWorker::GetNode() const {
    return node_;
}
Node* TreeWorker::GetNodeRW() {
    return node_;
}
void TreeWorker::SetNode(Node* node) {
    node_ = node;
}
// Without a node the answer is false, because the null test comes before the call on the node.
bool TreeWorker::IsRootNode() const {
    return node_ != nullptr && node_->IsRoot();
}
// A separate flag from the one IsInDive returns. Setting one does not change the other, and
// AddGlobalBnd looks at inDive_ alone.
bool TreeWorker::IsDiving() {
    return diving_;
}
void TreeWorker::SetDiving(bool diving) {
    diving_ = diving;
}

// --- parameters, information items, host links ---

Param<int>& TreeWorker::GetIntParam() {
    return intParam_;
}
Param<double>& TreeWorker::GetDbParam() {
    return dbParam_;
}
Info<long long>& TreeWorker::GetIntInfo() {
    return intInfo_;
}
Info<double>& TreeWorker::GetDbInfo() {
    return dbInfo_;
}
OptimizeCallback TreeWorker::GetOptimizeCallback() {
    return optimizeCallback_;
}
void* TreeWorker::GetOptimizeCallbackUserData() {
    return optimizeCallbackUserData_;
}

// --- problem data ---

RowColData& TreeWorker::GetLocalCons() {
    return *localCons_;
}
RowColData& TreeWorker::GetLocalVars() {
    return *localVars_;
}
RowColData& TreeWorker::GetGlobalCons() {
    return *globalCons_;
}
RowColData& TreeWorker::GetGlobalVars() {
    return *globalVars_;
}
double TreeWorker::GetObjConst() const {
    return objConst_;
}
Matrix& TreeWorker::GetMatrixByCol() {
    return *matrixByCol_;
}
Matrix& TreeWorker::GetMatrixByRow() {
    return *matrixByRow_;
}

// Summed afresh from the local costs at each call, so it follows changes to them at the price of a
// pass over the variables. No root is taken: costs 3 and -4 give 25, not 5.
double TreeWorker::GetObjSquaredNorm() {
    const double* c = localVars_->GetObj();
    double s = 0.0;
    for (int j = 0; j < numVars_; ++j) s += c[j] * c[j];
    return s;
}

// Lower end of the range of bound values recorded for variable j; GetVarMaxBnd gives the upper
// end. The index is not checked.
double TreeWorker::GetVarMinBnd(int j) const {
    return varMinBnd_[static_cast<std::size_t>(j)];
}
double TreeWorker::GetVarMaxBnd(int j) const {
    return varMaxBnd_[static_cast<std::size_t>(j)];
}
double TreeWorker::GetConsMinBnd(int i) const {
    return rowMinBnd_[static_cast<std::size_t>(i)];
}
double TreeWorker::GetConsMaxBnd(int i) const {
    return rowMaxBnd_[static_cast<std::size_t>(i)];
}

// Widens the recorded range of variable j so that it contains v. The two tests are independent
// because the first value put into an empty record has to set both ends: 5 taken into a maximum of
// -DBL_MAX and a minimum of DBL_MAX leaves 5 in both.
void TreeWorker::RecordVarBnd(int j, double v) {
    const auto k = static_cast<std::size_t>(j);
    if (v > varMaxBnd_[k]) varMaxBnd_[k] = v;
    if (v < varMinBnd_[k]) varMinBnd_[k] = v;
}

// The same widening for constraint i, counted in the model's constraints and not in node LP rows.
void TreeWorker::RecordConsBnd(int i, double v) {
    const auto k = static_cast<std::size_t>(i);
    if (v > rowMaxBnd_[k]) rowMaxBnd_[k] = v;
    if (v < rowMinBnd_[k]) rowMinBnd_[k] = v;
}

namespace {

// The extremes of a record taken into the arrays max and min: its maximum, then its minimum,
// each only where it is set.
void RecordExtremes(int count, const double* recMax, const double* recMin, double* max, double* min) {
    // Each value is tried against both ends, so a record with only one end set still fills an
    // empty target completely. A target range of 2 to 6 that takes a record with maximum 9 and
    // minimum 4 becomes 2 to 9.
    auto record = [max, min](int k, double v) {
        if (v > max[k]) max[k] = v;
        if (v < min[k]) min[k] = v;
    };
    for (int k = 0; k < count; ++k) {
        // A maximum of -DBL_MAX means that nothing was recorded. It must be skipped, since record
        // would otherwise also pull the target's minimum down to -DBL_MAX; the test on the minimum
        // below guards the other end in the same way.
        if (recMax[k] > -DBL_MAX) record(k, recMax[k]);
        if (recMin[k] < DBL_MAX) record(k, recMin[k]);
    }
}

// The opposite direction: the worker's ranges are read and the outside record is widened. No test
// for unset ends is needed, because each end meets only its own kind and the unset values are
// neutral: max(-DBL_MAX, 7) is 7. Ranges 1 to 4 and 3 to 7 give 1 to 7.
void FoldExtremes(int count, const double* max, const double* min, double* recMax, double* recMin) {
    for (int k = 0; k < count; ++k) {
        recMax[k] = std::max(recMax[k], max[k]);
        recMin[k] = std::min(recMin[k], min[k]);
    }
}

}  // namespace

// The number is drawn from NextGeneration and not from a counter of this worker, and it is not
// stored here; the caller has to keep it.
long long TreeWorker::NewBndRecordsStamp() {
    return static_cast<long long>(NextGeneration());
}

void TreeWorker::RecordBnds(int m, const double* consMax, const double* consMin, int n, const double* varsMax,
                            const double* varsMin) {
    // Both counts are checked before either array is touched, so a refused record leaves the
    // worker's ranges as they were. Smaller counts are accepted, and entries beyond them stay
    // unchanged.
    if (m > numCons_ || n > numVars_) TVO_THROW(TvoRetPosBug);
    RecordExtremes(m, consMax, consMin, rowMaxBnd_.data(), rowMinBnd_.data());
    RecordExtremes(n, varsMax, varsMin, varMaxBnd_.data(), varMinBnd_.data());
}

void TreeWorker::FoldBndsInto(int m, double* consMax, double* consMin, int n, double* varsMax,
                              double* varsMin) const {
    // Counts above the model's sizes would read past the worker's arrays, so they are refused
    // before the outside record is changed.
    if (m > numCons_ || n > numVars_) TVO_THROW(TvoRetPosBug);
    FoldExtremes(m, rowMaxBnd_.data(), rowMinBnd_.data(), consMax, consMin);
    FoldExtremes(n, varMaxBnd_.data(), varMinBnd_.data(), varsMax, varsMin);
}

// --- node LP ---

int TreeWorker::GetNumConsLp() const {
    // Current rows of the node LP, its constraints plus its cuts. SaveBasis and LoadBasis walk the
    // basis head over this same count.
    return lpCons_ + numLpCuts_;
}
int TreeWorker::GetNumConsLpNoCuts() const {
    return lpCons_;
}
int TreeWorker::GetNumVarsLp() const {
    return lpVars_;
}
int TreeWorker::GetNumLpCuts() const {
    return numLpCuts_;
}
RowColData& TreeWorker::GetLpCons() {
    return *lpConsData_;
}
RowColData& TreeWorker::GetLpVars() {
    return *lpVarsData_;
}
Matrix& TreeWorker::GetLpMatrixByCol() {
    return *lpMatrixByCol_;
}
Matrix& TreeWorker::GetLpMatrixByRow() {
    return *lpMatrixByRow_;
}
double TreeWorker::GetLpObjConst() const {
    return lpObjConst_;
}
double TreeWorker::GetLpRowShift(int lpRow) const {
    return lpRowShift_[static_cast<std::size_t>(lpRow)];
}

// Uses the row-wise copy of the node LP matrix, where the entries of one row can be read in one
// pass. Stored entries 1, 2 and 2 give 9, and a row without entries gives 0.
double TreeWorker::GetLpRowSquaredNorm(int lpRow) {
    const Matrix& a = *lpMatrixByRow_;
    const double* val = a.GetVecVal(lpRow);
    double s = 0.0;
    for (int k = 0; k < a.GetVecLen(lpRow); ++k) s += val[k] * val[k];
    return s;
}

Sol<double>& TreeWorker::GetLpSol() {
    return *lpSol_;
}
Lu<double>& TreeWorker::GetLu() {
    return *lu_;
}
// Together with GetLpPermVars this is what the basis code uses to turn an item of the basis head
// into its slot in the weight vector.
const TvoVector<int>& TreeWorker::GetLpPermCons() const {
    return lpPermCons_;
}
const TvoVector<int>& TreeWorker::GetLpInvPermCons() const {
    return lpInvPermCons_;
}
const TvoVector<int>& TreeWorker::GetLpPermVars() const {
    return lpPermVars_;
}
const TvoVector<int>& TreeWorker::GetLpInvPermVars() const {
    return lpInvPermVars_;
}
const TvoVector<int>& TreeWorker::GetShufflePerm() const {
    return shufflePerm_;
}
const TvoVector<int>& TreeWorker::GetShuffleInvPerm() const {
    return shuffleInvPerm_;
}
bool TreeWorker::GetPrimValid() {
    return primValid_;
}
bool TreeWorker::GetDualValid() {
    return dualValid_;
}
// Saved and restored with the basis like the primal and dual flags, except that LoadBasis without
// the factor sets this one to false.
bool TreeWorker::GetLuValid() {
    return luValid_;
}
TvoVector<double>& TreeWorker::GetDualWeights() {
    return dualWeights_;
}

// --- solutions and pools ---

Sol<double>& TreeWorker::GetSolRootLp() {
    return *rootLpSol_;
}
// A different object from the one GetLpSol returns. LoadBasis overwrites lpSol_ and leaves the
// assignment of this one alone.
Sol<double>& TreeWorker::GetSolNodeLp() {
    return *nodeLpSol_;
}
SolutionPool& TreeWorker::GetSolutionPool() {
    return *ownPool_;
}
SolutionPool& TreeWorker::GetNodeSolPool() {
    return *nodeSolPool_;
}
SolutionPool& TreeWorker::GetInfeasibleSolutionPool() {
    return *infeasPool_;
}

// --- propagation, logic, branching ---

DomainPropagation& TreeWorker::GetDomainPropagation() {
    return *domainPropagation_;
}
const DomainPropagation& TreeWorker::GetDomainPropagation() const {
    return *domainPropagation_;
}
// The global set; the local and the new ones have their own accessors below.
Logics& TreeWorker::GetLogics() {
    return *globalLogics_;
}
Logics& TreeWorker::GetLocalLogics() {
    return *localLogics_;
}
Logics& TreeWorker::GetNewLogics() {
    return *newLogics_;
}
// Held apart from the object GetPseudoCost returns, so writing to one does not change the other.
// The same split holds for the inference and branch log pairs.
PseudoCost& TreeWorker::GetPseudoCostDiff() {
    return *pseudoCostDiff_;
}
Inference& TreeWorker::GetInferenceDiff() {
    return *inferenceDiff_;
}
BranchLog& TreeWorker::GetBranchLogDiff() {
    return *branchLogDiff_;
}
PseudoCost& TreeWorker::GetPseudoCost() {
    return *pseudoCost_;
}
Inference& TreeWorker::GetInference() {
    return *inference_;
}
BranchLog& TreeWorker::GetBranchLog() {
    return *branchLog_;
}
int TreeWorker::GetNumBranches() {
    return static_cast<int>(branchVars_->size());
}
// Valid for i from 0 to GetNumBranches() - 1, without a check here. The result is a reference, so
// changes reach the stored entry.
BranchVar& TreeWorker::GetBranch(int i) {
    return (*branchVars_)[static_cast<std::size_t>(i)];
}

// This and the next three methods pass their arguments on in the same order, with the second
// converted to double. They differ only in the method of branch_ they call.
double TreeWorker::GetBranchScoreDownDive(int a, int b, double c, double d, double e) {
    return branch_->GetBranchScoreDownDive(a, static_cast<double>(b), c, d, e);
}
double TreeWorker::GetBranchScoreUpDive(int a, int b, double c, double d, double e) {
    return branch_->GetBranchScoreUpDive(a, static_cast<double>(b), c, d, e);
}
double TreeWorker::GetBranchScoreDownDiveInf(int a, int b, double c, double d, double e) {
    return branch_->GetBranchScoreDownDiveInf(a, static_cast<double>(b), c, d, e);
}
double TreeWorker::GetBranchScoreUpDiveInf(int a, int b, double c, double d, double e) {
    return branch_->GetBranchScoreUpDiveInf(a, static_cast<double>(b), c, d, e);
}

// Scored against nodeLpSol_ and not lpSol_, so the solution behind GetSolNodeLp must be the one
// the caller wants judged.
double TreeWorker::GetTightRowScoreDown(int idx) {
    return domainPropagation_->GetTightRowScoreDown(idx, *nodeLpSol_);
}
double TreeWorker::GetTightRowScoreUp(int idx) {
    return domainPropagation_->GetTightRowScoreUp(idx, *nodeLpSol_);
}

// --- scratch vectors ---

TvoVector<int>& TreeWorker::GetFracVars() {
    // The scratch vectors are handed out by reference and not cleared here, so a caller may find
    // the contents left by an earlier use.
    return fracVars_;
}
TvoVector<int>& TreeWorker::GetFracBasisPos() {
    return fracBasisPos_;
}
TvoVector<double>& TreeWorker::GetFracValues() {
    return fracValues_;
}
TvoVector<double>& TreeWorker::GetFracWidths() {
    return fracWidths_;
}
TvoVector<double>& TreeWorker::GetFracScores() {
    return fracScores_;
}
TvoVector<int>& TreeWorker::GetScoreVars() {
    return scoreVars_;
}
TvoVector<long long>& TreeWorker::GetScoreCounts() {
    return scoreCounts_;
}
TvoVector<double>& TreeWorker::GetScoreValues() {
    return scoreValues_;
}

// --- cut sets read by others ---

CutPool& TreeWorker::GetCutPool() {
    return *globalCutPool_;
}
// Returns localCutPool_, while GetCutPool returns the global pool.
CutPool& TreeWorker::GetCutPoolUser() {
    return *localCutPool_;
}
// Counts the entries of validCuts_, not the size of either cut pool.
int TreeWorker::GetNumPoolCuts() {
    return static_cast<int>(validCuts_.size());
}
bool TreeWorker::IsCutActive(std::uint64_t id) const {
    return activeCuts_.count(id) != 0;
}
// Wider than IsCutActive: an id found only among the inactive cuts is known but not active.
bool TreeWorker::IsCutKnown(std::uint64_t id) const {
    return activeCuts_.count(id) != 0 || inactiveCuts_.count(id) != 0;
}
Sol<double>& TreeWorker::GetCutSol() {
    return *cutSol_;
}
TvoVector<std::uint64_t>& TreeWorker::GetLpCutIds() {
    return lpCutIds_;
}
// Reading does not empty the list. Whoever has taken the ids calls ClearNewGlobalCuts, or the same
// ids are found again next time; the user cuts have their own list and their own clear.
TvoVector<std::uint64_t>& TreeWorker::GetNewGlobalCuts() {
    return newGlobalCuts_;
}
TvoVector<std::uint64_t>& TreeWorker::GetNewGlobalUserCuts() {
    return newGlobalUserCuts_;
}
void TreeWorker::ClearNewGlobalCuts() {
    newGlobalCuts_.clear();
}
void TreeWorker::ClearNewGlobalUserCuts() {
    newGlobalUserCuts_.clear();
}

// --- global bound records of other workers, and the debug solution ---

void TreeWorker::AddGlobalBnd(TvoVector<TvoBoundSet>& list) {
    // During a dive the list is left untouched, so its entries are not lost and can be taken at a
    // later exchange.
    if (inDive_) return;
    // Appended behind what is already cached, in the order of the list and without a search for
    // duplicates.
    globalBndCache_->insert(globalBndCache_->end(), list.begin(), list.end());
    // Taken: the tree hands the list again at every exchange until it is empty.
    list.clear();
}

bool TreeWorker::CheckFixImplications() {
    return false;
}

// One index covers both kinds: constraints first, then variables. With 10 constraints, index 9 is
// the last constraint and index 12 is variable 2.
bool TreeWorker::IsLocalBndCrossed(int idx, double tol) {
    const bool isRow = idx < numCons_;
    const RowColData& d = isRow ? *localCons_ : *localVars_;
    const int k = isRow ? idx : idx - numCons_;
    const char key = d.GetKeys()[k];
    // Bounds are compared for these two keys only; with another key the answer is false whatever
    // the stored values are.
    if (key != TvoBndRa && key != TvoBndFx) return false;
    // Crossed means that the lower bound exceeds the upper by more than tol. With an upper bound
    // of 1 and a tol of 0.001, a lower bound of 1.0005 is not crossed and 1.1 is.
    return d.GetUps()[k] + tol < d.GetLos()[k];
}

Sol<double>* TreeWorker::GetDebugSol() {
    return debugSol_;
}
// Keeps the pointer and not a copy, so the solution must outlive its use here. Passing null drops
// the pointer but leaves the stored objective value as it was.
void TreeWorker::SetDebugSol(Sol<double>* sol) {
    debugSol_ = sol;
    // Compared with the incumbent, so valued as the pool values a solution: the search's own
    // costs (presolved, scaled, negated for a maximization) and objective constant. A solution of
    // other sizes keeps the old value; every check refuses it.
    if (sol != nullptr && sol->GetNumCons() == numCons_ && sol->GetNumVars() == numVars_)
        debugSolObj_ = sol->GetPrimalObj(numCons_, numVars_, *globalCons_, *globalVars_, objConst_);
}
void TreeWorker::SetDebugOnPath(bool onPath) {
    debugOnPath_ = onPath;
}

}  // namespace tvo

// The branching frame: construction, the children, the strong-branching reset, the candidate
// scores and the host's callback choice.
#include <algorithm>

#include "branchselect/branch.h"
#include "branchselect/branchdecision.h"
#include "memmanager/memman.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "tree/treeworker.h"

namespace tvo {

namespace {

// Gives a container an allocator on the memory manager of tools, booked under MemStatMipBranch.
template <class T>
MemStl<T> BranchAlloc(Tools& tools) {
    return MemStl<T>(&tools.GetMem()->GetMemAlloc(), MemStatMipBranch);
}

// Length of the combined index space: rows take 0 to numCons - 1 and variable j sits at numCons +
// j. With 3 rows and 5 variables it is 8, and index 5 is variable 2.
int CombinedSize(TreeWorker& worker) {
    return worker.GetNumCons() + worker.GetNumVars();
}

}  // namespace

// sbCount_ and sbPos_ get their size here from the worker's current dimensions, so the worker must
// already know its rows and variables. Tools and worker are held by pointer and have to outlive
// the frame.
Branch::Branch(Tools& tools, TreeWorker& worker)
    : tools_(&tools),
      worker_(&worker),
      branchVars_(BranchAlloc<BranchVar>(tools)),
      totalIters_(0),
      rule_(0),
      weights_(DefaultBranchWeights()),
      tightRowScoreDown_(BranchAlloc<double>(tools)),
      tightRowScoreUp_(BranchAlloc<double>(tools)),
      sbCount_(static_cast<std::size_t>(CombinedSize(worker)), 0, BranchAlloc<int>(tools)),
      sbDoneVar_(BranchAlloc<int>(tools)),
      sbDoneX_(BranchAlloc<double>(tools)),
      sbDoneDownRet_(BranchAlloc<int>(tools)),
      sbDoneUpRet_(BranchAlloc<int>(tools)),
      sbDoneDownObj_(BranchAlloc<double>(tools)),
      sbDoneUpObj_(BranchAlloc<double>(tools)),
      sbPos_(&tools, CombinedSize(worker), 2),
      sbElems_(BranchAlloc<StrongBranchElem>(tools)),
      tightRowNormDown_(1.0),
      tightRowNormUp_(1.0),
      userBranchIdx_(-1),
      candScores_(BranchAlloc<IdxPair<double>>(tools)),
      sbOrder_(BranchAlloc<int>(tools)),
      sbListNoData_(BranchAlloc<IdxPair<double>>(tools)),
      sbListUnreliable_(BranchAlloc<IdxPair<double>>(tools)),
      sbSortBuffer_(BranchAlloc<IdxPair<double>>(tools)),
      decisionStore_(std::make_unique<BranchDecisionStore>(tools)) {}

// Defaulted here and not inline, because destroying decisionStore_ needs its complete type.
Branch::~Branch() = default;

// sbCount_ is left alone, so the test on rarely evaluated candidates in RankCandidates still sees
// counts from before a reset.
void Branch::ResetStrongBranch() {
    sbElems_.clear();
    sbPos_.Clear();
}

// The child is filled in completely before it is appended, so an exception in SetInfo leaves
// branchVars_ as it was.
void Branch::AddBranchVar(int var, char oldKey, char newKey, bool down, double x, double oldLo, double oldUp,
                          double newLo, double newUp, double childBound) {
    TVO_TRY {
        BranchVar child;
        child.SetInfo(var, x, oldKey, oldLo, oldUp, newKey, newLo, newUp, childBound, down);
        branchVars_.push_back(std::move(child));
    }
    TVO_CATCH
}

// The child's own entry carries no bound change: both keys are TvoBndFr with zero bounds, and the
// real changes are the n list entries.
void Branch::AddBranchVarList(int var, int n, const int* idx, const double* xs, const char* oldKeys, double x,
                              double childBound, const double* oldLos, const double* oldUps,
                              const char* newKeys, const double* newLos, const double* newUps, bool down) {
    TVO_TRY {
        BranchVar child;
        child.SetInfo(var, x, TvoBndFr, 0, 0, TvoBndFr, 0, 0, childBound, down);
        child.SetBranchList(n, idx, xs, oldKeys, oldLos, oldUps, newKeys, newLos, newUps);
        branchVars_.push_back(std::move(child));
    }
    TVO_CATCH
}

// Differs from GetBranchScoreStrong only in the flag passed on. RankCandidates still scales the
// result, so it is not yet the ranking score.
double Branch::GetBranchScore(const CandidateScoreInput& in) {
    return CandidateScore(in, weights_, rule_, false, tools_->GetGenerator());
}

double Branch::GetBranchScoreStrong(const CandidateScoreInput& in) {
    return CandidateScore(in, weights_, rule_, true, tools_->GetGenerator());
}

// Sorts candScores_ in place, best first, with equal scores in no fixed order. Rows are dropped,
// so vars and scores need room for at most candScores_.size() entries.
void Branch::GetCandidateScores(int* num, int* vars, double* scores) {
    TVO_TRY {
        std::sort(candScores_.begin(), candScores_.end(),
                  [](const IdxPair<double>& a, const IdxPair<double>& b) { return a.val > b.val; });
        *num = 0;
        const TvoVector<int>& cands = worker_->GetFracVars();
        const int numCons = worker_->GetNumCons();
        for (const IdxPair<double>& e : candScores_) {
            // e.idx is a position in the list of fractional candidates, not a variable, so that
            // list must still be the one that was ranked; at() throws if the position is out of
            // range.
            const int c = cands.at(static_cast<std::size_t>(e.idx));
            if (c < numCons) continue;
            vars[*num] = c - numCons;
            scores[*num] = e.val;
            ++*num;
        }
    }
    TVO_CATCH
}

}  // namespace tvo

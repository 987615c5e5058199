// The branching frame of one tree worker and the children of a branching decision.
//
// BranchVar is one child. A single-variable child changes the bounds of one item and carries the
// change in its own fields; a branch-list child (branching on a clique) carries an owned list of
// bound changes instead, and its six key and bound accessors refuse to answer.
//
// Branch belongs to one tree worker and lives as long as it: the children of the last decision,
// the score weights, the work storage of one decision, the strong-branching iteration total and
// the host's choice from the branching callback. Its operations that read the worker are in the
// branch_*.cpp files.
//
// Items are named by their combined index: constraint i is i, variable j is numCons + j.
#ifndef TVO_BRANCHSELECT_BRANCH_H
#define TVO_BRANCHSELECT_BRANCH_H

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "branchselect/branchscore.h"
#include "memmanager/memstl.h"
#include "tarvo.h"
#include "vector/sparsevector.h"
#include "vector/vectors.h"

namespace tvo {

// The bound changes of a branch-list child, element k of every array describing change k. Plain
// heap storage, not counted.
struct BranchList {
    int n = 0;
    std::vector<int> var;
    std::vector<double> x;
    std::vector<char> oldKey;
    std::vector<double> oldLo;
    std::vector<double> oldUp;
    std::vector<char> newKey;
    std::vector<double> newLo;
    std::vector<double> newUp;
};

typedef std::unique_ptr<BranchList> BranchListPtr;

class BranchVar {
public:
    // A single-variable child on no item: var -1, keys free, every value 0, not down.
    BranchVar();
    // A copy owns a list of its own with the same contents.
    BranchVar(const BranchVar& other);
    BranchVar(BranchVar&& other) noexcept { Swap(other); }
    // Copy-and-swap: the target's former list is released, and a = a is safe.
    BranchVar& operator=(BranchVar other) noexcept;
    ~BranchVar();

    void Swap(BranchVar& other) noexcept;

    // The ten scalar fields in order; code 33 when a list is held.
    void SetInfo(int var, double x, char oldKey, double oldLo, double oldUp, char newKey, double newLo,
                 double newUp, double childBound, bool down);
    // Copies the first n elements of each array into a new list; code 33 when a list is already
    // held, for n < 0, or for a null array with n > 0.
    void SetBranchList(int n, const int* var, const double* x, const char* oldKey, const double* oldLo,
                       const double* oldUp, const char* newKey, const double* newLo, const double* newUp);

    int GetVar() const { return var_; }
    double GetX() const { return x_; }
    double GetChildBound() const { return childBound_; }
    bool IsDown() const { return down_; }
    bool HasBranchList() const { return list_ != nullptr; }

    // Code 33 when a list is held.
    char GetOldKey() const;
    double GetOldLo() const;
    double GetOldUp() const;
    char GetNewKey() const;
    double GetNewLo() const;
    double GetNewUp() const;

    // n and pointers into the held list's own arrays, valid until this child is assigned to or
    // destroyed; code 33 when no list is held.
    void GetBranchList(int& n, const int** var, const double** x, const char** oldKey, const double** oldLo,
                       const double** oldUp, const char** newKey, const double** newLo,
                       const double** newUp) const;

private:
    int var_ = -1;
    double x_ = 0;
    char oldKey_ = TvoBndFr;
    double oldLo_ = 0;
    double oldUp_ = 0;
    char newKey_ = TvoBndFr;
    double newLo_ = 0;
    double newUp_ = 0;
    double childBound_ = 0;
    bool down_ = false;
    BranchListPtr list_;
};

class Logics;
class Tools;
class TreeWorker;
enum OptimizeRet : int;

// The result of a branching decision.
enum BranchRet : int {
    BranchRetBranched = 0,     // branchVars_ holds the children (empty when none could be chosen)
    BranchRetStopped = 1,      // a user stop or interrupt, or the decision callback returned non-zero
    BranchRetTimeLimit = 2,    // a strong-branching LP hit the time limit
    BranchRetInterrupted = 3,  // the worker thread was interrupted while strong branching
    BranchRetPruned = 4,       // another thread pruned the node
    BranchRetReduced = 5,      // bounds were tightened: solve the node again first
    BranchRetCutOff = 6,
    BranchRetInfeasible = 7,
    BranchRetUnbounded = 8,
    BranchRetSolved = 9  // one child integral, the other closed; the node bound was raised
};

// The bound changes of one decision, per group and per side: [0] constraint lower, [1]
// constraint upper, [2] variable lower, [3] variable upper bound.
struct BoundChangeCounts {
    long long total[4] = {0, 0, 0, 0};
    long long tightened[4] = {0, 0, 0, 0};   // an existing bound moved
    long long fixedOrNew[4] = {0, 0, 0, 0};  // the item became fixed or the bound is new
};

struct BranchDecision;
struct BranchDecisionStore;

// The strong-branching result of one candidate.
struct StrongBranchElem {
    int var;      // combined index
    double frac;  // fractional part of its LP value
    int downRet;  // OptimizeRet of the two child LPs
    int upRet;
    double downObj;  // their objectives, -DBL_MAX for none
    double upObj;
    double downGain;
    double upGain;
    double downFracChange;
    double upFracChange;
};

class Branch {
public:
    // Sized for the worker's constraints and variables; code 2 when memory runs out.
    Branch(Tools& tools, TreeWorker& worker);
    ~Branch();
    Branch(const Branch&) = delete;
    Branch& operator=(const Branch&) = delete;

    // The children of the last decision, in the order they were made.
    int GetNumBranchVars() const { return static_cast<int>(branchVars_.size()); }
    const BranchVar& GetBranchVar(int i) const { return branchVars_[static_cast<std::size_t>(i)]; }

    // Makes the branching decision of the worker's node under rule (TvoMipBranch 0 .. 5, else
    // code 33) over the worker's fractional candidates; spare1 and spare2 are not used.
    BranchRet DoBranch(int rule, TvoVector<int>& vars, TvoVector<double>& fractions,
                       TvoVector<double>& widths, TvoVector<double>& scores, double& spare1, int& spare2,
                       int& numInfeasible, int& numCutOff, long long& sbIters, bool stopOnFixings,
                       bool noLookahead, int branchCall, int heurArg);

    // --- strong-branching bookkeeping ----------------------------------------------------------

    // The simplex iterations of strong branching since the last ResetHistory (one per node).
    void ResetHistory() { totalIters_ = 0; }
    void AddHistory(long long iters) { totalIters_ += iters; }
    long long GetTotalIters() const { return totalIters_; }
    // An implication report of the strong-branching LPs of candidate cand: checked against the
    // candidate's record (code 33 when its position names another), then dropped.
    void AddSbImplication(int cand, OptimizeRet& ret, double& obj, bool flag, bool down, int item, double lo,
                          double up, double x, bool flag2);

    // The record of a candidate about to be strong-branched, and the fields of the last record.
    void AddStrongBranchElem(int var);
    void SetStrongBranchDown(int ret, double frac, double obj, double gain, double fracChange);
    void SetStrongBranchUp(int ret, double frac, double obj, double gain, double fracChange);
    void SetStrongBranch(int downRet, int upRet, double frac, double downObj, double downGain,
                         double downFracChange, double upObj, double upGain, double upFracChange);
    // One strong-branching observation of var in the worker's branching histories.
    void LogBranchDown(int var, int limit, int infeasible, int cutOff, int iterations);
    void LogBranchUp(int var, int limit, int infeasible, int cutOff, int iterations);
    // Re-examines this call's results against a new incumbent: 9 when a candidate now has one
    // integral side and the other closed (nodeBound raised), else 0; closed sides tighten bounds.
    int RecheckStrongBranch(int& best, double& nodeBound, long long& fixCount, BoundChangeCounts& counts);
    // Feeds every record with a finite objective into the pseudo-costs.
    void UpdatePseudoCosts();

    // The score weights as they stand (their defaults outside a jittered call).
    const BranchWeights& GetWeights() const { return weights_; }

    // --- candidate scores, implication scores, children ----------------------------------------

    // The candidate score before and after strong branching under the rule of the decision in
    // progress; five draws when every peak and smoothed maximum exceeds 1e-6, else one.
    double GetBranchScore(const CandidateScoreInput& in);
    double GetBranchScoreStrong(const CandidateScoreInput& in);

    // Adds the implication scores of the worker's binary candidates from one logic store; with
    // reset the four vectors start as numCons + numVars zeros. The means are those of this store's
    // call: a tiny positive value when nothing was found.
    void CalcImplicationScores(Logics& logics, double& meanA, double& meanB, TvoVector<double>& implDownA,
                               TvoVector<double>& implDownB, TvoVector<double>& implUpA,
                               TvoVector<double>& implUpB, bool reset);

    // Empties the strong-branching records of the decision.
    void ResetStrongBranch();

    // Appends a single-variable child, or a child that carries a list of bound changes.
    void AddBranchVar(int var, char oldKey, char newKey, bool down, double x, double oldLo, double oldUp,
                      double newLo, double newUp, double childBound);
    void AddBranchVarList(int var, int n, const int* idx, const double* xs, const char* oldKeys, double x,
                          double childBound, const double* oldLos, const double* oldUps, const char* newKeys,
                          const double* newLos, const double* newUps, bool down);

    // Replaces the children with the two that split the domain of item c (an integer item)
    // between the whole numbers split and split + 1, both inside it, each with childBound: the
    // branching of a node whose LP point is integral but whose bound does not prove it the best.
    void SplitDomain(int c, double split, double childBound);

    // Branches on a clique through candidate c (a variable) when a binding clique qualifies:
    // appends the down child, then the up child, each holding one half of the clique's free
    // members. False, with nothing appended, when no clique applies or one of its free members is
    // not a binary variable on [0, 1]. A side whose half came out empty is reported through
    // downMade / upMade as not made: its plain child is the caller's. Code 33 when the worker's
    // debug solution applies and neither child contains it.
    bool AddCliqueChildren(int c, double downBound, double upBound, bool* downMade, bool* upMade);

    // --- diving scores (index: a combined index, truncated toward zero) --------------------------

    // Full forms: the weights are jittered for the call (33 draws) and restored; code 33 when the
    // score is not a number.
    double GetBranchScoreDownDive(int mode, double index, double dist, double width, double fracScore);
    double GetBranchScoreUpDive(int mode, double index, double dist, double width, double fracScore);
    // As the full forms with weights 8 to 10 zero for the call (27 draws).
    double GetBranchScoreDownDiveInf(int mode, double index, double dist, double width, double fracScore);
    double GetBranchScoreUpDiveInf(int mode, double index, double dist, double width, double fracScore);
    // Plain forms for the node-LP weighting: no node-list figures, no jitter, no NaN check.
    double GetBranchScoreDown(int mode, double index, double dist);
    double GetBranchScoreUp(int mode, double index, double dist);
    // The plain down and up scores of n indices, as GetBranchScoreDown then GetBranchScoreUp of
    // each in turn give them (the same draws in the same order), the side averages read once.
    void GetBranchScoresPlain(int mode, int n, const int* items, double dist, double* down, double* up);

    // --- the host's branching callback -------------------------------------------------------

    // Stores the host's variable choice (0 .. numVars - 1, -1 for none); not checked here.
    void SetUserBranchVar(int j) { userBranchIdx_ = j; }
    int GetUserBranchVar() const { return userBranchIdx_; }
    // Writes the scored candidates that are variables, best score first, as column indices; the
    // arrays need room for numVars entries.
    void GetCandidateScores(int* num, int* vars, double* scores);

private:
    enum DiveForm { DiveFull, DiveInfeasible, DivePlain };
    double DiveScore(bool up, DiveForm form, int mode, double index, double dist, double width,
                     double fracScore);
    // The parts of a dive score's input beside the index's figures: the side averages (floored as
    // the score reads them) and the score's factor for the index's type.
    void ReadDiveAverages(bool up, DiveScoreInput& in) const;
    double TypeFactor(int j) const;
    // The type factors of a list of indices, with the worker's tables looked up once.
    class TypeFactors {
    public:
        explicit TypeFactors(TreeWorker& worker);
        double operator()(int j) const {
            const char type = j < numCons_ ? consTypes_[j] : varsTypes_[j - numCons_];
            return type == TvoVarTypeBin ? 1.2 : 1.0;
        }

    private:
        int numCons_;
        const char* consTypes_;
        const char* varsTypes_;
    };

    // The set-up of GetBranchScoresPlain and the inputs it was made from: a call whose inputs are
    // the same bit for bit (the next block of the same node-LP weighting, or a solve after which no
    // statistics changed) takes it as it is.
    struct PlainScoreSetup {
        bool valid = false;
        int mode = 0;
        double dist = 0;
        BranchWeights weights{};
        DiveScoreInput downDefaultIn;  // the side averages with the figures of an index without data
        DiveScoreInput upDefaultIn;
        std::optional<DiveScorer> downScorer;
        std::optional<DiveScorer> upScorer;
        double downDefault = 0;  // the unjittered scores of an index without data
        double upDefault = 0;
    };

    // The steps of DoBranch (branch_decide.cpp, branch_rank.cpp, branch_strong.cpp).
    BranchRet RoundingProbe(BranchDecision& d);
    void ComputeLimits(BranchDecision& d);
    void RankCandidates(BranchDecision& d);
    void FillScoreInput(BranchDecision& d, int p, bool diff, CandidateScoreInput& in);
    BranchRet StrongBranchLoop(BranchDecision& d);
    BranchRet StrongBranchResult(BranchDecision& d, int i, int p, int c, double x, int downRet, int upRet,
                                 double downObj, bool downValid, double upObj, bool upValid, int downFrac,
                                 int upFrac, long long downIters, long long upIters, double incBefore,
                                 double incAfter);
    BranchRet CallDecisionCallback(BranchDecision& d);
    void MakeChildren(BranchDecision& d);
    // Appends the down (up) child of item c at value x: its upper (lower) bound moves to the whole
    // number at or below (above) x, within the item's current domain.
    void AddPlainChild(int c, double x, bool down, double tolInt, double tolFeas, double childBound);
    // Tightens the lower (upper) bound of combined index c to value and counts the change.
    bool TightenBound(int c, double value, bool lower, long long& fixCount, BoundChangeCounts& counts);

    friend struct BranchTestPeer;

    Tools* tools_;
    TreeWorker* worker_;
    std::vector<BranchVar, MemStl<BranchVar>> branchVars_;
    std::int64_t totalIters_;
    int rule_;
    BranchWeights weights_;
    TvoVector<double> tightRowScoreDown_;
    TvoVector<double> tightRowScoreUp_;
    TvoVector<int> sbCount_;
    TvoVector<int> sbDoneVar_;
    TvoVector<double> sbDoneX_;
    TvoVector<int> sbDoneDownRet_;
    TvoVector<int> sbDoneUpRet_;
    TvoVector<double> sbDoneDownObj_;
    TvoVector<double> sbDoneUpObj_;
    SparseVector<int, false> sbPos_;
    TvoVector<StrongBranchElem> sbElems_;
    double tightRowNormDown_;
    double tightRowNormUp_;
    PlainScoreSetup plainSetup_;
    int userBranchIdx_;
    TvoVector<IdxPair<double>> candScores_;
    TvoVector<int> sbOrder_;
    TvoVector<IdxPair<double>> sbListNoData_;
    TvoVector<IdxPair<double>> sbListUnreliable_;
    TvoVector<IdxPair<double>> sbSortBuffer_;  // merge storage of the two lists' sorts
    std::unique_ptr<BranchDecisionStore> decisionStore_;
};

}  // namespace tvo

#endif  // TVO_BRANCHSELECT_BRANCH_H

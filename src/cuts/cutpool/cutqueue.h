// The cut queue of a tree worker: ranks the cuts of the worker's cut pool and user cut pool as
// candidates for the node LP under eight scores, filters them, keeps the scores current as the LP
// point moves and as cuts enter the LP, and hands out the best candidate.
//
// Queue indices number the cuts of both pools in one range fixed by the last full rescoring: q < P
// is cut q of the cut pool, P + k cut k of the user pool (P the cut pool's count). Each candidate
// has one element in a container ordered by queue index and by each score, best first.
//
// Split by concern:
//   cutqueue.cpp         construction, notices, activation and discarding, accessors
//   cutqueue_scores.cpp  full rescoring, the incremental updates, the scores and the best cut
#ifndef TVO_CUTS_CUTPOOL_CUTQUEUE_H
#define TVO_CUTS_CUTPOOL_CUTQUEUE_H

#include <functional>
#include <vector>

#include <boost/multi_index/identity.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/tag.hpp>
#include <boost/multi_index_container.hpp>

#include "matrix/matrix.h"
#include "memmanager/memstl.h"
#include "solution/sol.h"

namespace tvo {

class CutPool;
class RowColData;
class Tools;
class TreeWorker;

enum CutQueueStatus {
    CutQueueStatusQueued = 0,
    CutQueueStatusDiscarded = 1,
    CutQueueStatusInvalid = 2,
    CutQueueStatusActive = 3,
    // Transient mark of a candidate inside one dot-product pass.
    CutQueueStatusTouched = 4
};

enum CutQueueScoreType {
    CutQueueScoreTypeAbsViolate = 0,
    CutQueueScoreTypeRelViolate = 1,
    CutQueueScoreTypeObjParallel = 2,
    CutQueueScoreTypeOrthogonality = 3,
    CutQueueScoreTypeNumeric = 4,
    CutQueueScoreTypeInteger = 5,
    CutQueueScoreTypeSparsity = 6,
    CutQueueScoreTypeWeighted = 7
};

constexpr int kCutQueueScores = 8;

struct CutQueueElem {
    int cut;
    double score[kCutQueueScores];
};

// Tags of the best-first orderings.
struct CutSortByAbsViolateBest {};
struct CutSortByRelViolateBest {};
struct CutSortByParallelBest {};
struct CutSortByOrthogonalityBest {};
struct CutSortByNumericBest {};
struct CutSortByIntegerBest {};
struct CutSortBySparsityBest {};
struct CutSortByWeightedBest {};

template <int K>
struct CutQueueScoreKey {
    typedef double result_type;
    double operator()(const CutQueueElem& e) const { return e.score[K]; }
};

namespace cutqueuedetail {
namespace bmi = boost::multi_index;
template <class Tag, int K, class Compare>
using ByScore = bmi::ordered_non_unique<bmi::tag<Tag>, CutQueueScoreKey<K>, Compare>;
}  // namespace cutqueuedetail

// Ordering 0 by queue index (unique), orderings 1 to 8 by score types 0 to 7, best first.
typedef boost::multi_index::multi_index_container<
    CutQueueElem,
    boost::multi_index::indexed_by<
        boost::multi_index::ordered_unique<boost::multi_index::member<CutQueueElem, int, &CutQueueElem::cut>>,
        cutqueuedetail::ByScore<CutSortByAbsViolateBest, 0, std::greater<double>>,
        cutqueuedetail::ByScore<CutSortByRelViolateBest, 1, std::greater<double>>,
        cutqueuedetail::ByScore<CutSortByParallelBest, 2, std::greater<double>>,
        cutqueuedetail::ByScore<CutSortByOrthogonalityBest, 3, std::greater<double>>,
        cutqueuedetail::ByScore<CutSortByNumericBest, 4, std::less<double>>,
        cutqueuedetail::ByScore<CutSortByIntegerBest, 5, std::greater<double>>,
        cutqueuedetail::ByScore<CutSortBySparsityBest, 6, std::less<double>>,
        cutqueuedetail::ByScore<CutSortByWeightedBest, 7, std::greater<double>>>,
    MemStl<CutQueueElem>>
    CutQueueSet;

class CutQueue {
public:
    // Reads the worker's sizes and refers to its data; a new queue is empty and due for a rebuild.
    explicit CutQueue(TreeWorker& worker);
    CutQueue(const CutQueue&) = delete;
    CutQueue& operator=(const CutQueue&) = delete;
    ~CutQueue();

    // ---- Notices and the life of a cut (cutqueue.cpp) ----
    // A cut was added to a pool / left the node LP: a rebuild is due and the scores are invalid.
    void AppendCut();
    void InActivateCut(unsigned long id);
    // The cut entered the node LP: leaves the candidates, and lowers the orthogonality of the
    // candidates that share a non-fixed variable with it. Does nothing while the scores are not
    // valid; a cut the last rebuild did not number forces the next rebuild instead.
    void ActivateCut(unsigned long id);
    // Drops a queued candidate (code 33 for any other cut or an index outside the queue).
    void DiscardCut(int cut);
    void SetScoresValid(bool valid) { scoresValid_ = valid; }
    bool GetScoresValid() const { return scoresValid_; }
    bool IsUpToDate() const { return !needRebuild_; }
    int GetNumQueued() const { return numQueued_; }
    // Index checked (code 33) like DiscardCut's.
    bool IsDiscarded(int cut) const;
    // The cut's violation is strictly above the primal tolerance.
    bool IsViolated(int cut) const;
    CutQueueSet& GetQueue() { return queue_; }

    // ---- Scores (cutqueue_scores.cpp) ----
    // Full rescoring of every cut of both pools at the node-LP point.
    void RecalcScores();
    // Takes the current node-LP point, updates the activities it moved, then UpdateScores.
    void UpdateSol();
    // Rescores the changed candidates, discarding those that fail the filter.
    void UpdateScores();
    // The eight scores of a queued cut from its statistics.
    void CalcScore(int q, double* out);
    // The best queued cut under type and its scores; -1 and zeros when nothing is queued.
    void GetBestScore(CutQueueScoreType type, int& q, double* scores);

private:
    friend class CutQueueTestPeer;

    template <class T>
    using Vec = std::vector<T, MemStl<T>>;

    void CheckQueueIndex(int cut) const;
    // Removes the candidate's element and marks it discarded; leaves changedList alone.
    void DiscardQueued(int cut);
    // Takes the cut off changedList when it is there.
    void DropFromChanged(int cut);
    // The pool and local index of queue index q under the pools' current counts.
    CutPool& PoolOf(int q, int& local);
    // Reads cut q into the work vectors (capacity = their length).
    void ReadCut(int q, int& nz, int* idx, double* val, int capacity);
    // Lowers the orthogonality of the candidates sharing a non-fixed variable with cut b (in the
    // LP); noteChanged puts them on changedList. Sets normSq[b].
    void OrthogonalityPass(int b, int nz, const int* idx, const double* val, bool noteChanged);
    void NoteChanged(int r);
    double PrimalTol() const;
    bool IsFixedVar(int j) const;

    TreeWorker& worker_;
    Tools& tools_;
    int numCuts_;
    int numQueued_;
    int numCons_;
    int numVars_;
    RowColData& globalVars_;
    Sol<double>& nodeLpSol_;
    CutPool& cutPool_;
    CutPool& cutPoolUser_;
    double objSum_;
    Vec<double> objDot_;
    Vec<double> normSq_;
    Vec<int> intCount_;
    Vec<int> nzCount_;
    Vec<double> activity_;
    Vec<CutQueueElem> elems_;
    Vec<int> changedList_;
    Vec<int> inChanged_;
    Vec<int> touchedList_;
    Vec<double> dotProd_;
    Vec<CutQueueStatus> status_;
    double weights_[kCutQueueScores - 1];
    bool scoresValid_;
    Sol<double> sol_;
    CutQueueSet queue_;
    bool needRebuild_;
    bool matrixStale_;
    Matrix cutMatrix_;
    double refRowLen_;
    double minOrthogonality_;
    // The cut pool's count at the last rebuild: user-pool queue indices depend on it.
    int numPoolCuts_;
};

}  // namespace tvo

#endif  // TVO_CUTS_CUTPOOL_CUTQUEUE_H

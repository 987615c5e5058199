// One dive in a tree worker's own node LP: integer columns are fixed towards integral values one
// step at a time, the propagation follows, the LP is re-solved warm, failed steps are backtracked,
// and an integral LP point goes to the pool. Everything the dive changes is put back before Dive
// returns, also when an exception passes through it.
#ifndef TVO_HEURISTIC_DIVEENGINE_H
#define TVO_HEURISTIC_DIVEENGINE_H

#include <cfloat>
#include <climits>
#include <utility>

#include "memmanager/memman.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/tools.h"
#include "tree/treeworker.h"

namespace tvo {

// An empty work vector that allocates through the given context.
template <class T>
TvoVector<T> DiveVector(Tools& tools) {
    return TvoVector<T>(MemStl<T>(&tools.GetMem()->GetMemAlloc(), MemStatMipTreeWorkers));
}

class DiveEngine {
public:
    explicit DiveEngine(TreeWorker& worker);
    ~DiveEngine();
    DiveEngine(const DiveEngine&) = delete;
    DiveEngine& operator=(const DiveEngine&) = delete;

    // One dive; method names the statistics row, cols the worker's columns present in the node LP.
    HeuristicRet Dive(HeuristicMethod method, const TvoVector<int>& cols);
    // The index into the current fractional list of the next variable to fix, or -1.
    int SelectVariable();
    void SaveBounds();
    void RestoreBounds(bool toPropagation);

    long long stepBudget = LLONG_MAX;
    long long iterBudget = LLONG_MAX;
    int maxBacktracks = INT_MAX;
    double cutoff = DBL_MAX;
    bool preDive = false;
    bool downOnly = false;
    bool upOnly = false;

private:
    struct Undo {
        int idx;
        char type;
        char key;
        double lo;
        double up;
        int dir;  // the direction of the fixing that caused it (0: propagation only)
    };
    struct Solve {
        OptimizeRet ret;
        long long iterations;
        double obj;
        bool primFeas;
    };
    class Restorer;
    friend struct DiveStore;

    void RefreshFracList();
    Solve SolveLp(long long limit, bool quiet);
    void SetBoundChecked(int idx, bool raiseLower, double value);
    void RecordUndo(int idx, int dir);
    void UndoStep();
    void Find(HeuristicMethod method, double obj, HeuristicRet& result);
    HeuristicRet PreDivePhases(HeuristicMethod method);
    HeuristicRet MainPhase(HeuristicMethod method, int f0);
    void Finish();

    TreeWorker* worker_;
    Tools* tools_;
    Sol<double> work_;
    // The bound snapshots and the basis copy: the worker's kept store, or one of this dive's own
    // when it runs inside another dive.
    Owned<DiveStore> ownStore_;
    DiveStore* store_;

    // The worker's fractional list of the current node-LP point (the dive scores read it too).
    TvoVector<int>& fracVars_;
    TvoVector<int>& fracPos_;
    TvoVector<double>& fracParts_;
    TvoVector<double>& fracWidths_;
    TvoVector<double>& fracScores_;
    double fracSum_ = 0.0;

    // The dive path and the per-dive marks (stamped, so emptying the chosen set costs nothing),
    // held in the store with their storage and emptied when the dive starts.
    TvoVector<int>& pathVars_;
    TvoVector<double>& pathValues_;
    TvoVector<char>& pathDirs_;
    TvoVector<long long>& chosenStamp_;
    TvoVector<char>& chosenDir_;
    TvoVector<char>& failedDown_;
    TvoVector<char>& failedUp_;
    TvoVector<char>& inCols_;
    long long step_ = 0;
    TvoVector<Undo>& undo_;
    // Buffers of the store that each use fills before it reads them.
    TvoVector<int>& changedIdx_;
    TvoVector<char>& changedType_;
    TvoVector<char>& changedKey_;
    TvoVector<double>& changedLo_;
    TvoVector<double>& changedUp_;
    TvoVector<std::pair<double, int>>& order_;
    TvoVector<std::pair<double, int>>& orderMerge_;

    long long iterUsed_ = 0;
    long long perLpCap_ = 0;
};

}  // namespace tvo

#endif  // TVO_HEURISTIC_DIVEENGINE_H

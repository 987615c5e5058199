// A small mixed-integer problem with everything a tree worker is built over, and a peer that reads
// the worker's private state.
#ifndef TVO_TESTS_TREE_TREEWORKERFIXTURE_H
#define TVO_TESTS_TREE_TREEWORKERFIXTURE_H

#include <Poco/NotificationQueue.h>

#include <array>
#include <memory>
#include <vector>

#include "solution/solutionpool.h"
#include "transform/lptestproblem.h"
#include "tree/tree.h"
#include "tree/treeworker.h"
#include "vector/sparsevector.h"

namespace tvo {

class TreeWorkerTestPeer {
public:
    static int MaxCuts(const TreeWorker& w) { return w.maxCuts_; }
    static std::size_t BndCacheSize(const TreeWorker& w) { return w.globalBndCache_->size(); }
    static std::array<long long, TreeWorker::kNumStatInt> StatInt(const TreeWorker& w) { return w.statInt_; }
    static std::array<double, TreeWorker::kNumStatDb> StatDb(const TreeWorker& w) { return w.statDb_; }
    static std::array<double, TreeWorker::kNumTimers> TimeSlots(const TreeWorker& w) { return w.timeSlots_; }
    static std::size_t RowShiftSize(const TreeWorker& w) { return w.lpRowShift_.size(); }
    static void SetTimeSlot(TreeWorker& w, int i, double v) { w.timeSlots_[static_cast<std::size_t>(i)] = v; }
    static Info<long long>& IntInfo(TreeWorker& w) { return w.intInfo_; }
    static Info<double>& DbInfo(TreeWorker& w) { return w.dbInfo_; }
    static void SetBase(TreeWorker& w, int item, long long v) {
        w.statIntBase_[static_cast<std::size_t>(item)] = v;
    }
    // Row i no longer counts as relevant to the node LP: its activity is taken as given.
    static void RemoveLocalRow(TreeWorker& w, int i) { w.localRowList_->RemoveIdx(i); }
    // A compressed node LP: columns permVars[0..lpCols) in the LP, one cut row below the rows,
    // row 0 shifted by shift0.
    static void Compress(TreeWorker& w, int lpCols, const std::vector<int>& permVars, double shift0) {
        w.lpVars_ = lpCols;
        for (std::size_t k = 0; k < permVars.size(); ++k) {
            w.lpPermVars_[k] = permVars[k];
            w.lpInvPermVars_[static_cast<std::size_t>(permVars[k])] = static_cast<int>(k);
        }
        w.lpRowShift_[0] = shift0;
        w.numLpCuts_ = 1;
    }
};

inline std::unique_ptr<TreeWorker> MakeWorker(LpTestProblem& p, Poco::NotificationQueue& queue,
                                              SolutionPool* intPool = nullptr) {
    return std::make_unique<TreeWorker>(p.tools, nullptr, 0, nullptr, nullptr, p.intParams, p.dbParams,
                                        p.intInfo, p.dbInfo, p.m, p.n, &p.cons, &p.vars, &p.cols, &p.rows,
                                        &p.cons, &p.vars, p.sol, p.sol, intPool, nullptr, queue, nullptr,
                                        nullptr, 0.0);
}

// Rows: x0 + x1 <= 4, x1 + x2 >= 1, x0 - x2 in [-5, 5], x0 + x1 + x2 <= 10.
// Columns: x0, x1 integer in [0, 10], x2 continuous in [0, 10]; objective x0 + 2 x1 + 3 x2.
struct WorkerProblem : public LpTestProblem {
    WorkerProblem() {
        Build({{TvoBndUp, 0, 4, 0}, {TvoBndLo, 1, 0, 0}, {TvoBndRa, -5, 5, 0}, {TvoBndUp, 0, 10, 0}},
              {{TvoBndRa, 0, 10, 1}, {TvoBndRa, 0, 10, 2}, {TvoBndRa, 0, 10, 3}},
              {{1, 1, 0}, {0, 1, 1}, {1, 0, -1}, {1, 1, 1}});
        vars.GetTypesRW()[0] = TvoVarTypeInt;
        vars.GetTypesRW()[1] = TvoVarTypeInt;
    }
    std::unique_ptr<TreeWorker> Make(SolutionPool* intPool = nullptr) {
        return MakeWorker(*this, queue, intPool);
    }
    // A solution of the problem's sizes with the given column values, rows at their activities.
    Sol<double> Point(const std::vector<double>& x) {
        Sol<double> s(&tools);
        s.ExpandCons(m);
        s.ExpandVars(n);
        const Dense a = DenseOf(cols);
        for (int j = 0; j < n; ++j) {
            s.ModifyXx()[j] = x[static_cast<std::size_t>(j)];
            s.ModifyKx()[j] = TvoStaSb;
        }
        for (int i = 0; i < m; ++i) {
            double act = 0.0;
            for (int j = 0; j < n; ++j)
                act += a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] *
                       x[static_cast<std::size_t>(j)];
            s.ModifyXs()[i] = act;
            s.ModifyKs()[i] = TvoStaBa;
        }
        s.SetDefined();
        return s;
    }
    double Obj(const std::vector<double>& x) const { return x[0] + 2 * x[1] + 3 * x[2]; }
    Poco::NotificationQueue queue;
};

}  // namespace tvo

#endif  // TVO_TESTS_TREE_TREEWORKERFIXTURE_H

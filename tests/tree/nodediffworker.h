// A tree worker for the node-difference tests: the methods that moving through a node difference
// calls record each call as one line of text and keep the state they set (bounds, types, status
// keys per entry, the dual weights), so that a test checks both the exact call sequence and that a
// move down and back up restores the state. nodediffworker.cpp defines the methods for the tests
// only.
#ifndef TVO_TESTS_TREE_NODEDIFFWORKER_H
#define TVO_TESTS_TREE_NODEDIFFWORKER_H

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "branchselect/branchlog.h"
#include "cuts/cutpool/cutpool.h"
#include "memmanager/memstl.h"
#include "mip/branchcut.h"
#include "mip/inference.h"
#include "mip/logics.h"
#include "mip/pseudocost.h"
#include "tools/tools.h"
#include "tree/tree.h"
#include "tree/treeworker.h"

namespace tvo {

struct NodeDiffWorkerData {
    // Weights sized to every combined entry plus cutRows cut rows, all 1.0.
    NodeDiffWorkerData(int cons, int vars, int cutRows);
    ~NodeDiffWorkerData();
    NodeDiffWorkerData(const NodeDiffWorkerData&) = delete;
    NodeDiffWorkerData& operator=(const NodeDiffWorkerData&) = delete;

    Tools tools;
    int numCons;
    int numVars;
    TvoVector<double> weights;
    std::vector<std::string> calls;
    std::map<int, std::tuple<char, double, double>> bounds;
    std::map<int, char> types;
    std::map<int, char> keys;
    std::map<int, unsigned long> cutOrder;
    TreeWorker worker;
};

// The workers the search tree builds (AddTreeWorker) get one record each, found by the worker's
// address; their state lives in a context of their own, so the tree's context counts only what
// the tree allocates. Every call the tree makes is logged as "w<index> <call> <args>".
struct TreeRecordingWorker {
    TreeRecordingWorker(int cons, int vars, Node* start);

    Tools tools;
    int idx;
    Node* node;
    PseudoCost pseudoCost;
    PseudoCost pseudoCostDiff;
    Inference inference;
    Inference inferenceDiff;
    BranchLog branchLog;
    BranchLog branchLogDiff;
    Logics logicsDiff;
    CutPool pool;
    TvoVector<double> dualWeights;
    TvoVector<unsigned long> newCutIds;
    TvoVector<unsigned long> newUserCutIds;
    std::set<unsigned long> known;
    std::map<long long, std::array<double, 5>> queue;  // by node id
    std::vector<TvoBoundSet> bounds;
    // Per CutsValidate: kind, id, nz, first value.
    std::vector<std::tuple<int, unsigned long, int, double>> validated;
    bool trial;
};

struct TreeRecording {
    std::vector<std::string> calls;
    // The five scores worker `idx` gives a node; by default 1000 (idx + 1) + 10 id + k.
    std::function<void(int idx, const Node& n, double s[5])> score;
    std::map<const TreeWorker*, std::unique_ptr<TreeRecordingWorker>> workers;
};

// The test-wide recording; Reset empties it (records of freed workers included).
TreeRecording& TreeRec();
void TreeRecReset();
TreeRecordingWorker& TreeRecOf(const TreeWorker& w);

// A driver: sizes, statistics, logic store, optional saved dual weights.
struct TreeRecordingDriver {
    TreeRecordingDriver(int cons, int vars);
    ~TreeRecordingDriver();
    TreeRecordingDriver(const TreeRecordingDriver&) = delete;
    TreeRecordingDriver& operator=(const TreeRecordingDriver&) = delete;

    Tools tools;
    int numCons;
    int numVars;
    PseudoCost pseudoCost;
    Inference inference;
    BranchLog branchLog;
    Logics logics;
    bool hasWeights;
    TvoVector<double> weights;
    int appendLogicsCalls;
    BranchCut driver;
};

}  // namespace tvo

#endif  // TVO_TESTS_TREE_NODEDIFFWORKER_H

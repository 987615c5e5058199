// A tree worker for the node-difference tests: the methods that moving through a node difference
// calls record each call as one line of text and keep the state they set (bounds, types, status
// keys per entry, the dual weights), so that a test checks both the exact call sequence and that a
// move down and back up restores the state. nodediffworker.cpp defines the methods for the tests
// only.
#ifndef TVO_TESTS_TREE_NODEDIFFWORKER_H
#define TVO_TESTS_TREE_NODEDIFFWORKER_H

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "memmanager/memstl.h"
#include "tools/tools.h"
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

}  // namespace tvo

#endif  // TVO_TESTS_TREE_NODEDIFFWORKER_H

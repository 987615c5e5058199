// A tree worker for the node queue tests: scoring and selection read a worker only through its
// methods (sizes, parameters, fractional list, scratch arrays, root, node-LP and incumbent
// solutions, local data, branching statistics, its node and the driver's statistics) and change it
// through MoveSerial and SetDiving. This record holds what those methods return and logs the two
// changes; queueworker.cpp defines the methods, for the tests only.
#ifndef TVO_TESTS_NODESELECT_QUEUEWORKER_H
#define TVO_TESTS_NODESELECT_QUEUEWORKER_H

#include <string>
#include <vector>

#include "branchselect/branchlog.h"
#include "memmanager/memstl.h"
#include "mip/inference.h"
#include "mip/pseudocost.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/param.h"
#include "tools/tools.h"
#include "tree/node.h"
#include "tree/treeworker.h"

namespace tvo {

// Variables start continuous with key TvoBndRa on [0, 10], constraints free; every solution value
// is 0; no fractional variable; no node; statistics 0 and no incumbent (objective DBL_MAX).
struct QueueWorkerData {
    QueueWorkerData(int cons, int vars);
    ~QueueWorkerData();
    QueueWorkerData(const QueueWorkerData&) = delete;
    QueueWorkerData& operator=(const QueueWorkerData&) = delete;

    int& IntPrm(int item) { return intPrm.GetElem(item).Get(1); }
    double& DbPrm(int item) { return dbPrm.GetElem(item).Get(1); }
    void SetVar(int j, char type, char key, double lo, double up);
    // The list GetFracList serves: combined indices and fractional parts.
    void SetFracList(const std::vector<int>& vars, const std::vector<double>& fractions);

    Tools tools;
    int numCons;
    int numVars;
    TreeWorker worker;
    Param<int> intPrm;
    Param<double> dbPrm;
    RowColData localCons;
    RowColData localVars;
    Sol<double> rootLp;
    Sol<double> nodeLp;
    Sol<double> incumbent;
    PseudoCost pseudoCost;
    Inference inference;
    BranchLog branchLog;
    TvoVector<int> fracVars;
    TvoVector<int> fracBasisPos;
    TvoVector<double> fracValues;
    TvoVector<double> fracWidths;
    TvoVector<double> fracScores;
    TvoVector<int> scoreVars;
    TvoVector<long long> scoreCounts;
    TvoVector<double> scoreValues;
    std::vector<int> listVars;
    std::vector<double> listFractions;
    int fracListCalls = 0;
    Node* node = nullptr;
    long long statInt[137] = {};
    double statDb[23] = {};
    // "MoveSerial <id>" and "SetDiving <0|1>" in call order.
    std::vector<std::string> calls;
};

}  // namespace tvo

#endif  // TVO_TESTS_NODESELECT_QUEUEWORKER_H

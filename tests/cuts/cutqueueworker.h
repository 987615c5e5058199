// A tree worker for the cut tests: the cut queue and the cut rounds read a worker only through its
// methods (context, sizes, parameters, row and column data, node LP, pools, bounds, statistics,
// the per-family cut settings, statistics, generator slots and the cut timer). This file holds the
// data those methods return; cutqueueworker.cpp defines the methods, for the tests only.
#ifndef TVO_TESTS_CUTS_CUTQUEUEWORKER_H
#define TVO_TESTS_CUTS_CUTQUEUEWORKER_H

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "cuts/cutpool/cutpool.h"
#include "cuts/cutpool/cutqueue.h"
#include "matrix/matrix.h"
#include "mip/domainpropagation.h"
#include "mip/logics.h"
#include "rowcol/rowcoldata.h"
#include "simplex/lu/lu.h"
#include "solution/sol.h"
#include "tools/param.h"
#include "tools/tools.h"
#include "tree/node.h"
#include "tree/treeworker.h"

namespace tvo {

// One bound change the worker was asked for.
struct CutWorkerBoundCall {
    bool global;
    bool lower;
    int item;
    double value;
    bool changed;
};

// Everything the worker's methods hand out. Variables start continuous with key TvoBndRa on
// [-10, 10] in the global, local and node-LP data alike, objective 0, LP value 0; constraints have
// row length 1 and key TvoBndFr. The node LP is the problem itself (identity permutations) until a
// test changes it; the node is the root with id 0; cut settings hold the worker's defaults.
struct CutQueueWorkerData {
    CutQueueWorkerData(int cons, int vars);
    ~CutQueueWorkerData();
    CutQueueWorkerData(const CutQueueWorkerData&) = delete;
    CutQueueWorkerData& operator=(const CutQueueWorkerData&) = delete;

    double& Tol() { return db.GetElem(TvoPrmDbSimTolPrim).Get(1); }
    double* X() { return nodeLp.ModifyXx(); }
    int& IntPrm(int item) { return intPrm.GetElem(item).Get(1); }
    // Sets column j in the global, local and node-LP data (and its node-LP value to x).
    void SetVar(int j, char type, char key, double lo, double up);
    void SetValue(int j, double x);
    // Sets constraint i (global, local, node LP) and its row of both matrices (node LP too).
    void SetCons(int i, char key, double lo, double up, const std::vector<int>& idx,
                 const std::vector<double>& val);
    // Rebuilds the two row-ordered and the column-ordered matrices from the rows set so far.
    void BuildMatrices();
    // The cuts in a pool as (key, lo, up, idx, val).
    struct PoolCut {
        char key;
        double lo, up;
        std::vector<int> idx;
        std::vector<double> val;
    };
    std::vector<PoolCut> Cuts(CutPool& p);
    // The cuts of the worker's pool followed by those of its local pool.
    std::vector<PoolCut> AllCuts();
    // The worker's defaults of the per-family cut settings for longest row L and V variables.
    void FillCutPrm(int longestRow, int numVarsForDefaults);

    Tools tools;
    int numCons;
    int numVars;
    Param<double> db;
    RowColData globalVars;
    Sol<double> nodeLp;
    // The pools live in the two stores, so that a test can destroy them before the record.
    std::int64_t cutBytesBeforePools;
    std::optional<CutPool> poolStore;
    std::optional<CutPool> userStore;
    CutPool& pool;
    CutPool& user;
    DomainPropagation prop;
    std::set<unsigned long> active;
    std::set<unsigned long> invalid;

    // What the cut rounds read and write.
    Param<int> intPrm;
    // The current node: a real node of id nodeId, made when a round first asks for it.
    std::unique_ptr<Node> node;
    long long nodeId = 0;
    bool root = true;
    bool hasNode = true;
    long long statInt[137] = {};
    double statDb[23] = {};
    int timerStarts[13] = {};
    int timerStops[13] = {};
    long long cutPrmInt[13][14] = {};
    double cutPrmDb[13][6] = {};
    long long cutStatInt[13][15] = {};
    double cutStatDb[13][3] = {};
    void* slots[13] = {};
    bool slotsDropStores = false;
    Logics logics;
    Logics localLogics;
    RowColData globalCons;
    RowColData localCons;
    RowColData localVars;
    std::vector<std::vector<int>> rowIdx;
    std::vector<std::vector<double>> rowVal;
    Matrix matByRow;
    int numConsLp;
    int numVarsLp;
    RowColData lpCons;
    RowColData lpVars;
    Matrix lpByCol;
    Matrix lpByRow;
    Sol<double> lpSol;
    TvoVector<int> permVars;
    // Rebuilt from permVars whenever a round asks for it (numVars for a column outside the node LP).
    TvoVector<int> invPermVars;
    // Node-LP row -> problem row (identity; a cut row of the node LP is not below numCons).
    TvoVector<int> permCons;
    TvoVector<int> fracVars;
    TvoVector<int> fracBasisPos;
    TvoVector<double> fracValues;
    TvoVector<double> fracWidths;
    TvoVector<double> fracScores;
    int fracListCalls = 0;
    std::vector<double> varMinBnd;
    std::vector<double> varMaxBnd;
    std::vector<CutWorkerBoundCall> boundCalls;
    // The pool of cuts valid only below the node, made by the first such cut.
    std::optional<CutPool> localPoolStore;
    CutPool& LocalPool() {
        if (!localPoolStore) localPoolStore.emplace(tools, 0, numVars);
        return *localPoolStore;
    }
    // Every cut appended, with its validity and family.
    struct AppendedCut {
        TreeWorkerCutMethodValid valid;
        CutMethod method;
    };
    std::vector<AppendedCut> appended;

    // What the tableau rounds read: the node LP's factor (made on first use for the node-LP rows;
    // only its dual weights are used), rows of the basis inverse (unit rows unless a test sets
    // the provider), the random order positions (identity unless set) and the validity flags.
    std::unique_ptr<Lu<double>> lu;
    std::function<void(int, SparseVector<double, false>&)> invRowB;
    TvoVector<int> randomOrderPos;
    bool dualValid = true;
    int validateCalls = 0;
    TreeWorker worker;
};

}  // namespace tvo

#endif  // TVO_TESTS_CUTS_CUTQUEUEWORKER_H

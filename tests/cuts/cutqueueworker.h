// A tree worker for the cut queue's tests: the queue reads a worker only through a few methods
// (context, sizes, global variables, node-LP solution, the two pools, the primal tolerance, the
// active and in-validated cut sets, the propagation's row lengths). This file holds the data those
// methods return; cutqueueworker.cpp defines the methods, for the tests only.
#ifndef TVO_TESTS_CUTS_CUTQUEUEWORKER_H
#define TVO_TESTS_CUTS_CUTQUEUEWORKER_H

#include <cstdint>
#include <optional>
#include <set>

#include "cuts/cutpool/cutpool.h"
#include "cuts/cutpool/cutqueue.h"
#include "mip/domainpropagation.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/param.h"
#include "tools/tools.h"
#include "tree/treeworker.h"

namespace tvo {

// Everything the worker's methods hand out. Variables start continuous with key TvoBndRa on
// [-10, 10], objective 0, LP value 0; constraints have row length 1.
struct CutQueueWorkerData {
    CutQueueWorkerData(int cons, int vars);
    ~CutQueueWorkerData();
    CutQueueWorkerData(const CutQueueWorkerData&) = delete;
    CutQueueWorkerData& operator=(const CutQueueWorkerData&) = delete;

    double& Tol() { return db.GetElem(TvoPrmDbSimTolPrim).Get(1); }
    double* X() { return nodeLp.ModifyXx(); }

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
    TreeWorker worker;
};

}  // namespace tvo

#endif  // TVO_TESTS_CUTS_CUTQUEUEWORKER_H

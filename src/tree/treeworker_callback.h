// The host's optimize callback as the node processing calls it: information items refreshed, a
// handle filled for the call, the request slots read back by the caller.
#ifndef TVO_TREE_TREEWORKER_CALLBACK_H
#define TVO_TREE_TREEWORKER_CALLBACK_H

#include "model/callbackhandle.h"
#include "tree/treeworker.h"

namespace tvo {

// Calls the worker's optimize callback at where (the caller checks that one is set) and returns
// its result; handle holds the requests the host wrote.
inline int CallWorkerCallback(TreeWorker& worker, TvoWhere where, CallbackHandle& handle) {
    worker.LogUpdateInfos();
    handle = CallbackHandle{};
    handle.where = where;
    handle.intInfo = &worker.GetIntInfo();
    handle.dbInfo = &worker.GetDbInfo();
    handle.tools = &worker.GetTools();
    handle.worker = &worker;
    return worker.GetOptimizeCallback()(where, &handle, worker.GetOptimizeCallbackUserData());
}

}  // namespace tvo

#endif  // TVO_TREE_TREEWORKER_CALLBACK_H

// The record behind the callback handle that the library hands to the host's optimize callback
// and that the callback queries read. The calling code builds it zeroed, fills what it has and
// reads the result fields back after the call; the record owns nothing.
#ifndef TVO_MODEL_CALLBACKHANDLE_H
#define TVO_MODEL_CALLBACKHANDLE_H

#include "tarvo.h"

namespace tvo {

class Tools;
class TreeWorker;
class Branch;
template <class T>
class Info;

struct CallbackHandle {
    TvoWhere where;
    int nodeResult;       // 0: none
    int heuristicResult;  // 0: none
    int lpResult;         // 0: none
    int branchResult;     // 0: none
    Info<long long>* intInfo;
    Info<double>* dbInfo;
    Tools* tools;
    TreeWorker* worker;  // null outside node processing
    Branch* branch;      // set only at the branching decision
};

// The host's optimize callback: location, callback handle, the host's own pointer.
typedef int (*OptimizeCallback)(TvoWhere where, void* callbackHandle, void* userHandle);

}  // namespace tvo

#endif  // TVO_MODEL_CALLBACKHANDLE_H

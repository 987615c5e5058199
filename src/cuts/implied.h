// Implied bound cuts: for a fractional binary column and an implication of the logic store (the
// binary at one of its bounds forces a bound on a column or on a row's activity), the inequality
// linking the two, added as a cut when the node-LP point violates it enough and otherwise used to
// tighten bounds.
#ifndef TVO_CUTS_IMPLIED_H
#define TVO_CUTS_IMPLIED_H

#include "memmanager/memstl.h"
#include "tree/treeworker.h"

namespace tvo {

class Logics;
class RowColData;
class Tools;
template <class SolReal>
class Sol;

// The generator object of the implied bound family, kept in the worker's slot; no state of its own.
class CutsImplied {
public:
    CutsImplied(Tools& tools, TreeWorker& worker) : tools_(&tools), worker_(&worker) {}

    // One pass over the fractional binaries with the given store and row/column data; adds to
    // numCuts and numBounds. CutRetAbort when an implication contradicts a bound. numVars,
    // fracValues and valid are not used.
    CutRet CenerateCuts(Logics& logics, int numCons, int numVars, RowColData& cons, RowColData& vars,
                        Sol<double>& sol, TvoVector<int>& fracVars, TvoVector<double>& fracValues,
                        int& numCuts, int& numBounds, int limit, bool local, TreeWorkerCutMethodValid valid);

private:
    Tools* tools_;
    TreeWorker* worker_;
};

}  // namespace tvo

#endif  // TVO_CUTS_IMPLIED_H

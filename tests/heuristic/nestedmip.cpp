// The stand-in of the nested MIP solve: the test's hook decides the return code and the
// solutions.
#include "heuristic/nestedmip.h"

#include "matrix/matrix.h"
#include "solution/solutionpool.h"
#include "tarvo.h"

namespace tvo {

NestedSolveHook& NestedSolve() {
    // One hook serves the whole program and outlives each test, so a hook left set would also run
    // in later solves.
    static NestedSolveHook hook;
    return hook;
}

void Mip::Optimize() {
    // Set before the hook runs, so a hook can replace it, for example with TvoRetTimeLimit.
    SetReturnCode(TvoRetOk);
    if (NestedSolve()) NestedSolve()(*this);
}

// x needs one value per nested column, in the nested problem's numbering.
Sol<double> NestedPoint(Mip& mip, const std::vector<double>& x) {
    Sol<double> s(&MipTestPeer::Cons(mip).GetTools());
    const int m = mip.GetNumCons();
    const int n = mip.GetNumVars();
    s.ExpandCons(m);
    s.ExpandVars(n);
    std::vector<double> act(static_cast<std::size_t>(m), 0.0);
    const Matrix& a = MipTestPeer::ByCol(mip);
    for (int j = 0; j < n; ++j) {
        s.ModifyXx()[j] = x[static_cast<std::size_t>(j)];
        s.ModifyKx()[j] = TvoStaSb;
        int len = 0;
        const int* idx = nullptr;
        const double* val = nullptr;
        a.GetVecPtr(j, len, idx, val);
        // Activities build up column by column: for a row x0 - x1 with x = {3, 2}, act goes 0, 3,
        // 1.
        for (int t = 0; t < len; ++t)
            act[static_cast<std::size_t>(idx[t])] += val[t] * x[static_cast<std::size_t>(j)];
    }
    for (int i = 0; i < m; ++i) {
        s.ModifyXs()[i] = act[static_cast<std::size_t>(i)];
        s.ModifyKs()[i] = TvoStaBa;
    }
    s.SetDefined();
    return s;
}

void AddToNestedPool(Mip& mip, const Sol<double>& s) {
    // This label stays with the nested pool; the RENS test expects SolFoundRens in the worker's.
    mip.GetSolPool()->Add(s, MipTestPeer::Cons(mip), MipTestPeer::Vars(mip), MipTestPeer::ObjConst(mip), 0, 0,
                          SolFoundNodeLp, false);
}

}  // namespace tvo

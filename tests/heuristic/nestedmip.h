// A steerable stand-in of the nested MIP solve (Mip::Optimize) for the heuristics' tests, and a
// peer that reads the nested problem a sub-MIP environment built.
#ifndef TVO_TESTS_HEURISTIC_NESTEDMIP_H
#define TVO_TESTS_HEURISTIC_NESTEDMIP_H

#include <functional>
#include <vector>

#include "mip/mip.h"
#include "solution/sol.h"

namespace tvo {

class MipTestPeer {
public:
    static RowColData& Cons(Mip& m) { return m.consData_; }
    static RowColData& Vars(Mip& m) { return m.varsData_; }
    static Matrix& ByCol(Mip& m) { return m.matrixByCol_; }
    static double ObjConst(Mip& m) { return m.objConst_; }
    static int SubMipLevel(Mip& m) { return m.subMipLevel_; }
};

// When set, Mip::Optimize calls it; unset, a solve returns TvoRetOk and finds nothing.
using NestedSolveHook = std::function<void(Mip& mip)>;
NestedSolveHook& NestedSolve();

// Clears the hook when the test ends.
struct NestedSolveScope {
    explicit NestedSolveScope(NestedSolveHook hook) { NestedSolve() = std::move(hook); }
    ~NestedSolveScope() { NestedSolve() = nullptr; }
};

// A point of the nested problem: column values x, rows at their activities.
Sol<double> NestedPoint(Mip& mip, const std::vector<double>& x);
// Adds s to the nested solve's pool (no duplicate screening).
void AddToNestedPool(Mip& mip, const Sol<double>& s);

}  // namespace tvo

#endif  // TVO_TESTS_HEURISTIC_NESTEDMIP_H

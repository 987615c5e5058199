/*
 * Builds, in member order, a context, two matrix copies on it and the propagation that uses them,
 * then initializes that propagation.
 */
#include "model/tightpropagation.h"

#include "tools/param.h"

namespace tvo {

// cons, vars and dbParams are passed on by address, so they must outlive this object.
TightPropagation::TightPropagation(Env* env, const Log& log, int m, int n, RowColData& cons, RowColData& vars,
                                   double objConst, const Matrix& cols, const Matrix& rows,
                                   Param<double>& dbParams, unsigned long long stamp)
    : tools_(env, log, m, n),
      cols_(tools_, cols),
      rows_(tools_, rows),
      numCons_(m),
      numVars_(n),
      stamp_(stamp),
      prop_(&tools_, m, n, &cons, &vars, objConst, &cols_, &rows_, &dbParams) {
    prop_.Init(cons, vars);
}

}  // namespace tvo

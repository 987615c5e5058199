// Coefficient cuts: coefficient tightening on the rows of the node LP. In a row side that the
// column bounds can violate, the coefficient of an integer column whose unit move already makes
// the side redundant shrinks together with the right-hand side; the strengthened side is valid
// for all integer points and is added as a cut when the LP point violates it.
#ifndef TVO_CUTS_COEFF_H
#define TVO_CUTS_COEFF_H

#include "memmanager/memstl.h"
#include "tree/treeworker.h"

namespace tvo {

class Logics;
class Matrix;
class RowColData;
class Tools;
template <class SolReal>
class Sol;

// The generator object of the coefficient family, kept in the worker's slot; no state of its own.
class CutsCoeff {
public:
    CutsCoeff(Tools& tools, TreeWorker& worker) : tools_(&tools), worker_(&worker) {}

    // Tightens every side of the numCons rows of matByRow; numCuts and numBounds restart at 0.
    // local: rows and columns are the node LP's, cuts are translated to problem columns and
    // added as local. Always CutRetNone. logics, numVars, matByCol, the fractional lists, limit
    // and valid are not used.
    CutRet CenerateCuts(Logics& logics, int numCons, int numVars, const RowColData& cons,
                        const RowColData& vars, const Matrix& matByCol, const Matrix& matByRow,
                        Sol<double>& sol, TvoVector<int>& fracVars, TvoVector<double>& fracValues,
                        int& numCuts, int& numBounds, int limit, bool local, TreeWorkerCutMethodValid valid);

private:
    Tools* tools_;
    TreeWorker* worker_;
};

}  // namespace tvo

#endif  // TVO_CUTS_COEFF_H

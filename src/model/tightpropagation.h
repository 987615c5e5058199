// The domain propagation of a model's tight mode, with the context and the two matrix copies it
// runs on.
//
// The propagation partitions its matrices in place and keeps its pooled lists for its whole life,
// while the model goes on changing its own matrices (element changes, row-wise reads, rebuilt
// copies) and re-dimensioning its own pools. So the tight-mode propagation works on copies of the
// model's column-ordered matrix and its row-ordered copy taken at the start, on a context of its
// own; only the constraint and variable data it is attached to are the model's.
#ifndef TVO_MODEL_TIGHTPROPAGATION_H
#define TVO_MODEL_TIGHTPROPAGATION_H

#include "matrix/matrix.h"
#include "mip/domainpropagation.h"
#include "tools/tools.h"

namespace tvo {

class Env;
class Log;
template <class T>
class Param;

class TightPropagation {
public:
    // Over m constraints and n variables of the given data; cols and rows are the model's prepared
    // matrices, copied. The structure stamp is the model's at the start.
    TightPropagation(Env* env, const Log& log, int m, int n, RowColData& cons, RowColData& vars,
                     double objConst, const Matrix& cols, const Matrix& rows, Param<double>& dbParams,
                     unsigned long long stamp);
    TightPropagation(const TightPropagation&) = delete;
    TightPropagation& operator=(const TightPropagation&) = delete;

    DomainPropagation& Get() { return prop_; }
    int GetNumCons() const { return numCons_; }
    int GetNumVars() const { return numVars_; }
    unsigned long long GetStamp() const { return stamp_; }

private:
    // A copy of a matrix on the given context.
    struct MatrixCopy : public Matrix {
        MatrixCopy(Tools& tools, const Matrix& source) : Matrix(tools, MemStatMatrix) { ApiCopyR(source); }
    };

    // Declared first: destroyed last, after everything that took storage from it.
    Tools tools_;
    MatrixCopy cols_;
    MatrixCopy rows_;
    int numCons_;
    int numVars_;
    unsigned long long stamp_;
    DomainPropagation prop_;
};

}  // namespace tvo

#endif  // TVO_MODEL_TIGHTPROPAGATION_H

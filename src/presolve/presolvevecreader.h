// One stored vector of a matrix, pending changes included, read into pooled buffers of a dimension
// kind (0 for a column's rows, 1 for a row's columns).
#ifndef TVO_PRESOLVE_PRESOLVEVECREADER_H
#define TVO_PRESOLVE_PRESOLVEVECREADER_H

#include "matrix/matrix.h"
#include "smartptr/smartptr.h"

namespace tvo {

class PresolveVecReader {
public:
    PresolveVecReader(Tools* tools, int kind)
        : idx_(tools, kind, __FILE__, __LINE__), val_(tools, kind, __FILE__, __LINE__) {}
    void Read(Matrix& a, int vec) { a.AcolGetVarI(vec, nz_, idx_.GetPtr(), val_.GetPtr()); }
    int Size() const { return nz_; }
    int Idx(int t) const { return idx_.GetPtr()[t]; }
    double Val(int t) const { return val_.GetPtr()[t]; }
    const int* Idx() const { return idx_.GetPtr(); }
    const double* Val() const { return val_.GetPtr(); }

private:
    SmartPtrPool<int> idx_;
    SmartPtrPool<double> val_;
    int nz_ = 0;
};

}  // namespace tvo

#endif  // TVO_PRESOLVE_PRESOLVEVECREADER_H

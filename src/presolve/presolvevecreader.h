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
    void Read(Matrix& a, int vec) {
        a.AcolGetVarI(vec, nz_, idx_.GetPtr(), val_.GetPtr());
        ip_ = idx_.GetPtr();
        vp_ = val_.GetPtr();
    }
    // The same entries as Read, but a vector without pending changes is read where it is stored:
    // only for a caller that leaves the matrix unchanged until it is done with the entries.
    void View(Matrix& a, int vec) { a.AcolViewVarI(vec, nz_, idx_.GetPtr(), val_.GetPtr(), ip_, vp_); }
    int Size() const { return nz_; }
    int Idx(int t) const { return ip_[t]; }
    double Val(int t) const { return vp_[t]; }
    const int* Idx() const { return ip_; }
    const double* Val() const { return vp_; }

private:
    SmartPtrPool<int> idx_;
    SmartPtrPool<double> val_;
    int nz_ = 0;
    const int* ip_ = nullptr;
    const double* vp_ = nullptr;
};

}  // namespace tvo

#endif  // TVO_PRESOLVE_PRESOLVEVECREADER_H

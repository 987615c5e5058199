// The primal pass of the simplex driver: a Simplex whose optimize step does nothing. It runs as
// the clean-up pass after a dual simplex pass that ended with perturbation, shifts or tightened
// bounds still in place, which the driver then clears.
#ifndef TVO_SIMPLEX_PRIMALPASS_H
#define TVO_SIMPLEX_PRIMALPASS_H

#include "simplex/simplex.h"

namespace tvo {

template <class SimReal>
class PrimalPass : public Simplex<SimReal> {
public:
    // The Simplex arguments up to the callback user pointer, then the start-log flag; the end log
    // is never suppressed by the pass itself.
    PrimalPass(Tools* tools, Log* log, int cons, int vars, Param<int>* prmint, Param<double>* prmdb,
               FakeRowColData* fakecons, FakeRowColData* fakevars, double objconst, Matrix* amatrix,
               Matrix* rowmatrix, SimHistory* simhistory, Lu<SimReal>* lu, Sol<SimReal>* sol,
               Info<long long>* infoint, Info<double>* infodb, LpTransform* lptransform,
               OptimizeCallback callback, void* callbackhandle, void* callbackuser, bool nostartlog);

    // Changes nothing; the status stays 0.
    void Optimize(bool /*unused*/) {}

private:
    // Work vectors of the pass, sized m, m, n and m.
    SparseVector<SimReal, true> work1_;
    SparseVector<SimReal, true> work2_;
    SparseVector<SimReal, true> work3_;
    SparseVector<SimReal, true> work4_;
};

extern template class PrimalPass<double>;
extern template class PrimalPass<long double>;

}  // namespace tvo

#endif  // TVO_SIMPLEX_PRIMALPASS_H

// PrimalPass: construction. Included by simplex.cpp only.
#include "simplex/primalpass.h"

namespace tvo {

template <class SimReal>
PrimalPass<SimReal>::PrimalPass(Tools* tools, Log* log, int cons, int vars, Param<int>* prmint,
                                Param<double>* prmdb, FakeRowColData* fakecons, FakeRowColData* fakevars,
                                double objconst, Matrix* amatrix, Matrix* rowmatrix, SimHistory* simhistory,
                                Lu<SimReal>* lu, Sol<SimReal>* sol, Info<long long>* infoint,
                                Info<double>* infodb, LpTransform* lptransform, OptimizeCallback callback,
                                void* callbackhandle, void* callbackuser, bool nostartlog)
    : Simplex<SimReal>(tools, log, cons, vars, prmint, prmdb, fakecons, fakevars, objconst, amatrix,
                       rowmatrix, simhistory, lu, sol, infoint, infodb, lptransform, callback, callbackhandle,
                       callbackuser, nostartlog, false),
      work1_(tools, cons, 0),
      work2_(tools, cons, 0),
      work3_(tools, vars, 1),
      work4_(tools, cons, 0) {}

}  // namespace tvo

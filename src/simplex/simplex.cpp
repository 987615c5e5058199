// The simplex base and its primal pass in double precision; long double has its own unit
// (simplex_longdouble.cpp).
#include "simplex/simplex.h"

#include "simplex/simplex_members.ipp"

namespace tvo {

template class Simplex<double>;
template class PrimalPass<double>;

template void Simplex<double>::SimUpdateNonInputs(Simplex<double>&);
template void Simplex<double>::SimCalcUpdatedRowBInv(int, double, SparseVector<double, true>&, double);
template void Simplex<double>::SimCalcUpdatedRowA(const Matrix&, const Matrix&, SparseVector<double, true>&,
                                                  SparseVector<double, true>&, int, SimShuffleLevel, double,
                                                  bool);

}  // namespace tvo

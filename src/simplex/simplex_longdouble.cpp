// The simplex base and its primal pass in long double precision; double has its own unit
// (simplex.cpp).
#include "simplex/simplex.h"

#include "simplex/simplex_members.ipp"

namespace tvo {

template class Simplex<long double>;
template class PrimalPass<long double>;

template void Simplex<long double>::SimUpdateNonInputs(Simplex<long double>&);
template void Simplex<long double>::SimUpdateNonInputs(Simplex<double>&);
template void Simplex<long double>::SimCalcUpdatedRowBInv(int, long double, SparseVector<long double, true>&,
                                                          long double);
template void Simplex<long double>::SimCalcUpdatedRowA(const Matrix&, const Matrix&,
                                                       SparseVector<long double, true>&,
                                                       SparseVector<long double, true>&, int, SimShuffleLevel,
                                                       long double, bool);

}  // namespace tvo

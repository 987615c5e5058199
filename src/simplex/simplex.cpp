// The one place where the simplex base and its primal pass are instantiated, for double and for
// long double. The member definitions live in the files included below, one per concern.
#include "simplex/simplex.h"

#include "simplex/primalpass.h"
#include "simplex/simplex_binv.ipp"
#include "simplex/simplex_checks.ipp"
#include "simplex/simplexdriver.h"
#include "simplex/simplex_pivotrow.ipp"
#include "simplex/simplex_quality.ipp"
#include "simplex/simplex_refac.ipp"
#include "simplex/simplex_slacks.ipp"
#include "simplex/simplex_start.ipp"
#include "simplex/simplex_state.ipp"
#include "simplex/simplex_values.ipp"
#include "simplex/primalpass.ipp"

namespace tvo {

template class Simplex<double>;
template class Simplex<long double>;
template class PrimalPass<double>;
template class PrimalPass<long double>;

template void Simplex<double>::SimUpdateNonInputs(Simplex<double>&);
template void Simplex<long double>::SimUpdateNonInputs(Simplex<long double>&);
template void Simplex<long double>::SimUpdateNonInputs(Simplex<double>&);

template void Simplex<double>::SimCalcUpdatedRowBInv(int, double, SparseVector<double, true>&, double);
template void Simplex<long double>::SimCalcUpdatedRowBInv(int, long double, SparseVector<long double, true>&,
                                                          long double);

template void Simplex<double>::SimCalcUpdatedRowA(const Matrix&, const Matrix&, SparseVector<double, true>&,
                                                  SparseVector<double, true>&, int, SimShuffleLevel, double, bool);
template void Simplex<long double>::SimCalcUpdatedRowA(const Matrix&, const Matrix&, SparseVector<long double, true>&,
                                                       SparseVector<long double, true>&, int, SimShuffleLevel,
                                                       long double, bool);

}  // namespace tvo

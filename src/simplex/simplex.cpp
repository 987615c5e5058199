// The one place where the simplex base and its primal pass are instantiated, for double and for
// long double. The member definitions live in the files included below, one per concern.
#include "simplex/simplex.h"

#include "simplex/primalpass.h"
#include "simplex/primalpass.ipp"
#include "simplex/simplexbinv.ipp"
#include "simplex/simplexchecks.ipp"
#include "simplex/simplexdriver.h"
#include "simplex/simplexpivotrow.ipp"
#include "simplex/simplexquality.ipp"
#include "simplex/simplexrefac.ipp"
#include "simplex/simplexslacks.ipp"
#include "simplex/simplexstart.ipp"
#include "simplex/simplexstate.ipp"
#include "simplex/simplexvalues.ipp"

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
                                                  SparseVector<double, true>&, int, SimShuffleLevel, double,
                                                  bool);
template void Simplex<long double>::SimCalcUpdatedRowA(const Matrix&, const Matrix&,
                                                       SparseVector<long double, true>&,
                                                       SparseVector<long double, true>&, int, SimShuffleLevel,
                                                       long double, bool);

}  // namespace tvo

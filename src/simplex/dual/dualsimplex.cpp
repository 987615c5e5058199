// The one place where the dual simplex is instantiated, for double and for long double. The
// member definitions live in the files included below, one per concern.
#include "simplex/dual/dualsimplex.h"

#include "simplex/dual/dualsimplex_object.ipp"
#include "simplex/dual/dualsimplex_ratiotest.ipp"
#include "simplex/dual/dualsimplex_ratiotestpasses.ipp"
#include "simplex/dual/dualsimplex_ratiotestswap.ipp"
#include "simplex/dual/dualsimplex_checks.ipp"
#include "simplex/dual/dualsimplex_updates.ipp"
#include "simplex/dual/dualsimplex_primalupdate.ipp"
#include "simplex/dual/dualsimplex_rowsel.ipp"
#include "simplex/dual/dualsimplex_iteration.ipp"
#include "simplex/dual/dualsimplex_refactor.ipp"
#include "simplex/dual/dualsimplex_info.ipp"
#include "simplex/dual/dualsimplex_phase.ipp"
#include "simplex/dual/dualsimplex_perturb.ipp"
#include "simplex/dual/dualsimplex_boundtight.ipp"
#include "simplex/dual/dualsimplex_loop.ipp"
#include "simplex/dual/dualsimplex_terminate.ipp"

namespace tvo {

template class DualSimplex<double>;
template class DualSimplex<long double>;

}  // namespace tvo

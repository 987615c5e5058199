// The one place where the dual simplex is instantiated, for double and for long double. The
// member definitions live in the files included below, one per concern.
#include "simplex/dual/dualsimplex.h"

#include "simplex/dual/dualboundtight.ipp"
#include "simplex/dual/dualchecks.ipp"
#include "simplex/dual/dualinfo.ipp"
#include "simplex/dual/dualiteration.ipp"
#include "simplex/dual/dualloop.ipp"
#include "simplex/dual/dualperturb.ipp"
#include "simplex/dual/dualphase.ipp"
#include "simplex/dual/dualprimalupdate.ipp"
#include "simplex/dual/dualrefactor.ipp"
#include "simplex/dual/dualrowsel.ipp"
#include "simplex/dual/dualsimplexobject.ipp"
#include "simplex/dual/dualterminate.ipp"
#include "simplex/dual/dualupdates.ipp"
#include "simplex/dual/ratiotest.ipp"
#include "simplex/dual/ratiotestpasses.ipp"
#include "simplex/dual/ratiotestswap.ipp"

namespace tvo {

template class DualSimplex<double>;
template class DualSimplex<long double>;

}  // namespace tvo

// The one place where both leaving-row selectors of the dual simplex are instantiated, for double
// and for long double. The member definitions live in the files included below, one per concern.
#include "simplex/dual/dualappsteep.ipp"
#include "simplex/dual/dualrowchoice.ipp"
#include "simplex/dual/dualsteep.ipp"
#include "simplex/dual/rowselectorstate.ipp"

namespace tvo {

// Emits the compiled selector code that other units link against: dualsteep.h declares its class
// instances extern, so including that header alone yields no bodies for the members defined out of
// line. The shared base comes first, then both selectors, and last the pivot updates, which are
// member templates and need their own lines because instantiating a class leaves its member
// templates out.
template class RowSelectorState<double>;
template class RowSelectorState<long double>;
// Covers the ordinary members whose definitions are visible at this point; one without a visible
// body is skipped silently and surfaces only as an unresolved symbol at link time.
template class SelectSteepesteEdge<double>;
template class SelectSteepesteEdge<long double>;
template class SelectAppSteepesteEdge<double>;
template class SelectAppSteepesteEdge<long double>;

// Both flags are deduced from the vector types, here CompressedInv = CompressedUp = true. A call
// with another combination, say an uncompressed rho, needs its own line.
template void SelectSteepesteEdge<double>::UpdateWeightsAndXb(bool, SparseVector<double, true>&,
                                                              const SparseVector<double, true>&, int,
                                                              long double, long double, long double, double,
                                                              const double*, const double*, double&);
// Only tol, redcost and the vector entries follow SimReal; step, pivot and rownorm2 are long
// double and the costs double in either precision. The list must match the declaration exactly, or
// this does not compile.
template void SelectSteepesteEdge<long double>::UpdateWeightsAndXb(bool, SparseVector<long double, true>&,
                                                                   const SparseVector<long double, true>&,
                                                                   int, long double, long double, long double,
                                                                   long double, const double*, const double*,
                                                                   long double&);
// The parameter list picks the pivot overload; the four-argument UpdateXb is no template and comes
// with the class.
template void SelectSteepesteEdge<double>::UpdateXb(bool, SparseVector<double, true>&,
                                                    const SparseVector<double, true>&, int, long double,
                                                    long double, double, const double*, const double*,
                                                    double&);
template void SelectSteepesteEdge<long double>::UpdateXb(bool, SparseVector<long double, true>&,
                                                         const SparseVector<long double, true>&, int,
                                                         long double, long double, long double, const double*,
                                                         const double*, long double&);
template void SelectAppSteepesteEdge<double>::UpdateWeightsAndXb(bool, SparseVector<double, true>&,
                                                                 const SparseVector<double, true>&, int,
                                                                 long double, long double, long double,
                                                                 double, const double*, const double*,
                                                                 double&);
template void SelectAppSteepesteEdge<long double>::UpdateWeightsAndXb(bool, SparseVector<long double, true>&,
                                                                      const SparseVector<long double, true>&,
                                                                      int, long double, long double,
                                                                      long double, long double, const double*,
                                                                      const double*, long double&);

}  // namespace tvo

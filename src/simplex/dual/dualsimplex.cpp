// The dual simplex in double precision; long double has its own unit (dualsimplex_longdouble.cpp).
#include "simplex/dual/dualsimplex.h"

#include "simplex/dual/dualsimplex_members.ipp"

namespace tvo {

template class DualSimplex<double>;

}  // namespace tvo

// The dual simplex in long double precision; double has its own unit (dualsimplex.cpp).
#include "simplex/dual/dualsimplex.h"

#include "simplex/dual/dualsimplex_members.ipp"

namespace tvo {

template class DualSimplex<long double>;

}  // namespace tvo

// Every member definition of the simplex base and its primal pass, one file per concern. Each
// precision is instantiated in a unit of its own (simplex.cpp, simplex_longdouble.cpp).
#ifndef TVO_SIMPLEX_SIMPLEX_MEMBERS_IPP
#define TVO_SIMPLEX_SIMPLEX_MEMBERS_IPP

#include "simplex/simplex.h"

#include "simplex/primalpass.h"
#include "simplex/primalpass.ipp"
#include "simplex/simplex_binv.ipp"
#include "simplex/simplex_checks.ipp"
#include "simplex/simplex_pivotrow.ipp"
#include "simplex/simplex_quality.ipp"
#include "simplex/simplex_refac.ipp"
#include "simplex/simplex_slacks.ipp"
#include "simplex/simplex_start.ipp"
#include "simplex/simplex_state.ipp"
#include "simplex/simplex_values.ipp"
#include "simplex/simplexdriver.h"

#endif  // TVO_SIMPLEX_SIMPLEX_MEMBERS_IPP

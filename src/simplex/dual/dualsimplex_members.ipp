// Every member definition of the dual simplex, one file per concern. Each precision is
// instantiated in a unit of its own (dualsimplex.cpp, dualsimplex_longdouble.cpp), so the two
// heaviest units of the library compile side by side.
#ifndef TVO_SIMPLEX_DUAL_DUALSIMPLEX_MEMBERS_IPP
#define TVO_SIMPLEX_DUAL_DUALSIMPLEX_MEMBERS_IPP

#include "simplex/dual/dualsimplex.h"

#include "simplex/dual/dualsimplex_boundtight.ipp"
#include "simplex/dual/dualsimplex_checks.ipp"
#include "simplex/dual/dualsimplex_info.ipp"
#include "simplex/dual/dualsimplex_iteration.ipp"
#include "simplex/dual/dualsimplex_loop.ipp"
#include "simplex/dual/dualsimplex_object.ipp"
#include "simplex/dual/dualsimplex_perturb.ipp"
#include "simplex/dual/dualsimplex_phase.ipp"
#include "simplex/dual/dualsimplex_primalupdate.ipp"
#include "simplex/dual/dualsimplex_ratiotest.ipp"
#include "simplex/dual/dualsimplex_ratiotestpasses.ipp"
#include "simplex/dual/dualsimplex_ratiotestswap.ipp"
#include "simplex/dual/dualsimplex_rayproof.ipp"
#include "simplex/dual/dualsimplex_refactor.ipp"
#include "simplex/dual/dualsimplex_rowsel.ipp"
#include "simplex/dual/dualsimplex_terminate.ipp"
#include "simplex/dual/dualsimplex_updates.ipp"

#endif  // TVO_SIMPLEX_DUAL_DUALSIMPLEX_MEMBERS_IPP

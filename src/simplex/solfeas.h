// How far a simplex solution is from primal and from dual feasibility, measured against the bound
// keys and bounds of two row/column views (constraints first, then variables).
//
// Primal: the largest basic bound violation, the largest distance of a nonbasic item from the
// bound its status names, the largest superbasic column value, the number of basic bound
// violations and the number of status errors (a nonbasic status the bound key does not allow, a
// superbasic item outside its bounds), which is added to and never reset.
//
// Dual: the largest nonbasic dual infeasibility, the largest basic dual sign violation, the
// number of dual infeasibilities and, with flip, the number of ranged items moved to their other
// bound to repair their sign (the objective change of the moves is added to *objchange when
// given). Without flip the solution status is as it was on entry.
//
// The Tools context and the matrix are not read.
#ifndef TVO_SIMPLEX_SOLFEAS_H
#define TVO_SIMPLEX_SOLFEAS_H

namespace tvo {

class FakeRowColData;
class Matrix;
class Tools;
template <class T>
class Sol;

template <class SimReal>
void CalcSolPrimalFeas(Tools* tools, const int& m, const int& n, const FakeRowColData& cons,
                       const FakeRowColData& vars, const Matrix* amatrix, SimReal tol,
                       const Sol<SimReal>& sol, SimReal& maxbasviol, SimReal& maxnonbasdev, SimReal& maxsbval,
                       int& numbasviol, int& numstaterr);

template <class SimReal>
void CalcSolDualFeas(Tools* tools, const int& m, const int& n, const FakeRowColData& cons,
                     const FakeRowColData& vars, const Matrix* amatrix, SimReal tol, Sol<SimReal>& sol,
                     SimReal& maxnonbasinf, SimReal& maxbassignviol, int& numinf, int& numflips, bool flip,
                     SimReal* objchange);

}  // namespace tvo

#endif  // TVO_SIMPLEX_SOLFEAS_H

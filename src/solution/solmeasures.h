// Measures of a solution against its model: primal and dual objective, primal bound and equation
// infeasibility, dual sign and equation infeasibility.
//
// m and n are the model's constraint and variable counts; the solution and both tables hold at
// least that many items, and the matrix is the column-ordered constraint matrix with no pending
// changes and m rows. The reduced cost of an item is y for a constraint and rc for a variable.
// Every output starts at 0; "folded" means the running maximum of the output and the value.
#ifndef TVO_SOLUTION_SOLMEASURES_H
#define TVO_SOLUTION_SOLMEASURES_H

#include "solution/sol.h"

namespace tvo {

class Matrix;
class RowColData;
class Tools;

// The plain objective sum: slack cost times xs over the constraints, then cost times xx over the
// variables, in item order. Every figure that must agree with a solution's objective bit for bit
// (a heuristic's test before it writes its point back) sums through here. Sum is the type the
// products are taken and added in (wider than SolReal only for a sum that overflowed).
template <class SolReal, class Sum = SolReal>
inline Sum PlainPrimalObjSum(int m, int n, const double* cs, const double* cx, const SolReal* xs,
                             const SolReal* xx) {
    Sum obj = 0;
    // Unrolled: the node LP's objective is read after every solve.
#pragma GCC unroll 4
    for (int i = 0; i < m; ++i) obj += static_cast<Sum>(cs[i]) * xs[i];
#pragma GCC unroll 4
    for (int j = 0; j < n; ++j) obj += static_cast<Sum>(cx[j]) * xx[j];
    return obj;
}

// Plain form: slack cost times xs over the constraints plus cost times xx over the variables.
// Basis form: xb times the cost of the item basic at each basis position, plus the two sums
// restricted to the items whose key is not TvoStaBa.
template <class SolReal>
double CalcSolPrimalObj(Tools* tools, const int& m, const int& n, const RowColData& cons,
                        const RowColData& vars, const Sol<SolReal>& sol, bool basisForm);

// The reduced cost of every item at TvoStaLo or TvoStaFx times its lower bound, at TvoStaUp times
// its upper bound; other keys add nothing.
template <class SolReal>
double CalcSolDualObj(Tools* tools, const int& m, const int& n, const RowColData& cons,
                      const RowColData& vars, const Sol<SolReal>& sol);
// The same; the matrix is not read.
template <class SolReal>
double CalcSolDualObj(Tools* tools, const int& m, const int& n, const RowColData& cons,
                      const RowColData& vars, const Matrix& a, const Sol<SolReal>& sol);

// Bound and key checks of every item with tolerance tol, and the residuals A xx - xs (summed in
// extended precision). Semi-continuous and semi-integer items whose value is below tol in
// magnitude are skipped (after a super-basic variable's magnitude has been folded). The solution
// is not changed.
template <class SolReal>
void CalcSolPrimalQuality(Tools* tools, const int& m, const int& n, const RowColData& cons,
                          const RowColData& vars, const Matrix& a, double tol, const Sol<SolReal>& sol,
                          double* maxBasViol, double* maxNonBasDist, double* maxSuperBasic,
                          double* maxResidual, int* numBasViol, int* numInvalidKeys, int* numResidual);

// Sign checks of the reduced costs with tolerance tol, and the residuals y - slack cost - dual
// and rc - (c - column of A times the duals) (the latter summed in extended precision). With
// repair, a non-basic ranged item whose violation exceeds tol moves to the bound its reduced cost
// asks for, and cost times the move is added to *objChange (when given). The keys and values are
// taken through the writable accessors; without repair the status found on entry is set again.
template <class SolReal>
void CalcSolDualQuality(Tools* tools, const int& m, const int& n, const RowColData& cons,
                        const RowColData& vars, const Matrix& a, double tol, Sol<SolReal>& sol,
                        double* dualBasInf, double* dualNonBasBndInf, double* maxBasicRc, double* maxResidual,
                        int* numSignViol, int* numResidual, int* numRepaired, bool repair, double* objChange);

// Whether a solution passes the dual test (the largest dual infeasibility of a non-basic item, the
// largest wrong-sign dual of a basic item and the largest dual residual within dualTol) and then
// the primal test (all four primal maxima within primTol); measures only.
bool SolWithinTolerances(Tools* tools, int m, int n, const RowColData& cons, const RowColData& vars,
                         const Matrix& a, Sol<double>& sol, double primTol, double dualTol);

// How far below the LP's objective a point inside the bounds can go through the non-basic items
// whose reduced costs have the wrong sign (inside the dual tolerance an optimum may keep such
// items, and on rows of wide activity they move the objective by far more than the tolerance):
// each such item's reduced cost times the distance it can move. A row's activity moves to its
// other side or as far as its columns' bounds allow; rows is the row-ordered matrix. Returns +inf
// when an item with a wrong sign can move without limit; rows past m (cuts) count as basic.
double WrongSignAllowance(int m, int n, const RowColData& cons, const RowColData& vars, const Matrix& rows,
                          const Sol<double>& lp);

// The smallest magnitude, least or more, among the wrong-signed duals that WrongSignAllowance
// counts whose item alone allows more than slack; +inf when there is none. A solve again leaves
// such an item where it is unless its dual tolerance lies below this value.
double WrongSignCarryingDual(int m, int n, const RowColData& cons, const RowColData& vars, const Matrix& rows,
                             const Sol<double>& lp, double slack, double least);

}  // namespace tvo

#endif  // TVO_SOLUTION_SOLMEASURES_H

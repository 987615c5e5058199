// The pass-through presolve driver (see internpresolve.h).
#include "presolve/internpresolve.h"

#include "matrix/matrix.h"
#include "tools/exc.h"

namespace tvo {

InternPresolve::InternPresolve(Tools& tools, int numCons, int numVars, Param<int>& intParams,
                               Param<double>& dbParams, double objConst, RowColData& consData,
                               RowColData& varsData, Matrix& matrixCols, Matrix& matrixRows,
                               SimHistory& simHistory, Lu<double>& lu, Lu<long double>& luQuad,
                               Sol<double>& sol, Sol<long double>& solQuad, SolutionPool*,
                               Info<long long>& intInfo, Info<double>& dbInfo, Sol<double>*, OptimizeCallback,
                               CallbackHandle*, void*)
    : tools_(tools),
      numCons_(numCons),
      numVars_(numVars),
      intParams_(intParams),
      dbParams_(dbParams),
      objConst_(objConst),
      consData_(consData),
      varsData_(varsData),
      matrixCols_(matrixCols),
      matrixRows_(matrixRows),
      simHistory_(simHistory),
      lu_(lu),
      luQuad_(luQuad),
      sol_(sol),
      solQuad_(solQuad),
      intInfo_(intInfo),
      dbInfo_(dbInfo) {}

void InternPresolve::PreSolveLP() {
    TVO_TRY {
        matrixCols_.ApiSetColumnOrder();
        matrixCols_.ApiApplyCache();
        matrixRows_.ApiTransposeCopy(matrixCols_, true);
    }
    TVO_CATCH
}

void InternPresolve::PostSolveLP() {}

}  // namespace tvo

// Stand-in of the bound reduction by row activities (see boundreduction.h).
#include "presolve/boundreduction.h"

#include "tools/exc.h"

namespace tvo {

template <class SolReal>
void DoPrimalBoundReduction(Tools& /*tools*/, int numCand, int* candRows, int& /*numChanged*/,
                            int* /*changedCols*/, int* rowSideUsed, const int& numRows,
                            const int& /*numCols*/, const RowColData& /*origRows*/,
                            const RowColData& /*origCols*/, RowColData& /*rows*/, RowColData& /*cols*/,
                            const Matrix& /*colMatrix*/, const Matrix& /*rowMatrix*/, Sol<SolReal>* /*sol*/,
                            int /*workFactor*/, int /*relaxMode*/, double /*tol*/, double /*coefThreshold*/,
                            double /*intTol*/, bool /*columnPass*/, bool /*roundIntegers*/) {
    TVO_TRY {
        if (numCand < 0 && candRows != nullptr)
            for (int i = 0; i < numRows; ++i) candRows[i] = i;
        if (rowSideUsed != nullptr)
            for (int i = 0; i < numRows; ++i) rowSideUsed[i] = 0;
    }
    TVO_CATCH
}

template void DoPrimalBoundReduction<double>(Tools&, int, int*, int&, int*, int*, const int&, const int&,
                                             const RowColData&, const RowColData&, RowColData&, RowColData&,
                                             const Matrix&, const Matrix&, Sol<double>*, int, int, double,
                                             double, double, bool, bool);
template void DoPrimalBoundReduction<long double>(Tools&, int, int*, int&, int*, int*, const int&, const int&,
                                                  const RowColData&, const RowColData&, RowColData&,
                                                  RowColData&, const Matrix&, const Matrix&,
                                                  Sol<long double>*, int, int, double, double, double, bool,
                                                  bool);

}  // namespace tvo

// Shared fixtures of the copy, deletion and maintenance tests: a matrix laid out with known gaps,
// and the matrix a Matrix represents as a dense table.
#ifndef TVO_TESTS_MATRIX_MATRIX_LAYOUTS_H
#define TVO_TESTS_MATRIX_MATRIX_LAYOUTS_H

#include <vector>

#include "matrix_peer.h"

namespace tvo {

typedef std::vector<std::vector<double>> Dense;

// Four columns over 5 rows with 2, 1, 3 and 2 entries starting at slots 0, 3, 5 and 9,
// begin_[4] = 12 = maxnz_ (gap factor 0.15, mingap_ 0).
inline void FillGapped(Matrix& m) {
    m.SetCapacity(4, 12);
    Fill(m, true, 5,
         {{{0, 1.0}, {1, 2.0}}, {{2, 3.0}}, {{1, 4.0}, {3, 5.0}, {4, 6.0}}, {{0, 7.0}, {4, 8.0}}});
}

// The stored matrix as rows x columns (pending changes not included).
inline Dense DenseOf(const Matrix& m) {
    Dense d(static_cast<std::size_t>(m.GetCons()),
            std::vector<double>(static_cast<std::size_t>(m.GetVars()), 0.0));
    for (int i = 0; i < m.GetCons(); ++i)
        for (int j = 0; j < m.GetVars(); ++j) d[i][j] = m.GetCoef(i, j);
    return d;
}

}  // namespace tvo

#endif  // TVO_TESTS_MATRIX_MATRIX_LAYOUTS_H

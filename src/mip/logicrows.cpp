// The checked row view of the extraction routines and the scan of unit binary terms.
#include "mip/logicrows.h"

#include <cmath>

#include "matrix/matrix.h"
#include "rowcol/rowcoldata.h"
#include "tools/exc.h"

namespace tvo {

LogicRows::LogicRows(int dimension, int nCons, int nVars, const RowColData& cons, const RowColData& vars,
                     const Matrix& rowMatrix, const ScreenedRows* screened)
    : nCons_(nCons),
      nVars_(nVars),
      rowMatrix_(rowMatrix),
      screened_(screened),
      rowKeys_(cons.GetKeys()),
      rowLos_(cons.GetLos()),
      rowUps_(cons.GetUps()),
      keys_(vars.GetKeys()),
      types_(vars.GetTypes()),
      los_(vars.GetLos()),
      ups_(vars.GetUps()) {
    if (nCons < 0 || nVars < 0 || static_cast<long long>(nCons) + nVars > dimension) TVO_THROW(TvoRetPosBug);
    if (cons.n_ < nCons || vars.n_ < nVars) TVO_THROW(TvoRetPosBug);
    if (nCons > 0 && (rowMatrix.IsColOrder() || rowMatrix.GetVecNum() < nCons)) TVO_THROW(TvoRetPosBug);
}

void LogicRows::Screen(double tol, ScreenedRows& out) const {
    out.varBound.clear();
    out.forcing.clear();
    out.dominant.clear();
    out.clique.clear();
    for (int i = 0; i < nCons_; ++i) {
        const int len = Length(i);
        if (rowKeys_[i] == TvoBndFr || len < 2) continue;
        const int* idx = rowMatrix_.GetVecIdx(i);
        const double* val = rowMatrix_.GetVecVal(i);
        int numFree = 0;
        int numBinaries = 0;
        bool freeBinary = false;
        bool freeDiscrete = false;
        bool crossing = false;
        bool nonBinary = false;
        for (int p = 0; p < len; ++p) {
            const int j = Checked(idx[p]);
            if (IsFixed(j)) continue;
            const bool binary = IsBinary(j);
            if (binary) ++numBinaries;
            if (std::fabs(val[p]) <= tol) continue;
            ++numFree;
            if (binary) {
                freeBinary = true;
                freeDiscrete = true;
            } else {
                nonBinary = true;
                if (types_[j] == TvoVarTypeInt || types_[j] == TvoVarTypeSemiInt) freeDiscrete = true;
            }
            if (!crossing && ZeroSideDirection(keys_[j], los_[j], ups_[j]) == 0) crossing = true;
            if (numFree > 2 && crossing && nonBinary && numBinaries >= 2) break;
        }
        if (numFree == 2 && freeDiscrete) out.varBound.push_back(i);
        if (numFree >= 2 && !crossing && freeBinary) out.forcing.push_back(i);
        if (numFree >= 2 && !nonBinary) out.dominant.push_back(i);
        if (numBinaries >= 2) out.clique.push_back(i);
    }
}

void LogicRows::ThrowBadEntry() {
    TVO_THROW(TvoRetPosBug);
}

bool LogicRows::ReadUnitRow(int i, double tol, UnitRow& row, TvoVector<int>& members,
                            TvoVector<int>& dirs) const {
    TVO_TRY {
        // The row's entries are read through local pointers: the member pushes below could
        // otherwise make every entry reload them.
        const int len = Length(i);
        const int* idx = rowMatrix_.GetVecIdx(i);
        const double* val = rowMatrix_.GetVecVal(i);
        double s = 1.0;
        for (int p = 0; p < len; ++p) {
            const int j = Checked(idx[p]);
            if (!IsFixed(j) && IsBinary(j) && std::fabs(val[p]) > tol) {
                s = 1.0 / std::fabs(val[p]);
                break;
            }
        }
        row.sides = Sides(i, s);
        row.numPos = 0;
        row.numNeg = 0;
        for (int p = 0; p < len; ++p) {
            const int j = Checked(idx[p]);
            const double g = s * val[p];
            if (IsFixed(j)) {
                row.sides.SubtractFixed(g * los_[j]);
            } else if (std::fabs(g) <= tol) {
                // negligible: neither a member nor moved
            } else if (IsBinary(j) && std::fabs(std::fabs(g) - 1.0) <= tol) {
                members.push_back(nCons_ + j);
                dirs.push_back(g > 0 ? 1 : 0);
                ++(g > 0 ? row.numPos : row.numNeg);
            } else {
                Move(row.sides, g, j);
                if (!row.sides.AnyUsable()) return false;
            }
        }
        return true;
    }
    TVO_CATCH
}

}  // namespace tvo

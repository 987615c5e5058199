// Domain propagation: taking freed rows and fixed columns out of the active parts of the matrices
// and putting them back, with the lengths, counts and lists that depend on the active entries.
#include <cmath>

#include "matrix/matrix.h"
#include "mip/domainpropagation.h"
#include "tools/exc.h"
#include "tools/helpernum.h"

namespace tvo {

namespace {

bool IsIntType(char t) {
    return t == TvoVarTypeInt || t == TvoVarTypeBin || t == TvoVarTypeSemiInt;
}

// Position of index k among entries [from, to) of vector v, or -1.
int FindIn(const Matrix& mat, int v, int from, int to, int k) {
    const int* idx = mat.GetVecIdx(v);
    for (int p = from; p < to; ++p)
        if (idx[p] == k) return p;
    return -1;
}

}  // namespace

void DomainPropagation::UpdateRowLenLists(int i) {
    if (rowLen_[i] == 1)
        singletonRows_.AddIfAbsent(i);
    else
        singletonRows_.RemoveIdx(i);
    if (rowLen_[i] == 0)
        emptyRows_.AddIfAbsent(i);
    else
        emptyRows_.RemoveIdx(i);
}

void DomainPropagation::UpdateColLenLists(int j) {
    if (colLen_[j] == 1)
        singletonCols_.AddIfAbsent(j);
    else
        singletonCols_.RemoveIdx(j);
    if (colLen_[j] == 0)
        emptyCols_.AddIfAbsent(j);
    else
        emptyCols_.RemoveIdx(j);
}

void DomainPropagation::RetestImpliedInt(int i) {
    impliedIntRows_.RemoveIdx(i);
    CheckImpliedIntCand(i);
}

void DomainPropagation::AddRowCounts(int i, char type, double a) {
    if (a == 0) return;
    const bool integral = IsIntegral(a, tolIntCoef_);
    if (IsIntType(type)) {
        ++intCnt_[i];
        if (integral) {
            if (rowGcd_[i] == 0)
                rowGcd_[i] = RoundHalfAway(std::fabs(a));
            else if (rowGcd_[i] > 0)
                rowGcd_[i] = Gcd(rowGcd_[i], a);
        }
    }
    if (!integral) ++nonIntCoefCnt_[i];
    if (type == TvoVarTypeBin) ++binCnt_[i];
    if (std::fabs(a) != 1) ++nonUnitCnt_[i];
}

void DomainPropagation::FreeConsInMatrix(int i) {
    if (i < 0 || i >= numCons_ || cons_.GetKeys()[i] == TvoBndFr) TVO_THROW(TvoRetPosBug);
    work_ += rowLen_[i];
    const int* idx = rowMatrix_->GetVecIdx(i);
    for (int p = 0; p < rowLen_[i]; ++p) {
        const int c = idx[p];
        chgCols_.AddIfAbsent(c);
        work_ += colLen_[c];
        const int q = FindIn(*colMatrix_, c, 0, colLen_[c], i);
        if (q < 0) TVO_THROW(TvoRetPosBug);
        colMatrix_->SwapVecEntries(c, q, colLen_[c] - 1);
        --colLen_[c];
        UpdateColLenLists(c);
    }
    intCnt_[i] = binCnt_[i] = nonUnitCnt_[i] = nonIntCoefCnt_[i] = 0;
    rowGcd_[i] = 0;
    rowLen_[i] = 0;
    singletonRows_.RemoveIdx(i);
    emptyRows_.RemoveIdx(i);
    chgRows_.RemoveIdx(i);
    impliedIntRows_.RemoveIdx(i);
}

void DomainPropagation::UnFreeConsInMatrix(int i) {
    if (i < 0 || i >= numCons_) TVO_THROW(TvoRetPosBug);
    const int full = rowMatrix_->GetVecLen(i);
    rowLen_[i] = 0;
    work_ += full;
    const char* vkeys = vars_.GetKeys();
    for (int p = 0; p < full; ++p) {
        const int c = rowMatrix_->GetVecIdx(i)[p];
        if (vkeys[c] == TvoBndFx) continue;
        rowMatrix_->SwapVecEntries(i, p, rowLen_[i]);
        ++rowLen_[i];
        chgCols_.AddIfAbsent(c);
    }
    UpdateRowLenLists(i);
    impliedIntRows_.RemoveIdx(i);

    work_ += rowLen_[i];
    intCnt_[i] = binCnt_[i] = nonUnitCnt_[i] = nonIntCoefCnt_[i] = 0;
    rowGcd_[i] = 0;
    const int* idx = rowMatrix_->GetVecIdx(i);
    const double* val = rowMatrix_->GetVecVal(i);
    for (int p = 0; p < rowLen_[i]; ++p) AddRowCounts(i, vars_.GetTypes()[idx[p]], val[p]);

    for (int p = 0; p < rowLen_[i]; ++p) {
        const int c = idx[p];
        const int cfull = colMatrix_->GetVecLen(c);
        work_ += cfull - colLen_[c];
        const int q = FindIn(*colMatrix_, c, colLen_[c], cfull, i);
        if (q < 0) TVO_THROW(TvoRetPosBug);
        colMatrix_->SwapVecEntries(c, q, colLen_[c]);
        ++colLen_[c];
        UpdateColLenLists(c);
    }
    UpdateRowLenLists(i);
    RetestImpliedInt(i);
}

void DomainPropagation::FixVarsInMatrix(int j, double value) {
    if (j < 0 || j >= numVars_) TVO_THROW(TvoRetPosBug);
    const int full = colMatrix_->GetVecLen(j);
    work_ += full;
    const char type = vars_.GetTypes()[j];
    const char* ckeys = cons_.GetKeys();
    for (int p = 0; p < full; ++p) {
        const int r = colMatrix_->GetVecIdx(j)[p];
        const double a = colMatrix_->GetVecVal(j)[p];
        fixedAct_[r] += value * a;
        if (ckeys[r] == TvoBndFr) continue;
        if (a != 0) {
            if (IsIntType(type)) --intCnt_[r];
            if (!IsIntegral(a, tolIntCoef_)) --nonIntCoefCnt_[r];
            rowGcd_[r] = -1;
            if (type == TvoVarTypeBin) --binCnt_[r];
            if (std::fabs(a) != 1) --nonUnitCnt_[r];
        }
        chgRows_.AddIfAbsent(r);
        work_ += rowLen_[r];
        const int q = FindIn(*rowMatrix_, r, 0, rowLen_[r], j);
        if (q < 0) TVO_THROW(TvoRetPosBug);
        rowMatrix_->SwapVecEntries(r, q, rowLen_[r] - 1);
        --rowLen_[r];
        UpdateRowLenLists(r);
        RetestImpliedInt(r);
    }
    SaveDualOf(j);
    dualActLoFin_[j] = dualActUpFin_[j] = 0;
    dualActLoInf_[j] = dualActUpInf_[j] = 0;
    dualChgCols_.RemoveIdx(j);
    colLen_[j] = 0;
    singletonCols_.RemoveIdx(j);
    emptyCols_.RemoveIdx(j);
    chgCols_.RemoveIdx(j);
}

void DomainPropagation::UnFixVarsInMatrix(int j, double value) {
    if (j < 0 || j >= numVars_) TVO_THROW(TvoRetPosBug);
    const int full = colMatrix_->GetVecLen(j);
    colLen_[j] = 0;
    work_ += full;
    const char type = vars_.GetTypes()[j];
    const char* ckeys = cons_.GetKeys();
    for (int p = 0; p < full; ++p) {
        const int r = colMatrix_->GetVecIdx(j)[p];
        const double a = colMatrix_->GetVecVal(j)[p];
        fixedAct_[r] -= value * a;
        if (ckeys[r] == TvoBndFr) continue;
        AddRowCounts(r, type, a);
        colMatrix_->SwapVecEntries(j, p, colLen_[j]);
        ++colLen_[j];
        chgRows_.AddIfAbsent(r);
    }
    UpdateColLenLists(j);
    work_ += colLen_[j];
    for (int p = 0; p < colLen_[j]; ++p) {
        const int r = colMatrix_->GetVecIdx(j)[p];
        const int q = FindIn(*rowMatrix_, r, rowLen_[r], rowMatrix_->GetVecLen(r), j);
        if (q < 0) TVO_THROW(TvoRetPosBug);
        rowMatrix_->SwapVecEntries(r, q, rowLen_[r]);
        ++rowLen_[r];
        UpdateRowLenLists(r);
        RetestImpliedInt(r);
    }
}

}  // namespace tvo

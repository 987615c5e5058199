// Domain propagation: incremental updates of column dual sums when a row dual bound changes, and
// the reset of a row's dual bounds to what its own sense implies.
#include <cmath>

#include "matrix/matrix.h"
#include "mip/domainpropagation.h"

namespace tvo {

void DomainPropagation::UpdateDualBounds(int i, double oldValue, double newValue, int oldSource,
                                         int newSource, bool lowerBound) {
    // Its two callers return first when neither value nor source moves.
    chgCons_.AddIfAbsent(i);
    const int len = cons_.GetKeys()[i] == TvoBndFr ? rowMatrix_->GetVecLen(i) : rowLen_[i];
    const int* idx = rowMatrix_->GetVecIdx(i);
    const double* val = rowMatrix_->GetVecVal(i);
    work_ += len;
    const char* keys = vars_.GetKeys();
    for (int p = 0; p < len; ++p) {
        const int j = idx[p];
        const double a = val[p];
        if (dualActLoInf_[j] == -1 || dualActUpInf_[j] == -1 || keys[j] == TvoBndFx) continue;
        chgCols_.AddIfAbsent(j);
        if (!(std::fabs(a) > tolCoef_)) continue;
        // The lower row dual bound feeds the minimum for a > 0, the maximum for a < 0.
        const bool minSide = (a > 0) == lowerBound;
        double& sum = minSide ? dualActLoFin_[j] : dualActUpFin_[j];
        int& inf = minSide ? dualActLoInf_[j] : dualActUpInf_[j];
        const int other = minSide ? dualActUpInf_[j] : dualActLoInf_[j];
        const int own = numCons_ + j;
        SaveDualOf(j);
        if (oldSource == -1 || oldSource == own) {
            if (--inf == 0) dualChgCols_.AddIfAbsent(j);
        } else {
            sum -= a * oldValue;
        }
        if (newSource != -1 && newSource != own) {
            sum += a * newValue;
        } else {
            ++inf;
            if (other != 0) dualChgCols_.RemoveIdx(j);
        }
    }
}

void DomainPropagation::ResetRowDualSource(int i) {
    dualLoSrc_[i] = dualUpSrc_[i] = -1;
    dualLo_[i] = dualUp_[i] = 0;
    const double* obj = consRef_->GetObj();
    const double c = obj != nullptr ? obj[i] : 0.0;
    switch (consRef_->GetKeys()[i]) {
        case TvoBndLo:
            dualLoSrc_[i] = i;
            dualLo_[i] = 0 - c;
            break;
        case TvoBndRa:
        case TvoBndFx:
            break;
        case TvoBndFr:
            dualLoSrc_[i] = dualUpSrc_[i] = i;
            dualLo_[i] = dualUp_[i] = 0 - c;
            break;
        default:  // TvoBndUp and any key outside the enumeration
            dualUpSrc_[i] = i;
            dualUp_[i] = 0 - c;
            break;
    }
}

}  // namespace tvo

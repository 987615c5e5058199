// The presolve's check of a known solution of the problem (a developer's aid): the mapped copy of
// the debug solution is held against the working problem after every record, so that the first
// reduction that cuts it off names itself.
#include <algorithm>
#include <cmath>

#include "logging/log.h"
#include "presolve/internpresolve.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// How far value v lies outside the sides of item k, relative to max(1, |side|); 0 inside.
double OutsideBy(const RowColData& data, int k, double v) {
    const char key = data.GetKeys()[k];
    double out = 0.0;
    if (HasLoBound(key)) {
        const double lo = data.GetLos()[k];
        out = std::max(out, (lo - v) / std::max(1.0, std::fabs(lo)));
    }
    if (HasUpBound(key)) {
        const double up = data.GetUps()[k];
        out = std::max(out, (v - up) / std::max(1.0, std::fabs(up)));
    }
    return out;
}

}  // namespace

void InternPresolve::CheckDebugSol(int type) {
    TVO_TRY {
        if (!debugCopy_ || debugCutReported_) return;
        const Sol<double>& d = *debugCopy_;
        const double* xx = d.GetXx();
        const double* xs = d.GetXs();
        if (xx == nullptr || xs == nullptr) return;
        const double tol = tolPrim_;
        const wchar_t* what = nullptr;
        int index = -1;
        double value = 0.0;
        for (int j = 0; j < numVars_ && what == nullptr; ++j)
            if (OutsideBy(*vars_, j, xx[j]) > tol) what = L"column", index = j, value = xx[j];
        for (int i = 0; i < numCons_ && what == nullptr; ++i)
            if (cons_->GetKeys()[i] != TvoBndFr && OutsideBy(*cons_, i, xs[i]) > tol)
                what = L"row", index = i, value = xs[i];
        const bool infeasible = status_ == TvoSolStatIntInf || status_ == TvoSolStatPrimInf;
        if (what == nullptr && !infeasible) return;
        debugCutReported_ = true;
        std::wostream& os = tools_->Logs(TvoStrDebug, LogSrcPresolve, __FILE__, __LINE__, false);
        os << L"Debug sol cut off by presolve after record type " << type;
        if (what != nullptr)
            os << L" : " << what << L" " << index << L" at " << value << L" is outside its bounds";
        else
            os << L" : the problem was called infeasible";
        os << std::endl;
    }
    TVO_CATCH
}

}  // namespace tvo

// Crossing column bounds found by a reduction: the verdict and the infeasibility certificate that
// the library returns for a primal infeasible problem, written into the carried solution.
#include "logging/log.h"
#include "presolve/internpresolve.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/param.h"
#include "tools/tools.h"

namespace tvo {

// Builds a certificate with one row entry and one column entry. t is -1 when loFinite is set, also
// when both flags are, and 1 otherwise; y = t / coef is the row multiplier that gives the column
// weight t, so coef must be nonzero. With loFinite and coef 2, y is -0.5 and rayCons2[row] becomes
// 0.5. The carried solution is marked TvoSolStatPrimInf even for a MIP, where status_ becomes
// TvoSolStatIntInf instead.
void InternPresolve::PresolveDoInfeasibleBoundsSingletonVar(int row, int col, bool loFinite, bool upFinite,
                                                            double lo, double up, double coef) {
    (void)lo;
    (void)up;
    TVO_TRY {
        // The ray direction comes from the finite side; a conflict needs one.
        if (!loFinite && !upFinite) TVO_THROW(TvoRetPosBug);
        Sol<double>& s = *sol_;
        s.ModifyDualCons();
        s.ModifyY();
        s.ModifyRc();
        s.ModifyKs();
        s.ModifyKx();
        s.ModifyXs();
        s.ModifyXx();
        int* head = s.ModifyBasisHead();
        status_ = isMip_ ? TvoSolStatIntInf : TvoSolStatPrimInf;
        s.SetSolStatus(TvoSolStatPrimInf);
        double* rayCons1 = s.GetRayCons1();
        double* rayCons2 = s.GetRayCons2();
        double* rayVars1 = s.GetRayVars1();
        double* rayVars2 = s.GetRayVars2();
        for (int i = 0; i < numCons_; ++i) {
            head[i] = i;
            // All entries are cleared first, because one row entry and one column entry are
            // written below and a leftover value would become part of the ray.
            rayCons1[i] = 0.0;
            rayCons2[i] = 0.0;
        }
        for (int j = 0; j < numVars_; ++j) {
            rayVars1[j] = 0.0;
            rayVars2[j] = 0.0;
        }
        const double t = loFinite ? -1.0 : 1.0;
        const double y = t / coef;
        if (y >= 0.0)
            rayCons1[row] = y;
        else
            rayCons2[row] = -y;
        const double r = coef * y;
        if (r > 0.0)
            rayVars1[col] = -r;
        else
            rayVars2[col] = r;
    }
    TVO_CATCH
}

namespace {

// Only a range holds two bounds that can cross; other keys keep stale values.
bool CrossedRange(const RowColData& data, int k, double tol) {
    // The bounds must cross by more than tol: with tol 1e-6, a lower bound of 3 crosses an upper
    // bound of 2 but not one of 2.9999999.
    return data.GetKeys()[k] == TvoBndRa && data.GetUps()[k] + tol < data.GetLos()[k];
}

}  // namespace

// Every crossed row and column gets weight 1 in both of its ray arrays, all others 0. For bounds 3
// and 2 this adds x >= 3 to -x >= -2 and yields 0 >= 1. status_ is not touched here;
// PresolveDoInfeasibleBounds sets it after the call.
void InternPresolve::WriteBoundConflictCertificate() {
    TVO_TRY {
        Sol<double>& s = *sol_;
        s.ModifyDualCons();
        s.ModifyY();
        s.ModifyRc();
        char* ks = s.ModifyKs();
        char* kx = s.ModifyKx();
        double* xs = s.ModifyXs();
        double* xx = s.ModifyXx();
        int* head = s.ModifyBasisHead();
        s.SetSolStatus(TvoSolStatPrimInf);
        double* rayCons1 = s.GetRayCons1();
        double* rayCons2 = s.GetRayCons2();
        double* rayVars1 = s.GetRayVars1();
        double* rayVars2 = s.GetRayVars2();
        for (int i = 0; i < numCons_; ++i) {
            // The point written beside the ray is only a consistent placeholder: activities and
            // columns are zero, all rows are basic, and head lists the same rows.
            xs[i] = 0.0;
            ks[i] = TvoStaBa;
            head[i] = i;
            rayCons1[i] = rayCons2[i] = CrossedRange(*cons_, i, tolPrim_) ? 1.0 : 0.0;
        }
        for (int j = 0; j < numVars_; ++j) {
            xx[j] = 0.0;
            kx[j] = TvoStaUn;
            rayVars1[j] = rayVars2[j] = CrossedRange(*vars_, j, tolPrim_) ? 1.0 : 0.0;
        }
    }
    TVO_CATCH
}

// Tests one column and changes nothing when its bounds do not cross. Otherwise the certificate
// still scans all rows and columns, so it may mark more than col.
void InternPresolve::PresolveDoInfeasibleBoundVarI(int col) {
    TVO_TRY {
        if (!CrossedRange(*vars_, col, tolPrim_)) return;
        if (intParams_->GetElem(TvoPrmIntLogLevel).Get(ParamCur) > 0)
            tools_->Logs(TvoStrInfo, LogSrcPresolve, false)
                << L"Primal infeasible due to bound conflict found i.e variable " << col
                << L" has a larger lower bound than upper." << std::endl;
        WriteBoundConflictCertificate();
    }
    TVO_CATCH
}

// Rows are searched before columns, and the search stops at the first crossing. Without one,
// neither the solution nor status_ changes.
void InternPresolve::PresolveDoInfeasibleBounds() {
    TVO_TRY {
        int row = -1;
        int col = -1;
        for (int i = 0; i < numCons_ && row < 0; ++i)
            if (CrossedRange(*cons_, i, tolPrim_)) row = i;
        for (int j = 0; j < numVars_ && row < 0 && col < 0; ++j)
            if (CrossedRange(*vars_, j, tolPrim_)) col = j;
        if (row < 0 && col < 0) return;
        if (intParams_->GetElem(TvoPrmIntLogLevel).Get(ParamCur) > 0) {
            std::wostream& os = tools_->Logs(TvoStrInfo, LogSrcPresolve, false);
            // Exactly one of row and col is non-negative here, which lets the else branch print
            // col unchecked.
            if (row >= 0)
                os << L"Primal infeasible due to bound conflict found i.e slack " << row;
            else
                os << L"Primal infeasible due to bound conflict found i.e variable " << col;
            os << L" has a larger lower bound than upper." << std::endl;
        }
        WriteBoundConflictCertificate();
        // Nothing later may answer optimal past a crossed bound.
        status_ = isMip_ ? TvoSolStatIntInf : TvoSolStatPrimInf;
    }
    TVO_CATCH
}

}  // namespace tvo

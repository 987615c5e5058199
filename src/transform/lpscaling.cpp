// LpTransform: scaling of the current problem and its undo.
//
// With row factors r and column factors s the current problem holds a'_ij = r_i s_j a_ij, column
// costs objScale s_j c_j, column bounds l_j / s_j, row costs objScale c_i / r_i and row bounds
// r_i l_i; a solution present is carried into the same units. Each matrix copy is scaled once by
// both factors: the row-ordered companion with the rows, the column-ordered matrix with the columns.
//
// The factors are plain quotients, so dividing by them again would leave last-digit changes in the
// caller's data. The undo therefore writes back exact copies taken before the factors were applied
// (ScaleDataCopy); only the solution is divided back.
#include <algorithm>
#include <cmath>

#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/param.h"
#include "tools/randomgenerator.h"
#include "tools/tools.h"
#include "transform/lpscalestore.h"
#include "transform/lptransform.h"

namespace tvo {

namespace {

constexpr double kSignificant = 1e-8;
constexpr double kBoundLimit = 1e30;
constexpr double kMaxRatio = 500.0;
constexpr double kMaxCost = 1e5;
constexpr double kSmallBound = 0.001;

// Largest over the stored vectors of (largest / smallest significant magnitude); a vector with no
// significant entry counts 1, no vector at all gives 0.
double LargestVecRatio(const Matrix& a) {
    double ratio = 0.0;
    for (int v = 0; v < a.GetVecNum(); ++v) {
        const double* val = a.GetVecVal(v);
        double lo = kBoundLimit;
        double hi = 0.0;
        for (int t = 0; t < a.GetVecLen(v); ++t) {
            const double mag = std::fabs(val[t]);
            if (mag <= kSignificant) continue;
            lo = std::min(lo, mag);
            hi = std::max(hi, mag);
        }
        ratio = std::max(ratio, hi > 0.0 ? hi / lo : 1.0);
    }
    return ratio;
}

// Rewrites every stored vector v of a column-wise matrix in place with entry (v, p) multiplied by
// vecFactor[v] * posFactor[p]. Stored zeros are kept, so the positions stay as they are and the
// saved values fit back one for one; only the values are written, the positions are the matrix's
// own and need no check.
void ScaleMatrix(Matrix& a, const double* vecFactor, const double* posFactor) {
    TVO_TRY {
        a.ApiApplyCache();
        a.ApiSetColumnOrder();
        for (int v = 0; v < a.GetVecNum(); ++v) {
            const int len = a.GetVecLen(v);
            if (len == 0) continue;
            const int* idx = a.GetVecIdx(v);
            double* val = a.ModifyVecVal(v);
            for (int t = 0; t < len; ++t) {
                const double factor = vecFactor[v] * posFactor[idx[t]];
                val[t] = factor * val[t];
            }
        }
    }
    TVO_CATCH
}

}  // namespace

void LpTransform::Scale(bool randomise) {
    TVO_TRY {
        objScale_ = 1.0;
        objOnly_ = false;
        FreeScaleFactors();
        if (scaleStore_ != nullptr) {
            scaleCons_ = scaleStore_->Factors(0, curNumCons_);
            scaleVars_ = scaleStore_->Factors(1, curNumVars_);
        } else {
            MemAlloc& alloc = tools_->GetMem()->GetMemAlloc();
            if (curNumCons_ > 0)
                scaleCons_ = alloc.AllocCWay<double>(static_cast<unsigned long>(curNumCons_), __FILE__,
                                                     __LINE__, MemStatPresolve);
            if (curNumVars_ > 0)
                scaleVars_ = alloc.AllocCWay<double>(static_cast<unsigned long>(curNumVars_), __FILE__,
                                                     __LINE__, MemStatPresolve);
        }
        scaleConsLen_ = curNumCons_;
        scaleVarsLen_ = curNumVars_;
        std::fill(scaleCons_, scaleCons_ + scaleConsLen_, 1.0);
        std::fill(scaleVars_, scaleVars_ + scaleVarsLen_, 1.0);
        Sol<double>* sol = curSol_;
        if (sol != nullptr && sol->IsDefined() &&
            (sol->GetNumCons() != curNumCons_ || sol->GetNumVars() != curNumVars_))
            TVO_THROW(TvoRetPosBug);
        curMatrixCols_->ApiApplyCache();
        curMatrixCols_->ApiSetColumnOrder();
        curMatrixRows_->ApiApplyCache();
        curMatrixRows_->ApiSetColumnOrder();

        if (randomise) {
            Tools::Generator& gen = tools_->GetGenerator();
            objScale_ = 1.0 + 5.0 * gen();
            for (int i = 0; i < scaleConsLen_; ++i) scaleCons_[i] = 1.0 + 5.0 * gen();
            for (int j = 0; j < scaleVarsLen_; ++j) scaleVars_[j] = 1.0 + 5.0 * gen();
            SaveScaledData();
            ScaleCons();
            ScaleVars();
            isScaled_ = true;
            return;
        }

        const double tolPrim = dbParams_->GetElem(TvoPrmDbSimTolPrim).Get(1);
        const double tolDual = dbParams_->GetElem(TvoPrmDbSimTolDual).Get(1);
        double maxC = 0.0;
        double minC = kBoundLimit;
        const double* consObj = curConsData_->GetObj();
        const double* varsObj = curVarsData_->GetObj();
        for (int i = 0; i < curNumCons_; ++i) {
            const double mag = std::fabs(consObj[i]);
            if (mag <= tolDual) continue;
            maxC = std::max(maxC, mag);
            minC = std::min(minC, mag);
        }
        for (int j = 0; j < curNumVars_; ++j) {
            const double mag = std::fabs(varsObj[j]);
            if (mag <= tolDual) continue;
            maxC = std::max(maxC, mag);
            minC = std::min(minC, mag);
        }
        double minB = kBoundLimit;
        const char* keys = curConsData_->GetKeys();
        const double* los = curConsData_->GetLos();
        const double* ups = curConsData_->GetUps();
        for (int i = 0; i < curNumCons_; ++i) {
            if (HasLoBound(keys[i]) && std::fabs(los[i]) > tolPrim) minB = std::min(minB, std::fabs(los[i]));
            if (HasUpBound(keys[i]) && std::fabs(ups[i]) > tolPrim) minB = std::min(minB, std::fabs(ups[i]));
        }
        const double rowRatio = LargestVecRatio(*curMatrixRows_);
        const double colRatio = LargestVecRatio(*curMatrixCols_);
        const bool equalCosts = std::fabs(maxC - minC) < tolDual && maxC != 1.0;

        if (rowRatio <= 0.0 || colRatio <= 0.0) {
            if (equalCosts) {
                objScale_ = 1.0 / minC;
                objOnly_ = true;
                SaveScaledData();
                ScaleCons();
                ScaleVars();
                isScaled_ = true;
            }
            return;
        }

        if (equalCosts)
            objScale_ = 1.0 / minC;
        else if (maxC > 1.0 && minC > 1.0)
            objScale_ = 1.0 / minC;
        else if (maxC < 1.0 && minC < 1.0 && maxC > tolDual)
            objScale_ = 1.0 / maxC;

        if (std::max(rowRatio, colRatio) > kMaxRatio || (maxC > kMaxCost && objScale_ != 1.0) ||
            minB < kSmallBound) {
            isScaled_ = true;
            if (colRatio > rowRatio) consLast_ = false;
            // The dimension with the larger ratio is equilibrated last.
            if (consLast_) {
                CompScaleVars();
                CompScaleCons();
                SaveScaledData();
                ScaleVars();
                ScaleCons();
            } else {
                CompScaleCons();
                CompScaleVars();
                SaveScaledData();
                ScaleCons();
                ScaleVars();
            }
            return;
        }

        if (equalCosts) {
            objOnly_ = true;
            SaveScaledData();
            ScaleCons();
            ScaleVars();
            isScaled_ = true;
            return;
        }
        objScale_ = 1.0;
    }
    TVO_CATCH
}

void LpTransform::UndoScale(double primTol, double dualTol, double unusedPrim, double unusedDual) {
    TVO_TRY {
        (void)unusedPrim;
        (void)unusedDual;
        if (!isScaled_) return;
        isScaled_ = false;
        UnScaleSolution();
        SavedData().Restore();
        DropSavedData();
        objOnly_ = false;
        FreeScaleFactors();
        if (curSol_ != nullptr && curSol_->GetSolStatus() == TvoSolStatOpt &&
            !SolutionAccurate(curNumCons_, curNumVars_, curConsData_, curVarsData_, curMatrixCols_, curSol_,
                              primTol, dualTol))
            unscaledInaccurate_ = true;
    }
    TVO_CATCH
}

// Matrix values only where factors other than 1 reach them.
void LpTransform::SaveScaledData() {
    TVO_TRY {
        ScaleDataCopy& saved = SavedData();
        saved.SaveTables(*curConsData_, *curVarsData_);
        if (!objOnly_) saved.SaveMatrices(curMatrixCols_, curMatrixRows_);
    }
    TVO_CATCH
}

void LpTransform::UnScaleSolution() {
    TVO_TRY {
        if (consLast_) {
            UnScaleVars();
            UnScaleCons();
        } else {
            UnScaleCons();
            UnScaleVars();
        }
    }
    TVO_CATCH
}

void LpTransform::CompScaleCons() {
    TVO_TRY {
        const double tolPrim = dbParams_->GetElem(TvoPrmDbSimTolPrim).Get(1);
        const char* keys = curConsData_->GetKeys();
        const double* los = curConsData_->GetLos();
        const double* ups = curConsData_->GetUps();
        const Matrix& rows = *curMatrixRows_;
        for (int i = 0; i < curNumCons_; ++i) {
            double minB = kBoundLimit;
            const double lo = std::fabs(los[i]);
            const double up = std::fabs(ups[i]);
            if (HasLoBound(keys[i]) && lo > tolPrim && lo <= kBoundLimit) minB = std::min(minB, lo);
            if (HasUpBound(keys[i]) && up > tolPrim && up <= kBoundLimit) minB = std::min(minB, up);
            const int* idx = rows.GetVecIdx(i);
            const double* val = rows.GetVecVal(i);
            double rowMax = 0.0;
            for (int t = 0; t < rows.GetVecLen(i); ++t) {
                const double mag = std::fabs(scaleCons_[i] * val[t] * scaleVars_[idx[t]]);
                if (mag > kSignificant) rowMax = std::max(rowMax, mag);
            }
            if (rowMax <= 0.0) continue;
            if (minB == kBoundLimit || minB / rowMax > kSmallBound)
                scaleCons_[i] /= rowMax;
            else if (minB < kSmallBound)
                scaleCons_[i] /= minB;
        }
    }
    TVO_CATCH
}

void LpTransform::CompScaleVars() {
    TVO_TRY {
        const Matrix& cols = *curMatrixCols_;
        for (int j = 0; j < curNumVars_; ++j) {
            const int* idx = cols.GetVecIdx(j);
            const double* val = cols.GetVecVal(j);
            double colMax = 0.0;
            for (int t = 0; t < cols.GetVecLen(j); ++t) {
                const double mag = std::fabs(scaleVars_[j] * val[t] * scaleCons_[idx[t]]);
                if (mag > kSignificant) colMax = std::max(colMax, mag);
            }
            if (colMax > 0.0) scaleVars_[j] /= colMax;
        }
    }
    TVO_CATCH
}

// Rows: the row-ordered matrix copy, row costs, row bounds and the row values of a solution. An
// objective-only scaling (all factors 1) changes the costs and duals alone.
void LpTransform::ScaleCons() {
    TVO_TRY {
        const int m = curNumCons_;
        if (m == 0) return;
        const double* r = scaleCons_;
        if (!objOnly_) ScaleMatrix(*curMatrixRows_, r, scaleVars_);
        double* obj = curConsData_->GetObjRW();
        double* los = curConsData_->GetLosRW();
        double* ups = curConsData_->GetUpsRW();
        RowColElem* elems = curConsData_->GetElemsRW();
        for (int i = 0; i < m; ++i) {
            obj[i] = objScale_ * obj[i] / r[i];
            los[i] = r[i] * los[i];
            ups[i] = r[i] * ups[i];
            elems[i].c = obj[i];
            elems[i].lo = los[i];
            elems[i].up = ups[i];
        }
        Sol<double>* sol = curSol_;
        if (sol == nullptr || !sol->IsDefined()) return;
        double* dual = sol->ModifyDualCons();
        double* slack = sol->ModifyY();
        double* xs = sol->ModifyXs();
        for (int i = 0; i < m; ++i) {
            dual[i] = objScale_ * dual[i] / r[i];
            slack[i] = objScale_ * slack[i] / r[i];
            xs[i] = r[i] * xs[i];
        }
    }
    TVO_CATCH
}

void LpTransform::ScaleVars() {
    TVO_TRY {
        const int n = curNumVars_;
        if (n == 0) return;
        const double* s = scaleVars_;
        if (!objOnly_) ScaleMatrix(*curMatrixCols_, s, scaleCons_);
        double* obj = curVarsData_->GetObjRW();
        double* los = curVarsData_->GetLosRW();
        double* ups = curVarsData_->GetUpsRW();
        RowColElem* elems = curVarsData_->GetElemsRW();
        for (int j = 0; j < n; ++j) {
            obj[j] = objScale_ * s[j] * obj[j];
            los[j] = los[j] / s[j];
            ups[j] = ups[j] / s[j];
            elems[j].c = obj[j];
            elems[j].lo = los[j];
            elems[j].up = ups[j];
        }
        Sol<double>* sol = curSol_;
        if (sol == nullptr || !sol->IsDefined()) return;
        double* rc = sol->ModifyRc();
        double* xx = sol->ModifyXx();
        for (int j = 0; j < n; ++j) {
            rc[j] = objScale_ * s[j] * rc[j];
            xx[j] = xx[j] / s[j];
        }
    }
    TVO_CATCH
}

// Row duals, dual slacks and activities of a solution present; its status survives.
void LpTransform::UnScaleCons() {
    TVO_TRY {
        const int m = curNumCons_;
        Sol<double>* sol = curSol_;
        if (m == 0 || sol == nullptr || !sol->IsDefined()) return;
        const double* r = scaleCons_;
        const TvoSolStatus status = sol->GetSolStatus();
        double* dual = sol->ModifyDualCons();
        double* slack = sol->ModifyY();
        double* xs = sol->ModifyXs();
        for (int i = 0; i < m; ++i) {
            dual[i] = dual[i] / objScale_ * r[i];
            slack[i] = slack[i] / objScale_ * r[i];
            xs[i] = xs[i] / r[i];
        }
        sol->SetSolStatus(status);
    }
    TVO_CATCH
}

// Reduced costs and values of a solution present; its status survives.
void LpTransform::UnScaleVars() {
    TVO_TRY {
        const int n = curNumVars_;
        Sol<double>* sol = curSol_;
        if (n == 0 || sol == nullptr || !sol->IsDefined()) return;
        const double* s = scaleVars_;
        const TvoSolStatus status = sol->GetSolStatus();
        double* rc = sol->ModifyRc();
        double* xx = sol->ModifyXx();
        for (int j = 0; j < n; ++j) {
            rc[j] = rc[j] / objScale_ / s[j];
            xx[j] = xx[j] * s[j];
        }
        sol->SetSolStatus(status);
    }
    TVO_CATCH
}

}  // namespace tvo

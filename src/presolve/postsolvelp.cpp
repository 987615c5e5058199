// LP postsolve: undoes the action stack last in first out, then gives the host back its objective
// constant, basis head, objective entries and bounds, and tells the LP frame whether the rebuilt
// solution needs a clean-up solve.
#include <algorithm>
#include <cmath>

#include "logging/log.h"
#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "solution/solmeasures.h"
#include "tools/exc.h"
#include "tools/param.h"
#include "tools/tools.h"

namespace tvo {

namespace {

bool HasLower(char key) {
    return key == TvoBndLo || key == TvoBndRa || key == TvoBndFx;
}
bool HasUpper(char key) {
    return key == TvoBndUp || key == TvoBndRa || key == TvoBndFx;
}

// Whether a restored value may replace the current one: presolve and postsolve may leave drift of
// max(1e-6, 1e-8 |copy|) behind, anything more means an action undid its change wrongly. Equal
// values are close whatever they are (two equal infinities differ by NaN, not by 0); an infinity
// is close to nothing else, though its allowance would be infinite.
bool CloseToCopy(double copy, double current) {
    if (copy == current) return true;
    if (std::isinf(copy) || std::isinf(current)) return false;
    return std::fabs(copy - current) <= std::max(1e-6, 1e-8 * std::fabs(copy));
}

// Checks the items of a table against the copies taken before presolve (33 beyond the drift
// allowance), then sets the copies exactly. The writes go to the arrays and the item records as
// SetObjI, SetLoI and SetUpI write them; the table's derived data turns stale with the first. The
// table is not resized meanwhile, so its arrays are looked up once.
class RestoreFromCopies {
public:
    RestoreFromCopies(RowColData& data, const double* obj, const double* lo, const double* up)
        : data_(data),
          obj_(obj),
          lo_(lo),
          up_(up),
          keys_(data.GetKeys()),
          curObj_(data.GetObj()),
          curLo_(data.GetLos()),
          curUp_(data.GetUps()) {}

    void Item(int i) {
        TVO_TRY {
            const char key = keys_[i];
            if (!CloseToCopy(obj_[i], curObj_[i])) TVO_THROW(TvoRetPosBug);
            if (HasLower(key) && !CloseToCopy(lo_[i], curLo_[i])) TVO_THROW(TvoRetPosBug);
            if (HasUpper(key) && !CloseToCopy(up_[i], curUp_[i])) TVO_THROW(TvoRetPosBug);
            if (elems_ == nullptr) {
                objRW_ = data_.GetObjRW();
                loRW_ = data_.GetLosRW();
                upRW_ = data_.GetUpsRW();
                elems_ = data_.GetElemsRW();
            }
            objRW_[i] = obj_[i];
            elems_[i].c = obj_[i];
            loRW_[i] = lo_[i];
            elems_[i].lo = lo_[i];
            upRW_[i] = up_[i];
            elems_[i].up = up_[i];
        }
        TVO_CATCH
    }

private:
    RowColData& data_;
    const double* obj_;
    const double* lo_;
    const double* up_;
    const char* keys_;
    const double* curObj_;
    const double* curLo_;
    const double* curUp_;
    double* objRW_ = nullptr;
    double* loRW_ = nullptr;
    double* upRW_ = nullptr;
    RowColElem* elems_ = nullptr;
};

}  // namespace

void InternPresolve::PostSolveLP() {
    TVO_TRY {
        const bool silent = intParams_->GetElem(TvoPrmIntLogNoModuleMessage).Get(ParamCur) != 0;
        std::wostream& start = tools_->Logs(TvoStrLog, LogSrcPostsolve, TvoWhereOptSimPostStart, *intParams_,
                                            *dbParams_, *intInfo_, *dbInfo_, silent);
        if (!silent) start << L"" << std::endl;

        const TvoSolStatus status = sol_->GetSolStatus();
        if (!stack_.empty()) {
            presolveOn_ = false;
            matrix_->ResizeCache();
            matrixT_->ResizeCache();
            const unsigned long rowsOrig = static_cast<unsigned long>(numConsOrig_);
            const unsigned long colsOrig = static_cast<unsigned long>(numVarsOrig_);
            tools_->GetMem()->SetSize(rowsOrig, colsOrig, rowsOrig + colsOrig);
            const double tolPrim = dbParams_->GetElem(TvoPrmDbSimTolPrim).Get(ParamCur);
            const double tolDual = dbParams_->GetElem(TvoPrmDbSimTolDual).Get(ParamCur);

            PostsolveWorkWrapper work(*this);
            while (!stack_.empty()) {
                PresolveAction* action = stack_.back();
                stack_.pop_back();
                try {
                    action->Postsolve(stats_, work);
                } catch (...) {
                    // Off the stack now: back to its pool, or the pool could never be re-sized.
                    FreeStackItem(action);
                    throw;
                }
                FreeStackItem(action);
            }
            objConst_ = objConstOrig_;

            const int m = numCons_;
            const int n = numVars_;
            int* head = sol_->ModifyBasisHead();
            if (head == nullptr && m > 0) TVO_THROW(TvoRetPosBug);
            std::fill(head, head + m, 0);
            const bool consCopies = origConsObj_.GetPtr() != nullptr && origConsLo_.GetPtr() != nullptr &&
                                    origConsUp_.GetPtr() != nullptr;
            const bool varsCopies = origVarsObj_.GetPtr() != nullptr && origVarsLo_.GetPtr() != nullptr &&
                                    origVarsUp_.GetPtr() != nullptr;
            const char* ks = sol_->GetKs();
            const char* kx = sol_->GetKx();
            RestoreFromCopies consRestore(*cons_, origConsObj_.GetPtr(), origConsLo_.GetPtr(),
                                          origConsUp_.GetPtr());
            RestoreFromCopies varsRestore(*vars_, origVarsObj_.GetPtr(), origVarsLo_.GetPtr(),
                                          origVarsUp_.GetPtr());
            int k = 0;
            for (int i = 0; i < m; ++i) {
                if (ks[i] == TvoStaBa && k < m) head[k++] = i;
                if (consCopies) consRestore.Item(i);
            }
            for (int j = 0; j < n; ++j) {
                if (kx[j] == TvoStaBa && k < m) head[k++] = m + j;
                if (varsCopies) varsRestore.Item(j);
            }
            // Positions no basic item filled name no item.
            for (; k < m; ++k) head[k] = m + n;
            RestoreBounds();

            if (!isMip_ && status == TvoSolStatOpt &&
                !SolWithinTolerances(tools_, m, n, *cons_, *vars_, *matrix_, *sol_, tolPrim, tolDual))
                needsCleanup_ = true;
        } else {
            // Without records only the dropped huge bounds and merged ranges are to be put back.
            RestoreBounds();
        }
        // The actions' writes marked the status undetermined.
        sol_->SetSolStatus(status);

        std::wostream& end = tools_->Logs(TvoStrLog, LogSrcPostsolve, TvoWhereOptSimPostEnd, *intParams_,
                                          *dbParams_, *intInfo_, *dbInfo_, silent);
        if (!silent) end << L"" << std::endl;

        if (debugCopy_) {
            debugSol_ = debugSolOrig_;
            debugSolOrig_ = nullptr;
            debugCopy_.reset();
        }
    }
    TVO_CATCH
}

void InternPresolve::RepairFixedRangeKey(int item, bool row) {
    TVO_TRY {
        const double tolDual = tolDual_;
        ForEachSol([item, row, tolDual](Sol<double>& s) {
            const char* keys = row ? s.GetKs() : s.GetKx();
            if (keys == nullptr || keys[item] != TvoStaFx) return;
            const double slack = row ? s.GetY()[item] : s.GetRc()[item];
            char* rw = row ? s.ModifyKs() : s.ModifyKx();
            rw[item] = slack < -tolDual ? TvoStaUp : TvoStaLo;
        });
    }
    TVO_CATCH
}

void InternPresolve::RestoreBounds() {
    TVO_TRY {
        auto restore = [this](RowColData& data, bool row, bool upper, const Vec<int>& idx,
                              const Vec<char>& key, const Vec<double>& val) {
            for (std::size_t p = 0; p < idx.size(); ++p) {
                const int e = idx[p];
                const int i = e >= 0 ? e : ~e;
                data.SetKeyI(i, key[p]);
                if (upper) {
                    data.SetUpI(i, val[p]);
                    if (e < 0) RepairFixedRangeKey(i, row);
                } else {
                    data.SetLoI(i, val[p]);
                }
            }
        };
        restore(*cons_, true, true, savedConsUpIdx_, savedConsUpKey_, savedConsUpVal_);
        restore(*cons_, true, false, savedConsLoIdx_, savedConsLoKey_, savedConsLoVal_);
        restore(*vars_, false, true, savedVarsUpIdx_, savedVarsUpKey_, savedVarsUpVal_);
        restore(*vars_, false, false, savedVarsLoIdx_, savedVarsLoKey_, savedVarsLoVal_);
    }
    TVO_CATCH
}

}  // namespace tvo

// LpTransform: replacing the current problem by its dual, and mapping the dual's solution back.
//
// The dual has one row per given column and one column per given row, plus one extra column for
// the upper side of each ranged row and for the upper bound of each boxed column. Its matrix is the
// given column-wise matrix grown by those extra rows and read along the other dimension, so no
// copy of the given matrix is made.
#include <cmath>
#include <memory>
#include <utility>

#include "logging/log.h"
#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/info.h"
#include "tools/param.h"
#include "tools/tools.h"
#include "transform/lptransform.h"

namespace tvo {

namespace {

// A missing bound.
constexpr double kInfinity = 1e30;

// Writes one item of a table together with its record.
void SetItem(RowColData& data, int i, TvoBoundKey key, double lo, double up, double obj) {
    data.GetKeysRW()[i] = static_cast<char>(key);
    data.GetLosRW()[i] = lo;
    data.GetUpsRW()[i] = up;
    data.GetObjRW()[i] = obj;
    // The record repeats the four values just put in the arrays. Writing both forms in one place
    // keeps them in agreement for readers of either.
    RowColElem& elem = data.GetElemsRW()[i];
    elem.key = static_cast<char>(key);
    elem.lo = lo;
    elem.up = up;
    elem.c = obj;
}

// The value a given column is measured from in the dual.
double BaseValue(char key, double lo, double up) {
    // Picks a finite bound, so that the shifted column, x minus this base, has zero as that bound;
    // a free column keeps 0. With bounds 1 and 4 the base is 1 and the shifted column runs from 0
    // to 3. MapDualSolution adds the base back for basic columns that are not boxed, so both
    // directions depend on this one rule.
    if (key == TvoBndLo || key == TvoBndRa || key == TvoBndFx) return lo;
    if (key == TvoBndUp) return up;
    return 0.0;
}

// Primal and dual trade places on the way back: a dual that is primal infeasible makes the given
// problem dual infeasible. Optimal maps to itself, and a status outside these five becomes
// unknown.
TvoSolStatus GivenStatus(TvoSolStatus dualStatus) {
    switch (dualStatus) {
        case TvoSolStatOpt:
            return TvoSolStatOpt;
        case TvoSolStatPrimFeas:
            return TvoSolStatDualFeas;
        case TvoSolStatDualFeas:
            return TvoSolStatPrimFeas;
        case TvoSolStatPrimInf:
            return TvoSolStatDualInf;
        case TvoSolStatDualInf:
            return TvoSolStatPrimInf;
        default:
            return TvoSolStatUnk;
    }
}

}  // namespace

// A ranged row or boxed column has two finite sides, and each side needs a multiplier of its own
// sign, hence the extra dual column. Five rows with two ranged and three columns with one boxed
// give 3 dual rows and 5 + 2 + 1 = 8 dual columns. The sizes are also stored in members, so a call
// does more than fill the four outputs.
void LpTransform::DualSize(int& dualCons, int& dualVars, int& rangedCons, int& boxedVars) {
    rangedCons = 0;
    boxedVars = 0;
    const char* consKeys = consData_->GetKeys();
    const char* varsKeys = varsData_->GetKeys();
    for (int i = 0; i < numCons_; ++i)
        if (consKeys[i] == TvoBndRa) ++rangedCons;
    for (int j = 0; j < numVars_; ++j)
        if (varsKeys[j] == TvoBndRa) ++boxedVars;
    dualCons = numVars_;
    dualVars = numCons_ + rangedCons + boxedVars;
    numDualCons_ = dualCons;
    numDualVars_ = dualVars;
}

// A defined solution or a setting that demands the primal rules the dual out before any counting.
// Otherwise the dual is taken when the setting asks for it, or when rows outnumber columns by more
// than 1.3 to 1: with 10 columns, 14 rows qualify and 12 do not.
bool LpTransform::DoDualize() {
    TVO_TRY {
        if (sol_->IsDefined()) return false;
        const int prob = intParams_->GetElem(TvoPrmIntSimProb).Get(1);
        if (prob == TvoSimProbPrim) return false;
        int dualCons = 0;
        int dualVars = 0;
        int ranged = 0;
        int boxed = 0;
        DualSize(dualCons, dualVars, ranged, boxed);
        return static_cast<double>(numCons_) > 1.3 * static_cast<double>(numVars_) || prob == TvoSimProbDual;
    }
    TVO_CATCH
}

// A primal violation in the dual is a dual violation in the given problem, so the tolerances
// change places with it. The swap is its own inverse: Dualize and UndoDualize each run it once,
// and an unpaired call would leave the settings crossed.
void LpTransform::ExchangeTolerances() {
    double& tolPrim = dbParams_->GetElem(TvoPrmDbSimTolPrim).Get(1);
    double& tolDual = dbParams_->GetElem(TvoPrmDbSimTolDual).Get(1);
    std::swap(tolPrim, tolDual);
}

// The given tables are only read; the dual gets tables of its own, while the matrix is reworked in
// place. Take one row 4 <= 2x <= 6 and one column 1 <= x <= 4 with objective 3 and no constant.
// The base is 1, the dual constant -3 and the row shift -2. The dual row is bounded above by 3,
// and the three dual columns have objectives -(4 - 2) = -2, -(6 - 2) = -4 and -(4 - 1) = -3.
void LpTransform::Dualize() {
    TVO_TRY {
        tools_->GetLog().Logs(TvoStrInfo, LogSrcGeneral, false) << L"Building the dual problem" << std::endl;
        const int m = numCons_;
        const int n = numVars_;
        int dualCons = 0;
        int dualVars = 0;
        int ranged = 0;
        int boxed = 0;
        DualSize(dualCons, dualVars, ranged, boxed);
        curNumCons_ = dualCons;
        curNumVars_ = dualVars;

        // Rows are read and appended below, so the storage is turned row-wise once; at the end
        // its stored vectors, the rows of the extended matrix, are relabelled as the dual's columns.
        Matrix& a = *matrixCols_;
        a.ApiApplyCache();
        a.ApiSetRowOrder();
        const char* consKeys = consData_->GetKeys();
        const double* consLos = consData_->GetLos();
        const double* consUps = consData_->GetUps();
        const char* varsKeys = varsData_->GetKeys();
        const double* varsLos = varsData_->GetLos();
        const double* varsUps = varsData_->GetUps();
        const double* varsObj = varsData_->GetObj();
        long long appended = boxed;
        for (int i = 0; i < m; ++i)
            if (consKeys[i] == TvoBndRa) appended += a.ApiGetConNz(i);
        const long long nz = a.ApiGetNz();

        std::unique_ptr<RowColData> dualConsData(new RowColData(*tools_, MemStatRowColData));
        std::unique_ptr<RowColData> dualVarsData(new RowColData(*tools_, MemStatRowColData));
        std::unique_ptr<Sol<double>> dualSol(new Sol<double>(tools_));
        std::unique_ptr<Sol<long double>> dualSolQuad(new Sol<long double>(tools_));
        dualConsData->Expand(dualCons);
        dualVarsData->Expand(dualVars);
        dualSol->ExpandCons(dualCons);
        dualSol->ExpandVars(dualVars);
        dualSolQuad->ExpandCons(dualCons);
        dualSolQuad->ExpandVars(dualVars);
        curConsData_ = dualConsData.release();
        curVarsData_ = dualVarsData.release();
        curSol_ = dualSol.release();
        curSolQuad_ = dualSolQuad.release();

        MemManager* mem = tools_->GetMem();
        if (mem->GetSize(0) < static_cast<unsigned long>(m) ||
            mem->GetSize(1) < static_cast<unsigned long>(n))
            TVO_THROW(TvoRetPosBug);
        {
            SmartPtrPool<double> shiftVec(tools_, 0, __FILE__, __LINE__);
            SmartPtrPool<int> idxVec(tools_, 1, __FILE__, __LINE__);
            SmartPtrPool<double> valVec(tools_, 1, __FILE__, __LINE__);
            double* shift = shiftVec.GetPtr();
            int* idx = idxVec.GetPtr();
            double* val = valVec.GetPtr();
            for (int i = 0; i < m; ++i) shift[i] = 0.0;

            a.ApiSetMaxNz(nz + appended);
            a.ApiHintCons(m + ranged + boxed);

            curObjConst_ = -objConst_;
            for (int j = 0; j < n; ++j) {
                // Measuring the column from its base moves base times objective into the constant.
                // The dual carries its objective negated, which is why this term is subtracted and
                // the row sides below change sign.
                const double b = BaseValue(varsKeys[j], varsLos[j], varsUps[j]);
                if (b != 0.0) curObjConst_ -= b * varsObj[j];
            }
            // shift_i = -sum_j a_ij b_j, accumulated in column order along each row.
            for (int i = 0; i < m; ++i) {
                // Stored vector i is given row i only because the matrix is row-wise at this
                // point. Once the loop is done, lo + shift[i] is the side that remains for the
                // shifted columns.
                const int* rowIdx = a.GetVecIdx(i);
                const double* rowVal = a.GetVecVal(i);
                for (int t = 0; t < a.GetVecLen(i); ++t) {
                    const int j = rowIdx[t];
                    const double b = BaseValue(varsKeys[j], varsLos[j], varsUps[j]);
                    if (b != 0.0) shift[i] -= rowVal[t] * b;
                }
            }

            RowColData& dualRows = *curConsData_;
            RowColData& dualCols = *curVarsData_;
            int extra = m;
            for (int i = 0; i < m; ++i) {
                const double lo = consLos[i];
                const double up = consUps[i];
                // The side of the row decides the sign of its multiplier: nonnegative for a lower
                // side, nonpositive for an upper side, and unrestricted for an equality.
                switch (consKeys[i]) {
                    case TvoBndLo:
                        SetItem(dualCols, i, TvoBndLo, 0.0, kInfinity, -(lo + shift[i]));
                        break;
                    case TvoBndUp:
                        SetItem(dualCols, i, TvoBndUp, -kInfinity, 0.0, -(up + shift[i]));
                        break;
                    case TvoBndRa: {
                        SetItem(dualCols, i, TvoBndLo, 0.0, kInfinity, -(lo + shift[i]));
                        // The table was expanded to dualVars items, so the index is tested before
                        // the write. A disagreement with the count from DualSize throws instead of
                        // running past the end.
                        if (extra >= dualVars) TVO_THROW(TvoRetPosBug);
                        SetItem(dualCols, extra, TvoBndUp, -kInfinity, 0.0, -(up + shift[i]));
                        ++extra;
                        int k = 0;
                        // The multiplier of the upper side meets the same coefficients as that of
                        // the lower side, so the row is copied out and appended a second time.
                        // Appends keep step with extra, which gives the new row and its dual
                        // column the same number. MapDualSolution relies on this order: ranged
                        // rows first, then boxed columns.
                        a.ApiGetConI(i, k, idx, val);
                        a.ApiAppendCon(k, idx, val);
                        break;
                    }
                    case TvoBndFx:
                        SetItem(dualCols, i, TvoBndFr, -kInfinity, kInfinity, -(lo + shift[i]));
                        break;
                    default:
                        // A free row can carry only a zero multiplier, so its column is fixed at 0
                        // instead of being left out, which keeps dual column i matched to given
                        // row i.
                        SetItem(dualCols, i, TvoBndFx, 0.0, 0.0, 0.0);
                        break;
                }
            }
            const double one = 1.0;
            for (int j = 0; j < n; ++j) {
                const double c = varsObj[j];
                // Dual row j compares the column's sum of coefficient times multiplier with its
                // objective c. The sum is at most c for a lower bound, at least c for an upper
                // bound and equal to c for a free column. A fixed column cannot move, so its row
                // has no limit.
                switch (varsKeys[j]) {
                    case TvoBndLo:
                        SetItem(dualRows, j, TvoBndUp, -kInfinity, c, 0.0);
                        break;
                    case TvoBndRa:
                        SetItem(dualRows, j, TvoBndUp, -kInfinity, c, 0.0);
                        // A single 1 brings the multiplier of the upper bound into dual row j.
                        // Being nonpositive, it lets the rest of the row exceed c, at a price set
                        // by the width of the box.
                        a.ApiAppendCon(1, &j, &one);
                        if (extra >= dualVars) TVO_THROW(TvoRetPosBug);
                        SetItem(dualCols, extra, TvoBndUp, -kInfinity, 0.0, -(varsUps[j] - varsLos[j]));
                        ++extra;
                        break;
                    case TvoBndUp:
                        SetItem(dualRows, j, TvoBndLo, c, kInfinity, 0.0);
                        break;
                    case TvoBndFx:
                        SetItem(dualRows, j, TvoBndFr, -kInfinity, kInfinity, 0.0);
                        break;
                    default:
                        SetItem(dualRows, j, TvoBndFx, c, c, 0.0);
                        break;
                }
            }
            if (extra != dualVars) TVO_THROW(TvoRetPosBug);

            a.ApiApplyCache();
            if (a.IsColOrder()) a.ApiTranspose();
            a.ApiChangeOrder(true);
            curMatrixCols_ = matrixCols_;
            matrixRows_->ApiTransposeCopy(a, true);
            curMatrixRows_ = matrixRows_;

            if (!a.IsColOrder() || a.GetCons() != dualCons || a.GetVars() != dualVars)
                TVO_THROW(TvoRetPosBug);
            if (curSol_->GetNumCons() != dualCons || curSol_->GetNumVars() != dualVars ||
                curSolQuad_->GetNumCons() != dualCons || curSolQuad_->GetNumVars() != dualVars)
                TVO_THROW(TvoRetPosBug);
            if (curConsData_->n_ != dualCons || curVarsData_->n_ != dualVars) TVO_THROW(TvoRetPosBug);
        }
        intInfo_->Item(TvoInfoIntIsDualized).Value() = 1;
        intInfo_->Item(TvoInfoIntWasDualized).Value() = 1;
        mem->SetSize(static_cast<unsigned long>(dualCons), static_cast<unsigned long>(dualVars),
                     static_cast<unsigned long>(dualCons) + static_cast<unsigned long>(dualVars));
        ExchangeTolerances();
        // Set last: only a completed dual is ever undone.
        isDualized_ = true;
    }
    TVO_CATCH
}

// The matrix now has the given rows as its first numCons_ columns and the extras behind them. With
// 8 dual columns and 5 given rows, 8 - 5 = 3 are dropped. The row-wise copy is rebuilt last, from
// the finished column-wise matrix.
void LpTransform::RestoreGivenMatrices() {
    TVO_TRY {
        // Dropping the extra columns leaves the stored vectors as the given rows; read row-wise
        // they are the given matrix, which is then regrouped column-wise.
        Matrix& a = *matrixCols_;
        a.ApiApplyCache();
        a.ApiSetColumnOrder();
        a.ApiDeleteVars(a.GetVars() - numCons_);
        a.ApiApplyCache();
        a.ApiChangeOrder(false);
        a.ApiSetColumnOrder();
        a.ApiApplyCache();
        matrixRows_->ApiTransposeCopy(a, true);
        matrixRows_->ApiApplyCache();
    }
    TVO_CATCH
}

// Does nothing unless a dual is in place. The held-scaling test comes before any change, so its
// exception leaves the dual intact. Tolerances are swapped back before MapDualSolution reads the
// primal one, and the dual's status is saved before its objects are freed. A solution that was
// optimal for the dual but fails the accuracy check still gets the optimal status; only
// dualInaccurate_ records the failure.
void LpTransform::UndoDualize() {
    TVO_TRY {
        if (!isDualized_) return;
        // A scaling of the dual must be undone first: its saved copies point into the dual's
        // tables, which are freed below.
        if (SavedData().IsHeld()) TVO_THROW(TvoRetPosBug);
        isDualized_ = false;
        ExchangeTolerances();
        const double tolPrim = dbParams_->GetElem(TvoPrmDbSimTolPrim).Get(1);
        const double tolDual = dbParams_->GetElem(TvoPrmDbSimTolDual).Get(1);
        RestoreGivenMatrices();
        curMatrixCols_ = matrixCols_;
        curMatrixRows_ = matrixRows_;
        const TvoSolStatus dualStatus = curSol_->GetSolStatus();
        MapDualSolution();
        FreeDualObjects();
        if (matrixCols_->GetCons() != numCons_ || matrixCols_->GetVars() != numVars_) TVO_THROW(TvoRetPosBug);
        intInfo_->Item(TvoInfoIntIsDualized).Value() = 0;
        tools_->GetMem()->SetSize(static_cast<unsigned long>(poolSizes_[0]),
                                  static_cast<unsigned long>(poolSizes_[1]),
                                  static_cast<unsigned long>(poolSizes_[2]));
        if (dualStatus == TvoSolStatOpt &&
            !SolutionAccurate(numCons_, numVars_, consData_, varsData_, matrixCols_, sol_, tolPrim, tolDual))
            dualInaccurate_ = true;
        sol_->SetSolStatus(GivenStatus(dualStatus));
    }
    TVO_CATCH
}

// Translates the dual's solution into the given Sol<double>: row i from dual column i, column j
// from dual row j, the extra columns giving the upper sides of ranged rows and boxed columns. The
// items found basic fill the basis head in the order met; positions left over get m + n.
void LpTransform::MapDualSolution() {
    // The matrix is not needed here: the given values follow from the dual's column values,
    // reduced costs, row activities and row multipliers. The counter extra runs on from the row
    // loop into the column loop, in the order in which Dualize handed the extra columns out.
    TVO_TRY {
        const int m = numCons_;
        const int n = numVars_;
        const double tolPrim = dbParams_->GetElem(TvoPrmDbSimTolPrim).Get(1);
        Sol<double>& dual = *curSol_;
        Sol<double>& sol = *sol_;
        if (sol.GetNumCons() != m || sol.GetNumVars() != n) TVO_THROW(TvoRetPosBug);
        const char* dKs = dual.GetKs();
        const char* dKx = dual.GetKx();
        const double* dXx = dual.GetXx();
        const double* dRc = dual.GetRc();
        const double* dXs = dual.GetXs();
        const double* dDual = dual.GetDualCons();

        const char* consKeys = consData_->GetKeys();
        const double* consLos = consData_->GetLos();
        const double* consUps = consData_->GetUps();
        const char* varsKeys = varsData_->GetKeys();
        const double* varsLos = varsData_->GetLos();
        const double* varsUps = varsData_->GetUps();
        const double* varsObj = varsData_->GetObj();

        char* ks = sol.ModifyKs();
        char* kx = sol.ModifyKx();
        double* xs = sol.ModifyXs();
        double* xx = sol.ModifyXx();
        double* y = sol.ModifyY();
        double* dualCons = sol.ModifyDualCons();
        double* rc = sol.ModifyRc();
        int* head = sol.ModifyBasisHead();
        double* xb = sol.ModifyXb();
        int numHead = 0;

        int extra = m;
        for (int i = 0; i < m; ++i) {
            const char key = consKeys[i];
            const double lo = consLos[i];
            const double up = consUps[i];
            // A basic dual column may have a nonzero multiplier, so the given row rests on the
            // side that column stands for. For a ranged row, column i is the lower side.
            if (dKx[i] == TvoStaBa) {
                y[i] = dualCons[i] = dXx[i];
                switch (key) {
                    case TvoBndLo:
                    case TvoBndRa:
                        ks[i] = TvoStaLo;
                        xs[i] = lo;
                        break;
                    case TvoBndUp:
                        ks[i] = TvoStaUp;
                        xs[i] = up;
                        break;
                    case TvoBndFx:
                        ks[i] = TvoStaFx;
                        xs[i] = lo;
                        break;
                    default:
                        ks[i] = TvoStaSb;
                        xs[i] = 0.0;
                        break;
                }
            } else {
                // The reduced cost of a dual column is the distance of the given row from the side
                // it stands for. With a lower side of 4 and d = 3 the row's activity is 7; for an
                // upper side, d is zero or negative when the row is feasible.
                const double d = dRc[i];
                y[i] = dualCons[i] = 0.0;
                ks[i] = TvoStaBa;
                // The basis head has m positions. An item found basic after they are used up keeps
                // its basic status but gets no position.
                const bool inHead = numHead < m;
                if (inHead) head[numHead++] = i;
                switch (key) {
                    case TvoBndLo:
                    case TvoBndFx:
                        xs[i] = d + lo;
                        break;
                    case TvoBndUp:
                        xs[i] = d + up;
                        break;
                    case TvoBndRa:
                        // Columns i and extra have identical entries, so one basis cannot hold
                        // both; that is why the second is looked at only when the first is
                        // nonbasic.
                        if (dKx[extra] == TvoStaBa) {
                            y[i] = dualCons[i] = dXx[extra];
                            ks[i] = TvoStaUp;
                            xs[i] = up;
                            // The row rests on its upper side after all, so the head entry made
                            // above is withdrawn, but only if one was made.
                            if (inHead) --numHead;
                        } else {
                            xs[i] = d + lo;
                        }
                        break;
                    default:
                        xs[i] = d;
                        break;
                }
            }
            // Moves on in both branches. Skipping one ranged row would make every later ranged row
            // and boxed column read the wrong extra column.
            if (key == TvoBndRa) ++extra;
        }

        for (int j = 0; j < n; ++j) {
            const char key = varsKeys[j];
            const double lo = varsLos[j];
            const double up = varsUps[j];
            const double c = varsObj[j];
            const bool rowBasic = dKs[j] == TvoStaBa;
            if (key == TvoBndRa) {
                const double ve = dXx[extra];
                // The reduced cost of the extra column is x minus its upper bound, so w is the
                // value of x itself. With bounds 1 and 4, a reduced cost of -3 gives 1, the lower
                // bound, and -1 gives 3, inside the box.
                const double w = dRc[extra] + up;
                if (rowBasic || dKx[extra] == TvoStaBa) {
                    // The activity of dual row j already includes ve, so it is added back to leave
                    // c minus the contribution of the rows alone. With c = 3, activity 3 and ve =
                    // -2 the result is -2, the sign expected at an upper bound.
                    rc[j] = c - dXs[j] + ve;
                    // Statuses alone do not tell which bound was reached, so w is compared with
                    // the lower one. The value stored is the bound itself, not w, which drops the
                    // rounding error.
                    if (std::fabs(w - lo) < tolPrim) {
                        kx[j] = TvoStaLo;
                        xx[j] = lo;
                    } else {
                        kx[j] = TvoStaUp;
                        xx[j] = up;
                    }
                } else {
                    xx[j] = w;
                    rc[j] = 0.0;
                    kx[j] = TvoStaBa;
                    // Head entries below m are rows; column j is entered as m + j. With m = 5,
                    // entry 7 is column 2.
                    if (numHead < m) head[numHead++] = m + j;
                }
                ++extra;
            } else if (rowBasic) {
                // A basic dual row has slack, so the given column stays at its bound and that
                // slack is its reduced cost.
                rc[j] = c - dXs[j];
                switch (key) {
                    case TvoBndLo:
                        kx[j] = TvoStaLo;
                        xx[j] = lo;
                        break;
                    case TvoBndUp:
                    case TvoBndFx:
                        kx[j] = TvoStaUp;
                        xx[j] = up;
                        break;
                    default:
                        kx[j] = TvoStaSb;
                        xx[j] = 0.0;
                        break;
                }
            } else {
                rc[j] = 0.0;
                kx[j] = TvoStaBa;
                if (numHead < m) head[numHead++] = m + j;
                // The multiplier of dual row j is the shifted column value with its sign reversed,
                // because the dual's objective is negated. A base of 1 and a multiplier of -2 give
                // x = 3.
                xx[j] = BaseValue(key, lo, up) - dDual[j];
            }
        }

        for (int p = 0; p < numHead; ++p) xb[p] = head[p] < m ? xs[head[p]] : xx[head[p] - m];
        for (int p = numHead; p < m; ++p) {
            // Rows and columns use the numbers 0 to m + n - 1, so m + n names neither and marks an
            // empty position.
            head[p] = m + n;
            xb[p] = 0.0;
        }
    }
    TVO_CATCH
}

}  // namespace tvo

// Row activity bounds of the working problem, the column bounds single rows imply, and the
// incremental update of the bounds when one column's key, bounds or entries change.
#include <cmath>
#include <vector>

#include "matrix/matrix.h"
#include "presolve/internpresolve.h"
#include "presolve/presolveterms.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"

namespace tvo {

namespace {

// A kept value differs from a fresh one (a difference that is not a number does not count).
bool Moved(long double kept, long double fresh) {
    return std::fabs(fresh - kept) > kActivityMoveTol;
}

// The terms of columns 0 .. n-1 added to the row sums, each column's entries as walk(j, f) gives
// them to f(row, value).
template <class Walk>
void AddColumnTerms(int n, const char* keys, const double* lo, const double* up, long double* minFin,
                    long double* maxFin, int* minInf, int* maxInf, Walk walk) {
    // A fixed column counts at its bounds, as the incremental updates count it; a removed one has
    // bounds 0 and adds nothing.
    for (int j = 0; j < n; ++j) {
        // Read once: the stores into the row arrays may alias the key array for the compiler.
        const char key = keys[j];
        const double l = lo[j];
        const double u = up[j];
        // Fixed at zero (removed columns keep their entries until compression): every term is a
        // signed zero, and a sum that starts at +0 is left bit for bit as it is by adding one.
        if (key == TvoBndFx && l == 0.0 && u == 0.0) continue;
        walk(j, [&](int i, double a) {
            MoveActivityTerms(minFin[i], maxFin[i], minInf[i], maxInf[i], a, key, l, u, 1);
        });
    }
}

}  // namespace

void InternPresolve::CalcPrimalImpliedSums(long double* minFin, long double* maxFin, int* minInf, int* maxInf,
                                           PresolveWorkWrapper& work, const RowColData& vars, bool readByApi,
                                           bool checkChanges) {
    TVO_TRY {
        const int m = *work.numCons_;
        const int n = *work.numVars_;
        const std::size_t rows = static_cast<std::size_t>(m > 0 ? m : 0);
        std::vector<long double> keptMin, keptMax;
        std::vector<int> keptMinInf, keptMaxInf;
        if (checkChanges) {
            keptMin.assign(minFin, minFin + rows);
            keptMax.assign(maxFin, maxFin + rows);
            keptMinInf.assign(minInf, minInf + rows);
            keptMaxInf.assign(maxInf, maxInf + rows);
        }
        for (int i = 0; i < m; ++i) {
            minFin[i] = 0;
            maxFin[i] = 0;
            minInf[i] = 0;
            maxInf[i] = 0;
        }
        const char* keys = vars.GetKeys();
        const double* lo = vars.GetLos();
        const double* up = vars.GetUps();
        if (m > 0 && n > 0) {
            PresolveVecReader reader(work.tools_, 0);
            if (readByApi)
                AddColumnTerms(n, keys, lo, up, minFin, maxFin, minInf, maxInf,
                               [&](int j, auto add) { ForEachEntry(*work.matrix_, j, true, reader, add); });
            else
                AddColumnTerms(n, keys, lo, up, minFin, maxFin, minInf, maxInf,
                               [&](int j, auto add) { ForEachStoredEntry(*work.matrix_, j, add); });
        }
        if (!checkChanges || m == 0) return;
        const int pass = *work.pass_;
        PresolveVecReader reader(work.tools_, 1);
        for (int i = 0; i < m; ++i) {
            const std::size_t r = static_cast<std::size_t>(i);
            if (minInf[i] == keptMinInf[r] && maxInf[i] == keptMaxInf[r] && !Moved(keptMin[r], minFin[i]) &&
                !Moved(keptMax[r], maxFin[i]))
                continue;
            *work.lastRowChangePass_ = pass;
            *work.lastColChangePass_ = pass;
            work.consStamp_[i] = pass;
            ++work.consChangeCount_[i];
            auto stamp = [&](int j, double) {
                work.varsStamp_[j] = pass;
                ++work.varsChangeCount_[j];
            };
            if (readByApi)
                ForEachEntry(*work.matrixT_, i, true, reader, stamp);
            else
                ForEachStoredEntry(*work.matrixT_, i, stamp);
        }
    }
    TVO_CATCH
}

void InternPresolve::CalcPrimalImpliedVars(long double* minFin, long double* maxFin, int* minInf, int* maxInf,
                                           long double* impliedLo, long double* impliedUp,
                                           int* impliedLoSource, int* impliedUpSource, int noSource,
                                           PresolveWorkWrapper& work) {
    TVO_TRY {
        const int m = *work.numCons_;
        const int n = *work.numVars_;
        for (int i = 0; i < m; ++i) {
            minFin[i] = work.actMin_[i];
            maxFin[i] = work.actMax_[i];
            minInf[i] = work.actMinInf_[i];
            maxInf[i] = work.actMaxInf_[i];
        }
        const char* rowKeys = work.consData_->GetKeys();
        if (impliedLo == nullptr) {
            // Only the row arrays are wanted: the count check of every side that would be read,
            // without the pass over every entry (a division and scattered column reads each).
            for (int i = 0; i < m; ++i) {
                const char key = rowKeys[i];
                if (key == TvoBndFr) continue;
                if ((HasLoBound(key) && work.actMaxInf_[i] < 0) ||
                    (HasUpBound(key) && work.actMinInf_[i] < 0))
                    TVO_THROW(TvoRetPosBug);
            }
            return;
        }
        for (int j = 0; j < n; ++j) {
            impliedLoSource[j] = noSource;
            impliedUpSource[j] = noSource;
            impliedLo[j] = 0;
            impliedUp[j] = 0;
        }
        const double* rowLo = work.consData_->GetLos();
        const double* rowUp = work.consData_->GetUps();
        const char* keys = work.varsData_->GetKeys();
        const char* types = work.varsData_->GetTypes();
        const double* lo = work.varsData_->GetLos();
        const double* up = work.varsData_->GetUps();
        const double r = 100.0 * work.tolInt_;

        // One row side: bound b of the row against the opposite activity bound (fin, inf).
        auto side = [&](int i, double b, long double fin, int inf, bool lowerSide) {
            if (inf < 0) TVO_THROW(TvoRetPosBug);
            if (inf >= 2) return;
            const bool exact = inf == 0;
            const long double rest = static_cast<long double>(b) - fin;
            const double absF = std::fabs(static_cast<double>(fin));
            const int len = work.matrixT_->GetVecLen(i);
            const int* idx = work.matrixT_->GetVecIdx(i);
            const double* val = work.matrixT_->GetVecVal(i);
            for (int t = 0; t < len; ++t) {
                const int j = idx[t];
                const double a = val[t];
                if (keys[j] == TvoBndFx || !(a > 0 || a < 0)) continue;
                // The lower row side bounds x_j below through a > 0, above through a < 0; the
                // upper side the other way round. The own term left out of fin is added back.
                const bool isLower = lowerSide == (a > 0);
                const bool ownFromUpper = isLower;  // own term of fin: a * up for a lower bound
                const bool hasOwn = ownFromUpper ? HasUpBound(keys[j]) : HasLoBound(keys[j]);
                if (hasOwn != exact) continue;
                long double v = rest / static_cast<long double>(a);
                if (exact) v += static_cast<long double>(ownFromUpper ? up[j] : lo[j]);
                double vd = static_cast<double>(v);
                if (std::isnan(vd)) continue;
                if (std::fabs(vd) < 1e-9) vd = 0.0;
                if (absF > 1e8 && vd != 0.0) {
                    const long double margin = static_cast<long double>(absF) * 1e-9L;
                    vd = static_cast<double>(isLower ? vd - margin : vd + margin);
                }
                if (types != nullptr && IsIntegerType(types[j]))
                    vd = isLower ? std::ceil(vd - r) : std::floor(vd + r);
                const int source = lowerSide ? i : m + i;
                if (isLower) {
                    if (impliedLoSource[j] == noSource || vd >= impliedLo[j]) {
                        impliedLo[j] = vd;
                        impliedLoSource[j] = source;
                    }
                } else if (impliedUpSource[j] == noSource || vd <= impliedUp[j]) {
                    impliedUp[j] = vd;
                    impliedUpSource[j] = source;
                }
            }
        };
        for (int i = 0; i < m; ++i) {
            const char key = rowKeys[i];
            if (key == TvoBndFr) continue;
            if (HasLoBound(key)) side(i, rowLo[i], work.actMax_[i], work.actMaxInf_[i], true);
            if (HasUpBound(key)) side(i, rowUp[i], work.actMin_[i], work.actMinInf_[i], false);
        }
    }
    TVO_CATCH
}

void InternPresolve::UpdatePrimalImpliedSums(int col, char oldKey, char newKey, PresolveWorkWrapper& work,
                                             int count, double oldLo, double oldUp, double newLo,
                                             double newUp, const int* idx, const double* val) {
    TVO_TRY {
        // Exact comparisons; a NaN bound compares unequal and counts as a change.
        if (oldKey == newKey && (!HasLoBound(oldKey) || oldLo == newLo) &&
            (!HasUpBound(oldKey) || oldUp == newUp))
            return;
        const int pass = *work.pass_;
        *work.lastRowChangePass_ = pass;
        *work.lastColChangePass_ = pass;
        work.varsStamp_[col] = pass;
        ++work.varsChangeCount_[col];
        if (idx == nullptr && val == nullptr) {
            count = work.matrix_->GetVecLen(col);
            idx = work.matrix_->GetVecIdx(col);
            val = work.matrix_->GetVecVal(col);
        }
        const char* rowKeys = work.consData_->GetKeys();
        for (int t = 0; t < count; ++t) {
            const int i = idx[t];
            if (rowKeys[i] == TvoBndFr) continue;
            work.consStamp_[i] = pass;
            ++work.consChangeCount_[i];
            MoveActivityTerms(work.actMin_[i], work.actMax_[i], work.actMinInf_[i], work.actMaxInf_[i],
                              val[t], oldKey, oldLo, oldUp, -1);
            MoveActivityTerms(work.actMin_[i], work.actMax_[i], work.actMinInf_[i], work.actMaxInf_[i],
                              val[t], newKey, newLo, newUp, 1);
        }
    }
    TVO_CATCH
}

}  // namespace tvo

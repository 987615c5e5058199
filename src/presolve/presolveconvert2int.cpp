// Continuous columns that an equality row forces to integral values: the only continuous term of
// an equality whose other terms are integral on integer columns, with an integral right-hand side.
// The row and the column are scaled where needed, and the column declared integer or binary.
#include <cmath>

#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolvenested.h"
#include "presolve/presolvescale.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/helpernum.h"
#include "tools/tools.h"

namespace tvo {

namespace {

constexpr double kZero = 1e-12;
constexpr double kLargeCoef = 100000;
constexpr double kMaxScale = 1000;
constexpr double kInf = 1e30;

// A set of row indices: append at the end, take from the front (the last entry moves there).
class CandidateRows {
public:
    CandidateRows(Tools* tools, int m)
        : items_(MemStl<int>(&tools->GetMem()->GetMemAlloc(), MemStatPresolve)),
          pos_(static_cast<std::size_t>(m), -1,
               MemStl<int>(&tools->GetMem()->GetMemAlloc(), MemStatPresolve)) {}
    bool Empty() const { return items_.empty(); }
    bool Has(int i) const { return pos_[static_cast<std::size_t>(i)] >= 0; }
    void Add(int i) {
        if (Has(i)) return;
        pos_[static_cast<std::size_t>(i)] = static_cast<int>(items_.size());
        items_.push_back(i);
    }
    void Remove(int i) {
        const int p = pos_[static_cast<std::size_t>(i)];
        if (p < 0) return;
        const int last = items_.back();
        items_[static_cast<std::size_t>(p)] = last;
        pos_[static_cast<std::size_t>(last)] = p;
        items_.pop_back();
        pos_[static_cast<std::size_t>(i)] = -1;
    }
    int TakeFront() {
        const int i = items_.front();
        Remove(i);
        return i;
    }

private:
    InternPresolve::Vec<int> items_;
    InternPresolve::Vec<int> pos_;
};

}  // namespace

int InternPresolve::PresolveDoConvert2Int(PresolveWorkWrapper& work, PresolveStats& stats) {
    TVO_TRY {
        int converted = 0;
        if (IsUndecided()) {
            const int m = numCons_;
            const int* rowCount = work.consCount_;
            const int* colCount = work.varsCount_;
            const char* types = vars_->GetTypes();
            Vec<int> numInt(static_cast<std::size_t>(m), 0,
                            MemStl<int>(&tools_->GetMem()->GetMemAlloc(), MemStatPresolve));
            Vec<int> numIntegral(static_cast<std::size_t>(m), 0,
                                 MemStl<int>(&tools_->GetMem()->GetMemAlloc(), MemStatPresolve));
            Vec<int> numZero(static_cast<std::size_t>(m), 0,
                             MemStl<int>(&tools_->GetMem()->GetMemAlloc(), MemStatPresolve));
            Vec<double> values(MemStl<double>(&tools_->GetMem()->GetMemAlloc(), MemStatPresolve));
            CandidateRows candidates(tools_, m);

            auto isCandidate = [&](int i) {
                return cons_->GetKeys()[i] == TvoBndFx && rowCount[i] > 0 &&
                       numInt[static_cast<std::size_t>(i)] ==
                           rowCount[i] - numZero[static_cast<std::size_t>(i)] - 1;
            };
            auto recheck = [&](int i) {
                if (isCandidate(i))
                    candidates.Add(i);
                else
                    candidates.Remove(i);
            };
            // Counts row i afresh; returns the last continuous column seen (-1 for none) and its
            // coefficient.
            auto countRow = [&](int i, double& coef) {
                const std::size_t k = static_cast<std::size_t>(i);
                numInt[k] = numIntegral[k] = numZero[k] = 0;
                int cont = -1;
                const int len = matrixT_->GetVecLen(i);
                const int* idx = matrixT_->GetVecIdx(i);
                const double* val = matrixT_->GetVecVal(i);
                for (int t = 0; t < len; ++t) {
                    const int j = idx[t];
                    if (colCount[j] <= 0) continue;
                    if (std::fabs(val[t]) <= kZero) {
                        ++numZero[k];
                    } else if (IsIntegerType(types[j])) {
                        ++numInt[k];
                        numIntegral[k] += IsIntegral(val[t], kZero);
                    } else {
                        cont = j;
                        coef = val[t];
                    }
                }
                return cont;
            };
            // The continuous column of row i (its coefficient in coef; -1 for none) and the absolute
            // values of the other entries in `values`. A second continuous column raises 33.
            auto splitRow = [&](int i, double& coef) {
                values.clear();
                int cont = -1;
                const int len = matrixT_->GetVecLen(i);
                const int* idx = matrixT_->GetVecIdx(i);
                const double* val = matrixT_->GetVecVal(i);
                for (int t = 0; t < len; ++t) {
                    const int j = idx[t];
                    const double a = std::fabs(val[t]);
                    if (colCount[j] <= 0 || a <= kZero) continue;
                    if (a < kLargeCoef && !IsIntegerType(types[j])) {
                        if (cont >= 0) TVO_THROW(TvoRetPosBug);
                        cont = j;
                        coef = val[t];
                    } else {
                        values.push_back(a);
                    }
                }
                return cont;
            };
            auto integralScale = [&]() {
                return FindIntegralScale(static_cast<int>(values.size()), values.data(),
                                         MultiplierCandidateCount, MultiplierCandidates, true, kMaxScale,
                                         kZero);
            };
            auto scaleRow = [&](int i, double s) {
                RunAndPush<PresolveScaleRow>(
                    *this, [&](PresolveScaleRow& a) { a.Presolve(i, s, stats, work, true, true); });
            };

            for (int i = 0; i < m; ++i) {
                if (cons_->GetKeys()[i] != TvoBndFx || rowCount[i] <= 0) {
                    numInt[static_cast<std::size_t>(i)] = numIntegral[static_cast<std::size_t>(i)] =
                        numZero[static_cast<std::size_t>(i)] = 0;
                    continue;
                }
                double c = 0;
                const int cont = countRow(i, c);
                if (cont >= 0 && std::fabs(c) > 0.001 && std::fabs(c) < kLargeCoef && isCandidate(i))
                    candidates.Add(i);
            }

            while (!candidates.Empty() && IsUndecided()) {
                const int i = candidates.TakeFront();
                const std::size_t k = static_cast<std::size_t>(i);
                if (!isCandidate(i)) continue;
                double c = 0;
                if (numIntegral[k] < numInt[k]) {
                    // Integer coefficients first made integral by a row factor.
                    const int cont = splitRow(i, c);
                    if (cont < 0) continue;
                    const double s = integralScale();
                    if (!(s > 0)) continue;
                    scaleRow(i, s);
                    countRow(i, c);
                    if (!isCandidate(i) || numIntegral[k] < numInt[k]) continue;
                }
                const int j = splitRow(i, c);
                if (j < 0) continue;
                double s = 1;
                const double b = cons_->GetLos()[i];
                const bool rhsScaled = b != 0 && !IsIntegral(b, kZero);
                if (rhsScaled) {
                    values.push_back(std::fabs(b));
                    s = integralScale();
                    if (!(s > 0)) continue;
                }
                // The scaled column cs * x keeps the absolute integrality tolerance: tolInt / cs in
                // x's own unit. Past the multiplier bound that is finer than the rounding of the LP
                // and the cuts on the scaled column's large values, and that noise would decide its
                // rounding (cutting off integral points).
                const double cs = std::fabs(c * s);
                if (cs > kMaxScale) continue;
                if (rhsScaled) scaleRow(i, s);

                // The column scaled so that its coefficient here is +-1, with integral bounds.
                const bool scaled = std::fabs(cs - 1) > kZero;
                if (scaled) {
                    RunAndPush<PresolveScaleVar>(
                        *this, [&](PresolveScaleVar& a) { a.Presolve(j, 1 / cs, stats, work, true, true); });
                    const char key = vars_->GetKeys()[j];
                    const double lo = vars_->GetLos()[j];
                    const double up = vars_->GetUps()[j];
                    const double t = tolInt_;
                    const bool hasLo = HasLoBound(key);
                    const bool hasUp = HasUpBound(key);
                    const double newLo = hasLo ? std::ceil(lo - t) : -kInf;
                    const double newUp = hasUp ? std::floor(up + t) : kInf;
                    if ((hasLo && std::fabs(newLo - lo) > t) || (hasUp && std::fabs(up - newUp) > t)) {
                        // No integral value in the scaled range: the row cannot be met.
                        if (hasLo && hasUp && newLo > newUp + tolPrim_) {
                            status_ = isMip_ ? TvoSolStatIntInf : TvoSolStatPrimInf;
                            break;
                        }
                        RunAndPush<PresolveTightBounds>(*this, [&](PresolveTightBounds& tb) {
                            tb.Presolve(j, key, newLo, newUp, false, stats, work, true);
                        });
                        // Integral bounds that meet fix the column: it leaves its rows.
                        RemoveColumnFixedByTightening(j, key, stats, work);
                    }
                }
                // A column the rounding fixed has left the problem and needs no type.
                const char key = vars_->GetKeys()[j];
                const bool fixedCol = key == TvoBndFx;
                if (!fixedCol) {
                    const bool binary = key == TvoBndRa && std::fabs(vars_->GetUps()[j] - 1) < tolPrim_ &&
                                        std::fabs(vars_->GetLos()[j]) < tolPrim_;
                    RunAndPush<PresolveConvert2Int>(*this, [&](PresolveConvert2Int& a) {
                        a.Presolve(j, binary ? TvoVarTypeBin : TvoVarTypeInt, false, stats, work);
                    });
                    ++converted;
                }

                // The equality rows of column j count it as an integer entry from now on; a fixed
                // column has left them, and they are counted afresh without it.
                const int len = matrix_->GetVecLen(j);
                const int* idx = matrix_->GetVecIdx(j);
                const double* val = matrix_->GetVecVal(j);
                for (int t = 0; t < len; ++t) {
                    const int r = idx[t];
                    if (cons_->GetKeys()[r] != TvoBndFx || rowCount[r] <= 0) continue;
                    const std::size_t q = static_cast<std::size_t>(r);
                    const double av = val[t];
                    const double a0 = scaled ? av * cs : av;
                    if (fixedCol) {
                        double unused = 0;
                        countRow(r, unused);
                        recheck(r);
                    } else if (std::fabs(av) > kZero) {
                        ++numInt[q];
                        numIntegral[q] += IsIntegral(av, kZero);
                        if (std::fabs(a0) < kZero) --numZero[q];
                        recheck(r);
                    } else if (std::fabs(a0) > kZero) {
                        ++numZero[q];
                        candidates.Remove(r);
                    }
                }
            }
        }
        CountAction(ActConvert2Int);
        return converted;
    }
    TVO_CATCH
}

void PresolveConvert2Int::Presolve(int index_, char newType_, bool isRow_, PresolveStats& stats,
                                   PresolveWorkWrapper& work) {
    TVO_TRY {
        // The working solution counts as changed, duals included.
        work.sol_->ModifyDualCons();
        work.sol_->ModifyY();
        work.sol_->ModifyRc();
        index = index_;
        newType = newType_;
        isRow = isRow_;
        RowColData& data = isRow ? *work.consData_ : *work.varsData_;
        oldType = data.GetTypes()[index];
        const char key = data.GetKeys()[index];
        if (isRow)
            work.UpdateBoundStatsCon(index, key, key, stats, true, oldType, newType);
        else
            work.UpdateBoundStatsVar(index, key, key, stats, true, oldType, newType);
        data.GetTypesRW()[index] = newType;
        work.ForEachSol([this, &work](Sol<double>& s) { PresolveSol(s, work); });
        work.presolve_->CountAction(ActConvert2Int);
    }
    TVO_CATCH
}

void PresolveConvert2Int::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work) {
    (void)work;
    sol.ModifyKs();
    sol.ModifyXs();
    sol.ModifyXx();
    sol.ModifyKx();
}

void PresolveConvert2Int::Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) {
    (void)stats;
    TVO_TRY {
        RowColData& data = isRow ? *post.cons_ : *post.vars_;
        data.GetTypesRW()[index] = oldType;
    }
    TVO_CATCH
}

}  // namespace tvo

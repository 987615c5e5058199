// One round of the primal reductions: duplicate column singletons, forcing and implied free rows,
// implied free column singletons, bound reduction (or implied column bounds) feeding the implied
// free row test, coefficient strengthening of a MIP and objective tightening.
#include <algorithm>
#include <cmath>

#include "matrix/matrix.h"
#include "memmanager/memalloc.h"
#include "memmanager/memman.h"
#include "presolve/boundreduction.h"
#include "presolve/internpresolve.h"
#include "presolve/presolvenested.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/param.h"
#include "tools/tools.h"

namespace tvo {

namespace {

constexpr int kColKind = 1;
constexpr int kRowKind = 0;
constexpr int kBothKind = 2;
constexpr double kCutOffLimit = 1e30;
// How far the bound reduction may follow the rows it changed, and no relaxation of its results.
constexpr int kReductionWork = 10;
constexpr int kReductionRelax = 0;
// The reduction starts with its pass over the columns' costs: a column that can move towards one
// end without worsening the objective or any row gets the bound some optimum meets.
constexpr bool kColumnPass = true;

bool HasLower(char key) {
    return key == TvoBndLo || key == TvoBndRa || key == TvoBndFx;
}
bool HasUpper(char key) {
    return key == TvoBndUp || key == TvoBndRa || key == TvoBndFx;
}

}  // namespace

void InternPresolve::PrimalPhase(PresolveWorkWrapper& work, PresolveStats& stats, bool withBounds,
                                 bool impliedBounds, bool refreshSums, int& tightened, int& strengthened,
                                 bool noCoeff) {
    TVO_TRY {
        tightened = 0;
        strengthened = 0;
        const int m = numCons_;
        const int n = numVars_;
        if (refreshSums)
            CalcPrimalImpliedSums(work.actMin_, work.actMax_, work.actMinInf_, work.actMaxInf_, work, *vars_,
                                  false, true);
        if (IsUndecided() && n > 0) {
            SmartPtrPool<int> buf(tools_, kColKind, __FILE__, __LINE__);
            int* list = buf.GetPtr();
            int count = 0;
            for (int j = 0; j < n; ++j) {
                const char key = vars_->GetKeys()[j];
                if (work.varsCount_[j] == 1 && key != TvoBndFx && key != TvoBndFr) list[count++] = j;
            }
            PresolveDoDupColumnSingletons(count, list, work, true);
        }
        if (IsUndecided())
            ImpliedFreeAndForcingRows(work.actMin_, work.actMax_, work.actMinInf_, work.actMaxInf_, work,
                                      stats, isMip_, true, true);
        if (IsUndecided()) EasyPresolve(work, true, true, true, false, true);
        if (IsUndecided()) {
            int freed = 0, unused = 0;
            ImpliedFreeSingletons(freed, unused, work.actMin_, work.actMax_, work.actMinInf_, work.actMaxInf_,
                                  work, stats, true);
        }
        if (IsUndecided()) EasyPresolve(work, true, true, true, false, true);

        if (IsUndecided() && withBounds && m > 0) {
            // Both ways of filling them write every row before anything reads them: not cleared.
            MemAlloc& alloc = tools_->GetMem()->GetMemAlloc();
            const unsigned long rows = static_cast<unsigned long>(m);
            const CountedArray<long double> rowMinArray(alloc, MemStatPresolve, rows, __FILE__, __LINE__);
            const CountedArray<long double> rowMaxArray(alloc, MemStatPresolve, rows, __FILE__, __LINE__);
            const CountedArray<int> minInfArray(alloc, MemStatPresolve, rows, __FILE__, __LINE__);
            const CountedArray<int> maxInfArray(alloc, MemStatPresolve, rows, __FILE__, __LINE__);
            long double* rowMin = rowMinArray.Get();
            long double* rowMax = rowMaxArray.Get();
            int* minInf = minInfArray.Get();
            int* maxInf = maxInfArray.Get();
            if (impliedBounds) {
                // The tests below read only the row activity bounds; the implied column bounds
                // would be thrown away unread.
                CalcPrimalImpliedVars(rowMin, rowMax, minInf, maxInf, nullptr, nullptr, nullptr, nullptr, -1,
                                      work);
            } else {
                RowColData consCopy(*cons_);
                RowColData varsCopy(*vars_);
                SmartPtrPool<int> cand(tools_, kRowKind, __FILE__, __LINE__);
                SmartPtrPool<int> changed(tools_, kBothKind, __FILE__, __LINE__);
                SmartPtrPool<int> rowSide(tools_, kRowKind, __FILE__, __LINE__);
                int numChanged = 0;
                DoPrimalBoundReduction<double>(*tools_, -1, cand.GetPtr(), numChanged, changed.GetPtr(),
                                               rowSide.GetPtr(), numCons_, numVars_, *cons_, *vars_, consCopy,
                                               varsCopy, *matrix_, *matrixT_, nullptr, kReductionWork,
                                               kReductionRelax, tolPrim_, tolZero_, kColumnPass, isMip_);
                if (IsUndecided()) {
                    if (isMip_) {
                        // A MIP keeps what the rows imply; an LP only uses it for the tests below.
                        auto tighter = [this](char oldKey, double oldLo, double oldUp, char key, double lo,
                                              double up) {
                            return key != oldKey || (HasLower(key) && lo > oldLo + tolPrim_) ||
                                   (HasUpper(key) && up < oldUp - tolPrim_);
                        };
                        // Tightens row (column) k to its copy's bounds when they are tighter.
                        auto tightenFromCopy = [&](int k, bool row) {
                            const RowColData& now = row ? *cons_ : *vars_;
                            const RowColData& copy = row ? consCopy : varsCopy;
                            const char key = copy.GetKeys()[k];
                            if (!tighter(now.GetKeys()[k], now.GetLos()[k], now.GetUps()[k], key,
                                         copy.GetLos()[k], copy.GetUps()[k]))
                                return false;
                            RunAndPush<PresolveTightBounds>(*this, [&](PresolveTightBounds& t) {
                                t.Presolve(k, key, copy.GetLos()[k], copy.GetUps()[k], row, stats, work,
                                           true);
                            });
                            ++tightened;
                            return true;
                        };
                        for (int i = 0; i < m && IsUndecided(); ++i) tightenFromCopy(i, true);
                        // A continuous column the derived bounds squeeze into a range below the
                        // bound tolerance keeps its own: the derived bounds carry rounding noise
                        // of that order, and the near-fixed column would be fixed at one end of
                        // the noise, off its only feasible value by enough to leave its rows
                        // violated beyond the tolerance (more so once normalization scaled them).
                        // The reduction labels a range below the tolerance fixed and keeps both
                        // ends; the tightening then fixes the column at its lower end, which
                        // moves each of its rows by up to the width times its entry there. Only
                        // where that stays within the tolerance is the range noise: a width of
                        // 1e-6 on an entry of 5e4 moves a row by 0.05, which can cut off every
                        // value the row leaves its other columns.
                        auto maxLiveEntry = [&](int j) {
                            double largest = 0.0;
                            const int len = matrix_->GetVecLen(j);
                            const int* idx = matrix_->GetVecIdx(j);
                            const double* val = matrix_->GetVecVal(j);
                            for (int t = 0; t < len; ++t)
                                if (work.consCount_[idx[t]] > 0)
                                    largest = std::max(largest, std::fabs(val[t]));
                            return largest;
                        };
                        auto squeezed = [&](int j) {
                            if (IsIntegerType(vars_->GetTypes()[j])) return false;
                            const char key = varsCopy.GetKeys()[j];
                            const double width = varsCopy.GetUps()[j] - varsCopy.GetLos()[j];
                            const bool nearFixedBefore =
                                vars_->GetKeys()[j] == TvoBndFx ||
                                (vars_->GetKeys()[j] == TvoBndRa &&
                                 vars_->GetUps()[j] - vars_->GetLos()[j] < tolBound_);
                            if (nearFixedBefore) return false;
                            if (key == TvoBndRa) return width < tolBound_;
                            return key == TvoBndFx && width > 0.0 &&
                                   width * std::max(1.0, maxLiveEntry(j)) >= tolBound_;
                        };
                        for (int j = 0; j < n && IsUndecided(); ++j) {
                            const char oldKey = vars_->GetKeys()[j];
                            if (squeezed(j) || !tightenFromCopy(j, false)) continue;
                            RemoveColumnFixedByTightening(j, oldKey, stats, work);
                        }
                    }
                    // A MIP has taken the copy's bounds over, and the columns they fixed have left
                    // the rows with their share moved into the row sides: only the working bounds
                    // (a removed column's are 0) match those sides. Summed over the copy, a fixed
                    // column would count twice and make a needed row look redundant.
                    CalcPrimalImpliedSums(rowMin, rowMax, minInf, maxInf, work, isMip_ ? *vars_ : varsCopy,
                                          false, false);
                }
                // Sides the reduction derived bounds from must not prove their own row redundant.
                const int* side = rowSide.GetPtr();
                for (int i = 0; i < m; ++i) {
                    if (side[i] == -1 || side[i] == 2) minInf[i] = -1;
                    if (side[i] == 1 || side[i] == 2) maxInf[i] = -1;
                }
            }
            for (int i = 0; i < m && IsUndecided(); ++i) {
                const char key = cons_->GetKeys()[i];
                if (key == TvoBndFr || key == TvoBndFx) continue;
                // The test needs entries and a side without infinite terms: the call would return.
                if (work.consCount_[i] <= 0 || (minInf[i] != 0 && maxInf[i] != 0)) continue;
                if (warmStartFull_ && sol_->GetKs()[i] != TvoStaBa) continue;
                CheckImpliedFreeConstraint(i, rowMin, rowMax, minInf, maxInf, work, stats, isMip_, true, true,
                                           true, !isMip_);
            }
            if (IsUndecided()) {
                int freed = 0, unused = 0;
                // On the kept sums: the sharpened ones hold bounds that rest on the very bound
                // this test would drop. The column pass's bound on another column of the
                // singleton's row counts on the singleton's bound, and a propagated one may come
                // from the singleton's own row. The dropped bound would take away what justified
                // them (for a linear problem they are not kept): a bounded problem could turn
                // unbounded.
                ImpliedFreeSingletons(freed, unused, work.actMin_, work.actMax_, work.actMinInf_,
                                      work.actMaxInf_, work, stats, true);
            }
        }
        if (IsUndecided() && isMip_ && !noCoeff) strengthened += PresolveDoCoeffStrengthen(work, stats, true);
        const double cutOff = dbParams_->GetElem(TvoPrmDbMipCutOff).Get(ParamCur);
        if (std::fabs(cutOff) < kCutOffLimit) {
            int k = 0;
            ObjTight(work, stats, k);
            tightened += k;
        }
        if (IsUndecided()) EasyPresolve(work, true, true, true, false, true);
    }
    TVO_CATCH
}

}  // namespace tvo

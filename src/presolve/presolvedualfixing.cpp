// Dual fixing: bounds on the row duals from the rows' keys and from the reduced-cost conditions of
// columns with a missing bound, then columns whose reduced cost has one sign over those bounds are
// fixed at the bound an optimum takes (or prove the problem dual infeasible).
#include <algorithm>
#include <climits>
#include <cmath>

#include "matrix/matrix.h"
#include "presolve/internpresolve.h"
#include "presolve/presolvenested.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"

namespace tvo {

namespace {

// The driver's numbers of the dual fixing run and its two column passes.
constexpr int kDualFixingRun = 63;
constexpr int kDualFixingVars = 64;
constexpr int kDualFixingSingletons = 65;

bool IsIntegralType(char t) {
    return t == TvoVarTypeInt || t == TvoVarTypeBin || t == TvoVarTypeSemiInt;
}

// The four dual-bound arrays and their no-source marker.
struct DualBounds {
    long double* lo;
    long double* up;
    int* loSrc;
    int* upSrc;
    int noSource;
    bool HasLo(int i) const { return loSrc[i] != noSource; }
    bool HasUp(int i) const { return upSrc[i] != noSource; }
};

// A column's dual activity over the row dual bounds d (own: the source index of the column
// itself). The scan ends once minInf reaches kMinStop and maxInf reaches kMaxStop: the caller has
// no use for more (the counts only grow) and does not read the partial sums. kNoStop scans all; a
// stop of 0 means the caller reads nothing of that sum, which is then left at 0. With where,
// where[0] (where[1]) receives the position of the last infinite term of the minimum (maximum),
// the only one when the count is 1.
constexpr int kNoStop = INT_MAX;
template <int kMinStop, int kMaxStop, bool kWhere = false>
ActivitySums DualSumsOfColumn(const Matrix& a, int col, const DualBounds& d, int own, const int* consCount,
                              double tolZero, int* where = nullptr) {
    const int len = a.GetVecLen(col);
    const int* idx = a.GetVecIdx(col);
    const double* val = a.GetVecVal(col);
    // The sums are kept in locals so that they stay in registers; each takes its terms in the
    // column's order.
    long double minAct = 0.0L;
    long double maxAct = 0.0L;
    int minInf = 0;
    int maxInf = 0;
    int minAt = len;
    int maxAt = len;
    // The counts reach their stops only where one of them grows, so only there is the scan ended
    // (possibly before the other sum takes the same entry: the caller reads neither sum then).
    for (int t = 0; t < len; ++t) {
        const int i = idx[t];
        const double v = val[t];
        if (consCount[i] < 1 || !(std::fabs(v) > tolZero)) continue;
        const bool minFromLo = v > 0.0;
        // A bound this column gave its row never counts for the column itself.
        if constexpr (kMinStop != 0) {
            if (minFromLo ? d.HasLo(i) && d.loSrc[i] != own : d.HasUp(i) && d.upSrc[i] != own) {
                minAct += static_cast<long double>(v) * (minFromLo ? d.lo[i] : d.up[i]);
            } else {
                if (kWhere) minAt = t;
                if (++minInf >= kMinStop && maxInf >= kMaxStop) break;
            }
        }
        if constexpr (kMaxStop != 0) {
            if (minFromLo ? d.HasUp(i) && d.upSrc[i] != own : d.HasLo(i) && d.loSrc[i] != own) {
                maxAct += static_cast<long double>(v) * (minFromLo ? d.up[i] : d.lo[i]);
            } else {
                if (kWhere) maxAt = t;
                if (++maxInf >= kMaxStop && minInf >= kMinStop) break;
            }
        }
    }
    if (kWhere) {
        where[0] = minAt;
        where[1] = maxAt;
    }
    ActivitySums act;
    act.minAct = minAct;
    act.maxAct = maxAct;
    act.minInf = minInf;
    act.maxInf = maxInf;
    return act;
}

// The column sweeps of CalcDualImpliedBoundsOnY over the bounds d as they stand; returns the number
// of bounds changed.
int DualBoundsFromColumns(InternPresolve& p, const DualBounds& d, int* colUsedForDual,
                          PresolveWorkWrapper& work) {
    const int noSource = d.noSource;
    const RowColData& vars = *work.varsData_;
    const int m = p.numCons_;
    const int numVars = p.numVars_;
    const double tolZero = p.tolZero_;
    const Matrix& a = *work.matrix_;
    // The sweeps change only the bounds and the marks: the problem is read through locals, which
    // the stores into those arrays would otherwise make the compiler reload for every column.
    const char* keys = vars.GetKeys();
    const char* types = vars.GetTypes();
    const double* obj = vars.GetObj();
    const int* varsCount = work.varsCount_;
    const int* consCount = work.consCount_;
    const double tolDual = work.tolDual_;
    // Every bound written so far was tested for crossing at once (those from the row keys cannot
    // cross; the tolerance is positive), so only a row whose bound just changed can cross.
    const long double crossTol = 1000.0L * work.tolDual_;
    int total = 0;
    int lastChanger = numVars;  // the last column that changed a bound in the sweep before
    for (int sweep = 0; sweep < 3 && p.IsUndecided(); ++sweep) {
        int changes = 0;
        int changer = -1;
        for (int j = 0; j < numVars; ++j) {
            const char key = keys[j];
            if (key == TvoBndFx || key == TvoBndRa || IsIntegralType(types[j]) || varsCount[j] < 2) continue;
            // While this sweep has changed nothing, the columns after the last changer of the
            // sweep before meet the bounds they took nothing from then, so they take nothing.
            if (changes == 0 && j > lastChanger) break;
            // Below, a lower-bounded column reads only a minimum with at most one infinite
            // term, an upper-bounded one only such a maximum, a free one either.
            const int own = m + j;
            int where[2];
            ActivitySums act =
                key == TvoBndLo   ? DualSumsOfColumn<2, 0, true>(a, j, d, own, consCount, tolZero, where)
                : key == TvoBndUp ? DualSumsOfColumn<0, 2, true>(a, j, d, own, consCount, tolZero, where)
                                  : DualSumsOfColumn<2, 2, true>(a, j, d, own, consCount, tolZero, where);
            bool useMin = false;
            bool useMax = false;
            if (act.minInf <= 1 && (key == TvoBndLo || key == TvoBndFr)) {
                useMin = true;
                useMax = key == TvoBndFr && act.maxInf <= 1;
            } else if (act.maxInf <= 1 && (key == TvoBndUp || key == TvoBndFr)) {
                useMax = true;
            } else {
                continue;
            }
            const double c = obj[j];
            const int src = m + j;
            const int len = a.GetVecLen(j);
            const int* idx = a.GetVecIdx(j);
            const double* val = a.GetVecVal(j);
            // A sum in use with one infinite term yields a candidate first at the entry of that
            // term (before it the entry's own bound is in the sum), one without any at every
            // entry; nothing changes before, so no row passed over can cross.
            const int minFrom = !useMin ? len : act.minInf == 0 ? 0 : where[0];
            const int maxFrom = !useMax ? len : act.maxInf == 0 ? 0 : where[1];
            const int start = std::min(minFrom, maxFrom);
            // A sum used alone keeps its count (a candidate it yields changes the other sum), so
            // with one infinite term only the entries of that term's row can yield.
            const int onlyRow = useMin != useMax && (useMin ? act.minInf : act.maxInf) == 1 ? idx[start] : -1;
            // Takes a candidate bound of row i and keeps the column's own sums current; true when
            // the bound changed. The new bound is the column's own, which its own sums never read
            // (as DualSumsOfColumn): a bound of another source it replaces leaves the sum and
            // counts as infinite there. Read back, the column's own bound would derive the other
            // side of the same row from itself and cross it on a dual feasible problem.
            auto take = [&](int i, double v, bool lower, double coef) {
                long double* bound = lower ? d.lo : d.up;
                int* source = lower ? d.loSrc : d.upSrc;
                const bool has = source[i] != noSource;
                if (has && !(lower ? v > bound[i] + tolDual : v < bound[i] - tolDual)) return false;
                // A lower bound enters the minimum through a positive coefficient, an upper one
                // through a negative one.
                const bool toMin = (coef > 0.0) == lower;
                long double& sum = toMin ? act.minAct : act.maxAct;
                int& inf = toMin ? act.minInf : act.maxInf;
                if (has && source[i] != src) {
                    sum -= static_cast<long double>(coef) * bound[i];
                    ++inf;
                }
                bound[i] = v;
                source[i] = src;
                ++changes;
                changer = j;
                colUsedForDual[j] = noSource;
                return true;
            };
            for (int t = start; t < len; ++t) {
                const int i = idx[t];
                if (onlyRow >= 0 && i != onlyRow) continue;
                const double v = val[t];
                if (consCount[i] < 1 || !(std::fabs(v) > tolZero)) continue;
                const bool pos = v > 0.0;
                // The entry's own term of a sum: in it when the sum has no infinite term; with
                // one, the entry yields only when that term is its own, its row lacking the bound
                // the sum reads. The column's own bounds count as lacking: they never enter its
                // sums (see take).
                auto ownTerm = [&](int inf, bool reads, const long double* bound, long double& own) {
                    own = inf == 0 ? static_cast<long double>(v) * bound[i] : 0.0L;
                    return inf == 0 || (inf == 1 && !reads);
                };
                // Read when asked: the max side's bound may be the one the min side then reads.
                auto readsLo = [&]() { return d.HasLo(i) && d.loSrc[i] != src; };
                auto readsUp = [&]() { return d.HasUp(i) && d.upSrc[i] != src; };
                bool changed = false;
                long double own = 0.0L;
                if (useMax && ownTerm(act.maxInf, pos ? readsUp() : readsLo(), pos ? d.up : d.lo, own))
                    changed = take(i, static_cast<double>((c - act.maxAct + own) / v), pos, v);
                if (useMin && ownTerm(act.minInf, pos ? readsLo() : readsUp(), pos ? d.lo : d.up, own) &&
                    take(i, static_cast<double>((c - act.minAct + own) / v), !pos, v))
                    changed = true;
                if (changed && d.HasLo(i) && d.HasUp(i) && d.lo[i] > d.up[i] + crossTol) {
                    p.status_ = p.isMip_ ? TvoSolStatIntUnBndInf : TvoSolStatDualInf;
                    break;
                }
            }
        }
        total += changes;
        if (changes == 0) break;
        lastChanger = changer;
    }
    return total;
}

}  // namespace

ActivitySums InternPresolve::CalcDualImpliedSumsOfVar(int col, long double* dualLo, long double* dualUp,
                                                      int* dualLoSrc, int* dualUpSrc, int noSource,
                                                      PresolveWorkWrapper& work) {
    const DualBounds d{dualLo, dualUp, dualLoSrc, dualUpSrc, noSource};
    return DualSumsOfColumn<kNoStop, kNoStop>(*work.matrix_, col, d, numCons_ + col, work.consCount_,
                                              tolZero_);
}

int InternPresolve::CalcDualImpliedBoundsFromSingleton(int col, int& row, long double* dualLo,
                                                       long double* dualUp, int* dualLoSrc, int* dualUpSrc,
                                                       int noSource, PresolveWorkWrapper& work) {
    TVO_TRY {
        const DualBounds d{dualLo, dualUp, dualLoSrc, dualUpSrc, noSource};
        const Matrix& a = *work.matrix_;
        const int len = a.GetVecLen(col);
        const int* idx = a.GetVecIdx(col);
        const double* val = a.GetVecVal(col);
        int t = 0;
        while (t < len && work.consCount_[idx[t]] <= 0) ++t;
        if (t == len) TVO_THROW(TvoRetPosBug);
        const int i = idx[t];
        const double v = val[t];
        row = i;
        const char key = work.varsData_->GetKeys()[col];
        // The reduced-cost condition of the missing bound: without an upper bound c - a·y >= 0.
        int side = 0;  // -1 lower dual bound, 1 upper
        if (v > tolZero_) {
            if (key == TvoBndLo) side = 1;
            if (key == TvoBndUp || key == TvoBndFr) side = -1;
        } else if (v < -tolZero_) {
            if (key == TvoBndLo || key == TvoBndFr) side = -1;
            if (key == TvoBndUp) side = 1;
        }
        if (side == 0) return 0;
        const double cand = work.varsData_->GetObj()[col] / v;
        const int src = numCons_ + col;
        if (side < 0) {
            if (d.HasLo(i) && !(cand > d.lo[i] + work.tolDual_)) return 0;
            d.lo[i] = cand;
            d.loSrc[i] = src;
        } else {
            if (d.HasUp(i) && !(cand < d.up[i] - work.tolDual_)) return 0;
            d.up[i] = cand;
            d.upSrc[i] = src;
        }
        if (d.HasLo(i) && d.HasUp(i) && d.lo[i] > d.up[i] + 1000.0L * work.tolDual_)
            status_ = isMip_ ? TvoSolStatIntUnBndInf : TvoSolStatDualInf;
        return side;
    }
    TVO_CATCH
}

void InternPresolve::CalcDualImpliedBoundsOnY(long double* dualLo, long double* dualUp, int* dualLoSrc,
                                              int* dualUpSrc, int* colUsedForDual, int noSource,
                                              PresolveWorkWrapper& work, bool fromSingletons,
                                              bool fromColumns) {
    TVO_TRY {
        const DualBounds d{dualLo, dualUp, dualLoSrc, dualUpSrc, noSource};
        const RowColData& cons = *work.consData_;
        const RowColData& vars = *work.varsData_;
        const int m = numCons_;
        for (int i = 0; i < m; ++i) {
            const char k = cons.GetKeys()[i];
            // A row's slack: the dual of a row without a lower (upper) side cannot be positive
            // (negative) beyond its own cost.
            const double r = -cons.GetObj()[i];
            const bool lo = k == TvoBndFr || k == TvoBndLo;
            const bool up = k == TvoBndFr || k == TvoBndUp;
            // Each item is written once: a long double stored and read back at once stalls.
            d.lo[i] = lo ? static_cast<long double>(r) : 0.0L;
            d.up[i] = up ? static_cast<long double>(r) : 0.0L;
            d.loSrc[i] = lo ? i : noSource;
            d.upSrc[i] = up ? i : noSource;
        }
        if (!IsUndecided()) return;

        if (fromSingletons) {
            // A singleton changes only the bounds and possibly the verdict, which is checked after it.
            const int n = numVars_;
            const int* varsCount = work.varsCount_;
            const char* keys = vars.GetKeys();
            const char* types = vars.GetTypes();
            for (int j = 0; j < n; ++j) {
                if (varsCount[j] != 1 || keys[j] == TvoBndFr || IsIntegralType(types[j])) continue;
                int row = -1;
                CalcDualImpliedBoundsFromSingleton(j, row, dualLo, dualUp, dualLoSrc, dualUpSrc, noSource,
                                                   work);
                if (!IsUndecided()) break;
            }
            if (!IsUndecided()) return;
            for (int i = 0; i < m; ++i) {
                if (d.loSrc[i] >= m) colUsedForDual[d.loSrc[i] - m] = noSource;
                if (d.upSrc[i] >= m) colUsedForDual[d.upSrc[i] - m] = noSource;
            }
        }
        if (!fromColumns) return;
        DualBoundsFromColumns(*this, d, colUsedForDual, work);
    }
    TVO_CATCH
}

void InternPresolve::DualFixingColumns(int& numFixed, int* colUsedForDual, PresolveWorkWrapper& work,
                                       PresolveStats& stats, bool singletons) {
    numFixed = 0;
    const RowColData& vars = *work.varsData_;
    // Reduced costs are in the units of the costs as presolve has scaled them; the tolerance that
    // lets a column sit at a bound it might leave, or proves unboundedness, is the one of the given
    // objective.
    const double tolD = work.tolDual_ * std::fabs(objScale_);
    // The work state's arrays and matrix stay where they are while columns are fixed.
    const DualBounds d{work.dualLo_, work.dualUp_, work.dualLoSrc_, work.dualUpSrc_, -1};
    const Matrix& a = *work.matrix_;
    const int* consCount = work.consCount_;
    // Only a fix changes the problem, the verdict or the stop flag: what the scan reads is read
    // once and again after each fix.
    int n = 0;
    int m = 0;
    double tolZero = 0.0;
    const int* varsCount = nullptr;
    const char* keys = nullptr;
    const char* basic = nullptr;  // the kept basis, when it keeps basic columns
    auto load = [&]() {
        n = numVars_;
        m = numCons_;
        tolZero = tolZero_;
        varsCount = work.varsCount_;
        keys = vars.GetKeys();
        basic = warmStartFull_ ? work.sol_->GetKx() : nullptr;
    };
    load();
    for (int j = 0; j < n && IsUndecided(); ++j) {
        for (; j < n; ++j) {
            const int cnt = varsCount[j];
            const char key = keys[j];
            if ((singletons ? cnt != 1 : cnt < 2) || key == TvoBndFx || key == TvoBndFr ||
                colUsedForDual[j] == -1)
                continue;
            if (basic != nullptr && basic[j] == TvoStaBa) continue;
            break;
        }
        if (j == n) break;
        const char key = keys[j];
        // Only a sum without an infinite term can fix the column or prove unboundedness.
        const ActivitySums act = DualSumsOfColumn<1, 1>(a, j, d, m + j, consCount, tolZero);
        const double c = vars.GetObj()[j];
        int fix = 0;  // -1 at the lower bound, 1 at the upper one
        bool unbounded = false;
        if (act.maxInf == 0) {
            // The smallest reduced cost over the dual bounds.
            const long double dmin = c - act.maxAct;
            if (dmin > tolD) {
                if (key == TvoBndLo || key == TvoBndRa) fix = -1;
                if (key == TvoBndUp) unbounded = true;
            } else if (std::fabs(dmin) < tolD && key == TvoBndLo) {
                fix = -1;
            }
        }
        if (fix == 0 && !unbounded && act.minInf == 0) {
            const long double dmax = c - act.minAct;
            if (dmax < -tolD) {
                if (key == TvoBndUp || key == TvoBndRa) fix = 1;
                if (key == TvoBndLo) unbounded = true;
            } else if (std::fabs(dmax) < tolD && key == TvoBndUp) {
                fix = 1;
            }
        }
        if (unbounded) {
            status_ = isMip_ ? TvoSolStatIntUnBndInf : TvoSolStatDualInf;
            break;
        }
        if (fix == 0) continue;
        const double lo = vars.GetLos()[j];
        const double up = vars.GetUps()[j];
        RunAndPush<PresolveFixVariable>(*this, [&](PresolveFixVariable& f) {
            f.Presolve(j, stats, work, true, true, key, lo, up, fix < 0, false, false);
        });
        ++numFixed;
        load();
    }
    CountAction(singletons ? kDualFixingSingletons : kDualFixingVars);
}

void InternPresolve::DualFixingVars(int& numFixed, int* colUsedForDual, int /*unused*/,
                                    PresolveWorkWrapper& work, PresolveStats& stats, bool /*unused2*/) {
    TVO_TRY {
        DualFixingColumns(numFixed, colUsedForDual, work, stats, false);
    }
    TVO_CATCH
}

void InternPresolve::DualFixingSingletonVar(int& numFixed, int* colUsedForDual, int /*unused*/,
                                            PresolveWorkWrapper& work, PresolveStats& stats) {
    TVO_TRY {
        DualFixingColumns(numFixed, colUsedForDual, work, stats, true);
    }
    TVO_CATCH
}

void InternPresolve::CountDualFixingWithoutFixes() {
    // Both rounds run both column passes (the second round counts them also when it skips them).
    for (int round = 0; round < 2; ++round) {
        CountAction(kDualFixingVars);
        CountAction(kDualFixingSingletons);
    }
    CountAction(kDualFixingRun);
}

bool InternPresolve::DualFixing(PresolveWorkWrapper& work, PresolveStats& stats) {
    TVO_TRY {
        bool fixedAny = false;
        if (IsUndecided()) {
            SmartPtrPool<int> used(tools_, 1, __FILE__, __LINE__);
            int* colUsed = used.GetPtr();
            for (int j = 0; j < numVars_; ++j) colUsed[j] = 0;
            int fixed = 0;
            // Whether the first round fixed nothing: the problem and the bounds from the row keys
            // and singletons are then still those the first round worked on.
            bool unchanged = false;
            for (int round = 0; round < 2; ++round) {
                if (!IsUndecided()) break;
                if (round == 1 && unchanged) {
                    // Rebuilding would give the same bounds and marks; without a change by the
                    // columns either, both passes would repeat the first round's, which fixed nothing.
                    const DualBounds d{work.dualLo_, work.dualUp_, work.dualLoSrc_, work.dualUpSrc_, -1};
                    if (DualBoundsFromColumns(*this, d, colUsed, work) == 0) {
                        if (IsUndecided()) CountAction(kDualFixingVars);
                        if (IsUndecided()) CountAction(kDualFixingSingletons);
                        continue;
                    }
                } else {
                    CalcDualImpliedBoundsOnY(work.dualLo_, work.dualUp_, work.dualLoSrc_, work.dualUpSrc_,
                                             colUsed, -1, work, true, round == 1);
                }
                int fixedSingletons = 0;
                if (IsUndecided()) DualFixingVars(fixed, colUsed, -1, work, stats, false);
                if (IsUndecided()) DualFixingSingletonVar(fixedSingletons, colUsed, -1, work, stats);
                unchanged = fixed == 0 && fixedSingletons == 0;
                if (!unchanged) fixedAny = true;
            }
        }
        CountAction(kDualFixingRun);
        return !fixedAny && IsUndecided();
    }
    TVO_CATCH
}

}  // namespace tvo

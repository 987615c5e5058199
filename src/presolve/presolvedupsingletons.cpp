// Duplicate column singletons (presolvedupsingletons.h): the stuffing of one row side, and the
// driver step that runs it over the rows of the singleton columns and records the outcome with
// bound tightenings and fixings.
#include "presolve/presolvedupsingletons.h"

#include <algorithm>
#include <cmath>

#include "matrix/matrix.h"
#include "presolve/activitysums.h"
#include "presolve/internpresolve.h"
#include "presolve/presolvenested.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "tools/exc.h"
#include "vector/sparsevector.h"

namespace tvo {

namespace {

// Bound values beyond this magnitude count as infinite in the row activities here.
constexpr double kBig = 1e10;

// The stuffing's view of the entries of one row side, with the mirroring x -> -x of the candidates
// whose bounds and cost point the other way.
class Stuffing {
public:
    Stuffing(Tools& tools, int n, int* kind, double* obj, char* key, double* lo, double* up, double* coef,
             int* changeCount, int& changes, double zeroTol, double primalTol, double dualTol)
        : n_(n),
          kind_(kind),
          obj_(obj),
          key_(key),
          lo_(lo),
          up_(up),
          coef_(coef),
          changeCount_(changeCount),
          changes_(changes),
          zeroTol_(zeroTol),
          primalTol_(primalTol),
          dualTol_(dualTol),
          mirrored_(&tools, 1, __FILE__, __LINE__),
          ratio_(&tools, 1, __FILE__, __LINE__),
          cand_(&tools, 1, __FILE__, __LINE__) {}

    // Scans for the candidates of a phase (1: fill the row, 2: loosen it) and sums the activities.
    void Scan(int phase);
    // Phase 1; false when a column got an empty range.
    bool FillRow(double b, bool isMip);
    void LoosenRow(double b);
    void MirrorBack();

private:
    void Mirror(int k);
    void Fix(int k, bool atUpper);
    void Count(int k) {
        ++changeCount_[k];
        ++changes_;
    }

    int n_;
    int* kind_;
    double* obj_;
    char* key_;
    double* lo_;
    double* up_;
    double* coef_;
    int* changeCount_;
    int& changes_;
    double zeroTol_;
    double primalTol_;
    double dualTol_;
    SmartPtrPool<char> mirrored_;
    SmartPtrPool<double> ratio_;
    SmartPtrPool<int> cand_;
    int numCand_ = 0;
    ActivitySums act_;
};

void Stuffing::Mirror(int k) {
    const char key = key_[k];
    const double l = HasLoBound(key) ? lo_[k] : -1e30;
    const double u = HasUpBound(key) ? up_[k] : 1e30;
    lo_[k] = -u;
    up_[k] = -l;
    obj_[k] = -obj_[k];
    if (key == TvoBndLo) key_[k] = TvoBndUp;
    if (key == TvoBndUp) key_[k] = TvoBndLo;
    mirrored_.GetPtr()[k] = mirrored_.GetPtr()[k] ? 0 : 1;
}

void Stuffing::MirrorBack() {
    for (int k = 0; k < n_; ++k)
        if (mirrored_.GetPtr()[k]) Mirror(k);
}

void Stuffing::Scan(int phase) {
    char* mirrored = mirrored_.GetPtr();
    for (int k = 0; k < n_; ++k) mirrored[k] = 0;
    numCand_ = 0;
    act_ = ActivitySums();
    for (int k = 0; k < n_; ++k) {
        const double a = coef_[k];
        const double c = obj_[k];
        const char key = key_[k];
        bool cand = false;
        bool mirror = false;
        if (kind_[k] == 1 && key != TvoBndFx && key != TvoBndFr) {
            const bool loForm = (key == TvoBndLo || key == TvoBndRa) && lo_[k] >= 0.0 && lo_[k] < kBig;
            const bool upForm = (key == TvoBndUp || key == TvoBndRa) && up_[k] > -kBig && up_[k] <= 0.0;
            // Phase 1 fills the row with columns that lower the objective; phase 2 loosens it with
            // columns that cost. An entry counts as negative only below -zeroTol.
            const bool pos = a > zeroTol_;
            const bool neg = a < -zeroTol_;
            const bool loRule = phase == 1 ? pos && c < -dualTol_ : neg && c > dualTol_;
            const bool upRule = phase == 1 ? neg && c > dualTol_ : pos && c < -dualTol_;
            if (loRule && loForm) {
                cand = true;
            } else if (upRule && upForm) {
                cand = mirror = true;
            }
        }
        if (cand) {
            if (mirror) Mirror(k);
            const double ap = phase == 1 ? std::fabs(a) : -std::fabs(a);
            ratio_.GetPtr()[k] = obj_[k] / ap;
            cand_.GetPtr()[numCand_++] = k;
            const long double base = static_cast<long double>(ap) * lo_[k];
            act_.minAct += base;
            act_.maxAct += base;
            continue;
        }
        if (a == 0.0) continue;
        const bool finLo = HasLoBound(key) && lo_[k] >= -kBig;
        const bool finUp = HasUpBound(key) && up_[k] <= kBig;
        if (a > 0.0) {
            if (finUp)
                act_.maxAct += static_cast<long double>(a) * up_[k];
            else
                ++act_.maxInf;
            if (finLo)
                act_.minAct += static_cast<long double>(a) * lo_[k];
            else
                ++act_.minInf;
        } else {
            if (finLo)
                act_.maxAct += static_cast<long double>(a) * lo_[k];
            else
                ++act_.maxInf;
            if (finUp)
                act_.minAct += static_cast<long double>(a) * up_[k];
            else
                ++act_.minInf;
        }
        if (act_.minInf > 0 && act_.maxInf > 0) break;
    }
    // Every candidate taken earlier counts at its upper bound when the next is judged, so the
    // more favourable go first: the cheapest fill (smallest c'/a') in phase 1, the cheapest
    // loosening (largest c'/a') in phase 2.
    const double* ratio = ratio_.GetPtr();
    int* cand = cand_.GetPtr();
    if (phase == 1)
        std::stable_sort(cand, cand + numCand_, [ratio](int x, int y) { return ratio[x] < ratio[y]; });
    else
        std::stable_sort(cand, cand + numCand_, [ratio](int x, int y) { return ratio[x] > ratio[y]; });
}

void Stuffing::Fix(int k, bool atUpper) {
    key_[k] = TvoBndFx;
    if (atUpper)
        lo_[k] = up_[k];
    else
        up_[k] = lo_[k];
    Count(k);
}

bool Stuffing::FillRow(double b, bool isMip) {
    if (numCand_ == 0 || (act_.maxInf != 0 && act_.minInf != 0)) return true;
    // The share of the row the candidates judged so far hold at their tops: the activity sums
    // count it, the row's true minimum activity does not.
    long double taken = 0.0L;
    for (int p = 0; p < numCand_; ++p) {
        const int k = cand_.GetPtr()[p];
        const char key = key_[k];
        if (key == TvoBndUp || key == TvoBndFr) TVO_THROW(TvoRetPosBug);
        const double ap = std::fabs(coef_[k]);
        const long double base = static_cast<long double>(ap) * lo_[k];
        long double top;
        if (HasUpBound(key)) {
            top = static_cast<long double>(ap) * up_[k];
        } else {
            if (!isMip || act_.minInf > 0) break;
            // The largest value the row leaves this column once the cheaper fills hold their tops.
            const double u = static_cast<double>((b - act_.minAct + base) / ap);
            if (u < lo_[k] - primalTol_) {
                // Only a row that overflows with every column at its least is infeasible. Else
                // the cheaper fills leave no room: any share this column held, they would take at
                // a lower cost, so it stays at its lower bound.
                if (act_.minAct - taken > b + primalTol_) return false;
                Fix(k, false);
                continue;
            }
            up_[k] = u;
            key_[k] = TvoBndRa;
            if (std::fabs(u - lo_[k]) < primalTol_) {
                key_[k] = TvoBndFx;
                lo_[k] = u;
            }
            Count(k);
            top = static_cast<long double>(ap) * u;
        }
        if (act_.maxInf == 0 && act_.maxAct - base + top <= b + primalTol_) {
            Fix(k, true);
        } else if (act_.minInf == 0 && act_.minAct >= b - primalTol_) {
            Fix(k, false);
            top = static_cast<long double>(ap) * lo_[k];  // the column stays at its lower bound
        }
        act_.maxAct += top - base;
        act_.minAct += top - base;
        taken += top - base;
    }
    return true;
}

void Stuffing::LoosenRow(double b) {
    if (numCand_ == 0 || (act_.maxInf != 0 && act_.minInf != 0)) return;
    for (int p = 0; p < numCand_; ++p) {
        const int k = cand_.GetPtr()[p];
        const char key = key_[k];
        if (key == TvoBndUp || key == TvoBndFr) TVO_THROW(TvoRetPosBug);
        if (!HasUpBound(key)) break;
        const double ap = -std::fabs(coef_[k]);
        const long double base = static_cast<long double>(ap) * lo_[k];
        const long double top = static_cast<long double>(ap) * up_[k];
        if (act_.minInf == 0 && act_.minAct - base + top >= b - primalTol_) {
            Fix(k, true);
        } else if (act_.maxInf == 0 && act_.maxAct <= b + primalTol_) {
            Fix(k, false);
            continue;  // the column stays at its lower bound: the activities do not move
        }
        act_.maxAct += top - base;
        act_.minAct += top - base;
    }
}

}  // namespace

void DoPrimalDualSingletonStuffing(Tools& tools, double /*otherSide*/, double& rhs, int* kind, double* obj,
                                   char* key, double* lo, double* up, int n, int* /*col*/, double* coef,
                                   int& changes, int* changeCount, bool& infeasible, bool isMip,
                                   double zeroTol, double primalTol, double dualTol) {
    TVO_TRY {
        changes = 0;
        infeasible = false;
        for (int k = 0; k < n; ++k) changeCount[k] = 0;
        if (n <= 0) return;
        const double b = rhs;
        Stuffing s(tools, n, kind, obj, key, lo, up, coef, changeCount, changes, zeroTol, primalTol, dualTol);
        s.Scan(1);
        bool ok;
        try {
            ok = s.FillRow(b, isMip);
        } catch (...) {
            s.MirrorBack();
            throw;
        }
        s.MirrorBack();
        if (!ok) {
            infeasible = true;
            return;
        }
        s.Scan(2);
        try {
            s.LoosenRow(b);
        } catch (...) {
            s.MirrorBack();
            throw;
        }
        s.MirrorBack();
    }
    TVO_CATCH
}

void InternPresolve::PresolveDoDupColumnSingletons(int count, int* list, PresolveWorkWrapper& work,
                                                   bool /*unused*/) {
    TVO_TRY {
        const RowColData& consData = *work.consData_;
        RowColData& varsData = *work.varsData_;
        const Matrix& a = *work.matrix_;
        const Matrix& at = *work.matrixT_;
        IntVector rowSet(tools_, numCons_, 0);
        for (int p = 0; p < count && IsUndecided(); ++p) {
            const int j = list[p];
            const int len = a.GetVecLen(j);
            const int* idx = a.GetVecIdx(j);
            for (int t = 0; t < len; ++t) {
                const int i = idx[t];
                if (work.consCount_[i] > 0 && consData.GetKeys()[i] != TvoBndFr) {
                    rowSet.AddIfAbsent(i);
                    break;
                }
            }
        }

        // Work arrays of one row, and the fixing list with the value each column is fixed at.
        SmartPtrPool<int> cols(tools_, 1, __FILE__, __LINE__);
        SmartPtrPool<int> kinds(tools_, 1, __FILE__, __LINE__);
        SmartPtrPool<int> counters(tools_, 1, __FILE__, __LINE__);
        SmartPtrPool<double> coefs(tools_, 1, __FILE__, __LINE__);
        SmartPtrPool<double> objs(tools_, 1, __FILE__, __LINE__);
        SmartPtrPool<double> los(tools_, 1, __FILE__, __LINE__);
        SmartPtrPool<double> ups(tools_, 1, __FILE__, __LINE__);
        SmartPtrPool<char> keys(tools_, 1, __FILE__, __LINE__);
        SmartPtrPool<double> fixValue(tools_, 1, __FILE__, __LINE__);
        IntVector fixList(tools_, numVars_, 1);

        for (int p = 0; p < rowSet.size_ && IsUndecided(); ++p) {
            const int i = rowSet.items_[p];
            const int len = at.GetVecLen(i);
            const int* idx = at.GetVecIdx(i);
            const double* val = at.GetVecVal(i);
            int n = 0;
            for (int t = 0; t < len; ++t) {
                const int j = idx[t];
                const int cnt = work.varsCount_[j];
                if (cnt <= 0) continue;
                const char type = varsData.GetTypes()[j];
                const bool continuous = type == TvoVarTypeCont || type == TvoVarTypeSemiCont;
                cols.GetPtr()[n] = j;
                coefs.GetPtr()[n] = val[t];
                objs.GetPtr()[n] = varsData.GetObj()[j];
                keys.GetPtr()[n] = varsData.GetKeys()[j];
                los.GetPtr()[n] = varsData.GetLos()[j];
                ups.GetPtr()[n] = varsData.GetUps()[j];
                kinds.GetPtr()[n] = cnt == 1 ? (continuous ? 1 : -1) : 0;
                ++n;
            }
            const char rowKey = consData.GetKeys()[i];
            for (int side = 0; side < 2 && IsUndecided(); ++side) {
                double b;
                if (side == 0) {
                    if (!HasUpBound(rowKey)) continue;
                    b = consData.GetUps()[i];
                } else {
                    if (!HasLoBound(rowKey)) continue;
                    // -a·x <= -L; the entries keep what the upper side left in them.
                    b = -consData.GetLos()[i];
                    for (int k = 0; k < n; ++k) coefs.GetPtr()[k] = -coefs.GetPtr()[k];
                }
                int changes = 0;
                bool infeasible = false;
                DoPrimalDualSingletonStuffing(*tools_, 0.0, b, kinds.GetPtr(), objs.GetPtr(), keys.GetPtr(),
                                              los.GetPtr(), ups.GetPtr(), n, cols.GetPtr(), coefs.GetPtr(),
                                              changes, counters.GetPtr(), infeasible, isMip_, tolZero_,
                                              tolPrim_, tolDual_);
                if (infeasible) {
                    status_ = isMip_ ? TvoSolStatIntInf : TvoSolStatPrimInf;
                    break;
                }
                if (changes == 0) continue;
                for (int k = 0; k < n; ++k) {
                    if (counters.GetPtr()[k] <= 0) continue;
                    const int j = cols.GetPtr()[k];
                    const char key = keys.GetPtr()[k];
                    if (key == TvoBndFx) {
                        if (!fixList.IsInVec(j)) {
                            fixList.AddIdx(j);
                            fixValue.GetPtr()[j] = los.GetPtr()[k];
                        }
                        continue;
                    }
                    const double l = los.GetPtr()[k];
                    const double u = ups.GetPtr()[k];
                    RunAndPush<PresolveTightBounds>(*this, [&](PresolveTightBounds& t) {
                        t.Presolve(j, key, l, u, false, stats_, work, true);
                    });
                }
            }
        }
        if (!IsUndecided()) return;

        for (int p = 0; p < fixList.size_; ++p) {
            const int j = fixList.items_[p];
            const double v = fixValue.GetPtr()[j];
            char key = varsData.GetKeys()[j];
            bool atLower;
            if (HasLoBound(key) && std::fabs(v - varsData.GetLos()[j]) <= tolPrim_) {
                atLower = true;
            } else if (HasUpBound(key) && std::fabs(v - varsData.GetUps()[j]) <= tolPrim_) {
                atLower = false;
            } else {
                // A bound the row implied (a MIP column without that bound): it becomes the
                // column's bound first, so that the fixing puts the column at that value.
                const bool newUpper = !HasUpBound(key);
                const char newKey =
                    HasLoBound(key) || HasUpBound(key) ? TvoBndRa : (newUpper ? TvoBndUp : TvoBndLo);
                const double l = newUpper ? varsData.GetLos()[j] : v;
                const double u = newUpper ? v : varsData.GetUps()[j];
                RunAndPush<PresolveTightBounds>(*this, [&](PresolveTightBounds& t) {
                    t.Presolve(j, newKey, l, u, false, stats_, work, true);
                });
                key = varsData.GetKeys()[j];
                atLower = !newUpper;
            }
            const double l = varsData.GetLos()[j];
            const double u = varsData.GetUps()[j];
            RunAndPush<PresolveFixVariable>(*this, [&](PresolveFixVariable& f) {
                f.Presolve(j, stats_, work, true, true, key, l, u, atLower, false, false);
            });
        }
    }
    TVO_CATCH
}

}  // namespace tvo

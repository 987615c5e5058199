// Measures of a solution against its model, for both precisions.
#include "solution/solmeasures.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// The arrays of one table that the measures read.
struct SolItemData {
    explicit SolItemData(const RowColData& t)
        : types(t.GetTypes()), bndKeys(t.GetKeys()), cost(t.GetObj()), lo(t.GetLos()), up(t.GetUps()) {}
    const char* types;
    const char* bndKeys;
    const double* cost;
    const double* lo;
    const double* up;
};

inline bool SolHasLower(char bnd) {
    return bnd == TvoBndLo || bnd == TvoBndRa || bnd == TvoBndFx;
}
inline bool SolHasUpper(char bnd) {
    return bnd == TvoBndUp || bnd == TvoBndRa || bnd == TvoBndFx;
}
inline bool SolIsSemi(char type) {
    return type == TvoVarTypeSemiCont || type == TvoVarTypeSemiInt;
}

inline void SolFold(double* out, double v) {
    if (v > *out) *out = v;
}

// The stored columns of the constraint matrix. The matrix hands its vectors out only through
// reads that may merge pending changes; the callers pass it with none pending, so the matrix
// represented does not change.
class SolColumnReader {
public:
    SolColumnReader(Tools* tools, const Matrix& a)
        : a_(const_cast<Matrix&>(a)), idx_(tools, MemStatSimplex), val_(tools, MemStatSimplex) {}
    SolColumnReader(const SolColumnReader&) = delete;
    SolColumnReader& operator=(const SolColumnReader&) = delete;

    // The entries of column j; valid until the next call or a change of the matrix.
    int Column(int j, const int*& idx, const double*& val) {
        // Once a first read has applied the cache and left the matrix in column order, nothing
        // can become pending again: a column without a stored zero is then read in place, as
        // the full read below would leave and return it.
        if (direct_ && j >= 0 && j < a_.GetVecNum()) {
            int len;
            a_.GetVecPtr(j, len, idx, val);
            Reserve(static_cast<unsigned long>(len));
            int k = 0;
            while (k < len && val[k] != 0.0) ++k;
            if (k == len) return len;
        }
        const unsigned long need = static_cast<unsigned long>(a_.ApiGetVarNz(j));
        Reserve(need);
        // The count applied the cache, so the column is read where it is stored.
        int nz = 0;
        a_.AcolViewVarI(j, nz, idx_.GetPtr(), val_.GetPtr(), idx, val);
        direct_ = a_.IsColOrder() && a_.GetCacheNz() <= 0;
        return nz;
    }

private:
    // The copy buffers grow as the full read grows them, so the memory figures stay the same.
    void Reserve(unsigned long need) {
        if (need > idx_.count_) {
            idx_.AllocPtr(need, __FILE__, __LINE__);
            val_.AllocPtr(need, __FILE__, __LINE__);
        }
    }

    Matrix& a_;
    SmartPtr<int> idx_;
    SmartPtr<double> val_;
    bool direct_ = false;
};

// An all-zero long double vector of len entries: the context's pooled row vector when it is long
// enough, else an array of its own. Pooled vectors go back all zero.
class SolExtendedWork {
public:
    SolExtendedWork(Tools* tools, int len)
        : pool_(tools, 0, __FILE__, __LINE__), own_(tools, MemStatSimplex), ptr_(nullptr), len_(len) {
        if (len_ == 0) return;
        if (pool_.GetPtr() != nullptr && tools->GetMem()->GetSize(0) >= static_cast<unsigned long>(len_)) {
            ptr_ = pool_.GetPtr();
        } else {
            own_.AllocPtr(static_cast<unsigned long>(len_), __FILE__, __LINE__);
            ptr_ = own_.GetPtr();
            std::fill(ptr_, ptr_ + len_, 0.0L);
        }
    }
    SolExtendedWork(const SolExtendedWork&) = delete;
    SolExtendedWork& operator=(const SolExtendedWork&) = delete;
    ~SolExtendedWork() {
        if (ptr_ != nullptr) std::fill(ptr_, ptr_ + len_, 0.0L);
    }
    long double* Get() const { return ptr_; }

private:
    SmartPtrPoolZero<long double> pool_;
    SmartPtr<long double> own_;
    long double* ptr_;
    int len_;
};

// The largest magnitude of r[0..len) and how many exceed tol.
inline void SolResidualFigures(const long double* r, int len, double tol, double* maxResidual,
                               int* numResidual) {
    for (int i = 0; i < len; ++i) {
        const long double a = std::fabs(r[i]);
        SolFold(maxResidual, static_cast<double>(a));
        if (a > tol) ++*numResidual;
    }
}

struct SolPrimalFigures {
    double* maxBasViol;
    double* maxNonBasDist;
    double* maxSuperBasic;
    int* numBasViol;
    int* numInvalidKeys;
};

template <class SolReal>
void SolPrimalItem(const SolItemData& t, int k, char key, SolReal value, bool isVar, double tol,
                   const SolPrimalFigures& f) {
    const char bnd = t.bndKeys[k];
    if (key == TvoStaSb && isVar) SolFold(f.maxSuperBasic, static_cast<double>(std::fabs(value)));
    if (SolIsSemi(t.types[k]) && std::fabs(value) < tol) return;
    switch (key) {
        case TvoStaBa:
            if (SolHasLower(bnd)) {
                SolFold(f.maxBasViol, static_cast<double>(t.lo[k] - value));
                if (value < t.lo[k] - tol) ++*f.numBasViol;
            }
            if (SolHasUpper(bnd)) {
                SolFold(f.maxBasViol, static_cast<double>(value - t.up[k]));
                if (value > t.up[k] + tol) ++*f.numBasViol;
            }
            break;
        case TvoStaSb:
            // Only the bounds the item has can be violated.
            if ((SolHasLower(bnd) && value < t.lo[k] - tol) || (SolHasUpper(bnd) && value > t.up[k] + tol))
                ++*f.numInvalidKeys;
            break;
        case TvoStaLo:
        case TvoStaUp:
        case TvoStaFx: {
            const bool valid = key == TvoStaLo   ? SolHasLower(bnd)
                               : key == TvoStaUp ? SolHasUpper(bnd)
                                                 : bnd == TvoBndFx;
            if (!valid) {
                ++*f.numInvalidKeys;
            } else {
                const double bound = key == TvoStaUp ? t.up[k] : t.lo[k];
                SolFold(f.maxNonBasDist, static_cast<double>(std::fabs(value - bound)));
            }
            break;
        }
        default:
            break;
    }
}

struct SolDualFigures {
    double* dualBasInf;
    double* dualNonBasBndInf;
    double* maxBasicRc;
    int* numSignViol;
    int* numRepaired;
    bool repair;
    long double objChange;
};

// One item with reduced cost d; key and value are the item's writable slots (changed by a repair).
template <class SolReal>
void SolDualItem(const SolItemData& t, int k, char& key, SolReal& value, SolReal d, double tol,
                 SolDualFigures& f) {
    const char bnd = t.bndKeys[k];
    if (key == TvoStaFx) return;
    if (key == TvoStaBa) {
        if ((bnd == TvoBndLo || bnd == TvoBndFr) && d < 0) {
            SolFold(f.dualNonBasBndInf, static_cast<double>(-d));
            if (-d > tol) ++*f.numSignViol;
        }
        if ((bnd == TvoBndUp || bnd == TvoBndFr) && d > 0) {
            SolFold(f.dualNonBasBndInf, static_cast<double>(d));
            if (d > tol) ++*f.numSignViol;
        }
        SolFold(f.maxBasicRc, static_cast<double>(std::fabs(d)));
        return;
    }
    SolReal viol = key == TvoStaLo ? -d : key == TvoStaUp ? d : std::fabs(d);
    if (f.repair && bnd == TvoBndRa && viol > tol) {
        const bool toLower = d > 0;
        const SolReal bound = toLower ? t.lo[k] : t.up[k];
        f.objChange += static_cast<long double>(t.cost[k]) * (bound - value);
        value = bound;
        key = toLower ? static_cast<char>(TvoStaLo) : static_cast<char>(TvoStaUp);
        ++*f.numRepaired;
        viol = 0;
    }
    SolFold(f.dualBasInf, static_cast<double>(viol));
    if (viol > tol) ++*f.numSignViol;
}

}  // namespace

template <class SolReal>
double CalcSolPrimalObj(Tools* tools, const int& m, const int& n, const RowColData& cons,
                        const RowColData& vars, const Sol<SolReal>& sol, bool basisForm) {
    TVO_TRY {
        (void)tools;
        TVO_DEBUG_ASSERT(sol.GetNumCons() >= m && sol.GetNumVars() >= n && cons.n_ >= m && vars.n_ >= n);
        const double* cs = cons.GetObj();
        const double* cx = vars.GetObj();
        const char* ks = sol.GetKs();
        const char* kx = sol.GetKx();
        const SolReal* xs = sol.GetXs();
        const SolReal* xx = sol.GetXx();
        SolReal obj = 0;
        if (basisForm) {
            const int* head = sol.GetBasisHead();
            const SolReal* xb = sol.GetXb();
            for (int p = 0; p < m; ++p) {
                const int k = head[p];
                // m + n names no item: a position that postsolve could not fill.
                if (k == m + n) continue;
                TVO_DEBUG_ASSERT(k >= 0 && k < m + n);
                obj += xb[p] * (k < m ? cs[k] : cx[k - m]);
            }
        }
        if (basisForm) {
            for (int i = 0; i < m; ++i)
                if (ks[i] != TvoStaBa) obj += cs[i] * xs[i];
            for (int j = 0; j < n; ++j)
                if (kx[j] != TvoStaBa) obj += cx[j] * xx[j];
        } else {
            obj = PlainPrimalObjSum(m, n, cs, cx, xs, xx);
            if constexpr (std::is_same_v<SolReal, double>) {
                // Terms near the end of the double range can overflow a sum whose total lies
                // within it (1e308 x - 1e308 y at x = y = 2 gives inf - inf): taken again in
                // long double, whose range holds every product of two doubles.
                if (!std::isfinite(obj))
                    obj = static_cast<double>(PlainPrimalObjSum<SolReal, long double>(m, n, cs, cx, xs, xx));
            }
        }
        return static_cast<double>(obj);
    }
    TVO_CATCH
}

template <class SolReal>
double CalcSolDualObj(Tools* tools, const int& m, const int& n, const RowColData& cons,
                      const RowColData& vars, const Sol<SolReal>& sol) {
    TVO_TRY {
        (void)tools;
        TVO_DEBUG_ASSERT(sol.GetNumCons() >= m && sol.GetNumVars() >= n && cons.n_ >= m && vars.n_ >= n);
        SolReal obj = 0;
        // Unrolled (the sum keeps its order): the reduced-cost fixing calls it at most nodes.
        auto add = [&obj](const SolItemData& t, const char* keys, const SolReal* d, int count) {
#pragma GCC unroll 2
            for (int k = 0; k < count; ++k) {
                if (keys[k] == TvoStaLo || keys[k] == TvoStaFx) {
                    obj += d[k] * t.lo[k];
                } else if (keys[k] == TvoStaUp) {
                    obj += d[k] * t.up[k];
                }
            }
        };
        add(SolItemData(cons), sol.GetKs(), sol.GetY(), m);
        add(SolItemData(vars), sol.GetKx(), sol.GetRc(), n);
        return static_cast<double>(obj);
    }
    TVO_CATCH
}

template <class SolReal>
double CalcSolDualObj(Tools* tools, const int& m, const int& n, const RowColData& cons,
                      const RowColData& vars, const Matrix& a, const Sol<SolReal>& sol) {
    TVO_TRY {
        (void)a;
        return CalcSolDualObj(tools, m, n, cons, vars, sol);
    }
    TVO_CATCH
}

template <class SolReal>
void CalcSolPrimalQuality(Tools* tools, const int& m, const int& n, const RowColData& cons,
                          const RowColData& vars, const Matrix& a, double tol, const Sol<SolReal>& sol,
                          double* maxBasViol, double* maxNonBasDist, double* maxSuperBasic,
                          double* maxResidual, int* numBasViol, int* numInvalidKeys, int* numResidual) {
    TVO_TRY {
        TVO_DEBUG_ASSERT(sol.GetNumCons() >= m && sol.GetNumVars() >= n && cons.n_ >= m && vars.n_ >= n);
        *maxBasViol = *maxNonBasDist = *maxSuperBasic = *maxResidual = 0;
        *numBasViol = *numInvalidKeys = *numResidual = 0;
        const SolPrimalFigures f{maxBasViol, maxNonBasDist, maxSuperBasic, numBasViol, numInvalidKeys};
        const SolItemData rows(cons);
        const SolItemData cols(vars);
        const char* ks = sol.GetKs();
        const char* kx = sol.GetKx();
        const SolReal* xs = sol.GetXs();
        const SolReal* xx = sol.GetXx();
        for (int i = 0; i < m; ++i) SolPrimalItem(rows, i, ks[i], xs[i], false, tol, f);
        for (int j = 0; j < n; ++j) SolPrimalItem(cols, j, kx[j], xx[j], true, tol, f);

        SolExtendedWork work(tools, m);
        long double* r = work.Get();
        SolColumnReader reader(tools, a);
        for (int j = 0; j < n; ++j) {
            if (xx[j] == 0) continue;
            const int* idx;
            const double* val;
            const int nz = reader.Column(j, idx, val);
            for (int k = 0; k < nz; ++k) {
                TVO_ASSERT(idx[k] >= 0 && idx[k] < m);
                r[idx[k]] += static_cast<long double>(val[k]) * xx[j];
            }
        }
        for (int i = 0; i < m; ++i) r[i] -= xs[i];
        SolResidualFigures(r, m, tol, maxResidual, numResidual);
    }
    TVO_CATCH
}

template <class SolReal>
void CalcSolDualQuality(Tools* tools, const int& m, const int& n, const RowColData& cons,
                        const RowColData& vars, const Matrix& a, double tol, Sol<SolReal>& sol,
                        double* dualBasInf, double* dualNonBasBndInf, double* maxBasicRc, double* maxResidual,
                        int* numSignViol, int* numResidual, int* numRepaired, bool repair,
                        double* objChange) {
    TVO_TRY {
        TVO_DEBUG_ASSERT(sol.GetNumCons() >= m && sol.GetNumVars() >= n && cons.n_ >= m && vars.n_ >= n);
        *dualBasInf = *dualNonBasBndInf = *maxBasicRc = *maxResidual = 0;
        *numSignViol = *numResidual = *numRepaired = 0;
        if (objChange != nullptr) *objChange = 0;
        const TvoSolStatus entryStatus = sol.GetSolStatus();
        char* ks = sol.ModifyKs();
        char* kx = sol.ModifyKx();
        SolReal* xs = sol.ModifyXs();
        SolReal* xx = sol.ModifyXx();
        const SolReal* y = sol.GetY();
        const SolReal* rc = sol.GetRc();
        const SolReal* duals = sol.GetDualCons();
        const SolItemData rows(cons);
        const SolItemData cols(vars);

        SolDualFigures f{dualBasInf, dualNonBasBndInf, maxBasicRc, numSignViol, numRepaired, repair, 0.0L};
        for (int i = 0; i < m; ++i) SolDualItem(rows, i, ks[i], xs[i], y[i], tol, f);
        for (int j = 0; j < n; ++j) SolDualItem(cols, j, kx[j], xx[j], rc[j], tol, f);
        if (objChange != nullptr) *objChange = static_cast<double>(f.objChange);

        for (int i = 0; i < m; ++i) {
            const long double r = static_cast<long double>(y[i]) - rows.cost[i] - duals[i];
            const long double mag = std::fabs(r);
            SolFold(maxResidual, static_cast<double>(mag));
            if (mag > tol) ++*numResidual;
        }
        SolColumnReader reader(tools, a);
        for (int j = 0; j < n; ++j) {
            const int* idx;
            const double* val;
            const int nz = reader.Column(j, idx, val);
            long double yA = 0;
            for (int k = 0; k < nz; ++k) {
                TVO_ASSERT(idx[k] >= 0 && idx[k] < m);
                yA += static_cast<long double>(val[k]) * duals[idx[k]];
            }
            const long double mag = std::fabs(static_cast<long double>(rc[j]) - (cols.cost[j] - yA));
            SolFold(maxResidual, static_cast<double>(mag));
            if (mag > tol) ++*numResidual;
        }
        if (!repair) sol.SetSolStatus(entryStatus);
    }
    TVO_CATCH
}

#define TVO_SOL_MEASURES(R)                                                                                  \
    template double CalcSolPrimalObj(Tools*, const int&, const int&, const RowColData&, const RowColData&,   \
                                     const Sol<R>&, bool);                                                   \
    template double CalcSolDualObj(Tools*, const int&, const int&, const RowColData&, const RowColData&,     \
                                   const Sol<R>&);                                                           \
    template double CalcSolDualObj(Tools*, const int&, const int&, const RowColData&, const RowColData&,     \
                                   const Matrix&, const Sol<R>&);                                            \
    template void CalcSolPrimalQuality(Tools*, const int&, const int&, const RowColData&, const RowColData&, \
                                       const Matrix&, double, const Sol<R>&, double*, double*, double*,      \
                                       double*, int*, int*, int*);                                           \
    template void CalcSolDualQuality(Tools*, const int&, const int&, const RowColData&, const RowColData&,   \
                                     const Matrix&, double, Sol<R>&, double*, double*, double*, double*,     \
                                     int*, int*, int*, bool, double*);
TVO_SOL_MEASURES(double)
TVO_SOL_MEASURES(long double)
#undef TVO_SOL_MEASURES

bool SolWithinTolerances(Tools* tools, int m, int n, const RowColData& cons, const RowColData& vars,
                         const Matrix& a, Sol<double>& sol, double primTol, double dualTol) {
    TVO_TRY {
        double dual[4] = {0.0, 0.0, 0.0, 0.0};
        int dualCounts[3] = {0, 0, 0};
        CalcSolDualQuality(tools, m, n, cons, vars, a, dualTol, sol, &dual[0], &dual[1], &dual[2], &dual[3],
                           &dualCounts[0], &dualCounts[1], &dualCounts[2], false, nullptr);
        if (dual[0] > dualTol || dual[1] > dualTol || dual[3] > dualTol) return false;
        double prim[4] = {0.0, 0.0, 0.0, 0.0};
        int primCounts[3] = {0, 0, 0};
        CalcSolPrimalQuality(tools, m, n, cons, vars, a, primTol, sol, &prim[0], &prim[1], &prim[2], &prim[3],
                             &primCounts[0], &primCounts[1], &primCounts[2]);
        for (double v : prim)
            if (v > primTol) return false;
        return true;
    }
    TVO_CATCH
}

namespace {

// Whether an item of this status may take a larger (smaller) value in another point: a non-basic
// item at its lower (upper) bound moves only up (down), a fixed one not at all, and a basic or
// superbasic one either way. A basic item's dual is zero only in exact arithmetic; on a row of wide
// activity what is left of it moves the objective as a wrong-signed non-basic dual would.
bool MayRise(char status) {
    return status != TvoStaUp && status != TvoStaFx;
}
bool MayFall(char status) {
    return status != TvoStaLo && status != TvoStaFx;
}
bool IsNonBasic(char status) {
    return status == TvoStaLo || status == TvoStaUp;
}

// Calls visit(|dual|, allowance) for each item whose dual has the wrong sign for a move its status
// lets it make, the allowance being the dual times the distance the item can move (+inf for a
// non-basic item that can move without limit), in the order of the items, rows first. Basic items
// of unbounded reach are passed over: they keep round-off duals (free columns' 1e-14 and the like)
// at nearly every optimum.
template <class Visit>
void ForEachWrongSigned(int m, int n, const RowColData& cons, const RowColData& vars, const Matrix& rows,
                        const Sol<double>& lp, Visit visit) {
    // The arrays are read through pointers taken once: the tables' accessors are not hoisted out
    // of the loops by the compiler, and nothing here writes them.
    const char* colKeys = vars.GetKeys();
    const double* colLos = vars.GetLos();
    const double* colUps = vars.GetUps();
    const int rowsHeld = std::min(m, lp.GetNumCons());
    const char* ks = lp.GetKs();
    const double* ys = lp.GetY();
    const double* xs = lp.GetXs();
    const char* rowKeys = cons.GetKeys();
    const double* rowLos = cons.GetLos();
    const double* rowUps = cons.GetUps();
    for (int i = 0; i < rowsHeld; ++i) {
        const char status = ks[i];
        const double y = ys[i];
        const bool up = y < 0.0 && MayRise(status);
        const bool down = y > 0.0 && MayFall(status);
        if (!up && !down) continue;
        // The row's activity can move to its other side or as far as its columns' bounds allow.
        double reach = 0.0;
        const int* idx = rows.GetVecIdx(i);
        const double* val = rows.GetVecVal(i);
        for (int k = 0, len = rows.GetVecLen(i); k < len && std::isfinite(reach); ++k) {
            const int j = idx[k];
            const bool toUp = (val[k] > 0.0) == up;
            const char key = colKeys[j];
            if (toUp ? !HasUpBound(key) : !HasLoBound(key)) {
                reach = up ? INFINITY : -INFINITY;
                break;
            }
            reach += val[k] * (toUp ? colUps[j] : colLos[j]);
        }
        const char key = rowKeys[i];
        if (up && HasUpBound(key)) reach = std::fmin(reach, rowUps[i]);
        if (down && HasLoBound(key)) reach = std::fmax(reach, rowLos[i]);
        if (!std::isfinite(reach)) {
            if (IsNonBasic(status)) visit(std::fabs(y), static_cast<double>(INFINITY));
            continue;
        }
        visit(std::fabs(y), std::fabs(y) * std::fabs(reach - xs[i]));
    }
    const char* kx = lp.GetKx();
    const double* rc = lp.GetRc();
    const double* xx = lp.GetXx();
    for (int j = 0; j < n; ++j) {
        const char status = kx[j];
        const double d = rc[j];
        const bool up = d < 0.0 && MayRise(status);
        const bool down = d > 0.0 && MayFall(status);
        if (!up && !down) continue;
        const char key = colKeys[j];
        if (up ? !HasUpBound(key) : !HasLoBound(key)) {
            if (IsNonBasic(status)) visit(std::fabs(d), static_cast<double>(INFINITY));
            continue;
        }
        visit(std::fabs(d), std::fabs(d) * std::fabs((up ? colUps[j] : colLos[j]) - xx[j]));
    }
}

}  // namespace

double WrongSignAllowance(int m, int n, const RowColData& cons, const RowColData& vars, const Matrix& rows,
                          const Sol<double>& lp) {
    long double allowance = 0.0L;
    bool unlimited = false;
    ForEachWrongSigned(m, n, cons, vars, rows, lp, [&](double, double share) {
        if (std::isinf(share))
            unlimited = true;
        else
            allowance += share;
    });
    return unlimited ? INFINITY : static_cast<double>(allowance);
}

double WrongSignCarryingDual(int m, int n, const RowColData& cons, const RowColData& vars, const Matrix& rows,
                             const Sol<double>& lp, double slack, double least) {
    double smallest = INFINITY;
    ForEachWrongSigned(m, n, cons, vars, rows, lp, [&](double dual, double share) {
        if (share > slack && dual >= least) smallest = std::fmin(smallest, dual);
    });
    return smallest;
}

}  // namespace tvo

// Shift rounding: round every fractional integer column, then repair the rows, first with singleton
// columns and then by shift passes over the columns.
#include <cfloat>
#include <cmath>
#include <limits>

#include "heuristic/heuristics.h"
#include "heuristic/roundingdata.h"
#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "solution/solmeasures.h"
#include "tools/exc.h"
#include "tools/randomgenerator.h"
#include "tools/tools.h"

namespace tvo {

namespace {

constexpr double kNoBound = 1e30;
constexpr double kNoShift = 1e15;
constexpr double kKeyTol = 1e-6;

// v clipped into the bounds its key has. The value is compared first: nearly all values are inside.
inline double ClipToKey(char key, double lo, double up, double v) {
    if (v < lo && RoundKeyHasLo(key)) v = lo;
    if (v > up && RoundKeyHasUp(key)) v = up;
    return v;
}

// How far activity r lies beyond the bounds its key has (more than tau), signed; else 0.
inline double ViolationOf(char key, double lo, double up, double tau, double r) {
    if (r < lo - tau && RoundKeyHasLo(key)) return r - lo;
    if (r > up + tau && RoundKeyHasUp(key)) return r - up;
    return 0.0;
}

// The problem data and the moving point of one shift rounding.
struct ShiftState {
    int m;
    int n;
    double tau;
    const char* rowKeys;
    const double* rowLo;
    const double* rowUp;
    const char* colKeys;
    const char* colTypes;
    const double* colLo;
    const double* colUp;
    const Matrix& cols;
    double* x;    // column values
    double* act;  // row activities

    double Lower(int i, double missing) const { return RoundLower(rowKeys[i], rowLo[i], missing); }
    double Upper(int i, double missing) const { return RoundUpper(rowKeys[i], rowUp[i], missing); }
    double ColLower(int j) const { return RoundLower(colKeys[j], colLo[j]); }
    double ColUpper(int j) const { return RoundUpper(colKeys[j], colUp[j]); }

    // act += delta times column j, entry by entry (unrolled only).
    void AddColumn(int j, double delta) {
        int len = 0;
        const int* idx = nullptr;
        const double* val = nullptr;
        cols.GetVecPtr(j, len, idx, val);
#pragma GCC unroll 4
        for (int k = 0; k < len; ++k) act[idx[k]] += delta * val[k];
    }

    void Move(int j, double delta) {
        x[j] += delta;
        AddColumn(j, delta);
    }

    // v clipped into column j's bounds.
    double Clip(int j, double v) const { return ClipToKey(colKeys[j], colLo[j], colUp[j], v); }

    // x becomes from clipped into the column bounds (from may be x itself), act its activities.
    void ClipAndRecompute(const double* from) {
        for (int j = 0; j < n; ++j) x[j] = Clip(j, from[j]);
        for (int i = 0; i < m; ++i) act[i] = 0.0;
        for (int j = 0; j < n; ++j)
            if (x[j] != 0.0) AddColumn(j, x[j]);
    }

    // Row i's violation beyond tau: activity minus the violated bound, 0 when satisfied.
    double Violation(int i) const { return ViolationOf(rowKeys[i], rowLo[i], rowUp[i], tau, act[i]); }

    // The objective of the point as Sol::GetPrimalObj sums it once written back, objConst last.
    double Objective(const double* rowObj, const double* colObj, double objConst) const {
        return objConst + PlainPrimalObjSum(m, n, rowObj, colObj, act, x);
    }

    // One shift of column j to reduce the violation of its rows; gives the improvement (gain times
    // step). repeated: the rules of the repeated passes over all columns.
    double ShiftColumn(int j, bool repeated) {
        int len = 0;
        const int* idx = nullptr;
        const double* val = nullptr;
        cols.GetVecPtr(j, len, idx, val);
        const bool isInt = repeated && RoundIsIntType(colTypes[j]);
        const double missing = repeated ? kNoBound : std::numeric_limits<double>::infinity();
        double gainDown = 0.0;
        double gainUp = 0.0;
        bool blockDown = false;
        bool blockUp = false;
        for (int k = 0; k < len; ++k) {
            const int i = idx[k];
            const double a = val[k];
            const double r = act[i];
            const double lo = Lower(i, missing);
            const double up = Upper(i, missing);
            const bool equality = repeated ? !(up > lo) : rowKeys[i] == TvoBndFx;
            if (isInt) {
                // A unit step must not push the row out of its range.
                if (r + a < lo - tau || r + a > up + tau) (a > 0.0 ? blockUp : blockDown) = true;
                if (r - a < lo - tau || r - a > up + tau) (a > 0.0 ? blockDown : blockUp) = true;
            }
            if (r > up + tau) {
                gainDown += a;
                gainUp -= a;
                (a > 0.0 ? blockUp : blockDown) = true;
            } else if (equality && r >= lo - tau) {
                blockUp = true;
                blockDown = true;
                break;
            } else if (r > up - tau) {
                if (a <= 0.0) gainDown += a;
                if (a > 0.0) gainUp -= a;
                (a > 0.0 ? blockUp : blockDown) = true;
            } else if (r > lo + tau) {
            } else if (equality ? r < lo - tau : r <= lo - tau) {
                gainDown -= a;
                gainUp += a;
                (a < 0.0 ? blockUp : blockDown) = true;
            } else {
                if (a >= 0.0) gainDown -= a;
                if (a < 0.0) gainUp += a;
                (a < 0.0 ? blockUp : blockDown) = true;
            }
        }
        if (blockDown) gainDown = 0.0;
        if (blockUp) gainUp = 0.0;
        double dir;
        double gain;
        double step;
        if (gainDown > 0.0 && x[j] > ColLower(j)) {
            dir = -1.0;
            gain = gainDown;
            step = repeated ? DBL_MAX : x[j] - ColLower(j);
        } else if (gainUp > 0.0 && x[j] < ColUpper(j)) {
            dir = 1.0;
            gain = gainUp;
            step = repeated ? DBL_MAX : ColUpper(j) - x[j];
        } else {
            return 0.0;
        }
        bool cutByViolated = false;
        for (int k = 0; k < len; ++k) {
            const int i = idx[k];
            const double d = dir * val[k];
            if (d == 0.0) continue;
            const double r = act[i];
            const double lo = Lower(i, missing);
            const double up = Upper(i, missing);
            double limit;
            bool violated = false;
            if (d > 0.0) {
                violated = r < lo - tau;
                limit = violated ? (lo - r) / d : (up - r) / d;
            } else {
                violated = r > up + tau;
                limit = violated ? (r - up) / -d : (r - lo) / -d;
            }
            if (limit < 0.0) limit = 0.0;
            if (limit < step) {
                step = limit;
                cutByViolated = violated;
            }
        }
        if (isInt) {
            if (cutByViolated && step < 1.0) step = 1.0;
            step = std::floor(step + 1.05e-8);
        }
        // A step no row and no bound limits would throw the point away.
        if (!(step > 0.0) || !(step < kNoBound)) return 0.0;
        Move(j, dir * step);
        return gain * step;
    }
};

// Repairs row i, violated by v, with the cheapest shift of one of its singleton columns; false
// when none can take the whole violation.
[[gnu::noinline]] bool RepairBySingleton(ShiftState& s, const Matrix& colMatrix, const Matrix& rowMatrix,
                                         const double* obj, int i, double v) {
    const double tau = s.tau;
    const double rowRange = RoundKeyHasLo(s.rowKeys[i]) && RoundKeyHasUp(s.rowKeys[i])
                                ? s.rowUp[i] - s.rowLo[i]
                                : std::numeric_limits<double>::infinity();
    int len = 0;
    const int* idx = nullptr;
    const double* val = nullptr;
    rowMatrix.GetVecPtr(i, len, idx, val);
    int best = -1;
    double bestChange = 0.0;
    double bestCost = kNoShift;
    for (int k = 0; k < len; ++k) {
        const int j = idx[k];
        const double a = val[k];
        if (a == 0.0 || colMatrix.GetVecLen(j) != 1) continue;
        double shift = std::fabs(v) / std::fabs(a);
        const bool decrease = -v / a < 0.0;
        const double lower = s.ColLower(j);
        const double upper = s.ColUpper(j);
        if (decrease ? !(s.x[j] - lower >= shift) : !(upper - s.x[j] >= shift)) continue;
        if (RoundIsIntType(s.colTypes[j])) {
            shift = decrease ? std::ceil(shift - tau) : std::ceil(shift - 1e-7);
            if (decrease && s.x[j] - shift < lower - tau) continue;
            if (std::fabs(a) * shift - std::fabs(v) > rowRange + tau) continue;
        }
        const double change = decrease ? -shift : shift;
        const double cost = obj[j] * change;
        if (cost < bestCost) {
            bestCost = cost;
            best = j;
            bestChange = change;
        }
    }
    if (best < 0) return false;
    s.Move(best, bestChange);
    return true;
}

// Repairs the violated rows one by one by RepairBySingleton; gives the violation left. Violated
// rows are rare: the scan is a function of its own so that its arrays stay in registers, and the
// key is asked only for an activity beyond a bound.
[[gnu::noinline]] double RepairRows(ShiftState& s, const Matrix& colMatrix, const Matrix& rowMatrix,
                                    const double* obj) {
    const int m = s.m;
    const double tau = s.tau;
    const char* keys = s.rowKeys;
    const double* lo = s.rowLo;
    const double* up = s.rowUp;
    const double* act = s.act;
    double remaining = 0.0;
    // A repair moves a singleton column, so only the repaired row's activity changes: the scan
    // goes on from the row after it.
    for (int i = NextRowOutside(0, m, lo, up, act, tau); i < m;
         i = NextRowOutside(i + 1, m, lo, up, act, tau)) {
        const double v = ViolationOf(keys[i], lo[i], up[i], tau, act[i]);
        if (v == 0.0) continue;
        if (!RepairBySingleton(s, colMatrix, rowMatrix, obj, i, v)) remaining += std::fabs(v);
    }
    return remaining;
}

// One pass over the columns clips the LP point lpX into s.x, sums the activities in column order
// (as ClipAndRecompute does) and lists the integer columns that may move: the general integers
// into rounding, the binaries into binaries. A function of its own so that its arrays stay in
// registers; a value is compared with a bound before the key is asked whether the bound exists,
// as nearly all values are inside.
[[gnu::noinline]] void StartPoint(ShiftState& s, const Matrix& colMatrix, const double* lpX, int* rounding,
                                  int& numRounding, int* binaries, int& numBinaries) {
    const int m = s.m;
    const int n = s.n;
    const char* keys = s.colKeys;
    const char* types = s.colTypes;
    const double* lo = s.colLo;
    const double* up = s.colUp;
    const long long* starts = colMatrix.GetVecStarts();
    const int* lens = colMatrix.GetVecLens();
    const int* entryIdx = colMatrix.GetEntryIdx();
    const double* entryVal = colMatrix.GetEntryVal();
    double* x = s.x;
    double* act = s.act;
    int rounded = 0;
    int binary = 0;
    for (int i = 0; i < m; ++i) act[i] = 0.0;
    for (int j = 0; j < n; ++j) {
        const char key = keys[j];
        const double v = ClipToKey(key, lo[j], up[j], lpX[j]);
        x[j] = v;
        if (v != 0.0) {
            const int len = lens[j];
            const int* idx = entryIdx + starts[j];
            const double* val = entryVal + starts[j];
#pragma GCC unroll 4
            for (int k = 0; k < len; ++k) act[idx[k]] += v * val[k];
        }
        if (key == TvoBndFx) continue;
        const char t = types[j];
        if (t == TvoVarTypeBin)
            binaries[binary++] = j;
        else if (t == TvoVarTypeInt || t == TvoVarTypeSemiInt)
            rounding[rounded++] = j;
    }
    numRounding = rounded;
    numBinaries = binary;
}

// The objective a repaired point must stay below to be written back.
struct ShiftBar {
    double objConst;
    double bound;
};

HeuristicRet RunShiftRounding(Tools& tools, Param<double>& dbParams, int m, int n, const RowColData& cons,
                              const RowColData& vars, const Matrix& colMatrix, const Matrix& rowMatrix,
                              const ShiftBar* bar, Sol<double>& work) {
    TVO_TRY {
        const double tolInt = dbParams.GetElem(TvoPrmDbMipTolInt).Get(ParamCur);
        SmartPtrPool<double> xPool(&tools, 1, __FILE__, __LINE__);
        SmartPtrPool<double> actPool(&tools, 0, __FILE__, __LINE__);
        ShiftState s{m,
                     n,
                     dbParams.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur),
                     cons.GetKeys(),
                     cons.GetLos(),
                     cons.GetUps(),
                     vars.GetKeys(),
                     vars.GetTypes(),
                     vars.GetLos(),
                     vars.GetUps(),
                     colMatrix,
                     xPool.GetPtr(),
                     actPool.GetPtr()};

        // The column lists live in the context's column-length work vectors, so a call allocates
        // nothing: general integers first, then the binaries, in one list to round.
        SmartPtrPool<int> roundingPool(&tools, 1, __FILE__, __LINE__);
        SmartPtrPool<int> binariesPool(&tools, 1, __FILE__, __LINE__);
        int* rounding = roundingPool.GetPtr();
        int* binaries = binariesPool.GetPtr();
        int numRounding = 0;
        int numBinaries = 0;
        StartPoint(s, colMatrix, work.GetXx(), rounding, numRounding, binaries, numBinaries);
        for (int k = 0; k < numBinaries; ++k) rounding[numRounding++] = binaries[k];

        const double* obj = vars.GetObj();
        for (int k = 0; k < numRounding; ++k) {
            const int j = rounding[k];
            const double v = s.x[j];
            if (!(std::fabs(std::floor(v + 0.5) - v) > tolInt)) continue;
            bool up;
            if (obj[j] > 0.0)
                up = true;
            else if (obj[j] < 0.0)
                up = false;
            else
                up = !(tools.GetGenerator()() < 0.5);
            s.Move(j, (up ? std::floor(v) + 1.0 : std::floor(v)) - v);
        }

        // Repair with singleton columns, row by row.
        const double remaining = RepairRows(s, colMatrix, rowMatrix, obj);

        if (remaining != 0.0) {
            // Few calls get here: the continuous columns that may move are looked up only now, in
            // column order (the keys and types stay as they were).
            double improved = 0.0;
            for (int j = 0; j < n; ++j) {
                if (s.colKeys[j] == TvoBndFx || RoundIsIntType(s.colTypes[j])) continue;
                improved += s.ShiftColumn(j, false);
            }
            if (improved != 0.0) {
                double pass;
                do {
                    pass = 0.0;
                    for (int j = 0; j < n; ++j) pass += s.ShiftColumn(j, true);
                    improved += pass;
                } while (pass > 0.01);
            }
            const double rest = remaining - improved;
            if (!(rest < 1e-5 * std::fabs(improved))) return HeuRetNone;
            s.ClipAndRecompute(s.x);
            double violation = 0.0;
            for (int i = 0; i < m; ++i) violation += std::fabs(s.Violation(i));
            if (violation != 0.0) return HeuRetNone;
        }

        // A point the caller would refuse is not written back.
        if (bar != nullptr && !(s.Objective(cons.GetObj(), obj, bar->objConst) < bar->bound))
            return HeuRetNone;

        // Write the point back with status keys that match it.
        char* kx = work.ModifyKx();
        char* ks = work.ModifyKs();
        double* xx = work.ModifyXx();
        double* xs = work.ModifyXs();
        for (int j = 0; j < n; ++j) {
            if (std::fabs(s.x[j] - xx[j]) > kKeyTol && kx[j] != TvoStaBa) {
                const char key = s.colKeys[j];
                kx[j] = TvoStaSb;
                if (key == TvoBndFx)
                    kx[j] = TvoStaFx;
                else if ((key == TvoBndLo || key == TvoBndRa) && std::fabs(s.x[j] - s.colLo[j]) <= kKeyTol)
                    kx[j] = TvoStaLo;
                else if ((key == TvoBndUp || key == TvoBndRa) && std::fabs(s.x[j] - s.colUp[j]) <= kKeyTol)
                    kx[j] = TvoStaUp;
            }
            xx[j] = s.x[j];
        }
        for (int i = 0; i < m; ++i) {
            xs[i] = s.act[i];
            if (ks[i] == TvoStaBa) continue;
            const char key = s.rowKeys[i];
            ks[i] = TvoStaBa;
            if (key == TvoBndFx) {
                if (std::fabs(xs[i] - s.rowLo[i]) <= kKeyTol) ks[i] = TvoStaFx;
            } else if (RoundKeyHasLo(key) && std::fabs(xs[i] - s.rowLo[i]) <= kKeyTol) {
                ks[i] = TvoStaLo;
            } else if (RoundKeyHasUp(key) && std::fabs(xs[i] - s.rowUp[i]) <= kKeyTol) {
                ks[i] = TvoStaUp;
            }
        }
        RoundRefreshBasicValues(work, m);
        return HeuRetFound;
    }
    TVO_CATCH
}

}  // namespace

HeuristicRet ShiftRounding(Tools& tools, Param<double>& dbParams, int m, int n, const RowColData& cons,
                           const RowColData& vars, const Matrix& colMatrix, const Matrix& rowMatrix,
                           Sol<double>& work) {
    return RunShiftRounding(tools, dbParams, m, n, cons, vars, colMatrix, rowMatrix, nullptr, work);
}

HeuristicRet ShiftRoundingBelow(Tools& tools, Param<double>& dbParams, int m, int n, const RowColData& cons,
                                const RowColData& vars, const Matrix& colMatrix, const Matrix& rowMatrix,
                                double objConst, double bound, Sol<double>& work) {
    const ShiftBar bar{objConst, bound};
    return RunShiftRounding(tools, dbParams, m, n, cons, vars, colMatrix, rowMatrix, &bar, work);
}

}  // namespace tvo

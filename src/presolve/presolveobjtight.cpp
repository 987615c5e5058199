// Objective tightening: with a cut-off U on the working objective, every column with a cost gets
// the bound that keeps c^T x <= U reachable from the minimum of c^T x over the other columns, and
// a minimum above U proves the problem infeasible. Bounds move in place column by column, then
// every change is put back and recorded through the driver's own actions.
#include <cfloat>
#include <cmath>

#include "presolve/internpresolve.h"
#include "presolve/presolvenested.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/helpernum.h"
#include "tools/param.h"
#include "vector/sparsevector.h"

namespace tvo {

namespace {

// The minimum of c^T x over the current bounds: finite part (less a safety margin) and the number
// of columns whose part is infinite; the cut-off in working units.
struct ObjBound {
    double m = 0.0;
    int k = 0;
    double U = 0.0;
};

// The columns changed so far, in order of their first change, with their key and bounds before.
class ObjTightChanges {
public:
    ObjTightChanges(Tools* tools, int numVars)
        : list(tools, numVars, 1),
          key(tools, 1, __FILE__, __LINE__),
          lo(tools, 1, __FILE__, __LINE__),
          up(tools, 1, __FILE__, __LINE__) {}
    void Record(int j, char k, double l, double u) {
        if (list.IsInVec(j)) return;
        list.AddIdx(j);
        key.GetPtr()[j] = k;
        lo.GetPtr()[j] = l;
        up.GetPtr()[j] = u;
    }

    IntVector list;
    SmartPtrPool<char> key;
    SmartPtrPool<double> lo;
    SmartPtrPool<double> up;
};

// Tightens one bound of column j in place; false when it would cross the other bound beyond the
// tolerance.
bool ObjTightVar(int j, double c, const ObjBound& ob, RowColData& vars, ObjTightChanges& changes,
                 double tolPrim, double tolInt, double tolBound, int& count) {
    if (ob.U >= 1e10) return true;
    const char key = vars.GetKeys()[j];
    const char type = vars.GetTypes()[j];
    const double lo = vars.GetLos()[j];
    const double up = vars.GetUps()[j];
    const double W = std::min(1e5 / std::fabs(c), 1e6);
    const bool upper = c > 0.0;
    double v;
    if (upper) {
        if (ob.k == 0) {
            v = lo + (ob.U - ob.m) / c;
        } else if (ob.k == 1 && (!HasLoBound(key) || lo < -1e10)) {
            v = (ob.U - ob.m) / c;
            if (HasUpBound(key) && !(v > -W)) return true;
        } else {
            return true;
        }
    } else {
        if (ob.k == 0) {
            v = up + (ob.U - ob.m) / c;
        } else if (ob.k == 1 && (!HasUpBound(key) || up > 1e10)) {
            v = (ob.U - ob.m) / c;
            if (HasLoBound(key) && !(v < W)) return true;
        } else {
            return true;
        }
    }
    if (std::fabs(v) < 1e-9) v = 0.0;
    if (std::fabs(ob.m) > 1e8 && v != 0.0) v += (upper ? 1e-9 : -1e-9) * std::fabs(ob.m);
    if (IsIntegerType(type)) v = upper ? std::floor(v + tolInt) : std::ceil(v - tolInt);

    if (upper) {
        if (!IsUpBoundTighter(j, type, key, lo, up, v, 1.0, 1e-6) || !(v < 1e10) ||
            (HasUpBound(key) && !(v < up - 1e-12)))
            return true;
    } else {
        if (!IsLoBoundTighter(j, type, key, lo, up, v, 0.0, 1e-6) || !(v > -1e10) ||
            (HasLoBound(key) && !(v > lo + 1e-12)))
            return true;
    }
    ++count;
    if (upper && HasLoBound(key) && v < lo) {
        if (v - lo < -100.0 * tolPrim) return false;
        v = lo;
    }
    if (!upper && HasUpBound(key) && v > up) {
        if (up - v < -100.0 * tolPrim) return false;
        v = up;
    }
    changes.Record(j, key, lo, up);
    char newKey = key;
    if (upper) {
        vars.SetUpI(j, v);
        if (key == TvoBndLo) newKey = TvoBndRa;
        if (key == TvoBndFr) newKey = TvoBndUp;
    } else {
        vars.SetLoI(j, v);
        if (key == TvoBndUp) newKey = TvoBndRa;
        if (key == TvoBndFr) newKey = TvoBndLo;
    }
    const double nl = vars.GetLos()[j];
    const double nu = vars.GetUps()[j];
    if ((newKey == TvoBndRa || newKey == TvoBndFx) && std::fabs(nl - nu) < tolBound) {
        newKey = TvoBndFx;
        vars.SetUpI(j, nl);
    }
    vars.SetKeyI(j, newKey);
    return true;
}

}  // namespace

void InternPresolve::ObjTight(PresolveWorkWrapper& work, PresolveStats& stats, int& count) {
    TVO_TRY {
        count = 0;
        const double cutOff = dbParams_->GetElem(TvoPrmDbMipCutOff).Get(ParamCur);
        // No cut-off set: the parameter holds its infinite default.
        if (!(std::fabs(cutOff) < 1e30)) return;
        // The host's cut-off of a maximization is a lower bound on its objective, an upper bound on
        // the working (negated) one. The working constant is the one the reductions keep current.
        const bool maximize = intParams_->GetElem(TvoPrmIntObjSense).Get(ParamCur) == TvoObjSenseMax;
        ObjBound ob;
        ob.U = objScale_ * (maximize ? -cutOff : cutOff) - *work.objConst_;
        if (!(ob.U < DBL_MAX)) return;

        RowColData& vars = *work.varsData_;
        ObjTightChanges changes(tools_, numVars_);
        if (IsUndecided()) {
            SmartPtrPool<int> objList(tools_, 1, __FILE__, __LINE__);
            int numObj = 0;
            long double minimum = 0.0L;
            double g = 0.0;
            bool allIntegral = true;
            for (int j = 0; j < numVars_; ++j) {
                const char key = vars.GetKeys()[j];
                const double c = vars.GetObj()[j];
                if (key == TvoBndFx || std::fabs(c) < tolZero_) continue;
                objList.GetPtr()[numObj++] = j;
                if (c > 0.0) {
                    if (key == TvoBndLo || key == TvoBndRa)
                        minimum += static_cast<long double>(c) * vars.GetLos()[j];
                    else
                        ++ob.k;
                } else {
                    if (key == TvoBndUp || key == TvoBndRa)
                        minimum += static_cast<long double>(c) * vars.GetUps()[j];
                    else
                        ++ob.k;
                }
                // The objective takes values on a grid of step g when every column is integral
                // with integral cost.
                if (IsIntegerType(vars.GetTypes()[j]) && g >= 0.0 && IsIntegral(c, tolZero_))
                    g = g == 0.0 ? std::round(std::fabs(c)) : Gcd(g, c);
                else
                    g = -1.0;
                if (g < 0.0) allIntegral = false;
            }
            if (numObj > 0 && allIntegral && g > 0.0) ob.U = g * std::floor(ob.U / g + tolInt_);
            const double mn = static_cast<double>(minimum);
            ob.m = mn - std::fabs(mn) * 1e-8;

            if (ob.k < 2) {
                if (ob.k == 0 && ob.m > ob.U + 100.0 * tolPrim_)
                    status_ = isMip_ ? TvoSolStatIntInf : TvoSolStatPrimInf;
                for (int p = 0; p < numObj && IsUndecided(); ++p) {
                    const int j = objList.GetPtr()[p];
                    if (!ObjTightVar(j, vars.GetObj()[j], ob, vars, changes, tolPrim_, tolInt_, tolBound_,
                                     count))
                        status_ = isMip_ ? TvoSolStatIntInf : TvoSolStatPrimInf;
                }
            }
        }

        // Every change is put back and, while presolve is undecided, made again through an action
        // that keeps the counts, statistics and activity bounds current.
        const bool record = IsUndecided();
        for (int p = changes.list.size_ - 1; p >= 0; --p) {
            const int j = changes.list.items_[p];
            char key = vars.GetKeys()[j];
            double lo = vars.GetLos()[j];
            double up = vars.GetUps()[j];
            const char oldKey = changes.key.GetPtr()[j];
            const double oldLo = changes.lo.GetPtr()[j];
            const double oldUp = changes.up.GetPtr()[j];
            vars.SetKeyI(j, oldKey);
            vars.SetLoI(j, oldLo);
            vars.SetUpI(j, oldUp);
            if (!record) continue;
            if (key == TvoBndRa && std::fabs(up - lo) < tolBound_) {
                key = TvoBndFx;
                up = lo;
            }
            if (key == TvoBndFx) {
                const bool atLower = HasLoBound(oldKey) && std::fabs(oldLo - lo) < tolPrim_;
                RunAndPush<PresolveFixVariable>(*this, [&](PresolveFixVariable& f) {
                    f.Presolve(j, stats, work, true, true, oldKey, oldLo, oldUp, atLower, false, false);
                });
            } else {
                RunAndPush<PresolveTightBounds>(*this, [&](PresolveTightBounds& t) {
                    t.Presolve(j, key, lo, up, false, stats_, work, true);
                });
            }
        }
    }
    TVO_CATCH
}

}  // namespace tvo

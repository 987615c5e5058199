// What the two leaving-row selectors of the dual simplex share: the primal infeasibility of
// a basis position, the randomised merit of a candidate row, the list of changed positions, the
// renumbering of per-position arrays after a refactorization, and the density of the factor.
// Internal to src/simplex/dual/.
#ifndef TVO_SIMPLEX_DUAL_ROWSELECTORCOMMON_H
#define TVO_SIMPLEX_DUAL_ROWSELECTORCOMMON_H

#include <algorithm>
#include <cmath>

#include "rowcol/fakerowcoldata.h"
#include "simplex/lu/lu.h"
#include "simplex/storedvectors.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tarvo.h"
#include "tools/assertion.h"
#include "tools/helperbounds.h"
#include "tools/helpernum.h"
#include "tools/param.h"
#include "tools/randomgenerator.h"
#include "tools/tools.h"
#include "vector/sparsevector.h"

namespace tvo {
namespace rowselect {

// The bound keys and bounds of one view, read once for a loop over positions.
struct BoundArrays {
    const char* keys;
    const double* los;
    const double* ups;
};

inline BoundArrays ReadBoundArrays(const FakeRowColData& view) {
    return {view.GetKeys(), view.GetLos(), view.GetUps()};
}

// How far the basic value x of item lies beyond its bounds (0 when within them, and always 0 for
// a free item); below is false only when it lies above an upper bound. A value that is not a
// number gives 0.
template <class SimReal>
[[gnu::always_inline]] inline SimReal ValueInfeasibility(SimReal x, const BoundArrays& view, int item,
                                                         bool& below) {
    // Both bounds are read and both differences taken whatever the key, which only chooses among
    // them (the keys of the basic items vary from position to position): the distance below the
    // lower bound when the key has one and it is not negative, else 0; then the distance above
    // the upper bound when the key has one and it is larger, as a test of the key first gives.
    const char key = view.keys[item];
    const SimReal lo = static_cast<SimReal>(view.los[item]);
    const SimReal up = static_cast<SimReal>(view.ups[item]);
    const SimReal d = lo - x;
    const SimReal e = x - up;
    const bool hasUp = HasUpBound(key);
    const SimReal fromLo = ChooseBits(HasLoBound(key) & (d >= 0), d, SimReal(0));
    below = !hasUp | !(x > up);
    return ChooseBits(hasUp & (fromLo < e), e, fromLo);
}

// ValueInfeasibility of the variable basic at position p.
template <class SimReal>
SimReal BasicInfeasibility(int p, const Sol<SimReal>& sol, int m, const FakeRowColData& cons,
                           const FakeRowColData& vars, bool& below) {
    const int j = sol.GetBasisHead()[p];
    const SimReal x = sol.GetXb()[p];
    if (j < m) return ValueInfeasibility(x, ReadBoundArrays(cons), j, below);
    return ValueInfeasibility(x, ReadBoundArrays(vars), j - m, below);
}

// The constants in which the merits of the two selectors differ: the random strength of the
// bonuses is 0.8 u + strengthbase, and a basic structural variable with a fixed bound key gets
// the bonus 1 + fixedbonus * strength.
struct MeritStyle {
    double strengthbase;
    double fixedbonus;
};
constexpr MeritStyle kSteepEdgeMerit{0.2, 2.0};
constexpr MeritStyle kAppSteepEdgeMerit{0.1, 0.1};

// What a merit reads besides the candidate itself: the bound keys of both views, the types and
// the column lengths of the variables, fetched before a loop over candidates.
struct MeritContext {
    Tools* tools;
    int cons;
    const char* conskeys;
    const char* varkeys;
    const char* vartypes;
    const int* colsizes;
    const FakeRowColData* fakevars;
    double toldual;
    double maxbranchweight;
};

inline MeritContext ReadMeritContext(Tools* tools, int cons, const FakeRowColData& fakecons,
                                     const FakeRowColData& fakevars, const Matrix& amatrix, double toldual,
                                     double maxbranchweight) {
    return {tools,
            cons,
            fakecons.GetKeys(),
            fakevars.GetKeys(),
            fakevars.GetTypes(),
            ReadStoredVectors(amatrix).size,
            &fakevars,
            toldual,
            maxbranchweight};
}

// Nominal bonus strength of a structural column by its number of entries (0: no bonus).
inline double ColumnLengthStrength(int c) {
    static const double kShort[8] = {0.0, 0.0, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35};
    if (c <= 7) return c < 0 ? 0.0 : kShort[c];
    if (c <= 10) return 0.36;
    if (c <= 20) return 0.4;
    if (c <= 50) return 0.45;
    if (c <= 100) return 0.5;
    if (c <= 200) return 0.55;
    if (c <= 400) return 0.6;
    if (c <= 600) return 0.65;
    if (c <= 1000) return 0.7;
    return 2.0;
}

// Nominal integrality bonus by the distance d of the violation from the nearest integer
// (0: no bonus, d at or below the dual tolerance).
inline double IntegralityStrength(char type, double d, double toldual) {
    if (!(d > toldual)) return 0.0;
    const bool bin = type == TvoVarTypeBin;
    if (d > 0.3) return bin ? 1.5 : 0.7;
    if (d > 0.2) return bin ? 1.3 : 0.6;
    if (d > 0.1) return bin ? 1.2 : 0.5;
    if (d > 0.05) return bin ? 1.1 : 0.4;
    return bin ? 1.0 : 0.3;
}

inline bool IsIntegralType(char type) {
    return type == TvoVarTypeInt || type == TvoVarTypeSemiInt || type == TvoVarTypeBin;
}

// The merit of a candidate with the given infeasibility (above tol) and weight, whose basic
// variable has index j: a power of the infeasibility over the square root of the weight, times
// randomised bonuses for fixed and ranged rows, long columns and fractional integer variables.
// Draws exactly one number from the context's generator.
template <class SimReal>
[[gnu::always_inline]] inline long double CandidateMerit(SimReal infeas, SimReal tol, long double weight,
                                                         int j, const MeritContext& ctx,
                                                         const MeritStyle& style) {
    const double s = std::sqrt(static_cast<double>(weight));
    SimReal power;
    if (infeas < 100 * tol)
        power = infeas * infeas * infeas;
    else if (infeas < 1000 * tol)
        power = infeas * infeas;
    else
        power = infeas;
    long double merit = static_cast<long double>(power) / static_cast<long double>(s);

    const double u = ctx.tools->GetGenerator()();
    const double strength = 0.8 * u + style.strengthbase;
    if (j < ctx.cons) {
        const char key = ctx.conskeys[j];
        if (key == TvoBndFx)
            merit *= 1.0 + 0.1 * strength;
        else if (key == TvoBndRa)
            merit *= 1.0 + 0.05 * strength;
        return merit;
    }
    const int var = j - ctx.cons;
    const double k = ColumnLengthStrength(ctx.colsizes[var]);
    if (k > 0) merit *= 1.0 + k * strength;
    const char key = ctx.varkeys[var];
    if (key == TvoBndFx)
        merit *= 1.0 + style.fixedbonus * strength;
    else if (key == TvoBndRa)
        merit *= 1.0 + 0.05 * strength;
    const char type = ctx.vartypes[var];
    if (IsIntegralType(type)) {
        double whole;
        const double f = std::fabs(std::modf(static_cast<double>(infeas), &whole));
        const double d = std::min(f, 1.0 - f);
        const double ki = IntegralityStrength(type, d, ctx.toldual);
        if (ki > 0) {
            const double* bw = ctx.fakevars->GetBranchWeights();
            const double g = std::max(1.0, (bw != nullptr ? bw[var] : 1.0) / ctx.maxbranchweight) + 1.0;
            merit *= 1.0 + ki * g;
        }
    }
    return merit;
}

// The largest of most and the n values of w, skipping any that is not a number. Four running
// maxima over interleaved entries shorten the chain of dependent steps; a maximum does not
// depend on the order in which it is taken. Out of line: inlined into the simplex set-up, one of
// the four maxima lived on the stack.
[[gnu::noinline]] inline double MaxOfValues(double most, const double* w, int n) {
    double a = most, b = most, c = most, d = most;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        a = std::max(a, w[i]);
        b = std::max(b, w[i + 1]);
        c = std::max(c, w[i + 2]);
        d = std::max(d, w[i + 3]);
    }
    for (; i < n; ++i) a = std::max(a, w[i]);
    return std::max(std::max(a, b), std::max(c, d));
}

// The largest of 1 and every branch weight of the two views.
inline double MaxBranchWeight(const FakeRowColData& cons, int m, const FakeRowColData& vars, int n) {
    double most = 1.0;
    if (const double* w = m > 0 ? cons.GetBranchWeights() : nullptr) most = MaxOfValues(most, w, m);
    if (const double* w = n > 0 ? vars.GetBranchWeights() : nullptr) most = MaxOfValues(most, w, n);
    return most;
}

inline double CurrentTolDual(const Param<double>& prmdb) {
    return prmdb.GetElem(TvoPrmDbSimTolDual).Get(ParamCur);
}

// (L + U + update etas) non-zeros per row of the factor; 0 without rows.
template <class LuReal>
double FactorDensity(const Lu<LuReal>& lu, int m) {
    if (m <= 0) return 0.0;
    const long long nz = lu.GetLNz() + lu.GetUNz() + lu.GetLUpdatesNz();
    return static_cast<double>(nz) / static_cast<double>(m);
}

// Moves a per-position array so that new[perm[p]] = old[p], through a pooled row vector.
template <class T>
void MoveByPermutation(Tools* tools, int m, const int* perm, T* values) {
    SmartPtrPool<T> scratch(tools, 0, __FILE__, __LINE__);
    T* moved = scratch.GetPtr();
    for (int p = 0; p < m; ++p) moved[perm[p]] = values[p];
    std::copy(moved, moved + m, values);
}

// The same move for an array the caller holds as a pooled row vector of the memory manager: the
// moved entries stay in the pooled vector, which the caller takes over, and its former array goes
// back to the pool, so no copy back.
template <class T>
void MoveByPermutationExchange(Tools* tools, int m, const int* perm, T*& values) {
    SmartPtrPool<T> scratch(tools, 0, __FILE__, __LINE__);
    T* moved = scratch.GetPtr();
    for (int p = 0; p < m; ++p) moved[perm[p]] = values[p];
    scratch.SetPtr(values);
    values = moved;
}

// The list operations of an IntVector used as a set of positions in order of first insertion.
inline bool PositionListed(const IntVector& v, int i) {
    return v.mark_->IsMarked(i);
}

inline void ListPosition(IntVector& v, int i) {
    v.mark_->GetMarks()[i] = v.nextmarker_++;
    v.items_[v.size_++] = i;
}

inline void EmptyPositionList(IntVector& v) {
    if (v.mark_ == nullptr) return;
    v.mark_->IncMarker(v.size_ + 1);
    v.nextmarker_ = v.mark_->marker_;
    v.size_ = 0;
}

// Renames every listed position i to perm[i], keeping the list order, and stamps the marks anew.
inline void RenumberPositionList(IntVector& v, const int* perm) {
    if (v.mark_ == nullptr) return;
    for (int k = 0; k < v.size_; ++k) v.items_[k] = perm[v.items_[k]];
    v.mark_->IncMarker(v.size_ + 1);
    v.nextmarker_ = v.mark_->marker_;
    int* marks = v.mark_->GetMarks();
    for (int k = 0; k < v.size_; ++k) marks[v.items_[k]] = v.nextmarker_++;
}

}  // namespace rowselect
}  // namespace tvo

#endif  // TVO_SIMPLEX_DUAL_ROWSELECTORCOMMON_H

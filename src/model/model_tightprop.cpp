// Tight mode: domain propagation of the whole model and probing of one variable, each writing
// what it proves into the model's data and into the tight-mode propagation alike.
#include <climits>
#include <cmath>
#include <ostream>

#include "memmanager/memman.h"
#include "mip/domainpropagation.h"
#include "mip/probelists.h"
#include "model/model.h"
#include "model/modelguard.h"
#include "model/tightpropagation.h"
#include "smartptr/smartptr.h"
#include "tools/argcheck.h"
#include "tools/helperbounds.h"
#include "vector/sparsevector.h"

namespace tvo {

namespace {

const wchar_t* const kTightCannotPropagate =
    L"Tight mode not initialized first, hence can not do domain propagation.";
const wchar_t* const kTightCannotProbe = L"Tight mode not initialized first, hence can not do probing.";

constexpr int kRowKind = 0;
constexpr int kColKind = 1;
// Widening of the two probe domains, and the gain a union needs.
constexpr double kUnionTol = 1e-6;
constexpr double kUnionFactor = 0.1;
// Bounds closer than this fix the probed variable.
constexpr double kFixTol = 1e-6;

// The outputs of propagation and probing, in their order: null gives 26.
void CheckTightOutputs(const TvoOnOff* infeasible, const int* numcons, const int* considx, const int* numvars,
                       const int* varsidx) {
    TvoDebugNULL(infeasible);
    TvoDebugNULL(numcons);
    TvoDebugNULL(considx);
    TvoDebugNULL(numvars);
    TvoDebugNULL(varsidx);
}

}  // namespace

// Propagates on the tight-mode objects, then lets the propagation write what it found into the
// model's data and list the changed indices. Both counts are zeroed before the run, so an
// infeasible result leaves empty lists and unchanged model data.
void Model::TightDomain(TvoOnOff* infeasible, int* numcons, int* considx, int* numvars, int* varsidx) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) { CheckTightOutputs(infeasible, numcons, considx, numvars, varsidx); },
        [&] {
            // TightModeOn also drops objects that a structure change has made stale, so such a
            // call is refused here, before any output is written.
            if (!TightModeOn()) RefuseTightMode(kTightCannotPropagate);
            tools_.GetMem()->SetSize(
                static_cast<unsigned long>(numcons_), static_cast<unsigned long>(numvars_),
                static_cast<unsigned long>(numcons_) + static_cast<unsigned long>(numvars_));
            *numcons = 0;
            *numvars = 0;
            DomainPropagation& prop = tightprop_->Get();
            // The four values go in as zeros and are not read afterwards; only the return code
            // decides what happens next.
            int work[4] = {0, 0, 0, 0};
            const DomainPropRet r = prop.DoDomainPropagation(work[0], work[1], work[2], work[3]);
            // Dual infeasibility counts as infeasible here, whereas Probing returns on it with the
            // flag off.
            if (r == DomainPropRetCutOff || r == DomainPropRetPrimalInfeasible ||
                r == DomainPropRetDualInfeasible) {
                *infeasible = TvoOn;
                return;
            }
            *infeasible = TvoOff;
            prop.UpdateActivity(consdata_, varsdata_, numcons, considx, numvars, varsidx);
        });
}

// Probes variable j in two directions, at most down and at least up. If both fail the model is
// infeasible; if one fails the other's findings are written; if neither fails, items found in both
// lists get the union. The conclusions need every possible value of j to lie in one direction, as
// with 2 and 3 for an integer variable. The index arrays need room for each changed item.
void Model::Probing(TvoOnOff* infeasible, int j, double down, double up, int* numcons, int* considx,
                    int* numvars, int* varsidx) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            CheckTightOutputs(infeasible, numcons, considx, numvars, varsidx);
            TvoDebugI(j, 0, numvars_);
            // The two values become bounds of the propagation, which takes only finite ones.
            if (!std::isfinite(down) || !std::isfinite(up)) TVO_THROW(TvoRetNan);
        },
        [&] {
            if (!TightModeOn()) RefuseTightMode(kTightCannotProbe);
            const int m = numcons_;
            // Set before the probe lists and the position vector are built on tools_. With 3
            // constraints and 4 variables the sizes are 3, 4 and 7; the casts come before the
            // addition, so the sum cannot overflow an int.
            tools_.GetMem()->SetSize(static_cast<unsigned long>(m), static_cast<unsigned long>(numvars_),
                                     static_cast<unsigned long>(m) + static_cast<unsigned long>(numvars_));
            ProbeSideLists b1(&tools_), b2(&tools_);
            *numcons = 0;
            *numvars = 0;
            *infeasible = TvoOff;
            // Items number the constraints first and the variables after them: with 3 constraints,
            // variable 1 is item 4.
            int item = m + j;
            DomainPropagation& prop = tightprop_->Get();
            // b1 receives the direction bounded by down, b2 the one bounded by up; the failure
            // handling below relies on this order.
            ProbeBothWays(prop, consdata_, varsdata_, item, down, up, b1, b2, false, INT_MAX, true);

            // Tested before the failure cases, so neither direction's lists are used: nothing is
            // written, both counts stay 0 and the flag stays off.
            if (b1.result == DomainPropRetDualInfeasible || b2.result == DomainPropRetDualInfeasible) return;
            const bool fail1 = ProbeFailed(b1.result), fail2 = ProbeFailed(b2.result);
            if (fail1 && fail2) {
                *infeasible = TvoOn;
                return;
            }

            if (fail1 || fail2) {
                // The other direction covers every value left: what it derived holds.
                const ProbeSideLists& proven = fail1 ? b2 : b1;
                for (int family = 0; family < 2; ++family) {
                    const ProbeList& list = family == 0 ? proven.cons : proven.vars;
                    int* count = family == 0 ? numcons : numvars;
                    int* out = family == 0 ? considx : varsidx;
                    const int base = family == 0 ? 0 : m;
                    for (int t = 0; t < list.count; ++t) {
                        const int k = list.idx.GetPtr()[t];
                        // Type and bounds are written in two separate statements because both must
                        // run. Joined in a single || expression, a changed type would skip the
                        // bounds.
                        const bool typed = TightWriteType(base + k, list.type.GetPtr()[t]);
                        const bool bounded = TightWriteBounds(base + k, list.key.GetPtr()[t],
                                                              list.lo.GetPtr()[t], list.up.GetPtr()[t]);
                        // The caller gets the index within its family, without the offset m, and
                        // one entry even when both type and bounds changed.
                        if (typed || bounded) out[(*count)++] = k;
                    }
                }
                // If the surviving direction lists j itself, the loop above has already written
                // its bounds. Otherwise the probe value still has to become a bound of j.
                bool listed = false;
                for (int t = 0; t < proven.vars.count && !listed; ++t)
                    listed = proven.vars.idx.GetPtr()[t] == j;
                if (listed) return;
                char key = varsdata_.GetKeys()[j];
                double lo = varsdata_.GetLos()[j], hi = varsdata_.GetUps()[j];
                // A probe value the variable's own bounds have passed already proves nothing new.
                if (fail1 ? HasLoBound(key) && up <= lo : HasUpBound(key) && down >= hi) return;
                // The failed direction excludes its side. For a variable in 0 to 5 probed with
                // down 2 and up 3, a failed first direction gives 3 to 5, a failed second one 0 to
                // 2.
                if (fail1) {
                    key = KeyWithLoBound(key);
                    lo = up;
                } else {
                    key = KeyWithUpBound(key);
                    hi = down;
                }
                if (key == TvoBndRa && std::fabs(lo - hi) < kFixTol) key = TvoBndFx;
                if (TightWriteBounds(m + j, key, lo, hi)) varsidx[(*numvars)++] = j;
                return;
            }

            // Both directions possible: an item takes the hull of its two probe domains where that
            // is tighter than its own.
            for (int family = 0; family < 2; ++family) {
                const ProbeList& l1 = family == 0 ? b1.cons : b1.vars;
                const ProbeList& l2 = family == 0 ? b2.cons : b2.vars;
                if (l1.count == 0 || l2.count == 0) continue;
                const RowColData& data = family == 0 ? consdata_ : varsdata_;
                int* count = family == 0 ? numcons : numvars;
                int* out = family == 0 ? considx : varsidx;
                const int base = family == 0 ? 0 : m;
                // Maps an index to its place in the second list, so that the loop over the first
                // list finds its partner directly. An index listed twice would make the partner
                // ambiguous and is treated as an internal error.
                SparseVector<int, false> pos(&tools_, family == 0 ? m : numvars_,
                                             family == 0 ? kRowKind : kColKind);
                for (int t = 0; t < l2.count; ++t) {
                    const int k = l2.idx.GetPtr()[t];
                    if (pos.IsInVec(k)) TVO_THROW(TvoRetPosBug);
                    pos.AddIdx(k, t);
                }
                for (int t = 0; t < l1.count; ++t) {
                    const int k = l1.idx.GetPtr()[t];
                    // An item that only one direction lists has no second domain to unite with and
                    // keeps its data.
                    if (!pos.IsInVec(k)) continue;
                    const int s = pos.Get(k);
                    bool typed = false;
                    // Written before the type is read again below, so the gain tests judge the
                    // bounds by the merged type.
                    if (family == 1)
                        typed = TightWriteType(
                            base + k,
                            MergeProbeTypes(data.GetTypes()[k], l1.type.GetPtr()[t], l2.type.GetPtr()[s]));
                    char key = l2.key.GetPtr()[s];
                    double lo = l2.lo.GetPtr()[s], hi = l2.up.GetPtr()[s];
                    // Starts from the second direction's domain and unites the first's into it.
                    // Tolerances aside, 1 to 4 and 3 to 6 give 1 to 6.
                    UniteBounds(key, lo, hi, l1.key.GetPtr()[t], false, l1.lo.GetPtr()[t], l1.up.GetPtr()[t],
                                kUnionTol);
                    const char type = data.GetTypes()[k], curKey = data.GetKeys()[k];
                    const double curLo = data.GetLos()[k], curUp = data.GetUps()[k];
                    const bool loGain =
                        HasLoBound(key) &&
                        IsLoBoundTighter(base + k, type, curKey, curLo, curUp, lo, kUnionFactor, kUnionTol);
                    const bool upGain =
                        HasUpBound(key) &&
                        IsUpBoundTighter(base + k, type, curKey, curLo, curUp, hi, kUnionFactor, kUnionTol);
                    bool bounded = false;
                    // Each side moves on its own: if only the lower side of 0 to 10 gains, with 1,
                    // the result is 1 to 10.
                    if (loGain || upGain) {
                        // A side the hull lacks keeps the model's: one direction alone cannot drop it.
                        char newKey = curKey;
                        double newLo = curLo, newUp = curUp;
                        if (loGain) {
                            newLo = lo;
                            newKey = KeyWithLoBound(newKey);
                        }
                        if (upGain) {
                            newUp = hi;
                            newKey = KeyWithUpBound(newKey);
                        }
                        if (newKey == TvoBndRa && std::fabs(newLo - newUp) < kFixTol) newKey = TvoBndFx;
                        bounded = TightWriteBounds(base + k, newKey, newLo, newUp);
                    }
                    if (typed || bounded) out[(*count)++] = k;
                }
            }
        });
}

}  // namespace tvo

// Fractional tightening, phase 2: a few fractional items, chosen by their inference statistics
// and by what earlier probes of them achieved, are probed both ways. A failing direction fixes the
// item on the other side; when both survive, what both imply holds and, at the root, a binary's
// implications are recorded.
#include <algorithm>
#include <climits>
#include <cmath>

#include "heuristic/tightinf.h"
#include "matrix/matrix.h"
#include "mip/inference.h"
#include "mip/probelists.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/tools.h"
#include "vector/vectors.h"

namespace tvo {

namespace {

constexpr double kUnionTol = 1e-6;
constexpr double kUnionFactor = 0.1;
constexpr int kHistoryFigures = 7;
// The order is cut-offs, fixings, tightened sides, new sides, new fixings, integer fixings,
// implications. The arrays in MakeScoreBase and ScoreItem must keep the same order, or figures get
// the wrong weight and mean.
constexpr double kHistoryWeights[kHistoryFigures] = {2.0, 1.5, 0.3, 0.5, 0.2, 1.0, 1.0};
constexpr double kInferenceWeights[4] = {0.09, 0.15, 0.06, 0.3};

// Adds weight x (1 - 1 / (value / mean + 1)) to score when the mean is not about 0; true when
// value is above the mean.
bool AddRelative(double value, double mean, double weight, double& score) {
    // The gain saturates: for a positive mean, a value of 0 adds nothing, a value equal to the
    // mean adds half the weight, three times the mean adds 0.75 of it, and the full weight is
    // never exceeded. A mean near 0 is skipped to avoid the division, but the comparison below
    // still counts.
    if (std::fabs(mean) > 1e-6) score += weight * (1.0 - 1.0 / (value / mean + 1.0));
    return value > mean;
}

// The scoring figures of the call: history and inference means.
struct ScoreBase {
    double history[kHistoryFigures];
    double inference[4];
    bool firstRun;
};

// Computes the averages that single items are measured against. They are taken once, before the
// round's first probe, so that all candidates of one call are scored on the same base.
ScoreBase MakeScoreBase(TreeWorker& w, const TightFractionalData& d, const TightProbeCall& call) {
    ScoreBase b{};
    // Before the first probe the divisor is 1, not 0. Afterwards 5 cut-offs in 20 probes give a
    // mean of 0.25 per probe.
    const double p = static_cast<double>(d.probeCount < 2 ? 1 : d.probeCount);
    const long long counts[kHistoryFigures] = {d.cutoffCount, d.fixingCount,    d.tightenedSides,  d.newSides,
                                               d.newFixings,  d.integerFixings, d.implicationCount};
    for (int q = 0; q < kHistoryFigures; ++q) b.history[q] = static_cast<double>(counts[q]) / p;
    double down[4];
    double up[4];
    w.GetInference().GetAvgInferenceDown(&down[0], &down[1], &down[2], &down[3]);
    w.GetInference().GetAvgInferenceUp(&up[0], &up[1], &up[2], &up[3]);
    // The mean of the two directions, formed in the same way as the item's own value in ScoreItem,
    // so that the two can be compared.
    for (int q = 0; q < 4; ++q) b.inference[q] = (down[q] + up[q]) * 0.5;
    b.firstRun = call.root && d.probeCount == 0;
    return b;
}

// A candidate's score and its place in the candidate array (front, back, or dropped).
enum class Group { Front, Back, Dropped };

// The score ranks items inside their group, while the group decides whether an item is considered
// at all. The score starts at 1 and grows by how the item's inference and probing figures compare
// with the means.
Group ScoreItem(TreeWorker& w, const TightFractionalData& d, const ScoreBase& b, int j, double& score) {
    const int m = w.GetNumCons();
    long long countDown = 0;
    long long countUp = 0;
    double down[4];
    double up[4];
    w.GetInference().GetInferenceDownI(j, &countDown, &down[0], &down[1], &down[2], &down[3], 1);
    w.GetInference().GetInferenceUpI(j, &countUp, &up[0], &up[1], &up[2], &up[3], 1);
    score = 1.0;
    bool above = false;
    // An item never observed reads all figures 0 on both sides.
    bool noData = true;
    for (int q = 0; q < 4; ++q) {
        noData = noData && down[q] == 0.0 && up[q] == 0.0;
        // AddRelative must stay on the left of the ||. It also adds to score, and with above on
        // the left a true value would skip the call and lose the contribution. The history loop
        // below keeps the same order for the same reason.
        above = AddRelative((down[q] + up[q]) * 0.5, b.inference[q], kInferenceWeights[q], score) || above;
    }
    const auto at = static_cast<std::size_t>(j);
    const long long c = d.itemProbes[at];
    double cutoffRate = 0.0;
    double fixingRate = 0.0;
    // An item without probes has no rates of its own; skipping the block avoids a division by zero
    // and leaves both rates at 0.
    if (c > 0) {
        const double cd = static_cast<double>(c);
        const long long figures[kHistoryFigures] = {
            d.itemCutoffs[at],    d.itemFixings[at],    d.itemTightened[at],   d.itemNewSides[at],
            d.itemNewFixings[at], d.itemIntFixings[at], d.itemImplications[at]};
        for (int q = 0; q < kHistoryFigures; ++q)
            above =
                AddRelative(static_cast<double>(figures[q]) / cd, b.history[q], kHistoryWeights[q], score) ||
                above;
        cutoffRate = static_cast<double>(figures[0]) / cd;
        fixingRate = static_cast<double>(figures[1]) / cd;
    }
    const char key = j < m ? w.GetLocalCons().GetKeys()[j] : w.GetLocalVars().GetKeys()[j - m];
    // An item with the ranged key at this node gets double the score, so it sorts earlier within
    // its group.
    if (key == TvoBndRa) score *= 2.0;
    const double cm1 = static_cast<double>(c - 1);
    // An item probed never or once has cm1 of -1 or 0 and goes to the front. With two probes cm1
    // is 1, so it stays in front only if both ended in a cut-off or both in a fixing. From three
    // probes on cm1 is at least 2, which a rate of at most 1 cannot reach.
    if (cm1 <= cutoffRate || cm1 <= fixingRate) return Group::Front;
    // A well-probed item remains a candidate if inference has no data on it or if at least one of
    // its figures beats the mean; otherwise it is dropped for this call.
    const bool promising = noData || c == 0 || above || b.firstRun;
    return promising ? Group::Back : Group::Dropped;
}

}  // namespace

// Example: 4 front and 96 back candidates at depth 10 with a maximum depth of 99 give r = 0.1. A
// tenth of 100 is 10, which the last branch lowers to 5, so the 4 front items and 1 back item are
// probed. At depth 80, r = 0.8 lowers k to 1, but the front group still brings the count to 4.
int TightProbeCount(const TightProbeCall& call, int front, int back, bool firstRun) {
    if (firstRun) return front + back;
    int t = front + back;
    if (t > 1) {
        // The added 1 keeps the divisor above 0 when the maximum depth is still 0.
        const double r = static_cast<double>(call.depth) / static_cast<double>(call.maxDepth + 1);
        int k = std::min(static_cast<int>(0.1 * t), 10);
        if (k < 3) k = 2;
        if (r > 0.7)
            k = 1;
        else if (r > 0.4)
            k = std::min(k, 3);
        else if (r > 0.05)
            k = std::min(k, 5);
        t = std::max(k, front);
    }
    return std::min(t, front + back);
}

namespace {

// The probe of one item, with the worker and the call.
class ItemProbe {
public:
    // The object keeps references to the worker, the data and the call, so these must outlive it.
    // The two side lists are members so that one object can serve all probes of a round.
    ItemProbe(TreeWorker& w, TightFractionalData& d, const TightProbeCall& call)
        : w_(w), d_(d), call_(call), down_(&w.GetTools()), up_(&w.GetTools()) {}

    // Probes item j at LP value x; returns HeuRetCutoff / HeuRetInfeasible when both directions
    // failed, else HeuRetNone.
    HeuristicRet Run(int j, double x);

private:
    void SetSurvivor(const ProbeSideLists& s);
    void UniteRows();
    void UniteCols();
    void RecordImplications(int j);
    void RecordImplicationsOf(int j, const ProbeList& list, bool rows, char direction);
    // The index follows the order in which the bound setters take their five counters. Run relies
    // on indices 1 to 4 being raised here when it works out one item's share.
    long long& Counters(int i) {
        long long* c[5] = {&d_.changeCount, &d_.tightenedSides, &d_.newSides, &d_.newFixings,
                           &d_.integerFixings};
        return *c[i];
    }

    TreeWorker& w_;
    TightFractionalData& d_;
    const TightProbeCall& call_;
    ProbeSideLists down_;
    ProbeSideLists up_;
};

// Applies the bounds of the direction that did not fail. As the other direction is impossible,
// they hold without any assumption on the item. At the root they hold for the whole tree, so they
// go into the global bounds as well as the local ones.
void ItemProbe::SetSurvivor(const ProbeSideLists& s) {
    if (call_.root) {
        w_.UpdateGlobalSlackBndIdx(s.cons.count, s.cons.idx.GetPtr(), s.cons.type.GetPtr(),
                                   s.cons.key.GetPtr(), s.cons.lo.GetPtr(), s.cons.up.GetPtr());
        w_.UpdateGlobalOrgBndIdx(s.vars.count, s.vars.idx.GetPtr(), s.vars.type.GetPtr(), s.vars.key.GetPtr(),
                                 s.vars.lo.GetPtr(), s.vars.up.GetPtr(), true);
    }
    w_.SetLocalSlackBndIdx(s.cons.count, s.cons.idx.GetPtr(), s.cons.type.GetPtr(), s.cons.key.GetPtr(),
                           s.cons.lo.GetPtr(), s.cons.up.GetPtr(), Counters(0), Counters(1), Counters(2),
                           Counters(3), Counters(4), true, true);
    w_.SetLocalOrgBndIdx(s.vars.count, s.vars.idx.GetPtr(), s.vars.type.GetPtr(), s.vars.key.GetPtr(),
                         s.vars.lo.GetPtr(), s.vars.up.GetPtr(), Counters(0), Counters(1), Counters(2),
                         Counters(3), Counters(4), true, true, !call_.root);
}

// Unites the two directions' bounds of the items listed on both sides (rows: the down and up row
// lists, else the column lists) and applies what tightens the node.
void UniteLists(TreeWorker& w, TightFractionalData& d, const TightProbeCall& call, const ProbeList& downList,
                const ProbeList& upList, bool rows) {
    // A bound holds regardless of the rounding only if both directions imply one for the same
    // item. With one list empty there is no such item.
    if (downList.count == 0 || upList.count == 0) return;
    const int m = call.m;
    // upAt[k] is one past item k's place in the up list, 0 when it has none. The entries set are
    // cleared on every way out, before the work vector goes back to its pool.
    SmartPtrPoolZero<int> upAtPool(&w.GetTools(), rows ? 0 : 1, __FILE__, __LINE__);
    // This relies on upAt being declared after upAtPool: destruction runs in reverse, so the
    // entries are zeroed while the vector is still held. count grows with each entry set, so a
    // throw halfway through the filling loop clears just what was written.
    struct ClearedOnExit {
        int* at;
        const int* idx;
        int count;
        ~ClearedOnExit() {
            for (int t = 0; t < count; ++t) at[idx[t]] = 0;
        }
    } upAt{upAtPool.GetPtr(), upList.idx.GetPtr(), 0};
    for (int t = 0; t < upList.count; ++t) {
        int& place = upAt.at[upAt.idx[t]];
        // A second entry for the same index would overwrite the first one's place, so a duplicate
        // in the up list is treated as an internal error.
        if (place != 0) TVO_THROW(TvoRetPosBug);
        place = t + 1;
        upAt.count = t + 1;
    }
    RowColData& local = rows ? w.GetLocalCons() : w.GetLocalVars();
    const Sol<double>& lp = w.GetSolNodeLp();
    for (int s = 0; s < downList.count; ++s) {
        const int k = downList.idx.GetPtr()[s];
        if (upAt.at[k] == 0) continue;
        const int t = upAt.at[k] - 1;
        const char downKey = downList.key.GetPtr()[s];
        char key = upList.key.GetPtr()[t];
        // A row that is free on one side has no bound common to both. Columns are not skipped
        // here, because their types may still be merged.
        if (rows && (key == TvoBndFr || downKey == TvoBndFr)) continue;
        const int item = rows ? k : m + k;
        if (!rows) {
            const char current = local.GetTypes()[k];
            const char merged = MergeProbeTypes(current, upList.type.GetPtr()[t], downList.type.GetPtr()[s]);
            if (merged != current) {
                w.SetLocalType(item, merged, true, true, true);
                const double x = lp.GetXx()[k];
                // The type change counts as progress only if the LP value breaks it: x = 0.5
                // counts, x = 1 does not, as the LP solution already meets integrality there.
                if (std::fabs(x - std::round(x)) > call.tol) ++d.changeCount;
            }
        }
        double lo = upList.lo.GetPtr()[t];
        double up = upList.up.GetPtr()[t];
        // key, lo and up enter with the up side's values and leave with the union. If the down
        // side implies [0, 3] and the up side [2, 5], only [0, 5] holds in both cases.
        UniteBounds(key, lo, up, downKey, false, downList.lo.GetPtr()[s], downList.up.GetPtr()[s], kUnionTol);
        // Type and bounds are read after the possible type change above, so the comparison works
        // with the merged type.
        const char curType = local.GetTypes()[k];
        const char curKey = local.GetKeys()[k];
        const double curLo = local.GetLos()[k];
        const double curUp = local.GetUps()[k];
        // One improving side is enough. A side the node does not have yet is accepted at once; an
        // existing bound must be beaten by the tightness test.
        const bool better =
            (HasLoBound(key) && (!HasLoBound(curKey) || IsLoBoundTighter(item, curType, curKey, curLo, curUp,
                                                                         lo, kUnionFactor, kUnionTol))) ||
            (HasUpBound(key) && (!HasUpBound(curKey) || IsUpBoundTighter(item, curType, curKey, curLo, curUp,
                                                                         up, kUnionFactor, kUnionTol)));
        if (better && w.UpdateLocalBnd(item, key, lo, up, call.root, true, true, true, true)) ++d.changeCount;
    }
}

// Records what one direction of binary j implies for the listed rows or columns. direction is 0
// for the down side and 1 for the up side, and must match the list passed in.
void ItemProbe::RecordImplicationsOf(int j, const ProbeList& list, bool rows, char direction) {
    const int m = call_.m;
    const RowColData& local = rows ? w_.GetLocalCons() : w_.GetLocalVars();
    for (int t = 0; t < list.count; ++t) {
        const int k = list.idx.GetPtr()[t];
        const int target = rows ? k : m + k;
        const char key = list.key.GetPtr()[t];
        const char curKey = local.GetKeys()[k];
        bool changed = false;
        // A bound the node already has needs no implication, so the listed one must be stronger by
        // more than ptol. With ptol = 1e-6 and a current lower bound of 2, a listed 2.0000005 is
        // ignored and 2.1 is recorded.
        if (HasLoBound(key) &&
            (!HasLoBound(curKey) || local.GetLos()[k] < list.lo.GetPtr()[t] - call_.ptol) &&
            w_.AddImplication(j, direction, TvoBndLo, target, list.lo.GetPtr()[t], &changed, true)) {
            ++d_.implicationCount;
            if (changed) ++d_.changeCount;
        }
        // Reset so that a change reported for the lower bound is not counted again for the upper
        // one.
        changed = false;
        if (HasUpBound(key) &&
            (!HasUpBound(curKey) || list.up.GetPtr()[t] + call_.ptol < local.GetUps()[k]) &&
            w_.AddImplication(j, direction, TvoBndUp, target, list.up.GetPtr()[t], &changed, true)) {
            ++d_.implicationCount;
            if (changed) ++d_.changeCount;
        }
    }
}

void ItemProbe::RecordImplications(int j) {
    const int m = call_.m;
    // Away from the root the derived bounds rest on the branchings above the node, so they are not
    // recorded as implications. The test for a row must precede the type lookup, where j - m would
    // be negative.
    if (!call_.root || j < m || w_.GetLocalVars().GetTypes()[j - m] != TvoVarTypeBin) return;
    RecordImplicationsOf(j, down_.cons, true, 0);
    RecordImplicationsOf(j, up_.cons, true, 1);
    RecordImplicationsOf(j, down_.vars, false, 0);
    RecordImplicationsOf(j, up_.vars, false, 1);
}

HeuristicRet ItemProbe::Run(int j, double x) {
    const auto at = static_cast<std::size_t>(j);
    const long long cutoffs0 = d_.cutoffCount;
    const long long fixings0 = d_.fixingCount;
    // The counters run over all nodes and items, so this item's share is found later as the
    // difference from these values.
    const long long before[5] = {d_.tightenedSides, d_.newSides, d_.newFixings, d_.integerFixings,
                                 d_.implicationCount};
    // x = 2.4 gives 2 and 3. The item has to be fractional: x = 3 would give 2 and 4 and leave out
    // 3 itself, which is why the caller filters by the fractional part first.
    double downValue = std::ceil(x - 1.0 - call_.tol);
    double upValue = std::floor(x + 1.0 + call_.tol);
    // An earlier probe of this round may have moved the item's bounds past its LP value (fixed
    // it, even): each side would then start from crossed bounds, look infeasible and "fix" the
    // item on the other one, off its feasible values.
    const int m = call_.m;
    const RowColData& local = j < m ? w_.GetLocalCons() : w_.GetLocalVars();
    const int p = j < m ? j : j - m;
    const char key = local.GetKeys()[p];
    // For x = 2.4, a lower bound raised to 3 in the meantime exceeds downValue = 2, so the item is
    // left alone. The return comes before any counter is raised, so a skipped item does not count
    // as probed.
    if (key == TvoBndFx || (HasLoBound(key) && local.GetLos()[p] > downValue + call_.ptol) ||
        (HasUpBound(key) && local.GetUps()[p] < upValue - call_.ptol))
        return HeuRetNone;
    // Marks the item as probed at this node, so that a later call at the same node passes over it.
    d_.itemLastNode[at] = call_.nodeId;

    int item = j;
    ProbeBothWays(w_.GetDomainPropagation(), w_.GetLocalCons(), w_.GetLocalVars(), item, downValue, upValue,
                  down_, up_, false, INT_MAX, false);
    // Both directions feed the inference statistics whatever their outcome, and so influence the
    // scores of later calls.
    w_.UpdateInferenceBranch(j, true, down_.counts[0], down_.counts[1], down_.counts[2], down_.counts[3], 1,
                             1, 1, true);
    w_.UpdateInferenceBranch(j, false, up_.counts[0], up_.counts[1], up_.counts[2], up_.counts[3], 1, 1, 1,
                             true);

    const bool downFailed = ProbeFailed(down_.result);
    const bool upFailed = ProbeFailed(up_.result);
    const bool noInformation =
        down_.result == DomainPropRetDualInfeasible || up_.result == DomainPropRetDualInfeasible;
    // Exactly one direction failed. For x = 2.4 with the down side failing, the up side's bounds
    // are applied and the item gets the lower bound 3; with the up side failing it gets the upper
    // bound 2.
    if (!noInformation && downFailed != upFailed) {
        SetSurvivor(downFailed ? up_ : down_);
        if (downFailed) w_.UpdateLocalLoBnd(j, upValue, call_.root, true, true, true);
        if (upFailed) w_.UpdateLocalUpBnd(j, downValue, call_.root, true, true, true);
        ++d_.itemFixings[at];
        ++d_.fixingCount;
        ++d_.changeCount;
    } else if (!noInformation && !downFailed && !upFailed) {
        // Uniting comes before recording, so the implications are compared with bounds that
        // already include what both sides share. What remains to be recorded depends on the
        // direction.
        UniteLists(w_, d_, call_, down_.cons, up_.cons, true);
        UniteLists(w_, d_, call_, down_.vars, up_.vars, false);
        RecordImplications(j);
    }

    ++d_.itemProbes[at];
    ++d_.probeCount;
    if (d_.fixingCount == fixings0 && d_.cutoffCount == cutoffs0) ++d_.fruitlessProbes;
    // These differences include the counts raised through SetSurvivor and the recorded
    // implications, so they must be taken after both branches above.
    d_.itemTightened[at] += d_.tightenedSides - before[0];
    d_.itemNewSides[at] += d_.newSides - before[1];
    d_.itemNewFixings[at] += d_.newFixings - before[2];
    d_.itemIntFixings[at] += d_.integerFixings - before[3];
    d_.itemImplications[at] += d_.implicationCount - before[4];

    if (!(downFailed && upFailed)) return HeuRetNone;
    ++d_.itemCutoffs[at];
    ++d_.cutoffCount;
    // One side reporting a cut-off is enough for HeuRetCutoff; HeuRetInfeasible is returned when
    // neither did. Either result makes the caller stop probing.
    return down_.result == DomainPropRetCutOff || up_.result == DomainPropRetCutOff ? HeuRetCutoff
                                                                                    : HeuRetInfeasible;
}

// Restores the propagation's work limit however the probing ends.
class WorkLimitGuard {
public:
    // The limit is read at construction, so the guard must be created before the new limit is set.
    explicit WorkLimitGuard(DomainPropagation& p) : p_(p), saved_(p.GetWorkLimit()) {}
    WorkLimitGuard(const WorkLimitGuard&) = delete;
    WorkLimitGuard& operator=(const WorkLimitGuard&) = delete;
    ~WorkLimitGuard() { p_.SetWorkLimit(saved_); }

private:
    DomainPropagation& p_;
    long long saved_;
};

}  // namespace

// Scores the fractional items, puts the front group ahead of the back group with each sorted by
// falling score, and probes from the start of that list until the count is used up, time runs out
// or an item fails both ways.
void TightFractionalProbe(TreeWorker& worker, TightFractionalData& data, const TightProbeCall& call,
                          HeuristicRet& result) {
    TVO_TRY {
        data.skippedNodes = 0;
        const TvoVector<int>& items = worker.GetFracVars();
        const TvoVector<double>& fractions = worker.GetFracValues();
        const int k = static_cast<int>(items.size());
        if (k == 0) return;

        DomainPropagation& prop = worker.GetDomainPropagation();
        const WorkLimitGuard restoreLimit(prop);
        const long long nz = worker.GetLpMatrixByCol().ApiGetNz();
        prop.SetWorkLimit(std::max(3 * nz, 15LL * (worker.GetNumConsLp() + worker.GetNumVarsLp())));

        const ScoreBase base = MakeScoreBase(worker, data, call);
        TvoVector<IdxPair<double>>& cand = data.candidates;
        cand.assign(static_cast<std::size_t>(k), IdxPair<double>{0, 0.0});
        int front = 0;
        int backStart = k;
        for (int i = 0; i < k; ++i) {
            const int j = items[static_cast<std::size_t>(i)];
            const double f = fractions[static_cast<std::size_t>(i)];
            // Values within 1e-4 of an integer are passed over: fractions 0.00005 and 0.99995 are
            // skipped, 0.3 is kept. The negated comparison also skips a NaN.
            if (!(std::fabs(std::min(f, 1.0 - f)) > 1e-4)) continue;
            if (data.itemLastNode[static_cast<std::size_t>(j)] == call.nodeId) continue;
            double score = 0.0;
            const Group g = ScoreItem(worker, data, base, j, score);
            // Front items fill the array from the start and back items from the end. They cannot
            // collide, since each of the k items takes at most one place. With k = 10, 3 front and
            // 4 back items, places 6 to 9 are later moved to 3 to 6, closing the gap left by
            // skipped items.
            if (g == Group::Front)
                cand[static_cast<std::size_t>(front++)] = {i, score};
            else if (g == Group::Back)
                cand[static_cast<std::size_t>(--backStart)] = {i, score};
        }
        const int back = k - backStart;
        std::sort(cand.begin(), cand.begin() + front, IdxPairCmpDesc);
        std::sort(cand.begin() + backStart, cand.end(), IdxPairCmpDesc);
        std::move(cand.begin() + backStart, cand.end(), cand.begin() + front);
        const int chosen = TightProbeCount(call, front, back, base.firstRun);

        if (chosen > 0) {
            // The reference values for the throttle are renewed only when something is to be
            // probed, so a call without candidates does not block later ones at this node.
            data.nodeLpsAtLastProbing = call.nodeLps;
            data.simIterAtLastProbing = call.simIter;
            data.lastProbingNode = call.nodeId;
        }
        const Sol<double>& lp = worker.GetSolNodeLp();
        ItemProbe probe(worker, data, call);
        for (int c = 0; c < chosen; ++c) {
            // One probe propagates both ways through the whole matrix: on a large model the
            // chosen ones together can outlast the time limit.
            if (worker.TimeLimitReached()) {
                // The time limit replaces the result so far; bounds already tightened by earlier
                // probes stay in place.
                result = HeuRetTimeLimit;
                return;
            }
            // The candidates store positions in the fractional list, not item numbers, so the
            // position has to be translated first.
            const int j = items[static_cast<std::size_t>(cand[static_cast<std::size_t>(c)].idx)];
            const double x = j < call.m ? lp.GetXs()[j] : lp.GetXx()[j - call.m];
            const HeuristicRet r = probe.Run(j, x);
            if (r != HeuRetNone) {
                result = r;
                return;
            }
        }
        if (result == HeuRetNone && data.changeCount > call.changeCountAtEntry) result = HeuRetTightened;
    }
    TVO_CATCH
}

}  // namespace tvo

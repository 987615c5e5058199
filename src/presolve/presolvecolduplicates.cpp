// Parallel columns of the reduced problem: merged, dominated or unbounded pairs.
#include <cmath>
#include <type_traits>

#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "presolve/internpresolve.h"
#include "presolve/presolveduplicates.h"
#include "presolve/presolvenested.h"
#include "presolve/presolvescale.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Serves two tests: how closely the costs must match for a merge, and how close |t| must be to 1
// for integer columns.
constexpr double kExact = 1e-12;
// The limits apply to 1/|t| with both ends excluded, so |t| must lie between 1e-7 and 1e5.
constexpr double kMinRatio = 1e-5;
constexpr double kMaxRatio = 1e7;
// Stored as the bound value on a side where the merged key says there is no bound.
constexpr double kInf = 1e30;

bool IsIntOrSemiInt(char type) {
    return type == TvoVarTypeInt || type == TvoVarTypeSemiInt;
}

}  // namespace

PresolveColumnDuplicates::~PresolveColumnDuplicates() {
    FreeArrays();
}

// Runs from the destructor, so exceptions stop here. A pointer is cleared even if its release
// failed, so a second call does not release it again. Presolve also calls this first, which drops
// the groups of an earlier run.
void PresolveColumnDuplicates::FreeArrays() noexcept {
    if (tools == nullptr) return;
    auto drop = [&](auto*& ptr) {
        if (ptr == nullptr) return;
        try {
            tools->GetMem()->GetMemAlloc().DeAlloc(ptr, __FILE__, __LINE__, MemStatPresolve);
        } catch (...) {
        }
        ptr = nullptr;
    };
    drop(groupStart);
    drop(members);
    drop(factors);
    numGroups = 0;
}

// Collects the columns and rows that still have entries, has the matrix group the parallel
// columns, then tests pairs inside a group. A pair with matching costs goes to TryMerge, one with
// clearly different costs to TryDominance. Both can change the problem and its status, so counts,
// keys and status are read again as the loops go on.
void PresolveColumnDuplicates::Presolve(PresolveStats& stats, PresolveWorkWrapper& work) {
    TVO_TRY {
        FreeArrays();
        tools = work.tools_;
        InternPresolve& pre = *work.presolve_;
        const int m = *work.numCons_;
        const int n = *work.numVars_;
        SmartPtr<int> colList(tools, MemStatPresolve);
        SmartPtr<int> rowList(tools, MemStatPresolve);
        colList.AllocPtr(static_cast<unsigned long>(n), __FILE__, __LINE__);
        rowList.AllocPtr(static_cast<unsigned long>(m), __FILE__, __LINE__);
        int numCols = 0, numRows = 0;
        for (int j = 0; j < n; ++j)
            if (work.varsCount_[j] > 0) colList.GetPtr()[numCols++] = j;
        for (int i = 0; i < m; ++i)
            if (work.consCount_[i] > 0) rowList.GetPtr()[numRows++] = i;

        if (numCols > 0) {
            // Filled by the search up to what it reports before anything reads them: not cleared.
            auto alloc = [&](auto*& ptr, long long count) {
                using T = std::remove_pointer_t<std::remove_reference_t<decltype(ptr)>>;
                ptr = tools->GetMem()->GetMemAlloc().AllocCWay<T>(static_cast<unsigned long>(count), __FILE__,
                                                                  __LINE__, MemStatPresolve);
            };
            // One entry more than there are columns, since the end of group g is read from
            // groupStart[g + 1].
            alloc(groupStart, numCols + 1);
            alloc(members, numCols);
            alloc(factors, numCols);
            work.matrix_->ApiFindDuplicateVec(numCols, colList.GetPtr(), numRows, rowList.GetPtr(), numGroups,
                                              groupStart, members, factors);
        }

        const RowColData& vars = *work.varsData_;
        const double td = work.tolDual_;
        for (int g = 0; g < numGroups && pre.IsUndecided(); ++g) {
            for (int a = groupStart[g]; a < groupStart[g + 1]; ++a) {
                if (!pre.IsUndecided()) break;
                const int p = members[a];
                // A fixed member is left alone: it has nothing to merge or fix.
                if (work.varsCount_[p] == 0 || vars.GetKeys()[p] == TvoBndFx) continue;
                // Both orders of a pair are visited, because the dominance test treats p and o
                // differently: o must be open on one side and p is the one that gets fixed.
                for (int b = groupStart[g]; b < groupStart[g + 1]; ++b) {
                    const int o = members[b];
                    if (o == p || work.varsCount_[o] <= 0 || vars.GetKeys()[o] == TvoBndFx) continue;
                    // Gives the t for which column p is t times column o. Factors of 0.5 for p and
                    // 1 for o give t = 2.
                    const double t = factors[b] / factors[a];
                    const double inv = 1 / std::fabs(t);
                    // Written as a negated range test so that a NaN ratio is skipped too.
                    if (!(inv > kMinRatio && inv < kMaxRatio)) continue;
                    const double d = std::fabs(vars.GetObj()[p] - t * vars.GetObj()[o]);
                    bool done;
                    // Costs that differ by more than kExact but by at most ten dual tolerances are
                    // too far apart to merge and too close to rank, so the pair is left as it is.
                    if (d < kExact)
                        done = TryMerge(p, o, t, stats, work);
                    else if (d <= 10 * td)
                        done = false;
                    else
                        done = TryDominance(p, o, t, stats, work);
                    // Either p is gone or the status is decided, so no further partner is tried
                    // for p.
                    if (done) break;
                }
            }
        }
        work.ForEachSol([&](Sol<double>& s) { PresolveSol(s, work); });
        pre.CountAction(ActColumnDuplicates);
    }
    TVO_CATCH
}

// Replaces o by x_o + t * x_p and removes p. A false return comes only from the type tests, before
// anything is written.
bool PresolveColumnDuplicates::TryMerge(int p, int o, double t, PresolveStats& stats,
                                        PresolveWorkWrapper& work) {
    InternPresolve& pre = *work.presolve_;
    RowColData& vars = *work.varsData_;
    const char tp = vars.GetTypes()[p], to = vars.GetTypes()[o];
    // The sum of two binaries can reach 2, so it would no longer be binary.
    if (tp == TvoVarTypeBin || to == TvoVarTypeBin) return false;
    if (IsIntOrSemiInt(tp) != IsIntOrSemiInt(to)) return false;
    // With t = 0.5 the sum of two integer columns could be fractional. A ratio of 1 or -1 keeps it
    // integral.
    if (IsIntOrSemiInt(tp) && std::fabs(std::fabs(t) - 1) > kExact) return false;

    // Copied now because the merge action overwrites p's key and bounds, while the sums and
    // statistics below still need the old ones.
    const char pKey = vars.GetKeys()[p], oKey = vars.GetKeys()[o];
    const double pLo = vars.GetLos()[p], pUp = vars.GetUps()[p];
    const double oLo = vars.GetLos()[o], oUp = vars.GetUps()[o];
    // The merged column has a bound only if both columns supply one. A negative t swaps p's sides:
    // with t = -2, o in [1, 5] and p in [0, 3], lo = 1 - 2 * 3 = -5 and up = 5 - 2 * 0 = 5.
    const bool hasLo = HasLoBound(oKey) && (t > 0 ? HasLoBound(pKey) : HasUpBound(pKey));
    const bool hasUp = HasUpBound(oKey) && (t > 0 ? HasUpBound(pKey) : HasLoBound(pKey));
    const double lo = hasLo ? oLo + t * (t > 0 ? pLo : pUp) : -kInf;
    const double up = hasUp ? oUp + t * (t > 0 ? pUp : pLo) : kInf;
    const char key = hasLo ? (hasUp ? TvoBndRa : TvoBndLo) : (hasUp ? TvoBndUp : TvoBndFr);

    if (key != oKey) work.UpdateBoundStatsVar(o, oKey, key, stats, false, 0, 0);
    if (key != oKey || !(lo == oLo) || !(up == oUp))
        pre.UpdatePrimalImpliedSums(o, oKey, key, work, 0, oLo, oUp, lo, up, nullptr, nullptr);
    // Must run before the merged key and bounds are written to o, since the action saves o's
    // current ones for postsolve.
    RunAndPush<PresolveColumnDupElim>(pre,
                                      [&](PresolveColumnDupElim& a) { a.Presolve(p, o, t, stats, work); });
    work.UpdateCountVar(p, 0, stats);
    vars.SetKeyI(o, key);
    vars.SetLoI(o, lo);
    vars.SetUpI(o, up);
    const int m = *work.numCons_;
    DropScaledFromLogics(pre, m + p, tp == TvoVarTypeBin, false);
    DropScaledFromLogics(pre, m + o, to == TvoVarTypeBin, false);

    // The merged width is o's width plus |t| times p's width, so it can be negative only if one of
    // the two ranges was already crossed.
    if (key == TvoBndRa && lo > up + work.tolPrim_) {
        pre.status_ = pre.isMip_ ? TvoSolStatIntInf : TvoSolStatPrimInf;
        return true;
    }
    // A range narrower than the bound tolerance leaves o no room, so it is fixed at once.
    if (pre.IsUndecided() && key == TvoBndRa && up - lo < work.tolBound_)
        RunAndPush<PresolveFixVariable>(pre, [&](PresolveFixVariable& a) {
            a.Presolve(o, stats, work, true, true, key, lo, up, true, true, false);
        });
    // p leaves the activity sums and the row counts.
    pre.UpdatePrimalImpliedSums(p, pKey, TvoBndFx, work, 0, pLo, pUp, 0, 0, nullptr, nullptr);
    work.UpdateBoundStatsVar(p, pKey, TvoBndFx, stats, false, 0, 0);
    const Matrix& mc = *work.matrix_;
    for (int k = 0; k < mc.GetVecLen(p); ++k) {
        // Rows with a count of zero have already left the problem and must not be counted down
        // further.
        const int i = mc.GetVecIdx(p)[k];
        if (work.consCount_[i] > 0) work.UpdateCountCon(i, work.consCount_[i] - 1, stats, false);
    }
    return true;
}

// Shifts value from p to o while x_o + t * x_p stays constant, so no row notices. This needs an o
// that is open in the direction it moves, with a cost that does not rise that way.
bool PresolveColumnDuplicates::TryDominance(int p, int o, double t, PresolveStats& stats,
                                            PresolveWorkWrapper& work) {
    InternPresolve& pre = *work.presolve_;
    const RowColData& vars = *work.varsData_;
    const bool pInt = IsIntegerType(vars.GetTypes()[p]), oInt = IsIntegerType(vars.GetTypes()[o]);
    if (pInt != oInt) return false;
    // For integer columns a unit step of p must be matched by a whole step of o.
    if (pInt && std::fabs(std::fabs(t) - 1) > kExact) return false;
    const char oKey = vars.GetKeys()[o];
    const double co = vars.GetObj()[o];
    const bool up = oKey == TvoBndLo && co <= 0;
    const bool down = (oKey == TvoBndUp || oKey == TvoBndFr) && co >= 0;
    if (!up && !down) return false;
    const double D = t * co - vars.GetObj()[p];
    // p moves against o: towards its lower bound when o rises with t > 0 or falls with t < 0.
    const bool toLower = up == (t > 0);
    // Cost change per unit that p moves, so a negative value is an improvement. With t = 2, a cost
    // of 1 on p and -1 on an o that may rise, D = -3: lowering p by 1 and raising o by 2 changes
    // the cost by -1 - 2 = -3.
    const double gain = toLower ? D : -D;
    const char pKey = vars.GetKeys()[p];
    const bool hasBound = toLower ? HasLoBound(pKey) : HasUpBound(pKey);
    // The caller sends only pairs whose costs differ by at least kExact, so passing this test
    // means gain is negative and p belongs at its bound.
    if (gain < kExact && hasBound) {
        RunAndPush<PresolveFixVariable>(pre, [&](PresolveFixVariable& a) {
            a.Presolve(p, stats, work, true, true, pKey, vars.GetLos()[p], vars.GetUps()[p], toLower, false,
                       false);
        });
        if (vars.GetKeys()[p] != TvoBndFx) TVO_THROW(TvoRetPosBug);
        return true;
    }
    // Nothing stops p or o while the cost keeps falling, so the problem has no finite optimum.
    // Whether it has a feasible point is not known here, and the integer status covers both
    // outcomes.
    if (gain < -work.tolDual_ && !hasBound) {
        pre.status_ = pre.isMip_ ? TvoSolStatIntUnBndInf : TvoSolStatDualInf;
        return true;
    }
    return false;
}

// No value is written here. In a merge, PresolveColumnDupElim has already moved the values itself.
void PresolveColumnDuplicates::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work) {
    (void)work;
    sol.ModifyKs();
    sol.ModifyXs();
    sol.ModifyXx();
    sol.ModifyKx();
}

}  // namespace tvo

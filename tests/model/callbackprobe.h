// An optimize callback that, at every call, offers every callback query refused arguments (indices
// -2, -1, m + n, m + n + 2, keys -1 and 6, NaN bounds, null arrays) and checks the code of each,
// then calls every reading query with valid arguments. It changes nothing of the search, so a run
// with it ends where a run without it does. Workers on several threads may call it at once: one
// call at a time probes (the scratch model is shared).
#ifndef TVO_TESTS_MODEL_CALLBACKPROBE_H
#define TVO_TESTS_MODEL_CALLBACKPROBE_H

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tarvo.h"

namespace tvo {

// Runs a full round of callback queries at each call and compares every checked return code with
// the one that fits the place. Call locks, then hands over to Probe, which first finds out from
// two queries whether a tree worker and a branching list stand behind the handle. Those two
// answers select the expected codes for the rest of the round. Mismatches are collected as text in
// failures instead of stopping the search, so the host reads the public fields once the run is
// over.
class CallbackProbe {
public:
    // scratch: a model of the host's (with an environment) that takes the node-problem copies.
    explicit CallbackProbe(TvoModel scratch) : scratch_(scratch) {}

    // user must be the CallbackProbe itself, passed when the callback is registered. The return is
    // 0 whatever the checks found, so a mismatch shows only in failures.
    static int Call(TvoWhere where, void* handle, void* user) {
        auto* self = static_cast<CallbackProbe*>(user);
        const std::lock_guard<std::mutex> lock(self->mutex_);
        self->Probe(where, handle);
        return 0;
    }

    // Filled under the lock that Call takes, but open to the host without one: read these four
    // fields after the optimization has ended.
    std::vector<std::string> failures;
    std::set<int> wheres;
    // This flag and the next only ever turn true. They let a test assert that the worker and
    // branching checks were really reached, since a run without them could also end with no
    // failures.
    bool sawWorker = false;
    bool sawBranch = false;

private:
    // Compares one return code (or count) with the expected one and records a mismatch together
    // with the place it occurred.
    void Expect(int got, int want, const char* what, TvoWhere where) {
        if (got == want) return;
        std::ostringstream os;
        os << what << " at " << where << ": " << got << " instead of " << want;
        // At most 50 messages are kept, because the same mismatch can recur at every node. A size
        // of 50 therefore means 50 or more.
        if (failures.size() < 50) failures.push_back(os.str());
    }

    void Probe(TvoWhere where, void* h) {
        wheres.insert(where);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Sizes of the whole problem (selector 0) and of the current LP (selector 1). They can
        // differ, and both kinds of query write into the same buffers below.
        int m = 0, n = 0, mLp = 0, nLp = 0;
        Expect(TvoCallbackGetCons(h, 0, &m), 0, "GetCons", where);
        Expect(TvoCallbackGetVars(h, 0, &n), 0, "GetVars", where);
        Expect(TvoCallbackGetCons(h, 1, &mLp), 0, "GetCons lp", where);
        Expect(TvoCallbackGetVars(h, 1, &nLp), 0, "GetVars lp", where);
        // One more than the larger size, so a buffer fits either form and its data() is not null
        // even for an empty problem. With m = 3 and mLp = 5 there are 6 row entries; with both 0
        // there is still 1.
        const std::size_t rows = static_cast<std::size_t>(std::max(m, mLp)) + 1;
        const std::size_t cols = static_cast<std::size_t>(std::max(n, nLp)) + 1;
        // Holds bounds of constraints or of variables, whichever a query returns, hence the sum of
        // both sizes.
        std::vector<TvoBoundKey> keys(rows + cols);
        std::vector<TvoStatusKey> ks(rows), kx(cols);
        std::vector<double> xs(rows), y(rows), xx(cols), rc(cols), lo(rows + cols), up(rows + cols);
        std::vector<int> perm(rows + cols), idx(cols);
        // 53 is TvoRetUserMisplacedCallback. Any other answer, an error included, counts as having
        // a worker, and a wrong code then surfaces in the later checks.
        const bool worker = TvoCallbackGetLocalBoundsVars(h, keys.data(), lo.data(), up.data()) != 53;
        int count = 0;
        // Found separately from worker, since the branching list has its own condition for being
        // available.
        const bool branch = TvoCallbackGetBranchList(h, &count, idx.data(), rc.data()) != 53;
        sawWorker = sawWorker || worker;
        sawBranch = sawBranch || branch;
        // Expected code of a query that needs a worker: the given code with one, the misplaced
        // code without. So misplaced(0) means success in a worker and refusal elsewhere, and a bad
        // argument outside a worker must still give the misplaced code.
        auto misplaced = [&](int code) { return worker ? code : TvoRetUserMisplacedCallback; };

        // ---- refused arguments ----
        const int bad[] = {-2, -1, m + n, m + n + 2};
        // Two indices below the range and two from its end on. With m = 2 and n = 3 they are -2,
        // -1, 5 and 7, and the sign alone decides the expected code.
        for (int k : bad) {
            const int code = k < 0 ? TvoRetIndexSmall : TvoRetIndexLarge;
            int i = 0;
            long long ll = 0;
            double d = 0;
            // Indices of the enumerations: m + n may fall inside one, so only the ends are sure.
            Expect(TvoCallbackGetIntInfo(h, static_cast<TvoInfoInt>(k < 0 ? k : TvoInfoIntEnd + k), &i), code,
                   "GetIntInfo", where);
            // The upper cases are shifted by the end of the enumeration: with k = 5 the item is
            // TvoInfoIntEnd + 5, which is out of range whatever the problem size.
            Expect(TvoCallbackGetIntInfo64(h, static_cast<TvoInfoInt>(k < 0 ? k : TvoInfoIntEnd + k), &ll),
                   code, "GetIntInfo64", where);
            Expect(TvoCallbackGetDbInfo(h, static_cast<TvoInfoDb>(k < 0 ? k : TvoInfoDbEnd + k), &d), code,
                   "GetDbInfo", where);
            Expect(TvoCallbackSetIntParam(h, static_cast<TvoParamInt>(k < 0 ? k : TvoPrmIntEnd + k), 1), code,
                   "SetIntParam", where);
            Expect(TvoCallbackSetDbParam(h, static_cast<TvoParamDb>(k < 0 ? k : TvoPrmDbEnd + k), 1.0), code,
                   "SetDbParam", where);
            // Item families: k is outside both the constraints and the variables.
            Expect(TvoCallbackSetGlobalBoundsVarsI(h, k, TvoBndUp, 0, 1), misplaced(code), "SetGlobalVars",
                   where);
            Expect(TvoCallbackSetLocalBoundsVarsI(h, k, TvoBndUp, 0, 1), misplaced(code), "SetLocalVars",
                   where);
            Expect(TvoCallbackSetGlobalBoundsConsI(h, k, TvoBndUp, 0, 1), misplaced(code), "SetGlobalCons",
                   where);
            Expect(TvoCallbackSetLocalBoundsConsI(h, k, TvoBndUp, 0, 1), misplaced(code), "SetLocalCons",
                   where);
            int cutIdx[] = {k};
            double cutVal[] = {1.0};
            // Outside a worker the call is expected to return 0 even with a bad index, unlike the
            // bound setters above, which report the misplaced code.
            Expect(TvoCallbackAddCut(h, 1, 0, TvoBndUp, 1, cutIdx, 0, 1, cutVal), worker ? code : 0, "AddCut",
                   where);
            // Depends on branch, not on worker: a worker without a branching list must refuse with
            // the misplaced code.
            Expect(TvoCallbackSetBranchVar(h, k), branch ? code : TvoRetUserMisplacedCallback, "SetBranchVar",
                   where);
            int inFirst = 0, active = 0, nz = 0;
            unsigned long long id = 0;
            TvoBoundKey key = TvoBndFr;
            double cl = 0, cu = 0;
            int cuts = 0;
            // The pool has its own length, so it is read just before the test. The index cuts + k
            // - (m + n) turns m + n into cuts, the first index past the pool, and m + n + 2 into
            // cuts + 2.
            TvoCallbackGetNumPoolCuts(h, &cuts);
            Expect(TvoCallbackGetCut(h, k < 0 ? k : cuts + k - (m + n), &inFirst, &active, &id, &key, &cl,
                                     &cu, &nz, perm.data(), xx.data()),
                   misplaced(code), "GetCut", where);
        }
        // Both ends just outside the key range are cast to the bound key type here and to the
        // status key type further down.
        for (int key : {-1, 6}) {
            const int code = key < 0 ? TvoRetIndexSmall : TvoRetIndexLarge;
            const TvoBoundKey k = static_cast<TvoBoundKey>(key);
            // Index 0 must exist, or the call would have a bad index as well as a bad key and the
            // expected code would be ambiguous. The guards on m and n below serve the same end.
            if (n > 0) {
                Expect(TvoCallbackSetLocalBoundsVarsI(h, 0, k, 0, 1), misplaced(code), "SetLocalVars key",
                       where);
                Expect(TvoCallbackSetGlobalBoundsVarsI(h, 0, k, 0, 1), misplaced(code), "SetGlobalVars key",
                       where);
            }
            if (m > 0)
                Expect(TvoCallbackSetLocalBoundsConsI(h, 0, k, 0, 1), misplaced(code), "SetLocalCons key",
                       where);
            int cutIdx[] = {0};
            double cutVal[] = {1.0};
            // No misplaced() here: a bad key, a NaN bound, a negative length and a null index
            // array are expected to be refused by AddCut everywhere, whereas the bad index above
            // is refused only in a worker.
            Expect(TvoCallbackAddCut(h, 0, 0, k, 1, cutIdx, 0, 1, cutVal), code, "AddCut key", where);
            // Needs at least one row or column in the LP to carry the bad status.
            if (worker && mLp + nLp > 0) {
                int lmLp = 0, lnLp = 0;
                TvoCallbackGetCons(h, 1, &lmLp);
                TvoCallbackGetVars(h, 1, &lnLp);
                // All statuses are valid except the first one, which sits in the rows if there are
                // any and otherwise in the columns. The refusal can thus come only from that
                // entry.
                std::vector<TvoStatusKey> sks(static_cast<std::size_t>(lmLp) + 1, TvoStaBa),
                    skx(static_cast<std::size_t>(lnLp) + 1, TvoStaBa);
                (lmLp > 0 ? sks[0] : skx[0]) = static_cast<TvoStatusKey>(key);
                Expect(TvoCallbackSetSolNodeLp(h, 1, sks.data(), xs.data(), y.data(), skx.data(), xx.data(),
                                               rc.data()),
                       code, "SetSolNodeLp key", where);
            }
        }
        if (n > 0) {
            Expect(TvoCallbackSetLocalBoundsVarsI(h, 0, TvoBndLo, nan, 0), misplaced(TvoRetNan), "NaN lo",
                   where);
            Expect(TvoCallbackSetGlobalBoundsVarsI(h, 0, TvoBndUp, 0, nan), misplaced(TvoRetNan), "NaN up",
                   where);
        }
        if (m > 0)
            Expect(TvoCallbackSetGlobalBoundsConsI(h, 0, TvoBndRa, nan, 1), misplaced(TvoRetNan), "NaN cons",
                   where);
        int cutIdx[] = {0};
        double cutVal[] = {1.0};
        Expect(TvoCallbackAddCut(h, 1, 0, TvoBndLo, 1, cutIdx, nan, 0, cutVal), TvoRetNan, "AddCut NaN",
               where);
        // A length of -1 counts as an index that is too small.
        Expect(TvoCallbackAddCut(h, 1, 0, TvoBndLo, -1, cutIdx, 0, 0, cutVal), TvoRetIndexSmall, "AddCut nz",
               where);
        // The null index array is refused even though the length is 0, unlike the solution arrays
        // below, where null is accepted for an empty problem.
        Expect(TvoCallbackAddCut(h, 1, 0, TvoBndLo, 0, nullptr, 0, 0, cutVal), TvoRetNullPtr, "AddCut null",
               where);
        // Null outputs and arrays.
        const int nullArrays = worker && m + n > 0 ? TvoRetNullPtr : misplaced(0);
        Expect(TvoCallbackGetEnv(h, nullptr), TvoRetNullPtr, "GetEnv null", where);
        Expect(TvoCallbackGetIntInfo(h, TvoInfoIntMipNodes, nullptr), TvoRetNullPtr, "GetIntInfo null",
               where);
        Expect(TvoCallbackGetCons(h, 0, nullptr), TvoRetNullPtr, "GetCons null", where);
        Expect(TvoCallbackGetSolPoolSize(h, nullptr), TvoRetNullPtr, "GetSolPoolSize null", where);
        // The null output is expected to be reported whether or not the pool has an entry 0, so
        // the pointer is checked before the index.
        Expect(TvoCallbackGetSolPoolObj(h, 0, nullptr), TvoRetNullPtr, "GetSolPoolObj null", where);
        Expect(TvoCallbackGetSolPool(h, 1, nullptr, xs.data(), xx.data()), TvoRetNullPtr, "GetSolPool null",
               where);
        // Outside a worker the expected code is 0 and not the misplaced one, so misplaced() cannot
        // be used.
        Expect(TvoCallbackAppendSolPool(h, 0, nullptr, nullptr), worker && m + n > 0 ? TvoRetNullPtr : 0,
               "AppendSolPool null", where);
        Expect(TvoCallbackGetSolNodeLp(h, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
               nullArrays, "GetSolNodeLp null", where);
        Expect(TvoCallbackSetSolNodeLp(h, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
               nullArrays, "SetSolNodeLp null", where);
        Expect(TvoCallbackGetSolRootLp(h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), nullArrays,
               "GetSolRootLp null", where);
        // Only the arrays of the queried family matter, so the condition is n > 0 here, m > 0 for
        // the constraints below and mLp > 0 for the row permutation.
        Expect(TvoCallbackGetGlobalBoundsVars(h, nullptr, lo.data(), up.data()),
               worker && n > 0 ? TvoRetNullPtr : misplaced(0), "GetGlobalBoundsVars null", where);
        Expect(TvoCallbackGetLocalBoundsCons(h, keys.data(), nullptr, up.data()),
               worker && m > 0 ? TvoRetNullPtr : misplaced(0), "GetLocalBoundsCons null", where);
        // A null output model gives the null code even outside a worker, so the pointer is checked
        // ahead of the place. The same holds for the root LP and the branching list.
        Expect(TvoCallbackGetNodeLp(h, 1, nullptr), TvoRetNullPtr, "GetNodeLp null", where);
        Expect(TvoCallbackGetRootLp(h, nullptr), TvoRetNullPtr, "GetRootLp null", where);
        Expect(TvoCallbackGetNodeLpPermCons(h, nullptr), worker && mLp > 0 ? TvoRetNullPtr : misplaced(0),
               "GetNodeLpPermCons null", where);
        Expect(TvoCallbackGetNumPoolCuts(h, nullptr), TvoRetNullPtr, "GetNumPoolCuts null", where);
        Expect(TvoCallbackGetNumLpCuts(h, nullptr), TvoRetNullPtr, "GetNumLpCuts null", where);
        Expect(TvoCallbackGetBranchList(h, &count, nullptr, rc.data()), TvoRetNullPtr, "GetBranchList null",
               where);

        // ---- valid reads ----
        TvoEnv env = nullptr;
        Expect(TvoCallbackGetEnv(h, &env), 0, "GetEnv", where);
        // Walks the items from 0 up to the end marker, which is itself excluded. Each must be
        // readable at every place, not only in a worker.
        for (int item = 0; item < TvoInfoIntEnd; ++item) {
            long long ll = 0;
            Expect(TvoCallbackGetIntInfo64(h, static_cast<TvoInfoInt>(item), &ll), 0, "GetIntInfo64 valid",
                   where);
        }
        for (int item = 0; item < TvoInfoDbEnd; ++item) {
            double d = 0;
            Expect(TvoCallbackGetDbInfo(h, static_cast<TvoInfoDb>(item), &d), 0, "GetDbInfo valid", where);
        }
        int size = 0;
        Expect(TvoCallbackGetSolPoolSize(h, &size), 0, "GetSolPoolSize", where);
        for (int k = 0; k < size; ++k) {
            double d = 0;
            Expect(TvoCallbackGetSolPoolObj(h, k, &d), 0, "GetSolPoolObj", where);
        }
        if (worker) {
            // Room for all size solutions at once, each with m constraint and n variable values.
            // The extra entry keeps data() non-null for an empty pool.
            std::vector<double> pxs(static_cast<std::size_t>(m * size) + 1),
                pxx(static_cast<std::size_t>(n * size) + 1);
            int got = 0;
            Expect(TvoCallbackGetSolPool(h, size, &got, pxs.data(), pxx.data()), 0, "GetSolPool", where);
            Expect(got, size, "GetSolPool count", where);
        }
        // The index size is one past the last solution. In a worker this gives TvoRetPosBug, not
        // the usual index code; elsewhere it is misplaced, although valid indices succeed in the
        // loop above at any place.
        Expect(TvoCallbackGetSolPoolObj(h, size, &xs[0]), worker ? TvoRetPosBug : TvoRetUserMisplacedCallback,
               "GetSolPoolObj past the pool", where);
        for (int lp = 0; lp <= 1; ++lp)
            Expect(TvoCallbackGetSolNodeLp(h, lp, ks.data(), xs.data(), y.data(), kx.data(), xx.data(),
                                           rc.data()),
                   misplaced(0), "GetSolNodeLp", where);
        Expect(TvoCallbackGetSolRootLp(h, ks.data(), xs.data(), y.data(), kx.data(), xx.data(), rc.data()),
               misplaced(0), "GetSolRootLp", where);
        Expect(TvoCallbackGetGlobalBoundsCons(h, keys.data(), lo.data(), up.data()), misplaced(0),
               "GlobalCons", where);
        Expect(TvoCallbackGetLocalBoundsCons(h, keys.data(), lo.data(), up.data()), misplaced(0), "LocalCons",
               where);
        Expect(TvoCallbackGetGlobalBoundsVars(h, keys.data(), lo.data(), up.data()), misplaced(0),
               "GlobalVars", where);
        Expect(TvoCallbackGetNodeLpPermCons(h, perm.data()), misplaced(0), "PermCons", where);
        Expect(TvoCallbackGetNodeLpPermVars(h, perm.data()), misplaced(0), "PermVars", where);
        // The scratch model is the target of this copy and the two that follow, which is why
        // concurrent calls must not probe at once.
        Expect(TvoCallbackGetNodeLp(h, 1, scratch_), misplaced(0), "GetNodeLp", where);
        Expect(TvoCallbackGetNodeLp(h, 0, scratch_), misplaced(0), "GetNodeLp problem", where);
        Expect(TvoCallbackGetRootLp(h, scratch_), misplaced(0), "GetRootLp", where);
        int cuts = 0, lpCuts = 0;
        Expect(TvoCallbackGetNumPoolCuts(h, &cuts), 0, "GetNumPoolCuts", where);
        Expect(TvoCallbackGetNumLpCuts(h, &lpCuts), 0, "GetNumLpCuts", where);
        for (int k = 0; k < cuts; ++k) {
            int inFirst = 0, active = 0, nz = 0;
            unsigned long long id = 0;
            TvoBoundKey key = TvoBndFr;
            double cl = 0, cu = 0;
            Expect(
                TvoCallbackGetCut(h, k, &inFirst, &active, &id, &key, &cl, &cu, &nz, perm.data(), xx.data()),
                0, "GetCut", where);
        }
        // Skipped without a list, as the query would return the misplaced code that set branch to
        // false.
        if (branch) {
            std::vector<double> scores(cols);
            Expect(TvoCallbackGetBranchList(h, &count, idx.data(), scores.data()), 0, "GetBranchList", where);
        }
    }

    TvoModel scratch_;
    // Held for a whole Probe call; it covers the scratch model as well as the result fields.
    std::mutex mutex_;
};

}  // namespace tvo

#endif  // TVO_TESTS_MODEL_CALLBACKPROBE_H

// The implied bound round and its generator.
#include "cuts/implied.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>

#include "cuts/cutround.h"
#include "cuts/cuts.h"
#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "mip/logics.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "tools/helperbounds.h"
#include "tools/param.h"

namespace tvo {

namespace {

// The four implication lists, in the order they are processed.
enum ImpliedKind { ImpliedLoLo = 0, ImpliedLoUp, ImpliedUpLo, ImpliedUpUp, ImpliedKinds };

// Links fractional binaries with the bounds they imply on columns and rows, as cuts or as bound
// changes. For such a binary the code fetches four implication lists, tests the implied values
// against the targets' present bounds and builds a linear inequality from the two. A first pass
// propagates column candidates and collects violations, which set a threshold; a second pass adds
// the column candidates above it and the violated row candidates as cuts and propagates the
// others. The round runs this on the global data first, then on the local data.
bool ImpliesLower(int kind) {
    return kind == ImpliedLoLo || kind == ImpliedUpLo;
}

// The literal and the returned items share one index space: rows below numCons, columns from
// numCons on. The default case stands for ImpliedUpUp.
void FetchImplications(Logics& logics, int kind, int literal, TvoVector<int>& items,
                       TvoVector<double>& bnds) {
    switch (kind) {
        case ImpliedLoLo:
            logics.GetImplicationsLoLo(literal, items, bnds, true);
            break;
        case ImpliedLoUp:
            logics.GetImplicationsLoUp(literal, items, bnds, true);
            break;
        case ImpliedUpLo:
            logics.GetImplicationsUpLo(literal, items, bnds, true);
            break;
        default:
            logics.GetImplicationsUpUp(literal, items, bnds, true);
            break;
    }
}

// Skip drops a single implication, while Contradiction makes the whole generator call end with
// CutRetAbort.
enum TargetTest { TargetSkip, TargetBuild, TargetContradiction };

// Whether the implied value v strengthens the target's bound (key, lo, up), contradicts it, or
// gives nothing.
TargetTest TestTarget(bool lower, double v, char key, double lo, double up, double tolPrim) {
    // With bounds 0 and 10, an implied lower value of 3 builds, 0 skips because it gains nothing,
    // and 11 contradicts.
    if (lower) {
        if (HasLoBound(key) && v <= lo + tolPrim) return TargetSkip;
        if (HasUpBound(key) && v - tolPrim > up) return TargetContradiction;
        // A target without a lower bound is skipped, since BuildInequality needs that bound to
        // fall back to when the binary is at its other value.
        return HasLoBound(key) ? TargetBuild : TargetSkip;
    }
    if (HasUpBound(key) && v >= up - tolPrim) return TargetSkip;
    if (HasLoBound(key) && lo > v + tolPrim) return TargetContradiction;
    return HasUpBound(key) ? TargetBuild : TargetSkip;
}

// The binary's coefficient and the right-hand side of "cb x_b + sign * target <= rhs".
struct ImpliedInequality {
    double cb;
    double sign;
    double rhs;
};

// The inequality gives the implied bound at the binary value that triggers it and the target's old
// bound at the other value. ImpliedLoLo with v = 3 and lo = 0 gives -3 x_b - t <= -3, so t >= 3 at
// x_b = 0 and t >= 0 at x_b = 1. ImpliedUpUp with v = 4 and up = 10 gives 6 x_b + t <= 10, so t <=
// 4 at x_b = 1 and t <= 10 at x_b = 0.
ImpliedInequality BuildInequality(int kind, double v, double lo, double up) {
    switch (kind) {
        case ImpliedLoLo:
            return {lo - v, -1, -v};
        case ImpliedLoUp:
            return {v - up, 1, v};
        case ImpliedUpLo:
            return {v - lo, -1, -lo};
        default:
            return {up - v, 1, up};
    }
}

// The coefficient's size is the gap between old bound and implied value, so tiny and huge gaps
// stay out of the cuts; a gap of 0.005 can still tighten bounds by propagation.
bool InCoefWindow(double cb) {
    const double a = std::fabs(cb);
    return a > 0.01 && a < 1e7;
}

}  // namespace

// Adds to the caller's numCuts, so a second call starts from the count of the first. The status
// only moves upwards, from none over bounds and cuts to abort.
CutRet CutsImplied::CenerateCuts(Logics& logics, int numCons, int numVars, RowColData& cons, RowColData& vars,
                                 Sol<double>& sol, TvoVector<int>& fracVars, TvoVector<double>& fracValues,
                                 int& numCuts, int& numBounds, int limit, bool local,
                                 TreeWorkerCutMethodValid valid) {
    (void)numVars, (void)fracValues, (void)valid;
    TreeWorker& worker = *worker_;
    Param<double>& db = worker.GetDbParam();
    const double tolPrim = db.GetElem(TvoPrmDbSimTolPrim).Get(1);
    const double tolInt = db.GetElem(TvoPrmDbMipTolInt).Get(1);
    MemAlloc* alloc = &tools_->GetMem()->GetMemAlloc();
    TvoVector<double> violations{MemStl<double>(alloc, MemStatMipCuts)};
    TvoVector<int> items{MemStl<int>(alloc, MemStatMipCuts)};
    TvoVector<double> bnds{MemStl<double>(alloc, MemStatMipCuts)};
    SmartPtrPool<int> pairIdx(tools_, 1, __FILE__, __LINE__);
    SmartPtrPool<double> pairVal(tools_, 1, __FILE__, __LINE__);
    SparseVector<double, false> rowVec(tools_, worker.GetNumVars(), 1);
    const char* types = vars.GetTypes();
    const char* keys = vars.GetKeys();
    const double* los = vars.GetLos();
    const double* ups = vars.GetUps();
    const double* x = sol.GetXx();
    CutRet status = CutRetNone;

    auto countPropagation = [&](int count) {
        numBounds += count;
        if (count > 0 && status == CutRetNone) status = CutRetBounds;
    };
    // Counts what AddCut did: 2 a pool cut, 1 bound changes of its own, besides its propagation's.
    auto countAddCut = [&](int result, int tightened) {
        numBounds += tightened;
        if (result == 2) {
            if (status != CutRetAbort) status = CutRetCuts;
            ++numCuts;
        } else if (result == 1) {
            if (status != CutRetCuts && status != CutRetAbort) status = CutRetBounds;
            ++numBounds;
        }
    };
    // Propagates (or, with asCut, adds) the two-entry inequality of binary b and column j.
    auto handleColumn = [&](int b, int j, const ImpliedInequality& q, bool asCut) {
        int* idx = pairIdx.GetPtr();
        double* val = pairVal.GetPtr();
        idx[0] = b, idx[1] = j;
        val[0] = q.cb, val[1] = q.sign;
        if (asCut) {
            int tightened = 0;
            countAddCut(AddCut(worker, CutMethodImpliedBnd, TvoBndUp, 2, idx, val, -DBL_MAX, q.rhs, local,
                               local, tightened),
                        tightened);
            return;
        }
        char key = TvoBndUp;
        double lo = -DBL_MAX, up = q.rhs;
        int nz = 2;
        bool isLocal = local;
        int count = 0;
        PropagateCut(worker, key, lo, up, nz, idx, val, local, false, isLocal, count, tolPrim, tolInt, 1e-12);
        countPropagation(count);
    };
    // One binary's four lists; visit(kind, target, v) returns false on a contradiction.
    auto forEachBinary = [&](const std::function<void(int b)>& onBinary) {
        for (int literal : fracVars) {
            // Row entries are passed over; with 100 rows the literal 107 is column 7.
            if (literal < numCons) continue;
            const int b = literal - numCons;
            if (types[b] != TvoVarTypeBin) continue;
            onBinary(b);
            if (status == CutRetAbort) return;
        }
    };

    // Pass 1: column candidates, their violations, and propagation of every candidate.
    if (numCuts < limit) {
        forEachBinary([&](int b) {
            for (int kind = 0; kind < ImpliedKinds; ++kind) {
                FetchImplications(logics, kind, numCons + b, items, bnds);
                for (std::size_t t = 0; t < items.size(); ++t) {
                    if (items[t] < numCons) continue;
                    const int j = items[t] - numCons;
                    if (!IsIntegerType(types[j])) continue;
                    const TargetTest test =
                        TestTarget(ImpliesLower(kind), bnds[t], keys[j], los[j], ups[j], tolPrim);
                    if (test == TargetContradiction) {
                        status = CutRetAbort;
                        // Leaves this list only; the later kinds of b are still walked, and the
                        // counting lambdas keep the abort status through them.
                        break;
                    }
                    if (test == TargetSkip) continue;
                    const ImpliedInequality q = BuildInequality(kind, bnds[t], los[j], ups[j]);
                    // Positive when the LP point breaks the inequality: with cb = -3, sign = -1
                    // and rhs = -3, the values x_b = 0.5 and x_j = 1 give 0.5.
                    const double viol = q.cb * x[b] + q.sign * x[j] - q.rhs;
                    if (InCoefWindow(q.cb) && viol > tolPrim) violations.push_back(viol);
                    // Propagated even when violated, since the threshold for cuts is known only
                    // after the whole pass.
                    handleColumn(b, j, q, false);
                }
            }
        });
    }

    // The column threshold lets about `limit` of the most violated column candidates through.
    double thr = 0;
    // With limit 2 and violations 0.9, 0.5, 0.4 and 0.1 the threshold lies just under 0.4, so
    // three candidates pass, as would ties at 0.4. With no more than limit candidates it stays at
    // zero and tolPrim alone filters.
    if (violations.size() > static_cast<std::size_t>(limit)) {
        std::sort(violations.begin(), violations.end(), std::greater<double>());
        thr = violations[limit] - 1e-8;
    }
    const double colThr = std::max(tolPrim, thr);
    if (status == CutRetAbort) return status;

    // Pass 2: cuts from column and row targets, propagation of the rest.
    const char* rowKeys = cons.GetKeys();
    const double* rowLos = cons.GetLos();
    const double* rowUps = cons.GetUps();
    const Matrix& rows = worker.GetMatrixByRow();
    bool aborted = false;
    for (int literal : fracVars) {
        if (aborted || numCuts >= INT_MAX) break;
        if (literal < numCons) continue;
        const int b = literal - numCons;
        if (types[b] != TvoVarTypeBin) continue;
        for (int kind = 0; kind < ImpliedKinds; ++kind) {
            FetchImplications(logics, kind, numCons + b, items, bnds);
            const bool lower = ImpliesLower(kind);
            for (std::size_t t = 0; t < items.size(); ++t) {
                const int target = items[t];
                const double v = bnds[t];
                if (target >= numCons) {
                    const int j = target - numCons;
                    if (!IsIntegerType(types[j])) continue;
                    const TargetTest test = TestTarget(lower, v, keys[j], los[j], ups[j], tolPrim);
                    if (test == TargetContradiction) {
                        aborted = true;
                        break;
                    }
                    if (test == TargetSkip) continue;
                    const ImpliedInequality q = BuildInequality(kind, v, los[j], ups[j]);
                    const double viol = q.cb * x[b] + q.sign * x[j] - q.rhs;
                    // A candidate whose coefficient is outside the window or whose violation is
                    // too small is propagated once more instead of becoming a cut.
                    handleColumn(b, j, q, InCoefWindow(q.cb) && viol > colThr);
                    continue;
                }
                const int i = target;
                // A row target stands for the row's activity, so the row's sides take the role of
                // the column bounds and no type test applies.
                const TargetTest test = TestTarget(lower, v, rowKeys[i], rowLos[i], rowUps[i], tolPrim);
                if (test == TargetContradiction) {
                    aborted = true;
                    break;
                }
                if (test == TargetSkip) continue;
                const ImpliedInequality q = BuildInequality(kind, v, rowLos[i], rowUps[i]);
                rowVec.Clear();
                const int len = rows.GetVecLen(i);
                const int* ridx = rows.GetVecIdx(i);
                const double* rval = rows.GetVecVal(i);
                // The row's own entries replace the target, giving sign * row + cb * x_b. If b
                // already stands in the row the coefficients are summed: with sign 1 and cb 6, an
                // entry of 2 becomes 8, while -6 cancels and can take b out of the vector.
                for (int p = 0; p < len; ++p) rowVec.AddIdx(ridx[p], q.sign * rval[p]);
                rowVec.AddEps(b, q.cb, 1e-10);
                // Once b has cancelled out, the size of cb no longer matters to the cut.
                const bool acceptable = !rowVec.IsInVec(b) || InCoefWindow(q.cb);
                const double viol = CutViolation(TvoBndUp, rowVec, sol, -DBL_MAX, q.rhs);
                // Pass 1 collected no row candidates, so colThr does not apply to them and a
                // violation above tolPrim is enough.
                if (acceptable && viol > tolPrim) {
                    int tightened = 0;
                    countAddCut(AddCut(worker, CutMethodImpliedSlackBnd, rowVec, TvoBndUp, local, local,
                                       -DBL_MAX, q.rhs, tightened),
                                tightened);
                } else {
                    char key = TvoBndUp;
                    double lo = -DBL_MAX, up = q.rhs;
                    int count = 0;
                    PropagateCut(worker, rowVec, key, lo, up, local, tolPrim, tolInt, 1e-12, false, count);
                    countPropagation(count);
                }
            }
        }
    }
    // Set last because cuts added after the contradiction, from the later kinds of the same
    // binary, may have changed status to CutRetCuts.
    if (aborted) status = CutRetAbort;
    return status;
}

CutRet Implied(TreeWorker& worker, int pass, int effort, int budget, int& numCuts, int& numBounds) {
    return RootOnlyCutRound(
        worker, CutMethodImpliedBnd, pass, effort, budget, numCuts, numBounds,
        [&worker](int limit, bool local, int& cuts, int& bounds) {
            CutsImplied& gen = CutGeneratorOf<CutsImplied>(worker, CutMethodImpliedBnd);
            gen.CenerateCuts(worker.GetLogics(), worker.GetNumCons(), worker.GetNumVars(),
                             worker.GetGlobalCons(), worker.GetGlobalVars(), worker.GetSolNodeLp(),
                             worker.GetFracVars(), worker.GetFracValues(), cuts, bounds, limit, local,
                             TreeWorkerCutMethodValidGlobal);
            // Runs with the same limit and the running counters of the global call, so its pass 1
            // takes place only if that call left room under the limit.
            gen.CenerateCuts(worker.GetLocalLogics(), worker.GetNumCons(), worker.GetNumVars(),
                             worker.GetLocalCons(), worker.GetLocalVars(), worker.GetSolNodeLp(),
                             worker.GetFracVars(), worker.GetFracValues(), cuts, bounds, limit, local,
                             TreeWorkerCutMethodValidGlobal);
        });
}

}  // namespace tvo

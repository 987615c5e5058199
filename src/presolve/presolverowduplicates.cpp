// Parallel rows merged into their group's first row.
#include <cmath>
#include <cstring>

#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolveduplicates.h"
#include "presolve/presolvenested.h"
#include "presolve/presolvescale.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "smartptr/smartptr.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// A duplicate whose factor lies outside this open range is left unmerged. Its bounds are
// multiplied by the factor and its dual divided by it, so an extreme one magnifies small errors:
// 1e-9 in a bound becomes 1e-2 at a factor of 1e7.
constexpr double kMinFactor = 1e-5;
constexpr double kMaxFactor = 1e7;
constexpr int kColKind = 1;

// Plain values, each written before it is read: the storage is not cleared first.
template <class T>
T* NewArray(Tools* tools, long long n) {
    // Zero or fewer elements give a null pointer, which DropArray accepts.
    if (n <= 0) return nullptr;
    return tools->GetMem()->GetMemAlloc().AllocCWay<T>(static_cast<unsigned long>(n), __FILE__, __LINE__,
                                                       MemStatPresolve);
}

template <class T>
void DropArray(Tools* tools, T*& p) noexcept {
    // Null means never allocated or already dropped. The pointer is nulled at the end, so calling
    // FreeArrays at the start of Presolve and again in the destructor releases each array once.
    if (p == nullptr) return;
    // The function is noexcept and runs from the destructor, so an exception leaving it would end
    // the program; it is swallowed here.
    try {
        tools->GetMem()->GetMemAlloc().DeAlloc(p, __FILE__, __LINE__, MemStatPresolve);
    } catch (...) {
    }
    p = nullptr;
}

// A MIP row is a candidate only when its integer columns do not outnumber the others.
bool FewIntegerColumns(PresolveWorkWrapper& work, int row, int* idx, double* val) {
    // The transposed matrix stores rows as its vectors, so this reads the row's entries. The
    // buffers need room for a full row, which is why Presolve checks their pool size against the
    // number of columns.
    int nz = 0;
    work.matrixT_->ApiGetVarI(row, nz, idx, val);
    int numInt = 0, numOther = 0;
    const char* types = work.varsData_->GetTypes();
    for (int t = 0; t < nz; ++t) {
        // A column with count zero has left the problem, though its entries can still be stored in
        // the row.
        if (work.varsCount_[idx[t]] <= 0) continue;
        if (IsIntegerType(types[idx[t]]))
            ++numInt;
        else
            ++numOther;
    }
    // A tie passes: two integer columns and two others make a candidate, three and two do not.
    return numInt <= numOther;
}

}  // namespace

PresolveRowDuplicates::~PresolveRowDuplicates() {
    FreeArrays();
}

// tools is set in Presolve before the first allocation, so a null tools means there is nothing to
// release.
void PresolveRowDuplicates::FreeArrays() noexcept {
    if (tools == nullptr) return;
    DropArray(tools, groupStart);
    DropArray(tools, members);
    DropArray(tools, factors);
    DropArray(tools, savedKeys);
    DropArray(tools, savedLos);
    DropArray(tools, savedUps);
    numGroups = 0;
    removedRows = 0;
}

// Collects the candidate rows, lets the matrix group the parallel ones, saves their bounds, folds
// each duplicate's bounds and dual into the group's first row k, frees the duplicates, and last
// checks the merged ranges for a contradiction or a closed range. The factor w of a duplicate d
// means row k = w · row d; the bound, dual and postsolve formulas all rest on this.
void PresolveRowDuplicates::Presolve(PresolveStats& stats, PresolveWorkWrapper& work) {
    TVO_TRY {
        FreeArrays();
        tools = work.tools_;
        InternPresolve& p = *work.presolve_;
        RowColData& cons = *work.consData_;
        const int m = *work.numCons_;
        const int n = *work.numVars_;
        const double tol = work.tolPrim_;

        SmartPtr<int> cand(tools, MemStatPresolve);
        SmartPtr<int> positions(tools, MemStatPresolve);
        cand.AllocPtr(static_cast<unsigned long>(m), __FILE__, __LINE__);
        positions.AllocPtr(static_cast<unsigned long>(n), __FILE__, __LINE__);
        int numCand = 0;
        {
            SmartPtrPool<int> idxBuf(tools, kColKind, __FILE__, __LINE__);
            SmartPtrPool<double> valBuf(tools, kColKind, __FILE__, __LINE__);
            if (p.isMip_ && n > 0 &&
                (idxBuf.GetPtr() == nullptr ||
                 tools->GetMem()->GetSize(kColKind) < static_cast<unsigned long>(n)))
                TVO_THROW(TvoRetPosBug);
            for (int i = 0; i < m; ++i) {
                // Rows carrying an objective term stay out. With a zero term the row's two dual
                // arrays agree, so the merge below can simply copy dual[k] into y[k].
                if (work.consCount_[i] <= 0 || cons.GetObj()[i] != 0.0) continue;
                if (p.isMip_ && !FewIntegerColumns(work, i, idxBuf.GetPtr(), valBuf.GetPtr())) continue;
                cand.GetPtr()[numCand++] = i;
            }
        }
        int numPos = 0;
        for (int j = 0; j < n; ++j)
            if (work.varsCount_[j] > 0) positions.GetPtr()[numPos++] = j;

        if (numCand > 0) {
            // One element more than there are candidates, because the end of the last group is
            // stored as well.
            groupStart = NewArray<int>(tools, numCand + 1);
            members = NewArray<int>(tools, numCand);
            factors = NewArray<double>(tools, numCand);
            // Group g occupies members[groupStart[g]] up to, but not including,
            // members[groupStart[g + 1]], with factors running parallel. With starts 0, 3, 5 the
            // first group has three rows and the second two.
            work.matrixT_->ApiFindDuplicateVec(numCand, cand.GetPtr(), numPos, positions.GetPtr(), numGroups,
                                               groupStart, members, factors);
        }
        if (numGroups > 0) {
            const int total = groupStart[numGroups];
            savedKeys = NewArray<char>(tools, total);
            savedLos = NewArray<double>(tools, total);
            savedUps = NewArray<double>(tools, total);
            // The snapshot must precede the merge, which overwrites the bounds of the first rows.
            // Postsolve copies it back for every member.
            for (int t = 0; t < total; ++t) {
                const int r = members[t];
                savedKeys[t] = cons.GetKeys()[r];
                savedLos[t] = cons.GetLos()[r];
                savedUps[t] = cons.GetUps()[r];
            }
            SmartPtr<int> removal(tools, MemStatPresolve);
            removal.AllocPtr(static_cast<unsigned long>(total), __FILE__, __LINE__);
            int numRemoval = 0;
            const char* types = cons.GetTypes();

            for (int g = 0; g < numGroups; ++g) {
                // K, L and U gather the merged key and bounds locally; the row itself is written
                // once, after its whole group has been read.
                const int k = members[groupStart[g]];
                char K = cons.GetKeys()[k];
                double L = cons.GetLos()[k], U = cons.GetUps()[k];
                for (int t = groupStart[g] + 1; t < groupStart[g + 1]; ++t) {
                    const int d = members[t];
                    const double w = factors[t];
                    // With a full starting basis, a duplicate that is not basic stays: a freed row
                    // has to be basic, so dropping this one would leave the basis with the wrong
                    // number of basic entries.
                    if (p.warmStartFull_ && work.sol_->GetKs() != nullptr &&
                        work.sol_->GetKs()[d] != TvoStaBa)
                        continue;
                    // Written as a negated test so that a NaN factor is refused too.
                    if (!(std::fabs(w) > kMinFactor && std::fabs(w) < kMaxFactor)) continue;
                    const char dk = cons.GetKeys()[d];
                    const bool dLo = HasLoBound(dk), dUp = HasUpBound(dk);
                    const double lo = cons.GetLos()[d], up = cons.GetUps()[d];
                    // A negative factor swaps the sides. With w = -2 and row d in [-4, 1], row k
                    // gets the bounds -2 · 1 = -2 and -2 · -4 = 8; if k had [0, 10] it ends with
                    // [0, 8].
                    const bool hasL = w > 0 ? dLo : dUp;
                    const bool hasU = w > 0 ? dUp : dLo;
                    const double sL = w > 0 ? w * lo : w * up;
                    const double sU = w > 0 ? w * up : w * lo;
                    if (hasL) {
                        if (HasLoBound(K)) {
                            L = std::max(L, sL);
                        } else {
                            L = sL;
                            // A row that had an upper bound becomes a range, a free one gets a
                            // lower bound. The side below then sees the updated K, so a free row
                            // given both sides ends as a range.
                            K = K == TvoBndUp ? TvoBndRa : TvoBndLo;
                        }
                    }
                    if (hasU) {
                        if (HasUpBound(K)) {
                            U = std::min(U, sU);
                        } else {
                            U = sU;
                            K = K == TvoBndLo ? TvoBndRa : TvoBndUp;
                        }
                    }
                    work.ForEachSol([&](Sol<double>& s) {
                        double* dual = s.ModifyDualCons();
                        double* y = s.ModifyY();
                        if (dual == nullptr || y == nullptr) return;
                        // Keeps the columns' reduced costs unchanged: row d equals row k divided
                        // by w, so its share y_d · row d is the same as (y_d / w) · row k.
                        dual[k] += dual[d] / w;
                        y[k] = dual[k];
                        dual[d] = 0;
                        y[d] = 0;
                    });
                    // Rows are freed in a second loop, after the merging. A duplicate that was
                    // already free has no bounds to give up.
                    if (dk != TvoBndFr) removal.GetPtr()[numRemoval++] = d;
                }
                // The statistics need the old key, so this comes before SetKeyI.
                work.UpdateBoundStatsCon(k, cons.GetKeys()[k], K, stats, false, 0, 0);
                cons.SetKeyI(k, K);
                cons.SetLoI(k, L);
                cons.SetUpI(k, U);
                DropScaledFromLogics(p, k, types[k] == TvoVarTypeBin, true);
            }

            for (int t = 0; t < numRemoval; ++t) {
                const int r = removal.GetPtr()[t];
                RunAndPush<PresolveFreeRow>(
                    p, [&](PresolveFreeRow& a) { a.Presolve(r, stats, work, false, true); });
                DropScaledFromLogics(p, r, types[r] == TvoVarTypeBin, true);
                work.UpdateBoundStatsCon(r, cons.GetKeys()[r], TvoBndFr, stats, false, 0, 0);
                cons.SetKeyI(r, TvoBndFr);
            }
            removedRows = numRemoval;

            for (int g = 0; g < numGroups; ++g) {
                const int k = members[groupStart[g]];
                const char K = cons.GetKeys()[k];
                // Other keys have at most one side, so nothing can cross or close.
                if (K != TvoBndRa && K != TvoBndFx) continue;
                const double L = cons.GetLos()[k], U = cons.GetUps()[k];
                // A fixed row cannot take two right-hand sides either.
                if (L > U + tol || (K == TvoBndFx && std::fabs(L - U) > tol)) {
                    p.status_ = p.isMip_ ? TvoSolStatIntInf : TvoSolStatPrimInf;
                    return;
                }
                // The sides have met within the tolerance, possibly crossing slightly, so the row
                // becomes an equality at L.
                if (std::fabs(L - U) < tol) {
                    if (K == TvoBndRa) work.UpdateBoundStatsCon(k, TvoBndRa, TvoBndFx, stats, false, 0, 0);
                    cons.SetKeyI(k, TvoBndFx);
                    cons.SetUpI(k, L);
                    work.ForEachSol([&](Sol<double>& s) {
                        char* ks = s.ModifyKs();
                        // A nonbasic status naming the lower or upper side no longer fits an
                        // equality, so it becomes the fixed status; a basic one stays.
                        if (ks != nullptr && ks[k] != TvoStaBa) ks[k] = TvoStaFx;
                    });
                }
            }
        }
        work.ForEachSol([&](Sol<double>& s) { PresolveSol(s, work); });
        p.CountAction(ActRowDuplicates);
    }
    TVO_CATCH
}

void PresolveRowDuplicates::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work) {
    (void)work;
    sol.ModifyKs();
    sol.ModifyXs();
    sol.ModifyXx();
    sol.ModifyKx();
}

void PresolveRowDuplicates::Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) {
    TVO_TRY {
        if (numGroups <= 0) return;
        RowColData& cons = *post.cons_;
        for (int t = 0; t < groupStart[numGroups]; ++t) {
            const int r = members[t];
            cons.SetKeyI(r, savedKeys[t]);
            cons.SetLoI(r, savedLos[t]);
            cons.SetUpI(r, savedUps[t]);
        }
        PostsolveSol(*post.sol_, stats, post);
        if (post.solPool_ != nullptr)
            for (int s = 0; s < post.solPool_->GetSize(); ++s)
                PostsolveSol(post.solPool_->GetSolution(s), stats, post);
    }
    TVO_CATCH
}

void PresolveRowDuplicates::PostsolveSol(Sol<double>& sol, PresolveStats& stats, PostsolveWorkWrapper& post) {
    (void)stats;
    char* ks = sol.ModifyKs();
    double* xs = sol.ModifyXs();
    double* dual = sol.ModifyDualCons();
    double* y = sol.ModifyY();
    // The repair needs statuses, activities and both dual arrays together; a solution without one
    // of them is left as it is.
    if (ks == nullptr || xs == nullptr || dual == nullptr || y == nullptr) return;
    const RowColData& cons = *post.cons_;
    const double tp = post.tolPrim_, td = post.tolDual_;
    for (int g = 0; g < numGroups; ++g) {
        const int k = members[groupStart[g]];
        // Activity, dual and status of row k are read before the loop, because its first round
        // handles k itself and overwrites them.
        const double a = xs[k];
        const double h = dual[k];
        // A basic merged row has no binding side to hand on, so every member becomes basic.
        bool done = ks[k] == TvoStaBa;
        for (int t = groupStart[g]; t < groupStart[g + 1]; ++t) {
            const int d = members[t];
            const double w = factors[t];
            xs[d] = a / w;
            ks[d] = TvoStaBa;
            if (done) continue;
            const char key = cons.GetKeys()[d];
            bool passed = false;
            // Finds the member whose own bound is the one that binds: its activity must sit at the
            // bound and its dual w · h must have the sign for that side. With w = -2, activity 8
            // and dual -3 on row k, a row d with lower bound -4 has activity -4 and dual 6, so it
            // becomes nonbasic at its lower bound.
            if (HasLoBound(key) && std::fabs(xs[d] - cons.GetLos()[d]) < tp && w * h > -td) {
                ks[d] = key == TvoBndFx ? TvoStaFx : TvoStaLo;
                passed = true;
            } else if (HasUpBound(key) && std::fabs(xs[d] - cons.GetUps()[d]) < tp && w * h < td) {
                ks[d] = key == TvoBndFx ? TvoStaFx : TvoStaUp;
                passed = true;
            }
            if (!passed) continue;
            done = true;
            // The dual moves to the binding duplicate, and k, now basic, gets zero. When k binds
            // itself its dual is already in place. The first match ends the search, so at most one
            // member is nonbasic.
            if (d != k) {
                dual[d] = y[d] = w * h;
                dual[k] = y[k] = 0;
            }
        }
    }
}

}  // namespace tvo

// Row sparsification: equality rows added in multiples to other rows so that entries cancel.
// The subset pass finds, through a local cover graph of the rows' signed supports, the smaller
// equality rows whose support a row contains with proportional coefficients; the pairwise pass
// adds to a row the multiple of an equality row that cancels most of their shared entries.
#include <algorithm>
#include <cmath>
#include <vector>

#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "mip/covers.h"
#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolveimpliedfree.h"
#include "presolve/presolvesparsify.h"
#include "presolve/presolvevecreader.h"
#include "presolve/presolveworkwrapper.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/binheap.h"
#include "tools/exc.h"
#include "tools/helperbounds.h"
#include "tools/tools.h"
#include "vector/sparsevector.h"

namespace tvo {

namespace {

// A coefficient no larger than this in magnitude counts as zero, and two ratios closer than this
// count as equal. The tolerance is absolute, not relative to the size of the row.
constexpr double kZero = 1e-12;
constexpr int kRowKind = 0;
constexpr int kColKind = 1;
constexpr long long kMaxCoversPerSearch = 100;
// Ratios outside this open interval get no vote on the multiplier in the pairwise pass, which
// keeps it from being extremely small or large. The subset pass does not apply these limits.
constexpr double kMinRatio = 0.01;
constexpr double kMaxRatio = 100000.0;

// The index is a row and the key its entry count, so the shortest rows come out first. The subset
// pass depends on this order.
typedef BinaryHeap<int, int, BinCmpMin<int>> RowMinHeap;
typedef BinaryHeap<int, int, BinCmpMax<int>> CoverMaxHeap;
typedef SparseVector<double, false> WorkRow;

}  // namespace

// The combinations of one call as they are found; copied into the record's arrays at the end.
struct SparsifyRecorder {
    // The caller must push a leading 0 into starts before the first combination. After that the
    // order for each one is Open, its Change calls, then Close.
    explicit SparsifyRecorder(Tools* tools)
        : sources(Alloc<int>(tools)),
          targets(Alloc<int>(tools)),
          keys(Alloc<char>(tools)),
          los(Alloc<double>(tools)),
          ups(Alloc<double>(tools)),
          multipliers(Alloc<double>(tools)),
          starts(Alloc<long long>(tools)),
          cols(Alloc<int>(tools)),
          oldVals(Alloc<double>(tools)) {}

    template <class T>
    static MemStl<T> Alloc(Tools* tools) {
        return MemStl<T>(&tools->GetMem()->GetMemAlloc(), MemStatPresolve);
    }

    // Opens a combination: the source, the target as it is now and the multiplier; the target's
    // bounds move by the multiple of the source's right-hand side, its activity by the multiple
    // of the source's activity, and the target leaves the logic store.
    void Open(int source, int target, double lambda, PresolveWorkWrapper& work) {
        // The source must be an equality row, since its lower bound alone is read as the
        // right-hand side b. With lambda -2 and b = 5, an upper bound of 12 on the target becomes
        // 12 - 10 = 2.
        work.presolve_->DelFromLogics(target);
        RowColData& cons = *work.consData_;
        const char key = cons.GetKeys()[target];
        sources.push_back(source);
        targets.push_back(target);
        // The key and bounds are saved before the updates below overwrite them; Postsolve measures
        // its shift against these saved values. The key itself does not change, so an equality
        // target can still serve as a source later.
        keys.push_back(key);
        los.push_back(cons.GetLos()[target]);
        ups.push_back(cons.GetUps()[target]);
        multipliers.push_back(lambda);
        const double b = cons.GetLos()[source];
        if (HasUpBound(key)) cons.SetUpI(target, cons.GetUps()[target] + lambda * b);
        if (HasLoBound(key)) cons.SetLoI(target, cons.GetLos()[target] + lambda * b);
        work.ForEachSol([&](Sol<double>& s) {
            double* xs = s.ModifyXs();
            xs[target] += lambda * xs[source];
        });
    }

    // One coefficient of the target changes from old to v: recorded, stamped and written through
    // both matrices' caches.
    void Change(int target, int col, double old, double v, PresolveWorkWrapper& work) {
        // The entry counts consCount_ and varsCount_ are left to the caller, because only the
        // caller knows whether the change removes an entry, adds one or just alters its value.
        cols.push_back(col);
        oldVals.push_back(old);
        const int pass = *work.pass_;
        *work.lastRowChangePass_ = pass;
        *work.lastColChangePass_ = pass;
        work.consStamp_[target] = pass;
        work.varsStamp_[col] = pass;
        ++work.consChangeCount_[target];
        ++work.varsChangeCount_[col];
        // The two matrices hold the same entry with the indices exchanged, so both have to get the
        // same value.
        work.matrix_->ApiSetIJ(target, col, v, true);
        work.matrixT_->ApiSetIJ(col, target, v, true);
    }

    // Combination k owns the changes from starts[k] up to, but not including, starts[k + 1]. Two
    // combinations with 3 and 5 changes give 0, 3, 8. A missing or extra Close would shift every
    // later range against its target.
    void Close() { starts.push_back(static_cast<long long>(cols.size())); }

    InternPresolve::Vec<int> sources;
    InternPresolve::Vec<int> targets;
    InternPresolve::Vec<char> keys;
    InternPresolve::Vec<double> los;
    InternPresolve::Vec<double> ups;
    InternPresolve::Vec<double> multipliers;
    InternPresolve::Vec<long long> starts;
    InternPresolve::Vec<int> cols;
    InternPresolve::Vec<double> oldVals;
    // Candidates keyed by their count when inserted.
    RowMinHeap* heap = nullptr;
};

namespace {

// An equality row short enough to take part.
bool IsCandidate(const PresolveWorkWrapper& work, int row, int rowLimit) {
    const int c = work.consCount_[row];
    return work.consData_->GetKeys()[row] == TvoBndFx && c > 2 && c < rowLimit;
}

// Keys are the counts at this moment. Later changes to consCount_ are not passed on to the heap,
// which is why both passes read the count again after a pop.
void InsertCandidates(PresolveWorkWrapper& work, RowMinHeap& heap, int rowLimit) {
    for (int i = 0; i < *work.numCons_; ++i)
        if (IsCandidate(work, i, rowLimit)) heap.Update(i, work.consCount_[i]);
}

// Reads a row (pending changes included) into v: entries on columns still in the problem that are
// not negligible.
void ReadRow(PresolveWorkWrapper& work, PresolveVecReader& reader, int row, WorkRow& v) {
    // Both v and the reader are overwritten, so a caller must be done with the reader's previous
    // content. Dropping tiny values here also lets callers divide by any entry of v.
    v.Clear();
    reader.Read(*work.matrixT_, row);
    for (int t = 0; t < reader.Size(); ++t) {
        const int j = reader.Idx(t);
        if (work.varsCount_[j] > 0 && std::fabs(reader.Val(t)) > kZero) v.AddIdx(j, reader.Val(t));
    }
}

}  // namespace

// For the ratios 2, -1, 2, 3 the sorted order is -1, 2, 2, 3, so lambda becomes 2 and the result
// is 2. With n = 0 both lambda and the result are 0.
int SparsifyCommonRatio(double* ratios, int n, bool sameRatios, double& lambda) {
    lambda = n > 0 ? ratios[n - 1] : 0.0;
    if (sameRatios || n == 0) return n;
    std::sort(ratios, ratios + n);
    int count = 0;
    for (int a = 0; a < n;) {
        // The run is measured from its first value and not from neighbour to neighbour, so a chain
        // of small steps cannot stretch it beyond the tolerance.
        int b = a + 1;
        while (b < n && std::fabs(ratios[b] - ratios[a]) < kZero) ++b;
        if (b - a > count) {
            count = b - a;
            lambda = ratios[a];
        }
        a = b;
    }
    return count;
}

PresolveRowSparsify::~PresolveRowSparsify() {
    FreeArrays();
}

// A null tools means that Presolve has not run and nothing was allocated. Exceptions are swallowed
// because the destructor calls this and it is declared noexcept. With the counts at zero,
// Postsolve has no combinations to undo.
void PresolveRowSparsify::FreeArrays() noexcept {
    if (tools == nullptr) return;
    try {
        FreeRecordArray(tools, sources);
        FreeRecordArray(tools, targets);
        FreeRecordArray(tools, oldKeys);
        FreeRecordArray(tools, oldLos);
        FreeRecordArray(tools, oldUps);
        FreeRecordArray(tools, multipliers);
        FreeRecordArray(tools, changeStarts);
        FreeRecordArray(tools, changeCols);
        FreeRecordArray(tools, changeOldVals);
    } catch (...) {
    }
    numChanges = 0;
    numCombinations = 0;
}

// Both passes write into one recorder, whose growing vectors are copied into exactly sized arrays
// once the number of combinations is known. Every Change passes its value through the matrix
// caches, so these are resized before the passes and applied after them.
void PresolveRowSparsify::Presolve(PresolveStats& stats, PresolveWorkWrapper& work) {
    TVO_TRY {
        FreeArrays();
        tools = work.tools_;
        InternPresolve& p = *work.presolve_;
        work.matrix_->ResizeCache();
        work.matrixT_->ResizeCache();
        work.ForEachSol([](Sol<double>& s) {
            s.ModifyKs();
            s.ModifyXs();
            s.ModifyXx();
            s.ModifyKx();
            s.ModifyDualCons();
            s.ModifyY();
            s.ModifyRc();
        });

        SparsifyRecorder rec(tools);
        rec.starts.push_back(0);
        if (*work.numCons_ > 0 && *work.numVars_ > 0) {
            RowMinHeap heap(tools, false, kRowKind);
            heap.Init();
            rec.heap = &heap;
            SubsetPass(rec, work);
            PairwisePass(rec, work);
            rec.heap = nullptr;
        }

        if (!rec.cols.empty()) {
            numChanges = static_cast<long long>(rec.cols.size());
            numCombinations = static_cast<long long>(rec.targets.size());
            // The passes read rows with the pending changes included, so applying the caches can
            // wait until both are done.
            work.matrix_->ApiApplyCache();
            work.matrixT_->ApiApplyCache();
            const int k = static_cast<int>(numCombinations);
            const int c = static_cast<int>(numChanges);
            sources = AllocRecordArray<int>(tools, k);
            targets = AllocRecordArray<int>(tools, k);
            oldKeys = AllocRecordArray<char>(tools, k);
            oldLos = AllocRecordArray<double>(tools, k);
            oldUps = AllocRecordArray<double>(tools, k);
            multipliers = AllocRecordArray<double>(tools, k);
            // One entry more than there are combinations, so that the last one also finds its end
            // at index k + 1.
            changeStarts = AllocRecordArray<long long>(tools, k + 1);
            changeCols = AllocRecordArray<int>(tools, c);
            changeOldVals = AllocRecordArray<double>(tools, c);
            std::copy(rec.sources.begin(), rec.sources.end(), sources);
            std::copy(rec.targets.begin(), rec.targets.end(), targets);
            std::copy(rec.keys.begin(), rec.keys.end(), oldKeys);
            std::copy(rec.los.begin(), rec.los.end(), oldLos);
            std::copy(rec.ups.begin(), rec.ups.end(), oldUps);
            std::copy(rec.multipliers.begin(), rec.multipliers.end(), multipliers);
            std::copy(rec.starts.begin(), rec.starts.end(), changeStarts);
            std::copy(rec.cols.begin(), rec.cols.end(), changeCols);
            std::copy(rec.oldVals.begin(), rec.oldVals.end(), changeOldVals);
            // The passes update counts, bounds and solution activities but leave these activity
            // bounds alone, so they are computed anew once the changed coefficients are in the
            // matrix.
            p.CalcPrimalImpliedSums(work.actMin_, work.actMax_, work.actMinInf_, work.actMaxInf_, work,
                                    *work.varsData_, false, true);
            work.ResetCounting(stats, true);
        }
        work.ForEachSol([this, &work](Sol<double>& s) { PresolveSol(s, work); });
        p.CountAction(ActRowSparsify);
    }
    TVO_CATCH
}

// Takes candidates from short to long. Each row first looks for covers of rows handled before it,
// and only then enters the graph itself. Rows must be shorter than a tenth of the column count,
// held between 100 and 10000: 5000 columns give 500, 50 columns give 100. The heap is empty after
// the loop and is filled again with current counts for PairwisePass.
void PresolveRowSparsify::SubsetPass(SparsifyRecorder& rec, PresolveWorkWrapper& work) {
    TVO_TRY {
        const int m = *work.numCons_;
        const int n = *work.numVars_;
        const int rowLimit = std::max(100, std::min(10000, static_cast<int>(0.1 * n)));
        RowMinHeap& heap = *rec.heap;
        InsertCandidates(work, heap, rowLimit);

        {
            WorkRow s(tools, n, kColKind);
            WorkRow t(tools, n, kColKind);
            PresolveVecReader reader(tools, kColKind);
            CoverMaxHeap coverHeap(tools, false, kRowKind);
            coverHeap.Init();
            CoverGraph graph(tools, m + n);
            Cover plain(tools, m + n);
            Cover flipped(tools, m + n);
            std::vector<Cover*> found;
            std::vector<TvoVector<int>> positions;
            MemStl<int> intAlloc(&tools->GetMem()->GetMemAlloc(), MemStatPresolve);
            TvoVector<int> literals(intAlloc), flags(intAlloc), members(intAlloc), dirs(intAlloc);

            while (heap.Size() > 0) {
                int r, key;
                heap.Pop(r, key);
                if (work.consCount_[r] <= 2) continue;
                ReadRow(work, reader, r, s);
                literals.clear();
                flags.clear();
                // A literal is a column with the sign of its coefficient: flag 1 for a negative
                // value, 0 for a positive one.
                for (int k = 0; k < s.size_; ++k) {
                    literals.push_back(s.items_[k].idx);
                    flags.push_back(s.items_[k].val <= 0 ? 1 : 0);
                }
                const int len = static_cast<int>(literals.size());
                found.clear();
                positions.clear();
                if (len > 0) {
                    graph.FindCovering(m, len, literals.data(), flags.data(), found, positions, false, true,
                                       r, rowLimit, kMaxCoversPerSearch);
                    // A row may be contained with a negative or a positive multiplier, so the
                    // search is repeated with all signs turned. Hits of both searches collect in
                    // the same list.
                    for (int& f : flags) f = 1 - f;
                    graph.FindCovering(m, len, literals.data(), flags.data(), found, positions, false, true,
                                       r, rowLimit, kMaxCoversPerSearch);
                }
                // Cover numbers serve as indices in a heap built for the row kind, and the cap
                // keeps them below the number of rows.
                const int numCovers = std::min(static_cast<int>(found.size()), m);
                for (int c = 0; c < numCovers; ++c)
                    coverHeap.Update(c, static_cast<int>(positions[static_cast<std::size_t>(c)].size()));
                // Covers with the most matched positions come first, since they cancel the most
                // entries at once. Smaller ones are then tested against what is left of the row.
                while (coverHeap.Size() > 0) {
                    int c, held;
                    coverHeap.Pop(c, held);
                    const Cover& cover = *found[static_cast<std::size_t>(c)];
                    if (cover.GetLength() <= 2) continue;
                    const int q = cover.GetRow();
                    if (q < 0) TVO_THROW(TvoRetPosBug);
                    // The cover carries only columns and signs, so the actual coefficients of q
                    // are read here to test whether they are proportional.
                    ReadRow(work, reader, q, t);
                    if (t.size_ == 0) continue;
                    const int j0 = t.items_[0].idx;
                    // Entries cancelled by an earlier cover are gone from s, so a row found twice,
                    // or one sharing this column with a cover already used, drops out here.
                    if (!s.IsInVec(j0) || s.Get(j0) == 0.0) continue;
                    // The first entry fixes the only possible multiplier. For r = 2x + 4y + 6z + w
                    // and q = x + 2y + 3z it is -2, which cancels x, y and z and leaves w.
                    const double lambda = -s.Get(j0) / t.items_[0].val;
                    bool contained = true;
                    for (int k = 0; k < t.size_ && contained; ++k) {
                        const int j = t.items_[k].idx;
                        // Every entry of q has to cancel, so this pass never adds an entry to r.
                        // The whole row is tested before Open, because from there on bounds,
                        // solutions and counts are being changed.
                        contained = s.IsInVec(j) && std::fabs(lambda * t.items_[k].val + s.Get(j)) < kZero;
                    }
                    if (!contained) continue;

                    rec.Open(q, r, lambda, work);
                    for (int k = 0; k < t.size_; ++k) {
                        const int j = t.items_[k].idx;
                        const double old = s.Get(j);
                        s.RemoveIdx(j);
                        // Repeats the containment test as a consistency check. It also asks that
                        // the old value was not negligible, since the two counts below may only
                        // drop for an entry that was counted.
                        if (!(std::fabs(lambda * t.items_[k].val + old) < kZero && std::fabs(old) > kZero))
                            TVO_THROW(TvoRetPosBug);
                        --work.consCount_[r];
                        --work.varsCount_[j];
                        // Writes an exact 0.0 and not the rounding remainder of the sum.
                        rec.Change(r, j, old, 0.0, work);
                    }
                    rec.Close();
                }

                // The row's remaining signed support, in both orientations, for the rows after it.
                members.clear();
                dirs.clear();
                // Cancelled entries have been removed from s, so the cover describes the row as it
                // now stands. Members are offset by m, while the search literals are bare column
                // indices with m passed separately.
                for (int k = 0; k < s.size_; ++k) {
                    members.push_back(m + s.items_[k].idx);
                    dirs.push_back(s.items_[k].val <= 0 ? 1 : 0);
                }
                const int numMembers = static_cast<int>(members.size());
                if (numMembers > 0) {
                    TvoVector<int> m2(members), d2(dirs);
                    plain.Reset();
                    // The cover carries r as its row, which a later search gets back as the source
                    // q. Only candidates reach this point, so such a source is an equality row.
                    plain.Init(Cover::PairVec(MemStl<std::pair<int, int>>(intAlloc)), numMembers,
                               members.data(), dirs.data(), 1, r);
                    graph.AddCover(plain);
                    for (int& d : d2) d = 1 - d;
                    flipped.Reset();
                    flipped.Init(Cover::PairVec(MemStl<std::pair<int, int>>(intAlloc)), numMembers, m2.data(),
                                 d2.data(), 1, r);
                    graph.AddCover(flipped);
                }
            }
        }
        InsertCandidates(work, heap, rowLimit);
    }
    TVO_CATCH
}

// First counts, for each other row, how many columns it shares with p, and compares coefficients
// only for rows with enough of them. Unlike the subset pass, a combination here may create entries
// where p has a column that the target lacks.
void PresolveRowSparsify::PairwisePass(SparsifyRecorder& rec, PresolveWorkWrapper& work) {
    TVO_TRY {
        const int m = *work.numCons_;
        const int n = *work.numVars_;
        const int colLimit = std::max(500, static_cast<int>(0.01 * n));
        const bool isMip = work.presolve_->isMip_;
        RowMinHeap& heap = *rec.heap;
        SparseVector<int, false> counter(tools, m, kRowKind);
        WorkRow pRow(tools, n, kColKind);
        WorkRow shared(tools, n, kColKind);
        PresolveVecReader rowReader(tools, kColKind);
        PresolveVecReader colReader(tools, kRowKind);
        SmartPtrPool<int> partnerBuf(tools, kRowKind, __FILE__, __LINE__);
        SmartPtrPool<double> ratioBuf(tools, kColKind, __FILE__, __LINE__);
        int* partners = partnerBuf.GetPtr();
        double* ratios = ratioBuf.GetPtr();

        while (heap.Size() > 0) {
            int p, key;
            heap.Pop(p, key);
            const int c = work.consCount_[p];
            if (c <= 1) continue;
            // The threshold is strict. Without integers, a row of 20 entries gives t = 15, so a
            // partner needs at least 16 shared columns, and later 16 agreeing ratios.
            const int t = isMip ? c : std::min(c, static_cast<int>(std::ceil(0.7 * c + 1)));

            counter.Clear();
            rowReader.Read(*work.matrixT_, p);
            for (int k = 0; k < rowReader.Size(); ++k) {
                const int j = rowReader.Idx(k);
                const int cc = work.varsCount_[j];
                // A column with one entry cannot lead to another row, and skipping very long
                // columns bounds the work of the count.
                if (!(cc > 1 && cc < colLimit) || !(std::fabs(rowReader.Val(k)) > kZero)) continue;
                colReader.Read(*work.matrix_, j);
                for (int e = 0; e < colReader.Size(); ++e) {
                    const int i = colReader.Idx(e);
                    // A row with fewer than t entries cannot share more than t columns with p, so
                    // it is not counted.
                    if (i == p || work.consCount_[i] < t || !(std::fabs(colReader.Val(e)) > kZero)) continue;
                    counter.Add(i, 1);
                }
            }
            int numPartners = 0;
            for (int e = 0; e < counter.size_; ++e)
                if (counter.items_[e].val > t) partners[numPartners++] = counter.items_[e].idx;
            if (numPartners == 0) continue;

            // Loaded only once there are partners. Since p is not its own partner, pRow stays
            // valid through all the combinations that follow.
            ReadRow(work, rowReader, p, pRow);
            for (int k = 0; k < numPartners; ++k) {
                const int i = partners[k];
                shared.Clear();
                int numRatios = 0;
                // Stays true while each column of row i lies in p and each counted ratio matches
                // the one before it. It is then passed as sameRatios, which saves the sort.
                bool contained = true;
                rowReader.Read(*work.matrixT_, i);
                for (int e = 0; e < rowReader.Size(); ++e) {
                    const int j = rowReader.Idx(e);
                    if (work.varsCount_[j] <= 0) continue;
                    if (!pRow.IsInVec(j)) {
                        contained = false;
                        continue;
                    }
                    const double a = rowReader.Val(e);
                    // Stored before the ratio is judged. The update below needs the old value even
                    // when the ratio is out of range, or the entry would be taken for missing.
                    shared.AddIdx(j, a);
                    // The multiplier that would cancel this entry: 6 in row i against 3 in p gives
                    // -2.
                    const double ratio = -a / pRow.Get(j);
                    if (!(std::fabs(ratio) > kMinRatio && std::fabs(ratio) < kMaxRatio)) continue;
                    if (contained && numRatios > 0)
                        contained = std::fabs(ratio - ratios[numRatios - 1]) <= kZero;
                    ratios[numRatios++] = ratio;
                }
                if (numRatios == 0) continue;
                double lambda;
                const int count = SparsifyCommonRatio(ratios, numRatios, contained, lambda);
                // Each agreeing ratio stands for one cancelled entry, and each other column of p
                // can add at most one. For a row of 20 with 16 agreeing, at most 4 are added.
                if (count <= t) continue;

                rec.Open(p, i, lambda, work);
                for (int e = 0; e < pRow.size_; ++e) {
                    const int j = pRow.items_[e].idx;
                    const double old = shared.Get(j);
                    double v = lambda * pRow.items_[e].val + old;
                    // Snaps a cancelled value to exact zero. The counts drop only if the old value
                    // was more than negligible, and rise below only if there was no entry before;
                    // an altered value leaves them as they are.
                    if (std::fabs(v) < kZero) {
                        v = 0.0;
                        if (std::fabs(old) > kZero) {
                            --work.consCount_[i];
                            --work.varsCount_[j];
                        }
                    } else if (old == 0.0) {
                        ++work.consCount_[i];
                        ++work.varsCount_[j];
                    }
                    // Recorded for each column of p, including those where the target had no
                    // entry. Their old value 0 lets Postsolve remove the added coefficient again.
                    rec.Change(i, j, old, v, work);
                }
                rec.Close();
            }
        }
    }
    TVO_CATCH
}

// Open has already moved the row activities of each solution, so no value changes here.
void PresolveRowSparsify::PresolveSol(Sol<double>& sol, PresolveWorkWrapper& work) {
    (void)work;
    sol.ModifyKs();
    sol.ModifyXs();
    sol.ModifyXx();
    sol.ModifyKx();
}

void PresolveRowSparsify::Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) {
    (void)stats;
    TVO_TRY {
        if (numCombinations > 0) {
            post.matrix_->ResizeCache();
            post.matrixT_->ResizeCache();
            RowColData& cons = *post.cons_;
            // Runs backwards because a row can be the target of several combinations, and a source
            // can itself be changed later. Each step then finds bounds and coefficients as they
            // were right after its own combination.
            for (long long k = numCombinations - 1; k >= 0; --k) {
                const int source = sources[k];
                const int target = targets[k];
                const double lambda = multipliers[k];
                post.presolve_->DelFromLogics(target);
                for (long long e = changeStarts[k]; e < changeStarts[k + 1]; ++e) {
                    post.matrix_->ApiSetIJ(target, changeCols[e], changeOldVals[e], true);
                    post.matrixT_->ApiSetIJ(changeCols[e], target, changeOldVals[e], true);
                }
                const char key = oldKeys[k];
                // A free target has no bound to measure the shift by: the source's right-hand side
                // gives the same shift the bounds of any other key took.
                double delta = -lambda * cons.GetLos()[source];
                // The shift must be taken before the old bounds are put back below. With an upper
                // bound of 12 that had become 2, delta is 10, which equals -lambda * b for lambda
                // -2 and b = 5.
                if (HasLoBound(key))
                    delta = oldLos[k] - cons.GetLos()[target];
                else if (HasUpBound(key))
                    delta = oldUps[k] - cons.GetUps()[target];
                if (HasUpBound(key)) cons.SetUpI(target, oldUps[k]);
                if (HasLoBound(key)) cons.SetLoI(target, oldLos[k]);
                post.ForEachSol([&](Sol<double>& s) {
                    s.ModifyXs()[target] += delta;
                    double* dual = s.ModifyDualCons();
                    double* y = s.ModifyY();
                    // The target's dual priced target + lambda * source, so lambda times it
                    // belongs to the source while the target keeps its own. A target dual of 3
                    // with lambda -2 adds -6 to the source.
                    dual[source] += lambda * dual[target];
                    y[source] += lambda * y[target];
                });
            }
            // The loop reads only bounds and recorded values, not coefficients, so the restored
            // entries can be applied together at the end.
            post.matrix_->ApiApplyCache();
            post.matrixT_->ApiApplyCache();
        }
        post.ForEachSol([](Sol<double>& s) {
            s.ModifyKs();
            s.ModifyXs();
            s.ModifyDualCons();
            s.ModifyY();
        });
    }
    TVO_CATCH
}

}  // namespace tvo

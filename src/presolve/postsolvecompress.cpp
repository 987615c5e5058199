// Postsolve of the compression: the compressed problem grows back to the full numbering, the
// saved rows and columns back in their places, before any earlier record is undone.
#include <algorithm>
#include <cfloat>
#include <vector>

#include "matrix/matrix.h"
#include "presolve/internpresolve.h"
#include "presolve/postsolveworkwrapper.h"
#include "presolve/presolveelementary.h"
#include "presolve/presolveworkvector.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"

namespace tvo {

namespace {

void Expect(bool ok) {
    if (!ok) TVO_THROW(TvoRetPosBug);
}

// Per item of the other dimension, the entries that lie in removed vectors, each with the removed
// vector's full index, in ascending order of that index (the saved vectors are stored ascending).
struct Buckets {
    TvoVector<int> start;  // size + 1 offsets
    std::size_t total;
    TvoVector<int> idx;
    TvoVector<double> val;

    Buckets(Tools& tools, const Matrix& saved, const int* fullIdx, int size)
        : start(PresolveWorkVector<int>(tools, static_cast<std::size_t>(size) + 1, 0)),
          idx(PresolveWorkVector<int>(tools)),
          val(PresolveWorkVector<double>(tools)) {
        for (int k = 0; k < saved.GetVecNum(); ++k)
            for (int t = 0; t < saved.GetVecLen(k); ++t)
                ++start[static_cast<std::size_t>(saved.GetVecIdx(k)[t]) + 1];
        for (int i = 0; i < size; ++i)
            start[static_cast<std::size_t>(i) + 1] += start[static_cast<std::size_t>(i)];
        total = static_cast<std::size_t>(start.back());
        idx.resize(total);
        val.resize(total);
        TvoVector<int> next = PresolveWorkVector<int>(tools);
        next.assign(start.begin(), start.end() - 1);
        for (int k = 0; k < saved.GetVecNum(); ++k)
            for (int t = 0; t < saved.GetVecLen(k); ++t) {
                const int p = next[static_cast<std::size_t>(saved.GetVecIdx(k)[t])]++;
                idx[static_cast<std::size_t>(p)] = fullIdx[k];
                val[static_cast<std::size_t>(p)] = saved.GetVecVal(k)[t];
            }
    }
};

// Full indices of the kept items: all of 0..full-1 but the (ascending) removed ones.
TvoVector<int> Kept(Tools& tools, int full, const int* removed, int count) {
    TvoVector<int> kept = PresolveWorkVector<int>(tools);
    kept.reserve(static_cast<std::size_t>(full - count));
    int p = 0;
    for (int i = 0; i < full; ++i) {
        if (p < count && removed[p] == i) {
            ++p;
            continue;
        }
        kept.push_back(i);
    }
    return kept;
}

// One full-size matrix of `fullVecs` vectors over `fullSize` positions: a kept vector is the next
// compressed one with its positions translated, followed by its entries in removed vectors; a
// removed vector is the next saved one unchanged.
void Rebuild(Tools& tools, Matrix& out, Matrix& compressed, const Matrix& saved,
             const TvoVector<int>& keptPos, const int* removedVecs, int numRemoved, const Buckets& inRemoved,
             int fullVecs, int fullSize, long long nz) {
    out.ApiSetMaxNz(nz);
    out.ApiAppendEmptyCons(fullSize);
    // Every vector is put together before the first is appended, so that `out` is sized once.
    // The entry count is known up front: the arrays are written by position, never grown.
    std::size_t total = inRemoved.total;
    for (int k = 0; k < numRemoved; ++k) total += static_cast<std::size_t>(saved.GetVecLen(k));
    for (int c = 0; c < compressed.GetVecNum(); ++c)
        total += static_cast<std::size_t>(compressed.GetVecLen(c));
    TvoVector<int> lengths = PresolveWorkVector<int>(tools, static_cast<std::size_t>(fullVecs));
    TvoVector<int> idx = PresolveWorkVector<int>(tools, total);
    TvoVector<double> val = PresolveWorkVector<double>(tools, total);
    std::size_t w = 0;
    int nextKept = 0;
    int nextSaved = 0;
    for (int v = 0; v < fullVecs; ++v) {
        const std::size_t before = w;
        if (nextSaved < numRemoved && removedVecs[nextSaved] == v) {
            const int k = nextSaved++;
            int len;
            const int* si;
            const double* sv;
            saved.GetVecPtr(k, len, si, sv);
            Expect(static_cast<std::size_t>(len) <= total - w);
            std::copy(si, si + len, idx.data() + w);
            std::copy(sv, sv + len, val.data() + w);
            w += static_cast<std::size_t>(len);
        } else {
            const int c = nextKept++;
            int len;
            const int* ci;
            const double* cv;
            compressed.GetVecPtr(c, len, ci, cv);
            const std::size_t b = static_cast<std::size_t>(inRemoved.start[static_cast<std::size_t>(v)]);
            const std::size_t e = static_cast<std::size_t>(inRemoved.start[static_cast<std::size_t>(v) + 1]);
            Expect(static_cast<std::size_t>(len) + (e - b) <= total - w);
            for (int t = 0; t < len; ++t) {
                idx[w] = keptPos[static_cast<std::size_t>(ci[t])];
                val[w] = cv[t];
                ++w;
            }
            std::copy(inRemoved.idx.data() + b, inRemoved.idx.data() + e, idx.data() + w);
            std::copy(inRemoved.val.data() + b, inRemoved.val.data() + e, val.data() + w);
            w += e - b;
        }
        lengths[static_cast<std::size_t>(v)] = static_cast<int>(w - before);
    }
    out.ApiAppendVarsOneByOne(fullVecs, lengths.data(), idx.data(), val.data());
    out.ApiApplyCache();
}

// Grows a table back: kept items from the compressed table in order, removed ones as given. The
// table grows at its end, so walking it backwards moves every kept item up before its old place
// is written: no copy of the table is needed.
void GrowData(RowColData& data, int full, const int* removed, int count, const char* types,
              const double* weights, char key, double lo, double up) {
    data.Expand(count);
    // Written as SetKeyI, SetLoI, SetUpI and SetObjI write them, to the arrays and the item
    // records alike; the growth has marked the derived data stale already.
    char* keys = data.GetKeysRW();
    double* los = data.GetLosRW();
    double* ups = data.GetUpsRW();
    double* obj = data.GetObjRW();
    char* typesRW = data.GetTypesRW();
    double* weightsRW = data.GetBranchWeightsRW();
    RowColElem* elems = data.GetElemsRW();
    int p = count - 1;
    int q = full - count - 1;
    for (int i = full - 1; i >= 0; --i) {
        char type;
        double weight;
        char k;
        double l;
        double u;
        double c;
        if (p >= 0 && removed[p] == i) {
            type = types[p];
            weight = weights[p];
            k = key;
            l = lo;
            u = up;
            c = 0.0;
            --p;
        } else {
            type = typesRW[q];
            weight = weightsRW[q];
            k = keys[q];
            l = los[q];
            u = ups[q];
            c = obj[q];
            --q;
        }
        keys[i] = k;
        elems[i].key = k;
        los[i] = l;
        elems[i].lo = l;
        ups[i] = u;
        elems[i].up = u;
        obj[i] = c;
        elems[i].c = c;
        typesRW[i] = type;
        weightsRW[i] = weight;
    }
}

}  // namespace

void PresolveCompress::ExpandMap(int mc, int nc, const int* delCons, int r, const int* delVars, int c,
                                 int* map) {
    TVO_TRY {
        const int m = mc + r;
        int f = 0;
        int p = 0;
        for (int i = 0; i < mc; ++i) {
            while (p < r && delCons[p] <= f) {
                ++f;
                ++p;
            }
            map[i] = f++;
        }
        f += r - p;
        Expect(f == m);
        int q = 0;
        for (int j = 0; j < nc; ++j) {
            while (q < c && delVars[q] <= f - m) {
                ++f;
                ++q;
            }
            map[mc + j] = f++;
        }
        f += c - q;
        Expect(f == m + nc + c);
    }
    TVO_CATCH
}

void PresolveCompress::Postsolve(PresolveStats& stats, PostsolveWorkWrapper& post) {
    TVO_TRY {
        const int r = numDelCons;
        const int c = numDelVars;
        if (r + c == 0) return;
        const int mc0 = *post.numCons_;
        const int nc0 = *post.numVars_;
        InternPresolve& presolve = *post.presolve_;
        if (presolve.isMip_ && presolve.remapMip_ != nullptr && presolve.GetLogics() != nullptr) {
            TvoVector<int> map = PresolveWorkVector<int>(*tools, static_cast<std::size_t>(mc0 + nc0));
            if (mc0 + nc0 > 0) ExpandMap(mc0, nc0, delCons, r, delVars, c, map.data());
            presolve.remapMip_(presolve, MipRemapStep::Expand, mc0 + nc0 > 0 ? map.data() : nullptr, mc0 + r,
                               nc0 + c);
        }
        stats.current.consFr += r;
        stats.current.varsFx += c;
        const int mc = *post.numCons_;
        const int nc = *post.numVars_;
        *post.numCons_ += r;
        *post.numVars_ += c;
        const int m = mc + r;
        const int n = nc + c;
        Matrix& a = *post.matrix_;
        Matrix& t = *post.matrixT_;
        Expect(a.IsColOrder() && t.IsColOrder());
        Expect(a.GetCons() == mc && a.GetVars() == nc && t.GetCons() == nc && t.GetVars() == mc);
        a.ApiApplyCache();
        t.ApiApplyCache();

        const TvoVector<int> keptRows = Kept(*tools, m, delCons, r);
        const TvoVector<int> keptCols = Kept(*tools, n, delVars, c);
        const Buckets rowsInRemovedCols(*tools, *delVarsMatrix, delVars, m);
        const Buckets colsInRemovedRows(*tools, *delConsMatrix, delCons, n);
        const long long nz = a.ApiGetNz() + numDelNz;
        Matrix fullT(*tools, MemStatMatrix);
        Matrix fullA(*tools, MemStatMatrix);
        Rebuild(*tools, fullT, t, *delConsMatrix, keptCols, delCons, r, rowsInRemovedCols, m, n, nz);
        Rebuild(*tools, fullA, a, *delVarsMatrix, keptRows, delVars, c, colsInRemovedRows, n, m, nz);
        a.Swap(fullA);
        t.Swap(fullT);
        a.ResizeCache();
        t.ResizeCache();

        if (r > 0)
            GrowData(*post.cons_, m, delCons, r, delConsTypes, delConsWeights, TvoBndFr, -DBL_MAX, DBL_MAX);
        if (c > 0) GrowData(*post.vars_, n, delVars, c, delVarsTypes, delVarsWeights, TvoBndFx, 0.0, 0.0);
        post.ForEachSol([&](Sol<double>& s) { PostsolveSol(s, nullptr, nullptr, stats, post); });
    }
    TVO_CATCH
}

void PresolveCompress::PostsolveSol(Sol<double>& sol, MarkArray* rowMarks, MarkArray* colMarks,
                                    PresolveStats& stats, PostsolveWorkWrapper& post) {
    TVO_TRY {
        // The removed lists are ascending, so a cursor over them marks the items.
        (void)rowMarks;
        (void)colMarks;
        (void)stats;
        (void)post;
        const int r = numDelCons;
        const int c = numDelVars;
        if (r + c == 0) return;
        // The arrays grow at their end, so walking them backwards moves every kept entry up before
        // its old place is written: no copy of the solution is needed.
        if (r > 0) {
            sol.ExpandCons(r);
            const int m = sol.GetNumCons();
            char* ks = sol.ModifyKs();
            double* xs = sol.ModifyXs();
            double* dual = sol.ModifyDualCons();
            double* y = sol.ModifyY();
            int p = r - 1;
            int q = m - r - 1;
            for (int i = m - 1; i >= 0; --i) {
                if (p >= 0 && delCons[p] == i) {
                    ks[i] = TvoStaSb;
                    xs[i] = 0.0;
                    dual[i] = 0.0;
                    y[i] = 0.0;
                    --p;
                } else {
                    ks[i] = ks[q];
                    xs[i] = xs[q];
                    dual[i] = dual[q];
                    y[i] = y[q];
                    --q;
                }
            }
        }
        if (c > 0) {
            sol.ExpandVars(c);
            const int n = sol.GetNumVars();
            char* kx = sol.ModifyKx();
            double* xx = sol.ModifyXx();
            double* rc = sol.ModifyRc();
            int p = c - 1;
            int q = n - c - 1;
            for (int j = n - 1; j >= 0; --j) {
                if (p >= 0 && delVars[p] == j) {
                    kx[j] = TvoStaFx;
                    xx[j] = 0.0;
                    rc[j] = 0.0;
                    --p;
                } else {
                    kx[j] = kx[q];
                    xx[j] = xx[q];
                    rc[j] = rc[q];
                    --q;
                }
            }
        }
    }
    TVO_CATCH
}

}  // namespace tvo

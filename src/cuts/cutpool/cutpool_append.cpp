// Cut pool: appending. With the duplicate test on, a new cut is sorted by index, hashed over its
// index pattern and compared with the stored cuts of that hash; a parallel cut is refused, stored
// as a tighter copy, or merged into the stored one. Stored cuts may be rescaled. Ids are made
// from the pool's seed, its append counter, its cut count and its random stamp.
#include <algorithm>
#include <cmath>

#include "cuts/cutpool/cutpool.h"
#include "cuts/cutpool/cutpool_lock.h"
#include "memmanager/memman.h"
#include "smartptr/smartptr.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "vector/sparsevector.h"

namespace tvo {

namespace {

constexpr std::uint64_t kGolden = 0x9e3779b9ULL;
constexpr double kMergeTol = 1e-6;

std::uint64_t MixId(std::uint64_t s, std::uint64_t v) {
    return s ^ (v + kGolden + 130 * s + (s >> 2));
}

bool HasUpper(char k) {
    return k == TvoBndUp || k == TvoBndRa || k == TvoBndFx;
}

bool HasLower(char k) {
    return k == TvoBndLo || k == TvoBndRa || k == TvoBndFx;
}

// The partner of a new cut and what the merge made of the partner's key and bounds.
struct CutMergeResult {
    char key;
    double lo;
    double up;
    bool tightened;
};

// The new cut (key k, bounds l and u, already in the partner's scale) merged into the partner's
// key and bounds; a free partner whose bound is needed is an internal error.
CutMergeResult MergeBounds(char ks, double ls, double us, char k, double l, double u) {
    CutMergeResult r{ks, ls, us, false};
    if (HasUpper(k)) {
        if (r.key == TvoBndFr) TVO_THROW(TvoRetPosBug);
        if (r.key == TvoBndLo) {
            r.up = u;
            r.key = u < r.lo + kMergeTol ? TvoBndFx : TvoBndRa;
            r.tightened = true;
        } else if (u < r.up - kMergeTol) {
            r.up = u;
            if ((r.key == TvoBndRa || r.key == TvoBndFx) && u < r.lo + kMergeTol) r.key = TvoBndFx;
            r.tightened = true;
        }
    }
    if (HasLower(k)) {
        if (r.key == TvoBndFr) TVO_THROW(TvoRetPosBug);
        if (r.key == TvoBndUp) {
            r.lo = l;
            r.key = r.up < l + kMergeTol ? TvoBndFx : TvoBndRa;
            r.tightened = true;
        } else if (l > r.lo + kMergeTol) {
            r.lo = l;
            if ((r.key == TvoBndRa || r.key == TvoBndFx) && l + kMergeTol > r.up) r.key = TvoBndFx;
            r.tightened = true;
        }
    }
    return r;
}

// Key and bounds of a cut whose coefficients are multiplied by f.
void ScaleKeyAndBounds(double f, char& key, double& lo, double& up) {
    if (f >= 0) {
        if (HasLower(key)) lo *= f;
        if (HasUpper(key)) up *= f;
        return;
    }
    switch (key) {
        case TvoBndLo:
            key = TvoBndUp;
            up = f * lo;
            break;
        case TvoBndUp:
            key = TvoBndLo;
            lo = f * up;
            break;
        case TvoBndRa: {
            const double oldLo = lo;
            lo = f * up;
            up = f * oldLo;
            break;
        }
        case TvoBndFx:
            lo *= f;
            up *= f;
            break;
        default:
            TVO_THROW(TvoRetPosBug);
    }
}

// The ratio stored / new when the sorted new cut is a multiple of the stored one, else 0 (a pair
// with no entry above zeroTol is not parallel).
double ParallelRatio(int nzs, const int* is, const double* vs, int nzn, const int* in, const double* vn,
                     double zeroTol, double parTol) {
    double f = 0;
    int p = 0;
    int q = 0;
    for (;;) {
        while (p < nzs && std::fabs(vs[p]) < zeroTol) ++p;
        while (q < nzn && std::fabs(vn[q]) < zeroTol) ++q;
        const bool endS = p >= nzs;
        const bool endN = q >= nzn;
        if (endS && endN) return f;
        if (endS || endN) return 0;
        if (is[p] != in[q]) return 0;
        const double r = vs[p] / vn[q];
        if (f == 0)
            f = r;
        else if (std::fabs(f - r) > parTol)
            return 0;
        ++p;
        ++q;
    }
}

// Brings the coefficients into a standard range; a cut without a coefficient above zeroTol stays.
void ScaleCut(int nz, double* val, char key, double& lo, double& up, double zeroTol) {
    double m = 0;
    double big = 0;
    bool any = false;
    for (int k = 0; k < nz; ++k) {
        const double a = std::fabs(val[k]);
        if (!(a > zeroTol)) continue;
        if (!any || a < m) m = a;
        if (!any || a > big) big = a;
        any = true;
    }
    if (!any) return;
    double s = 1;
    if (m < 0.01) {
        if (big / m < 1e5)
            s = 1 / m;
        else if (big < 1e5)
            s = 1e5 / big;
        else
            return;
    } else {
        s = (m / big > 0.01 || big < 1) ? 1 / big : 0.01 / m;
    }
    if (s == 1) return;
    for (int k = 0; k < nz; ++k) val[k] *= s;
    if (HasLower(key)) lo *= s;
    if (HasUpper(key)) up *= s;
}

// Geometric growth for one more element (reserve alone would grow one by one).
template <class V>
void GrowForOne(V& v) {
    if (v.size() < v.capacity()) return;
    v.reserve(std::max<std::size_t>(8, 2 * v.capacity()));
}

}  // namespace

std::uint64_t CutPool::HashIndices(int nz, const int* idx) {
    std::uint64_t h = 0;
    for (int k = 0; k < nz; ++k) {
        const std::uint64_t x = static_cast<std::uint64_t>(static_cast<std::int64_t>(idx[k]));
        h ^= x + kGolden + (h << 6) + (h >> 2);
    }
    return h;
}

unsigned long CutPool::NewCutId(unsigned long a, unsigned long b) const {
    return Shared([&] { return NewCutIdST(a, b); });
}

unsigned long CutPool::NewCutIdST(unsigned long a, unsigned long b) const {
    const std::uint64_t n = static_cast<std::uint64_t>(numCuts_);
    std::uint64_t h = MixId(a, b + n);
    h = MixId(h, n);
    return MixId(h, stamp_);
}

void CutPool::SetMergeCuts(bool merge) {
    TVO_TRY {
        if (GetNumCuts() != 0) TVO_THROW(TvoRetPosBug);
        merge_ = merge;
    }
    TVO_CATCH
}

void CutPool::SetCheckDupCuts(bool check) {
    TVO_TRY {
        if (GetNumCuts() != 0) TVO_THROW(TvoRetPosBug);
        checkDup_ = check;
    }
    TVO_CATCH
}

void CutPool::SetScaleCuts(bool scale) {
    scale_ = scale;
}

bool CutPool::Append(CutMethod method, char key, double lo, double up, int nz, const int* idx,
                     const double* val, unsigned long id, bool useId, double zeroTol, double parTol,
                     double feasTol) {
    TVO_TRY {
        return Exclusive(
            [&] { return AppendST(method, key, lo, up, nz, idx, val, id, useId, zeroTol, parTol, feasTol); });
    }
    TVO_CATCH
}

bool CutPool::Append(CutMethod method, char key, double lo, double up, const SparseVector<double, false>& vec,
                     unsigned long id, bool useId, double zeroTol, double parTol, double feasTol) {
    TVO_TRY {
        return Exclusive([&] {
            const int nz = vec.size_;
            if (nz < 1) return false;
            if (static_cast<unsigned long>(nz) > tools_.GetMem()->GetSize(1)) TVO_THROW(TvoRetPosBug);
            SmartPtrPool<int> idxPtr(&tools_, 1, __FILE__, __LINE__);
            SmartPtrPool<double> valPtr(&tools_, 1, __FILE__, __LINE__);
            int* idx = idxPtr.GetPtr();
            double* val = valPtr.GetPtr();
            for (int k = 0; k < nz; ++k) {
                idx[k] = vec.items_[k].idx;
                val[k] = vec.items_[k].val;
            }
            return AppendST(method, key, lo, up, nz, idx, val, id, useId, zeroTol, parTol, feasTol);
        });
    }
    TVO_CATCH
}

bool CutPool::AppendST(CutMethod method, char key, double lo, double up, int nz, const int* idx,
                       const double* val, unsigned long id, bool useId, double zeroTol, double parTol,
                       double feasTol) {
    TVO_TRY {
        if (nz < 1) return false;
        // Checked before anything is copied or stored: the work vectors have column length and
        // the cut matrix one row per variable.
        const int vars = cuts_.GetCons();
        if (nz > vars || static_cast<unsigned long>(nz) > tools_.GetMem()->GetSize(1))
            TVO_THROW(TvoRetPosBug);
        for (int k = 0; k < nz; ++k)
            if (idx[k] < 0 || idx[k] >= vars) TVO_THROW(TvoRetPosBug);

        SmartPtrPool<int> idxPtr(&tools_, 1, __FILE__, __LINE__);
        SmartPtrPool<double> valPtr(&tools_, 1, __FILE__, __LINE__);
        int* ci = idxPtr.GetPtr();
        double* cv = valPtr.GetPtr();
        std::copy(idx, idx + nz, ci);
        std::copy(val, val + nz, cv);

        std::uint64_t hash = 0;
        int partner = -1;
        double f = 0;
        if (checkDup_) {
            SortIdxVal(sortWork_, ci, ci + nz, cv);
            hash = HashIndices(nz, ci);
            const auto bucket = numCuts_ > 0 ? buckets_.find(hash) : buckets_.end();
            if (bucket != buckets_.end()) {
                const Matrix& m = SettledCuts();
                for (const std::uint64_t other : bucket->second) {
                    const int c = GetCutIdxST(other);
                    if (c < 0) TVO_THROW(TvoRetPosBug);
                    f = ParallelRatio(m.GetVecLen(c), m.GetVecIdx(c), m.GetVecVal(c), nz, ci, cv, zeroTol,
                                      parTol);
                    if (f != 0) {
                        partner = c;
                        break;
                    }
                }
            }
        }

        bool store = true;
        bool tightened = false;
        CutMergeResult merged{0, 0, 0, false};
        if (partner >= 0) {
            for (int k = 0; k < nz; ++k) cv[k] *= f;
            ScaleKeyAndBounds(f, key, lo, up);
            merged = MergeBounds(bounds_.GetKeys()[partner], bounds_.GetLos()[partner],
                                 bounds_.GetUps()[partner], key, lo, up);
            tightened = merged.tightened;
            if (!merge_) {
                store = tightened;
            } else if ((key == TvoBndRa || key == TvoBndFx) && merged.lo - feasTol > merged.up) {
                tightened = false;
            } else {
                store = false;
            }
        }

        if (!useId) id = NewCutIdST(idSeed_, appendCount_);

        if (partner >= 0 && merge_ && !store) {
            bounds_.SetKeyI(partner, merged.key);
            bounds_.SetLoI(partner, merged.lo);
            bounds_.SetUpI(partner, merged.up);
            if (!tightened) return false;
            // The partner takes the new id: its record moves to the new id's place, and the new id
            // takes the old one's place in the bucket.
            const unsigned long oldId = ids_[partner];
            std::vector<std::uint64_t>& list = buckets_[hash];
            for (std::uint64_t& e : list)
                if (e == oldId) {
                    e = id;
                    break;
                }
            EraseRecord(position_[partner]);
            InsertRecord(LowerBound(id), partner, id);
            ids_[partner] = id;
            hashes_[partner] = hash;
            methods_[partner] = method;
            ++appendCount_;
            return true;
        }
        if (!store) return false;

        if (scale_) ScaleCut(nz, cv, key, lo, up, zeroTol);
        const int p = LowerBound(id);
        const int n = numCuts_;
        // Room first, and the neighbours before the pool's own lists, so that a failure leaves
        // the pool as it was.
        GrowForOne(ids_);
        GrowForOne(hashes_);
        GrowForOne(methods_);
        GrowForOne(sorted_);
        GrowForOne(position_);
        const TvoVarType type = TvoVarTypeCont;
        const TvoBoundKey bk = static_cast<TvoBoundKey>(key);
        const double obj = 0;
        bounds_.Expand(1, &type, &bk, &obj, &lo, &up, nullptr);
        try {
            cuts_.ApiAppendVar(nz, ci, cv);
            if (checkDup_) buckets_[hash].push_back(id);
        } catch (...) {
            if (checkDup_) {
                const auto b = buckets_.find(hash);
                if (b != buckets_.end() && b->second.empty()) buckets_.erase(b);
            }
            if (cuts_.GetVars() > n) cuts_.ApiDeleteVars(1);
            bounds_.Delete(1);
            throw;
        }
        ids_.push_back(id);
        hashes_.push_back(hash);
        methods_.push_back(method);
        position_.push_back(p);
        InsertRecord(p, n, id);
        ++appendCount_;
        ++numCuts_;
        // A tighter copy of a stored cut keeps the stamp; any other stored cut renews it.
        if (!tightened) DrawStamp();
        return true;
    }
    TVO_CATCH
}

}  // namespace tvo

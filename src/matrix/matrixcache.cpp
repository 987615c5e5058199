#include "matrix/matrixcache.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "matrix/matrixutil.h"
#include "memmanager/memman.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

const double kCacheGrowFactor = 1.5;
// A new cache has room for this many vectors (times the grow factor) and hooks.
const int kInitialVectors = 50;
const long long kInitialHooks = 300;

MemAlloc& ContextAlloc(Tools& tools) {
    return tools.GetMem()->GetMemAlloc();
}

}  // namespace

MatrixCache::MatrixCache(Tools& tools, MemStatTypes stat)
    : tools_(tools),
      vecnum_(0),
      maxvecnum_(0),
      nz_(0),
      freenum_(0),
      maxnz_(0),
      addnum_(0),
      growfactor_(kCacheGrowFactor),
      vechooks_(MemStl<CacheVecHook>(&ContextAlloc(tools), stat)),
      hookpool_(MemStl<CacheElemHook>(&ContextAlloc(tools), stat)),
      veclists_(nullptr),
      listsalloc_(&ContextAlloc(tools)),
      stat_(stat) {
    TVO_TRY {
        // Both are only announced: the lists come with the first vector followed, the hooks with
        // the first change, so a matrix that never uses its cache allocates nothing for it.
        maxvecnum_ = MatrixTruncToInt(static_cast<double>(kInitialVectors) * growfactor_);
        SetMaxNz(kInitialHooks, false, nullptr, nullptr);
    }
    TVO_CATCH
}

MatrixCache::~MatrixCache() {
    ReleaseLists();
    freelist_.clear();
    activelist_.clear();
}

void MatrixCache::ReleaseLists() noexcept {
    CacheElemList* lists = veclists_;
    veclists_ = nullptr;
    if (lists != nullptr) listsalloc_->DeAlloc(lists, __FILE__, __LINE__, stat_);
}

void MatrixCache::CheckVector(int vector) const {
    TVO_TRY {
        if (vector < 0 || vector >= vecnum_) TVO_THROW(TvoRetPosBug);
    }
    TVO_CATCH
}

void MatrixCache::ToFreeList(CacheElemList& from, CacheElemList::iterator it) {
    CacheElemHook& hook = *it;
    from.erase(it);
    freelist_.push_back(hook);
    ++freenum_;
}

void MatrixCache::Clear() {
    TVO_TRY {
        // Only active vectors have pending changes.
        for (const CacheVecHook& h : activelist_) veclists_[h.value_].clear();
        activelist_.clear();
        freelist_.clear();
        hookpool_.clear();
        nz_ = 0;
        freenum_ = 0;
        addnum_ = 0;
    }
    TVO_CATCH
}

void MatrixCache::Swap(MatrixCache& other) {
    TVO_TRY {
        if (&other == this) return;
        std::swap(veclists_, other.veclists_);
        std::swap(listsalloc_, other.listsalloc_);
        std::swap(vecnum_, other.vecnum_);
        std::swap(maxvecnum_, other.maxvecnum_);
        std::swap(nz_, other.nz_);
        std::swap(addnum_, other.addnum_);
        std::swap(freenum_, other.freenum_);
        std::swap(maxnz_, other.maxnz_);
        std::swap(growfactor_, other.growfactor_);
        std::swap(stat_, other.stat_);
        vechooks_.swap(other.vechooks_);
        hookpool_.swap(other.hookpool_);
        activelist_.swap(other.activelist_);
        freelist_.swap(other.freelist_);
    }
    TVO_CATCH
}

void MatrixCache::SetMaxSize(int n) {
    TVO_TRY {
        // Announced lists are built once a vector is followed, at the announced size.
        const bool announced = veclists_ == nullptr;
        if (maxvecnum_ >= n && (!announced || n == 0)) return;
        const int newmax =
            maxvecnum_ >= n ? maxvecnum_ : MatrixTruncToInt(static_cast<double>(n) * growfactor_);
        GrowLists(n, newmax);
    }
    TVO_CATCH
}

void MatrixCache::ReserveFollow(int n) {
    TVO_TRY {
        if (n <= vecnum_ || !activelist_.empty() || !freelist_.empty()) return;
        // The size SetMaxSize reaches over vecnum_ + 1, ..., n: the first call that exceeds the
        // room grows it to 1.5 times its own size, and so does each call one past the new room.
        int max = maxvecnum_;
        if (max < vecnum_ + 1) max = MatrixTruncToInt(static_cast<double>(vecnum_ + 1) * growfactor_);
        while (max < n) max = MatrixTruncToInt(static_cast<double>(max + 1) * growfactor_);
        if (max == maxvecnum_ && veclists_ != nullptr) return;
        GrowLists(n, max);
    }
    TVO_CATCH
}

void MatrixCache::GrowLists(int n, int newmax) {
    TVO_TRY {
        // Everything that can fail is taken before the cache changes, so a failure leaves it
        // consistent (never more lists counted than allocated).
        VecHookVector hooks(static_cast<std::size_t>(newmax), vechooks_.get_allocator());
        for (int i = 0; i < newmax; ++i) hooks[i].value_ = i;
        MemAlloc& alloc = ContextAlloc(tools_);
        CacheElemList* lists =
            alloc.Alloc<CacheElemList>(static_cast<unsigned long>(newmax), __FILE__, __LINE__, stat_);
        for (const CacheVecHook& h : activelist_) {
            if (h.value_ >= n) {
                alloc.DeAlloc(lists, __FILE__, __LINE__, stat_);
                TVO_THROW(TvoRetPosBug);
            }
        }

        // The free list is forgotten; its hooks stay counted in freenum_ until the next
        // compaction or Clear.
        freelist_.clear();
        for (const CacheVecHook& h : activelist_) lists[h.value_].swap(veclists_[h.value_]);
        ReleaseLists();
        veclists_ = lists;
        listsalloc_ = &alloc;
        maxvecnum_ = newmax;

        // The rebuilt active list holds the same vectors in reverse order.
        CacheVecList reversed;
        for (const CacheVecHook& h : activelist_) reversed.push_front(hooks[h.value_]);
        activelist_.clear();
        activelist_.swap(reversed);
        vechooks_.swap(hooks);
    }
    TVO_CATCH
}

void MatrixCache::SetMaxNz(long long m, bool keep, int* list, int* mark) {
    TVO_TRY {
        if (!keep) Clear();
        if (m == maxnz_) return;
        if (m > maxnz_) m = MatrixTruncToLong(static_cast<double>(m) * growfactor_);
        Repool(m, keep, list, mark);
    }
    TVO_CATCH
}

void MatrixCache::Repool(long long m, bool keep, int* list, int* mark) {
    TVO_TRY {
        if (m < 0) TVO_THROW(TvoRetPosBug);
        if (list != nullptr && mark != nullptr) EraseDuplicates(list, mark);

        long long pending = 0;
        if (keep) {
            for (const CacheVecHook& h : activelist_) {
                int v = h.value_;
                if (v >= vecnum_) TVO_THROW(TvoRetPosBug);
                pending += static_cast<long long>(veclists_[v].size());
            }
            // Fewer hooks than pending changes would lose changes silently.
            if (pending > m) TVO_THROW(TvoRetPosBug);
        }
        // Without pending changes the new pool is only announced; the first Add builds it.
        ElemHookVector pool(hookpool_.get_allocator());
        if (pending > 0) pool.reserve(static_cast<std::size_t>(m));
        long long c = 0;
        if (pending > 0) {
            for (const CacheVecHook& h : activelist_) {
                CacheElemList& changes = veclists_[h.value_];
                CacheElemList copies;
                for (const CacheElemHook& old : changes) {
                    CacheElemHook& slot = pool.emplace_back();
                    ++c;
                    slot.value_ = old.value_;
                    copies.push_back(slot);
                }
                changes.clear();
                changes.swap(copies);
            }
        }
        freelist_.clear();
        nz_ = c;
        freenum_ = 0;
        maxnz_ = m;
        hookpool_.swap(pool);
    }
    TVO_CATCH
}

void MatrixCache::BuildPool() {
    // A deferred pool is announced with no hook taken yet.
    TVO_ASSERT(nz_ == 0 && freelist_.empty());
    // The whole pool is allocated at once, so hooks never move while they are linked, but hooks
    // are constructed only as they are taken: a large pool of which a few hooks are used touches
    // only the pages of those.
    ElemHookVector pool(hookpool_.get_allocator());
    pool.reserve(static_cast<std::size_t>(maxnz_));
    hookpool_.swap(pool);
}

void MatrixCache::SweepVector(int vector, int* list, int* mark) {
    CacheElemList& changes = veclists_[vector];
    int count = 0;
    CacheElemList::iterator it = changes.end();
    while (it != changes.begin()) {
        --it;
        int p = it->value_.idx;
        if (mark[p] <= 0) {
            mark[p] = 1;
            list[count++] = p;
        } else {
            // A later change of this position was met nearer the back: this one is superseded.
            CacheElemList::iterator next = std::next(it);
            ToFreeList(changes, it);
            it = next;
        }
    }
    for (int k = 0; k < count; ++k) mark[list[k]] = 0;
}

void MatrixCache::EraseDuplicates(int* list, int* mark) {
    TVO_TRY {
        for (const CacheVecHook& h : activelist_) SweepVector(h.value_, list, mark);
        addnum_ = 0;
    }
    TVO_CATCH
}

long long MatrixCache::GrownPoolSize(long long size) const {
    // The request (one more hook, the grow factor, twice the vectors), grown once more by
    // SetMaxNz's rule for a larger pool.
    long long r = std::max(size + 1, MatrixTruncToLong(static_cast<double>(size) * growfactor_));
    r = std::max(r, 2LL * vecnum_);
    return MatrixTruncToLong(static_cast<double>(r) * growfactor_);
}

void MatrixCache::ReserveAdds(long long adds) {
    TVO_TRY {
        if (adds <= 0 || freenum_ != 0 || !freelist_.empty()) return;
        // Without free hooks every Add takes a new one, and the pool grows when the next hook
        // would pass its end: the same growths, computed ahead without copying.
        const long long need = nz_ + adds;
        long long size = maxnz_;
        while (size < need) size = GrownPoolSize(size);
        if (size != maxnz_) Repool(size, true, nullptr, nullptr);
    }
    TVO_CATCH
}

void MatrixCache::Add(int position, int vector, double value, bool keepZero, int* list, int* mark) {
    TVO_TRY {
        CheckVector(vector);
        if (nz_ == maxnz_ && freelist_.empty()) Repool(GrownPoolSize(maxnz_), true, list, mark);
        if (!keepZero && value == 0.0) return;

        CacheElemHook* hook;
        if (!freelist_.empty()) {
            hook = &freelist_.front();
            freelist_.pop_front();
            --freenum_;
        } else {
            if (hookpool_.capacity() == 0) BuildPool();
            // The growth above leaves room: taking a hook never reallocates the pool.
            TVO_ASSERT(hookpool_.size() < hookpool_.capacity());
            hook = &hookpool_.emplace_back();
            ++nz_;
        }
        hook->value_.idx = position;
        hook->value_.val = value;
        if (veclists_[vector].empty()) AddActiveI(vector);
        veclists_[vector].push_back(*hook);
        ++addnum_;
    }
    TVO_CATCH
}

void MatrixCache::EmptyCacheI(int vector, bool erase) {
    TVO_TRY {
        if (vecnum_ <= 0) return;
        CheckVector(vector);
        CacheElemList& changes = veclists_[vector];
        if (changes.empty()) return;
        if (erase) EraseActiveI(vector);
        while (!changes.empty()) ToFreeList(changes, changes.begin());
    }
    TVO_CATCH
}

void MatrixCache::EraseActiveI(int vector) {
    TVO_TRY {
        CheckVector(vector);
        CacheVecHook& hook = vechooks_[static_cast<std::size_t>(vector)];
        // The list's erase does not check linkage itself.
        TVO_ASSERT(hook.is_linked());
        activelist_.erase(activelist_.iterator_to(hook));
    }
    TVO_CATCH
}

void MatrixCache::AddActiveI(int vector) {
    TVO_TRY {
        CheckVector(vector);
        CacheVecHook& hook = vechooks_[static_cast<std::size_t>(vector)];
        TVO_ASSERT(!hook.is_linked());
        activelist_.push_back(hook);
    }
    TVO_CATCH
}

void MatrixCache::SetSize(int n) {
    TVO_TRY {
        if (n < 0) TVO_THROW(TvoRetPosBug);
        if (n == vecnum_) return;
        for (int v = n; v < vecnum_; ++v) {
            if (!veclists_[v].empty()) {
                EmptyCacheI(v, false);
                EraseActiveI(v);
            }
        }
        SetMaxSize(n);
        vecnum_ = n;
    }
    TVO_CATCH
}

bool MatrixCache::GetLatest(int vector, int position, double* value) const {
    TVO_TRY {
        CheckVector(vector);
        const CacheElemList& changes = veclists_[vector];
        for (CacheElemList::const_reverse_iterator it = changes.rbegin(); it != changes.rend(); ++it) {
            if (it->value_.idx == position) {
                *value = it->value_.val;
                return true;
            }
        }
        return false;
    }
    TVO_CATCH
}

void MatrixCache::DropPosition(int vector, int position) {
    TVO_TRY {
        CheckVector(vector);
        CacheElemList& changes = veclists_[vector];
        if (changes.empty()) return;
        CacheElemList::iterator it = changes.begin();
        while (it != changes.end()) {
            CacheElemList::iterator next = std::next(it);
            if (it->value_.idx == position) ToFreeList(changes, it);
            it = next;
        }
        if (changes.empty()) EraseActiveI(vector);
    }
    TVO_CATCH
}

}  // namespace tvo

// Cut pool: construction and destruction, the count and per-cut accessors, the lookup by id, the
// capacity hint, the change-cache clean-up and the id stamp.
#include "cuts/cutpool/cutpool.h"

#include <algorithm>

#include "cuts/cutpool/cutpool_lock.h"
#include "memmanager/memman.h"
#include "tools/exc.h"
#include "tools/randomgenerator.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Ties a list's storage to the context's memory manager and books it under the MIP cuts statistic.
template <class T>
MemStl<T> CutPoolAlloc(Tools& tools) {
    return MemStl<T>(&tools.GetMem()->GetMemAlloc(), MemStatMipCuts);
}

}  // namespace

CutPool::CutPool(Tools& tools, unsigned long idSeed, int vars)
    : tools_(tools),
      shared_(false),
      appendCount_(0),
      idSeed_(idSeed),
      numCuts_(0),
      ids_(CutPoolAlloc<unsigned long>(tools)),
      hashes_(CutPoolAlloc<std::uint64_t>(tools)),
      methods_(CutPoolAlloc<CutMethod>(tools)),
      bounds_(tools, MemStatMipCuts),
      cuts_(tools, MemStatMipCuts),
      sorted_(CutPoolAlloc<CutListElem>(tools)),
      position_(CutPoolAlloc<int>(tools)),
      stamp_(0),
      sortWork_(CutPoolAlloc<IdxValPair>(tools)),
      merge_(false),
      scale_(true),
      checkDup_(true),
      mutex_(new PoolMutex()) {
    cuts_.ResizeCache();
    DrawStamp();
    // Gives the matrix one empty row per variable; each cut later becomes a column. AppendST
    // checks indices against this row count, so a pool made with vars of 0 refuses every nonempty
    // cut.
    if (vars > 0) cuts_.ApiAppendEmptyCons(vars);
}

CutPool::~CutPool() {
    // Emptied first so that every counted vector goes back before the members are destroyed.
    numCuts_ = 0;
    ids_.clear();
    hashes_.clear();
    methods_.clear();
    sorted_.clear();
    position_.clear();
    try {
        bounds_.Clear(true);
    } catch (...) {
        // A destructor must not throw; the table's own destructor frees what is left.
    }
    buckets_.clear();
}

// Keeps the whole part of 1e10 times the draw, so 0.25 gives 2500000000. Each call advances the
// context's generator and so shifts the numbers its other users get.
void CutPool::DrawStamp() {
    const double u = tools_.GetGenerator()();
    stamp_ = static_cast<std::uint64_t>(1e10 * u);
}

void CutPool::ResolveIdClash() {
    TVO_TRY {
        // One draw as construction makes; a draw that repeats the stamp is moved on by one, so the
        // next NewCutId with the same inputs always differs.
        const std::uint64_t old = stamp_;
        DrawStamp();
        if (stamp_ == old) stamp_ = old + 1;
    }
    TVO_CATCH
}

// Callers run this inside the Shared body, so the count cannot change between the check and the
// read when the pool is locked.
void CutPool::CheckIndex(int i) const {
    if (i < 0 || i >= numCuts_) TVO_THROW(TvoRetPosBug);
}

int CutPool::GetNumCuts() const {
    return Shared([&] { return numCuts_; });
}

unsigned long CutPool::GetCutId(int i) const {
    TVO_TRY {
        return Shared([&] {
            CheckIndex(i);
            return ids_[i];
        });
    }
    TVO_CATCH
}

unsigned long CutPool::GetCutIdI(int i) const {
    return Shared([&] {
        CheckIndex(i);
        return ids_[i];
    });
}

CutMethod CutPool::GetCutTypeI(int i) const {
    TVO_TRY {
        return Shared([&] {
            CheckIndex(i);
            return methods_[i];
        });
    }
    TVO_CATCH
}

// With ids 5, 9, 9 a search for 9 gives place 1 and one for 10 gives 3, the end. AppendST inserts
// at this place, so a new cut whose id is already present goes before the older ones and is the
// one a lookup finds.
int CutPool::LowerBound(unsigned long id) const {
    const auto it = std::lower_bound(sorted_.begin(), sorted_.end(), id,
                                     [](const CutListElem& e, unsigned long v) { return e.id < v; });
    return static_cast<int>(it - sorted_.begin());
}

// Takes no lock itself, which lets AppendST call it while holding the exclusive one. The place may
// be the end of the list, so it is checked before the record is read.
int CutPool::GetCutIdxST(unsigned long id) const {
    if (numCuts_ == 0) return -1;
    const int p = LowerBound(id);
    if (p < numCuts_ && sorted_[p].id == id) return sorted_[p].index;
    return -1;
}

int CutPool::GetCutIdx(unsigned long id) const {
    return Shared([&] { return GetCutIdxST(id); });
}

void CutPool::HintSize(int count) {
    TVO_TRY {
        Exclusive([&] { HintSizeST(count); });
    }
    TVO_CATCH
}

// The count is a total, not an addition: with 10 cuts stored, 25 makes room for 15 more. Only
// capacity changes.
void CutPool::HintSizeST(int count) {
    TVO_TRY {
        if (count <= numCuts_) return;
        const std::size_t c = static_cast<std::size_t>(count);
        ids_.reserve(c);
        hashes_.reserve(c);
        methods_.reserve(c);
        bounds_.HintSize(count);
        cuts_.ApiHintVars(count);
        sorted_.reserve(c);
        position_.reserve(c);
    }
    TVO_CATCH
}

void CutPool::CleanMemCache() {
    TVO_TRY {
        Exclusive([&] { CleanMemCacheST(); });
    }
    TVO_CATCH
}

void CutPool::CleanMemCacheST() {
    TVO_TRY {
        cuts_.ApiFreeCache();
    }
    TVO_CATCH
}

// Keeps position_ the inverse of sorted_: position_[sorted_[q].index] is q. The slot
// position_[index] must exist already, so AppendST pushes it first. Inserting index 2 at place 1
// into the order 0, 1 gives 0, 2, 1, and cut 1 moves to place 2.
void CutPool::InsertRecord(int p, int index, unsigned long id) {
    sorted_.insert(sorted_.begin() + p, CutListElem{index, id});
    for (int q = p + 1; q < static_cast<int>(sorted_.size()); ++q) position_[sorted_[q].index] = q;
    position_[index] = p;
}

// The erased cut's own position_ entry is left stale. When a merge gives a cut a new id,
// InsertRecord must follow, with its place searched only after this removal.
void CutPool::EraseRecord(int p) {
    sorted_.erase(sorted_.begin() + p);
    for (int q = p; q < static_cast<int>(sorted_.size()); ++q) position_[sorted_[q].index] = q;
}

// Pending changes are applied first, since direct vector reads would not see them. In column order
// one vector is one cut, as the parallel test in AppendST expects; later changes to the matrix may
// invalidate the pointers read from it.
const Matrix& CutPool::SettledCuts() {
    if (cuts_.GetCacheNz() > 0) cuts_.ApiApplyCache();
    if (!cuts_.IsColOrder()) cuts_.ApiSetColumnOrder();
    return cuts_;
}

}  // namespace tvo

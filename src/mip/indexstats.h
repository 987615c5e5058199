// What the per-index branching statistics (PseudoCost, Inference, BranchLog) have in common.
//
// An object covers numCons + numVars indices: index i < numCons is constraint i, numCons + j is
// variable j. Every figure is kept for the down side and the up side apart. Per side the object
// lists the indices in the order of their first observation (the touched list), so that a lazy
// reset and a merge visit those indices only, never the whole index space. The per-index arrays
// are allocated once, at construction, under statistic class 5.
//
// Every operation of the classes has an unlocked body (name ending in ST) or runs its statements
// directly; the public wrapper takes the side lock of the side it touches only while the object is
// shared. Nothing in the library makes an object shared: each is used by one thread at a time.
// The locks are not re-entrant: bodies never call wrappers.
#ifndef TVO_MIP_INDEXSTATS_H
#define TVO_MIP_INDEXSTATS_H

#include <cstddef>
#include <memory>
#include <vector>

#include "memmanager/memman.h"
#include "memmanager/memstl.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

// The two sides of a branching, as indices of the per-side members.
enum StatsSide { StatsDown = 0, StatsUp = 1 };

// The side locks and the growth lock of one object (mip/indexstatslocks.h): the thread library's
// headers stay out of the many units that include this one.
struct IndexStatsLocks;

class IndexStats {
public:
    IndexStats(const IndexStats&) = delete;
    IndexStats& operator=(const IndexStats&) = delete;

    int GetNumCons() const { return numCons_; }
    int GetNumVars() const { return numVars_; }
    int GetSize() const { return size_; }

protected:
    // Code 33 for a negative count or a space beyond the int range.
    IndexStats(Tools& tools, int numCons, int numVars);
    ~IndexStats();

    // perIndex entries per index (the block of index i first at perIndex * i), all set to init,
    // charged to the branching statistics' class.
    template <class T>
    TvoVector<T> NewArray(T init, std::size_t perIndex = 1) const {
        return TvoVector<T>(perIndex * static_cast<std::size_t>(size_), init, Allocator<T>());
    }

    // The body under the side lock (shared for a reader, exclusive for a writer) while shared.
    template <class F>
    auto SharedSide(int side, F&& body) const -> decltype(body()) {
        const SideLock lock(*this, shared_, side, false);
        return body();
    }
    template <class F>
    auto ExclusiveSide(int side, F&& body) const -> decltype(body()) {
        const SideLock lock(*this, shared_, side, true);
        return body();
    }
    // Both side locks, down before up, exclusive.
    template <class F>
    void ExclusiveBoth(F&& body) {
        const SideLock down(*this, shared_, StatsDown, true);
        const SideLock up(*this, shared_, StatsUp, true);
        body();
    }
    // A merge: this object's down and up locks, then other's, all exclusive, each object's only
    // while that object is shared (and other's once only when it is this object); released in the
    // reverse order.
    template <class F>
    void ExclusiveMerge(const IndexStats& other, F&& body) {
        const SideLock down(*this, shared_, StatsDown, true);
        const SideLock up(*this, shared_, StatsUp, true);
        const bool otherOn = other.shared_ && &other != this;
        const SideLock otherDown(other, otherOn, StatsDown, true);
        const SideLock otherUp(other, otherOn, StatsUp, true);
        body();
    }

    // Records the first observation of idx on the side. The two sides' locks let two writers run at
    // once, but their lists grow through the context's one counted allocator, which is not
    // thread-safe: a shared object serializes the growth.
    void Touch(int side, int idx) {
        if (!shared_) {
            touched_[side].push_back(idx);
            return;
        }
        LockGrowth();
        try {
            touched_[side].push_back(idx);
        } catch (...) {
            UnlockGrowth();
            throw;
        }
        UnlockGrowth();
    }
    const TvoVector<int>& Touched(int side) const { return touched_[side]; }

    // Calls clear(idx) for every touched index of the side, then empties its list.
    template <class F>
    void ClearTouched(int side, F&& clear) {
        for (int idx : touched_[side]) {
            ++visits_;
            clear(idx);
        }
        touched_[side].clear();
    }

    // Calls fold(j, t) for each index j on other's touched list of the side, in list order, with
    // its target t in this object; a target outside this object's space is skipped. Safe when
    // other is this object: the list is read by position up to its length at the start.
    template <class F>
    void ForEachMergeTarget(int side, const IndexStats& other, const int* map, F&& fold) {
        const TvoVector<int>& list = other.touched_[side];
        const std::size_t n = list.size();
        for (std::size_t k = 0; k < n; ++k) {
            ++visits_;
            const int j = list[k];
            const int t = MergeTarget(j, other, map);
            if (t >= 0) fold(j, t);
        }
    }

    // The map of a merge given as a vector: null when empty; code 33 when it does not cover
    // other's index space.
    template <class A>
    static const int* MapOf(const std::vector<int, A>& map, const IndexStats& other) {
        if (map.empty()) return nullptr;
        CheckMapSize(map.size(), other);
        return map.data();
    }

    Tools& tools_;

    // A side's shared lock held for the scope of a run of reads, while the object is shared.
    class ReadScope;

private:
    friend class IndexStatsTestPeer;

    // Holds one side lock of an object for its scope when on; the locking runs in indexstats.cpp.
    class SideLock {
    public:
        SideLock(const IndexStats& stats, bool on, int side, bool exclusive)
            : stats_(stats), on_(on), side_(side), exclusive_(exclusive) {
            if (on_) stats_.LockSide(side_, exclusive_);
        }
        ~SideLock() {
            if (on_) stats_.UnlockSide(side_, exclusive_);
        }
        SideLock(const SideLock&) = delete;
        SideLock& operator=(const SideLock&) = delete;

    private:
        const IndexStats& stats_;
        bool on_;
        int side_;
        bool exclusive_;
    };
    void LockSide(int side, bool exclusive) const;
    void UnlockSide(int side, bool exclusive) const;
    void LockGrowth();
    void UnlockGrowth();

    template <class T>
    MemStl<T> Allocator() const {
        return MemStl<T>(&tools_.GetMem()->GetMemAlloc(), MemStatMipTree);
    }

    // Where other's index j lands here, or -1: map[j] with a map; j when both objects have the
    // same shape; otherwise a constraint keeps its number (skipped when this object lacks it) and
    // a variable moves by the difference of the constraint counts.
    int MergeTarget(int j, const IndexStats& other, const int* map) const;
    static void CheckMapSize(std::size_t mapSize, const IndexStats& other);

    bool shared_;
    int size_;
    int numCons_;
    int numVars_;
    TvoVector<int> touched_[2];
    long long visits_;  // touched entries visited by resets and merges, for tests of their cost
    std::unique_ptr<IndexStatsLocks> locks_;
};

class IndexStats::ReadScope {
public:
    ReadScope(const IndexStats& stats, int side) : lock_(stats, stats.shared_, side, false) {}

private:
    SideLock lock_;
};

}  // namespace tvo

#endif  // TVO_MIP_INDEXSTATS_H

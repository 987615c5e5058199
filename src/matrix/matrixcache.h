// Pending single-element changes of one Matrix, recorded per stored vector in constant time and
// merged into the storage later in one pass.
//
// Each change is one element hook from a pool allocated in bulk, linked into the intrusive list of
// its vector in the order the changes were made (the latest of a position wins). A second list
// links the vectors that have pending changes, so a merge visits only those. Hooks of dropped
// changes go to a free list and are reused first. Several changes of one position may be pending
// at once; older ones are swept out lazily when they pile up.
//
// The cache knows stored vectors and positions only; positions are never compared with the
// matrix's vector length here (the matrix checks them before they reach the cache).
#ifndef TVO_MATRIX_MATRIXCACHE_H
#define TVO_MATRIX_MATRIXCACHE_H

#include <boost/intrusive/list.hpp>
#include <vector>

#include "matrix/listhook.h"
#include "memmanager/memstat.h"
#include "memmanager/memstl.h"
#include "vector/vectors.h"

namespace tvo {

class Tools;

typedef TvoListHook<IdxPair<double>> CacheElemHook;  // one pending change {position, value}
typedef TvoListHook<int> CacheVecHook;               // one stored vector, carrying its number
typedef boost::intrusive::list<CacheElemHook, boost::intrusive::constant_time_size<true>> CacheElemList;
typedef boost::intrusive::list<CacheVecHook, boost::intrusive::constant_time_size<true>> CacheVecList;

class MatrixCache {
public:
    MatrixCache(Tools& tools, MemStatTypes stat);
    ~MatrixCache();
    MatrixCache(const MatrixCache&) = delete;
    MatrixCache& operator=(const MatrixCache&) = delete;

    // Drops every pending change; keeps the number of vectors followed and all capacities.
    void Clear();
    // Exchanges everything but the context.
    void Swap(MatrixCache& other);
    // Room for n vectors: grows the list array to trunc(1.5 n) when n exceeds it (and builds the
    // announced array of a new cache for n > 0). Reverses the order of the active vectors and
    // forgets the free list (its hooks stay counted as free).
    void SetMaxSize(int n);
    // Before the cache follows more vectors one at a time up to n in all (SetSize with one more
    // each time): builds the lists once at the size those calls would end with. Only on a cache
    // without pending changes or free hooks, where the calls on the way change nothing else;
    // otherwise nothing happens and the calls grow the lists as usual.
    void ReserveFollow(int n);
    // Re-sizes the hook pool to m hooks (1.5 m when m exceeds it). keep true compacts the pending
    // changes into the new pool in the order of the active vectors; keep false drops them. With
    // both list and mark given, superseded changes are swept first.
    void SetMaxNz(long long m, bool keep, int* list, int* mark);
    // Before at least `adds` calls of Add that take a hook each, with neither a sweep nor a drop
    // between them: grows the pool at once to the size those calls would grow it to step by step
    // (each growth copies every pending change), ending in the same state. Nothing happens on a
    // cache with free hooks, where the growths would also forget them.
    void ReserveAdds(long long adds);
    // Keeps only the latest change of each position in every vector. mark is all 0 on entry and
    // on return; list receives the positions of one vector at a time.
    void EraseDuplicates(int* list, int* mark);
    // Records position := value in a vector. A 0 is recorded only with keepZero (as a removal).
    void Add(int position, int vector, double value, bool keepZero, int* list, int* mark);
    // Drops the pending changes of one vector; with erase the vector also leaves the active list.
    void EmptyCacheI(int vector, bool erase);
    void EraseActiveI(int vector);
    void AddActiveI(int vector);
    // The cache follows n vectors; changes of vectors n and above are dropped.
    void SetSize(int n);
    // Merges stored vector `vector` (n entries idx/val) with its pending changes into
    // idxOut/valOut (room for n plus its pending count). Stored zeros are removed, changes of
    // stored positions are written into idx/val in place and leave the cache (n may shrink);
    // changes of new positions are appended to the output and stay pending. pos has one int per
    // position, all 0 on entry and on return; work is scratch of the same length.
    void CalcVecI(const int& vector, int* work, int* pos, int& n, int* idx, double* val, int& nOut,
                  int* idxOut, double* valOut);

    // The latest pending change of (vector, position), if any, into *value.
    bool GetLatest(int vector, int position, double* value) const;
    // Moves every pending change of (vector, position) to the free list.
    void DropPosition(int vector, int position);

    int GetVecNum() const { return vecnum_; }
    long long GetPendingNum() const { return nz_ - freenum_; }
    long long GetFreeNum() const { return freenum_; }
    long long GetUsedNum() const { return nz_; }
    long long GetAddNum() const { return addnum_; }
    long long GetMaxNz() const { return maxnz_; }
    // Number of pending changes of one valid vector.
    long long GetVecPendingNum(int vector) const { return static_cast<long long>(veclists_[vector].size()); }
    // Over the vectors with pending changes: their stored lengths (sizes, by vector) plus their
    // pending counts, the entries a merge of them can reach at most.
    long long GetMergeRoom(const int* sizes) const {
        long long room = 0;
        for (const CacheVecHook& h : activelist_) {
            const long long pending = GetVecPendingNum(h.value_);
            if (pending > 0) room += sizes[h.value_] + pending;
        }
        return room;
    }
    // Whether a vector (checked as CalcVecI checks it) has pending changes. Inline: presolve asks
    // it before every read of a vector in place.
    bool HasVecPending(int vector) const {
        if (vector < 0 || vector >= vecnum_) CheckVector(vector);
        return !veclists_[vector].empty();
    }
    // The stored zeros of a vector without pending changes leave it in place, exactly as CalcVecI
    // drops them (the last entry takes a zero's slot), so the stored entries then read as CalcVecI
    // would copy them out.
    // Inline up to the first stored zero: most vectors hold none.
    static void DropStoredZeros(int& n, int* idx, double* val) {
        int first = 0;
        while (first < n && val[first] != 0.0) ++first;
        if (first < n) DropStoredZerosFrom(first, n, idx, val);
    }

private:
    friend class MatrixCachePeer;

    typedef std::vector<CacheVecHook, MemStl<CacheVecHook>> VecHookVector;
    typedef std::vector<CacheElemHook, MemStl<CacheElemHook>> ElemHookVector;

    void CheckVector(int vector) const;
    // DropStoredZeros from the stored zero at first on.
    static void DropStoredZerosFrom(int first, int& n, int* idx, double* val);
    void SweepVector(int vector, int* list, int* mark);
    void ToFreeList(CacheElemList& from, CacheElemList::iterator it);
    void ReleaseLists() noexcept;
    void BuildPool();
    // SetMaxNz from its pool size on: exactly m hooks.
    void Repool(long long m, bool keep, int* list, int* mark);
    // The pool size a full pool of size hooks grows to when a change arrives.
    long long GrownPoolSize(long long size) const;
    // The lists at newmax (at least n), the active vectors kept in reverse order.
    void GrowLists(int n, int newmax);

    Tools& tools_;
    int vecnum_;
    int maxvecnum_;
    long long nz_;
    long long freenum_;
    long long maxnz_;
    long long addnum_;
    double growfactor_;
    VecHookVector vechooks_;
    // Room for maxnz_ hooks of which the first nz_ are constructed, or, while no hook has been
    // taken (nz_ == 0), no room: a pool that holds no pending change is allocated only when the
    // first change arrives.
    ElemHookVector hookpool_;
    CacheVecList activelist_;
    CacheElemList freelist_;
    // maxvecnum_ lists, or null while no vector is followed (vecnum_ == 0): every list empty.
    CacheElemList* veclists_;
    // The allocator the lists came from: a swap may hand them to a cache of another context.
    MemAlloc* listsalloc_;
    MemStatTypes stat_;
};

}  // namespace tvo

#endif  // TVO_MATRIX_MATRIXCACHE_H

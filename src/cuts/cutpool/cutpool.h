// A store of cutting planes. A cut is a sparse row over the problem's variables with a bound key,
// bounds, a 64-bit id and the family (CutMethod) that made it. Cuts are addressed by a dense index
// 0 .. GetNumCuts() - 1 and found again by id through a list of records kept ascending by id.
//
// Coefficients live as the columns of one Matrix whose rows are the problem's variables, so that
// all cuts can be copied as the rows of one matrix in a single call. With the duplicate test on, a
// cut is compared on append with the stored cuts of the same index-pattern hash, and a positive or
// negative multiple of a stored cut is refused, stored as a tighter copy or merged.
//
// Every operation not ending in ST looks at the shared flag and, only when it is set, runs its ST
// body under the pool's reader-writer lock. Nothing in the library sets the flag, so pools are not
// locked and one pool is used by one thread at a time.
//
// Split by concern:
//   cutpool.cpp         construction, destruction, accessors, lookup by id, capacity, locking
//   cutpool_append.cpp  appending: duplicate test, merging, scaling, ids
//   cutpool_delete.cpp  deleting by index
//   cutpool_read.cpp    reading one cut or all cuts as a matrix
#ifndef TVO_CUTS_CUTPOOL_CUTPOOL_H
#define TVO_CUTS_CUTPOOL_CUTPOOL_H

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "matrix/matrix.h"
#include "memmanager/memstl.h"
#include "rowcol/rowcoldata.h"
#include "tools/helperarray.h"

namespace tvo {

class Tools;
template <class VecReal, bool Compressed>
class SparseVector;

// The family of a cut; stored, never interpreted by the pool.
enum CutMethod {
    CutMethodUser = 0,
    CutMethodImpliedBnd = 1,
    CutMethodImpliedSlackBnd = 2,
    CutMethodGomory = 3,
    CutMethodGfc = 4,
    CutMethodMir = 5,
    CutMethodTwoMir = 6,
    CutMethodTightCoeff = 7,
    CutMethodFlow = 8,
    CutMethodZeroHalf = 9,
    CutMethodKnapsackCover = 10,
    CutMethodClique = 11,
    CutMethodDantzig = 12,
    CutMethodEnd = 13
};

// One record of the id-sorted list.
struct CutListElem {
    int index;
    unsigned long id;
};

class PoolMutex;  // tools/poollock.h

class CutPool {
public:
    // An empty pool for cuts over vars variables: merge off, scale on, duplicate test on. Draws one
    // number from the context's generator (the id stamp).
    CutPool(Tools& tools, unsigned long idSeed, int vars);
    CutPool(const CutPool&) = delete;
    CutPool& operator=(const CutPool&) = delete;
    ~CutPool();

    // ---- Count, per-cut accessors, lookup (cutpool.cpp). An index outside [0, n) is code 33. ----
    int GetNumCuts() const;
    unsigned long GetCutId(int i) const;
    unsigned long GetCutIdI(int i) const;
    CutMethod GetCutTypeI(int i) const;
    // Index of the cut with this id, -1 when none; among equal ids the one first in id order.
    int GetCutIdx(unsigned long id) const;
    int GetCutIdxST(unsigned long id) const;
    // Reserves room for count cuts; count <= n does nothing.
    void HintSize(int count);
    void HintSizeST(int count);
    // Merges the cut matrix's pending changes and frees its change cache.
    void CleanMemCache();
    void CleanMemCacheST();
    // Draws a new stamp so that NewCutId with the same inputs gives another id.
    void ResolveIdClash();

    // ---- Appending (cutpool_append.cpp) ----
    // Stores the cut, or tightens (merge on) a stored parallel cut; false when refused. The id is
    // taken when useId, else made with NewCutId. nz above the variable count or an index outside
    // [0, vars) is code 33 before anything is stored.
    bool Append(CutMethod method, char key, double lo, double up, int nz, const int* idx, const double* val,
                unsigned long id, bool useId, double zeroTol, double parTol, double feasTol);
    bool Append(CutMethod method, char key, double lo, double up, const SparseVector<double, false>& vec,
                unsigned long id, bool useId, double zeroTol, double parTol, double feasTol);
    bool AppendST(CutMethod method, char key, double lo, double up, int nz, const int* idx, const double* val,
                  unsigned long id, bool useId, double zeroTol, double parTol, double feasTol);
    // Merge and duplicate test can be changed only while the pool is empty (code 33 otherwise).
    void SetMergeCuts(bool merge);
    void SetCheckDupCuts(bool check);
    void SetScaleCuts(bool scale);
    bool GetMergeCuts() const { return merge_; }
    bool GetCheckDupCuts() const { return checkDup_; }
    bool GetScaleCuts() const { return scale_; }
    // An id from two caller inputs, the cut count and the pool's stamp.
    unsigned long NewCutId(unsigned long a, unsigned long b) const;
    // Hash of a sorted index pattern, as the duplicate test files cuts.
    static std::uint64_t HashIndices(int nz, const int* idx);

    // ---- Deleting (cutpool_delete.cpp). Every index is checked (range, distinct, filed in its
    // bucket) before anything changes; a refused call (code 33) leaves the pool as it was. ----
    void Del(int n, const int* idx);
    void DelST(int n, const int* idx);
    void DelST(int i);

    // ---- Reading (cutpool_read.cpp) ----
    void GetCutBnd(int i, char& key, double& lo, double& up) const;
    // idx and val need room for one entry per variable; the forms with capacity refuse (code 33) a
    // cut with more entries than that.
    void GetCutI(int i, char& key, double& lo, double& up, int& nz, int* idx, double* val);
    void GetCutI(int i, char& key, double& lo, double& up, int& nz, int* idx, double* val, int capacity);
    void GetCutIST(int i, char& key, double& lo, double& up, int& nz, int* idx, double* val);
    void GetCutIST(int i, char& key, double& lo, double& up, int& nz, int* idx, double* val, int capacity);
    // The cuts as rows of the column-ordered out: replacing its contents, or below its rows.
    void GetCopyColMatrix(Matrix& out, bool append);

private:
    friend class CutPoolTestPeer;

    template <class T>
    using Vec = std::vector<T, MemStl<T>>;

    // Runs body under the lock in the given mode when the pool is shared (cutpool_lock.h).
    template <class F>
    auto Exclusive(F&& body) -> decltype(body());
    template <class F>
    auto Shared(F&& body) const -> decltype(body());

    void CheckIndex(int i) const;
    void DrawStamp();
    // First place of the id-sorted list whose id is not below id.
    int LowerBound(unsigned long id) const;
    // Inserts the record {index, id} at place p, moving the later records up.
    void InsertRecord(int p, int index, unsigned long id);
    // Removes the record at place p, moving the later records down.
    void EraseRecord(int p);
    // The cut matrix with no pending change and in column order, for direct reads.
    const Matrix& SettledCuts();
    unsigned long NewCutIdST(unsigned long a, unsigned long b) const;
    // Refuses (code 33) a list with an index outside [0, n), a repeated index, or a cut missing
    // from its bucket; marks[i] becomes 1 for every listed cut.
    void CheckDeleteList(int n, const int* idx, int* marks) const;

    Tools& tools_;
    bool shared_;
    std::uint64_t appendCount_;
    unsigned long idSeed_;
    int numCuts_;
    Vec<unsigned long> ids_;
    Vec<std::uint64_t> hashes_;
    Vec<CutMethod> methods_;
    RowColData bounds_;
    Matrix cuts_;
    Vec<CutListElem> sorted_;
    Vec<int> position_;
    std::map<std::uint64_t, std::vector<std::uint64_t>> buckets_;
    std::uint64_t stamp_;
    Vec<IdxValPair> sortWork_;
    bool merge_;
    bool scale_;
    bool checkDup_;
    std::unique_ptr<PoolMutex> mutex_;
};

}  // namespace tvo

#endif  // TVO_CUTS_CUTPOOL_CUTPOOL_H

// The difference of one search-tree node to its parent, as a tree worker recorded it when it handed
// the node over: bound and type changes of constraints and variables, status-key and dual-weight
// changes of its LP solution, cut order changes, cut (in)activations and two node cut pools. A
// worker moving into the node applies it; one moving out of it reverts it.
//
// Index spaces: a BoundDiff or TypeDiff holds constraint indices (the constraint part) or variable
// indices (the variable part); a SolDiff holds combined indices (constraints, then variables, then
// the node LP's cut rows).
//
// Split by concern:
//   nodediff.cpp           construction, recording, access, the node cut pools
//   nodediff_keys.cpp      the packed status keys and the solution part's trimming
//   nodediff_compress.cpp  merging repeated bound changes
//   nodediff_update.cpp    applying and reverting on a tree worker (calls the worker)
#ifndef TVO_TREE_NODEDIFF_H
#define TVO_TREE_NODEDIFF_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "cuts/cutpool/cutpool.h"
#include "memmanager/memstl.h"
#include "tree/columnshelf.h"
#include "tree/treeworker.h"

namespace tvo {

class Tools;

// A read-only column of a bound part: its changes, and the room the part holds for more.
template <class T>
class BoundColumn {
public:
    BoundColumn(const T* data, size_t size, size_t capacity)
        : data_(data), size_(size), capacity_(capacity) {}
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    const T& operator[](size_t i) const { return data_[i]; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

private:
    const T* data_;
    size_t size_;
    size_t capacity_;
};

// Bound changes of one part: eight parallel columns, one element per change, in recording order.
// The columns share one block (the five double columns, then the indices, then the two keys), so
// a record takes and frees one block where eight separate columns took eight.
class BoundDiff {
public:
    // With shelves, the large blocks come from and go back to them.
    explicit BoundDiff(Tools* tools, ColumnShelves* shelves = nullptr);
    BoundDiff(const BoundDiff&) = delete;
    BoundDiff& operator=(const BoundDiff&) = delete;
    ~BoundDiff();

    void Append(int idx, char oldKey, char newKey, double oldLo, double newLo, double oldUp, double newUp,
                double x);
    // Room for exactly more further changes, so that a record whose size is known is stored
    // without the growth steps (and their spare capacity) of appending one at a time.
    void Reserve(long long more);
    // Empties the columns and gives their storage back.
    void Clear();
    // Merges all changes of one index into one (old values of the first, new of the last), in the
    // order of first changes. n is the part's dimension: cons picks the row-sized work vectors,
    // otherwise the column-sized ones. An index outside them is code 33 with nothing changed.
    void Compress(bool cons, int n);

    // Sets every recorded entry to its new (down) or old (up, last change first) key and bounds.
    void UpdateProblemDown(TreeWorker& worker, bool isCons) const;
    void UpdateProblemUp(TreeWorker& worker, bool isCons) const;

    long long GetNum() const { return num_; }
    BoundColumn<int> GetIdx() const { return Column(idx_); }
    BoundColumn<char> GetOldKey() const { return Column(oldKey_); }
    BoundColumn<char> GetNewKey() const { return Column(newKey_); }
    BoundColumn<double> GetOldLo() const { return Column(oldLo_); }
    BoundColumn<double> GetNewLo() const { return Column(newLo_); }
    BoundColumn<double> GetOldUp() const { return Column(oldUp_); }
    BoundColumn<double> GetNewUp() const { return Column(newUp_); }
    BoundColumn<double> GetX() const { return Column(x_); }

private:
    template <class T>
    BoundColumn<T> Column(const T* c) const {
        return BoundColumn<T>(c, static_cast<size_t>(num_), capacity_);
    }
    // Moves the changes into a block with room for exactly capacity changes (not below num_);
    // a failed allocation leaves the record as it was.
    void Regrow(size_t capacity);
    void CheckIndices(bool cons, int n) const;

    Tools* tools_;
    ShelfStl<double> alloc_;
    long long num_;
    size_t capacity_;
    double* block_;  // capacity_ changes' worth, or null
    int* idx_;
    char* oldKey_;
    char* newKey_;
    double* oldLo_;
    double* newLo_;
    double* oldUp_;
    double* newUp_;
    // The primal value when the change was recorded: carried along, never applied.
    double* x_;
};

// Type changes of one part (TvoVarType values), never merged.
class TypeDiff {
public:
    explicit TypeDiff(Tools* tools);
    TypeDiff(const TypeDiff&) = delete;
    TypeDiff& operator=(const TypeDiff&) = delete;

    void Append(int idx, char oldType, char newType);
    void UpdateProblemDown(TreeWorker& worker, bool isCons) const;
    void UpdateProblemUp(TreeWorker& worker, bool isCons) const;

    long long GetNum() const { return num_; }
    const TvoVector<int>& GetIdx() const { return idx_; }
    const TvoVector<char>& GetOldType() const { return oldType_; }
    const TvoVector<char>& GetNewType() const { return newType_; }

private:
    Tools* tools_;
    long long num_;
    TvoVector<int> idx_;
    TvoVector<char> oldType_;
    TvoVector<char> newType_;
};

// Status-key and dual-weight changes over combined indices. Change k of the keys keeps its old key
// in 3-bit slot 2k and its new key in slot 2k + 1 of a packed bit array; bits at and above the bit
// count are zero.
class SolDiff {
public:
    // With shelves, the weight columns' large blocks come from and go back to them.
    SolDiff(Tools* tools, int ncons, int nvars, ColumnShelves* shelves = nullptr);
    SolDiff(const SolDiff&) = delete;
    SolDiff& operator=(const SolDiff&) = delete;

    void AddWeight(int idx, double delta);
    // Both keys are checked (0..5) before anything is appended; code 33 otherwise.
    void AddStatKey(int idx, char oldKey, char newKey);
    // Room for exactly more further weight or status-key changes (see BoundDiff::Reserve).
    void ReserveWeights(long long more);
    void ReserveStatKeys(long long more);
    // The slot must lie below the bit count and the key in 0..5 (code 33, nothing changed).
    void SetFullSolKeys(int slot, char key);
    // The key in a slot below the bit count; codes 0 and 5 are code 33.
    char GetFullSolKeys(int slot) const;
    // Trims the weight and key-index columns to their lengths; the bits stay.
    void Compress();

    // Gives every recorded entry its new key (first change first), or with revert its old key
    // (last change first).
    void UpdateSolutionDown(TreeWorker& worker, bool revert) const;

    int GetNumCons() const { return ncons_; }
    int GetNumVars() const { return nvars_; }
    const ShelfVector<int>& GetWtIdx() const { return wtIdx_; }
    const ShelfVector<double>& GetWtDelta() const { return wtDelta_; }
    const TvoVector<int>& GetKeyIdx() const { return keyIdx_; }
    const TvoVector<std::uint32_t>& GetKeyWords() const { return keyWords_; }
    std::uint64_t GetKeyBitCount() const { return keyBitCount_; }

private:
    void CheckSlot(int slot) const;

    Tools* tools_;
    int ncons_;
    int nvars_;
    ShelfVector<int> wtIdx_;
    // Weight before the node minus weight in it.
    ShelfVector<double> wtDelta_;
    TvoVector<int> keyIdx_;
    TvoVector<std::uint32_t> keyWords_;
    std::uint64_t keyBitCount_;
};

// The cut at position pos among the node LP's cut rows was oldId in the parent and is newId here;
// id 0 is no cut.
struct OrderVecElement {
    int pos;
    unsigned long oldId;
    unsigned long newId;
};

// Activation record: a positive code an activation at this node, otherwise an in-activation.
typedef std::pair<int, unsigned long> CutActivateElement;

class NodeDiff {
public:
    // With shelves, the bound parts' large column blocks come from and go back to them.
    NodeDiff(Tools* tools, int ncons, int nvars, ColumnShelves* shelves = nullptr);
    NodeDiff(const NodeDiff&) = delete;
    NodeDiff& operator=(const NodeDiff&) = delete;
    ~NodeDiff();

    // ---- Recording: each appends one entry, testing and merging nothing. ----
    void AddChangesBndCons(int idx, char oldKey, char newKey, double oldLo, double newLo, double oldUp,
                           double newUp, double x);
    void AddChangesBndVars(int idx, char oldKey, char newKey, double oldLo, double newLo, double oldUp,
                           double newUp, double x);
    void AddChangesTypeCons(int idx, char oldType, char newType);
    void AddChangesTypeVars(int idx, char oldType, char newType);
    void AddWeights(int idx, double delta);
    void AddChangesStatKey(int idx, char oldKey, char newKey);
    // Room for exactly more further bound changes of the constraint (cons) or variable part.
    void ReserveBndChanges(bool cons, long long more);
    void AddChangesCutOrder(int pos, unsigned long oldId, unsigned long newId);
    // a is not negative; stores a + 1 (activation) or -a - 1 (in-activation).
    void AddChangesCutActivate(int a, unsigned long id);
    void AddChangesCutInActivate(int a, unsigned long id);
    // Appends the cut, keeping its id, to the node cut pool (valid 2) or node user cut pool
    // (valid 3), creating that pool on first use; any other valid is false with nothing created.
    bool CutsAppend(unsigned long nodeId, int nvars, TreeWorkerCutMethodValid valid, CutMethod method,
                    unsigned long id, double lo, double up, char key, int nz, const int* ind,
                    const double* val);

    // ---- Access: the four objects are code 33 while they do not exist. ----
    TvoVector<OrderVecElement>& GetCutOrderVec();
    TvoVector<CutActivateElement>& GetCutActivateVec();
    CutPool& GetCutPool();
    CutPool& GetCutPoolUser();
    bool HasCutOrderVec() const { return cutOrderVec_ != nullptr; }
    bool HasCutActivateVec() const { return cutActivateVec_ != nullptr; }
    bool HasCutPool() const { return cutPool_ != nullptr; }
    bool HasCutPoolUser() const { return cutPoolUser_ != nullptr; }
    bool HasBndChanges() const;
    const BoundDiff& GetBndCons() const { return bndCons_; }
    const BoundDiff& GetBndVars() const { return bndVars_; }
    const TypeDiff& GetTypeCons() const { return typeCons_; }
    const TypeDiff& GetTypeVars() const { return typeVars_; }
    const SolDiff& GetSolDiff() const { return solDiff_; }
    SolDiff& GetSolDiffRW() { return solDiff_; }

    // Merges repeated bound changes of both parts and trims the solution part.
    void Compress(int ncons, int nvars);

    // ---- Moving a worker (nodediff_update.cpp). The branching change is the single entry var
    // when idx is null, else the n entries of idx; entries are combined indices, each checked
    // (code 33) just before it is applied. Down: branching change, then the differences; up: the
    // differences reverted last-first, then the branching change's old values. ----
    void UpdateNodeDown(TreeWorker& worker, int var, char key, double lo, double up, int n, const int* idx,
                        const char* keys, const double* los, const double* ups) const;
    void UpdateNodeUp(TreeWorker& worker, int var, char key, double lo, double up, int n, const int* idx,
                      const char* keys, const double* los, const double* ups) const;

private:
    void ApplyBranching(TreeWorker& worker, int entries, int var, char key, double lo, double up, int n,
                        const int* idx, const char* keys, const double* los, const double* ups) const;

    Tools* tools_;
    BoundDiff bndCons_;
    BoundDiff bndVars_;
    TypeDiff typeCons_;
    TypeDiff typeVars_;
    SolDiff solDiff_;
    std::unique_ptr<TvoVector<OrderVecElement>> cutOrderVec_;
    std::unique_ptr<TvoVector<CutActivateElement>> cutActivateVec_;
    std::unique_ptr<CutPool> cutPool_;
    std::unique_ptr<CutPool> cutPoolUser_;
};

}  // namespace tvo

#endif  // TVO_TREE_NODEDIFF_H

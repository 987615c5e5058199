// Node difference: construction and destruction, recording, access and the node cut pools.
#include "tree/nodediff.h"

#include <algorithm>
#include <memory>

#include "memmanager/memman.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Records how a node differs from its parent and owns the memory of that record. Bound changes go
// into one hand-laid block per part, type changes into three vectors, and weight and status-key
// changes are passed on to the solution part. The cut containers and the two cut pools exist only
// from their first entry on, so their getters throw until then and callers ask the Has methods
// first. Entries pile up in call order until Compress merges the repeated bound changes.
template <class T>
TvoVector<T> DiffColumn(Tools* tools, MemStatTypes stat) {
    return TvoVector<T>(MemStl<T>(&tools->GetMem()->GetMemAlloc(), stat));
}

// Doubles of a block with room for capacity changes: five double columns, then the index column
// and the two key columns packed behind them (the doubles keep the block aligned for the indices).
size_t BlockSize(size_t capacity) {
    // The packed tail is rounded up to whole doubles. With 4-byte ints and 8-byte doubles,
    // capacity 3 needs 15 doubles plus 18 bytes, which become 3 more: 18 in all.
    return 5 * capacity + (capacity * (sizeof(int) + 2 * sizeof(char)) + sizeof(double) - 1) / sizeof(double);
}

}  // namespace

// ---- BoundDiff ----

BoundDiff::BoundDiff(Tools* tools, ColumnShelves* shelves)
    : tools_(tools),
      alloc_(&tools->GetMem()->GetMemAlloc(), MemStatMipTreeNodeDiffBound, shelves),
      num_(0),
      capacity_(0),
      block_(nullptr),
      idx_(nullptr),
      oldKey_(nullptr),
      newKey_(nullptr),
      oldLo_(nullptr),
      newLo_(nullptr),
      oldUp_(nullptr),
      newUp_(nullptr),
      x_(nullptr) {}

BoundDiff::~BoundDiff() {
    Clear();
}

// Members change only after the new block is allocated and filled, so a throw from the allocation
// leaves the old columns in use. num_ stays as it is.
void BoundDiff::Regrow(size_t capacity) {
    const size_t n = static_cast<size_t>(num_);
    if (capacity < n) TVO_THROW(TvoRetPosBug);
    double* block = alloc_.allocate(BlockSize(capacity));
    // The columns' elements begin their lifetime in the new block (trivial: nothing is written).
    std::uninitialized_default_construct_n(block, 5 * capacity);
    // For capacity 4 the double columns start at offsets 0, 4, 8, 12 and 16, and the indices at
    // 20. BlockSize must follow each change to this layout.
    double* oldLo = block;
    double* newLo = oldLo + capacity;
    double* oldUp = newLo + capacity;
    double* newUp = oldUp + capacity;
    double* x = newUp + capacity;
    int* idx = reinterpret_cast<int*>(x + capacity);
    std::uninitialized_default_construct_n(idx, capacity);
    // The keys come last because chars may start at any address; placed before the indices they
    // could misalign them.
    char* oldKey = reinterpret_cast<char*>(idx + capacity);
    std::uninitialized_default_construct_n(oldKey, 2 * capacity);
    char* newKey = oldKey + capacity;
    // For the first block there is nothing to copy and the old column pointers are still null.
    if (n > 0) {
        std::copy_n(oldLo_, n, oldLo);
        std::copy_n(newLo_, n, newLo);
        std::copy_n(oldUp_, n, oldUp);
        std::copy_n(newUp_, n, newUp);
        std::copy_n(x_, n, x);
        std::copy_n(idx_, n, idx);
        std::copy_n(oldKey_, n, oldKey);
        std::copy_n(newKey_, n, newKey);
    }
    // The block must be returned with the size it was allocated with, so this has to come before
    // capacity_ is overwritten.
    if (block_ != nullptr) alloc_.deallocate(block_, BlockSize(capacity_));
    block_ = block;
    capacity_ = capacity;
    idx_ = idx;
    oldKey_ = oldKey;
    newKey_ = newKey;
    oldLo_ = oldLo;
    newLo_ = newLo;
    oldUp_ = oldUp;
    newUp_ = newUp;
    x_ = x;
}

// Capacity doubles as changes arrive: from empty it goes 1, 2, 4, 8. After a Reserve that left
// room for 5, the sixth change makes it 10.
void BoundDiff::Append(int idx, char oldKey, char newKey, double oldLo, double newLo, double oldUp,
                       double newUp, double x) {
    TVO_TRY {
        // Room first, so that a failed allocation leaves the record at num_ changes.
        const size_t need = static_cast<size_t>(num_) + 1;
        if (capacity_ < need) Regrow(need > 2 * capacity_ ? need : 2 * capacity_);
        const size_t k = static_cast<size_t>(num_);
        idx_[k] = idx;
        oldKey_[k] = oldKey;
        newKey_[k] = newKey;
        oldLo_[k] = oldLo;
        newLo_[k] = newLo;
        oldUp_[k] = oldUp;
        newUp_[k] = newUp;
        x_[k] = x;
        ++num_;
    }
    TVO_CATCH
}

// Grows to the exact need, without doubling: with 3 changes in room for 4, Reserve(5) moves to
// room for 8. Calling it before each single Append would therefore copy all changes every time.
void BoundDiff::Reserve(long long more) {
    TVO_TRY {
        if (more <= 0) return;
        const size_t need = static_cast<size_t>(num_ + more);
        if (capacity_ < need) Regrow(need);
    }
    TVO_CATCH
}

// The object stays usable: the next Append starts again with a block for one change.
void BoundDiff::Clear() {
    num_ = 0;
    // Needs the old capacity_ for the block's size, so capacity_ is reset only afterwards.
    if (block_ != nullptr) alloc_.deallocate(block_, BlockSize(capacity_));
    capacity_ = 0;
    block_ = nullptr;
    idx_ = nullptr;
    oldKey_ = nullptr;
    newKey_ = nullptr;
    oldLo_ = nullptr;
    newLo_ = nullptr;
    oldUp_ = nullptr;
    newUp_ = nullptr;
    x_ = nullptr;
}

// ---- TypeDiff ----

TypeDiff::TypeDiff(Tools* tools)
    : tools_(tools),
      num_(0),
      idx_(DiffColumn<int>(tools, MemStatMipTreeNodeDiff)),
      oldType_(DiffColumn<char>(tools, MemStatMipTreeNodeDiff)),
      newType_(DiffColumn<char>(tools, MemStatMipTreeNodeDiff)) {}

// All three columns get their room before the first push_back. A failed allocation then cannot
// leave them with different lengths or out of step with num_.
void TypeDiff::Append(int idx, char oldType, char newType) {
    TVO_TRY {
        const size_t need = static_cast<size_t>(num_) + 1;
        if (idx_.capacity() < need) idx_.reserve(need > 2 * idx_.capacity() ? need : 2 * idx_.capacity());
        for (auto* c : {&oldType_, &newType_})
            if (c->capacity() < need) c->reserve(need > 2 * c->capacity() ? need : 2 * c->capacity());
        idx_.push_back(idx);
        oldType_.push_back(oldType);
        newType_.push_back(newType);
        ++num_;
    }
    TVO_CATCH
}

// ---- NodeDiff ----

NodeDiff::NodeDiff(Tools* tools, int ncons, int nvars, ColumnShelves* shelves)
    : tools_(tools),
      bndCons_(tools, shelves),
      bndVars_(tools, shelves),
      typeCons_(tools),
      typeVars_(tools),
      solDiff_(tools, ncons, nvars, shelves) {}

// Left to the members' own order, cutPoolUser_ would go first and cutOrderVec_ last, the reverse
// of the order here.
NodeDiff::~NodeDiff() {
    // The containers and pools go first, in this order; then the members in reverse order.
    cutOrderVec_.reset();
    cutActivateVec_.reset();
    cutPool_.reset();
    cutPoolUser_.reset();
}

// A second change of the same constraint is stored as a further entry, so call order matters:
// Compress takes the old values from the first and the new ones from the last.
void NodeDiff::AddChangesBndCons(int idx, char oldKey, char newKey, double oldLo, double newLo, double oldUp,
                                 double newUp, double x) {
    bndCons_.Append(idx, oldKey, newKey, oldLo, newLo, oldUp, newUp, x);
}

void NodeDiff::AddChangesBndVars(int idx, char oldKey, char newKey, double oldLo, double newLo, double oldUp,
                                 double newUp, double x) {
    bndVars_.Append(idx, oldKey, newKey, oldLo, newLo, oldUp, newUp, x);
}

// Type changes are left alone by Compress, so repeated ones stay as separate entries.
void NodeDiff::AddChangesTypeCons(int idx, char oldType, char newType) {
    typeCons_.Append(idx, oldType, newType);
}

void NodeDiff::AddChangesTypeVars(int idx, char oldType, char newType) {
    typeVars_.Append(idx, oldType, newType);
}

void NodeDiff::ReserveBndChanges(bool cons, long long more) {
    (cons ? bndCons_ : bndVars_).Reserve(more);
}

// Takes a combined index, unlike the bound and type recorders, which take one within their own
// part.
void NodeDiff::AddWeights(int idx, double delta) {
    solDiff_.AddWeight(idx, delta);
}

void NodeDiff::AddChangesStatKey(int idx, char oldKey, char newKey) {
    solDiff_.AddStatKey(idx, oldKey, newKey);
}

// The vector is created with the first change, so HasCutOrderVec is false for a node without any.
void NodeDiff::AddChangesCutOrder(int pos, unsigned long oldId, unsigned long newId) {
    TVO_TRY {
        if (cutOrderVec_ == nullptr)
            cutOrderVec_ = std::make_unique<TvoVector<OrderVecElement>>(
                DiffColumn<OrderVecElement>(tools_, MemStatMipTreeNodeDiff));
        cutOrderVec_->push_back(OrderVecElement{pos, oldId, newId});
    }
    TVO_CATCH
}

// Shifted by one so that the sign can tell the two kinds apart even for 0: a = 0 is stored as 1
// here and as -1 by AddChangesCutInActivate, a = 4 as 5 and -5.
void NodeDiff::AddChangesCutActivate(int a, unsigned long id) {
    TVO_TRY {
        if (cutActivateVec_ == nullptr)
            cutActivateVec_ = std::make_unique<TvoVector<CutActivateElement>>(
                DiffColumn<CutActivateElement>(tools_, MemStatMipTreeNodeDiff));
        cutActivateVec_->emplace_back(a + 1, id);
    }
    TVO_CATCH
}

// Shares the vector with the activations, which keeps both kinds in the order they were recorded.
void NodeDiff::AddChangesCutInActivate(int a, unsigned long id) {
    TVO_TRY {
        if (cutActivateVec_ == nullptr)
            cutActivateVec_ = std::make_unique<TvoVector<CutActivateElement>>(
                DiffColumn<CutActivateElement>(tools_, MemStatMipTreeNodeDiff));
        cutActivateVec_->emplace_back(-a - 1, id);
    }
    TVO_CATCH
}

// nodeId and nvars matter only to the call that creates a pool; later calls for the same pool
// ignore them. A pool created here remains even if it then refuses the cut, so HasCutPool does not
// prove that a cut was stored.
bool NodeDiff::CutsAppend(unsigned long nodeId, int nvars, TreeWorkerCutMethodValid valid, CutMethod method,
                          unsigned long id, double lo, double up, char key, int nz, const int* ind,
                          const double* val) {
    TVO_TRY {
        std::unique_ptr<CutPool>* slot;
        if (valid == TreeWorkerCutMethodValidLocal)
            slot = &cutPool_;
        else if (valid == TreeWorkerCutMethodValidLocalUser)
            slot = &cutPoolUser_;
        else
            return false;
        if (*slot == nullptr) {
            // The node's id seeds the pool's ids; the cuts arrive already scaled and screened.
            *slot = std::make_unique<CutPool>(*tools_, nodeId, nvars);
            (*slot)->SetScaleCuts(false);
            (*slot)->SetCheckDupCuts(false);
            (*slot)->SetMergeCuts(false);
        }
        CutPool& pool = **slot;
        const bool appended = pool.Append(method, key, lo, up, nz, ind, val, id, true, 1e-16, 1e-8, 1e-6);
        if (appended) pool.CleanMemCache();
        return appended;
    }
    TVO_CATCH
}

TvoVector<OrderVecElement>& NodeDiff::GetCutOrderVec() {
    if (cutOrderVec_ == nullptr) TVO_THROW(TvoRetPosBug);
    return *cutOrderVec_;
}

TvoVector<CutActivateElement>& NodeDiff::GetCutActivateVec() {
    if (cutActivateVec_ == nullptr) TVO_THROW(TvoRetPosBug);
    return *cutActivateVec_;
}

CutPool& NodeDiff::GetCutPool() {
    if (cutPool_ == nullptr) TVO_THROW(TvoRetPosBug);
    return *cutPool_;
}

CutPool& NodeDiff::GetCutPoolUser() {
    if (cutPoolUser_ == nullptr) TVO_THROW(TvoRetPosBug);
    return *cutPoolUser_;
}

// Looks at the two bound parts only: a node with nothing but type, weight, key or cut changes
// gives false.
bool NodeDiff::HasBndChanges() const {
    return bndCons_.GetNum() + bndVars_.GetNum() != 0;
}

// The parts are handled one after the other, so if the variable part throws, the constraint part
// is already merged. Type changes, cut containers and pools are not touched.
void NodeDiff::Compress(int ncons, int nvars) {
    TVO_TRY {
        bndCons_.Compress(true, ncons);
        bndVars_.Compress(false, nvars);
        solDiff_.Compress();
    }
    TVO_CATCH
}

}  // namespace tvo

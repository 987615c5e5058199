// Node difference: construction and destruction, recording, access and the node cut pools.
#include "tree/nodediff.h"

#include <type_traits>

#include "memmanager/memman.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

template <class T>
TvoVector<T> DiffColumn(Tools* tools, MemStatTypes stat) {
    return TvoVector<T>(MemStl<T>(&tools->GetMem()->GetMemAlloc(), stat));
}

template <class T>
ShelfVector<T> BoundColumn(Tools* tools, ColumnShelves* shelves) {
    return ShelfVector<T>(ShelfStl<T>(&tools->GetMem()->GetMemAlloc(), MemStatMipTreeNodeDiffBound, shelves));
}

}  // namespace

// ---- BoundDiff ----

BoundDiff::BoundDiff(Tools* tools, ColumnShelves* shelves)
    : tools_(tools),
      num_(0),
      idx_(BoundColumn<int>(tools, shelves)),
      oldKey_(BoundColumn<char>(tools, shelves)),
      newKey_(BoundColumn<char>(tools, shelves)),
      oldLo_(BoundColumn<double>(tools, shelves)),
      newLo_(BoundColumn<double>(tools, shelves)),
      oldUp_(BoundColumn<double>(tools, shelves)),
      newUp_(BoundColumn<double>(tools, shelves)),
      x_(BoundColumn<double>(tools, shelves)) {}

BoundDiff::~BoundDiff() {
    Clear();
}

void BoundDiff::Append(int idx, char oldKey, char newKey, double oldLo, double newLo, double oldUp,
                       double newUp, double x) {
    TVO_TRY {
        // Room first, so that a failed allocation leaves every column at num_ elements.
        const size_t need = static_cast<size_t>(num_) + 1;
        ForEachColumn([&](auto& c) {
            if (c.capacity() < need) c.reserve(need > 2 * c.capacity() ? need : 2 * c.capacity());
        });
        idx_.push_back(idx);
        oldKey_.push_back(oldKey);
        newKey_.push_back(newKey);
        oldLo_.push_back(oldLo);
        newLo_.push_back(newLo);
        oldUp_.push_back(oldUp);
        newUp_.push_back(newUp);
        x_.push_back(x);
        ++num_;
    }
    TVO_CATCH
}

void BoundDiff::Reserve(long long more) {
    TVO_TRY {
        if (more <= 0) return;
        const size_t need = static_cast<size_t>(num_ + more);
        ForEachColumn([need](auto& c) {
            if (c.capacity() < need) c.reserve(need);
        });
    }
    TVO_CATCH
}

void BoundDiff::Clear() {
    num_ = 0;
    ForEachColumn([](auto& c) {
        // Swapping with an empty column of the same allocator gives the storage back.
        std::remove_reference_t<decltype(c)> empty(c.get_allocator());
        c.swap(empty);
    });
}

// ---- TypeDiff ----

TypeDiff::TypeDiff(Tools* tools)
    : tools_(tools),
      num_(0),
      idx_(DiffColumn<int>(tools, MemStatMipTreeNodeDiff)),
      oldType_(DiffColumn<char>(tools, MemStatMipTreeNodeDiff)),
      newType_(DiffColumn<char>(tools, MemStatMipTreeNodeDiff)) {}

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

NodeDiff::~NodeDiff() {
    // The containers and pools go first, in this order; then the members in reverse order.
    cutOrderVec_.reset();
    cutActivateVec_.reset();
    cutPool_.reset();
    cutPoolUser_.reset();
}

void NodeDiff::AddChangesBndCons(int idx, char oldKey, char newKey, double oldLo, double newLo, double oldUp,
                                 double newUp, double x) {
    bndCons_.Append(idx, oldKey, newKey, oldLo, newLo, oldUp, newUp, x);
}

void NodeDiff::AddChangesBndVars(int idx, char oldKey, char newKey, double oldLo, double newLo, double oldUp,
                                 double newUp, double x) {
    bndVars_.Append(idx, oldKey, newKey, oldLo, newLo, oldUp, newUp, x);
}

void NodeDiff::AddChangesTypeCons(int idx, char oldType, char newType) {
    typeCons_.Append(idx, oldType, newType);
}

void NodeDiff::AddChangesTypeVars(int idx, char oldType, char newType) {
    typeVars_.Append(idx, oldType, newType);
}

void NodeDiff::ReserveBndChanges(bool cons, long long more) {
    (cons ? bndCons_ : bndVars_).Reserve(more);
}

void NodeDiff::AddWeights(int idx, double delta) {
    solDiff_.AddWeight(idx, delta);
}

void NodeDiff::AddChangesStatKey(int idx, char oldKey, char newKey) {
    solDiff_.AddStatKey(idx, oldKey, newKey);
}

void NodeDiff::AddChangesCutOrder(int pos, unsigned long oldId, unsigned long newId) {
    TVO_TRY {
        if (cutOrderVec_ == nullptr)
            cutOrderVec_ = std::make_unique<TvoVector<OrderVecElement>>(
                DiffColumn<OrderVecElement>(tools_, MemStatMipTreeNodeDiff));
        cutOrderVec_->push_back(OrderVecElement{pos, oldId, newId});
    }
    TVO_CATCH
}

void NodeDiff::AddChangesCutActivate(int a, unsigned long id) {
    TVO_TRY {
        if (cutActivateVec_ == nullptr)
            cutActivateVec_ = std::make_unique<TvoVector<CutActivateElement>>(
                DiffColumn<CutActivateElement>(tools_, MemStatMipTreeNodeDiff));
        cutActivateVec_->emplace_back(a + 1, id);
    }
    TVO_CATCH
}

void NodeDiff::AddChangesCutInActivate(int a, unsigned long id) {
    TVO_TRY {
        if (cutActivateVec_ == nullptr)
            cutActivateVec_ = std::make_unique<TvoVector<CutActivateElement>>(
                DiffColumn<CutActivateElement>(tools_, MemStatMipTreeNodeDiff));
        cutActivateVec_->emplace_back(-a - 1, id);
    }
    TVO_CATCH
}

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

bool NodeDiff::HasBndChanges() const {
    return bndCons_.GetNum() + bndVars_.GetNum() != 0;
}

void NodeDiff::Compress(int ncons, int nvars) {
    TVO_TRY {
        bndCons_.Compress(true, ncons);
        bndVars_.Compress(false, nvars);
        solDiff_.Compress();
    }
    TVO_CATCH
}

}  // namespace tvo

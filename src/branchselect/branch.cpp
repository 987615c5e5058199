/*
 * Stores one child of a branching decision either as scalar fields or with an owned list of bound
 * changes, and uses the presence of that list as the switch between the two forms. The setters
 * refuse to run once a list is held, so scalar values must be set before the list. Afterwards the
 * key and bound getters throw, while the list getter throws until a list exists. Copying, moving
 * and assignment carry both the scalars and the list.
 */
#include "branchselect/branch.h"

#include <utility>

#include "tools/exc.h"

namespace tvo {

BranchVar::BranchVar() = default;

// list_ starts out null through its member initializer and is filled only when the source holds a
// list, so copying a single-variable child allocates nothing here.
BranchVar::BranchVar(const BranchVar& other)
    : var_(other.var_),
      x_(other.x_),
      oldKey_(other.oldKey_),
      oldLo_(other.oldLo_),
      oldUp_(other.oldUp_),
      newKey_(other.newKey_),
      newLo_(other.newLo_),
      newUp_(other.newUp_),
      childBound_(other.childBound_),
      down_(other.down_) {
    TVO_TRY {
        if (other.list_ != nullptr) list_.reset(new BranchList(*other.list_));
    }
    TVO_CATCH
}

// The by-value parameter is built before the body runs, so a copy that fails to allocate leaves
// the target untouched. After the swap, the parameter's destructor frees the former list.
BranchVar& BranchVar::operator=(BranchVar other) noexcept {
    Swap(other);
    return *this;
}

BranchVar::~BranchVar() = default;

// Move construction and assignment both rely on this, so a field added to the class must be
// swapped here too or they would lose it. A moved-from child ends up with the default values and
// no list.
void BranchVar::Swap(BranchVar& other) noexcept {
    using std::swap;
    swap(var_, other.var_);
    swap(x_, other.x_);
    swap(oldKey_, other.oldKey_);
    swap(oldLo_, other.oldLo_);
    swap(oldUp_, other.oldUp_);
    swap(newKey_, other.newKey_);
    swap(newLo_, other.newLo_);
    swap(newUp_, other.newUp_);
    swap(childBound_, other.childBound_);
    swap(down_, other.down_);
    swap(list_, other.list_);
}

void BranchVar::SetInfo(int var, double x, char oldKey, double oldLo, double oldUp, char newKey, double newLo,
                        double newUp, double childBound, bool down) {
    TVO_TRY {
        if (list_ != nullptr) TVO_THROW(TvoRetPosBug);
        var_ = var;
        x_ = x;
        oldKey_ = oldKey;
        oldLo_ = oldLo;
        oldUp_ = oldUp;
        newKey_ = newKey;
        newLo_ = newLo;
        newUp_ = newUp;
        childBound_ = childBound;
        down_ = down;
    }
    TVO_CATCH
}

// The arrays are copied into a local list that is installed last, so a failed allocation leaves
// the child without a list. With n = 0 null arrays are accepted, and the empty list still counts
// as held: HasBranchList returns true and later setter calls throw.
void BranchVar::SetBranchList(int n, const int* var, const double* x, const char* oldKey, const double* oldLo,
                              const double* oldUp, const char* newKey, const double* newLo,
                              const double* newUp) {
    TVO_TRY {
        if (list_ != nullptr) TVO_THROW(TvoRetPosBug);
        if (n < 0) TVO_THROW(TvoRetPosBug);
        if (n > 0 && (var == nullptr || x == nullptr || oldKey == nullptr || oldLo == nullptr ||
                      oldUp == nullptr || newKey == nullptr || newLo == nullptr || newUp == nullptr))
            TVO_THROW(TvoRetPosBug);
        std::unique_ptr<BranchList> list(new BranchList);
        list->n = n;
        list->var.assign(var, var + n);
        list->x.assign(x, x + n);
        list->oldKey.assign(oldKey, oldKey + n);
        list->oldLo.assign(oldLo, oldLo + n);
        list->oldUp.assign(oldUp, oldUp + n);
        list->newKey.assign(newKey, newKey + n);
        list->newLo.assign(newLo, newLo + n);
        list->newUp.assign(newUp, newUp + n);
        list_ = std::move(list);
    }
    TVO_CATCH
}

char BranchVar::GetOldKey() const {
    TVO_TRY {
        if (list_ != nullptr) TVO_THROW(TvoRetPosBug);
        return oldKey_;
    }
    TVO_CATCH
}

double BranchVar::GetOldLo() const {
    TVO_TRY {
        if (list_ != nullptr) TVO_THROW(TvoRetPosBug);
        return oldLo_;
    }
    TVO_CATCH
}

double BranchVar::GetOldUp() const {
    TVO_TRY {
        if (list_ != nullptr) TVO_THROW(TvoRetPosBug);
        return oldUp_;
    }
    TVO_CATCH
}

char BranchVar::GetNewKey() const {
    TVO_TRY {
        if (list_ != nullptr) TVO_THROW(TvoRetPosBug);
        return newKey_;
    }
    TVO_CATCH
}

double BranchVar::GetNewLo() const {
    TVO_TRY {
        if (list_ != nullptr) TVO_THROW(TvoRetPosBug);
        return newLo_;
    }
    TVO_CATCH
}

double BranchVar::GetNewUp() const {
    TVO_TRY {
        if (list_ != nullptr) TVO_THROW(TvoRetPosBug);
        return newUp_;
    }
    TVO_CATCH
}

// Nothing is copied, and the list keeps ownership of the arrays. For an empty list n is 0 and the
// pointers must not be dereferenced.
void BranchVar::GetBranchList(int& n, const int** var, const double** x, const char** oldKey,
                              const double** oldLo, const double** oldUp, const char** newKey,
                              const double** newLo, const double** newUp) const {
    TVO_TRY {
        if (list_ == nullptr) TVO_THROW(TvoRetPosBug);
        const BranchList& l = *list_;
        n = l.n;
        *var = l.var.data();
        *x = l.x.data();
        *oldKey = l.oldKey.data();
        *oldLo = l.oldLo.data();
        *oldUp = l.oldUp.data();
        *newKey = l.newKey.data();
        *newLo = l.newLo.data();
        *newUp = l.newUp.data();
    }
    TVO_CATCH
}

}  // namespace tvo

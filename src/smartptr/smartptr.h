// Scoped single-owner handles of work arrays: an array from the context's counted allocator
// (SmartPtr), a pooled work vector of a dimension kind (SmartPtrPool) and an all-zero pooled
// work vector (SmartPtrPoolZero). Each gives its memory back exactly once, to where it came from,
// also when an exception unwinds the scope.
#ifndef TVO_SMARTPTR_SMARTPTR_H
#define TVO_SMARTPTR_SMARTPTR_H

#include <type_traits>

#include "memmanager/memalloc.h"
#include "memmanager/memman.h"
#include "memmanager/memstat.h"
#include "tools/exc.h"
#include "tools/tools.h"
#include "vector/vectors.h"

namespace tvo {

template <class T>
class SmartPtr {
public:
    SmartPtr(Tools* tools, MemStatTypes stat) : ptr_(nullptr), tools_(tools), stat_(stat), count_(0) {}
    SmartPtr(Tools* tools, MemStatTypes stat, unsigned long n, const char* file, int line)
        : ptr_(nullptr), tools_(tools), stat_(stat), count_(0) {
        AllocPtr(n, file, line);
    }
    SmartPtr(const SmartPtr&) = delete;
    SmartPtr& operator=(const SmartPtr&) = delete;
    ~SmartPtr() {
        // A release failure has been reported by the handler that raised it; a destructor must
        // not throw.
        try {
            FreePtr();
        } catch (...) {
        }
    }

    // Gives the held array back, then holds n default-constructed elements (none for n = 0).
    void AllocPtr(unsigned long n, const char* file, int line) {
        FreePtr();
        if (n == 0) return;
        ptr_ = tools_->GetMem()->GetMemAlloc().Alloc<T>(n, file, line, stat_);
        count_ = n;
    }

    void FreePtr() {
        T* p = ptr_;
        ptr_ = nullptr;
        count_ = 0;
        if (p != nullptr) tools_->GetMem()->GetMemAlloc().DeAlloc(p, __FILE__, __LINE__, stat_);
    }

    T* GetPtr() const { return ptr_; }

    T* ptr_;
    Tools* tools_;
    MemStatTypes stat_;
    unsigned long count_;
};

template <class T>
class SmartPtrPool {
public:
    SmartPtrPool(Tools* tools, int kind, const char* file, int line)
        : ptr_(nullptr), tools_(tools), kind_(kind) {
        if constexpr (std::is_same_v<T, MarkArray>)
            ptr_ = tools_->GetMem()->AllocMarkArray(kind, file, line);
        else
            ptr_ = tools_->GetMem()->AllocVec<T>(kind, file, line);
    }
    SmartPtrPool(const SmartPtrPool&) = delete;
    SmartPtrPool& operator=(const SmartPtrPool&) = delete;
    ~SmartPtrPool() {
        T* p = ptr_;
        ptr_ = nullptr;
        if (p == nullptr) return;
        try {
            if constexpr (std::is_same_v<T, MarkArray>)
                tools_->GetMem()->FreeMarkArray(p, kind_, __FILE__, __LINE__);
            else
                tools_->GetMem()->FreeVec(p, kind_, __FILE__, __LINE__);
        } catch (...) {
        }
    }

    // Holds p instead; the vector held before is not given back (the caller has taken it over).
    void SetPtr(T* p) { ptr_ = p; }

    T* GetPtr() const { return ptr_; }

    T* ptr_;
    Tools* tools_;
    int kind_;
};

// Users may write any entries but must reset every one they wrote to zero before release.
template <class T>
class SmartPtrPoolZero {
public:
    SmartPtrPoolZero(Tools* tools, int kind, const char* file, int line)
        : ptr_(nullptr), tools_(tools), kind_(kind) {
        AllocPtr(file, line);
    }
    SmartPtrPoolZero(const SmartPtrPoolZero&) = delete;
    SmartPtrPoolZero& operator=(const SmartPtrPoolZero&) = delete;
    ~SmartPtrPoolZero() {
        try {
            FreePtr();
        } catch (...) {
        }
    }

    void AllocPtr(const char* file, int line) {
        TVO_TRY {
            FreePtr();  // never lose a held vector out of its pool
            ptr_ = tools_->GetMem()->AllocVecZero<T>(kind_, file, line);
        }
        TVO_CATCH
    }

    void FreePtr() {
        TVO_TRY {
            T* p = ptr_;
            ptr_ = nullptr;
            if (p != nullptr) tools_->GetMem()->FreeVecZero(p, kind_, __FILE__, __LINE__);
        }
        TVO_CATCH
    }

    T* GetPtr() const { return ptr_; }

    T* ptr_;
    Tools* tools_;
    int kind_;
};

}  // namespace tvo

#endif  // TVO_SMARTPTR_SMARTPTR_H

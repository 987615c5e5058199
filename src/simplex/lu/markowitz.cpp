#include "simplex/lu/markowitz.h"

#include <algorithm>

#include "simplex/lu/lumem.h"
#include "simplex/lu/perm.h"

namespace tvo {

template <class LuReal>
Markowitz<LuReal>::Markowitz(Tools* tools)
    : tools_(tools),
      dim_(0),
      mark_(nullptr),
      colcount_(nullptr),
      rowmax_(nullptr),
      numpiv_(0),
      colelem_(nullptr),
      collist_(nullptr),
      rowelem_(nullptr),
      rowlist_(nullptr),
      meritheap_(tools, false, 0),
      colheap_(tools, false, 0),
      rowheap_(tools, false, 0),
      maxfiled_(-1) {
    TVO_TRY {
        meritheap_.Init();
        colheap_.Init();
        rowheap_.Init();
    }
    TVO_CATCH
}

template <class LuReal>
Markowitz<LuReal>::~Markowitz() {
    // A destructor must not throw; a failed release has been reported by its handler.
    try {
        Clear();
    } catch (...) {
    }
}

template <class LuReal>
void Markowitz<LuReal>::RenewHeaps() {
    TVO_TRY {
        meritheap_.Clear();
        meritheap_.Release();
        meritheap_.Init();
        colheap_.Clear();
        colheap_.Release();
        colheap_.Init();
        rowheap_.Clear();
        rowheap_.Release();
        rowheap_.Init();
    }
    TVO_CATCH
}

template <class LuReal>
void Markowitz<LuReal>::Init(int n) {
    TVO_TRY {
        if (n < 0) TVO_THROW(TvoRetPosBug);
        if (n != dim_) {
            Clear();
            rowmax_ = LuAlloc<LuReal>(tools_, n, __FILE__, __LINE__);
            colcount_ = LuAlloc<int>(tools_, n, __FILE__, __LINE__);
            mark_ = LuAlloc<int>(tools_, n, __FILE__, __LINE__);
            colelem_ = LuAllocObj<MarkoListElem>(tools_, n + 1LL, __FILE__, __LINE__);
            collist_ = LuAllocObj<MarkoList>(tools_, n + 1LL, __FILE__, __LINE__);
            rowelem_ = LuAllocObj<MarkoListElem>(tools_, n + 1LL, __FILE__, __LINE__);
            rowlist_ = LuAllocObj<MarkoList>(tools_, n + 1LL, __FILE__, __LINE__);
            numpiv_ = 0;
            dim_ = n;
            // The heaps stay released, as Clear left them: only the kernel reads them, after
            // SetUp has renewed them, and a factor made of singletons never does.
        }
        if (dim_ > 0) {
            std::fill_n(colcount_, dim_, 0);
            std::fill_n(mark_, dim_, 0);
        }
    }
    TVO_CATCH
}

template <class LuReal>
void Markowitz<LuReal>::SetUp(const Perm& colperm, const Perm& rowperm, const int* rowlen) {
    TVO_TRY {
        const int m = dim_;
        // An element is linked only while it is filed in one of the count lists 0 .. m (a handled
        // singleton under -1 stays in its list too): emptying every list filed under since the
        // last set-up unlinks them all. Without a dimension there are no lists.
        const int top = std::min(maxfiled_, m);
        for (int i = 0; m > 0 && i <= top; ++i) {
            collist_[i].clear();
            rowlist_[i].clear();
        }
        maxfiled_ = -1;
        RenewHeaps();
        for (int i = 0; i < m; ++i) {
            if (rowperm.invperm_[i] < 0) {
                const int c = rowlen[i];
                FileRow(i, c);
                rowelem_[i].index_ = i;
                rowmax_[i] = -1;
                if (c > 1) rowheap_.Update(i, c);
            }
            if (colperm.invperm_[i] < 0) {
                const int c = colcount_[i];
                FileCol(i, c);
                colelem_[i].index_ = i;
                mark_[i] = 0;
                if (c > 1) colheap_.Update(i, c);
            }
        }
    }
    TVO_CATCH
}

template <class LuReal>
void Markowitz<LuReal>::Trash() {
    TVO_TRY {
        meritheap_.Clear();
        meritheap_.Release();
        colheap_.Clear();
        colheap_.Release();
        rowheap_.Clear();
        rowheap_.Release();
    }
    TVO_CATCH
}

template <class LuReal>
void Markowitz<LuReal>::Clear() {
    TVO_TRY {
        LuFree(tools_, mark_, __FILE__, __LINE__);
        LuFree(tools_, colcount_, __FILE__, __LINE__);
        LuFree(tools_, rowmax_, __FILE__, __LINE__);
        // The arrays of elements and lists have dim_ + 1 entries whenever they exist.
        if (colelem_ != nullptr)
            for (int j = 0; j <= dim_; ++j) colelem_[j].unlink();
        LuFreeObj(tools_, colelem_, __FILE__, __LINE__);
        if (collist_ != nullptr)
            for (int j = 0; j <= dim_; ++j) collist_[j].clear();
        LuFreeObj(tools_, collist_, __FILE__, __LINE__);
        if (rowelem_ != nullptr)
            for (int i = 0; i <= dim_; ++i) rowelem_[i].unlink();
        LuFreeObj(tools_, rowelem_, __FILE__, __LINE__);
        if (rowlist_ != nullptr)
            for (int i = 0; i <= dim_; ++i) rowlist_[i].clear();
        LuFreeObj(tools_, rowlist_, __FILE__, __LINE__);
        maxfiled_ = -1;
        Trash();
        dim_ = 0;
    }
    TVO_CATCH
}

template class Markowitz<double>;
template class Markowitz<long double>;

}  // namespace tvo

#include "simplex/pivotlog.h"

#include <algorithm>

#include "memmanager/memman.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

PivotLog::PivotLog(Tools* tools, int kind, int dim)
    : tools_(tools),
      kind_(kind),
      dim_(dim),
      locount_(nullptr),
      loobjgain_(nullptr),
      loinfdrop_(nullptr),
      lonnz_(nullptr),
      upcount_(nullptr),
      upobjgain_(nullptr),
      upinfdrop_(nullptr),
      upnnz_(nullptr),
      lototcount_(0),
      lototobjgain_(0),
      lototinfdrop_(0),
      lototnnz_(0),
      uptotcount_(0),
      uptotobjgain_(0),
      uptotinfdrop_(0),
      uptotnnz_(0) {}

void PivotLog::Init() {
    TVO_TRY {
        MemManager* mem = tools_->GetMem();
        // The arrays are zeroed over dim_ entries: the pools of the kind must be that long.
        TVO_ASSERT(dim_ <= 0 || static_cast<unsigned long>(dim_) <= mem->GetSize(kind_));
        locount_ = mem->AllocVec<int>(kind_, __FILE__, __LINE__);
        loobjgain_ = mem->AllocVec<double>(kind_, __FILE__, __LINE__);
        loinfdrop_ = mem->AllocVec<double>(kind_, __FILE__, __LINE__);
        lonnz_ = mem->AllocVec<double>(kind_, __FILE__, __LINE__);
        upcount_ = mem->AllocVec<int>(kind_, __FILE__, __LINE__);
        upobjgain_ = mem->AllocVec<double>(kind_, __FILE__, __LINE__);
        upinfdrop_ = mem->AllocVec<double>(kind_, __FILE__, __LINE__);
        upnnz_ = mem->AllocVec<double>(kind_, __FILE__, __LINE__);
        if (dim_ > 0) {
            std::fill(locount_, locount_ + dim_, 0);
            std::fill(upcount_, upcount_ + dim_, 0);
            for (double* a : {loobjgain_, loinfdrop_, lonnz_, upobjgain_, upinfdrop_, upnnz_})
                std::fill(a, a + dim_, 0.0);
        }
        lototcount_ = 0;
        lototobjgain_ = 0;
        lototinfdrop_ = 0;
        lototnnz_ = 0;
        uptotcount_ = 0;
        uptotobjgain_ = 0;
        uptotinfdrop_ = 0;
        uptotnnz_ = 0;
    }
    TVO_CATCH
}

namespace {

template <class T>
void GiveBack(MemManager* mem, T*& p, int kind) {
    T* q = p;
    p = nullptr;
    if (q != nullptr) mem->FreeVec(q, kind, __FILE__, __LINE__);
}

}  // namespace

void PivotLog::Free() {
    TVO_TRY {
        MemManager* mem = tools_->GetMem();
        GiveBack(mem, locount_, kind_);
        GiveBack(mem, loobjgain_, kind_);
        GiveBack(mem, loinfdrop_, kind_);
        GiveBack(mem, lonnz_, kind_);
        GiveBack(mem, upcount_, kind_);
        GiveBack(mem, upobjgain_, kind_);
        GiveBack(mem, upinfdrop_, kind_);
        GiveBack(mem, upnnz_, kind_);
    }
    TVO_CATCH
}

}  // namespace tvo

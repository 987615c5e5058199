/*
 * Keeps eight per-row arrays and eight matching totals, with the arrays borrowed from the memory
 * manager's pools of one kind. Init takes the arrays zeroed, and Free must return them zeroed.
 * Free clears just the rows listed in touched_, so whoever writes a row has to list it there and
 * count it in numtouched_.
 */
#include "simplex/pivotlog.h"

#include "memmanager/memman.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

// Takes no memory. The null pointers and the zero numtouched_ let Free run even if Init never did.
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
      touched_(nullptr),
      numtouched_(0),
      lototcount_(0),
      lototobjgain_(0),
      lototinfdrop_(0),
      lototnnz_(0),
      uptotcount_(0),
      uptotobjgain_(0),
      uptotinfdrop_(0),
      uptotnnz_(0) {}

// Overwrites the pointers without releasing them, so a Free must come between two calls. touched_
// needs no zeroing because just its first numtouched_ entries are read.
void PivotLog::Init() {
    TVO_TRY {
        MemManager* mem = tools_->GetMem();
        // The arrays are read over dim_ entries: the pools of the kind must be that long.
        TVO_ASSERT(dim_ <= 0 || static_cast<unsigned long>(dim_) <= mem->GetSize(kind_));
        numtouched_ = 0;
        touched_ = mem->AllocVec<int>(kind_, __FILE__, __LINE__);
        locount_ = mem->AllocVecZero<int>(kind_, __FILE__, __LINE__);
        loobjgain_ = mem->AllocVecZero<double>(kind_, __FILE__, __LINE__);
        loinfdrop_ = mem->AllocVecZero<double>(kind_, __FILE__, __LINE__);
        lonnz_ = mem->AllocVecZero<double>(kind_, __FILE__, __LINE__);
        upcount_ = mem->AllocVecZero<int>(kind_, __FILE__, __LINE__);
        upobjgain_ = mem->AllocVecZero<double>(kind_, __FILE__, __LINE__);
        upinfdrop_ = mem->AllocVecZero<double>(kind_, __FILE__, __LINE__);
        upnnz_ = mem->AllocVecZero<double>(kind_, __FILE__, __LINE__);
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

// Gives back an all-zero array.
template <class T>
void GiveBackZero(MemManager* mem, T*& p, int kind) {
    T* q = p;
    // Nulled before the release, so that if the release throws, a repeated Free skips this array
    // instead of returning it twice.
    p = nullptr;
    if (q != nullptr) mem->FreeVecZero(q, kind, __FILE__, __LINE__);
}

}  // namespace

// Can be called repeatedly. The totals keep their values until the next Init.
void PivotLog::Free() {
    TVO_TRY {
        MemManager* mem = tools_->GetMem();
        // Only listed rows were written, and every array is held once a row is listed.
        for (int k = 0; k < numtouched_; ++k) {
            // With touched_ starting 7, 2 and numtouched_ 2, rows 7 and 2 are cleared in 16
            // writes, whatever dim_ is. A row listed twice is just zeroed again.
            const int row = touched_[k];
            locount_[row] = 0;
            upcount_[row] = 0;
            for (double* a : {loobjgain_, loinfdrop_, lonnz_, upobjgain_, upinfdrop_, upnnz_}) a[row] = 0.0;
        }
        numtouched_ = 0;
        GiveBackZero(mem, locount_, kind_);
        GiveBackZero(mem, loobjgain_, kind_);
        GiveBackZero(mem, loinfdrop_, kind_);
        GiveBackZero(mem, lonnz_, kind_);
        GiveBackZero(mem, upcount_, kind_);
        GiveBackZero(mem, upobjgain_, kind_);
        GiveBackZero(mem, upinfdrop_, kind_);
        GiveBackZero(mem, upnnz_, kind_);
        int* t = touched_;
        touched_ = nullptr;
        if (t != nullptr) mem->FreeVec(t, kind_, __FILE__, __LINE__);
    }
    TVO_CATCH
}

}  // namespace tvo

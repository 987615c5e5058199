// RowSelectorState: construction, release and the pivot log. Included by rowselectors.cpp only.
#include "memmanager/memman.h"
#include "simplex/dual/rowselectorcommon.h"
#include "simplex/dual/rowselectorstate.h"
#include "simplex/pivotlog.h"
#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

template <class SimReal>
RowSelectorState<SimReal>::RowSelectorState(Tools* tools, int m, int n, Param<double>* prmdb,
                                            const FakeRowColData* cons, const FakeRowColData* vars,
                                            const Matrix* amatrix, Lu<SimReal>* lu, Sol<SimReal>* sol,
                                            SimCmd* simcmd, PivotLog* pivotlog,
                                            std::optional<double> maxBranchWeight)
    : tools_(tools),
      cons_(m),
      fakecons_(cons),
      fakevars_(vars),
      amatrix_(amatrix),
      lu_(lu),
      sol_(sol),
      toldual_(0.0),
      rowids_(nullptr),
      weights_(nullptr),
      candidates_(tools, m, 0),
      lastselectedrow_(-1),
      simcmd_(simcmd),
      pivotlog_(pivotlog),
      maxbranchweight_(1.0) {
    TVO_TRY {
        toldual_ = rowselect::CurrentTolDual(*prmdb);
        maxbranchweight_ =
            maxBranchWeight ? *maxBranchWeight : rowselect::MaxBranchWeight(*fakecons_, cons_, *fakevars_, n);
    }
    TVO_CATCH
}

template <class SimReal>
RowSelectorState<SimReal>::~RowSelectorState() {
    // A destructor must not throw; a failed release has been reported by its handler.
    try {
        MemManager* mem = tools_->GetMem();
        if (rowids_ != nullptr) {
            int* p = rowids_;
            rowids_ = nullptr;
            mem->FreeVec(p, 0, __FILE__, __LINE__);
        }
        if (weights_ != nullptr) {
            long double* p = weights_;
            weights_ = nullptr;
            mem->FreeVec(p, 0, __FILE__, __LINE__);
        }
    } catch (...) {
    }
}

template <class SimReal>
void RowSelectorState<SimReal>::TakeArrays() {
    TVO_TRY {
        MemManager* mem = tools_->GetMem();
        if (rowids_ != nullptr) {
            int* p = rowids_;
            rowids_ = nullptr;
            mem->FreeVec(p, 0, __FILE__, __LINE__);
        }
        if (weights_ == nullptr) weights_ = mem->AllocVec<long double>(0, __FILE__, __LINE__);
    }
    TVO_CATCH
}

template <class SimReal>
void RowSelectorState<SimReal>::MoveRowIds(const int* perm) {
    TVO_TRY {
        if (rowids_ != nullptr) {
            rowselect::MoveByPermutationExchange(tools_, cons_, perm, rowids_);
            return;
        }
        int* ids = tools_->GetMem()->AllocVec<int>(0, __FILE__, __LINE__);
        for (int p = 0; p < cons_; ++p) ids[perm[p]] = p;
        rowids_ = ids;
    }
    TVO_CATCH
}

template <class SimReal>
void RowSelectorState<SimReal>::LogPivot(int p, bool atlower, int a, int b, SimReal v) {
    TVO_TRY {
        TVO_DEBUG_ASSERT(p >= 0 && p < cons_);
        const int id = RowId(p);
        if (atlower)
            pivotlog_->AddLower(id, static_cast<double>(v), static_cast<double>(a), static_cast<double>(b));
        else
            pivotlog_->AddUpper(id, static_cast<double>(v), static_cast<double>(a), static_cast<double>(b));
    }
    TVO_CATCH
}

}  // namespace tvo

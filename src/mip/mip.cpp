// A MIP solve's construction, teardown and accessors.
#include "mip/mip.h"

#include <cfloat>

#include "memmanager/memman.h"
#include "memmanager/memstat.h"
#include "model/model.h"
#include "solution/sol.h"
#include "solution/solutionpool.h"
#include "tools/exc.h"

namespace tvo {

// tools_ is the first member declared, so it is ready before the members built from it and is
// destroyed after them; moving it down in the class would break both. Parameters and history are
// held by value, so later changes to the caller's objects do not reach this solve.
Mip::Mip(Tools& creator, int numCons, int numVars, Param<int>& intParams, Param<double>& dbParams,
         double objConst, RowColData& consData, RowColData& varsData, Matrix& matrix, int numSos,
         TvoVector<int>* sosTypes, Matrix* sosMatrix, MipHistory& history, Sol<double>* sol,
         SolutionPool* solPool, Info<long long>* intInfo, Info<double>* dbInfo, int subMipLevel,
         Sol<double>* debugSol, OptimizeCallback callback, void* callbackContext, void* userData)
    : tools_(creator.GetEnv(), creator, numCons, numVars),
      log_(&tools_),
      returnCode_(0),
      numCons_(numCons),
      numVars_(numVars),
      subMipLevel_(subMipLevel),
      intParams_(intParams),
      dbParams_(dbParams),
      consData_(tools_, MemStatRowColData),
      varsData_(tools_, MemStatRowColData),
      objConst_(objConst),
      objFactor_(1.0),
      matrixByCol_(tools_, MemStatMatrix),
      matrixByRow_(tools_, MemStatMatrix),
      history_(history),
      numSos_(numSos),
      sosTypes_(sosTypes),
      sosMatrix_(sosMatrix),
      sol_(sol),
      solPool_(solPool),
      intInfo_(intInfo),
      dbInfo_(dbInfo),
      pseudoCost_(tools_, numCons, numVars),
      inference_(tools_, numCons, numVars),
      branchLog_(tools_, numCons, numVars),
      logics_(&tools_, numCons, numVars),
      callback_(callback),
      callbackContext_(callbackContext),
      userData_(userData),
      mipTimeOffset_(0.0),
      branchCutTimeOffset_(0.0),
      restartCount_(0),
      debugSol_(debugSol),
      savedDebugSol_(nullptr),
      presolve_(nullptr) {
    // The work areas are sized before any data is copied. The start bound of -DBL_MAX and
    // incumbent of DBL_MAX stand for nothing found yet. The row matrix is the transpose of the
    // column copy just made, so that copy must come first.
    TVO_TRY {
        const unsigned long m = static_cast<unsigned long>(numCons);
        const unsigned long n = static_cast<unsigned long>(numVars);
        tools_.GetMem()->SetSize(m, n, m + n);
        statInt_.fill(0);
        timeSlots_.fill(0.0);
        statDb_.fill(0.0);
        statDb_[BranchCutStatDbBound] = -DBL_MAX;
        statDb_[BranchCutStatDbIncumbent] = DBL_MAX;
        // Every scaled information item written before a branch-and-cut run has set the scale
        // divides by it: 1 keeps those items finite.
        statDb_[BranchCutStatDbObjScale] = 1.0;
        consData_ = consData;
        varsData_ = varsData;
        matrixByCol_.ApiCopyR(matrix);
        matrixByRow_.ApiTransposeCopy(matrixByCol_, true);
        statInt_[BranchCutStatIntSubMipLevel] = subMipLevel;
    }
    TVO_CATCH
}

// Without the explicit reset, restartDebugSol_, declared after restartModel_, would be destroyed
// before the model.
Mip::~Mip() {
    // The restart model first: the members below outlive it.
    restartModel_.reset();
}

long long Mip::StatGetInt(BranchCutStatItemInt item, bool withCarried) const {
    (void)withCarried;
    // Read from the pool itself, so the value stored in this slot is ignored and solPool_ must not
    // be null.
    if (item == BranchCutStatIntNumSolInPool) return static_cast<long long>(solPool_->GetSize());
    // The index is not range-checked: item must be below BranchCutStatIntCount.
    return statInt_[static_cast<std::size_t>(item)];
}

}  // namespace tvo

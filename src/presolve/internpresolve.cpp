// Construction, accessors and teardown of the presolve object (see internpresolve.h).
#include "presolve/internpresolve.h"

#include <algorithm>

#include "matrix/matrix.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/param.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// Fixed in the code, unlike the primal, dual and integrality tolerances, which the constructor
// reads from the current parameter values; a changed parameter never moves it.
constexpr double kTolZero = 1e-12;
// Fixed like the zero tolerance and eight orders of magnitude above it: an entry of 1e-5 counts as
// nonzero against that one and is still too small against this one.
constexpr double kTolPivot = 1e-4;

}  // namespace

// Members are initialized in the order the class declares them, not in the order listed here.
// tolBound_ copies tolPrim_, so tolPrim_ must stay declared before it. The problem pieces are
// bound by address and must outlive this object, as must tools, whose allocator serves the pools
// and the saved-bound vectors. The working fields describe the caller's problem at once, while the
// views ending in Pre_ stay zero or null until a presolve publishes them.
InternPresolve::InternPresolve(Tools& tools, int numCons, int numVars, Param<int>& intParams,
                               Param<double>& dbParams, double objConst, RowColData& consData,
                               RowColData& varsData, Matrix& matrixCols, Matrix& matrixRows,
                               SimHistory& simHistory, Lu<double>& lu, Lu<long double>& luQuad,
                               Sol<double>& sol, Sol<long double>& solQuad, SolutionPool* solPool,
                               Info<long long>& intInfo, Info<double>& dbInfo, Sol<double>* debugSol,
                               OptimizeCallback callback, CallbackHandle* callbackHandle,
                               void* callbackUserData)
    : tolPrim_(dbParams.GetElem(TvoPrmDbSimTolPrim).Get(ParamCur)),
      tolDual_(dbParams.GetElem(TvoPrmDbSimTolDual).Get(ParamCur)),
      tolInt_(dbParams.GetElem(TvoPrmDbMipTolInt).Get(ParamCur)),
      tolBound_(tolPrim_),
      tolZero_(kTolZero),
      tolPivot_(kTolPivot),
      tools_(&tools),
      numCons_(numCons),
      numVars_(numVars),
      numConsOrig_(numCons),
      numVarsOrig_(numVars),
      intParams_(&intParams),
      dbParams_(&dbParams),
      cons_(&consData),
      vars_(&varsData),
      objConst_(objConst),
      matrix_(&matrixCols),
      matrixT_(&matrixRows),
      simHistory_(&simHistory),
      lu_(&lu),
      luQuad_(&luQuad),
      sol_(&sol),
      solQuad_(&solQuad),
      solPool_(solPool),
      intInfo_(&intInfo),
      dbInfo_(&dbInfo),
      debugSol_(debugSol),
      debugSolOrig_(nullptr),
      callback_(callback),
      callbackHandle_(callbackHandle),
      userData_(callbackUserData),
      numConsPre_(0),
      numVarsPre_(0),
      consPre_(nullptr),
      varsPre_(nullptr),
      objConstPre_(0.0),
      matrixPre_(nullptr),
      matrixTPre_(nullptr),
      solPre_(nullptr),
      solQuadPre_(nullptr),
      solPoolPre_(nullptr),
      numNonzerosOrig_(0),
      numNonzerosPre_(0),
      numBinOrig_(0),
      numIntOrig_(0),
      numBin_(0),
      numInt_(0),
      numImpliedInt_(0),
      numTightCoeff_(0),
      level_(0),
      isMip_(false),
      presolveOn_(false),
      primalPhaseOn_(false),
      dualPhaseOn_(false),
      warmStartFull_(false),
      warmStartDual_(false),
      status_(TvoSolStatUnk),
      stopped_(false),
      needsCleanup_(false),
      objConstOrig_(objConst),
      objScale_(1.0),
      pass_(0),
      numNonzeros_(0),
      impliedFreeDoubletonTotal_(0),
      rowDoubletonBlockTotal_(0),
      rowTripletonBlockTotal_(0),
      impliedFreeElimTotal_(0),
      consStamp_(&tools, MemStatPresolve),
      varsStamp_(&tools, MemStatPresolve),
      consChangeCount_(&tools, MemStatPresolve),
      varsChangeCount_(&tools, MemStatPresolve),
      lastRowChangePass_(0),
      lastColChangePass_(0),
      pools_(&tools.GetMem()->GetMemAlloc()),
      stats_(),
      origConsObj_(&tools, MemStatPresolve),
      origVarsObj_(&tools, MemStatPresolve),
      origConsLo_(&tools, MemStatPresolve),
      origConsUp_(&tools, MemStatPresolve),
      origVarsLo_(&tools, MemStatPresolve),
      origVarsUp_(&tools, MemStatPresolve),
      savedConsLoIdx_(MemStl<int>(&tools.GetMem()->GetMemAlloc(), MemStatPresolve)),
      savedConsLoKey_(MemStl<char>(&tools.GetMem()->GetMemAlloc(), MemStatPresolve)),
      savedConsLoVal_(MemStl<double>(&tools.GetMem()->GetMemAlloc(), MemStatPresolve)),
      savedConsUpIdx_(MemStl<int>(&tools.GetMem()->GetMemAlloc(), MemStatPresolve)),
      savedConsUpKey_(MemStl<char>(&tools.GetMem()->GetMemAlloc(), MemStatPresolve)),
      savedConsUpVal_(MemStl<double>(&tools.GetMem()->GetMemAlloc(), MemStatPresolve)),
      savedVarsLoIdx_(MemStl<int>(&tools.GetMem()->GetMemAlloc(), MemStatPresolve)),
      savedVarsLoKey_(MemStl<char>(&tools.GetMem()->GetMemAlloc(), MemStatPresolve)),
      savedVarsLoVal_(MemStl<double>(&tools.GetMem()->GetMemAlloc(), MemStatPresolve)),
      savedVarsUpIdx_(MemStl<int>(&tools.GetMem()->GetMemAlloc(), MemStatPresolve)),
      savedVarsUpKey_(MemStl<char>(&tools.GetMem()->GetMemAlloc(), MemStatPresolve)),
      savedVarsUpVal_(MemStl<double>(&tools.GetMem()->GetMemAlloc(), MemStatPresolve)) {
    // A negative count is taken as 0 before the cast, since -1 as an unsigned long would ask for a
    // huge array. If an allocation throws here, the destructor does not run, only those of the
    // members already built; that suffices, because the stack is still empty and no MIP object has
    // been installed.
    TVO_TRY{
        std::fill(actionLastRound_, actionLastRound_ + kPresolveActionStatSlots, -1);
        std::fill(actionCount_, actionCount_ + kPresolveActionStatSlots, 0);
        const unsigned long m = numCons > 0 ? static_cast<unsigned long>(numCons) : 0;
        const unsigned long n = numVars > 0 ? static_cast<unsigned long>(numVars) : 0;
        consStamp_.AllocPtr(m, __FILE__, __LINE__);
        varsStamp_.AllocPtr(n, __FILE__, __LINE__);
        consChangeCount_.AllocPtr(m, __FILE__, __LINE__);
        varsChangeCount_.AllocPtr(n, __FILE__, __LINE__);
    }  // namespace tvo
    TVO_CATCH
}

InternPresolve::~InternPresolve() {
    // A destructor must not throw; a failure has been reported by its handler.
    try {
        // Runs in the destructor's body because the members, pools_ among them, are still alive
        // there; the records on the stack need those pools to go back to.
        FreeLocals();
    } catch (...) {
    }
}

// Releases what presolve gathered without undoing it: the creator's problem stays in the form
// presolve left it. Resetting a MIP object also nulls its holder, so the holder's own destructor
// finds nothing left to delete.
void InternPresolve::FreeLocals() {
    TVO_TRY {
        // A presolve that was never postsolved still holds its records.
        for (PresolveAction*& action : stack_) {
            // The slot is emptied before the record is given back, so a failure in between leaves
            // no pointer on the stack to a record already handed over.
            PresolveAction* a = action;
            action = nullptr;
            FreeStackItem(a);
        }
        stack_.clear();
        pseudoCost_.Reset();
        inference_.Reset();
        branchLog_.Reset();
        logics_.Reset();
        origConsObj_.FreePtr();
        origVarsObj_.FreePtr();
        origConsLo_.FreePtr();
        origConsUp_.FreePtr();
        origVarsLo_.FreePtr();
        origVarsUp_.FreePtr();
    }
    TVO_CATCH
}

// Returns the published view solPre_, not the working solution sol_, which is set from
// construction on; hence the call fails until the views exist.
Sol<double>* InternPresolve::GetLpSol() const {
    TVO_TRY{
        if (solPre_ == nullptr) TVO_THROW(TvoRetPosBug);
        return solPre_;
    }
    TVO_CATCH
}

// Unlike GetLpSol this reads the creator's pool itself, not the view solPoolPre_, so it works
// before anything is published. Code that may run in a presolve without a pool has to test
// solPool_ first, as ForEachSol does.
SolutionPool& InternPresolve::GetSolPool() const {
    TVO_TRY {
        if (solPool_ == nullptr) TVO_THROW(TvoRetPosBug);
        return *solPool_;
    }
    TVO_CATCH
}

// Takes its sizes and values from the working problem, which presolve changes in place, so it has
// to run before the first reduction; later it would keep reduced data. With 3 rows and 5 columns
// it fills three arrays of 3 and three of 5, 24 doubles in all.
void InternPresolve::SaveOrigData() {
    TVO_TRY {
        auto copy = [](SmartPtr<double>& to, const double* from, int n) {
            to.AllocPtr(n > 0 ? static_cast<unsigned long>(n) : 0, __FILE__, __LINE__);
            // Skipped for an empty side, so the source pointer is neither read nor offset when
            // there are no rows or no columns.
            if (n > 0) std::copy(from, from + n, to.GetPtr());
        };
        copy(origConsObj_, cons_->GetObj(), numCons_);
        copy(origConsLo_, cons_->GetLos(), numCons_);
        copy(origConsUp_, cons_->GetUps(), numCons_);
        copy(origVarsObj_, vars_->GetObj(), numVars_);
        copy(origVarsLo_, vars_->GetLos(), numVars_);
        copy(origVarsUp_, vars_->GetUps(), numVars_);
    }
    TVO_CATCH
}

// Once the copy exists, PushAction checks it after each record and ForEachSol passes it on. A
// second call returns early; otherwise debugSolOrig_ would be overwritten with the copy and the
// creator's pointer lost. The objective is computed only if the copy's dimensions match the
// working problem, and debugObj_ keeps its former value if not. It is meant for the problem as
// given, so the call belongs before the reductions.
void InternPresolve::MapDebugSolCopy() {
    TVO_TRY {
        if (debugSol_ == nullptr || debugCopy_) return;
        debugCopy_.reset(new Sol<double>(*debugSol_));
        if (debugCopy_->GetNumCons() == numCons_ && debugCopy_->GetNumVars() == numVars_)
            debugObj_ = debugCopy_->GetPrimalObj(numCons_, numVars_, *cons_, *vars_, objConst_);
        debugSolOrig_ = debugSol_;
        debugSol_ = debugCopy_.get();
    }
    TVO_CATCH
}

}  // namespace tvo

// Construction and teardown of the presolve work state, and its bound-key statistics.
#include "presolve/presolveworkwrapper.h"
#include "tools/helperbounds.h"

#include "memmanager/memalloc.h"
#include "memmanager/memman.h"
#include "memmanager/memstat.h"
#include "rowcol/rowcoldata.h"
#include "tools/exc.h"
#include "tools/tools.h"

namespace tvo {

namespace {

// The dimension kind each list is built with: 0 for the lists that hold rows, 1 for those that
// hold columns. It must match the count passed beside it, numCons or numVars.
constexpr int kRowKind = 0;
constexpr int kColKind = 1;

// A count of 0 or less gives null instead of an empty block, so a negative n never reaches the
// cast to unsigned long, and FreeWork has nothing to release for it.
template <class T>
T* AllocWork(Tools* tools, int n) {
    return n > 0 ? tools->GetMem()->GetMemAlloc().Alloc<T>(static_cast<unsigned long>(n), __FILE__, __LINE__,
                                                           MemStatPresolve)
                 : nullptr;
}

// Releases under the same memory class as AllocWork, so that the statistics of that class balance.
template <class T>
void FreeWork(Tools* tools, T*& p) {
    T* q = p;
    // Cleared before the release: should DeAlloc throw, a later call finds null and does not
    // release the block a second time.
    p = nullptr;
    if (q != nullptr) tools->GetMem()->GetMemAlloc().DeAlloc(q, __FILE__, __LINE__, MemStatPresolve);
}

}  // namespace

// Counts are held as addresses into the presolve object, so a change on either side is seen on the
// other, while the stamp and change-count arrays are raw pointers into its buffers, which must
// stay in place as long as this object lives. The owned arrays start as null so that FreeArrays is
// valid however far the allocation gets. activeCons_ and activeVars_ start as if no row or column
// were empty; ResetCounting supplies the real counts.
PresolveWorkWrapper::PresolveWorkWrapper(Tools* tools, InternPresolve* presolve, bool hasSol, int numCons,
                                         int numVars, double tolPrim, double tolDual, double tolInt,
                                         double tolBound, double tolZero, double tolPivot)
    : tools_(tools),
      presolve_(presolve),
      hasSol_(hasSol),
      numCons_(&presolve->numCons_),
      numVars_(&presolve->numVars_),
      numNz_(&presolve->numNonzeros_),
      remCons_(&presolve->numConsPre_),
      remVars_(&presolve->numVarsPre_),
      numBinVars_(&presolve->numBin_),
      numIntVars_(&presolve->numInt_),
      numImpliedInt_(&presolve->numImpliedInt_),
      numTightCoeff_(&presolve->numTightCoeff_),
      remNz_(&presolve->numNonzerosPre_),
      intParams_(presolve->intParams_),
      dbParams_(presolve->dbParams_),
      intInfo_(presolve->intInfo_),
      dbInfo_(presolve->dbInfo_),
      consData_(presolve->cons_),
      varsData_(presolve->vars_),
      objConst_(&presolve->objConst_),
      sol_(presolve->sol_),
      solPool_(presolve->solPool_),
      matrix_(presolve->matrix_),
      matrixT_(presolve->matrixT_),
      singletonCons_(tools, numCons, kRowKind),
      doubletonCons_(tools, numCons, kRowKind),
      dblSingletonCons_(tools, numCons, kRowKind),
      tripletonCons_(tools, numCons, kRowKind),
      singletonVars_(tools, numVars, kColKind),
      zeroObjSingletonVars_(tools, numVars, kColKind),
      freeSingletonVars_(tools, numVars, kColKind),
      doubletonVars_(tools, numVars, kColKind),
      actMin_(nullptr),
      actMax_(nullptr),
      actMinInf_(nullptr),
      actMaxInf_(nullptr),
      dualLo_(nullptr),
      dualUp_(nullptr),
      dualLoSrc_(nullptr),
      dualUpSrc_(nullptr),
      consCount_(nullptr),
      varsCount_(nullptr),
      activeCons_(numCons),
      activeVars_(numVars),
      sumsKept_(false),
      actions_(&presolve->stack_),
      pass_(&presolve->pass_),
      consStamp_(presolve->consStamp_.GetPtr()),
      varsStamp_(presolve->varsStamp_.GetPtr()),
      consChangeCount_(presolve->consChangeCount_.GetPtr()),
      varsChangeCount_(presolve->varsChangeCount_.GetPtr()),
      lastRowChangePass_(&presolve->lastRowChangePass_),
      lastColChangePass_(&presolve->lastColChangePass_),
      actionLastRound_(presolve->actionLastRound_),
      actionCount_(presolve->actionCount_),
      tolPrim_(tolPrim),
      tolDual_(tolDual),
      tolInt_(tolInt),
      tolBound_(tolBound),
      tolZero_(tolZero),
      tolPivot_(tolPivot),
      dimCons_(numCons > 0 ? numCons : 0),
      dimVars_(numVars > 0 ? numVars : 0) {
    TVO_TRY{
        try {
            // All arrays are indexed by row except varsCount_, which is indexed by column. The
            // dimensions were clamped to 0 above, so a problem without rows gets null for the
            // first nine.
            actMin_ = AllocWork<long double>(tools_, dimCons_);
            actMax_ = AllocWork<long double>(tools_, dimCons_);
            actMinInf_ = AllocWork<int>(tools_, dimCons_);
            actMaxInf_ = AllocWork<int>(tools_, dimCons_);
            dualLo_ = AllocWork<long double>(tools_, dimCons_);
            dualUp_ = AllocWork<long double>(tools_, dimCons_);
            dualLoSrc_ = AllocWork<int>(tools_, dimCons_);
            dualUpSrc_ = AllocWork<int>(tools_, dimCons_);
            consCount_ = AllocWork<int>(tools_, dimCons_);
            varsCount_ = AllocWork<int>(tools_, dimVars_);
        }  // namespace tvo
        catch (...) {
            // No destructor runs for a constructor that fails.
            FreeArrays();
            throw;
        }
    }
    TVO_CATCH
}

PresolveWorkWrapper::~PresolveWorkWrapper() {
    // A destructor must not throw; a failed release has been reported by its handler. The lists
    // go back to their pools as members, in the reverse order of their construction.
    try {
        FreeArrays();
    } catch (...) {
    }
}

// Works on a partly built object and may be called again, because FreeWork skips null and clears
// what it releases. An array added to the constructor has to be added here too.
void PresolveWorkWrapper::FreeArrays() {
    FreeWork(tools_, actMax_);
    FreeWork(tools_, actMin_);
    FreeWork(tools_, actMaxInf_);
    FreeWork(tools_, actMinInf_);
    FreeWork(tools_, dualLo_);
    FreeWork(tools_, dualUp_);
    FreeWork(tools_, dualLoSrc_);
    FreeWork(tools_, dualUpSrc_);
    FreeWork(tools_, consCount_);
    FreeWork(tools_, varsCount_);
}

void PresolveWorkWrapper::AfterAction(const PresolveStats& stats) {
#ifdef NDEBUG
    (void)stats;
#else
    // sumsKept_ starts false, so the activity sums are compared only once they are maintained;
    // counts, lists and key statistics are compared in either case.
    CheckPresolveWork(*this, stats, sumsKept_);
#endif
}

// A binary is counted as an integer as well, so it moves both counters: with 12 integers of which
// 5 are binary, removing one binary leaves 11 and 4. A semi-integer counts as an integer only, and
// other types change nothing.
void PresolveWorkWrapper::CountIntType(char type, int sign) {
    switch (type) {
        case TvoVarTypeBin:
            *numIntVars_ += sign;
            *numBinVars_ += sign;
            break;
        case TvoVarTypeInt:
        case TvoVarTypeSemiInt:
            *numIntVars_ += sign;
            break;
        default:
            break;
    }
}

namespace {}  // namespace

void PresolveWorkWrapper::UpdateBoundStatsCon(int row, char oldKey, char newKey, PresolveStats& stats,
                                              bool typeChanged, char oldType, char newType) {
    TVO_TRY {
        stats.current.UpdateBoundStatsCon(oldKey, newKey);
        consStamp_[row] = *pass_;
        if (newKey == TvoBndFx) {
            // A fixed item leaves the integer counters once; a call from Fx to Fx takes nothing
            // off.
            if (oldKey != TvoBndFx) CountIntType(consData_->GetTypes()[row], -1);
        } else {
            // That list holds equality rows, so a row with any other key must not stay in it.
            dblSingletonCons_.RemoveIdx(row);
        }
        if (typeChanged) {
            // The old type leaves and the new one enters. Integer to binary therefore keeps the
            // integer total and adds one binary, and it is no implied integer: that counter rises
            // only when the old type was not integer.
            CountIntType(oldType, -1);
            CountIntType(newType, +1);
            if (!IsIntegerType(oldType) && IsIntegerType(newType)) ++*numImpliedInt_;
        }
    }
    TVO_CATCH
}

// The column counterpart of UpdateBoundStatsCon; the list that depends on the key is here the one
// of free singletons. The active count in varsCount_ must be current when the key becomes Fr,
// since it decides the membership.
void PresolveWorkWrapper::UpdateBoundStatsVar(int col, char oldKey, char newKey, PresolveStats& stats,
                                              bool typeChanged, char oldType, char newType) {
    TVO_TRY {
        stats.current.UpdateBoundStatsVar(oldKey, newKey);
        if (newKey == TvoBndFr) {
            if (varsCount_[col] == 1) freeSingletonVars_.AddIfAbsent(col);
        } else {
            // Reached for each key but Fr, whatever the column's count, and without a test whether
            // it is listed.
            freeSingletonVars_.RemoveIdx(col);
            if (newKey == TvoBndFx && oldKey != TvoBndFx) CountIntType(varsData_->GetTypes()[col], -1);
        }
        if (typeChanged) {
            CountIntType(oldType, -1);
            CountIntType(newType, +1);
            if (!IsIntegerType(oldType) && IsIntegerType(newType)) ++*numImpliedInt_;
        }
    }
    TVO_CATCH
}

}  // namespace tvo

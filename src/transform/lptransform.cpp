// LpTransform: construction, destruction, ownership and the quality test shared by the undo steps.
#include "transform/lptransform.h"

#include "matrix/matrix.h"
#include "memmanager/memman.h"
#include "rowcol/rowcoldata.h"
#include "solution/sol.h"
#include "solution/solmeasures.h"
#include "tools/exc.h"
#include "tools/param.h"
#include "tools/tools.h"
#include "transform/lpscalestore.h"

namespace tvo {

// Starts with the current problem pointing at the same objects as the given one, and at the end
// hands the caller's problem back. That aliasing also settles ownership: a current solution or
// data table belongs to the transform only while its pointer differs from the given one. Saved
// problem data and scale factors live either in the transform or in a store set by the caller, and
// the helpers choose by testing scaleStore_. Teardown runs in a fixed order: problem data, scaled
// solution, dualization, then memory.
LpTransform::LpTransform(Tools* tools, int numCons, int numVars, Param<int>* intParams,
                         Param<double>* dbParams, RowColData* consData, RowColData* varsData, double objConst,
                         Matrix* matrixCols, Matrix* matrixRows, SimHistory* simHistory, Lu<double>* lu,
                         Lu<long double>* luQuad, Sol<double>* sol, Sol<long double>* solQuad,
                         Info<long long>* intInfo, Info<double>* dbInfo)
    : tools_(tools),
      numCons_(numCons),
      numVars_(numVars),
      intParams_(intParams),
      dbParams_(dbParams),
      consData_(consData),
      varsData_(varsData),
      objConst_(objConst),
      matrixCols_(matrixCols),
      matrixRows_(matrixRows),
      simHistory_(simHistory),
      lu_(lu),
      luQuad_(luQuad),
      sol_(sol),
      solQuad_(solQuad),
      intInfo_(intInfo),
      dbInfo_(dbInfo),
      numDualCons_(0),
      numDualVars_(0),
      curNumCons_(numCons),
      curNumVars_(numVars),
      curConsData_(consData),
      curVarsData_(varsData),
      curObjConst_(objConst),
      curMatrixCols_(matrixCols),
      curMatrixRows_(matrixRows),
      curLu_(lu),
      curLuQuad_(luQuad),
      curSol_(sol),
      curSolQuad_(solQuad),
      poolSizes_{0, 0, 0},
      isScaled_(false),
      consLast_(true),
      objScale_(1.0),
      objFactor_(1.0),
      scaleCons_(nullptr),
      scaleVars_(nullptr),
      scaleConsLen_(0),
      scaleVarsLen_(0),
      objOnly_(false),
      scaleCopy_(*tools),
      scaleStore_(nullptr),
      isDualized_(false),
      dualInaccurate_(false),
      unscaledInaccurate_(false) {
    TVO_TRY {
        MemManager* mem = tools_->GetMem();
        for (int kind = 0; kind < 3; ++kind) poolSizes_[kind] = mem->GetSize(kind);
        matrixCols_->ResizeCache();
        matrixRows_->ResizeCache();
    }
    TVO_CATCH
}

// A transform dropped while its changes are live (an exception between a transform and its undo)
// gives the caller's data, matrices and tolerances back rather than leaving them transformed. The
// saved problem data goes back first, also after a scaling that failed halfway.
LpTransform::~LpTransform() {
    // Each undo step has its own try block, so a step that throws does not keep the later ones
    // from running, and its exception does not leave the destructor, which would end the program.
    try {
        SavedData().Restore();
    } catch (...) {
    }
    // The copies may go only now, because Restore reads from them.
    DropSavedData();
    try {
        if (isScaled_) {
            // Cleared before the call because UndoDualize refuses to run while a scaling is live;
            // even if UnScaleSolution throws, the dual can still be undone. The factors stay
            // allocated until FreeScaleFactors at the end.
            isScaled_ = false;
            UnScaleSolution();
        }
    } catch (...) {
    }
    try {
        if (isDualized_) UndoDualize();
    } catch (...) {
    }
    FreeDualObjects();
    FreeScaleFactors();
}

// The choice is made anew on each call, so changing the store between a scaling and its undo would
// make the undo read another copy.
ScaleDataCopy& LpTransform::SavedData() {
    return scaleStore_ != nullptr ? scaleStore_->Copy() : scaleCopy_;
}

void LpTransform::DropSavedData() {
    if (scaleStore_ != nullptr)
        scaleStore_->Copy().Release();
    else
        scaleCopy_.Free();
}

// Factors in a kept store stay there for the next scaling.
void LpTransform::FreeScaleFactors() {
    if (scaleStore_ == nullptr) {
        MemAlloc& alloc = tools_->GetMem()->GetMemAlloc();
        alloc.DeAllocCWay(scaleCons_, __FILE__, __LINE__, MemStatPresolve);
        alloc.DeAllocCWay(scaleVars_, __FILE__, __LINE__, MemStatPresolve);
    }
    scaleCons_ = nullptr;
    scaleVars_ = nullptr;
    scaleConsLen_ = 0;
    scaleVarsLen_ = 0;
}

void LpTransform::FreeDualObjects() {
    // Without a dual the pointers are equal and nothing is deleted, as the objects are the
    // caller's.
    if (curSol_ != sol_) delete curSol_;
    if (curSolQuad_ != solQuad_) delete curSolQuad_;
    if (curConsData_ != consData_) delete curConsData_;
    if (curVarsData_ != varsData_) delete curVarsData_;
    // Null pointers make a second call harmless, since deleting null does nothing.
    curSol_ = nullptr;
    curSolQuad_ = nullptr;
    curConsData_ = nullptr;
    curVarsData_ = nullptr;
}

// An inaccurate dual asks for another solve by itself; an inaccurate unscaled solution does so
// only when the parameter is 1.
bool LpTransform::NeedExtraSolve() const {
    return (unscaledInaccurate_ && intParams_->GetElem(TvoPrmIntSimSolveUnscaled).Get(1) == 1) ||
           dualInaccurate_;
}

bool LpTransform::SolutionAccurate(int numCons, int numVars, RowColData* consData, RowColData* varsData,
                                   Matrix* matrixCols, Sol<double>* sol, double primTol, double dualTol) {
    return SolWithinTolerances(tools_, numCons, numVars, *consData, *varsData, *matrixCols, *sol, primTol,
                               dualTol);
}

}  // namespace tvo

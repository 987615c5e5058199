// DualSimplex: construction, destruction and selector initialisation. Included by
// dualsimplex.cpp only.
#include <algorithm>

#include "rowcol/rowcoldata.h"
#include "simplex/dual/dualsimplex.h"
#include "tools/exc.h"
#include "tools/param.h"

namespace tvo {

template <class SimReal>
DualSimplex<SimReal>::DualSimplex(Tools* tools, Log* log, int cons, int vars, Param<int>* prmint,
                                  Param<double>* prmdb, FakeRowColData* fakecons, FakeRowColData* fakevars,
                                  double objconst, Matrix* amatrix, Matrix* rowmatrix, SimHistory* simhistory,
                                  Lu<SimReal>* lu, Sol<SimReal>* sol, Info<long long>* infoint,
                                  Info<double>* infodb, LpTransform* lptransform, OptimizeCallback callback,
                                  void* callbackhandle, void* callbackuser, bool nostartlog, bool noendlog)
    TVO_TRY
    : Base(tools, log, cons, vars, prmint, prmdb, fakecons, fakevars, objconst, amatrix, rowmatrix,
           simhistory, lu, sol, infoint, infodb, lptransform, callback, callbackhandle, callbackuser,
           nostartlog, noendlog),
      alphaQ_(tools, cons, 0),
      rhoR_(tools, cons, 0),
      alphaR_(tools, vars, 1),
      spikeColumn_(tools, cons, 0),
      boundSwapColumn_(tools, cons, 0),
      consView_(*fakecons->GetRowColData(), 0),
      varsView_(*fakevars->GetRowColData(), 1),
      pivotLog_(tools, 0, cons),
      steepEdgeSelector_(tools, log, cons, vars, prmint, prmdb, &consView_, &varsView_, amatrix, rowmatrix,
                         lu, sol, simhistory, &this->simcmd_, &pivotLog_),
      // Built right after the other over the same items: the largest branch weight is read once.
      appSteepEdgeSelector_(tools, log, cons, vars, prmint, prmdb, &consView_, &varsView_, amatrix, rowmatrix,
                            lu, sol, simhistory, &this->simcmd_, &pivotLog_,
                            steepEdgeSelector_.GetMaxBranchWeight()),
      useLengthFactors_(true),
      numBoundSwaps_(0),
      totalBoundSwaps_(0),
      numSingletonEntering_(0),
      numBoundSwapIters_(0),
      boundSwapList_(tools, 2, __FILE__, __LINE__),
      savedConsPrimal_(tools, 0, __FILE__, __LINE__),
      savedVarsPrimal_(tools, 1, __FILE__, __LINE__),
      swapsToUpper_(tools, 2, __FILE__, __LINE__),
      swapsToLower_(tools, 2, __FILE__, __LINE__),
      boundTightRemovals_(0),
      objCopiesDue_(false),
      smallPivotItem_(-1) {
    const int items = cons + vars;
    if (items > 0) {
        std::fill(swapsToUpper_.GetPtr(), swapsToUpper_.GetPtr() + items, 0);
        std::fill(swapsToLower_.GetPtr(), swapsToLower_.GetPtr() + items, 0);
    }
    pivotLog_.Init();
}
TVO_CATCH

template <class SimReal>
DualSimplex<SimReal>::~DualSimplex() {
    // Unless a long double re-solve takes the bound-tightened copies over, they go now and the
    // caller's views read the problem's own data again.
    try {
        if (!this->GetSwitchToQuad() || this->GetIsQuad()) {
            this->ReleaseTightCopy(this->tightcons_, true);
            this->ReleaseTightCopy(this->tightvars_, false);
            // A view must never be left without data to read: only a known table replaces it.
            if (fakecons_ != nullptr && this->orgcons_ != nullptr) fakecons_->SetRowColData(this->orgcons_);
            if (fakevars_ != nullptr && this->orgvars_ != nullptr) fakevars_->SetRowColData(this->orgvars_);
        }
    } catch (...) {
        // A destructor must not throw; a failed release has been reported by its handler.
    }
}

template <class SimReal>
bool DualSimplex<SimReal>::AppSteepEdgeActive() const {
    const int price = this->GetHotStart() ? prmint_->GetElem(TvoPrmIntSimDualPriceHotstart).Get(ParamCur)
                                          : prmint_->GetElem(TvoPrmIntSimDualPrice).Get(ParamCur);
    return price == TvoSimPriceAppSteep;
}

template <class SimReal>
void DualSimplex<SimReal>::InitSelector() {
    TVO_TRY {
        appSteepEdgeSelector_.InitSelector();
        steepEdgeSelector_.InitSelector();
    }
    TVO_CATCH
}

template <class SimReal>
int DualSimplex<SimReal>::GetNumberPrimalInf() {
    TVO_TRY {
        return AppSteepEdgeActive() ? appSteepEdgeSelector_.GetNumberPrimalInf()
                                    : steepEdgeSelector_.GetNumberPrimalInf();
    }
    TVO_CATCH
}

}  // namespace tvo

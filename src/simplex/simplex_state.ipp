// Simplex: construction, destruction and the hand-over of run state. Included by simplex.cpp only.
#include <algorithm>

#include "memmanager/memman.h"
#include "rowcol/fakerowcoldata.h"
#include "rowcol/rowcoldata.h"
#include "simplex/boundtightspares.h"
#include "simplex/simplex.h"
#include "solution/sol.h"
#include "tools/exc.h"
#include "tools/param.h"
#include "tools/tools.h"

namespace tvo {

template <class SimReal>
Simplex<SimReal>::Simplex(Tools* tools, Log* log, int cons, int vars, Param<int>* prmint,
                          Param<double>* prmdb, FakeRowColData* fakecons, FakeRowColData* fakevars,
                          double objconst, Matrix* amatrix, Matrix* rowmatrix, SimHistory* simhistory,
                          Lu<SimReal>* lu, Sol<SimReal>* sol, Info<long long>* infoint, Info<double>* infodb,
                          LpTransform* lptransform, OptimizeCallback callback, void* callbackhandle,
                          void* callbackuser, bool nostartlog, bool noendlog) TVO_TRY
    : tools_(tools),
      log_(log),
      status_(0),
      hotstart_(false),
      isquad_(false),
      switchtoquad_(false),
      isshifted_(false),
      isperturbed_(false),
      isboundtight_(false),
      orgcons_(nullptr),
      orgvars_(nullptr),
      tightcons_(nullptr),
      tightvars_(nullptr),
      tightspares_(nullptr),
      perturbmemo_(nullptr),
      dualcheckmemo_(nullptr),
      dualcheckrun_(0),
      numcutofftights_(0),
      cutoffkeys_(tools, vars, 1),
      cutofflos_(tools, vars, 1),
      cutoffups_(tools, vars, 1),
      primvalid_(false),
      dualvalid_(false),
      luvalid_(false),
      perturblevel_(0),
      useshifting_(false),
      useboundtight_(false),
      removeperturbatopt_(true),
      xbinsol_(false),
      cons_(cons),
      vars_(vars),
      prmint_(prmint),
      prmdb_(prmdb),
      fakecons_(fakecons),
      fakevars_(fakevars),
      objconst_(objconst),
      amatrix_(amatrix),
      rowmatrix_(rowmatrix),
      simhistory_(simhistory),
      simcmd_(),
      lu_(lu),
      sol_(sol),
      infoint_(infoint),
      infodb_(infodb),
      lptransform_(lptransform),
      varswork_(nullptr),
      callback_(callback),
      callbackhandle_(callbackhandle),
      callbackuser_(callbackuser),
      nostartlog_(nostartlog),
      noendlog_(noendlog),
      numlusingular_(0),
      numlufailed_(0),
      numluupdatelimit_(0),
      numluaccuracy_(0),
      numprimchecks_(0),
      numdualchecks_(0) {
    perturblevel_ = prmint_->GetElem(TvoPrmIntSimPerturbLevel).Get(ParamCur);
    useshifting_ = prmint_->GetElem(TvoPrmIntSimShifting).Get(ParamCur) == 1;
    useboundtight_ = prmint_->GetElem(TvoPrmIntInternal1).Get(ParamCur) == 1;
    removeperturbatopt_ = true;
    lu_->SetAMatrix(amatrix_);
    varswork_ = tools_->GetMem()->AllocVec<double>(1, __FILE__, __LINE__);
    if (sol_->IsDefined()) useboundtight_ = prmint_->GetElem(TvoPrmIntInternal3).Get(ParamCur) == 1;
    if (vars_ > 0) std::fill(varswork_, varswork_ + vars_, 0.0);
    if (prmint_->GetElem(TvoPrmIntSimLogLevel).Get(ParamCur) == 0) {
        nostartlog_ = true;
        noendlog_ = true;
    }
}
TVO_CATCH

template <class SimReal>
Simplex<SimReal>::~Simplex() {
    try {
        MemManager* mem = tools_->GetMem();
        double* v = varswork_;
        varswork_ = nullptr;
        if (v != nullptr) mem->FreeVec(v, 1, __FILE__, __LINE__);
        // Bound-tightened copies still held here belong to this object. A view must not be left
        // reading through a copy that is about to go.
        if (tightcons_ != nullptr) {
            if (fakecons_ != nullptr && fakecons_->GetRowColData() == tightcons_)
                fakecons_->SetRowColData(orgcons_);
            ReleaseTightCopy(tightcons_, true);
        }
        if (tightvars_ != nullptr) {
            if (fakevars_ != nullptr && fakevars_->GetRowColData() == tightvars_)
                fakevars_->SetRowColData(orgvars_);
            ReleaseTightCopy(tightvars_, false);
        }
    } catch (...) {
        // A destructor must not throw; a failed release has been reported by its handler.
    }
}

namespace {

// Sets every entry of src in dst: replaced when present, appended otherwise.
template <class V>
void MergeSparse(SparseVector<V, false>& dst, const SparseVector<V, false>& src) {
    for (int p = 0; p < src.size_; ++p) dst.ChangeIdx(src.items_[p].idx, src.items_[p].val);
}

}  // namespace

template <class SimReal>
void Simplex<SimReal>::ReleaseTightCopy(RowColData*& copy, bool cons) noexcept {
    RowColData* table = copy;
    copy = nullptr;
    if (tightspares_ != nullptr)
        tightspares_->GiveBack(table, cons ? BoundTightSpares::Cons : BoundTightSpares::Vars);
    else
        delete table;
}

template <class SimReal>
template <class T>
void Simplex<SimReal>::SimUpdateNonInputs(Simplex<T>& src) {
    TVO_TRY {
        hotstart_ = src.hotstart_;
        isquad_ = src.isquad_;
        switchtoquad_ = src.switchtoquad_;
        isshifted_ = src.isshifted_;
        isperturbed_ = src.isperturbed_;
        isboundtight_ = src.isboundtight_;
        primvalid_ = src.primvalid_;
        dualvalid_ = src.dualvalid_;
        luvalid_ = src.luvalid_;
        useboundtight_ = src.useboundtight_;
        useshifting_ = src.useshifting_;
        perturblevel_ = src.perturblevel_;
        orgcons_ = src.orgcons_;
        orgvars_ = src.orgvars_;
        // The copies change owner: what this one held before is given up (unless it is the
        // same object), the source lets go.
        if (tightcons_ != src.tightcons_) ReleaseTightCopy(tightcons_, true);
        tightcons_ = src.tightcons_;
        src.tightcons_ = nullptr;
        if (tightvars_ != src.tightvars_) ReleaseTightCopy(tightvars_, false);
        tightvars_ = src.tightvars_;
        src.tightvars_ = nullptr;
        // The caller's kept tables go with the copies, so the run that ends up holding them
        // gives them back there.
        tightspares_ = src.tightspares_;
        perturbmemo_ = src.perturbmemo_;
        dualcheckmemo_ = src.dualcheckmemo_;
        if (cons_ == src.cons_ && vars_ == src.vars_ && src.numcutofftights_ >= 1) {
            MergeSparse(cutoffkeys_, src.cutoffkeys_);
            MergeSparse(cutofflos_, src.cutofflos_);
            MergeSparse(cutoffups_, src.cutoffups_);
            numcutofftights_ = src.numcutofftights_;
        }
    }
    TVO_CATCH
}

}  // namespace tvo

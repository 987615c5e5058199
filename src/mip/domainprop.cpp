// Domain propagation: construction, statistics and tear-down.
#include <cfloat>
#include <cstdint>

#include "mip/domainpropagation.h"
#include "tools/exc.h"
#include "tools/param.h"
#include "tools/tools.h"

namespace tvo {

namespace {

constexpr int kRowPool = 0;
constexpr int kColPool = 1;

template <class T>
MemStl<T> TreeAlloc(Tools* tools) {
    return MemStl<T>(&tools->GetMem()->GetMemAlloc(), MemStatMipTreeWorkers);
}

}  // namespace

DomainPropagation::DomainPropagation(Tools* tools, int m, int n, const RowColData* consRef,
                                     const RowColData* varsRef, double objOffset, Matrix* colMatrix,
                                     Matrix* rowMatrix, Param<double>* dbParams)
    : tools_(tools),
      numCons_(m),
      numVars_(n),
      numInt_(0),
      numBin_(0),
      status_(DomainPropRetNone),
      consRef_(consRef),
      varsRef_(varsRef),
      colMatrix_(colMatrix),
      rowMatrix_(rowMatrix),
      cons_(*tools, MemStatRowColData),
      vars_(*tools, MemStatRowColData),
      baseObjOffset_(objOffset),
      objOffset_(objOffset),
      rowLen_(m, 0, TreeAlloc<int>(tools)),
      colLen_(n, 0, TreeAlloc<int>(tools)),
      minActFin_(m, 0.0, TreeAlloc<double>(tools)),
      maxActFin_(m, 0.0, TreeAlloc<double>(tools)),
      minActInf_(m, 0, TreeAlloc<int>(tools)),
      maxActInf_(m, 0, TreeAlloc<int>(tools)),
      fixedAct_(m, 0.0, TreeAlloc<double>(tools)),
      rowNegRange_(m, -DBL_MAX, TreeAlloc<double>(tools)),
      rowPosRange_(m, DBL_MAX, TreeAlloc<double>(tools)),
      rowNonUnit_(m, 0, TreeAlloc<int>(tools)),
      rowInt_(m, 0, TreeAlloc<int>(tools)),
      rowBin_(m, 0, TreeAlloc<int>(tools)),
      rowFrac_(m, 0, TreeAlloc<int>(tools)),
      rowGcd_(m, 0.0, TreeAlloc<double>(tools)),
      objMinFin_(0.0),
      objMinInf_(0),
      objMaxFin_(0.0),
      objMaxInf_(0),
      objSupport_(tools, n, kColPool),
      objIntCount_(0),
      objIntegralCount_(0),
      objGcd_(0.0),
      objScale_(0.0),
      objScaleStamp_(-1),
      dualLo_(m, 0.0, TreeAlloc<double>(tools)),
      dualUp_(m, 0.0, TreeAlloc<double>(tools)),
      dualLoSrc_(m, 0, TreeAlloc<int>(tools)),
      dualUpSrc_(m, 0, TreeAlloc<int>(tools)),
      dualMinFin_(n, 0.0, TreeAlloc<double>(tools)),
      dualMaxFin_(n, 0.0, TreeAlloc<double>(tools)),
      dualMinInf_(n, 0, TreeAlloc<int>(tools)),
      dualMaxInf_(n, 0, TreeAlloc<int>(tools)),
      dualCands_(tools, n, kColPool),
      savedDualMin_(tools, n, kColPool),
      savedDualMax_(tools, n, kColPool),
      savedDualMinInf_(tools, n, kColPool),
      savedDualMaxInf_(tools, n, kColPool),
      impliedIntCands_(tools, m, kRowPool),
      singletonRows_(tools, m, kRowPool),
      singletonCols_(tools, n, kColPool),
      emptyRows_(tools, m, kRowPool),
      emptyCols_(tools, n, kColPool),
      chgRows_(tools, m, kRowPool),
      chgCols_(tools, n, kColPool),
      savedChgRows_(tools, m, kRowPool),
      savedChgCols_(tools, n, kColPool),
      chgCons_(tools, m, kRowPool),
      chgVars_(tools, n, kColPool),
      savedConsTypes_(tools, m, kRowPool),
      savedVarsTypes_(tools, n, kColPool),
      unfixedBins_(TreeAlloc<int>(tools)),
      workLimit_(INT64_MAX),
      work_(0),
      cutoff_(DBL_MAX),
      cutoffUser_(DBL_MAX),
      objPropPending_(true),
      lpSol_(nullptr),
      tightSlacks_(true),
      tightSlacksTested_(false),
      acceptAnyTight_(false),
      dualFromSingletons_(true),
      dualFromRC_(true),
      lpMode_(false),
      coverProp_(false),
      rowUpRef_(nullptr),
      rowLoRef_(nullptr),
      colUpRef_(nullptr),
      colLoRef_(nullptr),
      logicsFirst_(nullptr),
      logicsSecond_(nullptr),
      gcdTighten_(true),
      gcdPeriod_(100),
      tolPrim_(dbParams->GetElem(TvoPrmDbSimTolPrim).Get(ParamCur)),
      tolDual_(dbParams->GetElem(TvoPrmDbSimTolDual).Get(ParamCur)),
      tolInt_(dbParams->GetElem(TvoPrmDbMipTolInt).Get(ParamCur)),
      tolFix_(tolPrim_),
      stats_{},
      roundIntA_(TreeAlloc<int>(tools)),
      roundIntB_(TreeAlloc<int>(tools)),
      roundValA_(TreeAlloc<double>(tools)),
      roundValB_(TreeAlloc<double>(tools)) {}

DomainPropagation::~DomainPropagation() {
    Clear();
}

void DomainPropagation::Clear() {
    singletonRows_.Clear();
    singletonCols_.Clear();
    emptyRows_.Clear();
    emptyCols_.Clear();
    chgRows_.Clear();
    chgCols_.Clear();
    chgCons_.Clear();
    chgVars_.Clear();
}

void DomainPropagation::StatSetInt(DomainPropStatItemInt item, long long value) {
    if (item < 0 || item >= kStatCount) TVO_THROW(TvoRetPosBug);
    stats_[item] = value;
}

long long DomainPropagation::StatGetInt(DomainPropStatItemInt item) const {
    if (item < 0 || item >= kStatCount) TVO_THROW(TvoRetPosBug);
    return stats_[item];
}

}  // namespace tvo

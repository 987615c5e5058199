// Clone and Swap: copying one model into another, and exchanging two models' contents.
//
// Clone builds a temporary copy of the source on a context of its own and swaps it into the
// target; the target's former contents leave with the temporary. Swap exchanges data, names,
// solutions, pool, parameters, information items, sets, callbacks and the logging hooks; each
// model keeps its environment, context (log file, level, memory manager, random generator),
// saved parameter tables, histories, restart depth, work vectors and presolve state; tight mode
// ends in both.
//
// Every piece of storage stays with the memory manager of the model that holds it, so exchanging
// storage means copying it over. Swap is all or nothing: first it copies what each side receives
// onto that side's context (matrices, sets, names, row/column data, solutions, pool, a stream
// buffer for the logging hooks), then it runs only exchanges that cannot fail.
#include <memory>
#include <utility>

#include "env/env.h"
#include "model/model.h"
#include "model/modelguard.h"
#include "model/tightpropagation.h"
#include "presolve/bndopt.h"
#include "presolve/internpresolve.h"
#include "tools/argcheck.h"
#include "tools/storage.h"
#include "transform/lptransform.h"
#include "transform/miptransform.h"

namespace tvo {

namespace {

// The names of src, in list form, on the context dst was made with.
void CopyNames(Names& dst, const Names& src) {
    const int n = src.GetSize();
    dst.HintSize(n);
    dst.AddEmpty(n);
    for (int i = 0; i < n; ++i) {
        const wchar_t* name = src.GetName(i);
        if (name != nullptr) dst.ChangeName(i, name);
    }
}

// A copy of a set matrix on the given context; none when there are no sets.
std::unique_ptr<Matrix> CopySets(Tools& tools, int numSets, Matrix* sets) {
    if (numSets <= 0) return nullptr;
    if (sets == nullptr) TVO_THROW(TvoRetPosBug);
    std::unique_ptr<Matrix> copy(new Matrix(tools, MemStatMatrix));
    copy->ApiCopy(*sets);
    return copy;
}

// The settings of a log that travel with a model's data.
struct LogHooks {
    bool console;
    TvoLogCallback callback;
    void* handle;
    TvoLogCallbackW callbackW;
    void* handleW;
};

LogHooks ReadHooks(const Log& log) {
    return LogHooks{log.GetConsole(), log.GetCallback(), log.GetCallbackHandle(), log.GetCallbackW(),
                    log.GetCallbackHandleW()};
}

void WriteHooks(Log& log, const LogHooks& hooks) {
    log.SetConsole(hooks.console);
    log.SetCallback(hooks.callback, hooks.handle);
    log.SetCallbackW(hooks.callbackW, hooks.handleW);
}

Log::StagedHooks StageHooks(const Log& log, const LogHooks& hooks) {
    return log.StageHooks(hooks.console, hooks.callback, hooks.handle, hooks.callbackW, hooks.handleW);
}

}  // namespace

// The source's pending matrix changes are applied by Clone before this runs.
Model::Model(const Model& source) : Model(source.env_, nullptr, MemStatOther) {
    probname_ = source.probname_;
    objname_ = source.objname_;
    cloudserver_ = source.cloudserver_;
    cloudkey_ = source.cloudkey_;
    cloudmodelid_ = source.cloudmodelid_;
    cloudjobid_ = source.cloudjobid_;
    cloudagents_ = source.cloudagents_;
    numcons_ = source.numcons_;
    numvars_ = source.numvars_;
    objfix_ = source.objfix_;
    numsos_ = source.numsos_;
    restarts_ = source.restarts_;
    callback_ = source.callback_;
    callbackhandle_ = source.callbackhandle_;
    // Everything is copied onto this model's own context.
    CopyNames(consnames_, source.consnames_);
    CopyNames(varsnames_, source.varsnames_);
    consdata_ = source.consdata_;
    varsdata_ = source.varsdata_;
    sol_ = source.sol_;
    solquad_ = source.solquad_;

    prmint_.CopyValues(source.prmint_);
    prmdb_.CopyValues(source.prmdb_);
    infoint_.CopyItems(source.infoint_);
    infodb_.CopyItems(source.infodb_);

    a_.ApiCopyR(source.a_);
    at_.ApiCopyR(source.at_);
    if (numsos_ > 0) {
        if (!source.sosmat_) TVO_THROW(TvoRetPosBug);
        std::unique_ptr<Matrix> sets(new Matrix(tools_, MemStatMatrix));
        sets->ApiCopyR(*source.sosmat_);
        sostype_.assign(source.sostype_.begin(), source.sostype_.end());
        sosmat_ = std::move(sets);
    }

    WriteHooks(tools_, ReadHooks(source.tools_));
    solpool_.SetMaxSol(prmint_.GetElem(TvoPrmIntMipMaxSol).Get(ParamCur));
}

void Model::Clone(Model* target) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck,
        [&](bool) {
            TvoDebugNULL(target);
            target->RefuseIfBusy();
            // Refused before anything is copied: the swap into the target would refuse it.
            if (env_ == nullptr || target->env_ == nullptr) TVO_THROW(TvoRetPosBug);
        },
        [&] {
            a_.ApiApplyCache();
            at_.ApiApplyCache();
            if (sosmat_) sosmat_->ApiApplyCache();
            Model copy(*this);
            target->Swap(&copy);
            if (DebugMode()) DebugCheckSizes();
        });
}

void Model::Swap(Model* other) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAfter,
        [&](bool) {
            TvoDebugNULL(other);
            other->RefuseIfBusy();
            if (other != this && (env_ == nullptr || other->env_ == nullptr)) TVO_THROW(TvoRetPosBug);
        },
        [&] {
            if (other == this) return;
            Model& o = *other;

            // ---- Stage: what each side receives, copied onto that side's context ----
            Matrix aIn(tools_, MemStatMatrix), atIn(tools_, MemStatMatrix);
            Matrix aOut(o.tools_, MemStatMatrix), atOut(o.tools_, MemStatMatrix);
            // Each copy first applies its source's pending changes.
            aIn.ApiCopy(o.a_);
            atIn.ApiCopy(o.at_);
            aOut.ApiCopy(a_);
            atOut.ApiCopy(at_);
            std::unique_ptr<Matrix> setsIn = CopySets(tools_, o.numsos_, o.sosmat_.get());
            std::unique_ptr<Matrix> setsOut = CopySets(o.tools_, numsos_, sosmat_.get());
            TvoVector<int> typesIn(sostype_.get_allocator());
            TvoVector<int> typesOut(o.sostype_.get_allocator());
            if (o.numsos_ > 0) typesIn.assign(o.sostype_.begin(), o.sostype_.end());
            if (numsos_ > 0) typesOut.assign(sostype_.begin(), sostype_.end());
            Sol<double> solIn(&tools_), solOut(&o.tools_);
            Sol<long double> quadIn(&tools_), quadOut(&o.tools_);
            solIn = o.sol_;
            solOut = sol_;
            quadIn = o.solquad_;
            quadOut = solquad_;

            Names consNamesIn(tools_), varsNamesIn(tools_);
            Names consNamesOut(o.tools_), varsNamesOut(o.tools_);
            CopyNames(consNamesIn, o.consnames_);
            CopyNames(varsNamesIn, o.varsnames_);
            CopyNames(consNamesOut, consnames_);
            CopyNames(varsNamesOut, varsnames_);
            RowColData consIn(tools_, MemStatRowColData), varsIn(tools_, MemStatRowColData);
            RowColData consOut(o.tools_, MemStatRowColData), varsOut(o.tools_, MemStatRowColData);
            consIn.AssignWithDerived(o.consdata_);
            varsIn.AssignWithDerived(o.varsdata_);
            consOut.AssignWithDerived(consdata_);
            varsOut.AssignWithDerived(varsdata_);
            SolutionPoolCopies poolIn = o.solpool_.CopySolutions(&tools_);
            SolutionPoolCopies poolOut = solpool_.CopySolutions(&o.tools_);
            const LogHooks mine = ReadHooks(tools_);
            const LogHooks theirs = ReadHooks(o.tools_);
            Log::StagedHooks hooksIn = StageHooks(tools_, theirs);
            Log::StagedHooks hooksOut = StageHooks(o.tools_, mine);

            // Taking the other pool's lock is the last step that can fail.
            o.solpool_.SwapWithCopies(solpool_, poolOut, poolIn);

            // ---- Exchanges that cannot fail ----
            // The tight-mode objects of each side refer to the data that leaves it.
            EndTightMode();
            o.EndTightMode();
            consnames_.SwapSameOwner(consNamesIn);
            varsnames_.SwapSameOwner(varsNamesIn);
            o.consnames_.SwapSameOwner(consNamesOut);
            o.varsnames_.SwapSameOwner(varsNamesOut);
            consdata_.SwapSameContext(consIn);
            varsdata_.SwapSameContext(varsIn);
            o.consdata_.SwapSameContext(consOut);
            o.varsdata_.SwapSameContext(varsOut);
            tools_.InstallHooks(hooksIn);
            o.tools_.InstallHooks(hooksOut);
            lu_.Swap(o.lu_);
            luquad_.Swap(o.luquad_);
            probname_.swap(o.probname_);
            objname_.swap(o.objname_);
            cloudserver_.swap(o.cloudserver_);
            cloudkey_.swap(o.cloudkey_);
            std::swap(cloudmodelid_, o.cloudmodelid_);
            std::swap(cloudjobid_, o.cloudjobid_);
            cloudagents_.swap(o.cloudagents_);
            std::swap(numcons_, o.numcons_);
            std::swap(numvars_, o.numvars_);
            std::swap(objfix_, o.objfix_);
            a_.Swap(aIn);
            at_.Swap(atIn);
            o.a_.Swap(aOut);
            o.at_.Swap(atOut);
            lu_.SetAMatrix(&a_);
            luquad_.SetAMatrix(&a_);
            o.lu_.SetAMatrix(&o.a_);
            o.luquad_.SetAMatrix(&o.a_);
            sol_.Swap(solIn);
            o.sol_.Swap(solOut);
            solquad_.Swap(quadIn);
            o.solquad_.Swap(quadOut);
            std::swap(solpoolptr_, o.solpoolptr_);
            discstorage_.swap(o.discstorage_);
            std::swap(callback_, o.callback_);
            std::swap(callbackhandle_, o.callbackhandle_);
            prmint_.Swap(o.prmint_);
            prmdb_.Swap(o.prmdb_);
            infoint_.Swap(o.infoint_);
            infodb_.Swap(o.infodb_);
            // Each environment then restores the locale the other one saved.
            if (env_ != o.env_) env_->Swap(*o.env_);
            sosmat_.swap(setsIn);
            o.sosmat_.swap(setsOut);
            sostype_.swap(typesIn);
            o.sostype_.swap(typesOut);
            std::swap(numsos_, o.numsos_);
            // The former contents leave with the staged objects.
        });
}

}  // namespace tvo

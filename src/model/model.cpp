#include "model/model.h"
#include "memmanager/memman.h"

#include <cstdint>
#include <new>
#include <ostream>

#include "model/errorreport.h"
#include "model/modelguard.h"
#include "model/tightpropagation.h"
#include "presolve/bndopt.h"
#include "presolve/internpresolve.h"
#include "tools/excinfo.h"
#include "tools/helpernum.h"
#include "tools/storage.h"
#include "tools/utf.h"
#include "transform/lptransform.h"
#include "transform/miptransform.h"

namespace tvo {

namespace {

const wchar_t* const kDefaultProbName = L"TARVO_PROBLEM";
const wchar_t* const kDefaultObjName = L"TARVO_OBJ";
const double kMatrixGapFactor = 0.1;
const double kMatrixGrowthFactor = 0.1;

}  // namespace

// Marks an Exc that refused a caller's argument, so that no frame on its way out clears the model.
struct TvoArgRefusalTag {};
typedef boost::error_info<TvoArgRefusalTag, bool> ExcArgRefusal;

bool IsArgRefusal(const Exc& e) {
    const bool* refused = boost::get_error_info<ExcArgRefusal>(e);
    return refused != nullptr && *refused;
}

void MarkArgRefusal() {
    Exc* e = nullptr;
    // Running out of memory while checking is no fault of the arguments.
    if (ExcCurrentCode(&e) == TvoRetSpace || e == nullptr) return;
    try {
        *e << ExcArgRefusal(true);
    } catch (const std::exception&) {
        // Without the mark an outer frame may clear the model; the code still reaches the host.
    }
}

Model::Model(Env* env, const Log* parent, MemStatTypes workStat)
    : outer_(true),
      cleared_(false),
      env_(env),
      tools_(MakeTools(env, parent)),
      probname_(kDefaultProbName),
      objname_(kDefaultObjName),
      cloudmodelid_(-1),
      cloudjobid_(-1),
      numcons_(0),
      numvars_(0),
      consnames_(tools_),
      varsnames_(tools_),
      consdata_(tools_, MemStatRowColData),
      varsdata_(tools_, MemStatRowColData),
      objfix_(0.0),
      a_(tools_, MemStatMatrix),
      at_(tools_, MemStatMatrix),
      lu_(&tools_, &a_),
      luquad_(&tools_, &a_),
      sol_(&tools_),
      solquad_(&tools_),
      solpoolptr_(0),
      solpool_(&tools_),
      numsos_(0),
      sostype_(Alloc<int>(MemStatOther)),
      restarts_(0),
      callback_(nullptr),
      callbackhandle_(nullptr),
      workfromto_(Alloc<int>(workStat)),
      workidx_(Alloc<int>(workStat)),
      workbeg64_(Alloc<long long>(workStat)),
      cbhandle_(),
      structstamp_(0) {
    prmint_.SetUpParams();
    prmdb_.SetUpParams();
    prmintsave_.SetUpParams();
    prmdbsave_.SetUpParams();
    infoint_.SetUp();
    infodb_.SetUp();
}

Tools Model::MakeTools(Env* env, const Log* parent) {
    // Built in place (the context cannot be copied or moved).
    if (parent != nullptr) return Tools(env, *parent);
    return Tools(env);
}

void Model::SetUpMatrixGrowth() {
    a_.SetGapFactor(kMatrixGapFactor);
    a_.SetGrowthFactor(kMatrixGrowthFactor);
}

Model::Model(Env* env) : Model(env, nullptr, MemStatOther) {
    tools_.SetSeed(static_cast<std::uint32_t>(prmint_.GetElem(TvoPrmIntRandomSeed).Get(ParamCur)));
    SetUpMatrixGrowth();
    Tools::InstallCtrlC();
    solpool_.SetMaxSol(prmint_.GetElem(TvoPrmIntMipMaxSol).Get(ParamCur));
}

Model::~Model() {
    discstorage_.reset();
    std::string().swap(utf8buf_);
    std::wstring().swap(widebuf_);
    sosmat_.reset();
    lptransform_.reset();
    miptransform_.reset();
    intpresolve_.reset();
    presolvedmodel_.reset();
    EndTightMode();
    mipdebugsol_.reset();
}

void Model::Clear() {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {}, [&] { Clear(true); });
}

void Model::Clear(bool full) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {},
        [&] {
            // The tight-mode objects refer to the data emptied below: they go first.
            EndTightMode();
            ++structstamp_;
            probname_ = kDefaultProbName;
            objname_ = kDefaultObjName;
            numcons_ = 0;
            numvars_ = 0;
            if (full) {
                cloudserver_.clear();
                cloudkey_.clear();
                cloudmodelid_ = -1;
                cloudjobid_ = -1;
                cloudagents_.clear();
            }
            consnames_.Clear();
            varsnames_.Clear();
            // Emptied, the tables look names up as a new model's do, so that a read that follows
            // gives the same outcome whatever lookups the model served before.
            consnames_.SwitchToList();
            varsnames_.SwitchToList();
            consdata_.Clear(true);
            varsdata_.Clear(true);
            objfix_ = 0.0;
            a_.ApiClear();
            at_.ApiClear();
            lu_.Clear();
            luquad_.Clear();
            sol_.Clear(true);
            solquad_.Clear(true);
            solpoolptr_ = 0;
            solpool_.Clear();
            workfromto_.clear();
            workidx_.clear();
            infoint_.Reset();
            infodb_.Reset();
            numsos_ = 0;
            sostype_.clear();
            sosmat_.reset();
            discstorage_.reset();
            lptransform_.reset();
            miptransform_.reset();
            intpresolve_.reset();
            presolvedmodel_.reset();
            // Work vectors cached for the old sizes go too, however the last run ended.
            tools_.GetMem()->SetSize(0, 0, 0);
            // Re-armed only once the body is through: a clear that fails on its way leaves the flag
            // as it was, so that the clear after the failure does not start yet another one.
            cleared_ = false;
        });
}

void Model::DebugCheckSizes() {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {},
        [&] {
            if (consdata_.n_ != numcons_) TVO_THROW(TvoRetPosBug);
            if (a_.GetCons() != numcons_) TVO_THROW(TvoRetPosBug);
            if (sol_.GetNumCons() != numcons_) TVO_THROW(TvoRetPosBug);
            if (consnames_.GetSize() != numcons_) TVO_THROW(TvoRetPosBug);
            if (varsdata_.n_ != numvars_) TVO_THROW(TvoRetPosBug);
            if (a_.GetVars() != numvars_) TVO_THROW(TvoRetPosBug);
            if (sol_.GetNumVars() != numvars_) TVO_THROW(TvoRetPosBug);
            if (varsnames_.GetSize() != numvars_) TVO_THROW(TvoRetPosBug);
        });
}

const wchar_t* Model::Utf8ToWideBuf(const char* text) {
    const std::uint64_t n = CStringLength(text);
    wchar_t* buf = WideBuf(n);
    std::uint64_t len = 0;
    TvoFromUtf8(text, n, buf, len);
    return buf;
}

wchar_t* Model::WideBuf(std::size_t n) {
    if (widebuf_.size() < n + 1) widebuf_.resize(n + 1);
    return &widebuf_[0];
}

void Model::ClearAfterFailure(int code) {
    if (cleared_ || (code != TvoRetSpace && code != TvoRetPosBug)) return;
    // Not under a running solve: a failure of the solve itself clears the model in the frame of
    // the optimize call, once the solve has unwound; a call from the callback that failed leaves
    // the solve its model.
    if (IsBusy()) return;
    // Set first: a failure inside the clear below must not start another one.
    cleared_ = true;
    try {
        tools_.Logs(TvoStrWarning, LogSrcGeneral, false)
            << L"The function Clear() was called on the model instance i.e removing all data, due to "
            << (code == TvoRetSpace ? L"running out of memory" : L"a possible bug was detected") << std::endl;
    } catch (const std::exception&) {
        // The clear matters more than its notice.
    }
    try {
        Clear();
    } catch (const std::exception&) {
        // The failure that led here is the one the host hears of.
    }
    cleared_ = true;
}

void Model::RefuseIfBusy() {
    if (!IsBusy()) return;
    try {
        tools_.Logs(TvoStrWarning, LogSrcGeneral, false)
            << L"The model is being optimized, hence it can not be changed until the optimization returns."
            << std::endl;
    } catch (const std::exception&) {
        // The refusal matters more than its notice.
    }
    TVO_THROW(TvoRetUserError);
}

void Model::HandleGuardExc(Exc& e, bool outermost) {
    if (!IsArgRefusal(e)) ClearAfterFailure(e.code_);
    if (outermost) {
        outer_ = true;
        try {
            PrintErrorReport(&e, tools_.GetLog());
        } catch (const std::exception&) {
            // A report that cannot be written must not replace the failure it reports.
        }
    }
}

void Model::GuardFail(const GuardSite& site, bool outermost) {
    Exc* exc = nullptr;
    int code = TvoRetPosBug;
    try {
        code = ExcCurrentCode(&exc);
    } catch (...) {
        // Forced unwinding and thread interruption pass untouched.
        if (outermost) outer_ = true;
        throw;
    }
    if (exc != nullptr) {
        try {
            exc->AddBackTrace(site.file, site.function, site.line);
        } catch (const Exc&) {
            exc->traceFailed_ = true;
        }
        HandleGuardExc(*exc, outermost);
        throw;
    }
    // Out of memory and any other exception go on as an Exc carrying this method's entry.
    Exc e(code);
    try {
        e << ExcTvoInfo(ExcTvoData(ExcFileBaseName(site.file).c_str(), site.function, site.line));
    } catch (const std::exception&) {
        // Without memory for a back-trace the code alone goes out.
    }
    HandleGuardExc(e, outermost);
    throw e;
}

}  // namespace tvo

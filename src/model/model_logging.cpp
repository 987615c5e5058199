// Where a model's log goes, and the host's own lines in it.
//
// The log itself (streams, prefixes, level, callbacks in place of the console, the file) is the
// model's context; these methods only hand it the host's settings and text. The UTF-8 forms
// convert into the model's growing wide buffer first, so ill-formed text (34) changes nothing.
#include <ostream>

#include "env/env.h"
#include "model/model.h"
#include "model/modelguard.h"
#include "tools/argcheck.h"

namespace tvo {

void Model::SetLoggingCallbackW(TvoLogCallbackW callback, void* handle) {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {}, [&] { tools_.SetCallbackW(callback, handle); });
}

void Model::SetLoggingCallback(TvoLogCallback callback, void* handle) {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {}, [&] { tools_.SetCallback(callback, handle); });
}

void Model::SetLoggingFileW(const wchar_t* name) {
    Guard(TVO_GUARD_SITE, GuardSizeAfter, [](bool) {}, [&] { tools_.SetFileLog(name); });
}

void Model::SetLoggingFile(const char* name) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {},
        [&] { SetLoggingFileW(name == nullptr ? nullptr : Utf8ToWideBuf(name)); });
}

void Model::SetLoggingToConsole(TvoOnOff on) {
    // The switch is read as a truth value, so outside debug mode any value is safe (not 0: on).
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool debug) {
            if (debug) TvoDebugI(on, TvoOff, TvoOnOffEnd);
        },
        [&] {
            tools_.SetConsole(on != TvoOff);
            if (env_ != nullptr) env_->SetConsole(on);
        });
}

void Model::PrintW(const wchar_t* text, TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugNULL(text);
            CheckPrintStream(stream, true);
        },
        [&] { tools_.Logs(stream, LogSrcGeneral, false) << text << std::endl; });
}

void Model::Print(const char* text, TvoStream stream) {
    Guard(
        TVO_GUARD_SITE, GuardSizeAround,
        [&](bool) {
            TvoDebugNULL(text);
            CheckPrintStream(stream, true);
        },
        [&] { PrintW(Utf8ToWideBuf(text), stream); });
}

void Model::CheckPrintStream(TvoStream stream, bool writes) {
    TvoDebugI(stream, TvoStrError, TvoStrEnd);
    if (writes && stream > TvoStrDebug) TVO_THROW(TvoRetPosBug);
}

}  // namespace tvo

// Cloud settings kept by the model: the service address, the API key, the stored-model and job
// ids and the client agents, and the family's functions that answer without asking the service.
//
// The strings are stored exactly as given; the operations check them before they connect. The
// getters take no buffer size: the host set the text and knows its length. The functions that
// would need the service's listings, logs or deletions are not supported (39), so a host cannot
// mistake them for having worked.
#include <cstring>
#include <string>

#include "model/model.h"
#include "model/modelguard.h"
#include "tools/argcheck.h"
#include "tools/exc.h"
#include "tools/utf.h"

namespace tvo {

namespace {

// The UTF-8 form of a wide text (34 when it has none); the member is set only afterwards.
std::string WideToUtf8(const wchar_t* text) {
    std::string utf8;
    TvoToUtf8(std::wstring(text), utf8);
    return utf8;
}

// A setting's text as given, or empty for a null text; a wide text is stored as UTF-8.
void SetText(std::string& setting, const char* text) {
    if (text == nullptr)
        setting.clear();
    else
        setting = text;
}
void SetText(std::string& setting, const wchar_t* text) {
    if (text == nullptr)
        setting.clear();
    else
        setting = WideToUtf8(text);
}

// Writes a stored text with its terminating 0.
void CopyText(const std::string& text, char* out) {
    std::memcpy(out, text.c_str(), text.size() + 1);
}

// Writes a stored UTF-8 text as wide characters and a terminating 0; nothing is written when the
// text is not UTF-8 (34).
void CopyUtf8AsWide(const std::string& text, wchar_t* out) {
    std::wstring wide;
    TvoFromUtf8(text, wide);
    std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
}

}  // namespace

// ---- Address and key ----

void Model::CloudSetHttp(const char* address) {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {}, [&] { SetText(cloudserver_, address); });
}

void Model::CloudSetHttpW(const wchar_t* address) {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {}, [&] { SetText(cloudserver_, address); });
}

void Model::CloudGetHttp(char* address) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [&](bool) { TvoDebugNULL(address); },
        [&] { CopyText(cloudserver_, address); });
}

void Model::CloudGetHttpW(wchar_t* address) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [&](bool) { TvoDebugNULL(address); },
        [&] { CopyUtf8AsWide(cloudserver_, address); });
}

void Model::CloudSetApi(const char* key) {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {}, [&] { SetText(cloudkey_, key); });
}

void Model::CloudSetApiW(const wchar_t* key) {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {}, [&] { SetText(cloudkey_, key); });
}

void Model::CloudGetApi(char* key) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [&](bool) { TvoDebugNULL(key); },
        [&] { CopyText(cloudkey_, key); });
}

void Model::CloudGetApiW(wchar_t* key) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [&](bool) { TvoDebugNULL(key); },
        [&] { CopyUtf8AsWide(cloudkey_, key); });
}

// ---- Ids ----

void Model::CloudSetModelId(int id) {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {}, [&] { cloudmodelid_ = id; });
}

void Model::CloudSetJobId(int id) {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {}, [&] { cloudjobid_ = id; });
}

void Model::CloudGetModelId(int* id) {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [&](bool) { TvoDebugNULL(id); }, [&] { *id = cloudmodelid_; });
}

void Model::CloudGetJobId(int* id) {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [&](bool) { TvoDebugNULL(id); }, [&] { *id = cloudjobid_; });
}

// ---- Cloud log and stored-model information: the client keeps none ----

void Model::CloudGetLogLength(long long* len) {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [&](bool) { TvoDebugNULL(len); }, [] {});
}

void Model::CloudGetLogLengthW(long long* len) {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [&](bool) { TvoDebugNULL(len); }, [] {});
}

void Model::CloudGetLog(char* text) {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [&](bool) { TvoDebugNULL(text); }, [] {});
}

void Model::CloudGetLogW(wchar_t* text) {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [&](bool) { TvoDebugNULL(text); }, [&] { text[0] = L'\0'; });
}

void Model::CloudGetModelInfo(int, char* name, int* cons, int* vars, long long* nz) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck,
        [&](bool) {
            TvoDebugNULL(name);
            TvoDebugNULL(cons);
            TvoDebugNULL(vars);
            TvoDebugNULL(nz);
        },
        [] {});
}

void Model::CloudGetModelInfoW(int id, wchar_t* name, int* cons, int* vars, long long* nz) {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck,
        [&](bool) {
            TvoDebugNULL(name);
            TvoDebugNULL(cons);
            TvoDebugNULL(vars);
            TvoDebugNULL(nz);
        },
        [&] {
            char none = '\0';
            CloudGetModelInfo(id, &none, cons, vars, nz);
            name[0] = L'\0';
        });
}

// ---- Client agents ----

void Model::CloudAddAgent(int agent) {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {}, [&] { cloudagents_.insert(agent); });
}

void Model::CloudDelAgent(int agent) {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {}, [&] { cloudagents_.erase(agent); });
}

void Model::CloudDelAgentsAll() {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {}, [&] { cloudagents_.clear(); });
}

void Model::CloudPrintClientAgents() {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {},
        [&] {
            if (cloudagents_.empty()) {
                tools_.Logs(TvoStrInfo, LogSrcGeneral, false)
                    << L"No agents in client agents list" << std::endl;
                return;
            }
            // The client never fetches the server's agents, so none of its own is found there.
            CloudPrintServerAgents();
            for (const int agent : cloudagents_)
                tools_.Logs(TvoStrInfo, LogSrcGeneral, false)
                    << L"Agent id " << agent << L" not found on server" << std::endl;
        });
}

void Model::CloudPrintServerAgents() {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {},
        [&] {
            tools_.Logs(TvoStrInfo, LogSrcGeneral, false)
                << L"No agents available to the server" << std::endl;
        });
}

void Model::CloudPrintJobs() {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {},
        [&] { tools_.Logs(TvoStrInfo, LogSrcGeneral, false) << L"No models on the server" << std::endl; });
}

void Model::CloudPrintModels() {
    Guard(
        TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {},
        [&] { tools_.Logs(TvoStrInfo, LogSrcGeneral, false) << L"No models on the server" << std::endl; });
}

// ---- Server listings: the client knows none ----

void Model::CloudGetAgents(int* num) {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [&](bool) { TvoDebugNULL(num); }, [&] { *num = 0; });
}

void Model::CloudGetModels(int* num) {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [&](bool) { TvoDebugNULL(num); }, [&] { *num = 0; });
}

void Model::CloudGetJobs(int* num) {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [&](bool) { TvoDebugNULL(num); }, [&] { *num = 0; });
}

// ---- Not supported ----

void Model::CloudGetAgentList(int*, int*, int*, long long*, int*, int*, char*) {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {}, [] { TVO_THROW(TvoRetUnSupport); });
}

void Model::CloudGetModelList(int*) {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {}, [] { TVO_THROW(TvoRetUnSupport); });
}

void Model::CloudGetJobList(int*) {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {}, [] { TVO_THROW(TvoRetUnSupport); });
}

void Model::CloudDelJob(int) {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {}, [] { TVO_THROW(TvoRetUnSupport); });
}

void Model::CloudDelModel(int) {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {}, [] { TVO_THROW(TvoRetUnSupport); });
}

void Model::CloudSyncSol() {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {}, [] { TVO_THROW(TvoRetUnSupport); });
}

void Model::CloudStop() {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {}, [] { TVO_THROW(TvoRetUnSupport); });
}

void Model::CloudPrintLog() {
    Guard(TVO_GUARD_SITE, GuardNoSizeCheck, [](bool) {}, [] { TVO_THROW(TvoRetUnSupport); });
}

}  // namespace tvo

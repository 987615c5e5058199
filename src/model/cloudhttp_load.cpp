// Loading of the HTTP client plug-in on the first use of the remote service.
//
// The plug-in is opened from the library's own directory (tools/plugin.h) and never closed: the
// TLS library it pulls in keeps process-wide state.
#include <mutex>
#include <string>

#include "model/cloudhttp.h"
#include "tools/plugin.h"

namespace tvo {

namespace {

std::mutex gPluginMutex;
std::string gTestPluginFile;
std::string gLoadedFile;  // the file whose table gLoaded is
const TvoHttpPluginApi* gLoaded = nullptr;

bool Complete(const TvoHttpPluginApi& api) {
    return api.create && api.destroy && api.setTarget && api.host && api.port && api.open && api.exchange &&
           api.reason && api.field && api.contentLength && api.read && api.failureKind && api.failureText;
}

}  // namespace

const TvoHttpPluginApi* CloudHttpPlugin(std::string& why) {
    const std::lock_guard<std::mutex> lock(gPluginMutex);
    const std::string name = gTestPluginFile.empty() ? TVO_HTTP_PLUGIN_FILE : gTestPluginFile;
    if (gLoaded != nullptr && gLoadedFile == name) return gLoaded;

    const TvoHttpPluginApi* api = OpenPluginTable<TvoHttpPluginApi>(
        name, TVO_HTTP_PLUGIN_ENTRY, TVO_HTTP_PLUGIN_ABI, "The HTTP client", Complete, why);
    if (api == nullptr) return nullptr;
    gLoaded = api;
    gLoadedFile = name;
    return api;
}

void CloudSetTestPluginFile(const std::string& fileName) {
    const std::lock_guard<std::mutex> lock(gPluginMutex);
    // A file name in the library's directory only.
    gTestPluginFile = fileName.find('/') == std::string::npos ? fileName : std::string();
}

}  // namespace tvo

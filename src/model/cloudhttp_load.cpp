// Loading of the HTTP client plug-in on the first use of the remote service.
//
// The plug-in is opened from the directory of the object that holds this code (the shared
// library, or a program the library is linked into), found from the loader's own record of it:
// never from an environment variable, the working directory or a path a caller gives, so no
// setting can make the library run code from elsewhere. It is never closed: the TLS library it
// pulls in keeps process-wide state.
#include <dlfcn.h>
#include <link.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>

#include "model/cloudhttp.h"

namespace tvo {

namespace {

// An object of this library's own: its address names the file the library was loaded from.
const char kLocationAnchor = 0;

std::mutex gPluginMutex;
std::string gTestPluginFile;
std::string gLoadedFile;  // the file whose table gLoaded is
const TvoHttpPluginApi* gLoaded = nullptr;

// The file mapped at address, as the kernel records it: an absolute path whatever name the
// object was loaded by and wherever the process has moved since.
bool MappedFile(const void* address, std::string& path) {
    std::ifstream maps("/proc/self/maps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::string line;
    while (std::getline(maps, line)) {
        // "start-end perms offset device inode   path"
        unsigned long long start = 0, end = 0;
        int pathAt = 0;
        if (std::sscanf(line.c_str(), "%llx-%llx %*s %*s %*s %*s %n", &start, &end, &pathAt) < 2 ||
            pathAt <= 0)
            continue;
        if (at < start || at >= end) continue;
        path = line.substr(static_cast<std::size_t>(pathAt));
        return !path.empty() && path[0] == '/';
    }
    return false;
}

// The directory of the object holding this code; false with the reason when it is not known as
// an absolute path.
bool OwnDirectory(std::string& dir, std::string& why) {
    Dl_info info;
    link_map* map = nullptr;
    if (dladdr1(&kLocationAnchor, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 ||
        map == nullptr) {
        why = "the library's own location is unknown";
        return false;
    }
    std::string file = map->l_name != nullptr ? map->l_name : "";
    // The main program has no name in the loader's list, and a name relative to the directory
    // the process was in at load time must not be taken relative to today's: ask the kernel.
    if ((file.empty() || file[0] != '/') && !MappedFile(&kLocationAnchor, file)) {
        why = "the library's own file is not known by an absolute path";
        return false;
    }
    dir.assign(file, 0, file.rfind('/') + 1);
    return true;
}

bool Complete(const TvoHttpPluginApi& api) {
    return api.create && api.destroy && api.setTarget && api.host && api.port && api.open && api.exchange &&
           api.reason && api.field && api.contentLength && api.read && api.failureKind && api.failureText;
}

}  // namespace

const TvoHttpPluginApi* CloudHttpPlugin(std::string& why) {
    const std::lock_guard<std::mutex> lock(gPluginMutex);
    const std::string name = gTestPluginFile.empty() ? TVO_HTTP_PLUGIN_FILE : gTestPluginFile;
    if (gLoaded != nullptr && gLoadedFile == name) return gLoaded;

    std::string path;
    if (!OwnDirectory(path, why)) {
        why = "The HTTP client " + name + " could not be located: " + why;
        return nullptr;
    }
    path += name;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        why = "The HTTP client " + path + " could not be loaded: " + (error ? error : "unknown reason");
        return nullptr;
    }
    const auto entry = reinterpret_cast<TvoHttpPluginEntryFn>(dlsym(handle, TVO_HTTP_PLUGIN_ENTRY));
    const TvoHttpPluginApi* api = entry != nullptr ? entry(TVO_HTTP_PLUGIN_ABI) : nullptr;
    if (api == nullptr || api->abi != TVO_HTTP_PLUGIN_ABI || api->tableSize != sizeof(TvoHttpPluginApi) ||
        !Complete(*api)) {
        // Left open: its constructors may have run, and nothing of it is called.
        why = "The HTTP client " + path + " does not match this library (revision " +
              std::to_string(TVO_HTTP_PLUGIN_ABI) + " expected)";
        return nullptr;
    }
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

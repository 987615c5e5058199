#include "tools/plugin.h"

#include <dlfcn.h>
#include <link.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>

namespace tvo {

namespace {

// An object of this library's own: its address names the file the library was loaded from.
const char kLocationAnchor = 0;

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

}  // namespace

bool OpenPlugin(const std::string& name, const char* entry, std::string& path, void*& function,
                std::string& why) {
    function = nullptr;
    if (!OwnDirectory(path, why)) {
        why = name + " could not be located: " + why;
        return false;
    }
    path += name;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        const std::string reason = error ? error : "unknown reason";
        // The loader names the system's error last: without memory the file may be fine.
        if (reason.find(std::strerror(ENOMEM)) != std::string::npos) throw std::bad_alloc();
        why = path + " could not be loaded: " + reason;
        return false;
    }
    // Left open whatever follows: its constructors may have run.
    function = dlsym(handle, entry);
    return true;
}

}  // namespace tvo

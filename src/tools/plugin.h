// Opening of the library's plug-ins: shared objects that hold what only some runs need (the HTTP
// client, the worker threads), so that every other process is spared loading and binding the
// libraries behind them.
#ifndef TVO_TOOLS_PLUGIN_H
#define TVO_TOOLS_PLUGIN_H

#include <string>

namespace tvo {

// Opens the plug-in file `name` from the directory of the object that holds this code (the shared
// library, or a program the library is linked into): true with its full path and the address of
// its exported function `entry` (null when it has none), false with the reason in why when the
// file cannot be located or loaded. Never from an environment variable, the working directory or a path a
// caller gives, so no setting can make the library run code from elsewhere. A plug-in is never closed: what
// it pulls in may keep process-wide state.
bool OpenPlugin(const std::string& name, const char* entry, std::string& path, void*& function,
                std::string& why);

}  // namespace tvo

#endif  // TVO_TOOLS_PLUGIN_H

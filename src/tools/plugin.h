// Opening of the library's plug-ins: shared objects that hold what only some runs need (the HTTP
// client, the worker threads), so that every other process is spared loading and binding the
// libraries behind them. A plug-in exports one function that hands out its table of plain C
// functions for a revision; the table starts with that revision and its own size.
#ifndef TVO_TOOLS_PLUGIN_H
#define TVO_TOOLS_PLUGIN_H

#include <string>

namespace tvo {

// Opens the plug-in file `name` from the directory of the object that holds this code (the shared
// library, or a program the library is linked into): true with its full path and the address of
// its exported function `entry` (null when it has none), false with the reason in why when the
// file cannot be located or loaded; std::bad_alloc when the loader ran out of memory. Never from an
// environment variable, the working directory or a path a caller gives, so no setting can make the library
// run code from elsewhere. A plug-in is never closed: what it pulls in may keep process-wide state.
bool OpenPlugin(const std::string& name, const char* entry, std::string& path, void*& function,
                std::string& why);

// The table of revision abi of plug-in `name`, whose entry hands out a Table (abi and tableSize
// first) in which complete(table) finds every function; null with the reason, starting with
// `what`, in why when it cannot be opened or is of another revision.
template <class Table, class Complete>
const Table* OpenPluginTable(const std::string& name, const char* entry, unsigned abi,
                             const std::string& what, Complete complete, std::string& why) {
    std::string path;
    void* function = nullptr;
    if (!OpenPlugin(name, entry, path, function, why)) {
        why = what + " " + why;
        return nullptr;
    }
    using EntryFn = const Table* (*)(unsigned);
    const Table* table = function != nullptr ? reinterpret_cast<EntryFn>(function)(abi) : nullptr;
    if (table == nullptr || table->abi != abi || table->tableSize != sizeof(Table) || !complete(*table)) {
        // Left open: its constructors may have run, and nothing of it is called.
        why = what + " " + path + " does not match this library (revision " + std::to_string(abi) +
              " expected)";
        return nullptr;
    }
    return table;
}

}  // namespace tvo

#endif  // TVO_TOOLS_PLUGIN_H

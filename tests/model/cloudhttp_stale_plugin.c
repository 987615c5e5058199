/* An HTTP client plug-in of another revision, for the loading test: its entry hands out a table
 * whatever revision is asked for, and the table names a revision the library does not speak. The
 * library must refuse it without calling any of its (absent) functions. */
#include "model/cloudhttp_plugin.h"

static const TvoHttpPluginApi kStaleApi = {.abi = TVO_HTTP_PLUGIN_ABI + 1u,
                                           .tableSize = sizeof(TvoHttpPluginApi)};

__attribute__((visibility("default"))) const TvoHttpPluginApi* TvoHttpPluginEntry(unsigned abi) {
    (void)abi;
    return &kStaleApi;
}

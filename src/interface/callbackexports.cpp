// The exported queries of the optimize callback, generated from the table in tarvo_api.def: each
// runs the query of its name on the handle's record behind the same barrier as the model wrappers
// (26 for a null handle, every exception turned into its code), without the model guard and
// without logging. A unit of their own beside the model wrappers: a program that calls only
// model functions does not take the search's code along with them.
#include "interface/exportguard.h"
#include "interface/handles.h"
#include "model/callbackquery.h"
#include "model/model.h"
#include "tarvo.h"

extern "C" {

#define TVO_FN(name, params, method, args)
#define TVO_CB(name, params, query, args)                                                               \
    TVO_API int name params {                                                                           \
        return ::tvo::GuardExport(handle,                                                               \
                                  [&] { ::tvo::CallbackQuery(::tvo::CallbackOf(handle)).query args; }); \
    }
#include "tarvo_api.def"
#undef TVO_CB
#undef TVO_FN

}  // extern "C"

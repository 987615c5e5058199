// Every exported function that forwards to a Model method, generated from the table in
// tarvo_api.def: the wrapper calls the method of the same name and turns its outcome into the
// return code (26 for a null model handle); the wrapper of an entry that changes the model refuses
// first, with 52, a model that is being optimized.
#include "interface/exportguard.h"
#include "interface/handles.h"
#include "model/model.h"
#include "tarvo.h"

extern "C" {

#define TVO_FN(name, params, method, args)                                             \
    TVO_API int name params {                                                          \
        return ::tvo::GuardExport(model, [&] { ::tvo::ModelOf(model)->method args; }); \
    }
// The model is not changed under a solve that runs on it.
#define TVO_FN_EDIT(name, params, method, args)           \
    TVO_API int name params {                             \
        return ::tvo::GuardExport(model, [&] {            \
            ::tvo::Model* edited = ::tvo::ModelOf(model); \
            edited->RefuseIfBusy();                       \
            edited->method args;                          \
        });                                               \
    }
#include "tarvo_api.def"
#undef TVO_FN_EDIT
#undef TVO_FN

}  // extern "C"

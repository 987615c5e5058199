// Every exported function that forwards to a Model method, generated from the table in
// tarvo_api.def: the wrapper calls the method of the same name and turns its outcome into the
// return code.
#include "interface/handles.h"
#include "model/model.h"
#include "tarvo.h"
#include "tools/exc.h"

namespace tvo {
namespace {

// 0 when the call returns, else the code of the exception (tools/exc.h); 26 for a null handle.
// Nothing leaves but forced unwinding, which must pass.
template <class Call>
int CallModel(TvoModel handle, Call&& call) {
    if (handle == nullptr) return TvoRetNullPtr;
    try {
        call(*ModelOf(handle));
        return TvoRetOk;
    } catch (...) {
        return ExcCurrentCode(nullptr, true);
    }
}

}  // namespace
}  // namespace tvo

extern "C" {

#define TVO_FN(name, params, method, args)                                       \
    TVO_API int name params {                                                    \
        return ::tvo::CallModel(model, [&](::tvo::Model& m) { m.method args; }); \
    }
#include "tarvo_api.def"
#undef TVO_FN

}  // extern "C"

// The environment and model life cycle: the four exported functions that make and free handles.
#include <new>

#include "env/env.h"
#include "interface/handles.h"
#include "model/model.h"
#include "tarvo.h"
#include "tools/exc.h"

namespace tvo {
namespace {

// Makes the object; the handle is written only on success, and a throwing constructor leaves
// nothing allocated.
template <class Object, class Handle, class... Args>
int MakeObject(Handle* handle, Args... args) {
    try {
        Object* object = new Object(args...);
        *handle = HandleOf(object);
        return TvoRetOk;
    } catch (...) {
        return ExcCurrentCode(nullptr, true);
    }
}

}  // namespace
}  // namespace tvo

extern "C" {

TVO_API int TvoMakeEnv(TvoEnv* env) {
    return ::tvo::MakeObject<::tvo::Env>(env);
}

TVO_API int TvoFreeEnv(TvoEnv* env) {
    delete ::tvo::EnvOf(*env);
    *env = nullptr;
    return TvoRetOk;
}

TVO_API int TvoMakeModel(TvoEnv env, TvoModel* model) {
    return ::tvo::MakeObject<::tvo::Model>(model, ::tvo::EnvOf(env));
}

TVO_API int TvoFreeModel(TvoEnv env, TvoModel* model) {
    (void)env;
    delete ::tvo::ModelOf(*model);
    *model = nullptr;
    return TvoRetOk;
}

}  // extern "C"

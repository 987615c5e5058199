// The environment and model life cycle: the four exported functions that make and free handles.
// They run through the same guard as the generated wrappers; the handle address is required.
#include "env/env.h"
#include "interface/exportguard.h"
#include "interface/handles.h"
#include "model/model.h"
#include "tarvo.h"

extern "C" {

// The handle is written only on success; a throwing constructor leaves nothing allocated.
TVO_API int TvoMakeEnv(TvoEnv* env) {
    return ::tvo::GuardExport(env, [&] { *env = ::tvo::HandleOf(new ::tvo::Env()); });
}

TVO_API int TvoFreeEnv(TvoEnv* env) {
    return ::tvo::GuardExport(env, [&] {
        delete ::tvo::EnvOf(*env);
        *env = nullptr;
    });
}

TVO_API int TvoMakeModel(TvoEnv env, TvoModel* model) {
    return ::tvo::GuardExport(model, [&] { *model = ::tvo::HandleOf(new ::tvo::Model(::tvo::EnvOf(env))); });
}

TVO_API int TvoFreeModel(TvoEnv env, TvoModel* model) {
    (void)env;
    return ::tvo::GuardExport(model, [&] {
        // A model under its own optimization is not freed from its callback.
        if (*model != nullptr) ::tvo::ModelOf(*model)->RefuseIfBusy();
        delete ::tvo::ModelOf(*model);
        *model = nullptr;
    });
}

}  // extern "C"

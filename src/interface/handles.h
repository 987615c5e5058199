// The objects behind the interface's opaque handles. A handle is the object's address; the host
// never looks inside it.
#ifndef TVO_INTERFACE_HANDLES_H
#define TVO_INTERFACE_HANDLES_H

#include "tarvo.h"

namespace tvo {

class Env;
class Model;

inline Env* EnvOf(TvoEnv handle) {
    return reinterpret_cast<Env*>(handle);
}
inline TvoEnv HandleOf(Env* env) {
    return reinterpret_cast<TvoEnv>(env);
}
inline Model* ModelOf(TvoModel handle) {
    return reinterpret_cast<Model*>(handle);
}
inline TvoModel HandleOf(Model* model) {
    return reinterpret_cast<TvoModel>(model);
}

}  // namespace tvo

#endif  // TVO_INTERFACE_HANDLES_H

// The one guard of every exported function that returns a code: the table-generated model
// wrappers and the hand-written life-cycle functions run their bodies through it, so a null
// argument the body needs and every exception are answered the same way everywhere.
#ifndef TVO_INTERFACE_EXPORTGUARD_H
#define TVO_INTERFACE_EXPORTGUARD_H

#include "tarvo.h"
#include "tools/exc.h"

namespace tvo {

// 26 when required is null (the body does not run); else 0 when the body returns, or the code of
// what it threw (2 out of memory, an Exc's own code, 33 otherwise). Nothing leaves but forced
// unwinding, which must pass.
template <class Body>
int GuardExport(const void* required, Body&& body) {
    if (required == nullptr) return TvoRetNullPtr;
    try {
        body();
        return TvoRetOk;
    } catch (...) {
        return ExcCurrentCode(nullptr, true);
    }
}

}  // namespace tvo

#endif  // TVO_INTERFACE_EXPORTGUARD_H

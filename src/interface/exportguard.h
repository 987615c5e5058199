// The one guard of every exported function that returns a code: the table-generated model
// wrappers and the hand-written life-cycle functions run their bodies through it, so a null
// argument the body needs and every exception are answered the same way everywhere.
#ifndef TVO_INTERFACE_EXPORTGUARD_H
#define TVO_INTERFACE_EXPORTGUARD_H

#include <cxxabi.h>

#include <new>

#include "tarvo.h"
#include "tools/exc.h"

namespace tvo {

// 26 when required is null (the body does not run); else 0 when the body returns, 2 when it runs
// out of memory, the code of an Exc, 33 for any other exception. Nothing leaves but forced
// unwinding, which must pass.
template <class Body>
int GuardExport(const void* required, Body&& body) {
    if (required == nullptr) return TvoRetNullPtr;
    try {
        body();
        return TvoRetOk;
    } catch (const std::bad_alloc&) {
        return TvoRetSpace;
    } catch (const Exc& e) {
        return e.code_;
    } catch (::abi::__forced_unwind&) {
        throw;
    } catch (...) {
        return TvoRetPosBug;
    }
}

}  // namespace tvo

#endif  // TVO_INTERFACE_EXPORTGUARD_H

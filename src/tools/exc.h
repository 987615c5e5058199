// The library's failure macros and the handlers that every function body carries.
//
// A failure becomes an Exc (tools/excinfo.h) at its first function with handlers and gains one
// back-trace entry per function on its way out; the exported boundary turns it into a return
// code. This header names Exc only, so the many files that merely throw and catch stay free of
// Boost; a file that reads an Exc's code or back-trace includes tools/excinfo.h.
#ifndef TVO_TOOLS_EXC_H
#define TVO_TOOLS_EXC_H

#include "tarvo.h"

namespace tvo {

class Exc;

// Builds an Exc with one back-trace entry and throws it.
[[noreturn]] void ExcRaise(int code, const char* file, const char* function, int line);

// The catch ladder, written once; call it only inside a handler. Forced unwinding is always
// rethrown (swallowing it aborts the process), thread interruption too unless at the exported
// boundary, where nothing else may leave. Anything else stays caught and this returns the code
// it stands for: an Exc's own, TvoRetSpace for out of memory, TvoRetPosBug for the rest; *exc
// (when given) points at the Exc being handled, or is null when it is not one.
int ExcCurrentCode(Exc** exc = nullptr, bool boundary = false);

// The body of TVO_CATCH: an Exc gains the entry {function, file, line} and goes on; out of memory
// and any other exception go on as a new Exc with that entry; passing ones go on untouched.
[[noreturn]] void ExcCatch(const char* file, const char* function, int line);

}  // namespace tvo

// Raise a failure with a code at this line of this function.
#define TVO_THROW(code) ::tvo::ExcRaise((code), __FILE__, __PRETTY_FUNCTION__, __LINE__)

// The handlers, written once: wrap a function body as
//     TVO_TRY { ... } TVO_CATCH
// Every back-trace entry it adds uses the line of TVO_CATCH.
#define TVO_TRY try
#define TVO_CATCH                                                 \
    catch (...) {                                                 \
        ::tvo::ExcCatch(__FILE__, __PRETTY_FUNCTION__, __LINE__); \
    }

#endif  // TVO_TOOLS_EXC_H

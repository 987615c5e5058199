// Test helpers of the name tables: a context whose log is captured, and the code
// of a failing call.
#ifndef TVO_TESTS_NAMES_TESTUTIL_H
#define TVO_TESTS_NAMES_TESTUTIL_H

#include <functional>
#include <string>

#include "env/env.h"
#include "memmanager/memalloc.h"
#include "memmanager/memman.h"
#include "support/testsupport.h"
#include "tools/excinfo.h"
#include "tools/tools.h"

namespace tvo {

// The code of the Exc that f raised, or 0 when it returned.
inline int CodeOf(const std::function<void()>& f) {
    return test::ExcCodeOf(f, 0);
}

inline void CaptureText(TvoStream, const wchar_t* text, void* handle) {
    *static_cast<std::wstring*>(handle) += text;
}

// A context whose log text is collected instead of printed.
struct CapturedContext {
    CapturedContext() : tools(&env) { tools.SetCallbackW(CaptureText, &log); }

    long long NamesBytes() const {
        return tools.GetMem()->GetMemAlloc().GetStats().GetCurBytes(MemStatNames);
    }

    Env env;
    Tools tools;
    std::wstring log;
};

}  // namespace tvo

#endif

#include "tools/assertion.h"

#include <cstdio>
#include <cwchar>
#include <iostream>

#include "tools/exc.h"

namespace tvo {

namespace {

// Narrow texts are widened character by character by the wide stream's own insertion.
void PrintBlock(const char* expr, const char* function, const char* file, long line) {
    // Wide output on a not yet oriented stderr would make it wide for good, and every later
    // narrow write of the host to it would be lost; the wide stream works on a byte stream too.
    if (std::fwide(stderr, 0) == 0) std::fwide(stderr, -1);
    std::wostream& os = std::wcerr;
    // An earlier failed write must not hide this block.
    os.clear();
    os << std::endl;
    os << "An internal error in Tarvo occurred." << std::endl;
    os << std::endl;
    os << "Information available :" << std::endl;
    os << std::endl;
    os << "Expression : " << (expr != nullptr ? expr : "") << std::endl;
    os << "File       : " << (file != nullptr ? file : "") << std::endl;
    os << "Line       : " << line << std::endl;
    os << "Function   : " << (function != nullptr ? function : "") << std::endl;
    os << std::endl;
    os << "Please contact Tarvo support, so we can fix the bug." << std::endl;
}

}  // namespace

void TvoAssertionFailedMsg(const char* expr, const char* function, const char* file, long line) {
    try {
        PrintBlock(expr, function, file, line);
    } catch (...) {
        // A failing error stream does not change the outcome.
    }
    TVO_THROW(TvoRetPosBug);
}

void TvoAssertionFailedNoThrow(const char* expr, const char* function, const char* file, long line) noexcept {
    try {
        PrintBlock(expr, function, file, line);
    } catch (...) {
    }
}

}  // namespace tvo

// Boost's assertion hooks (BOOST_ENABLE_ASSERT_HANDLER is defined for the whole build).
namespace boost {

void assertion_failed(char const* expr, char const* function, char const* file, long line) {
    tvo::TvoAssertionFailedMsg(expr, function, file, line);
}

void assertion_failed_msg(char const* expr, char const*, char const* function, char const* file, long line) {
    tvo::TvoAssertionFailedMsg(expr, function, file, line);
}

}  // namespace boost

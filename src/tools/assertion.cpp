#include "tools/assertion.h"

#include <cstdio>
#include <string>

#include "tools/exc.h"

namespace tvo {

namespace {

void PrintBlock(const char* expr, const char* function, const char* file, long line) noexcept {
    std::string text = "\nAn internal error in Tarvo occurred.\n\nInformation available :\n\n";
    text += std::string("Expression : ") + expr + "\n";
    text += std::string("File       : ") + file + "\n";
    text += "Line       : " + std::to_string(line) + "\n";
    text += std::string("Function   : ") + function + "\n";
    text += "\nPlease contact Tarvo support, so we can fix the bug.\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

void TvoAssertionFailedMsg(const char* expr, const char* function, const char* file, long line) {
    try {
        PrintBlock(expr, function, file, line);
    } catch (...) {
    }
    ExcRaise(TvoRetPosBug, file, function, static_cast<int>(line));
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

// The internal-error handler: every failed consistency check of the library, and every
// assertion of the Boost libraries inside it, prints a fixed block and becomes code 33.
#ifndef TVO_TOOLS_ASSERTION_H
#define TVO_TOOLS_ASSERTION_H

namespace tvo {

// Prints the internal-error block to the error stream, then throws Exc with TvoRetPosBug.
[[noreturn]] void TvoAssertionFailedMsg(const char* expr, const char* function, const char* file, long line);

// The same block without the throw, for checks that fire inside destructors and deallocations,
// where a throw would end the host process.
void TvoAssertionFailedNoThrow(const char* expr, const char* function, const char* file, long line) noexcept;

}  // namespace tvo

#define TVO_ASSERT(expr) \
    ((expr) ? (void)0 : ::tvo::TvoAssertionFailedMsg(#expr, __PRETTY_FUNCTION__, __FILE__, __LINE__))
#define TVO_ASSERT_NOTHROW(expr) \
    ((expr) ? (void)0 : ::tvo::TvoAssertionFailedNoThrow(#expr, __PRETTY_FUNCTION__, __FILE__, __LINE__))

// Checks of hot-path indices and invariants: compiled only into debug builds.
#ifdef NDEBUG
#define TVO_DEBUG_ASSERT(expr) ((void)0)
#else
#define TVO_DEBUG_ASSERT(expr) TVO_ASSERT(expr)
#endif

#endif  // TVO_TOOLS_ASSERTION_H

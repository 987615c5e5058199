// The library's one exception type and the three handlers that every function body carries.
//
// A failure becomes an Exc at its first function with handlers and gains one back-trace entry
// per function on its way out; the exported boundary turns it into a return code.
#ifndef TVO_TOOLS_EXC_H
#define TVO_TOOLS_EXC_H

#include <cxxabi.h>

#include <boost/exception/exception.hpp>
#include <boost/exception/get_error_info.hpp>
#include <boost/exception/info.hpp>
#include <boost/thread/exceptions.hpp>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "tarvo.h"

namespace tvo {

struct ExcTraceEntry {
    std::string function;  // pretty signature of the function
    std::string file;      // base name of its source file
    int line;              // throw line for the first entry, handler line for later ones
};

// The back-trace payload: entries from the origin outwards. Plain heap memory, not counted.
class ExcTvoData : public std::vector<ExcTraceEntry> {
public:
    ExcTvoData(const char* file, const char* function, int line);
};

struct TvoMyInfo {};
typedef boost::error_info<TvoMyInfo, ExcTvoData> ExcTvoInfo;

// Text after the last backslash, then after the last slash of that.
std::string ExcFileBaseName(const char* path);

class Exc : public virtual boost::exception, public virtual std::exception {
public:
    explicit Exc(int code);
    Exc(const Exc& other) = default;  // shares the error-info container, so copies share entries
    ~Exc() noexcept override;

    // Appends {function, base name of file, line}; does nothing without a payload or after an
    // earlier append failed. Out of memory here rethrows a copy of this Exc with the flag set.
    void AddBackTrace(const char* file, const char* function, int line);

    // The payload, or null for an Exc built without one.
    const ExcTvoData* GetBackTrace() const;

    bool traceFailed_;
    int code_;
};

// Builds an Exc with one back-trace entry and throws it.
[[noreturn]] void ExcRaise(int code, const char* file, const char* function, int line);

}  // namespace tvo

// Raise a failure with a code at this line of this function.
#define TVO_THROW(code) ::tvo::ExcRaise((code), __FILE__, __PRETTY_FUNCTION__, __LINE__)

// The three handlers, written once: wrap a function body as
//     TVO_TRY { ... } TVO_CATCH
// All three use the line of TVO_CATCH. Thread interruption and forced unwinding pass untouched:
// swallowing them would break thread cancellation or abort the process.
#define TVO_TRY try
#define TVO_CATCH                                                               \
    catch (::abi::__forced_unwind&) {                                           \
        throw;                                                                  \
    }                                                                           \
    catch (::boost::thread_interrupted&) {                                      \
        throw;                                                                  \
    }                                                                           \
    catch (const ::std::bad_alloc&) {                                           \
        ::tvo::ExcRaise(TvoRetSpace, __FILE__, __PRETTY_FUNCTION__, __LINE__);  \
    }                                                                           \
    catch (::tvo::Exc & tvoExc_) {                                              \
        tvoExc_.AddBackTrace(__FILE__, __PRETTY_FUNCTION__, __LINE__);          \
        throw;                                                                  \
    }                                                                           \
    catch (...) {                                                               \
        ::tvo::ExcRaise(TvoRetPosBug, __FILE__, __PRETTY_FUNCTION__, __LINE__); \
    }

#endif  // TVO_TOOLS_EXC_H

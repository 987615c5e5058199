// The library's one exception type, a Boost exception carrying the back-trace as error info.
// Only files that read an Exc's code or back-trace need this header; throwing and the handlers
// live in tools/exc.h.
#ifndef TVO_TOOLS_EXCINFO_H
#define TVO_TOOLS_EXCINFO_H

#include <boost/exception/exception.hpp>
#include <boost/exception/get_error_info.hpp>
#include <boost/exception/info.hpp>
#include <exception>
#include <string>
#include <vector>

#include "tools/exc.h"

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

}  // namespace tvo

#endif  // TVO_TOOLS_EXCINFO_H

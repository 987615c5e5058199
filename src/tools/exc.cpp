/*
 * Builds the exception that carries a return code and its trace: ExcRaise attaches the first
 * entry, and AddBackTrace appends to that same payload as handlers pass the exception outwards.
 */
#include "tools/exc.h"

#include <cstring>

namespace tvo {

std::string ExcFileBaseName(const char* path) {
    const char* p = path;
    // For a\b/c.cpp this step leaves b/c.cpp and the next c.cpp.
    if (const char* bs = std::strrchr(p, '\\')) p = bs + 1;
    if (const char* s = std::strrchr(p, '/')) p = s + 1;
    return std::string(p);
}

ExcTvoData::ExcTvoData(const char* file, const char* function, int line) {
    push_back(ExcTraceEntry{function, file, line});
}

Exc::Exc(int code) : traceFailed_(false), code_(code) {}

Exc::~Exc() noexcept {}

void Exc::AddBackTrace(const char* file, const char* function, int line) {
    if (traceFailed_) return;
    ExcTvoData* data = boost::get_error_info<ExcTvoInfo>(*this);
    if (data == nullptr) return;
    try {
        data->push_back(ExcTraceEntry{function, ExcFileBaseName(file), line});
    } catch (const std::exception&) {
        // Set before the copy is made, so the copy carries the flag and later handlers add
        // nothing.
        traceFailed_ = true;
        throw Exc(*this);
    }
}

const ExcTvoData* Exc::GetBackTrace() const {
    return boost::get_error_info<ExcTvoInfo>(*this);
}

void ExcRaise(int code, const char* file, const char* function, int line) {
    Exc e(code);
    e << ExcTvoInfo(ExcTvoData(ExcFileBaseName(file).c_str(), function, line));
    throw e;
}

}  // namespace tvo

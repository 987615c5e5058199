#include "tools/excinfo.h"

#include <cxxabi.h>

#include <boost/thread/exceptions.hpp>
#include <cstring>
#include <new>

namespace tvo {

std::string ExcFileBaseName(const char* path) {
    const char* p = path;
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

int ExcCurrentCode(Exc** exc, bool boundary) {
    if (exc != nullptr) *exc = nullptr;
    try {
        throw;
    } catch (::abi::__forced_unwind&) {
        throw;
    } catch (::boost::thread_interrupted&) {
        if (!boundary) throw;
        return TvoRetPosBug;
    } catch (const std::bad_alloc&) {
        return TvoRetSpace;
    } catch (Exc& e) {
        if (exc != nullptr) *exc = &e;
        return e.code_;
    } catch (...) {
        return TvoRetPosBug;
    }
}

void ExcCatch(const char* file, const char* function, int line) {
    Exc* exc = nullptr;
    const int code = ExcCurrentCode(&exc);
    if (exc == nullptr) ExcRaise(code, file, function, line);
    exc->AddBackTrace(file, function, line);
    throw;
}

}  // namespace tvo

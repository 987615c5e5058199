/*
 * Turns a caught exception into a report on the log's error stream. The exported function hands
 * over to WriteReport, which picks the form by return code: nothing, a single information line, or
 * name, description and back-trace. Trace entries outside the model's own sources keep their file
 * and line, but their function is masked. The log is the only state shared between the helpers, so
 * the order of their calls is the order of the output.
 */
#include "model/errorreport.h"

#include <cwchar>
#include <iomanip>
#include <ostream>
#include <string>

#include "interface/retcodes.h"

namespace tvo {

namespace {

// The model's methods are the interface the host called; their signatures are shown. The model's
// source is split by concern into model.cpp and model_<concern>.cpp.
bool IsModelSourceFile(const std::string& file) {
    // The size test asks for at least one character between "model_" and ".cpp" (6 + 4 = 10, so
    // "model_.cpp" fails) and keeps size() - 4 from wrapping.
    return file == "model.cpp" || (file.compare(0, 6, "model_") == 0 && file.size() > 10 &&
                                   file.compare(file.size() - 4, 4, ".cpp") == 0);
}

constexpr size_t kDescWidth = 55;

// Widens byte by byte without decoding, so a multi-byte UTF-8 character becomes several wide ones.
// The cast through unsigned char keeps byte 0xE9 at 233 instead of a sign-extended value.
std::wstring Widen(const std::string& text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (char c : text) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return wide;
}

std::wostream& ErrorLine(Log& log) {
    return log.Logs(TvoStrError, LogSrcGeneral, false);
}

bool IsBreak(wchar_t c) {
    return c == L' ' || c == L'.' || c == L',';
}

// The description in lines of about 55 characters, each but the last breaking at a space, full
// stop or comma.
void WriteDescription(Log& log, const wchar_t* text) {
    // The text must not be null, since the string constructor reads it up to its terminator.
    const std::wstring d(text);
    const size_t length = d.size();
    size_t i = 0;
    bool first = true;
    while (length > i + kDescWidth) {
        ErrorLine(log) << (first ? L"Desc : " : L"     : ");
        first = false;
        std::wostream& out = log.GetStream(TvoStrError);
        if (d[i] == L' ')
            out << d.substr(i + 1, kDescWidth - 1);
        else
            out << d.substr(i, kDescWidth);
        // A word running past column 55 is finished, not split. The break character is left for
        // the next line, which drops it if it is a space; i grows by at least 55 each round, so
        // the loop ends.
        size_t j = i + kDescWidth;
        while (j < length && !IsBreak(d[j])) out << d[j++];
        out << std::endl;
        i = j;
    }
    // Nothing remains when the last word ran to the end of the text, or when the text was empty.
    if (i < length) {
        ErrorLine(log) << (first ? L"Desc : " : L"     : ");
        log.GetStream(TvoStrError) << d.substr(d[i] == L' ' ? i + 1 : i) << std::endl;
    }
}

// The method an entry names. A lambda in a method body (every guarded body is one) is recorded
// as "tvo::Model::Optimize()::<lambda()>": the report names the enclosing method instead, with
// its return type when a later entry of the trace carries that method's full signature.
std::string MethodOf(const ExcTvoData& trace, size_t k) {
    const std::string& function = trace[k].function;
    const size_t lambda = function.find("::<lambda");
    // A lambda named after " [with " is only a template argument, not the function itself, so such
    // an entry is returned unchanged.
    const size_t with = function.find(" [with ");
    if (lambda == std::string::npos || (with != std::string::npos && with < lambda)) return function;
    const std::string method = function.substr(0, lambda);
    for (size_t later = k + 1; later < trace.size(); ++later) {
        const std::string& full = trace[later].function;
        // For "tvo::Model::Optimize()" (22 characters) and "int tvo::Model::Optimize()" (26), at
        // is 4 and the character before it is a space, so the longer form is returned. Zero means
        // there is no room for a return type.
        const size_t at = full.size() > method.size() ? full.size() - method.size() : 0;
        if (at > 0 && full.compare(at, method.size(), method) == 0 && full[at - 1] == ' ') return full;
    }
    return method;
}

void WriteBackTrace(Log& log, const ExcTvoData& trace) {
    if (trace.empty()) {
        ErrorLine(log) << L"No detailed back-trace available" << std::endl;
        return;
    }
    ErrorLine(log) << L"Back-trace : " << std::endl;
    ErrorLine(log) << std::endl;
    for (size_t k = 0; k < trace.size(); ++k) {
        const ExcTraceEntry& entry = trace[k];
        const std::wstring function = IsModelSourceFile(entry.file)
                                          ? Widen(MethodOf(trace, k))
                                          : std::wstring(L"Tarvo internal function");
        std::wostream& out = ErrorLine(log);
        // std::left stays set on the stream, unlike setw, which lasts for one insertion, so the
        // flags are saved here and put back after the entry.
        const std::ios_base::fmtflags flags = out.flags();
        out << std::left << L"File     : " << std::setw(60) << Widen(entry.file) << std::endl;
        ErrorLine(log) << L"Function : " << std::setw(60) << function << std::endl;
        ErrorLine(log) << L"Line     : " << std::setw(10) << entry.line << std::endl;
        out.flags(flags);
        ErrorLine(log) << std::endl;
    }
}

void WriteReport(const Exc* e, Log& log) {
    const ExcTvoData* trace = e != nullptr ? e->GetBackTrace() : nullptr;
    if (trace == nullptr) {
        ErrorLine(log) << L"An error occurred" << std::endl;
        ErrorLine(log) << L"No back-trace available, please constact Tarvo support" << std::endl;
        return;
    }
    // The trace is checked before the code, so an exception without one gets the short notice even
    // for a limit code.
    const int code = e->code_;
    switch (code) {
        case TvoRetTimeLimit:
        case TvoRetObjLimit:
        case TvoRetSimIterLimit:
        case TvoRetMaxNodes:
        case TvoRetMipGap:
        case TvoRetMipMaxNumSol:
            return;
        case TvoRetNumerical:
            log.GetStream(TvoStrError) << std::endl;
            log.Logs(TvoStrInfo, LogSrcGeneral, false)
                << L"Tarvo was stopped due to numerical problems detected in the optimizer" << std::endl;
            return;
        case TvoRetUserTerm:
            log.GetStream(TvoStrError) << std::endl;
            log.Logs(TvoStrInfo, LogSrcGeneral, false) << L"Tarvo was stopped by user request" << std::endl;
            return;
        default:
            break;
    }
    log.GetStream(TvoStrError) << std::endl;
    ErrorLine(log) << L"Tarvo returned : " << code << std::endl;
    ErrorLine(log) << std::endl;
    ErrorLine(log) << L"Name : " << RetCodeName(code) << std::endl;
    WriteDescription(log, RetCodeDescription(code));
    WriteBackTrace(log, *trace);
}

}  // namespace

void PrintErrorReport(const Exc* e, Log& log) {
    TVO_TRY {
        const int level = log.GetLogLevel();
        try {
            WriteReport(e, log);
        } catch (...) {
            // The level goes back on this path too, before the exception travels on to the outer
            // handler.
            log.SetLogLevel(level);
            throw;
        }
        log.SetLogLevel(level);
    }
    TVO_CATCH
}

}  // namespace tvo

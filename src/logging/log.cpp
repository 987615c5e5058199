#include "logging/log.h"
#include "logging/lognumber.h"

#include <pthread.h>

#include <boost/iostreams/stream_buffer.hpp>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>
#include <string_view>
#include <system_error>

#include "tools/assertion.h"
#include "tools/exc.h"
#include "tools/utf.h"

namespace tvo {

namespace {

constexpr std::streamsize kBufferSize = 5000;

// Precisions above the bound go to the stream (a scientific text of precision p has at most
// p + 8 characters, within kLogNumberChars).
constexpr std::streamsize kMaxNumberPrecision = 100;
constexpr std::size_t kNarrowChars = 256;

const wchar_t* const kStreamTags[] = {L"<Error>", L"<Info>", L"<Log>", L"<Warning>", L"<Debug>"};
// The tags with the space that ends a prefix without location, written in one insertion.
const wchar_t* const kStreamTagsSpaced[] = {L"<Error> ", L"<Info> ", L"<Log> ", L"<Warning> ", L"<Debug> "};

bool IsStream(int s) {
    return s >= TvoStrError && s <= TvoStrDebug;
}

std::wstring CurrentThreadName() {
    unsigned long id = static_cast<unsigned long>(pthread_self());
    if (id == 0) return L"{Not-any-thread}";
    std::wostringstream name;
    name << std::hex << std::nouppercase << id;
    return name.str();
}

}  // namespace

class LogStreamBuffer : public boost::iostreams::stream_buffer<LogSink> {};

Log::Log() : mipLastValue_(std::numeric_limits<double>::max()) {
    TVO_TRY {
        std::int64_t now = Now();
        for (int i = 0; i < kNumTimers; ++i) timers_[i] = now;
        for (int i = 0; i < kNumTimeBases; ++i) timeBase_[i] = 0.0;
        logFile_.reset(new std::ofstream());
        streamBuffer_.reset(new LogStreamBuffer());
        streamBuffer_->open(sinkSettings_, kBufferSize);
        outStream_.reset(new std::wostream(streamBuffer_.get()));
        // Numbers look the same under every host locale.
        outStream_->imbue(std::locale::classic());
    }
    TVO_CATCH
}

Log::Log(const Log& parent) : Log() {
    TVO_TRY {
        for (int i = 0; i < kNumTimeBases; ++i) timeBase_[i] = parent.timeBase_[i];
        SetLogLevel(parent.logLevel_);
        // Append: the parent keeps writing to the same file.
        if (!parent.logFileName_.empty()) SetFile(parent.logFileName_.c_str(), false);
        SetConsole(parent.console_);
        prefix_ = parent.prefix_;
        SetDoMT(parent.doMT_);
        if (parent.sinkSettings_.callback_ != nullptr)
            SetCallback(parent.sinkSettings_.callback_, parent.sinkSettings_.handle_);
        if (parent.sinkSettings_.callbackW_ != nullptr)
            SetCallbackW(parent.sinkSettings_.callbackW_, parent.sinkSettings_.handleW_);
    }
    TVO_CATCH
}

Log::~Log() {
    try {
        outStream_->flush();
        streamBuffer_->close();
    } catch (...) {
    }
    try {
        if (logFile_->is_open()) logFile_->close();
    } catch (...) {
    }
}

void Log::ReOpen() {
    TVO_TRY {
        // Pending text goes out through the previous sink copy, under the old settings.
        if (streamBuffer_->is_open()) streamBuffer_->close();
        streamBuffer_->open(sinkSettings_, kBufferSize);
        outStream_->clear();
    }
    TVO_CATCH
}

Log::StagedHooks::StagedHooks() = default;
Log::StagedHooks::StagedHooks(StagedHooks&&) noexcept = default;
Log::StagedHooks::~StagedHooks() = default;

Log::StagedHooks Log::StageHooks(bool console, TvoLogCallback callback, void* handle,
                                 TvoLogCallbackW callbackW, void* handleW) const {
    TVO_TRY {
        StagedHooks staged;
        staged.settings = sinkSettings_;
        staged.settings.console_ = console;
        staged.settings.callback_ = callback;
        staged.settings.handle_ = handle;
        staged.settings.callbackW_ = callbackW;
        staged.settings.handleW_ = handleW;
        staged.buffer.reset(new LogStreamBuffer());
        staged.buffer->open(staged.settings, kBufferSize);
        return staged;
    }
    TVO_CATCH
}

void Log::InstallHooks(StagedHooks& staged) noexcept {
    TVO_ASSERT_NOTHROW(staged.buffer != nullptr && staged.buffer->is_open());
    // Pending text leaves through the old buffer under the old settings; delivery never throws.
    outStream_->flush();
    outStream_->rdbuf(staged.buffer.get());
    streamBuffer_.swap(staged.buffer);
    sinkSettings_ = staged.settings;
    console_ = sinkSettings_.console_;
}

void Log::SetDoMT(bool on) {
    TVO_TRY {
        doMT_ = on;
        sinkSettings_.doMT_ = on;
        ReOpen();
        threadName_ = on ? CurrentThreadName() : std::wstring();
    }
    TVO_CATCH
}

void Log::SetConsole(bool on) {
    TVO_TRY {
        console_ = on;
        sinkSettings_.console_ = on;
        ReOpen();
    }
    TVO_CATCH
}

void Log::SetLogLevel(int level) {
    TVO_TRY {
        logLevel_ = level;
        sinkSettings_.logLevel_ = level;
        ReOpen();
    }
    TVO_CATCH
}

void Log::SetCallback(TvoLogCallback callback, void* handle) {
    TVO_TRY {
        sinkSettings_.callback_ = callback;
        sinkSettings_.handle_ = handle;
        ReOpen();
    }
    TVO_CATCH
}

void Log::SetCallbackW(TvoLogCallbackW callback, void* handle) {
    TVO_TRY {
        sinkSettings_.callbackW_ = callback;
        sinkSettings_.handleW_ = handle;
        ReOpen();
    }
    TVO_CATCH
}

void Log::SetPrefix(bool on) {
    prefix_ = on;
}

void Log::SetFileLog(const wchar_t* name) {
    TVO_TRY {
        SetFile(name, true);
    }
    TVO_CATCH
}

void Log::SetFile(const wchar_t* name, bool truncate) {
    TVO_TRY {
        // Text written so far belongs to the old file (or to none).
        outStream_->flush();
        if (logFile_->is_open()) logFile_->close();
        logFile_->clear();
        sinkSettings_.logFile_ = nullptr;
        logFileName_ = name != nullptr ? std::wstring(name) : std::wstring();
        ReOpen();
        if (name == nullptr) return;

        // Opened by the bytes of the strict UTF-8 form, whatever the process's locale.
        std::string path;
        TvoToUtf8(logFileName_, path);
        if (truncate) {
            logFile_->open(path, std::ios::out | std::ios::binary | std::ios::trunc);
            logFile_->close();
        }
        // Append mode: the parent and its child logs write to one file without overwriting.
        if (!logFile_->fail()) logFile_->open(path, std::ios::out | std::ios::binary | std::ios::app);
        if (!logFile_->is_open()) {
            logFile_->clear();
            // Later child logs must not fail on this name again.
            logFileName_.clear();
            Logs(TvoStrError, LogSrcGeneral, false)
                << "Tarvo could not open the file : " << name << std::endl;
            TVO_THROW(TvoRetOpenFile);
        }
        sinkSettings_.logFile_ = logFile_.get();
        ReOpen();
    }
    TVO_CATCH
}

std::wostream& Log::SelectStream(TvoStream s) {
    TVO_TRY {
        if (!IsStream(s)) TVO_THROW(TvoRetPosBug);
        // A stream left bad by an earlier failure must not silence the log.
        outStream_->clear();
        sinkSettings_.currentStream_ = s;
        (*streamBuffer_)->currentStream_ = s;
        return *outStream_;
    }
    TVO_CATCH
}

void Log::WritePrefix(std::wostream& os, int stream, bool withLocation, const char* file, int line) {
    TVO_TRY {
        if (!prefix_) return;
        os << std::left;
        // Wide literals: a narrow one is widened through a heap copy on every line.
        if (doMT_) os << L"<" << threadName_ << L">";
        // A width left on the stream pads the tag alone, and unitbuf delivers each insertion on
        // its own, so the joined form needs neither.
        if (!withLocation && os.width() == 0 && !(os.flags() & std::ios_base::unitbuf)) {
            os << kStreamTagsSpaced[stream];
            return;
        }
        os << kStreamTags[stream];
        if (withLocation)
            os << L"<" << std::setw(15) << (file != nullptr ? file : "") << L"::" << std::setw(4) << line
               << L"> ";
        else
            os << L" ";
    }
    TVO_CATCH
}

static void SetNumberFormat(std::wostream& os) {
    os.precision(7);
    os.setf(std::ios::scientific, std::ios::floatfield);
}

std::wostream& Log::Logs(const TvoStream& s, const LogSource&, bool) {
    TVO_TRY {
        std::wostream& os = SelectStream(s);
        WritePrefix(os, s, false, nullptr, 0);
        SetNumberFormat(os);
        return os;
    }
    TVO_CATCH
}

std::wostream& Log::Logs(const TvoStream& s, const LogSource&, const char* file, int line, bool) {
    TVO_TRY {
        std::wostream& os = SelectStream(s);
        WritePrefix(os, s, true, file, line);
        SetNumberFormat(os);
        return os;
    }
    TVO_CATCH
}

std::wostream& Log::GetStream(TvoStream s) {
    TVO_TRY {
        std::wostream& os = SelectStream(s);
        SetNumberFormat(os);
        return os;
    }
    TVO_CATCH
}

namespace {

// The characters of `os << x` for the number text in `text`: padded with the fill to the width on
// the side the adjustment asks for (never internal here) and written at once, as num_put
// writes it.
void PutNumberText(std::wostream& os, const wchar_t* text, std::size_t n) {
    const std::streamsize width = os.width();
    if (width <= static_cast<std::streamsize>(n) || width > static_cast<std::streamsize>(kLogNumberChars)) {
        // A width above the buffer is left to the insertion, which pads the same way.
        os << std::wstring_view(text, n);
        return;
    }
    wchar_t padded[kLogNumberChars];
    const bool left = (os.flags() & std::ios_base::adjustfield) == std::ios_base::left;
    const std::size_t at = LogPadInto(padded, text, n, static_cast<std::size_t>(width), os.fill(), left);
    os << std::wstring_view(padded, at);
}

bool ClassicLocale(const std::wostream& os) {
    return os.getloc() == std::locale::classic();
}

// Widened as the classic ctype does: one to one for digits, signs, point and exponent mark.
void Widen(const char* digits, const char* end, wchar_t* out, std::size_t& length) {
    std::size_t n = 0;
    for (const char* p = digits; p != end; ++p) out[n++] = static_cast<wchar_t>(*p);
    length = n;
}

}  // namespace

bool LogFormatNumber(const std::wostream& os, long long value, wchar_t* out, std::size_t& length) {
    const std::ios_base::fmtflags flags = os.flags();
    const std::ios_base::fmtflags base = flags & std::ios_base::basefield;
    if (base == std::ios_base::oct || base == std::ios_base::hex) return false;
    if ((flags & std::ios_base::showpos) || (flags & std::ios_base::adjustfield) == std::ios_base::internal)
        return false;
    if (!ClassicLocale(os)) return false;
    char digits[kLogNumberChars];
    const std::to_chars_result r = std::to_chars(digits, digits + kLogNumberChars, value);
    if (r.ec != std::errc()) return false;
    Widen(digits, r.ptr, out, length);
    return true;
}

bool LogFormatNumber(const std::wostream& os, double value, wchar_t* out, std::size_t& length) {
    const std::ios_base::fmtflags flags = os.flags();
    const std::ios_base::fmtflags field = flags & std::ios_base::floatfield;
    std::chars_format format;
    if (field == std::ios_base::scientific)
        format = std::chars_format::scientific;
    else if (field == std::ios_base::fixed)
        format = std::chars_format::fixed;
    else
        return false;
    if ((flags & (std::ios_base::showpos | std::ios_base::showpoint | std::ios_base::uppercase)) ||
        (flags & std::ios_base::adjustfield) == std::ios_base::internal)
        return false;
    // The stream's precision rule: a negative one means 6.
    const std::streamsize precision = os.precision() < 0 ? 6 : os.precision();
    if (precision > kMaxNumberPrecision || !std::isfinite(value)) return false;
    if (!ClassicLocale(os)) return false;
    char digits[kLogNumberChars];
    const std::to_chars_result r =
        std::to_chars(digits, digits + kLogNumberChars, value, format, static_cast<int>(precision));
    // Too long for the buffer (large fixed values): the stream writes it.
    if (r.ec != std::errc()) return false;
    Widen(digits, r.ptr, out, length);
    return true;
}

namespace {

template <class T>
bool PutIfFast(std::wostream& os, T value) {
    wchar_t text[kLogNumberChars];
    std::size_t n = 0;
    if (!LogFormatNumber(os, value, text, n)) return false;
    PutNumberText(os, text, n);
    return true;
}

}  // namespace

bool LogPutNumber(std::wostream& os, long long value) {
    return PutIfFast(os, value);
}

bool LogPutNumber(std::wostream& os, double value) {
    return PutIfFast(os, value);
}

std::wostream& LogPutNarrow(std::wostream& os, const char* text) {
    if (text == nullptr) return os << text;
    const std::size_t n = std::strlen(text);
    if (n > kNarrowChars) return os << text;
    wchar_t wide[kNarrowChars];
    for (std::size_t i = 0; i < n; ++i) wide[i] = os.widen(text[i]);
    return os << std::wstring_view(wide, n);
}

std::int64_t Log::Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double Log::Elapsed(int timer) const {
    return static_cast<double>(Now() - timers_[timer]) / 1e9;
}

void Log::RestartTimer(int timer) {
    timers_[timer] = Now();
}

double Log::GetTime(const TvoInfoDb& item) const {
    switch (item) {
        case TvoInfoDbOptTime:
            return Elapsed(0);
        case TvoInfoDbMipTime:
            return Elapsed(2);
        case TvoInfoDbMipBranchCutTime:
            return Elapsed(3);
        case TvoInfoDbSimTime:
            return Elapsed(4);
        case TvoInfoDbSimPrimTime:
            return Elapsed(5);
        case TvoInfoDbSimDualTime:
            return Elapsed(6);
        case TvoInfoDbPreTime:
            return Elapsed(7);
        case TvoInfoDbPostTime:
            return Elapsed(8);
        case TvoInfoDbNetTime:
            return Elapsed(9);
        case TvoInfoDbNetPrimTime:
            return Elapsed(10);
        default:
            return 0.0;
    }
}

}  // namespace tvo

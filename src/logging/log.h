// The library's logging channel.
//
// A Log hands out one wide output stream. Text written to it collects in a buffer of 5000 wide
// characters and is delivered chunk by chunk, through a LogSink, to the host's wide and UTF-8
// callbacks, or to standard output when no callback is set, and to the log file. Console and file
// receive UTF-8 bytes whatever the process's locale.
//
// A Log has no lock and is used by one thread at a time. Several logs (a model's and its
// workers') may deliver at the same moment: the host callbacks can be entered concurrently from
// several threads, and every log holds its own append-mode handle on a shared log file.
#ifndef TVO_LOGGING_LOG_H
#define TVO_LOGGING_LOG_H

#include <cstdint>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>

#include <boost/iostreams/categories.hpp>

#include "tarvo.h"

namespace tvo {

template <class T>
class Param;
template <class T>
class Info;

// The module that writes a message or raises an event.
enum LogSource {
    LogSrcGeneral = 0,
    LogSrcOptimizer = 1,
    LogSrcNodeOptimizer = 2,
    LogSrcPresolve = 3,
    LogSrcPostsolve = 4,
    LogSrcSimplex = 5,
    LogSrcDualSimplex = 7,
    LogSrcNetwork = 8,
    LogSrcPrimNetwork = 9,
    LogSrcMip = 11  // 6 and 10 are raised by no module
};

// One timed part of a solve: its timer, the slot that keeps the item's value at the part's start,
// and the TvoInfoDb time item that the part's end writes.
struct LogTimedPart {
    int timer;
    int base;
    TvoInfoDb item;
};

typedef void (*TvoLogCallback)(TvoStream stream, const char* text, void* handle);
typedef void (*TvoLogCallbackW)(TvoStream stream, const wchar_t* text, void* handle);

// The output device behind a Log's stream: settings plus work buffers. The stream buffer holds a
// copy made at each (re-)opening; copying carries the settings, not the buffers.
class LogSink {
public:
    typedef wchar_t char_type;
    typedef boost::iostreams::sink_tag category;

    LogSink() = default;
    LogSink(const LogSink& other);
    LogSink& operator=(const LogSink& other);

    // Delivers one chunk; always reports all n characters as written and never throws.
    std::streamsize write(const wchar_t* s, std::streamsize n);

    bool doMT_ = false;
    bool console_ = true;
    int logLevel_ = 5;
    std::ofstream* logFile_ = nullptr;  // not owned
    TvoLogCallbackW callbackW_ = nullptr;
    TvoLogCallback callback_ = nullptr;
    void* handleW_ = nullptr;  // never dereferenced
    void* handle_ = nullptr;   // never dereferenced
    std::wstring text_;
    TvoStream currentStream_ = TvoStrAll;
    std::uint64_t utf8Length_ = 0;
    std::string utf8Text_;

private:
    void Deliver(const wchar_t* s, std::size_t n);
    void WriteBytes(const wchar_t* s, std::size_t n, bool toConsole);
};

// Number text for wide streams: `os << LogNumber(x)` writes exactly what `os << x` writes. Under the
// classic locale, with a decimal base (integers) or the fixed or scientific form (doubles), without
// showpos, showpoint, uppercase or internal adjustment and for finite values, the digits come from
// std::to_chars, which prints as printf does in the "C" locale, and go out with the stream's width
// and fill; in every other case the stream formats the number itself.
template <class T>
struct LogNumberText {
    T value;
};
inline LogNumberText<int> LogNumber(int value) {
    return {value};
}
inline LogNumberText<long long> LogNumber(long long value) {
    return {value};
}
inline LogNumberText<double> LogNumber(double value) {
    return {value};
}

// The fast forms; false (nothing written) where the stream must format the value.
bool LogPutNumber(std::wostream& os, long long value);
bool LogPutNumber(std::wostream& os, double value);

// Integers take the long long form, doubles the double one.
template <class T>
std::wostream& operator<<(std::wostream& os, const LogNumberText<T>& number) {
    using Fast = std::conditional_t<std::is_integral_v<T>, long long, double>;
    if (!LogPutNumber(os, static_cast<Fast>(number.value))) os << number.value;
    return os;
}

// `os << text` for a narrow text: the same characters without the heap copy the stream makes.
std::wostream& LogPutNarrow(std::wostream& os, const char* text);

class LogStreamBuffer;

class Log {
public:
    Log();
    // Child log: copies the parent's level, file, console, prefix, multi-thread mode and callbacks.
    Log(const Log& parent);
    Log& operator=(const Log&) = delete;
    ~Log();

    void SetDoMT(bool on);
    void SetConsole(bool on);
    // A null name stops file output. The file is emptied, then written in append mode.
    void SetFileLog(const wchar_t* name);
    void SetLogLevel(int level);
    void SetCallback(TvoLogCallback callback, void* handle);
    void SetCallbackW(TvoLogCallbackW callback, void* handle);
    void SetPrefix(bool on);

    // The console switch and callbacks on a stream buffer of their own, made ready by StageHooks
    // (may fail, changes nothing) and put in place by InstallHooks (cannot fail), for callers that
    // must exchange several settings all or nothing.
    struct StagedHooks {
        LogSink settings;
        std::unique_ptr<LogStreamBuffer> buffer;
        StagedHooks();
        StagedHooks(StagedHooks&&) noexcept;
        ~StagedHooks();
    };
    StagedHooks StageHooks(bool console, TvoLogCallback callback, void* handle, TvoLogCallbackW callbackW,
                           void* handleW) const;
    void InstallHooks(StagedHooks& staged) noexcept;

    int GetLogLevel() const { return logLevel_; }
    bool GetConsole() const { return console_; }
    TvoLogCallback GetCallback() const { return sinkSettings_.callback_; }
    TvoLogCallbackW GetCallbackW() const { return sinkSettings_.callbackW_; }
    void* GetCallbackHandle() const { return sinkSettings_.handle_; }
    void* GetCallbackHandleW() const { return sinkSettings_.handleW_; }

    // Start a message on stream s (0..4) with the line prefix; anything else raises 33.
    std::wostream& Logs(const TvoStream& s, const LogSource& source, bool silent);
    std::wostream& Logs(const TvoStream& s, const LogSource& source, const char* file, int line, bool silent);
    // Select stream s without a prefix, for continuation text and displays.
    std::wostream& GetStream(TvoStream s);

    // Elapsed seconds of the timer behind a time item; 0.0 for items without one.
    double GetTime(const TvoInfoDb& item) const;

    // Optimizer event: keeps the time items of the tables up to date and, unless silent, writes the
    // prefix and the module's text for the event. The caller ends a non-silent line with an empty
    // text and std::endl. Raises 33 for a stream outside 0..4 and, on TvoStrLog, for sources 0, 10
    // and values outside 1..11.
    std::wostream& Logs(const TvoStream& s, const LogSource& source, const TvoWhere& where,
                        const Param<int>& prmInt, const Param<double>& prmDb, Info<long long>& infoInt,
                        Info<double>& infoDb, bool silent);

protected:
    static constexpr int kNumTimers = 11;
    static constexpr int kNumTimeBases = 10;

    std::wostream& SelectStream(TvoStream s);
    void ReOpen();
    // Sets or clears the log file; truncate empties it first (the child opening does not).
    void SetFile(const wchar_t* name, bool truncate);
    static std::int64_t Now();
    double Elapsed(int timer) const;
    void RestartTimer(int timer);

    bool doMT_ = false;
    int logLevel_ = 5;
    bool prefix_ = true;
    std::wstring threadName_;
    bool console_ = true;
    std::unique_ptr<std::ofstream> logFile_;
    LogSink sinkSettings_;
    std::unique_ptr<LogStreamBuffer> streamBuffer_;
    std::unique_ptr<std::wostream> outStream_;
    std::wstring logFileName_;
    std::uint64_t logLineCount_ = 0;
    std::uint64_t mipRootLineCount_ = 0;
    std::uint64_t mipLineCount_ = 0;
    double mipLastValue_;
    std::int64_t timers_[kNumTimers];
    double timeBase_[kNumTimeBases];

    friend class LogPeer;

private:
    // The line prefix of stream number `stream` (0..4), with the caller's source location when
    // asked; nothing when the prefix setting is off.
    void WritePrefix(std::wostream& os, int stream, bool withLocation, const char* file, int line);

    // Open: remember the item's current value and restart the timer. Close: item := elapsed + that value.
    void OpenPart(const LogTimedPart& part, Info<double>& infoDb);
    void ClosePart(const LogTimedPart& part, Info<double>& infoDb);

    // Event formatters, one per raising module; each ignores the events it does not know.
    void LogFuncOptimizer(std::wostream& os, const TvoWhere& where, const Param<int>& prmInt,
                          const Param<double>& prmDb, Info<long long>& infoInt, Info<double>& infoDb,
                          bool silent);
    void LogFuncNodeOptimizer(std::wostream& os, const TvoWhere& where, const Param<int>& prmInt,
                              const Param<double>& prmDb, Info<long long>& infoInt, Info<double>& infoDb,
                              bool silent);
    void LogFuncPresolve(std::wostream& os, const TvoWhere& where, const Param<int>& prmInt,
                         const Param<double>& prmDb, Info<long long>& infoInt, Info<double>& infoDb,
                         bool silent);
    void LogFuncPostsolve(std::wostream& os, const TvoWhere& where, const Param<int>& prmInt,
                          const Param<double>& prmDb, Info<long long>& infoInt, Info<double>& infoDb,
                          bool silent);
    void LogFuncSimplex(std::wostream& os, const TvoWhere& where, const Param<int>& prmInt,
                        const Param<double>& prmDb, Info<long long>& infoInt, Info<double>& infoDb,
                        bool silent);
    void LogFuncDualSimplex(std::wostream& os, const TvoWhere& where, const Param<int>& prmInt,
                            const Param<double>& prmDb, Info<long long>& infoInt, Info<double>& infoDb,
                            bool silent);
    void LogFuncNetwork(std::wostream& os, const TvoWhere& where, const Param<int>& prmInt,
                        const Param<double>& prmDb, Info<long long>& infoInt, Info<double>& infoDb,
                        bool silent);
    void LogFuncPrimNetwork(std::wostream& os, const TvoWhere& where, const Param<int>& prmInt,
                            const Param<double>& prmDb, Info<long long>& infoInt, Info<double>& infoDb,
                            bool silent);

    // The mixed-integer solve: start and end texts, root summaries, status line and progress tables.
    void LogFuncMip(std::wostream& os, const TvoWhere& where, const Param<int>& prmInt,
                    const Param<double>& prmDb, Info<long long>& infoInt, Info<double>& infoDb, bool silent);
    void LogFuncMipWriteTopRoot(std::wostream& os, const TvoWhere& where, const Param<int>& prmInt,
                                const Param<double>& prmDb, Info<long long>& infoInt, Info<double>& infoDb,
                                bool silent);
    void LogFuncMipWriteLogLineRoot(std::wostream& os, const TvoWhere& where, const Param<int>& prmInt,
                                    const Param<double>& prmDb, Info<long long>& infoInt,
                                    Info<double>& infoDb, bool silent);
    void LogFuncMipWriteTop(std::wostream& os, const TvoWhere& where, const Param<int>& prmInt,
                            const Param<double>& prmDb, Info<long long>& infoInt, Info<double>& infoDb,
                            bool silent);
    void LogFuncMipWriteLogLine(std::wostream& os, const TvoWhere& where, const Param<int>& prmInt,
                                const Param<double>& prmDb, Info<long long>& infoInt, Info<double>& infoDb,
                                bool silent);
    // Fields 4 to 9 of a table line, shared by both tables.
    void LogFuncMipWriteLineTail(std::wostream& os, Info<long long>& infoInt, Info<double>& infoDb,
                                 bool root);
    void LogFuncMipProgress(std::wostream& os, const TvoWhere& where, const Param<int>& prmInt,
                            const Param<double>& prmDb, Info<long long>& infoInt, Info<double>& infoDb,
                            bool silent);
    void LogFuncMipRootSummary(std::wostream& os, Info<long long>& infoInt, Info<double>& infoDb);
    void LogFuncMipBranchCutEnd(std::wostream& os, Info<long long>& infoInt);
    void LogFuncMipStatus(std::wostream& os, Info<long long>& infoInt, Info<double>& infoDb);
    // End the current line, then begin the next one with the TvoStrLog prefix.
    void NewLogLine(std::wostream& os);
};

}  // namespace tvo

#endif  // TVO_LOGGING_LOG_H

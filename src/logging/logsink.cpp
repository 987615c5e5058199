#include <cxxabi.h>

#include <cstdio>

#include "logging/log.h"
#include "tools/utf.h"

namespace tvo {

LogSink::LogSink(const LogSink& other)
    : doMT_(other.doMT_),
      console_(other.console_),
      logLevel_(other.logLevel_),
      logFile_(other.logFile_),
      callbackW_(other.callbackW_),
      callback_(other.callback_),
      handleW_(other.handleW_),
      handle_(other.handle_),
      currentStream_(other.currentStream_) {}

LogSink& LogSink::operator=(const LogSink& other) {
    if (this != &other) {
        doMT_ = other.doMT_;
        console_ = other.console_;
        logLevel_ = other.logLevel_;
        logFile_ = other.logFile_;
        callbackW_ = other.callbackW_;
        callback_ = other.callback_;
        handleW_ = other.handleW_;
        handle_ = other.handle_;
        currentStream_ = other.currentStream_;
    }
    return *this;
}

std::streamsize LogSink::write(const wchar_t* s, std::streamsize n) {
    if (n <= 0 || logLevel_ <= 0) return n;
    // A failing destination (refused text, a throwing callback, no memory) drops this chunk only;
    // reporting it as written keeps the stream good for the messages that follow.
    try {
        Deliver(s, static_cast<std::size_t>(n));
    } catch (::abi::__forced_unwind&) {
        throw;
    } catch (...) {
    }
    return n;
}

void LogSink::Deliver(const wchar_t* s, std::size_t n) {
    if (callbackW_ == nullptr && callback_ == nullptr) {
        if (console_) WriteBytes(s, n, true);
    } else {
        if (callbackW_ != nullptr) {
            text_.assign(s, n);
            callbackW_(currentStream_, text_.c_str(), handleW_);
        }
        if (callback_ != nullptr) {
            // The buffer only grows: the callback reads up to the terminator the conversion writes.
            if (utf8Text_.size() < 4 * n + 1) utf8Text_.resize(4 * n + 1);
            TvoToUtf8(s, n, &utf8Text_[0], utf8Length_);
            callback_(currentStream_, utf8Text_.c_str(), handle_);
        }
    }
    if (logFile_ != nullptr) WriteBytes(s, n, false);
}

// Console and file get UTF-8 from our own encoder, so the process's locale cannot lose text.
void LogSink::WriteBytes(const wchar_t* s, std::size_t n, bool toConsole) {
    utf8Text_.clear();
    AppendUtf8Replacing(s, n, utf8Text_);
    if (toConsole) {
        std::fwrite(utf8Text_.data(), 1, utf8Text_.size(), stdout);
    } else {
        logFile_->clear();
        logFile_->write(utf8Text_.data(), static_cast<std::streamsize>(utf8Text_.size()));
        logFile_->flush();
    }
}

}  // namespace tvo

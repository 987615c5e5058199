// The cloud client's HTTP exchange: the refusals before a connection, the request through the
// HTTP client plug-in, the status mapping and the capped reply body.
#include <atomic>
#include <mutex>
#include <new>
#include <ostream>
#include <string>

#include "logging/log.h"
#include "model/cloudhttp.h"
#include "tarvo.h"
#include "tools/exc.h"
#include "tools/excinfo.h"
#include "tools/gzip.h"
#include "tools/utf.h"

namespace tvo {

namespace {

// In milliseconds, so one minute; CloudSetTestTimeoutMs falls back to it for zero or a negative
// value.
constexpr long kDefaultTimeoutMs = 60000;
// The timeout and the reply cap are single values, so atomics suffice. The file name is a string,
// which no reader may copy while it is being assigned, hence the mutex.
std::atomic<long> gTimeoutMs{kDefaultTimeoutMs};
std::atomic<std::size_t> gReplyCap{kCloudReplyCap};
std::mutex gCaMutex;
std::string gTestCaFile;

// Returns a copy made under the lock, so the caller's text stays valid if CloudSetTestCaFile
// replaces the name afterwards.
std::string TestCaFile() {
    const std::lock_guard<std::mutex> lock(gCaMutex);
    return gTestCaFile;
}

// Covers 0x00 to 0x1F and 0x7F. The blank (0x20) is not included, so the address check tests for
// it separately; bytes from 0x80 up pass, so UTF-8 text is not refused here.
bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// Only 200 counts as success. Any status without a case of its own, such as 204 or 500, becomes
// TvoRetHTTPUnkown.
int StatusCode(int status) {
    switch (status) {
        case 200:
            return TvoRetOk;
        case 400:
            return TvoRetHTTP400;
        case 401:
            return TvoRetHTTP401;
        case 403:
            return TvoRetHTTP403;
        case 404:
            return TvoRetHTTP404;
        default:
            return TvoRetHTTPUnkown;
    }
}

}  // namespace

// Never fails on bad text: bytes that are not UTF-8, or that hold a NUL, are converted one at a
// time, with '?' for a NUL and for each byte from 0x80 up. The bytes 'a', 0xFF, 'b' give "a?b".
std::wstring CloudTextForLog(const std::string& bytes) {
    std::wstring wide;
    if (bytes.find('\0') == std::string::npos) {
        try {
            TvoFromUtf8(bytes, wide);
            return wide;
        } catch (const Exc&) {
            // Drops anything a failed conversion may have left, since the loop below appends from
            // the first byte again.
            wide.clear();
        }
    }
    for (const char c : bytes) {
        const unsigned char u = static_cast<unsigned char>(c);
        wide.push_back(u != 0 && u < 0x80 ? static_cast<wchar_t>(u) : L'?');
    }
    return wide;
}

void CloudSetTestCaFile(const std::string& pemFile) {
    const std::lock_guard<std::mutex> lock(gCaMutex);
    gTestCaFile = pemFile;
}

// Takes effect for exchanges constructed afterwards, as the constructor reads the value once for
// its request head.
void CloudSetTestTimeoutMs(long ms) {
    gTimeoutMs = ms > 0 ? ms : kDefaultTimeoutMs;
}

void CloudSetTestReplyCap(std::size_t bytes) {
    gReplyCap = bytes > 0 ? bytes : kCloudReplyCap;
}

// Checks the settings, loads the plug-in, sets the target and opens the request, in that order, so
// a refused key or address never reaches the plug-in. The second letter of the method picks the
// verb for log lines: 'O' for POST, 'U' for PUT, anything else "Get".
CloudExchange::CloudExchange(Log& log, const CloudSettings& settings, const CloudRequestSpec& spec)
    : log_(log),
      logLevel_(settings.logLevel),
      verb_(spec.method[1] == 'O'   ? "Post"
            : spec.method[1] == 'U' ? "Put"
                                    : "Get"),
      http_(nullptr),
      session_(nullptr, nullptr) {
    // Always throws, whether or not the log level lets the line be written, so nothing after a
    // call to it runs.
    auto refuse = [&](const wchar_t* line) {
        if (logLevel_ > 1) log_.Logs(TvoStrError, LogSrcGeneral, false) << line << std::endl;
        TVO_THROW(TvoRetHTTPUnkown);
    };
    // The key goes into the head as it is: a line break would end the field and smuggle the rest.
    for (const char c : settings.key)
        if (IsControl(static_cast<unsigned char>(c)))
            refuse(L"Apikey for cloud server holds a control character and is not sent");
    for (const char c : settings.address)
        if (IsControl(static_cast<unsigned char>(c)) || c == ' ')
            refuse(L"Http address of cloud server holds a blank or a control character");

    std::string why;
    http_ = CloudHttpPlugin(why);
    if (http_ == nullptr) {
        // Without its HTTP client the service cannot be reached: a connection failure.
        log_.Logs(TvoStrError, LogSrcGeneral, false)
            << verb_ << L" Http failed: " << CloudTextForLog(why) << std::endl;
        TVO_THROW(TvoRetHTTPUnkown);
    }
    // The session is tied to the plug-in's own destroy function. If a later step of this
    // constructor throws, the member is still destroyed, although the destructor of CloudExchange
    // does not run.
    session_ = Session(http_->create(), http_->destroy);
    if (!session_) throw std::bad_alloc();

    // Neither text holds a NUL: both passed the control-character checks.
    const int target = http_->setTarget(session_.get(), settings.address.c_str(), settings.useHttps ? 1 : 0);
    switch (target) {
        case TVO_HTTP_OK:
            break;
        case TVO_HTTP_INVALID:
            refuse(L"Http address of cloud server is not a valid address");
            break;
        case TVO_HTTP_PLAIN_REMOTE:
            refuse(
                L"Refusing to send the API key without TLS to a host that is not local; use an https "
                L"address");
            break;
        default: {
            const int code = Result(target);
            TVO_THROW(code);
        }
    }
    const std::string host = http_->host(session_.get());
    const unsigned port = http_->port(session_.get());
    if (logLevel_ > 1)
        log_.Logs(TvoStrInfo, LogSrcGeneral, false) << L"Host server contacted at : " << CloudTextForLog(host)
                                                    << L" using port : " << port << std::endl;

    // Kept in a local because the request head holds only a pointer to its characters; a temporary
    // would be gone before open reads it.
    const std::string caFile = TestCaFile();
    const TvoHttpRequestHead head = {spec.method,       spec.path.c_str(), settings.key.c_str(),
                                     spec.gzip ? 1 : 0, gTimeoutMs.load(), caFile.c_str()};
    // A TLS set-up that fails (no usable authorities) is a network failure like any other.
    const int code = Result(http_->open(session_.get(), &head));
    if (code != TvoRetOk) TVO_THROW(code);
}

CloudExchange::~CloudExchange() = default;

// Turns a plug-in result into a return code. Running out of memory throws instead, and any other
// failure is logged at every log level, then returned for the caller to raise.
int CloudExchange::Result(int result) {
    if (result == TVO_HTTP_OK) return TvoRetOk;
    if (result == TVO_HTTP_NO_MEMORY) throw std::bad_alloc();
    const std::string kind = http_->failureKind(session_.get());
    const std::string text = http_->failureText(session_.get());
    // Only what the network library says goes into the line: the head, and with it the key, is
    // never part of its failures.
    log_.Logs(TvoStrError, LogSrcGeneral, false)
        << verb_ << L" Http failed " << CloudTextForLog(kind) << (kind.empty() ? L": " : L" : ")
        << CloudTextForLog(text) << std::endl;
    return result == TVO_HTTP_TIMEOUT ? TvoRetHTTPTimeout : TvoRetHTTPUnkown;
}

// Returns a code for both kinds of failure: no usable answer from the network, or an answer whose
// status is not 200. The reply body is left unread; ReadBody fetches it after a successful call.
int CloudExchange::Exchange(const std::string& body) {
    int status = 0;
    const int failure = Result(http_->exchange(session_.get(), body.data(), body.size(), &status));
    if (failure != TvoRetOk) return failure;
    const int code = StatusCode(status);
    if (code == TvoRetOk && logLevel_ > 8)
        log_.Logs(TvoStrInfo, LogSrcGeneral, false)
            << L"Response : " << status << L" " << CloudTextForLog(http_->reason(session_.get()))
            << std::endl;
    return code;
}

// A missing field gives an empty text, which ReadCloudReply then rejects because it does not name
// JSON.
std::string CloudExchange::ContentType() const {
    const char* type = http_->field(session_.get(), "Content-Type");
    return type != nullptr ? type : "";
}

// Reads the body of the reply that Exchange obtained. The cap is applied to the announced length,
// to the bytes as they arrive and to the decompressed text.
std::string CloudExchange::ReadBody() {
    auto refuse = [&](const wchar_t* line) {
        if (logLevel_ > 1) log_.Logs(TvoStrError, LogSrcGeneral, false) << line << std::endl;
        TVO_THROW(TvoRetHTTPUnkown);
    };
    bool gzip = false;
    if (const char* field = http_->field(session_.get(), "Content-Encoding")) {
        const std::string encoding = field;
        // A substring test, so "x-gzip" counts as well; with any other encoding the bytes are
        // returned as received.
        gzip = encoding.find("gzip") != std::string::npos;
        if (logLevel_ > 8)
            log_.Logs(TvoStrInfo, LogSrcGeneral, false)
                << L"Response Content-Encoding = " << CloudTextForLog(encoding) << std::endl;
    }
    // Loaded once, so every check of this reply uses the same limit even if CloudSetTestReplyCap
    // runs meanwhile.
    const std::size_t cap = gReplyCap.load();
    long long announced = 0;
    const bool lengthKnown = http_->contentLength(session_.get(), &announced) != 0;
    // Refuses an oversized reply before any of it is read. A length equal to the cap is still
    // accepted.
    if (lengthKnown && (announced < 0 || static_cast<unsigned long long>(announced) > cap))
        refuse(L"Response body is larger than the client accepts");

    std::string raw;
    char buffer[8192];
    for (;;) {
        std::size_t got = 0;
        const int failure = Result(http_->read(session_.get(), buffer, sizeof buffer, &got));
        if (failure != TvoRetOk) TVO_THROW(failure);
        if (got == 0) break;
        // Tested before appending, so raw never grows past the cap. With a cap of 10000, a full
        // first block of 8192 bytes is kept and a second one is refused, as 16384 exceeds it.
        if (raw.size() + got > cap) refuse(L"Response body is larger than the client accepts");
        raw.append(buffer, got);
    }
    // Compares the bytes as received, before decompression. A shortfall means the reply was cut
    // off and must not be parsed as if complete.
    if (lengthKnown && raw.size() != static_cast<unsigned long long>(announced))
        refuse(L"Response body ended before its announced length");
    if (!gzip) return raw;
    std::string plain;
    try {
        // The cap is passed on because a small compressed body can expand to far more than was
        // received.
        GzipDecompressString(raw, plain, cap);
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base class, so that running out of memory is not
        // reported as a bad reply.
        throw;
    } catch (const std::exception&) {
        refuse(L"Response body is not gzip data within the size the client accepts");
    }
    return plain;
}

}  // namespace tvo

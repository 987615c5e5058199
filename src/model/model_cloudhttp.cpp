// The cloud client's HTTP exchange over Poco: connection set-up with its refusals, the request,
// the status mapping and the capped reply body.
#include <Poco/Exception.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/IPAddress.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SSLException.h>
#include <Poco/Net/SSLManager.h>
#include <Poco/Timespan.h>
#include <Poco/URI.h>

#include <algorithm>
#include <atomic>
#include <cctype>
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

constexpr long kDefaultTimeoutMs = 60000;
std::atomic<long> gTimeoutMs{kDefaultTimeoutMs};
std::atomic<std::size_t> gReplyCap{kCloudReplyCap};
std::mutex gCaMutex;
std::string gTestCaFile;

std::string TestCaFile() {
    const std::lock_guard<std::mutex> lock(gCaMutex);
    return gTestCaFile;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const std::size_t n = std::char_traits<char>::length(prefix);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

bool IsLoopbackHost(const std::string& host) {
    std::string lower(host);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "localhost") return true;
    Poco::Net::IPAddress ip;
    return Poco::Net::IPAddress::tryParse(host, ip) && ip.isLoopback();
}

// The kind of a failure of the HTTP client, most specific first; empty for a kind outside the
// network library's own.
const char* FailureKind(const Poco::Exception& e) {
    using namespace Poco::Net;
    if (dynamic_cast<const InvalidAddressException*>(&e)) return "InvalidAddressException";
    if (dynamic_cast<const InvalidSocketException*>(&e)) return "InvalidSocketException";
    if (dynamic_cast<const ServiceNotFoundException*>(&e)) return "ServiceNotFoundException";
    if (dynamic_cast<const ConnectionAbortedException*>(&e)) return "ConnectionAbortedException";
    if (dynamic_cast<const ConnectionResetException*>(&e)) return "ConnectionResetException";
    if (dynamic_cast<const ConnectionRefusedException*>(&e)) return "ConnectionRefusedException";
    if (dynamic_cast<const HostNotFoundException*>(&e)) return "HostNotFoundException";
    if (dynamic_cast<const NoAddressFoundException*>(&e)) return "NoAddressFoundException";
    if (dynamic_cast<const InterfaceNotFoundException*>(&e)) return "InterfaceNotFoundException";
    if (dynamic_cast<const NoMessageException*>(&e)) return "NoMessageException";
    if (dynamic_cast<const MultipartException*>(&e)) return "MultipartException";
    if (dynamic_cast<const MessageException*>(&e)) return "MessageException";
    if (dynamic_cast<const NotAuthenticatedException*>(&e)) return "NotAuthenticatedException";
    if (dynamic_cast<const UnsupportedRedirectException*>(&e)) return "UnsupportedRedirectException";
    if (dynamic_cast<const HTMLFormException*>(&e)) return "HTMLFormException";
    if (dynamic_cast<const WebSocketException*>(&e)) return "WebSocketException";
    if (dynamic_cast<const DNSException*>(&e)) return "DNSException";
    if (dynamic_cast<const HTTPException*>(&e)) return "HTTPException";
    if (dynamic_cast<const CertificateValidationException*>(&e)) return "CertificateValidationException";
    if (dynamic_cast<const SSLException*>(&e)) return "SSLException";
    if (dynamic_cast<const NetException*>(&e)) return "NetException";
    return "";
}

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

// A context per call: the system's authorities (and the test's), chain and host name checked
// even for a loopback host, nothing older than TLS 1.2.
Poco::Net::Context::Ptr ClientContext() {
    static std::once_flag once;
    std::call_once(once, [] { Poco::Net::initializeSSL(); });
    Poco::Net::Context::Params params;
    params.caLocation = TestCaFile();
    params.loadDefaultCAs = true;
    params.verificationMode = Poco::Net::Context::VERIFY_STRICT;
    Poco::Net::Context::Ptr context = new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, params);
    context->requireMinimumProtocol(Poco::Net::Context::PROTO_TLSV1_2);
    context->enableExtendedCertificateVerification(true);
    return context;
}

}  // namespace

std::wstring CloudTextForLog(const std::string& bytes) {
    std::wstring wide;
    if (bytes.find('\0') == std::string::npos) {
        try {
            TvoFromUtf8(bytes, wide);
            return wide;
        } catch (const Exc&) {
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

void CloudSetTestTimeoutMs(long ms) {
    gTimeoutMs = ms > 0 ? ms : kDefaultTimeoutMs;
}

void CloudSetTestReplyCap(std::size_t bytes) {
    gReplyCap = bytes > 0 ? bytes : kCloudReplyCap;
}

CloudExchange::CloudExchange(Log& log, const CloudSettings& settings, const CloudRequestSpec& spec)
    : log_(log),
      logLevel_(settings.logLevel),
      verb_(spec.method[1] == 'O'   ? "Post"
            : spec.method[1] == 'U' ? "Put"
                                    : "Get"),
      reply_(nullptr) {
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

    const bool https = StartsWithNoCase(settings.address, "https://");
    const bool http = StartsWithNoCase(settings.address, "http://");
    std::string address = settings.address;
    if (!https && !http) address = "http://" + address;
    std::string host;
    unsigned short port = 0;
    try {
        const Poco::URI uri(address);
        host = uri.getHost();
        port = uri.getSpecifiedPort();
    } catch (const Poco::Exception&) {
        refuse(L"Http address of cloud server is not a valid address");
    }
    if (host.empty()) refuse(L"Http address of cloud server is not a valid address");
    const bool tls = https || settings.useHttps;
    if (port == 0) port = tls ? 443 : 80;
    if (!tls && !IsLoopbackHost(host))
        refuse(L"Refusing to send the API key without TLS to a host that is not local; use an https address");

    if (logLevel_ > 1)
        log_.Logs(TvoStrInfo, LogSrcGeneral, false) << L"Host server contacted at : " << CloudTextForLog(host)
                                                    << L" using port : " << port << std::endl;

    try {
        if (tls)
            session_.reset(new Poco::Net::HTTPSClientSession(host, port, ClientContext()));
        else
            session_.reset(new Poco::Net::HTTPClientSession(host, port));
    } catch (const Poco::Exception& e) {
        // A TLS set-up that fails (no usable authorities) is a network failure like any other.
        TVO_THROW(NetFailure(e));
    }
    session_->setKeepAlive(false);
    session_->setTimeout(Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(gTimeoutMs.load()) * 1000));

    request_.reset(new Poco::Net::HTTPRequest(spec.method, spec.path, Poco::Net::HTTPMessage::HTTP_1_1));
    // The port goes into "Host" unless it is the scheme's default; an IPv6 literal in brackets.
    std::string hostField = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    if (port != (tls ? 443 : 80)) hostField += ":" + std::to_string(port);
    request_->setHost(hostField);
    request_->setContentType("application/json");
    if (spec.gzip) {
        request_->set("Accept-Encoding", "gzip");
        request_->set("Content-Encoding", "gzip");
    }
    request_->set("Authorization", "ApiKey " + settings.key);
    request_->setKeepAlive(false);
    response_.reset(new Poco::Net::HTTPResponse);
}

CloudExchange::~CloudExchange() = default;

int CloudExchange::NetFailure(const Poco::Exception& e) {
    const std::string kind = FailureKind(e);
    const std::string text = e.displayText();
    // Only what the network library says goes into the line: the head, and with it the key, is
    // never part of its failures.
    log_.Logs(TvoStrError, LogSrcGeneral, false)
        << verb_ << L" Http failed " << CloudTextForLog(kind) << (kind.empty() ? L": " : L" : ")
        << CloudTextForLog(text) << std::endl;
    return text.find("Timeout") != std::string::npos ? TvoRetHTTPTimeout : TvoRetHTTPUnkown;
}

int CloudExchange::Exchange(const std::string& body) {
    int status = 0;
    try {
        request_->setContentLength(static_cast<std::streamsize>(body.size()));
        std::ostream& out = session_->sendRequest(*request_);
        out.exceptions(std::ios::badbit);
        out.write(body.data(), static_cast<std::streamsize>(body.size()));
        out.flush();
        std::istream& in = session_->receiveResponse(*response_);
        in.exceptions(std::ios::badbit);
        reply_ = &in;
        status = response_->getStatus();
    } catch (const Poco::Exception& e) {
        return NetFailure(e);
    } catch (const std::ios_base::failure&) {
        // A stream that failed without the network library's own exception: the connection broke.
        return NetFailure(Poco::IOException("the connection failed while the request was sent"));
    }
    const int code = StatusCode(status);
    if (code == TvoRetOk && logLevel_ > 8)
        log_.Logs(TvoStrInfo, LogSrcGeneral, false)
            << L"Response : " << status << L" " << CloudTextForLog(response_->getReason()) << std::endl;
    return code;
}

std::string CloudExchange::ContentType() const {
    return response_->getContentType();
}

std::string CloudExchange::ReadBody() {
    auto refuse = [&](const wchar_t* line) {
        if (logLevel_ > 1) log_.Logs(TvoStrError, LogSrcGeneral, false) << line << std::endl;
        TVO_THROW(TvoRetHTTPUnkown);
    };
    bool gzip = false;
    if (response_->has("Content-Encoding")) {
        const std::string& encoding = response_->get("Content-Encoding");
        gzip = encoding.find("gzip") != std::string::npos;
        if (logLevel_ > 8)
            log_.Logs(TvoStrInfo, LogSrcGeneral, false)
                << L"Response Content-Encoding = " << CloudTextForLog(encoding) << std::endl;
    }
    const std::size_t cap = gReplyCap.load();
    const bool lengthKnown = response_->hasContentLength();
    const std::streamsize announced = lengthKnown ? response_->getContentLength64() : 0;
    if (lengthKnown && (announced < 0 || static_cast<unsigned long long>(announced) > cap))
        refuse(L"Response body is larger than the client accepts");

    std::string raw;
    try {
        char buffer[8192];
        while (*reply_) {
            reply_->read(buffer, sizeof buffer);
            const std::streamsize got = reply_->gcount();
            if (got <= 0) break;
            if (raw.size() + static_cast<std::size_t>(got) > cap)
                refuse(L"Response body is larger than the client accepts");
            raw.append(buffer, static_cast<std::size_t>(got));
        }
    } catch (const Poco::Exception& e) {
        TVO_THROW(NetFailure(e));
    } catch (const std::ios_base::failure&) {
        TVO_THROW(NetFailure(Poco::IOException("the connection failed while the response was read")));
    }
    if (lengthKnown && raw.size() != static_cast<std::size_t>(announced))
        refuse(L"Response body ended before its announced length");
    if (!gzip) return raw;
    std::string plain;
    try {
        GzipDecompressString(raw, plain, cap);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        refuse(L"Response body is not gzip data within the size the client accepts");
    }
    return plain;
}

}  // namespace tvo

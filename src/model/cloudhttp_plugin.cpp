// The HTTP(S) client plug-in over Poco: target parsing with the refusal of plain HTTP to a remote
// host, TLS set-up, one request and its reply. Built as its own shared object; the library reaches
// it through the table of model/cloudhttp_plugin.h only.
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

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <istream>
#include <memory>
#include <mutex>
#include <new>
#include <ostream>
#include <string>
#include <thread>

#include "model/cloudhttp_plugin.h"

namespace {

using Clock = std::chrono::steady_clock;

// A client session that connects when asked, before the request goes out, so that the
// connection is known before the exchange can block on it.
class Connectable {
public:
    virtual ~Connectable() = default;
    virtual void Connect() = 0;
};

template <class Session>
class ConnectingSession : public Session, public Connectable {
public:
    using Session::Session;
    void Connect() override { this->reconnect(); }
};

// Bounds the whole exchange rather than each wait for data: at the deadline it shuts the
// connection down, so a read or write that is blocked, or comes later, ends at once, and the
// session reports a time-out. A server sending a byte now and then cannot stretch the exchange.
class Watchdog {
public:
    Watchdog(int socket, Clock::time_point deadline)
        : thread_([this, socket, deadline] { Run(socket, deadline); }) {}
    ~Watchdog() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    bool Fired() const { return fired_; }

private:
    void Run(int socket, Clock::time_point deadline) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wake_.wait_until(lock, deadline, [this] { return done_; })) return;
        fired_ = true;
        // The descriptor stays open (the session closes it after this thread has ended).
        ::shutdown(socket, SHUT_RDWR);
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

}  // namespace

struct TvoHttpSession {
    std::string host;
    unsigned short port = 0;
    bool tls = false;
    Clock::time_point deadline;
    std::unique_ptr<Poco::Net::HTTPClientSession> session;
    Connectable* connectable = nullptr;  // the session, as the one that connects
    // Ends before the session closes the connection it watches.
    std::unique_ptr<Watchdog> watchdog;
    std::unique_ptr<Poco::Net::HTTPRequest> request;
    std::unique_ptr<Poco::Net::HTTPResponse> response;
    std::istream* reply = nullptr;
    std::string failureKind;
    std::string failureText;
};

namespace {

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const std::size_t n = std::char_traits<char>::length(prefix);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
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

// Records a failure of the HTTP client; a time-out is told apart by the library's own text.
int Failed(TvoHttpSession* s, const Poco::Exception& e) {
    // Whatever broke once the deadline had passed broke because of it.
    if (s->watchdog && s->watchdog->Fired() && dynamic_cast<const Poco::TimeoutException*>(&e) == nullptr)
        return Failed(s, Poco::TimeoutException());
    s->failureKind = FailureKind(e);
    s->failureText = e.displayText();
    return s->failureText.find("Timeout") != std::string::npos ? TVO_HTTP_TIMEOUT : TVO_HTTP_FAILED;
}

// Runs body and turns whatever it raises into a result: nothing crosses the C boundary.
template <class Body>
int Guarded(TvoHttpSession* s, Body&& body, const char* streamFailure) {
    try {
        try {
            return body();
        } catch (const Poco::Exception& e) {
            return Failed(s, e);
        } catch (const std::ios_base::failure&) {
            // A stream that failed without the network library's own exception: the connection broke.
            return Failed(s, Poco::IOException(streamFailure));
        } catch (const std::bad_alloc&) {
            return TVO_HTTP_NO_MEMORY;
        } catch (const std::exception& e) {
            return Failed(s, Poco::Exception(e.what()));
        } catch (...) {
            return Failed(s, Poco::Exception("unknown failure in the HTTP client"));
        }
    } catch (...) {
        // Recording the failure itself ran out of memory.
        return TVO_HTTP_NO_MEMORY;
    }
}

// A context per call: the system's authorities (and the test's), chain and host name checked
// even for a loopback host, nothing older than TLS 1.2.
Poco::Net::Context::Ptr ClientContext(const char* caFile) {
    static std::once_flag once;
    std::call_once(once, [] { Poco::Net::initializeSSL(); });
    Poco::Net::Context::Params params;
    params.caLocation = caFile;
    params.loadDefaultCAs = true;
    params.verificationMode = Poco::Net::Context::VERIFY_STRICT;
    Poco::Net::Context::Ptr context = new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, params);
    context->requireMinimumProtocol(Poco::Net::Context::PROTO_TLSV1_2);
    context->enableExtendedCertificateVerification(true);
    return context;
}

TvoHttpSession* Create() {
    return new (std::nothrow) TvoHttpSession;
}

void Destroy(TvoHttpSession* s) {
    try {
        delete s;
    } catch (...) {
        // Closing the socket does not raise; nothing may leave the plug-in if it did.
    }
}

int SetTarget(TvoHttpSession* s, const char* address, int useHttps) {
    return Guarded(
        s,
        [&] {
            const std::string given(address);
            const bool https = StartsWithNoCase(given, "https://");
            const bool http = StartsWithNoCase(given, "http://");
            std::string host;
            unsigned short port = 0;
            try {
                const Poco::URI uri(https || http ? given : "http://" + given);
                host = uri.getHost();
                port = uri.getSpecifiedPort();
            } catch (const Poco::Exception&) {
                return TVO_HTTP_INVALID;
            }
            if (host.empty()) return TVO_HTTP_INVALID;
            s->tls = https || useHttps != 0;
            if (!s->tls && !IsLoopbackHost(host)) return TVO_HTTP_PLAIN_REMOTE;
            s->host = host;
            s->port = port != 0 ? port : s->tls ? 443 : 80;
            return TVO_HTTP_OK;
        },
        "");
}

const char* Host(const TvoHttpSession* s) {
    return s->host.c_str();
}

unsigned Port(const TvoHttpSession* s) {
    return s->port;
}

int Open(TvoHttpSession* s, const TvoHttpRequestHead* head) {
    return Guarded(
        s,
        [&] {
            s->deadline = Clock::now() + std::chrono::milliseconds(head->timeoutMs);
            if (s->tls) {
                auto* session = new ConnectingSession<Poco::Net::HTTPSClientSession>(
                    s->host, s->port, ClientContext(head->caFile));
                s->session.reset(session);
                s->connectable = session;
            } else {
                auto* session = new ConnectingSession<Poco::Net::HTTPClientSession>(s->host, s->port);
                s->session.reset(session);
                s->connectable = session;
            }
            s->session->setKeepAlive(false);

            s->request.reset(
                new Poco::Net::HTTPRequest(head->method, head->path, Poco::Net::HTTPMessage::HTTP_1_1));
            // The port goes into "Host" unless it is the scheme's default; an IPv6 literal in brackets.
            std::string hostField = s->host.find(':') != std::string::npos ? "[" + s->host + "]" : s->host;
            if (s->port != (s->tls ? 443 : 80)) hostField += ":" + std::to_string(s->port);
            s->request->setHost(hostField);
            s->request->setContentType("application/json");
            if (head->gzip) {
                s->request->set("Accept-Encoding", "gzip");
                s->request->set("Content-Encoding", "gzip");
            }
            s->request->set("Authorization", std::string("ApiKey ") + head->key);
            s->request->setKeepAlive(false);
            s->response.reset(new Poco::Net::HTTPResponse);
            return TVO_HTTP_OK;
        },
        "");
}

int Exchange(TvoHttpSession* s, const char* body, size_t size, int* status) {
    return Guarded(
        s,
        [&] {
            // Connecting (and the TLS handshake) waits at most what is left of the time each step;
            // from then on the watchdog holds the exchange to its deadline.
            const auto left =
                std::chrono::duration_cast<std::chrono::microseconds>(s->deadline - Clock::now());
            if (left.count() <= 0) throw Poco::TimeoutException();
            s->session->setTimeout(Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(left.count())));
            s->connectable->Connect();
            s->watchdog.reset(new Watchdog(s->session->socket().impl()->sockfd(), s->deadline));
            s->request->setContentLength(static_cast<std::streamsize>(size));
            std::ostream& out = s->session->sendRequest(*s->request);
            out.exceptions(std::ios::badbit);
            out.write(body, static_cast<std::streamsize>(size));
            out.flush();
            std::istream& in = s->session->receiveResponse(*s->response);
            if (s->watchdog->Fired()) throw Poco::TimeoutException();
            in.exceptions(std::ios::badbit);
            s->reply = &in;
            *status = s->response->getStatus();
            return TVO_HTTP_OK;
        },
        "the connection failed while the request was sent");
}

const char* Reason(const TvoHttpSession* s) {
    return s->response->getReason().c_str();
}

const char* Field(const TvoHttpSession* s, const char* name) {
    try {
        if (!s->response->has(name)) return nullptr;
        // The head's own storage: valid until the session's next call.
        return s->response->get(name).c_str();
    } catch (...) {
        return nullptr;
    }
}

int ContentLength(const TvoHttpSession* s, long long* length) {
    if (!s->response->hasContentLength()) return 0;
    *length = s->response->getContentLength64();
    return 1;
}

int Read(TvoHttpSession* s, char* buffer, size_t capacity, size_t* got) {
    *got = 0;
    return Guarded(
        s,
        [&] {
            if (s->reply == nullptr || !*s->reply) return TVO_HTTP_OK;
            s->reply->read(buffer, static_cast<std::streamsize>(capacity));
            // A reply cut short by the deadline is no reply.
            if (s->watchdog && s->watchdog->Fired()) throw Poco::TimeoutException();
            const std::streamsize n = s->reply->gcount();
            if (n > 0) *got = static_cast<size_t>(n);
            return TVO_HTTP_OK;
        },
        "the connection failed while the response was read");
}

const char* FailureKindText(const TvoHttpSession* s) {
    return s->failureKind.c_str();
}

const char* FailureText(const TvoHttpSession* s) {
    return s->failureText.c_str();
}

const TvoHttpPluginApi kApi = {
    TVO_HTTP_PLUGIN_ABI,
    sizeof(TvoHttpPluginApi),
    Create,
    Destroy,
    SetTarget,
    Host,
    Port,
    Open,
    Exchange,
    Reason,
    Field,
    ContentLength,
    Read,
    FailureKindText,
    FailureText,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const TvoHttpPluginApi* TvoHttpPluginEntry(unsigned abi) {
    return abi == TVO_HTTP_PLUGIN_ABI ? &kApi : nullptr;
}

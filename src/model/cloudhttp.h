// The HTTP exchange of the cloud client: one request to the configured service per operation.
//
// The API key travels in the request head, so a request goes out only inside TLS (certificate
// chain and host name checked) or to the local machine; every other address is refused before a
// connection is made. Bodies are framed by "Content-Length" only. A reply is capped at
// kCloudReplyCap bytes raw and again decompressed, and whatever goes wrong on the wire or in the
// reply is a network error (48, 49 for a time-out), never an internal one.
//
// The wire work runs in the HTTP client plug-in (model/cloudhttp_plugin.h), loaded on the first
// exchange: a process that never uses the remote service never loads the HTTP and TLS stack. A
// plug-in that is missing or of another revision fails the exchange as a connection failure does.
#ifndef TVO_MODEL_CLOUDHTTP_H
#define TVO_MODEL_CLOUDHTTP_H

#include <cstddef>
#include <memory>
#include <string>

#include "model/cloudhttp_plugin.h"

namespace tvo {

class Log;

// Largest reply body accepted, raw and decompressed: 1 GiB.
constexpr std::size_t kCloudReplyCap = std::size_t(1) << 30;

// What an operation asks of the exchange.
struct CloudRequestSpec {
    const char* method;  // "POST", "PUT" or "GET"
    std::string path;    // origin-form target, "/api/..."
    bool gzip;           // gzip request body and accept a gzip reply
};

// The settings the exchange reads from the model.
struct CloudSettings {
    const std::string& address;
    const std::string& key;
    bool useHttps;  // TLS also for an address without the "https" scheme
    int logLevel;
};

// One request and its reply: the constructor checks the settings and prepares the connection
// (48 with an error line for an address or key it refuses), Exchange sends and receives the head,
// ReadBody takes the reply body.
class CloudExchange {
public:
    CloudExchange(Log& log, const CloudSettings& settings, const CloudRequestSpec& spec);
    ~CloudExchange();
    CloudExchange(const CloudExchange&) = delete;
    CloudExchange& operator=(const CloudExchange&) = delete;

    // Sends the head and body, receives the head of the reply: 0 for status 200, else the
    // status's code or that of the network failure, after its error line. Never raises for either.
    int Exchange(const std::string& body);
    // The reply's content type, empty when it has none.
    std::string ContentType() const;
    // The whole reply body, decoded when the reply says gzip, with the transport detail lines;
    // raises 48 (49 for a time-out) for a reply over the cap, cut short or not gzip as announced.
    std::string ReadBody();

private:
    // The code of a plug-in call's result; a failure after its error line, out of memory raised.
    int Result(int result);

    Log& log_;
    int logLevel_;
    const char* verb_;  // "Post", "Put" or "Get", the first word of failure lines
    typedef std::unique_ptr<TvoHttpSession, void (*)(TvoHttpSession*)> Session;

    const TvoHttpPluginApi* http_;
    Session session_;
};

// The HTTP client plug-in's table, opened from the directory of the library itself on the first
// call; null with the reason in why when it cannot be found, loaded or is of another revision.
const TvoHttpPluginApi* CloudHttpPlugin(std::string& why);

// Bytes from the wire as log text: UTF-8 converted, any other byte outside ASCII shown as '?'.
std::wstring CloudTextForLog(const std::string& bytes);

// Test-only hooks: an extra trusted certificate authority (a PEM file; empty for none), the
// time-out of connecting and of each wait for data (60 s; 0 restores it) and the reply cap
// (kCloudReplyCap; 0 restores it).
void CloudSetTestCaFile(const std::string& pemFile);
void CloudSetTestTimeoutMs(long ms);
void CloudSetTestReplyCap(std::size_t bytes);
// Test-only: the plug-in's file name in the library's directory (empty restores the usual one).
void CloudSetTestPluginFile(const std::string& fileName);

}  // namespace tvo

#endif  // TVO_MODEL_CLOUDHTTP_H

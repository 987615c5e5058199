// A fake remote optimization service for the cloud client's tests: a raw socket server on
// 127.0.0.1 with an ephemeral port, plain or TLS, that records the exact bytes of every request
// and answers each connection with the next canned reply.
#ifndef TVO_TESTS_MODEL_CLOUD_FAKESERVICE_H
#define TVO_TESTS_MODEL_CLOUD_FAKESERVICE_H

#include <Poco/Exception.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/SecureServerSocket.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Timespan.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tvo {
namespace cloudtest {

// A reply with its head: status, content type (none when empty), extra header lines, the body,
// and a "Content-Length" of announced bytes (the body's size when -1, no field when -2: the body
// then ends with the connection).
inline std::string HttpReply(int status, const std::string& body,
                             const std::string& contentType = "application/json; charset=utf-8",
                             const std::string& extraHeaders = "", long long announced = -1) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Status") + "\r\n";
    if (!contentType.empty()) head += "Content-Type: " + contentType + "\r\n";
    head += extraHeaders;
    if (announced != -2)
        head += "Content-Length: " +
                std::to_string(announced == -1 ? static_cast<long long>(body.size()) : announced) + "\r\n";
    head += "Connection: close\r\n\r\n";
    return head + body;
}

// The reply that never comes: the connection stays open and silent.
const char* const kSilentReply = "\x01silent";
// A reply that starts with this marker is sent one byte every 50 ms after it.
const char* const kDribbleMark = "\x01dribble";

class FakeService {
public:
    // Plain HTTP.
    FakeService() : server_(new Poco::Net::ServerSocket(Poco::Net::SocketAddress("127.0.0.1", 0))) {
        Start();
    }
    // TLS with the certificate and key (PEM files) given.
    FakeService(const std::string& certFile, const std::string& keyFile) {
        Poco::Net::Context::Ptr context = new Poco::Net::Context(
            Poco::Net::Context::TLS_SERVER_USE, keyFile, certFile, "", Poco::Net::Context::VERIFY_NONE);
        server_.reset(
            new Poco::Net::SecureServerSocket(Poco::Net::SocketAddress("127.0.0.1", 0), 64, context));
        Start();
    }
    ~FakeService() {
        stop_ = true;
        thread_.join();
    }

    void Reply(const std::string& raw) {
        const std::lock_guard<std::mutex> lock(mutex_);
        replies_.push_back(raw);
    }
    unsigned short Port() const { return server_->address().port(); }
    std::string Address() const { return "127.0.0.1:" + std::to_string(Port()); }
    // The bytes received on each connection that sent a whole request head.
    std::vector<std::string> Requests() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    int Connections() const { return connections_; }

private:
    void Start() {
        thread_ = std::thread([this] { Loop(); });
    }

    void Loop() {
        while (!stop_) {
            if (!server_->poll(Poco::Timespan(0, 20000), Poco::Net::Socket::SELECT_READ)) continue;
            try {
                Poco::Net::StreamSocket peer = server_->acceptConnection();
                ++connections_;
                Serve(peer);
            } catch (const Poco::Exception&) {
                // A client that gave up the TLS handshake: nothing was received.
            }
        }
    }

    void Serve(Poco::Net::StreamSocket& peer) {
        peer.setReceiveTimeout(Poco::Timespan(5, 0));
        std::string in;
        char buf[8192];
        std::size_t headEnd = std::string::npos;
        while ((headEnd = in.find("\r\n\r\n")) == std::string::npos) {
            const int n = peer.receiveBytes(buf, sizeof buf);
            if (n <= 0) return;
            in.append(buf, static_cast<std::size_t>(n));
        }
        const std::size_t length = ContentLength(in.substr(0, headEnd));
        while (in.size() < headEnd + 4 + length) {
            const int n = peer.receiveBytes(buf, sizeof buf);
            if (n <= 0) break;
            in.append(buf, static_cast<std::size_t>(n));
        }
        std::string reply;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(in);
            if (!replies_.empty()) {
                reply = replies_.front();
                replies_.pop_front();
            }
        }
        if (reply == kSilentReply) {
            // Keep the connection open until the client gives up or the test ends.
            peer.setReceiveTimeout(Poco::Timespan(0, 50000));
            while (!stop_) {
                try {
                    if (peer.receiveBytes(buf, sizeof buf) <= 0) break;
                } catch (const Poco::TimeoutException&) {
                }
            }
            return;
        }
        const std::string dribble(kDribbleMark);
        if (reply.compare(0, dribble.size(), dribble) == 0) {
            // Until the reply is out, the client hangs up or the test ends.
            for (std::size_t k = dribble.size(); k < reply.size() && !stop_; ++k) {
                if (peer.sendBytes(reply.data() + k, 1) <= 0) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            peer.shutdownSend();
            return;
        }
        std::size_t sent = 0;
        while (sent < reply.size()) {
            const int n = peer.sendBytes(reply.data() + sent, static_cast<int>(reply.size() - sent));
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        peer.shutdownSend();
    }

    static std::size_t ContentLength(const std::string& head) {
        std::string lower(head);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::size_t at = lower.find("\r\ncontent-length:");
        return at == std::string::npos ? 0 : std::strtoull(head.c_str() + at + 17, nullptr, 10);
    }

    std::unique_ptr<Poco::Net::ServerSocket> server_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::mutex mutex_;
    std::deque<std::string> replies_;
    std::vector<std::string> requests_;
};

// The head of a recorded request (up to the blank line) and its body.
inline std::string HeadOf(const std::string& request) {
    return request.substr(0, request.find("\r\n\r\n") + 2);
}
inline std::string BodyOf(const std::string& request) {
    return request.substr(request.find("\r\n\r\n") + 4);
}

// How often needle occurs in haystack.
inline int Occurrences(const std::string& haystack, const std::string& needle) {
    int n = 0;
    for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
        ++n;
    return n;
}

}  // namespace cloudtest
}  // namespace tvo

#endif  // TVO_TESTS_MODEL_CLOUD_FAKESERVICE_H

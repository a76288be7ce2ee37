// A loopback TCP server for transport tests: each accepted connection is handed
// to the test's script, which reads and writes raw bytes, on the server's thread.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pelk::testing {

class ScriptedPeer {
public:
    explicit ScriptedPeer(int fd) : fd_(fd) {}
    // One HTTP request (header and Content-Length body); empty when the client closed.
    std::string readHttpRequest();
    std::string readExact(std::size_t size);
    void write(const std::string& bytes);
    // Writes the bytes and closes the sending side, the FIN riding with the last
    // of them: a client that has read them finds the connection closed.
    void writeAndClose(const std::string& bytes);

private:
    int fd_;
    std::string pending_;
};

class ScriptedServer {
public:
    using Script = std::function<void(ScriptedPeer& peer, int connectionIndex)>;
    // Listens on 127.0.0.1 (port chosen by the system) until destroyed. With
    // `acceptConnections` false the port listens but never accepts: a silent peer.
    explicit ScriptedServer(Script script, bool acceptConnections = true);
    ~ScriptedServer();
    int port() const { return port_; }
    int connections() const { return connections_.load(); }
    // Every HTTP request read by readHttpRequest so far.
    std::vector<std::string> requests() const;
    void record(const std::string& request);

private:
    void run();
    Script script_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// "HTTP/1.1 <status>" reply with the given extra header lines and a Content-Length body.
std::string httpReply(int status, const std::string& body, const std::string& headers = "");

}  // namespace pelk::testing

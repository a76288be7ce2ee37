// Test helpers: a relay server made of stunnel (verifying client
// certificates) in front of tinyproxy, and the certificates around it.
#pragma once

#include "LoopbackPeers.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace platformtest {

struct RelayFiles {
    CertificateFiles ca, server, client;
    // A second CA with a server and a client certificate of its own.
    CertificateFiles rogueCa, rogueServer, rogueClient;
};
RelayFiles makeRelayFiles(const std::filesystem::path& folder);

// True when stunnel4, tinyproxy and openssl are installed.
bool haveRelayPeers();

// stunnel showing `server` and requiring a client certificate from `clientCa`,
// forwarding to its own tinyproxy, or to the proxy at `proxyPort` when given.
class RelayServer {
public:
    RelayServer(const std::filesystem::path& folder, const std::string& name, const CertificateFiles& server,
                const CertificateFiles& clientCa, std::uint16_t proxyPort = 0);
    // Connections stunnel has accepted so far.
    int acceptedConnections() const;

    std::uint16_t port = 0;
    bool ready = false;
    std::filesystem::path log;

private:
    std::unique_ptr<PeerProcess> proxy_;
    std::unique_ptr<PeerProcess> tunnel_;
};

// The relay library's log lines, collected by a logger a test registers:
// each as its level, a colon and the text.
void collectVeskLog(std::uint8_t level, const char* text);
// What was collected since the last call.
std::string takeVeskLog();

// A blocking loopback socket that closes itself.
struct Socket {
    explicit Socket(int descriptor = -1) : fd(descriptor) {}
    ~Socket();
    Socket(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd;
};
// A socket connected to 127.0.0.1:`port` (fd -1 when refused), 10 s read limit.
Socket connectLoopback(std::uint16_t port);
bool sendAll(int fd, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> receiveExactly(int fd, std::size_t size);
// The SOCKS5 exchange of a client asking for `host`:`port` by name: the reply
// code, or nothing when the listener broke off.
std::optional<std::uint8_t> socksConnect(int fd, const std::string& host, std::uint16_t port);

// What a connection sends up to and with its first blank line, read byte by
// byte so that nothing behind it is taken; short when the connection ends first.
std::string receiveHead(int fd);

// The relay server's alert side, behind stunnel: reads each connection's head
// and answers it with `answer`; a connection answered 101 is kept, with its
// head, for the test to play the relay on.
class AlertRelaySide {
public:
    explicit AlertRelaySide(std::string answer);
    ~AlertRelaySide();
    AlertRelaySide(const AlertRelaySide&) = delete;
    AlertRelaySide& operator=(const AlertRelaySide&) = delete;
    // The next kept connection and its head; fd -1 when none came within `wait`.
    std::pair<Socket, std::string> nextRegistration(std::chrono::milliseconds wait = std::chrono::seconds(10));
    // Heads read so far, kept or not.
    int heads() const;
    std::uint16_t port = 0;

private:
    void serve();
    std::string answer_;
    Socket listener_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::pair<Socket, std::string>> kept_;
    int heads_ = 0;
    std::thread thread_;
};

// A device: echoes whatever a connection sends until it closes.
class EchoServer {
public:
    EchoServer();
    ~EchoServer();
    EchoServer(const EchoServer&) = delete;
    EchoServer& operator=(const EchoServer&) = delete;
    std::uint16_t port = 0;
    std::atomic<int> accepted{0};

private:
    void serve();
    Socket listener_;
    std::thread thread_;
};

// The relay's far side for a device whose SSH server is not on port 22: an
// HTTP CONNECT proxy that carries a CONNECT for port 22 of any host to
// 127.0.0.1:`sshPort` and refuses every other port.
class SshPortProxy {
public:
    explicit SshPortProxy(std::uint16_t sshPort);
    ~SshPortProxy();
    SshPortProxy(const SshPortProxy&) = delete;
    SshPortProxy& operator=(const SshPortProxy&) = delete;
    // The CONNECT authorities asked so far, in order.
    std::vector<std::string> asked() const;
    std::uint16_t port = 0;

    struct State;

private:
    void serve();
    Socket listener_;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace platformtest

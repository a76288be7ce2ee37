/*
 * Supplies the peers that relay tests talk to over loopback: a TLS tunnel before an HTTP proxy run
 * as real programs, and small in-process servers that echo, proxy CONNECT requests or answer
 * registrations. The in-process servers share one life cycle: the constructor listens and learns
 * its port before it starts the accept thread, and the destructor shuts the listener down to end
 * that thread and then joins it. Threads that serve single connections are detached, so they hold
 * only a descriptor or shared state, never the server object. Blocking socket helpers carry the
 * client side and report failure through short or empty results.
 */
#include "RelayPeers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

namespace platformtest {

// The rogue certificates carry the same names and key usages as the good ones and differ in their
// issuer, so a peer that refuses one does so over the chain of trust and not over a wrong host
// name or usage.
RelayFiles makeRelayFiles(const std::filesystem::path& folder) {
    RelayFiles files;
    files.ca = makeCa(folder, "relay-ca");
    files.rogueCa = makeCa(folder, "rogue-ca");
    std::string serverNames = "subjectAltName = IP:127.0.0.1, DNS:localhost\nextendedKeyUsage = serverAuth";
    files.server = makeCertificate(folder, "relay-server", files.ca, {.extensions = serverNames});
    files.rogueServer = makeCertificate(folder, "rogue-server", files.rogueCa, {.extensions = serverNames});
    files.client = makeCertificate(folder, "console", files.ca, {.extensions = "extendedKeyUsage = clientAuth"});
    files.rogueClient =
        makeCertificate(folder, "rogue-console", files.rogueCa, {.extensions = "extendedKeyUsage = clientAuth"});
    return files;
}

bool haveRelayPeers() { return haveProgram("stunnel4") && haveProgram("tinyproxy") && haveProgram("openssl"); }

RelayServer::RelayServer(const std::filesystem::path& folder, const std::string& name,
                         const CertificateFiles& server, const CertificateFiles& clientCa, std::uint16_t proxyPort) {
    // Port 0 asks for a proxy of its own; any other value names one the caller already runs, which
    // is then only waited for.
    const bool ownProxy = proxyPort == 0;
    if (ownProxy) proxyPort = freeLoopbackPort();
    port = freeLoopbackPort();
    std::filesystem::path proxyConfig = folder / (name + "-tinyproxy.conf");
    writeText(proxyConfig, "Port " + std::to_string(proxyPort) +
                               "\nListen 127.0.0.1\nAllow 127.0.0.1\nTimeout 30\nLogLevel Info\nMaxClients 20\n");
    log = folder / (name + "-stunnel.log");
    std::filesystem::path tunnelConfig = folder / (name + "-stunnel.conf");
    // The tunnel demands a client certificate that chains to clientCa, so a client without one, or
    // with one from another CA, does not get through to the proxy. Running in the foreground keeps
    // stunnel the direct child that PeerProcess started, and the empty pid setting stops it from
    // writing a pid file.
    writeText(tunnelConfig, "foreground = yes\npid =\ndebug = info\noutput = " + log.string() +
                                "\n[relay]\naccept = 127.0.0.1:" + std::to_string(port) +
                                "\nconnect = 127.0.0.1:" + std::to_string(proxyPort) +
                                "\ncert = " + server.certificate.string() + "\nkey = " + server.key.string() +
                                "\nCAfile = " + clientCa.certificate.string() +
                                "\nverifyChain = yes\nrequireCert = yes\n");
    if (ownProxy)
        proxy_ = std::make_unique<PeerProcess>(
            std::vector<std::string>{"tinyproxy", "-d", "-c", proxyConfig.string()},
            folder / (name + "-tinyproxy.out"));
    tunnel_ = std::make_unique<PeerProcess>(std::vector<std::string>{"stunnel4", tunnelConfig.string()},
                                            folder / (name + "-stunnel.out"));
    // The waits run in turn, up to 5000 ms each, and the second is skipped when the first fails.
    // The constructor does not throw on a timeout, so callers have to look at ready.
    ready = waitForPort(proxyPort, 5000) && waitForPort(port, 5000);
}

// Counts from the log that stunnel writes itself, so the number covers connections the tunnel
// accepted, whether or not their handshake succeeded later.
int RelayServer::acceptedConnections() const {
    std::string text = readText(log);
    int count = 0;
    for (std::size_t at = text.find("accepted connection"); at != std::string::npos;
         at = text.find("accepted connection", at + 1))
        ++count;
    return count;
}

// A blocking loopback socket that closes itself.
Socket::~Socket() {
    if (fd >= 0) ::close(fd);
}

namespace {

// Listens on a free loopback port; the port.
std::uint16_t listenOnLoopback(int fd) {
    // The port stays zero in this address, which lets the kernel choose one; getsockname then
    // reads the choice back. Once listen has run, clients can connect and queue even before the
    // accept thread starts.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd, 8);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

}  // namespace

// The source is left with -1, so its destructor closes nothing and the descriptor keeps a single
// owner.
Socket::Socket(Socket&& other) noexcept : fd(std::exchange(other.fd, -1)) {}

Socket connectLoopback(std::uint16_t port) {
    Socket socket(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(socket.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return Socket();
    // A silent peer makes recv fail after ten seconds, so a test ends with a short read instead of
    // hanging.
    timeval limit{10, 0};
    ::setsockopt(socket.fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return socket;
}

// A partial send counts as failure and is not continued. MSG_NOSIGNAL turns a closed peer into a
// false result, where SIGPIPE would end the whole test process.
bool sendAll(int fd, const std::vector<std::uint8_t>& bytes) {
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// End of stream, an error or a timeout cuts the result short, so callers compare its size with
// what they asked for.
std::vector<std::uint8_t> receiveExactly(int fd, std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::size_t done = 0;
    while (done < size) {
        ssize_t got = ::recv(fd, bytes.data() + done, size - done, 0);
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

// The SOCKS5 exchange of a client asking for `host`:`port` by name; the reply
// code, or nothing when the listener broke off.
std::optional<std::uint8_t> socksConnect(int fd, const std::string& host, std::uint16_t port) {
    // Offers one method, 0 for no authentication, and goes on only if the listener picks exactly
    // that.
    if (!sendAll(fd, {5, 1, 0}) || receiveExactly(fd, 2) != std::vector<std::uint8_t>{5, 0}) return std::nullopt;
    // Address type 3 is a domain name preceded by its length in one byte, so host can be at most
    // 255 bytes. The port follows high byte first: 443 is sent as 1, 187.
    std::vector<std::uint8_t> request{5, 1, 0, 3, static_cast<std::uint8_t>(host.size())};
    request.insert(request.end(), host.begin(), host.end());
    request.push_back(static_cast<std::uint8_t>(port >> 8));
    request.push_back(static_cast<std::uint8_t>(port & 0xFF));
    if (!sendAll(fd, request)) return std::nullopt;
    std::vector<std::uint8_t> head = receiveExactly(fd, 4);
    if (head.size() != 4) return std::nullopt;
    // What remains depends on the address type: a name has a length byte, then the name and two
    // port bytes, so a 9-byte name leaves 11; IPv4 leaves 4 + 2 = 6 and IPv6 16 + 2 = 18. Reading
    // it all leaves the stream at the first tunnelled byte.
    std::size_t rest = head[3] == 3 ? receiveExactly(fd, 1).at(0) + 2u : head[3] == 1 ? 6u : 18u;
    if (receiveExactly(fd, rest).size() != rest) return std::nullopt;
    if (head[1] == 0) {
        EXPECT_EQ(head[3], 3) << "success names the bound address as a domain name";
    }
    return head[1];
}

EchoServer::EchoServer() : listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
    port = listenOnLoopback(listener_.fd);
    thread_ = std::thread([this] { serve(); });
}

// The shutdown makes the blocked accept fail, which ends serve; without it the join would wait
// forever. The listener's descriptor is closed only afterwards, when the members are destroyed.
EchoServer::~EchoServer() {
    ::shutdown(listener_.fd, SHUT_RDWR);
    thread_.join();
}

void EchoServer::serve() {
    for (;;) {
        int fd = ::accept(listener_.fd, nullptr, nullptr);
        if (fd < 0) return;
        ++accepted;
        // Captures the descriptor alone, so the thread may outlive the server.
        std::thread([fd] {
            Socket connection(fd);
            char buffer[8192];
            for (;;) {
                ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0 || ::send(fd, buffer, static_cast<std::size_t>(got), MSG_NOSIGNAL) != got) return;
            }
        }).detach();
    }
}

// Held by shared_ptr because detached connection threads may outlive the proxy. The port is set
// before any thread starts and is read without the lock; the list needs the mutex.
struct SshPortProxy::State {
    std::uint16_t sshPort = 0;
    mutable std::mutex mutex;
    std::vector<std::string> asked;
};

namespace {

// The request head up to its blank line; empty when the client went away.
std::string readRequestHead(int fd) {
    std::string head;
    char byte = 0;
    while (head.size() < 8192 && head.find("\r\n\r\n") == std::string::npos) {
        // Reads one byte at a time so that nothing after the blank line is swallowed: those bytes
        // already belong to the tunnel.
        if (::recv(fd, &byte, 1, 0) != 1) return {};
        head += byte;
    }
    return head;
}

// Copies bytes both ways until either side ends.
void pumpBothWays(int one, int other) {
    pollfd sides[2] = {{one, POLLIN, 0}, {other, POLLIN, 0}};
    char buffer[16384];
    for (;;) {
        if (::poll(sides, 2, -1) < 0) return;
        for (int i = 0; i < 2; ++i) {
            // A hang-up or error also sets revents, and the recv below then returns 0 or less and
            // ends the pump.
            if (sides[i].revents == 0) continue;
            ssize_t got = ::recv(sides[i].fd, buffer, sizeof buffer, 0);
            if (got <= 0) return;
            if (::send(sides[1 - i].fd, buffer, static_cast<std::size_t>(got), MSG_NOSIGNAL) != got) return;
        }
    }
}

void serveSshPortProxy(Socket client, std::shared_ptr<SshPortProxy::State> state) {
    const std::string head = readRequestHead(client.fd);
    const std::size_t start = head.find(' ');
    const std::size_t end = head.find(' ', start + 1);
    // For "CONNECT device:22 HTTP/1.1" the authority is "device:22". With no space at all, start +
    // 1 wraps to 0, the second search fails too, and the request is dropped here.
    if (head.rfind("CONNECT ", 0) != 0 || end == std::string::npos) return;
    const std::string authority = head.substr(start + 1, end - start - 1);
    {
        std::lock_guard lock(state->mutex);
        // Recorded before the port is judged, so asked() also lists refused targets.
        state->asked.push_back(authority);
    }
    // Needs a host before the port: ":22" alone is refused, and so is "device:2222", whose last
    // three characters are "222". The host itself is not looked up; an accepted request goes to
    // the loopback sshPort.
    const bool sshPort = authority.size() > 3 && authority.compare(authority.size() - 3, 3, ":22") == 0;
    Socket device = sshPort ? connectLoopback(state->sshPort) : Socket();
    if (device.fd < 0) {
        sendAll(client.fd, {'H', 'T', 'T', 'P', '/', '1', '.', '1', ' ', '5', '0', '2', '\r', '\n', '\r', '\n'});
        return;
    }
    const std::string ok = "HTTP/1.1 200 Connection established\r\n\r\n";
    if (!sendAll(client.fd, std::vector<std::uint8_t>(ok.begin(), ok.end()))) return;
    // Lifts the ten-second limit that connectLoopback set, as a tunnel may stay idle for longer.
    timeval noLimit{0, 0};
    ::setsockopt(device.fd, SOL_SOCKET, SO_RCVTIMEO, &noLimit, sizeof noLimit);
    pumpBothWays(client.fd, device.fd);
}

}  // namespace

SshPortProxy::SshPortProxy(std::uint16_t sshPort)
    : listener_(::socket(AF_INET, SOCK_STREAM, 0)), state_(std::make_shared<State>()) {
    state_->sshPort = sshPort;
    port = listenOnLoopback(listener_.fd);
    thread_ = std::thread([this] { serve(); });
}

SshPortProxy::~SshPortProxy() {
    ::shutdown(listener_.fd, SHUT_RDWR);
    thread_.join();
}

std::vector<std::string> SshPortProxy::asked() const {
    std::lock_guard lock(state_->mutex);
    return state_->asked;
}

void SshPortProxy::serve() {
    for (;;) {
        int fd = ::accept(listener_.fd, nullptr, nullptr);
        if (fd < 0) return;
        // Each connection keeps the shared state; it ends with its peers.
        std::thread(serveSshPortProxy, Socket(fd), state_).detach();
    }
}

namespace {
std::mutex veskLogMutex;
std::string veskLogText;
}  // namespace

void collectVeskLog(std::uint8_t level, const char* text) {
    std::lock_guard lock(veskLogMutex);
    // The level is promoted to int and printed as digits, so level 3 with "closed" becomes
    // "3:closed".
    veskLogText += std::to_string(level) + ":" + text + "\n";
}

std::string takeVeskLog() {
    std::lock_guard lock(veskLogMutex);
    return std::exchange(veskLogText, {});
}

// Unlike readRequestHead, this keeps what had arrived when the peer went away, so only a
// connection that sent nothing gives an empty head.
std::string receiveHead(int fd) {
    std::string head;
    char byte = 0;
    while (head.size() < 4 || head.compare(head.size() - 4, 4, "\r\n\r\n") != 0) {
        if (::recv(fd, &byte, 1, 0) != 1) break;
        head += byte;
    }
    return head;
}

AlertRelaySide::AlertRelaySide(std::string answer)
    : answer_(std::move(answer)), listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
    port = listenOnLoopback(listener_.fd);
    thread_ = std::thread([this] { serve(); });
}

AlertRelaySide::~AlertRelaySide() {
    ::shutdown(listener_.fd, SHUT_RDWR);
    thread_.join();
}

std::pair<Socket, std::string> AlertRelaySide::nextRegistration(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    // The predicate is tested before waiting, so a registration that came earlier is returned at
    // once. On a timeout the Socket is empty, with fd -1; otherwise the caller takes over the
    // oldest connection and its head.
    if (!arrived_.wait_for(lock, wait, [this] { return !kept_.empty(); }))
        return {Socket(), std::string()};
    auto next = std::move(kept_.front());
    kept_.pop_front();
    return next;
}

int AlertRelaySide::heads() const {
    std::lock_guard lock(mutex_);
    return heads_;
}

void AlertRelaySide::serve() {
    for (;;) {
        Socket connection(::accept(listener_.fd, nullptr, nullptr));
        if (connection.fd < 0) return;
        std::string head = receiveHead(connection.fd);
        // Whoever only checks that the port is open sends nothing.
        if (head.empty()) continue;
        std::vector<std::uint8_t> answer(answer_.begin(), answer_.end());
        // Sent before the lock is taken, so a slow client does not block heads() or
        // nextRegistration(). A client may therefore see its answer shortly before the count
        // rises.
        sendAll(connection.fd, answer);
        std::lock_guard lock(mutex_);
        ++heads_;
        // Only an upgrade answer keeps the connection open for nextRegistration(). After any
        // other, such as a 403, the head is still counted, but the Socket closes as this round of
        // the loop ends.
        if (answer_.rfind("HTTP/1.1 101 ", 0) != 0) continue;
        kept_.emplace_back(std::move(connection), std::move(head));
        arrived_.notify_all();
    }
}

}  // namespace platformtest

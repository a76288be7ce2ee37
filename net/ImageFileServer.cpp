// The folder redirection image server.
#include "net/ImageFileServer.h"

#include "net/ImageLobby.h"
#include "net/ImageRequest.h"
#include "platform/net/OwnedSocket.h"
#include "platform/scsi/ServedImage.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/rand.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pelk::net {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The request head's fields; its request line holds up to the image's path more.
constexpr std::size_t kMaxRequestHead = 8192;
// Random bytes of the image's path: 128 bits nobody guesses.
constexpr std::size_t kPathSecretBytes = 16;
// Connections accepted in one round before the lobby reads again, so that
// a flood of newcomers does not push out one whose request line came.
constexpr int kAcceptBatch = 16;
constexpr std::size_t kImageChunk = 1u << 18;
// How long accepting rests when descriptors or memory ran out, unless a
// connection ends sooner and frees one.
constexpr std::chrono::milliseconds kAcceptPause{100};

// Whether `fd` became ready for `events` (or failed, which the next call on
// it reports) before `deadline`.
bool readyBefore(int fd, short events, SteadyClock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        if (left <= 0) {
            return false;
        }
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        return ready > 0;
    }
}

// How fast the client takes a reply, window by window.
class ReplyPace {
public:
    explicit ReplyPace(const ImageServerLimits& limits)
        : window_(limits.rateWindow),
          minimum_(limits.minimumRate * static_cast<std::uint64_t>(limits.rateWindow.count()) / 1000),
          windowEnd_(SteadyClock::now() + window_)
    {
    }

    SteadyClock::time_point windowEnd() const { return windowEnd_; }
    void taken(std::size_t bytes) { takenInWindow_ += bytes; }

    // False once a window ended in which the client took less than the
    // minimum; a window that ended otherwise gives way to the next one.
    bool keepingUp()
    {
        const auto now = SteadyClock::now();
        if (now < windowEnd_) {
            return true;
        }
        const bool kept = takenInWindow_ >= minimum_;
        takenInWindow_ = 0;
        windowEnd_ = now + window_;
        return kept;
    }

private:
    std::chrono::milliseconds window_;
    std::uint64_t minimum_;
    std::uint64_t takenInWindow_ = 0;
    SteadyClock::time_point windowEnd_;
};

// Sends everything unless the client falls below the pace's minimum.
bool sendAll(int fd, const char* data, std::size_t size, ReplyPace& pace)
{
    while (size > 0) {
        if (!pace.keepingUp()) {
            return false;
        }
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            (void)readyBefore(fd, POLLOUT, pace.windowEnd());
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        pace.taken(static_cast<std::size_t>(sent));
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// The client's address as bytes: the connections of one address share its quota.
std::string peerKey(const sockaddr_storage& peer)
{
    if (peer.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(peer);
        return std::string(reinterpret_cast<const char*>(&v4.sin_addr), sizeof v4.sin_addr);
    }
    if (peer.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(peer);
        return std::string(reinterpret_cast<const char*>(&v6.sin6_addr), sizeof v6.sin6_addr);
    }
    return {};
}

// The request head up to its blank line, `head` being what came of it so
// far, read by `deadline` however the client spreads its bytes; empty when it
// does not come in time or within `limit` bytes.
std::optional<std::string> readHead(int fd, std::string head, std::size_t limit, SteadyClock::time_point deadline)
{
    char buffer[1024];
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (head.size() > limit || !readyBefore(fd, POLLIN, deadline)) {
            return std::nullopt;
        }
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            continue;
        }
        if (got <= 0) {
            return std::nullopt;
        }
        head.append(buffer, static_cast<std::size_t>(got));
    }
    return head;
}

// Errors of accept that say the listener itself is gone; any other one
// concerns a single connection or a passing shortage.
bool listenerGone(int error)
{
    return error == EBADF || error == EINVAL || error == ENOTSOCK || error == EFAULT;
}

bool outOfResources(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

// A path segment of kPathSecretBytes from OpenSSL's CSPRNG, in hexadecimal;
// empty when it has none to give.
std::optional<std::string> secretSegment()
{
    unsigned char bytes[kPathSecretBytes];
    if (RAND_bytes(bytes, static_cast<int>(sizeof bytes)) != 1) {
        return std::nullopt;
    }
    static const char* hex = "0123456789abcdef";
    std::string segment;
    for (const unsigned char byte : bytes) {
        segment.push_back(hex[byte >> 4]);
        segment.push_back(hex[byte & 15]);
    }
    return segment;
}

// Waits until one of `entries` is ready or `until` passes (never, when empty).
void pollUntil(std::vector<pollfd>& entries, std::optional<SteadyClock::time_point> until)
{
    long long timeout = -1;
    if (until) {
        timeout = std::max<long long>(
            0, std::chrono::ceil<std::chrono::milliseconds>(*until - SteadyClock::now()).count());
    }
    if (::poll(entries.data(), entries.size(), static_cast<int>(std::min<long long>(timeout, INT_MAX))) < 0) {
        for (pollfd& entry : entries) {
            entry.revents = 0;  // interrupted: the loop polls again
        }
    }
}

}  // namespace

std::string percentEncodePath(const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::unique_ptr<ImageFileServer> ImageFileServer::start(const std::string& address, std::uint16_t port,
                                                        const std::string& filePath, const std::string& namePath,
                                                        std::string& error, const ImageServerLimits& limits)
{
    platform::scsi::ServedImage file = platform::scsi::openServedImage(filePath);
    if (!file.fd) {
        error = file.refusal.empty() ? std::strerror(file.errorCode) : file.refusal;
        return nullptr;
    }
    const std::optional<std::string> secret = secretSegment();
    if (!secret) {
        error = "no random bytes for the image's path";
        return nullptr;
    }
    sockaddr_storage local{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&local);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&local);
    if (::inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        length = sizeof *v4;
    } else if (::inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        length = sizeof *v6;
    } else {
        error = "invalid local address " + address;
        return nullptr;
    }
    // Not blocking: the acceptor takes what the backlog holds and goes back
    // to its lobby. The backlog is as deep as the system allows, as the
    // acceptor empties it however many strangers connect.
    platform::net::OwnedSocket listener(::socket(local.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const int yes = 1;
    if (listener.get() >= 0) {
        ::setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    }
    if (listener.get() < 0 || ::bind(listener.get(), reinterpret_cast<sockaddr*>(&local), length) != 0 ||
        ::listen(listener.get(), SOMAXCONN) != 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    platform::net::OwnedSocket wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (wake.get() < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    length = sizeof local;
    ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&local), &length);
    const std::uint16_t bound = ntohs(local.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);
    return std::unique_ptr<ImageFileServer>(new ImageFileServer(listener.release(), wake.release(), file.fd.release(),
                                                                file.size,
                                                                "/" + *secret + namePath, bound, limits));
}

ImageFileServer::ImageFileServer(int listener, int wake, int file, std::uint64_t size, std::string urlPath,
                                 std::uint16_t port, const ImageServerLimits& limits)
    : listener_(listener), wake_(wake), file_(file), size_(size), urlPath_(std::move(urlPath)), port_(port),
      limits_(limits)
{
    acceptor_ = std::thread([this] { acceptLoop(); });
}

ImageFileServer::~ImageFileServer()
{
    stopping_ = true;
    wakeAcceptor();
    acceptor_.join();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (const Connection& connection : connections_) {
            ::shutdown(connection.fd, SHUT_RDWR);
        }
        changed_.wait(lock, [this] { return connections_.empty(); });
    }
    joinFinished();
    ::close(listener_);
    ::close(wake_);
    ::close(file_);
}

void ImageFileServer::wakeAcceptor() const
{
    (void)::eventfd_write(wake_, 1);
}

// One thread does the listener and the lobby: a stranger costs a descriptor
// for a few seconds at most, and the listener is emptied however many of
// them come. Connections that named the image wait in `named` for a slot.
void ImageFileServer::acceptLoop()
{
    ImageLobby lobby(urlPath_, limits_);
    std::deque<LobbyGuest> named;
    SteadyClock::time_point acceptingAgain{};
    while (!stopping_) {
        joinFinished();
        admitNamed(named);
        const bool accepting = SteadyClock::now() >= acceptingAgain;
        std::vector<pollfd> entries{{wake_, POLLIN, 0}, {listener_, static_cast<short>(accepting ? POLLIN : 0), 0}};
        const std::vector<pollfd> waiting = lobby.pollEntries();
        entries.insert(entries.end(), waiting.begin(), waiting.end());
        std::optional<SteadyClock::time_point> until = lobby.nextDeadline();
        if (!accepting) {
            until = until ? std::min(*until, acceptingAgain) : acceptingAgain;
        }
        pollUntil(entries, until);
        if (entries[0].revents != 0) {
            eventfd_t count = 0;
            (void)::eventfd_read(wake_, &count);
            acceptingAgain = {};  // a connection ended: a descriptor is free again
        }
        for (LobbyGuest& guest : lobby.serve(std::span(entries).subspan(2), SteadyClock::now())) {
            named.push_back(std::move(guest));
        }
        // Only clients that know the path get here; still, the queue is bounded.
        while (named.size() > std::max<std::size_t>(limits_.maxWaiting, 1)) {
            named.pop_front();
        }
        if (accepting && entries[1].revents != 0) {
            const Accepting state = acceptInto(lobby);
            if (state == Accepting::listenerGone) {
                return;
            }
            if (state == Accepting::outOfResources) {
                acceptingAgain = SteadyClock::now() + kAcceptPause;
            }
        }
    }
}

ImageFileServer::Accepting ImageFileServer::acceptInto(ImageLobby& lobby)
{
    for (int n = 0; n < kAcceptBatch; ++n) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (fd >= 0) {
            lobby.enter(platform::net::OwnedSocket(fd), peerKey(peer), SteadyClock::now());
            continue;
        }
        const int error = errno;
        if (stopping_ || listenerGone(error)) {
            return Accepting::listenerGone;
        }
        if (outOfResources(error)) {
            return Accepting::outOfResources;
        }
        if (error == EAGAIN || error == EWOULDBLOCK) {
            break;
        }
    }
    return Accepting::on;
}

// In the order they named the image; while every slot is answering, the
// first one waits and the others behind it.
void ImageFileServer::admitNamed(std::deque<LobbyGuest>& named)
{
    while (!named.empty() && admit(named.front()) != Admission::noRoom) {
        named.pop_front();
    }
}

ImageFileServer::Admission ImageFileServer::admit(LobbyGuest& guest)
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (!makeRoomFor(guest.peer)) {
        return Admission::turnedAway;
    }
    if (!makeRoom()) {
        return Admission::noRoom;
    }
    const auto connection =
        connections_.insert(connections_.end(), Connection{.fd = guest.socket.get(), .peer = guest.peer});
    try {
        connection->worker = std::thread(
            [this, connection, received = std::move(guest.received), arrived = guest.arrived]() mutable {
                serveConnection(connection, std::move(received), arrived);
            });
    } catch (const std::system_error&) {
        connections_.erase(connection);
        return Admission::turnedAway;
    }
    // The connection's thread closes it from now on.
    (void)guest.socket.release();
    return Admission::admitted;
}

bool ImageFileServer::makeRoomFor(const std::string& peer)
{
    const auto held = std::count_if(connections_.begin(), connections_.end(),
                                    [&](const Connection& c) { return !c.closing && c.peer == peer; });
    if (static_cast<std::size_t>(held) < limits_.maxPerAddress) {
        return true;
    }
    const auto waiting = std::find_if(connections_.begin(), connections_.end(), [&](const Connection& c) {
        return !c.closing && !c.answering && c.peer == peer;
    });
    if (waiting == connections_.end()) {
        return false;
    }
    waiting->closing = true;
    ::shutdown(waiting->fd, SHUT_RDWR);
    return true;
}

bool ImageFileServer::makeRoom()
{
    const auto open = std::count_if(connections_.begin(), connections_.end(),
                                    [](const Connection& c) { return !c.closing; });
    if (static_cast<std::size_t>(open) < limits_.maxConnections) {
        return true;
    }
    const auto waiting = std::find_if(connections_.begin(), connections_.end(),
                                      [](const Connection& c) { return !c.closing && !c.answering; });
    if (waiting == connections_.end()) {
        return false;
    }
    // Its thread sees the end of the stream and ends the connection.
    waiting->closing = true;
    ::shutdown(waiting->fd, SHUT_RDWR);
    return true;
}

void ImageFileServer::serveConnection(Connections::iterator connection, std::string received,
                                      SteadyClock::time_point arrived)
{
    const int fd = connection->fd;
    try {
        const std::optional<std::string> head =
            readHead(fd, std::move(received), urlPath_.size() + kMaxRequestHead, arrived + limits_.headDeadline);
        if (head && startAnswer(connection)) {
            sendReply(fd, answerImageRequest(*head, urlPath_, size_));
        }
    } catch (const std::exception&) {
        // Only this connection fails (no memory for its buffer): it is closed below.
    }
    endConnection(connection);
}

bool ImageFileServer::startAnswer(Connections::iterator connection)
{
    std::lock_guard<std::mutex> guard(mutex_);
    connection->answering = !connection->closing;
    return connection->answering;
}

void ImageFileServer::sendReply(int fd, const ImageReply& reply) const
{
    ReplyPace pace(limits_);
    bool ok = sendAll(fd, reply.head.data(), reply.head.size(), pace);
    std::vector<char> chunk(ok && reply.body ? kImageChunk : 0);
    for (std::uint64_t done = 0; ok && reply.body && done < reply.count;) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kImageChunk, reply.count - done));
        const ssize_t got = ::pread(file_, chunk.data(), want, static_cast<off_t>(reply.first + done));
        ok = got > 0 && sendAll(fd, chunk.data(), static_cast<std::size_t>(got), pace);
        done += got > 0 ? static_cast<std::uint64_t>(got) : 0;
    }
}

void ImageFileServer::endConnection(Connections::iterator connection)
{
    std::lock_guard<std::mutex> guard(mutex_);
    ::close(connection->fd);
    finished_.push_back(std::move(connection->worker));
    connections_.erase(connection);
    changed_.notify_all();
    wakeAcceptor();
}

void ImageFileServer::joinFinished()
{
    std::list<std::thread> ended;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        ended.swap(finished_);
    }
    for (std::thread& worker : ended) {
        worker.join();
    }
}

}  // namespace pelk::net

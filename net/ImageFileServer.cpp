// The folder redirection image server.
#include "net/ImageFileServer.h"

#include "net/ImageRequest.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelk::net {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::size_t kMaxRequestHead = 8192;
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

// The request head up to its blank line, read by `deadline` however the
// client spreads its bytes; empty when it does not come in time or in size.
std::optional<std::string> readHead(int fd, SteadyClock::time_point deadline)
{
    std::string head;
    char buffer[1024];
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (head.size() > kMaxRequestHead || !readyBefore(fd, POLLIN, deadline)) {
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
                                                        const std::string& filePath, const std::string& urlPath,
                                                        std::string& error, const ImageServerLimits& limits)
{
    const int file = ::open(filePath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (file < 0 || ::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = file < 0 ? std::strerror(errno) : "not a regular file";
        if (file >= 0) {
            ::close(file);
        }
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
        ::close(file);
        return nullptr;
    }
    const int listener = ::socket(local.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    if (listener >= 0) {
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    }
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&local), length) != 0 ||
        ::listen(listener, 16) != 0) {
        error = std::strerror(errno);
        if (listener >= 0) {
            ::close(listener);
        }
        ::close(file);
        return nullptr;
    }
    length = sizeof local;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&local), &length);
    const std::uint16_t bound = ntohs(local.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);
    return std::unique_ptr<ImageFileServer>(
        new ImageFileServer(listener, file, static_cast<std::uint64_t>(info.st_size), urlPath, bound, limits));
}

ImageFileServer::ImageFileServer(int listener, int file, std::uint64_t size, std::string urlPath, std::uint16_t port,
                                 const ImageServerLimits& limits)
    : listener_(listener), file_(file), size_(size), urlPath_(std::move(urlPath)), port_(port), limits_(limits)
{
    acceptor_ = std::thread([this] { acceptLoop(); });
}

ImageFileServer::~ImageFileServer()
{
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    {
        // An acceptor about to wait for room sees stopping_ or gets the notice.
        std::lock_guard<std::mutex> guard(mutex_);
    }
    changed_.notify_all();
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
    ::close(file_);
}

void ImageFileServer::acceptLoop()
{
    while (!stopping_) {
        joinFinished();
        waitForRoom();
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (fd >= 0) {
            admit(fd, peerKey(peer));
            continue;
        }
        const int error = errno;
        if (stopping_ || listenerGone(error)) {
            return;
        }
        if (outOfResources(error)) {
            pauseAccepting();
        }
    }
}

void ImageFileServer::pauseAccepting()
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, kAcceptPause);
}

// While every connection is answering, a newcomer waits in the listener's
// backlog rather than being turned away: the replies that keep up end soon,
// those that do not are dropped at the end of a rate window.
void ImageFileServer::waitForRoom()
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] {
        const auto open = std::count_if(connections_.begin(), connections_.end(),
                                        [](const Connection& c) { return !c.closing; });
        const bool waiting = std::any_of(connections_.begin(), connections_.end(),
                                         [](const Connection& c) { return !c.closing && !c.answering; });
        return stopping_ || static_cast<std::size_t>(open) < limits_.maxConnections || waiting;
    });
}

void ImageFileServer::admit(int fd, std::string peer)
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (!makeRoomFor(peer) || !makeRoom()) {
        ::close(fd);
        return;
    }
    const auto connection = connections_.insert(connections_.end(), Connection{.fd = fd, .peer = std::move(peer)});
    try {
        connection->worker = std::thread([this, connection] { serveConnection(connection); });
    } catch (const std::system_error&) {
        connections_.erase(connection);
        ::close(fd);
    }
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

void ImageFileServer::serveConnection(Connections::iterator connection)
{
    const int fd = connection->fd;
    try {
        const std::optional<std::string> head = readHead(fd, SteadyClock::now() + limits_.headDeadline);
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

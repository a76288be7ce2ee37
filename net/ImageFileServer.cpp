// The folder redirection image server.
#include "net/ImageFileServer.h"

#include "net/ImageRequest.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelk::net {

namespace {

constexpr std::size_t kMaxRequestHead = 8192;
constexpr std::size_t kImageChunk = 1u << 18;

bool sendAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

std::optional<std::string> readHead(int fd)
{
    std::string head;
    char buffer[1024];
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (head.size() > kMaxRequestHead) {
            return std::nullopt;
        }
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return std::nullopt;
        }
        head.append(buffer, static_cast<std::size_t>(got));
    }
    return head;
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
                                                        std::string& error)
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
        new ImageFileServer(listener, file, static_cast<std::uint64_t>(info.st_size), urlPath, bound));
}

ImageFileServer::ImageFileServer(int listener, int file, std::uint64_t size, std::string urlPath, std::uint16_t port)
    : listener_(listener), file_(file), size_(size), urlPath_(std::move(urlPath)), port_(port)
{
    acceptor_ = std::thread([this] { acceptLoop(); });
}

ImageFileServer::~ImageFileServer()
{
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    {
        std::lock_guard<std::mutex> guard(mutex_);
        for (int fd : connections_) {
            ::shutdown(fd, SHUT_RDWR);
        }
    }
    for (std::thread& worker : workers_) {
        worker.join();
    }
    ::close(listener_);
    ::close(file_);
}

void ImageFileServer::acceptLoop()
{
    while (!stopping_) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return;
        }
        std::lock_guard<std::mutex> guard(mutex_);
        connections_.push_back(fd);
        workers_.emplace_back([this, fd] { serveConnection(fd); });
    }
}

void ImageFileServer::serveConnection(int fd)
{
    if (const std::optional<std::string> head = readHead(fd)) {
        const ImageReply reply = answerImageRequest(*head, urlPath_, size_);
        bool ok = sendAll(fd, reply.head.data(), reply.head.size());
        std::vector<char> chunk(kImageChunk);
        for (std::uint64_t done = 0; ok && reply.body && done < reply.count;) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kImageChunk, reply.count - done));
            const ssize_t got = ::pread(file_, chunk.data(), want, static_cast<off_t>(reply.first + done));
            ok = got > 0 && sendAll(fd, chunk.data(), static_cast<std::size_t>(got));
            done += got > 0 ? static_cast<std::uint64_t>(got) : 0;
        }
    }
    std::lock_guard<std::mutex> guard(mutex_);
    connections_.remove(fd);
    ::close(fd);
}

}  // namespace pelk::net

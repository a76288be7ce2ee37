// A socket that listens and never answers, for what needs only a server that
// takes connections (a display server's address): a Unix socket at a path or
// in the abstract name space, or a loopback TCP port.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vantrel::testing {

class ListeningSocket {
public:
    // A Unix socket; `abstract` puts the name in Linux's abstract name space.
    static ListeningSocket unixAt(const std::string& name, bool abstract = false)
    {
        ListeningSocket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + (abstract ? 1 : 0), name.data(), name.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() + 1);
        socket.listenAt(reinterpret_cast<const sockaddr*>(&address), length);
        if (!abstract) socket.path_ = name;
        return socket;
    }

    // A TCP port of 127.0.0.1 that the system picks.
    static ListeningSocket loopbackTcp()
    {
        ListeningSocket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socket.listenAt(reinterpret_cast<const sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(socket.fd_, reinterpret_cast<sockaddr*>(&address), &length);
        socket.port_ = ntohs(address.sin_port);
        return socket;
    }

    ListeningSocket(ListeningSocket&& other) noexcept
        : fd_(other.fd_), listening_(other.listening_), port_(other.port_), path_(std::move(other.path_))
    {
        other.fd_ = -1;
        other.path_.clear();
    }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;
    ListeningSocket& operator=(ListeningSocket&&) = delete;
    ~ListeningSocket()
    {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }

    bool listening() const { return listening_; }
    int port() const { return port_; }

private:
    explicit ListeningSocket(int fd) : fd_(fd) {}
    void listenAt(const sockaddr* address, socklen_t length)
    {
        listening_ = fd_ >= 0 && ::bind(fd_, address, length) == 0 && ::listen(fd_, 8) == 0;
    }

    int fd_;
    bool listening_ = false;
    int port_ = 0;
    std::string path_;
};

}  // namespace vantrel::testing

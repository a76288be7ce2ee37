/*
 * Runs a small TCP server on a background thread and lets a test's script talk to one client at a
 * time. Bytes that arrive beyond what a read asked for stay buffered in the peer for the next
 * read, and a closed or failed connection makes a read return an empty string. HTTP requests are
 * stored under a mutex, so the test's thread can fetch copies while the server runs. Destruction
 * waits for the thread, so a script that does not return also blocks the destructor.
 */
#include "ScriptedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace pelk::testing {
namespace {
// Set at the start of run(), so a peer can record requests without holding a pointer to its
// server. On other threads it stays null and nothing is recorded.
thread_local ScriptedServer* currentServer = nullptr;
}

std::string ScriptedPeer::readExact(std::size_t size)
{
    while (pending_.size() < size) {
        char buffer[4096];
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
        if (got <= 0)
            return {};
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
    std::string out = pending_.substr(0, size);
    pending_.erase(0, size);
    return out;
}

std::string ScriptedPeer::readHttpRequest()
{
    std::size_t end;
    while ((end = pending_.find("\r\n\r\n")) == std::string::npos) {
        char buffer[4096];
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
        if (got <= 0)
            return {};
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
    std::string header = pending_.substr(0, end + 4);
    pending_.erase(0, end + 4);
    std::size_t length = 0;
    // The offset 16 is the length of "Content-Length: ", and stoul stops at the carriage return
    // after the digits. Without this exact spelling the body length stays 0.
    if (const auto at = header.find("Content-Length: "); at != std::string::npos)
        length = std::stoul(header.substr(at + 16));
    std::string request = header + readExact(length);
    if (currentServer != nullptr)
        currentServer->record(request);
    return request;
}

void ScriptedPeer::writeAndClose(const std::string& bytes)
{
    // Corking holds back a partly filled segment, so the last bytes wait for the shutdown below
    // and leave together with the FIN.
    const int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_CORK, &on, sizeof on);
    write(bytes);
    ::shutdown(fd_, SHUT_WR);
}

void ScriptedPeer::write(const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE could end the whole test program.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

ScriptedServer::ScriptedServer(Script script, bool acceptConnections) : script_(std::move(script))
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listenFd_, 8) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("cannot listen on loopback");
    port_ = ntohs(address.sin_port);
    // Started last, because run() needs the listening socket. Without the thread the kernel still
    // completes handshakes from the backlog, so clients connect but get no answer.
    if (acceptConnections)
        thread_ = std::thread([this] { run(); });
}

ScriptedServer::~ScriptedServer()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    ::close(listenFd_);
}

void ScriptedServer::record(const std::string& request)
{
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
}

std::vector<std::string> ScriptedServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

void ScriptedServer::run()
{
    currentServer = this;
    while (!stop_) {
        pollfd waiting{listenFd_, POLLIN, 0};
        // The 50 ms limit lets the loop notice stop_ even when no client connects.
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        ScriptedPeer peer(fd);
        // The script gets the count from before the increment, so the first connection has index
        // 0, while connections() already includes it.
        script_(peer, connections_++);
        ::close(fd);
    }
}

std::string httpReply(int status, const std::string& body, const std::string& headers)
{
    return "HTTP/1.1 " + std::to_string(status) + " X\r\n" + headers + "Content-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace pelk::testing

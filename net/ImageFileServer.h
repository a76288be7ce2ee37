// The HTTP server of folder redirection: serves exactly one image file, read
// only, under one path, on one local address, for as long as the object
// lives. GET and HEAD with an optional single byte range; any other path or
// method is refused. Each connection is closed after its answer.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace pelk::net {

class ImageFileServer {
public:
    // Listens on `address`:`port` (0: any free port) and serves `filePath`
    // under `urlPath` (which starts with "/"). Empty, with `error` set, when
    // the file cannot be opened or the address not bound.
    static std::unique_ptr<ImageFileServer> start(const std::string& address, std::uint16_t port,
                                                  const std::string& filePath, const std::string& urlPath,
                                                  std::string& error);
    ~ImageFileServer();
    ImageFileServer(const ImageFileServer&) = delete;
    ImageFileServer& operator=(const ImageFileServer&) = delete;

    std::uint16_t port() const { return port_; }

private:
    ImageFileServer(int listener, int file, std::uint64_t size, std::string urlPath, std::uint16_t port);
    void acceptLoop();
    void serveConnection(int fd);

    int listener_;
    int file_;
    std::uint64_t size_;
    std::string urlPath_;
    std::uint16_t port_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::list<int> connections_;
    std::list<std::thread> workers_;
    std::thread acceptor_;
};

// `path` with every byte outside the unreserved characters and "/" written
// as %XX (upper-case hexadecimal).
std::string percentEncodePath(const std::string& path);

}  // namespace pelk::net

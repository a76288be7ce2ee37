// The HTTP server of folder redirection: serves exactly one image file, read
// only, under one path, on one local address, for as long as the object
// lives. GET and HEAD with an optional single byte range; any other path or
// method is refused. Each connection is closed after its answer.
//
// It listens on an address the network reaches, and the image is for the
// managed system alone: its path starts with a segment of 128 random bits,
// known only from the URL we give the system. A connection waits in a lobby
// (no slot, no thread) until its request line ends; a line that names
// anything else is answered 404 then (the whole path compared in constant
// time, so that nothing tells how much of the secret a guess matched), one
// too long for the path 404 at the limit, one that is late is dropped.
// The connections that named it are bounded too: their head must arrive
// within a deadline, a reply the client takes more slowly than a minimum rate
// is dropped (as web servers do), one client address holds only a few of the
// connections served at once, and only so many are served at once in all.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace pelk::net {

struct ImageReply;
struct LobbyGuest;
class ImageLobby;

struct ImageServerLimits {
    // How long a client has from connecting to the end of its request line,
    // which must name the image; it waits in the lobby until then.
    std::chrono::milliseconds requestLineDeadline{std::chrono::seconds(5)};
    // Connections in the lobby at once, in all and of one client address: a
    // newcomer past either takes the place of the oldest one of that address,
    // or else of the oldest of all.
    std::size_t maxWaiting = 256;
    std::size_t maxWaitingPerAddress = 8;
    // How long a client has from connecting to the end of its request head.
    std::chrono::milliseconds headDeadline{std::chrono::seconds(20)};
    // A reply is dropped when, over one of these windows, the client took
    // fewer than `minimumRate` bytes a second of it (nothing at all, or a
    // trickle that would hold the connection for ever).
    std::chrono::milliseconds rateWindow{std::chrono::seconds(5)};
    std::uint64_t minimumRate = 4096;
    // Connections served at once (their request line named the image). A new
    // one past it takes the place of the oldest connection still waiting for
    // its head; when every connection is already answering, new ones wait
    // (out of the lobby) until one ends.
    std::size_t maxConnections = 16;
    // Connections of one client address served at once. A new one past it
    // takes the place of that address's oldest connection still waiting for
    // its head, or is closed unanswered when all of them are answering.
    std::size_t maxPerAddress = 4;
};

class ImageFileServer {
public:
    // Listens on `address`:`port` (0: any free port) and serves `filePath`
    // under "/", a fresh random segment of 32 hexadecimal digits and
    // `namePath` (which starts with "/"): urlPath() gives it whole; a regular
    // file or a block device, anything else refused unopened and unwaited
    // for (platform/scsi/ServedImage.h). Empty, with `error` set, when the
    // file is refused or cannot be opened, the address not bound or no
    // random bytes be had. The lobby runs on the acceptor's thread;
    // each connection that named the image is answered on a thread of its
    // own, ended when the connection is.
    static std::unique_ptr<ImageFileServer> start(const std::string& address, std::uint16_t port,
                                                  const std::string& filePath, const std::string& namePath,
                                                  std::string& error, const ImageServerLimits& limits = {});
    // Stops listening, closes every connection and waits for their threads.
    ~ImageFileServer();
    ImageFileServer(const ImageFileServer&) = delete;
    ImageFileServer& operator=(const ImageFileServer&) = delete;

    std::uint16_t port() const { return port_; }
    // The path the image is served under, its random segment included.
    const std::string& urlPath() const { return urlPath_; }

private:
    struct Connection {
        int fd;
        // The client's address, as bytes.
        std::string peer;
        std::thread worker{};
        // Its head came and its reply is being sent: no longer given up for a newcomer.
        bool answering = false;
        // Given up for a newcomer; its thread is ending it.
        bool closing = false;
    };
    using Connections = std::list<Connection>;

    enum class Admission { admitted, turnedAway, noRoom };
    enum class Accepting { on, outOfResources, listenerGone };

    ImageFileServer(int listener, int wake, int file, std::uint64_t size, std::string urlPath, std::uint16_t port,
                    const ImageServerLimits& limits);
    void acceptLoop();
    Accepting acceptInto(ImageLobby& lobby);
    void admitNamed(std::deque<LobbyGuest>& named);
    Admission admit(LobbyGuest& guest);
    bool makeRoomFor(const std::string& peer);
    bool makeRoom();
    void wakeAcceptor() const;
    void serveConnection(Connections::iterator connection, std::string received,
                         std::chrono::steady_clock::time_point arrived);
    bool startAnswer(Connections::iterator connection);
    void sendReply(int fd, const ImageReply& reply) const;
    void endConnection(Connections::iterator connection);
    void joinFinished();

    int listener_;
    // Written when a connection ends (room for one waiting) or the server stops.
    int wake_;
    int file_;
    std::uint64_t size_;
    std::string urlPath_;
    std::uint16_t port_;
    ImageServerLimits limits_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    // Oldest first. Guarded by mutex_; a connection's descriptor is closed,
    // and its entry erased, only by its own thread.
    Connections connections_;
    // Threads whose connection ended, joined by the acceptor as it goes.
    std::list<std::thread> finished_;
    std::thread acceptor_;
};

// `path` with every byte outside the unreserved characters and "/" written
// as %XX (upper-case hexadecimal).
std::string percentEncodePath(const std::string& path);

}  // namespace pelk::net

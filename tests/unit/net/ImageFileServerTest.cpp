// The folder redirection image server on loopback: the one path answered
// whole, in part and as a head, everything else refused at once; hostile
// clients (idle, slow, a flood, descriptors running out, strangers who do not
// know the secret path) neither pile up threads and descriptors nor stop it
// serving; the local address towards a host; and the path encoding of its URL.
#include "net/ImageFileServer.h"
#include "net/LocalAddress.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace pelk::net {
namespace {

// A guard against a server that never answers: the tests fail instead of
// hanging. Generous, as it only matters when something is broken.
constexpr int kGuardMilliseconds = 10000;

// A client socket connected to the server on loopback, from the loopback
// address `source` and with a receive buffer of `receiveBuffer` bytes when
// given; -1 when that failed.
int connectToServer(std::uint16_t port, const char* source = nullptr, int receiveBuffer = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return -1;
    }
    if (receiveBuffer > 0) {
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    sockaddr_in from{};
    from.sin_family = AF_INET;
    if (source != nullptr && (::inet_pton(AF_INET, source, &from.sin_addr) != 1 ||
                              ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0)) {
        ::close(fd);
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A server whose backlog is full lets a connect wait far longer than a test should.
    const timeval connectLimit{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &connectLimit, sizeof connectLimit);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    const timeval guard{kGuardMilliseconds / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    return fd;
}

// Client sockets closed when the test ends.
struct ClientSockets {
    std::vector<int> fds;
    ~ClientSockets() {
        for (int fd : fds) {
            ::close(fd);
        }
    }
};

constexpr const char* kNotClosed = "[the server did not close]";

// One request on a fresh connection; the whole answer (the server closes),
// followed by kNotClosed when the server did not close within the guard.
std::string imageServerExchange(std::uint16_t port, const std::string& request, const char* source = nullptr)
{
    const int fd = connectToServer(port, source);
    if (fd < 0) {
        return {};
    }
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        answer += kNotClosed;
    }
    ::close(fd);
    return answer;
}

// What follows the reply head; empty when no head came.
std::string bodyOf(const std::string& answer)
{
    const std::size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

// True once the server closed the connection (end of stream or reset); bytes
// it might send are read and dropped. While waiting, `nudge` runs every 20 ms
// (a slow client's next byte). False when the guard runs out first.
bool closedByServer(int fd, const std::function<void()>& nudge = {})
{
    for (int waited = 0; waited < kGuardMilliseconds; waited += 20) {
        if (nudge) {
            nudge();
        }
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, 20) <= 0) {
            continue;
        }
        char buffer[256];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno == ECONNRESET)) {
            return true;
        }
    }
    return false;
}

std::size_t entriesOf(const char* folder)
{
    const auto entries = std::filesystem::directory_iterator(folder);
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

// Waits (bounded by the guard) until `settled` holds; whether it did.
bool becomes(const std::function<bool()>& settled)
{
    for (int waited = 0; waited < kGuardMilliseconds; waited += 20) {
        if (settled()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return settled();
}

// A small image in the temporary folder, removed at the end, and the server
// of it with the given limits.
struct ServedImage {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("image flood " + std::to_string(::getpid()) + ".img");
    std::string image = std::string(1000, 'x');
    std::unique_ptr<ImageFileServer> server;
    std::string urlPath;

    // An image of `sparseSize` zero bytes instead of the small one, when given.
    explicit ServedImage(const ImageServerLimits& limits, std::uintmax_t sparseSize = 0) {
        std::ofstream(path, std::ios::binary) << image;
        if (sparseSize > 0) {
            std::filesystem::resize_file(path, sparseSize);
        }
        std::string error;
        server = ImageFileServer::start("127.0.0.1", 0, path.string(), percentEncodePath(path.string()), error, limits);
        urlPath = server ? server->urlPath() : "";
    }
    ~ServedImage() {
        server.reset();
        std::filesystem::remove(path);
    }
    std::string get() const { return imageServerExchange(server->port(), "GET " + urlPath + " HTTP/1.1\r\n\r\n"); }
};

TEST(ImageFileServerTest, ServesTheOneImageAndNothingElse)
{
    const auto path = std::filesystem::temp_directory_path() / ("image server " + std::to_string(::getpid()) + ".iso");
    std::string image(300000, '\0');
    for (std::size_t n = 0; n < image.size(); ++n) {
        image[n] = static_cast<char>('a' + n % 26);
    }
    std::ofstream(path, std::ios::binary) << image;
    const std::string name = percentEncodePath(path.string());
    std::string error;
    auto server = ImageFileServer::start("127.0.0.1", 0, path.string(), name, error);
    ASSERT_TRUE(server) << error;
    const std::uint16_t port = server->port();
    ASSERT_NE(port, 0);
    // "/", 128 random bits in hexadecimal, the image's name; another server of it draws other bits.
    const std::string urlPath = server->urlPath();
    ASSERT_EQ(urlPath.size(), 33 + name.size());
    EXPECT_EQ(urlPath.substr(33), name);
    EXPECT_EQ(urlPath.find_first_not_of("0123456789abcdef", 1), 33U);
    EXPECT_NE(ImageFileServer::start("127.0.0.1", 0, path.string(), name, error)->urlPath(), urlPath);

    const std::string whole = imageServerExchange(port, "GET " + urlPath + " HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(whole.rfind("HTTP/1.1 200 OK\r\n", 0), 0U);
    EXPECT_EQ(bodyOf(whole), image);

    const std::string part =
        imageServerExchange(port, "GET " + urlPath + " HTTP/1.1\r\nRange: bytes=10-19\r\n\r\n");
    EXPECT_EQ(part.rfind("HTTP/1.1 206", 0), 0U);
    EXPECT_NE(part.find("Content-Range: bytes 10-19/300000"), std::string::npos);
    EXPECT_EQ(bodyOf(part), image.substr(10, 10));

    const std::string head = imageServerExchange(port, "HEAD " + urlPath + " HTTP/1.1\r\n\r\n");
    EXPECT_NE(head.find("Content-Length: 300000"), std::string::npos);
    EXPECT_EQ(bodyOf(head), "");

    // A request line that does not name the image is answered once it ends,
    // without waiting for the rest of its head, and the connection closed.
    struct ImageServerRefusal {
        std::string request;
        const char* status;
    };
    for (const ImageServerRefusal& c :
         {ImageServerRefusal{"GET /etc/passwd HTTP/1.1\r\n", "404 Not Found"},
          {"GET " + name + " HTTP/1.1\r\n", "404 Not Found"},  // the image's name without the secret
          {"GET /" + std::string(32, '0') + name + " HTTP/1.1\r\n", "404 Not Found"},  // another secret
          {"GET /" + std::string(100000, 'a') + " HTTP/1.1\r\n", "404 Not Found"},
          {"GET " + urlPath.substr(0, 33) + path.string() + " HTTP/1.1\r\n", "404 Not Found"},  // blank unencoded
          {"PUT " + urlPath + " HTTP/1.1\r\n\r\n", "405 Method Not Allowed"},
          {"GET " + urlPath + " HTTP/1.1\r\nRange: bytes=400000-\r\n\r\n", "416 Range Not Satisfiable"}}) {
        SCOPED_TRACE(c.request.substr(0, 200));
        EXPECT_EQ(imageServerExchange(port, c.request),
                  std::string("HTTP/1.1 ") + c.status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }
    server.reset();
    EXPECT_EQ(imageServerExchange(port, "GET " + urlPath + " HTTP/1.1\r\n\r\n"), "") << "gone with its owner";
    std::filesystem::remove(path);
}

TEST(ImageFileServerTest, IdleAndSlowClientsNeitherPileUpNorStopService)
{
    // Deadlines far beyond the test: whatever frees room here is the lobby's cap.
    const ImageServerLimits limits{.requestLineDeadline = std::chrono::minutes(10), .maxWaiting = 8,
                                   .headDeadline = std::chrono::minutes(10), .maxConnections = 4};
    ServedImage served(limits);
    ASSERT_TRUE(served.server);
    const std::size_t threadsBefore = entriesOf("/proc/self/task");
    const std::size_t descriptorsBefore = entriesOf("/proc/self/fd");

    ClientSockets clients;
    for (int n = 0; n < 30; ++n) {
        const int fd = connectToServer(served.server->port());
        ASSERT_GE(fd, 0);
        clients.fds.push_back(fd);
    }
    ::send(clients.fds.back(), "GET / HT", 8, MSG_NOSIGNAL);

    const std::string answer = served.get();
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0U) << "served while the idle ones wait";
    EXPECT_EQ(bodyOf(answer), served.image);
    EXPECT_TRUE(becomes([&] { return entriesOf("/proc/self/task") <= threadsBefore + limits.maxConnections; }))
        << entriesOf("/proc/self/task") - threadsBefore << " threads more";
    EXPECT_TRUE(becomes([&] {
        return entriesOf("/proc/self/fd") <=
               descriptorsBefore + clients.fds.size() + limits.maxWaiting + limits.maxConnections;
    })) << entriesOf("/proc/self/fd") - descriptorsBefore - clients.fds.size() << " server descriptors more";
    EXPECT_TRUE(closedByServer(clients.fds.front())) << "the oldest idle one made room";
}

TEST(ImageFileServerTest, ClosesIdleAndSlowClientsAtTheirDeadlines)
{
    using namespace std::chrono_literals;
    ServedImage served(ImageServerLimits{.requestLineDeadline = 200ms, .headDeadline = 400ms});
    ASSERT_TRUE(served.server);
    const std::string line = "GET " + served.urlPath + " HTTP/1.1\r\n";
    struct Row {
        const char* name;
        // Sent at once, then the next byte of `trickle` every 20 ms.
        std::string first;
        std::string trickle;
    };
    const Row rows[] = {
        {.name = "sends nothing", .first = "", .trickle = ""},
        {.name = "sends its request line a byte at a time", .first = "", .trickle = line},
        {.name = "names the image, then sends its head a byte at a time", .first = line,
         .trickle = "X-Slow: " + std::string(1000, 'a')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ClientSockets client;
        client.fds = {connectToServer(served.server->port())};
        ASSERT_GE(client.fds[0], 0);
        const int fd = client.fds[0];
        ::send(fd, row.first.data(), row.first.size(), MSG_NOSIGNAL);
        std::size_t sent = 0;
        EXPECT_TRUE(closedByServer(fd, [&] {
            if (sent < row.trickle.size()) {
                ::send(fd, &row.trickle[sent++], 1, MSG_NOSIGNAL);
            }
        }));
    }
    EXPECT_EQ(bodyOf(served.get()), served.image);
}

// Whether nothing came on `fd` yet and it is still open.
bool nothingYet(int fd)
{
    char byte = 0;
    const ssize_t got = ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

// What the server sends on `fd` up to its close; kNotClosed when it did not close within the guard.
std::string answerOn(int fd)
{
    std::string answer;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? answer + kNotClosed : answer;
}

// A prober that sends the start of a request line and waits for what comes:
// every first character of the secret, and a right and a wrong 8-character
// prefix, get the same answer after the same event: nothing before the line
// ends (not even once a whole request of the managed system was served
// after them), 404 at its end, and a close without an answer at the deadline.
TEST(ImageFileServerTest, NoAnswerSaysHowMuchOfTheSecretALineMatched)
{
    using namespace std::chrono_literals;
    // Far longer than the test needs to reach the line ends on a loaded machine.
    ServedImage served(ImageServerLimits{.requestLineDeadline = 4s});
    ASSERT_TRUE(served.server);
    const std::string secret = served.urlPath.substr(1, 32);
    std::vector<std::string> prefixes;
    for (const char c : std::string_view("0123456789abcdef")) {
        prefixes.emplace_back(1, c);
    }
    std::string wrong = secret.substr(0, 8);
    wrong.back() = wrong.back() == '0' ? '1' : '0';
    prefixes.push_back(secret.substr(0, 8));
    prefixes.push_back(wrong);

    // Two connections for each prefix, each from an address of its own (the
    // lobby's cap for one address stays out of the way): one ends its line,
    // one never does.
    ClientSockets ending;
    ClientSockets waiting;
    for (std::size_t n = 0; n < prefixes.size(); ++n) {
        for (ClientSockets* group : {&ending, &waiting}) {
            const std::string source = "127.0." + std::to_string(group == &ending ? 1 : 2) + "." + std::to_string(n + 1);
            const int fd = connectToServer(served.server->port(), source.c_str());
            ASSERT_GE(fd, 0);
            group->fds.push_back(fd);
            const std::string start = "GET /" + prefixes[n];
            ::send(fd, start.data(), start.size(), MSG_NOSIGNAL);
        }
    }
    // The lobby read every one of them before it served this one.
    EXPECT_EQ(bodyOf(served.get()), served.image);
    for (std::size_t n = 0; n < prefixes.size(); ++n) {
        SCOPED_TRACE("GET /" + prefixes[n]);
        EXPECT_TRUE(nothingYet(ending.fds[n])) << "an answer before the line ended";
        EXPECT_TRUE(nothingYet(waiting.fds[n])) << "an answer before the line ended";
    }
    for (std::size_t n = 0; n < prefixes.size(); ++n) {
        SCOPED_TRACE("GET /" + prefixes[n]);
        ::send(ending.fds[n], " HTTP/1.1\r\n\r\n", 13, MSG_NOSIGNAL);
        EXPECT_EQ(answerOn(ending.fds[n]), "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }
    for (std::size_t n = 0; n < prefixes.size(); ++n) {
        SCOPED_TRACE("GET /" + prefixes[n]);
        EXPECT_EQ(answerOn(waiting.fds[n]), "") << "closed at the deadline, unanswered";
    }
}

// Whether the good GET (the first bytes of the image, from the loopback
// address `source`) is answered before `deadline`, tried again while the
// server turns it away.
bool servedBefore(const ServedImage& served, const char* source, std::chrono::steady_clock::time_point deadline)
{
    const std::string request = "GET " + served.urlPath + " HTTP/1.1\r\nRange: bytes=0-999\r\n\r\n";
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string answer = imageServerExchange(served.server->port(), request, source);
        if (answer.rfind("HTTP/1.1 206", 0) == 0 && bodyOf(answer) == std::string(1000, 'x')) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Clients that send a GET of the whole image and then read it too slowly, or
// not at all, from one address or from many: a newcomer from another address
// is served within seconds, and so is one from a hog's own address once the
// hogs' replies were dropped. Short limits stand in for the real ones.
TEST(ImageFileServerTest, SlowReadersDoNotHoldTheServer)
{
    using namespace std::chrono_literals;
    struct Row {
        const char* name;
        int hogs;
        bool oneAddress;
        // How often each hog reads 2 KiB; never when zero.
        std::chrono::milliseconds readEvery;
    };
    const Row rows[] = {
        {.name = "20 from one address never read", .hogs = 20, .oneAddress = true, .readEvery = 0ms},
        {.name = "16 from one address read a little now and then", .hogs = 16, .oneAddress = true, .readEvery = 100ms},
        {.name = "20 from as many addresses never read", .hogs = 20, .oneAddress = false, .readEvery = 0ms},
        {.name = "16 from as many addresses read a little now and then", .hogs = 16, .oneAddress = false,
         .readEvery = 100ms},
    };
    const ImageServerLimits limits{.headDeadline = 10min, .rateWindow = 200ms, .minimumRate = 256 * 1024};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Far more than the kernels of both ends hold for a client that does not read.
        ServedImage served(limits, 64u << 20);
        ASSERT_TRUE(served.server);
        std::vector<std::string> sources;
        ClientSockets hogs;
        for (int n = 0; n < row.hogs; ++n) {
            sources.push_back(row.oneAddress ? "127.0.0.1" : "127.0.0." + std::to_string(10 + n));
            const int fd = connectToServer(served.server->port(), sources.back().c_str(), 2048);
            ASSERT_GE(fd, 0);
            hogs.fds.push_back(fd);
            const std::string get = "GET " + served.urlPath + " HTTP/1.1\r\n\r\n";
            ::send(fd, get.data(), get.size(), MSG_NOSIGNAL);
        }
        std::atomic<bool> done{false};
        std::thread reader([&] {
            while (row.readEvery.count() > 0 && !done) {
                char buffer[2048];
                for (int fd : hogs.fds) {
                    (void)::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
                }
                std::this_thread::sleep_for(row.readEvery);
            }
        });
        // Every hog answered or turned away, when the server gets to it.
        for (int fd : hogs.fds) {
            pollfd entry{fd, POLLIN, 0};
            ::poll(&entry, 1, 2000);
        }
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        EXPECT_TRUE(servedBefore(served, "127.0.0.2", deadline)) << "a newcomer from another address";
        EXPECT_TRUE(servedBefore(served, sources.front().c_str(), deadline)) << "a newcomer from a hog's address";
        done = true;
        reader.join();
    }
}

// Strangers on loopback: `perAddress` connections from each of `addresses`
// loopback addresses from 127.0.0.2 on, each sending `request` once
// connected and then reading `bytesPerSecond` of the answer (nothing when
// zero); a connection the server ends is made again at once. They run on a
// thread of their own until destroyed.
class Strangers {
public:
    Strangers(std::uint16_t port, int addresses, int perAddress, std::string request, std::size_t bytesPerSecond)
        : port_(port), request_(std::move(request)), bytesPerSecond_(bytesPerSecond)
    {
        for (int a = 0; a < addresses; ++a) {
            for (int n = 0; n < perAddress; ++n) {
                slots_.push_back({"127.0.0." + std::to_string(2 + a), -1});
            }
        }
        thread_ = std::thread([this] { run(); });
    }
    ~Strangers()
    {
        stop_ = true;
        thread_.join();
        for (const Slot& slot : slots_) {
            if (slot.fd >= 0) {
                ::close(slot.fd);
            }
        }
    }
    Strangers(const Strangers&) = delete;
    Strangers& operator=(const Strangers&) = delete;

    // Connections made so far.
    int connects() const { return connects_; }

private:
    struct Slot {
        std::string source;
        int fd;
    };
    static constexpr std::chrono::milliseconds kTick{100};

    void run()
    {
        while (!stop_) {
            std::vector<pollfd> entries;
            for (Slot& slot : slots_) {
                if (slot.fd < 0 && (slot.fd = connectToServer(port_, slot.source.c_str(), 2048)) >= 0) {
                    ++connects_;
                    ::send(slot.fd, request_.data(), request_.size(), MSG_NOSIGNAL);
                }
                entries.push_back(pollfd{slot.fd, POLLRDHUP, 0});
            }
            ::poll(entries.data(), entries.size(), static_cast<int>(kTick.count()));
            for (std::size_t n = 0; n < slots_.size(); ++n) {
                Slot& slot = slots_[n];
                if ((entries[n].revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
                    ::close(slot.fd);
                    slot.fd = -1;
                } else if (slot.fd >= 0 && bytesPerSecond_ > 0) {
                    std::vector<char> buffer(bytesPerSecond_ * kTick.count() / 1000);
                    (void)::recv(slot.fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
                }
            }
        }
    }

    std::uint16_t port_;
    std::string request_;
    std::size_t bytesPerSecond_;
    std::vector<Slot> slots_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connects_{0};
    std::thread thread_;
};

// Clients of other addresses that do not know the image's secret path,
// however they try, cannot keep the server from the managed system: a few
// requests of its, each served within seconds while they go on. The real
// limits, and an image far bigger than the strangers' buffers.
TEST(ImageFileServerTest, StrangersCannotHoldTheServer)
{
    using namespace std::chrono_literals;
    struct Row {
        const char* name;
        int addresses;
        int perAddress;
        // Sent by each stranger: its GET of the image's name, or nothing.
        bool asksForTheName;
        std::size_t bytesPerSecond;
    };
    const Row rows[] = {
        {.name = "16 of 4 addresses take the image faster than the drop rate", .addresses = 4, .perAddress = 4,
         .asksForTheName = true, .bytesPerSecond = 6000},
        {.name = "100 of 25 addresses ask for it and never read", .addresses = 25, .perAddress = 4,
         .asksForTheName = true, .bytesPerSecond = 0},
        {.name = "100 of 25 addresses send nothing", .addresses = 25, .perAddress = 4, .asksForTheName = false,
         .bytesPerSecond = 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ServedImage served(ImageServerLimits{}, 64u << 20);
        ASSERT_TRUE(served.server);
        const std::string name = percentEncodePath(served.path.string());
        Strangers strangers(served.server->port(), row.addresses, row.perAddress,
                            row.asksForTheName ? "GET " + name + " HTTP/1.1\r\n\r\n" : "", row.bytesPerSecond);
        const int all = row.addresses * row.perAddress;
        EXPECT_TRUE(becomes([&] { return strangers.connects() >= all; })) << strangers.connects() << " connected";
        for (int request = 0; request < 3; ++request) {
            EXPECT_TRUE(servedBefore(served, "127.0.0.1", std::chrono::steady_clock::now() + 5s))
                << "request " << request;
        }
    }
}

TEST(ImageFileServerTest, KeepsAcceptingAfterDescriptorsRunOut)
{
    ServedImage served(ImageServerLimits{.headDeadline = std::chrono::minutes(10), .maxConnections = 1000});
    ASSERT_TRUE(served.server);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = entriesOf("/proc/self/fd") + 20;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    {
        // Client and server ends share the one limit: both run out, and
        // connections stay waiting that the server cannot accept.
        ClientSockets clients;
        for (int fd; (fd = connectToServer(served.server->port())) >= 0;) {
            clients.fds.push_back(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::setrlimit(RLIMIT_NOFILE, &saved);
    }
    EXPECT_EQ(bodyOf(served.get()), served.image);
}

TEST(ImageFileServerTest, PathEncodingAndLocalAddress)
{
    EXPECT_EQ(percentEncodePath("/tmp/a b/c%d#e?.iso"), "/tmp/a%20b/c%25d%23e%3F.iso");
    EXPECT_EQ(percentEncodePath("C:/images/fedora8.iso"), "C%3A/images/fedora8.iso");
    EXPECT_EQ(localAddressTowards("127.0.0.1", "664"), "127.0.0.1");
    EXPECT_FALSE(localAddressTowards("", "664").has_value());
}

}  // namespace
}  // namespace pelk::net

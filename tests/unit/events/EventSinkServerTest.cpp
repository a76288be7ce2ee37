// The event sink on loopback: a receiver started as the event viewer starts
// it answers and delivers, keeps serving past bad and stalled connections,
// and refuses connections once stopped.
#include "events/AlertPrinter.h"
#include "events/EventSinkServer.h"
#include "events/IndicationListeners.h"
#include "events/LocalNetwork.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vantrel::events {
namespace {

// A loopback port no socket holds, below the kernel's range of ports for
// outgoing connections: a port of that range, free when checked, can be
// taken by another program's connection before the sink binds it.
std::uint16_t freeLoopbackPort() {
    static std::minstd_rand pick(static_cast<unsigned>(::getpid()));
    for (;;) {
        const auto port = static_cast<std::uint16_t>(20000 + pick() % 12000);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (free) return port;
    }
}

// A connected loopback socket, or -1.
int connectTo(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The sink binds on a thread of its own, which a busy machine may start late.
int connectWhenListening(std::uint16_t port) {
    for (int attempt = 0; attempt < 6000; ++attempt) {
        const int fd = connectTo(port);
        if (fd >= 0) return fd;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

// Sends `request`, says it sends nothing more and reads until the sink
// closes the connection.
std::string exchange(int fd, const std::string& request) {
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    std::string reply;
    char buffer[4096];
    for (ssize_t count; (count = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, count);
    ::close(fd);
    return reply;
}

std::string post(const std::string& body, const std::string& contentType = "application/soap+xml;charset=UTF-8") {
    return "POST /eventsink HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

const std::string kSinkEvent =
    "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Header/><s:Body><p:A xmlns:p=\"urn:a\">"
    "<p:MessageID>PLAT0013</p:MessageID><p:SystemName/></p:A></s:Body></s:Envelope>";

struct SinkAlerts {
    std::mutex mutex;
    std::vector<AlertMap> alerts;
};

int keepSinkAlert(AlertMap alert, const void* userData) {
    auto* sink = static_cast<SinkAlerts*>(const_cast<void*>(userData));
    std::lock_guard<std::mutex> lock(sink->mutex);
    sink->alerts.push_back(std::move(alert));
    return 0;
}

// A listener on `port` with the standard streams captured. Its end stops the
// listeners and takes the streams back, also when an assertion ends the test
// early: a listener left running would call into the test's freed state, and
// a capture left open makes the next test's capture abort the program, either
// report going to the captured stream where nobody sees it.
class CapturedListener {
public:
    CapturedListener(std::uint16_t port, AlertMapCallback callback, const void* userData) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        listener_ = startIndicationListener(port, "", "/eventsink", callback, userData, nullptr);
    }
    CapturedListener(const CapturedListener&) = delete;
    CapturedListener& operator=(const CapturedListener&) = delete;
    // Ended early, the test's failure and what the listener printed were
    // captured too: they are shown.
    ~CapturedListener() {
        if (stopped_) return;
        stop();
        std::fputs(out_.c_str(), stdout);
        std::fputs(err_.c_str(), stderr);
    }

    bool started() const { return listener_ != nullptr; }
    // Stops every listener and ends the capture; what they printed is out()
    // and err() from then on.
    int stop() {
        stopped_ = true;
        const int status = stopEventListeners();
        out_ = testing::internal::GetCapturedStdout();
        err_ = testing::internal::GetCapturedStderr();
        return status;
    }
    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }

private:
    std::unique_ptr<IndicationListener> listener_;
    bool stopped_ = false;
    std::string out_;
    std::string err_;
};

TEST(EventSinkServerTest, ServesDeliversAndStops) {
    const std::uint16_t port = freeLoopbackPort();
    SinkAlerts sink;
    CapturedListener listener(port, keepSinkAlert, &sink);
    ASSERT_TRUE(listener.started());

    // A connection that stalls halfway through its header holds nothing up.
    const int stalled = connectWhenListening(port);
    ASSERT_GE(stalled, 0);
    ::send(stalled, "POST /eventsink HTTP/1.1\r\nHo", 28, MSG_NOSIGNAL);

    EXPECT_EQ(exchange(connectTo(port), post(kSinkEvent)), "HTTP/1.1 200 OK\r\nServer: eventsink/1.0\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(exchange(connectTo(port), post("<a>", "application/soap+xml")),
              "HTTP/1.1 400 Bad Request\r\nServer: eventsink/1.0\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(exchange(connectTo(port), "POST / HTTP/1.1\r\nContent-Length: 2000000\r\n\r\n" + std::string(70000, 'x')),
              "HTTP/1.1 413 Payload Too Large\r\nServer: eventsink/1.0\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(exchange(connectTo(port), "POST / HTTP/1.1\r\nX: " + std::string(9000, 'y') + "\r\n\r\n"),
              "HTTP/1.1 431 Request Header Fields Too Large\r\nServer: eventsink/1.0\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(exchange(connectTo(port), post(kSinkEvent)), "HTTP/1.1 200 OK\r\nServer: eventsink/1.0\r\nContent-Length: 0\r\n\r\n");
    ::close(stalled);

    EXPECT_EQ(stopEventListeners(), 0);
    EXPECT_EQ(connectTo(port), -1);
    EXPECT_EQ(listener.stop(), 0);
    const std::string& out = listener.out();
    EXPECT_NE(out.find("eventsink: binding http on 127.0.0.1:" + std::to_string(port) + "\n"), std::string::npos);

    std::lock_guard<std::mutex> lock(sink.mutex);
    ASSERT_EQ(sink.alerts.size(), 2u);
    EXPECT_EQ(sink.alerts[0], (AlertMap{{"MessageID", "PLAT0013"}, {"SystemName", "127.0.0.1"}}));
}

std::string chunkedPost(const std::string& body, const std::string& trailer) {
    char size[16];
    std::snprintf(size, sizeof size, "%zx", body.size());
    return "POST /eventsink HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/soap+xml\r\n"
           "Transfer-Encoding: chunked\r\n\r\n" +
           std::string(size) + "\r\n" + body + "\r\n0\r\n" + trailer + "\r\n";
}

// Whatever one request holds, it is answered on its own connection and the
// sink keeps serving the next sender.
TEST(EventSinkServerTest, HostileRequestsAreAnsweredAndServingGoesOn) {
    const std::string ok = "HTTP/1.1 200 OK\r\nServer: eventsink/1.0\r\nContent-Length: 0\r\n\r\n";
    // What could not be read is refused, and the sender told to close.
    auto refusal = [](const std::string& status) {
        return "HTTP/1.1 " + status + "\r\nServer: eventsink/1.0\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    };
    const std::string badRequest = refusal("400 Bad Request");
    const std::string fieldsTooLarge = refusal("431 Request Header Fields Too Large");
    const std::string tooLarge = refusal("413 Payload Too Large");
    struct Case {
        const char* name;
        std::string request;
        std::string reply;
        bool halfClose = false;
    };
    const Case cases[] = {
        {.name = "trailer of 65535 bytes", .request = chunkedPost(kSinkEvent, "X-T: " + std::string(65535, 't') + "\r\n"),
         .reply = fieldsTooLarge},
        {.name = "trailer past the header bound",
         .request = chunkedPost(kSinkEvent, "X-T: " + std::string(9000, 't') + "\r\n"),
         .reply = fieldsTooLarge},
        {.name = "short trailer", .request = chunkedPost(kSinkEvent, "X-T: t\r\n"), .reply = ok},
        {.name = "chunk line past the bound",
         .request = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5;" + std::string(9000, 'e'),
         .reply = fieldsTooLarge},
        {.name = "chunk larger than the body bound",
         .request = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n200000\r\nxx",
         .reply = tooLarge},
        {.name = "no HTTP at all", .request = std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\r\n\r\n", 13),
         .reply = badRequest},
        {.name = "request cut short", .request = "POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc",
         .reply = badRequest, .halfClose = true},
        {.name = "head cut short", .request = "POST / HTTP/1.1\r\nHost", .reply = badRequest, .halfClose = true},
    };
    const std::uint16_t port = freeLoopbackPort();
    SinkAlerts sink;
    CapturedListener listener(port, keepSinkAlert, &sink);
    ASSERT_TRUE(listener.started());
    const int probe = connectWhenListening(port);
    ASSERT_GE(probe, 0);
    ::close(probe);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const int fd = connectTo(port);
        ASSERT_GE(fd, 0);
        if (row.halfClose) {
            ::send(fd, row.request.data(), row.request.size(), MSG_NOSIGNAL);
            ::shutdown(fd, SHUT_WR);
        }
        EXPECT_EQ((exchange)(fd, row.halfClose ? "" : row.request), row.reply);
        EXPECT_EQ(exchange(connectTo(port), post(kSinkEvent)), ok);
    }
    EXPECT_EQ(listener.stop(), 0);
    const std::string& errors = listener.err();
    EXPECT_NE(errors.find("eventsink: request from 127.0.0.1 refused: 431 Request Header Fields Too Large"),
              std::string::npos);
}

// One reply read from a connection that stays open: its head and the
// Content-Length bytes after it; empty when the sink closed or went silent.
std::string readReply(int fd) {
    timeval wait{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string reply;
    char byte;
    while (reply.find("\r\n\r\n") == std::string::npos) {
        if (::recv(fd, &byte, 1, 0) != 1) return {};
        reply += byte;
    }
    const std::size_t length = reply.find("Content-Length: ");
    if (length == std::string::npos) return reply;
    std::size_t body = std::stoul(reply.substr(length + 16));
    for (char buffer[4096]; body > 0;) {
        const ssize_t count = ::recv(fd, buffer, std::min(body, sizeof buffer), 0);
        if (count <= 0) return {};
        reply.append(buffer, count);
        body -= static_cast<std::size_t>(count);
    }
    return reply;
}

bool closedBySink(int fd) {
    char byte;
    return ::recv(fd, &byte, 1, 0) == 0;
}

std::string sinkEvent(int sender, int number) {
    return "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Header/><s:Body><p:A xmlns:p=\"urn:a\">"
           "<p:MessageID>PLAT0013</p:MessageID><p:SystemName>" +
           std::to_string(sender) + ":" + std::to_string(number) + "</p:SystemName></p:A></s:Body></s:Envelope>";
}

// A sender that keeps its connection gets every request answered and
// delivered, one after the other or pipelined, until it asks to close.
TEST(EventSinkServerTest, KeptConnectionsArePipelinedAndClosedOnRequest) {
    const std::string ok = "HTTP/1.1 200 OK\r\nServer: eventsink/1.0\r\nContent-Length: 0\r\n\r\n";
    const std::uint16_t port = freeLoopbackPort();
    SinkAlerts sink;
    CapturedListener listener(port, keepSinkAlert, &sink);
    ASSERT_TRUE(listener.started());
    const int fd = connectWhenListening(port);
    ASSERT_GE(fd, 0);
    const auto send = [fd](const std::string& bytes) { ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); };

    send(post(sinkEvent(0, 1)));
    EXPECT_EQ(readReply(fd), ok);
    send(post(sinkEvent(0, 2)));
    EXPECT_EQ(readReply(fd), ok);
    // Three at once, the last one cut in the middle of its header.
    const std::string third = post(sinkEvent(0, 5));
    send(post(sinkEvent(0, 3)) + post("<a>", "application/soap+xml") + post(sinkEvent(0, 4)) + third.substr(0, 20));
    EXPECT_EQ(readReply(fd), ok);
    EXPECT_EQ(readReply(fd), "HTTP/1.1 400 Bad Request\r\nServer: eventsink/1.0\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(readReply(fd), ok);
    send(third.substr(20));
    EXPECT_EQ(readReply(fd), ok);
    std::string last = post(sinkEvent(0, 6));
    last.insert(last.find("\r\n") + 2, "Connection: close\r\n");
    send(last);
    EXPECT_EQ(readReply(fd), "HTTP/1.1 200 OK\r\nServer: eventsink/1.0\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(closedBySink(fd));
    ::close(fd);

    EXPECT_EQ(listener.stop(), 0);
    std::lock_guard<std::mutex> lock(sink.mutex);
    std::vector<std::string> delivered;
    for (const AlertMap& alert : sink.alerts) delivered.push_back(alert.at("SystemName"));
    EXPECT_EQ(delivered, (std::vector<std::string>{"0:1", "0:2", "0:3", "0:4", "0:5", "0:6"}));
}

// `senders` threads each send `events` events (sinkEvent(sender, number)) on
// one kept connection, odd senders two requests before reading two replies;
// the 200 replies each sender read.
std::vector<int> sendOnKeptConnections(std::uint16_t port, int senders, int events) {
    std::vector<int> answered(static_cast<std::size_t>(senders), 0);
    std::vector<std::thread> threads;
    for (int sender = 0; sender < senders; ++sender) {
        threads.emplace_back([&, sender] {
            const int fd = connectTo(port);
            const int batch = sender % 2 + 1;
            for (int number = 0; number < events; number += batch) {
                std::string bytes;
                for (int k = 0; k < batch; ++k) bytes += post(sinkEvent(sender, number + k));
                ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
                for (int k = 0; k < batch; ++k) {
                    answered[static_cast<std::size_t>(sender)] += readReply(fd).starts_with("HTTP/1.1 200 OK\r\n");
                }
            }
            ::close(fd);
        });
    }
    for (std::thread& thread : threads) thread.join();
    return answered;
}

// Many senders on kept connections at once, some pipelining: every event is
// answered and delivered exactly once.
TEST(EventSinkServerTest, NoEventLostFromManyKeptConnections) {
    constexpr int kSenders = 16;
    constexpr int kEvents = 200;
    const std::uint16_t port = freeLoopbackPort();
    SinkAlerts sink;
    CapturedListener listener(port, keepSinkAlert, &sink);
    ASSERT_TRUE(listener.started());
    ::close(connectWhenListening(port));
    const std::vector<int> answered = sendOnKeptConnections(port, kSenders, kEvents);
    EXPECT_EQ(listener.stop(), 0);
    EXPECT_EQ(answered, std::vector<int>(kSenders, kEvents));
    std::lock_guard<std::mutex> lock(sink.mutex);
    std::set<std::string> delivered;
    for (const AlertMap& alert : sink.alerts) delivered.insert(alert.at("SystemName"));
    EXPECT_EQ(sink.alerts.size(), std::size_t{kSenders * kEvents});
    EXPECT_EQ(delivered.size(), std::size_t{kSenders * kEvents});
}

// The viewer's printer behind many kept connections served side by side:
// every event's block is on standard output once, whole (no line of another
// block inside it), and each sender's blocks in the order it sent them, the
// last ones too once the listener has stopped.
TEST(EventSinkServerTest, PrintedBlocksStayWholeOncePerEventAndInOrder) {
    constexpr int kSenders = 16;
    constexpr int kEvents = 150;
    const std::uint16_t port = freeLoopbackPort();
    CapturedListener listener(port, printAlert, nullptr);
    ASSERT_TRUE(listener.started());
    ::close(connectWhenListening(port));
    const std::vector<int> answered = sendOnKeptConnections(port, kSenders, kEvents);
    EXPECT_EQ(listener.stop(), 0);
    const std::string& out = listener.out();
    EXPECT_EQ(answered, std::vector<int>(kSenders, kEvents));

    std::map<std::string, std::pair<int, int>> expected;  // block -> (sender, number)
    for (int sender = 0; sender < kSenders; ++sender) {
        for (int number = 0; number < kEvents; ++number) {
            std::ostringstream block;
            writeAlert({{"MessageID", "PLAT0013"}, {"SystemName", std::to_string(sender) + ":" + std::to_string(number)}},
                       false, block);
            expected[block.str()] = {sender, number};
        }
    }
    const std::string rule = std::string(80, '-') + "\n";
    std::vector<int> nextNumber(kSenders, 0);
    int blocks = 0;
    // The binding lines come before the first block.
    std::size_t start = out.find("Message ");
    ASSERT_NE(start, std::string::npos);
    for (std::size_t end; (end = out.find(rule, start)) != std::string::npos; start = end + rule.size()) {
        const std::string block = out.substr(start, end + rule.size() - start);
        const auto found = expected.find(block);
        ASSERT_NE(found, expected.end()) << "not one whole block:\n" << block;
        const auto [sender, number] = found->second;
        EXPECT_EQ(number, nextNumber[static_cast<std::size_t>(sender)]) << "sender " << sender;
        nextNumber[static_cast<std::size_t>(sender)] = number + 1;
        ++blocks;
    }
    EXPECT_EQ(start, out.size());
    EXPECT_EQ(blocks, kSenders * kEvents);
}

// A terminal that takes a while to show what is written to it, and knows
// which events' blocks it has shown (by their SystemName line).
class SlowTerminal : public std::streambuf {
public:
    bool shows(const std::string& systemName) {
        std::lock_guard<std::mutex> lock(mutex_);
        return shown_.contains(systemName);
    }

protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::string_view written(text, static_cast<std::size_t>(count));
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::size_t at = 0; (at = written.find("SystemName ", at)) != std::string_view::npos;) {
            const std::size_t value = written.find(" - ", at) + 3;
            const std::size_t end = written.find('\n', value);
            shown_.insert(std::string(written.substr(value, end - value)));
            at = end;
        }
        return count;
    }
    int overflow(int character) override { return character; }

private:
    std::mutex mutex_;
    std::set<std::string> shown_;
};

int printToTerminal(AlertMap alert, const void* terminal) {
    writeAlert(std::move(alert), false, *static_cast<std::ostream*>(const_cast<void*>(terminal)));
    return 0;
}

// A sender that has its acknowledgement may forget the event: by then its
// block is on the terminal, so a listener that ends right after loses nothing
// it acknowledged, also while many kept connections are served side by side.
TEST(EventSinkServerTest, AnEventIsShownBeforeItIsAcknowledged) {
    constexpr int kSenders = 8;
    constexpr int kEvents = 25;
    SlowTerminal terminal;
    std::ostream out(&terminal);
    const std::uint16_t port = freeLoopbackPort();
    CapturedListener listener(port, printToTerminal, &out);
    ASSERT_TRUE(listener.started());
    ::close(connectWhenListening(port));
    std::vector<int> acknowledgedUnshown(kSenders, 0);
    std::vector<std::thread> senders;
    for (int sender = 0; sender < kSenders; ++sender) {
        senders.emplace_back([&, sender] {
            const int fd = connectTo(port);
            for (int number = 0; number < kEvents; ++number) {
                const std::string request = post(sinkEvent(sender, number));
                ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
                if (readReply(fd).starts_with("HTTP/1.1 200 OK\r\n") &&
                    !terminal.shows(std::to_string(sender) + ":" + std::to_string(number))) {
                    ++acknowledgedUnshown[static_cast<std::size_t>(sender)];
                }
            }
            ::close(fd);
        });
    }
    for (std::thread& sender : senders) sender.join();
    EXPECT_EQ(listener.stop(), 0);
    EXPECT_EQ(acknowledgedUnshown, std::vector<int>(kSenders, 0));
}

int throwOnEveryAlert(AlertMap, const void*) { throw std::runtime_error("no room for the alert"); }

// A receiver that throws fails the one request it was handed; the sink keeps
// serving and says why.
TEST(EventSinkServerTest, AReceiverThatThrowsFailsOnlyItsRequest) {
    const std::uint16_t port = freeLoopbackPort();
    CapturedListener listener(port, throwOnEveryAlert, nullptr);
    ASSERT_TRUE(listener.started());
    const std::string failed =
        "HTTP/1.1 400 Bad Request\r\nServer: eventsink/1.0\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    EXPECT_EQ(exchange(connectWhenListening(port), post(kSinkEvent)), failed);
    EXPECT_EQ(exchange(connectTo(port), post(kSinkEvent)), failed);
    EXPECT_EQ(listener.stop(), 0);
    EXPECT_NE(listener.err().find(
                  "eventsink: request from 127.0.0.1 failed: no room for the alert\n"),
              std::string::npos);
}

int throwOnSenderNine(AlertMap alert, const void* userData) {
    if (alert["SystemName"].starts_with("9:")) throw std::runtime_error("no room for the alert");
    return keepSinkAlert(std::move(alert), userData);
}

// Requests pipelined in one send are answered in order, every reply once,
// up to the one that ends the connection: a request that asks to close, one
// that cannot be read, or one whose handling fails.
TEST(EventSinkServerTest, PipelinedRequestsAreAnsweredInOrderUpToTheEnd) {
    const std::string ok = "HTTP/1.1 200 OK\r\nServer: eventsink/1.0\r\nContent-Length: 0\r\n\r\n";
    const std::string okClose =
        "HTTP/1.1 200 OK\r\nServer: eventsink/1.0\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    const std::string badClose =
        "HTTP/1.1 400 Bad Request\r\nServer: eventsink/1.0\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    std::string closing = post(sinkEvent(1, 2));
    closing.insert(closing.find("\r\n") + 2, "Connection: close\r\n");
    const struct {
        std::string requests;
        std::string replies;
        std::vector<std::string> delivered;
    } rows[] = {
        {post(sinkEvent(1, 1)) + closing + post(sinkEvent(1, 3)), ok + okClose, {"1:1", "1:2"}},
        {post(sinkEvent(2, 1)) + post(sinkEvent(2, 2)) + "GARBAGE\r\n\r\n" + post(sinkEvent(2, 3)), ok + ok + badClose,
         {"2:1", "2:2"}},
        {post(sinkEvent(3, 1)) + post(sinkEvent(9, 1)) + post(sinkEvent(3, 2)), ok + badClose, {"3:1"}},
    };
    const std::uint16_t port = freeLoopbackPort();
    SinkAlerts sink;
    CapturedListener listener(port, throwOnSenderNine, &sink);
    ASSERT_TRUE(listener.started());
    ::close(connectWhenListening(port));
    for (const auto& row : rows) {
        EXPECT_EQ(exchange(connectTo(port), row.requests), row.replies);
        std::lock_guard<std::mutex> lock(sink.mutex);
        std::vector<std::string> delivered;
        for (const AlertMap& alert : sink.alerts) delivered.push_back(alert.at("SystemName"));
        sink.alerts.clear();
        EXPECT_EQ(delivered, row.delivered);
    }
    EXPECT_EQ(listener.stop(), 0);
    const std::string& errors = listener.err();
    EXPECT_NE(errors.find("eventsink: request from 127.0.0.1 refused: 400 Bad Request"), std::string::npos);
    EXPECT_NE(errors.find("eventsink: request from 127.0.0.1 failed: no room for the alert"), std::string::npos);
}

TEST(EventSinkServerTest, StartFailuresAreReported) {
    const std::uint16_t port = freeLoopbackPort();
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::listen(holder, 1);
    EXPECT_FALSE(isPortFree(port));

    allowEventListenerStarts();
    testing::internal::CaptureStderr();
    EXPECT_EQ(startEventListener(port, ""), -1);
    EXPECT_EQ(startEventListener(port, "/nonexistent/cert.pem"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Port " + std::to_string(port) + " is already in use. Please use an unused port.\n"
              "Port " + std::to_string(port) + " is already in use. Please use an unused port.\n");
    ::close(holder);

    testing::internal::CaptureStderr();
    EXPECT_EQ(startEventListener(port, "/nonexistent/cert.pem"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Certificate not found: /nonexistent/cert.pem\n");
}

}  // namespace
}  // namespace vantrel::events

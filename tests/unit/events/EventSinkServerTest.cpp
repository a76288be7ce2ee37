// The event sink on loopback: a receiver started as the event viewer starts
// it answers and delivers, keeps serving past bad and stalled connections,
// and refuses connections once stopped.
#include "events/EventSinkServer.h"
#include "events/IndicationListeners.h"
#include "events/LocalNetwork.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantrel::events {
namespace {

std::uint16_t freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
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

int connectWhenListening(std::uint16_t port) {
    for (int attempt = 0; attempt < 500; ++attempt) {
        const int fd = connectTo(port);
        if (fd >= 0) return fd;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

// Sends `request` and reads until the sink closes the connection.
std::string exchange(int fd, const std::string& request) {
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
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

TEST(EventSinkServerTest, ServesDeliversAndStops) {
    const std::uint16_t port = freeLoopbackPort();
    SinkAlerts sink;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto listener = startIndicationListener(port, "", "/eventsink", keepSinkAlert, &sink, nullptr);
    ASSERT_NE(listener, nullptr);

    // A connection that stalls halfway through its header holds nothing up.
    const int stalled = connectWhenListening(port);
    ASSERT_GE(stalled, 0);
    ::send(stalled, "POST /eventsink HTTP/1.1\r\nHo", 28, MSG_NOSIGNAL);

    EXPECT_EQ(exchange(connectTo(port), post(kSinkEvent)), "HTTP/1.1 200 OK\r\nServer: eventsink/1.0\r\n\r\n");
    EXPECT_EQ(exchange(connectTo(port), post("<a>", "application/soap+xml")),
              "HTTP/1.1 400 Bad Request\r\nServer: eventsink/1.0\r\n\r\n");
    EXPECT_EQ(exchange(connectTo(port), "POST / HTTP/1.1\r\nContent-Length: 2000000\r\n\r\n" + std::string(70000, 'x')),
              "");
    EXPECT_EQ(exchange(connectTo(port), "POST / HTTP/1.1\r\nX: " + std::string(9000, 'y') + "\r\n\r\n"), "");
    EXPECT_EQ(exchange(connectTo(port), post(kSinkEvent)), "HTTP/1.1 200 OK\r\nServer: eventsink/1.0\r\n\r\n");
    ::close(stalled);

    EXPECT_EQ(stopEventListeners(), 0);
    EXPECT_EQ(connectTo(port), -1);
    EXPECT_EQ(stopEventListeners(), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("eventsink: binding http on 127.0.0.1:" + std::to_string(port) + "\n"), std::string::npos);

    std::lock_guard<std::mutex> lock(sink.mutex);
    ASSERT_EQ(sink.alerts.size(), 2u);
    EXPECT_EQ(sink.alerts[0], (AlertMap{{"MessageID", "PLAT0013"}, {"SystemName", "127.0.0.1"}}));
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

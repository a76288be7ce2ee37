// The relay library's alert server against a relay made of stunnel (verifying
// client certificates) and a relay side played by the test: registration,
// handovers carried to where the filter points them or refused, a lost
// registration made again, and the stop.
#include "platform/Clock.h"
#include "platform/vesk/VeskApi.h"

#include "LoopbackPeers.h"
#include "RelayPeers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace {
using namespace platformtest;

constexpr const char* kTarget = "desk-alerts";
// Long enough for a registration that would come: the wait before one is made
// again lasts milliseconds under the test's clock.
constexpr std::chrono::milliseconds kNothingMore{500};
const std::string kRegistered = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: vesk-alerts\r\nConnection: Upgrade\r\n\r\n";

// Sends the local endpoint "-alerts" names to loopback, as the console's filter
// would send it to this computer's name; records what it was offered.
struct AlertFilter {
    std::mutex mutex;
    std::vector<std::string> offered;
    bool allow = true;
    std::string host = "127.0.0.1";
};

bool toLoopback(void* context, Endpoint_t* endpoint) {
    auto* filter = static_cast<AlertFilter*>(context);
    std::lock_guard lock(filter->mutex);
    filter->offered.push_back(std::string(Endpoint_get_host(endpoint)) + ":" + Endpoint_get_port(endpoint));
    Endpoint_set_host(endpoint, filter->host.c_str());
    return filter->allow;
}

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::string handover(const std::string& host, std::uint16_t port) {
    return "CONNECT " + host + ":" + std::to_string(port) + " HTTP/1.1\r\nHost: " + host + ":" +
           std::to_string(port) + "\r\n\r\n";
}

// An alert server whose relay side answers registrations with `answer`.
class AlertServerRun {
public:
    AlertServerRun(const std::filesystem::path& folder, const RelayFiles& files, const std::string& answer,
                   AlertFilter* filter, const CertificateFiles* relayServer = nullptr)
        : side(answer), relay(folder, "alerts-" + std::to_string(++runs), relayServer ? *relayServer : files.server,
                              files.ca, side.port),
          data_(InitData_new()) {
        const std::string relayPort = std::to_string(relay.port);
        InitData_set_endpoint(data_, kTarget, "127.0.0.1", relayPort.c_str());
        InitData_set_cert_file(data_, files.client.certificate.c_str(), files.client.key.c_str(),
                               files.ca.certificate.c_str());
        InitData_set_filter(data_, toLoopback, filter);
    }
    ~AlertServerRun() {
        vesk_server_deinit(data_);
        InitData_delete(data_);
    }
    int init() { return vesk_server_init(data_); }
    void deinit() { vesk_server_deinit(data_); }

    AlertRelaySide side;
    RelayServer relay;

private:
    static inline int runs = 0;
    InitData* data_;
};

class VeskAlertServer : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!haveRelayPeers()) return;
        folder_ = makeTempFolder("vesk-alerts");
        files_ = std::make_unique<RelayFiles>(makeRelayFiles(folder_));
        vesk_setlogger(collectVeskLog);
    }
    static void TearDownTestSuite() { vesk_setlogger(nullptr); }
    void SetUp() override {
        if (!files_) GTEST_SKIP() << "stunnel4, tinyproxy or openssl is not installed";
        // The wait before a registration is made again passes in a few milliseconds.
        platform::setClockForTesting(&clock_);
        takeVeskLog();
    }
    void TearDown() override { platform::setClockForTesting(nullptr); }

    static inline std::filesystem::path folder_;
    static inline std::unique_ptr<RelayFiles> files_;
    platform::ScaledClock clock_{1000};
};

TEST_F(VeskAlertServer, RegistersTheTargetAndCarriesEachHandoverWhereTheFilterPointsIt) {
    EchoServer local;
    AlertFilter filter;
    AlertServerRun run(folder_, *files_, kRegistered, &filter);
    ASSERT_TRUE(run.relay.ready);
    ASSERT_EQ(run.init(), 0) << takeVeskLog();
    auto [first, head] = run.side.nextRegistration();
    ASSERT_NE(first.fd, -1) << takeVeskLog();
    EXPECT_EQ(head, "GET /alerts/desk-alerts HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(run.relay.port) +
                        "\r\nConnection: Upgrade\r\nUpgrade: vesk-alerts\r\n\r\n");

    // The sender's first bytes may come with the handover's head.
    ASSERT_TRUE(sendAll(first.fd, bytes(handover(kTarget, local.port) + "early")));
    EXPECT_EQ(receiveHead(first.fd), "HTTP/1.1 200 Connection established\r\n\r\n") << takeVeskLog();
    EXPECT_EQ(receiveExactly(first.fd, 5), bytes("early"));
    ASSERT_TRUE(sendAll(first.fd, bytes("alert")));
    EXPECT_EQ(receiveExactly(first.fd, 5), bytes("alert"));

    // The handed-over registration is replaced at once, and the next alert
    // goes through while the first is still open.
    auto [second, secondHead] = run.side.nextRegistration();
    ASSERT_NE(second.fd, -1) << takeVeskLog();
    ASSERT_TRUE(sendAll(second.fd, bytes(handover(kTarget, local.port))));
    EXPECT_EQ(receiveHead(second.fd), "HTTP/1.1 200 Connection established\r\n\r\n");
    ASSERT_TRUE(sendAll(second.fd, bytes("x")));
    EXPECT_EQ(receiveExactly(second.fd, 1), bytes("x"));

    // A name of this computer may stand for a loopback address nothing
    // listens on; the local server on 127.0.0.1 takes the alert.
    {
        std::lock_guard lock(filter.mutex);
        filter.host = "127.0.1.1";
    }
    auto [third, thirdHead] = run.side.nextRegistration();
    ASSERT_NE(third.fd, -1) << takeVeskLog();
    ASSERT_TRUE(sendAll(third.fd, bytes(handover(kTarget, local.port))));
    EXPECT_EQ(receiveHead(third.fd), "HTTP/1.1 200 Connection established\r\n\r\n") << takeVeskLog();
    ASSERT_TRUE(sendAll(third.fd, bytes("y")));
    EXPECT_EQ(receiveExactly(third.fd, 1), bytes("y"));

    EXPECT_EQ(local.accepted.load(), 3);
    std::lock_guard lock(filter.mutex);
    EXPECT_EQ(filter.offered, (std::vector<std::string>(3, "desk-alerts:" + std::to_string(local.port))));
}

TEST_F(VeskAlertServer, RefusesHandoversItMustNotCarry) {
    EchoServer local;
    const std::uint16_t closedPort = freeLoopbackPort();
    struct Row {
        const char* name;
        std::string handover;
        bool allow;
        std::string answer;
        std::string logged;
    };
    const Row rows[] = {
        {.name = "another host than the registered endpoint", .handover = handover("127.0.0.1", local.port),
         .allow = true, .answer = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n",
         .logged = "alert handover for 127.0.0.1:" + std::to_string(local.port) +
                   " refused: not the registered endpoint"},
        {.name = "refused by the filter", .handover = handover(kTarget, local.port), .allow = false,
         .answer = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n",
         .logged = "filter refused alert handover for desk-alerts:"},
        {.name = "nothing listens there", .handover = handover(kTarget, closedPort), .allow = true,
         .answer = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n",
         .logged = "alert for desk-alerts:" + std::to_string(closedPort) + ": cannot connect to 127.0.0.1:"},
        {.name = "not a handover", .handover = "GET / HTTP/1.1\r\n\r\n", .allow = true,
         .answer = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n",
         .logged = "alert handover not understood: GET / HTTP/1.1"},
    };
    AlertFilter filter;
    AlertServerRun run(folder_, *files_, kRegistered, &filter);
    ASSERT_TRUE(run.relay.ready);
    ASSERT_EQ(run.init(), 0) << takeVeskLog();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        {
            std::lock_guard lock(filter.mutex);
            filter.allow = row.allow;
        }
        // Each refusal ends its registration; the next row finds a new one.
        auto [registration, head] = run.side.nextRegistration();
        ASSERT_NE(registration.fd, -1) << takeVeskLog();
        ASSERT_TRUE(sendAll(registration.fd, bytes(row.handover)));
        EXPECT_EQ(receiveHead(registration.fd), row.answer);
        EXPECT_EQ(receiveExactly(registration.fd, 1).size(), 0u) << "the connection is closed";
        EXPECT_NE(takeVeskLog().find(row.logged), std::string::npos);
    }
    EXPECT_EQ(local.accepted.load(), 0);
}

TEST_F(VeskAlertServer, FailsToStartWhenTheRelayDoesNotTakeTheRegistration) {
    struct Row {
        const char* name;
        std::string answer;
        bool rogueServer;
        std::string logged;
    };
    const Row rows[] = {
        {.name = "registration refused", .answer = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n",
         .rogueServer = false, .logged = "refused alert endpoint desk-alerts: HTTP/1.1 404 Not Found"},
        {.name = "relay server of another CA", .answer = kRegistered, .rogueServer = true,
         .logged = "alert server: cannot register at relay server 127.0.0.1:"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AlertFilter filter;
        AlertServerRun run(folder_, *files_, row.answer, &filter, row.rogueServer ? &files_->rogueServer : nullptr);
        ASSERT_TRUE(run.relay.ready);
        EXPECT_EQ(run.init(), -1);
        const std::string log = takeVeskLog();
                EXPECT_NE(log.find(row.logged), std::string::npos) << log;
        EXPECT_EQ(run.side.nextRegistration(kNothingMore).first.fd, -1) << "not tried again";
    }
}

TEST_F(VeskAlertServer, MakesALostRegistrationAgainAndStopsWithAlertsOpen) {
    EchoServer local;
    AlertFilter filter;
    AlertServerRun run(folder_, *files_, kRegistered, &filter);
    ASSERT_TRUE(run.relay.ready);
    ASSERT_EQ(run.init(), 0) << takeVeskLog();
    {
        auto lost = run.side.nextRegistration();
        ASSERT_NE(lost.first.fd, -1) << takeVeskLog();
    }
    auto [again, head] = run.side.nextRegistration();
    ASSERT_NE(again.fd, -1) << "the lost registration was not made again: " << takeVeskLog();
    EXPECT_EQ(head.rfind("GET /alerts/desk-alerts HTTP/1.1\r\n", 0), 0u);

    ASSERT_TRUE(sendAll(again.fd, bytes(handover(kTarget, local.port))));
    EXPECT_EQ(receiveHead(again.fd), "HTTP/1.1 200 Connection established\r\n\r\n");
    auto [waiting, waitingHead] = run.side.nextRegistration();
    ASSERT_NE(waiting.fd, -1);
    run.deinit();
    EXPECT_EQ(receiveExactly(again.fd, 1).size(), 0u) << "the open alert is closed";
    EXPECT_EQ(receiveExactly(waiting.fd, 1).size(), 0u) << "the registration is closed";
    const int heads = run.side.heads();
    EXPECT_EQ(run.side.nextRegistration(kNothingMore).first.fd, -1) << "nothing is registered after the stop";
    EXPECT_EQ(run.side.heads(), heads);
}

}  // namespace

// The relay client library against a real relay: stunnel (verifying client
// certificates) in front of tinyproxy, with an echo server as the device.
#include "net/Socks5Wire.h"
#include "platform/vesk/DeviceListFile.h"
#include "platform/vesk/VeskApi.h"

#include "LoopbackPeers.h"
#include "RelayPeers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {
using namespace platformtest;
using pelk::net::kSocksHostUnreachable;
using pelk::net::kSocksNotAllowed;

// A relay client on its own thread, as the console runs it.
class RunningClient {
public:
    // The thread starts as the constructor's last step, because vesk_client_init reads the
    // endpoint, certificate files and filter that are set on data_ just before.
    RunningClient(const std::string& relayPort, const CertificateFiles& client, const CertificateFiles& ca,
                  vesk_filter_fn filter = nullptr, void* context = nullptr, int mode = kVeskModeSocks5)
        : data_(InitData_new()) {
        InitData_set_endpoint(data_, "device", "127.0.0.1", relayPort.c_str());
        InitData_set_cert_file(data_, client.certificate.c_str(), client.key.c_str(), ca.certificate.c_str());
        InitData_set_filter(data_, filter, context);
        // The lambda captures this and writes result_ when vesk_client_init returns, so the object
        // has to stay in place until the thread is joined.
        thread_ = std::thread([this, mode] { result_ = vesk_client_init(data_, mode, "", "0"); });
    }
    // The order matters: deinit makes vesk_client_init return, the join waits for that, and only
    // then is data_ deleted, since the thread uses it until its end. After stop() the deinit is a
    // second one, and joinable() keeps the join from being repeated.
    ~RunningClient() {
        vesk_client_deinit(data_);
        if (thread_.joinable()) thread_.join();
        InitData_delete(data_);
    }
    // The listener's port once it is open, 0 when the client gave up or 5 s passed.
    std::uint16_t waitForPort() {
        // The port is asked for first in each turn, then whether the client has ended, so a client
        // that fails early costs no full wait. 500 turns of 10 ms make the 5 s.
        for (int i = 0; i < 500; ++i) {
            if (std::uint16_t port = vesk_client_localport(data_)) return port;
            if (finished()) return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }
    bool finished() const { return result_.load() != kRunning; }
    // Gives what vesk_client_init returned: the tests expect 0 after an orderly end and -1 when
    // the client never came up. The result is read after the join, when the thread has stored it.
    // data_ stays alive for further questions until the destructor.
    int stop() {
        vesk_client_deinit(data_);
        if (thread_.joinable()) thread_.join();
        return result_.load();
    }
    InitData* data() { return data_; }

private:
    // Marks a result that has not been stored yet. It must differ from whatever vesk_client_init
    // returns, or finished() would stay false for a client that has ended.
    static constexpr int kRunning = 1000;
    InitData* data_;
    // Atomic because the client's thread stores it while the test's thread polls it through
    // finished().
    std::atomic<int> result_{kRunning};
    std::thread thread_;
};

class VeskRelay : public testing::Test {
protected:
    // Runs once for all tests of the fixture, so they share the two relay servers. When the
    // programs are missing it returns early and leaves relay_ null, which SetUp turns into a skip.
    static void SetUpTestSuite() {
        if (!haveRelayPeers()) return;
        folder_ = makeTempFolder("vesk-relay");
        files_ = std::make_unique<RelayFiles>(makeRelayFiles(folder_));
        relay_ = std::make_unique<RelayServer>(folder_, "relay", files_->server, files_->ca);
        // Given the same CA as the first relay but another server certificate, so the certificate
        // it presents is what sets it apart.
        rogueRelay_ = std::make_unique<RelayServer>(folder_, "rogue", files_->rogueServer, files_->ca);
        vesk_setlogger(collectVeskLog);
    }
    // The pointers are static, so without the resets the servers would live on until the program's
    // static objects are destroyed.
    static void TearDownTestSuite() {
        vesk_setlogger(nullptr);
        rogueRelay_.reset();
        relay_.reset();
    }
    void SetUp() override {
        if (!relay_) GTEST_SKIP() << "stunnel4, tinyproxy or openssl is not installed";
        ASSERT_TRUE(relay_->ready && rogueRelay_->ready) << "the relay peers did not start; see " << folder_;
        // The returned text is dropped on purpose: taking the log empties it, so a test finds only
        // lines written since its own start.
        takeVeskLog();
    }
    static std::string relayPort() { return std::to_string(relay_->port); }

    static inline std::filesystem::path folder_;
    static inline std::unique_ptr<RelayFiles> files_;
    static inline std::unique_ptr<RelayServer> relay_;
    static inline std::unique_ptr<RelayServer> rogueRelay_;
};

TEST_F(VeskRelay, CarriesSocks5ConnectionsThroughTheRelayToTheDevice) {
    EchoServer device;
    RunningClient client(relayPort(), files_->client, files_->ca);
    std::uint16_t port = client.waitForPort();
    ASSERT_NE(port, 0) << takeVeskLog();

    Socket first = connectLoopback(port);
    Socket second = connectLoopback(port);
    ASSERT_EQ(socksConnect(first.fd, "127.0.0.1", device.port), 0) << takeVeskLog();
    // The second target is a name instead of a numeric address, and both connections are open at
    // once through one listener.
    ASSERT_EQ(socksConnect(second.fd, "localhost", device.port), 0) << takeVeskLog();

    std::vector<std::uint8_t> payload(300000);
    // Each byte is the low byte of i * 7: index 36 gives 252, index 37 gives 259 - 256 = 3. The
    // pattern repeats only after 256 bytes, so a lost or shifted piece shows up unless its size is
    // a multiple of 256.
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i * 7);
    // Sending has its own thread because the echo comes back meanwhile. If one thread sent all
    // 300000 bytes before reading, the buffers in both directions could fill and each side would
    // wait for the other.
    std::thread writer([&] { sendAll(first.fd, payload); });
    EXPECT_EQ(receiveExactly(first.fd, payload.size()), payload);
    writer.join();
    ASSERT_TRUE(sendAll(second.fd, {'h', 'i'}));
    EXPECT_EQ(receiveExactly(second.fd, 2), (std::vector<std::uint8_t>{'h', 'i'}));
    EXPECT_EQ(device.accepted.load(), 2);
}

struct FilterRecord {
    std::string host;
    std::string port;
    int calls = 0;
};

// The context is the pointer handed to InitData_set_filter. Host and port are copied into strings
// of the record, so the test can read them after the endpoint is gone.
bool refuseAll(void* context, Endpoint_t* endpoint) {
    auto* record = static_cast<FilterRecord*>(context);
    record->host = Endpoint_get_host(endpoint);
    record->port = Endpoint_get_port(endpoint);
    ++record->calls;
    return false;
}

TEST_F(VeskRelay, RefusesWhatTheFilterDoesNotAllowBeforeContactingTheRelay) {
    EchoServer device;
    FilterRecord record;
    RunningClient client(relayPort(), files_->client, files_->ca, refuseAll, &record);
    std::uint16_t port = client.waitForPort();
    ASSERT_NE(port, 0) << takeVeskLog();
    // Counted after the listener is open, because the client already deals with the relay while it
    // comes up; only connections made from here on would be the refused request's.
    int relayConnections = relay_->acceptedConnections();

    Socket socket = connectLoopback(port);
    EXPECT_EQ(socksConnect(socket.fd, "Device-7.example", device.port), kSocksNotAllowed);
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(record.host, "Device-7.example");
    EXPECT_EQ(record.port, std::to_string(device.port));
    EXPECT_EQ(relay_->acceptedConnections(), relayConnections) << "nothing may reach the relay server";
    EXPECT_EQ(device.accepted.load(), 0);
    EXPECT_NE(takeVeskLog().find("filter refused Device-7.example:"), std::string::npos);
}

// What a forward listener offered, and where the filter points it.
struct ForwardFilter {
    // The client may call the filter while the test reads the offered values or changes allow, so
    // both sides take this lock. devicePort is set before the client starts.
    std::mutex mutex;
    std::string offeredHost;
    std::string offeredPort;
    std::string devicePort;
    bool allow = true;
};

// Notes the offered target first, then overwrites it, so the offered values are those from before
// the change. The endpoint is rewritten even when allow is false; the return value alone decides
// whether the connection goes on.
bool rewriteToDevice(void* context, Endpoint_t* endpoint) {
    auto* filter = static_cast<ForwardFilter*>(context);
    std::lock_guard lock(filter->mutex);
    filter->offeredHost = Endpoint_get_host(endpoint);
    filter->offeredPort = Endpoint_get_port(endpoint);
    Endpoint_set_host(endpoint, "127.0.0.1");
    Endpoint_set_port(endpoint, filter->devicePort.c_str());
    return filter->allow;
}

TEST_F(VeskRelay, ForwardsEachConnectionWhereTheFilterPointsItOrClosesIt) {
    EchoServer device;
    ForwardFilter filter;
    filter.devicePort = std::to_string(device.port);
    RunningClient client(relayPort(), files_->client, files_->ca, rewriteToDevice, &filter, kVeskModeForward);
    std::uint16_t port = client.waitForPort();
    ASSERT_NE(port, 0) << takeVeskLog();

    Socket forwarded = connectLoopback(port);
    // In forward mode there is no SOCKS exchange: the first bytes sent are already the device's.
    ASSERT_TRUE(sendAll(forwarded.fd, {'h', 'i'}));
    // The log is taken here only if the check fails, as gtest evaluates the streamed message just
    // then. Otherwise it stays whole for the search for the listener's line below.
    EXPECT_EQ(receiveExactly(forwarded.fd, 2), (std::vector<std::uint8_t>{'h', 'i'})) << takeVeskLog();
    {
        // The lock ends with this block, before the next connection is made. Held any longer, it
        // would block the filter while the test waits for that connection to close.
        std::lock_guard lock(filter.mutex);
        EXPECT_EQ(filter.offeredHost, "device") << "the target of the settings";
        EXPECT_EQ(filter.offeredPort, std::to_string(port)) << "the listener's port";
        filter.allow = false;
    }
    EXPECT_NE(takeVeskLog().find("2:forward listener on 127.0.0.1:" + std::to_string(port)), std::string::npos);

    int relayConnections = relay_->acceptedConnections();
    Socket refused = connectLoopback(port);
    char byte = 0;
    // recv gives 0 for an orderly close and -1 for a reset, so this asks for the orderly one.
    EXPECT_EQ(::recv(refused.fd, &byte, 1, 0), 0) << "a refused connection is closed";
    EXPECT_EQ(relay_->acceptedConnections(), relayConnections) << "nothing may reach the relay server";
    EXPECT_EQ(device.accepted.load(), 1);
}

TEST_F(VeskRelay, ReportsADeviceTheRelayCannotReach) {
    RunningClient client(relayPort(), files_->client, files_->ca);
    std::uint16_t port = client.waitForPort();
    ASSERT_NE(port, 0);
    Socket socket = connectLoopback(port);
    // Nobody listens on the free port, so the tunnel fails at the relay's far side. The client has
    // to turn the relay's HTTP answer into the SOCKS code for an unreachable host.
    EXPECT_EQ(socksConnect(socket.fd, "127.0.0.1", freeLoopbackPort()), kSocksHostUnreachable);
    EXPECT_NE(takeVeskLog().find("relay server answered HTTP/1."), std::string::npos);
}

TEST_F(VeskRelay, DoesNotComeUpWhenTheRelayRefusesOrIsNotTrusted) {
    struct Case {
        const char* name;
        bool rogueClient;
        bool rogueServer;
        const char* logged;
    } cases[] = {
        {.name = "client certificate from another CA", .rogueClient = true, .rogueServer = false,
         .logged = "client certificate: "},
        {.name = "relay server certificate from another CA", .rogueClient = false, .rogueServer = true,
         .logged = "TLS handshake: certificate verify failed"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row has one wrong side: the first sends a foreign client certificate to the good
        // relay, the second sends the good certificate to the rogue relay.
        std::string port = std::to_string(row.rogueServer ? rogueRelay_->port : relay_->port);
        RunningClient client(port, row.rogueClient ? files_->rogueClient : files_->client, files_->ca);
        EXPECT_EQ(client.waitForPort(), 0);
        // waitForPort() gives 0 for a timeout too; this tells a client that gave up from one that
        // still hangs.
        EXPECT_TRUE(client.finished());
        EXPECT_EQ(client.stop(), -1);
        // Kept in a variable because taking the log empties it and two searches follow.
        std::string log = takeVeskLog();
        EXPECT_NE(log.find("1:cannot connect to relay server 127.0.0.1:" + port), std::string::npos) << log;
        EXPECT_NE(log.find(row.logged), std::string::npos) << log;
    }
}

TEST_F(VeskRelay, DoesNotComeUpWithoutUsableCertificateFiles) {
    // The certificate exists and only its key file is missing, so the failure has to come from
    // loading the key.
    CertificateFiles missingKey{files_->client.certificate, folder_ / "no-such.key"};
    RunningClient client(relayPort(), missingKey, files_->ca);
    EXPECT_EQ(client.waitForPort(), 0);
    EXPECT_EQ(client.stop(), -1);
    EXPECT_NE(takeVeskLog().find("cannot load the key of the relay client certificate"), std::string::npos);
}

TEST_F(VeskRelay, DeinitClosesTheListenerAndEveryOpenConnection) {
    EchoServer device;
    RunningClient client(relayPort(), files_->client, files_->ca);
    std::uint16_t port = client.waitForPort();
    ASSERT_NE(port, 0);
    Socket open = connectLoopback(port);
    ASSERT_EQ(socksConnect(open.fd, "127.0.0.1", device.port), 0);

    EXPECT_EQ(client.stop(), 0);
    char byte = 0;
    EXPECT_EQ(::recv(open.fd, &byte, 1, 0), 0) << "the relayed connection is closed";
    // The failed connect leaves a negative descriptor in the returned socket.
    EXPECT_FALSE(connectLoopback(port).fd >= 0) << "the listener is closed";
    EXPECT_EQ(vesk_client_localport(client.data()), 0);
}

// Uses no fixture, so it runs without the relay programs too. The stop request has to be
// remembered in data, since nothing is running yet when it is made; init is called on this very
// thread and would hang the test if it went on to serve.
TEST(VeskClient, DeinitBeforeInitMakesInitReturnAtOnce) {
    InitData* data = InitData_new();
    vesk_client_deinit(data);
    EXPECT_EQ(vesk_client_init(data, 1, "", "0"), 0);
    InitData_delete(data);
}

TEST(VeskClient, ReadsTheDeviceListFromTheConfigFolder) {
    std::filesystem::path folder = makeTempFolder("vesk-config");
    platform::vesk::setConfigFolderForTesting(folder);
    InitData* data = InitData_new();
    const char* text = nullptr;
    // Starts at a value that is not the expected one, so the 0 below must have been written by the
    // call. A missing file counts as an empty list and the call still succeeds.
    std::size_t length = 99;
    ASSERT_TRUE(vesk_client_devlist_get(data, &text, &length));
    EXPECT_EQ(length, 0u) << "no list file";

    writeText(folder / "veskDeviceList.json", "[\"node-1\", \"node-2\"]");
    ASSERT_TRUE(vesk_client_devlist_get(data, &text, &length));
    // Built from pointer and length, so no terminating zero is relied on, and compared while data
    // still exists.
    EXPECT_EQ(std::string(text, length), "[\"node-1\", \"node-2\"]");
    InitData_delete(data);
    // The folder setting outlives this test, so it is put back to empty for those that follow.
    platform::vesk::setConfigFolderForTesting({});
}

}  // namespace

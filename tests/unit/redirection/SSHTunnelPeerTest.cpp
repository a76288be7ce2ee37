// The tunnel end to end: Debian's sshd on a loopback port with an ed25519
// key, an echo server behind it, directly and through microsocks; and the
// refusals (a key sshd does not know; a host key we do not know or that has
// changed, and known-hosts files others could have written, which end the
// tunnel for good).
#include "redirection/KnownHosts.h"
#include "redirection/Libssh2Backend.h"
#include "redirection/SSHConnection.h"
#include "redirection/SSHTunnelOptions.h"
#include "redirection/USBRedirectionSession.h"

#include "../platform/LoopbackPeers.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <vector>
#include <memory>
#include <string>
#include <thread>

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using platformtest::PeerProcess;

// Echoes every byte back, one connection after the other, until stopped.
class EchoServer {
public:
    EchoServer() : acceptor_(io_)
    {
        // The port the tunnel's owners forward to by default; any free one when taken.
        for (std::uint16_t port : {std::uint16_t(2022), std::uint16_t(0)}) {
            boost::system::error_code error;
            acceptor_.open(boost::asio::ip::tcp::v4(), error);
            acceptor_.set_option(boost::asio::socket_base::reuse_address(true), error);
            acceptor_.bind({boost::asio::ip::make_address("127.0.0.1"), port}, error);
            if (!error) {
                acceptor_.listen(4, error);
                break;
            }
            acceptor_.close();
        }
        port_ = acceptor_.local_endpoint().port();
        thread_ = std::thread([this] { serve(); });
    }
    ~EchoServer()
    {
        boost::system::error_code ignored;
        ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
        thread_.join();
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& socket : connections_) {
            ::shutdown(socket->native_handle(), SHUT_RDWR);
        }
        for (auto& worker : workers_) {
            worker.join();
        }
        acceptor_.close(ignored);
    }
    std::uint16_t port() const { return port_; }

private:
    void serve()
    {
        for (;;) {
            auto socket = std::make_shared<boost::asio::ip::tcp::socket>(io_);
            boost::system::error_code error;
            acceptor_.accept(*socket, error);
            if (error) {
                return;
            }
            // One thread per connection: an earlier tunnel's channel may still be open.
            std::lock_guard<std::mutex> lock(mutex_);
            connections_.push_back(socket);
            workers_.emplace_back([socket] {
                char buffer[4096];
                boost::system::error_code ignored;
                for (;;) {
                    const std::size_t n = socket->read_some(boost::asio::buffer(buffer), ignored);
                    if (ignored) {
                        return;
                    }
                    boost::asio::write(*socket, boost::asio::buffer(buffer, n), ignored);
                }
            });
        }
    }

    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<boost::asio::ip::tcp::socket>> connections_;
    std::vector<std::thread> workers_;
};

// Collects what the tunnel delivers and stops the owner's run once all of it
// has come back.
class RecordingSink : public INetEventSink {
public:
    virtual ~RecordingSink() = default;
    void OnRead(const std::uint8_t* data, std::size_t size) override
    {
        received.append(reinterpret_cast<const char*>(data), size);
        if (received.size() >= expected && io != nullptr) {
            io->stop();
        }
    }
    std::string received;
    std::size_t expected = 0;
    boost::asio::io_context* io = nullptr;
};

// The payload is written once the real backend is connected: bytes written
// before that are dropped, as the tunnel's owners know.
std::function<void()> tunnelTestWriteWhenConnected;

class WritingWhenConnectedBackend final : public ISSHBackend {
public:
    int handshake(boost::asio::ip::tcp::socket& socket, const SSHConf& conf) override
    {
        const int result = backend_.handshake(socket, conf);
        if (result == kSSHConnected && tunnelTestWriteWhenConnected) {
            tunnelTestWriteWhenConnected();
        }
        return result;
    }
    int readForward(std::uint8_t* buffer, std::size_t size) override { return backend_.readForward(buffer, size); }
    int writeForward(const std::uint8_t* data, std::size_t size) override { return backend_.writeForward(data, size); }
    int readShell(std::uint8_t* buffer, std::size_t size) override { return backend_.readShell(buffer, size); }
    bool forwardEof() override { return backend_.forwardEof(); }
    bool shellEof() override { return backend_.shellEof(); }
    bool isConnected() override { return backend_.isConnected(); }
    bool usesCertificateAuth() override { return backend_.usesCertificateAuth(); }
    std::string refusal() const override { return backend_.refusal(); }

private:
    Libssh2Backend backend_;
};

std::unique_ptr<ISSHBackend> makeWritingWhenConnectedBackend(const SSHConf&)
{
    return std::make_unique<WritingWhenConnectedBackend>();
}

class SSHTunnelPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!platformtest::haveProgram("ssh-keygen") || !fs::exists("/usr/sbin/sshd")) {
            GTEST_SKIP() << "OpenSSH is not installed";
        }
        dir_ = platformtest::makeTempFolder("sshtunnel");
        // The tunnel reads the user's known hosts: a home of the test's own.
        ::setenv("HOME", dir_.c_str(), 1);
        ::setenv("VANTREL_DEBUG_OUTPUT", (dir_ / "log.txt").c_str(), 1);
        fs::create_directories(dir_ / ".ssh");
        ::mkdir("/run/sshd", 0755);
        ASSERT_EQ(keygen("host"), 0);
        ASSERT_EQ(keygen("user"), 0);
        ASSERT_EQ(keygen("stranger"), 0);
        fs::copy_file(dir_ / "user.pub", dir_ / "authorized_keys");
        sshdPort_ = platformtest::freeLoopbackPort();
        platformtest::writeText(dir_ / "sshd_config",
                                "Port " + std::to_string(sshdPort_) + "\nListenAddress 127.0.0.1\nHostKey " +
                                    (dir_ / "host").string() + "\nPidFile " + (dir_ / "sshd.pid").string() +
                                    "\nAuthorizedKeysFile " + (dir_ / "authorized_keys").string() +
                                    "\nStrictModes no\nUsePAM no\nPermitRootLogin prohibit-password\n"
                                    "AllowTcpForwarding yes\nPasswordAuthentication no\n");
        sshd_ = std::make_unique<PeerProcess>(
            std::vector<std::string>{"/usr/sbin/sshd", "-D", "-e", "-f", (dir_ / "sshd_config").string()},
            dir_ / "sshd.log");
        ASSERT_TRUE(platformtest::waitForPort(sshdPort_, 10000)) << platformtest::readText(dir_ / "sshd.log");
        conf_.host = "127.0.0.1";
        conf_.port = sshdPort_;
        conf_.user = getpwuid(getuid())->pw_name;
        conf_.privateKeyFile = (dir_ / "user").string();
        conf_.forwardPort = echo_.port();
    }
    void TearDown() override { ::unsetenv("VANTREL_DEBUG_OUTPUT"); }

    int keygen(const std::string& name)
    {
        return platformtest::runShell("ssh-keygen -q -t ed25519 -N '' -f " + (dir_ / name).string() +
                                      " >/dev/null 2>&1");
    }

    // Lists the server's host key as known for the tunnel's host and port.
    void trustHostKey()
    {
        const std::string key = platformtest::readText(dir_ / "host.pub");
        platformtest::writeText(dir_ / ".ssh" / "known_hosts", knownHostName("127.0.0.1", sshdPort_) + " " + key);
    }

    // Runs one tunnel attempt to its end; what the sink received.
    std::string runTunnel(const std::string& payload)
    {
        boost::asio::io_context io;
        RecordingSink sink;
        sink.expected = payload.size();
        sink.io = &io;
        auto tunnel = CSSHConnection::create(io, &conf_, makeWritingWhenConnectedBackend);
        tunnelTestWriteWhenConnected = [&] { tunnel->Write(std::vector<std::uint8_t>(payload.begin(), payload.end())); };
        tunnel->async_resolve(&sink);
        // A tunnel that hangs fails the test instead of stalling it.
        std::thread runner([&io] { io.run_for(std::chrono::seconds(30)); });
        runner.join();
        tunnel->close();
        // The close and the session's own ends run on the io_context: a
        // context torn down with them pending would leave the session behind.
        io.restart();
        io.run_for(std::chrono::seconds(5));
        refusal_ = tunnel->refusal();
        tunnelTestWriteWhenConnected = nullptr;
        return sink.received;
    }

    std::string log() const { return platformtest::readText(dir_ / "log.txt"); }

    fs::path dir_;
    std::uint16_t sshdPort_ = 0;
    EchoServer echo_;
    std::unique_ptr<PeerProcess> sshd_;
    SSHConf conf_;
    // The last tunnel's refusal.
    std::string refusal_;
};

TEST_F(SSHTunnelPeerTest, EchoedBytesComeBackDirectlyAndThroughSocks5)
{
    trustHostKey();
    // More than one read buffer's worth, so the pump drains several times.
    std::string payload(200000, '\0');
    for (std::size_t i = 0; i < payload.size(); ++i) {
        payload[i] = static_cast<char>('a' + i % 26);
    }
    EXPECT_EQ(runTunnel(payload), payload);
    EXPECT_NE(log().find("forward: channel opened"), std::string::npos);

    if (!platformtest::haveProgram("microsocks")) {
        GTEST_SKIP() << "microsocks is not installed";
    }
    const std::uint16_t proxyPort = platformtest::freeLoopbackPort();
    PeerProcess proxy({"microsocks", "-i", "127.0.0.1", "-p", std::to_string(proxyPort)}, dir_ / "socks.log");
    ASSERT_TRUE(platformtest::waitForPort(proxyPort, 10000));
    conf_.proxyUrl = "socks5h://127.0.0.1:" + std::to_string(proxyPort);
    conf_.traceMode = 1;
    EXPECT_EQ(runTunnel("through the proxy"), "through the proxy");
    EXPECT_NE(log().find("SOCKS5: Successfully connected to 127.0.0.1:" + std::to_string(sshdPort_)),
              std::string::npos);
}

TEST_F(SSHTunnelPeerTest, RefusalsEndTheAttemptWithTheirMessage)
{
    struct TunnelRefusalCase {
        const char* name;
        bool knownHost;
        bool changedHostKey;
        const char* key;
        // The known-hosts file's mode and owner.
        mode_t mode = 0644;
        uid_t owner = 0;
        const char* message;
        // What the owner is told to stop for; nullptr: a failure worth another attempt.
        const char* refusal = nullptr;
    };
    const std::string shownName = "host key of 127.0.0.1:" + std::to_string(sshdPort_);
    const std::string file = (dir_ / ".ssh" / "known_hosts").string();
    const std::string writable = "known-hosts file " + file + " is writable by group or others";
    const std::string foreign = "known-hosts file " + file + " is owned by another user (uid 65534)";
    const std::string unknown = shownName + " is not known: the server offered ssh-ed25519 SHA256:";
    const std::string changed = shownName + " has changed: the server offered ssh-ed25519 SHA256:";
    const TunnelRefusalCase cases[] = {
        {.name = "key sshd does not know", .knownHost = true, .changedHostKey = false, .key = "stranger",
         .message = "authentication (public key) failed"},
        {.name = "unknown host key", .knownHost = false, .changedHostKey = false, .key = "user",
         .message = unknown.c_str(), .refusal = unknown.c_str()},
        {.name = "changed host key", .knownHost = true, .changedHostKey = true, .key = "user",
         .message = changed.c_str(), .refusal = changed.c_str()},
        {.name = "known hosts writable by others", .knownHost = true, .changedHostKey = false, .key = "user",
         .mode = 0666, .message = writable.c_str(), .refusal = writable.c_str()},
        {.name = "known hosts writable by the group", .knownHost = true, .changedHostKey = false, .key = "user",
         .mode = 0660, .message = writable.c_str(), .refusal = writable.c_str()},
        {.name = "known hosts of another user", .knownHost = true, .changedHostKey = false, .key = "user",
         .owner = 65534, .message = foreign.c_str(), .refusal = foreign.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.owner != 0 && ::geteuid() != 0) {
            continue;  // only root can give a file away
        }
        fs::remove(dir_ / ".ssh" / "known_hosts");
        fs::remove(dir_ / "log.txt");
        if (c.knownHost) {
            trustHostKey();
        }
        if (c.changedHostKey) {
            // The stranger's key listed for the server: a key change.
            platformtest::writeText(dir_ / ".ssh" / "known_hosts", knownHostName("127.0.0.1", sshdPort_) + " " +
                                                                       platformtest::readText(dir_ / "stranger.pub"));
        }
        if (c.knownHost) {
            ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
            ASSERT_EQ(::chown(file.c_str(), c.owner == 0 ? ::geteuid() : c.owner, ::getegid()), 0);
        }
        conf_.privateKeyFile = (dir_ / c.key).string();
        EXPECT_EQ(runTunnel("never echoed"), "");
        EXPECT_NE(log().find(c.message), std::string::npos) << log();
        if (c.refusal == nullptr) {
            EXPECT_EQ(refusal_, "");
        } else {
            EXPECT_EQ(refusal_.rfind(c.refusal, 0), 0U) << refusal_;
            EXPECT_EQ(log().find("authentication (public key)"), std::string::npos)
                << "nothing of ours reaches an unverified server";
        }
    }
}

// sshd listens on a port other than 22: a line for the bare address lists
// the host's port-22 server, never this one.
TEST_F(SSHTunnelPeerTest, AKeyListedForPort22NeverVouchesForAnotherPort)
{
    const std::string hostKey = platformtest::readText(dir_ / "host.pub");
    const std::string strangerKey = platformtest::readText(dir_ / "stranger.pub");
    const std::string shownName = "host key of 127.0.0.1:" + std::to_string(sshdPort_);
    struct PortLineCase {
        const char* name;
        std::string knownHosts;
        std::string refusal;
    };
    const PortLineCase cases[] = {
        {.name = "the right key for port 22, another for the server's port",
         .knownHosts = "127.0.0.1 " + hostKey + knownHostName("127.0.0.1", sshdPort_) + " " + strangerKey,
         .refusal = shownName + " has changed: the server offered ssh-ed25519 SHA256:"},
        {.name = "the right key for port 22 only",
         .knownHosts = "127.0.0.1 " + hostKey,
         .refusal = shownName + " is not known: the server offered ssh-ed25519 SHA256:"},
    };
    for (const PortLineCase& row : cases) {
        SCOPED_TRACE(row.name);
        fs::remove(dir_ / "log.txt");
        platformtest::writeText(dir_ / ".ssh" / "known_hosts", row.knownHosts);
        EXPECT_EQ(runTunnel("never echoed"), "");
        EXPECT_EQ(refusal_.rfind(row.refusal, 0), 0U) << refusal_;
        EXPECT_EQ(log().find("authentication (public key)"), std::string::npos) << log();
    }
}

TEST(SSHTunnelTest, AnUnresolvableHostLeavesNothingPending)
{
    const auto dir = platformtest::makeTempFolder("sshresolve");
    ::setenv("VANTREL_DEBUG_OUTPUT", (dir / "log.txt").c_str(), 1);
    SSHConf conf;
    conf.host = "no-such-host.invalid";
    boost::asio::io_context io;
    RecordingSink sink;
    auto tunnel = CSSHConnection::create(io, &conf);
    tunnel->async_resolve(&sink);
    EXPECT_EQ(io.run(), 0U) << "nothing was pending";
    EXPECT_NE(platformtest::readText(dir / "log.txt").find("async_resolve: can't resolve no-such-host.invalid"),
              std::string::npos);
    ::unsetenv("VANTREL_DEBUG_OUTPUT");
}

TEST(SSHTunnelTest, CertificateAuthenticationEndsTheAttemptInsteadOfFallingBackToTheKey)
{
    const auto dir = platformtest::makeTempFolder("sshcertmode");
    ::setenv("VANTREL_DEBUG_OUTPUT", (dir / "log.txt").c_str(), 1);
    // A listener that never speaks: the connect completes, nothing more is needed.
    boost::asio::io_context listenerIo;
    boost::asio::ip::tcp::acceptor listener(listenerIo, {boost::asio::ip::make_address("127.0.0.1"), 0});
    SSHConf conf;
    conf.host = "127.0.0.1";
    conf.port = listener.local_endpoint().port();
    conf.authMode = 1;
    conf.privateKeyFile = (dir / "key").string();
    boost::asio::io_context io;
    RecordingSink sink;
    auto tunnel = CSSHConnection::create(io, &conf);
    tunnel->async_resolve(&sink);
    io.run_for(std::chrono::seconds(10));
    const std::string log = platformtest::readText(dir / "log.txt");
    EXPECT_NE(log.find("certificate authentication is not available in this build"), std::string::npos) << log;
    EXPECT_EQ(log.find("SSH handshake"), std::string::npos) << "no SSH conversation was started";
    EXPECT_FALSE(tunnel->isConnected());
    ::unsetenv("VANTREL_DEBUG_OUTPUT");
}

// The viewer closes its tunnel when its user closes the window: a server that
// never answers must not hold the close for the conversation's time-out.
TEST(SSHTunnelTest, ACloseDuringTheSSHConversationEndsItThere)
{
    const auto dir = platformtest::makeTempFolder("sshcloseinconversation");
    ::setenv("VANTREL_DEBUG_OUTPUT", (dir / "log.txt").c_str(), 1);
    boost::asio::io_context listenerIo;
    boost::asio::ip::tcp::acceptor listener(listenerIo, {boost::asio::ip::make_address("127.0.0.1"), 0});
    SSHConf conf;
    conf.host = "127.0.0.1";
    conf.port = listener.local_endpoint().port();
    conf.privateKeyFile = (dir / "key").string();
    // A conversation that only its time-out ends says so in its outcome.
    conf.timeout = 60000;
    boost::asio::io_context io;
    RecordingSink sink;
    auto tunnel = CSSHConnection::create(io, &conf);
    tunnel->async_resolve(&sink);
    std::thread runner([&io] { io.run(); });
    boost::asio::ip::tcp::socket silent = listener.accept();
    // The client's version line: it now waits for the server's, inside the conversation.
    std::string banner;
    char byte = 0;
    while (banner.find('\n') == std::string::npos && boost::asio::read(silent, boost::asio::buffer(&byte, 1)) == 1) {
        banner += byte;
    }
    EXPECT_EQ(banner.rfind("SSH-2.0-", 0), 0U) << banner;
    tunnel->close();
    runner.join();
    const TunnelOutcome outcome = tunnel->outcome();
    EXPECT_EQ(outcome.stage, TunnelStage::sshHandshake);
    EXPECT_EQ(outcome.detail.find("Timed out"), std::string::npos) << outcome.detail;
    EXPECT_FALSE(tunnel->isConnected());
    ::unsetenv("VANTREL_DEBUG_OUTPUT");
}

// A forward channel (or, with `shellFlood`, the shell) that always holds
// more: the peer sends faster than the tunnel reads, for as long as
// `endless` stays set.
std::atomic<bool> tunnelTestEndless{true};
std::atomic<bool> tunnelTestShellFlood{false};
std::atomic<std::size_t> tunnelTestShellBytes{0};

class EndlessBackend final : public ISSHBackend {
public:
    int handshake(boost::asio::ip::tcp::socket&, const SSHConf&) override { return kSSHConnected; }
    int readForward(std::uint8_t* buffer, std::size_t size) override
    {
        if (!tunnelTestEndless.load() || tunnelTestShellFlood.load()) {
            return kSSHWouldBlock;
        }
        std::fill_n(buffer, size, std::uint8_t{0x5a});
        return static_cast<int>(size);
    }
    int writeForward(const std::uint8_t*, std::size_t size) override { return static_cast<int>(size); }
    int readShell(std::uint8_t* buffer, std::size_t size) override
    {
        if (!tunnelTestEndless.load() || !tunnelTestShellFlood.load()) {
            return kSSHWouldBlock;
        }
        std::fill_n(buffer, size, std::uint8_t{'z'});
        tunnelTestShellBytes += size;
        return static_cast<int>(size);
    }
    bool forwardEof() override { return false; }
    bool shellEof() override { return false; }
    bool isConnected() override { return true; }
    bool usesCertificateAuth() override { return false; }
};

std::unique_ptr<ISSHBackend> makeEndlessBackend(const SSHConf&) { return std::make_unique<EndlessBackend>(); }

// Counts what arrives; from another thread, the owner closes the tunnel once
// some has.
class CountingSink : public INetEventSink {
public:
    virtual ~CountingSink() = default;
    void OnRead(const std::uint8_t*, std::size_t size) override { received += size; }
    std::atomic<std::size_t> received{0};
};

// A close from the owner's thread ends the tunnel while the peer still
// sends, on the forward channel or the shell: the read pump lets the queued
// close run between its turns.
TEST(SSHTunnelTest, ACloseEndsATunnelWhosePeerNeverStopsSending)
{
    const auto dir = platformtest::makeTempFolder("sshcloseflood");
    ::setenv("VANTREL_DEBUG_OUTPUT", (dir / "log.txt").c_str(), 1);
    std::atomic<std::int32_t> generations{0};
    SSHTunnelOptions viewer;
    viewer.viewer = true;
    viewer.generationCounter = &generations;
    const auto* viewerOptions = static_cast<const SSHTunnelOptions*>(&viewer);
    const struct Row {
        const SSHTunnelOptions* options;
        bool shell;
    } rows[] = {{&consoleTunnelOptions(), false}, {viewerOptions, false}, {&consoleTunnelOptions(), true},
                {viewerOptions, true}};
    for (const Row& row : rows) {
        const SSHTunnelOptions* options = row.options;
        SCOPED_TRACE(std::string(options->viewer ? "viewer" : "console") + (row.shell ? ", shell" : ", forward"));
        tunnelTestShellFlood = row.shell;
        tunnelTestShellBytes = 0;
        boost::asio::io_context listenerIo;
        boost::asio::ip::tcp::acceptor listener(listenerIo, {boost::asio::ip::make_address("127.0.0.1"), 0});
        SSHConf conf;
        conf.host = "127.0.0.1";
        conf.port = listener.local_endpoint().port();
        conf.privateKeyFile = (dir / "key").string();
        tunnelTestEndless = true;
        boost::asio::io_context io;
        CountingSink sink;
        auto tunnel = CSSHConnection::create(io, &conf, makeEndlessBackend, options);
        std::promise<void> ended;
        std::thread runner([&] {
            // The viewer's tunnel runs the io_context inside.
            tunnel->async_resolve(&sink);
            if (!options->viewer) {
                io.run();
            }
            ended.set_value();
        });
        boost::asio::ip::tcp::socket peer = listener.accept();
        // The fake backend leaves it unread: the socket stays readable, as under a real flood.
        boost::asio::write(peer, boost::asio::buffer("x", 1));
        while (std::max(sink.received.load(), tunnelTestShellBytes.load()) < 4 * CSSHConnection::kReadTurnBytes) {
            std::this_thread::yield();
        }
        tunnel->close();
        const bool endedWhileSending = ended.get_future().wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        // Lets a pump that never yields end, so the test does not hang with it.
        tunnelTestEndless = false;
        runner.join();
        EXPECT_TRUE(endedWhileSending);
        EXPECT_FALSE(tunnel->isConnected());
    }
    ::unsetenv("VANTREL_DEBUG_OUTPUT");
}

// A managed system behind the SSH server that sends every READ(10) request of
// 64 KiB it has at once and reads no reply until told to; then it reads them
// all, keeping each reply's number (the request's LBA, which the device
// writes into its first bytes).
class PipeliningSystem {
public:
    static constexpr std::uint32_t kRequests = 2000;  // 128 MiB of replies
    static constexpr std::size_t kReplySize = 12 + 65536;

    PipeliningSystem() : acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0})
    {
        thread_ = std::thread([this] { serve(); });
    }
    ~PipeliningSystem()
    {
        ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
        readNow = true;
        thread_.join();
    }
    std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

    std::atomic<bool> readNow{false};
    std::atomic<std::uint64_t> received{0};
    std::mutex mutex;
    std::vector<std::uint32_t> numbers;

private:
    void serve()
    {
        boost::system::error_code error;
        boost::asio::ip::tcp::socket socket(io_);
        acceptor_.accept(socket, error);
        if (error) {
            return;
        }
        std::thread writer([&] {
            std::vector<std::uint8_t> requests(kRequests * kScsiRequestSize, 0);
            for (std::uint32_t i = 0; i < kRequests; ++i) {
                std::uint8_t* request = requests.data() + i * kScsiRequestSize;
                request[0] = 0x28;
                for (int b = 0; b < 4; ++b) {
                    request[2 + b] = static_cast<std::uint8_t>(i >> (24 - 8 * b));
                    request[16 + b] = static_cast<std::uint8_t>(65536u >> (8 * b));
                }
            }
            boost::system::error_code ignored;
            boost::asio::write(socket, boost::asio::buffer(requests), ignored);
        });
        while (!readNow) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::vector<std::uint8_t> replies;
        std::vector<std::uint8_t> chunk(65536);
        for (;;) {
            const std::size_t n = socket.read_some(boost::asio::buffer(chunk), error);
            if (error) {
                break;
            }
            received += n;
            replies.insert(replies.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
            std::size_t at = 0;
            std::lock_guard<std::mutex> guard(mutex);
            for (; replies.size() - at >= kReplySize; at += kReplySize) {
                const std::uint8_t* data = replies.data() + at + 8;
                numbers.push_back(static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                                  static_cast<std::uint32_t>(data[2]) << 16 |
                                  static_cast<std::uint32_t>(data[3]) << 24);
            }
            replies.erase(replies.begin(), replies.begin() + static_cast<std::ptrdiff_t>(at));
            if (numbers.size() >= kRequests) {
                break;
            }
        }
        ::shutdown(socket.native_handle(), SHUT_RDWR);
        writer.join();
    }

    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::thread thread_;
};

// Answers with the request's number, and keeps the most reply bytes made and
// not yet read by the system.
class NumberingDevice final : public platform::scsi::IScsiDevice {
public:
    explicit NumberingDevice(const PipeliningSystem& system) : system_(system) {}
    platform::scsi::ScsiResult execute(const platform::scsi::Cdb& cdb, std::uint32_t dataLength) override
    {
        platform::scsi::ScsiResult result;
        result.data.assign(dataLength, 0);
        for (int b = 0; b < 4; ++b) {
            result.data[b] = cdb[5 - b];
        }
        const std::uint64_t unread = ++served * PipeliningSystem::kReplySize - system_.received.load();
        peakUnread = std::max<std::uint64_t>(peakUnread, unread);
        return result;
    }
    std::uint64_t sizeBytes() const override { return 0; }

    std::atomic<std::uint64_t> served{0};
    std::atomic<std::uint64_t> peakUnread{0};

private:
    const PipeliningSystem& system_;
};

// Through libssh2 and sshd, a USB session whose managed system asks for far
// more than it reads holds a bounded share of it (ours, the SSH windows and
// the sockets' buffers), and answers every request in order once the system
// reads.
TEST_F(SSHTunnelPeerTest, AUsbSessionWhosePeerReadsNoRepliesHoldsABoundedShareAndAnswersAllOnceItReads)
{
    trustHostKey();
    PipeliningSystem system;
    conf_.forwardPort = system.port();
    auto device = std::make_unique<NumberingDevice>(system);
    NumberingDevice& counts = *device;
    USBRedirectionSessionOptions options;
    options.promptEnabled = false;
    const int noInput = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    options.inputFd = noInput;
    USBRedirectionSession session(conf_, std::move(device), options);
    std::thread runner([&] { session.run(); });
    constexpr std::uint64_t kShare = 48u << 20;
    const auto waitUntil = [](const std::function<bool()>& done, std::chrono::seconds most) {
        const auto deadline = std::chrono::steady_clock::now() + most;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    };
    EXPECT_TRUE(waitUntil([&] { return counts.served.load() > 0; }, std::chrono::seconds(30)));
    // Time for a session without a bound to serve past the share.
    waitUntil([&] { return counts.peakUnread.load() > kShare; }, std::chrono::seconds(3));
    EXPECT_LE(counts.peakUnread.load(), kShare);
    system.readNow = true;
    const auto answered = [&] {
        std::lock_guard<std::mutex> guard(system.mutex);
        return system.numbers.size();
    };
    EXPECT_TRUE(waitUntil([&] { return answered() >= PipeliningSystem::kRequests; }, std::chrono::seconds(120)))
        << answered() << " answered";
    session.endSession();
    runner.join();
    ::close(noInput);
    std::lock_guard<std::mutex> guard(system.mutex);
    bool inOrder = system.numbers.size() == PipeliningSystem::kRequests;
    for (std::uint32_t n = 0; inOrder && n < PipeliningSystem::kRequests; ++n) {
        inOrder = system.numbers[n] == n;
    }
    EXPECT_TRUE(inOrder);
    EXPECT_LE(counts.peakUnread.load(), kShare);
}

// A channel whose window is full after the first three bytes of the first
// write, and open again once the socket is writable; what it took, in order.
std::atomic<bool> tunnelTestSecondWriteMade{false};
std::string tunnelTestChannelTook;

class FullWindowBackend final : public ISSHBackend {
public:
    int handshake(boost::asio::ip::tcp::socket&, const SSHConf&) override { return kSSHConnected; }
    int readForward(std::uint8_t*, std::size_t) override { return kSSHWouldBlock; }
    int writeForward(const std::uint8_t* data, std::size_t size) override
    {
        if (++calls_ == 1) {
            // Both writes are queued before the first goes out.
            while (!tunnelTestSecondWriteMade.load()) {
                std::this_thread::yield();
            }
            size = std::min<std::size_t>(size, 3);
        } else if (calls_ == 2) {
            return kSSHWouldBlockWrite;
        }
        tunnelTestChannelTook.append(reinterpret_cast<const char*>(data), size);
        return static_cast<int>(size);
    }
    int readShell(std::uint8_t*, std::size_t) override { return kSSHWouldBlock; }
    bool forwardEof() override { return false; }
    bool shellEof() override { return false; }
    bool isConnected() override { return true; }
    bool usesCertificateAuth() override { return false; }

private:
    int calls_ = 0;
};

std::unique_ptr<ISSHBackend> makeFullWindowBackend(const SSHConf&) { return std::make_unique<FullWindowBackend>(); }

// The viewer's write that waits for the window holds the writes behind it:
// each message reaches the channel whole, in the order written.
TEST(SSHTunnelTest, AViewerWriteThatWaitsForTheWindowKeepsTheOrderOfTheWrites)
{
    const auto dir = platformtest::makeTempFolder("sshwriteorder");
    ::setenv("VANTREL_DEBUG_OUTPUT", (dir / "log.txt").c_str(), 1);
    std::atomic<std::int32_t> generations{0};
    SSHTunnelOptions viewer;
    viewer.viewer = true;
    viewer.generationCounter = &generations;
    boost::asio::io_context listenerIo;
    boost::asio::ip::tcp::acceptor listener(listenerIo, {boost::asio::ip::make_address("127.0.0.1"), 0});
    SSHConf conf;
    conf.host = "127.0.0.1";
    conf.port = listener.local_endpoint().port();
    conf.privateKeyFile = (dir / "key").string();
    boost::asio::io_context io;
    CountingSink sink;
    auto tunnel = CSSHConnection::create(io, &conf, makeFullWindowBackend, &viewer);
    std::thread runner([&] { tunnel->async_resolve(&sink); });
    boost::asio::ip::tcp::socket peer = listener.accept();
    while (!tunnel->isConnected()) {
        std::this_thread::yield();
    }
    tunnel->Write({'A', 'A', 'A', 'A', 'A', 'A'});
    tunnel->Write({'B', 'B', 'B', 'B', 'B', 'B'});
    tunnelTestSecondWriteMade = true;
    const bool written = [&] {
        for (int i = 0; i < 1000 && tunnel->isConnected(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (tunnelTestChannelTook.size() >= 12) {
                return true;
            }
        }
        return false;
    }();
    tunnel->close();
    runner.join();
    ASSERT_TRUE(written) << tunnelTestChannelTook;
    EXPECT_EQ(tunnelTestChannelTook, "AAAAAABBBBBB");
    ::unsetenv("VANTREL_DEBUG_OUTPUT");
}

}  // namespace
}  // namespace vantrel

// The tunnel against peers that keep it busy (fake backends on a loopback
// socket): the viewer's writes go out while the peer never stops sending and
// once the window's adjustment was taken by the read pump; a BIOS-mode USB
// session whose replies flow while the tunnel reads nothing is not called dead.
#include "redirection/SSHConnection.h"
#include "redirection/SSHTunnelOptions.h"
#include "redirection/USBRedirectionSession.h"
#include "redirection/UsbWireRecords.h"

#include "../platform/LoopbackPeers.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

using namespace std::chrono_literals;

// Shared by the test's thread, which sets flags and polls, and the tunnel's thread, which calls
// the fake backend. The flags and counters are atomic; `took` is a string and is touched only
// under the mutex.
struct BusyPeerState {
    std::atomic<bool> flood{true};
    std::atomic<bool> adjust{false};
    std::atomic<bool> writeBlocked{false};
    std::atomic<bool> sent{false};
    // Counted down only once `adjust` is set. The read that took the adjustment is the first of
    // four that still return data; the fifth reports that nothing is there.
    std::atomic<int> extra{4};
    std::atomic<int> peerFd{-1};
    std::atomic<std::size_t> readCalls{0};
    std::mutex mutex;
    std::string took;
    std::string tookCopy()
    {
        std::lock_guard<std::mutex> g(mutex);
        return took;
    }
};
// The factories receive only an SSHConf, so backends find their state through this pointer. It has
// to be set before a BusyTunnel is built and stay valid until its thread has been joined.
BusyPeerState* busyPeer = nullptr;

class BusyPeerSink : public INetEventSink {
public:
    virtual ~BusyPeerSink() = default;
    void OnRead(const std::uint8_t*, std::size_t size) override
    {
        received += size;
        // A viewer whose drawing lags: its SSH thread waits in the input gate.
        if (slow.count() != 0) std::this_thread::sleep_for(slow);
    }
    std::atomic<std::size_t> received{0};
    std::chrono::microseconds slow{0};
};

// The peer never stops sending; what is written goes out between turns.
class FloodBackend final : public ISSHBackend {
public:
    int handshake(boost::asio::ip::tcp::socket&, const SSHConf&) override { return kSSHConnected; }
    int readForward(std::uint8_t* buffer, std::size_t size) override
    {
        ++busyPeer->readCalls;
        // While `flood` is set each read fills the whole buffer, so the tunnel never sees an empty
        // channel and has to leave its read loop by itself to write. Clearing the flag lets the
        // reads run dry.
        if (!busyPeer->flood) return kSSHWouldBlock;
        std::fill_n(buffer, size, std::uint8_t{0x5a});
        return static_cast<int>(size);
    }
    int writeForward(const std::uint8_t* data, std::size_t size) override
    {
        std::lock_guard<std::mutex> g(busyPeer->mutex);
        busyPeer->took.append(reinterpret_cast<const char*>(data), size);
        return static_cast<int>(size);
    }
    int readShell(std::uint8_t*, std::size_t) override { return kSSHWouldBlock; }
    bool forwardEof() override { return false; }
    bool shellEof() override { return false; }
    bool isConnected() override { return true; }
    bool usesCertificateAuth() override { return false; }
};
std::unique_ptr<ISSHBackend> makeFlood(const SSHConf&) { return std::make_unique<FloodBackend>(); }

// The write waits for the window (wait_read); the window's adjustment
// arrives while the pump is in a posted (continued) turn, and the pump's read
// takes it off the socket, as the SSH library's channel read does with every
// packet it finds. After a few more calls the flood stops.
class AdjustTakenByPumpBackend final : public ISSHBackend {
public:
    int handshake(boost::asio::ip::tcp::socket& socket, const SSHConf&) override
    {
        // Kept so that readForward can take bytes off the same socket the tunnel waits on.
        fd_ = socket.native_handle();
        return kSSHConnected;
    }
    int readForward(std::uint8_t* buffer, std::size_t size) override
    {
        ++busyPeer->readCalls;
        // Nothing is sent until a write has been refused, and exchange() makes the send happen
        // once, however many reads follow.
        if (busyPeer->writeBlocked && !busyPeer->sent.exchange(true)) {
            // The server's window adjustment arrives now, in the middle of the turn...
            const int peer = busyPeer->peerFd.load();
            (void)!::send(peer, "w", 1, MSG_NOSIGNAL);
        }
        char sink[64];
        // Waits up to about a second for the byte to cross the loopback connection, so that it is
        // taken inside this very read. Before the send, and after the byte was taken, the loop is
        // skipped.
        for (int i = 0; i < 1000 && busyPeer->sent && !busyPeer->adjust; ++i) {
            // ...and the SSH library's read takes it off the socket.
            if (::recv(fd_, sink, sizeof sink, MSG_DONTWAIT) > 0) {
                busyPeer->adjust = true;
                break;
            }
            std::this_thread::sleep_for(1ms);
        }
        if (!busyPeer->adjust || busyPeer->extra-- > 0) {
            std::fill_n(buffer, size, std::uint8_t{0x5a});
            return static_cast<int>(size);
        }
        return kSSHWouldBlock;
    }
    int writeForward(const std::uint8_t* data, std::size_t size) override
    {
        // This result makes the tunnel wait for the socket to become readable. The one byte that
        // would have made it so is taken by readForward, so the write goes out only if the tunnel
        // tries it again after its own reads.
        if (!busyPeer->adjust) {
            busyPeer->writeBlocked = true;
            return kSSHWouldBlock;
        }
        std::lock_guard<std::mutex> g(busyPeer->mutex);
        busyPeer->took.append(reinterpret_cast<const char*>(data), size);
        return static_cast<int>(size);
    }
    int readShell(std::uint8_t*, std::size_t) override { return kSSHWouldBlock; }
    bool forwardEof() override { return false; }
    bool shellEof() override { return false; }
    bool isConnected() override { return true; }
    bool usesCertificateAuth() override { return false; }

private:
    int fd_ = -1;
};
std::unique_ptr<ISSHBackend> makeAdjustTaken(const SSHConf&) { return std::make_unique<AdjustTakenByPumpBackend>(); }

// Runs a tunnel on its own thread over a real loopback connection whose far end the test holds.
// The fake backend supplies the SSH results, while the socket stays real because the tunnel waits
// on it. Members are declared in the order they depend on each other: the io contexts before what
// uses them, and `ended` before the future taken from it.
struct BusyTunnel {
    explicit BusyTunnel(const SSHTunnelOptions* options, SSHBackendFactory factory)
        : listener(listenerIo, {boost::asio::ip::make_address("127.0.0.1"), 0}), options_(options)
    {
        conf.host = "127.0.0.1";
        conf.port = listener.local_endpoint().port();
        conf.privateKeyFile = "/nonexistent";
        tunnel = CSSHConnection::create(io, &conf, factory, options);
        runner = std::thread([this] {
            tunnel->async_resolve(&sink);
            // With viewer options the io context is not run here, so `ended` is set as soon as
            // async_resolve returns; otherwise it is set when io.run() returns.
            if (!options_->viewer) io.run();
            ended.set_value();
        });
        // Blocks until the tunnel connects. peerFd is set before the constructor returns, and so
        // before a test can make the write that leads AdjustTakenByPumpBackend to use it.
        peer = std::make_unique<boost::asio::ip::tcp::socket>(listener.accept());
        busyPeer->peerFd = peer->native_handle();
        while (!tunnel->isConnected()) std::this_thread::yield();
    }
    ~BusyTunnel()
    {
        // Reached with a running thread when an ASSERT leaves the test early. Both flags are
        // changed so that either backend's reads run dry, and the join is needed because
        // destroying a joinable std::thread terminates the program.
        if (runner.joinable()) {
            tunnel->close();
            busyPeer->flood = false;
            busyPeer->adjust = true;
            runner.join();
        }
    }
    // Closes; whether the run ended within `most`.
    bool closeAndEnd(std::chrono::seconds most)
    {
        tunnel->close();
        // The wait comes before the flags change: the tunnel has to end while the peer is still
        // flooding. Only after the result is known is the flood stopped, so that the join can
        // finish even when the answer is false.
        const bool ok = endedFuture.wait_for(most) == std::future_status::ready;
        busyPeer->flood = false;
        busyPeer->adjust = true;
        runner.join();
        return ok;
    }
    boost::asio::io_context listenerIo;
    boost::asio::ip::tcp::acceptor listener;
    SSHConf conf;
    boost::asio::io_context io;
    BusyPeerSink sink;
    std::shared_ptr<CSSHConnection> tunnel;
    std::promise<void> ended;
    std::future<void> endedFuture = ended.get_future();
    std::thread runner;
    std::unique_ptr<boost::asio::ip::tcp::socket> peer;
    const SSHTunnelOptions* options_;
};

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds most)
{
    const auto deadline = std::chrono::steady_clock::now() + most;
    // The condition is tested before the clock, so one that became true during the last sleep
    // still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

std::atomic<std::int32_t> viewerGenerations{0};
const SSHTunnelOptions* busyViewerOptions()
{
    // Built once and kept for the program's life, because the tunnels hold a pointer to it, and it
    // in turn points at viewerGenerations.
    static SSHTunnelOptions viewer = [] {
        SSHTunnelOptions o;
        o.viewer = true;
        o.generationCounter = &viewerGenerations;
        return o;
    }();
    return &viewer;
}

TEST(TunnelBackpressureTest, WritesGoOutWhileThePeerNeverStopsSending)
{
    const auto dir = platformtest::makeTempFolder("floodwrites");
    ::setenv("VANTREL_DEBUG_OUTPUT", (dir / "log.txt").c_str(), 1);
    for (const SSHTunnelOptions* options : {&consoleTunnelOptions(), busyViewerOptions()}) {
        SCOPED_TRACE(options->viewer ? "viewer" : "console");
        BusyPeerState s;
        busyPeer = &s;
        BusyTunnel run(options, makeFlood);
        // More than four full read turns have arrived, so the pump is already saturated when the
        // first write is made.
        ASSERT_TRUE(waitUntil([&] { return run.sink.received > 4 * CSSHConnection::kReadTurnBytes; }, 10s));
        run.tunnel->Write({'A'});
        ASSERT_TRUE(waitUntil([&] { return s.tookCopy() == "A"; }, 10s)) << s.tookCopy();
        // Written only after 'A' has gone out, so it tests that a finished write leaves the tunnel
        // able to start another under the same flood. Comparing with "AB" also catches a lost,
        // repeated or reordered byte.
        run.tunnel->Write({'B'});
        const bool second = waitUntil([&] { return s.tookCopy() == "AB"; }, 5s);
        // The reads made during these 200 ms go into the failure message: a growing count shows a
        // pump that kept reading without letting the write through, a still one shows a tunnel
        // that stopped altogether.
        const std::size_t before = s.readCalls;
        std::this_thread::sleep_for(200ms);
        EXPECT_TRUE(second) << "took '" << s.tookCopy() << "' while the pump read " << s.readCalls - before
                            << " chunks in 200 ms";
        // The flood is still on here, so this also checks that close() gets through to a busy
        // pump.
        EXPECT_TRUE(run.closeAndEnd(30s));
        busyPeer = nullptr;
    }
    ::unsetenv("VANTREL_DEBUG_OUTPUT");
}

TEST(TunnelBackpressureTest, AWriteWaitingForTheWindowGoesOutWhenThePumpTookTheAdjustment)
{
    const auto dir = platformtest::makeTempFolder("adjusttaken");
    ::setenv("VANTREL_DEBUG_OUTPUT", (dir / "log.txt").c_str(), 1);
    for (const SSHTunnelOptions* options : {&consoleTunnelOptions(), busyViewerOptions()}) {
        SCOPED_TRACE(options->viewer ? "viewer" : "console");
        BusyPeerState s;
        busyPeer = &s;
        BusyTunnel run(options, makeAdjustTaken);
        // After more than two turns' worth of data the pump is running in continued turns, the
        // state in which the adjustment has to arrive.
        ASSERT_TRUE(waitUntil([&] { return run.sink.received > 2 * CSSHConnection::kReadTurnBytes; }, 10s));
        run.tunnel->Write({'A'});
        // Makes sure that the case under test has really occurred: the write was refused and a
        // read took the adjustment. Only then does the five-second limit for the write begin.
        ASSERT_TRUE(waitUntil([&] { return s.adjust.load(); }, 10s));
        const bool written = waitUntil([&] { return s.tookCopy() == "A"; }, 5s);
        EXPECT_TRUE(written) << "window open since the adjustment, but the channel took '" << s.tookCopy() << "'";
        EXPECT_TRUE(run.closeAndEnd(30s));
        busyPeer = nullptr;
    }
    ::unsetenv("VANTREL_DEBUG_OUTPUT");
}

// BIOS mode, a managed system that keeps asking (64 KiB READ(10)s) and reads
// the replies steadily at about 320 KiB/s: the tunnel reads nothing while 2
// MiB drain, three times the watchdog's period, and the replies' flow keeps
// the session alive.
std::atomic<std::uint64_t> repliesTaken{0};
// Counts handshakes. A session ended by its watchdog would try again and raise this above 1.
std::atomic<int> attempts{0};

class SlowReaderBackend final : public ISSHBackend {
public:
    int handshake(boost::asio::ip::tcp::socket& socket, const SSHConf&) override
    {
        fd_ = socket.native_handle();
        ++attempts;
        return kSSHConnected;
    }
    int readForward(std::uint8_t* buffer, std::size_t size) override
    {
        // At most eight requests per read, fewer if the buffer is smaller. Each asks for 64 KiB,
        // so a single read can call for 512 KiB of replies, more than a second and a half of
        // draining.
        const std::uint32_t count = std::min<std::uint32_t>(8, static_cast<std::uint32_t>(size / kScsiRequestSize));
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint8_t* request = buffer + i * kScsiRequestSize;
            std::fill_n(request, kScsiRequestSize, std::uint8_t{0});
            request[0] = 0x28;
            request[8] = 128;  // 128 blocks
            const std::uint32_t len = 65536;
            // The record carries the data length at offset 16 with its low byte first: 65536
            // becomes 00 00 01 00. It agrees with the command, since 128 blocks of 512 bytes are
            // 65536 bytes.
            for (int b = 0; b < 4; ++b) request[16 + b] = static_cast<std::uint8_t>(len >> (8 * b));
        }
        return static_cast<int>(count * kScsiRequestSize);
    }
    int writeForward(const std::uint8_t*, std::size_t size) override
    {
        const auto now = std::chrono::steady_clock::now();
        // One write of up to 16 KiB is taken every 50 ms, which gives 20 x 16 = 320 KiB/s. The
        // writes between are refused after a 1 ms sleep, because the socket itself is writable and
        // the retries would otherwise spin.
        if (now - last_ < 50ms) {
            std::this_thread::sleep_for(1ms);
            return kSSHWouldBlockWrite;
        }
        last_ = now;
        const std::size_t taken = std::min<std::size_t>(size, 16 * 1024);
        repliesTaken += taken;
        return static_cast<int>(taken);
    }
    int readShell(std::uint8_t*, std::size_t) override { return kSSHWouldBlock; }
    bool forwardEof() override { return false; }
    bool shellEof() override { return false; }
    bool isConnected() override { return true; }
    bool usesCertificateAuth() override { return false; }

private:
    int fd_ = -1;
    std::chrono::steady_clock::time_point last_{};
};
std::unique_ptr<ISSHBackend> makeSlowReader(const SSHConf&) { return std::make_unique<SlowReaderBackend>(); }

class ZeroImage final : public platform::scsi::IScsiDevice {
public:
    platform::scsi::ScsiResult execute(const platform::scsi::Cdb&, std::uint32_t dataLength) override
    {
        platform::scsi::ScsiResult r;
        // Returns exactly the length asked for, so each request produces a full 64 KiB of reply
        // data to drain.
        r.data.assign(dataLength, 0);
        return r;
    }
    std::uint64_t sizeBytes() const override { return 1ull << 40; }
};

TEST(TunnelBackpressureTest, ABiosSessionWhoseRepliesFlowWhileTheTunnelReadsNothingIsNotEnded)
{
    boost::asio::io_context listenIo;
    boost::asio::ip::tcp::acceptor listener(listenIo, {boost::asio::ip::make_address("127.0.0.1"), 0});
    SSHConf conf;
    conf.host = "127.0.0.1";
    conf.port = listener.local_endpoint().port();
    const int noInput = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    USBRedirectionSessionOptions options;
    options.biosMode = true;
    options.promptEnabled = false;
    options.watchdogPeriod = 2s;
    options.retryPause = 1ms;
    options.inputFd = noInput;
    USBRedirectionSession session(conf, std::make_unique<ZeroImage>(), options, makeSlowReader);
    std::ostringstream out;
    // Both streams are redirected before the session's thread starts and restored only after it is
    // joined, so the thread never writes to a buffer that is being swapped, and `out` is complete
    // when it is read.
    std::streambuf* old = std::cout.rdbuf(out.rdbuf());
    std::streambuf* oldErr = std::cerr.rdbuf(out.rdbuf());
    std::thread runner([&] { session.run(); });
    // Five seconds hold two full watchdog periods of 2 s. At 320 KiB/s about 1.6 MiB of replies
    // leave in that time, so the queue is still draining when the sample is taken.
    std::this_thread::sleep_for(5s);
    // Sampled before endSession, so it counts only replies taken while the session was left to
    // itself.
    const std::uint64_t accepted = repliesTaken;
    session.endSession();
    runner.join();
    std::cout.rdbuf(old);
    std::cerr.rdbuf(oldErr);
    ::close(noInput);
    const std::string text = out.str();
    const auto at = text.find("No SSH data flow");
    // The three checks belong together: replies did flow, no second attempt was started, and the
    // watchdog printed nothing. Without the first, the other two could pass on a tunnel that never
    // got going.
    EXPECT_GT(accepted, 0U);
    EXPECT_EQ(attempts.load(), 1) << (at == std::string::npos ? std::string("(no watchdog line)")
                                                               : text.substr(at, 120));
    EXPECT_EQ(at, std::string::npos);
}

}  // namespace
}  // namespace vantrel

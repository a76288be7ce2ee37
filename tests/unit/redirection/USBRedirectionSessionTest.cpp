// How a USB redirection session ends when its tunnels fail: a server whose
// host key is refused, or a target the cloud relay refuses, is not tried again
// (the reason goes to standard error at once, in either mode), while other
// failures are retried up to the limit; and what a session holds for a peer
// that sends requests but reads no replies.
#include "redirection/USBRedirectionSession.h"

#include "platform/Interruption.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <functional>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

// The refusing backend returns this text, and the tests expect it word for word from
// session.refusal() and after "Error: " on standard error. It is only text: its port is not the
// one the session connects to.
constexpr const char* kRefusal = "host key of 127.0.0.1:2022 is not known: the server offered ssh-ed25519 SHA256:x";

// A backend whose handshake fails at once with the result it was made for.
template <int Result>
class FailingBackend final : public ISSHBackend {
public:
    int handshake(boost::asio::ip::tcp::socket&, const SSHConf&) override { return Result; }
    // With no successful handshake there is no channel, so the remaining calls report that
    // consistently: no data, both ends at EOF, not connected.
    int readForward(std::uint8_t*, std::size_t) override { return kSSHNoChannel; }
    int writeForward(const std::uint8_t*, std::size_t) override { return kSSHNoChannel; }
    int readShell(std::uint8_t*, std::size_t) override { return kSSHNoChannel; }
    bool forwardEof() override { return true; }
    bool shellEof() override { return true; }
    bool isConnected() override { return false; }
    bool usesCertificateAuth() override { return false; }
    // Only a refused host key carries a reason. For other results the text is empty, and the test
    // expects session.refusal() to be empty too and the attempt to be repeated.
    std::string refusal() const override { return Result == kSSHHostKeyRefused ? kRefusal : ""; }
};

// The result is a template argument, so each kind of failure is a factory of its own that needs no
// captured state and fits in a table row.
template <int Result>
std::unique_ptr<ISSHBackend> makeFailingBackend(const SSHConf&)
{
    return std::make_unique<FailingBackend<Result>>();
}

// Standard output and error of the calling process, taken over while it lives.
class CapturedConsole {
public:
    // rdbuf() installs the new buffer and returns the old one, which is kept for the destructor.
    // The two string streams are declared before the saved pointers because they must exist when
    // their buffers are handed over. Only text written through std::cout and std::cerr is caught,
    // not direct writes to the descriptors.
    CapturedConsole() : out_(std::cout.rdbuf(outText_.rdbuf())), err_(std::cerr.rdbuf(errText_.rdbuf())) {}
    ~CapturedConsole()
    {
        std::cout.rdbuf(out_);
        std::cerr.rdbuf(err_);
    }
    CapturedConsole(const CapturedConsole&) = delete;
    CapturedConsole& operator=(const CapturedConsole&) = delete;
    std::string out() const { return outText_.str(); }
    std::string err() const { return errText_.str(); }

private:
    std::ostringstream outText_;
    std::ostringstream errText_;
    std::streambuf* out_;
    std::streambuf* err_;
};

// A server port that accepts into its backlog (the connect completes, the
// fake backend does the rest) and a standard input at its end.
class SessionPeer {
public:
    SessionPeer()
    {
        conf.host = "127.0.0.1";
        // The constructor's body runs after all members are initialised, so listener_ is already
        // bound and its system-chosen port can be read, although it is declared after conf.
        conf.port = listener_.local_endpoint().port();
    }
    ~SessionPeer() { ::close(noInput); }
    SessionPeer(const SessionPeer&) = delete;
    SessionPeer& operator=(const SessionPeer&) = delete;

    SSHConf conf;
    // Reads from it report the end of input at once. It is -1 if the open failed, which is why
    // tests check it first.
    const int noInput = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

private:
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor listener_{io_, {boost::asio::ip::make_address("127.0.0.1"), 0}};
};

TEST(USBRedirectionSession, AHostKeyRefusalEndsTheSessionAtOnceOtherFailuresAreRetried)
{
    const SessionPeer peer;
    ASSERT_GE(peer.noInput, 0);
    const SSHConf& conf = peer.conf;
    const int noInput = peer.noInput;

    struct Row {
        const char* name;
        SSHBackendFactory factory;
        bool biosMode = false;
        bool verbose = false;
        bool refused = false;
    };
    const Row rows[] = {
        {.name = "host key refused", .factory = makeFailingBackend<kSSHHostKeyRefused>, .refused = true},
        // The data-flow watchdog (10 s) must not hold the refused attempt open.
        {.name = "host key refused, BIOS mode", .factory = makeFailingBackend<kSSHHostKeyRefused>, .biosMode = true,
         .verbose = true, .refused = true},
        {.name = "user key refused: retried", .factory = makeFailingBackend<kSSHAuthFailed>},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        USBRedirectionSessionOptions options;
        options.biosMode = row.biosMode;
        options.verbose = row.verbose;
        options.promptEnabled = !row.biosMode;
        // Two attempts are the least that show a retry: a repeated failure prints "Attempt count:
        // 2" and then the limit's message, while a refusal ends before a count is printed.
        options.maxAttempts = 2;
        options.retryPause = std::chrono::milliseconds(1);
        options.inputFd = noInput;
        // No device is needed, because no handshake succeeds and so no request is ever served.
        USBRedirectionSession session(conf, nullptr, options, row.factory);
        CapturedConsole console;
        EXPECT_EQ(session.run(), -1);
        if (row.refused) {
            EXPECT_EQ(session.refusal(), kRefusal);
            // The reason has to be on standard error as a line of its own, while standard output
            // must show neither a retry, nor installation advice, nor a message from the data-flow
            // watchdog.
            EXPECT_NE(console.err().find(std::string("Error: ") + kRefusal + "\n"), std::string::npos)
                << console.err();
            EXPECT_EQ(console.out().find("Attempt count"), std::string::npos) << console.out();
            EXPECT_EQ(console.out().find("OS installation"), std::string::npos) << console.out();
            EXPECT_EQ(console.out().find("No SSH data flow"), std::string::npos) << console.out();
        } else {
            EXPECT_EQ(session.refusal(), "");
            EXPECT_NE(console.out().find("Attempt count: 2\nMaximum connection attempts reached."), std::string::npos)
                << console.out();
            // A rejected user key is not a refusal in the session's sense. It is retried, and
            // after the last attempt openFailure() names the server and the cause.
            EXPECT_EQ(session.openFailure(),
                      "no USB redirection session was opened: the SSH server at 127.0.0.1:" +
                          std::to_string(conf.port) + " refused the key");
        }
        EXPECT_FALSE(session.opened());
        EXPECT_NE(console.out().find("\nExiting session."), std::string::npos) << console.out();
    }
}

// However it ends, a session in which no attempt opened the forward channel
// has failed: the user's stop does not make it a success.
TEST(USBRedirectionSession, TheEndOfTheInputOrAnInterruptionEndsTheSessionWithoutFurtherAttempts)
{
    const SessionPeer peer;
    ASSERT_GE(peer.noInput, 0);

    struct Row {
        const char* name;
        bool stopAtInputEnd = false;
        bool interrupted = false;
        bool exhausted = false;
    };
    const Row rows[] = {
        {.name = "input at its end: stopped", .stopAtInputEnd = true},
        {.name = "interrupted", .interrupted = true},
        {.name = "input at its end, not a stop: the attempts run out", .exhausted = true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        USBRedirectionSessionOptions options;
        options.maxAttempts = 3;
        options.retryPause = std::chrono::milliseconds(200);
        // The input is at its end in all three rows; stopAtInputEnd alone decides whether that
        // stops the session. In the last row it does not, so all three attempts are used up.
        options.inputFd = peer.noInput;
        options.stopAtInputEnd = row.stopAtInputEnd;
        USBRedirectionSession session(peer.conf, nullptr, options, makeFailingBackend<kSSHAuthFailed>);
        CapturedConsole console;
        {
            // The scope has to be in place before the signal is raised, since SIGINT's default
            // action would end the test program. raise() returns after the signal was handled, so
            // the interruption is already pending when run() starts.
            const platform::InterruptScope scope;
            if (row.interrupted) {
                std::raise(SIGINT);
            }
            EXPECT_EQ(session.run(), -1);
        }
        // The interruption is state of the whole process; left set, it would stop the sessions of
        // the next row and of later tests.
        platform::resetInterruptionForTesting();
        EXPECT_FALSE(session.opened());
        // rfind with position 0 looks only at the start of the string, so this checks the prefix
        // and leaves the cause after it open.
        EXPECT_EQ(session.openFailure().rfind("no USB redirection session was opened: ", 0), 0u);
        const bool exhausted = console.out().find("Maximum connection attempts reached.") != std::string::npos;
        EXPECT_EQ(exhausted, row.exhausted) << console.out();
        EXPECT_NE(console.out().find("\nExiting session."), std::string::npos) << console.out();
    }
}

// A SOCKS5 proxy standing in for the relay route's local port: it answers
// every CONNECT with `code` and closes, and counts the requests.
class AnsweringProxy {
public:
    explicit AnsweringProxy(std::uint8_t code) : code_(code)
    {
        // Started in the constructor's body, when the listener, the port, the code and both
        // counters are initialised, because serve() uses them at once.
        thread_ = std::thread([this] { serve(); });
    }
    ~AnsweringProxy()
    {
        // serve() looks at the flag between clients, and its poll waits 50 ms at most, so an idle
        // proxy ends soon after this.
        stopped_ = true;
        thread_.join();
    }
    AnsweringProxy(const AnsweringProxy&) = delete;
    AnsweringProxy& operator=(const AnsweringProxy&) = delete;

    std::string url() const { return "socks5h://127.0.0.1:" + std::to_string(port_); }
    int requests() const { return requests_.load(); }

private:
    void serve()
    {
        while (!stopped_) {
            pollfd ready{listener_.native_handle(), POLLIN, 0};
            // Polling first keeps accept() from blocking for ever when no client comes, which
            // would leave the destructor waiting in join().
            if (::poll(&ready, 1, 50) <= 0) {
                continue;
            }
            boost::asio::ip::tcp::socket client(io_);
            boost::system::error_code error;
            listener_.accept(client, error);
            std::uint8_t head[4] = {};
            std::uint8_t greeting[3] = {};
            // The order is that of a SOCKS5 exchange: a greeting of version, method count and one
            // method, the answer choosing no authentication, then the first four bytes of the
            // request. A client that offered several methods would not fit the three-byte read.
            if (error || !readAll(client, greeting, 3) || !writeAll(client, kNoAuthentication, 2) ||
                !readAll(client, head, 4)) {
                continue;
            }
            std::uint8_t rest[256 + 2] = {};
            std::size_t size = head[3] == 1 ? 4 : head[3] == 4 ? 16 : 0;
            if (head[3] == 3 && readAll(client, rest, 1)) {
                size = rest[0];
            }
            // The request is read to its end although its content is not used: closing a socket
            // with unread input can reset the connection and lose the reply.
            if (!readAll(client, rest, size + 2)) {
                continue;
            }
            // Counted before the reply is sent, so a session that has seen the refusal and ended
            // cannot be ahead of the count the test reads.
            ++requests_;
            // Version 5, the result code, a reserved byte, then an IPv4 address and port of zeros.
            // The socket closes when `client` goes out of scope at the end of this turn.
            const std::uint8_t reply[10] = {5, code_, 0, 1, 0, 0, 0, 0, 0, 0};
            writeAll(client, reply, sizeof reply);
        }
    }
    static bool readAll(boost::asio::ip::tcp::socket& socket, std::uint8_t* data, std::size_t size)
    {
        // The error_code overload turns a client that hangs up into false; an exception leaving
        // the proxy's thread would terminate the program.
        boost::system::error_code error;
        boost::asio::read(socket, boost::asio::buffer(data, size), error);
        return !error;
    }
    static bool writeAll(boost::asio::ip::tcp::socket& socket, const std::uint8_t* data, std::size_t size)
    {
        boost::system::error_code error;
        boost::asio::write(socket, boost::asio::buffer(data, size), error);
        return !error;
    }

    static constexpr std::uint8_t kNoAuthentication[2] = {5, 0};
    std::uint8_t code_;
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor listener_{io_, {boost::asio::ip::make_address("127.0.0.1"), 0}};
    // Has to stay below listener_, because members are initialised in the order of their
    // declaration.
    std::uint16_t port_ = listener_.local_endpoint().port();
    std::atomic<bool> stopped_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

TEST(USBRedirectionSession, ARelayThatRefusesTheTargetEndsTheSessionAtOnceOneThatCannotReachItIsRetried)
{
    const SessionPeer peer;
    ASSERT_GE(peer.noInput, 0);
    struct Row {
        const char* name;
        std::uint8_t code;
        bool refused;
    };
    // In SOCKS5, code 2 means that the rules forbid the connection, so repeating it is pointless.
    // Codes 4 and 1 report conditions that may pass, and those rows expect a second request.
    const Row rows[] = {
        {"not allowed (the relay answered 403, or the route's filter)", 2, true},
        {"host unreachable through the relay", 4, false},
        {"general failure", 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AnsweringProxy proxy(row.code);
        SSHConf conf;
        // Nothing has to listen at this address: it is only named to the proxy, which never
        // connects anywhere. It also appears in the expected refusal text.
        conf.host = "127.0.0.2";
        conf.port = 2022;
        conf.proxyUrl = proxy.url();
        USBRedirectionSessionOptions options;
        options.maxAttempts = 2;
        options.retryPause = std::chrono::milliseconds(1);
        options.inputFd = peer.noInput;
        USBRedirectionSession session(conf, nullptr, options, makeFailingBackend<kSSHAuthFailed>);
        CapturedConsole console;
        EXPECT_EQ(session.run(), -1);
        if (row.refused) {
            const std::string refusal = "the cloud relay refused the connection to 127.0.0.2:2022";
            EXPECT_EQ(session.refusal(), refusal);
            EXPECT_NE(console.err().find("Error: " + refusal + "\n"), std::string::npos) << console.err();
            EXPECT_EQ(console.out().find("Attempt count"), std::string::npos) << console.out();
            // The proxy's own count confirms what the output suggests: one CONNECT for a refused
            // target, and two below, where both attempts are used.
            EXPECT_EQ(proxy.requests(), 1);
        } else {
            EXPECT_EQ(session.refusal(), "");
            EXPECT_NE(console.out().find("Attempt count: 2\nMaximum connection attempts reached."), std::string::npos)
                << console.out();
            EXPECT_EQ(proxy.requests(), 2);
        }
    }
}

// A managed system that sends READ(10) requests without reading the replies:
// each forward read hands a chunk of requests of 64 KiB each, numbered in
// their LBA field, up to a limit per attempt, while its window takes no reply
// (the tunnel waits for the socket, which is always writable here, so the
// blocked writes count the tunnel's turns) until the test opens it. The
// device answers each request with its number, so the replies' order shows.
constexpr std::uint32_t kFloodReplyData = 64 * 1024;
// A reply with no sense data: 8 bytes of header, 65536 of data and a 4-byte sense length of zero,
// 65548 bytes together.
constexpr std::size_t kFloodReplySize = 12 + kFloodReplyData;
constexpr std::uint32_t kFloodChunkRequests = 100;
constexpr std::uint32_t kFloodRequests = 1024;  // 64 MiB of replies
constexpr std::uint32_t kFloodSecondAttemptRequests = 8;
// Far from the first attempt's numbers, 0 to 1023, so a reply carried over from the dropped
// attempt would be recognised by its number.
constexpr std::uint32_t kFloodSecondAttemptFirst = 1000000;

enum class FirstAttemptEnd { windowOpens, sessionEnds, channelDrops };

// Shared by the test, the backends and the device of one table row. The test opens the window or
// drops the channel through the flags and watches the counters, while the backend and the device
// report their progress in them.
struct FloodingSystem {
    FirstAttemptEnd end = FirstAttemptEnd::windowOpens;
    std::atomic<bool> windowOpen{false};
    std::atomic<bool> dropped{false};
    std::atomic<int> attempts{0};
    std::atomic<std::uint64_t> blockedWrites{0};
    // Of the current attempt (the I/O thread writes them).
    std::atomic<std::uint32_t> handed{0};
    std::atomic<std::uint64_t> served{0};
    std::atomic<std::uint64_t> accepted{0};
    // The most reply bytes made and not yet taken by the window, over all attempts.
    std::atomic<std::uint64_t> peakUnwritten{0};
    std::mutex answeredMutex;
    // One list for each attempt, appended by the backend's constructor, so back() belongs to the
    // newest attempt.
    std::vector<std::vector<std::uint32_t>> answered;
};

FloodingSystem* floodingSystem = nullptr;

class FloodingBackend final : public ISSHBackend {
public:
    explicit FloodingBackend(int attempt) : attempt_(attempt)
    {
        FloodingSystem& system = *floodingSystem;
        // The three counters start again together. If served kept the replies of a dropped attempt
        // while accepted restarted at zero, those replies would count as still waiting.
        // peakUnwritten is left alone because it covers all attempts.
        system.handed = 0;
        system.served = 0;
        system.accepted = 0;
        std::lock_guard<std::mutex> guard(system.answeredMutex);
        system.answered.emplace_back();
    }
    int handshake(boost::asio::ip::tcp::socket&, const SSHConf&) override { return kSSHConnected; }
    int readForward(std::uint8_t* buffer, std::size_t size) override
    {
        FloodingSystem& system = *floodingSystem;
        const std::uint32_t limit = attempt_ == 0 ? kFloodRequests : kFloodSecondAttemptRequests;
        const std::uint32_t first = attempt_ == 0 ? 0 : kFloodSecondAttemptFirst;
        // The smallest of the chunk, what the buffer holds and what is left of the limit. As
        // handed never passes the limit, the subtraction cannot wrap; once it is reached, count is
        // 0 and the read reports that nothing is there.
        const std::uint32_t count = std::min<std::uint32_t>(
            {kFloodChunkRequests, static_cast<std::uint32_t>(size / kScsiRequestSize), limit - system.handed});
        if (count == 0 || channelDropped()) {
            return channelDropped() ? kSSHChannelClosed : kSSHWouldBlock;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint8_t* request = buffer + i * kScsiRequestSize;
            std::fill_n(request, kScsiRequestSize, std::uint8_t{0});
            // With room for full chunks the first read numbers its requests 0 to 99 and the next
            // 100 to 199. handed therefore grows only after the loop.
            const std::uint32_t number = first + system.handed + i;
            request[0] = 0x28;
            // The two fields have opposite byte orders. The LBA in bytes 2 to 5 has its high byte
            // first, so 1000000 is 00 0F 42 40; the length in bytes 16 to 19 has its low byte
            // first, so 65536 is 00 00 01 00.
            for (int b = 0; b < 4; ++b) {
                request[2 + b] = static_cast<std::uint8_t>(number >> (24 - 8 * b));
                request[16 + b] = static_cast<std::uint8_t>(kFloodReplyData >> (8 * b));
            }
        }
        system.handed += count;
        return static_cast<int>(count * kScsiRequestSize);
    }
    int writeForward(const std::uint8_t* data, std::size_t size) override
    {
        FloodingSystem& system = *floodingSystem;
        if (channelDropped()) {
            return kSSHChannelClosed;
        }
        // Only the first attempt meets a closed window; a later one takes its replies at once. The
        // counted refusals are how the test sees that the tunnel is still taking turns while it
        // reads nothing.
        if (attempt_ == 0 && !system.windowOpen) {
            ++system.blockedWrites;
            return kSSHWouldBlockWrite;
        }
        // A whole reply needs at least five writes: four of 16384 bytes carry 65536, and 12 bytes
        // remain. Pieces therefore end inside replies and are collected in replies_.
        const std::size_t taken = std::min<std::size_t>(size, 16 * 1024);
        system.accepted += taken;
        replies_.insert(replies_.end(), data, data + taken);
        takeWholeReplies();
        return static_cast<int>(taken);
    }
    int readShell(std::uint8_t*, std::size_t) override { return kSSHWouldBlock; }
    bool forwardEof() override { return channelDropped(); }
    bool shellEof() override { return false; }
    bool isConnected() override { return true; }
    bool usesCertificateAuth() override { return false; }

private:
    bool channelDropped() const { return attempt_ == 0 && floodingSystem->dropped; }
    static std::uint32_t littleEndian32(const std::uint8_t* at)
    {
        return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
               static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
    }
    // Splits the collected bytes into replies and notes each one's number. The data length stands
    // at offset 4, the data follows at 8, then a 4-byte sense length and the sense bytes. With
    // 65536 bytes of data and no sense, the next reply begins 65548 bytes on.
    void takeWholeReplies()
    {
        std::size_t at = 0;
        while (replies_.size() - at >= 8) {
            const std::size_t dataLength = littleEndian32(replies_.data() + at + 4);
            // The sense length lies behind the data, so it may be read only once the data and
            // those four bytes have arrived.
            if (replies_.size() - at < 8 + dataLength + 4) {
                break;
            }
            const std::size_t senseLength = littleEndian32(replies_.data() + at + 8 + dataLength);
            if (replies_.size() - at < 12 + dataLength + senseLength) {
                break;
            }
            // Data too short for a number is recorded as the largest 32-bit value, which no
            // request here carries, so the comparison in the test fails instead of the reply going
            // unnoticed.
            const std::uint32_t number = dataLength >= 4 ? littleEndian32(replies_.data() + at + 8) : ~0u;
            {
                std::lock_guard<std::mutex> guard(floodingSystem->answeredMutex);
                floodingSystem->answered.back().push_back(number);
            }
            at += 12 + dataLength + senseLength;
        }
        // Whole replies are removed in one step after the loop; an incomplete one stays at the
        // front for the next write to extend.
        replies_.erase(replies_.begin(), replies_.begin() + static_cast<std::ptrdiff_t>(at));
    }

    int attempt_;
    std::vector<std::uint8_t> replies_;
};

std::unique_ptr<ISSHBackend> makeFloodingBackend(const SSHConf&)
{
    // The counter's old value becomes the attempt's number, 0 for the first, so the factory must
    // be called once for each attempt.
    return std::make_unique<FloodingBackend>(floodingSystem->attempts++);
}

// Answers a request with its number (the LBA field) in the first bytes of
// the data, and notes how many reply bytes wait for the window.
class NumberingDevice final : public platform::scsi::IScsiDevice {
public:
    platform::scsi::ScsiResult execute(const platform::scsi::Cdb& cdb, std::uint32_t dataLength) override
    {
        FloodingSystem& system = *floodingSystem;
        platform::scsi::ScsiResult result;
        result.data.assign(dataLength, 0);
        for (int b = 0; b < 4; ++b) {
            // Reverses the LBA's bytes into the order littleEndian32 reads: 1000000 stands in the
            // command as 00 0F 42 40 and in the data as 40 42 0F 00. The data must be at least
            // four bytes long, which every request here asks for.
            result.data[b] = cdb[5 - b];
        }
        // The reply being made is counted already. With three made and one fully taken, 2 x 65548
        // = 131096 bytes are waiting.
        const std::uint64_t unwritten = ++system.served * kFloodReplySize - system.accepted;
        // Comparing and then storing is not one atomic step, so the peak is exact only while a
        // single thread runs the device.
        if (unwritten > system.peakUnwritten) {
            system.peakUnwritten = unwritten;
        }
        return result;
    }
    std::uint64_t sizeBytes() const override { return 0; }
};

bool waitUntil(const std::function<bool()>& done)
{
    // The limit is generous because the longest wait covers 1024 replies taken 16 KiB at a time,
    // at least 4097 writes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// What a peer asks for never makes the session hold its replies without
// bound: past the tunnel's bound it takes no more requests until the window
// drains them, then answers every request in order; a stop or a dropped
// channel still ends the paused tunnel, and the next attempt answers only
// what its own peer asked.
TEST(USBRedirectionSession, APeerThatReadsNoRepliesIsReadNoFurtherThanTheBoundOnWhatWaitsForIt)
{
    const SessionPeer peer;
    ASSERT_GE(peer.noInput, 0);
    constexpr std::uint64_t kBound = CSSHConnection::kMaxUnwrittenBytes;
    const struct Row {
        const char* name;
        FirstAttemptEnd end;
    } rows[] = {
        {"the window opens: every request is answered in order", FirstAttemptEnd::windowOpens},
        {"the session ends while the tunnel is paused", FirstAttemptEnd::sessionEnds},
        {"the channel drops while paused: the next attempt answers its own requests", FirstAttemptEnd::channelDrops},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Declared before the session so that it outlives it; the backends and the device reach it
        // through the global pointer until the runner is joined.
        FloodingSystem system;
        system.end = row.end;
        floodingSystem = &system;
        USBRedirectionSessionOptions options;
        options.promptEnabled = false;
        options.retryPause = std::chrono::milliseconds(1);
        options.inputFd = peer.noInput;
        USBRedirectionSession session(peer.conf, std::make_unique<NumberingDevice>(), options, makeFloodingBackend);
        CapturedConsole console;
        std::thread runner([&] { session.run(); });
        // Paused, or every request taken: the window's refusals go on.
        const bool steady = waitUntil([&] { return system.blockedWrites.load() >= 2000; });
        EXPECT_TRUE(steady);
        // One reply above the bound is allowed: replies are made whole, so the one that crosses
        // the bound can exceed it by up to its own 65548 bytes.
        const bool bounded = system.peakUnwritten.load() <= kBound + kFloodReplySize;
        EXPECT_TRUE(bounded) << system.peakUnwritten.load() << " reply bytes waited for the window";
        // With the window closed throughout, requests must be left unread; having handed out all
        // 1024 would mean that nothing held the reading back.
        EXPECT_LT(system.handed.load(), kFloodRequests);
        std::vector<std::uint32_t> expected;
        // If the tunnel did not pause as expected, or if the row is about ending the session,
        // `expected` stays empty: the window stays closed, the wait below is skipped and the
        // session is simply ended.
        if (steady && bounded && row.end == FirstAttemptEnd::windowOpens) {
            system.windowOpen = true;
            for (std::uint32_t n = 0; n < kFloodRequests; ++n) {
                expected.push_back(n);
            }
        } else if (steady && bounded && row.end == FirstAttemptEnd::channelDrops) {
            // Affects attempt 0 only: its reads and writes now report a closed channel, and the
            // session should start a second attempt with a list of its own.
            system.dropped = true;
            for (std::uint32_t n = 0; n < kFloodSecondAttemptRequests; ++n) {
                expected.push_back(kFloodSecondAttemptFirst + n);
            }
        }
        const auto answered = [&] {
            std::lock_guard<std::mutex> guard(system.answeredMutex);
            // Returns a copy made under the lock. Right after a drop this may still be the first
            // attempt's list, but that is empty because its window never opened, so the wait below
            // cannot end early on it.
            return system.answered.back();
        };
        if (!expected.empty()) {
            EXPECT_TRUE(waitUntil([&] { return answered().size() >= expected.size(); }));
            // Equality of the whole lists catches a missing, repeated, reordered or foreign reply,
            // not just a wrong count.
            EXPECT_EQ(answered(), expected);
            // Checked again because reading resumes as the window drains, and the bound has to
            // hold then too.
            EXPECT_LE(system.peakUnwritten.load(), kBound + kFloodReplySize);
        }
        // In the row that ends the session this is the stop under test, given to a paused tunnel.
        // In the others it ends a tunnel that has answered everything and would otherwise stay
        // idle, leaving the join waiting.
        session.endSession();
        runner.join();
        // The condition groups as (channelDrops && bounded) ? 2 : 1: only a dropped channel leads
        // to a second attempt, never a stop or an opened window.
        EXPECT_EQ(system.attempts.load(), row.end == FirstAttemptEnd::channelDrops && bounded ? 2 : 1);
        floodingSystem = nullptr;
    }
}

}  // namespace
}  // namespace vantrel

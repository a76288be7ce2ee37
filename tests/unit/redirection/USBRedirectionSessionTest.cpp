// How a USB redirection session ends when its tunnels fail: a server whose
// host key is refused is not tried again (the reason goes to standard error
// at once, in either mode), while other failures are retried up to the limit.
#include "redirection/USBRedirectionSession.h"

#include "platform/Interruption.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <sstream>
#include <string>

namespace vantrel {
namespace {

constexpr const char* kRefusal = "host key of 127.0.0.1:2022 is not known: the server offered ssh-ed25519 SHA256:x";

// A backend whose handshake fails at once with the result it was made for.
template <int Result>
class FailingBackend final : public ISSHBackend {
public:
    int handshake(boost::asio::ip::tcp::socket&, const SSHConf&) override { return Result; }
    int readForward(std::uint8_t*, std::size_t) override { return kSSHNoChannel; }
    int writeForward(const std::uint8_t*, std::size_t) override { return kSSHNoChannel; }
    int readShell(std::uint8_t*, std::size_t) override { return kSSHNoChannel; }
    bool forwardEof() override { return true; }
    bool shellEof() override { return true; }
    bool isConnected() override { return false; }
    bool usesCertificateAuth() override { return false; }
    std::string refusal() const override { return Result == kSSHHostKeyRefused ? kRefusal : ""; }
};

template <int Result>
std::unique_ptr<ISSHBackend> makeFailingBackend(const SSHConf&)
{
    return std::make_unique<FailingBackend<Result>>();
}

// Standard output and error of the calling process, taken over while it lives.
class CapturedConsole {
public:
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
        conf.port = listener_.local_endpoint().port();
    }
    ~SessionPeer() { ::close(noInput); }
    SessionPeer(const SessionPeer&) = delete;
    SessionPeer& operator=(const SessionPeer&) = delete;

    SSHConf conf;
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
        options.maxAttempts = 2;
        options.retryPause = std::chrono::milliseconds(1);
        options.inputFd = noInput;
        USBRedirectionSession session(conf, nullptr, options, row.factory);
        CapturedConsole console;
        EXPECT_EQ(session.run(), -1);
        if (row.refused) {
            EXPECT_EQ(session.refusal(), kRefusal);
            EXPECT_NE(console.err().find(std::string("Error: ") + kRefusal + "\n"), std::string::npos)
                << console.err();
            EXPECT_EQ(console.out().find("Attempt count"), std::string::npos) << console.out();
            EXPECT_EQ(console.out().find("OS installation"), std::string::npos) << console.out();
            EXPECT_EQ(console.out().find("No SSH data flow"), std::string::npos) << console.out();
        } else {
            EXPECT_EQ(session.refusal(), "");
            EXPECT_NE(console.out().find("Attempt count: 2\nMaximum connection attempts reached."), std::string::npos)
                << console.out();
        }
        EXPECT_NE(console.out().find("\nExiting session."), std::string::npos) << console.out();
    }
}

TEST(USBRedirectionSession, TheEndOfTheInputOrAnInterruptionEndsTheSessionWithoutFurtherAttempts)
{
    const SessionPeer peer;
    ASSERT_GE(peer.noInput, 0);

    struct Row {
        const char* name;
        bool stopAtInputEnd = false;
        bool interrupted = false;
        int result = 0;
    };
    const Row rows[] = {
        {.name = "input at its end: stopped", .stopAtInputEnd = true},
        {.name = "interrupted", .interrupted = true},
        {.name = "input at its end, not a stop: the attempts run out", .result = -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        USBRedirectionSessionOptions options;
        options.maxAttempts = 3;
        options.retryPause = std::chrono::milliseconds(200);
        options.inputFd = peer.noInput;
        options.stopAtInputEnd = row.stopAtInputEnd;
        USBRedirectionSession session(peer.conf, nullptr, options, makeFailingBackend<kSSHAuthFailed>);
        CapturedConsole console;
        {
            const platform::InterruptScope scope;
            if (row.interrupted) {
                std::raise(SIGINT);
            }
            EXPECT_EQ(session.run(), row.result);
        }
        platform::resetInterruptionForTesting();
        const bool exhausted = console.out().find("Maximum connection attempts reached.") != std::string::npos;
        EXPECT_EQ(exhausted, row.result != 0) << console.out();
        EXPECT_NE(console.out().find("\nExiting session."), std::string::npos) << console.out();
    }
}

}  // namespace
}  // namespace vantrel

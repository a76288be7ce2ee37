// The X display check: DISPLAY values and authority entries as the X library
// reads them, and the set-up against scripted servers on loopback ports (one
// that refuses, one that never answers, one that hangs up, one that takes it).
#include "redirection/X11Display.h"

#include "X11Bytes.h"
#include "platform/Interruption.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace vantrel {
namespace {

// Each row leaves out the fields that keep their defaults, so a local row also expects an empty
// host, and a row with a host also expects local to be false.
TEST(X11DisplayTest, DisplayNamesAreTakenApartAsTheXLibraryDoes)
{
    struct Row {
        const char* text;
        bool valid;
        bool local = false;
        const char* host = "";
        int number = 0;
    };
    // The screen after the dot is accepted but not compared: ":12.1" must give number 12. An empty
    // host is local by itself or after "unix/", but "tcp/:6" must become the host "localhost". A
    // dot with no screen after it, as in ":0.", makes the whole name invalid.
    const Row rows[] = {
        {.text = ":0", .valid = true, .local = true, .number = 0},
        {.text = ":12.1", .valid = true, .local = true, .number = 12},
        {.text = "unix:3", .valid = true, .local = true, .number = 3},
        {.text = "unix/:4", .valid = true, .local = true, .number = 4},
        {.text = "127.0.0.1:71", .valid = true, .host = "127.0.0.1", .number = 71},
        {.text = "tcp/box.example:2.0", .valid = true, .host = "box.example", .number = 2},
        {.text = "[::1]:5", .valid = true, .host = "::1", .number = 5},
        {.text = "tcp/:6", .valid = true, .host = "localhost", .number = 6},
        {.text = "not-a-display", .valid = false},
        {.text = "", .valid = false},
        {.text = ":", .valid = false},
        {.text = ":x", .valid = false},
        {.text = ":0.", .valid = false},
        {.text = "host::0", .valid = false},
        {.text = "decnet/host:0", .valid = false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const std::optional<X11DisplayName> name = parseX11DisplayName(row.text);
        ASSERT_EQ(name.has_value(), row.valid);
        // A row that is rightly invalid ends here, since reading through an empty optional is
        // undefined.
        if (!name) continue;
        EXPECT_EQ(name->local, row.local);
        EXPECT_EQ(name->host, row.host);
        EXPECT_EQ(name->number, row.number);
    }
}

using x11bytes::authorityEntry;

TEST(X11DisplayTest, TheCookieIsTheFirstEntryForTheAddressAndTheDisplay)
{
    const std::string mit = "MIT-MAGIC-COOKIE-1";
    // The first three entries each miss the query for "box", display 5, in one respect: the
    // address, the number or the kind of cookie. A search that skipped one of these comparisons
    // would return that entry's data instead of "local-5". The Internet address is built with an
    // explicit length of 4 because its zero bytes would otherwise end the string after the first
    // byte.
    const std::string file = authorityEntry(kX11FamilyLocal, "otherhost", "5", mit, "other-host") +
                             authorityEntry(kX11FamilyLocal, "box", "4", mit, "other-display") +
                             authorityEntry(kX11FamilyLocal, "box", "5", "XDM-AUTHORIZATION-1", "other-kind") +
                             authorityEntry(kX11FamilyLocal, "box", "5", mit, "local-5") +
                             authorityEntry(kX11FamilyInternet, std::string("\x0a\x00\x00\x01", 4), "", mit, "tcp-any") +
                             authorityEntry(kX11FamilyWild, "", "7", mit, "wild-7");
    struct Row {
        const char* name;
        std::uint16_t family;
        std::string address;
        int number;
        std::optional<std::string> cookie;
    };
    const Row rows[] = {
        {"local, its display", kX11FamilyLocal, "box", 5, "local-5"},
        {"local, another display", kX11FamilyLocal, "box", 6, std::nullopt},
        {"an address, any display", kX11FamilyInternet, std::string("\x0a\x00\x00\x01", 4), 9, "tcp-any"},
        {"another address", kX11FamilyInternet, std::string("\x0a\x00\x00\x02", 4), 5, std::nullopt},
        {"any address of display 7", kX11FamilyInternet6, std::string(16, '\1'), 7, "wild-7"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<X11Cookie> cookie = findX11Cookie(file, row.family, row.address, row.number);
        // Once both sides agree on having a value, the cookie found also proves that the row's
        // optional can be dereferenced below.
        ASSERT_EQ(cookie.has_value(), row.cookie.has_value());
        if (cookie) {
            EXPECT_EQ(cookie->name, mit);
            EXPECT_EQ(cookie->data, *row.cookie);
        }
    }
    // A file cut inside an entry gives nothing past the cut.
    EXPECT_FALSE(findX11Cookie(file.substr(0, file.size() - 3), kX11FamilyWild, "", 7));
}

TEST(X11DisplayTest, TheSetUpRequestCarriesTheCookiePadded)
{
    const std::string request = x11SetupRequest({"MIT-MAGIC-COOKIE-1", std::string(16, '\x5a')});
    // The fixed part takes 12 bytes, the 18-byte name is padded to 20, and the 16-byte data is
    // already a multiple of 4 and gets no padding: 48 bytes in all.
    ASSERT_EQ(request.size(), 12u + 20u + 16u);
    // The four 16-bit numbers from offset 2 are copied in this machine's byte order, which the
    // request's first byte announces, so they compare without swapping. In order they are the
    // major version, the minor version (not checked here), the name's length and the data's
    // length.
    std::uint16_t numbers[4]{};
    std::memcpy(numbers, request.data() + 2, sizeof numbers);
    EXPECT_EQ(request[0], __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 'l' : 'B');
    EXPECT_EQ(numbers[0], 11);
    // The length counts the name without its padding: 18, although the name fills 20 bytes of the
    // request.
    EXPECT_EQ(numbers[2], 18);
    EXPECT_EQ(numbers[3], 16);
    EXPECT_EQ(request.substr(12, 20), std::string("MIT-MAGIC-COOKIE-1\0\0", 20));
    // With no cookie, both lengths are zero and the request is its fixed part alone.
    EXPECT_EQ(x11SetupRequest({}).size(), 12u);
}

// The head of a set-up answer: its status, a byte, and the length of the rest in 4-byte units.
std::string answerHead(char status, unsigned char byte, std::uint16_t units)
{
    std::string head(8, '\0');
    head[0] = status;
    head[1] = static_cast<char>(byte);
    // Bytes 2 to 5, the protocol version, stay zero here, unlike in x11bytes::head, which writes
    // 11 as the major version.
    std::memcpy(head.data() + 6, &units, sizeof units);
    return head;
}

// A scripted X server on 127.0.0.1, port 6000 + its display number: it
// reads the set-up request, answers `reply` and ends the connection (hangs
// up at once when `reply` is empty; answers nothing and holds the connection
// when `silent`).
class ScriptedXServer {
public:
    // The socket is already listening when the constructor returns, so a client may connect at
    // once: the kernel queues the connection until the thread accepts it. Callers must check
    // listening() first, since the search for a port can fail.
    ScriptedXServer(std::string reply, bool silent) : reply_(std::move(reply)), silent_(silent)
    {
        // Displays 90 to 199 are tried, which are ports 6090 to 6199. A port already in use moves
        // the search to the next one, so test programs running side by side each find their own.
        for (number_ = 90; number_ < 200; ++number_) {
            listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(6000 + number_));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                ::listen(listener_, 4) == 0) {
                break;
            }
            ::close(listener_);
            // If every port fails, this value stays and tells listening() and the destructor that
            // there is no socket.
            listener_ = -1;
        }
        // The thread starts last, when the listener and the number are settled, because serve()
        // reads members without a lock.
        if (listener_ >= 0) thread_ = std::thread([this] { serve(); });
    }
    // The order matters. Shutting the listener down wakes, on Linux, an accept that no client ever
    // came to; without that the join could wait forever. Both descriptors are closed only after
    // the join, so the thread never works on a closed one, and connection_ is read only once its
    // writer has ended.
    ~ScriptedXServer()
    {
        ::shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        if (connection_ >= 0) ::close(connection_);
        if (listener_ >= 0) ::close(listener_);
    }
    ScriptedXServer(const ScriptedXServer&) = delete;
    ScriptedXServer& operator=(const ScriptedXServer&) = delete;
    bool listening() const { return listener_ >= 0; }
    std::string display() const { return "127.0.0.1:" + std::to_string(number_); }

private:
    // Serves a single connection and returns, so each exchange needs a server of its own.
    void serve()
    {
        connection_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        // A silent server returns with the connection still open. The client sees a peer that is
        // connected and says nothing until the destructor closes the socket.
        if (connection_ < 0 || silent_) return;
        // Twelve bytes are the whole request when it carries no cookie. They are read before
        // anything is answered, because closing a socket with unread input can reset the
        // connection and lose the reply.
        char request[12];
        // MSG_WAITALL waits for all 12 bytes even if they come in pieces; a smaller count means
        // the client left or the read failed.
        if (::recv(connection_, request, sizeof request, MSG_WAITALL) != static_cast<ssize_t>(sizeof request)) return;
        if (reply_.empty()) {
            ::shutdown(connection_, SHUT_RDWR);
            return;
        }
        // Without MSG_NOSIGNAL, a client that has already closed its end would raise SIGPIPE and
        // end the test program. The count is not checked, since a client may stop reading before a
        // long reply is through.
        [[maybe_unused]] const ssize_t sent = ::send(connection_, reply_.data(), reply_.size(), MSG_NOSIGNAL);
        // An answer cut short ends with the connection.
        ::shutdown(connection_, SHUT_WR);
    }

    std::string reply_;
    bool silent_;
    int number_ = 0;
    int listener_ = -1;
    // Written by the serving thread; the destructor reads it after joining.
    int connection_ = -1;
    std::thread thread_;
};

TEST(X11DisplayTest, TheServersAnswerToTheSetUpDecidesAndIsNamed)
{
    // The answer carries the exact length of the reason in its second byte and the padded length
    // in 4-byte units: 30 characters are padded to 32, which makes 8 units.
    const std::string reason = "Invalid MIT-MAGIC-COOKIE-1 key";
    std::string padded = reason;
    padded.resize((padded.size() + 3) / 4 * 4, '\0');
    // This text is 64 bytes with its newline and needs no padding. The newline must not appear in
    // the refusal, as the row's expected text shows.
    const std::string needs = "Authorization required, but no authorization protocol specified\n";
    std::string neededPadded = needs;
    neededPadded.resize((needs.size() + 3) / 4 * 4, '\0');
    struct Row {
        const char* name;
        std::string reply;
        // The end of the reason after "could not connect to display D"; null: accepted.
        const char* expected;
        // What follows the display number in D.
        const char* screen = "";
    };
    // Zeros describe a set-up with no vendor, formats or screens, so nearly all of the 65535 * 4 =
    // 262140 bytes are left over; 0xff bytes give huge counts that run past the end. The answer
    // cut short announces 100 units, or 400 bytes, but sends 8, so the closed connection is
    // reported, not the contents. Screens count from 0: ".1" needs a server with two.
    const Row rows[] = {
        {"refused cookie", answerHead(0, static_cast<unsigned char>(reason.size()),
                                      static_cast<std::uint16_t>(padded.size() / 4)) + padded,
         "; Invalid MIT-MAGIC-COOKIE-1 key"},
        {"authorization required", answerHead(0, static_cast<unsigned char>(needs.size()),
                                              static_cast<std::uint16_t>(neededPadded.size() / 4)) + neededPadded,
         "; Authorization required, but no authorization protocol specified"},
        {"accepted", x11bytes::success(1), nullptr},
        {"accepted, its second screen named", x11bytes::success(2), nullptr, ".1"},
        {"accepted, but no such screen", x11bytes::success(1), "; the server has no screen 1 (it has 1)", ".1"},
        {"accepted, too short for a set-up", answerHead(1, 0, 2) + std::string(8, '\0'),
         "; the server's set-up answer ends inside what it describes"},
        {"accepted, then 262,140 bytes of zeros", answerHead(1, 0, 65535) + std::string(262140, '\0'),
         "; the server's set-up answer is longer than what it describes"},
        {"accepted, then 262,140 bytes of 0xff", answerHead(1, 0, 65535) + std::string(262140, '\xff'),
         "; the server's set-up answer ends inside what it describes"},
        {"hangs up mid-handshake", "", "; the server closed the connection"},
        {"accepted, but its answer cut short", answerHead(1, 0, 100) + std::string(8, '\0'),
         "; the server closed the connection"},
        {"no X server", std::string(8, 'x'), "; the server's answer is no X11 answer"},
    };
    // No cookie of any authority file of the machine's user.
    ::setenv("XAUTHORITY", "/nonexistent/authority", 1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Built anew for each row, and joined and closed at the end of it.
        const ScriptedXServer server(row.reply, false);
        ASSERT_TRUE(server.listening());
        const std::string display = server.display() + row.screen;
        const std::string refusal = x11DisplayRefusal(display, std::chrono::seconds(20));
        // An empty refusal means the display was accepted.
        EXPECT_EQ(refusal, row.expected == nullptr ? "" : "could not connect to display " + display + row.expected);
    }
}

TEST(X11DisplayTest, AServerThatNeverAnswersIsGivenItsWaitAndNoMore)
{
    ::setenv("XAUTHORITY", "/nonexistent/authority", 1);
    // The connection itself succeeds, so the time is spent waiting for an answer, not for a
    // connection.
    const ScriptedXServer server("", true);
    ASSERT_TRUE(server.listening());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(x11DisplayRefusal(server.display(), std::chrono::seconds(1)),
              "the display server did not answer within 1 seconds (DISPLAY " + server.display() + ")");
    // A generous ceiling on a hang, not a timing.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(X11DisplayTest, ADisplayWithNothingThereOrNoNameIsRefusedAtOnce)
{
    EXPECT_EQ(x11DisplayRefusal("not-a-display"), "could not connect to display not-a-display; it is no display name");
    // The number lies between 9000 and 9899, where a real display is unlikely, and varies with the
    // process: process 12345 gives ":9645". Without a host the name is local, so the refusal
    // speaks of a Unix socket path.
    const std::string refusal = x11DisplayRefusal(":" + std::to_string(9000 + ::getpid() % 900));
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(refusal.rfind("could not connect to display :", 0), 0u) << refusal;
    EXPECT_NE(refusal.find("; no X server at /tmp/.X11-unix/X"), std::string::npos) << refusal;
}

// An authority file that is a FIFO nobody writes (on which the X library
// would wait without end) is found without waiting on it and refuses the
// display; a signal ends the check's wait for a server that never answers.
TEST(X11DisplayTest, AFifoIsNeverWaitedOnAndASignalEndsTheWait)
{
    const std::filesystem::path fifo =
        std::filesystem::path(::testing::TempDir()) / ("authority-fifo-" + std::to_string(::getpid()));
    // A leftover of the same name would make mkfifo fail.
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::setenv("XAUTHORITY", fifo.c_str(), 1);
    {
        // This server would accept the display, so the refusal can come only from the authority
        // file.
        const ScriptedXServer server(x11bytes::success(1), false);
        ASSERT_TRUE(server.listening());
        EXPECT_EQ(x11DisplayRefusal(server.display(), std::chrono::seconds(20)),
                  "could not connect to display " + server.display() + "; its authority file " + fifo.string() +
                      " is a FIFO, on which a window program's X library would wait without end");
    }
    std::filesystem::remove(fifo);
    ::setenv("XAUTHORITY", "/nonexistent/authority", 1);
    const ScriptedXServer silent("", true);
    ASSERT_TRUE(silent.listening());
    {
        // The scope must be in place before the signal arrives, because the default action of
        // SIGTERM would end the test program.
        const platform::InterruptScope scope;
        // The delay of 200 ms gives the check time to reach its wait. The signal goes to the whole
        // process, as one from outside would.
        std::thread user([] {
            ::usleep(200000);
            ::kill(::getpid(), SIGTERM);
        });
        // The limit of 60 seconds is far beyond the signal's delay, so the exception shows that
        // the signal ended the wait, not the limit.
        EXPECT_THROW(x11DisplayRefusal(silent.display(), std::chrono::seconds(60)), platform::EInterrupted);
        // A thread still joinable when destroyed would terminate the program.
        user.join();
    }
    // Keeps this test's interruption from reaching later tests in the same process.
    platform::resetInterruptionForTesting();
}

}  // namespace
}  // namespace vantrel

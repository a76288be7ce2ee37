// The SOCKS5 wire format of both ends: the client's CONNECT request and its
// reading of every reply form, the server's reading of a requested address and
// its reply; and the proxy URL.
#include <gtest/gtest.h>

#include "net/ProxyUrl.h"
#include "net/Socks5Wire.h"

namespace pelk::net {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The port goes last, high byte first: 664 is 2 * 256 + 152, hence 0x02, 0x98. A literal is sent
// as its raw address under type 1 or 4, brackets removed, while a name goes under type 3 behind
// its length, 10 for dash.local.
TEST(Socks5, ConnectRequestCarriesAddressOrName)
{
    struct Row { const char* host; Bytes expected; };
    const Row rows[] = {
        {"127.0.0.1", {5, 1, 0, 1, 127, 0, 0, 1, 0x02, 0x98}},
        {"[::1]", {5, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0x02, 0x98}},
        {"dash.local", {5, 1, 0, 3, 10, 'd', 'a', 's', 'h', '.', 'l', 'o', 'c', 'a', 'l', 0x02, 0x98}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.host);
        EXPECT_EQ(buildSocks5ConnectRequest(row.host, 664), row.expected);
    }
    // The length of a name has to fit in one byte, so 255 letters still pass and 256 are refused
    // rather than cut. An empty host has no request either.
    EXPECT_FALSE(buildSocks5ConnectRequest(std::string(256, 'a'), 664));
    EXPECT_TRUE(buildSocks5ConnectRequest(std::string(255, 'a'), 664));
    EXPECT_FALSE(buildSocks5ConnectRequest("", 664));
}

TEST(Socks5, ReadsRepliesWhetherWholeOrByteByByte)
{
    // `code` is the proxy's own reply code and stays 0 for a malformed reply, which keeps it apart
    // from a refusal.
    struct Row { const char* name; Bytes reply; Socks5ReplyState state; std::uint8_t code; };
    const Row rows[] = {
        {"IPv4 bound address", {5, 0, 0, 1, 127, 0, 0, 1, 0x1f, 0x90}, Socks5ReplyState::Succeeded, 0},
        {"domain bound address", {5, 0, 0, 3, 3, 'a', 'b', 'c', 0, 80}, Socks5ReplyState::Succeeded, 0},
        {"IPv6 bound address", {5, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 80},
         Socks5ReplyState::Succeeded, 0},
        {"connection refused", {5, 5, 0, 1, 0, 0, 0, 0, 0, 0}, Socks5ReplyState::Refused, 5},
        {"host unreachable", {5, 4, 0, 1, 0, 0, 0, 0, 0, 0}, Socks5ReplyState::Refused, 4},
        {"wrong version", {4, 0, 0, 1, 0, 0, 0, 0, 0, 0}, Socks5ReplyState::Malformed, 0},
        {"unknown address type", {5, 0, 0, 9, 0, 0, 0, 0, 0, 0}, Socks5ReplyState::Malformed, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Socks5Reply whole = parseSocks5Reply(row.reply);
        EXPECT_EQ(whole.state, row.state);
        EXPECT_EQ(whole.code, row.code);
        if (row.state == Socks5ReplyState::Succeeded) {
            // `size` tells where the reply ends and the tunnel's bytes begin. It depends on the
            // address type: 4 + 4 + 2 = 10 bytes for IPv4, 4 + 1 + 3 + 2 = 10 for the name abc, 4
            // + 16 + 2 = 22 for IPv6.
            EXPECT_EQ(whole.size, row.reply.size());
        }
        // Fed as the connection delivers it: every prefix either asks for more or
        // already gives the final verdict.
        for (std::size_t n = 0; n < row.reply.size(); ++n) {
            // The prefixes run from empty to one byte short of the reply. When one asks for more,
            // the size it names must exceed the n bytes it has, or a reader waiting for that size
            // would not get any further.
            const Socks5Reply part = parseSocks5Reply(std::span(row.reply).first(n));
            if (part.state == Socks5ReplyState::NeedMore)
                EXPECT_GT(part.size, n);
            else
                EXPECT_EQ(part.state, row.state);
        }
    }
}

TEST(Socks5, MethodChoiceMustBeNoAuthentication)
{
    // The answer is the version and then the chosen method. Method 0 is no authentication, and
    // 0xff says that the proxy accepts none of the methods offered, so both bytes have to match.
    EXPECT_TRUE(socks5MethodAccepted(Bytes{5, 0}));
    EXPECT_FALSE(socks5MethodAccepted(Bytes{5, 0xff}));
    EXPECT_FALSE(socks5MethodAccepted(Bytes{4, 0}));
}

TEST(Socks5, ServerReadsRequestedAddressesAndRepliesInTheFormTheClientReads)
{
    // The first argument is the wire's address type: 1 for IPv4, 3 for a name, 4 for IPv6. A
    // name's bytes come back as they are, brackets included, but blanks, line breaks and an empty
    // name are refused.
    EXPECT_EQ(socks5AddressText(1, {127, 0, 0, 1}), "127.0.0.1");
    EXPECT_EQ(socks5AddressText(3, {'[', ':', ':', '1', ']'}), "[::1]");
    EXPECT_FALSE(socks5AddressText(3, {'a', '\r', '\n', 'b'})) << "no line breaks into the CONNECT request";
    EXPECT_FALSE(socks5AddressText(3, {'a', ' ', 'b'}));
    EXPECT_FALSE(socks5AddressText(3, {}));
    // An IPv6 address takes 16 bytes, so two are refused instead of being filled up.
    EXPECT_FALSE(socks5AddressText(4, {0, 1}));
    // Success repeats the host as a name, type 3 with its length 1, then the port. Byte 3 is the
    // address type, and a failure has 1 there.
    EXPECT_EQ(buildSocks5Reply(kSocksSucceeded, "h", 664), (Bytes{5, 0, 0, 3, 1, 'h', 2, 0x98}));
    EXPECT_EQ(buildSocks5Reply(kSocksNotAllowed, "h", 664)[3], 1)
        << "a failure never looks like the domain-name success";

    // What one end writes, the other reads.
    const Bytes success = buildSocks5Reply(kSocksSucceeded, "dash.local", 664);
    // `size` must cover the whole success reply; a smaller value would leave its last bytes to be
    // taken for tunnel data.
    const Socks5Reply read = parseSocks5Reply(success);
    EXPECT_EQ(read.state, Socks5ReplyState::Succeeded);
    EXPECT_EQ(read.size, success.size());
    const Socks5Reply refused = parseSocks5Reply(buildSocks5Reply(kSocksConnectionRefused, "dash.local", 664));
    EXPECT_EQ(refused.state, Socks5ReplyState::Refused);
    EXPECT_EQ(refused.code, kSocksConnectionRefused);
}

TEST(ProxyUrl, AcceptsOnlySocks5Urls)
{
    // The port stays text here. The scheme is matched without regard to case, socks5 and socks5h
    // both pass, brackets are taken off the host, and a URL without a port is refused.
    struct Row { const char* url; bool ok; const char* host; const char* port; };
    const Row rows[] = {
        {"socks5h://127.0.0.1:1080", true, "127.0.0.1", "1080"},
        {"SOCKS5://localhost:9050", true, "localhost", "9050"},
        {"socks5://[::1]:1080", true, "::1", "1080"},
        {"socks5h://127.0.0.1", false, "", ""},
        {"http://127.0.0.1:8080", false, "", ""},
        {"socks4://127.0.0.1:1080", false, "", ""},
        {"127.0.0.1:1080", false, "", ""},
        {"socks5://:1080", false, "", ""},
        {"socks5://[::1]1080", false, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        const auto proxy = parseProxyUrl(row.url);
        // Stops the test on a mismatch, before the fields of a missing or unwanted proxy are
        // looked at.
        ASSERT_EQ(proxy.has_value(), row.ok);
        if (proxy) {
            EXPECT_EQ(proxy->host, row.host);
            EXPECT_EQ(proxy->port, row.port);
        }
    }
}

TEST(ProxyUrl, TunnelProxyIsOnlyALocalSocks5hPortWithTheReasonForEveryRefusal)
{
    // A null `host` marks a row that must be refused, and then `reason` is the whole expected
    // text. The defaults let each row name just the fields it needs.
    struct Row {
        const char* url;
        const char* host = nullptr;  // refused with `reason`
        std::uint16_t port = 0;
        std::string reason{};
    };
    // The rows also fix the order of the checks: the URL with both a user and a path is refused
    // for its credentials. Without brackets the first colon splits host from port, so ::1:1080 has
    // an empty host and fe80::1:1080 has the port :1:1080. Unlike parseProxyUrl, the scheme must
    // be socks5h in lower case. The port is read as a number that may have blanks or a plus sign
    // before it and text behind it, and must lie within 1 to 65535.
    const Row rows[] = {
        {.url = "socks5h://127.0.0.1:1080", .host = "127.0.0.1", .port = 1080},
        {.url = "socks5h://[::1]:1080", .host = "::1", .port = 1080},
        {.url = "socks5h://relay:+80", .host = "relay", .port = 80},
        {.url = "socks5h://relay:  80x", .host = "relay", .port = 80},
        {.url = "socks5h://relay:65535", .host = "relay", .port = 65535},
        {.url = "", .reason = "Invalid proxy URL format (missing scheme): "},
        {.url = "127.0.0.1:1080", .reason = "Invalid proxy URL format (missing scheme): 127.0.0.1:1080"},
        {.url = "socks5://127.0.0.1:1080", .reason = "Unsupported proxy scheme: socks5"},
        {.url = "SOCKS5H://127.0.0.1:1080", .reason = "Unsupported proxy scheme: SOCKS5H"},
        {.url = "socks5h://", .reason = "Invalid proxy URL (missing host)"},
        {.url = "socks5h://user@relay:1080/path", .reason = "Proxy credentials not supported"},
        {.url = "socks5h://relay:1080/", .reason = "Proxy URL path/query/fragment not supported"},
        {.url = "socks5h://relay:1080?a", .reason = "Proxy URL path/query/fragment not supported"},
        {.url = "socks5h://relay:1080#a", .reason = "Proxy URL path/query/fragment not supported"},
        {.url = "socks5h://[::1:1080", .reason = "Unterminated IPv6 literal"},
        {.url = "socks5h://[::1]", .reason = "Missing port after IPv6"},
        {.url = "socks5h://[::1]1080", .reason = "Missing port after IPv6"},
        {.url = "socks5h://relay", .reason = "Missing port in proxy URL"},
        {.url = "socks5h://:1080", .reason = "Empty host or port in proxy URL"},
        {.url = "socks5h://relay:", .reason = "Empty host or port in proxy URL"},
        {.url = "socks5h://[]:1080", .reason = "Empty host or port in proxy URL"},
        {.url = "socks5h://::1:1080", .reason = "Empty host or port in proxy URL"},
        {.url = "socks5h://fe80::1:1080", .reason = "Invalid proxy port: :1:1080"},
        {.url = "socks5h://relay:http", .reason = "Invalid proxy port: http"},
        {.url = "socks5h://relay:99999999999", .reason = "Invalid proxy port: 99999999999"},
        {.url = "socks5h://relay:0", .reason = "Invalid proxy port: 0"},
        {.url = "socks5h://relay:65536", .reason = "Invalid proxy port: 65536"},
        {.url = "socks5h://relay:-1", .reason = "Invalid proxy port: -1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        // Made anew for each row, so a reason left by an earlier row cannot satisfy a later one.
        std::string reason;
        const auto proxy = parseTunnelProxyUrl(row.url, reason);
        if (row.host == nullptr) {
            EXPECT_FALSE(proxy);
            EXPECT_EQ(reason, row.reason);
            // A refused row has no proxy whose host and port could be compared.
            continue;
        }
        ASSERT_TRUE(proxy) << reason;
        EXPECT_EQ(proxy->host, row.host);
        EXPECT_EQ(proxy->port, row.port);
    }
}

}  // namespace
}  // namespace pelk::net

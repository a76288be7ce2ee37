// The alert server's texts: the registration it sends, and the handover
// heads it takes from the relay server or refuses.
#include "platform/vesk/AlertWire.h"

#include <gtest/gtest.h>

namespace {
using namespace platform::vesk;

// The text is compared whole. The endpoint's name goes into the path, while Host holds the server
// and port being contacted. HTTP wants an Upgrade header to be announced by Connection: Upgrade,
// and the blank line ends the head.
TEST(AlertWire, RegistrationNamesTheEndpointAndAsksForTheUpgrade) {
    EXPECT_EQ(buildAlertRegistration("desk-alerts", "relay.example", "443"),
              "GET /alerts/desk-alerts HTTP/1.1\r\nHost: relay.example:443\r\nConnection: Upgrade\r\n"
              "Upgrade: vesk-alerts\r\n\r\n");
}

TEST(AlertWire, HandoverHeads) {
    // `read` says whether the head is taken. Host and port are compared only then, so refused rows
    // leave them empty.
    struct Row {
        const char* name;
        const char* head;
        bool read;
        const char* host = "";
        const char* port = "";
    };
    // The port stays text but must be plain digits from 1 to 65535; a sign or trailing letters are
    // refused, unlike in parseTunnelProxyUrl. Brackets are taken off an IPv6 host and required
    // around it, as a bare fe80::1:80 does not show where the port starts. In the row with \x1b
    // the next letter is s, no hex digit, so the escape ends there.
    const Row rows[] = {
        {.name = "name and port", .head = "CONNECT desk-alerts:8080 HTTP/1.1\r\nHost: desk-alerts:8080\r\n\r\n",
         .read = true, .host = "desk-alerts", .port = "8080"},
        {.name = "HTTP/1.0, no headers", .head = "CONNECT desk:1 HTTP/1.0\r\n\r\n", .read = true, .host = "desk",
         .port = "1"},
        {.name = "IPv6 in brackets", .head = "CONNECT [fe80::1]:65535 HTTP/1.1\r\n\r\n", .read = true,
         .host = "fe80::1", .port = "65535"},
        {.name = "another method", .head = "GET desk:8080 HTTP/1.1\r\n\r\n", .read = false},
        {.name = "lower-case method", .head = "connect desk:8080 HTTP/1.1\r\n\r\n", .read = false},
        {.name = "no port", .head = "CONNECT desk HTTP/1.1\r\n\r\n", .read = false},
        {.name = "empty port", .head = "CONNECT desk: HTTP/1.1\r\n\r\n", .read = false},
        {.name = "no host", .head = "CONNECT :8080 HTTP/1.1\r\n\r\n", .read = false},
        {.name = "port 0", .head = "CONNECT desk:0 HTTP/1.1\r\n\r\n", .read = false},
        {.name = "port past 65535", .head = "CONNECT desk:65536 HTTP/1.1\r\n\r\n", .read = false},
        {.name = "port with a sign", .head = "CONNECT desk:+80 HTTP/1.1\r\n\r\n", .read = false},
        {.name = "port with letters", .head = "CONNECT desk:80x HTTP/1.1\r\n\r\n", .read = false},
        {.name = "bare IPv6", .head = "CONNECT fe80::1:80 HTTP/1.1\r\n\r\n", .read = false},
        {.name = "empty brackets", .head = "CONNECT []:80 HTTP/1.1\r\n\r\n", .read = false},
        {.name = "no version", .head = "CONNECT desk:80\r\n\r\n", .read = false},
        {.name = "another version", .head = "CONNECT desk:80 HTTP/2\r\n\r\n", .read = false},
        {.name = "control character in the host", .head = "CONNECT [fe8\r:80]:65535 HTTP/1.0\r\n\r\n",
         .read = false},
        {.name = "escape in the host", .head = "CONNECT de\x1bsk:80 HTTP/1.1\r\n\r\n", .read = false},
        {.name = "DEL in the host", .head = "CONNECT desk\x7f:80 HTTP/1.1\r\n\r\n", .read = false},
        {.name = "empty", .head = "", .read = false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<Endpoint_t> endpoint = parseAlertHandover(row.head);
        // Stops on a mismatch, so the fields below are read only from an endpoint that was
        // expected and is there.
        ASSERT_EQ(endpoint.has_value(), row.read);
        if (!endpoint) continue;
        EXPECT_EQ(endpoint->host, row.host);
        EXPECT_EQ(endpoint->port, row.port);
    }
}

}  // namespace

// The ASF presence ping of RMCP: one Presence Ping on a connected UDP socket
// and the check of the Presence Pong, which tells whether an ASF responder
// answers on a host and port and whether it announces DASH support. Nothing
// here throws; every outcome is one of the result codes below.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace platform::net {

enum RmcpResult : int {
    kRmcpDash = 0,               // a valid pong with the DASH bit (also: socket opened)
    kRmcpNoResponse = -1,        // nothing usable came back
    kRmcpNoHost = -2,            // the host text is missing or empty
    kRmcpSocketLibrary = -3,     // kept for callers that test it: sockets need no start-up here
    kRmcpUnresolved = -4,        // no address of the chosen family for the host
    kRmcpConnectFailed = -9,     // the socket could not be made or connected
    kRmcpNotDash = -10,          // a valid pong without the DASH bit
};

inline constexpr std::size_t kPresencePingSize = 12;
inline constexpr std::size_t kPresencePongSize = 28;

// The 12 bytes of a Presence Ping (RMCP 1.0, class ASF, no acknowledge wanted).
std::array<std::uint8_t, kPresencePingSize> presencePingBytes();

// Judges one received reply: 0 for a 28-byte Presence Pong (class ASF, the
// ASF enterprise number 4542, message type 0x40) with the DASH bit (0x20 of
// byte 21), -10 without it, -1 for anything else.
int checkPresencePong(const std::uint8_t* reply, std::ptrdiff_t length);

// Opens a UDP socket connected to `host` (numeric IPv4 or IPv6, or a name
// resolved to its first IPv4 address) and `port`, so that only that peer's
// datagrams reach it. 0 with the descriptor in `socket`, which the caller
// then owns and closes; -2, -4 or -9 with no socket left open.
int openRMCPSocket(const char* host, std::uint16_t port, int& socket);

// Sends one Presence Ping to `host` and `port` and waits up to `wait` for the
// pong; blocks the calling thread for at most twice `wait` (a failed wait is
// repeated once). The socket never outlives the call. At `logLevel` 2 or more
// the exchange is traced on the standard streams.
int sendRMCPPresencePing(const char* host, std::uint16_t port, std::chrono::milliseconds wait, int logLevel);
// The same with the wait in whole seconds, as the discovery's time-out gives it.
int sendRMCPPresencePing(const char* host, std::uint16_t port, int timeoutSeconds, int logLevel);

}  // namespace platform::net

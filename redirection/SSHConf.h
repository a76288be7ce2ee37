// The configuration of one SSH tunnel and the receiver of its bytes. The
// owner of a tunnel holds both for as long as its tunnels live; a tunnel only
// reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

struct SSHConf {
    // Non-zero: informational SOCKS5 lines and library tracing (2 adds the
    // connection layer).
    std::int32_t traceMode = 0;
    // Milliseconds: the session time-out of the backend's blocking steps.
    std::int32_t timeout = 30000;
    std::string host;
    std::uint16_t port = 2022;
    std::string user = "kvm";
    // Public-key authentication with this key file (no passphrase).
    std::string privateKeyFile;
    // The server-side port the direct-tcpip channel is opened to (on 127.0.0.1).
    std::uint16_t forwardPort = 2022;
    // Empty: connect directly; else the SOCKS5 proxy that this URL names.
    std::string proxyUrl;
    // When host and port are a local forward to the server (the viewer's
    // relay port): the name and port the server's host key is known by.
    // Empty: host and port.
    std::string hostKeyHost;
    std::uint16_t hostKeyPort = 22;
    // 1: certificate authentication; any other value: public key.
    std::int32_t authMode = 0;
    std::vector<std::uint8_t> clientCert;
    std::vector<std::uint8_t> clientKey;

    SSHConf() = default;
    SSHConf(const SSHConf&) = default;
    SSHConf& operator=(const SSHConf&) = default;
    // The private-key bytes do not outlive the configuration.
    ~SSHConf();
};

// Receives the bytes of a tunnel's forward channel, in channel order, on the
// thread that runs the tunnel. `data` is valid only during the call. The
// tunnel never owns or deletes its sink.
struct INetEventSink {
    virtual void OnRead(const std::uint8_t* data, std::size_t size) = 0;
    // The tunnel has ended for good: the server's host key could not be
    // verified (`reason` as CSSHConnection::refusal gives it). An owner that
    // keeps other work on the io_context (a watchdog) ends it here, so that
    // its run returns now.
    virtual void OnRefusal(const std::string& reason) { (void)reason; }
    // Console tunnels: the replies that had filled the tunnel's write backlog
    // (CSSHConnection::writeBacklogFull) have drained. A sink that held
    // requests back answers them now; the tunnel reads again after the call.
    virtual void OnWriteRoom() {}
    // Console tunnels: while reading waits for that backlog to drain, some of
    // the replies went out: the peer is taking them, though nothing is read.
    virtual void OnRepliesFlowing() {}

protected:
    ~INetEventSink() = default;
};

}  // namespace vantrel

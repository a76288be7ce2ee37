// The SSH conversation on a tunnel's connected socket: handshake,
// authentication, a shell on the "kvmshell" pseudo-terminal and one
// direct-tcpip ("forward") channel. The tunnel picks a backend by the
// configuration's authMode and pumps the forward channel through it.
#pragma once

#include "redirection/SSHConf.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include <boost/asio/ip/tcp.hpp>

namespace vantrel {

// Results of handshake.
enum SSHHandshakeResult : int {
    kSSHConnected = 0,
    kSSHForwardFailed = 1,
    kSSHSessionInitFailed = 2,
    kSSHHandshakeFailed = 3,
    kSSHAuthFailed = 4,
    kSSHShellChannelFailed = 5,
    kSSHPtyFailed = 6,
    kSSHShellFailed = 7,
    // The server's host key could not be verified; see ISSHBackend::refusal.
    kSSHHostKeyRefused = 8,
};

// Channel I/O results besides a byte count.
inline constexpr int kSSHChannelClosed = 0;
inline constexpr int kSSHNoChannel = -1;
inline constexpr int kSSHWouldBlock = -3;
inline constexpr int kSSHWouldBlockWrite = -4;

class ISSHBackend {
public:
    virtual ~ISSHBackend() = default;
    virtual int handshake(boost::asio::ip::tcp::socket& socket, const SSHConf& conf) = 0;
    virtual int readForward(std::uint8_t* buffer, std::size_t size) = 0;
    virtual int writeForward(const std::uint8_t* data, std::size_t size) = 0;
    virtual int readShell(std::uint8_t* buffer, std::size_t size) = 0;
    virtual bool forwardEof() = 0;
    virtual bool shellEof() = 0;
    virtual bool isConnected() = 0;
    virtual bool usesCertificateAuth() = 0;
    // After a handshake that gave kSSHHostKeyRefused: why the server may not
    // be trusted (its host key is not known, has changed, or a known-hosts
    // file is unsafe). Trying again cannot help. Empty otherwise, and for a
    // backend that checks no host keys.
    virtual std::string refusal() const { return {}; }
    // After a handshake that failed: what the SSH library reported about the
    // failing step, for the user's report. Empty when it said nothing.
    virtual std::string failureDetail() const { return {}; }
};

}  // namespace vantrel

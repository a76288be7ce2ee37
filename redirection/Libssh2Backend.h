// The SSH backend that authenticates with a private-key file, on libssh2. It
// checks the server's host key against the known-hosts files before it
// authenticates.
#pragma once

#include "redirection/SSHBackend.h"
#include "redirection/SSHTunnelOptions.h"

#include <functional>
#include <memory>
#include <string>

#include <libssh2.h>

namespace vantrel {

// The session and the sink of its trace output; the session is freed first.
struct Libssh2Session {
    std::function<void(const std::string&)> traceSink;
    LIBSSH2_SESSION* session = nullptr;

    Libssh2Session() = default;
    Libssh2Session(const Libssh2Session&) = delete;
    Libssh2Session& operator=(const Libssh2Session&) = delete;
    ~Libssh2Session();
};

struct Libssh2ChannelDeleter {
    void operator()(LIBSSH2_CHANNEL* channel) const { libssh2_channel_free(channel); }
};
using Libssh2Channel = std::unique_ptr<LIBSSH2_CHANNEL, Libssh2ChannelDeleter>;

class Libssh2Backend final : public ISSHBackend {
public:
    Libssh2Backend() = default;
    // The viewer's lines and tracing rules when `options` says so; `options`
    // must outlive the backend.
    explicit Libssh2Backend(const SSHTunnelOptions* options) : options_(options) {}
    ~Libssh2Backend() override;

    int handshake(boost::asio::ip::tcp::socket& socket, const SSHConf& conf) override;
    int readForward(std::uint8_t* buffer, std::size_t size) override;
    int writeForward(const std::uint8_t* data, std::size_t size) override;
    int readShell(std::uint8_t* buffer, std::size_t size) override;
    bool forwardEof() override;
    bool shellEof() override;
    bool isConnected() override { return forward_ != nullptr; }
    bool usesCertificateAuth() override { return false; }
    std::string refusal() const override { return refusal_; }
    std::string failureDetail() const override { return failureDetail_; }

private:
    void startTracing(const SSHConf& conf);
    void startViewerTracing(const SSHConf& conf);
    bool viewer() const { return options_->viewer; }
    int fail(const std::string& consoleMessage, const std::string& viewerMessage, int result);
    int openShell();
    int openForward(const SSHConf& conf);

    std::unique_ptr<Libssh2Session> session_;
    Libssh2Channel forward_;
    Libssh2Channel shell_;
    const SSHTunnelOptions* options_ = &consoleTunnelOptions();
    std::string refusal_;
    std::string failureDetail_;
};

}  // namespace vantrel

// The RFB client's byte path over one SSH tunnel: writes become the tunnel's
// write jobs, which drop them while the tunnel is not up yet.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "redirection/SSHConnection.h"
#include "viewer/rfb/RfbTransport.h"

namespace lumikon {

class TunnelTransport : public RfbTransport {
public:
    explicit TunnelTransport(std::shared_ptr<vantrel::CSSHConnection> tunnel) : tunnel_(std::move(tunnel)) {}
    bool isConnected() const override { return tunnel_->isConnected(); }
    void Write(const char* data, std::size_t size) override {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
        tunnel_->Write(std::vector<std::uint8_t>(bytes, bytes + size));
    }
    void close() override { tunnel_->close(); }

private:
    std::shared_ptr<vantrel::CSSHConnection> tunnel_;
};

}  // namespace lumikon

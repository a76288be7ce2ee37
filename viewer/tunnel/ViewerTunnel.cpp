/*
 * Supplies what the viewer's tunnels have in common and builds tunnels from it. makeViewerTunnel
 * hands over the shared io_context, the options and makeViewerSSHBackend as the backend factory.
 */
#include "viewer/tunnel/ViewerTunnel.h"

#include "redirection/Libssh2Backend.h"
#include "viewer/tunnel/SshLogStreams.h"

#include <atomic>

namespace lumikon {

boost::asio::io_context& viewerIoContext()
{
    // Never destroyed, by design: a tunnel thread may still run it at exit.
    static auto* const io = new boost::asio::io_context;
    return *io;
}

const vantrel::SSHTunnelOptions& viewerTunnelOptions()
{
    // The options keep this counter's address, so both are static and last as long as the process.
    static std::atomic<std::int32_t> generation{0};
    static const vantrel::SSHTunnelOptions options{sshInfoStream, sshErrorStream, true, &generation};
    return options;
}

std::unique_ptr<vantrel::ISSHBackend> makeViewerSSHBackend(const vantrel::SSHConf& conf)
{
    // Only mode 0 gets a backend; the null result means there is none for this conf.
    if (conf.authMode != 0) {
        return nullptr;
    }
    return std::make_unique<vantrel::Libssh2Backend>(&viewerTunnelOptions());
}

std::shared_ptr<vantrel::CSSHConnection> makeViewerTunnel(const vantrel::SSHConf* conf)
{
    return vantrel::CSSHConnection::create(viewerIoContext(), conf, makeViewerSSHBackend, &viewerTunnelOptions());
}

}  // namespace lumikon

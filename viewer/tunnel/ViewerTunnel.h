// The viewer's SSH tunnel: redirection/'s CSSHConnection with the viewer's
// options. All tunnels of the process share one io_context, which the thread
// that calls async_resolve runs until its tunnel has ended, and one generation
// counter, so a write meant for an older tunnel is dropped.
#pragma once

#include "redirection/SSHConnection.h"

#include <memory>

#include <boost/asio/io_context.hpp>

namespace lumikon {

boost::asio::io_context& viewerIoContext();
const vantrel::SSHTunnelOptions& viewerTunnelOptions();

// The libssh2 backend with the viewer's lines; none for certificate
// authentication, which this build does not carry.
std::unique_ptr<vantrel::ISSHBackend> makeViewerSSHBackend(const vantrel::SSHConf& conf);

// A new tunnel for `conf`, which must outlive it.
std::shared_ptr<vantrel::CSSHConnection> makeViewerTunnel(const vantrel::SSHConf* conf);

}  // namespace lumikon

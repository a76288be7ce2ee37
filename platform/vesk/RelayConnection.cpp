/*
 * Builds the TLS context and the stream of a relay connection and brings that stream up. A caller
 * first makes a context from its settings, then a stream on that context, and hands the stream to
 * openRelayConnection, which opens the socket, resolves, connects and shakes hands in that order.
 * Failures of the context come back as null with a text, failures of the connection as exceptions.
 */
#include "platform/vesk/RelayConnection.h"

#include "net/Resolve.h"
#include "net/TcpConnect.h"
#include "net/TlsSession.h"

#include <boost/system/system_error.hpp>

namespace platform::vesk {
namespace net = pelk::net;

namespace {

void throwIf(const boost::system::error_code& error) {
    if (error) throw boost::system::system_error(error);
}

}  // namespace

std::unique_ptr<net::TlsContext> makeRelayTlsContext(const RelaySettings& settings, std::string& error) {
    auto context = net::makeTlsContext(net::TlsRole::Client, false);
    if (settings.caFile.empty() || !net::trustFile(*context, settings.caFile)) {
        error = "cannot load the relay CA file '" + settings.caFile + "'";
        return nullptr;
    }
    // With no key file set, the key is looked for in the certificate file, so one combined file is
    // enough.
    const std::string& keyFile = settings.keyFile.empty() ? settings.certFile : settings.keyFile;
    // An empty certificate path skips the load and takes the CertificateUnusable branch, so the
    // message names the certificate, not the key.
    switch (settings.certFile.empty() ? net::CertificateLoad::CertificateUnusable
                                      : net::useCertificateFiles(*context, settings.certFile, keyFile)) {
    case net::CertificateLoad::Loaded:
        break;
    case net::CertificateLoad::CertificateUnusable:
        error = "cannot load the relay client certificate '" + settings.certFile + "'";
        return nullptr;
    case net::CertificateLoad::KeyUnusable:
        error = "cannot load the key of the relay client certificate '" + keyFile + "'";
        return nullptr;
    }
    net::requirePeerCertificate(*context);
    return context;
}

std::unique_ptr<net::TlsStream> makeRelayStream(boost::asio::io_context& io, net::TlsContext& context,
                                                const std::string& relayHost) {
    auto stream = std::make_unique<net::TlsStream>(io, context);
    net::sendServerName(*stream, relayHost);
    net::checkPeerName(*stream, relayHost);
    return stream;
}

boost::asio::awaitable<void> openRelayConnection(net::TlsStream& stream, boost::asio::ip::tcp::resolver& resolver,
                                                 const RelaySettings& settings, RelayStep& reached) {
    reached = RelayStep::Connect;
    // The caller's close while the name is resolved must not be lost: the
    // resolver's cancel misses a resolve already under way, and the connect
    // would open a socket that was closed before it was ever open. Opened
    // first, the socket tells after the resolve whether the caller closed it.
    auto& socket = stream.next_layer().socket();
    boost::system::error_code error;
    socket.open(boost::asio::ip::tcp::v4(), error);
    if (error) socket.open(boost::asio::ip::tcp::v6(), error);
    throwIf(error);
    net::Resolved resolved = co_await net::resolveHost(resolver, settings.relayHost, settings.relayPort);
    // Tested before the resolve error, so a close by the caller is reported as operation_aborted
    // whatever the resolver returned.
    if (!socket.is_open()) throwIf(boost::asio::error::operation_aborted);
    throwIf(resolved.error);
    throwIf(co_await net::connectTcp(stream.next_layer(), std::move(resolved.endpoints), std::nullopt));
    // Moved on only once TCP is connected, so an exception before this leaves `reached` at
    // Connect.
    reached = RelayStep::Handshake;
    throwIf(co_await net::handshakeTls(stream, std::nullopt));
}

}  // namespace platform::vesk

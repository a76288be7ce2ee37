// Connection lifecycle and the TCP connection, direct or through SOCKS5.
#include "wsman/transport/Connection.h"

#include "net/IoDeadline.h"
#include "net/ProxyUrl.h"
#include "net/Resolve.h"
#include "net/Socks5Client.h"
#include "net/TcpConnect.h"
#include "wsman/transport/TransportLog.h"

#include <poll.h>
#include <sys/socket.h>

namespace pelk {
namespace {

// Setting bit 0x20 folds ASCII capitals to small letters ('H' 0x48 becomes 'h' 0x68), so "HTTPS"
// matches too, whatever the locale.
bool isHttps(const std::string& scheme)
{
    return scheme.size() == 5 && (scheme[0] | 0x20) == 'h' && (scheme[1] | 0x20) == 't' &&
           (scheme[2] | 0x20) == 't' && (scheme[3] | 0x20) == 'p' && (scheme[4] | 0x20) == 's';
}

}  // namespace

bool failTransport(WsManClient& client, int code, const char* text)
{
    client.lastError = code;
    client.errorText = text;
    return false;
}

std::chrono::seconds effectiveTimeout(const WsManClient& client)
{
    // Zero and negative settings both count as no time-out.
    return std::chrono::seconds(client.timeout > 0 ? client.timeout : 30);
}

bool closedWhileIdle(TcpStream& tcp)
{
    // Between replies the system sends nothing: a readable socket holds its
    // FIN or reset, a TLS close_notify, or an unasked reply (a 408) that would
    // be taken for the answer to the next request. A failed poll counts as
    // closed: nothing has been written yet, so a new connection costs nothing.
    pollfd idle{tcp.socket().native_handle(), POLLIN | POLLRDHUP, 0};
    // The zero time-out makes poll return at once. Its result is 1 for a pending event and -1 for
    // a failure, so only 0 means the connection is still quiet.
    return ::poll(&idle, 1, 0) != 0;
}

int attachConnection(WsManClient& client)
{
    client.transport = std::make_unique<Connection>();
    return 0;
}

Connection::Connection() = default;

Connection::~Connection() { close(); }

// Also run by the destructor. With nothing open, neither branch is taken and the rest only puts
// the members back to their initial state.
void Connection::close()
{
    boost::system::error_code ignored;
    if (auto* tcp = std::get_if<std::shared_ptr<TcpStream>>(&slot_))
        (*tcp)->socket().close(ignored);
    else if (auto* tls = std::get_if<std::shared_ptr<TlsStream>>(&slot_))
        (*tls)->next_layer().socket().close(ignored);
    // The stream is shared, so dropping this reference alone might not end the connection; that is
    // why the socket is closed explicitly above. The TLS context is released after the stream that
    // was built on it.
    slot_ = std::monostate{};
    carried_ = false;
    tls_.reset();
    // An io_context that has run out of work stays stopped, and a later run would return at once
    // without doing anything. Restarting it here lets the next connect() use it.
    io_.restart();
}

// Works on a local stream and fills slot_ only when every step has succeeded, so isConnected()
// stays false after a failure. Each step receives the full limit, not what the step before left of
// it: with 30 seconds, a slow TCP connect may be followed by a TLS handshake that has its own 30
// seconds.
bool Connection::connect(WsManClient& client)
{
    logging_ = transportLogLevel() > 0;
    https_ = isHttps(client.scheme);
    const auto limit = effectiveTimeout(client);
    if (logging_)
        transportLog("[TRANSPORT] connect() to " + client.hostName + ":" + std::to_string(client.port) +
                     " timeout=" + std::to_string(limit.count()) + "s https=" + (https_ ? "1" : "0"));
    TcpStream tcp(io_);
    if (!connectTcp(client, tcp, limit))
        return false;
    if (!https_) {
        slot_ = std::make_shared<TcpStream>(std::move(tcp));
        return true;
    }
    return setupTls(client, std::move(tcp), limit);
}

// The one place that closes the socket after a failed attempt. The direct and proxy branches can
// therefore return false from any point, having set only the client's error.
bool Connection::connectTcp(WsManClient& client, TcpStream& tcp, std::chrono::seconds limit)
{
    const bool ok = client.proxy.empty() ? connectDirect(client, tcp, limit) : connectThroughProxy(client, tcp, limit);
    if (!ok) {
        boost::system::error_code ignored;
        tcp.socket().close(ignored);
    }
    return ok;
}

bool Connection::connectDirect(WsManClient& client, TcpStream& tcp, std::chrono::seconds limit)
{
    const std::string where = client.hostName + ":" + std::to_string(client.port);
    // A socket handed over already connected needs neither name resolution nor a TCP connect, so
    // both are skipped and no time limit applies.
    if (client.connectedSocket)
        return adoptConnected(client, tcp, where);
    auto endpoints = net::resolveHostByDns(io_, client.hostName, std::to_string(client.port));
    if (endpoints.empty())
        return failTransport(client, kErrorResolveHost, "Cannot resolve hostname. Verify the hostname or IP address is correct.");
    const auto start = std::chrono::steady_clock::now();
    const auto ec = net::runToEnd(io_, net::connectTcp(tcp, std::move(endpoints), limit));
    if (ec) {
        if (logging_)
            transportLog("[TRANSPORT] TCP connect incomplete to " + where + " after " +
                         std::to_string(millisecondsSince(start)) + "ms ec=" + ec.message());
        return failTransport(client, kErrorConnect,
                    "Cannot connect to the remote system. The port may be closed or the system is unreachable.");
    }
    if (logging_)
        transportLog("[TRANSPORT] TCP connect OK to " + where + " in " + std::to_string(millisecondsSince(start)) + "ms");
    // Set as soon as TCP is up, before any TLS. It therefore stays true when the handshake fails
    // afterwards, which tells a system that was reached from one that was not.
    client.connectionAccepted = true;
    return true;
}

// Ownership moves in two steps. The local guard holds the descriptor until the stream has accepted
// it, so a failure on the way leaves it with the guard and not with the stream.
bool Connection::adoptConnected(WsManClient& client, TcpStream& tcp, const std::string& where)
{
    platform::net::OwnedSocket given = std::move(client.connectedSocket);
    sockaddr_storage local{};
    socklen_t size = sizeof local;
    boost::system::error_code ec;
    // assign() has to be told the protocol of the descriptor, and the socket's own local address
    // reveals its family. Any family other than AF_INET6 is taken as IPv4.
    if (::getsockname(given.get(), reinterpret_cast<sockaddr*>(&local), &size) == 0) {
        const auto protocol = local.ss_family == AF_INET6 ? boost::asio::ip::tcp::v6() : boost::asio::ip::tcp::v4();
        tcp.socket().assign(protocol, given.get(), ec);
    } else {
        // errno is read straight after the failed call, before another call can overwrite it.
        ec = boost::system::error_code(errno, boost::system::system_category());
    }
    if (ec)
        return failTransport(client, kErrorConnect,
                    "Cannot connect to the remote system. The port may be closed or the system is unreachable.");
    // The stream now owns the descriptor. Without the release, the guard would close it as well,
    // and the connection would die on return.
    given.release();
    if (logging_)
        transportLog("[TRANSPORT] TCP connect OK to " + where + " (connected before)");
    client.connectionAccepted = true;
    return true;
}

// Only the proxy's own name is resolved here; the target's host name is passed on to the proxy as
// it stands. Failures are sorted for the caller: proxyUnanswered means the proxy itself did not do
// its part, proxyRefused that it answered and turned the target down by rule.
bool Connection::connectThroughProxy(WsManClient& client, TcpStream& tcp, std::chrono::seconds limit)
{
    const auto proxy = net::parseProxyUrl(client.proxy);
    if (!proxy)
        return failTransport(client, kErrorUnsupportedProtocol, "Invalid proxy URL format. Expected format: socks5://host:port");
    auto endpoints = net::resolveHostByDns(io_, proxy->host, proxy->port);
    if (endpoints.empty())
        return failTransport(client, kErrorResolveProxy, "Invalid proxy port or URL. Verify proxy configuration (-x flag).");
    const auto ec = net::runToEnd(io_, net::connectTcp(tcp, std::move(endpoints), limit));
    if (ec) {
        client.proxyUnanswered = true;
        return failTransport(client, kErrorConnect, "Cannot connect to the proxy. Verify the proxy is running and reachable.");
    }
    // The TCP connection to the proxy is up, but connectionAccepted waits for the proxy's word
    // that the target was reached.
    const auto result = socks5Connect(tcp, client.hostName, client.port, limit);
    if (result.outcome == net::Socks5Outcome::Connected) {
        client.connectionAccepted = true;
        return true;
    }
    // Must come before the target is blamed: here the fault lies with the proxy, and the text
    // differs only by whether it asked for authentication.
    if (net::proxyFailedItself(result)) {
        client.proxyUnanswered = true;
        return failTransport(client, kErrorConnect,
                             net::proxyWantsAuthentication(result)
                                 ? "SOCKS5 proxy handshake failed. The proxy requires authentication, which is not supported."
                                 : "SOCKS5 proxy handshake failed. The proxy did not answer as a SOCKS5 proxy.");
    }
    // Sets the code and a general text first. The relay cases below replace only the text, so the
    // code stays kErrorConnect for all of them.
    failTransport(client, kErrorConnect,
                  "SOCKS5 proxy handshake failed. The proxy could not connect to the target system.");
    // Recorded for every kind of proxy, before the return for those that are not the cloud relay.
    client.proxyRefused = net::refusedByRule(result);
    if (!client.proxyIsCloudRelay)
        return false;
    if (client.proxyRefused) {
        client.errorText = net::relayRefusalText(client.hostName, static_cast<std::uint16_t>(client.port));
    } else if (net::relayFailedItself(result)) {
        client.proxyUnanswered = true;
        client.errorText = net::relayFailureText();
    }
    return false;
}

// Runs the handshake to its end and logs two of the outcomes; judging the result and setting the
// client's error is left to connectThroughProxy().
net::Socks5Result Connection::socks5Connect(TcpStream& tcp, const std::string& host, int port,
                                            std::chrono::seconds limit)
{
    const auto result = net::runToEnd(io_, net::socks5Connect(tcp, host, static_cast<std::uint16_t>(port), limit));
    if (logging_ && result.outcome == net::Socks5Outcome::HostNotSendable)
        transportLog("[TRANSPORT] SOCKS5: host name cannot be sent (empty or longer than 255 bytes)");
    if (logging_ && result.outcome == net::Socks5Outcome::Refused)
        transportLog("[TRANSPORT] SOCKS5 CONNECT refused, reply code " + std::to_string(result.code));
    return result;
}

}  // namespace pelk

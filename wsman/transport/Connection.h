// The HTTP transport of one WS-Management client: one TCP (and TLS) connection,
// made directly or through a SOCKS5 proxy and reused for every request while the
// system keeps it open, the POST exchange (never written twice), and the answer
// to a 401 (Digest or Negotiate) whose state lasts as long as the client.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include <boost/asio/io_context.hpp>

#include "net/Socks5Client.h"
#include "net/Streams.h"
#include "net/TlsContext.h"
#include "wsman/soap/WsManClient.h"
#include "wsman/transport/HttpAuthScheme.h"

namespace pelk {

// True when the idle connection has something to read (the peer's close, a
// reset, or bytes nobody asked for): it can carry no further request. Does not
// wait.
bool closedWhileIdle(net::TcpStream& tcp);

using TcpStream = net::TcpStream;
using TlsStream = net::TlsStream;

// The client's time-out, or 30 seconds when it has none.
std::chrono::seconds effectiveTimeout(const WsManClient& client);

// Leaves CODE and TEXT as the client's last error; returns false, the failed
// step's result.
bool failTransport(WsManClient& client, int code, const char* text);

// Makes a Connection the client's transport. Returns 0.
int attachConnection(WsManClient& client);

class Connection final : public ClientTransport {
public:
    Connection();
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Sends one serialised request and leaves the reply in the client (see
    // ClientTransport). Connects first when no connection is open. Exceptions of
    // the authentication (a hash or GSSAPI failure) pass to the caller with
    // nothing stored in the client.
    void sendRequest(WsManClient& client, std::string body) override;

    // Opens the connection for the client's settings. False, with the client's
    // last error and text set and nothing open, on failure.
    bool connect(WsManClient& client);
    // Closes the socket under the open stream (no TLS close-notify) and forgets it.
    void close();
    bool isConnected() const { return !std::holds_alternative<std::monostate>(slot_); }

    void setCnonceSourceForTesting(CnonceSource source) { cnonceSource_ = std::move(source); }

private:
    using Slot = std::variant<std::monostate, std::shared_ptr<TcpStream>, std::shared_ptr<TlsStream>>;

    bool connectTcp(WsManClient& client, TcpStream& tcp, std::chrono::seconds limit);
    bool connectDirect(WsManClient& client, TcpStream& tcp, std::chrono::seconds limit);
    // Takes the client's connectedSocket as the connection.
    bool adoptConnected(WsManClient& client, TcpStream& tcp, const std::string& where);
    bool connectThroughProxy(WsManClient& client, TcpStream& tcp, std::chrono::seconds limit);
    net::Socks5Result socks5Connect(TcpStream& tcp, const std::string& host, int port, std::chrono::seconds limit);
    bool setupTls(WsManClient& client, TcpStream&& tcp, std::chrono::seconds limit);
    bool handshakeWithTimeout(TlsStream& stream, std::chrono::seconds limit, boost::system::error_code& ec);

    template <class Stream>
    void sendOn(WsManClient& client, std::string body, std::shared_ptr<Stream> stream);
    template <class Stream>
    std::shared_ptr<Stream> tryReconnect(WsManClient& client);
    bool answerUnauthorized(WsManClient& client, const std::string& challenge);
    // Closes the connection and leaves why the exchange failed in the client.
    void failExchange(WsManClient& client, const boost::system::error_code& ec, const char* text);

    // Started by the first 401, kept for the rest of the client's life: from
    // then on every request carries Authorization.
    std::unique_ptr<HttpAuthScheme> auth_;
    CnonceSource cnonceSource_ = makeCnonce;

    boost::asio::io_context io_;
    std::unique_ptr<net::TlsContext> tls_;
    bool https_ = false;
    Slot slot_;
    // The open connection has carried a request: before it carries another, it
    // is checked for a close by the system.
    bool carried_ = false;
    bool logging_ = false;
};

}  // namespace pelk

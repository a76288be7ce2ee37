// The WS-Management client record: where the managed system is, how to reach and
// authenticate to it, and the state of the last exchange. The envelope layer
// builds requests for it; the transport attached to it sends them.
#pragma once

#include "platform/Secret.h"
#include "platform/net/OwnedSocket.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pelk {

struct WsManClient;

// Sends one serialised request for a client and leaves the outcome in it:
// on success responseBuffer, responseStatus, lastError 0 and an empty
// errorText; on failure lastError (the codes below) and errorText.
// Runs on the calling thread; one send at a time per client.
class ClientTransport {
public:
    virtual ~ClientTransport() = default;
    virtual void sendRequest(WsManClient& client, std::string body) = 0;
};

// Last-error codes of an exchange and their texts.
enum TransportError : int {
    kErrorNone = 0,
    kErrorUnsupportedProtocol = 3,  // "Unsupported protocol"
    kErrorResolveProxy = 5,         // "Could not resolve proxy"
    kErrorResolveHost = 6,          // "Could not resolve host"
    kErrorConnect = 7,              // "Could not connect"
    kErrorRead = 10,                // "Read error"
    kErrorTimeout = 12,             // "Operation timeout reached"
    kErrorSsl = 16,                 // "SSL connection error"
    kErrorClientCertificate = 27,   // "Bad CRL file"
};

struct WsManClient {
    // Where: an IPv6 address literal is held in square brackets.
    std::string hostName;
    int port = 623;
    std::string path = "/wsman";
    std::string scheme = "http";
    std::string endpoint;  // scheme://host:port/path

    // Who.
    std::string user;
    platform::Secret password;
    std::string authMethod;        // "digest", "basic", "gss", "cert"; empty means digest
    bool passwordProtected = false;  // -encrypt: password holds a protected block
    bool certStoreAuth = false;      // -a cert

    // TLS and proxy.
    std::string serverCertFile;
    std::string caCertFile;
    std::string clientCertFile;
    std::string clientKeyFile;
    bool verifyPeer = true;
    bool verifyHost = true;
    std::string certSerial;
    std::vector<std::string> certOids;
    std::string proxy;
    platform::Secret proxyCredentials;  // "user:password"
    // The proxy is the cloud relay's local port: its refusals are the relay's.
    bool proxyIsCloudRelay = false;
    std::int32_t timeout = 0;      // seconds; 0 means the transport's default
    std::string contentEncoding;   // empty means UTF-8

    // The last exchange.
    std::string responseBuffer;
    long responseStatus = 0;
    int lastError = kErrorNone;
    std::string errorText;
    bool busy = false;
    // Set by the transport once the system (or, through a proxy, the proxy on
    // its behalf) has accepted a TCP connection, and never cleared: a system
    // that accepts connections is awake, whatever fails after that.
    bool connectionAccepted = false;
    // Set by the transport when the proxy refused the target by its rules: an
    // answer, not a silence, so no wake-up wait can change it.
    bool proxyRefused = false;
    // Set by the transport when the proxy (or the cloud relay) itself did not
    // answer: no connection, no SOCKS5, no relay server. A wait for a sleeping
    // system behind it cannot change that either.
    bool proxyUnanswered = false;
    // A TCP connection to the system made before the client (a range scan
    // learns that way whether a host is awake); the first connect takes it
    // instead of connecting again. Never set with a proxy.
    platform::net::OwnedSocket connectedSocket;

    std::unique_ptr<ClientTransport> transport;
};

}  // namespace pelk

// The TLS layer of a Connection: context settings, client certificate (PEM files
// or the certificate store), server verification and the bounded handshake.
#include <filesystem>

#include <boost/beast/core/error.hpp>

#include "net/IoDeadline.h"
#include "net/TlsSession.h"
#include "wsman/transport/Connection.h"
#include "wsman/transport/StoreCertificate.h"
#include "wsman/transport/TransportLog.h"

namespace pelk {
namespace {

constexpr const char* kCertificateFileError = "Certificate file error. Verify the certificate file exists and is valid.";

bool fileExists(const std::string& path)
{
    // The overload with an error code does not throw; a path that cannot be examined, for example
    // for lack of rights, counts as missing.
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// A client certificate is optional, so an empty file name is a success and leaves the context
// without one. A named file that is missing gets its own error text, apart from the one for a file
// that exists but cannot be used.
bool loadPemFiles(WsManClient& client, net::TlsContext& context, bool logging)
{
    if (client.clientCertFile.empty())
        return true;
    if (!fileExists(client.clientCertFile)) {
        if (logging)
            transportLog("[TRANSPORT] client certificate not accessible: " + client.clientCertFile);
        return failTransport(client, kErrorClientCertificate,
                    "Client certificate file not found or unreadable. Verify the path and that the invoking account "
                    "(e.g. the QUOREL service account) can access the file.");
    }
    // One PEM file may hold both certificate and key. The certificate file is therefore also read
    // for the key when no key file is named or the named one does not exist.
    const std::string& keyFile =
        !client.clientKeyFile.empty() && fileExists(client.clientKeyFile) ? client.clientKeyFile : client.clientCertFile;
    if (net::useCertificateFiles(context, client.clientCertFile, keyFile) != net::CertificateLoad::Loaded)
        return failTransport(client, kErrorClientCertificate, kCertificateFileError);
    return true;
}

bool loadStoreCertificate(WsManClient& client, net::TlsContext& context, bool logging)
{
    const auto& exporter = storeCertificateExporter();
    // The exporter is a replaceable function and may be empty, in which case there is no store to
    // ask.
    if (!exporter) {
        if (logging)
            transportLog("Export failed: no certificate store is available");
        return failTransport(client, kErrorClientCertificate, "Certificate not found in Windows Store");
    }
    const auto pem = exporter(client, logging);
    // No error is set here: the exporter was given the client, and whatever it left there stands
    // as the reason.
    if (!pem)
        return false;
    // The results are kept apart so that the user learns which half of the exported pair was
    // rejected. KeyUnusable leaves the switch for the return below, which also gives the function
    // a result on every path.
    switch (net::useCertificatePem(context, pem->certificate, pem->privateKey.reveal())) {
    case net::CertificateLoad::Loaded:
        return true;
    case net::CertificateLoad::CertificateUnusable:
        return failTransport(client, kErrorClientCertificate, "Invalid certificate data exported from Windows Certificate Store.");
    case net::CertificateLoad::KeyUnusable:
        break;
    }
    return failTransport(client, kErrorClientCertificate, "Invalid private key data exported from Windows Certificate Store.");
}

// The trust store: the system's paths plus the CA and server certificate files the
// user named, which must be readable when named.
bool setVerification(WsManClient& client, net::TlsContext& context, bool logging)
{
    // With verification off, the CA and server certificate files are not even opened, so a wrong
    // path in them causes no error in this mode.
    if (!client.verifyPeer) {
        if (logging)
            transportLog("Beast: TLS peer verification DISABLED (verify_peer=0)");
        net::skipPeerVerification(context);
        return true;
    }
    net::trustSystemStore(context);
    // Both files are treated alike, as additional trust anchors next to the system's. An empty
    // name means not given and is skipped; the first unusable file ends the setup.
    for (const std::string* file : {&client.caCertFile, &client.serverCertFile}) {
        if (file->empty())
            continue;
        if (!net::trustFile(context, *file)) {
            if (logging)
                transportLog("[TRANSPORT] CA certificate file not usable: " + *file);
            return failTransport(client, kErrorClientCertificate, kCertificateFileError);
        }
    }
    net::requirePeerCertificate(context);
    return true;
}

// The host-name (or IP address) check of the server certificate; no server name
// is sent on this path.
void checkPeerName(const WsManClient& client, TlsStream& stream)
{
    // The name check depends on verifyPeer as well: verifyHost alone has no effect, because a name
    // in a certificate nobody verified proves nothing.
    if (!client.verifyPeer || !client.verifyHost || client.hostName.empty())
        return;
    net::checkPeerName(stream, client.hostName);
}

constexpr const char* kTlsFailed = "TLS connection failed. Verify TLS version compatibility and certificate validity.";

// The failure's text, and when it was our check of the system's certificate
// that ended the handshake, a line saying what the user can do about it.
std::string tlsFailureText(const WsManClient& client, TlsStream& stream)
{
    // The stream is asked, not the error code, because the code does not say whether our own check
    // refused the certificate. Failures such as a reset or a version mismatch give kind none and
    // keep the general text.
    const net::PeerCertificateRefusal refusal = net::peerCertificateRefusal(stream);
    switch (refusal.kind) {
    case net::PeerRefusal::untrusted:
        return std::string(kTlsFailed) + "\nThe system's certificate is not trusted (" + refusal.reason +
               "): name the certificate of the CA that issued it (for a self-signed certificate, the certificate "
               "itself) with -cacert FILE (\"cacert\" in JSON input).";
    case net::PeerRefusal::wrongName:
        return std::string(kTlsFailed) + "\nThe system's certificate does not name " + client.hostName + " (" +
               refusal.reason + "): connect with the name or address it was issued for.";
    case net::PeerRefusal::none:
        break;
    }
    return kTlsFailed;
}

}  // namespace

// Nothing is stored in the Connection until the handshake has succeeded. If the certificate or
// trust setup fails, tcp has not been moved from yet and the caller's stream still owns the
// socket, which closes when that stream is destroyed.
bool Connection::setupTls(WsManClient& client, TcpStream&& tcp, std::chrono::seconds limit)
{
    auto context = net::makeTlsContext(net::TlsRole::Client, true);
    const bool certificateLoaded = client.certStoreAuth ? loadStoreCertificate(client, *context, logging_)
                                                        : loadPemFiles(client, *context, logging_);
    if (!certificateLoaded || !setVerification(client, *context, logging_))
        return false;
    // The context must be complete by now: OpenSSL copies its certificate and verification
    // settings into each new session, so later changes to the context would not reach this stream.
    auto stream = std::make_shared<TlsStream>(std::move(tcp), *context);
    checkPeerName(client, *stream);
    boost::system::error_code ec;
    // Two ways to fail: a false result means only that time ran out, while every other handshake
    // error comes back as true with ec set and is handled next.
    if (!handshakeWithTimeout(*stream, limit, ec))
        return failTransport(client, kErrorTimeout, "TLS handshake timeout");
    if (ec)
        return failTransport(client, kErrorSsl, tlsFailureText(client, *stream).c_str());
    // The context is kept beside the stream for as long as the connection is open. Filling slot_
    // is what makes isConnected() true, so it comes last.
    tls_ = std::move(context);
    slot_ = std::move(stream);
    return true;
}

// Returns whether the handshake ended within the limit, not whether it succeeded; the caller must
// look at ec as well.
bool Connection::handshakeWithTimeout(TlsStream& stream, std::chrono::seconds limit, boost::system::error_code& ec)
{
    if (logging_)
        transportLog("[TRANSPORT] TLS handshake starting (timeout=" + std::to_string(limit.count()) + "s)...");
    const auto start = std::chrono::steady_clock::now();
    ec = net::runToEnd(io_, net::handshakeTls(stream, limit));
    if (ec == boost::beast::error::timeout) {
        boost::system::error_code ignored;
        // The peer may still be in the middle of the handshake, so the socket is closed at once
        // without any TLS goodbye.
        stream.next_layer().socket().close(ignored);
        if (logging_)
            transportLog("[TRANSPORT] TLS handshake TIMEOUT after " + std::to_string(millisecondsSince(start)) +
                         "ms (limit=" + std::to_string(limit.count()) + "s)");
        // Beast's own time-out code is replaced by the Asio one, so the caller's ec does not
        // depend on the library that kept the time.
        ec = boost::asio::error::timed_out;
        return false;
    }
    if (logging_) {
        if (ec)
            transportLog("[TRANSPORT] TLS handshake incomplete after " + std::to_string(millisecondsSince(start)) +
                         "ms ec=" + ec.message());
        else
            transportLog("[TRANSPORT] TLS handshake OK in " + std::to_string(millisecondsSince(start)) + "ms");
    }
    return true;
}

}  // namespace pelk

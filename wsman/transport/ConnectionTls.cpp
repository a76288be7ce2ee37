// The TLS layer of a Connection: context settings, client certificate (PEM files
// or the certificate store), server verification and the bounded handshake.
#include <filesystem>

#include <boost/asio/ssl.hpp>
#include <boost/beast/core/error.hpp>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "wsman/transport/Connection.h"
#include "wsman/transport/IoDeadline.h"
#include "wsman/transport/StoreCertificate.h"
#include "wsman/transport/TransportLog.h"

namespace pelk {
namespace {

namespace ssl = boost::asio::ssl;
using Clock = std::chrono::steady_clock;

constexpr const char* kCertificateFileError = "Certificate file error. Verify the certificate file exists and is valid.";

bool fail(WsManClient& client, int code, const char* text)
{
    client.lastError = code;
    client.errorText = text;
    return false;
}

bool fileExists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

std::unique_ptr<ssl::context> makeContext()
{
    auto context = std::make_unique<ssl::context>(ssl::context::tls_client);
    SSL_CTX* native = context->native_handle();
    // Compression off (CRIME); legacy renegotiation stays allowed for older firmware.
    SSL_CTX_set_options(native, SSL_OP_NO_COMPRESSION | SSL_OP_ALLOW_UNSAFE_LEGACY_RENEGOTIATION);
    SSL_CTX_set_cipher_list(native, "DEFAULT:!CHACHA20");
    SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
    return context;
}

bool loadPemFiles(WsManClient& client, ssl::context& context, bool logging)
{
    if (client.clientCertFile.empty())
        return true;
    if (!fileExists(client.clientCertFile)) {
        if (logging)
            transportLog("[TRANSPORT] client certificate not accessible: " + client.clientCertFile);
        return fail(client, kErrorClientCertificate,
                    "Client certificate file not found or unreadable. Verify the path and that the invoking account "
                    "(e.g. the QUOREL service account) can access the file.");
    }
    const std::string& keyFile =
        !client.clientKeyFile.empty() && fileExists(client.clientKeyFile) ? client.clientKeyFile : client.clientCertFile;
    boost::system::error_code ec;
    context.use_certificate_chain_file(client.clientCertFile, ec);
    if (!ec)
        context.use_private_key_file(keyFile, ssl::context::pem, ec);
    if (ec)
        return fail(client, kErrorClientCertificate, kCertificateFileError);
    return true;
}

bool loadStoreCertificate(WsManClient& client, ssl::context& context, bool logging)
{
    const auto& exporter = storeCertificateExporter();
    if (!exporter) {
        if (logging)
            transportLog("Export failed: no certificate store is available");
        return fail(client, kErrorClientCertificate, "Certificate not found in Windows Store");
    }
    const auto pem = exporter(client, logging);
    if (!pem)
        return false;
    boost::system::error_code ec;
    context.use_certificate(boost::asio::buffer(pem->certificate), ssl::context::pem, ec);
    if (ec)
        return fail(client, kErrorClientCertificate, "Invalid certificate data exported from Windows Certificate Store.");
    context.use_private_key(boost::asio::buffer(pem->privateKey.reveal()), ssl::context::pem, ec);
    if (ec)
        return fail(client, kErrorClientCertificate, "Invalid private key data exported from Windows Certificate Store.");
    return true;
}

// The trust store: the system's paths plus the CA and server certificate files the
// user named, which must be readable when named.
bool setVerification(WsManClient& client, ssl::context& context, bool logging)
{
    if (!client.verifyPeer) {
        if (logging)
            transportLog("Beast: TLS peer verification DISABLED (verify_peer=0)");
        context.set_verify_mode(ssl::verify_none);
        return true;
    }
    boost::system::error_code ec;
    context.set_default_verify_paths(ec);
    for (const std::string* file : {&client.caCertFile, &client.serverCertFile}) {
        if (file->empty())
            continue;
        context.load_verify_file(*file, ec);
        if (ec) {
            if (logging)
                transportLog("[TRANSPORT] CA certificate file not usable: " + *file);
            return fail(client, kErrorClientCertificate, kCertificateFileError);
        }
    }
    context.set_verify_mode(ssl::verify_peer | ssl::verify_fail_if_no_peer_cert);
    return true;
}

// The host-name (or IP address) check of the server certificate, RFC 6125.
void checkPeerName(const WsManClient& client, SSL* ssl)
{
    if (!client.verifyPeer || !client.verifyHost || client.hostName.empty())
        return;
    std::string host = client.hostName;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1) {
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size());
    }
}

long long millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

}  // namespace

bool Connection::setupTls(WsManClient& client, TcpStream&& tcp, std::chrono::seconds limit)
{
    auto context = makeContext();
    const bool certificateLoaded = client.certStoreAuth ? loadStoreCertificate(client, *context, logging_)
                                                        : loadPemFiles(client, *context, logging_);
    if (!certificateLoaded || !setVerification(client, *context, logging_))
        return false;
    auto stream = std::make_shared<TlsStream>(std::move(tcp), *context);
    checkPeerName(client, stream->native_handle());
    boost::system::error_code ec;
    if (!handshakeWithTimeout(*stream, limit, ec))
        return fail(client, kErrorTimeout, "TLS handshake timeout");
    if (ec)
        return fail(client, kErrorSsl, "TLS connection failed. Verify TLS version compatibility and certificate validity.");
    tls_ = std::move(context);
    slot_ = std::move(stream);
    return true;
}

bool Connection::handshakeWithTimeout(TlsStream& stream, std::chrono::seconds limit, boost::system::error_code& ec)
{
    if (logging_)
        transportLog("[TRANSPORT] TLS handshake starting (timeout=" + std::to_string(limit.count()) + "s)...");
    const auto start = Clock::now();
    ec = runWithDeadline(io_, stream.next_layer(), limit,
                         [&](auto handler) { stream.async_handshake(ssl::stream_base::client, handler); });
    if (ec == boost::beast::error::timeout) {
        boost::system::error_code ignored;
        stream.next_layer().socket().close(ignored);
        if (logging_)
            transportLog("[TRANSPORT] TLS handshake TIMEOUT after " + std::to_string(millisecondsSince(start)) +
                         "ms (limit=" + std::to_string(limit.count()) + "s)");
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

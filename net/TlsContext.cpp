/*
 * Builds TLS contexts and fills in what they trust, which ciphers they offer and which certificate
 * they show. makeTlsContext comes first; the other functions each change one setting of the
 * context it returned. Failures come back as a bool or a CertificateLoad rather than as
 * exceptions.
 */
#include "net/TlsContext.h"

#include <boost/asio/buffer.hpp>
#include <openssl/err.h>
#include <openssl/ssl.h>

namespace pelk::net {
namespace {

namespace ssl = boost::asio::ssl;

// A refused key leaves OpenSSL's reasons queued; the next, unrelated failure
// must not report them.
CertificateLoad keyRefused()
{
    ERR_clear_error();
    return CertificateLoad::KeyUnusable;
}

CertificateLoad checkKeyMatches(TlsContext& context)
{
    // A key that parses but belongs to another certificate ends as KeyUnusable too.
    return SSL_CTX_check_private_key(context.native_handle()) == 1 ? CertificateLoad::Loaded : keyRefused();
}

}  // namespace

std::unique_ptr<TlsContext> makeTlsContext(TlsRole role, bool legacyPeers)
{
    auto context = std::make_unique<TlsContext>(role == TlsRole::Client ? TlsContext::tls_client : TlsContext::tls_server);
    SSL_CTX* native = context->native_handle();
    if (legacyPeers) {
        // Compression off (CRIME); legacy renegotiation stays allowed for older firmware.
        SSL_CTX_set_options(native, SSL_OP_NO_COMPRESSION | SSL_OP_ALLOW_UNSAFE_LEGACY_RENEGOTIATION);
        // Starts from the library's default list and takes the CHACHA20 suites out; TLS 1.3 suites
        // are configured separately and are not touched by this call.
        SSL_CTX_set_cipher_list(native, "DEFAULT:!CHACHA20");
    }
    // Set for both kinds of peer: the legacy settings relax renegotiation, not the protocol
    // version.
    SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
    return context;
}

bool restrictCiphers(TlsContext& context, const char* list)
{
    // This replaces the context's earlier list, including the one legacyPeers set, so the last
    // call wins.
    return SSL_CTX_set_cipher_list(context.native_handle(), list) == 1;
}

void trustSystemStore(TlsContext& context)
{
    boost::system::error_code ignored;
    // The overload with an error code is used because the other one throws.
    context.set_default_verify_paths(ignored);
}

bool trustFile(TlsContext& context, const std::string& path)
{
    boost::system::error_code ec;
    context.load_verify_file(path, ec);
    return !ec;
}

void requirePeerCertificate(TlsContext& context)
{
    // The second flag matters for a server, whose client may send no certificate; OpenSSL ignores
    // it on a client.
    context.set_verify_mode(ssl::verify_peer | ssl::verify_fail_if_no_peer_cert);
}

void skipPeerVerification(TlsContext& context) { context.set_verify_mode(ssl::verify_none); }

CertificateLoad useCertificateFiles(TlsContext& context, const std::string& certificateFile, const std::string& keyFile)
{
    boost::system::error_code ec;
    // The certificate goes in before the key, because the closing check compares the key with the
    // certificate already loaded.
    context.use_certificate_chain_file(certificateFile, ec);
    if (ec)
        return CertificateLoad::CertificateUnusable;
    context.use_private_key_file(keyFile, TlsContext::pem, ec);
    if (ec)
        return keyRefused();
    return checkKeyMatches(context);
}

CertificateLoad useCertificatePem(TlsContext& context, std::string_view certificate, std::string_view key)
{
    boost::system::error_code ec;
    context.use_certificate(boost::asio::buffer(certificate.data(), certificate.size()), TlsContext::pem, ec);
    if (ec)
        return CertificateLoad::CertificateUnusable;
    context.use_private_key(boost::asio::buffer(key.data(), key.size()), TlsContext::pem, ec);
    if (ec)
        return keyRefused();
    return checkKeyMatches(context);
}

}  // namespace pelk::net

// The TLS contexts of the stack: what a connection trusts, which certificate it
// shows, and the protocol floor. A client context is the only kind in use
// today; a server context is built the same way for a listener that needs one.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <boost/asio/ssl/context.hpp>

namespace pelk::net {

using TlsContext = boost::asio::ssl::context;

enum class TlsRole { Client, Server };

// TLS 1.2 at least. `legacyPeers`: the management controllers' settings
// (compression off, legacy renegotiation allowed for older firmware, no CHACHA20).
std::unique_ptr<TlsContext> makeTlsContext(TlsRole role, bool legacyPeers);

// Only the ciphers of `list` (OpenSSL's cipher-list form) for TLS 1.2 and
// below; false when the list names none the library knows.
bool restrictCiphers(TlsContext& context, const char* list);

// The system's trusted certificates (a missing store is not an error).
void trustSystemStore(TlsContext& context);
// Trusts the certificates of one PEM file; false when it cannot be read.
bool trustFile(TlsContext& context, const std::string& path);
// The peer must show a certificate that chains to what the context trusts.
void requirePeerCertificate(TlsContext& context);
// Any peer certificate, or none, is accepted.
void skipPeerVerification(TlsContext& context);

enum class CertificateLoad { Loaded, CertificateUnusable, KeyUnusable };

// The certificate (with its chain) this side shows, and its private key, from
// PEM files; the key file may be the certificate file itself.
CertificateLoad useCertificateFiles(TlsContext& context, const std::string& certificateFile,
                                    const std::string& keyFile);
// The same from PEM texts already in memory (a certificate exported from a store).
CertificateLoad useCertificatePem(TlsContext& context, std::string_view certificate, std::string_view key);

}  // namespace pelk::net

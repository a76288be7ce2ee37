/*
 * Prepares a client connection, runs its handshake and explains a failure afterwards.
 * checkPeerName and sendServerName write into the connection's SSL object, so they must run before
 * handshakeTls. The failure functions then read the verify result that the same object keeps, or
 * the error code that the handshake returned.
 */
#include "net/TlsSession.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "net/HostText.h"
#include "net/IoDeadline.h"

namespace pelk::net {
namespace {

bool isAddressLiteral(const std::string& host)
{
    boost::system::error_code error;
    boost::asio::ip::make_address(host, error);
    return !error;
}

}  // namespace

void checkPeerName(TlsStream& stream, std::string_view host)
{
    // OpenSSL's calls below take a zero-terminated string, which a string_view does not promise.
    const std::string name(withoutBrackets(host));
    X509_VERIFY_PARAM* param = SSL_get0_param(stream.native_handle());
    if (X509_VERIFY_PARAM_set1_ip_asc(param, name.c_str()) != 1) {
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        X509_VERIFY_PARAM_set1_host(param, name.c_str(), name.size());
    }
}

void sendServerName(TlsStream& stream, const std::string& host)
{
    // The server name extension carries DNS names only; a literal address is not permitted in it.
    if (!isAddressLiteral(host))
        SSL_set_tlsext_host_name(stream.native_handle(), host.c_str());
}

boost::asio::awaitable<boost::system::error_code> handshakeTls(TlsStream& stream,
                                                              std::optional<std::chrono::seconds> limit)
{
    boost::system::error_code ec;
    boundNextStep(stream.next_layer(), limit);
    co_await stream.async_handshake(boost::asio::ssl::stream_base::client,
                                    boost::asio::redirect_error(boost::asio::use_awaitable, ec));
    endBound(stream.next_layer(), limit);
    co_return ec;
}

PeerCertificateRefusal peerCertificateRefusal(TlsStream& stream)
{
    // X509_V_OK is also the result when the peer showed no certificate, so a handshake that failed
    // for another reason yields kind none.
    const long verify = SSL_get_verify_result(stream.native_handle());
    if (verify == X509_V_OK)
        return {};
    const bool wrongName = verify == X509_V_ERR_HOSTNAME_MISMATCH || verify == X509_V_ERR_IP_ADDRESS_MISMATCH;
    return {wrongName ? PeerRefusal::wrongName : PeerRefusal::untrusted, X509_verify_cert_error_string(verify)};
}

std::string tlsFailureReason(TlsStream& stream, const boost::system::error_code& error)
{
    std::string reason = error.message();
    long verify = SSL_get_verify_result(stream.native_handle());
    // The general message says only that verification failed; the verify result adds the cause in
    // brackets.
    if (verify != X509_V_OK)
        reason += " (" + std::string(X509_verify_cert_error_string(verify)) + ")";
    return reason;
}

std::optional<std::string> tlsRefusalText(const boost::system::error_code& error)
{
    // Only codes of the SSL category hold OpenSSL's packed error number, which the lookup below
    // needs. A timeout or a closed socket has another category and gives nothing.
    if (!error || error.category() != boost::asio::error::get_ssl_category())
        return std::nullopt;
    // Null for a code OpenSSL has no text for; the category's own message then stands in.
    const char* reason = ERR_reason_error_string(static_cast<unsigned long>(error.value()));
    return "SSL connection error: " + (reason != nullptr ? std::string(reason) : error.message());
}

}  // namespace pelk::net

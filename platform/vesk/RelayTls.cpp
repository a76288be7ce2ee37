/*
 * Sets up OpenSSL for a relay connection: a client context from the files in the settings, the
 * server name and its check on a stream, and a text for the log when the exchange fails. A second
 * group of functions reports session tickets: watchSessionTickets installs the callback on the
 * context, setTicketWatch ties a caller's watch to one stream, and the callback finds it again
 * through the slot of ticketIndex.
 */
#include "platform/vesk/RelayTls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <boost/asio/ip/address.hpp>

namespace platform::vesk {
namespace ssl = boost::asio::ssl;

namespace {

int ticketIndex() {
    // Reserved once for the process: a new index for each call would make the callback read
    // another slot than setTicketWatch wrote.
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

int onNewSession(SSL* ssl, SSL_SESSION*) {
    auto* watch = static_cast<TicketWatch*>(SSL_get_ex_data(ssl, ticketIndex()));
    if (watch != nullptr && watch->onTicket != nullptr) watch->onTicket(watch->argument);
    return 0;  // the session is not kept
}

bool isAddressLiteral(const std::string& host) {
    boost::system::error_code error;
    boost::asio::ip::make_address(host, error);
    return !error;
}

}  // namespace

std::unique_ptr<ssl::context> makeRelayTlsContext(const RelaySettings& settings, std::string& error) {
    auto context = std::make_unique<ssl::context>(ssl::context::tls_client);
    SSL_CTX_set_min_proto_version(context->native_handle(), TLS1_2_VERSION);
    boost::system::error_code failure;
    if (settings.caFile.empty() || context->load_verify_file(settings.caFile, failure)) {
        error = "cannot load the relay CA file '" + settings.caFile + "'";
        return nullptr;
    }
    if (settings.certFile.empty() || context->use_certificate_chain_file(settings.certFile, failure)) {
        error = "cannot load the relay client certificate '" + settings.certFile + "'";
        return nullptr;
    }
    const std::string& keyFile = settings.keyFile.empty() ? settings.certFile : settings.keyFile;
    if (context->use_private_key_file(keyFile, ssl::context::pem, failure) ||
        SSL_CTX_check_private_key(context->native_handle()) != 1) {
        // A failed check can leave entries in the thread's OpenSSL error queue, where a later TLS
        // operation could take them for its own.
        ERR_clear_error();
        error = "cannot load the key of the relay client certificate '" + keyFile + "'";
        return nullptr;
    }
    context->set_verify_mode(ssl::verify_peer | ssl::verify_fail_if_no_peer_cert);
    return context;
}

void prepareRelayStream(RelayStream& stream, const std::string& relayHost) {
    // An IP address is not sent, since SNI carries host names only; the check below covers both.
    if (!isAddressLiteral(relayHost)) SSL_set_tlsext_host_name(stream.native_handle(), relayHost.c_str());
    stream.set_verify_callback(ssl::host_name_verification(relayHost));
}

std::string relayTlsReason(RelayStream& stream, const boost::system::error_code& error) {
    std::string reason = error.message();
    long verify = SSL_get_verify_result(stream.native_handle());
    // A plain network failure leaves the result at X509_V_OK and adds nothing; an expired
    // certificate adds its reason in brackets.
    if (verify != X509_V_OK) reason += " (" + std::string(X509_verify_cert_error_string(verify)) + ")";
    return reason;
}

void watchSessionTickets(ssl::context& context) {
    // Without the client flag OpenSSL would not report client sessions to the callback.
    SSL_CTX_set_session_cache_mode(context.native_handle(), SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL);
    SSL_CTX_sess_set_new_cb(context.native_handle(), onNewSession);
}

void setTicketWatch(RelayStream& stream, TicketWatch* watch) {
    SSL_set_ex_data(stream.native_handle(), ticketIndex(), watch);
}

bool negotiatedTls13(RelayStream& stream) {
    return SSL_version(stream.native_handle()) == TLS1_3_VERSION;
}

}  // namespace platform::vesk

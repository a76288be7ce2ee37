/*
 * Ties OpenSSL's new-session callback, which is set once per context, to a watch kept per
 * connection. The watch travels in the connection's ex-data slot, where the callback looks it up.
 */
#include "net/TlsAcceptance.h"

#include <openssl/ssl.h>

namespace pelk::net {
namespace {

int ticketIndex()
{
    // Reserved once, on first use, so that setter and callback share one slot.
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

int onNewSession(SSL* ssl, SSL_SESSION*)
{
    auto* watch = static_cast<TicketWatch*>(SSL_get_ex_data(ssl, ticketIndex()));
    if (watch != nullptr && watch->onTicket != nullptr)
        watch->onTicket(watch->argument);
    return 0;  // the session is not kept
}

}  // namespace

void watchSessionTickets(TlsContext& context)
{
    // OpenSSL reports new client sessions only with client caching on; NO_INTERNAL stops the
    // context from storing them as well.
    SSL_CTX_set_session_cache_mode(context.native_handle(), SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL);
    SSL_CTX_sess_set_new_cb(context.native_handle(), onNewSession);
}

void setTicketWatch(TlsStream& stream, TicketWatch* watch)
{
    SSL_set_ex_data(stream.native_handle(), ticketIndex(), watch);
}

bool negotiatedTls13(TlsStream& stream) { return SSL_version(stream.native_handle()) == TLS1_3_VERSION; }

}  // namespace pelk::net

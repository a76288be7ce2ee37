// Whether a TLS 1.3 server accepted our client certificate. Under TLS 1.3 the
// server judges it only after our side of the handshake is done; it then sends
// session tickets (accepted) or an alert (refused). This lets a client learn
// which without sending anything.
#pragma once

#include "net/Streams.h"
#include "net/TlsContext.h"

namespace pelk::net {

struct TicketWatch {
    void (*onTicket)(void* argument) = nullptr;
    void* argument = nullptr;
};

// Makes the context's connections report their session tickets.
void watchSessionTickets(TlsContext& context);
// `watch` is the caller's and must outlive the stream's handshake and reads.
void setTicketWatch(TlsStream& stream, TicketWatch* watch);
bool negotiatedTls13(TlsStream& stream);

}  // namespace pelk::net

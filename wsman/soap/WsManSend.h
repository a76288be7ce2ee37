// Hands a request of a client to its transport and reads the reply back;
// releases a client with its transport.
#pragma once

#include "wsman/soap/WsManClient.h"
#include "wsman/soap/XmlNode.h"

#include <memory>

namespace pelk {

// Writes the request to the debug output, refuses a second send while one
// runs ("Client busy"), resets the reply state, serialises the request and
// hands it to the client's transport on the calling thread. Returns 0 when
// the transport reports no error, 1 otherwise (reply state in `client`).
int wsman_send_request(WsManClient& client, const xmlDoc* request);

// The reply of the last exchange parsed safely, or null when there is none
// or it is not well-formed XML.
xml::DocPtr readReplyDocument(const WsManClient& client);
// The same with the reason when there is no document (an empty buffer is
// an empty reply).
xml::ParseResult readReply(const WsManClient& client);

// Wipes the client's secrets, closes and deletes its transport, then the
// client itself.
void wsman_client_release(std::unique_ptr<WsManClient> client);

}  // namespace pelk

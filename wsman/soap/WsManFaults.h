// Statuses of failed exchanges: the fault subcode of a SOAP fault and its
// CMPI status, and the status of an exchange that failed below SOAP.
#pragma once

#include "wsman/cmpi/CMPITypes.h"
#include "wsman/soap/WsManClient.h"
#include "wsman/soap/XmlNode.h"

#include <optional>
#include <string>

namespace pelk {

// The subcode of a SOAP fault reply as "prefix:LocalName". The QName is
// resolved against the namespaces in scope, so a peer may use any prefix:
// a subcode in a namespace we know is written with our prefix for it
// ("wsman:", "wsa:", "wsen:", "wxf:", "wse:", "wsmb:"); any other is
// returned as the peer wrote it (and maps to status 1). None when the reply
// is no fault.
std::optional<std::string> readFaultSubcode(const xmlDoc* reply);
bool hasFaultSubcode(const xmlDoc* reply);

// The status of a fault subcode: the table's code with the subcode as message.
CMPIrc faultSubcodeStatus(const std::string& subcode);

// Sets the status of a fault reply: the subcode's status with the subcode as
// message, or 1 "Unknown Error" without subcode. The fault's reason text, when it
// has one, is the status's detail.
void faultToStatus(const xmlDoc* reply, CMPIStatus* rc);

// Sets status 300 with the text of a failed exchange: the HTTP status text,
// else the transport's error text (operations' form only) or the text of
// the last-error code, else "Unknown Error".
enum class StatusTextForm { Operations, Identify };
void httpStatusText(const WsManClient& client, CMPIStatus* rc, StatusTextForm form = StatusTextForm::Operations);

// Whether the HTTP status has a text of its own ("HTTP/HTTPS Error - ...");
// any other is "Unknown HTTP/HTTPS Error".
bool httpStatusHasText(long status);

// The status of an exchange that brought no readable reply: for an HTTP 200
// whose body could not be read, 300 with what was wrong ("Empty reply",
// "Reply is not well-formed XML", "Reply refused: it carries a DOCTYPE")
// and the parser's message as detail; otherwise httpStatusText.
void unreadableReplyStatus(const WsManClient& client, const xml::ParseResult& parsed, CMPIStatus* rc);

// The text of a last-error code ("Unrecognized error" for unknown codes).
const char* lastErrorText(int code);

// True when the exchange succeeded: HTTP 200 and no fault subcode.
bool replySucceeded(const WsManClient& client, const xmlDoc* reply);

}  // namespace pelk

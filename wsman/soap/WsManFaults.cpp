// Fault subcodes, HTTP statuses and transport errors to CMPI statuses.
#include "wsman/soap/WsManFaults.h"

#include "wsman/soap/WsManNamespaces.h"

#include <cstring>

namespace pelk {

namespace {

// Pairs a namespace URI with the prefix used to spell subcodes in kFaultTable, whatever prefix the
// peer chose for it.
struct KnownNamespace {
    const char* uri;
    const char* prefix;
};

// resolveQName builds its text from these prefixes, so they must stay spelled as in kFaultTable.
// "wse" has no row there: an eventing subcode gets our prefix but still ends as
// CMPI_RC_ERR_FAILED.
constexpr KnownNamespace kKnownNamespaces[] = {
    {wsns::kWsman, "wsman"},      {wsns::kAddressing, "wsa"}, {wsns::kEnumeration, "wsen"},
    {wsns::kTransfer, "wxf"},     {wsns::kEventing, "wse"},   {wsns::kCimBinding, "wsmb"},
};

struct FaultRow {
    const char* subcode;
    CMPIrc status;
};

// Looked up in this order. The misspelt row is kept for peers that send it.
constexpr FaultRow kFaultTable[] = {
    {"wsman:InvalidSelectors", 4},
    {"wsa:DestinationUnreachable", 6},
    {"wsman:InternalError", 1},
    {"wsman:AlreadyExists", 11},
    {"wxf:InvalidRepresentation", 3},
    {"wsa:ActionNotSupported", 7},
    {"wsmb:DevliveryToUnusable", 1},
    {"wsmb:DeliveryToUnusable", 1},
    {"wsen:FilterDialectRequestedUnavailable", 1},
    {"wsman:UnsupportedFeature", 18},
    {"wsen:", 1},
};

// The position is the code, so the order must follow TransportError: entry 7 is "Could not
// connect" for kErrorConnect, entry 12 the timeout. Inserting a text in the middle would shift the
// meaning of every later code.
constexpr const char* kLastErrorTexts[] = {
    "Everything OK",
    "Unrecognized error",
    "Transport initialization failed",
    "Unsupported protocol",
    "URL malformat",
    "Could not resolve proxy",
    "Could not resolve host",
    "Could not connect",
    "HTTP returned error",
    "Write error",
    "Read error",
    "Could not alloc memory",
    "Operation timeout reached",
    "HTTP POST error",
    "Could not resume download",
    "Catch endless re-direct loop",
    "SSL connection error",
    "Peer's certificate wasn't OK",
    "SSL crypto engine not found",
    "Can't set SSL crypto engine default",
    "Problem with the local certificate",
    "Problem with the CA certificate",
    "Failed to initialise SSL engine",
    "Failed sending network data",
    "Failure in receiving network data",
    "Unrecognized transfer encoding",
    "User, password or similar was not accepted",
    "Bad CRL file",
    "Internal error: Wrong function argument in call to CURL",
};

// httpStatusHasText recognises a status without a text by the default answer, so 0 must stay
// without a case and no case may return the default's text.
const char* httpText(long status)
{
    switch (status) {
    case 400: return "HTTP/HTTPS Error - Bad request";
    case 401: return "HTTP/HTTPS Error - Unauthorized";
    case 404: return "HTTP/HTTPS Error - File or Directory not found";
    case 407: return "HTTP/HTTPS Error - Proxy Authentication Required";
    case 500: return "HTTP/HTTPS Error - Internal Server Error";
    default: return "Unknown HTTP/HTTPS Error";
    }
}

std::string trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const size_t start = text.find_first_not_of(blanks);
    // Text of blanks alone ends here; substr would throw if it were given npos as its start.
    if (start == std::string::npos) {
        return {};
    }
    // For "  ab\n" start is 2 and the last non-blank is at 3, so the length is 3 - 2 + 1 = 2.
    return text.substr(start, text.find_last_not_of(blanks) - start + 1);
}

struct Subcode {
    std::string text;
    bool tableApplies = false;  // the namespace is one the table speaks of
};

// Writes a QName with our prefix for its namespace when we know it. A
// prefix the peer did not declare is taken as written; one bound to a
// namespace we do not know keeps its text but never matches the table.
Subcode resolveQName(const xmlNode* scope, const std::string& qname)
{
    const size_t colon = qname.find(':');
    const std::string prefix = colon == std::string::npos ? std::string() : qname.substr(0, colon);
    const std::string local = colon == std::string::npos ? qname : qname.substr(colon + 1);
    // The search climbs from the Value element through its ancestors, so a declaration on the
    // envelope counts too. A name without prefix asks with null, which finds the default
    // namespace.
    const xmlNs* ns = xmlSearchNs(scope->doc, const_cast<xmlNode*>(scope),
                                  prefix.empty() ? nullptr : reinterpret_cast<const xmlChar*>(prefix.c_str()));
    if (ns == nullptr || ns->href == nullptr) {
        return {qname, true};
    }
    // With "w" bound to the wsman namespace, "w:InvalidSelectors" becomes
    // "wsman:InvalidSelectors", which the table maps to 4.
    for (const KnownNamespace& known : kKnownNamespaces) {
        if (std::strcmp(reinterpret_cast<const char*>(ns->href), known.uri) == 0) {
            return {std::string(known.prefix) + ":" + local, true};
        }
    }
    // The flag matters when a peer binds one of our prefixes to a foreign namespace: its
    // "wsman:InvalidSelectors" would otherwise pass for the real one and give 4.
    return {qname, false};
}

std::optional<Subcode> readSubcode(const xmlDoc* reply)
{
    const xmlNode* envelope = xml::rootElement(reply);
    if (!xml::isElement(envelope, wsns::kSoap, "Envelope")) {
        return std::nullopt;
    }
    const xmlNode* node = envelope;
    // Each step must be in the SOAP 1.2 namespace, and a missing one means no subcode. Only the
    // outer Subcode's Value is read, not that of a Subcode nested in it.
    for (const char* step : {"Body", "Fault", "Code", "Subcode", "Value"}) {
        node = xml::findChild(node, wsns::kSoap, step);
        if (node == nullptr) {
            return std::nullopt;
        }
    }
    const std::string text = trimmed(xml::nodeText(node).value_or(""));
    if (text.empty()) {
        return std::nullopt;
    }
    // Resolved from the Value element itself, since the prefix may be declared right there.
    return resolveQName(node, text);
}

// The text of the fault's s:Reason (its first s:Text), trimmed.
std::optional<std::string> readReason(const xmlDoc* reply)
{
    const xmlNode* node = xml::rootElement(reply);
    // A missing step passes a null node on to the next findChild and at last to nodeText, so both
    // have to accept null.
    for (const char* step : {"Body", "Fault", "Reason", "Text"}) {
        node = xml::findChild(node, wsns::kSoap, step);
    }
    std::string text = trimmed(xml::nodeText(node).value_or(""));
    return text.empty() ? std::nullopt : std::optional<std::string>(std::move(text));
}

}  // namespace

// Drops tableApplies. To turn a reply into a status use faultToStatus, which still has the flag.
std::optional<std::string> readFaultSubcode(const xmlDoc* reply)
{
    std::optional<Subcode> subcode = readSubcode(reply);
    return subcode ? std::optional<std::string>(subcode->text) : std::nullopt;
}

// A fault that carries no subcode text gives false here, and so does a reply that is no fault.
bool hasFaultSubcode(const xmlDoc* reply)
{
    return readFaultSubcode(reply).has_value();
}

// The whole text must match, letter case included: "wsman:AlreadyExists" gives 11, a subcode
// without a row gives CMPI_RC_ERR_FAILED.
CMPIrc faultSubcodeStatus(const std::string& subcode)
{
    for (const FaultRow& row : kFaultTable) {
        if (subcode == row.subcode) {
            return row.status;
        }
    }
    return CMPI_RC_ERR_FAILED;
}

void faultToStatus(const xmlDoc* reply, CMPIStatus* rc)
{
    const std::optional<Subcode> subcode = readSubcode(reply);
    if (!subcode) {
        setStatus(rc, CMPI_RC_ERR_FAILED, "Unknown Error");
    } else {
        setStatus(rc, subcode->tableApplies ? faultSubcodeStatus(subcode->text) : CMPI_RC_ERR_FAILED, subcode->text);
    }
    // Written with or without a subcode. A fault without reason text sets the detail to none, so
    // an earlier one does not linger.
    if (rc != nullptr) {
        rc->detail = readReason(reply);
    }
}

const char* lastErrorText(int code)
{
    constexpr int count = static_cast<int>(sizeof kLastErrorTexts / sizeof kLastErrorTexts[0]);
    // The table has 29 texts, so 0 to 28 are valid; -1 or 29 takes entry 1, "Unrecognized error".
    return code >= 0 && code < count ? kLastErrorTexts[code] : kLastErrorTexts[1];
}

void httpStatusText(const WsManClient& client, CMPIStatus* rc, StatusTextForm form)
{
    // An HTTP status outranks the transport error, as it proves that a reply came. Even 200 is
    // taken here and reads "Unknown HTTP/HTTPS Error", so this is for exchanges already known to
    // have failed.
    if (client.responseStatus != 0) {
        setStatus(rc, CMPI_RC_EXCHANGE_FAILED, httpText(client.responseStatus));
        markAnswered(rc, true);
        return;
    }
    if (client.lastError != 0) {
        // The Identify form keeps to the fixed text of the code even when the transport left a
        // more precise one.
        if (form == StatusTextForm::Operations && !client.errorText.empty()) {
            setStatus(rc, CMPI_RC_EXCHANGE_FAILED, client.errorText);
        } else {
            setStatus(rc, CMPI_RC_EXCHANGE_FAILED, lastErrorText(client.lastError));
        }
        // The transport's one read error is a reply over its limit: the
        // system did answer.
        markAnswered(rc, client.lastError == kErrorRead);
        return;
    }
    setStatus(rc, CMPI_RC_EXCHANGE_FAILED, "Unknown Error");
    markAnswered(rc, false);
}

bool httpStatusHasText(long status)
{
    // True for 404; false for 200 or 503, which have no case in httpText.
    return std::strcmp(httpText(status), httpText(0)) != 0;
}

void unreadableReplyStatus(const WsManClient& client, const xml::ParseResult& parsed, CMPIStatus* rc)
{
    // What the parser found matters only for a 200. With a 401, say, the HTTP status explains the
    // failure better than an unreadable body does.
    if (client.responseStatus != 200 || parsed.failure == xml::ParseFailure::none) {
        httpStatusText(client, rc);
        return;
    }
    // Stands for each parse failure other than the two told apart below.
    const char* text = "Reply is not well-formed XML";
    if (parsed.failure == xml::ParseFailure::empty) {
        text = "Empty reply";
    } else if (parsed.failure == xml::ParseFailure::doctype) {
        text = "Reply refused: it carries a DOCTYPE";
    }
    setStatus(rc, CMPI_RC_EXCHANGE_FAILED, text);
    markAnswered(rc, true);
    if (rc != nullptr && !parsed.detail.empty()) {
        rc->detail = parsed.detail;
    }
}

bool replySucceeded(const WsManClient& client, const xmlDoc* reply)
{
    // Both tests are needed: a fault may arrive with status 200, and a failing status may come
    // with a body that holds no subcode.
    return client.responseStatus == 200 && !hasFaultSubcode(reply);
}

}  // namespace pelk

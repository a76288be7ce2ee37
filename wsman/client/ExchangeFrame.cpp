// The frame shared by the single-exchange operations.
#include "wsman/client/ExchangeFrame.h"

#include "wsman/soap/WsManAddressing.h"
#include "wsman/soap/WsManDebug.h"
#include "wsman/soap/WsManFaults.h"
#include "wsman/soap/WsManNamespaces.h"
#include "wsman/soap/WsManSend.h"

namespace pelk {

namespace {

constexpr size_t kMaxResourceUri = 511;

}  // namespace

std::string operationResourceUri(const CMPIObjectPath& path)
{
    // A path without a class name gives an empty URI, not an error.
    std::string uri = path.getClassName().value_or("");
    if (uri.size() > kMaxResourceUri) {
        // The limit counts bytes: a class name of 600 loses its last 89.
        uri.resize(kMaxResourceUri);
    }
    return uri;
}

RequestOptions pathOptions(const CMPIObjectPath& path, bool withNamespace)
{
    RequestOptions options;
    if (withNamespace) {
        setNamespaceOption(path, options);
    }
    keysToSelectors(path, options);
    return options;
}

xml::DocPtr clientExchange(NativeClient& client, const xmlDoc* request, CMPIStatus* rc)
{
    WsManClient& wsman = *client.wsman;
    // Callers hand over a builder's result unchecked, so a null request has to be caught here,
    // before anything is sent.
    if (request == nullptr) {
        setStatus(rc, CMPI_RC_ERR_FAILED, kAllocationFailedText);
        return nullptr;
    }
    xml::ParseResult parsed;
    // A reply is read only after a send that returned 0. After any other result `parsed` keeps its
    // empty document, so failed sends and unreadable replies share the branch below.
    if (wsman_send_request(wsman, request) == 0) {
        parsed = readReply(wsman);
    }
    xml::DocPtr reply = std::move(parsed.doc);
    if (!reply) {
        unreadableReplyStatus(wsman, parsed, rc);
        return nullptr;
    }
    if (wsmanDebugOn()) {
        // One write: another thread's dump between the pieces would cut a line.
        wsmanDebugWrite(xml::serialize(reply.get(), true) + "\n\n");
    }
    // A fault that parses is returned like any other reply, with `rc` untouched; telling it from
    // success is left to judgeReply.
    return reply;
}

bool judgeReply(NativeClient& client, const xmlDoc* reply, CMPIStatus* rc)
{
    if (replySucceeded(*client.wsman, reply)) {
        return true;
    }
    faultToStatus(reply, rc);
    return false;
}

xmlNode* replyBody(const xmlDoc* reply)
{
    return xml::findChild(xml::rootElement(reply), wsns::kSoap, "Body");
}

bool checkArguments(const NativeClient* client, const CMPIObjectPath* path, CMPIStatus* rc)
{
    // The order matters: `client` must be known non-null before its `wsman` is looked at.
    if (client == nullptr || !client->wsman || path == nullptr) {
        setStatus(rc, CMPI_RC_ERR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

}  // namespace pelk

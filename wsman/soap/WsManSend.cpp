// The send entry between the envelope layer and the transport.
#include "wsman/soap/WsManSend.h"

#include "wsman/soap/WsManDebug.h"

namespace pelk {

namespace {

void resetReplyState(WsManClient& client)
{
    client.responseBuffer.clear();
    client.responseStatus = 0;
    client.lastError = kErrorNone;
    client.errorText.clear();
}

// Clears the busy mark however the exchange ends.
struct BusyMark {
    explicit BusyMark(WsManClient& c) : client(c) { client.busy = true; }
    ~BusyMark() { client.busy = false; }
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;
    WsManClient& client;
};

}  // namespace

int wsman_send_request(WsManClient& client, const xmlDoc* request)
{
    if (wsmanDebugOn()) {
        // One write: another thread's dump between the pieces would cut a line.
        wsmanDebugWrite("\n\n--------------------------------------------\n" + xml::serialize(request, true) + "\n");
    }
    if (client.busy) {
        logMessage("Client busy");
        return 1;
    }
    BusyMark mark(client);
    resetReplyState(client);
    if (request == nullptr || !client.transport) {
        client.lastError = 1;  // "Unrecognized error"
        return 1;
    }
    client.transport->sendRequest(client, xml::serialize(request, false));
    return client.lastError != kErrorNone ? 1 : 0;
}

xml::DocPtr readReplyDocument(const WsManClient& client)
{
    if (client.responseBuffer.empty()) {
        return nullptr;
    }
    return xml::parseDocument(client.responseBuffer);
}

xml::ParseResult readReply(const WsManClient& client)
{
    return xml::parseDocumentReporting(client.responseBuffer);
}

void wsman_client_release(std::unique_ptr<WsManClient> client)
{
    if (!client) {
        return;
    }
    client->password.clear();
    client->proxyCredentials.clear();
    client->transport.reset();
    client.reset();
}

}  // namespace pelk

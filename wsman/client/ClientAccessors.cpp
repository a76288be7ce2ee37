// The connection settings a client exposes: texts stay the client's own.
#include "wsman/client/ClientOperations.h"

namespace pelk {

namespace {

// Reads and writes single settings of a client record. The text getters return pointers into
// strings the client holds, so a text is valid until that string changes or the client is
// released. A null client, or one without a transport record where the setting lives there, yields
// null or 0, and the setters then do nothing.
const char* textOf(NativeClient* client, std::string WsManClient::*member)
{
    if (client == nullptr || !client->wsman) {
        return nullptr;
    }
    return ((*client->wsman).*member).c_str();
}

// Takes a reference because the result points into the argument; a by-value copy would leave it
// dangling.
const char* textOf(const std::optional<std::string>& text)
{
    return text ? text->c_str() : nullptr;
}

}  // namespace

const char* wsmanGetHostName(NativeClient* client) { return textOf(client, &WsManClient::hostName); }

int wsmanGetPort(NativeClient* client) { return client != nullptr && client->wsman ? client->wsman->port : 0; }

const char* wsmanGetUser(NativeClient* client) { return textOf(client, &WsManClient::user); }

const char* wsmanGetPassword(NativeClient* client)
{
    return client != nullptr && client->wsman ? client->wsman->password.revealCString() : nullptr;
}

const char* wsmanGetAuthMethod(NativeClient* client) { return textOf(client, &WsManClient::authMethod); }

const char* wsmanGetNamespace(NativeClient* client)
{
    return client != nullptr ? textOf(client->implementationNamespace) : nullptr;
}

const char* wsmanGetInteropNamespace(NativeClient* client)
{
    return client != nullptr ? textOf(client->interopNamespace) : nullptr;
}

void wsmanSetTimeout(NativeClient* client, int seconds)
{
    if (client != nullptr && client->wsman) {
        client->wsman->timeout = seconds;
    }
}

int wsmanGetTimeout(NativeClient* client)
{
    return client != nullptr && client->wsman ? client->wsman->timeout : 0;
}

void wsmanSetConnectionFlag(NativeClient* client, int flag)
{
    if (client != nullptr) {
        // Any nonzero value, such as 2 or -1, is stored as true.
        client->connectionFlag = flag != 0;
    }
}

}  // namespace pelk

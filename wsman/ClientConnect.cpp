#include "wsman/ClientConnect.h"

#include "platform/PortText.h"
#include "wsman/soap/RequestBuilder.h"
#include "wsman/soap/WsManDebug.h"
#include "wsman/soap/WsManFaults.h"
#include "wsman/soap/WsManNamespaces.h"
#include "wsman/soap/WsManReplyReader.h"
#include "wsman/soap/WsManSend.h"
#include "wsman/soap/XmlNode.h"
#include "wsman/transport/Connection.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iostream>

namespace pelk {

using wsns::kDash;
using wsns::kIdentity;
using wsns::kSoap;

namespace {

constexpr int kDefaultPort = 623;
constexpr const char* kConformsToProfile =
    "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/CIM_ElementConformsToProfile";
constexpr const char* kAnonymousIdentifyPath = "/wsman-anon/identify";

void setConnectStatus(CMPIStatus* status, CMPIrc rc, std::optional<std::string> message = std::nullopt) {
    if (status == nullptr) return;
    status->rc = rc;
    status->msg = std::move(message);
}

// The port of the connection: the default when none is given, else the one
// port-text rule (no sign, no blank, 1 to 65535).
std::optional<int> parsePort(const char* text) {
    if (text == nullptr) return kDefaultPort;
    return platform::portFromText(text);
}

// An IPv6 address literal travels in square brackets.
std::string bracketedHost(const std::string& host) {
    if (host.find(':') != std::string::npos && host.front() != '[') return "[" + host + "]";
    return host;
}

std::unique_ptr<WsManClient> makeWsManClient(const std::string& host, int port, const std::string& path,
                                             const std::string& scheme, const std::string& user,
                                             platform::Secret password) {
    auto client = std::make_unique<WsManClient>();
    client->hostName = bracketedHost(host);
    client->port = port;
    client->path = path;
    client->scheme = scheme.empty() ? "http" : scheme;
    client->user = user;
    client->password = std::move(password);
    client->endpoint = client->scheme + "://" + client->hostName + ":" + std::to_string(port) +
                       (path.empty() || path.front() != '/' ? "/" : "") + path;
    attachConnection(*client);
    return client;
}

// A system that accepted a connection is awake: whatever failed after that (a
// refused login or certificate, a handshake or reply that timed out, a reply
// that cannot be read) would fail again after a wake-up wait.
bool systemIsAwake(const WsManClient& client) {
    return client.connectionAccepted || client.responseStatus == 401 || client.lastError == kErrorSsl ||
           client.lastError == kErrorClientCertificate;
}

// A name that does not resolve, a proxy setting that cannot be used, a proxy
// (the cloud relay) that does not answer or that refuses the target stays so
// however long the system sleeps: waiting for it to wake only delays the error.
bool wakingCannotHelp(const WsManClient& client) {
    return systemIsAwake(client) || client.proxyRefused || client.proxyUnanswered ||
           client.lastError == kErrorResolveHost ||
           client.lastError == kErrorResolveProxy || client.lastError == kErrorUnsupportedProtocol;
}

xml::DocPtr sendAndRead(WsManClient& client, const xml::DocPtr& request) {
    if (!request || wsman_send_request(client, request.get()) != 0) return nullptr;
    return readReplyDocument(client);
}

// The reply, or the parser's word on why there is none.
xml::ParseResult sendAndParse(WsManClient& client, const xml::DocPtr& request) {
    if (!request || wsman_send_request(client, request.get()) != 0) return {};
    return readReply(client);
}

// The status of a connect-time exchange that brought no readable reply: the
// HTTP or transport text connecting has always given, and as its detail why,
// in the words of the data phase, when that text does not say it (an empty
// reply, a DOCTYPE, XML that is not well-formed, an HTTP status such as a
// redirect's that has no text of its own).
void noReplyStatus(const WsManClient& wsman, const xml::ParseResult& parsed, CMPIStatus* status,
                   StatusTextForm form = StatusTextForm::Operations) {
    httpStatusText(wsman, status, form);
    if (status == nullptr) return;
    // A request that went out on the accepted connection and whose reply was
    // cut off, lost or timed out: as for such a reply once connected, the
    // transport's text is the reason, below the message of a connection that
    // could not be made.
    if (form == StatusTextForm::Operations && wsman.responseStatus == 0 && wsman.connectionAccepted &&
        wsman.lastError == kErrorTimeout) {
        status->detail = status->msg;
        status->msg.reset();
        return;
    }
    // Nothing came back: the transport's text says why.
    if (wsman.responseStatus == 0) return;
    CMPIStatus why;
    unreadableReplyStatus(wsman, parsed, &why);
    if (why.msg && why.msg != status->msg) {
        status->detail = why.detail ? *why.msg + " (" + *why.detail + ")" : *why.msg;
    } else if (wsman.responseStatus != 0 && !httpStatusHasText(wsman.responseStatus)) {
        status->detail = "HTTP status " + std::to_string(wsman.responseStatus);
    }
}

void debugDump(const char* label, const xml::DocPtr& reply) {
    if (!wsmanDebugOn()) return;
    wsmanDebugWrite(std::string(label) + (reply ? xml::serialize(reply.get(), true) : std::string("(no reply)")) + "\n");
}

std::optional<std::string> referenceNamespace(const CMPIInstance& instance, const char* property) {
    CMPIStatus status;
    CMPIData reference = instance.getProperty(property, &status);
    if (status.rc != CMPI_RC_OK || reference.type != CMPI_ref || reference.value.ref == nullptr) return std::nullopt;
    CMPIData key = reference.value.ref->getKey("__cimnamespace", &status);
    if (status.rc != CMPI_RC_OK || key.type != CMPI_string || key.value.string == nullptr) return std::nullopt;
    const char* text = key.value.string->getCharPtr();
    if (text == nullptr) return std::nullopt;
    return std::string(text);
}

// The first conformance record names both namespaces; the rest is not read.
constexpr unsigned kConformanceBatch = 250;

void readNamespacesFrom(NativeClient& client, const xmlNode* body) {
    xmlNode* items = findItems(body);
    if (items == nullptr) return;
    CMPIPtr<CMPIInstance> instance = xmlToInstance(nullptr, items, false);
    if (!instance) return;
    client.implementationNamespace = referenceNamespace(*instance, "ManagedElement");
    client.interopNamespace = referenceNamespace(*instance, "ConformantStandard");
    if (wsmanDebugOn()) {
        if (client.implementationNamespace) wsmanDebugWrite("Implementation NS = " + *client.implementationNamespace + "\n");
        if (client.interopNamespace) wsmanDebugWrite("Interop NS        = " + *client.interopNamespace + "\n");
    }
    client.fallbackNamespaces.clear();
    client.fallbackAttempted = false;
}


// Records left unread stay open on the system until it expires them: a
// context that is still open after the first record is given back.
void releaseUnread(WsManClient& wsman, const RequestOptions& options, const xmlNode* body) {
    if (findEndOfSequence(body) != nullptr) return;
    const std::string context = enumerationContext(body);
    if (context.empty()) return;
    sendAndRead(wsman, buildReleaseRequest(wsman, kConformsToProfile, options, context));
}

xmlNode* bodyOf(const xmlDoc* reply) {
    xmlNode* body = xml::findChild(xml::rootElement(reply), kSoap, "Body");
    return body != nullptr ? body : xml::rootElement(reply);
}

// Reads the namespaces from the first conformance record of the candidate:
// from the Enumerate reply itself, or from one Pull when the system ignored
// the optimisation and sent only a context.
void readNamespaces(NativeClient& client, const RequestOptions& options, const xmlDoc* enumerateReply,
                    CMPIStatus* status) {
    WsManClient& wsman = *client.wsman;
    const xmlNode* enumerated = bodyOf(enumerateReply);
    if (holdsItems(enumerated) || findEndOfSequence(enumerated) != nullptr) {
        readNamespacesFrom(client, enumerated);
        releaseUnread(wsman, options, enumerated);
        return;
    }
    const std::string context = enumerationContext(enumerated);
    xml::ParseResult pulled = sendAndParse(wsman, buildPullRequest(wsman, kConformsToProfile, options, context));
    const xml::DocPtr reply = std::move(pulled.doc);
    debugDump("Pull reply:\n", reply);
    if (!reply || !replySucceeded(wsman, reply.get())) {
        if (reply) {
            faultToStatus(reply.get(), status);
        } else {
            noReplyStatus(wsman, pulled, status);
        }
        return;
    }
    readNamespacesFrom(client, bodyOf(reply.get()));
    releaseUnread(wsman, options, bodyOf(reply.get()));
}

}  // namespace

void setClientTlsOptions(WsManClient& client, const ConnectionArgs& args) {
    if (args.serverCertFile != nullptr) client.serverCertFile = args.serverCertFile;
    if (args.caCertFile != nullptr) client.caCertFile = args.caCertFile;
    if (args.clientCertFile != nullptr) client.clientCertFile = args.clientCertFile;
    if (args.clientKeyFile != nullptr) client.clientKeyFile = args.clientKeyFile;
    client.verifyPeer = args.verifyPeer != 0;
    client.verifyHost = args.verifyHost != 0;
    client.timeout = args.timeout;
    client.passwordProtected = args.protectedPassword != 0;
    client.certStoreAuth = args.certStoreAuth != 0;
    if (client.certStoreAuth) {
        client.serverCertFile.clear();
        client.certOids.assign(args.oids, args.oids + args.oidCount);
    }
    if (args.certSerial != nullptr && *args.certSerial != '\0') client.certSerial = args.certSerial;
}

int discoverInteropNamespace(NativeClient& client, CMPIStatus* status) {
    static const std::optional<std::string> candidates[] = {std::nullopt, "interop", "root/interop", "/interop",
                                                            "/root/interop"};
    WsManClient& wsman = *client.wsman;
    for (const auto& candidate : candidates) {
        RequestOptions options;
        options.cimNamespace = candidate;
        options.flags = kFlagOptimizeEnumeration;
        options.maxElements = kConformanceBatch;
        xml::ParseResult enumerated = sendAndParse(wsman, buildEnumerateRequest(wsman, kConformsToProfile, options));
        const xml::DocPtr reply = std::move(enumerated.doc);
        debugDump("Enumerate reply:\n", reply);
        if (reply && replySucceeded(wsman, reply.get())) {
            readNamespaces(client, options, reply.get(), status);
            return 0;
        }
        if (!reply) noReplyStatus(wsman, enumerated, status);
        // A refused login fails every candidate the same way: stop at once.
        if (wsman.responseStatus == 401) {
            setConnectStatus(status, CMPI_RC_EXCHANGE_FAILED, "HTTP/HTTPS Error - Unauthorized");
            return -1;
        }
        if (status != nullptr && status->rc == CMPI_RC_EXCHANGE_FAILED) return -1;
    }
    return 0;
}

NativeClientPtr wsmanClientConnect(const ConnectionArgs* args, CMPIStatus* status, bool* retryable) {
    // Waking the system cannot cure what is wrong with the arguments.
    if (retryable != nullptr) *retryable = false;
    if (args == nullptr) {
        setConnectStatus(status, CMPI_RC_ERR_INVALID_PARAMETER);
        return nullptr;
    }
    std::optional<int> port = parsePort(args->port);
    if (!port) {
        setConnectStatus(status, CMPI_RC_INVALID_PORT);
        return nullptr;
    }
    if (retryable != nullptr) *retryable = true;
    NativeClientPtr client(new NativeClient);
    client->ft = std::make_unique<ClientOperationTable>(wsmanOperationTable());
    client->wsman = makeWsManClient(args->host != nullptr ? args->host : "", *port, "/wsman",
                                    args->scheme != nullptr ? args->scheme : "", args->user != nullptr ? args->user : "",
                                    platform::Secret(args->password));
    WsManClient& wsman = *client->wsman;
    if (args->authMethod != nullptr) wsman.authMethod = args->authMethod;
    if (args->proxy != nullptr && *args->proxy != '\0') {
        wsman.proxy = args->proxy;
        wsman.proxyIsCloudRelay = args->cloudRelay != 0;
    }
    if (args->proxyUser != nullptr && *args->proxyUser != '\0' && args->proxyPassword != nullptr &&
        *args->proxyPassword != '\0') {
        wsman.proxyCredentials = platform::Secret(std::string(args->proxyUser) + ":" + args->proxyPassword);
    }
    setClientTlsOptions(wsman, *args);
    startWsManDebugOutput();

    setConnectStatus(status, CMPI_RC_OK);
    if (discoverInteropNamespace(*client, status) == -1) {
        if (retryable != nullptr) *retryable = !wakingCannotHelp(wsman);
        client.reset();
        flushAndForgetWsManDebugFile();
        return nullptr;
    }
    setConnectStatus(status, CMPI_RC_OK);
    return client;
}

int wsmanIdentify(const IdentifyArgs* args, IdentifyInfo* info, CMPIStatus* status, bool* retryable) {
    return wsmanIdentifyConnected(platform::net::OwnedSocket(), args, info, status, retryable);
}

int wsmanIdentifyConnected(platform::net::OwnedSocket connected, const IdentifyArgs* args, IdentifyInfo* info,
                           CMPIStatus* status, bool* retryable) {
    if (retryable != nullptr) *retryable = false;
    if (args == nullptr || args->host.empty()) {
        setConnectStatus(status, CMPI_RC_ERR_INVALID_PARAMETER);
        return -1;
    }
    const ConnectionSettings& settings = args->settings;
    const bool credentials = !settings.user.empty() || !settings.password.empty();
    std::unique_ptr<WsManClient> client =
        makeWsManClient(args->host, args->port, credentials ? "/wsman" : kAnonymousIdentifyPath, settings.scheme,
                        credentials ? settings.user : "", credentials ? settings.password.copy() : platform::Secret());
    if (credentials) client->authMethod = settings.authMethod;
    client->passwordProtected = settings.protectedPassword;
    client->certStoreAuth = settings.certStoreAuth;
    if (settings.certStoreAuth) {
        client->certOids = settings.certOids;
        if (!settings.certSerial.empty()) client->certSerial = settings.certSerial;
    } else {
        client->serverCertFile = settings.serverCertFile;
    }
    client->caCertFile = settings.caCertFile;
    client->clientCertFile = settings.clientCertFile;
    client->clientKeyFile = settings.clientKeyFile;
    client->verifyPeer = client->verifyHost = settings.verifyPeer != 0;
    client->timeout = settings.timeout;
    client->proxy = settings.proxy;
    client->proxyIsCloudRelay = settings.cloudDevice && !settings.proxy.empty();
    if (settings.proxy.empty()) client->connectedSocket = std::move(connected);

    xml::ParseResult identified = sendAndParse(*client, buildIdentifyRequest());
    const xml::DocPtr reply = std::move(identified.doc);
    if (!reply) {
        noReplyStatus(*client, identified, status, StatusTextForm::Identify);
        if (retryable != nullptr) *retryable = !wakingCannotHelp(*client);
        wsman_client_release(std::move(client));
        return -1;
    }
    if (wsmanLogLevel() > 1) std::cout << xml::serialize(reply.get(), true) << std::endl;
    if (!replySucceeded(*client, reply.get())) {
        faultToStatus(reply.get(), status);
        wsman_client_release(std::move(client));
        return -1;
    }
    const xmlNode* root = xml::rootElement(reply.get());
    if (info != nullptr && xml::findSelfOrDescendant(root, kIdentity, "ProtocolVersion") != nullptr) {
        auto text = [&](const char* ns, const char* name) { return xml::nodeText(xml::findSelfOrDescendant(root, ns, name)); };
        info->protocolVersion = text(kIdentity, "ProtocolVersion");
        info->productVendor = text(kIdentity, "ProductVendor");
        info->productVersion = text(kIdentity, "ProductVersion");
        info->dashVersion = text(kDash, "DASHVersion");
        std::size_t slot = 0;
        const xmlNode* profiles = xml::findSelfOrDescendant(root, kIdentity, "SecurityProfiles");
        for (const xmlNode* p = xml::firstElementChild(profiles); p != nullptr && slot < info->securityProfiles.size();
             p = xml::nextElementSibling(p)) {
            info->securityProfiles[slot++] = xml::nodeText(p);
        }
    }
    wsman_client_release(std::move(client));
    setConnectStatus(status, CMPI_RC_OK);
    return 0;
}

}  // namespace pelk

// Text redirection access points and their service.
#include "cim/services/TextRedirection.h"

#include "cim/core/ProtocolEndpointValueMaps.h"
#include "cim/core/SecondaryRead.h"
#include "cim/services/ProtocolEndpoints.h"
#include "cim/services/RedirectionEnable.h"
#include "wsman/PelkError.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace pelk {

namespace {

// The TCP endpoint's interface type that says "see the description".
constexpr std::uint16_t kTextRedirectionOtherIfType = 4111;

// Gives the new holder an object of its own, so replacing or changing the held object on one side
// does not touch the other side's pointer; a null source stays null.
template <class T>
std::unique_ptr<T> copyOf(const std::unique_ptr<T>& source)
{
    return source ? std::make_unique<T>(*source) : nullptr;
}

// Needs a context whose access point is set, since it is dereferenced unchecked. Later endpoints
// of the walk are ignored. The callers list in `properties` what they mean to read from the
// result.
std::optional<CIM_ProtocolEndpoint> firstBoundEndpoint(const TextRedirectionContext& context,
                                                       const std::vector<std::string>& properties)
{
    IClient* client = context.sap->getClient();
    CIMEnumerationCursor cursor = boundProtocolEndpoints(client, *context.sap, properties);
    if (cursor.isEnd()) {
        return std::nullopt;
    }
    return cursor.get<CIM_ProtocolEndpoint>();
}

template <class T>
std::optional<T> firstOfWalk(CIMEnumerationCursor cursor)
{
    if (cursor.isEnd()) {
        return std::nullopt;
    }
    return cursor.get<T>();
}

// Only 0 counts as success; any other result raises with its text and number under the given
// operation name.
void requestOrThrow(CIM_EnabledLogicalElement& element, std::uint16_t state, const std::string& operation)
{
    const std::uint32_t result = element.requestStateChange(state);
    if (result != 0) {
        throw EFunctionReturnedWithFailure(operation, CIM_EnabledLogicalElement::getResultText(result),
                                           static_cast<int>(result));
    }
}

// The first text-redirection service, its capabilities not read.
std::optional<CIM_TextRedirectionService> firstTextRedirectionService(const TextRedirectionContext& context)
{
    CIMEnumerationCursor cursor = CIM_TextRedirectionService::enumerate(context.sap->getClient());
    if (cursor.isEnd()) {
        return std::nullopt;
    }
    return cursor.get<CIM_TextRedirectionService>();
}

// The service that governs the access points, checked to accept `state`
// from one read of its capabilities (listing no state, they accept none).
CIM_TextRedirectionService serviceAccepting(TextRedirectionContext& context, std::uint16_t state,
                                            const std::string& name)
{
    std::optional<CIM_TextRedirectionService> service = firstTextRedirectionService(context);
    if (!service) {
        // This call must not return, because the code below dereferences `service`.
        throwNotSupported(name);
    }
    const std::vector<std::uint16_t> states = service->getRequestedStatesSupported();
    if (std::find(states.begin(), states.end(), state) == states.end()) {
        throwNotSupported(name);
    }
    return *service;
}

}  // namespace

// Enumerates the access points, not the services; those come from firstTextRedirectionService.
CIMEnumerationCursor getTextRedirectionService(IClient* client) { return CIM_TextRedirectionSAP::enumerate(client); }

// Only the access point is filled in. The endpoints and the service stay empty until a later call
// looks them up and keeps them in the context.
TextRedirectionHolder makeTextRedirectionContext(const CIM_TextRedirectionSAP& sap)
{
    auto context = std::make_unique<TextRedirectionContext>();
    context->sap = std::make_unique<CIM_TextRedirectionSAP>(sap);
    return context;
}

// The result is never null: an empty holder gives an empty context. That context has no access
// point, so the functions that dereference `sap` cannot be used on it.
TextRedirectionHolder getTextRedirectionObjects(const TextRedirectionHolder& holder)
{
    auto copy = std::make_unique<TextRedirectionContext>();
    if (!holder) {
        return copy;
    }
    // Members are copied one by one, so a member added to the context must be added here or copies
    // will lack it.
    copy->sap = copyOf(holder->sap);
    copy->tcpEndpoint = copyOf(holder->tcpEndpoint);
    copy->protocolEndpoint = copyOf(holder->protocolEndpoint);
    copy->sshEndpoint = copyOf(holder->sshEndpoint);
    copy->telnetEndpoint = copyOf(holder->telnetEndpoint);
    copy->sharedCredential = copyOf(holder->sharedCredential);
    copy->service = copyOf(holder->service);
    return copy;
}

// A kept TCP endpoint answers without a request. Otherwise two walks are made, from the access
// point to its first protocol endpoint and from there to the first TCP endpoint. No value comes
// back when either walk is empty or the endpoint has no port. An empty walk is not remembered, so
// the next call tries again.
std::optional<std::uint32_t> getTCPProtocolEndpoint(TextRedirectionContext& context)
{
    if (context.tcpEndpoint) {
        return context.tcpEndpoint->snapshot().PortNumber;
    }
    const auto endpoint = firstBoundEndpoint(context, {"PortNumber"});
    if (!endpoint) {
        return std::nullopt;
    }
    IClient* client = context.sap->getClient();
    auto tcp = firstOfWalk<CIM_TCPProtocolEndpoint>(boundTCPProtocolEndpoints(client, *endpoint, {}));
    if (!tcp) {
        return std::nullopt;
    }
    const auto port = tcp->snapshot().PortNumber;
    context.tcpEndpoint = std::make_unique<CIM_TCPProtocolEndpoint>(*tcp);
    return port;
}

std::string getProtocolIFType(TextRedirectionContext& context)
{
    // An endpoint kept by an earlier call, here or in getProtocolDescription, is used again
    // without a walk.
    if (!context.protocolEndpoint) {
        const auto endpoint = firstBoundEndpoint(context, {"ProtocolIFType", "PortNumber"});
        if (!endpoint) {
            throwNotSupported("getProtocolIFType");
        }
        context.protocolEndpoint = std::make_unique<CIM_ProtocolEndpoint>(*endpoint);
    }
    const std::uint16_t type = protocolIFTypeOf(*context.protocolEndpoint);
    // Type 4111 has no telling name of its own, so the endpoint's description is given instead;
    // other types go through the name table.
    if (type == kTextRedirectionOtherIfType) {
        return otherTypeDescriptionOf(*context.protocolEndpoint);
    }
    return protocolIfTypeName(type);
}

std::string getProtocolDescription(TextRedirectionContext& context)
{
    // Walks even when the context already holds an endpoint, because the SSH and Telnet walks
    // below start from this one. The kept endpoint is not replaced and still decides the type.
    const auto endpoint = firstBoundEndpoint(context, {"ProtocolIFType", "OtherTypeDescription"});
    if (!endpoint) {
        throwNotSupported("getProtocolIFType");
    }
    if (!context.protocolEndpoint) {
        context.protocolEndpoint = std::make_unique<CIM_ProtocolEndpoint>(*endpoint);
    }
    // Only type 4111 needs the search below; for another type the endpoint's own description is
    // the answer.
    if (protocolIFTypeOf(*context.protocolEndpoint) != kTextRedirectionOtherIfType) {
        return otherTypeDescriptionOf(*context.protocolEndpoint);
    }
    IClient* client = context.sap->getClient();
    // SSH is tried before Telnet, and a hit returns at once, leaving the Telnet endpoint of the
    // context as it was. When neither walk finds anything, the generic endpoint's description is
    // the fallback.
    if (auto ssh = firstOfWalk<CIM_SSHProtocolEndpoint>(boundSSHProtocolEndpoints(client, *endpoint, {}))) {
        context.sshEndpoint = std::make_unique<CIM_SSHProtocolEndpoint>(*ssh);
        return otherTypeDescriptionOf(*context.sshEndpoint);
    }
    if (auto telnet = firstOfWalk<CIM_TelnetProtocolEndpoint>(boundTelnetProtocolEndpoints(client, *endpoint, {}))) {
        context.telnetEndpoint = std::make_unique<CIM_TelnetProtocolEndpoint>(*telnet);
        return otherTypeDescriptionOf(*context.telnetEndpoint);
    }
    return otherTypeDescriptionOf(*context.protocolEndpoint);
}

// Works on snapshots alone and sends no request. A missing endpoint or TCP snapshot just leaves
// its fields unset; the access point's fields are copied in any case.
TextRedirectionInfo makeTextRedirectionInfo(const CIM_TextRedirectionSAPSnapshot& sap,
                                            const std::optional<CIM_ProtocolEndpointSnapshot>& endpoint,
                                            const std::optional<CIM_TCPProtocolEndpointSnapshot>& tcp)
{
    TextRedirectionInfo info;
    static_cast<CIM_TextRedirectionSAPSnapshot&>(info) = sap;
    if (tcp) {
        info.PortNumber = tcp->PortNumber;
    }
    if (endpoint && endpoint->ProtocolIFType) {
        // For 4111 the description becomes the protocol type and is not written a second time to
        // OtherTypeDescription. For other types the type's text and the description go to separate
        // fields.
        if (*endpoint->ProtocolIFType == kTextRedirectionOtherIfType) {
            info.ProtocolType = endpoint->OtherTypeDescription;
        } else {
            info.ProtocolType = endpoint->ProtocolIFTypeText;
            info.OtherTypeDescription = endpoint->OtherTypeDescription;
        }
    }
    return info;
}

// One walk supplies both the protocol and the port, where getTCPProtocolEndpoint needs two. The
// endpoint is not kept in the context. Without one, the record still carries the access point's
// own fields.
TextRedirectionInfo readEndpointProtocol(TextRedirectionContext& context)
{
    const auto endpoint = firstBoundEndpoint(context, {"ProtocolIFType", "OtherTypeDescription", "PortNumber"});
    if (!endpoint) {
        return makeTextRedirectionInfo(context.sap->snapshot(), std::nullopt, std::nullopt);
    }
    // The walk asked for PortNumber too: the same instance read as a TCP endpoint.
    const CIM_TCPProtocolEndpoint tcp(endpoint->instance());
    return makeTextRedirectionInfo(context.sap->snapshot(), endpoint->snapshot(), tcp.snapshot());
}

std::optional<std::vector<TextRedirectionInfo>> collectTextRedirectionInfo(IClient* client)
{
    return collectClassRecords<CIM_TextRedirectionSAP>(client, [](const CIMEnumerationCursor& cursor) {
        // A fresh context for each access point keeps one's endpoint from being reported for the
        // next.
        TextRedirectionContext context;
        context.sap = std::make_unique<CIM_TextRedirectionSAP>(getTextRedirectionSAP(cursor));
        return readEndpointProtocol(context);
    });
}

std::optional<CIM_TextRedirectionService> findTextRedirectionService(TextRedirectionContext& context)
{
    std::optional<CIM_TextRedirectionService> service = firstTextRedirectionService(context);
    // A service that does not list its requested states is treated like no service at all. No
    // particular state is checked here, unlike in serviceAccepting.
    if (!service || !service->hasRequestedStatesSupported()) {
        return std::nullopt;
    }
    return service;
}

// `modes` is replaced only when the service lists at least one text. The result speaks of `modes`
// after the call, so entries the caller passed in also give true.
bool getTextRedirectionServiceModes(TextRedirectionContext& context, std::vector<std::string>& modes)
{
    if (auto service = firstTextRedirectionService(context)) {
        if (std::vector<std::string> texts = service->getRequestedStatesSupportedText(); !texts.empty()) {
            modes = std::move(texts);
        }
    }
    return !modes.empty();
}

void activateTextRedirection(TextRedirectionContext& context)
{
    CIM_TextRedirectionService service = serviceAccepting(context, 2, "activate");
    // Stored before enabling starts, so the context still knows the service if enabling raises.
    context.service = std::make_unique<CIM_TextRedirectionService>(service);
    enableInterruptibly(service, *context.sap, "CIM_TextRedirectionService::activate",
                        "CIM_TextRedirectionSAP::activate", "Text Redirection service",
                        "Text Redirection access point");
}

void disableTextRedirection(TextRedirectionContext& context)
{
    // A service already in the context, from activation or prepareTextDisable, is used without
    // another enumeration or capability check.
    CIM_TextRedirectionService service =
        context.service ? *context.service : serviceAccepting(context, 3, "disable");
    // The access point goes first. If its request fails, the exception leaves the service unasked
    // and still in its former state.
    requestOrThrow(*context.sap, 3, "CIM_TextRedirectionSAP::disable");
    requestOrThrow(service, 3, "CIM_TextRedirectionService::disable");
}

// Does the lookup and the check for state 3 ahead of time, so a missing or unwilling service
// raises here before anything has been changed. disableTextRedirection then goes straight to its
// two state requests. Calling it again does nothing once a service is kept.
void prepareTextDisable(TextRedirectionContext& context)
{
    if (!context.service) {
        context.service = std::make_unique<CIM_TextRedirectionService>(serviceAccepting(context, 3, "disable"));
    }
}

}  // namespace pelk

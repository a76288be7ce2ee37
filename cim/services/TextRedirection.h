// Text redirection on the managed system: the access points a text console
// is reached through, the endpoint (port and protocol) each one is bound to,
// the service that enables and disables them, and the record shown for one.
#pragma once

#include "cim/core/classes/CIM_ProtocolEndpoint.h"
#include "cim/core/classes/CIM_SharedCredential.h"
#include "cim/core/classes/CIM_TCPProtocolEndpoint.h"
#include "cim/services/classes/CIM_SSHProtocolEndpoint.h"
#include "cim/services/classes/CIM_TelnetProtocolEndpoint.h"
#include "cim/services/classes/CIM_TextRedirectionSAP.h"
#include "cim/services/classes/CIM_TextRedirectionService.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

// The objects a text-redirection command carries for its access point. The
// endpoint fields are caches that the lookups below fill.
struct TextRedirectionContext {
    std::unique_ptr<CIM_TextRedirectionSAP> sap;
    std::unique_ptr<CIM_TCPProtocolEndpoint> tcpEndpoint;
    std::unique_ptr<CIM_ProtocolEndpoint> protocolEndpoint;
    std::unique_ptr<CIM_SSHProtocolEndpoint> sshEndpoint;
    std::unique_ptr<CIM_TelnetProtocolEndpoint> telnetEndpoint;
    std::unique_ptr<CIM_SharedCredential> sharedCredential;
    // The service a change of this start found (the activate's, or the one
    // found before a session for its closing disable): the disable sends
    // there, with no read first.
    std::unique_ptr<CIM_TextRedirectionService> service;
};
using TextRedirectionHolder = std::unique_ptr<TextRedirectionContext>;

// Everything shown for one access point: its snapshot and what its bound
// endpoint adds.
struct TextRedirectionInfo : CIM_TextRedirectionSAPSnapshot {
    std::optional<std::uint32_t> PortNumber;
    std::optional<std::string> ProtocolType;
    std::optional<std::string> OtherTypeDescription;
};

// Every access point of the connection's namespace.
CIMEnumerationCursor getTextRedirectionService(IClient* client);

// A context around a copy of `sap`.
TextRedirectionHolder makeTextRedirectionContext(const CIM_TextRedirectionSAP& sap);
// A deep copy; an empty holder gives a context with every field empty.
TextRedirectionHolder getTextRedirectionObjects(const TextRedirectionHolder& holder);

// The port of the TCP endpoint bound to the access point's endpoint.
std::optional<std::uint32_t> getTCPProtocolEndpoint(TextRedirectionContext& context);
// The protocol name of the bound endpoint; EFunctionNotSupported
// "getProtocolIFType" when none is bound.
std::string getProtocolIFType(TextRedirectionContext& context);
// The description of the bound endpoint (of its SSH or Telnet endpoint for
// a TCP endpoint); the same exception when none is bound.
std::string getProtocolDescription(TextRedirectionContext& context);

TextRedirectionInfo makeTextRedirectionInfo(const CIM_TextRedirectionSAPSnapshot& sap,
                                            const std::optional<CIM_ProtocolEndpointSnapshot>& endpoint,
                                            const std::optional<CIM_TCPProtocolEndpointSnapshot>& tcp);
// The record of the context's access point.
TextRedirectionInfo readEndpointProtocol(TextRedirectionContext& context);
// The records of every access point; nothing (not an empty list) when the
// enumeration failed.
std::optional<std::vector<TextRedirectionInfo>> collectTextRedirectionInfo(IClient* client);

// The first text-redirection service when it lists a request state.
std::optional<CIM_TextRedirectionService> findTextRedirectionService(TextRedirectionContext& context);
// The service's requested states as texts, from one read of its
// capabilities; `modes` is left alone without a service or without states.
// True when `modes` holds any, which is when findTextRedirectionService
// would find the service: a caller needs not ask both.
bool getTextRedirectionServiceModes(TextRedirectionContext& context, std::vector<std::string>& modes);

// Enables the service, then the access point; throws on failure. An access
// point that refuses leaves the service as it was (enableServiceThenAccessPoint).
void activateTextRedirection(TextRedirectionContext& context);
// Disables the access point, then the service: the one the context holds
// (no read), else the first listed that accepts Disabled.
void disableTextRedirection(TextRedirectionContext& context);
// Finds the service that disableTextRedirection will switch off, before a
// session: what follows the session then sends its disables without a read,
// which could fail and leave the redirection on. Reads; throws as they do.
void prepareTextDisable(TextRedirectionContext& context);

}  // namespace pelk

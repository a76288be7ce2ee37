// Builds the SOAP 1.2 envelopes of WS-Management requests: the addressing
// header (Action, To, ResourceURI, MessageID, ReplyTo, MaxEnvelopeSize,
// OperationTimeout, SelectorSet) and the body of each operation.
#pragma once

#include "wsman/soap/RequestOptions.h"
#include "wsman/soap/WsManClient.h"
#include "wsman/soap/XmlNode.h"

#include <string>
#include <string_view>

namespace pelk {

// The largest reply we accept, announced in every request.
inline constexpr unsigned kMaxEnvelopeSize = 512000;

// A fresh "uuid:" message identifier (random, version 4).
std::string newMessageId();

// The endpoint of a client: "scheme://host:port/path".
std::string clientEndpoint(const WsManClient& client);

// The s:Body of a request built here.
xmlNode* requestBody(const xmlDoc* request);
// The namespace of an element in scope of `node`, declared on the envelope
// when missing.
xmlNs* envelopeNamespace(xmlNode* node, const char* uri, const char* prefix);

// An envelope with the full addressing header and an empty body. Null only
// when memory runs out.
xml::DocPtr buildRequest(const WsManClient& client, std::string_view action, std::string_view resourceUri,
                         const RequestOptions& options);

// WS-Transfer.
xml::DocPtr buildGetRequest(const WsManClient& client, std::string_view resourceUri, const RequestOptions& options);
xml::DocPtr buildDeleteRequest(const WsManClient& client, std::string_view resourceUri,
                               const RequestOptions& options);
// `content` (an element of any document) is copied into the body.
xml::DocPtr buildPutRequest(const WsManClient& client, std::string_view resourceUri, const RequestOptions& options,
                            const xmlNode* content);
xml::DocPtr buildCreateRequest(const WsManClient& client, std::string_view resourceUri,
                               const RequestOptions& options, const xmlNode* content);

// A custom action (a CIM method): the body holds `inputName` in the resource
// URI's namespace with one child per property value (XML values embedded
// as their element, several values of a name as repeated elements). An
// empty `inputName` leaves the body empty.
xml::DocPtr buildCustomActionRequest(const WsManClient& client, std::string_view resourceUri,
                                     const RequestOptions& options, std::string_view action,
                                     std::string_view inputName);

// WS-Enumeration. Enumerate carries the filter, the enumeration mode and,
// when optimised, OptimizeEnumeration and MaxElements; Pull carries
// wsen:MaxElements when a maximum is set.
xml::DocPtr buildEnumerateRequest(const WsManClient& client, std::string_view resourceUri,
                                  const RequestOptions& options);
xml::DocPtr buildPullRequest(const WsManClient& client, std::string_view resourceUri, const RequestOptions& options,
                             std::string_view context);
xml::DocPtr buildReleaseRequest(const WsManClient& client, std::string_view resourceUri,
                                const RequestOptions& options, std::string_view context);

// WS-Eventing.
xml::DocPtr buildSubscribeRequest(const WsManClient& client, std::string_view resourceUri,
                                  const RequestOptions& options);
xml::DocPtr buildRenewRequest(const WsManClient& client, std::string_view resourceUri,
                              const RequestOptions& options);
xml::DocPtr buildUnsubscribeRequest(const WsManClient& client, std::string_view resourceUri,
                                    const RequestOptions& options);

// WS-Management Identify: an empty header and wsmid:Identify.
xml::DocPtr buildIdentifyRequest();

// "PT%fS" of a number of seconds.
std::string durationText(double seconds);

}  // namespace pelk

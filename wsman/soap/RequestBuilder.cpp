// Envelopes of WS-Management requests on libxml2.
#include "wsman/soap/RequestBuilder.h"

#include "wsman/soap/WsManNamespaces.h"

#include <libxml/tree.h>

#include <cstdio>
#include <random>

namespace pelk {

namespace {

// Only relabels the bytes for libxml2, which expects UTF-8; nothing is converted, so the text must
// already be UTF-8.
const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// The attribute is bound to the envelope's own soap namespace, because a plain unprefixed
// mustUnderstand would not be the SOAP attribute.
void setMustUnderstand(xmlNode* node, xmlNs* soap)
{
    xmlNewNsProp(node, soap, X("mustUnderstand"), X("true"));
}

xmlNode* addText(xmlNode* parent, xmlNs* ns, const char* name, const std::string& text)
{
    return xml::addElement(parent, ns, name, text.c_str());
}

// Sends an XML value as its root element; a value that does not parse is
// sent as text, so nothing the caller gave is lost.
void addValueContent(xmlNode* element, const RequestValue& value)
{
    // The element was already added by the caller, so a value without text leaves it empty rather
    // than absent.
    if (!value.text) {
        return;
    }
    if (value.isXml) {
        xml::DocPtr doc = xml::parseDocument(*value.text);
        if (doc) {
            // The parsed document is freed at the end of this block, so its root has to be copied
            // into the request rather than linked.
            xml::appendCopy(element, xml::rootElement(doc.get()));
            return;
        }
    }
    // Adds raw text: characters such as an ampersand are escaped when the document is written, so
    // the value must not be escaped beforehand.
    xmlNodeAddContent(element, X(value.text->c_str()));
}

// Writes the table's selectors in their order, then the CIM namespace as one more selector. With
// neither present no SelectorSet is written at all, rather than an empty one.
void addSelectorSet(xmlNode* header, xmlNs* wsman, const RequestOptions& options)
{
    if (options.selectors.empty() && !options.cimNamespace) {
        return;
    }
    xmlNode* set = xml::addElement(header, wsman, "SelectorSet");
    for (const auto& [name, value] : options.selectors.entries()) {
        xmlNode* selector = xml::addElement(set, wsman, "Selector");
        xmlNewProp(selector, X("Name"), X(name.c_str()));
        addValueContent(selector, value);
    }
    // Added without looking in the table for the same name. setNamespaceOption fills this option
    // only when the path has no such key, which keeps the selector from being written twice for
    // one path.
    if (options.cimNamespace) {
        xmlNode* selector = addText(set, wsman, "Selector", *options.cimNamespace);
        xmlNewProp(selector, X("Name"), X("__cimnamespace"));
    }
}

// Starts every request: Header first, then Body, both in the envelope's namespace. The two output
// pointers are set only when a document is returned, and they point into it, so they are valid
// only as long as it lives.
xml::DocPtr newEnvelope(xmlNode** header, xmlNode** body)
{
    xml::DocPtr doc = xml::newDocument();
    if (!doc) {
        return nullptr;
    }
    xmlNode* envelope = xml::setRootElement(doc.get(), wsns::kSoap, wsns::kSoapPrefix, "Envelope");
    xmlNs* soap = envelope->ns;
    *header = xml::addElement(envelope, soap, "Header");
    *body = xml::addElement(envelope, soap, "Body");
    return doc;
}

// Relies on newEnvelope having put the root in the soap namespace; the result belongs to the
// document.
xmlNs* soapNs(const xmlDoc* doc) { return xml::rootElement(doc)->ns; }

// Adds the operation's element under Body, with its namespace declared on the envelope if needed.
// Callers reuse the returned element's ns for children of the same namespace.
xmlNode* addBodyElement(xmlDoc* doc, const char* uri, const char* prefix, const char* name)
{
    xmlNode* body = requestBody(doc);
    return xml::addElement(body, envelopeNamespace(body, uri, prefix), name);
}

// Two namespaces are involved: the holder takes the caller's, such as eventing for EndTo, while
// the Address inside it is in the addressing namespace.
void addEprAddress(xmlNode* parent, xmlNs* ns, const char* name, const std::string& address)
{
    xmlNode* holder = xml::addElement(parent, ns, name);
    addText(holder, envelopeNamespace(holder, wsns::kAddressing, wsns::kAddressingPrefix), "Address", address);
}

void addAssociationFilter(xmlNode* filter, const AssociationFilter& association)
{
    xmlNs* binding = envelopeNamespace(filter, wsns::kCimBinding, wsns::kCimBindingPrefix);
    xmlNode* holder = xml::addElement(filter, binding,
                                      association.associationInstances ? "AssociationInstances"
                                                                       : "AssociatedInstances");
    xmlNode* object = xml::addElement(holder, binding, "Object");
    xml::DocPtr epr = xml::parseDocument(association.objectEpr);
    // A reference that does not parse leaves Object empty, and the remaining parts of the filter
    // are still written.
    if (epr) {
        // The Object element is the endpoint reference: it takes its children.
        for (xmlNode* part = xml::firstElementChild(xml::rootElement(epr.get())); part != nullptr;
             part = xml::nextElementSibling(part)) {
            xml::appendCopy(object, part);
        }
    }
    // The order of this table is the order of the elements sent. It holds pointers to the
    // optionals, so no string is copied.
    const std::pair<const char*, const std::optional<std::string>*> parts[] = {
        {"AssociationClassName", &association.associationClassName},
        {"Role", &association.role},
        {"ResultClassName", &association.resultClassName},
        {"ResultRole", &association.resultRole},
    };
    for (const auto& [name, value] : parts) {
        // Tests presence, not content: a given but empty string still writes an empty element.
        if (*value) {
            addText(holder, binding, name, **value);
        }
    }
}

void addFilter(xmlNode* parent, const RequestFilter& filter)
{
    xmlNs* wsman = envelopeNamespace(parent, wsns::kWsman, wsns::kWsmanPrefix);
    xmlNode* element = xml::addElement(parent, wsman, "Filter");
    xmlNewProp(element, X("Dialect"), X(filter.dialect.c_str()));
    // An association takes the place of the query; returning here keeps query text from being
    // appended after the association elements.
    if (filter.association) {
        addAssociationFilter(element, *filter.association);
        return;
    }
    xmlNodeAddContent(element, X(filter.query.c_str()));
}

// Picks one mode even when both flags are set, the object form being tested first. Flags 0xC give
// "EnumerateObjectAndEPR"; 0x6 has no 0x8 bit but has 0x4, so it gives "EnumerateEPR". Null tells
// the caller to write no EnumerationMode element.
const char* enumerationMode(unsigned flags)
{
    if ((flags & kFlagEnumerateObjectAndEpr) != 0) {
        return "EnumerateObjectAndEPR";
    }
    if ((flags & kFlagEnumerateEpr) != 0) {
        return "EnumerateEPR";
    }
    return nullptr;
}

// A duration the caller wrote as plain seconds becomes "PT%fS"; any other
// text is sent as given.
std::string expiryText(const std::string& text)
{
    // Only digits and dots count as plain seconds, so a sign, a space or a letter leaves the text
    // alone. "60" becomes "PT60.000000S", while "PT1H" passes through unchanged.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) {
        return text;
    }
    try {
        return durationText(std::stod(text));
    } catch (const std::exception&) {
        return text;
    }
}

// Uses the same test for plain seconds as expiryText. "0" and "0.0" are zero, but "PT0S" is not,
// because its letters make it a ready duration; text that cannot be read as a number is not zero
// either.
bool isZeroSeconds(const std::string& text)
{
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) {
        return false;
    }
    try {
        return std::stod(text) == 0;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::string newMessageId()
{
    // One generator per thread, seeded on that thread's first call, so concurrent callers need no
    // lock.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<unsigned> nibble(0, 15);
    static const char* digits = "0123456789abcdef";
    std::string id = "uuid:";
    for (int i = 0; i < 32; ++i) {
        // A dash goes in before digits 8, 12, 16 and 20, which gives the usual 8-4-4-4-12 grouping
        // of a UUID.
        if (i == 8 || i == 12 || i == 16 || i == 20) {
            id += '-';
        }
        unsigned value = nibble(generator);
        // Digit 12 carries the UUID version, so the drawn value is replaced by 4.
        if (i == 12) {
            value = 4;
        } else if (i == 16) {
            // The top two bits of digit 16 must be 10, the UUID variant, and the low two stay
            // random. A drawn 13 becomes 8 | 1 = 9, so the digit is one of 8, 9, a or b.
            value = 8 | (value & 3);
        }
        id += digits[value];
    }
    return id;
}

std::string clientEndpoint(const WsManClient& client)
{
    // A full endpoint wins and is used exactly as given; scheme, host, port and path are then
    // ignored.
    if (!client.endpoint.empty()) {
        return client.endpoint;
    }
    std::string path = client.path;
    // The path needs one leading slash to follow the port: "wsman" becomes "/wsman" and an empty
    // path becomes "/".
    if (path.empty() || path.front() != '/') {
        path.insert(path.begin(), '/');
    }
    return client.scheme + "://" + client.hostName + ":" + std::to_string(client.port) + path;
}

std::string durationText(double seconds)
{
    char text[64];
    // %f writes six decimals, so 1.5 gives "PT1.500000S" and 60 gives "PT60.000000S".
    std::snprintf(text, sizeof text, "PT%fS", seconds);
    return text;
}

// Finds the body by namespace and name, so callers of buildRequest need not keep its pointer. The
// node belongs to the document and must not be freed on its own.
xmlNode* requestBody(const xmlDoc* request)
{
    return xml::findChild(xml::rootElement(request), wsns::kSoap, "Body");
}

// Looks from the node up through its ancestors and accepts a declaration of the URI under whatever
// prefix it has. A missing one goes on the root, so later elements anywhere in the envelope find
// it again. Two different URIs must not ask for the same prefix, since xmlNewNs returns null for a
// prefix the root already declares.
xmlNs* envelopeNamespace(xmlNode* node, const char* uri, const char* prefix)
{
    if (xmlNs* found = xmlSearchNsByHref(node->doc, node, X(uri))) {
        return found;
    }
    return xmlNewNs(xml::rootElement(node->doc), X(uri), X(prefix));
}

// Common first step of each operation except Identify. It fills the header from the client and the
// options and leaves Body empty for the caller to complete. Properties, filter and eventing
// options are not read here; the operation's own builder handles those it needs.
xml::DocPtr buildRequest(const WsManClient& client, std::string_view action, std::string_view resourceUri,
                         const RequestOptions& options)
{
    xmlNode* header = nullptr;
    xmlNode* body = nullptr;
    xml::DocPtr doc = newEnvelope(&header, &body);
    if (!doc) {
        return nullptr;
    }
    xmlNs* soap = soapNs(doc.get());
    xmlNs* wsa = envelopeNamespace(header, wsns::kAddressing, wsns::kAddressingPrefix);
    xmlNs* wsman = envelopeNamespace(header, wsns::kWsman, wsns::kWsmanPrefix);

    // The views are copied into strings because a string_view need not end in a zero byte, which
    // libxml2 relies on.
    setMustUnderstand(addText(header, wsa, "Action", std::string(action)), soap);
    setMustUnderstand(addText(header, wsa, "To", clientEndpoint(client)), soap);
    setMustUnderstand(addText(header, wsman, "ResourceURI", std::string(resourceUri)), soap);
    // Drawn on each call, so building the same request twice gives two different identifiers.
    setMustUnderstand(addText(header, wsa, "MessageID", newMessageId()), soap);
    xmlNode* replyTo = xml::addElement(header, wsa, "ReplyTo");
    // The anonymous address asks for the reply on the same connection.
    addText(replyTo, wsa, "Address", wsns::kAnonymousAddress);
    setMustUnderstand(addText(header, wsman, "MaxEnvelopeSize", std::to_string(kMaxEnvelopeSize)), soap);
    // Zero or a negative timeout leaves the element out; otherwise the value is in seconds.
    if (client.timeout > 0) {
        addText(header, wsman, "OperationTimeout", durationText(client.timeout));
    }
    addSelectorSet(header, wsman, options);
    return doc;
}

// The target is named completely by the ResourceURI and selectors in the header, so the body stays
// empty.
xml::DocPtr buildGetRequest(const WsManClient& client, std::string_view resourceUri, const RequestOptions& options)
{
    return buildRequest(client, wsns::kActionGet, resourceUri, options);
}

xml::DocPtr buildDeleteRequest(const WsManClient& client, std::string_view resourceUri,
                               const RequestOptions& options)
{
    return buildRequest(client, wsns::kActionDelete, resourceUri, options);
}

// Null content gives a request with an empty body, not a failure; a null result means the envelope
// itself could not be made. The caller keeps its content node.
xml::DocPtr buildPutRequest(const WsManClient& client, std::string_view resourceUri, const RequestOptions& options,
                            const xmlNode* content)
{
    xml::DocPtr doc = buildRequest(client, wsns::kActionPut, resourceUri, options);
    if (doc && content != nullptr) {
        xml::appendCopy(requestBody(doc.get()), content);
    }
    return doc;
}

// Differs from buildPutRequest only in the action.
xml::DocPtr buildCreateRequest(const WsManClient& client, std::string_view resourceUri,
                               const RequestOptions& options, const xmlNode* content)
{
    xml::DocPtr doc = buildRequest(client, wsns::kActionCreate, resourceUri, options);
    if (doc && content != nullptr) {
        xml::appendCopy(requestBody(doc.get()), content);
    }
    return doc;
}

xml::DocPtr buildCustomActionRequest(const WsManClient& client, std::string_view resourceUri,
                                     const RequestOptions& options, std::string_view action,
                                     std::string_view inputName)
{
    xml::DocPtr doc = buildRequest(client, action, resourceUri, options);
    // Covers two cases: a null document is handed on as null, and an empty input name returns the
    // finished envelope.
    if (!doc || inputName.empty()) {
        return doc;
    }
    const std::string uri(resourceUri);
    // Both strings are null-terminated copies of the views; libxml2 makes its own copies, so they
    // may go away after the call.
    xmlNode* input = addBodyElement(doc.get(), uri.c_str(), "p", std::string(inputName).c_str());
    // The outer loop follows the order in which names were first added, the inner one the values
    // of a name. A name with two values gives two sibling elements, and a value without text gives
    // an empty one.
    for (const auto& [name, values] : options.properties.entries()) {
        for (const RequestValue& value : values) {
            addValueContent(xml::addElement(input, input->ns, name.c_str()), value);
        }
    }
    return doc;
}

xml::DocPtr buildEnumerateRequest(const WsManClient& client, std::string_view resourceUri,
                                  const RequestOptions& options)
{
    xml::DocPtr doc = buildRequest(client, wsns::kActionEnumerate, resourceUri, options);
    if (!doc) {
        return nullptr;
    }
    // Children are written in a fixed order: Filter, EnumerationMode, OptimizeEnumeration,
    // MaxElements.
    xmlNode* enumerate = addBodyElement(doc.get(), wsns::kEnumeration, wsns::kEnumerationPrefix, "Enumerate");
    xmlNs* wsman = envelopeNamespace(enumerate, wsns::kWsman, wsns::kWsmanPrefix);
    if (options.filter) {
        addFilter(enumerate, *options.filter);
    }
    if (const char* mode = enumerationMode(options.flags)) {
        xml::addElement(enumerate, wsman, "EnumerationMode", mode);
    }
    if ((options.flags & kFlagOptimizeEnumeration) != 0) {
        xml::addElement(enumerate, wsman, "OptimizeEnumeration");
        // The maximum matters here only when optimised, since only then may the first reply carry
        // items. Otherwise it is sent with Pull, where the element is in the enumeration namespace
        // instead of the wsman one.
        if (options.maxElements > 0) {
            addText(enumerate, wsman, "MaxElements", std::to_string(options.maxElements));
        }
    }
    return doc;
}

xml::DocPtr buildPullRequest(const WsManClient& client, std::string_view resourceUri, const RequestOptions& options,
                             std::string_view context)
{
    xml::DocPtr doc = buildRequest(client, wsns::kActionPull, resourceUri, options);
    if (!doc) {
        return nullptr;
    }
    xmlNode* pull = addBodyElement(doc.get(), wsns::kEnumeration, wsns::kEnumerationPrefix, "Pull");
    // The context is passed on untouched; it is the server's own token for its place in the
    // enumeration.
    addText(pull, pull->ns, "EnumerationContext", std::string(context));
    if (options.maxElements > 0) {
        addText(pull, pull->ns, "MaxElements", std::to_string(options.maxElements));
    }
    return doc;
}

xml::DocPtr buildReleaseRequest(const WsManClient& client, std::string_view resourceUri,
                                const RequestOptions& options, std::string_view context)
{
    xml::DocPtr doc = buildRequest(client, wsns::kActionRelease, resourceUri, options);
    if (!doc) {
        return nullptr;
    }
    // Ends an enumeration before all items are pulled, so it needs the context but no maximum.
    xmlNode* release = addBodyElement(doc.get(), wsns::kEnumeration, wsns::kEnumerationPrefix, "Release");
    addText(release, release->ns, "EnumerationContext", std::string(context));
    return doc;
}

// Builds Subscribe in the order EndTo, Delivery, SendBookmarks, Expires, Filter. How events are
// delivered goes inside Delivery; what is subscribed to and for how long goes directly under
// Subscribe.
xml::DocPtr buildSubscribeRequest(const WsManClient& client, std::string_view resourceUri,
                                  const RequestOptions& options)
{
    xml::DocPtr doc = buildRequest(client, wsns::kActionSubscribe, resourceUri, options);
    if (!doc) {
        return nullptr;
    }
    xmlNode* subscribe = addBodyElement(doc.get(), wsns::kEventing, wsns::kEventingPrefix, "Subscribe");
    xmlNs* wse = subscribe->ns;
    xmlNs* wsman = envelopeNamespace(subscribe, wsns::kWsman, wsns::kWsmanPrefix);
    if (options.endTo) {
        addEprAddress(subscribe, wse, "EndTo", *options.endTo);
    }
    xmlNode* delivery = xml::addElement(subscribe, wse, "Delivery");
    // Guards the index into kDeliveryModes, which is used for 0 to 3 only; a mode outside that
    // range writes an empty Mode attribute.
    const bool knownMode = options.deliveryMode >= 0 && options.deliveryMode <= 3;
    xmlNewProp(delivery, X("Mode"), X(knownMode ? wsns::kDeliveryModes[options.deliveryMode] : ""));
    if (options.deliveryUri) {
        addEprAddress(delivery, wse, "NotifyTo", *options.deliveryUri);
    }
    // Text takes precedence over the number and is sent unchanged: unlike Expires, plain seconds
    // are not turned into a duration here.
    if (options.heartbeatText) {
        addText(delivery, wsman, "Heartbeats", *options.heartbeatText);
    } else if (options.heartbeatInterval != 0) {
        addText(delivery, wsman, "Heartbeats", durationText(options.heartbeatInterval));
    }
    if (options.connectionRetries != 0) {
        xmlNode* retry = addText(delivery, wsman, "ConnectionRetry", std::to_string(options.connectionRetries));
        xmlNewProp(retry, X("Total"), X("Count"));
    }
    if (options.contentEncoding) {
        addText(delivery, wsman, "ContentEncoding", *options.contentEncoding);
    }
    if (options.locale) {
        xmlNode* locale = xml::addElement(delivery, wsman, "Locale");
        // The language goes into the xml:lang attribute; the Locale element itself has no content.
        xmlNodeSetLang(locale, X(options.locale->c_str()));
    }
    if (options.sendBookmarks) {
        xml::addElement(subscribe, wsman, "SendBookmarks");
    }
    // Once text is present the numeric field is not consulted, even if nothing is written: text
    // "0" with expires 3600 sends no Expires element.
    if (options.expiresText) {
        // Plain seconds, as the subscribe commands take them, go out as a
        // duration; 0 seconds asks for no expiry at all.
        if (!isZeroSeconds(*options.expiresText)) {
            addText(subscribe, wse, "Expires", expiryText(*options.expiresText));
        }
    } else if (options.expires != 0) {
        addText(subscribe, wse, "Expires", durationText(options.expires));
    }
    if (options.filter) {
        addFilter(subscribe, *options.filter);
    }
    return doc;
}

xml::DocPtr buildRenewRequest(const WsManClient& client, std::string_view resourceUri,
                              const RequestOptions& options)
{
    xml::DocPtr doc = buildRequest(client, wsns::kActionRenew, resourceUri, options);
    if (!doc) {
        return nullptr;
    }
    xmlNode* renew = addBodyElement(doc.get(), wsns::kEventing, wsns::kEventingPrefix, "Renew");
    // Text again wins over the number, so "3600" goes out as "PT3600.000000S". With neither set,
    // Renew is sent empty. The body does not name the subscription; that has to come from the
    // resource URI and selectors in the header.
    if (options.expiresText) {
        addText(renew, renew->ns, "Expires", expiryText(*options.expiresText));
    } else if (options.expires != 0) {
        addText(renew, renew->ns, "Expires", durationText(options.expires));
    }
    return doc;
}

xml::DocPtr buildUnsubscribeRequest(const WsManClient& client, std::string_view resourceUri,
                                    const RequestOptions& options)
{
    xml::DocPtr doc = buildRequest(client, wsns::kActionUnsubscribe, resourceUri, options);
    if (doc) {
        // As with Renew, the header alone says which subscription is meant.
        addBodyElement(doc.get(), wsns::kEventing, wsns::kEventingPrefix, "Unsubscribe");
    }
    return doc;
}

// Goes straight to newEnvelope instead of buildRequest, so it needs no client and has no Action,
// MessageID or other header elements.
xml::DocPtr buildIdentifyRequest()
{
    xmlNode* header = nullptr;
    xmlNode* body = nullptr;
    xml::DocPtr doc = newEnvelope(&header, &body);
    if (doc) {
        xml::addElement(body, envelopeNamespace(body, wsns::kIdentity, wsns::kIdentityPrefix), "Identify");
    }
    return doc;
}

}  // namespace pelk

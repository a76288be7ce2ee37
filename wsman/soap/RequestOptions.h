// The options of one WS-Management request: enumeration flags, CIM
// namespace, selectors, properties with several values per name, maximum
// elements, eventing fields and filters. One record per exchange.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelk {

// Enumeration flags.
inline constexpr unsigned kFlagOptimizeEnumeration = 0x2;
inline constexpr unsigned kFlagEnumerateEpr = 0x4;
inline constexpr unsigned kFlagEnumerateObjectAndEpr = 0x8;

// A selector or property value: text, or a serialised XML document (an
// endpoint reference or an embedded instance) that is sent as its element.
// A value without text is sent as an empty (or nil) element.
struct RequestValue {
    std::optional<std::string> text;
    bool isXml = false;
};

// Selectors in the order added; a name is held once.
class SelectorTable {
public:
    // Adds the selector unless one of that name exists; returns whether added.
    bool add(std::string name, RequestValue value);
    const std::vector<std::pair<std::string, RequestValue>>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }

private:
    std::vector<std::pair<std::string, RequestValue>> entries_;
};

// Properties in the order their names were first added; each name holds its
// values in the order added.
class PropertyTable {
public:
    void add(const std::string& name, RequestValue value);
    const std::vector<std::pair<std::string, std::vector<RequestValue>>>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }

private:
    std::vector<RequestValue>& slot(const std::string& name);

    std::vector<std::pair<std::string, std::vector<RequestValue>>> entries_;
};

// The filter of the association dialect: the source object and the
// optional constraints, each sent only when given.
struct AssociationFilter {
    bool associationInstances = false;  // references; else associated instances
    std::string objectEpr;              // serialised wsa:EndpointReference of the source
    std::optional<std::string> associationClassName;
    std::optional<std::string> role;
    std::optional<std::string> resultClassName;
    std::optional<std::string> resultRole;
};

struct RequestFilter {
    std::string dialect;
    std::string query;  // unused with an association filter
    std::optional<AssociationFilter> association;
};

struct RequestOptions {
    unsigned flags = 0;
    std::optional<std::string> cimNamespace;  // the "__cimnamespace" selector
    SelectorTable selectors;
    PropertyTable properties;
    unsigned maxElements = 0;  // 0: none
    // Once a reply was too large for the envelope (askFewerItems): the count
    // first asked for, and the smallest count a reply was refused at. Later
    // replies that leave room ask for more again, towards the first count
    // and below the refused one (askMoreItems).
    unsigned firstMaxElements = 0;
    unsigned refusedMaxElements = 0;
    std::optional<RequestFilter> filter;

    // Eventing.
    int deliveryMode = 0;
    std::optional<std::string> deliveryUri;  // NotifyTo address
    std::optional<std::string> endTo;
    double heartbeatInterval = 0;              // seconds, written "PT%fS"
    std::optional<std::string> heartbeatText;  // written as given
    double expires = 0;                        // seconds, written "PT%fS"
    std::optional<std::string> expiresText;    // written as given
    std::optional<std::string> contentEncoding;
    std::optional<std::string> locale;
    bool sendBookmarks = false;
    unsigned connectionRetries = 0;
};

}  // namespace pelk

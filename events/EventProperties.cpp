// The slot callback: a pushed event reduced to its properties.
#include "events/EventListenerSlots.h"

#include "wsman/soap/WsManNamespaces.h"
#include "wsman/soap/XmlNode.h"

#include <string_view>

namespace vantrel::events {
namespace {

namespace xml = pelk::xml;

constexpr std::string_view kHeartbeatActionEnd = "/Heartbeat";

// Only the Body's first element is taken as the record; elements after it are not looked at here.
const xmlNode* eventBodyRecord(const xmlDoc* event) {
    return xml::firstElementChild(xml::findChild(xml::rootElement(event), pelk::wsns::kSoap, "Body"));
}

// An empty element does not count, so a record whose AlertType is empty and that has no MessageID
// can still pass as a heartbeat.
bool hasIdentifyingProperty(const xmlNode* record) {
    for (const xmlNode* child = xml::firstElementChild(record); child != nullptr;
         child = xml::nextElementSibling(child)) {
        const std::string_view name = xml::localName(child);
        if ((name == "MessageID" || name == "AlertType") && !xml::nodeText(child).value_or("").empty()) return true;
    }
    return false;
}

// A heartbeat is an event whose Action ends in "/Heartbeat" and that carries
// no alert of its own.
bool isHeartbeatEvent(const xmlDoc* event) {
    const xmlNode* header = xml::findChild(xml::rootElement(event), pelk::wsns::kSoap, "Header");
    for (const xmlNode* child = xml::firstElementChild(header); child != nullptr;
         child = xml::nextElementSibling(child)) {
        const std::string action = xml::nodeText(child).value_or("");
        // The search goes on past empty headers and other names, and past an Action with a
        // different ending, so a later Action can still match.
        if (action.empty() || xml::localName(child) != "Action") continue;
        if (action.size() >= 10 && std::string_view(action).ends_with(kHeartbeatActionEnd)) {
            // The record has the last word: an Action ending in "/Heartbeat" over a filled
            // MessageID goes out as an ordinary event.
            return !hasIdentifyingProperty(eventBodyRecord(event));
        }
    }
    return false;
}

// Repeated names stay separate pairs here; folding them is left to the callback that receives the
// list.
PropertyList eventProperties(const xmlDoc* event, const std::string& peer) {
    PropertyList properties;
    for (const xmlNode* child = xml::firstElementChild(eventBodyRecord(event)); child != nullptr;
         child = xml::nextElementSibling(child)) {
        std::string name(xml::localName(child));
        std::string value = xml::nodeText(child).value_or("");
        // A system that leaves its name out is named by its address.
        if (name == "SystemName" && value.empty()) value = peer;
        properties.emplace_back(std::move(name), std::move(value));
    }
    return properties;
}

}  // namespace

// The cast is unchecked, so `record` must point to an EventCallbackRecord or be null. The list
// handed on is a temporary: the property callback must copy whatever it needs after it returns.
int eventToPropertyList(const xmlDoc* event, void* record, const std::string& peer) {
    const auto* target = static_cast<const EventCallbackRecord*>(record);
    if (target == nullptr || target->propertyCallback == nullptr) return -1;
    if (isHeartbeatEvent(event)) {
        return target->propertyCallback({{"SystemName", peer}, {"AlertType", "HeartBeat"}}, target->context);
    }
    return target->propertyCallback(eventProperties(event, peer), target->context);
}

}  // namespace vantrel::events

// The two listener slots of the event sink (0: HTTP, 1: HTTPS) and the
// callback records through which an event reaches the user: the slot's
// document callback, the property-list callback behind it, and the map
// callback of an IndicationListener at the end.
#pragma once

#include <libxml/tree.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::events {

enum ListenerKind : int { kHttpListener = 0, kHttpsListener = 1 };

// The properties of one event, name and value, in document order.
using PropertyList = std::vector<std::pair<std::string, std::string>>;

struct EventCallbackRecord {
    int (*propertyCallback)(const PropertyList& properties, void* context) = nullptr;
    void* context = nullptr;
};

// Takes the parsed event, its callback context and the peer's address text.
using SlotCallback = int (*)(const xmlDoc* event, void* callbackContext, const std::string& peer);

// Where one event goes: a slot's callback, or the caller's own (parsealert).
struct EventDelivery {
    SlotCallback callback = nullptr;
    void* context = nullptr;
};

struct EventListenerSlot {
    int port = 0;
    std::string certificatePath;
    std::string path = "/eventsink";
    EventDelivery delivery;
    // The raw dump of every event, or none.
    std::FILE* outputFile = nullptr;
};

// A slot is shared with the requests being handled, so a stop that frees it
// never pulls it from under one.
std::shared_ptr<const EventListenerSlot> eventListenerSlot(int index);
void setEventListenerSlot(int index, std::shared_ptr<const EventListenerSlot> slot);
void clearEventListenerSlots();

// The user's end: an alert as an ordered name-to-value map.
using AlertMap = std::map<std::string, std::string>;
using AlertMapCallback = int (*)(AlertMap alert, const void* userData);

struct IndicationListener {
    AlertMapCallback callback = nullptr;
    const void* userData = nullptr;
    std::unique_ptr<EventCallbackRecord> callbackRecord;
};

// The same with one more argument, for a caller that collects the alert.
struct AlertMapSink {
    int (*callback)(AlertMap alert, const void* userData, void* argument) = nullptr;
    const void* userData = nullptr;
    void* argument = nullptr;
};

// The property-list callbacks: the list as a map (a repeated name keeps its
// last value) handed to the IndicationListener (`context`) or AlertMapSink.
int forwardAsMap(const PropertyList& properties, void* listener);
int forwardAsMapWithArgument(const PropertyList& properties, void* sink);

// The slot callback: the event's properties (or a heartbeat's two) handed to
// the EventCallbackRecord `record`; its result.
int eventToPropertyList(const xmlDoc* event, void* record, const std::string& peer);

}  // namespace vantrel::events

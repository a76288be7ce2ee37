/*
 * Keeps one slot per listener kind in a process-wide table behind a mutex, and adapts property
 * lists to callbacks that take a map. Readers get a shared pointer of their own, so a slot in use
 * outlives its replacement or clearing.
 */
#include "events/EventListenerSlots.h"

#include <mutex>

namespace vantrel::events {
namespace {

struct EventSlotTable {
    std::mutex mutex;
    std::array<std::shared_ptr<const EventListenerSlot>, 2> slots;
};

EventSlotTable& eventSlotTable() {
    static EventSlotTable table;
    return table;
}

AlertMap alertMapOf(const PropertyList& properties) {
    AlertMap map;
    // A name that occurs twice keeps its last value.
    for (const auto& [name, value] : properties) map[name] = value;
    return map;
}

}  // namespace

std::shared_ptr<const EventListenerSlot> eventListenerSlot(int index) {
    if (index != kHttpListener && index != kHttpsListener) return nullptr;
    EventSlotTable& table = eventSlotTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.slots[static_cast<std::size_t>(index)];
}

void setEventListenerSlot(int index, std::shared_ptr<const EventListenerSlot> slot) {
    EventSlotTable& table = eventSlotTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    // at() throws std::out_of_range for a bad index, also a negative one, which the cast makes
    // huge. The old slot may be destroyed here while the mutex is held, so its destruction must
    // not call back into this table.
    table.slots.at(static_cast<std::size_t>(index)) = std::move(slot);
}

void clearEventListenerSlots() {
    EventSlotTable& table = eventSlotTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (auto& slot : table.slots) slot.reset();
}

int forwardAsMap(const PropertyList& properties, void* listener) {
    const auto* target = static_cast<const IndicationListener*>(listener);
    // The pointer must really be an IndicationListener, as the cast checks nothing; without a
    // listener or callback the properties are dropped.
    if (target == nullptr || target->callback == nullptr) return 0;
    return target->callback(alertMapOf(properties), target->userData);
}

int forwardAsMapWithArgument(const PropertyList& properties, void* sink) {
    const auto* target = static_cast<const AlertMapSink*>(sink);
    if (target == nullptr || target->callback == nullptr) return 0;
    return target->callback(alertMapOf(properties), target->userData, target->argument);
}

}  // namespace vantrel::events

// The collectors of the inventory: one per owner of a section (or two
// sections), each asking its owner for the records and moving them in.
#pragma once

#include "cim/inventory/SystemInventory.h"
#include "wsman/IClient.h"

#include <array>
#include <cstddef>
#include <span>

namespace pelk {

inline constexpr std::size_t kInventoryCollectorCount = 44;
// Collectors the collection runs by name rather than by profile.
inline constexpr std::size_t kSensorCollector = 0;
inline constexpr std::size_t kRegisteredProfileCollector = 28;
inline constexpr std::size_t kServiceProcessorCollector = 30;

// Fills one section, replacing what it held. Errors of the owners pass through.
using SectionFill = void (*)(IClient& client, SystemInventory& inventory);

struct InventoryCollector {
    // One fill per section, in the order of `sections`: each is read, and
    // fails, on its own, so that one section's failed read is never charged
    // to the other.
    std::array<SectionFill, 2> fills;
    // True when every section of the collector is empty.
    bool (*isEmpty)(const SystemInventory& inventory);
    // The sections it fills (the second only when `sectionCount` is 2).
    std::array<std::size_t, 2> sections;
    std::size_t sectionCount;
};

// The 44 collectors by index.
std::span<const InventoryCollector> inventoryCollectors();

// Section 34 from section 0: a copy of every computer system whose dedicated
// texts include "Management Controller" (exact, once per system). No request.
void pickServiceProcessors(SystemInventory& inventory);

}  // namespace pelk

// The targets of "enumerate all": for each, its key in the JSON document, its
// title in the text listing, the inventory section it shows, and how its
// records become output records. Formatting sends no request.
#pragma once

#include "cim/inventory/SystemInventory.h"
#include "core/TargetVocabulary.h"

#include <json/value.h>

#include <cstddef>
#include <span>

namespace vantrel {

struct EnumerateAllSection {
    const char* key;
    // Null for a target the listing does not show.
    const char* title;
    std::size_t section;
    // The document member of the section's records under `header`; null when
    // there are none.
    Json::Value (*json)(const pelk::SystemInventory& inventory, const CollectionHeader& header);
    std::size_t (*count)(const pelk::SystemInventory& inventory);
    // Each record's text block with its position, each followed by an empty line.
    void (*print)(const pelk::SystemInventory& inventory, bool verbose);
};

// The listing's sections in listing order (titles without regard to case),
// then the targets that only the document shows.
std::span<const EnumerateAllSection> enumerateAllSections();

// The collection header "sensor" takes in the document (not the one of
// "enumerate sensor").
const CollectionHeader& enumerateAllSensorHeader();

}  // namespace vantrel

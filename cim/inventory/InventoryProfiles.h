// Which collectors of the inventory belong to which registered profile, and
// the key profile names are compared by (letter case and white space of the
// advertised names vary between systems).
#pragma once

#include "cim/profiles/RegisteredProfiles.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace pelk {

struct InventoryProfileRow {
    std::string registeredName;
    // Kept for the reader; never compared.
    std::string organisation;
    // Collector indices, run in this order when the profile is advertised.
    std::vector<std::size_t> collectors;
};

// The rows in the order their collectors run; built once (thread-safe
// first use), read-only afterwards.
const std::vector<InventoryProfileRow>& inventoryProfileTable();

// Lower case (A to Z only), leading and trailing white space dropped, every
// run of white space inside as one blank. Bytes of 0x80 and above unchanged.
std::string normaliseProfileName(std::string_view text);

// The normalised RegisteredName of every profile that has a non-empty one.
std::unordered_set<std::string> buildProfileNameSet(const std::vector<RegisteredProfileInfo>& profiles);

}  // namespace pelk

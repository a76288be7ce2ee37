// The RedirectionServiceType and SharingMode texts of a redirection service.
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

std::string redirectionServiceTypeText(std::uint16_t value);
// 0 "Unknown", 2 "Exclusive", 3 "Shared"; every other value the empty text.
std::string sharingModeText(std::uint16_t value);

}  // namespace pelk

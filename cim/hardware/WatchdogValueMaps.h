// Display texts of a platform watchdog's codes: what it monitors and what
// it does when its timer expires. Pure functions; a code without a text
// gives the empty text.
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

std::string monitoredEntityTypeText(std::uint16_t code);
std::string actionOnExpirationText(std::uint16_t code);

}  // namespace pelk

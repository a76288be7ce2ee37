// Display texts of the USB and media redirection access points' ConnectionMode
// and of a remote access point's InfoFormat and AccessContext.
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

// 1 has a present, empty text.
std::string connectionModeText(std::uint16_t code);
std::string infoFormatText(std::uint16_t code);
std::string accessContextText(std::uint16_t code);

}  // namespace pelk

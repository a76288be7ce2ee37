// Display texts of the codes of a PCI device and of the controller it is:
// capabilities, device-select timing, class code, interrupt pin and the
// protocol a controller supports. Pure functions; a code without a text gives
// the empty text unless its range has one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelk {

std::string pciCapabilityText(std::uint16_t code);
// One text per Capabilities code, in order.
std::vector<std::string> pciCapabilitiesTexts(const std::vector<std::uint16_t>& codes);
std::string deviceSelectTimingText(std::uint16_t code);
std::string pciClassCodeText(std::uint8_t code);
std::string interruptPinText(std::uint16_t code);
std::string protocolSupportedText(std::uint16_t code);

}  // namespace pelk

// Display texts of the BIOS Management codes: the attribute string types and
// password encodings, the software element states, the encodings a BIOS
// service accepts, and the return codes of SetBIOSAttribute. Pure functions;
// a code without a text gives the empty text.
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

std::string stringTypeText(std::uint32_t code);
// The encoding of one BIOS password attribute (5 is "Unicode"; the account
// classes number their encodings apart, see passwordEncodingText).
std::string biosPasswordEncodingText(std::uint32_t code);
// The encodings a service accepts name 5 "UTF16", as its capabilities do.
std::string supportedPasswordEncodingText(std::uint32_t code);
std::string softwareElementStateText(std::uint16_t code);
std::string setBIOSAttributeReturnToString(std::uint32_t code);

}  // namespace pelk

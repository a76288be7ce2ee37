// Names of operating-system type codes (the OSType value map of
// CIM_OperatingSystem), shared by the software, BIOS and operating-system
// records. Codes without a name give the empty text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelk {

std::string osTypeName(std::uint16_t code);
// One name per code, in order.
std::vector<std::string> osTypeNames(const std::vector<std::uint16_t>& codes);

}  // namespace pelk

// Display texts of the Boot Control codes: the source and role codes, the
// service's capability lists, and the return codes of its methods. Pure
// functions; a code without a text gives the empty text.
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

std::string failThroughSupportedText(std::uint16_t code);
std::string isDefaultText(std::uint16_t code);
std::string isCurrentText(std::uint16_t code);
std::string isNextText(std::uint16_t code);
std::string bootCapabilitySupportedText(std::uint16_t code);
std::string bootStringSupportedText(std::uint16_t code);

// Return codes; codes above 65535 have no text.
std::string setBootConfigRoleReturnToString(std::uint32_t code);
std::string changeBootOrderReturnToString(std::uint32_t code);
std::string opaqueDataReturnToString(std::uint32_t code);
// The opaque data methods that may start a job (Create, Write, ExportToURI,
// ImportFromURI): 4096 "Method Parameters Checked - Job Started", 4097..32767
// "Method Reserved".
std::string opaqueDataJobReturnToString(std::uint32_t code);

}  // namespace pelk

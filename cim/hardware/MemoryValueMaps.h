// Display texts of the error codes that belong to memory alone (ErrorInfo,
// ErrorAccess, ErrorDataOrder). Pure functions; a code without a text gives
// the empty text.
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

// 12..14 all read "Undefined"; 0 and 15 up have no text.
std::string errorInfoText(std::uint16_t code);
std::string errorAccessText(std::uint16_t code);
std::string errorDataOrderText(std::uint16_t code);

}  // namespace pelk

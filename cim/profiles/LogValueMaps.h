// Display texts of the record log's policy and state codes and of a log
// record's severity. Pure functions; a code without a text gives the empty
// text.
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

std::string overwritePolicyText(std::uint16_t code);
std::string perceivedSeverityText(std::uint16_t code);

}  // namespace pelk

// Display texts of the codes an opaque data element carries beyond those of
// every storage extent. Pure functions.
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

// WriteLimited: 0 "Unknown", 1 "Not write-limited", 2 "Write-limited", any
// other code "DMTF Reserved".
std::string writeLimitedText(std::uint16_t value);

}  // namespace pelk

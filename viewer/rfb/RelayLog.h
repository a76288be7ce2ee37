// The relay library's log lines in the viewer's log.
#pragma once

#include <cstdint>

namespace lumikon {

// The relay library's log callback (any thread): level 1 becomes an error
// record, level 2 an information record, both prefixed "vesk: "; other levels
// and empty texts write nothing.
void relayLog(std::uint8_t level, const char* text);

}  // namespace lumikon

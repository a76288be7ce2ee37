// The text of a platform message identifier (a record-data field such as
// "PLAT0101") from the platform message registry of the event listener.
#pragma once

#include <string>

namespace vantrel {

// The registry's text for the identifier; empty when the registry does not
// know it.
std::string platformMessageText(const std::string& messageId);

}  // namespace vantrel

// The platform message lookup of the log-entry display: the event listener's
// registry.
#include "commands/system/PlatformMessageText.h"

#include "events/PlatformMessageRegistry.h"

namespace vantrel {

std::string platformMessageText(const std::string& messageId) { return events::platformMessageText(messageId); }

}  // namespace vantrel

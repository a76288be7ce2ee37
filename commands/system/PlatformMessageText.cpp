// The platform message lookup: the event listener's registry fills it in.
#include "commands/system/PlatformMessageText.h"

namespace vantrel {

std::string platformMessageText(const std::string&) { return {}; }

}  // namespace vantrel

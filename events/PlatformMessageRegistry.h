// The platform message registry: the English text of a platform message id
// ("PLAT0127" or "PLAT127"), as the alert printer and the log-entry display
// show it. The table is the data file PlatformMessages.tsv, compiled in.
#pragma once

#include <string>

namespace vantrel::events {

// The id's text, or an empty text for an id the registry does not know. The
// key is matched exactly: no trimming, no change of case, no renumbering. The
// reference stays valid until the program ends.
const std::string& platformMessageText(const std::string& messageId);

}  // namespace vantrel::events

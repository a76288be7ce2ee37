// The alert printer of the event viewer: one received alert (or heartbeat) as
// a block of "name - value" lines and a rule of dashes, the message text
// completed from the platform message registry.
#pragma once

#include <map>
#include <ostream>
#include <string>

namespace vantrel::events {

using AlertRecord = std::map<std::string, std::string>;

// Writes the record to `out` (or drops it) as the event viewer shows it.
// Heartbeats are shown only with `heartbeatMode`. Names and values come from
// the network and are written with their control characters escaped.
void writeAlert(AlertRecord record, bool heartbeatMode, std::ostream& out);

// The listener callback: `context` points at the viewer's heartbeat-mode byte
// (null counts as off); prints on standard output; always 0.
int printAlert(AlertRecord record, const void* context);

}  // namespace vantrel::events

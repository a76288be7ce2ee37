// The WS-Management Ack an event sink returns for a pushed event whose sender
// asked for one (wsman:AckRequested in the Header).
#pragma once

#include <libxml/tree.h>

#include <optional>
#include <string>

namespace pelk {

// True when the event's Header carries wsman:AckRequested.
bool ackRequested(const xmlDoc* event);

// The Ack envelope for `event`: To anonymous, RelatesTo the event's MessageID
// (empty when it has none) and the Ack action, serialised unindented in
// `encoding`. None when the envelope cannot be built or the encoding is not
// one the XML library can write.
std::optional<std::string> buildEventAck(const xmlDoc* event, const std::string& encoding);

}  // namespace pelk

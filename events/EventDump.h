// The raw dump of received events (-v 2 with -o): each event's envelope,
// indented, under a heading that names its sender and the listener kind.
#pragma once

#include <libxml/tree.h>

#include <cstdio>
#include <string>

namespace vantrel::events {

// Writes one event to `file`; both listener threads may write at once, each
// event stays whole. On a terminal (the standard streams) the control
// characters of the document are escaped.
void dumpEvent(std::FILE* file, const std::string& peer, bool https, const xmlDoc& event);

}  // namespace vantrel::events

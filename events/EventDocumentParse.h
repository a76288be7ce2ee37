// An event's body as an XML document, parsed under the same rules as every
// outside text (no network, no entities, no document type, namespaces
// well-formed) on a parser context that the calling thread keeps. A fresh
// context per event cost a dictionary made, seeded and freed under libxml2's
// one global lock, which the session loops fought over.
#pragma once

#include "wsman/soap/XmlNode.h"

#include <string_view>

namespace vantrel::events {

// Null when the text is empty, malformed or brings a document type.
pelk::xml::DocPtr parseEventDocument(std::string_view text);

}  // namespace vantrel::events

// Boolean helpers shared by the snapshot fillers and collectors of every
// object-layer library (the optional boolean read itself is
// COALObject::readBoolProperty).
#pragma once

#include "wsman/CIMData.h"

#include <optional>

namespace pelk {

// A boolean value, or a string "true"/"false" in any letter case; any other
// text or type raises EInvalidValueObject with the value's type.
bool asBool(const CCIMData& value);

// Engages `target` with the source's value; an empty source leaves `target`
// as it was.
void copyOptionalBool(const std::optional<bool>& source, std::optional<bool>& target);

}  // namespace pelk

// Boolean helper shared by the snapshot fillers and collectors of every
// object-layer library (the conversion is CCIMData::asBool, the optional
// boolean read COALObject::readBoolProperty).
#pragma once

#include <optional>

namespace pelk {

// Engages `target` with the source's value; an empty source leaves `target`
// as it was.
void copyOptionalBool(const std::optional<bool>& source, std::optional<bool>& target);

}  // namespace pelk

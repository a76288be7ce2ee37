// The physical asset capabilities of one element, found through
// CIM_ElementCapabilities: they say whether FRU information is available.
#pragma once

#include "cim/core/classes/CIM_PhysicalElement.h"
#include "cim/hardware/classes/CIM_PhysicalAssetCapabilities.h"

#include <optional>
#include <string>
#include <vector>

namespace pelk {

// The snapshot of the first capabilities instance associated with the
// element; none when there is none or the system lacks the association. A
// failed lookup is a failed read (SecondaryRead.h): with a log open it costs
// the element only its own FRU fields, and the command fails after the
// listing. std::logic_error when the element has no client.
std::optional<CIM_PhysicalAssetCapabilitiesSnapshot> getPhysicalAssetCapabilities(
    const CIM_PhysicalElement& element, const std::vector<std::string>& properties);

}  // namespace pelk

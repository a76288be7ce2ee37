// Display texts of the power codes of the power-management association and
// capabilities, single and for whole lists (same length and order).
#pragma once

#include "cim/core/SystemValueMaps.h"
#include "cim/services/PowerStateNames.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pelk {

std::string requestedPowerStateText(std::uint16_t code);
std::string powerStateText(std::uint16_t code);
std::string transitioningToPowerStateText(std::uint16_t code);
std::string powerChangeCapabilityText(std::uint16_t code);
// PowerCapabilities of CIM_PowerManagementCapabilities.
std::string powerCapabilityText(std::uint16_t code);

std::vector<std::string> powerStateTexts(const std::vector<std::uint16_t>& codes);
std::vector<std::string> powerStateNames(const std::vector<std::uint16_t>& codes);
std::vector<std::string> powerCapabilityTexts(const std::vector<std::uint16_t>& codes);
std::vector<std::string> powerChangeCapabilityTexts(const std::vector<std::uint16_t>& codes);

}  // namespace pelk

// Display texts of the processor's own codes (Family, UpgradeMethod,
// CPUStatus, Characteristics, EnabledProcessorCharacteristics). Pure
// functions; a code without a text gives the empty text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelk {

// Every code of the DMTF CIM_Processor Family value map.
std::string processorFamilyText(std::uint16_t code);
// 1..87: the processor upgrade methods, slots and sockets.
std::string upgradeMethodText(std::uint16_t code);
std::string cpuStatusText(std::uint16_t code);
std::string processorCharacteristicText(std::uint16_t code);
std::vector<std::string> processorCharacteristicsTexts(const std::vector<std::uint16_t>& codes);
std::string enabledProcessorCharacteristicText(std::uint16_t code);
std::vector<std::string> enabledProcessorCharacteristicsTexts(const std::vector<std::uint16_t>& codes);

}  // namespace pelk

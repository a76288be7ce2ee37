// Display texts of a power supply's input codes. Pure functions; a code
// without a text gives the empty text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelk {

std::string activeInputVoltageText(std::uint16_t code);
std::string rangeSwitchingText(std::uint16_t code);
std::string nominalPhaseWiringText(std::uint32_t code);
// One text per code of NominalPhaseWiring, in order, duplicates kept.
std::vector<std::string> nominalPhaseWiringTexts(const std::vector<std::uint32_t>& codes);

}  // namespace pelk

// The JSON answers of the power words: status, a power-state change, and the
// lists and tables of power states.
#pragma once

#include "cim/core/classes/CIM_ComputerSystem.h"

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vantrel {

using PowerStateText = std::function<std::string(std::uint16_t)>;

// Requests the state and reports "Power state '<name>' was applied
// successfully" (0) or "Power '<name>' failed" (-1); gives the reported code.
// Exceptions of the request pass to the caller.
int applyPowerState(const pelk::CIMHandle<pelk::CIM_ComputerSystem>& system, std::uint16_t code, const char* name);

// "<code> - <name>" for as many positions as both lists have.
std::vector<std::string> codeNameTexts(const std::vector<std::uint16_t>& codes,
                                       const std::vector<std::string>& names);
// CodeName objects of the codes; `description` may be empty.
Json::Value codeNameArray(const std::vector<std::uint16_t>& codes, const PowerStateText& name,
                          const PowerStateText& description);
// CodeName objects (text as Name) of the codes 0..16 whose text is not empty.
Json::Value codeNameTable(const PowerStateText& text);

int writePowerStatus(const pelk::CIMHandle<pelk::CIM_ComputerSystem>& system);
int writeAvailablePowerStates(const pelk::CIMHandle<pelk::CIM_ComputerSystem>& system);
int writeSupportedPowerStates(const pelk::CIMHandle<pelk::CIM_ComputerSystem>& system);
int writeAvailablePowerStates2(const pelk::CIMHandle<pelk::CIM_ComputerSystem>& system);
int writeSupportedPowerStates2(const pelk::CIMHandle<pelk::CIM_ComputerSystem>& system);
int writePowerStateNames();
int writePowerStateDescriptions();

}  // namespace vantrel

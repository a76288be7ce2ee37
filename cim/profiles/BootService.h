// The boot service of a system and its capabilities: what the service
// offers decides whether a configuration can be created, and which boot
// capabilities and boot strings the system supports.
#pragma once

#include "cim/core/classes/CIM_BootConfigSetting.h"
#include "cim/core/classes/CIM_ComputerSystem.h"
#include "cim/profiles/classes/CIM_BootService.h"
#include "cim/profiles/classes/CIM_BootServiceCapabilities.h"

#include <optional>
#include <string>
#include <vector>

namespace pelk {

// The first boot service of the namespace of `element`'s client; none
// without one. The service is not looked up through an association.
std::optional<CIM_BootService> getBootService(const COALObject& element);

struct BootServiceAndCapabilities {
    std::optional<CIM_BootService> service;
    std::optional<CIM_BootServiceCapabilities> capabilities;
};

// The first boot service of the system's namespace and the first
// capabilities associated with it; either may be missing. Client errors pass.
BootServiceAndCapabilities findBootServiceAndCapabilities(const CIMHandle<CIM_ComputerSystem>& system);

// True when the capabilities list at least one BootConfigCapabilities value
// (the service can create configurations).
bool getBootConfigCapabilities(const BootServiceAndCapabilities& found);

// The texts of BootCapabilitiesSupported / BootStringsSupported appended to
// `texts`; true when the list has an element. A missing property raises.
bool getBootCapabilitiesSupported(const CIMHandle<CIM_ComputerSystem>& system, std::vector<std::string>& texts);
bool getBootStringsSupported(const CIMHandle<CIM_ComputerSystem>& system, std::vector<std::string>& texts);

// Creates a configuration from `start` through CreateBootConfigSetting.
// EFunctionNotSupported "addBootConfig" when the service cannot create one;
// EPELKError 22 when the method fails or names no new configuration.
CIMHandle<CIM_BootConfigSetting> addBootConfig(const CIMHandle<CIM_ComputerSystem>& system,
                                               const CIMHandle<CIM_BootConfigSetting>& start);

}  // namespace pelk

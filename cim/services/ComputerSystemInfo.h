// The information record of one computer system: its own properties joined
// with its power data (the system's own power-management association and the
// capabilities of its power-management service).
#pragma once

#include "cim/classes/CIM_AssociatedPowerManagementService.h"
#include "cim/classes/CIM_ComputerSystem.h"
#include "cim/classes/CIM_PowerManagementCapabilities.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

struct ComputerSystemInfo {
    std::optional<std::string> Name;
    std::optional<std::string> ElementName;
    std::optional<std::string> CreationClassName;
    std::optional<std::string> NameFormat;
    std::optional<std::string> PrimaryOwnerName;
    std::optional<std::string> PrimaryOwnerContact;
    std::optional<std::uint16_t> EnabledState;
    std::optional<std::string> EnabledStateText;
    std::optional<std::uint16_t> RequestedState;
    std::optional<std::string> RequestedStateText;
    std::optional<std::uint16_t> EnabledDefault;
    std::optional<std::string> EnabledDefaultText;
    std::optional<CCIMDateTime> TimeOfLastStateChange;
    std::optional<std::vector<std::uint16_t>> AvailableRequestedStates;
    std::optional<std::vector<std::string>> AvailableRequestedStatesTexts;
    std::optional<std::uint16_t> TransitioningToState;
    std::optional<std::string> TransitioningToStateText;
    std::optional<std::uint16_t> PowerState;
    std::optional<std::string> PowerStateText;
    std::optional<std::uint16_t> RequestedPowerState;
    std::optional<std::string> RequestedPowerStateText;
    std::optional<CCIMDateTime> PowerOnTime;
    std::optional<std::vector<std::uint16_t>> PowerChangeCapabilities;
    std::optional<std::vector<std::string>> PowerChangeCapabilitiesTexts;
    std::optional<std::vector<std::uint16_t>> PowerStatesSupported;
    std::optional<std::vector<std::string>> PowerStatesSupportedTexts;
    std::optional<std::vector<std::uint16_t>> RequestedPowerStatesSupported;
    std::optional<std::vector<std::string>> RequestedPowerStatesSupportedTexts;
    std::optional<std::vector<std::uint16_t>> AvailableRequestedPowerStates;
    std::optional<std::vector<std::string>> AvailableRequestedPowerStatesTexts;
    std::optional<std::vector<std::uint16_t>> Dedicated;
    std::optional<std::vector<std::string>> DedicatedTexts;

    // Runs findPowerManagementService and, when both are found, sets the three
    // capability lists with their texts; otherwise leaves them as they are.
    void readPowerCapabilities(const CIMHandle<CIM_ComputerSystem>& system);
    // The same lists from the first record; nothing for an empty list.
    void setPowerCapabilities(const std::vector<CIM_PowerManagementCapabilitiesSnapshot>& capabilities);
};

// The properties every power read of an association asks for.
const std::vector<std::string>& associatedPowerProperties();

// The snapshot's own fields; with a system (not null) also its power data:
// one enumeration of the power associations (the system's own is used; none
// gives no power state) and the two requests that find its capabilities.
// A system without a client raises std::logic_error before any request;
// client errors pass through.
ComputerSystemInfo fillComputerSystemInfo(const CIM_ComputerSystemSnapshot& snapshot,
                                          const CIMHandle<CIM_ComputerSystem>* system);
// fillComputerSystemInfo of the held system's snapshot and the system.
ComputerSystemInfo readComputerSystemInfo(const CIMHandle<CIM_ComputerSystem>& system);

// One record per CIM_ComputerSystem, in enumeration order; the associations
// are listed once for all systems. Nothing when the enumeration of systems
// gives no result.
std::optional<std::vector<ComputerSystemInfo>> listComputerSystemInfo(IClient* client);
// As above with the capability lists of every record from the first element
// of `capabilities` (none when it is empty) instead of per-system requests.
std::optional<std::vector<ComputerSystemInfo>> listComputerSystemInfoWithCapabilities(
    IClient* client, const std::vector<CIM_PowerManagementCapabilitiesSnapshot>& capabilities);

// Sets the power state, requested state, power-on time and available states
// from an association snapshot; nothing when it is absent.
void setAssociatedPowerData(ComputerSystemInfo& info,
                            const std::optional<CIM_AssociatedPowerManagementServiceSnapshot>& power);

}  // namespace pelk

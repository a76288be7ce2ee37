// The information record of one computer system: its own properties joined
// with its power data (the system's own power-management association and the
// capabilities of its power-management service).
#pragma once

#include "cim/core/classes/CIM_ComputerSystem.h"
#include "cim/services/classes/CIM_AssociatedPowerManagementService.h"
#include "cim/services/classes/CIM_PowerManagementCapabilities.h"

#include <optional>
#include <string>
#include <vector>

namespace pelk {

struct ComputerSystemInfo : CIM_ComputerSystemSnapshot {
    // The system's own power-management association; every field absent
    // when none was read. Its PowerStateText and RequestedPowerStateText are
    // the texts of the codes alone: an "Other" state shows the map's text
    // here, not the association's Other...PowerState.
    CIM_AssociatedPowerManagementServiceSnapshot power;
    // The capabilities of the system's power-management service; every
    // field absent when none was found.
    CIM_PowerManagementCapabilitiesSnapshot capabilities;

    // Sets the capabilities of the service the association names
    // (ServiceProvided), one request; leaves them as they are when the
    // reference cannot be read or the service has none.
    void readServiceCapabilities(IClient* client, CIM_AssociatedPowerManagementService& association);
    // Sets the capabilities findPowerManagementService reaches from the
    // system (two walks); leaves them as they are when it finds none. Client
    // errors pass through.
    void readPowerCapabilities(const CIMHandle<CIM_ComputerSystem>& system);
    // The capabilities from the first record; nothing for an empty list.
    void setPowerCapabilities(const std::vector<CIM_PowerManagementCapabilitiesSnapshot>& records);
};

// The properties every power read of an association asks for, the two
// references included.
const std::vector<std::string>& associatedPowerProperties();

// The snapshot's own fields; with a system (not null) also its power data:
// one enumeration of the power associations (the system's own is used; none
// gives no power state) and one walk from the service that association names
// to its capabilities. Without an own association the capabilities are read
// through readPowerCapabilities.
// A system without a client raises std::logic_error before any request;
// client errors pass through.
ComputerSystemInfo fillComputerSystemInfo(const CIM_ComputerSystemSnapshot& snapshot,
                                          const CIMHandle<CIM_ComputerSystem>* system);
// fillComputerSystemInfo of the held system's snapshot and the system.
ComputerSystemInfo readComputerSystemInfo(const CIMHandle<CIM_ComputerSystem>& system);
// As readComputerSystemInfo without the capabilities: the one enumeration of
// the power associations, for the commands that print the power state only.
ComputerSystemInfo readComputerSystemPowerState(const CIMHandle<CIM_ComputerSystem>& system);

// One record per CIM_ComputerSystem, in enumeration order; the associations
// are listed once for all systems, the capabilities read as above. Nothing when the enumeration of systems
// gives no result.
std::optional<std::vector<ComputerSystemInfo>> listComputerSystemInfo(IClient* client);
// As above with the capability lists of every record from the first element
// of `capabilities` (none when it is empty) instead of per-system requests.
std::optional<std::vector<ComputerSystemInfo>> listComputerSystemInfoWithCapabilities(
    IClient* client, const std::vector<CIM_PowerManagementCapabilitiesSnapshot>& capabilities);

// Sets the power data from an association snapshot (with the state texts
// of the codes alone); nothing when it is absent.
void setAssociatedPowerData(ComputerSystemInfo& info,
                            const std::optional<CIM_AssociatedPowerManagementServiceSnapshot>& power);

}  // namespace pelk

// Changing and reading a system's power state through its power-management
// service (CIM_AssociatedPowerManagementService) and that service's
// capabilities (CIM_ElementCapabilities), following the job a change starts.
#pragma once

#include "cim/core/MethodCalls.h"
#include "cim/core/classes/CIM_ComputerSystem.h"
#include "cim/services/classes/CIM_PowerManagementCapabilities.h"
#include "cim/services/classes/CIM_PowerManagementService.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

// "PowerChangeCapabilities", "PowerStatesSupported", "RequestedPowerStatesSupported".
const std::vector<std::string>& powerManagementPropertyList();

// The services of a system and the capabilities of a service: the instance
// request, then the path request when the first gives no result.
CIMEnumerationCursor powerManagementServicesOf(IClient* client, const COALObject& system,
                                               const std::vector<std::string>& properties);
CIMEnumerationCursor powerManagementCapabilitiesOf(IClient* client, const COALObject& service,
                                                   const std::vector<std::string>& properties);

// Assigns the first capabilities of `service` (one request, with
// powerManagementPropertyList); false when it has none. When the walk finds
// none (a controller that refuses the association filter), the capabilities
// are listed directly and the only instance listed is taken. A failed read
// is a failed read (SecondaryRead.h).
bool findCapabilitiesOf(IClient* client, const COALObject& service, CIM_PowerManagementCapabilities& capabilities);
// The same for the service at `servicePath`.
bool findServiceCapabilities(IClient* client, const CCIMObjectPath& servicePath,
                             CIM_PowerManagementCapabilities& capabilities);

// Assigns the system's first service, then that service's first capabilities
// (two requests); true when both were found. The service stays assigned when
// only the capabilities are missing. False for an empty handle.
bool findPowerManagementService(const CIMHandle<CIM_ComputerSystem>& system, CIM_PowerManagementService& service,
                                CIM_PowerManagementCapabilities& capabilities);

// "Power State Settable" (3) among the capabilities' PowerChangeCapabilities;
// false when there is no service or no capabilities, or their read failed
// (noted as such).
bool isPowerStateSettable(const CIMHandle<CIM_ComputerSystem>& system);
// The capability lists; EFunctionNotSupported("PowerChangeCapabilities" or
// "PowerStatesSupported") when service or capabilities are missing.
std::vector<std::uint16_t> readPowerChangeCapabilities(const CIMHandle<CIM_ComputerSystem>& system);
std::vector<std::uint16_t> readPowerStatesSupported(const CIMHandle<CIM_ComputerSystem>& system);
std::vector<std::string> getPowerChangeCapabilityNames(const CIMHandle<CIM_ComputerSystem>& system);
std::vector<std::string> getPowerStatesSupportedNames(const CIMHandle<CIM_ComputerSystem>& system);

// Requests `state` for the system. 0: applied (at once or by a completed
// job); 1: the service answered "Not Supported" for state 5 or 8, so the
// caller may try another state. Raises EFunctionNotSupported(operation) when
// the system has no settable power management, EFunctionReturnedWithFailure
// when the state is not in PowerStatesSupported (before any method call), when
// a started job ends other than completed, EJobNotEnded when it had not ended
// when its wait did, EJobNotNamed when a 4096 answer names no job, EJobNotRead
// when the job's reads failed, or EFunctionReturnedWithFailure for
// any other answer; client errors pass through. Blocks while a job is waited for.
std::uint32_t requestPowerStateChange(const CIMHandle<CIM_ComputerSystem>& system, std::uint16_t state,
                                      const char* operation);

// Invokes RequestPowerStateChange on `service` with PowerState, ManagedElement,
// Time and TimeoutPeriod (each unless left out) and the extra arguments; reads
// the "Job" output into `job` and, for 4096, waits for it (followStartedJob:
// EJobNotNamed when the answer names none); `jobEnded`, when given, takes the
// state the job ended in as the wait read it (none when it had not ended).
// Returns the answer.
std::uint32_t invokeRequestPowerStateChange(CIM_PowerManagementService& service, std::uint16_t state,
                                            const COALObject& managedElement, const CCIMDateTime& time,
                                            COALObject* job, const CCIMDateTime& timeoutPeriod,
                                            const std::vector<std::string>& leaveOut,
                                            const std::vector<MethodArgument>& extra,
                                            std::optional<std::uint16_t>* jobEnded = nullptr);

// State 2 ("powerOn"), 10 ("powerReset"); a cycle tries 5, then 9 when 5 is
// answered "Not Supported".
std::uint32_t powerOn(const CIMHandle<CIM_ComputerSystem>& system);
std::uint32_t powerReset(const CIMHandle<CIM_ComputerSystem>& system);
std::uint32_t powerCycle(const CIMHandle<CIM_ComputerSystem>& system);

}  // namespace pelk

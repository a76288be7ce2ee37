// The power data that CIM_AssociatedPowerManagementService carries for a
// system: power state, requested state, power-on time and available states.
// Data is always taken from the association that names the system itself
// (UserOfService), never from one that names another system.
#pragma once

#include "cim/core/SameInstance.h"
#include "cim/core/classes/CIM_ComputerSystem.h"
#include "cim/services/classes/CIM_AssociatedPowerManagementService.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

// Every association instance, in enumeration order, read with `properties`;
// empty when the system refuses the enumeration. One that failed below SOAP
// raises EConnectionFailed: the power data would otherwise vanish as if the
// system had none.
std::vector<CIM_AssociatedPowerManagementService> listAssociatedPowerManagementServices(
    IClient* client, const std::vector<std::string>& properties);

// The object path a reference property holds, or the path of the instance an
// embedded-instance property holds. May fetch the property (ensureProperty);
// ECIMError, ECIMInvalidData or EInvalidValueObject when it cannot be read.
CCIMObjectPath getObjectPathValue(COALObject& object, const std::string& name);
CCIMObjectPath getUserOfService(COALObject& association);
CCIMObjectPath getServiceProvided(COALObject& association);

// The first of `associations` whose UserOfService names `system`
// (namesSameInstance); a reference that cannot be read skips its
// association. None when none names it; EReferenceNamesNoInstance when a
// UserOfService holds no key, or when the system's path holds no key and
// none names it by its properties.
CIM_AssociatedPowerManagementService* findAssociationOf(
    const CCIMInstance& system, std::vector<CIM_AssociatedPowerManagementService>& associations);
// Raises EReferenceNamesNoInstance when a UserOfService of a class among
// `systems` names none of them, or several (InstanceTable::find): a listing
// of every system then tells no system's power data.
void checkUsersOfService(const std::vector<CCIMInstance>& systems,
                         std::vector<CIM_AssociatedPowerManagementService>& associations);

// findAssociationOf; when none names the system, the systems are listed
// and checkUsersOfService raises for an association that names none of
// them. Passes on what the listing raises.
CIM_AssociatedPowerManagementService* findOwnAssociation(
    IClient* client, const CCIMInstance& system, std::vector<CIM_AssociatedPowerManagementService>& associations);

// The snapshot of the system's own association, read with "UserOfService"
// and `properties` in one enumeration; nothing when no association names it.
// An empty handle has no association; a system without a client raises
// std::logic_error.
std::optional<CIM_AssociatedPowerManagementServiceSnapshot> readAssociatedPowerData(
    const CIMHandle<CIM_ComputerSystem>& system, const std::vector<std::string>& properties);

std::optional<std::uint16_t> readPowerState(const CIMHandle<CIM_ComputerSystem>& system);
std::optional<std::uint16_t> readRequestedPowerState(const CIMHandle<CIM_ComputerSystem>& system);
std::optional<CCIMDateTime> readPowerOnTime(const CIMHandle<CIM_ComputerSystem>& system);
// The system's PowerState; EFunctionNotSupported("PowerState") when no
// association names the system; read errors pass through.
std::uint16_t getPowerState(const CIMHandle<CIM_ComputerSystem>& system);

}  // namespace pelk

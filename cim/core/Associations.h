// Association walks from one object to its associated objects: the instance
// request first, the path request as a fallback; an absent walk is the end
// cursor, a failed one a failed read (SecondaryRead.h).
#pragma once

#include "cim/core/CIMEnumerationCursor.h"
#include "cim/core/CIMHandle.h"
#include "cim/core/classes/CIM_ComputerSystem.h"

#include <string>
#include <vector>

namespace pelk {

// The four names that fix a walk.
struct Association {
    const char* associationClass;
    const char* resultClass;
    const char* role;
    const char* resultRole;
};

// The account and role walks shared by the per-instance reads and the joined tables.
inline constexpr Association kAssignedIdentity{"CIM_AssignedIdentity", "CIM_Identity", "ManagedElement", "IdentityInfo"};
inline constexpr Association kIdentityRoles{"CIM_MemberOfCollection", "CIM_Role", "Member", "Collection"};
inline constexpr Association kRolePrivileges{"CIM_MemberOfCollection", "CIM_Privilege", "Collection", "Member"};

// Walks `association` from `source`: the instance request, then the path
// request when the first was refused with a fault. A walk the system does not
// have (SecondaryRead.h: absent) is the end cursor; a failed one is a failed
// read of the result class (failedRead: noted in the open log, giving the end
// cursor, or raised). An exception taking the source's path reaches the caller.
CIMEnumerationCursor traverseAssociation(IClient* client, const COALObject& source, const Association& association,
                                         const std::vector<std::string>& properties);

// Walks with the caller's property list.
CIMEnumerationCursor getAssignedIdentities(IClient* client, const COALObject& account,
                                           const std::vector<std::string>& properties);
CIMEnumerationCursor getIdentityRoles(IClient* client, const COALObject& identity,
                                      const std::vector<std::string>& properties);
CIMEnumerationCursor getRolePrivileges(IClient* client, const COALObject& role,
                                       const std::vector<std::string>& properties);
CIMEnumerationCursor getRoleBasedAuthorizationServices(IClient* client, const COALObject& role,
                                                       const std::vector<std::string>& properties);
CIMEnumerationCursor getAccountManagementServices(IClient* client, const COALObject& system,
                                                  const std::vector<std::string>& properties);
CIMEnumerationCursor getAccountManagementCapabilities(IClient* client, const COALObject& service,
                                                      const std::vector<std::string>& properties);
CIMEnumerationCursor getAssociatedSensors(IClient* client, const COALObject& device,
                                          const std::vector<std::string>& properties);
CIMEnumerationCursor getEnabledLogicalElementCapabilities(IClient* client, const COALObject& element,
                                                          const std::vector<std::string>& properties);
CIMEnumerationCursor realizingPhysicalElements(IClient* client, const COALObject* device,
                                               const std::vector<std::string>& properties);

// The physical elements that realise a device; the handle is the caller's copy.
template <class T, class Members>
CIMEnumerationCursor getRealizingPhysicalElements(IClient* client, CIMHandle<T, Members> device,
                                                  std::vector<std::string> properties)
{
    return realizingPhysicalElements(client, device.get(), properties);
}

// The sensors and the fans of a device (empty property list); the end cursor
// for no device.
CIMEnumerationCursor associatedSensorsOf(IClient* client, const COALObject* device);
CIMEnumerationCursor associatedFansOf(IClient* client, const COALObject* device);

// Typed walks below a processor, fan or power supply (empty property list).
template <class T, class Members>
CIMEnumerationCursor getProcessorSensors(IClient* client, CIMHandle<T, Members> processor)
{
    return associatedSensorsOf(client, processor.get());
}
template <class T, class Members>
CIMEnumerationCursor getProcessorFans(IClient* client, CIMHandle<T, Members> processor)
{
    return associatedFansOf(client, processor.get());
}
// The fan and power-supply classes live in the hardware folder, above this
// one, so their walks take any handle.
template <class T, class Members>
CIMEnumerationCursor getFanPhysicalElements(IClient* client, CIMHandle<T, Members> fan)
{
    return realizingPhysicalElements(client, fan.get(), {});
}
template <class T, class Members>
CIMEnumerationCursor getPowerSupplyPhysicalElements(IClient* client, CIMHandle<T, Members> powerSupply)
{
    return realizingPhysicalElements(client, powerSupply.get(), {});
}

}  // namespace pelk

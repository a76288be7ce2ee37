// The association walk and its rows.
#include "cim/core/Associations.h"

#include "cim/core/SameInstance.h"
#include "cim/core/SecondaryRead.h"
#include "wsman/PelkError.h"

namespace pelk {

namespace {

// Turns a walk from one object to its associated objects into data: a constant holds the four
// names and traverseAssociation does the work for all of them. The free getters pair a constant
// with the caller's property list or an empty one, and the CIM_ComputerSystem members go through
// walkFrom, which guards against an empty handle. traverseAssociation checks the source before it
// sends anything, asks for instances, and sorts a failure into absent, failed or worth a second
// try with namesFallback. Callers get a cursor in each case unless failedRead or the taking of the
// source's path raises.
constexpr std::uint32_t kIncludeFlags = 0;

// The initialisers are positional and of one type, so swapped roles would still compile. The third
// name is the end the source stands at, the fourth the end the results stand at: here the role is
// the AffectedElement and its service the AffectingElement.
const Association kRoleServices{"CIM_ServiceAffectsElement", "CIM_RoleBasedAuthorizationService",
                                "AffectedElement", "AffectingElement"};
const Association kAccountServices{"CIM_HostedService", "CIM_AccountManagementService", "Antecedent", "Dependent"};
const Association kAccountCapabilities{"CIM_ElementCapabilities", "CIM_AccountManagementCapabilities",
                                       "ManagedElement", "Capabilities"};
// Differs from kAccountCapabilities in the result class alone; association and both ends are the
// same, so that name is what keeps the two kinds of capabilities apart.
const Association kElementCapabilities{"CIM_ElementCapabilities", "CIM_EnabledLogicalElementCapabilities",
                                       "ManagedElement", "Capabilities"};
// Starts at a single device, which is the Dependent end; kSystemSensors asks for the same result
// class from the whole system through another association.
const Association kAssociatedSensors{"CIM_AssociatedSensor", "CIM_Sensor", "Dependent", "Antecedent"};
const Association kAssociatedCooling{"CIM_AssociatedCooling", "CIM_Fan", "Dependent", "Antecedent"};
const Association kRealizes{"CIM_Realizes", "CIM_PhysicalElement", "Dependent", "Antecedent"};
// The processor, memory, sensor and fan walks of a system share CIM_SystemDevice and its ends, and
// only the result class selects the kind of device.
const Association kSystemProcessors{"CIM_SystemDevice", "CIM_Processor", "GroupComponent", "PartComponent"};
const Association kSystemMemory{"CIM_SystemDevice", "CIM_Memory", "GroupComponent", "PartComponent"};
const Association kSystemSensors{"CIM_SystemDevice", "CIM_Sensor", "GroupComponent", "PartComponent"};
const Association kSystemFans{"CIM_SystemDevice", "CIM_Fan", "GroupComponent", "PartComponent"};
const Association kSystemAccounts{"CIM_AccountOnSystem", "CIM_Account", "GroupComponent", "PartComponent"};
const Association kSystemBootSettings{"CIM_ElementSettingData", "CIM_BootConfigSetting", "ManagedElement",
                                      "SettingData"};
// The system is the Dependent end here, not the GroupComponent as in the device walks, and the
// packages come back as CIM_PhysicalElement, the result class kRealizes uses too.
const Association kSystemPackages{"CIM_ComputerSystemPackage", "CIM_PhysicalElement", "Dependent", "Antecedent"};

// The path request of a walk whose instance request was refused: some
// systems answer only the path form. Its absent outcome is the end cursor,
// its failure a failed read of the result class.
CIMEnumerationCursor namesFallback(IClient* client, const COALObject& source, const Association& association,
                                   const std::vector<std::string>& properties)
{
    // The try also covers building the cursor, so an exception from there is sorted like one from
    // the request itself.
    try {
        CIMKeyHolder<CCIMObjectPath> names(client->associatorNames(source.getObjectPath(),
                                                                   association.associationClass,
                                                                   association.resultClass, association.role,
                                                                   association.resultRole));
        // Checked before a cursor is built, so that none starts on an empty answer or a null path.
        if (names.atEnd() || names.key() == nullptr) {
            return CIMEnumerationCursor::end();
        }
        // The answer holds paths, which carry no properties, so the client and the property list
        // go along with it into the cursor.
        return CIMEnumerationCursor(names.share(), client, properties);
    } catch (const std::exception& error) {
        // failedRead either raises out of this handler or notes the failure and comes back, and
        // then the end cursor below is returned as for an absent walk.
        if (readOutcome(error) == ReadOutcome::failed) {
            failedRead(association.resultClass, error);
        }
        return CIMEnumerationCursor::end();
    }
}

// Takes a handle of any class, so each typed system walk needs only its constant. The property
// list is always empty.
template <class T, class Members>
CIMEnumerationCursor walkFrom(IClient* client, const CIMHandle<T, Members>& handle, const Association& association)
{
    // Must come before the handle is dereferenced below; an empty handle gives the end cursor
    // without a request.
    if (handle.empty()) {
        return CIMEnumerationCursor::end();
    }
    return traverseAssociation(client, *handle, association, {});
}

}  // namespace

CIMEnumerationCursor traverseAssociation(IClient* client, const COALObject& source, const Association& association,
                                         const std::vector<std::string>& properties)
{
    // Tested first, so that once reads are cut short neither the source's path is taken nor a
    // request sent.
    if (readsCutShort()) {
        return CIMEnumerationCursor::end();
    }
    // A source the system could not tell from another, or would answer as
    // naming nothing (an absent walk), is not walked from.
    try {
        // Called only for what it throws; its result is dropped. Other exceptions than the one
        // caught here go on to the caller.
        namedInstancePath(source.getObjectPath());
    } catch (const EReferenceNamesNoInstance& error) {
        failedRead(association.resultClass, error);
        return CIMEnumerationCursor::end();
    }
    // A result given here is final: the path request is tried only when there is none.
    auto instances = client->tryAssociators(source.getObjectPath(), association.associationClass,
                                            association.resultClass, association.role, association.resultRole,
                                            kIncludeFlags, properties);
    if (instances) {
        return CIMEnumerationCursor(*instances, client, properties);
    }
    // The client keeps the failure of its last enumeration, so it is fetched before namesFallback
    // can send another request.
    const EnumerationFailure failure = client->lastEnumerationFailure();
    // Absent is ruled out before the codes below are looked at, so a walk the system does not have
    // is neither noted nor tried again.
    if (readOutcome(failure.status) == ReadOutcome::absent) {
        return CIMEnumerationCursor::end();
    }
    if (failure.status.rc == CMPI_RC_EXCHANGE_FAILED || failure.status.rc == CMPI_RC_REFERENCE_UNNAMED) {
        // Lost, unreadable or stalled, or computed on the client up to a
        // reference that names nothing: the path request would fare no better.
        failedRead(association.resultClass, failure);
        return CIMEnumerationCursor::end();
    }
    return namesFallback(client, source, association, properties);
}

// First step of a chain: the identities found here are sources for getIdentityRoles, and the roles
// found there for getRolePrivileges.
CIMEnumerationCursor getAssignedIdentities(IClient* client, const COALObject& account,
                                           const std::vector<std::string>& properties)
{
    return traverseAssociation(client, account, kAssignedIdentity, properties);
}

CIMEnumerationCursor getIdentityRoles(IClient* client, const COALObject& identity,
                                      const std::vector<std::string>& properties)
{
    return traverseAssociation(client, identity, kIdentityRoles, properties);
}

// Uses the same association class as getIdentityRoles in the other direction: the role is the
// Collection end here and the privileges are its Members.
CIMEnumerationCursor getRolePrivileges(IClient* client, const COALObject& role,
                                       const std::vector<std::string>& properties)
{
    return traverseAssociation(client, role, kRolePrivileges, properties);
}

CIMEnumerationCursor getRoleBasedAuthorizationServices(IClient* client, const COALObject& role,
                                                       const std::vector<std::string>& properties)
{
    return traverseAssociation(client, role, kRoleServices, properties);
}

CIMEnumerationCursor getAccountManagementServices(IClient* client, const COALObject& system,
                                                  const std::vector<std::string>& properties)
{
    return traverseAssociation(client, system, kAccountServices, properties);
}

CIMEnumerationCursor getAccountManagementCapabilities(IClient* client, const COALObject& service,
                                                      const std::vector<std::string>& properties)
{
    return traverseAssociation(client, service, kAccountCapabilities, properties);
}

CIMEnumerationCursor getAssociatedSensors(IClient* client, const COALObject& device,
                                          const std::vector<std::string>& properties)
{
    return traverseAssociation(client, device, kAssociatedSensors, properties);
}

CIMEnumerationCursor getEnabledLogicalElementCapabilities(IClient* client, const COALObject& element,
                                                          const std::vector<std::string>& properties)
{
    return traverseAssociation(client, element, kElementCapabilities, properties);
}

// Takes a pointer, unlike the getters above, because a handle's get() is passed straight in; null
// means no device and costs no request.
CIMEnumerationCursor realizingPhysicalElements(IClient* client, const COALObject* device,
                                               const std::vector<std::string>& properties)
{
    if (device == nullptr) {
        return CIMEnumerationCursor::end();
    }
    return traverseAssociation(client, *device, kRealizes, properties);
}

CIMEnumerationCursor associatedSensorsOf(IClient* client, const COALObject* device)
{
    if (device == nullptr) {
        return CIMEnumerationCursor::end();
    }
    return traverseAssociation(client, *device, kAssociatedSensors, {});
}

CIMEnumerationCursor associatedFansOf(IClient* client, const COALObject* device)
{
    if (device == nullptr) {
        return CIMEnumerationCursor::end();
    }
    return traverseAssociation(client, *device, kAssociatedCooling, {});
}

// This and the system walks below accept an empty handle, which walkFrom turns into the end
// cursor.
CIMEnumerationCursor CIM_ComputerSystem::getProcessors(IClient* client, CIMHandle<CIM_ComputerSystem> system)
{
    return walkFrom(client, system, kSystemProcessors);
}

CIMEnumerationCursor CIM_ComputerSystem::getMemory(IClient* client, CIMHandle<CIM_ComputerSystem> system)
{
    return walkFrom(client, system, kSystemMemory);
}

CIMEnumerationCursor CIM_ComputerSystem::getSensors(IClient* client, CIMHandle<CIM_ComputerSystem> system)
{
    return walkFrom(client, system, kSystemSensors);
}

CIMEnumerationCursor CIM_ComputerSystem::getFans(IClient* client, CIMHandle<CIM_ComputerSystem> system)
{
    return walkFrom(client, system, kSystemFans);
}

CIMEnumerationCursor CIM_ComputerSystem::getAccounts(IClient* client, CIMHandle<CIM_ComputerSystem> system)
{
    return walkFrom(client, system, kSystemAccounts);
}

CIMEnumerationCursor CIM_ComputerSystem::getBootConfigSettings(IClient* client,
                                                               CIMHandle<CIM_ComputerSystem> system)
{
    return walkFrom(client, system, kSystemBootSettings);
}

CIMEnumerationCursor CIM_ComputerSystem::getPhysicalPackages(IClient* client, CIMHandle<CIM_ComputerSystem> system)
{
    return walkFrom(client, system, kSystemPackages);
}

}  // namespace pelk

// Reading the power-management association of one system.
#include "cim/services/AssociatedPowerData.h"

#include "cim/core/AssociationTables.h"
#include "cim/core/SecondaryRead.h"
#include "wsman/PelkError.h"
#include "wsman/ValueErrors.h"
#include "wsman/cmpi/CMPIInstance.h"

#include <algorithm>
#include <exception>

namespace pelk {

namespace {

// Finds one system's power data by listing the associations and comparing the keys of their
// UserOfService references with the system's own. readAssociatedPowerData does this for a chosen
// set of properties, and the small read functions each take one field of its snapshot;
// getPowerState raises where they give nothing. The find functions return pointers into the
// caller's vector, so it must outlive them and must not grow meanwhile.
const char* const kUserOfService = "UserOfService";
const char* const kServiceProvided = "ServiceProvided";

}  // namespace

std::vector<CIM_AssociatedPowerManagementService> listAssociatedPowerManagementServices(
    IClient* client, const std::vector<std::string>& properties)
{
    std::vector<CIM_AssociatedPowerManagementService> associations;
    // Only `properties` are requested, so callers that go on to match systems include
    // UserOfService.
    CIMEnumerationCursor cursor = enumerateReadableClassInstances(
        client, properties, emptyObjectPath(), CIM_AssociatedPowerManagementService::cimClassName);
    for (; !cursor.isEnd(); cursor.next()) {
        associations.push_back(cursor.get<CIM_AssociatedPowerManagementService>());
    }
    return associations;
}

CCIMObjectPath getObjectPathValue(COALObject& object, const std::string& name)
{
    // Comes before the read because the listing may have asked for only some of the properties.
    object.ensureProperty(name);
    const CCIMPropertyValue value = object.instance().getProperty(name);
    const CCIMData& data = value.validData();
    // The reference may arrive as an object path or as an embedded instance. A path is cloned, so
    // the result does not depend on `value`, which ends with this function.
    if (data.getType() == CMPI_ref && data.getValue().ref != nullptr) {
        return *CCIMObjectPath(data.getValue().ref, false).clone();
    }
    if (data.getType() == CMPI_instance && data.getValue().inst != nullptr) {
        CMPIStatus rc;
        // For an embedded instance the path is made from its keys. The status is checked before
        // release() gives up ownership of the copy.
        auto copy = data.getValue().inst->clone(&rc);
        checkStatus(rc);
        return CCIMObjectPath::fromInstanceKeys(copy.release(), true);
    }
    // Reached for other types and also for a reference or instance whose pointer is null.
    throw EInvalidValueObject(data.getType());
}

CCIMObjectPath getUserOfService(COALObject& association) { return getObjectPathValue(association, kUserOfService); }

CCIMObjectPath getServiceProvided(COALObject& association)
{
    return getObjectPathValue(association, kServiceProvided);
}

// The system an association's reference names, or nothing when that
// reference cannot be read: such an association names no system.
static std::optional<CCIMObjectPath> readableUserOfService(CIM_AssociatedPowerManagementService& association)
{
    try {
        return getUserOfService(association);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

CIM_AssociatedPowerManagementService* findAssociationOf(
    const CCIMInstance& system, std::vector<CIM_AssociatedPowerManagementService>& associations)
{
    const InstanceKeys keys = instanceKeys(system);
    CIM_AssociatedPowerManagementService* own = nullptr;
    // The loop goes on after a match, so a later reference without keys still raises. An
    // unreadable reference is merely skipped.
    for (CIM_AssociatedPowerManagementService& association : associations) {
        const std::optional<CCIMObjectPath> user = readableUserOfService(association);
        if (!user) {
            continue;
        }
        const InstanceKeys userKeys = instanceKeys(*user);
        // A reference with no key names no system: no power data may pass
        // for this system's absent ones because of it.
        if (!namesAnInstance(userKeys)) {
            throw EReferenceNamesNoInstance(user->getClassName());
        }
        // The first matching association wins; later ones do not replace it.
        if (own == nullptr && namesSameInstance(keys, userKeys)) {
            own = &association;
        }
    }
    // Known by its properties alone, a system no association names may
    // still be one whose keys its properties do not hold.
    if (own == nullptr && !namesAnInstance(keys)) {
        throw EReferenceNamesNoInstance(system.getObjectPath().getClassName());
    }
    return own;
}

void checkUsersOfService(const std::vector<CCIMInstance>& systems,
                         std::vector<CIM_AssociatedPowerManagementService>& associations)
{
    const InstanceTable listed = InstanceTable::of(CIM_ComputerSystem::cimClassName, systems);
    for (CIM_AssociatedPowerManagementService& association : associations) {
        const std::optional<CCIMObjectPath> user = readableUserOfService(association);
        if (!user) {
            continue;
        }
        // The position is not needed; the call is made for its check against the listed systems.
        listed.positionOf(instanceKeys(*user), user->getClassName());
    }
}

CIM_AssociatedPowerManagementService* findOwnAssociation(
    IClient* client, const CCIMInstance& system, std::vector<CIM_AssociatedPowerManagementService>& associations)
{
    CIM_AssociatedPowerManagementService* own = findAssociationOf(system, associations);
    // The common case ends here without a second enumeration. With no associations there is also
    // no reference to check.
    if (own != nullptr || associations.empty()) {
        return own;
    }
    // None names the system: the listing tells a system without power data
    // from an association whose reference names no system.
    std::vector<CCIMInstance> systems;
    for (auto cursor = CIM_ComputerSystem::enumerate(client); !cursor.isEnd(); cursor.next()) {
        systems.push_back(cursor.get<CIM_ComputerSystem>().instance());
    }
    // With no systems listed there is nothing to compare the references with, so the check is left
    // out.
    if (!systems.empty()) {
        checkUsersOfService(systems, associations);
    }
    return nullptr;
}

std::optional<CIM_AssociatedPowerManagementServiceSnapshot> readAssociatedPowerData(
    const CIMHandle<CIM_ComputerSystem>& system, const std::vector<std::string>& properties)
{
    if (system.empty()) {
        return std::nullopt;
    }
    IClient* client = system->getClient();
    std::vector<std::string> wanted = properties;
    // Matching needs UserOfService even when the caller did not ask for it: {"PowerState"} becomes
    // {"UserOfService", "PowerState"}. A list that already has it stays as it is.
    if (std::find(wanted.begin(), wanted.end(), kUserOfService) == wanted.end()) {
        wanted.insert(wanted.begin(), kUserOfService);
    }
    auto associations = listAssociatedPowerManagementServices(client, wanted);
    if (associations.empty()) {
        return std::nullopt;
    }
    const CIM_AssociatedPowerManagementService* own = findOwnAssociation(client, system->instance(), associations);
    if (own == nullptr) {
        return std::nullopt;
    }
    // Returned by value, since `own` points into the local vector that ends here.
    return own->snapshot();
}

// Nothing comes back both when the system has no power data and when its association has no such
// value; the caller cannot tell the two apart. The next two functions behave alike.
std::optional<std::uint16_t> readPowerState(const CIMHandle<CIM_ComputerSystem>& system)
{
    auto data = readAssociatedPowerData(system, {"PowerState"});
    return data ? data->PowerState : std::nullopt;
}

std::optional<std::uint16_t> readRequestedPowerState(const CIMHandle<CIM_ComputerSystem>& system)
{
    auto data = readAssociatedPowerData(system, {"RequestedPowerState"});
    return data ? data->RequestedPowerState : std::nullopt;
}

std::optional<CCIMDateTime> readPowerOnTime(const CIMHandle<CIM_ComputerSystem>& system)
{
    auto data = readAssociatedPowerData(system, {"PowerOnTime"});
    return data ? data->PowerOnTime : std::nullopt;
}

// Makes its own listing instead of using readAssociatedPowerData, because an absent system or
// association must raise here. The plain integer it returns has no room for "no value".
std::uint16_t getPowerState(const CIMHandle<CIM_ComputerSystem>& system)
{
    if (system.empty()) {
        throw EFunctionNotSupported("PowerState");
    }
    auto associations = listAssociatedPowerManagementServices(system->getClient(), {kUserOfService, "PowerState"});
    CIM_AssociatedPowerManagementService* own =
        findOwnAssociation(system->getClient(), system->instance(), associations);
    if (own == nullptr) {
        throwNotSupported("PowerState");
    }
    return own->getUint16Property("PowerState");
}

}  // namespace pelk

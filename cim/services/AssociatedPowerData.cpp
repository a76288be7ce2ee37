// Reading the power-management association of one system.
#include "cim/services/AssociatedPowerData.h"

#include "wsman/PelkError.h"
#include "wsman/ValueErrors.h"
#include "wsman/cmpi/CMPIInstance.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <map>

namespace pelk {

namespace {

const char* const kUserOfService = "UserOfService";

std::string lowerCopy(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// A key's value as comparable text: strings as they are, references by their
// path text, numbers in decimal; "" for anything else.
std::string keyValueText(const CCIMPropertyValue& value)
{
    const CCIMData& data = value.validData();
    if (data.getType() == CMPI_string) {
        return data.toString();
    }
    if (data.getType() == CMPI_ref && data.getValue().ref != nullptr) {
        return CCIMObjectPath(data.getValue().ref, false).toString();
    }
    try {
        return std::to_string(data.asUint64());
    } catch (const std::exception&) {
        return {};
    }
}

std::map<std::string, std::string> keyTexts(const CCIMObjectPath& path)
{
    std::map<std::string, std::string> keys;
    CMPIStatus rc;
    const CMPICount count = path.native()->getKeyCount(&rc);
    checkStatus(rc);
    for (CMPICount i = 0; i < count; ++i) {
        std::string name;
        const CCIMPropertyValue value = path.getKeyAt(i, name);
        keys[lowerCopy(name)] = keyValueText(value);
    }
    return keys;
}

}  // namespace

std::vector<CIM_AssociatedPowerManagementService> listAssociatedPowerManagementServices(
    IClient* client, const std::vector<std::string>& properties)
{
    std::vector<CIM_AssociatedPowerManagementService> associations;
    CIMEnumerationCursor cursor =
        CIM_AssociatedPowerManagementService::enumerateInstances(client, properties, emptyObjectPath());
    for (; !cursor.isEnd(); cursor.next()) {
        associations.push_back(cursor.get<CIM_AssociatedPowerManagementService>());
    }
    return associations;
}

CCIMObjectPath getObjectPathValue(COALObject& object, const std::string& name)
{
    object.ensureProperty(name);
    const CCIMPropertyValue value = object.instance().getProperty(name);
    const CCIMData& data = value.validData();
    if (data.getType() == CMPI_ref && data.getValue().ref != nullptr) {
        return *CCIMObjectPath(data.getValue().ref, false).clone();
    }
    if (data.getType() == CMPI_instance && data.getValue().inst != nullptr) {
        CMPIStatus rc;
        auto copy = data.getValue().inst->clone(&rc);
        checkStatus(rc);
        return CCIMObjectPath::fromInstanceKeys(copy.release(), true);
    }
    throw EInvalidValueObject(data.getType());
}

CCIMObjectPath getUserOfService(COALObject& association) { return getObjectPathValue(association, kUserOfService); }

bool namesSameInstance(const CCIMObjectPath& path, const CCIMObjectPath& reference)
{
    const std::string pathClass = path.getClassName();
    const std::string referenceClass = reference.getClassName();
    if (!pathClass.empty() && !referenceClass.empty() && strcasecmp(pathClass.c_str(), referenceClass.c_str()) != 0) {
        return false;
    }
    const auto wanted = keyTexts(path);
    if (wanted.empty()) {
        return false;
    }
    const auto offered = keyTexts(reference);
    for (const auto& [name, text] : wanted) {
        auto found = offered.find(name);
        if (found == offered.end() || found->second != text) {
            return false;
        }
    }
    return true;
}

CIM_AssociatedPowerManagementService* findAssociationOf(
    const CCIMObjectPath& systemPath, std::vector<CIM_AssociatedPowerManagementService>& associations)
{
    for (CIM_AssociatedPowerManagementService& association : associations) {
        try {
            if (namesSameInstance(systemPath, getUserOfService(association))) {
                return &association;
            }
        } catch (const std::exception&) {
            // An association whose reference cannot be read names no system.
        }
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
    if (std::find(wanted.begin(), wanted.end(), kUserOfService) == wanted.end()) {
        wanted.insert(wanted.begin(), kUserOfService);
    }
    auto associations = listAssociatedPowerManagementServices(client, wanted);
    if (associations.empty()) {
        return std::nullopt;
    }
    const CIM_AssociatedPowerManagementService* own = findAssociationOf(system->getObjectPath(), associations);
    if (own == nullptr) {
        return std::nullopt;
    }
    return own->snapshot();
}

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

std::uint16_t getPowerState(const CIMHandle<CIM_ComputerSystem>& system)
{
    if (system.empty()) {
        throw EFunctionNotSupported("PowerState");
    }
    auto associations = listAssociatedPowerManagementServices(system->getClient(), {kUserOfService, "PowerState"});
    CIM_AssociatedPowerManagementService* own = findAssociationOf(system->getObjectPath(), associations);
    if (own == nullptr) {
        throw EFunctionNotSupported("PowerState");
    }
    return own->getUint16Property("PowerState");
}

}  // namespace pelk

// Building the computer-system information record.
#include "cim/services/ComputerSystemInfo.h"

#include "cim/core/SnapshotTexts.h"
#include "cim/services/AssociatedPowerData.h"
#include "cim/services/PowerManagementService.h"
#include "cim/services/PowerValueMaps.h"

#include <functional>

namespace pelk {

namespace {

using CapabilityReader = std::function<void(ComputerSystemInfo&, const CIMHandle<CIM_ComputerSystem>&)>;

std::optional<std::vector<ComputerSystemInfo>> listInfo(IClient* client, const CapabilityReader& readCapabilities)
{
    CIMEnumerationCursor systems = CIM_ComputerSystem::enumerate(client);
    if (systems.isEnd()) {
        return std::nullopt;
    }
    auto associations = listAssociatedPowerManagementServices(client, associatedPowerProperties());
    std::vector<ComputerSystemInfo> records;
    for (; !systems.isEnd(); systems.next()) {
        CIMHandle<CIM_ComputerSystem> system = CIM_ComputerSystem::fromObject(systems.get<CIM_ComputerSystem>());
        system->initialize(client);
        ComputerSystemInfo info = fillComputerSystemInfo(system->snapshot(), nullptr);
        std::optional<CIM_AssociatedPowerManagementServiceSnapshot> power;
        try {
            if (auto* own = findAssociationOf(system->getObjectPath(), associations)) {
                power = own->snapshot();
            }
        } catch (const std::exception&) {
            // A system whose path cannot be read has no power data.
        }
        setAssociatedPowerData(info, power);
        readCapabilities(info, system);
        records.push_back(std::move(info));
    }
    return records;
}

}  // namespace

const std::vector<std::string>& associatedPowerProperties()
{
    static const std::vector<std::string> kList = {
        "UserOfService",       "PowerState",  "OtherPowerState",
        "RequestedPowerState", "OtherRequestedPowerState", "PowerOnTime",
        "AvailableRequestedPowerStates", "TransitioningToPowerState"};
    return kList;
}

void ComputerSystemInfo::readPowerCapabilities(const CIMHandle<CIM_ComputerSystem>& system)
{
    CIM_PowerManagementService service{CCIMInstance(nullptr, false)};
    CIM_PowerManagementCapabilities found{CCIMInstance(nullptr, false)};
    if (findPowerManagementService(system, service, found)) {
        capabilities = found.snapshot();
    }
}

void ComputerSystemInfo::setPowerCapabilities(const std::vector<CIM_PowerManagementCapabilitiesSnapshot>& records)
{
    if (!records.empty()) {
        capabilities = records.front();
    }
}

void setAssociatedPowerData(ComputerSystemInfo& info,
                            const std::optional<CIM_AssociatedPowerManagementServiceSnapshot>& power)
{
    if (!power) {
        return;
    }
    info.power = *power;
    info.power.PowerStateText = mapValue(power->PowerState, powerStateText);
    info.power.RequestedPowerStateText = mapValue(power->RequestedPowerState, requestedPowerStateText);
}

ComputerSystemInfo fillComputerSystemInfo(const CIM_ComputerSystemSnapshot& snapshot,
                                          const CIMHandle<CIM_ComputerSystem>* system)
{
    ComputerSystemInfo info{snapshot, {}, {}};
    if (system == nullptr || system->empty()) {
        return info;
    }
    (*system)->getClient();
    setAssociatedPowerData(info, readAssociatedPowerData(*system, associatedPowerProperties()));
    info.readPowerCapabilities(*system);
    return info;
}

ComputerSystemInfo readComputerSystemInfo(const CIMHandle<CIM_ComputerSystem>& system)
{
    if (system.empty()) {
        return {};
    }
    return fillComputerSystemInfo(system->snapshot(), &system);
}

std::optional<std::vector<ComputerSystemInfo>> listComputerSystemInfo(IClient* client)
{
    return listInfo(client, [](ComputerSystemInfo& info, const CIMHandle<CIM_ComputerSystem>& system) {
        info.readPowerCapabilities(system);
    });
}

std::optional<std::vector<ComputerSystemInfo>> listComputerSystemInfoWithCapabilities(
    IClient* client, const std::vector<CIM_PowerManagementCapabilitiesSnapshot>& capabilities)
{
    return listInfo(client, [&capabilities](ComputerSystemInfo& info, const CIMHandle<CIM_ComputerSystem>&) {
        info.setPowerCapabilities(capabilities);
    });
}

}  // namespace pelk

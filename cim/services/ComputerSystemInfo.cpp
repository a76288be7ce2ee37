// Building the computer-system information record.
#include "cim/services/ComputerSystemInfo.h"

#include "cim/services/AssociatedPowerData.h"
#include "cim/services/PowerManagementService.h"
#include "cim/services/PowerValueMaps.h"

#include <functional>

namespace pelk {

namespace {

void copySnapshotFields(ComputerSystemInfo& info, const CIM_ComputerSystemSnapshot& snapshot)
{
    info.Name = snapshot.Name;
    info.ElementName = snapshot.ElementName;
    info.CreationClassName = snapshot.CreationClassName;
    info.NameFormat = snapshot.NameFormat;
    info.PrimaryOwnerName = snapshot.PrimaryOwnerName;
    info.PrimaryOwnerContact = snapshot.PrimaryOwnerContact;
    info.EnabledState = snapshot.EnabledState;
    info.EnabledStateText = snapshot.EnabledStateText;
    info.RequestedState = snapshot.RequestedState;
    info.RequestedStateText = snapshot.RequestedStateText;
    info.EnabledDefault = snapshot.EnabledDefault;
    info.EnabledDefaultText = snapshot.EnabledDefaultText;
    info.TimeOfLastStateChange = snapshot.TimeOfLastStateChange;
    info.AvailableRequestedStates = snapshot.AvailableRequestedStates;
    info.AvailableRequestedStatesTexts = snapshot.AvailableRequestedStatesTexts;
    info.TransitioningToState = snapshot.TransitioningToState;
    info.TransitioningToStateText = snapshot.TransitioningToStateText;
    info.Dedicated = snapshot.Dedicated;
    info.DedicatedTexts = snapshot.DedicatedTexts;
}

void copyCapabilities(ComputerSystemInfo& info, const CIM_PowerManagementCapabilitiesSnapshot& capabilities)
{
    info.PowerChangeCapabilities = capabilities.PowerChangeCapabilities;
    info.PowerChangeCapabilitiesTexts = capabilities.PowerChangeCapabilitiesTexts;
    info.PowerStatesSupported = capabilities.PowerStatesSupported;
    info.PowerStatesSupportedTexts = capabilities.PowerStatesSupportedTexts;
    info.RequestedPowerStatesSupported = capabilities.RequestedPowerStatesSupported;
    info.RequestedPowerStatesSupportedTexts = capabilities.RequestedPowerStatesSupportedTexts;
}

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
    CIM_PowerManagementCapabilities capabilities{CCIMInstance(nullptr, false)};
    if (findPowerManagementService(system, service, capabilities)) {
        copyCapabilities(*this, capabilities.snapshot());
    }
}

void ComputerSystemInfo::setPowerCapabilities(const std::vector<CIM_PowerManagementCapabilitiesSnapshot>& capabilities)
{
    if (!capabilities.empty()) {
        copyCapabilities(*this, capabilities.front());
    }
}

void setAssociatedPowerData(ComputerSystemInfo& info,
                            const std::optional<CIM_AssociatedPowerManagementServiceSnapshot>& power)
{
    if (!power) {
        return;
    }
    info.PowerState = power->PowerState;
    info.PowerStateText = power->PowerState ? std::optional(powerStateText(*power->PowerState)) : std::nullopt;
    info.RequestedPowerState = power->RequestedPowerState;
    info.RequestedPowerStateText = power->RequestedPowerState
                                       ? std::optional(requestedPowerStateText(*power->RequestedPowerState))
                                       : std::nullopt;
    info.PowerOnTime = power->PowerOnTime;
    info.AvailableRequestedPowerStates = power->AvailableRequestedPowerStates;
    info.AvailableRequestedPowerStatesTexts = power->AvailableRequestedPowerStatesTexts;
}

ComputerSystemInfo fillComputerSystemInfo(const CIM_ComputerSystemSnapshot& snapshot,
                                          const CIMHandle<CIM_ComputerSystem>* system)
{
    ComputerSystemInfo info;
    copySnapshotFields(info, snapshot);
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

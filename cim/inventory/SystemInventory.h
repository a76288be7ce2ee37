// The whole inventory of one managed system as "enumerate all" reads it: one
// list of records per section, plus what a failing collector left behind.
// A plain value: the collection fills it, the caller owns it afterwards.
#pragma once

#include "cim/core/AccountInfo.h"
#include "cim/core/RoleInfo.h"
#include "cim/hardware/BatteryInfo.h"
#include "cim/hardware/FanInfo.h"
#include "cim/hardware/IndicatorLEDInfo.h"
#include "cim/hardware/MemoryInfo.h"
#include "cim/hardware/OperatingSystemInfo.h"
#include "cim/hardware/PCIDeviceInfo.h"
#include "cim/hardware/PhysicalAssetInfo.h"
#include "cim/hardware/PhysicalComputerSystemViewInfo.h"
#include "cim/hardware/PlatformWatchdogInfo.h"
#include "cim/hardware/PowerSupplyInfo.h"
#include "cim/hardware/ProcessorInfo.h"
#include "cim/hardware/SensorInfo.h"
#include "cim/network/EthernetPortInfo.h"
#include "cim/network/IPNetworkConnectionInfo.h"
#include "cim/network/NetworkPortInfo.h"
#include "cim/network/ProtocolEndpointInfo.h"
#include "cim/network/WiFiPortInfo.h"
#include "cim/profiles/BIOSAttributes.h"
#include "cim/profiles/BootConfigurations.h"
#include "cim/profiles/KVMRedirection.h"
#include "cim/profiles/MakerRecords.h"
#include "cim/profiles/OpaqueData.h"
#include "cim/profiles/RecordLogInfo.h"
#include "cim/profiles/RegisteredProfiles.h"
#include "cim/profiles/classes/CIM_MediaRedirectionSAP.h"
#include "cim/services/ComputerSystemInfo.h"
#include "cim/services/IndicationSubscriptions.h"
#include "cim/services/SoftwareInstallation.h"
#include "cim/services/SoftwareInventory.h"
#include "cim/services/TextRedirection.h"
#include "cim/services/classes/CIM_FilterCollection.h"
#include "cim/services/classes/CIM_FilterCollectionSubscription.h"
#include "cim/services/classes/CIM_IndicationFilter.h"
#include "cim/services/classes/CIM_ListenerDestination.h"
#include "cim/services/classes/CIM_USBRedirectionSAP.h"

#include <bitset>
#include <cstddef>
#include <string>
#include <vector>

namespace pelk {

// The sections by number; a collector's failure names the sections it fills.
enum InventorySection : std::size_t {
    kComputerSystemSection = 0,
    kAccountSection = 1,
    kProcessorSection = 2,
    kMemorySection = 3,
    kFanSection = 4,
    kSensorSection = 5,
    kBatterySection = 6,
    kPowerSupplySection = 7,
    kNetworkPortSection = 8,
    kEthernetPortSection = 9,
    kWiFiPortSection = 10,
    kIPInterfaceSection = 11,
    kIPConfigurationSection = 12,
    kDHCPClientSection = 13,
    kDNSClientSection = 14,
    kSSHSection = 15,
    kTelnetSection = 16,
    kSoftwareSection = 17,
    kSoftwareInstallationSection = 18,
    kOperatingSystemSection = 19,
    kRecordLogSection = 20,
    kPCIDeviceSection = 21,
    kIndicatorLEDSection = 22,
    kPlatformWatchdogSection = 23,
    kPhysicalComputerSystemViewSection = 24,
    kBootConfigSection = 25,
    kBIOSElementSection = 26,
    kBIOSAttributeSection = 27,
    kKVMRedirectionSection = 28,
    kTextRedirectionSection = 29,
    kUSBRedirectionSection = 30,
    kMediaRedirectionSection = 31,
    kRegisteredProfileSection = 32,
    kOpaqueDataSection = 33,
    kServiceProcessorSection = 34,
    kIndicationFilterSection = 35,
    kFilterCollectionSection = 36,
    kListenerDestinationSection = 37,
    kIndicationSubscriptionSection = 38,
    kFilterCollectionSubscriptionSection = 39,
    kRoleSection = 40,
    kLogEntrySection = 41,
    kPhysicalAssetSection = 42,
    kSoftwareInstallationCapabilitiesSection = 43,
    kUpgradableSoftwareSection = 44,
    kVESKSection = 45,
    kPowerScheduleSection = 46,
    kDiskDriveSection = 47,
};
inline constexpr std::size_t kInventorySectionCount = 48;

// A set of sections by number.
using InventorySections = std::bitset<kInventorySectionCount>;
inline InventorySections allInventorySections() { return InventorySections().set(); }

// A section whose collector raised: the records it had moved in before the
// error stay, but the section is not complete.
struct SectionFailure {
    std::size_t section = 0;
    std::string message;
    // Why, in the words a "Reason: " line gives (the message when the error
    // has none of its own).
    std::string reason;
};

struct SystemInventory {
    std::vector<ComputerSystemInfo> computerSystems;
    std::vector<AccountInfo> accounts;
    std::vector<ProcessorInfo> processors;
    std::vector<MemoryInfo> memories;
    std::vector<FanInfo> fans;
    std::vector<NumericSensorInfo> sensors;
    std::vector<BatteryInfo> batteries;
    std::vector<PowerSupplyInfo> powerSupplies;
    std::vector<NetworkPortInfo> networkPorts;
    std::vector<EthernetPortInfo> ethernetPorts;
    std::vector<WiFiPortInfo> wifiPorts;
    std::vector<IPProtocolEndpointInfo> ipInterfaces;
    std::vector<IPNetworkConnectionInfo> ipConfigurations;
    std::vector<DHCPProtocolEndpointInfo> dhcpClients;
    std::vector<DNSProtocolEndpointInfo> dnsClients;
    std::vector<SSHProtocolEndpointInfo> sshEndpoints;
    std::vector<TelnetProtocolEndpointInfo> telnetEndpoints;
    std::vector<SoftwareRecord> software;
    std::vector<SoftwareInstallationServiceInfo> softwareInstallationServices;
    std::vector<OperatingSystemInfo> operatingSystems;
    std::vector<RecordLogInfo> recordLogs;
    std::vector<PCIDeviceInfo> pciDevices;
    std::vector<IndicatorLEDInfo> indicatorLEDs;
    std::vector<PlatformWatchdogServiceInfo> platformWatchdogs;
    std::vector<PhysicalComputerSystemViewInfo> physicalComputerSystemViews;
    std::vector<BootConfigInfo> bootConfigs;
    std::vector<BIOSElementInfo> biosElements;
    std::vector<BIOSAttributeInfo> biosAttributes;
    std::vector<KVMRedirectionInfo> kvmRedirections;
    std::vector<TextRedirectionInfo> textRedirections;
    std::vector<CIM_USBRedirectionSAPSnapshot> usbRedirections;
    std::vector<CIM_MediaRedirectionSAPSnapshot> mediaRedirections;
    std::vector<RegisteredProfileInfo> registeredProfiles;
    std::vector<OpaqueDataInfo> opaqueData;
    std::vector<ComputerSystemInfo> serviceProcessors;
    std::vector<CIM_IndicationFilterSnapshot> indicationFilters;
    std::vector<CIM_FilterCollectionSnapshot> filterCollections;
    std::vector<CIM_ListenerDestinationSnapshot> listenerDestinations;
    std::vector<IndicationSubscriptionInfo> indicationSubscriptions;
    std::vector<CIM_FilterCollectionSubscriptionSnapshot> filterCollectionSubscriptions;
    std::vector<RoleInfo> roles;
    std::vector<LogEntryInfo> logEntries;
    std::vector<PhysicalAssetInfo> physicalAssets;
    std::vector<SoftwareInstallationServiceCapabilitiesInfo> softwareInstallationCapabilities;
    std::vector<SoftwareRecord> upgradableSoftware;
    std::vector<VESKInfo> vesk;
    std::vector<PowerScheduleInfo> powerSchedules;
    std::vector<DiskDriveInfo> diskDrives;

    // The KVM modes the platform offers, read with the KVM services so that
    // their output records need no request of their own.
    std::vector<std::string> kvmModeNames;
    // One entry per section of a collector that raised, in the order of the runs.
    std::vector<SectionFailure> failures;

    // The failure of `section`, or null when its collector succeeded (or never ran).
    const SectionFailure* failureOf(std::size_t section) const;
};

}  // namespace pelk

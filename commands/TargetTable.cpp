// The target table. A target adds itself with one row: type, vocabulary (word,
// resource name, collection header), help description and printer, open step
// and enumerate handler. A step that is not built yet stands as kNotBuiltIn.
#include "commands/TargetTable.h"

#include "cim/core/AccountInfo.h"
#include "cim/core/RoleInfo.h"
#include "commands/InstanceTarget.h"
#include "commands/indications/IndicationTargets.h"
#include "commands/hardware/BatteryTarget.h"
#include "commands/hardware/FanTarget.h"
#include "commands/hardware/IndicatorLEDTarget.h"
#include "commands/hardware/MemoryTarget.h"
#include "commands/hardware/OperatingSystemTarget.h"
#include "commands/hardware/PCIDeviceTarget.h"
#include "commands/hardware/PlatformWatchdogTarget.h"
#include "commands/hardware/PowerSupplyTarget.h"
#include "commands/hardware/PhysicalAssetTarget.h"
#include "commands/hardware/PhysicalComputerSystemViewTarget.h"
#include "commands/hardware/ProcessorTarget.h"
#include "commands/hardware/SensorTarget.h"
#include "commands/network/PortTargets.h"
#include "commands/network/DHCPClientTarget.h"
#include "commands/network/DNSClientTarget.h"
#include "commands/network/IPConfigurationTarget.h"
#include "commands/network/IPInterfaceTarget.h"
#include "commands/network/SSHTarget.h"
#include "commands/network/TelnetTarget.h"
#include "commands/profiles/BIOSTarget.h"
#include "commands/profiles/BootConfigTarget.h"
#include "commands/profiles/OpaqueDataTarget.h"
#include "commands/profiles/RecordLogTarget.h"
#include "commands/profiles/RegisteredProfileTarget.h"
#include "commands/profiles/SoftwareInstallationTargets.h"
#include "commands/profiles/SoftwareTarget.h"
#include "commands/redirection/KVMRedirectionJsonIo.h"
#include "commands/redirection/TextRedirectionJsonIo.h"
// USB and media redirection targets.
#include "commands/redirection/MediaRedirectionJsonIo.h"
#include "commands/redirection/USBRedirectionJsonIo.h"
#include "commands/system/ComputerSystemTarget.h"
#include "commands/system/InstanceListings.h"
#include "commands/system/LogEntryTarget.h"
#include "commands/system/RoleTarget.h"
#include "commands/system/ServiceProcessorTarget.h"
#include "commands/system/UserTarget.h"
// The maker's own classes.
#include "commands/system/DiskInfoTarget.h"
#include "commands/system/PowerSchedulerTarget.h"
#include "commands/system/VESKTarget.h"

#include <array>
#include <cstddef>

namespace vantrel {

namespace {

constexpr std::nullptr_t kNotBuiltIn = nullptr;

// clang-format off
constexpr std::array<TargetRow, kTargetTypeCount> kTargetRows{{
    {0, {"computersystem", "ComputerSystem",
         {"/DASH/v1/ComputerSystemCollection", "#ComputerSystemCollection.v1_5_1.ComputerSystemCollection", "ComputerSystemCollection", "Computer System Collection"}},
     "Computer system management", printComputerSystemHelp, openComputerSystemTarget, enumerateComputerSystemCommand},
    {1, {"processor", "Processor",
         {"/DASH/v1/ProcessorCollection", "#ProcessorCollection.v1_0_0.ProcessorCollection", "ProcessorCollection", "Processor Collection"}},
     "Processor information", printProcessorHelp, openProcessorTarget, enumerateProcessors},
    {2, {"memory", "Memory",
         {"/DASH/v1/MemoryCollection", "#MemoryCollection.v1_0_0.MemoryCollection", "MemoryCollection", "Memory Collection"}},
     "Memory information", printMemoryHelp, openMemoryTarget, enumerateMemories},
    {3, {"sensor", "Sensor",
         {"/DASH/v1/SensorCollection", "#SensorCollection.v1_5_1.SensorCollection", "SensorCollection", "Sensor Collection"}},
     "Sensor monitoring", printSensorHelp, openSensorTarget, enumerateSensors},
    {4, {"powersupply", "PowerSupply",
         {"/DASH/v1/PowerSupplyCollection", "#PowerSupplyCollection.v1_0_0.PowerSupplyCollection", "PowerSupplyCollection", "Power Supply Collection"}},
     "Power supply information", printPowerSupplyHelp, openPowerSupplyTarget, enumeratePowerSupplies},
    {5, {"fan", "Fan",
         {"/DASH/v1/FanCollection", "#FanCollection.v1_0_0.FanCollection", "FanCollection", "Fan Collection"}},
     "Fan management", printFanHelp, openFanTarget, enumerateFans},
    {6, {"bootconfig", "BootConfiguration",
         {"/DASH/v1/BootConfigurationCollection", "#BootConfigurationCollection.v1_0_0.BootConfigurationCollection", "BootConfigurationCollection", "Boot Config Collection"}},
     "Boot configuration", printBootConfigHelp, openBootConfigTarget, enumerateBootConfigs},
    {7, {"user", "User",
         {"/DASH/v1/AccountService/ManagerAccountCollection", "#ManagerAccountCollection.v1_0_0.ManagerAccountCollection", "ManagerAccountCollection", "Manager Account Collection"}},
     "User management", printUserHelp,
     openInstanceTarget<CUserJsonIo, &pelk::CIM_Account::enumerate, listAccounts>,
     enumerateInstances<pelk::collectAccountInfo, makeManagerAccountDispatcher>},
    {8, {"role", "Role",
         {"/DASH/v1/RoleCollection", "#RoleCollection.v1_0_0.RoleCollection", "RoleCollection", "Role Collection"}},
     "Role management", printRoleHelp,
     openInstanceTarget<CRoleJsonIo, &pelk::CIM_Role::enumerate, listRoles>,
     enumerateInstances<pelk::collectRoleInfo, makeRoleDispatcher>},
    {9, {"software", "Software",
         {"/DASH/v1/SoftwareCollection", "#SoftwareCollection.v1_0_0.SoftwareCollection", "SoftwareCollection", "Software Collection"}},
     "Software management", printSoftwareHelp, openSoftwareTarget, enumerateSoftware},
    {10, {"operatingsystem", "OperatingSystem",
         {"/DASH/v1/OperatingSystemCollection", "#OperatingSystemCollection.v1_0_0.OperatingSystemCollection", "OperatingSystemCollection", "Operating System Collection"}},
     "Operating system information", printOperatingSystemHelp, openOperatingSystemTarget, enumerateOperatingSystems},
    {11, {"asset", "PhysicalAsset",
         {"/DASH/v1/PhysicalAssetCollection", "#PhysicalAssetCollection.v1_0_0.PhysicalAssetCollection", "PhysicalAssetCollection", "Physical Asset Collection"}},
     "Physical asset information", printAssetHelp, openAssetTarget, enumerateAssets},
    {12, {"bios", "BIOS",
         {"/DASH/v1/BIOSCollection", "#BIOSCollection.v1_0_0.BIOSCollection", "BIOSCollection", "BIOS Collection"}},
     "BIOS management", printBIOSHelp, openBIOSTarget, enumerateBIOSElements},
    {13, {"serviceprocessor", "ServiceProcessor",
         {"/DASH/v1/ServiceProcessorCollection", "#ServiceProcessorCollection.v1_0_0.ServiceProcessorCollection", "ServiceProcessorCollection", "Service Processor Collection"}},
     "Service processor information", printServiceProcessorHelp, openServiceProcessorTarget, enumerateServiceProcessors, true},
    {14, {"pcidevice", "PCIDevice",
         {"/DASH/v1/PCIDeviceCollection", "#PCIDeviceCollection.v1_0_0.PCIDeviceCollection", "PCIDeviceCollection", "PCI Device Collection"}},
     "PCI device information", printPCIDeviceHelp, openPCIDeviceTarget, enumeratePCIDevices},
    {15, {"physicalcomputersystemview", "PhysicalComputerSystemView",
         {"/DASH/v1/PhysicalComputerSystemViewCollection", "#PhysicalComputerSystemViewCollection.v1_0_0.PhysicalComputerSystemViewCollection", "PhysicalComputerSystemViewCollection", "PhysicalComputerSystemView Collection"}},
     "Physical computer system view", printPhysicalComputerSystemViewHelp,
     openPhysicalComputerSystemViewTarget, enumeratePhysicalComputerSystemViews},
    {16, {"ipconfiguration", "IPConfiguration",
         {"/DASH/v1/IPConfigurationCollection", "#IPConfigurationCollection.v1_0_0.IPConfigurationCollection", "IPConfigurationCollection", "IPConfiguration Collection"}},
     "IP configuration", printIPConfigurationHelp, openIPConfigurationTarget, enumerateIPConfigurations},
    {17, {"indicatorled", "IndicatorLED",
         {"/DASH/v1/IndicatorLEDCollection", "#IndicatorLEDCollection.v1_0_0.IndicatorLEDCollection", "IndicatorLEDCollection", "Indicator LED Collection"}},
     "Indicator LED management", printIndicatorLEDHelp, openIndicatorLEDTarget, enumerateIndicatorLEDs},
    {18, {"mediaredirection", "MediaRedirection",
         {"/DASH/v1/MediaRedirectionCollection", "#MediaRedirectionCollection.v1_0_0.MediaRedirectionCollection", "MediaRedirectionCollection", "Media Redirection Collection"}},
     "Media redirection", printMediaRedirectionHelp, openMediaRedirectionTarget, enumerateMediaRedirections},
    {19, {"platformwatchdog", "PlatformWatchdog",
         {"/DASH/v1/PlatformWatchdogCollection", "#PlatformWatchdogCollection.v1_0_0.PlatformWatchdogCollection", "PlatformWatchdogCollection", "Platform Watchdog Collection"}},
     "Platform watchdog", printPlatformWatchdogHelp, openPlatformWatchdogTarget, enumeratePlatformWatchdogs},
    {20, {"ssh", "SSH",
         {"/DASH/v1/SSHCollection", "#SSHCollection.v1_0_0.SSHCollection", "SSHCollection", "SSH Collection"}},
     "SSH configuration", printSSHHelp, openSSHTarget, enumerateSSHs},
    {21, {"telnet", "Telnet",
         {"/DASH/v1/TelnetCollection", "#TelnetCollection.v1_0_0.TelnetCollection", "TelnetCollection", "Telnet Collection"}},
     "Telnet configuration", printTelnetHelp, openTelnetTarget, enumerateTelnets},
    {22, {"textredirection", "TextRedirection",
         {"/DASH/v1/TextRedirectionCollection", "#TextRedirectionCollection.v1_0_0.TextRedirectionCollection", "TextRedirectionCollection", "Text Redirection Collection"}},
     "Text redirection", printTextRedirectionHelp, openTextRedirectionTarget, enumerateTextRedirections},
    {23, {"usbredirection", "USBRedirection",
         {"/DASH/v1/USBRedirectionCollection", "#USBRedirectionCollection.v1_0_0.USBRedirectionCollection", "USBRedirectionCollection", "USB Redirection Collection"}},
     "USB redirection", printUSBRedirectionHelp, openUSBRedirectionTarget, enumerateUSBRedirections},
    {24, {"opaquemanagementdata", "OpaqueManagementData",
         {"/DASH/v1/OpaqueManagementDataCollection", "#OpaqueManagementDataCollection.v1_0_0.OpaqueManagementDataCollection", "OpaqueManagementDataCollection", "OpaqueManagementData Collection"}},
     "Opaque management data", printOpaqueManagementDataHelp, openOpaqueManagementDataTarget, enumerateOpaqueManagementData},
    {25, {"battery", "Battery",
         {"/DASH/v1/BatteryCollection", "#BatteryCollection.v1_0_0.BatteryCollection", "BatteryCollection", "Battery Collection"}},
     "Battery management", printBatteryHelp, openBatteryTarget, enumerateBatteries},
    {26, {"networkport", "NetworkPort",
         {"/DASH/v1/NetworkPortCollection", "#NetworkPortCollection.v1_0_0.NetworkPortCollection", "NetworkPortCollection", "Network Port Collection"}},
     "Network port information", printNetworkPortHelp, openNetworkPortTarget, enumerateNetworkPorts},
    {27, {"wifiport", "WiFiPort",
         {"/DASH/v1/WiFiPortCollection", "#WiFiPortCollection.v1_0_0.WiFiPortCollection", "WiFiPortCollection", "WiFiPort Collection"}},
     "WiFi port information", printWiFiPortHelp, openWiFiPortTarget, enumerateWiFiPorts},
    {28, {"dhcpclient", "DHCPClient",
         {"/DASH/v1/DHCPClientCollection", "#DHCPClientCollection.v1_0_0.DHCPClientCollection", "DHCPClientCollection", "DHCPClient Collection"}},
     "DHCP client configuration", printDHCPClientHelp, openDHCPClientTarget, enumerateDHCPClients},
    {29, {"ipinterface", "IPInterface",
         {"/DASH/v1/IPInterfaceCollection", "#IPInterfaceCollection.v1_0_0.IPInterfaceCollection", "IPInterfaceCollection", "IPInterface Collection"}},
     "IP interface configuration", printIPInterfaceHelp, openIPInterfaceTarget, enumerateIPInterfaces},
    {30, {"dnsclient", "DNSClient",
         {"/DASH/v1/DNSClientCollection", "#DNSClientCollection.v1_0_0.DNSClientCollection", "DNSClientCollection", "DNSClient Collection"}},
     "DNS client configuration", printDNSClientHelp, openDNSClientTarget, enumerateDNSClients},
    {31, {"registeredprofile", "RegisteredProfile",
         {"/DASH/v1/RegisteredProfileCollection", "#RegisteredProfileCollection.v1_0_0.RegisteredProfileCollection", "RegisteredProfileCollection", "RegisteredProfile Collection"}},
     "Registered profile support", printRegisteredProfileTargetHelp, openRegisteredProfileTarget,
     enumerateRegisteredProfiles},
    {32, {"ethernetport", "EthernetPort",
         {"/DASH/v1/EthernetPortCollection", "#EthernetPortCollection.v1_0_0.EthernetPortCollection", "EthernetPortCollection", "EthernetPort Collection"}},
     "Ethernet port information", printEthernetPortTargetHelp, openEthernetPortTarget, enumerateEthernetPorts},
    {33, {"indicationfilter", "Indication Filter",
         {"/DASH/v1/IndicationFilterCollection", "#IndicationFilterCollection.v1_0_0.IndicationFilterCollection", "IndicationFilterCollection", "Indication Filter Collection"}},
     "Indication filter management", printIndicationFilterHelp, openIndicationFilterTarget, enumerateIndicationFilters, true},
    {34, {"filtercollection", "Filter Collection",
         {"/DASH/v1/FilterCollectionCollection", "#FilterCollectionCollection.v1_0_0.FilterCollectionCollection", "FilterCollectionCollection", "Filter Collection Collection"}},
     "Filter collection management", printFilterCollectionHelp, openFilterCollectionTarget, enumerateFilterCollections},
    {35, {"alertdestination", "AlertDestination",
         {"/DASH/v1/AlertDestinationCollection", "#AlertDestinationCollection.v1_0_0.AlertDestinationCollection", "AlertDestinationCollection", "Alert Destination Collection"}},
     "Alert destination management", printAlertDestinationHelp, openAlertDestinationTarget, enumerateAlertDestinations},
    {36, {"indicationsubscription", "IndicationSubscription",
         {"/DASH/v1/IndicationSubscriptionCollection", "#IndicationSubscriptionCollection.v1_0_0.IndicationSubscriptionCollection", "IndicationSubscriptionCollection", "Indication Subscription Collection"}},
     "Indication subscription management", printIndicationSubscriptionHelp, openIndicationSubscriptionTarget, enumerateIndicationSubscriptions},
    {37, {"recordlog", "RecordLog",
         {"/DASH/v1/RecordLogCollection", "#RecordLogCollection.v1_0_0.RecordLogCollection", "RecordLogCollection", "Record Log Collection"}},
     "Record log", printRecordLogTargetHelp, openRecordLogTarget, enumerateRecordLogs},
    {38, {"logentry", "LogEntry",
         {"/DASH/v1/LogEntryCollection", "#LogEntryCollection.v1_0_0.LogEntryCollection", "LogEntryCollection", "Log Entry Collection"}},
     "Log entry", printLogEntryTargetHelp, openLogEntryTarget, enumerateLogEntries},
    {39, {"kvmredirection", "KVMRedirection",
         {"/DASH/v1/KVMRedirectionCollection", "#KVMRedirectionCollection.v1_0_0.KVMRedirectionCollection", "KVMRedirectionCollection", "KVM Collection"}},
     "KVM redirection", printKVMRedirectionHelp, openKVMRedirectionTarget, enumerateKVMRedirections},
    {40, {"vesk", "VESK",
         {"/DASH/v1/VESKCollection", "#VESKCollection.v1_5_1.VESKCollection", "VESKCollection", "VESK Collection"}},
     "Norvex Cloud Management Service", printVESKHelp, openVESKInformationTarget, enumerateVESKCommand},
    {41, {"diskinfo", "DiskInfo",
         {"/DASH/v1/DiskInfoCollection", "#DiskInfoCollection.v1_5_1.DiskInfoCollection", "DiskInfoCollection", "DiskInfo Collection"}},
     "Disk information", printDiskInfoHelp, openDiskDriveTarget, enumerateDiskInfoCommand},
    {42, {"powerscheduler", "PowerScheduler",
         {"/DASH/v1/PowerSchedulerCollection", "#PowerSchedulerCollection.v1_5_1.PowerSchedulerCollection", "PowerSchedulerCollection", "PowerScheduler Collection"}},
     "Power scheduler", printPowerSchedulerHelp, openPowerSchedulerTarget, enumeratePowerSchedulerCommand},
    {43, {"softwareinstallationservice", "SoftwareInstallationService",
         {"/DASH/v1/SoftwareInstallationCollection", "#SoftwareInstallationCollection.v1_0_0.SoftwareInstallationCollection", "SoftwareInstallationCollection", "SoftwareInstallation Collection"}},
     "Software installation service", printSoftwareInstallationServiceHelp, openSoftwareInstallationServiceTarget, enumerateSoftwareInstallationServices},
    {44, {"softwareinstallationservicecapabilities", "SoftwareInstallationServiceCapabilities",
         {"/DASH/v1/SoftwareInstallationServiceCapabilitiesCollection", "#SoftwareInstallationServiceCapabilitiesCollection.v1_0_0.SoftwareInstallationServiceCapabilitiesCollection", "SoftwareInstallationServiceCapabilitiesCollection", "SoftwareInstallationServiceCapabilities Collection"}},
     "Software installation capabilities", printSoftwareInstallationServiceCapabilitiesHelp, openSoftwareInstallationServiceCapabilitiesTarget, enumerateSoftwareInstallationServiceCapabilities},
    {45, {"upgradablesoftware", "UpgradableSoftware",
         {"/DASH/v1/UpgradableSoftwareCollection", "#UpgradableSoftwareCollection.v1_0_0.UpgradableSoftwareCollection", "UpgradableSoftwareCollection", "Upgradable Software Collection"}},
     "Upgradable software (JSON mode only)", printUpgradableSoftwareHelp, openUpgradableSoftwareTarget, enumerateUpgradableSoftware},
}};
// clang-format on

constexpr bool rowsInTypeOrder()
{
    for (std::size_t i = 0; i < kTargetRows.size(); ++i) {
        if (kTargetRows[i].type != static_cast<TargetType>(i)) {
            return false;
        }
    }
    return true;
}
static_assert(rowsInTypeOrder(), "row n of the target table must have type n");

template <class Column, class Pick>
constexpr std::array<Column, kTargetTypeCount> column(Pick pick)
{
    std::array<Column, kTargetTypeCount> values{};
    for (std::size_t i = 0; i < kTargetRows.size(); ++i) {
        values[i] = pick(kTargetRows[i]);
    }
    return values;
}

constexpr auto kTargetWords = column<TargetWord>([](const TargetRow& row) { return row.vocabulary; });

constexpr auto kTargetHelpTopics = column<HelpTopic>([](const TargetRow& row) {
    return HelpTopic{row.type, row.vocabulary.word, row.helpDescription, nullptr, row.help};
});

}  // namespace

std::span<const TargetRow> targetTable() { return kTargetRows; }

const TargetRow* findTargetRow(TargetType type)
{
    if (type < 0 || type >= kTargetTypeCount) {
        return nullptr;
    }
    return &kTargetRows[static_cast<std::size_t>(type)];
}

void installTargetTable()
{
    installTargetWords(kTargetWords);
    installTargetHelpTopics(kTargetHelpTopics);
}

PathWord readPathWord(std::string_view word)
{
    return PathWord{parseInstanceIndex(word), lookupTargetType(targetBaseName(word))};
}

}  // namespace vantrel

// The table of target words and the parsing of path words.
#include "core/TargetVocabulary.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <map>

namespace vantrel {
namespace {

struct TargetRow {
    std::string_view word;
    std::string_view resourceName;
    CollectionHeader header;
};

// Row n describes target type n.
constexpr std::array<TargetRow, kTargetTypeCount> kTargetRows{{
    {"computersystem", "ComputerSystem", {"/DASH/v1/ComputerSystemCollection", "#ComputerSystemCollection.v1_5_1.ComputerSystemCollection", "ComputerSystemCollection", "Computer System Collection"}},
    {"processor", "Processor", {"/DASH/v1/ProcessorCollection", "#ProcessorCollection.v1_0_0.ProcessorCollection", "ProcessorCollection", "Processor Collection"}},
    {"memory", "Memory", {"/DASH/v1/MemoryCollection", "#MemoryCollection.v1_0_0.MemoryCollection", "MemoryCollection", "Memory Collection"}},
    {"sensor", "Sensor", {"/DASH/v1/SensorCollection", "#SensorCollection.v1_5_1.SensorCollection", "SensorCollection", "Sensor Collection"}},
    {"powersupply", "PowerSupply", {"/DASH/v1/PowerSupplyCollection", "#PowerSupplyCollection.v1_0_0.PowerSupplyCollection", "PowerSupplyCollection", "Power Supply Collection"}},
    {"fan", "Fan", {"/DASH/v1/FanCollection", "#FanCollection.v1_0_0.FanCollection", "FanCollection", "Fan Collection"}},
    {"bootconfig", "BootConfiguration", {"/DASH/v1/BootConfigurationCollection", "#BootConfigurationCollection.v1_0_0.BootConfigurationCollection", "BootConfigurationCollection", "Boot Config Collection"}},
    {"user", "User", {"/DASH/v1/AccountService/ManagerAccountCollection", "#ManagerAccountCollection.v1_0_0.ManagerAccountCollection", "ManagerAccountCollection", "Manager Account Collection"}},
    {"role", "Role", {"/DASH/v1/RoleCollection", "#RoleCollection.v1_0_0.RoleCollection", "RoleCollection", "Role Collection"}},
    {"software", "Software", {"/DASH/v1/SoftwareCollection", "#SoftwareCollection.v1_0_0.SoftwareCollection", "SoftwareCollection", "Software Collection"}},
    {"operatingsystem", "OperatingSystem", {"/DASH/v1/OperatingSystemCollection", "#OperatingSystemCollection.v1_0_0.OperatingSystemCollection", "OperatingSystemCollection", "Operating System Collection"}},
    {"asset", "PhysicalAsset", {"/DASH/v1/PhysicalAssetCollection", "#PhysicalAssetCollection.v1_0_0.PhysicalAssetCollection", "PhysicalAssetCollection", "Physical Asset Collection"}},
    {"bios", "BIOS", {"/DASH/v1/BIOSCollection", "#BIOSCollection.v1_0_0.BIOSCollection", "BIOSCollection", "BIOS Collection"}},
    {"serviceprocessor", "ServiceProcessor", {"/DASH/v1/ServiceProcessorCollection", "#ServiceProcessorCollection.v1_0_0.ServiceProcessorCollection", "ServiceProcessorCollection", "Service Processor Collection"}},
    {"pcidevice", "PCIDevice", {"/DASH/v1/PCIDeviceCollection", "#PCIDeviceCollection.v1_0_0.PCIDeviceCollection", "PCIDeviceCollection", "PCI Device Collection"}},
    {"physicalcomputersystemview", "PhysicalComputerSystemView", {"/DASH/v1/PhysicalComputerSystemViewCollection", "#PhysicalComputerSystemViewCollection.v1_0_0.PhysicalComputerSystemViewCollection", "PhysicalComputerSystemViewCollection", "PhysicalComputerSystemView Collection"}},
    {"ipconfiguration", "IPConfiguration", {"/DASH/v1/IPConfigurationCollection", "#IPConfigurationCollection.v1_0_0.IPConfigurationCollection", "IPConfigurationCollection", "IPConfiguration Collection"}},
    {"indicatorled", "IndicatorLED", {"/DASH/v1/IndicatorLEDCollection", "#IndicatorLEDCollection.v1_0_0.IndicatorLEDCollection", "IndicatorLEDCollection", "Indicator LED Collection"}},
    {"mediaredirection", "MediaRedirection", {"/DASH/v1/MediaRedirectionCollection", "#MediaRedirectionCollection.v1_0_0.MediaRedirectionCollection", "MediaRedirectionCollection", "Media Redirection Collection"}},
    {"platformwatchdog", "PlatformWatchdog", {"/DASH/v1/PlatformWatchdogCollection", "#PlatformWatchdogCollection.v1_0_0.PlatformWatchdogCollection", "PlatformWatchdogCollection", "Platform Watchdog Collection"}},
    {"ssh", "SSH", {"/DASH/v1/SSHCollection", "#SSHCollection.v1_0_0.SSHCollection", "SSHCollection", "SSH Collection"}},
    {"telnet", "Telnet", {"/DASH/v1/TelnetCollection", "#TelnetCollection.v1_0_0.TelnetCollection", "TelnetCollection", "Telnet Collection"}},
    {"textredirection", "TextRedirection", {"/DASH/v1/TextRedirectionCollection", "#TextRedirectionCollection.v1_0_0.TextRedirectionCollection", "TextRedirectionCollection", "Text Redirection Collection"}},
    {"usbredirection", "USBRedirection", {"/DASH/v1/USBRedirectionCollection", "#USBRedirectionCollection.v1_0_0.USBRedirectionCollection", "USBRedirectionCollection", "USB Redirection Collection"}},
    {"opaquemanagementdata", "OpaqueManagementData", {"/DASH/v1/OpaqueManagementDataCollection", "#OpaqueManagementDataCollection.v1_0_0.OpaqueManagementDataCollection", "OpaqueManagementDataCollection", "OpaqueManagementData Collection"}},
    {"battery", "Battery", {"/DASH/v1/BatteryCollection", "#BatteryCollection.v1_0_0.BatteryCollection", "BatteryCollection", "Battery Collection"}},
    {"networkport", "NetworkPort", {"/DASH/v1/NetworkPortCollection", "#NetworkPortCollection.v1_0_0.NetworkPortCollection", "NetworkPortCollection", "Network Port Collection"}},
    {"wifiport", "WiFiPort", {"/DASH/v1/WiFiPortCollection", "#WiFiPortCollection.v1_0_0.WiFiPortCollection", "WiFiPortCollection", "WiFiPort Collection"}},
    {"dhcpclient", "DHCPClient", {"/DASH/v1/DHCPClientCollection", "#DHCPClientCollection.v1_0_0.DHCPClientCollection", "DHCPClientCollection", "DHCPClient Collection"}},
    {"ipinterface", "IPInterface", {"/DASH/v1/IPInterfaceCollection", "#IPInterfaceCollection.v1_0_0.IPInterfaceCollection", "IPInterfaceCollection", "IPInterface Collection"}},
    {"dnsclient", "DNSClient", {"/DASH/v1/DNSClientCollection", "#DNSClientCollection.v1_0_0.DNSClientCollection", "DNSClientCollection", "DNSClient Collection"}},
    {"registeredprofile", "RegisteredProfile", {"/DASH/v1/RegisteredProfileCollection", "#RegisteredProfileCollection.v1_0_0.RegisteredProfileCollection", "RegisteredProfileCollection", "RegisteredProfile Collection"}},
    {"ethernetport", "EthernetPort", {"/DASH/v1/EthernetPortCollection", "#EthernetPortCollection.v1_0_0.EthernetPortCollection", "EthernetPortCollection", "EthernetPort Collection"}},
    {"indicationfilter", "Indication Filter", {"/DASH/v1/IndicationFilterCollection", "#IndicationFilterCollection.v1_0_0.IndicationFilterCollection", "IndicationFilterCollection", "Indication Filter Collection"}},
    {"filtercollection", "Filter Collection", {"/DASH/v1/FilterCollectionCollection", "#FilterCollectionCollection.v1_0_0.FilterCollectionCollection", "FilterCollectionCollection", "Filter Collection Collection"}},
    {"alertdestination", "AlertDestination", {"/DASH/v1/AlertDestinationCollection", "#AlertDestinationCollection.v1_0_0.AlertDestinationCollection", "AlertDestinationCollection", "Alert Destination Collection"}},
    {"indicationsubscription", "IndicationSubscription", {"/DASH/v1/IndicationSubscriptionCollection", "#IndicationSubscriptionCollection.v1_0_0.IndicationSubscriptionCollection", "IndicationSubscriptionCollection", "Indication Subscription Collection"}},
    {"recordlog", "RecordLog", {"/DASH/v1/RecordLogCollection", "#RecordLogCollection.v1_0_0.RecordLogCollection", "RecordLogCollection", "Record Log Collection"}},
    {"logentry", "LogEntry", {"/DASH/v1/LogEntryCollection", "#LogEntryCollection.v1_0_0.LogEntryCollection", "LogEntryCollection", "Log Entry Collection"}},
    {"kvmredirection", "KVMRedirection", {"/DASH/v1/KVMRedirectionCollection", "#KVMRedirectionCollection.v1_0_0.KVMRedirectionCollection", "KVMRedirectionCollection", "KVM Collection"}},
    {"vesk", "VESK", {"/DASH/v1/VESKCollection", "#VESKCollection.v1_5_1.VESKCollection", "VESKCollection", "VESK Collection"}},
    {"diskinfo", "DiskInfo", {"/DASH/v1/DiskInfoCollection", "#DiskInfoCollection.v1_5_1.DiskInfoCollection", "DiskInfoCollection", "DiskInfo Collection"}},
    {"powerscheduler", "PowerScheduler", {"/DASH/v1/PowerSchedulerCollection", "#PowerSchedulerCollection.v1_5_1.PowerSchedulerCollection", "PowerSchedulerCollection", "PowerScheduler Collection"}},
    {"softwareinstallationservice", "SoftwareInstallationService", {"/DASH/v1/SoftwareInstallationCollection", "#SoftwareInstallationCollection.v1_0_0.SoftwareInstallationCollection", "SoftwareInstallationCollection", "SoftwareInstallation Collection"}},
    {"softwareinstallationservicecapabilities", "SoftwareInstallationServiceCapabilities", {"/DASH/v1/SoftwareInstallationServiceCapabilitiesCollection", "#SoftwareInstallationServiceCapabilitiesCollection.v1_0_0.SoftwareInstallationServiceCapabilitiesCollection", "SoftwareInstallationServiceCapabilitiesCollection", "SoftwareInstallationServiceCapabilities Collection"}},
    {"upgradablesoftware", "UpgradableSoftware", {"/DASH/v1/UpgradableSoftwareCollection", "#UpgradableSoftwareCollection.v1_0_0.UpgradableSoftwareCollection", "UpgradableSoftwareCollection", "Upgradable Software Collection"}},
}};

bool isKnownType(TargetType type) {
    return type >= 0 && type < kTargetTypeCount;
}

const std::map<std::string_view, TargetType>& targetTypesByWord() {
    static const std::map<std::string_view, TargetType> table = [] {
        std::map<std::string_view, TargetType> words;
        for (TargetType type = 0; type < kTargetTypeCount; ++type) {
            words.emplace(kTargetRows[static_cast<std::size_t>(type)].word, type);
        }
        return words;
    }();
    return table;
}

}  // namespace

TargetType lookupTargetType(std::string_view word) {
    const auto& table = targetTypesByWord();
    auto found = table.find(word);
    return found != table.end() ? found->second : kUnknownTargetType;
}

std::string_view resourceTypeName(TargetType type) {
    if (!isKnownType(type)) {
        return "Unknown";
    }
    return kTargetRows[static_cast<std::size_t>(type)].resourceName;
}

const CollectionHeader& collectionInfo(TargetType type) {
    static constexpr CollectionHeader kEmptyHeader{};
    if (!isKnownType(type)) {
        return kEmptyHeader;
    }
    return kTargetRows[static_cast<std::size_t>(type)].header;
}

std::vector<std::string> splitTargetPath(std::string_view path) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) {
            slash = path.size();
        }
        if (slash > start) {
            words.emplace_back(path.substr(start, slash - start));
        }
        start = slash + 1;
    }
    return words;
}

std::string targetBaseName(std::string_view word) {
    return std::string(word.substr(0, word.find('[')));
}

std::int32_t parseInstanceIndex(std::string_view word) {
    const std::size_t open = word.find('[');
    if (open == std::string_view::npos) {
        return kInvalidInstanceIndex;
    }
    const std::size_t close = word.find(']', open);
    if (close == std::string_view::npos) {
        return kInvalidInstanceIndex;
    }
    const std::string inside(word.substr(open + 1, close - open - 1));
    if (inside == "*") {
        return kAllInstancesIndex;
    }
    if (inside.empty()) {
        return kInvalidInstanceIndex;
    }
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(inside.c_str(), &end, 10);
    // long is 64 bits here, so the 32-bit range is checked on top of strtol's own.
    if (errno == ERANGE || end != inside.c_str() + inside.size() ||
        number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max()) {
        return kInvalidInstanceIndex;
    }
    return static_cast<std::int32_t>(number);
}

}  // namespace vantrel

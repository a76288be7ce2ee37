// Which output record each section of the inventory goes through.
#include "commands/EnumerateAllSections.h"

#include "commands/hardware/BatteryRecord.h"
#include "commands/hardware/FanRecord.h"
#include "commands/hardware/IndicatorLEDRecord.h"
#include "commands/hardware/MemoryRecord.h"
#include "commands/hardware/OperatingSystemRecord.h"
#include "commands/hardware/PCIDeviceRecord.h"
#include "commands/hardware/PhysicalAssetRecord.h"
#include "commands/hardware/PhysicalComputerSystemViewRecord.h"
#include "commands/hardware/PlatformWatchdogRecord.h"
#include "commands/hardware/PowerSupplyRecord.h"
#include "commands/hardware/ProcessorRecord.h"
#include "commands/hardware/SensorRecord.h"
#include "commands/indications/IndicationRecords.h"
#include "commands/network/DHCPClientRecord.h"
#include "commands/network/DNSClientRecord.h"
#include "commands/network/EthernetPortRecord.h"
#include "commands/network/IPConfigurationRecord.h"
#include "commands/network/IPInterfaceRecord.h"
#include "commands/network/NetworkPortRecord.h"
#include "commands/network/SSHRecord.h"
#include "commands/network/TelnetRecord.h"
#include "commands/network/WiFiPortRecord.h"
#include "commands/profiles/BIOSRecord.h"
#include "commands/profiles/BootConfigRecord.h"
#include "commands/profiles/OpaqueDataRecord.h"
#include "commands/profiles/RecordLogRecord.h"
#include "commands/profiles/RegisteredProfileRecord.h"
#include "commands/profiles/SoftwareInstallationRecords.h"
#include "commands/profiles/SoftwareRecord.h"
#include "commands/redirection/KVMRedirectionRecord.h"
#include "commands/redirection/MediaRedirectionRecord.h"
#include "commands/redirection/TextRedirectionRecord.h"
#include "commands/redirection/USBRedirectionRecord.h"
#include "commands/system/ComputerSystemRecords.h"
#include "commands/system/DiskInfoRecord.h"
#include "commands/system/PowerSchedulerRecord.h"
#include "commands/system/RoleRecord.h"
#include "commands/system/UserRecord.h"
#include "commands/system/VESKRecord.h"
#include "core/RedfishCollections.h"

#include <array>
#include <cstdint>
#include <iostream>
#include <string>
#include <type_traits>

namespace vantrel {

namespace {

using pelk::SystemInventory;

// The output record of one record at its position: `Make` takes the record and
// the position, or first the whole inventory (for what a record shows beside
// its own data).
template <auto Make, class Record>
auto makeOutput(const SystemInventory& inventory, const Record& record, std::int32_t number)
{
    // The choice must be made at compile time: a plain if would compile both calls, and a maker
    // with only one of the signatures would then fail to build. Makers such as makeFanDispatcher
    // can be named in the table directly, while kvmMaker and the other local adapters take the
    // inventory first and land in the second branch. The test sees a function pointer, which
    // carries no default arguments, so a maker with a defaulted extra parameter does not match the
    // two-argument form.
    if constexpr (std::is_invocable_v<decltype(Make), const Record&, std::int32_t>) {
        return Make(record, number);
    } else {
        return Make(inventory, record, number);
    }
}

// The records of `Member`, each made into its output record by `Make`.
template <auto Member, auto Make>
Json::Value sectionJson(const SystemInventory& inventory, const CollectionHeader& header)
{
    // Member is a pointer to one of the inventory's record lists, fixed at compile time. The list
    // is bound by reference, so the records are not copied.
    const auto& records = inventory.*Member;
    // An empty section becomes a plain null and not a collection with an empty member list.
    // EnumerateAll_Dispatcher starts its members as null too, so an empty section looks the same
    // as one that was not set.
    if (records.empty()) {
        return Json::Value();
    }
    RedfishCollections collection;
    // The header comes from the caller and is not looked up here, because "sensor" takes a
    // different one in this document than in "enumerate sensor".
    collection.odataId = std::string(header.odataId);
    collection.odataType = std::string(header.odataType);
    collection.id = std::string(header.id);
    collection.name = std::string(header.name);
    // Typed as an array from the start, since a default Json::Value is null until something is put
    // in it.
    Json::Value members(Json::arrayValue);
    for (std::size_t i = 0; i < records.size(); ++i) {
        Json::Value member;
        // The position doubles as the instance number and starts at 0, so three fans become 0, 1
        // and 2. The cast is needed because the makers take a 32-bit number while the list is
        // indexed by size_t. The output record is a temporary that lives until toJson has
        // returned.
        makeOutput<Make>(inventory, records[i], static_cast<std::int32_t>(i)).toJson(member);
        // Moving is fine here because member is declared anew in each pass.
        members.append(std::move(member));
    }
    collection.members = std::move(members);
    Json::Value out;
    collection.toJson(out);
    return out;
}

// The listing asks for this count before it prints: 0 makes it skip the section together with its
// heading, and other values go into the heading, with "instance" for 1 and "instances" above that.
template <auto Member>
std::size_t sectionCount(const SystemInventory& inventory)
{
    return (inventory.*Member).size();
}

// Prints the records only. The caller has already written the framed heading, and it does not call
// this for an empty or failed section.
template <auto Member, auto Make>
void sectionPrint(const SystemInventory& inventory, bool verbose)
{
    const auto& records = inventory.*Member;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Uses the same maker and the same position as sectionJson, so a record carries the same
        // instance number in the text listing and in the document.
        makeOutput<Make>(inventory, records[i], static_cast<std::int32_t>(i)).print(verbose);
        // Written after the last record too, which keeps it apart from the frame of the next
        // section.
        std::cout << "\n";
    }
}

// Builds one table row from a record list and its maker. Passing both once as template arguments
// ties the row's three functions to the same list, so the count in a heading cannot differ from
// the number of records printed below it. A null title keeps the row out of the text listing while
// its JSON function is still used. Only the pointers of key and title are stored, so both must
// outlive the table, as string literals and the title arrays below do.
template <auto Member, auto Make>
constexpr EnumerateAllSection shown(const char* key, const char* title, std::size_t section)
{
    // The values follow the field order of EnumerateAllSection. Key and title have the same type,
    // so swapping them would still compile.
    return {key, title, section, sectionJson<Member, Make>, sectionCount<Member>, sectionPrint<Member, Make>};
}


// Computer systems and service processors share one record; the listing
// heads each with its section's title.
template <const char* Title>
struct TitledComputerSystem : IJsonSerializable {
    // The title plays no part in the document; it affects only the text output.
    void toJson(Json::Value& out) const override { record.toJson(out); }
    // The wrapper exists for output only, so reading it from JSON is refused.
    bool fromJson(const Json::Value&) override { return false; }
    // The base interface passes only the verbose flag, so the title has to come from the type.
    // This is why it is a template parameter and not an argument.
    void print(bool verbose) const override { record.print(verbose, Title); }
    ComputerSystem_Dispatcher record;
};

// Named arrays are needed because a string literal cannot be a template argument. The table uses
// each one both for the maker and for the row's title, so the section heading and the heading of
// each record stay the same text.
constexpr char kComputerSystemTitle[] = "Computer System";
constexpr char kServiceProcessorTitle[] = "Service Processor";

// The unused inventory parameter gives this the three-argument form that makeOutput falls back to.
// Each title yields its own function and its own return type, which lets the two sections share
// all the code below.
template <const char* Title>
TitledComputerSystem<Title> computerSystemMaker(const SystemInventory&, const pelk::ComputerSystemInfo& info,
                                                std::int32_t number)
{
    TitledComputerSystem<Title> listing;
    // Fills the wrapped record in place; the wrapper adds no data of its own.
    buildComputerSystemCollection(listing.record, info, number);
    return listing;
}

// Needs the inventory because the mode names are kept there once for all KVM records and not in
// each record's own data.
KVMRedirection_Dispatcher kvmMaker(const SystemInventory& inventory, const pelk::KVMRedirectionInfo& info,
                                   std::int32_t number)
{
    return makeKVMRedirectionDispatcher(info, number, inventory.kvmModeNames);
}

USBRedirection_Dispatcher usbMaker(const SystemInventory&, const pelk::CIM_USBRedirectionSAPSnapshot& snapshot,
                                   std::int32_t number)
{
    // The dispatcher's maker takes the larger record type, whereas the inventory keeps only the
    // snapshot part of it.
    pelk::USBRedirectionSAPRecord record;
    // Assigns just the base part through a reference to it. Whatever the record type adds to the
    // snapshot stays as its default construction left it.
    static_cast<pelk::CIM_USBRedirectionSAPSnapshot&>(record) = snapshot;
    USBRedirection_Dispatcher dispatcher;
    // The maker wants one more text than makeOutput can supply, which is why this adapter exists;
    // every record of the listing gets the same "N/A".
    makeUSBRedirectionDispatcher(dispatcher, record, number, "N/A");
    return dispatcher;
}

// An adapter for the same reason as usbMaker: the extra text argument is fixed here so that
// makeOutput can call it.
OpaqueManagementData_Dispatcher opaqueDataMaker(const SystemInventory&, const pelk::OpaqueDataInfo& info,
                                                std::int32_t number)
{
    return makeOpaqueManagementDataDispatcher(info, number, "N/A");
}

// The three functions from here on fill the "logentry" row, which has no record list behind it.
// With them every function pointer in the table can be called without a null check. The key still
// appears in the document, with null as its value, just like a section without records.
Json::Value alwaysNull(const SystemInventory&, const CollectionHeader&) { return Json::Value(); }
std::size_t noRecords(const SystemInventory&) { return 0; }
// The text listing skips rows without a title before it counts or prints, so this is there only to
// keep the pointer valid.
void printNothing(const SystemInventory&, bool) {}

using InventoryMembers = SystemInventory;

// clang-format off
const std::array<EnumerateAllSection, 46> kEnumerateAllSections{{
    shown<&InventoryMembers::listenerDestinations, makeAlertDestinationDispatcher>("alertdestination", "Alert Destination", pelk::kListenerDestinationSection),
    shown<&InventoryMembers::batteries, makeBatteryDispatcher>("battery", "Battery", pelk::kBatterySection),
    shown<&InventoryMembers::biosElements, makeBIOSDispatcher>("bios", "BIOS", pelk::kBIOSElementSection),
    shown<&InventoryMembers::bootConfigs, makeBootConfigurationDispatcher>("bootconfig", "Boot Config", pelk::kBootConfigSection),
    shown<&InventoryMembers::computerSystems, computerSystemMaker<kComputerSystemTitle>>("computersystem", kComputerSystemTitle, pelk::kComputerSystemSection),
    shown<&InventoryMembers::dhcpClients, makeDHCPClientDispatcher>("dhcpclient", "DHCP Client", pelk::kDHCPClientSection),
    shown<&InventoryMembers::dnsClients, makeDNSClientDispatcher>("dnsclient", "DNS Client", pelk::kDNSClientSection),
    shown<&InventoryMembers::ethernetPorts, makeEthernetPortDispatcher>("ethernetport", "Ethernet Port", pelk::kEthernetPortSection),
    shown<&InventoryMembers::fans, makeFanDispatcher>("fan", "Fan", pelk::kFanSection),
    shown<&InventoryMembers::filterCollections, makeFilterCollectionDispatcher>("filtercollection", "Filter Collection", pelk::kFilterCollectionSection),
    shown<&InventoryMembers::indicationFilters, makeIndicationFilterDispatcher>("indicationfilter", "Indication Filter", pelk::kIndicationFilterSection),
    shown<&InventoryMembers::indicationSubscriptions, makeIndicationSubscriptionDispatcher>("indicationsubscription", "Indication Subscription", pelk::kIndicationSubscriptionSection),
    shown<&InventoryMembers::indicatorLEDs, makeIndicatorLEDDispatcher>("indicatorled", "Indicator LED", pelk::kIndicatorLEDSection),
    shown<&InventoryMembers::ipConfigurations, makeIPConfigurationDispatcher>("ipconfiguration", "IP Configuration", pelk::kIPConfigurationSection),
    shown<&InventoryMembers::ipInterfaces, makeIPInterfaceDispatcher>("ipinterface", "IP Interface", pelk::kIPInterfaceSection),
    shown<&InventoryMembers::kvmRedirections, kvmMaker>("kvmredirection", "KVM Redirection", pelk::kKVMRedirectionSection),
    shown<&InventoryMembers::mediaRedirections, makeMediaRedirectionDispatcher>("mediaredirection", "Media Redirection", pelk::kMediaRedirectionSection),
    shown<&InventoryMembers::memories, makeMemoryDispatcher>("memory", "Memory", pelk::kMemorySection),
    shown<&InventoryMembers::networkPorts, makeNetworkPortDispatcher>("networkport", "Network Port", pelk::kNetworkPortSection),
    shown<&InventoryMembers::opaqueData, opaqueDataMaker>("opaquemanagementdata", "Opaque Management Data", pelk::kOpaqueDataSection),
    shown<&InventoryMembers::operatingSystems, makeOperatingSystemDispatcher>("operatingsystem", "Operating System", pelk::kOperatingSystemSection),
    shown<&InventoryMembers::pciDevices, makePCIDeviceDispatcher>("pcidevice", "PCI Device", pelk::kPCIDeviceSection),
    shown<&InventoryMembers::physicalAssets, makePhysicalAssetDispatcher>("asset", "Physical Asset", pelk::kPhysicalAssetSection),
    shown<&InventoryMembers::physicalComputerSystemViews, makePhysicalComputerSystemViewDispatcher>("physicalcomputersystemview", "Physical Computer System View", pelk::kPhysicalComputerSystemViewSection),
    shown<&InventoryMembers::platformWatchdogs, makePlatformWatchdogDispatcher>("platformwatchdog", "Platform Watchdog", pelk::kPlatformWatchdogSection),
    shown<&InventoryMembers::powerSupplies, makePowerSupplyDispatcher>("powersupply", "Power Supply", pelk::kPowerSupplySection),
    shown<&InventoryMembers::processors, makeProcessorDispatcher>("processor", "Processor", pelk::kProcessorSection),
    shown<&InventoryMembers::recordLogs, makeRecordLogDispatcher>("recordlog", "Record Log", pelk::kRecordLogSection),
    shown<&InventoryMembers::registeredProfiles, makeRegisteredProfileDispatcher>("registeredprofile", "Registered Profile", pelk::kRegisteredProfileSection),
    shown<&InventoryMembers::roles, makeRoleDispatcher>("role", "Role", pelk::kRoleSection),
    shown<&InventoryMembers::sensors, makeSensorDispatcher>("sensor", "Sensor", pelk::kSensorSection),
    shown<&InventoryMembers::serviceProcessors, computerSystemMaker<kServiceProcessorTitle>>("serviceprocessor", kServiceProcessorTitle, pelk::kServiceProcessorSection),
    shown<&InventoryMembers::software, makeSoftwareDispatcher>("software", "Software", pelk::kSoftwareSection),
    shown<&InventoryMembers::softwareInstallationServices, makeSoftwareInstallationDispatcher>("softwareinstallationservice", "Software Installation", pelk::kSoftwareInstallationSection),
    shown<&InventoryMembers::softwareInstallationCapabilities, makeSoftwareInstallationServiceCapabilitiesDispatcher>("softwareinstallationservicecapabilities", "Software Installation Capabilities", pelk::kSoftwareInstallationCapabilitiesSection),
    shown<&InventoryMembers::sshEndpoints, makeSSHDispatcher>("ssh", "SSH", pelk::kSSHSection),
    shown<&InventoryMembers::telnetEndpoints, makeTelnetDispatcher>("telnet", "Telnet", pelk::kTelnetSection),
    shown<&InventoryMembers::textRedirections, makeTextRedirectionDispatcher>("textredirection", "Text Redirection", pelk::kTextRedirectionSection),
    shown<&InventoryMembers::upgradableSoftware, makeSoftwareDispatcher>("upgradablesoftware", "Upgradable Software", pelk::kUpgradableSoftwareSection),
    shown<&InventoryMembers::usbRedirections, usbMaker>("usbredirection", "USB Redirection", pelk::kUSBRedirectionSection),
    shown<&InventoryMembers::accounts, makeManagerAccountDispatcher>("user", "User", pelk::kAccountSection),
    shown<&InventoryMembers::wifiPorts, makeWiFiPortDispatcher>("wifiport", "WiFi Port", pelk::kWiFiPortSection),
    // Only in the document. Log entries are never collected.
    {"logentry", nullptr, pelk::kLogEntrySection, alwaysNull, noRecords, printNothing},
    shown<&InventoryMembers::diskDrives, makeDiskInfoDispatcher>("diskinfo", nullptr, pelk::kDiskDriveSection),
    shown<&InventoryMembers::vesk, makeVeskCollectionInfo>("vesk", nullptr, pelk::kVESKSection),
    shown<&InventoryMembers::powerSchedules, makePowerSchedulerDispatcher>("powerscheduler", nullptr, pelk::kPowerScheduleSection),
}};
// clang-format on

constexpr CollectionHeader kEnumerateAllSensorHeader{"/DASH/v1/SensorCollection",
                                                     "#SensorCollection.v1_0_0.SensorCollection",
                                                     "SensorCollection", "Sensor Collection"};

}  // namespace

// The span points into a table with static storage, so callers may keep it for as long as the
// program runs. The array size must match the number of rows: too many rows do not compile, but
// too few would leave rows at the end with null keys and null function pointers, which the callers
// do not check for.
std::span<const EnumerateAllSection> enumerateAllSections() { return kEnumerateAllSections; }

// Handed out by reference to a constant with static storage. The document's header lookup returns
// it for the key "sensor" and uses collectionInfo for the other keys.
const CollectionHeader& enumerateAllSensorHeader() { return kEnumerateAllSensorHeader; }

}  // namespace vantrel
